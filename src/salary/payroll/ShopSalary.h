#pragma once

// The salary module object: the business object's member ShopSalary, made
// anew at every load of the common settings. It finds the settings group
// "Управление персоналом" (which only the salary installer creates), files
// the settings it and its services create under that group, keeps a cache of
// salary settings for scripts and report functions, makes the salary
// services the settings ask for and publishes them to scripts by name.
// Without the group it holds no services and reads no settings.
//
//   if (TShopSalary* s = ShopSalary(*MainShop)) value = s->GetSettingValue("IsSeasonByDivision");
//
// The services come from the modules that build them: each installs the
// factory of its kind (SalaryServiceFactory); a kind without one is absent.

#include "core/data/IdList.h"
#include "core/data/SortedList.h"
#include "core/data/Variant.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TShop;
class TcsCommonSetting;
class TShopSalary;

// A salary service owned by the module object. It reads its own settings in
// its constructor (filed under the salary group) and may put some of them
// into the module object's settings cache.
class TSalaryService {
public:
    virtual ~TSalaryService() = default;
    // The object scripts reach under the service's published name; nil when
    // it has none.
    virtual Variant ScriptObject() { return Variant::nil(); }
};

// What a period's card index is built for: the opening of a period takes
// every card employed in it; adding cards to an open period takes the chosen
// ones and leaves the rest alone.
struct TSeasonKartIndexOptions {
    // The cards the period has stay as they are; standing-accrual and
    // time-sheet rows go only to the cards this run adds.
    bool OnlyNew = false;
    // Only these employee cards, whatever their employment dates (empty:
    // the cards employed in the period).
    IdList Karts{};
    // Set by the builder: the cards it added.
    int Count = 0;
};

// The personal-accounts service as the module object, the pay periods, the
// personnel orders and the calculation ask it. Its builders run in the
// caller's global transaction (or a transaction of their own when there is
// none), raise nothing and answer false with the reason.
class TSalaryAccountsService : public TSalaryService {
public:
    // Its settings, read when it is made.
    int AutoChangeKartData = 1;
    bool ReadChangeStaffOrder = true;
    std::string IdIOSumGiven, IdExpScaleSickList;
    int IdMainWStatus = 0;
    int TNumLength = 10;
    bool IsLastWorkInDism = true;
    bool UseBuhSchet = true, UseBuhSchetInKart = true;
    std::string BuhSchetList;

    // The period's card index: a card of the period for every employee card
    // of the divisions (all for an empty list) employed between the dates,
    // its opening balance carried from the card's latest earlier period, a
    // row for each of its standing accruals and deductions and, when the
    // pay periods say so, its working days and hours from its schedule. An
    // open period built again keeps its cards and their rows: missing cards
    // and rows are added, rates and balances brought up to date.
    virtual bool CreateSeasonKartIndex(int IdSeason, std::string_view DivisionList, std::string& ErrorText,
                                       TSeasonKartIndexOptions& Options, TDateTime DateBegin, TDateTime DateEnd) = 0;
    // The standing deductions of the payment obligations in force for the
    // whole period, for the employees' working cards.
    virtual bool MakeConstIOFromPayOrders(int IdSeason, std::string& ErrorText, TDateTime DateBegin,
                                          TDateTime DateEnd) = 0;
    // The buffered rows dated in the period (of the divisions' cards) into
    // the period's personal accounts; a card without an account gets one.
    virtual bool WriteBufferToAccounts(int IdSeason, std::string_view DivisionList, TDateTime DateBegin,
                                       TDateTime DateEnd, std::string& ErrorText) = 0;
    // The period's rows made by posted other personnel orders back into the
    // buffer, dated by the period's first day.
    virtual bool MoveOrderRowsToBuffer(int IdSeason, std::string& ErrorText) = 0;
    // Adds the standing accruals and deductions of the card's pay category
    // or staff unit that the card lacks; false with the reason.
    virtual bool MakeConstIOListByKart(int IdEmployeeKart, int IdPayCategory, int IdStaff, bool AskAboutAdd,
                                       std::string& ErrorText) = 0;
    // Deletes an employee card that nothing but Exceptions refers to (lines
    // "table,field" or "table,field,id"); with "sl_ConstInOutList,
    // IdEmployeeKart" among them its standing accruals go with it. False
    // with the referring records (or nothing, when the user said no).
    virtual bool DeleteEmployeeKart(int IdEmployeeKart, int IdRights, std::string& ErrorText, bool AskUser,
                                    std::vector<std::string> Exceptions, std::string_view Note) = 0;
    // Whole months of service of a kind at a date.
    virtual int GetExperience(int IdEmployee, int IdExperience, TDateTime Dat) = 0;
    // The percent of a scale for so many months (0 below its first step).
    virtual double GetPercentByExperience(int IdExpScale, int Experience) = 0;
    // The scale's percent for the employee's service at the date (the kind
    // of the scale when IdExperience is not above 0); 0 without a scale.
    virtual Currency GetPercentByScale(int IdExpScale, int IdExperience, int IdEmployee, TDateTime Dat) = 0;
    // The employee whose account the running payroll calculation computes
    // (0: none runs); the script function GetExperience counts his service.
    int CalcIdEmployee = 0;
    // Forgets the scales read so far (a calculation of a period reads them
    // afresh).
    virtual void ClearExperienceCache() = 0;
    // The window of a section code of the accounts (a range code with its
    // TreeTask Id1); false for a code that is none of them.
    virtual bool OpenSection(int Code, int Id1) {
        (void)Code, (void)Id1;
        return false;
    }
    // The list of a period's personal accounts (0: the open period of the
    // division); false when no window was asked.
    virtual bool ShowPersonalAccounts(int IdSeason, int IdDivision, int SectionCode, bool ChangeInPlace) {
        (void)IdSeason, (void)IdDivision, (void)SectionCode, (void)ChangeInPlace;
        return false;
    }
    // The tax data window of an employee card (TaxType 1 income tax, 2
    // social tax; of a period, 0 none; of the previous place of work), and
    // whether the program has it.
    virtual bool HasTaxData() const { return false; }
    virtual void ShowTaxData(int IdEmployeeKart, int TaxType, int IdSeason, bool PrevWork) {
        (void)IdEmployeeKart, (void)TaxType, (void)IdSeason, (void)PrevWork;
    }
    // The register of a period's documents of accruals and deductions (of
    // one group of kinds, 0 all); false when no window was asked.
    virtual bool ShowIODocuments(int IdSeason, int IdInOutGroup, int SectionCode) {
        (void)IdSeason, (void)IdInOutGroup, (void)SectionCode;
        return false;
    }
};

// One day of a time sheet kept by days, as a report puts it into the sheet
// open on screen.
struct TTimeSheetDay {
    TDateTime Date;
    std::string Letter;
    double NHour = 0, NDay = 0, NHourNight = 0, NHourOutWork = 0;
    int IdSheetColumn = 0, IdInOut = 0;
};
// The time sheet by days open on screen: its window installs the writer
// while it is shown and takes it away when it closes (empty: none is open).
using TTimeSheetDayWriter = std::function<void(const TTimeSheetDay& Day)>;
TTimeSheetDayWriter& OpenTimeSheetByDays();

// The time-sheet service as the pay periods and the calculation ask it.
class TSalaryTimeSheetService : public TSalaryService {
public:
    // Its settings, read when it is made.
    bool IsSheetByDays = false;
    // Time sheets of periods that begin on or after it are kept by days.
    TDateTime DatSaveSheetByDays = TDateTime::fromDate(3000, 1, 1);
    int WorkDaySheetColumn = 0, WorkHourSheetColumn = 0;
    bool LetChangeTimeInCalc = false;

    // Whether the time sheet of a period that begins then is kept by days.
    bool KeptByDays(TDateTime DateBegin) const { return IsSheetByDays && DatSaveSheetByDays <= DateBegin; }
    // The period's totals of the schedules from their days, and the period's
    // first and last working day; false (writing nothing) when the sheet of
    // the period is not kept by days, or with the reason of a failure.
    virtual bool CalcWTNormContents(int IdSeason, TDateTime DateBegin, TDateTime DateEnd,
                                     std::string& ErrorText) = 0;
    // Days (hours) worked between the dates: from the sheet by days of the
    // rows of RowIdList when the sheet is kept by days from DateBegin,
    // else the working days (hours) of the schedule; 0 without both dates.
    virtual Currency GetWorkDays(int IdWTNorm, std::string_view RowIdList, TDateTime DateBegin,
                                 TDateTime DateEnd) = 0;
    virtual Currency GetWorkHours(int IdWTNorm, std::string_view RowIdList, TDateTime DateBegin,
                                  TDateTime DateEnd) = 0;
    // The schedule's holidays between the dates.
    virtual Currency GetHolidayCount(int IdWTNorm, TDateTime DateBegin, TDateTime DateEnd) = 0;
    // Puts one day into the time sheet by days open on screen; without one
    // warns "Не найдено активной формы табеля" and answers false.
    static bool SetTimeInSheet(const TTimeSheetDay& Day);
    // The list of the days off and holidays of the schedules.
    virtual void ShowOffWorkDays() {}
    // The time sheet by sheet columns of a period (0: the open one of the
    // division); true when a window was opened.
    virtual bool ShowWorkTimeSheet(int IdSeason, int IdDivision, bool IsReadOnly, const std::string& TablePrefix) {
        (void)IdSeason, (void)IdDivision, (void)IsReadOnly, (void)TablePrefix;
        return false;
    }
    // The time sheet by days of a period (0: the open one of the division);
    // true when a window was opened.
    virtual bool ShowWorkTimeSheetByDay(int IdSeason, int IdDivision, bool IsReadOnly, const std::string& TablePrefix) {
        (void)IdSeason, (void)IdDivision, (void)IsReadOnly, (void)TablePrefix;
        return false;
    }
};

// The personnel-orders service as the module object asks it.
class TSalaryOrdersService : public TSalaryService {
public:
    // The staff schedule in use (its own setting): 0 none.
    virtual int UseStaff() const = 0;
    // Whether a row of an order table may be deleted.
    virtual bool CanDeleteRecord(const std::string& TableName, int Id) = 0;
};

// The services in the order the module object makes them.
enum class TSalaryServiceKind {
    PersonalAccounts,
    Calculation,
    WorkTimeSheet,
    Seasons,
    GenOper,
    PersonalOrders,
    Staffs,
};
inline constexpr size_t kSalaryServiceKinds = 7;

using TSalaryServiceFactory = std::function<std::unique_ptr<TSalaryService>(TShopSalary& Salary)>;
// The factory a service's module installs for its kind (empty: the service
// is not part of the program).
TSalaryServiceFactory& SalaryServiceFactory(TSalaryServiceKind Kind);

// The progress window of a salary operation: a line per step.
class TSalaryProgress {
public:
    virtual ~TSalaryProgress() = default;
    virtual void Line(const std::string& Text) = 0;
    // Done of Total, shown in the message Format ("%D из %D").
    virtual void Step(int Done, int Total, const std::string& Format) {
        (void)Done, (void)Total, (void)Format;
    }
};

// A pay period offered in the period chooser.
struct TSeasonChoice {
    int Id = 0;
    std::string Name, Prim;
};

// The windows the module object opens; the salary windows module installs
// them. Without them nothing is shown.
class TSalaryScreen {
public:
    virtual ~TSalaryScreen() = default;
    // The chooser "Выберите период для обработки": the id chosen, -1 when
    // the choice is cancelled.
    virtual int ChooseSeason(const std::vector<TSeasonChoice>& Rows) {
        (void)Rows;
        return -1;
    }
    // The progress window of an operation (null: none is shown).
    virtual std::unique_ptr<TSalaryProgress> StartProgress(const std::string& Caption) {
        (void)Caption;
        return nullptr;
    }
    // The work-time norms of a period (the script constant IdSeason is set).
    virtual void ShowWTNormContents(TShopSalary& Salary, int IdSeason) {
        (void)Salary;
        (void)IdSeason;
    }
    // The privileges of employees (ids each followed by ",") or of the
    // employees of divisions, for input.
    virtual void ShowEmployeePrivileges(TShopSalary& Salary, std::string_view DivisionList,
                                        std::string_view EmployeeList) {
        (void)Salary;
        (void)DivisionList;
        (void)EmployeeList;
    }
    // The accrual base editor of a type ("+" accruals, "-" deductions), modal.
    virtual void ShowIOTableIn(TShopSalary& Salary, const std::string& TypeIO) {
        (void)Salary;
        (void)TypeIO;
    }
};
TSalaryScreen& SalaryScreen();
// The privileges input grid, installed by the accounts' windows (empty: the
// screen's own list of the employees' privileges is shown).
using TSalaryPrivilegeInput = std::function<void(std::string_view DivisionList, std::string_view EmployeeList)>;
TSalaryPrivilegeInput& SalaryPrivilegeInput();
// Installs Screen (null: the default that shows nothing); answers the one it replaces.
std::unique_ptr<TSalaryScreen> SetSalaryScreen(std::unique_ptr<TSalaryScreen> Screen);

class TShopSalary {
public:
    explicit TShopSalary(TShop& Shop);
    ~TShopSalary();
    TShopSalary(const TShopSalary&) = delete;
    TShopSalary& operator=(const TShopSalary&) = delete;

    // Made anew by every load of the settings: the services, the cache and
    // the published objects of the last load go, the group is looked up
    // again and the module object is built as at its creation. An error of
    // a service or a setting leaves the store's group and the script
    // engine's owner mark reset, and reaches the caller.
    void ReadSettings(TcsCommonSetting& Settings);

    std::string SettingGroupName = "Управление персоналом";
    int IdSettingGroup = 0;
    bool IsSeasonByDivision = false;
    int UseOrders = 0;
    // The print-form sections of the salary windows (ListReports ids).
    int IdReportWTSheet = 0, IdReportPA = 0, IdReportPAList = 0, IdReportIODoc = 0, IdReportIODocList = 0;

    // The service of a kind, null when absent.
    TSalaryService* Service(TSalaryServiceKind Kind) const { return services_[size_t(Kind)].get(); }
    template <class T>
    T* Service(TSalaryServiceKind Kind) const {
        return dynamic_cast<T*>(Service(Kind));
    }
    // The names published to scripts by the last load, in their order.
    const std::vector<std::string>& PublishedObjects() const { return published_; }
    // Salary settings by name (case ignored); flags "1" or "0", ids as text.
    TSortedList SettingsCache;

    // The id of the group; 0 when there is none (looked up again next time).
    int GetIdSettingGroup();
    // A salary setting: the cached text, else the stored value of the group
    // (a flag as "1" or "0"), kept for the module object's life; "" when
    // the group has no such setting or there is no group.
    std::string GetSettingValue(std::string_view VarName);
    // A report setting of the group, never cached; "" when there is none.
    std::string GetReportSettingValue(std::string_view VarName);
    // The distinct employees with a card in the periods (a comma list of
    // ids), limited by the settings' accruals and time-sheet columns and by
    // Condition (an SQL condition of a report: one condition, run read-only;
    // a text with ";" or a comment gives 0 and an error in the log). 0 for
    // an empty list and without the salary group.
    int GetWorkerCount(std::string_view SeasonList, std::string_view Condition);
    // Whether a row of a user-defined table may be deleted: the order tables
    // ask the orders service (when there is none, they may); the rest may.
    bool CanDeleteRecord(std::string_view TableName, int Id);
    // The work-time norms of a pay period (nothing for 0 or less).
    void ShowWTNormContents(int IdSeason);
    // The privileges input window for the employees of EmployeeList or of
    // the divisions of DivisionList (lists of ids each followed by ",").
    void ShowEmployeePrivileges(std::string_view DivisionList, std::string_view EmployeeList);
    // The editor of the accrual bases of a type: "+" accruals, "-" deductions.
    void ShowIOTableIn(const std::string& TypeIO);

    TShop& Shop() const { return shop_; }

private:
    void clear();
    void build(TcsCommonSetting& Settings);
    void publish();

    TShop& shop_;
    std::array<std::unique_ptr<TSalaryService>, kSalaryServiceKinds> services_;
    std::vector<std::string> published_;
};

// The module object of the business object (made when it is first asked).
TShopSalary* ShopSalary(TShop& Shop);

// The query of GetWorkerCount for period, accrual and time-sheet column ids
// and a report's condition, its parameters named S0.., I0.., C0...
std::string WorkerCountSql(size_t Seasons, size_t InOuts, size_t SheetColumns, std::string_view Condition);
