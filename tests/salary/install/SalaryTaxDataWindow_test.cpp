// The tax data window over the installed salary set: the statement and the
// columns by tax type, page, periods and previous workplace; the pages by
// their keys; a new row through the table's card with the constants it
// prefills from, cleared afterwards.

#include "SalaryInstallFixture.h"

#include "salary/accounts/forms/TaxData.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/qxSqlConnection.h"
#include "users/User.h"

#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/value/Keys.h"
#include "documents/ReestrNavigator.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/qxDbGrid.h"

namespace {

using namespace qx::ui;

class SalaryTaxDataWindowTest : public SalaryInstallFixture {};

TEST(TaxDataQueryTest, ThePeriodConditionFollowsTheFlagAndTheList) {
    // Each case gives the arguments of one TaxDataQuery call and what must come back: two
    // fragments of the statement and the number of bound parameters.
    struct Case {
        int TaxType, Page;
        bool LastWork;
        std::string Seasons, Order;
        std::string Condition, OrderBy;
        size_t Params;
    };
    // Three parameters are bound in each case and a chosen period adds one, so the two periods of
    // ",12,14," make 5. The previous workplace flag in the third case drops the list ",12,", which
    // leaves 3. The first condition runs straight into "order by", which proves that no period
    // condition slipped in between.
    const std::vector<Case> cases = {
        {1, 5, false, "", "", "and etd.TypeRecord1 = :Page\norder by", "order by tdl.Code", 3},
        {2, 3, false, ",12,14,", "Season_Name", "and etd.TypeRecord2 = :Page and (etd.IdSeason = :Season1 OR etd.IdSeason = :Season2)",
         "order by sl.Name", 5},
        {1, 1, true, ",12,", "TaxData_Name,Summa", "and etd.TypeRecord1 = :Page and etd.IsLastWork=1", "order by tdl.Name, etd.Summa",
         3},
    };
    for (const Case& c : cases) {
        const TSqlCondition q = TaxDataQuery(7, c.TaxType, c.Page, c.LastWork, c.Seasons, c.Order);
        EXPECT_NE(q.Text.find(c.Condition), std::string::npos) << q.Text;
        EXPECT_NE(q.Text.find(c.OrderBy), std::string::npos) << q.Text;
        EXPECT_EQ(q.Params.size(), c.Params) << q.Text;
    }
}

TEST(TaxDataQueryTest, TheColumnsFollowTheTypeThePageAndTheFlag) {
    // Reduces the columns to their titles in order, so the comparisons below fail on a moved
    // column as well as on a missing one.
    auto titles = [](int Type, int Page, bool LastWork) {
        std::vector<std::string> t;
        for (const TTaxDataColumn& c : TaxDataColumns(Type, Page, LastWork)) t.push_back(c.Title);
        return t;
    };
    using V = std::vector<std::string>;
    // The flag turns the period column into a year, and page 5 has no plain sum, just the counted
    // one. Type 2 speaks of funds and adds the insurance and accumulation parts with their rates.
    EXPECT_EQ(titles(1, 2, false), (V{"Период", "Код вычета", "Вид вычета", "Сумма", "Учтенная сумма"}));
    EXPECT_EQ(titles(1, 4, true), (V{"Год", "Код скидки", "Вид скидки", "Сумма", "Учтенная сумма"}));
    EXPECT_EQ(titles(1, 5, false), (V{"Период", "Код налога", "Вид налога", "Учтенная сумма"}));
    EXPECT_EQ(titles(2, 5, false), (V{"Период", "Код фонда", "Фонд", "Учтенная сумма", "% налога", "В т.ч. страховая часть",
                                      "% налога, страх.", "В т.ч. накопительная часть", "% налога, накоп."}));
    EXPECT_EQ(TaxDataPageCaptions(2).back(), "Фонд");
}

TEST_F(SalaryTaxDataWindowTest, TheCardsRowsByPagePeriodAndPreviousWorkplace) {
    installForCards();
    // The rights to the table have to be there for the new row added further down; the next test
    // shows the window without them and without its insert button.
    user.Rights.Add(std::to_string(GetAnyTableTask("SL_EMPLOYEETAXDATA")) + "=,1,2,3,");
    exec("INSERT INTO sl_DivisionList (Id, Code, Name, Status) VALUES (7301, '1', 'Цех', 0)");
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7302, '1', 'Иванов Иван', 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, TNum, IdEmployee, IdDivision, Status) VALUES (7303, '0001', 7302, 7301, 0)");
    exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (7304, 'Январь', "
         "'2026-01-01', '2026-01-31', 1, 0)");
    exec("INSERT INTO sl_TaxDataList (Id, Code, Name, TaxType, TypeRecord1, Status) VALUES (7305, '100', 'НДФЛ', 1, 5, 0)");
    // Both rows belong to page 5 of tax type 1. This one hangs on period 7304, while 7307 below
    // has no period but a year and the previous workplace flag, so each filter can be told apart
    // by which row it leaves.
    exec("INSERT INTO sl_EmployeeTaxData (Id, IdEmployeeKart, TaxType, TypeRecord1, IdSeason, IsLastWork, IdTaxData, "
         "SummaInTax, Status) VALUES (7306, 7303, 1, 5, 7304, 0, 7305, 5850, 0)");
    exec("INSERT INTO sl_EmployeeTaxData (Id, IdEmployeeKart, TaxType, TypeRecord1, IdSeason, IsLastWork, NYear, IdTaxData, "
         "SummaInTax, Status) VALUES (7307, 7303, 1, 5, 0, 1, 2025, 7305, 1000, 0)");

    TfrmTaxData* w = ShowTaxDataWindow(7303, 1, 0, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->caption(), "0001 Иванов Иван (Цех)");
    EXPECT_EQ(w->Page, 1);
    // Page 1 is empty because both rows were stored with TypeRecord1 = 5.
    EXPECT_TRUE(w->qTaxData.isEmpty());
    // Page counts from 1 and the tab index from 0, so Ctrl+5 gives Page 5 and tab 4.
    w->pressKey('5', shift::Ctrl);
    EXPECT_EQ(w->Page, 5);
    EXPECT_EQ(w->pgc->activePageIndex(), 4);
    EXPECT_EQ(w->pgc->activePage()->caption(), "Налог");
    // No period chosen: every period and the previous workplace.
    EXPECT_EQ(w->qTaxData.recordCount(), 2);
    w->pressKey('3', shift::Ctrl);
    EXPECT_EQ(w->pgc->activePageIndex(), 2);
    w->pressKey('5', shift::Ctrl);
    // Setting the list is followed by SeasonChosen, the step after which the rows are expected to
    // be narrowed to the period.
    w->pnlSeason->SetIdList("7304");
    w->SeasonChosen();
    ASSERT_EQ(w->qTaxData.recordCount(), 1);
    // Currency keeps four decimals in its raw value, so 58500000 is the 5850 stored in row 7306.
    EXPECT_EQ(w->qTaxData.fieldByName("SUMMAINTAX").displayText(), FormatMoneyOrEmpty(Currency::fromRaw(58500000)));
    EXPECT_EQ(w->grd->Columns(0)->title(), "Период");
    // Period 7304 is still chosen here, yet row 7307 without a period appears: the previous
    // workplace is read by its flag and not by the period list.
    w->CheckBox1->setChecked(true);
    ASSERT_EQ(w->qTaxData.recordCount(), 1);
    EXPECT_EQ(w->qTaxData.fieldByName("NYEAR").asInteger(), 2025);
    EXPECT_EQ(w->grd->Columns(0)->title(), "Год");
    // Ctrl+U takes one's own lock of the row off.
    ASSERT_TRUE(MainShop->LockDoc(w->TableName, 7307, false, 0));
    w->pressKey('U', shift::Ctrl);
    EXPECT_FALSE(MainShop->HoldsLock(w->TableName, 7307));
    // A title click sorts by the kind's name, which the next page keeps.
    w->grd->HeaderClick(w->grd->ColumnByField("TAXDATA_NAME"), false);
    EXPECT_NE(w->qTaxData.SqlText().find("tdl.Name"), std::string::npos) << w->qTaxData.SqlText();
    EXPECT_TRUE(w->qTaxData.active());
    // Page 4 has no rows, so the kept order is checked in the statement itself.
    w->pressKey('4', shift::Ctrl);
    EXPECT_NE(w->qTaxData.SqlText().find("order by tdl.Name"), std::string::npos) << w->qTaxData.SqlText();

    // A new row: the card reads the constants, which go afterwards but the card's.
    std::vector<std::string> seen;
    // The answer to the card is registered before the insert, since the constants can be read just
    // while the card is shown. It notes them and closes the card without saving a row.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& F) {
        for (const char* c : {"IdEmployeeKart", "TaxType", "TypeRecord1", "IsLastWork"})
            seen.push_back(MainShop->GetConst(c).asString());
        F.close();
    });
    w->navBtnInsert();
    // The values follow the window's state: the card 7303, tax type 1, page 4 from the last Ctrl+4
    // and the check box still set from above.
    EXPECT_EQ(seen, (std::vector<std::string>{"7303", "1", "4", "1"}));
    for (const char* c : {"TaxType", "TypeRecord1", "TypeRecord2", "IsLastWork"})
        EXPECT_TRUE(MainShop->GetConst(c).isEmpty()) << c;
    EXPECT_EQ(MainShop->GetConst("IdEmployeeKart").asString(), "7303");

    // The social tax: its captions, page 1 again.
    w->cmbTaxType->setItemIndex(1);
    w->SetTaxType(2);
    // The window stood on page 4, so this shows that a change of type goes back to the first page.
    EXPECT_EQ(w->Page, 1);
    EXPECT_EQ(w->pgc->pages()[4]->caption(), "Фонд");
    EXPECT_EQ(w->itemPages[4]->caption(), "Фонд");
    w->close();
    EXPECT_EQ(memos, std::vector<std::string>{});
}

TEST_F(SalaryTaxDataWindowTest, ThePreviousWorkplaceWindowHidesThePeriods) {
    installForCards();
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7312, '1', 'Петров Петр', 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, TNum, IdEmployee, Status) VALUES (7313, '0002', 7312, 0)");
    // Two windows of the card at once, each on its own.
    TfrmTaxData* current = ShowTaxDataWindow(7313, 1, 0, false);
    // The same card is opened a second time, now for the previous workplace, and must give another
    // window. The card has no division, which leaves the brackets in both captions empty.
    TfrmTaxData* w = ShowTaxDataWindow(7313, 1, 0, true);
    ASSERT_NE(current, w);
    EXPECT_EQ(current->caption(), "0002 Петров Петр ()");
    current->close();
    EXPECT_EQ(w->caption(), "Данные с предыдущего места работы. 0002 Петров Петр ()");
    EXPECT_FALSE(w->pnlSeason->visible());
    EXPECT_TRUE(w->CheckBox1->checked());
    EXPECT_FALSE(w->CheckBox1->enabled());
    // Without the table's rights nothing changes the rows.
    EXPECT_FALSE(NavHas(w->nav->VisibleButtons(), nbInsert1));
    w->close();
}

TEST_F(SalaryTaxDataWindowTest, AnotherUsersLockStaysWithoutTheRightsAdministratorsRight) {
    installForCards();
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7322, '1', 'Орлов', 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, TNum, IdEmployee, Status) VALUES (7323, '0003', 7322, 0)");
    exec("INSERT INTO sl_EmployeeTaxData (Id, IdEmployeeKart, TaxType, TypeRecord1, IdSeason, IsLastWork, SummaInTax, Status) "
         "VALUES (7326, 7323, 1, 1, 0, 0, 100, 0)");
    // A second shop with its own connection, user and computer name stands in for another
    // workstation on the same database. The objects it points to are declared before it and so
    // outlive it.
    TqxSqlConnection conn("OTHER_TAX");
    conn.Params = db->params();
    conn.Open();
    TGenId otherGen;
    otherGen.DataBaseName = "OTHER_TAX";
    TUser otherUser;
    otherUser.DataBaseName = "OTHER_TAX";
    otherUser.UserId = 2;
    otherUser.ComputerName = "OTHER-PC";
    TShop other;
    other.SetDatabaseName("OTHER_TAX");
    other.MainDatabase = &conn;
    other.GenId = &otherGen;
    other.User = &otherUser;
    other.ComputerName = otherUser.ComputerName;

    TfrmTaxData* w = ShowTaxDataWindow(7323, 1, 0, false);
    // Ctrl+U works on the current row, so the test first makes sure that the row about to be
    // locked is the one the window stands on.
    ASSERT_EQ(w->CurrentId(), 7326);
    ASSERT_TRUE(other.LockDoc(w->TableName, 7326, false, 0));
    w->pressKey('U', shift::Ctrl);
    // The lock is a row of EditedRecord; it must still be there after the key press.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord WHERE IdRecord = 7326").asInt64(), 1);
    // The other shop takes its own lock off, so that none is left behind in the table.
    other.UnLockDoc(w->TableName, 7326);
    w->close();
}

} // namespace
