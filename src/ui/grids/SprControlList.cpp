// The reference list window and the popup menus that mirror a navigator.

#include "core/data/csDBQuery.h"
#include "platform/os/NameValue.h"
#include "core/data/csTable.h"
#include "platform/ui/Application.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csDbNavigator.h"
#include "ui/grids/csStatusBar.h"

#include "core/data/StrProc.h"
#include "platform/db/SqlText.h"

using namespace qx::ui;
namespace db = qx::db;

TcsFormSpr::TcsFormSpr(Component* owner) : Form(owner) {
    setCaption("Выбор из списка");
    setBounds(0, 0, 560, 420);
    // The bar at the top that holds the navigator.
    auto* bar = add<Panel>("dxBar");
    bar->setBounds(0, 0, width(), 25);
    bar->setAlign(Align::Top);
    bar->setCaption("");
    DBNavigator1 = make<TDBNavigator1>("DBNavigator1");
    DBNavigator1->setParent(bar);
}

// ---- the navigator popups ---------------------------------------------------------------------

namespace {

struct NavItemInfo {
    const char* caption;
    ShortCut shortCut;
    const char* image;
    int command;  // -1: separator
};

} // namespace

TNavigatorPopup::TNavigatorPopup(Component* owner) : PopupMenu(owner) {}
TNavigatorPopup::~TNavigatorPopup() = default;

void TNavigatorPopup::BindNavigator(Component* Navigator) {
    LoadCommonBitmaps();
    setImages(CommonImages);
    if (!menuItem_) {
        const NavItemInfo infos[] = {
            {"Редактирование", makeShortCut(vk::F4, 0), "DBT_EDIT", npEdit},
            {"Добавление", makeShortCut(vk::Insert, 0), "DBT_INSERT", npInsert},
            {"Копирование", makeShortCut(vk::F5, 0), "DBT_COPY", npCopy},
            {"Удаление", makeShortCut(vk::Delete, 0), "DBT_DELETE", npDelete},
            {"-", 0, nullptr, -1},
            {"Обновить данные", makeShortCut(vk::F11, 0), "DBT_REFRESH", npRefresh},
            {"Установить фильтр", makeShortCut(vk::F6, 0), "DBT_FILTER", npFilter},
            {"Снять фильтр", makeShortCut(vk::F6, shift::Ctrl), "DBT_FILTEROFF", npFilterOff},
            {"Печать", makeShortCut(vk::F9, shift::Ctrl), "DBT_PRINT", npPrint},
            {"Отчеты", makeShortCut(vk::F9, 0), "DBT_PREVIEW", npPreview},
            {"Свойства", makeShortCut(vk::F11, shift::Ctrl), nullptr, npFullWindow},
            {"-", 0, nullptr, -1},
            {"Выход", makeShortCut(vk::Escape, 0), "DBT_EXIT", npExit},
        };
        menuItem_ = items().insert(0, "Меню", makeShortCut(vk::F12, 0), [this](Component*) {
            if (!BoundNavigator()) return;
            Form* f = app().activeForm();
            Popup(f ? f->left() + f->width() / 2 : 0, f ? f->top() + f->height() / 2 : 0);
        });
        items().insert(1, "-");
        items().add("-");
        for (const NavItemInfo& info : infos) {
            if (info.command < 0) {
                items().add("-");
                continue;
            }
            auto command = TNavPopupCommand(info.command);
            MenuItem* it = items().add(info.caption, info.shortCut, [this, command](Component*) { clickItem(command); });
            if (info.image) it->setImageIndex(CommonImageIndex::ByName(info.image));
            commandItems_[size_t(command)] = it;
        }
    }
    navigator_ = Navigator;
}

void TNavigatorPopup::refreshItems() {
    if (BoundNavigator()) CheckItems();
}

void TNavigatorPopup::clickItem(TNavPopupCommand Command) {
    if (!BoundNavigator()) return;
    if (Command == npFullWindow) {
        ToolButton* b = CommandButton(npFullWindow);
        if (!b) return;
        b->setDown(!b->down());
        ClickCommand(npFullWindow);
        CommandItem(npFullWindow)->setChecked(b->down());
        return;
    }
    ClickCommand(Command);
}

void TNavigatorPopup::CheckItems() {
    for (int c = 0; c < NavPopupCommandCount; ++c) {
        MenuItem* item = commandItems_[size_t(c)];
        if (!item) continue;
        ToolButton* b = BoundNavigator() ? CommandButton(TNavPopupCommand(c)) : nullptr;
        item->setVisible(b && b->visible());
        item->setEnabled(b && b->enabled());
    }
    // Hidden commands give their keys away while hidden, so that the keys
    // stay free for other items, and take them back when they show again.
    std::function<void(qx::ui::MenuItem&)> park = [&](qx::ui::MenuItem& item) {
        for (qx::ui::MenuItem* sub : item.items()) park(*sub);
        if (&item == &items() || item.name().empty()) return;
        const bool hide = !item.enabled() && !item.visible() && item.shortCut();
        const bool restore = (item.enabled() || item.visible()) && !item.shortCut() && !parked_.empty();
        if (!hide && !restore) return;
        std::string key = UpperCaseRus(item.name());
        auto entry = std::find_if(parked_.begin(), parked_.end(),
                                  [&](const std::string& l) { return qx::os::nameOf(l) == key; });
        if (hide) {
            if (entry != parked_.end()) parked_.erase(entry);
            parked_.push_back(key + "=" + shortCutToText(item.shortCut()));
            item.setShortCut(0);
        } else if (entry != parked_.end()) {
            item.setShortCut(textToShortCut(qx::os::valueOf(*entry)));
            parked_.erase(entry);
        }
    };
    park(items());
}

void TNavigatorPopup::Popup(int X, int Y) {
    if (BoundNavigator()) CheckItems();
    bool show = true;
    if (SprPopupPopup) SprPopupPopup(this, X, Y, show);
    if (!show) return;
    try {
        if (ToolButton* b = BoundNavigator() ? CommandButton(npFullWindow) : nullptr; b && PropertiesItem())
            PropertiesItem()->setChecked(b->down());
    } catch (...) {
        // The menu item only mirrors the button: it keeps its tick.
    }
    popup(X, Y);
}

namespace {

constexpr std::array<TNavigateBtn1, NavPopupCommandCount> SprPopupButtons = {
    nbEdit1, nbInsert1, nbCopy1, nbDelete1, nbRefresh1, nbFilter1, nbFilterOff1, nbPrint1, nbPreview1, nbFullWindow1, nbExit1};
constexpr std::array<TDbNavigateBtn, NavPopupCommandCount> CsPopupButtons = {
    dbnEdit, dbnInsert, dbnCopy, dbnDelete, dbnRefresh, dbnFilter, dbnFilterOff, dbnPrint, dbnPreview, dbnFullWindow, dbnExit};

} // namespace

TDBNavigator1* TSprPopup::DBNavigator() const { return dynamic_cast<TDBNavigator1*>(BoundNavigator()); }
void TSprPopup::SetDBNavigator(TDBNavigator1* Navigator) { BindNavigator(Navigator); }
ToolButton* TSprPopup::CommandButton(TNavPopupCommand Command) const {
    TDBNavigator1* nav = DBNavigator();
    return nav ? nav->Buttons(SprPopupButtons[size_t(Command)]) : nullptr;
}
void TSprPopup::ClickCommand(TNavPopupCommand Command) {
    if (TDBNavigator1* nav = DBNavigator()) nav->BtnClick(SprPopupButtons[size_t(Command)]);
}

void TToolButtonsPopup::SetButtons(const std::vector<std::pair<TNavPopupCommand, ToolButton*>>& Buttons) {
    for (const auto& [command, button] : Buttons) buttons_[size_t(command)] = button;
    // The first button stands for the bound control; the owner form when none is given.
    Component* anchor = Buttons.empty() ? owner() : static_cast<Component*>(Buttons.front().second);
    BindNavigator(anchor);
}
ToolButton* TToolButtonsPopup::CommandButton(TNavPopupCommand Command) const { return buttons_[size_t(Command)].get(); }
void TToolButtonsPopup::ClickCommand(TNavPopupCommand Command) {
    if (ToolButton* b = buttons_[size_t(Command)].get(); b && b->visible() && b->enabled()) b->click();
}

TcsDbNavigator* TcsPopup::DBNavigator() const { return dynamic_cast<TcsDbNavigator*>(BoundNavigator()); }
void TcsPopup::SetDBNavigator(TcsDbNavigator* Navigator) { BindNavigator(Navigator); }
ToolButton* TcsPopup::CommandButton(TNavPopupCommand Command) const {
    TcsDbNavigator* nav = DBNavigator();
    return nav ? nav->Button(CsPopupButtons[size_t(Command)]) : nullptr;
}
void TcsPopup::ClickCommand(TNavPopupCommand Command) {
    if (TcsDbNavigator* nav = DBNavigator()) nav->BtnClick(CsPopupButtons[size_t(Command)]);
}

// ---- TFormSprList -------------------------------------------------------------------------------

TFormSprList::TFormSprList(Component* owner, bool ownColumns) : Component(owner), OwnColumns(ownColumns) {
    Form = app().createForm<TcsFormSpr>();
    form_ = Form;
    Form->setPosition(FormPosition::ScreenCenter);
    Form->OnResize = [this](Component*) { SizeColumns(); };
    BottomPanel = Form->add<Panel>("BottomPanel");
    BottomPanel->setBounds(0, Form->height() - 25, Form->width(), 25);
    BottomPanel->setAlign(Align::Bottom);
    BottomPanel->setCaption(" ");

    Navigator = Form->DBNavigator1;
    Navigator->SetDataSource(&DataSource);
    Navigator->setBounds(8, 0, Navigator->width(), 25);
    Navigator->SetVisibleButtons(264207);
    Navigator->DontLookCanModify = true;
    Navigator->OnBtnExit = [this](Component*) { Form->setModalResult(mr::Cancel); };

    Popup = Form->make<TSprPopup>("Popup");
    Popup->SetDBNavigator(Navigator);
    Popup->OnPopup = [this](Component*) {
        try {
            if (Search) Search->EndSearch();
        } catch (...) {
            // A search that cannot end stays as it is; the menu opens anyway.
        }
    };
    Popup->items().insert(1, "Сортировка", makeShortCut(vk::F3, 0), [this](Component*) { Grid->ShowSortMenu(); });

    StatusBar = Form->add<TcsStatusBar>("StatusBar");
    StatusBar->SourcePopupMenu = Popup;
    StatusBar->setAlign(Align::Bottom);

    Grid = Form->add<TcsInsBDBGrid>("grid");
    Grid->HighlightAlternationRows = false;
    Grid->SetRuntimePropEditor(false);
    Grid->SetPossibleGridMode(pmOnlyGridMode);
    Grid->InitSetting();
    Grid->SetGridMode(true);
    Grid->setBounds(0, 25, Form->width(), Form->height() - 75);
    Grid->setAlign(Align::Client);
    Grid->setShowHint(true);
    Grid->setPopupMenu(Popup);
    Grid->SetReadOnly(true);
    // The codes and names of the first screen whole.
    Grid->setFitColumnsToRows(true);
    if (!OwnColumns) {
        Grid->ClearColumns();
        Grid->CreateColumn()->setTitle("Код");
        Grid->CreateColumn()->setTitle("Наименование");
    }
    Grid->setDataSource(&DataSource);
    Grid->OnKeyDown = [this](Component* sender, KeyCode& key, ShiftState shift) { GridKeyDown(sender, key, shift); };
    Grid->SetOnDblClick([this](Component*) {
        db::DataSet* ds = DataSource.dataSet();
        if (!(ds && ds->editing())) Form->setModalResult(mr::Ok);
    });

    Search = BottomPanel->add<TqxIncrementalSearch>("Search");
    Search->setBounds(6, 1, 121, 22);
    Search->setText("");
    Search->SetCurrentControl(Grid);

    Popup->CheckItems();
    StatusBar->ShowShortcuts();
    Form->setActiveControl(Grid);
    Form->OnClose = [this](Component*, CloseAction&) {
        if (Search) Search->SearchTimer()->setEnabled(false);
    };
}

TFormSprList::~TFormSprList() {
    DataSource.setDataSet(nullptr);
    delete form_.get();
}

void TFormSprList::SetCodeField(const std::string& Name) {
    if (UpperCaseRus(Name) != UpperCaseRus(codeField_) && Grid->ColumnCount() > 0 &&
        Grid->Columns(0)->fieldName().empty())
        Grid->Columns(0)->setFieldName(Name);
    codeField_ = Name;
}

void TFormSprList::SetNameField(const std::string& Name) {
    if (UpperCaseRus(Name) != UpperCaseRus(nameField_) && Grid->ColumnCount() > 1 &&
        Grid->Columns(1)->fieldName().empty())
        Grid->Columns(1)->setFieldName(Name);
    nameField_ = Name;
}

void TFormSprList::SetCodeWidth(int Width) {
    if (!OwnColumns && Width != codeWidth_ && Grid->ColumnCount() > 0) Grid->Columns(0)->setWidth(Width);
    codeWidth_ = Width;
    if (!OwnColumns && Grid->ColumnCount() > 1 && qx::db::sameName(Grid->Columns(1)->fieldName(), nameField_))
        Grid->Columns(1)->setWidth(Grid->width() - Width - 41);
}

void TFormSprList::SizeColumns() {
    if (OwnColumns || !Grid) return;
    if (Grid->ColumnCount() > 1 && qx::db::sameName(Grid->Columns(1)->fieldName(), nameField_))
        Grid->Columns(1)->setWidth(std::max(20, Grid->width() - std::max(codeWidth_, Grid->Columns(0)->width()) - 50));
    else if (Grid->ColumnCount() > 2 && qx::db::sameName(Grid->Columns(2)->fieldName(), nameField_))
        Grid->Columns(2)->setWidth(std::max(20, Grid->width() - Grid->Columns(1)->width() - 55));
}

void TFormSprList::SetDataSet(db::DataSet* ds) {
    DataSet = ds;
    DataSource.setDataSet(ds);
    auto* query = dynamic_cast<TcsQuery*>(ds);
    auto* table = dynamic_cast<db::LocalTable*>(ds);
    DatasetKind = query ? csQuery : table ? csTable : csUnknownDataset;
    Search->TableForSearch = table ? ds : nullptr;
    Search->Query = query;
    Search->QueryDataSource = query ? &DataSource : nullptr;
    delete ContextSearch;
    ContextSearch = BottomPanel->add<TqxContextSearch>();
    ContextSearch->setBounds(150, 1, 121, 22);
    ContextSearch->SetCurrentControl(Grid);
    ContextSearch->setVisible(false);
    ContextSearch->HideOnExit = true;
    ContextSearch->FieldName = nameField_;
    ContextSearch->TableForSearch = table ? ds : nullptr;
    ContextSearch->Query = query;
    ContextSearch->QueryDataSource = query ? &DataSource : nullptr;
}

ModalResult TFormSprList::Execute() {
    if (DatasetKind == csQuery && Search->enabled()) {
        Navigator->Buttons(nbFilterOff1)->setVisible(DataSource.dataSet() != Search->Query);
        if (!Navigator->OnBtnFilterOff) Navigator->OnBtnFilterOff = [this](Component*) { FilterOffClick(); };
    } else {
        Navigator->Buttons(nbFilterOff1)->setVisible(false);
        Navigator->OnBtnFilterOff = nullptr;
    }
    Grid->setVisible(true);
    // Each named pick list keeps its user's layout under its own name; it is
    // read once, before the list opens, and stored after every choice.
    if (!layoutLoaded_ && !IsEmptyStr(name())) {
        if (IsEmptyStr(Grid->GridOwnerName)) Grid->GridOwnerName = name();
        layoutLoaded_ = Grid->LoadLayoutOfUser();
    }
    if (db::DataSet* ds = DataSource.dataSet(); ds && !ds->active()) ds->open();
    Grid->ColumnsDone();
    Navigator->DontLookCanModify = true;
    Popup->CheckItems();
    StatusBar->ShowShortcuts();
    try {
        Search->EndSearch();
    } catch (...) {
        // A search that cannot end stays as it is.
    }
    // The codes and names of the first screen whole; the name takes the rest.
    Grid->fitColumnsToShownRows();
    SizeColumns();
    // A column retitled by the caller (the code column named after the
    // name) keeps its title whole.
    Grid->WidenColumnsToTitles();
    Form->setActiveControl(Grid);
    if (!PendingSearchText.empty()) {
        Search->SetEditStyle();
        Search->setText(PendingSearchText);
        Search->SearchTimer()->setEnabled(true);
        Search->SearchTimer()->restart();
    }
    // A list its caller left untitled would show the program's name.
    if (IsEmptyStr(Form->caption())) Form->setCaption("Выбор из списка");
    ModalResult r = Form->showModal();
    if (layoutLoaded_) Grid->SaveLayoutOfUser();
    Grid->setVisible(false);
    // The table's moves outside the window end nothing any more.
    Search->UnhookTableScroll();
    Search->SearchTimer()->setEnabled(false);
    return r == mr::Ok ? mr::Ok : mr::Cancel;
}

void TFormSprList::FilterOffClick() {
    if (DatasetKind != csQuery) return;
    Navigator->Buttons(nbFilterOff1)->setVisible(false);
    DataSource.setDataSet(Search->Query);
    Search->ClearText();
    if (Search->AfterChange) Search->AfterChange(Search);
    if (db::DataSet* ds = DataSource.dataSet(); ds && !ds->active()) ds->open();
}

void TFormSprList::GridKeyDown(Component*, KeyCode& Key, ShiftState Shift) {
    if (!IsEmptyStr(Grid->FieldIns()) && !(Search && Search->TypingMode() && !Search->text().empty()))
        Grid->InsertRecord()->GridKeyDown(Key, Shift);
    ShiftState m = shift::keys(Shift);
    db::DataSet* ds = DataSource.dataSet();
    bool editing = ds && ds->editing();
    if (Key == vk::Return || Key == vk::Escape) {
        if (m == 0 && !editing) {
            Form->setModalResult(Key == vk::Escape ? mr::Cancel : mr::Ok);
            Key = 0;
        } else if (m == 0 && editing && Key == vk::Return && Grid->ColumnCount() == 1) {
            ds->post();
            Form->setModalResult(mr::Ok);
            Key = 0;
        } else if (m == shift::Ctrl && editing && Key == vk::Return) {
            ds->post();
            Key = 0;
        }
    } else if (Key == vk::Prior || Key == vk::Next || Key == vk::Up || Key == vk::Down) {
        if (Search && Search->visible() && Search->enabled()) {
            try {
                Search->EndSearch();
            } catch (...) {
                // A search that cannot end stays as it is.
            }
        }
    }
}

// ---- TFormSprList2 --------------------------------------------------------------------------------

TFormSprList2::TFormSprList2(Component* owner) : TFormSprList(owner) {
    delete Search;
    Search = BottomPanel->add<TqxIncrementalSearch>("Search");
    Search->setBounds(97, 3, 121, 22);
    Search->SetCurrentControl(Grid);
}

void TFormSprList2::SetDataSet(db::DataSet* ds) {
    TFormSprList::SetDataSet(ds);
    ContextSearch->FieldName = "NAME";
}

// ---- TDBClearFilterButton ------------------------------------------------------------------------------

TDBClearFilterButton::TDBClearFilterButton(Component* owner) : Button(owner) {
    setGlyph("ClearFilter");
    setCaption("");
}

void TDBClearFilterButton::click() {
    Button::click();
    if (LookupComboBox* c = LookupControl.get()) {
        c->setKeyValue(qx::ui::Variant());
        c->click();
    }
}
