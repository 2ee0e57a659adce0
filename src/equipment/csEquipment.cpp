// The workstation's equipment settings: its row of table EQUIPMENT.

#include "core/data/AppHooks.h"
#include "equipment/CashDeskSettings.h"
#include "equipment/KKMModelNames.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/SettingSecret.h"
#include "core/data/StrProc.h"
#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"
#include "loyalty/QuaxelBonus.h"
#include "equipment/csCash.h"
#include "equipment/csDevices.h"
#include "equipment/csDisplay.h"
#include "equipment/csScale.h"
#include "equipment/csTerminal.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Application.h"
#include "equipment/PCSMifareReader.h"
#include "core/data/csDialog.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/User.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace db = qx::db;

namespace {

// The lines NAME=value of a memo column.
TRecordStrings paramLines(const TSelectedRows& Rows, std::string_view Column) {
    // Reads row 0, so callers have to make sure that the selection is not empty.
    TRecordStrings lines;
    for (std::string& l : SettingTextLines(Rows.Field(0, Column).asString())) lines.Add(std::move(l));
    return lines;
}

// The comparison is exact: "true" or "1" counts as off.
bool isTrue(const TRecordStrings& Lines, std::string_view Name) { return Lines.Values(Name) == "TRUE"; }

} // namespace

int ScanerBaudRate(std::string_view Text) {
    // 9600 is absent from the list because it is the fallback. Only these exact texts are known,
    // so "57600" gives 9600 here but 57600 in GeneralBaudRate.
    for (int speed : {4800, 19200, 38400, 115200})
        if (Text == std::to_string(speed)) return speed;
    return 9600;
}

int GeneralBaudRate(std::string_view Text) {
    // An unknown or empty text gives 9600, so the result is one of the listed speeds whatever the
    // settings hold.
    for (int speed : {2400, 4800, 9600, 19200, 38400, 57600, 115200})
        if (Text == std::to_string(speed)) return speed;
    return 9600;
}

namespace {

// A decimal character code (0 to 255); anything else raises.
unsigned char charCode(const std::string& Word) {
    // stoi stops at the first character that is no digit, so the count of used characters is
    // compared with the length: "13x" uses 2 of 3 and is refused. An empty word uses 0 of 0 and is
    // refused by the -1 that code keeps.
    size_t used = 0;
    int code = -1;
    try {
        code = std::stoi(Word, &used);
    } catch (const std::exception&) {
        // Not a number: refused below with the word.
    }
    if (used != Word.size() || code < 0 || code > 255)
        throw std::invalid_argument("'" + Word + "' is not a valid integer value");
    return static_cast<unsigned char>(code);
}

} // namespace

unsigned char ScanerTermChar(std::string_view Text) {
    // An empty text means a carriage return, "#10" gives character 10, and a text without '#'
    // gives its first character, so ";" gives 59. A '#' without a number from 0 to 255 after it
    // raises, which breaks off LoadSettings.
    std::string t = Trim(Text);
    if (t.empty()) t = "#13";
    if (t[0] != '#') return static_cast<unsigned char>(t[0]);
    return charCode(t.substr(1));
}

std::string DecodeCharCodes(std::string_view Text) {
    std::string out;
    // "27 64" becomes the two bytes 1B 40, and repeated blanks are skipped. A word that is no code
    // raises; an empty text gives an empty string, which the display later replaces with its
    // model's default.
    for (const std::string& word : SplitText(Trim(Text), ' '))
        if (!word.empty()) out += static_cast<char>(charCode(word));
    return out;
}

int PortNumberOf(std::string_view Port) {
    std::string rest(Port);
    // "COM3" and "3" both give 3; "COM3x" and a device path such as "/dev/ttyS0" give 0, which
    // stands for no number.
    if (rest.size() >= 3 && UpperCaseRus(rest.substr(0, 3)) == "COM") rest.erase(0, 3);
    size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(rest, &used);
    } catch (const std::exception&) {
        return 0;
    }
    return used == rest.size() ? n : 0;
}

// The members with a trailing underscore own the devices, and the public ones are plain pointers
// to them; only Cash is shared. The second scanner and second terminal are not made here but in
// LoadSettings, when the settings ask for them.
TcsEquipment::TcsEquipment()
    : bonus_(std::make_unique<TcsQuaxelBonus>()),
      saleCert_(std::make_unique<TcsQuaxelSaleCert>()),
      scaner_(std::make_unique<TcsScaner>()),
      terminal1_(std::make_unique<TcsTerminal>()),
      scale_(std::make_unique<TcsScale>()),
      bankTerminal_(std::make_unique<TcsPlatTerminal>()),
      labelPrinter_(std::make_unique<TcsLabelPrinter>()),
      display_(std::make_unique<TcsDisplay>()) {
    Bonus = bonus_.get();
    SaleCert = saleCert_.get();
    Scaner = scaner_.get();
    Terminal1 = terminal1_.get();
    Terminal1->Scaner = Scaner;
    Cash = std::make_shared<TcsCash>();
    Cash->Owner = this;
    Cash->DatabaseName = DatabaseName;
    Scale = scale_.get();
    BankTerminal = bankTerminal_.get();
    LabelPrinter = labelPrinter_.get();
    Display = display_.get();
    Display->Scaner = Scaner;
    // The loyalty dialogs read cards with the workstation's scanner and
    // write to the document's action log.
    Bonus->TakeScaner = [this](TBarCodeEvent Handler, const void* Owner) { TakeScaner(std::move(Handler), Owner); };
    Bonus->ReleaseScaner = [this](const void* Owner) { ReleaseScaner(Owner); };
    // Copies of the same two callbacks, so bonus cards and certificates take and release the
    // scanner in the same way. They hold this object's address and must not be called after it is
    // gone.
    SaleCert->TakeScaner = Bonus->TakeScaner;
    SaleCert->ReleaseScaner = Bonus->ReleaseScaner;
    Bonus->LogDocAction = [](int IdDoc, const std::string& Text) {
        // With no business object or no logged-in user the action is not logged.
        if (MainShop && MainShop->User) MainShop->User->WriteDocAction(0, IdDoc, 16, "MAIN", Text, 0);
    };
}

TcsEquipment::~TcsEquipment() {
    // Devices are closed while all of them still exist, since closing one can use another: the
    // display may write through the scanner's line.
    CloseDevices();
    // Detached before the members are destroyed, so the first scanner never holds a pointer to a
    // second one that has already gone.
    Scaner->Second = nullptr;
}

namespace {

void setPort(TcsComDevice& Device, const TRecordStrings& Lines, const std::string& Prefix, bool ScanerRule) {
    // Prefix picks one device's lines out of a shared memo: "SCALE_" reads SCALE_BAUDRATE and
    // SCALE_PORT, an empty prefix the plain names. A missing port becomes COM1, and a missing
    // speed 9600 under either rule. Timeout is left to the caller.
    const std::string speed = Lines.Values(Prefix + "BAUDRATE");
    Device.Params.BaudRate = ScanerRule ? ScanerBaudRate(speed) : GeneralBaudRate(speed);
    const std::string port = Lines.Values(Prefix + "PORT");
    Device.Params.Port = port.empty() ? "COM1" : port;
}

// A register password of the workstation's row: kept enciphered with the
// enterprise key like the password settings (a value written before that
// reads as it stands); one that cannot be opened reads empty.
std::string cashSecret(const TRecordStrings& Lines, const std::string& Name) {
    return RevealSettingSecret(Lines.Values(Name), CashSecretContext(Name)).value_or("");
}

} // namespace

// The name is part of the context, so each register password has its own: ACCESSPASSWORD gives
// "EQUIPMENT/CASHPARAMS/ACCESSPASSWORD".
std::string CashSecretContext(std::string_view Name) { return "EQUIPMENT/CASHPARAMS/" + std::string(Name); }

void TcsEquipment::LoadSettings() {
    // When the program has arguments, the last one has to be this switch; otherwise nothing is
    // read and the devices stay as they are. Without arguments the settings are always read.
    if (!ProgramArgs.empty() && UpperCaseRus(ProgramArgs.back()) != "/WITHUSEEQUIPMENT") return;
    // Everything is closed before new values arrive. The display, for one, ignores
    // SetPresent(true) while it is in use and would keep the driver of its former model.
    CloseDevices();
    TReadQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSQL("select * from equipment where computername = :ComputerName");
    q.ParamByName("ComputerName") = db::Value(ComputerName);
    const TSelectedRows row = q.OpenRows();
    if (row.Empty()) {
        // A workstation without a row gets its scanner, register and display switched off and a
        // row written with the current scanner values, so the next load finds one. The loyalty
        // settings do not come from this row and are read all the same.
        Scaner->SetPresent(false);
        Cash->SetPresent(false);
        Display->SetPresent(false);
        SaveScanerSettings();
        readLoyaltySettings();
        return;
    }

    const TRecordStrings scaner = paramLines(row, "SCANERPARAMS");
    // The scanner comes first, because the display and the terminals below compare their ports
    // with its port and its DeviceUse.
    setPort(*Scaner, scaner, "", true);
    Scaner->TermChar = ScanerTermChar(scaner.Values("TERMCHAR"));
    ScanerBeepMode = static_cast<int16_t>(StrToIntSafe(scaner.Values("SCANERBEEPMODE")));
    IsScaner2Present = false;
    // Detached until the second scanner has its new port, and left so when the settings have none.
    Scaner->Second = nullptr;
    if (isTrue(scaner, "SCANER_2_PRESENT")) {
        IsScaner2Present = true;
        // Made once and used again by later loads, so Scaner2 keeps pointing to the same object.
        if (!scaner2_) {
            scaner2_ = std::make_unique<TcsScaner>();
            Scaner2 = scaner2_.get();
        }
        setPort(*Scaner2, scaner, "SCANER_2_", true);
        Scaner2->TermChar = ScanerTermChar(scaner.Values("SCANER_2_TERMCHAR"));
        Scaner2->SharedPort = false;
        // Copied as it stands now, so IsSecretCode has to be set on the first scanner before
        // LoadSettings, as InstallShopEquipment does.
        Scaner2->IsSecretCode = Scaner->IsSecretCode;
        Scaner2->SetPresent(true);
        Scaner->Second = Scaner2;
    }
    // Starts as not shared; the display and terminal blocks below set it again when one of them
    // has the scanner's port.
    Scaner->SharedPort = false;
    Scaner->SetPresent(row.Field(0, "ISSCANER").asInt64() != 0);

    if (isTrue(scaner, "SCALE_PRESENT")) {
        setPort(*Scale, scaner, "SCALE_", false);
        Scale->Params.Timeout = StrToIntSafe(scaner.Values("SCALE_TIMEOUT"));
        Scale->Model = StrToIntSafe(scaner.Values("SCALE_IDSCALEMODEL"));
        Scale->SetPresent(true);
        // The scale is connected at once, while the bank terminal and the label printer below are
        // only marked as used.
        Scale->SetConnected(true);
    }
    if (isTrue(scaner, "PLATTERMINAL_PRESENT")) {
        setPort(*BankTerminal, scaner, "PLATTERMINAL_", false);
        BankTerminal->Model = StrToIntSafe(scaner.Values("PLATTERMINAL_IDMODEL"));
        BankTerminal->MerchantId = scaner.Values("PLATTERMINAL_MERCHANTID");
        BankTerminal->TerminalId = scaner.Values("PLATTERMINAL_TERMINALID");
        BankTerminal->SetPresent(true);
    }
    if (isTrue(scaner, "LABELPRINTER_PRESENT")) {
        setPort(*LabelPrinter, scaner, "LABELPRINTER_", false);
        LabelPrinter->Model = StrToIntSafe(scaner.Values("LABELPRINTER_IDMODEL"));
        LabelPrinter->SetPresent(true);
    }

    const TRecordStrings cash = paramLines(row, "CASHPARAMS");
    Cash->CasherPassword = Trim(cashSecret(cash, "CASHERPASSWORD"));
    // Runs after the workstation's password is read, because it replaces that value. It needs a
    // register in use and a logged-in user; an IdUser of 0 keeps the workstation's password.
    if (row.Field(0, "ISCASH").asInt64() == 1 && IdUser > 0) readPersonalCasherPassword();
    Cash->IsTestMode = cash.Values("CASHINTESTMODE") == "1";
    Cash->IsSeveralDevices = cash.Values("ISUSESEVERALCASH") == "1";
    Cash->FailedDeviceNumber = 0;
    const int cashKind = static_cast<int>(row.Field(0, "IDCASHMODEL").asInt64());
    Cash->SetKind(cashKind);
    Cash->KindName = KKMModelName(cashKind);
    // Only kinds 4 and 5 with a single register take their port from here; otherwise Params keeps
    // what it held. A missing or zero timeout becomes 50, while 120 stays 120.
    if ((cashKind == 4 || cashKind == 5) && !Cash->IsSeveralDevices) {
        setPort(*Cash, cash, "", false);
        const int timeout = StrToIntSafe(cash.Values("TIMEOUT"));
        Cash->Params.Timeout = timeout == 0 ? 50 : timeout;
    }
    Cash->AccessPassword = cashSecret(cash, "ACCESSPASSWORD");
    Cash->UseAccessPassword = cash.Values("USEACCESSPASSWORD") == "1";
    // Comes after the kind, port and passwords, so the register is switched on with all of them in
    // place.
    Cash->SetPresent(row.Field(0, "ISCASH").asInt64() != 0);

    const TRecordStrings display = paramLines(row, "DISPLAYPARAMS");
    setPort(*Display, display, "", false);
    // Assigned on every load, even when empty, so prefixes filled in for a former model do not
    // survive a change of model.
    Display->InitString = DecodeCharCodes(display.Values("INITSTRING"));
    Display->FirstLineString = DecodeCharCodes(display.Values("FIRSTLINESTRING"));
    Display->SecondLineString = DecodeCharCodes(display.Values("SECONDLINESTRING"));
    UseSmallMonitor = isTrue(display, "USESMALLMONITOR");
    UsePrintInLinux = isTrue(display, "USEPRINTINLINUX");
    IsPowerOffAfterExit = isTrue(display, "ISPOWEROFFAFTEREXIT");
    UseSmartCardReader = isTrue(display, "USEDSMARTCARDREADER");
    SmartCardDeviceNumber = StrToIntSafe(display.Values("SMARTCARDDEVICENUMBER"));
    // A device on the scanner's port (the same text exactly) shares it.
    Display->PortIsScaner = Scaner->DeviceUse && Scaner->Params.Port == Display->Params.Port;
    // The scanner has to know that its line has a second user before Init() below can open it.
    if (Display->PortIsScaner) Scaner->SharedPort = true;
    // Set before SetPresent, which chooses the driver by it. A negative model in the row, such as
    // -1, becomes 0.
    Display->Model = std::max<int>(0, static_cast<int>(row.Field(0, "IDDISPLAYMODEL").asInt64()));
    Display->SetPresent(row.Field(0, "ISDISPLAY").asInt64() != 0);
    // Tested again because SetPresent can fail to make the ATOL driver; Init() would then add a
    // second box saying that the display is off.
    if (Display->DeviceUse) Display->Init();

    const TRecordStrings terminal = paramLines(row, "TERMINALPARAMS");
    // Shared by both terminals. The prefix "T2_" reads T2_PORT and T2_TERMINALREADFORMNUMBER, the
    // empty one the same names without it. SharedPort is only ever set here, never cleared, so one
    // terminal cannot undo what the display or the other terminal found.
    auto setTerminal = [&](TcsTerminal& t, const std::string& prefix) {
        setPort(t, terminal, prefix, false);
        t.PortIsScaner = Scaner->DeviceUse && Scaner->Params.Port == t.Params.Port;
        if (t.PortIsScaner) Scaner->SharedPort = true;
        t.ReadFormNumber = StrToIntSafe(terminal.Values(prefix + "TERMINALREADFORMNUMBER"));
        t.WriteFormNumber = StrToIntSafe(terminal.Values(prefix + "TERMINALWRITEFORMNUMBER"));
    };
    setTerminal(*Terminal1, "");
    Terminal1->SetPresent(row.Field(0, "ISTERMINAL").asInt64() != 0);
    Terminal1->Model = static_cast<int>(row.Field(0, "IDTERMINALMODEL").asInt64());
    // The exchanges (packet entry, the exchange window, scripts) read terminal 1.
    UseTerminalForExchange(*Terminal1, Terminal1->DeviceUse);
    // A second terminal that is no longer configured is switched off and destroyed, and the public
    // pointer is cleared with it, because CloseDevices goes by that pointer.
    if (!isTrue(terminal, "T2_PRESENT")) {
        if (terminal2_) {
            terminal2_->SetPresent(false);
            terminal2_.reset();
            Terminal2 = nullptr;
        }
    } else {
        if (!terminal2_) {
            terminal2_ = std::make_unique<TcsTerminal>();
            Terminal2 = terminal2_.get();
            Terminal2->Scaner = Scaner;
        }
        setTerminal(*Terminal2, "T2_");
        Terminal2->Model = StrToIntSafe(terminal.Values("T2_IDTERMINALMODEL"));
        Terminal2->SetPresent(true);
    }
    readLoyaltySettings();
}

// With personal passwords on, the logged-in cashier's own register password
// from the cashiers' list replaces the workstation's.
void TcsEquipment::readPersonalCasherPassword() {
    // The settings reader needs the same database, workstation and user as this object, since it
    // is made anew here.
    TcsCommonSetting settings;
    settings.DatabaseName = DatabaseName;
    settings.ComputerName = ComputerName;
    settings.IdUser = IdUser;
    if (!settings.ReadBool("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "USEPERSONALPASSFORKKM", false,
                           "Использовать индивидуальные пароли кассиров для ККМ"))
        return;
    TSelectedRows found;
    // A failed query leaves found empty, so it takes the same way as a cashier without an entry:
    // password cleared and a warning shown.
    try {
        found = SelectRows(DatabaseName, "Select KKMPASS from KKM_CASHER where iduser = :IdUser",
                           {{"IdUser", db::Value(IdUser)}});
    } catch (const std::exception& e) {
        // The cashiers' list was never made: no cashier has a password.
        WriteErrorLog(std::string("TcsEquipment.LoadSettings: ") + e.what());
    }
    if (found.Empty()) {
        // Cleared rather than left, so a cashier without a password of their own does not work
        // under the workstation's.
        Cash->CasherPassword.clear();
        // Only for the warning, so that it can name the user; a null name shows as an empty one.
        const qx::db::Value name =
            SelectOneValue(DatabaseName, "SELECT UserName FROM Users WHERE Id = :Id", {{"Id", db::Value(IdUser)}});
        ShowWarning("Для пользователя: \r" + (name.isNull() ? std::string() : Trim(name.asString())) +
                    "\rне определен пароль кассира.\rПроверьте справочник: \r\"Справочник. Список кассиров для ККМ\"");
        return;
    }
    // Kept enciphered by the cashiers' card; a value that cannot be opened
    // (another enterprise key) gives no password.
    const qx::db::Value stored = found.Rows[0][0];
    // A null column is read as an empty text, and a value that cannot be opened also ends as an
    // empty password. No warning is shown in either case.
    Cash->CasherPassword =
        RevealSettingSecret(stored.isNull() ? std::string() : stored.asString(), SecretFieldContext("KKMPASS"))
            .value_or("");
}

void TcsEquipment::readLoyaltySettings() {
    // Passes the bonus and certificate objects their settings and the current branch. It runs at
    // the end of LoadSettings, and also when the workstation has no row.
    TcsCommonSetting settings;
    settings.DatabaseName = DatabaseName;
    settings.ComputerName = ComputerName;
    settings.IdUser = IdUser;
    ReadBonusSettings(settings, *Bonus, *SaleCert);
    ReadBonusServerLink(settings, ComputerName);
    Bonus->ComputerName = ComputerName;
    Bonus->OperatorName = UserName;
    // With no branch marked as current, the defaults of this structure are handed on; with
    // several, the first row found counts.
    TcsBonusBranch branch;
    const TSelectedRows current = SelectRows(DatabaseName, "Select Id, Name from FilialList where ISCURRENT = 1");
    if (!current.Empty()) {
        branch.IdBranch = static_cast<int>(current.Field(0, "ID").asInt64());
        branch.BranchName = current.Field(0, "NAME").asString();
    }
    Bonus->TradeCode = branch.IdBranch;
    Bonus->TradeName = branch.BranchName;
    SaleCert->Branch = branch;
}

void TcsEquipment::SaveScanerSettings() {
    // Decides between update and insert below, so a workstation does not get a second row.
    const bool exists =
        SelectOneValue(DatabaseName, "select count(*) as cnt from equipment where computername=:ComputerName",
                       {{"ComputerName", db::Value(ComputerName)}})
            .asInt64() > 0;
    // The speed goes through ScanerBaudRate before it is written, so 0 or 57600 is stored as 9600,
    // the value a later load would arrive at anyway. A terminator of 0 is stored as "#13".
    const int speed = Scaner->Params.BaudRate;
    // Written so that LoadSettings reads the same back: the speeds it knows,
    // and the terminator as its code.
    const std::string params = SettingLinesText(
        {"BAUDRATE=" + std::to_string(ScanerBaudRate(std::to_string(speed))), "PORT=" + Scaner->Params.Port,
         "TERMCHAR=#" + std::to_string(Scaner->TermChar == 0 ? 13 : Scaner->TermChar)});
    // Both statements use the same four parameter names, so one list of values serves either of
    // them. A parameter added to one has to be added to the other.
    const std::string sql =
        exists ? "Update equipment set isScaner = :isScaner,idScanerModel = :idScanerModel, ScanerParams = "
                 ":ScanerParams where computername=:computername"
               : "insert into equipment (computername,isScaner,idScanerModel,ScanerParams) values "
                 "(:computername,:isScaner,:idScanerModel,:ScanerParams)";
    CommonQuery(DatabaseName, sql,
                {{"computername", db::Value(ComputerName)},
                 {"isScaner", db::Value(Scaner->DeviceUse ? 1 : 0)},
                 {"idScanerModel", db::Value(0)},
                 {"ScanerParams", db::Value(params)}});
}

void TcsEquipment::CloseDevices() noexcept {
    // Each device on its own: a step that fails skips that device's
    // remaining steps only.
    auto close = [](TcsComDevice* Device, const std::function<void()>& Before = {}) {
        // The second scanner and the register can be absent, so the pointer is tested here once
        // for all callers.
        if (!Device) return;
        try {
            if (Before) Before();
            // Disconnected first, then marked unused. DeviceUse is read only after that, because a
            // device may already have switched itself off on the way.
            if (Device->GetConnected()) Device->SetConnected(false);
            if (Device->DeviceUse) Device->SetPresent(false);
        } catch (...) {
            // Closing goes on with the next device.
            LogSwallowedError("closing a device of the workstation");
        }
    };
    // The display goes before the scanner because its last text may have to travel over the
    // scanner's line.
    close(Display, [this] {
        // ShowLine connects a display that is not connected, so without this test closing would
        // open the port just for the farewell.
        if (Display->DeviceUse && Display->GetConnected()) {
            Display->ShowLine("", 2);
            Display->ShowLine("Касса не работает", 1);
        }
    });
    close(Scale);
    close(BankTerminal);
    close(Scaner);
    close(Scaner2);
    close(Cash.get());
    // Terminals are marked unused first and disconnected only if they are still connected after
    // that, the reverse of the other devices.
    for (TcsTerminal* t : {Terminal1, Terminal2}) {
        if (!t) continue;
        try {
            if (t->DeviceUse) t->SetPresent(false);
            if (t->GetConnected()) t->SetConnected(false);
        } catch (...) {
            // As above: the next device is closed all the same.
            LogSwallowedError("closing a data terminal of the workstation");
        }
    }
    try {
        // Only sessions that are active are ended, so a workstation without loyalty programs does
        // nothing here.
        if (Bonus && Bonus->Active) Bonus->SetActive(false);
        if (SaleCert && SaleCert->Active) SaleCert->SetActive(false);
    } catch (...) {
        // The bonus server learns of the end by itself.
    }
}

void TcsEquipment::Beep(const std::string& Melody, int Kind) noexcept {
    // Kind 2 sounds regardless of the settings, kind 1 only when ScanerBeepMode is 1 or 3, and
    // other kinds stay silent.
    if (!(Kind == 2 || (Kind == 1 && (ScanerBeepMode == 1 || ScanerBeepMode == 3)))) return;
    try {
        // A connected register takes the signal over: it beeps twice and the melody is ignored.
        // The pause between the beeps holds the caller for 100 ms.
        if (Cash && Cash->Connected()) {
            Cash->Beep();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Cash->Beep();
            return;
        }
        // A melody is a row of "frequency,duration;" pairs, with a dot allowed for the comma:
        // "440.100;;880.50;" becomes "440,100;880,50;" and plays 440 for 100, then 880 for 50.
        std::string text = Trim(Melody);
        std::replace(text.begin(), text.end(), '.', ',');
        // Repeated until no double separator is left, so ";;;" also shrinks to one and yields no
        // empty pairs in between.
        for (size_t at; (at = text.find(";;")) != std::string::npos;) text.replace(at, 2, ";");
        // Each round cuts off one pair with its separator, so the text gets shorter and the loop
        // ends. A pair counts only when a ';' closes it, and a lone ";" is not played.
        while (text.find(';') != std::string::npos && text.size() > 1) {
            const size_t at = text.find(';');
            const std::string pair = text.substr(0, at);
            text.erase(0, at + 1);
            const size_t comma = pair.find(',');
            const int frequency = StrToIntSafe(pair.substr(0, comma));
            // A pair without a comma is a frequency alone and gets the duration 0.
            const int duration = comma == std::string::npos ? 0 : StrToIntSafe(pair.substr(comma + 1));
            // Tone, when set, replaces the sound of the system. Otherwise the console tone is
            // tried, and the bell of the user interface rings only if that reports failure.
            if (Tone) Tone(frequency, duration);
            else if (!qx::os::consoleTone(frequency, duration))
                if (qx::ui::Presenter* p = qx::ui::app().presenter()) p->bell();
        }
    } catch (...) {
        // A signal that cannot sound is no reason to stop the work.
    }
}

void InstallShopEquipment() {
    TTradeCoreHooks& hooks = TradeCoreHooks();
    // Runs for a business object that needs its devices. The returned pointer owns devices made
    // here and is empty when the shop already had some, which then stay with their owner.
    hooks.InitEquipment = [](TShop& Shop) {
        std::shared_ptr<TcsEquipment> made;
        if (!Shop.Devices) {
            // The deleter takes the devices out of ProgramEquipment before destroying them, so the
            // global pointer does not outlive them.
            made = std::shared_ptr<TcsEquipment>(std::make_unique<TcsEquipment>().release(), [](TcsEquipment* Devices) {
                // The program-wide devices go with the business object that made them.
                if (ProgramEquipment == Devices) ProgramEquipment = nullptr;
                std::default_delete<TcsEquipment>()(Devices);
            });
            // The shop keeps a plain pointer; the caller has to hold the returned one for as long
            // as the shop uses its devices.
            Shop.Devices = made.get();
        }
        TcsEquipment& devices = *Shop.Devices;
        // The first devices made serve the whole program, and those of later business objects do
        // not replace them.
        if (!ProgramEquipment) ProgramEquipment = &devices;
        // Holds the shop by reference, so the shop has to live for as long as the scanner can
        // deliver codes to this handler.
        TBarCodeEvent handler = [&Shop](std::string& BarCode) { Shop.DoScanerBarCode(BarCode); };
        devices.DefaultBarCode = handler;
        devices.DefaultOwner = &Shop;
        devices.Scaner->SetOnBarCode(handler, &Shop);
        // Discount cards reach the scanner's log with their last four characters only.
        devices.Scaner->IsSecretCode = [&Shop](const std::string& Code) {
            // Receives the card number that the call finds; only the yes or no is used here.
            std::string number;
            return Shop.csBarCode && Shop.csBarCode->DiscountCardNumber(Code, number);
        };
        // These values have to be in place before LoadSettings, which looks up the row by database
        // and workstation and checks the program's arguments.
        devices.DatabaseName = Shop.DatabaseName();
        devices.ComputerName = Shop.ComputerName;
        devices.ProgramArgs = Shop.ProgramArgs;
        devices.Display->Settings = &Shop.Service<TCashDeskSettings>();
        // The logged-in user, for the personal cashier passwords.
        devices.IdUser = Shop.User ? Shop.User->UserId : 0;
        // A failed load is logged and the shop still starts: devices set up before the failure
        // stay as they are, and those after it keep their closed state.
        try {
            devices.LoadSettings();
        } catch (const std::exception& e) {
            Shop.WriteErrorLog(std::string("Ошибка при загрузке параметров оборудования: ") + e.what());
        }
        // A workstation with a register of its own prints on it: the AMC
        // registers' library path is off here.
        if (devices.Cash && devices.Cash->DeviceUse) Shop.UseKKM = false;
        // Connected last, when its port, terminator, handler and SharedPort are known. This also
        // runs after a failed load.
        devices.Scaner->SetConnected(true);
        if (devices.UseSmallMonitor) MessageFontSize = 14;
        return made;
    };
    hooks.BarCodeSearchCode = [](TcsBarCode& BarCode, const std::string& Text) { return BarCode.GetSearchCode(Text); };
}
