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

TEST_F(ReestrCommandsStockTest, ReformingBatchesOfOutgoingDocumentsKeepsTheirStock) {
    addDoc(21, 1, 1);
    addDoc(22, 1, 1);
    ASSERT_DOUBLE_EQ(stock(), 46);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    std::vector<std::string> calls;
    c.Links.AssignBatchesForDocOut = [&](int id, bool, std::string& error) {
        // Called while the document is a draft again.
        calls.push_back(std::to_string(id) + ":" + std::to_string(status(id)));
        if (id == 22) {
            error = "сбой распределения";
            return false;
        }
        return true;
    };
    w->Marks->MarkRecord(21);
    w->Marks->MarkRecord(22);
    answer = 2;
    c.itemReDocOutByBatchClick();
    EXPECT_EQ(calls, (std::vector<std::string>{"21:0", "22:0"}));
    EXPECT_EQ(status(21), 1);
    EXPECT_EQ(status(22), 1);
    EXPECT_DOUBLE_EQ(stock(), 46);
    // The failed document keeps its mark and is listed.
    EXPECT_FALSE(w->Marks->IsMarked(21));
    EXPECT_TRUE(w->Marks->IsMarked(22));
    ASSERT_EQ(c.FailedLines.size(), 1u);
    EXPECT_NE(c.FailedLines[0].find("сбой распределения"), std::string::npos);
    EXPECT_NE(c.FailedLines[0].find("22"), std::string::npos);
}

TEST_F(ReestrCommandsStockTest, ReformingBatchesOfIncomingDocumentsTakesDraftsOnly) {
    addDoc(31, 2, 1);
    addDoc(32, 2);
    exec("UPDATE Main SET SrokOpl = NULL WHERE Id = 32");
    TfrmReestr* w = open(2);
    TReestrCommands& c = *w->Commands;
    std::vector<int> read;
    std::vector<std::vector<std::string>> params;
    c.Links.ReadDocBatches = [&](int id, std::vector<std::string>&, std::string&) {
        read.push_back(id);
        return true;
    };
    c.Links.AssignBatchesForDocIn = [&](int, const std::vector<std::string>& p, const std::vector<std::string>&, int,
                                        int, std::string&) {
        params.push_back(p);
        return true;
    };
    for (int id : {31, 32}) w->Marks->MarkRecord(id);
    answer = 2;
    c.itemReDocInByBatchClick();
    EXPECT_EQ(read, std::vector<int>{32});
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0], (std::vector<std::string>{"IDDOC=32", "DATEDOC=05.03.2024", "NDOC=32", "IDTYPE=3", "IDSPR=30"}));
    EXPECT_TRUE(w->Marks->IsMarked(31));
    EXPECT_FALSE(w->Marks->IsMarked(32));
    // With a payment date the list names it.
    exec("UPDATE Main SET SrokOpl = '20.03.2024' WHERE Id = 32");
    TSelectedRows h = SelectRows(MainConnectionName, "SELECT * FROM Main WHERE Id = 32");
    const std::vector<std::string> p = TReestrCommands::BatchParams(h, w->Move);
    EXPECT_NE(std::find(p.begin(), p.end(), "SROKOPL=20.03.2024"), p.end());
}

TEST_F(ReestrCommandsStockTest, RevisionByCompartmentChecksTheDialogInOrder) {
    const struct {
        int section, part, end;
        const char* text;
    } cases[] = {
        {0, 1, 5, "Укажите код секции"}, {10, 0, 5, "Укажите отсек"}, {10, 2, 0, "Укажите диапазон стеллажей"},
        {10, 2, 5, nullptr},             {0, 0, 0, "Укажите код секции"},
    };
    for (const auto& c : cases) {
        const auto r = CellRevisionCheck(c.section, c.part, c.end);
        if (!c.text) EXPECT_FALSE(r.has_value());
        else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->Text, c.text);
        }
    }

    addDoc(41, 1);
    TfrmReestr* w = open(1);
    TReestrCommands& c = *w->Commands;
    std::vector<std::string> calls;
    c.Links.MakeCellRevisionDoc = [&](int s, int p, int k, int b, int e, std::string&) {
        calls.push_back(std::to_string(s) + " " + std::to_string(p) + " " + std::to_string(k) + " " +
                        std::to_string(b) + " " + std::to_string(e));
        return true;
    };
    auto listed = [&] { return w->QueryReestr.recordCount(); };
    ASSERT_EQ(listed(), 1);
    addDoc(42, 1);

    // Cancel: nothing called, nothing refreshed.
    app().responder().whenShown("frmReestrCellRevision").result(mr::Cancel);
    c.itemCellRevisionClick();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(listed(), 1);

    // An unknown section code is refused; the dialog stays.
    app().responder().whenShown("frmReestrCellRevision").action([](Form& f) {
        auto& d = static_cast<TfrmReestrCellRevision&>(f);
        d.pnlSection->setText("999");
        d.edtPartSection->setValue(2.0);
        d.edtStellageEnd->setValue(5.0);
        d.BtnOk1Click();
    }).result(mr::Cancel);
    boxes.clear();
    c.itemCellRevisionClick();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"Укажите код секции"});

    // The first rack 0 with the last 5 is accepted; the register is refreshed.
    app().responder().whenShown("frmReestrCellRevision").action([](Form& f) {
        auto& d = static_cast<TfrmReestrCellRevision&>(f);
        d.pnlSection->setText("10");
        d.edtPartSection->setValue(2.0);
        d.edtStellageEnd->setValue(5.0);
        d.BtnOk1Click();
    });
    c.itemCellRevisionClick();
    EXPECT_EQ(calls, std::vector<std::string>{"10 2 1 0 5"});
    EXPECT_EQ(listed(), 2);
}

} // namespace
