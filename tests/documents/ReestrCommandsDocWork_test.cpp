// The register's document commands that go through the document form, the
// document service and the report preview: new and copied documents,
// closing and reopening, taxes, receipts, print forms and the order of a
// batch's work list.

#include "ReestrCommandsFixture.h"

#include "core/data/ReportVariables.h"
#include "core/data/csBDEQuery.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/LocalDatabase.h"
#include "support/TempDir.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class ReestrCommandsDocWorkTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // The outgoing kind belongs to the register of rights 7.
        exec("UPDATE Moves SET IdRights = 7 WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
    }
    void TearDown() override {
        exec("UPDATE Moves SET IdRights = NULL WHERE Id = 1");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(ReestrCommandsDocWorkTest, ACopyIsEnteredInTheDocumentFormWithTheRowsOfItsSource) {
    addDoc(41, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    c.OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    int lockedWhileShown = -1;
    answer = 1;  // "Копировать текущий документ ?" - "Да"
    app().responder().whenShown("frmDoc").action([&](Form& f) {
        auto& form = dynamic_cast<TfrmDoc&>(f);
        EXPECT_EQ(form.DocMode, 3);
        EXPECT_EQ(form.IdDocSource, 41);
        ASSERT_NE(form.Document, nullptr);
        EXPECT_TRUE(form.ChangeRowKol(3));
        lockedWhileShown = static_cast<int>(value("SELECT COUNT(*) FROM EditedRecord").asInt64());
        EXPECT_TRUE(form.BtnOkClick());
    });
    c.itemCopyDocClick();
    EXPECT_EQ(lockedWhileShown, 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id <> 41 AND IdMoves = 1 AND IdSpr1 = 30 AND Status = 0").asInt64(), 1);
    EXPECT_EQ(value("SELECT SUM(Kol) FROM Doc WHERE IdDoc <> 41").asDouble(), 3);
    EXPECT_EQ(value("SELECT SUM(Kol) FROM Doc WHERE IdDoc = 41").asDouble(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    // Cancelling a new document leaves nothing behind.
    const auto before = value("SELECT COUNT(*) FROM Main").asInt64();
    app().responder().whenShown("frmDoc").result(mr::Cancel);
    c.OnBtnInsertClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), before);
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
}

TEST_F(ReestrCommandsDocWorkTest, ClosingAndReopeningGoThroughTheGuardedOperations) {
    addDoc(71, 1, 1);
    addDoc(72, 1, 1);
    addDoc(73, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 5, 6, 13, 14});
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(71)));
    c.itemCloseDocClick();
    EXPECT_EQ(status(71), 2);
    EXPECT_TRUE(c.CloseErrors.empty());
    w->UpdateCurrentRecord(71, false, false);
    c.itemCloseDocClick();
    EXPECT_EQ(status(71), 1);
    // A draft is not closed; without the right nothing changes.
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(73)));
    c.itemCloseDocClick();
    EXPECT_EQ(boxes.back(), "Режим предназначен для обработки документов в статусе <Чистовик> и <Закрыт>");
    w->HasRight = [](int, int code) { return code != 5; };
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(72)));
    c.itemCloseDocClick();
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
    EXPECT_EQ(status(72), 1);
}

TEST_F(ReestrCommandsDocWorkTest, ASecondReceiptOfADocumentIsRefused) {
    addDoc(81, 1, 1);
    addDoc(82, 1);
    exec("UPDATE Main SET IsKKM = 1 WHERE Id = 81");
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(81)));
    c.itemPrintCheckByKKM();
    EXPECT_EQ(boxes.back(), "Запрещена повторная печать чека");
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(82)));
    c.itemPrintCheckByKKM();
    EXPECT_EQ(boxes.back(), "Чек нельзя печатать по докуменам в статусе <Черновик>");
}

TEST_F(ReestrCommandsDocWorkTest, PrintFormsGetTheRegisterUnderBothNames) {
    addDoc(91, 1);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    std::vector<int> shown;
    std::map<std::string, std::string> vars;
    c.PreviewListReport = [&](int Id, const std::map<std::string, std::string>& V) {
        shown.push_back(Id);
        vars = V;
        return true;
    };
    c.OnPreviewReportClick("5, x;7");
    EXPECT_EQ(shown, (std::vector<int>{5, 7}));
    EXPECT_EQ(vars["IdDoc"], "91");
    EXPECT_EQ(vars["IdReestr"], std::to_string(w->IdReestr));
    EXPECT_EQ(vars["IdReest"], vars["IdReestr"]);
    EXPECT_EQ(vars["IdSection"], "10");
    EXPECT_EQ(vars["summa"], "20.00");
    EXPECT_EQ(ReportVariables().Get("IdReest").asString(), vars["IdReestr"]);
}

TEST_F(ReestrCommandsDocWorkTest, TaxesOfTheMarkedDocumentsInTheOrderOfTheGrid) {
    for (int id : {61, 62, 63}) addDoc(id, 1);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    // Marked out of order; the grid lists them by id.
    for (int id : {63, 61, 62}) w->Marks->MarkRecord(id);
    std::vector<std::string> grid;
    for (w->QueryReestr.first(); !w->QueryReestr.eof(); w->QueryReestr.next())
        grid.push_back(std::to_string(w->QueryReestr.fieldByName("Id").asInteger()));
    answer = 2;  // "Отмеченные"
    EXPECT_EQ(c.MakeS_InsertDocsCopy("Пересчет налогов", true), grid);
    c.itemRecalcNalogClick();
    // Every draft was recalculated (a text of the service is still listed).
    EXPECT_EQ(w->Marks->GetMarkedCount(), 0);
    // The check of a document runs on the current one.
    c.itemCheckKoltekClick();
}

} // namespace
