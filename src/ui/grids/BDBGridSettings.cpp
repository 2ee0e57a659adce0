// The layout of a classic grid stored per user, and the settings window
// applied to the grid.

#include "ui/grids/BDBGrid.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/ui/Application.h"
#include "ui/grids/GridSetting.h"
#include "ui/grids/GridSettingStore.h"

#include <map>

using namespace qx::ui;
namespace db = qx::db;

namespace {

std::string ownerName(const Component& grid) {
    return UpperCaseRus(grid.owner() ? grid.owner()->name() : std::string());
}

// Loading, saving and clearing all address stored rows through this key, so its three parts must
// be built alike everywhere. Both names are upper-cased, so a change of letter case does not
// detach a stored layout, while renaming the grid or its owner does.
TGridSettingKey keyOf(const Component& grid, int IdUser) { return {IdUser, ownerName(grid), UpperCaseRus(grid.name())}; }

TqxColumnDef defOf(const GridColumn& c, const Font& gridFont) {
    TqxColumnDef d;
    d.Caption = c.title();
    d.FieldName = c.fieldName();
    d.Index = c.index();
    d.Width = c.width();
    d.ReadOnly = c.readOnly();
    // A font equal to the grid's is not recorded, so such a column goes on following the grid
    // font. Only a differing font sets FontChanged, which applyLayout checks before giving the new
    // column a font of its own.
    if (c.hasFont() && !(c.font() == gridFont)) {
        d.Font = c.font();
        d.FontChanged = true;
    }
    return d;
}

} // namespace

// Takes the columns as they stand at the moment of the call, so it has to run before applyLayout
// replaces them with the user's choice. Columns missing from this list cannot be offered in the
// settings window.
void TBDBGrid::BuildBaseColumnDefs() {
    if (!base_) base_ = std::make_unique<TqxColumnDefs>();
    base_->Clear();
    base_->Font = font();
    for (int i = 0; i < columnCount(); ++i) base_->Add(defOf(*column(i), font()));
}

void TBDBGrid::BuildLayoutColumnDefs() {
    if (!layout_) layout_ = std::make_unique<TqxColumnDefs>();
    layout_->Clear();
    layout_->Font = font();
    for (int i = 0; i < columnCount(); ++i) layout_->Add(defOf(*column(i), font()));
}

// Rebuilds every column from layout_. The order on screen is the order of the list; the stored
// Index is not consulted. An empty layout leaves the existing columns alone. The fixed column
// count is not handled here, so callers set it again afterwards.
void TBDBGrid::applyLayout() {
    if (!layout_ || layout_->Count() == 0) return;
    clearColumns();
    for (int i = 0; i < layout_->Count(); ++i) {
        const TqxColumnDef& d = layout_->Items(i);
        GridColumn* c = bitColumns_ ? createColumn<TBitColumn>() : createColumn<GridColumn>();
        c->setTitle(d.Caption);
        c->setTitleAlignment(Alignment::Center);
        c->setFieldName(d.FieldName);
        c->setWidth(d.Width);
        c->setReadOnly(d.ReadOnly);
        if (d.FontChanged) c->setFont(d.Font);
    }
}

void TBDBGrid::LoadUserSetting(int IdUser) {
    if (!layout_) layout_ = std::make_unique<TqxColumnDefs>();
    // Without a dataset the load stops before base_ is built. SaveUserSetting and ClearUserSetting
    // both test base_, so a grid that never got further than this stores and clears nothing.
    if (!dataSource() || !dataSet()) return;
    setFixedColumnCount(0);
    BuildBaseColumnDefs();
    SearchFieldName.clear();
    SetSortFieldName("");

    // A profile id of 1 or more takes the place of the user: with GridProfileUserId 7 and IdUser
    // 42, the layout of 7 is read.
    const int id = GridProfileUserId >= 1 ? GridProfileUserId : IdUser;
    const TGridSettingKey key = keyOf(*this, id);
    if (std::optional<TGridSettingRow> row = ReadGridSetting(key)) {
        base_->Font = TextToFont(row->GridFont);
        SetGridFont(base_->Font);
        try {
            SearchFieldName = row->SearchFieldName;
            const int fixed = row->nFixedColumn;
            std::string s = row->SortFieldName;
            // Direction marks of older layouts: every field is kept, sorted ascending.
            std::string out;
            for (size_t i = 0; i < s.size();) {
                const std::string mark = UpperCaseAnsi(s.substr(i, 4));
                if (mark == ";DES" || mark == ";ASC") {
                    i += 4;
                    continue;
                }
                out += s[i++];
            }
            s = out;
            std::replace(s.begin(), s.end(), ';', ',');
            // The old sort is emptied first, then the fields are added one by one with multi-sort
            // mode on, which is switched off again after the last.
            sortFieldName_.clear();
            sortFieldNameFew_.clear();
            SortFieldNames.clear();
            if (!Trim(s).empty()) {
                SetMultiSortMode(true);
                std::vector<std::string> parts = SplitText(s, ',');
                for (size_t i = 0; i < parts.size(); ++i) {
                    std::string p = Trim(parts[i]);
                    if (i + 1 == parts.size() && p.empty()) continue;
                    if (!p.empty()) SetSortFieldNameFew(p);
                }
                SetMultiSortMode(false);
            }
            // Set as the last step of the try block: if reading the sort fails, the count stays at
            // the 0 given at the start.
            setFixedColumnCount(fixed);
        } catch (...) {
            // A damaged value leaves the rest of the layout to load.
        }
    }

    layout_->Font = base_->Font;
    std::vector<TGridColumnSettingRow> rows = ReadGridColumnSettings(key);
    // Names are trimmed before LoadRows looks them up in the base list, so padding in a stored
    // name does not cost the column its place.
    for (TGridColumnSettingRow& r : rows) r.ColumnFieldName = Trim(r.ColumnFieldName);
    layout_->LoadRows(rows, *base_);
    // Read before applyLayout discards the columns and put back once the new ones exist.
    const int fixed = fixedColumnCount();
    // No stored rows, or none that match a base column: the layout is taken from the present
    // columns and nothing is rebuilt.
    if (layout_->Count() == 0) {
        BuildLayoutColumnDefs();
    } else {
        applyLayout();
        setFixedColumnCount(fixed);
        showSortMarks();
    }
    changed(Change::Structure);
}

void TBDBGrid::SaveUserSetting(int IdUser, int IdUserProFile) {
    // Nothing is written unless a change flag is set and both lists exist. A positive
    // IdUserProFile also blocks saving, so a layout shown under a profile is not stored.
    if (!(GridSettingsChanged || ColumnLayoutChanged) || !base_ || !layout_ || IdUserProFile > 0) return;
    const TGridSettingKey key = keyOf(*this, IdUser);
    try {
        // Each part in a short transaction of its own, never the program's.
        if (GridSettingsChanged) {
            TGridSettingRow values;
            values.GridFont = FontToText(base_->Font);
            values.SortFieldName = sortFieldNameFew_.empty() ? SortFieldName() : sortFieldNameFew_;
            values.SearchFieldName = SearchFieldName;
            values.nFixedColumn = fixedColumnCount();
            WriteGridSettingValues(key, values);
        }
        if (ColumnLayoutChanged) {
            std::vector<TGridColumnSettingRow> rows;
            for (int k = 0; k < layout_->Count(); ++k) {
                TqxColumnDef& d = layout_->Items(k);
                // The width on screen wins over the one in the layout: a column now 120 wide
                // passes 120 to SetWidth. A column that is gone or has width 0 keeps its layout
                // width.
                if (GridColumn* c = columnByField(d.FieldName); c && c->width() != 0) d.SetWidth(c->width());
                rows.push_back({d.FieldName, d.Index, d.Width});
            }
            WriteGridColumnSettings(key, rows);
        }
    } catch (const std::exception& e) {
        // A layout that could not be stored never troubles the person.
        if (MainConnection) MainConnection->CheckLostConnection(e);
    } catch (...) {
        // A layout that could not be stored never troubles the person.
    }
}

// Removes only the stored rows; the lists in memory and the columns on screen stay as they are.
// False means that the lists were never built or that the question was declined.
bool TBDBGrid::ClearUserSetting(int IdUser, bool Question) {
    if (!base_ || !layout_) return false;
    if (Question && !AskQuestion("Обнаружена ошибка в предпочтениях пользователя!\nОчистить настройки?", ""))
        return false;
    ClearGridSetting(keyOf(*this, IdUser), false);
    return true;
}

void TBDBGrid::ShowSettingsDialog() {
    if (!base_) BuildBaseColumnDefs();
    if (!layout_) BuildLayoutColumnDefs();
    auto* w = new TfrmGridSetting(this);
    w->setName("frmGridSetting");
    w->WorkFont = base_->Font;
    w->FixedColumnCount = fixedColumnCount();
    auto itemText = [](const TqxColumnDef& d) {
        return Trim(d.Caption).empty() ? d.FieldName : d.Caption + " (" + d.FieldName + ")";
    };
    for (int i = 0; i < base_->Count(); ++i) {
        const TqxColumnDef& d = base_->Items(i);
        TreeNode* n = w->csTreeView->add(nullptr, itemText(d), qx::ui::Variant(i));
        n->setImageIndex(0);
        // An empty layout counts as everything shown, so all boxes start checked.
        n->setCheckState(layout_->Count() == 0 || layout_->IndexOfName(d.FieldName) >= 0 ? CheckState::Checked
                                                                                        : CheckState::Unchecked);
    }
    // The shown columns lead, in their current order.
    // Each node knows its column by the base index it was made with: a
    // field name found inside another node's text (CODE in BARCODE) would
    // move the wrong one.
    for (int p = 0; p < layout_->Count(); ++p) {
        const int b = base_->IndexOfName(layout_->Items(p).FieldName);
        if (b < 0) continue;
        for (int k = 0; k < w->csTreeView->rootCount(); ++k) {
            TreeNode* n = w->csTreeView->root(k);
            if (n->data().asIntOr(-1) == b) {
                w->csTreeView->move(n, p);
                break;
            }
        }
    }
    if (w->csTreeView->rootCount() > 0) w->csTreeView->setSelected(w->csTreeView->root(0));

    const bool ok = w->showModal() == mr::Ok;
    if (ok) {
        setFixedColumnCount(0);
        std::map<std::string, int> widths;
        // Current widths are collected before applyLayout drops the columns, so widths changed by
        // hand survive the window. Upper-cased keys make the lookup ignore case.
        for (int i = 0; i < columnCount(); ++i) widths[UpperCaseAnsi(column(i)->fieldName())] = column(i)->width();
        base_->Font = w->WorkFont;
        SetGridFont(w->WorkFont);
        layout_->Clear();
        layout_->Font = w->WorkFont;
        for (int p = 0; p < w->csTreeView->rootCount(); ++p) {
            TreeNode* n = w->csTreeView->root(p);
            for (int b = 0; b < base_->Count(); ++b) {
                const TqxColumnDef& bd = base_->Items(b);
                if (!(bd.Caption + " (" + bd.FieldName + ")" == n->text() || bd.FieldName == n->text())) continue;
                if (n->checkState() == CheckState::Checked) {
                    TqxColumnDef d = bd;
                    // The index counts unchecked nodes too: if the second of three is unchecked,
                    // the others get 0 and 2. The order still holds.
                    d.Index = p;
                    auto it = widths.find(UpperCaseAnsi(bd.FieldName));
                    // A column that was not on screen, or had width 0, starts with its base width.
                    d.SetWidth(it != widths.end() && it->second != 0 ? it->second : bd.Width);
                    layout_->Add(std::move(d));
                }
                break;
            }
        }
        applyLayout();
        setFixedColumnCount(w->FixedColumnCount);
        showSortMarks();
        // Nothing is stored here; the two flags make the next SaveUserSetting write both parts.
        GridSettingsChanged = true;
        ColumnLayoutChanged = true;
    }
    w->csTreeView->clear();
    delete w;
}
