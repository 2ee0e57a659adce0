/*
 * Builds real database files in a temporary folder and checks what createEnterpriseDatabase leaves
 * behind. A new database is either made whole or started as a copy of a template file, and the
 * returned Report tells through an empty or filled created which schema parts had to be added.
 * While the work runs the file carries the name given by halfMadeDatabaseName, so the tests look
 * for leftovers under that name as well. Each result is then opened through a fresh Attachment to
 * read its state from the database itself. The last tests cover the cleanup of leftovers and the
 * telling apart of local and server names.
 */
#include "shell/EnterpriseDatabase.h"
#include "shell/DatabaseSchema.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(EnterpriseDatabaseTest, NewDatabaseIsMadeWholeUnderItsOwnNameOnlyOnce) {
    qx::test::TempDir dir;
    qx::db::ConnectParams p;
    p.database = (dir / "Документы и базы" / "Демо база.fdb").string();
    // A half-made file of a killed start is replaced.
    fs::create_directories(dir / "Документы и базы");
    std::ofstream(halfMadeDatabaseName(p.database)) << "half a database";

    const schema::Report made = createEnterpriseDatabase(p);
    EXPECT_FALSE(made.created.empty());
    EXPECT_TRUE(fs::exists(p.database));
    EXPECT_FALSE(fs::exists(halfMadeDatabaseName(p.database)));
    {
        // The block closes the transaction and then the attachment, in reverse order of
        // declaration, before the next creation is tried on the same path.
        qx::db::Attachment att = qx::db::Attachment::attach(p);
        EXPECT_EQ(att.databaseDialect(), 1);
        // Made without waiting for the disk, kept with it.
        qx::db::Transaction tx(att, {.readOnly = true});
        EXPECT_EQ(qx::db::selectValue(att, tx, "select mon$forced_writes from mon$database").asInt64(), 1);
    }
    // The file now stands under its own name, and a second creation must throw instead of
    // replacing it. The server name below is refused too, although nothing exists there.
    EXPECT_THROW(createEnterpriseDatabase(p), std::runtime_error);
    p.database = "server:/db/shop.fdb";
    EXPECT_THROW(createEnterpriseDatabase(p), std::runtime_error);
}

TEST(EnterpriseDatabaseTest, ANewDatabaseStartsAsACopyOfTheTemplateOrIsMadeWholeWithout) {
    qx::test::TempDir dir;
    // A finished template of an earlier build: made by the program, forced
    // writes off, no stamp.
    qx::db::ConnectParams t;
    t.database = (dir / "NewEnterprise.fdb").string();
    EXPECT_FALSE(createEnterpriseDatabase(t, {}).created.empty());
    // Off here serves two checks: the copies must still end with forced writes on, and the
    // template itself must still read 0 at the end.
    qx::db::Attachment::setForcedWrites(t, false);
    // An old template lacking every table, and a file that is no database.
    qx::db::ConnectParams old;
    old.database = (dir / "old.fdb").string();
    qx::db::CreateOptions bare;
    bare.forcedWrites = false;
    // Creating through Attachment alone adds no tables, and detach lets go of the file before it
    // is copied as a template.
    qx::db::Attachment::create(old, bare).detach();
    std::ofstream(dir / "broken.fdb") << "not a database";

    struct Case {
        std::string templateFile;
        bool madeAnything;  // what the schema added to the copy (or made anew)
    };
    // The finished template needs nothing added. The old one is brought up to date, and the broken
    // and the missing file must not stop the creation, so the last three all report created parts.
    const Case cases[] = {{t.database, false}, {old.database, true}, {(dir / "broken.fdb").string(), true},
                          {(dir / "missing.fdb").string(), true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateFile);
        qx::db::ConnectParams p;
        // Every round needs its own file name (1 to 4), since an existing target makes
        // createEnterpriseDatabase throw.
        p.database = (dir / ("Предприятие " + std::to_string(++n) + ".fdb")).string();
        const schema::Report made = createEnterpriseDatabase(p, c.templateFile);
        EXPECT_EQ(!made.created.empty(), c.madeAnything);
        EXPECT_FALSE(fs::exists(halfMadeDatabaseName(p.database)));
        qx::db::Attachment att = qx::db::Attachment::attach(p);
        {
            qx::db::Transaction tx(att, {.readOnly = true});
            EXPECT_EQ(qx::db::selectValue(att, tx, "select mon$forced_writes from mon$database").asInt64(), 1);
        }
        // A second schema pass that finds nothing to do shows that the database is complete
        // whichever way it was made, without relying on the Report above.
        EXPECT_TRUE(schema::ensureSchema(att, allSchemaUnits()).upToDate());
    }
    // The template stays as it was, for the next enterprise.
    qx::db::Attachment att = qx::db::Attachment::attach(t);
    qx::db::Transaction tx(att, {.readOnly = true});
    EXPECT_EQ(qx::db::selectValue(att, tx, "select mon$forced_writes from mon$database").asInt64(), 0);
}

TEST(EnterpriseDatabaseTest, AStampedTemplateIsCopiedAsItStandsAndAStampOfAnotherFileIsNotTrusted) {
    qx::test::TempDir dir;
    // The template as the build finishes it: forced writes on, stamped.
    qx::db::ConnectParams t;
    t.database = (dir / "NewEnterprise.fdb").string();
    createEnterpriseDatabase(t, {});
    finishDatabaseTemplate(t);
    // Asserted because copy_file below throws when the stamp is not there.
    ASSERT_TRUE(fs::exists(t.database + ".schema"));
    // An old template lacking every table under the stamp of the finished one.
    qx::db::ConnectParams old;
    old.database = (dir / "old.fdb").string();
    qx::db::CreateOptions bare;
    bare.forcedWrites = false;
    qx::db::Attachment::create(old, bare).detach();
    // The stamp itself is genuine but describes the other database. If its mere presence were
    // enough, the copy would be taken as complete and end up without tables.
    fs::copy_file(t.database + ".schema", old.database + ".schema");

    const struct {
        std::string templateFile;
        bool madeAnything;
    } cases[] = {{t.database, false}, {old.database, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateFile);
        qx::db::ConnectParams p;
        p.database = (dir / ("Предприятие " + std::to_string(++n) + ".fdb")).string();
        // Template one must come back with created empty, template two with it filled, which means
        // the stamp did not suppress the schema work.
        EXPECT_EQ(!createEnterpriseDatabase(p, c.templateFile).created.empty(), c.madeAnything);
        EXPECT_FALSE(fs::exists(halfMadeDatabaseName(p.database)));
        qx::db::Attachment att = qx::db::Attachment::attach(p);
        {
            qx::db::Transaction tx(att, {.readOnly = true});
            EXPECT_EQ(qx::db::selectValue(att, tx, "select mon$forced_writes from mon$database").asInt64(), 1);
        }
        EXPECT_TRUE(schema::ensureSchema(att, allSchemaUnits()).upToDate());
    }
}

TEST(EnterpriseDatabaseTest, HalfMadeDatabasesOfAFolderAreRemoved) {
    qx::test::TempDir dir;
    // The leftover carries the whole database name plus .creating, so Demo.fdb beside it differs
    // only by that ending. Each temporary stream closes its file at the end of the statement,
    // before the removal runs.
    std::ofstream(dir / "Demo.fdb.creating") << "x";
    std::ofstream(dir / "Demo.fdb") << "a real one stays";
    removeHalfMadeDatabases(dir.path().string());
    EXPECT_FALSE(fs::exists(dir / "Demo.fdb.creating"));
    EXPECT_TRUE(fs::exists(dir / "Demo.fdb"));
}

TEST(EnterpriseDatabaseTest, ServerPathsAreNotLocal) {
    EXPECT_TRUE(isLocalDatabase("/var/db/shop.fdb"));
    EXPECT_TRUE(isLocalDatabase("shop.fdb"));
    // A colon alone does not make a server name, as this path shows. Nor does a slash before the
    // colon make a path local, because server/3051:/var/db/shop.fdb has one too and is remote.
    EXPECT_TRUE(isLocalDatabase("/var/db/a:b.fdb"));
    EXPECT_FALSE(isLocalDatabase("server:/var/db/shop.fdb"));
    EXPECT_FALSE(isLocalDatabase("server/3051:/var/db/shop.fdb"));
    EXPECT_FALSE(isLocalDatabase("localhost:shop"));
}

} // namespace
