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

namespace qx::ui {
class Label;
}

class TfrmWorkTimeSheetByDay : public TfrmWorkTimeSheetFrame {
public:
    explicit TfrmWorkTimeSheetByDay(qx::ui::Component* owner = nullptr);
    ~TfrmWorkTimeSheetByDay() override;

    std::unique_ptr<TWorkTimeSheetByDay> Sheet;

    qx::ui::ToolButton *btnSave = nullptr, *btn1_31 = nullptr, *btnItog = nullptr;
    qx::ui::MenuItem *IO_Parent = nullptr, *N3 = nullptr;
    qx::ui::Panel* pnlRow = nullptr;
    // The row panel's edits, in the order of their captions.
    std::vector<qx::ui::Edit*> RowEdits;

    void DrawColumns();
    void Q_SheetAfterScroll();
    void navBtnDelete();
    // A quick-entry item pressed on the current cell.
    void LetterClick(const std::string& ItemName);
    void SetIsSheetChanged(bool Changed);
    // The field of the grid's current column ("" without one).
    std::string CurrentField() const;

protected:
    void DrawFirstPage() override;
    void BuildSheet() override;
    void SheetShown() override;
    bool WriteData() override;

private:
    // The rows shown again on the row, the selection one column right.
    void refreshAndMoveRight(int RowId);
};

// Puts the window into the accounts' screen: the openers of the sheet by
// days open it.
void InstallWorkTimeSheetByDayWindow();
