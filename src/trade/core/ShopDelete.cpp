// Guards before a record is deleted: the delete script of its definition
// and the fixed checks of an analytic record.

#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "trade/core/ShopColumns.h"
#include "core/data/LockedState.h"
#include "core/data/ShopTransaction.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/AppHooks.h"
#include "trade/core/ShopScreen.h"

#include <optional>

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

constexpr const char* kSectionInCardIndex = "Нельзя удалять секцию, задействованную в картотеке";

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

namespace {

// Why the analytic record may not be deleted now: a use of it (shown as
// information), or the reference-usage registry's hold (shown as an
// error); none when it is free.
struct TSprUse {
    std::string Text;
    bool ByRegistry = false;
};

std::optional<TSprUse> sprUse(TShop& Shop, int IdSpr, int IdType, TShopWait* Wait) {
    TqxSqlConnection& conn = Shop.Connection();
    const qx::db::Value saldo0 =
        SelectOneValue(conn.Name(), "SELECT Saldo0 FROM CommonSpr WHERE Id = :IdSpr", {{"IdSpr", qx::db::Value(IdSpr)}});
    if (!asMoney(saldo0).isZero())
        return TSprUse{"Перед удалением записи из справочника необходимо очистить сальдо на начало периода"};
    auto found = [&](const char* sql) {
        if (Wait) Wait->HideMessage();
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL(sql);
        q.ParamByName("IdSpr") = qx::db::Value(IdSpr);
        q.open();
        return !q.eof();
    };
    const std::pair<const char*, const char*> tests[] = {
        {"SELECT * FROM Kart WHERE IdSection = :IdSpr AND (Kol0 <>  0 OR KolTek <>  0)", kSectionInCardIndex},
        {"SELECT * FROM ChangeCena_R WHERE IdSection = :IdSpr", "Нельзя удалять секцию, задействованную в актах переоценки"},
        {"SELECT * FROM PlatBank WHERE IdPol = :IdSpr or IdPlat = :IdSpr",
         "Нельзя удалять позицию, задействованную в платежных поручениях"},
        {"SELECT * FROM main WHERE IdSpr1 = :IdSpr OR IdSpr2 = :IdSpr",
         "Перед удалением записи из справочника необходимо удалить все соответствующие документы"},
    };
    for (const auto& [sql, text] : tests)
        if (found(sql)) return TSprUse{text};
    std::string text;
    if (!Shop.Relation().CanDelete("CommonSpr", IdSpr, text, IdType)) return TSprUse{"Нельзя удалять запись: " + text, true};
    return std::nullopt;
}

} // namespace

bool TShop::CheckCommonSprDelete(int IdSpr, bool ShowMessages) {
    if (IdSpr <= 0) return false;
    const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    wait->ShowMessage("Проверка записи");
    const int idType = asInt(SelectOneValue(Connection().Name(), "SELECT Id_Type FROM CommonSpr WHERE Id = :IdSpr",
                                            {{"IdSpr", qx::db::Value(IdSpr)}}));
    const std::optional<TSprUse> use = sprUse(*this, IdSpr, idType, wait.get());
    wait->HideMessage();
    // The registry's hold is told in any case, a use only when asked.
    if (use && (use->ByRegistry || ShowMessages)) (use->ByRegistry ? ShowError : ShowInfo)(use->Text);
    bool allowed = !use;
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

bool TShop::DeleteCommonSprRecord(int IdSpr, const std::function<void()>& AlsoDelete) {
    TqxSqlConnection& conn = Connection();
    OwnGlobalTransaction unit(conn);
    const qx::db::Value id(IdSpr);
    // The record is held for the deletion and its uses looked for again in
    // its transaction: a document or a posting of it that another
    // workstation committed since the check (while the question was open)
    // keeps it. One not committed yet is not seen: the writers of documents
    // take no lock of the records they name.
    // A refusal is told once the deletion's work and locks are given back.
    auto refuse = [&](int (*Show)(std::string_view), const std::string& Text) {
        unit.rollback();
        Show(Text);
        return false;
    };
    TSelectedRows record;
    try {
        record = RequireLockedState(conn, {.Table = "CommonSpr",
                                           .KeyColumn = "Id",
                                           .Key = id,
                                           .Columns = "Id_Type",
                                           .Allows = {},
                                           .Refusal = "Запись уже удалена",
                                           .Busy = {}});
    } catch (const TStateRefused& e) {
        return refuse(ShowError, e.what());
    }
    const int idType = asInt(record.First("Id_Type"));
    if (const std::optional<TSprUse> use = sprUse(*this, IdSpr, idType, nullptr))
        return refuse(use->ByRegistry ? ShowError : ShowInfo, use->Text);
    // The empty card-index rows of a section go with it.
    if (!ExecSQL("DELETE FROM Kart WHERE IdSection = :IdSpr AND Kol0 = 0 AND KolTek = 0", {{"IdSpr", id}}))
        return refuse(ShowInfo, "Ошибка при удалении записей из картотеки");
    // A row that took stock since the look above stays, and so does the section.
    if (SelectOneValue(conn.Name(), "SELECT COUNT(*) FROM Kart WHERE IdSection = :IdSpr", {{"IdSpr", id}}).asInt64() > 0)
        return refuse(ShowInfo, kSectionInCardIndex);
    if (AlsoDelete) AlsoDelete();
    if (!ExecSQL("DELETE FROM CommonSpr WHERE Id = :IdSpr", {{"IdSpr", id}}))
        return refuse(ShowInfo, "Ошибка при удалении записи");
    unit.commit();
    return true;
}
