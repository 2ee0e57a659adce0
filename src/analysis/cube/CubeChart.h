#pragma once

// The chart of "Просмотр куба": the pivot grid's figures drawn as series,
// and `TcsChartControl`, the chart settings of the viewer with their
// defaults, applied again after every rebuild of the series.
//
// The chart is ours: series are made from the grid's shown member lines (the
// rows' or the columns'), one value per point from the first value the grid
// shows of each ticked total and function, drawn on a paint box as bars,
// lines, horizontal bars, areas, points or a pie; "3D" draws the same series
// with depth. Totals' lines are left out.

#include "analysis/cube/HierCubeGrid.h"
#include "platform/ui/PaintBox.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

enum TSeriesMarksStyle { smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLegend, smsPercentTotal, smsLabelPercentTotal, smsXValue };
enum TLegendAlignment { laLeft, laRight, laTop, laBottom };
enum TLegendStyle { lsAuto, lsSeries, lsValues, lsLastValues };
enum TLegendTextStyle { ltsPlain, ltsLeftValue, ltsRightValue, ltsLeftPercent, ltsRightPercent, ltsXValue };
enum TxhcUseDimension { xhcRows, xhcColumns };
enum TxhcColorSchema { xhcHighestIsHot, xhcHighestIsCold };
enum TxhcSortType { xhcName, xhcValue, xhcGrid };
enum TChartSeriesKind { csLine, csBar, csHorBar, csArea, csPoint, csPie };
enum TxhcFilterMode { xhfValuesBounds, xhfMinValuesCount, xhfMaxValuesCount };

struct CubeChartSeries {
    std::string Title;
    std::vector<std::string> Labels;
    std::vector<double> Values;
    std::vector<qx::ui::Color> Colors;  // per point, when one series colours each point
    qx::ui::Color Color = qx::ui::color::Blue;
    bool MarksVisible = false;
    TSeriesMarksStyle MarksStyle = smsLabel;
};

class THierCubeChart : public qx::ui::PaintBox {
public:
    explicit THierCubeChart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "THierCubeChart"; }

    // The grid the series come from; nullptr detaches the chart.
    void SetGrid(THierCubeGrid* Grid);
    THierCubeGrid* Grid() const { return grid_; }
    // Makes the series again from the grid.
    void RebuildSeries();
    std::vector<CubeChartSeries>& Series() { return series_; }
    const std::vector<CubeChartSeries>& Series() const { return series_; }

    // ---- what the series are made by ---------------------------------------------
    TxhcUseDimension UseDimension = xhcColumns;
    TxhcColorSchema ColorSchema = xhcHighestIsHot;
    TxhcSortType SortType = xhcGrid;
    TChartSeriesKind SeriesKind = csBar;
    bool Filtered = false;
    int FilterItemsCount = 10;
    TxhcFilterMode FilterMode = xhfMaxValuesCount;
    // The totals and functions charted (summary, function); empty: the grid's first value.
    std::set<std::pair<int, int>> Shown;
    bool FunctionShown(int Summary, int Function) const;
    void SetFunctionShown(int Summary, int Function, bool On);

    // ---- how it is drawn -------------------------------------------------------------
    TLegendAlignment LegendAlignment = laRight;
    TLegendStyle LegendStyle = lsAuto;
    TLegendTextStyle LegendTextStyle = ltsPlain;
    bool LegendVisible = true;
    bool LeftAxisLabels = true, BottomAxisLabels = true, TopAxisLabels = false, RightAxisLabels = false;
    int LeftAxisLabelsAngle = 0, BottomAxisLabelsAngle = 0, TopAxisLabelsAngle = 0, RightAxisLabelsAngle = 0;
    bool AxesVisible = true;
    bool View3D = true;
    int Perspective = 15, Elevation = 345, Rotation = 345;
    bool Orthogonal = true, Monochrome = false;
    bool ColorEachPoint = true;
    // Zoom: 1 is the whole chart.
    double Zoom = 1;
    void ZoomPercent(int Percent) { Zoom *= Percent / 100.0; invalidate(); }
    void UndoZoom() { Zoom = 1; invalidate(); }

    // The points of a series in the order drawn (as the sort type says).
    std::vector<int> PointOrder(const CubeChartSeries& Series) const;

    void paint(qx::ui::Canvas& Canvas) override;

protected:
    void defaultKeyPress(char32_t& ch) override;
    void defaultKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    THierCubeGrid* grid_ = nullptr;
    std::vector<CubeChartSeries> series_;
};

class TcsChartControl {
public:
    explicit TcsChartControl(THierCubeChart* Chart = nullptr) : chart_(Chart) {}
    void SetChart(THierCubeChart* Chart) { chart_ = Chart; }
    THierCubeChart* Chart() const { return chart_; }

    bool MarksVisible = false;
    TSeriesMarksStyle MarksStyle = smsLabel;
    TLegendAlignment LegendAlignment = laRight;
    TLegendStyle LegendStyle = lsAuto;
    TLegendTextStyle LegendTextStyle = ltsPlain;
    bool LegendVisible = true;
    bool LeftAxisLabels = true;
    int LeftAxisLabelsAngle = 0;
    bool BottomAxisLabels = true;
    int BottomAxisLabelsAngle = 0;
    bool TopAxisLabels = false;
    int TopAxisLabelsAngle = 0;
    bool RightAxisLabels = false;
    int RightAxisLabelsAngle = 0;
    bool View3D = true;
    TxhcUseDimension UseDimension = xhcColumns;
    TxhcColorSchema ColorSchema = xhcHighestIsHot;
    TxhcSortType SortType = xhcGrid;
    TChartSeriesKind DefaultSeries = csBar;
    bool ColorEachPoint = true;
    bool Filtered = false;
    int FilterItemsCount = 10;
    TxhcFilterMode FilterMode = xhfMaxValuesCount;
    int Perspective = 15;
    int Elevation = 345;
    int Rotation = 345;
    bool Orthogonal = true;
    bool Monochrome = false;
    bool AxesVisible = true;

    // Each writes the setting and the chart's at once.
    void SetBottomAxisLabels(bool V);
    void SetBottomAxisLabelsAngle(int V);
    void SetLeftAxisLabels(bool V);
    void SetLeftAxisLabelsAngle(int V);
    void SetLegendAlignment(TLegendAlignment V);
    void SetLegendStyle(TLegendStyle V);
    void SetLegendTextStyle(TLegendTextStyle V);
    void SetLegendVisible(bool V);
    void SetView3D(bool V);
    void SetElevation(int V);
    void SetDefaultSeries(TChartSeriesKind V);
    void SetFiltered(bool V);
    void SetFilterItemsCount(int V);
    void SetFilterMode(TxhcFilterMode V);
    void SetAxesVisible(bool V);
    // On the series the chart has now.
    void SetMarksStyle(TSeriesMarksStyle V);
    void SetMarksVisible(bool V);
    // These rebuild the series, so every setting is applied again.
    void SetColorSchema(TxhcColorSchema V);
    void SetSortType(TxhcSortType V);
    void SetUseDimension(TxhcUseDimension V);

    // The chart rebuilt and every setting put on it, in a fixed order.
    void ApplySettings();
    // The names of the settings as ApplySettings put them, in order.
    std::vector<std::string> AppliedOrder;

private:
    THierCubeChart* chart_;
};
