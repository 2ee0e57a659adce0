#pragma once

// The personal-accounts service of the salary section: the settings of the
// personal accounts and the card index, and what the payroll needs of them:
// the card index of a pay period with its balances, standing accruals and
// time-sheet rows, the standing deductions of payment obligations, the
// buffer of rows made by personnel orders, the standing accruals a pay
// category or staff unit prescribes, the deletion of an employee card, and
// length of service with its percent scales.
//
//   auto* pa = salary.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
//   TSeasonKartIndexOptions options;
//   if (!pa->CreateSeasonKartIndex(IdSeason, DivisionList, error, options, DateBegin, DateEnd)) ...

#include "platform/db/Value.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/payroll/ShopSalary.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {
class LocalDatabase;
}

class TSalaryPersonalAccounts : public TSalaryAccountsService {
public:
    // Reads the settings (the module object has made the salary group the
    // group of new settings) and puts five of them into its cache.
    explicit TSalaryPersonalAccounts(TShopSalary& Salary);

    // Where a card's standing accruals come from: 0 nowhere, 1 its pay
    // category, 2 its staff unit; -1 until ReadWhereConstIOList read it.
    int WhereConstIOList = -1;
    // Reads the setting once (the salary group is the group of new settings
    // meanwhile).
    void ReadWhereConstIOList();

    bool CreateSeasonKartIndex(int IdSeason, std::string_view DivisionList, std::string& ErrorText,
                               TSeasonKartIndexOptions& Options, TDateTime DateBegin, TDateTime DateEnd) override;
    bool MakeConstIOFromPayOrders(int IdSeason, std::string& ErrorText, TDateTime DateBegin,
                                  TDateTime DateEnd) override;
    bool WriteBufferToAccounts(int IdSeason, std::string_view DivisionList, TDateTime DateBegin, TDateTime DateEnd,
                               std::string& ErrorText) override;
    bool MoveOrderRowsToBuffer(int IdSeason, std::string& ErrorText) override;
    bool MakeConstIOListByKart(int IdEmployeeKart, int IdPayCategory, int IdStaff, bool AskAboutAdd,
                               std::string& ErrorText) override;
    bool DeleteEmployeeKart(int IdEmployeeKart, int IdRights, std::string& ErrorText, bool AskUser,
                            std::vector<std::string> Exceptions, std::string_view Note) override;
    int GetExperience(int IdEmployee, int IdExperience, TDateTime Dat) override;
    double GetPercentByExperience(int IdExpScale, int Experience) override;
    Currency GetPercentByScale(int IdExpScale, int IdExperience, int IdEmployee, TDateTime Dat) override;
    void ClearExperienceCache() override { scales_.clear(); }
    // Months of one service record: Experience, plus Increase times the
    // calendar months from DateBegin to DateEnd (days as thirtieths of a
    // month, to four decimals); Experience alone without a DateBegin.
    static Currency CalcExperiencePeriod(int Experience, int Increase, TDateTime DateBegin, TDateTime DateEnd);

    // The guard of rows that belong to a source (a personnel order, another
    // source of sl_PARecordSource): true for a row without one, Reason
    // untouched; else false with "Операция запрещена. ..." and the source,
    // shown as a warning when asked.
    bool CheckRecordSource(int IdPersonalAccount, int IdRecordSource, std::string& Reason, bool ShowWarning);
    bool CheckRecordSourceWarn(int IdPersonalAccount, int IdRecordSource);
    // The source of a row: "<order type> номер <N> от dd.mm.yyyy" for an
    // other order (1), the source's name otherwise; empty when not found.
    void GetRecordSourceText(int IdPersonalAccount, int IdRecordSource, std::string& Text);

    // The openers of the windows. A list without a period (0) takes the
    // open one (the documents: of any division; the accounts: of the
    // division), or the one chosen among all but "Создан" periods
    // (SelectAndShowIODocuments); none found says "Не найден открытый
    // период для обработки", a cancelled choice nothing. True when the
    // window was asked.
    bool ShowIODocuments(int IdSeason, int IdInOutGroup, int SectionCode) override;
    bool SelectAndShowIODocuments(int IdSeason, int IdInOutGroup, int SectionCode);
    bool ShowPersonalAccounts(int IdSeason, int IdDivision, int SectionCode, bool ChangeInPlace) override;
    void ShowPersonalAccount(int IdEmpKartBySeason, bool ReadOnly, const std::string& ArcPrefix, bool ChangeInPlace);
    // A new document of the period; true on OK with its id.
    bool NewIODocument(int IdSeason, int IdInOutGroup, int SectionCode, int& NewId);
    // Nothing for a document id below 1.
    void EditIODocument(int IdSeason, int IdDocument, int IdInOutGroup, int SectionCode);
    void ViewIODocument(int IdSeason, int IdDocument, const std::string& ArcPrefix);
    // Closes an open document (Status 0 to 2, its rows to 3, each row's
    // status kept to come back on reopening) or reopens a closed one, in one
    // transaction with the action logged (5, 6); only in a period "В работе".
    // False with ErrorText on a refusal or a failure (the failure logged).
    bool CloseIODocument(int IdIODocument, int IdReestr, std::string& ErrorText);
    bool OpenIODocument(int IdIODocument, int IdReestr, std::string& ErrorText);
    // Deletes a document of a period not closed with all its rows (their
    // days and splits too) and marks their accounts not calculated, in one
    // transaction, action 3 logged; false with ErrMsg.
    bool DeleteIODocument(int IdDocument, std::string& ErrMsg, int SectionCode);
    // Calculates the personal accounts that have a row of the document;
    // refusals and the calculation's errors shown.
    void CalcByDocument(int IdDocument);
    // Called before the header's update when a document is closed or
    // reopened (a test makes it fail).
    std::function<void()> BeforeIODocumentHeader;
    void ShowTaxData(int IdEmployeeKart, int TaxType, int IdSeason, bool PrevWork) override;
    bool HasTaxData() const override;
    bool EditPABuhSchets(std::string& AccountsText, bool ReadOnly, Currency MaxSumma);
    // The correction of an account's opening balance through the input
    // form "EDITSALDO" (the constants Summa and IsSaved): a changed balance
    // moves the closing balance by the same amount and marks the account
    // not calculated. Only an account of a period "В работе" is corrected.
    void EditSaldo(int IdEmpKartBySeason);
    void ShowHolidaySchedule(int IdDivision, int SectionCode);
    void ShowEmployeeKarts(int IdDivision, int SectionCode);
    void ShowEmployeeList(int SectionCode);
    // The section dispatcher's code (a range code with its TreeTask Id1):
    // the opener of its section; false for a code that is none of them.
    bool OpenSection(int Code, int Id1) override;
    // The prefix of a period's tables ("Arc" for an archived closed one).
    std::string SeasonArcPrefix(int IdSeason);

    // The balances the cards carry into a period that begins at DateBegin:
    // employee card id = the closing balance of its latest period that
    // ended before (of the divisions, of the cards when given; any state).
    // A card without an earlier period has no entry.
    void ReadPrevSaldo(TSortedList& List, const IdList& Divisions, TDateTime DateBegin, const IdList& Karts,
                       TSalaryProgress* Progress);
    // Carries the balances into the open period again after its question:
    // an account whose carried balance changed gets it as Balance0, its
    // closing balance follows and it is to be calculated again. False when
    // declined (no reason), or with the reason ("Период должен быть со
    // статусом <В работе>" for a period missing or not open). It runs as
    // the process SALARYRECALCSALDO, which tells the reason.
    bool RecalcSaldo(int IdSeason, std::string& ErrorText);

    // ---- packets of accruals and the standing accruals of a card ------------------------
    // One accrual or deduction the entry card describes, for many cards at
    // once: into their standing accruals and into their accounts of the
    // open periods the input form chooses ("POCKETIOINPUT"). The cards are
    // the listed ones (period cards with IdSeason above 0, employee cards
    // otherwise) or every one not dismissed. Standing rows of a run are
    // written in one transaction, entries one by one through the entry
    // object; what is refused goes into the protocol (the action log) and
    // the run goes on.
    bool HasPacketIO() const override;
    void PocketIOInput(std::string_view PAIdList, int IdSeason) override;
    // The kinds chosen in their list taken out of the standing accruals and
    // out of the accounts of the chosen open periods of the same cards (an
    // empty list: every card, of IdSeason when above 0); entries of a
    // source or of a closed document stay, each a line of the protocol.
    void PocketIODelete(std::string_view PAIdList, int IdSeason) override;
    // The card's standing accruals in their list for editing, then
    // AutoAddConstIO.
    bool HasConstIOList() const override;
    void ShowConstIOList(int IdEmployeeKart) override;
    // With the setting IsAutoAddConstIO: the card's standing accruals that
    // no account has yet, valid at the start of an open period from the
    // date the form "POCKETCONSTIOINPUT" asks, into those accounts.
    void AutoAddConstIO(int IdEmployeeKart);

    // ---- the commands of the list of a period's accounts ----------------------------
    // Accounts for the employee cards the user marks among those of the
    // divisions that have none in the open period; what was refused or
    // failed is shown.
    void AddSelectedKarts(std::string_view DivisionList, int IdSeason);
    // Deletes an account of an open period with its rows after its checks
    // and question, in one transaction; a reference left to it takes all
    // back. False when refused, declined or failed (shown, but the "Нет").
    bool DeletePersonalAccount(int IdEmpKartBySeason);
    // The schedule and rates of the cards into the accounts listed ("5,7,"),
    // in one transaction, a line of the action log under SectionCode per
    // account changed; "Обновлено n из m" at the end. False for an empty
    // list or a failure (the reason in ErrorText).
    bool UpdateDataFromKart(std::string_view IdList, int SectionCode, std::string& ErrorText);

    // An entry of an account as the window read it: the stored columns a
    // save writes back, by name, and the text of its splits (as BuhTexts
    // gives it; empty without).
    struct TEntryRead {
        std::map<std::string, qx::db::Value> Columns;
        std::string Splits;
        // Its day lines as read (with sheets by days).
        std::vector<std::string> Days;
    };
    using TEntriesRead = std::map<int, TEntryRead>;

    // The local table of one account's rows ("slpa_" + the time stamp, the
    // user and a counter), made empty in Db; raises when it cannot be made.
    std::string CreatePALocalTable(qx::db::LocalDatabase& Db);
    // Appends the rows of the account (of the working tables, or of the
    // "Arc" ones; kinds, columns and accounts always of the working ones) to
    // the local table. With sheets by days DayLists gets every day of each
    // row ("dd.mm.yyyy", "N…", "O…" = hours); with bookkeeping accounts
    // BuhTexts gets, by row id, "IdBuhSchet,IdBuhAnalit,Percent,Summa,Id,
    // Schet,Analit;" for each of its splits. The entries appended, as read,
    // for the save.
    TEntriesRead ReadPersonalAccount(int IdEmpKartBySeason, qx::db::LocalDatabase& Db, const std::string& TableName,
                                     std::map<int, std::vector<std::string>>* DayLists, TSortedList* BuhTexts,
                                     const std::string& ArcPrefix);

    // Makes the account's stored entries those of the local table, in one
    // transaction, against the entries the window read (Read): a read entry
    // the window dropped goes, a new one is added, one whose values or
    // splits the window changed is written; a read entry the window left as
    // it was is not written, so that what another workstation wrote to it
    // since (a document's sum, its closing) stands. An entry the window
    // changed or dropped must still be stored as read, else nothing is
    // written and the reason says the entry was changed elsewhere. The
    // splits of an entry without its own account are those of its text in
    // SplitTexts (by id), an entry with its own loses them; with sheets by
    // days the days of the entries still stored become those of DayLists
    // (days by the schedule's day cache). An account whose entries changed
    // is to be calculated again. False with the reason (nothing written).
    bool WritePersonalAccount(int IdEmpKartBySeason, int IdWTNorm, qx::db::LocalDatabase& Db,
                              const std::string& TableName, const TEntriesRead& Read, const TSortedList& SplitTexts,
                              const std::map<int, std::vector<std::string>>& DayLists, const TSortedList& NormDayCache,
                              std::string& ErrorText);
    // The splits of an entry: its rows replaced by those of the text.
    void WritePABuhSchets(int IdPersonalAccount, std::string_view Text);
    void DeletePABuhSchets(int IdPersonalAccount);

private:
    void buildKartIndex(int IdSeason, const IdList& Divisions, TSeasonKartIndexOptions& Options, TDateTime DateBegin,
                        TDateTime DateEnd, TSalaryProgress* Progress);
    // The time of a row of a sheet column between the dates by the card's
    // schedule: calendar days less holidays, working days or working hours.
    Currency scheduleTime(int IdWTNorm, bool Days, bool Calendar, TDateTime DateBegin, TDateTime DateEnd);

    TShopSalary& salary_;
    // The steps of each scale read so far: months to percent.
    std::map<int, std::map<int, double>> scales_;
};

// The sections whose windows the service opens: a single code, and the
// codes of one group of accrual kinds (ByGroup: the documents) or of one
// division, strictly between Code * 1000 and (Code + 1) * 1000.
struct TSalaryAccountsSection {
    int Code = 0;
    TSalaryAccountsWindow Window{};
    bool Ranged = false;
    bool ByGroup = false;
};
// The section of a code (a plain or a range code); null for another code.
const TSalaryAccountsSection* SalaryAccountsSection(int Code);
// Whether the window of a code's section is part of the program.
bool SalaryAccountsSectionBuilt(int Code);
