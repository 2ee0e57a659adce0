/*
 * Shows a row of buttons that move through, edit, print and export the dataset behind a data
 * source. TDbNavDataLink passes dataset events to the panel: ActiveChanged handles opening and
 * closing, DataChanged the position, EditingChanged the edit state, and they finish through
 * finishEnabling. A click goes through BtnClick, which runs an assigned handler or the built-in
 * action and then OnNavClick. The print button's menu leads to ExportMenuClick. buttons_ is
 * indexed by the TDbNavigateBtn value, and the button methods return at once when there is no tool
 * bar.
 */
#include "ui/grids/csDbNavigator.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/csDBQuery.h"
#include "core/data/csTable.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/GridExport.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/NavCommands.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The panel's buttons are the navigator commands of the same names.
TNavCommand commandOf(TDbNavigateBtn b) { return b == dbnExit ? TNavCommand::Exit : TNavCommand(int(b)); }

// The panel's print button also exports, and its preview previews.
const char* hintOf(TDbNavigateBtn b) {
    if (b == dbnPrint) return "Печать и экспорт";
    if (b == dbnPreview) return "Просмотр перед печатью";
    const char* hint = NavCommand(commandOf(b)).Hint;
    return hint ? hint : "";
}

// Asks for a file and writes the grid there in the format of its extension,
// through the program's export (the one of the list windows' navigators:
// the file opened afterwards, a box when it was not made) once installed.
void exportToFile(DataGrid& grid, const std::string& title) {
    // An installed hook replaces the whole dialog and ignores the title.
    if (TDBNavigator1::ExportGridHook) {
        TDBNavigator1::ExportGridHook(grid);
        return;
    }
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = title;
    r.filter = "Книга Excel|*.xlsx|CSV|*.csv|HTML|*.html|Текст|*.txt";
    r.defaultExt = "xlsx";
    if (!runFileDialog(r) || r.fileName.empty()) return;
    // The format follows the extension of the returned name, not the filter entry chosen.
    exportGrid(grid, r.fileName, exportFormatOf(r.fileName));
}

} // namespace

TDbNavDataLink::~TDbNavDataLink() { navigator_ = nullptr; }
void TDbNavDataLink::activeChanged() {
    if (navigator_) navigator_->ActiveChanged();
}
void TDbNavDataLink::dataSetChanged() {
    if (navigator_) navigator_->DataChanged();
}
void TDbNavDataLink::dataSetScrolled(int) {
    if (navigator_) navigator_->DataChanged();
}
void TDbNavDataLink::editingChanged() {
    if (navigator_) navigator_->EditingChanged();
}

const char* TcsDbNavigator::ButtonHint(TDbNavigateBtn B) { return hintOf(B); }

TDbButtonSet TcsDbNavigator::DefaultVisibleButtons() {
    TDbButtonSet s;
    // Post and Cancel start hidden, and finishEnabling keeps hidden buttons disabled; a panel that
    // needs them must pass its own set to SetVisibleButtons.
    for (int i = 0; i < DbNavButtonCount; ++i)
        if (i != dbnPost && i != dbnCancel) s.insert(TDbNavigateBtn(i));
    return s;
}

TcsDbNavigator::TcsDbNavigator(Component* owner) : Panel(owner) {
    if (owner && !dynamic_cast<Control*>(owner)) {
        app().messageBox({BoxKind::Warning, "", "Компонент " + owner->name() + " не является TWinControl", {}, 0, -1});
        // The panel stays without tool bar or buttons here, which is why other methods test
        // toolBar_ first. The link still exists, so link_ can be used without a test.
        link_ = std::make_unique<TDbNavDataLink>(nullptr);
        return;
    }
    setBounds(0, 0, 433, 30);
    setBevelOuter(Bevel::None);
    setCaption("");
    toolBar_ = add<qx::ui::ToolBar>("ToolBar");
    toolBar_->setBounds(0, 0, 400, 30);
    toolBar_->setButtonSize(26, 25);
    toolBar_->setImages(CommonImages);
    toolBar_->setDisabledImages(CommonImagesDisabled);
    toolBar_->setHotImages(CommonImagesHot);
    link_ = std::make_unique<TDbNavDataLink>(this);

    exportMenu_ = make<PopupMenu>("ExportMenu");
    exportMenu_->setImages(CommonImages);
    MenuItem* grid = exportMenu_->add("Экспорт таблицы в Excel", 0, [this](Component*) { ExportMenuClick(2); });
    grid->setImageIndex(CommonImageIndex::DBT_EXPORTTOEXCELDBGRID);
    MenuItem* data = exportMenu_->add("Экспорт данных в Excel", 0, [this](Component*) { ExportMenuClick(1); });
    data->setImageIndex(CommonImageIndex::DBT_EXPORTTOEXCELDATASOURCE);

    for (int i = 0; i < DbNavButtonCount; ++i) {
        const TNavCommandInfo& info = NavCommand(commandOf(TDbNavigateBtn(i)));
        auto* b = toolBar_->add<TcsNavButton>(std::string("Btn") + std::to_string(i));
        // The loop number, the Index and the slot in buttons_ are the same value, so a lookup such
        // as buttons_[dbnPost] finds its button.
        b->Index = TDbNavigateBtn(i);
        b->setHint(hintOf(TDbNavigateBtn(i)));
        b->setShowHint(true);
        if (info.Style == ToolButton::Style::Separator) {
            b->setStyle(ToolButton::Style::Separator);
            b->setWidth(10);
        } else {
            b->setImageIndex(CommonImageIndex::ByName(info.Image));
            if (info.Repeats) b->NavStyle = nsAllowTimer;
            b->OnClick = [this, i](Component*) { BtnClick(TDbNavigateBtn(i)); };
        }
        if (info.Style == ToolButton::Style::DropDown) b->setStyle(ToolButton::Style::DropDown);
        if (i == dbnPrint) {
            b->setStyle(ToolButton::Style::DropDown);
            b->setDropdownMenu(exportMenu_);
        }
        buttons_[size_t(i)] = b;
    }
    SetVisibleButtons(DefaultVisibleButtons());
    ActiveChanged();
}

TcsDbNavigator::~TcsDbNavigator() {
    try {
        link_->setDataSource(nullptr);
    } catch (...) {
        // A destructor cannot raise.
    }
}

void TcsDbNavigator::SetDataSource(db::DataSource* Source) {
    link_->setDataSource(Source);
    ActiveChanged();
}

void TcsDbNavigator::SetVisibleButtons(const TDbButtonSet& Buttons) {
    visible_ = Buttons;
    if (!toolBar_) return;
    for (int i = 0; i < DbNavButtonCount; ++i) buttons_[size_t(i)]->setVisible(visible_.count(TDbNavigateBtn(i)) > 0);
    CalcMinSize();
    // A button shown again was disabled while hidden, so its state has to be worked out anew.
    ActiveChanged();
}

void TcsDbNavigator::CalcMinSize() {
    if (!toolBar_) return;
    // Visible buttons are packed from the left. A 26-pixel button, the separator and another
    // 26-pixel button stand at 0, 26 and 36, making the panel 62 wide; its height is that of the
    // tallest button, at least 23.
    int x = 0, h = 23;
    for (TcsNavButton* b : buttons_) {
        if (!b->visible()) continue;
        b->setLeft(x);
        b->setTop(0);
        x += b->Index == dbnSeparate ? 10 : b->width();
        h = std::max(h, b->height());
    }
    setBounds(left(), top(), x, h);
    toolBar_->setBounds(0, 0, x, h);
}

void TcsDbNavigator::SetHints(std::vector<std::string> Lines) {
    hints_ = std::move(Lines);
    applyHints();
}

void TcsDbNavigator::applyHints() {
    if (!toolBar_) return;
    // Lines match buttons by number. Missing or empty lines keep the hint the button has, which
    // may come from an earlier call, and lines past the last button are ignored.
    for (size_t i = 0; i < hints_.size() && i < size_t(DbNavButtonCount); ++i)
        if (!hints_[i].empty()) buttons_[i]->setHint(hints_[i]);
}

bool TcsDbNavigator::modifiable() const {
    db::DataSet* ds = link_->dataSet();
    // DontLookCanModify answers true even with no dataset, so callers check for active data first.
    return DontLookCanModify || (ds && ds->canModify());
}

bool TcsDbNavigator::editing() const {
    db::DataSet* ds = link_->dataSet();
    return ds && ds->editing();
}

void TcsDbNavigator::SetEnabled(bool v) {
    setEnabled(v);
    ActiveChanged();
}

void TcsDbNavigator::ActiveChanged() {
    if (!toolBar_) return;
    if (!enabled() || !link_->active()) {
        for (TcsNavButton* b : buttons_) b->setEnabled(false);
        finishEnabling();
        return;
    }
    // Both are needed: DataChanged alone sets the four movement buttons, EditingChanged alone sets
    // Post and Cancel.
    DataChanged();
    EditingChanged();
}

void TcsDbNavigator::DataChanged() {
    if (!toolBar_ || !enabled() || !link_->active()) return;
    db::DataSet* ds = link_->dataSet();
    const bool empty = ds->isEmpty();
    // The record number is checked too, so First and Prior go off on record 1 even before bof()
    // reports true.
    const bool atStart = empty || ds->bof() || ds->recNo() <= 1;
    // The count marks the end only when everything is fetched. With 50 of 200 rows fetched and row
    // 50 current, Next stays on until eof().
    const bool atEnd = empty || ds->eof() || (ds->allFetched() && ds->recNo() >= ds->recordCount());
    buttons_[dbnFirst]->setEnabled(!atStart);
    buttons_[dbnPrior]->setEnabled(!atStart);
    buttons_[dbnNext]->setEnabled(!atEnd);
    buttons_[dbnLast]->setEnabled(!atEnd);
    const bool canModify = modifiable(), isEditing = editing();
    for (TDbNavigateBtn b : {dbnInsert, dbnCopy, dbnDelete, dbnEdit, dbnRefresh, dbnFilter, dbnFilterOff, dbnPrint,
                             dbnPreview, dbnFullWindow})
        buttons_[b]->setEnabled(NavCommandAllowed(commandOf(b), canModify, isEditing));
    finishEnabling();
}

void TcsDbNavigator::EditingChanged() {
    if (!toolBar_ || !enabled() || !link_->active()) return;
    const bool canModify = modifiable(), isEditing = editing();
    for (TDbNavigateBtn b : {dbnInsert, dbnCopy, dbnDelete, dbnEdit, dbnPost, dbnCancel, dbnRefresh, dbnFilter,
                             dbnFilterOff, dbnPrint, dbnPreview, dbnFullWindow})
        buttons_[b]->setEnabled(NavCommandAllowed(commandOf(b), canModify, isEditing));
    finishEnabling();
}

void TcsDbNavigator::finishEnabling() {
    for (TcsNavButton* b : buttons_)
        if (!b->visible()) b->setEnabled(false);
    // Done last, so Exit is enabled even with no data open or after the hidden buttons were
    // switched off.
    buttons_[dbnExit]->setEnabled(true);
}

void TcsDbNavigator::BtnClick(TDbNavigateBtn B) {
    if (!toolBar_ || !enabled()) return;
    db::DataSet* ds = link_->dataSet();
    if (!ds || !ds->active()) return;
    TcsNavButton* button = buttons_[size_t(B)];
    if (!button->enabled() || !button->visible()) return;
    // ds was taken before this event, so the handler must keep that dataset alive.
    if (BeforeAction) BeforeAction(this, B);
    // Returns true when a handler is assigned; that handler then replaces the built-in action, as
    // with OnBtnEdit instead of edit().
    auto raise = [this](NotifyEvent& e) {
        if (!e) return false;
        e(this);
        return true;
    };
    switch (B) {
    case dbnFirst: ds->first(); break;
    case dbnPrior: ds->prior(); break;
    case dbnNext: ds->next(); break;
    case dbnLast: ds->last(); break;
    case dbnInsert:
        if (!raise(OnBtnInsert)) {
            // At the end of the data a new record is appended, elsewhere it goes in at the current
            // position.
            if (ds->eof()) ds->append();
            else ds->insert();
        }
        break;
    case dbnCopy: raise(OnBtnCopy); break;
    case dbnDelete:
        if (!raise(OnBtnDelete)) {
            if (ConfirmDelete) {
                MessageBoxRequest r{BoxKind::Question, "Подтверждение", "Удалить запись?",
                                    {{"OK", mr::Ok, false}, {"Cancel", mr::Cancel, true}}, 0, mr::Cancel};
                // This break leaves just the switch, so OnNavClick fires even when the user
                // declines. The question belongs to the built-in deletion; an OnBtnDelete handler
                // has to ask for itself.
                if (app().messageBox(r) != mr::Ok) break;
            }
            ds->deleteRecord();
        }
        break;
    case dbnEdit:
        if (!raise(OnBtnEdit)) ds->edit();
        break;
    case dbnPost: ds->post(); break;
    case dbnCancel: ds->cancel(); break;
    case dbnRefresh:
        if (!raise(OnBtnRefresh)) {
            if (dynamic_cast<TcsTable*>(ds) || dynamic_cast<TcsQuery*>(ds)) RefreshDataSet(*ds);
        }
        break;
    case dbnFilter: raise(OnBtnFilter); break;
    case dbnFilterOff: raise(OnBtnFilterOff); break;
    case dbnPrint: raise(OnBtnPrint); break;
    case dbnPreview: raise(OnBtnPreview); break;
    case dbnFullWindow: raise(OnBtnFullWindow); break;
    case dbnExit: raise(OnBtnExit); break;
    default: break;
    }
    if (OnNavClick) OnNavClick(this, B);
}

void TcsDbNavigator::ExportMenuClick(int Tag) {
    db::DataSource* src = link_->dataSource();
    if (!src || !src->dataSet()) return;
    // Tag 1 exports the data, any other value a grid; the assigned event comes first, then the
    // hook, then the file dialog.
    if (Tag == 1) {
        if (OnExportToExcelDataSource) {
            OnExportToExcelDataSource(this);
            return;
        }
        if (TDBNavigator1::ExportDataSourceHook) {
            TDBNavigator1::ExportDataSourceHook(*src);
            return;
        }
        // Every field of the data, through a grid of default columns.
        DataGrid all;
        all.setDataSource(src);
        exportToFile(all, "Экспорт данных в Excel");
        all.setDataSource(nullptr);
        return;
    }
    if (OnExportToExcelDbGrid) {
        OnExportToExcelDbGrid(this);
        return;
    }
    // The active form is searched first, and the panel's own form just when none is active.
    Form* f = app().activeForm();
    if (!f) f = form();
    if (!f) return;
    std::function<DataGrid*(Component*)> find = [&](Component* owner) -> DataGrid* {
        for (Component* c : owner->components()) {
            // The search is depth-first and compares the data source itself, so a grid on the same
            // dataset through another source is not found.
            if (auto* g = dynamic_cast<DataGrid*>(c); g && g->dataSource() == src) return g;
            if (DataGrid* g = find(c)) return g;
        }
        return nullptr;
    };
    if (DataGrid* g = find(f)) exportToFile(*g, "Экспорт таблицы в Excel");
}
