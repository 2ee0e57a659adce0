// The commands of the list of a period's personal accounts that change which
// accounts the period has and what they hold of the card index.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryValues.h"

#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "salary/payroll/SalarySeasons.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/User.h"

#include <exception>
#include <memory>
#include <set>
#include <vector>

using namespace salary;

namespace {

// Shared by the adding and the deleting command, which both demand SeasonState 1.
// RequireSeasonOpen gets it as well, so the late check inside the transaction refuses in the same
// words as the early one.
constexpr const char* kNotWorking = "Период должен быть со статусом <В работе>";

// The parameter name is fixed here, so Sql must refer to :IdEmpKartBySeason. An empty result
// counts as 0, which lets callers compare with 0 directly.
int countOf(const std::string& Database, const std::string& Sql, int Id) {
    const qx::db::Value v = SelectOneValue(Database, Sql, {{"IdEmpKartBySeason", qx::db::Value(Id)}});
    return v.isEmpty() ? 0 : intOf(v);
}

} // namespace

// Offers the cards that have no account in the period yet and hands the marked ones to
// CreateSeasonKartIndex. Refusals and reported errors meet in the one ShowError at the end;
// leaving the choice window returns silently, and marking nothing gives an information message
// instead.
void TSalaryPersonalAccounts::AddSelectedKarts(std::string_view DivisionList, int IdSeason) {
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    std::string error;
    const TSelectedRows season = SelectRows(database, "select * from sl_SeasonList where Id = :Id",
                                            {{"Id", qx::db::Value(IdSeason)}});
    // A period that is not found and one in another state get the same refusal, and the choice
    // window is not opened for either.
    if (season.Empty() || intOf(season.Field(0, "SeasonState")) != 1) {
        error = kNotWorking;
    } else {
        // The divisions as numbers: the condition holds no text of the list.
        std::string divisions;
        // Ids 3 and 5 give "3,5", which becomes "IdDivision in (3,5)" below. Without ids the
        // string stays empty and the filter sets no limit by division.
        const IdList parsed = IdList::Parse(DivisionList);
        for (int64_t id : parsed.Ids())
            divisions += (divisions.empty() ? "" : ",") + std::to_string(id);
        const std::string season_ = std::to_string(IdSeason);
        std::vector<int> marked;
        const bool ok = SalaryAccountsScreen().ChooseKarts(
            "Ввод карточек сотрудников в лицевой счет",
            [&](const std::string& Alias) {
                // The alias arrives with the call, so the condition can only be put together here.
                // The correlated count must be 0, which hides cards that already have an account
                // in this period and so keeps a card from being offered twice; cards with a
                // negative Status are hidden too.
                std::string filter = Alias + ".Status >= 0 and (select count(*) from sl_EmpKartBySeason where "
                                             "sl_EmpKartBySeason.IdEmployeeKart = " +
                                     Alias + ".Id and sl_EmpKartBySeason.IdSeason=" + season_ + ") = 0";
                if (!divisions.empty()) filter += " and " + Alias + ".IdDivision in (" + divisions + ")";
                return filter;
            },
            marked);
        // Tested before the empty selection, so that a cancelled choice does not bring up the
        // message about nothing being marked.
        if (!ok) return;
        if (marked.empty()) {
            ShowInfo("Не найдено отмеченных записей");
            return;
        }
        TSeasonKartIndexOptions options;
        options.OnlyNew = true;
        for (int id : marked) options.Karts.Add(id);
        // The dates come from the period row read at the start. Whatever the call leaves in error
        // is shown below.
        CreateSeasonKartIndex(IdSeason, "", error, options, dateOf(season.Field(0, "DateBegin")),
                              dateOf(season.Field(0, "DateEnd")));
    }
    if (!error.empty()) ShowError("Ввод карточек сотрудников в лицевой счет. Ошибка: " + error);
}

// Returns true only after a commit. False covers both a user who answered no, where nothing is
// shown, and a refusal or failure, which has been shown by then.
bool TSalaryPersonalAccounts::DeletePersonalAccount(int IdEmpKartBySeason) {
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    std::string error;
    bool done = false;
    try {
        // The row is kept for the whole method: the period's state decides whether deletion may
        // start, and IdSeason and IdEmployeeKart are needed later for the tax data. The outer join
        // leaves Season_State empty when the period row is missing, and that does not pass as
        // state 1.
        const TSelectedRows account =
            SelectRows(database,
                       "select sl_EmpKartBySeason.*, sl_SeasonList.SeasonState as Season_State from sl_EmpKartBySeason "
                       "left outer join sl_SeasonList on sl_SeasonList.Id = sl_EmpKartBySeason.IdSeason "
                       "where sl_EmpKartBySeason.Id = :IdEmpKartBySeason",
                       {{"IdEmpKartBySeason", qx::db::Value(IdEmpKartBySeason)}});
        if (IdEmpKartBySeason <= 0 || account.Empty()) {
            error = "Лицевой счет не найден";
        } else if (intOf(account.Field(0, "Season_State")) != 1) {
            error = kNotWorking;
        } else if (const int closed = countOf(database,
                                              "select Count(*) as cnt from sl_PersonalAccount where "
                                              "sl_PersonalAccount.IdEmpKartBySeason = :IdEmpKartBySeason and "
                                              "(sl_PersonalAccount.Status = 3 or sl_PersonalAccount.IdRecordSource >= 1)",
                                              IdEmpKartBySeason);
                   closed > 0) {
            // Counted as closed are rows with Status 3 or with IdRecordSource of 1 and more, the
            // same test by which ReadPersonalAccount marks an entry read-only. A single such row
            // stops the deletion before the question.
            error = "В лицевом счете закрытых записей: " + std::to_string(closed);
        } else {
            // Non-zero rows do not forbid the deletion, they only change the question: with 4 of
            // them the user is told of 4 rows, with none the plain question is asked.
            const int nonZero = countOf(database,
                                        "select Count(*) as cnt from sl_PersonalAccount where "
                                        "sl_PersonalAccount.IdEmpKartBySeason = :IdEmpKartBySeason and "
                                        "sl_PersonalAccount.EndSum <> 0",
                                        IdEmpKartBySeason);
            const std::string question = nonZero > 0 ? "В лицевом счете ненулевых строк: " + std::to_string(nonZero) +
                                                           ". Удалять?"
                                                     : std::string("Удалять лицевой счет ?");
            if (!AskQuestion("Удаление лицевого счета.", question)) return false;
            // Opened after the answer, so no transaction stays open while the question waits on
            // the screen.
            OwnGlobalTransaction tx(shop.Connection());
            // The period may have been closed while the question was asked.
            RequireSeasonOpen(shop.Connection(), intOf(account.Field(0, "IdSeason")), kNotWorking);
            const TSqlParamValues id{{"IdEmpKartBySeason", qx::db::Value(IdEmpKartBySeason)}};
            // The rows' days and account splits go with the rows.
            ExecStatement(database, "delete from sl_PersonalAccount where IdEmpKartBySeason = :IdEmpKartBySeason", id);
            // Tax data is keyed by card and period rather than by account id, hence the values
            // from the row read above.
            ExecStatement(database,
                          "delete from sl_EmployeeTaxData where IdEmployeeKart = :IdEmployeeKart and IdSeason = :IdSeason",
                          {{"IdEmployeeKart", account.Field(0, "IdEmployeeKart")},
                           {"IdSeason", account.Field(0, "IdSeason")}});
            // The account row goes last, after the rows that refer to it by IdEmpKartBySeason.
            ExecStatement(database, "delete from sl_EmpKartBySeason where Id = :IdEmpKartBySeason", id);
            std::string reason;
            // Asked with the three deletes already made but not committed, so the account's own
            // rows are no longer there to be found. A refusal takes back all three, and its reason
            // becomes the message.
            if (shop.Relation().CanDelete("sl_EmpKartBySeason", IdEmpKartBySeason, reason, 0)) {
                tx.commit();
                // Set after the commit: if the commit throws, the method still returns false.
                done = true;
            } else {
                tx.rollback();
                error = reason;
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) ShowError("Ошибка при удалении лицевого счета: " + error);
    return done;
}

// Copies the norm, rate and tariff of the cards into the given accounts in one transaction. An
// empty id condition gives false with an empty ErrorText, a failure gives false with its text, and
// true is returned even when no account differed.
bool TSalaryPersonalAccounts::UpdateDataFromKart(std::string_view IdList, int SectionCode, std::string& ErrorText) {
    ErrorText.clear();
    const TSqlCondition ids = SQLWhereFromCommaString(IdList, "sl_EmpKartBySeason.Id", "Id");
    // An empty condition would leave the query below ending in a bare "where".
    if (ids.Empty()) return false;
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    int changed = 0;
    size_t read = 0;
    try {
        // The progress object may be null, so its uses are guarded.
        std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress("");
        if (progress) progress->Line("Обновление данных из картотеки");
        const TSelectedRows rows =
            SelectRows(database,
                       "select sl_EmpKartBySeason.*, sl_EmployeeKart.IdWTNorm as EmployeeKart_IdWTNorm, "
                       "sl_EmployeeKart.SummaRate as EmployeeKart_SummaRate, sl_EmployeeKart.TariffRate as "
                       "EmployeeKart_TariffRate from sl_EmpKartBySeason left outer join sl_EmployeeKart on "
                       "sl_EmployeeKart.Id = sl_EmpKartBySeason.IdEmployeeKart where " +
                           ids.Text,
                       ids.Params);
        read = rows.Rows.size();
        OwnGlobalTransaction tx(shop.Connection());
        // The list offers the command for a period it shows as open; the
        // accounts are written only while their periods are not closed.
        std::set<int> periods;
        // The set reduces the accounts to their periods: 300 accounts of one period need one
        // check. The checks come before the first update, so a closed period stops the command
        // with nothing written.
        for (size_t i = 0; i < read; ++i) periods.insert(intOf(rows.Field(i, "IdSeason")));
        for (const int period : periods) RequireSeasonNotClosed(shop.Connection(), period);
        for (size_t i = 0; i < read; ++i) {
            if (progress && i % 100 == 0) progress->Step(int(i), int(read), "Обработано %D записей из %D ");
            const int norm = intOf(rows.Field(i, "EmployeeKart_IdWTNorm"));
            const Currency rate = moneyOf(rows.Field(i, "EmployeeKart_SummaRate"));
            const Currency tariff = moneyOf(rows.Field(i, "EmployeeKart_TariffRate"));
            // Equal accounts are passed over, which also keeps their Status and leaves no entry in
            // the user's action log.
            if (norm == intOf(rows.Field(i, "IdWTNorm")) && rate == moneyOf(rows.Field(i, "SummaRate")) &&
                tariff == moneyOf(rows.Field(i, "TariffRate")))
                continue;
            const int id = intOf(rows.Field(i, "Id"));
            // Status goes back to 0 together with the new values, as WritePersonalAccount does
            // when an account's entries change.
            ExecStatement(database,
                          "update sl_EmpKartBySeason set Status = 0, IdWTNorm = :IdWTNorm, SummaRate = :SummaRate, "
                          "TariffRate = :TariffRate where Id = :IdEmpKartBySeason",
                          {{"IdWTNorm", qx::db::Value(norm)},
                           {"SummaRate", qx::db::Value(rate)},
                           {"TariffRate", qx::db::Value(tariff)},
                           {"IdEmpKartBySeason", qx::db::Value(id)}});
            if (shop.User)
                shop.User->WriteDocAction(SectionCode, id, 0, "sl_EmpKartBySeason", "Обновление данных из картотеки", 0);
            ++changed;
        }
        // One commit covers the whole list; an error at any account leaves the loop before it is
        // reached.
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    // Shown after the commit, so the counts describe stored data: 40 accounts read and 3 that
    // differed give 3 of 40.
    ShowInfo("Обновлено " + std::to_string(changed) + " из " + std::to_string(read));
    return true;
}
