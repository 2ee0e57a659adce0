/*
 * Drives a cash register through a driver object whose properties and methods are addressed by
 * name: values are put as properties, a method is called, and its result code is read back. Kind
 * selects the branch in nearly every method, because the drivers name and report things
 * differently. SetPresent creates the driver and SetConnected opens the link; a receipt then runs
 * through OpenCheck, row registration, RegisterPayments and CloseCheck. CheckResult turns a code
 * into a message, and paperLoop repeats a command after paper runs out. The simulator at the end
 * writes the same operations to a journal instead.
 */
#include "equipment/csCash.h"

#include "core/data/CommonUtil.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/PaperEof.h"
#include "equipment/csDisplay.h"
#include "equipment/csScaner.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/ui/DisplayControls.h"
#include "platform/value/DateTime.h"
#include "platform/value/FieldText.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using qx::devices::AutomationDriver;
using qx::devices::DeviceError;

namespace {

// Said wherever the cashier's password is needed and not set.
const char* const kNoCashierPassword =
    "Укажите в настройке параметров кассы пароль кассира (\"Настройка\" > \"Настройка параметров внешнего "
    "оборудования\" > страница \"Касса\" > \"Пароль кассира\")";

const char* const kLineBreak = "\r\n";
const char* const kCashError = "Ошибка в работе ККМ ";
// How long a busy register (code 80) is asked again, and how often.
constexpr int64_t kBusyLimitMs = 30000;
// With this pause the 30000 ms limit allows about 30 repeats, fewer when the driver call itself
// takes time.
constexpr int64_t kBusyPauseMs = 1000;

// The first Count characters (UTF-8) of Text, and the rest.
std::string firstChars(const std::string& Text, size_t Count) {
    size_t at = 0;
    for (size_t n = 0; n < Count && at < Text.size(); ++n) {
        // One lead byte is taken, then the continuation bytes (10xxxxxx) after it, so the cut
        // never splits a character. For "Чек" and a Count of 2 the result is 4 bytes long.
        ++at;
        while (at < Text.size() && (static_cast<unsigned char>(Text[at]) & 0xC0) == 0x80) ++at;
    }
    return Text.substr(0, at);
}

// Skips by the byte length of the first First characters. A First beyond the end gives an empty
// string.
std::string charsFrom(const std::string& Text, size_t First) { return Text.substr(firstChars(Text, First).size()); }

size_t charCount(const std::string& Text) { return static_cast<size_t>(Utf8Length(Text)); }

// Width is counted in characters, not bytes, so Cyrillic text lines up. Text that is already wide
// enough comes back uncut.
std::string padLeft(const std::string& Text, size_t Width) {
    const size_t n = charCount(Text);
    return n >= Width ? Text : std::string(Width - n, ' ') + Text;
}

// The number after the port name's first three characters, 1 when none.
int comNumber(const std::string& Port) {
    const std::string rest = charsFrom(Port, 3);
    // "COM3" gives 3. A bare "COM", or a name with anything but digits after the third character,
    // gives 1.
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) return 1;
    return std::atoi(rest.c_str());
}

// The code is the position in the table: 9600 gives 2 and 115200 gives 6. For a speed outside the
// table the result is -1, and SetConnected then leaves the driver's BaudRate as it is.
int shtrihSpeedCode(int BaudRate) {
    const int speeds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int i = 0; i < 7; ++i)
        if (speeds[i] == BaudRate) return i;
    return -1;
}

} // namespace

// Cuts by characters, so a text of 45 characters gives pieces of 20, 20 and 5. A non-empty rest
// yields at least one byte, which guarantees that the loop ends; an empty text gives no pieces.
std::vector<std::string> ReceiptTextPieces(const std::string& Text) {
    std::vector<std::string> pieces;
    std::string rest = Text;
    while (!rest.empty()) {
        const std::string piece = firstChars(rest, 20);
        pieces.push_back(piece);
        rest = rest.substr(piece.size());
    }
    return pieces;
}

// Expects digits. The number is padded with zeros to 12 places, or cut to its last 12, and a check
// digit is added. "123" becomes 000000000123; the weighted sum is 1*3 + 2*1 + 3*3 = 14, the check
// digit is 10 - 4 = 6, and the result is 0000000001236. The outer % 10 turns a 10 into 0 when the
// sum is a multiple of ten.
std::string Ean13OfNumber(const std::string& Number) {
    std::string code = Trim(Number);
    if (code.size() < 12) code = std::string(12 - code.size(), '0') + code;
    code = code.substr(code.size() - 12);
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (code[i] - '0') * (i % 2 ? 3 : 1);
    return code + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Falls back to the code when the name is blank. SizePrintStr is filled from the register's line
// width in SetConnected; at zero or below the text is not cut.
std::string TCheckRow::GetPrintName() const {
    const std::string name = Trim(Name);
    const std::string printed = name.empty() ? Trim(Code) : name;
    return SizePrintStr > 0 ? firstChars(printed, static_cast<size_t>(SizePrintStr)) : printed;
}

// The default check answers false while there is no shop or no user. It is a replaceable function,
// and SetMode tests that it is set before asking it.
TcsCash::TcsCash() {
    UserHasRight = [](int Code) { return MainShop && MainShop->User && MainShop->User->HasRight(3, Code); };
}

TcsCash::~TcsCash() = default;

// The row is stored as name, quantity and price joined by commas, so commas inside the name are
// turned into spaces to keep the fields apart.
void TcsCash::AddPendingRow(const std::string& Name, Currency Price, double Quantity) {
    std::string name = Name;
    std::replace(name.begin(), name.end(), ',', ' ');
    const double q = std::round(Quantity * 10000) / 10000;
    PendingRows.push_back(name + "," + qx::db::formatNumber("0.###", q) + "," + Price.toFixed(2));
}

// ------------------------------------------------------------ driver calls

Variant TcsCash::get(const char* Property) { return Driver->get(Property); }

// Neither get, put nor call tests Driver, so a caller must have made sure that it is set.
void TcsCash::put(const char* Property, const Variant& Value) { Driver->set(Property, Value); }

// Runs a driver method and returns its result code. For kind 5 the code is the method's own return
// value, and it is kept in SP101Result because ResultCode has nowhere else to read it from. The
// other kinds report through resultCode().
int TcsCash::call(const char* Method, std::vector<Variant> Args) {
    const int64_t started = Clock->nowMs();
    for (;;) {
        // The driver may write into its arguments, as GetStatus shows, so each attempt starts from
        // a fresh copy.
        std::vector<Variant> args = Args;
        const Variant result = Driver->call(Method, args);
        if (Kind == 5) {
            SP101Result = static_cast<int>(result.asIntOr(0));
            return SP101Result;
        }
        const int code = Driver->resultCode();
        // A register still printing the last command answers "busy": it is
        // asked again for a while, then the caller gets the code.
        if (Kind != 4 || code != 80 || Clock->nowMs() - started >= kBusyLimitMs) return code;
        waitMs(kBusyPauseMs);
    }
}

void TcsCash::waitMs(int64_t Ms) {
    // The deadline is fixed once and the remaining time is worked out anew on each pass, so a wait
    // that returns early does not shorten the pause.
    const int64_t until = Clock->nowMs() + Ms;
    while (Clock->nowMs() < until) Clock->waitReady(-1, 0, until - Clock->nowMs());
}

std::string TcsCash::DefaultPassword() { return Driver ? get("DefaultPassword").toString() : std::string(); }

std::string TcsCash::DefaultAdminPassword() { return Driver ? get("DefaultAdminPassword").toString() : std::string(); }

// -------------------------------------------------------- creating, connecting

void TcsCash::createDriver(const char* ProgId, const char* Failure) {
    // The outcome is passed on through DeviceUse, not through an exception. A missing driver is
    // reported once per object, since SetPresent may be called repeatedly; other failures are
    // reported each time.
    try {
        Driver = qx::devices::DriverRegistry::instance().create(ProgId);
    } catch (const DeviceError&) {
        // No driver on this system: said once, the register stays unused.
        if (!reportedUnavailable_) ReportError("Драйвер ККМ " + KindName + " не доступен в этой системе");
        reportedUnavailable_ = true;
        DeviceUse = false;
        return;
    } catch (const std::exception& e) {
        ReportError(std::string(Failure) + (Kind == 5 ? "" : std::string(kLineBreak) + e.what()));
        DeviceUse = false;
        return;
    }
    DeviceUse = true;
}

// Creates or drops the driver and leaves the outcome in DeviceUse. Switching on does more than
// create the object: it can enumerate logical registers and runs CheckShifts, which connects to
// the device and may set its clock.
void TcsCash::SetPresent(bool Value) {
    if (!Value) {
        Driver.reset();
        DeviceUse = false;
        connected_ = false;
        return;
    }
    // A driver left from an attempt that ended with DeviceUse false is dropped, so that a new one
    // is created below.
    if (!DeviceUse) Driver.reset();
    const char* failure = nullptr;
    const char* progId = nullptr;
    if (isAtol()) {
        progId = qx::devices::kAtolProgId;
        failure = "Не удалось создать объект драйвера ККМ АТОЛ! ";
    } else if (Kind == 4) {
        progId = qx::devices::kShtrihProgId;
        failure = "Не удалось создать объект драйвера ККМ Штрих-ФР-Ф! ";
    } else if (Kind == 5) {
        progId = qx::devices::kSp101ProgId;
        failure = "Не удалось создать объект драйвера ККМ СП101-ФРК!";
    } else {
        Driver.reset();
        DeviceUse = false;
        return;
    }
    // A driver made for another kind is not this kind's.
    if (Driver && Driver->driverName() != progId) Driver.reset();
    if (!Driver) {
        // Another kind may have been set: its line width is asked anew.
        LineWidth = 0;
        createDriver(progId, failure);
    }
    // Kind 5 takes no part in the enumeration and the shift check below.
    if (!DeviceUse || Kind == 5) return;
    try {
        if (IsSeveralDevices) {
            DeviceCount = static_cast<int16_t>(get(isAtol() ? "DeviceCount" : "LdCount").asIntOr(1));
            EnumDevices();
        } else {
            DeviceCount = 1;
            DeviceSerials.clear();
        }
        CheckShifts();
    } catch (const std::exception& e) {
        // An exception while the device is being questioned drops the driver again, so the caller
        // finds either a questioned driver or none.
        ReportError(std::string(failure) + kLineBreak + e.what());
        Driver.reset();
        DeviceUse = false;
    }
}

// Success is read from connected_, as nothing is returned. LastMessage is cleared first, so
// afterwards it holds a text from this attempt or nothing.
void TcsCash::SetConnected(bool Value) {
    LastMessage.clear();
    if (!Value) {
        if (Driver && isAtol()) put("DeviceEnabled", Variant(false));
        if (Driver && Kind == 4) call("Disconnect");
        connected_ = false;
        return;
    }
    std::string failure;
    if (Driver && isAtol()) {
        put("DeviceEnabled", Variant(true));
        CasherPassword = emptyPasswordDefault(CasherPassword);
    } else if (Driver && Kind == 4) {
        // With several logical registers the port, speed and timeout stay as the driver has them;
        // just the password is put.
        if (!IsSeveralDevices) {
            put("ComNumber", Variant(comNumber(Params.Port)));
            // A speed of 0 stands for "not set" and is taken as 9600, which gives code 2.
            const int speed = shtrihSpeedCode(Params.BaudRate == 0 ? 9600 : Params.BaudRate);
            if (speed >= 0) put("BaudRate", Variant(speed));
            put("Timeout", Variant(Params.Timeout));
        }
        CasherPassword = emptyPasswordDefault(CasherPassword);
        // A password that is no number escapes to the caller.
        put("Password", Variant(std::stoi(CasherPassword)));
        try {
            call("Connect");
        } catch (const std::exception& e) {
            ReportError(std::string("Ошибка подключения к кассе ") + kLineBreak + GetErrorText() + kLineBreak + e.what());
            failure = e.what();
        }
    } else if (Driver && Kind == 5) {
        call("Connect", {Variant(comNumber(Params.Port))});
        call("Init", {Variant(TDateTime::now())});
        // For kind 5 GetStatus returns the device state, not an error code. A state other than 0
        // right after Init is ended with BreakReceipt before new work starts.
        if (GetStatus() != 0) call("BreakReceipt");
    }
    if (Kind <= 0) {
        ReportError("Ошибка в настройке оборудования. Не указана модель ККМ (\"Настройка\" > \"Настройка параметров "
                    "внешнего оборудования\" > страница \"Касса\" > \"Модель\")");
        connected_ = false;
    } else if (!Driver) {
        // Not used: the driver's absence was said when it was looked for.
        connected_ = false;
    } else if (ResultCode() != 0) {
        ReportError(std::string("Ошибка инициализации кассы ") + kLineBreak + GetErrorText() + kLineBreak + failure);
        connected_ = false;
    } else {
        connected_ = true;
    }
    if (Driver) {
        // The width is asked after connected_ is settled, because GetLineWidth can call the driver
        // and so replace the result code tested above. A width of 0 leaves the row's former limit
        // in place.
        const int width = GetLineWidth();
        if (width > 0) Row.SizePrintStr = width;
    }
}

void TcsCash::Reconnect(bool Value) {
    // Several ATOL registers are connected one by one, each under its own index, and the index
    // that was active before is then restored. Everything else is a plain SetConnected.
    if (Value && isAtol() && IsSeveralDevices && Driver) {
        const int active = LogicalDeviceIndex;
        for (int i = 0; i < DeviceCount; ++i) {
            SetDeviceIndex(i);
            SetConnected(true);
        }
        SetDeviceIndex(active);
        return;
    }
    SetConnected(Value);
}

// A non-blank password is returned exactly as given, spaces included. A blank one is reported but
// does not stop the work: the driver's default is used, so LastMessage can be filled even though
// the connection succeeds.
std::string TcsCash::emptyPasswordDefault(const std::string& Password) {
    if (!Trim(Password).empty()) return Password;
    // No password of the maker is kept here: the driver knows its own.
    ReportError(kNoCashierPassword);
    return DefaultPassword();
}

// ------------------------------------------------------------------ results

int TcsCash::ResultCode() {
    // Zero here does not prove that a register answered, so code that cares must test Driver
    // separately, as SetConnected does before it asks for the code.
    if (!Driver) return 0;
    if (isAtol() || Kind == 4) return Driver->resultCode();
    if (Kind == 5) return SP101Result;
    return 0;
}

std::string TcsCash::GetErrorText() {
    if (Driver && isAtol()) return get("ResultDescription").toString();
    if (Driver && Kind == 4) return get("ResultCodeDescription").toString();
    if (Driver && Kind == 5) {
        // Goes straight to the driver and not through call(), which would overwrite SP101Result
        // with the answer of this very request.
        std::vector<Variant> args{Variant(SP101Result)};
        return Driver->call("GetErrorMesageRU", args).toString();
    }
    ReportError("Метод \"ResultDescription\" не поддерживается для кассы " + KindName);
    return {};
}

// connected_ is cleared before the handler runs, so the handler already finds the register
// disconnected.
void TcsCash::connectionError() {
    connected_ = false;
    if (OnCashConnectionError) OnCashConnectionError(*this);
}

// Reports the outcome of the last driver call and returns its code, 0 when there is nothing to
// report. With Mode 1 the paper-out codes come back without a message, because paperLoop deals
// with them; LastError is filled in that case too.
int TcsCash::CheckResult(int Mode) {
    // The code is taken before anything else, since the recovery calls below change what the
    // driver reports.
    int code = ResultCode();
    if (code == 0) return 0;
    LastError = GetErrorText();
    if (isAtol()) {
        // The same code is tested in paperLoop's paperOut; the two places, like the lists for
        // kinds 4 and 5 below, must stay in step or the retry stops working.
        if (Mode == 1 && code == -3807) return code;
        // These two codes get the driver's description of the rejected parameter added to the
        // message.
        if (code == -12 || code == -6) {
            ReportError(kCashError + std::string(kLineBreak) + LastError + kLineBreak +
                        get("BadParamDescription").toString());
        } else if (code == -1) {
            if (OnCashConnectionError) connectionError();
            else {
                connected_ = false;
                ReportError(kCashError + std::string(kLineBreak) + LastError);
            }
        } else {
            ReportError(kCashError + std::string(kLineBreak) + LastError);
        }
    } else if (Kind == 4) {
        if (Mode == 1 && (code == 88 || code == 107 || code == 108)) return code;
        if (code == 88) {
            call("ContinuePrint");
        } else if (code == 115) {
            // The code alone does not settle the cause, so the state is asked. Mode 3 means that
            // the shift has run over 24 hours; in another mode the code is returned without a
            // message.
            call("GetECRStatus");
            if (get("ECRMode").asIntOr(0) == 3)
                ReportError(kCashError + std::string(kLineBreak) + "Смена превысила 24 часа. Необходимо снять Z отчет.");
        } else if (code == -1 && Mode == 0) {
            // Connect is repeated for as long as the operator agrees and the link stays lost. In
            // queue mode AskConnectionLost answers 2, so the loop ends on its first pass. After a
            // retry the returned code is that of Connect.
            while (code == -1) {
                if (AskConnectionLost() != 1) {
                    connectionError();
                    break;
                }
                call("Connect");
                code = ResultCode();
            }
            if (code == 0) LastError.clear();
        } else if (code == -1) {
            connectionError();
        } else {
            ReportError(kCashError + std::string(kLineBreak) + LastError + ". Код ошибки: " + std::to_string(code));
        }
    } else if (Kind == 5) {
        if (Mode == 1 && code == 8) return code;
        // The boxes go to the log in queue mode, as every other text here.
        if (code == -1) connectionError();
        else if (code == 10)
            ReportError(kCashError + std::string(kLineBreak) + "Смена превысила 24 часа. Необходимо снять Z отчет.");
        else
            ReportError(kCashError + std::string(kLineBreak) + LastError);
    }
    return code;
}

// LastMessage is kept in both modes. In queue mode the text goes to the log and no box opens, so
// unattended work does not stop to wait for an answer.
void TcsCash::ReportError(const std::string& Text) {
    LastMessage = Text;
    if (IsQueueMode) {
        if (QueueLog) QueueLog(Text);
        return;
    }
    ShowError(Text);
}

// Unlike ReportError it leaves LastMessage alone.
void TcsCash::warn(const std::string& Text) {
    if (IsQueueMode) {
        if (QueueLog) QueueLog(Text);
        return;
    }
    ShowWarning(Text);
}

void TcsCash::connectIfUsed() {
    if (DeviceUse && Driver && !connected_) SetConnected(true);
}

// std::stoi throws when the text does not start with a number, and that exception reaches the
// caller. Leading zeros are dropped: "0030" is put as 30.
void TcsCash::putShtrihPassword(const std::string& Password) { put("Password", Variant(std::stoi(Password))); }

// Returns 1 to try again, 2 when the operator refuses and 0 in queue mode, where nobody can be
// asked. paperLoop goes on at 1 alone. A refusal also marks the connection as lost.
int TcsCash::AskPaperOut() {
    if (IsQueueMode) {
        ReportError("В ККМ закончилась бумага!");
        return 0;
    }
    auto form = qx::ui::makeForm<TfrmPaperEof>(nullptr);
    const int result = form->showModal() == qx::ui::mr::Ok ? 1 : 2;
    if (result == 2) connectionError();
    return result;
}

// Uses the paper form with another text and answers 1 for a retry, otherwise 2. Marking the
// connection as lost is left to CheckResult.
int TcsCash::AskConnectionLost() {
    if (IsQueueMode) {
        ReportError("Ошибка связи с ККМ");
        return 2;
    }
    auto form = qx::ui::makeForm<TfrmPaperEof>(nullptr);
    form->Msg->setText("Ошибка связи с ККМ\r" + PaperEofHint());
    return form->showModal() == qx::ui::mr::Ok ? 1 : 2;
}

// The meaning depends on the kind. For ATOL and kind 4 it is the result code, where 0 means the
// request succeeded; for kind 5 it is the state the driver writes into the third argument, such as
// the 18 and 19 tested in OpenCheck. Without a driver it is -1.
int TcsCash::GetStatus() {
    if (!Driver) return -1;
    if (isAtol()) return call("GetStatus");
    if (Kind == 4) return call("GetECRStatus");
    if (Kind == 5) {
        std::vector<Variant> args(3);
        Variant result = Driver->call("GetStatus", args);
        // The request bypasses call(), so the result code has to be stored here for ResultCode and
        // CheckResult.
        SP101Result = static_cast<int>(result.asIntOr(0));
        return static_cast<int>(args[2].asIntOr(0));
    }
    return -1;
}

int TcsCash::GetLineWidth() {
    // A found width is kept until SetPresent creates another driver. A width of 0 does not count
    // as found and is asked again next time.
    if (LineWidth > 0) return LineWidth;
    int width = 0;
    if (Driver && isAtol()) {
        width = static_cast<int>(get("CharLineLength").asIntOr(0));
        // The property may still be empty before the first status request, so the status is asked
        // once and the property read again.
        if (width == 0) {
            call("GetStatus");
            width = static_cast<int>(get("CharLineLength").asIntOr(0));
        }
        // Model 30 is set to 40 characters whatever the driver reported.
        if (get("UModel").asIntOr(0) == 30) width = 40;
    } else if (Driver && Kind == 4) {
        switch (get("UModel").asIntOr(0)) {
        case 0: case 1: case 4: case 8: width = 36; break;
        case 2: width = 24; break;
        case 3: width = 20; break;
        case 6: width = 32; break;
        case 7: case 14: width = 50; break;
        case 9: width = 48; break;
        default: width = 40; break;
        }
    } else if (Kind == 5) {
        width = 34;
    }
    LineWidth = width;
    return width;
}

// -------------------------------------------------------- logical registers

void TcsCash::SetDeviceIndex(int Index) {
    if (!IsSeveralDevices) return;
    // The index is remembered even without a driver. It must be put into the driver before EnumLD
    // and SetActiveLD, which get no argument and work on the property.
    LogicalDeviceIndex = static_cast<int16_t>(Index);
    if (Driver && isAtol()) {
        put("CurrentDeviceIndex", Variant(Index));
    } else if (Driver && Kind == 4) {
        put("LDIndex", Variant(Index));
        call("EnumLD");
        call("SetActiveLD");
    } else {
        ShowError("Для данной модели ККМ не реализована подержка нескольких устройств");
    }
}

void TcsCash::lookUpSubject(const std::string& Serial) {
    try {
        // Writes to the last entry of DeviceSubjects, so EnumDevices must have appended this
        // register's entry first. With no matching row, an id of 0 or less, or a failed query the
        // entry stays empty.
        const qx::db::Value id = SelectOneValue(DatabaseName, "Select IdSubject from KKM_List where NOMERKKM = :Serial",
                                                {{"Serial", qx::db::Value(Serial)}});
        if (!id.isNull() && id.asInt64() > 0) DeviceSubjects.back() = std::to_string(id.asInt64());
    } catch (const std::exception&) {
    }
}

void TcsCash::EnumDevices() {
    if (!Driver) return;
    // The loop below moves the driver's index, so the present one is saved here and put back at
    // the end.
    const int remembered = static_cast<int>(get(isAtol() ? "CurrentDeviceIndex" : "LdIndex").asIntOr(0));
    DeviceSerials.clear();
    DeviceSubjects.clear();
    for (int i = 0; i < DeviceCount; ++i) {
        // Both lists keep one entry per logical register, so that a
        // subject's position is its register's index even when a register
        // before it failed or has no subject.
        DeviceSerials.emplace_back();
        DeviceSubjects.emplace_back();
        if (isAtol()) {
            put("CurrentDeviceIndex", Variant(i));
            // An exception from one register, for instance over a password that is no number, must
            // not end the enumeration; the status request below decides whether this register
            // counts as failed.
            try {
                SetConnected(true);
            } catch (const std::exception&) {
            }
        } else if (Kind == 4) {
            put("LDIndex", Variant(i));
            call("EnumLD");
            call("SetActiveLD");
            SetConnected(true);
        }
        if (GetStatus() != 0) {
            ShowError("Ошибка ККМ " + std::string(kLineBreak) + GetErrorText());
            // Numbered from one: index 0 is stored as 1. When several registers fail, the last one
            // remains.
            if (isAtol() && IsSeveralDevices) FailedDeviceNumber = i + 1;
        } else {
            DeviceSerials.back() = get("SerialNumber").toString();
            if (!DeviceSerials.back().empty()) lookUpSubject(DeviceSerials.back());
        }
        // The connection is closed before the index moves on to the next register.
        SetConnected(false);
    }
    if (isAtol()) put("CurrentDeviceIndex", Variant(remembered));
    else if (Kind == 4) {
        put("LDIndex", Variant(remembered));
        call("EnumLD");
        call("SetActiveLD");
    }
    LogicalDeviceIndex = static_cast<int16_t>(remembered);
}

bool TcsCash::SelectDeviceBySubject(int IdSubject) {
    const std::string id = std::to_string(IdSubject);
    // The position found is used directly as the register's index, which relies on EnumDevices
    // keeping one entry per register. Empty entries cannot match a number's text, and of two
    // registers with the same subject the first wins.
    const auto it = std::find(DeviceSubjects.begin(), DeviceSubjects.end(), id);
    if (it == DeviceSubjects.end()) return false;
    const int index = static_cast<int>(it - DeviceSubjects.begin());
    LogicalDeviceIndex = static_cast<int16_t>(index);
    if (Driver && isAtol()) {
        put("CurrentDeviceIndex", Variant(index));
    } else if (Driver && Kind == 4) {
        put("LDIndex", Variant(index));
        call("EnumLD");
        call("SetActiveLD");
    } else {
        ShowError("Для данной модели ККМ не реализована поддержка нескольких устройств");
    }
    return true;
}

// ------------------------------------------------------------ clock, modes

void TcsCash::CheckShifts() {
    if (!Driver) return;
    // Visits each logical register and has its clock set if no shift is open. The active index is
    // saved because the visit moves it.
    const int active = LogicalDeviceIndex;
    const int count = IsSeveralDevices ? DeviceCount : 1;
    for (int i = 0; i < count; ++i) {
        // The handler sits inside the loop so that a register that throws does not keep the next
        // ones from being checked.
        try {
            if (IsSeveralDevices) SetDeviceIndex(i);
            SetConnected(true);
            if (!connected_) continue;
            const int status = isAtol() ? call("GetStatus") : Kind == 4 ? call("GetECRStatus") : -1;
            const bool open = get(isAtol() ? "SessionOpened" : "IsFMSessionOpen").asFlag();
            // An open shift keeps its clock untouched, and so does a register whose status request
            // failed.
            if (status == 0 && !open) SetDateTime(DefaultPassword());
        } catch (const std::exception&) {
        }
    }
    if (IsSeveralDevices) SetDeviceIndex(active);
}

// Sets the register's clock from the computer's and normally ends disconnected, so whoever needs
// the register afterwards must connect again, as OpenCheck does.
void TcsCash::SetDateTime(const std::string& Password) {
    if (DeviceUse && !connected_) SetConnected(true);
    if (!connected_ || !Driver) return;
    if (MainShop && MainShop->User) {
        // Failing to log the action must not keep the clock from being set.
        try {
            MainShop->User->WriteDocAction(0, 0, 345, "ККМ", "Установка даты и времени ККМ", 0);
        } catch (const std::exception&) {
        }
    }
    // Taken once, so that the date and the time sent belong to the same moment even around
    // midnight.
    const TDateTime now = TDateTime::now();
    int hour = 0, minute = 0, second = 0, msec = 0;
    now.decodeTime(hour, minute, second, msec);
    if (isAtol()) {
        // The clock is set in mode 4, and the register is returned to mode 0 afterwards.
        if (SetMode(4, Password) != 0) return;
        call("GetStatus");
        auto sameTime = [&] {
            // Up to two seconds of difference counts as equal, within the same minute: 12:00:59
            // against 12:01:01 does not. The fallback values lie outside the valid range, so a
            // missing reading counts as different.
            return get("Hour").asIntOr(-1) == hour && get("Minute").asIntOr(-1) == minute &&
                   std::abs(get("Second").asIntOr(-100) - second) <= 2;
        };
        const bool sameDate = get("Day").asIntOr(0) == now.day() && get("Month").asIntOr(0) == now.month() &&
                              get("Year").asIntOr(0) == now.year();
        if (!sameDate || !sameTime()) {
            put("Day", Variant(now.day()));
            put("Month", Variant(now.month()));
            put("Year", Variant(now.year()));
            // The date is sent when either part differs; the time follows if the date was accepted
            // and the time itself is off.
            if (call("SetDate") == 0 && !sameTime()) {
                put("Hour", Variant(hour));
                put("Minute", Variant(minute));
                put("Second", Variant(second));
                call("SetTime");
            }
        }
        SetMode(0, DefaultPassword());
    } else if (Kind == 4) {
        put("Password", Variant(std::stoi(emptyPasswordDefault(Password))));
        put("Time", Variant(TDateTime(now.timePart())));
        if (call("SetTime") != 0) call("CheckResultCode", {Variant(0)});
        put("Date", Variant(now.datePart()));
        if (call("SetDate") != 0) call("CheckResultCode", {Variant(0)});
        // The date is confirmed in a separate call, which has to follow SetDate.
        if (call("ConfirmDate") != 0) call("CheckResultCode", {Variant(0)});
    } else if (Kind == 5) {
        call("SetDate", {Variant(now)});
    }
    SetConnected(false);
}

// A password that was given wins for every mode. Otherwise modes 3, 4 and 6 get the
// administrator's default and the rest the ordinary one.
std::string TcsCash::modePassword(int Mode, const std::string& Password) {
    if (!Trim(Password).empty()) return Password;
    return Mode == 3 || Mode == 4 || Mode == 6 ? DefaultAdminPassword() : DefaultPassword();
}

// Switches the mode on ATOL registers and returns the driver's code. For other kinds nothing is
// switched and the result is 0; kind 4 still gets the message about a blank password.
int TcsCash::SetMode(int Mode, const std::string& Password) {
    if (!isAtol() && Kind != 4) return 0;
    if (Trim(Password).empty()) ReportError(kNoCashierPassword);
    const std::string password = modePassword(Mode, Password);
    if (!isAtol() || !Driver) return 0;
    put("Password", Variant(password));
    put("Mode", Variant(Mode));
    int code = call("SetMode");
    if (code == -3822 && Mode != 3) {
        // The shift has run over 24 hours: no Z report is printed unless a
        // user who may print one says so.
        const bool yes = !IsQueueMode && UserHasRight && UserHasRight(342) &&
                         AskQuestion("Внимание!", "Смена превысила 24 часа. Снять Z-отчет?");
        // The nested call cannot ask again, because the question is limited to modes other than 3.
        // After the report the mode first wanted is requested once more, and its code replaces the
        // old one.
        if (yes && SetMode(3, password) == 0) {
            put("Password", Variant(password));
            put("ReportType", Variant(1));
            call("Report");
            put("Password", Variant(password));
            put("Mode", Variant(Mode));
            code = call("SetMode");
        }
    }
    CheckResult(0);
    return code;
}

void TcsCash::ShowProperties() {
    if (Driver && (isAtol() || Kind == 4)) call("ShowProperties");
}

void TcsCash::ShowRowOnDisplay(const std::string& Prefix) {
    if (NoDisplayEcho || !Owner || !Owner->Display || !Owner->Display->DeviceUse) return;
    TcsDisplay& display = *Owner->Display;
    if (!display.GetConnected()) display.SetConnected(true);
    const std::string s = Prefix + Row.Name;
    // Quantity and price are read back from the driver where it has them as properties; kind 5
    // takes them as call arguments, so there the row is used.
    const double quantity = Driver && Kind != 5 ? get("Quantity").asDouble() : Row.Quantity;
    const double price = Driver && Kind != 5 ? get("Price").asDouble() : Row.Price.toDouble();
    const std::string q = qx::db::formatNumber("0.###", quantity) + "*" + qx::db::formatNumber("0.00", price);
    std::string line2;
    if (charCount(s) <= 20) {
        line2 = padLeft(q, 20);
    } else {
        // The display line holds 20 characters, two of which go to ". ". With a q of 7 characters
        // the name's second part gets 18 - 7 = 11; q is then padded to 18 - 11 = 7, and 11 + 2 + 7
        // makes 20. A longer q leaves less room for the name, down to none.
        const int room = 18 - static_cast<int>(charCount(q));
        const std::string r = Trim(firstChars(charsFrom(s, 20), room > 0 ? static_cast<size_t>(room) : 0));
        const int width = 18 - static_cast<int>(charCount(r));
        line2 = r + ". " + padLeft(q, width > 0 ? static_cast<size_t>(width) : 0);
    }
    display.ShowLine(firstChars(s, 20), 1);
    display.ShowLine(line2, 2);
}

void TcsCash::SetTypeClose(int Type) {
    if (Type == TypeClose) return;
    TypeClose = Type;
    if (Driver && isAtol()) put("TypeClose", Variant(Type));
}

// ------------------------------------------------------------------ receipts

int TcsCash::paperLoop(const std::function<void()>& Call) {
    // Call has to put all its properties itself, because it may run several times with other
    // driver calls in between. The result is 0, another error's code, or the paper-out code when
    // the operator gave up.
    Call();
    int code = CheckResult(1);
    auto paperOut = [&] {
        if (isAtol()) return code == -3807;
        if (Kind == 4) return code == 88 || code == 107 || code == 108;
        return Kind == 5 && code == 8;
    };
    while (paperOut()) {
        if (AskPaperOut() != 1) break;
        if (Kind == 4) {
            // Kind 4 first finishes the interrupted print, and its status is refreshed before the
            // command is sent again.
            call("ContinuePrint");
            waitMs(1000);
            call("GetECRStatus");
        }
        Call();
        code = CheckResult(1);
    }
    return code;
}

int TcsCash::OpenCheck(int Type) {
    LastError.clear();
    PendingRows.clear();
    if (isAtol()) {
        try {
            if (!Driver) SetPresent(true);
            if (Driver && !connected_) SetConnected(true);
        } catch (const std::exception&) {
        }
        if (!Driver) return -1;
        call("GetStatus");
        // A receipt left open by earlier work is cancelled, as the new one could not be opened on
        // top of it.
        if (get("CheckState").asIntOr(0) != 0) call("CancelCheck");
        if (const int code = SetMode(1, CasherPassword)) return code;
        // The field and the driver's property are reset together. SetTypeClose skips a type equal
        // to the field, so if they differed it could skip a change the driver still needs.
        TypeClose = 0;
        put("TypeClose", Variant(0));
        put("CheckType", Variant(Type));
        call("OpenCheck");
        return CheckResult(0);
    }
    if (!Driver) return -1;
    if (Kind == 4) {
        call("GetECRStatus");
        const int mode = static_cast<int>(get("ECRMode").asIntOr(0));
        // Mode 8 with a status below 4 is treated as an unfinished receipt, which is cancelled
        // before new rows are sold.
        if (mode == 8 && get("ECRMode8Status").asIntOr(0) < 4) {
            call("SysAdminCancelCheck");
        } else if (mode == 3) {
            LastError = "Смена превысила 24 часа";
            ReportError(kCashError + std::string(kLineBreak) + LastError);
            SetConnected(false);
            return -1;
        }
        return SetMode(1, CasherPassword);
    }
    if (Kind == 5) {
        const int state = GetStatus();
        // A receipt of the wrong type is broken off, while one of the right type is kept and
        // continued. With state 18 and Type 2, the old receipt is broken; state still holds 18, so
        // the last condition below opens the new one.
        if ((state == 18 && Type == 2) || (state == 19 && Type == 1)) {
            call("BreakReceipt");
            CheckResult(0);
        }
        if (Type == 1 && state != 18) call("OpenReceipt", {Variant(2), Variant(1), Variant(""), Variant(0)});
        if (Type == 2 && state != 19) call("OpenReceipt", {Variant(3), Variant(1), Variant(""), Variant(0)});
        CheckResult(0);
        return SP101Result;
    }
    return -1;
}

// Common path of sale, return and storno; the three names are the method to call on ATOL, kind 4
// and kind 5. The row is read from Row, which the caller fills first. Without a driver the result
// is -1 with the reason in LastError.
int TcsCash::registerRow(const char* Atol, const char* Shtrih, const char* Sp101, const std::string& Prefix) {
    LastError.clear();
    if (!Driver) {
        LastError = "Драйвер ККМ " + KindName + " не доступен в этой системе";
        return -1;
    }
    const std::string name = Row.GetPrintName();
    int code = -1;
    if (isAtol()) {
        code = paperLoop([&] {
            put("Name", Variant(name));
            put("Price", Variant(Row.Price));
            put("Quantity", Variant(Row.Quantity));
            put("Department", Variant(Row.Department));
            call(Atol);
        });
    } else if (Kind == 4) {
        std::string printed = name;
        // The prefix is 8 characters but 14 bytes in UTF-8, so it is removed by character count.
        if (std::string_view(Shtrih) == "Storno" && printed.starts_with("Сторно: "))
            printed = Trim(charsFrom(printed, 8));
        code = paperLoop([&] {
            put("StringForPrinting", Variant(printed));
            put("Price", Variant(Row.Price));
            put("Quantity", Variant(Row.Quantity));
            put("Department", Variant(Row.Department));
            call(Shtrih);
        });
        // The property keeps its value in the driver, so it is emptied to keep this row's name out
        // of later commands.
        put("StringForPrinting", Variant(""));
    } else if (Kind == 5) {
        code = paperLoop([&] {
            call(Sp101, {Variant(name), Variant(Row.Code), Variant(Row.Quantity), Variant(Row.Price),
                         Variant(Row.Department), Variant(0)});
        });
    }
    // The customer display shows a row after the register has accepted it, not before.
    if (code == 0) ShowRowOnDisplay(Prefix);
    return code;
}

int TcsCash::Sale() { return registerRow("Registration", "Sale", "AddArticle", ""); }

// On kind 5 a return uses the same AddArticle as a sale; the difference lies in the receipt type
// chosen in OpenCheck.
int TcsCash::ReturnSale() { return registerRow("Return", "ReturnSale", "AddArticle", "Возврат "); }

int TcsCash::Storno() { return registerRow("Storno", "Storno", "StornoArticle", "Сторно "); }

// A positive Sum is a discount and a negative one a surcharge; the driver gets the amount without
// its sign. For -5 the amount is 5 and ATOL runs SummCharge. Zero is refused with -1.
int TcsCash::Discount(Currency Sum) {
    LastError.clear();
    if (!Driver || Sum.isZero()) return -1;
    const Currency amount = (Sum < Currency()) ? -Sum : Sum;
    const bool discount = !(Sum < Currency());
    if (isAtol()) {
        return paperLoop([&] {
            put("Summ", Variant(amount));
            put("Destination", Variant(0));
            call(discount ? "SummDiscount" : "SummCharge");
        });
    }
    if (Kind == 4) {
        return paperLoop([&] {
            put("Summ1", Variant(amount));
            put("StringForPrinting", Variant(""));
            call(discount ? "Discount" : "Charge");
        });
    }
    if (Kind == 5) {
        paperLoop([&] { call(discount ? "DiscountTotal" : "ExtraTotal", {Variant(""), Variant(amount), Variant(0)}); });
        return SP101Result;
    }
    return -1;
}

// Reads "type=amount": "1=250" gives type 1 and the amount 250. Type and Amount are written after
// both parts have been checked, so a refused line leaves them unchanged.
bool ParsePaymentLine(const std::string& Line, int& Type, Currency& Amount) {
    const size_t eq = Line.find('=');
    if (eq == std::string::npos) return false;
    const std::string type = Trim(std::string_view(Line).substr(0, eq));
    if (type.empty() || !std::all_of(type.begin(), type.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto amount = Currency::parse(Trim(std::string_view(Line).substr(eq + 1)));
    if (!amount) return false;
    Type = std::atoi(type.c_str());
    Amount = *amount;
    return true;
}

int TcsCash::RegisterPayments(const std::vector<std::string>& Payments) {
    LastError.clear();
    if (!Driver) return -1;
    std::vector<std::pair<int, Currency>> lines;
    for (const std::string& line : Payments) {
        if (Trim(line).empty()) continue;
        int type = 0;
        Currency amount;
        // A line the register cannot take is refused before anything is
        // paid: a wrong amount must not reach the receipt.
        if (!ParsePaymentLine(line, type, amount)) {
            LastError = "Неверная строка оплаты: " + line;
            return -1;
        }
        lines.emplace_back(type, amount);
    }
    if (Kind == 3) {
        for (const auto& [type, amount] : lines) {
            put("Summ", Variant(amount));
            put("TypeClose", Variant(type));
            call("Payment");
        }
        return CheckResult(0);
    }
    if (Kind == 6) {
        // The ISKRA register takes the running total with the last type.
        Currency total;
        for (const auto& [type, amount] : lines) {
            total += amount;
            put("Summ", Variant(total));
            put("TypeClose", Variant(type));
        }
        return CheckResult(0);
    }
    if (Kind == 4) {
        const char* sums[] = {"Summ1", "Summ2", "Summ3", "Summ4"};
        // All four sums are zeroed first, since the driver would otherwise keep amounts from an
        // earlier receipt. Types 0 to 3 then go to Summ1 to Summ4.
        for (const char* summ : sums) put(summ, Variant(Currency()));
        for (const auto& [type, amount] : lines)
            if (type >= 0 && type <= 3) put(sums[type], Variant(amount));
        return CheckResult(0);
    }
    if (Kind == 5) {
        call("SubTotal", {Variant(0)});
        if (const int code = CheckResult(0)) return code;
        for (const auto& [type, amount] : lines) {
            call("Payment", {Variant(type), Variant(amount), Variant(0)});
            // Stops at the first payment the register refuses; those before it have already been
            // sent.
            if (const int code = CheckResult(0)) return code;
        }
        return SP101Result;
    }
    return -1;
}

int TcsCash::CloseCheck(Currency Cash) {
    LastError.clear();
    if (!Driver) return -1;
    const char* shortOfCash = "Сумма чека больше суммы наличных";
    // Cash that does not cover the receipt never closes it: the cashier goes
    // back to the payment.
    auto refuse = [&] {
        LastError = shortOfCash;
        warn(LastError);
        return -1;
    };
    if (isAtol()) {
        // A Cash of zero means there is nothing to compare. Otherwise GetStatus refreshes Summ,
        // which is read here as the receipt's total.
        if (!Cash.isZero()) {
            call("GetStatus");
            if (get("Summ").toMoney() > Cash) return refuse();
        }
        // The cash received reaches the register, which prints the change.
        return paperLoop([&] {
            put("Summ", Variant(Cash));
            call("CloseCheck");
        });
    }
    if (Kind == 4) {
        if (!Cash.isZero()) {
            // CheckSubTotal answers in Summ1, the same property that carries the cash into
            // CloseCheck, so the cash is put after the comparison. The lambda puts it again on a
            // repeat.
            call("CheckSubTotal");
            if (get("Summ1").toMoney() > Cash) return refuse();
        }
        const int code = paperLoop([&] {
            put("Summ1", Variant(Cash));
            call("CloseCheck");
        });
        // The status request replaces the driver's result code, which is why the closing code was
        // saved first.
        call("GetECRStatus");
        return code;
    }
    if (Kind == 5) {
        if (const int code = CheckResult(0)) return code;
        if ((Cash < Currency())) return refuse();
        return paperLoop([&] { call("CloseReceipt"); });
    }
    return -1;
}

int TcsCash::CancelCheck() {
    LastError.clear();
    PendingRows.clear();
    if (!Driver) return -1;
    if (isAtol()) return paperLoop([&] { call("CancelCheck"); });
    // Kind 4 gets the bare code, without a message or the paper dialog.
    if (Kind == 4) return call("CancelCheck");
    if (Kind == 5) return paperLoop([&] { call("BreakReceipt"); });
    return -1;
}


bool TcsCash::CancelOpenReceipt() {
    // True means that work may go on, which includes a register that is absent or of a kind not
    // handled here. False is kept for a shift over 24 hours, where the operator has to act first.
    LastError.clear();
    if (isAtol()) PendingRows.clear();
    if (!isAtol() && Kind != 4) return true;
    try {
        if (!Driver) SetPresent(true);
        if (Driver && !connected_) SetConnected(true);
    } catch (const std::exception& e) {
        // The register is asked below; what it answers is what counts.
        LastError = e.what();
    }
    if (!Driver) return true;
    if (isAtol()) {
        call("GetStatus");
        if (get("CheckState").asIntOr(0) != 0) call("CancelCheck");
        return true;
    }
    call("GetECRStatus");
    const int mode = static_cast<int>(get("ECRMode").asIntOr(0));
    if (mode == 8 && get("ECRMode8Status").asIntOr(0) < 4) {
        call("SysAdminCancelCheck");
    } else if (mode == 3) {
        // Closing the shift is the operator's decision, not this one's.
        LastError = "Смена превысила 24 часа";
        ReportError(kCashError + std::string(kLineBreak) + LastError);
        return false;
    }
    return true;
}

// Each kind needs a fresh request before the property is read. Without a driver, and for kinds not
// handled here, the sum is zero.
Currency TcsCash::GetSubTotal() {
    if (!Driver) return {};
    if (isAtol()) {
        call("GetStatus");
        return get("Summ").toMoney();
    }
    if (Kind == 4) {
        call("CheckSubTotal");
        return get("Summ1").toMoney();
    }
    return {};
}

std::string TcsCash::SerialNumber() { return Driver && Kind != 5 ? get("SerialNumber").toString() : std::string(); }

int TcsCash::RegisterSumDiscount(Currency Amount) { return Discount(Amount); }

int TcsCash::PrintReceiptText(const std::string& Text) {
    LastError.clear();
    if (!Driver) {
        LastError = "Драйвер ККМ " + KindName + " не доступен в этой системе";
        return -1;
    }
    return PrintLines(Text);
}

int TcsCash::PrintBarCode(const std::string& Text) {
    LastError.clear();
    if (!Driver) {
        LastError = "Драйвер ККМ " + KindName + " не доступен в этой системе";
        return -1;
    }
    const std::string code = Ean13OfNumber(Text);
    if (isAtol()) {
        put("BarCode", Variant(code));
        put("PrintPurpose", Variant(1));
        put("Alignment", Variant(1));
        put("Height", Variant(40));
        put("PrintBarcodeText", Variant(true));
        put("BarcodeControlCode", Variant(true));
        put("AutoSize", Variant(true));
        put("BarcodeType", Variant(0));
        call("PrintBarcode");
    } else if (Kind == 4) {
        put("BarCode", Variant(code));
        call("PrintBarcode");
    } else if (Kind == 5) {
        // Here the text itself is printed as a line, not the 13 digits made from it.
        call("PrintString", {Variant(Text)});
    }
    return 0;
}

// Number is filled after a successful close and is empty otherwise. Reading it does not change the
// returned code, which is that of the closing.
int TcsCash::CloseCheck(Currency Paid, std::string& Number) {
    const int code = CloseCheck(Paid);
    Number.clear();
    if (code != 0 || !Driver) return code;
    if (isAtol()) {
        Number = get("CheckNumber").toString();
    } else if (Kind == 4) {
        Number = get("OpenDocumentNumber").toString();
    } else if (Kind == 5) {
        // The number comes back through the argument, and the direct driver call leaves
        // SP101Result with the code of the closing.
        std::vector<Variant> out(1);
        Driver->call("GetCurrentReceiptNum", out);
        Number = out[0].toString();
    }
    return code;
}

// Refuses every time with -1 and puts the reason in LastError; the simulator has a version that
// succeeds.
int TcsCash::PrintCheck(bool, Currency, std::string& Number) {
    Number.clear();
    LastError = "Чек на сумму документа на ККМ " + KindName + " не печатается";
    return -1;
}

// ------------------------------------------------------------- the simulator

namespace {

std::string money(Currency c) { return c.toFixed(2); }

} // namespace

// Gives the simulator's operations one common failure for when On is false: the text in LastError
// and -1.
int TcsCashSimulator::refuse() {
    LastError = "Нет связи с ККМ";
    return -1;
}

int TcsCashSimulator::RegisterSumDiscount(Currency Amount) {
    if (!On) return refuse();
    // Keeps the sign rule of Discount: a positive amount is a discount, and a negative one is
    // written as a surcharge without its sign.
    Journal.push_back((Amount > Currency() ? "скидка " + money(Amount) : "надбавка " + money(-Amount)));
    return 0;
}

int TcsCashSimulator::PrintReceiptText(const std::string& Text) {
    if (!On) return refuse();
    // Each piece of up to 20 characters becomes its own journal entry, so a text of 45 characters
    // adds three.
    for (const std::string& piece : ReceiptTextPieces(Text)) Journal.push_back("текст " + piece);
    return 0;
}

int TcsCashSimulator::PrintBarCode(const std::string& Text) {
    if (!On) return refuse();
    Journal.push_back("штрихкод " + Ean13OfNumber(Text));
    return 0;
}

int TcsCashSimulator::RegisterPayments(const std::vector<std::string>& Payments) {
    if (!On) return refuse();
    // Lines are journaled as they are read, so the ones before a refused line stay in the journal.
    for (const std::string& line : Payments) {
        int type = 0;
        Currency amount;
        if (!ParsePaymentLine(line, type, amount)) {
            LastError = "Неверная строка оплаты: " + line;
            return -1;
        }
        Journal.push_back("оплата вид " + std::to_string(type) + " " + money(amount));
    }
    return 0;
}

int TcsCashSimulator::CloseCheck(Currency Paid, std::string& Number) {
    if (!On) return refuse();
    // The counter is shared with PrintCheck, so receipts closed either way get consecutive
    // numbers. With NextNumber at 7 this receipt gets 7 and the next one 8.
    Number = std::to_string(NextNumber++);
    Journal.push_back("закрыт чек " + Number + " оплата " + money(Paid));
    return 0;
}

int TcsCashSimulator::PrintCheck(bool IsReturn, Currency Amount, std::string& Number) {
    if (!On) return refuse();
    Number = std::to_string(NextNumber++);
    Journal.push_back(std::string(IsReturn ? "чек возврата " : "чек продажи ") + Number + " на " + money(Amount));
    return 0;
}

int TcsCashSimulator::CancelCheck() {
    // Works without looking at On, so cancelling succeeds even when the simulated link is down.
    PendingRows.clear();
    Journal.push_back("чек аннулирован");
    return 0;
}
