#pragma once

// The login dialog "Регистрация пользователя": the code and the password of
// the user, handed to TUser::CheckLogin on OK. Beside the two edits it has a
// digit keypad for touch screens, the keyboard-layout flag and the choice of
// the look-and-feel skin, stored in the user's look-and-feel profile.
//
// An account that has no password yet (a new database's ADMIN) takes the
// first password typed at its login; the dialog then shows a confirmation
// edit and logs in only when both entries agree, so a slip of the finger
// cannot lock the administrator out.
//
// One dialog is one attempt: it closes after OK whether or not the check
// passed, and the caller makes a new one for the next attempt. The password
// is never prefilled, logged or written into a profile.

#include "users/User.h"
#include "ui/base/FormKart.h"
#include "ui/base/LoadLocalUserProfile.h"
#include "ui/base/VirtualNumKeyboard.h"
#include "ui/base/csMaskEdit.h"

#include "platform/ui/Components.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Keyboard layout

// Layout names as the keyboard-layout flag knows them.
inline constexpr std::string_view EnglishKeyboardLayout = "00000409";
inline constexpr std::string_view RussianKeyboardLayout = "00000419";

// Messages that tell a window the input language is changing or has changed.
inline constexpr int WM_INPUTLANGCHANGEREQUEST = 0x50;
inline constexpr int WM_INPUTLANGCHANGE = 0x51;

// Where the active layout comes from: the screen side installs a source
// (the input method's locale, through KeyboardLayoutOfLocale); without one
// the layout is unknown.
using KeyboardLayoutSource = std::function<std::string()>;
KeyboardLayoutSource SetKeyboardLayoutSource(KeyboardLayoutSource Source);
// The active layout's name ("00000409"), empty when unknown.
std::string ActiveKeyboardLayout();
// The layout name of a locale name ("ru_RU", "en-US", "ru"): Russian and
// English are known, every other locale gives an empty name.
std::string KeyboardLayoutOfLocale(std::string_view LocaleName);

// What the flag shows for a layout: the image of the flag list (-1 none) and
// the hint.
struct TLayoutIndicator {
    int ImageIndex = -1;
    std::string Hint;
};
TLayoutIndicator LayoutIndicator(std::string_view LayoutName);

// The login code prefilled from the environment variable "$QUAXELUSER$",
// trimmed; empty when unset.
std::string LoginCodeFromEnvironment();

// ---------------------------------------------------------------------------
// The dialog's logic

// Whether skins can be offered: they need the skins file beside the program.
bool SkinsAvailable(const LocalProfilePaths& Paths);

class TLoginDialogModel {
public:
    TLoginDialogModel(TUser& User, LocalProfilePaths Paths);

    TUser& User;
    const LocalProfilePaths Paths;

    // ---- window geometry (client sizes, scaled to the screen) ----
    // The height the skin panel adds: 70 scaled when skins are available, else 0.
    int SkinPanelHeight = 0;
    int Width = 0, Height = 0;
    // The height of the top panel with the edits (grows with the confirmation row).
    int TopHeight = 0;
    bool PropertyVisible = false;  // the panel with the skin choice and the lower keys
    bool PropertyDown = false;     // the skin button stays down while its panel is open
    bool ConfirmVisible = false;   // the confirmation row of a first password

    // The keypad picture: the wide window with all keys, or back.
    void ToggleKeypad();
    // The skin button: opens the skin panel, or closes it (and the keypad).
    void ToggleSkinPanel();
    void SetConfirmVisible(bool Visible);

    // ---- skins ----
    // "Отключено" followed by the skin names; only "Отключено" without skins.
    std::vector<std::string> SkinItems;
    int SkinIndex = 0;
    // Switches the chosen skin on, or skins off for "Отключено", a missing
    // skins file or a skin that cannot be loaded.
    void ChooseSkin(int Index);

    // ---- activation ----
    // The first activation starts a new login: the owner is logged out of
    // his previous state. Later activations (after a message box) keep what
    // the check has already set.
    void Activated();

    // ---- keys ----
    enum class Field { Code, Password, Confirm, Other };
    enum class EnterAction { FocusPassword, FocusConfirm, FocusOk, ClickOk };
    // Enter in an edit: from the code to the password, from the password
    // (to the confirmation of a first password, else) to OK, which it presses.
    EnterAction Enter(Field From) const;

    // ---- OK ----
    // After leaving the code edit: shows the confirmation row when the
    // account still needs its first password, hides it otherwise. True when
    // the row was opened now.
    bool CodeLeft(std::string_view Code);
    enum class OkOutcome {
        Close,           // the check ran; the dialog closes
        StayInPassword,  // keep the dialog open, focus the password
        StayInConfirm,   // keep the dialog open, focus the confirmation
        Retype,          // the entries differ: clear both, focus the password
    };
    OkOutcome Ok(std::string_view Code, std::string_view Password, std::string_view Confirm);

private:
    int confirmExtra() const;
    void resize(bool Wide);
    bool activated_ = false;
};

// ---------------------------------------------------------------------------
// The form

class TUserPasswordDlg : public TFormKart {
public:
    TUserPasswordDlg(TUser& Owner, LocalProfilePaths Paths = DefaultLocalProfilePaths());
    std::string className() const override { return "TUserPasswordDlg"; }

    TLoginDialogModel Model;

    qx::ui::Panel* pnlTop = nullptr;
    qx::ui::Label* lblBaseCaption = nullptr;  // shows the top panel's caption
    qx::ui::Panel* csPanel1 = nullptr;
    qx::ui::Image* Image1 = nullptr;
    qx::ui::Label *cxLabel1 = nullptr, *cxLabel2 = nullptr, *cxLabelConfirm = nullptr;
    TcsTextEdit *Code = nullptr, *Password = nullptr, *PasswordConfirm = nullptr;
    // The digit keys come from the program's keypad; its own panel stays
    // hidden and its digits are spread over the dialog's two panels.
    TNumKeyBoard* NumKeyBoard = nullptr;
    TNumKeyButton *btn_0 = nullptr, *btn_1 = nullptr, *btn_2 = nullptr, *btn_3 = nullptr, *btn_4 = nullptr,
                  *btn_5 = nullptr, *btn_6 = nullptr, *btn_7 = nullptr, *btn_8 = nullptr, *btn_9 = nullptr;
    qx::ui::Panel* csPanel4 = nullptr;
    qx::ui::Image* imgLang = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;
    qx::ui::ToolButton* btnProperty = nullptr;
    qx::ui::Panel* pnlProperty = nullptr;
    qx::ui::Panel* csPanel3 = nullptr;
    qx::ui::Label* cxLabel3 = nullptr;
    TqxCombobox* cmbSkin = nullptr;
    qx::ui::ImageList* ImageList1 = nullptr;

    // Puts the owner's BaseCaption (the enterprise name) on the top panel.
    void SetBaseCaption(std::string_view Caption);
    // Reads the active layout and shows its flag and hint.
    void CheckLayoutAndCaps();

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void handleMessage(Message& msg) override;
    void activate() override;

protected:
    void doCreate() override;
    void doShow() override;

private:
    // Applies the model's geometry and visibility to the controls.
    void applyLayout();
    TLoginDialogModel::Field fieldOf(const qx::ui::Control* c) const;
    void focus(qx::ui::Control* c);
    void okClick();
};

// Installs the dialog as TUser's login dialog. The running program calls it
// once before the first login; the paths are those of the look-and-feel
// profile the dialog saves a chosen skin to.
void InstallLoginDialog(LocalProfilePaths Paths = DefaultLocalProfilePaths());
