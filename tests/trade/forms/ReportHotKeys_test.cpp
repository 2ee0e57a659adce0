/*
 * Checks how reports with a hot key become items of a submenu in a popup menu. Rows of ListReports
 * are read as lines of the form Id=HotKey,Name, then filtered by the user's report rights and by
 * whether the key can be read. The items that remain carry the report id at the end of their name,
 * and pressing the key hands that id to the window's handler. Shop settings switch the submenu on
 * and can put a network stock item ahead of the reports.
 */
#include "trade/forms/ReportHotKeys.h"
#include "trade/forms/RestInventorySettings.h"

#include "trade/TradeCoreInstalled.h"
#include "core/data/csViewQuery.h"
#include "platform/value/Keys.h"
#include "platform/ui/Menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace qx::ui;

class ReportHotKeysTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // Clears the table first, because the tests compare whole lists and any other row in group
        // 7 would change them.
        exec("DELETE FROM ListReports");
        // Group 7: two reports with keys, one without, one with an unreadable key.
        exec("INSERT INTO ListReports (Id, Parent, Name, HotKey) VALUES (41, 7, 'Счет', 'Ctrl+F5')");
        exec("INSERT INTO ListReports (Id, Parent, Name, HotKey) VALUES (42, 7, 'Акт', 'Shift+F6')");
        exec("INSERT INTO ListReports (Id, Parent, Name, HotKey) VALUES (43, 7, 'Накладная', NULL)");
        exec("INSERT INTO ListReports (Id, Parent, Name, HotKey) VALUES (44, 7, 'Опись', 'Ctrl+Nonsense')");
        exec("INSERT INTO ListReports (Id, Parent, Name, HotKey) VALUES (45, 8, 'Прайс', 'F9')");
        shop->UseHotKeyOnReports = true;
        // Report 43 is left out of the rights. The list has a comma at both ends, the same form as
        // the ids filters below.
        user.ReportRights.SetText(",41,42,44,45,");
    }
    static MenuItem* submenu(Menu& m) {
        MenuItem* found = nullptr;
        for (MenuItem* i : m.items().items())
            if (i->caption() == "Дополнительно") found = i;
        return found;
    }
    // A missing submenu gives a marker text and an existing one without items gives an empty
    // string, so the cases can tell the two apart.
    static std::string names(MenuItem* sub) {
        std::string out;
        if (!sub) return "<none>";
        for (MenuItem* i : sub->items()) out += i->name() + ":" + i->caption() + ":" + shortCutToText(i->shortCut()) + ";";
        return out;
    }
};

TEST_F(ReportHotKeysTest, ReportsAreReadByGroupOrByIdsAndNothingWithoutEither) {
    struct Case {
        const char* ids;
        int parent;
        std::vector<std::string> lines;
    };
    // Lines come in order of name, not of id or of the ids list: group 7 gives Акт (42), Опись
    // (44), Счет (41). Report 43 has no key and is dropped even when asked for by id, while the
    // unreadable key of 44 is still returned.
    const Case cases[] = {
        {"", 7, {"42=Shift+F6,Акт", "44=Ctrl+Nonsense,Опись", "41=Ctrl+F5,Счет"}},
        {",45,41,", 0, {"45=F9,Прайс", "41=Ctrl+F5,Счет"}},
        {"", 0, {}},
        {"", -3, {}},
        {",43,", 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        ReadReportHotKeys(*shop, lines, c.ids, c.parent);
        EXPECT_EQ(lines, c.lines) << c.ids << " " << c.parent;
    }
}

TEST_F(ReportHotKeysTest, TheSubmenuHoldsPermittedReportsWithReadableKeys) {
    struct Case {
        const char* name;
        bool setting;
        const char* rights;
        bool rest;
        const char* url;
        int parent;
        const char* expected;
    };
    // Report 44 is permitted but gets no item, as its key can't be read. Group 99 has no reports
    // and leaves the menu without a submenu, while rights of a lone comma still give an empty one:
    // the network stock item is not added without a report item. An address of blanks counts as
    // none.
    const Case cases[] = {
        {"setting off", false, ",41,42,", false, "", 7, "<none>"},
        {"permitted with keys", true, ",41,42,44,", false, "", 7,
         "itemReportsHotKey_42:Акт:Shift+F6;itemReportsHotKey_41:Счет:Ctrl+F5;"},
        {"not permitted", true, ",42,", false, "", 7, "itemReportsHotKey_42:Акт:Shift+F6;"},
        {"no report of the group", true, ",41,", false, "", 99, "<none>"},
        {"network stock first", true, ",41,", true, "http://stock.local", 7,
         "itemRESTInventory:Остатки по всей сети:Ctrl+R;itemReportsHotKey_41:Счет:Ctrl+F5;"},
        {"network stock without address", true, ",41,", true, "  ", 7, "itemReportsHotKey_41:Счет:Ctrl+F5;"},
        {"network stock without a report", true, ",", true, "http://stock.local", 7, ""},
    };
    for (const Case& c : cases) {
        shop->UseHotKeyOnReports = c.setting;
        shop->Service<TRestInventorySettings>().RESTInventoryURL = c.url;
        shop->Service<TRestInventorySettings>().RESTInventoryHotKey = "Ctrl+R";
        user.ReportRights.SetText(c.rights);
        auto menu = std::make_unique<PopupMenu>();
        AddReportHotKeys(*shop, menu.get(), "", c.parent, c.rest, {});
        EXPECT_EQ(names(submenu(*menu)), c.expected) << c.name;
    }
}

TEST_F(ReportHotKeysTest, CallingTwiceLeavesOneSubmenuAndAnEmptyListEmptiesIt) {
    auto menu = std::make_unique<PopupMenu>();
    menu->add("Изменить");
    AddReportHotKeys(*shop, menu.get(), "", 7, false, {});
    AddReportHotKeys(*shop, menu.get(), "", 7, false, {});
    int count = 0;
    for (MenuItem* i : menu->items().items()) count += i->caption() == "Дополнительно";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(submenu(*menu)->count(), 2);
    EXPECT_EQ(submenu(*menu)->name(), "itemReportsHotKey");
    // Nothing is found for group 99, yet the existing submenu stays and only loses its items. On a
    // fresh menu the same call adds no submenu.
    AddReportHotKeys(*shop, menu.get(), "", 99, false, {});
    ASSERT_TRUE(submenu(*menu));
    EXPECT_EQ(submenu(*menu)->count(), 0);
}

TEST_F(ReportHotKeysTest, TheKeyPreviewsTheReportThroughTheWindowsHandler) {
    std::string previewed;
    auto menu = std::make_unique<PopupMenu>();
    AddReportHotKeys(*shop, menu.get(), "", 7, false,
                     {[&](Component*, const std::string& id) { previewed = id; }, nullptr});
    MenuItem* sub = submenu(*menu);
    ASSERT_TRUE(sub);
    ASSERT_TRUE(menu->dispatchShortCut(textToShortCut("Ctrl+F5")));
    EXPECT_EQ(previewed, "41");
    EXPECT_EQ(ReportIdOfItemName("itemReportsHotKey_42"), 42);
    // The id is 0 when nothing stands before the underscore, or when no number follows it.
    EXPECT_EQ(ReportIdOfItemName("_42"), 0);
    EXPECT_EQ(ReportIdOfItemName("item_x"), 0);
}

TEST_F(ReportHotKeysTest, TheNetworkStockItemAsksForTheCodeOfTheCurrentRow) {
    std::string asked;
    SetShowStockFromServer([&](const std::string& url, const std::string& code, const std::string&, int) {
        asked = url + " " + code;
    });
    shop->Service<TRestInventorySettings>().RESTInventoryURL = "http://stock.local";
    for (const char* column : {"code", "label_code", "other"}) {
        asked.clear();
        // The query is declared before the menu and so outlives it; the menu's item takes the code
        // from the query's current row when clicked.
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL(std::string("SELECT 'A-17' AS ") + column + " FROM RDB$DATABASE");
        q.open();
        auto menu = std::make_unique<PopupMenu>();
        AddReportHotKeys(*shop, menu.get(), "", 7, true, {{}, &q});
        ASSERT_TRUE(submenu(*menu));
        submenu(*menu)->items().front()->click();
        // The handler's text holds at least a space, so an empty one proves that it was not called
        // for a row without a code column.
        EXPECT_EQ(asked, std::string(column) == "other" ? "" : "http://stock.local A-17") << column;
    }
    SetShowStockFromServer({});
}

} // namespace
