#pragma once

// The small dialog that waits for one bar code: scanned (the scanner's
// handler writes it and presses Ok) or typed.

#include "ui/base/FormKart.h"

#include <string>

class TfrmWaitBarCode : public TFormKart {
public:
    explicit TfrmWaitBarCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmWaitBarCode"; }

    qx::ui::Edit* edtBarcode = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel = nullptr;

    // The scanner's handler while the dialog waits.
    void ScanerBarCode(std::string& BarCode);
};
