#pragma once

// `TfrmPersonalAccountKart` "Ввод начисления/ удержания в лицевой счет": the
// card of one entry of a personal account: an accrual or deduction of a kind
// of sl_InOutList, or a time entry of a time-sheet column, with its base
// sum, percents, calculation date, time in days or hours, the day-by-day
// breakdown of that time and, for an entry of another period, that period.
//
// Bound, the caller hands it the entry dataset (the personal account's
// local table) on an appended or edited record; the show loads the
// controls from the record and OK writes them back and posts it. Unbound,
// it is a dialog: the caller fills the controls and public fields, shows
// it and reads the controls after OK. One instance is made by its owner and
// reused for every entry.
//
//   auto* k = app().createForm<TfrmPersonalAccountKart>("frmPersonalAccountKart", owner);
//   k->EntryDataSet = &rows; k->ValidityDate = periodStart;
//   k->pnlTNum->SetIdValue(IdEmployeeKart); rows.append();
//   if (k->showModal() != mr::Ok && rows.state() != Browse) rows.cancel();

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "core/data/SortedList.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/db/DataSource.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class TcsPanelCode;
class TqxCombobox;
class TSalaryEmployeeKartPanelCode;
class TSalaryWorkTimeSheet;
namespace qx::ui {
class Button;
class Label;
} // namespace qx::ui

// A number edit of the card: it shows its display format while keeping the
// value given to it with four decimals until the user types another.
class TPAKartNumberEdit : public TEditNumber {
public:
    using TEditNumber::TEditNumber;
    std::string className() const override { return "TEditNumber"; }
    // The value with four decimals: the one given while the text still
    // shows it, else the typed one.
    Currency Exact() const;
    void SetExact(Currency Value);

private:
    Currency exact_;
    std::string shown_;
};

class TfrmPersonalAccountKart : public TFormKart {
public:
    explicit TfrmPersonalAccountKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmPersonalAccountKart"; }

    // ---- what callers set and read ------------------------------------------------------
    // The bound entry record; none for dialog use.
    qx::db::DataSet* EntryDataSet = nullptr;
    // The kinds offered are valid on this day; the empty date offers all.
    TDateTime ValidityDate;
    // The entry belongs to another period, which must be chosen; reset when
    // the card closes.
    bool AskSeason = false;
    // The caller's period (left out of the period list) and the employee's
    // division (the periods listed are of it).
    int CurrentSeasonId = 0;
    int DivisionId = 0;
    // The sheet column of an entry edited from a time sheet (0 for accruals).
    int FixedSheetColumnId = 0;
    // The entry may be saved without a kind.
    bool AllowWithoutIO = false;
    // The time of the entry day by day: "dd.mm.yyyy=hours" ("0.####").
    std::vector<std::string> DayList;
    // The hours of the schedule's working days and its hours of a day, and
    // its days off and holidays (TSalaryWorkTimeSheet::LoadWTNormDays).
    TSortedList NormDayCache;
    std::vector<std::string> OffDayList;
    // The range DayList was last brought in line with; the empty date
    // makes the next correction fill it anew.
    TDateTime DayListDateBegin, DayListDateEnd;

    // ---- controls -----------------------------------------------------------------------
    TSalaryEmployeeKartPanelCode* pnlTNum = nullptr;
    TcsDBLookupCombobox* cmbSeason = nullptr;
    TcsQuery qSeason;
    qx::db::DataSource dsSeason;
    TcsPanelCode* pnlSheetColumn = nullptr;
    TqxCombobox* cmbType_IO = nullptr;
    TcsPanelCode* pnlIO = nullptr;
    TEditDate* edtDate1 = nullptr;
    TEditDate* edtDate2 = nullptr;
    qx::ui::Button* btnDayHour = nullptr;
    TqxCombobox* cmbTypeOfSheet = nullptr;
    TPAKartNumberEdit* edtSheetTime = nullptr;
    TPAKartNumberEdit* edtSumma = nullptr;
    TPAKartNumberEdit* edtPercent = nullptr;
    TEditDate* edtDateCalc = nullptr;
    TPAKartNumberEdit* edtPercent1 = nullptr;
    qx::ui::Button* BtnOk = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    qx::ui::Label *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
                  *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
                  *lblDateCalc = nullptr, *lblPercent1 = nullptr;

    // ---- operations ---------------------------------------------------------------------
    // The show; callers that removed the OnShow handler call it themselves.
    void FormShow();
    void FormClose();
    void cmbType_IOChange();
    // The kind filter and the visibility of the kind and time controls.
    void RefreshForm();
    // The kinds of time a sheet column allows: 1 days, 2 hours, 0 both.
    void DrawTypeOfSheet(int TypeOfSheet);
    void SetSheetVisible(bool Visible);
    // DayList in line with the two dates, then the count.
    void CorrectDayList();
    // The total of DayList into the time edit.
    void CalculateDayHourCount();
    // The periods the entry may belong to.
    void InitSeasonQuery();
    // The entry as the card holds it, into a local row's values: SheetTime,
    // TypeOfTime (empty while the kind has no time), Summa, Percent, Percent1
    // and DateCalc (null unless shown and set).
    void PutEntryValues(qx::db::Params& P);

    void pnlIOAfterUserSetCode();
    void pnlSheetColumnAfterUserSetCode();
    // Leaving a date edit (both dates and the calculation date).
    void edtDate1Exit(TEditDate* Edit);
    void cmbTypeOfSheetExit();
    void edtSheetTimeEnter();
    void edtSheetTimeExit();
    void btnDayHourClick();
    void BtnOkClick();

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

private:
    void FormKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift);
    void edtSheetTimeKeyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift);
    TSalaryWorkTimeSheet* sheet() const;
    bool isSheetByDays() const;
    int idWTNorm();
    // The chosen kind's record and sheet column record (null: none).
    qx::db::DataSet* kind();
    qx::db::DataSet* sheetColumn();
    int kindInt(const char* Field);
    // The date of a date edit, the empty date when it holds none.
    static TDateTime dateOf(TEditDate* Edit);
    // The time edit enabled as the dates and the day button ask.
    void enableTime();
    void readTypeOfSheet(int IdSheetColumn);
    // One optional input of a kind: its label and edit shown by the kind's
    // flag, its default put into a 0 of a new entry, its note as caption.
    void kindInput(const char* Flag, const char* Default, const char* Note, qx::ui::Label* Caption,
                   const std::string& OwnCaption, TPAKartNumberEdit* Edit, std::vector<qx::ui::Control*> Also);
    bool inserting() const;
    bool warn(const char* Text, qx::ui::Control* Focus);

    int CachedSheetColumnId = 0;
    int CachedTypeOfSheet = 0;
    bool TimeChanged = false;
    std::string ShownDateBegin, ShownDateEnd;
    int ShownTimeKind = -1;
};

// The day lines of an entry: the value of a day, set and removed by its
// date "dd.mm.yyyy".
std::optional<std::string> DayListValue(const std::vector<std::string>& Lines, const std::string& Date);
void DayListSet(std::vector<std::string>& Lines, const std::string& Date, const std::string& Value);
void DayListRemove(std::vector<std::string>& Lines, const std::string& Date);
