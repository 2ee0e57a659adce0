#pragma once

// The pay periods on screen: the register of sl_SeasonList (section 4203)
// with the period's windows and operations in its menu, the warning dialog
// every period operation shows before it changes data, the period chooser
// and the progress window of the operations.

#include "salary/payroll/SalarySeasons.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

namespace qx::ui {
class CheckBox;
class DateTimeEdit;
class Label;
class Memo;
} // namespace qx::ui
class TfrmAnyTableSprList;

// The dialog of a period operation: what it will do and, by the operation,
// whether the data go to the archive or up to which date data are deleted.
// Mode: 2 closing, 1 opening, 0 reopening a closed period, -1 clearing a
// period, -2 clearing the data up to a date.
class TfrmCloseSeasonWarning : public TFormKart {
public:
    explicit TfrmCloseSeasonWarning(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmCloseSeasonWarning"; }

    int Mode = 1;
    TSeasonRow SeasonData;
    int UnpaidCount = 0;
    // Whether the opening fills the time sheet from the schedules.
    bool FillSheetTimeInOpen = true;
    int BeforeScriptId = 0, AfterScriptId = 0;
    std::string BeforeScriptName, AfterScriptName;

    qx::ui::CheckBox* chbISINARCHIVE = nullptr;
    qx::ui::Label* Label2 = nullptr;
    qx::ui::Label* Label1 = nullptr;
    qx::ui::DateTimeEdit* dtpDateEnd = nullptr;
    qx::ui::Memo* mem = nullptr;
    TBtnOk* BtnOk = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // Sets the caption, the scripts and the note of the mode (from the
    // service's script settings).
    void Prepare(const TSalarySeasons& Seasons);
    void FillNote2();
    void FillNote1();
    void FillNote0();
    void FillNote_1();
    void FillNote_2();
    void FillNote();
};

// Shows the dialog of an operation on the period; true on Ok (ToArchive: the
// archive box of the closing, DateTo: the date of mode -2).
bool AskSeasonOperation(TSalarySeasons& Seasons, int Mode, const TSeasonRow& Row, int UnpaidCount,
                        bool* ToArchive = nullptr, TDateTime* DateTo = nullptr);

// The register of the pay periods, modeless (null without the table).
TfrmAnyTableSprList* ShowSeasonList(int RightsCode);

// Section 4205: the periods up to the date the dialog asks cleared with
// their data.
void ClearSeasonsBeforeDate();

// Deletes a period that nothing but its norms refers to, after the
// question; true when it went.
bool DeleteSeason(int IdSeason);

// The period chooser and the progress window of the salary screen.
int ChooseSeasonFromList(const std::vector<TSeasonChoice>& Rows);
std::unique_ptr<TSalaryProgress> StartSalaryProgress(const std::string& Caption);
