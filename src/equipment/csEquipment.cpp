// The workstation's equipment settings: its row of table EQUIPMENT.

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"
#include "equipment/PCSMifareReader.h"
#include "core/data/csDialog.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "core/data/AppExceptionHandler.h"

#include <stdexcept>

namespace db = qx::db;

namespace {

// The lines NAME=value of a memo column.
TRecordStrings paramLines(const TSelectedRows& Rows, std::string_view Column) {
    TRecordStrings lines;
    for (std::string& l : SettingTextLines(Rows.Field(0, Column).asString())) lines.Add(std::move(l));
    return lines;
}

bool isTrue(const TRecordStrings& Lines, std::string_view Name) { return Lines.Values(Name) == "TRUE"; }

} // namespace

int ScanerBaudRate(std::string_view Text) {
    for (int speed : {4800, 19200, 38400, 115200})
        if (Text == std::to_string(speed)) return speed;
    return 9600;
}

unsigned char ScanerTermChar(std::string_view Text) {
    std::string t = Trim(Text);
    if (t.empty()) t = "#13";
    if (t[0] != '#') return static_cast<unsigned char>(t[0]);
    size_t used = 0;
    int code = -1;
    try {
        code = std::stoi(t.substr(1), &used);
    } catch (const std::exception&) {
    }
    if (used != t.size() - 1 || code < 0 || code > 255)
        throw std::invalid_argument("'" + t.substr(1) + "' is not a valid integer value");
    return static_cast<unsigned char>(code);
}

TcsEquipment::TcsEquipment() = default;
TcsEquipment::~TcsEquipment() = default;

void TcsEquipment::LoadSettings() {
    if (!ProgramArgs.empty() && UpperCaseRus(ProgramArgs.back()) != "/WITHUSEEQUIPMENT") return;
    CloseDevices();
    TReadQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSQL("select * from equipment where computername = :ComputerName");
    q.ParamByName("ComputerName") = db::Value(ComputerName);
    const TSelectedRows row = q.OpenRows();
    if (row.Empty()) {
        Scaner->SetPresent(false);
        SaveScanerSettings();
        return;
    }
    const TRecordStrings scaner = paramLines(row, "SCANERPARAMS");
    Scaner->Params.BaudRate = ScanerBaudRate(scaner.Values("BAUDRATE"));
    const std::string port = scaner.Values("PORT");
    Scaner->Params.Port = port.empty() ? "COM1" : port;
    Scaner->TermChar = ScanerTermChar(scaner.Values("TERMCHAR"));
    ScanerBeepMode = static_cast<int16_t>(StrToIntSafe(scaner.Values("SCANERBEEPMODE")));
    Scaner->SetPresent(row.Field(0, "ISSCANER").asInt64() != 0);

    const TRecordStrings display = paramLines(row, "DISPLAYPARAMS");
    UseSmallMonitor = isTrue(display, "USESMALLMONITOR");
    UsePrintInLinux = isTrue(display, "USEPRINTINLINUX");
    IsPowerOffAfterExit = isTrue(display, "ISPOWEROFFAFTEREXIT");
    UseSmartCardReader = isTrue(display, "USEDSMARTCARDREADER");
    SmartCardDeviceNumber = StrToIntSafe(display.Values("SMARTCARDDEVICENUMBER"));
}

void TcsEquipment::SaveScanerSettings() {
    const bool exists =
        SelectOneValue(DatabaseName, "select count(*) as cnt from equipment where computername=:ComputerName",
                       {{"ComputerName", db::Value(ComputerName)}})
            .asInt64() > 0;
    const int speed = Scaner->Params.BaudRate;
    // Written so that LoadSettings reads the same back: the speeds it knows,
    // and the terminator as its code.
    const std::string params = SettingLinesText(
        {"BAUDRATE=" + std::to_string(ScanerBaudRate(std::to_string(speed))), "PORT=" + Scaner->Params.Port,
         "TERMCHAR=#" + std::to_string(Scaner->TermChar == 0 ? 13 : Scaner->TermChar)});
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
    try {
        if (Scaner->GetConnected()) Scaner->SetConnected(false);
        if (Scaner->DeviceUse) Scaner->SetPresent(false);
    } catch (...) {
        LogSwallowedError("the scanner's disconnection");
    }
}

void InstallShopEquipment() {
    TTradeCoreHooks& hooks = TradeCoreHooks();
    hooks.InitEquipment = [](TShop& Shop) {
        std::shared_ptr<TcsEquipment> made;
        if (!Shop.Devices) {
            made = std::shared_ptr<TcsEquipment>(std::make_unique<TcsEquipment>().release(), [](TcsEquipment* Devices) {
                // The program-wide devices go with the business object that made them.
                if (ProgramEquipment == Devices) ProgramEquipment = nullptr;
                std::default_delete<TcsEquipment>()(Devices);
            });
            Shop.Devices = made.get();
        }
        TcsEquipment& devices = *Shop.Devices;
        if (!ProgramEquipment) ProgramEquipment = &devices;
        TBarCodeEvent handler = [&Shop](std::string& BarCode) { Shop.DoScanerBarCode(BarCode); };
        devices.DefaultBarCode = handler;
        devices.DefaultOwner = &Shop;
        devices.Scaner->SetOnBarCode(handler, &Shop);
        devices.DatabaseName = Shop.DatabaseName();
        devices.ComputerName = Shop.ComputerName;
        devices.ProgramArgs = Shop.ProgramArgs;
        try {
            devices.LoadSettings();
        } catch (const std::exception& e) {
            Shop.WriteErrorLog(std::string("Ошибка при загрузке параметров оборудования: ") + e.what());
        }
        devices.Scaner->SetConnected(true);
        if (devices.UseSmallMonitor) MessageFontSize = 14;
        return made;
    };
    hooks.BarCodeSearchCode = [](TcsBarCode& BarCode, const std::string& Text) { return BarCode.GetSearchCode(Text); };
}
