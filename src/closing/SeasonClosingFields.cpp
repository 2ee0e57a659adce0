// The field lists of the counterparty balances and the additional cost
// fields: how the typed texts become entries, and which entries may be used.
// The entries end up in the statements of the balance computations, so only
// columns of the catalogue, numbers and arithmetic may stand in them.

#include "closing/ShopSeasonClosing.h"

#include "core/data/StrProc.h"

#include <cctype>

namespace {

// The cast matters: std::isalpha and std::isalnum are undefined for a negative char, which a
// Cyrillic byte can be. A '$' is accepted inside a name but not as its first character.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// A bare column or "MAIN.column" of Main.
bool isMainColumn(const std::string& Name, const std::set<std::string>& MainColumns) {
    // The comparison is exact, so both the name and the set must already be in upper case.
    const std::string n = Name.rfind("MAIN.", 0) == 0 ? Name.substr(5) : Name;
    return MainColumns.count(n) > 0;
}

} // namespace

// Completes each comma-separated item to "MAIN.target=expression", the form
// SeasonClosingSumFieldFault expects. For example "sum1, ,sum2=doc.price*2" gives
// "MAIN.SUM1=MAIN.SUM1" and "MAIN.SUM2=DOC.PRICE*2"; the blank item disappears. The split comes
// first, so an expression cannot contain a comma.
std::vector<std::string> SeasonClosingSumFields(std::string_view Text) {
    std::vector<std::string> items = SplitText(UpperCaseRus(Text), ',');
    // From the last item to the first, as the list is edited in place.
    for (size_t k = items.size(); k-- > 0;) {
        std::string item = Trim(items[k]);
        if (item.empty()) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        const size_t eq = item.find('=');
        if (eq == std::string::npos && item.find('.') == std::string::npos)
            item = "MAIN." + item + "=MAIN." + item;
        else if (eq != std::string::npos && item.substr(0, eq).find('.') == std::string::npos)
            item = "MAIN." + item;
        else if (eq == std::string::npos)
            item = "MAIN." + item.substr(0, item.find('.')) + "=" + item;
        items[k] = UpperCaseRus(item);
    }
    return items;
}

// Unlike the sum fields, these names get no "MAIN." prefix; SeasonClosingKeptFieldFault accepts
// them with or without it. Order and duplicates are kept.
std::vector<std::string> SeasonClosingKeptFields(std::string_view Text) {
    std::vector<std::string> out;
    for (const std::string& item : SplitText(UpperCaseRus(Text), ','))
        if (const std::string t = Trim(item); !t.empty()) out.push_back(t);
    return out;
}

// Fills two parallel lists, so In[i] and Out[i] belong to the same line and both grow together. A
// line without a sign goes into both; "+A-B" puts A into In and B into Out. Lines of another shape
// are skipped without a message, so the lists may be shorter than Lines.
void SeasonClosingSebPairs(const std::vector<std::string>& Lines, std::vector<std::string>& In,
                           std::vector<std::string>& Out) {
    In.clear();
    Out.clear();
    for (const std::string& line : Lines) {
        const std::string item = Trim(UpperCaseRus(line));
        if (item.empty()) continue;
        const size_t plus = item.find('+');
        const size_t minus = item.find('-');
        if (plus == std::string::npos && minus == std::string::npos) {
            In.push_back(item);
            Out.push_back(item);
            continue;
        }
        // The plus must come first, with at least one character between it and the minus: "A-B",
        // "A+B" and "+-B" are dropped here.
        if (plus != 0 || minus == std::string::npos || minus < plus + 2) continue;
        std::string packed;
        for (char c : item)
            if (c != ' ' && c != '\t') packed += c;
        // The position is searched again because removing blanks shifts it. "+ -B" passes the test
        // above but packs to "+-B", whose empty left part is caught below. Only the first minus
        // separates, so "+A-B-C" gives A and "B-C".
        const size_t m = packed.find('-');
        const std::string in = packed.substr(1, m - 1), out = packed.substr(m + 1);
        if (in.empty() || out.empty()) continue;
        In.push_back(in);
        Out.push_back(out);
    }
}

// Returns an empty string when the entry may be used, otherwise the reason for refusal. The right
// side is read token by token: in "MAIN.SUM2=DOC.PRICE*2" the word DOC.PRICE is looked up as PRICE
// in DocColumns, then the operator and the number are passed over.
std::string SeasonClosingSumFieldFault(const std::string& Entry, const std::set<std::string>& MainColumns,
                                       const std::set<std::string>& DocColumns) {
    const size_t eq = Entry.find('=');
    if (eq == std::string::npos) return "нет знака \"=\"";
    const std::string name = Trim(Entry.substr(0, eq));
    // The prefix is demanded here although isMainColumn would accept a bare name, so the target
    // always names Main explicitly.
    if (name.rfind("MAIN.", 0) != 0 || !isMainColumn(name, MainColumns))
        return "поле <" + name + "> не найдено в таблице MAIN";
    const std::string value = Entry.substr(eq + 1);
    if (Trim(value).empty()) return "не указано выражение";
    // A comment would cut the statement the value stands in.
    if (value.find("--") != std::string::npos || value.find("/*") != std::string::npos)
        return "недопустимое выражение";
    for (size_t i = 0; i < value.size();) {
        const char c = value[i];
        if (c == ' ' || c == '\t' || c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')') {
            ++i;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < value.size() && (std::isdigit(static_cast<unsigned char>(value[j])) || value[j] == '.')) ++j;
            i = j;
            continue;
        }
        if (!isIdentStart(c)) return "недопустимый символ \"" + std::string(1, c) + "\"";
        size_t j = i;
        while (j < value.size() && (isIdentChar(value[j]) || value[j] == '.')) ++j;
        // The dot belongs to the word, so a qualified name is checked whole. A word without "DOC."
        // must be a column of Main, which also refuses SQL keywords and function names unless a
        // column bears that name.
        const std::string word = value.substr(i, j - i);
        i = j;
        if (word.rfind("DOC.", 0) == 0) {
            if (!DocColumns.count(word.substr(4))) return "поле <" + word + "> не найдено в таблице DOC";
        } else if (!isMainColumn(word, MainColumns)) {
            return "поле <" + word + "> не найдено в таблице MAIN";
        }
    }
    return {};
}

std::string SeasonClosingKeptFieldFault(const std::string& Field, const std::set<std::string>& MainColumns) {
    const std::string f = Trim(Field);
    // The emptiness test must precede the indexing. For a bare "MAIN." index 5 is the string's
    // terminating null, which is no identifier start, so the entry is refused.
    bool plain = !f.empty() && isIdentStart(f[f.rfind("MAIN.", 0) == 0 ? 5 : 0]);
    for (char c : f.rfind("MAIN.", 0) == 0 ? f.substr(5) : f) plain = plain && isIdentChar(c);
    if (!plain || !isMainColumn(f, MainColumns)) return "поле <" + f + "> не найдено в таблице MAIN";
    return {};
}
