/*
 * Keeps one item's prices and markups in step in memory, with column numbers from 1 over vectors
 * indexed from 0. Start must run after the public fields are filled, because it sizes the private
 * vectors and derives the purchase price in the base currency. PriceLeft and MarkupLeft then
 * change one column and hand over to recomputeAfter, which carries the change to the columns
 * behind it.
 */
#include "prices/DocPriceCalc.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"

void TDocPriceCalc::Start(const std::vector<::Currency>& Prices) {
    const size_t n = Columns.size();
    values_.assign(n, ::Currency());
    markups_.assign(n, 0.0);
    working_.assign(n, std::string());
    if (foreignCurrency(LastCurrency)) {
        const double rate = LastRate;
        base_ = ::Currency::fromDouble(rate == 0 ? 0.0
                                       : ToBaseSum ? ToBaseSum(LastCurrency, LastPrice.toDouble(), rate)
                                                   : LastPrice.toDouble() * rate);
    } else {
        base_ = LastPrice;
    }
    // base_ must be set by now, since markupOf reads it. Columns beyond the end of Prices start at
    // zero, and no formula runs here, so the given prices stand until an edit.
    for (size_t i = 0; i < n; ++i) {
        values_[i] = i < Prices.size() ? Prices[i] : ::Currency();
        markups_[i] = markupOf(static_cast<int>(i + 1), values_[i]);
        std::string f = UpperCaseRus(Columns[i].Formula);
        // The purchase price stays fixed while editing, so it goes in once; the CENAPRICE names
        // stay in the text for recomputeAfter.
        working_[i] = ReplaceWholeWordCase("LABELCENA.LASTCENA_P", f, ValueText(LastPrice));
    }
}

// Ids are compared as they stand, so 0 and BaseCurrency differ here; markupOf still gives the same
// markup, because neither is converted and base_ then equals LastPrice.
bool TDocPriceCalc::sameCurrency(int N) const { return Columns.at(static_cast<size_t>(N - 1)).Currency == LastCurrency; }

bool TDocPriceCalc::foreign(int N) const { return foreignCurrency(Columns.at(static_cast<size_t>(N - 1)).Currency); }

double TDocPriceCalc::toBase(int N, double V) const {
    if (!foreign(N)) return V;
    const TDocPriceCalcColumn& c = Columns.at(static_cast<size_t>(N - 1));
    if (c.Rate == 0) return 0;
    return ToBaseSum ? ToBaseSum(c.Currency, V, c.Rate) : V * c.Rate;
}

double TDocPriceCalc::markupOf(int N, ::Currency V) const {
    if (sameCurrency(N)) {
        if (LastPrice.isZero()) return 0;
        return (V - LastPrice).toDouble() / LastPrice.toDouble() * 100.0;
    }
    // A rate of 0 leaves nothing to compare with: the markup shows 0.
    const double v = toBase(N, V.toDouble());
    if (base_.isZero() || v == 0) return 0;
    return (v - base_.toDouble()) / base_.toDouble() * 100.0;
}

bool TDocPriceCalc::MarkupEditable(int N) const {
    if (N < 1 || N > Count()) return false;
    if (sameCurrency(N)) return !LastPrice.isZero();
    return !base_.isZero() && (!foreign(N) || Columns.at(static_cast<size_t>(N - 1)).Rate != 0);
}

::Currency TDocPriceCalc::rounded(int N, double V) const {
    return ::Currency::fromDouble(RoundToDigits(Columns.at(static_cast<size_t>(N - 1)).Digits, V));
}

bool TDocPriceCalc::PriceLeft(int N, ::Currency V) {
    if (N < 1 || N > Count()) return false;
    const ::Currency v = rounded(N, V.toDouble());
    // The comparison follows the rounding: with 2 digits, 100.001 entered over 100.00 is no
    // change.
    if (v == values_[static_cast<size_t>(N - 1)]) return false;
    values_[static_cast<size_t>(N - 1)] = v;
    markups_[static_cast<size_t>(N - 1)] = markupOf(N, v);
    recomputeAfter(N);
    return true;
}

bool TDocPriceCalc::MarkupLeft(int N, double M) {
    if (N < 1 || N > Count()) return false;
    double price = 0;
    if (sameCurrency(N)) {
        price = (M + 100) * LastPrice.toDouble() / 100;
    } else {
        price = (M + 100) * base_.toDouble() / 100;
        if (foreign(N)) {
            const TDocPriceCalcColumn& c = Columns.at(static_cast<size_t>(N - 1));
            price = c.Rate == 0 ? 0 : ToCurrencySum ? ToCurrencySum(c.Currency, price, c.Rate) : price / c.Rate;
        }
    }
    // The markup is kept as entered, even when the rounded price stays the same and the result is
    // false.
    markups_[static_cast<size_t>(N - 1)] = M;
    const ::Currency v = rounded(N, price);
    if (v == values_[static_cast<size_t>(N - 1)]) return false;
    values_[static_cast<size_t>(N - 1)] = v;
    recomputeAfter(N);
    return true;
}

void TDocPriceCalc::recomputeAfter(int N) {
    // Ascending order matters: a formula sees the new values of the columns before it.
    for (int j = N + 1; j <= Count(); ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        if (!Trim(working_[jj]).empty() && Evaluate) {
            std::string text = working_[jj];
            // Whole words only: CENAPRICE1 is not a part of CENAPRICE10.
            for (int k = 1; k <= j; ++k) {
                // k runs up to j itself, so a formula naming its own column gets the value from
                // before this pass.
                const std::string value = ValueText(values_[static_cast<size_t>(k - 1)]);
                text = ReplaceWholeWordCase("LABELCENA.CENAPRICE" + std::to_string(k), text, value);
                text = ReplaceWholeWordCase("CENAPRICE" + std::to_string(k), text, value);
            }
            values_[jj] = rounded(j, Evaluate(j, text).toDouble());
        }
        // With a purchase price of 80, a column that moves to 120 gets a markup of 50.
        if (LastPrice > ::Currency()) markups_[jj] = markupOf(j, values_[jj]);
    }
}

std::vector<std::string> PriceFormulaLines(const std::string& Formula) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t p; (p = Formula.find('\n', start)) != std::string::npos; start = p + 1)
        out.push_back(Formula.substr(start, p - start));
    out.push_back(Formula.substr(start));
    return out;
}

bool PriceColumnLooked(const std::string& List, int N) {
    std::string l;
    for (char c : List)
        if (c != ' ') l += c == ';' ? ',' : c;
    // The added commas make whole numbers match: column 3 is not found in "1,13".
    return Trim(l).empty() || ("," + l + ",").find("," + std::to_string(N) + ",") != std::string::npos;
}
