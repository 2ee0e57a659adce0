#pragma once

// `TcsFormDialog`: the empty dialog frame that scripts fill with their own
// controls on pnlTop and show, with "Ok" and "Отмена" at the bottom right.
// Ctrl+Enter in any of its controls presses "Ok"; the bottom bar shows the
// hint of the focused control.
//
//   F := TcsFormDialog.Create(Application);
//   E := TEdit.Create(F); E.Parent := F.pnlTop;
//   if F.ShowModal = mrOk then ...
//   F.Free;

#include "ui/base/csDialogForm.h"

class TFormLayout;

class TcsFormDialog : public TcsForm {
public:
    explicit TcsFormDialog(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsFormDialog"; }
    QX_ANCESTRY(TcsFormDialog, TcsForm)

    qx::ui::Panel* pnlTop = nullptr;
    qx::ui::Panel* pnlBottom = nullptr;
    qx::ui::Panel* pnlButton = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel = nullptr;
    TFormLayout* FormLayout = nullptr;

protected:
    void doCreate() override;
};
