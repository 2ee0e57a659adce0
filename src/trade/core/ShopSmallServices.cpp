/*
 * Answers small requests from forms and lists with short queries and calls on the business object;
 * the only state kept here is the installed delete check. Both price roundings share one routine,
 * and both VAT questions share one reader that takes a 1 in the first column as yes. Table and
 * column names pass the catalogue check before they enter SQL text, while ids and dates travel as
 * bound parameters. The storage cell's statement is checked as text first and then run in a
 * transaction of its own.
 */
#include "trade/core/ShopSmallServices.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/Firebird.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/User.h"

#include <stdexcept>

namespace {

// RoundByScheme changes Value in place, so the decimals are applied to the scheme's result. Error
// is written only when a scheme runs: with Scheme below 1 the caller's string keeps what it held.
double roundCena(TShop& Shop, int Scheme, int Digits, double Value, std::string* Error) {
    if (Scheme >= 1) {
        std::string error;
        Shop.RoundByScheme(Value, Scheme, error);
        if (Error) *Error = error;
    }
    return RoundToDigits(Digits, Value);
}

// Sql must give its answer in the first column of the first row: 1 means yes; null or another
// number means no.
bool calcNds(TShop& Shop, const std::string& Sql, const TSqlParamValues& Params) {
    const TSelectedRows r = SelectRows(Shop.DatabaseName(), Sql, Params);
    return !r.Empty() && !r.Rows[0][0].isNull() && r.Rows[0][0].asInt64() == 1;
}

qx::db::Value dateValue(TDateTime Date) { return qx::db::Value(Date); }

} // namespace

double RoundCena1ByScheme(TShop& Shop, const Moves& Move, double Value, std::string* Error) {
    return roundCena(Shop, Move.Cena1RoundScheme, Move.CenaRound, Value, Error);
}

double RoundCena2ByScheme(TShop& Shop, const Moves& Move, double Value, std::string* Error) {
    return roundCena(Shop, Move.Cena2RoundScheme, Move.CenaRound2, Value, Error);
}

double RoundValueByScheme(TShop& Shop, int IdScheme, double Value, std::string* Error) {
    if (IdScheme < 1) return Value;
    std::string error;
    Shop.RoundByScheme(Value, IdScheme, error);
    if (Error) *Error = error;
    return Value;
}

// The reference check comes before the question, so nobody confirms a deletion that would then be
// refused. The log entry follows the statement, so a delete that throws leaves no entry.
bool DeleteSprAttr(TShop& Shop, int Id, int IdDictionary, std::string& ErrorText, bool Ask) {
    ErrorText.clear();
    if (Id <= 0) return false;
    std::string reason;
    if (!Shop.Relation().CanDelete("SprAttr", Id, reason, IdDictionary)) {
        ErrorText = "Нельзя удалять запись: " + reason;
        return false;
    }
    if (Ask && !AskQuestion("Справочник атрибутов", "Удалить текущую запись ?")) return false;
    ExecStatement(Shop.DatabaseName(), "delete from SprAttr where Id = :Id", {{"Id", Id}});
    if (Shop.User) Shop.User->WriteDocAction(0, Id, 3, "SprAttr", "", 0);
    return true;
}

bool IsCalcNdsBySpr(TShop& Shop, int IdSpr, TDateTime DateDoc) {
    return calcNds(Shop, "select g.ISCALCNDS from GetDocUsedNdsByCorrOper(:IdSpr,0,0,:DateDoc) g",
                   {{"IdSpr", IdSpr}, {"DateDoc", dateValue(DateDoc)}});
}

bool IsCalcNdsByDoc(TShop& Shop, int IdDoc) {
    return calcNds(Shop, "select g.ISCALCNDS from GetDocUsedNdsByCorrOper(0,:IdDoc,0,current_timestamp) g",
                   {{"IdDoc", IdDoc}});
}

// "LABEL, Id ,Name" gives LABEL, Id and Name; "LABEL,Id" leaves Field empty; a fourth item would
// be ignored.
TRecordFieldSpec ParseRecordFieldSpec(std::string_view Spec) {
    TRecordFieldSpec out;
    std::string* items[] = {&out.Table, &out.KeyField, &out.Field};
    size_t at = 0;
    for (std::string* item : items) {
        // After a trailing comma at equals the size, where substr is still legal and yields an
        // empty item.
        if (at > Spec.size()) break;
        const size_t comma = Spec.find(',', at);
        *item = Trim(Spec.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return out;
}

void GetRecordFieldText(TShop& Shop, std::string_view Spec, int IdRecord, std::string& Text) {
    Text.clear();
    if (IdRecord == 0 || Trim(Spec).empty()) return;
    const TRecordFieldSpec s = ParseRecordFieldSpec(Spec);
    TqxSqlConnection& conn = Shop.Connection();
    // Names come from settings and scripts: only what the catalogue has.
    const std::string table = CheckedTableName(conn, s.Table);
    const std::string key = CheckedFieldName(conn, s.Table, s.KeyField);
    const std::string field = CheckedFieldName(conn, s.Table, s.Field);
    const TSelectedRows r = SelectRows(Shop.DatabaseName(),
                                       "SELECT " + field + " FROM " + table + " WHERE " + key + " = :IdRecord",
                                       {{"IdRecord", IdRecord}});
    if (!r.Empty() && !r.Rows[0][0].isNull()) Text = r.Rows[0][0].asString();
}

int GetCellIdSection(TShop& Shop, int IdLabel, int IdSection) {
    std::string sql = Trim(Shop.CELLGETIDSECTIONSQLTEXT);
    if (sql.empty()) return 0;
    // Trailing semicolons go first, so "select ... ;" passes; a semicolon still left, even inside
    // a quoted literal, makes the text refused.
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\n' || sql.back() == '\r'))
        sql.pop_back();
    if (UpperCaseRus(sql.substr(0, 6)) != "SELECT" || sql.find(';') != std::string::npos)
        throw std::invalid_argument("Текст SQL запроса для поиска IdSection для ТМЦ должен быть одним запросом SELECT");
    qx::db::Attachment& att = Shop.Connection().Attachment();
    qx::db::TransactionOptions options;
    options.readOnly = true;
    qx::db::Transaction tx(att, options);
    qx::db::Statement st(att, sql);
    // Binding only the parameters the statement has lets the setting use one of them, both or
    // neither.
    if (st.hasParam("IdLabel")) st.set("IdLabel", qx::db::Value(IdLabel));
    if (st.hasParam("IdSection")) st.set("IdSection", qx::db::Value(IdSection));
    qx::db::Cursor c = st.open(tx);
    int result = 0;
    if (c.next() && !c[0].isNull()) result = int(c[0].asInt64());
    c.close();
    tx.commit();
    return result;
}

// The static is built on first call, so a module may install its check through this reference even
// during static initialization.
TCanDeleteRecordCheck& CanDeleteRecordCheck() {
    static TCanDeleteRecordCheck check;
    return check;
}

bool CanDeleteRecord(TShop&, std::string_view TableName, int Id) {
    const TCanDeleteRecordCheck& check = CanDeleteRecordCheck();
    // With no check installed every deletion is allowed. The check receives the name trimmed and
    // in upper case, so it must compare against upper-case names.
    return !check || check(UpperCaseRus(Trim(TableName)), Id);
}

void OnCardReaderRead(TShop& Shop, std::string_view Code) {
    std::string code = Trim(Code);
    Shop.DoScanerBarCode(code);
}
