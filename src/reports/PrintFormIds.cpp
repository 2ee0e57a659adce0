#include "reports/PrintFormIds.h"

#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/SelectRows.h"

#include <cctype>

const std::vector<PrintFormListColumn>& PrintFormListColumns() {
    static const std::vector<PrintFormListColumn> columns = {
        {"MOVES", "PRINTFORMS"},          {"MOVES", "PRINTFORMSINDOC"},
        {"TYPE_OPER", "PRINTFORMS"},      {"TYPE_OPER", "OPERREPORTFORMS"},
        {"TYPE_OPER", "SPRREPORTFORMS"},  {"DEFINESPR", "ANALITREPORTFORMS"},
        {"DEFINESPR", "ANALITREPORTFORMS1"}, {"SHOPS", "PRINTFORMS"},
        {"ADDITIONREESTRDOC", "PRINTFORMS"}, {"USERS", "USERREPORTRIGHT"},
    };
    return columns;
}

namespace {

bool isSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool columnExists(const char* table, const char* column) {
    return !SelectOneValue(MainConnectionName,
                           "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = :C",
                           {{"T", qx::db::Value(std::string(table))}, {"C", qx::db::Value(std::string(column))}})
                .isNull();
}

} // namespace

std::string ReplaceIdInList(std::string_view List, int OldId, int NewId) {
    const std::string from = std::to_string(OldId), to = std::to_string(NewId);
    std::string out;
    out.reserve(List.size() + 8);
    size_t i = 0;
    while (i < List.size()) {
        if (!std::isdigit(static_cast<unsigned char>(List[i]))) {
            out += List[i++];
            continue;
        }
        size_t j = i;
        while (j < List.size() && std::isdigit(static_cast<unsigned char>(List[j]))) ++j;
        const std::string_view item = List.substr(i, j - i);
        // Only a whole item: "15" in "115", "A15" or "-15" is another thing.
        const bool whole = (i == 0 || isSeparator(List[i - 1])) && (j == List.size() || isSeparator(List[j]));
        out += whole && item == from ? std::string_view(to) : item;
        i = j;
    }
    return out;
}

void RewritePrintFormIdLists(int OldId, int NewId) {
    if (OldId == NewId) return;
    const std::string old = std::to_string(OldId);
    for (const PrintFormListColumn& c : PrintFormListColumns()) {
        if (!columnExists(c.Table, c.Column)) continue;
        const std::string table = c.Table, column = c.Column;
        const TSelectedRows rows = SelectRows(
            MainConnectionName, "SELECT ID, " + column + " FROM " + table + " WHERE " + column + " CONTAINING :Old",
            {{"Old", qx::db::Value(old)}});
        for (const auto& row : rows.Rows) {
            // Read again under the row's lock in the caller's transaction:
            // another workstation may have changed the list since (a right
            // granted or taken), and the whole list is written back.
            const TSelectedRows held =
                LockRowById(ConnectionByName(MainConnectionName), table, int(row[0].asInt64()), column);
            if (held.Empty() || held.Rows[0][0].isNull()) continue;
            const std::string before = held.Rows[0][0].asString();
            const std::string after = ReplaceIdInList(before, OldId, NewId);
            if (after == before) continue;
            ExecStatement(MainConnectionName, "UPDATE " + table + " SET " + column + " = :L WHERE ID = :Id",
                          {{"L", qx::db::Value(after)}, {"Id", row[0]}});
        }
    }
}
