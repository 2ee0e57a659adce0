#pragma once

// The kinds of claim decisions, a built-in user-defined table, as the table
// a module opens its own list and cards over: three decisions (the last
// closed), a user with the list's rights, and the routes of the table
// cleared around each test.

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "platform/ui/Application.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"
#include "references/AnyTableRoutes.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "users/User.h"

#include <string>

class AnyTableModuleFixture : public ReferencesFixture {
protected:
    static constexpr const char* kTable = "PRETENSIONDECISIONS";

    void SetUp() override {
        ReferencesFixture::SetUp();
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.User = &user;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        user.ProfilePath = dir.path().string();
        MainShop = &shop;
        // Once per suite (each has a fresh database).
        if (GetAnyTableIdTypeSpr(kTable) <= 0) {
            ASSERT_TRUE(CreateSystemAnyTables(shop, false));
        }
        id = GetAnyTableIdTypeSpr(kTable);
        ASSERT_GT(id, 0);
        task = GetAnyTableTask(kTable);
        ASSERT_GT(task, 0);
        grant("1,2,3,4,");
        exec("DELETE FROM EditedRecord");
        exec("DELETE FROM PRETENSIONDECISIONS");
        exec("INSERT INTO PRETENSIONDECISIONS (Id, Status, Name) VALUES (1, 0, 'Возврат')");
        exec("INSERT INTO PRETENSIONDECISIONS (Id, Status, Name) VALUES (2, 0, 'Замена')");
        exec("INSERT INTO PRETENSIONDECISIONS (Id, Status, Name) VALUES (3, -1, 'Уценка')");
        clearRoutes();
    }
    void TearDown() override {
        qx::ui::app().reset();
        clearRoutes();
        CanDeleteRecordCheck() = {};
        MainShop = nullptr;
        ReferencesFixture::TearDown();
    }
    static void clearRoutes() {
        SetAnyTableCardRoute(kTable, {});
        SetAnyTableDeleteRoute(kTable, {});
        SetAnyTableDetailWindow(kTable, {});
    }
    // The operations the user holds on the table's task ("1,3," and the like).
    void grant(const std::string& Operations) {
        user.Rights.SetText("365=," + std::to_string(task) + ",\r\n" + std::to_string(task) + "=," + Operations + "\r\n");
    }
    // A list of the table, prepared (the extension and opener fields set by Prepare first).
    template <class Prepare>
    TfrmAnyTableSprList* openList(Prepare&& prepare) {
        TfrmAnyTableSprList* list = NewAnyTableSprList(id);
        prepare(*list);
        list->InitList();
        if (!list->Ready()) return nullptr;
        list->show();
        list->setActiveControl(list->grd);
        return list;
    }
    TfrmAnyTableSprList* openList() {
        return openList([](TfrmAnyTableSprList&) {});
    }

    qx::test::TempDir dir;
    TGenId gen;
    TShop shop;
    TUser user;
    int id = 0;
    int task = 0;
};
