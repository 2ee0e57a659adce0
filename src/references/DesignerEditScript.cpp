/*
 * Stores designer scripts in the definition tables and turns a report parameter's text into a
 * typed value. Both writers compare new and old text first and return false without touching the
 * database when they are equal. Otherwise they hand the SQL and its values to one helper, which
 * binds the values and commits in a transaction of its own.
 */
#include "references/DesignerEditScript.h"

#include "core/data/CommonUtil.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "references/DesignerDefinitions.h"
#include "trade/core/Shop.h"

#include <stdexcept>

namespace {

void scriptExec(TShop& Shop, const std::string& Sql, const TSqlParamValues& Params) {
    TqxSqlConnection& conn = Shop.Connection();
    OwnGlobalTransaction tx(conn);
    TcsExecSQLQuery q;
    q.SetDatabaseName(conn.Name());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    q.ExecSQL();
    tx.commit();
}

qx::db::Value textValue(const std::string& Text) {
    // Text made of blanks alone becomes NULL too; any other text is bound untrimmed, so a script
    // keeps its indentation.
    return Trim(Text).empty() ? qx::db::Value::null() : qx::db::Value(Text);
}

} // namespace

::Variant ReportParameterValue(int FieldType, const std::string& Text) {
    switch (FieldType) {
    case 19: return ::Variant(StrToDateTimeSafe(Text));
    case 4: return ::Variant(StrToDateSafe(Text));
    case 2:
    // An empty text gives the integer 0, while "15" is passed on as the text "15" without
    // conversion.
    case 3: return Text.empty() ? ::Variant(int64_t(0)) : ::Variant(Text);
    default: return ::Variant(Text);
    }
}

bool WriteDefinitionScript(TShop& Shop, const std::string& Kind, int IdTypeSpr, const std::string& Column,
                           const std::string& OldText, const std::string& NewText) {
    if (NewText == OldText) return false;
    const TDesignerKind* kind = FindDesignerKind(Kind);
    if (!kind) throw std::invalid_argument("Справочник <" + Kind + "> не определен");
    const TDefinitionScript* script = nullptr;
    // SQL cannot bind a column name, so the caller's text merely selects an entry here, and the
    // entry's own spelling goes into the statement.
    for (const TDefinitionScript& s : DefinitionScripts())
        if (UpperCaseRus(s.Column) == UpperCaseRus(Column)) script = &s;
    if (!script) throw std::invalid_argument("Недопустимое поле скрипта <" + Column + ">");
    scriptExec(Shop, std::string("UPDATE ") + kind->Table + " SET " + script->Column + " = :Text WHERE Id = :IdTypeSpr",
               {{"Text", textValue(NewText)}, {"IdTypeSpr", qx::db::Value(IdTypeSpr)}});
    return true;
}

bool WriteFieldChangeScript(TShop& Shop, const std::string& Kind, int IdTypeSpr, const std::string& FieldName,
                            const std::string& OldText, const std::string& NewText) {
    if (NewText == OldText) return false;
    scriptExec(Shop,
               "UPDATE DefineSprFields SET OnChangeScript = :OnChangeScript WHERE IdTypeSpr = :IdTypeSpr AND "
               "TableName = :TableName AND FieldName = :FieldName",
               {{"OnChangeScript", textValue(NewText)},
                {"IdTypeSpr", qx::db::Value(IdTypeSpr)},
                {"TableName", qx::db::Value(UpperCaseRus(Kind))},
                {"FieldName", qx::db::Value(FieldName)}});
    return true;
}
