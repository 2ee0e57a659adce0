/*
 * Opens one database for a whole test suite and gives each test its own user, shop and message
 * capture on top of it. The tests of a suite share the stored rows, so a test that changes a
 * definition has to put it back. SetUp publishes the shop through the global MainShop and routes
 * message boxes into a list; TearDown undoes both before the members are destroyed.
 */
#pragma once

// A database with the reference, goods and user-field schema, and user-field
// definitions on goods items: reference fields (two analytic references and
// an attribute), a number, a yes/no and a list field, a memo, a virtual
// field, a field stored apart in an addition table, a closed field, a field
// shown only in packet input, a field whose right a user may lack, and a
// dependent field showing the supplier's city. The goods table gets the
// fields' columns, as the field setting adds them.

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/GoodsSchema.h"
#include "references/ReferencesSchema.h"
#include "support/MainConnectionDatabase.h"
#include "trade/core/Shop.h"
#include "userfields/UserFieldsSchema.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class UserFieldsFixture : public SuiteMainConnectionDatabase {
protected:
    // Goods category whose fields the tests list; the field without a right.
    static constexpr int kCategory = 5;
    // Used both as the Id of the SECRET definition and as the id SetUp skips when it hands out
    // rights, so the two cannot drift apart.
    static constexpr int kSecretFieldId = 9;

    static void SetUpTestSuite() {
        // Item 1 has all three references filled and item 2 none, which lets a query show both a
        // found name and a null. Supplier 31 and maker 41 both lie in CommonSpr, so one table is
        // linked twice, and the supplier carries the city that SUPCITY shows.
        OpenSuiteDatabase(
            {"ALTER TABLE Label ADD SUPPLIER INTEGER, ADD COLOR INTEGER, ADD MAKER INTEGER, "
             "ADD WEIGHT NUMERIC(10,3), ADD ISNEW INTEGER, ADD GRADE INTEGER, ADD NOTE BLOB SUB_TYPE 1, "
             "ADD SECRET CHAR(80), ADD PIONLY CHAR(20), ADD OLDF CHAR(10), ADD OPENED DATE, ADD TINT INTEGER",
             "ALTER TABLE CommonSpr ADD CITY CHAR(40)",
             "CREATE TABLE LabelExtra (Id INTEGER NOT NULL PRIMARY KEY, EXTRA CHAR(30), EXTRA2 INTEGER)",
             "CREATE TABLE LabelOther (Id INTEGER NOT NULL PRIMARY KEY, OTHER CHAR(30))",
             "INSERT INTO CommonSpr (Id, Id_Type, Name, CITY) VALUES (31, 3, 'Альфа', 'Тверь')",
             "INSERT INTO CommonSpr (Id, Id_Type, Name) VALUES (41, 4, 'Завод')",
             "INSERT INTO SprAttr (Id, IdTypeSpr, Name) VALUES (21, 2, 'Красный')",
             "INSERT INTO Label (Id, FullName, IdCategory, SUPPLIER, COLOR, MAKER) VALUES (1, 'Чай', 5, 31, 21, 41)",
             "INSERT INTO Label (Id, FullName, IdCategory) VALUES (2, 'Кофе', 5)"},
            {schema::referencesSchema(), schema::goodsSchema(), schema::userFieldsSchema()});
        // One row of DefineSprFields in short form. The initialisers below go by position, so a
        // member added or moved here shifts the meaning of each row.
        struct Def {
            int Id;
            const char *Table, *Name;
            int Type;
            const char *Length, *Spr;
            int InReestr, InPI, Width;
            const char* Note;
            const char* Addition;
            int Virtual, Status;
            const char *Parent, *Relation;
            int IdTypeSpr;
        };
        // In the reference column the number before the semicolon picks the table, 1 for CommonSpr
        // and 0 for SprAttr, and the number after it the type of its records: 1;4 is CommonSpr
        // with Id_Type 4, where Завод was put. Row 14 belongs to the next category and must stay
        // out of the lists for kCategory. Row 20 describes the CITY column that row 13 reads
        // through SUPPLIER.
        const Def defs[] = {
            {1, "LABEL", "SUPPLIER", 2, "", "1;3", 1, 0, 120, "Поставщик", "", 0, 0, "", "", kCategory},
            {2, "LABEL", "COLOR", 2, "", "0;2", 1, 0, 0, "Цвет", "", 0, 0, "", "", kCategory},
            {3, "LABEL", "MAKER", 2, "", "1;4", 1, 0, 90, "Изготовитель", "", 0, 0, "", "", kCategory},
            {4, "LABEL", "WEIGHT", 3, "10.3", "", 1, 1, 60, "Вес", "", 0, 0, "", "", kCategory},
            {5, "LABEL", "ISNEW", 9, "", "", 1, 0, 40, "Новинка", "", 0, 0, "", "", kCategory},
            {6, "LABEL", "GRADE", 10, "", "", 1, 0, 50, "Сорт", "", 0, 0, "", "", kCategory},
            {7, "LABEL", "NOTE", 7, "", "", 1, 0, 0, "Примечание", "", 0, 0, "", "", kCategory},
            {8, "LABEL", "VIRT", 12, "", "", 1, 1, 10, "Расчёт", "LabelVirt", 1, 0, "", "", kCategory},
            {kSecretFieldId, "LABEL", "SECRET", 0, "", "", 1, 1, 0, "Секрет", "", 0, 0, "", "", kCategory},
            {10, "LABEL", "PIONLY", 0, "20", "", 0, 1, 70, "Для ввода", "", 0, 0, "", "", kCategory},
            {11, "LABEL", "EXTRA", 0, "30", "", 1, 0, 80, "Доп", "LabelExtra", 0, 0, "", "", kCategory},
            {12, "LABEL", "OLDF", 0, "10", "", 1, 0, 30, "Старое", "", 0, -1, "", "", kCategory},
            {13, "LABEL", "SUPCITY", 18, "", "", 1, 0, 100, "Город поставщика", "", 0, 0, "SUPPLIER", "CITY",
             kCategory},
            {14, "LABEL", "OTHER", 0, "30", "", 1, 0, 80, "Иное", "LabelOther", 0, 0, "", "", kCategory + 1},
            {20, "COMMONSPR", "CITY", 0, "40", "", 1, 0, 0, "Город", "", 0, 0, "", "", 3},
        };
        // Nomer repeats the Id, so the order by number and the order of the rows above are the
        // same. GRADE, with Id 6, is the one field with list values, two of them parted by a line
        // break.
        for (const Def& d : defs)
            ExecStatement(MainConnectionName,
                          "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, FieldLength, "
                          "FieldSpr, ShowInReestr, ShowInPI, WidthInReestr, FieldNote, AdditionTableName, IsVirtual, "
                          "Status, ParentFieldSpr, RelationFieldForParent, Nomer, ListValues) VALUES (:Id, :TableName, "
                          ":IdTypeSpr, :FieldName, :FieldType, :FieldLength, :FieldSpr, :ShowInReestr, :ShowInPI, "
                          ":WidthInReestr, :FieldNote, :AdditionTableName, :IsVirtual, :Status, :ParentFieldSpr, "
                          ":RelationFieldForParent, :Nomer, :ListValues)",
                          {{"Id", d.Id},
                           {"TableName", d.Table},
                           {"IdTypeSpr", d.IdTypeSpr},
                           {"FieldName", d.Name},
                           {"FieldType", d.Type},
                           {"FieldLength", d.Length},
                           {"FieldSpr", d.Spr},
                           {"ShowInReestr", d.InReestr},
                           {"ShowInPI", d.InPI},
                           {"WidthInReestr", d.Width},
                           {"FieldNote", d.Note},
                           {"AdditionTableName", d.Addition},
                           {"IsVirtual", d.Virtual},
                           {"Status", d.Status},
                           {"ParentFieldSpr", d.Parent},
                           {"RelationFieldForParent", d.Relation},
                           {"Nomer", d.Id},
                           {"ListValues", d.Id == 6 ? "Первый\r\nВторой" : ""}});
        // New definitions take their ids above those written here.
        ExecStatement(MainConnectionName, "ALTER SEQUENCE DefineSprFields RESTART WITH 100");
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }

    // Runs before each test, unlike the database set-up. A derived fixture with its own SetUp has
    // to call this one, or MainShop stays unset.
    void SetUp() override {
        // The handler records the text and answers 1 at once, so no test waits for a user. It
        // captures this, which is why TearDown must put the previous handler back.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
        // The user has the view right on every field but the secret one.
        for (int id = 1; id <= 20; ++id)
            if (id != kSecretFieldId) user.FieldRights.SetValue(std::to_string(id), ",14,");
        // The rights given above count while a test has UseRightsOnFields switched on.
        shop = std::make_unique<TShop>();
        shop->User = &user;
        MainShop = shop.get();
    }
    // MainShop is cleared before the shop is destroyed, so the global does not point at a dead
    // object in between.
    void TearDown() override {
        MainShop = nullptr;
        shop.reset();
        SetMessageHandler(previous);
    }

    MessageHandler previous;
    // Message texts in the order they were shown. Tests clear it before a step whose messages they
    // check.
    std::vector<std::string> boxes;
    // Declared before shop, which keeps its address: members are destroyed in reverse order, so
    // the user outlives the shop.
    TUser user;
    std::unique_ptr<TShop> shop;
};
