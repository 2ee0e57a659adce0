/*
 * Keeps a database row for a receipt being printed, with the register's receipt number from before
 * it, so that an interrupted print can be judged later. Comparing that number with the register's
 * present one tells whether the receipt was closed. Rows are added, marked unknown or removed by
 * Id, and found again by document or by print job. The functions work inside the caller's
 * transaction and leave the commit to the caller.
 */
#include "equipment/KkmReceiptState.h"

#include "core/data/StrProc.h"
#include "equipment/csCash.h"
#include "platform/db/FieldReaders.h"

namespace {

using qx::db::Value;

// The order is fixed: first() reads these columns by position, from 0 for Id to 8 for Note.
constexpr const char* kColumns =
    "Id, IdMain, IdPrintQueue, ComputerName, NumberBefore, Summa, State, DateBegin, Note FROM KKM_ReceiptState";

// Where is a column name joined into the SQL text, so it must be a constant from this code; the
// value goes in as a parameter. When several rows match, the one with the highest Id wins.
std::optional<TKkmReceiptState> first(qx::db::Attachment& Att, qx::db::Transaction& Tx, const std::string& Where,
                                      int Id) {
    qx::db::Statement st(Att, std::string("SELECT ") + kColumns + " WHERE " + Where + " = :Id ORDER BY Id DESC");
    st.set("Id", Value(Id));
    qx::db::Cursor c = st.open(Tx);
    if (!c.next()) return std::nullopt;
    auto text = [&](size_t i) { return c[i].isNull() ? std::string() : Trim(c[i].asString()); };
    TKkmReceiptState r;
    r.Id = qx::db::intOf(c[0]);
    r.IdMain = qx::db::intOf(c[1]);
    r.IdPrintQueue = qx::db::intOf(c[2]);
    r.ComputerName = text(3);
    r.NumberBefore = text(4);
    r.Summa = c[5].isNull() ? Currency() : Currency::fromRaw(c[5].asScaled4());
    r.State = text(6);
    r.DateBegin = c[7].isNull() ? TDateTime() : c[7].asDateTime();
    r.Note = text(8);
    return r;
}

} // namespace

// An empty result means the number could not be learned, which ReceiptFate turns into Unknown.
// Exceptions do not leave this function; their text is kept in LastError.
std::string RegisterReceiptNumber(TcsCash& Cash) {
    try {
        // The status first: a register that does not answer tells no number
        // (a driver may keep the last one it read).
        if (!Cash.GetConnected()) Cash.SetConnected(true);
        // Connecting can fail without an exception, so the state is read again.
        if (!Cash.GetConnected()) return {};
        const int status = Cash.GetStatus();
        // SP101-FRK answers its state there and its result apart.
        if (Cash.Kind == 5 ? Cash.SP101Result != 0 : status != 0) return {};
        return Trim(Cash.GetCheckNumber());
    } catch (const std::exception& e) {
        Cash.LastError = e.what();
        return {};
    }
}

// Numbers are compared as text after trimming: "41 " and "41" give NotClosed, "41" and "42" give
// Closed. A missing number on either side proves nothing, hence Unknown.
TReceiptFate ReceiptFate(const std::string& NumberBefore, const std::string& NumberNow) {
    if (Trim(NumberBefore).empty() || Trim(NumberNow).empty()) return TReceiptFate::Unknown;
    return Trim(NumberBefore) == Trim(NumberNow) ? TReceiptFate::NotClosed : TReceiptFate::Closed;
}

TReceiptFate ReceiptFateNow(TcsCash& Cash, const std::string& NumberBefore) {
    // Without an earlier number the answer is already settled, so the register is not bothered.
    if (Trim(NumberBefore).empty()) return TReceiptFate::Unknown;
    return ReceiptFate(NumberBefore, RegisterReceiptNumber(Cash));
}

// The database supplies the Id and the start time; those in Row are ignored. Returns the new Id,
// or 0 when the insert gave no row back.
int AddKkmReceiptState(qx::db::Attachment& Att, qx::db::Transaction& Tx, const TKkmReceiptState& Row) {
    qx::db::Statement st(Att,
                         "INSERT INTO KKM_ReceiptState (Id, IdMain, IdPrintQueue, ComputerName, NumberBefore, Summa, State, "
                         "DateBegin, Note) VALUES (GEN_ID(KKM_RECEIPTSTATE, 1), :IdMain, :IdPrintQueue, :ComputerName, "
                         ":NumberBefore, :Summa, :State, CURRENT_TIMESTAMP, :Note) RETURNING Id");
    st.set("IdMain", Value(Row.IdMain));
    st.set("IdPrintQueue", Value(Row.IdPrintQueue));
    // Texts are cut to the column widths of kkmReceiptStateSchema (100, 20 and 250), since a
    // longer one would make the insert fail.
    st.set("ComputerName", Value(StrLeft(Row.ComputerName, 100)));
    st.set("NumberBefore", Value(StrLeft(Row.NumberBefore, 20)));
    st.set("Summa", Value(Row.Summa));
    st.set("State", Value(Row.State.empty() ? std::string(kReceiptInProgress) : Row.State));
    st.set("Note", Value(StrLeft(Row.Note, 250)));
    st.execute(Tx);
    return st.outputRow().empty() ? 0 : qx::db::intOf(st.outputRow()[0]);
}

// Keeps the row and its NumberBefore, so the receipt can still be found and compared; only the
// state and note change.
void MarkKkmReceiptUnknown(qx::db::Attachment& Att, qx::db::Transaction& Tx, int Id, const std::string& Note) {
    qx::db::Statement st(Att, "UPDATE KKM_ReceiptState SET State = :State, Note = :Note WHERE Id = :Id");
    st.set("State", Value(std::string(kReceiptStateUnknown)));
    st.set("Note", Value(StrLeft(Note, 250)));
    st.set("Id", Value(Id));
    st.execute(Tx);
}

void RemoveKkmReceiptState(qx::db::Attachment& Att, qx::db::Transaction& Tx, int Id) {
    qx::db::Statement st(Att, "DELETE FROM KKM_ReceiptState WHERE Id = :Id");
    st.set("Id", Value(Id));
    st.execute(Tx);
}

std::optional<TKkmReceiptState> KkmReceiptStateOfDoc(qx::db::Attachment& Att, qx::db::Transaction& Tx, int IdMain) {
    // A row may be stored with 0 for a missing document, and searching for 0 would return some
    // unrelated receipt.
    if (IdMain <= 0) return std::nullopt;
    return first(Att, Tx, "IdMain", IdMain);
}

std::optional<TKkmReceiptState> KkmReceiptStateOfJob(qx::db::Attachment& Att, qx::db::Transaction& Tx,
                                                     int IdPrintQueue) {
    // The same guard for receipts printed outside the queue.
    if (IdPrintQueue <= 0) return std::nullopt;
    return first(Att, Tx, "IdPrintQueue", IdPrintQueue);
}

namespace schema {

// Widths here and the StrLeft limits in the writing functions must be changed together. The two
// indexes serve the searches by document and by job.
Unit kkmReceiptStateSchema() {
    Unit u;
    u.name = "equipment";
    u.tables.push_back({"KKM_RECEIPTSTATE",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdMain", "INTEGER"},
                         {"IdPrintQueue", "INTEGER"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"NumberBefore", "VARCHAR(20)"},
                         // Not the money domain: the print server's database may
                         // hold only the queue's tables.
                         {"Summa", "NUMERIC(18, 4)"},
                         {"State", "VARCHAR(60)"},
                         {"DateBegin", "TIMESTAMP"},
                         {"Note", "VARCHAR(250)"}},
                        "Id"});
    u.generators.push_back({"KKM_RECEIPTSTATE", "KKM_RECEIPTSTATE"});
    u.indexes.push_back({"KKM_RECEIPTSTATE_IDMAIN", "KKM_RECEIPTSTATE", "IdMain", false});
    u.indexes.push_back({"KKM_RECEIPTSTATE_JOB", "KKM_RECEIPTSTATE", "IdPrintQueue", false});
    return u;
}

} // namespace schema
