#pragma once

// `THierCubeGrid`: the pivot grid of a cube. It lays its cube out (a
// CubeLayout) and shows it as a grid: the page dimensions in a band at the
// top (each a button whose drop-down is a check list of its members), the
// column dimensions in a band over the columns, the row dimensions over the
// row headers; member labels with open and close marks, the data cells with
// their totals. Read-only. Dimensions are dragged between the bands.
//
// Raw coordinates count every cell of the grid, the headers first; data
// coordinates count the data cells alone.
//
// Keys: arrows, Home/End (Ctrl: the first and last cell), PgUp/PgDn move
// the current cell, Shift with them marks a block; Space, "+" and "-" open
// or close the member under the cursor; Enter on a data cell shows its
// records; Ctrl+C copies the marked cells as tab-separated text.

#include "analysis/olap/CubeLayout.h"
#include "analysis/olap/HierCube.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/PaintBox.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::ui {
class PopupMenu;
}

class THierCubeGrid : public qx::ui::PaintBox {
public:
    enum class CellKind { Corner, ColumnHeader, RowHeader, Data };

    // What the draw-cell hook may change, and what it is told about the cell.
    struct DrawCellArgs {
        CellKind Kind = CellKind::Data;
        int Row = 0, Col = 0;  // raw
        // The row's and the column's member (data cells), or the header's member.
        bool RowIsTotal = false, ColIsTotal = false;
        bool IsGroup = false;   // a header member with members under it
        bool IsOpen = false;    // ... shown open
        bool IsTotal = false;   // a header of a total line
        int ChildCount = 0;     // members under a header member
        std::string Text;
        qx::ui::Font Font;
        qx::ui::Color Background = qx::ui::color::Window;
    };

    struct VisualSettings {
        qx::ui::Color Background = qx::ui::color::Window;
        qx::ui::Color Caption = qx::ui::color::BtnFace;
        qx::ui::Color DimPanel = qx::ui::color::BtnFace;
        qx::ui::Color Label = qx::ui::color::BtnFace;
        qx::ui::Color Data = qx::ui::color::Window;
        qx::ui::Color LabelSum = qx::ui::color::Window;
        qx::ui::Color GridLine = qx::ui::color::Gray;
        qx::ui::Font CaptionFont, LabelFont, DataFont, DimPanelFont;
        bool XPStyle = true;
        bool HighestIsHot = true;
        bool WordWrap = true;
    };

    explicit THierCubeGrid(qx::ui::Component* owner = nullptr);
    ~THierCubeGrid() override;
    std::string className() const override { return "THierCubeGrid"; }
    QX_ANCESTRY(THierCubeGrid, qx::ui::PaintBox)
    bool canHaveFocus() const override { return true; }

    // The cube laid out (a layout is made for it); nullptr unbinds.
    void SetCube(qx::olap::THierCube* Cube);
    qx::olap::THierCube* Cube() const { return cube_; }
    qx::olap::CubeLayout& Layout();
    const qx::olap::CubeLayout& Layout() const { return const_cast<THierCubeGrid*>(this)->Layout(); }
    // The layout or the settings changed: the grid lays itself out and redraws.
    void LayoutChanged();

    bool ReadOnly = true;
    VisualSettings Visual;

    // ---- the grid of cells ---------------------------------------------------
    int FixedRows() const;
    int FixedCols() const;
    int RowCount() const;
    int ColCount() const;
    CellKind KindOf(int Row, int Col) const;
    std::string CellText(int Row, int Col) const;
    // What the draw-cell hook gets for a cell, before the hook.
    DrawCellArgs CellInfo(int Row, int Col) const;
    void DataToRawCoord(int& X, int& Y) const;  // X a column, Y a row
    void RawToDataCoord(int& X, int& Y) const;

    // The current cell (raw); moving it keeps it on the grid.
    int Row() const { return row_; }
    int Col() const { return col_; }
    void SetCurrent(int Row, int Col, bool Extend = false);
    int DataRow() const { return row_ - FixedRows(); }
    int DataCol() const { return col_ - FixedCols(); }
    // The marked block (raw), the current cell when nothing more is marked.
    qx::ui::Rect Selection() const;

    // ---- data ------------------------------------------------------------------
    qx::olap::TSummaryInfo* GetSummaryInfo(const std::string& FieldName);
    bool GetDataAsDouble(int ARow, int ACol, double& Res) const;  // data coordinates
    std::unique_ptr<qx::db::ClientDataSet> BuildCellDataset(int Row, int Col) const;
    std::unique_ptr<qx::db::ClientDataSet> BuildCellKeyDataset(int Row, int Col) const;
    // The records behind a data cell: OnEditFactTable may cancel, else
    // OnShowCellRecords shows them.
    void EditFactTable(int Row, int Col);
    // The marked cells as lines of tab-separated texts.
    std::string SelectionText() const;
    void CopyToClipboard() const;

    // Opens or closes the member under a raw cell; false when there is none.
    bool ToggleMemberAt(int Row, int Col, int Want = 0);  // Want: 0 toggle, 1 open, -1 close
    // Moves a dimension to a band (dgRow, dgCol, dgPage) at a position.
    void MoveDimension(int Dim, qx::olap::TDimGroup Group, int Position = -1);

    // ---- hooks -------------------------------------------------------------------
    std::function<void(THierCubeGrid& Sender, DrawCellArgs& Cell)> OnDrawCell;
    std::function<void(THierCubeGrid& Sender, qx::ui::ShiftState Shift, int X, int Y)> OnInternalGridMouseMove;
    std::function<int(const qx::olap::CubeDimension& Dim, int A, int B)> OnCompareDimensionMembers;
    std::function<qx::olap::SubFunctionCalculator(int SubFunction)> OnGetSubFunctionCalculator;
    // The key of the cell's first fact record (0 without key fields); Cancel stops the records window.
    std::function<void(THierCubeGrid& Sender, int Key, bool& Cancel)> OnEditFactTable;
    std::function<void(THierCubeGrid& Sender, int DataRow, int DataCol)> OnShowCellRecords;

    // ---- geometry ------------------------------------------------------------------
    static constexpr int kRowHeight = 20;
    static constexpr int kBandHeight = 24;
    static constexpr int kHeaderWidth = 140;
    static constexpr int kDataWidth = 100;
    static constexpr int kButtonWidth = 120;
    int GridTop() const { return 2 * kBandHeight; }
    // The cell's rectangle on the control (scrolling counted); false when it is not in view.
    bool CellRect(int Row, int Col, qx::ui::Rect& R) const;
    bool CellAt(int X, int Y, int& Row, int& Col) const;
    // A dimension's button in its band; false when it is on no band.
    bool DimensionButtonRect(int Dim, qx::ui::Rect& R) const;
    // The band under a point and the place in it a dropped dimension takes;
    // dgNone outside the bands.
    qx::olap::TDimGroup BandAt(int X, int Y, int& Position) const;
    // The check list of a page dimension's members (made on first use).
    qx::ui::PopupMenu* FilterMenu(int Dim);
    void ShowFilterMenu(int Dim);

    void paint(qx::ui::Canvas& Canvas) override;
    void scroll(qx::ui::ScrollBarKind kind, qx::ui::ScrollCode code, int position) override;

protected:
    void defaultKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    void defaultMouseDown(qx::ui::MouseButton button, qx::ui::ShiftState shift, int x, int y) override;
    void defaultMouseMove(qx::ui::ShiftState shift, int x, int y) override;
    void defaultMouseUp(qx::ui::MouseButton button, qx::ui::ShiftState shift, int x, int y) override;
    void defaultDblClick() override;
    bool wantsKey(qx::ui::KeyCode key, qx::ui::ShiftState shift) const override;

private:
    // Header text of an axis line at a level, "" where the span began before.
    std::string headerText(qx::olap::CubeAxis Axis, int Line, int Level) const;
    int headerNode(qx::olap::CubeAxis Axis, int Line, int Level) const;
    void scrollIntoView();
    void updateScrollBars();
    int visibleRows() const;
    int visibleCols() const;
    std::vector<int> bandDims(qx::olap::TDimGroup Group) const;

    qx::olap::THierCube* cube_ = nullptr;
    int subscription_ = 0;
    std::unique_ptr<qx::olap::CubeLayout> layout_;
    int row_ = 0, col_ = 0;
    int anchorRow_ = -1, anchorCol_ = -1;
    int topRow_ = 0, leftCol_ = 0;  // first scrolled data line shown
    int dragDim_ = -1;
    qx::ui::Point dragFrom_;
    std::vector<qx::ui::PopupMenu*> filterMenus_;
    qx::olap::THierCube empty_;
};
