#include "equipment/csScale.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "equipment/csScaner.h"

namespace {

std::unique_ptr<qx::devices::AutomationDriver> scaleMakeDriver(const char* Name) {
    return qx::devices::DriverRegistry::instance().create(Name);
}

const char* const kScaleError = "Ошибка при работе с весами: \r";

} // namespace

TcsScale::~TcsScale() {
    try {
        if (connected_) SetConnected(false);
    } catch (...) {
        LogSwallowedError("disconnecting the scale");
    }
}

std::string TcsScale::portText() const { return Params.Port; }

int TcsScale::portNumber() const { return PortNumberOf(Params.Port); }

Variant TcsScale::call(const char* Method, std::vector<Variant> Args) { return Driver->call(Method, Args); }

void TcsScale::SetConnected(bool Value) {
    if (!DeviceUse) {
        if (Value) ShowError("Ошибка при попытке получить данные с весов \rВесы не подключены");
        return;
    }
    if (Value == connected_) return;
    if (Value) connect();
    else disconnect();
}

void TcsScale::connect() {
    const std::string port = portText();
    const int timeout = Params.Timeout;
    switch (Model) {
    case 1:
    case 2:
        try {
            Driver = scaleMakeDriver("AddIn.Scale45");
        } catch (const std::exception& e) {
            ShowError(std::string("Не удалось создать объект \"AddIn.Scale45 весы Штрих\"!\r") + e.what());
            if (Model == 1) DeviceUse = false;
            return;
        }
        Driver->set("DeviceEnabled", Variant(true));
        if (Driver->get("ResultCode").toInt() != 0) {
            ShowError(kScaleError + Driver->get("ResultDescription").toString());
            Driver.reset();
            return;
        }
        connected_ = true;
        return;
    case 3:
    case 4: {
        try {
            Driver = scaleMakeDriver(Model == 3 ? "CasAD_AP_DB_EM.Scale" : "Cas_AD_AP.Scale");
        } catch (const std::exception& e) {
            ShowError(Model == 3 ? std::string("Не удалось создать объект \"CasAD_AP_DB_EM.Scale весы CAS AP\"!\r") + e.what()
                                 : std::string("Не удалось создать объект \"Cas_AD_AP.Scale весы CAS AP AD\"!"));
            return;
        }
        try {
            call(Model == 3 ? "Open" : "Connect", {Variant(portNumber()), Variant(timeout)});
            connected_ = true;
        } catch (const std::exception& e) {
            ShowError("Ошибка при подключении весов\rПорт: " + port + "\r" + e.what());
            Driver.reset();
        }
        return;
    }
    case 5:
        try {
            Driver = scaleMakeDriver("AddIn.DrvSM");
        } catch (const std::exception& e) {
            ShowError(std::string("Не удалось создать объект \"AddIn.DrvSM весы Штрих-ВМ100М\"! \r") + e.what());
            DeviceUse = false;
            return;
        }
        call("Connect");
        if (Driver->get("ResultCode").toInt() != 0) {
            ShowError("Ошибка при подключении весов\rМодель: Штрих-ВМ100М\rПорт: " + port + "\r" +
                      Driver->get("ResultCodeDescription").toString());
            Driver.reset();
            return;
        }
        connected_ = true;
        return;
    default:
        return;
    }
}

void TcsScale::disconnect() {
    connected_ = false;
    if (!Driver) return;
    try {
        if (Model == 3) call("Close");
        else if (Model == 4) call("Disconnect");
        else Driver->set("DeviceEnabled", Variant(false));
    } catch (const std::exception&) {
        LogSwallowedError("disconnecting the scale's driver");
    }
    Driver.reset();
}

double TcsScale::ReadWeight() {
    if (!connected_ || !Driver) {
        ShowError(std::string(kScaleError) + "Весы не подключены");
        return 0;
    }
    try {
        switch (Model) {
        case 1:
        case 2:
            call("ReadWeight");
            if (Driver->get("ResultCode").toInt() == 0) return Driver->get("Weight").toFloat();
            ShowError(kScaleError + Driver->get("ResultDescription").toString());
            return 0;
        case 3:
        case 4: {
            // The CAS scales often miss a request while the load settles.
            std::string why;
            for (int attempt = 0; attempt < 3; ++attempt) {
                try {
                    call(Model == 3 ? "RequestWeight" : "UpdateOnlyWeight");
                    const double weight = Driver->get("Weight").toFloat();
                    return Model == 4 ? weight / 1000 : weight;
                } catch (const std::exception& e) {
                    why = e.what();
                }
            }
            ShowError(std::string(kScaleError) + "Не удается прочитать данные\r" + why);
            return 0;
        }
        case 5:
            call("GetChannelStatus");
            if (Driver->get("ResultCode").toInt() == 0) return Driver->get("Weight").toFloat();
            ShowError(kScaleError + Driver->get("ResultCodeDescription").toString());
            return 0;
        default:
            ShowWarning(std::string(kScaleError) + "Не определен драйвер для весов");
            return 0;
        }
    } catch (const std::exception& e) {
        ShowError(kScaleError + std::string(e.what()));
        return 0;
    }
}

void TcsScale::ShowSettings() {
    if (Model != 1 && Model != 2 && Model != 5) return;
    if (!connected_) SetConnected(true);
    if (!Driver) return;
    try {
        call("ShowProperties");
    } catch (const std::exception& e) {
        ShowError(kScaleError + std::string(e.what()));
    }
}
