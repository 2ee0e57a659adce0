// TcsShopGenOper: the run over the documents of a condition, and the
// replacement of each document's old entries by the new ones (deleted, or
// compared first and left alone when equal).

#include "bookkeeping/csShopGenOper.h"

#include "bookkeeping/BuhOper.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/LockedState.h"
#include "core/data/StatementRetry.h"
#include "core/data/StrProc.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/csViewQuery.h"
#include "documents/ShopDoc.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/os/NameValue.h"
#include "platform/os/TextCase.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

// The value of NAME among "NAME=value" lines (case and blanks around the
// name ignored).
bool lineValue(const std::vector<std::string>& Lines, const std::string& Name, std::string& Value) {
    const std::optional<std::string> found = qx::os::findValue(Lines, Name, {.trimName = true});
    if (found) Value = *found;
    return found.has_value();
}

std::string quoted(TDateTime Date) {
    return "\"" + (Date.isEmptyDate() ? std::string() : FormatDateTime("dd.mm.yyyy", Date)) + "\"";
}

// Columns of a comparison line, counted from 1 as the layout gives them.
std::string column(const std::string& Line, size_t From, size_t Width) {
    return From - 1 < Line.size() ? Trim(Line.substr(From - 1, Width)) : std::string();
}
int intColumn(const std::string& Line, size_t From) { return StrToIntSafe(column(Line, From, 10)); }
Currency sumColumn(const std::string& Line) { return Currency::parse(column(Line, 31, 20)).value_or(Currency()); }

// Sums of the lines of a book per key, written "0.00" as they are compared.
using TTurnovers = std::map<std::string, std::string>;
TTurnovers turnovers(const std::vector<std::string>& Lines, int IdBook, int IdSchet, bool Debit) {
    std::map<std::string, Currency> sums;
    for (const std::string& l : Lines) {
        if (intColumn(l, 91) != IdBook) continue;
        const int dt = intColumn(l, 51), kt = intColumn(l, 71);
        if (IdSchet == 0) sums[std::to_string(dt) + "_" + std::to_string(kt)] += sumColumn(l);
        else if (Debit && dt == IdSchet) sums[std::to_string(kt)] += sumColumn(l);
        else if (!Debit && kt == IdSchet) sums[std::to_string(dt)] += sumColumn(l);
    }
    TTurnovers out;
    for (const auto& [key, sum] : sums) out[key] = sum.toFixed(2);
    return out;
}

// The check of the old entries against the dates of actuality; entries
// made by hand stay, so only the generated ones may refuse.
constexpr const char* kOldEntriesCheck =
    "SELECT Distinct BuhOper.id,BuhOper.IsManual,BuhBooks.DateActual as BooksDateActual, \n"
    "DtDateA.DateActual as DtDateActual,\n"
    "KtDateA.DateActual as KtDateActual,\n"
    "BuhOper.DtSchet, BuhOper.KtSchet, BuhOper.DateOper,DtSchet.Schet as DtSchetCode,KtSchet.Schet as KtSchetCode \n"
    "FROM BuhOper \n"
    "left outer join BuhBooks on BuhBooks.id =  BuhOper.IdBook\n"
    "left outer join BuhPlanSchet DtSchet on DtSchet.id =  BuhOper.DtSchet\n"
    "left outer join BuhPlanSchet KtSchet on KtSchet.id =  BuhOper.ktSchet\n"
    "left outer join BuhActualBySchet DtDateA on DtDateA.IdBook = BuhOper.IdBook AND DtDateA.IdSchet = BuhOper.DtSchet\n"
    "left outer join BuhActualBySchet KtDateA on KtDateA.IdBook = BuhOper.IdBook AND KtDateA.IdSchet = BuhOper.KtSchet\n"
    "WHERE IdMain = :IdDoc and BuhOper.IsManual = 0 and (\n"
    "(BuhBooks.DateActual > BuhOper.DateOper) or \n"
    "(DtDateA.DateActual > BuhOper.DateOper) or \n"
    "(BuhOper.DateOper < :DateActual) or \n"
    "(KtDateA.DateActual > BuhOper.DateOper))";

constexpr const char* kDeleteEntries = "DELETE FROM BuhOper WHERE IdMain = :IdDoc and IsManual = 0";

// A document's entries go in one statement: a block of inserts, one for
// each entry in the list's order (the ids follow it as they did entry by
// entry). Its parameters take the columns' own types, so the values are
// converted as a plain insert converts them. The document's columns stand
// once; each entry's have its number.
constexpr size_t kBlockEntries = 16;
constexpr std::array<const char*, 4> kDocumentParams{"IdMain", "NDoc", "DateOper", "DateDoc"};
constexpr std::array<const char*, 7> kEntryParams{"DtSchet", "DtAnalitic", "KtSchet", "KtAnalitic",
                                                  "Name",    "Summa",      "IdBook"};

std::string entryBlockSql(size_t Count) {
    std::string head, body;
    auto declare = [&](const std::string& Name, const char* Column) {
        head += (head.empty() ? "" : ",\n  ") + Name + " TYPE OF COLUMN BuhOper." + Column + " = :" + Name;
    };
    for (const char* p : kDocumentParams) declare(p, p);
    for (size_t i = 1; i <= Count; ++i) {
        const std::string n = std::to_string(i);
        for (const char* p : kEntryParams) declare(p + n, p);
        body += "  INSERT INTO BuhOper (Id, IdMain, NDoc, DateOper, DateDoc, DtSchet, DtAnalitic, KtSchet, KtAnalitic, "
                "Name, Summa, IdBook, IsManual)\n"
                "  VALUES (Gen_id(BuhOper,1), :IdMain, :NDoc, :DateOper, :DateDoc, :DtSchet" + n + ", :DtAnalitic" + n +
                ", :KtSchet" + n + ", :KtAnalitic" + n + ", :Name" + n + ", :Summa" + n + ", :IdBook" + n + ", 0);\n";
    }
    return "EXECUTE BLOCK (\n  " + head + ")\nAS BEGIN\n" + body + "END";
}

// Slots of the generator's kept statements.
constexpr int kSlotCheck = 20, kSlotDelete = 21, kSlotBuffer = 22, kSlotState = 23, kSlotStatement = 24,
              kSlotLockBlock = 27, kSlotLockedOld = 28;
// The blocks of 1 .. kBlockEntries entries.
constexpr int kSlotEntryBlock = 40;
// Documents of a run locked by one statement: the next ones of the list
// with the current one.
constexpr int kLockBlock = 32;
// Each document's work is undone alone when it fails: a document that
// writes more than one statement sets a savepoint before the first; one
// whose only write is the statement of its entries needs none, as a
// statement that fails leaves nothing behind.
constexpr const char* kSavepoint = "SAVEPOINT GENOPER_DOC";
constexpr const char* kRollbackToSavepoint = "ROLLBACK TO SAVEPOINT GENOPER_DOC";
constexpr const char* kReleaseSavepoint = "RELEASE SAVEPOINT GENOPER_DOC";
// Lines of the list file written at once.
constexpr size_t kListBlock = 1000;

} // namespace

// What one run keeps while it walks its documents.
struct TcsShopGenOper::TRun {
    bool Error = false;
    // What the run made, for the protocol's last lines.
    TRunTotals Totals;
    int Changed = 0;
    int Unchanged = 0;
    std::vector<std::string>* OutIds = nullptr;
    // The place in the list of the document being worked on, from 1.
    int Position = 0;
    // The places of the parameters of each block of entries by its size,
    // once found: the document's, then each entry's.
    std::map<size_t, std::vector<size_t>> BlockPlaces;
    // Per document: it is locked in the global transaction to be written;
    // it has set its own savepoint; its entries still describe it
    // (BuhState_Date did not move since the list was read); it is still
    // there.
    bool Writing = false;
    bool DocSavepoint = false;
    // A document's savepoint stays until the next document sets its own
    // under the same name (which releases it) or the run ends: one
    // statement less per document.
    bool SavepointSet = false;
    // The locked row's document had generated entries.
    bool HasOld = true;
    bool Actual = true;
    bool Exists = true;
    // Documents locked ahead of their turn, by id: their BuhState_Date and
    // whether they had generated entries when locked (the lock keeps both
    // as they were until the transaction ends). A document of the block
    // that is gone has no row here but is in LockedIds.
    struct TLocked {
        TDateTime StateDate;
        bool HasOld = false;
    };
    std::map<int, TLocked> Locked;
    std::vector<int> LockedIds;
    qx::db::DataSet* List = nullptr;
    // The list file's lines wait here and go in blocks: one open of the
    // file per block, not per document.
    std::string ListFile;
    std::vector<std::string> ListLines;
    void FlushList() {
        if (!ListFile.empty() && !ListLines.empty()) AppendBlockToLog(ListFile, ListLines);
        ListLines.clear();
    }
};

void TcsShopGenOper::execInRun(const char* Sql) {
    // Each statement keeps its slot, prepared once for the generator.
    const char* kinds[] = {kSavepoint, kRollbackToSavepoint, kReleaseSavepoint};
    int slot = kSlotStatement;
    for (const char* k : kinds) {
        if (k == Sql) break;
        ++slot;
    }
    keptQuery(slot, Sql).ExecSQL();
}

void TcsShopGenOper::bindRunParams(TcsViewQuery& Query) const {
    if (!runParams_) return;
    std::string text;
    for (size_t i = 0; i < Query.Params().size(); ++i) {
        const std::string name = Query.Params()[i].first;
        if (!lineValue(*runParams_, name, text)) continue;
        if (qx::os::sameTextLatin(name, "DAT1") || qx::os::sameTextLatin(name, "DAT2"))
            Query.ParamByName(name) = Variant::date(StrToDateSafe(Trim(text)), DatePart::Date);
        else
            Query.ParamByName(name) = text;
    }
}

std::string TcsShopGenOper::MakeAutoProtocolFileName(const std::string& LogDir, TDateTime Now) {
    const std::string stem = LogDir + "GO_" + FormatDateTime("ddmmyyyy_hhnnsszzz", Now);
    std::string name = stem + "_auto.prt";
    // Two runs in one millisecond (a payment and its document) still get a
    // file each.
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(name, ec) && n < 1000; ++n)
        name = stem + "_" + std::to_string(n) + "_auto.prt";
    return name;
}

bool TcsShopGenOper::GenOper(const std::vector<int>& IdDocs, std::string& ErrorText) {
    ErrorText.clear();
    if (IdDocs.empty()) return true;
    // Ids are numbers written by us, never text from outside.
    std::string list;
    for (int id : IdDocs) list += (list.empty() ? "" : ",") + std::to_string(id);
    const bool ok = GenOper("(Main.Id IN (" + list + "))", nullptr, nullptr);
    ErrorText = StopError;
    return ok;
}

bool TcsShopGenOper::GenOperAuto(const std::vector<int>& IdDocs, std::string& ErrorText) {
    ErrorText.clear();
    if (IdDocs.empty()) return true;
    // An automatic run has its own protocol: it never writes into the file
    // of the last run from a window, nor loses its lines for want of a name.
    const std::string callerFile = ProtocolFileName, callerCaption = ProtocolCaption;
    struct Restore {
        TcsShopGenOper& G;
        const std::string &File, &Caption;
        ~Restore() {
            G.ProtocolFileName = File;
            G.ProtocolCaption = Caption;
        }
    } restore{*this, callerFile, callerCaption};
    ProtocolFileName = MakeAutoProtocolFileName(shop_.LogDir, TDateTime::now());
    ProtocolCaption = kAutoProtocolCaption;
    const bool ok = GenOper(IdDocs, ErrorText);
    // The action log has kept a failed run's protocol; a good run's file
    // says nothing anyone reads.
    if (ok) {
        std::error_code ignored;
        std::filesystem::remove(ProtocolFileName, ignored);
        std::filesystem::remove(ListFileName(), ignored);
    }
    return ok;
}

bool TcsShopGenOper::GenOper(const std::string& Condition, std::vector<std::string>* Params,
                             std::vector<std::string>* OutIds) {
    const TDateTime started = TDateTime::now();
    StopError.clear();
    RunDocuments = 0;
    TRun run;
    run.OutIds = OutIds;
    std::vector<std::string> ownParams;
    std::vector<std::string>& params = Params ? *Params : ownParams;
    TqxSqlConnection& conn = shop_.Connection();
    bool prepared = false;
    try {
        prepared = Prepare();
    } catch (const std::exception& e) {
        StopError = e.what();
        run.Error = true;
    }
    if (prepared) {
        ResetRunCaches();
        shop_.Service<TBuhOper>().ClearDateActualCache();
        for (std::string& p : params) p = qx::os::upperLatin(p);
        if (!conn.IsGlobalTransaction && !conn.Connected()) conn.Open();
        // Lists and lookups read in the caller's transaction when it holds
        // one (they see what it wrote), else in the long read-only one:
        // the old entries are read as they were when the run began.
        readLevel_ = conn.IsGlobalTransaction ? conn.GlobalTransDesc.TransactionID : conn.ReadOnlyTransDesc.TransactionID;
        runParams_ = &params;

        std::string shown = UpperCaseRus(Condition), value;
        for (const char* name : {"DAT1", "DAT2"})
            if (lineValue(params, name, value))
                for (size_t at = shown.find(std::string(":") + name); at != std::string::npos;
                     at = shown.find(std::string(":") + name, at + value.size()))
                    shown.replace(at, 5, value);
        if (!Trim(ConditionWords).empty()) WriteProtocol("Генерация проводок " + Trim(ConditionWords));
        else WriteProtocol("Генерация проводок по условию: (" + shown + ")");
        runCondition_ = "(" + Condition + ") " + (DoGenOperByInvoice ? "" : " AND Main.IsInvoice+0 = 0");
        SetSourceScope(runCondition_, &params);

        TcsViewQuery list;
        int processed = 0;
        try {
            list.SetSQLConnection(&conn);
            list.JoinTransactionLevel = static_cast<int16_t>(readLevel_);
            listColumns_ = RunHeaderColumns();
            SetDocumentList(list, runCondition_);
            bindRunParams(list);
            if (OnStepText) OnStepText("Открытие запроса: Список документов");
            list.open();
            if (OnStepText && OnProgress) OnStepText("Расчет количества документов");
            const int total = OnProgress ? list.RecordCount() : 0;
            if (OnStepText) OnStepText("");
            DeleteListFile();
            if (!ProtocolFileName.empty()) run.ListFile = ListFileName();
            run.List = &list;
            for (; !list.eof(); list.next()) {
                ++processed;
                if (OnDocumentDate) OnDocumentDate(qx::db::dateOf(list, "DateDoc"));
                if (OnProgress) OnProgress(processed, total);
                run.Position = processed;
                genDocument(run, list);
            }
            run.FlushList();
            if (run.SavepointSet) execInRun(kReleaseSavepoint);
            RunDocuments = processed;
            for (const std::string& l : RunEndLines(processed, LookIdentityOper ? run.Changed : -1)) WriteProtocol(l);
            run.Totals.Processed = processed;
            if (run.Totals.Written == 0 && processed > 0)
                run.Totals.ChartEmpty =
                    SelectOneValue(shop_.DatabaseName(), "SELECT COUNT(*) FROM BuhPlanSchet", {}).asInt64() == 0;
            for (const std::string& l : RunResultLines(run.Totals)) WriteProtocol(l);
            if (CommitAtEnd) {
                CommitAtEnd = false;
                conn.CommitGlobalTransaction();
            }
        } catch (const std::exception& e) {
            StopError = e.what();
            run.FlushList();
            WriteProtocol(std::string("ОШИБКА !!! ") + e.what());
            run.Error = true;
            if (run.Writing && run.DocSavepoint && !CommitAtEnd) {
                // The caller's transaction goes on: only this document's
                // work is taken back.
                try {
                    execInRun(kRollbackToSavepoint);
                } catch (const std::exception&) {
                    // the caller rolls its transaction back on the error
                }
            }
            if (CommitAtEnd && conn.IsGlobalTransaction) conn.RollbackGlobalTransaction();
            CommitAtEnd = false;
        }
        list.close();
        if (oldEntries_) oldEntries_->close();
        runParams_ = nullptr;
        listColumns_.clear();
        sources_.clear();
        rowSets_.clear();
    }
    // No caption: the caller keeps the protocol itself (a process's own
    // action-log row).
    if (conn.Connected() && !ProtocolFileName.empty() && !ProtocolCaption.empty() &&
        (!ProtocolCaption.starts_with("-") || run.Error)) {
        const std::string caption = ProtocolCaption.starts_with("-") ? ProtocolCaption.substr(1) : ProtocolCaption;
        try {
            shop_.WriteProtocolFileToBase(322, caption, started, TDateTime::now(), ProtocolFileName, 0);
        } catch (const std::exception& e) {
            WriteProtocol(std::string("ОШИБКА !!! ") + e.what());
        }
    }
    header_ = nullptr;
    ConditionWords.clear();
    return !run.Error;
}

void TcsShopGenOper::beginWriting(TRun& Run, const qx::db::DataSet& List, int IdDoc) {
    if (Run.Writing) return;
    TqxSqlConnection& conn = shop_.Connection();
    if (!conn.IsGlobalTransaction) {
        conn.StartGlobalTransaction();
        CommitAtEnd = true;
    }
    // The document's row is locked before its entries go: a second
    // workstation on the same document waits here and then sees the first
    // one's entries. A date that moved since the list was read means the
    // document was saved meanwhile: its entries are written but not
    // marked as actual.
    // The same read says whether the document has generated entries: one
    // without them (the first run over a period) needs no check and no
    // deletion.
    // Without the comparison every listed document is locked in its turn:
    // the next ones of the list are locked with it, one statement for a
    // block. Each block is taken whole or not at all and the blocks follow
    // the list's order, so two runs over one period wait for each other as
    // they did document by document, and never for each other at once.
    if (!LookIdentityOper && Run.List) {
        if (std::find(Run.LockedIds.begin(), Run.LockedIds.end(), IdDoc) == Run.LockedIds.end())
            lockBlock(Run, IdDoc);
        const auto it = Run.Locked.find(IdDoc);
        Run.Exists = it != Run.Locked.end();
        Run.HasOld = !Run.Exists || it->second.HasOld;
        if (!Run.Exists || it->second.StateDate != qx::db::dateOf(List, "BuhState_Date")) Run.Actual = false;
        if (Run.Exists) Run.Locked.erase(it);
    } else {
        TcsViewQuery& q = keptQuery(kSlotState, "SELECT BuhState_Date, (SELECT FIRST 1 1 FROM BuhOper WHERE BuhOper.IdMain = "
                                                "Main.Id AND BuhOper.IsManual = 0) AS HasOld FROM Main WHERE Id = :IdMain "
                                                "WITH LOCK");
        q.ParamByName("IdMain") = IdDoc;
        RetryOnLockConflict([&] {
            q.close();
            q.open();
            return 0;
        });
        Run.Exists = !q.isEmpty();
        Run.HasOld = !Run.Exists || qx::db::intOf(q, "HasOld") != 0;
        if (!Run.Exists || qx::db::dateOf(q, "BuhState_Date") != qx::db::dateOf(List, "BuhState_Date")) Run.Actual = false;
        q.close();
    }
    Run.Writing = true;
    // The comparison writes the document's state before its entries.
    if (LookIdentityOper) takeSavepoint(Run);
}

void TcsShopGenOper::takeSavepoint(TRun& Run) {
    if (!Run.Writing || Run.DocSavepoint) return;
    execInRun(kSavepoint);
    Run.SavepointSet = true;
    Run.DocSavepoint = true;
}

bool TcsShopGenOper::bufferInUse() {
    // A run writes nothing into the buffer: while it was empty when the run
    // looked first, there is nothing of a document's to delete.
    if (!runParams_) return true;
    if (!bufferUsed_)
        bufferUsed_ = !SelectRows(shop_.DatabaseName(), "SELECT FIRST 1 Id FROM BuhOperBuffer", {}).Rows.empty();
    return *bufferUsed_;
}

void TcsShopGenOper::insertEntries(TRun& Run, const qx::db::DataSet& List, int IdDoc, TDateTime Date,
                                   const std::vector<const TEntry*>& Due) {
    // More than one statement: the document's savepoint takes all of them
    // back if one fails.
    if (Due.size() > kBlockEntries) takeSavepoint(Run);
    static const std::array<std::string, kBlockEntries> texts = [] {
        std::array<std::string, kBlockEntries> t;
        for (size_t i = 0; i < kBlockEntries; ++i) t[i] = entryBlockSql(i + 1);
        return t;
    }();
    const Variant day = Variant::date(Date, DatePart::Date);
    const Variant document[] = {IdDoc, qx::db::textOf(List, "NDoc"), day, day};
    for (size_t from = 0; from < Due.size(); from += kBlockEntries) {
        const size_t count = std::min(kBlockEntries, Due.size() - from);
        TcsViewQuery& q = keptQuery(kSlotEntryBlock + static_cast<int>(count), texts[count - 1].c_str());
        // The parameters are found by name once a run and then set by
        // their places.
        std::vector<size_t>& at = Run.BlockPlaces[count];
        if (at.empty()) {
            for (const char* p : kDocumentParams) at.push_back(q.ParamIndex(p));
            for (size_t i = 1; i <= count; ++i)
                for (const char* p : kEntryParams) at.push_back(q.ParamIndex(p + std::to_string(i)));
        }
        size_t k = 0;
        for (const Variant& v : document) q.ParamAt(at[k++]) = v;
        for (size_t i = from; i < from + count; ++i) {
            const TEntry& e = *Due[i];
            const Variant values[] = {e.DtSchet, e.DtAnalitic, e.KtSchet, e.KtAnalitic, e.Name, e.Summa, e.IdBook};
            for (const Variant& v : values) q.ParamAt(at[k++]) = v;
        }
        q.ExecSQL();
    }
}

void TcsShopGenOper::lockBlock(TRun& Run, int IdDoc) {
    // The current document and the next ones of the list not locked yet.
    std::vector<int> ids{IdDoc};
    qx::db::DataSet& list = *Run.List;
    const int idField = list.fieldIndex("Id");
    const int current = list.displayRowOfCurrent();
    if (idField >= 0 && current >= 0) {
        const int rows = list.ensureRows(current + kLockBlock);
        for (int r = current + 1; r < rows && static_cast<int>(ids.size()) < kLockBlock; ++r) {
            const qx::db::Value& v = list.displayValueRef(r, idField);
            if (!v.isNull()) ids.push_back(static_cast<int>(v.asInt64()));
        }
    }
    auto idList = [] {
        std::string text;
        for (int i = 0; i < kLockBlock; ++i) text += (i ? ", :Id" : ":Id") + std::to_string(i);
        return text;
    };
    static const std::string sql = "SELECT Id, BuhState_Date FROM Main WHERE Id IN (" + idList() + ") WITH LOCK";
    // Read once the block is locked, when no other workstation can give its
    // documents entries any more: one look into the entries' index for the
    // block instead of a sub-select for each locked row.
    static const std::string oldSql =
        "SELECT IdMain FROM BuhOper WHERE IdMain IN (" + idList() + ") AND IsManual = 0";
    // A short block repeats its last id.
    auto bind = [&](TcsViewQuery& Query) {
        for (int i = 0; i < kLockBlock; ++i)
            Query.ParamByName("Id" + std::to_string(i)) = ids[std::min<size_t>(static_cast<size_t>(i), ids.size() - 1)];
    };
    TcsViewQuery& q = keptQuery(kSlotLockBlock, sql.c_str());
    bind(q);
    RetryOnLockConflict([&] {
        q.close();
        q.open();
        return 0;
    });
    Run.Locked.clear();
    for (; !q.eof(); q.next()) Run.Locked[qx::db::intOf(q, "Id")] = {qx::db::dateOf(q, "BuhState_Date"), false};
    q.close();
    TcsViewQuery& old = keptQuery(kSlotLockedOld, oldSql.c_str());
    bind(old);
    old.open();
    for (; !old.eof(); old.next())
        if (const auto it = Run.Locked.find(qx::db::intOf(old, "IdMain")); it != Run.Locked.end()) it->second.HasOld = true;
    old.close();
    Run.LockedIds = std::move(ids);
}

void TcsShopGenOper::genDocument(TRun& Run, const qx::db::DataSet& List) {
    Entries.clear();
    SetCurrentDocument(List);
    // The list names each document as it is taken up, by its own caption.
    if (!Run.ListFile.empty()) {
        Run.ListLines.push_back(ListLine(Run.Position, TDateTime::now(), DocCaption()));
        if (Run.ListLines.size() >= kListBlock) Run.FlushList();
    }
    const int id = qx::db::intOf(List, "Id");
    if (DocumentProbe) DocumentProbe(id);
    Run.Writing = false;
    Run.DocSavepoint = false;
    Run.Actual = true;
    Run.Exists = true;
    const TDateTime date = qx::db::dateOf(List, "DateDoc").datePart();
    if (!LookIdentityOper || qx::db::intOf(List, "BuhState") == 0) beginWriting(Run, List, id);

    TTypicalOper oper;
    bool unchanged = false;
    size_t oldCount = 0;
    int written = 0;
    std::string error;
    // Old entries or those of the buffer deleted are a write before the
    // entries': the savepoint comes first.
    if (!LookIdentityOper && (Run.HasOld || bufferInUse())) takeSavepoint(Run);
    if (!LookIdentityOper && !deleteOldEntriesFirst(id, Run.HasOld, error)) {
        WriteDocProtocol("Ошибка при удалении старых проводок по документу: \r" + error);
        DocError = true;
    } else {
        oper = FindTypicalOper(Trim(qx::db::textOf(List, "CodeType1")), Trim(qx::db::textOf(List, "CodeType2")), date);
        bool holds = true;
        if (const std::string condition = UpperCaseRus(Trim(oper.Condition)); !condition.empty()) {
            std::string result;
            EvalFormula(SettingTextLines(oper.Condition), true, result, true);
            const std::string r = UpperCaseRus(Trim(result));
            holds = r == "1" || r == "ДА" || r == "Д" || r == "T" || r == "TRUE";
        }
        if (oper.Id == 0 && !oper.ErrorText.empty()) {
            WriteDocProtocol(oper.ErrorText);
            DocError = true;
        } else if (holds && !DocError) {
            EvalOperRows(oper.Id, oper.AllowedForOrders);
        }
        // A document in error keeps its old entries: nothing is compared,
        // deleted or written for it.
        if (!DocError && LookIdentityOper) {
            std::vector<std::string> fresh, old;
            for (const TEntry& e : Entries)
                if (!RoundMoney(e.Summa).isZero())
                    fresh.push_back(ComparisonLine(date, date, qx::db::textOf(List, "NDoc"), e.Summa, e.Key));
            ReadOldEntries(old, id, date);
            oldCount = old.size();
            std::vector<std::string> a = fresh, b = old;
            for (std::string& l : a) l = UpperCaseRus(l);
            for (std::string& l : b) l = UpperCaseRus(l);
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            unchanged = a == b;
            if (unchanged) {
                ++Run.Unchanged;
            } else {
                ++Run.Changed;
                beginWriting(Run, List, id);
                SetBuhState(0, id, error);
                if (!CheckDatesActual(fresh, old)) {
                    DocError = true;
                } else if (!DeleteOldEntries(id, error)) {
                    WriteDocProtocol("Ошибка при удалении старых проводок по документу: \r" + error);
                    DocError = true;
                }
            }
        }
        if (!DocError && !unchanged) {
            if (oper.UseBuhOperBuffer && bufferInUse()) takeSavepoint(Run);
            if (oper.UseBuhOperBuffer && !DeleteBufferEntries(id, error)) {
                WriteDocProtocol("Ошибка при удалении старых проводок из буфера проводок по документу: \r" + error);
                DocError = true;
            }
            const bool below = qx::db::intOf(List, "Status") < MinStatusForGenOper;
            std::vector<const TEntry*> due;
            if (!DocError && Run.Exists && !below)
                for (const TEntry& e : Entries)
                    if (!RoundMoney(e.Summa).isZero()) due.push_back(&e);
            if (!due.empty()) insertEntries(Run, List, id, date, due);
            written = static_cast<int>(due.size());
            Run.Totals.Written += written;
            // Why a document got none, for the run's last lines.
            if (written == 0 && !unchanged && oper.LetManualOperByDoc == 0) {
                if (oper.Id == 0) {
                    ++Run.Totals.WithoutOper;
                    const std::string pair = "дебет <" + Trim(qx::db::textOf(List, "CodeType1")) + ">, кредит <" +
                                             Trim(qx::db::textOf(List, "CodeType2")) + ">";
                    auto& pairs = Run.Totals.PairsWithoutOper;
                    if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
                } else if (holds && !below) {
                    ++Run.Totals.WithoutEntries;
                }
            }
        }
    }
    if (DocError) {
        Entries.clear();
        // Without a savepoint of its own the document has written nothing.
        if (Run.DocSavepoint) execInRun(kRollbackToSavepoint);
        Run.Error = true;
        SetBuhState(0, id, error);
    } else {
        if (written > 0 || (unchanged && oldCount > 0) || oper.LetManualOperByDoc != 0) {
            if (Run.OutIds) Run.OutIds->push_back(std::to_string(id));
            if (Run.Actual) SetBuhState(1, id, error);
        } else {
            SetBuhState(0, id, error);
        }
    }
    Run.Writing = false;
    Run.DocSavepoint = false;
    if (WriteDocActionInGenOper && !unchanged && shop_.User)
        shop_.User->WriteDocAction(322, id, 0, "Main",
                                   std::string(DocError ? "Генерация проводок завершена с ошибками. Типовая операция: "
                                                        : "Генерация проводок. Типовая операция: ") +
                                       std::to_string(oper.Id),
                                   0);
}

// ---------------------------------------------------------------------------
// Old entries

TDateTime TcsShopGenOper::systemDateActual() {
    if (!runParams_) return ShopDocOf(shop_).GetGlobalDateActual();
    if (!systemDate_) systemDate_ = ShopDocOf(shop_).GetGlobalDateActual();
    return *systemDate_;
}

bool TcsShopGenOper::CanDeleteEntry(const qx::db::DataSet& Q, std::string& Error, bool CheckManual) {
    Error.clear();
    if (!Q.active() || Q.eof()) {
        Error = "Проводка уже удалена";
        return true;
    }
    if (qx::db::intOf(Q, "Id") <= 0) {
        Error = "Записи с ID <= 0 не обрабатываются";
        return false;
    }
    if (CheckManual && qx::db::intOf(Q, "IsManual") == 0) {
        Error = "Запрещено редактировать/ удалять проводоки, сгенерированные по документу";
        return false;
    }
    const TDateTime date = qx::db::dateOf(Q, "DateOper");
    const TDateTime book = qx::db::dateOf(Q, "BooksDateActual");
    if (!book.isEmptyDate() && book > date) {
        Error = "Дата проводки " + quoted(date) + " меньше даты актуальности книги проводок " + quoted(book);
        return false;
    }
    const struct {
        const char* schet;
        const char* actual;
        const char* code;
        const char* side;
    } sides[] = {{"DtSchet", "DtDateActual", "DtSchetCode", " по дебету "},
                 {"KtSchet", "KtDateActual", "KtSchetCode", " по кредиту "}};
    for (const auto& s : sides) {
        const TDateTime actual = qx::db::dateOf(Q, s.actual);
        if (qx::db::intOf(Q, s.schet) > 0 && !actual.isEmptyDate() && actual > date) {
            Error = "Дата проводки " + quoted(date) + " меньше даты актуальности счета \"" +
                    Trim(qx::db::textOf(Q, s.code)) + "\"" + s.side + quoted(actual);
            return false;
        }
    }
    const TDateTime system = systemDateActual();
    if (date < system) {
        Error = "Дата проводки " + quoted(date) + " меньше даты актуальности системы " + quoted(system);
        return false;
    }
    return true;
}

bool TcsShopGenOper::DeleteOldEntries(int IdDoc, std::string& Error) {
    Error.clear();
    if (!LookIdentityOper) {
        TcsViewQuery& q = keptQuery(kSlotCheck, kOldEntriesCheck);
        q.ParamByName("IdDoc") = IdDoc;
        q.ParamByName("DateActual") = Variant::date(systemDateActual(), DatePart::Date);
        q.open();
        for (; !q.eof(); q.next())
            if (!CanDeleteEntry(q, Error, false)) {
                q.close();
                return false;
            }
        q.close();
    }
    TcsViewQuery& d = keptQuery(kSlotDelete, kDeleteEntries);
    d.ParamByName("IdDoc") = IdDoc;
    const bool ok = shop_.ExecQuery(&d);
    DeleteBufferEntries(IdDoc, Error);
    return ok;
}

bool TcsShopGenOper::deleteOldEntriesFirst(int IdDoc, bool HasOld, std::string& Error) {
    // Right after the document's savepoint; the row lock keeps another
    // workstation from giving it entries since it was read.
    Error.clear();
    if (!HasOld) return DeleteBufferEntries(IdDoc, Error);
    return DeleteOldEntries(IdDoc, Error);
}

bool TcsShopGenOper::DeleteBufferEntries(int IdDoc, std::string& Error) {
    Error.clear();
    if (!bufferInUse()) return true;
    TcsViewQuery& d = keptQuery(kSlotBuffer, "DELETE FROM BuhOperBuffer WHERE IdMain = :IdDoc ");
    d.ParamByName("IdDoc") = IdDoc;
    d.ExecSQL();
    Error.clear();
    return true;
}

void TcsShopGenOper::ReadOldEntries(std::vector<std::string>& Lines, int IdDoc, TDateTime DateDoc) {
    Lines.clear();
    if (!oldEntries_) {
        oldEntries_ = std::make_unique<TcsViewQuery>();
        oldEntries_->SetSQLConnection(&shop_.Connection());
        oldEntries_->JoinTransactionLevel = static_cast<int16_t>(readLevel_);
        oldEntries_->SetSQL("SELECT BuhOper.*, Main.Id AS Main_Id, Main.DateDoc AS Main_DateDoc  \n"
                            "FROM Main\n"
                            "LEFT OUTER JOIN BuhOper ON BuhOper.IdMain = Main.Id\n"
                            "WHERE " +
                            runCondition_ + "\nORDER BY Main.DateDoc, Main.Id, BuhOper.Id");
        bindRunParams(*oldEntries_);
        oldEntries_->open();
    }
    TcsViewQuery& q = *oldEntries_;
    // Both are in date and id order: the rows of documents before this one
    // are passed over.
    for (; !q.eof(); q.next()) {
        const TDateTime d = qx::db::dateOf(q, "Main_DateDoc").datePart();
        if (d > DateDoc || (d == DateDoc && qx::db::intOf(q, "Main_Id") >= IdDoc)) break;
    }
    for (; !q.eof() && qx::db::intOf(q, "Main_Id") == IdDoc; q.next()) {
        if (qx::db::intOf(q, "Id") <= 0 || qx::db::intOf(q, "IsManual") != 0) continue;
        const std::string key =
            EntryKey(qx::db::intOf(q, "DtSchet"), qx::db::intOf(q, "DtAnalitic"), qx::db::intOf(q, "KtSchet"),
                     qx::db::intOf(q, "KtAnalitic"), qx::db::intOf(q, "IdBook"), qx::db::textOf(q, "Name"));
        Lines.push_back(ComparisonLine(qx::db::dateOf(q, "DateDoc"), qx::db::dateOf(q, "DateOper"),
                                       qx::db::textOf(q, "NDoc"), qx::db::moneyOf(q, "Summa"), key));
    }
}

TDateTime TcsShopGenOper::lockedBookDateActual(int IdBook) {
    return lockedBookDates_.Of(shop_.Service<TBuhOper>(), IdBook);
}

bool TcsShopGenOper::CheckDatesActual(const std::vector<std::string>& NewLines,
                                      const std::vector<std::string>& OldLines) {
    TBuhOper& dates = shop_.Service<TBuhOper>();
    const TDateTime t = header_ ? qx::db::dateOf(*header_, "DateDoc").datePart() : TDateTime();
    auto code = [&](int IdSchet) {
        std::string schet;
        GetSchetById(IdSchet, schet);
        return schet;
    };
    for (const bool old : {true, false}) {
        for (const std::string& l : old ? OldLines : NewLines) {
            const int book = intColumn(l, 91);
            const TDateTime bookDate = lockedBookDateActual(book);
            if (bookDate > t && (!CheckSchetsInOper || !SameBookTurnovers(book, NewLines, OldLines))) {
                WriteDocProtocol(std::string(old ? " Нельзя удалить старые проводки по документу. Дата актуальности бух/ книги "
                                                 : " Дата актуальности бух/ книги ") +
                                 quoted(bookDate));
                return false;
            }
            const struct {
                int column;
                const char* side;
                const char* oldSide;
            } sides[] = {{51, " Дата актуальности счета по дебету <",
                          " Нельзя удалить старые проводки по документу. Дата актуальности счета по дебету <"},
                         {71, " Дата актуальности счета по кредиту <",
                          " Нельзя удалить старые проводки по документу. Дата актуальности счета по кредиту <"}};
            for (const auto& s : sides) {
                const int schet = intColumn(l, s.column);
                if (schet <= 0) continue;
                const TDateTime actual = dates.GetSchetDateActual(book, schet);
                if (t < actual && (!CheckSchetsInOper || !SameSchetTurnovers(book, schet, NewLines, OldLines))) {
                    WriteDocProtocol((old ? s.oldSide : s.side) + code(schet) + ">: " + quoted(actual));
                    return false;
                }
            }
        }
    }
    return true;
}

bool TcsShopGenOper::SameBookTurnovers(int IdBook, const std::vector<std::string>& ListA,
                                       const std::vector<std::string>& ListB) {
    if (std::find(sameBooks_.begin(), sameBooks_.end(), IdBook) != sameBooks_.end()) return true;
    if (turnovers(ListA, IdBook, 0, true) != turnovers(ListB, IdBook, 0, true)) return false;
    sameBooks_.push_back(IdBook);
    return true;
}

bool TcsShopGenOper::SameSchetTurnovers(int IdBook, int IdSchet, const std::vector<std::string>& ListA,
                                        const std::vector<std::string>& ListB) {
    const std::string key = std::to_string(IdBook) + "_" + std::to_string(IdSchet);
    if (std::find(sameSchets_.begin(), sameSchets_.end(), key) != sameSchets_.end()) return true;
    if (turnovers(ListA, IdBook, IdSchet, true) != turnovers(ListB, IdBook, IdSchet, true) ||
        turnovers(ListA, IdBook, IdSchet, false) != turnovers(ListB, IdBook, IdSchet, false))
        return false;
    sameSchets_.push_back(key);
    return true;
}
