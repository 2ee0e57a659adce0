// Small services of the trade core: marked records for print forms, closing
// a reference row, a field of a linked record, and whether typical
// bookkeeping operations allow manual entries by document.

#include "trade/core/Shop.h"
#include "platform/os/NameValue.h"
#include "trade/core/TradeCoreHooks.h"
#include "trade/core/ShopColumns.h"
#include "core/data/ShopTransaction.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/ReportVariables.h"

using namespace shopcolumns;

void TShop::FillInsertDoc(std::string_view TableName, const std::vector<std::string>& Ids) {
    std::string list;
    for (const std::string& id : Ids)
        if (StrToIntSafe(Trim(id)) != 0) list += std::to_string(StrToIntSafe(Trim(id))) + ",";
    ReportVariables().Set("InsertRecordList", Variant(list));
    if (!UseInsertDoc) return;

    // The marks of this workstation are replaced as a whole.
    const std::string table = UpperCaseRus(TableName);
    bool ok = false;
    try {
        TqxSqlConnection& conn = Connection();
        OwnGlobalTransaction unit(conn);
        ok = ExecSQL("DELETE FROM InsertDoc WHERE ComputerName = :ComputerName AND TableName = :TableName",
                     {{"ComputerName", qx::db::Value(ComputerName)}, {"TableName", qx::db::Value(table)}});
        TcsExecSQLQuery insert;
        insert.SetSQLConnection(&conn);
        insert.SetSQL("INSERT INTO InsertDoc (ComputerName, TableName, IdDoc) \nVALUES (:ComputerName, :TableName, :IdDoc)");
        insert.ParamByName("ComputerName") = qx::db::Value(ComputerName);
        insert.ParamByName("TableName") = qx::db::Value(table);
        for (const std::string& id : Ids) {
            if (!ok) break;
            insert.ParamByName("IdDoc") = qx::db::Value(StrToIntSafe(Trim(id)));
            ok = ExecQuery(&insert);
        }
        if (ok) unit.commit();
    } catch (...) {
        ok = false;
    }
    if (!ok) ShowInfo("Возникла ошибка при заполнении базы отмеченных записей");
}

bool TShop::SetRecordClosed(std::string_view TableName, bool Reopen, std::string_view Caption, int Id) {
    bool ok = false;
    try {
        ok = ExecSQL("UPDATE " + CheckedTableName(Connection(), TableName) + " SET Status = :Status WHERE Id = :Id",
                     {{"Status", qx::db::Value(Reopen ? 0 : -1)}, {"Id", qx::db::Value(Id)}});
    } catch (const std::exception& e) {
        WriteErrorLog(e.what());
    }
    if (!ok) ShowInfo("Ошибка при попытке обновить статус по " + std::string(Caption));
    return ok;
}

void TShop::GetLinkedFieldValue(const std::vector<std::string>& Links, int IdRecord, Variant& Value,
                                std::string_view Spec) {
    Value = Variant(std::string());
    if (Spec.empty()) return;
    const size_t dot = Spec.find('.');
    const std::string alias(Spec.substr(0, dot));
    const std::string field = dot == std::string_view::npos ? std::string() : std::string(Spec.substr(dot + 1));
    std::string definition;
    for (const std::string& line : Links) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        if (nv.hasEquals && CompareTextAnsi(nv.name, alias) == 0) {
            definition = std::string(nv.value);
            break;
        }
    }
    if (definition.empty() || alias.empty() || field.empty()) return;
    const size_t first = definition.find(',');
    const size_t second = first == std::string::npos ? std::string::npos : definition.find(',', first + 1);
    const std::string table = definition.substr(0, first);
    const std::string keyField = second == std::string::npos ? std::string() : definition.substr(first + 1, second - first - 1);

    // Names come from link definitions: only those of the catalogue stand in the statement.
    TqxSqlConnection& conn = Connection();
    const std::string sql = "SELECT * FROM " + CheckedTableName(conn, table) + " WHERE " +
                            CheckedFieldName(conn, table, keyField) + "= :IdRecord";
    if (!LinkedFieldQuery) {
        LinkedFieldQuery = std::make_unique<TcsViewQuery>();
        LinkedFieldQuery->SetSQLConnection(&conn);
    }
    TcsViewQuery& q = *LinkedFieldQuery;
    if (q.SQLText() != sql) {
        q.close();
        q.SetSQL(sql);
        q.ParamByName("IdRecord") = qx::db::Value(IdRecord);
        q.open();
    } else if (!q.active() || q.ParamByName("IdRecord") != qx::db::Value(IdRecord)) {
        q.close();
        q.ParamByName("IdRecord") = qx::db::Value(IdRecord);
        q.open();
    }
    FieldToVariant(q.fieldByName(field), Value);
}

void TShop::CloseLinkedFieldQuery() {
    if (LinkedFieldQuery) LinkedFieldQuery->close();
}

bool TShop::HasManualOperByDoc() {
    if (ManualOperChecked) return HasManualOper;
    ManualOperChecked = true;
    try {
        HasManualOper = SelectOneValue(Connection().Name(),
                                       "SELECT Count(*) as Cnt FROM Codop WHERE LetManualOperByDoc = 1")
                            .asInt64() > 0;
    } catch (...) {
        HasManualOper = false;
    }
    return HasManualOper;
}

TcsScripter& TShop::scripter() {
    if (Scripter) return *Scripter;
    if (!ownScripter_) {
        const auto& make = TradeCoreHooks().MakeScripter;
        if (!make) throw std::runtime_error("Нет исполнителя скриптов");
        ownScripter_ = make(*this);
    }
    return *ownScripter_;
}

TcsInterpretator& TShop::interpretator() {
    if (Interpretator) return *Interpretator;
    if (!ownInterpretator_) {
        const auto& make = TradeCoreHooks().MakeInterpretator;
        if (!make) throw std::runtime_error("Нет интерпретатора");
        ownInterpretator_ = make(*this);
    }
    return *ownInterpretator_;
}

bool TShop::RoundByScheme(double& Value, int IdScheme, std::string& Error) {
    Error.clear();
    if (IdScheme != RoundSchemeId) {
        RoundSchemeScript.clear();
        TcsViewQuery q;
        q.SetSQLConnection(&Connection());
        q.SetSQL("SELECT * FROM RoundScheme WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(IdScheme);
        q.open();
        if (!q.eof())
            for (const std::string& line : SqlTextLines(asText(column(q, "Scheme"))))
                if (!IsEmptyStr(line)) RoundSchemeScript.push_back(line);
        q.close();
        if (!RoundSchemeScript.empty()) {
            RoundSchemeScript.insert(RoundSchemeScript.begin(),
                                     {"var Result : Extended;", "function RoundByScheme(s : Extended) : Extended;"});
            RoundSchemeScript.insert(RoundSchemeScript.end(), {"begin", " Result := RoundByScheme(S);", "end."});
        }
        RoundSchemeId = IdScheme;
    }
    if (RoundSchemeScript.empty()) return true;

    std::string text;
    for (const std::string& line : RoundSchemeScript) text += line + "\n";
    const std::string name = "SCRIPTROUNDBYSCHEME_ID_" + std::to_string(IdScheme);
    const auto& run = TradeCoreHooks().RunRoundScheme;
    if (!run) {
        Error = "Нет исполнителя скриптов";
        return false;
    }
    RoundValue = Value;
    return run(*this, name, text, Value, Error);
}

void TShop::GetInterpreterVariable(const std::string& Name, Variant& Value) {
    if (const auto& own = TradeCoreHooks().InterpreterVariable; own && own(*this, Name, Value)) return;
    const std::string upper = UpperCaseRus(Name);
    if (upper.starts_with("FR.")) GetReportVariable(upper, Value);
}
