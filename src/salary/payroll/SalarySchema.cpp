#include "salary/payroll/SalarySchema.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace schema {

namespace {

// A column given as "Name" or "Name:Kind": "$" money, "T" long text, "Vn"
// text of n characters, "D" date; without a kind a name that speaks of a
// date is a date and any other an integer.
Column column(std::string_view Spec) {
    const size_t colon = Spec.find(':');
    const std::string name(Spec.substr(0, colon));
    const std::string kind = colon == std::string_view::npos ? std::string() : std::string(Spec.substr(colon + 1));
    if (kind == "$") return {name, "NUMERIC(18,4) DEFAULT 0"};
    if (kind == "T") return {name, "BLOB SUB_TYPE 1"};
    if (kind == "D") return {name, "TIMESTAMP"};
    if (!kind.empty() && kind[0] == 'V') return {name, "VARCHAR(" + kind.substr(1) + ")"};
    const bool date = name == "Dat" || name == "BirthDay" || name.rfind("Date", 0) == 0 ||
                      (name.size() > 4 && name.compare(name.size() - 4, 4, "Date") == 0);
    if (date) return {name, "TIMESTAMP"};
    if (name == "Status") return {name, "INTEGER DEFAULT 0"};
    return {name, "INTEGER"};
}

std::vector<Column> columns(std::string_view Specs) {
    std::vector<Column> out;
    size_t at = 0;
    while (at < Specs.size()) {
        const size_t end = Specs.find(' ', at);
        const std::string_view word = Specs.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!word.empty()) out.push_back(column(word));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return out;
}

// The columns every user-defined table of the salary set has.
void addTable(Unit& u, const std::string& Name, std::string_view Specs) {
    Table t{Name, {{"Id", "INTEGER NOT NULL"}}, "Id"};
    bool status = false;
    for (Column& c : columns(Specs)) {
        if (c.name == "Status") status = true;
        t.columns.push_back(std::move(c));
    }
    if (!status) t.columns.push_back(column("Status"));
    for (Column& c : columns("IdOwner IdInOwner RecordColor:V20 RecordFont:V20")) t.columns.push_back(std::move(c));
    u.tables.push_back(std::move(t));
    u.generators.push_back({Name, Name});
}

constexpr std::string_view kNames =
    "FIO:V150 Name:V50 Name2:V50 Name3:V50 Name4:V50 SurName:V50 SurName2:V50 SurName3:V50 SurName4:V50 "
    "Patronymic:V50 Patronymic2:V50 Patronymic3:V50 Patronymic4:V50";
constexpr std::string_view kOldNames =
    "FIOOLD:V150 NameOLD:V50 Name2OLD:V50 Name3OLD:V50 Name4OLD:V50 SurNameOLD:V50 SurName2OLD:V50 "
    "SurName3OLD:V50 SurName4OLD:V50 PatronymicOLD:V50 Patronymic2OLD:V50 Patronymic3OLD:V50 Patronymic4OLD:V50";
// What an order row carries into a card or a staff unit, and the values
// kept from before the order.
constexpr std::string_view kUnitFields =
    "IdDivision IdPost IdWCategory IdPayCategory SummaRate:$ TariffRate:$ IdWTNorm";
constexpr std::string_view kUnitFieldsOld =
    "IdDivisionOld IdPostOld IdWCategoryOld IdPayCategoryOld SummaRateOld:$ TariffRateOld:$ IdWTNormOld";
constexpr std::string_view kOrderHeader = "NDoc:V10 DateDoc OrderType Prim:V250 IdDivision";
constexpr std::string_view kTaxValues =
    "TaxType TypeRecord1 TypeRecord2 IdTaxData Summa:$ SummaInTax:$ Summa1:$ Summa2:$ Percent:$ Percent1:$ Percent2:$";

// The tables of a pay period that closing moves to their "sl_Arc" twins.
const std::vector<std::pair<std::string, std::string>>& periodTables() {
    static const std::vector<std::pair<std::string, std::string>> tables = {
        {"EmpKartBySeason",
         "IdSeason IdEmployeeKart Balance0:$ BalanceEnd:$ SumIn:$ SumOut:$ SumGiven:$ SummaRate:$ TariffRate:$ "
         "PercentSickList:$ IdWTNorm"},
        {"PersonalAccount",
         "IdEmpKartBySeason IdInOut IdConstInOut IdSeason IdDoc IdRecordSource IdSheetColumn SheetTime:$ "
         "SheetTypeTime Summa:$ Percent:$ Percent1:$ DateCalc EndSum:$ IdBuhSchet IdBuhAnalit IOPrim:T DateBegin "
         "DateEnd"},
        {"PASheetByDays", "IdPersonalAccount Dat NHour:$ NDay:$"},
        {"PABuhSchets", "IdPersonalAccount IdBuhSchet IdBuhAnalit Summa:$"},
        {"IODocument", "NDoc:V20 DateDoc IdSeason DivisionList:V1000 IdInOutGroup:V1000 IdInOut:V1000 Prim:V250"},
        {"EmployeeTaxData", "IdEmployeeKart IdSeason IsLastWork NYear " + std::string(kTaxValues)},
    };
    return tables;
}

} // namespace

Unit salarySchema() {
    Unit u;
    u.name = "salary";
    // Pay periods, divisions, posts and the staff schedule.
    addTable(u, "sl_SeasonList",
             "Name:V100 DateBegin DateEnd DivisionList:V1000 Prim:V250 SeasonState IsInArchive DateFirst DateLast "
             "Note:T");
    addTable(u, "sl_DivisionList", "Code:V20 Name:V100 IdFirm nPrioritet IdTreeTask");
    addTable(u, "sl_PostList", "Code:V20 Name:V100");
    addTable(u, "sl_StaffList",
             "Code:V20 Name:V200 " + std::string(kUnitFields) + " StaffCount VacancyCount ConstIOList:V1000 Prim:T");
    addTable(u, "sl_StaffOrderList", kOrderHeader);
    addTable(u, "sl_StaffOrder", "IdDoc IdStaff StaffCount Code:V20 Name:V200 NameOld:V200 ConstIOList:V1000 " +
                                     std::string(kUnitFields) + " " + std::string(kUnitFieldsOld));
    // Personnel orders.
    addTable(u, "sl_PersonalOrderList", kOrderHeader);
    addTable(u, "sl_POtherOrderList", std::string(kOrderHeader) + " CountInPABuffer");
    const std::string orderRow = "IdDoc IdEmployee IdEmployeeKart IdEmployeeKartWas TNum:V20 ActionDate IdWorkerStatus "
                                 "IdStaff IdStaffOld Employee_Status DogovorN:V30 DogovorDate " +
                                 std::string(kUnitFields) + " " + std::string(kUnitFieldsOld);
    addTable(u, "sl_PersonalOrder", orderRow);
    addTable(u, "sl_POtherOrder", orderRow + " IdInOut Summa:$ Percent:$ DateBegin DateEnd CalendDays:$ Prim:V200");
    addTable(u, "sl_POTaxData", "IdPersonalOrder IdEmployeeTaxData " + std::string(kTaxValues));
    addTable(u, "sl_POFIO", std::string(kNames) + " " + std::string(kOldNames));
    addTable(u, "sl_POrder0", std::string(kOrderHeader) + " IdEmployee");
    // Employees, their cards, privileges, relatives and standing accruals.
    addTable(u, "sl_EmployeeKart",
             "IdEmployee IdEmployeeKart0 TNum:V20 IdStaff IdWorkerStatus DateOfEmployment DateOfDismissal "
             "IdBuhSchet IdBuhAnalit PercentSickList:$ EmploymentState DismissalState DogovorN:V30 DogovorDate " +
                 std::string(kUnitFields));
    addTable(u, "sl_EmployeeList", std::string(kNames) + " Sex:V15 BirthDay IsNoResident");
    addTable(u, "sl_WorkerStatusList",
             "Code:V20 Name:V100 PrivilegeList:V1000 IdChildPrivilege IsEndPrivilege IsRestrictPrivilege");
    addTable(u, "sl_EmployeePrivilege", "IdEmployee IdPrivilege IdRelative IdWorkerStatus DateBegin DateEnd");
    addTable(u, "sl_EmployeeRelative", "IdEmployee IdRelative BirthDay Name:V150");
    addTable(u, "sl_RelativeList", "Code:V20 Name:V100 IsChid");
    addTable(u, "sl_ConstInOutList",
             "IdEmployeeKart IdInOut Type_IO:V1 IdPayOrder Summa:$ Percent:$ LimitSumma:$ DateBegin DateEnd IdBuhSchet "
             "IdBuhAnalit");
    addTable(u, "SL_EMPLOYEEPAYORDERS",
             "IdEmployee IdEmployeeKart IdInOut Summa:$ Percent:$ LimitSumma:$ DateBegin DateEnd Prim:V250 PaySizeType "
             "PaySize:$ LimitPaySize:$");
    addTable(u, "sl_EmployeeExperience", "IdEmployee IdExperience Experience Increase DateBegin DateEnd");
    // Accruals and deductions, their bases, time-sheet columns, taxes.
    addTable(u, "sl_InOutList",
             "Code:V20 Name:V200 Type_IO:V1 IsSummary NPosition NRound IdScript IdBuhScript IdBuhSchet IdBuhAnalit "
             "IdSheetColumn IsRecalcInChange IdInOutGroup IsCalendar RestrictEditBuh");
    addTable(u, "sl_InOutGroupList", "Code:V20 Name:V100 IdTreeTask");
    addTable(u, "sl_IOTableInList", "Code:V20 Name:V100 Type_IO:V1");
    addTable(u, "sl_IOTableInContents", "IdIOTableIn IdInOut");
    addTable(u, "sl_SheetColumnList", "Code:V20 Name:V100 TypeOfSheet IsCalendar");
    // The standing accruals and deductions a pay category prescribes.
    addTable(u, "sl_PayCategoryList", "Code:V20 Name:V100 ConstIOList:V1000");
    addTable(u, "sl_TaxDataList",
             "Code:V20 Name:V200 TaxType TypeRecord1 TypeRecord2 IdIOTableIn IdIncomeDiscount IncomeType IdSocialFund "
             "Income1:$ Income2:$ Summa:$ DateBegin DateEnd");
    addTable(u, "sl_SurtaxRates", "DateBegin IncomeType ResidentTax:$ NoResidentTax:$");
    addTable(u, "sl_SocialTaxRates",
             "DateBegin DateEnd IdSocialFund SummaIncome:$ BirthYear1 BirthYear2 Sex:V15 Summa1:$ Percent1:$ Summa2:$ "
             "Percent2:$ Summa3:$ Percent3:$ IsNoResident");
    addTable(u, "sl_SocialTaxRatesByFirm", "IdSocialTaxRate idFirm");
    addTable(u, "sl_ExperienceScale", "Code:V20 Name:V100 DateBegin IdExperience");
    addTable(u, "sl_ExpScaleContents", "IdExpScale Experience Percent:$");
    // Postings of a period, work-time schedules.
    addTable(u, "sl_IdBuhOperList", "IdSeason IdBuhOper");
    addTable(u, "sl_WTNormList", "Code:V20 Name:V100 NHour:$ IsOnlyItogData");
    addTable(u, "sl_WTNormContents", "IdSeason IdWTNorm QDays:$ QHours:$ DateFirst DateLast");
    addTable(u, "sl_OffWorkDays", "Dat NHour:$ TypeOff IdWTNorm");
    // The period's data, each table with its archive twin, which also keeps
    // the id a row had in the working table.
    for (const auto& [base, specs] : periodTables()) {
        addTable(u, "sl_" + base, specs);
        addTable(u, "sl_Arc" + base, specs + " IdBeforeArc");
    }
    // Rows from other orders waiting for their period, and their sources.
    addTable(u, "sl_PABuffer", periodTables()[1].second + " IdEmployeeKart DateSeason RecalcTime");
    addTable(u, "sl_PASource", "IdPA IsInArchive IdDoc IdRow IdOtherOrder");
    // The codes of new staff units.
    u.generators.push_back({"slCode_Staff", ""});
    u.indexes.push_back({"sl_EmpKartBySeason_Season", "sl_EmpKartBySeason", "IdSeason"});
    u.indexes.push_back({"sl_PersonalAccount_Kart", "sl_PersonalAccount", "IdEmpKartBySeason"});
    return u;
}

} // namespace schema
