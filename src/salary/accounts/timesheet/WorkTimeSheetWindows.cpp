/*
 * Answers requests for the two time-sheet windows with opener functions set at run time and passes
 * every other request to the accounts' screen that was installed before.
 * InstallWorkTimeSheetWindows takes that screen out of the hook, wraps it and puts the wrapper in
 * its place, so callers go on using SalaryAccountsScreen(). The openers sit in one table shared by
 * the whole program and are read at each call, so they may be set before or after the wrapping.
 * While an opener is empty, its request falls through to the wrapped screen.
 */
#include "salary/accounts/timesheet/WorkTimeSheetWindows.h"

#include "salary/accounts/SalaryAccountsScreen.h"

#include <memory>
#include <utility>

namespace {

// Everything the sheets do not answer goes to the screen it wraps.
class SheetWindows : public TSalaryAccountsScreen {
public:
    // Takes over the wrapped screen. Inner must not be null, since the forwarding methods use it
    // without a test; the installer makes a plain screen when the hook held none.
    explicit SheetWindows(std::unique_ptr<TSalaryAccountsScreen> Inner) : inner_(std::move(Inner)) {}

    bool Has(TSalaryAccountsWindow Window) const override {
        const TWorkTimeSheetOpeners& o = WorkTimeSheetOpeners();
        if (Window == TSalaryAccountsWindow::WorkTimeSheet && o.Sheet) return true;
        if (Window == TSalaryAccountsWindow::WorkTimeSheetByDay && o.SheetByDay) return true;
        return inner_->Has(Window);
    }
    bool ShowWorkTimeSheet(int IdSeason, bool ReadOnly, const std::string& TablePrefix, bool ReleaseLock) override {
        // An empty std::function tests false, and calling one would throw, so the test comes
        // before the call. The reference spares a copy of the function.
        if (const TWorkTimeSheetOpener& open = WorkTimeSheetOpeners().Sheet)
            return open(IdSeason, ReadOnly, TablePrefix, ReleaseLock);
        return inner_->ShowWorkTimeSheet(IdSeason, ReadOnly, TablePrefix, ReleaseLock);
    }
    bool ShowWorkTimeSheetByDay(int IdSeason, bool ReadOnly, const std::string& TablePrefix,
                                bool ReleaseLock) override {
        if (const TWorkTimeSheetOpener& open = WorkTimeSheetOpeners().SheetByDay)
            return open(IdSeason, ReadOnly, TablePrefix, ReleaseLock);
        return inner_->ShowWorkTimeSheetByDay(IdSeason, ReadOnly, TablePrefix, ReleaseLock);
    }

    // From here on the methods only forward. The base class can be created by itself, so the
    // compiler does not report a virtual that is not forwarded here: the base version would run
    // instead of the wrapped screen's.
    void ShowIODocumentList(int IdSeason, int IdInOutGroup, int SectionCode) override {
        inner_->ShowIODocumentList(IdSeason, IdInOutGroup, SectionCode);
    }
    bool ShowIODocument(TIODocumentMode Mode, int IdSeason, int IdDocument, int IdInOutGroup, int SectionCode,
                        bool ReadOnly, const std::string& ArcPrefix, int& NewId) override {
        return inner_->ShowIODocument(Mode, IdSeason, IdDocument, IdInOutGroup, SectionCode, ReadOnly, ArcPrefix,
                                      NewId);
    }
    void ShowPersonalAccountList(int IdSeason, int SectionCode, bool ChangeInPlace) override {
        inner_->ShowPersonalAccountList(IdSeason, SectionCode, ChangeInPlace);
    }
    void ShowPersonalAccount(int IdEmpKartBySeason, bool ReadOnly, const std::string& ArcPrefix,
                             bool ChangeInPlace) override {
        inner_->ShowPersonalAccount(IdEmpKartBySeason, ReadOnly, ArcPrefix, ChangeInPlace);
    }
    void ShowTaxData(int IdEmployeeKart, int TaxType, int IdSeason, bool PrevWork) override {
        inner_->ShowTaxData(IdEmployeeKart, TaxType, IdSeason, PrevWork);
    }
    bool EditPABuhSchets(std::string& AccountsText, bool ReadOnly, Currency MaxSumma) override {
        return inner_->EditPABuhSchets(AccountsText, ReadOnly, MaxSumma);
    }
    void ShowInputForm(const std::string& TableName, int IdTypeSpr) override {
        inner_->ShowInputForm(TableName, IdTypeSpr);
    }
    void ShowHolidaySchedule(int IdDivision, int SectionCode) override {
        inner_->ShowHolidaySchedule(IdDivision, SectionCode);
    }
    void ShowEmployeeKarts(int IdDivision, int SectionCode) override { inner_->ShowEmployeeKarts(IdDivision, SectionCode); }
    void ShowEmployeeList(int SectionCode) override { inner_->ShowEmployeeList(SectionCode); }
    void ShowWTNormContents(const std::string& IdSeasonList) override { inner_->ShowWTNormContents(IdSeasonList); }
    void ShowWTNormContentsByDay(TDateTime DateBegin, TDateTime DateEnd) override {
        inner_->ShowWTNormContentsByDay(DateBegin, DateEnd);
    }
    void ShowOffWorkDays(std::function<void()> EditByDays) override { inner_->ShowOffWorkDays(std::move(EditByDays)); }
    bool ChooseKarts(const std::string& Caption, const std::function<std::string(const std::string&)>& Filter,
                     std::vector<int>& Marked) override {
        return inner_->ChooseKarts(Caption, Filter, Marked);
    }
    bool AskPeriod(const std::string& Caption, TDateTime& DateBegin, TDateTime& DateEnd) override {
        return inner_->AskPeriod(Caption, DateBegin, DateEnd);
    }

private:
    std::unique_ptr<TSalaryAccountsScreen> inner_;
};

} // namespace

TWorkTimeSheetOpeners& WorkTimeSheetOpeners() {
    // Made on the first call, so code that sets an opener during static initialisation finds the
    // table ready.
    static TWorkTimeSheetOpeners openers;
    return openers;
}

void InstallWorkTimeSheetWindows() {
    // A second call would otherwise wrap the wrapper. Only the outermost screen is looked at, so a
    // screen put there later is wrapped in its turn.
    if (dynamic_cast<SheetWindows*>(&SalaryAccountsScreen())) return;
    std::unique_ptr<TSalaryAccountsScreen> inner = SetSalaryAccountsScreen(nullptr);
    // Gives the wrapper something to forward to when no screen was installed.
    if (!inner) inner = std::make_unique<TSalaryAccountsScreen>();
    SetSalaryAccountsScreen(std::make_unique<SheetWindows>(std::move(inner)));
}
