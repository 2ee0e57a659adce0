/*
 * Runs TShopAnyTableSprInfo against a real database and checks how definitions of tables and their
 * fields are written, compared, found and turned into a CREATE TABLE statement. Most tests write
 * one sample definition through writeClients, alter the rows with plain SQL, write it again and
 * look at two things: the static counters, which tell whether a row was written, and the stored
 * columns, which tell what it holds. The table row has to be written first, because its id ties
 * the fields to it. One test also follows the rows kept by TShopAnyTableStatements, another the
 * merging of generated scripts with an administrator's lines.
 */
#include "references/ShopAnyTableSprInfo.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Lines = std::vector<std::string>;

class ShopAnyTableSprInfoTest : public ReferencesFixture {
protected:
    // The counters are static and outlive a test, so without the reset the exact counts expected
    // below would include writes of earlier tests. Emptying the three tables lets the tests select
    // without a WHERE clause and still get the one row they mean. A failing DELETE is reported by
    // exec, but does not stop this method.
    void SetUp() override {
        ReferencesFixture::SetUp();
        for (const char* t : {"DefineSprFields", "DefineSprInAnyTable", "SettingGroup"})
            exec(std::string("DELETE FROM ") + t);
        TShopAnyTableSprInfo::ResetCounters();
    }

    // The definition of a small table of clients, as an installer writes it.
    int writeClients(TShopAnyTableSprInfo& info, int pageCount = 2) {
        // Callers pass the same object again after it has written fields, so it still holds the
        // field's name, type and script; clearing keeps them out of the table's row.
        info.Clear();
        info.Name = "Клиенты";
        info.SetTableName("clients");
        info.SetAliasName("cl");
        info.SetFieldName("Name");
        info.SetFieldCode("Code");
        info.PageCount = pageCount;
        info.IsSystem = 1;
        info.IsRestrictDelete = true;
        info.IdSettingGroup = info.GetSettingGroupId("Торговля");
        info.OnActivateScript = {"begin", "  Init;", "end"};
        // The id is held in a local because the object is cleared next and reused for the fields.
        const int id = info.WriteTable();
        info.Clear();
        // A field is stored under the name AnyTable together with the id of its definition, not
        // under CLIENTS. KeptField is asked with the same pair further down.
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id);
        struct F {
            const char* Name;
            int Type;
            const char* Length;
        };
        // The last entry has type 12 and no length. Nothing here marks it virtual, yet the first
        // test expects its row to be so: WriteField derives that from the type.
        for (const F& f : {F{"Code", 0, "10"}, F{"Name", 0, "80"}, F{"Price", 3, "15.2"}, F{"Lines", 12, ""}}) {
            ++info.Nomer;
            info.SetFieldName(f.Name);
            info.FieldType = f.Type;
            info.FieldLength = f.Length;
            info.FieldNote = std::string("Поле ") + f.Name;
            // One bare line is given on purpose: the stored text is expected to gain begin, the
            // two markers and end around it, five lines in all.
            if (f.Type == 3) info.OnChangeScript = {"Recalc;"};
            EXPECT_TRUE(info.WriteField()) << f.Name;
        }
        return id;
    }

    // Every stored column of the definitions, as text.
    static std::vector<std::string> snapshot() {
        // Rows are ordered by Id so that two snapshots can be compared line by line, the
        // definitions before the fields. A null is spelled out to keep it apart from an empty
        // string. After writeClients on empty tables there are five lines, one definition and four
        // fields.
        std::vector<std::string> all;
        for (const char* sql : {"SELECT * FROM DefineSprInAnyTable ORDER BY Id", "SELECT * FROM DefineSprFields ORDER BY Id"}) {
            TReadQuery q;
            q.SetSQLConnection(conn);
            q.SetSQL(sql);
            const TSelectedRows rows = q.OpenRows();
            for (const auto& row : rows.Rows) {
                std::string line;
                for (const qx::db::Value& v : row) line += (v.isNull() ? "<null>" : v.asString()) + "|";
                all.push_back(line);
            }
        }
        return all;
    }
};

TEST_F(ShopAnyTableSprInfoTest, WritingTheSameDefinitionTwiceChangesNothing) {
    TShopAnyTableSprInfo info;
    const int id = writeClients(info);
    EXPECT_GT(id, 0);
    EXPECT_EQ(TShopAnyTableSprInfo::InsertedTables, 1);
    EXPECT_EQ(TShopAnyTableSprInfo::InsertedFields, 4);
    const std::vector<std::string> first = snapshot();

    TShopAnyTableSprInfo::ResetCounters();
    // A new object is used so that nothing remembered by the first one can be the reason for the
    // missing writes.
    TShopAnyTableSprInfo again;
    EXPECT_EQ(writeClients(again), id);
    EXPECT_EQ(snapshot(), first);
    // The snapshot alone would not notice a row rewritten with equal values; the counters do.
    EXPECT_EQ(TShopAnyTableSprInfo::InsertedTables + TShopAnyTableSprInfo::UpdatedTables +
                  TShopAnyTableSprInfo::InsertedFields + TShopAnyTableSprInfo::UpdatedFields,
              0);

    // Stored upper-cased, flags and layout as set, the field of detail rows virtual.
    EXPECT_EQ(value("SELECT TableName || '/' || AliasName || '/' || FieldName || '/' || FieldCode FROM "
                     "DefineSprInAnyTable").asString(),
              "CLIENTS/CL/NAME/CODE");
    EXPECT_EQ(value("SELECT InterfaceValues FROM DefineSprInAnyTable").asString(), "PAGECOUNT=2");
    // writeClients sets just the first of these flags. The sum of 3 shows that the two import
    // flags are stored as 1 without being asked for.
    EXPECT_EQ(count("SELECT IsRestrictDelete + ImportDoInsertRecord + ImportDoUpdateRecord FROM DefineSprInAnyTable"), 3);
    EXPECT_EQ(count("SELECT IsVirtual FROM DefineSprFields WHERE FieldName = 'LINES'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE IsVirtual = 1"), 1);
    EXPECT_EQ(value("SELECT OnChangeScript FROM DefineSprFields WHERE FieldName = 'PRICE'").asString(),
              LinesToText({"begin", kSystemScriptBegin, "Recalc;", kSystemScriptEnd, "end"}));

    // A changed caption rewrites the row once.
    TShopAnyTableSprInfo::ResetCounters();
    // Plain SQL goes past the writer, so the next run meets a row that differs in one column. The
    // table counter must rise by one while the four unchanged fields are left alone.
    exec("UPDATE DefineSprInAnyTable SET Name = 'Старое'");
    writeClients(info);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables, 1);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedFields, 0);
    EXPECT_EQ(snapshot(), first);
}

TEST_F(ShopAnyTableSprInfoTest, WhatAKeeperKeepsGivesWayToChangesMadeByOtherStatements) {
    TShopAnyTableStatements& statements = TShopAnyTableStatements::For(*conn);
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, and the test needs it to last until its end.
    const TShopAnyTableStatements::KeepRows keep(statements);
    // Before any definition was looked for in vain, the names are not read.
    EXPECT_FALSE(statements.KeptDefinition(*conn, "CLIENTS").has_value());
    TShopAnyTableSprInfo info;
    const int id = writeClients(info);
    // KeptDefinition has three kinds of answer: no value when nothing is known, 0 when the name is
    // known to be absent, and otherwise the id. Falling back to -1 keeps the first kind from
    // passing for the second.
    EXPECT_EQ(statements.KeptDefinition(*conn, "CLIENTS").value_or(-1), id);
    EXPECT_EQ(statements.KeptDefinition(*conn, "CL").value_or(-1), id);
    EXPECT_EQ(statements.KeptDefinition(*conn, "SUPPLIERS").value_or(-1), 0);
    // Both names have to belong to the same definition: CLIENTS with CL is a match, CLIENTS with
    // CLS is a known mismatch, not an unknown.
    EXPECT_EQ(statements.KeptDefinitionOf("CLIENTS", "CL"), std::optional<bool>(true));
    EXPECT_EQ(statements.KeptDefinitionOf("CLIENTS", "CLS"), std::optional<bool>(false));
    EXPECT_EQ(statements.KeptField(id, "ANYTABLE", "PRICE"), std::optional<bool>(true));
    EXPECT_EQ(statements.KeptField(id, "ANYTABLE", "WEIGHT"), std::optional<bool>(false));
    const std::vector<std::string> first = snapshot();

    // The kept fields are written again as they are: nothing is read, nothing changes.
    TShopAnyTableSprInfo::ResetCounters();
    TShopAnyTableSprInfo again;
    EXPECT_EQ(writeClients(again), id);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedFields + TShopAnyTableSprInfo::InsertedFields, 0);

    // A field changed by another statement is seen and written back.
    exec("UPDATE DefineSprFields SET FieldNote = 'Другое' WHERE FieldName = 'NAME'");
    // The row changed was NAME, but the question is about PRICE: a change from outside makes the
    // kept fields give way together, not just the one that was touched.
    EXPECT_FALSE(statements.KeptField(id, "ANYTABLE", "PRICE").has_value());
    TShopAnyTableSprInfo third;
    writeClients(third);
    // The counter was last reset before the run that changed nothing, so this 1 is the NAME row
    // alone.
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedFields, 1);
    EXPECT_EQ(snapshot(), first);

    // So is a caption, and a flag set by the writers' statement on a column they compare.
    TShopAnyTableSprInfo::ResetCounters();
    exec("UPDATE DefineSprInAnyTable SET Name = 'Старое'");
    TShopAnyTableSprInfo fourth;
    writeClients(fourth);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables, 1);
    // writeClients never sets HideInMenu, so the stored 1 differs from what a cleared object
    // carries and the row is rewritten. There is no reset in between, which is why the count goes
    // from 1 to 2.
    statements.Execute(*conn, "UPDATE DefineSprInAnyTable SET HideInMenu = 1 WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
    TShopAnyTableSprInfo fifth;
    writeClients(fifth);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables, 2);
    EXPECT_EQ(snapshot(), first);

    // A definition added by another statement is found by name.
    exec("INSERT INTO DefineSprInAnyTable (Id, TableName, AliasName) VALUES (:Id, 'SUPPLIERS', 'sp')",
         {{"Id", qx::db::Value(id + 100)}});
    EXPECT_EQ(statements.KeptDefinition(*conn, "SUPPLIERS").value_or(-1), id + 100);
    EXPECT_EQ(statements.KeptDefinition(*conn, "SP").value_or(-1), id + 100);
    // What is kept of the others holds; a row rewritten before an insert is still seen.
    TShopAnyTableSprInfo::ResetCounters();
    TShopAnyTableSprInfo sixth;
    writeClients(sixth);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables + TShopAnyTableSprInfo::UpdatedFields, 0);
    // The order matters: the update comes first and the insert after it. An insert by itself may
    // leave kept rows in use, but it must not hide the earlier update.
    exec("UPDATE DefineSprInAnyTable SET Name = 'Старое' WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
    exec("INSERT INTO DefineSprInAnyTable (Id, TableName) VALUES (:Id, 'VENDORS')", {{"Id", qx::db::Value(id + 101)}});
    TShopAnyTableSprInfo seventh;
    writeClients(seventh);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables, 1);
    // Equality with the first snapshot is no longer possible, as SUPPLIERS and VENDORS are there
    // too: five lines have become seven.
    EXPECT_EQ(snapshot().size(), first.size() + 2);

    // A flag set by the writers' statement leaves the kept names; one that renames does not.
    statements.Execute(*conn, "UPDATE DefineSprInAnyTable SET IsHideClosed = 1 WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
    EXPECT_EQ(statements.KeptDefinition(*conn, "CLIENTS").value_or(-1), id);
    statements.Execute(*conn, "UPDATE DefineSprInAnyTable SET TableName = 'BUYERS' WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
    // The answer is 0 and not an empty optional, so after the rename the names are known afresh
    // and CLIENTS is known to be gone.
    EXPECT_EQ(statements.KeptDefinition(*conn, "CLIENTS").value_or(-1), 0);
    EXPECT_EQ(statements.KeptDefinition(*conn, "BUYERS").value_or(-1), id);
}

TEST_F(ShopAnyTableSprInfoTest, APageCountOfZeroLeavesTheStoredLayoutAlone) {
    TShopAnyTableSprInfo info;
    writeClients(info, 0);
    exec("UPDATE DefineSprInAnyTable SET InterfaceValues = 'PAGECOUNT=3'");
    TShopAnyTableSprInfo::ResetCounters();
    // Zero means the installer has no say in the layout: the stored PAGECOUNT=3 is neither
    // replaced nor counted as a difference. A count of 4 then does replace it, and the single
    // update counted is that one.
    writeClients(info, 0);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables, 0);
    EXPECT_EQ(value("SELECT InterfaceValues FROM DefineSprInAnyTable").asString(), "PAGECOUNT=3");
    writeClients(info, 4);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables, 1);
    EXPECT_EQ(value("SELECT InterfaceValues FROM DefineSprInAnyTable").asString(), "PAGECOUNT=4");
}

TEST_F(ShopAnyTableSprInfoTest, TheGeneratedPartIsMergedBetweenTheMarkers) {
    const std::string B = kSystemScriptBegin, E = kSystemScriptEnd;
    struct Case {
        const char* What;
        Lines Stored, Generated, Result;
    };
    // In the first case both scripts lose their outer begin and end, the generated line goes
    // between the markers, the stored line follows and one outer pair is put back. Without stored
    // markers the block lands right after begin; with them it stays where it was. An empty
    // generated part adds no markers of its own. Blank lines are dropped from the stored script
    // only: those of the generated part stay inside the block, where the next merge replaces them
    // again.
    const Case cases[] = {
        {"both wrapped", {"begin", "Mine;", "end"}, {"begin", "Gen;", "end"}, {"begin", B, "Gen;", E, "Mine;", "end"}},
        {"old block replaced, the lines around it kept",
         {"begin", "Before;", B, "Old1;", "Old2;", E, "After;", "end"},
         {"New;"},
         {"begin", "Before;", B, "New;", E, "After;", "end"}},
        {"markers with tabs and in lower case",
         {"begin", "{\t---------------\tsystem begin  ---------------  }", "Old;",
          "{ ---- System End ---- }", "Mine;", "end"},
         {"New;"},
         {"begin", B, "New;", E, "Mine;", "end"}},
        {"an empty generated part keeps the block", {"begin", B, "Old;", E, "Mine;", "end"}, {}, {"begin", B, E, "Mine;", "end"}},
        {"nothing at all", {}, {}, {}},
        {"a script of the administrator alone", {"Mine;"}, {}, {"begin", "Mine;", "end"}},
        {"a begin marker without its end keeps what follows",
         {"begin", "Before;", B, "Mine1;", "Mine2;", "end"},
         {"Gen;"},
         {"begin", "Before;", B, "Gen;", E, "Mine1;", "Mine2;", "end"}},
        {"blank lines and blanks at the end are dropped",
         {"begin", "Mine;  ", "", "  ", "end"},
         {"Gen;", "", " "},
         {"begin", B, "Gen;", "", " ", E, "Mine;", "end"}},
        {"a stored line holding line breaks is split at them", {"begin", "A;\r\nB;  ", "end"}, {}, {"begin", "A;", "B;", "end"}},
    };
    for (const Case& c : cases) {
        // MergeSystemScript takes both arguments by reference and leaves the result in the second,
        // so copies are passed to keep the case intact for the second round.
        Lines stored = c.Stored, generated = c.Generated;
        TShopAnyTableSprInfo::MergeSystemScript(stored, generated);
        EXPECT_EQ(generated, c.Result) << c.What;
        // Merging the result again is the same result.
        Lines again = generated, part = c.Generated;
        TShopAnyTableSprInfo::MergeSystemScript(again, part);
        EXPECT_EQ(part, c.Result) << c.What;
        EXPECT_EQ(again, c.Result) << c.What;
    }
}

TEST_F(ShopAnyTableSprInfoTest, AStoredScriptWithoutItsEndMarkerKeepsTheAdministratorsLines) {
    TShopAnyTableSprInfo info;
    const int id = writeClients(info);
    // With no end marker it can't be told where the generated block stops, so the line after the
    // begin marker counts as the administrator's. The merge closes the block after Init and moves
    // Mine behind it.
    exec("UPDATE DefineSprInAnyTable SET OnActivateScript = :S WHERE Id = :Id",
         {{"S", LinesToText({"begin", kSystemScriptBegin, "Mine;", "end"})}, {"Id", id}});
    TShopAnyTableSprInfo::ResetCounters();
    writeClients(info);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables, 1);
    const std::string expected = LinesToText({"begin", kSystemScriptBegin, "  Init;", kSystemScriptEnd, "Mine;", "end"});
    EXPECT_EQ(value("SELECT OnActivateScript FROM DefineSprInAnyTable").asString(), expected);
    // The repaired script now has both markers, so a further run finds nothing to change.
    TShopAnyTableSprInfo::ResetCounters();
    writeClients(info);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables, 0);
}

TEST_F(ShopAnyTableSprInfoTest, StoredScriptsOfEveryLengthCompareAsStored) {
    // A short script is read within its row, a long one as a blob: around the
    // bound between them, with Cyrillic lines of the administrator's after the
    // generated part, a run writes nothing and leaves the texts as they are.
    TShopAnyTableSprInfo info;
    const int id = writeClients(info);
    for (const int length : {999, 1000, 1001, 4000}) {
        auto script = [&](const char* Generated) {
            // The generated line must be exactly the one writeClients passes, or the merge would
            // replace it and count an update. The empty fifth line is the one that gets padded;
            // its line break is already part of the measured text, so a padding character adds
            // exactly one to the length.
            Lines lines{"begin", kSystemScriptBegin, Generated, kSystemScriptEnd, "", "end"};
            const int missing = length - Utf8Length(LinesToText(lines));
            // Length is counted in characters, not bytes: ж takes two bytes in UTF-8 and still
            // adds one. A blank falls at positions 39, 79 and so on. The merge strips blanks at a
            // line's end, so a length that needs a multiple of 40 characters would end in a blank
            // and no longer compare as stored.
            for (int i = 0; i < missing; ++i) lines[4] += i % 40 == 39 ? " " : "ж";
            return LinesToText(lines);
        };
        const std::string table = script("  Init;"), field = script("Recalc;");
        ASSERT_EQ(Utf8Length(table), length);
        exec("UPDATE DefineSprInAnyTable SET OnActivateScript = :S WHERE Id = :Id", {{"S", table}, {"Id", id}});
        exec("UPDATE DefineSprFields SET OnChangeScript = :S WHERE FieldName = 'PRICE'", {{"S", field}});
        TShopAnyTableSprInfo::ResetCounters();
        TShopAnyTableSprInfo again;
        writeClients(again);
        EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables + TShopAnyTableSprInfo::UpdatedFields, 0) << length;
        EXPECT_EQ(value("SELECT OnActivateScript FROM DefineSprInAnyTable").asString(), table) << length;
        EXPECT_EQ(value("SELECT OnChangeScript FROM DefineSprFields WHERE FieldName = 'PRICE'").asString(), field) << length;
    }
}

TEST_F(ShopAnyTableSprInfoTest, GroupsAndDefinitionsAreFoundByName) {
    TShopAnyTableSprInfo info;
    const int group = info.GetSettingGroupId("Торговля");
    EXPECT_GT(group, 0);
    // The same name in capitals must find the existing group; the count below proves that no
    // second one was added.
    EXPECT_EQ(info.GetSettingGroupId("ТОРГОВЛЯ"), group);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SettingGroup"), 1);
    // With inserting switched off, an unknown group gives 0 and not a new id.
    info.AllowInsert = false;
    EXPECT_EQ(info.GetSettingGroupId("Склад"), 0);

    const int id = writeClients(info);
    EXPECT_EQ(info.FindIdTypeSpr("Clients"), id);
    EXPECT_EQ(info.FindIdTypeSpr("cl"), id);
    // A miss returns 0 but leaves the object as it was: the id and alias read next are still those
    // of the clients.
    EXPECT_EQ(info.FindIdTypeSpr("nothing"), 0);
    EXPECT_EQ(info.IdTypeSpr(), id);
    EXPECT_EQ(info.AliasName(), "CL");

    // A group the administrator chose stays when the installer gives none.
    exec("UPDATE DefineSprInAnyTable SET IdSettingGroup = 77");
    TShopAnyTableSprInfo::ResetCounters();
    // The values repeat those of writeClients with the group left out. They must stay in step with
    // it, since any other difference would count as an update and hide what is tested here.
    info.Clear();
    info.Name = "Клиенты";
    info.SetTableName("clients");
    info.SetAliasName("cl");
    info.SetFieldName("Name");
    info.SetFieldCode("Code");
    info.PageCount = 2;
    info.IsSystem = 1;
    info.IsRestrictDelete = true;
    info.OnActivateScript = {"begin", "  Init;", "end"};
    EXPECT_EQ(info.WriteTable(), id);
    EXPECT_EQ(TShopAnyTableSprInfo::UpdatedTables, 0);
    EXPECT_EQ(count("SELECT IdSettingGroup FROM DefineSprInAnyTable"), 77);
}

TEST_F(ShopAnyTableSprInfoTest, NamesThatAreNoIdentifiersAreRefused) {
    TShopAnyTableSprInfo info;
    // The field name set below is valid, so the exception can come only from the table name. An
    // empty name is refused like a malformed one.
    for (const char* bad : {"X; DROP TABLE USERS", "A B", "1ABC", ""}) {
        info.Clear();
        info.SetTableName(bad);
        info.SetFieldName("Name");
        EXPECT_THROW(info.WriteTable(), std::invalid_argument) << bad;
    }
    const int id = writeClients(info);
    info.Clear();
    info.SetTableName("AnyTable");
    info.SetIdTypeSpr(id);
    info.SetFieldName("Name' OR 1=1");
    boxes.clear();
    // A bad field name is reported differently from a bad table name: one message box and a false
    // result, no exception. The count of 4 shows that no row was added.
    EXPECT_FALSE(info.WriteField());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields"), 4);

    // Too long for a composite column name: warned, written all the same.
    info.SetFieldName("LONG_FIELD_NAME_OF_TWENTY_NINE");
    boxes.clear();
    EXPECT_TRUE(info.WriteField());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("Общая длина названия таблицы и названия поля <CL_LONG_FIELD")) << boxes[0];
}

TEST_F(ShopAnyTableSprInfoTest, TheCreateStatementFollowsTheWrittenFields) {
    TShopAnyTableSprInfo info;
    info.Clear();
    info.Name = "Образцы";
    info.SetTableName("SAMPLES");
    info.SetFieldName("Name");
    const int id = info.WriteTable();
    info.Clear();
    info.SetTableName("AnyTable");
    info.SetIdTypeSpr(id);
    // A null Line stands for a field that gets no column in the statement.
    struct F {
        const char* Name;
        int Type;
        const char* Length;
        const char* Line;
    };
    // For type 3 the column depends on the length: 10 gives N_INTEGER, 15.2 gives NMONEY and 15.6
    // gives DOUBLE PRECISION.
    const F fields[] = {
        {"Name", 0, "40", "\t,NAME CHAR40"},          {"Kind", 1, "3", "\t,KIND CHAR3"},
        {"IdSpr", 2, "", "\t,IDSPR N_INTEGER"},       {"Qty", 3, "10", "\t,QTY N_INTEGER"},
        {"Summa", 3, "15.2", "\t,SUMMA NMONEY"},      {"Rate", 3, "15.6", "\t,RATE DOUBLE PRECISION"},
        {"Dat", 4, "", "\t,DAT DATE"},                {"Choice", 5, "250", "\t,CHOICE VarChar(250)"},
        {"Ids", 6, "", "\t,IDS VARCHAR(250)"},        {"Note", 7, "", "\t,NOTE BLOB"},
        {"Flag", 9, "", "\t,FLAG N_INTEGER"},         {"Nr", 10, "", "\t,NR N_INTEGER"},
        {"Rows", 12, "", nullptr},                    {"Btn", 13, "", nullptr},
        {"Url", 14, "200", "\t,URL CHAR200"},         {"Stamp", 19, "", "\t,STAMP DATE"},
        {"Color", 23, "", "\t,COLOR N_INTEGER"},
    };
    Lines expected{"CREATE TABLE SAMPLES", "\t(Id Integer NOT NULL "};
    for (const F& f : fields) {
        ++info.Nomer;
        info.SetFieldName(f.Name);
        info.FieldType = f.Type;
        info.FieldLength = f.Length;
        // Buttons are virtual on the card; detail rows always are.
        if (f.Type == 13) info.IsVirtual = 1;
        ASSERT_TRUE(info.WriteField()) << f.Name;
        if (f.Line) expected.push_back(f.Line);
    }
    for (const char* l : {"\t,IdOwner Integer", "\t,IdInOwner Integer", "\t,RecordColor VarChar(20)",
                          "\t,RecordFont VarChar(20)", "\t,Status N_Integer", "\t, PRIMARY KEY (Id))"})
        expected.push_back(l);
    // The shop is wired by hand and holds a plain pointer to the generator, which is declared
    // first so that it is destroyed after the shop.
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TShop shop;
    shop.SetDatabaseName(MainConnectionName);
    shop.MainDatabase = conn;
    shop.GenId = &gen;
    Lines lines;
    shop.BuildCreateTableSQL(lines, "AnyTable", id, false, "SAMPLES");
    EXPECT_EQ(lines, expected);
    std::string sql;
    for (const std::string& l : lines) sql += l + "\n";
    exec(sql);
    // The statement has 23 lines. Three are taken off, the CREATE TABLE line, the Id line and the
    // primary key, and one is added back for the Id column: 21 columns, made of Id, 15 written
    // fields and 5 fixed ones.
    EXPECT_EQ(CatalogueFields(*conn, "SAMPLES").size(), expected.size() - 3 + 1);

    // A text field without a length has no column type.
    ++info.Nomer;
    info.SetFieldName("Bad");
    info.FieldType = 0;
    info.FieldLength = "0";
    // Writing the field succeeds; the length is judged when the statement is built, so a
    // definition can be stored that yields no table.
    ASSERT_TRUE(info.WriteField());
    EXPECT_THROW(shop.BuildCreateTableSQL(lines, "AnyTable", id, false, "SAMPLES"), std::invalid_argument);
}


TEST_F(ShopAnyTableSprInfoTest, TheServerFoldsCyrillicNames) {
    // In Unicode ё lies outside the unbroken run from а to я, so folding that merely shifts that
    // run would miss it. The fold is checked both in a selected value and in a WHERE clause
    // against a bound parameter.
    exec("INSERT INTO SettingGroup (Id, Name) VALUES (1, 'Торговля ёлками')");
    EXPECT_EQ(value("SELECT UPPER(Name) FROM SettingGroup WHERE Id = 1").asString(), "ТОРГОВЛЯ ЁЛКАМИ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SettingGroup WHERE Upper(Name) = :N", {{"N", std::string("ТОРГОВЛЯ ЁЛКАМИ")}}), 1);
}

}  // namespace
