#pragma once

// `TfrmCube`: "Просмотр куба", the cube's viewer: the pages "Таблица" with
// the pivot grid and "Диаграмма" with the chart. The cube makes it and
// keeps it for its whole life; closing the window only hides it.

#include "platform/ui/Containers.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Form.h"

#include <memory>

class TcsCube;
class THierCubeGrid;
class TcsPageControl;
class TcsSaveDialog;
class TcsOpenDialog;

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

protected:
    void doClose(qx::ui::CloseAction& action) override;
    void doHide() override;

private:
    TcsCube* cube_ = nullptr;
    bool showCount_ = false;
    std::shared_ptr<TcsCube> keepAlive_;
};

// "Записи ячейки": a read-only list of a cell's records with a navigator.
// Shown modally; it owns the records.
void ShowCubeCellRecords(std::unique_ptr<qx::db::ClientDataSet> Records);
