#pragma once

// The windows the personal-accounts service opens, and the two answers it
// asks of its neighbours: the pay period a list is opened for and the name
// of a personnel order's type. The windows module of the accounts installs
// its windows into the screen hook as they are built; a window not there yet
// is one whose section stays hidden (Has answers false) and whose opener
// shows nothing. The pay periods and the personnel orders install their
// answers when the program has them.
//
//   SetSalaryAccountsScreen(std::make_unique<MyWindows>());
//   SalarySeasonSelector() = [](TShopSalary&, int IdDivision, bool OnlyOpen) { return 12; };

#include "core/data/Currency.h"
#include "core/data/DateTime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TShopSalary;

// The windows behind the openers.
enum class TSalaryAccountsWindow {
    IODocumentList,
    IODocument,
    PersonalAccountList,
    PersonalAccount,
    TaxData,
    PABuhSchets,
    HolidaySchedule,
    EmployeeKarts,
    EmployeeList,
    WorkTimeSheet,
    WorkTimeSheetByDay,
    WTNormContents,
    WTNormContentsByDay,
    OffWorkDays,
};

// How a document window is opened: 1 view, 2 edit, 3 a new document.
enum class TIODocumentMode { View = 1, Edit = 2, New = 3 };

class TSalaryAccountsScreen {
public:
    virtual ~TSalaryAccountsScreen() = default;
    // Whether the window is part of the program.
    virtual bool Has(TSalaryAccountsWindow Window) const {
        (void)Window;
        return false;
    }
    // The documents of accruals and deductions of a period (of one group of
    // kinds, 0 all), modeless.
    virtual void ShowIODocumentList(int IdSeason, int IdInOutGroup, int SectionCode) {
        (void)IdSeason, (void)IdInOutGroup, (void)SectionCode;
    }
    // One document, modal; true on OK (NewId: the document made in New mode).
    virtual bool ShowIODocument(TIODocumentMode Mode, int IdSeason, int IdDocument, int IdInOutGroup, int SectionCode,
                                bool ReadOnly, const std::string& ArcPrefix, int& NewId) {
        (void)Mode, (void)IdSeason, (void)IdDocument, (void)IdInOutGroup, (void)SectionCode, (void)ReadOnly,
            (void)ArcPrefix, (void)NewId;
        return false;
    }
    // The personal accounts of a period, modeless.
    virtual void ShowPersonalAccountList(int IdSeason, int SectionCode, bool ChangeInPlace) {
        (void)IdSeason, (void)SectionCode, (void)ChangeInPlace;
    }
    // One personal account, modal.
    virtual void ShowPersonalAccount(int IdEmpKartBySeason, bool ReadOnly, const std::string& ArcPrefix,
                                     bool ChangeInPlace) {
        (void)IdEmpKartBySeason, (void)ReadOnly, (void)ArcPrefix, (void)ChangeInPlace;
    }
    // The tax data of a card (TaxType 1 income tax, 2 social tax), modeless.
    virtual void ShowTaxData(int IdEmployeeKart, int TaxType, int IdSeason, bool PrevWork) {
        (void)IdEmployeeKart, (void)TaxType, (void)IdSeason, (void)PrevWork;
    }
    // The split of a row over bookkeeping accounts, modal; true with the
    // edited text on OK.
    virtual bool EditPABuhSchets(std::string& AccountsText, bool ReadOnly, Currency MaxSumma) {
        (void)AccountsText, (void)ReadOnly, (void)MaxSumma;
        return false;
    }
    // A user-defined input form (a definition without rows of its own),
    // modal; it talks with its caller through the script constants.
    virtual void ShowInputForm(const std::string& TableName, int IdTypeSpr) { (void)TableName, (void)IdTypeSpr; }
    // The lists of the card index (of one division, 0 all).
    virtual void ShowHolidaySchedule(int IdDivision, int SectionCode) { (void)IdDivision, (void)SectionCode; }
    virtual void ShowEmployeeKarts(int IdDivision, int SectionCode) { (void)IdDivision, (void)SectionCode; }
    virtual void ShowEmployeeList(int SectionCode) { (void)SectionCode; }
    // The time sheets of a period (by sheet columns, by days), modeless;
    // true when shown. A sheet releases the period's lock when it closes
    // only with ReleaseLock (it took it).
    virtual bool ShowWorkTimeSheet(int IdSeason, bool ReadOnly, const std::string& TablePrefix, bool ReleaseLock) {
        (void)IdSeason, (void)ReadOnly, (void)TablePrefix, (void)ReleaseLock;
        return false;
    }
    virtual bool ShowWorkTimeSheetByDay(int IdSeason, bool ReadOnly, const std::string& TablePrefix,
                                        bool ReleaseLock) {
        (void)IdSeason, (void)ReadOnly, (void)TablePrefix, (void)ReleaseLock;
        return false;
    }
    // The schedules by periods (of the listed periods), by days, modeless.
    virtual void ShowWTNormContents(const std::string& IdSeasonList) { (void)IdSeasonList; }
    virtual void ShowWTNormContentsByDay(TDateTime DateBegin, TDateTime DateEnd) { (void)DateBegin, (void)DateEnd; }
    // The list of days off and holidays, modeless; EditByDays runs its
    // command that opens the schedules by days.
    virtual void ShowOffWorkDays(std::function<void()> EditByDays) { (void)EditByDays; }
    // The employee cards to add to a period: the list of their table with
    // the condition Filter makes of the list's alias of the table, modal,
    // its choice of the current record off; true on OK with the ids marked.
    virtual bool ChooseKarts(const std::string& Caption, const std::function<std::string(const std::string&)>& Filter,
                             std::vector<int>& Marked) {
        (void)Caption, (void)Filter, (void)Marked;
        return false;
    }
    // Asks a range of dates (both shown as given); true on OK.
    virtual bool AskPeriod(const std::string& Caption, TDateTime& DateBegin, TDateTime& DateEnd) {
        (void)Caption, (void)DateBegin, (void)DateEnd;
        return false;
    }
};

TSalaryAccountsScreen& SalaryAccountsScreen();
// Installs Screen (null: the default that has no window); answers the one it
// replaces.
std::unique_ptr<TSalaryAccountsScreen> SetSalaryAccountsScreen(std::unique_ptr<TSalaryAccountsScreen> Screen);

// The period chosen for a list: among the open periods (OnlyOpen) or those
// above "Создан", of the division (0: any); the only one directly, several
// offered for choice; -1 when the choice is cancelled, 0 when there is none.
// Empty until the pay periods install it: no period is found.
using TSalarySeasonSelector = std::function<int(TShopSalary& Salary, int IdDivision, bool OnlyOpen)>;
TSalarySeasonSelector& SalarySeasonSelector();

// The name of a personnel order type (of the other orders' register when
// OtherOrders); empty out of range. Empty until the personnel orders
// install it: the name is left out.
using TSalaryOrderTypeName = std::function<std::string(TShopSalary& Salary, int OrderType, bool OtherOrders)>;
TSalaryOrderTypeName& SalaryOrderTypeName();
