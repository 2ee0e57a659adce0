#pragma once

// The two windows of the work-time schedules, modeless, each editing a
// local table of the workstation that reaches the database only on OK (or
// "Да" when closing):
// `TfrmWTNormContentsByDay` "Ввод данных графика по дням": one row per day
// of a range, one cell per schedule (hours, "В" day off, "П" holiday); the
// save writes the days and the totals of the periods inside the range.
// `TfrmWTNormContents` "Ввод данных графика": one row per pay period, one
// cell per schedule with its work days and hours.
//
//   auto* w = app().createForm<TfrmWTNormContentsByDay>("frmWTNormContentsByDay");
//   w->DateBegin = from; w->DateEnd = to; w->show();

#include "core/data/DateTime.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/DataSource.h"
#include "salary/accounts/timesheet/WorkTimeNorm.h"
#include "ui/base/FormKart.h"
#include "ui/grids/BDBGrid.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TDBNavigator1;
class TSprPopup;
class TcsStatusBar;
class TFormLayout;
class TqxInsertRecord;
namespace qx::db {
class LocalDatabase;
}
namespace qx::ui {
class Button;
class Edit;
class MenuItem;
class Panel;
} // namespace qx::ui

// The grid of a schedule window: marks of days off and holidays in red.
class TWTNormGrid : public TBDBGrid {
public:
    using TBDBGrid::TBDBGrid;
    std::string className() const override { return "TBDBGrid"; }
    bool MarkOffDays = false;
    qx::ui::CellStyle cellStyle(int row, int col) const override;
};

// Opens a user-defined input form by its table name and definition id; the
// form talks through the script constants.
using TWTNormInputForm = std::function<void(const std::string& TableName, int IdTypeSpr)>;

// What both windows share: the local table, the grid with its marks, the
// navigator, the popup and its hot-key bar, OK and cancel, the closing
// question.
class TfrmWTNormBase : public TFormKart {
public:
    explicit TfrmWTNormBase(qx::ui::Component* owner);
    ~TfrmWTNormBase() override;

    bool IsReadOnly = false;
    std::string LocalTableName;
    TcsBDEQuery SheetQuery;
    qx::db::DataSource dsSheet;
    TWTNormGrid* grd = nullptr;
    TDBNavigator1* nav = nullptr;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* StatusBarForGrid1 = nullptr;
    TqxInsertRecord* csInsertRecord = nullptr;
    TFormLayout* FormLayout = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    // The input forms (by default those of the accounts' screen).
    TWTNormInputForm InputForm;

    // The schedule of the column selected in the grid; -1 on another column.
    int SelectedSchedule() const;
    // Saves; false (the window stays) when the database refused.
    virtual bool WriteData() = 0;

protected:
    // The local table made of the columns given, the query over it.
    bool CreateLocalTable(const std::string& Prefix, const std::string& Columns);
    void ReopenSheet(int KeepId);
    int CurrentId() const;
    std::string Table() const { return "\"" + LocalTableName + "\""; }
    // The marked rows; none: the information and an empty list.
    std::vector<int> MarkedIds() const;
    void BuildPopup();
    virtual void itemEnterClick() = 0;
    virtual void itemPacketInputClick() = 0;
    // "Очистить данные по дню (периоду)" and "... по графику" (the
    // marked rows); a cell cleared by ClearCell.
    void itemDeleteByRowClick();
    void itemDeleteByColumnClick();
    virtual void ClearCell(int Id, size_t Schedule) = 0;
    virtual std::string RowClearQuestion() const = 0;
    virtual void navBtnDelete() = 0;
    virtual void grdKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    virtual void AfterMove() {}
    void FinishShow();
    void ClearConsts(const std::vector<const char*>& Names);
    void OpenInput(const std::string& TableName, int Id);
    // One row into the local table: its columns and their values.
    void InsertSheetRow(const std::vector<std::pair<std::string, qx::db::Value>>& Values);
    // The schedules' columns (the part of each shown, its width) after the
    // fixed ones, the sheet opened in the order given.
    void OpenSheet(const char* ShownPart, int Width, const std::string& OrderBy);
    // Each row of the sheet in turn (the current one kept).
    void ForEachSheetRow(const std::function<void()>& Row);
    // Saving under the window's progress; a refusal is shown and answers
    // false.
    bool WriteWith(const std::function<void(const TWTNormStage&, const TWTNormStep&)>& Save);

    std::vector<TWTNormSchedule> schedules_;
    qx::db::LocalDatabase* local_ = nullptr;
    bool saved_ = false;
    qx::ui::MenuItem *itemEnter_ = nullptr, *itemPacketInput_ = nullptr, *itemDeleteByRow_ = nullptr,
                     *itemDeleteByColumn_ = nullptr;
};

class TfrmWTNormContentsByDay : public TfrmWTNormBase {
public:
    explicit TfrmWTNormContentsByDay(qx::ui::Component* owner = nullptr);
    ~TfrmWTNormContentsByDay() override;
    std::string className() const override { return "TfrmWTNormContentsByDay"; }

    TDateTime DateBegin, DateEnd;
    int OffWorkInputId = 0, OffWorkInput2Id = 0;
    bool IsOffWorkByWTNorm = false, IsNightHours = false;
    qx::ui::Edit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    qx::ui::MenuItem *N4 = nullptr, *item1 = nullptr, *N2 = nullptr;

    void FormShow();
    // What the local table holds, as the save takes it.
    TWTNormByDays Data();
    bool WriteData() override;

    void itemEnterClick() override;
    void itemPacketInputClick() override;
    void ClearCell(int Id, size_t Schedule) override;
    std::string RowClearQuestion() const override;
    void navBtnDelete() override;
    // "Сформировать выходные дни (сб,вс)", "Отметить будние дни как
    // рабочие", "Отметить рабочие дни по сетке".
    void N4Click();
    void item1Click();
    void N2Click();
    // The boxes of the night and holiday hours of the cell.
    void grdColEnter();
    std::optional<TWTNormDayCell> askOffWorkInput(const TWTNormDayCell& Cell, const std::string& Caption);

protected:
    void grdKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift) override;
    void AfterMove() override { grdColEnter(); }

private:
    TWTNormDayCell cell(size_t Schedule) const;
    // Puts a cell into a row; with the days off common to all schedules a
    // mark goes into every cell and hours clear the marks of the others.
    // False when the text does not fit.
    bool setCell(int Id, size_t Schedule, const TWTNormDayCell& Cell, bool Alone);
    void lockMonths();
    std::vector<std::string> locks_;
};

class TfrmWTNormContents : public TfrmWTNormBase {
public:
    explicit TfrmWTNormContents(qx::ui::Component* owner = nullptr);
    ~TfrmWTNormContents() override;
    std::string className() const override { return "TfrmWTNormContents"; }

    // The periods asked for ("1, 2"); empty: every period not closed.
    std::string IdSeasonList;
    int PocketWTNormId = 0;

    void FormShow();
    TWTNormContents Data();
    bool WriteData() override;

    void itemEnterClick() override;
    void itemPacketInputClick() override;
    void ClearCell(int Id, size_t Schedule) override;
    std::string RowClearQuestion() const override;
    void navBtnDelete() override;

private:
    TWTNormTotal total(size_t Schedule) const;
    void setTotal(int Id, size_t Schedule, const TWTNormTotal& Total);
    std::optional<TWTNormTotal> askTotalInput(const TWTNormTotal& Total);
};

// Puts the two windows into the accounts' screen, over the windows there.
void InstallWTNormWindows();
