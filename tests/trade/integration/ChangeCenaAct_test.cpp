// Posting and reverting a repricing act on Firebird: its revaluation
// document, its sales report (posted through the documents) and the prices.

#include "trade/core/ChangeCenaAct.h"

#include "trade/core/ShopChangeCena.h"
#include "trade/core/ShopScreen.h"
#include "trade/TradeCoreInstalled.h"
#include "support/TempDir.h"

#include <string>

namespace {

// Keeps every text the wait windows show, in order.
class WaitTextsScreen : public TShopScreen {
public:
    explicit WaitTextsScreen(std::vector<std::string>& Shown) : shown_(Shown) {}
    std::unique_ptr<TShopWait> Wait() override { return std::make_unique<Recording>(shown_); }

private:
    struct Recording : TShopWait {
        explicit Recording(std::vector<std::string>& Shown) : shown(Shown) {}
        void ShowMessage(std::string_view Text) override { shown.emplace_back(Text); }
        std::vector<std::string>& shown;
    };
    std::vector<std::string>& shown_;
};

class ChangeCenaActTest : public TradeCoreFixture {
protected:
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Розница', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (1, 'SKL', 'Магазин', 1, 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (2, 'OUT', 'Отчеты о продажах', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Зал')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (7, 'Продажа по отчету', '-', 0, 1)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* sql : {"DELETE FROM Doc", "DELETE FROM Main", "DELETE FROM ChangeCena_R", "DELETE FROM ChangeCena_H",
                                "DELETE FROM Kart", "DELETE FROM LabelCena", "DELETE FROM CenaAction"})
            exec(sql);
        exec("SET GENERATOR MAIN TO 100");
        exec("SET GENERATOR DOC TO 100");
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 100, 10, 0, 50)");
        exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (100, 1, 10)");
        // 40 of the 50 in stock are repriced from 10 to 12; 10 were sold before.
        exec("INSERT INTO ChangeCena_H (Id, DateDoc, NDoc, Status, IdShop, IdTypeSection, Prim) "
             "VALUES (1, '01.03.2024', 'A1', 0, 1, 1, 'весна')");
        exec("INSERT INTO ChangeCena_R (Id, IdDoc, IdSection, IdLabel, IdShop, Kol_Tek, Kol_Real, Kol_Out, Cena_Was, "
             "Cena_Now) VALUES (1, 1, 10, 100, 1, 50, 40, 10, 10, 12)");
        acts = std::make_unique<TShopChangeCena>(*shop);
        acts->IDMOVESOUT = ",7,";
        acts->IDOPEROUT = 2;
    }
    // What an act touches, as one text.
    static std::string state() {
        return value("SELECT 'stock ' || (SELECT CAST(KolTek AS INTEGER) FROM Kart WHERE Id = 1) || "
                     "' price ' || (SELECT CAST(Cena_R AS NUMERIC(9,2)) FROM LabelCena WHERE IdLabel = 100) || "
                     "' act ' || (SELECT Status FROM ChangeCena_H WHERE Id = 1) || ' docs ' || "
                     "COALESCE((SELECT LIST(Type1 || ':' || Status || ':' || CAST(Summa AS NUMERIC(9,2)) || ':' || "
                     "CAST(COALESCE(Summa2, 0) AS NUMERIC(9,2)), ' ') FROM Main WHERE IdParentDoc = 1), '-') "
                     "FROM RDB$DATABASE")
            .asString();
    }
    std::unique_ptr<TShopChangeCena> acts;
};

TEST_F(ChangeCenaActTest, PostedAndRevertedLeavesStockAndPricesAsBefore) {
    const std::string before = state();
    EXPECT_EQ(before, "stock 50 price 10.00 act 0 docs -");
    std::string error;
    ASSERT_TRUE(acts->SetStatusFinal(1, error)) << error;
    // The revaluation of 40 from 10 to 12, and the sales report of the 10
    // sold at the old price, posted and closed by the system.
    EXPECT_EQ(state(), "stock 40 price 12.00 act 1 docs 0:3:400.00:80.00 1:3:100.00:0.00");
    EXPECT_FALSE(acts->SetStatusFinal(1, error));
    EXPECT_EQ(error, "Акт переоценки уже проведен");
    EXPECT_EQ(state(), "stock 40 price 12.00 act 1 docs 0:3:400.00:80.00 1:3:100.00:0.00");

    ASSERT_TRUE(acts->SetStatusDraft(1, error)) << error;
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(acts->SetStatusDraft(1, error));
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

TEST_F(ChangeCenaActTest, UnpostingLeavesAPriceChangedSinceAndListsItsItem) {
    std::string error;
    ASSERT_TRUE(acts->SetStatusFinal(1, error)) << error;
    // Repriced by hand after the act: 12 became 13.
    exec("UPDATE LabelCena SET Cena_R = 13 WHERE IdLabel = 100 AND IdShop = 1");
    ASSERT_TRUE(acts->SetStatusDraft(1, error)) << error;
    EXPECT_EQ(acts->KeptPrices, std::vector<int>{100});
    EXPECT_EQ(state(), "stock 50 price 13.00 act 0 docs -");
    exec("UPDATE LabelCena SET Cena_R = 10 WHERE IdLabel = 100 AND IdShop = 1");
}

TEST_F(ChangeCenaActTest, AFailureInTheMiddleLeavesNothing) {
    const struct {
        const char* name;
        const char* movesOut;
        const char* error;
    } cases[] = {
        {"no kind of movement for the section", ",99,",
         "Не найден вид движения для формирования Отчетов о продажах по объекту учета <Магазин>"},
        {"no kinds at all", "", "Не указаны виды движения для Отчетов о продажах"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        acts->IDMOVESOUT = c.movesOut;
        std::string error;
        EXPECT_FALSE(acts->SetStatusFinal(1, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(state(), "stock 50 price 10.00 act 0 docs -");
        EXPECT_FALSE(conn->IsGlobalTransaction);
    }
}

TEST_F(ChangeCenaActTest, SalesReportsOfAPeriodAreUnpostedAndDeleted) {
    std::string error;
    ASSERT_TRUE(acts->SetStatusFinal(1, error)) << error;
    std::vector<std::string> waited;
    std::unique_ptr<TShopScreen> previous = SetShopScreen(std::make_unique<WaitTextsScreen>(waited));
    ASSERT_TRUE(acts->DeleteSalesReports(TDateTime::fromDate(2024, 3, 1), TDateTime::fromDate(2024, 3, 31), error)) << error;
    // The revaluation document stays; the sale went back to stock.
    EXPECT_EQ(state(), "stock 50 price 12.00 act 1 docs 0:3:400.00:80.00");
    // Formed again from the posted act, day by day.
    ASSERT_TRUE(acts->RestoreSalesReports(TDateTime::fromDate(2024, 3, 1), TDateTime::fromDate(2024, 3, 31), error))
        << error;
    SetShopScreen(std::move(previous));
    EXPECT_EQ(waited, (std::vector<std::string>{"Удаление сформированных отчетов о продажах",
                                                "Удаление документов за 01.03.2024", "Расчет текущего количества",
                                                "Формирование отчетов о продажах: 01.03.2024"}));
}

// The stock an act found: the day before plus the act day's movements at
// the old price (to the cent); a different price in force refuses.
TEST_F(ChangeCenaActTest, StockAtTheActsMoment) {
    // Received 60 at 10 in February; on the act's day 5 more at 10.005 (the
    // same price to the cent) and 7 at 10.01 (another price).
    exec("INSERT INTO Main (Id, DateDoc, Status, Type1, IsInvoice, IdType1, IdSpr1, IdType2, IdSpr2) "
         "VALUES (11, '20.02.2024', 1, 0, 0, 1, 10, 2, 0)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena_R) VALUES (11, 11, 100, 60, 10)");
    exec("INSERT INTO Main (Id, DateDoc, Status, Type1, IsInvoice, IdType1, IdSpr1, IdType2, IdSpr2) "
         "VALUES (12, '01.03.2024', 1, 0, 0, 1, 10, 2, 0)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena_R) VALUES (12, 12, 100, 5, 10.005)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena_R) VALUES (13, 12, 100, 7, 10.01)");
    double kol = 0;
    EXPECT_TRUE(acts->GetKolBeforeAct(100, 10, 1, Currency::fromDouble(10), TDateTime::fromDate(2024, 3, 1), kol));
    EXPECT_DOUBLE_EQ(kol, 65);
    // Another old price than the one in force: the day before only.
    EXPECT_FALSE(acts->GetKolBeforeAct(100, 10, 1, Currency::fromDouble(11), TDateTime::fromDate(2024, 3, 1), kol));
    EXPECT_DOUBLE_EQ(kol, 60);

    // After a stocktaking the act's rows take that stock and its report
    // sells what was not repriced.
    std::string error;
    ASSERT_TRUE(acts->SetStatusFinal(1, error)) << error;
    exec("UPDATE LabelCena SET Cena_R = 10 WHERE IdLabel = 100");
    ASSERT_TRUE(acts->DeleteSalesReports(TDateTime::fromDate(2024, 3, 1), TDateTime::fromDate(2024, 3, 31), error)) << error;
    ASSERT_TRUE(acts->RestoreSalesReports(TDateTime::fromDate(2024, 3, 1), TDateTime::fromDate(2024, 3, 31), error))
        << error;
    EXPECT_EQ(value("SELECT CAST(Kol_Tek AS INTEGER) || ' ' || CAST(Kol_Out AS INTEGER) FROM ChangeCena_R WHERE Id = 1")
                  .asString(),
              "65 25");
    EXPECT_DOUBLE_EQ(value("SELECT SUM(Summa) FROM Main WHERE IdParentDoc = 1 AND Type1 = 1").asDouble(), 250);
    EXPECT_FALSE(conn->IsGlobalTransaction);
}

// Posting is checked first: the old price must still be the group's and the
// stock the card index's.
TEST_F(ChangeCenaActTest, TheCheckBeforePostingNamesTheFirstMismatch) {
    EXPECT_TRUE(acts->CheckBeforeFinal(1));
    exec("UPDATE LabelCena SET Cena_R = 11 WHERE IdLabel = 100");
    EXPECT_FALSE(acts->CheckBeforeFinal(1));
    exec("UPDATE LabelCena SET Cena_R = 10 WHERE IdLabel = 100");
    exec("UPDATE Kart SET KolTek = 49 WHERE Id = 1");
    EXPECT_FALSE(acts->CheckBeforeFinal(1));
    EXPECT_EQ(acts->DeleteRows(1), 1);
    EXPECT_TRUE(acts->CheckBeforeFinal(1));
}

// An act edited in its work table: the items at their stock in the group's
// sections, the old price of the group, the rows and totals written back.
TEST_F(ChangeCenaActTest, TheWorkTableOfAnEditedAct) {
    qx::test::TempDir temp;
    shop->TempDir = temp.path().string() + "/";
    std::string table;
    boxes.clear();
    EXPECT_FALSE(acts->CreateLocalTable(table));  // not without the acts in use
    EXPECT_EQ(boxes, std::vector<std::string>{"В общих параметрах системы необходимо включить использование переоценок\n\n"
                                              "\"Настройка\" > \"Общие параметры системы\", раздел \"ПЕРЕОЦЕНКА\": "
                                              "<Использовать переоценки (учетные цены)>"});
    shop->UseRevaluation = true;
    ASSERT_TRUE(acts->CreateLocalTable(table));
    EXPECT_EQ(table.rfind("chc_", 0), 0u);
    acts->AddLabelRows(table, 100, 1, Currency::fromDouble(12), "", "", false);
    acts->AddLabelRows(table, 100, 1, Currency::fromDouble(13), "", "", false);  // replaces the item's rows
    const TShopChangeCena::TActSums sums = acts->WriteRows(table, 1, true);
    EXPECT_EQ(sums.CountRow, 1);
    EXPECT_EQ(value("SELECT CAST(Kol_Tek AS INTEGER) || ' ' || CAST(Kol_Real AS INTEGER) || ' ' || "
                    "CAST(Cena_Was AS NUMERIC(9,2)) || ' ' || CAST(Cena_Now AS NUMERIC(9,2)) || ' ' || "
                    "CAST(Summa_Nacenka AS NUMERIC(9,2)) || ' ' || CAST(Summa_Ucenka AS NUMERIC(9,2)) "
                    "FROM ChangeCena_R WHERE IdDoc = 1")
                  .asString(),
              "50 50 10.00 13.00 150.00 0.00");
    EXPECT_DOUBLE_EQ(value("SELECT Summa_Nacenka FROM ChangeCena_H WHERE Id = 1").asDouble(), 150);

    // Loaded again into a new table: the totals of the stored rows.
    std::string again;
    ASSERT_TRUE(acts->CreateLocalTable(again));
    Currency diff, now, was;
    ASSERT_TRUE(acts->LoadRows(again, 1, diff, now, was));
    EXPECT_EQ(diff, Currency::fromDouble(150));
    EXPECT_EQ(now, Currency::fromDouble(650));
    EXPECT_EQ(was, Currency::fromDouble(500));
}

} // namespace

namespace {

// Bound for the run in a business object that prices a group by acts, the
// service asks for what its sales reports need; once set, nothing is said.
TEST_F(ChangeCenaActTest, BindingTheServiceAsksForTheSalesReportsKindsAndObject) {
    exec("DELETE FROM CommonSetting WHERE Section = 'ПЕРЕОЦЕНКА'");
    boxes.clear();
    acts->SetShop();
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Укажите виды движения для формирования отчетов о продажах \r(Раздел <ПЕРЕОЦЕНКА>)",
                         "Укажите объект учета для формирования отчетов о продажах \r(Раздел <ПЕРЕОЦЕНКА>)"}));
    EXPECT_EQ(settingRow("ПЕРЕОЦЕНКА", "ListMovesForZeroQuantity").Field(0, "VarNote").asString(),
              "Виды движения для формирования актов переоценки с нулевым количеством");
    ASSERT_TRUE(settings.WriteValue("ПЕРЕОЦЕНКА", "IDMOVESOUT", ",7,", "Виды движения <Отчеты о продажах>"));
    ASSERT_TRUE(settings.WriteValue("ПЕРЕОЦЕНКА", "IDOPEROUT", "2", "Объект учета <Отчеты о продажах>"));
    boxes.clear();
    acts->SetShop();
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    exec("DELETE FROM CommonSetting WHERE Section = 'ПЕРЕОЦЕНКА'");
}

} // namespace
