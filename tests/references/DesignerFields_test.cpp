#include "references/DesignerFields.h"

#include "DesignerFixture.h"
#include "core/data/SelectRows.h"

namespace {

class DesignerFieldsTest : public DesignerFixture {
protected:
    void field(int Id, const char* Kind, int IdTypeSpr, const char* Name, int Nomer, int Type = 0, int Page = 0,
               const char* Note = "") {
        exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, Nomer, FieldType, PageNumber, "
             "FieldLength, Status) VALUES (:Id, :Kind, :IdTypeSpr, :Name, :Note, :Nomer, :Type, :Page, '20', 0)",
             {{"Id", qx::db::Value(Id)}, {"Kind", qx::db::Value(std::string(Kind))},
              {"IdTypeSpr", qx::db::Value(IdTypeSpr)}, {"Name", qx::db::Value(std::string(Name))},
              {"Note", qx::db::Value(std::string(Note))}, {"Nomer", qx::db::Value(Nomer)},
              {"Type", qx::db::Value(Type)}, {"Page", qx::db::Value(Page)}});
    }
    std::vector<std::string> order(int IdTypeSpr) {
        const TSelectedRows rows = SelectRows(
            MainConnectionName,
            "SELECT FieldName, Nomer FROM DefineSprFields WHERE IdTypeSpr = :Id ORDER BY Nomer, Id",
            {{"Id", qx::db::Value(IdTypeSpr)}});
        std::vector<std::string> out;
        for (size_t r = 0; r < rows.Rows.size(); ++r)
            out.push_back(rows.Field(r, "FIELDNAME").asString() + "=" + rows.Field(r, "NOMER").asString());
        return out;
    }
};

TEST_F(DesignerFieldsTest, ReNomerNumbersInListOrderAndMovesSwapNeighbours) {
    field(1, "ANYTABLE", 5, "A", 0);
    field(2, "ANYTABLE", 5, "B", 0);
    field(3, "ANYTABLE", 5, "C", 0);
    field(4, "ANYTABLE", 6, "OTHER", 0);
    ReNomer(*shop, "ANYTABLE", 5);
    EXPECT_EQ(order(5), (std::vector<std::string>{"A=1", "B=2", "C=3"}));
    EXPECT_EQ(order(6), (std::vector<std::string>{"OTHER=0"}));

    EXPECT_FALSE(MoveField(*shop, 1, true));   // the first one cannot go up
    EXPECT_FALSE(MoveField(*shop, 3, false));  // nor the last one down
    EXPECT_EQ(order(5), (std::vector<std::string>{"A=1", "B=2", "C=3"}));
    EXPECT_TRUE(MoveField(*shop, 3, true));
    EXPECT_EQ(order(5), (std::vector<std::string>{"A=1", "C=2", "B=3"}));
    EXPECT_TRUE(MoveField(*shop, 1, false));
    EXPECT_EQ(order(5), (std::vector<std::string>{"C=1", "A=2", "B=3"}));
}

TEST_F(DesignerFieldsTest, GapsAndZerosAreRenumberedBeforeAMove) {
    field(1, "MAIN", 7, "X", 1);
    field(2, "MAIN", 7, "Y", 3);
    field(3, "MAIN", 7, "Z", 3);
    EXPECT_TRUE(MoveField(*shop, 2, true));
    EXPECT_EQ(order(7), (std::vector<std::string>{"Y=1", "X=2", "Z=3"}));
}

TEST_F(DesignerFieldsTest, PagesAndStoredPositionsOfFields) {
    field(1, "ANYTABLE", 5, "A", 1);
    field(2, "ANYTABLE", 5, "B", 2);
    exec("UPDATE DefineSprFields SET InterfaceValues = :V WHERE Id = 1",
         {{"V", qx::db::Value(std::string("LEFT=10\r\nFILTR_LEFT=20\r\nTOP=5"))}});
    SetFieldsPage(*shop, {1, 2}, 3);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprFields WHERE PageNumber = 3"), 2);
    ClearFieldPositions(*shop, "ANYTABLE", 5, true);
    EXPECT_EQ(value("SELECT InterfaceValues FROM DefineSprFields WHERE Id = 1").asString(), "LEFT=10\r\nTOP=5");
    ClearFieldPositions(*shop, "ANYTABLE", 5, false);
    EXPECT_TRUE(value("SELECT InterfaceValues FROM DefineSprFields WHERE Id = 1").isNull());
}

TEST_F(DesignerFieldsTest, ClearedPositionsKeepAFieldsSecretMark) {
    // Without the mark a password field would be shown and kept in the clear.
    field(1, "ANYTABLE", 5, "PASS", 1);
    field(2, "ANYTABLE", 5, "KEY", 2);
    field(3, "ANYTABLE", 5, "NAME", 3);
    const char* lines = "FILTR_TOP=3\r\nLEFT=1\r\nSECRET=20\r\nTOP=4";
    exec("UPDATE DefineSprFields SET InterfaceValues = :V WHERE Id = 1", {{"V", qx::db::Value(std::string(lines))}});
    // Both forms of the definition, one after the other.
    ClearFieldPositions(*shop, "ANYTABLE", 5, false);
    EXPECT_EQ(value("SELECT InterfaceValues FROM DefineSprFields WHERE Id = 1").asString(), "FILTR_TOP=3\r\nSECRET=20");
    ClearFieldPositions(*shop, "ANYTABLE", 5, true);
    EXPECT_EQ(value("SELECT InterfaceValues FROM DefineSprFields WHERE Id = 1").asString(), "SECRET=20");
    // One field's item: both forms at once; a field with no mark keeps nothing.
    exec("UPDATE DefineSprFields SET InterfaceValues = :V WHERE Id = 2", {{"V", qx::db::Value(std::string(lines))}});
    exec("UPDATE DefineSprFields SET InterfaceValues = 'LEFT=1\r\nFILTR_LEFT=2' WHERE Id = 3", {});
    ClearFieldPlaces(*shop, 2);
    EXPECT_EQ(value("SELECT InterfaceValues FROM DefineSprFields WHERE Id = 2").asString(), "SECRET=20");
    ClearFieldPlaces(*shop, 3);
    EXPECT_TRUE(value("SELECT InterfaceValues FROM DefineSprFields WHERE Id = 3").isNull());
}

TEST_F(DesignerFieldsTest, TheColumnGoesToTheTableItsValuesLiveIn) {
    struct Case {
        const char* kind;
        const char* table;
        int typeDoc;
        const char* addition;
        const char* target;
    };
    const Case cases[] = {
        {"MAIN", "", 0, "", "MAIN"},
        {"MAIN", "", 3, "", "MOVEBYCELL"},
        {"MAIN", "", 6, "", "MAIN"},
        {"MAIN", "", 3, "main_ext", "MAIN_EXT"},
        {"ANYTABLE", "sklady", 0, "", "SKLADY"},
        {"COMMONSPR", "", 0, "", "COMMONSPR"},
        {"LABEL", "", 0, "", "LABEL"},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldTargetTable(c.kind, c.table, c.typeDoc, c.addition), c.target) << c.kind;

    exec("INSERT INTO ReestrListFields (Id, Name, TypeDoc) VALUES (3, 'Ячейки', 3)");
    field(30, "MAIN", 3, "DOSTAVKA", 1);
    const TFieldDdl ddl = BuildFieldDdl(*shop, "MAIN", 3, 30);
    EXPECT_EQ(ddl.Statement, "ALTER TABLE MOVEBYCELL ADD DOSTAVKA  CHAR20");
    EXPECT_TRUE(ddl.Info.empty());
    field(31, "MAIN", 3, "BAD;NAME", 2);
    EXPECT_THROW(BuildFieldDdl(*shop, "MAIN", 3, 31), std::invalid_argument);
}

TEST_F(DesignerFieldsTest, TheSqlWindowRunsOnlyForTheAdministratorAndIsAlwaysLogged) {
    std::string error;
    const std::string sql = "UPDATE ReestrListFields SET Name = 'X' WHERE Id = 1";
    exec("INSERT INTO ReestrListFields (Id, Name) VALUES (1, 'Доставка')");
    const int before = intValue("SELECT COUNT(*) FROM BaseAction");
    user.Rights = {};
    EXPECT_FALSE(RunDesignerSql(*shop, sql, error));
    EXPECT_EQ(error, "Выполнение SQL запросов разрешено только администратору");
    EXPECT_EQ(value("SELECT Name FROM ReestrListFields WHERE Id = 1").asString(), "Доставка");
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM BaseAction"), before);

    user.Rights.SetValue("3", ",379,");
    user.ComputerName = "KASSA1";
    ASSERT_TRUE(RunDesignerSql(*shop, sql, error)) << error;
    EXPECT_EQ(value("SELECT Name FROM ReestrListFields WHERE Id = 1").asString(), "X");
    const TSelectedRows log = SelectRows(MainConnectionName,
                                         "SELECT IdUser, ComputerName, Prim, Protokol FROM BaseAction ORDER BY Id DESC");
    ASSERT_FALSE(log.Empty());
    EXPECT_EQ(log.Field(0, "IDUSER").asInt64(), 1);
    EXPECT_EQ(log.Field(0, "PRIM").asString(), "SQL");
    EXPECT_EQ(log.Field(0, "PROTOKOL").asString(), sql);
    EXPECT_FALSE(log.Field(0, "COMPUTERNAME").asString().empty());
    // A failing statement is on record as well.
    EXPECT_FALSE(RunDesignerSql(*shop, "UPDATE NoSuchTable SET X = 1", error));
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM BaseAction"), before + 2);
}

TEST_F(DesignerFieldsTest, TheFieldCardRefusesWhatCannotWork) {
    exec("INSERT INTO TableDescription (Id, TableName, RusTableName) VALUES (901, 'KART', 'Картотека')");
    field(1, "ANYTABLE", 5, "MEMO", 1, 7, 2, "Заметка");
    field(2, "COMMONSPR", 9, "EXTRA", 1, 0, 0, "Поле");
    exec("UPDATE DefineSprFields SET AdditionTableName = 'EXT_VALUES' WHERE Id = 2");
    struct Case {
        const char* name;
        TFieldCheck check;
        std::string message;  // "" accepted
    };
    TFieldCheck base;
    base.Kind = "ANYTABLE";
    base.DefinitionTable = "DefineSprInAnyTable";
    base.ValueTable = "SKLADY";
    base.NamePrefix = "EXTNTUS";
    base.IsAnyTable = true;
    base.IdTypeSpr = 5;
    base.IdField = 10;
    base.FieldName = "ABCDEFGHIJKLMNOPQRSTUVWX";  // 24 characters
    base.PageCount = 2;
    auto with = [&](auto change) {
        TFieldCheck c = base;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"accepted", base, ""},
        {"long name shown in the list", with([](TFieldCheck& c) { c.ShowInReestr = true; }),
         "Общая длина названия таблицы и названия поля <EXTNTUS_ABCDEFGHIJKLMNOPQRSTUVWX> должна быть не более 31 "
         "символа. Измените название таблицы или укажите краткое название таблицы"},
        {"own value table", with([](TFieldCheck& c) { c.AdditionTableName = "sklady"; }),
         "Недопустимое название таблицы"},
        {"described table", with([](TFieldCheck& c) { c.AdditionTableName = "KART"; }),
         "Недопустимое название таблицы: Картотека"},
        {"table without a page", with([](TFieldCheck& c) { c.FieldType = 11; c.PageCount = 1; }),
         "Компонент <Множество из справочника - таблица> работает только с многостраничными формами"},
        {"memo beside a field", with([](TFieldCheck& c) { c.PageNumber = 2; }),
         "На странице 2 расположен атрибут <Заметка>. \rЗапрещено объекты типа ПРИМЕЧАНИЕ, КАРТИНКА и ТАБЛИЦА "
         "располагать на одной странице с другими атрибутами"},
        {"another page", with([](TFieldCheck& c) { c.PageNumber = 1; }), ""},
        {"addition table of another host", with([](TFieldCheck& c) { c.AdditionTableName = "ext_values"; }),
         "Имя таблицы для хранения значения <EXT_VALUES> уже используется в настройке \rТаблица: COMMONSPR\r"
         "Справочник: 9"},
    };
    for (const Case& c : cases) {
        const std::optional<TFieldCheckError> error = CheckFieldDefinition(*shop, c.check);
        EXPECT_EQ(error ? error->Message : std::string(), c.message) << c.name;
    }
    EXPECT_TRUE(CheckFieldDefinition(*shop, with([](TFieldCheck& c) { c.PageNumber = 2; }))->OfferNewPage);
}

TEST_F(DesignerFieldsTest, TypeNamesFollowTheStoredCode) {
    EXPECT_EQ(FieldTypeNames().size(), 25u);
    EXPECT_EQ(FieldTypeName("12"), "Перечисление (Строки)");
    EXPECT_EQ(FieldTypeName("3"), "Число");
    EXPECT_EQ(FieldTypeName(""), "");
    EXPECT_EQ(FieldTypeName("99"), "");
}

} // namespace
