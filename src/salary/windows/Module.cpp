// Salary windows: the salary sections of the menus and the rights tree, and
// the windows the salary module object opens.

#include "core/data/DataSections.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "salary/payroll/ShopSalary.h"
#include "salary/windows/SalaryOrderRegisters.h"
#include "salary/windows/SalaryScreen.h"
#include "salary/windows/SalarySeasonList.h"

#include <string>
#include <vector>

namespace {

struct SalarySection {
    int Code;
    const char* Opener;
    const char* Caption;
    int Parent;
    std::vector<int> Operations;
    const char* Condition;
    // A list per division or group as well (codes Code * 1000 + 1 to 999).
    bool Ranged;
};

// The sections of the salary section and their places in the rights tree.
// Their windows come with the services that show them; until then the
// dispatcher says the section is not part of this version.
const std::vector<SalarySection>& salarySections() {
    static const std::vector<SalarySection> sections = {
        {4201, "ShowIOTableInPlus", "Таблица входимостей начислений", 4002, {}, "SalaryGroup", false},
        {4202, "ShowIOTableInMinus", "Таблица входимостей удержаний", 4002, {}, "SalaryGroup", false},
        {4205, "ClearSeasons", "Очистка периодов зарплаты", 4002, {}, "SalaryGroup", false},
        {4206, "ShowEmployeeList", "Список сотрудников", 4001, {2, 1, 3, 4, 24}, "SalaryGroup", false},
        {4207, "ShowStaffList", "Штатное расписание", 4003, {2, 1, 3, 24}, "SalaryStaffs", true},
        {4204, "ShowEmployeeKart", "Картотека сотрудников", 4003, {2, 1, 3, 4, 24}, "SalaryGroup", true},
        {4507, "ShowOffWorkDays", "Список выходных и праздничных дней", 4003, {2, 1, 3, 24}, "SalaryGroup", false},
        {4203, "ShowSeasonList", "Список периодов расчета зарплаты", 4003, {2, 1, 3, 4, 5, 6, 24, 4221, 4222},
         "SalaryGroup", false},
        {4504, "ShowPersonalOrders", "Реестр кадровых приказов", 4003, {2, 1, 24, 3, 4, 5, 6}, "SalaryOrders", true},
        {4510, "ShowPastOrders", "Кадровые приказы прошлых периодов", 4003, {2, 1, 3, 24}, "SalaryOrders", true},
        {4505, "ShowOtherOrders", "Реестр прочих кадровых приказов", 4003, {2, 1, 3, 4, 5, 6, 24}, "SalaryOrders", true},
        {4506, "ShowStaffOrders", "Приказы на ведение штатного расписания", 4003, {2, 1, 3, 4, 5, 6, 24},
         "SalaryStaffs", true},
        {4502, "ShowIODocuments", "Документы на начисления/ удержания", 4003, {2, 1, 3, 5, 6, 24}, "SalaryGroup", true},
        {4512, "ShowIODocumentsAnyPeriod", "Архив. Документы на начисления/ удержания", 4003, {24}, "SalaryGroup", true},
        {4501, "ShowWorkTimeSheet", "Табель рабочего времени", 4003, {}, "SalaryGroup", true},
        {4508, "ShowWorkTimeSheetByDay", "Табель рабочего времени (по дням)", 4003, {}, "SalaryGroup", true},
        {4503, "ShowPersonalAccounts", "Реестр лицевых счетов", 4003, {2, 1, 3, 24, 4221}, "SalaryGroup", true},
        {4509, "ShowHolidayNorms", "График отпусков", 4003, {2, 1, 4, 3, 24}, "SalaryGroup", true},
    };
    return sections;
}

// Where the salary settings switch on what a condition holds back: the item
// stays in its place on the salary page and says so.
std::string conditionOffText(const std::string& Condition) {
    const std::string settings =
        "\"Управление персоналом\" > \"Общие параметры системы \"Управление персоналом\"\"";
    if (Condition == "SalaryOrders")
        return "Кадровые приказы не ведутся. Они включаются в " + settings +
               ": раздел \"КАДРОВЫЕ ПРИКАЗЫ\", параметр \"Ведение картотеки через кадровые приказы\" = "
               "\"Приказы разрешены к использованию\" (F4); после сохранения пункт открывает окно";
    if (Condition == "SalaryStaffs")
        return "Штатное расписание не ведется. Оно включается в " + settings +
               ": раздел \"ШТАТНОЕ РАСПИСАНИЕ\", параметр \"Использовать штатное расписание\", при "
               "включенных кадровых приказах (раздел \"КАДРОВЫЕ ПРИКАЗЫ\")";
    return {};
}

// A code of the salary page whose window the program has: a section of
// the modules with its opener, or a division's list of one.
bool salaryWindowBuilt(int Code) {
    for (const auto& [module, section] : qx::modules::ModuleSections()) {
        if (!section->Open) continue;
        if (section->Code == Code || (section->CodeTo > 0 && Code >= section->Code && Code <= section->CodeTo))
            return true;
    }
    return false;
}

// The rows of a table that have a slot in the rights tree, numbered first:
// a slot a row keeps twice, or below one an earlier row keeps, is given up;
// the rows without one take the next free slots, at most 999 (a row beyond
// that is said and stays without a node). Slot and row, in the rows' order.
struct SlotRow {
    int Slot = 0, Id = 0;
    std::string Name;
};
std::vector<SlotRow> slottedRows(qx::modules::RightsTreeBuild& B, const std::string& Table, const std::string& Overflow) {
    using qx::modules::RightsTreeBuild;
    const std::string rows = "select * from " + Table + " where Status >= 0 order by Id";
    const std::string setSlot = "update " + Table + " set IdTreeTask = :Slot where Id = :Id";
    int highest = 0;
    TSelectedRows r = B.Rows(rows);
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int slot = RightsTreeBuild::IntAt(r, i, "IdTreeTask");
        if (slot > 0 && slot <= highest)
            B.Exec(setSlot, {{"Slot", qx::db::Value(0)}, {"Id", qx::db::Value(RightsTreeBuild::IntAt(r, i, "Id"))}});
        else if (slot > highest)
            highest = slot;
    }
    r = B.Rows(rows);
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        if (RightsTreeBuild::IntAt(r, i, "IdTreeTask") > 0) continue;
        if (highest + 1 >= 1000) {
            ShowError(Overflow);
            continue;
        }
        B.Exec(setSlot, {{"Slot", qx::db::Value(++highest)}, {"Id", qx::db::Value(RightsTreeBuild::IntAt(r, i, "Id"))}});
    }
    std::vector<SlotRow> out;
    r = B.Rows(rows);
    for (size_t i = 0; i < r.Rows.size(); ++i)
        if (const int slot = RightsTreeBuild::IntAt(r, i, "IdTreeTask"); slot > 0)
            out.push_back({slot, RightsTreeBuild::IntAt(r, i, "Id"), RightsTreeBuild::TextAt(r, i, "Name")});
    return out;
}

// The lists of one division and of one group of accruals and deductions,
// a node each under "Документы, лицевые счета".
void buildSalaryFamilies(qx::modules::RightsTreeBuild& B) {
    const TShopSalary* salary = ShopSalary(B.Shop());
    const bool kartsByHand = !salary || salary->UseOrders < 2;
    struct Family {
        int Base;
        const char* Prefix;
        std::vector<int> Ops;
    };
    const std::vector<Family> byDivision = {
        {4204000, "Картотека сотрудников. ", kartsByHand ? std::vector<int>{2, 1, 3, 4, 24} : std::vector<int>{}},
        {4207000, "Штатное расписание. ", {2, 1, 24, 3}},
        {4503000, "Реестр лицевых счетов. ", {2, 1, 3, 24}},
        {4501000, "Табель рабочего времени. ", {}},
        {4508000, "Табель рабочего времени по дням. ", {}},
        {4509000, "График отпусков. ", {2, 1, 4, 3, 24}},
        {4506000, "Приказы на ведение штатного расписания. ", {2, 1, 3, 5, 6, 4, 24}},
        {4504000, "Реестр кадровых приказов. ", {2, 1, 3, 5, 6, 4, 24}},
        {4510000, "Кадровые приказы прошлых периодов. ", {2, 1, 3, 24}},
        {4505000, "Реестр прочих кадровых приказов. ", {2, 1, 3, 5, 6, 4, 24}},
    };
    for (const SlotRow& d : slottedRows(B, "sl_DivisionList", "Перечень используемых подразделений превысил 1000"))
        for (const Family& f : byDivision) {
            B.Node(f.Base + d.Slot, 4003, f.Prefix + d.Name, d.Id, 0, true);
            B.Operations(f.Base + d.Slot, f.Ops);
        }
    for (const SlotRow& g :
         slottedRows(B, "SL_INOUTGROUPLIST", "Перечень используемых групп начислений/ удержаний превысил 1000")) {
        B.Node(4502000 + g.Slot, 4003, "Документы на начисления/ удержания. " + g.Name, g.Id, 0, true);
        B.Operations(4502000 + g.Slot, {2, 1, 3, 5, 6, 24});
        B.Node(4512000 + g.Slot, 4003, "Архив. Документы на начисления/ удержания. " + g.Name, g.Id, 0, true);
        B.Operations(4512000 + g.Slot, {24});
    }
}

} // namespace

void QuaxelRegisterModule_salary_windows() {
    using namespace qx::modules;
    Module m;
    m.Name = "salary_windows";
    m.Depends = {"salary_payroll", "references"};
    m.RightsNodes = {
        {.Code = 4, .Parent = 0, .Caption = "Управление персоналом", .Condition = "SalaryGroup"},
        {.Code = 4002, .Parent = 4, .Caption = "Настройка", .Condition = "SalaryGroup"},
        {.Code = 4001, .Parent = 4, .Caption = "Справочники", .Condition = "SalaryGroup"},
        {.Code = 4003, .Parent = 4, .Caption = "Документы, лицевые счета", .Condition = "SalaryGroup"},
        {.Code = 4004, .Parent = 4, .Caption = "Отчеты", .Condition = "SalaryGroup"},
    };
    for (const SalarySection& s : salarySections()) {
        const std::string offText = conditionOffText(s.Condition);
        m.Sections.push_back({.Code = s.Code,
                              .Opener = s.Opener,
                              .Open = s.Code == 4203 ? TSectionOpener([](const TSectionRequest& R) { ShowSeasonList(R.Code); })
                                                     : SalarySectionOpener(s.Code),
                              .OpenerCaption = s.Caption,
                              .Condition = s.Condition,
                              .ConditionOffText = offText,
                              .KeepWhenOff = !offText.empty(),
                              // A section a setting holds back keeps its
                              // place in the tree (and so on the salary
                              // page), where it names the setting.
                              .Rights = {.Parent = s.Parent,
                                         .Caption = s.Caption,
                                         .Operations = s.Operations,
                                         .Condition = offText.empty() ? s.Condition : "SalaryGroup"}});
        if (!s.Ranged) continue;
        // The lists of one division or group exist only in a tree built
        // with the salary section; the orders' and the staff's lists also
        // need their services.
        const std::string condition = std::string(s.Condition) == "SalaryGroup" ? "" : s.Condition;
        const std::string rangeOffText = conditionOffText(condition);
        m.Sections.push_back({.Code = s.Code * 1000 + 1,
                              .CodeTo = s.Code * 1000 + 999,
                              .Opener = s.Opener,
                              .Open = SalarySectionOpener(s.Code),
                              .OpenerCaption = s.Caption,
                              .Condition = condition,
                              .ConditionOffText = rangeOffText,
                              .KeepWhenOff = !rangeOffText.empty()});
    }
    // The page of the salary section: its settings, its sections and their
    // lists per division, each once its window is there.
    for (const auto& [from, to] : {std::pair{4050, 4052}, std::pair{4200, 4513}, std::pair{4201000, 4513000}})
        m.DataSections.push_back({.Name = "Управление персоналом",
                                  .Order = 90,
                                  .Condition = "SalaryGroup",
                                  .Page = "Управление персоналом",
                                  .CodeFrom = from,
                                  .CodeTo = to,
                                  .Offered = salaryWindowBuilt});
    // The lists per division and per group: their slots are kept in the
    // divisions' and groups' rows.
    m.DataSections.push_back({.Order = 75,
                              .Condition = "SalaryGroup",
                              .Build = buildSalaryFamilies});
    // The payroll and its postings are operations of the register of pay periods.
    m.TreeOperations = {{4221, "Расчет заработной платы", "Расчет заработной платы"},
                        {4222, "Генерация проводок по зарплате", "Генерация проводок по зарплате"}};
    m.WindowHooks.push_back({.Name = "the salary windows", .Install = InstallSalaryWindows});
    // The days off and holidays open through the time-sheet service.
    for (qx::modules::Section& s : m.Sections)
        if (s.Code == 4507) s.Open = OpenOffWorkDays;
    // The time sheet by sheet columns (of a division) through the same service.
    for (qx::modules::Section& s : m.Sections)
        if (s.Code == 4501 || (s.Code > 4501000 && s.Code < 4502000)) s.Open = OpenWorkTimeSheet;
    // The personal accounts of a period (of a division) through their service.
    for (qx::modules::Section& s : m.Sections)
        if (s.Code == 4503 || (s.Code > 4503000 && s.Code < 4504000)) s.Open = OpenPersonalAccounts;
    // The time sheet by days (of a division) through the time-sheet service.
    for (qx::modules::Section& s : m.Sections)
        if (s.Code == 4508 || (s.Code > 4508000 && s.Code < 4509000)) s.Open = OpenPersonalAccounts;
    // The clearing of the periods up to a date asks its date first.
    for (qx::modules::Section& s : m.Sections)
        if (s.Code == 4205) s.Open = [](const TSectionRequest&) { ClearSeasonsBeforeDate(); };
    // The documents of accruals and deductions (of a group) the same way.
    for (qx::modules::Section& s : m.Sections)
        if (s.Code == 4502 || s.Code == 4512 || (s.Code > 4502000 && s.Code < 4503000) ||
            (s.Code > 4512000 && s.Code < 4513000))
            s.Open = OpenPersonalAccounts;
    RegisterModule(std::move(m));
}
