/*
 * Brings the database schema up to date through schema::ensureSchema, then logs and shows each
 * failure and each doubled key it reports. A separate query tells whether the current login may
 * make such changes; UpgradeSchema does not call it.
 */
#include "shell/SchemaUpgrade.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "shell/DatabaseSchema.h"

schema::Report UpgradeSchema(qx::db::Attachment& att, const std::function<void()>& beforeChange) {
    schema::Report report = schema::ensureSchema(att, allSchemaUnits(), schema::OnFailure::Continue, beforeChange);
    for (const schema::Failure& f : report.failures) {
        WriteErrorLogBlock({"UpgradeSchema: " + f.object, f.statement, f.message});
        ShowStatementError(f.message, f.statement);
    }
    // Keys the data holds twice stop no start: the program works on, and
    // the person who can clear them reads which they are.
    for (const schema::Doubled& d : report.doubled) {
        WriteErrorLogBlock({"UpgradeSchema: " + d.object, d.message()});
        ShowWarning(d.message());
    }
    return report;
}

bool LoginMayChangeSchema(qx::db::Attachment& att) {
    qx::db::Transaction tx(att, {.readOnly = true});
    // RDB$DATABASE holds exactly one row, so the CASE yields a single 1 or 0. The owner's name is
    // trimmed because the system column is padded with blanks.
    const bool may = qx::db::selectValue(att, tx,
                                         "SELECT CASE WHEN CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN' OR "
                                         "CURRENT_USER = (SELECT TRIM(MON$OWNER) FROM MON$DATABASE) THEN 1 ELSE 0 END "
                                         "FROM RDB$DATABASE")
                         .asInt64() == 1;
    tx.commit();
    return may;
}
