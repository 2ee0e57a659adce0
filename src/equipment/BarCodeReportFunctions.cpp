#include "equipment/BarCodeReportFunctions.h"

#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"
#include "trade/core/Shop.h"

BarCodeReportFunctions::BarCodeReportFunctions() {
    List = {"WAITBARCODE", "CHECKBARCODE", "GETCONTROLSUMFORBARCODE", "GETNEXTLOCALBARCODE"};
}

void BarCodeReportFunctions::DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) {
    const std::string p1 = args.empty() ? std::string() : args[0].asString();
    TcsBarCode* rules = MainShop ? MainShop->csBarCode : nullptr;
    if (name == "WAITBARCODE") {
        TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
        value = Variant(devices ? devices->Scaner->WaitBarCode(p1) : std::string());
    } else if (name == "CHECKBARCODE") {
        value = Variant(rules ? rules->IsValidCheckDigit(p1) : true);
    } else if (name == "GETCONTROLSUMFORBARCODE") {
        value = Variant(TcsBarCode::CalcCheckDigit(p1, 0));
    } else if (name == "GETNEXTLOCALBARCODE") {
        value = Variant(rules ? rules->NewBarCode(3) : std::string());
    }
}

void RegisterBarCodeReportFunctions() {
    static BarCodeReportFunctions library;
    qx::report::frRegisterFunctionLibrary(&library);
}
