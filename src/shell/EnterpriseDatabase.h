#pragma once

#include "core/data/Schema.h"
#include "platform/db/Firebird.h"

#include <string>

// New enterprise databases. The program makes a database only for a new
// enterprise (the demo of the first start, or one the administrator asks
// for); a database of an existing enterprise that is missing is an error,
// never made anew.

// True for a database given as a plain file path (opened by the embedded
// engine); false for "host:path" and "host/port:path".
bool isLocalDatabase(const std::string& database);

// The name under which a new database is made before it is complete:
// the path with ".creating" appended.
std::string halfMadeDatabaseName(const std::string& database);

// Creates a new database with the schema of every subsystem and returns
// what was created.
// A local file is made under its half-made name beside its place, given its
// schema, detached and only then moved into place, so a process killed at
// any moment never leaves an incomplete database under the real name; a
// half-made file left by such a process is removed here first.
// A database on a Firebird server ("host[/port]:path") is made there by the
// server, owned by the login of params: the program's finished empty
// database restored through the server's service (the copy brought up to
// the schema), or, without one or when the server cannot take it, made
// there and given its schema statement by statement; either way in the
// program's dialect and character set. A database it left half-made is
// dropped.
// Raises when the database already exists or when the engine fails.
schema::Report createEnterpriseDatabase(const qx::db::ConnectParams& params);
// The same, starting from a copy of templateFile when it is given, exists
// and the database is asked for under the default user, role and dialect:
// the copy is brought up to the schema (nothing to do when the template is
// of this program) instead of being made statement by statement. A template
// the engine refuses is passed over. The first form takes
// newDatabaseTemplateName().
schema::Report createEnterpriseDatabase(const qx::db::ConnectParams& params, const std::string& templateFile);

// Carries the database of this computer `local` to a Firebird server
// (`server`, a database there that does not exist yet, owned by its login):
// the file is shut down to everybody else first, which is refused at once
// while another workstation has it open; the engine backs it up and the
// server restores it through its service; the file is left shut down
// (nobody writes to it any more) when the server's copy opens. On any
// failure the file is brought back online as it was and a database the
// restore left on the server is dropped. Raises with the reason.
void moveDatabaseToServer(const qx::db::ConnectParams& local, const qx::db::ConnectParams& server);

// The finished empty database the build leaves beside the program
// ("NewEnterprise.fdb" in the executable's folder; an installed program has
// it in <prefix>/lib/quaxel/), made by createEnterpriseDatabase itself and
// finished by finishDatabaseTemplate; "" when the program's path is unknown.
std::string newDatabaseTemplateName();

// Leaves a database just made by createEnterpriseDatabase as a template
// whose copies need nothing more: forced writes on, and a stamp beside it
// (the path with ".schema" appended) naming the program's schema and the
// file's size. A copy of a template whose stamp names this program's schema
// is taken as it stands; any other template is checked against the schema
// and switched to forced writes, as before.
void finishDatabaseTemplate(const qx::db::ConnectParams& params);

// Removes the half-made databases of a folder that no process is making at
// the moment. Never raises.
void removeHalfMadeDatabases(const std::string& folder);

// A schema upgrade killed in the middle of a statement can leave the engine's
// own structures half-written (an index root that crashes the next CREATE
// INDEX, a table id that no longer resolves); a backup and restore builds
// the database anew from its records and definitions. The upgrade marks its
// database with a file beside it (the path with ".upgrading" appended)
// before its first change and removes the mark when it returns.
std::string upgradeMarkerName(const std::string& database);

// The mark of a running upgrade. It stays when the process is killed, and
// when the upgrade fails, so the next start rebuilds the database first.
class TUpgradeMarker {
public:
    explicit TUpgradeMarker(std::string database);
    // Writes the mark (for a local database; a folder that refuses it leaves
    // none, and `error` says why).
    void Arm(std::string& error);
    // A finished upgrade removes the mark, also one an earlier run left.
    void Finish(bool succeeded);

private:
    std::string marker_;
    bool armed_ = false;
};

// When the local database carries the mark of an upgrade that did not
// return, rebuilds it through a backup and a restore under a temporary name
// and moves the rebuilt file into place; the mark goes with it. Nothing is
// done while another process is attached to the database or is rebuilding
// it. True when the database was rebuilt; `message` says what happened when
// something was to do.
bool rebuildAfterInterruptedUpgrade(const qx::db::ConnectParams& params, std::string& message);
