// The payments list of a document, opened by the register's "Платежи по
// документу", key by key: unlinking, deleting, the refusals and closing.

#include "documents/ReestrCommandsFixture.h"

#include "payments/PaymentReestrCommands.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatByDocForm.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "ui/base/InfoMemo.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"

#include <functional>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class PlatByDocFormTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (4, 'POK', 'Покупатели', 0, 2)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Счет в банке')",
            "CREATE EXCEPTION PlatByDocFormTestFail 'unlink refused'",
            // The buyers' register with its rights group: deleting is a right of it.
            "UPDATE Type_oper SET ShowInReestr = 1, IdRights = 901 WHERE Id IN (4, 5)",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        shop->DateActual = TDateTime();
        user.Rights.SetValue("901", ",1,2,3,");
        for (const char* t : {"PlatByDoc", "StornoByPlat"}) exec(std::string("DELETE FROM ") + t);
    }
    static double num(const std::string& Sql, const TSqlParamValues& P = {}) {
        const qx::db::Value v = value(Sql, P);
        return v.isNull() ? 0.0 : v.asDouble();
    }
    // A posted sale (the buyer on side 1) of the register's kind.
    static void addSale(int Id, double Summa) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "CountRow) VALUES (:Id, :N, '05.03.2024', 4, 40, 5, 50, 1, '-', 1, :S, 0)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"S", Summa}});
    }
    // A posted payment document of the buyer (no kind of movement) linked
    // to the sale by Linked of its Summa.
    static void addPayment(int Id, int IdDoc, double Summa, double Linked, const std::string& Date) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, "
             "SummaToOpl2, CountRow) VALUES (:Id, :N, '" + Date + "', 5, 50, 4, 40, 0, 1, :S, :L, 0)",
             {{"Id", Id}, {"N", "П" + std::to_string(Id)}, {"S", Summa}, {"L", Linked}});
        exec("INSERT INTO PlatByDoc (Id, IdDoc, IdPlat, Summa, TypeKontragent, IsInvoice) VALUES (:Id, :D, :P, :S, 2, 0)",
             {{"Id", Id * 10}, {"D", IdDoc}, {"P", Id}, {"S", Linked}});
        exec("UPDATE Main SET SummaOpl = COALESCE(SummaOpl, 0) + :S WHERE Id = :D", {{"S", Linked}, {"D", IdDoc}});
    }
    // The list of the sale opened from the register; Keys run in it.
    void showList(int IdDoc, const std::function<void(TfrmPlatByDoc&)>& Keys) {
        TfrmReestr* w = open(1, {1, 7});
        ASSERT_NE(w, nullptr);
        // The register's kind takes payments.
        w->Move.UsePlat = true;
        w->Commands->ReadMenuItemVisibleEveryScroll();
        ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(IdDoc)));
        bool shown = false;
        app().responder().whenShown("frmPlatByDoc").action([&](Form& f) {
            shown = true;
            Keys(dynamic_cast<TfrmPlatByDoc&>(f));
        }).result(mr::Cancel);
        w->Commands->Items["itemPlatByDoc"]->click();
        EXPECT_TRUE(shown) << (boxes.empty() ? std::string() : boxes.back());
        w->free();
    }
    static void unlink(TfrmPlatByDoc& F, int Row) {
        F.queryPlatByDoc.setRecNo(Row);
        F.itemDelPlatByDoc->click();
    }
};

// A payment linked only in part to the sale is not deleted from here but
// can be unlinked; a payment linked wholly is deleted with its link; a
// failing unlink keeps the link and the sums. The register's row shows
// what the links give.
TEST_F(PlatByDocFormTest, APartlyLinkedPaymentIsUnlinkedNotDeletedAndAFailureKeepsEverything) {
    addSale(600, 100);
    addPayment(601, 600, 60, 40, "01.03.2024");
    addPayment(602, 600, 30, 30, "02.03.2024");
    showList(600, [this](TfrmPlatByDoc& f) {
        EXPECT_EQ(f.caption().rfind("Платежи по документу 600 от 05.03.2024", 0), 0u) << f.caption();
        EXPECT_EQ(f.queryPlatByDoc.recordCount(), 2);
        EXPECT_EQ(helpContext(f), 8);
        EXPECT_EQ(f.PaidSumma, Currency::fromDouble(70));
        EXPECT_EQ(f.stb1->panels().back().text, "Сумма по документу: 100.00 Оплачено: 70.00 Возврат: 0.00 Сальдо: 30.00");
        EXPECT_EQ(f.itemDelPlatByDoc->caption(), "\"Отвязать\" платежный документ");
        // Delete on the partly linked payment.
        boxes.clear();
        f.queryPlatByDoc.setRecNo(1);
        f.nav->Buttons(nbDelete1)->click();
        EXPECT_EQ(boxes, std::vector<std::string>{
                             "Сумма платежа по текущему документу (40.00) не совпадает с суммой платежного документа "
                             "(60.00). Корректировку нужно производить через платежный документ."});
        EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id = 601"), 1);
        // Unlinked instead: the payment's allocated sum and the sale's paid sum follow.
        boxes.clear();
        unlink(f, 1);
        EXPECT_EQ(boxes, std::vector<std::string>{"Удалить текущую запись ?"});
        EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 601"), 0);
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 601"), 0);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 600"), 30);
        EXPECT_EQ(f.PaidSumma, Currency::fromDouble(30));
        // The database refuses the next unlink: the link and the sums stay.
        exec("CREATE TRIGGER PlatByDocFormTest_Del FOR PlatByDoc BEFORE DELETE AS BEGIN "
             "EXCEPTION PlatByDocFormTestFail; END");
        boxes.clear();
        unlink(f, 1);
        exec("DROP TRIGGER PlatByDocFormTest_Del");
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1], "Ошибка при попытке \tудалить текущий платеж");
        EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 602"), 1);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 600"), 30);
        EXPECT_EQ(num("SELECT SummaToOpl2 FROM Main WHERE Id = 602"), 30);
        EXPECT_FALSE(conn->IsGlobalTransaction);
        // The wholly linked payment is deleted with its link.
        boxes.clear();
        f.queryPlatByDoc.setRecNo(1);
        f.nav->Buttons(nbDelete1)->click();
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id = 602"), 0);
        EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = 600"), 0);
        EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 600"), 0);
        EXPECT_EQ(f.queryPlatByDoc.recordCount(), 0);
        f.nav->Buttons(nbExit1)->click();
    });
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 600"), 0);
}

// A payment with a storno on it is neither unlinked nor deleted.
TEST_F(PlatByDocFormTest, APaymentWithAStornoIsNotUnlinked) {
    addSale(610, 100);
    addPayment(611, 610, 50, 50, "01.03.2024");
    exec("INSERT INTO StornoByPlat (Id, IdPlatStorno, IdPlat, Summa, TypeKontragent) VALUES (1, 610, 611, 10, 2)");
    std::vector<std::string> memo;
    std::string memoCaption;
    app().responder().whenShown("TfrmInfoMemo").action([&](Form& f) {
        memo = dynamic_cast<TfrmInfoMemo&>(f).Memo->lines();
        memoCaption = f.caption();
    }).result(mr::Ok);
    showList(610, [](TfrmPlatByDoc& f) {
        unlink(f, 1);
        f.nav->Buttons(nbExit1)->click();
    });
    EXPECT_EQ(memoCaption, "Удаление платежей");
    ASSERT_GE(memo.size(), 3u);
    EXPECT_EQ(memo[0], "К документу привязаны сторно платежи. Удаление запрещено");
    EXPECT_EQ(num("SELECT COUNT(*) FROM PlatByDoc WHERE IdPlat = 611"), 1);
}

// Closing is refused while the payments pass the sum by more than 0.01; a
// sale without rest takes no new payment.
TEST_F(PlatByDocFormTest, ClosingIsRefusedAboveOneKopeckAndAPaidDocumentTakesNoPayment) {
    addSale(620, 100);
    addPayment(621, 620, 100.02, 100.02, "01.03.2024");
    showList(620, [this](TfrmPlatByDoc& f) {
        boxes.clear();
        f.nav->Buttons(nbInsert1)->click();
        EXPECT_EQ(boxes, std::vector<std::string>{"Документ оплачен полностью"});
        boxes.clear();
        EXPECT_FALSE(f.FormCloseQuery());
        EXPECT_EQ(boxes, std::vector<std::string>{"Сумма оплаты не может быть больше суммы по документу !!!"});
        exec("UPDATE PlatByDoc SET Summa = 100.01 WHERE IdPlat = 621");
        f.nav->Buttons(nbRefresh1)->click();
        boxes.clear();
        EXPECT_TRUE(f.FormCloseQuery());
        EXPECT_TRUE(boxes.empty());
        f.nav->Buttons(nbExit1)->click();
    });
    // The register writes what the links give.
    EXPECT_EQ(num("SELECT SummaOpl FROM Main WHERE Id = 620"), 100.01);
}

} // namespace
