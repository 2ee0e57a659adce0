/*
 * Sorts engine failures into the few kinds that callers act on. The tests look for their codes
 * through hasCode(), which scans the whole chain, so a code counts wherever it stands in it. An
 * error built without codes answers false to all of them, whatever its message or sqlCode says.
 */
#include "platform/db/DbError.h"

#include <algorithm>

namespace qx::db {

namespace {
// Engine error codes, from the Firebird error catalogue.
constexpr intptr_t kDeadlock = 335544336;
constexpr intptr_t kLockConflict = 335544345;
constexpr intptr_t kUpdateConflict = 335544451;
constexpr intptr_t kNoDup = 335544349;
constexpr intptr_t kUniqueKeyViolation = 335544665;
constexpr intptr_t kBadDbHandle = 335544324;
constexpr intptr_t kShutdown = 335544528;
constexpr intptr_t kConnLost = 335544648;
constexpr intptr_t kNetworkError = 335544721;
constexpr intptr_t kNetReadErr = 335544726;
constexpr intptr_t kNetWriteErr = 335544727;
constexpr intptr_t kLostDbConnection = 335544741;
constexpr intptr_t kAttShutdown = 335544856;
constexpr intptr_t kNoPrivilege = 335544352;
} // namespace

DbError::DbError(const std::string& message, std::vector<intptr_t> codes, int sqlCode)
    : std::runtime_error(message), codes_(std::move(codes)), sqlCode_(sqlCode) {}

bool DbError::hasCode(intptr_t code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool DbError::isLockConflict() const {
    return hasCode(kLockConflict) || hasCode(kDeadlock) || hasCode(kUpdateConflict);
}

bool DbError::isUniqueViolation() const { return hasCode(kNoDup) || hasCode(kUniqueKeyViolation); }

bool DbError::isLostConnection() const {
    // kShutdown is in this list and also answers isDatabaseShutdown(), so a caller that treats the
    // two cases differently has to ask isDatabaseShutdown() first.
    for (intptr_t c : {kBadDbHandle, kShutdown, kConnLost, kNetworkError, kNetReadErr, kNetWriteErr,
                       kLostDbConnection, kAttShutdown})
        if (hasCode(c)) return true;
    return false;
}

bool DbError::isDatabaseShutdown() const { return hasCode(kShutdown); }

bool DbError::isNoPermission() const { return hasCode(kNoPrivilege); }

} // namespace qx::db
