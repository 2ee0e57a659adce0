#include "ui/grids/SortSql.h"

#include <cctype>
#include <vector>

namespace {

bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

char up(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// A token of the statement at nesting depth 0: a word or a single sign.
struct Token {
    size_t pos, len;
};

// The words and signs outside literals, comments and parentheses, in order.
std::vector<Token> topLevelTokens(std::string_view s) {
    std::vector<Token> out;
    int depth = 0;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < s.size()) {
                if (s[j] == c) {
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (depth == 0) out.push_back({i, std::min(j + 1, s.size()) - i});
            i = j + 1;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '(') {
            if (depth == 0) out.push_back({i, 1});
            ++depth;
            ++i;
        } else if (c == ')') {
            if (depth > 0) --depth;
            if (depth == 0) out.push_back({i, 1});
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (wordChar(c)) {
            size_t j = i;
            while (j < s.size() && wordChar(s[j])) ++j;
            if (depth == 0) out.push_back({i, j - i});
            i = j;
        } else {
            if (depth == 0) out.push_back({i, 1});
            ++i;
        }
    }
    return out;
}

bool isWord(std::string_view s, const Token& t, std::string_view word) {
    if (t.len != word.size()) return false;
    for (size_t k = 0; k < t.len; ++k)
        if (up(s[t.pos + k]) != word[k]) return false;
    return true;
}

} // namespace

size_t TrailingOrderByPos(std::string_view Sql) {
    std::vector<Token> tokens = topLevelTokens(Sql);
    for (size_t k = tokens.size(); k-- > 1;) {
        if (isWord(Sql, tokens[k], "BY") && isWord(Sql, tokens[k - 1], "ORDER")) return tokens[k - 1].pos;
    }
    return std::string_view::npos;
}

std::string TrailingOrderByText(std::string_view Sql) {
    size_t pos = TrailingOrderByPos(Sql);
    if (pos == std::string_view::npos) return {};
    // Blanks collapse to one, none next to a comma; literals are kept as they are.
    std::string out;
    bool blank = false;
    for (size_t i = pos; i < Sql.size(); ++i) {
        char c = Sql[i];
        if (c == '\'' || c == '"') {
            if (blank && !out.empty() && out.back() != ',') out += ' ';
            blank = false;
            size_t j = i + 1;
            while (j < Sql.size() && !(Sql[j] == c && (j + 1 >= Sql.size() || Sql[j + 1] != c))) j += Sql[j] == c ? 2 : 1;
            out.append(Sql.substr(i, std::min(j + 1, Sql.size()) - i));
            i = j;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
        } else if (c == ',') {
            out += ',';
            blank = false;
        } else {
            if (blank && !out.empty() && out.back() != ',') out += ' ';
            blank = false;
            out += up(c);
        }
    }
    return out;
}

std::string ReplaceOrderBy(std::string_view Sql, std::string_view OrderList) {
    size_t pos = TrailingOrderByPos(Sql);
    std::string out(Sql.substr(0, pos));
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    if (!OrderList.empty()) {
        out += " ORDER BY ";
        out += OrderList;
        out += " ASC";
    }
    return out;
}
