// Record locks of TShop: rows of EditedRecord.
//
// A row tells who holds a record and since when; the holder keeps the row
// locked by an open transaction of its own. Whether a lock is alive is asked
// of the engine: another workstation updates the row without waiting, which
// fails while the holder's transaction runs. A row nobody holds any more (its
// workstation stopped or lost the connection) counts as free and is removed
// by the next workstation that wants the record. A living lock can only be
// released by its holder.

#include "trade/core/ShopLock.h"
#include "trade/core/ShopColumns.h"
#include "core/data/ShopTransaction.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/DeadLockMessage.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "platform/db/DbError.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "users/User.h"

namespace {

const std::string kLockLogStars = "******************";

struct LockRow {
    bool found = false;
    int lockId = 0;
    std::string machine, userName;
    TDateTime dateLock;
};

using shopcolumns::asDateTime;
using shopcolumns::timeStampValue;

// The lock row was deleted by a transaction that ended while ours touched
// it: its holder released it, so nobody holds the record any more.
bool rowWentAway(const std::exception& e) {
    return std::string_view(e.what()).find("erased record") != std::string_view::npos;
}

} // namespace

std::string TShop::LockText(std::string_view UpperTableName) {
    return UpperTableName == "MAIN" || UpperTableName == "DOCPRICE" ? "Документ открыт" : "Запись заблокирована";
}

int TShop::currentUserId() const { return User ? User->UserId : 0; }

std::string TShop::currentMachine() const { return User ? User->ComputerName : ComputerName; }

bool TShop::HoldsLock(std::string_view TableName, int IdRecord) const {
    return heldLocks_.count({UpperCaseRus(TableName), IdRecord}) > 0;
}

namespace {

LockRow readLockRow(TqxSqlConnection& conn, std::unique_ptr<TcsViewQuery>& query, const std::string& name,
                    int idRecord) {
    if (!query) {
        query = std::make_unique<TcsViewQuery>();
        query->SetSQL("SELECT EditedRecord.IdMachine, EditedRecord.DateLock, EditedRecord.LockId, Users.UserName\n"
                      "  FROM EditedRecord LEFT OUTER JOIN Users ON EditedRecord.IdUser = Users.Id\n"
                      "WHERE IdRecord = :IdRecord AND TableName = :TableName");
    }
    query->SetSQLConnection(&conn);
    query->close();
    query->ParamByName("IdRecord") = qx::db::Value(idRecord);
    query->ParamByName("TableName") = qx::db::Value(name);
    query->open();
    LockRow row;
    if (!query->eof()) {
        row.found = true;
        row.machine = TrimRight(query->fieldByName("IdMachine").asString());
        row.userName = TrimRight(query->fieldByName("UserName").asString());
        row.dateLock = asDateTime(query->fieldByName("DateLock").value());
        const qx::db::Field& lockId = query->fieldByName("LockId");
        row.lockId = lockId.isNull() ? 0 : lockId.asInteger();
    }
    query->close();
    return row;
}

} // namespace

bool TShop::holderAlive(const std::string& Name, int IdRecord) {
    TqxSqlConnection& conn = Connection();
    OwnTransaction t(conn);
    try {
        qx::db::Statement touch(t.att(), "UPDATE EditedRecord SET LockId = LockId "
                                         "WHERE TableName = :TableName AND IdRecord = :IdRecord");
        touch.set("TableName", Name);
        touch.set("IdRecord", IdRecord);
        if (touch.execute(t.tx()) > 0) {
            // Nobody holds the row: its holder is gone, and the row with it.
            qx::db::Statement del(t.att(),
                                  "DELETE FROM EditedRecord WHERE TableName = :TableName AND IdRecord = :IdRecord");
            del.set("TableName", Name);
            del.set("IdRecord", IdRecord);
            del.execute(t.tx());
            t.commit();
        }
        return false;
    } catch (const std::exception& e) {
        if (rowWentAway(e)) return false;
        if (IsLockConflict(e)) return true;
        throw;
    }
}

bool TShop::insertAndHold(const std::string& Name, int IdRecord, int IsStatus, TDateTime Now) {
    TqxSqlConnection& conn = Connection();
    int lockId = 0;
    if (GenId) {
        lockId = GenId->NextId("EDITEDRECORD");
    } else {
        TGenId gen;
        gen.DataBaseName = conn.Name();
        lockId = gen.NextId("EDITEDRECORD");
    }
    {
        OwnTransaction t(conn);
        qx::db::Statement ins(t.att(),
                              "INSERT INTO EditedRecord (TableName, IdRecord, IdUser, IdMachine, DateLock, IsStatus, "
                              "LockId)\nVALUES (:TableName, :IdRecord, :IdUser, :IdMachine, :DateLock, :IsStatus, "
                              ":LockId)");
        ins.set("TableName", Name);
        ins.set("IdRecord", IdRecord);
        ins.set("IdUser", currentUserId());
        ins.set("IdMachine", currentMachine());
        ins.set("DateLock", timeStampValue(Now));
        ins.set("IsStatus", IsStatus);
        ins.set("LockId", lockId);
        if (ins.execute(t.tx()) != 1) return false;
        t.commit();
    }
    // From here the row is ours as long as this transaction runs.
    OwnTransaction hold(conn);
    try {
        qx::db::Statement touch(hold.att(), "UPDATE EditedRecord SET LockId = LockId WHERE TableName = :TableName "
                                            "AND IdRecord = :IdRecord AND LockId = :LockId");
        touch.set("TableName", Name);
        touch.set("IdRecord", IdRecord);
        touch.set("LockId", lockId);
        if (touch.execute(hold.tx()) != 1) return false;
    } catch (const std::exception& e) {
        if (IsLockConflict(e) || rowWentAway(e)) return false;
        throw;
    }
    auto held = std::make_unique<HeldLock>();
    held->LockId = lockId;
    held->Generation = conn.ConnectGeneration();
    held->Desc = hold.release();
    heldLocks_[{Name, IdRecord}] = std::move(held);
    return true;
}

bool TShop::ClaimRecord(std::string_view TableName, int IdRecord, std::string& Error) {
    Error.clear();
    const std::string name = UpperCaseRus(TableName);
    TqxSqlConnection& conn = Connection();
    try {
        OwnTransaction hold(conn);
        qx::db::Statement claim(hold.att(), "INSERT INTO EditedRecord (TableName, IdRecord, IdUser, IdMachine, DateLock, "
                                            "IsStatus, LockId) VALUES (:TableName, :IdRecord, :IdUser, :IdMachine, "
                                            "CURRENT_TIMESTAMP, 0, 0)");
        claim.set("TableName", name);
        claim.set("IdRecord", IdRecord);
        claim.set("IdUser", currentUserId());
        claim.set("IdMachine", StrLeft(currentMachine(), 100));
        try {
            claim.execute(hold.tx());
        } catch (const qx::db::DbError& e) {
            if (e.isLockConflict() || e.isUniqueViolation()) return false;
            throw;
        }
        auto held = std::make_unique<HeldLock>();
        held->Generation = conn.ConnectGeneration();
        held->Desc = hold.release();
        heldLocks_[{name, IdRecord}] = std::move(held);
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

std::shared_ptr<void> TShop::ClaimValue(std::string_view TableName, std::string_view Value, std::string& Error) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : Value) h = (h ^ c) * 16777619u;
    const int key = static_cast<int>(h & 0x7fffffffu);
    if (!ClaimRecord(TableName, key, Error)) return nullptr;
    return std::shared_ptr<void>(new int(key), [this, table = std::string(TableName)](void* Held) {
        const int claimed = *static_cast<int*>(Held);
        delete static_cast<int*>(Held);
        ReleaseClaim(table, claimed);
    });
}

void TShop::ReleaseClaim(std::string_view TableName, int IdRecord) {
    try {
        releaseHeld(UpperCaseRus(TableName), IdRecord);
    } catch (const std::exception&) {
        LogSwallowedError("the end of a claim of a record");
    }
}

void TShop::releaseHeld(const std::string& Name, int IdRecord) {
    auto it = heldLocks_.find({Name, IdRecord});
    if (it == heldLocks_.end()) return;
    const std::unique_ptr<HeldLock> held = std::move(it->second);
    heldLocks_.erase(it);
    TqxSqlConnection& conn = Connection();
    // Without the connection the lock has ended with it; the row that may be
    // left is free for the next workstation.
    if (!conn.Connected()) return;
    if (held->LockId == 0) {
        // A claim: its row was never committed, the rollback takes it away.
        // On a connection made anew it went with the old one.
        if (conn.ConnectGeneration() == held->Generation && conn.InTransaction(held->Desc.TransactionID))
            conn.RollbackTrans(held->Desc);
        return;
    }
    if (conn.ConnectGeneration() == held->Generation &&
        conn.InTransaction(held->Desc.TransactionID)) {
        try {
            qx::db::Statement del(conn.Attachment(), "DELETE FROM EditedRecord WHERE TableName = :TableName "
                                                     "AND IdRecord = :IdRecord AND LockId = :LockId");
            del.set("TableName", Name);
            del.set("IdRecord", IdRecord);
            del.set("LockId", held->LockId);
            del.execute(conn.Transaction(held->Desc.TransactionID));
            conn.CommitTrans(held->Desc);
            return;
        } catch (...) {
            conn.RollbackTrans(held->Desc);
            throw;
        }
    }
    // The connection was made anew meanwhile: the row, if still there, is
    // held by nobody; remove it when it is still ours.
    OwnTransaction t(conn);
    qx::db::Statement del(t.att(), "DELETE FROM EditedRecord WHERE TableName = :TableName "
                                   "AND IdRecord = :IdRecord AND LockId = :LockId");
    del.set("TableName", Name);
    del.set("IdRecord", IdRecord);
    del.set("LockId", held->LockId);
    del.execute(t.tx());
    t.commit();
}

bool TShop::LockDoc(std::string_view TableName, int IdRecord, bool ShowMessage, int IsStatus) {
    const std::string name = UpperCaseRus(TableName);
    const std::string text = LockText(name);
    TqxSqlConnection& conn = Connection();

    LockRow row;
    bool held = false;
    try {
        row = readLockRow(conn, lockQuery_, name, IdRecord);
        held = row.found && (HoldsLock(name, IdRecord) || holderAlive(name, IdRecord));
    } catch (...) {
        // Whether the record is free could not be told: it is not taken.
        if (ShowMessage) ReportError("TShop", "LockDoc", "", false);
        return false;
    }
    if (held) {
        if (ShowMessage)
            ShowInfo(text + " пользователем '" + row.userName + "' на компьютере '" + row.machine + "' " +
                     FormatDateTime("dd.mm.yyyy hh:nn:ss", row.dateLock));
        return false;
    }

    const TDateTime now = TDateTime::now();
    bool taken = false;
    for (int attempt = 0; attempt <= LockRetries && !taken; ++attempt) {
        try {
            taken = insertAndHold(name, IdRecord, IsStatus, now);
            if (!taken) break;  // another workstation was quicker
        } catch (...) {
            if (ShowMessage) ReportError("TShop", "LockDoc", "", false);
        }
    }
    if (!taken && ShowMessage) ShowInfo("Не удается заблокировать запись");
    return taken;
}

void TShop::UnLockDoc(std::string_view TableName, int IdRecord) {
    const std::string name = UpperCaseRus(TableName);
    const std::string text = LockText(name);
    TqxSqlConnection& conn = Connection();
    // The lock this workstation gave up: a row found afterwards under another
    // lock id is a new lock of another workstation, not ours left behind.
    int releasedLockId = 0;
    try {
        if (HoldsLock(name, IdRecord)) {
            releasedLockId = heldLocks_.at({name, IdRecord})->LockId;
            releaseHeld(name, IdRecord);
        } else {
            const LockRow row = readLockRow(conn, lockQuery_, name, IdRecord);
            if (row.found && !holderAlive(name, IdRecord) && User)
                User->WriteDocAction(0, IdRecord, 0, name,
                                     "Снята блокировка (" + row.userName + ", " + row.machine + ", " +
                                         FormatDateTime("dd.mm.yyyy hh:nn:ss", row.dateLock) + ")",
                                     0);
        }
    } catch (...) {
        ReportError("TShop", "LockDoc",
                    "Удаление блокировки по записи (" + name + ", ID=" + std::to_string(IdRecord) + ")", true);
    }
    try {
        const LockRow left = readLockRow(conn, lockQuery_, name, IdRecord);
        if (left.found && (releasedLockId == 0 || left.lockId == releasedLockId)) {
            ShowError("Не удается разблокировать документ");
            WriteErrorLog(kLockLogStars + NowToStr());
            WriteErrorLog(ComputerName + "  Не удается разблокировать " + text + ". ID = " + std::to_string(IdRecord) +
                          "(" + name + ")");
        }
    } catch (...) {
        ReportError("TShop", "UnLockDoc", "", false);
    }
}
