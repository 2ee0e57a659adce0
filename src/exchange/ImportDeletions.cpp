// What the sending base deleted, and records of the tables open to exchange
// in the generic "<TABLENAME=…;UNIQUEKEY=…>" form. Only tables open to import
// (DefineSprInAnyTable) or the tables this importer itself brings are
// reached; names are checked against the catalogue, values bound.

#include "exchange/ImportTextUnit.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "documents/ResortDoc.h"
#include "documents/ShopDoc.h"
#include "payments/PlatByDoc.h"
#include "platform/db/SqlText.h"
#include "platform/value/Currency.h"
#include "references/csRelation.h"
#include "trade/core/DocStatusRow.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"

#include <set>

namespace {

// The tables of the exchange itself: goods, documents, prices, references
// and restaurant data.
const std::set<std::string>& exchangeTables() {
    // Built once on first use and shared by later calls. Names are kept in upper case because
    // ExchangeTableAllowed looks them up after UpperCaseRus; an entry with a lower-case letter
    // would never match.
    static const std::set<std::string> tables = {
        "LABEL", "LABELBARCODE", "LABELCENA", "LABELTAXS", "LABELBYBATCH", "LABELIN", "COMMONSPR", "SPRATTR",
        "ZATRAT", "MAIN", "DOC", "DOC_Z", "MODELCALCVALUE", "PLATBYDOC", "DOCBYCELL", "DOCBYBATCH", "DOCPRICE",
        "DOCPRICEROW", "RESORTHEADER", "RESORTROW", "REVISION", "REVISION_R", "CHANGECENA_H", "CHANGECENA_R",
        "BUHOPER", "MAIN_KKMPAYLIST", "RESTAURANT_ACCOUNTS", "RESTAURANT_ACCOUNTS_ADD", "RESTAURANT_SHIFTS",
        "RESTAURANT_ACCOUNTPAYMENTS", "RESTAURANT_BALANCEPAYMENTS", "RESTAURANT_BALANCEACCOUNTS", "RESTAURANT_ORDERS",
        "RESTAURANT_CALCS", "RESTAURANT_CALCITEMS", "RESTAURANT_DOCPRICES", "RESTAURANT_DOCPRICEROWS",
        "RESTAURANT_PRICES", "RESTAURANT_PRICESROWS"};
    return tables;
}

// Splits a statement at each ';' into pairs of name and value. The name is raised to upper case,
// the value keeps its case. Only the first '=' of an item divides it, so "WHERE=KIND=2" gives the
// name WHERE and the value "KIND=2". An item without '=' gets an empty value. The head of the
// statement becomes an item too, under a name such as "<TABLENAME".
std::vector<std::pair<std::string, std::string>> delItems(const std::string& Line) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    // The bound is <= so that an empty line or a closing ';' still gives a last item: "A=1;"
    // yields A and then an item with an empty name, where substr at the very end is still valid.
    while (at <= Line.size()) {
        size_t end = Line.find(';', at);
        if (end == std::string::npos) end = Line.size();
        const std::string p = Line.substr(at, end - at);
        at = end + 1;
        const size_t eq = p.find('=');
        // Names match exactly: an item that begins with a blank is no item.
        out.push_back({UpperCaseRus(p.substr(0, eq)), eq == std::string::npos ? std::string() : p.substr(eq + 1)});
        if (end == Line.size()) break;
    }
    return out;
}

// Gives the value of the first item with this name; later duplicates are ignored. Found tells an
// item that is present but empty from one that is absent, since both return an empty text. Callers
// use it to tell a missing LISTID from an empty one.
std::string delValue(const std::vector<std::pair<std::string, std::string>>& Items, const std::string& Name,
                     bool* Found = nullptr) {
    for (const auto& [n, v] : Items)
        if (n == Name) {
            if (Found) *Found = true;
            return v;
        }
    if (Found) *Found = false;
    return {};
}

// Puts a comma at both ends so that inList can search for a whole key. "5,7" becomes ",5,7,", a
// list that already has its commas stays as it is, and an empty list becomes the single ",".
std::string commaList(const std::string& List) {
    std::string l = Trim(List);
    if (l.empty() || l.front() != ',') l = "," + l;
    if (l.back() != ',') l += ",";
    return l;
}

// Finds Key between two commas, without regard to case; List must have come through commaList. In
// ",15,25," the key 5 is not found, because ",5," does not occur there, while 15 is.
bool inList(const std::string& List, const std::string& Key) {
    return UpperCaseRus(List).find("," + UpperCaseRus(Key) + ",") != std::string::npos;
}

} // namespace

// Decides which tables the generic statements may touch. A table passes when its AnyTables entry
// holds no comma, or when it is one of the exchange's own tables. An entry with a comma does not
// open a table by itself, yet the fixed set still can. Both ImportDeletion and anyTableRecord ask
// here before the name is used in a query.
bool TcsImportFromTextFile::ExchangeTableAllowed(const std::string& Table) const {
    const std::string t = UpperCaseRus(Trim(Table));
    const auto it = AnyTables.find(t);
    if (it != AnyTables.end() && it->second.find(',') == std::string::npos) return true;
    return exchangeTables().count(t) > 0;
}

// Refuses a whole statement: the reason, the statement's text, and one count of refusal. It
// returns nothing, so callers write "return delLines(...)" to report and leave in one step. Rows
// that fail singly write their two protocol lines themselves and do not count here.
void TcsImportFromTextFile::delLines(const std::string& Message, const std::string& Statement) {
    Protocol.push_back(Message);
    Protocol.push_back("      Строка = " + Statement);
    CountRefused();
}

// The candidates of a table statement: every row (or those of the WHERE
// terms); the caller keeps those its list asks for.
void TcsImportFromTextFile::deleteRows(const std::string& Table, const std::string& Where, const std::string& Statement,
                                       bool Superfluous, bool HasList, const std::string& List,
                                       const std::function<std::string(const TSelectedRows&, size_t)>& KeyOf,
                                       const std::string& Note, const std::string& Title, bool StopOnFailedDelete) {
    std::string condition;
    TSqlParamValues params;
    // The WHERE text of the file is not pasted into the query: ImportBoundCondition turns it into
    // condition and params, and a text it does not accept ends the statement before any row is
    // read.
    if (!Where.empty() && !ImportBoundCondition(Table, Where, condition, params))
        return delLines("***** " + Title + ". Недопустимое условие WHERE: " + Where, Statement);
    const std::string table = CheckedTableName(shop_.Connection(), Table);
    // The rows are read into memory before the first delete, so the loop is not disturbed by the
    // rows it removes. All columns are taken because KeyOf may need any of them.
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "SELECT * FROM " + table + (condition.empty() ? "" : " WHERE " + condition), params);
    const int idColumn = rows.IndexOf("ID");
    TcsRelation relation;
    relation.DataBaseName = MainConnectionName;
    relation.GenId = shop_.GenId;
    // Prepared once for all rows; CanDelete is then asked for each candidate.
    relation.Prepare();
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const std::string key = KeyOf(rows, i);
        // Without a list the WHERE terms choose; an empty list names nothing.
        const bool listed = !key.empty() && inList(List, key);
        // With the list ",5,7," the superfluous form takes each row whose key is neither 5 nor 7,
        // and the plain form takes only 5 and 7. A plain statement without a list takes each row
        // the WHERE terms gave. A row with an empty key counts as not listed, so the superfluous
        // form takes it and a plain list leaves it.
        const bool candidate = Superfluous ? !(HasList && listed) : !HasList || listed;
        if (!candidate) continue;
        const int id = idColumn < 0 || rows.Rows[i][size_t(idColumn)].isNull() ? 0 : int(rows.Rows[i][size_t(idColumn)].asInt64());
        std::string reason;
        // Whatever the key, the row's own Id tells whether something still uses it.
        if (id > 0 && !relation.CanDelete(Table, id, reason, 0)) {
            Protocol.push_back("***** Таблица " + Table + ". ID = " + std::to_string(id) + ". Запись не может быть удалена: " + reason);
            Protocol.push_back("      Строка = " + Statement);
            continue;
        }
        // Rows are deleted by Id alone, so a table without that column cannot be handled. The
        // exception ends the statement in ImportDeletion's catch; it is raised only once a
        // candidate has been found.
        if (idColumn < 0) throw std::runtime_error("таблица " + Table + " без поля ID");
        try {
            ExecStatement(MainConnectionName, "DELETE FROM " + table + " WHERE Id = :Id", {{"Id", id}});
        } catch (const std::exception&) {
            // A failed delete of a table statement ends it; of a user-defined
            // table it is that row's failure only.
            if (StopOnFailedDelete) throw;
            Protocol.push_back("***** Ошибка при выполнении запроса: \"DELETE FROM " + Table + " WHERE Id=" + std::to_string(id) + "\"");
            Protocol.push_back("      Строка = " + Statement);
            continue;
        }
        // A note that ends in ": " is a prefix waiting for the key, as the arbitrary tables pass
        // it; the notes of the user-defined tables are written unchanged. The log entry and the
        // counter come after the delete, so they cover only rows whose delete raised no error.
        WriteAction(393, id, 0, Note.size() >= 2 && Note.compare(Note.size() - 2, 2, ": ") == 0 ? Note + key : Note, Table, 3);
        AddCounter("DELETE_" + UpperCaseRus(Table));
    }
}

// Takes three forms of statement, told apart by how the upper-cased text begins: user-defined
// tables, the analytic reference, and, as the last branch, a named table with a unique key. Text
// that fits none of them reaches that last branch and is refused there when no table or key can be
// read. Each form checks its parameters, raises HandledCount and only then looks for rows.
void TcsImportFromTextFile::ImportDeletion(const std::string& Given) {
    const std::string upper = UpperCaseRus(Given);
    const std::string statement = Trim(Given);
    // The superfluous forms delete what LISTID does not name, the others what it does name. That
    // is why the superfluous forms insist on LISTID, while for tables a plain statement may give
    // WHERE instead.
    const bool superfluous = upper.rfind("<DELETESUPERFLOUSRECORDS", 0) == 0;
    const auto items = delItems(statement);
    bool hasList = false, hasWhere = false;
    const std::string list = commaList(UpperCaseRus(delValue(items, "LISTID", &hasList)));
    const std::string where = Trim(delValue(items, "WHERE", &hasWhere));
    try {
        if (upper.rfind("<DELETESUPERFLOUSRECORDSFROMANYSPR=", 0) == 0 || upper.rfind("<DELETERECORDSFROMANYSPR=", 0) == 0) {
            // The name is what stands between the first '=' and the first '>':
            // "<DELETERECORDSFROMANYSPR=ABC>" gives ABC. Without a '>' the length is huge and
            // substr takes the rest of the text, so the check below must also look for '>' itself.
            const std::string table = Trim(upper.substr(upper.find('=') + 1, upper.find('>') - upper.find('=') - 1));
            ShowProgressTable("Удаление записей дополнительного справочника (" + table + ")");
            const std::string title = "Обработка дополнительных справочников";
            if (table.empty() || upper.find('>') == std::string::npos)
                return delLines("***** Обработка дополнительных справочников. Не удается определить название таблицы", statement);
            const auto entry = AnyTables.find(table);
            // Being in AnyTables is not enough for this form: the entry's text after its first
            // three characters must also read as a number above zero.
            if (entry == AnyTables.end() || StrToIntSafe(entry->second.substr(3)) <= 0)
                return delLines("***** Обработка дополнительных справочников. Таблица не описана в настройке (таблица DefineSprInAnyTable)",
                                statement);
            if (superfluous && !hasList)
                return delLines("***** Обработка дополнительных справочников. Не задан обязательный ключ <LISTID>", statement);
            if (!superfluous && !hasList && !hasWhere)
                return delLines("***** Обработка дополнительных справочников. Не задан ни один из обязательных ключей <LISTID>, <WHERE>",
                                statement);
            ++HandledCount;
            deleteRows(table, where, statement, superfluous, hasList, list,
                       [this](const TSelectedRows& R, size_t I) {
                           // Builds the key LISTID uses for these tables, "<base>_<id>". A row
                           // with no owner, or owned by this base, takes this base's number and
                           // its own Id; another base's row takes the owner and its IdInOwner. In
                           // base 3 a row with Id 41 and no owner is "3_41", and a row of base 7
                           // with IdInOwner 12 is "7_12". A missing id column gives 0.
                           const int o = R.IndexOf("IDOWNER"), i = R.IndexOf("IDINOWNER"), id = R.IndexOf("ID");
                           const int64_t owner = o < 0 || R.Rows[I][size_t(o)].isNull() ? 0 : R.Rows[I][size_t(o)].asInt64();
                           if (owner <= 0 || owner == shop_.IdOwnerBase)
                               return std::to_string(shop_.IdOwnerBase) + "_" + (id < 0 ? "0" : R.Rows[I][size_t(id)].toString());
                           return std::to_string(owner) + "_" + (i < 0 ? "0" : R.Rows[I][size_t(i)].toString());
                       },
                       superfluous ? "DeleteSuperflousRecordFromAnySpr" : "DeleteRecordFromAnySpr", title, false);
        } else if (upper.rfind("<DELETESUPERFLOUSRECORDSFROMANALIT", 0) == 0 || upper.rfind("<DELETERECORDSFROMANALIT", 0) == 0) {
            ShowProgressTable("Удаление записей аналитического справочника (COMMONSPR)");
            const std::string title = "Обработка аналитических справочников";
            // Blanks around ';' and '=' are removed first, so that "; IDTYPESPR = 12>" is found as
            // ";IDTYPESPR=12>". The 11 below is the length of ";IDTYPESPR=", and the number runs
            // up to the next '>', giving 12 here.
            std::string rest = ReplaceAllText(ReplaceAllText(ReplaceAllText(upper, "; ", ";"), " =", "="), "= ", "=");
            const size_t at = rest.find(";IDTYPESPR=");
            const int kind = at == std::string::npos ? 0 : StrToIntSafe(rest.substr(at + 11, rest.find('>', at) - at - 11));
            // A kind of zero or less is refused without a query. A kind that DefineSpr does not
            // know is refused too, so a mistyped number cannot be taken for an empty reference.
            if (kind <= 0 || SelectRows(MainConnectionName, "SELECT Id FROM DefineSpr WHERE Id = :Id", {{"Id", kind}}).Empty())
                return delLines("***** Обработка аналитических справочников. Не найден справочник (IdTypeSpr=" + std::to_string(kind) + ")",
                                statement);
            // Here both forms need LISTID; WHERE can only narrow the rows of the kind and never
            // stands in for the list.
            if (!hasList) return delLines("***** Обработка аналитических справочников. Не задан обязательный ключ <LISTID>", statement);
            ++HandledCount;
            std::string condition;
            TSqlParamValues params{{"Kind", kind}};
            if (hasWhere && !where.empty()) {
                TSqlParamValues extra;
                if (!ImportBoundCondition("COMMONSPR", where, condition, extra))
                    return delLines("***** " + title + ". Недопустимое условие WHERE: " + where, statement);
                // The terms of the file are added by AND to the fixed condition on Id_Type, and
                // their values follow Kind, so the statement stays within the one kind it names.
                params.insert(params.end(), extra.begin(), extra.end());
            }
            const TSelectedRows rows = SelectRows(MainConnectionName,
                                                  "SELECT Id, Code FROM CommonSpr WHERE Id_Type = :Kind" +
                                                      (condition.empty() ? "" : " AND " + condition),
                                                  params);
            TcsRelation relation;
            relation.DataBaseName = MainConnectionName;
            relation.GenId = shop_.GenId;
            relation.Prepare();
            for (const auto& row : rows.Rows) {
                const std::string code = Trim(row[1].asString());
                // Codes are trimmed and compared without regard to case: LISTID=a1,b2 is held as
                // ",A1,B2,", and the code "b2 " is found in it. The plain form also passes over a
                // list that is nothing but two commas, which a blank code would otherwise match.
                const bool candidate = superfluous ? !inList(list, code) : list != ",," && inList(list, code);
                if (!candidate) continue;
                const int id = int(row[0].asInt64());
                std::string reason;
                // A record still in use is reported and left in place; the loop goes on with the
                // next one.
                if (!relation.CanDelete("COMMONSPR", id, reason, 0)) {
                    Protocol.push_back("***** Таблица CommonSpr. ID = " + std::to_string(id) + ". Запись не может быть удалена: " + reason);
                    Protocol.push_back("      Строка = " + statement);
                    continue;
                }
                // A failed delete here costs only its own record, whichever form was given, much
                // as deleteRows does when StopOnFailedDelete is false.
                try {
                    ExecStatement(MainConnectionName, "DELETE FROM CommonSpr WHERE Id = :Id", {{"Id", id}});
                } catch (const std::exception&) {
                    Protocol.push_back("***** Ошибка при выполнении запроса: \"DELETE FROM CommonSpr WHERE Id=" + std::to_string(id) + "\"");
                    Protocol.push_back("      Строка = " + statement);
                    continue;
                }
                WriteAction(393, id, 0, superfluous ? "DeleteSuperflousRecordFromAnalit" : "DeleteRecordFromAnalit", "CommonSpr", 3);
                AddCounter("DELETE_COMMONSPR");
            }
        } else {
            // "<DELETE[SUPERFLOUS]RECORDSFROMTABLE=T;UNIQUEKEY=K>"
            const size_t eq = upper.find('=');
            // Each position is searched from the one before it, and a missing part passes npos on,
            // so that table or key ends up empty and one check refuses them all.
            // "<DELETERECORDSFROMTABLE=LABEL;UNIQUEKEY=ID>" gives LABEL and ID; the 10 is the
            // length of "UNIQUEKEY=".
            const size_t semi = upper.find(';', eq == std::string::npos ? 0 : eq);
            const std::string table = eq == std::string::npos || semi == std::string::npos ? std::string() : Trim(upper.substr(eq + 1, semi - eq - 1));
            const size_t k = semi == std::string::npos ? std::string::npos : upper.find("UNIQUEKEY=", semi);
            const size_t gt = k == std::string::npos ? std::string::npos : upper.find('>', k);
            const std::string key = gt == std::string::npos ? std::string() : Trim(upper.substr(k + 10, gt - k - 10));
            ShowProgressTable("Удаление записей таблицы (" + table + ")");
            const std::string title = "Обработка произвольных таблиц";
            if (upper.empty() || upper[0] != '<' || table.empty() || key.empty())
                return delLines("***** Обработка произвольных таблиц. Не удается определить название таблицы или уникальный ключ", statement);
            // Must stand before the catalogue check and the query: up to here the table name is
            // just text from the file.
            if (!ExchangeTableAllowed(table))
                return delLines("***** Импорт произвольных таблиц. Таблица <" + table + "> не входит в список таблиц обмена", statement);
            if (superfluous && !hasList) return delLines("***** Обработка произвольных таблиц. Не задан обязательный ключ <LISTID>", statement);
            if (!superfluous && !hasList && !hasWhere)
                return delLines("***** Обработка произвольных таблиц. Не задан ни один из обязательных ключей <LISTID>, <WHERE>", statement);
            const std::string field = UpperCaseRus(key);
            // Called for its check alone, its result is not used. The column is later found by
            // name in the selected rows.
            CheckedFieldName(shop_.Connection(), table, field);
            ++HandledCount;
            // The last argument makes a failed delete end the statement: deleteRows throws it on
            // and the catch below reports it, while the user-defined tables lose only the row.
            deleteRows(table, where, statement, superfluous, hasList, list,
                       [field](const TSelectedRows& R, size_t I) {
                           const int c = R.IndexOf(field);
                           return c < 0 ? std::string() : Trim(R.Rows[I][size_t(c)].toString());
                       },
                       superfluous ? "DeleteSuperflousRecordFromTable. Уникальное значение: " : "DeleteRecordFromTable. Уникальное значение: ",
                       title, true);
        }
    } catch (const std::exception& e) {
        // The wording follows the form of the statement. The analytic forms carry no table name;
        // for the others it is read again from the text, ending at ';' or '>', because the table
        // forms close the name with the first and the user-defined ones with the second.
        if (upper.rfind("<DELETESUPERFLOUSRECORDSFROMANALIT", 0) == 0)
            return RefuseStatement("***** Ошибка при удалении <лишних> строк из аналитического справочника. " + std::string(e.what()));
        if (upper.rfind("<DELETERECORDSFROMANALIT", 0) == 0)
            return RefuseStatement("***** Ошибка при удалении записей из аналитического справочника. " + std::string(e.what()));
        const size_t eq = upper.find('=');
        const std::string table = eq == std::string::npos ? std::string() : Trim(upper.substr(eq + 1, upper.find_first_of(";>", eq) - eq - 1));
        RefuseStatement((superfluous ? "***** Ошибка при удалении <лишних> строк из таблицы <" : "***** Ошибка при удалении записей из таблицы <") +
                        table + ">. " + e.what());
    }
}

// Takes back the links between payments and documents that IDDOC, IDPLAT or both select, narrowed
// by TYPEKONTRAGENT if given. The statement is checked whole first; then each pair of document and
// payment is handled in its own transaction, so a pair that fails does not undo the pairs before
// it.
void TcsImportFromTextFile::DeletePlatByDoc(const std::string& Given) {
    ShowProgressTable("Привязка платежей (PLATBYDOC)");
    // Drops the first 17 characters, the head of the statement. This stands before the try, so
    // Given must be at least that long: substr throws on a shorter text and the catch below does
    // not see it. The rest is in upper case, in the protocol lines as well.
    const std::string rest = Trim(ReplaceAllText(UpperCaseRus(Given).substr(17), "; ", ";"));
    const auto items = delItems(rest);
    auto refuse = [&](const std::string& M) { delLines(M, rest); };
    try {
        bool hasDoc = false, hasPlat = false, hasKind = false;
        const std::string docKey = Trim(delValue(items, "IDDOC", &hasDoc)), platKey = Trim(delValue(items, "IDPLAT", &hasPlat));
        const std::string kindText = Trim(delValue(items, "TYPEKONTRAGENT", &hasKind));
        int doc = 0, plat = 0;
        // A key that is given but leads to no document refuses the statement instead of being left
        // out of the filter; otherwise IDDOC with an unknown IDPLAT would take all links of the
        // document.
        if (hasDoc && (doc = FindMainDocByKey(docKey)) < 1) return refuse("***** Удаление разноски платежей. Ошибка при вычислении ID документа-основания (IdDoc)");
        if (hasPlat && (plat = FindMainDocByKey(platKey)) < 1) return refuse("***** Удаление разноски платежей. Ошибка при вычислении ID документа-основания (IdPlat)");
        if (hasKind && kindText != "1" && kindText != "2")
            return refuse("***** Удаление разноски платежей. Ошибка при вычислении вычислении параметра TYPEKONTRAGENT. Значение может быть: 1 или 2");
        // With neither key there would be no term to begin the WHERE with, and TYPEKONTRAGENT
        // alone would reach the links of every payment.
        if (!hasDoc && !hasPlat) return refuse("***** Удаление разноски платежей. Не указан ни один из обязательных параметров (IDDOC, IDPLAT)");
        ++HandledCount;
        std::string where;
        TSqlParamValues params;
        if (hasDoc) {
            where += "IdDoc = :D";
            params.push_back({"D", doc});
        }
        if (hasPlat) {
            where += std::string(where.empty() ? "" : " AND ") + "IdPlat = :P";
            params.push_back({"P", plat});
        }
        // May begin with AND because at least one of the two terms above is there by now.
        if (hasKind) {
            where += " AND TypeKontragent = :K";
            params.push_back({"K", StrToIntSafe(kindText)});
        }
        // DISTINCT, because one pair can have several links and all of them are dealt with in one
        // pass. The list is read without a lock and serves only to find the pairs; what counts is
        // read again below.
        const TSelectedRows pairs =
            SelectRows(MainConnectionName, "SELECT DISTINCT IdDoc, IdPlat FROM PlatByDoc WHERE " + where, params);
        TShopPlatByDoc payments(shop_);
        TqxSqlConnection& conn = shop_.Connection();
        for (const auto& pair : pairs.Rows) {
            const int idDoc = int(pair[0].asInt64()), idPlat = int(pair[1].asInt64());
            // Called, when set, after the pairs are read and before the transaction opens, so no
            // row is held by this loop while it runs.
            if (BeforeDeletionHeld) BeforeDeletionHeld(idPlat);
            // Lives for one pair. Each continue below leaves without commit, so nothing is
            // committed for that pair.
            OwnGlobalTransaction tx(conn);
            // The payment's row, then the document's, as the allocation of
            // the payment holds them: another workstation taking the
            // allocation back (or giving it anew) has committed and its links
            // are read below as it left them, or it waits for this change.
            payments.LockMainRow(idPlat);
            payments.LockMainRow(idDoc);
            const TSelectedRows links = SelectRows(MainConnectionName,
                                                   "SELECT TypeKontragent FROM PlatByDoc WHERE IdDoc = :D AND IdPlat = :P",
                                                   {{"D", idDoc}, {"P", idPlat}});
            // Counts the links the statement asks for, while kinds collects 1 and 2 whatever the
            // filter says. With links of kinds 1, 1 and 2 and TYPEKONTRAGENT=1, taken is 2 and
            // kinds is {1, 2}. DeleteLink is given the pair and no kind, so the sums are counted
            // again for each kind the pair had.
            int taken = 0;
            std::set<int> kinds;
            for (const auto& link : links.Rows) {
                const int kind = link[0].isNull() ? 0 : int(link[0].asInt64());
                if (!hasKind || kind == StrToIntSafe(kindText)) ++taken;
                if (kind == 1 || kind == 2) kinds.insert(kind);
            }
            // Taken back elsewhere meanwhile: nothing of it is left to delete.
            if (taken == 0) continue;
            std::string error;
            // A refusal is written to the protocol and the next pair follows; the statement itself
            // is not counted as refused for it.
            if (!payments.DeleteLink(idDoc, idPlat, "Импорт из файла  '" + FileName + "'", true, error)) {
                Protocol.push_back("***** Ошибка при удалении разноски платежей. " + error);
                Protocol.push_back("      строка: " + rest);
                continue;
            }
            // The payment's sum is counted again from the links it keeps, not
            // lowered by what was read: a link of a draft or of an order never
            // counted there.
            for (const int kind : kinds) {
                Currency sum;
                payments.CheckSummaToOpl(idPlat, sum, kind, true);
            }
            // The links and the recounted sums are committed together, so no other connection sees
            // the one without the other. The counter follows the commit and rises by one for each
            // link, not for each pair.
            tx.commit();
            for (int i = 0; i < taken; ++i) AddCounter("DELETE_PLATBYDOC");
        }
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при удалении разноски платежей. " + std::string(e.what()));
    }
}

// Deletes one document, or one act of regrading when Resort is set, by the key the sending base
// gives. The record is found, locked and checked, brought back to draft if it was posted, and then
// deleted, all in one transaction committed at the end. Each refusal on the way returns before
// that commit.
void TcsImportFromTextFile::DeleteDocs(const std::string& Given, bool Resort) {
    ShowProgressTable(Resort ? "Удаление актов пересортицы (DEL_RESORT)" : "Удаление документов (DEL_MAIN)");
    const std::string statement = Trim(Given);
    const std::string T = Resort ? "DEL_RESORT" : "DEL_MAIN";
    const auto items = delItems(statement);
    try {
        bool given = false;
        // The item carries the table's prefix, "DEL_MAIN.ID" or "DEL_RESORT.ID", and its name must
        // match exactly.
        const std::string key = Trim(delValue(items, T + ".ID", &given));
        if (!given)
            return delLines(Resort ? "***** Обработка списка удаленных актов пересортицы. Не найден обязательный параметр: DEL_RESORT.ID"
                                   : "***** Обработка списка удаленных документов. Не найден обязательный параметр: DEL_MAIN.ID",
                            statement);
        int64_t owner = 0, inOwner = 0;
        if (!ReadCrossBaseKey(key, owner, inOwner))
            return delLines((Resort ? "***** Обработка списка удаленных актов пересортицы. Не удается получить идентификатор документа из строки: "
                                    : "***** Обработка списка удаленных документов. Не удается получить идентификатор документа из строки: ") +
                                key,
                            statement);
        ++HandledCount;
        const std::string table = Resort ? "ResortHeader" : "Main";
        // A record of this base is found by its own Id, any other by the pair it was imported
        // under. In base 3 the key parts 3 and 41 look for Id = 41, while 7 and 41 look for
        // IdOwnerDoc = 7 AND IdInOwner = 41; a plain Id = 41 would hit an unrelated document
        // there.
        const TSelectedRows r = owner == shop_.IdOwnerBase
                                    ? SelectRows(MainConnectionName, "SELECT Id FROM " + table + " WHERE Id = :I", {{"I", inOwner}})
                                    : SelectRows(MainConnectionName,
                                                 "SELECT Id FROM " + table + " WHERE IdOwnerDoc = :O AND IdInOwner = :I",
                                                 {{"O", owner}, {"I", inOwner}});
        // A record that is not here, never received or already deleted, is no error, so the same
        // file can be read again. The statement has been counted as handled by then.
        if (r.Empty()) return;
        const int id = int(r.Rows[0][0].asInt64());
        if (BeforeDeletionHeld) BeforeDeletionHeld(id);
        // One change per record, from its status read under the lock its
        // posting takes: a posting on another workstation meanwhile either
        // committed and is seen here, or waits until this deletion is done.
        // A step that fails takes back the steps before it (the links of a
        // document that stays).
        OwnGlobalTransaction tx(shop_.Connection());
        TLockedState state = Resort ? TLockedState{.Table = "ResortHeader",
                                                   .KeyColumn = "Id",
                                                   .Key = qx::db::Value(id),
                                                   .Columns = "Status",
                                                   .Allows = {},
                                                   .Refusal = {},
                                                   .Busy = "Документ в это время изменяется на другом рабочем месте"}
                                    : DocStatusRow(id);
        // Status alone would not do: DateDoc is needed for the check of the date and IdMoves for
        // taking the posting back. All are read in the one locked row, so they belong together.
        state.Columns += Resort ? ", DateDoc" : ", DateDoc, IdMoves";
        // Deleted elsewhere meanwhile: there is nothing left to delete.
        state.Allows = [](const TSelectedRows&) { return true; };
        const TSelectedRows held = RequireLockedState(shop_.Connection(), state);
        if (held.Empty()) return;
        const int status = held.First("STATUS").isNull() ? 0 : int(held.First("STATUS").asInt64());
        // Reports and counts the refusal but does not throw; together with return it leaves the
        // function with the transaction uncommitted.
        auto fail = [&](const std::string& M) {
            Protocol.push_back(M);
            Protocol.push_back("      строка: " + statement);
            CountRefused();
        };
        TShopDoc& doc = ShopDocOf(shop_);
        // Applies to drafts as well, since it comes before any look at the status. The comparison
        // is strict: a document dated exactly at the limit passes, and one without a date is not
        // checked.
        if (!held.First("DATEDOC").isNull() && held.First("DATEDOC").asDateTime() < doc.GetGlobalDateActual())
            return fail("***** Ошибка при удалении документа: Нарушение даты актуальности");
        // From here on the status is 1 or less: 1 is posted and has to be taken back first, 0 is a
        // draft, and an empty status was read as 0.
        if (status > 1)
            return fail(Resort ? "***** Ошибка при удалении акта пересортицы: Документ закрыт" : "***** Ошибка при удалении документа: Документ закрыт");
        if (Resort) {
            TResortService resort(shop_);
            std::string error;
            // A posted act leaves no stock behind: its own service takes it back first.
            if (status == 1 && !resort.MakeStatus0(id, error)) return fail("***** Ошибка при удалении акта на пересортицы: " + error);
            // Only a draft goes, the header checked with its rows.
            if (!resort.Delete(id, error)) return fail("***** Ошибка при удалении акта на пересортицы: " + error);
            // This branch returns on its own, so it needs its own commit; without it the act would
            // stay.
            tx.commit();
            return;
        }
        TShopPlatByDoc payments(shop_);
        std::string error;
        // For a draft the answer of DeleteByDoc is not looked at and its text goes to ignored. For
        // a posted document a failure there stops the deletion, before the posting is touched.
        if (status == 0) {
            std::string ignored;
            payments.DeleteByDoc(id, false, "Импорт из файла: " + FileName, true, ignored);
        } else {
            if (!payments.DeleteByDoc(id, true, "Импорт из файла: " + FileName, true, error))
                return fail("***** Ошибка при удалении документа: " + error);
            Moves move;
            // The movement is read before MakeStatusDraft, which is handed it. A document without
            // one passes the empty Moves.
            const int idMoves = held.First("IDMOVES").isNull() ? 0 : int(held.First("IDMOVES").asInt64());
            if (idMoves > 0) shop_.ReadMoves(idMoves, move);
            // The outcome is taken from error, not from a return value: any text in it means the
            // document was not brought back to draft.
            doc.MakeStatusDraft(id, 393, move, "Удаление документа при импорте из файла: " + FileName, error);
            if (!error.empty()) return fail("***** Ошибка при удалении документа: " + error);
        }
        // The status is read again, not assumed, after the steps above. Only a row that exists
        // with status 0 or an empty one goes on to DeleteDoc.
        const TSelectedRows now = SelectRows(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", id}});
        if (now.Empty() || (now.Rows[0][0].isNull() ? 0 : now.Rows[0][0].asInt64()) != 0)
            return fail("***** Ошибка при удалении документа: Удалять можно только документы в статусе <Черновик>");
        if (!doc.DeleteDoc(id, 393, "Импорт из файла: " + FileName, error, false))
            return fail("***** Ошибка при удалении документа: " + error);
        // The single commit for a document: the payment links, the return to draft and the
        // deletion become final together.
        tx.commit();
    } catch (const std::exception& e) {
        RefuseStatement(std::string(Resort ? "***** Ошибка при обработке списка удаленных актов пересортицы: "
                                           : "***** Ошибка при обработке списка удаленных документов: ") +
                        e.what());
    }
}

// ---------------------------------------------------------------------------
// Arbitrary tables

void TcsImportFromTextFile::ImportAnyTableRecord(const std::string& Given) {
    // Calls Consume on every way out of the function, an exception included. It runs in a
    // destructor, which is noexcept by default, so an exception leaving Consume would end the
    // program.
    struct ConsumeAtEnd {
        TcsImportFromTextFile& I;
        ~ConsumeAtEnd() { I.Consume(); }
    } consume{*this};
    // Only there to fill the parameter: outside a block anyTableRecord never sets it and counts
    // refusals itself.
    bool failed = false;
    anyTableRecord(Given, false, failed);
}

void TcsImportFromTextFile::ImportRestaurantDocs(const std::vector<std::string>& Lines, const std::vector<std::string>&) {
    bool failed = false;
    for (const std::string& line : Lines)
        if (!anyTableRecord(line, true, failed)) break;
    // The lines that went in stay; the file still counts as not imported whole.
    if (failed && !refusedNow_) ++RefusedCount;
}

// Inserts or updates one record from "<TABLENAME=T;UNIQUEKEY=K>;T.FIELD=value;…". The result says
// whether a block may go on: false only when the line itself cannot be read, true also when the
// record was skipped or failed. InBlock decides how a failure is reported: through Failed for the
// block, or as a refused statement.
bool TcsImportFromTextFile::anyTableRecord(const std::string& Given, bool InBlock, bool& Failed) {
    const std::string upper = UpperCaseRus(Given);
    const std::string line = Trim(Given);
    const size_t semi = upper.find(';');
    // The 11 is the length of "<TABLENAME=". The text must begin with it exactly, and the name
    // runs to the first ';'; anything else leaves the table empty and is refused below.
    const std::string table = upper.rfind("<TABLENAME=", 0) == 0 && semi != std::string::npos ? Trim(upper.substr(11, semi - 11)) : "";
    ShowProgressTable("Таблица (" + table + ")");
    const size_t k = semi == std::string::npos ? std::string::npos : upper.find("UNIQUEKEY=", semi);
    const size_t gt = k == std::string::npos ? std::string::npos : upper.find('>', k);
    // For a line that cannot be understood. It always returns false, so in a block it also stops
    // the lines that follow.
    auto lines = [&](const std::string& M) {
        Protocol.push_back(M);
        Protocol.push_back("      Строка = " + line);
        if (InBlock) Failed = true;
        else CountRefused();
        return false;
    };
    // A failure of the record itself: in a block only that line is lost.
    auto failure = [&](const std::string& M) {
        if (!InBlock) return RefuseStatement(M);
        Protocol.push_back(M);
        Protocol.push_back("      строка: " + line);
        Failed = true;
    };
    if (table.empty() || gt == std::string::npos)
        return lines("***** Импорт произвольных таблиц. Не удается определить название таблицы или уникальный ключ");
    std::vector<std::string> keys;
    {
        // A key may have several fields, divided by commas. Blanks around them are cut and empty
        // parts dropped, so "IDDOC, ,IDPLAT" gives two keys.
        const std::string text = upper.substr(k + 10, gt - k - 10);
        size_t at = 0;
        while (at <= text.size()) {
            size_t c = text.find(',', at);
            if (c == std::string::npos) c = text.size();
            if (!Trim(text.substr(at, c - at)).empty()) keys.push_back(Trim(text.substr(at, c - at)));
            at = c + 1;
        }
    }
    if (keys.empty()) return lines("***** Импорт произвольных таблиц. Не удается определить уникальный ключ");
    // A file reaches only the tables open to exchange (unsafe: users, rights, settings).
    if (!ExchangeTableAllowed(table)) {
        // In a block a table that is not open costs only its own line, hence true; outside a block
        // the statement is refused.
        if (InBlock) {
            failure("***** Импорт произвольных таблиц. Таблица <" + table + "> не входит в список таблиц обмена");
            return true;
        }
        return lines("***** Импорт произвольных таблиц. Таблица <" + table + "> не входит в список таблиц обмена");
    }
    // Keeps only the items under this table's prefix, which also drops the head of the line. Names
    // are trimmed before they are compared, unlike in delValue, and the values keep the case of
    // the file.
    std::vector<std::pair<std::string, std::string>> pieces;  // upper name, value as read
    for (const auto& [n, v] : delItems(line))
        if (Trim(n).rfind(table + ".", 0) == 0) pieces.push_back({Trim(n), v});
    // Looks a field up by its bare name; the first of several equal names wins. Found must not be
    // null here, as it is written without a check.
    auto piece = [&](const std::string& Name, bool* Found) -> std::string {
        for (const auto& [n, v] : pieces)
            if (n == table + "." + Name) {
                *Found = true;
                return v;
            }
        *Found = false;
        return {};
    };
    if (InBlock) {
        // The guest account the record belongs to is this base's row of it.
        bool has = false;
        const std::string account = piece("IDACCOUNT", &has);
        if (has) {
            bool hasOwner = false;
            const std::string owner = Trim(piece("IDOWNER", &hasOwner));
            // Reads a whole number and gives -1 for anything that is none: a missing or empty
            // text, other characters, or a number too large for stoll, which throws.
            auto whole = [](const std::string& T, bool Has) -> int64_t {
                if (!Has || T.empty() || T.find_first_not_of("-0123456789") != std::string::npos) return -1;
                try {
                    return std::stoll(T);
                } catch (const std::exception&) {
                    return -1;
                }
            };
            // The number in the file is the sending side's. It is replaced in pieces before the
            // key values are read below, so a key that includes IDACCOUNT searches by the local
            // number, and the same number is stored in the record.
            const int local = FindRestaurantAccount(whole(owner, hasOwner), whole(Trim(account), true));
            for (auto& [n, v] : pieces)
                if (n == table + ".IDACCOUNT") v = std::to_string(local);
        }
    }
    std::vector<std::string> values;
    bool anyValue = false;
    // Each key field must be present in the line; it may be empty as long as one of them has a
    // value. The values are taken in upper case and are used in that form for the search.
    for (const std::string& key : keys) {
        bool found = false;
        const std::string v = UpperCaseRus(Trim(piece(key, &found)));
        if (!found)
            return lines("***** Импорт произвольной таблицы <" + table + ">. Не удается определить значения уникального ключа <" + key + ">");
        anyValue = anyValue || !v.empty();
        values.push_back(v);
    }
    // With all key values empty the search could match an unrelated record and overwrite it, so
    // the line is refused.
    if (!anyValue) {
        std::string list;
        for (const std::string& key : keys) list += key + "\n";
        return lines("***** Импорт произвольной таблицы <" + table + ">. Не удается определить значения уникального ключа <" + list + ">");
    }
    // The value of the last key field. For a single key this is the whole key; for several it
    // serves the receipt and the log only.
    const std::string unique = values.back();
    int64_t docId = 0;
    try {
        TImportRecord row;
        // The condition 1 = 0 matches no row: this first opening only makes the columns known, so
        // that HasColumn can be asked before the real condition is built.
        row.Open(shop_, table, "1 = 0", {});
        // A record of another base of a table that keeps origins is found by
        // its origin and gets an id of this base; the raw ID is for this
        // base's own round trips.
        const bool byOrigin = keys.size() == 1 && keys[0] == "ID" && row.HasColumn("IDOWNER") && row.HasColumn("IDINOWNER") &&
                              IdOwnerBaseFrom > 0 && IdOwnerBaseFrom != shop_.IdOwnerBase;
        std::string where;
        TSqlParamValues params;
        if (byOrigin) {
            where = "IdOwner = :O AND IdInOwner = :I";
            params = {{"O", IdOwnerBaseFrom}, {"I", StrToIntSafe(unique)}};
        } else {
            for (size_t i = 0; i < keys.size(); ++i) {
                // A key name becomes part of the SQL text, so it must be a column of the table
                // first. The values are bound instead: two keys give the parameters U1 and U2.
                if (!row.HasColumn(keys[i])) throw std::runtime_error("в таблице нет поля " + keys[i]);
                where += (i ? " AND " : "") + qx::db::sqlIdentifier(keys[i]) + " = :U" + std::to_string(i + 1);
                params.push_back({"U" + std::to_string(i + 1), qx::db::Value(values[i])});
            }
        }
        const bool found = row.Open(shop_, table, where, params);
        std::vector<std::string> upperPieces;
        for (const auto& [n, v] : pieces) upperPieces.push_back(n + "=" + UpperCaseRus(v));
        // The file's conditions are tested against the stored row, or the absence of one, before
        // anything is set. A record they turn away is skipped without an error: nothing is
        // written, Failed stays as it was and HandledCount does not rise.
        if (!CheckConditions(table, row.Query(), upperPieces)) return true;
        bool changed = false;
        if (!found) {
            row.Append();
            changed = true;
            if (byOrigin) {
                row.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId(table))));
                row.Set("IDOWNER", qx::db::Value(IdOwnerBaseFrom));
                row.Set("IDINOWNER", qx::db::Value(StrToIntSafe(unique)));
            } else {
                // The number of the file is kept as the record's own here, so it is reported to
                // the table's generator. For several keys, for text keys and for numbers not above
                // zero this is left out.
                if (keys.size() == 1 && qx::db::isNumericType(row.TypeOf(keys[0])) && StrToIntSafe(unique) > 0) {
                    MarkGenerator(table, StrToIntSafe(unique));
                    docId = StrToIntSafe(unique);
                }
                bool hasId = false;
                // When the file brings no ID, or an empty one, the record takes a new one from the
                // generator.
                if (row.HasColumn("ID") && Trim(piece("ID", &hasId)).empty())
                    row.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId(table))));
                // An empty text of the key is stored as such, not left null:
                // the same record is found by it again instead of added twice.
                for (size_t i = 0; i < keys.size(); ++i)
                    if (values[i].empty() && row.TypeOf(keys[i]) == qx::db::FieldType::String)
                        row.Set(keys[i], qx::db::Value(std::string()));
            }
        }
        for (const auto& [n, v] : pieces) {
            // Cuts the table's name and the dot: "LABEL.CENA" becomes CENA. Fields this base's
            // table does not have are skipped, so a file with additional fields can still be
            // imported.
            const std::string column = n.substr(table.size() + 1);
            if (!row.HasColumn(column)) continue;
            // The three were settled when the record was added or found by its origin. The file's
            // ID is the other base's number and would overwrite the local one.
            if (byOrigin && (column == "ID" || column == "IDOWNER" || column == "IDINOWNER")) continue;
            // Only values that differ are set. If none does, changed stays false and the record is
            // neither posted nor written to the log.
            if (ImportValueChanges(row.TypeOf(column), row.Get(column), v)) {
                row.Set(column, ImportValueOfType(row.TypeOf(column), v));
                changed = true;
            }
        }
        // Blob fields are filled before Post, and through changed they can make the record count
        // as changed by themselves. They are read from Given, not from the upper-cased text.
        ApplyBlobFields(row, Given, table, changed);
        if (row.HasColumn("ID")) docId = row.Id();
        try {
            if (changed) {
                // Asked before Post, because the log entry and the counter need to know what the
                // row was before it was written.
                const bool isNew = row.IsNew();
                row.Post();
                WriteAction(0, int(docId), 0, "Импорт из TXT файла: " + FileName, table, isNew ? 2 : 1);
                AddCounter((isNew ? "INSERT_" : "UPDATE_") + table);
            }
            // A receipt line is added for an unchanged record too. It repeats the head of the line
            // but names only the last key field with its value.
            AddReceiptLine(table, unique,
                           "<TABLENAME=" + table + ";UniqueKey=" + keys.back() + ">;" + table + "." + keys.back() + "=" + unique);
            // Only a record that went in (or had nothing to change) is handled.
            ++HandledCount;
        } catch (const std::exception& e) {
            // A failure while writing also goes into the action log, with docId known by now. An
            // exception raised before that point reaches the outer catch, which leaves only the
            // report of the failure.
            failure("***** Ошибка при записи строки в таблицу <" + table + ">. " + e.what());
            WriteAction(0, int(docId), 0,
                        "Ошибка при обновлении записи. Импорт из TXT файла: " + FileName + ". Уникальное значение: " + unique, table, 0);
        }
    } catch (const std::exception& e) {
        failure("***** Ошибка при импорте строки в таблицу <" + table + ">. " + e.what());
    }
    // Reached by failed records as well: the line was readable, so a block goes on with its next
    // line.
    return true;
}
