#pragma once

// The question box ("Ok" / "Отмена", "Один" / "Все" / "Отмена") and the
// general dialog whose buttons come from a button text (AnyDialog,
// AnyDialog2).

#include "core/data/csDialog.h"
#include "ui/base/FormKart.h"

#include <string>
#include <string_view>

class TfrmQuest : public TFormKart {
public:
    explicit TfrmQuest(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmQuest"; }
    QX_ANCESTRY(TfrmQuest, TFormKart)

    qx::ui::Panel* pnlTop = nullptr;
    qx::ui::Panel* pnlImg = nullptr;
    qx::ui::Image* Image2 = nullptr;
    qx::ui::Panel* pnlMsg = nullptr;
    qx::ui::Label* msg = nullptr;
    TBtnOk* BtnOk = nullptr;       // modal result 1
    TBtnOk* btn3 = nullptr;        // "Все", modal result 8
    TBtnCancel* BtnCancel = nullptr;  // modal result 2

    // Font from MessageFontSize, the CSBBALL glyph on btn3 and the focus on
    // the button chosen before showing (the first one otherwise).
    void FormShow();
    qx::ui::Watch<qx::ui::Control> FocusOnShow;

protected:
    // The box's own handling, before the handlers a caller assigns.
    void doShow() override;
};

// The click collector of the general dialogs: every generated button
// ("B_1", "B_2" ...) stores its number here and closes its form.
class TC_ButtonClick : public qx::ui::Component {
public:
    explicit TC_ButtonClick(qx::ui::Component* owner = nullptr) : Component(owner) {}
    std::string className() const override { return "TC_ButtonClick"; }
    QX_ANCESTRY(TC_ButtonClick, qx::ui::Component)
    // The pressed button's number; -1 until one is pressed.
    int Result = -1;
    void ButtonClick(qx::ui::Component* Sender);
};

// Helpers the question boxes share (the plain one and the one with a memo).

// The frame of a box window: caption "Внимание!", a dialog border, centred
// on the screen, with the given client size.
void SetUpBoxFrame(TFormKart& Form, int ClientWidth, int ClientHeight);
// The picture column at the left of Parent: a 55 wide borderless panel with
// the 45 x 45 picture "Image2" in it.
qx::ui::Panel* AddBoxImageColumn(qx::ui::Control& Parent, std::string_view PanelName, qx::ui::Image*& Picture);

// Places "Один" / "Все" / "Отмена" as one row centred in a form FormWidth wide.
void CentreOneAllCancel(int FormWidth, qx::ui::Button& Ok, qx::ui::Button& All, qx::ui::Button& Cancel);
// A generated button "B_<result>" of a general dialog in Parent, with the
// request button's caption, Cancel set when asked, and a click that Collector
// takes; its bounds are the caller's.
qx::ui::Button* AddDialogButton(qx::ui::Control& Parent, const DialogButton& Spec, bool Cancel,
                                TC_ButtonClick& Collector);

// Shows MessageBoxForm::Quest and QuestOneAllCancel boxes; returns the modal
// result (1, 8 or 2; 2 when closed by the close box).
int RunQuestBox(const MessageRequest& Request);
// Shows a general dialog (MessageBoxForm::AnyDialog or AnyDialog2) with the
// request's buttons; returns the pressed button's result, -1 when closed
// without a button.
int RunAnyDialog(const MessageRequest& Request);
int RunAnyDialog2(const MessageRequest& Request);
