#pragma once

// `TcsCrossTableFrame`: an editable cross table that scripts put on their
// forms. Rows come from one data set and may be grouped into a tree by key
// fields; columns come from a second data set; every non-zero cell is one
// record of the frame's client data set, keyed by row id and column id.
// Totals per row, per group row and data column, and over everything are
// computed when the values are loaded and kept by the difference of every
// edit afterwards.
//
//   Frame.DataSetRows := qRows;  Frame.FieldsForTree.Add('GROUPNAME'); ...
//   Frame.LoadGrid;              // columns and rows
//   Frame.ClientDataSet.SQL.Text := 'select ... from BUD_OPER ...';
//   Frame.LoadData;              // the cells and the totals
//   ...                          // the person types into the cells
//   Frame.SaveData;              // one transaction
//
// The rules of the table (texts of cells, totals, what a key does, which
// edit is refused) are member functions that tests call directly; the tree
// only shows them.

#include "core/data/Variant.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "platform/ui/VirtualTreesFreezeScroll.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What every row of the tree keeps; freed with its row.
struct TcsCrossRowData {
    // The row id from FieldIdForRow (rows that carry values only).
    int32_t IdRow = 0;
    // Tree mode: item 0 is the row's own text; rows that carry values then
    // hold the FieldNamesForRow values. Flat mode: those values only.
    std::vector<std::string> Texts;
    // A group row: element 0 its total over all data columns, element k the
    // total of data column k. A row with values: its total.
    std::vector<double> Sums;
};

using TcfPaintCellEvent = std::function<void(qx::ui::Component* Sender, int IdForRow, int IdForColumn, bool Focused,
                                             qx::ui::Color& BackGroundColor, qx::ui::Color& FontColor)>;
using TcfonSetNewValueEvent =
    std::function<void(qx::ui::Component* Sender, int IdForRow, int IdForColumn, std::string& NewText_)>;

// Cell colours.
inline constexpr qx::ui::Color kCrossFocusedRowColor = 0xF0CAA6;
inline constexpr qx::ui::Color kCrossFixedColor = 0xF0FBFF;
inline constexpr qx::ui::Color kCrossNotLoadedColor = 0xEDEDED;

class TcsCrossTableFrame : public qx::ui::Panel {
public:
    explicit TcsCrossTableFrame(qx::ui::Component* owner = nullptr);
    ~TcsCrossTableFrame() override;
    std::string className() const override { return "TcsCrossTableFrame"; }
    QX_ANCESTRY(TcsCrossTableFrame, Panel)

    // The parts of the frame, by the names its form gives them.
    qx::ui::ToolBar* ToolBar = nullptr;
    qx::ui::ToolButton* ToolButtonLoadData = nullptr;
    qx::ui::ToolButton* ToolButtonSave = nullptr;
    qx::ui::ToolButton* ToolButtonExportExcel = nullptr;
    qx::ui::TVirtualStringTreeFreezeScroll* VSTFS = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;

    // ---- published properties
    // The data sets are the owner's; the frame lets go of one that is freed.
    qx::db::DataSet* DataSetRows() const { return rows_.dataSet(); }
    void SetDataSetRows(qx::db::DataSet* d) { rows_.setDataSet(d); }
    qx::db::DataSet* DataSetColumns() const { return columns_.dataSet(); }
    void SetDataSetColumns(qx::db::DataSet* d) { columns_.setDataSet(d); }
    qx::db::DataSet* DataSetData() const { return data_.dataSet(); }
    void SetDataSetData(qx::db::DataSet* d) { data_.setDataSet(d); }
    // One field per tree level, the last one the level of the rows
    // themselves; empty: one top-level row per record.
    std::vector<std::string> FieldsForTree;
    // "FIELD=Caption": a fixed column per line.
    std::vector<std::string> FieldNamesForRow;
    std::string FieldIdForRow;
    std::string FieldIdForColumn;
    std::string FieldNameForColumn;
    // When not empty, a data column's caption is built from these fields.
    std::vector<std::string> FieldNamesForColumn;
    // The cells; the frame's own. Its connection and statement are the owner's.
    TcsQuery* ClientDataSet() const { return clientDataSet_.get(); }
    // The one reference scripts get to ClientDataSet for the frame's life:
    // what they reach through it (ClientDataSet.SQL) outlives the expression.
    ::Variant ScriptClientDataSet;
    std::string FieldIdForRowInData;
    std::string FieldIdForColumnInData;
    std::string FieldNameForData;
    bool ShowSum = true;
    std::string SumCaption;
    // Picture formats ('0', '#', '.', ','), at most 255 characters.
    std::string SumFormat = "#";
    std::string DataFormat = "#.00";
    bool ReadOnly = false;
    bool MultilineColumnTitle = true;
    bool MSExcelEditStyle = true;
    std::string CaptionOfTreeColumn = "Дерево";
    // Also the text of the tree column that shows now.
    void SetCaptionOfTreeColumn(std::string Caption);
    uint16_t DataColumnWidth = 80;
    uint16_t FirstColumnWidth = 150;
    uint16_t SumColumnWidth = 100;
    int IdValueCurrentRow() const { return idValueCurrentRow_; }
    int IdValueCurrentColumn() const { return idValueCurrentColumn_; }
    qx::ui::NotifyEvent OnSelectCell;
    TcfPaintCellEvent OnPaintCell;
    TcfonSetNewValueEvent onSetNewValue;

    // ---- operations
    void LoadGrid();
    void LoadData();
    void SaveData();
    bool Modified() const { return modified_; }
    void SetModified(bool Value);
    virtual qx::ui::TVirtualNode* FindChildByText(qx::ui::TVirtualNode* Parent, const std::string& Text);
    void CalcSums(qx::ui::TVirtualNode* Row);
    // Writes the table as it is shown (fixed columns, totals, data columns,
    // group rows by their captions) into a workbook file, .xlsx or .xls.
    void ExportToFile(const std::string& FileName);

    // Toolbar handlers.
    void ToolButtonLoadDataClick();
    void ToolButtonSaveClick();
    void ToolButtonLoadTableClick();
    void ToolButtonExportExcelClick();

    // ---- state
    int LastFixedColumn() const { return lastFixedColumn_; }
    int LeafLevel() const { return leafLevel_; }
    const std::vector<qx::ui::TVirtualTreeColumn*>& DataColumns() const { return dataColumns_; }
    int HeaderSizingColumn() const { return headerSizingColumn_; }
    int PendingResizeColumn() const { return pendingResizeColumn_; }
    // While a load runs (LoadData and the buttons wait for it to end).
    bool Busy() const { return busy_; }

    // ---- the rules, for the tree's events and for tests
    static TcsCrossRowData* RowData(qx::ui::TVirtualNode* Node);
    bool IsLeaf(const qx::ui::TVirtualNode* Node) const;
    bool TreeMode() const { return !FieldsForTree.empty(); }
    // The text of a cell as the tree shows it.
    std::string CellText(qx::ui::TVirtualNode* Node, int Column);
    // The cell's value when ClientDataSet holds it.
    bool FindCell(int IdRow, int IdColumn, double* Value = nullptr);
    // The tree's events.
    void VSTFSGetText(qx::ui::TVirtualNode* Node, int Column, std::string& Text);
    void VSTEditing(qx::ui::TVirtualNode* Node, int Column, bool& Allowed);
    void VSTFSNewText(qx::ui::TVirtualNode* Node, int Column, std::string NewText);
    void VSTFSKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void VSTFSMouseDown();
    void VSTFSFocusChanging(qx::ui::TVirtualNode* OldNode, qx::ui::TVirtualNode* NewNode, int OldColumn, int NewColumn,
                            bool& Allowed);
    void VSTFSFocusChanged(qx::ui::TVirtualNode* Node, int Column);
    void VSTFSBeforeCellPaint(qx::ui::Canvas& Canvas, qx::ui::TVirtualNode* Node, int Column, const qx::ui::Rect& CellRect);
    int VSTFSCompareNodes(qx::ui::TVirtualNode* Node1, qx::ui::TVirtualNode* Node2, int Column);
    void VSTFSHeaderClick(int Column);
    void VSTFSColumnResize(int Column);
    void VSTFSHeaderMouseUp(qx::ui::ShiftState Shift);
    void VSTFSHeaderDrawQueryElements(qx::ui::THeaderPaintInfo& PaintInfo, unsigned& Elements);
    void VSTFSAdvancedHeaderDraw(qx::ui::THeaderPaintInfo& PaintInfo, unsigned Elements);

private:
    void setStatus(int Panel, std::string Text);
    void openIndex();
    bool cellFieldsKnown() const;
    qx::ui::TVirtualTreeColumn* addColumn(std::string Text, int Width, unsigned Options);
    void newCell(int IdRow, int IdColumn, double Value);

    qx::db::DataSource rows_, columns_, data_;
    std::unique_ptr<TcsQuery> clientDataSet_;
    int lastFixedColumn_ = 1;
    int leafLevel_ = 0;
    std::vector<qx::ui::TVirtualTreeColumn*> dataColumns_;
    bool modified_ = false;
    int headerSizingColumn_ = -1;
    int pendingResizeColumn_ = -1;
    bool focusByMouse_ = false;
    bool pendingDigit_ = false;
    char pendingDigitChar_ = 0;
    int idValueCurrentRow_ = 0;
    int idValueCurrentColumn_ = 0;
    bool busy_ = false;
    // The group rows under each parent (null: the top level), by their exact
    // texts: a grid of thousands of rows finds its groups without searching.
    std::unordered_map<qx::ui::TVirtualNode*, std::unordered_map<std::string, qx::ui::TVirtualNode*>> groups_;
};

// The text of a number in a picture format.
std::string CrossTableNumberText(double Value, std::string_view Format);
// What an entered text stands for: 0 for an empty text, nothing for a text
// that is no number ("," and "." both serve as the decimal point).
std::optional<double> CrossTableEnteredNumber(std::string_view Text);
// Rounds n * 100 / total to a whole percentage, halves to even.
int CrossTableProgress(int N, int Total);
