#pragma once

// The length of service of one employee: the periods of each kind of
// experience with the length of each, and the total up to a chosen date in
// years, months and days; periods are typed into the salary set's input
// form "sl_VEmployeeExperience".
//
//   ShowExperience(IdEmployee);   // modal

#include "core/data/DateTime.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

#include <map>
#include <string>
#include <vector>

class TcsDateTimeEdit;
class TqxDBGrid;
class TDBNavigator1;
class TSprPopup;
class TcsStatusBar;

namespace qx::ui {
class ComboBox;
class Label;
} // namespace qx::ui

// One period as the count reads it (an empty date: 0).
struct TExperiencePeriod {
    int Id = 0;
    TDateTime DateBegin, DateEnd;
    int Experience = 0;  // whole months counted in addition
};

struct TExperienceTotal {
    int Years = 0, Months = 0, Days = 0;
    // Period id to "Y г. M мес. D дн." for each period that counts.
    std::map<int, std::string> Texts;
    std::string Text() const;  // "Стаж: Y г. M мес. D дн."
};

// The periods in their order, each up to its end (an open one up to
// CountDate, else Today; a CountDate before its end cuts it), the end day
// not counted; the days of all periods fold into 30-day months.
TExperienceTotal CountExperience(const std::vector<TExperiencePeriod>& Periods, TDateTime CountDate, TDateTime Today);

class TfrmExperienceByEmployee : public qx::ui::Form {
public:
    explicit TfrmExperienceByEmployee(qx::ui::Component* owner = nullptr);
    ~TfrmExperienceByEmployee() override;
    std::string className() const override { return "TfrmExperienceByEmployee"; }

    int IdEmployee = 0;
    // The rights task of the list the window was opened from: its right 2
    // lets the input form open, its right 1 is also needed to change a period.
    int RightsTask = 4206;
    qx::ui::ComboBox* cmbExperienceList = nullptr;
    TcsDateTimeEdit* Edit1 = nullptr;
    qx::ui::Label* lblExperience = nullptr;
    TcsQuery qExperience;
    qx::db::DataSource datExperience;
    TqxDBGrid* grd = nullptr;
    TDBNavigator1* nav = nullptr;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    std::map<int, std::string> ExperienceTexts;

    void FormShow();
    void InitQuery();
    void CalculateExperience();
    void navBtnInsert();
    void navBtnEdit();
    void navBtnDelete();
    void navBtnPrint();
    // The kind chosen (0 when none).
    int CurrentKind() const;
    int CurrentId() const;

private:
    // The input form with these values; true (and the values changed) when
    // the user saved.
    bool InputValue(TDateTime& DateBegin, TDateTime& DateEnd, int& Experience, int& IdPost, std::string& OrgName);
    std::vector<int> kinds_;
    std::string openText_;
    int openKind_ = -1;
    int formId_ = 0;
};

// The window of one employee, modal, under the rights of the list it is
// opened from.
void ShowExperience(int IdEmployee, int RightsTask = 4206);
