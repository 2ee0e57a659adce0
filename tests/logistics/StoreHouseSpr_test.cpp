// The warehouse logistics' reference set: written once, offered only where
// and when it applies.

#include "logistics/StoreHouseSpr.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/DocumentsFixture.h"
#include "references/ReferenceSets.h"
#include "logistics/StoreHouseSettings.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableRecords.h"
#include "userfields/CardDesignHook.h"
#include "references/ReferenceSetChecks.h"
#include "trade/core/ShopRightsTree.h"
#include "users/UserAdmin.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class StoreHouseSprTest : public DocumentsFixture {};

TEST_F(StoreHouseSprTest, TheKindsOfWarehouseOrdersBecomeUserDefinedTablesOnceAndOnlyWhereOffered) {
    // The installers are asked for anew on every call, so the answer follows the current value of
    // UseStoreHouse. Kind is where the set would be offered: the set belongs to ANYTABLE and stays
    // out of COMMONSPR even with the switch on.
    auto offered = [&](const char* Kind) {
        const auto sets = ReferenceSetInstallersFor(Kind, *shop);
        return std::any_of(sets.begin(), sets.end(),
                           [](const TReferenceSetInstaller* i) { return i->ItemName == "itemSprStoreHouseCreate"; });
    };
    shop->UseStoreHouse = false;
    EXPECT_FALSE(offered("ANYTABLE"));
    shop->UseStoreHouse = true;
    EXPECT_TRUE(offered("ANYTABLE"));
    EXPECT_FALSE(offered("COMMONSPR"));

    // A kind of picking order written before the set runs gets its own list.
    exec("DELETE FROM STOREHOUSE_ORDERTYPES");
    // The kind's id and name both reach the result: id 1 turns STHORDRS into the alias STHORDRS_1,
    // and the name is appended to the caption, giving "Распоряжения на сборку. Сборка".
    exec("INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, Status) VALUES (1, 'Сборка', 0)");
    // Flattens a result to one string, so that whole tables can be compared at once. Values end in
    // "|" and a null is written as <null>, which keeps it apart from an empty string.
    auto text = [](const std::string& Sql) {
        std::string all;
        for (const auto& row : SelectRows(MainConnectionName, Sql).Rows)
            for (const auto& v : row) all += (v.isNull() ? "<null>" : v.asString()) + "|";
        return all;
    };
    // Both snapshots take whole rows ordered by Id. A row deleted and written again under a new id
    // would therefore change the text, even if its other columns came back the same.
    const std::string definitions =
        "SELECT * FROM DefineSprInAnyTable WHERE IdSettingGroup = (SELECT FIRST 1 Id FROM SettingGroup WHERE Name = 'Логистика') "
        "ORDER BY Id";
    const std::string fields = "SELECT * FROM DefineSprFields WHERE TableName = 'ANYTABLE' AND IdTypeSpr IN "
                               "(SELECT Id FROM DefineSprInAnyTable WHERE Upper(TableName) STARTING WITH 'STOREHOUSE_') "
                               "ORDER BY Id";
    ASSERT_TRUE(CreateStoreHouseSpr(*shop));
    EXPECT_TRUE(boxes.empty());
    const TSelectedRows aliases =
        SelectRows(MainConnectionName, "SELECT AliasName, Name, ISSTATUSASDOCUMENT FROM DefineSprInAnyTable WHERE "
                                       "Upper(TableName) STARTING WITH 'STOREHOUSE_' AND AliasName STARTING WITH 'STH' "
                                       "ORDER BY AliasName");
    std::vector<std::string> got;
    for (size_t i = 0; i < aliases.Rows.size(); ++i) got.push_back(Trim(aliases.Field(i, "ALIASNAME").asString()));
    // Eight fixed lists and the one made for the kind, in the order of their aliases. The kinds'
    // table was emptied above so that exactly one list of a kind appears.
    EXPECT_EQ(got, (std::vector<std::string>{"STHINCOMRWS", "STHINCOMS", "STHINCSPRTS", "STHINT", "STHORDRPRTS",
                                             "STHORDRRWS", "STHORDRS", "STHORDRS_1", "STHOT"}));
    EXPECT_EQ(value("SELECT Name FROM DefineSprInAnyTable WHERE AliasName = 'STHORDRS_1'").asString(),
              "Распоряжения на сборку. Сборка");
    EXPECT_EQ(value("SELECT ISSTATUSASDOCUMENT FROM DefineSprInAnyTable WHERE AliasName = 'STHORDRS_1'").asInt64(), 1);
    EXPECT_EQ(text("SELECT Id, Name FROM STOREHOUSE_DOCSTATES ORDER BY Id"),
              "1|Создан|2|На сборке|3|Собирается|4|Собран|5|Отгружен|6|Доставляется|7|Доставлен|");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ListReports WHERE Id BETWEEN 54 AND 58").asInt64(), 5);
    const char* consignees = "SELECT FilterText FROM DefineAnySpr WHERE Name = 'Логистика. Грузополучатели'";
    EXPECT_EQ(value(consignees).asString(), "(Id_Type in (2,24))");
    // The kinds' reference to the pick list of kinds of movement is real.
    EXPECT_EQ(value("SELECT f.FieldSpr FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr WHERE "
                    "d.AliasName = 'STHOT' AND Upper(f.FieldName) = 'IDMOVES'").asString(),
              "2," + value("SELECT Id FROM DefineAnySpr WHERE TableName = 'MOVES'").asString());

    // A second run rewrites only the state rows and the consignees' filter.
    const std::string before = text(definitions) + text(fields);
    // Two things are disturbed on purpose: a state's name is overwritten in the table, and the
    // setting is changed on the live service object without a reload. The second run must put back
    // "Собирается" and build the filter from the new value, so "2" gives "(Id_Type in (2))".
    exec("UPDATE STOREHOUSE_DOCSTATES SET Name = 'Потерян' WHERE Id = 3");
    shop->Service<TStoreHouseSettings>().StoreHouseCustomers = "2";
    ASSERT_TRUE(CreateStoreHouseSpr(*shop));
    EXPECT_EQ(text(definitions) + text(fields), before);
    EXPECT_EQ(value("SELECT Name FROM STOREHOUSE_DOCSTATES WHERE Id = 3").asString(), "Собирается");
    EXPECT_EQ(value(consignees).asString(), "(Id_Type in (2))");
}

// Run from the reference designer, the set makes the kinds' order lists
// sections of the rights tree at once and gives them to the administrator,
// so that the lists reach the menus without another step.
TEST_F(StoreHouseSprTest, TheSetRebuildsTheRightsTreeAndGivesTheAdministratorTheKindsLists) {
    shop->UseStoreHouse = true;
    exec("DELETE FROM STOREHOUSE_ORDERTYPES");
    exec("INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, Status) VALUES (1, 'Сборка', 0)");
    const auto sets = ReferenceSetInstallersFor("ANYTABLE", *shop);
    const auto item = std::find_if(sets.begin(), sets.end(),
                                   [](const TReferenceSetInstaller* i) { return i->ItemName == "itemSprStoreHouseCreate"; });
    ASSERT_NE(item, sets.end());
    int rebuilds = 0;
    // The hook is replaced by one that counts and still does the real rebuild, because the checks
    // below read the TreeTask rows it produces. The lambda refers to locals of this test, so the
    // previous hook is put back right after Install.
    const RightsTreeRebuild old = SetRightsTreeRebuild([&] {
        ++rebuilds;
        ReTreeTask(*shop);
    });
    (*item)->Install(*shop);
    SetRightsTreeRebuild(old);
    EXPECT_EQ(rebuilds, 1);
    const qx::db::Value code = value("SELECT TypeOper FROM TreeTask WHERE Name = 'Распоряжения на сборку товара. Сборка'");
    ASSERT_FALSE(code.isNull());
    const std::string rights = value("SELECT UserRight FROM Users WHERE Id = 1").asString();
    // The commas on both sides make it a match on the whole number: ",12," is not found inside
    // ",123,".
    EXPECT_NE(rights.find("," + code.asString() + ","), std::string::npos) << rights;
}

// The tables of the data-collection terminals: offered with warehouse
// logistics, written once with every reference pointing at a real
// definition of the right table, and a second run changes nothing.
TEST_F(StoreHouseSprTest, TheTerminalsTablesBecomeUserDefinedTablesWithRealReferences) {
    shop->UseStoreHouse = true;
    const auto sets = ReferenceSetInstallersFor("ANYTABLE", *shop);
    const auto item = std::find_if(sets.begin(), sets.end(),
                                   [](const TReferenceSetInstaller* i) { return i->ItemName == "miMakeSprTerminal"; });
    ASSERT_NE(item, sets.end());
    EXPECT_EQ((*item)->Caption, "Формирование справочников для терминалов сбора данных");
    shop->UseStoreHouse = false;
    const auto off = ReferenceSetInstallersFor("ANYTABLE", *shop);
    EXPECT_TRUE(std::none_of(off.begin(), off.end(),
                             [](const TReferenceSetInstaller* i) { return i->ItemName == "miMakeSprTerminal"; }));

    // The fragment starts at FROM so that it can follow COUNT(*) as well as SELECT Id in the
    // subquery on fields. The eight tables left out are those of the orders and incomings, so
    // their definitions would not disturb the counts if the database held them.
    const char* definitions = "FROM DefineSprInAnyTable WHERE Upper(TableName) STARTING WITH 'STOREHOUSE_' AND "
                              "Upper(TableName) NOT IN ('STOREHOUSE_ORDERTYPES', 'STOREHOUSE_INCOMINGTYPES', 'STOREHOUSE_ORDERS', "
                              "'STOREHOUSE_ORDERPARTS', 'STOREHOUSE_ORDERROWS', 'STOREHOUSE_INCOMINGS', "
                              "'STOREHOUSE_INCOMINGPARTS', 'STOREHOUSE_INCOMINGROWS')";
    auto count = [&](const std::string& sql) { return SelectOneValue(MainConnectionName, sql).asInt64(); };
    const std::string fields = std::string("SELECT COUNT(*) FROM DefineSprFields WHERE TableName = 'ANYTABLE' AND "
                                           "IdTypeSpr IN (SELECT Id ") + definitions + ")";
    // UseStoreHouse is still false here: the switch governs whether the set is offered, while the
    // function itself runs without it.
    ASSERT_TRUE(CreateTerminalSpr(*shop));
    EXPECT_EQ(count(std::string("SELECT COUNT(*) ") + definitions), 10);
    EXPECT_EQ(count(fields), 53);
    // Each reference names the definition of the table it means.
    const struct {
        const char* table;
        const char* field;
        const char* target;
    } refs[] = {
        {"STOREHOUSE_USERTASKS", "IDMODULE", "STOREHOUSE_MODULES"},
        {"STOREHOUSE_USERTASKFUNCTIONS", "IDTASK", "STOREHOUSE_USERTASKS"},
        {"STOREHOUSE_USERGROUPS", "FUNCTIONS", "STOREHOUSE_USERALLOWTASKS"},
        {"STOREHOUSE_USERS", "USERROLES", "STOREHOUSE_USERBYGROUPS"},
        {"STOREHOUSE_TERMINALDOCS", "IDUSER", "STOREHOUSE_USERS"},
    };
    // FieldSpr holds a source number and a definition's id: "3,17" would mean row 17 of
    // DefineSprInAnyTable, while the "2," in the first test goes with an id of DefineAnySpr. The
    // loop resolves the id back to a table name, because a wrong id would still look like a valid
    // reference.
    for (const auto& r : refs) {
        const TSelectedRows f = SelectRows(MainConnectionName,
                                           "SELECT f.FieldSpr, f.ParentFieldSpr, f.RelationFieldForParent, f.FieldNote "
                                           "FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                                           "WHERE f.TableName = 'ANYTABLE' AND Upper(d.TableName) = :T AND "
                                           "Upper(f.FieldName) = :F",
                                           {{"T", qx::db::Value(std::string(r.table))},
                                            {"F", qx::db::Value(std::string(r.field))}});
        ASSERT_EQ(f.Rows.size(), 1u) << r.table << "." << r.field;
        const std::string spr = f.Field(0, "FIELDSPR").asString();
        ASSERT_EQ(spr.rfind("3,", 0), 0u) << spr;
        EXPECT_EQ(Trim(SelectOneValue(MainConnectionName, "SELECT Upper(TableName) FROM DefineSprInAnyTable WHERE Id = :Id",
                                      {{"Id", qx::db::Value(std::stoi(spr.substr(2)))}})
                           .asString()),
                  r.target);
    }
    // The roles of a user are a child list: rows whose IDUSER equals the Id of the user's record,
    // placed on page 2 of the card. The test of the cards below relies on the same link.
    const TSelectedRows roles = SelectRows(
        MainConnectionName,
        "SELECT f.ParentFieldSpr, f.RelationFieldForParent, f.PageNumber FROM DefineSprFields f JOIN DefineSprInAnyTable d "
        "ON d.Id = f.IdTypeSpr WHERE f.TableName = 'ANYTABLE' AND Upper(d.TableName) = 'STOREHOUSE_USERS' AND "
        "Upper(f.FieldName) = 'USERROLES'");
    ASSERT_EQ(roles.Rows.size(), 1u);
    EXPECT_EQ(Trim(roles.Field(0, "PARENTFIELDSPR").asString()), "Id");
    EXPECT_EQ(Trim(roles.Field(0, "RELATIONFIELDFORPARENT").asString()), "IDUSER");
    EXPECT_EQ(roles.Field(0, "PAGENUMBER").asInt64(), 2);
    // The module's caption keeps its Latin "o".
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields WHERE TableName = 'ANYTABLE' AND FieldNote = 'М' || 'o' || "
                    "'дуль'"),
              3);
    // The physical tables are the schema's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM StoreHouse_USERTASKFUNCTIONS"), 0);
    // A user holds a role once, but any number of roles; the logs keep any
    // number of rows of one operator.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr WHERE "
                    "f.TableName = 'ANYTABLE' AND Upper(f.FieldName) IN ('IDUSER', 'IDGROUP') AND f.IsUnique = 1 AND "
                    "Upper(d.TableName) STARTING WITH 'STOREHOUSE_'"),
              0);
    // The definitions carry no IsUnique flag on IDUSER or IDGROUP, as either value may repeat by
    // itself. It is the pair that the table keeps unique: (1, 1) and (1, 2) go in, and a second
    // (1, 1) is refused under a new Id.
    EXPECT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO STOREHOUSE_USERBYGROUPS (Id, IDUSER, IDGROUP) VALUES (1, 1, 1)"));
    EXPECT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO STOREHOUSE_USERBYGROUPS (Id, IDUSER, IDGROUP) VALUES (2, 1, 2)"));
    EXPECT_FALSE(CommonQuery(MainConnectionName, "INSERT INTO STOREHOUSE_USERBYGROUPS (Id, IDUSER, IDGROUP) VALUES (3, 1, 1)"));
    EXPECT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM STOREHOUSE_USERBYGROUPS"));
    // A second run writes nothing new.
    ASSERT_TRUE(CreateTerminalSpr(*shop));
    EXPECT_EQ(count(std::string("SELECT COUNT(*) ") + definitions), 10);
    EXPECT_EQ(count(fields), 53);
}

// A terminal user's card shows the roles it holds on its second page, a
// role's card the functions it allows: the rows whose link field names
// the card's record, and no other's.
TEST_F(StoreHouseSprTest, TheCardsOfTerminalUsersAndRolesShowTheirOwnRows) {
    using namespace qx::ui;
    InstallAnyTableDetailPanel();
    // MainShop, the registered DBTEMP, the application's forms and the detail hooks are shared by
    // the whole process and outlive a test unless they are reset, which is what Unset below does.
    MainShop = shop.get();
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path() / "DBTEMP");
    RegisterLocalDatabase("DBTEMP", &local);
    // Declared after local, unset is destroyed before it, so DBTEMP is unregistered while the
    // database object still exists. Being a destructor, it also runs when an assertion leaves the
    // test early.
    struct Unset {
        ~Unset() {
            RegisterLocalDatabase("DBTEMP", nullptr);
            qx::ui::app().reset();
            MainShop = nullptr;
            UserFieldDetailHooks() = {};
        }
    } unset;
    ASSERT_TRUE(CreateTerminalSpr(*shop));
    // Hides the fixture's exec and names the statement on failure. ASSERT_TRUE here returns from
    // the lambda and not from the test.
    auto exec = [](const std::string& sql) { ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql; };
    exec("INSERT INTO STOREHOUSE_USERS (Id, CODE, Name) VALUES (1, '1', 'Первый')");
    exec("INSERT INTO STOREHOUSE_USERGROUPS (Id, CODE, Name) VALUES (1, '1', 'Кладовщик')");
    exec("INSERT INTO STOREHOUSE_USERGROUPS (Id, CODE, Name) VALUES (2, '2', 'Водитель')");
    // User 1 holds roles 1 and 2, and the third row belongs to user 2. The card of user 1 must
    // therefore show 2 of the 3 rows.
    exec("INSERT INTO STOREHOUSE_USERBYGROUPS (Id, IDUSER, IDGROUP) VALUES (1, 1, 1)");
    exec("INSERT INTO STOREHOUSE_USERBYGROUPS (Id, IDUSER, IDGROUP) VALUES (2, 1, 2)");
    exec("INSERT INTO STOREHOUSE_USERBYGROUPS (Id, IDUSER, IDGROUP) VALUES (3, 2, 1)");
    // The one allowed function belongs to role 2, so the card of role 2 shows 1 row and that of
    // role 1 shows none.
    exec("INSERT INTO STOREHOUSE_USERALLOWTASKS (Id, IDFUNCTION, IDUSERGROUP) VALUES (1, 0, 2)");
    const struct {
        const char* table;
        const char* field;
        int id;
        int rows;
    } cases[] = {{"STOREHOUSE_USERS", "USERROLES", 1, 2}, {"STOREHOUSE_USERGROUPS", "FUNCTIONS", 2, 1},
                 {"STOREHOUSE_USERGROUPS", "FUNCTIONS", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.id));
        const int def = int(SelectOneValue(MainConnectionName,
                                           "SELECT Id FROM DefineSprInAnyTable WHERE Upper(TableName) = :T",
                                           {{"T", qx::db::Value(std::string(c.table))}})
                                .asInt64());
        // SetText replaces the whole rights text, so every case starts with operations 1 to 4 on
        // its own table's task and nothing else.
        user.Rights.SetText(std::to_string(GetAnyTableTask(c.table)) + "=,1,2,3,4,\r\n");
        // A count can be 0, so -1 marks a card that was not shown or had no panel. Otherwise the
        // third case would pass without looking at anything.
        int shown = -1;
        // The action has to be registered before EditAnyTableRecord, which opens the card and
        // comes back after it is closed. The panel is found by its component name, "P_" and the
        // field, such as P_USERROLES.
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
            auto* p = dynamic_cast<TShopAnyTableListingPanel*>(kart.sbFields->findComponent(std::string("P_") + c.field));
            ASSERT_NE(p, nullptr);
            shown = p->LocalRowCount();
            kart.close();
        });
        EditAnyTableRecord(c.table, def, c.id, c.id, true);
        EXPECT_EQ(shown, c.rows) << (boxes.empty() ? std::string() : boxes.back());
    }
}

} // namespace

namespace {

// The two sets of warehouse logistics as every reference set is checked.
TEST_F(StoreHouseSprTest, BothSetsInstallOnceAndTheirSecondRunChangesNothing) {
    shop->UseStoreHouse = true;
    ASSERT_TRUE(CreateStoreHouseSpr(*shop));
    ASSERT_TRUE(CreateTerminalSpr(*shop));
    // Both sets are already installed when the shared check starts, so each is examined next to
    // the other's definitions. FindReferenceSet goes by the set's name, and the pointer is
    // asserted before it is dereferenced.
    for (const char* set : {"STOREHOUSESPR", "TERMINALSPR"}) {
        const TReferenceSet* s = FindReferenceSet(set);
        ASSERT_NE(s, nullptr) << set;
        reference_set_checks::expectInstallsOnce(*shop, *s);
    }
}

} // namespace
