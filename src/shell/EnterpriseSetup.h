#pragma once

// The enterprises that the program sets up itself: the demo of the first
// start, and those that an administrator adds from the command line. Each
// is a configuration file "<name>.DEF" in the home folder, written through
// the configuration writer, with its paths relative to the home folder when
// they lie inside it, so that a moved home folder keeps working.

#include "core/data/Schema.h"

#include <optional>
#include <string>
#include <vector>

// The print forms shipped with the program (share/quaxel/reports of the
// installation, or the sources' share/reports when run from the build
// tree); empty when there is none.
std::string StandardReportsFolder();
// Copies the shipped print forms into an enterprise's report folder, so that
// a new enterprise has a goods invoice to print from its first day. A file
// the folder has already is kept. Returns how many files were copied.
int CopyStandardReports(const std::string& reportFolder, const std::string& from = {});

// The demo enterprise of the first start.
inline constexpr const char* kDemoEnterpriseName = "Demo";

// What an enterprise's configuration says about its database.
struct TEnterpriseDatabase {
    std::string database;                  // a file (absolute, or relative to the home folder) or "host:path"
    std::string userName = "SYSDBA";
    std::optional<std::string> password = {};  // none: the configuration names none (embedded)
};

// An enterprise made with its database.
struct TNewEnterprise {
    std::string name;
    std::string defineFile;     // full path of the configuration file
    std::string database;       // full path of the database file
    bool databaseCreated = false;
    schema::Report schema;
};

// Checks a name that becomes a file name in the home folder: not empty, no
// folder separators, no leading ".", no control characters, at most 100
// bytes. Throws std::invalid_argument with the reason.
void CheckEnterpriseName(const std::string& name);

// The DATABASE value for a configuration in `home`: a server path as it
// stands; a file made absolute (a relative one taken from the current
// folder, as typed on a command line) and then written relative to the home
// folder when it lies inside it.
std::string DatabaseForDefine(const std::string& home, const std::string& database);

// The lines of a new configuration: the enterprise's folders under the home
// folder, the alias section, the main connection with read-only and custom
// isolation support on.
std::vector<std::string> EnterpriseDefineLines(const std::string& name, const TEnterpriseDatabase& db);

// Writes the configuration of `name` in `home`: a new file from
// EnterpriseDefineLines, or, when the enterprise exists, its file with the
// database, user and password of the main connection replaced and every
// other line kept. Returns the file's path.
std::string WriteEnterpriseDefinition(const std::string& home, const std::string& name, const TEnterpriseDatabase& db);

// The first start: the demo enterprise, its database "Demo.fdb" in the home
// folder (made unless a complete one is there already), the folders the
// program uses (errors, temporary files, logs, reports, user profiles), its
// configuration and the settings that open it at start without asking.
// The configuration is written last, so that a start killed before that
// makes the demo again next time.
TNewEnterprise CreateDemoEnterprise(const std::string& home);

// The login under which a server's database is made, moved and opened. The
// configuration keeps it (enciphered, as the whole file).
struct TServerLogin {
    std::string userName;
    std::string password;
};

// A new enterprise with a new database: a file of this computer (the default
// is "<name>.fdb" in the home folder) or, given "host[/port]:path" and the
// login, a database made on that Firebird server and owned by the login.
// Refuses an existing enterprise or database, and a login for a file.
TNewEnterprise CreateEnterprise(const std::string& home, const std::string& name, std::string database = {},
                                const std::optional<TServerLogin>& login = {});

// What a move did.
struct TMovedEnterprise {
    std::string defineFile;  // the configuration, now naming the server
    std::string from;        // the file of this computer, left shut down
    std::string to;          // the server's database
};

// Moves an enterprise whose database is a file of this computer to a
// Firebird server (moveDatabaseToServer) and points its configuration at the
// server's database with the login. Refused while another workstation has
// the file open; on failure the configuration and the file stay as they
// were.
TMovedEnterprise MoveEnterprise(const std::string& home, const std::string& name, const std::string& database,
                                const TServerLogin& login);

// The connection of an enterprise as its configuration gives it.
qx::db::ConnectParams EnterpriseConnectParams(const std::string& home, const std::string& name);

// Adds an enterprise over an existing database, or changes the database of
// an existing enterprise. A database file of this computer must exist.
// Returns the configuration file's path.
std::string AddEnterprise(const std::string& home, const std::string& name, const TEnterpriseDatabase& db);
