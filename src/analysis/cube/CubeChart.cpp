/*
 * Turns the cells of a pivot grid into chart series and draws them on a canvas, with a second
 * class that keeps the chart's settings and puts them on it. RebuildSeries reads the grid's
 * layout, copies captions and numbers into series, then filters and colours them; paint works from
 * those copies alone and asks PointOrder for the sequence of points. Settings that shape the
 * series take effect at the next rebuild, while those that shape the drawing need only a repaint.
 * New series start with default marks, so ApplySettings rebuilds first and puts the marks on
 * afterwards.
 */
#include "analysis/cube/CubeChart.h"

#include "platform/os/TextCase.h"
#include "platform/value/FieldText.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ui = qx::ui;
using namespace qx::olap;

namespace {

const ui::Color kPalette[] = {0x00C08040, 0x004080FF, 0x0040C040, 0x000000C0, 0x00C040C0,
                              0x0000C0C0, 0x00808000, 0x00404080, 0x00FF8080, 0x00008080};

// From cold blue to hot red.
ui::Color heat(double share) {
    // share runs from 0 to 1, and blue is what red leaves of 255. For 0.5, 127.5 rounds to 128 red
    // and leaves 127 blue, with green fixed at 64.
    const int r = static_cast<int>(std::lround(255 * share)), b = 255 - r;
    return static_cast<ui::Color>((b << 16) | (64 << 8) | r);
}

} // namespace

THierCubeChart::THierCubeChart(ui::Component* owner) : PaintBox(owner) { setTabStop(true); }

// The grid is not owned. With nullptr the rebuild leaves the series empty, so nothing of the old
// grid stays in the picture.
void THierCubeChart::SetGrid(THierCubeGrid* Grid) {
    grid_ = Grid;
    RebuildSeries();
}

bool THierCubeChart::FunctionShown(int Summary, int Function) const {
    if (Shown.empty()) return Function == 0;
    return Shown.count({Summary, Function}) > 0;
}

void THierCubeChart::SetFunctionShown(int Summary, int Function, bool On) {
    // The default choice is written out as pairs before the first change; otherwise adding one
    // pair would make the set non-empty and drop the default. The caller still has to rebuild the
    // series.
    if (Shown.empty() && grid_) {
        // The grid's first value was charted: it stays unless taken off.
        const CubeLayout& l = grid_->Layout();
        for (int s = 0; s < l.SlotCount(); ++s)
            if (l.Slot(s).Function == 0) Shown.insert({l.Slot(s).Summary, 0});
    }
    if (On) Shown.insert({Summary, Function});
    else Shown.erase({Summary, Function});
}

// Series are thrown away and made anew, so what was set on them directly, such as marks, is lost.
// Without a grid, data or value slots the list stays empty and the repaint clears the old drawing.
void THierCubeChart::RebuildSeries() {
    series_.clear();
    if (!grid_ || !grid_->Layout().Data()) {
        invalidate();
        return;
    }
    const CubeLayout& l = grid_->Layout();
    const int slots = l.SlotCount();
    if (slots == 0) {
        invalidate();
        return;
    }
    // The value slots charted: per ticked total and function its first shown value.
    std::vector<int> charted;
    // Several slots can carry the same total and function; insert reports a repeat and the slot is
    // passed over. Slots (0,0), (0,0), (0,1) leave the first and the third as candidates.
    std::set<std::pair<int, int>> seen;
    for (int s = 0; s < slots; ++s) {
        const ValueSlot& v = l.Slot(s);
        if (!seen.insert({v.Summary, v.Function}).second) continue;
        if (Shown.empty() || Shown.count({v.Summary, v.Function}) > 0) charted.push_back(s);
    }
    // Gives the indexes of the lines to chart on one axis. Totals are dropped, except a total of
    // node 0 that is the axis's only line; if that leaves nothing, the last line stands in, so an
    // axis with lines yields at least one.
    auto memberLines = [&](CubeAxis a) {
        std::vector<int> lines;
        for (int i = 0; i < l.LineCount(a); ++i) {
            const AxisLine& line = l.Line(a, i);
            if (line.Total && !(line.Node == 0 && l.LineCount(a) == 1)) continue;
            lines.push_back(i);
        }
        if (lines.empty() && l.LineCount(a) > 0) lines.push_back(l.LineCount(a) - 1);
        return lines;
    };
    const std::vector<int> rows = memberLines(CubeAxis::Rows), cols = memberLines(CubeAxis::Columns);
    const bool byColumns = UseDimension == xhcColumns;
    const std::vector<int>& seriesLines = byColumns ? cols : rows;
    const std::vector<int>& pointLines = byColumns ? rows : cols;
    const CubeAxis seriesAxis = byColumns ? CubeAxis::Columns : CubeAxis::Rows;
    const CubeAxis pointAxis = byColumns ? CubeAxis::Rows : CubeAxis::Columns;
    for (int slot : charted)
        for (int sl : seriesLines) {
            CubeChartSeries s;
            s.Title = l.LineCaption(seriesAxis, sl);
            if (charted.size() > 1) s.Title += " " + l.SlotCaption(slot, TSubLevelNodeType::ltSummary);
            if (s.Title.empty()) s.Title = l.SlotCaption(slot, TSubLevelNodeType::ltSummary);
            for (int pl : pointLines) {
                const int row = byColumns ? pl : sl, col = byColumns ? sl : pl;
                const qx::db::Value v = l.CellValue(row, col * slots + slot);
                // Label and value are added together, so both lists keep one length and share an
                // index. An empty cell counts as 0, also in the totals and the colour scale.
                s.Labels.push_back(l.LineCaption(pointAxis, pl));
                s.Values.push_back(v.isEmpty() ? 0.0 : v.asNumber());
            }
            // The colour is fixed before the filter runs, so a series that stays keeps the colour
            // it has in the full chart.
            s.Color = kPalette[series_.size() % std::size(kPalette)];
            series_.push_back(std::move(s));
        }
    // The filter keeps the members of the highest or the lowest totals.
    if (Filtered && FilterMode != xhfValuesBounds && static_cast<int>(series_.size()) > FilterItemsCount) {
        // Indexes are sorted instead of the series. Totals 5, 7, 1, 9 with a limit of 2 and the
        // highest wanted give 3, 1, 0, 2, cut to 3, 1.
        std::vector<size_t> order(series_.size());
        std::iota(order.begin(), order.end(), 0);
        auto total = [&](size_t i) { return std::accumulate(series_[i].Values.begin(), series_[i].Values.end(), 0.0); };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return FilterMode == xhfMaxValuesCount ? total(a) > total(b) : total(a) < total(b);
        });
        // A negative count must become 0 first: cast to size_t it would ask for a huge vector.
        order.resize(static_cast<size_t>(std::max(0, FilterItemsCount)));
        // Back to grid order: the kept 3, 1 become 1, 3, so filtering does not reorder the series.
        std::sort(order.begin(), order.end());
        std::vector<CubeChartSeries> kept;
        for (size_t i : order) kept.push_back(std::move(series_[i]));
        series_ = std::move(kept);
    }
    // One series: each point its colour by its value.
    if (series_.size() == 1 && ColorEachPoint) {
        auto& s = series_[0];
        if (!s.Values.empty()) {
            // Shares run from the lowest value to the highest: 10, 20, 30 give 0, 0.5 and 1. Equal
            // values would divide by zero, so they all get 1, which the cold schema turns into 0.
            const auto [mn, mx] = std::minmax_element(s.Values.begin(), s.Values.end());
            for (double v : s.Values) {
                double share = *mx > *mn ? (v - *mn) / (*mx - *mn) : 1.0;
                if (ColorSchema == xhcHighestIsCold) share = 1 - share;
                s.Colors.push_back(heat(share));
            }
        }
    }
    invalidate();
}

// Returns indexes and leaves the series as it is, so Labels, Values and Colors stay parallel.
// Values 3, 8, 5 sorted by value give 1, 2, 0, highest first; ties keep grid order, and xhcGrid
// returns 0, 1, 2.
std::vector<int> THierCubeChart::PointOrder(const CubeChartSeries& Series) const {
    std::vector<int> order(Series.Values.size());
    std::iota(order.begin(), order.end(), 0);
    if (SortType == xhcName)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return qx::os::upperRus(Series.Labels[static_cast<size_t>(a)]) < qx::os::upperRus(Series.Labels[static_cast<size_t>(b)]);
        });
    else if (SortType == xhcValue)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return Series.Values[static_cast<size_t>(a)] > Series.Values[static_cast<size_t>(b)]; });
    return order;
}

void THierCubeChart::defaultKeyPress(char32_t& ch) {
    if (ch == U'+') ZoomPercent(110);
    else if (ch == U'-') ZoomPercent(90);
    else return;
    ch = 0;
}

void THierCubeChart::defaultKeyDown(ui::KeyCode& key, ui::ShiftState) {
    if (key == ui::vk::Back) {
        UndoZoom();
        key = 0;
    } else if (key == ui::vk::Add) {
        ZoomPercent(110);
        key = 0;
    } else if (key == ui::vk::Subtract) {
        ZoomPercent(90);
        key = 0;
    }
}

void THierCubeChart::paint(ui::Canvas& Canvas) {
    const int w = clientWidth(), h = clientHeight();
    Canvas.brushColor = ui::color::White;
    Canvas.fillRect({0, 0, w, h});
    if (series_.empty()) return;
    const int legendWidth = LegendVisible && (LegendAlignment == laLeft || LegendAlignment == laRight) ? 160 : 0;
    const int legendHeight = LegendVisible && (LegendAlignment == laTop || LegendAlignment == laBottom) ? 40 : 0;
    // The plot keeps room for axis texts and the legend. In an 800 by 600 client area with the
    // legend at the right it starts at 40, 10 and is 800 - 40 - 160 - 20 = 580 wide and 600 - 10 -
    // 40 = 550 high.
    ui::Rect plot{legendWidth && LegendAlignment == laLeft ? legendWidth + 40 : 40, legendHeight && LegendAlignment == laTop ? legendHeight + 10 : 10,
                  0, 0};
    plot.width = std::max(10, w - plot.left - (LegendAlignment == laRight ? legendWidth : 0) - 20);
    plot.height = std::max(10, h - plot.top - (LegendAlignment == laBottom ? legendHeight : 0) - 40);
    plot.width = static_cast<int>(plot.width * Zoom);
    plot.height = static_cast<int>(plot.height * Zoom);
    // Starting both ends at 0 keeps zero inside the range, so the base line falls within the plot
    // even when all values have one sign.
    double mx = 0, mn = 0;
    for (const auto& s : series_)
        for (double v : s.Values) {
            mx = std::max(mx, v);
            mn = std::min(mn, v);
        }
    // Equal ends mean that all values are 0; a range of 1 avoids dividing by zero below.
    if (mx == mn) mx = mn + 1;
    // Canvas y grows downwards, so mx lands on the top edge and mn on the bottom. With mx 75, mn
    // -25, top 10 and height 400, zero lies at 10 + 0.75 * 400 = 310.
    auto yOf = [&](double v) { return plot.top + static_cast<int>((mx - v) / (mx - mn) * plot.height); };
    const int depth = View3D ? 8 : 0;
    if (AxesVisible && SeriesKind != csPie) {
        Canvas.penColor = ui::color::Gray;
        Canvas.line(plot.left, plot.top, plot.left, plot.bottom());
        Canvas.line(plot.left, yOf(0), plot.right(), yOf(0));
        if (LeftAxisLabels) {
            Canvas.font.size = 7;
            Canvas.textOut(2, plot.top, qx::db::floatText(mx));
            Canvas.textOut(2, plot.bottom() - 12, qx::db::floatText(mn));
        }
    }
    if (SeriesKind == csPie) {
        // A pie shows the first series only, each point by the size of its value without the sign.
        const auto& s = series_.front();
        double sum = 0;
        for (double v : s.Values) sum += std::fabs(v);
        const int d = std::min(plot.width, plot.height);
        const ui::Rect box{plot.left, plot.top, d, d};
        int k = 0;
        for (int i : PointOrder(s)) {
            // Sectors as wedges of the disc's bounding rectangle: a picture, not a measure.
            Canvas.brushColor = s.Colors.empty() ? kPalette[static_cast<size_t>(k) % std::size(kPalette)] : s.Colors[static_cast<size_t>(i)];
            const double share = sum > 0 ? std::fabs(s.Values[static_cast<size_t>(i)]) / sum : 0;
            const int wedge = std::max(1, static_cast<int>(share * d));
            Canvas.fillRect({box.left + (k * 7) % d, box.top, wedge, d});
            ++k;
        }
        Canvas.penColor = ui::color::Black;
        Canvas.ellipse(box);
    } else {
        const size_t points = series_.front().Values.size();
        const int groupWidth = points ? plot.width / static_cast<int>(points) : plot.width;
        for (size_t si = 0; si < series_.size(); ++si) {
            const auto& s = series_[si];
            const std::vector<int> order = PointOrder(s);
            int prevX = -1, prevY = -1;
            for (size_t k = 0; k < order.size(); ++k) {
                const size_t i = static_cast<size_t>(order[k]);
                const double v = s.Values[i];
                const int x0 = plot.left + static_cast<int>(k) * groupWidth;
                // One bar width per group is left as a gap: a group of 120 pixels with 3 series
                // gives bars of 30 at offsets 0, 30 and 60, and the last 30 stay empty.
                const int barW = std::max(1, groupWidth / static_cast<int>(series_.size() + 1));
                const int x = x0 + static_cast<int>(si) * barW;
                Canvas.brushColor = Monochrome ? ui::color::Gray : s.Colors.empty() ? s.Color : s.Colors[i];
                Canvas.penColor = Canvas.brushColor;
                switch (SeriesKind) {
                case csBar: {
                    const int top = std::min(yOf(v), yOf(0)), bottom = std::max(yOf(v), yOf(0));
                    // The depth copy goes first, 8 pixels right and up, so that the front bar
                    // covers it; the brush then has to be set back to the bar's colour.
                    if (depth) {
                        Canvas.brushColor = ui::color::Silver;
                        Canvas.fillRect({x + depth, top - depth, barW, bottom - top});
                        Canvas.brushColor = Monochrome ? ui::color::Gray : s.Colors.empty() ? s.Color : s.Colors[i];
                    }
                    Canvas.fillRect({x, top, barW, std::max(1, bottom - top)});
                    break;
                }
                case csHorBar: {
                    const int len = static_cast<int>(std::fabs(v) / (mx - mn) * plot.width);
                    Canvas.fillRect({plot.left, plot.top + static_cast<int>(k) * (plot.height / std::max<int>(1, static_cast<int>(order.size()))) + static_cast<int>(si) * 4, len, 6});
                    break;
                }
                case csPoint:
                    Canvas.ellipse({x + barW / 2 - 3, yOf(v) - 3, 6, 6});
                    break;
                case csArea:
                case csLine:
                    if (prevX >= 0) Canvas.line(prevX, prevY, x + barW / 2, yOf(v));
                    if (SeriesKind == csArea) Canvas.fillRect({x, yOf(v), barW, std::max(1, yOf(0) - yOf(v))});
                    break;
                case csPie:
                    break;
                }
                prevX = x + barW / 2;
                prevY = yOf(v);
                if (s.MarksVisible) {
                    Canvas.font.color = ui::color::Black;
                    const std::string mark = s.MarksStyle == smsValue ? qx::db::floatText(v) : s.Labels[i];
                    Canvas.textOut(x, yOf(v) - 14, mark);
                }
                // Written in the first series' pass only, or each series would print labels again
                // over the same spots.
                if (si == 0 && BottomAxisLabels && AxesVisible) {
                    Canvas.font.color = ui::color::Black;
                    Canvas.textRect({x0, plot.bottom() + 4, groupWidth, 14}, s.Labels[i]);
                }
            }
        }
    }
    if (LegendVisible) {
        int y = LegendAlignment == laBottom ? plot.bottom() + 24 : 10;
        const int x = LegendAlignment == laLeft ? 4 : LegendAlignment == laRight ? w - legendWidth + 4 : 40;
        // The legend lists either the points of the first series or whole series; lsAuto takes
        // points when there is one series. Points are listed in grid order, whatever the sort
        // type, and the list stops before the lower edge.
        const bool values = LegendStyle == lsValues || (LegendStyle == lsAuto && series_.size() == 1);
        const auto& first = series_.front();
        const size_t n = values ? first.Values.size() : series_.size();
        for (size_t i = 0; i < n && y < h - 12; ++i, y += 14) {
            Canvas.brushColor = values ? (first.Colors.empty() ? first.Color : first.Colors[i]) : series_[i].Color;
            Canvas.fillRect({x, y + 2, 10, 10});
            Canvas.font.color = ui::color::Black;
            std::string text = values ? first.Labels[i] : series_[i].Title;
            if (values && (LegendTextStyle == ltsRightValue)) text += " " + qx::db::floatText(first.Values[i]);
            if (values && (LegendTextStyle == ltsLeftValue)) text = qx::db::floatText(first.Values[i]) + " " + text;
            Canvas.textOut(x + 14, y, text);
        }
    }
}

// ---- TcsChartControl ------------------------------------------------------------------

#define QX_CHART_SET(Setter, Member, Type)                                                                             \
    void TcsChartControl::Setter(Type V) {                                                                             \
        Member = V;                                                                                                    \
        if (chart_) {                                                                                                  \
            chart_->Member = V;                                                                                        \
            chart_->invalidate();                                                                                      \
        }                                                                                                              \
    }

// The macro writes the control's copy and the chart member of the same name, so both classes must
// name the setting alike. These settings act on drawing alone and need a repaint, not a rebuild;
// without a chart the value waits for ApplySettings.
QX_CHART_SET(SetBottomAxisLabels, BottomAxisLabels, bool)
QX_CHART_SET(SetBottomAxisLabelsAngle, BottomAxisLabelsAngle, int)
QX_CHART_SET(SetLeftAxisLabels, LeftAxisLabels, bool)
QX_CHART_SET(SetLeftAxisLabelsAngle, LeftAxisLabelsAngle, int)
QX_CHART_SET(SetLegendAlignment, LegendAlignment, TLegendAlignment)
QX_CHART_SET(SetLegendStyle, LegendStyle, TLegendStyle)
QX_CHART_SET(SetLegendTextStyle, LegendTextStyle, TLegendTextStyle)
QX_CHART_SET(SetLegendVisible, LegendVisible, bool)
QX_CHART_SET(SetView3D, View3D, bool)
QX_CHART_SET(SetElevation, Elevation, int)
QX_CHART_SET(SetAxesVisible, AxesVisible, bool)
#undef QX_CHART_SET

void TcsChartControl::SetDefaultSeries(TChartSeriesKind V) {
    DefaultSeries = V;
    if (chart_) {
        chart_->SeriesKind = V;
        chart_->invalidate();
    }
}

// Stored only: the filter works inside RebuildSeries, so the caller sets switch, count and mode
// and then calls ApplySettings once.
void TcsChartControl::SetFiltered(bool V) {
    Filtered = V;
    if (chart_) chart_->Filtered = V;
}

void TcsChartControl::SetFilterItemsCount(int V) {
    FilterItemsCount = V;
    if (chart_) chart_->FilterItemsCount = V;
}

void TcsChartControl::SetFilterMode(TxhcFilterMode V) {
    FilterMode = V;
    if (chart_) chart_->FilterMode = V;
}

// Marks live in each series and not on the chart, so this reaches the series there are now, and
// the caller repaints.
void TcsChartControl::SetMarksStyle(TSeriesMarksStyle V) {
    MarksStyle = V;
    if (chart_)
        for (auto& s : chart_->Series()) s.MarksStyle = V;
}

void TcsChartControl::SetMarksVisible(bool V) {
    MarksVisible = V;
    if (chart_)
        for (auto& s : chart_->Series()) s.MarksVisible = V;
}

// Point colours are worked out during the rebuild, so a repaint alone would keep the old ones.
void TcsChartControl::SetColorSchema(TxhcColorSchema V) {
    ColorSchema = V;
    if (chart_) chart_->ColorSchema = V;
    ApplySettings();
}

void TcsChartControl::SetSortType(TxhcSortType V) {
    SortType = V;
    if (chart_) chart_->SortType = V;
    ApplySettings();
}

void TcsChartControl::SetUseDimension(TxhcUseDimension V) {
    UseDimension = V;
    if (chart_) chart_->UseDimension = V;
    ApplySettings();
}

// The order of the steps is fixed and AppliedOrder records it; without a chart that list ends up
// empty.
void TcsChartControl::ApplySettings() {
    AppliedOrder.clear();
    if (!chart_) return;
    THierCubeChart& c = *chart_;
    auto log = [&](const char* name) { AppliedOrder.push_back(name); };
    // The settings that decide the series go on before the series are made.
    c.UseDimension = UseDimension;
    c.ColorSchema = ColorSchema;
    c.SortType = SortType;
    c.Filtered = Filtered;
    c.FilterItemsCount = FilterItemsCount;
    c.FilterMode = FilterMode;
    c.ColorEachPoint = ColorEachPoint;
    c.RebuildSeries();
    log("RebuildSeries");
    // Each pass returns to the whole chart, so zoom does not survive a change that comes through
    // here.
    c.Zoom = 1;
    log("UndoZoom");
    c.BottomAxisLabels = BottomAxisLabels;
    log("BottomAxisLabels");
    c.BottomAxisLabelsAngle = BottomAxisLabelsAngle;
    log("BottomAxisLabelsAngle");
    c.LeftAxisLabels = LeftAxisLabels;
    log("LeftAxisLabels");
    c.LeftAxisLabelsAngle = LeftAxisLabelsAngle;
    log("LeftAxisLabelsAngle");
    c.LegendAlignment = LegendAlignment;
    log("LegendAlignment");
    c.LegendStyle = LegendStyle;
    log("LegendStyle");
    c.LegendTextStyle = LegendTextStyle;
    log("LegendTextStyle");
    c.LegendVisible = LegendVisible;
    log("LegendVisible");
    if (c.Series().size() == 1) {
        if (!ColorEachPoint) c.Series()[0].Colors.clear();
        log("ColorEachPoint");
    }
    for (auto& s : c.Series()) {
        s.MarksStyle = MarksStyle;
        s.MarksVisible = MarksVisible;
    }
    log("Marks");
    c.RightAxisLabels = RightAxisLabels;
    c.RightAxisLabelsAngle = RightAxisLabelsAngle;
    log("RightAxisLabels");
    c.TopAxisLabels = TopAxisLabels;
    c.TopAxisLabelsAngle = TopAxisLabelsAngle;
    log("TopAxisLabels");
    // These three were assigned before the rebuild and only their names are entered here, so the
    // list gives the order of names, not of assignments.
    log("UseDimension");
    log("ColorSchema");
    log("SortType");
    c.SeriesKind = DefaultSeries;
    log("DefaultSeries");
    c.View3D = View3D;
    log("View3D");
    log("Filtered");
    log("FilterItemsCount");
    log("FilterMode");
    c.Elevation = Elevation;
    c.Perspective = Perspective;
    c.Rotation = Rotation;
    c.Orthogonal = Orthogonal;
    c.Monochrome = Monochrome;
    log("Elevation");
    log("Perspective");
    log("Rotation");
    log("Orthogonal");
    log("Monochrome");
    c.AxesVisible = AxesVisible;
    c.invalidate();
}
