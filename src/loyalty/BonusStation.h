#pragma once

// TfrmBonusStation "Регистрация станции на сервере": the address of the
// bonus server (the simulator's name offered while device simulators are
// on) and the station's name; "Зарегистрировать" registers the station and
// keeps the server's token as a password setting, never shown; "Проверить
// связь" asks the server's name and version.

#include "ui/base/FormKart.h"

#include <string>

namespace qx::ui {
class ComboBox;
class Edit;
class Label;
} // namespace qx::ui
class TcsCommonSetting;

class TfrmBonusStation : public TFormKart {
public:
    explicit TfrmBonusStation(TcsCommonSetting& Settings, qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmBonusStation"; }

    // True when the server took the station.
    bool Register();
    bool Ping();

    qx::ui::ComboBox* cmbAddress = nullptr;
    qx::ui::Edit* edtStation = nullptr;
    qx::ui::Button* btnRegister = nullptr;
    qx::ui::Button* btnPing = nullptr;
    qx::ui::Button* btnClose = nullptr;
    qx::ui::Label* lblResult = nullptr;

private:
    bool saveAddress();
    TcsCommonSetting& settings_;
};

// Section 372: the card, modal.
void ShowBonusStationSettings();
