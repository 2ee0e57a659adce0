/*
 * Checks two helpers behind trying out and editing definition scripts: turning a parameter's text
 * into a report variable by its field type, and storing an edited script. The storing functions
 * take the text before and after editing and write only when the two differ.
 */
#include "references/DesignerEditScript.h"

#include "DesignerFixture.h"
#include "core/data/CommonUtil.h"

namespace {

class DesignerEditScriptTest : public DesignerFixture {};

TEST_F(DesignerEditScriptTest, ParametersBecomeReportVariablesOfTheirType) {
    struct Case {
        int type;
        std::string text;
        ::Variant expected;
    };
    // Text that is not a date gives the same value as empty text for type 4. Types 2 and 3 turn
    // empty text into the integer 0 but pass filled text on as a string, so "7" stays a string.
    const Case cases[] = {
        {4, "15.03.2026", ::Variant(StrToDateSafe("15.03.2026"))},
        {4, "", ::Variant(StrToDateSafe(""))},
        {4, "не дата", ::Variant(StrToDateSafe(""))},
        {19, "15.03.2026 10:30:00", ::Variant(StrToDateTimeSafe("15.03.2026 10:30:00"))},
        {2, "", ::Variant(int64_t(0))},
        {3, "", ::Variant(int64_t(0))},
        {3, "12.5", ::Variant(std::string("12.5"))},
        {2, "7", ::Variant(std::string("7"))},
        {0, "", ::Variant(std::string())},
        {9, "1", ::Variant(std::string("1"))},
    };
    for (const Case& c : cases) EXPECT_EQ(ReportParameterValue(c.type, c.text), c.expected) << c.type << " " << c.text;
}

TEST_F(DesignerEditScriptTest, TheScriptEditorStoresOnlyChangedText) {
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, OnActivateScript) VALUES (3, 'Склады', 'SKLADY', 'a')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, OnChangeScript) "
         "VALUES (31, 'ANYTABLE', 3, 'NAME', 'b')");
    // Unchanged text writes nothing (even where the stored one differs meanwhile).
    exec("UPDATE DefineSprInAnyTable SET OnActivateScript = 'meanwhile' WHERE Id = 3");
    // The comparison is between the two texts passed in, "a" and "a", and not with the column, so
    // the newer stored text survives.
    EXPECT_FALSE(WriteDefinitionScript(*shop, "ANYTABLE", 3, "OnActivateScript", "a", "a"));
    EXPECT_EQ(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE Id = 3").asString(), "meanwhile");
    EXPECT_TRUE(WriteDefinitionScript(*shop, "ANYTABLE", 3, "OnActivateScript", "a", "begin\r\nx := 1;\r\nend"));
    EXPECT_EQ(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE Id = 3").asString(),
              "begin\r\nx := 1;\r\nend");
    // The text before, "x", is not what the column holds, yet the write goes through; a text of
    // blanks is stored as NULL.
    EXPECT_TRUE(WriteDefinitionScript(*shop, "ANYTABLE", 3, "OnActivateScript", "x", "  "));
    EXPECT_TRUE(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE Id = 3").isNull());
    // The column name comes from the caller, so one that is not a script column is refused with an
    // exception.
    EXPECT_THROW(WriteDefinitionScript(*shop, "ANYTABLE", 3, "Name", "a", "b"), std::invalid_argument);

    EXPECT_FALSE(WriteFieldChangeScript(*shop, "ANYTABLE", 3, "NAME", "b", "b"));
    // The field is found by kind, definition id and field name, with the kind in any letter case.
    // The script is stored as passed, without a begin and end around it.
    EXPECT_TRUE(WriteFieldChangeScript(*shop, "anytable", 3, "NAME", "b", "c"));
    EXPECT_EQ(value("SELECT OnChangeScript FROM DefineSprFields WHERE Id = 31").asString(), "c");
}

} // namespace
