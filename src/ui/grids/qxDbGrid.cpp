/*
 * Runs the database grid: it maps fields to columns, styles cells, sorts, and answers keys, mouse
 * and the data window. A sort starts from a title click or the sort menu, fills SortFieldList, and
 * goes through SortByField either into the ORDER BY of a query or into the index of a local table.
 * Free functions at the top do the text work on the statement, so the grid methods handle state
 * and reopening. Special columns are cached and looked up again when a field name changes.
 * SortFieldList, sortFieldName_ and sortFieldNameFew_ describe one sort and have to be kept in
 * step.
 */
#include "ui/grids/qxDbGrid.h"
#include "platform/os/TextCase.h"
#include "platform/os/NameValue.h"

#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csTable.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/grids/GridDataInfo.h"
#include "ui/grids/GridSortMenu.h"

#include <algorithm>
#include <cctype>
#include <random>

using namespace qx::ui;
namespace db = qx::db;

// While this is false, SetRuntimePropEditor stores false whatever value it is given, and a click
// on the indicator title then opens no settings menu.
bool CanChangeGrids = true;
// Off by default: ShowDataInfo returns at once until the program sets this, though its key
// combination is still swallowed by keyDown.
bool CanShowGridDataInfo = false;

namespace {

// One status picture: a 16 x 16 sign in a single colour.
std::string statusPicture(int kind) {
    // Four bytes a pixel, red, green, blue, alpha. The buffer starts at zero, so pixels that no
    // sign touches stay fully transparent; kind 0 relies on that and draws nothing.
    std::vector<unsigned char> px(16 * 16 * 4, 0);
    // Points outside 0..15 are dropped rather than written, so a shape may run over the edge
    // without leaving the buffer.
    auto put = [&](int x, int y, uint32_t rgb) {
        if (x < 0 || y < 0 || x > 15 || y > 15) return;
        unsigned char* p = &px[size_t((y * 16 + x) * 4)];
        p[0] = (rgb >> 16) & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = rgb & 0xFF, p[3] = 255;
    };
    // Both corners are inclusive: box(4, 4, 11, 11) covers 8 by 8 pixels. Without fill only the
    // border is painted.
    auto box = [&](int x0, int y0, int x1, int y1, uint32_t rgb, bool fill) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (fill || y == y0 || y == y1 || x == x0 || x == x1) put(x, y, rgb);
    };
    // The kind is also the picture's index in the shared image list, so the cases must keep the
    // order of the names in GridStatusImages.
    switch (kind) {
    case 0: break;                                                         // QX_EMPTY
    case 1: box(4, 4, 11, 11, 0x2060C0, true); break;                      // QX_SELECTED
    case 2: for (int i = 3; i < 13; ++i) put(i, i, 0xC02020), put(15 - i, i, 0xC02020); break;  // QX_DISABLED
    case 3: for (int i = 0; i < 4; ++i) put(4 + i, 8 + i, 0x208020); for (int i = 0; i < 6; ++i) put(8 + i, 10 - i * 1, 0x208020); break;  // QX_TRUE
    case 4: box(3, 7, 12, 8, 0x808080, true); break;                       // QX_FALSE
    case 5: box(3, 1, 12, 14, 0x404040, false); for (int y = 4; y < 12; y += 2) box(5, y, 10, y, 0x404040, true); break;  // QX_DOCUMENT
    case 6: box(5, 2, 7, 12, 0xA06030, true); box(8, 6, 11, 12, 0xA06030, true); break;  // QX_HAND
    case 7: box(4, 7, 11, 14, 0xB08000, true); box(5, 2, 10, 7, 0xB08000, false); break;  // QX_LOCKED
    case 8: box(3, 5, 12, 11, 0x303030, false); box(5, 2, 10, 5, 0x303030, false); break;  // QX_PRINTED
    }
    return EncodePng(16, 16, px);
}

std::string upper(std::string_view s) { return UpperCaseRus(s); }


// Empty parts in the middle are kept but a trailing one is dropped: "a,,b" gives three parts, "a,"
// gives one, and an empty text gives none. Spaces are not trimmed, so callers that accept ", "
// trim for themselves.
std::vector<std::string> splitComma(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// ---- a tokenizer of statements, enough to find the outer clauses -------------------

struct Token {
    size_t begin, end;  // bytes of the text
    std::string word;   // upper-cased word; empty for anything else
    int depth;          // brackets around it
};

// Comments and white space yield no token, so an ORDER BY inside a comment is never found. Offsets
// point into the original text, which lets callers cut the statement without rebuilding it.
std::vector<Token> tokens(const std::string& s) {
    std::vector<Token> out;
    int depth = 0;
    size_t i = 0, n = s.size();
    while (i < n) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            // A block comment that is never closed runs to the end of the text.
            size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? n : e + 2;
        } else if (c == '\'' || c == '"') {
            // A quoted text becomes one token with an empty word, so keywords inside it cannot
            // match. A doubled quote stands for a quote character and does not end the text:
            // 'it''s' is a single token.
            size_t b = i++;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({b, i, {}, depth});
        } else if (c == '(') {
            out.push_back({i, i + 1, {}, depth});
            ++depth, ++i;
        } else if (c == ')') {
            // The depth falls before the bracket is stored, so a closing bracket has the same
            // depth as its opening one. Clamping at zero keeps a stray bracket from pushing the
            // outer clauses to a negative depth, where they would be missed.
            depth = std::max(0, depth - 1);
            out.push_back({i, i + 1, {}, depth});
            ++i;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || (c & 0x80)) {
            // Bytes above 127 count as letters, so multi-byte characters stay whole. A dot
            // continues a word, which makes T.ORDER one word that is not taken for the keyword
            // ORDER.
            size_t b = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '$' ||
                             (s[i] & 0x80) || s[i] == '.'))
                ++i;
            std::string w = s.substr(b, i - b);
            for (char& ch : w) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            out.push_back({b, i, w, depth});
        } else {
            out.push_back({i, i + 1, {}, depth});
            ++i;
        }
    }
    return out;
}

// Byte offsets into the statement. A begin of npos means there is no outer order; tail may still
// be set then, and marks where a new order has to be inserted.
struct OrderSpan {
    size_t begin = std::string::npos;  // "ORDER" of the outer ORDER BY
    size_t listBegin = 0, listEnd = 0;  // its list
    size_t tail = std::string::npos;    // the first outer clause after the order (ROWS, PLAN ...)
};

// Takes the first ORDER BY outside brackets, so those of subqueries and window functions are
// passed over. For "SELECT A FROM T ORDER BY A ROWS 10" begin is 16, listBegin 24, and both
// listEnd and tail are 27.
OrderSpan findOuterOrder(const std::string& s) {
    OrderSpan span;
    auto t = tokens(s);
    // Clauses that must stay behind the order. FOR and WITH count only together with their next
    // word, since WITH alone can also open a statement.
    auto isTail = [&](size_t k) {
        const std::string& w = t[k].word;
        if (w == "ROWS" || w == "OFFSET" || w == "FETCH") return true;
        if (k + 1 < t.size() && w == "FOR" && t[k + 1].word == "UPDATE") return true;
        if (k + 1 < t.size() && w == "WITH" && t[k + 1].word == "LOCK") return true;
        return t[k].word.empty() && s[t[k].begin] == ';';
    };
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].depth != 0) continue;
        if (span.begin == std::string::npos && t[k].word == "ORDER" && k + 1 < t.size() && t[k + 1].word == "BY" &&
            t[k + 1].depth == 0) {
            span.begin = t[k].begin;
            span.listBegin = t[k + 1].end;
            // The list reaches to the end of the text until a later outer clause shortens it.
            span.listEnd = s.size();
            // Steps over BY, which has been used up as the second half of the pair.
            ++k;
            continue;
        }
        // A PLAN stands before the order; a plan after the order ends it too.
        if (isTail(k) || (span.begin != std::string::npos && t[k].word == "PLAN")) {
            if (span.begin != std::string::npos) span.listEnd = t[k].begin;
            span.tail = t[k].begin;
            break;
        }
    }
    return span;
}

std::string trimmed(std::string_view s) { return Trim(s); }

// Drops white space and raises the case, so two order lists can be compared without regard to
// their layout.
std::string compact(std::string s) {
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) out += char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// Built on first use and shared by the grids and their floating panels. The list has no owner and
// is not deleted here, so a grid must not free it.
ImageList* GridStatusImages() {
    static ImageList* list = [] {
        auto* l = new ImageList(nullptr, 16, 16);
        const char* names[] = {"QX_EMPTY", "QX_SELECTED", "QX_DISABLED", "QX_TRUE",  "QX_FALSE",
                               "QX_DOCUMENT", "QX_HAND",  "QX_LOCKED",   "QX_PRINTED"};
        // The position in the names array becomes the image index; the column code refers to
        // pictures by these numbers, such as 7 for QX_LOCKED.
        for (int i = 0; i < 9; ++i) l->add(names[i], statusPicture(i));
        return l;
    }();
    return list;
}

// ---- statements --------------------------------------------------------------------------

std::string OuterOrderByList(const std::string& SQLText) {
    OrderSpan span = findOuterOrder(SQLText);
    if (span.begin == std::string::npos) return {};
    return trimmed(std::string_view(SQLText).substr(span.listBegin, span.listEnd - span.listBegin));
}

// Puts a new order list in place of the outer one, or adds an order where there was none. With
// list "B", "SELECT A FROM T ORDER BY A ROWS 10" becomes "SELECT A FROM T ORDER BY B ROWS 10". The
// result goes straight into the statement, so the caller has to check the names first.
std::string ReplaceOuterOrderBy(const std::string& SQLText, const std::string& OrderList) {
    OrderSpan span = findOuterOrder(SQLText);
    if (span.begin != std::string::npos) {
        std::string list = SQLText.substr(span.listBegin, span.listEnd - span.listBegin);
        // A list that already reads as the wanted one with ASC at its end is left alone: "Name
        // ASC" matches "NAME". The unchanged text tells ApplySortToQuery that there is nothing to
        // reopen.
        if (compact(list) == compact(OrderList + "ASC")) return SQLText;
    }
    // Cuts at the old order if there is one, else before the first clause that must follow an
    // order, else at the end.
    size_t cut = span.begin != std::string::npos ? span.begin : span.tail != std::string::npos ? span.tail : SQLText.size();
    std::string head = SQLText.substr(0, cut);
    std::string tail;
    if (span.begin != std::string::npos) {
        if (span.listEnd < SQLText.size()) tail = SQLText.substr(span.listEnd);
    } else if (span.tail != std::string::npos) {
        tail = SQLText.substr(span.tail);
    }
    // Keeps ORDER from running into the last word of the head.
    if (head.empty() || !std::isspace(static_cast<unsigned char>(head.back()))) head += ' ';
    std::string out = head + "ORDER BY " + OrderList;
    if (!tail.empty()) out += (std::isspace(static_cast<unsigned char>(tail.front())) ? "" : " ") + tail;
    return out;
}

std::string NameValue(const std::vector<std::string>& Lines, std::string_view Name) {
    return qx::os::valueOfName(Lines, Name);
}

void SetNameValue(std::vector<std::string>& Lines, const std::string& Name, const std::string& Value) {
    qx::os::setNameValue(Lines, Name, Value);
}

// Fills Replaces with lines "sort key=alias.field", so that a lookup column is sorted by the text
// it shows. With Suffix "_S", a join line "CUST=CLIENT,ID,NAME" gives the alias CLIENT_1 and the
// line "CUST_S=CLIENT_1.NAME"; a fifth part, when present, replaces the key CUST_S. AliasTables
// receives the upper-cased alias with its table.
void BuildLookupSortReplaces(const std::vector<std::string>& Joins, std::vector<std::string>& AliasTables,
                             const std::string& MainAlias, const std::vector<std::string>* SelectFields,
                             const std::string& Suffix, std::vector<std::string>& Replaces) {
    (void)MainAlias;  // a join's master only matters to the statement itself
    struct Join {
        std::string name, table;
    };
    std::vector<Join> joins;
    int n = 0;
    for (const std::string& line : Joins) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        // Only lines with an equals sign are numbered. The number goes into the alias, so two
        // joins to the same table still get different aliases.
        ++n;
        std::string name(nv.name);
        std::vector<std::string> parts = splitComma(std::string(nv.value));
        while (parts.size() < 5) parts.emplace_back();
        std::string alias = parts[0] + "_" + std::to_string(n);
        std::string key = !parts[4].empty() ? parts[4] : name + Suffix;
        SetNameValue(Replaces, key, alias + "." + parts[2]);
        SetNameValue(AliasTables, upper(alias), parts[0]);
        joins.push_back({name, parts[0]});
    }
    // Without a select list the join lines alone decide the replacements.
    if (!SelectFields) return;
    for (const std::string& line : *SelectFields) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (!nv.hasEquals) continue;
        std::string column(nv.name), value(nv.value);
        // Names ending in a dot are not columns to sort by; the search below looks for entries of
        // that form.
        if (column.empty() || column.back() == '.') continue;
        size_t dot = value.find('.');
        if (dot == std::string::npos) continue;
        std::string joinName = value.substr(0, dot), field = value.substr(dot + 1);
        // A column with its own FROMSPR_ entry in the select list is left out, so no replacement
        // is written for it here.
        bool listed = false;
        for (const std::string& other : *SelectFields)
            if (qx::os::sameTextRus(qx::os::nameOf(other), "FROMSPR_" + column + ".")) listed = true;
        if (listed) continue;
        for (size_t j = 0; j < joins.size(); ++j)
            if (qx::os::sameTextRus(joins[j].name, joinName)) {
                // joins holds one entry for each numbered line, so j + 1 is the number given to
                // that alias above. The two loops have to skip and count alike, or the replacement
                // would name another join.
                SetNameValue(Replaces, column + Suffix, joins[j].table + "_" + std::to_string(j + 1) + "." + field);
                break;
            }
    }
}

// ---- columns -------------------------------------------------------------------------------

void TcsColumn::SetFieldName(const std::string& Name) {
    setFieldName(Name);
    // The grid caches its key, mark, colour and font columns by field name, so a renamed column
    // has to trigger a new lookup.
    if (auto* g = dynamic_cast<TqxDBGrid*>(grid())) g->ColumnPosChanged();
}

void TcsColumn::SetIsCheckBox(bool Flag) {
    if (Flag) {
        setCheckBox(true, "1", "0");
        setAlignment(Alignment::Center);
    } else {
        setEditorKind(EditorKind::Auto);
    }
}

void TcsColumn::SetCheckBoxImageIndex(int Index) {
    if (isCheckBox()) setCheckBoxImageIndex(Index);
}

// Maps stored values to status pictures. Kind 2 shows picture 2 for "-1" and picture 7 for "-10";
// kinds 7 and 9 both show picture 7, for "-10" and "1"; another kind shows its own picture for
// "1".
void TcsColumn::SetImageComboBox(int Kind) {
    std::vector<ImageComboItem> items;
    switch (Kind) {
    case 2: items = {{"-1", 2, ""}, {"-10", 7, ""}}; break;
    case 7: items = {{"-10", 7, ""}}; break;
    case 9: items = {{"1", 7, ""}}; break;
    default: items = {{"1", Kind, ""}}; break;
    }
    setImageItems(std::move(items), false);
    setAlignment(Alignment::Center);
}

// Gives the picture of the first item, so a column set up with kind 9 reports 7. The result is -1
// for a column without pictures.
int TcsColumn::GetImageIndex() const {
    if (!isImageCombo() || imageItems().empty()) return -1;
    return imageItems().front().imageIndex;
}

// The link stores no data set of its own but asks the grid each time, so it cannot fall behind
// when the grid is given another one.
db::DataSet* TGridDataLink::DataSet() const { return grid_.dataSet(); }
bool TGridDataLink::Active() const { return grid_.linkActive(); }

// ---- the grid -----------------------------------------------------------------------------------

TqxDBGrid::TqxDBGrid(Component* owner) : DataGrid(owner), link_(*this) {
    sortMenu_ = make<PopupMenu>();
    settingsMenu_ = make<PopupMenu>();
    settingsMenu_->add("Пользовательские настройки", 0, [this](Component*) { UserSettingsClick(); });
    settingsMenu_->add("-");
    // Kept as a member because PopupSettingsMenu rewrites its caption with the number of panels
    // before each showing.
    createPanelItem_ = settingsMenu_->add("Создать плавающую панель", 0, [this](Component*) { CreateFloatPanel(); });
    settingsMenu_->add("Показать скрытые плавающие панели", 0, [this](Component*) { ShowFloatPanels(); });
    settingsMenu_->add("Скрыть все плавающие панели", 0, [this](Component*) { HideFloatPanels(); });
    setImages(GridStatusImages());
}

TqxDBGrid::~TqxDBGrid() = default;

// Sets the look and the read-only state of a list. The titles of existing columns are centred
// here; the service columns added last get the same from CreateColumn.
void TqxDBGrid::InitSetting() {
    setCellHints(true);
    setRowSelect(true);
    setEmptyText("Нет данных для отображения");
    setShowIndicator(true);
    setIndicatorWidth(20);
    setTitleWordWrap(true);
    setMinTitleHeight(32);
    setEllipsis(true);
    if (popupMenu()) setPopupMenu(popupMenu());
    for (int i = 0; i < columnCount(); ++i) column(i)->setTitleAlignment(Alignment::Center);
    SetReadOnly(true);
    AddServiceColumns();
}

void TqxDBGrid::ClearColumns() {
    clearColumns();
    SortFieldList.clear();
    // The sort names and cached columns refer to what was just removed, so they are dropped
    // together with it.
    keyColumn_ = insColumn_ = colorColumn_ = fontColumn_ = Watch<GridColumn>();
}

TcsColumn* TqxDBGrid::CreateColumn() {
    auto* c = createColumn<TcsColumn>();
    c->setTitleAlignment(Alignment::Center);
    return c;
}

// An index out of range gives null instead of failing, so callers have to test the result.
GridColumn* TqxDBGrid::Columns(int Index) const {
    return Index >= 0 && Index < columnCount() ? column(Index) : nullptr;
}

GridColumn* TqxDBGrid::ColumnByField(std::string_view FieldName) const {
    for (int i = 0; i < columnCount(); ++i)
        if (db::sameName(column(i)->fieldName(), FieldName)) return column(i);
    return nullptr;
}

GridColumn* TqxDBGrid::ColumnByPos(int Pos) const {
    // Columns are kept band by band, so the visual position is the index.
    return Columns(Pos);
}

// Adds hidden columns for the key and for the record's colour and font, because the styles read
// these values through columns. Fields that already have a column are skipped, so a repeated call
// adds nothing.
void TqxDBGrid::AddServiceColumns() {
    for (const std::string& name : {FieldIDName, std::string("RECORDCOLOR"), std::string("RECORDFONT")}) {
        if (name.empty() || ColumnByField(name)) continue;
        TcsColumn* c = CreateColumn();
        c->SetFieldName(name);
        c->setVisible(false);
    }
}

// Looks up the special columns anew by field name, ignoring case. The first match wins when two
// columns share a field. Columns without a field are passed over, so an empty FieldIDName matches
// none of them.
void TqxDBGrid::ColumnPosChanged() {
    keyColumn_ = insColumn_ = colorColumn_ = fontColumn_ = Watch<GridColumn>();
    std::string key = upper(FieldIDName);
    for (int i = 0; i < columnCount(); ++i) {
        GridColumn* c = column(i);
        std::string f = upper(c->fieldName());
        if (f.empty()) continue;
        if (f == key && !keyColumn_) keyColumn_ = c;
        if (f == "INS" && !insColumn_) insColumn_ = c;
        if (f == "RECORDCOLOR" && !colorColumn_) colorColumn_ = c;
        if (f == "RECORDFONT" && !fontColumn_) fontColumn_ = c;
    }
}

// Zero stands for "no position": there is no column, the titles are hidden, or columnLeft gives a
// negative place.
int TqxDBGrid::ColumnScreenX(const GridColumn* Column) const {
    if (!Column || titleHeight() <= 0) return 0;
    const int x = columnLeft(Column->index());
    return x < 0 ? 0 : clientToScreen(Point{x, 0}).x;
}

int TqxDBGrid::FocusedRowScreenY() const {
    const int row = focusedRow();
    if (row < 0 || row >= rowCount() || row < topRow()) return 0;
    // Rows are counted from the first visible one: with the data area at 32, rows 20 high, top row
    // 10 and focused row 12, the top is 32 + 2 * 20 = 72. The result is then raised by 6 pixels.
    const int top = dataArea().top + (row - topRow()) * rowHeight();
    return clientToScreen(Point{0, top}).y - 6;
}

int TqxDBGrid::KeyColumnIndex() const { return keyColumn_ ? keyColumn_->index() : -1; }
int TqxDBGrid::InsColumnIndex() const { return insColumn_ ? insColumn_->index() : -1; }
int TqxDBGrid::ColorColumnIndex() const { return colorColumn_ ? colorColumn_->index() : -1; }
int TqxDBGrid::FontColumnIndex() const { return fontColumn_ ? fontColumn_->index() : -1; }

// Copies name, size and style flags into the present font. The colour is not copied, so the grid
// keeps its own text colour.
void TqxDBGrid::SetGridFont(const Font& F) {
    Font f = font();
    f.name = F.name, f.size = F.size, f.bold = F.bold, f.italic = F.italic, f.underline = F.underline,
    f.strikeOut = F.strikeOut;
    setFont(f);
}

// The raw value is kept besides the painted one, because GetContentStyle tests it: a colour other
// than Default switches off striping, record colours and the cell painter.
void TqxDBGrid::SetBackgroundColor(Color C) {
    backgroundColor_ = C;
    setColor(C == color::Default ? color::Window : C);
    changed(Change::State);
}

void TqxDBGrid::SetFixedColumn(int N) {
    fixedColumn_ = std::max(0, N);
    setFixedColumnCount(fixedColumn_);
}

// ---- modes ---------------------------------------------------------------------------------------

void TqxDBGrid::SetGridMode(bool Value) {
    if (Value && possibleGridMode_ == pmOnlyDefaultMode) return;
    if (!Value && possibleGridMode_ == pmOnlyGridMode) return;
    setGridMode(Value);
}

void TqxDBGrid::SetPossibleGridMode(TPossibleGridMode Value) {
    // The rule is stored first, then a grid in the forbidden mode is moved over at once, so mode
    // and rule agree when this returns.
    possibleGridMode_ = Value;
    if (Value == pmOnlyGridMode && !gridMode()) setGridMode(true);
    else if (Value == pmOnlyDefaultMode && gridMode()) setGridMode(false);
}

void TqxDBGrid::SetRuntimePropEditor(bool Value) {
    if (Value != runtimePropEditor_ || Value != CanChangeGrids) {
        runtimePropEditor_ = CanChangeGrids ? Value : false;
        changed(Change::State);
    }
}

// The three mode checks also apply to switching off, so a search that the present mode denies is
// left as it is.
void TqxDBGrid::SetIncSearch(bool Value) {
    if (Value == searching()) return;
    if (PossibleSearchMode == pmDenyMode) return;
    if (PossibleSearchMode == pmOnlyGridMode && !gridMode()) return;
    if (PossibleSearchMode == pmOnlyDefaultMode && gridMode()) return;
    // Searching goes by the first sorted column; -1 is passed when no column is sorted or when the
    // search ends.
    int col = -1;
    if (Value) {
        auto sorted = sortedColumns();
        if (!sorted.empty()) col = sorted.front()->index();
    }
    setSearching(Value, col);
}

// ---- styles -----------------------------------------------------------------------------------------

std::optional<CellStyle> TqxDBGrid::GetContentStyle(int Row, int Col) const {
    if (backgroundColor_ != color::Default) return std::nullopt;
    // The base version is called by its qualified name; the overridden cellStyle calls this method
    // and would recurse without end.
    CellStyle style = DataGrid::cellStyle(Row, Col);
    bool changedStyle = false;
    // Rows count from 0, so the second, fourth and so on are striped. A selected row keeps its
    // selection background, here and for the record colour below.
    if (HighlightAlternationRows && Row % 2 == 1) {
        if (!style.selected) style.background = HighlightAlternationRowsColor;
        changedStyle = true;
    }
    if (Highlight) {
        if (colorColumn_) {
            db::Value v = cellValue(Row, colorColumn_->index());
            if (!v.isNull() && !trimmed(v.asString()).empty()) {
                int64_t c = 0;
                try {
                    c = v.asInt64();
                } catch (...) {
                    c = 0;  // a text that is no number colours nothing
                }
                if (c != 0 && !style.selected) style.background = Color(c);
                changedStyle = true;
            }
        }
        if (fontColumn_) {
            db::Value v = cellValue(Row, fontColumn_->index());
            std::string t = v.isNull() ? std::string() : trimmed(v.asString());
            if (!t.empty()) {
                // The text holds style letters and, after a semicolon, a colour number: "IB;255"
                // gives italic, bold and colour 255. The letters are capitals and may stand in
                // either order.
                if (t.find('I') != std::string::npos) style.font.italic = true;
                if (t.find('B') != std::string::npos) style.font.bold = true;
                if (size_t semi = t.find(';'); semi != std::string::npos) {
                    std::string c = trimmed(t.substr(semi + 1, 30));
                    if (!c.empty()) {
                        try {
                            style.font.color = Color(std::stoll(c));
                        } catch (...) {
                            // a colour that does not read leaves the text colour
                        }
                    }
                }
                changedStyle = true;
            }
        }
    }
    bool done = false;
    if (OnOutCellPainter && Col >= 0 && Col < columnCount()) {
        GridColumn* c = column(Col);
        OnOutCellPainter(Row, c, c->fieldName(), cellValue(Row, Col), style, done);
    }
    if (changedStyle || done) return style;
    return std::nullopt;
}

CellStyle TqxDBGrid::cellStyle(int row, int col) const {
    if (auto s = GetContentStyle(row, col)) return *s;
    return DataGrid::cellStyle(row, col);
}

int TqxDBGrid::indicatorImageIndex(int row) const {
    if (keyColumn_ && OnGetIconIndex && rowKind(row) == RowKind::Data) {
        int index = -1;
        OnGetIconIndex(nullptr, row, 0, 0, "INS", db::Value(int64_t(0)), index);
        // Zero and negative indexes count as "no picture", and the base grid then chooses the
        // indicator. The handler therefore cannot ask for the empty picture 0.
        if (index > 0) return index;
    }
    return DataGrid::indicatorImageIndex(row);
}

// ---- sorting ------------------------------------------------------------------------------------------

std::string TqxDBGrid::GetSortFieldName() const {
    if (!SortFieldList.empty()) return SortFieldList.front();
    return sortFieldName_;
}

// Appends a field to the sort unless it is listed already, so a repeated title click does not name
// a field twice in the order.
void TqxDBGrid::SetSortFieldNameFew(const std::string& Name) {
    for (const std::string& s : SortFieldList)
        if (s == Name) return;
    SortFieldList.push_back(Name);
    sortFieldName_ = Name;
}

// Starts a new sort by one name, dropping the title marks and the earlier list. On an inactive
// data set the name is just remembered; on an active one a refused sort leaves the stored name
// empty.
void TqxDBGrid::SetSortFieldName(const std::string& Name) {
    for (int i = 0; i < columnCount(); ++i) column(i)->setSortOrder(SortOrder::None);
    bool stored = true;
    sortFieldNameFew_.clear();
    SortFieldList.clear();
    SetSortFieldNameFew(Name);
    if (link_.Active() && !Name.empty()) {
        db::Field* f = link_.DataSet()->findField(Name);
        stored = SortByField(f, true);
    }
    sortFieldName_ = stored ? Name : std::string();
}

// Swaps each name for its replacement where one exists: with "B=T_1.NAME", the text "A,B" becomes
// "A,T_1.NAME".
std::string TqxDBGrid::ExpandSortFields(const std::string& Fields) const {
    if (SortFieldReplaces.empty()) return Fields;
    std::string out;
    for (const std::string& f : splitComma(Fields)) {
        std::string r = NameValue(SortFieldReplaces, f);
        if (!out.empty()) out += ",";
        out += r.empty() ? f : r;
    }
    return out;
}

// Hands the sort to the method for the kind of data set. A kind that is neither query nor local
// table reports success with nothing reordered.
bool TqxDBGrid::SortByField(db::Field* Field, bool Reopen) {
    // Upper-cases whole lines in place, names and expressions alike, so the replacements enter the
    // statement in capitals.
    for (std::string& l : SortFieldReplaces) l = upper(l);
    // A null Field leaves the text that the caller prepared; HeaderClick relies on this when it
    // sorts by several columns.
    if (Field) sortFieldNameFew_ = Field->name();
    db::DataSet* ds = link_.DataSet();
    if (auto* q = dynamic_cast<TqxQuery*>(ds)) {
        (void)q;
        return ApplySortToQuery(Field, Reopen);
    }
    if (dynamic_cast<db::LocalTable*>(ds)) return ApplySortToTable(Field);
    return true;
}

bool TqxDBGrid::ApplySortToQuery(db::Field* Field, bool Reopen) {
    // Valid because SortByField calls this method only after its dynamic_cast to TqxQuery
    // succeeded.
    auto* q = static_cast<TqxQuery*>(link_.DataSet());
    // Only names of the dataset's fields, or the form's own replacements,
    // reach the statement.
    std::string orderList;
    bool known = true;
    for (const std::string& name : SortFieldList) {
        if (name.empty()) continue;
        std::string r = NameValue(SortFieldReplaces, name);
        if (r.empty()) {
            // A name without a replacement must be a plain identifier and, while the query is
            // open, one of its fields. A closed query has its names checked for form alone. One
            // failing name refuses the whole sort, since it would otherwise be pasted into the
            // statement.
            if (!db::isPlainIdentifier(name) || (q->active() && !q->findField(name))) known = false;
            r = name;
        }
        if (!orderList.empty()) orderList += ",";
        orderList += r;
    }
    if (!known) {
        SortFieldList.clear();
        sortFieldNameFew_.clear();
        return false;
    }
    std::string oldSQL = q->SqlText();
    if (orderList.empty()) return true;
    std::string sql = ReplaceOuterOrderBy(oldSQL, orderList);
    // Equal texts mean the order is already in place, so the query is not run again.
    if (sql == oldSQL) return true;
    // A calculated field does not exist on the server, so it is refused by default. The form's
    // handler is called with that default set, and a handler that throws counts as a refusal.
    bool allow = !Field || Field->kind() != db::FieldKind::Calculated;
    if (OnSort) {
        try {
            OnSort(Field, oldSQL, sql, allow);
        } catch (...) {
            allow = false;
            SortFieldList.clear();
            sortFieldNameFew_.clear();
        }
    }
    if (!allow) return false;
    // Without reopening, the new text is stored for the next time the query is opened.
    if (!Reopen) {
        q->SetSqlText(sql);
        return true;
    }
    // Controls are detached so that the grid does not follow the closed state in between;
    // enableControls below has to pair with this call.
    q->disableControls();
    bool ok = true;
    try {
        if (q->active()) q->close();
        if (q->SqlText() != sql) q->SetSqlText(sql);
        q->open();
    } catch (const std::exception& e) {
        // On failure the sort state is cleared and the old statement is opened again, so the user
        // keeps the former list. The result stays false even when that succeeds, which lets the
        // caller take the title mark off.
        ok = false;
        WriteErrorLog(std::string("Сортировка: ") + e.what());
        sortFieldName_.clear();
        SortFieldList.clear();
        sortFieldNameFew_.clear();
        try {
            q->SetSqlText(oldSQL);
            q->open();
        } catch (...) {
            // the old statement failed too: the list stays closed
        }
    }
    q->enableControls();
    changed(Change::Structure);
    return ok;
}

bool TqxDBGrid::ApplySortToTable(db::Field* Field) {
    auto* t = static_cast<db::LocalTable*>(link_.DataSet());
    bool allow = !Field || Field->kind() != db::FieldKind::Calculated;
    std::string names = sortFieldNameFew_;
    // Index fields are separated by semicolons, while the sort text uses commas: "A, B" becomes
    // "A; B".
    std::replace(names.begin(), names.end(), ',', ';');
    // Each name is trimmed, because HeaderClick joins them with a comma and a space. One name
    // unknown to the table refuses the sort.
    for (const std::string& n : splitComma(sortFieldNameFew_))
        if (!t->findField(trimmed(n))) allow = false;
    if (OnSort) {
        try {
            OnSort(Field, std::string(), names, allow);
        } catch (...) {
            allow = false;
        }
    }
    if (allow) {
        std::replace(names.begin(), names.end(), ',', ';');
        t->setIndexFieldNames(names);
    } else {
        SortFieldList.clear();
    }
    return allow;
}

void TqxDBGrid::HeaderClick(GridColumn* C, bool AddToSort) {
    if (!C || !gridMode() || NoHeaderSort) return;
    // With all set, drops the listed fields that have a column and clears their marks; otherwise
    // drops just those whose column has lost its mark. Names without a column are kept in both
    // cases.
    auto dropUnmarked = [&](bool all) {
        std::vector<std::string> kept;
        for (const std::string& s : SortFieldList) {
            GridColumn* c = ColumnByField(s);
            if (c && (all || c->sortOrder() == SortOrder::None)) {
                if (all) c->setSortOrder(SortOrder::None);
                continue;
            }
            if (!s.empty()) kept.push_back(s);
        }
        SortFieldList = kept;
    };
    if (!AddToSort) {
        dropUnmarked(true);
        for (int i = 0; i < columnCount(); ++i)
            if (column(i) != C) column(i)->setSortOrder(SortOrder::None);
        // The mark is set before the sort runs and taken back if the sort is refused, so the title
        // does not show an order the data lacks.
        C->setSortOrder(SortOrder::Ascending);
        SortFieldList.clear();
        SetSortFieldNameFew(C->fieldName());
        if (!SortByField(link_.Active() ? C->field() : nullptr, link_.Active())) C->setSortOrder(SortOrder::None);
    } else {
        dropUnmarked(false);
        // The column is marked before the text is built, since the loop below takes marked columns
        // only. With A sorted and B added, SortFieldList holds A and B and the text is "A, B"; a
        // query reads the list, a local table the text.
        C->setSortOrder(SortOrder::Ascending);
        sortFieldNameFew_.clear();
        SetSortFieldNameFew(C->fieldName());
        std::string few;
        for (const std::string& s : SortFieldList) {
            GridColumn* c = ColumnByField(s);
            if (!c || c->sortOrder() == SortOrder::None) continue;
            if (!few.empty()) few += ", ";
            few += s;
        }
        sortFieldNameFew_ = few;
        SortByField(nullptr, link_.Active());
    }
    changed(Change::Structure);
}

void TqxDBGrid::titleClick(int col, ShiftState shift) {
    if (col < 0 || col >= columnCount()) return;
    if (!gridMode()) {
        DataGrid::titleClick(col, shift);
        return;
    }
    // The form's handler runs before the sort, so settings it changes, such as NoHeaderSort,
    // already apply to this click.
    if (OnTitleClick) OnTitleClick(this, *column(col));
    HeaderClick(column(col), (shift::keys(shift) & shift::Shift) != 0);
}

void TqxDBGrid::ShowSortMenu() {
    // Hidden columns and the fields named in NoSortFields are not offered in the menu.
    auto sortable = [this](const GridColumn& c) {
        if (!c.visible()) return false;
        for (const std::string& n : NoSortFields)
            if (qx::os::sameTextRus(n, c.fieldName())) return false;
        return true;
    };
    auto checked = [this](const std::string& field) { return qx::os::sameTextRus(field, sortFieldName_); };
    if (!TGridSortMenu::Fill(*sortMenu_, *this, TGridSortMenu::Entries(*this, sortable, checked),
                             [this](const std::string& field) { SetSortFieldName(field); }))
        return;
    Rect r = bounds();
    sortMenu_->popup(r.left + 100, r.top + 100);
}

// ---- keys and mouse ----------------------------------------------------------------------------------------

void TqxDBGrid::keyDown(KeyCode& key, ShiftState shift) {
    ShiftState m = shift::keys(shift);
    // The modifiers must be exactly Ctrl. The key is zeroed in all three branches, so neither the
    // form nor the base grid sees it.
    if (key == 'F' && m == shift::Ctrl) {
        if (searching()) {
            SetIncSearch(false);
        } else if (sortedColumns().empty()) {
            ShowMessageCaption("Отсортируйте таблицу по какому-нибудь полю", "Поиск невозможен", 0);
        } else {
            SetIncSearch(true);
        }
        key = 0;
        return;
    }
    if ((key == 'Q' || key == vk::F2) && m == (shift::Ctrl | shift::Shift)) {
        ShowDataInfo();
        key = 0;
        return;
    }
    // During a search the form's handler is bypassed, so typed letters go to the search and do not
    // start commands. The default handling runs only while the key is not zero.
    if (!searching() && OnKeyDown) OnKeyDown(this, key, shift);
    if (key != 0 && !NativeInputScope::active()) defaultKeyDown(key, shift);
}

bool TqxDBGrid::mouseWheel(int steps, ShiftState) {
    if (!link_.Active() || steps == 0) return false;
    if (gridMode()) {
        // In grid mode the data set's cursor moves instead of a row index. A positive step is
        // upward, hence the minus sign.
        link_.DataSet()->moveBy(steps > 0 ? -3 : 3);
        return true;
    }
    int row = focusedRow(), n = rowCount();
    // Moves by three rows and stops at the ends: with 10 rows, row 5 goes down to 8 and row 6 to
    // 9; upward, row 4 goes to 1 and row 3 to 0.
    if (steps < 0) row = row < n - 4 ? row + 3 : n - 1;
    else row = row >= 4 ? row - 3 : 0;
    if (row >= 0) setFocusedRow(row);
    return true;
}

void TqxDBGrid::mouseDown(MouseButton button, ShiftState shift, int x, int y) {
    // The press flagged as double is not recorded, so dblClick, which gets no coordinates, can use
    // the place of the first press.
    if (!(shift & shift::Double)) lastPress_ = {x, y};
    DataGrid::mouseDown(button, shift, x, y);
}

void TqxDBGrid::dblClick() {
    // Where the double click was: the press before it.
    GridHit hit = lastPress_.x >= 0 ? hitAt(lastPress_.x, lastPress_.y) : GridHit{};
    // The indicator marks the row; a cell or an empty place calls the form's handler. Titles do
    // neither and go just to the base grid.
    if (hit.part == GridHit::Part::Indicator && hit.row >= 0) indicatorDblClick(hit.row);
    else if ((hit.part == GridHit::Part::Nowhere || hit.part == GridHit::Part::Cell) && dblClickHandler_)
        dblClickHandler_(this);
    DataGrid::dblClick();
}

void TqxDBGrid::titleDropped(int col, int screenX, int screenY, ShiftState shift) {
    if (col < 0 || col >= columnCount()) return;
    PressedColumn = column(col);
    ReleaseShift = shift;
    Point local;
    TqxDropBox* box = nullptr;
    // Climbs from the innermost control under the pointer to its parents, because a drop may land
    // on a child of the panel.
    for (Control* c = app().controlAtScreen({screenX, screenY}, local); c && !box; c = c->parent())
        box = dynamic_cast<TqxDropBox*>(c);
    if (box) {
        // Kind 1 is a check box column, 2 a picture column, whose first picture goes along as
        // param; 0 is a plain one.
        int kind = 0, param = 0;
        if (PressedColumn->isCheckBox()) {
            kind = 1;
        } else if (PressedColumn->isImageCombo()) {
            kind = 2;
            if (!PressedColumn->imageItems().empty()) param = PressedColumn->imageItems().front().imageIndex;
        }
        // The drag object lives on the stack, so the pointer given to DragDrop is valid only
        // during that call.
        TqxDummyDragWinControl drag(nullptr, this, col, kind, param);
        Point at = box->screenToClient({screenX, screenY});
        box->DragDrop(&drag, at.x, at.y, ReleaseShift);
    }
    PressedColumn = nullptr;
}

void TqxDBGrid::indicatorDblClick(int row) {
    if (!OnKeyDown) return;
    // The row clicked is the one the form marks.
    if (row >= 0 && row < rowCount() && row != focusedRow()) setFocusedRow(row);
    // Sent to the form as a Space key with modifiers, mouse buttons and Double together. No real
    // key press carries that combination, so a handler can tell the click from a typed Space.
    KeyCode key = vk::Space;
    OnKeyDown(this, key,
              shift::Shift | shift::Alt | shift::Ctrl | shift::LeftButton | shift::RightButton | shift::MiddleButton |
                  shift::Double);
    changed(Change::Data);
}

void TqxDBGrid::indicatorTitleClick(int screenX, int screenY) {
    if (runtimePropEditor_) PopupSettingsMenu(screenX, screenY);
}

void TqxDBGrid::PopupSettingsMenu(int X, int Y) {
    int count = 0;
    // Entries whose panel is gone stay in the list as empty ones, so they are skipped here instead
    // of taking the list's size.
    for (auto& p : FloatPanels)
        if (p) ++count;
    createPanelItem_->setCaption("Создать плавающую панель (всего: " + std::to_string(count) + ")");
    settingsMenu_->popup(X, Y);
}

// ---- floating panels ----------------------------------------------------------------------------------------

std::string TqxDBGrid::UniquePanelName(const std::string& Base) const {
    Component* o = owner();
    for (int i = 1;; ++i) {
        std::string name = Base + std::to_string(i);
        if (!o || !o->findComponent(name)) return name;
    }
}

TqxDropBox* TqxDBGrid::CreateFloatPanel() {
    // The panel is made by the grid's owner or, when there is none, by the grid itself.
    // FloatPanels only watches it.
    Component* o = owner() ? owner() : this;
    auto* box = o->make<TqxDropBox>();
    box->setName(UniquePanelName((owner() ? owner()->name() : std::string()) + "_" + name() + "_DropBox_"));
    box->SetGrid(this);
    box->StateImages = GridStatusImages();
    // One generator serves the grids and is seeded once. The left edge falls in 300..699 and the
    // top in 300..599, which spreads out panels created one after another.
    static std::mt19937 random{std::random_device{}()};
    box->setBounds(300 + int(random() % 400), 300 + int(random() % 300), 250, box->height() + 100);
    FloatPanels.emplace_back(box);
    box->show();
    return box;
}

void TqxDBGrid::ShowFloatPanels() {
    for (auto& p : FloatPanels)
        if (TqxDropBox* b = p.get()) b->setPanelVisible(true);
}

void TqxDBGrid::HideFloatPanels() {
    for (auto& p : FloatPanels)
        if (TqxDropBox* b = p.get()) b->setPanelVisible(false);
}

void TqxDBGrid::FreeFloatPanels() {
    // Deletes the panels from the newest to the oldest and skips entries already empty; the list
    // is emptied afterwards.
    for (auto it = FloatPanels.rbegin(); it != FloatPanels.rend(); ++it)
        if (TqxDropBox* b = it->get()) delete b;
    FloatPanels.clear();
}

// ---- the data-information window ------------------------------------------------------------------------------

std::string TqxDBGrid::DataInfoCaption() const {
    db::DataSet* ds = link_.DataSet();
    std::string dsName = ds ? ds->name() : std::string();
    if (owner() && !owner()->name().empty()) return owner()->name() + "." + name() + ": " + dsName;
    return name() + ": " + dsName;
}

// Gathers the text of the information window. Each section has its own try block, so a failure in
// one ends that section and the later ones still appear.
std::vector<std::string> TqxDBGrid::DataInfoLines() const {
    std::vector<std::string> lines;
    db::DataSet* ds = link_.DataSet();
    if (!ds) return lines;
    auto valueText = [](const db::Field& f) {
        // The name is tested before the value is read, so a secret field shows the same stars
        // whether it is empty or filled.
        if (IsSecretDataName(f.name())) return std::string("********");
        try {
            return f.isNull() ? std::string() : f.asString();
        } catch (...) {
            return std::string();
        }
    };
    if (auto* q = dynamic_cast<TqxQuery*>(ds)) {
        try {
            for (const std::string& l : q->SQL()) lines.push_back(l);
            if (q->ParamCount() > 0) {
                lines.push_back("");
                lines.push_back("\t********\tПараметры  ********\t");
                for (const db::Param& p : q->params().items())
                    lines.push_back(p.name + " = " + (IsSecretDataName(p.name) ? "********" : p.value.asString()));
            }
            if (q->filtered()) {
                lines.push_back("");
                lines.push_back("\t********\tЛокальный фильтр ********\t");
                lines.push_back(q->filter());
            }
            // The form refreshes the two search lengths just before they are read; a start length
            // of zero leaves the section out.
            if (ReadSearchLengths) ReadSearchLengths();
            if (SearchStartLength > 0) {
                lines.push_back("");
                lines.push_back("\t********\tПараметры инкрементального поиска ********\t");
                lines.push_back("Количество букв, с которых начинается поиск " + std::to_string(SearchStartLength));
                lines.push_back("Количество букв для локальной фильтрации " + std::to_string(SearchFilterLength));
            }
            if (q->active() && q->fieldCount() > 0) {
                if (db::Field* id = q->findField("Id")) {
                    // Inserted at the front, so the record's Id stands above the statement
                    // gathered before it.
                    lines.insert(lines.begin(), "Id = " + valueText(*id));
                } else {
                    // Without an Id field the first one serves, if its name ends like a key:
                    // DOC_ID with value 15 gives "DOC_ID = 15" on top. A null value is shown as 0.
                    db::Field& f = q->field(0);
                    std::string u = UpperCaseRus(f.name());
                    auto ends = [&](std::string_view e) { return u.size() >= e.size() && u.compare(u.size() - e.size(), e.size(), e) == 0; };
                    if (ends("_ID") || ends("_IDLABEL") || ends("IDLABEL"))
                        lines.insert(lines.begin(), f.name() + " = " + std::to_string(f.isNull() ? 0 : f.asInteger()));
                }
            }
        } catch (...) {
            // a section that cannot be read is left out
        }
    } else if (auto* local = dynamic_cast<TcsBDEQuery*>(ds)) {
        // A query of the workstation's local tables: its statement under its
        // own heading, its parameters, and the record's Id on top.
        try {
            lines.push_back("\t********\tBDE  ******** ");
            // Lines are split at the line feed, so a carriage return left at the end is cut off.
            for (const std::string& l : SplitText(local->SqlText(), '\n'))
                lines.push_back(!l.empty() && l.back() == '\r' ? l.substr(0, l.size() - 1) : l);
            if (!local->params().items().empty()) {
                lines.push_back("");
                lines.push_back("\t********\tПараметры  ********\t");
                for (const db::Param& p : local->params().items())
                    lines.push_back(p.name + " = " + (IsSecretDataName(p.name) ? "********" : p.value.asString()));
            }
            if (local->active())
                if (db::Field* id = local->findField("Id")) lines.insert(lines.begin(), "Id = " + valueText(*id));
        } catch (...) {
            // a section that cannot be read is left out
        }
    } else {
        try {
            if (ds->active())
                if (db::Field* id = ds->findField("Id")) lines.push_back("Id=" + valueText(*id));
            if (auto* t = dynamic_cast<db::LocalTable*>(ds)) {
                lines.push_back("TABLENAME = " + t->tableName());
                lines.push_back("INDEXFIELDNAMES = " + t->indexFieldNames());
            }
            if (ds->filtered()) lines.push_back("FILTERTEXT = [" + ds->filter() + "]");
        } catch (...) {
            // The data set's details are a help text: they end where they cannot be read.
        }
    }
    try {
        // This list is added for each kind of data set, but only while it is open. Names are
        // padded to 35 characters and types to 20, so that the values line up.
        if (ds->active() && ds->fieldCount() > 0) {
            lines.push_back("");
            lines.push_back("");
            lines.push_back(" ********\tПоля  ********\t");
            for (int i = 0; i < ds->fieldCount(); ++i) {
                const db::Field& f = ds->field(i);
                lines.push_back("  " + PadToChars(f.name(), 35) + PadToChars(FieldSqlTypeName(f), 20) + " = " + valueText(f));
            }
        }
    } catch (...) {
        // The data set's details are a help text: they end where they cannot be read.
    }
    if (PopupMenu* pm = popupMenu()) AppendPopupHotKeyLines(*pm, lines);
    return lines;
}

void TqxDBGrid::ShowDataInfo() {
    if (!CanShowGridDataInfo || !link_.DataSet()) return;
    ShowInfoMemo(DataInfoLines(), DataInfoCaption());
}

// Widens columns whose title does not fit and never narrows one. Columns with no width or no title
// are left alone.
void TqxDBGrid::WidenColumnsToTitles() {
    for (int i = 0; i < columnCount(); ++i) {
        GridColumn& c = *column(i);
        const std::string title = c.title();
        if (c.width() <= 0 || title.empty()) continue;
        const Font titleFont = c.titleFont();
        int need = 0;
        if (titleWordWrap()) {
            // With wrapping on, a title can break at spaces, so its widest single word decides;
            // otherwise the whole title has to fit on one line.
            for (const std::string& word : SplitText(title, ' ')) need = std::max(need, measureGridTextWidth(titleFont, word));
        } else {
            need = measureGridTextWidth(titleFont, title);
        }
        // The window's own font reaches the titles only when it is shown and
        // may be a size larger than the one measured here: a fifth more room.
        need = need * 6 / 5 + 6 + (c.sortOrder() != SortOrder::None ? 16 : 0);
        if (c.width() < need) c.setWidth(need);
    }
}
