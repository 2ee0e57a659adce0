// The salary starter set: written by the installer's run after its passes,
// once, in a transaction of its own; its scripts, its settings and the pay
// sheet of its print-form sections.

#include "salary/install/SalaryInstallFixture.h"

#include "core/data/ReportVariables.h"
#include "core/report/Report.h"
#include "core/script/Ops.h"
#include "core/script/Script.h"
#include "core/script/ScriptObjects.h"
#include "salary/payroll/SalaryCalculation.h"
#include "script/library/csScripter.h"
#include "reports/ReportUserFunctions.h"
#include "shell/EnterpriseSetup.h"

#include <filesystem>
#include <stdexcept>

namespace {

// Runs the installer's reference set over emptied salary tables and checks the rows, scripts,
// settings and print forms it leaves behind. install() makes one run and returns its report, where
// a line starting with "Начальные данные" stands for a starter item written. Ids are given during
// the run, so the tests find items by name through idOf and build their own data on those ids.
// Some tests then enter a month for one employee and calculate or print it with what was
// installed. SetUp has to empty the tables first, since an item already present is not written
// again.
class SalaryStarterSprTest : public SalaryInstallFixture {
protected:
    void SetUp() override {
        SalaryInstallFixture::SetUp();
        for (const char* t : {"sl_InOutList", "sl_IOTableInList", "sl_IOTableInContents", "sl_TaxDataList", "sl_SurtaxRates",
                              "sl_SocialTaxRates", "sl_WorkerStatusList", "sl_SheetColumnList", "sl_WTNormList"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM ListScripts WHERE Upper(Name) STARTING WITH 'SALARY_' OR Description = 'Зарплата'");
        // Sections are found by their name prefix. The pay sheet's own rows are named differently,
        // so they are matched by file name.
        exec("DELETE FROM ListReports WHERE Name STARTING WITH 'Зарплата. ' OR FileName = :F",
             {{"F", std::string(kSalaryPaySheetFile)}});
    }
    void TearDown() override {
        // The probe is set through a free function and outlives the test object. Clearing it here
        // also covers a test that stopped at a failed assertion; a probe left in place would break
        // the next run.
        SetSalaryStarterProbe({});
        SalaryInstallFixture::TearDown();
    }
    // Every offered row with both marks; the run's report.
    std::vector<std::string> install(std::vector<std::string>* Errors = nullptr) {
        TReferenceSetRun r(*shop, set());
        r.Rows = TReferenceSetRun::DialogRows(r.SprList());
        r.Run();
        // A caller that passes Errors expects a failure and judges the texts itself. For the other
        // callers an error fails the test and shows its first text.
        if (Errors) *Errors = r.Errors();
        else EXPECT_TRUE(r.Errors().empty()) << (r.Errors().empty() ? "" : r.Errors()[0]);
        return r.ReportLines();
    }
    // Gives 0 when no row has the name, because MIN over no rows is null, and the lowest id when
    // several rows share it.
    static int idOf(const std::string& Table, const std::string& Name) {
        const qx::db::Value v = value("SELECT MIN(Id) FROM " + Table + " WHERE Name = :N", {{"N", Name}});
        return v.isNull() ? 0 : int(v.asInt64());
    }
    static std::string script(const std::string& Name) {
        return value("SELECT Script FROM ListScripts WHERE Name = :N", {{"N", Name}}).asString();
    }
    std::string setting(const char* Section, const char* Key) {
        const TSelectedRows r = settingRow(UpperCaseRus(Section), UpperCaseRus(Key));
        return r.Empty() ? std::string("<none>") : Trim(r.Field(0, "VarValue").asString());
    }
    // What the starter set writes, row by row, to tell a second run's work.
    static std::string checksum() {
        // The result is the full text of the rows, not a hash, so a failed comparison shows the
        // data. The ids are part of it: a row deleted and written again under a new id counts as a
        // change even when its other values are equal.
        std::string all;
        for (const char* sql :
             {"SELECT Id, IdParent, Name, Description, Script FROM ListScripts ORDER BY Id",
              "SELECT Id, Code, Name, Type_IO, IdScript, NRound, Status FROM sl_InOutList ORDER BY Id",
              "SELECT Id, Code, Name FROM sl_IOTableInList ORDER BY Id",
              "SELECT Id, IdIOTableIn, IdInOut FROM sl_IOTableInContents ORDER BY Id",
              "SELECT Id, Code, Name, TaxType, TypeRecord1, IdIOTableIn, IncomeType FROM sl_TaxDataList ORDER BY Id",
              "SELECT Id, DateBegin, IncomeType, ResidentTax, NoResidentTax FROM sl_SurtaxRates ORDER BY Id",
              "SELECT Id, DateBegin, IdSocialFund, SummaIncome, Percent1 FROM sl_SocialTaxRates ORDER BY Id",
              "SELECT Id, Code, Name FROM sl_WorkerStatusList ORDER BY Id",
              "SELECT Id, Code, Name, TypeOfSheet FROM sl_SheetColumnList ORDER BY Id",
              "SELECT Id, Code, Name, NHour FROM sl_WTNormList ORDER BY Id",
              "SELECT Id, Parent, Name, FileName FROM ListReports ORDER BY Id",
              "SELECT Section, VarName, VarValue FROM CommonSetting ORDER BY Section, VarName"}) {
            const TSelectedRows r = SelectRows(MainConnectionName, sql);
            // Nulls are written as "null" to keep them apart from empty strings, and the bar after
            // each value stops neighbours from running together: "1" and "23" differ from "12" and
            // "3".
            for (size_t i = 0; i < r.Rows.size(); ++i)
                for (const qx::db::Value& v : r.Rows[i]) all += (v.isNull() ? "null" : v.asString()) + "|";
            all += "\n";
        }
        return all;
    }
};

// Compares whole lines, so a report line with any extra text does not count as found.
bool has(const std::vector<std::string>& Lines, const std::string& Line) {
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

TEST_F(SalaryStarterSprTest, TheFirstRunWritesTheStarterItemsAndASecondWritesNothing) {
    // The administrator at work runs it.
    user.UserId = 1;
    user.UserCode = "ADMIN";
    // Rights held before the run are wiped, so they cannot account for the CheckReportRight
    // results further down.
    user.ReportRights.SetText("");
    const std::vector<std::string> report = install();
    for (const char* line : {"Начальные данные: Вид начисления <Оклад>",
                             "Начальные данные: Вид удержания <Налог на доходы физических лиц>",
                             "Начальные данные: Статус сотрудника <Основное место работы>",
                             "Начальные данные: График работы <Пятидневка> (8 часов)",
                             "Начальные данные: раздел печатных форм <Зарплата. Лицевой счет>",
                             "Начальные данные: печатная форма <Расчетный листок> в разделе <Зарплата. Реестр лицевых счетов>"})
        EXPECT_TRUE(has(report, line)) << line << "\n" << testing::PrintToString(report);

    // The kinds with their scripts, the base of the tax and its reference.
    const int salary = idOf("sl_InOutList", "Оклад");
    const int tax = idOf("sl_InOutList", "Налог на доходы физических лиц");
    ASSERT_GT(salary, 0);
    ASSERT_GT(tax, 0);
    // The sign tells an accrual from a deduction: "+" for the salary, "-" for the income tax.
    EXPECT_EQ(value("SELECT Type_IO FROM sl_InOutList WHERE Id = :I", {{"I", salary}}).asString(), "+");
    EXPECT_EQ(value("SELECT Type_IO FROM sl_InOutList WHERE Id = :I", {{"I", tax}}).asString(), "-");
    // The join goes through IdScript, so it fails both when the script is missing and when the
    // kind does not point to it. Only the key assignment is looked for, which leaves the rest of
    // the script free to change.
    EXPECT_NE(value("SELECT s.Script FROM ListScripts s JOIN sl_InOutList k ON k.IdScript = s.Id WHERE k.Id = :I",
                    {{"I", salary}})
                  .asString()
                  .find("EndSum := SalaryCalculation.SummaRate"),
              std::string::npos);
    EXPECT_NE(value("SELECT s.Script FROM ListScripts s JOIN sl_InOutList k ON k.IdScript = s.Id WHERE k.Id = :I",
                    {{"I", tax}})
                  .asString()
                  .find("EndSum := SalaryCalculation.CalculateSurTaxSum"),
              std::string::npos);
    const int base = idOf("sl_IOTableInList", "Доходы, облагаемые налогом на доходы физических лиц");
    // Exactly one link is wanted: with none the salary would stay outside the taxed income, and
    // two would mean the run wrote it twice.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_IOTableInContents WHERE IdIOTableIn = :B AND IdInOut = :K",
                    {{"B", base}, {"K", salary}})
                  .asInt64(),
              1);
    EXPECT_EQ(value("SELECT IdIOTableIn FROM sl_TaxDataList WHERE TaxType = 1 AND TypeRecord1 = 1").asInt64(), base);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_TaxDataList WHERE TaxType = 1 AND TypeRecord1 = 5 AND IncomeType = 1").asInt64(), 1);
    // The casts drop the decimal places, so the resident and non-resident rates can be compared as
    // the plain text "13/30".
    EXPECT_EQ(value("SELECT CAST(ResidentTax AS INTEGER) || '/' || CAST(NoResidentTax AS INTEGER) FROM sl_SurtaxRates "
                    "WHERE DateBegin = '01.01.2000' AND IncomeType = 1")
                  .asString(),
              "13/30");
    EXPECT_EQ(value("SELECT CAST(NHour AS INTEGER) FROM sl_WTNormList WHERE Name = 'Пятидневка'").asInt64(), 8);
    // The employer's contribution from the same base to its fund at a flat rate.
    const int social = idOf("sl_InOutList", "Отчисления в фонд социальной защиты");
    EXPECT_NE(value("SELECT s.Script FROM ListScripts s JOIN sl_InOutList k ON k.IdScript = s.Id WHERE k.Id = :I",
                    {{"I", social}})
                  .asString()
                  .find("EndSum := SalaryCalculation.CalculateSocialTaxSum"),
              std::string::npos);
    const int fund = idOf("sl_TaxDataList", "Фонд социальной защиты");
    // The fund has to use the same base as the income tax, so that one list of kinds serves both
    // calculations.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_TaxDataList WHERE TaxType = 2 AND TypeRecord2 = 1 AND IdSocialFund = :F AND "
                    "IdIOTableIn = :B",
                    {{"F", fund}, {"B", base}})
                  .asInt64(),
              1);
    // The row with SummaIncome 0 applies from the first rouble of income. Its 30 percent is what
    // the month calculated in the last test relies on.
    EXPECT_EQ(value("SELECT CAST(Percent1 AS INTEGER) FROM sl_SocialTaxRates WHERE IdSocialFund = :F AND SummaIncome = 0",
                    {{"F", fund}})
                  .asInt64(),
              30);

    // The settings name them.
    EXPECT_EQ(setting("КАРТОТЕКА СОТРУДНИКОВ", "IdMainWStatus"),
              std::to_string(idOf("sl_WorkerStatusList", "Основное место работы")));
    // Settings keep ids as text, hence the to_string on the expected side.
    EXPECT_EQ(setting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkDaySheetColumn"), std::to_string(idOf("sl_SheetColumnList", "Рабочие дни")));
    EXPECT_EQ(setting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "WorkHourSheetColumn"), std::to_string(idOf("sl_SheetColumnList", "Рабочие часы")));
    EXPECT_EQ(value("SELECT TypeOfSheet FROM sl_SheetColumnList WHERE Name = 'Рабочие часы'").asInt64(), 2);
    // These two settings link an order's status change to its script: the first for posting, the
    // second for the return to draft.
    EXPECT_EQ(setting("КАДРОВЫЕ ПРИКАЗЫ", "poIdScriptChangeStatus1"), std::to_string(idOf("ListScripts", "SALARY_ORDERPOST")));
    EXPECT_EQ(setting("КАДРОВЫЕ ПРИКАЗЫ", "poIdScriptChangeStatus0"), std::to_string(idOf("ListScripts", "SALARY_ORDERDRAFT")));
    // The folder is a ListScripts row like the scripts themselves, and they hang below it by
    // IdParent.
    const int folder = int(value("SELECT IdParent FROM ListScripts WHERE Name = 'SALARY_ORDERPOST'").asInt64());
    EXPECT_EQ(value("SELECT Description FROM ListScripts WHERE Id = :I", {{"I", folder}}).asString(), "Зарплата");
    for (const auto& [section, key] : {std::pair{"Зарплата. Лицевой счет", "IdReportPA"},
                                       std::pair{"Зарплата. Реестр лицевых счетов", "IdReportPAList"}}) {
        // Sections and forms share ListReports: the section's id goes into the setting, and the
        // form is the row whose Parent is that id. Both sections carry the same pay sheet file.
        const int id = idOf("ListReports", section);
        EXPECT_EQ(setting("РАЗДЕЛЫ ПЕЧАТНЫХ ФОРМ", key), std::to_string(id));
        EXPECT_EQ(value("SELECT FileName FROM ListReports WHERE Parent = :P", {{"P", id}}).asString(), kSalaryPaySheetFile);
        // He prints them without logging in again.
        EXPECT_TRUE(CheckReportRight(&user, id, false)) << user.ReportRights.Text();
    }
    // The salary module object, loaded again after the run, holds its
    // services and reads the new settings.
    TShopSalary* s = ShopSalary(*shop);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->Service(TSalaryServiceKind::PersonalAccounts), nullptr);
    // Read through the module and not from the table, so values the module had kept from before
    // the run would fail here.
    EXPECT_EQ(s->GetSettingValue("IdMainWStatus"), std::to_string(idOf("sl_WorkerStatusList", "Основное место работы")));
    EXPECT_EQ(s->GetSettingValue("IdReportPA"), std::to_string(idOf("ListReports", "Зарплата. Лицевой счет")));

    // A second run finds everything there.
    const std::string before = checksum();
    const std::vector<std::string> again = install();
    // Equal dumps mean that no row was added, rewritten or given a new id.
    EXPECT_EQ(checksum(), before);
    for (const std::string& line : again) EXPECT_FALSE(line.starts_with("Начальные данные")) << line;
}

TEST_F(SalaryStarterSprTest, WhatAUserChangedStays) {
    install();
    // An edited script, a renamed kind and another main status chosen.
    exec("UPDATE ListScripts SET Script = 'begin end.' WHERE Name = 'SALARY_OKLAD'");
    // Only the name changes. The code '1' stays, and it is what ties the renamed row to its
    // starter item.
    exec("UPDATE sl_InOutList SET Name = 'Должностной оклад' WHERE Name = 'Оклад'");
    // The id is set by hand, so the setting can name a status that the starter set did not write.
    exec("INSERT INTO sl_WorkerStatusList (Id, Code, Name, Status) VALUES (900, '9', 'Совместитель', 0)");
    setSetting("КАРТОТЕКА СОТРУДНИКОВ", "IdMainWStatus", "900");
    // Removing the schedule gives the next run one item to restore, next to the edited ones it has
    // to leave alone.
    exec("DELETE FROM sl_WTNormList");
    const std::vector<std::string> report = install();
    EXPECT_EQ(script("SALARY_OKLAD"), "begin end.");
    // Found by its code, the kind is not made again.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_InOutList WHERE Code = '1'").asInt64(), 1);
    EXPECT_EQ(setting("КАРТОТЕКА СОТРУДНИКОВ", "IdMainWStatus"), "900");
    // What was deleted comes back, and only that.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_WTNormList WHERE Name = 'Пятидневка'").asInt64(), 1);
    // The report also carries lines from the installer's other passes, so only the starter lines
    // are kept for the exact comparison.
    std::vector<std::string> starter;
    for (const std::string& l : report)
        if (l.starts_with("Начальные данные")) starter.push_back(l);
    EXPECT_EQ(starter, std::vector<std::string>{"Начальные данные: График работы <Пятидневка> (8 часов)"});
}

// The starter salary pays the rate for the days of the working-days column
// over the schedule's days of the month; a script still as first shipped is
// brought up to date, a changed one stays.
TEST_F(SalaryStarterSprTest, TheSalaryPaysTheRateForTheDaysWorked) {
    install();
    // The earlier script pays the plain rate whatever the days worked. The run replaces this text,
    // while the edited "begin end." at the end of the test survives.
    const std::string shipped = LinesToText({"begin", "  SalaryCalculation.EndSum := SalaryCalculation.SummaRate;", "end."});
    exec("UPDATE ListScripts SET Script = :S WHERE Name = 'SALARY_OKLAD'", {{"S", shipped}});
    install();
    // GetWTNormDays does not occur in the text put in above, so finding it proves that the script
    // was replaced.
    EXPECT_NE(script("SALARY_OKLAD").find("GetWTNormDays"), std::string::npos) << script("SALARY_OKLAD");

    const int schedule = idOf("sl_WTNormList", "Пятидневка");
    const int days = idOf("sl_SheetColumnList", "Рабочие дни");
    exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (61, 'Март 2024', "
         "'01.03.2024', '31.03.2024', 1, 0)");
    // The schedule has 21 working days in this month, so a rate of 42000 comes to 2000 a day.
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason, IdWTNorm, QDays, QHours, Status) VALUES (60, 61, :W, 21, 168, 0)",
         {{"W", schedule}});
    // IdWTNorm ties the card to the schedule, which is where the script gets the 21 days from.
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, SummaRate, IdWTNorm, Status) VALUES (63, 62, '1', 42000, "
         ":W, 0)",
         {{"W", schedule}});
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (64, 61, 63, 0, 0)");
    // Account row 65 belongs to the salary kind and receives the calculated sum in EndSum.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, EndSum, Status) VALUES (65, 64, :K, 0, 0)",
         {{"K", idOf("sl_InOutList", "Оклад")}});
    // Row 66 carries time and no money: it has no kind (IdInOut 0) but names the working-days
    // column, and its SheetTime is the number of days worked.
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdInOut, IdSheetColumn, SheetTime, SheetTypeTime, "
         "EndSum, Status) VALUES (66, 64, 0, :C, 20, 1, 0, 0)",
         {{"C", days}});
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    // The settings and modules are loaded after the run, so the calculation works with the ids the
    // run has just stored.
    shop->LoadSettingsAndModules();
    shop->scripter().Scripts.Clear();
    TSalaryCalculation* c = SalaryCalculationOf(*ShopSalary(*shop));
    ASSERT_TRUE(c);
    // 20 of 21 days give 42000 / 21 * 20 = 40000, and all 21 days give the full 42000.
    for (const auto& [worked, pay] : {std::pair{20, 40000}, std::pair{21, 42000}}) {
        // Only the days change between the two rounds. The second result must replace the first
        // 40000 and not add to it.
        exec("UPDATE sl_PersonalAccount SET SheetTime = :T WHERE Id = 66", {{"T", worked}});
        ASSERT_TRUE(c->CalculateSeasonAll(61));
        // The streamed part is evaluated only when the check fails, so Errors[0] is read only when
        // there is an error to read.
        EXPECT_TRUE(c->Errors.empty()) << c->Errors[0];
        EXPECT_EQ(value("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 65").toMoney(), Currency(pay)) << worked;
    }

    exec("UPDATE ListScripts SET Script = 'begin end.' WHERE Name = 'SALARY_OKLAD'");
    install();
    EXPECT_EQ(script("SALARY_OKLAD"), "begin end.");
}

TEST_F(SalaryStarterSprTest, AFailureAtTheTenthItemTakesBackTheStarterItemsOnly) {
    // The exception comes when earlier items are already written, so the empty tables below show
    // that work taken back and not a run that never began.
    SetSalaryStarterProbe([](int Item) {
        if (Item == 10) throw std::runtime_error("нет места");
    });
    std::vector<std::string> errors;
    const std::vector<std::string> report = install(&errors);
    // The exception does not leave Run(). Its text is stored as an error behind the name of the
    // pass.
    EXPECT_EQ(errors, std::vector<std::string>{"Ошибка: Начальные данные: нет места"});
    EXPECT_TRUE(has(report, "Ошибка: Начальные данные: нет места"));
    // The error line contains the same words but begins with "Ошибка", so it does not count as a
    // written item.
    for (const std::string& l : report) EXPECT_FALSE(l.starts_with("Начальные данные")) << l;
    // The definitions stand; no starter item does.
    EXPECT_GT(definition("SL_INOUTLIST"), 0);
    EXPECT_GT(definition("SL_WTNORMLIST"), 0);
    // The table itself is still there, made by an earlier pass whose work stands; only its starter
    // rows are gone.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_InOutList").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ListScripts WHERE Name STARTING WITH 'SALARY_'").asInt64(), 0);
    // The settings are taken back with the rows, otherwise they would name scripts that no longer
    // exist.
    EXPECT_EQ(setting("КАДРОВЫЕ ПРИКАЗЫ", "poIdScriptChangeStatus1"), "<none>");

    // The next run completes it.
    SetSalaryStarterProbe({});
    const std::vector<std::string> second = install();
    EXPECT_TRUE(has(second, "Начальные данные: Вид начисления <Оклад>"));
    // The three kinds are the salary, the income tax and the employer's contribution.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_InOutList").asInt64(), 3);
}

// The order object as the status scripts see it, recording the operations
// they call.
struct RecordingOrder {
    // Read anew at each GetHeaderValue call, so a test switches the order type by assigning it,
    // without registering the object again.
    int OrderType = 0;
    // Keeps the call order, which matters where one script calls two operations.
    std::vector<std::string> Calls;
};

TEST_F(SalaryStarterSprTest, EveryStarterScriptCompilesAndTheStatusScriptsApplyTheOrderByItsType) {
    install();
    startScripts();
    RecordingOrder order;
    qx::script::Unit& unit = qx::script::globalUnit();
    // What is registered while the mark is set belongs to this order and can be removed in one
    // call at the end.
    unit.setOwnerMark(&order);
    qx::script::ClassInfo* cls = unit.addClass("TRecordingOrder", "TComponent");
    // Answers only for OrderType; any other field name gives an empty Variant.
    unit.addMethod(cls, "function GetHeaderValue(FieldName: String): Variant;",
                   [&order](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                       return qx::script::toText(a.at(0)) == "OrderType" ? Variant(order.OrderType) : Variant();
                   });
    // Each operation records its name and returns True, so a script goes on as if it had
    // succeeded. The name is captured as a pointer, which stays valid because it points to a
    // string literal.
    for (const char* name : {"CreateEmployeeKartByDoc", "DeleteEmployeeKartByDoc", "UpdateEmployeeKartByDoc",
                             "UnUpdateEmployeeKartByDoc", "UpdatePrivilegeDateEndByDoc", "UnUpdatePrivilegeDateEndByDoc",
                             "CreateStaffByDoc", "DeleteStaffByDoc", "UpdateStaffByDoc", "UnUpdateStaffByDoc"})
        unit.addMethod(cls, std::string("function ") + name + ": Boolean;",
                       [&order, name](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>&) {
                           order.Calls.push_back(name);
                           return Variant(true);
                       });
    // The argument becomes part of the recorded text, since posting and taking back differ only in
    // its sign.
    unit.addMethod(cls, "function UpdateStaffCountByDoc(Koef: Integer): Boolean;",
                   [&order](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                       order.Calls.push_back("UpdateStaffCountByDoc(" + qx::script::toText(a.at(0)) + ")");
                       return Variant(true);
                   });
    // Both object names lead to the same recorder, so personal and staff scripts fill one list. A
    // name the unit already knows is left as it is.
    for (const char* object : {"SalaryPersonalOrder", "SalaryStaffOrder"})
        if (!unit.find(UpperCaseRus(object)).variable)
            unit.addObject(object, qx::script::hostObject(&order, "TRecordingOrder", "TComponent"));
    // The engine's object comes with the calculation; until then a stand-in.
    if (!unit.find("SALARYCALCULATION").variable)
        unit.addObject("SalaryCalculation", qx::script::hostObject(&order, "TRecordingOrder", "TComponent"));
    // The mark is taken off before the scripts run, so that nothing registered later is removed
    // along with the recorder.
    unit.setOwnerMark(nullptr);

    // The table is joined to itself to take the children of the salary folder, so a script placed
    // outside it would be missing from the count of eight.
    const TSelectedRows scripts = SelectRows(
        MainConnectionName, "SELECT s.Name, s.Script FROM ListScripts s JOIN ListScripts f ON f.Id = s.IdParent "
                            "WHERE f.Description = 'Зарплата' ORDER BY s.Name");
    ASSERT_EQ(scripts.Rows.size(), 8u);
    for (size_t i = 0; i < scripts.Rows.size(); ++i) {
        // A fresh Script for each text keeps one script's compile state and error message out of
        // the next.
        qx::script::Script s;
        s.setText(scripts.Field(i, "Script").asString());
        EXPECT_TRUE(s.compile()) << scripts.Field(i, "Name").asString() << ": " << s.errorMessage();
    }
    // Runs one stored script for one order type. The list is emptied first and returned by value,
    // so the result holds this run's calls alone and the next run does not alter it.
    auto run = [&](const std::string& Name, int Type) {
        order.OrderType = Type;
        order.Calls.clear();
        qx::script::Script s;
        s.setText(script(Name));
        EXPECT_TRUE(s.compile()) << s.errorMessage();
        s.execute();
        return order.Calls;
    };
    using Calls = std::vector<std::string>;
    // Draft undoes Post. For type 3 the order is reversed: posting updates the card and then the
    // privilege dates, while the return to draft starts with the privilege dates. Type 0 is no
    // known type and must call nothing.
    const struct {
        int Type;
        Calls Post, Draft;
    } cases[] = {
        {1, {"CreateEmployeeKartByDoc"}, {"DeleteEmployeeKartByDoc"}},
        {2, {"CreateEmployeeKartByDoc"}, {"DeleteEmployeeKartByDoc"}},
        {3, {"UpdateEmployeeKartByDoc", "UpdatePrivilegeDateEndByDoc"},
         {"UnUpdatePrivilegeDateEndByDoc", "UnUpdateEmployeeKartByDoc"}},
        {4, {"UpdateEmployeeKartByDoc"}, {"UnUpdateEmployeeKartByDoc"}},
        {0, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run("SALARY_ORDERPOST", c.Type), c.Post) << c.Type;
        EXPECT_EQ(run("SALARY_ORDERDRAFT", c.Type), c.Draft) << c.Type;
    }
    // Type 2 uses one operation both ways: 1 when posted and -1 when taken back.
    const struct {
        int Type;
        Calls Post, Draft;
    } staffCases[] = {
        {1, {"CreateStaffByDoc"}, {"DeleteStaffByDoc"}},
        {2, {"UpdateStaffCountByDoc(1)"}, {"UpdateStaffCountByDoc(-1)"}},
        {3, {"UpdateStaffByDoc"}, {"UnUpdateStaffByDoc"}},
        {0, {}, {}},
    };
    for (const auto& c : staffCases) {
        EXPECT_EQ(run("SALARY_STAFFPOST", c.Type), c.Post) << c.Type;
        EXPECT_EQ(run("SALARY_STAFFDRAFT", c.Type), c.Draft) << c.Type;
    }
    // The global unit outlives this test, and its methods refer to the local order, so they have
    // to go before the order does.
    unit.removeByOwner(&order);
}

TEST_F(SalaryStarterSprTest, ThePaySheetShowsTheAccountsNameAndSums) {
    install();
    exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (41, 'Январь 2027', "
         "'01.01.2027', '31.01.2027', 1, 0)");
    exec("INSERT INTO sl_EmployeeList (Id, FIO, Status) VALUES (42, 'Иванов Иван Иванович', 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, Status) VALUES (43, 42, '000007', 0)");
    // The totals are stored ready-made and agree with each other: 0 + 50000 - 6500 - 0 = 43500. No
    // calculation runs here, so the form is tested on known figures.
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, SumIn, SumOut, SumGiven, BalanceEnd, "
         "Status) VALUES (44, 41, 43, 0, 50000, 6500, 0, 43500, 1)");
    const int salary = idOf("sl_InOutList", "Оклад");
    const int tax = idOf("sl_InOutList", "Налог на доходы физических лиц");
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdInOut, EndSum, SheetTime, Status) VALUES (45, "
         "44, 41, :K, 50000, 21, 1)",
         {{"K", salary}});
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdInOut, EndSum, SheetTime, Status) VALUES (46, "
         "44, 41, :K, 6500, 0, 1)",
         {{"K", tax}});
    // The form takes the account to print from these shared variables, so they must be set before
    // PrepareReport.
    ReportVariables().Set("IdEmpKartBySeason", Variant(44));
    ReportVariables().Set("InsertRecordList", Variant(""));
    qx::report::TfrReport report;
    report.LoadFromFile((std::filesystem::path(StandardReportsFolder()) / kSalaryPaySheetFile).string());
    ASSERT_TRUE(report.PrepareReport());
    // An assertion and not an expectation, because PageText(0) needs a first page.
    ASSERT_GE(report.Prepared.PageCount(), 1);
    const std::string text = report.Prepared.PageText(0);
    // Each part is looked for on its own, so the layout may change. The signs before the kinds
    // match their Type_IO, and the number keeps its leading zeros.
    for (const char* part : {"Расчетный листок", "Январь 2027", "Сотрудник: Иванов Иван Иванович, табельный номер 000007",
                             "+ Оклад", "50000.00", "- Налог на доходы физических лиц", "6500.00",
                             "Сальдо на конец: 43500.00"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The variables are shared beyond this test, so the account id is put back to 0.
    ReportVariables().Set("IdEmpKartBySeason", Variant(0));
}

// The time sheet's print form lists the period's entries of the sheet
// columns with their time, in days or in hours; its section is the sheet's.
TEST_F(SalaryStarterSprTest, TheTimeSheetPrintsThePeriodsColumnsWithTheirTime) {
    install();
    // The join requires the form to stand below its section; a form written elsewhere in the tree
    // would not be counted.
    EXPECT_GT(value("SELECT COUNT(*) FROM ListReports r JOIN ListReports s ON s.Id = r.Parent WHERE s.Name = "
                    "'Зарплата. Табель рабочего времени' AND r.FileName = :F",
                    {{"F", std::string(kSalaryTimeSheetFile)}})
                  .asInt64(),
              0);
    exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (61, 'Март 2024', "
         "'01.03.2024', '31.03.2024', 1, 0)");
    exec("INSERT INTO sl_EmployeeList (Id, FIO, Status) VALUES (62, 'Иванов Иван Иванович', 0)");
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, Status) VALUES (63, 62, '1', 0)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (64, 61, 63, 0, 0)");
    const int days = idOf("sl_SheetColumnList", "Рабочие дни");
    const int hours = idOf("sl_SheetColumnList", "Рабочие часы");
    // SheetTypeTime 1 means the time is in days, so 20 is printed as "20 дн."
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdInOut, IdSheetColumn, SheetTypeTime, "
         "SheetTime, EndSum, Status) VALUES (65, 64, 61, 0, :C, 1, 20, 0, 0)",
         {{"C", days}});
    // With SheetTypeTime 2 the same field holds hours: 160, which is 20 days of 8 hours, printed
    // as "160 ч."
    exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdInOut, IdSheetColumn, SheetTypeTime, "
         "SheetTime, EndSum, Status) VALUES (66, 64, 61, 0, :C, 2, 160, 0, 0)",
         {{"C", hours}});
    // The time sheet is chosen by period, where the pay sheet above is chosen by one employee's
    // account.
    ReportVariables().Set("IdSeason", Variant(61));
    qx::report::TfrReport report;
    report.LoadFromFile((std::filesystem::path(StandardReportsFolder()) / kSalaryTimeSheetFile).string());
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_GE(report.Prepared.PageCount(), 1);
    const std::string text = report.Prepared.PageText(0);
    for (const char* part : {"Табель рабочего времени", "Март 2024", "Иванов Иван Иванович", "Рабочие дни", "20 дн.",
                             "Рабочие часы", "160 ч."})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // Cleared again so that no later report picks up this period.
    ReportVariables().Set("IdSeason", Variant(0));
}

// The month of a salary of 42000 by the starter kinds: the income tax at
// 13 %, the amount to pay and the employer's contribution.
TEST_F(SalaryStarterSprTest, TheStarterKindsCalculateTheTaxAndTheContributionOfAMonth) {
    install();
    exec("INSERT INTO sl_SeasonList (Id, Name, DateBegin, DateEnd, SeasonState, Status) VALUES (51, 'Март 2024', "
         "'01.03.2024', '31.03.2024', 1, 0)");
    // IsNoResident 0 puts the employee under the resident rate of 13 percent and not the 30
    // percent for non-residents.
    exec("INSERT INTO sl_EmployeeList (Id, FIO, Sex, IsNoResident, Status) VALUES (52, 'Иванов Иван Иванович', 'М', 0, 0)");
    // The card has no schedule and the account gets no row for days worked. The sums expected
    // below show that the whole rate of 42000 is then paid.
    exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, SummaRate, DateOfEmployment, Status) VALUES (53, 52, '1', "
         "42000, '01.03.2024', 0)");
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart, Balance0, Status) VALUES (54, 51, 53, 0, 0)");
    // Ids follow the order of the list: 55 is the salary, 56 the tax and 57 the contribution. The
    // checks below depend on it.
    int id = 55;
    for (const char* kind : {"Оклад", "Налог на доходы физических лиц", "Отчисления в фонд социальной защиты"})
        exec("INSERT INTO sl_PersonalAccount (Id, IdEmpKartBySeason, IdSeason, IdInOut, EndSum, Status) VALUES (:Id, 54, "
             "51, :K, 0, 0)",
             {{"Id", id++}, {"K", idOf("sl_InOutList", kind)}});
    startScripts();
    shop->LoadSettingsAndModules();
    shop->scripter().Scripts.Clear();
    TSalaryCalculation* c = SalaryCalculationOf(*ShopSalary(*shop));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->CalculateSeasonAll(51));
    EXPECT_TRUE(c->Errors.empty()) << c->Errors.front();
    // 42000 * 13 / 100 = 5460. The salary row starts with EndSum 0, so this also proves that the
    // salary is calculated before the tax that depends on it.
    EXPECT_EQ(value("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 56").toMoney(), Currency(5460));
    // 42000 * 30 / 100 = 12600, taken from the full salary and not from what is left after tax.
    EXPECT_EQ(value("SELECT EndSum FROM sl_PersonalAccount WHERE Id = 57").toMoney(), Currency(12600));
    // 42000 - 5460 = 36540. The contribution is the employer's cost and does not reduce the amount
    // to pay.
    EXPECT_EQ(value("SELECT BalanceEnd FROM sl_EmpKartBySeason WHERE Id = 54").toMoney(), Currency(36540));
    // IOPrim keeps the working behind the sum as tab-separated text, so the check covers the base
    // and the rate as well as the result.
    const std::string prim = value("SELECT IOPrim FROM sl_PersonalAccount WHERE Id = 56").asString();
    EXPECT_NE(prim.find("\t2\t\t42000.00*13% = 5460.00"), std::string::npos) << prim;
    // TaxType 2 marks the contribution here as it does in sl_TaxDataList, so the calculation has
    // to store tax data for it as well as the account rows.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sl_EmployeeTaxData WHERE IdEmployeeKart = 53 AND TaxType = 2").asInt64(), 2);
}

} // namespace
