/*
 * Builds a form in code, from which a workstation saves the bonus server's address, registers
 * itself and tests the connection. Register and Ping both begin with saveAddress, which brings the
 * settings and the link from WorkstationBonusLink() to the typed address before the server is
 * called. Both report the outcome in one label, and Register also puts the station's name and
 * token into that shared link.
 */
#include "loyalty/BonusStation.h"

#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "loyalty/BonusClient.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "users/User.h"

using namespace qx::ui;

namespace {

constexpr std::string_view kSection = "КВАКСЕЛ_БОНУС";

// The user's computer name wins over the shop's own. Without a shop the name is empty and the
// station field starts blank.
std::string computerName() {
    if (!MainShop) return {};
    return MainShop->User ? MainShop->User->GetComputerName() : MainShop->ComputerName;
}

} // namespace

// Only a reference to Settings is kept, so the settings must outlive the form.
TfrmBonusStation::TfrmBonusStation(TcsCommonSetting& Settings, Component* owner)
    : TFormKart(owner), settings_(Settings) {
    setName("frmBonusStation");
    setCaption("Регистрация станции на сервере");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setBounds(0, 0, 470, 190);
    Label* a = add<Label>("lblAddress");
    a->setCaption("Адрес сервера");
    a->setBounds(8, 12, 120, 17);
    cmbAddress = add<ComboBox>("cmbAddress");
    cmbAddress->setBounds(130, 10, 320, 21);
    if (qx::devices::DriverRegistry::instance().simulatorsAllowed()) cmbAddress->addItem(kBonusSimulatorName);
    Label* s = add<Label>("lblStation");
    s->setCaption("Имя станции");
    s->setBounds(8, 42, 120, 17);
    edtStation = add<Edit>("edtStation");
    edtStation->setBounds(130, 40, 320, 21);
    lblResult = add<Label>("lblResult");
    lblResult->setBounds(8, 72, 442, 40);
    lblResult->setWordWrap(true);
    btnRegister = add<Button>("btnRegister");
    btnRegister->setCaption("Зарегистрировать");
    btnRegister->setBounds(8, 122, 140, 25);
    btnRegister->OnClick = [this](Component*) { Register(); };
    btnPing = add<Button>("btnPing");
    btnPing->setCaption("Проверить связь");
    btnPing->setBounds(156, 122, 140, 25);
    btnPing->OnClick = [this](Component*) { Ping(); };
    btnClose = add<Button>("btnClose");
    btnClose->setCaption("Закрыть");
    btnClose->setBounds(350, 122, 100, 25);
    btnClose->setModalResult(mr::Cancel);
    btnClose->setCancel(true);
    std::string address;
    settings_.ReadString(kSection, "BONUSSERVERURL", address, "", "Адрес сервера бонусной системы");
    cmbAddress->setText(address);
    edtStation->setText(computerName());
}

// False means only that the setting could not be written, and then the link keeps its former
// address. The stored value is read again first, so an unchanged address causes no write.
bool TfrmBonusStation::saveAddress() {
    const std::string address = Trim(cmbAddress->text());
    std::string stored;
    settings_.ReadString(kSection, "BONUSSERVERURL", stored, "", "Адрес сервера бонусной системы");
    if (stored != address && !settings_.WriteValue(kSection, "BONUSSERVERURL", address, "Адрес сервера бонусной системы"))
        return false;
    // Runs for an unchanged address too, since the link may hold another address than the
    // settings.
    WorkstationBonusLink().Address = address;
    return true;
}

// False does not always mean that the server refused: it also covers an address or a token that
// could not be stored.
bool TfrmBonusStation::Register() {
    if (!saveAddress()) return false;
    const std::string station = Trim(edtStation->text());
    TBonusServerLink& link = WorkstationBonusLink();
    link.Station = station;
    TBsStation client;
    client.Call("Register", {Variant(station)});
    if (client.ErrorCode() != 0) {
        lblResult->setCaption(client.ErrorMessage());
        return false;
    }
    // An empty TOKEN field becomes an empty string instead of being converted.
    const std::string token = client.GetField("TOKEN").isEmpty() ? std::string() : client.GetField("TOKEN").toString();
    link.Token = token;
    // The token is a password of the station: kept enciphered, never shown.
    std::string old;
    settings_.ReadPassword(kSection, "BONUSSTATIONTOKEN", old, "", "Ключ станции на сервере бонусной системы");
    TSettingRecord row;
    row.Section = std::string(kSection);
    row.VarName = "BONUSSTATIONTOKEN";
    row.VarNote = "Ключ станции на сервере бонусной системы";
    row.VarValue = token;
    row.VarType = skPassword;
    // A failed save is caught here because the server has already taken the station. The link
    // holds the new token by now, so only the stored copy is missing, and the message says so.
    try {
        settings_.SaveSettingRecord(row, false);
    } catch (const std::exception& e) {
        lblResult->setCaption("Станция зарегистрирована, но ключ станции не сохранен: " + std::string(e.what()));
        return false;
    }
    lblResult->setCaption("Станция \"" + station + "\" зарегистрирована на сервере");
    return true;
}

// The address is saved before the call, so it stays stored even when the server does not answer.
bool TfrmBonusStation::Ping() {
    if (!saveAddress()) return false;
    TBsStation client;
    client.Call("Ping", {});
    if (client.ErrorCode() != 0) {
        lblResult->setCaption(client.ErrorMessage());
        return false;
    }
    lblResult->setCaption("Связь есть. Сервер: " + client.GetField("NAME").toString() + ", версия " +
                          client.GetField("VERSION").toString());
    return true;
}

void ShowBonusStationSettings() {
    // The shop's settings come first, the global ones serve when there is no shop or it has none,
    // and without either no form is made.
    TcsCommonSetting* settings = MainShop && MainShop->csCommonSetting ? MainShop->csCommonSetting : csCommonSetting;
    if (!settings) {
        ShowError("Общие настройки не загружены");
        return;
    }
    auto card = makeForm<TfrmBonusStation>(*settings);
    card->showModal();
}
