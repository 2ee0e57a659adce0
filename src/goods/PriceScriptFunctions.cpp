#include "goods/PriceScriptFunctions.h"

#include "core/data/CommonSql.h"
#include "core/data/JSON.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "goods/ShopLabel.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"

#include <functional>
#include <memory>

namespace {

using Args = std::vector<::Variant>;

int intArg(const Args& a, size_t i) { return i < a.size() ? int(qx::script::toInt(a[i])) : 0; }
std::string textArg(const Args& a, size_t i) { return i < a.size() ? qx::script::toText(a[i]) : std::string(); }

// One price change of a script: the prices it writes and their history rows
// are stored together or not at all. A failure is shown and gives False.
bool priceChange(const std::function<bool(TShopLabel&)>& Work) {
    TShopLabel* goods = MainShop ? MainShop->ShopLabel : nullptr;
    if (!goods) return false;
    try {
        OwnGlobalTransaction unit(ConnectionByName(goods->DatabaseName));
        const bool result = Work(*goods);
        unit.commit();
        return result;
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при изменении цены: ") + e.what());
        return false;
    }
}

class PriceFunctionsModule : public qx::script::Module {
public:
    explicit PriceFunctionsModule(qx::script::Unit& u) {
        u.setOwnerMark(this);
        const std::string cat = "Работа с прайсами";
        u.addFunction(
            "function SetBasicCena(IdShop, IdLabel : Integer; Cena : Double): Boolean",
            [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                const Currency price = a.size() > 2 ? qx::script::toMoney(a[2]) : Currency();
                return ::Variant(priceChange(
                    [&](TShopLabel& g) { return g.SetBasicPrice(intArg(a, 0), intArg(a, 1), price); }));
            },
            cat, "Изменение базовой цены в прайсе");
        u.addFunction(
            "function SetCena(IdShop, IdLabel: Integer; KindCena: String; NewValue: Real; DateDoc: TDate; Prim: "
            "String): Boolean",
            [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                const Currency price = a.size() > 3 ? qx::script::toMoney(a[3]) : Currency();
                const TDateTime date = a.size() > 4 ? qx::script::toDate(a[4]) : TDateTime::today();
                return ::Variant(priceChange([&](TShopLabel& g) {
                    g.SetPriceAndRecalc(intArg(a, 0), intArg(a, 1), textArg(a, 2), price, date, textArg(a, 5));
                    return true;
                }));
            },
            cat, "Изменение цены в прайсе с перерасчетом зависимых цен");
        u.addFunction(
            "function WriteCena(IdShop, IdLabel: Integer; KindCena: String; NewValue: Real; DateDoc: TDate; Prim: "
            "String; DoReopenQuery: Boolean): Boolean",
            [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                const Currency price = a.size() > 3 ? qx::script::toMoney(a[3]) : Currency();
                const TDateTime date = a.size() > 4 ? qx::script::toDate(a[4]) : TDateTime::today();
                // Reopening: the price is read afresh before it is compared.
                const bool fresh = a.size() > 6 && qx::script::toBool(a[6]);
                return ::Variant(priceChange([&](TShopLabel& g) {
                    g.SetPrice(intArg(a, 0), intArg(a, 1), textArg(a, 2), price, date, textArg(a, 5), fresh);
                    return true;
                }));
            },
            cat, "Изменение цены в прайсе");
        u.addFunction(
            "procedure GetInventoryfromREST(AUrl, ACode, AJsonConstant: string;AIdFilial : Integer)",
            [](const ::Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                std::string members;
                // The further members go into the request as JSON, never as
                // text pasted into it.
                if (!NormalizeJsonMembers(textArg(a, 2), members))
                    qx::script::raiseError("GetInventoryfromREST: AJsonConstant не является списком членов JSON: " +
                                           textArg(a, 2));
                const TShowStockFromServer& service = ShowStockFromServerService();
                if (!service) {
                    ShowWarning("Запрос остатков по сети в этой версии программы не подключен");
                    return ::Variant();
                }
                service(Trim(textArg(a, 0)), Trim(textArg(a, 1)), members, intArg(a, 3));
                return ::Variant();
            },
            cat, "Получить остатки по всей сети REST запросом");
    }
};

} // namespace

bool NormalizeJsonMembers(std::string_view Text, std::string& Members) {
    Members.clear();
    const std::string text = Trim(Text);
    if (text.empty()) return true;
    try {
        const std::unique_ptr<TJSONarray> root = TJSONarray::CreateFromString("{" + text + "}");
        if (!root || root->SelfType() != jsObject) return false;
        const std::string written = root->JSONText();
        // "{...}" without its braces; an object with no members is no list.
        if (written.size() <= 2) return false;
        Members = written.substr(1, written.size() - 2);
        return true;
    } catch (const TJSONError&) {
        return false;
    }
}

void RegisterPriceScriptFunctions() {
    qx::script::registerModuleClass("TPriceFunctions",
                                    [](qx::script::Unit& u) { return std::make_unique<PriceFunctionsModule>(u); });
}
