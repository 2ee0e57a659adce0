/*
 * Takes kinds of movement through the life of their rights. CreateMovesRights gives kinds 1 and 2
 * a code and a group in the rights tree, DeleteMovesList drops the kinds without documents, and
 * DeleteMovesRights strips the one that stayed. The test is a single sequence, so each step relies
 * on the rows left by the one before.
 */
#include "trade/TradeCoreInstalled.h"
#include "trade/core/MovesSettingFixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(MovesSettingTest, RightsGroupsDeletionAndBatchDeletion) {
    addKind(1, "Приход", ", IgnoreRedKolSetting, EditCena1, EditCena2", ", 2, 2, 0");
    addKind(2, "Расход");
    addKind(3, "Возврат");
    CreateMovesRights(*shop, {1, 2});
    const int idRights = intValue("SELECT IdRights FROM Moves WHERE Id = 1");
    EXPECT_GT(idRights, 100);
    EXPECT_EQ(intValue("SELECT Parent FROM TreeTask WHERE Id = " + std::to_string(idRights)), 1);
    const TSelectedRows tasks = SelectRows(MainConnectionName, "SELECT TypeOper FROM TreeTask WHERE Parent = :P ORDER BY Id",
                                           {{"P", qx::db::Value(idRights)}});
    std::vector<int> order;
    for (const auto& row : tasks.Rows) order.push_back(int(row[0].asInt64()));
    // The expected tasks come from the same 2, 2, 0 that kind 1 was added with; both the codes and
    // their order by Id must agree.
    EXPECT_EQ(order, MovesRightsTasks(2, 2, 0));
    EXPECT_EQ(order.size(), 18u);
    EXPECT_GT(intValue("SELECT IdRights FROM Moves WHERE Id = 2"), 100);
    // The administrator's account may use the new registers at once.
    TRights admin(SelectOneValue(MainConnectionName, "SELECT UserRight FROM Users WHERE Id = 1").asString());
    EXPECT_TRUE(CodeInCommaText(admin.Value("1"), std::to_string(idRights))) << admin.Text();
    EXPECT_TRUE(CodeInCommaText(admin.Value(std::to_string(idRights)), "2")) << admin.Text();

    // One document holds kind 2. Kinds 1 and 3 are still deleted in the same call, so one refusal
    // does not undo the rest.
    exec("INSERT INTO Main (Id, IdMoves) VALUES (1, 2)");
    const std::vector<std::string> errors = DeleteMovesList(*shop, {1, 2, 3});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "IdMoves=2\tРасход\tНайдено 1 документов по этому виду движения. Удаление невозможно");
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Moves"), 1);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM TreeTask WHERE Id = " + std::to_string(idRights) + " OR Parent = " +
                       std::to_string(idRights)),
              0);

    // Read before the deletion, which sets the column to 0 and would leave no code to look the
    // children up by.
    const int idRights2 = intValue("SELECT IdRights FROM Moves WHERE Id = 2");
    DeleteMovesRights(*shop, 2);
    EXPECT_EQ(intValue("SELECT IdRights FROM Moves WHERE Id = 2"), 0);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM TreeTask WHERE Parent = " + std::to_string(idRights2)), 0);
}

} // namespace
