#include "salary/payroll/SalarySchema.h"

#include <cctype>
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
         "DateEnd StatusBeforeClose"},
        {"PASheetByDays",
         "IdPersonalAccount Dat NHour:$ NDay:$ NHourNight:$ NDayNight:$ NHourOutWork:$ NDayOutWork:$"},
        {"PABuhSchets", "IdPersonalAccount IdBuhSchet IdBuhAnalit Percent:$ Summa:$"},
        {"IODocument", "NDoc:V20 DateDoc IdSeason DivisionList:V1000 IdInOutGroup IdInOut Type_IO:V1 Prim:V250"},
        {"EmployeeTaxData", "IdEmployeeKart IdSeason IsLastWork NYear " + std::string(kTaxValues)},
    };
    return tables;
}

// Whether a column is a text in the catalogue: SELECT COUNT(*) that is 0
// while it is.
std::string notText(const std::string& Table, const std::string& Column) {
    return "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f "
           "ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = '" +
           Table + "' AND rf.RDB$FIELD_NAME = '" + Column + "' AND f.RDB$FIELD_TYPE IN (14, 37))";
}
// SELECT COUNT(*) that is 0 while the column is missing.
std::string present(const std::string& Table, const std::string& Column) {
    return "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" + Table +
           "' AND RDB$FIELD_NAME = '" + Column + "'";
}
// SELECT COUNT(*) that is 0 while the column is there.
std::string absent(const std::string& Table, const std::string& Column) {
    return "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE "
           "RDB$RELATION_NAME = '" +
           Table + "' AND RDB$FIELD_NAME = '" + Column + "')";
}

// The kind and the group of a document were texts in the first databases:
// each becomes an integer column keeping the ids it held. Every step is
// committed on its own and probes where the last run stopped: the text is
// renamed aside, the integer column added, the ids copied, the text dropped.
void integerIds(Unit& u) {
    for (const char* table : {"SL_IODOCUMENT", "SL_ARCIODOCUMENT"})
        for (const char* column : {"IDINOUT", "IDINOUTGROUP"}) {
            const std::string t = table, c = column, old = c + "_TEXT";
            const std::string name = t + "." + c + " as an integer";
            u.seeds.push_back({name + " (text aside)", notText(t, c), "ALTER TABLE " + t + " ALTER COLUMN " + c + " TO " + old});
            u.seeds.push_back({name + " (column)", present(t, c), "ALTER TABLE " + t + " ADD " + c + " INTEGER"});
            u.seeds.push_back({name + " (ids)", absent(t, old),
                               "UPDATE " + t + " SET " + c + " = CAST(TRIM(" + old + ") AS INTEGER) WHERE " + c +
                                   " IS NULL AND CHAR_LENGTH(TRIM(" + old + ")) BETWEEN 1 AND 9 AND TRIM(" + old +
                                   ") SIMILAR TO '[0-9]+'"});
            u.seeds.push_back({name + " (text dropped)", absent(t, old), "ALTER TABLE " + t + " DROP " + old});
        }
}

// The days and the account splits of a row go with it. Rows whose row was
// deleted before the keys existed are deleted first, while the key is
// missing (it cannot be made over them).
void cascadeToRows(Unit& u) {
    for (const char* table : {"sl_PASheetByDays", "sl_PABuhSchets"}) {
        const std::string t = table, key = "FK_" + t.substr(3) + "_PA";
        std::string upperKey = key;
        for (char& c : upperKey) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string orphans =
            " FROM " + t + " d WHERE NOT EXISTS (SELECT 1 FROM sl_PersonalAccount p WHERE p.Id = d.IdPersonalAccount)";
        u.objects.push_back({"rows", t + " of deleted rows", "DELETE" + orphans,
                             "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
                             "RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = '" +
                                 upperKey + "') AND EXISTS (SELECT 1" + orphans + ")"});
        u.objects.push_back({"constraint", key,
                             "ALTER TABLE " + t + " ADD CONSTRAINT " + key +
                                 " FOREIGN KEY (IdPersonalAccount) REFERENCES sl_PersonalAccount (Id) ON DELETE CASCADE"});
    }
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
    // IsNewStaff: the row's unit is one its order made.
    addTable(u, "sl_StaffOrder", "IdDoc IdStaff IsNewStaff StaffCount Code:V20 Name:V200 NameOld:V200 ConstIOList:V1000 " +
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
    addTable(u, "sl_EmployeeList", "Code:V20 " + std::string(kNames) + " Sex:V15 BirthDay IsNoResident");
    // Education and languages, and the military registration: one row per
    // employee each; the vacation schedule.
    addTable(u, "sl_EmployeeList2", "IdEmployee");
    addTable(u, "vu_EmployeeMilitary", "IdEmployee");
    addTable(u, "sl_EmployeeHolidayNorms", "IdEmployee IdEmployeeKart IdDivision DateBegin DateEnd");
    addTable(u, "sl_WorkerStatusList",
             "Code:V20 Name:V100 PrivilegeList:V1000 IdChildPrivilege IsEndPrivilege IsRestrictPrivilege");
    addTable(u, "sl_EmployeePrivilege", "IdEmployee IdPrivilege IdRelative IdWorkerStatus DateBegin DateEnd");
    addTable(u, "sl_EmployeeRelative", "IdEmployee IdRelative BirthDay Name:V150 FIO:V150");
    addTable(u, "sl_RelativeList", "Code:V20 Name:V100 IsChid");
    addTable(u, "sl_ConstInOutList",
             "IdEmployeeKart IdInOut Type_IO:V1 IdPayOrder Summa:$ Percent:$ LimitSumma:$ DateBegin DateEnd IdBuhSchet "
             "IdBuhAnalit");
    addTable(u, "SL_EMPLOYEEPAYORDERS",
             "IdEmployee IdEmployeeKart IdInOut Summa:$ Percent:$ LimitSumma:$ DateBegin DateEnd Prim:V250 PaySizeType "
             "PaySize:$ LimitPaySize:$");
    addTable(u, "sl_ExperienceList", "Code:V20 Name:V100");
    addTable(u, "sl_EmployeeExperience",
             "IdEmployee IdExperience OrgName:V250 IdPost Experience Increase DateBegin DateEnd");
    // Accruals and deductions, their bases, time-sheet columns, taxes.
    addTable(u, "sl_InOutList",
             "Code:V20 Name:V200 Type_IO:V1 IsSummary NPosition NRound IdScript IdBuhScript IdBuhSchet IdBuhAnalit "
             "IdSheetColumn IsRecalcInChange IdInOutGroup IsCalendar RestrictEditBuh DateBegin DateEnd IsInputSumma "
             "InputSummaDefault:$ InputSummaNote:V100 IsInputPercent InputPercentDefault:$ InputPercentNote:V100 "
             "IsInputPercent1 INPUTPERCENT1DEFAULT:$ INPUTPERCENT1NOTE:V100 ISINPUTDATECALC INPUTDATECALCNOTE:V100 "
             "LetterInSheet:V5 KeyInSheet:V30 KeyInSheet2:V30");
    addTable(u, "sl_InOutGroupList", "Code:V20 Name:V100 IdTreeTask ListReports1:V1000");
    addTable(u, "sl_IOTableInList", "Code:V20 Name:V100 Type_IO:V1");
    addTable(u, "sl_IOTableInContents", "IdIOTableIn IdInOut");
    addTable(u, "sl_SheetColumnList",
             "Code:V20 Name:V100 ShortName:V20 TypeOfSheet LetWithoutIO IsCalendar LetterInSheet:V5 KeyInSheet:V30 "
             "KeyInSheet2:V30");
    // The standing accruals and deductions a pay category prescribes.
    addTable(u, "sl_PayCategoryList", "Code:V20 Name:V100 ConstIOList:V1000");
    addTable(u, "sl_TaxDataList",
             "Code:V20 Name:V200 TaxType TypeRecord1 TypeRecord2 PrivilegeType1 IdIOTableIn IdIncomeDiscount IncomeType IdSocialFund "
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
    addTable(u, "sl_WTNormList", "Code:V20 Name:V100 NHour:$ IsOnlyItogData IdIONight IdIOOutWork");
    addTable(u, "sl_WTNormContents", "IdSeason IdWTNorm QDays:$ QHours:$ DateFirst DateLast");
    addTable(u, "sl_OffWorkDays", "Dat NHour:$ NHourNight:$ NHourOutWork:$ TypeOff IdWTNorm Prim:V250");
    // The period's data, each table with its archive twin, which also keeps
    // the id a row had in the working table.
    for (const auto& [base, specs] : periodTables()) {
        addTable(u, "sl_" + base, specs);
        addTable(u, "sl_Arc" + base, specs + " IdBeforeArc");
    }
    // Rows from other orders waiting for their period, and their sources.
    addTable(u, "sl_PABuffer", periodTables()[1].second + " IdEmployeeKart DateSeason RecalcTime");
    // The days and the account splits of a waiting row, going with it.
    addTable(u, "sl_PABufferSheetByDays",
             "IdPABuffer Dat NHour:$ NDay:$ NHourNight:$ NDayNight:$ NHourOutWork:$ NDayOutWork:$");
    addTable(u, "sl_PABufferBuhSchets", "IdPABuffer IdBuhSchet IdBuhAnalit Percent:$ Summa:$");
    for (const char* twin : {"sl_PABufferSheetByDays", "sl_PABufferBuhSchets"})
        u.objects.push_back({"constraint", std::string("FK_") + (twin + 3) + "_B",
                             std::string("ALTER TABLE ") + twin + " ADD CONSTRAINT FK_" + (twin + 3) +
                                 "_B FOREIGN KEY (IdPABuffer) REFERENCES sl_PABuffer (Id) ON DELETE CASCADE"});
    addTable(u, "sl_PASource", "IdPA IsInArchive IdDoc IdRow IdOtherOrder");
    // The sources of rows other than the other orders (a row's IdRecordSource
    // above 1).
    addTable(u, "sl_PARecordSource", "Name:V200");
    // The codes of new staff units.
    u.generators.push_back({"slCode_Staff", ""});
    integerIds(u);
    cascadeToRows(u);
    u.indexes.push_back({"sl_EmpKartBySeason_Season", "sl_EmpKartBySeason", "IdSeason"});
    u.indexes.push_back({"sl_PersonalAccount_Kart", "sl_PersonalAccount", "IdEmpKartBySeason"});
    // The archive is read and emptied by period as the working tables are.
    u.indexes.push_back({"sl_ArcEmpKartBySeason_Season", "sl_ArcEmpKartBySeason", "IdSeason"});
    u.indexes.push_back({"sl_ArcPersonalAccount_Kart", "sl_ArcPersonalAccount", "IdEmpKartBySeason"});
    u.indexes.push_back({"sl_ArcPASheetByDays_PA", "sl_ArcPASheetByDays", "IdPersonalAccount"});
    u.indexes.push_back({"sl_ArcPABuhSchets_PA", "sl_ArcPABuhSchets", "IdPersonalAccount"});
    return u;
}

} // namespace schema
