/*
 * Tests the functions behind the attribute entries without a window: choosing which ids a command
 * works on, swapping statuses and building the search query. The ids chosen by ChooseWorkList are
 * fed to ChangeSprAttrStatus, and statuses() reads the outcome back as one string in id order.
 */
#include "references/SprAttr.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

namespace {

class SprAttrTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        exec("DELETE FROM SprAttr");
        // Kind 8 repeats the name Альфа, so a query that ignored the kind would return one name
        // too many.
        for (const auto& [id, kind, name, st] : {std::tuple{1, 7, "Альфа", 0}, {2, 7, "Бета", -1}, {3, 7, "Гамма", 0},
                                                 {4, 7, "Дельта", -1}, {5, 8, "Альфа", 0}})
            exec("INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name, Status) VALUES (:Id, :K, 0, :N, :S)",
                 {{"Id", id}, {"K", kind}, {"N", std::string(name)}, {"S", st}});
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
    }
    static std::string statuses() {
        return value("SELECT LIST(Status, ',') FROM (SELECT Status FROM SprAttr WHERE IdTypeSpr = 7 ORDER BY Id)")
            .asString();
    }

    TShop shop;
    TUser user;
};

TEST_F(SprAttrTest, TheWorkListOfABatchCommand) {
    struct Case {
        int Current;
        std::vector<int> Marked;
        int Answer;
        std::vector<int> Ids;
    };
    // Answer 1 takes the current id, 2 the marked ids in marking order without zeros, 3 nothing.
    // With no marks the current id is used, unless it is 0.
    const Case cases[] = {
        {3, {}, 0, {3}},          {0, {}, 0, {}},           {3, {4, 1, 0, 2}, 1, {3}},
        {3, {4, 1, 0, 2}, 2, {4, 1, 2}}, {3, {4, 1}, 3, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseWorkList(c.Current, c.Marked, c.Answer), c.Ids) << c.Answer;
}

TEST_F(SprAttrTest, EachMarkedEntrySwapsItsOwnStatus) {
    EXPECT_EQ(ChangeSprAttrStatus(shop, user, {1, 2}), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора"});
    EXPECT_EQ(statuses(), "0,-1,0,-1");
    user.Rights.SetText("364=,4,\r\n");
    // From 0,-1,0,-1 the ids 1, 2 and 4 swap and 3 stays, giving -1,0,0,0; the result is the
    // number of entries changed.
    EXPECT_EQ(ChangeSprAttrStatus(shop, user, ChooseWorkList(3, {1, 2, 4}, 2)), 3);
    EXPECT_EQ(statuses(), "-1,0,0,0");
    EXPECT_EQ(ChangeSprAttrStatus(shop, user, ChooseWorkList(3, {1, 2, 4}, 1)), 1);
    EXPECT_EQ(statuses(), "-1,0,-1,0");
}

TEST_F(SprAttrTest, TheEntriesOfADictionaryAndTheirSearch) {
    auto names = [](const TSqlCondition& q) {
        TReadQuery r;
        r.SetSQLConnection(conn);
        r.SetSQL(q.Text);
        for (const auto& [n, v] : q.Params) r.ParamByName(n) = v;
        std::string all;
        for (const auto& row : r.OpenRows().Rows) all += row[3].asString() + ";";
        return all;
    };
    EXPECT_EQ(names(SprAttrRowsQuery(7, "")), "Альфа;Бета;Гамма;Дельта;");
    EXPECT_EQ(names(SprAttrRowsQuery(7, "г")), "Гамма;");
    // The leading * lets other letters come first, so ет is found inside Бета.
    EXPECT_EQ(names(SprAttrRowsQuery(7, "*ет")), "Бета;");
    EXPECT_EQ(names(SprAttrRowsQuery(8, "")), "Альфа;");
}

} // namespace
