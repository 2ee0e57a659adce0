// Claims against documents: the row rules, the window's modes, saving and
// forming documents, the rows taken from the source document and by packet
// input, the deletion of a claim, and the register's button.

#include "logistics/claims/Pretension.h"
#include "logistics/claims/PretensionAddLabel.h"

#include "documents/ReestrCommandsFixture.h"
#include "core/data/Module.h"
#include "core/data/csBDEQuery.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/ButtonControls.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTableRecords.h"
#include "references/AnyTableRoutes.h"
#include "references/SystemAnyTables.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/grids/SprControl.h"
#include "core/data/csDialog.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "support/OtherWorkstation.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;
using namespace reestr_commands_test;
namespace db = qx::db;

namespace {

// Builds on the register's fixture: document 5 with two rows, the claim tables emptied, and
// operations 1 to 3 granted on the claims list. The tests write claims with claim(), open windows
// through the public functions and read back both the window's datasets and the database.
class PretensionTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        user.ProfilePath = dir.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        RegisterLocalDatabase("DBTEMP", local.get());
        if (GetAnyTableIdTypeSpr("PRETENSIONS") <= 0) {
            ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
        }
        task = GetAnyTableTask("PRETENSIONS");
        ASSERT_GT(task, 0);
        grant("1,2,3,");
        for (const char* t : {"PRETENSIONROWS", "PRETENSIONS", "DocAction"}) exec(std::string("DELETE FROM ") + t);
        // With this on, saving and deleting leave rows in DocAction, which the tests count:
        // IdAction 1 after a new claim, 3 after a deletion.
        user.WriteAction = true;
        // A source document of the outgoing kind with two rows.
        addDoc(5, 1);
        // Goods 101 go into row 51, 5 pieces at 3, in all 15. Together with row 50 it makes the
        // two rows that the picker must offer, and its 5 is the bound on a shortage in the tests
        // below.
        exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, '2', 'Паста', 0)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (51, 5, 101, 5, 3, 15)");
        exec("UPDATE Doc SET Cena = 10 WHERE Id = 50");
    }
    void TearDown() override {
        // A claim window takes its row picker with it.
        std::vector<Watch<Form>> windows;
        // Freeing a form changes the application's list, so the claim windows are gathered first.
        // A Watch gives null once its form is gone, which is why it is asked again before free().
        for (Form* f : app().forms())
            if (dynamic_cast<TfrmPretension*>(f)) windows.emplace_back(f);
        for (Watch<Form>& w : windows)
            if (Form* f = w.get()) f->free();
        exec("DELETE FROM Label WHERE Id = 101");
        RegisterLocalDatabase("DBTEMP", nullptr);
        ReestrCommandsFixture::TearDown();
    }
    void grant(const std::string& Operations) {
        user.Rights.SetText("365=," + std::to_string(task) + ",\r\n" + std::to_string(task) + "=," + Operations + "\r\n");
    }
    // A saved claim of document 5 with one row per (row, kind, quantity, satisfied).
    struct Row {
        // DocRow is the row of the source document and ByDoc the quantity there. Kind follows the
        // numbers of the rules test below: 0 shortage, 1 surplus, 2 defect, -1 not chosen.
        int Id, DocRow, Label;
        double ByDoc;
        int Kind;
        double Quantity, Satisfy;
    };
    // Writes straight to the tables, so neither the row rules nor a lock or log entry come into
    // play, and QuantityNoSatisfy stays 0 even where Quantity minus Satisfy is not. Out is pasted
    // into the statement as text, which allows both NULL and an id such as 90.
    void claim(int Id, const std::vector<Row>& Rows, const char* Out = "NULL") {
        exec("INSERT INTO PRETENSIONS (Id, NDoc, DateDoc, IdMain, Status, IDMAINOUT) VALUES (:Id, 'П-1', '10.03.2024', 5, "
             "0, " + std::string(Out) + ")",
             {{"Id", Id}});
        for (const Row& r : Rows)
            exec("INSERT INTO PRETENSIONROWS (Id, IDPRETENSION, IDDOCROW, IdLabel, QuantityByDoc, IDKINDPRETENSION, "
                 "Quantity, QuantitySatisfy, QuantityNoSatisfy, Iddecision, Status) VALUES (:Id, :C, :R, :L, :B, :K, :Q, "
                 ":S, 0, 0, 0)",
                 {{"Id", r.Id}, {"C", Id}, {"R", r.DocRow}, {"L", r.Label}, {"B", r.ByDoc}, {"K", r.Kind},
                  {"Q", r.Quantity}, {"S", r.Satisfy}});
    }
    // Returns the first claim window that is visible and not on its way out, or null. The
    // leaving() test lets a window that was just closed count as gone, so a null here means the
    // window closed or was not opened.
    static TfrmPretension* window() {
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmPretension*>(f); w && w->visible() && !w->leaving()) return w;
        return nullptr;
    }
    static int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }
    // Counts the whole lock table, other workstations included, so 0 means that nobody holds
    // anything.
    static int64_t locks() { return count("SELECT COUNT(*) FROM EditedRecord"); }
    // Leaves the cursor of qRows on the row it found, which a later check of the same row makes
    // use of.
    static double quantity(TfrmPretension& W, int Id, const char* Field) {
        EXPECT_TRUE(W.qRows.locate("ID", db::Value(Id))) << Id;
        return db::floatOf(W.qRows, Field);
    }
    // Declared before local and so destroyed after it: the directory outlives the database whose
    // files lie in it.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
    int task = 0;
};

// Quantities are whole numbers of ten-thousandths, so 5 is held as 50000. The found quantity is
// bounded below by zero and, for kinds 0 and 2, above by the document's. The satisfied one may not
// exceed the found one, and the rest is the unsatisfied: 5 found and 2 satisfied leave 3.
TEST(PretensionRowRules, ClampAndSplitTheQuantities) {
    struct Case {
        double byDoc, quantity, satisfy;
        int kind;
        double wantQuantity, wantSatisfy, wantNo;
    } cases[] = {
        {5, 7, 0, 0, 5, 0, 5},    // a shortage no larger than the document's quantity
        {5, 7, 0, 2, 5, 0, 5},    // a defect neither
        {5, 7, 0, 1, 7, 0, 7},    // a surplus keeps what was found
        {5, 7, 0, -1, 7, 0, 7},   // no kind chosen: no bound
        {5, 5, 8, 0, 5, 5, 0},    // no more satisfied than found
        {5, 5, 2, 0, 5, 2, 3},
        {5, -3, -1, 0, 0, 0, 0},  // nothing negative
    };
    for (const Case& c : cases) {
        TPretensionRowQuantities q;
        q.QuantityByDoc = int64_t(c.byDoc * 10000);
        q.Quantity = int64_t(c.quantity * 10000);
        q.QuantitySatisfy = int64_t(c.satisfy * 10000);
        q.Kind = c.kind;
        ApplyPretensionRowRules(q);
        EXPECT_EQ(q.Quantity, int64_t(c.wantQuantity * 10000)) << c.quantity << " kind " << c.kind;
        EXPECT_EQ(q.QuantitySatisfy, int64_t(c.wantSatisfy * 10000)) << c.satisfy;
        EXPECT_EQ(q.QuantityNoSatisfy, int64_t(c.wantNo * 10000));
    }
}

TEST(PretensionAddLabelSql, StockAndUserFieldsComeWithTheirJoins) {
    // Default input asks for neither stock nor user fields, so the plain query must not touch Kart
    // at all.
    TPretensionAddLabelSql in;
    const std::string plain = PretensionAddLabelSql(in);
    EXPECT_EQ(plain.find("Kart"), std::string::npos);
    EXPECT_NE(plain.find("SELECT d1.ID AS IdRow, d1.ID AS nRow, d1.*, '  ' AS Ins, "), std::string::npos);
    EXPECT_NE(plain.find(" FROM Doc d1 LEFT OUTER JOIN Label l ON d1.IdLabel = l.Id"), std::string::npos);
    EXPECT_NE(plain.find(" WHERE d1.IdDoc = :IdDoc \n ORDER BY d1.Id+0"), std::string::npos);
    in.ShowKoltek = true;
    // An entry reads field=caption;width. COLOR becomes Label_COLOR in the query and LABEL_COLOR
    // as the column's field, with "Цвет" and 60 taken from the text.
    in.SelectList = {"COLOR=Цвет;60"};
    const std::string stock = PretensionAddLabelSql(in);
    EXPECT_NE(stock.find("\t, Kart.Koltek AS Kart_Koltek \n"), std::string::npos);
    EXPECT_NE(stock.find("\tLEFT OUTER JOIN Kart ON Kart.IdLabel = L.Id AND Kart.IdSection+0 = :IdSection"),
              std::string::npos);
    EXPECT_NE(stock.find("\t, L.COLOR as Label_COLOR"), std::string::npos);
    // The user field's column: caption and width from its definition.
    Moves move;
    // The input's flag brings the stock into the query; the kind of movement has a flag of its
    // own, which is set here for the columns.
    move.ShowKoltek = 1;
    const auto columns = PretensionAddLabelColumns(move, {}, in, {});
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.back().Field, "LABEL_COLOR");
    EXPECT_EQ(columns.back().Caption, "Цвет");
    EXPECT_EQ(columns.back().Width, 60);
    EXPECT_EQ(columns[columns.size() - 2].Field, "Kart_koltek");
}

TEST_F(PretensionTest, ANewClaimOfADocumentOpensForAddingEvenWhenViewIsAsked) {
    // The 1 asks for viewing, yet document 5 has no claim to view, so the window opens in pmNew
    // with its OK button shown.
    ASSERT_TRUE(ShowPretensionByDoc(5, 1));
    TfrmPretension* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DocMode, pmNew);
    EXPECT_EQ(w->IdMain, 5);
    EXPECT_EQ(w->caption(), "Претензия. Добавление нового документа");
    EXPECT_TRUE(w->BtnOk->visible());
    w->free();
    // A document with a claim opens it in the mode asked.
    claim(7, {});
    ASSERT_TRUE(ShowPretensionByDoc(5, 1));
    w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DocMode, pmView);
    EXPECT_EQ(w->IdDoc, 7);
    EXPECT_FALSE(w->BtnOk->visible());
    EXPECT_TRUE(w->btnEdit->visible());
    EXPECT_EQ(locks(), 0);
}

TEST_F(PretensionTest, EditingNeedsTheRightAndTheLockWhichOnlyItsTakerGivesBack) {
    claim(7, {});
    grant("2,");
    boxes.clear();
    EXPECT_FALSE(ShowPretension(7, 2));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Уточните свои права у администратора"}));
    EXPECT_EQ(window(), nullptr);
    grant("1,");
    // Another workstation holds it.
    SecondWorkstation second(*conn);
    // Taken through the second workstation's own shop, so this lock has another owner. Editing is
    // refused, while viewing opens and its closing leaves the one lock in place.
    ASSERT_TRUE(second.shop.LockDoc("PRETENSIONS", 7, false, 0));
    EXPECT_FALSE(ShowPretension(7, 2));
    EXPECT_EQ(window(), nullptr);
    // Viewing takes no lock and closing it leaves the other's lock alone.
    ASSERT_TRUE(ShowPretension(7, 1));
    window()->close();
    EXPECT_EQ(locks(), 1);
    second.shop.UnLockDoc("PRETENSIONS", 7);
    ASSERT_TRUE(ShowPretension(7, 2));
    EXPECT_EQ(window()->DocMode, pmEdit);
    EXPECT_EQ(locks(), 1);
    window()->close();
    EXPECT_EQ(locks(), 0);
    // A closed claim cannot be switched to editing.
    exec("UPDATE PRETENSIONS SET Status = 2 WHERE Id = 7");
    // The claim is closed and no lock is held, so the refusal below comes from the status alone.
    // The window opens for viewing and must stay in pmView after the button.
    ASSERT_TRUE(ShowPretension(7, 1));
    boxes.clear();
    window()->btnEdit->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Запрещено редактировать документы в статусе \"Закрыт\""}));
    EXPECT_EQ(window()->DocMode, pmView);
}

TEST_F(PretensionTest, RowsFromTheSourceDocumentAreSavedWithTheNewClaim) {
    ASSERT_TRUE(ShowPretensionByDoc(5, 1));
    TfrmPretension* w = window();
    ASSERT_NE(w, nullptr);
    // Both rows of the document are marked with Space in the picker.
    app().responder().whenShown("frmPretensionAddLabel")
        .action([](Form& f) {
            auto& p = static_cast<TfrmPretensionAddLabel&>(f);
            EXPECT_EQ(p.qLabel.recordCount(), 2);
            // Key presses go to the active control, so the grid is given the focus before the two
            // Spaces. Two presses bring over two different rows, which shows that Space marks a
            // row and moves on.
            p.setActiveControl(p.grd);
        })
        .key(vk::Space)
        .key(vk::Space)
        .result(mr::Ok);
    w->btnAppendFromDoc->click();
    ASSERT_EQ(w->qRows.recordCount(), 2);
    for (w->qRows.first(); !w->qRows.eof(); w->qRows.next()) {
        EXPECT_EQ(db::intOf(w->qRows, "IDKINDPRETENSION"), -1);
        EXPECT_EQ(db::floatOf(w->qRows, "QUANTITY"), 0);
    }
    // The picker still exists after use, and its marks must be gone so that they do not count for
    // a later choice.
    EXPECT_EQ(w->AddLabel->qxInsertRecord1->GetMarkedCount(), 0);
    // Not chosen a kind, the found quantity has no bound; a shortage has.
    ASSERT_TRUE(w->qRows.locate("IDDOCROW", db::Value(51)));
    // The rules run on post. The kind is still -1, so 7 stays although the document has 5.
    w->qRows.edit();
    w->qRows["QUANTITY"].setAsFloat(7);
    w->qRows.post();
    EXPECT_EQ(db::floatOf(w->qRows, "QUANTITY"), 7);
    w->qRows.edit();
    // Choosing a shortage brings the bound in: on post 7 falls to 5, and with 2 satisfied 3 are
    // left unsatisfied.
    w->qRows["IDKINDPRETENSION"].setAsInteger(0);
    w->qRows["QUANTITYSATISFY"].setAsFloat(2);
    w->qRows.post();
    EXPECT_EQ(db::floatOf(w->qRows, "QUANTITY"), 5);
    EXPECT_EQ(db::floatOf(w->qRows, "QUANTITYNOSATISFY"), 3);
    w->qHeader.edit();
    w->qHeader["NDOC"].setAsString("П-7");
    w->BtnOk->click();
    EXPECT_EQ(window(), nullptr);
    const int id = int(count("SELECT Id FROM PRETENSIONS WHERE IdMain = 5"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRETENSIONROWS WHERE IDPRETENSION = " + std::to_string(id)), 2);
    EXPECT_EQ(value("SELECT QuantityNoSatisfy FROM PRETENSIONROWS WHERE IDDOCROW = 51").asDouble(), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'PRETENSIONS' AND IdAction = 1"), 1);
    EXPECT_EQ(locks(), 0);
}

TEST_F(PretensionTest, FormingDocumentsMakesTheOutgoingDraftAndDecliningKeepsUnsavedRows) {
    claim(7, {{71, 51, 101, 5, 0, 2, 2}});
    ASSERT_TRUE(ShowPretension(7, 2));
    TfrmPretension* w = window();
    ASSERT_NE(w, nullptr);
    // Scripted replies, 1 for yes and 2 for no, taken in the order of the questions. Once they run
    // out the handler says yes, so information boxes need no entry.
    std::deque<int> answers;
    SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        if (answers.empty()) return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    });
    // An unsaved change; "Нет" to forming, then "Нет" to saving first: the
    // change stays in the window and nothing is formed.
    w->qRows.edit();
    w->qRows["QUANTITY"].setAsFloat(4);
    w->qRows.post();
    answers = {2};
    w->cxButton1->click();
    EXPECT_EQ(quantity(*w, 71, "QUANTITY"), 4);
    // Yes to forming, no to saving: the forming ends with the third message, which needs no
    // scripted reply. The row must still show the unsaved 4.
    answers = {1, 2};
    boxes.clear();
    w->cxButton1->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Сформировать документы?", "Сохранить изменения?",
                                               "Необходимо сохранить все изменения, перед формированием документов"}));
    EXPECT_EQ(quantity(*w, 71, "QUANTITY"), 4);
    EXPECT_TRUE(w->HasChanges());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = 5"), 0);
    // Saved and formed: one outgoing draft with the satisfied 2.
    answers = {1, 1};
    boxes.clear();
    w->cxButton1->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Cформировано документов: 1");
    // The claim points at its draft through IDMAINOUT, and the draft points at the source document
    // through IdParentDoc. Both ways are checked.
    const int out = int(count("SELECT IDMAINOUT FROM PRETENSIONS WHERE Id = 7"));
    ASSERT_GT(out, 0);
    EXPECT_EQ(value("SELECT TypeMove FROM Main WHERE Id = " + std::to_string(out)).asString(), "-");
    EXPECT_EQ(count("SELECT Status FROM Main WHERE Id = " + std::to_string(out)), 0);
    // The draft carries the satisfied 2, not the found 4 that was saved on the way.
    EXPECT_EQ(value("SELECT SUM(Kol) FROM Doc WHERE IdDoc = " + std::to_string(out)).asDouble(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = 5"), 1);
    EXPECT_FALSE(w->HasChanges());
    EXPECT_EQ(value("SELECT Quantity FROM PRETENSIONROWS WHERE Id = 71").asDouble(), 4);
}

// Another workstation forms the same claim at the moment this one's
// procedure has read that the claim has no draft yet and is making it: it
// does as the program does (holds the claim's row, then calls the
// procedure), on an attachment of its own, from a trigger on the draft's
// insertion. It does not get the claim and makes nothing; formed again once
// this one is in, it finds the draft made here. Never two drafts of one
// direction.
TEST_F(PretensionTest, AClaimFormedOnAnotherWorkstationMeanwhileGetsOneDraft) {
    claim(7, {{71, 51, 101, 5, 2, 2, 2}});
    // Raw: the block's own variables are no parameters of the statement.
    db::executeSql(conn->Attachment(), "CREATE TRIGGER TEST_MAIN_AI FOR Main AFTER INSERT AS\n"
         "DECLARE N INTEGER;\n"
         "DECLARE Base VARCHAR(1000);\n"
         "BEGIN\n"
         "  IF (NEW.IdParentDoc = 5 AND RDB$GET_CONTEXT('USER_SESSION', 'TEST_OTHER') IS NULL) THEN BEGIN\n"
         "    Base = RDB$GET_CONTEXT('SYSTEM', 'DB_NAME');\n"
         "    N = RDB$SET_CONTEXT('USER_SESSION', 'TEST_OTHER', '-');\n"
         "    EXECUTE STATEMENT 'EXECUTE BLOCK RETURNS (N INTEGER) AS DECLARE I INTEGER; BEGIN '\n"
         "      || 'I = RDB$SET_CONTEXT(''USER_SESSION'', ''TEST_OTHER'', ''-''); '\n"
         "      || 'SELECT Id FROM PRETENSIONS WHERE Id = 7 WITH LOCK INTO I; '\n"
         "      || 'SELECT CountDoc FROM PRETENSION_MakeDoc(7) INTO N; SUSPEND; END'\n"
         "      ON EXTERNAL Base WITH AUTONOMOUS TRANSACTION INTO N;\n"
         "    N = RDB$SET_CONTEXT('USER_SESSION', 'TEST_OTHER', N);\n"
         "    WHEN ANY DO N = RDB$SET_CONTEXT('USER_SESSION', 'TEST_OTHER', 'refused');\n"
         "  END\n"
         "END");
    // Forming from this window inserts the draft and so fires the trigger. TEST_OTHER is set in
    // both sessions before the procedure is called outside, so that neither side starts the
    // trigger's work again. The outside block asks for row 7 with a lock while this side holds it.
    // The error it gets lands in WHEN ANY, which writes "refused" and lets the insertion here go
    // on.
    ASSERT_TRUE(ShowPretension(7, 2));
    TfrmPretension* w = window();
    ASSERT_NE(w, nullptr);
    boxes.clear();
    w->cxButton1->click();
    // Dropped before the assertions, one of which can end the test and leave the trigger in the
    // database.
    exec("DROP TRIGGER TEST_MAIN_AI");
    // Null here would mean that the trigger's block did not run, and a number that the other side
    // got through. Without this check the single draft below would prove little.
    EXPECT_EQ(value("SELECT RDB$GET_CONTEXT('USER_SESSION', 'TEST_OTHER') FROM RDB$DATABASE").asString(), "refused");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Cформировано документов: 1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = 5"), 1);
    const int64_t out = count("SELECT IDMAINOUT FROM PRETENSIONS WHERE Id = 7");
    EXPECT_EQ(count("SELECT MIN(Id) FROM Main WHERE IdParentDoc = 5"), out);
    EXPECT_EQ(value("SELECT SUM(Kol) FROM Doc WHERE IdDoc = " + std::to_string(out)).asDouble(), 2);
    // The other workstation again, now that the draft is in: nothing made.
    qx::test::OtherWorkstation other(*conn);
    {
        // The transaction belongs to the other connection, and the query names that connection as
        // "OtherWorkstation". The procedure returns how many documents it made, here 0.
        OwnGlobalTransaction tx(other.connection);
        EXPECT_EQ(SelectOneValue("OtherWorkstation", "SELECT CountDoc FROM PRETENSION_MakeDoc(7)", {}).asInt64(), 0);
        tx.commit();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdParentDoc = 5"), 1);
}

// Another workstation forms the claim's documents while this one asks
// whether to delete it: the deletion, answered yes, finds the draft in its
// own transaction and keeps the claim, which the draft points at.
TEST_F(PretensionTest, AClaimWhoseDocumentsWereFormedElsewhereWhileItsDeletionAskedStays) {
    claim(7, {{71, 51, 101, 5, 2, 2, 2}});
    qx::test::OtherWorkstation other(*conn);
    // The question itself is used as the moment of interference: the handler forms the documents
    // on the other connection and commits before it answers yes. A check made before asking is
    // thus out of date by the time the deletion goes on.
    SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        if (r.text.rfind("Удалять претензию", 0) == 0) {
            OwnGlobalTransaction tx(other.connection);
            EXPECT_EQ(SelectOneValue("OtherWorkstation", "SELECT CountDoc FROM PRETENSION_MakeDoc(7)", {}).asInt64(), 1);
            tx.commit();
        }
        return 1;
    });
    std::string error;
    EXPECT_FALSE(DeletePretension(7, true, error));
    EXPECT_EQ(error, "По претензии сформированы документы. Удаление запрещено");
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRETENSIONS WHERE Id = 7"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRETENSIONROWS WHERE IDPRETENSION = 7"), 1);
    EXPECT_EQ(count("SELECT IDMAINOUT FROM PRETENSIONS WHERE Id = 7"),
              count("SELECT MIN(Id) FROM Main WHERE IdParentDoc = 5"));
    EXPECT_EQ(locks(), 0);
}

// A claim's window is open for editing while another workstation forms its
// documents: saved with a changed note, the claim keeps the draft formed
// meanwhile instead of the empty link the window had read.
TEST_F(PretensionTest, AClaimSavedFromItsWindowKeepsTheDocumentsFormedElsewhereWhileItWasOpen) {
    claim(7, {{71, 51, 101, 5, 2, 2, 2}});
    ASSERT_TRUE(ShowPretension(7, 2));
    TfrmPretension* w = window();
    ASSERT_NE(w, nullptr);
    qx::test::OtherWorkstation other(*conn);
    {
        // Committed while the window is open: its header was read when IDMAINOUT was null and
        // still holds that.
        OwnGlobalTransaction tx(other.connection);
        EXPECT_EQ(SelectOneValue("OtherWorkstation", "SELECT CountDoc FROM PRETENSION_MakeDoc(7)", {}).asInt64(), 1);
        tx.commit();
    }
    const int64_t formed = count("SELECT MIN(Id) FROM Main WHERE IdParentDoc = 5");
    ASSERT_GT(formed, 0);
    w->qHeader.edit();
    w->qHeader["PRIM"].setAsString("Пересчитано");
    w->qHeader.post();
    w->BtnOk->click();
    EXPECT_EQ(value("SELECT PRIM FROM PRETENSIONS WHERE Id = 7").asString().rfind("Пересчитано", 0), 0u);
    // Saving must not write back the link as it was read. If it did, the claim would lose its
    // draft and the deletion tried next would no longer be stopped by it.
    EXPECT_EQ(count("SELECT IDMAINOUT FROM PRETENSIONS WHERE Id = 7"), formed);
    std::string error;
    EXPECT_FALSE(DeletePretension(7, false, error));
    EXPECT_EQ(error, "По претензии сформированы документы. Удаление запрещено");
}

// The claim rows grid has the list popup: the navigator's commands shown as
// its buttons are, and a command chosen there works as the button does.
TEST_F(PretensionTest, TheRowsGridHasTheListPopupOfItsNavigator) {
    claim(8, {{81, 51, 101, 5, 0, 2, 2}, {82, 50, 101, 5, 2, 1, 1}});
    ASSERT_TRUE(ShowPretension(8, 2));
    TfrmPretension* w = window();
    ASSERT_NE(w, nullptr);
    auto* popup = dynamic_cast<TSprPopup*>(w->grdRows->popupMenu());
    ASSERT_NE(popup, nullptr);
    for (TNavPopupCommand c : {npInsert, npDelete, npPrint, npPreview}) {
        EXPECT_TRUE(popup->CommandItem(c)->visible()) << popup->CommandItem(c)->caption();
        EXPECT_TRUE(popup->CommandItem(c)->enabled()) << popup->CommandItem(c)->caption();
    }
    for (TNavPopupCommand c : {npEdit, npCopy, npRefresh, npFilter}) EXPECT_FALSE(popup->CommandItem(c)->visible());
    ASSERT_EQ(w->qRows.recordCount(), 2);
    SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    boxes.clear();
    popup->CommandItem(npDelete)->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Удалить запись?"});
    EXPECT_EQ(w->qRows.recordCount(), 1);
}

TEST_F(PretensionTest, DeletionWaitsForTheFormedDocumentsAndIsWholeOrNothing) {
    // Document 90 plays the formed draft: the claim below is written with 90 as its IDMAINOUT,
    // without the procedure.
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, Status) VALUES (90, '11.03.2024', 'О-1', 1, '-', 0)");
    claim(7, {{71, 50, 100, 2, 0, 1, 1}, {72, 51, 101, 5, 1, 2, 0}}, "90");
    std::string error;
    EXPECT_FALSE(DeletePretension(7, false, error));
    EXPECT_EQ(error, "По претензии сформированы документы. Удаление запрещено");
    EXPECT_FALSE(DeletePretension(8, false, error));
    EXPECT_EQ(error, "Претензия (Id=8) не найдена");
    exec("DELETE FROM Main WHERE Id = 90");
    // A failure before the commit: the rows are deleted, the claim not.
    exec("CREATE EXCEPTION TEST_NO_DELETE 'удаление запрещено'");
    // The trigger fails the deletion at the claim's own row, after its rows have gone. Finding
    // both rows again shows that all of it was one transaction, and the lock is released on this
    // path too.
    exec("CREATE TRIGGER TEST_PRETENSIONS_BD FOR PRETENSIONS BEFORE DELETE AS BEGIN EXCEPTION TEST_NO_DELETE; END");
    EXPECT_FALSE(DeletePretension(7, false, error));
    EXPECT_NE(error.find("удаление запрещено"), std::string::npos) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRETENSIONROWS WHERE IDPRETENSION = 7"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRETENSIONS WHERE Id = 7"), 1);
    EXPECT_EQ(locks(), 0);
    exec("DROP TRIGGER TEST_PRETENSIONS_BD");
    exec("DROP EXCEPTION TEST_NO_DELETE");
    // The list's deletion goes through the module: rows and claim, logged.
    error.clear();
    EXPECT_TRUE(DeleteAnyTableRecordSilent(*shop, "PRETENSIONS", GetAnyTableIdTypeSpr("PRETENSIONS"), 7, error, true))
        << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRETENSIONROWS WHERE IDPRETENSION = 7"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRETENSIONS WHERE Id = 7"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'PRETENSIONS' AND IdAction = 3"), 1);
    EXPECT_EQ(locks(), 0);
}

TEST_F(PretensionTest, PacketInputLeavesTheRowsAsThePacketDid) {
    claim(7, {{71, 50, 100, 2, 0, 1, 0}, {72, 51, 101, 5, 1, 2, 0}, {73, 51, 101, 5, 2, 1, 0}});
    ASSERT_TRUE(ShowPretension(7, 2));
    TfrmPretension* w = window();
    ASSERT_NE(w, nullptr);
    int seen = 0;
    // Does what a user would do in the packet window. It receives the panel with the claim's rows
    // in a local table, where the row fields bear the prefix RowsPrefix and ID does not.
    w->RunPacketInput = [&](TShopAnyTableListingPanel& Panel) {
        TcsBDEQuery& local = Panel.LocalQuery;
        const std::string p = w->RowsPrefix;
        seen = local.recordCount();
        ASSERT_TRUE(local.locate("ID", db::Value(71)));
        // Of 2 found 1 is satisfied, so the claim's row must come back with 1 unsatisfied, a value
        // the packet does not set.
        local.edit();
        local[p + "QUANTITY"].setAsFloat(2);
        local[p + "QUANTITYSATISFY"].setAsFloat(1);
        local.post();
        ASSERT_TRUE(local.locate("ID", db::Value(73)));
        local.deleteRecord();
        local.append();
        local["ID"].setAsInteger(74);
        local[p + "IDLABEL"].setAsInteger(100);
        local[p + "QUANTITYBYDOC"].setAsFloat(2);
        // 9 found against 2 in the document, as a shortage: the row rules cut it to 2 on the way
        // into the claim.
        local[p + "QUANTITY"].setAsFloat(9);
        local[p + "IDKINDPRETENSION"].setAsInteger(0);
        local.post();
        local.ApplyUpdates();
    };
    w->navBtnInsert();
    EXPECT_EQ(seen, 3);
    ASSERT_EQ(w->qRows.recordCount(), 3);
    EXPECT_EQ(quantity(*w, 71, "QUANTITYSATISFY"), 1);
    EXPECT_EQ(quantity(*w, 71, "QUANTITYNOSATISFY"), 1);
    EXPECT_FALSE(w->qRows.locate("ID", db::Value(73)));
    // The new row went through the row rules and took its goods' name.
    EXPECT_EQ(quantity(*w, 74, "QUANTITY"), 2);
    EXPECT_EQ(db::textOf(w->qRows, "FULLNAME"), "Мыло");
    w->BtnOk->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRETENSIONROWS WHERE IDPRETENSION = 7"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRETENSIONROWS WHERE Id = 73"), 0);
    EXPECT_EQ(value("SELECT Quantity FROM PRETENSIONROWS WHERE Id = 74").asDouble(), 2);
    EXPECT_EQ(locks(), 0);
}

TEST_F(PretensionTest, TheRegistersButtonOpensTheDocumentsClaim) {
    claim(7, {{71, 50, 100, 2, 0, 1, 0}});
    TfrmReestr* r = open(1);
    ASSERT_NE(r, nullptr);
    TReestrCommands& c = *r->Commands;
    EXPECT_FALSE(c.IsVisible("btnShowPretension"));
    r->Move.ShowPretension = true;
    // The buttons' visibility is worked out by this call, so it follows the change of the flag.
    c.ReadMenuItemVisibleEveryScroll();
    ASSERT_TRUE(c.IsVisible("btnShowPretension"));
    ASSERT_TRUE(r->QueryReestr.locate("Id", db::Value(5)));
    c.Buttons.at("btnShowPretension")->click();
    TfrmPretension* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->IdDoc, 7);
    EXPECT_EQ(w->DocMode, pmView);
    EXPECT_EQ(w->qRows.recordCount(), 1);
    EXPECT_EQ(w->lblSource->caption(), "Документ основание: № 5 от 05.03.2024, Расход");
}

// Scripts open the same windows: a document's claim, and a claim by its id.
TEST_F(PretensionTest, ScriptsOpenTheClaimOfADocumentAndAClaimByItsId) {
    claim(7, {{71, 50, 100, 2, 0, 1, 0}});
    const qx::modules::Module* m = qx::modules::FindModule("logistics_claims");
    ASSERT_NE(m, nullptr);
    // The module's functions are installed first and the global unit is reset after that, so that
    // the lookup and the compiler find them there.
    for (const qx::modules::ScriptClass& c : m->ScriptClasses) c.Install();
    qx::script::resetGlobalUnit();
    const auto byDoc = qx::script::globalUnit().find("ShowPretensionByDoc").function;
    ASSERT_NE(byDoc, nullptr);
    EXPECT_EQ(byDoc->category, "Работа с документами");
    EXPECT_EQ(byDoc->description, "Показывает претензию по документу основанию");
    qx::script::Script s;
    s.setText("begin ShowPretensionByDoc(5, 1); end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    TfrmPretension* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->IdDoc, 7);
    EXPECT_EQ(w->DocMode, pmView);
    w->free();
    qx::script::Script edit;
    edit.setText("begin ShowPretension(7, 2); end.");
    ASSERT_TRUE(edit.compile()) << edit.errorMessage();
    edit.execute();
    w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->IdDoc, 7);
    EXPECT_EQ(w->DocMode, pmEdit);
    EXPECT_EQ(locks(), 1);
    w->close();
    EXPECT_EQ(locks(), 0);
    // The registration is shared by the whole process, so it is undone and the unit reset for the
    // tests that follow.
    qx::script::unregisterModuleClass("TPretensionFunctions");
    qx::script::resetGlobalUnit();
}

} // namespace
