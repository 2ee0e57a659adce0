#pragma once

// The data grid of report dialogs: it shows a dataset of the report, lets
// the user mark rows (RowSelect with FieldId: Space, Ctrl+A, Ctrl+D) whose
// ids the script reads, can be made editable (read-only columns stay so,
// Tab and the arrows pass them by), saves every posted row of a cached query
// at once (AutoPost) and takes the user's stored layout.
//
//   Grid1.DataSource := 'qRows';  Grid1.FieldId := 'Id';  Grid1.RowSelect := True;
//   Ids := Grid1.RowsSelected;            // ",7,3,"; "," with no marks
//   Grid1.LOADUSERSETTING(USERID);
//
// Key and Shift are the last key pressed ("Ctrl,Shift,Alt", ",Shift"); the
// OnKeyDown script runs on every key, the OnChange script before a post.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/objects/StdControl.h"

class TqxDBGrid;
class TqxInsertRecord;

namespace qx::db {
class DataSet;
class Field;
}

namespace qx::reports {

class TfrBDBGrid : public TfrStdControl {
public:
    TfrBDBGrid();
    ~TfrBDBGrid() override;
    std::string ClassName() const override { return "TfrBDBGrid"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
    std::string ScriptBase() const override { return "TfrBDBGrid"; }
    TqxDBGrid& Grid() const;
    TqxInsertRecord& Marker() const { return *marker_; }

    // The display format of each column by position ("" none).
    std::vector<std::string> Formats;
    std::vector<std::string> KeyDownScript;
    std::vector<std::string> ChangeScript;
    bool AutoPost = false;
    int Key = 0;
    std::string Shift;

    std::string DataSource() const;
    // A name that finds no dataset of the report leaves the grid unbound.
    void SetDataSource(std::string_view name);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool on);
    void SetFieldId(const std::string& name);
    // ",7,3," in the order of marking.
    std::string RowsSelected() const;
    void SetRowsSelected(const std::string& list);
    // The key handling of the grid (the object's key-down binding).
    void GridKeyDown(int& key, unsigned shift);
    // The formats onto the bound numeric fields, the dataset's hooks, and the
    // layout of the report's USERID: what a run needs.
    void PrepareRun();
    // The designer's editor of the columns (TfrmColumnSet); Cancel changes nothing.
    static void EditColumns(qx::report::TfrDesigner& designer, qx::report::TfrView& object);

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void AfterLoad() override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

private:
    void ApplyDisplayFormats();
    void AutoApply(qx::db::DataSet& data);
    void RunChangeScript();
    void RunLines(const std::vector<std::string>& lines);
    bool MoveToEditableColumn(bool forward);

    std::unique_ptr<TqxInsertRecord> marker_;
    std::vector<int> markOrder_;
    std::string dataSourceName_;
    bool rowSelect_ = false;
    // The dataset's hooks reach the object only while it lives.
    std::shared_ptr<TfrBDBGrid*> alive_;
};

} // namespace qx::reports
