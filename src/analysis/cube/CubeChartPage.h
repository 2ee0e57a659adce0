#pragma once

// The page "Диаграмма" of "Просмотр куба": the tool bar over the chart with
// its drop-down menus (dimension, colours, order, kind of series, legend,
// marks, axes, filter, the totals shown), the zoom and the print preview;
// entering the page attaches the chart to the grid and brings the menus in
// line with the settings, leaving it detaches the chart.

#include "analysis/cube/CubeChart.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"

#include <memory>
#include <string>

class TfrmCube;

class TCubeChartPage {
public:
    explicit TCubeChartPage(TfrmCube& Form);

    THierCubeChart* xChart = nullptr;
    TcsChartControl Settings;
    qx::ui::ToolBar* ChartToolBar = nullptr;
    qx::ui::ToolButton *DimBtn = nullptr, *ColorBtn = nullptr, *SortBtn = nullptr, *SeriesBtn = nullptr, *ToolButton4 = nullptr,
                       *btnZoomIn = nullptr, *btnZoomOut = nullptr, *btnZoom = nullptr, *btnLegend = nullptr, *btnLabel = nullptr,
                       *btnAxes = nullptr, *btn3D = nullptr, *ToolButtonFilter = nullptr, *ToolButton7 = nullptr;
    qx::ui::SpinEdit* EditFilter = nullptr;
    qx::ui::PopupMenu *DimMenu = nullptr, *ColorMenu = nullptr, *SortMenu = nullptr, *SeriesMenu = nullptr, *popLegend = nullptr,
                      *popLabel = nullptr, *popAxes = nullptr, *popFilter = nullptr, *PopSum = nullptr, *PopSum2 = nullptr;

    // An entry by its path of captions under a menu; nullptr when none.
    qx::ui::MenuItem* Entry(qx::ui::PopupMenu* Menu, const std::vector<std::string>& Path) const;
    // Runs an entry's command as a click does.
    void Click(qx::ui::PopupMenu* Menu, const std::vector<std::string>& Path);

    // The page was entered or left.
    void PageChange();
    // The options back to their defaults (a new build of the cube).
    void ResetChartOptions();
    void ApplyFilterState();

private:
    qx::ui::MenuItem* radio(qx::ui::MenuItem* parent, const std::string& caption, std::function<void()> run, bool ticked = false);
    void tick(qx::ui::MenuItem* item);
    void setButton(qx::ui::ToolButton* b, int image, const std::string& hint);
    void rebuildSummaryMenu();

    TfrmCube& form_;
    qx::ui::MenuItem *rows_ = nullptr, *cols_ = nullptr, *hot_ = nullptr, *cold_ = nullptr, *byGrid_ = nullptr, *byName_ = nullptr,
                     *byValue_ = nullptr, *none_ = nullptr, *max_ = nullptr, *min_ = nullptr, *rotate_ = nullptr;
};
