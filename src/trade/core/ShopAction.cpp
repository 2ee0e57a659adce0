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

bool TShop::ClaimProcess(int IdProcess, std::string& HolderComputer, TDateTime& HolderDateBegin) {
    HolderComputer.clear();
    HolderDateBegin = TDateTime();
    try {
        TqxSqlConnection& conn = Connection();
        // Committed rows only: a holder that is running shows its claim.
        const bool found = readProcessHolder(conn, IdProcess, HolderComputer, HolderDateBegin);
        // A running holder keeps the row locked: the write fails at once.
        OwnTransaction t(conn);
        qx::db::Statement st(t.att(), found ? "UPDATE ProcessesList SET ComputerName = :ComputerName, "
                                              "DateBegin = :DateBegin WHERE Id = :Id"
                                            : "INSERT INTO ProcessesList (Id, ComputerName, DateBegin) "
                                              "VALUES (:Id, :ComputerName, :DateBegin)");
        st.set("Id", IdProcess);
        st.set("ComputerName", currentMachine());
        st.set("DateBegin", timeStampValue(TDateTime::now()));
        st.execute(t.tx());
        t.commit();
        return true;
    } catch (...) {
        return false;
    }
}

TExclusiveProcess::TExclusiveProcess(TShop& Shop, int IdProcess) : conn_(Shop.Connection()) {
    if (!Shop.ClaimProcess(IdProcess, holderComputer_, holderDateBegin_)) return;
    conn_.StartGlobalTransaction();
    open_ = true;
    try {
        qx::db::Statement del(conn_.Attachment(), "DELETE FROM ProcessesList WHERE  Id = :Id");
        del.set("Id", IdProcess);
        del.execute(conn_.Transaction(conn_.GlobalTransDesc.TransactionID));
        claimed_ = true;
    } catch (const std::exception& e) {
        conn_.RollbackGlobalTransaction();
        open_ = false;
        // Another workstation claimed the process just before us and holds it now.
        if (!IsLockConflict(e)) throw;
        readProcessHolder(conn_, IdProcess, holderComputer_, holderDateBegin_);
    }
}

TExclusiveProcess::~TExclusiveProcess() {
    if (open_) conn_.RollbackGlobalTransaction();
}

void TExclusiveProcess::Commit() {
    if (!open_) return;
    open_ = false;
    conn_.CommitGlobalTransaction();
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
