#pragma once

// TfCitizenCLP521ZSearch "Поиск принтера CItizen CLP521Z": finds on which
// port and at which speed the label printer answers, checks a chosen pair,
// and sets the printer's own serial speed. It works on the driver of the
// workstation's label printer and leaves its port and speed as chosen.

#include "platform/ui/Form.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TqxCitizenCLP521Z;
class TcsEquipment;
namespace qx::ui {
class Button;
class ComboBox;
class GroupBox;
class Label;
class ListBox;
} // namespace qx::ui

// The speeds in the window's order.
const std::vector<std::string>& CLP521ZSearchBaudRates();

class TfCitizenCLP521ZSearch : public qx::ui::Form {
public:
    TfCitizenCLP521ZSearch(TqxCitizenCLP521Z& Printer, qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfCitizenCLP521ZSearch"; }

    qx::ui::Label* lStatus = nullptr;
    qx::ui::ListBox* clbCOMPorts = nullptr;  // ticked: selected
    qx::ui::ListBox* clbBauds = nullptr;
    qx::ui::Button* btSearch = nullptr;
    qx::ui::ComboBox* cbCOMPorts = nullptr;
    qx::ui::ComboBox* cbBauds = nullptr;
    qx::ui::Button* bCheck = nullptr;
    qx::ui::ListBox* lbFound = nullptr;
    qx::ui::Button* Button3 = nullptr;
    qx::ui::Button* Button33 = nullptr;
    qx::ui::Button* Button32 = nullptr;
    qx::ui::Button* Button34 = nullptr;

    // Lists these ports instead of the machine's.
    void SetPorts(const std::vector<std::string>& Ports);
    std::function<void()> ProcessMessages;

    bool bCheckClick();
    void btSearchClick();
    void lbFoundClick();
    void Button3Click();
    // Programs the printer's speed after a confirmation; true when the
    // printer answers at the new speed.
    bool ProgramSpeed(int Rate);

private:
    bool openChosen();
    TqxCitizenCLP521Z& printer_;
    // The port's and the speed's places of each found line (after the heading).
    std::vector<std::pair<int, int>> found_;
};

// From the equipment settings: the search on the workstation's label
// printer (made present when it is not).
void ShowCitizenCLP521ZSearch(TcsEquipment& Equipment);
