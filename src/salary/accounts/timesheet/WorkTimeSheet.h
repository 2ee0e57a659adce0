#pragma once

// `TfrmWorkTimeSheet` "Данные табеля за период …": the time sheet of one pay
// period by sheet columns. One row per employee card of the period (a second
// row when a card has a second entry of a column), one column per sheet
// column chosen on page 1, and in each cell the time of one entry of the
// personal accounts of that column with its accrual, base sum and percent.
// Cells are entered through the entry card (Enter), for the marked rows at
// once (Shift+Enter) and cleared by cell, row or column; "Сохранить" writes
// the changed entries back in one transaction.
//
//   ShowWorkTimeSheetWindow(IdSeason, /*ReadOnly*/ false, "", /*ReleaseLock*/ true);

#include "core/data/Currency.h"
#include "salary/accounts/timesheet/WorkTimeSheetFrame.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TfrmPersonalAccountKart;
class TcsStatusBar;

namespace qx::ui {
class Label;
class ToolButton;
}

// One cell of the sheet: the entry of a column for a row.
struct TWorkTimeSheetCell {
    int IdEntry = 0;  // sl_PersonalAccount.Id; 0 for a cell entered in the window
    int IdEmpKartBySeason = 0;
    int IdSheetColumn = 0;
    int IdInOut = 0;
    Currency Summa, Percent, SheetTime;
    int SheetTypeTime = 0;
    // "dd.mm.yyyy" each; only kept while the sheet is kept by days.
    std::string DateBegin, DateEnd;
};

// What writing the sheet did.
struct TWorkTimeSheetWriteCounts {
    int Updated = 0, Inserted = 0, Deleted = 0;
};

// The entries of the sheet as they were read, by sl_PersonalAccount.Id.
using TWorkTimeSheetReadCells = std::map<int, TWorkTimeSheetCell>;

// Whether the written fields of two cells are the same (the dates only
// WithDates).
bool SameWorkTimeSheetCell(const TWorkTimeSheetCell& A, const TWorkTimeSheetCell& B, bool WithDates);

// Writes the cells of the sheet back over the period's entries of the
// chosen columns (all for an empty list) and divisions that the sheet read
// (Read): an entry read without a cell now goes with its day rows, a changed
// one is rewritten, a new cell is added; every card touched is marked for
// calculation. Only the entries that differ from Read are looked up again,
// and of those only the ones whose stored fields differ are written; an
// entry the sheet did not read is left as it is. One transaction; false with
// the reason. Line hears the stages ("Запись измененных данных",
// "Добавление данных").
bool WriteWorkTimeSheetCells(int IdSeason, const std::string& TablePrefix, const std::string& SheetColumnList,
                             const std::string& DivisionList, bool WithDates, std::vector<TWorkTimeSheetCell> Cells,
                             const TWorkTimeSheetReadCells& Read, TWorkTimeSheetWriteCounts& Counts,
                             std::string& Error, const std::function<void(const std::string& Line)>& Line = {});

class TfrmWorkTimeSheet : public TfrmWorkTimeSheetFrame {
public:
    explicit TfrmWorkTimeSheet(qx::ui::Component* owner = nullptr);
    ~TfrmWorkTimeSheet() override;
    std::string className() const override { return "TfrmWorkTimeSheet"; }
    bool SheetChanged() const override { return changed_; }

    // The chosen sheet columns (a comma list; empty: all).
    std::string SheetColumnList;
    TcsListIdGrid* grdSheetColumnList = nullptr;
    TfrmPersonalAccountKart* EntryCard = nullptr;

    // "S_<Id>" and the short name of the chosen columns in Code order.
    std::vector<std::pair<std::string, std::string>> SheetColumns;
    std::map<std::string, int> ColumnTypes, ColumnLetWithoutIO;
    std::map<int, std::string> InOutNames, InOutSumCaptions, InOutPercentCaptions;
    std::map<int, int> PASources;
    // "<row Id>_S_<IdSheetColumn>" = the source of the cell's entry.
    std::map<std::string, int> TotalSources;
    // "<row Id>_<IdSheetColumn>" = "dd.mm.yyyy,dd.mm.yyyy" (kept by days).
    std::map<std::string, std::string> ColumnPeriods;
    // The entries as read, what saving compares the cells with.
    TWorkTimeSheetReadCells ReadCells;

    qx::ui::MenuItem *itemEnter = nullptr, *itemPacketInput = nullptr, *itemDeleteByColumn = nullptr,
                     *itemDeleteByRow = nullptr;
    // The hot keys of the popup.
    TcsStatusBar* StatusBar = nullptr;
    // The bottom panels: the row's and the cell's values.
    std::map<std::string, qx::ui::Edit*> RowEdits;
    qx::ui::Label *lblTypeTime = nullptr, *lblInOut = nullptr, *lblSumma = nullptr, *lblPercent = nullptr,
                  *lblPeriod = nullptr;
    qx::ui::Edit *edtTypeTime = nullptr, *edtInOut = nullptr, *edtInOutName = nullptr, *edtSumma = nullptr,
                 *edtPercent = nullptr, *edtPeriod = nullptr;

    void DrawFirstPage() override;
    bool FirstPageAsks() const override;
    void CacheSheetColumnList();
    void CacheInOutList();
    void ReadData();
    void DrawColumns();
    void Q_SheetAfterScroll();
    void grdColEnter();
    // Brings the navigator's items of the popup in line with its buttons.
    void CheckItems();

    // The commands of the sheet.
    void itemEnterClick();
    void itemPacketInputClick();
    void navBtnDelete();
    void itemDeleteByRowClick();
    void itemDeleteByColumnClick();
    void navBtnInsert();
    void navBtnPreview();
    // The chosen column of the current cell (0 off a column cell).
    int CurrentColumn() const;
    bool IsSheetByDays() const;

protected:
    void BuildSheet() override;
    void SheetShown() override;
    void ApplyReadOnly() override;
    bool WriteData() override;

private:
    // A cell was typed, given by the packet, cleared, or a row added.
    bool changed_ = false;
    TfrmPersonalAccountKart& card();
    // The card set up for column c: the accrual filter, its visibility.
    void prepareCard(int Column, const std::string& Caption);
    std::string shortNameOf(int Column) const;
    bool cellHasSource(int RowId, int Column) const;
    void clearCell(int RowId, int Column);
};

// Puts the window on screen; true when shown.
bool ShowWorkTimeSheetWindow(int IdSeason, bool ReadOnly, const std::string& TablePrefix, bool ReleaseLock);
