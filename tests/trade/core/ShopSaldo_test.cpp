#include "trade/core/Shop.h"

#include "ShopSaldoFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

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

} // namespace
