/*
 * Runs the weighing scale through an automation object chosen by Model. SetConnected creates and
 * opens the driver, ReadWeight queries it, and disconnect closes and frees it; connected_ turns
 * true only after the driver has accepted the opening call. The drivers report failure in two
 * ways: models 1, 2 and 5 through ResultCode, which is read after the call, models 3 and 4 by
 * raising an exception.
 */
#include "equipment/csScale.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "equipment/csScaner.h"

namespace {

std::unique_ptr<qx::devices::AutomationDriver> makeScaleDriver(const char* Name) {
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

// A scale not in use refuses to connect with a message and ignores a disconnect, so
// SetPresent(true) has to come first. Asking for the state it already has does nothing.
void TcsScale::SetConnected(bool Value) {
    if (!DeviceUse) {
        if (Value) ShowError("Ошибка при попытке получить данные с весов \rВесы не подключены");
        return;
    }
    if (Value == connected_) return;
    if (Value) connect();
    else disconnect();
}

// Returns nothing: driver failures it handles are shown in a box and leave connected_ false, so
// callers must look at that flag.
void TcsScale::connect() {
    const std::string port = portText();
    const int timeout = Params.Timeout;
    switch (Model) {
    case 1:
    case 2:
        try {
            Driver = makeScaleDriver("AddIn.Scale45");
        } catch (const std::exception& e) {
            ShowError(std::string("Не удалось создать объект \"AddIn.Scale45 весы Штрих\"!\r") + e.what());
            // With DeviceUse cleared, the next SetConnected(true) stops at its first check and
            // does not try to create the object again. Model 2 stays in use and can be retried.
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
            Driver = makeScaleDriver(Model == 3 ? "CasAD_AP_DB_EM.Scale" : "Cas_AD_AP.Scale");
        } catch (const std::exception& e) {
            ShowError(Model == 3 ? std::string("Не удалось создать объект \"CasAD_AP_DB_EM.Scale весы CAS AP\"!\r") + e.what()
                                 : std::string("Не удалось создать объект \"Cas_AD_AP.Scale весы CAS AP AD\"!"));
            return;
        }
        try {
            // Port "COM3" with a Timeout of 500 becomes Open(3, 500) on model 3 and Connect(3,
            // 500) on model 4.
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
            Driver = makeScaleDriver("AddIn.DrvSM");
        } catch (const std::exception& e) {
            ShowError(std::string("Не удалось создать объект \"AddIn.DrvSM весы Штрих-ВМ100М\"! \r") + e.what());
            DeviceUse = false;
            return;
        }
        // Connect gets no arguments on this model; Params.Port appears only in the error text.
        call("Connect");
        if (Driver->get("ResultCode").toInt() != 0) {
            ShowError("Ошибка при подключении весов\rМодель: Штрих-ВМ100М\rПорт: " + port + "\r" +
                      Driver->get("ResultCodeDescription").toString());
            Driver.reset();
            return;
        }
        connected_ = true;
        return;
    // An unknown model, the initial 0 included, gives no message here; ReadWeight then reports
    // that the scale is not connected.
    default:
        return;
    }
}

void TcsScale::disconnect() {
    // Cleared before the driver is called, so a driver that fails to close still leaves the scale
    // disconnected; the failure is logged and the object freed below.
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

// An empty scale may give 0 as well as an error, so a caller that must tell them apart passes
// Error. Error is written only on failure: clear it before the call.
double TcsScale::ReadWeight(std::string* Error) {
    auto fail = [Error](const std::string& Text, bool Warning = false) {
        if (Error) *Error = Text;
        else if (Warning) ShowWarning(Text);
        else ShowError(Text);
        return 0.0;
    };
    if (!connected_ || !Driver) {
        return fail(std::string(kScaleError) + "Весы не подключены");
    }
    try {
        switch (Model) {
        case 1:
        case 2:
            call("ReadWeight");
            if (Driver->get("ResultCode").toInt() == 0) return Driver->get("Weight").toFloat();
            return fail(kScaleError + Driver->get("ResultDescription").toString());
        case 3:
        case 4: {
            // The CAS scales often miss a request while the load settles.
            std::string why;
            // Up to three attempts with no pause between them; an exception from either the
            // request or the reading of Weight starts the next one. Only the last error's text is
            // shown.
            for (int attempt = 0; attempt < 3; ++attempt) {
                try {
                    call(Model == 3 ? "RequestWeight" : "UpdateOnlyWeight");
                    const double weight = Driver->get("Weight").toFloat();
                    // Model 4 answers in grams: 1250 becomes 1.25 kg.
                    return Model == 4 ? weight / 1000 : weight;
                } catch (const std::exception& e) {
                    why = e.what();
                }
            }
            return fail(std::string(kScaleError) + "Не удается прочитать данные\r" + why);
        }
        case 5:
            call("GetChannelStatus");
            if (Driver->get("ResultCode").toInt() == 0) return Driver->get("Weight").toFloat();
            return fail(kScaleError + Driver->get("ResultCodeDescription").toString());
        // Reached only when Model was changed to an unknown value after connecting.
        default:
            return fail(std::string(kScaleError) + "Не определен драйвер для весов", true);
        }
    } catch (const std::exception& e) {
        return fail(kScaleError + std::string(e.what()));
    }
}

void TcsScale::ShowSettings() {
    if (Model != 1 && Model != 2 && Model != 5) return;
    // The dialog belongs to the driver object, so a connection is made first, and it is left open
    // afterwards.
    if (!connected_) SetConnected(true);
    if (!Driver) return;
    try {
        call("ShowProperties");
    } catch (const std::exception& e) {
        ShowError(kScaleError + std::string(e.what()));
    }
}
