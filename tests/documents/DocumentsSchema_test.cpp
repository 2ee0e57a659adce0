/*
 * Checks that the schema units bring a database to the document tables' present form and then find
 * nothing more to do. The tests that need a database build their own through
 * MainConnectionDatabase, so they share no state. They change tables or rows by hand, run
 * ensureSchema or EnsureDocLinkColumns, compare the report or the messages, and run again to see
 * that the step is not repeated. Queries go through the main connection, while ensureSchema works
 * on the attachment of the same base.
 */
#include "documents/DocumentsSchema.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "shell/DatabaseSchema.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

namespace {

// For queries that give one number. The test's MainConnectionDatabase must be alive, as the query
// goes through the main connection's name.
int64_t count(const std::string& sql) { return SelectOneValue(MainConnectionName, sql, {}).asInt64(); }

// Gives 1 for a column that exists and 0 for one that does not, as a name occurs once in a table.
// The catalogue keeps unquoted names in capitals, so both arguments must be in capitals.
int64_t columnCount(const std::string& table, const std::string& column) {
    return SelectOneValue(MainConnectionName,
                          "SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = :T AND "
                          "rdb$field_name = :F",
                          {{"T", table}, {"F", column}})
        .asInt64();
}

TEST(DocumentsSchema, TwiceOnAnEmptyDatabaseTheSecondRunChangesNothing) {
    MainConnectionDatabase base({}, allSchemaUnits());
    // The constructor above has been given the same units, so this is the second run. On failure
    // the first thing it still made is printed.
    const schema::Report again = schema::ensureSchema(base.db.attachment(), allSchemaUnits());
    EXPECT_TRUE(again.upToDate()) << (again.created.empty() ? "" : again.created.front());
    for (const char* table : {"MAIN", "DOC", "DOC_Z", "DEL_MAIN", "ZATRAT"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = '") + table + "'"), 1)
            << table;
    for (const char* column : {"DATEDOC", "NDOC", "IDMOVES", "SUMMANDS_Z", "SROKOPL", "SUMMAOPL", "IDMANAGER"})
        EXPECT_EQ(columnCount("MAIN", column), 1) << column;
    for (const char* column : {"IDLABEL", "CENA_R", "KOLBACK", "IDDOCBACK", "SUMMABYINVOICE", "NOTDEL"})
        EXPECT_EQ(columnCount("DOC", column), 1) << column;
    EXPECT_EQ(columnCount("DEL_MAIN", "SROKOPL"), 1);
    // Money is exact to four decimals.

    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO Main (Id, Summa) VALUES (1, 1234567890.1234)"));
    // Compared as an integer of ten-thousandths, so no floating-point rounding can hide a lost
    // digit: 1234567890.1234 times 10000 is 12345678901234.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Summa FROM Main WHERE Id = 1", {}).asScaled4(),
              12345678901234LL);
    // A row cannot name a header that does not exist, and a header with rows
    // cannot go before them.
    EXPECT_FALSE(CommonQuery(MainConnectionName, "INSERT INTO Doc (Id, IdDoc) VALUES (1, 99)"));
    // The row refused above now names header 1, which was inserted for the money check. It must
    // stay in place, as it is what makes the next delete fail.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO Doc (Id, IdDoc) VALUES (1, 1)"));
    EXPECT_FALSE(CommonQuery(MainConnectionName, "DELETE FROM Main WHERE Id = 1"));
}

// Databases made when a row's remark was one character wide get the column
// widened, in the rows and in their versions, so a remark of the row card saves.
TEST(DocumentsSchema, AnOlderDatabasesNarrowRowRemarkIsWidened) {
    MainConnectionDatabase base({}, allSchemaUnits());
    // The column is dropped and added again because Firebird does not shorten a character column
    // in place.
    for (const char* table : {"DOC", "DOC_VERS"}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, std::string("ALTER TABLE ") + table + " DROP PRIM"));
        ASSERT_TRUE(CommonQuery(MainConnectionName, std::string("ALTER TABLE ") + table + " ADD PRIM CHAR1"));
    }
    // The header has to exist, or the insert below would fail for the missing header and say
    // nothing about the width.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO Main (Id) VALUES (1)"));
    // The remark has 11 characters and does not fit. The refused insert leaves no row, so the same
    // Id can be used again after the widening.
    EXPECT_FALSE(CommonQuery(MainConnectionName, "INSERT INTO Doc (Id, IdDoc, Prim) VALUES (1, 1, 'с доставкой')"));
    // The report is compared as a complete list, so an extra step or another order of the two
    // tables fails as well.
    EXPECT_EQ(schema::ensureSchema(base.db.attachment(), allSchemaUnits()).created,
              (std::vector<std::string>{"rows ALTER TABLE DOC ALTER COLUMN PRIM TYPE VARCHAR(200)",
                                        "rows ALTER TABLE DOC_VERS ALTER COLUMN PRIM TYPE VARCHAR(200)"}));
    EXPECT_TRUE(schema::ensureSchema(base.db.attachment(), allSchemaUnits()).upToDate());
    EXPECT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO Doc (Id, IdDoc, Prim) VALUES (1, 1, 'с доставкой')"));
}

// Databases whose stock procedure made bare cards get the one that makes
// them whole.
TEST(DocumentsSchema, AnOlderStockProcedureIsReplaced) {
    MainConnectionDatabase base({}, allSchemaUnits());
    // On the attachment that made the schema (the procedure is in its use).
    base.db.exec({"ALTER PROCEDURE UPDATEKOLTEKINKART (IDDOC INTEGER, IDSECTION INTEGER, KOEF INTEGER)\n"
                  "AS\n"
                  "BEGIN\n"
                  "  INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (GEN_ID(KART, 1), 0, 0, 0, 0);\n"
                  "END"});
    // Tells the two procedures apart by a word in the source that the short body above lacks.
    // CONTAINING ignores case.
    const char* probe = "SELECT COUNT(*) FROM rdb$procedures WHERE rdb$procedure_name = 'UPDATEKOLTEKINKART' "
                        "AND rdb$procedure_source CONTAINING 'MAKEKART'";
    // Without this check the 1 found after the run would not prove that the procedure was
    // replaced.
    ASSERT_EQ(count(probe), 0);
    EXPECT_EQ(schema::ensureSchema(base.db.attachment(), allSchemaUnits()).created,
              (std::vector<std::string>{"rows UPDATEKOLTEKINKART making whole cards"}));
    EXPECT_EQ(count(probe), 1);
    EXPECT_TRUE(schema::ensureSchema(base.db.attachment(), allSchemaUnits()).upToDate());
}

TEST(DocumentsSchema, ConfiguredSuffixesGetTheirLinkColumnsAndABadOneIsRefused) {
    MainConnectionDatabase base({}, allSchemaUnits());
    // SettingValues holds one key=value pair to a line. The line break is put together from
    // character codes 13 and 10, as an SQL literal has no escape for it.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Moves (Id, Name, SettingValues) VALUES (1, 'Возврат', "
                            "'DOUSE=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DOFIELDNAMESUFFIKS=Back')"));
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Moves (Id, Name, SettingValues) VALUES (2, 'Отгрузка по заявке', "
                            "'DOUSE=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DOFIELDNAMESUFFIKS=Ord')"));
    // This kind names a suffix but has no DOUSE=1, so KOLOFF must not appear below.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Moves (Id, Name, SettingValues) VALUES (3, 'Выключено', "
                            "'DOFIELDNAMESUFFIKS=OFF')"));
    std::vector<std::string> messages;
    EXPECT_TRUE(EnsureDocLinkColumns(base.conn, messages));
    EXPECT_TRUE(messages.empty());
    // The suffix is stored as "Ord" and the columns come out in capitals: three in the rows and a
    // sum in the header. Back is less telling here, as KOLBACK and IDDOCBACK belong to the basic
    // tables.
    for (const char* column : {"IDDOCORD", "IDROWORD", "KOLORD"}) EXPECT_EQ(columnCount("DOC", column), 1) << column;
    EXPECT_EQ(columnCount("MAIN", "SUMMAORD"), 1);
    EXPECT_EQ(columnCount("DOC", "KOLOFF"), 0);
    // Again: nothing to do.
    EXPECT_TRUE(EnsureDocLinkColumns(base.conn, messages));
    EXPECT_TRUE(schema::ensureSchema(base.db.attachment(), {schema::docLinkColumnsSchema({"ORD"})}).upToDate());

    // A suffix becomes part of a column name in the statement's text, where no parameter can
    // stand, so it has to be a plain name.
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO Moves (Id, Name, SettingValues) VALUES (4, 'Плохой', "
                            "'DOUSE=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DOFIELDNAMESUFFIKS=X INTEGER; DROP')"));
    EXPECT_FALSE(EnsureDocLinkColumns(base.conn, messages));
    // The same list went through both earlier calls, so a size of 1 also shows that they left no
    // message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("<X INTEGER; DROP>"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("<Плохой>"), std::string::npos);
    // The suffix is refused as a whole and not cut down to its valid beginning X.
    EXPECT_EQ(columnCount("DOC", "KOLX"), 0);
}

// A valid suffix starts with a Latin letter, goes on with letters, digits or underscores and has 1
// to 26 characters: the alphabet passes, and one letter more fails.
TEST(DocumentsSchema, LinkSuffixNames) {
    const struct {
        const char* suffix;
        bool valid;
    } cases[] = {{"BACK", true}, {"ORD", true}, {"A_1", true}, {"", false}, {"1A", false}, {"X; DROP", false},
                 {"Б", false},   {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", true}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZA", false}};
    for (const auto& c : cases) EXPECT_EQ(IsValidLinkSuffix(c.suffix), c.valid) << c.suffix;
}

} // namespace
