#pragma once

// `TfrDesCube` ("csCube"): a cube on a report's dialog page. It holds a
// cube over a dataset of the report's pages, keeps its settings and its two
// schemas in the template, offers them in the designer with editors, and
// lets report scripts build, show, load and save the cube.
//
// In the template the object is its attributes with the two schemas as
// child texts; Active is applied last, and only while the report runs.

#include "core/report/ReportObjects.h"

#include <memory>
#include <string>
#include <vector>

class TcsCube;
namespace qx::db {
class DataSet;
}

class TfrDesCube : public qx::report::TfrNonVisualControl {
public:
    TfrDesCube();
    ~TfrDesCube() override;
    std::string ClassName() const override { return "TfrDesCube"; }
    std::string NameBase() const override { return "csCube"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override;
    std::string ScriptBase() const override { return "TfrNonVisualControl"; }

    TcsCube& Cube() const { return *cube_; }
    const std::shared_ptr<TcsCube>& CubeHolder() const { return cube_; }

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void AfterLoad() override;
    void BeforeRun() override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

    // The dataset's name (empty when none); another name binds another dataset.
    std::string DataSetName() const;
    void SetDataSetName(const std::string& name);
    // The names of the datasets of the report's pages, sorted.
    std::vector<std::string> DataSetNames() const;
    // The cube's lookup tables: every dataset of the report's pages but its own.
    void RefreshDimDataSets();

    // The designer's editors.
    void EditDimensionMap(qx::report::TfrDesigner& designer);
    void EditSummarySetting(qx::report::TfrDesigner& designer);
    void EditDescription(qx::report::TfrDesigner& designer);

    // What the grid shows (kept in the template).
    int GridDefaultColWidth = 100;
    bool GridEditable = false;
    int GridPivotWidth = 150;
    bool GridPivotVisible = true;
    bool GridShowPivotButton = true;
    bool GridShowDimensionSettings = true;
    bool GridShowExtraAttributes = false;
    bool GridShowSummarySettings = true;
    int GridLowestSubLevelNode = 2;  // 0 ltSummary, 1 ltFunction, 2 ltSubFunction

private:
    qx::db::DataSet* findDataSet(const std::string& name) const;
    bool activate();

    std::shared_ptr<TcsCube> cube_;
    std::string dataSetName_;
    bool active_ = false;
};

// Registers the object kind with the report engine (the module does it at start).
void RegisterCubeReportObject();
