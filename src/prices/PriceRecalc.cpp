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

#include <unordered_map>
#include <unordered_set>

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

namespace {

// The operands of the items, read in one pass: the group's LabelCena rows
// and, when a formula names goods columns, the goods rows.
struct PriceRecalcOperands {
    std::vector<std::string> CenaColumns, LabelColumns;
    std::unordered_map<int, std::vector<Variant>> Cena, Label;

    static std::vector<std::string> upperColumns(const std::vector<std::string>& Columns) {
        std::vector<std::string> out;
        for (const std::string& c : Columns) out.push_back(UpperCaseRus(c));
        return out;
    }
    void read(TShop& Shop, int IdShop, bool WithLabel, const std::unordered_set<int>& Wanted) {
        const TSelectedRows cena = SelectRows(Shop.DatabaseName(), "SELECT * FROM LabelCena WHERE IdShop = :IdShop",
                                              {{"IdShop", qx::db::Value(IdShop)}});
        CenaColumns = upperColumns(cena.Columns);
        const int key = cena.IndexOf("IDLABEL");
        for (const auto& row : cena.Rows)
            if (const int id = key < 0 || row[size_t(key)].isNull() ? 0 : int(row[size_t(key)].asInt64()); Wanted.count(id))
                Cena.emplace(id, row);
        if (!WithLabel) return;
        const TSelectedRows label = SelectRows(Shop.DatabaseName(), "SELECT * FROM Label");
        LabelColumns = upperColumns(label.Columns);
        const int id = label.IndexOf("ID");
        for (const auto& row : label.Rows)
            if (const int l = id < 0 || row[size_t(id)].isNull() ? 0 : int(row[size_t(id)].asInt64()); Wanted.count(l))
                Label.emplace(l, row);
    }
    static bool find(const std::vector<std::string>& Columns, const std::vector<Variant>& Row, const std::string& Name,
                     Variant& V) {
        for (size_t i = 0; i < Columns.size() && i < Row.size(); ++i)
            if (Columns[i] == Name) {
                V = Row[i].isNull() ? Variant(0.0) : Row[i];
                return true;
            }
        return false;
    }
    // What the writer left in the row: later columns of the all-items run read it.
    void stored(int IdLabel, const std::string& Field, Currency Value) {
        auto it = Cena.find(IdLabel);
        if (it == Cena.end()) it = Cena.emplace(IdLabel, std::vector<Variant>(CenaColumns.size())).first;
        for (size_t i = 0; i < CenaColumns.size() && i < it->second.size(); ++i)
            if (CenaColumns[i] == Field) it->second[i] = Variant(Value.toDouble());
    }
    Currency price(int IdLabel, const std::string& Field) const {
        const auto it = Cena.find(IdLabel);
        Variant v(0.0);
        if (it != Cena.end()) find(CenaColumns, it->second, Field, v);
        return v.isEmpty() ? Currency() : Currency::fromDouble(v.asDouble());
    }
};

} // namespace

bool TPriceRecalc::Run(const std::vector<int>& Ids, bool Marked) {
    Written = 0;
    Refused.clear();
    LastError.clear();
    if (!shop_.ShopLabel) return false;
    TShopLabel& goods = *shop_.ShopLabel;
    const TDateTime today = TDateTime::today();
    // Each column's formula compiled once; a formula the compiled engine does
    // not take is evaluated per item as before.
    std::map<int, std::unique_ptr<TShopLabel::TPriceFormulaProgram>> programs;
    bool withLabel = false;
    for (const auto& [n, formula] : formulas_) {
        programs[n] = goods.CompilePriceFormula(PriceFormulaLines(formula), today);
        withLabel = withLabel || UpperCaseRus(formula).find("LABEL.") != std::string::npos;
    }
    // A group working by price-change documents takes its prices through them.
    const bool byDocuments = shop_.UseDocPrice && shop_.Service<TcsDocPrice>().WorksByPriceDocuments(idShop_);
    std::unordered_map<int64_t, Currency> runPrices;  // this run's prices by item and column
    auto runKey = [](int Id, int N) { return (static_cast<int64_t>(Id) << 8) | N; };
    try {
        OwnGlobalTransaction unit(shop_.Connection());
        PriceRecalcOperands operands;
        operands.read(shop_, idShop_, withLabel, std::unordered_set<int>(Ids.begin(), Ids.end()));
        for (const auto& [n, formula] : formulas_) {
            const std::string field = "CENAPRICE" + std::to_string(n);
            const std::string remark = "Пересчет прайса по формуле: " + formula;
            TShopLabel::TPriceFormulaProgram* program = programs[n].get();
            if (Progress) Progress(n, 0, static_cast<int>(Ids.size()));
            int done = 0;
            for (int id : Ids) {
                // The window moves every hundred items.
                if (Progress && ++done % 100 == 0) Progress(n, done, static_cast<int>(Ids.size()));
                if (id <= 0) continue;
                int current = id;
                // The item's operands; with Marked this run's prices of the
                // earlier columns stand in for the stored ones.
                const std::function<bool(const std::string&, Variant&)> values = [&](const std::string& Name, Variant& V) {
                    std::string column;
                    if (Name.rfind("LABELCENA.", 0) == 0) column = Name.substr(10);
                    else if (Name.rfind("CENAPRICE", 0) == 0 || Name == "LASTCENA_P" || Name == "CENA_R") column = Name;
                    if (!column.empty()) {
                        if (Marked && column.rfind("CENAPRICE", 0) == 0) {
                            const int k = std::atoi(column.c_str() + 9);
                            if (k >= 1 && k <= n)
                                if (const auto it = runPrices.find(runKey(current, k)); it != runPrices.end()) {
                                    V = Variant(it->second.toDouble());
                                    return true;
                                }
                        }
                        const auto it = operands.Cena.find(current);
                        if (it == operands.Cena.end()) {
                            V = Variant(0.0);  // a pair without a row prices 0
                            return true;
                        }
                        return PriceRecalcOperands::find(operands.CenaColumns, it->second, column, V);
                    }
                    if (Name.rfind("LABEL.", 0) == 0) {
                        const auto it = operands.Label.find(current);
                        return it != operands.Label.end() &&
                               PriceRecalcOperands::find(operands.LabelColumns, it->second, Name.substr(6), V);
                    }
                    return false;
                };
                // The formula as this item's remark names it (this run's
                // earlier prices put in with Marked).
                std::string used = formula;
                if (Marked)
                    for (int k = 1; k <= n; ++k) {
                        const auto it = runPrices.find(runKey(id, k));
                        if (it == runPrices.end()) continue;
                        used = ReplaceWholeWordCase("LABELCENA.CENAPRICE" + std::to_string(k), used, it->second.toString());
                        used = ReplaceWholeWordCase("CENAPRICE" + std::to_string(k), used, it->second.toString());
                    }
                Currency price;
                std::string error;
                if (!program || !program->Evaluate(values, price, error)) {
                    price = goods.CalcPriceByFormula(idShop_, id, PriceFormulaLines(used), today);
                    error = goods.FormulaError;
                }
                if (error.empty()) {
                    price = goods.RoundPrice(n, price);
                    if (price < Currency()) error = "цена меньше нуля (" + price.toString() + ")";
                    // A zero is what a formula gives for an operand that is not
                    // there: an item is never priced at nothing by it.
                    else if (price.isZero()) error = "цена равна нулю";
                }
                // A formula that fails for the item (division by zero, a text
                // operand, a column that does not exist) or a price of zero or
                // below never reaches the list: the item keeps its price.
                if (!error.empty()) {
                    Refused.push_back({id, n, error});
                    continue;
                }
                // The stored price was read with the operands; a group by
                // price-change documents goes through the writer's own way.
                const std::string note = used == formula ? remark : "Пересчет прайса по формуле: " + used;
                bool written = false;
                if (byDocuments) {
                    written = goods.SetPrice(idShop_, id, field, price, today, note, true);
                } else {
                    written = goods.SetPriceKnown(idShop_, id, field, operands.price(id, field), price, today, note);
                    if (written) operands.stored(id, field, price);
                }
                if (written) ++Written;
                runPrices[runKey(id, n)] = price;
            }
        }
        unit.commit();
    } catch (const std::exception& e) {
        LastError = e.what();
        Written = 0;
        Refused.clear();
        ShowError("Ошибка при пересчете цен прайса: " + LastError);
        return false;
    }
    return true;
}

std::string TPriceRecalc::Report() const {
    std::string out = "Расчет закончен\nИзменено цен: " + std::to_string(Written);
    if (Refused.empty()) return out;
    out += "\nНе изменено из-за ошибки: " + std::to_string(Refused.size());
    // A long list names the first items; the count says how many there are.
    constexpr size_t Shown = 20;
    const TPriceListSetting& setting = shop_.PriceSetting(idShop_);
    for (size_t i = 0; i < Refused.size() && i < Shown; ++i) {
        const TRefusedPrice& r = Refused[i];
        const TSelectedRows item = SelectRows(shop_.DatabaseName(), "SELECT Code, FullName FROM Label WHERE Id = :Id",
                                              {{"Id", qx::db::Value(r.IdLabel)}});
        const std::string name =
            item.Empty() ? std::to_string(r.IdLabel)
                         : Trim(item.Field(0, "CODE").asString() + " " + item.Field(0, "FULLNAME").asString());
        out += "\n" + name + ", " + Trim(setting.GetPriceColumnName(r.Column)) + ": " + r.Reason;
    }
    if (Refused.size() > Shown) out += "\n... и еще " + std::to_string(Refused.size() - Shown);
    return out;
}
