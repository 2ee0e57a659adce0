/*
 * Shows two lines of text to the buyer over a serial line, the ATOL driver or a Posiflex line,
 * with Model choosing the path. SetPresent makes the driver object and marks the display used,
 * SetConnected opens the line or enables the driver, and ShowLine, Clear and Init connect on
 * demand when that has not happened yet. Model and the port have to be set before
 * SetPresent(true), which picks the path from them. A failed connection or output ends in
 * SetPresent(false), after which ShowLine returns at once. With an injected driver the lines go
 * straight to it and only the flags are kept here.
 */
#include "equipment/csDisplay.h"
#include "equipment/CashDeskSettings.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/BarCodeScaner.h"
#include "equipment/csScaner.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Application.h"
#include "trade/core/Shop.h"

using qx::devices::DeviceError;

// TLineX

void TLineX::SetDriver(std::unique_ptr<qx::devices::AutomationDriver> Driver) {
    if (Driver.get() != driver_.get()) driver_ = std::move(Driver);
}

void TLineX::check() {
    // The driver reports about its last operation, so this has to run right after each call. A
    // code of -3 raises "-3: " and the driver's description; zero and positive codes pass.
    const int code = ResultCode();
    if (code < 0) throw EDisplayError(std::to_string(code) + ": " + ResultDescription());
}

void TLineX::SetDeviceEnabled(bool Value) {
    // Automation's boolean true is -1, not 1.
    driver_->set("DeviceEnabled", Variant(Value ? -1 : 0));
    check();
}

void TLineX::ClearText() {
    std::vector<Variant> none;
    driver_->call("ClearText", none);
    check();
}

void TLineX::CreateWindow(int Row, int Column, int Width, int Height, int VirtualWidth, int VirtualHeight) {
    std::vector<Variant> args{Variant(Row), Variant(Column), Variant(Width), Variant(Height), Variant(VirtualWidth),
                              Variant(VirtualHeight)};
    driver_->call("CreateWindow", args);
    check();
}

void TLineX::DisplayTextAt(int Row, int Column, int Attribute, const std::string& Text) {
    std::vector<Variant> args{Variant(Row), Variant(Column), Variant(Attribute), Variant(Text)};
    driver_->call("DisplayTextAt", args);
    check();
}

bool TLineX::ServerLoaded() {
    // The answer is taken before check() reads further properties, and is returned only when the
    // read itself did not fail.
    const bool loaded = driver_->get("ServerLoaded").toBool();
    check();
    return loaded;
}

int TLineX::ResultCode() { return static_cast<int>(driver_->get("ResultCode").toInt()); }

std::string TLineX::ResultDescription() { return driver_->get("ResultDescription").toString(); }

// TPosiflex_PD2600

TPosiflex_PD2600::~TPosiflex_PD2600() { line_.reset(); }

void TPosiflex_PD2600::SetActive(bool Value) {
    if (!Value) {
        line_.reset();
        return;
    }
    // The old line goes first: if opening raises, or the path is refused below, Active() is
    // already false.
    line_.reset();
    // The display is reached as the serial device of its USB adapter; a
    // name that is no device file means there is nothing to talk to here.
    if (!DriverPath.starts_with("/dev/")) {
        ShowError("Драйвер дисплея Posiflex не доступен в этой системе");
        return;
    }
    line_ = qx::devices::SerialPort::openShared(DriverPath, qx::devices::SerialSettings{});
}

bool TPosiflex_PD2600::WriteBytes(std::string_view S) {
    // Callers get false both for a line that is not open and for a failed write, so no DeviceError
    // leaves here.
    if (!line_) return false;
    try {
        line_->write(S);
        return true;
    } catch (const DeviceError&) {
        return false;
    }
}

bool TPosiflex_PD2600::SelectCyrillic() {
    SelectCodeTable(6);
    SelectCharset(0);
    return true;
}

// TcsDisplay

TcsDisplay::~TcsDisplay() {
    // An exception leaving a destructor would end the program, so it is logged instead.
    try {
        release();
    } catch (...) {
        LogSwallowedError("releasing the customer display");
    }
}

// Drops the drivers and this object's share of the port, and clears both flags with them, so the
// display never counts as connected with nothing behind it.
void TcsDisplay::release() {
    port_.reset();
    Driver.reset();
    Posiflex.reset();
    connected_ = false;
    DeviceUse = false;
}

void TcsDisplay::SetPresent(bool Value) {
    // Setting the same value again does nothing, so a changed Model or port takes effect only
    // after SetPresent(false) and then SetPresent(true).
    if (Value == DeviceUse) return;
    if (injected_) {
        DeviceUse = Value;
        connected_ = false;
        return;
    }
    if (!Value) {
        // Disconnecting comes before release(), because the ATOL branch of SetConnected still
        // calls the driver that release() destroys.
        if (connected_) SetConnected(false);
        release();
        return;
    }
    // A serial display opens nothing yet; its port is taken in SetConnected. A model that matches
    // none of the branches leaves DeviceUse false.
    if (serialModel()) {
        DeviceUse = true;
    } else if (atolModel()) {
        try {
            auto line = std::make_unique<TLineX>();
            line->SetDriver(qx::devices::DriverRegistry::instance().create("AddIn.Line45"));
            Driver = std::move(line);
            DeviceUse = true;
        } catch (const std::exception& e) {
            ShowError(std::string("Не удалось создать объект драйвера дисплея (Атол)!\r") + e.what());
            Driver.reset();
            DeviceUse = false;
        }
    } else if (Model == 4) {
        Posiflex = std::make_unique<TPosiflex_PD2600>();
        // The path is copied here, so a later change of Params.Port does not reach this object.
        Posiflex->SetDriverPath(Params.Port);
        DeviceUse = true;
    }
}

void TcsDisplay::fillDefaults() {
    struct Prefixes {
        const char* first;
        const char* second;
    };
    // Only empty strings are filled, so configured bytes win over these. Once filled they stay, so
    // a change of Model needs the strings set afresh, as LoadSettings does.
    const Prefixes p = Model == 2   ? Prefixes{"\x1b\x46\x41", "\x1b\x46\x42"}
                       : Model == 3 ? Prefixes{"\x04\x01\x43\x31\x44\x17", "\x04\x01\x43\x45\x58\x17"}
                                    : Prefixes{"\x1b\x51\x41", "\x1b\x51\x42"};
    if (InitString.empty()) InitString = "\x1b\x40";
    if (FirstLineString.empty()) FirstLineString = p.first;
    if (SecondLineString.empty()) SecondLineString = p.second;
}

void TcsDisplay::SetConnected(bool Value) {
    if (Value == connected_) return;
    if (injected_) {
        // An injected display counts as connected only while it is used and its driver says so
        // itself.
        connected_ = Value && DeviceUse && injected_->connected();
        return;
    }
    if (!DeviceUse) {
        connected_ = false;
        return;
    }
    if (atolModel()) {
        if (!Value) {
            // Cleared before the driver call: if that call raises, the SetPresent(false) that
            // follows in ShowLine does not try to disconnect a second time.
            connected_ = false;
            Driver->SetDeviceEnabled(false);
            return;
        }
        try {
            Driver->SetDeviceEnabled(true);
            if (Driver->ServerLoaded()) Driver->CreateWindow(0, 0, 20, 2, 20, 2);
            connected_ = true;
        } catch (const std::exception&) {
            // The reason is read while the driver still exists, since SetPresent(false) below
            // destroys it. Reading it can raise as well, and then that error's text is shown.
            std::string why;
            try {
                why = Driver->ResultDescription();
            } catch (const std::exception& e) {
                why = e.what();
            }
            ShowError("Ошибка подключения дисплея покупателя (Драйвер дисплея Атол):\r\r" + why);
            connected_ = false;
            SetPresent(false);
        }
        return;
    }
    if (Model == 4) {
        if (!Value) {
            connected_ = false;
            return;
        }
        try {
            Posiflex->SetActive(true);
            connected_ = Posiflex->Active();
            // An unusable path has already shown its own box and raises nothing, so here the
            // display is only switched off.
            if (!connected_) SetPresent(false);
        } catch (const std::exception& e) {
            ShowError(std::string("Ошибка подключения дисплея покупателя (Posiflex PD-2600):\r\r") + e.what());
            connected_ = false;
            SetPresent(false);
        }
        return;
    }
    if (!serialModel()) return;
    if (!Value) {
        // Only our share of the line goes: a port the scanner still uses
        // stays open for its codes.
        port_.reset();
        connected_ = false;
        return;
    }
    fillDefaults();
    try {
        // Without a scanner object or its port, the display falls back to opening a port of its
        // own.
        if (PortIsScaner && Scaner && Scaner->Port) {
            // The scanner's line keeps the scanner's settings while it is open.
            if (!Scaner->Port->Opened()) Scaner->Port->Open(Params.Port, Params.BaudRate);
            port_ = Scaner->Port->Line();
        } else {
            qx::devices::SerialSettings line;
            // A speed of 0 or less, the state before any settings are read, opens the port at
            // 9600.
            line.baudRate = Params.BaudRate > 0 ? Params.BaudRate : 9600;
            port_ = qx::devices::SerialPort::openShared(Params.Port, line);
        }
    } catch (const DeviceError&) {
        // A failed opening and a scanner without a line both end as an empty port_, reported once
        // below.
        port_.reset();
    }
    if (!port_) {
        ShowError("Ошибка подключения дисплея:\rпорт - " + Params.Port + " занят или не существует");
        SetPresent(false);
        return;
    }
    // Set before Init(), which would otherwise find the display unconnected and call SetConnected
    // again without end.
    connected_ = true;
    Init();
}

void TcsDisplay::writePort(const std::string& Bytes) {
    if (!port_) throw DeviceError("port closed");
    port_->write(Bytes);
}

void TcsDisplay::Init() {
    if (!DeviceUse) {
        ShowWarning("Дисплей отключен");
        return;
    }
    if (!connected_) {
        // A serial display greets as it connects.
        SetConnected(true);
        // For a serial display SetConnected has already run Init, so going on would greet twice.
        if (serialModel() || !connected_) return;
    }
    // A failed setup is only logged; the ShowLine calls below meet a broken line themselves and
    // report it.
    try {
        if (Model == 0) writePort(InitString);
        if (Model == 4) {
            Posiflex->Reset();
            Posiflex->SelectCyrillic();
        }
    } catch (const std::exception&) {
        LogSwallowedError("setting the customer display up");
    }
    const TCashDeskSettings* settings = Settings;
    if (!settings && MainShop) settings = &MainShop->Service<TCashDeskSettings>();
    const TCashDeskSettings defaults;
    ShowLine((settings ? *settings : defaults).KPM_FreeDisplayText1, 1);
    ShowLine((settings ? *settings : defaults).KPM_FreeDisplayText2, 2);
}

void TcsDisplay::Clear() {
    if (!DeviceUse) {
        ShowWarning("Дисплей отключен");
        return;
    }
    if (!connected_) SetConnected(true);
    if (!connected_) return;
    // Unlike in ShowLine, a failure here leaves the display switched on and shows no box.
    try {
        if (Model == 0) writePort("\x1b\x40\x0c");
        else if (atolModel()) Driver->ClearText();
        else if (Model == 3) writePort("\x04\x01\x43\x17");
        else if (Model == 4) {
            Posiflex->Reset();
            Posiflex->SelectCyrillic();
        }
    } catch (const std::exception&) {
        LogSwallowedError("clearing the customer display");
    }
}

void TcsDisplay::ShowLine(const std::string& Text, int Line) {
    if (injected_) {
        injected_->showLine(Line, Text);
        return;
    }
    if (!DeviceUse) return;
    if (Line != 1 && Line != 2) {
        ShowWarning("Значение номера строки должно быть 1 или 2");
        return;
    }
    if (!connected_) SetConnected(true);
    if (!connected_) return;
    // Filled before each output, so the handler can name the path that failed.
    std::string failure;
    try {
        if (atolModel()) {
            failure = "Ошибка вывода строки на дисплей покупателя (Драйвер дисплея Атол)";
            Driver->DisplayTextAt(Line - 1, 0, 0, PadRightStr(qx::devices::firstChars(Text, 20), 20, " "));
        } else if (Model == 4) {
            failure = "Ошибка вывода строки на дисплей покупателя (Posiflex PD-2600)";
            const bool moved = Line == 1 ? Posiflex->CursorUp() && Posiflex->CarriageReturn()
                                         : Posiflex->LineFeed() && Posiflex->CarriageReturn();
            if (!moved || !Posiflex->WriteBytes(AnsiToOemStr(Text))) throw DeviceError("write failed");
        } else {
            failure = "Ошибка вывода строки на дисплей покупателя (Порт: " + Params.Port + ")";
            writePort((Line == 1 ? FirstLineString : SecondLineString) + AnsiToOemStr(Text) + "\x0d");
        }
    } catch (const std::exception&) {
        // While the program is ending no box is opened, and the display's state is left as it is.
        if (qx::ui::app().terminated()) return;
        ShowError(failure);
        // Guarded on its own, so that SetPresent(false) below runs even when disconnecting fails.
        try {
            if (connected_) SetConnected(false);
        } catch (const std::exception&) {
            LogSwallowedError("disconnecting the customer display after a failed line");
        }
        SetPresent(false);
    }
}
