/*
 * Lets a script run a period closing step by step instead of through RunClosing. Registration
 * hands the script registry a factory, and the module it builds declares the class with its
 * methods and properties in a unit. Each call finds the closing object behind the script value and
 * passes to one of its members, mostly to RunStep with a step number. The object keeps its state
 * between calls, so the script sets the new date before the steps that read it and brackets the
 * writing steps with the transaction procedures itself.
 */
#include "closing/SeasonClosingScript.h"

#include "closing/ShopSeasonClosing.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "trade/core/Shop.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using qx::script::ClassInfo;
using qx::script::Unit;
using Args = std::vector<Variant>;

namespace {

// Methods and properties reach their object through here, so a value that holds no closing ends in
// a script exception, not in a null dereference.
TShopSeasonClosing& closingOf(const Variant& Self) {
    auto* c = qx::script::objectAs<TShopSeasonClosing>(Self);
    if (!c) qx::script::raiseError("Объект TShopSeasonClosing не существует", "EAccessViolation");
    return *c;
}

// The steps a script calls by name, with "var ErrorMessage: String".
const std::pair<const char*, int> kScriptSteps[] = {
    {"CheckBase", 1},
    {"CalcGoodQuantity", 2},
    {"CalcGoodQuantityByBatch", 3},
    {"CalcOperQuantity", 5},
    {"CalcOperQuantityByKontragent1", 6},
    {"CalcOperQuantityByKontragent2", 7},
    {"DeleteDelMain", 10},
    {"DeleteDocsFromBase", 11},
    {"WriteGoodQuantity", 12},
    {"WriteOperQuantity", 14},
    {"WriteOperQuantityByKontragent1", 15},
    {"WriteOperQuantityByKontragent2", 16},
    {"Delete_CalcSum0", 17},
    {"Delete_PlatByDoc", 19},
    {"Delete_DocAction", 22},
};

class SeasonClosingScriptModule : public qx::script::Module {
public:
    explicit SeasonClosingScriptModule(Unit& u) {
        u.setOwnerMark(this);
        ClassInfo* c = u.findClass("TShopSeasonClosing");
        if (!c) c = u.addClass("TShopSeasonClosing", "TComponent");
        if (!c) return;
        // The owner argument is ignored: the script value owns the object, whatever is passed as
        // AOwner.
        u.addConstructor(c, "constructor Create(AOwner: TComponent)", [](const Variant&, const ClassInfo*,
                                                                          const std::string&, Args&) {
            // The closing keeps a reference to the shop, so it cannot be made before the shop
            // exists.
            if (!MainShop) qx::script::raiseError("Бизнес-объект не создан", "EAccessViolation");
            return qx::script::ownedObject(std::make_unique<TShopSeasonClosing>(*MainShop), "TShopSeasonClosing",
                                           "TComponent");
        });
        auto procedure = [&](const char* Declaration, void (TShopSeasonClosing::*Member)()) {
            // Member is captured by value because the script calls the method long after this
            // constructor's locals are gone.
            u.addMethod(c, Declaration, [Member](const Variant& self, const ClassInfo*, const std::string&, Args&) {
                (closingOf(self).*Member)();
                return Variant();
            });
        };
        procedure("procedure ReadSetting", &TShopSeasonClosing::ReadSetting);
        // RunStep opens no transaction of its own, so the script must end this one with a commit
        // or a rollback.
        procedure("procedure StartDatabaseTransaction", &TShopSeasonClosing::StartDatabaseTransaction);
        procedure("procedure CommitDatabaseTransaction", &TShopSeasonClosing::CommitDatabaseTransaction);
        procedure("procedure RollbackDatabaseTransaction", &TShopSeasonClosing::RollbackDatabaseTransaction);
        // The two repairs of the diagnostics over the closed period give no value.
        for (auto [name, number] : {std::pair{"CheckSumOpl", 20}, std::pair{"ReCalcSum0Kol", 21}})
            u.addMethod(c, std::string("procedure ") + name,
                        [number](const Variant& self, const ClassInfo*, const std::string&, Args&) {
                            std::string error;
                            // A false result and its text are dropped here; only an exception
                            // reaches the script.
                            closingOf(self).RunStep(number, error);
                            return Variant();
                        });
        // The numbers are those RunStep takes: "CheckBase" runs step 1, "DeleteDelMain" step 10. A
        // step without registered work returns False with a message.
        for (auto [name, number] : kScriptSteps)
            u.addMethod(c, std::string("function ") + name + "(var ErrorMessage: String): Boolean",
                        [number](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                            // RunStep clears the text first, so what the script passed in does not
                            // survive the call.
                            std::string error = a.empty() ? std::string() : qx::script::toText(a[0]);
                            const bool ok = closingOf(self).RunStep(number, error);
                            // Writing back into the argument is what makes the var parameter work;
                            // after a success it is usually empty.
                            if (!a.empty()) a[0] = Variant(error);
                            return Variant(ok);
                        });
        // Step 23 without a message parameter: a failed update shows its own error and returns
        // False.
        u.addMethod(c, "function WriteNewDateSeason: Boolean",
                    [](const Variant& self, const ClassInfo*, const std::string&, Args&) {
                        return Variant(closingOf(self).WriteNewDateSeason());
                    });
        u.addProperty(
            c, "IdArcPeriod", "Integer",
            [](const Variant& self, const ClassInfo*, const std::string&) {
                return Variant(std::int64_t{closingOf(self).IdArcPeriod});
            },
            [](const Variant& self, const ClassInfo*, const std::string&, const Variant& v) {
                closingOf(self).IdArcPeriod = static_cast<int>(qx::script::toInt(v));
            });
        u.addProperty(
            c, "NewSeasonDate", "TDate",
            [](const Variant& self, const ClassInfo*, const std::string&) {
                return Variant(closingOf(self).NewSeasonDate);
            },
            [](const Variant& self, const ClassInfo*, const std::string&, const Variant& v) {
                // The time is cut off because the checks compare DateDoc < NewSeasonDate: with
                // 01.03 14:30 kept, a document dated 01.03 00:00 would count among the closed
                // days.
                closingOf(self).NewSeasonDate = qx::script::toDate(v).datePart();
            });
        // Read-only, lines joined by CR LF. RunStep does not empty the list, so findings of
        // successive calls add up.
        u.addProperty(c, "ErrorListText", "String", [](const Variant& self, const ClassInfo*, const std::string&) {
            return Variant(closingOf(self).ErrorListText());
        });
        u.addProperty(c, "ListIdMovesRest", "String", [](const Variant& self, const ClassInfo*, const std::string&) {
            return Variant(closingOf(self).ListIdMovesRest);
        });
    }
};

} // namespace

void RegisterSeasonClosingScriptClass() {
    qx::script::registerModuleClass("TSeasonClosingScript",
                                    [](Unit& u) { return std::make_unique<SeasonClosingScriptModule>(u); });
}
