#pragma once

// The enterprise chooser on screen: the list of enterprises, the check box
// "Всегда показывать при старте", OK and Cancel. The choice itself (which
// configurations are offered, what is remembered) is TcsSelectBase's; the
// window only shows a SelectBaseChoice and returns the answer.

#include "core/data/csSelectBase.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"

class TfrmSelectBase : public TFormKart {
public:
    explicit TfrmSelectBase(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmSelectBase"; }

    TcsCheckBox* chbAskAlways = nullptr;
    TqxCombobox* cmbBases = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // Puts the choice on the controls and reads the answer back.
    void SetChoice(const SelectBaseChoice& Choice);
    void GetChoice(SelectBaseChoice& Choice) const;

protected:
    void doShow() override;
};

// Shows the window for a choice; true on OK, with the answer in Choice.
bool ShowSelectBaseWindow(SelectBaseChoice& Choice);

// Makes the window the chooser's way of asking on screen; a run without a
// screen keeps the chooser's own default answer.
void InstallSelectBaseWindow(TcsSelectBase& Chooser);
