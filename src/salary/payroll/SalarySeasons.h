#pragma once

// The pay periods (sl_SeasonList): which period a salary window works on,
// the order in which periods may be opened and closed, and the operations
// on one period, each in one frame: the period row read and checked, the
// period claimed for this workstation, one transaction with the scripts
// before and after, the action-log row and one closing message. The salary
// module object makes the service and publishes it to scripts as
// "SalarySeasons".
//
//   TSalarySeasons& s = ...;
//   s.IdSeason = id;
//   if (s.OpenSeason()) ...   // "Период открыт !!!" shown

#include "platform/value/DateTime.h"
#include "salary/payroll/ShopSalary.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The states of a period.
enum TSeasonState { ssCreated = 0, ssWorking = 1, ssClosed = 2 };

// The period row an operation works on.
struct TSeasonRow {
    int Id = 0;
    std::string Name, DivisionList;
    TDateTime DateBegin, DateEnd;
    int SeasonState = 0;
    int IsInArchive = 0;
};

class TSalarySeasons : public TSalaryService {
public:
    explicit TSalarySeasons(TShopSalary& Salary);
    ~TSalarySeasons() override;

    // The period the next operation works on, and its dates once it runs.
    int IdSeason = 0;
    TDateTime DateBegin, DateEnd;
    // Settings of "УПРАВЛЕНИЕ ПЕРИОДАМИ".
    bool CheckExistFieldInArc = true, WriteIOPrimToArchive = true;
    int sIdScriptBeforeOpen2 = 0, sIdScriptAfterOpen2 = 0, sIdScriptBeforeOpen = 0, sIdScriptAfterOpen = 0,
        sIdScriptBeforeClose = 0, sIdScriptAfterClose = 0, sIdScriptBeforeClear = 0, sIdScriptAfterClear = 0;
    bool ToArchive = false;
    bool FillSheetTimeInOpen = true, LetNoCalcAccInClose = true, LetInConsistentSeason = true;
    // The error of the operation running or last run (empty: none); scripts
    // stop an operation by setting it.
    std::string ErrorMessage;
    // Added to the action-log note of the operation.
    std::string Note;

    // The period to process: of the division (0: any), open ones only or
    // every one opened once; the only one directly, several offered in the
    // chooser. 0 none, -1 the choice cancelled.
    int SelectSeason(int IdDivision, bool OnlyOpen);
    int FindOpenSeason(int IdDivision) { return SelectSeason(IdDivision, true); }
    // Whether the period being processed (DateEnd) may be closed (Mode 2)
    // or opened (1) before the later periods of its divisions; false with
    // the reason.
    bool CheckSeasonOrder(int Mode, std::string_view DivisionList, std::string& ErrorText);
    // What an operation on IdSeason checks before it asks the user: the
    // period exists and is in a state the operation takes (Mode as the
    // warning dialog: 1 opening), the order of the periods allows it. False
    // with ErrorMessage.
    bool PrepareOperation(int Mode, TSeasonRow& Row);
    // Opens the period IdSeason (states 0 and 1): its working data built
    // by the personal accounts and the time sheets, the state set to "В
    // работе". True when it was opened.
    bool OpenSeason();
    // Whether the last operation reported its outcome to the user itself.
    bool Reported() const { return reported_; }

    // The period's row (false when there is none of Status >= 0).
    bool ReadSeason(int Id, TSeasonRow& Row);
    // The id of the claim of a period in ProcessesList.
    static int ProcessIdOf(int IdSeason);

    Variant ScriptObject() override;
    TShopSalary& Salary() const { return salary_; }

private:
    TShopSalary& salary_;
    bool reported_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The service of the module object, null without one.
TSalarySeasons* SalarySeasonsOf(TShopSalary& Salary);

// Puts the script class TSalarySeasons into the salary classes.
void RegisterSalarySeasonsScriptClass();
