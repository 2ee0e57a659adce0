// The document form opens a document in each of its five modes from the
// register's commands: title, view-only, a local rows table only where rows
// are changed, OK only where something can be saved; large documents, the
// allowed corresponding objects, the chain columns, and a temporary folder
// where nothing can be made.

#include "platform/ui/HelpContext.h"
#include "ReestrCommandsFixture.h"

#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/csDocument.h"
#include "documents/forms/DocFormState.h"
#include "documents/forms/FrmDoc.h"
#include "documents/forms/DocLargeKart.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/DataGrid.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// The tests share a shop, a user with rights and a local database in a temporary folder. The form
// builds its local rows table there, so the folder and the registration must be in place before a
// document is opened for changing.
class DocFormOpeningTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // Ties the kind to rights entry 7, the one the user's rights text below grants. The number
        // has to be the same in both places.
        exec("UPDATE Moves SET IdRights = 7 WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        // The local database is found by the name DBTEMP through a plain pointer; ownership stays
        // with the fixture.
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
    }
    // Restores the kind's columns and the chain list that tests change. The DBTEMP name is cleared
    // before the database object is destroyed, so the name never leads to a freed object.
    void TearDown() override {
        exec("UPDATE Moves SET IdRights = NULL, SettingValues = NULL, CorrOper = NULL WHERE Id = 1");
        exec("DELETE FROM DocChainList");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    TfrmReestr* openingRegister() {
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        // The link captures the register window and the fixture, so both must outlive the command
        // that calls it. A window that failed to open is returned as null for the test's own
        // ASSERT.
        if (w) w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        return w;
    }
    // Rows of document IdDoc, Count of them, in one statement.
    static void manyRows(int IdDoc, int Count) {
        // The cross join of a system table with itself serves as a source of enough rows, and ROWS
        // cuts it to Count. Ids start after IdDoc * 100000: document 60 gets 6000001, 6000002 and
        // so on, clear of document 61, whose ids start at 6100001.
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) SELECT :Base + ROW_NUMBER() OVER (), :IdDoc, 100, 1, 1 "
             "FROM RDB$TYPES a CROSS JOIN RDB$TYPES b ROWS " + std::to_string(Count),
             {{"Base", IdDoc * 100000}, {"IdDoc", IdDoc}});
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// A snapshot of the form taken while it shows. The defaults, such as actionKind -1 and loaded
// false, match no expected result, so a form that was not shown fails the comparison.
struct OpenedForm {
    std::string title;
    bool viewOnly = false;
    bool localTable = false;
    bool okEnabled = false;
    int actionKind = -1;
    bool loaded = false;
};

// A document opened for viewing may have no Document object, so that is tested before its local
// table is asked for. A form of another class makes the reference cast throw.
OpenedForm openedFormOf(Form& form) {
    auto& f = dynamic_cast<TfrmDoc&>(form);
    return {f.caption(), f.IsViewOnly(), f.Document && f.Document->LocalTable(), f.BtnOk1->enabled(),
            f.State.DocActionKind, f.State.IsLoaded};
}

TEST_F(DocFormOpeningTest, EveryModeOfTheRegisterOpensTheFormAsTheModeSays) {
    addDoc(51, 1);
    TfrmReestr* w = openingRegister();
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    // The modes differ in three ways. Viewing has neither a local table nor OK; editing the header
    // has OK but no local table, because the rows stay as they are; a copy looks exactly like a
    // new document, title and action kind 2 included.
    const struct {
        int mode;
        std::function<void()> run;
        std::string title;
        bool viewOnly, localTable, ok;
        int actionKind;
    } cases[] = {
        {0, [&] { c.itemEnterClick(); }, "Расход, Просмотр документа", true, false, false, 0},
        {1, [&] { c.OnBtnInsertClick(); }, "Расход, Ввод нового документа", false, true, true, 2},
        {2, [&] { c.OnBtnEditClick(); }, "Расход, Редактирование документа", false, true, true, 1},
        {3, [&] { c.itemCopyDocClick(); }, "Расход, Ввод нового документа", false, true, true, 2},
        {4, [&] { c.itemEditHeaderClick(); }, "Расход, Редактирование заголовка", false, false, true, 1},
    };
    answer = 1;  // the copy's question
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        OpenedForm seen;
        // The help number is checked as an offset: the form's context less its register's id must
        // be 10000, so register 1 gives 10001.
        int shownMode = -1, help = -1;
        app().responder().whenShown("frmDoc").action([&](Form& f) {
            seen = openedFormOf(f);
            shownMode = dynamic_cast<TfrmDoc&>(f).DocState;
            help = helpContext(f) - dynamic_cast<TfrmDoc&>(f).IdReestr;
        }).result(mr::Cancel);
        // The commands work on the register's current row, so each pass goes back to document 51
        // first.
        w->QueryReestr.locate("Id", qx::db::Value(51));
        // The command returns after the modal form has closed, so the values the action captured
        // are ready for the checks below.
        k.run();
        EXPECT_EQ(shownMode, k.mode);
        EXPECT_EQ(help, 10000);
        EXPECT_EQ(seen.title, k.title);
        EXPECT_EQ(seen.viewOnly, k.viewOnly);
        EXPECT_EQ(seen.localTable, k.localTable);
        EXPECT_EQ(seen.okEnabled, k.ok);
        EXPECT_EQ(seen.actionKind, k.actionKind);
        EXPECT_TRUE(seen.loaded);
        // Checked in every pass, so a lock kept by one mode is reported under that mode and does
        // not disturb the next one.
        EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    }
}

// The document's two sides are labelled as its kind names them; a side the
// kind leaves unnamed says which way the goods go.
TEST_F(DocFormOpeningTest, TheSidesAreLabelledAsTheKindNamesThem) {
    addDoc(51, 1);
    TfrmReestr* w = openingRegister();
    ASSERT_NE(w, nullptr);
    // The kind's second name labels the document's own side and its first name the other side,
    // hence the crossed order in the second case. With no names given, the texts tell the
    // direction of the goods.
    const struct {
        const char *name1, *name2, *own, *other;
    } cases[] = {
        {"", "", "От кого", "Куда/ кому"},
        {"Покупатель", "Склад отгрузки", "Склад отгрузки", "Покупатель"},
    };
    for (const auto& k : cases) {
        // The names are written before the form is opened, and the same document 51 serves both
        // cases.
        exec("UPDATE Moves SET KontrAgentName1 = :N1, KontrAgentName2 = :N2 WHERE Id = 1",
             {{"N1", std::string(k.name1)}, {"N2", std::string(k.name2)}});
        std::string own, other;
        app().responder().whenShown("frmDoc").action([&](Form& f) {
            auto& d = dynamic_cast<TfrmDoc&>(f);
            own = d.lblAnalit->caption();
            other = d.lblKontrAgent->caption();
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(51));
        w->Commands->itemEnterClick();
        EXPECT_EQ(own, k.own) << k.name2;
        EXPECT_EQ(other, k.other) << k.name1;
    }
    // The fixture's TearDown does not restore these two columns, so the test does it itself.
    exec("UPDATE Moves SET KontrAgentName1 = NULL, KontrAgentName2 = NULL WHERE Id = 1");
}

// A copy of more than 4000 rows is a large document: grid mode only and the
// local table's extra indexes; 4000 rows are not.
TEST_F(DocFormOpeningTest, OnlyACopyOfMoreThan4000RowsIsALargeDocument) {
    addDoc(60, 1);
    addDoc(61, 1);
    // addDoc has already given each document one row, so 3999 and 4000 more make 4000 and 4001,
    // one on each side of the limit. The two ASSERTs confirm the counts before anything is opened.
    manyRows(60, 3999);
    manyRows(61, 4000);
    ASSERT_EQ(CountDocRows(MainConnectionName, 60), 4000);
    ASSERT_EQ(CountDocRows(MainConnectionName, 61), 4001);
    TfrmReestr* w = openingRegister();
    ASSERT_NE(w, nullptr);
    // Answers the question that copying a document asks.
    answer = 1;
    for (const int id : {60, 61}) {
        SCOPED_TRACE(id);
        bool large = false, gridMode = false;
        // The index count starts at -1 and becomes 0 only once the local table has been reached,
        // so "no such index" differs from "never looked".
        int64_t indexes = -1, rows = 0;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            large = f.State.IsLargeDoc;
            gridMode = f.grdRows->gridMode();
            ASSERT_NE(f.Document, nullptr);
            rows = f.Document->LocalTable()->recordCount();
            indexes = 0;
            // Counts the indexes made on KOL alone. The large document has exactly one and the
            // ordinary one none, so the extra index is not built for every copy.
            for (const qx::db::IndexDef& i : f.Document->LocalTable()->database().tableIndexes(f.Document->LocalTableName))
                if (UpperCaseRus(i.fields) == "KOL") ++indexes;
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(id));
        w->Commands->itemCopyDocClick();
        EXPECT_EQ(rows, id == 60 ? 4000 : 4001);
        EXPECT_EQ(large, id == 61);
        EXPECT_EQ(gridMode, id == 61);
        EXPECT_EQ(indexes, id == 61 ? 1 : 0);
    }
}

TEST(DocFormAllowedObjects, TheListIsReadStrictlyAndTheDocumentsObjectIsAppendedOnlyWhenMissing) {
    // The object's number is compared as a whole: in "3,15" the 5 inside 15 does not count, so 5
    // is appended and gives "3,15,5", while "3,5,7" stays as it is. Zero means no object to add,
    // and blank items are dropped.
    const struct {
        const char* list;
        int idType;
        const char* allowed;
    } cases[] = {
        {"", 5, "5"},         {"", 0, ""},          {"3,7", 5, "3,7,5"}, {"3,5,7", 5, "3,5,7"},
        {"5,7", 5, "5,7"},    {"3,5", 5, "3,5"},    {" ,3, ", 0, "3"},   {"3,15", 5, "3,15,5"},
    };
    for (const auto& k : cases) EXPECT_EQ(AllowedCorrOpers(k.list, k.idType).Joined(), k.allowed) << k.list;
    // An item that is not a number throws instead of being skipped, so text such as a closing
    // bracket with OR cannot travel from the list into a query.
    EXPECT_THROW(AllowedCorrOpers("3,x", 5), std::invalid_argument);
    EXPECT_THROW(AllowedCorrOpers("3) OR (1=1", 5), std::invalid_argument);
    // Two allowed objects give two parameters. The digit 7 does not occur in the condition's text,
    // which shows that the values are bound and not written into the SQL.
    const TSqlCondition where = CorrOperCondition(AllowedCorrOpers("3,7", 0));
    EXPECT_EQ(where.Params.size(), 2u);
    EXPECT_EQ(where.Text.find('7'), std::string::npos);
    // The list is as long as its content up to 20 lines: 7 objects give 7, and 21 give 20. An
    // empty list still drops down 7 lines.
    for (const auto& [count, rows] : std::vector<std::pair<int64_t, int>>{{0, 7}, {1, 1}, {7, 7}, {20, 20}, {21, 20}})
        EXPECT_EQ(CorrOperDropDownRows(count), rows) << count;
}

TEST(DocFormAllowedObjects, AnAnalitFilterConstantIsOneConditionOnly) {
    // Several bracketed parts joined by OR are one condition, and a semicolon inside quotes is
    // ordinary text.
    for (const char* ok : {"Code = '1'", "(A = 1) OR (B = 2)", "Name = 'a;b'"}) EXPECT_TRUE(IsOneSqlCondition(ok)) << ok;
    // Refused are an empty text, a semicolon outside quotes, brackets that do not pair in either
    // direction, both forms of SQL comment and a quote that is not closed. Each could end or
    // extend the query the constant is put into.
    for (const char* bad : {"", "A = 1; DELETE FROM Main", "(A = 1", "A = 1)", "A = 1 -- x", "A = 1 /* x */", "'x"})
        EXPECT_FALSE(IsOneSqlCondition(bad)) << bad;
}

TEST(DocFormAllowedObjects, TheOwnAnalitFilterTakesTheConstantOrTheKindsSections) {
    // Three kinds are compared: one left at its defaults, one with an Id but no sections, and one
    // whose sections are 10 and 12.
    Moves none, kind, listed;
    kind.Id = 1;
    listed.Id = 2;
    listed.SectionList = "10, 12";
    // A constant that is accepted replaces the sections altogether; it is not combined with them.
    // A refused one raises the flag and the filter falls back to the sections, or to no filter
    // when the kind has none, so the caller can report it and go on.
    const struct {
        const Moves* move;
        const char* constant;
        const char* filter;
        bool refused;
    } cases[] = {
        {&none, "", "", false},
        {&none, "Code < '5'", "Code < '5'", false},
        {&kind, "", "", false},
        {&kind, "Code < '5'", "Code < '5'", false},
        {&listed, "", "(Id = 10 OR Id = 12)", false},
        {&listed, "Code < '5'", "Code < '5'", false},
        {&listed, "1=1; DROP TABLE Main", "(Id = 10 OR Id = 12)", true},
        {&none, "1=1 -- x", "", true},
    };
    for (const auto& k : cases) {
        // Passed by reference, so it is declared anew for each case and a refusal cannot carry
        // over to the next one.
        bool refused = false;
        EXPECT_EQ(OwnAnalitFilter(*k.move, k.constant, refused), k.filter) << k.constant;
        EXPECT_EQ(refused, k.refused) << k.constant;
    }
    // Blanks around a number are accepted, as in "10, 12" above, but a blank inside one throws; it
    // is not read as 12.
    listed.SectionList = "10,1 2";
    bool refused = false;
    EXPECT_THROW(OwnAnalitFilter(listed, "", refused), std::invalid_argument);
}

TEST_F(DocFormOpeningTest, TheFormTellsWhenItIsLoadedAndSumsRowsByAFlag) {
    addDoc(54, 1);
    // A second row with a known id, 541, so that one row can be flagged while the row made by
    // addDoc is not.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (541, 54, 100, 1, 7, 7)");
    TfrmReestr* w = openingRegister();
    ASSERT_NE(w, nullptr);
    Variant loadedWhileShown;
    Currency flagged, missing;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // A report reads the state through this variable, so it is taken while the form shows and
        // judged after the command returns.
        loadedWhileShown = ReportVariables().Get("Form_IsLoaded");
        ASSERT_NE(f.Document, nullptr);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // The second row is flagged by its IsEdit.
        t.database().execSql("UPDATE " + f.Document->LocalTableName + " SET IsEdit = 1, Summa = 7 WHERE IdRow = 541");
        // The UPDATE went to the local database directly, past the open table, which has to read
        // its rows again before the sum can see the flag.
        t.refresh();
        // Only the row whose flag field is set counts, so the result is the 7 of row 541 and not
        // the total of both rows. A field that does not exist gives 0 and no error.
        flagged = f.SummaByFlagField("IsEdit");
        missing = f.SummaByFlagField("NoSuchField");
        f.EmptyDoc();
    });
    w->QueryReestr.locate("Id", qx::db::Value(54));
    w->Commands->OnBtnEditClick();
    EXPECT_TRUE(loadedWhileShown.toBool());
    EXPECT_EQ(ReportVariables().Get("Form_IsSaving").toBool(), false);
    EXPECT_EQ(flagged.toString(), "7");
    EXPECT_EQ(missing.toString(), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
}

TEST_F(DocFormOpeningTest, TheChooserListsTheAllowedObjectsOrSaysThereAreNone) {
    addDoc(52, 1);
    TfrmReestr* w = openingRegister();
    ASSERT_NE(w, nullptr);
    std::vector<int> ids;
    int reads = -1, rows = 0;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.cmbCorrOper, nullptr);
        ids = f.CorrOperIds;
        rows = f.cmbCorrOper->dropDownRows();
        // Asked again for the same list: not read again.
        f.PrepareData(3);
        reads = f.CorrOperListReads;
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(52));
    w->Commands->itemEnterClick();
    EXPECT_EQ(ids, std::vector<int>{3});
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(reads, 1);

    // A kind whose list names no object there is.
    exec("UPDATE Moves SET CorrOper = '77' WHERE Id = 1");
    exec("UPDATE Type_oper SET Status = -1 WHERE Id = 3");
    // Cleared so that the message looked for below can come from the second opening only.
    boxes.clear();
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ids = f.CorrOperIds;
        rows = f.cmbCorrOper->dropDownRows();
    }).result(mr::Cancel);
    w->Commands->itemEnterClick();
    // Object 3 is switched on again here, since TearDown restores the kind but not Type_oper.
    exec("UPDATE Moves SET CorrOper = NULL WHERE Id = 1");
    exec("UPDATE Type_oper SET Status = 0 WHERE Id = 3");
    EXPECT_TRUE(ids.empty());
    // The empty chooser still drops down 7 lines, the same answer CorrOperDropDownRows gives for a
    // count of 0.
    EXPECT_EQ(rows, 7);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Определите справочник допустимых корреспонденций"), boxes.end());
}

TEST_F(DocFormOpeningTest, ChainColumnsAreReadAgainOnlyForAnotherKind) {
    // Of the two chains only the first yields a column: the list "1,2" gives one entry for chain
    // 1, and the list "2" gives none.
    exec("INSERT INTO DocChainList (Id, Name, Status, NoteColumnState) VALUES (1, 'Отгрузка', 0, 'Отгружено')");
    exec("INSERT INTO DocChainList (Id, Name, Status, NoteColumnState) VALUES (2, 'Возврат', 0, '')");
    Moves first, second;
    first.Id = 1;
    first.DocChainList = "1,2";
    second.Id = 2;
    second.DocChainList = "2";
    TDocFormState state;
    // The statement counter runs on for the whole program, so the test compares with its value at
    // the start and does not expect an absolute number.
    const int before = ChainColumnsStatements();
    EXPECT_TRUE(LoadChainColumns(state, first, MainConnectionName));
    EXPECT_EQ(state.ChainColumns, (TChainColumns{{1, "Отгружено"}}));
    // The same kind again: false means that nothing was read, and the counter confirms it. An
    // empty result is a result too, so the second kind below counts as read although it has no
    // columns.
    EXPECT_FALSE(LoadChainColumns(state, first, MainConnectionName));
    EXPECT_EQ(ChainColumnsStatements(), before + 1);
    EXPECT_TRUE(LoadChainColumns(state, second, MainConnectionName));
    EXPECT_TRUE(state.ChainColumns.empty());
    EXPECT_EQ(ChainColumnsStatements(), before + 2);
    first.DocChainList = "1;x";
    // Zero matches neither kind's Id, so the list is read afresh. The malformed "1;x" then throws,
    // as it would not if the kept columns were used.
    state.ChainIdMoves = 0;
    EXPECT_THROW(LoadChainColumns(state, first, MainConnectionName), std::invalid_argument);
}

// A temporary folder where nothing can be made: the error, the command
// gives false, no lock stays and the register goes on.
TEST_F(DocFormOpeningTest, ATemporaryFolderWhereNothingCanBeMadeOpensNothing) {
    addDoc(53, 1);
    TfrmReestr* w = openingRegister();
    ASSERT_NE(w, nullptr);
    const std::string notAFolder = temp.path().string() + "/file";
    // A plain file takes the place of the folder. Nothing can be created beneath a file whatever
    // rights the user running the test has, so the failure does not depend on the machine.
    std::ofstream(notAFolder) << "x";
    shop->TempDir = notAFolder + "/";
    bool shown = false;
    app().responder().whenShown("frmDoc").action([&](Form&) { shown = true; }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(53));
    // Editing and entering a new document both need a local rows table, so both have to stop when
    // it cannot be made. They return false before the form is shown.
    EXPECT_FALSE(ReestrOpenDoc(*shop, *w, dsEdit));
    EXPECT_FALSE(ReestrOpenDoc(*shop, *w, dsNew));
    EXPECT_FALSE(shown);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Ошибка при создании временных файлов"), boxes.end());
    // The failed edit must also give its lock back, or the same workstation's document would stay
    // marked as being edited.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    EXPECT_TRUE(w->Ready);
    // With its folder back the register opens the document.
    shop->TempDir = temp.path().string() + "/";
    // The earlier prepared answer is dropped, and a new one is set for the opening that has to
    // succeed.
    app().responder().clear();
    app().responder().whenShown("frmDoc").action([&](Form&) { shown = true; }).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    EXPECT_TRUE(shown);
}

// The folder of the parallel text copy: asked for once per opening; a folder
// that cannot be made leaves the copy off with its message.
TEST(DocFormTextCopy, TheFolderIsAskedForAndMadeOrTheCopyStaysOff) {
    qx::test::TempDir dir;
    std::vector<std::string> shown;
    int answer = 1;
    // The handler is global and refers to this test's local variables. The previous one is kept
    // and put back at the end, before those variables are gone.
    MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        shown.push_back(r.text);
        return answer;
    });
    const std::string missing = dir.path().string() + "/копии";
    // A plain file, so that the folder named beneath it cannot be created even when the user
    // agrees to it.
    std::ofstream(dir.path() / "file") << "x";
    const std::string underFile = dir.path().string() + "/file/копии";
    // The order of the cases matters. The missing folder is first left alone with no formula, then
    // refused with answer 2, and only then created with answer 1; created earlier, it would exist
    // and the question would not be asked. Agreeing does not switch the copy on by itself: beneath
    // a file the creation fails and the copy stays off.
    const struct {
        std::string formula, folder;
        int answer;
        bool on;
        std::string firstBox;
    } cases[] = {
        {"", missing, 1, false, ""},
        {"'doc'", "", 1, false, "Для параллельной записи в TXT файл необходимо указать каталог для хранения файлов"},
        {"'doc'", dir.path().string(), 1, true, ""},
        {"'doc'", missing, 2, false, "Каталог <" + missing + "> не существует. Создать каталог?"},
        {"'doc'", missing, 1, true, "Каталог <" + missing + "> не существует. Создать каталог?"},
        {"'doc'", underFile, 1, false, "Каталог <" + underFile + "> не существует. Создать каталог?"},
    };
    for (const auto& k : cases) {
        shown.clear();
        answer = k.answer;
        EXPECT_EQ(PrepareDocTextCopy(k.formula, k.folder), k.on) << k.folder;
        // Only the first message is compared. A folder that cannot be made brings its own message
        // after the question.
        EXPECT_EQ(shown.empty() ? std::string() : shown.front(), k.firstBox) << k.folder;
    }
    EXPECT_TRUE(std::filesystem::is_directory(missing));
    SetMessageHandler(previous);
}

// A kind that starts packet input by itself starts it when the rows of a new
// document with its section chosen are entered, once for the document.
TEST_F(DocFormOpeningTest, EnteringTheRowsOfANewDocumentStartsTheKindsPacketInputOnce) {
    addDoc(51, 1);
    exec("UPDATE Moves SET CorrOper = '3' WHERE Id = 1");
    // The shop is made again after the kind has changed, so what SetUp tied to the former shop,
    // the global pointer and the temporary folder, has to be set once more.
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    TfrmReestr* w = openingRegister();
    ASSERT_NE(w, nullptr);
    int shown = 0;
    bool started = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.Document, nullptr);
        // The section and the other side are chosen first, because packet input starts for a new
        // document whose section is known.
        f.pnlAnalit->SetCodeText("10");
        f.pnlKontrAgent->SetCodeText("30");
        // Set on the form's own Move, so the test needs no change to the kind in the database.
        f.Move.IsAutoPacketVvod = true;
        started = f.itemPacketVvod->enabled();
        // Prepared from inside the form's action, because the goods window opens on top of the
        // document form while that form is still showing.
        app().responder().whenShown("frmDocLargeKart").action([&shown](Form&) { ++shown; }).result(mr::Cancel);
        // Entering the rows page opens the goods window, and entering it a second time must not:
        // the counter ends at 1.
        f.pgRowEnter();
        f.pgRowEnter();
    }).result(mr::Cancel);
    w->Commands->OnBtnInsertClick();
    // The goods form is shared between openings and outlives its showing, so it is freed before
    // the fixture's shop and local database go.
    FreeSharedLargeKart();
    EXPECT_TRUE(started);
    EXPECT_EQ(shown, 1);
}

}  // namespace
