/*
 * Finds the sort clause at the end of a statement, gives it in a normalised form, or swaps it for
 * another. The position comes from the shared SQL reader in qx::db, and both other functions start
 * from it.
 */
#include "ui/grids/SortSql.h"

#include "platform/db/SqlText.h"

#include <cctype>
#include <vector>

namespace {

char up(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

} // namespace

size_t TrailingOrderByPos(std::string_view Sql) { return qx::db::trailingOrderByPos(Sql); }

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
            // A doubled quote is stepped over in twos, so 'it''s' stays one literal. j stops on
            // the closing quote, or at the end of the text when there is none, hence the clamp
            // below.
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
    // Without a clause pos is npos, and substr then takes the whole statement.
    std::string out(Sql.substr(0, pos));
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    if (!OrderList.empty()) {
        out += " ORDER BY ";
        out += OrderList;
        out += " ASC";
    }
    return out;
}
