#pragma once

// The modal window in which a picture viewer is shown enlarged.

#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "ui/base/FormKart.h"
#include "ui/base/UnitFrameViewer.h"

#include <string>

// Centred on the screen, with OK and Cancel at the right of a bottom panel;
// the caller places the control to show in the client area. Every key goes
// to the viewer shown in it.
class TfrmShowPic : public qx::ui::Form {
public:
    explicit TfrmShowPic(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmShowPic"; }

    qx::ui::Panel* Panel1 = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;
    // The caption when the window was shown.
    std::string ShownCaption;

    // The viewer placed in the window, null when there is none.
    TcsFrameImageViewer* Viewer() const;
    void FormKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void FormKeyUp(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void FormKeyPress(char32_t& Key);
    void Exit1Click();
    void FormShow();

    void keyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift) override;
    void keyUp(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift) override;
    void keyPress(char32_t& Key) override;
    bool dialogKey(qx::ui::KeyCode Key, qx::ui::ShiftState Shift) override;

protected:
    void doShow() override;

private:
    void Panel1Resize();
};

// Shows the viewer enlarged in a TfrmShowPic with the caption, modally; the
// viewer goes back to its parent afterwards. Returns the modal result.
int ShowPictureModal(TcsFrameImageViewer& Viewer, const std::string& Caption);
