#include "trade/core/TypeOperSetting.h"

#include "TypeOperSettingFixture.h"
#include "core/data/SelectRows.h"

namespace {

TEST_F(TypeOperSettingTest, ListStatementBindsTheSearchTextAndAddsTheFilters) {
    addObject(1, "01", "O'Brien");
    addObject(2, "02", "Склад", ", IdSpr, IdSettingGroup", ", 7, 3");
    addObject(3, "03", "Закрытый", ", IdSpr", ", 0");
    exec("UPDATE Type_oper SET Status = -1 WHERE Id = 3");

    struct Case {
        TTypeOperListFilter filter;
        std::vector<int> ids;
    };
    std::vector<Case> cases = {
        {{.Search = "o'b"}, {1}},
        {{.Search = "x' OR 1=1 --"}, {}},
        {{.IdSpr = 7}, {1, 2, 3}},
        {{.IdSpr = 7, .HideClosed = true}, {1, 2}},
        {{.IdSettingGroup = 3}, {2}},
        {{.Search = "с", .SortField = "Name"}, {2}},
    };
    for (const Case& c : cases) {
        const TSqlCondition sql = BuildTypeOperListSql(c.filter);
        EXPECT_EQ(sql.Text.find('\''), std::string::npos) << sql.Text;
        const TSelectedRows rows = SelectRows(MainConnectionName, sql.Text, sql.Params);
        std::vector<int> ids;
        for (size_t r = 0; r < rows.Rows.size(); ++r) ids.push_back(int(rows.Field(r, "Id").asInt64()));
        EXPECT_EQ(ids, c.ids) << sql.Text;
    }
}

TEST_F(TypeOperSettingTest, GoodsObjectsNeedAGroupAndTheirOwnSectionsReference) {
    addObject(1, "01", "Склад 1", ", Has_row, IdShop, Type_spr", ", 1, 1, 9");
    std::vector<std::string> warnings;
    std::string error;
    TTypeOperPostRow row{.Id = 2, .Code = "02", .Name = "Склад 2", .Has_row = 1, .IdShop = 1, .Type_spr = 9};
    EXPECT_FALSE(CheckTypeOperPost(*shop, row, warnings, error));
    EXPECT_EQ(error, "Справочник секций не может быть одинаковым для нескольких объектов учета ТМЦ");
    EXPECT_EQ(GoodsObjectOfTypeSpr(*shop, 9, 2), "Склад 1");

    row.Type_spr = 10;
    row.IdShop = 0;
    EXPECT_FALSE(CheckTypeOperPost(*shop, row, warnings, error));
    EXPECT_EQ(error, "Внимание!!! Необходимо задать группу объектов учета");

    // A sums-only object may share any reference; blanks only warn.
    TTypeOperPostRow sums{.Id = 3, .Code = "", .Name = "", .Has_row = 0, .Type_spr = 9, .TypeKontragent = 3};
    warnings.clear();
    EXPECT_TRUE(CheckTypeOperPost(*shop, sums, warnings, error));
    EXPECT_EQ(warnings.size(), 3u);
}

TEST_F(TypeOperSettingTest, OneRegisterGetsOneGroupWithTwelveTasks) {
    addObject(5, "05", "Касса", ", ShowInReestr, Make2Reestr", ", 1, 0");
    EXPECT_TRUE(TypeOperNeedsRights(*shop, 5));
    CreateTypeOperRights(*shop, 5);
    const int idRights = intValue("SELECT IdRights FROM Type_oper WHERE Id = 5");
    EXPECT_TRUE((idRights >= 201 && idRights <= 299) || (idRights >= 2001 && idRights <= 2999)) << idRights;
    EXPECT_EQ(intValue("SELECT Parent FROM TreeTask WHERE Id = " + std::to_string(idRights)), 2);
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = " + std::to_string(idRights)).asString(), "Касса");
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM TreeTask WHERE Parent = " + std::to_string(idRights)), 12);
    EXPECT_FALSE(TypeOperNeedsRights(*shop, 5));

    // Two registers with only the outgoing one named: the single group goes,
    // the outgoing register gets its own.
    exec("UPDATE Type_oper SET Make2Reestr = 1, NameReestr2 = 'Расход кассы' WHERE Id = 5");
    CreateTypeOperRights(*shop, 5);
    EXPECT_EQ(intValue("SELECT IdRights FROM Type_oper WHERE Id = 5"), 0);
    EXPECT_EQ(intValue("SELECT IdRights1 FROM Type_oper WHERE Id = 5"), 0);
    const int idRights2 = intValue("SELECT IdRights2 FROM Type_oper WHERE Id = 5");
    EXPECT_GT(idRights2, 200);
    EXPECT_NE(idRights2, idRights);  // numbers are never handed out again
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM TreeTask WHERE Id = " + std::to_string(idRights) +
                       " OR Parent = " + std::to_string(idRights)),
              0);

    // A closed object is not offered a group.
    exec("UPDATE Type_oper SET Status = -1, NameReestr1 = 'Приход' WHERE Id = 5");
    EXPECT_FALSE(TypeOperNeedsRights(*shop, 5));

    DeleteTypeOperRights(*shop, 5);
    EXPECT_EQ(intValue("SELECT IdRights2 FROM Type_oper WHERE Id = 5"), 0);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM TreeTask WHERE Parent = " + std::to_string(idRights2)), 0);
}

TEST_F(TypeOperSettingTest, RightsNeedARegister) {
    addObject(6, "06", "Без реестра", ", ShowInReestr", ", 0");
    CreateTypeOperRights(*shop, 6);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Права определяются только для реестров документов");
    EXPECT_EQ(intValue("SELECT IdRights FROM Type_oper WHERE Id = 6"), 0);
}

TEST_F(TypeOperSettingTest, ACancelledSectionPickKeepsRowsInTheirSection) {
    addObject(1, "01", "Первый", ", IdSettingGroup", ", 4");
    addObject(2, "02", "Второй", ", IdSettingGroup", ", 4");
    EXPECT_FALSE(SetTypeOperSettingGroup(*shop, {1, 2}, std::nullopt));
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Type_oper WHERE IdSettingGroup = 4"), 2);
    EXPECT_TRUE(SetTypeOperSettingGroup(*shop, {1}, 6));
    EXPECT_EQ(intValue("SELECT IdSettingGroup FROM Type_oper WHERE Id = 1"), 6);
    EXPECT_EQ(intValue("SELECT IdSettingGroup FROM Type_oper WHERE Id = 2"), 4);
}

TEST_F(TypeOperSettingTest, AListLongerThanItsColumnIsRefused) {
    std::string warning;
    std::string list = ",";
    while (list.size() < 245) list += "12345,";
    EXPECT_TRUE(TypeOperListFits(*shop, "CorrOper", list, warning));
    list += "67890,";
    EXPECT_FALSE(TypeOperListFits(*shop, "CorrOper", list, warning));
    EXPECT_EQ(warning.rfind("Длина поля <Type_oper.CorrOper> 250. ", 0), 0u) << warning;
    EXPECT_EQ(TypeOperListActions().size(), 10u);
}

} // namespace
