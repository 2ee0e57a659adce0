// The personal-accounts service's openers of its windows, the section codes
// that reach them, the guard of rows that belong to a source and the names
// of the period tables.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "salary/accounts/SalaryValues.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "salary/payroll/SalarySeasons.h"
#include "trade/core/Shop.h"

#include <stdexcept>

using namespace salary;

namespace salary {

// Builds the name of a period table from two checked parts: SalaryTableName("Arc", "IODocument")
// gives "sl_ArcIODocument", an empty prefix gives "sl_IODocument". The result is put together from
// the words listed here, so no other text of a caller gets into a table name; an unknown part
// throws std::invalid_argument.
std::string SalaryTableName(std::string_view ArcPrefix, std::string_view Base) {
    // A new period table has to be added here before its name can be asked for.
    static const char* const bases[] = {"EmpKartBySeason", "PersonalAccount", "PASheetByDays",
                                        "PABuhSchets",     "IODocument",      "EmployeeTaxData"};
    // The comparison is exact: "arc" or "Arc " throws as well.
    if (ArcPrefix != "" && ArcPrefix != "Arc")
        throw std::invalid_argument("Неверный префикс таблиц периода: '" + std::string(ArcPrefix) + "'");
    for (const char* b : bases)
        if (Base == b) return "sl_" + std::string(ArcPrefix) + b;
    throw std::invalid_argument("Нет таблицы данных периода '" + std::string(Base) + "'");
}

} // namespace salary

namespace {

constexpr const char* kNoOpenSeason = "Не найден открытый период для обработки";

// Ties a section code to the window that must be there for it. Each code also needs its case in
// OpenSection, where a code without one falls to the employee list. 4502 and 4512 share a window
// but choose the period differently.
const TSalaryAccountsSection kSections[] = {
    {4502, TSalaryAccountsWindow::IODocumentList, true, true},
    {4512, TSalaryAccountsWindow::IODocumentList, true, true},
    {4503, TSalaryAccountsWindow::PersonalAccountList, true, false},
    {4509, TSalaryAccountsWindow::HolidaySchedule, true, false},
    {4508, TSalaryAccountsWindow::WorkTimeSheetByDay, true, false},
    {4204, TSalaryAccountsWindow::EmployeeKarts, true, false},
    {4206, TSalaryAccountsWindow::EmployeeList, false, false},
};

} // namespace

// Finds the section of a plain code or of a code within its range. The pointer leads into the
// static table, so it stays valid and must not be freed; null means an unknown code.
const TSalaryAccountsSection* SalaryAccountsSection(int Code) {
    for (const TSalaryAccountsSection& s : kSections) {
        if (s.Code == Code) return &s;
        // Both bounds are excluded: a ranged section 4502 takes 4502001 to 4502999, while 4502000
        // and 4503000 are not its codes.
        if (s.Ranged && Code > s.Code * 1000 && Code < (s.Code + 1) * 1000) return &s;
    }
    return nullptr;
}

// False for an unknown code and for a known one whose window the installed screen does not have;
// with the default screen it is false for every code.
bool SalaryAccountsSectionBuilt(int Code) {
    const TSalaryAccountsSection* s = SalaryAccountsSection(Code);
    return s && SalaryAccountsScreen().Has(s->Window);
}

// True says that the code belongs to a section, not that a window opened: the answers of the
// openers are dropped, so a cancelled choice of period still gives true.
bool TSalaryPersonalAccounts::OpenSection(int Code, int Id1) {
    const TSalaryAccountsSection* s = SalaryAccountsSection(Code);
    if (!s) return false;
    // The plain code is the list of every group or division.
    const int id = s->Code == Code ? 0 : Id1;
    // Branches on the section's own code, while the openers that take a section code get the full
    // Code. OpenSection(4502007, 7) runs the 4502 case with id 7 and code 4502007;
    // OpenSection(4502, 7) runs it with id 0.
    switch (s->Code) {
    // The period 0 here and in the cases below leaves the choice to the opener, which asks
    // seasonOfList for it.
    case 4502: ShowIODocuments(0, id, Code); break;
    case 4512: SelectAndShowIODocuments(0, id, Code); break;
    case 4503: ShowPersonalAccounts(0, id, Code, false); break;
    case 4509: ShowHolidaySchedule(id, Code); break;
    case 4508:
        // The time sheets are a service of their own and may be absent; then nothing is shown.
        if (auto* sheet = salary_.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet))
            sheet->ShowWorkTimeSheetByDay(0, id, false, "");
        break;
    case 4204: ShowEmployeeKarts(id, Code); break;
    default: ShowEmployeeList(Code); break;
    }
    return true;
}

namespace {

// The period of a list: the given one, else the one the pay periods find;
// 0 after the message that there is none, below 0 when the choice was
// cancelled.
int seasonOfList(TShopSalary& Salary, int IdSeason, int IdDivision, bool OnlyOpen) {
    // A given period is taken as it is, without a look at its state; even a negative one comes
    // back, which is why the openers test for <= 0 and not for 0.
    if (IdSeason != 0) return IdSeason;
    const TSalarySeasonSelector& select = SalarySeasonSelector();
    // Calling an empty std::function would throw, so a selector not installed counts as no period
    // found.
    const int season = select ? select(Salary, IdDivision, OnlyOpen) : 0;
    // Only 0 brings the message. A cancelled choice (-1) stays silent, as the user knows about it,
    // and the opener just answers false.
    if (season == 0) ShowError(kNoOpenSeason);
    return season;
}

} // namespace

// The documents are split by groups and not by divisions, so the period is looked for with
// division 0, among the open ones only. False means no list was asked for.
bool TSalaryPersonalAccounts::ShowIODocuments(int IdSeason, int IdInOutGroup, int SectionCode) {
    const int season = seasonOfList(salary_, IdSeason, 0, true);
    if (season <= 0) return false;
    SalaryAccountsScreen().ShowIODocumentList(season, IdInOutGroup, SectionCode);
    return true;
}

// Differs from ShowIODocuments only in OnlyOpen = false, so periods no longer open can be chosen
// too.
bool TSalaryPersonalAccounts::SelectAndShowIODocuments(int IdSeason, int IdInOutGroup, int SectionCode) {
    const int season = seasonOfList(salary_, IdSeason, 0, false);
    if (season <= 0) return false;
    SalaryAccountsScreen().ShowIODocumentList(season, IdInOutGroup, SectionCode);
    return true;
}

// IdDivision serves the choice of the period alone: with IdSeason given it has no effect, and the
// window does not receive it.
bool TSalaryPersonalAccounts::ShowPersonalAccounts(int IdSeason, int IdDivision, int SectionCode, bool ChangeInPlace) {
    const int season = seasonOfList(salary_, IdSeason, IdDivision, true);
    if (season <= 0) return false;
    SalaryAccountsScreen().ShowPersonalAccountList(season, SectionCode, ChangeInPlace);
    return true;
}

void TSalaryPersonalAccounts::ShowPersonalAccount(int IdEmpKartBySeason, bool ReadOnly, const std::string& ArcPrefix,
                                                  bool ChangeInPlace) {
    SalaryAccountsScreen().ShowPersonalAccount(IdEmpKartBySeason, ReadOnly, ArcPrefix, ChangeInPlace);
}

// IdSeason goes to the window as given, without the search the lists make. NewId is written only
// after OK, so a caller's value survives a cancelled window.
bool TSalaryPersonalAccounts::NewIODocument(int IdSeason, int IdInOutGroup, int SectionCode, int& NewId) {
    int id = 0;
    if (!SalaryAccountsScreen().ShowIODocument(TIODocumentMode::New, IdSeason, 0, IdInOutGroup, SectionCode, false, "",
                                               id))
        return false;
    NewId = id;
    return true;
}

void TSalaryPersonalAccounts::EditIODocument(int IdSeason, int IdDocument, int IdInOutGroup, int SectionCode) {
    if (IdDocument < 1) return;
    // The window's signature asks for a variable for the new id; in Edit mode its value is
    // dropped.
    int id = 0;
    SalaryAccountsScreen().ShowIODocument(TIODocumentMode::Edit, IdSeason, IdDocument, IdInOutGroup, SectionCode,
                                          false, "", id);
}

// The prefix tells the window which set of period tables holds the document, the archive or the
// working one. Group and section are 0, and the read-only flag goes along with the View mode.
void TSalaryPersonalAccounts::ViewIODocument(int IdSeason, int IdDocument, const std::string& ArcPrefix) {
    if (IdDocument <= 0) return;
    int id = 0;
    SalaryAccountsScreen().ShowIODocument(TIODocumentMode::View, IdSeason, IdDocument, 0, 0, true, ArcPrefix, id);
}

void TSalaryPersonalAccounts::ShowTaxData(int IdEmployeeKart, int TaxType, int IdSeason, bool PrevWork) {
    SalaryAccountsScreen().ShowTaxData(IdEmployeeKart, TaxType, IdSeason, PrevWork);
}

bool TSalaryPersonalAccounts::HasTaxData() const { return SalaryAccountsScreen().Has(TSalaryAccountsWindow::TaxData); }

// The window edits a copy, so the caller's text stays as it was on cancel, whatever the window did
// to the text before.
bool TSalaryPersonalAccounts::EditPABuhSchets(std::string& AccountsText, bool ReadOnly, Currency MaxSumma) {
    std::string text = AccountsText;
    if (!SalaryAccountsScreen().EditPABuhSchets(text, ReadOnly, MaxSumma)) return false;
    AccountsText = text;
    return true;
}

// Corrects the opening balance of an account through a user-defined form. The account and its
// period are checked, the form is run with the script constants Summa and IsSaved as its input and
// output, and a changed sum is written in a transaction that checks the period once more.
void TSalaryPersonalAccounts::EditSaldo(int IdEmpKartBySeason) {
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    // The form is found by its table name, as its id is a matter of the database's content.
    // Without a positive id there is nothing to open.
    const int form = intOf(SelectOneValue(database, "select Id from DefineSprInAnyTable where TableName='EDITSALDO'"));
    if (form <= 0) {
        ::ShowWarning("Не найдено определение формы <EditSaldo>");
        return;
    }
    // The left join returns the account even when its period row is missing, so an empty result
    // means that the account itself does not exist.
    const TSelectedRows account = SelectRows(database,
                                             "select k.Balance0, k.BalanceEnd, s.SeasonState from sl_EmpKartBySeason k "
                                             "left outer join sl_SeasonList s on s.Id = k.IdSeason where k.Id = :Id",
                                             {{"Id", qx::db::Value(IdEmpKartBySeason)}});
    if (account.Empty()) {
        ShowError("Не найден лицевой счет (IdEmpKartBySeason=" + std::to_string(IdEmpKartBySeason) + ")");
        return;
    }
    // The balances of a period not in work are what its closing or its
    // archive carried on; a correction there would not reach the next one.
    if (intOf(account.Field(0, "SeasonState")) != 1) {
        ::ShowWarning("Период должен быть со статусом <В работе>");
        return;
    }
    const Currency balance0 = moneyOf(account.Field(0, "Balance0"));
    shop.SetConst("Summa", Variant(balance0));
    // Must be reset before the form opens: a 1 left from an earlier correction would make a
    // cancelled form look saved.
    shop.SetConst("IsSaved", Variant(0));
    SalaryAccountsScreen().ShowInputForm("EDITSALDO", form);
    const Variant saved = shop.GetConst("IsSaved");
    // Anything but 1, a missing constant included, counts as a cancel.
    if (saved.isEmpty() || saved.toInt() != 1) return;
    const Variant typed = shop.GetConst("Summa");
    // A cleared sum is not a cancel: it is taken as the default Currency value.
    const Currency value = typed.isEmpty() ? Currency() : typed.toMoney();
    // Compared with the balance read before the form opened; an unchanged sum leaves the account
    // and its Status alone.
    if (value == balance0) return;
    // The form may have stood open while the period was closed or the
    // account calculated: the period is read again where the balance is
    // written, and the closing balance moves from what the account holds now.
    try {
        OwnGlobalTransaction tx(shop.Connection());
        // Has to stand inside the transaction and before the update. Its refusal, a TStateRefused,
        // ends as a warning to the user; other exceptions go on to the caller.
        RequireAccountSeasonOpen(shop.Connection(), IdEmpKartBySeason, "Период должен быть со статусом <В работе>");
        // The closing balance moves by the same difference as the opening one: with Balance0 100
        // and BalanceEnd 250, a typed 130 gives 250 + 130 - 100 = 280. The expression needs the
        // old Balance0, and coalesce keeps a null balance from making the whole sum null. Status 0
        // marks the account to be calculated again.
        ExecStatement(database,
                      "update sl_EmpKartBySeason set BalanceEnd = coalesce(BalanceEnd, 0) + :B0 - coalesce(Balance0, 0), "
                      "Balance0 = :B0, Status = 0 where Id = :Id",
                      {{"B0", qx::db::Value(value)}, {"Id", qx::db::Value(IdEmpKartBySeason)}});
        tx.commit();
    } catch (const TStateRefused& e) {
        ::ShowWarning(e.what());
    }
}

void TSalaryPersonalAccounts::ShowHolidaySchedule(int IdDivision, int SectionCode) {
    SalaryAccountsScreen().ShowHolidaySchedule(IdDivision, SectionCode);
}

void TSalaryPersonalAccounts::ShowEmployeeKarts(int IdDivision, int SectionCode) {
    SalaryAccountsScreen().ShowEmployeeKarts(IdDivision, SectionCode);
}

void TSalaryPersonalAccounts::ShowEmployeeList(int SectionCode) { SalaryAccountsScreen().ShowEmployeeList(SectionCode); }

// The result fits the ArcPrefix parameter of the viewers above. An unknown period gives the empty
// prefix, that is the working tables.
std::string TSalaryPersonalAccounts::SeasonArcPrefix(int IdSeason) {
    const TSelectedRows rows = SelectRows(salary_.Shop().DatabaseName(),
                                          "select IsInArchive, SeasonState from sl_SeasonList where Id = :Id",
                                          {{"Id", qx::db::Value(IdSeason)}});
    if (rows.Empty()) return "";
    return ArcPrefixOf(intOf(rows.Field(0, "IsInArchive")), intOf(rows.Field(0, "SeasonState")));
}

// ---------------------------------------------------------------------------
// Rows that belong to a source

bool TSalaryPersonalAccounts::CheckRecordSource(int IdPersonalAccount, int IdRecordSource, std::string& Reason,
                                                bool ShowWarning) {
    // A row without a source may be changed freely; Reason is then left untouched, so callers go
    // by the result and not by the text.
    if (IdRecordSource <= 0) return true;
    std::string source;
    GetRecordSourceText(IdPersonalAccount, IdRecordSource, source);
    Reason = "Операция запрещена. Все изменения производятся через документ: " + source;
    // The parameter ShowWarning hides the function of the same name, hence the :: in front of the
    // call.
    if (ShowWarning) ::ShowWarning(Reason);
    return false;
}

// The text is dropped because the user has already seen it in the warning.
bool TSalaryPersonalAccounts::CheckRecordSourceWarn(int IdPersonalAccount, int IdRecordSource) {
    std::string reason;
    return CheckRecordSource(IdPersonalAccount, IdRecordSource, reason, true);
}

// Source 1 is described by the personnel order behind the row, other sources by their name in
// sl_PARecordSource. IdPersonalAccount matters for source 1 only.
void TSalaryPersonalAccounts::GetRecordSourceText(int IdPersonalAccount, int IdRecordSource, std::string& Text) {
    // Cleared first, so that an empty Text is the answer when nothing is found.
    Text.clear();
    const std::string database = salary_.Shop().DatabaseName();
    if (IdRecordSource == 1) {
        // Goes from the row's source link to the order's line and on to the order document. With
        // left joins a broken link still gives a row, with null fields; only the first row is
        // used.
        const TSelectedRows rows =
            SelectRows(database,
                       "select sl_POtherOrderList.NDoc, sl_POtherOrderList.DateDoc, sl_POtherOrderList.OrderType "
                       "from sl_PASource "
                       "left outer join sl_POtherOrder on sl_POtherOrder.Id = sl_PASource.IdOtherOrder "
                       "left outer join sl_POtherOrderList on sl_POtherOrderList.Id = sl_POtherOrder.IdDoc "
                       "where sl_PASource.IdPA = :IdPersonalAccount",
                       {{"IdPersonalAccount", qx::db::Value(IdPersonalAccount)}});
        if (rows.Empty()) return;
        const TSalaryOrderTypeName& typeName = SalaryOrderTypeName();
        // An absent name hook leaves the type blank, and a missing number or date is left blank
        // too: number 15 alone gives " номер 15 от ".
        const std::string type = typeName ? typeName(salary_, intOf(rows.Field(0, "OrderType")), true) : std::string();
        const qx::db::Value& number = rows.Field(0, "NDoc");
        const TDateTime date = dateOf(rows.Field(0, "DateDoc"));
        Text = type + " номер " + (number.isEmpty() ? std::string() : Trim(number.asString())) + " от " +
               (noDate(date) ? std::string() : FormatDateTime("dd.mm.yyyy", date));
        return;
    }
    // An unknown source, or one without a name, leaves Text empty.
    const qx::db::Value name = SelectOneValue(database, "select Name from sl_PARecordSource where Id = :IdRecordSource",
                                              {{"IdRecordSource", qx::db::Value(IdRecordSource)}});
    if (!name.isEmpty()) Text = Trim(name.asString());
}
