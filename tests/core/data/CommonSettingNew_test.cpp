/*
 * Runs the settings editor's queries and its section delete against a real suite database, then
 * checks the texts of the value column without one. SetUp refills CommonSetting with the same five
 * rows before each database test, so a delete in one test can't disturb another. The query
 * builders return text plus parameters, and run binds these and reads back a single column.
 */
#include "core/data/CommonSettingNew.h"
#include "core/data/MainConnectionName.h"

#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"

#include "ConnectionFixture.h"

#include <gtest/gtest.h>

namespace {

class SettingsEditorTest : public SuiteDatabaseFixture {
protected:
    static void SetUpTestSuite() { OpenSuiteDatabase({}); }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }
    void SetUp() override {
        store.DatabaseName = MainConnectionName;
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM CommonSetting"));
        int id = 1;
        // Group 0 holds A and C, group 3 holds B, D and E. ЗАРПЛАТА has no row in group 0, which
        // tells the section lists apart.
        for (auto [section, name, group] : std::vector<std::tuple<const char*, const char*, int>>{
                 {"ПРАЙС", "A", 0}, {"ПРАЙС", "B", 3}, {"ПОЧТА", "C", 0}, {"ПОЧТА", "D", 3}, {"ЗАРПЛАТА", "E", 3}}) {
            ASSERT_TRUE(CommonQuery(MainConnectionName,
                                    "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarNote, IdSettingGroup) "
                                    "VALUES (:Id, :S, :N, 1, :N, :G)",
                                    {{"Id", qx::db::Value(id++)},
                                     {"S", qx::db::Value(section)},
                                     {"N", qx::db::Value(name)},
                                     {"G", qx::db::Value(group)}}));
        }
    }
    // The rows query leaves its Section parameter for the caller to fill; the sections query is
    // run without it, hence the null default.
    std::vector<std::string> run(const TSqlCondition& q, const char* column, const char* section = nullptr) {
        TcsViewQuery v;
        v.SetDatabaseName(MainConnectionName);
        v.SetSQL(q.Text);
        for (const auto& [name, value] : q.Params) v.ParamByName(name) = value;
        if (section) v.ParamByName("Section") = qx::db::Value(std::string(section));
        v.open();
        std::vector<std::string> out;
        for (; !v.eof(); v.next()) out.push_back(Trim(v[column].asString()));
        return out;
    }
    TcsCommonSetting store;
};

TEST_F(SettingsEditorTest, SectionsAndSettingsBySectionGroupAndFilter) {
    using V = std::vector<std::string>;
    EXPECT_EQ(run(SettingSectionsQuery(store, "", 0, ""), "SECTION"), (V{"ПОЧТА", "ПРАЙС"}));
    EXPECT_EQ(run(SettingSectionsQuery(store, "", 3, ""), "SECTION"), (V{"ЗАРПЛАТА", "ПОЧТА", "ПРАЙС"}));
    // The section is matched without regard to case.
    EXPECT_EQ(run(SettingSectionsQuery(store, "почта", 3, ""), "SECTION"), (V{"ПОЧТА"}));
    // The last argument is a piece of SQL condition. It drops B, the one group 3 row of ПРАЙС, so
    // that whole section disappears.
    EXPECT_EQ(run(SettingSectionsQuery(store, "", 3, "VarName <> 'B'"), "SECTION"), (V{"ЗАРПЛАТА", "ПОЧТА"}));
    EXPECT_EQ(run(SettingRowsQuery(store, 0, ""), "VARNAME", "ПРАЙС"), (V{"A"}));
    EXPECT_EQ(run(SettingRowsQuery(store, 3, ""), "VARNAME", "ПОЧТА"), (V{"D"}));
    // A quote in a section is only a value.
    EXPECT_TRUE(run(SettingSectionsQuery(store, "x' or '1'='1", 0, ""), "SECTION").empty());
}

TEST_F(SettingsEditorTest, DeletingASectionTakesOnlyTheRowsOfTheEditorsGroup) {
    std::string error;
    ASSERT_TRUE(DeleteSettingSection(store, "ПОЧТА", 3, "", error)) << error;
    EXPECT_TRUE(store.Changed);
    using V = std::vector<std::string>;
    // D, in group 3, is gone, while C survives because it belongs to group 0.
    EXPECT_EQ(run(SettingRowsQuery(store, 0, ""), "VARNAME", "ПОЧТА"), (V{"C"}));
    // A filter that matches no row still counts as success and deletes nothing.
    ASSERT_TRUE(DeleteSettingSection(store, "ПРАЙС", 0, "VarName = 'X'", error));
    EXPECT_EQ(run(SettingRowsQuery(store, 0, ""), "VARNAME", "ПРАЙС"), (V{"A"}));
    // A blank section name is refused.
    EXPECT_FALSE(DeleteSettingSection(store, " ", 0, "", error));
}

TEST(SettingsEditorTexts, TheValueColumnShowsWhatEachKindShows) {
    // Kind 13 gives 21 asterisks for a six-letter value, so the length isn't shown either.
    EXPECT_EQ(SettingDisplayText(13, std::nullopt, std::string("secret")), std::string(21, '*'));
    // For kind 6 an empty text is shown as it is, whereas kind 1 below falls back to the value.
    EXPECT_EQ(SettingDisplayText(6, std::string(""), std::string("2")), "");
    EXPECT_EQ(SettingDisplayText(1, std::string(""), std::string("abc")), "abc");
    EXPECT_EQ(SettingDisplayText(9, std::string("строка 1 ..."), std::nullopt), "строка 1 ...");
    EXPECT_EQ(SettingDisplayText(1, std::nullopt, std::nullopt), "");
    // Several lines shrink to the first one plus " ..."; a single line stays whole.
    EXPECT_EQ(SettingMemoVarText({"строка 1", "строка 2", "строка 3"}), "строка 1 ...");
    EXPECT_EQ(SettingMemoVarText({"одна"}), "одна");
    EXPECT_EQ(SettingKindNames().size(), 14u);
    EXPECT_EQ(SettingKindNames()[13], "Пароль");
}

} // namespace
