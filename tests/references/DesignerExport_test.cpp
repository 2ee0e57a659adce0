/*
 * Checks that a definition can be written out as SQL lines and read back, directly or through a
 * file. The export gives an empty line, an INSERT for the definition and one INSERT for each
 * field. The import runs such lines, returns the ids of the definitions it stored, and refuses the
 * whole set if one line is not an allowed statement on a settings table. The last test reaches the
 * export through the designer's popup menu and its file name dialog.
 */
#include "references/DesignerExport.h"

#include "DesignerFixture.h"
#include "references/DesignerWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "core/data/SelectRows.h"
#include "support/TempDir.h"

#include <fstream>

namespace {

class DesignerExportTest : public DesignerFixture {
protected:
    // Some tests insert category 2, and the refusal test counts user 77, so both must be absent at
    // the start.
    void SetUp() override {
        DesignerFixture::SetUp();
        exec("DELETE FROM LabelCategory");
        exec("DELETE FROM Users WHERE Id = 77");
    }
    // The definition and its fields as the export carries them, ids aside.
    std::vector<std::string> snapshot(const char* Table, const char* Kind, int Id) {
        // Status is left out on purpose of the comparison: the export writes the definition as
        // open, so a closed one would differ after the round trip.
        std::vector<std::string> out;
        const TSelectedRows def = SelectRows(MainConnectionName, std::string("SELECT * FROM ") + Table + " WHERE Id = :Id",
                                             {{"Id", qx::db::Value(Id)}});
        // The tables of different kinds have different columns, so a column that is missing is
        // skipped. A NULL here reads like an empty string.
        for (const char* c : {"NAME", "TABLENAME", "FIELDCODE", "FIELDNAME", "REPORTFORMS"})
            if (!def.Empty() && def.IndexOf(c) >= 0)
                out.push_back(std::string(c) + "=" + (def.Field(0, c).isNull() ? "" : def.Field(0, c).asString()));
        const TSelectedRows fields = SelectRows(
            MainConnectionName,
            "SELECT FieldName, FieldType, FieldLength, FieldNote, FieldSpr, ShowInReestr, Is_Always, Nomer, FieldKind, "
            "ParentFieldSpr, TypeLetter, IsFormula, DefaultValue, WidthInReestr FROM DefineSprFields WHERE TableName = "
            ":Kind AND IdTypeSpr = :Id ORDER BY Nomer",
            {{"Kind", qx::db::Value(std::string(Kind))}, {"Id", qx::db::Value(Id)}});
        for (size_t r = 0; r < fields.Rows.size(); ++r) {
            std::string line;
            // Field values do tell NULL from an empty string: FieldSpr '' gives "|" and a NULL
            // FieldLength gives "<null>|".
            for (const auto& v : fields.Rows[r]) line += (v.isNull() ? std::string("<null>") : v.asString()) + "|";
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(DesignerExportTest, AnExportedTableImportsIntoAnEmptyDatabaseAsItWas) {
    // The data holds what is hard to carry in SQL text: doubled quotes, commas inside a value, and
    // a closed status of -1.
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldCode, FieldName, ReportForms, Status) "
         "VALUES (15, 'Склад ''Север''', 'SKLADY', 'CODE', 'NAME', ',41,', -1)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, FieldLength, FieldNote, "
         "FieldSpr, ShowInReestr, Is_Always, Nomer, FieldKind, TypeLetter, IsFormula, DefaultValue, WidthInReestr, "
         "Status) VALUES (150, 'ANYTABLE', 15, 'ADRES', 0, '80', 'Адрес', '', 1, 1, 1, 0, 0, 0, 'ул. ''Мира''', 120, 0)");
    // FieldLength is NULL and the default value spans two lines, so the export has to carry both a
    // missing value and a line break.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, FieldLength, FieldNote, "
         "FieldSpr, Nomer, DefaultValue, Status) VALUES (151, 'ANYTABLE', 15, 'IDKLIENT', 2, NULL, 'Клиент', '3,7', 2, "
         ":Two, 0)",
         {{"Two", qx::db::Value(std::string("строка 1\r\nстрока 2"))}});
    const std::vector<std::string> before = snapshot("DefineSprInAnyTable", "ANYTABLE", 15);
    const std::vector<std::string> lines = ExportDefinitionLines(*shop, "ANYTABLE", 15, true);
    // One empty line, one definition and two fields. The definition's status comes out as 0
    // although the row holds -1.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldCode, FieldName, ReportForms, "
                        "Status)  VALUES (15, 'Склад ''Север''', 'SKLADY', 'CODE', 'NAME', ',41,', 0);");
    EXPECT_TRUE(lines[2].starts_with("INSERT INTO DEFINESPRFIELDS (ID, TABLENAME,IDTYPESPR,FIELDNAME,"));
    // A line break inside a value is spelled out with ASCII_CHAR, which keeps each statement on a
    // single line of the file.
    EXPECT_NE(lines[3].find("'строка 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'строка 2'"), std::string::npos);

    // Through a file in the single-byte code page.
    qx::test::TempDir dir;
    const std::string file = (dir.path() / "sklady.sql").string();
    ASSERT_TRUE(ExportDefinition(*shop, "ANYTABLE", 15, true, file));
    // Both tables are emptied so that what is read back can only have come from the file.
    exec("DELETE FROM DefineSprFields");
    exec("DELETE FROM DefineSprInAnyTable");
    const TDefinitionImport imported = ImportDefinition(*shop, file);
    ASSERT_TRUE(imported.Ok) << imported.Error;
    // The leading empty line is not counted as a statement, so four lines make three.
    EXPECT_EQ(imported.Statements, 3);
    ASSERT_EQ(imported.Definitions, (std::vector<int>{15}));
    std::vector<std::string> after = snapshot("DefineSprInAnyTable", "ANYTABLE", 15);
    EXPECT_EQ(after, before);
    EXPECT_EQ(intValue("SELECT Status FROM DefineSprInAnyTable WHERE Id = 15"), 0);

    // Imported again, the same table takes the file's values in place: nothing doubles.
    const TDefinitionImport again = ImportDefinitionLines(*shop, lines);
    ASSERT_TRUE(again.Ok) << again.Error;
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprInAnyTable"), 1);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprFields"), 2);
}

// The id alone does not identify a definition. Here id 4 is still in use but under another name,
// so the imported one must get a different id and its field must follow it there.
TEST_F(DesignerExportTest, AnIdTakenByAnotherDefinitionGivesTheImportANewOne) {
    exec("INSERT INTO ReestrListFields (Id, Name) VALUES (4, 'Доставка')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, Nomer, Status) "
         "VALUES (40, 'MAIN', 4, 'ADRES', 1, 0)");
    std::vector<std::string> lines = ExportDefinitionLines(*shop, "MAIN", 4, true);
    // The rename comes after the export, so the lines still carry the old name while the database
    // holds the new one.
    exec("UPDATE ReestrListFields SET Name = 'Совсем другое' WHERE Id = 4");
    const TDefinitionImport imported = ImportDefinitionLines(*shop, lines);
    ASSERT_TRUE(imported.Ok) << imported.Error;
    ASSERT_EQ(imported.Definitions.size(), 1u);
    const int id = imported.Definitions[0];
    EXPECT_NE(id, 4);
    // The existing definition keeps its own field and gains none from the import.
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = 4"), 1);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprFields WHERE TableName = 'MAIN' AND IdTypeSpr = :Id",
                       {{"Id", qx::db::Value(id)}}),
              1);
}

TEST_F(DesignerExportTest, AFileThatTouchesAnythingElseIsRefusedWhole) {
    exec("INSERT INTO ReestrListFields (Id, Name) VALUES (4, 'Доставка')");
    const std::vector<std::string> good = ExportDefinitionLines(*shop, "MAIN", 4, true);
    // With the table empty, a row found after an import would show that the valid second line had
    // been kept.
    exec("DELETE FROM ReestrListFields");
    struct Case {
        const char* line;
        const char* error;
    };
    // The cases cover a foreign table, statements other than INSERT and UPDATE, a subquery as a
    // value, text after the WHERE condition, an unknown column and a comment. An empty error text
    // means that the full message is not compared, only its line number prefix.
    const Case cases[] = {
        {"INSERT INTO USERS (Id, UserCode) VALUES (77, 'hacker');",
         "Строка 3: таблица USERS не является таблицей настроек справочников"},
        {"UPDATE USERS SET UserCode = 'x' WHERE Id = 1;", "Строка 3: таблица USERS не является таблицей настроек справочников"},
        {"DELETE FROM DefineSprFields;", "Строка 3: допускаются только INSERT и UPDATE"},
        {"ALTER TABLE MAIN ADD X INTEGER;", "Строка 3: допускаются только INSERT и UPDATE"},
        {"SELECT * FROM DefineSpr;", "Строка 3: допускаются только INSERT и UPDATE"},
        {"UPDATE DefineSpr SET Name = (SELECT UserCode FROM Users) WHERE Id = 1;", "Строка 3: недопустимое значение"},
        {"UPDATE DefineSpr SET Name = 'x' WHERE Id = 1 OR 1 = 1;", "Строка 3: лишний текст после оператора"},
        {"INSERT INTO DefineSpr (Id, NoSuchColumn) VALUES (1, 2);", ""},
        {"-- a comment", "Строка 3: допускаются только INSERT и UPDATE"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = good;
        lines.push_back(c.line);
        const TDefinitionImport r = ImportDefinitionLines(*shop, lines);
        EXPECT_FALSE(r.Ok) << c.line;
        if (*c.error) {
            EXPECT_EQ(r.Error, c.error) << c.line;
        }
        EXPECT_TRUE(r.Error.starts_with("Строка 3: ")) << r.Error;
        EXPECT_EQ(intValue("SELECT COUNT(*) FROM ReestrListFields"), 0) << c.line;
        EXPECT_EQ(intValue("SELECT COUNT(*) FROM Users WHERE Id = 77"), 0);
    }
}

// Amounts are written as short as they can be: 18 has no decimals, 18.5 keeps one and 0.125 keeps
// three.
TEST_F(DesignerExportTest, AmountsAreWrittenWithAtMostThreeDecimals) {
    exec("INSERT INTO LabelCategory (Id, Name, DefaultNDS, DefaultNP, DefaultNacenka, Status) "
         "VALUES (2, 'Услуги', 18, 18.5, 0.125, 0)");
    const std::vector<std::string> lines = ExportDefinitionLines(*shop, "LABEL", 2, true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("VALUES (2, 'Услуги', 18, 18.5, NULL, NULL, 0.125, 0, 0, "), std::string::npos) << lines[1];
    // No definition is found under this id, and the export is then just the leading empty line.
    const std::vector<std::string> batch = ExportDefinitionLines(*shop, "LABELBYBATCH", 1, true);
    EXPECT_EQ(batch, (std::vector<std::string>{""}));
}

// "Экспорт справочника" from the designer's list asks the file name in
// "Экспорт настроек"; Ok writes the file there, cancelling writes nothing.
TEST_F(DesignerExportTest, TheExportItemAsksTheFileNameInItsDialog) {
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldCode, FieldName, Status) "
         "VALUES (16, 'Склады', 'SKLADY', 'CODE', 'NAME', 0)");
    qx::test::TempDir dir;
    const std::string file = (dir.path() / "sklady.sql").string();
    auto* w = qx::ui::app().createForm<TfrmDefineSpr>("frmDefineSpr_AnyTable");
    w->Shop = shop.get();
    w->SetKind("ANYTABLE");
    // The menu item exports the current row, so the cursor has to stand on definition 16 first.
    ASSERT_TRUE(w->qSpr.locate("Id", qx::db::Value(16)));
    // Finds the item by its caption each time it is needed. The cast on the last return is
    // required, because a lambda's return type is deduced and both returns must have the same
    // type; a bare nullptr would not compile.
    auto exportItem = [&] {
        for (qx::ui::MenuItem* i : w->SprPopup1->items().items())
            if (i->caption() == "Экспорт справочника") return i;
        return static_cast<qx::ui::MenuItem*>(nullptr);
    };
    ASSERT_NE(exportItem(), nullptr);
    std::string caption;
    int help = 0;
    // The responder has to be in place before the click, since the dialog is answered while the
    // click is still running. The caption and the help number are copied out here and compared
    // later, when the form may be gone.
    qx::ui::app().responder().whenShown("frmDefineSprExport").action([&](qx::ui::Form& f) {
        caption = f.caption();
        help = qx::ui::helpContext(f);
        EXPECT_EQ(f.find<qx::ui::Button>("btnChooseFile")->hint(), "Выбрать файл");
        f.find<qx::ui::Edit>("edtFileName")->setText(file);
    }).result(qx::ui::mr::Cancel);
    // The file name was filled in, so the missing file shows that Cancel alone stops the export.
    exportItem()->click();
    EXPECT_FALSE(std::filesystem::exists(file));
    // The second click needs a responder of its own, this time closing with Ok.
    qx::ui::app().responder().whenShown("frmDefineSprExport").action([&](qx::ui::Form& f) {
        f.find<qx::ui::Edit>("edtFileName")->setText(file);
    }).result(qx::ui::mr::Ok);
    exportItem()->click();
    EXPECT_EQ(caption, "Экспорт настроек");
    EXPECT_EQ(help, 2);
    EXPECT_TRUE(std::filesystem::exists(file));
    w->close();
}

}  // namespace
