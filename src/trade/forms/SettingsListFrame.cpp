/*
 * Puts together the list half of a settings window from separate steps that share the form, its
 * query, its grid and the caller's callbacks. BuildSettingsListFrame comes first, since the tool
 * bar, the bottom panel and the grid it returns are what the other steps fill or bind.
 * AddSettingsListFilters then fills the bar, and AddSettingsListContextSearch needs the search box
 * made there. User actions end in the callbacks, and the window rebuilds its list itself, with
 * SettingsFilterKey and IdListFilterText to turn choices into keys and conditions.
 */
#include "trade/forms/SettingsListFrame.h"

#include "core/data/MainConnectionName.h"
#include "core/data/csDBQuery.h"
#include "platform/ui/StdControls.h"
#include "ui/base/FormKart.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csStatusBar.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include <memory>
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/HelpContext.h"

TSettingsListFrame BuildSettingsListFrame(TFormKart& Form, TcsQuery& Query, qx::db::DataSource& Source,
                                          const char* Table, const char* GridName, int Width, int Height,
                                          std::function<void()> OnScroll, std::function<void()> OnOk,
                                          std::function<void()> OnCancel) {
    using namespace qx::ui;
    Form.setClientSize(Width, Height);
    Query.SetDatabaseName(MainConnectionName);
    Query.KeyFields = "Id";
    Query.MainTableName = Table;
    Query.AutoApplyUpdatesOnPost = true;
    Query.AutoCommitUpdatesOnPost = true;
    // OnScroll, like OnOk and OnCancel below, is called without a test for an empty function, so
    // the window must pass all three. Calling an empty one throws std::bad_function_call.
    Query.afterScroll = [OnScroll = std::move(OnScroll)](qx::db::DataSet&) { OnScroll(); };
    Source.setDataSet(&Query);

    TSettingsListFrame f;
    constexpr int kBarHeight = 30;
    // The list gets what the two panels leave: with Height 600 it is 600 - 40 - 30 = 530 high, and
    // the bottom panel starts at 30 + 530 = 560 and ends at 600.
    const int listHeight = Height - 40 - kBarHeight;
    f.Bar = Form.add<Panel>("pnlToolBar");
    f.Bar->setAlign(Align::Top);
    f.Bar->setBounds(0, 0, Width, kBarHeight);
    f.Bar->setCaption("");
    auto* bottom = f.Bottom = Form.add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, kBarHeight + listHeight, Width, 40);
    bottom->setCaption("");
    f.Ok = bottom->add<Button>("btnOk");
    f.Ok->setCaption("Ok");
    // The buttons are placed from the right edge: with Width 900, Ok covers 700 to 790 and Cancel
    // 800 to 890.
    f.Ok->setBounds(Width - 200, 8, 90, 25);
    f.Ok->OnClick = [OnOk = std::move(OnOk)](Component*) { OnOk(); };
    f.Cancel = bottom->add<Button>("BtnCancel1");
    f.Cancel->setCaption("Отмена");
    f.Cancel->setBounds(Width - 100, 8, 90, 25);
    f.Cancel->OnClick = [OnCancel = std::move(OnCancel)](Component*) { OnCancel(); };
    Form.OkButton = f.Ok;

    f.Grid = Form.add<TqxDBGrid>(GridName);
    f.Grid->setAlign(Align::Left);
    f.Grid->setBounds(0, kBarHeight, 360, listHeight);
    f.Grid->setDataSource(&Source);
    f.Insert = Form.make<TqxInsertRecord>("InsertRecord");
    f.Insert->SetFieldId("Id");
    f.Insert->Grid = f.Grid;
    BindSettingsListMarks(*f.Grid, *f.Insert);
    return f;
}

void BindSettingsListLayout(TFormKart& Form, TqxDBGrid& Grid, int HelpContext) {
    using namespace qx::ui;
    setHelpContext(Form, HelpContext);
    // Both handlers hold the grid by reference, so it must still exist when the form closes. They
    // take the form's OnShow and OnClose, so assigning either one later replaces the layout
    // handling.
    Form.OnShow = [&Grid](Component*) { Grid.LoadLayoutOfUser(); };
    Form.OnClose = [&Grid](Component*, CloseAction&) {
        try {
            Grid.SaveLayoutOfUser();
        } catch (const std::exception& e) {
            // A layout that cannot be kept never keeps the window open.
            WriteErrorLog(std::string("Настройки списка не сохранены: ") + e.what());
        }
    };
}

TcsStatusBar* AddSettingsListStatusBar(TFormKart& Form, TqxDBGrid& Grid, qx::ui::PopupMenu& Popup) {
    using namespace qx::ui;
    auto* bar = Form.add<TcsStatusBar>("StatusBar");
    bar->setAlign(Align::Bottom);
    bar->setHeight(20);
    bar->SourcePopupMenu = &Popup;
    // No active control counts as the grid. The call with nullptr below uses this to show the
    // shortcuts before any focus change has happened.
    auto show = [bar, &Grid](Control* Active) {
        if (!Active || Active == &Grid) {
            bar->setSimplePanel(false);
            bar->ShowShortcuts();
        } else {
            bar->setSimplePanel(true);
            bar->setSimpleText(Active->hint());
        }
    };
    Form.OnActiveControlChange = [show, &Form](Component*) { show(Form.activeControl()); };
    show(nullptr);
    return bar;
}

// Each id is read as a number and written out again, so other text cannot get into the condition;
// parts that give no number above 0 are skipped. "3,0,7" becomes "(Id = 3", then " OR Id = 7",
// then the closing bracket. The brackets let the result be joined to other conditions with AND.
std::string IdListFilterText(const std::string& List) {
    std::string out;
    for (const std::string& part : SplitText(List, ','))
        if (const int id = StrToIntSafe(Trim(part)); id > 0)
            out += (out.empty() ? "(" : " OR ") + std::string("Id = ") + std::to_string(id);
    return out.empty() ? out : out + ")";
}

void BindSettingsListMarks(TqxDBGrid& Grid, TqxInsertRecord& Marks) {
    using namespace qx::ui;
    // Key is passed on by reference, so a change GridKeyDown makes to it reaches the grid. Marks
    // must live as long as the grid's handlers.
    Grid.OnKeyDown = [&Marks](Component*, KeyCode& Key, ShiftState Shift) { Marks.GridKeyDown(Key, Shift); };
    Grid.OnGetIconIndex = [&Marks](Component*, int Row, int, int, const std::string&, const qx::db::Value&,
                                   int& Index) { Index = Marks.GetMarkIconIndex(Row); };
}

TDBNavigator1* AddSettingsListNavigator(qx::ui::Panel& Bottom, qx::db::DataSource& Source,
                                        const TSettingsListCommands& Commands) {
    using namespace qx::ui;
    auto* nav = Bottom.add<TDBNavigator1>("DBNavigator");
    nav->setBounds(4, 8, 400, 25);
    nav->setShowHint(true);
    // The windows edit their rows in place between their own "Ok" and
    // "Отмена": the buttons never post or cancel.
    nav->DontLookCanModify = true;
    TButtonSet1 shown = NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) | NavBit(nbPrint1) |
                        NavBit(nbExcel1) | NavBit(nbExit1);
    // The table points at the members of Commands and is used only during this call. The handlers
    // bound below copy their command instead, because Commands may be gone when a button is
    // pressed.
    const std::pair<TNavigateBtn1, const std::function<void()>*> commands[] = {
        {nbInsert1, &Commands.Insert}, {nbCopy1, &Commands.Copy},           {nbDelete1, &Commands.Delete},
        {nbEdit1, &Commands.Edit},     {nbRefresh1, &Commands.Refresh},     {nbFilterOff1, &Commands.FilterOff}};
    for (const auto& [button, command] : commands)
        if (*command) shown |= NavBit(button);
    nav->SetVisibleButtons(shown);
    nav->SetDataSource(&Source);
    auto bind = [](NotifyEvent& Event, const std::function<void()>& Command) {
        if (Command) Event = [Command](Component*) { Command(); };
    };
    bind(nav->OnBtnInsert, Commands.Insert);
    bind(nav->OnBtnCopy, Commands.Copy);
    bind(nav->OnBtnDelete, Commands.Delete);
    bind(nav->OnBtnEdit, Commands.Edit);
    bind(nav->OnBtnRefresh, Commands.Refresh);
    bind(nav->OnBtnFilterOff, Commands.FilterOff);
    bind(nav->OnBtnExit, Commands.Exit);
    return nav;
}

// Bar must come from AddSettingsListFilters: its Search box gives the parent, the position and the
// text target of the new control.
TqxContextSearch* AddSettingsListContextSearch(TSettingsListBar& Bar, TqxDBGrid& Grid, std::function<void()> OnSearch) {
    using namespace qx::ui;
    Control* bar = Bar.Search->parent();
    auto* context = bar->add<TqxContextSearch>("edtContextSearch");
    context->setBounds(Bar.Search->right() + 4, 3, 140, 24);
    context->setHint("Поиск по фрагменту");
    context->FieldName = "Name";
    context->HideOnExit = true;
    context->setVisible(false);
    context->SetCurrentControl(&Grid);
    // The handler keeps the box's pointer and not Bar itself, which may be a local of the caller.
    TqxIncrementalSearch* search = Bar.Search;
    context->AfterChange = [context, search, OnSearch = std::move(OnSearch)](Component*) {
        const std::string fragment = Trim(context->text());
        // An empty fragment changes nothing: the search text and the list stay as they were.
        if (fragment.empty()) return;
        search->setText("*" + fragment);
        OnSearch();
    };
    Bar.ContextSearch = context;
    return context;
}

void FillSettingsLookup(qx::ui::LookupComboBox& Box, const std::string& Sql, const char* KeyField,
                        const char* NameField) {
    // The two lists grow in step, so a caption and its key share one index; index 0 is the empty
    // choice. It is there before the query runs, so a failed query still leaves a box that can be
    // set to none.
    std::vector<std::string> captions{""};
    std::vector<Variant> keys{Variant()};
    try {
        const TSelectedRows rows = SelectRows(MainConnectionName, Sql);
        for (size_t r = 0; r < rows.Rows.size(); ++r) {
            captions.push_back(TrimRight(rows.Field(r, NameField).asString()));
            keys.push_back(Variant(int64_t(rows.Field(r, KeyField).asInt64())));
        }
    } catch (const std::exception& e) {
        // A list whose table is not there yet offers no choice.
        WriteErrorLog("Список " + Sql + ": " + e.what());
    }
    Box.setList(std::move(captions), std::move(keys));
}

int SettingsFilterKey(const qx::ui::LookupComboBox& Box) {
    const Variant k = Box.keyValue();
    // An empty key and a key that is not a number both give 0, so 0 cannot serve as the id of a
    // real row.
    return k.isEmpty() ? 0 : int(k.asIntOr(0));
}

TSettingsListBar AddSettingsListFilters(const TSettingsListFrame& Frame, const std::vector<TSettingsListFilter>& Filters,
                                        std::function<void()> OnFilter, std::function<void()> OnSearch,
                                        std::function<void()> OnSettingGroup) {
    using namespace qx::ui;
    TSettingsListBar b;
    Panel& bar = *Frame.Bar;
    int left = 4;
    // One shared copy of OnFilter serves every box, every clear button and the toggle, so state
    // kept inside the callback is common to them all.
    auto onFilter = std::make_shared<std::function<void()>>(std::move(OnFilter));
    for (const TSettingsListFilter& def : Filters) {
        auto* caption = bar.add<Label>(std::string("lbl") + def.Name);
        caption->setCaption(def.Caption);
        // The width is an estimate of 8 pixels per character, counted in characters because a
        // Cyrillic letter takes two bytes in UTF-8. A first caption of 5 letters is 8 * 5 + 4 = 44
        // wide and runs from 4 to 48; its box starts at 50 and, 150 wide, ends at 200. The clear
        // button covers 201 to 225, and the next filter starts at 233.
        caption->setBounds(left, 7, 8 * int(Utf8Length(def.Caption)) + 4, 16);
        left = caption->right() + 2;
        auto* box = bar.add<LookupComboBox>(def.Name);
        box->setBounds(left, 3, def.Width, 24);
        box->setHint(def.Caption);
        FillSettingsLookup(*box, def.Sql, def.KeyField, def.NameField);
        box->OnChange = [onFilter](Component*) { (*onFilter)(); };
        auto* clear = bar.add<Button>(std::string("btnClear") + def.Name);
        clear->setGlyph("ClearFilter");
        clear->setHint("Очистить");
        clear->setBounds(box->right() + 1, 3, 24, 24);
        // The box is emptied before the callback runs, so a callback that reads it through
        // SettingsFilterKey already gets 0.
        clear->OnClick = [box, onFilter](Component*) {
            box->setKeyValue(Variant());
            (*onFilter)();
        };
        left = clear->right() + 8;
        b.Filters.push_back(box);
        b.Clears.push_back(clear);
    }
    auto* tools = bar.add<ToolBar>("tbList");
    tools->setBounds(left, 2, 60, 26);
    // A picture button: the closed rows' picture, the words in its hint.
    tools->setImages(GridStatusImages());
    b.HideClosed = tools->addButton("btnHideStatus", "Скрывать закрытые записи", 2);
    b.HideClosed->setStyle(ToolButton::Style::Check);
    b.HideClosed->setHint("Скрывать закрытые записи");
    b.HideClosed->OnClick = [onFilter](Component*) { (*onFilter)(); };
    left = tools->right() + 4;
    b.SettingGroup = bar.add<Button>("btnSettingGroup");
    b.SettingGroup->setCaption("Принадлежность к разделу настроек");
    b.SettingGroup->setHint("Принадлежность к разделу настроек");
    b.SettingGroup->setBounds(left, 3, 230, 24);
    b.SettingGroup->OnClick = [OnSettingGroup = std::move(OnSettingGroup)](Component*) { OnSettingGroup(); };
    left = b.SettingGroup->right() + 8;
    b.Search = bar.add<TqxIncrementalSearch>("edtIncrSearch");
    b.Search->setBounds(left, 3, 160, 24);
    b.Search->SetCurrentControl(Frame.Grid);
    // The handler needs its own list of boxes, since b is a local that is handed back to the
    // caller.
    std::vector<LookupComboBox*> boxes = b.Filters;
    b.Search->AfterChange = [boxes, OnSearch = std::move(OnSearch)](Component*) {
        for (LookupComboBox* box : boxes) box->setKeyValue(Variant());
        OnSearch();
    };
    return b;
}
