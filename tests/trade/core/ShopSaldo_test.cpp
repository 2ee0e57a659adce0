#include "trade/core/Shop.h"

#include "TradeCoreFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

Currency money(const char* text) { return *Currency::parse(text); }

class ShopSaldoTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM CommonSpr");
        // Rows go before their headers.
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        shop->LogDir = logs.path().string() + "/";
        shop->ComputerName = user.ComputerName = "KASSA1";
    }

    static void record(int id, int type, const char* name, const char* saldo0, const char* current,
                       const char* currentV = "0") {
        exec("INSERT INTO CommonSpr (Id, Id_Type, Name, Saldo0, CurrentSaldo, CurrentSaldoV) "
             "VALUES (:Id, :Type, :Name, :S0, :C, :CV)",
             {{"Id", id},
              {"Type", type},
              {"Name", name},
              {"S0", std::string(saldo0)},
              {"C", std::string(current)},
              {"CV", std::string(currentV)}});
    }
    static void document(int id, int spr1, int spr2, const char* summa, const char* summa2, const char* summaV,
                         int status = 1, int isInvoice = 0, int typs = 0) {
        exec("INSERT INTO Main (Id, IdSpr1, IdSpr2, Summa, Summa2, SummaV, Status, IsInvoice, typs) "
             "VALUES (:Id, :S1, :S2, :Su, :Su2, :SuV, :St, :Inv, :T)",
             {{"Id", id},
              {"S1", spr1},
              {"S2", spr2},
              {"Su", std::string(summa)},
              {"Su2", std::string(summa2)},
              {"SuV", std::string(summaV)},
              {"St", status},
              {"Inv", isInvoice},
              {"T", typs}});
    }
    // Record 5 (Saldo0 100) is named by posted documents: debit 50 + 5 (12
    // in currency), credit 30 (2 in currency); a draft and a customer order
    // do not count. Its balances are 125 and 10.
    static void documentsOfRecord5() {
        document(1, 5, 0, "50", "5", "12");
        document(2, 7, 5, "30", "0", "2");
        document(3, 5, 0, "1000", "0", "1000", 0);
        document(4, 5, 0, "1000", "0", "1000", 2, 1);
    }
    static std::string saldo(int id) {
        return value("SELECT CurrentSaldo FROM CommonSpr WHERE Id = :Id", {{"Id", id}}).asString();
    }
    static std::string text(const std::string& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    qx::test::TempDir logs{"quaxel-saldo"};
};

TEST_F(ShopSaldoTest, PostingsMoveTheBalancesOfListedReferenceTypesOnly) {
    record(5, 3, "Поставщик", "0", "10");
    record(6, 4, "Склад", "0", "10");
    // Nothing to do: no statement, success.
    EXPECT_TRUE(shop->AddSprSaldo(1, 0, money("100"), Currency()));
    EXPECT_TRUE(shop->AddSprSaldo(1, 7, Currency(), Currency()));

    EXPECT_TRUE(shop->AddSprSaldo(1, 5, money("2.5"), money("1")));
    EXPECT_TRUE(shop->SubSprSaldo(1, 6, money("4"), Currency()));
    EXPECT_EQ(shop->GetCurrentSaldo(5), money("12.5"));
    EXPECT_EQ(shop->GetCurrentSaldoV(5), money("1"));
    EXPECT_EQ(shop->GetCurrentSaldo(6), money("6"));
    EXPECT_EQ(shop->GetCurrentSaldo(99), Currency());

    shop->ListSprForSaldo = "3,5";
    EXPECT_TRUE(shop->AddSprSaldo(1, 5, money("1"), Currency()));
    EXPECT_TRUE(shop->AddSprSaldo(1, 6, money("1"), Currency()));  // type 4 keeps no balance
    EXPECT_EQ(shop->GetCurrentSaldo(5), money("13.5"));
    EXPECT_EQ(shop->GetCurrentSaldo(6), money("6"));
    EXPECT_TRUE(shop->IsSprSaldoValid(6));
}

TEST_F(ShopSaldoTest, TheBalanceCountsPostedOrdinaryDocumentsOnly) {
    documentsOfRecord5();
    record(5, 3, "Поставщик", "100", "125", "10");
    EXPECT_TRUE(shop->IsSprSaldoValid(5));
    exec("UPDATE CommonSpr SET CurrentSaldoV = 9 WHERE Id = 5");
    EXPECT_FALSE(shop->IsSprSaldoValid(5));
    exec("UPDATE CommonSpr SET CurrentSaldo = 0, CurrentSaldoV = 0 WHERE Id = 5");
    EXPECT_TRUE(shop->RecalcSprSaldo(5));
    EXPECT_EQ(shop->GetCurrentSaldo(5), money("125"));
    EXPECT_EQ(shop->GetCurrentSaldoV(5), money("10"));
    EXPECT_TRUE(shop->IsSprSaldoValid(0));
}

TEST_F(ShopSaldoTest, TheCheckToleratesOneKopeckAndRepairsLargerDifferences) {
    documentsOfRecord5();
    struct Case {
        const char* Stored;
        bool Suspect;
    };
    for (const Case& c : {Case{"125.01", false}, Case{"124.99", false}, Case{"125.02", true}}) {
        exec("DELETE FROM CommonSpr");
        record(5, 3, "Поставщик", "100", c.Stored, "10");
        std::string file;
        shop->CheckCurrentSaldo(false, file);
        const std::string protocol = text(file);
        EXPECT_NE(protocol.find("Обнаружено ошибок: " + std::string(c.Suspect ? "1" : "0")), std::string::npos)
            << c.Stored << "\n" << protocol;
        EXPECT_EQ(saldo(5), c.Suspect ? "125" : c.Stored) << c.Stored;
        if (c.Suspect) {
            EXPECT_NE(protocol.find("Поставщик" + std::string(28, ' ') + "125.02" + std::string(7, ' ') + "125.00"),
                      std::string::npos)
                << protocol;
        }
        EXPECT_TRUE(file.starts_with(shop->LogDir + "KASSA1")) << file;
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(ShopSaldoTest, ADifferenceOfOtherDocumentKindsIsNoErrorAndARefusedRepairChangesNothing) {
    documentsOfRecord5();
    document(5, 5, 0, "40", "0", "0", 1, 0, 3);  // counted by the all-records pass only
    record(5, 3, "Поставщик", "100", "125", "10");
    record(6, 3, "Покупатель", "0", "7");
    std::string file;
    answer = 2;
    shop->CheckCurrentSaldo(true, file);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Найдено 1 ошибок. Исправлять ?");
    EXPECT_EQ(saldo(5), "125");
    EXPECT_EQ(saldo(6), "7");
    const std::string protocol = text(file);
    EXPECT_EQ(protocol.find("Поставщик"), std::string::npos) << protocol;
    EXPECT_NE(protocol.find("Покупатель" + std::string(29, ' ') + "7.00" + std::string(13, ' ')), std::string::npos)
        << protocol;
}

TEST_F(ShopSaldoTest, ARecordAnotherWorkstationIsPostingToIsNotOverwritten) {
    documentsOfRecord5();
    record(5, 3, "Поставщик", "100", "0", "0");
    qx::db::Attachment other = db->attachAnother();
    {
        qx::db::Transaction posting(other);
        qx::db::Statement add(other, "UPDATE CommonSpr SET CurrentSaldo = CurrentSaldo + 7 WHERE Id = 5");
        add.execute(posting);
        EXPECT_FALSE(shop->RecalcSprSaldo(5));
        posting.commit();
    }
    EXPECT_EQ(saldo(5), "7");
    EXPECT_TRUE(shop->RecalcSprSaldo(5));
    EXPECT_EQ(saldo(5), "125");
}

class LinkedRowsTest : public ShopSaldoTest {
protected:
    void SetUp() override {
        ShopSaldoTest::SetUp();
        // Sale 10: row 101 of 4 pieces for 100, row 102 of 0 pieces. Returns
        // (posted) took 1 and 0.5 pieces of row 101; a draft return and a
        // customer order took more.
        document(10, 0, 0, "0", "0", "0");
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
    EXPECT_EQ(value("SELECT KolBack FROM Doc WHERE Id = 101").asDouble(), 3);

    EXPECT_TRUE(shop->CheckLinkedRowsKol(10, true, "Back"));
    EXPECT_EQ(value("SELECT KolBack FROM Doc WHERE Id = 101").asDouble(), 1.5);
    EXPECT_EQ(value("SELECT KolBack FROM Doc WHERE Id = 102").asDouble(), 0);
    EXPECT_EQ(value("SELECT SummaBack FROM Main WHERE Id = 10").asString(), "37.5");
    EXPECT_TRUE(shop->CheckLinkedRowsKol(10, false, "Back"));
}

TEST_F(LinkedRowsTest, ADocumentWithoutRowsComparesItsSumWithZero) {
    document(14, 0, 0, "0", "0", "0");
    EXPECT_TRUE(shop->CheckLinkedRowsKol(14, false, "Back"));
    exec("UPDATE Main SET SummaBack = 1 WHERE Id = 14");
    EXPECT_FALSE(shop->CheckLinkedRowsKol(14, false, "Back"));
    EXPECT_THROW(shop->CheckLinkedRowsKol(14, false, "Back = 0 OR 1"), std::invalid_argument);
}

} // namespace
