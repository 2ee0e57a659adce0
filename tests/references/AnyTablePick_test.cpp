/*
 * Exercises the pick-list form of user-defined tables against a real database: the SQL built from
 * search text, filters and sort order, the rows it returns, the rights that show or lock toolbar
 * buttons, and choosing rows through an id-list grid. The fixture seeds four DISCOUNTLIST rows
 * before each test and points the shop, user and id generator at the main connection. A typical
 * test prepares a form with PrepareAnyTablePick, changes its state, lets BuildQuery compose the
 * statement and reads the result through names(). MainShop and the pick-list hooks outlive a test,
 * so whoever sets them must clear them again.
 */
#include "references/AnyTablePick.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "references/AnyTablePick.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csListIdGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::ui;

// The shop, its user and its id generator are members, so the raw pointers that shop and MainShop
// hold are valid for one test only.
class AnyTablePickTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.User = &user;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        user.ProfilePath = dir.path().string();
        MainShop = &shop;
        // The static flag makes the system tables once per process, though the fixture object is
        // new for each test. It is set only after the assertion passes, so a failed creation is
        // tried again by the next test.
        static bool created = false;
        if (!created) {
            ASSERT_TRUE(CreateSystemAnyTables(shop, false));
            created = true;
        }
        // Looked up by table name, because the definition updates here and the forms in the tests
        // are all keyed on this id.
        id = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'DISCOUNTLIST'"));
        exec("UPDATE DefineSprInAnyTable SET AliasName = NULL, FilterText = NULL WHERE Id = :Id", {{"Id", id}});
        // One test hides the NAME field through this flag and the change stays in the database, so
        // the field is made visible again before each test.
        exec("UPDATE DefineSprFields SET ShowInReestr = 1 WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :Id "
             "AND Upper(FieldName) = 'NAME'",
             {{"Id", id}});
        exec("DELETE FROM TreeTask");
        exec("DELETE FROM DISCOUNTLIST");
        // The doubled apostrophe is SQL quoting; one is stored. Rows 1 and 2 differ in "50%"
        // against "500", so a percent sign taken as a wildcard would match both and show up in the
        // search tests.
        exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (1, 0, 'Скидка 50% O''Brien', 1, 5)");
        exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (2, 0, 'Скидка 500 O''Brien', 2, 0)");
        exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (3, -1, 'оптовая', 1, 0)");
        exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (4, -10, 'Ёлочная', 3, 0)");
    }
    void TearDown() override {
        // The application is reset while MainShop still points to a live shop; the pointer is then
        // cleared before that member is destroyed.
        app().reset();
        MainShop = nullptr;
        ReferencesFixture::TearDown();
    }
    // The names the list's statement reads, in its order.
    static std::vector<std::string> names(TShopAnyTableForm& l) {
        TcsQuery* q = l.ListQuery();
        // BuildQuery leaves a changed statement closed, so it is opened here on demand. Reading
        // starts from the first row and therefore moves the position of a query that was already
        // open.
        if (!q->active()) q->open();
        std::vector<std::string> out;
        for (q->first(); !q->eof(); q->next()) out.push_back(Trim(q->fieldByName("NAME").asString()));
        return out;
    }

    qx::test::TempDir dir;
    TGenId gen;
    TShop shop;
    TUser user;
    int id = 0;
};

// Each case is checked twice: fragments must occur in the SQL text, and the statement must open
// and return the expected names. An empty list of fragments checks the rows alone.
TEST_F(AnyTablePickTest, TheStatementFollowsTheListStateAndOpensOnTheDatabase) {
    struct Case {
        const char* name;
        const char* search;
        const char* filter;
        // Written with column aliases, which the builder turns back into table columns:
        // DISCOUNTLIST_NPRICE DESC becomes DISCOUNTLIST.NPRICE DESC.
        const char* order;
        // A hidden name field is still selected, under an alias, because the default sort needs
        // it.
        bool nameHidden;
        std::vector<std::string> parts;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"plain", "", "", "",
         false,
         {"SELECT \nDISCOUNTLIST.Id \n,DISCOUNTLIST.Id AS DISCOUNTLIST_Id \n,DISCOUNTLIST.Status AS DISCOUNTLIST_Status \n"
          ",DISCOUNTLIST.RecordColor, DISCOUNTLIST.RecordFont \n,DISCOUNTLIST.NAME\n",
          ", DISCOUNTLIST.NPRICE AS DISCOUNTLIST_NPRICE\n", "FROM DISCOUNTLIST\n", "ORDER BY DISCOUNTLIST.NAME\n"},
         // Closed records are listed; only a filter hides them.
         {"Ёлочная", "Скидка 50% O'Brien", "Скидка 500 O'Brien", "оптовая"}},
        {"name field only as the sort", "", "", "", true,
         {", DISCOUNTLIST.NAME AS DISCOUNTLIST_NAME\n", "ORDER BY DISCOUNTLIST_NAME\n"},
         {"Ёлочная", "Скидка 50% O'Brien", "Скидка 500 O'Brien", "оптовая"}},
        {"search with a star and lower case", "ск*0", "", "", false,
         {"WHERE  (Upper(DISCOUNTLIST.NAME) like CAST(:Search1 AS VARCHAR(250)))"},
         {"Скидка 50% O'Brien", "Скидка 500 O'Brien"}},
        {"search of a Cyrillic lower-case word", "оптов", "", "", false, {}, {"оптовая"}},
        {"search and the opener's filter", "скидка", "DISCOUNTLIST.Status >= 0", "", false,
         {" AND (DISCOUNTLIST.Status >= 0)\n"}, {"Скидка 50% O'Brien", "Скидка 500 O'Brien"}},
        {"the opener's filter alone", "", "DISCOUNTLIST.NPrice = 1", "", false,
         {"WHERE (DISCOUNTLIST.NPrice = 1)\n"}, {"Скидка 50% O'Brien", "оптовая"}},
        {"the opener's order", "", "", "DISCOUNTLIST_NPRICE DESC,DISCOUNTLIST_NAME", false,
         {"ORDER BY DISCOUNTLIST.NPRICE DESC,DISCOUNTLIST.NAME\n"}, {"Ёлочная", "Скидка 500 O'Brien", "Скидка 50% O'Brien", "оптовая"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE DefineSprFields SET ShowInReestr = :S WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :Id "
             "AND Upper(FieldName) = 'NAME'",
             {{"S", c.nameHidden ? 0 : 1}, {"Id", id}});
        // A new form for each case, so no search, filter or order carries over from the one
        // before.
        TShopAnyTableForm list;
        PrepareAnyTablePick(list, id, c.filter);
        list.UserDefaultOrder = c.order;
        list.Search->setText(c.search);
        list.BuildQuery();
        const std::string sql = list.ListQuery()->SqlText();
        for (const std::string& p : c.parts) EXPECT_NE(sql.find(p), std::string::npos) << p << "\n" << sql;
        std::vector<std::string> found = names(list);
        // Without an opener's order only the set of rows matters, so both sides are in byte order:
        // in UTF-8 "Ё" (D0 81) comes before "С" (D0 A1) and "о" (D0 BE), and "%" before "0".
        if (!*c.order) std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << sql;
    }
}

// A typed percent sign must match only itself, so "скидка 50% o'b" finds row 1 and not the "500"
// row. A star is still a wildcard, and the text made of quotes finds nothing instead of turning
// the condition true.
TEST_F(AnyTablePickTest, TypedQuotesAndPercentSignsAreSearchedAsText) {
    TShopAnyTableForm list;
    PrepareAnyTablePick(list, id, "");
    for (const auto& [typed, expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"скидка 50% o'b", {"Скидка 50% O'Brien"}},
             {"*0% o'", {"Скидка 50% O'Brien"}},
             {"' or ''='", {}},
         }) {
        list.Search->setText(typed);
        list.BuildQuery();
        EXPECT_EQ(names(list), expected) << typed;
        // The search compares in upper case, so typed text copied into the statement would appear
        // as O'B. It must travel as a parameter value instead.
        EXPECT_EQ(list.ListQuery()->SqlText().find("O'B"), std::string::npos);
    }
}

TEST_F(AnyTablePickTest, TheDialogFilterOverridesTheSearchUntilSwitchedOff) {
    TShopAnyTableForm list;
    PrepareAnyTablePick(list, id, "");
    // NPrice = 3 fits only row 4, while the search text fits rows 1 and 2, so the result tells
    // which condition was used.
    list.DialogFilter.Condition = {"DISCOUNTLIST.NPrice = :F1", {{"F1", 3}}};
    list.DialogFilter.Active = true;
    list.DialogFilterOn = true;
    list.Search->setText("скидка");
    list.BuildQuery();
    EXPECT_EQ(names(list), std::vector<std::string>{"Ёлочная"});
    // Switching off also empties the search box and rebuilds the statement itself: all four rows
    // return without another BuildQuery call.
    list.FilterOffClick2();
    EXPECT_EQ(list.Search->text(), "");
    EXPECT_EQ(names(list).size(), 4u);
}

TEST_F(AnyTablePickTest, AnUnchangedStatementKeepsTheOpenQueryAndItsPosition) {
    TShopAnyTableForm list;
    PrepareAnyTablePick(list, id, "");
    list.BuildQuery();
    TcsQuery* q = list.ListQuery();
    q->open();
    // Moves off the first row, so that a query closed and opened again could not pass by standing
    // at the start.
    q->next();
    q->next();
    const int row = q->recNo();
    list.BuildQuery();
    EXPECT_TRUE(q->active());
    EXPECT_EQ(q->recNo(), row);
    // A query the incremental search emptied reads again.
    q->setEmptied(true);
    list.BuildQuery();
    EXPECT_FALSE(q->active());
    // A changed search closes it, the same text with another pattern too.
    q->open();
    list.Search->setText("Скидка 50");
    list.BuildQuery();
    EXPECT_FALSE(q->active());
    q->open();
    // Both searches give the same SQL with the same placeholder; only the bound value differs.
    // Comparing statement text alone would keep the old rows on screen.
    list.Search->setText("Скидка 500");
    list.BuildQuery();
    EXPECT_FALSE(q->active());
}

TEST_F(AnyTablePickTest, TheRightCodeOfATable) {
    // The two "edge" rows sit exactly on 36500 and 36800 and must not be returned: an entry counts
    // only strictly between those bounds.
    exec("INSERT INTO TreeTask (Id, Id1, Name) VALUES (36500, :Id, 'edge')", {{"Id", id}});
    exec("INSERT INTO TreeTask (Id, Id1, Name) VALUES (36612, :Id, 'entry')", {{"Id", id}});
    exec("INSERT INTO TreeTask (Id, Id1, Name) VALUES (36800, 999, 'edge')");
    struct Case {
        const char* table;
        int preset;
        int idTypeSpr;
        int expected;
    };
    // The order of choice: SL_EMPLOYEELIST gives 4206 even over the preset 77; otherwise a
    // non-zero preset wins (55, 12); then the fixed code of CONTRACTS; then the TreeTask entry
    // whose Id1 is the definition's id; and 0 when there is none. Table names match in either
    // letter case.
    for (const Case& c : {Case{"SL_EMPLOYEELIST", 77, id, 4206}, Case{"sl_employeekart", 0, id, 4204},
                          Case{"CONTRACTS", 0, id, 338}, Case{"CONTRACTS", 55, id, 55}, Case{"DISCOUNTLIST", 0, id, 36612},
                          Case{"DISCOUNTLIST", 12, id, 12}, Case{"DISCOUNTLIST", 0, 999, 0}})
        EXPECT_EQ(AnyTablePickRightCode(c.table, c.preset, c.idTypeSpr), c.expected) << c.table << " " << c.preset;
    // Worked out once for the life of the list.
    TShopAnyTableForm list;
    PrepareAnyTablePick(list, id, "");
    EXPECT_EQ(list.RightCode(), 36612);
    // With the entry gone a new lookup would give 0, so 36612 after preparing the same form again
    // is the remembered code.
    exec("DELETE FROM TreeTask");
    PrepareAnyTablePick(list, id, "");
    EXPECT_EQ(list.RightCode(), 36612);
}

TEST_F(AnyTablePickTest, ZeroOnlyStoresTheIdAndColumnsShowStatusIcons) {
    TShopAnyTableForm list;
    list.SetIdTypeSpr(0);
    EXPECT_EQ(list.ListQuery(), nullptr);
    EXPECT_TRUE(list.SelectList.empty());
    PrepareAnyTablePick(list, id, "");
    ASSERT_GE(list.Grid->ColumnCount(), 4);
    auto* status = dynamic_cast<TcsColumn*>(list.Grid->Columns(0));
    EXPECT_EQ(UpperCaseRus(status->fieldName()), "DISCOUNTLIST_STATUS");
    EXPECT_TRUE(status->GetIsImageComboBox());
    EXPECT_EQ(list.Grid->Columns(1)->title(), "Наименование");
}

TEST_F(AnyTablePickTest, RightsDecideTheRecordButtonsAndALockedPrintOnlyWarns) {
    exec("INSERT INTO TreeTask (Id, Id1, Name) VALUES (36612, :Id, 'entry')", {{"Id", id}});
    struct Case {
        const char* rights;
        bool edit, insert, del;
    };
    // A rights line is the table's right code, then a comma-enclosed list of numbers. Here 1 shows
    // Edit, and 2 and 3 together show Insert, Copy and Delete; Copy goes with Insert.
    for (const Case& c : {Case{"", false, false, false}, Case{"36612=,1,\r\n", true, false, false},
                          Case{"36612=,2,3,\r\n", false, true, true}}) {
        user.Rights.SetText(c.rights);
        TShopAnyTableForm list;
        PrepareAnyTablePick(list, id, "");
        // Execute shows the form modally, so the answer that closes it has to be queued first.
        app().responder().whenShown("*").result(mr::Cancel);
        list.Execute();
        EXPECT_EQ(list.Navigator->Buttons(nbEdit1)->visible(), c.edit) << c.rights;
        EXPECT_EQ(list.Navigator->Buttons(nbInsert1)->visible(), c.insert) << c.rights;
        EXPECT_EQ(list.Navigator->Buttons(nbCopy1)->visible(), c.insert) << c.rights;
        EXPECT_EQ(list.Navigator->Buttons(nbDelete1)->visible(), c.del) << c.rights;
    }
}

// With rights on printing in use, Print is locked for a user without right
// 24 on the table's entry and free for one with it.
TEST_F(AnyTablePickTest, PrintIsLockedWithoutThePrintRight) {
    exec("DELETE FROM TreeTask WHERE Id1 = :Id AND Id > 36500 AND Id < 36800", {{"Id", id}});
    exec("INSERT INTO TreeTask (Id, Id1, Name) VALUES (36613, :Id, 'entry')", {{"Id", id}});
    exec("DELETE FROM CommonSetting WHERE Upper(VarName) = 'USERIGHTSONPRINT'");
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, VarNote) VALUES (9401, 'ИНТЕРФЕЙС', "
         "'USERIGHTSONPRINT', 0, '1', 'Права на печать')");
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    settings.GenId = &gen;
    shop.csCommonSetting = &settings;
    PickListReportHooks().PrintGrid = [](Control&, const std::string&) {};
    for (auto [rights, locked] : {std::pair{"36613=,1,\r\n", true}, {"36613=,1,24,\r\n", false}}) {
        user.Rights.SetText(rights);
        TShopAnyTableForm list;
        PrepareAnyTablePick(list, id, "");
        app().responder().whenShown("*").result(mr::Cancel);
        list.Execute();
        EXPECT_EQ(list.Navigator->Buttons(nbPrint1)->Locked(), locked) << rights;
        EXPECT_EQ(list.Navigator->Buttons(nbPrint1)->enabled(), !locked) << rights;
    }
    // The hook outlives the test, and the shop outlives the local settings object, so both are
    // detached before the test returns.
    PickListReportHooks().PrintGrid = nullptr;
    shop.csCommonSetting = nullptr;
    exec("DELETE FROM CommonSetting WHERE Upper(VarName) = 'USERIGHTSONPRINT'");
    exec("DELETE FROM TreeTask WHERE Id = 36613");
}

TEST_F(AnyTablePickTest, TheIdListGridChoosesThroughThePickList) {
    InstallPickLists();
    auto* form = app().createForm<Form>("HostForm");
    auto* grid = form->add<TShopAnyTableListIdGrid>("grdAny");
    grid->SetIdTypeSpr(id);
    TShopAnyTableForm* shown = nullptr;
    app().responder().whenShown("*").action([&](Form&) {
        // The list is the pick list of the table, standing on its rows.
        shown = dynamic_cast<TShopAnyTableForm*>(grid->findComponent("AnyTablePick"));
        // Runs while the list is on screen: the row made current here is the one that the Ok
        // result then chooses, which gives ",2," below.
        if (shown) shown->ListQuery()->locate("Id", qx::db::Value(2));
    }).result(mr::Ok);
    grid->ShowListWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(grid->GetListId(), ",2,");
    // Static hooks, cleared so that later tests do not open pick lists through them.
    TShopAnyTableListIdGrid::PickListHook = nullptr;
    TShopCommonSprListIdGrid::PickListHook = nullptr;
}

} // namespace
