/*
 * Checks the hooks through which a module takes over a table's card, its deletion and its detail
 * window. Each test registers a callback for the table, then drives the record services or the
 * list form and compares what the callback recorded with what the user would see. The fixture
 * supplies the shop, the rights, the message boxes and the test records. Lock rows are counted
 * afterwards to show that each path gives back what it took.
 */
#include "references/AnyTableRoutes.h"

#include "AnyTableModuleFixture.h"
#include "core/data/ReportVariables.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableKart.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::ui;

class AnyTableRoutesTest : public AnyTableModuleFixture {
protected:
    // A card of the module that only notes what it was opened for and
    // whether the record was locked for it.
    struct Opened {
        int id, source;
        bool viewOnly, locked;
    };
    std::vector<Opened> opened;
    // Read when the card is opened, not when the route is set, so a test can change it between
    // calls. For an insert it becomes the new record's id.
    int answer = 0;
    void routeCards() {
        // The name is registered in mixed case, while callers use lower case or kTable, so the
        // lookup has to ignore case.
        SetAnyTableCardRoute("PretensionDecisions", [this](const TAnyTableCardRequest& r) {
            EXPECT_EQ(r.TableName, kTable);
            EXPECT_EQ(r.IdTypeSpr, id);
            // The lock is sampled while the card is open, since it is gone once the service
            // returns. A new record arrives with id 0 and skips the lock query.
            opened.push_back({r.Id, r.SourceId, r.ViewOnly, r.Id > 0 && shop.HoldsLock(kTable, r.Id)});
            return answer;
        });
    }
    // Counts lock rows for the whole database, so a lock left on another table would show up too.
    int locks() { return int(count("SELECT COUNT(*) FROM EditedRecord")); }
};

TEST_F(AnyTableRoutesTest, ACardRouteOpensTheModulesCardFromTheRecordServicesAndTheList) {
    routeCards();
    // The type id is passed as 0, yet the route expects the fixture's id, so the service must find
    // it from the table name.
    EditAnyTableRecord("pretensiondecisions", 0, 2, 2, false);
    ViewAnyTableRecord(kTable, id, 1);
    answer = 77;
    // Works in both directions: 1 goes in as the record to copy and 77 comes back as the new id.
    // The card itself sees id 0 and source 1.
    int newId = 1;
    InsertAnyTableRecord(kTable, id, newId);
    EXPECT_EQ(newId, 77);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ((std::vector<int>{opened[0].id, opened[1].id, opened[2].id}), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(opened[0].locked);   // an edit is locked for the card
    EXPECT_FALSE(opened[1].locked);  // a view is not
    EXPECT_TRUE(opened[1].viewOnly);
    EXPECT_EQ(opened[2].source, 1);  // a copy of record 1
    EXPECT_EQ(locks(), 0);

    // Without right 1 the card does not open.
    grant("2,3,");
    EditAnyTableRecord(kTable, id, 2, 2, false);
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
    grant("1,2,3,4,");

    // From the list: Enter on the grid and a double click view the record in the module's card.
    opened.clear();
    answer = 0;  // the module's card cancelled
    TfrmAnyTableSprList* list = openList();
    ASSERT_TRUE(list);
    list->pressKey(vk::Return);
    list->grdDblClick();
    list->btnEdit->click();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(opened[0].viewOnly && opened[1].viewOnly);
    EXPECT_EQ(opened[0].id, list->CurrentId());
    EXPECT_FALSE(opened[2].viewOnly);
    EXPECT_TRUE(opened[2].locked);
    EXPECT_EQ(locks(), 0);
    list->close();

    // Another table keeps the generic card.
    bool generic = false;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        generic = true;
        f.setModalResult(mr::Cancel);
    });
    user.Rights.SetText("365=,36507,\r\n36507=,1,\r\n");
    exec("UPDATE DefineSprInAnyTable SET IdTreeTask = 7 WHERE TableName = 'DISCOUNTLIST'");
    exec("DELETE FROM DISCOUNTLIST");
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (1, 0, 'Скидка', 1, 5)");
    TfrmAnyTableSprList* other = ShowAnyTableSprList(0, "DISCOUNTLIST");
    ASSERT_TRUE(other);
    // Earlier entries stay in the vector, so only an unchanged size shows that the other table's
    // double click missed the route.
    const size_t before = opened.size();
    other->grdDblClick();
    EXPECT_TRUE(generic);
    EXPECT_EQ(opened.size(), before);
    other->close();
}

TEST_F(AnyTableRoutesTest, ARoutedDeletionPassesTheGenericChecksFirst) {
    std::vector<int> deleted;
    // The callback holds references to locals of this test, so it must not be called after the
    // test body ends.
    SetAnyTableDeleteRoute(kTable, [&](TShop& Shop, int Id, std::string& Error) {
        EXPECT_EQ(&Shop, &shop);
        // The module takes its own lock: nobody holds it yet.
        if (!Shop.LockDoc(kTable, Id, false, 0)) {
            Error = "Запись заблокирована модулем";
            return false;
        }
        deleted.push_back(Id);
        exec("DELETE FROM PRETENSIONDECISIONS WHERE Id = :Id", {{"Id", Id}});
        // The module releases its own lock before reporting success; otherwise the lock count
        // below would not be 0.
        Shop.UnLockDoc(kTable, Id);
        return true;
    });
    // Record 2 stops being a draft, which the third case needs. The list deletes it later all the
    // same, so that path does not apply the drafts-only rule.
    exec("UPDATE PRETENSIONDECISIONS SET Status = 1 WHERE Id = 2");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int id;
        bool draftsOnly;
        bool done;
        const char* error;
    };
    const Case cases[] = {
        {"without right 3", [&] { grant("1,2,4,"); }, 1, false, false, "Уточните свои права у администратора"},
        {"kept by its module", [&] { CanDeleteRecordCheck() = [](const std::string&, int) { return false; }; }, 1,
         false, false, ""},
        {"not a draft", [] {}, 2, true, false, "Нельзя удалять запись:  Удаляются записи только со статусом \"Черновик\""},
        {"deleted by the module", [] {}, 1, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights and the check are reset before each case arranges its own obstacle. Without this,
        // the veto of the second case would also stop the final deletion.
        grant("1,2,3,4,");
        CanDeleteRecordCheck() = {};
        c.arrange();
        std::string error;
        EXPECT_EQ(DeleteAnyTableRecordSilent(shop, kTable, id, c.id, error, c.draftsOnly), c.done);
        EXPECT_EQ(error, c.error);
    }
    // One entry after four cases shows that the three refusals came before the module's callback
    // was reached.
    EXPECT_EQ(deleted, std::vector<int>{1});
    EXPECT_EQ(locks(), 0);

    // The list's delete asks once, then the module deletes; the row leaves the list.
    grant("1,2,3,4,");
    CanDeleteRecordCheck() = {};
    TfrmAnyTableSprList* list = openList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->CurrentId(), 2);
    // Cleared so that the comparison below proves exactly one question and no further message.
    boxes.clear();
    list->btnDelete->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Удалить текущую запись ?"});
    EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
    EXPECT_EQ(list->qSpr.recordCount(), 0);
    EXPECT_EQ(locks(), 0);
    list->close();
}

TEST_F(AnyTableRoutesTest, DetailShowsOnlyWithADetailWindowAndSetsTheReportVariables) {
    TfrmAnyTableSprList* plain = openList();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->btnDetailinfo->visible());
    plain->close();

    std::vector<TAnyTableDetailRequest> requests;
    SetAnyTableDetailWindow(kTable, {.Open = [&](const TAnyTableDetailRequest& r) {
                                         EXPECT_EQ(ReportVariables().Get("IdTypeSpr").asIntOr(0), id);
                                         EXPECT_EQ(ReportVariables().Get("TableName").asString(), kTable);
                                         EXPECT_EQ(ReportVariables().Get("IdSpr").asIntOr(0), r.IdSpr);
                                         // The default is true, so a missing variable fails here
                                         // as well as one that was never reset.
                                         EXPECT_FALSE(ReportVariables().Get("isRefreshReestr").asBoolOr(true));
                                         requests.push_back(r);
                                     },
                                     .EnableRight = 8002});
    struct Case {
        const char* rights;
        bool enabled, canCheck;
    };
    const Case cases[] = {
        {"1,8002,", true, false},
        {"1,8002,8001,", true, true},
        {"1,", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        grant(c.rights);
        // Set to true before each click, so the callback sees false only if the list has reset it.
        ReportVariables().Set("isRefreshReestr", ::Variant(true));
        requests.clear();
        TfrmAnyTableSprList* list = openList();
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->btnDetailinfo->visible());
        EXPECT_EQ(list->btnDetailinfo->caption(), "Подробно");
        EXPECT_EQ(list->btnDetailinfo->enabled(), c.enabled);
        list->qSpr.locate("PRETENSDECS_ID", qx::db::Value(2));
        // Clicked even when disabled: with rights "1," the button stays visible, but no request
        // may arrive.
        list->btnDetailinfo->click();
        ASSERT_EQ(requests.size(), c.enabled ? 1u : 0u);
        if (c.enabled) {
            EXPECT_EQ(requests[0].IdSpr, 2);
            EXPECT_EQ(requests[0].TableName, kTable);
            EXPECT_EQ(requests[0].RightsTask, task);
            EXPECT_EQ(requests[0].CanCheck, c.canCheck);
        }
        list->close();
    }
}

} // namespace
