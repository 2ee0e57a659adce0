/*
 * Puts the database and the global objects into one known state before a test and takes them apart
 * after it. SetUp ties an id generator, a user and a shop to the fixture's connection, makes the
 * property tables if they are not there, then refills them with fixed ids that tests name by
 * number. The helpers store and rowsOf write and read value rows with plain SQL, past the
 * program's own saving and loading, so a test can set the two against each other. The shop
 * pointer, the property cache and the application object are global, which is why both SetUp and
 * TearDown touch them.
 */
#pragma once

// A database with the tables of characteristics installed by the program
// and a small set of them: two groups, one characteristic of each kind of
// value, list values and two sets.

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "platform/ui/Application.h"
#include "references/Characteristics.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <string>

class CharacteristicsFixture : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        gen.DataBaseName = MainConnectionName;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        user.ProfilePath = dir.path().string();
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.User = &user;
        // The global points at a member of this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        MainShop = &shop;
        // Once per suite database.
        if (count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'PROPERTYVALUES'") == 0)
            InstallPropertyTables(shop);
        // The tables outlive a single test, so their rows are removed first; otherwise the fixed
        // ids below would meet the rows of the test before.
        for (const char* t : {"PROPERTYVALUES", "PROPERTYENUMS", "PROPERTYDEFINES", "PROPERTYGROUPS", "PROPERTYSETS",
                              "PROPERTYSETROWS"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO PROPERTYGROUPS (Id, Name, NOrder) VALUES (1, 'Размеры', 1)");
        exec("INSERT INTO PROPERTYGROUPS (Id, Name, NOrder) VALUES (2, 'Прочее', 2)");
        // Id, group, kind, name, COLCOUNT, order
        struct Def {
            int id, group, kind;
            const char* name;
            int colCount, order;
        };
        // For ids 101 to 110 the kind is the id minus 100. Ids 100 and 111 are both of kind 0: the
        // first has no group and no ColCount, the second sits in group 1 with a ColCount of 5.
        for (const Def& d : {Def{100, 0, 0, "Артикул", 0, 1}, Def{101, 1, 1, "Длина", 0, 1}, Def{102, 1, 2, "Вес", 0, 2},
                             Def{103, 2, 3, "Дата выпуска", 0, 1}, Def{104, 2, 4, "Поступление", 0, 2},
                             Def{105, 2, 5, "Хрупкое", 0, 3}, Def{106, 2, 6, "Описание", 0, 4},
                             Def{107, 2, 7, "Цвет", 0, 5}, Def{108, 2, 8, "Материалы", 0, 6},
                             Def{109, 2, 9, "Сорт", 2, 7}, Def{110, 2, 10, "Упаковка", 0, 8},
                             Def{111, 1, 0, "Код размера", 5, 3}})
            exec("INSERT INTO PROPERTYDEFINES (Id, IdGroup, KindProperty, Name, ColCount, NOrder, Status) "
                 "VALUES (:Id, :G, :K, :N, :C, :O, 0)",
                 {{"Id", d.id}, {"G", d.group}, {"K", d.kind}, {"N", d.name}, {"C", d.colCount}, {"O", d.order}});
        struct Enum {
            int id, property;
            const char* text;
            int order;
        };
        // Value ids run on across the three characteristics, so an id is not a position in its
        // list: "Металл" is the second value of 108 but has id 4.
        for (const Enum& e : {Enum{1, 107, "Красный", 1}, Enum{2, 107, "Синий", 2}, Enum{3, 108, "Дерево", 1},
                              Enum{4, 108, "Металл", 2}, Enum{5, 108, "Стекло", 3}, Enum{6, 109, "Первый", 1},
                              Enum{7, 109, "Второй", 2}})
            exec("INSERT INTO PROPERTYENUMS (Id, IdProperty, ValueChar, NOrder, Status) VALUES (:Id, :P, :V, :O, 0)",
                 {{"Id", e.id}, {"P", e.property}, {"V", e.text}, {"O", e.order}});
        exec("INSERT INTO PROPERTYSETS (Id, Name) VALUES (5, 'Размеры и артикул')");
        exec("INSERT INTO PROPERTYSETROWS (Id, IdPropertySet, IdProperty) VALUES (1, 5, 100)");
        exec("INSERT INTO PROPERTYSETROWS (Id, IdPropertySet, IdProperty) VALUES (2, 5, 101)");
        exec("INSERT INTO PROPERTYSETROWS (Id, IdPropertySet, IdProperty) VALUES (3, 5, 111)");
        // Stored rows of the tests take small ids; the program's rows come after them.
        if (gen.CurrentId("PROPERTYVALUES") < 100) gen.GetNextId("PROPERTYVALUES", 100);
        // The definitions were just replaced by plain SQL, so nothing cached from an earlier test
        // may answer for them.
        ResetPropertyCache();
        qx::ui::app().reset();
    }
    void TearDown() override {
        // Members are destroyed after TearDown, so the forms and the cache are let go while the
        // shop, user and generator still exist.
        qx::ui::app().reset();
        ResetPropertyCache();
        MainShop = nullptr;
        ReferencesFixture::TearDown();
    }

    // A stored value row of record 7 of the goods table.
    static void store(int id, int property, const std::string& column, const qx::db::Value& v) {
        // A column name cannot be a bound parameter, so it is joined into the text and has to be a
        // plain name given by the test; the value itself is bound.
        exec("INSERT INTO PROPERTYVALUES (Id, TableName, IdRecord, IdProperty, " + column +
                 ") VALUES (:Id, 'LABEL', 7, :P, :V)",
             {{"Id", id}, {"P", property}, {"V", v}});
    }
    // The rows of a characteristic of record 7 as "Id:column" lines.
    static std::string rowsOf(int property, const std::string& column) {
        // The column may also be an expression, such as VALUEINT || '/' || VALUECHAR. LIST skips
        // nulls, so COALESCE shows a null as '~' instead of losing the row. The inner ORDER BY
        // puts the rows in id order.
        const qx::db::Value v =
            value("SELECT LIST(Id || ':' || COALESCE(V, '~'), ' ') FROM (SELECT Id, " + column +
                      " AS V FROM PROPERTYVALUES WHERE IdRecord = 7 AND TableName = 'LABEL' AND IdProperty = :P ORDER BY Id)",
                  {{"P", property}});
        // LIST over no rows gives null, which becomes an empty string: the expected text for a
        // characteristic without rows.
        return v.isNull() ? std::string() : v.asString();
    }

    qx::test::TempDir dir;
    TGenId gen;
    TUser user;
    // Declared last and so destroyed first, while the generator and user it points to are still
    // alive.
    TShop shop;
};
