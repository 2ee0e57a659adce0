#pragma once

// "Добавление" / "Редактирование": the entry dialog of a watch, made for
// each use and shown modally.

#include "platform/ui/EditControls.h"
#include "ui/base/FormKart.h"

class TfrmAddWatch : public TFormKart {
public:
    explicit TfrmAddWatch(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmAddWatch"; }
    QX_ANCESTRY(TfrmAddWatch, TFormKart)

    qx::ui::Edit* edtwatch = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel = nullptr;

protected:
    void doShow() override;
};
