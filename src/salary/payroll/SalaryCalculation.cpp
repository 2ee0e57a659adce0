#include "salary/payroll/SalaryCalculation.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "core/script/StdClasses.h"
#include "platform/db/FieldReaders.h"
#include "salary/payroll/SalarySeasons.h"
#include "salary/payroll/SalaryTaxState.h"
#include "salary/payroll/csSalaryFunctions.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"

#include <exception>
#include <set>
#include <sstream>
#include <utility>

// The data of a card of the period as the run reads it.
struct TCardRow {
    int Id = 0, Status = 0, IdWTNorm = 0, KartId = 0, IdStaff = 0, IdEmployee = 0, IdEmployeeKart0 = 0, IdDivision = 0,
        IdPost = 0, IdWorkerStatus = 0, IdBuhSchet = 0, IdBuhAnalit = 0, KartIdWTNorm = 0, IdFirm = 0;
    Currency Balance0, SumIn, SumOut, SumGiven, BalanceEnd, SummaRate, TariffRate, PercentSickList, KartSummaRate,
        KartTariffRate;
    bool Restrict = false;
    std::string TNum, Sex;
    TDateTime DateOfEmployment, DateOfDismissal, BirthDay;
    int IsNoResident = 0;
};

namespace {

constexpr const char* kTaxSection = "НАЛОГИ";

int calcInt(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() ? 0 : qx::db::intOf(v);
}
Currency calcMoney(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() ? Currency() : v.toMoney();
}
std::string calcText(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() ? std::string() : Trim(v.asString());
}
TDateTime calcDate(const TSelectedRows& R, size_t I, const char* F) {
    const qx::db::Value& v = R.Field(I, F);
    return v.isNull() ? TDateTime() : v.asDateTime();
}

std::set<int> idSet(std::string_view List) {
    std::set<int> ids;
    std::istringstream in{std::string(List)};
    for (std::string item; std::getline(in, item, ',');)
        if (const int id = StrToIntSafe(Trim(item)); id > 0) ids.insert(id);
    return ids;
}

Currency rounded(Currency Value, int Digits) { return Currency::fromDouble(RoundToDigits(Digits, Value.toDouble())); }

} // namespace

TSalaryCalculation::TSalaryCalculation(TShopSalary& Salary) : salary_(Salary) {
    TcsCommonSetting* settings = Salary.Shop().csCommonSetting;
    if (!settings) return;
    TcsCommonSetting& s = *settings;
    IsOnlyDoxodLastWork =
        s.ReadBool(kTaxSection, "IsOnlyDoxodLastWork", true,
                   "В данных с предыдущего места работы - учитывать только сумму дохода для расчета льгот");
    IsCommonPrivilegeFOT = s.ReadBool(kTaxSection, "IsCommonPrivilegeFOT", false,
                                      "При расчете ФОТ для льгот рассматривать все карточки сотрудника");
    IsPrivilegeByFullMonth =
        s.ReadBool(kTaxSection, "IsPrivilegeByFullMonth", true, "Расчет льгот только по полностью отработанному месяцу");
    UsePrivilegeOtherMonth =
        s.ReadBool(kTaxSection, "UsePrivilegeOtherMonth", true, "Учитывать неучтенные льготы предыдущих месяцев");
    s.ReadTableSet(kTaxSection, "SheetListForPrivilege", SheetListForPrivilege,
                   "TableName=sl_SheetColumnList;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;"
                   "FilterText=Status>=0",
                   "", "Перечень колонок табеля для расчета льгот подоходного налога");
    UsePrioritetDivision =
        s.ReadBool(kTaxSection, "UsePrioritetDivision", true, "Считать с учетом начислений по низшему приоритету");
}

bool TSalaryCalculation::CalculateEmpKart(int Id, int Season) { return CalculateSeason(std::to_string(Id), Season); }

bool TSalaryCalculation::CalculateSeasonAll(int Season) { return CalculateSeason("", Season); }

Currency TSalaryCalculation::GetCurrentSumByIOList(std::string_view IdList) const {
    Currency sum;
    for (int id : idSet(IdList))
        if (const auto it = sums_.find(id); it != sums_.end()) sum += it->second;
    return sum;
}

void TSalaryCalculation::addError(const std::string& Code, const std::string& Name, const std::string& Text) {
    cardStatus_ = 0;
    Errors.push_back("----------------------------------------------------------\rТаб.номер " + TNum +
                     ". Начисление (удержание) " + Code + " " + Name + ".\rТекст ошибки   " + Text);
}

bool TSalaryCalculation::CalculateSeason(std::string_view IdList, int Season) {
    TShop& shop = salary_.Shop();
    // Each run shows only its own errors.
    Errors.clear();
    reported_ = true;
    const TSelectedRows period = SelectRows(shop.DatabaseName(), "select * from sl_SeasonList where Id = :IdSeason",
                                            {{"IdSeason", qx::db::Value(Season)}});
    if (Season <= 0 || period.Rows.empty()) {
        ShowError("Не найден период (IdSeason=" + std::to_string(Season));
        return false;
    }
    if (calcInt(period, 0, "SeasonState") != ssWorking) {
        ShowError("Неподходящий статус !!!");
        return false;
    }
    DateBeginSeason = DateBegin = calcDate(period, 0, "DateBegin");
    DateEndSeason = DateEnd = calcDate(period, 0, "DateEnd");
    IdSeason = Season;
    if (auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts))
        accounts->ClearExperienceCache();

    std::string sql =
        "select eks.Id, eks.Status, eks.Balance0, eks.BalanceEnd, eks.SumIn, eks.SumOut, eks.SumGiven, eks.SummaRate, "
        "eks.TariffRate, eks.PercentSickList, eks.IdWTNorm, ek.Id as KartId, ek.IdStaff, ek.IdEmployee, ek.TNum, "
        "ek.IdEmployeeKart0, ek.IdDivision, ek.IdPost, ek.IdWorkerStatus, ek.DateOfEmployment, ek.DateOfDismissal, "
        "ek.IdBuhSchet, ek.IdBuhAnalit, ek.SummaRate as KartSummaRate, ek.TariffRate as KartTariffRate, "
        "ek.IdWTNorm as KartIdWTNorm, d.IdFirm, ws.IsRestrictPrivilege, el.Sex, el.BirthDay, el.IsNoResident\n"
        "from sl_EmpKartBySeason eks\n"
        "  left outer join sl_EmployeeKart ek on ek.Id = eks.IdEmployeeKart\n"
        "  left outer join sl_EmployeeList el on el.Id = ek.IdEmployee\n"
        "  left outer join sl_DivisionList d on d.Id = ek.IdDivision\n"
        "  left outer join sl_WorkerStatusList ws on ws.Id = ek.IdWorkerStatus\n"
        "where eks.IdSeason = :IdSeason";
    if (!Trim(IdList).empty()) {
        std::string in;
        for (int id : idSet(IdList)) in += (in.empty() ? "" : ",") + std::to_string(id);
        sql += " and eks.Id in (" + (in.empty() ? std::string("0") : in) + ")";
    }
    // The cards whose worker status restricts privileges go first.
    sql += "\norder by ws.IsRestrictPrivilege desc, eks.IdEmployeeKart";

    // A script is read and compiled once per run, whatever the number of
    // rows of its kind.
    struct KeptScripts {
        TcsScripter& Scripter;
        std::map<int, bool>& Kept;
        ~KeptScripts() {
            for (const auto& [id, before] : Kept)
                if (TcsScript* s = Scripter.Scripts.FindById(id)) s->StoreInMemory = before;
            Kept.clear();
        }
    } keptScripts{shop.scripter(), keptScripts_};
    std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress("Расчет лицевых счетов");
    if (progress) progress->Line("Расчет лицевых счетов");
    bool ok = false;
    try {
        TExclusiveProcess claim(shop, TSalarySeasons::ProcessIdOf(Season));
        if (!claim.Claimed()) {
            progress.reset();
            ShowError("Период обрабатывается на рабочей станции " + claim.HolderComputer() + " с " +
                      FormatDateTime("dd.mm.yyyy hh:nn:ss", claim.HolderDateBegin()));
            return false;
        }
        clearSeasonTaxes();
        ReadYearSeasons(DateBeginSeason);
        chains_.Clear();
        std::string listed;
        for (int id : idSet(IdList)) listed += (listed.empty() ? "" : ",") + std::to_string(id);
        chains_.ReadTransferChains(shop.DatabaseName(), Season, listed);
        const TSelectedRows cards = SelectRows(shop.DatabaseName(), sql, {{"IdSeason", qx::db::Value(Season)}});
        for (size_t i = 0; i < cards.Rows.size(); ++i) {
            if (progress) progress->Step(int(i) + 1, int(cards.Rows.size()), "Обработано %D записей из %D ");
            if (BeforeCard) BeforeCard(int(i) + 1);
            TCardRow c;
            c.Id = calcInt(cards, i, "Id");
            c.Status = calcInt(cards, i, "Status");
            c.Balance0 = calcMoney(cards, i, "Balance0");
            c.BalanceEnd = calcMoney(cards, i, "BalanceEnd");
            c.SumIn = calcMoney(cards, i, "SumIn");
            c.SumOut = calcMoney(cards, i, "SumOut");
            c.SumGiven = calcMoney(cards, i, "SumGiven");
            c.SummaRate = calcMoney(cards, i, "SummaRate");
            c.TariffRate = calcMoney(cards, i, "TariffRate");
            c.PercentSickList = calcMoney(cards, i, "PercentSickList");
            c.IdWTNorm = calcInt(cards, i, "IdWTNorm");
            c.KartId = calcInt(cards, i, "KartId");
            c.IdStaff = calcInt(cards, i, "IdStaff");
            c.IdEmployee = calcInt(cards, i, "IdEmployee");
            c.TNum = calcText(cards, i, "TNum");
            c.IdEmployeeKart0 = calcInt(cards, i, "IdEmployeeKart0");
            c.IdDivision = calcInt(cards, i, "IdDivision");
            c.IdPost = calcInt(cards, i, "IdPost");
            c.IdWorkerStatus = calcInt(cards, i, "IdWorkerStatus");
            c.DateOfEmployment = calcDate(cards, i, "DateOfEmployment");
            c.DateOfDismissal = calcDate(cards, i, "DateOfDismissal");
            c.IdBuhSchet = calcInt(cards, i, "IdBuhSchet");
            c.IdBuhAnalit = calcInt(cards, i, "IdBuhAnalit");
            c.KartSummaRate = calcMoney(cards, i, "KartSummaRate");
            c.KartTariffRate = calcMoney(cards, i, "KartTariffRate");
            c.KartIdWTNorm = calcInt(cards, i, "KartIdWTNorm");
            c.IdFirm = calcInt(cards, i, "IdFirm");
            c.Restrict = calcInt(cards, i, "IsRestrictPrivilege") == 1;
            c.Sex = calcText(cards, i, "Sex");
            c.BirthDay = calcDate(cards, i, "BirthDay");
            c.IsNoResident = calcInt(cards, i, "IsNoResident") == 1 ? 1 : 0;
            loadCard(c);
            CalculatePersonalAccount(c.Id);
            sums_.clear();
        }
        claim.Commit();
        ok = true;
    } catch (const std::exception& e) {
        // A database error takes the whole run back.
        progress.reset();
        ShowError(e.what());
        return false;
    }
    progress.reset();
    if (!Errors.empty()) ShowInfoMemo(Errors, "Ошибки расчета зарплаты");
    return ok;
}

void TSalaryCalculation::loadCard(const TCardRow& C) {
    IdEmpKartBySeason = C.Id;
    IdEmployeeKart = C.KartId;
    IdStaff = C.IdStaff;
    IdEmployee = C.IdEmployee;
    DateOfEmployment = C.DateOfEmployment;
    DateOfDismissal = C.DateOfDismissal;
    auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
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
    PercentSickList = Currency::fromRaw(-Currency::Scale);
    Kart_IdBuhSchet = C.IdBuhSchet;
    Kart_IdBuhAnalit = C.IdBuhAnalit;
    SurTaxCalculated = SocialTaxCalculated = false;
    Sex = C.Sex;
    BirthDay = C.BirthDay;
    IsNoResident = C.IsNoResident;
    PrevKartList = chains_.GetPrevKartList(IdEmployeeKart);
    clearCardTaxes();
    stored_ = {C.Balance0, C.SumIn, C.SumOut, C.SumGiven, C.BalanceEnd, C.SummaRate, C.TariffRate, C.Status, C.IdWTNorm};
    balance0_ = C.Balance0;
}

void TSalaryCalculation::CalculatePersonalAccount(int Id) {
    TShop& shop = salary_.Shop();
    const std::string db = shop.DatabaseName();
    auto* accounts = salary_.Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts);
    auto* sheet = salary_.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    const std::set<int> given = idSet(accounts ? accounts->IdIOSumGiven : std::string());
    const bool byDays = sheet && sheet->IsSheetByDays;
    const bool letChangeTime = sheet && sheet->LetChangeTimeInCalc;
    const TSelectedRows rows = SelectRows(
        db,
        "select pa.Id, pa.IdInOut, pa.IdSeason, pa.IdConstInOut, pa.IdSheetColumn, pa.SheetTime, pa.SheetTypeTime, "
        "pa.Summa, pa.Percent, pa.EndSum, pa.Status, pa.IdBuhSchet, pa.IdBuhAnalit, pa.IOPrim, pa.DateBegin, "
        "pa.DateEnd, io.IdBuhSchet as IO_IdBuhSchet, io.IdBuhAnalit as IO_IdBuhAnalit, io.IdScript, io.Code, io.Name, "
        "io.IsSummary, io.Type_IO, io.NRound\n"
        "from sl_PersonalAccount pa\n  left outer join sl_InOutList io on io.Id = pa.IdInOut\n"
        "where pa.IdEmpKartBySeason = :IdEmpKartBySeason\norder by io.Type_IO, io.NPosition, io.Code",
        {{"IdEmpKartBySeason", qx::db::Value(Id)}});
    sumIn_ = sumOut_ = sumGiven_ = Currency();
    cardStatus_ = 1;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        IsIOSumOnlyOne = 0;
        IdInOut = calcInt(rows, i, "IdInOut");
        const int script = calcInt(rows, i, "IdScript");
        const int status = calcInt(rows, i, "Status");
        const std::string code = calcText(rows, i, "Code"), name = calcText(rows, i, "Name");
        const Currency stored = calcMoney(rows, i, "EndSum");
        Currency result = stored;
        if (IdInOut > 0 && script < 1) {
            addError(code, name, "У начисления (IdInOut=" + std::to_string(IdInOut) + ") не найден скрипт для расчета ЗП");
        } else if (status < 2 && script >= 1) {
            DateBegin = DateBeginSeason;
            DateEnd = DateEndSeason;
            DateBeginIO = DateBeginSeason;
            DateEndIO = DateEndSeason;
            if (const int own = calcInt(rows, i, "IdSeason"); own > 0 && own != IdSeason) {
                const TSelectedRows p = SelectRows(db, "select DateBegin, DateEnd from sl_SeasonList where Id = :Id",
                                                   {{"Id", qx::db::Value(own)}});
                if (!p.Rows.empty()) {
                    DateBeginIO = calcDate(p, 0, "DateBegin");
                    DateEndIO = calcDate(p, 0, "DateEnd");
                }
            }
            S_IOPrim.clear();
            if (byDays) {
                DateBeginSheet = calcDate(rows, i, "DateBegin");
                DateEndSheet = calcDate(rows, i, "DateEnd");
            }
            IdConstInOut = calcInt(rows, i, "IdConstInOut");
            IdBuhSchet = calcInt(rows, i, "IdBuhSchet");
            IdBuhAnalit = calcInt(rows, i, "IdBuhAnalit");
            IO_IdBuhSchet = calcInt(rows, i, "IO_IdBuhSchet");
            IO_IdBuhAnalit = calcInt(rows, i, "IO_IdBuhAnalit");
            IdSheetColumn = calcInt(rows, i, "IdSheetColumn");
            IdPersonalAccount = calcInt(rows, i, "Id");
            const int digits = calcInt(rows, i, "NRound");
            NRound = digits;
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
            DayCount = storedType == 1 ? storedTime : Currency();
            HourCount = storedType == 2 ? storedTime : Currency();
            DateBeginPeriod = DateBeginSeason;
            DateEndPeriod = DateEndSeason;
            PrimOrder.clear();
            EndSum = Currency();
            std::string error;
            const bool ran = shop.scripter().RunScriptByIdEx(script, false, error);
            if (!keptScripts_.count(script))
                if (TcsScript* s = shop.scripter().Scripts.FindById(script)) {
                    keptScripts_[script] = s->StoreInMemory;
                    s->StoreInMemory = true;
                }
            Currency time = storedTime;
            int type = storedType;
            int newStatus = 0;
            if (ran) {
                if (DayCount != Currency()) {
                    time = DayCount;
                    type = 1;
                } else if (HourCount != Currency()) {
                    time = HourCount;
                    type = 2;
                } else {
                    time = Currency();
                }
                newStatus = std::max(status, 1);
                if (!letChangeTime && IdSheetColumn > 0 && (time != storedTime || type != storedType)) {
                    error = "Запрещено изменять время в алгоритме расчета по Н/У, привязанному к колонке табеля";
                    time = storedTime;
                    type = storedType;
                    newStatus = 0;
                }
                result = rounded(EndSum, digits);
                const std::string prim = Trim(S_IOPrim);
                const bool changed = result != stored || Summa != calcMoney(rows, i, "Summa") || time != storedTime ||
                                     type != storedType || Percent != calcMoney(rows, i, "Percent") ||
                                     newStatus != status || IdBuhSchet != calcInt(rows, i, "IdBuhSchet") ||
                                     IdBuhAnalit != calcInt(rows, i, "IdBuhAnalit") ||
                                     UpperCaseRus(prim) != UpperCaseRus(calcText(rows, i, "IOPrim"));
                if (changed)
                    ExecStatement(db,
                                  "update sl_PersonalAccount set EndSum = :EndSum, Summa = :Summa, Percent = :Percent, "
                                  "Status = :Status, SheetTime = :SheetTime, SheetTypeTime = :SheetTypeTime, "
                                  "IdBuhSchet = :IdBuhSchet, IdBuhAnalit = :IdBuhAnalit, IOPrim = :IOPrim where Id = :Id",
                                  {{"EndSum", qx::db::Value(result)},
                                   {"Summa", qx::db::Value(Summa)},
                                   {"Percent", qx::db::Value(Percent)},
                                   {"Status", qx::db::Value(newStatus)},
                                   {"SheetTime", qx::db::Value(time)},
                                   {"SheetTypeTime", qx::db::Value(type)},
                                   {"IdBuhSchet", qx::db::Value(IdBuhSchet)},
                                   {"IdBuhAnalit", qx::db::Value(IdBuhAnalit)},
                                   {"IOPrim", qx::db::Value(prim)},
                                   {"Id", qx::db::Value(IdPersonalAccount)}});
            } else if (status != 0) {
                ExecStatement(db, "update sl_PersonalAccount set Status = 0 where Id = :Id",
                              {{"Id", qx::db::Value(IdPersonalAccount)}});
            }
            if (!ran) result = stored;
            if (!error.empty()) addError(code, name, error);
        }
        sums_[IdInOut] += result;
        if (given.count(IdInOut)) sumGiven_ += result;
        else if (calcInt(rows, i, "IsSummary") == 1) {
            const std::string io = calcText(rows, i, "Type_IO");
            if (io == "+") sumIn_ += result;
            else if (io == "-") sumOut_ += result;
        }
    }
    const Stored& s = stored_;
    const Currency balanceEnd = s.Balance0 + sumIn_ - sumOut_ - sumGiven_;
    // Written at full precision, so the stored totals are the sums of the rows.
    if (sumIn_ != s.SumIn || sumOut_ != s.SumOut || sumGiven_ != s.SumGiven || balanceEnd != s.BalanceEnd ||
        cardStatus_ != s.Status || IdWTNorm != s.IdWTNorm || SummaRate != s.SummaRate || TariffRate != s.TariffRate)
        ExecStatement(db,
                      "update sl_EmpKartBySeason set SumIn = :SumIn, SummaRate = :SummaRate, TariffRate = :TariffRate, "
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
        if (done) continue;
        const TSqlParamValues p{{"T", qx::db::Value(type)},
                                {"K", qx::db::Value(IdEmployeeKart)},
                                {"S", qx::db::Value(IdSeason)}};
        const std::string where = " where TaxType = :T and IdEmployeeKart = :K and IdSeason = :S";
        if (SelectOneValue(db, "select count(*) as cnt from sl_EmployeeTaxData" + where, p).asInt64() > 0)
            ExecStatement(db, "delete from sl_EmployeeTaxData" + where, p);
    }
}

Variant TSalaryCalculation::ScriptObject() {
    return qx::script::trackedObject(this, "TSalaryCalculation", life_, "TComponent");
}

TSalaryCalculation* SalaryCalculationOf(TShopSalary& Salary) {
    return Salary.Service<TSalaryCalculation>(TSalaryServiceKind::Calculation);
}

namespace {

// Whatever object a script names, it reaches the module's engine; an
// object of the class without a module engine is the engine itself.
TSalaryCalculation& calcOf(const Variant& Self) {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    if (TSalaryCalculation* c = salary ? SalaryCalculationOf(*salary) : nullptr) return *c;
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
    return Currency::fromDouble(VarToFloatSafe(V), RoundingRule::HalfAwayFromZero);
}

template <class T>
TSalaryScriptProperty readOnly(const char* Name, const char* Type, T TSalaryCalculation::*Field) {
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

TSalaryScriptProperty date(const char* Name, TDateTime TSalaryCalculation::*Field, bool Writable) {
    TSalaryScriptProperty p{.Name = Name, .Type = "TDate", .Read = [Field](const Variant& S) {
                                return Variant(calcOf(S).*Field);
                            }};
    if (Writable) p.Write = [Field](const Variant& S, const Variant& V) { calcOf(S).*Field = VarToDateSafe(V); };
    return p;
}

Variant argAt(std::vector<Variant>& A, size_t I) { return I < A.size() ? A[I] : Variant(); }

// Months back: the day stays where the month has it (31.03 a month back is 29.02).
TDateTime monthsBack(TDateTime Date, int Months) {
    const long long months = Date.year() * 12LL + (Date.month() - 1) - Months;
    const int y = int(months / 12), m = int(months % 12) + 1;
    int day = Date.day();
    while (day > 28 && !TDateTime::tryFromDate(y, m, day)) --day;
    return TDateTime::fromDate(y, m, day);
}

} // namespace

void TSalaryCalculation::SetSeasonCalculationCurrent() {
    DateBegin = DateBeginSeason;
    DateEnd = DateEndSeason;
}

void TSalaryCalculation::SetSeasonCalculationByPrevMonth(int CountPrevMonth) {
    if (CountPrevMonth <= 0 || DateBeginSeason.isEmptyDate() || DateEndSeason.isEmptyDate()) {
        SetSeasonCalculationCurrent();
        return;
    }
    DateBegin = monthsBack(DateBeginSeason, CountPrevMonth);
    DateEnd = monthsBack(DateEndSeason, CountPrevMonth);
}

void RegisterSalaryCalculationScriptClass() {
    TSalaryScriptClass& c = SalaryScriptClass("TSalaryCalculation");
    if (!c.Properties.empty()) return;
    using C = TSalaryCalculation;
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
        date("DateOfEmployment", &C::DateOfEmployment, false),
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
        readOnly("PercentSickList", "Currency", &C::PercentSickList),
        readOnly("TNum", "String", &C::TNum),
        readOnly("PrimOrder", "String", &C::PrimOrder),
        readOnly("IsRestrictPrivilege", "Boolean", &C::IsRestrictPrivilege),
        // The explanation lines of the row as they stand when read.
        {.Name = "S_IOPrim",
         .Type = "TStringList",
         .Read =
             [](const Variant& S) {
                 Variant list = qx::script::newStringList();
                 std::vector<std::string>& lines = qx::script::stringsOf(list)->lines();
                 const std::string& text = calcOf(S).S_IOPrim;
                 size_t at = 0;
                 while (!text.empty() && at <= text.size()) {
                     const size_t end = text.find('\n', at);
                     lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
                     if (end == std::string::npos) break;
                     at = end + 1;
                 }
                 return list;
             }},
    };
    auto total = [](const char* Syntax, Currency (C::*Method)() const) {
        return TSalaryScriptMethod{.Syntax = Syntax, .Call = [Method](const Variant& S, std::vector<Variant>&) {
                                       return Variant((calcOf(S).*Method)());
                                   }};
    };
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
                 calcOf(S).SetSeasonCalculationByPrevMonth(int(qx::script::toInt(argAt(A, 0))));
                 return Variant();
             }},
        total("function GetSumGiven: Currency", &C::GetSumGiven),
        total("function GetSumIn: Currency", &C::GetSumIn),
        total("function GetSumOut: Currency", &C::GetSumOut),
        total("function GetBalance0: Currency", &C::GetBalance0),
        {.Syntax = "function GetPercentByExperience(IdExpScale: Integer; Experience: Integer): Real",
         .Call =
             [](const Variant&, std::vector<Variant>& A) {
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
                 if (!accounts || employee <= 0) return Variant(0);
                 return Variant(accounts->GetExperience(employee, int(qx::script::toInt(argAt(A, 0))),
                                                        qx::script::toDate(argAt(A, 1))));
             }},
    };
}
