#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::db {

// A failure reported by the database engine (or by this layer on its behalf).
// Carries the server's text, the SQLCODE and the chain of engine error codes,
// so that callers can tell a lock conflict or a lost connection from the rest.
class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message, std::vector<intptr_t> codes = {}, int sqlCode = 0);

    const std::vector<intptr_t>& codes() const { return codes_; }
    int sqlCode() const { return sqlCode_; }
    bool hasCode(intptr_t code) const;

    // Another transaction holds the row (lock conflict, deadlock, update conflict):
    // worth waiting for and trying again.
    bool isLockConflict() const;
    // A unique index or key refused the row: its key is another row's,
    // committed or still in another transaction.
    bool isUniqueViolation() const;
    // The attachment is gone (network failure, server shut down, attachment killed).
    bool isLostConnection() const;
    // The database was shut down by its administrator (a lost connection
    // too, for an attachment it had).
    bool isDatabaseShutdown() const;
    // The login lacks the right on an object the statement names.
    bool isNoPermission() const;

private:
    std::vector<intptr_t> codes_;
    int sqlCode_;
};

} // namespace qx::db
