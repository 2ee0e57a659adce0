/*
 * Checks the operations on stored reference definitions that do not need the designer's window:
 * finding a free report branch, copying, deleting, closing, searching and preparing scripts. A
 * definition is one row in the table of its kind, and its fields are rows of DefineSprFields tied
 * to it by the kind's name together with the definition's id. Most tests write such rows directly,
 * call one function with the shop and the kind, and read the tables back. The script tests work on
 * plain text and need no rows.
 */
#include "references/DesignerDefinitions.h"

#include "DesignerFixture.h"
#include "core/data/SelectRows.h"

#include <optional>

namespace {

class DesignerDefinitionsTest : public DesignerFixture {};

// Ids taken in UserReportList.IdTreeTask and in ListReports.Id both count as used: with 501, 502
// and 504 in the first and 503 in the second the answer is 505. A lower bound of 600 moves the
// answer to 601 although 502 is free.
TEST_F(DesignerDefinitionsTest, FreeReportBranchIsTheLeastUnusedIdUpTo950) {
    struct Case {
        std::vector<int> userReports;
        std::vector<int> reports;
        int lowerBound;
        int expected;
    };
    // Fills the whole range 501 to 950, so that the last case has no free id and must get 0.
    std::vector<int> all;
    for (int id = 501; id <= 950; ++id) all.push_back(id);
    const Case cases[] = {
        {{}, {}, 0, 501},
        {{501, 502, 504}, {}, 0, 503},
        {{501, 502, 504}, {503}, 0, 505},
        {{501, 502, 503, 504, 505, 506, 507, 508, 509, 510}, {}, 0, 511},
        {{}, {501, 502}, 0, 503},
        {{501}, {}, 600, 601},
        {all, {}, 0, 0},
    };
    for (const Case& c : cases) {
        // Both tables are emptied for every case, since ids left by the one before would shift the
        // expected answer.
        exec("DELETE FROM UserReportList");
        exec("DELETE FROM ListReports");
        // Numbers the UserReportList rows themselves; the branch under test goes into IdTreeTask.
        int n = 0;
        for (int id : c.userReports)
            exec("INSERT INTO UserReportList (Id, Name, IdTreeTask) VALUES (:Id, 'Отчет', :Branch)",
                 {{"Id", qx::db::Value(++n)}, {"Branch", qx::db::Value(id)}});
        for (int id : c.reports)
            exec("INSERT INTO ListReports (Id, Parent, Name) VALUES (:Id, 0, 'Форма')", {{"Id", qx::db::Value(id)}});
        EXPECT_EQ(GetFreeIdTreeTaskForReport(*shop, c.lowerBound), c.expected)
            << c.userReports.size() << " user reports, lower bound " << c.lowerBound;
    }
}

// The definition's own status is the exception to a plain copy: it is -1 in the source and 0 in
// the copy, while the closed field STAROE stays at -1.
TEST_F(DesignerDefinitionsTest, CopyTakesEveryFieldAlongClosedOnesStayClosed) {
    // The kind is found in lower case here and in capitals elsewhere, so the lookup ignores case.
    // The result is a pointer, dereferenced at once because these kinds are known to exist.
    const TDesignerKind& kind = *FindDesignerKind("anytable");
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, Status, IdTreeTask, OnActivateScript) "
         "VALUES (5, 'Склады', 'SKLADY', -1, 0, 'begin x := 1; end')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, Nomer, Status) "
         "VALUES (11, 'ANYTABLE', 5, 'ADRES', 1, 0)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, Nomer, Status) "
         "VALUES (12, 'ANYTABLE', 5, 'STAROE', 2, -1)");
    // This row has the same IdTypeSpr 5 but belongs to kind MAIN. It must not come along, so the
    // copy has two fields and not three.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, Nomer, Status) "
         "VALUES (13, 'MAIN', 5, 'CHUZHOE', 1, 0)");
    const int copy = CopyDefinition(*shop, kind, 5);
    ASSERT_GT(copy, 0);
    ASSERT_NE(copy, 5);
    const TSelectedRows def = SelectRows(MainConnectionName, "SELECT * FROM DefineSprInAnyTable WHERE Id = :Id",
                                         {{"Id", qx::db::Value(copy)}});
    ASSERT_FALSE(def.Empty());
    EXPECT_EQ(def.Field(0, "NAME").asString(), "Склады (Копия)");
    EXPECT_EQ(def.Field(0, "STATUS").asInt64(), 0);
    EXPECT_EQ(def.Field(0, "TABLENAME").asString(), "SKLADY");
    EXPECT_EQ(def.Field(0, "ONACTIVATESCRIPT").asString(), "begin x := 1; end");
    const TSelectedRows fields =
        SelectRows(MainConnectionName,
                   "SELECT FieldName, Status, TableName FROM DefineSprFields WHERE IdTypeSpr = :Id ORDER BY Nomer",
                   {{"Id", qx::db::Value(copy)}});
    ASSERT_EQ(fields.Rows.size(), 2u);
    EXPECT_EQ(fields.Field(0, "FIELDNAME").asString(), "ADRES");
    EXPECT_EQ(fields.Field(0, "STATUS").asInt64(), 0);
    EXPECT_EQ(fields.Field(1, "FIELDNAME").asString(), "STAROE");
    EXPECT_EQ(fields.Field(1, "STATUS").asInt64(), -1);
    // The source keeps its two fields and the MAIN row keeps its place: 11, 12 and 13 are still
    // there under id 5.
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = 5"), 3);
}

// A register names the document fields it uses inside its SettingValues text, so the refusal
// depends on reading that text by key and comparing whole ids. An empty string from
// DefinitionDeleteRefusal means that deletion is allowed.
TEST_F(DesignerDefinitionsTest, DocumentFieldsInUseByARegisterAreNotDeleted) {
    const TDesignerKind& kind = *FindDesignerKind("MAIN");
    exec("INSERT INTO ReestrListFields (Id, Name, TypeDoc) VALUES (1, 'Доставка', 0)");
    exec("INSERT INTO ReestrListFields (Id, Name, TypeDoc) VALUES (12, 'Договор', 0)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, Nomer) VALUES (21, 'MAIN', 1, 'ADRES', 1)");
    exec("INSERT INTO AdditionReestrDoc (Id, Name, SettingValues) VALUES (1, 'Реестр', :Text)",
         {{"Text", qx::db::Value(std::string("SHOWDOC=1\r\nIDREESTRFIELDS=12\r\nIDREESTRFIELDSINDOC=0"))}});
    EXPECT_EQ(DefinitionDeleteRefusal(*shop, kind, 12), "Подключено в дополнительных реестрах документов");
    // Id 1 is not taken for 12.
    EXPECT_EQ(DefinitionDeleteRefusal(*shop, kind, 1), "");
    // The second key, IDREESTRFIELDSINDOC, blocks deletion just as IDREESTRFIELDS does.
    exec("UPDATE AdditionReestrDoc SET SettingValues = 'IDREESTRFIELDSINDOC=1'");
    EXPECT_EQ(DefinitionDeleteRefusal(*shop, kind, 1), "Подключено в дополнительных реестрах документов");
    exec("DELETE FROM AdditionReestrDoc");
    // Deleting takes the definition's field rows with it and leaves definition 12 alone.
    ASSERT_TRUE(DeleteDefinition(*shop, kind, 1, "Доставка"));
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM ReestrListFields WHERE Id = 1"), 0);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = 1"), 0);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM ReestrListFields WHERE Id = 12"), 1);
}

// The same call switches both ways: 0 becomes -1 (closed), and the next call makes it 0 again.
TEST_F(DesignerDefinitionsTest, StatusClosesAndReopens) {
    const TDesignerKind& kind = *FindDesignerKind("MAIN");
    exec("INSERT INTO ReestrListFields (Id, Name, Status) VALUES (3, 'Доставка', 0)");
    ASSERT_TRUE(ToggleDefinitionStatus(*shop, kind, 3));
    EXPECT_EQ(intValue("SELECT Status FROM ReestrListFields WHERE Id = 3"), -1);
    ASSERT_TRUE(ToggleDefinitionStatus(*shop, kind, 3));
    EXPECT_EQ(intValue("SELECT Status FROM ReestrListFields WHERE Id = 3"), 0);
}

TEST_F(DesignerDefinitionsTest, SearchTextAndSectionAreBoundNotSpliced) {
    TDesignerFilter filter;
    // The text has a quote, an underscore and an asterisk, since each needs its own treatment: the
    // quote goes into a parameter, the underscore must match literally, and the asterisk is the
    // user's wildcard.
    filter.SearchText = "O'Brien_1*";
    filter.IdSettingGroup = 4;
    filter.HideClosed = true;
    filter.SearchTableName = true;
    const TSqlCondition q = BuildDesignerQuery(*FindDesignerKind("ANYTABLE"), filter);
    EXPECT_EQ(q.Text.find("O'Brien"), std::string::npos);
    ASSERT_EQ(q.Params.size(), 2u);
    // The pattern is in capitals, the underscore is escaped with a backslash, the asterisk has
    // become % and one more % closes the pattern.
    EXPECT_EQ(q.Params[1].second.asString(), "O'BRIEN\\_1%%");
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, IdSettingGroup, Status) "
         "VALUES (7, 'O''Brien_1 list', 'OBRIEN', 4, 0)");
    // Differs from row 7 only where the underscore stands. An unescaped underscore matches any
    // character and would find this row too.
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, IdSettingGroup, Status) "
         "VALUES (8, 'O''BrienX1 list', 'OBRIENX', 4, 0)");
    const TSelectedRows rows = SelectRows(MainConnectionName, q.Text, q.Params);
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(rows.Field(0, "ID").asInt64(), 7);
    // A sort column is part of the SQL text and cannot be bound as a parameter, so a name that is
    // not acceptable has to throw before a query is built.
    filter.SortField = "Name; DELETE FROM Users";
    EXPECT_THROW(BuildDesignerQuery(*FindDesignerKind("ANYTABLE"), filter), std::invalid_argument);
}

// Blank lines around the text are dropped before wrapping. Text that already runs from begin to
// "end;" is kept in its own letter case, but "end." does not count as such an ending and is
// wrapped again. A block with nothing inside is stored as null, like empty text.
TEST_F(DesignerDefinitionsTest, ScriptsAreWrappedAndEmptyOnesStoredAsNothing) {
    struct Case {
        const char* text;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"x := 1;", "begin\r\nx := 1;\r\nend"},
        {"  \r\n x := 1;\r\n\r\n", "begin\r\nx := 1;\r\nend"},
        {"begin\r\n x := 1;\r\nend.", "begin\r\nbegin\r\n x := 1;\r\nend.\r\nend"},
        {"BEGIN\r\n x := 1;\r\nEnd;", "BEGIN\r\n x := 1;\r\nEnd;"},
        {"\r\n   \r\n", std::nullopt},
        {"begin\r\n\r\nend", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeDefinitionScript(c.text), c.stored) << c.text;
}

TEST_F(DesignerDefinitionsTest, TheFirstScriptThatDoesNotCompileIsReported) {
    // Text 0 is empty and passes; texts 1 and 2 are both broken, and the check reports the earlier
    // one. IDRECORD is handed over as a known name.
    std::vector<std::string> texts = {"", "FORM.IDRECORD := 1;\r\nx := ;", "y := (;", "IDRECORD := 2;"};
    const std::optional<TScriptCheckError> error = CheckDefinitionScripts(texts, {"IDRECORD"});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Index, 1u);
    EXPECT_EQ(error->Line, 3);
    // The check rewrites the caller's texts in place, so the reported line fits the text the
    // caller now holds.
    EXPECT_EQ(texts[1], "begin\r\nFORM.IDRECORD := 1;\r\nx := ;\r\nend");
    std::vector<std::string> good = {"FORM.STOPDELETE := 1;", "IDRECORD := FORM.IDRECORD + 1;"};
    EXPECT_FALSE(CheckDefinitionScripts(good, {"IDRECORD"}).has_value());
}

} // namespace
