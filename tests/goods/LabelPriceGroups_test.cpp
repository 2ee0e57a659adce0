// Price groups of goods: joining marked items into the largest group they
// have (or a new one) and clearing it, each logged per item, in one step.

#include "goods/LabelPriceGroups.h"

#include "GoodsFixture.h"

#include <gtest/gtest.h>

namespace {

class LabelPriceGroupsTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {"INSERT INTO Label (Id, Code, FullName, IdPriceGroup) VALUES (801, 'G1', 'Один', 5)",
                                "INSERT INTO Label (Id, Code, FullName, IdPriceGroup) VALUES (802, 'G2', 'Два', 9)",
                                "INSERT INTO Label (Id, Code, FullName, IdPriceGroup) VALUES (803, 'G3', 'Три', 0)",
                                "INSERT INTO Label (Id, Code, FullName) VALUES (804, 'G4', 'Четыре')",
                                "INSERT INTO Label (Id, Code, FullName) VALUES (805, 'G5', 'Пять')"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    static int64_t groupOf(int Id) {
        return value("SELECT COALESCE(IdPriceGroup, 0) FROM Label WHERE Id = " + std::to_string(Id)).asInt64();
    }
};

TEST_F(LabelPriceGroupsTest, JoiningTakesTheLargestGroupOrANewOneAndClearingSetsZero) {
    TLabelPriceGroups groups(*shop);
    EXPECT_EQ(groups.Join({801, 802, 803}), 9);
    for (int id : {801, 802, 803}) EXPECT_EQ(groupOf(id), 9) << id;
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE TableName = 'LABEL' AND IdAction = 1 AND "
                    "Prim = 'Изменение ценовой группы' AND IdDoc IN (801, 802, 803)")
                  .asInt64(),
              3);
    // None of them in a group: a new number for both.
    const int fresh = groups.Join({804, 805});
    EXPECT_GT(fresh, 9);
    EXPECT_EQ(groupOf(804), fresh);
    EXPECT_EQ(groupOf(805), fresh);
    EXPECT_TRUE(groups.Clear({802, 804}));
    EXPECT_EQ(groupOf(802), 0);
    EXPECT_EQ(groupOf(804), 0);
    EXPECT_EQ(groupOf(805), fresh);
    EXPECT_EQ(groups.Join({}), 0);
}

} // namespace
