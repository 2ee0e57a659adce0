#include "prices/PriceRecalc.h"
#include "prices/DocPriceCalc.h"

#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "ui/base/EditCtrl.h"
#include "goods/ShopLabel.h"
#include "prices/csDocPrice.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"

namespace {

// Every occurrence of Word (case ignored) replaced.
std::string replaceNoCase(const std::string& Source, const std::string& Word, const std::string& By) {
    const std::string upper = UpperCaseRus(Source), word = UpperCaseRus(Word);
    std::string out;
    size_t from = 0;
    for (size_t p; (p = upper.find(word, from)) != std::string::npos; from = p + Word.size())
        out += Source.substr(from, p - from) + By;
    return out + Source.substr(from);
}

} // namespace

bool TPriceRecalc::Prepare() {
    formulas_.clear();
    const TPriceListSetting& setting = shop_.PriceSetting(idShop_);
    for (int n = 1; n <= setting.NPrice; ++n) {
        const std::vector<std::string>* lines = setting.GetPriceColumnFormula(n);
        if (!lines) continue;
        std::string text;
        for (const std::string& l : *lines) text += (text.empty() ? "" : "\n") + l;
        if (Trim(text).empty()) continue;
        // The rates of a column kept in a currency are confirmed once per column.
        if (UpperCaseRus(text).find("CURS") == std::string::npos || setting.GetPriceColumnCurrency(n) <= 0) {
            formulas_[n] = text;
            continue;
        }
        const TSelectedRows currencies = SelectRows(shop_.DatabaseName(), "SELECT Id FROM CurrencyList ORDER BY Id");
        for (size_t i = 0; i < currencies.Rows.size(); ++i) {
            const int c = qx::db::intOf(currencies.Field(i, "ID"));
            const std::string operand = "CURS(" + std::to_string(c) + ")";
            if (UpperCaseRus(text).find(operand) == std::string::npos) continue;
            double rate = 0;
            if (AskRate) rate = AskRate(c);
            else if (shop_.csCurrency) rate = shop_.csCurrency->EditRate(c, true, TDateTime::today());
            if (rate == 0) {
                ShowInfo("Не установлен курс");
                formulas_.clear();
                return false;
            }
            std::string shown = shop_.csCurrency ? FormatNumberByFormat(shop_.csCurrency->GetRateFormat(c), rate)
                                                 : Currency::fromDouble(rate).toString();
            for (char& ch : shown)
                if (ch == ',') ch = '.';
            text = replaceNoCase(text, operand, shown);
            }
        formulas_[n] = text;
    }
    // A group working by price-change documents needs its current document
    // before anything is written.
    if (shop_.UseDocPrice && !formulas_.empty()) {
        TcsDocPrice& docs = shop_.Service<TcsDocPrice>();
        if (docs.WorksByPriceDocuments(idShop_)) {
            if (docs.FindCurrentDoc(idShop_) < 0) {
                docs.AskCreateCurrentDoc(idShop_);
                if (docs.FindCurrentDoc(idShop_) < 0) {
                    formulas_.clear();
                    return false;
                }
            }
            // Its row columns exist before the transaction writes into them.
            docs.PrepareRows(idShop_);
        }
    }
    return true;
}

bool TPriceRecalc::Run(const std::vector<int>& Ids, bool Marked) {
    Written = 0;
    LastError.clear();
    if (!shop_.ShopLabel) return false;
    TShopLabel& goods = *shop_.ShopLabel;
    std::map<std::string, std::string> computed;
    try {
        OwnGlobalTransaction unit(shop_.Connection());
        for (const auto& [n, formula] : formulas_)
            for (int id : Ids) {
                if (id <= 0) continue;
                std::string row = formula;
                if (Marked)
                    // This run's prices of the earlier columns stand in for the stored ones.
                    for (int k = 1; k <= n; ++k) {
                        const auto it = computed.find(std::to_string(id) + "_" + std::to_string(k));
                        if (it == computed.end()) continue;
                        row = ReplaceWholeWordCase("LABELCENA.CENAPRICE" + std::to_string(k), row, it->second);
                        row = ReplaceWholeWordCase("CENAPRICE" + std::to_string(k), row, it->second);
                    }
                Currency price = goods.CalcPriceByFormula(idShop_, id, PriceFormulaLines(row), TDateTime::today());
                price = goods.RoundPrice(n, price);
                if (goods.SetPrice(idShop_, id, "CENAPRICE" + std::to_string(n), price, TDateTime::today(),
                                   "Пересчет прайса по формуле: " + row, true))
                    ++Written;
                computed[std::to_string(id) + "_" + std::to_string(n)] = price.toString();
            }
        unit.commit();
    } catch (const std::exception& e) {
        LastError = e.what();
        Written = 0;
        ShowError("Ошибка при пересчете цен прайса: " + LastError);
        return false;
    }
    return true;
}
