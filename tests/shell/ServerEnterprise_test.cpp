// Enterprises on a Firebird server as an administrator sets them up with
// the real program: one made on the server, one moved there from the file
// it grew up on, the users' ordinary login given what the program needs,
// and a database of the wrong dialect refused at the start in one message.
// The server is the test's own (support/FirebirdServer.h).

#include "core/data/DefineBaseFile.h"
#include "platform/db/Firebird.h"
#include "support/BuildPaths.h"
#include "support/FirebirdServer.h"

#include "QuaxelProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using qx::test::ProcessSandbox;
using qx::test::QuaxelProcess;
using qx::test::runQuaxel;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

QuaxelProcess::Options in(const fs::path& home, std::vector<std::string> args, std::string input = {}) {
    return {std::move(args), {{"QUAXEL_HOME", home.string()}}, std::move(input), {}};
}

// The main connection's lines of an enterprise's configuration.
std::vector<std::string> defineLines(const fs::path& home, const std::string& name) {
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(ReadDefineBaseLines((home / (name + ".DEF")).string(), lines, error)) << error;
    return lines;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int64_t count(const qx::db::ConnectParams& params, const std::string& sql) {
    qx::db::Attachment att = qx::db::Attachment::attach(params);
    qx::db::Transaction tx(att, {.readOnly = true});
    const int64_t n = qx::db::selectValue(att, tx, sql).asInt64();
    tx.commit();
    att.detach();
    return n;
}

class ServerEnterprise : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new qx::test::FirebirdServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static qx::test::FirebirdServer* server;
    ProcessSandbox sandbox;
    fs::path home = sandbox.root() / "office";
};
qx::test::FirebirdServer* ServerEnterprise::server = nullptr;

TEST_F(ServerEnterprise, IsCreatedOnTheServerInTheProgramsDialectOwnedByTheLoginAndOpens) {
    const std::string db = server->database("shop.fdb");
    std::string out, err;
    // The password is read from standard input: it is in no argument.
    ASSERT_EQ(runQuaxel(sandbox,
                        in(home, {"--create-enterprise", "Магазин", db, "--user", server->ownerLogin(), "--password-stdin"},
                           server->ownerPassword() + "\n"),
                        &out, &err),
              0)
        << out << err;
    EXPECT_FALSE(contains(out + err, server->ownerPassword())) << out << err;
    const std::vector<std::string> lines = defineLines(home, "Магазин");
    EXPECT_TRUE(hasLine(lines, "DATABASE=" + db));
    EXPECT_TRUE(hasLine(lines, "USER_NAME=" + server->ownerLogin()));
    EXPECT_TRUE(hasLine(lines, "PASSWORD=" + server->ownerPassword()));

    const qx::db::ConnectParams owner = server->owner(db);
    {
        qx::db::Attachment att = qx::db::Attachment::attach(owner);
        EXPECT_EQ(att.databaseDialect(), 1);
        qx::db::Transaction tx(att, {.readOnly = true});
        EXPECT_EQ(qx::db::selectValue(att, tx, "SELECT TRIM(rdb$character_set_name) FROM rdb$database").asString(),
                  "WIN1251");
        EXPECT_EQ(qx::db::selectValue(att, tx, "SELECT TRIM(mon$owner) FROM mon$database").asString(),
                  server->ownerLogin());
        // The server runs the program's own server-side module.
        EXPECT_EQ(qx::db::selectValue(att, tx, "SELECT COUNT(*) FROM rdb$functions WHERE rdb$function_name = 'QX_DES3'")
                      .asInt64(),
                  1);
    }
    ASSERT_EQ(runQuaxel(sandbox, in(home, {"--check", "--enterprise", "Магазин"}), &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "database: " + db)) << out;
    EXPECT_TRUE(contains(out, "SQL dialect: 1")) << out;
    EXPECT_TRUE(contains(out, "schema: up to date")) << out;

    // A database that is there is not made again; a file needs no login.
    EXPECT_EQ(runQuaxel(sandbox,
                        in(home, {"--create-enterprise", "Второй", db, "--user", server->ownerLogin(), "--password-stdin"},
                           server->ownerPassword() + "\n"),
                        &out, &err),
              1);
    EXPECT_TRUE(contains(err, "уже существует")) << err;
    EXPECT_FALSE(fs::exists(home / "Второй.DEF"));
    EXPECT_EQ(runQuaxel(sandbox, in(home, {"--create-enterprise", "Третий", "--user", "QX"}), &out, &err), 1);
}

TEST_F(ServerEnterprise, IsMovedToTheServerOnlyWhileNoOtherWorkstationHasItsFileOpen) {
    std::string out, err;
    ASSERT_EQ(runQuaxel(sandbox, in(home, {"--create-enterprise", "Склад"}), &out, &err), 0) << out << err;
    const fs::path file = home / "Склад.fdb";
    qx::db::ConnectParams local;
    local.database = file.string();
    {
        // The enterprise's own rows, to find on the server.
        qx::db::Attachment att = qx::db::Attachment::attach(local);
        qx::db::executeSql(att, "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (77, 1, '77', 'Склад у реки')");
    }
    const std::string db = server->database("sklad.fdb");
    // The workstations of this computer meet in the engine's lock files, as
    // the program's copies on one machine do.
    const char* lock = std::getenv("FIREBIRD_LOCK");
    ASSERT_TRUE(lock && *lock);
    QuaxelProcess::Options move = in(home, {"--move-enterprise", "Склад", db, "--user", server->ownerLogin(),
                                            "--password-stdin"},
                                     server->ownerPassword() + "\n");
    move.env["FIREBIRD_LOCK"] = lock;
    {
        // Another workstation has the file open.
        qx::db::Attachment other = qx::db::Attachment::attach(local);
        EXPECT_EQ(runQuaxel(sandbox, move, &out, &err), 1);
        EXPECT_TRUE(contains(err, "открыт на другом рабочем месте")) << err;
        EXPECT_TRUE(hasLine(defineLines(home, "Склад"), "DATABASE=Склад.fdb"));
        EXPECT_FALSE(fs::exists(server->dataFolder() / "sklad.fdb"));
        // It goes on working.
        qx::db::executeSql(other, "UPDATE CommonSpr SET Code = '78' WHERE Id = 77");
    }
    // The file still works as before the refusal.
    ASSERT_EQ(runQuaxel(sandbox, in(home, {"--check", "--enterprise", "Склад"}), &out, &err), 0) << out << err;

    ASSERT_EQ(runQuaxel(sandbox, move, &out, &err), 0) << out << err;
    const std::vector<std::string> lines = defineLines(home, "Склад");
    EXPECT_TRUE(hasLine(lines, "DATABASE=" + db));
    EXPECT_TRUE(hasLine(lines, "USER_NAME=" + server->ownerLogin()));
    EXPECT_EQ(count(server->owner(db), "SELECT COUNT(*) FROM CommonSpr WHERE Id = 77 AND Code = '78' AND Name = 'Склад у реки'"), 1);
    EXPECT_EQ(count(server->owner(db), "SELECT COUNT(*) FROM mon$database WHERE TRIM(mon$owner) = '" +
                                           server->ownerLogin() + "'"),
              1);
    ASSERT_EQ(runQuaxel(sandbox, in(home, {"--check", "--enterprise", "Склад"}), &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "database: " + db)) << out;
    // The old file is kept and takes no more work.
    EXPECT_TRUE(fs::exists(file));
    EXPECT_THROW(qx::db::Attachment::attach(local), qx::db::DbError);
    // An enterprise on a server is not moved again.
    EXPECT_EQ(runQuaxel(sandbox, move, &out, &err), 1);
}

TEST_F(ServerEnterprise, TheUsersLoginGetsWhatTheProgramNeedsButNotTheCardKeys) {
    // The enterprise as an embedded file copied to the server: its owner is
    // the server's administrator, whose configuration grants.
    const std::string db = server->copyOfDatabase("users.fdb", qx::test::enterpriseDatabaseFile());
    std::string out, err;
    ASSERT_EQ(runQuaxel(sandbox, in(home, {"--add-enterprise", "Офис", db, "--user", "SYSDBA", "--password-stdin"},
                                    server->adminPassword() + "\n"),
                        &out, &err),
              0)
        << out << err;
    ASSERT_EQ(runQuaxel(sandbox, in(home, {"--grant-users", "Офис", "qxclerk", "--password-stdin"}, "Кассир-1\n"), &out,
                        &err),
              0)
        << out << err;
    EXPECT_TRUE(contains(out, "login QXCLERK made on the server")) << out;
    EXPECT_FALSE(contains(out + err, "Кассир-1"));

    // A workstation of the users: its configuration names the login.
    const fs::path desk = sandbox.root() / "desk";
    ASSERT_EQ(runQuaxel(sandbox, in(desk, {"--add-enterprise", "Офис", db, "--user", "QXCLERK", "--password-stdin"},
                                    "Кассир-1\n"),
                        &out, &err),
              0)
        << out << err;
    ASSERT_EQ(runQuaxel(sandbox, in(desk, {"--check", "--enterprise", "Офис"}), &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "schema: up to date")) << out;
    EXPECT_FALSE(contains(err, "Ошибка")) << err;

    qx::db::ConnectParams clerk = server->admin(db);
    clerk.user = "QXCLERK";
    clerk.password = "Кассир-1";
    EXPECT_GT(count(clerk, "SELECT COUNT(*) FROM Users"), 0);
    // The card keys, the ciphers and the card administration stay the
    // owner's; the login procedures are everybody's.
    for (const char* sql : {"SELECT COUNT(*) FROM SmartCardKeys", "SELECT COUNT(*) FROM SmartCardChallenge",
                            "SELECT COUNT(udf_XGetCardKey('')) FROM rdb$database",
                            "SELECT COUNT(QX_CIPHER('', '', 1)) FROM rdb$database"}) {
        try {
            count(clerk, sql);
            ADD_FAILURE() << "the users' login ran " << sql;
        } catch (const qx::db::DbError& e) {
            EXPECT_TRUE(e.isNoPermission()) << sql << ": " << e.what();
        }
    }
    EXPECT_EQ(count(clerk, "SELECT COUNT(*) FROM rdb$procedures WHERE rdb$procedure_name = 'SYS_ADMIN_LOGIN'"), 1);
    EXPECT_EQ(count(clerk, "SELECT COUNT(*) FROM (SELECT A1 FROM SYS_ADMIN_LOGIN(1, ''))"), 0);

    // After an upgrade that added a table and a generator, the same command
    // grants what is new, and the login is not made twice.
    {
        qx::db::Attachment att = qx::db::Attachment::attach(server->admin(db));
        qx::db::executeSql(att, "CREATE TABLE NewThings (Id INTEGER)");
        qx::db::executeSql(att, "CREATE SEQUENCE NewThings_Gen");
    }
    ASSERT_EQ(runQuaxel(sandbox, in(home, {"--grant-users", "Офис", "QXCLERK", "--password-stdin"}, "другой\n"), &out,
                        &err),
              0)
        << out << err;
    EXPECT_TRUE(contains(out, "login QXCLERK is there already")) << out;
    EXPECT_TRUE(contains(out, ": 2 granted now")) << out;
    EXPECT_EQ(count(clerk, "SELECT COUNT(*) FROM NewThings"), 0);
    EXPECT_EQ(count(clerk, "SELECT GEN_ID(NewThings_Gen, 1) FROM rdb$database"), 1);
    // The password is the one it was made with.
    clerk.password = "другой";
    EXPECT_THROW(count(clerk, "SELECT 1 FROM rdb$database"), qx::db::DbError);
    // A login's name is a plain name.
    EXPECT_EQ(runQuaxel(sandbox, in(home, {"--grant-users", "Офис", "QX; DROP"}), &out, &err), 1);

    // A database older than the program (an index of its schema missing):
    // the users' start says once that the owner's start is due and changes
    // nothing; the owner's start brings the schema up, and the users work on.
    {
        qx::db::Attachment att = qx::db::Attachment::attach(server->admin(db));
        qx::db::executeSql(att, "DROP INDEX MAIN_VERS_IDMAIN");
    }
    EXPECT_EQ(runQuaxel(sandbox, in(desk, {"--check", "--enterprise", "Офис"}), &out, &err), 1);
    EXPECT_EQ(occurrences(err, "не владелец базы"), 2u) << err;  // the box's line and the exit's
    EXPECT_FALSE(contains(err, "Ошибка!")) << err;
    const std::string index = "SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = 'MAIN_VERS_IDMAIN'";
    EXPECT_EQ(count(server->admin(db), index), 0);
    ASSERT_EQ(runQuaxel(sandbox, in(home, {"--check", "--enterprise", "Офис"}), &out, &err), 0) << out << err;
    EXPECT_EQ(count(server->admin(db), index), 1);
    ASSERT_EQ(runQuaxel(sandbox, in(desk, {"--check", "--enterprise", "Офис"}), &out, &err), 0) << out << err;
}

TEST(ServerEnterpriseDialect, AStartOnADatabaseOfAnotherDialectSaysSoOnceAndChangesNothing) {
    ProcessSandbox sandbox;
    const fs::path home = sandbox.root() / "home";
    fs::create_directories(home);
    qx::db::ConnectParams params;
    params.database = (home / "dialect3.fdb").string();
    params.dialect = 3;
    {
        qx::db::Attachment att = qx::db::Attachment::create(params);
        qx::db::executeSql(att, "CREATE TABLE Goods (Id INTEGER)");
    }
    std::string out, err;
    ASSERT_EQ(runQuaxel(sandbox, in(home, {"--add-enterprise", "Старая", params.database}), &out, &err), 0) << out << err;
    EXPECT_EQ(runQuaxel(sandbox, in(home, {"--check", "--enterprise", "Старая"}), &out, &err), 1);
    EXPECT_EQ(occurrences(err, "создана в диалекте SQL 3"), 2u) << err;  // the box's line and the exit's
    EXPECT_FALSE(contains(err, "Ошибка!")) << err;
    EXPECT_FALSE(contains(err, "Metadata update")) << err;
    EXPECT_EQ(count(params, "SELECT COUNT(*) FROM rdb$relations WHERE COALESCE(rdb$system_flag, 0) = 0"), 1);
}

} // namespace
