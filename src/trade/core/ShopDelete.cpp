// Guards before a record is deleted: the delete script of its definition
// and the fixed checks of an analytic record.

#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "trade/core/ShopColumns.h"
#include "core/data/ShopTransaction.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/AppHooks.h"
#include "trade/core/ShopScreen.h"

using namespace shopcolumns;

namespace {

// The definition table that keeps the delete script of a kind of record.
const char* deleteScriptTable(const std::string& Table) {
    if (Table == "MAIN") return "ReestrListFields";
    if (Table == "COMMONSPR") return "DefineSpr";
    if (Table == "ANYTABLE") return "DefineSprInAnyTable";
    if (Table == "LABEL") return "LabelCategory";
    if (Table == "LABELBYBATCH") return "BatchList";
    return nullptr;
}

std::string errorsText(const std::vector<std::string>& Errors) {
    std::string out;
    for (const std::string& e : Errors) out += (out.empty() ? "" : "\n") + e;
    return out;
}

} // namespace

void TShop::RunOnDeleteScript(int IdRecord, std::string_view TableName, std::string& Message, bool& Stop,
                              int IdDefinition) {
    Message.clear();
    Stop = false;
    const char* definitions = deleteScriptTable(UpperCaseRus(TableName));
    if (IdDefinition <= 0 || !definitions) return;
    TqxSqlConnection& conn = Connection();
    // A definition table of a subsystem that is not set up holds no scripts.
    if (CatalogueFields(conn, UpperCaseRus(definitions)).empty()) return;
    const qx::db::Value script = SelectOneValue(
        conn.Name(), "SELECT OnDeleteScript FROM " + std::string(definitions) + " WHERE Id = :Id",
        {{"Id", qx::db::Value(IdDefinition)}});
    std::vector<std::string> lines;
    for (const std::string& line : SqlTextLines(asText(script)))
        if (!IsEmptyStr(line)) lines.push_back(line);
    if (lines.empty()) return;
    lines.insert(lines.begin(), "begin");
    lines.push_back("end");
    const std::string table = UpperCaseRus(TableName);
    TDeleteScriptResult result;
    if (const auto& run = TradeCoreHooks().RunDeleteScript)
        result = run(lines, IdRecord);
    else
        result.Errors.push_back("Интерпретатор скриптов недоступен");
    if (!result.Errors.empty()) {
        Stop = true;
        Message = "Возникли ошибки при выполнении скрипта: " + errorsText(result.Errors);
        if (ShowInterpretateErrors) ShowInfoMemo(result.Errors, "Ошибки при выполнении скрипта");
        WriteErrorLog("Скрипт удаления " + table + " " + std::to_string(IdDefinition) + ": " +
                      errorsText(result.Errors));
        return;
    }
    if (result.StopDelete) {
        const Variant& stop = *result.StopDelete;
        const bool* flag = stop.asBool();
        Stop = flag ? *flag : (stop.asInt() && *stop.asInt() == 1) || (stop.asFloat() && *stop.asFloat() == 1.0);
        if (Stop) Message = result.StopMessage;
    }
}

bool TShop::CheckCommonSprDelete(int IdSpr, bool ShowMessages) {
    if (IdSpr <= 0) return false;
    const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    wait->ShowMessage("Проверка записи");
    TqxSqlConnection& conn = Connection();
    TcsViewQuery record;
    record.SetSQLConnection(&conn);
    record.SetSQL("SELECT * FROM CommonSpr WHERE Id = :IdSpr");
    record.ParamByName("IdSpr") = qx::db::Value(IdSpr);
    record.open();
    const int idType = asInt(column(record, "Id_Type"));
    const Currency saldo0 = asMoney(column(record, "Saldo0"));
    record.close();

    auto found = [&](const char* sql) {
        wait->HideMessage();
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL(sql);
        q.ParamByName("IdSpr") = qx::db::Value(IdSpr);
        q.open();
        return !q.eof();
    };
    const std::pair<const char*, const char*> tests[] = {
        {"SELECT * FROM Kart WHERE IdSection = :IdSpr AND (Kol0 <>  0 OR KolTek <>  0)",
         "Нельзя удалять секцию, задействованную в картотеке"},
        {"SELECT * FROM ChangeCena_R WHERE IdSection = :IdSpr", "Нельзя удалять секцию, задействованную в актах переоценки"},
        {"SELECT * FROM PlatBank WHERE IdPol = :IdSpr or IdPlat = :IdSpr",
         "Нельзя удалять позицию, задействованную в платежных поручениях"},
        {"SELECT * FROM main WHERE IdSpr1 = :IdSpr OR IdSpr2 = :IdSpr",
         "Перед удалением записи из справочника необходимо удалить все соответствующие документы"},
    };
    bool allowed = true;
    std::string refusal;
    if (!saldo0.isZero()) {
        allowed = false;
        refusal = "Перед удалением записи из справочника необходимо очистить сальдо на начало периода";
    }
    for (const auto& [sql, text] : tests) {
        if (!allowed) break;
        if (found(sql)) {
            allowed = false;
            refusal = text;
        }
    }
    wait->HideMessage();
    if (!allowed && ShowMessages) ShowInfo(refusal);
    if (allowed) {
        std::string text;
        if (!Relation().CanDelete("CommonSpr", IdSpr, text, idType)) {
            allowed = false;
            ShowError("Нельзя удалять запись: " + text);
        }
    }
    // The delete script has its say in any case.
    std::string message;
    bool stop = false;
    RunOnDeleteScript(IdSpr, "CommonSpr", message, stop, idType);
    if (stop) {
        ShowError("Нельзя удалять запись: " + (message.empty() ? std::string("Отказ от удаления записи") : message));
        allowed = false;
    }
    return allowed;
}

bool TShop::DeleteCommonSprRecord(int IdSpr) {
    TqxSqlConnection& conn = Connection();
    OwnGlobalTransaction unit(conn);
    // The empty card-index rows of a section go with it.
    if (!ExecSQL("DELETE FROM Kart WHERE IdSection = :IdSpr AND Kol0 = 0 AND KolTek = 0",
                 {{"IdSpr", qx::db::Value(IdSpr)}})) {
        ShowInfo("Ошибка при удалении записей из картотеки");
        return false;
    }
    if (!ExecSQL("DELETE FROM CommonSpr WHERE Id = :IdSpr", {{"IdSpr", qx::db::Value(IdSpr)}})) {
        ShowInfo("Ошибка при удалении записи");
        return false;
    }
    unit.commit();
    return true;
}
