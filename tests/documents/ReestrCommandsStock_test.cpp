#include "ReestrCommandsFixture.h"

#include "core/data/StrProc.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Besides the common register: a kind of customer orders (3) and the
// picking types that ship orders (9) and incoming goods (10, for the
// object 5) in the outgoing kind 1.
class ReestrCommandsStockTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice) VALUES (3, 'Заказ покупателя', '-', 0, 1)",
            "INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, IdTypeOper, IdMoves, IdMovesOut) "
            "VALUES (9, 'Отгрузка заказов', 1, 3, 1)",
            "INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, IdTypeOper, IdMoves, IdMovesOut) "
            "VALUES (10, 'Отгрузка прихода', 5, 2, 1)",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        for (const char* t : {"StoreHouse_OrderRows", "StoreHouse_Orders", "StoreHouse_IncomingRows",
                              "StoreHouse_Incomings"})
            exec(std::string("DELETE FROM ") + t);
        exec("UPDATE STOREHOUSE_ORDERTYPES SET IdMovesOut = 1 WHERE Id = 9");
    }
    // A posted customer order of Id to the supplier side 30 from section 10,
    // with rows {id, ordered, shipped} at the price 10.
    struct OrderRow {
        int id;
        double kol, shipped;
    };
    void addOrder(int Id, int Status, const std::vector<OrderRow>& Rows) {
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, "
             "IsInvoice, Summa, CountRow) VALUES (:Id, '05.03.2024', :N, 3, 30, 1, 10, 3, '-', :S, 1, 0, 0)",
             {{"Id", Id}, {"N", "З" + std::to_string(Id)}, {"S", Status}});
        for (const OrderRow& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolInvoiceOut, Cena, Summa) "
                 "VALUES (:Id, :IdDoc, 100, :Kol, :Out, 10, :Summa)",
                 {{"Id", r.id}, {"IdDoc", Id}, {"Kol", r.kol}, {"Out", r.shipped}, {"Summa", r.kol * 10}});
    }
    static int count(const std::string& Sql) { return static_cast<int>(value(Sql).asInt64()); }
    // The draft shipping documents of kind 1: "parent sides sum rows" per
    // document, and "label kol price order row" per row.
    static std::vector<std::string> shipped() {
        std::vector<std::string> out;
        const TSelectedRows h = SelectRows(MainConnectionName,
                                           "SELECT m.Id, m.IdParentDoc, m.IdType1, m.IdSpr1, m.IdType2, m.IdSpr2, "
                                           "m.Summa, m.CountRow, m.Status, m.TypeMove FROM Main m "
                                           "WHERE m.IdMoves = 1 ORDER BY m.Id");
        for (size_t i = 0; i < h.Rows.size(); ++i) {
            auto f = [&](const char* n) { return std::to_string(h.Field(i, n).asInt64()); };
            out.push_back(f("IdParentDoc") + " " + f("IdType1") + "/" + f("IdSpr1") + " " + f("IdType2") + "/" +
                          f("IdSpr2") + " " + f("Summa") + " " + f("CountRow") + " " + f("Status") + " " +
                          Trim(h.Field(i, "TypeMove").asString()));
            const TSelectedRows r = SelectRows(MainConnectionName,
                                               "SELECT IdLabel, Kol, Cena, IdDocInvoice, IdRowInvoice FROM Doc "
                                               "WHERE IdDoc = :IdDoc ORDER BY Id",
                                               {{"IdDoc", h.Field(i, "Id")}});
            for (size_t j = 0; j < r.Rows.size(); ++j) {
                auto g = [&](const char* n) { return std::to_string(r.Field(j, n).asInt64()); };
                out.push_back("  " + g("IdLabel") + " " + g("Kol") + " " + g("Cena") + " " + g("IdDocInvoice") + "/" +
                              g("IdRowInvoice"));
            }
        }
        return out;
    }
};

TEST_F(ReestrCommandsStockTest, WarehouseOrdersGetTheMarkedListAndTheType) {
    addDoc(12, 2, 1);
    addDoc(15, 2, 1);
    shop->UseStoreHouse = true;
    TfrmReestr* w = open(2);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    w->Marks->MarkRecord(12);
    w->Marks->MarkRecord(15);
    EXPECT_EQ(c.DocumentList(), "12,15");
    // The picking type of kind 2 is found only through the kinds it serves.
    EXPECT_EQ(c.PickingType(), 7);
    const std::string orders = "SELECT COUNT(*) FROM StoreHouse_Orders";
    c.miMakeStorehouseOrdersClick();
    EXPECT_EQ(boxes.back(), "Cформировано документов: 2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_Orders WHERE IdOrderType = 7 AND IdMove = 2 AND Status = 0"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_OrderRows WHERE IdInRow IN (120, 150) AND Quantity = 2"), 2);
    // The rows are picked already: a second run makes nothing and says so.
    c.miMakeStorehouseOrdersClick();
    EXPECT_EQ(boxes.back(), "Cформировано документов: 0");
    EXPECT_EQ(count(orders), 2);
    // The receiving orders, from the menu item as from the bar button.
    c.Items.at("miMakeStorehouseIn")->click();
    EXPECT_EQ(boxes.back(), "Cформировано документов: 2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_Incomings WHERE IdIncomingType = 8 AND IdMove = 2"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_IncomingRows WHERE IdRowInvoice IN (120, 150) AND Quantity = 2"),
              2);
    c.btnMakeStoreHouseInClick();
    EXPECT_EQ(boxes.back(), "Cформировано документов: 0");

    // A procedure name the database does not have, or one that is no name,
    // runs nothing.
    exec("DELETE FROM StoreHouse_OrderRows");
    exec("DELETE FROM StoreHouse_Orders");
    for (const char* name : {"NO_SUCH_PROCEDURE", "X; DROP TABLE Main"}) {
        settings.WriteValue("ЛОГИСТИКА", "PROCEDURE_MAKEORDER_BYIN", name, "");
        c.miMakeStorehouseOrdersClick();
        EXPECT_EQ(count(orders), 0);
        EXPECT_EQ(boxes.back(), std::string("Процедура <") + name + "> не найдена в базе данных");
    }
    settings.WriteValue("ЛОГИСТИКА", "PROCEDURE_MAKEORDER_BYIN", "STOREHOUSE_MAKEORDER_BYIN", "");

    // A script that stops the command without a message stops it silently.
    settings.ReadInteger("ЛОГИСТИКА", "IDSCRIPTMAKEORDERS", 0, "x");
    settings.WriteValue("ЛОГИСТИКА", "IDSCRIPTMAKEORDERS", "5", "");
    int scriptRuns = 0;
    c.RunScript = [&](int id, std::string&) {
        ++scriptRuns;
        EXPECT_EQ(id, 5);
        EXPECT_EQ(MainShop->GetConst("ListIdDoc").asString(), "12,15");
        MainShop->SetConst("StopMakeOrder", Variant(true));
        return true;
    };
    const size_t before = boxes.size();
    c.miMakeStorehouseOrdersClick();
    EXPECT_EQ(scriptRuns, 1);
    EXPECT_EQ(count(orders), 0);
    EXPECT_EQ(boxes.size(), before);
    settings.WriteValue("ЛОГИСТИКА", "IDSCRIPTMAKEORDERS", "0", "");

    // Without the right nothing runs.
    w->HasRight = [](int, int code) { return code != 25; };
    c.miMakeStorehouseOrdersClick();
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
    EXPECT_EQ(count(orders), 0);
}

// In the register of every kind the picking orders are made for the kind of
// the current document, under that kind's rights, of the marked documents
// of that kind.
TEST_F(ReestrCommandsStockTest, TheRegisterOfEveryKindMakesOrdersForTheCurrentDocumentsKind) {
    exec("UPDATE Moves SET IdRights = 902 WHERE Id = 2");
    addDoc(12, 2, 1);
    addDoc(15, 2, 1);
    addDoc(17, 1);
    shop->UseStoreHouse = true;
    TfrmReestr* w = open(0);
    ASSERT_NE(w, nullptr);
    w->HasRight = [](int Rights, int Code) { return Rights == 902 && Code == 25; };
    ASSERT_TRUE(w->QueryReestr.locate("ID", qx::db::Value(12)));
    EXPECT_EQ(w->CurrentMove.Id, 2);
    for (const int id : {12, 15, 17}) w->Marks->MarkRecord(id);
    boxes.clear();
    w->Commands->miMakeStorehouseOrdersClick();
    exec("UPDATE Moves SET IdRights = 0 WHERE Id = 2");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Cформировано документов: 2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_Orders WHERE IdOrderType = 7 AND IdMove = 2"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_Orders"), 2);
}

TEST_F(ReestrCommandsStockTest, ShippingDocumentsFromOrdersTakeWhatIsStillOpen) {
    addOrder(51, 1, {{510, 5, 0}, {511, 3, 3}});
    addOrder(52, 0, {{520, 4, 0}});
    TfrmReestr* w = open(3);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    w->Marks->MarkRecord(51);
    w->Marks->MarkRecord(52);
    c.miMakeDocOutByInClick();
    EXPECT_EQ(boxes.back(), "Завершено формирование документов");
    // The posted order only, its shipped row left out; the draft order none.
    const std::vector<std::string> once{"51 3/30 1/10 50 1 0 -", "  100 5 10 51/510"};
    EXPECT_EQ(shipped(), once);
    // The draft holds what was open: a second run makes nothing.
    c.miMakeDocOutByInClick();
    EXPECT_EQ(shipped(), once);

    // A picking type that names no kind of shipping documents is refused.
    exec("DELETE FROM Doc WHERE IdDoc IN (SELECT Id FROM Main WHERE IdMoves = 1)");
    exec("DELETE FROM Main WHERE IdMoves = 1");
    exec("UPDATE STOREHOUSE_ORDERTYPES SET IdMovesOut = NULL WHERE Id = 9");
    c.miMakeDocOutByInClick();
    EXPECT_NE(boxes.back().find("не указан вид движения накладных на отгрузку"), std::string::npos) << boxes.back();
    EXPECT_TRUE(shipped().empty());
    exec("UPDATE STOREHOUSE_ORDERTYPES SET IdMovesOut = 1 WHERE Id = 9");

    w->HasRight = [](int, int code) { return code != 25; };
    c.miMakeDocOutByInClick();
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
    EXPECT_TRUE(shipped().empty());
}

TEST_F(ReestrCommandsStockTest, ShippingDocumentsFromIncomingPassOnWhatWasOrdered) {
    addOrder(61, 1, {{610, 5, 0}});
    // 62 brings 2 of the ordered goods, 63 goods nobody ordered.
    addDoc(62, 2, 1);
    addDoc(63, 2, 1);
    exec("UPDATE Doc SET IdDocInvoice = 61, IdRowInvoice = 610 WHERE Id = 620");
    TfrmReestr* w = open(2);
    ASSERT_NE(w, nullptr);
    w->Oper.Id = 5;
    TReestrCommands& c = *w->Commands;
    w->Marks->MarkRecord(62);
    w->Marks->MarkRecord(63);
    c.miMakeDocOutByInClick();
    EXPECT_EQ(boxes.back(), "Завершено формирование документов");
    // From the section that received the goods to the order's customer.
    const std::vector<std::string> once{"62 3/30 1/10 20 1 0 -", "  100 2 10 61/610"};
    EXPECT_EQ(shipped(), once);
    c.miMakeDocOutByInClick();
    EXPECT_EQ(shipped(), once);
}

} // namespace
