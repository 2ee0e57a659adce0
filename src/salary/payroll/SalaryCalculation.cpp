/*
 * Calculates a pay period card by card and lends scripts the state of the row being worked on.
 * CalculateSeason checks and claims the period, streams its cards and their account rows in one
 * shared order, loads a card into the engine's fields with loadCard and hands it to
 * CalculatePersonalAccount. That method runs the script of the row's kind, reads the result back
 * from the same fields, stores changed rows and then the card's totals. Scripts and engine thus
 * talk through fields, which the property and method tables at the end publish. The work done
 * under the claim is committed once, after the last card.
 */
#include "salary/payroll/SalaryCalculation.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/IdList.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "core/script/StdClasses.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/SalaryStaffs.h"
#include "salary/payroll/SalaryTaxState.h"
#include "salary/payroll/csSalaryFunctions.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"

#include <exception>
#include <malloc.h>
#include <set>
#include <unordered_map>
#include <sstream>
#include <utility>

// The data of a card of the period as the run reads it.
struct TCardRow {
    // Rates come in two sets: the plain names are what the period's card keeps, the Kart names
    // what the employee card holds now. loadCard picks one set by the AutoChangeKartData setting.
    int Id = 0, Status = 0, IdWTNorm = 0, KartId = 0, IdStaff = 0, IdEmployee = 0, IdEmployeeKart0 = 0, IdDivision = 0,
        IdPost = 0, IdWorkerStatus = 0, IdBuhSchet = 0, IdBuhAnalit = 0, KartIdWTNorm = 0, IdFirm = 0;
    Currency Balance0, SumIn, SumOut, SumGiven, BalanceEnd, SummaRate, TariffRate, PercentSickList, KartSummaRate,
        KartTariffRate, KartPercentSickList;
    // True when the worker status restricts privileges and is itself still open; such cards are
    // sorted to the front of the run.
    bool Restrict = false;
    std::string TNum, Sex;
    TDateTime DateOfEmployment, DateOfDismissal, BirthDay;
    int IsNoResident = 0;
};

namespace {

// The settings are looked up under this section name, so a different text here would make the
// constructor read other entries than those already stored.
constexpr const char* kTaxSection = "НАЛОГИ";

// The rows of personal accounts with what the run needs of their kinds.
constexpr const char* kRowsSelect =
    "select pa.*, io.IdBuhSchet as InOutList_IdBuhSchet, io.IdBuhAnalit as InOutList_IdBuhAnalit, "
    "io.IdScript as InOutList_IdScript, io.Code as InOutList_Code, io.Name as InOutList_Name, "
    "io.IsSummary as InOutList_IsSummary, io.Type_IO as InOutList_Type_IO, io.NRound as InOutList_NRound, "
    "io.IdSheetColumn as InOutList_IdSheetColumn, io.IsRecalcInChange as InOutList_IsRecalcInChange\n"
    "from sl_PersonalAccount pa\n  left outer join sl_InOutList io on io.Id = pa.IdInOut\n";
// Must begin with exactly "order by ": the run's joint read cuts those nine characters off and
// appends the rest after the card order. The order also matters to results, because a script can
// ask for the sums of kinds calculated earlier on the same card.
constexpr const char* kRowsOrder = "order by io.Type_IO, io.NPosition, io.Code, pa.Id";

// A named column of a row. The run reads the same few columns of thousands
// of rows, so the place each name was found last is tried first.
const qx::db::Value& calcField(const TSelectedRows& R, size_t I, const char* F) {
    // Keyed by the address of the name, not its text, so callers pass string literals. Two copies
    // of one literal merely take two entries.
    thread_local std::unordered_map<const char*, size_t> found;
    const auto it = found.find(F);
    // A remembered place is a guess, as another select may put the same column elsewhere. If "Id"
    // was found at 0 and the next result has "DateBegin" there, the names differ and the search
    // below runs again.
    if (it != found.end() && it->second < R.Columns.size() && qx::db::sameName(R.Columns[it->second], F))
        return R.Rows.at(I).at(it->second);
    const int at = R.IndexOf(F);
    // A column the result lacks is left to Field to answer, and nothing is remembered for it.
    if (at < 0) return R.Field(I, F);
    found[F] = size_t(at);
    return R.Rows.at(I).at(size_t(at));
}

// A null reads as 0, which is also what a left join without a match gives; callers therefore test
// ids with > 0 instead of asking for null.
int calcInt(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = calcField(R, I, F);
    return v.isNull() ? 0 : qx::db::intOf(v);
}
Currency calcMoney(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = calcField(R, I, F);
    return v.isNull() ? Currency() : v.toMoney();
}
// Trimmed, so that padded database text still equals the short codes it is compared with, such as
// "+" and "-" for the direction of a kind.
std::string calcText(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = calcField(R, I, F);
    return v.isNull() ? std::string() : Trim(v.asString());
}
TDateTime calcDate(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = calcField(R, I, F);
    return v.isNull() ? TDateTime() : v.asDateTime();
}

// Turns a comma list into ids in ascending order without duplicates, dropping whatever is not
// above zero: "7, 3,7,-2" gives 3 and 7. An empty result can mean an empty list or a list without
// usable ids, and callers have to tell these apart themselves.
std::set<int> idSet(std::string_view List) {
    std::set<int> ids;
    std::istringstream in{std::string(List)};
    for (std::string item; std::getline(in, item, ',');)
        if (const int id = StrToIntSafe(Trim(item)); id > 0) ids.insert(id);
    return ids;
}

// Goes through double because RoundToDigits works on it; Digits is the NRound of the row's kind.
Currency rounded(Currency Value, int Digits) { return Currency::fromDouble(RoundToDigits(Digits, Value.toDouble())); }

} // namespace

// The options are read once, when the engine is made, so a setting changed later reaches an engine
// made after the change.
TSalaryCalculation::TSalaryCalculation(TShopSalary& Salary) : salary_(Salary) {
    TcsCommonSetting* settings = Salary.Shop().csCommonSetting;
    // Without a settings object the options keep the values they were initialised with.
    if (!settings) return;
    TcsCommonSetting& s = *settings;
    // The third argument is the value used when the setting is not stored yet, the last one its
    // caption for the user.
    IsOnlyDoxodLastWork =
        s.ReadBool(kTaxSection, "IsOnlyDoxodLastWork", true,
                   "В данных с предыдущего места работы - учитывать только сумму дохода для расчета льгот");
    IsCommonPrivilegeFOT = s.ReadBool(kTaxSection, "IsCommonPrivilegeFOT", false,
                                      "При расчете ФОТ для льгот рассматривать все карточки сотрудника");
    IsPrivilegeByFullMonth =
        s.ReadBool(kTaxSection, "IsPrivilegeByFullMonth", true, "Расчет льгот только по полностью отработанному месяцу");
    UsePrivilegeOtherMonth =
        s.ReadBool(kTaxSection, "UsePrivilegeOtherMonth", true, "Учитывать неучтенные льготы предыдущих месяцев");
    // The chosen sheet columns arrive in SheetListForPrivilege as a list; the filter text offers
    // columns whose Status is not negative.
    s.ReadTableSet(kTaxSection, "SheetListForPrivilege", SheetListForPrivilege,
                   "TableName=sl_SheetColumnList;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;"
                   "FilterText=Status>=0",
                   "", "Перечень колонок табеля для расчета льгот подоходного налога");
    UsePrioritetDivision =
        s.ReadBool(kTaxSection, "UsePrioritetDivision", true, "Считать с учетом начислений по низшему приоритету");
}

TSalaryCalculation::~TSalaryCalculation() = default;

// During a run the statement goes through statements_, which keeps it prepared for the following
// cards. Outside a run statements_ is null and the query is executed on its own, so the methods
// built on this work in both situations.
TSelectedRows TSalaryCalculation::select(const std::string& Sql, const TSqlParamValues& Params) {
    if (!statements_) return SelectRows(salary_.Shop().DatabaseName(), Sql, Params);
    return statements_->Select(Sql, Params);
}

// First column of the first row. No row gives a null value, the same answer as a stored null, so
// callers cannot tell the two apart.
qx::db::Value TSalaryCalculation::selectOne(const std::string& Sql, const TSqlParamValues& Params) {
    const TSelectedRows rows = select(Sql, Params);
    return rows.Rows.empty() || rows.Rows[0].empty() ? qx::db::Value::null() : rows.Rows[0][0];
}

// Same switch as in select. The text of a statement should stay constant from card to card, with
// the varying parts as parameters, or preparing it once gains nothing.
void TSalaryCalculation::exec(const std::string& Sql, const TSqlParamValues& Params) {
    if (!statements_) return ExecStatement(salary_.Shop().DatabaseName(), Sql, Params);
    statements_->Exec(Sql, Params);
}

// Id is the card of the period (sl_EmpKartBySeason), not the employee card; it becomes a list of
// one.
bool TSalaryCalculation::CalculateEmpKart(int Id, int Season) { return CalculateSeason(std::to_string(Id), Season); }

// An empty list stands for the whole period.
bool TSalaryCalculation::CalculateSeasonAll(int Season) { return CalculateSeason("", Season); }

// Adds up what the current card has gathered so far in sums_, so the answer depends on how many
// rows are already done. With 100 under kind 3 and 50 under kind 7, the list "3,7,7,9" gives 150:
// the repeated 7 counts once and the absent 9 adds nothing.
Currency TSalaryCalculation::GetCurrentSumByIOList(std::string_view IdList) const {
    Currency sum;
    for (int id : idSet(IdList))
        if (const auto it = sums_.find(id); it != sums_.end()) sum += it->second;
    return sum;
}

// Records a row's failure without stopping the run. The card is marked with status 0, which
// CalculatePersonalAccount stores at its end, and the text waits in Errors until the run is over.
// TNum is the loaded card's, so loadCard must have run before.
void TSalaryCalculation::addError(const std::string& Code, const std::string& Name, const std::string& Text) {
    cardStatus_ = 0;
    Errors.push_back("----------------------------------------------------------\rТаб.номер " + TNum +
                     ". Начисление (удержание) " + Code + " " + Name + ".\rТекст ошибки   " + Text);
}

// Returns false when the period is missing, not in work, claimed elsewhere or hit by an exception.
// Failing scripts do not make it false: their cards are stored with status 0, the messages are
// shown together at the end and the result is still true.
bool TSalaryCalculation::CalculateSeason(std::string_view IdList, int Season) {
    // What a run held goes back to the system when it ends, rather than being
    // kept by the allocator for whatever comes next: a period of many cards
    // has held a good deal by then.
    struct GiveBack {
        // giveBack is the first local of the function, so it is destroyed last, when the other
        // locals have already freed their memory. Moving it down would trim the heap too early.
        ~GiveBack() { malloc_trim(0); }
    } giveBack;
    TShop& shop = salary_.Shop();
    // Each run shows only its own errors.
    Errors.clear();
    reported_ = true;
    // Read directly, as the prepared statements of the run do not exist yet.
    const TSelectedRows period = SelectRows(shop.DatabaseName(), "select * from sl_SeasonList where Id = :IdSeason",
                                            {{"IdSeason", qx::db::Value(Season)}});
    if (Season <= 0 || period.Rows.empty()) {
        ShowError("Не найден период (IdSeason=" + std::to_string(Season));
        return false;
    }
    // An early answer for the user before anything is prepared. It does not replace the locked
    // check made under the claim, since the state can change between the two.
    if (calcInt(period, 0, "SeasonState") != ssWorking) {
        ShowError("Неподходящий статус !!!");
        return false;
    }
    // DateBegin and DateEnd are the dates scripts may move, the Season pair stays fixed for the
    // run and is what the movable pair is set back to.
    DateBeginSeason = DateBegin = calcDate(period, 0, "DateBegin");
    DateEndSeason = DateEnd = calcDate(period, 0, "DateEnd");
    IdSeason = Season;
    // What was kept for the period calculated before must go before the new dates are used.
    clearPeriodCaches();
    // The accounts service may be absent, so each use of it here is guarded.
    auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
    if (accounts) accounts->ClearExperienceCache();
    // Staff orders move the rates only while the staff schedule is kept and
    // its orders change the cards' rates; the staff service is made after
    // this one, so its settings are taken when a period is prepared.
    const auto* staffs = salary_.Service<TSalaryStaffs>(TSalaryServiceKind::Staffs);
    // 0 without a staff service, which keeps RatePeriods from reading staff orders.
    UseStaffOrders = staffs ? staffs->UseStaffOrders : 0;
    ChangedInKartFieldList = staffs ? staffs->ChangedInKartFieldList : std::string();
    // The sick-list scale in force: the latest of the listed ones begun by
    // the period's start.
    IdExpScaleSickList = IdExperienceSickList = 0;
    // An exception here ends the run before the period is claimed, so nothing has been written and
    // nothing needs taking back.
    try {
        if (accounts && !::IdList::ParseStrict(accounts->IdExpScaleSickList).Empty()) {
            // The condition brings its own parameters, which have to be added to those of the
            // query along with its text.
            const TSqlCondition listed = SQLWhereFromCommaString(accounts->IdExpScaleSickList, "Id", "Scale");
            TSqlParamValues p{{"DateBegin", qx::db::Value(DateBeginSeason.datePart())}};
            p.insert(p.end(), listed.Params.begin(), listed.Params.end());
            // Newest first, so the first row is the one in force. With scales beginning 01.01 and
            // 01.06 and a period from 01.03, the later one is filtered out and the scale of 01.01
            // is taken.
            const TSelectedRows scale =
                SelectRows(shop.DatabaseName(),
                           "select Id, IdExperience from sl_ExperienceScale where DateBegin <= :DateBegin and " +
                               listed.Text + " order by DateBegin desc",
                           p);
            if (!scale.Rows.empty()) {
                IdExpScaleSickList = calcInt(scale, 0, "Id");
                IdExperienceSickList = calcInt(scale, 0, "IdExperience");
            }
        }
        // A first read ahead of the claim; the chains are dropped and read again once the period
        // is held, since they could have changed in between.
        chains_.ReadTransferChains(shop.DatabaseName(), Season, IdList);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }

    // The period's cards and the rows of their personal accounts, each read
    // as a stream in the order the cards are calculated: a run holds one
    // card's rows and a packet of each read, not the whole period.
    std::string listedCards;
    // A blank list adds no condition and takes the whole period. A list that is given but holds no
    // usable id becomes "in (0)", which matches no card, instead of silently widening to the whole
    // period or leaving an invalid empty "in ()".
    if (!Trim(IdList).empty()) {
        std::string in;
        for (int id : idSet(IdList)) in += (in.empty() ? "" : ",") + std::to_string(id);
        listedCards = " and eks.Id in (" + (in.empty() ? std::string("0") : in) + ")";
    }
    // Shared by the card read, the row read and the count, so the three speak of the same set of
    // cards. A condition added to one of them alone would break the matching of rows to cards.
    const std::string where = "where eks.IdSeason = :IdSeason" + listedCards;
    // The cards whose worker status restricts privileges go first; cards of
    // one employee card keep the order of their ids, in both reads.
    const std::string cardOrder = "order by ws.IsRestrictPrivilege desc, eks.IdEmployeeKart, eks.Id";
    // The joins are outer ones, so a card whose employee card, division or worker status is
    // missing is still calculated, with zeros and empty texts in those places.
    const std::string cardsSql =
        "select eks.Id, eks.Status, eks.Balance0, eks.BalanceEnd, eks.SumIn, eks.SumOut, eks.SumGiven, eks.SummaRate, "
        "eks.TariffRate, eks.PercentSickList, eks.IdWTNorm, ek.Id as KartId, ek.IdStaff, ek.IdEmployee, ek.TNum, "
        "ek.IdEmployeeKart0, ek.IdDivision, ek.IdPost, ek.IdWorkerStatus, ek.DateOfEmployment, ek.DateOfDismissal, "
        "ek.IdBuhSchet, ek.IdBuhAnalit, ek.SummaRate as KartSummaRate, ek.TariffRate as KartTariffRate, "
        "ek.IdWTNorm as KartIdWTNorm, ek.PercentSickList as KartPercentSickList, d.IdFirm, ws.IsRestrictPrivilege, "
        "ws.Status as WorkerStatusState, el.Sex, el.BirthDay, el.IsNoResident\n"
        "from sl_EmpKartBySeason eks\n"
        "  left outer join sl_EmployeeKart ek on ek.Id = eks.IdEmployeeKart\n"
        "  left outer join sl_EmployeeList el on el.Id = ek.IdEmployee\n"
        "  left outer join sl_DivisionList d on d.Id = ek.IdDivision\n"
        "  left outer join sl_WorkerStatusList ws on ws.Id = ek.IdWorkerStatus\n" +
        where + "\n" + cardOrder;
    // Each card's rows in their order after the cards'.
    const std::string rowsSql = std::string(kRowsSelect) +
                                "  join sl_EmpKartBySeason eks on eks.Id = pa.IdEmpKartBySeason\n"
                                "  left outer join sl_EmployeeKart ek on ek.Id = eks.IdEmployeeKart\n"
                                "  left outer join sl_WorkerStatusList ws on ws.Id = ek.IdWorkerStatus\n" +
                                where + "\n" + cardOrder + ", " + std::string(kRowsOrder).substr(9);

    // A script is read and compiled once per run, whatever the number of
    // rows of its kind.
    struct KeptScripts {
        // Restores how the scripts are stored when the function is left by whatever path,
        // including an exception. Kept maps a script's id to its StoreInMemory value before the
        // run.
        TcsScripter& Scripter;
        std::map<int, bool>& Kept;
        ~KeptScripts() {
            // Looked up by id again rather than through kept pointers; a script that is no longer
            // in the collection is passed over.
            for (const auto& [id, before] : Kept)
                if (TcsScript* s = Scripter.Scripts.FindById(id)) s->StoreInMemory = before;
            Kept.clear();
        }
    } keptScripts{shop.scripter(), keptScripts_};
    // May be null, for which reason the calls on it are guarded.
    std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress("Расчет лицевых счетов");
    if (progress) progress->Line("Расчет лицевых счетов");
    // Becomes true only after the commit.
    bool ok = false;
    try {
        // The claim covers all writing of the run. It is the first object in this block and so the
        // last one destroyed, after the streams and prepared statements that work under it.
        TExclusiveProcess claim(shop, TSalarySeasons::ProcessIdOf(Season));
        if (!claim.Claimed()) {
            // The progress display is taken down before a message is shown, here and in the error
            // branch below.
            progress.reset();
            ShowError("Период обрабатывается на рабочей станции " + claim.HolderComputer() + " с " +
                      FormatDateTime("dd.mm.yyyy hh:nn:ss", claim.HolderDateBegin()));
            return false;
        }
        // The period was looked at before it was claimed: a closing that ran
        // in between and let the claim go has left it closed, and its totals
        // carried on. Under the claim its state is read again, locked.
        RequireSeasonOpen(shop.Connection(), Season, "Неподходящий статус !!!");
        // Tax figures gathered for an earlier run must not enter this one.
        clearSeasonTaxes();
        ReadYearSeasons(DateBeginSeason);
        chains_.Clear();
        // The same list in tidy form: "15, 12,15" is passed on as "12,15", and an empty list stays
        // empty.
        std::string listed;
        for (int id : idSet(IdList)) listed += (listed.empty() ? "" : ",") + std::to_string(id);
        chains_.ReadTransferChains(shop.DatabaseName(), Season, listed);
        // The run's statements are prepared once for all its cards.
        struct Prepared {
            // Holds references to the engine's own members, so that both are emptied when the
            // block is left. With statements_ null again, select and exec return to executing
            // statements one by one.
            std::unique_ptr<TPreparedStatements>& Statements;
            std::map<int, TSelectedRows>& Rows;
            ~Prepared() {
                Statements.reset();
                Rows.clear();
            }
        } prepared{statements_, periodRows_};
        // Set after the guard above exists, so an exception from here on still resets it.
        statements_ = std::make_unique<TPreparedStatements>(shop.DatabaseName());
        // Pairs of employee card and tax type that already have tax data in the period.
        // CalculatePersonalAccount uses them to skip a delete that would find nothing.
        taxData_.clear();
        const TSelectedRows taxes = select("select distinct IdEmployeeKart, TaxType from sl_EmployeeTaxData where "
                                           "IdSeason = :IdSeason",
                                           {{"IdSeason", qx::db::Value(Season)}});
        for (size_t t = 0; t < taxes.Rows.size(); ++t)
            taxData_.insert({calcInt(taxes, t, "IdEmployeeKart"), calcInt(taxes, t, "TaxType")});
        // Counted separately for the progress display, because a stream does not know its length
        // in advance.
        const int total = int(qx::db::intOf(
            SelectOneValue(shop.DatabaseName(), "select count(*) from sl_EmpKartBySeason eks " + where,
                           {{"IdSeason", qx::db::Value(Season)}})));
        // Both streams are read side by side like a merge: the card read sets the pace and the row
        // read follows. This works only while the two queries sort cards identically.
        TSelectedRowStream cardRows(shop.DatabaseName(), cardsSql, {{"IdSeason", qx::db::Value(Season)}}, 250);
        TSelectedRowStream accountRows(shop.DatabaseName(), rowsSql, {{"IdSeason", qx::db::Value(Season)}}, 1000);
        // Looked up when the first row arrives and kept for the rest, since it is the same for the
        // whole stream; -1 means not looked up yet.
        int cardOf = -1;  // the rows' column of their card
        for (int i = 0; cardRows.Peek(); ++i) {
            if (progress) progress->Step(i + 1, total, "Обработано %D записей из %D ");
            if (BeforeCard) BeforeCard(i + 1);
            // A result of one row, so the calc helpers can read the taken card by column name.
            TSelectedRows card{cardRows.Columns(), {}};
            card.Rows.push_back(cardRows.Take());
            TCardRow c;
            c.Id = calcInt(card, 0, "Id");
            c.Status = calcInt(card, 0, "Status");
            c.Balance0 = calcMoney(card, 0, "Balance0");
            c.BalanceEnd = calcMoney(card, 0, "BalanceEnd");
            c.SumIn = calcMoney(card, 0, "SumIn");
            c.SumOut = calcMoney(card, 0, "SumOut");
            c.SumGiven = calcMoney(card, 0, "SumGiven");
            c.SummaRate = calcMoney(card, 0, "SummaRate");
            c.TariffRate = calcMoney(card, 0, "TariffRate");
            c.PercentSickList = calcMoney(card, 0, "PercentSickList");
            c.IdWTNorm = calcInt(card, 0, "IdWTNorm");
            c.KartId = calcInt(card, 0, "KartId");
            c.IdStaff = calcInt(card, 0, "IdStaff");
            c.IdEmployee = calcInt(card, 0, "IdEmployee");
            c.TNum = calcText(card, 0, "TNum");
            c.IdEmployeeKart0 = calcInt(card, 0, "IdEmployeeKart0");
            c.IdDivision = calcInt(card, 0, "IdDivision");
            c.IdPost = calcInt(card, 0, "IdPost");
            c.IdWorkerStatus = calcInt(card, 0, "IdWorkerStatus");
            c.DateOfEmployment = calcDate(card, 0, "DateOfEmployment");
            c.DateOfDismissal = calcDate(card, 0, "DateOfDismissal");
            c.IdBuhSchet = calcInt(card, 0, "IdBuhSchet");
            c.IdBuhAnalit = calcInt(card, 0, "IdBuhAnalit");
            c.KartSummaRate = calcMoney(card, 0, "KartSummaRate");
            c.KartTariffRate = calcMoney(card, 0, "KartTariffRate");
            c.KartIdWTNorm = calcInt(card, 0, "KartIdWTNorm");
            c.IdFirm = calcInt(card, 0, "IdFirm");
            // A closed worker status restricts nothing any more.
            c.Restrict = calcInt(card, 0, "IsRestrictPrivilege") == 1 && calcInt(card, 0, "WorkerStatusState") >= 0;
            c.Sex = calcText(card, 0, "Sex");
            c.BirthDay = calcDate(card, 0, "BirthDay");
            // Reduced to 0 or 1; null and other numbers count as 0.
            c.IsNoResident = calcInt(card, 0, "IsNoResident") == 1 ? 1 : 0;
            c.KartPercentSickList = calcMoney(card, 0, "KartPercentSickList");
            // The card's rows come next in their read.
            periodRows_.clear();
            // Takes rows until one belongs to another card, which stays in the stream. With cards
            // 7 and 9 and rows 7, 7, 9, card 7 takes two rows and stops at the third, which card 9
            // then finds waiting. A card without rows gets no entry in periodRows_, so
            // CalculatePersonalAccount asks the database itself and finds none.
            while (const std::vector<qx::db::Value>* r = accountRows.Peek()) {
                if (cardOf < 0) cardOf = TSelectedRows{accountRows.Columns(), {}}.IndexOf("IdEmpKartBySeason");
                if (cardOf < 0 || (*r)[size_t(cardOf)].isNull() || qx::db::intOf((*r)[size_t(cardOf)]) != c.Id) break;
                TSelectedRows& own = periodRows_[c.Id];
                if (own.Columns.empty()) own.Columns = accountRows.Columns();
                own.Rows.push_back(accountRows.Take());
            }
            // The caches go before loadCard so the new card starts empty, and again after the
            // calculation so the last card leaves nothing behind.
            clearCardCaches();
            loadCard(c);
            // Tells the accounts service whose card is being calculated; set back to 0 at the end
            // of the run and in the error branch, so it does not outlast the run.
            if (accounts) accounts->CalcIdEmployee = IdEmployee;
            CalculatePersonalAccount(c.Id);
            clearCardCaches();
        }
        // Both reads take the cards in one order: a row left over would be
        // a card's rows not calculated.
        if (accountRows.Peek()) throw std::runtime_error("Строки лицевых счетов прочитаны не в порядке карточек периода");
        if (accounts) accounts->CalcIdEmployee = 0;
        // Everything written for the cards becomes final here in one step; an exception earlier
        // leaves the period uncommitted.
        claim.Commit();
        ok = true;
    } catch (const std::exception& e) {
        // A database error takes the whole run back.
        if (accounts) accounts->CalcIdEmployee = 0;
        clearCardCaches();
        progress.reset();
        ShowError(e.what());
        return false;
    }
    progress.reset();
    // Shown after the commit: the errors concern single rows, and the results of the other cards
    // are stored regardless.
    if (!Errors.empty()) ShowInfoMemo(Errors, "Ошибки расчета зарплаты");
    return ok;
}

// Fills the engine's fields for one card before its rows are calculated. The fields outlive the
// card, so a new per-card field must be set here as well, or it would carry the previous
// employee's value.
void TSalaryCalculation::loadCard(const TCardRow& C) {
    IdEmpKartBySeason = C.Id;
    IdEmployeeKart = C.KartId;
    IdStaff = C.IdStaff;
    IdEmployee = C.IdEmployee;
    DateOfEmployment = C.DateOfEmployment;
    DateOfDismissal = C.DateOfDismissal;
    auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
    // Without the accounts service the mode is taken as 1, the rates of the employee card.
    const int autoChange = accounts ? accounts->AutoChangeKartData : 1;
    // The rates of the employee card, or those the period's card keeps.
    const bool fromKart = autoChange == 1 || autoChange == 2;
    IdWTNorm = fromKart ? C.KartIdWTNorm : C.IdWTNorm;
    SummaRate = fromKart ? C.KartSummaRate : C.SummaRate;
    TariffRate = fromKart ? C.KartTariffRate : C.TariffRate;
    TNum = C.TNum;
    IdEmployeeKart0 = C.IdEmployeeKart0;
    IdDivision = C.IdDivision;
    IdFirm = C.IdFirm;
    IdWorkerStatus = C.IdWorkerStatus;
    IsRestrictPrivilege = C.Restrict;
    IdPost = C.IdPost;
    // Exactly -1.0, which is no percent. Scripts get the value through GetPercentSickList, not
    // from this field.
    PercentSickList = Currency::fromRaw(-Currency::Scale);
    Kart_IdBuhSchet = C.IdBuhSchet;
    Kart_IdBuhAnalit = C.IdBuhAnalit;
    // Raised when a script of this card has its tax calculated; at the card's end they decide
    // whether tax data are written or deleted.
    SurTaxCalculated = SocialTaxCalculated = false;
    Sex = C.Sex;
    BirthDay = C.BirthDay;
    IsNoResident = C.IsNoResident;
    PrevKartList = chains_.GetPrevKartList(IdEmployeeKart);
    clearCardTaxes();
    // The values as the database has them, in the member order of Stored. They are compared with
    // the new totals at the end, and an unchanged card is not written.
    stored_ = {C.Balance0, C.SumIn, C.SumOut, C.SumGiven, C.BalanceEnd, C.SummaRate, C.TariffRate, C.Status, C.IdWTNorm};
    balance0_ = C.Balance0;
    kartPercentSickList_ = C.KartPercentSickList;
    // The starting rates of the card. Rate periods overwrite the public fields while rows are
    // calculated, and rows not split by period are set back to these copies.
    kartIdWTNorm_ = IdWTNorm;
    kartSummaRate_ = SummaRate;
    kartTariffRate_ = TariffRate;
    orderRatesUsed_ = false;
    // Meaningful only once orderRatesUsed_ is set by a split row; until then the card's end takes
    // the starting rates.
    savedIdWTNorm_ = 0;
    savedSummaRate_ = savedTariffRate_ = Currency();
    // The earlier cards of the transfer chain.
    prevKarts_ = chains_.GetPrevKartList(IdEmployeeKart);
}

// The rates in force by the orders of the period, read once per card when a
// row asks for them.
const std::vector<TRatePeriod>& TSalaryCalculation::RatePeriods() {
    // The flag, not the list, tells that the reading is done: a card without orders has an empty
    // list, which would otherwise be read again for each of its rows.
    if (ratePeriodsRead_) return ratePeriods_;
    ratePeriodsRead_ = true;
    auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
    const int autoChange = accounts ? accounts->AutoChangeKartData : 1;
    const std::string db = salary_.Shop().DatabaseName();
    // Commas on both ends let the searches below match whole names: "TNUM,SUMMARATE" becomes
    // ",TNUM,SUMMARATE," and contains ",SUMMARATE,", while a longer name ending in SUMMARATE does
    // not match. The comparison minds letter case, and a space after a comma would prevent a
    // match.
    const std::string named = "," + ChangedInKartFieldList + ",";
    // Staff orders count when the accounts service does not forbid them, the card has a staff
    // unit, the staff service uses orders and at least one of the three rates is among the fields
    // they change.
    TRatePeriodInput in{.DateBegin = DateBeginSeason,
                        .DateEnd = DateEndSeason,
                        .AutoChangeKartData = autoChange,
                        .UseStaffOrders = (!accounts || accounts->ReadChangeStaffOrder) && IdStaff > 0 &&
                                          UseStaffOrders > 0 &&
                                          (named.find(",SUMMARATE,") != std::string::npos ||
                                           named.find(",TARIFFRATE,") != std::string::npos ||
                                           named.find(",IDWTNORM,") != std::string::npos),
                        .ChangedInKartFieldList = ChangedInKartFieldList,
                        .KartSummaRate = kartSummaRate_.toDouble(),
                        .KartTariffRate = kartTariffRate_.toDouble(),
                        .KartIdWTNorm = kartIdWTNorm_,
                        .WTNormCode = [this](int Id) { return GetWTNormCode(Id); }};
    // Mode 2 gives no rate periods, so rows are calculated once with the rates of the employee
    // card. Staff orders are queried only when the conditions above hold.
    ratePeriods_ = autoChange == 2 ? std::vector<TRatePeriod>{}
                                   : ReadRatePeriods(in, ReadPersonalRateOrders(db, IdEmployeeKart, DateEndSeason),
                                                     in.UseStaffOrders ? ReadStaffRateOrders(db, IdStaff, DateEndSeason)
                                                                       : std::vector<TRateOrder>{});
    return ratePeriods_;
}

// Calculates the rows of the card that loadCard has put into the fields; Id must be that same
// card. Row results are written as they come, then the card's totals and its tax data, all inside
// the caller's claim.
void TSalaryCalculation::CalculatePersonalAccount(int Id) {
    TShop& shop = salary_.Shop();
    const std::string db = shop.DatabaseName();
    auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
    auto* sheet = salary_.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    // Kinds that count as money paid out. Without the accounts service the set is empty and such
    // rows are treated like ordinary ones.
    const std::set<int> given = idSet(accounts ? accounts->IdIOSumGiven : std::string());
    const bool byDays = sheet && sheet->IsSheetByDays;
    const bool letChangeTime = sheet && sheet->LetChangeTimeInCalc;
    // The card's rows as the run read them, or read now.
    TSelectedRows own;
    // The reference must point at rows that live through the whole method, since row_ refers to
    // them while scripts run; hence own is declared out here.
    const auto read = periodRows_.find(Id);
    if (read == periodRows_.end())
        own = select(std::string(kRowsSelect) + "where pa.IdEmpKartBySeason = :IdEmpKartBySeason\n" + kRowsOrder,
                     {{"IdEmpKartBySeason", qx::db::Value(Id)}});
    const TSelectedRows& rows = read == periodRows_.end() ? own : read->second;
    // The card's sheet time by column, with the dates of the last row of
    // each, for the scripts' sheet functions.
    const int hourColumn = sheet ? sheet->WorkHourSheetColumn : 0;
    // A pass of its own ahead of the scripts, because a script may ask for sheet time that stands
    // in a later row than its own.
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int column = calcInt(rows, i, "IdSheetColumn");
        const Currency time = calcMoney(rows, i, "SheetTime");
        // Rows without a sheet column or without time leave no key, so they cannot spread their
        // dates either.
        if (column <= 0 || time == Currency()) continue;
        if (column == hourColumn)
            workHourRows_ += (workHourRows_.empty() ? "" : ",") + std::to_string(calcInt(rows, i, "Id"));
        // Days and hours of one column are kept apart by prefix: two rows of 10 and 12 days in
        // column 3 give "D_3" with 22, hours of that column go to "H_3". A time type other than 1
        // counts as hours.
        SheetTime& key = sheetTime_[(calcInt(rows, i, "SheetTypeTime") == 1 ? "D_" : "H_") + std::to_string(column)];
        key.Time += time;
        if (byDays) {
            // The times add up but the dates are replaced, so the window is that of the last row
            // of the key.
            key.HasWindow = true;
            key.Begin = calcDate(rows, i, "DateBegin");
            key.End = calcDate(rows, i, "DateEnd");
        }
    }
    sumIn_ = sumOut_ = sumGiven_ = Currency();
    // Assumed good until addError sets it to 0.
    cardStatus_ = 1;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        IsIOSumOnlyOne = 0;
        IdInOut = calcInt(rows, i, "IdInOut");
        const int script = calcInt(rows, i, "InOutList_IdScript");
        const int status = calcInt(rows, i, "Status");
        const std::string code = calcText(rows, i, "InOutList_Code"), name = calcText(rows, i, "InOutList_Name");
        const Currency stored = calcMoney(rows, i, "EndSum");
        // Starts as the stored sum, which stands when no script is run: rows with status 2 and
        // above, and kinds without a script, still enter the totals with what they hold.
        Currency result = stored;
        if (IdInOut > 0 && script < 1) {
            addError(code, name, "У начисления (IdInOut=" + std::to_string(IdInOut) + ") не найден скрипт для расчета ЗП");
        } else if (status < 2 && script >= 1) {
            // Set anew for each row, because a script may have moved the dates for its own
            // purposes and the next one expects the period itself.
            DateBegin = DateBeginSeason;
            DateEnd = DateEndSeason;
            DateBeginIO = DateBeginSeason;
            DateEndIO = DateEndSeason;
            // A row can belong to another period, for instance a correction for an earlier month.
            // Then DateBeginIO and DateEndIO take that period's dates; if it is not found they
            // stay at those of the current one.
            const int own = calcInt(rows, i, "IdSeason");
            if (own > 0 && own != IdSeason) {
                const TSelectedRows p = select("select DateBegin, DateEnd from sl_SeasonList where Id = :Id",
                                               {{"Id", qx::db::Value(own)}});
                if (!p.Rows.empty()) {
                    DateBeginIO = calcDate(p, 0, "DateBegin");
                    DateEndIO = calcDate(p, 0, "DateEnd");
                }
            }
            // Emptied once per row and not per rate period, so the explanations of several passes
            // gather in one text.
            S_IOPrim.clear();
            if (byDays) {
                DateBeginSheet = calcDate(rows, i, "DateBegin");
                DateEndSheet = calcDate(rows, i, "DateEnd");
            }
            IdConstInOut = calcInt(rows, i, "IdConstInOut");
            IdBuhSchet = calcInt(rows, i, "IdBuhSchet");
            IdBuhAnalit = calcInt(rows, i, "IdBuhAnalit");
            IO_IdBuhSchet = calcInt(rows, i, "InOutList_IdBuhSchet");
            IO_IdBuhAnalit = calcInt(rows, i, "InOutList_IdBuhAnalit");
            // Needs both the mark on the kind and a sheet kept by days; without dated rows the
            // time could not be divided among rate periods.
            rowSplit_ = calcInt(rows, i, "InOutList_IsRecalcInChange") == 1 && byDays;
            IdSheetColumn = calcInt(rows, i, "IdSheetColumn");
            IdPersonalAccount = calcInt(rows, i, "Id");
            // Gives the engine's methods access to the row under calculation while its script
            // runs; taken away again after the last pass.
            row_ = &rows;
            rowIndex_ = i;
            const int digits = calcInt(rows, i, "InOutList_NRound");
            NRound = digits;
            // The account is searched from the particular to the general: the row, then its kind,
            // then the employee card. Account and analytics move together, so they come from one
            // source. With 0 on the row, 0 on the kind and 12 on the card, 12 is used and stored
            // on the row, which means the next calculation finds it there and no longer asks the
            // kind or the card.
            if (IdBuhSchet == 0) {
                IdBuhSchet = IO_IdBuhSchet;
                IdBuhAnalit = IO_IdBuhAnalit;
            }
            if (IdBuhSchet == 0) {
                IdBuhSchet = Kart_IdBuhSchet;
                IdBuhAnalit = Kart_IdBuhAnalit;
            }
            Summa = calcMoney(rows, i, "Summa");
            Percent = calcMoney(rows, i, "Percent");
            const Currency storedTime = calcMoney(rows, i, "SheetTime");
            const int storedType = calcInt(rows, i, "SheetTypeTime");
            // Type 1 is days and type 2 hours; with another type both start at zero for the
            // script.
            DayCount = storedType == 1 ? storedTime : Currency();
            HourCount = storedType == 2 ? storedTime : Currency();
            // A kind recalculated on each change runs once per rate period
            // of the month, its sums and times added up.
            const bool split = rowSplit_ && own == 0 && !RatePeriods().empty();
            const size_t runs = split ? ratePeriods_.size() : 1;
            Currency totalSum, totalTime;
            // Keeps the stored type unless a pass reports a time of its own.
            int type = storedType;
            int newStatus = 0;
            bool anyRan = false, allRan = true;
            std::string error;
            for (size_t k = 0; k < runs; ++k) {
                std::string prim;
                if (split) {
                    const TRatePeriod& rp = ratePeriods_[k];
                    prim = rp.Text;
                    // Each pass begins the day after the previous one ended, and the last is
                    // stretched to the end of the month, so the passes cover the period without
                    // gaps. For 01.03 to 31.03 with a first period named 10.03, the passes are
                    // 01.03 to 10.03 and 11.03 to 31.03. DateBeginPeriod must be set first, as it
                    // needs the old DateEndPeriod.
                    DateBeginPeriod = k == 0 ? DateBeginSeason : DateEndPeriod + 1.0;
                    DateEndPeriod = k + 1 == runs ? DateEndSeason : ParseDateTime(rp.Name).value_or(DateEndSeason);
                    // A rate the orders do not mention for this period stays as it was.
                    if (rp.IdWTNorm) IdWTNorm = *rp.IdWTNorm;
                    if (rp.SummaRate) SummaRate = Currency::fromDouble(*rp.SummaRate);
                    if (rp.TariffRate) TariffRate = Currency::fromDouble(*rp.TariffRate);
                    // Remembered because a later row that is not split puts the starting rates
                    // back, while the card is to be stored with the ones from the orders.
                    savedIdWTNorm_ = IdWTNorm;
                    savedSummaRate_ = SummaRate;
                    savedTariffRate_ = TariffRate;
                    orderRatesUsed_ = true;
                } else {
                    DateBeginPeriod = DateBeginSeason;
                    DateEndPeriod = DateEndSeason;
                    IdWTNorm = kartIdWTNorm_;
                    SummaRate = kartSummaRate_;
                    TariffRate = kartTariffRate_;
                }
                PrimOrder = prim;
                // A script that sets no sum must give 0, not the result of the previous pass or
                // row.
                EndSum = Currency();
                std::string runError;
                const bool ran = shop.scripter().RunScriptByIdEx(script, false, runError);
                // Done after the first run of the script, when it is in the collection. The count
                // check guards the remembered value: a second visit would save the true set here
                // as if it were the original setting.
                if (!keptScripts_.count(script))
                    if (TcsScript* s = shop.scripter().Scripts.FindById(script)) {
                        keptScripts_[script] = s->StoreInMemory;
                        s->StoreInMemory = true;
                    }
                if (ran) {
                    anyRan = true;
                    Currency time;
                    // The script reports its time by leaving a value in one of the two fields.
                    // Days win if both are filled; if both are zero the time is 0 and the type
                    // stays.
                    if (DayCount != Currency()) {
                        time = DayCount;
                        type = 1;
                    } else if (HourCount != Currency()) {
                        time = HourCount;
                        type = 2;
                    }
                    newStatus = std::max(newStatus, std::max(status, 1));
                    // A row tied to a sheet column takes its time from the sheet. If the settings
                    // do not let the calculation change it, the stored time is put back and the
                    // row is marked as failed, though its sum is still counted.
                    if (!letChangeTime && IdSheetColumn > 0 && (time != storedTime || type != storedType)) {
                        runError = "Запрещено изменять время в алгоритме расчета по Н/У, привязанному к колонке табеля";
                        time = storedTime;
                        type = storedType;
                        allRan = false;
                    }
                    // Rounded per pass before adding, so the total equals the parts shown for each
                    // rate period. Rounding to hundredths, two passes of 33.336 give 33.34 twice,
                    // 66.68, whereas rounding the total would give 66.67.
                    totalSum += rounded(EndSum, digits);
                    totalTime += time;
                } else {
                    allRan = false;
                }
                if (!runError.empty()) addError(code, name, runError);
                if (error.empty()) error = runError;
            }
            // One failed pass is enough to leave the row uncalculated, whatever the others
            // achieved.
            if (!allRan) newStatus = 0;
            rowSplit_ = false;
            // Cleared before the updates, as no script of this row runs after this point.
            row_ = nullptr;
            if (anyRan) {
                result = totalSum;
                EndSum = totalSum;
                // Compared without regard to letter case below, so a change of case alone does not
                // cause a write.
                const std::string prim = Trim(S_IOPrim);
                const bool changed = result != stored || Summa != calcMoney(rows, i, "Summa") ||
                                     totalTime != storedTime || type != storedType ||
                                     Percent != calcMoney(rows, i, "Percent") || newStatus != status ||
                                     IdBuhSchet != calcInt(rows, i, "IdBuhSchet") ||
                                     IdBuhAnalit != calcInt(rows, i, "IdBuhAnalit") ||
                                     UpperCaseRus(prim) != UpperCaseRus(calcText(rows, i, "IOPrim"));
                // Repeated calculations mostly find the same values; skipping the update spares a
                // write for each unchanged row.
                if (changed)
                    exec("update sl_PersonalAccount set EndSum = :EndSum, Summa = :Summa, Percent = :Percent, "
                                  "Status = :Status, SheetTime = :SheetTime, SheetTypeTime = :SheetTypeTime, "
                                  "IdBuhSchet = :IdBuhSchet, IdBuhAnalit = :IdBuhAnalit, IOPrim = :IOPrim where Id = :Id",
                                  {{"EndSum", qx::db::Value(result)},
                                   {"Summa", qx::db::Value(Summa)},
                                   {"Percent", qx::db::Value(Percent)},
                                   {"Status", qx::db::Value(newStatus)},
                                   {"SheetTime", qx::db::Value(totalTime)},
                                   {"SheetTypeTime", qx::db::Value(type)},
                                   {"IdBuhSchet", qx::db::Value(IdBuhSchet)},
                                   {"IdBuhAnalit", qx::db::Value(IdBuhAnalit)},
                                   // No explanation is stored as none: an
                                   // empty text would be a blob of its own.
                                   {"IOPrim", prim.empty() ? qx::db::Value::null() : qx::db::Value(prim)},
                                   {"Id", qx::db::Value(IdPersonalAccount)}});
            } else if (status != 0) {
                // No pass ran, so the stored sum and time remain and just the status falls back; a
                // row already at 0 needs no statement.
                exec("update sl_PersonalAccount set Status = 0 where Id = :Id", {{"Id", qx::db::Value(IdPersonalAccount)}});
            }
        }
        // Added after the row is finished, so a script sees the sums of the rows before it and not
        // its own.
        sums_[IdInOut] += result;
        // Paid-out kinds are taken out first and do not enter the income or deduction totals, even
        // if marked as summary. Rows that are neither appear in sums_ alone.
        if (given.count(IdInOut)) sumGiven_ += result;
        else if (calcInt(rows, i, "InOutList_IsSummary") == 1) {
            const std::string io = calcText(rows, i, "InOutList_Type_IO");
            if (io == "+") sumIn_ += result;
            else if (io == "-") sumOut_ += result;
        }
    }
    // The card keeps the rates of the last rate period the orders gave.
    if (orderRatesUsed_) {
        // The fields at this moment hold whatever the last row used, so they are set explicitly
        // before being stored and compared.
        IdWTNorm = savedIdWTNorm_;
        SummaRate = savedSummaRate_;
        TariffRate = savedTariffRate_;
    } else {
        IdWTNorm = kartIdWTNorm_;
        SummaRate = kartSummaRate_;
        TariffRate = kartTariffRate_;
    }
    const Stored& s = stored_;
    // With an opening balance of 100, accruals of 5000, deductions of 650 and 2000 paid out, the
    // closing balance is 2450. It starts from the opening balance read with the card, which this
    // method does not change.
    const Currency balanceEnd = s.Balance0 + sumIn_ - sumOut_ - sumGiven_;
    // Written at full precision, so the stored totals are the sums of the rows.
    if (sumIn_ != s.SumIn || sumOut_ != s.SumOut || sumGiven_ != s.SumGiven || balanceEnd != s.BalanceEnd ||
        cardStatus_ != s.Status || IdWTNorm != s.IdWTNorm || SummaRate != s.SummaRate || TariffRate != s.TariffRate)
        exec("update sl_EmpKartBySeason set SumIn = :SumIn, SummaRate = :SummaRate, TariffRate = :TariffRate, "
                      "SumGiven = :SumGiven, SumOut = :SumOut, BalanceEnd = :BalanceEnd, IdWTNorm = :IdWTNorm, "
                      "Status = :Status where Id = :Id",
                      {{"SumIn", qx::db::Value(sumIn_)},
                       {"SummaRate", qx::db::Value(SummaRate)},
                       {"TariffRate", qx::db::Value(TariffRate)},
                       {"SumGiven", qx::db::Value(sumGiven_)},
                       {"SumOut", qx::db::Value(sumOut_)},
                       {"BalanceEnd", qx::db::Value(balanceEnd)},
                       {"IdWTNorm", qx::db::Value(IdWTNorm)},
                       {"Status", qx::db::Value(cardStatus_)},
                       {"Id", qx::db::Value(Id)}});
    // The tax data go with the card's results: a failure writing them takes
    // the run back.
    if (SurTaxCalculated) WriteIncomeTaxData();
    if (SocialTaxCalculated) WriteSocialTaxData();
    // The tax data of a tax not calculated for the card this time go.
    for (const auto& [type, done] : {std::pair{1, SurTaxCalculated}, std::pair{2, SocialTaxCalculated}}) {
        // A tax calculated this time has just had its data written above; deleting here would
        // remove them.
        if (done) continue;
        const TSqlParamValues p{{"T", qx::db::Value(type)},
                                {"K", qx::db::Value(IdEmployeeKart)},
                                {"S", qx::db::Value(IdSeason)}};
        const std::string where = " where TaxType = :T and IdEmployeeKart = :K and IdSeason = :S";
        // The existence check comes from the set read at the start of the run, so cards without
        // tax data cost no statement.
        if (taxData_.count({IdEmployeeKart, type})) exec("delete from sl_EmployeeTaxData" + where, p);
    }
}

// The object refers to this engine and does not copy it; life_ ties it to the engine's lifetime.
Variant TSalaryCalculation::ScriptObject() {
    return qx::script::trackedObject(this, "TSalaryCalculation", life_, "TComponent");
}

// Callers check the result for null, as the service may not be there.
TSalaryCalculation* SalaryCalculationOf(TShopSalary& Salary) {
    return Salary.Service<TSalaryCalculation>(TSalaryServiceKind::Calculation);
}

namespace {

// Whatever object a script names, it reaches the module's engine; an
// object of the class without a module engine is the engine itself.
TSalaryCalculation& calcOf(const Variant& Self) {
    // Looked up at each access, so tables registered once keep working when the module object is
    // made anew.
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    if (TSalaryCalculation* c = salary ? SalaryCalculationOf(*salary) : nullptr) return *c;
    // Reached only when there is no main shop, no salary object or no calculation service.
    auto* c = qx::script::objectAs<TSalaryCalculation>(Self);
    if (!c) qx::script::raiseError("Объект SalaryCalculation недоступен");
    return *c;
}

TSalaryAccountsService* accountsOf() {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    return salary ? salary->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
}

// Written values are taken leniently: a text with a decimal comma is a
// number, anything that is no number is 0.
Currency moneyWritten(const Variant& V) {
    // Ties are rounded away from zero, so a negative amount rounds as the mirror image of the
    // positive one.
    return Currency::fromDouble(VarToFloatSafe(V), RoundingRule::HalfAwayFromZero);
}

template <class T>
TSalaryScriptProperty readOnly(const char* Name, const char* Type, T TSalaryCalculation::*Field) {
    // Without a Write entry the property cannot be assigned. The field is captured as a member
    // pointer and applied to the engine found at the time of reading.
    return {.Name = Name, .Type = Type, .Read = [Field](const Variant& S) { return Variant(calcOf(S).*Field); }};
}

TSalaryScriptProperty money(const char* Name, Currency TSalaryCalculation::*Field) {
    return {.Name = Name,
            .Type = "Currency",
            .Read = [Field](const Variant& S) { return Variant(calcOf(S).*Field); },
            .Write = [Field](const Variant& S, const Variant& V) { calcOf(S).*Field = moneyWritten(V); },
            .Lenient = true};
}

TSalaryScriptProperty integer(const char* Name, int TSalaryCalculation::*Field) {
    return {.Name = Name,
            .Type = "Integer",
            .Read = [Field](const Variant& S) { return Variant(calcOf(S).*Field); },
            .Write = [Field](const Variant& S, const Variant& V) { calcOf(S).*Field = int(VarToIntSafe(V)); },
            .Lenient = true};
}

// A missing argument reads as 0 here and as an empty text in the next helper, so a short call
// reaches the engine with neutral values.
int intArg(const std::vector<Variant>& A, size_t I) { return I < A.size() ? int(qx::script::toInt(A[I])) : 0; }
std::string textArg(const std::vector<Variant>& A, size_t I) { return I < A.size() ? A[I].asString() : std::string(); }

// A method of the engine; a list that holds anything but ids is the
// script's error, naming the item.
TSalaryScriptMethod method(const char* Syntax, std::function<Variant(TSalaryCalculation&, std::vector<Variant>&)> Call) {
    return {.Syntax = Syntax, .Call = [Call = std::move(Call)](const Variant& S, std::vector<Variant>& A) {
                TSalaryCalculation& c = calcOf(S);
                // The id-list methods report a bad item with invalid_argument; it is turned into a
                // script error so that the row fails with a message. Other exceptions pass through
                // unchanged, so a database failure is not mistaken for one.
                try {
                    return Call(c, A);
                } catch (const std::invalid_argument& e) {
                    qx::script::raiseError(e.what());
                }
            }};
}

TSalaryScriptProperty date(const char* Name, TDateTime TSalaryCalculation::*Field, bool Writable) {
    TSalaryScriptProperty p{.Name = Name, .Type = "TDate", .Read = [Field](const Variant& S) {
                                return Variant(calcOf(S).*Field);
                            }};
    // A date declared not writable gets no Write at all, which protects the period, kind and sheet
    // dates the engine relies on.
    if (Writable) p.Write = [Field](const Variant& S, const Variant& V) { calcOf(S).*Field = VarToDateSafe(V); };
    return p;
}

// Unlike intArg it gives an empty Variant for a missing argument and leaves the conversion to the
// caller.
Variant argAt(std::vector<Variant>& A, size_t I) { return I < A.size() ? A[I] : Variant(); }


} // namespace

// Puts the movable dates back to the period being calculated, after a script has shifted them to
// an earlier month. The next row does the same for itself, so forgetting the call affects just the
// rest of the current script.
void TSalaryCalculation::SetSeasonCalculationCurrent() {
    DateBegin = DateBeginSeason;
    DateEnd = DateEndSeason;
}

void RegisterSalaryCalculationScriptClass() {
    TSalaryScriptClass& c = SalaryScriptClass("TSalaryCalculation");
    // The table is shared, so a second registration must not build it again.
    if (!c.Properties.empty()) return;
    using C = TSalaryCalculation;
    // The names and types are what scripts are written against. EndSum, Summa, Percent, DayCount,
    // HourCount and the two account fields are writable because CalculatePersonalAccount reads
    // them back after the script and stores them on the row; rates and ids are read only.
    // DateOfEmployment and PercentSickList go through getters instead of the bare fields.
    c.Properties = {
        date("DateBegin", &C::DateBegin, true),
        date("DateEnd", &C::DateEnd, true),
        money("EndSum", &C::EndSum),
        money("Summa", &C::Summa),
        money("Percent", &C::Percent),
        money("DayCount", &C::DayCount),
        money("HourCount", &C::HourCount),
        integer("IsIOSumOnlyOne", &C::IsIOSumOnlyOne),
        integer("IdExpScaleSickList", &C::IdExpScaleSickList),
        integer("IdBuhSchet", &C::IdBuhSchet),
        integer("IdBuhAnalit", &C::IdBuhAnalit),
        date("DateBeginSeason", &C::DateBeginSeason, false),
        date("DateEndSeason", &C::DateEndSeason, false),
        date("DateBeginIO", &C::DateBeginIO, false),
        date("DateEndIO", &C::DateEndIO, false),
        date("DateBeginSheet", &C::DateBeginSheet, false),
        date("DateEndSheet", &C::DateEndSheet, false),
        {.Name = "DateOfEmployment",
         .Type = "TDate",
         .Read = [](const Variant& S) { return Variant(calcOf(S).GetDateOfEmployment()); }},
        date("DateOfDismissal", &C::DateOfDismissal, false),
        readOnly("IdConstInOut", "Integer", &C::IdConstInOut),
        readOnly("IdInOut", "Integer", &C::IdInOut),
        readOnly("IdEmployee", "Integer", &C::IdEmployee),
        readOnly("IdEmpKartBySeason", "Integer", &C::IdEmpKartBySeason),
        readOnly("IdEmployeeKart", "Integer", &C::IdEmployeeKart),
        readOnly("IdSeason", "Integer", &C::IdSeason),
        readOnly("IdSheetColumn", "Integer", &C::IdSheetColumn),
        readOnly("IdEmployeeKart0", "Integer", &C::IdEmployeeKart0),
        readOnly("IdDivision", "Integer", &C::IdDivision),
        readOnly("IdFirm", "Integer", &C::IdFirm),
        readOnly("IdWorkerStatus", "Integer", &C::IdWorkerStatus),
        readOnly("IdPost", "Integer", &C::IdPost),
        readOnly("IdWTNorm", "Integer", &C::IdWTNorm),
        readOnly("Kart_IdBuhSchet", "Integer", &C::Kart_IdBuhSchet),
        readOnly("Kart_IdBuhAnalit", "Integer", &C::Kart_IdBuhAnalit),
        readOnly("IO_IdBuhSchet", "Integer", &C::IO_IdBuhSchet),
        readOnly("IO_IdBuhAnalit", "Integer", &C::IO_IdBuhAnalit),
        readOnly("SummaRate", "Currency", &C::SummaRate),
        readOnly("TariffRate", "Currency", &C::TariffRate),
        {.Name = "PercentSickList",
         .Type = "Currency",
         .Read = [](const Variant& S) { return Variant(calcOf(S).GetPercentSickList()); }},
        readOnly("TNum", "String", &C::TNum),
        readOnly("PrimOrder", "String", &C::PrimOrder),
        readOnly("IsRestrictPrivilege", "Boolean", &C::IsRestrictPrivilege),
        // The row's explanation as a string list over the engine's text.
        {.Name = "S_IOPrim",
         .Type = "TStringList",
         .Read =
             [](const Variant& S) {
                 // The list works directly on the engine's text, so lines a script adds land in
                 // S_IOPrim without being assigned back. The plain pointer is accompanied by
                 // life_, because a script may keep the list longer than the engine exists.
                 C* c = &calcOf(S);
                 return Variant::object(std::make_shared<qx::script::StringsObject>(qx::script::BoundText{
                     .alive = c->life_,
                     .read = [c] { return c->S_IOPrim; },
                     .write = [c](const std::string& Text) { c->S_IOPrim = Text; }}));
             }},
    };
    // For const methods without arguments. They take no list that could be malformed, so the
    // translation of errors done by method is not needed.
    auto total = [](const char* Syntax, Currency (C::*Method)() const) {
        return TSalaryScriptMethod{.Syntax = Syntax, .Call = [Method](const Variant& S, std::vector<Variant>&) {
                                       return Variant((calcOf(S).*Method)());
                                   }};
    };
    // The Syntax text is the declaration scripts see; the order and number of its parameters must
    // agree with the argument positions read in Call.
    c.Methods = {
        {.Syntax = "procedure SetSeasonCalculationCurrent",
         .Call =
             [](const Variant& S, std::vector<Variant>&) {
                 calcOf(S).SetSeasonCalculationCurrent();
                 return Variant();
             }},
        {.Syntax = "procedure SetSeasonCalculationByPrevMonth(CountPrevMonth: Integer)",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 // A missing argument goes in as an empty value converted to an integer, unlike
                 // the intArg calls below, which supply the 0 themselves.
                 calcOf(S).SetSeasonCalculationByPrevMonth(int(qx::script::toInt(argAt(A, 0))));
                 return Variant();
             }},
        method("function GetSumByIO(IdIO: Integer): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSumByIOList(std::to_string(intArg(a, 0)))); }),
        method("function GetSumByIOList(IdIOList: String): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSumByIOList(textArg(a, 0))); }),
        method("function GetSumByIOCode(CodeIO: String): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSumByIOCode(textArg(a, 0))); }),
        method("function GetSumByIOColumn(IdIOColumn: Integer): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSumByIOColumn(intArg(a, 0))); }),
        method("function GetSumByIOColumnCode(CodeIOColumn: String): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSumByIOColumnCode(textArg(a, 0))); }),
        method("function GetWTNormCode(IdWTNorm: Integer): String",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetWTNormCode(intArg(a, 0))); }),
        method("function GetWTNormHours(IdWTNorm: Integer): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetWTNormHours(intArg(a, 0))); }),
        method("function GetWTNormDays(IdWTNorm: Integer): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetWTNormDays(intArg(a, 0))); }),
        method("function GetWTNormDateFirst(IdWTNorm: Integer): TDate",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetWTNormDateFirst(intArg(a, 0))); }),
        method("function GetWTNormDateLast(IdWTNorm: Integer): TDate",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetWTNormDateLast(intArg(a, 0))); }),
        method("function GetSheetColumnDays(IdSheetColumn: Integer): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSheetColumnDays(intArg(a, 0))); }),
        method("function GetSheetColumnHours(IdSheetColumn: Integer): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSheetColumnHours(intArg(a, 0))); }),
        method("function GetSheetColumnDaysByList(SheetColumnList: String): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSheetColumnDaysByList(textArg(a, 0))); }),
        method("function GetSheetColumnHoursByList(SheetColumnList: String): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSheetColumnHoursByList(textArg(a, 0))); }),
        method("function GetSheetColumnDaysByCode(CodeSheetColumn: String): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSheetColumnDaysByCode(textArg(a, 0))); }),
        method("function GetSheetColumnHoursByCode(CodeSheetColumn: String): Currency",
               [](C& c, std::vector<Variant>& a) { return Variant(c.GetSheetColumnHoursByCode(textArg(a, 0))); }),
        total("function GetSumGiven: Currency", &C::GetSumGiven),
        method("function GetRestOfLimitSumma: Currency",
               [](C& c, std::vector<Variant>&) { return Variant(c.GetRestOfLimitSumma()); }),
        total("function GetSumIn: Currency", &C::GetSumIn),
        total("function GetSumOut: Currency", &C::GetSumOut),
        total("function GetBalance0: Currency", &C::GetBalance0),
        {.Syntax = "function GetPercentByExperience(IdExpScale: Integer; Experience: Integer): Real",
         .Call =
             [](const Variant&, std::vector<Variant>& A) {
                 // Needs nothing of the card, so it goes straight to the accounts service; without
                 // that service the percent is 0.
                 TSalaryAccountsService* accounts = accountsOf();
                 return Variant(accounts ? accounts->GetPercentByExperience(int(qx::script::toInt(argAt(A, 0))),
                                                                            int(qx::script::toInt(argAt(A, 1))))
                                         : 0.0);
             }},
        {.Syntax = "function CalculateSurTaxSum: Currency",
         .Call = [](const Variant& S, std::vector<Variant>&) { return Variant(calcOf(S).CalculateSurTaxSum()); }},
        {.Syntax = "function CalculateSocialTaxSum: Currency",
         .Call = [](const Variant& S, std::vector<Variant>&) { return Variant(calcOf(S).CalculateSocialTaxSum()); }},
        // The service of the employee whose row is being calculated.
        {.Syntax = "function GetExperience(IdExperience: Integer; Dat: TDate): Integer",
         .Call =
             [](const Variant& S, std::vector<Variant>& A) {
                 TSalaryAccountsService* accounts = accountsOf();
                 const int employee = calcOf(S).IdEmployee;
                 // Outside a calculation no employee may be loaded; the answer is then 0 instead
                 // of a query for an id that does not exist.
                 if (!accounts || employee <= 0) return Variant(0);
                 return Variant(accounts->GetExperience(employee, int(qx::script::toInt(argAt(A, 0))),
                                                        qx::script::toDate(argAt(A, 1))));
             }},
        method("function GetPAValue(FieldName: String): Variant",
               [](C& c, std::vector<Variant>& a) { return c.GetPAValue(textArg(a, 0)); }),
    };
}
