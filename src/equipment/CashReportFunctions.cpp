#include "equipment/CashReportFunctions.h"

#include "core/data/csDialog.h"
#include "core/data/ReportVariables.h"
#include "equipment/ShopKKM.h"
#include "equipment/csCash.h"
#include "equipment/csScaner.h"
#include "trade/core/Shop.h"

CashReportFunctions::CashReportFunctions() {
    List = {"KKMPRINTREPORT", "KKMGETN_KKM", "KKMGETN_KL", "KKMGETN_POK", "KKMSHOWPAYFORM", "KKMSHOWPAYFORMCURRENTDOC",
            "KKMCLEARPAYDATA"};
}

TcsCash* WorkstationCash() {
    TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
    TcsCash* cash = devices ? devices->Cash.get() : nullptr;
    return cash && cash->DeviceUse ? cash : nullptr;
}

void CashReportFunctions::DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) {
    if (name == "KKMSHOWPAYFORM" || name == "KKMSHOWPAYFORMCURRENTDOC" || name == "KKMCLEARPAYDATA") {
        if (!MainShop) {
            value = Variant(false);
            return;
        }
        TShopAskChange& pay = MainShop->Service<TShop_KKM>().AskChange();
        if (name == "KKMCLEARPAYDATA") {
            pay.Clear();
            value = Variant(true);
            return;
        }
        const Currency sum = args.empty() ? Currency() : args[0].toMoney();
        const int kind = args.size() > 1 ? static_cast<int>(args[1].asIntOr(0)) : 0;
        if (kind != 1 && kind != 2) {
            ShowError(name + ": Не определен вид чека");
            value = Variant(false);
            return;
        }
        if (sum <= Currency()) {
            value = Variant(false);
            return;
        }
        pay.SummaFullCheck = sum + ReportVariables().Get("KkmChek_DiscountSumma").toMoney();
        pay.SummaCheck = sum;
        pay.PayList = args.size() > 2 ? args[2].asString() : std::string();
        pay.KindCheck = kind;
        value = Variant(pay.Execute());
        return;
    }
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
