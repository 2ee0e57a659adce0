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
    // Rows held twice where a key is to be unique: the program starts, the
    // key waits for the rows to be put right, and the user is told which.
    for (const std::string& d : report.doubled) {
        WriteErrorLogBlock({"UpgradeSchema: " + d});
        ShowWarning("В базе данных повторяются записи, которые должны быть единственными; уникальный ключ не создан до "
                    "их исправления:\n" + d);
    }
    return report;
}
