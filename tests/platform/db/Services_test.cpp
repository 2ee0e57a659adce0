// The engine's services over a Firebird server of the test's own: a backup
// of this computer restored on the server, a shutdown that refuses while
// another attachment is open, a login made through the service.

#include "platform/db/Firebird.h"
#include "platform/db/Services.h"
#include "support/FirebirdDatabase.h"
#include "support/FirebirdServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace qx::db;

namespace {

TEST(ServerDatabaseName, TellsAServersDatabaseFromAFileOfThisComputer) {
    struct Case {
        const char* text;
        std::optional<ServerDatabase> expected;
    };
    const Case cases[] = {
        {"server:/data/shop.fdb", ServerDatabase{"server", "/data/shop.fdb"}},
        {" 127.0.0.1/3051:/var/lib/firebird/shop.fdb ", ServerDatabase{"127.0.0.1/3051", "/var/lib/firebird/shop.fdb"}},
        {"srv:C:\\base\\shop.fdb", ServerDatabase{"srv", "C:\\base\\shop.fdb"}},
        {"C:\\base\\shop.fdb", std::nullopt},
        {"/home/shop/base:1.fdb", std::nullopt},
        {"shop.fdb", std::nullopt},
        {"a\\b:c", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ServerDatabase> got = serverDatabase(c.text);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (!got) continue;
        EXPECT_EQ(got->server, c.expected->server) << c.text;
        EXPECT_EQ(got->path, c.expected->path) << c.text;
    }
}

class ServerServices : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new qx::test::FirebirdServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static qx::test::FirebirdServer* server;
};
qx::test::FirebirdServer* ServerServices::server = nullptr;

TEST_F(ServerServices, ABackupOfThisComputerIsRestoredOnTheServerAndOwnedByItsUser) {
    qx::test::FirebirdDatabase source("source.fdb");
    source.exec({"CREATE TABLE Doc (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(20))",
                 "INSERT INTO Doc (Id, Name) VALUES (1, 'ёлка')"});
    const std::string backup = (source.folder() / "source.fbk").string();
    backupDatabase(source.params(), backup);
    // The server's data folder is not where the backup lies: the file
    // travels through the service.
    const ConnectParams target = server->owner(server->database("restored.fdb"));
    restoreDatabase(target, backup);

    Attachment att = Attachment::attach(target);
    EXPECT_EQ(att.databaseDialect(), 1);
    Transaction tx(att, {.readOnly = true});
    EXPECT_EQ(selectValue(att, tx, "SELECT Name FROM Doc WHERE Id = 1").asString(), "ёлка");
    EXPECT_EQ(selectValue(att, tx, "SELECT TRIM(mon$owner) FROM mon$database").asString(), server->ownerLogin());
    EXPECT_EQ(selectValue(att, tx, "SELECT TRIM(rdb$character_set_name) FROM rdb$database").asString(), "WIN1251");
    tx.commit();
    att.detach();
    // A database that is there is never overwritten.
    EXPECT_THROW(restoreDatabase(target, backup), DbError);
}

TEST_F(ServerServices, AShutdownRefusesWhileAnotherAttachmentIsOpenAndChangesNothing) {
    qx::test::FirebirdDatabase made("made.fdb");
    made.exec({"CREATE TABLE T (Id INTEGER)"});
    made.attachment().detach();
    // The owner of a copied file is who made it; the server's administrator
    // may shut down any database.
    const ConnectParams admin = server->admin(server->copyOfDatabase("shut.fdb", made.params().database));
    {
        Attachment other = Attachment::attach(admin);
        EXPECT_THROW(shutDownDatabase(admin, ShutdownMode::Single), DbError);
        // The open attachment goes on working.
        executeSql(other, "INSERT INTO T (Id) VALUES (1)");
        other.detach();
    }
    shutDownDatabase(admin, ShutdownMode::Full);
    EXPECT_THROW(Attachment::attach(admin), DbError);
    bringDatabaseOnline(admin);
    Attachment again = Attachment::attach(admin);
    Transaction tx(again, {.readOnly = true});
    EXPECT_EQ(selectValue(again, tx, "SELECT COUNT(*) FROM T").asInt64(), 1);
}

TEST_F(ServerServices, ALoginMadeThroughTheServiceLogsIn) {
    qx::test::FirebirdDatabase made("made.fdb");
    made.attachment().detach();
    const std::string db = server->copyOfDatabase("login.fdb", made.params().database);
    addServerLogin(server->admin(db), "QXCLERK", "Кассир 1");
    ConnectParams clerk = server->admin(db);
    clerk.user = "QXCLERK";
    clerk.password = "Кассир 1";
    Attachment att = Attachment::attach(clerk);
    Transaction tx(att, {.readOnly = true});
    EXPECT_EQ(selectValue(att, tx, "SELECT TRIM(CURRENT_USER) FROM rdb$database").asString(), "QXCLERK");
    clerk.password = "wrong";
    EXPECT_THROW(Attachment::attach(clerk), DbError);
    // Only the server's administrator makes logins.
    ConnectParams owner = server->owner(db);
    EXPECT_THROW(addServerLogin(owner, "QXOTHER", "x1"), DbError);
}

} // namespace
