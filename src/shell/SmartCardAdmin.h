#pragma once

// The smart-card administration: the administrator proves himself with his
// own card ("вход администратора"), then burns a new personal card, rewrites
// a card that has an owner, resets a card's PIN or binds an existing card to
// the account ("Администрирование смарт-карт"). The window hands the
// account's identifier back to its caller.

#include "platform/ui/Containers.h"
#include "shell/SmartCard.h"
#include "ui/base/FormKart.h"

class TqxSqlConnection;

// The administrator's login with his card: true with the administrator key
// (32 hexadecimal digits) read from his card.
bool AdminCardLogin(TPCSCConnector& Connector, TqxSqlConnection& Connection, const std::string& Pin,
                    std::string& AdminKey, std::string& ErrorText);

class TfCSAdminBurnLogin : public TFormKart {
public:
    TfCSAdminBurnLogin(qx::ui::Component* owner, TPCSCConnector& Connector, TqxSqlConnection& Connection);
    std::string className() const override { return "TfCSAdminBurnLogin"; }
    qx::ui::Edit *edPIN = nullptr, *edNewPIN1 = nullptr, *edNewPIN2 = nullptr;
    qx::ui::Button *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    std::string AdminKey;
    void Login();
    void ChangePin();

private:
    TPCSCConnector& pc_;
    TqxSqlConnection& conn_;
};

class TfCSAdminBurn : public TFormKart {
public:
    TfCSAdminBurn(qx::ui::Component* owner, TqxSqlConnection& Connection,
                  std::shared_ptr<qx::devices::CardReaderSystem> System = {});
    std::string className() const override { return "TfCSAdminBurn"; }

    std::string Guid;      // the account's identifier, set by the caller and returned
    std::string UserName;  // the account's name
    bool AdminLogged = false;
    std::string AdminKey;

    TPCSCConnector pc;
    TCard Card{pc};

    qx::ui::GroupBox* GroupBox1 = nullptr;
    qx::ui::Label* lbNewCard = nullptr;
    qx::ui::Memo* memoUserInfo_ = nullptr;
    qx::ui::Edit* edGUID_ = nullptr;
    qx::ui::Memo* memoUserInfo = nullptr;
    qx::ui::Edit* edPIN = nullptr;
    qx::ui::Button *bResetPIN = nullptr, *bAssign = nullptr, *bBurn = nullptr, *bClose = nullptr;

    bool AdminLogin();
    void CardInserted();
    void CardRemoved();
    void Assign();
    void Burn();
    // Writes a new PIN (from the PIN field) to a personal card; the stored
    // PIN is never shown.
    void ResetPin();

private:
    TqxSqlConnection& conn_;
    std::string serverValue(const std::string& Sql, const std::string& Argument);
};

// Installs the window as the user administration's smart-card action.
void InstallSmartCardAdministration();
