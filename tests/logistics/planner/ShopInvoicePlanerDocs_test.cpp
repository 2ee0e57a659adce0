// The planner's documents built from its working table on the program's
// database: shipment documents bound to the customers' open order rows,
// supplier orders and the extra customer orders.

#include "logistics/planner/ShopInvoicePlaner.h"

#include "core/data/AppHooks.h"
#include "core/data/DbfFile.h"
#include "core/data/Module.h"
#include "shell/ProcessRunner.h"
#include "platform/db/LocalDatabase.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using qx::db::Value;

class PlanerDocsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"DocAction", "TempKart", "Doc", "Main", "Kart", "LabelCena", "Label", "InsertDoc", "Moves",
                              "CommonSpr", "Type_oper"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM DefineSprFields WHERE TableName = 'LABEL'");
        exec("UPDATE Setting SET DateActual = NULL, MinDate = NULL");
        shop->TempDir = temp.path().string();
        shop->ComputerName = "PC1";
        shop->NPrice = 0;
        shop->UseInvoice = true;
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_Spr) VALUES (1, 'SKL', 'Склады', 1, 1, 1)");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_Spr) VALUES (3, 'POK', 'Покупатели', 0, 1, 3)");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_Spr) VALUES (4, 'POST', 'Поставщики', 0, 1, 4)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, NPrice) VALUES (7, 1, '7', 'Основной склад', 0)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, NPrice) VALUES (21, 3, '21', 'Магазин 1', 0)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, NPrice) VALUES (22, 3, '22', 'Магазин 2', 2)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, NPrice) VALUES (40, 4, '40', 'Поставщик', 0)");
        // Shipment kinds of group 1, numbered: 5 prices unordered goods from
        // the first price column and keeps a retail price; 6 reserves its
        // drafts; 8 prices each customer by its own column.
        exec("INSERT INTO Moves (Id, Name, IdShop, TypeMove, MakeN, TypeCena1, NPriceCena1, UseCena2, TypeCena2New, "
             "WriteToTempKart, LetInvoiceOut) VALUES (5, 'Отгрузка', 1, '-', 1, 3, 0, 1, 0, 0, 1)");
        exec("INSERT INTO Moves (Id, Name, IdShop, TypeMove, MakeN, TypeCena1, NPriceCena1, UseCena2, TypeCena2New, "
             "WriteToTempKart) VALUES (6, 'Отгрузка с резервом', 1, '-', 1, 3, 0, 0, 0, 1)");
        exec("INSERT INTO Moves (Id, Name, IdShop, TypeMove, MakeN, TypeCena1, NPriceCena1, UseCena2, TypeCena2New, "
             "WriteToTempKart) VALUES (8, 'Отгрузка по колонке покупателя', 1, '-', 1, 4, 0, 0, 0, 0)");
        // Mode 2: the supplier order kind and the customers' orders kind.
        exec("INSERT INTO Moves (Id, Name, IdShop, TypeMove, IsInvoice, MakeN, TypeCena1, NPriceCena1) "
             "VALUES (9, 'Заказ поставщику', 1, '+', 1, 1, 1, 0)");
        exec("INSERT INTO Moves (Id, Name, IdShop, TypeMove, IsInvoice, MakeN, TypeCena1, NPriceCena1, UseCena2, "
             "TypeCena2New) VALUES (10, 'Заказы от покупателей', 1, '-', 1, 1, 3, 0, 1, 0)");
        for (int id : {102, 103, 104})
            exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, LargeKoef) VALUES (:Id, :Code, :Name, :Name, "
                 "'шт', 6)",
                 {{"Id", Value(id)}, {"Code", Value("C" + std::to_string(id))}, {"Name", Value("Товар " + std::to_string(id))}});
        kart(1, 102, 20);
        kart(2, 103, 5);
        kart(3, 104, 2);
        // The first customer's orders of 102: 4 on the 5th, 3 (with a retail
        // price) on the 1st; the second customer's order of 102 and 104.
        order(901, 21, "05.03.2024", {{9011, 102, 4, 10.1234, 0}});
        order(902, 21, "01.03.2024", {{9021, 102, 3, 12, 15.5}});
        order(903, 22, "03.03.2024", {{9031, 102, 2, 11, 0}, {9032, 104, 1, 7, 0}});
        previousMemo = SetInfoMemoPresenter([this](const std::vector<std::string>& Lines, const std::string& Caption) {
            memos.push_back(Caption);
            for (const std::string& l : Lines) memos.push_back(l);
        });
    }
    void TearDown() override {
        SetInfoMemoPresenter(previousMemo);
        TradeCoreFixture::TearDown();
    }
    static void kart(int Id, int IdLabel, double KolTek) {
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (:Id, :IdLabel, 7, :KolTek)",
             {{"Id", Value(Id)}, {"IdLabel", Value(IdLabel)}, {"KolTek", Value(KolTek)}});
    }
    struct OrderRow {
        int id, idLabel;
        double kol, cena, cenaR;
    };
    // A posted order of the customer to section 7.
    static void order(int Id, int Customer, const char* Date, const std::vector<OrderRow>& Rows) {
        exec(std::string("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, "
                         "IdMoves, TypeMove) VALUES (:Id, :Id, '") +
                 Date + "', 3, :Customer, 1, 7, 1, 1, 5, '-')",
             {{"Id", Value(Id)}, {"Customer", Value(Customer)}});
        for (const OrderRow& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolInvoiceOut, KolNoActual, Cena, Cena_R) VALUES (:Id, "
                 ":IdDoc, :IdLabel, :Kol, 0, 0, :Cena, :CenaR)",
                 {{"Id", Value(r.id)},
                  {"IdDoc", Value(Id)},
                  {"IdLabel", Value(r.idLabel)},
                  {"Kol", Value(r.kol)},
                  {"Cena", Value(r.cena)},
                  {"CenaR", Value(r.cenaR)}});
    }
    static void price(int IdLabel, double Cena1, double Cena2, double CenaR, double LastCena) {
        exec("UPDATE OR INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2, Cena_R, LastCena_P) VALUES "
             "(:IdLabel, 1, :C1, :C2, :R, :L) MATCHING (IdLabel, IdShop)",
             {{"IdLabel", Value(IdLabel)}, {"C1", Value(Cena1)}, {"C2", Value(Cena2)}, {"R", Value(CenaR)},
              {"L", Value(LastCena)}});
    }
    TPlannerSettings settings(int IdMoves = 5) const {
        TPlannerSettings s;
        s.IdSection = 7;
        s.IdShop = 1;
        s.Customers = {{22, 3}, {21, 3}};
        s.Dat1 = TDateTime::fromDate(2024, 3, 1);
        s.Dat2 = TDateTime::fromDate(2024, 3, 31);
        s.IdMoves = IdMoves;
        s.DateDoc = TDateTime::fromDate(2024, 3, 20);
        s.Prim = "План на 20.03";
        return s;
    }
    // A shipment plan filled from the orders (each customer at its open
    // quantity), with the prices of the group.
    void plan(TShopInvoicePlaner& P, const TPlannerSettings& S) {
        P.TakeSettings(S);
        ASSERT_TRUE(P.FillShipmentTable());
        price(102, 20, 21, 25, 9);
        price(103, 30, 31.5, 40.1234, 19);
        price(104, 5, 6, 8, 3);
    }
    // A statement on the working table.
    static void local(TShopInvoicePlaner& P, const std::string& Sql, const TSqlParamValues& Values) {
        qx::db::Params params;
        for (const auto& [name, value] : Values) params.set(name, value);
        P.LocalDatabase().execSql(Sql, params);
    }
    // The window's edit of a customer's planned quantity.
    static void setPlanned(TShopInvoicePlaner& P, int IdLabel, const std::string& Customer, double Kol) {
        local(P, "UPDATE " + P.TableName + " SET KolHand_" + Customer + " = :K WHERE IdLabel = :L",
              {{"K", Value(Kol)}, {"L", Value(IdLabel)}});
        std::string sum;
        for (const TPlannerCustomer& c : P.Customers)
            sum += (sum.empty() ? "" : " + ") + std::string("COALESCE(KolHand_") + TShopInvoicePlaner::CustomerColumns(c) + ", 0)";
        local(P, "UPDATE " + P.TableName + " SET KolHandAll = " + sum + " WHERE IdLabel = :L", {{"L", Value(IdLabel)}});
    }
    // The rows of the documents made: "customer item kol cena summa cenaR nac summaNac order/row".
    static std::vector<std::string> rows(const std::vector<int>& Docs) {
        std::vector<std::string> out;
        for (int id : Docs) {
            const TSelectedRows r = SelectRows(
                MainConnectionName,
                "SELECT m.IdSpr1, d.IdLabel, d.Kol, d.InputKol, d.Cena, d.Summa, d.Cena_R, d.Cena_Nac, d.Summa_Nac, "
                "d.IdDocInvoice, d.IdRowInvoice, d.Ed, d.KoefLarge FROM Doc d JOIN Main m ON m.Id = d.IdDoc "
                "WHERE d.IdDoc = :Id ORDER BY d.Id",
                {{"Id", Value(id)}});
            for (const auto& row : r.Rows) {
                std::string line;
                for (size_t i = 0; i < row.size(); ++i) {
                    if (i == 3) continue;  // InputKol checked below
                    line += (i ? " " : "") + (row[i].isEmpty() ? std::string("-") : row[i].asString());
                }
                EXPECT_EQ(row[2].asNumber(), row[3].asNumber());
                out.push_back(line);
            }
        }
        return out;
    }
    static int64_t count(const std::string& Sql) { return value(Sql).asInt64(); }

    qx::test::TempDir temp{"quaxel-planner-docs"};
    InfoMemoPresenter previousMemo;
    std::vector<std::string> memos;
};

TEST_F(PlanerDocsTest, RowsAreBoundToTheOpenOrderRowsOldestFirstAndTheRestGoesUnbound) {
    TShopInvoicePlaner p(*shop);
    plan(p, settings());
    // The first customer is planned 10 against its orders of 3 (older) and 4;
    // the second gets 2 of 103 it never ordered, and its order of 104 is
    // planned beyond the stock once rounded to 3 decimals (1 + 1.001 > 2).
    setPlanned(p, 102, "3_21", 10);
    setPlanned(p, 103, "3_22", 2);
    setPlanned(p, 104, "3_21", 1.001);
    const TPlannerDocuments made = p.MakeShipmentDocuments();
    EXPECT_TRUE(made.Errors.empty()) << made.Errors.front();
    ASSERT_EQ(made.Ids.size(), 2u);
    EXPECT_EQ(rows(made.Ids),
              (std::vector<std::string>{
                  // Customers in the order of their ids: 21 first.
                  "21 102 3 12 36 15.5 3.5 10.5 902 9021 шт 6",
                  "21 102 4 10.1234 40.49 25 14.8766 59.51 901 9011 шт 6",
                  "21 102 3 20 60 25 5 15 0 0 шт 6",
                  "22 102 2 11 22 25 14 28 903 9031 шт 6",
                  "22 103 2 30 60 40.1234 10.1234 20.25 0 0 шт 6",
              }));
    // The headers: drafts of the kind, dated by the dialog, numbered, noted.
    const TSelectedRows h = SelectRows(MainConnectionName,
                                       "SELECT IdType1, IdSpr1, IdType2, IdSpr2, NameSpr1, NameSpr2, NameType1, TypeMove, "
                                       "IdMoves, Status, IsInvoice, Prim, DateDoc, NDoc FROM Main WHERE Id = :Id",
                                       {{"Id", Value(made.Ids[0])}});
    ASSERT_FALSE(h.Empty());
    EXPECT_EQ(h.First("IdSpr1").asInt64(), 21);
    EXPECT_EQ(h.First("IdType2").asInt64(), 1);
    EXPECT_EQ(h.First("IdSpr2").asInt64(), 7);
    EXPECT_EQ(Trim(h.First("NameSpr1").asString()), "Магазин 1");
    EXPECT_EQ(Trim(h.First("NameSpr2").asString()), "Основной склад");
    EXPECT_EQ(Trim(h.First("NameType1").asString()), "Покупатели");
    EXPECT_EQ(Trim(h.First("TypeMove").asString()), "-");
    EXPECT_EQ(h.First("IdMoves").asInt64(), 5);
    EXPECT_EQ(h.First("Status").asInt64(), 0);
    EXPECT_EQ(h.First("IsInvoice").asInt64(), 0);
    EXPECT_EQ(Trim(h.First("Prim").asString()), "План на 20.03");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", h.First("DateDoc").asDateTime()), "20.03.2024");
    EXPECT_FALSE(Trim(h.First("NDoc").asString()).empty());
    // Recalculated: the header carries the sum of its rows.
    EXPECT_DOUBLE_EQ(value("SELECT Summa FROM Main WHERE Id = :Id", {{"Id", Value(made.Ids[0])}}).asNumber(), 136.49);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdAction = 2 AND Prim = 'Распределение ТМЦ по заказам'"), 2);
    // Drafts of a kind that keeps no reservations reserve nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TempKart"), 0);
    EXPECT_TRUE(p.DocumentsMade);
}

TEST_F(PlanerDocsTest, AKindPricingByTheCustomersColumnTakesItsNPrice) {
    TShopInvoicePlaner p(*shop);
    plan(p, settings(8));
    setPlanned(p, 103, "3_22", 1);
    setPlanned(p, 103, "3_21", 1);
    const TPlannerDocuments made = p.MakeShipmentDocuments();
    // The second customer buys at its column 2; the first has none and
    // takes the first column.
    const std::vector<std::string> all = rows(made.Ids);
    std::vector<std::string> of103;
    for (const std::string& r : all)
        if (r.find(" 103 ") != std::string::npos) of103.push_back(r);
    EXPECT_EQ(of103, (std::vector<std::string>{"21 103 1 30 30 0 0 0 0 0 шт 6", "22 103 1 31.5 31.5 0 0 0 0 0 шт 6"}));
}

TEST_F(PlanerDocsTest, DraftsOfAReservingKindReserveTheirRows) {
    TShopInvoicePlaner p(*shop);
    plan(p, settings(6));
    setPlanned(p, 103, "3_22", 2);
    const TPlannerDocuments made = p.MakeShipmentDocuments();
    ASSERT_EQ(made.Ids.size(), 2u);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(Kol) FROM TempKart WHERE IdLabel = 103 AND IdSection = 7").asNumber(), 2);
}

TEST_F(PlanerDocsTest, PostingRefusedForOneDocumentIsListedAndLeavesItADraft) {
    TShopInvoicePlaner p(*shop);
    TPlannerSettings s = settings();
    s.DocStatus = 1;
    plan(p, s);
    setPlanned(p, 103, "3_22", 2);
    // The second customer's own section was counted after the documents'
    // date: its stock before that day is closed.
    exec("UPDATE CommonSpr SET DateActual = '25.03.2024' WHERE Id = 22");
    ASSERT_TRUE(p.MakeDocuments());
    const TSelectedRows docs =
        SelectRows(MainConnectionName, "SELECT Id, IdSpr1, Status, NDoc, DateDoc FROM Main WHERE Id < 900 ORDER BY IdSpr1");
    ASSERT_EQ(docs.Rows.size(), 2u);
    EXPECT_EQ(docs.Field(0, "Status").asInt64(), 1);
    EXPECT_EQ(docs.Field(1, "Status").asInt64(), 0);
    // Listed once, under one caption: only the refused document.
    ASSERT_GE(memos.size(), 2u);
    EXPECT_EQ(std::count(memos.begin(), memos.end(), "Ошибки при формировании документов"), 1);
    EXPECT_EQ(memos[0], "Ошибки при формировании документов");
    for (size_t i = 1; i < memos.size(); ++i)
        EXPECT_EQ(memos[i].rfind("Док-т № " + Trim(docs.Field(1, "NDoc").asString()) + " от 20.03.2024 : ", 0), 0u)
            << memos[i];
    // The posted one shipped against its order rows.
    EXPECT_DOUBLE_EQ(value("SELECT KolInvoiceOut FROM Doc WHERE Id = 9021").asNumber(), 3);
}

TEST_F(PlanerDocsTest, AFailingRowLeavesNothingOfTheRun) {
    TShopInvoicePlaner p(*shop);
    plan(p, settings());
    setPlanned(p, 102, "3_21", 10);
    setPlanned(p, 103, "3_22", 2);
    // The database refuses the fourth row of the run.
    exec("CREATE EXCEPTION PLANNER_TEST_REFUSED 'refused'");
    exec("CREATE TRIGGER PLANNER_TEST_DOC FOR Doc BEFORE INSERT AS BEGIN IF (NEW.IdLabel = 102 AND NEW.Kol = 2) THEN "
         "EXCEPTION PLANNER_TEST_REFUSED; END");
    boxes.clear();
    const bool made = p.MakeDocuments();
    exec("DROP TRIGGER PLANNER_TEST_DOC");
    exec("DROP EXCEPTION PLANNER_TEST_REFUSED");
    EXPECT_FALSE(made);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Doc"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdAction = 2"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Документы не сформированы: ", 0), 0u) << boxes[0];
    EXPECT_FALSE(p.DocumentsMade);
}

TEST_F(PlanerDocsTest, ASecondPressAsksBeforeASecondSet) {
    TShopInvoicePlaner p(*shop);
    plan(p, settings());
    boxes.clear();
    ASSERT_TRUE(p.MakeDocuments());
    EXPECT_TRUE(boxes.empty());
    answer = 2;  // "Нет"
    EXPECT_FALSE(p.MakeDocuments());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Документы по этому плану уже сформированы. Сформировать еще раз?"), std::string::npos);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id < 900"), 2);
    answer = 1;  // "Да"
    EXPECT_TRUE(p.MakeDocuments());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id < 900"), 4);

    // A planner of no mode makes nothing.
    p.PlanningMode = 0;
    boxes.clear();
    EXPECT_FALSE(p.MakeDocuments());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Не задан тип формируемых документов. Обратитесь к разработчикам"}));
}

// With storage cells in use, every made document is spread over the places
// of its section.
TEST_F(PlanerDocsTest, WithStorageCellsTheDocumentsTakeTheirPlaces) {
    for (const char* t : {"KartByCell", "DocByCell", "TempKartByCell"}) exec(std::string("DELETE FROM ") + t);
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (GEN_ID(KartByCell, 1), 7, 103, 1, 2, 3, 0, 5)");
    shop->UseKartByCell = true;
    TShopInvoicePlaner p(*shop);
    plan(p, settings());
    setPlanned(p, 103, "3_22", 2);
    const TPlannerDocuments made = p.MakeShipmentDocuments();
    shop->UseKartByCell = false;
    EXPECT_TRUE(made.Errors.empty()) << made.Errors.front();
    EXPECT_DOUBLE_EQ(value("SELECT SUM(c.Kol) FROM DocByCell c JOIN Main m ON m.Id = c.IdDoc "
                           "WHERE m.IdSpr1 = 22 AND c.IdLabel = 103 AND c.IdCell = 3")
                         .asNumber(),
                     2);
    for (const char* t : {"KartByCell", "DocByCell", "TempKartByCell"}) exec(std::string("DELETE FROM ") + t);
}

// Unattended: the plan as the orders give it, built into documents.
TEST_F(PlanerDocsTest, TheProcessShipsWhatTheCustomersOrderedUnderItsRight) {
    const qx::modules::Process* process = qx::modules::FindProcess("INVOICEPLANER");
    ASSERT_NE(process, nullptr);
    // The command line's words, as a task-file line gives them.
    qx::modules::ProcessValues v = ProcessValuesFromWords(
        *process, {"INVOICEPLANER", "/SECTION=7", "/MOVES=5", "/PERIOD=01.03.2024-31.03.2024", "/CUSTOMERTYPE=3",
                   "/CUSTOMERS=21,22", "/DATE=20.03.2024"});
    std::vector<std::string> protocol;
    user.Rights.SetText("3=,98,\r\n");
    EXPECT_FALSE(RunProcess(*process, v, *shop, user, {}, protocol));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 3);

    user.Rights.SetText("3=,99,\r\n");
    protocol.clear();
    ASSERT_TRUE(RunProcess(*process, v, *shop, user, {}, protocol)) << protocol.back();
    EXPECT_NE(std::find(protocol.begin(), protocol.end(), "Сформировано документов: 2"), protocol.end());
    // Each customer gets what its orders hold, bound to them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Doc d JOIN Main m ON m.Id = d.IdDoc WHERE m.Id < 900 AND d.IdRowInvoice > 0"), 4);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(d.Kol) FROM Doc d WHERE d.IdDoc < 900").asNumber(), 10);
}

// ---------------------------------------------------------------- mode 2

class SupplyDocsTest : public PlanerDocsTest {
protected:
    // A supply plan of the two customers: the table as the filling makes it
    // (columns of mode 2), one row per item.
    struct Item {
        int idLabel;
        double kolHandAll2, dbfCena;
        double kol22, hand22, kol21, hand21;
    };
    void supplyPlan(TShopInvoicePlaner& P, const std::vector<Item>& Items, int IdMovesOut = 10) {
        TPlannerSettings s = settings(9);
        s.Mode = 2;
        s.IdSupplierTypeOper = 4;
        s.IdSupplier = 40;
        s.IdMovesOut = IdMovesOut;
        P.TakeSettings(s);
        P.TableName = "Invoice_supply";
        ASSERT_TRUE(P.CreateLocalTable(P.TableName));
        for (const Item& i : Items)
            local(P,
                "INSERT INTO " + P.TableName +
                    " (IdLabel, Id, Ed, KolHandAll2, DBFCena_, CenaPrice1, Kol_3_22, KolHand_3_22, Kol_3_21, KolHand_3_21) "
                    "VALUES (:L, :L, 'шт', :K2, :D, 99, :k22, :h22, :k21, :h21)",
                {{"L", Value(i.idLabel)},
                 {"K2", Value(i.kolHandAll2)},
                 {"D", Value(i.dbfCena)},
                 {"k22", Value(i.kol22)},
                 {"h22", Value(i.hand22)},
                 {"k21", Value(i.kol21)},
                 {"h21", Value(i.hand21)}});
        price(102, 20, 21, 25, 9);
        price(103, 30, 31.5, 40, 19);
        price(104, 5, 6, 8, 3);
    }
};

TEST_F(SupplyDocsTest, TheSupplierOrderTakesThePlannedTotalsAndCustomersGetOrdersForTheSurplus) {
    TShopInvoicePlaner p(*shop);
    // 102 from the catalogue's price, 103 at the last purchase price, 104
    // not ordered from the supplier. The second customer is planned 2 above
    // its order of 102; the first only 0.0001 above its order of 103.
    supplyPlan(p, {{102, 12, 8.5, 2, 4, 0, 0}, {103, 5, 0, 0, 0, 3, 3.0001}, {104, 0, 0, 0, 0, 0, 0}});
    const TPlannerDocuments made = p.MakeSupplierOrders();
    EXPECT_TRUE(made.Errors.empty()) << made.Errors.front();
    ASSERT_EQ(made.Ids.size(), 2u);
    const TSelectedRows h = SelectRows(MainConnectionName,
                                       "SELECT IdType1, IdSpr1, IdType2, IdSpr2, TypeMove, IsInvoice, IdMoves, Status FROM "
                                       "Main WHERE Id = :Id",
                                       {{"Id", Value(made.Ids[0])}});
    EXPECT_EQ(h.First("IdSpr1").asInt64(), 7);
    EXPECT_EQ(h.First("IdType2").asInt64(), 4);
    EXPECT_EQ(h.First("IdSpr2").asInt64(), 40);
    EXPECT_EQ(Trim(h.First("TypeMove").asString()), "+");
    EXPECT_EQ(h.First("IsInvoice").asInt64(), 1);
    EXPECT_EQ(h.First("IdMoves").asInt64(), 9);
    EXPECT_EQ(rows({made.Ids[0]}),
              (std::vector<std::string>{"7 102 12 8.5 102 0 0 0 0 0 шт 0", "7 103 5 19 95 0 0 0 0 0 шт 0"}));
    // The customer order: the out kind, its first price column, the retail
    // price of the supplier-order kind's group.
    EXPECT_EQ(value("SELECT IdMoves FROM Main WHERE Id = :Id", {{"Id", Value(made.Ids[1])}}).asInt64(), 10);
    EXPECT_EQ(value("SELECT IsInvoice FROM Main WHERE Id = :Id", {{"Id", Value(made.Ids[1])}}).asInt64(), 1);
    EXPECT_EQ(rows({made.Ids[1]}), (std::vector<std::string>{"22 102 2 20 40 25 5 10 0 0 шт 0"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE Prim = 'Планирование заказов поставщику'"), 1);
}

// A plan whose kind of movement is gone, or a supply plan with no supplier,
// makes no document and says what is missing.
TEST_F(SupplyDocsTest, NoDocumentIsMadeWithoutItsKindOrItsSupplier) {
    const struct {
        int mode, idMoves, idSupplier;
        const char* box;
    } cases[] = {
        {1, 0, 0, "Документы не сформированы: не указан <Вид движения>"},
        {1, 999, 0, "Документы не сформированы: не указан <Вид движения>"},
        {2, 0, 40, "Документы не сформированы: не указан <Виды движения заказов>"},
        {2, 9, 0, "Документы не сформированы: не указан <Поставщик>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.idMoves) + " " + std::to_string(c.idSupplier));
        TShopInvoicePlaner p(*shop);
        if (c.mode == 1) plan(p, settings());
        else supplyPlan(p, {{102, 12, 8.5, 2, 4, 0, 0}});
        p.IdMoves = c.idMoves;
        p.IdSupplier = c.idSupplier;
        const int64_t before = count("SELECT COUNT(*) FROM Main");
        boxes.clear();
        EXPECT_FALSE(p.MakeDocuments());
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), before);
        EXPECT_FALSE(p.DocumentsMade);
    }
}

TEST_F(SupplyDocsTest, AnEmptyPlanMakesNoSupplierOrder) {
    TShopInvoicePlaner p(*shop);
    supplyPlan(p, {{102, 0, 0, 2, 2, 0, 0}, {103, 0, 0, 0, 0, 0, 0}});
    const TPlannerDocuments made = p.MakeSupplierOrders();
    EXPECT_TRUE(made.Ids.empty());
    EXPECT_EQ(made.Errors, (std::vector<std::string>{"Нет количества для заказа поставщику"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 3);
}

TEST_F(SupplyDocsTest, PostedSupplyPlanPostsEveryOrder) {
    TShopInvoicePlaner p(*shop);
    supplyPlan(p, {{102, 12, 8.5, 2, 4, 0, 0}});
    p.DocStatus = 1;
    const TPlannerDocuments made = p.MakeSupplierOrders();
    EXPECT_TRUE(made.Errors.empty()) << made.Errors.front();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id < 900 AND Status = 1"), 2);
}


// Unattended: the plan over the section held against the supplier's
// catalogue, its goods changes written only under the goods cards' right,
// and the supplier order.
TEST_F(SupplyDocsTest, TheSupplyProcessKeepsTheCatalogueGoodsAndAppliesTheirChangesUnderTheRight) {
    const std::filesystem::path file = temp.path() / "catalogue.dbf";
    WriteDbfFile(file, {{"CODE", 'C', 15, 0}, {"NAME", 'C', 40, 0}, {"PRICE", 'N', 10, 2}},
                 {{Variant("C102"), Variant("Товар 102 по каталогу"), Variant(9.5)}});
    const qx::modules::Process* process = qx::modules::FindProcess("SUPPLYPLANER");
    ASSERT_NE(process, nullptr);
    qx::modules::ProcessValues v = ProcessValuesFromWords(
        *process, {"SUPPLYPLANER", "/SECTION=7", "/MOVES=9", "/MOVESOUT=10", "/PERIOD=01.03.2024-31.03.2024",
                   "/CUSTOMERTYPE=3", "/CUSTOMERS=21,22", "/SUPPLIERTYPE=4", "/SUPPLIER=40", "/CATALOGUE=" + file.string(),
                   "/COMPARE=CODE=CODE", "/UPDATE=NAME=FULLNAME", "/PRICEFIELD=PRICE", "/APPLY"});
    std::vector<std::string> protocol;
    user.Rights.SetText("3=,97,\r\n");
    EXPECT_FALSE(RunProcess(*process, v, *shop, user, {}, protocol));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 3);
    EXPECT_EQ(value("SELECT FullName FROM Label WHERE Id = 102").asString(), "Товар 102");

    user.Rights.SetText("3=,97,\r\n304=,1,\r\n");
    protocol.clear();
    ASSERT_TRUE(RunProcess(*process, v, *shop, user, {}, protocol)) << protocol.back();
    EXPECT_NE(std::find(protocol.begin(), protocol.end(), "(C102) Товар 102: FULLNAME 'Товар 102' -> 'Товар 102 по каталогу'"),
              protocol.end());
    EXPECT_EQ(value("SELECT FullName FROM Label WHERE Id = 102").asString(), "Товар 102 по каталогу");
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'LABEL' AND IdDoc = 102"), 1);
    // Only the catalogue's item is ordered from the supplier, all the customers ordered of it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id < 900 AND IdMoves = 9"), 1);
    EXPECT_EQ(value("SELECT LIST(d.IdLabel || ':' || CAST(d.Kol AS INTEGER)) FROM Doc d JOIN Main m ON m.Id = d.IdDoc "
                    "WHERE m.Id < 900 AND m.IdMoves = 9")
                  .asString(),
              "102:9");
}

} // namespace
