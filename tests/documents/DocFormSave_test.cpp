// The document form's OK through the row writer: rows removed from the
// working copy leave Doc, the text copy gets its header line before the
// rows, forbidden zero prices stop the save; closing keeps or drops the
// local rows file, keeps a draft's reservations, and asks before losing
// changes.

#include "documents/forms/FrmDoc.h"
#include "documents/DocumentSettings.h"

#include "DocumentsFixture.h"
#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocSaveRules.h"
#include "equipment/ShopKKM.h"
#include "loyalty/BonusServerPeer.h"
#include "loyalty/QuaxelBonus.h"
#include "equipment/csPlatTerminal.h"
#include "equipment/csScaner.h"
#include "platform/devices/BankTerminalSimulators.h"
#include "platform/value/Keys.h"
#include "platform/value/FieldText.h"
#include "references/SystemAnyTables.h"
#include "stock/ShopTempKart.h"
#include "platform/db/Field.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "stock/ShopKartByBatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "support/TempDir.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// The reference rows are inserted once for the suite, while documents are wiped before each test.
// A test that changes Moves or another reference table in the database has to restore it itself;
// changes to the form's own Move need no such step.
class DocFormSaveTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Kind 4 is outgoing: goods leave store 10 of type 1 for buyer 30 of type 3. The shop
        // prices are 10 for goods item 100 and 20 for item 101, and the sums expected in the tests
        // build on them.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 1, 0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (3, 'POK', 'Покупатели', 0, 0, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, 'A1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, 'B2', 'Щетка', 0)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (100, 1, 10)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (101, 1, 20)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop) "
            "VALUES (4, 'Расход', '-', 0, 1, 7, 1, 1)",
        };
        // The ASSERT stops at the first statement that fails and prints it, since the later rows
        // build on the earlier ones.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // MainShop is global. The former pointer is kept here so TearDown can put it back before
        // this test's shop goes away.
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        // Rows of a document are deleted before its header in Main, and reservations and edit
        // marks go too, so no test sees documents of another.
        for (const char* sql : {"DELETE FROM Doc_Z", "DELETE FROM Doc", "DELETE FROM Main", "DELETE FROM TempKart", "DELETE FROM EditedRecord"})
            exec(sql);
        // Deleting rows does not wind a generator back. Setting it makes newly drawn ids the same
        // whichever tests ran before.
        exec("SET GENERATOR DOC TO 1000");
    }
    void TearDown() override {
        // An action whose form never appeared would otherwise still be waiting when the next test
        // opens a form of that name.
        app().responder().clear();
        shop->Service<TDocumentSettings>().DocFormulaTXTFileName.clear();
        shop->Service<TDocumentSettings>().DocPathToWriteDocInTXT.clear();
        shop->Service<TDocumentSettings>().SaveDocLocal = true;
        // The registry holds a raw pointer, so the name is released before the database object is
        // destroyed.
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }
    // A draft of the issue kind with rows (goods item, quantity, price).
    void draftOfIssue(int IdDoc, std::vector<std::array<double, 3>> Rows, const std::string& Prim = "") {
        // The header is stored with sum 0 and row count 0 although rows follow. That is why
        // "0.00;0" from storedHeader later proves that no save has reached the header.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow, "
             "Prim) VALUES (:Id, :Id, '01.03.2024', 3, 30, 1, 10, 4, 0, 0, 0, :Prim)",
             {{"Id", qx::db::Value(IdDoc)}, {"Prim", qx::db::Value(Prim)}});
        int n = 0;
        for (const auto& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Cena, Summa) VALUES (:Id, :IdDoc, :L, :K, :K, :C, "
                 ":S)",
                 {{"Id", qx::db::Value(IdDoc * 10 + ++n)},
                  {"IdDoc", qx::db::Value(IdDoc)},
                  {"L", qx::db::Value(int(r[0]))},
                  {"K", qx::db::Value(r[1])},
                  {"C", qx::db::Value(r[2])},
                  {"S", qx::db::Value(r[1] * r[2])}});
    }
    // Puts the saved rows into one string, goods item, whole quantity and sum, in order of Id:
    // "100:2:20.00 101:1:20.00". LIST over no rows gives null, which COALESCE turns into an empty
    // string.
    static std::string storedRows(int IdDoc) {
        return value("SELECT COALESCE(LIST(r, ' '), '') FROM (SELECT IdLabel || ':' || CAST(Kol AS NUMERIC(9,0)) || ':' || "
                     "CAST(Summa AS NUMERIC(9,2)) AS r FROM Doc WHERE IdDoc = :Id ORDER BY Id)",
                     {{"Id", qx::db::Value(IdDoc)}})
            .asString();
    }
    // Gives the header's sum and row count as one string, for example "30.00;1" after one row of
    // 30 has been saved.
    static std::string storedHeader(int IdDoc) {
        return value("SELECT CAST(Summa AS NUMERIC(9,2)) || ';' || CountRow FROM Main WHERE Id = :Id",
                     {{"Id", qx::db::Value(IdDoc)}})
            .asString();
    }

    TShop* previousShop = nullptr;
    // Must stay above local: members are destroyed in reverse order, so the folder outlasts the
    // database that works in it.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(DocFormSaveTest, TheTextCopyKeepsItsNameInsideTheFolder) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {{"0051", "/t/0051.TXT"}, {"../x", "/t/__x.TXT"}, {"a/b\\c", "/t/a_b_c.TXT"}, {"..", "/t/_.TXT"}, {"  ", ""}};
    // A path separator and a ".." each become one underscore, so "../x" turns into "__x" and
    // cannot leave the folder. A name of blanks gives no file name at all.
    for (const auto& c : cases) EXPECT_EQ(DocTextCopyFileName("/t", c.name), c.file) << c.name;
    TDocTextCopyHeader h;
    h.IdOwner = "3";
    h.Id = 51;
    h.NDoc = "51";
    h.DateDoc = "01.03.2024";
    h.IdMoves = 4;
    // The semicolon separates fields and a line break would end the record. Each such character
    // becomes a space, so "a;b", CR, LF, "c" comes out as "a b  c" with two spaces before the c.
    h.Prim = "a;b\r\nc";
    h.CodeType1 = "POK";
    h.CodeType2 = "SKL1";
    h.CodeSpr2 = "10";
    h.MainFields = {{"Driver", "Иванов"}};
    h.IdReestrFieldsInDoc = 7;
    // The owner and the document id are joined as "3_51". Fields left unset still appear, empty or
    // as 0, while IdReestrFieldsInDoc stands last, after the extra header fields.
    EXPECT_EQ(DocTextCopyHeaderLine(h),
              "Main.Id=3_51;Main.NDoc=51;Main.DateDoc=01.03.2024;Main.SrokOpl=;Main.IdMoves=4;Main.IsNP=0;"
              "Main.Prim=a b  c;Main.CodeType1=POK;Main.CodeType2=SKL1;Main.CodeSpr1=;Main.CodeSpr2=10;"
              "Main.IsInvoice=0;Main.Driver=Иванов;Main.IdReestrFieldsInDoc=7;");
    // A line of an additional table starts with the table's name and key, then repeats the
    // document's id. Its values lose their semicolons in the same way as the header's.
    EXPECT_EQ(DocTextCopyTableLine("DocExtra", 51, {{"Car", "А;123"}}),
              "<TableName=DocExtra;UniqueKey=ID>;DocExtra.Id=51;DocExtra.Car=А 123;");
}

TEST_F(DocFormSaveTest, OkWritesTheRowsThroughTheRowWriterWithTheTextCopy) {
    const std::filesystem::path folder = temp.path() / "txt";
    std::filesystem::create_directories(folder);
    // The setting is a formula, hence the inner quotes: it evaluates to the text ../x. Together
    // with the capitals this gives the file "__X.TXT".
    shop->Service<TDocumentSettings>().DocFormulaTXTFileName = "'../x'";
    shop->Service<TDocumentSettings>().DocPathToWriteDocInTXT = folder.string() + "/";
    // The semicolon in the note is there to be cleaned: the header line below must read "на
    // склад".
    draftOfIssue(51, {{100, 2, 10}, {101, 1, 20}}, "на;склад");
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.Document, nullptr);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // The second row leaves the working copy without the form's list of
        // removed rows: the save still takes it out of Doc.
        t.last();
        t.deleteRecord();
        // Back to the first row, since the change of quantity applies to the current one: goods
        // item 100 goes from 2 to 3, which makes 30.00.
        t.first();
        EXPECT_TRUE(f.ChangeRowKol(3));
        EXPECT_TRUE(f.BtnOkClick());
    });
    // OpenDoc returns once the form is closed, and its result tells whether the document was
    // saved. Passing true as the last argument opens the document for viewing, as a later test
    // does.
    EXPECT_TRUE(OpenDoc(*shop, 51, false));
    EXPECT_EQ(storedRows(51), "100:3:30.00");
    EXPECT_EQ(storedHeader(51), "30.00;1");
    // The copy stays in its folder (the formula's text is taken in capitals),
    // the header line before the row's.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // The copy is read only after the form has closed, by its full expected name. Two lines are
    // required: one for the header and one for the single row left.
    std::ifstream in(folder / "__X.TXT");
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Main.Id=0_51;Main.NDoc=51;Main.DateDoc=01.03.2024;Main.SrokOpl=;Main.IdMoves=4;Main.IsNP=0;"
                        "Main.Prim=на склад;Main.CodeType1=POK;Main.CodeType2=SKL1;Main.CodeSpr1=30;Main.CodeSpr2=10;"
                        "Main.IsInvoice=0;");
    // Searching backwards from position 0 tests the start of the line only. The remaining fields
    // of the row are not fixed by this test.
    EXPECT_EQ(lines[1].rfind("Label.UniqueKey=Code;Label.Code=A1;", 0), 0u) << lines[1];
}

// A script may change the working copy with local SQL behind the form's
// table: OK saves the rows as the file has them.
TEST_F(DocFormSaveTest, OkSavesRowsChangedByLocalSqlBehindTheForm) {
    draftOfIssue(53, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([this](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.Document, nullptr);
        // The statement goes straight to the local database, so the form's table object is not
        // told of it. IdRow 531 is the first row of document 53, and IsEdit = 1 is set along with
        // the new values.
        local->execSql("UPDATE \"" + f.Document->LocalTableName + "\" SET Kol = 4, InputKol = 4, Summa = 40, IsEdit = 1 "
                       "WHERE IdRow = 531");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 53, false));
    EXPECT_EQ(storedRows(53), "100:4:40.00 101:1:20.00");
    // The new 40 and the untouched 20 make 60 over two rows, so the header's totals also follow
    // the changed file.
    EXPECT_EQ(storedHeader(53), "60.00;2");
}

TEST_F(DocFormSaveTest, ForbiddenZeroPricesStopTheSaveAndNothingIsWritten) {
    draftOfIssue(52, {{100, 2, 10}, {101, 1, 0}});
    bool saved = true;
    app().responder().whenShown("frmDoc").action([&saved](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The ban is set on the open form's copy of the kind, so the Moves row in the database
        // stays as it is for other tests.
        f.Move.RestrictZeroCena1 = true;
        // The edited row has a proper price; it is the other row, with price 0, that must stop the
        // save. The new quantity 5 must not reach Doc either.
        EXPECT_TRUE(f.ChangeRowKol(5));
        saved = f.BtnOkClick();
        // A refused OK leaves the form open, so the test closes it itself. OpenDoc then reports
        // false.
        f.setModalResult(mr::Cancel);
    });
    EXPECT_FALSE(OpenDoc(*shop, 52, false));
    EXPECT_FALSE(saved);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Установлен запрет на нулевые цены в документе");
    EXPECT_EQ(storedRows(52), "100:2:20.00 101:1:0.00");
}

TEST_F(DocFormSaveTest, ClosingKeepsTheRowsFileOnlyWhileSaveDocLocalIsOn) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        shop->Service<TDocumentSettings>().SaveDocLocal = keep;
        // Each round has its own document, so the file left behind by the first round cannot be
        // mistaken for one of the second.
        const int id = keep ? 53 : 54;
        draftOfIssue(id, {{100, 2, 10}});
        std::string table;
        app().responder().whenShown("frmDoc").action([&table](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // The table's name is copied while the form is open, because the check for its file
            // comes after the form has closed.
            table = f.Document->LocalTableName;
        }).result(mr::Cancel);
        EXPECT_FALSE(OpenDoc(*shop, id, false));
        ASSERT_FALSE(table.empty());
        EXPECT_EQ(std::filesystem::exists(local->tableFile(table)), keep);
    }
}

TEST_F(DocFormSaveTest, ASavedDraftOfAKindThatKeepsReservationsHoldsThemAfterClosing) {
    draftOfIssue(55, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Both settings are needed: the first makes the rows reserve goods, the second keeps the
        // reservations when the form closes.
        f.Move.WriteToTempKart = true;
        f.Move.RememberTempKartByExit = true;
        EXPECT_TRUE(f.ChangeRowKol(4));
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 55, false));
    // Two reservations with a total of 5, the changed 4 and the untouched 1. DocIsOpen 0 shows
    // they are no longer marked as belonging to an open document.
    EXPECT_EQ(value("SELECT COUNT(*) || ';' || CAST(SUM(Kol) AS INTEGER) || ';' || MAX(DocIsOpen) FROM TempKart WHERE IdDoc = 55")
                  .asString(),
              "2;5;0");
}

TEST_F(DocFormSaveTest, TheCloseQuestionSavesLeavesOrKeepsTheFormOpen) {
    // Yes saves 5 pieces for 50.00 and lets the form close, No lets it close with the stored 2
    // pieces, and Cancel keeps it open with nothing saved.
    const struct {
        int answer;  // 1 "Да", 2 "Нет", 3 "Отмена"
        bool closes;
        const char* rows;
    } cases[] = {{1, true, "100:5:50.00"}, {2, true, "100:2:20.00"}, {3, false, "100:2:20.00"}};
    int id = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        draftOfIssue(++id, {{100, 2, 10}});
        app().responder().whenShown("frmDoc").action([this, &c](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // The question depends on this setting, so the first query, with no change made, tests
            // the lack of changes and not the lack of the setting.
            f.AskSaveOnClose = true;
            bool canClose = true;
            // Nothing changed: nothing asked.
            const size_t asked = boxes.size();
            f.FormCloseQuery(canClose);
            EXPECT_TRUE(canClose);
            EXPECT_EQ(boxes.size(), asked);
            EXPECT_TRUE(f.ChangeRowKol(5));
            // The fixture's message box gives back the value of answer, so it must be set before
            // the query that asks.
            answer = c.answer;
            f.FormCloseQuery(canClose);
            EXPECT_EQ(canClose, c.closes);
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), "Сохранить изменения в документе ?");
            // Leaving without saving in the end.
            answer = 2;
            f.setModalResult(mr::Cancel);
        });
        OpenDoc(*shop, id, false);
        // Back to Yes, so questions that come up while the next round's form opens get the usual
        // answer.
        answer = 1;
        EXPECT_EQ(storedRows(id), c.rows);
    }
}

TEST_F(DocFormSaveTest, ACardChargedForAReceiptWhoseSaveFailsIsGivenBack) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM KKM_PAYLIST");
    exec("DELETE FROM BANKTERMINALACTION");
    exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, IsLetInputMoney, IsUsePlatTerminal, Status) "
         "VALUES (1, '01', 'Карта', 'Карта', 1, 0, 1, 0)");
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    // This registration takes the place of the terminal's usual simulator. The driver is built by
    // a function, so whoever asks for it gets a new simulator with the prepared answers.
    qx::devices::DriverRegistry::instance().registerSimulator(qx::devices::kSberServerProgId, [] {
        auto s = std::make_unique<qx::devices::SberServerSimulator>();
        s->Answer = {{"AuthCode", "A1"}, {"Amount", "0"}};
        return s;
    });
    TcsEquipment equipment;
    // The test equips the shop with a terminal that counts as present, because the card payment
    // has to go through it for the charge to be recorded.
    equipment.BankTerminal->Model = 1;
    equipment.BankTerminal->SetPresent(true);
    // equipment lives on this function's stack and the shop holds only its address, so the pointer
    // is cleared again before the test ends.
    shop->Devices = &equipment;
    shop->ShopKKM = &shop->Service<TShop_KKM>();
    draftOfIssue(70, {{100, 2, 10}});
    exec("CREATE EXCEPTION DocFormSaveCardFail 'rows refused'");
    // The trigger refuses the update of a Doc row. The payment has been taken by then, and that is
    // the state this test needs: money charged, document not saved.
    exec("CREATE TRIGGER DocFormSaveCardFail_T FOR Doc BEFORE UPDATE AS BEGIN EXCEPTION DocFormSaveCardFail; END");
    bool saved = true;
    app().responder().whenShown("frmDoc").action([&saved](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // A receipt paid by card.
        f.Move.IsKKM = 2;
        f.Move.KindChekKKM = 1;
        // Names the payment kind by its KKM_PAYLIST id. The row with Id 1 has IsUsePlatTerminal
        // set, which sends the payment to the terminal.
        f.Move.KKM_PayList = "1";
        // Three pieces at 10 make the 30.00 expected both in the charge and in the refund.
        EXPECT_TRUE(f.ChangeRowKol(3));
        // Ctrl+Enter confirms the payment dialog.
        app().responder().whenShown("frmAskChange").key(vk::Return, shift::Ctrl);
        saved = f.BtnOkClick();
        f.setModalResult(mr::Cancel);
    });
    OpenDoc(*shop, 70, false);
    // The trigger uses the exception, so it has to be dropped first; the database refuses to drop
    // an exception still in use.
    exec("DROP TRIGGER DocFormSaveCardFail_T");
    exec("DROP EXCEPTION DocFormSaveCardFail");
    shop->Devices = nullptr;
    shop->ShopKKM = nullptr;
    // Registers the usual simulators again over the test's own one, then forbids simulators as
    // before.
    qx::devices::RegisterBankTerminalSimulators();
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    EXPECT_FALSE(saved);
    EXPECT_EQ(storedRows(70), "100:2:20.00");
    // The terminal's record: the charge of 30.00, then its refund.
    EXPECT_EQ(value("SELECT LIST(KindOper || ':' || CAST(Summa AS NUMERIC(9,2)), ' ') FROM (SELECT KindOper, Summa "
                    "FROM BANKTERMINALACTION WHERE IdDoc = 70 ORDER BY Id)")
                  .asString(),
              "1:30.00 2:30.00");
}

TEST_F(DocFormSaveTest, ASaleWithABonusCardTakesItsBonusAsADiscountAndRegistersOnPayment) {
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM KKM_PAYLIST");
    exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, IsLetInputMoney, IsUsePlatTerminal, Status) "
         "VALUES (1, '01', 'Наличные', 'Наличные', 0, 1, 0, 0)");
    TBonusServerPeer peer(true);
    // The link to the bonus server is a global setting of the workstation. It is copied here and
    // put back at the end of the test.
    const TBonusServerLink saved = WorkstationBonusLink();
    // Points the link at the peer running in this test, with a timeout of one second so that a
    // missing reply cannot hold the test up for long.
    WorkstationBonusLink() = TBonusServerLink{.Address = peer.address(), .Station = "", .Token = "", .TimeoutSeconds = 1};
    TcsEquipment equipment;
    shop->Devices = &equipment;
    shop->ShopKKM = &shop->Service<TShop_KKM>();
    struct Case {
        const char* name;
        int IdDoc;
        std::function<void(Form&)> card;
        const char* rows;
        // The number of sales the server has seen so far, not per case. It is 1 after F10 and
        // still 1 after F12, since the second sale goes without a card and registers nothing.
        size_t sales;
    };
    const std::vector<Case> cases = {
        // The card's 30 % of 100.00 goes as a discount by sum.
        {"F10", 80, [](Form& d) { d.typeText("2000000010010"); d.pressKey(vk::Return); d.pressKey(vk::F10); },
         "100:10:70.00", 1},
        {"F12", 81, [](Form& d) { d.pressKey(vk::F12); }, "100:10:100.00", 1},
    };
    for (const Case& c : cases) {
        draftOfIssue(c.IdDoc, {{100, 10, 10}});
        bool saved1 = false;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            f.Move.UseQuaxelBonus = true;
            f.Move.IsKKM = 2;
            f.Move.KindChekKKM = 1;
            f.Move.KKM_PayList = "1";
            // Two windows appear during one OK: the bonus card first, then the payment. Both
            // actions are registered beforehand, because BtnOkClick returns only after they are
            // done.
            app().responder().whenShown("frmQuaxelBonus").action(c.card);
            app().responder().whenShown("frmAskChange").key(vk::Return, shift::Ctrl);
            saved1 = f.BtnOkClick();
            f.setModalResult(mr::Cancel);
        });
        OpenDoc(*shop, c.IdDoc, false);
        EXPECT_TRUE(saved1) << c.name << (boxes.empty() ? "" : ": " + boxes.back());
        EXPECT_EQ(storedRows(c.IdDoc), c.rows) << c.name;
        EXPECT_EQ(peer.sales().size(), c.sales) << c.name;
    }
    const auto sales = peer.sales();
    ASSERT_EQ(sales.size(), 1u);
    // The bonus used and the sum left to pay must add up to the price of the goods: 30 and 70 out
    // of 100. The info string ties the sale to its document by owner and id.
    EXPECT_EQ(BsField(sales[0].Records[0], "TITLE_SUMMAUSEDBONUS").toMoney(), Currency(30));
    EXPECT_EQ(BsField(sales[0].Records[0], "TITLE_SUMMAWDISCOUNT").toMoney(), Currency(70));
    EXPECT_EQ(BsField(sales[0].Records[0], "TITLE_INFOSTR").toString(), std::to_string(shop->IdOwnerBase) + "_80");

    // A payment given up keeps the bonus discount; the next OK takes it off
    // before it asks for the card again.
    draftOfIssue(82, {{100, 10, 10}});
    bool first = true, second = false;
    std::string between;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        f.Move.UseQuaxelBonus = true;
        f.Move.IsKKM = 2;
        f.Move.KindChekKKM = 1;
        f.Move.KKM_PayList = "1";
        app().responder().whenShown("frmQuaxelBonus").action([](Form& d) {
            d.typeText("2000000010010");
            d.pressKey(vk::Return);
            d.pressKey(vk::F10);
        });
        // Escape gives up the payment after the bonus has already been applied, which leaves the
        // form with a discount and the database without one.
        app().responder().whenShown("frmAskChange").key(vk::Escape);
        first = f.BtnOkClick();
        // Read between the two attempts, because after the second OK the first one's effect on the
        // database could no longer be told apart.
        between = storedRows(82);
        // This time the card is declined. A leftover discount would store 70.00, so the full
        // 100.00 at the end shows that it was taken off.
        app().responder().whenShown("frmQuaxelBonus").action([](Form& d) { d.pressKey(vk::F12); });
        app().responder().whenShown("frmAskChange").key(vk::Return, shift::Ctrl);
        second = f.BtnOkClick();
        f.setModalResult(mr::Cancel);
    });
    OpenDoc(*shop, 82, false);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(between, "100:10:100.00");  // given up: nothing stored, the discount only in the form
    EXPECT_EQ(storedRows(82), "100:10:100.00");
    // Neither attempt on document 82 reaches the server as a sale: the first was given up and the
    // second had no card.
    EXPECT_EQ(peer.sales().size(), 1u);
    shop->Devices = nullptr;
    shop->ShopKKM = nullptr;
    WorkstationBonusLink() = saved;
}

TEST_F(DocFormSaveTest, ACommitThatFailsLeavesNothingAndASecondOkSaves) {
    draftOfIssue(71, {{100, 2, 10}, {101, 1, 20}});
    // The exception is created before the trigger that raises it, since the trigger's text refers
    // to it.
    exec("CREATE EXCEPTION DocFormSaveCommitFail 'commit refused'");
    // Refuses the commit of the transaction that holds the new quantity.
    exec("CREATE TRIGGER DocFormSaveCommitFail_T ON TRANSACTION COMMIT AS BEGIN IF (EXISTS(SELECT 1 FROM Doc "
         "WHERE IdDoc = 71 AND Kol = 5)) THEN EXCEPTION DocFormSaveCommitFail; END");
    // Counted before the form opens. A failed save must leave no entry in the log, whatever number
    // of entries was there already.
    const int64_t actions = value("SELECT COUNT(*) FROM DocAction").asInt64();
    bool first = true, second = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_TRUE(f.ChangeRowKol(5));
        first = f.BtnOkClick();
        // Checked while the form is still open, between the two attempts: rows, header and log
        // must be as before the first OK.
        EXPECT_EQ(storedRows(71), "100:2:20.00 101:1:20.00");
        EXPECT_EQ(storedHeader(71), "0.00;0");
        EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction").asInt64(), actions);
        // The cause of the failure is removed with the form still open, so the second OK works on
        // the same local rows. It closes the form itself, and no modal result is set here.
        exec("DROP TRIGGER DocFormSaveCommitFail_T");
        second = f.BtnOkClick();
    });
    EXPECT_TRUE(OpenDoc(*shop, 71, false));
    exec("DROP EXCEPTION DocFormSaveCommitFail");
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(storedRows(71), "100:5:50.00 101:1:20.00");
    EXPECT_EQ(storedHeader(71), "70.00;2");
    // After the successful save no edit mark may remain, although the first attempt broke off
    // halfway.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
}

TEST_F(DocFormSaveTest, TheOwnRowsAreReservedWhileOpenAndAKeptDraftKeepsThemAfter) {
    // The text after the semicolon is empty when no rows are left, since MIN over nothing is null
    // and COALESCE turns it into an empty string: "0;" as against "2;0".
    const struct {
        bool remember;
        const char* afterClose;  // TempKart rows of the draft: count;open
    } cases[] = {{false, "0;"}, {true, "2;0"}};
    int id = 80;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remember);
        // Written to the database and not to the form's Move, because the reservations are checked
        // as soon as the form is shown and must have been made during its opening.
        exec("UPDATE Moves SET WriteToTempKart = 1, RememberTempKartByExit = :R WHERE Id = 4", {{"R", c.remember ? 1 : 0}});
        draftOfIssue(++id, {{100, 2, 10}, {101, 1, 20}});
        // A draft of a kind that keeps them holds its reservations already.
        if (c.remember) {
            // Puts the draft's reservations in place beforehand, for store 10. Opening the form
            // must leave two of them marked as open and not add two more.
            ASSERT_TRUE(shop->Service<TShopTempKart>().RebuildForDoc(id, 10, 0, false, false, false));
        }
        std::string whileOpen;
        app().responder().whenShown("frmDoc").action([this, id, &whileOpen](Form&) {
            whileOpen = value("SELECT COUNT(*) || ';' || COALESCE(MIN(DocIsOpen), '') FROM TempKart WHERE IdDoc = :Id",
                              {{"Id", id}})
                            .asString();
        }).result(mr::Cancel);
        EXPECT_FALSE(OpenDoc(*shop, id, false));
        // Two rows are reserved and carry the open mark in both rounds. The rounds differ only in
        // what is left after Cancel.
        EXPECT_EQ(whileOpen, "2;1");
        EXPECT_EQ(value("SELECT COUNT(*) || ';' || COALESCE(MIN(DocIsOpen), '') FROM TempKart WHERE IdDoc = :Id",
                        {{"Id", id}})
                      .asString(),
                  c.afterClose);
    }
    // The kind's row is shared by the whole suite, so the reservation settings are switched off
    // again.
    exec("UPDATE Moves SET WriteToTempKart = 0, RememberTempKartByExit = 0 WHERE Id = 4");
}

TEST_F(DocFormSaveTest, TheCostsComeWithTheRowsAndStayThroughTheSave) {
    exec("UPDATE Moves SET UseZatrat = 1 WHERE Id = 4");
    // MATCHING makes this an update if the cost kind already exists, so the statement works
    // whether or not another test has inserted it.
    exec("UPDATE OR INSERT INTO Zatrat (Id, Name, NDS) VALUES (1, 'Доставка', 0) MATCHING (Id)");
    draftOfIssue(90, {{100, 2, 10}});
    exec("INSERT INTO Doc_Z (Id, IdDoc, IdZatrat, Summa, NDS, SummaNDS) VALUES (901, 90, 1, 7, 0, 0)");
    std::string shownSum;
    app().responder().whenShown("frmDoc").action([&shownSum](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.CostsTable(), nullptr);
        EXPECT_EQ(f.CostsTable()->recordCount(), 1);
        EXPECT_TRUE(f.ChangeRowKol(3));
        // The totals are recalculated before they are read, so the sum shown includes the new
        // quantity: 3 × 10 for the goods and 7 for the cost.
        f.RefreshRows(true);
        shownSum = f.State.Totals.Summa.toFixed(2);
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 90, false));
    exec("UPDATE Moves SET UseZatrat = 0 WHERE Id = 4");
    // The cost raises the document's sum on the screen and as stored.
    EXPECT_EQ(shownSum, "37.00");
    // The cost is part of the sum but not of the row count: 37.00 with one row.
    EXPECT_EQ(storedHeader(90), "37.00;1");
    EXPECT_EQ(value("SELECT COUNT(*) || ';' || CAST(SUM(Summa) AS NUMERIC(9,2)) FROM Doc_Z WHERE IdDoc = 90").asString(),
              "1;7.00");
    EXPECT_DOUBLE_EQ(value("SELECT SumZ FROM Main WHERE Id = 90").asNumber(), 7);
    // Looks through the messages shown for one about sums that do not match: the cost must not
    // make the rows and the header appear to differ.
    EXPECT_TRUE(std::none_of(boxes.begin(), boxes.end(), [](const std::string& b) {
        return b.find("не совпадает") != std::string::npos;
    }));
}

TEST_F(DocFormSaveTest, OwnAndReadRowsTakeTheirBatchOnlyWhereTheBatchLineStillMatches) {
    exec("UPDATE Moves SET TypeKart = 2 WHERE Id = 4");
    // The rows get ids 961 to 964. The last quantity, 1.0004, is compared with 1.0001 in the batch
    // line: a difference of 0.0003, which must still count as a match.
    draftOfIssue(96, {{100, 2, 10}, {101, 3, 20}, {100, 1, 10}, {101, 1.0004, 20}});
    struct Line {
        // A batch line names its row, goods item and section as well as the quantity. The value in
        // back is read into the rows as IdRowBackBatch, so a matching line brings two ids with it.
        int id, row, label, batch, section;
        double kol;
        int back;
    };
    // 961 matches; 962 has another quantity here and its own one in another
    // section; 963 names another goods item; 964 differs below the third decimal.
    const Line lines[] = {{1, 961, 100, 501, 10, 2, 77},  {2, 962, 101, 502, 10, 2.5, 0}, {3, 962, 101, 503, 99, 3, 0},
                          {4, 963, 101, 504, 10, 1, 0},   {5, 964, 101, 505, 10, 1.0001, 0}};
    for (const Line& l : lines)
        exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabel, IdLabelByBatch, IdSection, Kol, IdRowBack) VALUES "
             "(:Id, 96, :R, :L, :B, :S, :K, :Back)",
             {{"Id", qx::db::Value(l.id)}, {"R", qx::db::Value(l.row)}, {"L", qx::db::Value(l.label)},
              {"B", qx::db::Value(l.batch)}, {"S", qx::db::Value(l.section)}, {"K", qx::db::Value(l.kol)},
              {"Back", qx::db::Value(l.back)}});
    // A batch user field comes into the rows as a column of its own.
    exec("ALTER TABLE LabelByBatch ADD SERTNUM VARCHAR(30)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, Nomer, ShowInReestr, "
         "FieldNote, WidthInReestr) VALUES (9101, 'LABELBYBATCH', 3, 'SERTNUM', 0, 1, 1, 'Сертификат', 60)");
    // A list field and a number field of the batch card show the list's
    // text and the field's format in the rows grid.
    exec("ALTER TABLE LabelByBatch ADD GRADE INTEGER");
    exec("ALTER TABLE LabelByBatch ADD FAT NUMERIC(9,2)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, Nomer, ShowInReestr, "
         "FieldNote, WidthInReestr, Status, ListValues) VALUES (9102, 'LABELBYBATCH', 3, 'GRADE', 10, 2, 1, 'Сорт', "
         "40, 0, 'Высший' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Первый')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, Nomer, ShowInReestr, "
         "FieldNote, WidthInReestr, Status, FieldLength) VALUES (9103, 'LABELBYBATCH', 3, 'FAT', 3, 3, 1, "
         "'Жирность', 40, 0, '9.2')");
    // Grade 1 means the second entry, since the list counts from 0: "Высший" is 0 and "Первый" is
    // 1. The value 3.5 appears as 3.50 by the length "9.2".
    exec("INSERT INTO LabelByBatch (Id, IdLabel, SERTNUM, GRADE, FAT) VALUES (501, 100, 'С-77', 1, 3.5)");
    exec("INSERT INTO LabelByBatch (Id, IdLabel, SERTNUM) VALUES (505, 101, 'С-55')");
    // Read first: a setting nobody read yet has no row to write into.
    shop->csCommonSetting->ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false, "");
    ASSERT_TRUE(shop->csCommonSetting->WriteValue("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", "1", ""));
    TShopKartByBatch batches;
    batches.UseKartByBatch = true;
    TShopKartByBatch* keptBatches = shop->ShopKartByBatch;
    // The shop is given a batch service that lives on this function's stack. The former pointer is
    // kept and put back before the test ends.
    shop->ShopKartByBatch = &batches;
    std::map<int, std::string> matched;
    std::string batchTexts, batchTitles;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        ASSERT_NE(t.findField("LabelByBatch_SERTNUM"), nullptr);
        // Titles are joined in the order of this list. A column missing from the grid adds
        // nothing, so the comparison with "Сорт;Жирность;" then fails.
        for (const char* name : {"LabelByBatch_GRADE", "LabelByBatch_FAT"})
            if (const GridColumn* c = f.grdRows->columnByField(name)) batchTitles += c->title() + ";";
        for (t.first(); !t.eof(); t.next()) {
            // Keyed by row id, so the check does not depend on the table's order. The text is
            // batch, back row and certificate: "501/77/С-77" for the match and "0/0/" where no
            // batch was taken.
            matched[qx::db::intOf(t, "IdRow")] = std::to_string(qx::db::intOf(t, "IdLabelByBatch")) + "/" +
                                                 std::to_string(qx::db::intOf(t, "IdRowBackBatch")) + "/" +
                                                 t["LabelByBatch_SERTNUM"].asString();
            if (qx::db::intOf(t, "IdRow") == 961)
                batchTexts = t["LabelByBatch_GRADE"].displayText() + "|" + t["LabelByBatch_FAT"].displayText();
        }
    }).result(mr::Cancel);
    OpenDoc(*shop, 96, false);
    shop->csCommonSetting->WriteValue("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", "0", "");
    EXPECT_EQ(batchTitles, "Сорт;Жирность;");
    EXPECT_EQ(batchTexts, "Первый|3.50");
    // Rows read from that document take the same batches.
    draftOfIssue(97, {});
    std::vector<std::string> taken;
    // Drops the first action, so that opening document 97 runs just the one registered next.
    app().responder().clear();
    app().responder().whenShown("frmDoc").action([&taken](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_TRUE(f.ReadDocRow(96, true, true, false));
        qx::db::LocalTable& t = *f.Document->LocalTable();
        // The copied rows belong to another document, so they are told apart by position and not
        // by id. Ordering by row number makes the list follow the source's rows 961 to 964.
        t.setIndexFieldNames("nRow");
        for (t.first(); !t.eof(); t.next())
            taken.push_back(std::to_string(qx::db::intOf(t, "IdLabelByBatch")) + "/" +
                            std::to_string(qx::db::intOf(t, "IdRowBackBatch")) + "/" +
                            t["LabelByBatch_SERTNUM"].asString());
    }).result(mr::Cancel);
    OpenDoc(*shop, 97, false);
    // Put back before batches goes out of scope, as the shop would otherwise keep the address of a
    // destroyed object.
    shop->ShopKartByBatch = keptBatches;
    exec("UPDATE Moves SET TypeKart = 0 WHERE Id = 4");
    exec("DELETE FROM DocByBatch");
    exec("DELETE FROM DefineSprFields WHERE Id IN (9101, 9102, 9103)");
    EXPECT_EQ(matched,
              (std::map<int, std::string>{{961, "501/77/С-77"}, {962, "0/0/"}, {963, "0/0/"}, {964, "505/0/С-55"}}));
    EXPECT_EQ(taken, (std::vector<std::string>{"501/77/С-77", "0/0/", "0/0/", "505/0/С-55"}));
}

TEST_F(DocFormSaveTest, AViewedDocumentNumbersItsRows) {
    // The second row has quantity 0 and must be numbered all the same. Rows 951 and 952 give
    // "951=1" and "952=2".
    draftOfIssue(95, {{100, 2, 10}, {101, 0, 20}});
    std::vector<std::string> numbers;
    app().responder().whenShown("frmDoc").action([&numbers](Form& form) {
        numbers = dynamic_cast<TfrmDoc&>(form).ViewRowNumbers;
    }).result(mr::Cancel);
    OpenDoc(*shop, 95, true);
    EXPECT_EQ(numbers, (std::vector<std::string>{"951=1", "952=2"}));
}

TEST_F(DocFormSaveTest, RowsLoadedFromAnotherDocumentArePricedAnewWhereTheKindSaysSo) {
    // The source row is stored at price 7, while the shop's price for the item is 10. Without
    // repricing the copy keeps 2 × 7 = 14, with it the row becomes 2 × 10 = 20.
    const struct {
        bool recalc;
        const char* row;  // kol:cena:summa
    } cases[] = {{false, "2:7:14"}, {true, "2:10:20"}};
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recalc);
        draftOfIssue(++id, {{100, 2, 7}});
        // The second draft of the round is empty and is the one that gets opened. The source is
        // the one before it, hence id - 1.
        draftOfIssue(++id, {});
        const int source = id - 1;
        std::string row;
        app().responder().whenShown("frmDoc").action([&c, &row, source](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            // Set on the open form before the rows are read, since the setting takes effect while
            // they are being loaded.
            f.Move.RecalcCenaInCopyDoc = c.recalc;
            ASSERT_TRUE(f.ReadFromDoc(source));
            qx::db::LocalTable& t = *f.Document->LocalTable();
            t.first();
            row = qx::db::formatNumber("0.##", t["kol"].asFloat()) + ":" + qx::db::formatNumber("0.##", t["cena"].asFloat()) +
                  ":" + qx::db::formatNumber("0.##", t["summa"].asFloat());
        }).result(mr::Cancel);
        OpenDoc(*shop, id, false);
        EXPECT_EQ(row, c.row);
    }
}

TEST_F(DocFormSaveTest, TheRowsOfTheChosenDocumentsAreLoadedFromTheRowsMenu) {
    draftOfIssue(111, {{100, 2, 7}});
    draftOfIssue(112, {{101, 1, 20}});
    draftOfIssue(113, {});
    // Takes the place of the window for choosing documents and answers as if two had been marked,
    // one id per line. The former handler is returned and is set again afterwards, as it is shared
    // by the whole program.
    const SelectDocIdWindows previous = SetSelectDocIdWindows([](TSelectDocIdRequest& r) {
        r.MarkedIds = "111\n112\n";
        return true;
    });
    std::string rows;
    app().responder().whenShown("frmDoc").action([&rows](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemReadFromDoc->enabled());
        f.itemReadFromDoc->click();
        qx::db::LocalTable& t = *f.Document->LocalTable();
        for (t.first(); !t.eof(); t.next())
            rows += qx::db::formatNumber("0", t["IdLabel"].asFloat()) + ":" + qx::db::formatNumber("0.##", t["kol"].asFloat()) + " ";
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 113, false));
    SetSelectDocIdWindows(previous);
    // The rows must follow the order of the marked documents: item 100 from 111, then item 101
    // from 112.
    EXPECT_EQ(rows, "100:2 101:1 ");
    // Both rows saved (their prices follow the kind's pricing of loaded rows).
    EXPECT_EQ(value("SELECT CountRow FROM Main WHERE Id = 113").asInt64(), 2);
}

TEST_F(DocFormSaveTest, AFailureAtTheModelValuesTakesTheWholeSaveBack) {
    // The kind prices its rows by a calculation model bound to the buyers.
    for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc"}) exec(std::string("DELETE FROM ") + t);
    // With quantity 4 the parameters give A = 4 × 2 = 8 and B = 8 + 1 = 9, and the script sets the
    // price to 90. Four pieces make the 360.00 expected after the second OK.
    exec("INSERT INTO ModelCalc (Id, Name, AutoCalcScript) VALUES (1, 'Цена', 'begin\n  DOC.CENA := B * 10;\nend')");
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, DoStore, NDecimal) "
         "VALUES (1, 1, 1, 'A', 'Основа', 'DOC.KOL * 2', 1, 2)");
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, DoStore, NDecimal) "
         "VALUES (2, 1, 2, 'B', 'Итог', 'A + 1', 1, 2)");
    exec("UPDATE Moves SET ModelsCalc = '3=1,2;' WHERE Id = 4");
    draftOfIssue(120, {{100, 2, 10}});
    exec("UPDATE Main SET IdModelCalc = 1 WHERE Id = 120");
    exec("CREATE EXCEPTION DocFormSaveModelFail 'values refused'");
    // Refuses the insert of the model's values. The rows, the header and the log entry must then
    // be undone along with them.
    exec("CREATE TRIGGER DocFormSaveModelFail_T FOR ModelCalcValue BEFORE INSERT AS BEGIN EXCEPTION DocFormSaveModelFail; "
         "END");
    const int64_t actions = value("SELECT COUNT(*) FROM DocAction").asInt64();
    bool first = true, second = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_TRUE(f.ChangeRowKol(4));
        first = f.BtnOkClick();
        // Rows, header, log and values as before.
        EXPECT_EQ(storedRows(120), "100:2:20.00");
        EXPECT_EQ(storedHeader(120), "0.00;0");
        EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction").asInt64(), actions);
        EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcValue").asInt64(), 0);
        // With the trigger gone the same form can be saved. This proves that the failed attempt
        // left its local rows fit for another OK.
        exec("DROP TRIGGER DocFormSaveModelFail_T");
        second = f.BtnOkClick();
    });
    EXPECT_TRUE(OpenDoc(*shop, 120, false));
    exec("DROP EXCEPTION DocFormSaveModelFail");
    // Takes the model off the kind again, so the tests that follow price their rows in the usual
    // way.
    exec("UPDATE Moves SET ModelsCalc = NULL WHERE Id = 4");
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(storedRows(120), "100:4:360.00");
    EXPECT_GT(value("SELECT COUNT(*) FROM ModelCalcValue WHERE IdMain = 120").asInt64(), 0);
}

TEST_F(DocFormSaveTest, AFailureAtThePlacesOfTheRowsTakesTheWholeSaveBack) {
    // Turned on before the form opens, because the local table of places is set up with the
    // document. The action checks that it has a name.
    shop->UseKartByCell = true;
    draftOfIssue(130, {{100, 5, 10}});
    exec("DELETE FROM DocByCell");
    // One piece of row 1301 lies in cell 5. The row is inserted before the trigger exists, as the
    // trigger would refuse it as well.
    exec("INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdRowDoc, IdLabel, IdPartSection, IdStellage, IdCell, "
         "Kol) VALUES (1, 130, 10, '-', 1301, 100, 2, 1, 5, 1)");
    exec("CREATE EXCEPTION DocFormSaveCellFail 'places refused'");
    exec("CREATE TRIGGER DocFormSaveCellFail_T FOR DocByCell BEFORE INSERT AS BEGIN EXCEPTION DocFormSaveCellFail; END");
    auto places = [] {
        return value("SELECT COALESCE(LIST(IdRowDoc || ':' || IdCell || ':' || CAST(Kol AS NUMERIC(9,0)), ' '), '') FROM "
                     "DocByCell WHERE IdDoc = 130")
            .asString();
    };
    bool first = true, second = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_FALSE(f.Document->CellTableName.empty());
        EXPECT_TRUE(f.ChangeRowKol(4));
        first = f.BtnOkClick();
        // The places, the rows and the header as before.
        EXPECT_EQ(places(), "1301:5:1");
        EXPECT_EQ(storedRows(130), "100:5:50.00");
        EXPECT_EQ(storedHeader(130), "0.00;0");
        exec("DROP TRIGGER DocFormSaveCellFail_T");
        second = f.BtnOkClick();
    });
    EXPECT_TRUE(OpenDoc(*shop, 130, false));
    exec("DROP EXCEPTION DocFormSaveCellFail");
    shop->UseKartByCell = false;
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(storedRows(130), "100:4:40.00");
    // The quantity drops from 5 to 4, which still covers the one piece in the cell, so the place
    // comes through the save unchanged.
    EXPECT_EQ(places(), "1301:5:1");
}

TEST_F(DocFormSaveTest, TheTraceFileFollowsTheSaveAndTheCloseWhileItIsThere) {
    const std::filesystem::path logs = temp.path() / "logs";
    std::filesystem::create_directories(logs);
    // The trace file is created empty in this folder before the form opens. Its presence is what
    // switches the tracing on.
    shop->LogDir = logs.string() + "/";
    { std::ofstream(logs / "ErrorDocrow.prt"); }
    draftOfIssue(140, {{100, 2, 10}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_TRUE(f.ChangeRowKol(3));
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 140, false));
    // Cleared before the file is read, so nothing more is written to it meanwhile.
    shop->LogDir.clear();
    std::ifstream in(logs / "ErrorDocrow.prt");
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);) {
        // The step is what follows the first space and tab pair. Steps may hold tabs of their own,
        // as the "end;" one does, so the search takes the first pair and keeps the rest whole.
        const size_t tab = line.find(" \t");
        ASSERT_NE(tab, std::string::npos) << line;
        steps.push_back(line.substr(tab + 2));
    }
    // The form's steps around those of the row writer.
    auto at = [&steps](const std::string& Step) {
        return std::find(steps.begin(), steps.end(), Step) - steps.begin();
    };
    // An absent step gets the highest position, so it can never come before the next one and the
    // chain breaks there. The last step has no successor and is compared with the number of steps.
    ASSERT_LT(at("if WriteHeader then begin"), at("MainShop.ShopDoc.WriteDocRow("));
    ASSERT_LT(at("MainShop.ShopDoc.WriteDocRow("), at("end;\t//\t----\tprocedure TfrmDoc."));
    ASSERT_LT(at("end;\t//\t----\tprocedure TfrmDoc."), at("TfrmDoc.FormClose(Sender: TObject; "));
    ASSERT_LT(at("TfrmDoc.FormClose(Sender: TObject; "), at("end FormClose"));
    EXPECT_LT(at("end FormClose"), static_cast<long>(steps.size()));
}

}  // namespace
