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

#include "core/data/LockedState.h"
#include "platform/value/DateTime.h"
#include "salary/payroll/ShopSalary.h"

#include <functional>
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
    // A refusal of PrepareOperation where the user asked for the operation:
    // written to the action log and shown, as the operation itself would.
    void ReportRefusal(int Mode);
    // Opens the period IdSeason (states 0 and 1): its working data built
    // by the personal accounts and the time sheets, the state set to "В
    // работе". True when it was opened.
    bool OpenSeason();
    // The number of the period's cards not calculated yet.
    int UncalculatedCount();
    // Closes the period IdSeason (state 1): the end balances of its cards
    // carried into the later periods, the cards of the employees dismissed
    // in it closed, its data moved to the archive tables when ToArchive, the
    // state set to "Закрыт". True when it was closed.
    bool CloseSeason();
    // Takes the closed period IdSeason back into work: its data back from
    // the archive, the cards of its dismissed employees open again, its end
    // balances carried into the later periods once more.
    bool ReopenSeason();
    // Deletes the working data of the period IdSeason (state 0 or 1); with
    // OnlyManual the rows made by personnel orders stay. The period is
    // "Создан" again when none of its cards is left.
    bool ClearSeason(bool OnlyManual = true);
    // Deletes every period ending on or before Date with its data, wherever
    // they lie, and the days off up to that date.
    bool ClearDataBeforeDate(TDateTime Date);

    // The data movers of the operations, inside their transaction; the
    // prefix names the tables: "" the working ones, "Arc" the archive.
    // Copies the period's rows with new ids from the destination's
    // generators and their links following them; nothing when the
    // destination holds rows of the period already.
    bool CopySeasonData(const std::string& SourcePrefix, const std::string& DestPrefix, std::string& ErrorText);
    // Deletes the period's rows; OnlyManual keeps the rows made by
    // personnel orders (and their cards and the documents they refer to),
    // WithNorms takes the period's work-time norms too.
    bool DeleteSeasonData(std::string& ErrorText, const std::string& Prefix, bool OnlyManual, bool WithNorms);
    // Whether ArcTable has every column of Table but those of SkipFields
    // ("A,B").
    bool CheckArchiveFields(const std::string& Table, const std::string& ArcTable, std::string& ErrorText,
                            const std::string& SkipFields);
    // Carries the end balances of the period's cards into the cards of the
    // same employees in the later periods, period after period; closed
    // ones pass the balance on unwritten. Sign 1 (closing) writes the cards
    // whose opening balance differs, -1 (reopening) every later open card
    // of those employees; a written card is marked not calculated.
    bool RecalcLaterBalances(int Sign, std::string& ErrorText);
    // Gives the cards of the employees dismissed within the period Status.
    bool SetDismissedEmployeesStatus(int Status, std::string& ErrorText);
    // Deletes the days off up to Date.
    bool DeleteOffWorkDays(std::string& ErrorText, TDateTime Date);

    // Whether the last operation reported its outcome to the user itself.
    bool Reported() const { return reported_; }

    // The period's row (false when there is none of Status >= 0).
    bool ReadSeason(int Id, TSeasonRow& Row);
    // The id of the claim of a period in ProcessesList.
    static int ProcessIdOf(int IdSeason);

    Variant ScriptObject() override;
    TShopSalary& Salary() const { return salary_; }

private:
    // The texts of an operation's frame.
    struct FrameTexts {
        const char *Caption, *ErrorLine, *LogTitle, *Success, *Failure;
    };
    // The frame of an operation on IdSeason: the row read and checked in
    // Mode, the period claimed, Work in one transaction committed when it
    // succeeds (it may change the success text), the log and the message.
    static const FrameTexts& TextsOf(int Mode);
    // The operation's row of the action log, with its error list.
    void writeLog(const FrameTexts& Texts, std::vector<std::string>& Errors);
    bool runOperation(const FrameTexts& Texts, int Mode,
                      const std::function<bool(const TSeasonRow&, const std::function<void(const std::string&)>&,
                                               std::string&)>& Work);
    // A script of the operation (0: none); false when it failed or left
    // ErrorMessage.
    bool runScript(int Id, const std::string& Line, const std::function<void(const std::string&)>& Progress);

    // Under the claim of IdSeason, in its transaction: the period's row
    // read again and locked, and what PrepareOperation checked for Mode
    // checked again on it. False with ErrorMessage.
    bool lockUnderClaim(int Mode, TSeasonRow& Row);
    // The claims of later periods that the carry-over of balances took for
    // its writes: held until the transaction that wrote them ended.
    std::vector<int> laterClaims_;
    void releaseLaterClaims();
    struct LaterClaims {
        TSalarySeasons& Seasons;
        ~LaterClaims() { Seasons.releaseLaterClaims(); }
    };

    TShopSalary& salary_;
    bool reported_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The service of the module object, null without one.
TSalarySeasons* SalarySeasonsOf(TShopSalary& Salary);

// Every write into a pay period reads the period's state again, its row
// locked, in the transaction that writes (core/data/LockedState.h), before
// it writes: the period is "В работе". The row stays locked until that
// transaction ends, so a closing cannot begin meanwhile, and a write that
// comes while the period is closed or calculated waits a few seconds and is
// refused. Raises TStateRefused with Refusal (empty: "Для изменения данных
// статус периода "<name>" должен быть <В работе>") when the period is not
// open, and std::logic_error outside Conn's global transaction. Gives the
// period's row: SeasonState, Status, Name, IsInArchive.
TSelectedRows RequireSeasonOpen(TqxSqlConnection& Conn, int IdSeason, const std::string& Refusal = {});
// The same for the writes that a period still being built takes too (its
// opening, its documents): the period is not closed ("Создан" or "В
// работе"); the default text is "Период <name> закрыт. Изменение данных
// запрещено".
TSelectedRows RequireSeasonNotClosed(TqxSqlConnection& Conn, int IdSeason, const std::string& Refusal = {});
// RequireSeasonOpen for the period of a personal account
// (sl_EmpKartBySeason.Id); an account that is gone (its period closed into
// the archive, or deleted) is refused too.
TSelectedRows RequireAccountSeasonOpen(TqxSqlConnection& Conn, int IdEmpKartBySeason, const std::string& Refusal = {});
// The row of the period IdSeason as the writes and the period's own
// operations lock it: SeasonState, Status, Name, IsInArchive; Allows and
// Refusal are the caller's.
TLockedState SeasonStateRow(int IdSeason);

// Puts the script class TSalarySeasons into the salary classes.
void RegisterSalarySeasonsScriptClass();
