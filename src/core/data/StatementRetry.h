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

#include "core/data/DeadLockMessage.h"

#include <chrono>
#include <exception>
#include <thread>

// Attempts in all; the pauses between them grow by 20 ms, about 4 s in all.
inline constexpr int kStatementConflictAttempts = 20;

template <class Statement>
auto RetryOnLockConflict(Statement&& Run) -> decltype(Run()) {
    for (int attempt = 1;; ++attempt) {
        try {
            return Run();
        } catch (const std::exception& e) {
            if (attempt >= kStatementConflictAttempts || !IsLockConflict(e)) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
}
