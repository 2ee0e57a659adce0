/*
 * Deletes several objects in one batch: the one a document uses stays and its reason is reported,
 * the others go, together with their rights.
 */
#include "trade/TradeCoreInstalled.h"
#include "trade/core/TypeOperSettingFixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(TypeOperSettingTest, BatchDeletionKeepsObjectsThatDocumentsUse) {
    addObject(1, "01", "Первый", ", ShowInReestr", ", 1");
    addObject(2, "02", "Второй");
    addObject(3, "03", "Третий");
    CreateTypeOperRights(*shop, 1);
    // Read now, because the row holding it is gone after the deletion.
    const int idRights = intValue("SELECT IdRights FROM Type_oper WHERE Id = 1");
    exec("INSERT INTO Main (Id, IdType1, IdType2) VALUES (100, 2, 0)");

    std::string reason;
    EXPECT_FALSE(CheckTypeOperForDelete(*shop, 2, reason));
    EXPECT_EQ(reason, "Найдено 1 документов по этому объекту учета. Удаление невозможно");
    EXPECT_FALSE(CheckTypeOperForDelete(*shop, 0, reason));

    // A refusal does not stop the batch: object 2 gives the one error, while 1 before it and 3
    // after it are deleted, leaving one row.
    const std::vector<std::string> errors = DeleteTypeOpers(*shop, {1, 2, 3});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("IdTypeOper=2\t02\tВторой\tНайдено 1", 0), 0u) << errors[0];
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Type_oper"), 1);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM TreeTask WHERE Id = " + std::to_string(idRights) +
                       " OR Parent = " + std::to_string(idRights)),
              0);
}

} // namespace
