/*
 * Publishes the accounting balance and turnover queries to the script engine as the class
 * TBuhOper. Registration hands over a factory, and the module it builds for a unit adds the class
 * and its members to that unit. A script call arrives as a list of variants, is converted by
 * position into dates and texts, and is forwarded to the entries service of the current shop. The
 * service is looked up at the call and not stored in the script object, so registering needs no
 * shop while a query does.
 */
#include "bookkeeping/BuhOperScript.h"

#include "bookkeeping/BuhOper.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "trade/core/Shop.h"

#include <memory>
#include <string>
#include <vector>

using qx::script::ClassInfo;
using qx::script::Unit;
using Args = std::vector<Variant>;

namespace {

// What a script holds: a handle only; the figures live in the shop's one
// entries object.
struct BuhOperHandle {};

// Fetches the service anew each time, so a script object created earlier follows whatever MainShop
// points to now. Without a shop the script gets an error instead of a null dereference here.
TBuhOper& entries() {
    if (!MainShop) qx::script::raiseError("Бизнес-объект не создан", "EAccessViolation");
    return MainShop->Service<TBuhOper>();
}

// A missing argument becomes a default-constructed date here and an empty string in textArg, so a
// short argument list is never read past its end.
TDateTime dateArg(const Args& a, size_t i) { return i < a.size() ? qx::script::toDate(a[i]) : TDateTime(); }
std::string textArg(const Args& a, size_t i) { return i < a.size() ? qx::script::toText(a[i]) : std::string(); }

class BuhOperScriptModule : public qx::script::Module {
public:
    explicit BuhOperScriptModule(Unit& u) {
        u.setOwnerMark(this);
        ClassInfo* c = u.findClass("TBuhOper");
        // Extends a class of this name if the unit already has one and otherwise creates it under
        // TObject. If neither gives a class, the unit is left without these members.
        if (!c) c = u.addClass("TBuhOper", "TObject");
        if (!c) return;
        // Creating the handle touches no shop, so Create works without one; the error comes at the
        // first use of the property or a method.
        u.addConstructor(c, "constructor Create", [](const Variant&, const ClassInfo*, const std::string&, Args&) {
            return qx::script::ownedObject(std::make_unique<BuhOperHandle>(), "TBuhOper");
        });
        u.addProperty(
            c, "IdBook", "Integer",
            [](const Variant&, const ClassInfo*, const std::string&) {
                return Variant(std::int64_t{entries().IdBook});
            },
            [](const Variant&, const ClassInfo*, const std::string&, const Variant& v) {
                entries().IdBook = static_cast<int>(qx::script::toInt(v));
            });
        // This helper refers to u and c by reference and is used only inside the constructor. The
        // lambda it registers is called later, so it holds its own copy of Call.
        auto method = [&](const char* Declaration, std::function<Variant(TBuhOper&, const Args&)> Call) {
            u.addMethod(c, Declaration, [Call](const Variant&, const ClassInfo*, const std::string&, Args& a) {
                return Call(entries(), a);
            });
        };
        method("procedure CacheData(DateBegin, DateEnd: TDate)", [](TBuhOper& b, const Args& a) {
            b.CacheData(dateArg(a, 0), dateArg(a, 1));
            return Variant();
        });
        method("procedure ClearCache", [](TBuhOper& b, const Args&) {
            b.ClearCache();
            return Variant();
        });
        // The balances of one date: (Date, Schet, SchetList).
        using Balance = Currency (TBuhOper::*)(TDateTime, const std::string&, const std::string&);
        // The list's element type is deduced from the first entry, which therefore has to spell
        // out its pair type. The eight functions share one signature, so one adapter serves them;
        // the two analytic ones take Code where the others take SchetList.
        for (auto [declaration, member] : {
                 std::pair<const char*, Balance>{
                     "function GetBeginSaldo(DateBegin: TDate; Schet: String; SchetList: String): Currency",
                     &TBuhOper::GetBeginSaldo},
                 {"function GetEndSaldo(DateEnd: TDate; Schet: String; SchetList: String): Currency",
                  &TBuhOper::GetEndSaldo},
                 {"function GetBeginDtSaldo(DateBegin: TDate; Schet: String; SchetList: String): Currency",
                  &TBuhOper::GetBeginDtSaldo},
                 {"function GetEndDtSaldo(DateEnd: TDate; Schet: String; SchetList: String): Currency",
                  &TBuhOper::GetEndDtSaldo},
                 {"function GetBeginKtSaldo(DateBegin: TDate; Schet: String; SchetList: String): Currency",
                  &TBuhOper::GetBeginKtSaldo},
                 {"function GetEndKtSaldo(DateEnd: TDate; Schet: String; SchetList: String): Currency",
                  &TBuhOper::GetEndKtSaldo},
                 {"function GetBeginAnalitSaldo(DateBegin: TDate; Schet, Code: String): Currency",
                  &TBuhOper::GetBeginAnalitSaldo},
                 {"function GetEndAnalitSaldo(DateEnd: TDate; Schet, Code: String): Currency",
                  &TBuhOper::GetEndAnalitSaldo},
             })
            method(declaration, [member](TBuhOper& b, const Args& a) {
                // Positions follow the declaration strings above: with the two values (date, '50')
                // the account is '50' and the third argument is empty text.
                return Variant((b.*member)(dateArg(a, 0), textArg(a, 1), textArg(a, 2)));
            });
        using Turnover = Currency (TBuhOper::*)(TDateTime, TDateTime, const std::string&, const std::string&);
        for (auto [declaration, member] : {
                 std::pair<const char*, Turnover>{
                     "function GetDtOborot(DateBegin, DateEnd: TDate; Schet: String; SchetList: String): Currency",
                     &TBuhOper::GetDtOborot},
                 {"function GetKtOborot(DateBegin, DateEnd: TDate; Schet: String; SchetList: String): Currency",
                  &TBuhOper::GetKtOborot},
             })
            method(declaration, [member](TBuhOper& b, const Args& a) {
                // The second date moves the texts on by one place, to positions 2 and 3.
                return Variant((b.*member)(dateArg(a, 0), dateArg(a, 1), textArg(a, 2), textArg(a, 3)));
            });
        // Both accounts come first (2 and 3) and then both lists (4 and 5), so an account and its
        // list are not neighbours.
        method("function GetDtKtOborot(DateBegin, DateEnd: TDate; Schet1, Schet2: String; SchetList1, SchetList2: "
               "String): Currency",
               [](TBuhOper& b, const Args& a) {
                   return Variant(b.GetDtKtOborot(dateArg(a, 0), dateArg(a, 1), textArg(a, 2), textArg(a, 3),
                                                  textArg(a, 4), textArg(a, 5)));
               });
    }
};

} // namespace

// The name given here is the module's; scripts create objects by the class name TBuhOper.
void RegisterBuhOperScriptClass() {
    qx::script::registerModuleClass("TBuhOperScript",
                                    [](Unit& u) { return std::make_unique<BuhOperScriptModule>(u); });
}
