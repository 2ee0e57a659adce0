#pragma once

// The window of the time sheet by days: the shared two-page frame over the
// sheet model (WorkTimeSheetByDay.h), with a column per day of the period
// and per sheet column, the buttons "1-31" and "Итоги" that show or hide
// them, the row panel of the current card, the navigator's Delete clearing
// one day and the quick-entry submenu "Быстрый ввод данных".
//
//   InstallWorkTimeSheetByDayWindow();   // the accounts' screen opens it

#include "salary/accounts/timesheet/WorkTimeSheetByDay.h"
#include "salary/accounts/timesheet/WorkTimeSheetFrame.h"

#include <memory>
#include <string>
#include <vector>

class TfrmPersonalAccountKart;
class TNumberForm;
class TcsStatusBar;

namespace qx::ui {
class Label;
}

class TfrmWorkTimeSheetByDay : public TfrmWorkTimeSheetFrame {
public:
    explicit TfrmWorkTimeSheetByDay(qx::ui::Component* owner = nullptr);
    ~TfrmWorkTimeSheetByDay() override;

    std::unique_ptr<TWorkTimeSheetByDay> Sheet;

    qx::ui::ToolButton *btnSave = nullptr, *btn1_31 = nullptr, *btnItog = nullptr, *SpeedButton1 = nullptr;
    // The hot keys of the popup.
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::MenuItem *itemEnter = nullptr, *itemShiftEnter = nullptr, *IO_Parent = nullptr, *itemWork = nullptr,
                     *itemDeleteByRow = nullptr, *itemBackSpace = nullptr, *itemByDays = nullptr, *N3 = nullptr;
    // The entry card, made on the first Enter and kept.
    TfrmPersonalAccountKart* EntryCard = nullptr;
    // The number pop-up of Shift+Enter and where it was last asked to show
    // (screen coordinates).
    TNumberForm* nf = nullptr;
    int NumberPopupLeft = 0, NumberPopupTop = 0;
    // The input form of hours with night and off-work hours; -1 until looked up.
    int OffWorkInputId = -1;
    qx::ui::Panel* pnlRow = nullptr;
    // The cell panel: the details of the current day.
    qx::ui::Panel* Panel5 = nullptr;
    qx::ui::Button* btnROInfo = nullptr;
    qx::ui::Edit *Edit6 = nullptr, *edtPeriod = nullptr, *edtTimeName = nullptr, *edtTime = nullptr,
                 *Edit12 = nullptr, *edtInOutName = nullptr, *edtSummaName = nullptr, *edtSumma = nullptr,
                 *edtPercentName = nullptr, *edtPercent = nullptr;
    // The row panel's edits, in the order of their captions.
    std::vector<qx::ui::Edit*> RowEdits;

    void DrawColumns();
    void Q_SheetAfterScroll();
    // The cell panel filled for the grid's current cell.
    void grdColEnter();
    // Why the current cell is read-only, as information.
    void btnROInfoClick();
    void navBtnDelete();
    // The navigator's Insert: a further row of the current employee.
    void navBtnInsert();
    // Enter: the entry card for the run or the entry under the cell.
    void itemEnterClick();
    // Shift+Enter: hours of the work-hours column.
    void itemShiftEnterClick();
    // Backspace: the whole run under the cell removed.
    void itemBackSpaceClick();
    // Ctrl+8: the schedule's working days on the current or the marked rows.
    void itemWorkClick();
    // The report of the id previewed with the sheet's report variables
    // (the marked rows handed over); the navigator's Preview takes the
    // salary module's print form of the sheet.
    void OnPreviewReportClick(int IdReport);
    void navBtnPreview();
    // A report's SETTIMEINSHEET: one day of the current row written.
    void SetTimeInSheet(const TTimeSheetDay& Day);
    // "Настройка цветов": the colour settings edited, the grid repainted.
    void SpeedButton1Click();
    // Ctrl+D: the hours of the entry under the cell day by day.
    void itemByDaysClick();
    // Ctrl+Del: the days of the current or the marked rows cleared.
    void itemDeleteByRowClick();
    // A quick-entry item pressed on the current cell.
    void LetterClick(const std::string& ItemName);
    void SetIsSheetChanged(bool Changed);
    // The field of the grid's current column ("" without one).
    std::string CurrentField() const;

protected:
    void DrawFirstPage() override;
    void BuildSheet() override;
    void SheetShown() override;
    void ApplyReadOnly() override;
    bool WriteData() override;

private:
    // The report writer of the open sheet is this window's.
    bool writerInstalled_ = false;
    // The rows shown again on the row, the selection one column right.
    void refreshAndMoveRight(int RowId);
    // The rows shown again, on the row and the column the cursor was on.
    void refreshStay(int RowId);
    // A command's refusal shown; true when there was one.
    bool refused(TCellRefusal Refusal, const std::string& Text);
    TfrmPersonalAccountKart& card();
};

// Puts the window into the accounts' screen: the openers of the sheet by
// days open it.
void InstallWorkTimeSheetByDayWindow();
