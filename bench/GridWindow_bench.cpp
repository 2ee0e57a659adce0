// A new window with a data grid, shown and painted on the screen (the
// offscreen platform unless another is asked for), against a plain window
// with a Qt table view over a model that holds the same texts ready, both
// interleaved, the ratio ours/raw printed. Each round makes the window,
// shows it and lets the first paint happen; the window is freed untimed.
// The grid stands over 10,000 and 100,000 rows, following the dataset or
// holding every row in its view: the first screen should cost the same
// whatever the rows it does not show.

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/qt/QtPresenter.h"

#include "Interleaved.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;
namespace db = qx::db;

namespace {

constexpr int kWidth = 800, kHeight = 600;

// Goods: code, name, supplier, quantity and a sum of money shown with two decimals.
struct Goods {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    // The texts every cell shows, taken once for the plain view.
    std::vector<QString> titles;
    std::vector<std::vector<QString>> texts;

    explicit Goods(int n) {
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 40);
        ds.addFieldDef("SUPPLIER", db::FieldType::String, 30);
        ds.addFieldDef("KOL", db::FieldType::Float);
        ds.addFieldDef("SUMMA", db::FieldType::Currency);
        ds.createDataSet();
        ds.setLogChanges(false);
        ds.disableControls();
        for (int i = 0; i < n; ++i)
            ds.appendRecord({db::Value(i), db::Value("Товар " + std::to_string(i * 7919 % n)),
                             db::Value("Поставщик " + std::to_string(i % 37)), db::Value(i / 4.0),
                             db::Value(Currency::fromRaw(i * 10001LL))});
        ds.enableControls();
        ds["SUMMA"].setDisplayFormat("0.00");
        ds.first();
        for (int f = 0; f < ds.fieldCount(); ++f) titles.push_back(QString::fromStdString(ds.field(f).displayLabel()));
        texts.resize(size_t(n));
        for (int r = 0; r < n; ++r)
            for (int f = 0; f < ds.fieldCount(); ++f) texts[size_t(r)].push_back(QString::fromStdString(ds.displayText(r, f)));
    }
};

Goods& goods(int rows) {
    static std::map<int, std::unique_ptr<Goods>> all;
    auto& g = all[rows];
    if (!g) g = std::make_unique<Goods>(rows);
    return *g;
}

// The plain view's model: the texts as they are.
class TextsModel : public QAbstractTableModel {
public:
    explicit TextsModel(const Goods& g, QObject* parent) : QAbstractTableModel(parent), g_(g) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(g_.texts.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(g_.titles.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return g_.texts[size_t(index.row())][size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return o == Qt::Horizontal ? QVariant(g_.titles[size_t(section)]) : QVariant(section + 1);
    }

private:
    const Goods& g_;
};

// Lets the window's show and first paint go through the event loop.
void settle() { QCoreApplication::processEvents(); }

void GridWindowVsPlainTableView(benchmark::State& state) {
    Goods& g = goods(int(state.range(0)));
    qt::QtPresenter presenter;
    Form* form = nullptr;
    QWidget* plain = nullptr;
    int made = 0;
    auto ours = [&] {
        form = app().createForm<Form>("frmGoods" + std::to_string(++made));
        form->setCaption("Товары");
        form->setClientSize(kWidth, kHeight);
        auto* grid = form->add<DataGrid>("grdGoods");
        grid->setAlign(Align::Client);
        grid->setDataSource(&g.src);
        grid->setGridMode(!state.range(1));
        form->show();
        settle();
        benchmark::DoNotOptimize(presenter.widgetOf(*grid));
    };
    auto raw = [&] {
        plain = new QWidget;
        plain->setWindowTitle("Товары");
        plain->resize(kWidth, kHeight);
        auto* layout = new QVBoxLayout(plain);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new QTableView(plain);
        view->setModel(new TextsModel(g, view));
        layout->addWidget(view);
        plain->show();
        settle();
    };
    auto reset = [&] {
        if (form) form->free();
        form = nullptr;
        delete plain;
        plain = nullptr;
        settle();
    };
    qx::bench::RunInterleaved(state, {ours, raw, reset}, 15);
    app().reset();
}
// Arguments: the rows; 1 when the grid holds every row in its own view
// (sorting and grouping there) instead of following the dataset.
BENCHMARK(GridWindowVsPlainTableView)->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform says at every window what it cannot do.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.startsWith("This plugin does not support")) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
