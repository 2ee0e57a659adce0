#include "analysis/cube/frmCube.h"

#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "ui/base/csFileDialog.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csPageControl.h"
#include "ui/grids/qxDbGrid.h"

namespace ui = qx::ui;

TfrmCube::TfrmCube(ui::Component* owner) : Form(owner) {
    setName("frmCube");
    setCaption("Просмотр куба");
    setBounds(0, 0, 760, 520);
    setPosition(ui::FormPosition::ScreenCenter);
    StatusBar1 = add<ui::StatusBar>("StatusBar1");
    PageControl1 = add<TcsPageControl>("PageControl1");
    PageControl1->setAlign(ui::Align::Client);
    TabSheet1 = PageControl1->addPage("TabSheet1", "Таблица");
    TabSheet2 = PageControl1->addPage("TabSheet2", "Диаграмма");
    Grid = TabSheet1->add<THierCubeGrid>("Grid");
    Grid->setAlign(ui::Align::Client);
    Grid->ReadOnly = true;
    Grid->OnShowCellRecords = [this](THierCubeGrid&, int row, int col) { ShowCellRecords(row, col); };
    SaveDialog = make<TcsSaveDialog>("SaveDialog");
    LoadDialog = make<TcsOpenDialog>("LoadDialog");
    PageControl1->setActivePageIndex(0);
    setActiveControl(Grid);
}

TfrmCube::~TfrmCube() = default;

void TfrmCube::SetCube(TcsCube* Cube) {
    cube_ = Cube;
    Grid->SetCube(Cube);
}

void TfrmCube::SetShowCount(bool On) {
    showCount_ = On;
    Grid->LayoutChanged();
}

void TfrmCube::KeepAlive(std::shared_ptr<TcsCube> Cube) { keepAlive_ = std::move(Cube); }

void TfrmCube::doClose(ui::CloseAction& action) {
    Form::doClose(action);
    if (action == ui::CloseAction::Free) action = ui::CloseAction::Hide;
}

void TfrmCube::doHide() {
    Form::doHide();
    if (!keepAlive_) return;
    // The last holder may be this window: letting go now would free the
    // window under its own handler, so it lets go from the message loop.
    auto held = std::make_shared<std::shared_ptr<TcsCube>>(std::move(keepAlive_));
    ui::app().post([held] { held->reset(); });
}

void TfrmCube::ShowCellRecords(int DataRow, int DataCol) { ShowCubeCellRecords(Grid->BuildCellDataset(DataRow, DataCol)); }

namespace {

class TfrmCellRecords : public ui::Form {
public:
    explicit TfrmCellRecords(ui::Component* owner) : Form(owner) {
        setName("frmCubeCellRecords");
        setCaption("Записи ячейки");
        setBounds(0, 0, 640, 400);
        setPosition(ui::FormPosition::ScreenCenter);
        setKeyPreview(true);
        Navigator = add<TDBNavigator1>("DBNavigator1");
        Navigator->setAlign(ui::Align::Top);
        Grid = add<TqxDBGrid>("dbgRecords");
        Grid->setAlign(ui::Align::Client);
        Grid->SetReadOnly(true);
        OnKeyDown = [this](ui::Component*, ui::KeyCode& key, ui::ShiftState) {
            if (key == ui::vk::Escape) {
                setModalResult(ui::mr::Cancel);
                key = 0;
            }
        };
    }
    void Bind(std::unique_ptr<qx::db::ClientDataSet> records) {
        Records = std::move(records);
        Records->setReadOnly(true);
        Source.setDataSet(Records.get());
        Grid->setDataSource(&Source);
        Navigator->SetDataSource(&Source);
        setActiveControl(Grid);
    }
    ~TfrmCellRecords() override {
        Grid->setDataSource(nullptr);
        Navigator->SetDataSource(nullptr);
        Source.setDataSet(nullptr);
    }

    TDBNavigator1* Navigator = nullptr;
    TqxDBGrid* Grid = nullptr;
    qx::db::DataSource Source;
    std::unique_ptr<qx::db::ClientDataSet> Records;
};

} // namespace

void ShowCubeCellRecords(std::unique_ptr<qx::db::ClientDataSet> Records) {
    std::unique_ptr<TfrmCellRecords, ui::FreeForm> form(new TfrmCellRecords(nullptr));
    form->created();
    form->Bind(std::move(Records));
    form->showModal();
}
