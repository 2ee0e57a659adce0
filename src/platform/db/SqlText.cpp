#include "platform/db/SqlText.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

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
} // namespace

ParsedSql parseNamedParams(std::string_view sql) {
    ParsedSql out;
    out.text.reserve(sql.size());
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
            out.names.emplace_back(sql.substr(i + 1, j - i - 1));
            out.text.push_back('?');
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
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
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
