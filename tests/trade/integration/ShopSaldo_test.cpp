/*
 * Checks CheckLinkedRowsKol, which compares the returned quantity and sum stored with a document
 * against what the rows linked to it add up to. The fixture builds one sale and several documents
 * pointing at its rows; the tests damage the stored figures, call the check and read them back.
 * With true as the second argument the call also writes the right figures.
 */
#include "trade/TradeCoreInstalled.h"
#include "trade/core/ShopSaldoFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class LinkedRowsTest : public ShopSaldoTest {
protected:
    void SetUp() override {
        ShopSaldoTest::SetUp();
        // Sale 10: row 101 of 4 pieces for 100, row 102 of 0 pieces. Returns
        // (posted) took 1 and 0.5 pieces of row 101; a draft return and a
        // customer order took more.
        document(10, 0, 0, "0", "0", "0");
        // Matches document 11: 25 + 12.5 = 37.5 in money, and 1 + 0.5 = 1.5 pieces in KolBack of
        // row 101.
        exec("UPDATE Main SET SummaBack = 37.5 WHERE Id = 10");
        docRow(101, 10, 4, "100", 0, 1.5);
        docRow(102, 10, 0, "0", 0, 0);
        document(11, 0, 0, "0", "0", "0");
        docRow(111, 11, 1, "25", 101, 0);
        docRow(112, 11, 0.5, "12.5", 101, 0);
        document(12, 0, 0, "0", "0", "0", 0);
        docRow(121, 12, 2, "50", 101, 0);
        document(13, 0, 0, "0", "0", "0", 1, 1);
        docRow(131, 13, 2, "50", 102, 0);
    }
    static void docRow(int id, int idDoc, double kol, const char* summa, int idRowBack, double kolBack) {
        exec("INSERT INTO Doc (Id, IdDoc, Kol, Summa, IdRowBack, KolBack) VALUES (:Id, :D, :K, :S, :R, :KB)",
             {{"Id", id}, {"D", idDoc}, {"K", kol}, {"S", std::string(summa)}, {"R", idRowBack}, {"KB", kolBack}});
    }
};

TEST_F(LinkedRowsTest, MatchingLinkedQuantitiesPass) { EXPECT_TRUE(shop->CheckLinkedRowsKol(10, false, "Back")); }

TEST_F(LinkedRowsTest, WrongQuantitiesAreFoundAndRepairedTogether) {
    exec("UPDATE Doc SET KolBack = 3 WHERE Id = 101");
    exec("UPDATE Doc SET KolBack = 1 WHERE Id = 102");
    exec("UPDATE Main SET SummaBack = 0 WHERE Id = 10");
    EXPECT_FALSE(shop->CheckLinkedRowsKol(10, false, "Back"));
    // The first call only reports, so the wrong 3 is still stored.
    EXPECT_EQ(value("SELECT KolBack FROM Doc WHERE Id = 101").asDouble(), 3);

    EXPECT_TRUE(shop->CheckLinkedRowsKol(10, true, "Back"));
    EXPECT_EQ(value("SELECT KolBack FROM Doc WHERE Id = 101").asDouble(), 1.5);
    // The only row linked to 102 belongs to the order, which does not count, so the repair brings
    // 1 back to 0.
    EXPECT_EQ(value("SELECT KolBack FROM Doc WHERE Id = 102").asDouble(), 0);
    EXPECT_EQ(value("SELECT SummaBack FROM Main WHERE Id = 10").asString(), "37.5");
    EXPECT_TRUE(shop->CheckLinkedRowsKol(10, false, "Back"));
}

TEST_F(LinkedRowsTest, ADocumentWithoutRowsComparesItsSumWithZero) {
    document(14, 0, 0, "0", "0", "0");
    EXPECT_TRUE(shop->CheckLinkedRowsKol(14, false, "Back"));
    exec("UPDATE Main SET SummaBack = 1 WHERE Id = 14");
    EXPECT_FALSE(shop->CheckLinkedRowsKol(14, false, "Back"));
    // The third argument picks the columns, as Back picks KolBack and SummaBack, so text carrying
    // a condition has to be refused.
    EXPECT_THROW(shop->CheckLinkedRowsKol(14, false, "Back = 0 OR 1"), std::invalid_argument);
}

} // namespace
