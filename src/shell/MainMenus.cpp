// The menus built for the user and the section dispatcher of the main
// window: the generated register and goods items, the rights of every item,
// and the click that turns an item's name into a section code.

#include "shell/MainForm.h"
#include "shell/MainMenuSettings.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/StatementRetry.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "shell/OpenWindow.h"
#include "shell/PageMenuFormat.h"
#include "shell/ReestrWindows.h"
#include "shell/SectionDispatcher.h"
#include "shell/SetDateActual.h"
#include "shell/MenuDesigner.h"
#include "trade/core/Shop.h"
#include "documents/forms/FrmDoc.h"
#include "references/ReferenceSets.h"
#include "references/UserReportKart.h"
#include "shell/MainPageMenu.h"

#include <algorithm>
#include <functional>
#include <set>

namespace ui = qx::ui;

namespace {

// Opens a read query on the given connection and returns its rows by value. The names in Params
// are written without the colon of the SQL text: the pair {"Code", 120} fills :Code.
TSelectedRows readRows(TqxSqlConnection& Connection, const std::string& Sql,
                       const std::vector<std::pair<std::string, qx::db::Value>>& Params = {}) {
    TReadQuery q;
    q.SetSQLConnection(&Connection);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.OpenRows();
}

// Runs Write (which reads the pages itself) in one global transaction with
// the pages claimed as the menu designer claims them. A first start that
// finds them held leaves them to the holder (another first start, which
// writes them). A register waits a moment for the holder (a designer's save
// is short) and is logged when it still could not claim them; a failed write
// is rolled back whole and logged as well.
void writeClaimedSheets(TqxSqlConnection& Conn, bool WaitForHolder, const std::function<void()>& Write) {
    try {
        OwnGlobalTransaction unit(Conn);
        bool claimed = TryClaimSheets(Conn);
        // The first try does not wait. With WaitForHolder set, a lock request on the claim's row
        // in ProcessesList waits for its holder; the result of that wait is not looked at, because
        // the second TryClaimSheets alone decides whether the pages may be written.
        if (!claimed && WaitForHolder) {
            WaitForHeldRow(Conn.Attachment(), {.Sql = "SELECT Id FROM ProcessesList WHERE Id = :Id WITH LOCK",
                                               .Params = {{"Id", qx::db::Value(SheetsProcessId)}}});
            claimed = TryClaimSheets(Conn);
        }
        if (!claimed) {
            if (WaitForHolder) WriteErrorLog("the pages of the main menu are held on another workstation: a new "
                                             "register's page items are left for its next change");
            return;
        }
        // Write runs between the claim and the commit, so its reads and writes belong to one unit.
        // An exception from it skips the commit and ends in the handler below. The caller is not
        // told, so one that needs to know whether Write ran to its end sets a flag inside it, as
        // WriteFirstPages does.
        Write();
        unit.commit();
    } catch (const std::exception&) {
        LogSwallowedError("the pages of the main menu written at start or for a new register");
    }
}

// Reads the field as a 64-bit number and narrows it, so the ids and rights codes read through here
// must fit an int.
int intAt(const TSelectedRows& r, size_t Row, std::string_view Column) {
    return static_cast<int>(r.Field(Row, Column).asInt64());
}

// Frees the items of a menu from the first one to free on.
void freeItems(ui::MenuItem* Parent, int From) {
    // The items are gathered as watches before the first one is freed, because freeing can change
    // the list being walked. The watch then gives null for an item that has gone meanwhile. A From
    // at or past the end of the menu frees nothing.
    std::vector<ui::Watch<ui::MenuItem>> items;
    for (int i = From; i < Parent->count(); ++i) items.emplace_back(Parent->items()[i]);
    for (auto& w : items)
        if (ui::MenuItem* m = w.get()) m->free();
}

// Searches depth first: an item is compared before its own sub-items, and the first match wins.
// Parent itself is not compared. Called on the root of the main menu, it makes an item's name a
// key for the whole menu tree, not just for one drop-down.
ui::MenuItem* namedIn(const ui::MenuItem& Parent, const std::string& Name) {
    for (ui::MenuItem* m : Parent.items()) {
        if (m->name() == Name) return m;
        if (ui::MenuItem* inner = namedIn(*m, Name)) return inner;
    }
    return nullptr;
}

// A menu caption as a page shows it: without the accelerator marks.
std::string plainCaption(std::string Caption) {
    // Each '&' goes, so "&Товары" becomes "Товары". Page and section names are compared with
    // captions in this form, so a caption that skips this step would not find its page.
    Caption.erase(std::remove(Caption.begin(), Caption.end(), '&'), Caption.end());
    return Caption;
}

// Items whose right the main window applies by rules of their own.
bool ownRightRule(const std::string& Name) {
    // fixedItems leaves these names out, so they get neither the general right nor the
    // dispatcher's click from its list. The passes over ModuleSections in MakeMenuForUser that set
    // captions and hide items do not ask this function and still reach them.
    return Name == "itemChangeCena" || Name == "itemSetLabelCategory" || Name == "itemSetMainMenu";
}

} // namespace

bool TfrmMain::menuHasName(const std::string& Name) const { return namedIn(mainMenu->items(), Name) != nullptr; }

ui::MenuItem* TfrmMain::findMenuItem(const std::string& Name) const { return namedIn(mainMenu->items(), Name); }

// Sets visibility as well as the enabled state. With HideDisableItem off, an item without the
// right is shown greyed; with it on, it is hidden. Because the call can also show an item that was
// hidden before, hiding for any other reason has to come after it. A separator keeps its
// visibility.
void TfrmMain::applyItemRight(ui::MenuItem* Item, bool Enabled) {
    Item->setEnabled(Enabled);
    if (!Item->isSeparator()) Item->setVisible(!HideDisableItem || Enabled);
}

// Rebuilds the generated part of the documents menu from Type_Oper. It clears ReestrItems but only
// appends to S_Rights, so the caller empties S_Rights first, as RegistersChanged does.
// MakeTovarMenu appends to both lists and therefore has to run after this method.
void TfrmMain::MakeReestrMenu() {
    logoPanel->setVisible(csCommonSetting.ReadBool("ПАНЕЛИ_ИНСТРУМЕНТОВ", "ShowLogoButton", true, "Показывать логотип"));
    ReestrItems.Clear();
    // The blank first line in both lists stands for the fixed first item of documentsMenu, which
    // freeItems below leaves alone. From there on, each generated item or separator adds one line
    // to each list, which keeps the lines in step with the menu.
    ReestrItems.Add("");
    S_Rights.Add("");
    freeItems(documentsMenu, 1);
    // When the page menu is in use, the old items are still freed but no new ones are made, and
    // ReestrItems is left with its blank line.
    if (UseAnyMenuSet && PageMenuBuilt) return;

    const TSelectedRows rows =
        readRows(RADerovi, "SELECT Id, IdShop, Code, Name, Make2Reestr, NameReestr1, NameReestr2, IdRights, IdRights1, "
                           "IdRights2, Nomer \n  FROM Type_Oper \n  WHERE ShowInReestr = 1 \n  ORDER BY Nomer, code");
    // The last Nomer seen; a gap in the numbering becomes a separator. With Nomer 1, 2, 5 the test
    // 2 + 1 < 5 holds before the third row and puts a separator named nn_2 there. Equal or
    // consecutive numbers give none.
    int previous = 0;
    auto addItem = [&](const std::string& Name, const std::string& Caption, int Rights, int Id, int Reg,
                       const std::string& WarningTail) {
        ui::MenuItem* item = documentsMenu->add(Caption);
        item->OnClick = [this](ui::Component* s) { itemReestrClick(s); };
        // The name is checked before it is set, or the new item would find itself. On a clash the
        // item stays in the menu without this name and the user is warned, since the rights and
        // the section code are both looked up by name.
        if (menuHasName(Name)) {
            ShowWarning("Ошибка при создании пункта меню в разделе 'Документы': " + WarningTail);
        } else {
            item->setName(Name);
        }
        // The two lists are keyed differently. For an item Doc1_812 of operation type 5, S_Rights
        // gets "Doc1_812=812" and ReestrItems gets "812=5;1". The last number is 0 for a type with
        // a single register, and 1 or 2 for the first or second of a pair.
        S_Rights.Add(Name + "=" + std::to_string(Rights));
        ReestrItems.Add(std::to_string(Rights) + "=" + std::to_string(Id) + ";" + std::to_string(Reg));
    };
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int nomer = intAt(rows, i, "Nomer");
        if (previous + 1 < nomer) {
            const std::string name = "nn_" + std::to_string(previous);
            ui::MenuItem* sep = documentsMenu->addSeparator();
            if (!menuHasName(name)) sep->setName(name);
            // A right of 0 marks a line that is no section. MakeMenuForUser disables whatever has
            // a right below 1, and applyItemRight leaves the visibility of a separator alone, so
            // the line stays on the menu.
            S_Rights.Add(name + "=0");
            ReestrItems.Add("");
        }
        previous = nomer;
        const int id = intAt(rows, i, "Id");
        const std::string name = rows.Field(i, "Name").asString();
        // A type marked this way can give two registers, each with its own caption and right, and
        // its plain Name and IdRights are not used. Either half is left out when its caption is
        // blank or its right is not positive.
        if (intAt(rows, i, "Make2Reestr") == 1) {
            const std::string n1 = rows.Field(i, "NameReestr1").asString();
            const std::string n2 = rows.Field(i, "NameReestr2").asString();
            const int r1 = intAt(rows, i, "IdRights1"), r2 = intAt(rows, i, "IdRights2");
            if (!Trim(n1).empty() && r1 > 0)
                addItem("Doc1_" + std::to_string(r1), n1, r1, id, 1, "Doc1_" + std::to_string(r1) + " (" + n1 + ")");
            if (!Trim(n2).empty() && r2 > 0)
                addItem("Doc2_" + std::to_string(r2), n2, r2, id, 2,
                        "Doc2_" + std::to_string(r2) + " (" + "Doc2_" + std::to_string(r2) + ")");
        } else {
            const int r = intAt(rows, i, "IdRights");
            addItem("Doc_" + std::to_string(r), name, r, id, 0, "Doc_" + std::to_string(r) + " (" + name + ")");
        }
    }
}

// Rebuilds the goods items from Moves, either all in goodsMenu or, when the setting asks for it,
// in one top-level menu per accounting section. The menus of the earlier build are freed first, so
// that their item names are free to be used again.
void TfrmMain::MakeTovarMenu() {
    bool many = false;
    if (!(UseAnyMenuSet && PageMenuBuilt))
        many = csCommonSetting.ReadBool("РЕЕСТРЫ_ДОКУМЕНТОВ", "IsManyTovarMenu", false,
                                        "Разделять меню 'Товары' по объектам учета");
    for (auto& w : TovarMenus)
        if (ui::MenuItem* m = w.get()) m->free();
    TovarMenus.clear();
    freeItems(goodsMenu, 0);
    if (UseAnyMenuSet && PageMenuBuilt) {
        goodsMenu->setVisible(false);
        return;
    }
    // Either the common goods menu or the separate ones are shown. MakeMenuForUser reads this
    // visibility later to decide whether the items of goodsMenu need their rights applied.
    goodsMenu->setVisible(!many);
    const TSelectedRows rows = readRows(
        RADerovi, std::string("SELECT Moves.IdRights,Moves.Id, Moves.Name,Moves.IdTypeSection,Moves.Nomer, "
                              "Type_oper.Name as TypeSection_Name \nFROM moves left outer join Type_oper on "
                              "Type_Oper.Id=Moves.IdTypeSection\nWHERE moves.Status >= 0 \n") +
                      (many ? "ORDER BY IdTypeSection, Nomer" : "ORDER BY nomer"));
    ui::MenuItem* current = goodsMenu;
    int section = 0;
    // Forces a menu for the first row. Without it a first row whose section is 0 would equal the
    // starting value of section and land in goodsMenu, which is hidden in this mode.
    bool first = true;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int rights = intAt(rows, i, "IdRights");
        const std::string name = rows.Field(i, "Name").asString();
        const bool separator = !name.empty() && name[0] == '-';
        if (many && (first || intAt(rows, i, "IdTypeSection") != section)) {
            section = intAt(rows, i, "IdTypeSection");
            // After "Документы" and "Товары", in the order of the objects.
            current = mainMenu->items().insert(2 + int(TovarMenus.size()), rows.Field(i, "TypeSection_Name").asString());
            TovarMenus.emplace_back(current);
        }
        first = false;
        // A row without a right cannot be opened and is passed over, unless its name begins with
        // '-', which makes it a separator whatever its right is.
        if (rights <= 0 && !separator) continue;
        std::string itemName;
        if (separator) {
            current->addSeparator();
        } else {
            ui::MenuItem* item = current->add(name);
            item->OnClick = [this](ui::Component* s) { itemTovar_Click(s); };
            // The rights code is carried in the name, for instance Tovar_412, and itemTovar_Click
            // reads it back from there. The name is therefore part of how the click works, not
            // just a label.
            itemName = "Tovar_" + std::to_string(rights);
            if (menuHasName(itemName))
                ShowWarning("Ошибка при создании пункта меню в разделе 'Товары': " + itemName + " (" + name + ")");
            else
                item->setName(itemName);
        }
        // Goods lines in ReestrItems are keyed by the item's name, as in "Tovar_412=412", while
        // document lines are keyed by the rights code. A separator has an empty itemName and so
        // leaves a line without a key.
        ReestrItems.Add(itemName + "=" + std::to_string(rights));
        S_Rights.Add(itemName + "=" + std::to_string(rights));
    }
    if (MainShop && MainShop->UseKartByCell) {
        goodsMenu->addSeparator();
        ui::MenuItem* cell = goodsMenu->add("Перемещение ТМЦ между ячейками");
        cell->setName("ITEMMOVEBYCELL");
        cell->OnClick = [this](ui::Component* s) { RunProcessByIdRights(s, 313, "Перемещение ТМЦ между ячейками"); };
        ReestrItems.Add("ITEMMOVEBYCELL=313");
        // The rights pass in MakeMenuForUser finds an item's right by its name in S_Rights.
        // Without this line it would read 0 for the item and disable it, although the click
        // handler has the code 313 written into it.
        S_Rights.Add("ITEMMOVEBYCELL=313");
    }
}

void TfrmMain::MakeReportMenu() {
    // The fixed items stay; what an earlier build added goes.
    ReportItems.clear();
    ReportItemNames.Clear();
    freeItems(reportsMenu, reportsFixedCount_);
    if (UseAnyMenuSet && PageMenuBuilt) return;
    // Puts the fixed items back to shown and enabled, so that nothing applied for an earlier user
    // stays behind. The rights of the present user come afterwards, in MakeMenuForUser.
    for (int i = 0; i < reportsFixedCount_; ++i) {
        reportsMenu->items()[i]->setVisible(true);
        reportsMenu->items()[i]->setEnabled(true);
    }
    const TSelectedRows rows = readRows(RADerovi, "SELECT * FROM UserReportList WHERE Status >= 0 ORDER BY Name");
    if (rows.Empty()) return;
    reportsMenu->addSeparator();
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const int task = intAt(rows, r, "IdTreeTask");
        if (task <= 0) continue;
        const std::string name = "REPORT_" + std::to_string(task);
        const std::string caption = rows.Field(r, "Name").asString();
        // A clashing report is left out altogether, unlike a document or goods item, which stays
        // in the menu without its name.
        if (menuHasName(name)) {
            ShowWarning("Ошибка при создании пункта меню в разделе <Отчеты>: " + name + " (" + caption + ")");
            continue;
        }
        ui::MenuItem* item = reportsMenu->add(caption);
        item->setName(name);
        item->OnClick = [this](ui::Component* s) { OnUserReport_Click(s); };
        ReportItems.emplace_back(item);
        // This list ties the item to its task, for instance "REPORT_51=51". OnUserReport_Click
        // takes the report to run from it and MakeMenuForUser the right to check, so an item
        // missing here would get neither.
        ReportItemNames.Add(name + "=" + std::to_string(task));
    }
}

// Adds the user-defined tables below the fixed items of the references menu. Both bounds of the
// query are exclusive, so the codes run from 36501 to 36899. A name already in the menu is passed
// over without a warning.
void TfrmMain::MakeUserTablesMenu() {
    freeItems(referencesMenu, referencesFixedCount_);
    if (UseAnyMenuSet && PageMenuBuilt) return;
    // The rights tree gives every user-defined table shown in menus its
    // section code; the dispatcher opens the table's list by that code.
    const TSelectedRows rows =
        SelectRows(RADerovi.Name(), "SELECT TypeOper, Name FROM TreeTask WHERE TypeOper > 36500 AND TypeOper < 36900 ORDER BY Name");
    bool first = true;
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const int code = intAt(rows, r, "TypeOper");
        const std::string name = "ANYSPR_" + std::to_string(code);
        if (menuHasName(name)) continue;
        // The separator waits for the first item that is really added, so a menu without such
        // tables does not end in a bare line.
        if (first) referencesMenu->addSeparator();
        first = false;
        ui::MenuItem* item = referencesMenu->add(rows.Field(r, "Name").asString());
        item->setName(name);
        item->OnClick = [this](ui::Component* s) { itemAnyMenuItemClick(s); };
        // These items are entered in neither S_Rights nor ReportItemNames, so their right is
        // applied here at once. The call uses HideDisableItem as it stands at this moment.
        applyItemRight(item, User.HasRight(GetRightsKind(code), code));
    }
}

void TfrmMain::OnUserReport_Click(ui::Component* Sender) {
    auto* item = dynamic_cast<ui::MenuItem*>(Sender);
    if (!item) return;
    UserReportClick(StrToIntSafe(ReportItemNames.Value(item->name())), item->caption());
}

void TfrmMain::UserReportClick(int IdTreeTask, const std::string& Caption) { RunUserReport(IdTreeTask, Caption); }

// Pairs each fixed item present in the menu with its section code, and the sign of the code
// carries the kind of right: a section 120 of kind 2 comes back as -120, any other as 120. Callers
// must take the sign off before using the number as a code. Sections without a place in the menu
// or without an item are left out.
std::vector<std::pair<ui::MenuItem*, int>> TfrmMain::fixedItems() const {
    std::vector<std::pair<ui::MenuItem*, int>> items;
    for (auto [module, section] : qx::modules::ModuleSections()) {
        if (section->Menu.Place.empty() || ownRightRule(section->Menu.ItemName)) continue;
        if (ui::MenuItem* item = findMenuItem(section->Menu.ItemName))
            items.emplace_back(item, section->RightKind == 2 ? -section->Code : section->Code);
    }
    return items;
}

void TfrmMain::wireMenuHandlers() {
    // Every fixed item with a section goes through the dispatcher, which
    // asks the right and reaches the section's opener.
    for (auto [item, id] : fixedItems()) {
        // rightsItem has a section too, but it gets itemSetRightsClick further down, together with
        // its page-mode twin.
        if (item == rightsItem) continue;
        // The code is stored without its sign. The caption is read at the click and not at the
        // wiring, so a caption that MakeMenuForUser has changed since is the one passed on.
        item->OnClick = [this, code = id < 0 ? -id : id](ui::Component* s) {
            RunProcessByIdRights(s, code, static_cast<ui::MenuItem*>(s)->caption());
        };
    }
    // These two items are wired by hand with the codes 302 and 390. MakeMenuForUser checks their
    // rights by the same numbers, so a change of code has to be made in both places.
    for (auto [item, id] : {std::pair{revaluationItem, 302}, std::pair{goodsCategoriesItem, 390}})
        item->OnClick = [this, code = id](ui::Component* s) {
            RunProcessByIdRights(s, code, static_cast<ui::MenuItem*>(s)->caption());
        };
    // Login, the choice of enterprise and the rights window call their handlers directly, without
    // the right and connection checks of RunProcessByIdRights. The normal menu item, the page-mode
    // item and the page-mode button of one command share one handler.
    for (ui::MenuItem* i : {loginItem, pageModeLoginItem})
        i->OnClick = [this](ui::Component* s) { itemRegistrClick(s); };
    for (ui::MenuItem* i : {selectEnterpriseItem, pageModeSelectEnterpriseItem})
        i->OnClick = [this](ui::Component* s) { itemSelectBaseClick(s); };
    for (ui::MenuItem* i : {rightsItem, pageModeRightsItem})
        i->OnClick = [this](ui::Component* s) { itemSetRightsClick(s); };
    pageModeLoginButton->OnClick = [this](ui::Component* s) { itemRegistrClick(s); };
    pageModeSelectEnterpriseButton->OnClick = [this](ui::Component* s) { itemSelectBaseClick(s); };
    pageModeRightsButton->OnClick = [this](ui::Component* s) { itemSetRightsClick(s); };
    pageModeMainMenuSetupItem->OnClick = [this](ui::Component* s) {
        RunProcessByIdRights(s, 391, "Настройка главного меню");
    };
    pageModeMainMenuSetupButton->OnClick = [this](ui::Component* s) {
        RunProcessByIdRights(s, 391, "Настройка главного меню");
    };
    exitItem->OnClick = [this](ui::Component* s) { itemExitClick(s); };
    windowsMenu->OnClick = [this](ui::Component* s) { itemWindowClick(s); };
    for (ui::MenuItem* i : {helpMenu, aboutItem}) i->OnClick = [this](ui::Component* s) { N5Click(s); };
}

// Applies the user's rights to menus that are already built. It must run after the Make methods
// above, because it reads the S_Rights, ReportItemNames and TovarMenus they fill. With the page
// menu in use, only the captions and the two page-mode buttons are handled.
void TfrmMain::MakeMenuForUser() {
    // The business object has read these common settings at the start-up.
    HideDisableItem = MainShop && MainShop->Service<TMainMenuSettings>().HideDisableItem;
    const bool revalue = MainShop && MainShop->UseRevaluation;
    auto right = [this](int Id) { return User.HasRight(3, Id); };
    // Items named by the enterprise's settings.
    if (MainShop)
        for (auto [module, section] : qx::modules::ModuleSections())
            if (section->Menu.CaptionOf)
                if (ui::MenuItem* item = findMenuItem(section->Menu.ItemName)) {
                    const std::string caption = section->Menu.CaptionOf(*MainShop);
                    // An empty answer from the enterprise's settings falls back to the section's
                    // own caption, so the item does not lose its text or keep that of an
                    // enterprise opened before.
                    item->setCaption(caption.empty() ? section->Menu.Caption : caption);
                }
    if (!(UseAnyMenuSet && PageMenuBuilt)) {
        // A negative id from fixedItems means a right of kind 2 and a positive one a right of kind
        // 3.
        for (auto [item, id] : fixedItems()) applyItemRight(item, id < 0 ? User.HasRight(2, -id) : right(id));
        // A section whose subsystem is not part of this version, or whose
        // module's condition does not hold, has no item.
        const TSectionModules modules = sectionModules();
        // This pass comes after the rights, because applyItemRight would show again an item hidden
        // here.
        for (auto [module, section] : qx::modules::ModuleSections())
            if (!section->Menu.Place.empty() &&
                (!SectionBuilt(section->Opener) || (!section->Condition.empty() && !modules.On.count(section->Condition))))
                if (ui::MenuItem* item = findMenuItem(section->Menu.ItemName)) item->setVisible(false);
        applyItemRight(revaluationItem, revalue && right(302));
        // Looked at only while visible: applying the right to an item that was just hidden could
        // bring it back.
        if (goodsCategoriesItem->visible()) applyItemRight(goodsCategoriesItem, right(390));
        applyItemRight(pageModeRightsItem, right(379));
        applyItemRight(pageModeMainMenuSetupItem, right(391));
        mainMenuSetupItem->setVisible(false);
        // The bookkeeping menu and the separator below follow the state of their items, so both
        // lines need the rights and the hiding above to be finished.
        bookkeepingMenu->setVisible(entriesJournalItem->enabled() || chartOfAccountsItem->enabled() || generateEntriesItem->enabled() ||
                            typicalOperationsItem->enabled() || openingBalanceItem->enabled());
        cardIndexSeparator->setVisible(costPriceItem->visible() || closeGoodsItem->visible() || mergeGoodsItem->visible());

        // Handles the items made from the database. A name without an entry in S_Rights gives an
        // empty text, which atoi turns into 0, and the item is then disabled. Documents start at
        // index 1, past their fixed item, and use rights of kind 2; goods start at 0 and use kind
        // 1.
        auto generated = [this](ui::MenuItem* Parent, int From, int Kind) {
            for (int i = From; i < Parent->count(); ++i) {
                ui::MenuItem* item = Parent->items()[i];
                const int id = std::atoi(S_Rights.Value(item->name()).c_str());
                applyItemRight(item, id >= 1 && User.HasRight(Kind, id));
            }
        };
        generated(documentsMenu, 1, 2);
        for (ui::MenuItem* item : reportsMenu->items()) {
            const std::string task = ReportItemNames.Value(item->name());
            // An item without an entry in ReportItemNames, such as a fixed report or the
            // separator, is left as the steps above set it.
            if (!task.empty()) applyItemRight(item, User.HasRight(3, StrToIntSafe(task)));
        }
        if (goodsMenu->visible()) generated(goodsMenu, 0, 1);
        for (auto& w : TovarMenus)
            if (ui::MenuItem* m = w.get()) generated(m, 0, 1);
    }
    // The buttons stand outside the block above because they belong to the page mode, where that
    // block does not run.
    pageModeRightsButton->setEnabled(right(379));
    pageModeMainMenuSetupButton->setEnabled(right(391));
    if (HideDisableItem) {
        pageModeRightsButton->setVisible(pageModeRightsButton->enabled());
        pageModeMainMenuSetupButton->setVisible(pageModeMainMenuSetupButton->enabled());
    }
}

// ---------------------------------------------------------------------------
// The section dispatcher

void TfrmMain::itemAnyMenuItemClick(ui::Component* Sender) {
    // Menu items and tool buttons share this handler; a sender of any other type gives an empty
    // caption. Without a sender the code is 0, and RunProcessByIdRights looks the caption up
    // itself.
    std::string caption;
    if (auto* m = dynamic_cast<ui::MenuItem*>(Sender)) caption = m->caption();
    else if (auto* b = dynamic_cast<ui::ToolButton*>(Sender)) caption = b->caption();
    RunProcessByIdRights(Sender, Sender ? SectionCodeFromName(Sender->name()) : 0, caption);
}

void TfrmMain::itemReestrClick(ui::Component* Sender) { itemAnyMenuItemClick(Sender); }
void TfrmMain::itemTovar_Click(ui::Component* Sender) {
    // The item's name carries the kind of movement's rights code; it goes
    // straight to the goods register: the section codes of packet input
    // share the range of those codes.
    auto* item = dynamic_cast<ui::MenuItem*>(Sender);
    if (!item) return;
    const int code = SectionCodeFromName(item->name());
    // This click does not pass through RunProcessByIdRights, so the same two checks are made here
    // in the same order: the right, then the connection. A change to either check there needs its
    // counterpart here.
    if (!User.HasRight(GetRightsKind(code), code)) {
        ShowInfo("Проверьте свои права на работу в разделе: " + item->caption());
        return;
    }
    if (MainShop ? !MainShop->CheckConnection() : !RADerovi.Connected()) return;
    onTovar_Click(item->name(), item->caption());
}

// Without an open enterprise the set is empty, so every section that names a condition counts as
// switched off.
TSectionModules TfrmMain::sectionModules() const {
    TSectionModules m;
    if (MainShop) m.On = qx::modules::HoldingConditions(*MainShop);
    return m;
}

// The common way into a section: check the right, check the connection, let ResolveSection turn
// the code into a target, then open it. With no Sender the Caption passed in is replaced by the
// name the rights tree has for the code, so the refusal below can name the section.
void TfrmMain::RunProcessByIdRights(ui::Component* Sender, int Code, std::string Caption) {
    const int kind = GetRightsKind(Code);
    if (!Sender)
        Caption = SelectOneValue(MainConnectionName, "SELECT Name FROM TreeTask WHERE Id = :Code AND TypeOper = :Code",
                                 {{"Code", qx::db::Value(Code)}})
                      .asString();
    if (!User.HasRight(kind, Code)) {
        ShowInfo("Проверьте свои права на работу в разделе: " + Caption);
        return;
    }
    // A lost connection is restored before the section opens.
    if (MainShop ? !MainShop->CheckConnection() : !RADerovi.Connected()) return;

    // ResolveSection gets its database questions as functions, so a query runs only when one of
    // them is called. They capture the form or nothing at all, and are used up within this method.
    TSectionLookups lookups;
    lookups.TreeTaskIds = [this](int C) -> std::pair<int, int> {
        const TSelectedRows r =
            readRows(RADerovi, "SELECT * FROM TreeTask WHERE TypeOper = :Code", {{"Code", qx::db::Value(C)}});
        // A code missing from the tree gives the pair 0, 0. openSectionWindow relies on such
        // values when it treats an Id1 below 1 as a reference that was not found.
        if (r.Empty()) return {0, 0};
        return {intAt(r, 0, "Id1"), intAt(r, 0, "Id2")};
    };
    lookups.MoveIdByRights = [](int R) {
        return static_cast<int>(
            SelectOneValue(MainConnectionName, "SELECT Id FROM Moves WHERE IdRights = :R", {{"R", qx::db::Value(R)}}).asInt64());
    };
    lookups.DefineSprOfTask = [](int C) {
        return static_cast<int>(SelectOneValue(MainConnectionName,
                                               "SELECT DefineSpr.Id \nFROM TreeTask LEFT OUTER JOIN DefineSpr ON "
                                               "TreeTask.Id1 = DefineSpr.Id\n\tWHERE TreeTask.TypeOper = :Code",
                                               {{"Code", qx::db::Value(C)}})
                                    .asInt64());
    };
    const TSectionTarget t =
        ResolveSection(Code, Caption, Sender ? std::string_view(Sender->name()) : std::string_view(), sectionModules(),
                       lookups);
    // A message and an opener do not exclude each other: the text is shown first, and the section
    // still opens unless the opener is empty.
    if (!t.Info.empty()) ShowInfo(t.Info);
    if (t.Opener.empty()) return;
    OpenSection(t.Request);
}

void TfrmMain::itemWindowClick(ui::Component*) {
    const auto lines = OpenWindowLines(this);
    auto* dialog = ui::app().createForm<TfrmOpenWindow>("frmOpenWindow");
    for (const auto& [caption, form] : lines) dialog->lst->addItem(caption);
    if (!lines.empty()) dialog->lst->setItemIndex(0);
    const bool ok = dialog->showModal() == ui::mr::Ok;
    // The index is taken before the dialog is freed, because the list belongs to it. The list was
    // filled in the order of lines, so the index fits that vector directly; a negative one means
    // nothing was chosen.
    const int chosen = dialog->lst->itemIndex();
    dialog->free();
    if (!ok || chosen < 0 || chosen >= int(lines.size())) return;
    // A window closed meanwhile is no error.
    std::vector<ui::Watch<ui::Form>> open;
    for (const auto& [caption, form] : lines) open.emplace_back(form);
    try {
        if (ui::Form* f = open[size_t(chosen)].get(); f && f->visible()) f->setFocus();
    } catch (const std::exception&) {
    }
}

bool TfrmMain::isShortCut(ui::KeyCode key, ui::ShiftState shift) {
    // The modifiers must be exactly Ctrl: Ctrl+Shift+W does not match and goes on to the base
    // form. Returning true reports the key as handled.
    if (key == 'W' && ui::shift::keys(shift) == ui::shift::Ctrl) {
        itemWindowClick(this);
        return true;
    }
    return ui::Form::isShortCut(key, shift);
}

// Tells whether the program can open a section with this opener. A branch added to
// openSectionWindow for a new opener also needs its name in this list, unless the opener is
// registered; otherwise the menu hides the item, WriteFirstPages leaves it out and SectionsReport
// calls it hidden.
bool SectionOpenerBuilt(std::string_view Opener) {
    static const char* const own[] = {"OnReestrClick",      "onTovar_Click",          "OnDopReestrClick",
                                      "itemSetDateActualClick", "itemSetCommonClick",  "ShowCommonSetting",
                                      "itemSetRightsClick", "UserReportClick",        "RunScriptById",
                                      "itemSetMainMenuClick", "PacketInputNewDoc"};
    for (const char* o : own)
        if (Opener == o) return true;
    return HasSectionOpener(Opener);
}

bool TfrmMain::SectionBuilt(const std::string& Opener) const { return SectionOpenerBuilt(Opener); }

// Returns one line per section with four fields divided by tabs: code, module, caption, state. No
// enterprise is needed: a module's condition is written out as text and not evaluated.
std::vector<std::string> SectionsReport() {
    // The openers of the modules are registered first, because SectionOpenerBuilt asks for
    // registered openers when the state of a section is worked out.
    RegisterModuleSectionOpeners();
    std::vector<std::string> lines;
    for (auto [module, section] : qx::modules::ModuleSections()) {
        if (section->Code <= 0) continue;
        std::string code = std::to_string(section->Code);
        // A section that covers a range shows both ends, for instance "500-520"; a CodeTo of 0
        // means a single code.
        if (section->CodeTo > 0) code += "-" + std::to_string(section->CodeTo);
        std::string caption = section->Menu.Caption;
        // The caption is taken from the first source that has one: the menu, the section's opener
        // caption, the caption known for the opener, and at last the opener's bare name.
        if (caption.empty()) caption = section->OpenerCaption;
        if (caption.empty()) caption = SectionOpenerCaption(section->Opener);
        if (caption.empty()) caption = section->Opener;
        std::string state = SectionOpenerBuilt(section->Opener) ? "окно" : "скрыт: окно раздела не входит в эту версию";
        // The condition is the enterprise's: where it does not hold, both
        // menus hide the item and the dispatcher refuses the code.
        if (!section->Condition.empty() && section->KeepWhenOff)
            state += "; когда не выполнено условие модуля " + module->Name + " <" + section->Condition +
                     ">, пункт стоит на месте и говорит: " + section->ConditionOffText;
        else if (!section->Condition.empty())
            state += "; скрыт, когда не выполнено условие модуля " + module->Name + " <" + section->Condition + ">" +
                     (section->ConditionOffText.empty() ? std::string() : ": " + section->ConditionOffText);
        lines.push_back(code + "\t" + module->Name + "\t" + caption + "\t" + state);
    }
    // The reference designer's items of module reference sets: offered when
    // a module of this build brings the set.
    for (const TReferenceSetItem& item : KnownReferenceSetItems()) {
        const std::string state = ReferenceSetItemRegistered(item.ItemName) ? "пункт конструктора справочников"
                                                                           : "скрыт: " + item.MissingReason;
        // These lines keep the same four fields, with "designer:" and the item's name in place of
        // a code and "references" in place of a module.
        lines.push_back("designer:" + item.ItemName + "\treferences\t" + item.Caption + "\t" + state);
    }
    return lines;
}

// Fills an empty page table from the menu bar as it stands, so the menus have to be built before.
// A table with at least one page is left untouched.
void TfrmMain::WriteFirstPages() {
    auto anyPage = [this] {
        return readRows(RADerovi, "SELECT COUNT(*) AS N FROM USERSSHEETSETTING").Rows.at(0).at(0).asInt64() > 0;
    };
    if (anyPage()) return;
    std::vector<std::pair<std::string, std::vector<TSheetMenuSection>>> pages;
    // Finds a page by its caption or appends an empty one. The returned reference points into
    // pages, and a later call that appends may move the vector's contents, so it is good only
    // until the next call.
    auto pageOf = [&](const std::string& Caption) -> std::vector<TSheetMenuSection>& {
        for (auto& p : pages)
            if (p.first == Caption) return p.second;
        return pages.emplace_back(Caption, std::vector<TSheetMenuSection>{}).second;
    };
    auto plain = [](const std::string& Caption) { return plainCaption(Caption); };
    // The pages are created in the order of the menu bar before any section is placed. Otherwise
    // their order would follow ModuleSections. A page that stays empty is dropped when the pages
    // are written.
    for (ui::MenuItem* top : mainMenu->items().items())
        if (top != windowsMenu && top != helpMenu && top != exitItem) pageOf(plain(top->caption()));
    for (auto [module, section] : qx::modules::ModuleSections()) {
        if (section->Menu.Place.empty() || !SectionBuilt(section->Opener)) continue;
        ui::MenuItem* item = findMenuItem(section->Menu.ItemName);
        if (!item) continue;
        // The page of the item's menu on the bar; a sub-menu is a section of it.
        ui::MenuItem* parent = item->parentItem();
        ui::MenuItem* top = parent;
        while (top && top->parentItem() && top->parentItem() != &mainMenu->items()) top = top->parentItem();
        // An item standing directly on the bar has no menu above it to give the page its name, so
        // it is left out.
        if (!top || top == &mainMenu->items()) continue;
        std::vector<TSheetMenuSection>& sections = pageOf(plain(top->caption()));
        // The caption of the direct parent names the section. An item directly in "Товары" lands
        // in a section "Товары" on the page of that name; one in a sub-menu gets a section named
        // after the sub-menu.
        const std::string sectionCaption = plain(parent->caption());
        auto s = std::find_if(sections.begin(), sections.end(),
                              [&](const TSheetMenuSection& x) { return x.Caption == sectionCaption; });
        if (s == sections.end()) s = sections.insert(sections.end(), {sectionCaption, {}});
        s->Items.push_back({plain(item->caption()), "", section->Code});
    }
    // Two first starts at once write the pages once: the second finds them
    // claimed, or written when it has claimed them.
    bool wrote = false;
    writeClaimedSheets(RADerovi, false, [&] {
        if (anyPage()) return;
        int nomer = 0;
        for (const auto& [name, sections] : pages) {
            // Empty pages are passed over before the counter moves, so the pages written are
            // numbered 1, 2, 3 without gaps.
            if (sections.empty()) continue;
            ExecStatement(RADerovi.Name(),
                          "INSERT INTO USERSSHEETSETTING (Id, Nomer, Name, SheetMenu) VALUES (:Id, :Nomer, :Name, :Menu)",
                          {{"Id", qx::db::Value(int(GenId->NextId("USERSSHEETSETTING")))},
                           {"Nomer", qx::db::Value(++nomer)},
                           {"Name", qx::db::Value(name)},
                           {"Menu", qx::db::Value(FormatSheetMenu(sections))}});
        }
        wrote = true;
    });
    // The registers are added in a second step, because AddRegisterPageItems makes its own claim
    // and transaction and reads back the pages just written. A start that wrote nothing leaves
    // this step out too.
    if (wrote) AddRegisterPageItems(true, 0, 0);
}

void TfrmMain::RegistersChanged(int TypeOperId, int MoveId) {
    if (HasParams() || !User.IsLogged || !RADerovi.Connected()) return;
    // S_Rights is emptied here because the Make methods only append to it. The order below
    // matters: MakeReestrMenu clears ReestrItems before MakeTovarMenu adds to it, and
    // MakeMenuForUser needs the finished menus.
    S_Rights.Clear();
    MakeReestrMenu();
    MakeTovarMenu();
    MakeUserTablesMenu();
    MakeMenuForUser();
    if (UseAnyMenuSet && PageMenuBuilt) {
        // Without ids (the rights tree made again, rights given to several
        // marked kinds at once) any register may be new: every register no
        // page has yet joins its page.
        AddRegisterPageItems(TypeOperId == 0 && MoveId == 0, TypeOperId, MoveId);
        // The page menu is built again last, so that it picks up items just added to the stored
        // pages.
        MakeMainPageMenu(*this);
    }
}

// Gathers registers and puts those that no page has yet on their page. All takes every register
// and ignores the ids; otherwise an id above 0 picks one operation type or one kind of movement.
// With All off and both ids 0, only the module families are gathered.
void TfrmMain::AddRegisterPageItems(bool All, int TypeOperId, int MoveId) {
    // The registers to offer: caption and rights code, documents then goods.
    std::vector<TSheetMenuItem> documents, goods;
    if (All || TypeOperId > 0) {
        const TSelectedRows r = readRows(
            RADerovi,
            std::string("SELECT Id, Name, Make2Reestr, NameReestr1, NameReestr2, IdRights, IdRights1, IdRights2 "
                        "FROM Type_Oper WHERE ShowInReestr = 1") +
                (All ? "" : " AND Id = :Id") + " ORDER BY Nomer, Code",
            All ? std::vector<std::pair<std::string, qx::db::Value>>{}
                : std::vector<std::pair<std::string, qx::db::Value>>{{"Id", qx::db::Value(TypeOperId)}});
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            // Applies the same rule to both forms of a type: a register with a blank caption or
            // without a positive right is not offered. The split into one or two registers is the
            // one MakeReestrMenu uses.
            auto add = [&](const std::string& Caption, int Code) {
                if (!Trim(Caption).empty() && Code > 0) documents.push_back({Trim(Caption), "", Code});
            };
            if (intAt(r, i, "Make2Reestr") == 1) {
                add(r.Field(i, "NameReestr1").asString(), intAt(r, i, "IdRights1"));
                add(r.Field(i, "NameReestr2").asString(), intAt(r, i, "IdRights2"));
            } else {
                add(r.Field(i, "Name").asString(), intAt(r, i, "IdRights"));
            }
        }
    }
    if (All || MoveId > 0) {
        const TSelectedRows r = readRows(
            RADerovi,
            std::string("SELECT Id, Name, IdRights FROM Moves WHERE Status >= 0 AND IdRights > 0") +
                (All ? "" : " AND Id = :Id") + " ORDER BY Nomer",
            All ? std::vector<std::pair<std::string, qx::db::Value>>{}
                : std::vector<std::pair<std::string, qx::db::Value>>{{"Id", qx::db::Value(MoveId)}});
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const std::string name = Trim(r.Field(i, "Name").asString());
            // Names beginning with '-' are the separators of the goods menu and have no place on a
            // page.
            if (!name.empty() && name[0] != '-') goods.push_back({name, "", intAt(r, i, "IdRights")});
        }
    }
    // The sections the modules' data define (the user-defined tables, the
    // kinds of warehouse orders), each family's on its page, offered when
    // the tree is made again.
    std::vector<std::pair<std::string, std::vector<TSheetMenuItem>>> families;
    if (All || (TypeOperId == 0 && MoveId == 0)) {
        // With no enterprise open the set is empty, and only families without a condition are
        // offered.
        const std::set<std::string, std::less<>> on =
            MainShop ? qx::modules::HoldingConditions(*MainShop) : std::set<std::string, std::less<>>{};
        for (const qx::modules::DataSectionFamily* f : qx::modules::ModuleDataSections()) {
            if (f->Page.empty() || (!f->Condition.empty() && !on.count(f->Condition))) continue;
            const TSelectedRows r = SelectRows(RADerovi.Name(),
                                               "SELECT TypeOper, Name FROM TreeTask WHERE TypeOper > :CodeFrom AND "
                                               "TypeOper < :CodeTo AND Id = TypeOper ORDER BY Name",
                                               {{"CodeFrom", qx::db::Value(f->CodeFrom)}, {"CodeTo", qx::db::Value(f->CodeTo)}});
            std::vector<TSheetMenuItem> items;
            for (size_t i = 0; i < r.Rows.size(); ++i) {
                const std::string name = Trim(r.Field(i, "Name").asString());
                const int code = intAt(r, i, "TypeOper");
                // A family may bring its own filter for single codes; without one, every named
                // code within its bounds is offered.
                if (!name.empty() && (!f->Offered || f->Offered(code))) items.push_back({name, "", code});
            }
            if (!items.empty()) families.emplace_back(f->Page, std::move(items));
        }
    }
    // With nothing to offer, the method leaves before it claims the pages and so does not wait for
    // a holder.
    if (documents.empty() && goods.empty() && families.empty()) return;
    // The pages are read and written with the designer's claim held: a
    // designer's save is either in before the read or waits for the write.
    writeClaimedSheets(RADerovi, true, [&] {
        // A page held in memory while items are placed. An Id of 0 means the page is not in the
        // table yet and has to be inserted; Changed marks the pages that need writing.
        struct Page {
            int Id = 0;
            std::string Name;
            std::vector<TSheetMenuSection> Sections;
            bool Changed = false;
        };
        std::vector<Page> pages;
        // The codes found on any page, in any section. An item the user has moved to another page
        // is therefore recognised and not added a second time.
        std::set<int> shown;
        int lastNomer = 0;
        const TSelectedRows rows =
            readRows(RADerovi, "SELECT Id, Nomer, Name, SheetMenu FROM USERSSHEETSETTING ORDER BY Nomer, Id");
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            Page p{intAt(rows, i, "Id"), Trim(rows.Field(i, "Name").asString()),
                   ParseSheetMenu(rows.Field(i, "SheetMenu").asString()), false};
            for (const TSheetMenuSection& s : p.Sections)
                for (const TSheetMenuItem& item : s.Items) shown.insert(item.Code);
            // The highest number in use, so that new pages are numbered after the existing ones.
            lastNomer = std::max(lastNomer, intAt(rows, i, "Nomer"));
            pages.push_back(std::move(p));
        }
        auto place = [&](const std::vector<TSheetMenuItem>& Items, const std::string& PageName) {
            for (const TSheetMenuItem& item : Items) {
                // insert reports false for a code that is already there. This covers items stored
                // on a page and also a code met twice during this run, where the first one placed
                // wins.
                if (!shown.insert(item.Code).second) continue;
                auto page = std::find_if(pages.begin(), pages.end(), [&](const Page& p) { return p.Name == PageName; });
                // The page is looked for by name, so if no page bears that name, for example after
                // a renaming, a new one is started at the end. Its Id of 0 leads to the INSERT
                // below.
                if (page == pages.end()) page = pages.insert(pages.end(), Page{0, PageName, {}, true});
                auto section = std::find_if(page->Sections.begin(), page->Sections.end(),
                                            [&](const TSheetMenuSection& s) { return s.Caption == PageName; });
                if (section == page->Sections.end())
                    section = page->Sections.insert(page->Sections.end(), TSheetMenuSection{PageName, {}});
                section->Items.push_back(item);
                page->Changed = true;
            }
        };
        place(documents, plainCaption(documentsMenu->caption()));
        place(goods, plainCaption(goodsMenu->caption()));
        for (const auto& [page, items] : families) place(items, page);
        for (Page& p : pages) {
            // Pages that got no new item are not written, so their stored text stays exactly as it
            // was.
            if (!p.Changed) continue;
            if (p.Id == 0) {
                ExecStatement(RADerovi.Name(),
                              "INSERT INTO USERSSHEETSETTING (Id, Nomer, Name, SheetMenu) VALUES (:Id, :Nomer, :Name, :Menu)",
                              {{"Id", qx::db::Value(int(GenId->NextId("USERSSHEETSETTING")))},
                               {"Nomer", qx::db::Value(++lastNomer)},
                               {"Name", qx::db::Value(p.Name)},
                               {"Menu", qx::db::Value(FormatSheetMenu(p.Sections))}});
            } else {
                ExecStatement(RADerovi.Name(), "UPDATE USERSSHEETSETTING SET SheetMenu = :Menu WHERE Id = :Id",
                              {{"Id", qx::db::Value(p.Id)}, {"Menu", qx::db::Value(FormatSheetMenu(p.Sections))}});
            }
        }
    });
}

// Opens a section, or brings its window to the front if an earlier request with the same key left
// one open. The key joins opener, code, both ids and name, so requests that differ only in Id1,
// say 3 and 4, get windows of their own.
void TfrmMain::OpenSection(const TSectionRequest& Request) {
    const std::string key = Request.Opener + "|" + std::to_string(Request.Code) + "|" + std::to_string(Request.Id1) +
                            "|" + std::to_string(Request.Id2) + "|" + Request.Name;
    if (auto open = sectionWindows_.find(key); open != sectionWindows_.end()) {
        ui::Form* f = open->second.get();
        if (f && f->visible() && !f->isModal()) {
            f->setFocus();
            return;
        }
        // A window that was freed, hidden or is now modal no longer counts as the section's open
        // window. Its entry is dropped and the section is opened afresh.
        sectionWindows_.erase(open);
    }
    // The forms visible before the opening are noted, so that a window that merely came to the
    // front is not taken for the one this section opened.
    std::set<const ui::Form*> shown;
    for (ui::Form* f : ui::app().forms())
        if (f->visible()) shown.insert(f);
    openSectionWindow(Request);
    // The window the item opened: the one in front now, new since the
    // click (none for a dialog that is closed again, nor a wait window).
    if (ui::Form* f = ui::app().activeForm(); f && f != this && f->visible() && !f->isModal() && !shown.count(f))
        sectionWindows_[key] = ui::Watch<ui::Form>(f);
}

// Branches on the opener's name: the form's own sections first, then the registered openers.
// Openers with a branch here are also listed in SectionOpenerBuilt.
void TfrmMain::openSectionWindow(const TSectionRequest& Request) {
    const std::string& o = Request.Opener;
    if (o == "OnReestrClick") {
        OnReestrClick(ReestrItems, Request.Name, Request.Caption);
    } else if (o == "onTovar_Click") {
        onTovar_Click(Request.Name, Request.Caption);
    } else if (o == "OnDopReestrClick") {
        OnDopReestrClick(Request.Name, Request.Caption, caption());
    } else if (o == "itemSetDateActualClick") {
        ShowSetDateActual();
    } else if (o == "itemSetCommonClick") {
        ShowCommonSetting(0);
    } else if (o == "ShowCommonSetting") {
        ShowCommonSetting(10);
    } else if (o == "itemSetRightsClick") {
        itemSetRightsClick(nullptr);
    } else if (o == "UserReportClick") {
        // For a user's report the section code serves as the id of its task in the rights tree.
        UserReportClick(Request.Code, Request.Caption);
    } else if (o == "RunScriptById") {
        RunStoredScript(Request.Id1);
    } else if (o == "ShowCommonSprList" && Request.Id1 < 1) {
        // This branch stands before the registered openers, so a request without a valid reference
        // ends in a message. With an Id1 of 1 or more the test fails and the same opener is passed
        // on to RunSectionOpener.
        ShowInfo("Аналитический справочник не найден");
    } else if (o == "PacketInputNewDoc" && MainShop && Request.MoveId > 0) {
        // Reached only with an open enterprise and a known kind of movement. Otherwise the request
        // goes on to RunSectionOpener, and to the closing message if that returns false.
        NewDocByPacketInput(*MainShop, Request.MoveId);
    } else if (RunSectionOpener(Request)) {
    } else {
        // The section's subsystem is not part of the program yet.
        ShowInfo("Раздел <" + (Request.Caption.empty() ? SectionOpenerCaption(o) : Request.Caption) +
                 "> в этой версии программы не подключен");
    }
}
