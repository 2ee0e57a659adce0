// Resorting acts and stocktakings of another base, with their rows. They
// are written as documents only: nothing is posted or applied by the import.

#include "exchange/ImportTextUnit.h"

#include "core/data/CommonUtil.h"
#include "exchange/ImportRecord.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/ResortDoc.h"
#include "exchange/ImportSettings.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/ShopChangeCena.h"
#include "trade/core/Shop.h"

#include <charconv>
#include <optional>
#include <stdexcept>

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// Cuts a statement at ";" into trimmed name and value pairs, in text order. The first "=" parts
// them, so a value may hold further "=" signs; a piece without one becomes a name with an empty
// value. "ResortRow.Kol = 5; ;X" gives {"RESORTROW.KOL", "5"} and {"X", ""}: names are upper-cased
// for the exact comparisons below, values stay as written, blank pieces are dropped.
Items actItems(const std::string& Line) {
    Items out;
    size_t at = 0;
    while (at < Line.size()) {
        size_t end = Line.find(';', at);
        if (end == std::string::npos) end = Line.size();
        const std::string p = Trim(Line.substr(at, end - at));
        at = end + 1;
        if (p.empty()) continue;
        const size_t eq = p.find('=');
        out.push_back({UpperCaseRus(Trim(p.substr(0, eq))), eq == std::string::npos ? std::string() : Trim(p.substr(eq + 1))});
    }
    return out;
}

// Returns the value of the first item called Name and removes that item. The importers lean on the
// removal: whatever is still in the list when their copy loop runs goes into the column of the
// same name, so an item with its own handling has to be taken out before that loop. Found tells an
// absent item from one given with an empty value, since both return an empty text. A second item
// of the same name stays in the list.
std::string take(Items& I, const std::string& Name, bool* Found = nullptr) {
    for (auto it = I.begin(); it != I.end(); ++it)
        if (it->first == Name) {
            std::string v = it->second;
            I.erase(it);
            if (Found) *Found = true;
            return v;
        }
    if (Found) *Found = false;
    return {};
}

// Like take, but the item stays in the list. It serves values whose handling depends on their
// form: a caller looks first and removes the item just when it has dealt with it, otherwise the
// copy loop still gets it.
std::string peek(const Items& I, const std::string& Name, bool* Found = nullptr) {
    for (const auto& [n, v] : I)
        if (n == Name) {
            if (Found) *Found = true;
            return v;
        }
    if (Found) *Found = false;
    return {};
}

// The first column of the first row as a number. No row and NULL both read as 0, which the callers
// treat as "not found"; the NULL case also covers an aggregate such as max(id) over an empty
// table, which returns one row holding NULL.
int64_t firstId(const TSelectedRows& R) { return R.Empty() || R.Rows[0][0].isNull() ? 0 : R.Rows[0][0].asInt64(); }

// A document's identity, the owner base "_" the id there. A part that is
// not a whole number is a fault of the line, told as its read error; false
// when there is no identity or a number is below 1.
bool actIdentity(const std::string& Value, int64_t& Owner, int64_t& InOwner) {
    // For "5_120" Owner becomes 5 and InOwner 120. "_120" and "120" return false at once, "0_7" is
    // read and then returns false, while "5_12a" and "5_" throw. The callers answer false with
    // their "cannot determine the ID" message, and the exception reaches their outer catch.
    Owner = InOwner = 0;
    const size_t under = Value.find('_');
    if (under == std::string::npos || under == 0) return false;
    auto whole = [](const std::string& Part) {
        const std::string t = Trim(Part);
        int64_t v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        // from_chars stops at the first character that is no digit, so the end pointer is compared
        // too; without that "12a" would pass as 12. A number beyond 64 bits sets ec and is refused
        // the same way.
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
            throw std::runtime_error("'" + Part + "' не является целым числом");
        return v;
    };
    Owner = whole(Value.substr(0, under));
    InOwner = whole(Value.substr(under + 1, 40));
    return Owner >= 1 && InOwner >= 1;
}

// Builds the "NAME=VALUE" texts handed to CheckConditions, with the values upper-cased as well. It
// works on a copy, so the items written to the record later keep the case the file gave them.
std::vector<std::string> upperList(const Items& I) {
    std::vector<std::string> out;
    for (const auto& [n, v] : I) out.push_back(n + "=" + UpperCaseRus(v));
    return out;
}

} // namespace

// Finds the stored act of an identity and holds its row for the rewrite. There are three outcomes:
// true with Act open on the row; false with Refusal empty when there is no such act; false with
// Refusal filled when the row is gone or busy. A caller has to test Refusal before it reads false
// as "new", or it would append a second record for an act that exists.
bool TcsImportFromTextFile::openHeldAct(TImportRecord& Act, const std::string& Table, int64_t Owner, int64_t InOwner,
                                        std::string& Refusal) {
    Refusal.clear();
    // An act made in this base is found by its own Id, one of another base by the pair of origin
    // columns. With local base 3, "3_50" looks for Id 50, and "5_50" for IdInOwner 50 together
    // with IdOwnerDoc 5.
    const auto open = [&] {
        return Owner == shop_.IdOwnerBase
                   ? Act.Open(shop_, Table, "Id = :IdInOwner", {{"IdInOwner", InOwner}})
                   : Act.Open(shop_, Table, "IdInOwner = :IdInOwner and IdOwnerDoc = :IdOwnerDoc",
                              {{"IdInOwner", InOwner}, {"IdOwnerDoc", Owner}});
    };
    if (!open()) return false;
    // The hook runs between the first read and the hold, the interval in which another workstation
    // can still change or delete the act.
    if (BeforeActHeld) BeforeActHeld(Act.Id());
    try {
        RequireLockedState(shop_.Connection(),
                           {.Table = Table, .KeyColumn = "Id", .Key = qx::db::Value(Act.Id()), .Columns = "Status",
                            .Allows = {}, .Refusal = "Документ удален другим пользователем во время импорта",
                            .Busy = "Документ в это время изменяется на другом рабочем месте"});
    } catch (const TStateRefused& e) {
        Refusal = "***** " + std::string(e.what());
        return false;
    }
    // The act is read a second time once it is held. The first read was made before the hold, so
    // its status may be out of date, and the callers decide on that status whether the act is
    // closed or has to be taken back to draft.
    return open();
}

void TcsImportFromTextFile::ImportResortHeader(const std::string& Given) { importActHeader(Given, false); }
void TcsImportFromTextFile::ImportRevision(const std::string& Given) { importActHeader(Given, true); }

// Writes the header of a resorting act or a stocktaking; the two differ in table names, section
// look-up and status. The order matters: identity, hold, conditions, references and refusals come
// first, and the stored act is changed after them. Inside an update block for this table the
// header of an existing act alone is changed: its rows stay, and neither the id map nor the
// receipt gets an entry.
void TcsImportFromTextFile::importActHeader(const std::string& Given, bool Revision) {
    ShowProgressTable(Revision ? "Ревизия (Revision)" : "Акты на пересортицу (RESORTHEADER)");
    const std::string T = Revision ? "REVISION" : "RESORTHEADER";
    const std::string table = Revision ? "Revision" : "ResortHeader";
    const std::string rowsTable = Revision ? "Revision_R" : "ResortRow";
    const std::string rowsKey = Revision ? "IdRev" : "IdDoc";
    // Links header and rows within a run: the identity as the file writes it, upper-cased, to the
    // local id. importActRow looks its document up here, so a row has to spell the identity as its
    // header did. The value -1 marks a document left out by a condition.
    std::map<std::string, int64_t>& map = Revision ? RevisionIdMap : ResortHeaderIdMap;
    const bool update = UpdateTable == T;
    Items items = actItems(Given);
    try {
        const std::string identity = take(items, T + ".ID");
        int64_t owner = 0, inOwner = 0;
        if (!actIdentity(identity, owner, inOwner)) return RefuseStatement(Revision ? "***** Невозможно определить ID документа <Ревизия>"
                                                                       : "***** Невозможно определить ID документа <Акт на пересортицу>");
        if (!CanRewriteLocal(owner)) return;
        TImportRecord act;
        std::string refusal;
        const bool found = openHeldAct(act, table, owner, inOwner, refusal);
        // Tested before found is used, because a refused hold also returns false and would
        // otherwise pass for an act that does not exist yet.
        if (!refusal.empty()) return RefuseStatement(refusal);
        if (!CheckConditions(table, act.Query(), upperList(items))) {
            // With -1 in the map the rows of this document are counted as handled and skipped
            // without a message. With no entry each of them would be refused for lacking a header.
            map[UpperCaseRus(identity)] = -1;
            return;
        }
        const int stored = found && !act.Get("STATUS").isEmpty() ? int(act.Get("STATUS").asInt64()) : 0;
        // The origin comes from the identity and is set on a new record alone. Both items are
        // removed so that the copy loop cannot overwrite the origin columns, by which the next
        // import finds this act again.
        take(items, T + ".IDINOWNER");
        take(items, T + ".IDOWNERDOC");
        int section = 0;
        if (Revision) {
            // Dropped because a stocktaking gets status 0 further down, and the copy loop, which
            // runs later, would put the file's status over it.
            take(items, T + ".STATUS");
            bool given = false;
            const std::string value = take(items, "REVISION.IDSECTION", &given);
            if (given) {
                // The section as its reference kind and code, bound.
                const size_t under = value.find('_');
                // The value is a reference kind and a code: "12_a7" looks for the entry of kind 12
                // with the code "A7". The kind has to be 1 or more. A value of another form, or a
                // code that is not found, leaves section at 0; that refuses a full import, while
                // an update block leaves the stored section alone.
                if (under != std::string::npos && under > 0 && StrToIntSafe(value.substr(0, under)) >= 1)
                    section = int(firstId(SelectRows(MainConnectionName,
                                                     "SELECT Id FROM CommonSpr WHERE Upper(Code) = :Code AND Id_type = :Kind",
                                                     {{"Code", qx::db::Value(UpperCaseRus(value.substr(under + 1)))},
                                                      {"Kind", StrToIntSafe(value.substr(0, under))}})));
            }
            if (!update && section <= 0)
                return RefuseStatement("***** Ревизия не может быть импортирована. Ошибка при вычислении кода секции (Параметр: IDSECTION)");
        }
        // A status of 2 or more is closed: a full import would replace the rows, so it is refused,
        // while an update block passes. The refusal puts nothing into the map.
        if (found && stored >= 2 && !update)
            return RefuseStatement(Revision ? "***** Ревизия не может быть импортирована, т.к  имеет статус <Закрыт>"
                                            : "***** Акт на пересортицу не может быть импортирован, т.к  имеет статус <Закрыт>");
        // An update block changes what is there; for an act this base does not have it ends
        // without a message and creates nothing.
        if (!found && update) return;
        int docIn = 0, docOut = 0, typeSection = 0, kind = 0;
        std::optional<int> status;
        if (!Revision) {
            // The two linked documents are handled when written as "base_id". Such an item is
            // removed even when FindMainDoc gives no document, and the column is then left unset.
            // A value without "_", or with "_" in first place, stays in the list and reaches the
            // copy loop as written.
            for (const char* name : {"RESORTHEADER.IDDOCIN", "RESORTHEADER.IDDOCOUT"}) {
                const std::string v = peek(items, name);
                const size_t under = v.find('_');
                if (under == std::string::npos || under == 0) continue;
                const int d = FindMainDoc(StrToIntSafe(v.substr(0, under)), StrToIntSafe(v.substr(under + 1, 20)));
                (std::string(name).back() == 'N' ? docIn : docOut) = d;
                take(items, name);
            }
            // An empty status means "leave the column alone". A full import starts from 0, an
            // update block from empty, and in both a positive STATUS in the file becomes 1: the
            // file's 3 is written as 1. An update block without a positive STATUS thus keeps the
            // stored one.
            if (!update) status = 0;
            bool given = false;
            const std::string st = take(items, "RESORTHEADER.STATUS", &given);
            if (given && StrToIntSafe(st) > 0) status = 1;
            bool hasType = false;
            const std::string code = take(items, "RESORTHEADER.CODETYPESECTION", &hasType);
            if (!code.empty()) {
                // One query gives both the accounting object and the reference kind its sections
                // belong to. The kind is needed further down to look for the section in the right
                // reference.
                const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id, Type_spr FROM type_oper WHERE Upper(Code) = :Code",
                                                   {{"Code", qx::db::Value(UpperCaseRus(code))}});
                typeSection = int(firstId(r));
                kind = r.Empty() || r.Rows[0][1].isNull() ? 0 : int(r.Rows[0][1].asInt64());
            }
            const std::string idType = take(items, "RESORTHEADER.IDTYPESECTION", &hasType);
            // When both are given, the id wins over the code, because it is read second and
            // replaces typeSection and kind. An id whose reference kind is below 1 is cleared to
            // 0, which the check further down refuses in a full import.
            if (hasType) {
                typeSection = StrToIntSafe(idType);
                const TSelectedRows r =
                    SelectRows(MainConnectionName, "SELECT Type_spr FROM type_oper WHERE Id = :Id", {{"Id", typeSection}});
                // Type_spr is the single column of this query, so firstId returns the kind here
                // and not an id.
                kind = int(firstId(r));
                if (kind < 1) typeSection = 0;
            }
            const std::string sectionCode = take(items, "RESORTHEADER.CODESECTION");
            // A section code is unique just within its reference kind as far as this look-up goes,
            // so without a kind the code is not searched and section stays 0.
            if (!sectionCode.empty() && kind > 0)
                section = int(firstId(SelectRows(MainConnectionName,
                                                 "SELECT Id FROM CommonSpr WHERE Upper(Code) = :Code AND Id_type = :Kind",
                                                 {{"Code", qx::db::Value(UpperCaseRus(sectionCode))}, {"Kind", kind}})));
            bool hasSection = false;
            const std::string idSection = take(items, "RESORTHEADER.IDSECTION", &hasSection);
            if (hasSection) {
                // A section given by id replaces the one found by code, even when the result is 0.
                // It has to belong to the kind found above: with kind 4, an id that exists under
                // kind 7 gives 0 and the act is refused with the kind named in the message.
                section = int(firstId(SelectRows(MainConnectionName, "SELECT Id FROM CommonSpr WHERE Id = :Id AND Id_type = :Kind",
                                                 {{"Id", StrToIntSafe(idSection)}, {"Kind", kind}})));
                if (StrToIntSafe(idSection) > 0 && section <= 0)
                    return RefuseStatement(
                        "***** Акт на пересортицу не может быть импортирован. Вычиленный IDSECTION не принадлежит аналитическому справочнику " +
                        std::to_string(kind));
            }
            // These two checks hold for a full import. An update block may name a few columns
            // only, and what it leaves unresolved stays 0 and is not written.
            if (!update && typeSection <= 0)
                return RefuseStatement(
                    "***** Акт на пересортицу не может быть импортирован. Ошибка при вычислении объекта учета ТМЦ (Параметры: CODETYPESECTION или IDTYPESECTION)");
            if (!update && section <= 0)
                return RefuseStatement(
                    "***** Акт на пересортицу не может быть импортирован. Ошибка при вычислении кода секции (Параметры: CODESECTION или IDSECTION)");
        }
        int typeIn = 0, typeOut = 0;
        if (Revision)
            for (const char* name : {"REVISION.CODETYPEOPERIN", "REVISION.CODETYPEOPEROUT"}) {
                // The code is read without removing the item; the copy loop passes over it unless
                // the table has a column of that name. A code that is not found gives 0, and the
                // column is then not set.
                const std::string code = peek(items, name);
                if (code.empty()) continue;
                const int id = int(firstId(SelectRows(MainConnectionName, "SELECT Id FROM Type_oper WHERE Upper(Code) = :Code",
                                                      {{"Code", qx::db::Value(UpperCaseRus(code))}})));
                (std::string(name) == "REVISION.CODETYPEOPERIN" ? typeIn : typeOut) = id;
            }
        // The old state of the act goes only now, after every check: a posted
        // act is taken back to draft by its own service first.
        const bool isNew = !found;
        if (isNew) {
            act.Append();
            // The record gets an id of this base's own generator, and the file's id goes to
            // IDINOWNER. Ids of two bases may coincide, so the file's number cannot serve as the
            // key here.
            act.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId(table))));
            act.Set("IDINOWNER", qx::db::Value(inOwner));
            act.Set("IDOWNERDOC", qx::db::Value(owner));
        } else if (!update) {
            // Status 1 is undone by the act's own service before the rows are deleted. The order
            // must stay: when MakeStatus0 fails the statement is refused here, and the stored rows
            // have not been touched.
            if (!Revision && stored == 1) {
                std::string error;
                TResortService resort(shop_);
                if (!resort.MakeStatus0(int(act.Id()), error))
                    return RefuseStatement("***** Акт на пересортицу не может быть перезаписан: " + error);
            }
            try {
                // A full import replaces the rows: the old ones go, and the row statements that
                // follow insert the new set. Without this a second import of the same act would
                // double its rows. An update block does not come here.
                ExecStatement(MainConnectionName, "DELETE FROM " + rowsTable + " WHERE " + rowsKey + " = :Id", {{"Id", act.Id()}});
            } catch (const std::exception&) {
                return RefuseStatement((Revision ? "***** Ошибка при удалении старых строк документа. Запрос: DELETE FROM Revision_R WHERE IdRev ="
                                                 : "***** Ошибка при удалении старых строк документа. Запрос: DELETE FROM ResortRow WHERE IdDoc =") +
                                       std::to_string(act.Id()));
            }
        }
        // Zero stands for "not given or not found" in all these values, so a column is set just
        // for a positive one and otherwise keeps what the record holds.
        if (typeIn > 0) act.Set("IDTYPEOPERIN", qx::db::Value(typeIn));
        if (typeOut > 0) act.Set("IDTYPEOPEROUT", qx::db::Value(typeOut));
        if (docIn > 0) act.Set("IDDOCIN", qx::db::Value(docIn));
        if (docOut > 0) act.Set("IDDOCOUT", qx::db::Value(docOut));
        if (Revision) act.Set("STATUS", qx::db::Value(0));
        else if (status) act.Set("STATUS", qx::db::Value(*status));
        if (typeSection > 0) act.Set("IDTYPESECTION", qx::db::Value(typeSection));
        if (section > 0) act.Set("IDSECTION", qx::db::Value(section));
        bool hasCount = false;
        // The number of rows the sender declares. It is taken out of the items because it is
        // compared with the rows written and is not copied as a column.
        const std::string countRow = take(items, T + ".COUNTROW", &hasCount);
        for (const auto& [name, value] : items) {
            // The test asks for the prefix at position 0 with its dot, so "REVISION_R.KOL" does
            // not pass for a field of "REVISION". The loop comes after the Set calls above, so an
            // item still in the list would win over a value set there; names with their own
            // handling have to be gone by now.
            if (name.rfind(T + ".", 0) != 0) continue;
            const std::string column = name.substr(T.size() + 1);
            if (column == "ID" || !act.HasColumn(column)) continue;
            // Texts as the file writes them.
            act.Set(column, ImportValueOfType(act.TypeOf(column), value));
        }
        const int64_t id = act.Id();
        // Post has its own try so that a write error is told apart from a read error, which the
        // outer catch reports. It returns before the map is filled, so the failed header adds no
        // entry for rows to attach to.
        try {
            act.Post();
        } catch (const std::exception& e) {
            ++HandledCount;
            RefuseStatement(std::string(Revision ? "***** Ошибка при записи строки документа REVISION:  "
                                                 : "***** Ошибка при записи строки документа RESORTHEADER:  ") +
                            e.what());
            return;
        }
        ++HandledCount;
        if (update) {
            WriteAction(0, int(id), 0, "Обновление заголовка. Импорт из TXT файла: " + FileName, T, 1);
            AddCounter("UPDATEHEADER_" + T);
            return;
        }
        const std::string key = T + "_" + std::to_string(id);
        // ReceiptIndex is above 0 inside a SEND block. The declared row count is stored under the
        // document's key plus "_DEFINE", and importActRow counts the written rows under the key
        // itself: "REVISION_15_DEFINE" = 3 beside "REVISION_15" = 2 shows that a row was lost.
        // Without COUNTROW the document is still imported, but it gets a warning in place of a
        // receipt line.
        if (Receipts.ReceiptIndex > 0) {
            if (!hasCount) {
                WarnSend("***** Недопустимо применять тэг SEND к документам, у которых не определен параметр: COUNTROW");
            } else {
                DocRowCounts[key + "_DEFINE"] = StrToIntSafe(countRow);
                AddReceiptLine(T, std::to_string(id), T + ".Id=" + std::to_string(owner) + "_" + std::to_string(inOwner) + ";");
            }
        }
        // Entered after Post has succeeded, so that the rows that follow attach to a header that
        // was written.
        map[UpperCaseRus(identity)] = id;
        WriteAction(0, int(id), 0, "Импорт из TXT файла: " + FileName, T, isNew ? 2 : 1);
        AddCounter((isNew ? "INSERT_" : "UPDATE_") + T);
    } catch (const std::exception& e) {
        RefuseStatement(std::string(Revision ? "***** Ошибка при чтении строки REVISION:  " : "***** Ошибка при чтении строки RESORTHEADER:  ") +
                        e.what());
    }
}

void TcsImportFromTextFile::ImportResortRow(const std::string& Given) { importActRow(Given, false); }
void TcsImportFromTextFile::ImportRevisionRow(const std::string& Given) { importActRow(Given, true); }

// Writes one row of a resorting act or a stocktaking under the header found in the id map. A
// refused row does not stop the import: it is counted in DocRowErrors under the document's key,
// and a written one in DocRowCounts. Rows are inserted, never updated, since the header import has
// already deleted the old ones.
void TcsImportFromTextFile::importActRow(const std::string& Given, bool Revision) {
    const std::string T = Revision ? "REVISION_R" : "RESORTROW";
    const std::map<std::string, int64_t>& map = Revision ? RevisionIdMap : ResortHeaderIdMap;
    Items items = actItems(Given);
    int64_t doc = 0;
    try {
        const auto it = map.find(UpperCaseRus(take(items, Revision ? "REVISION_R.IDREV" : "RESORTROW.IDDOC")));
        // The header was left out by a condition, so its rows are counted as handled and skipped
        // without a message.
        if (it != map.end() && it->second == -1) {
            ++HandledCount;
            return;
        }
        if (it == map.end() || it->second < 1) return RefuseStatement(Revision ? "***** Невозможно определить ID заголовка документа <Ревизия>"
                     : "***** Невозможно определить ID заголовка документа <Документ на пересортицу>");
        doc = it->second;
        // This has to be the same text the header import builds, its table name, "_" and the local
        // id, for example "RESORTHEADER_15". The declared count, the written rows and the errors
        // of a document meet under this key.
        const std::string key = (Revision ? std::string("REVISION_") : std::string("RESORTHEADER_")) + std::to_string(doc);
        // For refusals once the document is known: the error is charged to it, so its receipt line
        // can be held back. The refusal for a missing header above has no document to charge.
        auto rowRefused = [&](const std::string& Message) {
            ++DocRowErrors[key];
            RefuseStatement(Message);
        };
        TImportRecord row;
        row.OpenNew(shop_, Revision ? "Revision_R" : "ResortRow");
        // The row's id in the sender's base is dropped; the row gets a new one from the local
        // generator just before it is posted.
        take(items, T + ".ID");
        if (Revision) {
            const int label = FindLabelId(take(items, "REVISION_R.IDLABEL"));
            if (label <= 0) return rowRefused("***** Невозможно определить ID ТМЦ в строке документа <Ревизия>");
            row.Set("IDREV", qx::db::Value(doc));
            row.Set("IDLABEL", qx::db::Value(label));
        } else {
            bool hasIn = false, hasOut = false;
            const std::string inKey = take(items, "RESORTROW.IDLABELIN", &hasIn), outKey = take(items, "RESORTROW.IDLABELOUT", &hasOut);
            const int in = hasIn ? FindLabelId(inKey) : 0, out = hasOut ? FindLabelId(outKey) : 0;
            // A resorting row moves a quantity from one goods item to another, so both have to be
            // found; an absent item counts as not found.
            if (in <= 0 || out <= 0) return rowRefused("***** Невозможно определить ID ТМЦ в строке документа <Документ на пересортицу>");
            int batchIn = 0, batchOut = 0;
            const std::string bIn = take(items, "RESORTROW.IDLABELBYBATCHIN"), bOut = take(items, "RESORTROW.IDLABELBYBATCHOUT");
            // The batch items are removed in either case, since their ids belong to the sender's
            // base. With batch accounting on, both batches must be found and an empty one refuses
            // the row; with it off, 0 is written for both.
            if (shop_.ShopKartByBatch && shop_.ShopKartByBatch->UseKartByBatch) {
                batchIn = bIn.empty() ? 0 : FindLabelByBatchId(bIn);
                batchOut = bOut.empty() ? 0 : FindLabelByBatchId(bOut);
                if (batchIn <= 0 || batchOut <= 0)
                    return rowRefused("***** Невозможно определить ID партии ТМЦ в строке документа <Документ на пересортицу>");
            }
            row.Set("IDDOC", qx::db::Value(doc));
            row.Set("IDLABELIN", qx::db::Value(in));
            row.Set("IDLABELOUT", qx::db::Value(out));
            row.Set("IDLABELBYBATCHIN", qx::db::Value(batchIn));
            row.Set("IDLABELBYBATCHOUT", qx::db::Value(batchOut));
        }
        // Runs after the Set calls for document, goods and batches. Their items have been taken
        // out, so what is copied here are the plain columns; items of other tables and unknown
        // columns are passed over.
        for (const auto& [name, value] : items) {
            if (name.rfind(T + ".", 0) != 0) continue;
            const std::string column = name.substr(T.size() + 1);
            if (row.HasColumn(column)) row.Set(column, ImportValueOfType(row.TypeOf(column), value));
        }
        if (Revision && row.HasColumn("KOLREAL")) {
            auto zero = [&](const char* C) { return !row.HasColumn(C) || row.Get(C).isEmpty() || row.Get(C).asDouble() == 0; };
            // KOLREAL stands in when the row has no entered quantity. With KOLREAL=12 and neither
            // input column filled, INPUTKOL becomes 12; with INPUTKOLLARGE=2 nothing changes. A
            // missing column, an empty value and 0 count alike. It has to follow the copy loop,
            // which fills the values compared here.
            if (zero("INPUTKOL") && zero("INPUTKOLLARGE")) row.Set("INPUTKOL", row.Get("KOLREAL"));
        }
        // The id is taken last, so rows refused by the checks above use up none.
        row.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId(Revision ? "REVISION_R" : "RESORTROW"))));
        ++HandledCount;
        try {
            row.Post();
        } catch (const std::exception& e) {
            ++DocRowErrors[key];
            RefuseStatement(std::string(Revision ? "***** Ошибка при записи строки документа REVISION_R:  "
                                                 : "***** Ошибка при записи строки документа RESORTROW:  ") +
                            e.what());
            return;
        }
        AddCounter("INSERT_" + T);
        // Counted after Post, so the number holds the rows that were written and can be compared
        // with the declared COUNTROW.
        ++DocRowCounts[key];
    } catch (const std::exception& e) {
        if (!Revision && doc > 0) ++DocRowErrors["RESORTHEADER_" + std::to_string(doc)];
        RefuseStatement(std::string(Revision ? "***** Ошибка при чтении строки REVISION_R:  " : "***** Ошибка при чтении строки RESORTROW:  ") +
                        e.what());
    }
}

// ---------------------------------------------------------------------------
// Price-change orders

void TcsImportFromTextFile::ImportDocPrice(const std::string& Given) {
    ShowProgressTable("Распоряжение на изменение цены (DOCPRICE)");
    const TImportSettings& s = shop_.Service<TImportSettings>();
    const bool update = UpdateTable == "DOCPRICE";
    // The steps follow those of the act header: identity, conditions, the right to rewrite,
    // deleting the old rows, copying the columns, and then receipt and map. What differs is the
    // rule for an order that is no longer a draft, which comes from the import settings.
    Items items = actItems(Given);
    try {
        const std::string identity = take(items, "DOCPRICE.ID");
        int64_t owner = 0, inOwner = 0;
        if (!actIdentity(identity, owner, inOwner))
            return RefuseStatement("***** Невозможно определить ID документа <Распоряжение на изменение цены>");
        if (!CanRewriteLocal(owner)) return;
        ++HandledCount;
        const std::string key = UpperCaseRus(identity);
        TImportRecord order;
        // The same choice as in openHeldAct: an order of this base by its Id, one of another base
        // by its origin pair.
        const bool found = owner == shop_.IdOwnerBase
                               ? order.Open(shop_, "DocPrice", "Id = :IdInOwner", {{"IdInOwner", inOwner}})
                               : order.Open(shop_, "DocPrice", "IdInOwner = :IdInOwner and IdOwnerDoc = :IdOwnerDoc",
                                            {{"IdInOwner", inOwner}, {"IdOwnerDoc", owner}});
        if (!CheckConditions("DocPrice", order.Query(), upperList(items))) {
            DocPriceIdMap[key] = -1;
            return;
        }
        if (update && !found) return;
        const bool isNew = !found;
        if (!update) {
            if (isNew) {
                order.Append();
                order.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId("DocPrice"))));
                order.Set("IDINOWNER", qx::db::Value(inOwner));
                order.Set("IDOWNERDOC", qx::db::Value(owner));
            } else {
                const int status = order.Get("STATUS").isEmpty() ? 0 : int(order.Get("STATUS").asInt64());
                // An order of status 1 or more may be rewritten under DocPriceReWrite 1, or under
                // 2 when it is the newest one; with other settings just a draft may. With the
                // setting 2, order 40 is refused once max(id) is 41, since a later order exists.
                // An update block does not pass through this check.
                if (status >= 1 && s.DocPriceReWrite != 1) {
                    if (s.DocPriceReWrite == 2) {
                        const int64_t newest =
                            firstId(SelectRows(MainConnectionName, "select max(id) from docprice"));
                        if (newest != order.Id()) {
                            // The refused order is marked -1, so this one message stands for the
                            // whole document and its rows are skipped without one each.
                            DocPriceIdMap[key] = -1;
                            return RefuseStatement(
                                "***** Распоряжение на изменение цены не может быть перезаписано - есть документы, созданные после него)");
                        }
                    } else {
                        DocPriceIdMap[key] = -1;
                        return RefuseStatement("***** Распоряжение на изменение цены может быть перезаписано только в статусе "
                                               "<Черновик>");
                    }
                }
                try {
                    // Old rows go before the header is posted; the row statements that follow
                    // bring the new set. On failure the header is not written either.
                    ExecStatement(MainConnectionName, "DELETE FROM DocPriceRow WHERE IdDocPrice = :Id", {{"Id", order.Id()}});
                } catch (const std::exception&) {
                    return RefuseStatement("***** Ошибка при удалении старых строк документа. Запрос: <DELETE FROM DocPriceRow WHERE IdDocPrice =" +
                                           std::to_string(order.Id()) + ">");
                }
            }
        }
        // Unless the setting lets the status through, the item is removed and this import writes
        // no STATUS. When it does, the copy loop below writes the file's value as it stands.
        if (!s.DocPriceInStatus1) take(items, "DOCPRICE.STATUS");
        take(items, "DOCPRICE.IDINOWNER");
        take(items, "DOCPRICE.IDOWNERDOC");
        bool hasCount = false;
        const std::string countRow = take(items, "DOCPRICE.COUNTROW", &hasCount);
        for (const auto& [name, value] : items) {
            if (name.rfind("DOCPRICE.", 0) != 0) continue;
            // 9 is the length of "DOCPRICE.". Row items begin with "DOCPRICEROW." and fail the
            // prefix test because of the dot.
            const std::string column = name.substr(9);
            if (column != "ID" && order.HasColumn(column)) order.Set(column, ImportValueOfType(order.TypeOf(column), value));
        }
        try {
            order.Post();
        } catch (const std::exception& e) {
            // A header that could not be written is marked -1 too, so its rows are passed over and
            // do not add a refusal each.
            DocPriceIdMap[key] = -1;
            return RefuseStatement("***** Ошибка при записи строки документа DOCPRICE:  " + std::string(e.what()));
        }
        const int64_t id = order.Id();
        if (update) {
            WriteAction(0, int(id), 0, "Обновлене заголовка. Импорт из TXT файла: " + FileName, "DocPrice", 1);
            AddCounter("UPDATEHEADER_DOCPRICE");
            return;
        }
        if (Receipts.ReceiptIndex > 0) {
            if (!hasCount) {
                WarnSend("***** Недопустимо применять тэг SEND к документам, у которых не определен параметр: COUNTROW");
            } else {
                // The same key plus "_DEFINE" as for acts: ImportDocPriceRow counts its written
                // rows under "DOCPRICE_" and the id, and the two numbers are compared when the
                // receipt is made ready.
                DocRowCounts["DOCPRICE_" + std::to_string(id) + "_DEFINE"] = StrToIntSafe(countRow);
                AddReceiptLine("DocPrice", std::to_string(id),
                               "DOCPRICE.Id=" + std::to_string(owner) + "_" + std::to_string(inOwner) + ";");
            }
        }
        DocPriceIdMap[key] = id;
        WriteAction(0, int(id), 0, "Импорт из TXT файла: " + FileName, "DocPrice", isNew ? 2 : 1);
        AddCounter(isNew ? "INSERT_DOCPRICE" : "UPDATE_DOCPRICE");
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении строки DOCPRICE:  " + std::string(e.what()));
    }
}

// Inserts one row of a price-change order. It relies on ImportDocPrice having run first in the
// same import: that put the local id of the order, or -1 for an order to be skipped, into
// DocPriceIdMap and removed the rows of the earlier version.
void TcsImportFromTextFile::ImportDocPriceRow(const std::string& Given) {
    Items items = actItems(Given);
    int64_t order = 0;
    try {
        const auto it = DocPriceIdMap.find(UpperCaseRus(take(items, "DOCPRICEROW.IDDOCPRICE")));
        if (it != DocPriceIdMap.end() && it->second == -1) {
            ++HandledCount;
            return;
        }
        if (it == DocPriceIdMap.end() || it->second < 1)
            return RefuseStatement("***** Невозможно определить ID заголовка документа <Распоряжение на изменение цены>");
        order = it->second;
        const std::string key = "DOCPRICE_" + std::to_string(order);
        const int label = FindLabelId(take(items, "DOCPRICEROW.IDLABEL"));
        if (label < 1) {
            ++DocRowErrors[key];
            return RefuseStatement("***** Невозможно определить ID ТМЦ в строке документа <Распоряжение на изменение цены>");
        }
        take(items, "DOCPRICEROW.ID");
        TImportRecord row;
        row.OpenNew(shop_, "DocPriceRow");
        // The id, order and goods item are set before the copy loop. That holds because their
        // three items were taken out above, so the loop has nothing to put over them.
        row.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId("DocPriceRow"))));
        row.Set("IDDOCPRICE", qx::db::Value(order));
        row.Set("IDLABEL", qx::db::Value(label));
        for (const auto& [name, value] : items) {
            if (name.rfind("DOCPRICEROW.", 0) != 0) continue;
            const std::string column = name.substr(12);
            if (row.HasColumn(column)) row.Set(column, ImportValueOfType(row.TypeOf(column), value));
        }
        ++HandledCount;
        try {
            row.Post();
        } catch (const std::exception& e) {
            ++DocRowErrors[key];
            return RefuseStatement("***** Ошибка при записи строки документа DOCPRICEROW:  " + std::string(e.what()));
        }
        AddCounter("INSERT_DOCPRICEROW");
        ++DocRowCounts[key];
    } catch (const std::exception& e) {
        // order is declared outside the try for this place: above 0 it says that the header was
        // known when the error came, and the lost row is charged to it. At 0 there is no document
        // to charge.
        if (order > 0) ++DocRowErrors["DOCPRICE_" + std::to_string(order)];
        RefuseStatement("***** Ошибка при чтении строки DOCPRICEROW:  " + std::string(e.what()));
    }
}

// ---------------------------------------------------------------------------
// Repricing acts

void TcsImportFromTextFile::ImportChangeCenaHeader(const std::string& Given) {
    ShowProgressTable("Акты переоценок (CHANGECENA_H)");
    const bool update = UpdateTable == "CHANGECENA_H";
    // Writes the header of a repricing act in the order used for the other acts: hold the stored
    // one, test the conditions, resolve references, and only then undo and clear it. The status
    // depends on the parent document, and a closed act is refused inside an update block as well.
    Items items = actItems(Given);
    try {
        int64_t owner = 0, inOwner = 0;
        if (!ReadCrossBaseKey(take(items, "CHANGECENA_H.ID"), owner, inOwner))
            return RefuseStatement("***** Невозможно определить ID документа <Акт переоценки>");
        if (!CanRewriteLocal(owner)) return;
        // The map key is rebuilt from the two numbers and not taken from the text, so a row finds
        // its header by the plain form, for example "5_7". The same text goes into the receipt
        // line.
        const std::string key = std::to_string(owner) + "_" + std::to_string(inOwner);
        TImportRecord act;
        std::string refusal;
        const bool found = openHeldAct(act, "ChangeCena_H", owner, inOwner, refusal);
        if (!refusal.empty()) return RefuseStatement(refusal);
        if (!CheckConditions("CHANGECENA_H", act.Query(), upperList(items))) {
            ChangeCenaIdMap[key] = -1;
            return;
        }
        const int stored = found && !act.Get("STATUS").isEmpty() ? int(act.Get("STATUS").asInt64()) : 0;
        // Unlike the other acts, an update block is refused here too when the status is 2 or more.
        if (found && stored >= 2)
            return RefuseStatement("***** Акт переоценки не может быть импортирован, т.к  имеет статус <Закрыт>");
        if (!found && update) return;
        take(items, "CHANGECENA_H.IDINOWNER");
        take(items, "CHANGECENA_H.IDOWNERDOC");
        int parent = 0;
        const std::string parentKey = peek(items, "CHANGECENA_H.IDPARENTDOC");
        const size_t under = parentKey.find('_');
        // A parent written as "base_id" is translated into the local document and its item
        // removed, whether or not the document was found. One without "_" stays in the list, is
        // copied as written and leaves parent at 0, so it does not bring the file's status along.
        if (under != std::string::npos && under > 0) {
            parent = FindMainDoc(StrToIntSafe(parentKey.substr(0, under)), StrToIntSafe(parentKey.substr(under + 1, 20)));
            take(items, "CHANGECENA_H.IDPARENTDOC");
        }
        bool hasStatus = false;
        const std::string st = take(items, "CHANGECENA_H.STATUS", &hasStatus);
        // Reduced to 0 or 1: a missing, zero or negative STATUS gives 0, a positive one gives 1.
        // It is written below just when the parent was found.
        const int status = hasStatus && StrToIntSafe(st) > 0 ? 1 : 0;
        int typeSection = 0;
        const std::string code = take(items, "CHANGECENA_H.CODETYPESECTION");
        if (!code.empty())
            typeSection = int(firstId(SelectRows(MainConnectionName, "SELECT Id FROM type_oper WHERE Upper(Code) = :Code",
                                                 {{"Code", qx::db::Value(UpperCaseRus(code))}})));
        bool hasType = false;
        const std::string idType = take(items, "CHANGECENA_H.IDTYPESECTION", &hasType);
        // An id given directly replaces the object found by its code, since it is read second.
        if (hasType) typeSection = StrToIntSafe(idType);
        // The old state of the act goes only now, after every check: a posted
        // act is taken back to draft by its own service first.
        const bool isNew = !found;
        if (isNew) {
            act.Append();
            act.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId("CHANGECENA_H"))));
            act.Set("IDINOWNER", qx::db::Value(inOwner));
            act.Set("IDOWNERDOC", qx::db::Value(owner));
        } else if (!update) {
            if (stored == 1) {
                std::string error;
                TShopChangeCena acts(shop_);
                // As with resorting acts, the service takes the act back to draft while its rows
                // are still there. Deleting them comes after, so a refusal at this point leaves
                // the rows as they were.
                if (!acts.SetStatusDraft(int(act.Id()), error))
                    return RefuseStatement("***** Акт переоценки не может быть перезаписан: " + error);
            }
            try {
                ExecStatement(MainConnectionName, "DELETE FROM ChangeCena_R WHERE IdDoc = :Id", {{"Id", act.Id()}});
            } catch (const std::exception&) {
                return RefuseStatement("***** Ошибка при удалении старых строк документа. Запрос: DELETE FROM ChangeCena_R WHERE IdDoc =" +
                                       std::to_string(act.Id()));
            }
        }
        // The file's status is used together with a parent that exists in this base. Without one,
        // a new act starts at 0 whatever the file says.
        if (parent > 0) {
            act.Set("IDPARENTDOC", qx::db::Value(parent));
            act.Set("STATUS", qx::db::Value(status));
        } else if (isNew) {
            // Without its parent the act keeps the status it has.
            act.Set("STATUS", qx::db::Value(0));
        }
        if (typeSection > 0) act.Set("IDTYPESECTION", qx::db::Value(typeSection));
        bool hasCount = false;
        const std::string countRow = take(items, "CHANGECENA_H.COUNTROW", &hasCount);
        for (const auto& [name, value] : items) {
            if (name.rfind("CHANGECENA_H.", 0) != 0) continue;
            // 13 is the length of "CHANGECENA_H."; the row table's prefix has the same length but
            // fails the test by its letter.
            const std::string column = name.substr(13);
            if (column == "ID" || !act.HasColumn(column)) continue;
            // Texts as the file writes them.
            act.Set(column, ImportValueOfType(act.TypeOf(column), value));
        }
        const int64_t id = act.Id();
        ++HandledCount;
        try {
            act.Post();
            // The receipt is dealt with before the update branch returns, so a statement of an
            // update block inside a SEND block is covered as well. An exception from this step or
            // the log is reported as a write error, since it falls into the same try as Post.
            if (Receipts.ReceiptIndex > 0) {
                if (!hasCount) {
                    WarnSend("***** Недопустимо применять тэг SEND к документам, у которых не определен параметр: COUNTROW");
                } else {
                    DocRowCounts["CHANGECENA_H_" + std::to_string(id) + "_DEFINE"] = StrToIntSafe(countRow);
                    AddReceiptLine("CHANGECENA_H", std::to_string(id), "CHANGECENA_H.Id=" + key + ";");
                }
            }
            if (update) {
                WriteAction(0, int(id), 0, "Обновление заголовка. Импорт из TXT файла: " + FileName, "CHANGECENA_H", 1);
                AddCounter("UPDATEHEADER_CHANGECENA_H");
                return;
            }
            ChangeCenaIdMap[key] = id;
            WriteAction(0, int(id), 0, "Импорт из TXT файла: " + FileName, "CHANGECENA_H", isNew ? 2 : 1);
            AddCounter(isNew ? "INSERT_CHANGECENA_H" : "UPDATE_CHANGECENA_H");
        } catch (const std::exception& e) {
            RefuseStatement("***** Ошибка при записи заголовка документа CHANGECENA_H:  " + std::string(e.what()));
        }
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении строки CHANGECENA_H:  " + std::string(e.what()));
    }
}

// Inserts one row of a repricing act under the header that ImportChangeCenaHeader put into
// ChangeCenaIdMap. Goods item and section are both required, and the section belongs to the row
// here, not just to the header. A row refused once its act is known is charged to that act in
// DocRowErrors.
void TcsImportFromTextFile::ImportChangeCenaRow(const std::string& Given) {
    Items items = actItems(Given);
    int64_t act = 0;
    try {
        const auto it = ChangeCenaIdMap.find(UpperCaseRus(take(items, "CHANGECENA_R.IDDOC")));
        if (it != ChangeCenaIdMap.end() && it->second == -1) {
            ++HandledCount;
            return;
        }
        if (it == ChangeCenaIdMap.end() || it->second < 1)
            return RefuseStatement("***** Невозможно определить ID заголовка документа <Акт переоценки>");
        act = it->second;
        const std::string key = "CHANGECENA_H_" + std::to_string(act);
        auto rowRefused = [&](const std::string& Message) {
            ++DocRowErrors[key];
            RefuseStatement(Message);
        };
        bool hasLabel = false;
        const std::string labelKey = take(items, "CHANGECENA_R.IDLABEL", &hasLabel);
        const int label = hasLabel ? FindLabelId(labelKey) : 0;
        if (label <= 0) return rowRefused("***** Невозможно определить ID ТМЦ в строке документа <Акт переоценки>");
        int kind = 0, section = 0;
        const std::string typeCode = take(items, "CHANGECENA_R.CODETYPESECTION");
        if (!typeCode.empty()) {
            const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id, Type_Spr FROM type_oper WHERE Upper(Code) = :Code",
                                               {{"Code", qx::db::Value(UpperCaseRus(typeCode))}});
            // Just the reference kind is used from this query; it tells in which reference the
            // section code below is to be searched.
            kind = r.Empty() || r.Rows[0][1].isNull() ? 0 : int(r.Rows[0][1].asInt64());
        }
        const std::string sectionCode = take(items, "CHANGECENA_R.CODESECTION");
        if (kind > 0 && !sectionCode.empty())
            section = int(firstId(SelectRows(MainConnectionName, "SELECT Id FROM CommonSpr WHERE Upper(Code) = :Code AND Id_type = :Kind",
                                             {{"Code", qx::db::Value(UpperCaseRus(sectionCode))}, {"Kind", kind}})));
        // The section is found through two codes together, so a row lacking CODETYPESECTION or
        // CODESECTION is refused, as is one whose codes lead to no entry.
        if (section <= 0) return rowRefused("***** Невозможно определить ID секции в строке документа <Акт переоценки>");
        take(items, "CHANGECENA_R.ID");
        TImportRecord row;
        row.OpenNew(shop_, "ChangeCena_R");
        row.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId("CHANGECENA_R"))));
        row.Set("IDDOC", qx::db::Value(act));
        row.Set("IDLABEL", qx::db::Value(label));
        row.Set("IDSECTION", qx::db::Value(section));
        for (const auto& [name, value] : items) {
            if (name.rfind("CHANGECENA_R.", 0) != 0) continue;
            const std::string column = name.substr(13);
            if (row.HasColumn(column)) row.Set(column, ImportValueOfType(row.TypeOf(column), value));
        }
        // Numeric columns that stay null are written as 0.
        using T = qx::db::FieldType;
        // This has to follow the copy loop: a number given by the file is no longer null and is
        // kept, and the rest become 0. Text and date columns are not touched and may stay null.
        for (const auto& [column, type] : row.Columns())
            if ((type == T::SmallInt || type == T::Integer || type == T::LargeInt || type == T::Float || type == T::Currency) &&
                row.Get(column).isNull())
                row.Set(column, qx::db::Value(int64_t(0)));
        ++HandledCount;
        try {
            row.Post();
        } catch (const std::exception& e) {
            ++DocRowErrors[key];
            return RefuseStatement("***** Ошибка при записи строки документа CHANGECENA_R:  " + std::string(e.what()));
        }
        AddCounter("INSERT_CHANGECENA_R");
        // Raised after Post alone, under the key the header used for "_DEFINE", so a row that
        // failed to be written shows up as a difference between the two counts.
        ++DocRowCounts[key];
    } catch (const std::exception& e) {
        if (act > 0) ++DocRowErrors["CHANGECENA_H_" + std::to_string(act)];
        RefuseStatement("***** Ошибка при чтении строки CHANGECENA_R:  " + std::string(e.what()));
    }
}
