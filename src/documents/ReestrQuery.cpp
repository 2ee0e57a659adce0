/*
 * Turns the settings and the filter of a document register into a SELECT over Main with its
 * parameters, and also gives the totals statement, the grid columns and the texts of computed
 * cells. ReestrBaseWhere and TReestrFilter::Condition return texts with parameters, which
 * BuildReestrQuery puts into one WHERE; BuildReestrTotalsQuery then reuses the lines after FROM. A
 * filter's field name enters the text after a check that throws std::invalid_argument on failure.
 * The parameter name Dat1 ties the filter's lower date to the limits applied in BuildReestrQuery.
 * Field names in MakeReestrColumns have to agree with the select list.
 */
#include "documents/ReestrQuery.h"

#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "platform/db/SqlText.h"
#include "platform/os/NameValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace {

// A date limit up to and including this day counts as not set, both in ReestrDateGuard and in
// BuildReestrQuery.
const TDateTime kDate1900 = TDateTime::fromDate(1900, 1, 1);

std::string upper(std::string_view s) { return UpperCaseRus(s); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A name of SQL text made of plain identifiers joined by "." ("T.F").
bool isDottedIdentifier(std::string_view name) {
    // Walks the parts between the dots: "T.F" tests "T" and then "F", while "F" is a single part
    // that runs to the end. One bad part fails the whole name.
    size_t start = 0;
    while (true) {
        const size_t dot = name.find('.', start);
        const std::string_view part = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!qx::db::isPlainIdentifier(part)) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// Takes the left side of a "name=value" setting line: "T.F=Caption;120" gives "T.F".
std::string nameOf(const std::string& line) { return Trim(qx::os::splitNameValue(line).name); }

std::string valueOf(const std::string& line) { return qx::os::valueOf(line); }

// Rounding to three decimals lets quantities be compared directly: 2.9999996 becomes 3.
double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// An empty setting falls back to "%", so the InCommaList patterns still have a wildcard.
std::string likeSymbol() { return GlobalLikeSymbol.empty() ? std::string("%") : GlobalLikeSymbol; }

} // namespace

// ---------------------------------------------------------------------------
// Own condition

bool IsSingleCondition(std::string_view Text) {
    if (Trim(Text).empty()) return false;
    // One scan counts brackets and skips quoted text, so a ';' or "--" inside a literal is
    // accepted. A doubled quote, as in 'it''s', closes the literal and reopens it at once, which
    // leaves the state right.
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        // The depth may not fall below zero even if the total balances: "a=1) or (b=1" ends at
        // depth 0, yet inside the brackets that ReestrBaseWhere adds it would close them early and
        // leave its OR outside.
        if (c == '\'' || c == '"') quote = c;
        else if (c == ';') return false;
        else if (c == '-' && i + 1 < Text.size() && Text[i + 1] == '-') return false;
        else if (c == '/' && i + 1 < Text.size() && Text[i + 1] == '*') return false;
        else if (c == '(') ++depth;
        else if (c == ')' && --depth < 0) return false;
    }
    return depth == 0 && quote == 0;
}

// Makes the same choice as ReestrBaseWhere does without an OwnCondition, but writes the numbers
// into the text and needs no parameters. IdMoves wins over IdTypeOper. IdTypeOper 5 gives
// main.idtype2=5 for the sign "-", and a bracketed OR over both sides for " ".
std::string ReestrOwnConditionText(const TReestrBaseInput& In) {
    const std::string id = std::to_string(In.IdTypeOper);
    if (In.IdMoves > 0) return "Main.IdMoves = " + std::to_string(In.IdMoves);
    if (In.IdTypeOper <= 0) return "main.Id > 0";
    if (In.Sign == " ") return "(main.idtype1=" + id + " or main.idtype2=" + id + ")";
    if (In.Sign == "-") return "main.idtype2=" + id;
    return "main.idtype1=" + id;
}

// Picks one starting condition, in the order OwnCondition, IdMoves, IdTypeOper, positive Id, and
// then narrows it with AND. A blank OwnCondition or SystemFilter counts as absent; one that is not
// a single condition throws, so no statement is built from it.
TSqlCondition ReestrBaseWhere(const TReestrBaseInput& In) {
    TSqlCondition c;
    if (!Trim(In.OwnCondition).empty()) {
        if (!IsSingleCondition(In.OwnCondition))
            throw std::invalid_argument("Условие реестра не является одним условием: " + In.OwnCondition);
        // The brackets hold an OR in the own condition together. Without them "a or b AND
        // main.Status <> 2" would tie the status test to b alone.
        c.Text = "(" + In.OwnCondition + ")";
    } else if (In.IdMoves > 0) {
        c.Text = "Main.IdMoves = :IdMovesReestr";
        c.Params.push_back({"IdMovesReestr", qx::db::Value(In.IdMoves)});
    } else if (In.IdTypeOper <= 0) {
        c.Text = "main.Id > 0";
    } else {
        // For the sign " " the name :IdTypeOper stands twice in the text but its parameter is
        // pushed once, so binding has to go by name, not by place.
        if (In.Sign == " ") c.Text = "(main.idtype1 = :IdTypeOper or main.idtype2 = :IdTypeOper)";
        else if (In.Sign == "-") c.Text = "main.idtype2 = :IdTypeOper";
        else c.Text = "main.idtype1 = :IdTypeOper";
        c.Params.push_back({"IdTypeOper", qx::db::Value(In.IdTypeOper)});
    }
    if (!In.ShowClosed) c.Text += " AND main.Status <> 2";
    if (!Trim(In.SystemFilter).empty()) {
        if (!IsSingleCondition(In.SystemFilter))
            throw std::invalid_argument("Условие реестра не является одним условием: " + In.SystemFilter);
        c.Text += " AND (" + In.SystemFilter + ")";
    }
    if (In.FilterBySubject) c.Text += " AND ((SELECT ISALLOWED FROM USER_GETALLOWEDSUBJECTS(MAIN.IDSUBJECT)) = 1)";
    // Both sides are tested, so one object that is not allowed keeps the document out.
    if (In.FilterByTypeOper)
        c.Text += " AND ((SELECT ISALLOWED FROM USER_GETALLOWEDTYPEOPERS(MAIN.IDTYPE1)) = 1) "
                  " AND ((SELECT ISALLOWED FROM USER_GETALLOWEDTYPEOPERS(MAIN.IDTYPE2)) = 1)";
    return c;
}

// ---------------------------------------------------------------------------
// Filter

const std::vector<TReestrStateCondition>& ReestrPayStates() {
    // TReestrFilter::Condition joins these texts with AND and adds no brackets, so an OR in one
    // would need its own. Sums are compared within 0.01: for Summa 100, SummaOpl 99.99 is OPL_PART
    // and 99.995 is OPL_FULL, since 0.005 < 0.01. A filter stores the state's name as its value,
    // so after a rename the filters saved earlier throw in Condition.
    static const std::vector<TReestrStateCondition> states = {
        {"OPL_NONE", "Не оплачен", "(main.SummaOpl = 0)", " Документ не оплачен"},
        {"OPL_PART", "Частично оплачен", "(main.SummaOpl > 0) and (main.SummaOpl <= main.Summa - 0.01)",
         " Документ частично оплачен"},
        {"OPL_FULL", "Полностью оплачен ", "(main.Summa - main.SummaOpl < 0.01)", " Документ полностью оплачен"},
        {"TOOPL1_NONE", "Платежный документ поставщика не разнесен", "(main.SummaToOpl1 <= main.Summa - 0.01)",
         " Платежный документ поставщика не разнесен"},
        {"TOOPL1_FULL", "Платежный документ поставщика разнесен",
         "(main.Summa - main.SummaToOpl1 < 0.01 AND main.Summa > 0)", " Платежный документ поставщика разнесен"},
        {"TOOPL2_NONE", "Платежный документ покупателя не разнесен", "(main.SummaToOpl2 <= main.Summa - 0.01)",
         " Платежный документ покупателя не разнесен"},
        {"TOOPL2_FULL", "Платежный документ покупателя разнесен",
         "(main.Summa - main.SummaToOpl2 < 0.01 AND main.Summa > 0)", " Платежный документ покупателя разнесен"},
    };
    return states;
}

const std::vector<TReestrStateCondition>& ReestrInvoiceStates() {
    // States can overlap: KolInvoice 10, KolInvoiceOut 4 and KolNoActual 6 meet both INV_PART (10
    // - 4 > 0.001) and INV_NOACTUAL (0 remains). The names must differ from those of
    // ReestrPayStates, because Condition searches both lists and a later match wins.
    static const std::vector<TReestrStateCondition> states = {
        {"INV_ACTUAL", "Актуальный заказ", "(main.KolInvoice - main.KolInvoiceOut - main.KolNoActual > 0.001)", ""},
        {"INV_PART", "Частично отгружен", "(main.KolInvoiceOut > 0) and (main.KolInvoice - main.KolInvoiceOut > 0.001)",
         ""},
        {"INV_FULL", "Полностью отгружен ", "(main.KolInvoice - main.KolInvoiceOut <= 0.00001)", ""},
        {"INV_NOACTUAL", "Не актуальный заказ", "(main.KolInvoice - main.KolInvoiceOut - main.KolNoActual <= 0.00001)",
         ""},
    };
    return states;
}

bool IsReestrFilterField(std::string_view Field) {
    // A name accepted here goes into the SQL text after "main.", so an entry has to be a column of
    // Main. Entries stand in capitals because just the tested name is converted.
    static const char* const fields[] = {"ID",       "DATEDOC", "NDOC",    "SROKOPL", "ISNP",    "STATUS",
                                         "SUMMA",    "PRIM",    "IDSUBJECT", "IDMANAGER", "IDTYPE1", "IDTYPE2",
                                         "IDSPR1",   "IDSPR2",  "N_SF",    "IDMOVES", "SUMMAV"};
    const std::string u = upper(Field);
    return std::any_of(std::begin(fields), std::end(fields), [&](const char* f) { return u == f; });
}

// Null and a value that does not convert both give nullopt, and the caller picks the fallback:
// LessThanDay binds the value as it is, BuildReestrQuery turns to PreviousDat1.
std::optional<TDateTime> FilterDate(const qx::db::Value& V) {
    if (V.isNull()) return std::nullopt;
    try {
        return V.asDateTime();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Drops the time of day. parseValue rebuilds "D:" values through this function and "T:" values
// through DateTimeParam.
qx::db::Value DateParam(TDateTime Date) {
    return qx::db::Value::date(Date.datePart(), DatePart::Date);
}
qx::db::Value DateTimeParam(TDateTime Date) {
    return qx::db::Value(Date);
}
// A bound at midnight is bound as a day, another keeps its time: 05.03.2024 00:00 goes through
// DateParam, 05.03.2024 14:30 through DateTimeParam.
qx::db::Value DateBoundParam(TDateTime Date) {
    return Date.Value == Date.datePart().Value ? DateParam(Date) : DateTimeParam(Date);
}
qx::db::Value MoneyParam(Currency Amount) { return qx::db::Value(Amount); }

// Moves a lower bound forward, never back. The limits apply in turn, so the later one wins:
// 01.03.2023 with DateFiltrDoc 01.01.2023 and MinDateDocView 01.06.2023 gives 01.06.2023.
TDateTime ReestrDateGuard(TDateTime Value, TDateTime DateFiltrDoc, TDateTime MinDateDocView, bool WithFiltrDoc) {
    if (WithFiltrDoc && DateFiltrDoc > kDate1900 && Value < DateFiltrDoc) Value = DateFiltrDoc;
    if (MinDateDocView > kDate1900 && Value < MinDateDocView) Value = MinDateDocView;
    return Value;
}

// Gives the first item whose parameter has this name, or null. The pointer leads into Items, so
// adding or removing items can invalidate it.
const TReestrFilterItem* TReestrFilter::FindParam(std::string_view Param) const {
    for (const TReestrFilterItem& i : Items)
        if (qx::db::sameName(i.Param, Param)) return &i;
    return nullptr;
}

TReestrFilterItem* TReestrFilter::FindParam(std::string_view Param) {
    for (TReestrFilterItem& i : Items)
        if (qx::db::sameName(i.Param, Param)) return &i;
    return nullptr;
}

// Replaces the value of the item bound as Dat1, leaving its field and operator alone, or adds a
// ">=" item on DateDoc. BuildReestrQuery finds the bound by this parameter name.
void TReestrFilter::SetDateFrom(TDateTime Date) {
    if (TReestrFilterItem* i = FindParam("Dat1")) {
        i->Value = DateBoundParam(Date);
        return;
    }
    // Going in at the front shifts the other items, so those without a parameter name get other F
    // numbers in the next Condition call.
    Items.insert(Items.begin(), {.Field = "DateDoc", .Op = TReestrFilterOp::GreaterEqual, .Value = DateBoundParam(Date),
                                 .Param = "Dat1"});
}

// Joins the items with AND and collects their parameters in the same pass. An unknown state, field
// or malformed parameter name throws, and an item with an empty list adds nothing.
// AllowedUserFields has to hold names in capitals, since the item's field is converted before the
// search and the list is not.
TSqlCondition TReestrFilter::Condition(const std::vector<std::string>& AllowedUserFields) const {
    TSqlCondition c;
    int n = 0;
    for (const TReestrFilterItem& item : Items) {
        // Skipped items and states are counted too, so a default name follows the item's place:
        // the third item is bound as F3.
        ++n;
        std::string column;
        if (item.Op == TReestrFilterOp::State) {
            // The value serves as a key: the text comes from the fixed lists, and an unknown key
            // throws instead of being ignored.
            const std::string key = item.Value.asString();
            std::string text;
            for (const auto* list : {&ReestrPayStates(), &ReestrInvoiceStates()})
                for (const TReestrStateCondition& s : *list)
                    if (s.Name == key) text = s.Condition;
            if (text.empty()) throw std::invalid_argument("Неизвестное состояние в фильтре: " + key);
            c.Text += (c.Text.empty() ? "" : " AND ") + text;
            continue;
        }
        // A user field "F" becomes Main.F, while "T.F" keeps its table, which the query then has
        // to join through ExtensionTables or UserFieldsJoins.
        if (item.UserField) {
            const std::string u = upper(item.Field);
            if (!isDottedIdentifier(item.Field) ||
                std::find(AllowedUserFields.begin(), AllowedUserFields.end(), u) == AllowedUserFields.end())
                throw std::invalid_argument("Поле фильтра не найдено: " + item.Field);
            column = contains(item.Field, ".") ? item.Field : "Main." + item.Field;
        } else {
            if (!IsReestrFilterField(item.Field)) throw std::invalid_argument("Поле фильтра не найдено: " + item.Field);
            column = "main." + item.Field;
        }
        // The name stands in the SQL text after the colon and is also the stem of the numbered
        // names of list operators, such as F2_1.
        const std::string p = item.Param.empty() ? "F" + std::to_string(n) : item.Param;
        if (!qx::db::isPlainIdentifier(p)) throw std::invalid_argument("Неверное имя параметра фильтра: " + p);
        std::string text;
        auto bind = [&](const std::string& name, qx::db::Value v) { c.Params.push_back({name, std::move(v)}); };
        switch (item.Op) {
        case TReestrFilterOp::Equal: text = column + " = :" + p; bind(p, item.Value); break;
        case TReestrFilterOp::GreaterEqual: text = column + " >= :" + p; bind(p, item.Value); break;
        case TReestrFilterOp::LessEqual: text = column + " <= :" + p; bind(p, item.Value); break;
        case TReestrFilterOp::Greater: text = column + " > :" + p; bind(p, item.Value); break;
        case TReestrFilterOp::Less: text = column + " < :" + p; bind(p, item.Value); break;
        // An upper bound that takes in the whole day: 05.03.2024 becomes "< 06.03.2024", so a
        // document of 05.03 at 14:30 is still found. A value that is not a date is bound
        // unchanged.
        case TReestrFilterOp::LessThanDay: {
            text = column + " < :" + p;
            const std::optional<TDateTime> d = FilterDate(item.Value);
            bind(p, d ? DateParam(d->datePart() + 1) : item.Value);
            break;
        }
        case TReestrFilterOp::Like: text = column + " LIKE :" + p; bind(p, item.Value); break;
        // The column is put in capitals but the pattern is bound as given, so it has to arrive in
        // capitals.
        case TReestrFilterOp::UpperLike: text = "Upper(" + column + ") Like :" + p; bind(p, item.Value); break;
        case TReestrFilterOp::InIds: {
            // An empty choice means no restriction, not an empty result. The continue goes on with
            // the next filter item.
            if (item.Ids.empty()) continue;
            std::string list;
            for (int id : item.Ids) list += (list.empty() ? "" : ",") + std::to_string(id);
            const TSqlCondition in = SQLWhereFromCommaString(list, column, p);
            text = in.Text;
            c.Params.insert(c.Params.end(), in.Params.begin(), in.Params.end());
            break;
        }
        // Here the column itself holds a list such as "3,7,12". With the wildcard "%", id 7 is
        // sought as "%,7,%", "7,%", "%,7" and as exactly "7"; the commas keep 17 and 70 from
        // matching. The numbering runs on across ids: for an item bound as F2 the first id uses
        // F2_1 to F2_4 and the second F2_5 to F2_8.
        case TReestrFilterOp::InCommaList: {
            if (item.Ids.empty()) continue;
            const std::string w = likeSymbol();
            int k = 0;
            for (int id : item.Ids) {
                // This continue belongs to the inner loop and passes over the one id.
                if (id <= 0) continue;
                const std::string s = std::to_string(id);
                // A list of one id has no comma at all: it is matched whole.
                const std::string patterns[] = {w + "," + s + "," + w, s + "," + w, w + "," + s};
                for (const std::string& pattern : patterns) {
                    const std::string name = p + "_" + std::to_string(++k);
                    text += (text.empty() ? "" : " OR ") + column + " LIKE :" + name;
                    bind(name, qx::db::Value(pattern));
                }
                const std::string name = p + "_" + std::to_string(++k);
                text += " OR " + column + " = :" + name;
                bind(name, qx::db::Value(s));
            }
            // If no positive id was left, the item is dropped, as an empty pair of brackets is not
            // valid SQL.
            if (text.empty()) continue;
            text = "(" + text + ")";
            break;
        }
        // The column is converted by Upper in the database and the text by UpperCaseRus here, so a
        // match needs both to give the same capitals.
        case TReestrFilterOp::UpperIn: {
            if (item.Texts.empty()) continue;
            int k = 0;
            for (const std::string& t : item.Texts) {
                const std::string name = p + "_" + std::to_string(++k);
                text += (text.empty() ? "" : " OR ") + std::string("Upper(") + column + ") = :" + name;
                bind(name, qx::db::Value(upper(t)));
            }
            text = "(" + text + ")";
            break;
        }
        case TReestrFilterOp::Yes: text = column + "=1"; break;
        // A null flag counts as no; "=0" alone would leave such rows out.
        case TReestrFilterOp::NoOrNull: text = "(" + column + "=0 or " + column + " is null)"; break;
        case TReestrFilterOp::State: break;
        }
        c.Text += (c.Text.empty() ? "" : " AND ") + text;
    }
    return c;
}

namespace {

// Items as lines: tab-separated parts, tabs and backslashes escaped.
std::string escapePart(const std::string& s) {
    // An item has to stay on one line, so line breaks are escaped as well as tabs; the joined
    // Texts bring such breaks. The backslash is doubled so that splitParts can tell a typed
    // backslash and t from an escaped tab.
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Cuts and unescapes in a single pass, which works because a tab inside a part was escaped and a
// raw one is a separator. There is at least one part, a tab at the end gives an empty last part,
// and a lone backslash at the end is kept.
std::vector<std::string> splitParts(const std::string& line) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') parts.emplace_back();
        else if (c == '\\' && i + 1 < line.size()) {
            const char n = line[++i];
            parts.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The letter before the colon tells parseValue which kind of value to rebuild. Money is saved as
// its raw integer and loses no digits, a double keeps ten significant digits, and a bool goes
// under "I:" and comes back as an integer.
std::string itemValueText(const qx::db::Value& v) {
    if (v.isNull()) return "N:";
    if (v.isDate() && v.datePart() == DatePart::Date) return "D:" + v.asString();
    if (v.isDate() && v.datePart() == DatePart::DateTime) return "T:" + v.asString();
    if (v.is<Currency>()) return "M:" + std::to_string(v.get<Currency>().raw());
    if (v.is<int64_t>() || v.is<bool>()) return "I:" + std::to_string(v.asInt64());
    if (v.is<double>()) {
        char b[64];
        std::snprintf(b, sizeof b, "%.10g", v.get<double>());
        return std::string("F:") + b;
    }
    return "S:" + v.asString();
}

// An unknown tag, a number that does not parse or an impossible date gives nullopt, and Read then
// drops the line. "S:" alone is valid and stands for an empty text.
std::optional<qx::db::Value> parseValue(const std::string& s) {
    if (s.size() < 2 || s[1] != ':') return std::nullopt;
    const std::string t = s.substr(2);
    try {
        switch (s[0]) {
        case 'N': return qx::db::Value::null();
        case 'S': return qx::db::Value(t);
        case 'I': return qx::db::Value(static_cast<long long>(std::stoll(t)));
        case 'F': return qx::db::Value(std::stod(t));
        case 'M': return qx::db::Value(Currency::fromRaw(std::stoll(t)));
        case 'D':
        case 'T': {
            int d = 0, m = 0, y = 0, hh = 0, nn = 0, ss = 0;
            // The time is optional: "05.03.2024" sets got to 3 and leaves hours, minutes and
            // seconds at 0.
            const int got = std::sscanf(t.c_str(), "%d.%d.%d %d:%d:%d", &d, &m, &y, &hh, &nn, &ss);
            if (got < 3) return std::nullopt;
            const std::optional<TDateTime> dt = TDateTime::tryFromDateTime(y, m, d, hh, nn, ss);
            if (!dt) return std::nullopt;
            return s[0] == 'D' ? DateParam(*dt) : DateTimeParam(*dt);
        }
        default: return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Indexed by the number of TReestrFilterOp, so the order has to be that of the enum. Saved filters
// hold these names: after a change Read drops the lines with the old one.
constexpr const char* kOpNames[] = {"EQ", "GE", "LE", "GT", "LT", "LTDAY", "LIKE", "ULIKE", "IN", "INLIST",
                                    "UIN", "YES", "NOORNULL", "STATE"};

} // namespace

// Writes one line per item with nine tab-separated parts. Read expects this count and order, so
// both have to change together, and lines saved with another count are dropped.
std::vector<std::string> TReestrFilter::Write() const {
    std::vector<std::string> lines;
    for (const TReestrFilterItem& i : Items) {
        std::string ids, texts;
        for (int id : i.Ids) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        for (const std::string& t : i.Texts) texts += (texts.empty() ? "" : "\n") + t;
        const std::string parts[] = {escapePart(i.Field),     kOpNames[static_cast<int>(i.Op)], escapePart(i.Param),
                                     escapePart(itemValueText(i.Value)), ids,                        escapePart(texts),
                                     escapePart(i.Caption),   escapePart(i.ValueText),          i.UserField ? "1" : "0"};
        std::string line;
        for (size_t k = 0; k < std::size(parts); ++k) line += (k == 0 ? "" : "\t") + parts[k];
        lines.push_back(line);
    }
    return lines;
}

// A line that fails a check is left out and counted, and reading goes on with the next; blank
// lines are not counted. Dropped may be null.
TReestrFilter TReestrFilter::Read(const std::vector<std::string>& Lines, int* Dropped) {
    TReestrFilter f;
    int dropped = 0;
    for (const std::string& line : Lines) {
        if (Trim(line).empty()) continue;
        const std::vector<std::string> p = splitParts(line);
        bool ok = p.size() == 9;
        TReestrFilterItem item;
        if (ok) {
            item.Field = p[0];
            const auto op = std::find(std::begin(kOpNames), std::end(kOpNames), p[1]);
            ok = op != std::end(kOpNames);
            // The position is cast just when the name was found; the end position would lie
            // outside the enum.
            if (ok) item.Op = static_cast<TReestrFilterOp>(op - std::begin(kOpNames));
            item.Param = p[2];
            const std::optional<qx::db::Value> v = parseValue(p[3]);
            ok = ok && v.has_value();
            if (v) item.Value = *v;
            std::istringstream ids(p[4]);
            // An id has to be a number to its last character: "3,7" gives 3 and 7, while "3,7x" is
            // refused because stoi uses one of the two characters of "7x". An empty part leaves
            // Ids empty.
            for (std::string id; ok && std::getline(ids, id, ',');) {
                try {
                    size_t used = 0;
                    item.Ids.push_back(std::stoi(id, &used));
                    ok = used == id.size();
                } catch (const std::exception&) {
                    ok = false;
                }
            }
            std::istringstream texts(p[5]);
            for (std::string t; std::getline(texts, t);) item.Texts.push_back(t);
            item.Caption = p[6];
            item.ValueText = p[7];
            item.UserField = p[8] == "1";
            // Names stand in the statement: only known fields and plain names.
            ok = ok && (item.Param.empty() || qx::db::isPlainIdentifier(item.Param));
            // A state has no column, and its name is checked when Condition looks it up. For a
            // user field the form alone is tested here; Condition later compares it with the
            // allowed list.
            if (item.Op != TReestrFilterOp::State)
                ok = ok && (item.UserField ? isDottedIdentifier(item.Field) : IsReestrFilterField(item.Field));
        }
        if (ok) f.Items.push_back(std::move(item));
        else ++dropped;
    }
    if (Dropped) *Dropped = dropped;
    return f;
}

// ---------------------------------------------------------------------------
// Query

std::string TReestrQuery::Text() const {
    // The line break after each line also separates words where a line ends without a blank.
    std::string t;
    for (const std::string& l : Lines) t += l + "\n";
    return t;
}

const qx::db::Value* TReestrQuery::Param(std::string_view Name) const {
    for (const auto& [n, v] : Params)
        if (qx::db::sameName(n, Name)) return &v;
    return nullptr;
}

// Builds the lines in statement order and cuts FromLines out before ORDER BY is added. A malformed
// extra column, extension table or second sort field throws. SortText, UserFieldsSelect and
// UserFieldsJoins are inserted as they stand, so they have to be ready SQL.
TReestrQuery BuildReestrQuery(const TReestrQueryInput& In) {
    TReestrQuery q;
    auto& L = q.Lines;
    const std::string sortUpper = upper(In.SortText);
    const bool sortByMoveName = contains(sortUpper, "MOVES.NAME");
    const std::string b25(25, ' ');
    L.push_back("SELECT Main.Id, Main.NDoc, Main.DateDoc, Main.IdType1, Main.IdType2, Main.IdSpr1, Main.IdSpr2,");
    L.push_back("   Main.NameType1, Main.NameType2, Main.NameSpr1, Main.NameSpr2, Main.Prim, Main.Summa, Main.Summa2,");
    L.push_back("   Main.IdShop, Main.CountRow, Main.Type1, Main.IdParentDoc, Main.SumZ, Main.IdMoves, Main.IsNP, "
                "Main.SummaBackV, ");
    L.push_back("   Main.Summa0, Main.Summa10, Main.Summa18, Main.Summa20, Main.SummaNDS, Main.SummaNDS10, "
                "Main.SummaNDS18, Main.SummaNDS20, Main.SummaNP, Main.SrokOpl,");
    L.push_back("   Main.N_Sf, Main.SummaOpl, Main.SummaOplV, Main.SummaToOpl1, Main.SummaToOpl2, main.summabackbydoc, "
                "Main.TypeMove, Main.Status, Main.IdModelCalc, ");
    L.push_back("   Main.TypeCenaInDoc, Main.CursV, Main.SummaV, Main.IdCurrency, Main.SystemPrim, Main.Typs, "
                "Main.KolInvoiceOut, Main.KolInvoice,");
    L.push_back("   Main.IsInvoice, Main.SummaInvoiceToOpl, Main.SummaBack, Main.DateInvoice, Main.RecordColor, "
                "Main.RecordFont, ");
    L.push_back("   Main.IdReestrFields, Main.KolNoActual, Main.IdReestrFieldsInDoc, Main.BuhState, Main.IsKKM, "
                "Main.DateTime_KKM, ");
    L.push_back("   Main.IdUserConnection, Main.KKM_NKkm, Main.Kkm_Pok, Main.Kkm_kl, Main.BuhState_Date, ");
    // The blank literals create result columns under names such as Vid, NameSpr and StatusInvoice,
    // which MakeReestrColumns uses as fields.
    L.push_back("   ' ' as Vid, ' ' as INS,  '" + std::string(200, ' ') + "' as FullString, ");
    L.push_back("'" + b25 + "' as NameSpr0, '" + b25 + "' as NameSpr, ");
    L.push_back("'" + b25 + "' as NameType, '" + b25 + "' as StatusInvoice, ");
    // Qualified: an extension table may have a column of the same name.
    L.push_back("(Main.Summa + Main.Summa2) as SummaAll ");
    // ORDER BY Moves.Name needs the table in FROM, so for that sort the name comes from the join
    // added below; for other sorts a subselect fetches it and the join is left out.
    if (In.ShowMoveName)
        L.push_back(sortByMoveName ? ", Moves.Name as Moves_Name "
                                   : ", (select Moves.Name from Moves where Moves.Id = Main.IdMoves) as Moves_Name ");
    for (const std::string& e : In.ExtraColumns) {
        const std::string name = nameOf(e);
        if (!isDottedIdentifier(name)) throw std::invalid_argument("Неверное имя колонки реестра: " + name);
        // "T.F" is returned as T_F, the field name that MakeReestrColumns derives from the same
        // line.
        if (contains(name, ".")) {
            std::string alias = name;
            std::replace(alias.begin(), alias.end(), '.', '_');
            L.push_back(", " + name + " AS " + alias);
        } else {
            L.push_back(", " + name);
        }
    }
    // K_All is selected once, and the other two columns once per chain: id 5 gives CHAINSTATE_5
    // and K_CHAINSTATE_5.
    if (!In.ChainIds.empty()) {
        L.push_back(", (select Sum(Doc.Kol) from Doc where Doc.IdDoc = Main.Id) as K_All");
        for (int id : In.ChainIds) {
            const std::string s = std::to_string(id);
            L.push_back(", ' ' as CHAINSTATE_" + s +
                        ", (select Sum(Doc.Kol) from DocChainSource left outer join Doc on  Doc.Id = DocChainSource.IdRow  ");
            L.push_back("        where DocChainSource.IdMainSource = Main.Id and DocChainSource.IdChain=" + s +
                        ") as K_CHAINSTATE_" + s);
        }
    }
    // The line before has no comma at its end, so this text has to begin with one.
    if (!Trim(In.UserFieldsSelect).empty()) L.push_back(In.UserFieldsSelect);
    L.push_back("FROM Main ");
    // Marks the place just after "FROM Main ", a line that BuildReestrTotalsQuery writes itself.
    const size_t from = L.size();
    if (In.ShowMoveName && sortByMoveName) L.push_back(" LEFT OUTER JOIN Moves ON Moves.Id=Main.IdMoves");
    // An extension row has the Id of its document; the outer join keeps documents without such a
    // row.
    for (const std::string& t : In.ExtensionTables) {
        if (!qx::db::isPlainIdentifier(t)) throw std::invalid_argument("Неверное имя таблицы реестра: " + t);
        L.push_back(" LEFT OUTER JOIN " + t + " ON " + t + ".Id=Main.Id");
    }
    if (!Trim(In.UserFieldsJoins).empty()) L.push_back(In.UserFieldsJoins);
    // Base and filter each get brackets, so an OR at the top level of one cannot reach into the
    // other.
    std::string where = "WHERE (" + In.Base.Text + ")";
    if (!In.Filter.Empty()) where += " AND (" + In.Filter.Text + ")";
    L.push_back(where);
    q.Params = In.Base.Params;
    q.Params.insert(q.Params.end(), In.Filter.Params.begin(), In.Filter.Params.end());

    // The lower date bound stays in force whatever the filter holds (the
    // search by Id included): a register never lists documents before
    // MinDateDocView, nor before DateFiltrDoc at its first opening.
    const bool guard = In.MinDateDocView > kDate1900 || (!In.Initialized && In.DateFiltrDoc > kDate1900);
    // A filter with a lower date brings its own :Dat1, so the condition is added just when there
    // is none. Its null is replaced below, where the limits are applied. The line begins with AND
    // and therefore has to follow the WHERE line.
    if (guard && !In.FilterHasDateFrom) {
        L.push_back("AND ( MAIN.DATEDOC >= :DAT1 ) ");
        q.Params.push_back({"Dat1", qx::db::Value::null()});
    }
    // This covers the filter's own Dat1 as well as the added one: a filter from 01.01.2020 with
    // MinDateDocView 01.01.2022 is bound as 01.01.2022. The query is a local, non-const object, so
    // writing through the const_cast is allowed.
    if (qx::db::Value* dat1 = const_cast<qx::db::Value*>(q.Param("Dat1"))) {
        std::optional<TDateTime> value = FilterDate(*dat1);
        // A bound without a date takes the one of the previous build; if that is missing too, the
        // default date goes to ReestrDateGuard, which raises it to a limit that is set.
        if (!value && In.PreviousDat1) value = In.PreviousDat1;
        // After the first opening a rebuild (a new sort) keeps the value.
        const TDateTime guarded = ReestrDateGuard(value.value_or(TDateTime()), In.DateFiltrDoc, In.MinDateDocView,
                                                  !In.Initialized);
        *dat1 = DateBoundParam(guarded);
    }
    // ORDER BY is not part of these lines yet, as the totals statement sums without sorting.
    q.FromLines.assign(L.begin() + static_cast<std::ptrdiff_t>(from), L.end());

    std::string order = Trim(In.SortText).empty() ? "ORDER BY Main.DateDoc " : "ORDER BY  " + In.SortText;
    if (!In.SecondFieldInOrderBy.empty()) {
        if (!qx::db::isPlainIdentifier(In.SecondFieldInOrderBy))
            throw std::invalid_argument("Неверное имя поля сортировки: " + In.SecondFieldInOrderBy);
        order += ", Main." + In.SecondFieldInOrderBy;
    }
    L.push_back(order);
    return q;
}

// Sums the documents that the given query lists, because joins, conditions and parameters are
// taken from it; after a change of filter the query has to be built anew first. Over no documents
// SUM gives null, not zero.
TReestrQuery BuildReestrTotalsQuery(const TReestrQuery& Query) {
    TReestrQuery t;
    t.Lines.push_back("SELECT SUM(Main.summa) AS S, SUM(Main.summa2) AS S2, SUM(Main.summaNDS) AS S_NDS, \t"
                      "SUM(Main.summaNP) AS S_NP, SUM(Main.summaOpl) AS S_Opl, Sum(Main.SummaV) as S_V, "
                      "Sum(Main.SummaOplV) as S_OplV");
    t.Lines.push_back("FROM Main");
    t.Lines.insert(t.Lines.end(), Query.FromLines.begin(), Query.FromLines.end());
    t.FromLines = Query.FromLines;
    t.Params = Query.Params;
    return t;
}

// A wrong setting costs just the second sort field. The exception thrown for a malformed name
// leads to the same log entry as an error from CheckedFieldName, and the empty result makes
// BuildReestrQuery leave the field out. A blank setting is not logged.
std::string CheckedSecondOrderField(TqxSqlConnection& Connection, std::string_view Setting) {
    const std::string name = Trim(Setting);
    if (name.empty()) return {};
    try {
        if (!qx::db::isPlainIdentifier(name)) throw std::invalid_argument(name);
        return CheckedFieldName(Connection, "Main", name);
    } catch (const std::exception&) {
        WriteErrorLog("РЕЕСТРЫ_ДОКУМЕНТОВ/SecondFieldInOrderBy: поле <" + name + "> не найдено в таблице Main");
        return {};
    }
}

// ---------------------------------------------------------------------------
// Display texts

std::string ReestrVidText(const TReestrRowSides& Row, int IdTypeOper) {
    // Side 1 is tested first, so a document with the object on both sides shows "+". The three
    // name functions below keep this order, so that the names fit the sign.
    if (Row.IdType1 == IdTypeOper) return "+";
    if (Row.IdType2 == IdTypeOper) return "-";
    return " ";
}

// Takes the name from the opposite side: with the object in IdType1 the text is NameType2.
std::string ReestrNameTypeText(const TReestrRowSides& Row, int IdTypeOper) {
    if (Row.IdType1 == IdTypeOper) return Row.NameType2;
    if (Row.IdType2 == IdTypeOper) return Row.NameType1;
    return " ";
}

std::string ReestrNameSprText(const TReestrRowSides& Row, int IdTypeOper) {
    if (Row.IdType1 == IdTypeOper) return Row.NameSpr2;
    if (Row.IdType2 == IdTypeOper) return Row.NameSpr1;
    return " ";
}

// Takes the object's own side, in contrast to ReestrNameSprText: IdType1 goes with NameSpr1.
std::string ReestrNameSpr0Text(const TReestrRowSides& Row, int IdTypeOper) {
    if (Row.IdType1 == IdTypeOper) return Row.NameSpr1;
    if (Row.IdType2 == IdTypeOper) return Row.NameSpr2;
    return " ";
}

// Rounding comes first, so a remainder such as 0.0002 counts as zero. If noActual is above zero,
// it is compared with inv while nothing is shipped, and afterwards out is: 10, 0, 10 gives
// "Неактуален" and 10, 4, 2 gives "Частично Н/А, отгружен".
std::string ReestrStatusInvoiceText(double KolInvoice, double KolInvoiceOut, double KolNoActual) {
    const double inv = round3(KolInvoice), out = round3(KolInvoiceOut), noActual = round3(KolNoActual);
    if (noActual > 0) {
        if (out == 0) return noActual < inv ? "Частично Н/А" : "Неактуален";
        return out < inv ? "Частично Н/А, отгружен" : "Неактуален";
    }
    if (out == 0) return {};
    return out < inv ? "Частично отгружен" : "Полностью отгружен";
}

std::string ReestrChainStateText(double KAll, double KMade, const std::vector<std::string>& States) {
    auto state = [&](size_t i) { return i < States.size() ? States[i] : std::string(); };
    if (KMade < 0.001) return state(0);
    if (KAll - KMade < 0.001) return state(2);
    return state(1);
}

std::string ReestrMoneyText(Currency Amount) {
    // Rounding before the zero test makes 0.004 an empty text instead of "0.00".
    const Currency r = Amount.rounded(2, RoundingRule::HalfAwayFromZero);
    if (r.isZero()) return {};
    std::string fixed = r.toFixed(2);
    const bool negative = !fixed.empty() && fixed[0] == '-';
    // The sign is taken off because the grouping counts characters: "-123456" has seven, and a
    // blank would land right after the minus.
    if (negative) fixed.erase(0, 1);
    const size_t dot = fixed.find('.');
    std::string whole = fixed.substr(0, dot), grouped;
    // A blank goes in where the number of digits left is a multiple of three: 1234567 is split
    // before index 1 (6 left) and index 4 (3 left), which gives "1 234 567".
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + fixed.substr(dot);
}

// ---------------------------------------------------------------------------
// Columns

TReestrColumns MakeReestrColumns(const TReestrColumnsInput& In) {
    // The add calls below set the order of the columns. A new field also has to be in the select
    // list of BuildReestrQuery.
    TReestrColumns r;
    auto add = [&](TReestrColumnDef d) -> TReestrColumnDef& {
        // The field and caption are copied before d is moved away. Names go in as capitals, which
        // the SUMMANDS test near the end relies on.
        if (d.Money) r.SumFieldCaptions.push_back({upper(d.Field), d.Caption});
        r.Columns.push_back(std::move(d));
        return r.Columns.back();
    };
    auto money = [&](std::string field, std::string caption, bool groupFooter, std::string groupRow = {},
                     bool footer = false) {
        add({.Field = std::move(field), .Caption = std::move(caption), .Width = 80, .GroupFooterSum = groupFooter,
             .FooterSum = footer, .GroupRowFormat = std::move(groupRow), .Money = true});
    };
    const bool kind = In.IdMoves > 0;
    const std::string& sign = In.Sign;
    // The sign differs from row to row just when documents of both sides are listed, so "+" and
    // "-" registers have no such column.
    if (In.HasOper && sign == " ") add({.Field = "Vid", .Caption = " ", .Width = 15});
    if (In.UseBuhState && !In.IsInvoice) {
        add({.Field = "BuhState", .Caption = " ", .Width = 20, .IconImage = 6});
        add({.Field = "BuhState_Date", .Caption = "Дата смены актуальности проводок", .Width = 100, .GroupByDate = true});
    }
    if (In.ShowMoveName) add({.Field = "Moves_Name", .Caption = "Вид движения", .Width = 120});
    add({.Field = "DateDoc",
         .Caption = kind && !Trim(In.DateDocCaption).empty() ? In.DateDocCaption : "Дата",
         .Width = 80,
         .GroupByDate = true});
    add({.Field = "Ndoc", .Caption = "№ док", .Width = 55, .GroupFooterCount = true, .GroupRowFormat = "Кол. док. = #"});
    // A side the kind or the object leaves unnamed is titled by what it
    // is, never by its field.
    auto named = [](const std::string& Caption, const char* Otherwise) {
        return Trim(Caption).empty() ? std::string(Otherwise) : Caption;
    };
    const std::string where = named(In.KontrAgentName1, "Куда/ кому"), from = named(In.KontrAgentName2, "От кого");
    // For "+" the object stands on side 1, so its own analytics are in NameSpr1 and the other
    // party in NameType2 and NameSpr2; "-" is the mirror image. For " " the side changes by row,
    // and the fields NameSpr0, NameType and NameSpr are used, which the select list fills with
    // blanks.
    if (In.HasOper) {
        if (In.ShowCounterpart)
            add({.Field = sign == "+" ? "NameSpr1" : sign == "-" ? "NameSpr2" : "NameSpr0",
                 .Caption = sign == "+" ? where : sign == "-" ? from : named(In.AnalitName, "Аналитика"),
                 .Width = 100});
        add({.Field = sign == "+" ? "NameType2" : sign == "-" ? "NameType1" : "NameType",
             .Caption = "Кому/ от кого",
             .Width = 80});
        add({.Field = sign == "+" ? "NameSpr2" : sign == "-" ? "NameSpr1" : "NameSpr",
             .Caption = sign == "+" ? from : sign == "-" ? where : named(In.KontrAgentName, "Контрагент"),
             .Width = 130});
    } else {
        add({.Field = "NameType1", .Caption = "Объект учета по дебету", .Width = 100});
        add({.Field = "NameType2", .Caption = "Объект учета по кредиту", .Width = 100});
        add({.Field = "NameSpr1", .Caption = where, .Width = 100});
        add({.Field = "NameSpr2", .Caption = from, .Width = 100});
    }
    if (In.ShowSums) {
        money("Summa", Trim(In.SummaName).empty() ? "Сумма" : In.SummaName, true, "Сумма = ,0.00", true);
        if (In.UseCurrency) {
            money("SummaV", "Сумма в валюте", true, "Сумма в валюте = ,0.00", true);
            add({.Field = "CursV", .Caption = "Курс валюты", .Width = 80});
        }
        if (In.ShowMarkup) {
            money("Summa2", Trim(In.SummaNacName).empty() ? "Сумма розничной наценки" : In.SummaNacName, true,
                  "Сумма нац. = ,0.00", true);
            money("SummaAll", Trim(In.SummaAllName).empty() ? "Сумма итого" : In.SummaAllName, false,
                  "Сумма итого = ,0.00", true);
        }
    }
    add({.Field = "Status", .Caption = "Статус", .Width = 50, .SortByDisplayText = true});
    add({.Field = "Prim", .Caption = "Примечание", .Width = 130});
    if (In.ShowSums && (In.UsePlat || !In.HasOper)) {
        money("SummaOpl", "Сумма оплачено", true);
        if (In.UseCurrency) money("SummaOplV", "Оплачено в валюте", false);
    }
    if (In.UseSF) add({.Field = "n_sf", .Caption = "Счет - фактура", .Width = 60});
    if (kind && In.IsInvoice)
        add({.Field = "StatusInvoice", .Caption = "Состояние", .Width = 125, .SortByDisplayText = true});
    if (In.UseSrokOpl) add({.Field = "SrokOpl", .Caption = "Срок оплаты", .Width = 80, .GroupByDate = true});
    if (kind && In.IsInvoice) add({.Field = "DateInvoice", .Caption = "Дата резерва", .Width = 80});
    if (In.ShowSystemPrim) add({.Field = "SystemPrim", .Caption = In.SystemPrimCaption, .Width = 25});
    if (!kind || !In.HasOper) {
        money("SummaToOpl1", "Разнесено по дебету", false);
        money("SummaToOpl2", "Разнесено по кредиту", false);
    }
    if (kind && In.CalcNDS && In.ShowSums) {
        money("SummaNDS", "Сумма НДС", true);
        if (In.ShowNDSColumns) {
            money("Summa0", "Сумма 0%", true);
            money("Summa10", "Сумма 10%", true);
            money("Summa18", "Сумма 18%", true);
            money("Summa20", "Сумма 20%", true);
            money("SummaNDS10", "Сумма НДС 10%", true);
            money("SummaNDS18", "Сумма НДС 18%", true);
            money("SummaNDS20", "Сумма НДС 20%", true);
        }
    }
    if (kind && In.UseNP && In.ShowSums) money("SummaNP", "Сумма НП", false);
    if (kind && In.UseZatrat > 0 && In.ShowSums) money("SumZ", "Сумма затрат", true);
    if (kind) add({.Field = "CountRow", .Caption = "Строк", .Width = 50, .GroupFooterSum = true});
    if (kind && In.IsKKM > 0) {
        add({.Field = "DateTime_KKM", .Caption = "Время печати на ККМ", .Width = 100, .GroupByDate = true});
        add({.Field = "KKM_NKKM", .Caption = "Номер ККМ", .Width = 70});
        add({.Field = "KKM_KL", .Caption = "Номер КЛ", .Width = 50});
        add({.Field = "KKM_POK", .Caption = "Номер покупки", .Width = 50});
    }
    // The field is named as in BuildReestrQuery, so Chains and ChainIds have to hold the same ids.
    for (const TReestrChainColumn& c : In.Chains)
        add({.Field = "CHAINSTATE_" + std::to_string(c.Id), .Caption = c.Caption, .Width = 80, .SortByDisplayText = true});

    // The value has the form "Caption;Width": "Total;120" gives the caption "Total" and the width
    // 120. Without a semicolon, or with no number above zero after it, the width set earlier
    // stays.
    auto captionAndWidth = [](const std::string& value, TReestrColumnDef& d) {
        const size_t semi = value.find(';');
        d.Caption = value.substr(0, semi);
        if (semi != std::string::npos) {
            const int w = std::atoi(value.c_str() + semi + 1);
            if (w > 0) d.Width = w;
        }
    };
    auto listed = [](const std::vector<std::string>& list, const std::string& name) {
        const std::string u = upper(name);
        return std::any_of(list.begin(), list.end(), [&](const std::string& l) { return upper(nameOf(l)) == u; });
    };
    for (const std::string& e : In.ExtraColumns) {
        const std::string name = nameOf(e);
        const size_t dot = name.find('.');
        const std::string shortName = dot == std::string::npos ? name : name.substr(dot + 1);
        TReestrColumnDef d{.Width = 100};
        // A lookup field is shown through its name column: "T.F" with F among the lookups gives
        // F_NAME, otherwise T_F.
        if (listed(In.UserFieldLookups, shortName)) {
            d.Field = shortName + "_NAME";
        } else {
            d.Field = name;
            std::replace(d.Field.begin(), d.Field.end(), '.', '_');
        }
        captionAndWidth(valueOf(e), d);
        d.CheckBox = listed(In.CheckBoxFields, shortName);
        if (contains(upper(d.Field), "WASPRINTED")) d.IconImage = 8;
        add(std::move(d));
        // The entry "T_F=T.F" leads from the alias back to the column. The alias is made again
        // from the name because d has been moved away.
        if (dot != std::string::npos) {
            std::string alias = name;
            std::replace(alias.begin(), alias.end(), '.', '_');
            r.SortReplaces.push_back(alias + "=" + name);
        }
    }
    for (const std::string& l : In.UserFieldLinks) {
        const std::string name = nameOf(l);
        // A line without a name, or with a table and nothing after the dot, gives no column.
        if (name.empty() || name.back() == '.') continue;
        TReestrColumnDef d{.Field = name, .Width = 100};
        captionAndWidth(valueOf(l), d);
        add(std::move(d));
    }
    add({.Field = "IdCurrency", .Caption = "Валюта", .Width = 70});
    add({.Field = "RECORDCOLOR", .Caption = "", .Width = 0, .Hidden = true});
    add({.Field = "RECORDFONT", .Caption = "", .Width = 0, .Hidden = true});
    // CountRow is not added as a money column, so its caption has to be entered by hand.
    r.SumFieldCaptions.push_back({"COUNTROW", "Строк"});
    // BuildReestrTotalsQuery sums summaNDS for every register, though the column is shown for
    // some; the test avoids a second entry where the money column made one.
    if (std::none_of(r.SumFieldCaptions.begin(), r.SumFieldCaptions.end(),
                     [](const auto& p) { return p.first == "SUMMANDS"; }))
        r.SumFieldCaptions.push_back({"SUMMANDS", "Сумма НДС"});
    // Moves.Name in the sort text is what makes BuildReestrQuery choose the join with Moves.
    r.SortReplaces.push_back("Moves_Name=Moves.Name");
    return r;
}

// ---------------------------------------------------------------------------
// Sums

int NearestSumRow(const std::vector<Currency>& Amounts, int Start, Currency S) {
    // Amounts has to be in ascending order. The walk begins at Start, clamped into the list, and
    // ends beside S on the side it came from: in 10, 20, 30 with S = 15, a start at row 2 gives
    // row 1 and a start at row 0 gives row 0. An empty list gives -1.
    const int n = static_cast<int>(Amounts.size());
    if (n == 0) return -1;
    int i = std::clamp(Start, 0, n - 1);
    bool bof = false, eof = false;
    if (S <= Amounts[i]) {
        // Equal amounts are walked over as well, so the first of them is found: in 10, 20, 20 with
        // S = 20, a start at row 2 gives row 1.
        while (!bof && S <= Amounts[i]) {
            if (i == 0) bof = true;
            else --i;
        }
        // The loop has gone one row too far, unless it ran into the first row, which is then the
        // answer.
        if (S > Amounts[i] && !bof) ++i;
    } else {
        while (!eof && S > Amounts[i]) {
            if (i == n - 1) eof = true;
            else ++i;
        }
        // An exact match stays, and a larger amount steps back by one row. If S exceeds the whole
        // list, eof keeps the last row.
        if (S < Amounts[i] && !eof) --i;
    }
    return i;
}
