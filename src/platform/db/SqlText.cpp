#include "platform/db/SqlText.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace qx::db {

namespace {
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// End (one past the closing quote) of an alternative literal q'<d>...<d>'
// starting at i, where <d> closes with its pair for ( [ { < and with itself
// otherwise; npos when there is none at i.
size_t alternativeLiteralEnd(std::string_view sql, size_t i) {
    const size_t n = sql.size();
    if (i + 2 >= n || (sql[i] != 'q' && sql[i] != 'Q') || sql[i + 1] != '\'') return std::string_view::npos;
    if (i > 0 && isNameChar(sql[i - 1])) return std::string_view::npos;  // the end of a name such as Seq
    const char open = sql[i + 2];
    const char close = open == '(' ? ')' : open == '[' ? ']' : open == '{' ? '}' : open == '<' ? '>' : open;
    for (size_t j = i + 3; j + 1 < n; ++j)
        if (sql[j] == close && sql[j + 1] == '\'') return j + 2;
    return n;  // unterminated: the rest is literal, as the engine will say
}
bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// A word or a single sign of the statement at bracket depth 0.
struct Token {
    size_t pos, len;
};

// The words and signs outside literals, comments and parentheses, in order
// (a bracketed part stands as its two brackets); with EveryDepth those inside
// parentheses too.
std::vector<Token> topLevelTokens(std::string_view s, bool EveryDepth = false) {
    std::vector<Token> out;
    int depth = 0;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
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
            if (depth == 0 || EveryDepth) out.push_back({i, std::min(j + 1, s.size()) - i});
            i = j + 1;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '(') {
            if (depth == 0 || EveryDepth) out.push_back({i, 1});
            ++depth;
            ++i;
        } else if (c == ')') {
            if (depth > 0) --depth;
            if (depth == 0 || EveryDepth) out.push_back({i, 1});
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (wordChar(c)) {
            size_t j = i;
            while (j < s.size() && wordChar(s[j])) ++j;
            if (depth == 0 || EveryDepth) out.push_back({i, j - i});
            i = j;
        } else {
            if (depth == 0 || EveryDepth) out.push_back({i, 1});
            ++i;
        }
    }
    return out;
}

bool isWord(std::string_view s, const Token& t, std::string_view word) {
    if (t.len != word.size()) return false;
    for (size_t k = 0; k < t.len; ++k)
        if (upper(s[t.pos + k]) != word[k]) return false;
    return true;
}

// Where the body of an EXECUTE BLOCK starts (its AS at bracket depth 0);
// npos for any other statement.
size_t blockBodyPos(std::string_view sql) {
    // Most statements are told apart by their first word alone.
    size_t first = 0;
    while (first < sql.size() && std::isspace(static_cast<unsigned char>(sql[first]))) ++first;
    if (sql.size() - first < 7 || upper(sql[first]) != 'E' || upper(sql[first + 1]) != 'X') return std::string_view::npos;
    const std::vector<Token> tokens = topLevelTokens(sql);
    if (tokens.size() < 3 || !isWord(sql, tokens[0], "EXECUTE") || !isWord(sql, tokens[1], "BLOCK"))
        return std::string_view::npos;
    for (size_t k = 2; k < tokens.size(); ++k)
        if (isWord(sql, tokens[k], "AS")) return tokens[k].pos;
    return std::string_view::npos;
}

} // namespace

bool isPlainDmlBlock(std::string_view sql) {
    const size_t body = blockBodyPos(sql);
    if (body == std::string_view::npos) return false;
    for (const Token& t : topLevelTokens(sql.substr(body), true))
        if (isWord(sql.substr(body), t, "EXECUTE") || isWord(sql.substr(body), t, "SELECT")) return false;
    return true;
}

size_t trailingOrderByPos(std::string_view sql) {
    const std::vector<Token> tokens = topLevelTokens(sql);
    for (size_t k = tokens.size(); k-- > 1;)
        if (isWord(sql, tokens[k], "BY") && isWord(sql, tokens[k - 1], "ORDER")) return tokens[k - 1].pos;
    return std::string_view::npos;
}

std::string reversedOrderBy(std::string_view sql) {
    const size_t pos = trailingOrderByPos(sql);
    if (pos == std::string_view::npos) return {};
    std::vector<Token> tokens = topLevelTokens(sql.substr(pos));
    for (Token& t : tokens) t.pos += pos;
    // ORDER BY, then items separated by commas.
    std::vector<std::vector<Token>> items(1);
    for (size_t k = 2; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        for (std::string_view stop : {"ROWS", "FOR", "WITH", "PLAN", "UNION", "OFFSET", "FETCH", "INTO"})
            if (isWord(sql, t, stop)) return {};
        if (t.len == 1 && sql[t.pos] == ';') return {};
        if (t.len == 1 && sql[t.pos] == ',') items.emplace_back();
        else items.back().push_back(t);
    }
    std::string list;
    for (std::vector<Token>& item : items) {
        std::string nulls;
        if (item.size() >= 3 && isWord(sql, item[item.size() - 2], "NULLS")) {
            if (isWord(sql, item.back(), "FIRST")) nulls = " NULLS LAST";
            else if (isWord(sql, item.back(), "LAST")) nulls = " NULLS FIRST";
            else return {};
            item.resize(item.size() - 2);
        }
        bool descending = false;
        if (item.size() >= 2 && (isWord(sql, item.back(), "DESC") || isWord(sql, item.back(), "DESCENDING"))) {
            descending = true;
            item.pop_back();
        } else if (item.size() >= 2 && (isWord(sql, item.back(), "ASC") || isWord(sql, item.back(), "ASCENDING"))) {
            item.pop_back();
        }
        if (item.empty()) return {};
        const size_t from = item.front().pos;
        const size_t to = item.back().pos + item.back().len;
        if (!list.empty()) list += ", ";
        list.append(sql.substr(from, to - from));
        list += descending ? " ASC" : " DESC";
        list += nulls;
    }
    std::string out(sql.substr(0, pos));
    out += "ORDER BY ";
    out += list;
    return out;
}

ParsedSql parseNamedParams(std::string_view sql) {
    ParsedSql out;
    out.text.reserve(sql.size());
    const size_t body = blockBodyPos(sql);
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (size_t end = alternativeLiteralEnd(sql, i); end != std::string_view::npos) {
            out.text.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            j = j < n ? j + 1 : n;
            out.text.append(sql.substr(i, j - i));
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t j = sql.find('\n', i);
            j = j == std::string_view::npos ? n : j;
            out.text.append(sql.substr(i, j - i));
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            j = j == std::string_view::npos ? n : j + 2;
            out.text.append(sql.substr(i, j - i));
            i = j;
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            // "::" is a cast, never a parameter mark.
            size_t j = i + 2;
            while (j < n && isNameChar(sql[j])) ++j;
            out.text.append(sql.substr(i, j - i));
            i = j;
        } else if (c == ':' && i + 1 < n && isNameStart(sql[i + 1])) {
            size_t j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            if (body != std::string_view::npos && i > body) {
                out.text.append(sql.substr(i, j - i));  // a variable of the block
            } else {
                out.names.emplace_back(sql.substr(i + 1, j - i - 1));
                out.text.push_back('?');
            }
            i = j;
        } else {
            out.text.push_back(c);
            ++i;
        }
    }
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Latin letters only: the C library's toupper per byte costs a call and
    // a locale look-up, and names are compared for every bound value.
    auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (up(static_cast<unsigned char>(a[i])) != up(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool isPlainIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 31 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!isNameChar(c)) return false;
    return true;
}

std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string sqlIdentifier(std::string_view name, int dialect) {
    if (dialect < 3) {
        if (!isPlainIdentifier(name))
            throw std::invalid_argument("not a valid identifier: " + std::string(name));
        return std::string(name);
    }
    return quoteIdentifier(name);
}

std::string derivedTableStatement(std::string_view sql, size_t columnCount, const std::vector<std::string>& expressions) {
    std::string text(sql);
    // A trailing ";" or blank would end up inside the parentheses; the
    // closing parenthesis goes on a line of its own, after a possible
    // trailing "--" comment.
    while (!text.empty() && (text.back() == ';' || static_cast<unsigned char>(text.back()) <= ' ')) text.pop_back();
    std::string columns, selected;
    for (size_t i = 1; i <= std::max<size_t>(columnCount, 1); ++i) columns += (i > 1 ? ", C" : "C") + std::to_string(i);
    for (const auto& e : expressions) selected += (selected.empty() ? "" : ", ") + e;
    return "select " + selected + " from (\n" + text + "\n) Q (" + columns + ")";
}

} // namespace qx::db
