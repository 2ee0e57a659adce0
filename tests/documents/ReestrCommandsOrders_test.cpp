// The register's commands of orders.

#include "ReestrCommandsFixture.h"

#include "documents/OrderShipmentDraft.h"
#include "documents/ShopInvoice.h"
#include "stock/ShopTempKart.h"
#include "trade/core/ShopKart.h"
#include "ui/base/InfoMemo.h"

#include <cmath>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Adds a buyer, a scarce item and the pair of kinds for ordering and shipping to the base rows.
// They are seeded once, so SetUp has to bring back the quantities that the tests change.
class ReestrCommandsOrdersTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        // Item 101 carries markup 20 with limits 10 and 30, and kind 6 has TypeCena2New 5, the
        // value for which the second price is checked against those limits. Kind 6 is the only one
        // here with LetInvoiceOut set.
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent, UsePlat) "
            "VALUES (4, 'POK', 'Покупатели', 0, 1, 1)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, Status, Nacenka, Nacenka1, Nacenka2) "
            "VALUES (101, '2', 'Щетка', 0, 20, 10, 30)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1001, 101, 10, 0, 3)",
            // An order kind and the shipment kind it offers.
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice, IdTypeSection, UsePlat) "
            "VALUES (5, 'Заказ покупателя', '-', 0, 1, 1, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice, IdTypeSection, LetInvoiceOut, CorrOper, Nomer, "
            "UseCena2, TypeCena2New, IdShop, NPInCena) VALUES (6, 'Отгрузка', '-', 0, 0, 1, 1, '4', 1, 1, 5, 0, 0)",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        // The base SetUp comes first: it creates the shop state that the next lines change and
        // empties Main and Doc.
        ReestrCommandsFixture::SetUp();
        shop->UseInvoice = true;
        shop->RedKolAllowed = false;
        for (const char* t : {"TempKart", "PlatByDoc", "Del_Main", "DocInvoice"}) exec(std::string("DELETE FROM ") + t);
        // Only 3 of item 101 are in stock against 5 in each order, so a shipment runs short on
        // that row, while item 100 with 50 is covered.
        exec("UPDATE Kart SET KolTek = 3, KolInvoice = 0 WHERE Id = 1001");
    }
    // A posted order of a buyer from section 10: 5 of item 100 at 10 and
    // 5 of item 101 at 100.
    void addOrder(int Id, int Status = 1) {
        // The header totals agree with the two rows below: 5 x 10 + 5 x 100 = 550 and 5 + 5 = 10
        // pieces. Status is written directly, so no posting code runs.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "CountRow, IsInvoice, KolInvoice) VALUES (:Id, :N, '07.03.2024', 4, 40, 1, 10, 5, '-', :Status, 550, 2, "
             "1, 10)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"Status", Status}});
        // Row ids are the order's id times 10 plus 1 or 2. Order 70 has rows 701 and 702, and the
        // tests name rows by these numbers.
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:R, :Id, 100, 5, 10, 50)",
             {{"R", Id * 10 + 1}, {"Id", Id}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:R, :Id, 101, 5, 100, 500)",
             {{"R", Id * 10 + 2}, {"Id", Id}});
    }
    // A NULL, such as a SUM over no rows, comes back as 0. An expected 0 therefore does not tell
    // an empty column from a stored zero.
    static double num(const std::string& Sql, const TSqlParamValues& P = {}) {
        const qx::db::Value v = value(Sql, P);
        return v.isNull() ? 0.0 : v.asDouble();
    }
    Moves kind(int Id) {
        Moves m;
        shop->ReadMoves(Id, m);
        return m;
    }
};

TEST(OrderRowCena2, ByTheKindsSecondPriceRule) {
    // The two rounding functions differ on purpose, so the result shows which one was used: 111.06
    // gives 111 by the first and 111.1 by the second.
    auto roundKind = [](double v) { return std::round(v); };
    auto roundRegister = [](double v) { return std::round(v * 10) / 10; };
    const struct {
        double orderCenaR;
        int type;
        double cenaR;
        double expected;
    } cases[] = {
        {77, 5, 140, 77},   // the order's own second price is kept
        {0, 1, 0, 90},      // last purchase price by the kind's scheme
        {0, 3, 0, 111.1},   // a price-list column by the register's scheme
        {0, 4, 0, 111.1},
        {0, 5, 125, 125},   // within the item's markups 10..30: stays
        {0, 5, 140, 120},   // outside: Cena x (100 + Nacenka 20) / 100
        {0, 2, 99.6, 100},  // any other kind: the shop's price rounded
    };
    // The inputs set from constants are the same for every case. With Cena 100 and limits 10 and
    // 30 the allowed span is 110 to 130: 125 stays, while 140 is replaced by 100 x 120 / 100 =
    // 120. In the first case 140 is outside too, yet the order's 77 wins.
    for (const auto& c : cases) {
        TOrderCena2Input in;
        in.OrderCena_R = c.orderCenaR;
        in.TypeCena2New = c.type;
        in.LastCena_P = 89.7;
        in.PriceColumn = 111.06;
        in.Cena_R = c.cenaR;
        in.Cena = 100;
        in.Nacenka = 20;
        in.Nacenka1 = 10;
        in.Nacenka2 = 30;
        EXPECT_DOUBLE_EQ(OrderRowCena2(in, roundKind, roundRegister), c.expected) << c.type << " " << c.cenaR;
    }
}

TEST_F(ReestrCommandsOrdersTest, TheSingleOrderDraftTakesFreeStockAndCancelLeavesOnlyTheDeletedCopy) {
    addOrder(70);
    // Item 101 has 3 in stock; a draft elsewhere reserves 1 of it.
    exec("INSERT INTO TempKart (Id, IdDoc, IdLabel, IdSection, Kol) VALUES (99999, 999, 101, 10, 1)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (101, 0, 140)");
    // The kinds are read back through the shop, so the draft is made with the settings stored in
    // Moves.
    const Moves shipKind = kind(6);
    std::string message;
    const int id = MakeOrderShipmentDraft(*shop, 70, shipKind, kind(5), message);
    ASSERT_GT(id, 0) << message;
    EXPECT_EQ(num("SELECT Kol FROM Doc WHERE IdDoc = :Id AND IdLabel = 100", {{"Id", id}}), 5);
    // Of the 5 ordered only 3 in stock less 1 reserved = 2 can be taken; item 100 above gets its
    // full 5.
    EXPECT_EQ(num("SELECT Kol FROM Doc WHERE IdDoc = :Id AND IdLabel = 101", {{"Id", id}}), 2);
    // Shop price 140 lies above 100 x 1.3: it becomes 100 x 1.2.
    EXPECT_EQ(num("SELECT Cena_R FROM Doc WHERE IdDoc = :Id AND IdLabel = 101", {{"Id", id}}), 120);
    // The draft's row points back to the order row it came from, 70 * 10 + 2, and its sum at the
    // order's price is 2 x 100 = 200.
    EXPECT_EQ(num("SELECT IdRowInvoice FROM Doc WHERE IdDoc = :Id AND IdLabel = 101", {{"Id", id}}), 702);
    EXPECT_EQ(num("SELECT SummaByInvoice FROM Doc WHERE IdDoc = :Id AND IdLabel = 101", {{"Id", id}}), 200);
    // The draft reserves what it took, 5 + 2 = 7, under its own id; the reservation of document
    // 999 is not counted.
    EXPECT_EQ(num("SELECT SUM(Kol) FROM TempKart WHERE IdDoc = :Id", {{"Id", id}}), 7);
    EXPECT_EQ(num("SELECT IdSpr2 FROM Main WHERE Id = :Id", {{"Id", id}}), 10);
    EXPECT_EQ(num("SELECT Status FROM Main WHERE Id = :Id", {{"Id", id}}), 0);

    std::string error;
    // Discarding has to remove the header, the rows and the reservations together. Reservations
    // left behind would go on holding stock for a document that no longer exists.
    ASSERT_TRUE(DiscardOrderShipmentDraft(*shop, id, error)) << error;
    EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", id}}), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id", {{"Id", id}}), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM TempKart WHERE IdDoc = :Id", {{"Id", id}}), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM Del_Main WHERE Id = :Id", {{"Id", id}}), 1);
}

TEST_F(ReestrCommandsOrdersTest, TheSingleOrderCommandOpensTheFormAndCancelRemovesTheDocument) {
    addOrder(71);
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    int shown = 0;
    // Stands in for the document form: it notes which document was made and returns false, as
    // Cancel would.
    c.OpenNewDocForm = [&](int IdDoc, const Moves& K) {
        shown = IdDoc;
        EXPECT_EQ(K.Id, 6);
        // The new header is locked while the form is open.
        EXPECT_EQ(num("SELECT COUNT(*) FROM EditedRecord WHERE IdRecord = :Id", {{"Id", IdDoc}}), 1);
        return false;
    };
    // One kind offered: no menu, the document is made at once.
    c.itemMakeOutInvoiceClick();
    // Proves that the callback ran. Without it the next check would look for document 0 and pass
    // for no reason.
    ASSERT_GT(shown, 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", shown}}), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM Del_Main WHERE Id = :Id", {{"Id", shown}}), 1);
    // The count has no filter, so a lock left on the order itself would fail it as well as one on
    // the removed draft.
    EXPECT_EQ(num("SELECT COUNT(*) FROM EditedRecord"), 0);
    EXPECT_TRUE(w->Ready);
}

TEST_F(ReestrCommandsOrdersTest, AFullyShippedOrderIsRefusedOrReopenedByTheSetting) {
    addOrder(72);
    // Shipped 10 equals ordered 10, so nothing of the order remains to ship.
    exec("UPDATE Main SET KolInvoiceOut = 10 WHERE Id = 72");
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    int shown = 0;
    c.OpenNewDocForm = [&](int IdDoc, const Moves&) {
        shown = IdDoc;
        return false;
    };
    // The refusing pass has to come first: shown is not reset between passes, and its expected 0
    // holds only while no form has been opened.
    for (bool canOpen : {false, true}) {
        SCOPED_TRACE(canOpen);
        settings.ReadBool("ЗАКАЗ", "CanOpenInvoices", false, "Разрешено открывать заказы");
        settings.WriteValue("ЗАКАЗ", "CanOpenInvoices", SettingBoolText(canOpen), "");
        boxes.clear();
        c.itemMakeOutInvoiceClick();
        if (!canOpen) {
            EXPECT_EQ(boxes.back(), "Заказ не актуален");
            EXPECT_EQ(shown, 0);
        } else {
            ASSERT_FALSE(boxes.empty());
            // The question is the first box of the command; others may follow it, so the first one
            // is examined and not the last.
            EXPECT_NE(boxes.front().find("Заказ не актуален. :-( Отгрузить заказ?"), std::string::npos);
        }
    }
}

TEST_F(ReestrCommandsOrdersTest, SeveralOrdersGoToTheOrderServiceWithTheirErrorsListed) {
    addOrder(73);
    addOrder(74, 0);  // a draft: refused
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    for (int id : {73, 74}) w->Marks->MarkRecord(id);
    answer = 2;  // the marked documents
    std::vector<std::string> shown;
    // The reply is registered before the click, because the memo is shown and closed while the
    // command is still running.
    app().responder().whenShown("TfrmInfoMemo").action([&](Form& f) {
        shown = static_cast<TfrmInfoMemo&>(f).Memo->lines();
        EXPECT_EQ(f.caption(), "Формирование документов отгрузки по заказам");
    }).result(mr::Ok);
    c.itemMakeOutInvoiceClick();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "При формировании документов отгрузки обнаружены следующие ошибки:");
    // Only draft 74 is refused. Order 73 still goes through, so one bad order does not stop the
    // others.
    ASSERT_EQ(c.InvoiceErrors.size(), 1u);
    EXPECT_NE(c.InvoiceErrors[0].find("Документы в статусе <Черновик> не обрабатываются"), std::string::npos);
    // Both rows of order 73 are shipped, item 101 included although its stock covers only part of
    // the 5.
    EXPECT_EQ(num("SELECT COUNT(*) FROM Doc WHERE IdDocInvoice = 73"), 2);
    // One of the two marks is gone after the run; the count alone does not say which.
    EXPECT_EQ(w->Marks->GetMarkedCount(), 1);
}

TEST_F(ReestrCommandsOrdersTest, ClosingAnOrderFromTheRegisterAsksForTheRightAndReopeningUndoesIt) {
    addOrder(75);
    // Without the right to manage orders the command stops at once.
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->CurrentId(), 75);
    boxes.clear();
    w->Commands->itemCloseInvoiceClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "У вас нет прав на управление актуальностью заказа. \rУточните свои права у администратора!!!");
    EXPECT_EQ(num("SELECT KolNoActual FROM Main WHERE Id = 75"), 0);
    w->free();
    // Code 23 is the only one here that the default list lacks, so it is what lets the command
    // through. The first form is freed above, since both would be created under the same name.
    w = open(5, {1, 2, 3, 14, 23});
    ASSERT_NE(w, nullptr);
    w->Marks->MarkRecord(75);
    answer = 2;  // the marked documents
    w->Commands->itemCloseInvoiceClick();
    // The whole ordered quantity, 10, is written off as no longer wanted, since nothing was
    // shipped.
    EXPECT_EQ(num("SELECT KolNoActual FROM Main WHERE Id = 75"), 10);
    EXPECT_EQ(w->Marks->GetMarkedCount(), 0);
    // The marks are already cleared, so reopening works on 75 as the only document in the
    // register.
    w->Commands->itemOpenInvoiceClick();
    EXPECT_EQ(num("SELECT KolNoActual FROM Main WHERE Id = 75"), 0);
}

TEST_F(ReestrCommandsOrdersTest, NoKindToShipIntoIsSaidAndASingleKindIsTakenWithoutAMenu) {
    addOrder(76);
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    std::vector<int> chosen;
    exec("UPDATE Moves SET LetInvoiceOut = 0 WHERE Id = 6");
    boxes.clear();
    c.SelectIdMovesInvoiceOut([&](int k) { chosen.push_back(k); });
    // The flag is restored before the first ASSERT: a failing ASSERT leaves the test, and SetUp
    // does not reset Moves, so the later tests would find no shipment kind.
    exec("UPDATE Moves SET LetInvoiceOut = 1 WHERE Id = 6");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Не найдено видов движения для формирования документов");
    EXPECT_TRUE(chosen.empty());
    c.SelectIdMovesInvoiceOut([&](int k) { chosen.push_back(k); });
    EXPECT_EQ(chosen, std::vector<int>{6});
    EXPECT_EQ(c.popInvoiceOut, nullptr);
}

TEST_F(ReestrCommandsOrdersTest, PickingOrdersFromOrdersAreMadeByTheProgramsOwnProcedure) {
    addOrder(75);
    // SetUp does not empty these tables. The rows are deleted before their orders, and the counts
    // below rely on both being empty.
    exec("DELETE FROM StoreHouse_OrderRows");
    exec("DELETE FROM StoreHouse_Orders");
    // Written as an update or insert by Id, so it can be repeated. Type 9 names kind 5, the kind
    // of the order, while type 7 of the base rows names another.
    exec("UPDATE OR INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, IdTypeOper, IdMoves) VALUES (9, 'Сборка заказов', 1, 5) "
         "MATCHING (Id)");
    exec("UPDATE Doc SET KolInvoiceOut = 2 WHERE Id = 751");
    TfrmReestr* w = open(5);
    ASSERT_NE(w, nullptr);
    w->Commands->miMakeStorehouseOrdersClick();
    EXPECT_EQ(boxes.back(), "Cформировано документов: 1");
    // Row 751 has 5 ordered and 2 shipped, which leaves 3. Row 752 gets its full 5 although only 3
    // are in stock, so picking follows the order and not the stock.
    EXPECT_EQ(num("SELECT Quantity FROM StoreHouse_OrderRows WHERE IdRowInvoice = 751"), 3);
    EXPECT_EQ(num("SELECT Quantity FROM StoreHouse_OrderRows WHERE IdRowInvoice = 752"), 5);
    EXPECT_EQ(num("SELECT IdOrderType FROM StoreHouse_Orders"), 9);
    // What unfinished picking orders hold is not picked twice.
    w->Commands->miMakeStorehouseOrdersClick();
    EXPECT_EQ(boxes.back(), "Cформировано документов: 0");
    EXPECT_EQ(num("SELECT COUNT(*) FROM StoreHouse_Orders"), 1);
}

}  // namespace
