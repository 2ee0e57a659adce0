#pragma once

#include "platform/ui/Control.h"

#include <string>
#include <vector>

class QTableView;
class QWidget;

namespace qx::ui {
class DataGrid;
}

namespace qx::ui::qt {

// The on-screen table of a data grid. The presenter makes it with the grid's
// other widgets and hands the grid's changes to it; syncing is the
// presenter's counter of model-to-widget updates (no echo back while set).
QWidget* buildGridWidget(DataGrid& grid, QWidget* parentWidget, const int* syncing);
// Mirrors a change of the grid. Answers whether the presenter should go on
// with what every widget gets (font, colours, geometry, visibility).
bool syncGridWidget(DataGrid& grid, QWidget* widget, Change what);
// The grid goes before its widget: the widget must stop reading it.
void forgetGridWidget(QWidget* widget);
// The table of a band (0 frozen, 1 main) inside a grid's widget, for tests.
QTableView* gridBandView(QWidget* gridWidget, int band);
// The band titles a band's header draws above its columns' titles, in the
// header's viewport coordinates.
struct GridBandTitle {
    std::string caption;
    Rect rect;
};
std::vector<GridBandTitle> gridBandTitles(QWidget* gridWidget, int band);

} // namespace qx::ui::qt
