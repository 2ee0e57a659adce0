#include "salary/accounts/timesheet/WorkTimeSheetWindows.h"

#include "salary/accounts/SalaryAccountsScreen.h"

#include <memory>
#include <utility>

namespace {

// Everything the sheets do not answer goes to the screen beneath.
class SheetWindows : public TSalaryAccountsScreenOver {
public:
    using TSalaryAccountsScreenOver::TSalaryAccountsScreenOver;

    bool Has(TSalaryAccountsWindow Window) const override {
        const TWorkTimeSheetOpeners& o = WorkTimeSheetOpeners();
        if (Window == TSalaryAccountsWindow::WorkTimeSheet && o.Sheet) return true;
        if (Window == TSalaryAccountsWindow::WorkTimeSheetByDay && o.SheetByDay) return true;
        return inner_->Has(Window);
    }
    bool ShowWorkTimeSheet(int IdSeason, bool ReadOnly, const std::string& TablePrefix, bool ReleaseLock) override {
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
};

} // namespace

TWorkTimeSheetOpeners& WorkTimeSheetOpeners() {
    static TWorkTimeSheetOpeners openers;
    return openers;
}

void InstallWorkTimeSheetWindows() { OverSalaryAccountsScreen<SheetWindows>(); }
