// The starter set of the salary section: what a demo enterprise needs to
// run its first month once the definitions are there. The status scripts of
// personnel orders, a salary and the income tax with their scripts and the
// base the tax is taken from, a script paying the sum typed in a document, the tax reference and its rates, the main
// worker status, the time-sheet columns of working days and hours, a
// five-day schedule and the print-form sections of the personal accounts
// with their pay sheet. It is a step of the run of its own, after the
// passes: a failure takes back the starter items only, and the next run
// adds them. An item is written only while the enterprise has none of its
// code or name, and a setting only while it names nothing, so a second run
// writes nothing and what a user changed stays as it is.

#include "salary/install/SalarySprCreating.h"

#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "references/ReferenceCatalogue.h"
#include "references/ShopAnyTableSprInfo.h"
#include "references/ReferenceCatalogueWriter.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kCatalogue = R"CAT(
P|run|SALARYSTART
)CAT";

constexpr const char* kFolder = "Зарплата";
constexpr const char* kScriptSpec =
    "TableName=ListScripts;FieldId=Id;FieldName=Description;OrderBy=Name;FilterText=IdParent  >  0";
constexpr const char* kReportSpec =
    "TableName=ListReports;FieldId=Id;FieldName=Name;DefaultOrder=Name;FilterText=(FileName is null or FileName='') "
    "and TypeReport=0";
constexpr const char* kColumnSpec =
    "TableName=SL_SHEETCOLUMNLIST;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;FilterText=Status>=0 "
    "and TypeOfSheet=";
constexpr const char* kWorkerStatusSpec =
    "TableName=SL_WORKERSTATUSLIST;FieldId=Id;FieldName=Name;FieldCode=Name;DefaultOrder=Name;FilterText=Status>=0";

// The status scripts of personnel orders: what posting an order and taking
// it back do to the card index, by the order's type (1 hire, 2 transfer,
// 3 dismissal, 4 change of the card). A refused operation leaves its reason
// in the order's ErrorMessage, which stops the status change.
const std::vector<std::string> kPostOrder = {
    "var",
    "  OrderType: Integer;",
    "begin",
    "  OrderType := SalaryPersonalOrder.GetHeaderValue('OrderType');",
    "  if (OrderType = 1) or (OrderType = 2) then",
    "    SalaryPersonalOrder.CreateEmployeeKartByDoc",
    "  else if OrderType = 3 then begin",
    "    if SalaryPersonalOrder.UpdateEmployeeKartByDoc then",
    "      SalaryPersonalOrder.UpdatePrivilegeDateEndByDoc;",
    "  end else if OrderType = 4 then",
    "    SalaryPersonalOrder.UpdateEmployeeKartByDoc;",
    "end.",
};
const std::vector<std::string> kDraftOrder = {
    "var",
    "  OrderType: Integer;",
    "begin",
    "  OrderType := SalaryPersonalOrder.GetHeaderValue('OrderType');",
    "  if (OrderType = 1) or (OrderType = 2) then",
    "    SalaryPersonalOrder.DeleteEmployeeKartByDoc",
    "  else if OrderType = 3 then begin",
    "    if SalaryPersonalOrder.UnUpdatePrivilegeDateEndByDoc then",
    "      SalaryPersonalOrder.UnUpdateEmployeeKartByDoc;",
    "  end else if OrderType = 4 then",
    "    SalaryPersonalOrder.UnUpdateEmployeeKartByDoc;",
    "end.",
};
// The status scripts of staff orders, by the order's type (1 a new unit,
// 2 positions closed, 3 a change of the unit).
const std::vector<std::string> kPostStaffOrder = {
    "var",
    "  OrderType: Integer;",
    "begin",
    "  OrderType := SalaryStaffOrder.GetHeaderValue('OrderType');",
    "  if OrderType = 1 then",
    "    SalaryStaffOrder.CreateStaffByDoc",
    "  else if OrderType = 2 then",
    "    SalaryStaffOrder.UpdateStaffCountByDoc(1)",
    "  else if OrderType = 3 then",
    "    SalaryStaffOrder.UpdateStaffByDoc;",
    "end.",
};
const std::vector<std::string> kDraftStaffOrder = {
    "var",
    "  OrderType: Integer;",
    "begin",
    "  OrderType := SalaryStaffOrder.GetHeaderValue('OrderType');",
    "  if OrderType = 1 then",
    "    SalaryStaffOrder.DeleteStaffByDoc",
    "  else if OrderType = 2 then",
    "    SalaryStaffOrder.UpdateStaffCountByDoc(-1)",
    "  else if OrderType = 3 then",
    "    SalaryStaffOrder.UnUpdateStaffByDoc;",
    "end.",
};
// The salary for the days worked: the rate in proportion to the days of
// the kind's sheet column (the working days column without one) over the
// days of the schedule in the period; a card without a schedule is paid
// its rate.
const std::vector<std::string> kSalaryScript = {
    "var",
    "  Days, Norm: Currency;",
    "begin",
    "  if SalaryCalculation.IdSheetColumn > 0 then",
    "    Days := SalaryCalculation.GetSheetColumnDays(SalaryCalculation.IdSheetColumn)",
    "  else",
    "    Days := SalaryCalculation.GetSheetColumnDaysByCode('1');",
    "  Norm := SalaryCalculation.GetWTNormDays(SalaryCalculation.IdWTNorm);",
    "  if Norm > 0 then",
    "    SalaryCalculation.EndSum := SalaryCalculation.SummaRate * Days / Norm",
    "  else",
    "    SalaryCalculation.EndSum := SalaryCalculation.SummaRate;",
    "end.",
};
// The texts the salary script was shipped with before: a script still
// holding one of them is brought up to date.
const std::vector<std::vector<std::string>> kSalaryScriptBefore = {{
    "begin",
    "  SalaryCalculation.EndSum := SalaryCalculation.SummaRate;",
    "end.",
}};
const std::vector<std::string> kSocialTaxScript = {
    "begin",
    "  SalaryCalculation.EndSum := SalaryCalculation.CalculateSocialTaxSum;",
    "end.",
};
const std::vector<std::string> kEnteredSumScript = {
    "begin",
    "  SalaryCalculation.EndSum := SalaryCalculation.Summa;",
    "end.",
};
const std::vector<std::string> kIncomeTaxScript = {
    "begin",
    "  SalaryCalculation.EndSum := SalaryCalculation.CalculateSurTaxSum;",
    "end.",
};

std::function<void(int)>& probe() {
    static std::function<void(int)> p;
    return p;
}

std::vector<std::string>& reported() {
    static std::vector<std::string> lines;
    return lines;
}

using Params = TSqlParamValues;

class StarterSet {
public:
    explicit StarterSet(TReferenceSetWork& Work) : w_(Work) {}

    void Write() {
        const int post = script("SALARY_ORDERPOST", "Кадровые приказы. Проведение приказа", kPostOrder);
        setting("КАДРОВЫЕ ПРИКАЗЫ", "poIdScriptChangeStatus1", kScriptSpec, "Скрипт на изменение статуса на <Чистовик>",
                post);
        const int draft = script("SALARY_ORDERDRAFT", "Кадровые приказы. Возврат приказа в черновик", kDraftOrder);
        setting("КАДРОВЫЕ ПРИКАЗЫ", "poIdScriptChangeStatus0", kScriptSpec, "Скрипт на изменение статуса на <Черновик>",
                draft);
        const int salaryScript = script("SALARY_OKLAD", "Начисление. Оклад", kSalaryScript, kSalaryScriptBefore);
        const int taxScript = script("SALARY_NDFL", "Удержание. Налог на доходы физических лиц", kIncomeTaxScript);
        const int socialScript =
            script("SALARY_SOCIAL", "Начисление. Отчисления в фонд социальной защиты", kSocialTaxScript);
        // For the kinds whose sum is typed into documents or accounts.
        script("SALARY_SUMMA", "Начисление. Сумма из документа", kEnteredSumScript);

        // The salary and the income tax count in the card's totals, so the
        // balance is the amount to pay.
        const int salary = row("sl_InOutList", "1", "Оклад", "Вид начисления <Оклад>",
                               {{"Type_IO", qx::db::Value("+")},
                                {"IsSummary", qx::db::Value(1)},
                                {"NPosition", qx::db::Value(1)},
                                {"NRound", qx::db::Value(2)},
                                {"IdScript", qx::db::Value(salaryScript)}});
        const int base = row("sl_IOTableInList", "1", "Доходы, облагаемые налогом на доходы физических лиц",
                             "База начислений <Доходы, облагаемые налогом на доходы физических лиц>",
                             {{"Type_IO", qx::db::Value("+")}});
        next();
        if (w_.Count("SELECT COUNT(*) FROM sl_IOTableInContents WHERE IdIOTableIn = :B AND IdInOut = :K",
                     {{"B", qx::db::Value(base)}, {"K", qx::db::Value(salary)}}) == 0) {
            insert("sl_IOTableInContents", {{"IdIOTableIn", qx::db::Value(base)}, {"IdInOut", qx::db::Value(salary)}});
            lines_.push_back("Начальные данные: <Оклад> входит в базу налога на доходы");
        }
        row("sl_InOutList", "2", "Налог на доходы физических лиц", "Вид удержания <Налог на доходы физических лиц>",
            {{"Type_IO", qx::db::Value("-")},
             {"IsSummary", qx::db::Value(1)},
             {"NPosition", qx::db::Value(1)},
             {"NRound", qx::db::Value(0)},
             {"IdScript", qx::db::Value(taxScript)}});
        // The tax reference: the pay as a kind of income of the standard
        // income type, taxed from the base, and the tax kind of that type.
        row("sl_TaxDataList", "1", "Оплата труда", "Сведения о налогах <Оплата труда>",
            {{"TaxType", qx::db::Value(1)},
             {"TypeRecord1", qx::db::Value(1)},
             {"IdIOTableIn", qx::db::Value(base)},
             {"IncomeType", qx::db::Value(1)}});
        row("sl_TaxDataList", "2", "Налог на доходы физических лиц",
            "Сведения о налогах <Налог на доходы физических лиц>",
            {{"TaxType", qx::db::Value(1)}, {"TypeRecord1", qx::db::Value(5)}, {"IncomeType", qx::db::Value(1)}});
        // The employer's contribution to the social fund from the same
        // base, outside the card's totals, at a flat rate.
        row("sl_InOutList", "3", "Отчисления в фонд социальной защиты",
            "Вид начисления <Отчисления в фонд социальной защиты>",
            {{"Type_IO", qx::db::Value("+")},
             {"IsSummary", qx::db::Value(0)},
             {"NPosition", qx::db::Value(2)},
             {"NRound", qx::db::Value(2)},
             {"IdScript", qx::db::Value(socialScript)}});
        const int fund = row("sl_TaxDataList", "3", "Фонд социальной защиты", "Сведения о налогах <Фонд социальной защиты>",
                             {{"TaxType", qx::db::Value(2)}, {"TypeRecord2", qx::db::Value(5)}});
        row("sl_TaxDataList", "4", "Оплата труда (взносы)", "Сведения о налогах <Оплата труда (взносы)>",
            {{"TaxType", qx::db::Value(2)},
             {"TypeRecord2", qx::db::Value(1)},
             {"IdIOTableIn", qx::db::Value(base)},
             {"IdSocialFund", qx::db::Value(fund)}});
        next();
        const qx::db::Value from(TDateTime::fromDate(2000, 1, 1));
        if (w_.Count("SELECT COUNT(*) FROM sl_SocialTaxRates WHERE IdSocialFund = :F", {{"F", qx::db::Value(fund)}}) == 0) {
            insert("sl_SocialTaxRates", {{"DateBegin", from},
                                         {"IdSocialFund", qx::db::Value(fund)},
                                         {"SummaIncome", qx::db::Value(Currency())},
                                         {"BirthYear1", qx::db::Value(0)},
                                         {"BirthYear2", qx::db::Value(0)},
                                         {"Summa1", qx::db::Value(Currency())},
                                         {"Percent1", qx::db::Value(Currency(30))},
                                         {"IsNoResident", qx::db::Value(0)}});
            lines_.push_back("Начальные данные: ставка отчислений в фонд социальной защиты 30 % с 01.01.2000");
        }
        next();
        if (w_.Count("SELECT COUNT(*) FROM sl_SurtaxRates WHERE DateBegin = :D AND IncomeType = 1", {{"D", from}}) == 0) {
            insert("sl_SurtaxRates", {{"DateBegin", from},
                                      {"IncomeType", qx::db::Value(1)},
                                      {"ResidentTax", qx::db::Value(Currency::fromRaw(130000))},
                                      {"NoResidentTax", qx::db::Value(Currency::fromRaw(300000))}});
            lines_.push_back("Начальные данные: ставки налога на доходы 13 % и 30 % с 01.01.2000");
        }
        const int main = row("sl_WorkerStatusList", "1", "Основное место работы", "Статус сотрудника <Основное место работы>", {});
        setting("КАРТОТЕКА СОТРУДНИКОВ", "IdMainWStatus", kWorkerStatusSpec, "Статус сотрудника \"Основное место работы\"",
                main);
        // The opening of a period fills both columns without an accrual:
        // the time sheet may then keep them so.
        const int days = row("sl_SheetColumnList", "1", "Рабочие дни", "Колонка табеля <Рабочие дни>",
                             {{"TypeOfSheet", qx::db::Value(1)}, {"LetWithoutIO", qx::db::Value(1)}});
        setting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkDaySheetColumn", std::string(kColumnSpec) + "1",
                "Колонка табеля <Рабочие дни>", days);
        const int hours = row("sl_SheetColumnList", "2", "Рабочие часы", "Колонка табеля <Рабочие часы>",
                              {{"TypeOfSheet", qx::db::Value(2)}, {"LetWithoutIO", qx::db::Value(1)}});
        setting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkHourSheetColumn", std::string(kColumnSpec) + "2",
                "Колонка табеля <Рабочие часы>", hours);
        row("sl_WTNormList", "1", "Пятидневка", "График работы <Пятидневка> (8 часов)",
            {{"NHour", qx::db::Value(Currency::fromRaw(80000))}, {"IsOnlyItogData", qx::db::Value(0)}});
        printForms("Зарплата. Лицевой счет", "IdReportPA", "Раздел печатных форм для режима <Лицевой счет>");
        printForms("Зарплата. Реестр лицевых счетов", "IdReportPAList",
                   "Раздел печатных форм для режима <Реестр лицевых счетов>");
        printForms("Зарплата. Табель рабочего времени", "IdReportWTSheet",
                   "Раздел печатных форм для режима <Табель рабочего времени>", kSalaryTimeSheet, kSalaryTimeSheetFile);
        const int staffPost = script("SALARY_STAFFPOST", "Штатное расписание. Проведение приказа", kPostStaffOrder);
        setting("ШТАТНОЕ РАСПИСАНИЕ", "soIdScriptChangeStatus1", kScriptSpec, "Скрипт на изменение статуса на <Чистовик>",
                staffPost);
        const int staffDraft =
            script("SALARY_STAFFDRAFT", "Штатное расписание. Возврат приказа в черновик", kDraftStaffOrder);
        setting("ШТАТНОЕ РАСПИСАНИЕ", "soIdScriptChangeStatus0", kScriptSpec, "Скрипт на изменение статуса на <Черновик>",
                staffDraft);
        staffUnitFields();
    }

    std::vector<std::string> Lines() { return std::move(lines_); }

private:
    // Before each item: a test may make it fail.
    void next() {
        ++item_;
        if (probe()) probe()(item_);
    }

    int idOf(const std::string& Sql, const Params& P) { return int(w_.Count(Sql, P)); }

    int insert(const std::string& Table, const Params& Columns) {
        const int id = int(w_.Gen().NextId(Table));
        std::string names = "Id, Status", values = ":Id, 0";
        Params p{{"Id", qx::db::Value(id)}};
        for (const auto& [name, value] : Columns) {
            names += ", " + name;
            values += ", :" + name;
            p.push_back({name, value});
        }
        w_.Exec("INSERT INTO " + Table + " (" + names + ") VALUES (" + values + ")", p);
        return id;
    }

    // A row of a reference, found by its code or its name (the lowest id).
    int row(const std::string& Table, const std::string& Code, const std::string& Name, const std::string& What,
            Params Columns) {
        next();
        const int found = idOf("SELECT Id FROM " + Table + " WHERE Code = :C OR Upper(Name) = :N ORDER BY Id",
                               {{"C", qx::db::Value(Code)}, {"N", qx::db::Value(UpperCaseRus(Name))}});
        if (found > 0) return found;
        Columns.insert(Columns.begin(), {{"Code", qx::db::Value(Code)}, {"Name", qx::db::Value(Name)}});
        const int id = insert(Table, Columns);
        lines_.push_back("Начальные данные: " + What);
        return id;
    }

    // A stored script in the folder of the salary scripts, through the one
    // writer of stored scripts: a script of that name is never rewritten.
    // A script still holding a text of Before (the user never changed it)
    // gets the current one.
    int script(const std::string& Name, const std::string& Description, const std::vector<std::string>& Lines,
               const std::vector<std::vector<std::string>>& Before = {}) {
        next();
        const Params name{{"N", qx::db::Value(UpperCaseRus(Name))}};
        const std::string sql = "SELECT Id FROM ListScripts WHERE Upper(Name) = :N ORDER BY Id";
        if (const int found = idOf(sql, name); found > 0) {
            const qx::db::Value text =
                SelectOneValue(w_.Db(), "SELECT Script FROM ListScripts WHERE Id = :Id", {{"Id", qx::db::Value(found)}});
            for (const std::vector<std::string>& earlier : Before)
                if (!text.isNull() && text.asString() == LinesToText(w_.Script(earlier))) {
                    w_.Exec("UPDATE ListScripts SET Script = :S WHERE Id = :Id",
                            {{"S", qx::db::Value(LinesToText(w_.Script(Lines)))}, {"Id", qx::db::Value(found)}});
                    break;
                }
            return found;
        }
        TRefSetRow r;
        r.What = TRefSetRow::Kind::Script;
        r.Columns = {kFolder, Name, Description};
        r.Lines = Lines;
        EnsureCatalogueRow(w_, r);
        lines_.push_back("Начальные данные: скрипт <" + Description + ">");
        return idOf(sql, name);
    }

    // A setting of the salary group, made as its service makes it, set to
    // the starter item only while it names none.
    void setting(const std::string& Section, const std::string& Key, const std::string& Spec,
                 const std::string& Caption, int Id) {
        TcsCommonSetting* s = w_.Shop.csCommonSetting;
        if (!s) throw std::runtime_error("Настройки недоступны: <" + Section + "/" + Key + "> не записана");
        if (s->ReadTableValue(Section, Key, Spec, 0, Caption) > 0 || Id <= 0) return;
        if (!s->WriteValue(Section, Key, std::to_string(Id), "")) throw std::runtime_error("Настройка <" + Key + "> не записана");
    }

    // A staff unit is its post in its division: the identifying fields of
    // the staff schedule, set only while none are.
    void staffUnitFields() {
        next();
        TcsCommonSetting* s = w_.Shop.csCommonSetting;
        if (!s) throw std::runtime_error("Настройки недоступны: <ШТАТНОЕ РАСПИСАНИЕ/MainFieldList> не записана");
        const int definition =
            idOf("SELECT MIN(Id) FROM DefineSprInAnyTable WHERE Upper(TableName) = 'SL_STAFFLIST'", {});
        std::string value;
        s->ReadTableSet("ШТАТНОЕ РАСПИСАНИЕ", "MainFieldList", value,
                        "TableName=DefineSprFields;FieldId=Id;FieldCode=FieldName;FieldName=FieldNote;DefaultOrder="
                        "FieldName;FilterText=TableName='ANYTABLE' and IdTypeSpr=" +
                            std::to_string(definition) + " and Status >= 0",
                        "", "Перечень полей, определяющих штатную единицу");
        if (!Trim(value).empty() || definition <= 0) return;
        std::string ids;
        for (const char* field : {"IDDIVISION", "IDPOST"}) {
            const int id = idOf("SELECT MIN(Id) FROM DefineSprFields WHERE IdTypeSpr = :T AND TableName = 'ANYTABLE' "
                                "AND Upper(FieldName) = :F",
                                {{"T", qx::db::Value(definition)}, {"F", qx::db::Value(std::string(field))}});
            if (id <= 0) return;
            ids += std::to_string(id) + ",";
        }
        if (!s->WriteValue("ШТАТНОЕ РАСПИСАНИЕ", "MainFieldList", ids, ""))
            throw std::runtime_error("Настройка <MainFieldList> не записана");
        lines_.push_back("Начальные данные: штатная единица определяется подразделением и должностью");
    }

    // A print-form section with a shipped print form (the pay sheet unless
    // named), the administrator allowed both as the program's own print
    // forms are.
    void printForms(const std::string& Section, const std::string& Key, const std::string& Caption,
                    const std::string& ReportName = kSalaryPaySheet, const std::string& ReportFile = kSalaryPaySheetFile) {
        next();
        int section = idOf("SELECT Id FROM ListReports WHERE Upper(Name) = :N AND (FileName IS NULL OR FileName = '') AND "
                           "TypeReport = 0 ORDER BY Id",
                           {{"N", qx::db::Value(UpperCaseRus(Section))}});
        if (section <= 0) {
            section = int(w_.Gen().NextId("ListReports"));
            w_.Exec("INSERT INTO ListReports (Id, Parent, Name, TypeReport, Status, IsNotVisible) VALUES (:Id, 0, :N, 0, 0, 0)",
                    {{"Id", qx::db::Value(section)}, {"N", qx::db::Value(Section)}});
            lines_.push_back("Начальные данные: раздел печатных форм <" + Section + ">");
            grant(section);
        }
        if (idOf("SELECT COUNT(*) FROM ListReports WHERE Parent = :P AND Upper(FileName) = :F",
                 {{"P", qx::db::Value(section)}, {"F", qx::db::Value(UpperCaseRus(ReportFile))}}) == 0) {
            const int report = int(w_.Gen().NextId("ListReports"));
            w_.Exec("INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, IsNotVisible) VALUES (:Id, :P, "
                    ":N, :F, 0, 0, 0)",
                    {{"Id", qx::db::Value(report)},
                     {"P", qx::db::Value(section)},
                     {"N", qx::db::Value(ReportName)},
                     {"F", qx::db::Value(ReportFile)}});
            lines_.push_back("Начальные данные: печатная форма <" + ReportName + "> в разделе <" + Section + ">");
            grant(report);
        }
        setting("РАЗДЕЛЫ ПЕЧАТНЫХ ФОРМ", Key, kReportSpec, Caption, section);
    }

    void grant(int Report) {
        w_.Exec("UPDATE Users SET UserReportRight = COALESCE(UserReportRight, '') || :R WHERE Id = 1 AND UserCode = "
                "'ADMIN' AND NOT (COALESCE(UserReportRight, '') LIKE :L)",
                {{"R", qx::db::Value("," + std::to_string(Report) + ",")},
                 {"L", qx::db::Value("%," + std::to_string(Report) + ",%")}});
        // The administrator at work prints them without logging in again.
        if (TUser* user = w_.Shop.User; user && user->UserId == 1 && UpperCaseRus(Trim(user->UserCode)) == "ADMIN") {
            const std::string stored = TrimRight(user->ReportRights.Text());
            if (!IdInCommaList(Report, stored)) user->ReportRights.SetText(stored + "," + std::to_string(Report) + ",");
        }
    }

    TReferenceSetWork& w_;
    std::vector<std::string> lines_;
    int item_ = 0;
};

} // namespace

void SetSalaryStarterProbe(std::function<void(int Item)> Probe) { probe() = std::move(Probe); }

std::vector<std::string> TakeSalaryStarterLines() {
    std::vector<std::string> lines = std::move(reported());
    reported().clear();
    return lines;
}

void QuaxelReferenceCataloguePart_SalaryStarterSpr(TReferenceCatalogue& Catalogue) {
    TReferenceCatalogueHooks h;
    h.Steps[kSalaryStarterStep] = [](TReferenceSetWork& W) {
        reported().clear();
        StarterSet s(W);
        s.Write();
        reported() = s.Lines();
    };
    Catalogue.Add("SalaryStarterSpr", kCatalogue, std::move(h));
}
