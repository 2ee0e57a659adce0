#pragma once

// The account card "Редактирование учетной записи": shows and collects the
// values of one row of Users (group or user, name, closed, login code, a
// new password typed twice, the database login the account connects
// under). The card writes nothing itself: its caller reads the controls and
// the state after OK and stores the row, or, for one's own code and
// password, hands them to TUser::ChangeOwnLogin. Its one database access is
// the test that the code is not used by another account.
//
// Passwords are stored as salted hashes, so the card asks for a new
// password twice and never shows a stored one. In the own-login mode it
// also asks for the current password, which TUser checks before changing
// anything.

#include "users/User.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class TqxSqlConnection;

// Whether another account (any row but AccountId) already has the code. The
// code is bound as a parameter, so a quote in it is only text.
bool UserCodeTaken(TqxSqlConnection& Connection, std::string_view Code, int AccountId);

// The database login of an account as the card shows it.
struct TDbLoginValues {
    std::string UserName, RoleName, Password;
    friend bool operator==(const TDbLoginValues&, const TDbLoginValues&) = default;
};

// The card's logic apart from its controls.
class TEditUserModel {
public:
    // ---- set by the caller ----
    int AccountId = 0;  // 0 for a new account
    // "DB_USERNAME", "DB_ROLENAME", "DB_USERPASS"; read back after OK.
    std::map<std::string, std::string> Params;

    // ---- state ----
    std::string CodeAtShow;
    TDbLoginValues DbAtShow;
    // A new password was typed twice alike and accepted.
    bool PasswordConfirmed = false;
    // OK found the database login changed (the new values are in Params).
    bool ParamsChanged = false;

    // Remembers the code and the database login as they are shown.
    void Shown(std::string_view Code);
    // The index of Name among Items, adding it when it is missing and
    // AddMissing is set; -1 for an empty name or one that may not be added.
    static int ItemFor(std::vector<std::string>& Items, const std::string& Name, bool AddMissing);

    // What the group box changes on the card.
    struct GroupLayout {
        std::string NameCaption;
        bool CodePanel, GroupPickers, BasePanel;
    };
    static GroupLayout ForGroup(bool IsGroup);

    // A new password leaving its confirmation edit.
    enum class Entry { EmptyRefused, Mismatch, Accepted };
    Entry ConfirmPassword(std::string_view Password, std::string_view Confirmation);
    // Whether leaving the code edit with this text asks for a new password.
    bool CodeNeedsPassword(std::string_view Code) const;
    // The database password leaving its confirmation edit; anything but
    // Accepted puts back the password of the showing.
    Entry ConfirmDbPassword(std::string_view Password, std::string_view Confirmation) const;
    // OK: every value of the database login that differs from the showing
    // goes into Params and sets ParamsChanged.
    void ApplyOk(const TDbLoginValues& Now);
};

class TfrmEditUser : public TFormKart {
public:
    explicit TfrmEditUser(qx::ui::Component* owner = nullptr, std::string DataBaseName = {});
    std::string className() const override { return "TfrmEditUser"; }

    TEditUserModel Model;
    // The connection of the code test; the main connection when empty.
    std::string DataBaseName;

    TcsCheckBox* chbStatus = nullptr;
    qx::ui::GroupBox* pnlName = nullptr;
    TcsCheckBox* chbIsGroup = nullptr;
    qx::ui::Label* lblName = nullptr;
    TcsTextEdit* edtName = nullptr;
    // The group whose rights the account takes, the groups whose functions
    // it performs, the user whose interface settings it uses and the
    // branches where it may work.
    qx::ui::Label *Label2 = nullptr, *Label4 = nullptr, *Label3 = nullptr, *lblListIdFilial = nullptr;
    TcsPanelCode* csPanelCode1 = nullptr;
    TcsPanelFewCode* pcfListIdGroup = nullptr;
    TcsPanelCode* pcProfile = nullptr;
    TcsPanelFewCode* pfcListIdFilial = nullptr;
    qx::ui::GroupBox* pnlCode = nullptr;
    qx::ui::Label* lblOldPassword = nullptr;  // own-login mode only
    TcsTextEdit* edtOldPass = nullptr;
    qx::ui::Label* lblCode = nullptr;
    TcsTextEdit* edtCode = nullptr;
    qx::ui::Button* BitBtn1 = nullptr;
    qx::ui::Label *lblPassword = nullptr, *lblPassword2 = nullptr;
    TcsTextEdit *edtPass1 = nullptr, *edtPass2 = nullptr;
    qx::ui::GroupBox* pnlBase = nullptr;
    qx::ui::Label *Label1 = nullptr, *Label7 = nullptr, *Label5 = nullptr, *Label6 = nullptr;
    TqxCombobox* edtBaseName = nullptr;
    TqxCombobox* edtRoleName = nullptr;
    qx::ui::Button* BitBtn2 = nullptr;
    TcsTextEdit *edtBasePass = nullptr, *edtBasePassConfirm = nullptr;
    qx::ui::Panel* pnlButtons = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // The own-login mode: the current password is asked above the code.
    void SetAskCurrentPassword(bool Ask);
    bool AskCurrentPassword() const { return askCurrent_; }

    // The database login as the controls show it now.
    TDbLoginValues DbLoginNow() const;
    // The new password to store once PasswordConfirmed is set: trimmed, as
    // the login trims what is typed.
    std::string NewPassword() const;

    // The group box's rule; runs whenever the box changes.
    void ApplyGroupRule();
    // The buttons "Изменить пароль": open the password edits.
    void OpenPasswordEdits();
    void OpenDbPasswordEdits();

    bool closeQuery() override;

protected:
    void doShow() override;

private:
    // Stacks the visible panels and sizes the window to them.
    void arrange();
    void passwordConfirmLeft();
    void codeLeft();
    void dbPasswordConfirmLeft();
    void setPasswordRows(bool Visible, bool Relayout = true);
    void setDbPasswordRows(bool Visible);

    bool askCurrent_ = false;
};

// Installs the card as the own-login card of TUser ("Изменение
// регистрационной информации"). The running program calls it once at start.
void InstallOwnLoginCard();
// Login codes being saved are claimed through the business object, so that
// two workstations saving one code take turns.
void InstallUserCodeClaim();
// The own-login card itself: true on OK with a confirmed new password, the
// change filled in.
bool RunOwnLoginCard(TUser& User, OwnLoginChange& Change);
