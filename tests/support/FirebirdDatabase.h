#pragma once

#include "platform/db/Firebird.h"
#include "support/TempDir.h"

#include <functional>
#include <string>

namespace qx::test {

// A fresh embedded database in a temp folder, created as enterprise databases
// are (dialect 1, WIN1251 by default, attached with UTF8). Removed at the end.
class FirebirdDatabase {
public:
    // Fills a database the first time a test program asks for it.
    using Builder = std::function<void(db::Attachment&)>;

    explicit FirebirdDatabase(const std::string& name = "test.fdb");
    // A copy of a database that `build` filled once for this test program.
    // ctest runs every test in a process of its own, so a suite fixture that
    // built a large schema itself would build it again for each test; the
    // copy costs a file copy instead. The template is made again whenever
    // the test program was rebuilt.
    FirebirdDatabase(const std::string& name, const Builder& build);
    // A copy of a database file another program of the build made (the
    // program's own empty enterprise database), for a test program that
    // does not link what made it.
    struct CopyOf {
        std::filesystem::path file;
    };
    FirebirdDatabase(const std::string& name, const CopyOf& source);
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
