#pragma once

// A Firebird server of the test's own, as several workstations reach the
// enterprise's database: the server program of the installed engine
// (firebird3.0-server) started from a root folder of its own (the engine's
// files with its own configuration, security database and server-side
// module of the program) on a free port of 127.0.0.1, with logins made for
// the run. No system service and no system file is used or changed; it runs
// as whoever runs the test. It is stopped by its process id when the object
// goes, and it dies with the test program.
//
//   FirebirdServer server;
//   const std::string db = server.copyOfDatabase("shop.fdb", enterpriseDatabaseFile());
//   TqxSqlConnection conn; conn.Params = server.admin(db); ...

#include "platform/db/Firebird.h"
#include "support/TempDir.h"

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace qx::test {

class FirebirdServer {
public:
    // Makes the root folder and the logins and starts the server; raises
    // with the reason when it cannot (the server program is not installed,
    // it did not come up).
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // "127.0.0.1/PORT": what a database name puts before its path.
    std::string address() const;
    int port() const { return port_; }
    // The folder of the server's databases, and a database there as the
    // program names it ("127.0.0.1/PORT:/folder/name").
    const std::filesystem::path& dataFolder() const { return data_; }
    std::string database(const std::string& name) const;

    // The server's administrator (SYSDBA), and the login made for the run
    // that may create databases and owns those it creates. Both with the
    // program's dialect and connection character set.
    db::ConnectParams admin(const std::string& database) const;
    db::ConnectParams owner(const std::string& database) const;
    const std::string& ownerLogin() const { return ownerLogin_; }
    const std::string& ownerPassword() const { return ownerPassword_; }
    const std::string& adminPassword() const { return adminPassword_; }

    // A copy of a database file of this computer put into the data folder
    // (its owner stays who made it: SYSDBA for the program's embedded
    // files). Returns its name as the program gives it.
    std::string copyOfDatabase(const std::string& name, const std::filesystem::path& file) const;

    // The server killed (SIGKILL, as a crash or a pulled plug: what was
    // committed stays, the rest is gone) and started again on the same port,
    // with the same databases and logins.
    void stop();
    void start();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // What the server printed (its own log goes to the engine's fixed log
    // file, which the run need not be able to write).
    std::string output() const;

private:
    void makeRoot(const std::filesystem::path& engineRoot);
    void makeLogins();
    void waitUntilListening();

    TempDir dir_{"quaxel-fbserver"};
    std::filesystem::path root_, lock_, data_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string adminPassword_, ownerLogin_ = "QXOWNER", ownerPassword_;
};

} // namespace qx::test
