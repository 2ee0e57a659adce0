/*
 * Turns the values of the goods filter into an SQL condition with bound parameters and a Russian
 * description of it. BuildLabelFilter goes through the category, the user fields and then the
 * stock, price and supplier limits, and adds each piece to one Builder, which holds the text,
 * parameters and description together. Pieces are joined with a leading " AND " or "И", and a
 * leading one is taken off at the end. Names placed in the text pass through identifier, which
 * throws on a bad one, so a single wrong definition stops the whole build.
 */
#include "goods/LabelFilter.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace {

// An identifier of a definition or of the caller: letters, digits, "_" and
// "$" only, so that nothing else reaches the condition's text.
std::string identifier(const std::string& Name) {
    const std::string t = Trim(Name);
    // A dot is refused too, so callers check alias and column separately and join them afterwards.
    if (t.empty()) throw std::invalid_argument("empty identifier in a filter");
    for (unsigned char c : t)
        if (!(std::isalnum(c) || c == '_' || c == '$')) throw std::invalid_argument("not an identifier: " + t);
    return UpperCaseRus(t);
}

std::string fixed2(double X) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", X);
    return buf;
}

std::string plain(double X) { return FloatToSqlStr(X); }

// Splits a list definition into lines, dropping the "\r" of Windows line ends. Blank lines in
// between are kept because the chosen numbers count them: "A\n\nB" gives three lines, and B is
// number 3.
std::vector<std::string> listLines(const std::string& Text) {
    std::vector<std::string> out;
    std::string line;
    for (char ch : Text) {
        if (ch == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// The lines a list panel has chosen, numbered from 1 (",1,3,").
std::vector<int> listNumbers(const std::string& Text) {
    std::vector<int> out;
    for (const std::string& part : SplitText(Text, ',')) {
        const std::string t = Trim(part);
        // The outer commas of ",1,3," give empty parts, which are skipped; the result is 1 and 3.
        if (t.empty()) continue;
        const int n = StrToIntSafe(t);
        if (n >= 1) out.push_back(n);
    }
    return out;
}

// Collects the condition in c and its description in d. Both param and prefix draw on the counter
// n_, so names made here and names made by the search helpers do not collide: FLT1, then FLT2_ as
// a prefix, then FLT3.
class Builder {
public:
    TSqlCondition c;
    std::string d;

    // Stores the value under a new name and returns its placeholder, such as ":FLT1", for the
    // caller to put in the text. Every returned placeholder must be used in the condition, or the
    // parameter list no longer matches the text.
    std::string param(const qx::db::Value& V) {
        const std::string name = "FLT" + std::to_string(++n_);
        c.Params.push_back({name, V});
        return ":" + name;
    }
    // The text must not be empty, or a bare AND would remain; callers test for that where a piece
    // can come out empty.
    void add(const std::string& Text, const TSqlParamValues& Params = {}) {
        c.Text += " AND " + Text;
        c.Params.insert(c.Params.end(), Params.begin(), Params.end());
    }
    std::string prefix() { return "FLT" + std::to_string(++n_) + "_"; }

private:
    int n_ = 0;
};

} // namespace

// A field takes part when it is shown in the card or the register and is neither virtual nor a
// formula. Type 11 counts for goods but not for references.
bool FilterFieldTakesPart(const TUserFieldDefinition& D, bool References) {
    if (!(D.IsVisible >= 1 || D.ShowInReestr >= 1) || D.IsVirtual != 0 || D.IsFormula > 0) return false;
    const int k = D.FieldType;
    if (k >= 0 && k <= 6) return true;
    if (k == 9 || k == 10 || k == 14 || k == 19) return true;
    return !References && k == 11;
}

// Works in two modes. With References set, only the user fields are used; otherwise the category,
// stock, price, supplier and document limits apply too, and user fields are read only when a
// category is chosen.
TLabelFilterResult BuildLabelFilter(const TLabelFilterInput& In) {
    Builder b;
    const std::string base = identifier(In.BaseAlias) + ".";
    if (!In.References && In.IdCategory > 0) {
        // Assigned without add, so the condition starts with no AND when a category is set.
        b.c.Text = base + "IDCATEGORY = " + b.param(qx::db::Value(In.IdCategory));
        b.d = "(Категория = '" + In.CategoryName + "') ";
    }
    const bool fields = In.References || In.IdCategory > 0;
    if (fields) {
        if (!In.References && !Trim(In.Code).empty()) {
            const TSqlCondition s = GetSearchString("Upper(" + base + "CODE)", "*" + UpperCaseRus(In.Code), b.prefix());
            b.add(Trim(s.Text), s.Params);
            b.d += "И (Код = '" + In.Code + "') ";
        }
        for (const TLabelFilterField& f : In.Fields) {
            const TUserFieldDefinition& def = f.Definition;
            if (!FilterFieldTakesPart(def, In.References)) continue;
            const std::string table = UpperCaseRus(Trim(def.AdditionTableName));
            // A field of an additional table is addressed by the table's own name, so the
            // statement that takes this condition must have that table under that name. An empty
            // name or the base table uses the base alias.
            const std::string alias = table.empty() || table == UpperCaseRus(In.BaseTable) ? base : identifier(table) + ".";
            const std::string column = alias + identifier(def.FieldName);
            const std::string& note = def.FieldNote;
            const std::string v = In.References ? Trim(f.Value) : f.Value;
            switch (def.FieldType) {
            case 0:
            case 1:
            case 14:
                if (!v.empty()) {
                    // Column and value are both put in capitals, so the case of the typed text
                    // does not matter.
                    const TSqlCondition s = GetSearchString("Upper(" + column + ")", "*" + UpperCaseRus(v), b.prefix());
                    b.add(Trim(s.Text), s.Params);
                    b.d += " И (" + note + " = '" + v + "') ";
                }
                break;
            case 2:
            case 10:
                if (!Trim(v).empty()) {
                    // A numbered list keeps the line's number from 0; the
                    // list panel numbers its lines from 1.
                    std::string ids = v;
                    if (def.FieldType == 10) {
                        ids.clear();
                        // For example ",1,3," becomes "0,2".
                        for (const int n : listNumbers(v)) ids += (ids.empty() ? "" : ",") + std::to_string(n - 1);
                    }
                    const TSqlCondition s = SQLWhereFromCommaString(ids, column, b.prefix());
                    // A list that yields no condition is left out, since add would otherwise leave
                    // a lone AND.
                    if (!s.Empty()) b.add(s.Text, s.Params);
                    if (def.FieldType == 10 || f.SeveralPicker) b.d += " И (" + note + " = '" + f.DisplayText + "') ";
                }
                break;
            case 3:
                // 0 means no bound on that side: Low 5 with High 0 gives only ">= 5".
                if (f.Low != 0) {
                    b.add(column + " >= " + b.param(qx::db::Value(f.Low)));
                    b.d += " И (" + note + " >= " + plain(f.Low) + ") ";
                }
                if (f.High != 0) {
                    b.add(column + " <= " + b.param(qx::db::Value(f.High)));
                    b.d += " И (" + note + " <= " + plain(f.High) + ") ";
                }
                break;
            case 4:
            case 19: {
                const bool stamp = def.FieldType == 19;
                auto value = [](TDateTime d) {
                    return qx::db::Value(d);
                };
                // An unset date leaves its side open. Type 4 compares from the start of the day,
                // type 19 from the exact moment.
                if (f.From) {
                    b.add(column + " >= " + b.param(value(stamp ? *f.From : f.From->datePart())));
                    b.d += " И (" + note + " >= '" + f.FromText + "') ";
                }
                // For type 4, a To of 10 March becomes "< 11 March", so a value of 10 March 18:30
                // is still included. Type 19 ends at the given moment itself.
                if (f.To) {
                    // A date's upper bound takes the whole day.
                    if (stamp) b.add(column + " <= " + b.param(value(*f.To)));
                    else b.add(column + " < " + b.param(value(f.To->datePart() + 1)));
                    b.d += " И (" + note + " <= '" + f.ToText + "') ";
                }
                break;
            }
            // The column holds the text of the list line, not its number, so the chosen numbers
            // are turned back into texts. With the lines "Red" and "Blue", ",2," compares the
            // column with "BLUE".
            case 5: {
                if (Trim(v).empty()) break;
                const std::vector<std::string> lines = listLines(def.ListValues);
                std::string any;
                for (const int n : listNumbers(v)) {
                    const int i = n - 1;
                    // A number past the end of the list has no text to compare with and is
                    // skipped; if none is left, neither condition nor description is added.
                    if (i >= int(lines.size())) continue;
                    any += (any.empty() ? "" : " OR ") + ("UPPER(" + column + ") = " +
                                                          b.param(qx::db::Value(UpperCaseRus(lines[size_t(i)]))));
                }
                if (!any.empty()) {
                    // The brackets keep the ORs together, as AND binds tighter in SQL.
                    b.add("(" + any + ")");
                    b.d += " И (" + note + " = '" + f.DisplayText + "') ";
                }
                break;
            }
            case 6:
            case 11: {
                std::string any;
                // Each id gives four tests, for the middle, start and end of the set and for the
                // id alone. For 5 they are "%,5,%", "5,%", "%,5" and "5"; the commas keep 15 from
                // matching. One matching id is enough.
                for (const std::string& part : SplitText(v, ',')) {
                    const int id = StrToIntSafe(Trim(part));
                    if (id <= 0) continue;
                    const std::string s = std::to_string(id);
                    // The set is stored as ",1,2,"; a single id may stand alone.
                    any += std::string(any.empty() ? "" : " OR ") + column + " LIKE " + b.param(qx::db::Value("%," + s + ",%")) +
                           " OR " + column + " LIKE " + b.param(qx::db::Value(s + ",%")) + " OR " + column + " LIKE " +
                           b.param(qx::db::Value("%," + s)) + " OR " + column + " = " + b.param(qx::db::Value(s));
                }
                // No id above 0: the field adds nothing.
                if (!any.empty()) b.add("(" + any + ")");
                break;
            }
            // 1 asks for yes and 2 for no, where NULL counts as no; other values add nothing.
            case 9:
                if (Trim(v) == "1") {
                    b.add(column + " = 1");
                    b.d += " И (" + note + " = ДА) ";
                } else if (Trim(v) == "2") {
                    b.add("(" + column + " = 0 OR " + column + " IS NULL)");
                    b.d += " И (" + note + " = НЕТ) ";
                }
                break;
            default:
                break;
            }
        }
    }
    if (!In.References) {
        if (!In.DocumentGoods.empty()) {
            std::string ids;
            // Takes the first 1500 goods at most.
            for (size_t i = 0; i < In.DocumentGoods.size() && i < 1500; ++i)
                ids += (ids.empty() ? "" : ",") + std::to_string(In.DocumentGoods[i]);
            const std::string kart = UpperCaseRus(Trim(In.KartAlias));
            // An alias containing "KART" names stock cards, which point to the goods through
            // IDLABEL; otherwise the goods' own ID is compared.
            const std::string on = kart.find("KART") != std::string::npos ? identifier(kart) + ".IDLABEL" : base + "ID";
            const TSqlCondition s = SQLWhereFromCommaString(ids, on, b.prefix());
            if (!s.Empty()) {
                b.add(s.Text, s.Params);
                b.d += " И (ТМЦ из выбранных накладных)";
            }
        }
        // Needs a card alias, because KOLTEK is read from that table. A limit of 0 is again an
        // open side.
        if (In.QuantityShown && !Trim(In.KartAlias).empty()) {
            const std::string kol = identifier(In.KartAlias) + ".KOLTEK";
            if (In.KolLow != 0) {
                b.add(kol + " >= " + b.param(qx::db::Value(In.KolLow)));
                b.d += " И (Количество текущее >= " + plain(In.KolLow) + ")";
            }
            if (In.KolHigh != 0) {
                b.add(kol + " <= " + b.param(qx::db::Value(In.KolHigh)));
                b.d += " И (Количество текущее <= " + plain(In.KolHigh) + ")";
            }
        }
        if (!Trim(In.PriceColumn).empty()) {
            const std::string col = "LABELCENA." + identifier(In.PriceColumn);
            if (In.PriceLow != 0) {
                // The bound is moved out by 0.01 and compared strictly, so a price of 10.00 passes
                // a lower limit of 10 (> 9.99) even with a small rounding difference. The
                // description shows the limit as entered.
                b.add(col + " > " + b.param(qx::db::Value(In.PriceLow - 0.01)));
                b.d += " И ( " + In.PriceCaption + " >= " + fixed2(In.PriceLow) + ")";
            }
            if (In.PriceHigh != 0) {
                b.add(col + " < " + b.param(qx::db::Value(In.PriceHigh + 0.01)));
                b.d += " И ( " + In.PriceCaption + " <= " + fixed2(In.PriceHigh) + ")";
            }
        }
        if (!Trim(In.SupplierIds).empty()) {
            // The condition names LABELIN, so the statement that takes it must include that table.
            const TSqlCondition s = SQLWhereFromCommaString(In.SupplierIds, "LABELIN.IDSPR", b.prefix());
            if (!s.Empty()) {
                b.add(s.Text, s.Params);
                b.d += " И ( Поставщики = (" + In.SupplierText + ") )";
            }
        }
        if (!Trim(In.Code).empty()) {
            const TSqlCondition s =
                GetSearchString("Upper(" + base + "CODE)", UpperCaseRus(TrimRight(In.Code)), b.prefix());
            b.add(Trim(s.Text), s.Params);
            b.d += " И ( Код = \"" + TrimRight(In.Code) + "\" )";
        }
    }
    TLabelFilterResult r;
    std::string text = Trim(b.c.Text);
    // Without a category the first piece still carries the AND from add; it is removed so that the
    // caller can place the condition after WHERE or its own AND.
    if (text.rfind("AND ", 0) == 0) text = Trim(text.substr(4));
    r.Condition.Text = text;
    r.Condition.Params = b.c.Params;
    r.Description = b.d;
    const std::string upper = UpperCaseRus(Trim(r.Description));
    if (upper.rfind("И ", 0) == 0) {
        // The letter "И" takes two bytes in UTF-8, so the text is decoded first and one whole
        // character is dropped; cutting one byte would leave a broken character.
        const std::u32string u = DecodeUtf8(Trim(r.Description));
        r.Description = EncodeUtf8(u.substr(1));
    }
    return r;
}
