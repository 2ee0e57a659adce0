#pragma once

// The terminal exchange dialog "Работа с терминалом": the user picks one of
// the workstation's two data-collection terminals, loads what it collected
// (or clears its memory, or opens its settings), or pastes and types the
// lines by hand, and confirms. GetDataFromTerminal (its own header) runs it.
//
//   TfrmLink* f = app().createForm<TfrmLink>("");
//   f->SetTerminals({first, second});   // what is present
//   if (f->showModal() == mr::Ok) lines = f->Buffer;

#include "platform/ui/Form.h"

#include <string>
#include <vector>

class TcsTerminal;
class TBtnOk;
class TBtnCancel;
namespace qx::devices {
class DataTerminal;
}
namespace qx::ui {
class Button;
class ComboBox;
class StatusBar;
} // namespace qx::ui

// One terminal the dialog can work on: a device of the workstation, or the
// program's exchange terminal (a simulator, when the workstation describes
// none and simulators are switched on).
struct TLinkTerminal {
    TcsTerminal* Device = nullptr;
    qx::devices::DataTerminal* Exchange = nullptr;
    std::string Name() const;
    int Model() const;
    explicit operator bool() const { return Device || Exchange; }
};

class TfrmLink : public qx::ui::Form {
public:
    explicit TfrmLink(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmLink"; }

    // The lines loaded, pasted or typed.
    std::vector<std::string> Buffer;
    // The first and the second slot; the second may be empty.
    TLinkTerminal Terminal1, Terminal2;

    qx::ui::ComboBox* cmbModel = nullptr;
    qx::ui::Button *btnLoadData = nullptr, *btnClear = nullptr, *btnSetting = nullptr, *btnSave = nullptr,
                   *btnLoad = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel = nullptr;
    qx::ui::StatusBar* StatusBar = nullptr;

    // The slots and the model list: each present terminal's model name; none
    // gives the single item "Терминал не описан" and only hand-made lines.
    void SetTerminals(TLinkTerminal First, TLinkTerminal Second);
    // The slot the buttons work on: the second when the list's item is not
    // the first.
    TLinkTerminal& Chosen();

    void FormShow();
    void btnLoadDataClick();
    void btnClearClick();
    void btnSettingClick();
    void btnSaveClick();
    void btnLoadClick();
    void RefreshCount();

private:
    void enableActions(bool On);
    bool anyTerminal_ = false;
};

// The number of fields of a terminal line: its separators plus one, the
// separator being "," when the line has "," and no ";", else ";".
int TerminalLineFieldCount(const std::string& Line);
