// The bookkeeping's tables: made once, upgraded in place.

#include "bookkeeping/BookkeepingSchema.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "documents/DocumentsFixture.h"
#include "references/AnyTableList.h"
#include "references/SystemAnyTables.h"
#include "support/MainConnectionDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<schema::Unit> bookkeepingUnits() { return {schema::bookkeepingSchema(), schema::bookkeepingEntriesSchema()}; }

// The domains the trade core makes before the subsystems' tables.
constexpr const char* kIntegerDomain = "CREATE DOMAIN N_INTEGER AS INTEGER DEFAULT 0";
constexpr const char* kMoneyDomain = "CREATE DOMAIN NMONEY AS NUMERIC(18,4) DEFAULT 0";

int columnCount(const std::string& Table) {
    return static_cast<int>(CatalogueFields(*MainConnection, Table).size());
}

int64_t count(const std::string& Sql) { return SelectOneValue(MainConnectionName, Sql).asInt64(); }

TEST(BookkeepingSchemaTest, AnEmptyDatabaseGetsEveryTableOnceWithItsGeneratorsAndIndexes) {
    MainConnectionDatabase base({kIntegerDomain, kMoneyDomain});
    schema::ensureSchema(base.db.attachment(), bookkeepingUnits());
    const std::map<std::string, int> columns = {
        {"BUHPLAN", 7},  {"BUHPLANSCHET", 12}, {"BUHBOOKS", 13}, {"BUHACTUALBYSCHET", 4}, {"BUHOPER", 17},
        {"ARC_BUHOPER", 17}, {"BUHOPERBUFFER", 13}, {"CODOP", 10}, {"CODOPA", 18},
    };
    for (const auto& [table, n] : columns) EXPECT_EQ(columnCount(table), n) << table;
    for (const char* g : {"BUHPLAN", "BUHPLANSCHET", "BUHBOOKS", "BUHACTUALBYSCHET", "BUHOPER", "ARC_BUHOPER", "CODOP",
                          "CODOPA"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name = '") + g + "'"), 1)
            << g;
    // The buffer has no generator of its own.
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name = 'BUHOPERBUFFER'"), 0);
    // The indexes the entries are read by.
    const TSelectedRows segments = SelectRows(
        MainConnectionName,
        "SELECT TRIM(i.rdb$relation_name), TRIM(i.rdb$index_name), TRIM(s.rdb$field_name) FROM rdb$indices i "
        "JOIN rdb$index_segments s ON s.rdb$index_name = i.rdb$index_name WHERE i.rdb$relation_name IN ('BUHOPER', "
        "'BUHPLANSCHET', 'CODOPA', 'BUHACTUALBYSCHET') AND i.rdb$index_name NOT STARTING WITH 'RDB$' "
        "ORDER BY i.rdb$index_name, s.rdb$field_position");
    std::map<std::string, std::string> byIndex;
    for (const auto& row : segments.Rows) {
        std::string& columns = byIndex[row[1].asString()];
        columns += (columns.empty() ? row[0].asString() + "(" : ",") + row[2].asString();
    }
    std::set<std::string> made;
    for (const auto& [index, columns] : byIndex) made.insert(columns + ")");
    EXPECT_EQ(made, (std::set<std::string>{"BUHOPER(IDMAIN)", "BUHOPER(IDBOOK,DATEOPER)", "BUHOPER(DTSCHET)",
                                           "BUHOPER(KTSCHET)", "BUHPLANSCHET(IDBUHPLAN,SCHET)", "CODOPA(IDPARENT)",
                                           "BUHACTUALBYSCHET(IDBOOK,IDSCHET)"}));

    EXPECT_TRUE(schema::ensureSchema(base.db.attachment(), bookkeepingUnits()).upToDate());
}

TEST(BookkeepingSchemaTest, AnOlderDatabaseKeepsItsEntriesAndGetsTheMissingColumns) {
    MainConnectionDatabase base({
        kIntegerDomain,
        kMoneyDomain,
        "CREATE TABLE BuhOper (Id INTEGER NOT NULL, IdMain INTEGER, IdBook INTEGER, DateOper DATE, DtSchet INTEGER, "
        "KtSchet INTEGER, Summa NMONEY, IsManual INTEGER DEFAULT 0, PRIMARY KEY (Id))",
        "CREATE TABLE BuhOperBuffer (Id INTEGER NOT NULL, IdMain INTEGER, DtSchet INTEGER, KtSchet INTEGER, "
        "Summa NMONEY, PRIMARY KEY (Id))",
        "CREATE TABLE Codop (Id INTEGER NOT NULL, Name VARCHAR(100), LetManualOperByDoc INTEGER DEFAULT 0, "
        "PRIMARY KEY (Id))",
        "INSERT INTO BuhOper (Id, IdMain, Summa, IsManual) VALUES (7, 3, 12.5, 1)",
        "INSERT INTO Codop (Id, Name, LetManualOperByDoc) VALUES (2, 'Продажа', 1)",
    });
    const schema::Report r = schema::ensureSchema(base.db.attachment(), bookkeepingUnits());
    EXPECT_EQ(std::count(r.created.begin(), r.created.end(), "table BuhOper"), 0);
    EXPECT_EQ(std::count(r.created.begin(), r.created.end(), "column BuhOper.Description"), 1);
    EXPECT_EQ(columnCount("BUHOPER"), 17);
    EXPECT_EQ(columnCount("BUHOPERBUFFER"), 13);
    EXPECT_EQ(columnCount("CODOP"), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper WHERE Id = 7 AND IdMain = 3 AND IsManual = 1 AND Summa = 12.5"), 1);
    EXPECT_EQ(count("SELECT LetManualOperByDoc FROM Codop WHERE Id = 2"), 1);

    // Entries and buffer rows take their ids from one generator, above the
    // entries already there.
    const std::string insert = "(Id, IdMain) VALUES (Gen_id(BuhOper, 1), 3)";
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO BuhOperBuffer " + insert));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO BuhOper " + insert));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO BuhOperBuffer " + insert));
    EXPECT_EQ(count("SELECT MIN(Id) FROM BuhOperBuffer"), 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOperBuffer b JOIN BuhOper o ON o.Id = b.Id"), 0);

    EXPECT_TRUE(schema::ensureSchema(base.db.attachment(), bookkeepingUnits()).upToDate());
}

// The program's own database, where the list of user-defined tables may
// have made the book table before the bookkeeping did.
class BookkeepingSchemaOverBooksTest : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
    }
    void TearDown() override {
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    qx::test::TempDir dir;
};

TEST_F(BookkeepingSchemaOverBooksTest, ABookTableTheListMadeKeepsItsRowsAndTheListOpensOverIt) {
    exec("DROP TABLE BuhBooks");
    ASSERT_TRUE(QuaxelSystemSprInsert(*shop, "BUHBOOKS"));
    exec("INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, DateActual, AskFiltr, Status) "
         "VALUES (1, 'Основная', 0, '01.01.2024', '01.02.2024', 1, 0)");

    const schema::Report r = schema::ensureSchema(conn->Attachment(), bookkeepingUnits());
    EXPECT_EQ(r.created, (std::vector<std::string>{"column BuhBooks.IdTreeTask"}));
    EXPECT_TRUE(schema::ensureSchema(conn->Attachment(), bookkeepingUnits()).upToDate());
    EXPECT_EQ(value("SELECT Name FROM BuhBooks WHERE Id = 1").asString(), "Основная");

    // The catalogue's list of books reads the table as the schema left it.
    TAnyTableListModel m(*shop);
    m.IdTypeSpr = static_cast<int>(value("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'BUHBOOKS'").asInt64());
    ASSERT_TRUE(m.InitList(dir.path().string()));
    const TSqlCondition q = m.BuildQuery();
    const TSelectedRows rows = SelectRows(MainConnectionName, q.Text, q.Params);
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(rows.Field(0, "BUHBOOKS_NAME").asString(), "Основная");
}

} // namespace
