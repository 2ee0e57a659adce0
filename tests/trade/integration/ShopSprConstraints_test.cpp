/*
 * Checks two maintenance tasks of TShop. RebuildSprConstraints replaces the rows of SprConstraints
 * with links that are built in, defined by users or added by modules, and writes table captions;
 * an exclusive claim keeps two workstations from doing this together. RestoreGenerators compares a
 * generator with the largest Id of its table, raises it or, when asked and alone on the database,
 * lowers it, and reports changes as memo lines. The fixtures prepare the tables and put shared
 * hooks back afterwards.
 */
#include "trade/core/Shop.h"

#include "trade/TradeCoreInstalled.h"
#include "core/data/AppHooks.h"
#include "core/data/StrProc.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Starts each test with the registry, the tables it is built from and the process list empty, so
// that a test sees just its own rows and what the rebuild adds.
class SprConstraintsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        user.ComputerName = shop->ComputerName = "KASSA1";
        for (const char* t : {"SprConstraints", "TableDescription", "DefineSprFields", "DefineSprInAnyTable",
                              "DefineAnySpr", "ProcessesList"})
            exec(std::string("DELETE FROM ") + t);
    }
    void TearDown() override {
        // The services outlive the fixture, so hooks set by one test are dropped here; otherwise
        // they could add links to the rebuild of a later test.
        TradeCoreServices() = {};
        TradeCoreFixture::TearDown();
    }

    // Adds one user-defined field. spr holds the target as two numbers: 1;9 is COMMONSPR with type
    // 9, 2;2 is entry 2 of DefineAnySpr, 3;3 is entry 3 of DefineSprInAnyTable, and 4;0 is LABEL.
    // In these tests type 2 gives a relation of kind S, types 6 and 11 give M, and type 0 is no
    // reference.
    static void field(int id, const char* table, int idTypeSpr, const char* name, int type, const char* spr,
                      const char* note, const char* addition = "") {
        exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, FieldSpr, FieldNote, "
             "AdditionTableName) VALUES (:Id, :T, :I, :F, :FT, :S, :N, :A)",
             {{"Id", id},
              {"T", std::string(table)},
              {"I", idTypeSpr},
              {"F", std::string(name)},
              {"FT", type},
              {"S", std::string(spr)},
              {"N", std::string(note)},
              {"A", std::string(addition)}});
    }
    // The registry as "TABLE.FIELD ParentName ParentId -> SPRTABLE SprParentName SprParentId Kind Caption".
    static std::vector<std::string> registry(const std::string& where = "") {
        // The condition is appended as it stands, so a caller has to include the word WHERE.
        const TSelectedRows rows = [&] {
            TcsViewQuery q;
            q.SetSQLConnection(conn);
            q.SetSQL("SELECT * FROM SprConstraints " + where);
            return OpenRows(q);
        }();
        std::vector<std::string> out;
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            // Null reads as empty and trailing blanks are cut, so a column without a value shows
            // up as a doubled space in the expected lines.
            auto t = [&](const char* c) { return TrimRight(rows.Field(i, c).isNull() ? "" : rows.Field(i, c).asString()); };
            out.push_back(t("TableName") + "." + t("FieldName") + " " + t("ParentFieldName") + " " +
                          t("ParentFieldId") + " -> " + t("SprTableName") + " " + t("SprParentFieldName") + " " +
                          t("SprParentFieldId") + " " + t("RelationType") + " " + t("RusFieldName"));
        }
        // The query sets no order, so the finished lines are sorted; expected lists have to follow
        // the same order.
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string caption(const char* table) {
        const qx::db::Value v = value("SELECT RusTableName FROM TableDescription WHERE TableName = :T", {{"T", table}});
        return v.isNull() ? "<none>" : TrimRight(v.asString());
    }
};

TEST_F(SprConstraintsTest, TheRegistryIsRebuiltFromBuiltInLinksAndUserFields) {
    // Left over from an earlier state; the rebuild has to remove it.
    exec("INSERT INTO SprConstraints (TableName, FieldName, ParentFieldId) VALUES ('STALE', 'GONE', 0)");
    // Blanks around stored names are trimmed: this one gives the caption Клиенты, and ' COLORS '
    // below gives the target COLORS.
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, IsVirtual) VALUES (3, ' Клиенты ', 'CLIENTS', 0)");
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, IsVirtual) VALUES (4, 'Вид', 'VIRTUALS', 1)");
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName) VALUES (2, 'Цвета', ' COLORS ')");
    field(1, "COMMONSPR", 12, "IdManager", 2, "1;9", " Менеджер ");
    // ANYTABLE is not a real table name: type 3 leads to entry 3 of DefineSprInAnyTable, so this
    // field is registered as CLIENTS.COLORS.
    field(2, "ANYTABLE", 3, "Colors", 6, "2;2", "Цвета");
    field(3, "ANYTABLE", 3, "Kinds", 6, "3;4", "Виды");              // a virtual table: no row
    field(4, "LABEL", 5, "Client", 2, "3;3", "Клиент", "LABELADD");  // kept in an addition table
    field(5, "MAIN", 1, "Goods", 11, "4;0", "Товары");
    field(6, "MAIN", 1, "Plain", 0, "", "Текст");                     // no reference
    field(7, "USERREPORT", 1, "Spr", 2, "1;9", "Отчет");
    field(8, "ANYTABLE", 3, "IdType1", 2, "", "Объект учета");    // a reference not given yet: no row, no box
    // Links written while their target was missing: no row, no box.
    field(9, "ANYTABLE", 3, "IdBuhSchet", 2, "2,0", "Счет");
    field(10, "ANYTABLE", 3, "IdFirm", 2, "1,", "Предприятие");

    shop->RebuildSprConstraints();
    EXPECT_TRUE(boxes.empty());

    // Built-in links and user fields come out mixed. MAIN.IDMOVES is built in, for instance, while
    // field 4 appears as LABELADD.CLIENT, under its addition table and not under LABEL.
    EXPECT_EQ(registry("WHERE TableName IN ('COMMONSPR', 'CLIENTS', 'LABELADD', 'MAIN', 'LABEL')"),
              (std::vector<std::string>{
                  "CLIENTS.COLORS  3 -> COLORS  2 M Цвета",
                  "COMMONSPR.IDMANAGER  12 -> COMMONSPR ID_TYPE 9 S Менеджер",
                  "COMMONSPR.ID_TYPE  0 -> DEFINESPR  0 S Аналитический справочник",
                  "LABEL.IDCATEGORY IDCATEGORY 0 -> LABELCATEGORY  0 S Категория ТМЦ",
                  "LABELADD.CLIENT  5 -> CLIENTS  3 S Клиент",
                  "MAIN.GOODS  1 -> LABEL  0 M Товары",
                  "MAIN.IDCURRENCY  0 -> CURRENCYLIST  0 S Валюта",
                  "MAIN.IDMOVES  0 -> MOVES  0 S Вид движения",
                  "MAIN.IDSPR1  0 -> COMMONSPR ID_TYPE 0 S Аналитика по дебету",
                  "MAIN.IDSPR2  0 -> COMMONSPR ID_TYPE 0 S Аналитика по кредиту",
                  "MAIN.IDTYPE1  0 -> TYPE_OPER  0 S Объект учета по дебету",
                  "MAIN.IDTYPE2  0 -> TYPE_OPER  0 S Объект учета по кредиту",
              }));
    EXPECT_TRUE(registry("WHERE TableName = 'STALE' OR TableName STARTING WITH 'SL_'").empty());
    EXPECT_EQ(registry("WHERE TableName = 'DOCPRICE'"),
              std::vector<std::string>{"DOCPRICE.LISTIDSHOPS  0 -> SHOPS  0 M Группы объектов для выбора цены"});
    EXPECT_EQ(caption("PLATBANK"), "Платежные поручения");
    EXPECT_EQ(caption("LABELCALCULATION"), "Спецификация на производство");
    EXPECT_EQ(caption("MOVES"), "Список видов движения");
    EXPECT_EQ(caption("CLIENTS"), "Клиенты");
    EXPECT_EQ(caption("SL_IODOCUMENT"), "<none>");
    // A finished rebuild leaves no claim behind in the process list.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ProcessesList").asInt64(), 0);
}

TEST_F(SprConstraintsTest, InstalledModulesAddTheirLinks) {
    exec("DELETE FROM Type_oper");
    exec("INSERT INTO Type_oper (Id, Name, Type_spr) VALUES (31, 'Затраты', 17)");
    TradeCoreServices().SalarySettingGroup = [] { return 5; };
    // Object 31 has Type_spr 17, and this 17 becomes the SprParentFieldId of both costing links
    // below.
    TradeCoreServices().ProductionCostTypeOper = [] { return 31; };
    shop->RebuildSprConstraints();
    // The condition on SprParentFieldId leaves out built-in links with parent 0, such as
    // LABEL.IDCATEGORY.
    EXPECT_EQ(registry("WHERE TableName = 'LABEL' AND FieldName STARTING WITH 'ID' AND SprParentFieldId > 0"),
              (std::vector<std::string>{
                  "LABEL.IDDIRECTCOSTING IDCATEGORY 0 -> COMMONSPR ID_TYPE 17 S Производство: Прямые затраты",
                  "LABEL.IDSTANDARTCOSTING IDCATEGORY 0 -> COMMONSPR ID_TYPE 17 S Производство: Косвенные затраты",
              }));
    EXPECT_EQ(registry("WHERE TableName = 'SL_EMPKARTBYSEASON'"),
              (std::vector<std::string>{
                  "SL_EMPKARTBYSEASON.IDEMPLOYEEKART  0 -> SL_EMPLOYEEKART  0 S Карточка сотрудника",
                  "SL_EMPKARTBYSEASON.IDSEASON  0 -> SL_SEASONLIST  0 S Период",
                  "SL_EMPKARTBYSEASON.IDWTNORM  0 -> SL_WTNORMLIST  0 S График",
              }));
    EXPECT_EQ(caption("SL_EMPKARTBYSEASON"), "Лицевой счет");
}

TEST_F(SprConstraintsTest, ASecondWorkstationIsToldWhoRebuildsAndChangesNothing) {
    exec("INSERT INTO SprConstraints (TableName, FieldName, ParentFieldId) VALUES ('KEPT', 'ROW', 0)");
    // The first workstation is in the middle of its rebuild.
    TqxSqlConnection other("OtherPC");
    // The same database through a second connection, so the claim belongs to another workstation
    // with its own user and shop.
    other.Params = db->params();
    other.Open();
    TUser otherUser;
    otherUser.ComputerName = "SKLAD2";
    TShop first;
    first.SetDatabaseName("OtherPC");
    first.MainDatabase = &other;
    first.User = &otherUser;
    {
        // Has a block of its own because it must be gone before the last rebuild; the connection
        // and shop it uses are declared outside and outlive it.
        TExclusiveProcess running(first, 1);
        ASSERT_TRUE(running.Claimed());

        shop->RebuildSprConstraints();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].starts_with("Процедура восстановления таблицы связей на другом компьютере.\rДождитесь "
                                         "завершения, затем повторите попытку\rКомпьютер: SKLAD2\rНачало работы: "))
            << boxes[0];
        // The refused rebuild did not touch the table: the row is still there, and its unset
        // columns read as empty.
        EXPECT_EQ(registry(), std::vector<std::string>{"KEPT.ROW  0 ->   0  "});
    }
    // The first one rolled back: its claim stays and the next one takes it over.
    boxes.clear();
    shop->RebuildSprConstraints();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(registry("WHERE TableName = 'KEPT'").empty());
}

// Keeps one row with Id 120 in RoundScheme, the figure its generator is measured against, and
// takes over the memo presenter so that report lines land in shown.
class RestoreGeneratorsTest : public TradeCoreFixture {
protected:
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        // Only the program's own connection works with this database.
        db->attachment().detach();
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM RoundScheme");
        exec("INSERT INTO RoundScheme (Id, Name) VALUES (120, 'Сотые')");
        // The lambda holds this fixture, so TearDown must put the previous presenter back before
        // the object goes away.
        previousMemo = SetInfoMemoPresenter([this](const std::vector<std::string>& lines, const std::string&) {
            shown = lines;
        });
    }
    void TearDown() override {
        SetInfoMemoPresenter(previousMemo);
        TradeCoreFixture::TearDown();
    }
    // A failed ASSERT_EQ leaves only this helper, not the test that called it.
    void setGenerator(int value) { ASSERT_EQ(gen.SetGenerator("ROUNDSCHEME", value), value); }
    // Looks at the generator without taking a value; the figures in the tests rely on that.
    int generator() { return gen.CurrentId("ROUNDSCHEME"); }
    std::vector<std::string> roundSchemeLines() const {
        std::vector<std::string> out;
        for (const std::string& l : shown)
            if (l.find("ROUNDSCHEME") != std::string::npos) out.push_back(l);
        return out;
    }

    InfoMemoPresenter previousMemo;
    std::vector<std::string> shown;
};

TEST_F(RestoreGeneratorsTest, ALaggingGeneratorIsRaisedAboveTheLargestId) {
    // Reading takes 101, which is reported as the old value. It is below the largest Id 120, so
    // the generator is set to 120 + 1 = 121.
    setGenerator(100);
    shop->RestoreGenerators(false);
    EXPECT_EQ(generator(), 121);
    EXPECT_EQ(roundSchemeLines(),
              std::vector<std::string>{"Таблица ROUNDSCHEME. Значение генератора было: 101. Установлено: 121"});
    // A generator that is right is still read, which takes a value.
    shown.clear();
    shop->RestoreGenerators(false);
    // The reading moved 121 to 122; that is above 120, so nothing is set or reported.
    EXPECT_EQ(generator(), 122);
    EXPECT_TRUE(roundSchemeLines().empty());
}

TEST_F(RestoreGeneratorsTest, AGeneratorAheadIsLoweredOnlyWhileNoOneElseWorks) {
    setGenerator(500);
    {
        // Stays attached until the end of the block. Although true asks for lowering, the
        // generator keeps the 501 that the reading took, and the last memo line gives the reason.
        qx::db::Attachment second = db->attachAnother();
        shop->RestoreGenerators(true);
        EXPECT_EQ(generator(), 501);
        EXPECT_TRUE(roundSchemeLines().empty());
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "Генераторы, опережающие наибольший Id, не уменьшены: с базой данных работают "
                                "другие подключения");
    }
    shown.clear();
    shop->RestoreGenerators(true);
    // Alone again, the reading takes 502 and the generator goes down to 120 itself, so the next
    // value is 121.
    EXPECT_EQ(generator(), 120);
    EXPECT_EQ(roundSchemeLines(),
              std::vector<std::string>{"Таблица ROUNDSCHEME. Значение генератора было: 502. Установлено: 120"});
}

} // namespace
