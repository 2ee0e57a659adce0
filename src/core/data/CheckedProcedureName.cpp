/*
 * Tests the trimmed, upper-cased name for plain identifier form, then looks it up in the catalogue
 * through a bound parameter, and quotes it only when both succeed. A missing main connection
 * raises from ConnectionByName instead of giving an empty answer.
 */
#include "core/data/CheckedProcedureName.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "platform/db/SqlText.h"

std::optional<std::string> CheckedProcedureName(const std::string& Name) {
    const std::string name = UpperCaseRus(Trim(Name));
    if (!qx::db::isPlainIdentifier(name)) return std::nullopt;
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    if (SelectOneValue(MainConnectionName,
                       "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE TRIM(RDB$PROCEDURE_NAME) = :Name",
                       {{"Name", qx::db::Value(name)}})
            .asInt64() == 0)
        return std::nullopt;
    return qx::db::sqlIdentifier(name, conn.Attachment().dialect());
}
