/*
 * Extends a data grid with sorting by title clicks, fonts and colours taken from records, column
 * fitting and filling, frozen-column scrolling, a memo viewer and a diagnostic listing. A title
 * press sets the mode and the pressed look, and the release on the same title passes the field to
 * the sort setters. These share SortFieldNames, sortFieldName_ and sortFieldNameFew_ and reach the
 * dataset through ApplySort, which rewrites a query's ORDER BY or picks an index. Painting goes
 * through cellStyle and drawCell, and filling the grid's width through FillColumnsToWidth.
 */
#include "ui/grids/BDBGrid.h"
#include "platform/os/NameValue.h"

#include "core/data/FileUtils.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxQuery.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/LocalTable.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "ui/base/InfoMemo.h"
#include "ui/grids/GridDataInfo.h"
#include "ui/grids/GridSetting.h"
#include "ui/grids/GridSortMenu.h"
#include "ui/grids/SortSql.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace qx::ui;
namespace db = qx::db;

std::string GridDatabaseName;
std::string GridExtTextEditor;
std::string GridTempDir;
// While this is false, recordParams and SetRecordFont leave fonts and colours as they are, even if
// the dataset has the record fields.
bool GridUseRecordFont = false;

namespace {

bool namesEqual(std::string_view a, std::string_view b) { return UpperCaseAnsi(a) == UpperCaseAnsi(b); }

bool listHas(const std::vector<std::string>& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return namesEqual(s, name); });
}

// Parts are trimmed and blank ones dropped, so "A, ,B" gives A and B. The sort code uses this
// together with joined to bring name lists to one form before comparing them.
std::vector<std::string> splitNames(std::string_view text, char sep) {
    std::vector<std::string> out;
    for (const std::string& part : SplitText(text, sep)) {
        std::string t = Trim(part);
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

// A colour as the records store it: decimal, or hexadecimal after "$".
bool parseColor(std::string_view text, Color& out) {
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        text.remove_prefix(1);
        base = 16;
    }
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    // The whole text must be a number: "$FF" gives 255, while "12x" or an empty text returns false
    // and leaves out untouched.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = Color(uint32_t(v));
    return true;
}

// The statement of a dataset that sorts by its ORDER BY, null for others.
struct QueryText {
    std::function<std::string()> get;
    std::function<void(std::string)> set;
};

// The returned functions hold a plain pointer to the dataset, so they must not be kept longer than
// it lives. A ClientDataSet with an empty statement yields nothing, which sends ApplySort on to
// sorting by index.
std::optional<QueryText> queryTextOf(db::DataSet& ds) {
    if (auto* q = dynamic_cast<TqxQuery*>(&ds))
        return QueryText{[q] { return q->SqlText(); }, [q](std::string t) { q->SetSqlText(std::move(t)); }};
    if (auto* c = dynamic_cast<db::ClientDataSet*>(&ds); c && !c->sql().empty())
        return QueryText{[c] { return c->sql(); }, [c](std::string t) { c->setSql(std::move(t)); }};
    return std::nullopt;
}

} // namespace

// ------------------------------------------------------------------ helpers

std::string MinimizeText(std::string_view Text, const std::function<int(std::string_view)>& Width, int MaxWidth) {
    // Cutting works on code points, so a multi-byte character is never split. Text that fits comes
    // back unchanged. For "abcdef" the first try is "abcd...", then "abc...", down to a bare
    // "...", which is returned even if it is still too wide.
    std::u32string chars = DecodeUtf8(Text);
    std::string result(Text);
    const int length = int(chars.size());
    for (int i = 1; i <= length && Width(result) > MaxWidth; ++i)
        result = EncodeUtf8(chars.substr(0, size_t(std::max(0, length - i - 1)))) + "...";
    return result;
}

// Keeps the first N columns and scales the rest to fill Available, where a column takes its width
// plus LineWidth. With widths 100, 100, 100, N = 1, Available = 403 and LineWidth = 1, the kept
// column takes 101 and the other two share 302, so both become 150. If the kept columns leave too
// little room, the last of them is cut first: 200, 100, 100 with Available = 150 cuts the first to
// 145, leaving 4 for two columns of 1 pixel and their lines.
std::vector<int> FillWidths(const std::vector<int>& Widths, int N, int Available, int LineWidth, int Start) {
    std::vector<int> w = Widths;
    const int count = int(w.size());
    if (count == 0) return w;
    N = std::clamp(N, 0, count);
    auto total = [&](int upTo) {
        int s = 0;
        for (int i = 0; i < upTo; ++i) s += w[size_t(i)] + LineWidth;
        return s;
    };
    // The column being sized leaves every later column at least 1 pixel.
    if (Available < total(N) + (count - N) + LineWidth && N > 0 && N < count)
        w[size_t(N - 1)] = std::max(1, Available - total(N - 1) - (count - N) * (1 + LineWidth) - LineWidth);
    const int sum = total(count), a = total(N);
    // Nothing to do when the columns already fit exactly, or when no column lies to the right of
    // the kept ones; the latter also avoids dividing by zero below.
    if (sum == Available || sum - a <= 0) return w;
    const double scale = double(Available - a) / double(sum - a);
    const int rest = count - N;
    int left = Available - a;
    for (int k = 0; k < rest; ++k) {
        int i = N + (Start + k) % rest;
        // The last column visited takes whatever is left instead of a scaled width, so rounding
        // errors do not add up to a gap. Start decides which column that is. The minimum of 1 can
        // still make the total exceed Available in a very narrow grid.
        if (k == rest - 1) {
            w[size_t(i)] = std::max(1, left - LineWidth);
        } else {
            w[size_t(i)] = std::max(1, int(std::lround((w[size_t(i)] + LineWidth) * scale)) - LineWidth);
            left -= w[size_t(i)] + LineWidth;
        }
    }
    return w;
}

void ApplyRecordFont(std::string_view RecordFont, std::string_view RecordColor, Font& Font, Color& Background,
                     bool Highlight) {
    try {
        // Upper-casing lets small letters count as well. "B;$FF" gives a bold font of colour 255:
        // the style letters are searched in the text, and the colour is what follows the
        // semicolon.
        const std::string f = Trim(UpperCaseRus(RecordFont));
        if (f.find('I') != std::string::npos) Font.italic = true;
        if (f.find('B') != std::string::npos) Font.bold = true;
        // A highlighted row keeps its own colours so that it stays recognisable; bold and italic
        // apply to it all the same.
        if (!Highlight) {
            if (size_t p = f.find(';'); p != std::string::npos) {
                Color c;
                if (parseColor(Trim(f.substr(p + 1, 30)), c)) Font.color = c;
            }
            const std::string b = Trim(UpperCaseRus(RecordColor));
            Color c;
            if (!b.empty() && parseColor(b, c)) Background = c;
        }
    } catch (...) {
        // A record's colours never stop the painting.
    }
}

// ------------------------------------------------------------------ TBitColumn

TBitColumn::TBitColumn(Component* owner) : GridColumn(owner) { setTitleAlignment(Alignment::Center); }

// The format is kept even when no field is bound yet, so ApplyDisplayFormat can be called again
// once there is one.
void TBitColumn::SetDisplayFormat(std::string Format) {
    displayFormat_ = std::move(Format);
    ApplyDisplayFormat();
}

void TBitColumn::ApplyDisplayFormat() {
    db::Field* f = field();
    // An empty format leaves the field's own format alone rather than clearing it.
    if (!f || displayFormat_.empty()) return;
    if (db::isNumericType(f->type()) || db::isDateType(f->type())) f->setDisplayFormat(displayFormat_);
}

// ------------------------------------------------------------------ TBDBGrid

TBDBGrid::TBDBGrid(Component* owner) : DataGrid(owner) {
    setTitleWordWrap(true);
    setEllipsis(true);
    sortMenu_ = make<PopupMenu>("SortMenu");
    layout_ = nullptr;
    // The presenter reads it to paint the titles and row lines right of the last column.
    defineProperty("LongCaption", [this] { return qx::ui::Variant(LongCaption); },
                   [this](const qx::ui::Variant& v) {
                       LongCaption = v.asBoolOr();
                       changed(qx::ui::Change::State);
                   });
}

TBDBGrid::~TBDBGrid() = default;

void TBDBGrid::SetDefaultColumns(bool Value) {
    // bitColumns_ holds the opposite of Value. Without this test, setting the same value again
    // would throw away the existing columns.
    if (Value == !bitColumns_) return;
    bitColumns_ = !Value;
    clearColumns();
    if (bitColumns_) createColumn<TBitColumn>();
}

void TBDBGrid::SetTitleBtn(TTitleBtnStyle Value) {
    titleBtn_ = Value;
    // Changing the style releases all titles, and setting the same style again does so too. The
    // list has at least two entries, even for a grid with no columns.
    titleStates_.assign(size_t(std::max(2, columnCount())), false);
    if (titleBtn_ == tbTraceSelect && focusedColumn() >= 0 && focusedColumn() < int(titleStates_.size()))
        titleStates_[size_t(focusedColumn())] = true;
    changed(Change::Structure);
}

void TBDBGrid::ensureTitleStates() {
    size_t n = size_t(std::max(2, columnCount()));
    // Unlike SetTitleBtn, this keeps the states of the columns that remain; added entries start
    // released.
    if (titleStates_.size() != n) titleStates_.resize(n, false);
}

bool TBDBGrid::TitleDown(int Col) const {
    return Col >= 0 && Col < int(titleStates_.size()) && titleStates_[size_t(Col)];
}

// ------------------------------------------------------------------ sorting

std::string TBDBGrid::SortFieldName() const { return SortFieldNames.empty() ? sortFieldName_ : SortFieldNames.front(); }

void TBDBGrid::SetSortFieldName(const std::string& Value) {
    // Without an active link, or with an empty name, the choice is just recorded and marked; the
    // dataset is not touched. In multi-column mode the names collected so far survive this.
    if (!linkActive() || Value.empty()) {
        if (!multiSortMode_) {
            SortFieldNames.clear();
            sortFieldNameFew_.clear();
        }
        if (!Value.empty() && !listHas(SortFieldNames, Value)) SortFieldNames.push_back(Value);
        sortFieldName_ = Value;
        showSortMarks();
        return;
    }
    // While several columns are being collected, the name is toggled in the list and no sort runs
    // yet.
    if (multiSortMode_) {
        SetSortFieldNameFew(Value);
        return;
    }
    SortFieldNames.clear();
    sortFieldNameFew_ = Value;
    SortFieldNames.push_back(Value);
    // For an unknown name findField gives null, but sortFieldNameFew_ already holds the name, so
    // checkSortNames rejects it and ApplySort clears the sort state. sortFieldName_ is set after
    // success because a failed ApplySort may have emptied it.
    if (ApplySort(dataSet()->findField(Value), true)) sortFieldName_ = Value;
    showSortMarks();
}

// Changes the list and the marks without sorting. A second click on a listed column removes it in
// multi-column mode; outside that mode the name stays.
void TBDBGrid::SetSortFieldNameFew(const std::string& Value) {
    auto it = std::find_if(SortFieldNames.begin(), SortFieldNames.end(),
                           [&](const std::string& s) { return namesEqual(s, Value); });
    if (it == SortFieldNames.end()) {
        SortFieldNames.push_back(Value);
        sortFieldName_ = Value;
    } else if (multiSortMode_) {
        SortFieldNames.erase(it);
    }
    showSortMarks();
}

void TBDBGrid::SetMultiSortMode(bool On) {
    // Leaving the mode is what runs the sort, once for all collected names: Name and Date become
    // "Name,Date" in the order they were clicked. The flag is dropped first, so code called from
    // here already sees the mode as ended. Turning the mode on does nothing but set the flag.
    if (multiSortMode_ && !On) {
        multiSortMode_ = false;
        sortFieldNameFew_.clear();
        sortFieldName_.clear();
        sortFieldNameFew_ = joined(SortFieldNames, ",");
        if (!sortFieldNameFew_.empty()) ApplySort(nullptr, linkActive());
        if (titleBtn_ != tbSorted && titleBtn_ != tbDownUp) SetTitleBtn(tbSorted);
        showSortMarks();
    }
    multiSortMode_ = On;
}

// Builds the upper-case ORDER BY list. "Name, Date" with SecondIndexField "Id" gives
// "NAME,DATE,ID", and a replacement line "Date=d.DocDate" turns that into "NAME,D.DOCDATE,ID".
// Replacements run in order, so a later line also sees the results of earlier ones.
std::string TBDBGrid::orderList() const {
    std::vector<std::string> names = splitNames(UpperCaseAnsi(sortFieldNameFew_), ',');
    std::string list = joined(names, ",");
    if (!SecondIndexField.empty()) list += (list.empty() ? "" : ",") + UpperCaseAnsi(SecondIndexField);
    for (const std::string& line : SortFieldReplaces) {
        const std::string u = UpperCaseAnsi(line);
        const qx::os::NameValue nv = qx::os::splitNameValue(u);
        // A line without "=" or without a name is skipped, since there would be no word to look
        // for.
        if (!nv.hasEquals || nv.name.empty()) continue;
        list = ReplaceWholeWord(Trim(nv.name), list, Trim(nv.value));
    }
    return list;
}

// Only names of the dataset's fields ever reach the statement.
bool TBDBGrid::checkSortNames() const {
    db::DataSet* ds = dataSet();
    if (!ds) return false;
    // An empty list passes, so a request without sort fields is not refused here.
    for (const std::string& n : splitNames(sortFieldNameFew_, ','))
        if (!ds->findField(n)) return false;
    return true;
}

// Sorts by Field alone when it is given, otherwise by the names already in sortFieldNameFew_.
// There are three ways: a dataset with a statement gets a new ORDER BY, a local table gets index
// field names, and others need an existing index that starts with the wanted fields. Row marks are
// cleared in any case, even when the sort is then refused. With Reopen false a query just receives
// its new statement and is not opened.
bool TBDBGrid::ApplySort(db::Field* Field, bool Reopen) {
    clearMarks();
    if (Field) sortFieldNameFew_ = Field->name();
    db::DataSet* ds = dataSet();
    if (!ds) return false;
    auto clearState = [&] {
        sortFieldName_.clear();
        SortFieldNames.clear();
        sortFieldNameFew_.clear();
    };
    // A field that is not a stored data field starts out as not sortable by a statement or an
    // index.
    const bool calculated = Field && Field->kind() != db::FieldKind::Data;
    if (!checkSortNames()) {
        clearState();
        return false;
    }

    if (std::optional<QueryText> q = queryTextOf(*ds)) {
        const std::string oldSql = q->get();
        const std::string list = orderList();
        // The statement already ends in this order, so success is reported without calling OnSort
        // or reopening the data.
        if (!list.empty() && TrailingOrderByText(oldSql) == "ORDER BY " + list + " ASC") return true;
        std::string parseSql = ReplaceOrderBy(oldSql, list);
        bool allow = !calculated;
        try {
            if (OnSort) OnSort(Field, oldSql, parseSql, allow);
        } catch (...) {
            // A handler that throws counts as a refusal; the statement stays as it was.
            allow = false;
            SortFieldNames.clear();
            sortFieldNameFew_.clear();
        }
        bool success = allow;
        if (allow && Reopen) {
            ds->disableControls();
            try {
                // The dataset is closed before its statement is replaced. Controls stay disabled
                // from here until the reopening or the way back is done, so the grid does not
                // follow the steps between.
                if (ds->active()) ds->close();
                q->set(parseSql);
                ds->open();
            } catch (...) {
                // The new statement failed, so the previous one is put back and opened. A failure
                // of that too is logged rather than thrown, which lets the code go on to
                // enableControls.
                clearState();
                try {
                    q->set(oldSql);
                    ds->open();
                } catch (...) {
                    LogSwallowedError("the grid's previous statement");
                }
                success = false;
            }
            GridSettingsChanged = true;
            ds->enableControls();
        } else if (allow) {
            q->set(parseSql);
        }
        return success;
    }

    auto indexList = [&](std::string fields) {
        std::replace(fields.begin(), fields.end(), ',', ';');
        return fields;
    };
    if (dynamic_cast<db::LocalTable*>(ds)) {
        // Local tables sit in an SQL engine: any fields sort them.
        std::string fields = indexList(joined(splitNames(sortFieldNameFew_, ','), ";"));
        // Index field lists are separated by semicolons: "Name,Date" with a second field "Id"
        // becomes "Name;Date;Id".
        if (!SecondIndexField.empty()) fields += ";" + SecondIndexField;
        try {
            ds->setIndexFieldNames(fields);
        } catch (...) {
            clearState();
            return false;
        }
        GridSettingsChanged = true;
        return true;
    }

    // Other datasets sort by one of their indexes.
    bool success = false;
    if (!calculated) {
        // An empty candidate means that no index fits, and success starts as false. OnSort
        // receives both before the index is set.
        std::string candidate = FindSortIndex();
        success = !candidate.empty();
        try {
            if (OnSort) OnSort(Field, std::string(), candidate, success);
        } catch (...) {
            success = false;
        }
        if (success) {
            try {
                ds->setIndexFieldNames(indexList(candidate));
            } catch (...) {
                success = false;
            }
        }
    }
    // Forgetting the names keeps the title marks from showing an order that is not in effect.
    if (!success) clearState();
    GridSettingsChanged = true;
    return success;
}

// Finds the first index whose leading fields are the wanted ones in the same order: "Name" matches
// an index on "Name;Date" and returns "Name,Date". ApplySort turns the commas back into
// semicolons.
std::string TBDBGrid::FindSortIndex() {
    db::DataSet* ds = dataSet();
    if (!ds || sortFieldNameFew_.empty()) return {};
    const std::string few = UpperCaseAnsi(joined(splitNames(sortFieldNameFew_, ','), ","));
    for (const db::IndexDef& def : ds->indexDefs()) {
        std::string fields = def.fields;
        std::replace(fields.begin(), fields.end(), ';', ',');
        fields = joined(splitNames(fields, ','), ",");
        const std::string u = UpperCaseAnsi(fields);
        // The added commas make whole names match, so NAME does not match an index that starts
        // with NAME2.
        if ((u + ",").starts_with(few + ",") || u == few) return fields;
    }
    return {};
}

void TBDBGrid::ShowSortMenu() {
    if (titleBtn_ != tbSorted) return;
    db::DataSet* ds = dataSet();
    const bool table = dynamic_cast<db::LocalTable*>(ds) != nullptr;
    // Commas at both ends let the search below match whole names: ",NAME," is not found in
    // ",SURNAME,".
    const std::string few = "," + UpperCaseAnsi(sortFieldNameFew_) + ",";
    // A local table offers the fields that lead one of its indexes.
    auto indexed = [ds](const std::string& field) {
        const std::string f = UpperCaseAnsi(field);
        for (const db::IndexDef& def : ds->indexDefs()) {
            const std::string u = UpperCaseAnsi(def.fields);
            if (u == f || u.starts_with(f + ";")) return true;
        }
        return false;
    };
    auto sortable = [&](const GridColumn& c) {
        return !c.fieldName().empty() && !listHas(NotSortFieldNames, c.fieldName()) &&
               (!table || indexed(c.fieldName()));
    };
    auto checked = [&](const std::string& field) {
        return table ? namesEqual(field, SortFieldName()) : few.find("," + UpperCaseAnsi(field) + ",") != std::string::npos;
    };
    TGridSortMenu::Fill(*sortMenu_, *this, TGridSortMenu::Entries(*this, sortable, checked),
                        [this](const std::string& field) { SetSortFieldName(field); });
    if (sortMenu_->items().count() == 0) return;
    int x = bounds().left + 100, y = bounds().top + 100;
    if (Form* f = form(); f && parent() == f) {
        x += f->bounds().left;
        y += f->bounds().top;
    } else if (parent() && parent()->parent()) {
        x += parent()->parent()->bounds().left;
        y += parent()->parent()->bounds().top;
    }
    sortMenu_->popup(x, y);
}

void TBDBGrid::showSortMarks() {
    std::vector<std::string> names = SortFieldNames;
    if (names.empty() && !sortFieldName_.empty()) names.push_back(sortFieldName_);
    // Old marks go first, and columns without a mark are left alone. A column that has dropped out
    // of the list would otherwise keep its mark.
    for (int i = 0; i < columnCount(); ++i)
        if (column(i)->sortOrder() != SortOrder::None) column(i)->setSortOrder(SortOrder::None);
    for (const std::string& n : names)
        if (GridColumn* c = columnByField(n)) c->setSortOrder(SortOrder::Ascending);
}

// Takes over the columns in the given order and passes no field, so ApplySort uses the whole list
// instead of a single name.
void TBDBGrid::sortDataSet(const std::vector<GridColumn*>& columns) {
    std::vector<std::string> names;
    for (GridColumn* c : columns) names.push_back(c->fieldName());
    SortFieldNames = names;
    sortFieldNameFew_ = joined(names, ",");
    ApplySort(nullptr, true);
}

// ------------------------------------------------------------------ mouse and keys

void TBDBGrid::TitleMouseDown(int Col, ShiftState Shift) {
    // Reset before the checks, so that the release after a refused press finds no pressed title
    // and does nothing.
    pressedTitle_ = -1;
    if (Col < 0 || Col >= columnCount()) return;
    GridColumn& c = *column(Col);
    if (!linkActive() || titleBtn_ == tbNone || !c.field()) return;
    if (listHas(NotSortFieldNames, c.fieldName())) return;
    ensureTitleStates();
    if (shift::keys(Shift) & shift::Ctrl) {
        // The first title pressed with Ctrl starts a new list and switches the style to tbFix.
        // Further presses with Ctrl find tbFix and skip this block, so the names collected so far
        // are kept.
        if (titleBtn_ == tbSorted) {
            sortFieldNameFew_.clear();
            SortFieldNames.clear();
            SetTitleBtn(tbFix);
            multiSortMode_ = true;
        }
    } else {
        multiSortMode_ = false;
        // A press without Ctrl goes back to sorting by a single title; a grid in the tbDownUp
        // style keeps it.
        if (titleBtn_ != tbDownUp && titleBtn_ != tbSorted) SetTitleBtn(tbSorted);
    }
    auto& state = titleStates_;
    switch (titleBtn_) {
    case tbFix: state[size_t(Col)] = !state[size_t(Col)]; break;
    case tbDisallowAllUp:
        // The only title that is down cannot be released here; it goes up once another one is down
        // as well.
        if (!state[size_t(Col)] || std::count(state.begin(), state.end(), true) > 1) state[size_t(Col)] = !state[size_t(Col)];
        break;
    case tbOneFix: {
        // The new state must be read before the fill clears it, or a title that is down could not
        // be released.
        bool down = !state[size_t(Col)];
        std::fill(state.begin(), state.end(), false);
        state[size_t(Col)] = down;
        break;
    }
    case tbDownUp:
    case tbSorted: state[size_t(Col)] = true; break;
    default: break;
    }
    pressedTitle_ = Col;
    if (OnTitleMouseDown) OnTitleMouseDown(this, MouseButton::Left, Shift, std::max(0, GetLeftOnColumn(Col)), 0);
    if (OnTitleClick) OnTitleClick(this, c);
    changed(Change::State);
}

void TBDBGrid::TitleMouseUp(int Col) {
    const int pressed = pressedTitle_;
    pressedTitle_ = -1;
    // A release counts on the title that was pressed; letting go over another one cancels the
    // click.
    if (pressed < 0 || pressed != Col || Col >= columnCount()) return;
    if (titleBtn_ == tbSorted || titleBtn_ == tbDownUp) titleStates_[size_t(Col)] = false;
    GridColumn& c = *column(Col);
    if (!linkActive() || !c.field() || listHas(NotSortFieldNames, c.fieldName())) return;
    // The edit is committed first, because the sort below may close and reopen the dataset.
    if (editorMode()) commitEditor();
    // tbSorted sorts at once, while tbFix adds the column to the list or takes it out; with Ctrl
    // held the sort follows when the key is released.
    if (titleBtn_ == tbSorted) SetSortFieldName(c.fieldName());
    else if (titleBtn_ == tbFix) SetSortFieldNameFew(c.fieldName());
    changed(Change::State);
}

void TBDBGrid::titleClick(int col, ShiftState shift) {
    TitleMouseDown(col, shift);
    TitleMouseUp(col);
}

void TBDBGrid::indicatorTitleClick(int, int) {
    if (runTimePropEditor_ && CanChangeGrids) ShowSettingsDialog();
}

bool TBDBGrid::mouseWheel(int steps, ShiftState shift) {
    db::DataSet* ds = dataSet();
    if (!linkActive() || !ds || steps == 0) return false;
    if (ds->editing()) ds->cancel();
    if (!focused()) return false;
    const ShiftState m = shift::keys(shift);
    const bool up = steps > 0;
    // A wheel step moves 2 records, 1 with Shift, and with Ctrl a page less one row, so that a row
    // of the old page stays in view: 20 visible rows give 19. Two steps up without a key move 4
    // records back.
    int step = 2;
    if (up ? m == shift::Ctrl : (m & shift::Ctrl) != 0) step = std::max(1, visibleRowCount() - 1);
    else if (m & shift::Shift) step = 1;
    ds->moveBy((up ? -step : step) * std::abs(steps));
    return true;
}

void TBDBGrid::defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    if (InternalDrag && button == MouseButton::Left && linkActive()) {
        const GridHit hit = hitAt(x, y);
        if (hit.part == GridHit::Part::Cell && rowKind(hit.row) == RowKind::Data) {
            // Pressing on a marked row without Ctrl skips the normal handling, which would change
            // the marks, so all marked rows can be dragged together.
            const bool keepMarks = multiSelect() && !(shift::keys(shift) & shift::Ctrl) && isRowMarked(hit.row);
            // The base handler can run code that destroys the grid, so the watch is tested before
            // beginDrag uses it.
            Watch<TBDBGrid> self(this);
            if (!keepMarks) DataGrid::defaultMouseDown(button, shift, x, y);
            if (self) beginDrag(false);
            return;
        }
    }
    DataGrid::defaultMouseDown(button, shift, x, y);
}

void TBDBGrid::startDrag(std::unique_ptr<DragObject>& dragObject) {
    DataGrid::startDrag(dragObject);
    if (dragObject && markedCount() >= 2) dragObject->acceptedCursor = cursor::MultiDrag;
}

void TBDBGrid::keyUp(KeyCode& key, ShiftState shift) {
    // Letting go of Ctrl ends the collecting of columns and runs the sort. Outside multi-column
    // mode the call has no effect.
    if (key == vk::Control) SetMultiSortMode(false);
    DataGrid::keyUp(key, shift);
}

void TBDBGrid::defaultKeyDown(KeyCode& key, ShiftState shift) {
    const ShiftState m = shift::keys(shift);
    db::DataSet* ds = dataSet();
    if (restrictAppend() && key == vk::Insert && m == shift::None) {
        key = 0;
        return;
    }
    if (restrictAppend() && key == vk::Down && m == shift::None && ds && ds->active() && !editorMode() &&
        !hasDetailLevel()) {
        // Down on the last record stays there (a grid with a detail level
        // walks its rows too, and never appends while appending is restricted).
        ds->next();
        key = 0;
        return;
    }
    // With frozen columns the arrows hide and show the columns after them.
    if ((key == vk::Right || key == vk::Left) && m == shift::None && !editorMode() &&
        (fixedColumnCount() > 0 || HiddenColumnCount() > 0) && rowKind(focusedRow()) != RowKind::Detail) {
        if (key == vk::Right) ScrollColumnRight();
        else ScrollColumnLeft();
        key = 0;
        return;
    }
    DataGrid::defaultKeyDown(key, shift);
    // The shortcuts come after the base handler, which receives key by reference; a key it has set
    // to 0 matches none of them.
    if (key == vk::F9 && m == shift::Shift) ViewMemo();
    else if (key == 'Q' && m == (shift::Ctrl | shift::Shift)) {
        std::vector<std::string> lines = DiagnosticLines();
        std::string caption = (owner() ? owner()->name() + "." : std::string()) + name() + ": " + (ds ? ds->name() : "");
        ShowInfoMemoLines(lines, caption);
    }
}

void TBDBGrid::defaultKeyPress(char32_t& ch) {
    if (ch == 13 && EnterKey == ekDouble) {
        ch = 0;
        return;
    }
    DataGrid::defaultKeyPress(ch);
}

// ------------------------------------------------------------------ drawing

bool TBDBGrid::hasRecordFields() const {
    db::DataSet* ds = dataSet();
    if (!ds || !ds->active()) return false;
    // The answer is remembered for the dataset last asked about, so painting a cell does not
    // search the field names again. Both fields must be there.
    if (recordFieldsOf_ != ds) {
        recordFieldsOf_ = ds;
        recordFields_ = ds->findField("RecordFont") && ds->findField("RecordColor") ? 1 : 0;
    }
    return recordFields_ == 1;
}

void TBDBGrid::recordParams(int row, Font& font, Color& background, bool highlight) const {
    if (!GridUseRecordFont || !hasRecordFields()) return;
    // Values are read by data row rather than from the current record, since painting covers many
    // rows. A negative number means that the row has no record.
    const int d = dataRow(row);
    if (d < 0) return;
    db::DataSet* ds = dataSet();
    ApplyRecordFont(ds->displayValue(d, ds->fieldIndex("RecordFont")).asString(),
                    ds->displayValue(d, ds->fieldIndex("RecordColor")).asString(), font, background, highlight);
}

void TBDBGrid::SetRecordFont(db::DataSet& DataSet, Font& AFont, Color& Background, bool Highlight) {
    if (!GridUseRecordFont || !DataSet.active()) return;
    db::Field* f = DataSet.findField("RecordFont");
    db::Field* c = DataSet.findField("RecordColor");
    if (!f || !c) return;
    try {
        ApplyRecordFont(f->asString(), c->asString(), AFont, Background, Highlight);
    } catch (...) {
        // Painting a row: a colour that cannot be read leaves the grid's own colours.
    }
}

// Later steps override earlier ones: the base style, the read-only background, the record's font
// and colours, and last the OnGetCellParams handler. A selected row counts as highlighted just
// while the grid has the focus.
CellStyle TBDBGrid::cellStyle(int row, int col) const {
    CellStyle s = DataGrid::cellStyle(row, col);
    if (readOnly() && DrawReadOnly) s.background = color();
    const bool highlight = s.selected && focused();
    recordParams(row, s.font, s.background, highlight);
    if (OnGetCellParams && col >= 0 && col < columnCount())
        OnGetCellParams(const_cast<TBDBGrid*>(this), column(col)->field(), s.font, s.background, highlight);
    return s;
}

int TBDBGrid::GetIconIndex(GridColumn& Column) {
    db::DataSet* ds = dataSet();
    if (!linkActive() || !ds || ds->isEmpty()) return -1;
    int index = -1;
    if (OnGetIconIndex) OnGetIconIndex(this, Column, index);
    return index;
}

int TBDBGrid::cellImageIndex(int row, int col) const {
    int base = DataGrid::cellImageIndex(row, col);
    // A picture from the base grid wins; the handler is asked when there is none.
    if (base >= 0 || !OnGetIconIndex || col < 0 || col >= columnCount()) return base;
    db::DataSet* ds = dataSet();
    if (!linkActive() || !ds || ds->isEmpty()) return -1;
    int index = -1;
    // Tells code that runs during the handler which row is being painted; -1 means that no such
    // call is running.
    paintingRow_ = row;
    OnGetIconIndex(const_cast<TBDBGrid*>(this), *column(col), index);
    paintingRow_ = -1;
    return index;
}

GridCell TBDBGrid::drawCell(int row, int col) const {
    GridCell cell = DataGrid::drawCell(row, col);
    if (cell.kind != GridCell::Kind::Data) return cell;
    if (cell.imageIndex >= 0) {
        // A picture fills the cell alone.
        cell.text.clear();
        return cell;
    }
    if (ellipsis() && col >= 0 && col < columnCount()) {
        // The text is shortened with the font of this very cell, because a record may make it bold
        // and so wider. Of a column 100 wide, 96 pixels are left for the text.
        const Font font = cell.style.font;
        cell.text = MinimizeText(cell.text, [&](std::string_view t) { return measureGridTextWidth(font, t); },
                                 column(col)->width() - 4);
    }
    return cell;
}

std::string TBDBGrid::titleHint(int col) const {
    if (!ShowCellHint || !linkActive() || col < 0 || col >= columnCount()) return {};
    try {
        const GridColumn& c = *column(col);
        if (!c.hint().empty()) return c.hint();
        // The title itself becomes the hint when it does not fit its column; a hint set on the
        // column comes before it.
        if (measureGridTextWidth(c.titleFont(), c.title()) >= c.width()) return c.title();
    } catch (...) {
        // No hint for a column that cannot be measured.
    }
    return {};
}

std::string TBDBGrid::cellHint(int row, int col) const {
    if (!ShowCellHint || !linkActive() || col < 0 || col >= columnCount() || rowKind(row) != RowKind::Data) return {};
    try {
        const GridColumn& c = *column(col);
        // The hint covers the cell and its lines, a pixel each side.
        const int w = c.width(), r = w + 2;
        std::string text = cellText(row, col);
        // Measured with the cell's painted font. For a column 100 wide, text under 100 gives no
        // hint and text of 102 or more does; at 100 or 101 there is a hint unless the column is
        // left-aligned.
        const int textWidth = measureGridTextWidth(cellStyle(row, col).font, text);
        if (textWidth < w) return {};
        if (textWidth >= r || c.alignment() != Alignment::Left) return text;
    } catch (...) {
        // No hint for a cell that cannot be measured.
    }
    return {};
}

void TBDBGrid::SetGridFont(const Font& F) {
    setFont(F);
    for (int i = 0; i < columnCount(); ++i)
        if (!column(i)->hasTitleFont()) column(i)->setTitleFont(F);
    changed(Change::Structure);
}

int GridColumnsWidth(TBDBGrid* Grid, int N) {
    if (!Grid) return -1;
    // Setting the bounds again lays the columns out (a grid that fills its width rescales them).
    Grid->setBounds(Grid->left(), Grid->top(), Grid->width(), Grid->height());
    // Filling changes the widths, so it must come before the position is read. The result is -1
    // for a missing grid or an N past the last column.
    if (Grid->FillFields) Grid->FillColumnsToWidth(0);
    return Grid->GetLeftOnColumn(N);
}

int TBDBGrid::GetLeftOnColumn(int N) const {
    if (N >= columnCount()) return -1;
    // Sums a fixed 15 pixels and each earlier column with its 1-pixel line: widths 50 and 80 put
    // column 2 at 15 + 51 + 81 = 147. A column hidden by width 0 still adds its line.
    int left = 15;
    for (int i = 0; i < N; ++i) left += column(i)->width() + 1;
    return left;
}

void TBDBGrid::FillColumnsToWidth(int n) {
    // Setting widths below may lead back here through the grid's own layout; the flag stops that
    // round.
    if (filling_) return;
    std::vector<int> widths;
    std::vector<GridColumn*> cols = visibleColumns();
    for (GridColumn* c : cols) widths.push_back(c->width());
    if (widths.empty()) return;
    const int lw = 1;
    // The indicator takes 12 pixels: a client width of 400 leaves 388 for the columns.
    int available = clientRect().width - (showIndicator() ? lw + 11 : 0);
    if (available <= 0) return;
    // Moves on by one with each fill, so the rounding remainder does not fall on the same column
    // when the grid is resized again and again.
    fillStart_ = (fillStart_ + 1) % int(widths.size());
    std::vector<int> w = FillWidths(widths, n, available, lw, fillStart_);
    filling_ = true;
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i]->width() != w[i]) cols[i]->setWidth(w[i]);
    filling_ = false;
    // Kept as the reference by which columnSizingEnded finds the column the user has sized.
    filledWidths_ = w;
}

void TBDBGrid::resized() {
    DataGrid::resized();
    if (FillFields) FillColumnsToWidth(0);
}

void TBDBGrid::doEnter() {
    DataGrid::doEnter();
    if (!DoChangeFocus) return;
    // The message carries the grid's address as its last argument, so the form can tell which grid
    // got the focus.
    if (auto* f = dynamic_cast<Form*>(owner())) f->perform(WM_GRIDENTER, 0, int64_t(reinterpret_cast<intptr_t>(this)));
}

void TBDBGrid::hideNextColumn() {
    // Hidden columns form a run right after the frozen ones. With one frozen column the first call
    // hides column 1 and the next column 2. The width is saved before it becomes 0, as it could
    // not be recovered afterwards.
    const int i = fixedColumnCount() + HiddenColumnCount();
    if (i >= columnCount()) return;
    hiddenWidths_.push_back(column(i)->width());
    column(i)->setWidth(0);
}

void TBDBGrid::restoreHiddenColumn() {
    if (hiddenWidths_.empty()) return;
    // Columns come back in reverse order, last hidden first. The index is worked out before the
    // saved width is removed, because it depends on the number hidden.
    const int i = fixedColumnCount() + HiddenColumnCount() - 1;
    if (i < columnCount()) column(i)->setWidth(hiddenWidths_.back());
    hiddenWidths_.pop_back();
}

void TBDBGrid::ScrollColumnRight() {
    const int fixed = fixedColumnCount(), count = columnCount();
    if (rowSelect()) {
        if (fixed + HiddenColumnCount() < count) hideNextColumn();
        return;
    }
    const int sel = focusedColumn();
    // A column is hidden when the one about to get the focus would reach past the grid's right
    // edge; otherwise just the focus moves. The test against count - 1 also keeps sel + 1 a valid
    // column.
    if (sel >= fixed && fixed + HiddenColumnCount() < count && sel < count - 1 &&
        GetLeftOnColumn(sel + 1) + column(sel + 1)->width() > width())
        hideNextColumn();
    if (sel < count - 1) setFocusedColumn(sel + 1);
}

void TBDBGrid::ScrollColumnLeft() {
    if (rowSelect()) {
        // Row selection has no cell to follow, so the focus is put on column 1, or on column 0 if
        // that is the only one, and one column is restored per call.
        setFocusedColumn(std::min(1, columnCount() - 1));
        restoreHiddenColumn();
        return;
    }
    const int sel = focusedColumn();
    if (HiddenColumnCount() > 0 && sel >= fixedColumnCount() - 1) restoreHiddenColumn();
    if (sel > 0) setFocusedColumn(sel - 1);
}

void TBDBGrid::HScroll(int Code, int Pos) {
    if (OnHScroll) OnHScroll(this, Code, Pos);
    // The handler is told of scrolling in any grid, but columns are hidden and shown just when
    // some are frozen. Code 0 goes left and other codes go right.
    if (fixedColumnCount() <= 0) return;
    if (Code == 0) ScrollColumnLeft();
    else ScrollColumnRight();
}

// Sets the column to its widest cell or title plus 6 pixels. False means a column that does not
// exist or one that would grow too wide, and its width then stays as it was; a column without a
// field counts as done.
bool TBDBGrid::FitColumnWidth(int Col, bool AdjustTitle) {
    if (Col < 0 || Col >= columnCount()) return false;
    GridColumn& c = *column(Col);
    if (!c.field()) return true;
    int widest = 0;
    const Font font = c.font();
    for (int r = 0; r < rowCount(); ++r)
        if (rowKind(r) == RowKind::Data) widest = std::max(widest, measureGridTextWidth(font, cellText(r, Col)) + 2);
    const Font titleFont = c.titleFont();
    if (MultiCaption()) {
        // Wrapped titles break at spaces, so the longest word decides and not the whole title.
        for (const std::string& word : SplitText(c.title(), ' ')) widest = std::max(widest, measureGridTextWidth(titleFont, word));
    } else {
        widest = std::max(widest, measureGridTextWidth(titleFont, c.title()));
    }
    // The limit is on the growth and not on the final width: for column 3, growing from 100 to 500
    // in a client width of 400 gives 403 and is refused.
    if (Col + widest - c.width() >= clientRect().width) return false;
    c.setWidth(widest + 6);
    // Wrapped titles take their new height from the presenter's measure.
    if (AdjustTitle) changed(Change::Structure);
    return true;
}

void TBDBGrid::FitAllColumns() {
    // Stops at the first column that cannot be fitted; the ones after it keep their widths.
    for (int i = 0; i < columnCount(); ++i)
        if (!FitColumnWidth(i, false)) break;
    ColumnLayoutChanged = true;
    if (MultiCaption()) changed(Change::Structure);
}

bool TBDBGrid::columnBorderDoubleClicked(int col) {
    if (CanChangeGrids) {
        FitColumnWidth(col, MultiCaption());
        ColumnLayoutChanged = true;
    }
    return true;
}

void TBDBGrid::columnSizingEnded(ShiftState shift) {
    if (shift::keys(shift) & shift::Ctrl) FitAllColumns();
    else if (MultiCaption()) changed(Change::Structure);
    ColumnLayoutChanged = true;
    if (!FillFields) return;
    // The columns right of the one the user sized share what is left; the
    // last column sized rescales them all.
    std::vector<GridColumn*> cols = visibleColumns();
    int sized = -1;
    // The first width that differs from the last fill marks the sized column. If 100, 100, 100 has
    // become 100, 140, 100, that is index 1, so the fill keeps two columns and the third takes the
    // rest.
    for (size_t i = 0; i < cols.size() && i < filledWidths_.size(); ++i)
        if (cols[i]->width() != filledWidths_[i]) {
            sized = int(i);
            break;
        }
    FillColumnsToWidth(sized >= 0 && sized < int(cols.size()) - 1 ? sized + 1 : 0);
}

void TBDBGrid::SetFixedColumnCount(int N) {
    setFixedColumnCount(std::max(0, N));
    // The column definitions are built when columns are first frozen, and existing ones are not
    // built again.
    if (N > 0) {
        if (!base_) BuildBaseColumnDefs();
        if (!layout_) BuildLayoutColumnDefs();
    }
}

// ------------------------------------------------------------------ MEMO viewer and diagnostics

void TBDBGrid::ViewMemo() {
    // With one entry the field is shown directly; with more the user picks from a list. An entry
    // may read "FIELD=Title": the title is listed, and the field name is taken from the part
    // before "=".
    if (MemoFields.empty()) return;
    db::DataSet* ds = dataSet();
    if (!ds || !ds->active()) return;
    std::string line = MemoFields.front();
    if (MemoFields.size() > 1) {
        auto* w = app().createForm<TfrmbdbGridMemoSelect>("frmbdbGridMemoSelect");
        for (const std::string& l : MemoFields) {
            const qx::os::NameValue nv = qx::os::splitNameValue(l);
            w->lbFields->addItem(std::string(nv.hasEquals ? nv.value : nv.name));
        }
        w->lbFields->setItemIndex(0);
        // The result and the chosen line are read before the window is deleted, since the list box
        // goes with it.
        const bool ok = w->showModal() == mr::Ok;
        const int chosen = w->lbFields->itemIndex();
        delete w;
        if (!ok || chosen < 0 || chosen >= int(MemoFields.size())) return;
        line = MemoFields[size_t(chosen)];
    }
    const std::string fieldName = Trim(qx::os::nameOf(line));
    // A name of its own, made by us: never a file or link somebody put there.
    std::string fileName =
        (std::filesystem::path(GridTempDir.empty() ? "." : GridTempDir) / ("med_" + NowFileStamp() + "_XXXXXX")).string();
    // Set once a handler or the editor has taken the file over; until then a failure removes it.
    bool handedOver = false;
    try {
        // mkstemp writes the final name over the X characters, so it needs the string's own
        // buffer, and it creates and opens the file in one step.
        const int fd = ::mkstemp(fileName.data());
        if (fd < 0) throw std::runtime_error("mkstemp");
        const std::string text = ds->fieldByName(fieldName).asString();
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // close comes first in the condition so that it runs even after a short write. Either
        // failure counts as an error, because the reader would get an incomplete text.
        if (::close(fd) != 0 || !written) throw std::runtime_error("write");
        // A handler that returns true takes over the file and its removal; false lets the built-in
        // ways go on.
        if (OnViewMemo && OnViewMemo(this, fieldName, fileName)) {
            handedOver = true;
            return;
        }
        if (GridExtTextEditor.empty()) {
            // Without a viewer of the workstation's own the text shows in ours.
            std::filesystem::remove(fileName);
            std::vector<std::string> lines = SplitText(text, '\n');
            // Trimming the right end also drops the carriage return that remains of a Windows line
            // end after splitting at the line feed.
            for (std::string& l : lines) l = TrimRight(l);
            ShowInfoMemoLines(lines, fieldName);
            return;
        }
        // The editor gets the file as one argument, never through a shell;
        // it reads it after we return, so the file stays for the temp
        // folder's clean-up.
        qx::os::DesktopOpenOptions options;
        options.opener = GridExtTextEditor;
        std::string error;
        if (!qx::os::openWithDesktop(fileName, error, options)) throw std::runtime_error(error);
        handedOver = true;
    } catch (...) {
        if (!handedOver) {
            // The form of remove with an error code does not throw, so the message below is still
            // shown when the file cannot be deleted.
            std::error_code ec;
            std::filesystem::remove(fileName, ec);
        }
        ShowInfo("Ошибка при вызове внешнего редактора: \n" + GridExtTextEditor);
    }
}

std::vector<std::string> TBDBGrid::DiagnosticLines() const {
    std::vector<std::string> lines;
    db::DataSet* ds = dataSet();
    if (!ds) return lines;
    try {
        // The record's key first: its Id, or else a first field named ..._ID.
        auto idLine = [&](bool orFirstId) {
            if (!ds->active()) return;
            if (db::Field* id = ds->findField("Id")) {
                // Inserted at the front, so the key heads the list although it is looked up after
                // the other lines have been added.
                lines.insert(lines.begin(), "Id=" + id->asString());
            } else if (orFirstId && ds->fieldCount() > 0) {
                const db::Field& f = ds->field(0);
                const std::string u = UpperCaseRus(f.name());
                // The length test guards the subtraction, which would wrap around for a name
                // shorter than three characters. "ORDER_ID" qualifies.
                if (u.size() >= 3 && u.compare(u.size() - 3, 3, "_ID") == 0)
                    lines.insert(lines.begin(), f.name() + "=" + f.asString());
            }
        };
        // A dataset with a statement lists its text, parameters and local filter; others list the
        // table name, index fields and filter. The parameters come from a ClientDataSet alone.
        if (std::optional<QueryText> q = queryTextOf(*ds)) {
            const bool local = dynamic_cast<TcsBDEQuery*>(ds) != nullptr;
            if (local) lines.push_back("\t********\tBDE  ******** ");
            for (const std::string& l : SplitText(q->get(), '\n')) lines.push_back(TrimRight(l));
            if (auto* cq = dynamic_cast<db::ClientDataSet*>(ds); cq && cq->params().count() > 0) {
                lines.push_back("");
                lines.push_back("\t********\tПараметры  ********\t");
                for (const auto& p : cq->params().items())
                    lines.push_back(p.name + "=" + (IsSecretDataName(p.name) ? "********" : p.value.asString()));
            }
            if (!local && ds->filtered()) {
                lines.push_back("");
                lines.push_back("\t********\tЛокальный фильтр ********\t");
                lines.push_back(ds->filter());
            }
            idLine(!local);
        } else {
            idLine(false);
            if (auto* t = dynamic_cast<db::LocalTable*>(ds)) lines.push_back("TABLENAME = " + t->tableName());
            lines.push_back("INDEXFIELDNAMES = " + ds->indexFieldNames());
            if (ds->filtered()) lines.push_back("FILTERTEXT = [" + ds->filter() + "]");
        }
        // The field list; never the values of other fields.
        if (ds->fieldCount() > 0) {
            lines.push_back("");
            lines.push_back("");
            lines.push_back(" ********\tПоля  ********\t");
            for (int i = 0; i < ds->fieldCount(); ++i) {
                const db::Field& f = ds->field(i);
                lines.push_back("  " + PadRightStr(f.name(), 40, " ") + FieldSqlTypeName(f));
            }
        }
    } catch (...) {
        // The field list is a help text: it ends where the data set cannot be read.
    }
    // Outside the try block, so the hot keys are listed even when reading the dataset broke off.
    // Without a dataset the method has already returned an empty list.
    if (PopupMenu* pm = popupMenu()) AppendPopupHotKeyLines(*pm, lines);
    return lines;
}
