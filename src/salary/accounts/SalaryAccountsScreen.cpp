/*
 * Holds the accounts' replaceable screen and two answer hooks in function-local statics, so each
 * exists from its first use, whatever the order of start-up.
 */
#include "salary/accounts/SalaryAccountsScreen.h"

namespace {

std::unique_ptr<TSalaryAccountsScreen>& screen() {
    static std::unique_ptr<TSalaryAccountsScreen> s = std::make_unique<TSalaryAccountsScreen>();
    return s;
}

} // namespace

TSalaryAccountsScreen& SalaryAccountsScreen() { return *screen(); }

std::unique_ptr<TSalaryAccountsScreen> SetSalaryAccountsScreen(std::unique_ptr<TSalaryAccountsScreen> Screen) {
    // The old screen passes to the caller; references taken to it earlier live only as long as
    // that object.
    std::unique_ptr<TSalaryAccountsScreen> previous = std::move(screen());
    screen() = Screen ? std::move(Screen) : std::make_unique<TSalaryAccountsScreen>();
    return previous;
}

TSalarySeasonSelector& SalarySeasonSelector() {
    static TSalarySeasonSelector f;
    return f;
}

TSalaryOrderTypeName& SalaryOrderTypeName() {
    static TSalaryOrderTypeName f;
    return f;
}
