/*
 * Answers the bar-code requests of report formulas and of scripts by name, through one library
 * object they share. Both ways in end in DoFunction, which picks the branch by the upper-case name
 * and leaves the result in its last parameter. The report table gets a closure for each name in
 * List; a script unit gets declared headers whose closures turn the first argument into text
 * before passing it on.
 */
#include "equipment/BarCodeReportFunctions.h"

#include "core/report/ReportFunctions.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"
#include "trade/core/Shop.h"

BarCodeReportFunctions::BarCodeReportFunctions() {
    List = {"WAITBARCODE", "CHECKBARCODE", "GETCONTROLSUMFORBARCODE", "GETNEXTLOCALBARCODE"};
}

// Reads only the first argument and takes a missing one as empty text. A name outside the four
// leaves value as it was. Without a shop's bar-code rules a check answers true and the next local
// code is empty.
void BarCodeReportFunctions::DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) {
    const std::string p1 = args.empty() ? std::string() : args[0].asString();
    TcsBarCode* rules = MainShop ? MainShop->csBarCode : nullptr;
    if (name == "WAITBARCODE") {
        // The shop's own devices go before the program-wide set; with neither, the answer is empty
        // text and no dialog is shown.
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

namespace {

BarCodeReportFunctions& barCodeLibrary() {
    static BarCodeReportFunctions library;
    return library;
}

// Scripts ask the very functions reports ask, with the code as the text the
// script gave: a code of digits keeps its leading zeros.
struct BarCodeScriptFunctions : qx::script::Module {
    explicit BarCodeScriptFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        auto fn = [&u](const char* Header, const char* Name, const char* Help) {
            const std::string name = Name;
            u.addFunction(
                Header,
                [name](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    std::vector<Variant> args;
                    // GetNextLocalBarCode takes no parameter, so args stays empty there and
                    // DoFunction sees empty text.
                    if (!a.empty()) args.emplace_back(qx::script::toText(a[0]));
                    Variant value;
                    barCodeLibrary().DoFunction(name, args, value);
                    return value;
                },
                "Штрихкод", Help);
        };
        fn("function CheckBarCode(BarCode : String) : Boolean", "CHECKBARCODE",
           "Возвращает True если штрихкод корректный (проверяет контрольную сумму)");
        fn("function GetControlSumForBarCode(BarCode : String) : String", "GETCONTROLSUMFORBARCODE",
           "Возвращает контрольную сумму для штрихкода");
        fn("function GetNextLocalBarCode : String", "GETNEXTLOCALBARCODE",
           "Возвращает следующий по порядку локальный штриховой код");
        fn("function WaitBarCode(msg : String)  : String", "WAITBARCODE", "Выводит диалог ввода штрихового кода");
    }
};

} // namespace

void RegisterBarCodeReportFunctions() {
    static bool registered = false;
    // A second call leaves the report table alone.
    if (registered) return;
    registered = true;
    for (const std::string& name : barCodeLibrary().List)
        qx::report::RegisterReportFunction(name, [name](std::vector<Variant>& Args, Variant& Value) {
            barCodeLibrary().DoFunction(name, Args, Value);
        });
}

void RegisterBarCodeScriptFunctions() {
    qx::script::registerModuleClass("TBarCodeFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<BarCodeScriptFunctions>(u); });
}
