#include "equipment/CashReportFunctions.h"

#include "core/data/csDialog.h"
#include "equipment/csCash.h"
#include "equipment/csScaner.h"
#include "trade/core/Shop.h"

CashReportFunctions::CashReportFunctions() { List = {"KKMPRINTREPORT", "KKMGETN_KKM", "KKMGETN_KL", "KKMGETN_POK"}; }

TcsCash* WorkstationCash() {
    TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
    TcsCash* cash = devices ? devices->Cash.get() : nullptr;
    return cash && cash->DeviceUse ? cash : nullptr;
}

void CashReportFunctions::DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) {
    TcsCash* cash = WorkstationCash();
    if (name == "KKMPRINTREPORT") {
        if (!cash) {
            ShowWarning("KKMPRINTREPORT: ККМ не подключен");
            value = Variant(false);
            return;
        }
        if (!cash->Connected()) cash->SetConnected(true);
        cash->PrintText(args.empty() ? std::string() : args[0].asString());
        value = Variant(true);
        return;
    }
    // Without a register the numbers leave the value as it was.
    if (!cash) return;
    if (name == "KKMGETN_KKM") value = Variant(cash->GetRegNumber());
    else if (name == "KKMGETN_KL") value = Variant(cash->GetSessionNumber());
    else if (name == "KKMGETN_POK") value = Variant(cash->GetCheckNumber());
}

void RegisterCashReportFunctions() {
    static CashReportFunctions library;
    qx::report::frRegisterFunctionLibrary(&library);
}
