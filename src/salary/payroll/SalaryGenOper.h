#pragma once

// The postings of a pay period: every row of the period's personal accounts
// becomes bookkeeping entries, by the default rule (an accrual: debit the
// row's account, credit the main corresponding account; a deduction the
// other way round) or by the posting script of its kind, which describes
// each entry through the BUH_ properties of the object "SalaryGenOper" and
// calls AddProvodka. Equal entries are merged into one of their sum; the
// entries are checked against the books, the chart and the dates of
// actuality, written with the number "ЗАРПЛАТА" and tied to the period, so
// that the next generation of the period replaces them. A generation is one
// transaction under the period's claim; its protocol goes to the action log.
//
//   gen.SetSeason(idSeason);
//   if (!gen.GenOper(true)) ...   // the user saw why

#include "bookkeeping/BuhOper.h"
#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"
#include "salary/payroll/ShopSalary.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TSalaryGenOper : public TSalaryService {
public:
    explicit TSalaryGenOper(TShopSalary& Salary);
    ~TSalaryGenOper() override;

    // Settings of "СЧЕТА И ПРОВОДКИ".
    int IdScriptSection = 0, IdCorrBuhSchet = 0, IdScriptBefore = 0, IdScriptAfter = 0, IdScriptDocument = 0;
    bool WriteZeroRecord = false, CanGOByClosedSeason = false;

    // The current period.
    int IdSeason = 0, SeasonState = 0;
    TDateTime DateBegin, DateEnd;
    std::string SeasonName;
    // Set by a script to report (and, in the scripts before and after, to
    // stop) the generation.
    std::string ErrorMessage;

    // The entry being described.
    TDateTime BUH_DateDoc, BUH_DateOper;
    std::string BUH_DtSchet, BUH_KtSchet, BUH_DtCode, BUH_KtCode, BUH_Prim;
    int BUH_IdDtSchet = 0, BUH_IdKtSchet = 0, BUH_IdDtCode = 0, BUH_IdKtCode = 0, BUH_IdBook = 0, Buh_IdMain = 0;
    Currency BUH_Summa;
    // The split accounts of the current row ("account,analytic,sum" lines)
    // when it has no account of its own.
    std::vector<std::string> BUH_SchetList;

    // The current row of the personal accounts.
    int IdPersonalAccount = 0, IdInOut = 0, IdBuhSchet = 0, IdBuhAnalit = 0, IdEmployee = 0, IdEmpKartBySeason = 0,
        IdEmployeeKart = 0, Emp_IdDivision = 0, Emp_IdPost = 0, Emp_IdWCategory = 0, Emp_IdWTNorm = 0,
        Emp_IdPayCategory = 0, Emp_IdWorkerStatus = 0, Emp_IdBuhSchet = 0, Emp_IdBuhAnalit = 0, IO_IdBuhSchet = 0,
        IO_IdBuhAnalit = 0;
    Currency Summa, Percent, EndSum;
    std::string Type_IO, IO_Code, IO_Name;

    // The protocol of the last generation.
    std::vector<std::string> Errors;

    // Makes the period current (its row read when it changes).
    void SetSeason(int Id);
    // Generates the entries of the current period; a period not "В работе"
    // is refused with OnlyWorkingSeason, else asked about. True when the
    // entries were written.
    bool GenOper(bool OnlyWorkingSeason);
    // The generation as the lists of the personal accounts start it.
    bool GenerateOperations(bool OnlyWorkingSeason) { return GenOper(OnlyWorkingSeason); }
    // Adds the entry described (codes resolved to ids; an entry equal to one
    // in the buffer adds its sum to it) and clears the description.
    void AddProvodka();
    void ClearProvodka();
    // The remark as the buffer keeps it: "=" becomes "-", ";" becomes ",".
    static std::string CleanRemark(std::string Text);

    // An entry of the buffer; Key joins its nine fields by ";" (the ids,
    // the dates as "dd.mm.yyyy" and the remark), which equal entries share.
    struct TEntry {
        std::string Key;
        int DtSchet = 0, DtAnalitic = 0, KtSchet = 0, KtAnalitic = 0, IdBook = 0, IdMain = 0;
        TDateTime DateDoc, DateOper;
        std::string Remark;
        Currency Summa;
    };
    // The buffer of the generation running, in the order the entries came.
    const std::vector<TEntry>& Entries() const { return entries_; }

    // Whether the last generation reported its outcome to the user itself.
    bool Reported() const { return reported_; }
    void ForgetReported() { reported_ = false; }
    // Called before the entries are written (tests make it fail).
    std::function<void()> BeforeWrite;

    Variant ScriptObject() override;

private:
    void readSettings();
    void loadAccounts();
    void clearBuffer();
    bool deleteOldPostings();
    void resolveCodes();
    int bookByDivision();
    void checkPostings();
    // The book's date of actuality, read once a run in the generation's
    // transaction with the book's row locked, as the closing of the books
    // locks it: entries are never written into a period that a closing
    // takes meanwhile.
    TDateTime lockedBookDate(int IdBook);
    int writePostings();
    std::string accountCode(int Id) const;

    TShopSalary& salary_;
    std::unique_ptr<TSalaryProgress> progress_;
    std::vector<TEntry> entries_;
    std::unordered_map<std::string, size_t> entryIndex_;
    // What AddProvodka changed while the current row ran: the entry and its
    // sum before (an entry it added has no sum before).
    struct TUndo {
        size_t Entry;
        bool Added;
        Currency Before;
    };
    std::vector<TUndo> rowUndo_;
    bool inGeneration_ = false;
    std::map<int, int> booksByDivision_;
    std::unordered_map<int, std::string> accountCodes_;
    std::unordered_map<std::string, int> accountIds_;
    std::unordered_map<int, int> accountAnalitic_;
    std::unordered_map<int, bool> accountOpen_;
    TLockedBookDates lockedBookDates_;
    std::map<std::pair<int, std::string>, int> analiticIds_;
    bool reported_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The postings of the module object, null without them.
TSalaryGenOper* SalaryGenOperOf(TShopSalary& Salary);

// Puts the script class TSalaryGenOper's properties and methods into the
// salary classes.
void RegisterSalaryGenOperScriptClass();
