/*
 * Decides row commands, allowed categories, price remarks and row merges from plain values,
 * without a window or a database. Refusals come from an ordered chain of tests in which the first
 * failure gives the answer, so moving a test changes the text the user sees. The category lists
 * all pass through one parser, which makes them comparable as numbers. The merge goes over the
 * rows once and only proposes groups; the rows themselves are not changed.
 */
#include "documents/forms/DocRowCommands.h"

#include "core/data/CommonUtil.h"
#include "platform/value/FieldText.h"

#include <algorithm>
#include <vector>

namespace {

// Reads the ids in their given order and keeps the first of any duplicates: "5; 7,5,x" gives 5 and
// 7.
std::vector<int> categoryIds(const std::string& list) {
    std::vector<int> ids;
    std::string part;
    auto flush = [&] {
        std::string digits;
        for (char c : part)
            if (c != ' ' && c != '\t') digits += c;
        part.clear();
        // One character other than a digit drops the whole item, so "12a" is not read as 12, and a
        // minus sign rules an item out too.
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return;
        const int id = StrToIntSafe(digits);
        if (id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    };
    for (char c : list) {
        if (c == ';' || c == ',') flush();
        else part += c;
    }
    // The last item has no separator after it and would be lost without this call.
    flush();
    return ids;
}

TDocRowRefusal refusal(std::string text, bool info = false) { return {true, std::move(text), info}; }

} // namespace

TDocRowRefusal DocRowCommandRefusal(DocRowCommand c, const TDocRowCommandState& s) {
    using C = DocRowCommand;
    const char* kol = "Запрещено менять количество по строкам в документе";
    const char* summa = "Запрещено менять cумму по строкам в документе";
    switch (c) {
    // A copy needs a goods item to copy from and then must pass every test of an insertion.
    case C::Copy:
        if (!s.HasGoods) return refusal("");
        [[fallthrough]];
    case C::Insert:
        if (s.FromContract) return refusal("Товар по договору вводится только в режиме пакетного ввода", true);
        if (!s.LetDocChange) return refusal("");
        if (!s.KolEditedByRow) return refusal(kol);
        if (!s.SummaEditedByRow) return refusal(summa);
        return {};
    case C::Edit:
        if (!s.HasGoods || !s.LetDocChange) return refusal("");
        return {};
    case C::Delete:
    case C::DeleteMarked: {
        if (c == C::Delete && !s.HasGoods) return refusal("");
        if (!s.CanDeleteRow) return refusal("Запрещено удалять строки в документе");
        if (!s.KolEditedByRow) return refusal(kol);
        if (!s.SummaEditedByRow) return refusal(summa);
        if (!s.LetDocChange) return refusal("");
        // Marked rows stop here, because the shipped and returned quantities below describe only
        // the current row.
        if (c == C::DeleteMarked) return {};
        auto n = [](double v) { return qx::db::formatNumber("0.###", v); };
        if (s.KolInvoiceOut > 0)
            return refusal("По данной позиции прошла отгрузка (" + n(s.KolInvoiceOut) + " " + s.Ed +
                               "). Любые изменения запрещены",
                           true);
        if (s.KolBack > 0)
            return refusal("По данной позиции оформлен возврат (" + n(s.KolBack) + " " + s.Ed +
                               "). Любые изменения запрещены",
                           true);
        return {};
    }
    }
    return {};
}

std::string AllowedLabelCategories(const std::string& section, const std::string& counterparty,
                                   const std::string& shop) {
    std::vector<int> base = categoryIds(section);
    // The shop's list replaces the section's only when the section yields no usable id; the two
    // are never joined.
    if (base.empty()) base = categoryIds(shop);
    const std::vector<int> other = categoryIds(counterparty);
    std::string out;
    // The order of the base list is kept: "1,2,3" against a counterparty's "2;3;9" gives "2,3,".
    for (int id : base)
        if (other.empty() || std::find(other.begin(), other.end(), id) != other.end())
            out += std::to_string(id) + ",";
    return out;
}

TLastPurchaseLine LastPurchaseLine(double cena, double last, const std::string& code, bool sameCurrency) {
    TLastPurchaseLine out;
    out.Text = "Цена последнего прихода: " + qx::db::formatNumber("0.00###", last) + " " + code;
    // This also guards the division below against a last price of 0.
    if (!sameCurrency || last <= 0) {
        out.Text += " (?%)";
        return out;
    }
    // A price of 100 after 80 gives 25; a price of 70 gives -12.5 and turns the line red.
    const double percent = RoundToDigits(2, (cena - last) / last * 100);
    out.Text += " (" + qx::db::formatNumber("0.##", percent) + "%)";
    out.Red = cena < last;
    return out;
}

std::vector<TUnionGroup> UnionRowGroups(const std::vector<TUnionRow>& rows) {
    std::vector<TUnionGroup> groups;
    // Runs parallel to groups, index for index, and points into rows, which must therefore stay
    // unchanged during the loop.
    std::vector<const TUnionRow*> firsts;
    auto same = [](const TUnionRow& a, const TUnionRow& b) {
        return a.IdLabel == b.IdLabel && a.IdLabelByBatch == b.IdLabelByBatch && a.Cena == b.Cena &&
               a.Cena_R == b.Cena_R && a.CenaPrice == b.CenaPrice && a.Skidka == b.Skidka && a.NDS == b.NDS &&
               a.NP == b.NP;
    };
    for (const TUnionRow& r : rows) {
        if (r.IdLabel <= 0 || r.Linked || r.Moved) continue;
        size_t i = 0;
        while (i < firsts.size() && !same(*firsts[i], r)) ++i;
        if (i == firsts.size()) {
            firsts.push_back(&r);
            groups.push_back({r.IdRow, {}, r.Kol, r.Summa});
            continue;
        }
        TUnionGroup& g = groups[i];
        const double kol = g.Kol + r.Kol;
        // With price 10, rows of 2 for 20 and 3 for 30 fold, since 5 x 10 equals 20 + 30; a second
        // sum of 30.01 stops it. A row refused here starts no group of its own, and later rows are
        // still tried against the same first row.
        if (RoundReceiptSum(kol * r.Cena) != RoundMoney4(g.Summa + r.Summa)) continue;
        g.Kol = kol;
        g.Summa = RoundMoney4(g.Summa + r.Summa).toDouble();
        g.Merged.push_back(r.IdRow);
    }
    // A row that took no other needs no merge, so its group is left out.
    std::vector<TUnionGroup> out;
    for (TUnionGroup& g : groups)
        if (!g.Merged.empty()) out.push_back(std::move(g));
    return out;
}
