/*
 * Takes DeleteSprAttr through a zero Id, a refused question and a deletion without a question,
 * checking the result, the rows and the action log.
 */
#include "trade/TradeCoreInstalled.h"
#include "trade/core/ShopSmallServicesFixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ShopSmallServicesTest, DeletingAnAttributeEntryAsksAndLogs) {
    exec("DELETE FROM SprAttr");
    exec("DELETE FROM DocAction");
    exec("INSERT INTO SprAttr (Id, IdTypeSpr, Name, Status) VALUES (7, 2, 'Росгосстрах', 0)");
    // Starts filled, so the empty text below shows that the call clears it even when nothing is
    // deleted.
    std::string error = "x";
    EXPECT_FALSE(DeleteSprAttr(*shop, 0, 2, error, true));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(boxes.empty());
    answer = 2;  // "Нет"
    EXPECT_FALSE(DeleteSprAttr(*shop, 7, 2, error, true));
    EXPECT_EQ(error, "");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SprAttr WHERE Id = 7").asInt64(), 1);
    // The prepared answer is still No, so success means that false skips the question.
    EXPECT_TRUE(DeleteSprAttr(*shop, 7, 2, error, false));
    EXPECT_EQ(value("SELECT COUNT(*) FROM SprAttr WHERE Id = 7").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 7 AND IdAction = 3").asInt64(), 1);
}

} // namespace
