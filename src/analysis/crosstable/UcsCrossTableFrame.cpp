/*
 * Shows a grid of rows against columns and lets single numbers in it be edited, with three data
 * sets behind it. LoadGrid makes the columns from one and the row nodes from another; LoadData
 * then opens the third, which holds the cell values, so the grid has to be built first. Cell
 * values are not copied into the tree: painting, sorting, summing, editing and export look them up
 * through FindCell, which moves the cursor of clientDataSet_. Totals are kept in the Sums of the
 * row nodes, filled by CalcSums and then shifted by the difference at each edit. Edits stay
 * pending in the data set until SaveData applies them.
 */
#include "analysis/crosstable/UcsCrossTableFrame.h"

#include "analysis/Workbook.h"
#include "core/data/AppHooks.h"
#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FileDialog.h"
#include "platform/value/FieldText.h"
#include "ui/base/csCommonBitmap.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Just the name of the index. Its fields come from the frame's settings in openIndex, whatever
// they are called there.
constexpr const char* kCellIndex = "IDROW_IDCOLUMN";

// The options of the spare column; the tree column and the fixed columns
// may be resized as well. None of them moves.
constexpr unsigned kFixedOptions =
    vt::coAllowClick | vt::coEnabled | vt::coParentBidiMode | vt::coParentColor | vt::coShowDropMark | vt::coVisible;

// LoadGrid takes hoOwnerDraw out again when the titles are not multiline, and the header is then
// drawn by the tree itself.
constexpr unsigned kHeaderOptions = vt::hoColumnResize | vt::hoDblClickResize | vt::hoDrag | vt::hoOwnerDraw |
                                    vt::hoShowHint | vt::hoShowSortGlyphs | vt::hoVisible;

// Field types not listed here, texts and dates among them, keep the default alignment.
bool rightAligned(db::FieldType t) {
    switch (t) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::Float:
    case db::FieldType::Currency: return true;
    default: return false;
    }
}

// "NAME=Caption": the name and the caption.
std::pair<std::string, std::string> nameValue(const std::string& line) {
    // Splits at the first '=', so "QTY=A=B" gives "QTY" and "A=B". A line without '=' is a name
    // alone, and its column gets an empty caption.
    size_t eq = line.find('=');
    if (eq == std::string::npos) return {line, std::string()};
    return {line.substr(0, eq), line.substr(eq + 1)};
}

// Restores what a load changed on the way out, also when it fails.
struct BusyScope {
    // The flag goes back to false, not to the value it had before, so a scope may be opened only
    // after the flag was found clear, as LoadData does.
    bool& flag;
    explicit BusyScope(bool& f) : flag(f) { flag = true; }
    ~BusyScope() { flag = false; }
};

} // namespace

// Formats a number for display and then drops the leading zero that the picture did not ask for.
// With "#.00", 0.5 comes from the formatter as "0.50" and leaves as ".50", and -0.5 leaves as
// "-.50".
std::string CrossTableNumberText(double Value, std::string_view Format) {
    std::string s = qx::db::formatNumber(Format, Value);
    // A picture without a '0' before its point prints no digit for a zero
    // integer part: "#" shows nothing for 0, "#.00" shows ".50" for 0.5.
    std::string_view integerPart = Format.substr(0, std::min(Format.find('.'), Format.find(';')));
    // Pictures with sections, and those with a '0' before the point such as "0.00", are taken as
    // the formatter gives them.
    if (Format.find(';') != std::string_view::npos || integerPart.find('0') != std::string_view::npos) return s;
    // Steps over a minus sign. The position is at most the length of the text, so the compare
    // calls below cannot throw, even for an empty text.
    size_t at = !s.empty() && s[0] == '-' ? 1 : 0;
    if (s.compare(at, std::string::npos, "0") == 0) return std::string();
    if (s.compare(at, 2, "0.") == 0) s.erase(at, 1);
    return s;
}

// Reads what a person typed: "1 234,5" becomes "1234.5". Empty text counts as 0, which
// VSTFSNewText takes as a request to remove the cell, while nullopt means the text is no number.
std::optional<double> CrossTableEnteredNumber(std::string_view Text) {
    std::string t;
    for (char c : Trim(Text))
        if (c != ' ') t += c == ',' ? '.' : c;
    if (t.empty()) return 0.0;
    std::optional<double> v = qx::db::parseFloat(t);
    // Infinity and NaN are refused as well, since one of them in a cell would spoil each total it
    // is added to.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Percent done, with halves going to the even neighbour: 1 of 200 is 0.5 and gives 0, 3 of 200 is
// 1.5 and gives 2. Total must not be 0, as the quotient would not fit an int; LoadGrid sees to
// that before its loop.
int CrossTableProgress(int N, int Total) {
    // The default rounding of the floating-point unit: halves to even.
    return int(std::nearbyint(double(N) * 100.0 / double(Total)));
}

// --- construction -----------------------------------------------------------

TcsCrossTableFrame::TcsCrossTableFrame(Component* owner) : Panel(owner) {
    setBevelOuter(Bevel::None);
    setBounds(0, 0, 600, 400);
    setTabStop(false);
    LoadCommonBitmaps();

    ToolBar = add<qx::ui::ToolBar>("ToolBar");
    ToolBar->setAlign(Align::Top);
    ToolBar->setHeight(30);
    ToolBar->setShowHint(true);
    ToolBar->setImages(CommonImages);
    ToolBar->setHotImages(CommonImagesHot);
    ToolBar->setDisabledImages(CommonImagesDisabled);
    auto button = [&](const char* name, const char* hint, int image, NotifyEvent click) {
        ToolButton* b = ToolBar->addButton(name, "", image);
        b->setHint(hint);
        b->setShowHint(true);
        b->OnClick = std::move(click);
        return b;
    };
    ToolButtonLoadData = button("ToolButtonLoadData", "Загрузить данные", CommonImageIndex::DBT_REFRESH,
                                [this](Component*) { ToolButtonLoadDataClick(); });
    ToolButtonSave =
        button("ToolButtonSave", "Сохранить", CommonImageIndex::DBT_SAVE, [this](Component*) { ToolButtonSaveClick(); });
    ToolButtonExportExcel = button("ToolButtonExportExcel", "Экспорт в Excel", CommonImageIndex::DBT_EXPORTTOEXCELDBGRID,
                                   [this](Component*) { ToolButtonExportExcelClick(); });

    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    StatusBar1->setHeight(19);
    // The panels are addressed by number: 0 for progress and errors, 1 for the position of the
    // focus, 2 for the mark of unsaved changes, 3 for the ids of the focused cell.
    for (int w : {200, 80, 100, 50}) StatusBar1->addPanel({}, w);

    VSTFS = add<TVirtualStringTreeFreezeScroll>("VSTFS");
    VSTFS->setAlign(Align::Client);
    // Stays hidden until LoadGrid has put rows into it.
    VSTFS->setVisible(false);
    VSTFS->setShowHint(true);
    VSTFS->SetWantTabs(true);
    auto& o = VSTFS->TreeOptions();
    o.SetMiscOptions(vt::toAcceptOLEDrop | vt::toEditable | vt::toGridExtensions | vt::toInitOnSave |
                     vt::toToggleOnDblClick | vt::toWheelPanning);
    o.SetPaintOptions(vt::toShowButtons | vt::toShowDropmark | vt::toShowHorzGridLines | vt::toShowRoot |
                      vt::toShowTreeLines | vt::toShowVertGridLines | vt::toThemeAware | vt::toUseBlendedImages);
    o.SetSelectionOptions(vt::toExtendedFocus);
    o.SetFreezeScrollOptions(toFreezeHScroll | toSolidVertLine);
    auto& h = VSTFS->Header();
    h.SetOptions(kHeaderOptions);
    Font hf;
    hf.name = "MS Sans Serif";
    hf.size = 8;
    h.SetFont(hf);
    // The spare column 0 and the tree column 1 exist from the start, so the main column and the
    // tree caption can be set before a grid is loaded. LoadGrid makes both again at the same
    // indices.
    TVirtualTreeColumn* spare = addColumn("Fictive", 0, kFixedOptions);
    spare->SetMinWidth(0);
    TVirtualTreeColumn* tree = addColumn(CaptionOfTreeColumn, 250, kFixedOptions | vt::coResizable);
    tree->SetStyle(TVirtualTreeColumnStyle::vsOwnerDraw);
    h.SetMainColumn(1);

    // The handlers hold the bare frame pointer and reach its members, which is why the destructor
    // frees the tree before the members go.
    VSTFS->OnGetText = [this](Component*, TVirtualNode* n, int c, TVSTTextType, std::string& t) { VSTFSGetText(n, c, t); };
    VSTFS->OnEditing = [this](Component*, TVirtualNode* n, int c, bool& a) { VSTEditing(n, c, a); };
    VSTFS->OnNewText = [this](Component*, TVirtualNode* n, int c, std::string t) { VSTFSNewText(n, c, std::move(t)); };
    VSTFS->OnKeyDown = [this](Component*, KeyCode& k, ShiftState s) { VSTFSKeyDown(k, s); };
    VSTFS->OnMouseDown = [this](Component*, MouseButton, ShiftState, int, int) { VSTFSMouseDown(); };
    VSTFS->OnFocusChanging = [this](Component*, TVirtualNode* on, TVirtualNode* nn, int oc, int nc, bool& a) {
        VSTFSFocusChanging(on, nn, oc, nc, a);
    };
    VSTFS->OnFocusChanged = [this](Component*, TVirtualNode* n, int c) { VSTFSFocusChanged(n, c); };
    VSTFS->OnBeforeCellPaint = [this](Component*, Canvas& cv, TVirtualNode* n, int c, const Rect& r) {
        VSTFSBeforeCellPaint(cv, n, c, r);
    };
    VSTFS->OnCompareNodes = [this](Component*, TVirtualNode* a, TVirtualNode* b, int c, int& r) {
        r = VSTFSCompareNodes(a, b, c);
    };
    VSTFS->OnHeaderClick = [this](Component*, const TVTHeaderHitInfo& hit) { VSTFSHeaderClick(hit.Column); };
    VSTFS->OnColumnResize = [this](Component*, int c) { VSTFSColumnResize(c); };
    VSTFS->OnHeaderMouseUp = [this](Component*, MouseButton, ShiftState s, int, int) { VSTFSHeaderMouseUp(s); };
    VSTFS->OnHeaderDrawQueryElements = [this](Component*, THeaderPaintInfo& p, unsigned& e) {
        VSTFSHeaderDrawQueryElements(p, e);
    };
    VSTFS->OnAdvancedHeaderDraw = [this](Component*, THeaderPaintInfo& p, unsigned e) { VSTFSAdvancedHeaderDraw(p, e); };

    clientDataSet_ = std::make_unique<TcsQuery>();
    clientDataSet_->setName("ClientDataSet");
}

TcsCrossTableFrame::~TcsCrossTableFrame() {
    // The data sets that are still there are closed.
    try {
        if (db::DataSet* d = DataSetRows()) d->close();
        if (db::DataSet* d = DataSetColumns()) d->close();
        if (DataSetData() && clientDataSet_) clientDataSet_->close();
    } catch (...) {
        // A destructor cannot raise, and the frame's owner is going away:
        // there is nobody left to tell; the connection rolls back what is open.
    }
    // The tree, its rows and the bar go before the members their events use.
    freeComponents();
}

TVirtualTreeColumn* TcsCrossTableFrame::addColumn(std::string Text, int Width, unsigned Options) {
    TVirtualTreeColumn* c = VSTFS->Header().AddColumn();
    c->SetOptions(Options);
    c->SetText(std::move(Text));
    c->SetWidth(Width);
    return c;
}

// Gives null for a null node, so callers can pass a missing parent or focus and test the result
// once.
TcsCrossRowData* TcsCrossTableFrame::RowData(TVirtualNode* Node) {
    return Node ? Node->GetData<TcsCrossRowData>() : nullptr;
}

// Decided by depth and not by the child count. With three tree fields the leaves are at level 2;
// in a flat table leafLevel_ is 0, so each row is a leaf.
bool TcsCrossTableFrame::IsLeaf(const TVirtualNode* Node) const { return Node && Node->Level() == leafLevel_; }

// Repaints at once because the loads report from inside their loops, where no messages are handled
// between two texts.
void TcsCrossTableFrame::setStatus(int Panel, std::string Text) {
    StatusBar1->setPanelText(Panel, std::move(Text));
    StatusBar1->repaint();
}

void TcsCrossTableFrame::SetCaptionOfTreeColumn(std::string Caption) {
    CaptionOfTreeColumn = std::move(Caption);
    // LoadGrid reads CaptionOfTreeColumn again when it makes the columns, so the new caption
    // outlives a rebuild.
    if (VSTFS->Header().ColumnCount() > 1) VSTFS->Header().Column(1).SetText(CaptionOfTreeColumn);
}

// Keeps the flag and its mark in the status bar together. LoadData sets modified_ directly during
// a load, so the mark does not show up for that.
void TcsCrossTableFrame::SetModified(bool Value) {
    modified_ = Value;
    StatusBar1->setPanelText(2, Value ? "Изменено" : "");
    StatusBar1->repaint();
}

// --- building the grid ------------------------------------------------------

TVirtualNode* TcsCrossTableFrame::FindChildByText(TVirtualNode* Parent, const std::string& Text) {
    // groups_ maps a parent, null for the top level, to its group nodes by text, which spares a
    // walk over the siblings for each record. Once a parent has an entry, a text missing from it
    // counts as not there, so whoever adds a group node must enter it in groups_ as LoadGrid does.
    auto it = groups_.find(Parent);
    if (it != groups_.end()) {
        auto g = it->second.find(Text);
        return g == it->second.end() ? nullptr : g->second;
    }
    // Parents without an entry in groups_ are searched child by child.
    for (TVirtualNode* n = VSTFS->GetFirstChild(Parent); n; n = n->NextSibling())
        if (TcsCrossRowData* d = RowData(n); d && !d->Texts.empty() && d->Texts[0] == Text) return n;
    return nullptr;
}

// Rebuilds columns and rows from scratch, without touching the cell values. The columns come first
// because a group row needs one sum per data column. A data set that fails to open ends the load
// with a text in the status bar, not with an exception.
void TcsCrossTableFrame::LoadGrid() {
    const int R = int(FieldNamesForRow.size());
    leafLevel_ = FieldsForTree.empty() ? 0 : int(FieldsForTree.size()) - 1;
    // Index of the last column that stays in place. With two row fields the columns are 0 spare, 1
    // tree, 2 and 3 fields, so it is 3; the sum column, when shown, makes it 4 and the first data
    // column is then 5.
    lastFixedColumn_ = R + 1;
    auto& h = VSTFS->Header();
    h.SetOptions(MultilineColumnTitle ? kHeaderOptions : kHeaderOptions & ~vt::hoOwnerDraw);

    // Ends the update on each way out, the early returns and exceptions included; otherwise the
    // tree would stay locked.
    struct Update {
        TVirtualStringTreeFreezeScroll* t;
        explicit Update(TVirtualStringTreeFreezeScroll* tree) : t(tree) { t->BeginUpdate(); }
        ~Update() { t->EndUpdate(); }
    } update(VSTFS);
    // Back to all columns in place before they are made again.
    VSTFS->SetFreezeScrollColumnCount(0);
    h.ClearColumns();
    // These are pointers into the header that was just cleared, and the two indices below would
    // name columns of the old grid.
    dataColumns_.clear();
    headerSizingColumn_ = -1;
    pendingResizeColumn_ = -1;
    addColumn("Fictive", 0, kFixedOptions)->SetMinWidth(0);
    TVirtualTreeColumn* tree = addColumn(CaptionOfTreeColumn, TreeMode() ? 250 : 0, kFixedOptions | vt::coResizable);
    tree->SetMinWidth(0);
    // Set again now that the minimum width is 0, so that a larger default minimum cannot keep the
    // column of a flat table open.
    if (!TreeMode()) tree->SetWidth(0);
    h.SetMainColumn(1);
    for (int i = 0; i < R; ++i) {
        auto [name, caption] = nameValue(FieldNamesForRow[size_t(i)]);
        TVirtualTreeColumn* c = addColumn(caption, i == 0 ? FirstColumnWidth : 100, kFixedOptions | vt::coResizable);
        c->SetStyle(TVirtualTreeColumnStyle::vsOwnerDraw);
        // The field as the data set knows it now, before it is opened below.
        db::DataSet* rows = DataSetRows();
        if (!rows) throw db::DataSetError("DataSetRows: не указан набор данных");
        if (rightAligned(rows->fieldByName(name).type())) c->SetAlignment(Alignment::Right);
    }

    setStatus(0, "Открытие DataSetColumns...");
    db::DataSet* cols = DataSetColumns();
    try {
        if (!cols) throw db::DataSetError("DataSetColumns");
        // An open set is closed first, so that the records are read anew and from the first one.
        // It stays open after the load, unlike the row set.
        if (cols->active()) cols->close();
        cols->open();
    } catch (const std::exception&) {
        setStatus(0, "Ошибка открытия DataSetColumns");
        return;
    }
    // Both fields are required, even when FieldNamesForColumn supplies the captions.
    if (!cols->findField(FieldIdForColumn) || !cols->findField(FieldNameForColumn)) {
        ShowMessage("Не найдено поле FieldIdForColumn или FieldNameForColumn");
        setStatus(0, "Ошибка открытия DataSetColumns");
        return;
    }

    setStatus(0, "Добавление столбцов...");
    // The sum column goes in before the data columns, so it becomes the last fixed one and stays
    // in view while they scroll.
    if (ShowSum) {
        std::string caption = SumCaption.empty() ? "Итого" : SumCaption;
        TVirtualTreeColumn* c = addColumn(caption, SumColumnWidth, kFixedOptions | vt::coResizable);
        c->SetHint(caption);
        c->SetMinWidth(32);
        c->SetStyle(TVirtualTreeColumnStyle::vsOwnerDraw);
        c->SetAlignment(Alignment::Right);
        ++lastFixedColumn_;
    }
    for (; !cols->eof(); cols->next()) {
        std::string caption;
        if (FieldNamesForColumn.empty()) {
            caption = cols->fieldByName(FieldNameForColumn).asString();
        } else {
            // Parts of a caption are joined by '\r', for example "North\rPlan". Drawing and export
            // turn it into a line feed.
            for (size_t i = 0; i < FieldNamesForColumn.size(); ++i)
                caption += (i ? "\r" : "") + cols->fieldByName(FieldNamesForColumn[i]).asString();
        }
        TVirtualTreeColumn* c = addColumn(caption, DataColumnWidth, vt::DefaultColumnOptions);
        c->SetHint(caption);
        c->SetMinWidth(32);
        if (FieldNamesForColumn.empty()) c->SetStyle(TVirtualTreeColumnStyle::vsOwnerDraw);
        c->SetAlignment(Alignment::Right);
        // The tag carries the id of the column and is the link between a grid column and its value
        // records: FindCell is given this tag, not the column index.
        c->SetTag(cols->fieldByName(FieldIdForColumn).asInteger());
        dataColumns_.push_back(c);
    }
    const int N = int(dataColumns_.size());

    setStatus(0, "Открытие DataSetRows...");
    db::DataSet* rows = DataSetRows();
    try {
        if (!rows) throw db::DataSetError("DataSetRows");
        rows->open();
        rows->first();
    } catch (const std::exception&) {
        setStatus(0, "Ошибка открытия DataSetRows");
        return;
    }

    // groups_ is keyed by node pointers, so it has to be emptied together with the tree.
    VSTFS->Clear();
    groups_.clear();
    int total = rows->recordCount();
    // Keeps the progress from dividing by zero when the set reports no count.
    if (total == 0) total = 100;
    // The fields once, not by name per record.
    std::vector<db::Field*> treeFields, rowFields;
    for (const std::string& f : FieldsForTree) treeFields.push_back(&rows->fieldByName(f));
    for (const std::string& line : FieldNamesForRow) rowFields.push_back(&rows->fieldByName(nameValue(line).first));
    db::Field& idField = rows->fieldByName(FieldIdForRow);
    int n = 0;
    for (; !rows->eof(); rows->next()) {
        ++n;
        // Reports on records 1, 51, 101 and so on, since a repaint for each record would slow the
        // load.
        if (n % 50 == 1) setStatus(0, "Построение дерева: " + std::to_string(CrossTableProgress(n, total)) + "%");
        if (TreeMode()) {
            TVirtualNode* parent = nullptr;
            // Takes one record down the tree. Above the leaf level an existing group with the same
            // text is used again; the leaf is made new for each record. Records (A, x) and (A, y)
            // give one node A with two leaves, and they need not follow one another.
            for (int L = 0; L <= leafLevel_; ++L) {
                // Groups are matched by this cut text, so longer values that agree in it share a
                // node.
                std::string value = StrLeft(treeFields[size_t(L)]->asString(), 255);
                TVirtualNode* node = nullptr;
                if (L < leafLevel_) node = FindChildByText(parent, value);
                if (!node) {
                    node = VSTFS->AddChild(parent);
                    node->Data.emplace<TcsCrossRowData>();
                    if (L < leafLevel_) groups_[parent].emplace(value, node);
                }
                TcsCrossRowData& d = *RowData(node);
                // Empty just after the node was made; a group found again already has its text.
                if (d.Texts.empty()) d.Texts.push_back(value);
                if (L < leafLevel_) {
                    // Sums[0] is the total of the row and Sums[k] belongs to dataColumns_[k - 1].
                    // A leaf has no more than the total, because its cells are looked up in the
                    // data set.
                    d.Sums.resize(size_t(N) + 1);
                } else {
                    for (db::Field* f : rowFields) d.Texts.push_back(f->asString());
                    d.IdRow = idField.asInteger();
                    if (ShowSum) d.Sums.assign(1, 0.0);
                }
                parent = node;
            }
        } else {
            TVirtualNode* node = VSTFS->AddChild(nullptr);
            TcsCrossRowData& d = node->Data.emplace<TcsCrossRowData>();
            for (db::Field* f : rowFields) d.Texts.push_back(f->asString());
            d.IdRow = idField.asInteger();
            d.Sums.assign(1, 0.0);
        }
    }
    // The nodes now hold copies of the texts and ids. The field pointers gathered above must not
    // be used past this point.
    rows->close();
    VSTFS->setVisible(true);
    // A count, not an index: with column 4 as the last fixed one, five columns are frozen. It is
    // set last, when the columns it covers exist.
    VSTFS->SetFreezeScrollColumnCount(lastFixedColumn_ + 1);
    setStatus(0, "Готово");
}

// --- values -----------------------------------------------------------------

bool TcsCrossTableFrame::cellFieldsKnown() const {
    TcsQuery& q = *clientDataSet_;
    return q.findField(FieldIdForRowInData) && q.findField(FieldIdForColumnInData) && q.findField(FieldNameForData);
}

// Makes the index or points the existing one at the present field names. The order, row before
// column, has to match the key that FindCell passes.
void TcsCrossTableFrame::openIndex() {
    TcsQuery& q = *clientDataSet_;
    auto& defs = q.indexDefs();
    std::string fields = FieldIdForRowInData + ";" + FieldIdForColumnInData;
    auto it = std::find_if(defs.begin(), defs.end(), [](const db::IndexDef& d) { return d.name == kCellIndex; });
    if (it == defs.end()) defs.push_back({kCellIndex, fields});
    else it->fields = fields;
    q.setIndexName(kCellIndex);
}

// Looks up one cell by its two ids. On a hit the cursor stays on the record, which VSTFSNewText
// relies on to edit or delete it. On a miss Value is left untouched, so callers start it at 0.
bool TcsCrossTableFrame::FindCell(int IdRow, int IdColumn, double* Value) {
    TcsQuery& q = *clientDataSet_;
    // Without the index there is no key to search, so the cell counts as absent.
    if (!q.active() || q.indexName().empty()) return false;
    if (!q.findKey({db::Value(IdRow), db::Value(IdColumn)})) return false;
    if (Value) *Value = q.fieldByName(FieldNameForData).asFloat();
    return true;
}

// Opens the values, or refreshes them when they are open already, and then recomputes the sums.
// Whether it worked is read from modified_ at the end: still set means it failed.
void TcsCrossTableFrame::LoadData() {
    // processMessages below lets clicks through while a load is running; this test and those in
    // the button handlers turn them away.
    if (busy_) return;
    if (modified_) {
        int answer = AnyDialog("Подтверждение", "Данные были изменены. Сохранить перед обновлением?",
                               "!Да(bkYes),Нет(bkNo),?Отмена(bkCancel)");
        // Answer 1 saves first, and an exception from SaveData stops the reload before anything is
        // dropped. Answer 2 goes on and loses the changes at cancelUpdates; any other answer
        // leaves everything as it is.
        if (answer == 1) SaveData();
        else if (answer != 2) return;
    }
    BusyScope busy(busy_);
    const Cursor before = VSTFS->cursor();
    VSTFS->setCursor(cursor::HourGlass);
    app().processMessages();
    // From here the flag marks a load under way: a load that fails leaves it set.
    modified_ = true;
    // Runs on success and on failure alike. It picks its text from modified_, so
    // SetModified(false) must come before it.
    auto finish = [&] {
        VSTFS->setCursor(before);
        VSTFS->invalidate();
        setStatus(0, modified_ ? "Ошибка загрузки данных" : "Готово");
    };
    try {
        TcsQuery& q = *clientDataSet_;
        bool ok = true;
        if (q.active()) {
            setStatus(0, "Обновление данных...");
            // Drops what is still pending, so the refreshed values are those of the database and
            // no old edit gets applied later.
            q.cancelUpdates();
            q.refresh();
            if (q.indexName().empty()) openIndex();
        } else {
            setStatus(0, "Загрузка данных...");
            q.open();
            q.ReadFields();
            // The names can be checked only once the set is open. On a miss it is closed again, so
            // the other methods see it as not loaded.
            if (!cellFieldsKnown()) {
                q.close();
                ShowMessage("Не найдено поле FieldIdForRowInData, FieldIdForColumnInData, или FFieldNameForData");
                ok = false;
            } else {
                openIndex();
            }
        }
        if (ok) {
            if (ShowSum) {
                setStatus(0, "Вычисление сумм...");
                // Must follow openIndex: FindCell finds nothing without the index, and the sums
                // would come out as zero.
                CalcSums(VSTFS->GetFirst());
            }
            SetModified(false);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Sums a row and its following siblings, going into the children first, so that a group is
// complete before it is added to its own parent. Two leaves with cells (5, 2) and (7, none) get
// the totals 7 and 7, and their parent ends with Sums of 14, 12, 2.
void TcsCrossTableFrame::CalcSums(TVirtualNode* Row) {
    const size_t N = dataColumns_.size();
    for (; Row; Row = Row->NextSibling()) {
        TcsCrossRowData* d = RowData(Row);
        if (!d) continue;
        if (!Row->Parent()) setStatus(0, "Вычисление сумм: " + (d->Texts.empty() ? std::string() : d->Texts[0]));
        const bool children = Row->ChildCount() > 0;
        if (children) {
            // Zeroed before the children add to it, so running the calculation again does not
            // count values twice.
            std::fill(d->Sums.begin(), d->Sums.end(), 0.0);
            CalcSums(Row->FirstChild());
        } else if (ShowSum && !d->Sums.empty()) {
            d->Sums[0] = 0;
        }
        if (TVirtualNode* parent = Row->Parent()) {
            TcsCrossRowData* p = RowData(parent);
            // A row whose sums do not cover the present data columns is passed over and not
            // written past its end.
            if (!p || p->Sums.size() < N + 1) continue;
            for (size_t k = 1; k <= N; ++k) {
                if (children) {
                    // A group passes on the sums it has just gathered; a leaf, in the branch
                    // below, is read cell by cell from the data set.
                    double v = k < d->Sums.size() ? d->Sums[k] : 0.0;
                    p->Sums[k] += v;
                    if (ShowSum) p->Sums[0] += v;
                } else if (double v = 0; FindCell(d->IdRow, int(dataColumns_[k - 1]->Tag()), &v)) {
                    p->Sums[k] += v;
                    if (ShowSum) {
                        // The total of the leaf is built in the same pass as those of its parent,
                        // so each cell is looked up once.
                        if (!d->Sums.empty()) d->Sums[0] += v;
                        p->Sums[0] += v;
                    }
                }
            }
        } else if (ShowSum && FieldsForTree.size() < 2 && !d->Sums.empty()) {
            // In a flat table or a tree with one level the rows have no parent and the pass above
            // never reaches them, so their total is taken here.
            double s = 0;
            for (size_t k = 1; k <= N; ++k)
                if (double v = 0; FindCell(d->IdRow, int(dataColumns_[k - 1]->Tag()), &v)) s += v;
            d->Sums[0] = s;
        }
    }
}

void TcsCrossTableFrame::SaveData() {
    setStatus(0, "Запись изменений...");
    TcsQuery& q = *clientDataSet_;
    // One transaction: a refused change keeps all of them pending.
    q.ApplyUpdates();
    // Not reached when ApplyUpdates throws, nor is SetModified, so the mark of unsaved changes
    // stays and the save can be tried again.
    q.CommitUpdates();
    SetModified(false);
    setStatus(0, "Готово");
}

// --- texts and edits ----------------------------------------------------------

std::string TcsCrossTableFrame::CellText(TVirtualNode* Node, int Column) {
    std::string t;
    VSTFSGetText(Node, Column, t);
    return t;
}

// Gives the text of a cell, empty when there is none. Fixed columns come from the node; data
// columns are looked up at each call, so an edit shows at the next repaint without any copy to
// update.
void TcsCrossTableFrame::VSTFSGetText(TVirtualNode* Node, int C, std::string& Text) {
    Text.clear();
    TcsCrossRowData* d = RowData(Node);
    if (!d) return;
    if (C <= lastFixedColumn_) {
        const bool total = ShowSum && C == lastFixedColumn_;
        if (TreeMode()) {
            // In a tree, Texts[0] is the node's own text and belongs to column 1, hence C - 1.
            // Groups have that one text, so their row field columns stay empty.
            if (C <= int(d->Texts.size())) Text = C == 0 ? "Error!" : d->Texts[size_t(C - 1)];
            else if (total && !d->Sums.empty()) Text = CrossTableNumberText(d->Sums[0], SumFormat);
        } else if (total) {
            if (!d->Sums.empty()) Text = CrossTableNumberText(d->Sums[0], SumFormat);
        } else if (C >= 2 && C - 2 < int(d->Texts.size())) {
            // A flat table has no text for the hidden tree column, so its first text belongs to
            // column 2.
            Text = d->Texts[size_t(C - 2)];
        }
        return;
    }
    // The number of the data column counted from 1, which is also its place in Sums.
    const int k = C - lastFixedColumn_;
    TcsQuery& q = *clientDataSet_;
    // While a record is being edited or appended, a repaint must not search: FindCell would move
    // the cursor off that record.
    if (!q.active() || q.editing()) return;
    if (IsLeaf(Node)) {
        double v = 0;
        if (FindCell(d->IdRow, int(VSTFS->Header().Column(C).Tag()), &v)) Text = CrossTableNumberText(v, DataFormat);
    } else if (ShowSum && k < int(d->Sums.size())) {
        Text = CrossTableNumberText(d->Sums[size_t(k)], SumFormat);
    }
}

// Refuses by default and tells the person why. Only a data column of a leaf can be edited, as sums
// are derived values.
void TcsCrossTableFrame::VSTEditing(TVirtualNode* Node, int Column, bool& Allowed) {
    Allowed = false;
    if (!clientDataSet_->active()) {
        ShowMessage("Редактирование невозможно. Необходимо загрузить данные.");
    } else if (IsLeaf(Node) && Column > lastFixedColumn_) {
        if (ReadOnly) ShowMessage("Данные открыты только для чтения.");
        else Allowed = true;
    } else {
        ShowMessage("Эта строка не предназначена для редактирования.");
    }
}

// Adds a record for a cell that had none. The cell may not exist yet: the caller has just looked
// for it with FindCell.
void TcsCrossTableFrame::newCell(int IdRow, int IdColumn, double Value) {
    TcsQuery& q = *clientDataSet_;
    q.append();
    q.fieldByName(FieldIdForRowInData).setAsInteger(IdRow);
    q.fieldByName(FieldIdForColumnInData).setAsInteger(IdColumn);
    q.fieldByName(FieldNameForData).setAsFloat(Value);
    // The key of the new record from its table's generator, unless the
    // owner's OnNewRecord gave one.
    if (db::Field* id = q.findField("Id"); id && id->isNull()) {
        // Without a table name set, it is taken from the query's SQL, and the generator is asked
        // in the same database as the query.
        std::string table = q.MainTableName.empty() ? db::mainTableOf(q.SqlText()) : q.MainTableName;
        TGenId gen;
        gen.DataBaseName = q.DatabaseName();
        id->setAsInteger(gen.NextId(table));
    }
    // Posts into the data set alone; the database gets the record when SaveData applies the
    // updates.
    q.Post();
}

// Takes over an edited text. A zero stands for an absent cell, so typing 0 deletes the record, and
// typing a number into an empty cell appends one. The sums then move by the difference instead of
// being computed anew.
void TcsCrossTableFrame::VSTFSNewText(TVirtualNode* Node, int Column, std::string NewText) {
    TcsCrossRowData* d = RowData(Node);
    if (!d || Column <= lastFixedColumn_) return;
    const int tag = int(VSTFS->Header().Column(Column).Tag());
    // Called with the raw text before it is checked, so the handler also gets texts that are no
    // number and entries made while no data is loaded.
    if (onSetNewValue) onSetNewValue(VSTFS, d->IdRow, tag, NewText);
    TcsQuery& q = *clientDataSet_;
    if (!q.active()) return;
    std::optional<double> entered = CrossTableEnteredNumber(NewText);
    if (!entered) {
        // The cell keeps its value: a typing error never empties it.
        ShowMessage("Введите число");
        return;
    }
    const double V = *entered;
    // Stays 0 when the cell has no record, which makes the difference below right for a new cell
    // too.
    double old = 0;
    if (FindCell(d->IdRow, tag, &old)) {
        if (V == 0) {
            // Acts on the record that FindCell has just made current, as does the edit below.
            // Nothing that moves the cursor may come in between.
            q.deleteRecord();
        } else {
            q.edit();
            q.fieldByName(FieldNameForData).setAsFloat(V);
            q.Post();
        }
        SetModified(true);
    } else if (V != 0) {
        newCell(d->IdRow, tag, V);
        SetModified(true);
    } else {
        // A zero typed into an empty cell changes nothing, so the data is not marked as modified.
        return;
    }
    // From 5 to 8 this is 3, from 5 to an empty text -5, from an empty cell to 4 it is 4.
    const double D = V - old;
    if (ShowSum && !d->Sums.empty()) d->Sums[0] += D;
    if (FieldsForTree.size() >= 2) {
        const size_t k = size_t(Column - lastFixedColumn_);
        // Each group above the leaf counts the cell in its column sum and in its total, so both
        // move by the same amount.
        for (TVirtualNode* a = Node->Parent(); a; a = a->Parent()) {
            TcsCrossRowData* p = RowData(a);
            if (!p || k >= p->Sums.size()) continue;
            p->Sums[k] += D;
            if (ShowSum) p->Sums[0] += D;
        }
    }
    // The whole tree is repainted because the sums changed in other rows as well.
    VSTFS->invalidate();
}

// --- keys, mouse and focus --------------------------------------------------

void TcsCrossTableFrame::VSTFSKeyDown(KeyCode& Key, ShiftState) {
    TVirtualNode* node = VSTFS->GetFirstSelected();
    if (!node) return;
    // Enter in the tree column opens or closes a group. On a leaf it first moves the focus to the
    // parent and then toggles that, so the focus is not left on a row that gets hidden.
    if (Key == vk::Return && VSTFS->FocusedColumn() == 1) {
        if (VSTFS->HasChildren(node)) {
            VSTFS->ToggleNode(node);
        } else if (TVirtualNode* parent = node->Parent()) {
            VSTFS->SetFocusedNode(parent);
            VSTFS->SetSelected(parent, true);
            VSTFS->ToggleNode(parent);
        }
        // A key set to 0 counts as handled, so the tree does not act on it a second time.
        Key = 0;
        return;
    }
    const bool mainDigit = Key >= '0' && Key <= '9';
    const bool padDigit = Key >= vk::Numpad0 && Key <= vk::Numpad0 + 9;
    const bool digit = (mainDigit || padDigit) && MSExcelEditStyle;
    if (Key != vk::Return && Key != vk::F2 && !digit) return;
    pendingDigit_ = digit;
    // Digits of the main keys and of the keypad come to the same character: Numpad0 + 7 gives '7'.
    pendingDigitChar_ = digit ? char('0' + (mainDigit ? Key - '0' : Key - vk::Numpad0)) : 0;
    Key = 0;
    bool started = VSTFS->EditNode(node, VSTFS->FocusedColumn());
    // The digit that opened the editor would be lost, so it is passed on. It is posted and not
    // delivered at once, which lets the editor finish opening first; the class test makes sure
    // that the first child is the editor.
    if (started && MSExcelEditStyle && pendingDigit_ && !VSTFS->children().empty() &&
        VSTFS->children().front()->isClass("TVTEdit"))
        app().postMessage(VSTFS->children().front(), TVTEdit::KeyDownMessage, pendingDigitChar_);
    pendingDigit_ = false;
}

// Read and cleared by VSTFSFocusChanging, which treats a click differently from a move by keys.
void TcsCrossTableFrame::VSTFSMouseDown() { focusByMouse_ = true; }

void TcsCrossTableFrame::VSTFSFocusChanging(TVirtualNode*, TVirtualNode* NewNode, int OldColumn, int NewColumn,
                                            bool& Allowed) {
    auto& h = VSTFS->Header();
    // Works with positions on the screen, not with column indices, since the two differ once
    // columns have been moved. A column out of range gives -1.
    const int A = OldColumn >= 0 && OldColumn < h.ColumnCount() ? h.Column(OldColumn).Position() : -1;
    const int B = NewColumn >= 0 && NewColumn < h.ColumnCount() ? h.Column(NewColumn).Position() : -1;
    // With column 4 as the last fixed one, a key move from position 8 to 4 would skip the columns
    // in between, so the focus goes to position 7. From position 5 the step to 4 is an ordinary
    // one and passes, as does a click.
    if (NewNode && B == lastFixedColumn_ && A > B && A - 1 != B && !focusByMouse_) {
        // The keys do not jump over columns scrolled out into the frozen
        // ones: the column left of the old one comes into view instead.
        Allowed = false;
        focusByMouse_ = false;
        if (int left = h.ColumnAtPosition(A - 1); left >= 0) VSTFS->SetFocusedColumn(left);
    }
    // The spare column, and the hidden tree column of a flat table, cannot take the focus.
    if (NewColumn == 0 || (!TreeMode() && NewColumn == 1)) Allowed = false;
    focusByMouse_ = false;
    // Shows the row's number among its siblings and the column's, both from 1. The first visible
    // column is at position 1 in a tree and at 2 in a flat table, hence the correction. A refused
    // move shows the old column.
    if (NewNode)
        setStatus(1, std::to_string(NewNode->Index() + 1) + " : " +
                         std::to_string((Allowed ? B : A) - (TreeMode() ? 0 : 1)));
}

void TcsCrossTableFrame::VSTFSFocusChanged(TVirtualNode* Node, int Column) {
    TcsCrossRowData* d = RowData(Node);
    if (!d) return;
    // Both ids are stored before OnSelectCell runs, so its handler can already read them.
    idValueCurrentRow_ = d->IdRow;
    idValueCurrentColumn_ = Column >= 0 ? int(VSTFS->Header().Column(Column).Tag()) : 0;
    setStatus(3, std::to_string(idValueCurrentRow_) + " : " + std::to_string(idValueCurrentColumn_));
    if (OnSelectCell) OnSelectCell(this);
}

// --- painting ---------------------------------------------------------------

void TcsCrossTableFrame::VSTFSBeforeCellPaint(Canvas& canvas, TVirtualNode* Node, int Column, const Rect& CellRect) {
    TcsCrossRowData* d = RowData(Node);
    if (!d) return;
    const bool focusedRow = Node == VSTFS->FocusedNode();
    auto fill = [&](Color c) {
        canvas.brushColor = c;
        canvas.fillRect(CellRect);
    };
    // The first match wins. The focused cell itself is left out of the row colour and falls
    // through to the tests below, which makes it stand out in its row.
    if (focusedRow && Column != VSTFS->FocusedColumn()) fill(kCrossFocusedRowColor);
    else if (!IsLeaf(Node) || Column <= lastFixedColumn_) fill(kCrossFixedColor);
    else if (!clientDataSet_->active()) fill(kCrossNotLoadedColor);
    if (OnPaintCell && OnSelectCell) {
        Color background = canvas.brushColor, fontColor = canvas.font.color;
        // The handler gets the background by reference, and the cell is filled again only when it
        // chose another colour.
        const Color before = background;
        int tag = Column >= 0 ? int(VSTFS->Header().Column(Column).Tag()) : 0;
        OnPaintCell(VSTFS, d->IdRow, tag, focusedRow, background, fontColor);
        if (background != before) fill(background);
    }
}

void TcsCrossTableFrame::VSTFSHeaderDrawQueryElements(THeaderPaintInfo& PaintInfo, unsigned& Elements) {
    if (!MultilineColumnTitle || PaintInfo.Column < 0) return;
    // Asks to draw the text ourselves just for columns in owner-draw style; the others keep the
    // tree's own text.
    if (VSTFS->Header().Column(PaintInfo.Column).Style() == TVirtualTreeColumnStyle::vsOwnerDraw)
        Elements |= vt::hpeText;
}

// Draws a caption wrapped and centred, and fits the height of the header to it.
void TcsCrossTableFrame::VSTFSAdvancedHeaderDraw(THeaderPaintInfo& PaintInfo, unsigned Elements) {
    if (!(Elements & vt::hpeText) || !PaintInfo.TargetCanvas) return;
    Canvas& c = *PaintInfo.TargetCanvas;
    auto& h = VSTFS->Header();
    const TVirtualTreeColumn& col = h.Column(PaintInfo.Column);
    std::string text;
    for (char ch : col.Text()) text += ch == '\r' ? '\n' : ch;
    TextFormat f;
    f.alignment = Alignment::Center;
    f.verticalCenter = true;
    f.wordWrap = true;
    f.endEllipsis = true;
    c.font = h.GetFont();
    const Rect r = PaintInfo.PaintRectangle;
    // A margin of 2 at each side and 1 above and below, cut off at 0 so that a very narrow column
    // gives no negative size.
    const Rect textRect{r.left + 2, r.top + 1, std::max(0, r.width - 4), std::max(0, r.height - 2)};
    c.textRect(textRect, text, f);
    const int H = c.textRectSize(textRect.width, text, f).height + 5;
    // Any caption may raise the header, but only the column that last raised it may lower it
    // again. Otherwise a column needing 30 and one needing 45 would keep undoing each other's
    // height at each paint.
    if (h.Height() < H) {
        headerSizingColumn_ = PaintInfo.Column;
        h.SetHeight(H);
    } else if (PaintInfo.Column == headerSizingColumn_ && H < h.Height()) {
        h.SetHeight(H);
        // The other columns are painted again, so one that needs more than the lowered height can
        // raise it.
        VSTFS->invalidate();
    }
}

// --- sorting and widths -----------------------------------------------------

int TcsCrossTableFrame::VSTFSCompareNodes(TVirtualNode* Node1, TVirtualNode* Node2, int C) {
    TcsCrossRowData* a = RowData(Node1);
    TcsCrossRowData* b = RowData(Node2);
    if (!a || !b) return 0;
    auto cmp = [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (C > lastFixedColumn_) {
        const size_t k = size_t(C - lastFixedColumn_);
        // Testing one node is enough, because the nodes compared are siblings and so of the same
        // level.
        if (!IsLeaf(Node1)) {
            double x = k < a->Sums.size() ? a->Sums[k] : 0, y = k < b->Sums.size() ? b->Sums[k] : 0;
            return cmp(x, y);
        }
        if (!clientDataSet_->active()) return 0;
        const int tag = int(VSTFS->Header().Column(C).Tag());
        double x = 0, y = 0;
        FindCell(a->IdRow, tag, &x);
        FindCell(b->IdRow, tag, &y);
        return cmp(x, y);
    }
    const int i = TreeMode() ? C - 1 : C - 2;
    if (i >= 0 && i < int(a->Texts.size()) && i < int(b->Texts.size())) {
        // Texts compare byte by byte, also those made from numeric fields, so "10" comes before
        // "9".
        int r = a->Texts[size_t(i)].compare(b->Texts[size_t(i)]);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    // Reached for the sum column, whose index lies beyond the texts of a row.
    if (ShowSum && C == lastFixedColumn_ && !a->Sums.empty() && !b->Sums.empty()) return cmp(a->Sums[0], b->Sums[0]);
    return 0;
}

void TcsCrossTableFrame::VSTFSHeaderClick(int Column) {
    auto& h = VSTFS->Header();
    // A second click on the same column turns the direction round; a click on another column keeps
    // the direction in force.
    if (Column == h.SortColumn())
        h.SetSortDirection(h.SortDirection() == TSortDirection::sdAscending ? TSortDirection::sdDescending
                                                                            : TSortDirection::sdAscending);
    h.SetSortColumn(Column);
    VSTFS->SortTree(Column, h.SortDirection());
}

void TcsCrossTableFrame::VSTFSColumnResize(int Column) {
    // Index of the last data column. It is left out here, and the loop in VSTFSHeaderMouseUp
    // leaves it out too.
    const int last = lastFixedColumn_ + int(dataColumns_.size());
    // The first column resized is kept, so resizes that follow from it do not replace it.
    if (Column > lastFixedColumn_ && Column != last && pendingResizeColumn_ < 0) pendingResizeColumn_ = Column;
}

void TcsCrossTableFrame::VSTFSHeaderMouseUp(ShiftState Shift) {
    if (!(Shift & shift::Ctrl) || pendingResizeColumn_ < 0) return;
    const int width = VSTFS->Header().Column(pendingResizeColumn_).Width();
    // With Ctrl held, the data columns get the new width, except the last. Writing k + 1 < size
    // also copes with an empty list, where size - 1 would wrap round.
    for (size_t k = 0; k + 1 < dataColumns_.size(); ++k) dataColumns_[k]->SetWidth(width);
    // Cleared after the loop, so that resize events raised by SetWidth still find a column pending
    // and are ignored.
    pendingResizeColumn_ = -1;
}

// --- the buttons --------------------------------------------------------------

void TcsCrossTableFrame::ToolButtonLoadDataClick() {
    if (busy_) return;
    // The settings are checked before LoadData, which would otherwise open the data set without
    // knowing its key or value field.
    if (FieldNameForData.empty() || !DataSetData() || FieldIdForRowInData.empty() || FieldIdForColumnInData.empty()) {
        ShowMessage("Не указаны DataSetData, FieldNameData, FieldIdForRowInData или FieldIdForRowInData.");
        return;
    }
    LoadData();
}

void TcsCrossTableFrame::ToolButtonSaveClick() {
    if (busy_) return;
    SaveData();
}

void TcsCrossTableFrame::ToolButtonLoadTableClick() {
    if (busy_) return;
    // A grid needs tree fields or row fields, one of the two being enough, besides both data sets
    // and the fields for ids and column names.
    if ((FieldsForTree.empty() && FieldNamesForRow.empty()) || FieldIdForColumn.empty() || FieldIdForRow.empty() ||
        FieldNameForColumn.empty() || !DataSetRows() || !DataSetColumns()) {
        ShowMessage("Не указаны FieldsForTree, IDNameColumn, IDNameRow, FieldNameColumn, DataSetRows или DataSetColumns.");
        return;
    }
    LoadGrid();
}

// --- export -------------------------------------------------------------------

void TcsCrossTableFrame::ExportToFile(const std::string& FileName) {
    qx::analysis::Workbook book;
    qx::analysis::Worksheet& sheet = book.sheet(0);
    // The columns as they stand, scrolled out ones too; not the spare one,
    // nor the tree column of a flat table.
    std::vector<int> columns;
    auto& h = VSTFS->Header();
    // Goes through the columns in the order on the screen, so columns that were moved are written
    // where the person sees them.
    for (int i : h.PositionOrder()) {
        auto& c = static_cast<TVirtualTreeColumnFreezeScroll&>(h.Column(i));
        if (i == 0 || !c.UserVisible || (i == 1 && !TreeMode())) continue;
        columns.push_back(i);
    }
    for (size_t j = 0; j < columns.size(); ++j) {
        std::string caption;
        for (char ch : h.Column(columns[j]).Text()) caption += ch == '\r' ? '\n' : ch;
        // Sheet rows and columns count from 1; row 1 holds the captions and the data starts at row
        // 2.
        sheet.setCell(1, int(j) + 1, Variant(caption));
    }
    int row = 2;
    const bool loaded = clientDataSet_->active();
    for (TVirtualNode* node : VSTFS->VisibleRows()) {
        TcsCrossRowData* d = RowData(node);
        if (!d) continue;
        for (size_t j = 0; j < columns.size(); ++j) {
            const int C = columns[j];
            const int col = int(j) + 1;
            // Numbers go in as numbers; texts as the table shows them.
            if (C > lastFixedColumn_) {
                const size_t k = size_t(C - lastFixedColumn_);
                double v = 0;
                if (IsLeaf(node)) {
                    // A cell without a record is left empty in the sheet and not written as 0.
                    if (loaded && FindCell(d->IdRow, int(h.Column(C).Tag()), &v)) sheet.setCell(row, col, Variant(v));
                } else if (ShowSum && loaded && k < d->Sums.size()) {
                    // Sums go in unformatted, with digits that SumFormat would hide on the screen.
                    sheet.setCell(row, col, Variant(d->Sums[k]));
                }
            } else if (ShowSum && C == lastFixedColumn_) {
                if (!d->Sums.empty() && loaded) sheet.setCell(row, col, Variant(d->Sums[0]));
            } else {
                std::string text = CellText(node, C);
                // Shows the depth by two spaces for each level, so a node at level 2 gets four.
                if (C == 1 && TreeMode()) text = std::string(size_t(node->Level()) * 2, ' ') + text;
                if (!text.empty()) sheet.setCell(row, col, Variant(text));
            }
        }
        ++row;
    }
    qx::analysis::WriteWorkbook(book, FileName);
}

void TcsCrossTableFrame::ToolButtonExportExcelClick() {
    if (busy_) return;
    // The file, and whether to open it afterwards (on unless the person
    // takes the tick off).
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = "Экспорт в Excel";
    r.filter = "Книга MS Excel 2007 (*.xlsx)|*.xlsx|Книга MS Excel (*.xls)|*.xls";
    r.defaultExt = "xlsx";
    r.checkBoxCaption = "Открыть файл после сохранения";
    r.checked = true;
    if (!runFileDialog(r) || r.fileName.empty()) return;
    const std::string name = r.fileName;
    try {
        ExportToFile(name);
    } catch (const std::exception& e) {
        // The error goes to the log, and the person is told by the check for the file below.
        WriteErrorLog(std::string("Экспорт в Excel: ") + e.what());
    }
    std::error_code ec;
    // The overload with an error code does not throw, so a path that cannot be read counts as a
    // missing file.
    if (!std::filesystem::is_regular_file(name, ec)) {
        ShowMessage("Ошибка создания файла: \"" + name + "\"");
    } else if (r.checked) {
        std::string error;
        if (!qx::os::openWithDesktop(name, error)) WriteErrorLog("Экспорт в Excel: " + error);
    } else {
        ShowMessage("Cоздан файл: \"" + name + "\"");
    }
}
