/*
 * Exposes payroll to the script engine in two ways: global functions that forward to the shop's
 * salary object and its accounts service, and script classes built from a shared, mutable table.
 * Registration only hands the engine a factory; the table is read when that factory constructs the
 * module for a unit. Properties, methods and constructors must therefore be in the table by then,
 * as later additions do not reach a unit already filled. The global functions look up the current
 * shop on each call, so they keep no salary pointer between calls.
 */
#include "salary/payroll/csSalaryFunctions.h"

#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdLibrary.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include <memory>
#include <stdexcept>

namespace {

constexpr const char* kCategory = "Управление персоналом";

// Null when there is no main shop, and callers also allow for a shop without a salary object, so
// each result is tested before use.
TShopSalary* scriptSalary() { return MainShop ? ShopSalary(*MainShop) : nullptr; }

// An argument the script left out reads as empty text instead of indexing past the end; argInt
// does the same with 0.
std::string argText(std::vector<Variant>& a, size_t i) { return i < a.size() ? qx::script::toText(a[i]) : std::string(); }
int argInt(std::vector<Variant>& a, size_t i) { return i < a.size() ? int(qx::script::toInt(a[i])) : 0; }

TSalaryAccountsService* scriptAccounts() {
    TShopSalary* s = scriptSalary();
    return s ? s->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
}

// DontCheckList: pairs "table,field" joined by ";".
Variant dataCanDelete(std::vector<Variant>& a) {
    // Must come before MainShop is dereferenced below. The other functions answer an empty text, 0
    // or false without a shop, while this one raises a script error.
    if (!MainShop) qx::script::raiseError("Нет бизнес-объекта для проверки связей");
    std::vector<std::string> exceptions;
    std::string list = argText(a, 3);
    size_t at = 0;
    // The bound is <= because a trailing ";" leaves at equal to size(), where substr still gives
    // an empty item. For "a,b; c,d;" at goes 0, 4, 9: the items are "a,b", "c,d" and an empty one
    // that is dropped, then the missing separator ends the loop. An empty list passes once and
    // adds nothing.
    while (at <= list.size()) {
        const size_t end = list.find(';', at);
        const std::string item = Trim(list.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (!item.empty()) exceptions.push_back(item);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    std::string reason;
    // The script's order is table, id, parent id, list, but the parent id (a[2]) goes last here,
    // after the exceptions and the reason.
    const bool may = MainShop->Relation().CanDeleteExcept(argText(a, 0), argInt(a, 1), exceptions, reason, argInt(a, 2));
    // Set on success too, as empty text, so that a reason from an earlier refusal does not linger
    // for the script to read.
    ReportVariables().Set("ErrorMessage", Variant(may ? std::string() : reason));
    return Variant(may);
}

class SalaryFunctions : public qx::script::Module {
public:
    explicit SalaryFunctions(qx::script::Unit& u) : unit_(u) {
        // The mark ties what is added to the unit from here on to this module, which lets the
        // destructor remove it by the same pointer. It has to be set before the first
        // registration.
        u.setOwnerMark(this);
        qx::script::addSimpleFunction(
            u, "function GetSalarySettingValue(VarName: String): String;", kCategory,
            [](std::vector<Variant>& a) {
                TShopSalary* s = scriptSalary();
                return Variant(s ? s->GetSettingValue(argText(a, 0)) : std::string());
            },
            std::string("Возвращает значение настройки из <Общих параметров системы> (Раздел ") + kCategory + ")");
        qx::script::addSimpleFunction(
            u, "function GetSalaryIdSettingGroup: Integer;", kCategory,
            [](std::vector<Variant>&) {
                TShopSalary* s = scriptSalary();
                return Variant(s ? s->GetIdSettingGroup() : 0);
            },
            "Возвращает значение группы настроек");
        qx::script::addSimpleFunction(
            u,
            "function MakeConstIOListByKart(IdEmployeeKart: Integer; IdPayCategory: Integer; IdStaff: Integer; "
            "AskAboutAdd: Boolean): Boolean;",
            kCategory,
            [](std::vector<Variant>& a) {
                TShopSalary* s = scriptSalary();
                auto* accounts =
                    s ? s->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
                if (!accounts) return Variant(false);
                std::string error;
                // The error text stays local, so the script learns only true or false. A missing
                // fourth argument counts as false for AskAboutAdd.
                return Variant(accounts->MakeConstIOListByKart(argInt(a, 0), argInt(a, 1), argInt(a, 2),
                                                               a.size() > 3 && qx::script::toBool(a[3]), error));
            },
            "Формирование списка постоянных начислений/удержаний из указанных в настройке по категории оплаты");
        qx::script::addSimpleFunction(
            u, "function GetPercentByExperience(IdExpScale, Experience: Integer): Double;", kCategory,
            [](std::vector<Variant>& a) {
                auto* accounts = scriptAccounts();
                return Variant(accounts ? accounts->GetPercentByExperience(argInt(a, 0), argInt(a, 1)) : 0.0);
            },
            "Процент из таблицы процентов от стажа по количеству месяцев стажа");
        qx::script::addSimpleFunction(
            u, "function GetExperience(IdExperience: Integer; Dat: TDateTime): Integer;", kCategory,
            [](std::vector<Variant>& a) {
                // The service of the employee whose account is being calculated.
                auto* accounts = scriptAccounts();
                // Without an employee under calculation the answer is 0 months. The size test
                // guards a[1], which is indexed directly below because dates have no helper like
                // argInt.
                if (!accounts || accounts->CalcIdEmployee <= 0 || a.size() < 2) return Variant(0);
                return Variant(accounts->GetExperience(accounts->CalcIdEmployee, argInt(a, 0),
                                                       qx::script::toDate(a[1])));
            },
            "Стаж сотрудника (полных месяцев) рассчитываемого лицевого счета на дату");
        qx::script::addSimpleFunction(
            u, "function DataCanDelete(TableName : String; Id, ParentId : Integer; DontCheckList: String) : Boolean;",
            kCategory, dataCanDelete, "Проверка возможности удаления записи из таблицы");
        // Goes in table order, and each class names its ancestor by text.
        for (const TSalaryScriptClass& c : SalaryScriptClasses()) {
            qx::script::ClassInfo* cls = u.addClass(c.Name, c.Ancestor);
            // When addClass gives no class, the one already known under that name is looked up and
            // extended with the table's members.
            if (!cls) cls = u.findClass(c.Name);
            for (const TSalaryScriptProperty& p : c.Properties) {
                // Stays empty when the entry has no Write, which is how the property is registered
                // as read-only.
                qx::script::SetHandler set;
                if (p.Write)
                    set = [w = p.Write](const Variant& self, const qx::script::ClassInfo*, const std::string&,
                                        const Variant& v) { w(self, v); };
                // The handlers are copied into the closures, so a call from a script does not
                // depend on table entries staying at the same address when the vectors grow. An
                // entry without Read yields an empty Variant.
                auto info = u.addProperty(
                    cls, p.Name, p.Type,
                    [r = p.Read](const Variant& self, const qx::script::ClassInfo*, const std::string&) {
                        return r ? r(self) : Variant();
                    },
                    std::move(set));
                // The writers convert leniently themselves.
                if (info) info->takesAnyValue = p.Lenient;
            }
            for (const TSalaryScriptMethod& m : c.Methods)
                u.addMethod(cls, m.Syntax,
                            [call = m.Call](const Variant& self, const qx::script::ClassInfo*, const std::string&,
                                            std::vector<Variant>& a) { return call ? call(self, a) : Variant(); });
            for (const TSalaryScriptMethod& m : c.Constructors)
                u.addConstructor(cls, m.Syntax,
                                 [call = m.Call](const Variant& self, const qx::script::ClassInfo*, const std::string&,
                                                 std::vector<Variant>& a) { return call ? call(self, a) : Variant(); });
        }
        // Ends the ownership span, so that later additions to the unit by others are not removed
        // along with this module.
        u.setOwnerMark(nullptr);
    }
    ~SalaryFunctions() override { unit_.removeByOwner(this); }

private:
    // Held by reference and used in the destructor, so the unit must outlive this module.
    qx::script::Unit& unit_;
};

} // namespace

std::vector<TSalaryScriptClass>& SalaryScriptClasses() {
    // Built on the first call, so code that fills the table during its own start-up finds it ready
    // whatever the order of initialization.
    static std::vector<TSalaryScriptClass> classes = {
        {.Name = "TSalaryCalculation", .Ancestor = "TObject"},
        {.Name = "TSalaryPersonalOrder", .Ancestor = "TComponent"},
        {.Name = "TSalaryStaff", .Ancestor = "TComponent"},
        {.Name = "TSalarySeasons", .Ancestor = "TComponent"},
        {.Name = "TSalaryPersonalAccount", .Ancestor = "TComponent"},
        {.Name = "TSalaryGenOper", .Ancestor = "TObject"},
    };
    return classes;
}

// Matches the name exactly, including case. The reference points into the vector, so adding a
// class to the table can invalidate it; adding members to the class found does not.
TSalaryScriptClass& SalaryScriptClass(const std::string& Name) {
    for (TSalaryScriptClass& c : SalaryScriptClasses())
        if (c.Name == Name) return c;
    throw std::out_of_range("no salary script class " + Name);
}

void RegisterSalaryScriptFunctions() {
    qx::script::registerModuleClass("TcsSalaryFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<SalaryFunctions>(u); });
}
