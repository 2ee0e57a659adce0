/*
 * Registers four goods requests under the names that report formulas call. Each handler reads its
 * arguments by position, works through the goods service of MainShop and leaves its answer in
 * Value. The two shop price requests share priceRequest, which parses the target, refuses
 * incomplete input and runs the passed write in a transaction; they differ in the write they pass.
 * Without a goods service the answer is 0 or False.
 */
#include "goods/GoodsReportRequests.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Ops.h"
#include "goods/ShopLabel.h"
#include "trade/core/Shop.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<Variant>;

// A missing argument reads as an empty Variant, so handlers can ask for any position without
// checking the count.
Variant arg(const Args& A, size_t I) { return I < A.size() ? A[I] : Variant(); }

// A price of the target "IdShop;IdLabel;FieldCena", written by Write inside
// one transaction: 1 when the service answers True.
int priceRequest(const std::string& Function, const Args& A,
                 const std::function<bool(TShopLabel&, int, int, const std::string&, Currency, const std::string&)>& Write) {
    const std::string target = arg(A, 0).asString();
    const Variant price = arg(A, 1);
    std::vector<std::string> parts;
    // "47;71;CENAPRICE1" gives three parts. The piece after the last semicolon is stored before
    // the loop ends, so an empty target still gives one empty part; parts after the third are
    // ignored.
    for (size_t from = 0;;) {
        const size_t at = target.find(';', from);
        parts.push_back(target.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    int idShop = 0, idLabel = 0;
    std::string field;
    if (parts.size() > 2) {
        idShop = static_cast<int>(StrToIntSafe(parts[0]));
        idLabel = static_cast<int>(StrToIntSafe(parts[1]));
        field = Trim(parts[2]);
    }
    // A price may arrive as text, and text of blanks alone counts as no price.
    const std::string* text = price.asText();
    const bool noPrice = price.isEmpty() || (text && Trim(*text).empty());
    // With fewer than three parts the ids are still 0 here, so a short target ends in this warning
    // too, before a transaction is opened.
    if (idShop == 0 || idLabel == 0 || field.empty() || noPrice) {
        ShowWarning("Первый параметр процедуры '" + Function + "' должен иметь формат: " + "\n" +
                    "[IdShop];[IdLabel];[FieldCena]. Передано: " + target + "\n" +
                    " Второй параметр - Цена: " + (noPrice ? std::string() : price.asString()));
        return 0;
    }
    // Looked up at each call, so the requests can be registered before the shop exists.
    TShopLabel* goods = MainShop ? MainShop->ShopLabel : nullptr;
    if (!goods) return 0;
    const Currency value = qx::script::toMoney(price);
    const std::string remark = arg(A, 2).asString() + " (FR)";
    // Opened before Write so that the price and its history rows share one transaction. The commit
    // follows a false answer as well as a true one; an exception from Write skips it and goes on
    // to the caller.
    OwnGlobalTransaction unit(ConnectionByName(goods->DatabaseName));
    const bool done = Write(*goods, idShop, idLabel, field, value, remark);
    unit.commit();
    return done ? 1 : 0;
}

} // namespace

void RegisterGoodsReportRequests() {
    // The flag lives as long as the program, so repeated calls return without registering the
    // names again.
    static bool registered = false;
    if (registered) return;
    registered = true;
    using qx::report::RegisterReportFunction;
    RegisterReportFunction("SHOPSETCENA", [](Args& A, Variant& Value) {
        Value = Variant(priceRequest("SHOPSETCENA", A,
                                     [](TShopLabel& G, int Shop, int Label, const std::string& Field, Currency Price,
                                        const std::string& Remark) {
                                         return G.SetPriceAndRecalc(Shop, Label, Field, Price, TDateTime::today(), Remark);
                                     }));
    });
    // Takes the same arguments and checks as SHOPSETCENA but calls SetPrice for the named field,
    // with no recalculation of other price columns.
    RegisterReportFunction("SHOPWRITECENA", [](Args& A, Variant& Value) {
        Value = Variant(priceRequest("SHOPWRITECENA", A,
                                     [](TShopLabel& G, int Shop, int Label, const std::string& Field, Currency Price,
                                        const std::string& Remark) {
                                         return G.SetPrice(Shop, Label, Field, Price, TDateTime::today(), Remark, true);
                                     }));
    });
    // The ids come as separate arguments here, not as one joined target, and go to SetBasicPrice
    // without the zero check or warning of priceRequest. The answer is a Boolean, not 1 or 0.
    RegisterReportFunction("SETBASICCENA", [](Args& A, Variant& Value) {
        TShopLabel* goods = MainShop ? MainShop->ShopLabel : nullptr;
        const int idShop = static_cast<int>(qx::script::toInt(arg(A, 0)));
        const int idLabel = static_cast<int>(qx::script::toInt(arg(A, 1)));
        const Currency price = qx::script::toMoney(arg(A, 2));
        if (!goods) {
            Value = Variant(false);
            return;
        }
        OwnGlobalTransaction unit(ConnectionByName(goods->DatabaseName));
        const bool done = goods->SetBasicPrice(idShop, idLabel, price);
        unit.commit();
        Value = Variant(done);
    });
    RegisterReportFunction("REPAIRLABELFULLNAME", [](Args& A, Variant& Value) {
        TShopLabel* goods = MainShop ? MainShop->ShopLabel : nullptr;
        const int idLabel = static_cast<int>(qx::script::toInt(arg(A, 0)));
        // The null test comes first, so without a goods service the repair is not called and the
        // answer is False. Unlike the price requests, this handler opens no transaction itself.
        Value = Variant(goods != nullptr && goods->RepairLabelFullName(idLabel));
    });
}
