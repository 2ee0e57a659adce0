// Name arguments of report functions (DATEDIFF's result variable, SWAP's
// two variables): what the report writer puts there is the variable itself,
// so the function gets its name rather than its value.

#include "core/report/Report.h"

#include <cctype>
#include <utility>
#include <vector>

namespace qx::report {

namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 name in Cyrillic stays one identifier. A digit
// may follow but not start a name.
bool nameArgIdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool nameArgIdentChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// A bare name: an identifier, dotted identifiers ("FR.RES", "Edit1.Text")
// or one bracketed name.
bool bareName(std::string_view t, std::string& name) {
    // A bracketed name may hold blanks: [My Var] gives My Var. Empty brackets, nested brackets and
    // a quote inside are refused, so [a]+[b] is not taken for one name.
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
        const std::string_view inner = t.substr(1, t.size() - 2);
        if (inner.empty() || inner.find_first_of("[]'") != std::string_view::npos) return false;
        name = std::string(inner);
        return true;
    }
    if (t.empty() || !nameArgIdentStart(static_cast<unsigned char>(t[0]))) return false;
    // Set just after a dot, so the next byte has to start an identifier. "Edit1.Text" passes;
    // "a..b", "a.1" and a trailing "a." are refused.
    bool afterDot = false;
    for (char ch : t) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '.') {
            if (afterDot) return false;
            afterDot = true;
            continue;
        }
        if (afterDot && !nameArgIdentStart(c)) return false;
        if (!nameArgIdentChar(c)) return false;
        afterDot = false;
    }
    if (afterDot) return false;
    name = std::string(t);
    return true;
}

// The offset tells the caller how many blanks were dropped in front, which it needs to place a
// replacement in the untrimmed text.
std::string_view trimmedView(std::string_view s, size_t& offset) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    offset = b;
    return s.substr(b, e - b);
}

// Past a quoted text or a bracketed name starting at i; i itself otherwise.
size_t skipLiteral(std::string_view t, size_t i) {
    // A doubled quote needs no special case: 'it''s' is skipped as two literals side by side. An
    // unclosed literal runs to the end of the text. The index must lie inside the text.
    const char open = t[i];
    const char close = open == '[' ? ']' : open;
    if (open != '\'' && open != '"' && open != '[') return i;
    size_t k = i + 1;
    while (k < t.size() && t[k] != close) ++k;
    return k < t.size() ? k + 1 : t.size();
}

} // namespace

// Where frNameArgument marks both positions, SWAP(a, [b c]) becomes SWAP('a', 'b c'). Arguments
// that are not bare names, such as a+1 or an already quoted 'a', stay as written.
std::string frQuoteNameArguments(std::string_view text) {
    if (text.find('(') == std::string_view::npos) return std::string(text);
    struct Replacement {
        size_t begin, end;
        std::string with;
    };
    std::vector<Replacement> replacements;
    for (size_t i = 0; i < text.size();) {
        // Quoted text and bracketed names are passed over whole, so a call spelled inside them is
        // left alone.
        const size_t skipped = skipLiteral(text, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        // A word that continues a number or follows a dot is not a function name here: neither
        // X.SWAP( nor 1SWAP( starts a call.
        if (!nameArgIdentStart(c) || (i > 0 && (nameArgIdentChar(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '.'))) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < text.size() && nameArgIdentChar(static_cast<unsigned char>(text[e]))) ++e;
        const std::string_view name = text.substr(i, e - i);
        size_t open = e;
        while (open < text.size() && (text[open] == ' ' || text[open] == '\t')) ++open;
        const bool call = open < text.size() && text[open] == '(';
        // Positions 0 to 2 are probed to decide whether the call matters at all. A function whose
        // first name argument stood later would need this test widened.
        if (!call || !(frNameArgument(name, 0) || frNameArgument(name, 1) || frNameArgument(name, 2))) {
            i = e;
            continue;
        }
        // The arguments at the call's own level.
        int depth = 0, index = 0;
        size_t argStart = open + 1;
        for (size_t k = open + 1; k < text.size();) {
            const size_t past = skipLiteral(text, k);
            if (past != k) {
                k = past;
                continue;
            }
            const char ch = text[k];
            // A comma inside a nested call belongs to that call: in F(G(a,b),c) the arguments of F
            // are G(a,b) and c. An argument is judged when its comma or closing parenthesis is
            // met, so the last one of an unclosed call stays as it is.
            const bool ends = depth == 0 && (ch == ',' || ch == ')');
            if (ends) {
                size_t lead = 0;
                const std::string_view arg = trimmedView(text.substr(argStart, k - argStart), lead);
                std::string var;
                if (frNameArgument(name, index) && bareName(arg, var)) {
                    std::string quoted = "'";
                    for (char q : var) quoted += q == '\'' ? std::string("''") : std::string(1, q);
                    // The range covers the trimmed argument, so blanks around it survive the
                    // replacement.
                    replacements.push_back({argStart + lead, argStart + lead + arg.size(), quoted + "'"});
                }
                ++index;
                argStart = k + 1;
                if (ch == ')') break;
            } else if (ch == '(') {
                ++depth;
            } else if (ch == ')') {
                --depth;
            }
            ++k;
        }
        i = open + 1;
    }
    if (replacements.empty()) return std::string(text);
    std::string out;
    size_t at = 0;
    for (const Replacement& r : replacements) {
        out.append(text.substr(at, r.begin - at));
        out += r.with;
        at = r.end;
    }
    out.append(text.substr(at));
    return out;
}

} // namespace qx::report
