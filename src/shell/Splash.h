#pragma once

// The splash window of the start-up, which doubles as the about box: the
// product name and version, the step of the start-up on its message label,
// and in the about box the id of the enterprise database and an OK button.

#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <cstdint>
#include <string>

class TfrmSplash : public qx::ui::Form {
public:
    explicit TfrmSplash(qx::ui::Component* owner = nullptr, bool AboutBox = false);
    std::string className() const override { return "TfrmSplash"; }

    qx::ui::Image* Image1 = nullptr;
    qx::ui::Label* lblName = nullptr;
    qx::ui::Label* lblVersName = nullptr;
    qx::ui::Label* lblVersion = nullptr;
    qx::ui::Label* lblVersionI = nullptr;
    qx::ui::Label* lblIdBase = nullptr;
    qx::ui::Label* msg = nullptr;
    qx::ui::Label* lblSQL = nullptr;
    qx::ui::Label* cxLabel1 = nullptr;
    qx::ui::Label* mdURLLabel1 = nullptr;
    qx::ui::Label* mdURLLabel2 = nullptr;
    qx::ui::Label* lblPhone = nullptr;
    qx::ui::Label* lblCopyR = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;

    bool IsAboutBox() const { return about_; }
    // The four parts of the program's version, and as text ("1.2.3.0").
    uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
    std::string VersionText() const;

    // Puts a step of the start-up on the message label and paints it at once.
    void ShowStep(const std::string& Text);

    void click() override;

protected:
    void doShow() override;

private:
    bool about_ = false;
};

// The start-up's splash window while it exists (freed by the start-up's end
// or by the about box).
TfrmSplash* SplashWindow();
// Creates the splash window when there is none ("frmSplash", at its designed place).
TfrmSplash* CreateSplashWindow();
// Frees the splash window; errors are ignored.
void FreeSplashWindow();

// The about box, shown modally with the id of the enterprise database; the
// start-up's splash window is freed first.
void ShowAboutForm(const std::string& IdBase);
