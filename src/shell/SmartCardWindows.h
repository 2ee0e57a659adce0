#pragma once

// The PIN window "авторизация" of the card login.

#include "shell/SmartCard.h"
#include "platform/ui/Components.h"
#include "ui/base/FormKart.h"

#include <utility>

class TfLogin : public TFormKart {
public:
    TfLogin(qx::ui::Component* owner, TCSCardAuthorize& Controller);
    std::string className() const override { return "TfLogin"; }

    qx::ui::Memo* Memo1 = nullptr;
    qx::ui::Button* Button3 = nullptr;
    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Label *Label2 = nullptr, *Label1 = nullptr;
    qx::ui::Edit* edPIN = nullptr;
    qx::ui::Button *Button1 = nullptr, *Button2 = nullptr;
    qx::ui::Memo* Memo2 = nullptr;

    // Shows the controller's view.
    void Refresh();
    void Accept();

private:
    TCSCardAuthorize& c_;
    qx::ui::Timer* timer_ = nullptr;
};

// The PIN window as the controller's Execute: modal until the card is
// authorised or "выход".
bool RunCardPinWindow(TCSCardAuthorize& Controller);

// Installs the card step with the PIN window, reading the reader system's
// notifications from the message loop.
void InstallCardLoginWindows(TUser& User);
