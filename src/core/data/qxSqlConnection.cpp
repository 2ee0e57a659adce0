/*
 * Owns one database attachment and the transactions open on it, and keeps a register of living
 * connections for lookup by name. Open attaches and then runs AfterConnect, which by default
 * reserves the statement id and starts the read-only transaction. Transactions are addressed by
 * number: OpenTransactionIds holds the reserved ids and transactions_ the server transactions, and
 * an id may be reserved with nothing running under it. Errors from starting or committing a
 * transaction, or ending the global one, pass through CheckLostConnection, which reconnects when
 * the connection is gone, and are then raised again.
 */
#include "core/data/qxSqlConnection.h"
#include "core/data/ConnectionNames.h"

#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"
#include "platform/db/DbError.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

TqxSqlConnection* MainConnection = nullptr;

namespace {

// Every living named connection, so that queries can find one by name the way
// they found components owned by the application or the main form.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::vector<TqxSqlConnection*>& registry() {
    static std::vector<TqxSqlConnection*> r;
    return r;
}

bool sameText(std::string_view a, std::string_view b) {
    return CompareTextAnsi(a, b) == 0;
}

} // namespace

// Tries the main connection's name, then the registered names in order of creation, and last the
// main database file, which is compared with == and not sameText. The lock covers only the walk;
// the pointer returned is not owned by the caller and is good only while that connection lives.
TqxSqlConnection* FindConnection(std::string_view name) {
    if (MainConnection && sameText(MainConnection->Name(), name)) return MainConnection;
    std::lock_guard lock(registryMutex());
    for (TqxSqlConnection* c : registry())
        if (!c->Name().empty() && sameText(c->Name(), name)) return c;
    // Scripts name the main database by its file (their constant MainDatabaseName).
    if (MainConnection && !name.empty() && MainConnection->Params.database == name) return MainConnection;
    return nullptr;
}

// The main connection comes first. A name that sameText finds already listed is left out, as
// FindConnection would reach only the first connection with it.
std::vector<std::string> ConnectionNames() {
    std::vector<std::string> names;
    if (MainConnection && !MainConnection->Name().empty()) names.push_back(MainConnection->Name());
    std::lock_guard lock(registryMutex());
    for (TqxSqlConnection* c : registry()) {
        if (c == MainConnection || c->Name().empty()) continue;
        if (std::none_of(names.begin(), names.end(), [c](const std::string& n) { return sameText(n, c->Name()); }))
            names.push_back(c->Name());
    }
    return names;
}

// ------------------------------------------------------------------ lifetime

TqxSqlConnection::TqxSqlConnection(std::string name) : name_(std::move(name)) {
    // Replacing this hook also replaces the set-up of the statement and read-only transactions,
    // unless the new one calls InitTransactions too.
    AfterConnect = [](TqxSqlConnection& c) { c.InitTransactions(); };
    std::lock_guard lock(registryMutex());
    registry().push_back(this);
}

TqxSqlConnection::~TqxSqlConnection() {
    {
        // Taken off the register first, so the walk in FindConnection no longer hands out a
        // connection that is being torn down.
        std::lock_guard lock(registryMutex());
        auto& r = registry();
        r.erase(std::remove(r.begin(), r.end(), this), r.end());
    }
    if (MainConnection == this) MainConnection = nullptr;
    try {
        Close();
    } catch (...) {
        // A destructor cannot raise; the engine drops what the attachment held.
    }
    // Datasets still bound to us must not reach back into a dead connection.
    const std::vector<TConnectionDataSet*> list = dataSets_;
    dataSets_.clear();
    for (TConnectionDataSet* ds : list) ds->ConnectionDestroyed();
}

void TqxSqlConnection::SetName(std::string name) { name_ = std::move(name); }

// ---------------------------------------------------------------- connecting

bool TqxSqlConnection::Connected() const { return attachment_ && attachment_->isAttached(); }

void TqxSqlConnection::Open() {
    if (Connected()) return;
    attachment_ = std::make_unique<qx::db::Attachment>(qx::db::Attachment::attach(Params));
    // Raised before the hook runs, so statements prepared on the new attachment carry its number
    // and older ones are dropped by BoundStatement.
    ++generation_;
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            Close();
            throw;
        }
    }
}

// The order matters: datasets close while their transactions still exist, and transactions end
// before the detach. Reserved ids stay in OpenTransactionIds.
void TqxSqlConnection::Close() {
    CloseDataSets();
    EndServerTransactions();
    IsGlobalTransaction = false;
    if (attachment_) {
        attachment_->detach();
        attachment_.reset();
    }
}

std::map<std::string, std::vector<TCatalogueField>, std::less<>>& TqxSqlConnection::CatalogueFieldsCache() {
    const uint64_t schema = qx::db::Attachment::schemaGeneration();
    // Either a reconnect or a schema change empties the cache, and the check runs at each call.
    // Take the map anew rather than keep iterators into it across calls.
    if (catalogueConnect_ != generation_ || catalogueSchema_ != schema) {
        catalogueFields_.clear();
        catalogueConnect_ = generation_;
        catalogueSchema_ = schema;
    }
    return catalogueFields_;
}

qx::db::Attachment& TqxSqlConnection::Attachment() {
    if (!Connected()) throw qx::db::DbError("Соединение с базой данных " + name_ + " не открыто");
    return *attachment_;
}

void TqxSqlConnection::EndServerTransactions() {
    // Rolled back before detaching: the engine refuses to detach an
    // attachment with open transactions.
    for (auto& [id, tx] : transactions_) {
        try {
            tx->rollback();
        } catch (...) {
            // The attachment is detached next, and the engine rolls back what is left.
        }
    }
    transactions_.clear();
}

// ------------------------------------------------------- transaction ids

std::string TqxSqlConnection::FormatTransactionId(uint32_t id) {
    // Padded with zeros so that the order of the texts is the order of the numbers: "000000009"
    // sorts before "000000011", while "9" would sort after "11". FreeTransactionId relies on it.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%09u", id);
    return buf;
}

// Odd ids are for read-write and even ones for read-only transactions; without IsROSupported only
// odd ones are given. With 1, 2 and 5 reserved, read-write gets 3 (5 > 1 + 2) and read-only gets
// 4. The id is only found here, not reserved.
uint32_t TqxSqlConnection::FreeTransactionId(bool ReadOnly) const {
    if (!IsROSupported) ReadOnly = false;
    const long parity = ReadOnly ? 0 : 1;
    // Starts one step below the lowest id, so an empty set gives 1 or 2 and never 0, which stands
    // for no transaction.
    long prev = ReadOnly ? 0 : -1;
    for (const std::string& entry : OpenTransactionIds) {
        const long id = std::stol(entry);
        if (id <= 0 || id % 2 != parity) continue;
        // The first gap is used; the lowest free id is the one after the
        // previous reserved id of this parity.
        if (id > prev + 2) return static_cast<uint32_t>(prev + 2);
        prev = id;
    }
    return static_cast<uint32_t>(prev + 2);
}

// Picks an id and an isolation but reserves nothing: StartTrans or AddTransactionId does that.
// Custom isolation is used for both kinds with a driver that is not built in, but with the
// built-in one for read-only transactions alone.
void TqxSqlConnection::FillTransDesc(bool ReadOnly, TTransactionDesc& Desc) const {
    if (!IsROSupported) ReadOnly = false;
    Desc = TTransactionDesc{};
    Desc.TransactionID = FreeTransactionId(ReadOnly);
    if (IsCustomSupported && !IsBuiltInDriver) {
        Desc.IsolationLevel = TransIsolationCustom;
        Desc.CustomIsolation =
            (ReadOnly ? CustomIsolationReadOnly : CustomIsolationReadWrite) + CustomIsolationCommon;
    } else if (IsCustomSupported && IsBuiltInDriver && ReadOnly) {
        Desc.IsolationLevel = TransIsolationCustom;
        Desc.CustomIsolation = CustomIsolationReadOnly;
    } else {
        Desc.IsolationLevel = TransIsolationReadCommitted;
    }
}

void TqxSqlConnection::AddTransactionId(uint32_t Id) { OpenTransactionIds.insert(FormatTransactionId(Id)); }

void TqxSqlConnection::RemoveTransactionId(uint32_t Id) { OpenTransactionIds.erase(FormatTransactionId(Id)); }

bool TqxSqlConnection::IsTransactionIdReserved(uint32_t Id) const {
    return OpenTransactionIds.count(FormatTransactionId(Id)) != 0;
}

qx::db::TransactionOptions TqxSqlConnection::OptionsFor(const TTransactionDesc& Desc) const {
    qx::db::TransactionOptions o;
    o.readOnly = Desc.IsolationLevel == TransIsolationCustom &&
                 (Desc.CustomIsolation & CustomIsolationReadOnly) != 0;
    o.isolation = qx::db::TransactionOptions::Isolation::ReadCommitted;
    // Readers get the last committed version of a row that another transaction has changed,
    // instead of a conflict.
    o.recordVersion = true;
    // A lock conflict must come back at once: the program waits it out itself.
    o.wait = false;
    return o;
}

// ------------------------------------------------------- server transactions

bool TqxSqlConnection::InTransaction(uint32_t Id) const {
    auto it = transactions_.find(Id);
    return it != transactions_.end() && it->second->isActive();
}

qx::db::Transaction& TqxSqlConnection::Transaction(uint32_t Id) {
    auto it = transactions_.find(Id);
    if (it == transactions_.end() || !it->second->isActive())
        throw qx::db::DbError("Транзакция " + std::to_string(Id) + " не активна");
    return *it->second;
}

void TqxSqlConnection::StartTrans(const TTransactionDesc& Desc) {
    // Open reaches StartTrans again through InitTransactions for the read-only transaction; the
    // recursion stops there because the attachment is already set.
    if (!Connected()) Open();
    if (InTransaction(Desc.TransactionID))
        throw qx::db::DbError("Транзакция " + std::to_string(Desc.TransactionID) + " уже активна");
    AddTransactionId(Desc.TransactionID);
    try {
        transactions_[Desc.TransactionID] =
            std::make_unique<qx::db::Transaction>(*attachment_, OptionsFor(Desc));
    } catch (const std::exception& e) {
        // No empty entry may stay behind, since InTransaction follows the pointer without a null
        // check.
        transactions_.erase(Desc.TransactionID);
        CheckLostConnection(e);
        throw;
    }
}

// Uses the reserved statement id unless a statement is already running under it; then the next
// free odd id serves. With 1 running and 2 held by the read-only transaction, this one gets 3. The
// caller ends it with the returned descriptor.
TTransactionDesc TqxSqlConnection::StartStatementTransaction() {
    TTransactionDesc desc;
    if (InTransaction(StatementTransDesc.TransactionID))
        FillTransDesc(false, desc);
    else
        desc = StatementTransDesc;
    StartTrans(desc);
    return desc;
}

void TqxSqlConnection::CommitTrans(const TTransactionDesc& Desc) {
    const uint32_t id = Desc.TransactionID;
    if (!IsTransactionIdReserved(id)) return;
    auto it = transactions_.find(id);
    if (it != transactions_.end()) {
        std::unique_ptr<qx::db::Transaction> tx = std::move(it->second);
        transactions_.erase(it);
        try {
            if (tx->isActive()) tx->commit();
        } catch (const std::exception& e) {
            // A failed commit is a failure, also when the connection was
            // lost: the connection is made usable again and the caller redoes
            // its work. (The engine rolled the transaction back.)
            if (id != StatementTransDesc.TransactionID) RemoveTransactionId(id);
            CheckLostConnection(e);
            throw;
        }
    }
    if (id != StatementTransDesc.TransactionID) RemoveTransactionId(id);
}

// Unlike CommitTrans this logs a failure of the server call instead of raising it, so it can run
// inside a handler without hiding the first error. With the connection gone, the entry is just
// dropped.
void TqxSqlConnection::RollbackTrans(const TTransactionDesc& Desc) {
    const uint32_t id = Desc.TransactionID;
    auto it = transactions_.find(id);
    if (it != transactions_.end()) {
        std::unique_ptr<qx::db::Transaction> tx = std::move(it->second);
        transactions_.erase(it);
        if (Connected()) {
            try {
                tx->rollback();
            } catch (...) {
                LogSwallowedError("the rollback of a transaction");
            }
        }
    }
    if (id != StatementTransDesc.TransactionID) RemoveTransactionId(id);
}

// -------------------------------------------------------- global transaction

void TqxSqlConnection::StartGlobalTransaction() {
    if (IsGlobalTransaction) throw qx::db::DbError("Глобальная транзакция уже открыта");
    // The id is chosen once and used again for later global transactions until a reset or a lost
    // connection sets it to 0. With 1 and 2 reserved at connect it becomes 3.
    if (GlobalTransDesc.TransactionID == 0) {
        GlobalTransDesc = TTransactionDesc{};
        GlobalTransDesc.TransactionID = FreeTransactionId(false);
        if (IsCustomSupported && !IsBuiltInDriver) {
            GlobalTransDesc.IsolationLevel = TransIsolationCustom;
            GlobalTransDesc.CustomIsolation = CustomIsolationReadWrite + CustomIsolationCommon;
        } else {
            GlobalTransDesc.IsolationLevel = TransIsolationReadCommitted;
        }
        AddTransactionId(GlobalTransDesc.TransactionID);
    }
    StartTrans(GlobalTransDesc);
    IsGlobalTransaction = true;
}

void TqxSqlConnection::CommitGlobalTransaction() { EndGlobalTransaction(true); }

void TqxSqlConnection::RollbackGlobalTransaction() { EndGlobalTransaction(false); }

// The global transaction is over whether its end succeeds or not: its data
// sets are closed and a lost connection is noted before the error goes on.
void TqxSqlConnection::EndGlobalTransaction(bool Commit) {
    const uint32_t id = GlobalTransDesc.TransactionID;
    auto it = transactions_.find(id);
    if (!IsGlobalTransaction || it == transactions_.end())
        throw qx::db::DbError("Глобальная транзакция не открыта");
    std::unique_ptr<qx::db::Transaction> tx = std::move(it->second);
    transactions_.erase(it);
    try {
        if (Commit)
            tx->commit();
        else
            tx->rollback();
    } catch (const std::exception& e) {
        CloseTransactionDataSets(id);
        IsGlobalTransaction = false;
        CheckLostConnection(e);
        throw;
    }
    // The id is not removed from OpenTransactionIds; it stays reserved for the next global
    // transaction.
    CloseTransactionDataSets(id);
    IsGlobalTransaction = false;
}

// ------------------------------------------------------------ connect hook

void TqxSqlConnection::InitTransactions() {
    // The statement id has to be reserved before the read-only one is sought: without
    // IsROSupported both are odd, and on a first connect both would come out as 1. Nothing is
    // started under it here.
    FillTransDesc(false, StatementTransDesc);
    AddTransactionId(StatementTransDesc.TransactionID);

    ReadOnlyTransDesc = TTransactionDesc{};
    ReadOnlyTransDesc.TransactionID = FreeTransactionId(true);
    AddTransactionId(ReadOnlyTransDesc.TransactionID);
    if (IsCustomSupported && !IsBuiltInDriver) {
        ReadOnlyTransDesc.IsolationLevel = TransIsolationCustom;
        ReadOnlyTransDesc.CustomIsolation = CustomIsolationReadOnly + CustomIsolationCommon;
    } else if (IsCustomSupported && IsBuiltInDriver) {
        ReadOnlyTransDesc.IsolationLevel = TransIsolationCustom;
        ReadOnlyTransDesc.CustomIsolation = CustomIsolationReadOnly;
    } else {
        ReadOnlyTransDesc.IsolationLevel = TransIsolationReadCommitted;
    }
    StartTrans(ReadOnlyTransDesc);
}

void TqxSqlConnection::ResetTransactions() {
    OpenTransactionIds.clear();
    GlobalTransDesc.TransactionID = 0;
    StatementTransDesc.TransactionID = 0;
    ReadOnlyTransDesc.TransactionID = 0;
}

// ----------------------------------------------------------------- datasets

void TqxSqlConnection::RegisterDataSet(TConnectionDataSet* ds) {
    if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end()) dataSets_.push_back(ds);
}

void TqxSqlConnection::UnregisterDataSet(TConnectionDataSet* ds) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

void TqxSqlConnection::CloseDataSets() {
    // A copy: closing may unregister.
    const std::vector<TConnectionDataSet*> list = dataSets_;
    for (TConnectionDataSet* ds : list) {
        // Closing one dataset may have unregistered another, whose pointer must then not be used.
        if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end()) continue;
        try {
            if (ds->IsActive()) ds->CloseDataSet();
        } catch (...) {
            LogSwallowedError("the close of a dataset of the connection");
        }
    }
}

void TqxSqlConnection::CloseTransactionDataSets(uint32_t Id) {
    if (Id == 0) return;
    const std::vector<TConnectionDataSet*> list = dataSets_;
    for (TConnectionDataSet* ds : list) {
        if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end()) continue;
        if (!ds->IsActive()) continue;
        // Datasets that close with their transaction are closed if bound to this one. The other
        // active ones stay open and are written to the error log, whatever their level.
        if (ds->ClosesWithTransaction()) {
            if (ds->BoundTransactionLevel() == Id) ds->CloseDataSet();
            continue;
        }
        try {
            WriteErrorLog("******************" + NowToStr());
            WriteErrorLog("Незавершенный DataSet " + ds->ClassName());
            const std::string sql = ds->LoggedSqlText();
            if (!sql.empty()) WriteErrorLog(sql);
        } catch (...) {
            // The error log itself cannot be written: there is nowhere else to tell.
        }
    }
}

// ---------------------------------------------------------- lost connection

bool TqxSqlConnection::IsLostConnectionError(const std::exception& e) {
    // The driver's own verdict comes first; other exceptions are judged by their text, which is
    // upper-cased, so phrases listed here must be in capitals.
    if (auto* db = dynamic_cast<const qx::db::DbError*>(&e); db && db->isLostConnection()) return true;
    const std::string text = UpperCaseRus(e.what());
    for (const char* phrase : {"ERROR WRITING DATA TO THE CONNECTION",
                               "<DB_RESTAURANTQUEUE: THERE IS NO ACTIVE TRANSACTION>",
                               "UNABLE TO COMPLETE NETWORK REQUEST TO HOST"})
        if (text.find(phrase) != std::string::npos) return true;
    return false;
}

void TqxSqlConnection::RecoverLostConnection() {
    ++lost_;
    const std::string keep = FormatTransactionId(StatementTransDesc.TransactionID);
    for (auto it = OpenTransactionIds.begin(); it != OpenTransactionIds.end();) {
        // All ids but the statement id and a zero entry become free, since the transactions under
        // them died with the attachment.
        if (*it == keep || std::stol(*it) == 0) ++it;
        else it = OpenTransactionIds.erase(it);
    }
    // The global transaction died with the attachment; its id may go to
    // another transaction now, so the next global one takes a fresh id.
    GlobalTransDesc.TransactionID = 0;
    Close();
    try {
        Open();
    } catch (...) {
        // Still unreachable: the next query connects again.
    }
    // Close has done this once; this pass reaches datasets that became active while the connection
    // was opened again.
    CloseDataSets();
}

// Called from catch blocks just before the error is raised again, so nothing may escape from here
// and take its place. Errors of another kind return at once.
void TqxSqlConnection::CheckLostConnection(const std::exception& e) noexcept {
    if (!IsLostConnectionError(e)) return;
    try {
        RecoverLostConnection();
    } catch (...) {
        LogSwallowedError("the recovery of the lost connection");
    }
}
