/*
 * Lets the presenter show a DataGrid: creating, syncing and forgetting its widget all pass
 * straight on to the grid's own functions, and the adapter keeps no state of its own.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/DataGrid.h"

#include <QWidget>

// The data grid: its widgets are made and kept in QtGrid.

namespace qx::ui::qt {

namespace {

class DataGridAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QWidget* w = buildGridWidget(static_cast<DataGrid&>(c), parent, presenter.syncingCounter());
        markNative(w);
        return w;
    }
    bool sync(Control& c, QWidget* w, Change what, QtPresenter&) const override {
        return syncGridWidget(static_cast<DataGrid&>(c), w, what);
    }
    void forget(QWidget* w) const override { forgetGridWidget(w); }
};

} // namespace

QX_QT_ADAPTERS(QtGridAdapter) {
    // The casts to DataGrid above rely on this pairing of type and adapter.
    registry.add<DataGrid>("TDBGrid", std::make_unique<DataGridAdapter>());
}

} // namespace qx::ui::qt
