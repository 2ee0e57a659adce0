#pragma once

// The choice of an export format before a report is sent by e-mail. The
// report preview fills lbFormats, selects one, shows the form modally and
// reads the chosen index and chbPack.

#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"

#include <string>

class TfrmMailTo : public qx::ui::Form {
public:
    explicit TfrmMailTo(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmMailTo"; }
    QX_ANCESTRY(TfrmMailTo, qx::ui::Form)

    TcsPanel* csPanel2 = nullptr;
    qx::ui::Label* lblFormats = nullptr;
    qx::ui::ListBox* lbFormats = nullptr;
    TcsPanel* csPanel1 = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;
    TcsCheckBox* chbPack = nullptr;
};
