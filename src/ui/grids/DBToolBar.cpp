/*
 * Builds the navigator bar, keeps its buttons in step with the dataset and carries out their
 * clicks. The data link reports changes to DataChanged, EditingChanged and ActiveChanged, which
 * work out the enabled states and then apply the locks. A click goes through BtnClick, which runs
 * an owner's handler or, for some buttons, a built-in action on the dataset, the print hooks or
 * the export hooks. Buttons are stored by enum value but created and laid out in kBarOrder, so the
 * two orders must not be mixed up.
 */
#include "ui/grids/DBToolBar.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/NavCommands.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The bar's buttons are the navigator commands of the same names; the
// second separator is a separator too.
TNavCommand commandOf(TNavigateBtn1 b) { return b == nbSeparate2 ? TNavCommand::Separator : TNavCommand(int(b)); }

// The order on the bar, left to right.
const TNavigateBtn1 kBarOrder[NavButtonCount] = {
    nbFirst1,  nbPrior1,  nbNext1,   nbLast1,       nbSeparate1,  nbInsert1,  nbCopy1, nbDelete1,
    nbEdit1,   nbPost1,   nbCancel1, nbRefresh1,    nbFilter1,    nbFilterOff1, nbSeparate2, nbExcel1,
    nbPrint1,  nbPreview1, nbFullWindow1, nbGridMode1, nbExit1,   nbFetch1};

constexpr int kButtonSize = 24, kSeparatorWidth = 10, kArrowWidth = 12;

// Print or preview without a command of the window: the grid's report.
void printByDefault(TDBNavigator1& nav, bool preview) {
    const auto& hook = preview ? GridPrintHooks().Preview : GridPrintHooks().Print;
    db::DataSource* src = nav.GetDataSource();
    // With no hook installed or no data source bound, the command quietly does nothing.
    if (!hook || !src) return;
    // The navigator's own window: the form that holds it.
    Component* c = nav.owner();
    while (c && !dynamic_cast<Form*>(c)) c = c->owner();
    auto* form = dynamic_cast<Form*>(c);
    if (!form) return;
    // Searches the ownership tree depth first, testing a component before its children. The first
    // grid bound to the very same DataSource object wins, so of two such grids only the earlier
    // one is printed.
    std::function<DataGrid*(Component*)> find = [&](Component* o) -> DataGrid* {
        for (Component* k : o->components()) {
            if (auto* g = dynamic_cast<DataGrid*>(k); g && g->dataSource() == src) return g;
            if (DataGrid* g = find(k)) return g;
        }
        return nullptr;
    };
    if (DataGrid* g = find(form)) hook(*g, form->caption());
}

} // namespace

// The flag outlives state refreshes, because lockRules reads it after each one. Unlocking enables
// the button at once without asking the dataset; the next refresh applies the usual rules again.
void TNavButton1::SetLocked(bool Value) {
    locked_ = Value;
    if (Value && enabled()) setEnabled(false);
    else if (!Value && !enabled()) setEnabled(true);
}

// With the constants above, a separator takes 10, a plain button 24 and a drop-down button 24 + 12
// = 36.
int TNavButton1::BarWidth() const {
    if (style() == Style::Separator) return kSeparatorWidth;
    return kButtonSize + (style() == Style::DropDown ? kArrowWidth : 0);
}

void TNavDataLink1::activeChanged() {
    if (navigator_) navigator_->ActiveChanged();
}
void TNavDataLink1::dataSetChanged() {
    if (navigator_) navigator_->DataChanged();
}
void TNavDataLink1::editingChanged() {
    if (navigator_) navigator_->EditingChanged();
}

TButtonSet1 TDBNavigator1::DeclaredVisibleButtons() {
    // Shifting 1 by 22 and subtracting 1 gives 0x3FFFFF, one bit for each button from 0 to 21.
    TButtonSet1 all = (TButtonSet1(1) << NavButtonCount) - 1;
    return all & ~(NavBit(nbPost1) | NavBit(nbCancel1) | NavBit(nbGridMode1));
}

TDBNavigator1::TDBNavigator1(Component* owner) : ToolBar(owner) {
    // A null owner is accepted and leaves the bar without a parent. An owner that is not a Control
    // ends construction here, with link_ null and buttons_ empty.
    if (owner && !dynamic_cast<Control*>(owner)) {
        ShowMessage("Компонент " + owner->name() + " не является TWinControl");
        return;
    }
    if (auto* c = dynamic_cast<Control*>(owner)) setParent(c);
    setAlign(Align::None);
    LoadCommonBitmaps();
    setImages(CommonImages);
    setDisabledImages(CommonImagesDisabled);
    setHotImages(CommonImagesHot);
    setBounds(0, 0, 480, kButtonSize);

    exportMenu_ = make<PopupMenu>();
    exportMenu_->setImages(CommonImages);
    ExportGridItem = exportMenu_->add("Экспорт таблицы в Excel", 0, [this](Component*) { ExportGridClick(); });
    ExportGridItem->setImageIndex(CommonImageIndex::DBT_EXPORTTOEXCELDBGRID);
    ExportDataItem = exportMenu_->add("Экспорт данных в Excel", 0, [this](Component*) { ExportDataClick(); });
    ExportDataItem->setImageIndex(CommonImageIndex::DBT_EXPORTTOEXCELDATASOURCE);
    groupMenu_ = make<PopupMenu>();
    groupMenu_->setImages(CommonImages);
    GroupItem = groupMenu_->add("Группировать");
    GroupItem->setEnabled(false);
    TotalsItem = groupMenu_->add("Показать итоги");
    TotalsItem->setEnabled(false);

    link_ = std::make_unique<TNavDataLink1>(this);
    // The slots follow the enum, while the loop follows the bar: nbExcel1 is created sixteenth but
    // is stored at index 20.
    buttons_.assign(NavButtonCount, nullptr);
    for (TNavigateBtn1 kind : kBarOrder) {
        const TNavCommandInfo& info = NavCommand(commandOf(kind));
        auto* b = make<TNavButton1>();
        b->setParent(this);
        b->Kind = kind;
        b->setStyle(info.Style);
        if (info.Image) b->setImageIndex(CommonImageIndex::ByName(info.Image));
        if (info.Hint) b->setHint(info.Hint);
        b->setEnabled(info.Style != ToolButton::Style::Separator);
        b->OnClick = [this, kind](Component*) { BtnClick(kind); };
        buttons_[size_t(kind)] = b;
    }
    buttons_[nbPost1]->setVisible(false);
    buttons_[nbCancel1]->setVisible(false);
    buttons_[nbGridMode1]->setDropdownMenu(groupMenu_);
    buttons_[nbExcel1]->setDropdownMenu(exportMenu_);
    setShowHint(true);
    visibleButtons_ = TButtonSet1(-1);  // so that the first set applies
    // nbSeparate2 and nbExcel1 need not be listed, since SetVisibleButtons adds them whenever
    // nbPrint1 is present.
    SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) | NavBit(nbSeparate1) |
                      NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbDelete1) | NavBit(nbEdit1) | NavBit(nbRefresh1) |
                      NavBit(nbFilter1) | NavBit(nbFilterOff1) | NavBit(nbPrint1) | NavBit(nbPreview1) |
                      NavBit(nbFullWindow1) | NavBit(nbExit1));
    // Until this is set, childrenChanged does not lay out the bar, so adding buttons one by one in
    // the loop above does not start a layout over half-filled slots.
    constructed_ = true;
}

TDBNavigator1::~TDBNavigator1() = default;

int TDBNavigator1::BarWidth() const {
    int w = 0;
    for (TNavButton1* b : buttons_)
        if (b && b->visible()) w += b->BarWidth();
    return w > 0 ? w : kButtonSize;
}

void TDBNavigator1::fitSize() {
    // Placing buttons and resizing the bar can lead back here through childrenChanged; the flag
    // stops that recursion.
    if (fitting_) return;
    fitting_ = true;
    // The shown buttons side by side in the bar's order.
    int x = 0;
    // Hidden buttons leave no gap. Two plain buttons, a separator and a drop-down button start at
    // 0, 24, 48 and 58, and the bar ends at 94.
    for (TNavigateBtn1 kind : kBarOrder) {
        TNavButton1* b = buttons_[size_t(kind)];
        if (!b || !b->visible()) continue;
        b->setBounds(x, 0, b->BarWidth(), kButtonSize);
        x += b->BarWidth();
    }
    int w = BarWidth();
    if (w != width() || height() != kButtonSize) setBounds(left(), top(), w, kButtonSize);
    fitting_ = false;
}

void TDBNavigator1::childrenChanged() {
    // Not the tool bar's own arrangement: the navigator's order and widths.
    Control::childrenChanged();
    if (constructed_) fitSize();
}

void TDBNavigator1::SetVisibleButtons(TButtonSet1 Set) {
    if (Set == visibleButtons_) return;
    // Some buttons bring others with them, so VisibleButtons may return more than was passed in:
    // nbLast1 alone, 0x8, is stored as 0x18 with its separator. The separator cannot be hidden
    // while nbLast1 is shown.
    if (NavHas(Set, nbLast1)) Set |= NavBit(nbSeparate1);
    if (NavHas(Set, nbPrint1)) Set |= NavBit(nbSeparate2) | NavBit(nbExcel1);
    visibleButtons_ = Set;
    for (TNavButton1* b : buttons_)
        if (b && b->visible() != NavHas(Set, b->Kind)) b->setVisible(NavHas(Set, b->Kind));
    fitSize();
}

// Hints are matched by enum value, not by place on the bar. An empty entry keeps the hint the
// button already has, and entries past the last button are kept in the list but not used.
void TDBNavigator1::SetHints(const std::vector<std::string>& List) {
    hints_ = List;
    for (size_t i = 0; i < hints_.size() && i < size_t(NavButtonCount); ++i)
        if (!hints_[i].empty()) buttons_[i]->setHint(hints_[i]);
}

void TDBNavigator1::SetDataSource(db::DataSource* Source) {
    link_->setDataSource(Source);
    ActiveChanged();
}

// DontLookCanModify overrides only the dataset's own answer; the bar must still be enabled and the
// link active.
bool TDBNavigator1::canModify() const {
    db::DataSet* ds = link_->dataSet();
    return enabled() && link_->active() && ds && (ds->canModify() || DontLookCanModify);
}

bool TDBNavigator1::editingNow() const {
    db::DataSet* ds = link_->dataSet();
    return link_->active() && ds && ds->editing();
}

// Must come last in a refresh, because the command rules know nothing of locks and would enable a
// locked button again. Exit is enabled after the locks, so a lock does not hold on it.
void TDBNavigator1::lockRules() {
    for (TNavButton1* b : buttons_)
        if (b->Locked()) b->setEnabled(false);
    buttons_[nbExit1]->setEnabled(true);
}

void TDBNavigator1::DataChanged() {
    if (!link_ || !enabled()) return;
    db::DataSet* ds = link_->dataSet();
    bool active = link_->active() && ds;
    // At the first record First and Prior go off, at the last Next and Last; in an empty dataset,
    // where both ends are reported, all four do. An inactive link short-circuits the test before
    // ds is used.
    bool upEnable = enabled() && active && !ds->bof();
    bool downEnable = enabled() && active && !ds->eof();
    bool editing = editingNow(), modify = canModify();
    auto set = [&](TNavigateBtn1 k, bool v) { buttons_[k]->setEnabled(v); };
    auto allow = [&](TNavigateBtn1 k) { set(k, NavCommandAllowed(commandOf(k), modify, editing)); };
    set(nbFirst1, upEnable);
    set(nbPrior1, upEnable);
    set(nbNext1, downEnable);
    set(nbLast1, downEnable);
    for (TNavigateBtn1 k : {nbInsert1, nbCopy1, nbDelete1, nbEdit1, nbPost1, nbCancel1}) allow(k);
    for (TNavigateBtn1 k : {nbRefresh1, nbFilter1, nbPrint1, nbExcel1, nbPreview1, nbFullWindow1, nbGridMode1}) allow(k);
    set(nbExit1, enabled());
    lockRules();
}

void TDBNavigator1::EditingChanged() {
    if (!link_ || !enabled() || !link_->dataSource()) return;
    bool editing = editingNow(), modify = canModify();
    auto set = [&](TNavigateBtn1 k, bool v) { buttons_[k]->setEnabled(v); };
    // The same command rules as in DataChanged, but nbFilterOff1 is refreshed only here, and the
    // movement buttons are not touched.
    auto allow = [&](TNavigateBtn1 k) { set(k, NavCommandAllowed(commandOf(k), modify, editing)); };
    for (TNavigateBtn1 k : {nbInsert1, nbCopy1, nbDelete1, nbEdit1, nbPost1, nbCancel1}) allow(k);
    // When an edit begins or ends, refreshing is left to datasets that may be changed.
    set(nbRefresh1, NavGroupAllowed(TNavCommandGroup::Change, modify, editing));
    for (TNavigateBtn1 k : {nbFilter1, nbFilterOff1, nbPrint1, nbExcel1, nbPreview1, nbFullWindow1, nbGridMode1})
        allow(k);
    set(nbExit1, enabled());
    lockRules();
}

void TDBNavigator1::ActiveChanged() {
    try {
        if (enabled() && link_->active()) {
            // The order matters for nbRefresh1: both calls set it, and the stricter rule of
            // EditingChanged has to be the one that remains.
            DataChanged();
            EditingChanged();
        } else {
            for (TNavButton1* b : buttons_) b->setEnabled(false);
        }
    } catch (...) {
        // a state refresh never fails the caller
    }
    // Outside the try, so Exit is enabled even when the link is inactive or the refresh threw.
    buttons_[nbExit1]->setEnabled(true);
}

// Changing the enabled flag by itself would leave the buttons stale, since DataChanged and
// EditingChanged return early on a disabled bar; ActiveChanged switches them off.
void TDBNavigator1::setEnabledState(bool Value) {
    setEnabled(Value);
    ActiveChanged();
}

void TDBNavigator1::raise(const NotifyEvent& e) {
    if (e) e(this);
}

void TDBNavigator1::BtnClick(int Index) {
    if (Index < 0 || Index >= NavButtonCount) return;
    db::DataSource* src = GetDataSource();
    TNavButton1* b = buttons_[size_t(Index)];
    // Applies to calls from code as well as to real clicks: a hidden or disabled button does
    // nothing, and without an enabled data source no button acts, Exit included.
    if (!enabled() || !src || !src->enabled() || !b->enabled() || !b->visible()) return;
    auto kind = TNavigateBtn1(Index);
    if (BeforeAction) BeforeAction(this, kind);
    // Read after BeforeAction, so a dataset the handler has just attached to the source is the one
    // acted on. BeforeAction returns nothing and cannot refuse the action.
    db::DataSet* ds = src->dataSet();
    // First and Last move with the controls off and call the after-scroll
    // handler once, after the move.
    auto jump = [&](bool toFirst) {
        if (!ds) return;
        db::DataSet::Event handler = ds->afterScroll;
        ds->afterScroll = nullptr;
        ds->disableControls();
        try {
            toFirst ? ds->first() : ds->last();
        } catch (...) {
            // Both the controls and the handler are restored before the exception goes on;
            // otherwise the dataset would stay frozen on screen and lose its after-scroll handler.
            ds->enableControls();
            ds->afterScroll = handler;
            throw;
        }
        ds->enableControls();
        ds->afterScroll = handler;
        if (handler) handler(*ds);
    };
    switch (kind) {
    case nbFirst1: jump(true); break;
    case nbPrior1: if (ds) ds->prior(); break;
    case nbNext1: if (ds) ds->next(); break;
    case nbLast1: jump(false); break;
    case nbInsert1:
        // An owner's handler replaces the built-in action entirely. Without one, a dataset
        // standing at its end gets the record appended, otherwise inserted at the current
        // position.
        if (OnBtnInsert) raise(OnBtnInsert);
        else if (ds) (ds->eof() ? ds->append() : ds->insert());
        break;
    case nbCopy1: raise(OnBtnCopy); break;
    case nbDelete1: raise(OnBtnDelete); break;
    case nbEdit1:
        if (OnBtnEdit) raise(OnBtnEdit);
        else if (ds) ds->edit();
        break;
    case nbPost1: if (ds) ds->post(); break;
    case nbCancel1: if (ds) ds->cancel(); break;
    case nbRefresh1:
        // Without a handler only the two known dataset classes are refreshed; a null or other
        // dataset fails both casts and nothing happens.
        if (OnBtnRefresh) raise(OnBtnRefresh);
        else if (auto* t = dynamic_cast<TcsTable*>(ds)) RefreshDataSetSafe(*t);
        else if (auto* q = dynamic_cast<TcsQuery*>(ds)) RefreshQueryById(*q);
        break;
    case nbFilter1: raise(OnBtnFilter); break;
    case nbFilterOff1: raise(OnBtnFilterOff); break;
    case nbPrint1:
        if (OnBtnPrint) raise(OnBtnPrint);
        else printByDefault(*this, false);
        break;
    case nbPreview1:
        if (OnBtnPreview) raise(OnBtnPreview);
        else printByDefault(*this, true);
        break;
    case nbFullWindow1: raise(OnBtnFullWindow); break;
    case nbGridMode1: raise(OnBtnGridMode); break;
    case nbExit1: raise(OnBtnExit); break;
    case nbExcel1:
        if (OnBtnExcel) raise(OnBtnExcel);
        else ExportGridItem->click();
        break;
    default: break;
    }
    // Reached only if the action did not throw; it also runs when a button had no handler to call.
    if (OnClick) OnClick(this, kind);
}

TGridPrintHooks& GridPrintHooks() {
    // Created on first use and shared by all navigators, so hooks installed once serve every bar.
    static TGridPrintHooks hooks;
    return hooks;
}

void TDBNavigator1::ExportDataClick() {
    // The handler of this bar comes before the program-wide hook; with neither, nothing is
    // exported.
    if (OnExportToExcelDataSource) {
        OnExportToExcelDataSource(this);
        return;
    }
    if (db::DataSource* s = GetDataSource(); s && ExportDataSourceHook) ExportDataSourceHook(*s);
}

void TDBNavigator1::ExportGridClick() {
    if (OnExportToExcelDbGrid) {
        OnExportToExcelDbGrid(this);
        return;
    }
    db::DataSource* src = GetDataSource();
    // The search starts from the active form, unlike printByDefault, which starts from the form
    // owning the bar.
    Form* form = Application::instance().activeForm();
    if (!src || !form || !ExportGridHook) return;
    std::function<DataGrid*(Component*)> find = [&](Component* o) -> DataGrid* {
        for (Component* c : o->components()) {
            if (auto* g = dynamic_cast<DataGrid*>(c); g && g->dataSource() == src) return g;
            if (DataGrid* g = find(c)) return g;
        }
        return nullptr;
    };
    if (DataGrid* g = find(form)) ExportGridHook(*g);
}
