#pragma once

// A layout of a cube's data: which dimensions stand on the rows, on the
// columns and among the page filters, which members are filtered out and
// which groups are open, which totals, functions and derived values show;
// and from that the cell matrix with its subtotals and grand totals.
//
// Every level of every axis is totalled once per layout (the facts into
// the finest cells, then each coarser cell from the finer ones), so opening
// and closing groups costs nothing but the lines, and moving a dimension
// reads the built data again, never the source.
//
// Axes: each axis is a tree. Its levels are the levels of its dimensions in
// order (a lookup with parents has several); a node is a member under its
// parent node. Lines are what the grid shows along the axis: a node that is
// closed or has no children is one line; an open node shows its children's
// lines and its total line (first, last or none, as the next level's
// dimension says). The root's total line is the grand total.
//
// Data columns: each column line holds one data column per shown value
// (total x function x derived value, in that order).

#include "analysis/olap/CubeData.h"
#include "analysis/olap/CubeFunctions.h"
#include "analysis/olap/SummarySettings.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx::db {
class ClientDataSet;
}

namespace qx::olap {

class THierCube;

enum class CubeAxis { Rows, Columns };

// A line of an axis: a node of its tree, shown as a member (closed, or at
// the last level) or as the total of its open children.
struct AxisLine {
    int Node = 0;
    bool Total = false;
};

// A value the data columns show: total, function, derived value.
struct ValueSlot {
    int Summary = 0;
    int Function = 0;
    int SubFunction = 0;
};

// Where a data cell stands: per dimension of the rows, then of the columns,
// the member's index in its dimension or -1 where the cell totals that
// dimension; and the value it shows.
struct CellAddress {
    std::vector<int> Dimensions;  // data dimension indexes, rows first
    std::vector<int> Members;
    ValueSlot Slot;
};

class CubeLayout;

// What a custom derived value is worked out from: the aggregate values of
// the cell's total and function over the lines shown (none where a cell has
// none), and the cell's row and column line.
struct SubFunctionArgs {
    const CubeLayout* Layout = nullptr;
    int Summary = 0;
    int Function = 0;
    int Row = 0;  // row line
    int Col = 0;  // column line
    int RowCount = 0;
    int ColCount = 0;
    std::function<std::optional<double>(int row, int col)> Value;
};
using SubFunctionCalculator = std::function<std::optional<double>(const SubFunctionArgs&)>;

class CubeLayout {
public:
    explicit CubeLayout(THierCube& cube);
    ~CubeLayout();
    CubeLayout(const CubeLayout&) = delete;
    CubeLayout& operator=(const CubeLayout&) = delete;

    THierCube& Cube() const { return *cube_; }
    // The data laid out (nullptr while the cube is inactive).
    const CubeData* Data() const { return data_.get(); }

    // ---- placement ----------------------------------------------------------
    // Data dimension indexes on an axis, in order; a dimension on none of
    // them is totalled over.
    const std::vector<int>& Rows() const { return rows_; }
    const std::vector<int>& Columns() const { return cols_; }
    const std::vector<int>& Pages() const { return pages_; }
    // Moves a dimension to a group at a position (-1: the end); dgNone takes
    // it off the layout.
    void MoveDimension(int dim, TDimGroup group, int position = -1);
    TDimGroup GroupOf(int dim) const;

    // ---- filters ------------------------------------------------------------
    // A hidden member leaves its facts (and those of the members under it)
    // out of the layout.
    bool MemberShown(int dim, int member) const;
    void SetMemberShown(int dim, int member, bool shown);
    void ShowAllMembers(int dim);
    bool Filtered(int dim) const;

    // ---- groups -------------------------------------------------------------
    bool NodeOpen(CubeAxis axis, int node) const;
    void SetNodeOpen(CubeAxis axis, int node, bool open);
    // Opens or closes every group of an axis.
    void SetAllOpen(CubeAxis axis, bool open);
    // Whether the node has children to open.
    bool NodeHasChildren(CubeAxis axis, int node) const;

    // ---- values shown -------------------------------------------------------
    TSummarySettings& SummarySettings() { return summaries_; }
    const TSummarySettings& SummarySettings() const { return summaries_; }
    TFunctionDefs& FunctionDefs() { return functions_; }
    const TFunctionDefs& FunctionDefs() const { return functions_; }
    // Call after changing the settings, the function list or the hooks.
    void Changed();

    // Orders the members of a dimension whose sort type is custom: negative
    // when a comes first, 0 for no order between them.
    std::function<int(const CubeDimension& dim, int a, int b)> OnCompareDimensionMembers;
    // The calculator of a custom derived value (9 and 10); none leaves the cell empty.
    std::function<SubFunctionCalculator(int subFunction)> OnGetSubFunctionCalculator;

    // ---- the matrix -----------------------------------------------------------
    int LineCount(CubeAxis axis) const;
    const AxisLine& Line(CubeAxis axis, int line) const;
    int SlotCount() const;
    const ValueSlot& Slot(int index) const;
    int DataRowCount() const { return LineCount(CubeAxis::Rows); }
    int DataColCount() const { return LineCount(CubeAxis::Columns) * SlotCount(); }

    // The levels of an axis: per level its data dimension and the level within it.
    struct Level {
        int Dim = 0;
        int Depth = 0;
    };
    const std::vector<Level>& Levels(CubeAxis axis) const;
    // A node's place in its tree: its level (-1 for the root), its member,
    // its parent (-1 for the root).
    int NodeLevel(CubeAxis axis, int node) const;
    int NodeMember(CubeAxis axis, int node) const;
    int NodeParent(CubeAxis axis, int node) const;
    const std::vector<int>& NodeChildren(CubeAxis axis, int node) const;
    // Members of the dimensions of the axis at a line (-1 for a total).
    std::vector<int> LineMembers(CubeAxis axis, int line) const;
    // The caption of a member, and of a total line.
    std::string MemberCaption(int dim, int member) const;
    std::string LineCaption(CubeAxis axis, int line) const;
    // Captions of a value slot: total, function, derived value.
    std::string SlotCaption(int slot, TSubLevelNodeType level) const;

    CellAddress Address(int dataRow, int dataCol) const;
    // The shown value of a cell (the derived value of its slot); null when none.
    db::Value CellValue(int dataRow, int dataCol) const;
    // The aggregate of the cell's total and function, before the derived value.
    db::Value AggregateValue(int dataRow, int dataCol) const;
    // The shown value as text, formatted by its slot's format.
    std::string CellText(int dataRow, int dataCol) const;
    // The value as a number; false when the cell has none.
    bool GetDataAsDouble(int dataRow, int dataCol, double& value) const;

    // The facts behind a cell, in fact order.
    std::vector<size_t> CellFacts(int dataRow, int dataCol) const;
    // Memory datasets of those facts: every column, or the key fields alone.
    std::unique_ptr<db::ClientDataSet> BuildCellDataset(int dataRow, int dataCol) const;
    std::unique_ptr<db::ClientDataSet> BuildCellKeyDataset(int dataRow, int dataCol) const;

    // ---- state ----------------------------------------------------------------
    // The placement, filters, open groups and shown values as a text, and
    // back; a state naming dimensions or members the data lacks skips them.
    std::string SaveState() const;
    void LoadState(const std::string& text);

    // The layout is brought up to date on the next read; Refresh does it now.
    void Refresh() const;

private:
    struct Axis;
    struct CellTable;
    struct Computed;

    void dataChanged();
    void mapChanged();
    void placeFromMap();
    void ensure() const;
    void compute() const;
    void computeLines() const;
    void invalidate(int what);
    const Axis& axis(CubeAxis a) const;
    // Base value of a total and function at a node pair.
    std::optional<double> baseValue(int summary, int function, int rowNode, int colNode, int depth = 0) const;
    db::Value exactBaseValue(int summary, int function, int rowNode, int colNode) const;
    std::optional<double> slotValue(const ValueSlot& slot, int rowLine, int colLine) const;
    std::vector<size_t> nodeFacts(int rowNode, int colNode) const;
    const std::string& nodePathKey(CubeAxis a, int node) const;
    void syncSummaries();

    THierCube* cube_;
    int subscription_ = 0;
    std::shared_ptr<const CubeData> data_;
    std::vector<int> rows_, cols_, pages_;
    std::vector<std::vector<uint8_t>> hidden_;  // per dimension, per member
    // Closed groups of each axis, by their path of (dimension, member key).
    std::set<std::string> closed_[2];
    TFunctionDefs functions_;
    TSummarySettings summaries_{&functions_};
    mutable std::unique_ptr<Computed> computed_;
    mutable int dirty_ = 0;
};

} // namespace qx::olap
