#pragma once

// The entry object of personal accounts: a handle on one accrual or
// deduction row (sl_PersonalAccount) of one personal account, or on a new
// row of the buffer of rows waiting for their period (sl_PABuffer), with the
// entry's days and hours by calendar date (sl_PASheetByDays). Scripts reach
// it as the class TSalaryPersonalAccount; the packet input, the standing
// accruals and the time sheet by days use it in code.
//
//   TSalaryPersonalAccount pa(salary);
//   pa.SetIdEmpKartBySeason(IdEmpKartBySeason);
//   if (!pa.NewPA(0) || !pa.SetValue("IdInOut", Variant(7)) || !pa.SetValue("Summa", Variant(5000.0)) ||
//       !pa.SavePA())
//       error = pa.ErrorMessage();
//
// Every posted change is written and committed at once; a save or a
// deletion marks the personal account as not calculated in the same
// transaction. Changes are refused while the period is not "В работе", and
// for rows that belong to a source or to a closed document.

#include "core/data/SortedList.h"
#include "core/data/Variant.h"
#include "core/data/csDBQuery.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TShopSalary;
class TSalaryWorkTimeSheet;

class TSalaryPersonalAccount {
public:
    explicit TSalaryPersonalAccount(TShopSalary& Salary);
    ~TSalaryPersonalAccount();
    TSalaryPersonalAccount(const TSalaryPersonalAccount&) = delete;
    TSalaryPersonalAccount& operator=(const TSalaryPersonalAccount&) = delete;

    // SetValue writes into the buffer row while one is being added;
    // FindIdSeason succeeds without a period.
    bool LetWriteToBuffer = false;
    // Every refusal text is also shown in an error box.
    bool DoShowWarning = false;
    // Free text kept with the object for its user.
    std::string Note;

    // 0 none or browsing, 1 the entry is being edited, 2 inserted.
    int PAState() const;
    const std::string& ErrorMessage() const { return errorMessage_; }
    // Stores the text without the characters below 33 at its ends; shows
    // it while DoShowWarning is on.
    void SetErrorMessage(std::string_view Text);

    int Id() const { return id_; }
    // Loads the entry of that id (all ids 0 when there is none) and its day
    // list.
    void SetId(int Value);
    int IdInOut() const { return idInOut_; }
    // The kind only (the key of QueryInOut); the row changes through SetValue.
    void SetIdInOut(int Value) { idInOut_ = Value; }
    int IdEmployeeKart() const { return idEmployeeKart_; }
    void SetIdEmployeeKart(int Value) { idEmployeeKart_ = Value; }
    int IdEmpKartBySeason() const { return idEmpKartBySeason_; }
    // Refused while an entry is edited or inserted; the period follows the
    // account.
    bool SetIdEmpKartBySeason(int Value);
    int IdSeason() const { return idSeason_; }
    // Refused while an entry is edited or inserted.
    bool SetIdSeason(int Value);
    // The period row of IdSeason, the accrual kind row of IdInOut.
    TcsQuery& QuerySeason();
    TcsQuery& QueryInOut();

    // Drops the entry held (an unsaved edit or insert is lost).
    void Clear();
    // A field of the row being added or edited (of the buffer row with
    // LetWriteToBuffer); refusals are shown and leave ErrorMessage alone.
    bool SetValue(std::string_view FieldName, const Variant& FieldValue);
    bool CheckPAForChange();
    bool NewPA(int NewId);
    bool NewPABuffer(int NewId);
    bool EditPA();
    bool SavePA();
    bool SavePABuffer();
    bool DeletePA();
    // A field of the entry held: numbers as floating point; 0 and a box
    // for a missing field or no entry.
    Variant GetValue(std::string_view FieldName);
    // The period and the account of the employee card that contain the date.
    bool FindIdSeason(TDateTime Dat);

    // The day list: "dd.mm.yyyy" = hours "," days (four decimals at most).
    std::string GetHourValueList(TDateTime Dat) const;
    bool SetHourValue(TDateTime Dat, Currency NHour, Currency NDay);
    bool AutoMakeDayList(bool IncludeOutWork, bool IncludeCelebrate);
    bool ReadDayList();
    void ClearDayList();
    // Writes the day list of the entry when it changed (SavePA calls it).
    bool SaveHour();
    bool DayListChanged() const { return dayListChanged_; }
    const TSortedList& DayList() const { return dayList_; }

    // Expires with the object (the queries handed to scripts).
    std::weak_ptr<void> LifeToken() const { return life_; }

private:
    void openEntry();
    bool isEntryLoaded() const;
    int entryInt(const char* Field) const;
    TDateTime entryDate(const char* Field) const;
    // Whether the row may be changed: no source and not closed with its
    // document; else false with the reason.
    bool checkGuard(std::string& Reason);
    bool checkDayListAllowed(bool AllowInsert);
    bool isSheetColumn(int IdSheetColumn) const;
    Currency dayPartByNorm(Currency NHour, TDateTime Dat);
    void markKartNotCalculated();
    // In the writing transaction: the account's period read again, locked,
    // and open; else false with the reason after Heading.
    bool requireOpenPeriod(const std::string& Heading);
    TSalaryWorkTimeSheet* timeSheet() const;
    TcsQuery& makeQuery(std::unique_ptr<TcsQuery>& Query);

    TShopSalary& salary_;
    std::string errorMessage_;
    int id_ = 0, idInOut_ = 0, idEmployeeKart_ = 0, idEmpKartBySeason_ = 0, idSeason_ = 0;
    TSortedList dayList_, normList_;
    std::vector<std::string> offDayList_;
    bool dayListChanged_ = false;
    std::unique_ptr<TcsQuery> entry_, buffer_, kart_, season_, inOut_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Puts the class TSalaryPersonalAccount with its properties, methods and
// constructor into the salary script classes.
void RegisterPersonalAccountScriptClass();
