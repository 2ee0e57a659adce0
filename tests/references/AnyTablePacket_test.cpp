/*
 * Drives packet input, in which a user works through a list of reference records and creates or
 * removes one detail row per record. The fixture writes a table definition to the database, and
 * makePanel loads that definition and the rows of shift 10 into a local table. PreparePacketInput
 * then builds the list form over the records the packet field refers to. Tests act on the form as
 * a user would, by searching, pressing Space or Enter and clicking buttons, and compare the local
 * rows, the SQL text and the captions. Changes stay in the local table until SaveToDatabase, and
 * definition changes must come before makePanel.
 */
#include "references/AnyTablePacket.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/csBDEQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/EditControls.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTableKart.h"
#include "references/AnyTablePick.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csPanelCode.h"
#include "users/User.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::ui;

// The operations of a cash register (KKM_OPERATIONS) are the detail rows of
// a shift; their packet-input field is the register (IDKKM).
class AnyTablePacketTest : public ReferencesFixture {
protected:
    // Builds the state shared by the tests: three registers, one shift and one operation.
    // Registers, shifts and operations are deleted and inserted again, while the table definitions
    // persist between tests and are adjusted here, then put back in TearDown.
    void SetUp() override {
        ReferencesFixture::SetUp();
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.User = &user;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        MainShop = &shop;
        // The system tables are created once per process. The flag is set after the assertion, so
        // a failed creation is tried again by the next test.
        static bool created = false;
        if (!created) {
            ASSERT_TRUE(CreateSystemAnyTables(shop, false));
            created = true;
        }
        // The panel keeps its working rows in this file database, found by the name DBTEMP. It
        // lives in the test's own temporary directory, so no rows carry over from another test.
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        RegisterLocalDatabase("DBTEMP", local.get());
        // Definition ids are looked up by table name, because they are given out when the tables
        // are created and are not fixed numbers.
        id = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'KKM_OPERATIONS'"));
        kkmList = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'KKM_LIST'"));
        exec("DELETE FROM KKM_OPERATIONS");
        exec("DELETE FROM KKM_LIST");
        for (auto [row, name] : {std::pair{1, "Касса 1"}, {2, "Касса 2"}, {3, "Касса 3"}})
            exec("INSERT INTO KKM_LIST (Id, Name, NomerKKM, IdSubject, Status) VALUES (:Id, :N, 'A', 1, 0)",
                 {{"Id", row}, {"N", std::string(name)}});
        exec("DELETE FROM KKM_SHIFTS");
        // The shift belongs to register 1 while its operation below refers to register 2. A list
        // that took the register from the shift instead of the operation would therefore show the
        // sum on the wrong record.
        exec("INSERT INTO KKM_SHIFTS (Id, IDKKM) VALUES (10, 1)");
        exec("INSERT INTO KKM_OPERATIONS (Id, IDSHIFT, IDKKM, SUMMA, IdUser, DateDoc) VALUES (1, 10, 2, 100, 1, "
             "'01.02.2024')");
        // With the generator at 100 the next operation gets id 101, the number the tests expect
        // for a new row.
        gen.CurrentId("KKM_OPERATIONS");
        exec("SET GENERATOR KKM_OPERATIONS TO 100");
        // Turns packet input on with no Space script, the starting point for tests that do not
        // call setSpace themselves.
        setSpace("", false);
        // The operations show their sum in packet input; the user is left out
        // of the card (the users view is not made in this database).
        exec("UPDATE DefineSprFields SET ShowInPI = 1 WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :T AND "
             "Upper(FieldName) = 'SUMMA'",
             {{"T", id}});
        exec("UPDATE DefineSprFields SET Status = -1 WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :T AND "
             "Upper(FieldName) = 'IDUSER'",
             {{"T", id}});
        // Remembers the reference the definition came with, since setReference overwrites it and
        // TearDown has to write it back.
        kkmSpec = value("SELECT FieldSpr FROM DefineSprFields WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :T AND "
                        "Upper(FieldName) = 'IDKKM'",
                        {{"T", id}})
                      .asString();
    }
    // Undoes what the test changed, going from the definitions to the objects. The panel is
    // destroyed while its local database is still registered, and the base fixture is torn down
    // last because the statements above it need the connection.
    void TearDown() override {
        exec("UPDATE DefineSprFields SET FieldSpr = :S WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :T AND "
             "Upper(FieldName) = 'IDKKM'",
             {{"S", kkmSpec}, {"T", id}});
        exec("UPDATE DefineSprInAnyTable SET UsePacketInput = 0, PIFieldName = NULL WHERE Id = :Id", {{"Id", id}});
        exec("UPDATE DefineSprFields SET ShowInPI = 0 WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :T AND "
             "Upper(FieldName) = 'SUMMA'",
             {{"T", id}});
        exec("UPDATE DefineSprFields SET Status = 0 WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :T AND "
             "Upper(FieldName) = 'IDUSER'",
             {{"T", id}});
        // These fixed ids are inserted by single tests, and two tests use 9001 and 9002, so they
        // are removed to keep the next insert from meeting an existing record. Where a test did
        // not insert them, the deletes find nothing.
        exec("DELETE FROM DefineAnySpr WHERE Id = 9101");
        exec("DELETE FROM CommonSpr WHERE Id = 9002");
        exec("DELETE FROM DefineSpr WHERE Id = 9001");
        exec("DELETE FROM SprAttr WHERE Id = 501");
        panel.reset();
        RegisterLocalDatabase("DBTEMP", nullptr);
        app().reset();
        // The hooks are global and may hold lambdas that refer to locals of the finished test, so
        // they are emptied before another test can call them.
        PacketInputGoodsListHooks() = {};
        MainShop = nullptr;
        ReferencesFixture::TearDown();
    }
    // Packet input by the register; Script the space script (empty: none).
    void setSpace(const std::string& Script, bool Second) {
        // PIUseSpace follows from the script: an empty text stores 0, any other text 1. Second is
        // stored as its own flag, which lets a second Space on the same record remove its row.
        // Call this before makePanel, which reads the definition.
        exec("UPDATE DefineSprInAnyTable SET UsePacketInput = 1, PIFieldName = 'IDKKM', PIUseSpace = :U, "
             "PIUseSecondSpace = :S, OnSpaceScript = :Text WHERE Id = :Id",
             {{"U", Script.empty() ? 0 : 1}, {"S", Second ? 1 : 0}, {"Text", Script}, {"Id", id}});
    }
    // Spec is "kind,source". For example "0,7" makes a list of kind 0 whose source id is 7, and
    // "3," plus a definition id points to another user-defined table. Like setSpace, it must run
    // before the panel loads its definition.
    void setReference(const std::string& Spec) {
        exec("UPDATE DefineSprFields SET FieldSpr = :S WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :T AND "
             "Upper(FieldName) = 'IDKKM'",
             {{"S", Spec}, {"T", id}});
    }
    // Replaces the current panel, so a reference returned earlier is dead after this call or after
    // panel.reset(). The three fields are set first because LoadDefinition works from them. The
    // local table is then cleared of the previous panel's rows, and the operations of shift 10 are
    // loaded.
    TShopAnyTableListingPanel& makePanel() {
        panel = std::make_unique<TShopAnyTableListingPanel>();
        panel->IdTypeSpr = id;
        panel->RelationField = "IDSHIFT";
        panel->UserFieldName = "OPERS";
        panel->LoadDefinition();
        panel->ClearLocalTable();
        panel->SetMasterKey(10);
        panel->LoadFromDatabase();
        return *panel;
    }
    // Rows of the local table: id -> "register:IsEdit".
    std::map<int, std::string> localRows() {
        // Reads the local table directly, so it shows what the panel stored and not what a grid
        // displays. IsEdit is 0 for a row as loaded, 1 for an edited one and 2 for a new one:
        // operation 1, untouched on register 2, comes out as 1 -> "2:0". The panel must exist, as
        // it gives the table name.
        std::map<int, std::string> out;
        TcsBDEQuery q;
        q.SetDatabase(local.get());
        q.SetSqlText("SELECT Id, KKMOPERS_IDKKM, IsEdit, KKMOPERS_SUMMA FROM " + panel->LocalTableName);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out[int(q.fieldByName("ID").asInteger())] = std::to_string(q.fieldByName("KKMOPERS_IDKKM").asInteger()) + ":" +
                                                         std::to_string(q.fieldByName("ISEDIT").asInteger());
        return out;
    }
    static std::string text(const TcsQuery& q) { return q.SqlText(); }

    // Declared before local on purpose: members are destroyed in reverse order, so the database
    // goes before the directory that holds its files.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
    // Points to shop, gen and user indirectly through MainShop, and those are destroyed earlier
    // than this member, so TearDown resets it explicitly.
    std::unique_ptr<TShopAnyTableListingPanel> panel;
    TGenId gen;
    TShop shop;
    TUser user;
    // Ids of the definitions of KKM_OPERATIONS, the table under test, and of KKM_LIST, which the
    // specs of kind 3 name as their source.
    int id = 0, kkmList = 0;
    std::string kkmSpec;
};

TEST_F(AnyTablePacketTest, TheListOfEachKindOfReferenceOpensOnTheDatabase) {
    exec("INSERT INTO SprAttr (Id, IdTypeSpr, Name, Status) VALUES (501, 7, 'Красный', 0)");
    // Describes KKM_LIST a second time, as a reference of kind 2. Its DefaultOrder comes back as
    // the ORDER BY that the case below looks for.
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldCode, FieldName, DefaultOrder, Status) VALUES "
         "(9101, 'Кассы', 'KKM_LIST', 'Id', 'NomerKKM', 'Name', 'KKM_LIST.NAME', 0)");
    const int users = 9101;
    exec("INSERT INTO DefineSpr (Id, Name) VALUES (9001, 'Регионы')");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9002, 9001, '01', 'Север', 0)");
    const int analytic = 9001;
    struct Case {
        std::string spec;
        int kind;
        const char* table;
        const char* where;
    };
    // One case for each kind from 0 to 4. The empty where of kind 3 is found in any text, so that
    // case rests on its FROM clause. The comparison is case-sensitive, which ties it to the way
    // the builder writes its SQL.
    const std::vector<Case> cases = {
        {"0,7", 0, "FROM SPRATTR", "SprAttr.IdTypeSpr = :SourceId"},
        {"1," + std::to_string(analytic), 1, "FROM COMMONSPR", "CommonSpr.Id_Type = :SourceId"},
        {"2," + std::to_string(users), 2, "FROM KKM_LIST", "ORDER BY KKM_LIST.NAME"},
        {"3," + std::to_string(kkmList), 3, "FROM KKM_LIST", ""},
        {"4,0", 4, "FROM LABEL L", "L.Status >= 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        setReference(c.spec);
        TShopAnyTableListingPanel& p = makePanel();
        TShopAnyTablePIForm& list = p.PreparePacketInput();
        EXPECT_EQ(list.ReferenceKind, c.kind);
        ASSERT_NE(list.ListQuery(), nullptr);
        const std::string sql = text(*list.ListQuery());
        EXPECT_NE(sql.find(c.table), std::string::npos) << sql;
        EXPECT_NE(sql.find(c.where), std::string::npos) << sql;
        // The detail columns stand in the list, empty until a row refers to the record.
        EXPECT_NE(sql.find("as KKMOPERS_SUMMA"), std::string::npos) << sql;
        // Finding fragments does not prove the statement valid. Opening it makes the database
        // check the tables, the columns and the bound parameters.
        EXPECT_NO_THROW(list.ListQuery()->open()) << sql;
        list.ListQuery()->close();
        // Drops the panel before the next round changes the definition under it.
        panel.reset();
    }
    // The registers show the row that refers to them.
    setReference("3," + std::to_string(kkmList));
    TShopAnyTableListingPanel& p = makePanel();
    TShopAnyTablePIForm& list = p.PreparePacketInput();
    list.ListQuery()->open();
    // Operation 1 refers to register 2 with a sum of 100, so that record shows "100.00". Register
    // 3 has no operation, and its column stays blank instead of showing a zero.
    ASSERT_TRUE(list.ListQuery()->locate("Id", qx::db::Value(2)));
    EXPECT_EQ(list.ListQuery()->fieldByName("KKMOPERS_SUMMA").displayText(), "100.00");
    ASSERT_TRUE(list.ListQuery()->locate("Id", qx::db::Value(3)));
    EXPECT_EQ(list.ListQuery()->fieldByName("KKMOPERS_SUMMA").displayText(), "");
}

TEST_F(AnyTablePacketTest, GoodsShowPriceStockAndAreFoundByAnyOfTheirBarCodes) {
    // The item carries one bar code itself, ending in 011, and a second one, ending in 028, in
    // LabelBarCode. Searching for the second shows that the extra table is really consulted.
    exec("INSERT INTO Label (Id, Code, BarCode, FullName, FullName_IND, Ed, IdCategory, Status) VALUES (701, '00701', "
         "'4600000000011', 'Молоко', 'МОЛОКО', 'шт', 0, 0)");
    exec("INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (1, 701, '4600000000028')");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (701, 3, 12.5)");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 701, 5, 7)");
    // The settings come from a hook, here with bar codes and several codes per item switched on.
    // It is set before a list is prepared so that the query is built with them.
    PacketInputGoodsListHooks().Settings = [] {
        TPacketInputGoodsSettings s;
        s.UseBarCode = s.SeveralBarCodes = true;
        return s;
    };
    setReference("4,0");
    struct Case {
        std::vector<std::string> params;
        bool cena, koltek;
    };
    // The second case asks for the price but gives shop 0, and the price column is left out. It
    // does not ask for stock, so that column is absent too.
    for (const Case& c : {Case{{"SHOWCENA=1", "IDSHOP=3", "FIELDCENA=Cena_R", "SHOWKOLTEK=1", "IDSECTION=5"}, true, true},
                          Case{{"SHOWCENA=1", "IDSHOP=0", "FIELDCENA=Cena_R"}, false, false}}) {
        TShopAnyTableListingPanel& p = makePanel();
        // The parameters decide which columns the query gets, so they are handed over before
        // PreparePacketInput builds it.
        p.PacketInputParams = c.params;
        TShopAnyTablePIForm& list = p.PreparePacketInput();
        const std::string sql = text(*list.ListQuery());
        EXPECT_EQ(sql.find("AS Cena") != std::string::npos, c.cena) << sql;
        EXPECT_EQ(sql.find("AS Koltek") != std::string::npos, c.koltek) << sql;
        list.ListQuery()->open();
        ASSERT_TRUE(list.ListQuery()->locate("Id", qx::db::Value(701)));
        if (c.cena) {
            EXPECT_DOUBLE_EQ(list.ListQuery()->fieldByName("Cena").asFloat(), 12.5);
            EXPECT_DOUBLE_EQ(list.ListQuery()->fieldByName("Koltek").asFloat(), 7.0);
        }
        list.ListQuery()->close();
        panel.reset();
    }
    // Sorted by bar code, a typed code is searched among all bar codes of an item.
    TShopAnyTableListingPanel& p = makePanel();
    TShopAnyTablePIForm& list = p.PreparePacketInput();
    list.SetDataSet(list.ListQuery());
    // Stands in for the sort handling of a shown form: it rebuilds the query for the new sort
    // field and returns its text to the grid.
    list.Grid->OnSort = [&](qx::db::Field*, const std::string&, std::string& newSql, bool&) {
        list.BuildQuery();
        newSql = list.ListQuery()->SqlText();
    };
    list.ListQuery()->open();
    // The sort column decides how a typed code is searched, so it is chosen before SearchById.
    list.Grid->SetSortFieldName("L_BarCode");
    list.SearchById("4600000000028");
    const std::string sql = text(*list.ListQuery());
    EXPECT_NE(sql.find("FROM LabelBarCode left outer join Label L on L.Id = LabelBarCode.IdLabel"), std::string::npos)
        << sql;
    ASSERT_TRUE(list.ListQuery()->active());
    ASSERT_EQ(list.ListQuery()->recordCount(), 1);
    // Id has to be the item's 701 and not 1, the id of the LabelBarCode row through which it was
    // found.
    EXPECT_EQ(list.ListQuery()->fieldByName("Id").asInteger(), 701);
    // A quote in a scanned code is a value, not statement text.
    list.SearchById("46000'0000");
    // An empty result is the point here: pasted into the statement, the apostrophe would end the
    // literal and the search would fail instead of finding nothing.
    EXPECT_EQ(list.ListQuery()->recordCount(), 0);
    // A short number is an id.
    list.SearchById("701");
    // The grid is still sorted by bar code, yet "701" goes to the id condition, so the length of
    // the number outweighs the sort column.
    EXPECT_NE(text(*list.ListQuery()).find("L.Id = :SearchId"), std::string::npos);
    EXPECT_EQ(list.Form->caption(), ". Id = 701");
    EXPECT_EQ(list.ListQuery()->recordCount(), 1);
    // The bar button asks for the code as the popup item does.
    list.SearchById("4600000000011");
    ASSERT_NE(list.SearchByIdButton, nullptr);
    EXPECT_EQ(list.SearchByIdButton->hint(), "Поиск по Id");
    // The answer is queued before the click because the click runs the query dialog modally and
    // comes back after it has closed.
    qx::ui::app().responder().whenShown("frmInputQuery").type("701").result(qx::ui::mr::Ok);
    list.SearchByIdButton->click();
    EXPECT_EQ(list.Form->caption(), ". Id = 701");
}

// A list of analytic records filters through the dialog of its kind; with
// rights on printing in use, Print stays locked for a user without right 24.
TEST_F(AnyTablePacketTest, AnAnalyticListFiltersAndLocksPrintWithoutTheRight) {
    exec("INSERT INTO DefineSpr (Id, Name) VALUES (9001, 'Регионы')");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9002, 9001, '01', 'Север', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9003, 9001, '02', 'Юг', 0)");
    // An existing setting of this name is removed first, so the inserted value '1' is the one that
    // gets read.
    exec("DELETE FROM CommonSetting WHERE Upper(VarName) = 'USERIGHTSONPRINT'");
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, VarNote) VALUES (9401, 'ИНТЕРФЕЙС', "
         "'USERIGHTSONPRINT', 0, '1', 'Права на печать')");
    // This object is local to the test while shop keeps a plain pointer to it, which is why the
    // pointer is cleared at the end.
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    settings.GenId = &gen;
    shop.csCommonSetting = &settings;
    user.Rights.SetText("351=,1,2,3,\r\n");
    // A print routine that does nothing. The test looks at the state of the Print button and
    // prints nothing.
    PickListReportHooks().PrintGrid = [](qx::ui::Control&, const std::string&) {};
    int askedKind = 0;
    // Plays the filter dialog: it fills in the condition, its parameter and the description, and
    // returns true as if the user had confirmed. With "02" bound to RegionCode, record 9003
    // remains of the two.
    PacketInputGoodsListHooks().CommonSprFilter = [&](TSqlCondition& c, std::string& d, const std::string& Alias, int Kind) {
        askedKind = Kind;
        c.Text = Alias + ".Code = :RegionCode";
        c.Params = {{"RegionCode", qx::db::Value("02")}};
        d = "Код = 02";
        return true;
    };
    setReference("1,9001");
    TShopAnyTableListingPanel& p = makePanel();
    TShopAnyTablePIForm& list = p.PreparePacketInput();
    bool shown = false;
    // Runs while Execute below holds the form open. The shown flag proves that it ran, since
    // otherwise the expectations inside would be skipped without a failure.
    app().responder().whenShown("TcsFormSpr").action([&](Form& f) {
        shown = true;
        TDBNavigator1* nav = list.Navigator;
        EXPECT_TRUE(nav->Buttons(nbFilter1)->visible());
        EXPECT_TRUE(nav->Buttons(nbPrint1)->visible());
        EXPECT_FALSE(nav->Buttons(nbPrint1)->enabled());
        EXPECT_TRUE(nav->Buttons(nbPrint1)->Locked());
        EXPECT_EQ(list.ListQuery()->recordCount(), 2);
        nav->BtnClick(nbFilter1);
        // The dialog is asked for dictionary 9001, the source id from the spec, and not for the
        // reference kind 1.
        EXPECT_EQ(askedKind, 9001);
        ASSERT_EQ(list.ListQuery()->recordCount(), 1);
        EXPECT_EQ(list.ListQuery()->fieldByName("Id").asInteger(), 9003);
        // Closes the modal form, which lets Execute return.
        f.setModalResult(mr::Cancel);
    });
    list.Execute();
    EXPECT_TRUE(shown);
    // These leftovers are not covered by TearDown: a global hook, the pointer to the local
    // settings, the setting's row and the second region.
    PickListReportHooks().PrintGrid = nullptr;
    shop.csCommonSetting = nullptr;
    exec("DELETE FROM CommonSetting WHERE Upper(VarName) = 'USERIGHTSONPRINT'");
    exec("DELETE FROM CommonSpr WHERE Id = 9003");
}

TEST_F(AnyTablePacketTest, SpaceAddsOrRemovesTheRowOfTheListedRecord) {
    setReference("3," + std::to_string(kkmList));
    struct Case {
        const char* name;
        std::string script;
        bool second;
        int listed;
        std::map<int, std::string> rows;
        std::vector<std::string> deleted;
    };
    // Listed is the register under the cursor. Register 3 has no row, so a script that neither
    // stops nor zeroes the register adds row 101, marked 2 as new. Register 2 already has row 1:
    // one Space leaves it alone, and with the second Space allowed the row goes and its id "1"
    // lands in DeletedIds.
    const std::vector<Case> cases = {
        {"no script", "", false, 3, {{1, "2:0"}}, {}},
        {"stop", "PI.STOP := 1;", false, 3, {{1, "2:0"}}, {}},
        {"zero id", "PI.IDKKM := 0;", false, 3, {{1, "2:0"}}, {}},
        {"new row", "PI.SUMMA := 5;", false, 3, {{1, "2:0"}, {101, "3:2"}}, {}},
        {"existing row, one space", "PI.SUMMA := 5;", false, 2, {{1, "2:0"}}, {}},
        {"existing row, second space", "PI.SUMMA := 5;", true, 2, {}, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set back for each case, so that an added row gets id 101 whatever the earlier cases used
        // up.
        exec("SET GENERATOR KKM_OPERATIONS TO 100");
        setSpace(c.script, c.second);
        TShopAnyTableListingPanel& p = makePanel();
        TShopAnyTablePIForm& list = p.PreparePacketInput();
        EXPECT_EQ(list.AutoAddItem->visible(), !c.script.empty());
        list.SetDataSet(list.ListQuery());
        list.ListQuery()->open();
        ASSERT_TRUE(list.ListQuery()->locate("Id", qx::db::Value(c.listed)));
        list.AutoAddRow();
        // The message is evaluated when the check fails, which means Errors is not empty and
        // front() has an element.
        EXPECT_TRUE(list.Interpreter.Errors.empty()) << list.Interpreter.Errors.front();
        EXPECT_EQ(localRows(), c.rows);
        EXPECT_EQ(p.DeletedIds, c.deleted);
        if (c.rows.count(101)) {
            EXPECT_EQ(local->selectValue("SELECT KKMOPERS_SUMMA FROM " + p.LocalTableName + " WHERE Id = 101").asDouble(),
                      5.0);
            // The list shows the new row's values at once.
            ASSERT_TRUE(list.ListQuery()->locate("Id", qx::db::Value(3)));
            EXPECT_EQ(list.ListQuery()->fieldByName("KKMOPERS_SUMMA").displayText(), "5.00");
        }
        // The script's values are passed through shop constants. They must be gone afterwards, or
        // a later script or card would see the register of this run.
        EXPECT_TRUE(shop.GetConst("PI_IDKKM").isUnassigned());
        panel.reset();
    }
}

TEST_F(AnyTablePacketTest, EnterOpensTheRowOfTheRecordOrANewOnePrefilled) {
    setReference("3," + std::to_string(kkmList));
    TShopAnyTableListingPanel& p = makePanel();
    TShopAnyTablePIForm& list = p.PreparePacketInput();
    list.SetDataSet(list.ListQuery());
    list.ListQuery()->open();
    std::vector<std::string> seen;
    // One handler answers both cards. It records what the card showed, then confirms it the way a
    // user would.
    const std::function<void(Form&)> answer = [&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* reg = dynamic_cast<TcsPanelCode*>(kart.sbFields->findComponent("P_IDKKM"));
        ASSERT_NE(reg, nullptr);
        // The listed record is the register; it cannot be changed in the card.
        seen.push_back(kart.caption().substr(0, kart.caption().find('.')) + ":" + std::to_string(reg->IdValue()) +
                       (reg->enabled() ? "" : ":locked"));
        // A card that opens without a date gets one, while the existing operation keeps its own.
        if (auto* d = dynamic_cast<DateTimeEdit*>(kart.sbFields->findComponent("D_DateDoc")); d && !d->value())
            d->setValue(DateTimeEdit::parse("01.02.2024", d->kind()));
        kart.BtnOk1->click();
        // If OK did not close the card, the collected messages become test failures and Cancel
        // ends the dialog, so the test does not stay in the modal loop.
        if (f.modalResult() != mr::Ok) {
            for (auto& b : boxes) ADD_FAILURE() << b;
            f.setModalResult(mr::Cancel);
        }
    };
    // Two answers are queued, one for each press of Enter below.
    for (int i = 0; i < 2; ++i) app().responder().whenShown("TfrmAnyTableSprKart").action(answer);
    ASSERT_TRUE(list.ListQuery()->locate("Id", qx::db::Value(3)));
    KeyCode enter = vk::Return;
    list.GridKeyDown(list.Grid, enter, {});
    ASSERT_TRUE(list.ListQuery()->locate("Id", qx::db::Value(2)));
    // Set again because the handler receives the variable itself and may have changed it.
    enter = vk::Return;
    list.GridKeyDown(list.Grid, enter, {});
    EXPECT_EQ(seen, (std::vector<std::string>{"Добавление записи:3:locked", "Редактирование записи:2:locked"}));
    // Confirming the card of row 1 marks it 1 as edited, and the record without a row gets 101
    // marked 2 as new.
    EXPECT_EQ(localRows(), (std::map<int, std::string>{{1, "2:1"}, {101, "3:2"}}));
    EXPECT_TRUE(shop.GetConst("PI_IDKKM").isUnassigned());
    // Saving with the card writes the new row under the shift.
    p.SaveToDatabase();
    // Until here the new row was local. Saving must also fill IDSHIFT with the master key 10,
    // which the card does not show being typed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KKM_OPERATIONS WHERE IDSHIFT = 10 AND IDKKM = 3"), 1);
}

TEST_F(AnyTablePacketTest, ThePanelsCommandsWorkOnTheLocalRows) {
    TShopAnyTableListingPanel& p = makePanel();
    EXPECT_TRUE(p.PacketInputItem->visible());
    EXPECT_TRUE(p.PacketInputItem->enabled());
    std::vector<std::string> seen;
    // A card opened for viewing has no visible OK button. It is noted as ":view" and closed with
    // Cancel without counting as a failure.
    const std::function<void(Form&)> answer = [&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        seen.push_back(kart.caption().substr(0, kart.caption().find('.')) + (kart.BtnOk1->visible() ? "" : ":view"));
        if (auto* d = dynamic_cast<DateTimeEdit*>(kart.sbFields->findComponent("D_DateDoc")); d && !d->value())
            d->setValue(DateTimeEdit::parse("01.02.2024", d->kind()));
        if (kart.BtnOk1->visible()) kart.BtnOk1->click();
        if (f.modalResult() != mr::Ok) {
            if (kart.BtnOk1->visible())
                for (auto& b : boxes) ADD_FAILURE() << b;
            f.setModalResult(mr::Cancel);
        }
    };
    // Four cards are expected: the copy, the blank row, the edit and the view. The Insert pressed
    // on the read-only panel must open none, or it would take the fourth answer and change the
    // list of captions.
    for (int i = 0; i < 4; ++i) app().responder().whenShown("TfrmAnyTableSprKart").action(answer);
    p.Navigator->BtnClick(nbCopy1);   // a copy of row 1
    p.Navigator->BtnClick(nbInsert1);  // a blank row
    // Puts the cursor back on the loaded row, since two rows have been added since.
    ASSERT_TRUE(p.LocalQuery.locate("ID", qx::db::Value(1)));
    KeyCode enter = vk::Return;
    p.Grid->OnKeyDown(p.Grid, enter, {});
    // The loaded row, its copy and the blank row make three. Of the two new ones the copy alone
    // carries the sum of 100, which the next check counts.
    EXPECT_EQ(p.LocalRowCount(), 3);
    EXPECT_EQ(local->selectValue("SELECT COUNT(*) FROM " + p.LocalTableName + " WHERE IsEdit = 2 AND KKMOPERS_SUMMA = 100")
                  .asInt64(),
              1);
    // A read-only panel locks the commands that change rows and shows rows for viewing.
    p.SetReadOnly(true);
    EXPECT_FALSE(p.Navigator->Buttons(nbInsert1)->enabled());
    EXPECT_FALSE(p.PacketInputItem->enabled());
    p.Navigator->BtnClick(nbInsert1);
    ASSERT_TRUE(p.LocalQuery.locate("ID", qx::db::Value(1)));
    p.ViewRecord();
    EXPECT_EQ(seen, (std::vector<std::string>{"Добавление записи", "Добавление записи", "Редактирование записи",
                                              "Просмотр записи:view"}));
}

} // namespace
