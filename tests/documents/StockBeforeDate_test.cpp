// The stock of an invoice's goods before its date: receipts add, issues
// subtract, a movement inside the counted objects counts neither; orders,
// drafts and later documents are left out.

#include "documents/StockBeforeDate.h"

#include "core/data/CommonSql.h"
#include "goods/GoodsFixture.h"

#include <gtest/gtest.h>

namespace {

// Goods move between stores 710 and 711 and the supplier 720. Quantities and cost sums are chosen
// so that a document counted by mistake stands out: those to be left out carry 100 pieces, the
// others 10 at most.
class StockBeforeDateTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // For item 621 document 7101 brings 10 into store 710, 7102 sends 3 back to the supplier
        // and 7103 moves 5 from 710 to 711. Document 7104 is an order, 7105 a draft, and 7106 is
        // posted but dated on the very day asked for.
        for (const char* sql :
             {"INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (71, 'S71', 'Склады', 1)",
              "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (72, 'P72', 'Поставщики', 0)",
              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (710, 71, '710', 'Склад А')",
              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (711, 71, '711', 'Склад Б')",
              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (720, 72, '720', 'Поставщик')",
              "INSERT INTO Label (Id, Code, FullName) VALUES (621, 'K1', 'Кофе')",
              "INSERT INTO Label (Id, Code, FullName) VALUES (622, 'K2', 'Какао')",
              // Id, date, to (IdSpr1), from (IdSpr2), posted, order.
              "INSERT INTO Main (Id, DateDoc, IdSpr1, IdSpr2, Status, IsInvoice) VALUES (7101, '01.02.2025', 710, 720, 1, 0)",
              "INSERT INTO Main (Id, DateDoc, IdSpr1, IdSpr2, Status, IsInvoice) VALUES (7102, '05.02.2025', 720, 710, 1, 0)",
              "INSERT INTO Main (Id, DateDoc, IdSpr1, IdSpr2, Status, IsInvoice) VALUES (7103, '06.02.2025', 711, 710, 1, 0)",
              "INSERT INTO Main (Id, DateDoc, IdSpr1, IdSpr2, Status, IsInvoice) VALUES (7104, '07.02.2025', 710, 720, 1, 1)",
              "INSERT INTO Main (Id, DateDoc, IdSpr1, IdSpr2, Status, IsInvoice) VALUES (7105, '08.02.2025', 710, 720, 0, 0)",
              "INSERT INTO Main (Id, DateDoc, IdSpr1, IdSpr2, Status, IsInvoice) VALUES (7106, '01.03.2025', 710, 720, 1, 0)",
              "INSERT INTO Main (Id, DateDoc, IdSpr1, IdSpr2, Status, IsInvoice) VALUES (7107, '01.03.2025', 710, 720, 0, 0)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (71011, 7101, 621, 10, 100)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (71012, 7101, 622, 4, 8)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (71021, 7102, 621, 3, 30)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (71031, 7103, 621, 5, 50)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (71041, 7104, 621, 100, 1000)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (71051, 7105, 621, 100, 1000)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (71061, 7106, 621, 100, 1000)",
              // The invoice the prices are set by: only 621.
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, SummaSeb) VALUES (71071, 7107, 621, 1, 10)"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
};

TEST_F(StockBeforeDateTest, ReceiptsAddIssuesSubtractAndAMoveInsideCountsNeither) {
    // The same day as documents 7106 and 7107. As the 100 pieces of 7106 stay out of the result,
    // the date itself is not included.
    const TDateTime date = TDateTime::fromDate(2025, 3, 1);
    const std::map<int, TStockBeforeDate> all = CalcStockBeforeDate(*shop, "7107", "", date);
    ASSERT_EQ(all.size(), 1u);  // the goods of the invoice only
    // 10 - 3 = 7 pieces and 100 - 30 = 70 of cost. An empty object list takes in both stores, so
    // the 5 moved between them cancel out, while the supplier stays outside.
    EXPECT_DOUBLE_EQ(all.at(621).Kol, 7);
    EXPECT_EQ(all.at(621).Seb, Currency::fromDouble(70));
    // Store A alone: the move to store B leaves it.
    const std::map<int, TStockBeforeDate> a = CalcStockBeforeDate(*shop, "7107", "710", date);
    // With store 710 alone the move is an issue like any other: 10 - 3 - 5 = 2 pieces and 100 - 30
    // - 50 = 20 of cost.
    EXPECT_DOUBLE_EQ(a.at(621).Kol, 2);
    EXPECT_EQ(a.at(621).Seb, Currency::fromDouble(20));
    // Two documents: both items.
    EXPECT_EQ(CalcStockBeforeDate(*shop, "7107,7101", "", date).size(), 2u);
    // An empty document list names no goods and gives an empty map, not the stock of everything.
    EXPECT_TRUE(CalcStockBeforeDate(*shop, "", "", date).empty());
}

} // namespace
