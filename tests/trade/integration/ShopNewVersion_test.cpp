/*
 * Runs the new-version step over a list of notes: known key words start their tasks and leave the
 * list, an unknown one stays pending.
 */
#include "trade/TradeCoreInstalled.h"
#include "trade/core/ShopNewVersionFixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(NewVersionTest, KeyWordsRunTheirTasksAndAreRemovedAsStored) {
    // Emptied so that a MAIN row found later comes from this run.
    exec("DELETE FROM SprConstraints");
    notes({"SprConstraints", "SOMETHING_ELSE", "platbank"});
    run();
    EXPECT_EQ(pending(), std::vector<std::string>{"SOMETHING_ELSE"});
    EXPECT_GT(value("SELECT COUNT(*) FROM SprConstraints WHERE TableName = 'MAIN'").asInt64(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("Внимание !!! Не забудьте скопировать новую форму платежного поручения"));
}

} // namespace
