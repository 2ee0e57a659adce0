#pragma once

#include "platform/db/Firebird.h"
#include "support/TempDir.h"

#include <string>

namespace qx::test {

// A fresh embedded database in a temp folder, created as enterprise databases
// are (dialect 1, WIN1251 by default, attached with UTF8). Removed at the end.
class FirebirdDatabase {
public:
    explicit FirebirdDatabase(const std::string& name = "test.fdb");
    ~FirebirdDatabase();

    db::Attachment& attachment() { return att_; }
    const db::ConnectParams& params() const { return params_; }
    const std::filesystem::path& folder() const { return dir_.path(); }
    // A second, independent attachment to the same database (another workstation).
    db::Attachment attachAnother() const { return db::Attachment::attach(params_); }
    // Runs statements one by one, each committed (DDL and fixture data).
    void exec(std::initializer_list<std::string_view> statements);

private:
    TempDir dir_;
    db::ConnectParams params_;
    db::Attachment att_;
};

} // namespace qx::test
