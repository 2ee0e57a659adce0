#include "analysis/cube/HierCubeGrid.h"

#include "analysis/cube/csCube.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"

#include <algorithm>

using namespace qx::olap;
namespace ui = qx::ui;

THierCubeGrid::THierCubeGrid(ui::Component* owner) : PaintBox(owner) {
    setTabStop(true);
    layout_ = std::make_unique<CubeLayout>(empty_);
}

THierCubeGrid::~THierCubeGrid() {
    if (cube_) cube_->Unsubscribe(subscription_);
    layout_.reset();
}

void THierCubeGrid::SetCube(THierCube* Cube) {
    if (cube_) cube_->Unsubscribe(subscription_);
    cube_ = Cube;
    layout_.reset();
    layout_ = std::make_unique<CubeLayout>(Cube ? *Cube : empty_);
    // The layout hears the cube first (it subscribed first), then the grid lays itself out.
    if (Cube) subscription_ = Cube->Subscribe([this](CubeChange) { LayoutChanged(); });
    layout_->OnCompareDimensionMembers = [this](const CubeDimension& d, int a, int b) {
        return OnCompareDimensionMembers ? OnCompareDimensionMembers(d, a, b) : 0;
    };
    layout_->OnGetSubFunctionCalculator = [this](int k) -> SubFunctionCalculator {
        return OnGetSubFunctionCalculator ? OnGetSubFunctionCalculator(k) : SubFunctionCalculator();
    };
    LayoutChanged();
}

CubeLayout& THierCubeGrid::Layout() { return *layout_; }

void THierCubeGrid::LayoutChanged() {
    layout_->Changed();
    row_ = std::clamp(row_, 0, std::max(0, RowCount() - 1));
    col_ = std::clamp(col_, 0, std::max(0, ColCount() - 1));
    if (row_ < FixedRows() && RowCount() > FixedRows()) row_ = FixedRows();
    if (col_ < FixedCols() && ColCount() > FixedCols()) col_ = FixedCols();
    anchorRow_ = anchorCol_ = -1;
    scrollIntoView();
    invalidate();
}

// ---- cells ----------------------------------------------------------------------

int THierCubeGrid::FixedRows() const {
    const auto& l = Layout();
    return std::max<int>(1, static_cast<int>(l.Levels(CubeAxis::Columns).size()) + (l.SlotCount() > 0 ? 1 : 0));
}

int THierCubeGrid::FixedCols() const { return std::max<int>(1, static_cast<int>(Layout().Levels(CubeAxis::Rows).size())); }
int THierCubeGrid::RowCount() const { return FixedRows() + Layout().DataRowCount(); }
int THierCubeGrid::ColCount() const { return FixedCols() + Layout().DataColCount(); }

THierCubeGrid::CellKind THierCubeGrid::KindOf(int Row, int Col) const {
    const bool fixedRow = Row < FixedRows(), fixedCol = Col < FixedCols();
    if (fixedRow && fixedCol) return CellKind::Corner;
    if (fixedRow) return CellKind::ColumnHeader;
    if (fixedCol) return CellKind::RowHeader;
    return CellKind::Data;
}

int THierCubeGrid::headerNode(CubeAxis Axis, int Line, int Level) const {
    const auto& l = Layout();
    int node = l.Line(Axis, Line).Node;
    if (node == 0) return 0;
    const int level = l.NodeLevel(Axis, node);
    if (Level > level) return -1;
    while (l.NodeLevel(Axis, node) > Level) node = l.NodeParent(Axis, node);
    return node;
}

std::string THierCubeGrid::headerText(CubeAxis Axis, int Line, int Level) const {
    const auto& l = Layout();
    const AxisLine& line = l.Line(Axis, Line);
    if (line.Node == 0) return line.Total && Level == 0 ? l.LineCaption(Axis, Line) : std::string();
    const int level = l.NodeLevel(Axis, line.Node);
    if (Level > level) return {};
    if (Level == level) return l.LineCaption(Axis, Line);
    // An ancestor is named on the first line of its span.
    const int node = headerNode(Axis, Line, Level);
    if (Line > 0 && headerNode(Axis, Line - 1, Level) == node) return {};
    const auto& lv = l.Levels(Axis)[static_cast<size_t>(Level)];
    return l.MemberCaption(lv.Dim, l.NodeMember(Axis, node));
}

std::string THierCubeGrid::CellText(int Row, int Col) const {
    return CellInfo(Row, Col).Text;
}

THierCubeGrid::DrawCellArgs THierCubeGrid::CellInfo(int Row, int Col) const {
    DrawCellArgs a;
    a.Row = Row;
    a.Col = Col;
    a.Kind = KindOf(Row, Col);
    const auto& l = Layout();
    const int fr = FixedRows(), fc = FixedCols();
    const int slots = l.SlotCount();
    const int colLevels = static_cast<int>(l.Levels(CubeAxis::Columns).size());
    auto headerFacts = [&](CubeAxis axis, int line, int level) {
        const int node = headerNode(axis, line, level);
        const AxisLine& ln = l.Line(axis, line);
        if (node > 0) {
            a.IsGroup = l.NodeHasChildren(axis, node);
            a.IsOpen = a.IsGroup && l.NodeOpen(axis, node);
            a.ChildCount = static_cast<int>(l.NodeChildren(axis, node).size());
        }
        a.IsTotal = ln.Total && (node == ln.Node || ln.Node == 0);
    };
    switch (a.Kind) {
    case CellKind::Corner: {
        a.Font = Visual.CaptionFont;
        a.Background = Visual.Caption;
        // The row dimensions' captions over their columns, in the last fixed row.
        if (Row == fr - 1) {
            const auto& levels = l.Levels(CubeAxis::Rows);
            if (Col < static_cast<int>(levels.size()) && levels[static_cast<size_t>(Col)].Depth == 0 && l.Data())
                a.Text = l.Data()->Dimensions[static_cast<size_t>(levels[static_cast<size_t>(Col)].Dim)].Caption();
        }
        break;
    }
    case CellKind::ColumnHeader: {
        a.Font = Visual.LabelFont;
        a.Background = Visual.Label;
        const int dc = Col - fc;
        if (slots == 0) break;
        const int line = dc / slots;
        if (Row < colLevels) {
            // Named on the first column of its span.
            const bool first = dc % slots == 0;
            if (first) a.Text = headerText(CubeAxis::Columns, line, Row);
            headerFacts(CubeAxis::Columns, line, Row);
            a.ColIsTotal = l.Line(CubeAxis::Columns, line).Total;
        } else {
            const ValueSlot& s = l.Slot(dc % slots);
            a.Text = l.SummarySettings().Items(s.Summary).Caption();
            if (s.Function != 0) a.Text += " (" + l.FunctionDefs().Items(s.Function).DisplayName + ")";
            if (s.SubFunction != 0) a.Text += ", " + CubeSubFunctionNames[static_cast<size_t>(s.SubFunction)];
        }
        break;
    }
    case CellKind::RowHeader: {
        a.Font = Visual.LabelFont;
        a.Background = Visual.Label;
        const int line = Row - fr;
        if (l.Levels(CubeAxis::Rows).empty()) {
            break;
        }
        a.Text = headerText(CubeAxis::Rows, line, Col);
        headerFacts(CubeAxis::Rows, line, Col);
        a.RowIsTotal = l.Line(CubeAxis::Rows, line).Total;
        break;
    }
    case CellKind::Data: {
        a.Font = Visual.DataFont;
        a.Background = Visual.Data;
        const int dr = Row - fr, dc = Col - fc;
        a.Text = l.CellText(dr, dc);
        a.RowIsTotal = l.Line(CubeAxis::Rows, dr).Total || l.Line(CubeAxis::Rows, dr).Node == 0;
        const AxisLine& cl = l.Line(CubeAxis::Columns, slots ? dc / slots : 0);
        a.ColIsTotal = cl.Total || (cl.Node == 0 && !l.Levels(CubeAxis::Columns).empty());
        if (l.Levels(CubeAxis::Rows).empty()) a.RowIsTotal = false;
        break;
    }
    }
    return a;
}

void THierCubeGrid::DataToRawCoord(int& X, int& Y) const {
    X += FixedCols();
    Y += FixedRows();
}

void THierCubeGrid::RawToDataCoord(int& X, int& Y) const {
    X -= FixedCols();
    Y -= FixedRows();
}

void THierCubeGrid::SetCurrent(int Row, int Col, bool Extend) {
    if (RowCount() == 0 || ColCount() == 0) return;
    if (Extend) {
        if (anchorRow_ < 0) {
            anchorRow_ = row_;
            anchorCol_ = col_;
        }
    } else {
        anchorRow_ = anchorCol_ = -1;
    }
    row_ = std::clamp(Row, 0, RowCount() - 1);
    col_ = std::clamp(Col, 0, ColCount() - 1);
    scrollIntoView();
    invalidate();
}

ui::Rect THierCubeGrid::Selection() const {
    if (anchorRow_ < 0) return {col_, row_, 1, 1};
    const int r0 = std::min(anchorRow_, row_), r1 = std::max(anchorRow_, row_);
    const int c0 = std::min(anchorCol_, col_), c1 = std::max(anchorCol_, col_);
    return {c0, r0, c1 - c0 + 1, r1 - r0 + 1};
}

// ---- data -------------------------------------------------------------------------

TSummaryInfo* THierCubeGrid::GetSummaryInfo(const std::string& FieldName) {
    return Layout().SummarySettings().FindFieldName(FieldName);
}

bool THierCubeGrid::GetDataAsDouble(int ARow, int ACol, double& Res) const { return Layout().GetDataAsDouble(ARow, ACol, Res); }

std::unique_ptr<qx::db::ClientDataSet> THierCubeGrid::BuildCellDataset(int Row, int Col) const {
    return Layout().BuildCellDataset(Row, Col);
}

std::unique_ptr<qx::db::ClientDataSet> THierCubeGrid::BuildCellKeyDataset(int Row, int Col) const {
    return Layout().BuildCellKeyDataset(Row, Col);
}

void THierCubeGrid::EditFactTable(int Row, int Col) {
    const auto& l = Layout();
    if (Row < 0 || Col < 0 || Row >= l.DataRowCount() || Col >= l.DataColCount()) return;
    bool cancel = false;
    if (OnEditFactTable) {
        int key = 0;
        const CubeData* d = l.Data();
        const auto facts = l.CellFacts(Row, Col);
        if (d && !d->KeyColumns.empty() && !facts.empty())
            key = static_cast<int>(d->Columns[static_cast<size_t>(d->KeyColumns[0])].ValueAt(facts[0]).asIntOr(0));
        OnEditFactTable(*this, key, cancel);
    }
    if (!cancel && OnShowCellRecords) OnShowCellRecords(*this, Row, Col);
}

std::string THierCubeGrid::SelectionText() const {
    const ui::Rect s = Selection();
    std::string out;
    for (int r = s.top; r < s.bottom(); ++r) {
        for (int c = s.left; c < s.right(); ++c) {
            if (c > s.left) out += '\t';
            out += CellText(r, c);
        }
        out += "\r\n";
    }
    return out;
}

void THierCubeGrid::CopyToClipboard() const { ui::app().setClipboardText(SelectionText()); }

bool THierCubeGrid::ToggleMemberAt(int Row, int Col, int Want) {
    auto& l = Layout();
    CubeAxis axis;
    int node = -1;
    switch (KindOf(Row, Col)) {
    case CellKind::RowHeader:
        axis = CubeAxis::Rows;
        if (l.Levels(axis).empty()) return false;
        node = headerNode(axis, Row - FixedRows(), Col);
        break;
    case CellKind::ColumnHeader: {
        axis = CubeAxis::Columns;
        const int slots = l.SlotCount();
        if (slots == 0 || Row >= static_cast<int>(l.Levels(axis).size())) return false;
        node = headerNode(axis, (Col - FixedCols()) / slots, Row);
        break;
    }
    case CellKind::Data:
        axis = CubeAxis::Rows;
        if (l.Levels(axis).empty()) return false;
        node = l.Line(axis, Row - FixedRows()).Node;
        // A member without members under it stands for its group.
        if (node > 0 && !l.NodeHasChildren(axis, node)) node = l.NodeParent(axis, node);
        break;
    default:
        return false;
    }
    if (node <= 0 || !l.NodeHasChildren(axis, node)) return false;
    const bool open = l.NodeOpen(axis, node);
    const bool next = Want == 0 ? !open : Want > 0;
    if (next == open) return false;
    // The cursor stays on the member's line.
    l.SetNodeOpen(axis, node, next);
    if (axis == CubeAxis::Rows && KindOf(Row, Col) != CellKind::ColumnHeader) {
        for (int i = 0; i < l.DataRowCount(); ++i)
            if (l.Line(axis, i).Node == node || headerNode(axis, i, l.NodeLevel(axis, node)) == node) {
                row_ = i + FixedRows();
                break;
            }
    }
    row_ = std::clamp(row_, 0, std::max(0, RowCount() - 1));
    col_ = std::clamp(col_, 0, std::max(0, ColCount() - 1));
    anchorRow_ = anchorCol_ = -1;
    scrollIntoView();
    invalidate();
    return true;
}

void THierCubeGrid::MoveDimension(int Dim, TDimGroup Group, int Position) {
    Layout().MoveDimension(Dim, Group, Position);
    LayoutChanged();
}

// ---- keys and mouse -------------------------------------------------------------------

bool THierCubeGrid::wantsKey(ui::KeyCode key, ui::ShiftState) const {
    using namespace ui::vk;
    return key == Left || key == Right || key == Up || key == Down || key == Return;
}

int THierCubeGrid::visibleRows() const { return std::max(1, (clientHeight() - GridTop()) / kRowHeight - FixedRows()); }
int THierCubeGrid::visibleCols() const {
    return std::max(1, (clientWidth() - FixedCols() * kHeaderWidth) / kDataWidth);
}

void THierCubeGrid::updateScrollBars() {
    const int rows = Layout().DataRowCount(), cols = Layout().DataColCount();
    ui::ScrollBarInfo v{0, std::max(0, rows - 1), visibleRows(), topRow_, rows > visibleRows(), true};
    ui::ScrollBarInfo h{0, std::max(0, cols - 1), visibleCols(), leftCol_, cols > visibleCols(), true};
    setScrollBar(ui::ScrollBarKind::Vertical, v, false);
    setScrollBar(ui::ScrollBarKind::Horizontal, h, false);
}

void THierCubeGrid::scroll(ui::ScrollBarKind kind, ui::ScrollCode code, int position) {
    PaintBox::scroll(kind, code, position);
    if (kind == ui::ScrollBarKind::Vertical) topRow_ = scrollBar(kind).position;
    else leftCol_ = scrollBar(kind).position;
    invalidate();
}

void THierCubeGrid::scrollIntoView() {
    const int dr = row_ - FixedRows(), dc = col_ - FixedCols();
    if (dr >= 0) {
        if (dr < topRow_) topRow_ = dr;
        if (dr >= topRow_ + visibleRows()) topRow_ = dr - visibleRows() + 1;
    }
    if (dc >= 0) {
        if (dc < leftCol_) leftCol_ = dc;
        if (dc >= leftCol_ + visibleCols()) leftCol_ = dc - visibleCols() + 1;
    }
    topRow_ = std::clamp(topRow_, 0, std::max(0, Layout().DataRowCount() - 1));
    leftCol_ = std::clamp(leftCol_, 0, std::max(0, Layout().DataColCount() - 1));
    updateScrollBars();
}

void THierCubeGrid::defaultKeyDown(ui::KeyCode& key, ui::ShiftState shift) {
    using namespace ui::vk;
    const bool extend = shift & ui::shift::Shift;
    const bool ctrl = shift & ui::shift::Ctrl;
    switch (key) {
    case Left:
        SetCurrent(row_, col_ - 1, extend);
        break;
    case Right:
        SetCurrent(row_, col_ + 1, extend);
        break;
    case Up:
        SetCurrent(row_ - 1, col_, extend);
        break;
    case Down:
        SetCurrent(row_ + 1, col_, extend);
        break;
    case Home:
        SetCurrent(ctrl ? FixedRows() : row_, FixedCols(), extend);
        break;
    case End:
        SetCurrent(ctrl ? RowCount() - 1 : row_, ColCount() - 1, extend);
        break;
    case Prior:
        SetCurrent(row_ - visibleRows(), col_, extend);
        break;
    case Next:
        SetCurrent(row_ + visibleRows(), col_, extend);
        break;
    case Space:
        ToggleMemberAt(row_, col_);
        break;
    case Add:
        ToggleMemberAt(row_, col_, 1);
        break;
    case Subtract:
        ToggleMemberAt(row_, col_, -1);
        break;
    case Return:
        if (KindOf(row_, col_) == CellKind::Data) EditFactTable(DataRow(), DataCol());
        break;
    default:
        if (ctrl && (key == 'C' || key == Insert)) {
            CopyToClipboard();
            break;
        }
        return;
    }
    key = 0;
}

void THierCubeGrid::defaultKeyPress(char32_t& ch) {
    if (ch == U'+') ToggleMemberAt(row_, col_, 1);
    else if (ch == U'-') ToggleMemberAt(row_, col_, -1);
    else return;
    ch = 0;
}

void THierCubeGrid::defaultMouseDown(ui::MouseButton button, ui::ShiftState shift, int x, int y) {
    (void)shift;
    if (button != ui::MouseButton::Left) return;
    setFocus();
    dragDim_ = -1;
    if (Layout().Data())
        for (size_t d = 0; d < Layout().Data()->Dimensions.size(); ++d) {
            ui::Rect r;
            if (DimensionButtonRect(static_cast<int>(d), r) && r.contains(x, y)) {
                dragDim_ = static_cast<int>(d);
                dragFrom_ = {x, y};
                return;
            }
        }
    int row, col;
    if (!CellAt(x, y, row, col)) return;
    // The open and close mark of a header sits at its left edge.
    const CellKind kind = KindOf(row, col);
    if (kind == CellKind::RowHeader || kind == CellKind::ColumnHeader) {
        ui::Rect r;
        const DrawCellArgs info = CellInfo(row, col);
        if (info.IsGroup && !info.Text.empty() && CellRect(row, col, r) && x < r.left + 14) {
            SetCurrent(row, col);
            ToggleMemberAt(row, col);
            return;
        }
    }
    SetCurrent(row, col, shift & ui::shift::Shift);
}

void THierCubeGrid::defaultMouseMove(ui::ShiftState shift, int x, int y) {
    if (OnInternalGridMouseMove) OnInternalGridMouseMove(*this, shift, x, y);
}

void THierCubeGrid::defaultMouseUp(ui::MouseButton button, ui::ShiftState, int x, int y) {
    if (button != ui::MouseButton::Left || dragDim_ < 0) return;
    const int dim = dragDim_;
    dragDim_ = -1;
    const bool moved = std::abs(x - dragFrom_.x) > 4 || std::abs(y - dragFrom_.y) > 4;
    if (!moved) {
        // A click on a page dimension opens its check list.
        if (Layout().GroupOf(dim) == TDimGroup::dgPage) ShowFilterMenu(dim);
        return;
    }
    int position = -1;
    const TDimGroup to = BandAt(x, y, position);
    if (to == TDimGroup::dgNone) return;
    // Within its own band a dimension counts its old place out.
    const std::vector<int> band = bandDims(to);
    const auto at = std::find(band.begin(), band.end(), dim);
    if (at != band.end() && position > at - band.begin()) --position;
    MoveDimension(dim, to, position);
}

void THierCubeGrid::defaultDblClick() {
    if (KindOf(row_, col_) == CellKind::Data) EditFactTable(DataRow(), DataCol());
}

// ---- geometry --------------------------------------------------------------------------

bool THierCubeGrid::CellRect(int Row, int Col, ui::Rect& R) const {
    const int fr = FixedRows(), fc = FixedCols();
    int y, x;
    if (Row < fr) y = GridTop() + Row * kRowHeight;
    else {
        if (Row - fr < topRow_) return false;
        y = GridTop() + (fr + Row - fr - topRow_) * kRowHeight;
    }
    if (Col < fc) x = Col * kHeaderWidth;
    else {
        if (Col - fc < leftCol_) return false;
        x = fc * kHeaderWidth + (Col - fc - leftCol_) * kDataWidth;
    }
    R = {x, y, Col < fc ? kHeaderWidth : kDataWidth, kRowHeight};
    return x < std::max(clientWidth(), 1) && y < std::max(clientHeight(), 1);
}

bool THierCubeGrid::CellAt(int X, int Y, int& Row, int& Col) const {
    if (Y < GridTop() || X < 0) return false;
    const int fr = FixedRows(), fc = FixedCols();
    const int r = (Y - GridTop()) / kRowHeight;
    Row = r < fr ? r : fr + topRow_ + (r - fr);
    Col = X < fc * kHeaderWidth ? X / kHeaderWidth : fc + leftCol_ + (X - fc * kHeaderWidth) / kDataWidth;
    return Row < RowCount() && Col < ColCount();
}

std::vector<int> THierCubeGrid::bandDims(TDimGroup Group) const {
    const auto& l = Layout();
    return Group == TDimGroup::dgRow ? l.Rows() : Group == TDimGroup::dgCol ? l.Columns() : l.Pages();
}

bool THierCubeGrid::DimensionButtonRect(int Dim, ui::Rect& R) const {
    for (TDimGroup g : {TDimGroup::dgPage, TDimGroup::dgCol, TDimGroup::dgRow}) {
        const std::vector<int> dims = bandDims(g);
        const auto at = std::find(dims.begin(), dims.end(), Dim);
        if (at == dims.end()) continue;
        const int i = static_cast<int>(at - dims.begin());
        switch (g) {
        case TDimGroup::dgPage:
            R = {2 + i * (kButtonWidth + 4), 2, kButtonWidth, kBandHeight - 4};
            break;
        case TDimGroup::dgCol:
            R = {FixedCols() * kHeaderWidth + 2 + i * (kButtonWidth + 4), kBandHeight + 2, kButtonWidth, kBandHeight - 4};
            break;
        default: {
            // Over the row headers: in the corner's last row, at the dimension's first level.
            int col = 0;
            const auto& levels = Layout().Levels(CubeAxis::Rows);
            for (size_t k = 0; k < levels.size(); ++k)
                if (levels[k].Dim == Dim) {
                    col = static_cast<int>(k);
                    break;
                }
            R = {col * kHeaderWidth + 2, GridTop() + (FixedRows() - 1) * kRowHeight + 1, kHeaderWidth - 4, kRowHeight - 2};
        }
        }
        return true;
    }
    return false;
}

TDimGroup THierCubeGrid::BandAt(int X, int Y, int& Position) const {
    auto place = [&](TDimGroup g, int origin, int step) {
        const int n = static_cast<int>(bandDims(g).size());
        Position = std::clamp((X - origin + step / 2) / step, 0, n);
        return g;
    };
    if (Y >= 0 && Y < kBandHeight) return place(TDimGroup::dgPage, 2, kButtonWidth + 4);
    if (Y >= kBandHeight && Y < 2 * kBandHeight) return place(TDimGroup::dgCol, FixedCols() * kHeaderWidth + 2, kButtonWidth + 4);
    // The row headers take the row dimensions, by the column of the drop.
    if (Y >= GridTop() && X < FixedCols() * kHeaderWidth) {
        const auto& levels = Layout().Levels(CubeAxis::Rows);
        const int level = X / kHeaderWidth;
        int position = 0;
        for (int d : Layout().Rows()) {
            int first = 0;
            for (size_t k = 0; k < levels.size(); ++k)
                if (levels[k].Dim == d) {
                    first = static_cast<int>(k);
                    break;
                }
            if (first < level) ++position;
        }
        Position = levels.empty() ? 0 : position;
        return TDimGroup::dgRow;
    }
    return TDimGroup::dgNone;
}

ui::PopupMenu* THierCubeGrid::FilterMenu(int Dim) {
    const CubeData* d = Layout().Data();
    if (!d || Dim < 0 || static_cast<size_t>(Dim) >= d->Dimensions.size()) return nullptr;
    if (filterMenus_.size() < d->Dimensions.size()) filterMenus_.resize(d->Dimensions.size(), nullptr);
    ui::PopupMenu*& menu = filterMenus_[static_cast<size_t>(Dim)];
    if (!menu) menu = make<ui::PopupMenu>();
    // The items follow the members and what the layout shows of them.
    while (menu->items().count() > 0) menu->items().items().back()->free();
    const auto& members = d->Dimensions[static_cast<size_t>(Dim)].Members;
    for (size_t m = 0; m < members.size(); ++m) {
        ui::MenuItem* item = menu->add(members[m].Caption.empty() ? std::string("(пусто)") : members[m].Caption);
        item->setAutoCheck(true);
        item->setChecked(Layout().MemberShown(Dim, static_cast<int>(m)));
        item->OnClick = [this, Dim, m, item](ui::Component*) {
            Layout().SetMemberShown(Dim, static_cast<int>(m), item->checked());
            LayoutChanged();
        };
    }
    return menu;
}

void THierCubeGrid::ShowFilterMenu(int Dim) {
    ui::PopupMenu* menu = FilterMenu(Dim);
    ui::Rect r;
    if (!menu || !DimensionButtonRect(Dim, r)) return;
    const ui::Point p = clientToScreen({r.left, r.bottom()});
    menu->popup(p.x, p.y);
}

// ---- painting -----------------------------------------------------------------------------

void THierCubeGrid::paint(ui::Canvas& Canvas) {
    Canvas.brushColor = Visual.Background;
    Canvas.fillRect({0, 0, clientWidth(), clientHeight()});
    // The bands and the dimension buttons.
    Canvas.brushColor = Visual.DimPanel;
    Canvas.fillRect({0, 0, clientWidth(), 2 * kBandHeight});
    if (const CubeData* d = Layout().Data())
        for (size_t i = 0; i < d->Dimensions.size(); ++i) {
            ui::Rect r;
            if (!DimensionButtonRect(static_cast<int>(i), r)) continue;
            Canvas.brushColor = Visual.Caption;
            Canvas.fillRect(r);
            Canvas.penColor = Visual.GridLine;
            Canvas.frameRect(r);
            Canvas.font = Visual.DimPanelFont;
            std::string caption = d->Dimensions[i].Caption();
            if (Layout().GroupOf(static_cast<int>(i)) == TDimGroup::dgPage && Layout().Filtered(static_cast<int>(i)))
                caption += " *";
            Canvas.textRect({r.left + 4, r.top, r.width - 8, r.height}, caption, {ui::Alignment::Left, true, false});
        }
    const ui::Rect sel = Selection();
    for (int row = 0; row < RowCount(); ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            ui::Rect r;
            if (!CellRect(row, col, r)) {
                if (col >= FixedCols() && r.left >= clientWidth()) break;
                continue;
            }
            DrawCellArgs a = CellInfo(row, col);
            if (OnDrawCell) OnDrawCell(*this, a);
            const bool marked = sel.contains(col, row) && a.Kind == CellKind::Data;
            Canvas.brushColor = marked ? ui::color::Highlight : a.Background;
            Canvas.fillRect(r);
            Canvas.penColor = Visual.GridLine;
            Canvas.frameRect(r);
            Canvas.font = a.Font;
            if (marked) Canvas.font.color = ui::color::HighlightText;
            int textLeft = r.left + 3;
            if ((a.Kind == CellKind::RowHeader || a.Kind == CellKind::ColumnHeader) && a.IsGroup && !a.IsTotal && !a.Text.empty()) {
                // The open and close mark.
                const ui::Rect box{r.left + 3, r.top + 5, 9, 9};
                Canvas.brushColor = ui::color::Window;
                Canvas.fillRect(box);
                Canvas.frameRect(box);
                Canvas.line(box.left + 2, box.top + 4, box.left + 7, box.top + 4);
                if (!a.IsOpen) Canvas.line(box.left + 4, box.top + 2, box.left + 4, box.top + 7);
                textLeft += 12;
            }
            const ui::Alignment align = a.Kind == CellKind::Data ? ui::Alignment::Right : ui::Alignment::Left;
            Canvas.textRect({textLeft, r.top, r.right() - textLeft - 3, r.height}, a.Text, {align, true, false});
            if (row == row_ && col == col_) {
                Canvas.penColor = ui::color::Black;
                Canvas.frameRect({r.left + 1, r.top + 1, r.width - 2, r.height - 2});
            }
        }
        ui::Rect first;
        if (row >= FixedRows() && !CellRect(row, 0, first)) continue;
        if (row >= FixedRows() && first.top >= clientHeight()) break;
    }
}
