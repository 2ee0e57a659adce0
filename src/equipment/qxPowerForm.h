#pragma once

// TqxPowerForm: the service window of the power-relay controller ("PWR8 v2"
// relay modules behind a master module): open its port, switch channels in
// the channel grid (count div 8 rows of 8 cells, a cell light green while its
// channel is on; double click toggles a cell, the popup switches a block),
// watch the master's LEDs and local mode, read and write the controller's
// parameters. Every window shares the process's controller object.
//
//   TcsEquipment::ShowPowerForm();   // a new window each time, modeless

#include "equipment/qxPwr.h"
#include "platform/ui/Form.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qx::ui {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class Label;
class MenuItem;
class PageControl;
class Panel;
class PopupMenu;
class StatusBar;
class TabSheet;
class Timer;
} // namespace qx::ui

class TqxPowerForm : public qx::ui::Form {
public:
    explicit TqxPowerForm(qx::ui::Component* owner = nullptr);
    ~TqxPowerForm() override;
    std::string className() const override { return "TqxPowerForm"; }

    // Connection bar.
    qx::ui::ComboBox* cbPort = nullptr;
    qx::ui::ComboBox* cbBaud = nullptr;
    qx::ui::ComboBox* cbParity = nullptr;
    qx::ui::Button* btnOpen = nullptr;
    qx::ui::PageControl* pcMain = nullptr;
    // "Управление": the channel grid, its cells row by row.
    qx::ui::TabSheet* tsControl = nullptr;
    qx::ui::Panel* sgControl = nullptr;
    std::vector<qx::ui::Panel*> Cells;
    qx::ui::PopupMenu* pmControl = nullptr;
    qx::ui::MenuItem* itemOn = nullptr;
    qx::ui::MenuItem* itemOff = nullptr;
    // "Текущее состояние".
    qx::ui::TabSheet* tsState = nullptr;
    std::array<qx::ui::CheckBox*, 7> cbLed{};
    qx::ui::CheckBox* cbStateLoadlMode = nullptr;
    // "Параметры устройства".
    qx::ui::TabSheet* tsParams = nullptr;
    qx::ui::ComboBox* cbBaudRate = nullptr;
    qx::ui::ComboBox* cbParity2 = nullptr;
    qx::ui::CheckBox* cbLocalMode = nullptr;
    qx::ui::CheckBox* cbClick = nullptr;
    qx::ui::CheckBox* cbPersist = nullptr;
    qx::ui::CheckBox* cbSoftMode = nullptr;
    qx::ui::Edit* edSoftTime = nullptr;
    qx::ui::Edit* edCode = nullptr;
    qx::ui::Button* btnReadParam = nullptr;
    qx::ui::Button* btnSetParam = nullptr;
    qx::ui::Timer* tmrScanState = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;

    // The controller this window shares.
    TqxPwr& Pwr() { return *pwr_; }

    void btnOpenClick();
    // A cell clicked: it becomes the current cell; with Extend the block
    // from the anchor to it is selected.
    void SelectCell(int Channel, bool Extend);
    int CurrentChannel() const { return current_; }
    // The channels of the selected block: columns left to right, rows top
    // to bottom.
    std::vector<int> SelectedChannels() const;
    void sgControlDblClick();
    void SwitchSelected(bool On);
    void LedClick();
    void btnReadParamClick();
    void btnSetParamClick();
    void tmrScanStateTimer();
    // Cells take their channels' states.
    void RepaintGrid();
    // Whether the pages are shown (after a successful open).
    bool PagesShown() const;

private:
    void buildGrid(int Rows);
    void showPages(bool Show);
    void setStatus(bool Online);

    std::shared_ptr<TqxPwr> pwr_;
    int anchor_ = 0;
    int current_ = 0;
    bool updating_ = false;
};

// Opens a new window on the controller, modeless.
void ShowPowerForm();
