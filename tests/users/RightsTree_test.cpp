/*
 * Rebuilds the rights tree with ReTreeTask on a test database and reads the outcome back from the
 * TreeTask table. The fixture empties the tables that nodes are generated from, the tests insert
 * the rows they need, rebuild and compare nodes, operations and messages. A generated node's code
 * is a base plus a slot; the slot is kept in the row of the object it stands for, so that the code
 * survives later rebuilds, and several tests therefore rebuild more than once. A second fixture
 * fills in a whole enterprise and compares the complete tree and the stored slots as text.
 */
#include "users/RightsTree.h"

#include "core/data/DataSections.h"
#include "trade/core/ShopRightsTree.h"
#include "users/RightsTreeNodes.h"

#include "trade/TradeCoreInstalled.h"
#include "trade/core/ShopMakeRights.h"
#include "users/Rights.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using qx::modules::TSlotList;

// SlotForKey only answers and records nothing; Add does the recording. A known key gets its own
// slot, a new one the smallest free slot from 1 up to the limit, and 0 means that none is left.
// With 5 in slot 2 and 7 in slot 1, key 9 gets 3; once that is added, key 11 finds all three
// taken.
TEST(SlotListTest, AKeyKeepsItsSlotAndANewKeyTakesTheSmallestFreeOne) {
    TSlotList l;
    EXPECT_EQ(l.SlotForKey("5", 3), 1);
    l.Add("5", 2);
    l.Add("7", 1);
    EXPECT_EQ(l.SlotForKey("5", 3), 2);
    EXPECT_EQ(l.SlotForKey("9", 3), 3);
    l.Add("9", 3);
    EXPECT_EQ(l.SlotForKey("11", 3), 0);
    EXPECT_TRUE(l.HasSlot(3));
    EXPECT_FALSE(l.HasKey("11"));
}

class RightsTreeTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        // The base comes first: the statements below need the database and the shop it provides.
        TradeCoreFixture::SetUp();
        // Emptied so that the generated nodes come only from rows a test inserts itself, which
        // lets the tests expect exact codes and counts.
        for (const char* t : {"TreeTask", "Type_oper", "Shops", "Moves", "AdditionReestrDoc", "ProcessesList", "BuhBooks",
                              "DefineSprInAnyTable", "DefineSpr"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM Tasks");
        // Operations 23 and 25 to 33 are left out on purpose: the first tree test expects the
        // rebuild to add them.
        for (int op : {1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 17, 18, 24})
            exec("INSERT INTO Tasks (Id, Name) VALUES (:Id, :Name)",
                 {{"Id", qx::db::Value(op)}, {"Name", qx::db::Value("Операция " + std::to_string(op))}});
        // Without this switch operation 24 stays out of a node's operations, although the
        // catalogue has it.
        shop->UseRightsOnPrint = false;
    }
    // The condition goes into the statement as it stands; "1 = 1" counts the whole tree.
    int64_t count(const std::string& where) { return value("SELECT COUNT(*) FROM TreeTask WHERE " + where).asInt64(); }
    // The operations of a node are rows that all carry Id 999, with the node as Parent and the
    // operation in TypeOper. They come sorted, so the result can be compared with a plain list.
    std::vector<int> operations(int node) {
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL("SELECT TypeOper FROM TreeTask WHERE Id = 999 AND Parent = :P ORDER BY TypeOper");
        q.ParamByName("P") = qx::db::Value(node);
        const TSelectedRows r = OpenRows(q);
        std::vector<int> out;
        for (const auto& row : r.Rows) out.push_back(int(row[0].asInt64()));
        return out;
    }
    // Inserts an object of accounting. Slot 0 is stored as NULL, meaning that the object has no
    // slot yet and the rebuild has to give it one.
    void object(int id, const std::string& code, int slot, int hasRow = 1) {
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, IdTreeTaskKart) VALUES (:Id, :Code, :Name, :H, 0, "
             ":S)",
             {{"Id", qx::db::Value(id)},
              {"Code", qx::db::Value(code)},
              {"Name", qx::db::Value("Склад " + code)},
              {"H", qx::db::Value(hasRow)},
              {"S", slot ? qx::db::Value(slot) : qx::db::Value::null()}});
    }
};

TEST_F(RightsTreeTest, TheFixedCatalogueIsWrittenWithItsOperations) {
    exec("INSERT INTO Tasks (Id, Name) VALUES (31, 'Своя рассылка')");  // one of those the tree needs, named here
    // ReTreeTask reports through message boxes, so the last of them is printed when it returns
    // false.
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 379").asString(), "Настройка прав доступа");
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = 379").asInt64(), 87);
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 86").asString(), "Справочники пользователя. ");
    EXPECT_EQ(value("SELECT IsMenuItem FROM TreeTask WHERE Id = 318").asInt64(), 0);
    EXPECT_EQ(operations(382), (std::vector<int>{1, 2, 3}));  // printing is not checked
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 999 AND Parent = 382 AND TypeOper = 2").asString(),
              "Операция 2");
    // Switched-off modules and the salary section are not in the tree.
    EXPECT_EQ(count("Id IN (4, 6, 6002, 6003, 12, 93, 98, 338, 314, 316, 89, 373)"), 0);
    EXPECT_EQ(count("Id BETWEEN 4000 AND 4999"), 0);
    // The operations the tree needs are made in the catalogue.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Tasks WHERE Id BETWEEN 23 AND 33 AND Id <> 24").asInt64(), 10);
    EXPECT_EQ(value("SELECT Name FROM Tasks WHERE Id = 27").asString(), "Редактирование заголовка закрытого документа");
    EXPECT_EQ(value("SELECT Name FROM Tasks WHERE Id = 31").asString(), "Своя рассылка");  // what is there stays
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The same database is rebuilt with two switches turned on. Printing adds operation 24, and
    // the storehouse brings in nodes 6, 6002 and 6003, which were counted as absent above.
    shop->UseRightsOnPrint = true;
    shop->UseStoreHouse = true;
    ASSERT_TRUE(ReTreeTask(*shop));
    EXPECT_EQ(operations(382), (std::vector<int>{1, 2, 3, 24}));
    EXPECT_EQ(count("Id IN (6, 6002, 6003)"), 3);
    EXPECT_EQ(count("Id = 379"), 1);  // the tree is written anew, not added to
}

TEST_F(RightsTreeTest, GeneratedNodesKeepTheirCodesFromOneRebuildToTheNext) {
    object(1, "01", 7);
    object(2, "02", 0);
    object(3, "03", 7);  // a slot stored twice: only the first keeps it
    exec("INSERT INTO Shops (Id, Name) VALUES (1, 'Опт')");
    exec("INSERT INTO Shops (Id, Name) VALUES (2, 'Розница')");
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    // A code is the base plus the slot. Object 1 holds slot 7, so it appears as 30107, 30607 and
    // 31807, with Id1 naming the object. Object 2 had none and gets 1, the smallest free; object 3
    // loses the doubled 7 and gets 2.
    for (int code : {30107, 30607, 31807}) EXPECT_EQ(count("Id = " + std::to_string(code) + " AND Id1 = 1"), 1) << code;
    EXPECT_EQ(count("Id = 30101 AND Id1 = 2"), 1);
    EXPECT_EQ(count("Id = 30102 AND Id1 = 3"), 1);
    // The slots given out are written back to the objects' rows, where the next rebuild finds
    // them.
    EXPECT_EQ(value("SELECT IdTreeTaskKart FROM Type_oper WHERE Id = 2").asInt64(), 1);
    EXPECT_EQ(value("SELECT IdTreeTaskKart FROM Type_oper WHERE Id = 3").asInt64(), 2);
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 30101").asString(), "Картотека по объектам учета. Склад 02");
    EXPECT_EQ(operations(30107), (std::vector<int>{2, 3, 12}));
    // Groups of objects (more than one) get their nodes; their slots are stored.
    EXPECT_EQ(count("Id IN (30401, 30402, 30801, 30802, 31501, 31502, 30201, 30202)"), 8);
    EXPECT_EQ(value("SELECT IdTreeTaskChangeCena FROM Shops WHERE Id = 2").asInt64(), 2);

    // A new object takes the smallest free slot; the others stay where they were.
    object(4, "00", 0);
    // Its code 00 sorts before all the others, yet it gets 3, because 1, 2 and 7 are taken.
    // Numbering by position would have moved the others.
    ASSERT_TRUE(ReTreeTask(*shop));
    EXPECT_EQ(count("Id = 30103 AND Id1 = 4"), 1);
    EXPECT_EQ(count("Id = 30107 AND Id1 = 1"), 1);
    EXPECT_EQ(count("Id = 30101 AND Id1 = 2"), 1);
    // The slot of a node is read back from the old tree when its row lost it.
    exec("UPDATE Type_oper SET IdTreeTaskKart = NULL WHERE Id = 1");
    // Object 1 is recognised in the old tree by its Id1. Treated as new it would get 4, the
    // smallest free slot, and rights given on 30107 would no longer be its own.
    ASSERT_TRUE(ReTreeTask(*shop));
    EXPECT_EQ(count("Id = 30107 AND Id1 = 1"), 1);
    EXPECT_EQ(value("SELECT IdTreeTaskKart FROM Type_oper WHERE Id = 1").asInt64(), 7);
}

// Checks the parents of nodes that take their code from IdRights in their own row: 150 and 151 for
// the kinds of movement, 3001 for the object's register and 160 for the additional register.
TEST_F(RightsTreeTest, KindsAndObjectsHangUnderTheirGroups) {
    object(10, "10", 0);
    // UsePlat is set for this kind only, and operation 7 is looked for at its node, 150.
    exec("INSERT INTO Moves (Id, Name, Status, IdTypeSection, IdRights, UsePlat, TypeMove) VALUES "
         "(1, 'Приход', 0, 10, 150, 1, '+')");
    exec("INSERT INTO Moves (Id, Name, Status, IdTypeSection, IdRights) VALUES (2, 'Расход', 0, 10, 151)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Status, ShowInReestr, Make2Reestr, IdRights, TypeKontrAgent) VALUES "
         "(20, '20', 'Поставщики', 0, 1, 0, 3001, 1)");
    // Tied to movement 1 through IdMoves. Its node ends up beside that movement's node under group
    // 31, not below 150.
    exec("INSERT INTO AdditionReestrDoc (Id, Name, IdRights, Status, IdMoves) VALUES (1, 'Приходы', 160, 0, 1)");
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    // One group per warehouse kind, from the counter at 31, under node 1.
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = 31").asInt64(), 1);
    EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 31").asString(), "Склад 10");
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = 150").asInt64(), 31);
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = 151").asInt64(), 31);
    const std::vector<int> income = operations(150);
    // Only the one operation that depends on the row's settings is looked for; the rest of the
    // list is left open.
    EXPECT_TRUE(std::set<int>(income.begin(), income.end()).count(7)) << "payments";
    // Without owners the object's register hangs under 2.
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = 3001").asInt64(), 2);
    const std::vector<int> supplier = operations(3001);
    EXPECT_TRUE(std::set<int>(supplier.begin(), supplier.end()).count(8)) << "counterparties";
    // The additional register of a kind hangs under the kind's group.
    EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = 160").asInt64(), 31);
}

// Plays a second workstation in the same process: a connection, user and shop of its own claim the
// rebuild, and the fixture's shop then has to be refused.
TEST_F(RightsTreeTest, AnotherWorkstationRunningTheRebuildIsNamedAndTheTreeLeftAlone) {
    ASSERT_TRUE(ReTreeTask(*shop));
    const int64_t before = count("1 = 1");
    TqxSqlConnection other("SKLAD2");
    // Opened with the parameters of the first connection, so both work on the same database and
    // the claim is seen by the other side.
    other.Params = db->params();
    other.Open();
    TUser otherUser;
    otherUser.DataBaseName = "SKLAD2";
    otherUser.ComputerName = "SKLAD2";
    // Holds plain pointers to the connection and the user. Being declared after them, it is
    // destroyed before them.
    TShop otherShop;
    otherShop.SetDatabaseName("SKLAD2");
    otherShop.MainDatabase = &other;
    otherShop.User = &otherUser;
    otherShop.ComputerName = "SKLAD2";
    std::string holder;
    TDateTime since;
    // Process 2 is the one ReTreeTask claims for itself: while it is held here the rebuild is
    // refused, and after ReleaseProcess it runs.
    ASSERT_TRUE(otherShop.ClaimProcess(2, holder, since));
    // Gives a rebuild something to add. Had the tree been written in spite of the claim, the count
    // below would differ.
    exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (5, '05', 'Новый', 1, 0)");
    // Cleared so that the message examined below can only come from the refused attempt.
    boxes.clear();
    EXPECT_FALSE(ReTreeTask(*shop));
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().starts_with("Процедура восстановления дерева прав запущена на другом компьютере."))
        << boxes.back();
    EXPECT_NE(boxes.back().find("Компьютер: SKLAD2"), std::string::npos) << boxes.back();
    EXPECT_EQ(count("1 = 1"), before);
    otherShop.ReleaseProcess(2);
    EXPECT_TRUE(ReTreeTask(*shop));
    // One object with rows makes three nodes, so 3 shows that the rebuild after the release did
    // take it in.
    EXPECT_EQ(count("Id1 = 5"), 3);
}

TEST_F(RightsTreeTest, AFailureHalfWayLeavesTheOldTreeAndSlots) {
    ASSERT_TRUE(ReTreeTask(*shop));
    const int64_t before = count("1 = 1");
    // A new object without a slot. By the time the failure comes it has been dealt with, so its
    // nodes and slot show whether the work done so far was undone.
    object(6, "06", 0);
    // A table the rebuild reads late lacks its column.
    exec("ALTER TABLE BuhBooks ALTER COLUMN IdTreeTask TO IdTreeTaskGone");
    boxes.clear();
    EXPECT_FALSE(ReTreeTask(*shop));
    // The column gets its name back before the checks, as the last rebuild in this test needs it.
    exec("ALTER TABLE BuhBooks ALTER COLUMN IdTreeTaskGone TO IdTreeTask");
    EXPECT_FALSE(boxes.empty());
    // Tree and slots must go back together. A slot left in the row without its node, or a tree
    // half written, would put the two out of step for the next rebuild.
    EXPECT_EQ(count("1 = 1"), before);
    EXPECT_EQ(count("Id1 = 6"), 0);
    EXPECT_TRUE(value("SELECT IdTreeTaskKart FROM Type_oper WHERE Id = 6").isNull());
    // And the guard is free again.
    EXPECT_TRUE(ReTreeTask(*shop));
    EXPECT_EQ(count("Id1 = 6"), 3);
}

TEST_F(RightsTreeTest, TheAdministratorGetsTheNodesARebuildAddsAndKeepsWhatHeTookAway) {
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    // He gave up the currencies list himself.
    exec("UPDATE Users SET UserRight = :R WHERE Id = 1", {{"R", qx::db::Value("3=,379,\r\n")}});
    exec("INSERT INTO DefineSpr (Id, Name, Status) VALUES (5, 'Контрагенты', 0)");
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    // The node is found through Id1 within the range of codes, so the test does not depend on
    // which slot it was given.
    const int node = int(value("SELECT Id FROM TreeTask WHERE Id > 35100 AND Id < 35300 AND Id1 = 5").asInt64());
    ASSERT_GT(node, 0);
    TRights stored(value("SELECT UserRight FROM Users WHERE Id = 1").asString());
    // The new node comes with a line of its own under its code, listing operations 1 to 4.
    EXPECT_EQ(stored.Value(std::to_string(node)), ",1,2,3,4,");
    EXPECT_FALSE(CodeInCommaText(stored.Value("3"), "357"));
    // The administrator logged in has them at once.
    if (user.UserId == 1) {
        EXPECT_TRUE(user.HasRight(node, 2));
    }
    // Another account gets nothing by itself.
    exec("INSERT INTO Users (Id, UserCode, UserName, IsGroup) VALUES (9, 'ANNA', 'Анна', 0)");
    // Added once the second account exists, so that this rebuild has a new node it could have
    // handed to her.
    exec("INSERT INTO DefineSpr (Id, Name, Status) VALUES (6, 'Склады', 0)");
    ASSERT_TRUE(ReTreeTask(*shop));
    EXPECT_TRUE(value("SELECT UserRight FROM Users WHERE Id = 9").isNull());
}

TEST_F(RightsTreeTest, ANewDatabaseGivesItsAdministratorEveryRightOfTheTree) {
    // Together with the tree emptied in SetUp this makes the state of a new database: no nodes,
    // and an administrator without rights as the only account.
    exec("UPDATE Users SET UserRight = NULL WHERE Id = 1");
    exec("DELETE FROM Users WHERE Id <> 1");
    // The returned text tells what was done, and an empty one means nothing was. The second
    // argument says whether the schema has changed.
    EXPECT_EQ(RightsTreeAtStart(*shop, false),
              "Построено дерево прав новой базы данных; учетной записи администратора даны все права");
    // The account logged in has them at once, and they are stored.
    EXPECT_TRUE(user.HasRight(3, 379));
    // Rights come in two forms: under key 3 a node's code is looked up, under a node's code an
    // operation. Both have to be there after the start.
    EXPECT_TRUE(user.HasRight(382, 2));
    EXPECT_TRUE(user.HasRight(3, 385));
    TRights stored(value("SELECT UserRight FROM Users WHERE Id = 1").asString());
    EXPECT_NE(stored.Value("382").find(",2,"), std::string::npos);

    // A tree that is there is left alone, unless the schema changed.
    EXPECT_EQ(RightsTreeAtStart(*shop, false), "");
    // Taken away again to tell the two cases apart. A rebuild after a schema change finds an
    // existing tree and leaves the administrator's empty rights empty, unlike the first start.
    exec("UPDATE Users SET UserRight = NULL WHERE Id = 1");
    EXPECT_EQ(RightsTreeAtStart(*shop, true), "Дерево прав восстановлено после обновления базы данных");
    EXPECT_TRUE(value("SELECT UserRight FROM Users WHERE Id = 1").isNull());
}

} // namespace

namespace {

// An enterprise with something of every kind that defines sections: objects
// of accounting with their registers, groups of goods, kinds of movement,
// additional registers, accounting books and business owners, a user
// report, analytic references, user-defined tables, a menu script, contract
// kinds and warehouse order kinds.
class RightsTreeNodesTest : public RightsTreeTest {
protected:
    // Has to run before the first rebuild. The ids, names and the one given slot are part of the
    // expected text, so changing a row here changes the dump it is compared with.
    void fill() {
        shop->UseRightsOnPrint = true;
        shop->UseStoreHouse = true;
        shop->UseContracts = true;
        // Owners are told apart by a type id that comes from the shop's settings. Rows already
        // there would add to the tree, so only 41 and 42 remain.
        exec("DELETE FROM CommonSpr WHERE Id_Type = :T", {{"T", qx::db::Value(shop->IdTypeSprOfOwners)}});
        for (int id : {41, 42})
            exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (:Id, :T, :C, :N, 0)",
                 {{"Id", qx::db::Value(id)}, {"T", qx::db::Value(shop->IdTypeSprOfOwners)},
                  {"C", qx::db::Value(std::to_string(id))}, {"N", qx::db::Value("Владелец " + std::to_string(id))}});
        object(1, "01", 7);
        object(2, "02", 0);
        // Object 20 belongs to owner 41 and has a single register, 3001.
        exec("INSERT INTO Type_oper (Id, Code, Name, Status, ShowInReestr, Make2Reestr, IdRights, TypeKontrAgent, UsePlat, "
             "IdSpr) VALUES (20, '20', 'Поставщики', 0, 1, 0, 3001, 1, 1, 41)");
        // Object 21 belongs to owner 42. With Make2Reestr set it has two registers, each with its
        // own rights code and name.
        exec("INSERT INTO Type_oper (Id, Code, Name, Status, ShowInReestr, Make2Reestr, IdRights1, NameReestr1, IdRights2, "
             "NameReestr2, IdSpr) VALUES (21, '21', 'Касса', 0, 1, 1, 3002, 'Приходы кассы', 3003, 'Расходы кассы', 42)");
        exec("INSERT INTO Shops (Id, Name) VALUES (1, 'Опт')");
        exec("INSERT INTO Shops (Id, Name) VALUES (2, 'Розница')");
        exec("INSERT INTO Moves (Id, Name, Status, IdTypeSection, IdRights, UsePlat, TypeMove, IsInvoice) VALUES "
             "(1, 'Приход', 0, 1, 150, 1, '+', 0)");
        exec("INSERT INTO Moves (Id, Name, Status, IdTypeSection, IdRights, TypeMove, IsInvoice) VALUES "
             "(2, 'Заказ', 0, 2, 151, '-', 1)");
        // One additional register is tied to a kind of movement and the other to an object,
        // covering both ways of finding a parent.
        exec("INSERT INTO AdditionReestrDoc (Id, Name, IdRights, Status, IdMoves) VALUES (1, 'Приходы', 160, 0, 1)");
        exec("INSERT INTO AdditionReestrDoc (Id, Name, IdRights, Status, IdTypeOper) VALUES (2, 'Оплаты', 161, 0, 20)");
        exec("INSERT INTO BuhBooks (Id, Name, Status) VALUES (1, 'Основная книга', 0)");
        exec("INSERT INTO UserReportList (Id, Name, Status, IdTreeTask) VALUES (1, 'Остатки', 0, 8401)");
        exec("INSERT INTO DefineSpr (Id, Name, Status) VALUES (5, 'Контрагенты', 0)");
        exec("INSERT INTO DefineSpr (Id, Name, Status) VALUES (6, 'Склады', 0)");
        // Four user-defined tables that differ in what matters to the tree: 71 names a table that
        // also gets rows below, 72 restricts deletion, and 73 and 74 are both marked as system
        // tables.
        exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, Status, IsSystem) VALUES "
             "(71, 'Виды сборки', 'STOREHOUSE_ORDERTYPES', 0, 0)");
        exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, Status, IsSystem, IsRestrictDelete) VALUES "
             "(72, 'Мой справочник', 'MY_TABLE', 0, 0, 1)");
        exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, Status, IsSystem) VALUES "
             "(73, 'Валюты', 'CURRENCYLIST', 0, 1)");
        exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, Status, IsSystem) VALUES "
             "(74, 'Системный', 'SYS_TABLE', 0, 1)");
        exec("INSERT INTO ListScripts (Id, Description, IsMenu) VALUES (1, 'Мой сценарий', 1)");
        exec("INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, Status) VALUES (1, 'Сборка заказов', 0)");
        exec("INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, Status) VALUES (2, 'Сборка возвратов', 0)");
        exec("INSERT INTO STOREHOUSE_INCOMINGTYPES (Id, Name, Status) VALUES (1, 'Приемка', 0)");
        exec("INSERT INTO ContractsVid (Id, Name, Status, IsAppCenaInput) VALUES (1, 'Поставка', 0, 1)");
    }
    // Writes the tree as text, one line per row with columns split by a bar and NULL shown as a
    // dash. Sorting by Id alone would not fix the order, since all operation rows share Id 999;
    // Parent and TypeOper settle it.
    std::string tree() {
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL("SELECT Id, Parent, TypeOper, Name, Id1, Id2, IsMenuItem FROM TreeTask ORDER BY Id, Parent, TypeOper");
        const TSelectedRows r = OpenRows(q);
        std::string out;
        for (const auto& row : r.Rows) {
            for (size_t c = 0; c < row.size(); ++c)
                out += (c ? "|" : "") + (row[c].isNull() ? std::string("-") : TrimRight(row[c].asString()));
            out += "\n";
        }
        return out;
    }
    // The slots the rebuild wrote back to the objects' rows.
    std::string slots() {
        // The ten queries run in a fixed order and their rows follow one another without headings,
        // so adding or moving a query changes the expected text.
        std::string out;
        for (const char* sql :
             {"SELECT Id, IdTreeTaskKart, IdTreeTaskResort FROM Type_oper ORDER BY Id",
              "SELECT Id, IdTreeTaskPrice, IdTreeTaskChangeCena FROM Shops ORDER BY Id",
              "SELECT Id, IdTreeTask FROM CommonSpr WHERE IdTreeTask IS NOT NULL ORDER BY Id",
              "SELECT Id, IdTreeTask FROM BuhBooks ORDER BY Id", "SELECT Id, IdTreeTask FROM DefineSpr ORDER BY Id",
              "SELECT Id, IdTreeTask FROM DefineSprInAnyTable WHERE Id > 70 AND Id < 80 ORDER BY Id",
              "SELECT Id, IdTreeTask FROM ListScripts ORDER BY Id",
              "SELECT Id, RightInfo FROM STOREHOUSE_ORDERTYPES ORDER BY Id",
              "SELECT Id, RightInfo FROM STOREHOUSE_INCOMINGTYPES ORDER BY Id",
              "SELECT Id, RightInfo FROM ContractsVid ORDER BY Id"}) {
            TcsViewQuery q;
            q.SetSQLConnection(conn);
            q.SetSQL(sql);
            const TSelectedRows r = OpenRows(q);
            for (const auto& row : r.Rows) {
                for (size_t c = 0; c < row.size(); ++c) {
                    std::string v = row[c].isNull() ? std::string("-") : TrimRight(row[c].asString());
                    // Each CR or LF inside a stored value becomes a blank, so that one database
                    // row stays one line of the dump.
                    for (char& ch : v)
                        if (ch == '\r' || ch == '\n') ch = ' ';
                    out += (c ? "|" : "") + v;
                }
                out += "\n";
            }
        }
        return out;
    }
};

// The sections that the modules' data define are declared by the modules
// now; the tree they make is the one made before, node for node, and so are
// the slots kept in the objects' rows, also at the second rebuild.
TEST_F(RightsTreeNodesTest, TheModulesDataSectionsMakeTheTreeAsBefore) {
    const std::string expected = kRightsTreeNodesBefore;
    fill();
    // The first run starts without a tree, the second finds the tree and slots left by the first.
    // The same text both times shows that rebuilding changes nothing by itself.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        const std::string made = tree() + slots();
        // The first character of the stored text is not part of the dump and is dropped. The tree
        // comes first, the slots after it.
        EXPECT_EQ(made, expected.substr(1));
    }
}

} // namespace
