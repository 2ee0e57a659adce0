// The main window in page-menu mode: the page menu takes the place of the
// fixed menu bar, whose items stay (hidden) only to carry the hot keys that
// the designer gave the sections.

#include "shell/MainPageMenu.h"

#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "shell/MainForm.h"
#include "shell/MenuDesigner.h"
#include "shell/SectionDispatcher.h"
#include "trade/core/Shop.h"
#include "users/UserAdmin.h"

namespace ui = qx::ui;

TcsPageMenu* MainPageMenu(const TfrmMain& Main) { return Main.find<TcsPageMenu>("PageMenu"); }

namespace {

// Items "III_" + code under "Документы" with the page menu's hot keys, so
// that the hot keys work while the menu bar is hidden.
void makeHotKeyItems(TfrmMain& Main, TcsPageMenu& Menu) {
    std::vector<ui::Watch<ui::MenuItem>> old;
    for (ui::MenuItem* i : Main.documentsMenu->items())
        if (i->name().rfind("III_", 0) == 0) old.emplace_back(i);
    for (auto& w : old)
        if (ui::MenuItem* i = w.get()) i->free();
    if (Menu.HotKeys.empty()) return;
    std::string sql = "SELECT id, Parent FROM TreeTask\n WHERE (ISMENUITEM > 0)";
    TSqlParamValues params;
    if (Menu.HotKeys.size() < 500) {
        std::string list;
        for (const auto& [code, key] : Menu.HotKeys) list += (list.empty() ? "" : ",") + std::to_string(code);
        const TSqlCondition where = SQLWhereFromCommaString(list, "id");
        sql += "\n and " + where.Text;
        params = where.Params;
    }
    const TSelectedRows rows = SelectRows(Main.RADerovi.Name(), sql, params);
    std::map<int, std::string> keys = Menu.HotKeys;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int id = int(rows.Field(i, "id").asInt64());
        auto it = keys.find(id);
        if (it == keys.end()) continue;
        ui::MenuItem* item = Main.documentsMenu->add("III_" + std::to_string(id), ui::textToShortCut(it->second),
                                               [&Main](ui::Component* s) { Main.itemAnyMenuItemClick(s); });
        item->setName("III_" + std::to_string(id));
        item->setEnabled(Main.User.HasRight(int(rows.Field(i, "Parent").asInt64()), id));
        keys.erase(it);
    }
}

} // namespace

bool MakeMainPageMenu(TfrmMain& Main) {
    if (TcsPageMenu* old = MainPageMenu(Main)) old->free();
    for (ui::MenuItem* top : Main.mainMenu->items().items()) top->setVisible(false);
    // The window shows the menu bar as it is now: without its items (also
    // when the menus are made again while the window is on screen).
    Main.setMenu(Main.mainMenu);
    auto* menu = Main.make<TcsPageMenu>("PageMenu");
    menu->DataBaseName = Main.RADerovi.Name();
    menu->pctrl = Main.menuPages;
    menu->Menu = Main.pageModeMenu;
    menu->FixedBar = Main.pageModeBar;
    menu->User = &Main.User;
    menu->Settings = &Main.csCommonSetting;
    menu->OwnerForm = &Main;
    menu->OnItemClick = [&Main](ui::Component* s) { Main.itemAnyMenuItemClick(s); };
    // As the classic menu: a section whose module condition does not hold
    // has no item (the dispatcher would refuse it), unless it says what
    // holds it back.
    TSectionModules modules;
    if (MainShop) modules.On = qx::modules::HoldingConditions(*MainShop);
    menu->SectionOff = [modules](int Code) { return SectionConditionOff(Code, modules); };
    // A section held back by a setting stays in its place and names it.
    menu->SectionOffNote = [modules](int Code) {
        std::string text;
        SectionConditionOff(Code, modules, nullptr, &text);
        return text;
    };
    // The designer's "Восст. дерево": the same rebuild as the accounts window's.
    menu->OnRebuildTreeTask = [](ui::Component*) { RebuildRightsTree(); };
    Main.menuPages->setVisible(true);
    Main.PageMenuBuilt = true;
    if (Main.height() < 160) Main.setHeight(160);
    menu->MakeMenu(Main.UseThemeMenu);
    menu->OnChangePage = [&Main, menu](ui::Component*) {
        Main.PageMenuOnChangePage(menu->ActivePageId, menu->ActivePageName);
    };
    makeHotKeyItems(Main, *menu);
    // The hot keys reach the hidden items of the menu bar.
    Main.OnShortCut = [&Main](ui::KeyCode key, ui::ShiftState shift) {
        const ui::ShortCut sc = ui::makeShortCut(key, ui::shift::keys(shift));
        for (ui::MenuItem* i : Main.documentsMenu->items())
            if (i->name().rfind("III_", 0) == 0 && i->shortCut() == sc && i->enabled()) {
                i->click();
                return true;
            }
        // The session menu of the page mode ("Регистрация" is Alt+X) is not
        // the window's menu bar, so its keys are looked up here.
        return Main.pageModeMenu->dispatchShortCut(sc);
    };
    // "Настройка главного меню": the designer of the pages (the dispatcher
    // has asked for the right 391 already).
    RegisterSectionOpener("itemSetMainMenuClick", [main = ui::Watch<TfrmMain>(&Main)](const TSectionRequest&) {
        if (TfrmMain* m = main.get())
            if (TcsPageMenu* pm = MainPageMenu(*m)) pm->EditMenu();
    });
    return true;
}
