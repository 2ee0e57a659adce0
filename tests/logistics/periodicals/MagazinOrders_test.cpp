// The customers' orders of a periodical issue: opened by "Подробно" of the
// issues' list, open for new quantities until seven days after delivery,
// restricted rows spring back, a change goes through the procedure once,
// the check mark locks the quantities, and each customer's movements.

#include "logistics/periodicals/MagazinOrders.h"
#include "logistics/periodicals/MagazinScheduleSpr.h"

#include "core/data/Module.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"
#include "references/ReferenceSets.h"
#include "support/TempDir.h"
#include "trade/core/TradeCoreFixture.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qx::ui;
namespace db = qx::db;

namespace {

class MagazinOrdersTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        shop->UseStoreHouse = true;
        user.ProfilePath = dir.path().string() + "/";
        qx::modules::InstallModuleWindowHooks(true);
        for (const char* t : {"MAGAZIN_ORDERCLIENTS", "MAGAZIN_SCHEDULE", "Doc", "Main"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM Label WHERE Id IN (201, 202)");
        exec("DELETE FROM CommonSpr WHERE Id IN (41, 42)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (41, 3, '41', 'Киоск 1')");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (42, 3, '42', 'Киоск 2')");
        exec("INSERT INTO MAGAZIN_SCHEDULE (Id, FULLNAME, PERCENTRETURN, ISCHECKED, DateDelivery) VALUES "
             "(1, 'Журнал №5', 12.5, 0, CAST('TODAY' AS DATE) - 7)");
        exec("INSERT INTO MAGAZIN_ORDERCLIENTS (Id, IDSCHEDULE, IDCUSTOMER, QUANTITY, QUANTITYRESERVE, ISRESTRICTCHANGE) "
             "VALUES (1, 1, 41, 10, 8, 0)");
        exec("INSERT INTO MAGAZIN_ORDERCLIENTS (Id, IDSCHEDULE, IDCUSTOMER, QUANTITY, QUANTITYRESERVE, ISRESTRICTCHANGE) "
             "VALUES (2, 1, 42, 5, 5, 1)");
        // The issue as goods: 6 shipped to the first kiosk, 2 returned.
        exec("INSERT INTO Label (Id, Code, FullName, Status, IDMGN_SCHEDULE) VALUES (201, 'Ж5', 'Журнал №5', 0, 1)");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdSpr1, IdSpr2, Status, IsInvoice) VALUES (1, '01.03.2024', '1', 41, 10, "
             "1, 0)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (1, 1, 201, 6)");
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdSpr1, IdSpr2, Status, IsInvoice) VALUES (2, '02.03.2024', '2', 10, 41, "
             "1, 0)");
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (2, 2, 201, 2)");
    }
    void TearDown() override {
        for (Form* f : std::vector<Form*>(app().forms())) f->free();
        app().responder().clear();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    static TfrmMagazinOrders* window() {
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmMagazinOrders*>(f)) return w;
        return nullptr;
    }
    static double stored(int Customer) {
        return value("SELECT QUANTITY FROM MAGAZIN_ORDERCLIENTS WHERE IDCUSTOMER = :C", {{"C", Customer}}).asDouble();
    }
    static void type(TfrmMagazinOrders& W, int Customer, double Quantity) {
        ASSERT_TRUE(W.qCustomers.locate("IDCUSTOMER", db::Value(Customer)));
        W.qCustomers.edit();
        W.qCustomers["QUANTITYNEW"].setValue(db::Value(Quantity));
        W.qCustomers.post();
    }
    qx::test::TempDir dir;
};

TEST(MagazinIssue, OpenUntilTheSeventhDayAfterDelivery) {
    const TDateTime today = TDateTime::fromDate(2024, 3, 20);
    struct Case {
        db::Value delivery;
        bool closed;
    } cases[] = {
        {db::Value(TDateTime::fromDate(2024, 3, 13)), false},  // 7 days ago
        {db::Value(TDateTime::fromDate(2024, 3, 12)), true},   // 8 days ago
        {db::Value(TDateTime::fromDate(2024, 3, 20)), false},
        {db::Value(), true},                                     // no delivery date
    };
    for (const Case& c : cases) EXPECT_EQ(MagazinIssueClosed(c.delivery, today), c.closed);
}

TEST_F(MagazinOrdersTest, DetailsOfTheIssuesListOpenOneWindowPerUseFreedOnClose) {
    ASSERT_TRUE(CreateMagazinScheduleSpr(*shop));
    // Written with the warehouse logistics' set, once.
    for (const TReferenceSetInstaller* i : ReferenceSetInstallersFor("ANYTABLE", *shop))
        if (i->ItemName == "itemSprStoreHouseCreate") i->Install(*shop);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'MAGAZIN_SCHEDULE'").asInt64(), 1);
    // A user without the final check (operation 8001) of the issues' list.
    const std::string task = std::to_string(GetAnyTableTask("MAGAZIN_SCHEDULE"));
    user.Rights.SetText("365=," + task + ",\r\n" + task + "=,1,2,3,4,\r\n");
    TfrmAnyTableSprList* list = ShowAnyTableSprList(0, "MAGAZIN_SCHEDULE");
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->btnDetailinfo->visible());
    list->btnDetailinfoClick();
    TfrmMagazinOrders* w = window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(w->caption(), "Заказы клиентов ");
    EXPECT_EQ(w->IdSchedule, 1);
    EXPECT_EQ(w->edtMagazineName->text(), "Журнал №5 Процент возврата: 12.5%");
    EXPECT_EQ(w->qCustomers.recordCount(), 2);
    EXPECT_FALSE(w->chbIsChecked->enabled());  // no operation 8001
    // The movements of the first kiosk: 6 shipped, 2 returned, 4 sold.
    ASSERT_TRUE(w->qCustomers.locate("IDCUSTOMER", db::Value(41)));
    w->qCustomersAfterScroll();
    ASSERT_EQ(w->qMoves.recordCount(), 1);
    EXPECT_EQ(w->qMoves["QUANTITYOUT"].asFloat(), 6);
    EXPECT_EQ(w->qMoves["QUANTITYRETURN"].asFloat(), 2);
    EXPECT_EQ(w->qMoves["QUANTITYSALE"].asFloat(), 4);
    w->close();
    app().processMessages();
    EXPECT_EQ(window(), nullptr);
    // With the final check the mark can be set.
    user.Rights.SetText("365=," + task + ",\r\n" + task + "=,1,2,3,4,8001,\r\n");
    list->btnDetailinfoClick();
    ASSERT_TRUE(window());
    EXPECT_TRUE(window()->chbIsChecked->enabled());
}

TEST_F(MagazinOrdersTest, ARestrictedRowSpringsBackAndAChangeCallsTheProcedureOnce) {
    auto* w = app().createForm<TfrmMagazinOrders>("frmMagazinOrders");
    w->Open(1, true);
    ASSERT_FALSE(w->State.Closed);
    ASSERT_FALSE(w->grdCustomers->readOnly());
    type(*w, 42, 9);
    EXPECT_EQ(w->qCustomers["QUANTITYNEW"].asFloat(), 5);
    EXPECT_EQ(w->QuantityChanges, 0);
    EXPECT_EQ(stored(42), 5);
    type(*w, 41, 12);
    EXPECT_EQ(w->QuantityChanges, 1);
    EXPECT_EQ(stored(41), 12);
    EXPECT_EQ(w->qCustomers["QUANTITY"].asFloat(), 12);
    // The same quantity posted again calls nothing.
    type(*w, 41, 12);
    EXPECT_EQ(w->QuantityChanges, 1);
}

TEST_F(MagazinOrdersTest, AClosedIssueOrASetMarkKeepsTheQuantities) {
    exec("UPDATE MAGAZIN_SCHEDULE SET DateDelivery = CAST('TODAY' AS DATE) - 8");
    auto* closed = app().createForm<TfrmMagazinOrders>("frmMagazinOrders1");
    closed->Open(1, true);
    EXPECT_TRUE(closed->State.Closed);
    EXPECT_TRUE(closed->grdCustomers->readOnly());
    exec("UPDATE MAGAZIN_SCHEDULE SET DateDelivery = NULL");
    auto* undated = app().createForm<TfrmMagazinOrders>("frmMagazinOrders2");
    undated->Open(1, true);
    EXPECT_TRUE(undated->grdCustomers->readOnly());
    // An open issue whose mark is set stays editable until the mark is toggled.
    exec("UPDATE MAGAZIN_SCHEDULE SET DateDelivery = CAST('TODAY' AS DATE), ISCHECKED = 1");
    auto* w = app().createForm<TfrmMagazinOrders>("frmMagazinOrders3");
    w->Open(1, true);
    EXPECT_TRUE(w->chbIsChecked->checked());
    EXPECT_FALSE(w->grdCustomers->readOnly());
    w->chbIsChecked->setChecked(false);
    EXPECT_EQ(value("SELECT ISCHECKED FROM MAGAZIN_SCHEDULE WHERE Id = 1").asInt64(), 0);
    EXPECT_FALSE(w->grdCustomers->readOnly());
    w->chbIsChecked->setChecked(true);
    EXPECT_EQ(value("SELECT ISCHECKED FROM MAGAZIN_SCHEDULE WHERE Id = 1").asInt64(), 1);
    EXPECT_TRUE(w->grdCustomers->readOnly());
}

} // namespace
