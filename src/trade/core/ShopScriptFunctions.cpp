/*
 * Makes named constants, a common setting and working-day arithmetic of the business object
 * callable from scripts. RegisterShopScriptFunctions supplies a factory, the TShopFunctions
 * constructor adds the functions to a script unit, and each handler converts its arguments and
 * passes the call to MainShop. The handlers keep no state of their own, so scripts work on the
 * data of that one shared object.
 */
#include "trade/core/ShopScriptFunctions.h"

#include "core/script/Ops.h"
#include "trade/core/Shop.h"

#include <memory>

using qx::script::ClassInfo;
using qx::script::Unit;

namespace {

// MainShop is looked up at each call, so functions can be added to a unit before the business
// object exists. A call made without it raises a script error instead of dereferencing null.
TShop& shop() {
    if (!MainShop) qx::script::raiseError("Бизнес-объект не создан: констант скриптов нет", "EAccessViolation");
    return *MainShop;
}

using Args = std::vector<Variant>;

} // namespace

// Each declaration is text, separate from its handler: the indexes in a.at must follow the
// declared parameter order, and the two have to be changed together.
TShopFunctions::TShopFunctions(Unit& AScript) {
    Unit& u = AScript;
    u.setOwnerMark(this);
    const char* category = "Работа с данными";
    u.addFunction(
        "procedure SetConst(Name: String; Value: Variant)",
        [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
            // Handlers of procedures return an empty Variant because all handlers share one
            // signature.
            shop().SetConst(qx::script::toText(a.at(0)), a.at(1));
            return Variant();
        },
        category, "Сохраняет значение именованной константы");
    u.addFunction(
        "function GetConst(Name: String): Variant",
        [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
            return shop().GetConst(qx::script::toText(a.at(0)));
        },
        category, "Значение именованной константы");
    u.addFunction(
        "procedure ClearConst(Name: String)",
        [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
            shop().ClearConst(qx::script::toText(a.at(0)));
            return Variant();
        },
        category, "Очищает значение именованной константы");
    u.addFunction(
        "function IsExistConst(Name: String): Boolean",
        [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
            return Variant(shop().IsExistConst(qx::script::toText(a.at(0))));
        },
        category, "Задано ли значение именованной константы");
    u.addFunction(
        "function GetSettingValue(VarName: String): String",
        [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
            return Variant(shop().GetSettingValue(qx::script::toText(a.at(0))));
        },
        category, "Значение общей настройки по ее ключу");
    u.addFunction(
        "function GetOffWorkDayCount(TypeOffList: String; DateFrom, DateTo: TDateTime): Integer",
        [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
            return Variant(shop().GetOffWorkDayCount(qx::script::toText(a.at(0)), qx::script::toDate(a.at(1)),
                                                     qx::script::toDate(a.at(2))));
        },
        category, "Количество нерабочих дней периода");
    u.addFunction(
        "function IncDateWithHoliday(Days: Integer; TypeOffList: String; Date: TDateTime): TDateTime",
        [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
            // The script integer is narrowed to int before the call.
            return Variant(shop().IncDateWithHoliday(static_cast<int>(qx::script::toInt(a.at(0))),
                                                     qx::script::toText(a.at(1)), qx::script::toDate(a.at(2))));
        },
        category, "Дата через заданное число рабочих дней");
}

// Only the factory is registered here; a TShopFunctions object is made when the factory is run for
// a unit.
void RegisterShopScriptFunctions() {
    qx::script::registerModuleClass("TShopFunctions", [](Unit& u) { return std::make_unique<TShopFunctions>(u); });
}
