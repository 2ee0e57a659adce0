#pragma once

// `TfrmCube`: "Просмотр куба", the cube's viewer: the pages "Таблица" with
// the pivot grid and "Диаграмма" with the chart. The cube makes it and
// keeps it for its whole life; closing the window only hides it.

#include "platform/ui/Containers.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <functional>

#include <memory>

class TcsCube;
class THierCubeGrid;
class TcsPageControl;
class TcsSaveDialog;
class TcsOpenDialog;
class TCubeChartPage;

class TfrmCube : public qx::ui::Form {
public:
    explicit TfrmCube(qx::ui::Component* owner = nullptr);
    ~TfrmCube() override;
    std::string className() const override { return "TfrmCube"; }

    TcsPageControl* PageControl1 = nullptr;
    qx::ui::TabSheet* TabSheet1 = nullptr;
    qx::ui::TabSheet* TabSheet2 = nullptr;
    THierCubeGrid* Grid = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;
    TcsSaveDialog* SaveDialog = nullptr;
    TcsOpenDialog* LoadDialog = nullptr;

    // The window's cube, set by the cube.
    TcsCube* Cube() const { return cube_; }
    void SetCube(TcsCube* Cube);

    // Item counts of closed groups.
    bool ShowCount() const { return showCount_; }
    void SetShowCount(bool On);

    // While shown modeless the window holds its cube; hidden it lets go of it
    // (after the handler that hid it has returned).
    void KeepAlive(std::shared_ptr<TcsCube> Cube);

    // The records behind a data cell in "Записи ячейки".
    void ShowCellRecords(int DataRow, int DataCol);

    // ---- the main menu ------------------------------------------------------------
    qx::ui::MainMenu* MainMenu = nullptr;
    qx::ui::MenuItem* Fetchfromdatabase1 = nullptr;
    qx::ui::MenuItem* SaveCubedatatofile1 = nullptr;
    qx::ui::MenuItem* LoadCubedatafromfile1 = nullptr;
    qx::ui::MenuItem* Closecube1 = nullptr;
    qx::ui::MenuItem* N1 = nullptr;
    qx::ui::MenuItem* SaveGriddatatofile1 = nullptr;
    qx::ui::MenuItem* LoadGriddatafromfile1 = nullptr;
    qx::ui::MenuItem* Savegridstatetofile1 = nullptr;
    qx::ui::MenuItem* Loadgridstatefromfile1 = nullptr;
    qx::ui::MenuItem* N7 = nullptr;
    qx::ui::MenuItem* N8 = nullptr;
    qx::ui::MenuItem* Settings1 = nullptr;
    qx::ui::MenuItem* miShowCount = nullptr;
    qx::ui::MenuItem* miExport = nullptr;

    void Fetchfromdatabase1Click();
    void SaveCubedatatofile1Click();
    void LoadCubedatafromfile1Click();
    void SaveGriddatatofile1Click();
    void LoadGriddatafromfile1Click();
    void Savegridstatetofile1Click();
    void Loadgridstatefromfile1Click();
    void GridMouseMove(int X, int Y);
    // An export of the menu "Экспорт": nothing unless the cube is active.
    void ExportTo(int Kind);
    void Directprint1Click();
    // The page "Диаграмма".
    TCubeChartPage* ChartPage() const { return chartPage_.get(); }

protected:
    void doClose(qx::ui::CloseAction& action) override;
    void doHide() override;

private:
    TcsCube* cube_ = nullptr;
    bool showCount_ = false;
    std::shared_ptr<TcsCube> keepAlive_;
    std::unique_ptr<TCubeChartPage> chartPage_;
};

// "Записи ячейки": a read-only list of a cell's records with a navigator.
// Shown modally; it owns the records.
// Its columns are titled by the cube's captions of the fields when given.
void ShowCubeCellRecords(std::unique_ptr<qx::db::ClientDataSet> Records, const TcsCube* Cube = nullptr);
