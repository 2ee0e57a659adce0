// The action log, exclusive processes, statements with bound values, the
// module objects created on first use and the services of other subsystems.

#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "trade/core/ShopColumns.h"
#include "core/data/ShopTransaction.h"

#include "core/data/DeadLockMessage.h"
#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "users/User.h"

using namespace shopcolumns;

namespace {

// The committed row of a process: who claimed it last and when.
bool readProcessHolder(TqxSqlConnection& Conn, int IdProcess, std::string& Computer, TDateTime& DateBegin) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL("SELECT * FROM ProcessesList WHERE Id = :IdProcess");
    q.ParamByName("IdProcess") = qx::db::Value(IdProcess);
    q.open();
    if (q.eof()) return false;
    Computer = TrimRight(asText(column(q, "ComputerName")));
    DateBegin = asDateTime(column(q, "DateBegin"));
    return true;
}

} // namespace

bool TShop::ExecSQL(std::string_view SQL, const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    TcsExecSQLQuery q;
    try {
        q.SetSQLConnection(&Connection());
        q.SetSQL(std::string(SQL));
        q.SetParams(Params);
    } catch (const std::exception& e) {
        WriteErrorLog(e.what());
        return false;
    }
    return ExecQuery(&q);
}

TGenId& TShop::idGenerator() {
    if (GenId) return *GenId;
    if (!ownGenId_) {
        ownGenId_ = std::make_unique<TGenId>();
        ownGenId_->DataBaseName = Connection().Name();
    }
    return *ownGenId_;
}

TShopDocService& TShop::Documents() {
    if (!ShopDoc) {
        const auto& make = TradeCoreHooks().MakeDocuments;
        if (!make) throw std::runtime_error("Нет службы документов");
        ownShopDoc_ = make(*this);
        ShopDoc = ownShopDoc_.get();
    }
    return *ShopDoc;
}

TRelationRegistry& TShop::Relation() {
    if (!csRelation) {
        const auto& make = TradeCoreHooks().MakeRelation;
        if (!make) throw std::runtime_error("Нет реестра ссылок на справочники");
        ownRelation_ = make(*this);
        csRelation = ownRelation_.get();
    }
    return *csRelation;
}

// ---------------------------------------------------------------------------
// Exclusive processes

// A claim is two short steps, each in a NO WAIT transaction of its own, so a
// claim never waits for a running holder, whatever the lock-conflict retry
// is set to. First the row takes this workstation's name and start time and
// is committed, so that a later claimant can name the holder; then a second
// transaction writes the row again and stays open: its lock is the claim. A
// claimant that meets the lock fails at once. The lock goes with the
// transaction: released (the row deleted) when the procedure ends, rolled
// back by the server when the workstation dies.
bool TShop::ClaimProcess(int IdProcess, std::string& HolderComputer, TDateTime& HolderDateBegin) {
    HolderComputer.clear();
    HolderDateBegin = TDateTime();
    TqxSqlConnection* conn = nullptr;
    try {
        conn = &Connection();
        if (heldProcesses_.count(IdProcess)) {
            // Running here already: the procedure may not run twice at once either.
            readProcessHolder(*conn, IdProcess, HolderComputer, HolderDateBegin);
            return false;
        }
        const std::string machine = currentMachine();
        const qx::db::Value begin = timeStampValue(TDateTime::now());
        {
            OwnTransaction note(*conn);
            qx::db::Statement st(note.att(),
                                 "UPDATE OR INSERT INTO ProcessesList (Id, ComputerName, DateBegin) "
                                 "VALUES (:Id, :ComputerName, :DateBegin) MATCHING (Id)");
            st.set("Id", IdProcess);
            st.set("ComputerName", machine);
            st.set("DateBegin", begin);
            st.execute(note.tx());
            note.commit();
        }
        // The connection keeps the held transaction, so that it ends with the
        // attachment whatever happens to it.
        OwnTransaction hold(*conn);
        qx::db::Statement st(hold.att(),
                             "UPDATE ProcessesList SET ComputerName = :ComputerName, DateBegin = :DateBegin "
                             "WHERE Id = :Id");
        st.set("Id", IdProcess);
        st.set("ComputerName", machine);
        st.set("DateBegin", begin);
        // No row: another workstation ended its run in between and took the
        // row away; it counts as a claim lost to it.
        if (st.execute(hold.tx()) != 1) throw std::runtime_error("lock conflict on ProcessesList");
        heldProcesses_[IdProcess] = HeldProcess{conn, hold.release()};
        HolderComputer = machine;
        HolderDateBegin = asDateTime(begin);
        return true;
    } catch (...) {
        HolderComputer.clear();
        HolderDateBegin = TDateTime();
        try {
            if (conn) readProcessHolder(*conn, IdProcess, HolderComputer, HolderDateBegin);
        } catch (...) {
            // The holder is unknown: the message names no computer.
        }
        return false;
    }
}

void TShop::ReleaseProcess(int IdProcess) {
    auto it = heldProcesses_.find(IdProcess);
    if (it == heldProcesses_.end()) return;
    const HeldProcess held = it->second;
    heldProcesses_.erase(it);
    TqxSqlConnection& conn = *held.Connection;
    try {
        // A transaction that ended with its attachment has let the row go already.
        if (!conn.InTransaction(held.Desc.TransactionID)) {
            conn.RollbackTrans(held.Desc);
            return;
        }
        qx::db::Statement del(conn.Attachment(), "DELETE FROM ProcessesList WHERE Id = :Id");
        del.set("Id", IdProcess);
        del.execute(conn.Transaction(held.Desc.TransactionID));
        conn.CommitTrans(held.Desc);
    } catch (const std::exception& e) {
        // The row stays; the next claim takes it over.
        WriteErrorLog(e.what());
        conn.RollbackTrans(held.Desc);
    }
}

bool TShop::HoldsProcess(int IdProcess) const { return heldProcesses_.count(IdProcess) > 0; }

TExclusiveProcess::TExclusiveProcess(TShop& Shop, int IdProcess)
    : shop_(Shop), conn_(Shop.Connection()), idProcess_(IdProcess) {
    if (!Shop.ClaimProcess(IdProcess, holderComputer_, holderDateBegin_)) return;
    claimed_ = true;
    try {
        conn_.StartGlobalTransaction();
    } catch (...) {
        shop_.ReleaseProcess(idProcess_);
        claimed_ = false;
        throw;
    }
    open_ = true;
}

TExclusiveProcess::~TExclusiveProcess() {
    if (open_) conn_.RollbackGlobalTransaction();
    if (claimed_) shop_.ReleaseProcess(idProcess_);
}

void TExclusiveProcess::Commit() {
    if (!open_) return;
    open_ = false;
    conn_.CommitGlobalTransaction();
    shop_.ReleaseProcess(idProcess_);
    claimed_ = false;
}

// ---------------------------------------------------------------------------
// Action log

void TShop::InsertBaseAction(int IdAction, int IdRecord, std::string_view Prim, TDateTime DateBegin,
                             TDateTime DateEnd, std::vector<std::string>* Lines, int IdOwnerBase) {
    if (!DoWriteTextProtokolToBase || !Lines) return;
    std::vector<std::string> shortList;
    for (std::string& line : *Lines) {
        if (!line.empty() && line[0] != ' ') line = " " + line;
        if (shortList.size() < 30) shortList.push_back(line);
    }
    std::string prim(Prim);
    int length = 0;
    if (GetFieldLength("BaseAction", "Prim", length) && length > 0) prim = StrLeft(prim, length - 1);
    const std::vector<std::string>& stored = IdAction == 308 && WriteShortProtocol ? shortList : *Lines;
    std::string protocol;
    for (size_t i = 0; i < stored.size(); ++i) protocol += (i ? "\r\n" : "") + stored[i];

    TcsExecSQLQuery q;
    q.SetSQLConnection(&Connection());
    if (IdRecord > 0)
        q.SetSQL("INSERT INTO BaseAction(Id, IdAction, IdRecord, IdUser, ComputerName, DateAction, Prim, Protokol, "
                 "DateBegin, DateEnd, IdOwnerBase)\n"
                 "VALUES (Gen_Id(BASEACTION,1), :IdAction, :IdRecord, :IdUser, :ComputerName, current_timestamp, "
                 ":Prim, :Protokol, :DateBegin, :DateEnd, :IdOwnerBase)");
    else
        q.SetSQL("INSERT INTO BaseAction(Id, IdAction, IdUser, ComputerName, DateAction, Prim, Protokol, DateBegin, "
                 "DateEnd, IdOwnerBase)\n"
                 "VALUES (Gen_Id(BASEACTION,1), :IdAction, :IdUser, :ComputerName, current_timestamp, :Prim, "
                 ":Protokol, :DateBegin, :DateEnd, :IdOwnerBase)");
    q.ParamByName("IdAction") = qx::db::Value(IdAction);
    if (IdRecord > 0) q.ParamByName("IdRecord") = qx::db::Value(IdRecord);
    q.ParamByName("IdUser") = qx::db::Value(currentUserId());
    q.ParamByName("ComputerName") = qx::db::Value(currentMachine());
    q.ParamByName("Prim") = qx::db::Value(prim);
    q.ParamByName("Protokol") = qx::db::Value(protocol);
    q.ParamByName("DateBegin") = timeStampValue(DateBegin);
    q.ParamByName("DateEnd") = timeStampValue(DateEnd);
    q.ParamByName("IdOwnerBase") = qx::db::Value(IdOwnerBase);
    q.ExecSQL();
}

void TShop::WriteBaseAction(int IdAction, std::string_view Prim, TDateTime DateBegin, TDateTime DateEnd,
                            std::vector<std::string>* Lines, int IdOwnerBase) {
    InsertBaseAction(IdAction, 0, Prim, DateBegin, DateEnd, Lines, IdOwnerBase);
}
