#pragma once

// One statement of a longer unit of work run again while another
// workstation holds the rows it changes: a lock or update conflict, or a
// deadlock, comes back at once (transactions do not wait), and the holder
// usually commits within milliseconds. A failed statement is undone alone,
// so running it again inside the same transaction is safe. Bounded: after
// the last attempt the conflict is raised to the caller, who rolls the
// unit of work back.
//
//   const int64_t rows = RetryOnLockConflict([&] { return update.ExecSQL(); });
//
// A row held for more than a moment may be held by a workstation that
// died: its lock goes only once somebody waits for it (the engine looks
// whether a lock's holder still lives only for a request that waits; one
// that does not wait is refused at once, dead holder or not). Given the
// row, the statement waits for it once, bounded, after its first few
// attempts, and then goes on with the attempts above:
//
//   RetryOnLockConflict(conn.Attachment(),
//                       {"SELECT Id FROM Kart WHERE IdLabel = :IdLabel AND IdSection = :IdSection WITH LOCK",
//                        {{"IdLabel", idLabel}, {"IdSection", idSection}}},
//                       [&] { return update.ExecSQL(); });

#include "core/data/CommonSql.h"
#include "core/data/DeadLockMessage.h"

#include <chrono>
#include <exception>
#include <string>
#include <thread>

namespace qx::db {
class Attachment;
}

// Attempts in all; the pauses between them grow by 20 ms, about 4 s in all.
inline constexpr int kStatementConflictAttempts = 20;
// Attempts before the wait for a row that may be held by a workstation that
// died (about 0.3 s): a living holder has usually committed by then.
inline constexpr int kAttemptsBeforeTheWait = 5;

template <class Statement>
auto RetryOnLockConflict(Statement&& Run, int Attempts = kStatementConflictAttempts) -> decltype(Run()) {
    for (int attempt = 1;; ++attempt) {
        try {
            return Run();
        } catch (const std::exception& e) {
            if (attempt >= Attempts || !IsLockConflict(e)) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
}

// The rows a statement waits for: a SELECT ... WITH LOCK of them and its
// parameters.
struct THeldRow {
    std::string Sql;
    TSqlParamValues Params;
    // The attempts after the wait. A statement whose own condition reads the
    // row's state again (a document's status) needs one: after the wait the
    // row is free (the holder died, or committed and the condition sees what
    // it did), or a living holder kept it throughout and the refusal is the
    // answer, given after the one wait instead of seconds more of attempts.
    int AttemptsAfterTheWait = kStatementConflictAttempts - kAttemptsBeforeTheWait;
};

// Whether a lock's wait ran out (a lock conflict, or the wait's time-out).
bool IsLockWaitOver(const std::exception& E);

// Waits for the row's lock a moment (longer than the engine waits before it
// looks for a dead holder) in a transaction of its own, which lets it go at
// once. True when the row was had; false when a living holder kept it.
bool WaitForHeldRow(qx::db::Attachment& Att, const THeldRow& Row);

// A few of the attempts above, one wait for Row (which ends as soon as the
// row is had, or when a living holder kept it throughout), then the
// attempts left (Row.AttemptsAfterTheWait): a living holder that keeps the
// row is met for about as long as by the attempts alone.
template <class Statement>
auto RetryOnLockConflict(qx::db::Attachment& Att, const THeldRow& Row, Statement&& Run) -> decltype(Run()) {
    try {
        return RetryOnLockConflict(Run, kAttemptsBeforeTheWait);
    } catch (const std::exception& e) {
        if (!IsLockConflict(e)) throw;
    }
    WaitForHeldRow(Att, Row);
    return RetryOnLockConflict(Run, Row.AttemptsAfterTheWait);
}
