// Average prices, production products costed from their articles, and the
// repair of the row links of old matching records.

#include "costing/ShopCalcSum0.h"

#include "core/data/ShopTransaction.h"
#include "costing/ShopCalculation.h"
#include "platform/value/FieldText.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TDateTime day(int Day, int Month = 3) { return TDateTime::fromDate(2024, Month, Day); }

// Group 1 holds the warehouse 10 (section 101); suppliers 30, customers 40
// and the costs object 50 belong to no group. Costs articles: 501 and 502
// direct, 503 direct without a standard article, 600 the standard article.
// Goods: 5 a material, 7 and 8 products on the standard article 600, 9 a
// product without one. Kinds of movement: 1 purchase, 2 sale, 3 production
// receipt, 5 write-off to production. The calculated period is March 2024.
class ShopCalcSum0ProductionTest : public TradeCoreFixture {
protected:
    // Empties the tables and inserts the same accounting set-up before each test, so the tests can
    // reuse fixed row ids.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"CalcSum0", "CalcSum1", "DocByBatch", "Doc", "Main", "Kart", "LabelCena", "Label",
                              "Moves", "CommonSpr", "Type_oper", "Shops", "CommonSetting", "SpecialNotes"})
            exec(std::string("DELETE FROM ") + t);
        const char* setup[] = {
            "INSERT INTO Shops (Id, Name) VALUES (1, 'Розница')",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (10, '10', 'Склад', 1, 1, 100)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (30, '30', 'Поставщики', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (40, '40', 'Покупатели', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr) VALUES (50, '50', 'Затраты', 0, 500)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (101, 100, '1', 'Секция')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (501, 500, '1', 'Прямые А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (502, 500, '2', 'Прямые Б')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (503, 500, '3', 'Прямые В')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (600, 500, '6', 'Общие')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (1, 'Приход', '+', 0, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (2, 'Продажа', '-', 0, 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (3, 'Производство', '+', 0, 3)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (5, 'Списание', '-', 0, 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (5, 'L5', 'Мука', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdDirectCosting, IdStandartCosting) "
            "VALUES (7, 'L7', 'Хлеб', 0, 501, 600)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdDirectCosting, IdStandartCosting) "
            "VALUES (8, 'L8', 'Булка', 0, 502, 600)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdDirectCosting) VALUES (9, 'L9', 'Пирог', 0, 503)",
        };
        for (const char* sql : setup) exec(sql);
        shop->MinDate = day(1, 1);
        // Makes object 50 the costs object. A document with 50 on one side either charges an
        // article, as the service of 100 on article 501 does, or brings finished goods out of
        // production.
        shop->Service<TShopCalculation>().IdTypeOperCosting = 50;
        MainShop = shop.get();
    }
    void TearDown() override {
        // MainShop is a bare pointer to the shop that the fixture owns. It is cleared before the
        // base class tears down, so it can't be left pointing at a destroyed shop.
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }

    // The first object and section receive, the second give: a purchase is 10/101 from 30/0, a
    // sale 40/0 from 10/101. Status 1 and IsInvoice 0 let the document through the conditions of
    // the calculator's queries. Summa carries the charge of a service, which has no rows.
    static void doc(int IdDoc, TDateTime Date, int IdMoves, int Type1, int Spr1, int Type2, int Spr2,
                    double Summa = 0) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, IdMoves, "
             "Summa) VALUES (:Id, :N, :D, :T1, :S1, :T2, :S2, 1, 0, :M, :Sum)",
             {{"Id", qx::db::Value(IdDoc)},
              {"N", qx::db::Value(std::to_string(IdDoc))},
              {"D", qx::db::Value::date(Date, DatePart::Date)},
              {"T1", qx::db::Value(Type1)},
              {"S1", qx::db::Value(Spr1)},
              {"T2", qx::db::Value(Type2)},
              {"S2", qx::db::Value(Spr2)},
              {"M", qx::db::Value(IdMoves)},
              {"Sum", qx::db::Value(Summa)}});
    }
    // SummaSeb is the cost of the whole row and the price per piece follows from it: 600 for 10
    // pieces stores CenaSeb 60. A quantity of 0 stores price 0 instead of dividing. KolOutSeb 0
    // means nothing of the row is consumed yet.
    static void row(int Id, int IdDoc, int IdLabel, double Kol, double Cena, double SummaSeb = 0) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, KolOutSeb, CenaSeb, SummaSeb) "
             "VALUES (:Id, :IdDoc, :L, :K, :C, :S, 0, :CS, :SS)",
             {{"Id", qx::db::Value(Id)},
              {"IdDoc", qx::db::Value(IdDoc)},
              {"L", qx::db::Value(IdLabel)},
              {"K", qx::db::Value(Kol)},
              {"C", qx::db::Value(Cena)},
              {"S", qx::db::Value(Kol * Cena)},
              {"CS", qx::db::Value(Kol != 0 ? SummaSeb / Kol : 0.0)},
              {"SS", qx::db::Value(SummaSeb)}});
    }
    // Dated on the last day before March. closing() filters on the same date, so the two have to
    // change together if the calculated period moves.
    static void opening(int IdLabel, int IdLabelByBatch, double Kol, double Summa) {
        exec("INSERT INTO CalcSum1 (IdLabel, IdLabelByBatch, IdShop, DateCalc, Kol, Summa) "
             "VALUES (:L, :B, 1, '29.02.2024', :K, :S)",
             {{"L", qx::db::Value(IdLabel)},
              {"B", qx::db::Value(IdLabelByBatch)},
              {"K", qx::db::Value(Kol)},
              {"S", qx::db::Value(Summa)}});
    }
    std::unique_ptr<TShopCalcSum0> calc() {
        auto c = std::make_unique<TShopCalcSum0>(shop.get());
        c->Protocol = [this](const std::string& Line) { lines.push_back(Line); };
        return c;
    }
    // An empty value reads as 0, so an expected 0 can't tell a cost that was not written from a
    // stored zero.
    static double num(const std::string& Sql, int Id) {
        const qx::db::Value v = value(Sql, {{"Id", qx::db::Value(Id)}});
        return v.isEmpty() ? 0.0 : v.asNumber();
    }
    static double cena(int IdRow) { return num("SELECT CenaSeb FROM Doc WHERE Id = :Id", IdRow); }
    static double summa(int IdRow) { return num("SELECT SummaSeb FROM Doc WHERE Id = :Id", IdRow); }
    // The closing balances: "item/batch date kol sum".
    static std::vector<std::string> closing() {
        std::vector<std::string> out;
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT IdLabel, IdLabelByBatch, DateCalc, Kol, Summa FROM CalcSum1 "
                                           "WHERE DateCalc > '29.02.2024' ORDER BY IdLabel, IdLabelByBatch");
        for (const auto& x : r.Rows)
            out.push_back(x[0].asString() + "/" + x[1].asString() + " " +
                          FormatDateTime("dd.mm.yyyy", x[2].asDateTime()) + " " +
                          qx::db::formatNumber("0.####", x[3].asNumber()) + " " +
                          qx::db::formatNumber("0.####", x[4].asNumber()));
        return out;
    }
    std::vector<std::string> lines;
};

// The price is weighted by quantity: (50 + 30 * 7) / (10 + 30) = 260 / 40 = 6.5. The selling price
// of 20 plays no part in it.
TEST_F(ShopCalcSum0ProductionTest, TheAverageOfTheOpeningAndTheReceiptsCostsEveryOutgoingRow) {
    opening(5, 0, 10, 50);
    doc(1, day(5), 1, 10, 101, 30, 0);
    row(11, 1, 5, 30, 7);
    doc(2, day(10), 2, 40, 0, 10, 101);
    row(21, 2, 5, 8, 20);
    // Between two sections of the warehouse: priced, the goods stay.
    doc(3, day(12), 2, 10, 101, 10, 101);
    row(31, 3, 5, 2, 0);
    auto c = calc();
    EXPECT_TRUE(c->CalcAverage(5, 1, day(1), day(31)));
    EXPECT_DOUBLE_EQ(cena(21), 6.5);
    EXPECT_DOUBLE_EQ(summa(21), 52);
    EXPECT_DOUBLE_EQ(cena(31), 6.5);
    EXPECT_DOUBLE_EQ(summa(31), 13);
    // Just the sale leaves the group: 40 - 8 = 32 pieces and 260 - 52 = 208 in value. Deducting
    // the 2 moved between sections would leave 30 and 195.
    EXPECT_EQ(closing(), (std::vector<std::string>{"5/0 31.03.2024 32 208"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM CalcSum0").asIntOr(0), 0);
    EXPECT_TRUE(lines.empty()) << lines.front();
}

// Three pieces come in at 10 and all three are sold, which leaves nothing. The sale still gets its
// cost of 30, but no row dated 31.03.2024 goes into CalcSum1.
TEST_F(ShopCalcSum0ProductionTest, AClosingQuantityOfZeroWritesNoBalance) {
    // Without an earlier balance the period opens empty and says so.
    doc(1, day(5), 1, 10, 101, 30, 0);
    row(11, 1, 5, 3, 10);
    doc(2, day(10), 2, 40, 0, 10, 101);
    row(21, 2, 5, 3, 20);
    auto c = calc();
    EXPECT_TRUE(c->CalcAverage(5, 1, day(1), day(31)));
    EXPECT_DOUBLE_EQ(summa(21), 30);
    EXPECT_TRUE(closing().empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Нет остатка на начало периода");
}

// 100 / 3 is stored as 33.3333 in all three cases, while ROUND_CENA_SEB acts on the sums: one
// piece costs 33, 33.33 or 33.3333. The 2 left are worth 2 * 33.3333 = 66.6666, rounded to 67, to
// 66.67 or kept. The last case tells this from a subtraction, which would give 100 - 33.3333 =
// 66.6667.
TEST_F(ShopCalcSum0ProductionTest, ABatchAverageKeepsFourDecimalsWhateverTheRounding) {
    struct Case {
        int Round;
        double RowSum;
        const char* Closing;
    };
    for (const Case& k : {Case{0, 33, "5/1 31.03.2024 2 67"}, Case{2, 33.33, "5/1 31.03.2024 2 66.67"},
                          Case{4, 33.3333, "5/1 31.03.2024 2 66.6666"}}) {
        for (const char* t : {"CalcSum1", "DocByBatch", "Doc", "Main"}) exec(std::string("DELETE FROM ") + t);
        opening(5, 1, 3, 100);
        doc(2, day(10), 2, 40, 0, 10, 101);
        row(21, 2, 5, 1, 50);
        exec("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabelByBatch, IdLabel, Kol, IsDocIn, IdShop, IdSection) "
             "VALUES (1, 2, 21, 1, 5, 1, 0, 1, 101)");
        auto c = calc();
        c->BatchAccounting = true;
        c->ROUND_CENA_SEB = k.Round;
        // Item 0 and batch 0 prepare streams for the whole group; the accounting fields are set
        // before this.
        ASSERT_TRUE(c->PrepareDocQueries(1, 0, TShopCalcSum0::BatchAverage, 0));
        ASSERT_TRUE(c->PrepareRestQueries(1, 0, TShopCalcSum0::BatchAverage, 0));
        EXPECT_TRUE(c->CalcBatchAverage(5, 1, 1, day(1), day(31))) << k.Round;
        EXPECT_DOUBLE_EQ(num("SELECT CenaSeb FROM DocByBatch WHERE Id = :Id", 1), 33.3333) << k.Round;
        EXPECT_DOUBLE_EQ(num("SELECT SummaSeb FROM DocByBatch WHERE Id = :Id", 1), k.RowSum) << k.Round;
        EXPECT_EQ(closing(), (std::vector<std::string>{k.Closing})) << k.Round;
    }
}

// Article 501 collects 600 + 300 of flour and the service of 100. Spread over 50 loaves, that is
// 1000 / 50 = 20 each, so the 10 sold cost 200.
TEST_F(ShopCalcSum0ProductionTest, AProductCostsItsMaterialsAndServicesPerPieceProduced) {
    // 900 of flour written off to the bread's article, a service of 100 on
    // it, 50 loaves baked and 10 sold.
    doc(1, day(5), 5, 50, 501, 10, 101);
    row(11, 1, 5, 10, 0, 600);
    row(12, 1, 5, 5, 0, 300);
    doc(2, day(6), 0, 50, 501, 30, 0, 100);
    doc(3, day(10), 3, 10, 101, 50, 501);
    row(31, 3, 7, 50, 0);
    doc(4, day(20), 2, 40, 0, 10, 101);
    row(41, 4, 7, 10, 30);
    auto c = calc();
    ASSERT_TRUE(c->PrepareDocQueries(1, 0, TShopCalcSum0::Fifo, 0));
    ASSERT_TRUE(c->PrepareRestQueries(1, 0, TShopCalcSum0::Fifo, 0));
    // The first stage sets the product aside.
    EXPECT_TRUE(c->CalcLabel(7, 0, 1, day(1), day(31)));
    // The loaves come from production and can't be priced before their article is totalled.
    // CalcLabel still succeeds, queues item 7 in ProductOrder and writes no matching record yet.
    EXPECT_EQ(c->ProductOrder, (std::vector<int>{7}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM CalcSum0").asIntOr(0), 0);

    // The receipt is priced first and the sale matched afterwards. The order matters, because row
    // 31 holds cost 0 until the stage has written 20 to it.
    EXPECT_TRUE(c->CalcProductionStage(1, day(1), day(31)));
    EXPECT_DOUBLE_EQ(cena(31), 20);
    EXPECT_DOUBLE_EQ(summa(31), 1000);
    // Then the product is matched at that cost.
    EXPECT_DOUBLE_EQ(cena(41), 20);
    EXPECT_DOUBLE_EQ(summa(41), 200);
    EXPECT_EQ(value("SELECT Kol FROM CalcSum0 WHERE IdRowIn = 31 AND IdRowOut = 41").asIntOr(0), 10);
    // The lists were for this group only.
    EXPECT_TRUE(c->Products.empty());
    EXPECT_TRUE(c->ProductOrder.empty());
    EXPECT_TRUE(c->ProductCosts.empty());
    EXPECT_FALSE(c->ProductionStage);
}

// Products 7 and 8 share the standard article 600, so its 200 is split in the ratio 600 : 400 into
// 120 and 80. Product 9 has no standard article: its 90 stays out of the base of 1000 and gives 90
// / 3 = 30.
TEST_F(ShopCalcSum0ProductionTest, IndirectCostsAreSharedByDirectCosts) {
    doc(1, day(5), 0, 50, 501, 30, 0, 600);
    doc(2, day(5), 0, 50, 502, 30, 0, 400);
    doc(3, day(5), 0, 50, 503, 30, 0, 90);
    doc(4, day(6), 0, 50, 600, 30, 0, 200);
    doc(5, day(10), 3, 10, 101, 50, 0);
    row(51, 5, 7, 10, 0);
    row(52, 5, 8, 4, 0);
    row(53, 5, 9, 3, 0);
    auto c = calc();
    // Filled by hand, because no CalcLabel run has queued the products here.
    c->ProductOrder = {7, 8, 9};
    c->ReadProductCosts(day(1), day(31));
    c->ReadIndirectCosts(day(1), day(31));
    EXPECT_EQ(c->StandartDirectCosts[600], Currency(1000));
    EXPECT_EQ(c->StandartIndirectCosts[600], Currency(200));
    // (600 + 120) / 10, (400 + 80) / 4; no standard article, no share.
    EXPECT_DOUBLE_EQ(c->CalcProductCost(7, false, day(1), day(31)), 72);
    EXPECT_DOUBLE_EQ(c->CalcProductCost(8, false, day(1), day(31)), 120);
    EXPECT_DOUBLE_EQ(c->CalcProductCost(9, false, day(1), day(31)), 30);
    // With false as its second argument CalcProductCost returns the price without storing it, so
    // row 51 keeps its 0.
    EXPECT_DOUBLE_EQ(cena(51), 0);
    // Nothing produced: cost 0.
    exec("DELETE FROM Doc WHERE Id = 52");
    // Row 52 was the whole output of product 8. The figures are read again after its removal;
    // article 502 still carries 400, but with no quantity to divide by the result is 0.
    c->ReadProductCosts(day(1), day(31));
    c->ReadIndirectCosts(day(1), day(31));
    EXPECT_DOUBLE_EQ(c->CalcProductCost(8, false, day(1), day(31)), 0);
}

// Round 0 has batch accounting on, round 1 has UseCalculation off. Had the stage run, row 31 would
// cost 100 / 10 = 10; the expected 15 comes from its stored 150. Skipping counts as success and
// still empties ProductOrder.
TEST_F(ShopCalcSum0ProductionTest, TheStageIsSkippedWithBatchAccountingOrWithoutProduction) {
    doc(1, day(5), 0, 50, 501, 30, 0, 100);
    doc(3, day(10), 3, 10, 101, 50, 0);
    row(31, 3, 7, 10, 0, 150);
    for (int k = 0; k < 2; ++k) {
        auto c = calc();
        c->BatchAccounting = k == 0;
        c->UseCalculation = k != 0 ? false : true;
        c->Products = {{7, "0.00"}};
        c->ProductOrder = {7};
        EXPECT_TRUE(c->CalcProductionStage(1, day(1), day(31)));
        EXPECT_DOUBLE_EQ(cena(31), 15) << k;
        EXPECT_DOUBLE_EQ(summa(31), 150) << k;
        EXPECT_TRUE(c->ProductOrder.empty()) << k;
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM CalcSum0").asIntOr(0), 0);
}

// Both rows count towards the price, 100 / (5 + 5) = 10, but the earlier one is not rewritten: row
// 21 of 10.03 keeps 40 / 5 = 8, while row 31 of 20.03, after the date of 15.03, gets 10 and a sum
// of 50.
TEST_F(ShopCalcSum0ProductionTest, AProductionRowBeforeItsGroupsDateOfActualityStays) {
    doc(1, day(5), 0, 50, 501, 30, 0, 100);
    doc(2, day(10), 3, 10, 101, 50, 0);
    row(21, 2, 7, 5, 0, 40);
    doc(3, day(20), 3, 10, 101, 50, 0);
    row(31, 3, 7, 5, 0, 40);
    auto c = calc();
    // The first read creates the missing lines, DateActual_1 of group 1 among them. The changed
    // date takes effect with the second read, because the calculator works with the dates it has
    // loaded.
    c->ReadSettings(settings);
    ASSERT_TRUE(settings.WriteValue("СЕБЕСТОИМОСТЬ", "DateActual_1", "15.03.2024", ""));
    c->ReadSettings(settings);
    ASSERT_EQ(c->GetDateActual(1), day(15));
    c->ProductOrder = {7};
    c->ReadProductCosts(day(1), day(31));
    c->ReadIndirectCosts(day(1), day(31));
    EXPECT_DOUBLE_EQ(c->CalcProductCost(7, true, day(1), day(31)), 10);
    EXPECT_DOUBLE_EQ(cena(21), 8);
    EXPECT_DOUBLE_EQ(cena(31), 10);
    EXPECT_DOUBLE_EQ(summa(31), 50);
}

// ------------------------------------------------------------ repair

class FillEmptyRowLinksTest : public ShopCalcSum0ProductionTest {
protected:
    // The row links are pasted in as SQL text, so that a record can hold 0, NULL or a row number.
    // The repair treats both 0 and NULL as a missing link.
    static void record(int Id, int IdDocIn, const char* IdRowIn, int IdDocOut, const char* IdRowOut) {
        exec(std::string("INSERT INTO CalcSum0 (Id, IdLabel, IdShop, Kol, IdDocIn, IdRowIn, IdDocOut, IdRowOut) "
                         "VALUES (:Id, 5, 1, 1, :DI, ") +
                 IdRowIn + ", :DO, " + IdRowOut + ")",
             {{"Id", qx::db::Value(Id)}, {"DI", qx::db::Value(IdDocIn)}, {"DO", qx::db::Value(IdDocOut)}});
    }
    static std::vector<std::string> links() {
        std::vector<std::string> out;
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT Id, IdRowIn, IdRowOut FROM CalcSum0 ORDER BY Id");
        for (const auto& x : r.Rows)
            out.push_back(x[0].asString() + ":" + (x[1].isNull() ? "null" : x[1].asString()) + ">" +
                          (x[2].isNull() ? "null" : x[2].asString()));
        return out;
    }
};

TEST_F(FillEmptyRowLinksTest, TheNewVersionTaskFillsOnlyMissingLinksAndCanRunAgain) {
    // Receipt 1 with one row of the item, receipt 2 with two; sale 3.
    doc(1, day(5), 1, 10, 101, 30, 0);
    row(11, 1, 5, 5, 10);
    doc(2, day(6), 1, 10, 101, 30, 0);
    row(21, 2, 5, 5, 10);
    row(22, 2, 5, 5, 12);
    doc(3, day(10), 2, 40, 0, 10, 101);
    row(31, 3, 5, 12, 20);
    record(1, 1, "0", 3, "NULL");
    record(2, 1, "NULL", 3, "31");
    // The second row's link is right and stays; the other record of the
    // document gets the first row.
    record(3, 2, "22", 3, "31");
    // Receipt 2 has rows 21 and 22 of the item. Record 3 already holds 22, so 21 is the one left
    // for this record.
    record(4, 2, "0", 3, "31");
    // The opening layers belong to no document.
    record(5, -1, "0", 3, "31");
    record(6, 0, "NULL", 3, "31");
    // This note requests the repair. RunNewVersionTasks asks the user, does the work and deletes
    // the note, so that the question does not come up again.
    exec("INSERT INTO SpecialNotes (Notes) VALUES ('RECALCEMPTYIDROWINSEB')");
    answer = 1;  // "Да"
    shop->RunNewVersionTasks();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes[0].starts_with("При установке новой версии необходимо провести восстановление IdRow в таблице "
                                     "CalcSum0"))
        << boxes[0];
    EXPECT_EQ(value("SELECT COUNT(*) FROM SpecialNotes WHERE Notes = 'RECALCEMPTYIDROWINSEB'").asIntOr(0), 0);
    // Records 5 and 6 have no receipt document to search, so their incoming links stay 0 and NULL
    // as inserted.
    const std::vector<std::string> expected = {"1:11>31", "2:11>31", "3:22>31", "4:21>31", "5:0>31", "6:null>31"};
    EXPECT_EQ(links(), expected);
    // A direct second run must change nothing: filled links are kept and the opening records stay
    // unfilled.
    TShopCalcSum0 again(shop.get());
    again.FillEmptyRowLinks();
    EXPECT_EQ(links(), expected);
}

} // namespace
