// The document register's command of the logistics: the expedition of
// orders.

#include "logistics/ShopExpedition.h"
#include "logistics/ExpeditionSettings.h"

#include "documents/ReestrCommandsFixture.h"
#include "logistics/ExpeditionFixture.h"
#include "platform/ui/ButtonControls.h"
#include "support/CommittedElsewhere.h"

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class ShopExpeditionTest : public ReestrCommandsFixture {
protected:
    void TearDown() override {
        shop->Service<TExpeditionSettings>().UseExpedition = false;
        ReestrCommandsFixture::TearDown();
    }
};

// The marked orders, else the current one, go to the expedition with the
// section kind of the register's kind; the marks are dropped after.
TEST_F(ShopExpeditionTest, TheExpeditionTakesTheMarkedOrdersElseTheCurrentOne) {
    addDoc(12, 1);
    addDoc(15, 1);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> asked;
    auto ask = [&](const std::string& List, int IdTypeSection) {
        asked.push_back(List + " " + std::to_string(IdTypeSection));
        return true;
    };
    ReestrExpedition(*w, ask);
    EXPECT_TRUE(asked.empty());  // an enterprise without an expedition
    shop->Service<TExpeditionSettings>().UseExpedition = true;
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(15)));
    ReestrExpedition(*w, ask);
    w->Marks->MarkRecord(12);
    w->Marks->MarkRecord(15);
    ReestrExpedition(*w, ask);
    EXPECT_EQ(asked, (std::vector<std::string>{"15, 1", "12,15, 1"}));
    EXPECT_EQ(w->Marks->GetMarkedCount(), 0);
}

} // namespace

// ------------------------------------------------------------ the run itself

namespace {

using ExpeditionRunTest = ExpeditionFixture;

TEST_F(ExpeditionRunTest, APostedOrderGivesAPostedTransferAndAShipmentBoundToItsRows) {
    addOrder(501, 5);
    EXPECT_EQ(run("501,"), std::vector<std::string>{});
    const TSelectedRows made = SelectRows(MainConnectionName,
                                          "SELECT Id, IdMoves, IdSpr1, IdType1, IdSpr2, IdType2, Status, NameSpr1, NameSpr2, "
                                          "DateDoc FROM Main WHERE IdMoves IN (6, 7) ORDER BY IdMoves");
    ASSERT_EQ(made.Rows.size(), 2u);
    // The transfer: from the order's warehouse to the expedition.
    EXPECT_EQ(made.Field(0, "IdSpr1").asInt64(), 11);
    EXPECT_EQ(made.Field(0, "IdSpr2").asInt64(), 10);
    EXPECT_EQ(Trim(made.Field(0, "NameSpr1").asString()), "Экспедиция");
    // The shipment: from the expedition to the order's customer.
    EXPECT_EQ(made.Field(1, "IdSpr1").asInt64(), 30);
    EXPECT_EQ(made.Field(1, "IdType1").asInt64(), 3);
    EXPECT_EQ(made.Field(1, "IdSpr2").asInt64(), 11);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(made.Field(i, "Status").asInt64(), 1);
        EXPECT_EQ(FormatDateTime("dd.mm.yyyy", made.Field(i, "DateDoc").asDateTime()), "10.03.2024");
    }
    const TSelectedRows row = SelectRows(MainConnectionName,
                                         "SELECT Kol, InputKol, Cena, Summa, IdDocInvoice FROM Doc WHERE IdRowInvoice = 5010");
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_DOUBLE_EQ(row.Field(0, "Kol").asDouble(), 5);
    EXPECT_DOUBLE_EQ(row.Field(0, "InputKol").asDouble(), 5);
    EXPECT_DOUBLE_EQ(row.Field(0, "Summa").asDouble(), 50);
    EXPECT_EQ(row.Field(0, "IdDocInvoice").asInt64(), 501);
    EXPECT_EQ(expedition().MadeDocs.size(), 2u);
}

// The refusals of an order come each as its line and leave no document.
TEST_F(ExpeditionRunTest, RefusedOrdersGiveTheirLinesAndNoDocuments) {
    struct Case {
        const char* name;
        int status;
        double noActual;
        const char* dateActual;
        int section;
        std::string line;
    } cases[] = {
        {"draft", 0, 0, nullptr, 11, "Док-т № 601 от 05.03.2024 : Обрабатываются только документы в статусе <Чистовик>"},
        {"before the actuality date", 1, 0, "06.03.2024", 11, "Док-т № 601 от 05.03.2024 : Дата документа меньше даты актуальности"},
        {"not actual", 1, 5, nullptr, 11, "Док-т № 601 от 05.03.2024 : Заказ не актуален"},
        {"warehouse is the expedition", 1, 0, nullptr, 10,
         "Док-т № 601 от 05.03.2024 : Склад <Отдел экспедиции> совпадает со складом в документе"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("UPDATE Setting SET DateActual = NULL");
        addOrder(601, 5, c.status, c.noActual);
        if (c.dateActual) exec(std::string("UPDATE Setting SET DateActual = '") + c.dateActual + "'");
        // The order's own date is checked, the chosen one is later still.
        EXPECT_EQ(run("601,", c.section), std::vector<std::string>{c.line});
        EXPECT_EQ(madeCount(), 0);
    }
}

// While the run makes an order's documents it holds the order's row, as
// every writer of what the order has shipped does: another workstation
// cannot ship or close the order between the run's reading of what is left
// and its commit, and ship the same goods twice.
TEST_F(ExpeditionRunTest, WhileTheRunShipsAnOrderNoOtherWorkstationCanShipIt) {
    addOrder(801, 5);
    int tries = 0, refused = 0;
    expedition().BeforeShipmentRow = [&](int, int) {
        ++tries;
        if (!qx::test::CommittedElsewhere(db->attachment(),
                                          {"UPDATE Main SET KolInvoiceOut = KolInvoiceOut WHERE Id = 801"}))
            ++refused;
    };
    EXPECT_EQ(run("801,"), std::vector<std::string>{});
    expedition().BeforeShipmentRow = nullptr;
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(shipped(8010), std::make_pair(5.0, 5.0));
}

TEST_F(ExpeditionRunTest, TheRunRefusesBadKindsNoOrdersAndAnEarlyDate) {
    std::vector<std::string> errors;
    expedition().MakeDocByInvoice("501,", errors, 0, 7, 11, date(2024, 3, 10));
    EXPECT_EQ(errors, std::vector<std::string>{"Вид движения не задан или задан неверно (IdMoves=0)"});
    errors.clear();
    expedition().MakeDocByInvoice("", errors, 6, 7, 11, date(2024, 3, 10));
    EXPECT_EQ(errors, std::vector<std::string>{"Не найдено документов для обработки"});
    errors.clear();
    exec("UPDATE Setting SET DateActual = '12.03.2024'");
    expedition().MakeDocByInvoice("501,", errors, 6, 7, 11, date(2024, 3, 10));
    EXPECT_EQ(errors, std::vector<std::string>{
                          "Указанная дата документов (10.03.2024) не соответствует дате актуальности (12.03.2024)"});
}

// With negative stock forbidden the warehouse's free stock limits both rows;
// a transfer kind that allows negative stock ships the whole order.
TEST_F(ExpeditionRunTest, FreeStockLimitsTheRowsUnlessTheTransferAllowsNegativeStock) {
    exec("UPDATE Kart SET KolTek = 3 WHERE Id = 1000");
    shop->RedKolAllowed = false;
    addOrder(701, 5);
    EXPECT_EQ(run("701,"), std::vector<std::string>{});
    EXPECT_EQ(shipped(7010), std::make_pair(3.0, 3.0));

    exec("DELETE FROM Doc");
    exec("DELETE FROM Main");
    exec("UPDATE Kart SET KolTek = 3 WHERE Id = 1000");
    exec("UPDATE Moves SET IgnoreRedKolSetting = 1 WHERE Id = 6");
    addOrder(702, 5);
    EXPECT_EQ(run("702,"), std::vector<std::string>{});
    EXPECT_EQ(shipped(7020), std::make_pair(5.0, 5.0));
}

TEST_F(ExpeditionRunTest, ASecondRunAddsNothingForCoveredRows) {
    addOrder(801, 5);
    EXPECT_EQ(run("801,"), std::vector<std::string>{});
    EXPECT_EQ(madeCount(), 2);
    EXPECT_EQ(run("801,"), std::vector<std::string>{"Док-т № 801 от 05.03.2024 : Нет количества для отгрузки"});
    EXPECT_EQ(madeCount(), 2);
    EXPECT_EQ(shipped(8010).second, 5.0);
}

// A failure in the middle of an order takes back all of that order; the
// next order is made.
TEST_F(ExpeditionRunTest, AFailedShipmentRowLeavesThatOrderWithoutDocuments) {
    addOrder(901, 2);
    addOrder(902, 4);
    expedition().BeforeShipmentRow = [](int, int IdRow) {
        if (IdRow == 9010) throw std::runtime_error("строка не записана");
    };
    const std::vector<std::string> errors = run("901,902,");
    expedition().BeforeShipmentRow = nullptr;
    EXPECT_EQ(errors, std::vector<std::string>{"Док-т № 901 от 05.03.2024Ошибка : строка не записана"});
    EXPECT_EQ(value("SELECT Count(*) FROM Doc WHERE IdRowInvoice = 9010").asInt64(), 0);
    EXPECT_EQ(value("SELECT Count(*) FROM Doc WHERE IdRowInvoice = 9020 AND Kol = 4").asInt64(), 1);
    EXPECT_EQ(madeCount(), 2);
    EXPECT_EQ(value("SELECT Count(*) FROM Main WHERE IdMoves IN (6, 7) AND Status = 1").asInt64(), 2);
}

// The dialog: its checks at OK, the kinds of the settings' lists, and the
// register's command through to the documents and the error window.
TEST_F(ExpeditionRunTest, TheDialogChecksItsChoicesAndTheCommandMakesTheDocuments) {
    TExpeditionSettings& s = shop->Service<TExpeditionSettings>();
    s.TypeOperRowList = "1";
    s.ExpeditionMovesList = "6";
    s.InvoiceMovesList = "7";
    expedition().ReadSettings();
    std::vector<std::string> boxes;
    MessageHandler previous = SetMessageHandler([&](const MessageRequest& R) {
        boxes.push_back(R.text);
        return 1;
    });
    {
        auto* d = app().createForm<TfrmExpeditionKart>("frmExpeditionKart");
        d->Expedition = &expedition();
        d->IdTypeSection = 1;
        d->FormShow();
        // Only the objects of the expedition settings are offered.
        EXPECT_EQ(d->AskSectionPanel1->ObjectIds(), std::vector<int>{1});
        EXPECT_EQ(d->cmbIdMoves->keys(), std::vector<Variant>{Variant(6)});
        EXPECT_EQ(d->cmbIdMoves2->keys(), std::vector<Variant>{Variant(7)});
        d->BtnOkClick();
        EXPECT_EQ(boxes, std::vector<std::string>{"Укажите код секции <Отдел экспедиции>"});
        EXPECT_NE(d->modalResult(), mr::Ok);
        d->AskSectionPanel1->SectionPanel->SetIdValue(11);
        d->BtnOkClick();
        EXPECT_EQ(d->modalResult(), mr::Ok);
        d->free();
    }
    boxes.clear();
    addOrder(1001, 2);
    addOrder(1002, 2, 0);
    std::vector<std::string> memo;
    InfoMemoPresenter previousMemo = SetInfoMemoPresenter([&](const std::vector<std::string>& Lines, const std::string& Caption) {
        memo = Lines;
        memo.insert(memo.begin(), Caption);
        return 1;
    });
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    w->Marks->MarkRecord(1001);
    w->Marks->MarkRecord(1002);
    app().responder().whenShown("frmExpeditionKart").action([](Form& f) {
        auto& d = static_cast<TfrmExpeditionKart&>(f);
        d.AskSectionPanel1->SectionPanel->SetIdValue(11);
        d.BtnOk->click();
    });
    ReestrExpedition(*w, [this](const std::string& List, int IdTypeSection) {
        return expedition().AskMakeDocByInvoice(List, IdTypeSection);
    });
    SetInfoMemoPresenter(previousMemo);
    SetMessageHandler(previous);
    EXPECT_EQ(memo, (std::vector<std::string>{"Ошибки при формировании документов на экспедицию",
                                              "Док-т № 1002 от 05.03.2024 : Обрабатываются только документы в статусе <Чистовик>"}));
    EXPECT_EQ(madeCount(), 2);
    EXPECT_EQ(w->Marks->GetMarkedCount(), 0);
}

} // namespace
