// The length-of-service window over the installed salary set: the periods of
// the chosen kind with their lengths and the total, a period typed through
// the set's input form, changed and deleted.

#include "SalaryInstallFixture.h"

#include "salary/windows/SalaryExperience.h"

#include "platform/ui/DisplayControls.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"

namespace {

// Opens the length-of-service window through ShowExperience and works it from a scripted action,
// since the call returns after the window has closed. The action types periods into the input
// card, reads the total label after each step and collects the texts in seen, which is compared
// once the window is gone. One test calls the navigator's methods directly, the other sends Ins
// and Del as keys. Both end with no stored period for the employee, because the last step deletes
// the one that was added.
class SalaryExperienceWindowTest : public SalaryInstallFixture {};

TEST_F(SalaryExperienceWindowTest, APeriodTypedThroughTheInputFormCountsInTheTotal) {
    installForCards();
    // The rights of the list of employees the window is opened from.
    user.Rights.Add("4206=,1,2,");
    // The window needs an employee to show and a kind of service to put the periods under. One
    // kind is enough, as the tests do not choose another.
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7201, '1', 'Иванов Иван', 0)");
    exec("INSERT INTO sl_ExperienceList (Id, Name, Status) VALUES (7202, 'Общий', 0)");
    TfrmExperienceByEmployee* w = nullptr;
    std::vector<std::string> seen;
    // Each call prepares one opening of the input card, so it is made right before the insert or
    // edit that opens it. The dates are captured by value because the action outlives the call.
    auto typePeriod = [&](const std::string& Begin, const std::string& End) {
        qx::ui::app().responder().whenShown("TfrmAnyTableSprKart").action([Begin, End](qx::ui::Form& F) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(F);
            type(kart, "DATEBEGIN", Begin);
            type(kart, "DATEEND", End);
            EXPECT_TRUE(kart.BtnOkClick());
        });
    };
    qx::ui::app().responder().whenShown("TfrmExperienceByEmployee").action([&](qx::ui::Form& F) {
        w = dynamic_cast<TfrmExperienceByEmployee*>(&F);
        ASSERT_TRUE(w);
        seen.push_back(w->caption());
        seen.push_back(w->lblExperience->caption());
        typePeriod("01.01.2020", "01.01.2024");
        w->navBtnInsert();
        seen.push_back(w->lblExperience->caption());
        seen.push_back(w->grd->dataSet() ? w->qExperience.fieldByName("SEXP").displayText() : "?");
        // The same period is shortened, not a second one added: 01.01.2020 to 01.01.2022 turns the
        // total from 4 years into 2.
        typePeriod("01.01.2020", "01.01.2022");
        w->navBtnEdit();
        seen.push_back(w->lblExperience->caption());
        // The deletion asks first, and 1 is the reply that agrees.
        answer = 1;
        w->navBtnDelete();
        seen.push_back(w->lblExperience->caption());
        F.close();
    });
    ShowExperience(7201);
    // No action may be left waiting: the window and both input cards must have opened. A message
    // box that got in the way is printed as the hint.
    EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u) << (boxes.empty() ? "" : boxes[0]);
    // The input form's scripts run without an error.
    EXPECT_EQ(memos, std::vector<std::string>{});
    // Six texts in the order of the steps: caption, empty total, total after the insert, length of
    // the row itself, total after the edit, total after the deletion. From 01.01.2020 to
    // 01.01.2024 counts as exactly 4 years.
    EXPECT_EQ(seen, (std::vector<std::string>{"Иванов Иван . Ввод стажа", "Стаж: 0 г. 0 мес. 0 дн.",
                                              "Стаж: 4 г. 0 мес. 0 дн.", "4 г. 0 мес. 0 дн.",
                                              "Стаж: 2 г. 0 мес. 0 дн.", "Стаж: 0 г. 0 мес. 0 дн."}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeeExperience WHERE IdEmployee = 7201").asInt64(), 0);
}

// The navigator brings the movement buttons; Ins and Del reach the
// periods through its popup, whose keys the hot-key bar lists.
TEST_F(SalaryExperienceWindowTest, TheNavigatorsKeysAddAndDeleteAPeriod) {
    installForCards();
    user.Rights.Add("4206=,1,2,");
    exec("INSERT INTO sl_EmployeeList (Id, Code, FIO, Status) VALUES (7211, '1', 'Иванов Иван', 0)");
    exec("INSERT INTO sl_ExperienceList (Id, Name, Status) VALUES (7212, 'Общий', 0)");
    std::vector<std::string> seen;
    qx::ui::app().responder().whenShown("TfrmExperienceByEmployee").action([&](qx::ui::Form& F) {
        auto* w = dynamic_cast<TfrmExperienceByEmployee*>(&F);
        ASSERT_TRUE(w);
        for (TNavigateBtn1 b : {nbFirst1, nbPrior1, nbNext1, nbLast1, nbInsert1, nbDelete1, nbEdit1, nbRefresh1,
                                nbPrint1, nbExit1})
            EXPECT_TRUE(w->nav->Buttons(int(b))->visible()) << int(b);
        qx::ui::app().responder().whenShown("TfrmAnyTableSprKart").action([](qx::ui::Form& K) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(K);
            type(kart, "DATEBEGIN", "01.01.2020");
            type(kart, "DATEEND", "01.01.2023");
            EXPECT_TRUE(kart.BtnOkClick());
        });
        // Keys go to the active control, so the grid gets the focus before Ins and Del are
        // pressed.
        w->setActiveControl(w->grd);
        w->pressKey(qx::ui::vk::Insert);
        seen.push_back(w->lblExperience->caption());
        answer = 1;
        w->pressKey(qx::ui::vk::Delete);
        seen.push_back(w->lblExperience->caption());
        F.close();
    });
    ShowExperience(7211);
    // 01.01.2020 to 01.01.2023 gives 3 years, and the deletion brings the total back to zero.
    EXPECT_EQ(seen, (std::vector<std::string>{"Стаж: 3 г. 0 мес. 0 дн.", "Стаж: 0 г. 0 мес. 0 дн."}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeeExperience WHERE IdEmployee = 7211").asInt64(), 0);
}

} // namespace
