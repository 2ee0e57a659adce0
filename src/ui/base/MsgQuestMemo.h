#pragma once

// The question box with a scrollable memo instead of a label, for texts of
// many lines, and the general dialog on it (AnyDialogMemo).

#include "core/data/csDialog.h"
#include "ui/base/FormKart.h"

#include <string>

class TfrmQuestMemo : public TFormKart {
public:
    explicit TfrmQuestMemo(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmQuestMemo"; }
    QX_ANCESTRY(TfrmQuestMemo, TFormKart)

    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Panel* Panel4 = nullptr;
    qx::ui::Image* Image2 = nullptr;
    qx::ui::Panel* Panel3 = nullptr;
    qx::ui::Memo* Memo = nullptr;
    qx::ui::Panel* Panel2 = nullptr;
    TBtnOk* BtnOk = nullptr;          // modal result 1
    TBtnOk* btn3 = nullptr;           // "Все", modal result 8
    TBtnCancel* BtnCancel = nullptr;  // modal result 2, Esc presses it

    qx::ui::Watch<qx::ui::Control> FocusOnShow;

protected:
    void doShow() override;
};

// Shows MessageBoxForm::QuestMemo and QuestOneAllCancelMemo boxes; returns
// the modal result (1, 8 or 2).
int RunQuestMemoBox(const MessageRequest& Request);
// Shows MessageBoxForm::AnyDialogMemo; the pressed button's result, -1 when
// closed without a button.
int RunAnyDialogMemo(const MessageRequest& Request);
