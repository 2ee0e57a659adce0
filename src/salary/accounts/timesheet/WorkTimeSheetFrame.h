#pragma once

// The frame the two time sheets of a pay period share: two pages whose
// tabs are hidden (page 1 the choice of the period's divisions with
// "Продолжить", page 2 the sheet), the sheet's rows in a local work table
// made under a name of its own and dropped when the window closes, the
// question "Сохранить изменения в табеле рабочего времени ?" on closing an
// editable sheet, and the incremental and context search over the rows
// with the button that lifts it.
//
// A sheet derives from it and fills in the sheet: the columns of page 1
// beyond the divisions (DrawFirstPage), the table, its rows and the grid's
// columns (BuildSheet), what read-only hides (ApplyReadOnly) and the writing
// back (WriteData).
//
//   class TfrmMySheet : public TfrmWorkTimeSheetFrame {
//       void BuildSheet() override { CreateLocalTable("slwts_", "Id Integer, FIO Char(80)"); ... }
//       bool WriteData() override { ... }
//   };

#include "core/data/DateTime.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TcsListIdGrid;
class TqxDBGrid;
class TqxInsertRecord;
class TSalaryWorkTimeSheet;

namespace qx::db {
class LocalDatabase;
}
namespace qx::ui {
class Button;
class Edit;
class MenuItem;
class PageControl;
class Panel;
class PopupMenu;
class Splitter;
class TabSheet;
class ToolBar;
class ToolButton;
} // namespace qx::ui

// The pattern of a search text: upper-cased, every "*" made LikeSymbol,
// LikeSymbol after it.
std::string WorkTimeSheetSearchPattern(std::string_view Text, std::string_view LikeSymbol);
// The field searched: FIO unless the sort (upper-cased, "," between) names
// TNUM before FIO or TNUM alone.
std::string WorkTimeSheetSearchField(std::string_view SortText);
// The statement of the sheet's rows: all of the table in the order of the
// sort text ("FIO" when empty; only the table's own column names reach it).
std::string WorkTimeSheetQuerySql(const std::string& TableName, const std::string& SortText);

class TfrmWorkTimeSheetFrame : public qx::ui::Form {
public:
    explicit TfrmWorkTimeSheetFrame(qx::ui::Component* owner = nullptr);
    ~TfrmWorkTimeSheetFrame() override;

    // ---- what the opener sets --------------------------------------------------------------
    int IdSeason = 0;
    bool IsReadOnly = false;
    // "" for a working period, "Arc" for an archived one (put after "sl_").
    std::string TablePrefix;
    // The period's sheet lock was taken for this window: closing releases it.
    bool ReleaseLock = false;

    // ---- state -----------------------------------------------------------------------------
    // The divisions chosen on page 1 (a comma list; empty: all).
    std::string DivisionList;
    std::string LocalTableName;
    int RowCounter = 0;
    std::string LikeSymbol = "%";
    // The period's row.
    std::string SeasonName, SeasonPrim, SeasonDivisionList;
    TDateTime DateBegin, DateEnd;
    int SeasonState = 0;

    // ---- controls --------------------------------------------------------------------------
    qx::ui::PageControl* pages = nullptr;
    qx::ui::TabSheet *page1 = nullptr, *page2 = nullptr;
    TcsListIdGrid* grdDivisionList = nullptr;
    qx::ui::Splitter* splitter1 = nullptr;
    // What page 1 asks, beside the list of divisions.
    qx::ui::Label* lblDivisions = nullptr;
    qx::ui::Panel* pnlButtons = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::ToolBar* nav = nullptr;
    qx::ui::ToolButton *navBtnFirstButton = nullptr, *navBtnPriorButton = nullptr, *navBtnNextButton = nullptr,
                       *navBtnLastButton = nullptr;
    qx::ui::ToolButton *navBtnInsertButton = nullptr, *navBtnDeleteButton = nullptr, *navBtnEditButton = nullptr,
                       *navBtnFilterOffButton = nullptr, *navBtnPrintButton = nullptr, *navBtnPreviewButton = nullptr,
                       *navBtnExitButton = nullptr;
    // The popup's items of the navigator's buttons, each shown and enabled
    // as its button (AddNavigatorItems, CheckNavItems).
    std::vector<std::pair<qx::ui::MenuItem*, qx::ui::ToolButton*>> NavItems;
    TqxDBGrid* grd = nullptr;
    qx::ui::Panel* pnlSearch = nullptr;
    qx::ui::Edit *edtIncrSearch = nullptr, *edtContextSearch = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    TqxInsertRecord* csInsertRecord = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    // The rows of the local table, the grid's data set.
    TcsBDEQuery SheetQuery;
    qx::db::DataSource dat;

    // ---- operations ------------------------------------------------------------------------
    void FormShow();
    // The period's row; false when it is not there.
    bool InitSeasonQuery();
    // The division grid (the period's divisions, shown with AskDivisionList).
    virtual void DrawFirstPage();
    // Whether page 1 has something to choose; without it the sheet shows at once.
    virtual bool FirstPageAsks() const;
    // Page 2: read-only look, the chosen divisions, BuildSheet, the rows opened.
    void ShowSecondPage();
    bool SheetShowing() const;
    void BtnOk1Click();
    void BtnCancel1Click();
    // The navigator's commands in the popup with the keys of every list
    // (F4, Ins, Del, Ctrl+F6, Ctrl+F9, F9, Esc), after the window's own.
    void AddNavigatorItems();
    void CheckNavItems();

    // The local work table named Prefix + a stamp of its own, made with the
    // fields (CREATE TABLE's column list); false after the error message.
    bool CreateLocalTable(const std::string& Prefix, const std::string& Fields);
    void DropLocalTable();
    qx::db::LocalDatabase* Local() const { return local_; }
    // The rows' statement made again from the sort and the search; the
    // query is reopened when it changed (or Reopen), on the row with Id.
    void InitQuery(bool Reopen = false, int Id = 0);
    void ReopenSheet(int Id = 0);
    // The grid's sort menu (F3): the rows follow the column picked.
    void ShowSortMenu();
    // The sort text of the grid: its sort fields upper-cased, "FIO" when none.
    std::string SortText() const;
    void edtIncrSearchAfterChange();
    void edtContextSearchAfterChange();
    void navBtnFilterOff();
    // The grid's keys of the search: Backspace takes the last letter typed.
    // True when the key was taken.
    bool SearchKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    // The current row's Id (0 without one).
    int CurrentRowId();

    TSalaryWorkTimeSheet* SheetService() const;

protected:
    // The sheet's own part of page 2: caches, CreateLocalTable, the rows,
    // the grid's columns; the frame opens SheetQuery afterwards.
    virtual void BuildSheet() = 0;
    // After the rows are opened (panels, handlers).
    virtual void SheetShown() {}
    // What a read-only sheet hides besides the navigator's editing buttons
    // and "Сохранить".
    virtual void ApplyReadOnly() {}
    // Writes the sheet back; false keeps the window open.
    virtual bool WriteData() = 0;
    // Whether the rows were changed since the sheet was shown (closing asks
    // to save only then); a sheet that does not tell counts as changed.
    virtual bool SheetChanged() const { return true; }
    // The caption's start: "Данные табеля за период " or, read-only,
    // "Просмотр данных табеля за период ".
    virtual std::string CaptionPrefix() const;

private:
    bool rowPasses(qx::db::DataSet& Rows) const;
    qx::db::LocalDatabase* local_ = nullptr;
    bool written_ = false;
    std::string shownSql_, searchField_, searchPattern_;
};
