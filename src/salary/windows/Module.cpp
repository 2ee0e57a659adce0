// Salary windows: the salary sections of the menus and the rights tree, and
// the windows the salary module object opens.

#include "core/data/CommonSql.h"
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

// A division's or a group's row with the slot of its nodes.
struct SlottedRow {
    int Id = 0;
    int Slot = 0;
    std::string Name;
};

// The slots (IdTreeTask) of a list's open rows: a slot stays while it is
// above every one before it (and below 1000), the others are cleared and
// the rows without one take the next numbers; past 999 a row is said and
// gets no nodes. The table is the family's own name, never data.
std::vector<SlottedRow> renumberSlots(qx::modules::RightsTreeBuild& B, const std::string& Table,
                                      const std::string& Full) {
    using qx::modules::RightsTreeBuild;
    const std::string select = "select * from " + Table + " where Status >= 0 order by Id";
    const std::string clear = "update " + Table + " set IdTreeTask = 0 where Id = :Id";
    int top = 0;
    TSelectedRows r = B.Rows(select);
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int slot = RightsTreeBuild::IntAt(r, i, "IdTreeTask");
        if (slot > 0 && (slot <= top || slot >= 1000))
            B.Exec(clear, {{"Id", qx::db::Value(RightsTreeBuild::IntAt(r, i, "Id"))}});
        else if (slot > top)
            top = slot;
    }
    r = B.Rows(select);
    std::vector<SlottedRow> out;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        SlottedRow row{RightsTreeBuild::IntAt(r, i, "Id"), RightsTreeBuild::IntAt(r, i, "IdTreeTask"),
                       RightsTreeBuild::TextAt(r, i, "Name")};
        if (row.Slot <= 0) {
            if (top + 1 >= 1000) {
                ShowError(Full);
                continue;
            }
            row.Slot = ++top;
            B.Exec("update " + Table + " set IdTreeTask = :Slot where Id = :Id",
                   {{"Slot", qx::db::Value(row.Slot)}, {"Id", qx::db::Value(row.Id)}});
        }
        out.push_back(std::move(row));
    }
    return out;
}

// The salary lists of one division and of one group of accruals and
// deductions: a node each under "Документы, лицевые счета", its code the
// section's times 1000 plus the row's slot.
void buildSalaryFamilies(qx::modules::RightsTreeBuild& B) {
    struct Family {
        int Base;
        const char* Prefix;
        std::vector<int> Ops;
    };
    TShopSalary* salary = ShopSalary(B.Shop());
    const bool cardsByOrders = salary && salary->UseOrders >= 2;
    const Family divisions[] = {
        {4204000, "Картотека сотрудников. ", cardsByOrders ? std::vector<int>{} : std::vector<int>{2, 1, 3, 4, 24}},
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
    const auto write = [&B](const Family& f, const SlottedRow& row) {
        B.Node(f.Base + row.Slot, 4003, f.Prefix + row.Name, row.Id, 0, true);
        B.Operations(f.Base + row.Slot, f.Ops);
    };
    for (const SlottedRow& row :
         renumberSlots(B, "sl_DivisionList", "Перечень используемых подразделений превысил 1000"))
        for (const Family& f : divisions) write(f, row);
    const char* groupsFull = "Перечень используемых групп начислений/ удержаний превысил 1000";
    for (const SlottedRow& row : renumberSlots(B, "SL_INOUTGROUPLIST", groupsFull))
        write({4502000, "Документы на начисления/ удержания. ", {2, 1, 3, 5, 6, 24}}, row);
    for (const SlottedRow& row : renumberSlots(B, "SL_INOUTGROUPLIST", groupsFull))
        write({4512000, "Архив. Документы на начисления/ удержания. ", {24}}, row);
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
        m.Sections.push_back({.Code = s.Code,
                              .Opener = s.Opener,
                              .Open = s.Code == 4203 ? TSectionOpener([](const TSectionRequest& R) { ShowSeasonList(R.Code); })
                                                     : SalarySectionOpener(s.Code),
                              .OpenerCaption = s.Caption,
                              .Condition = s.Condition,
                              .ConditionOffText = conditionOffText(s.Condition),
                              .KeepWhenOff = !conditionOffText(s.Condition).empty(),
                              // A section a setting holds back keeps its
                              // place in the tree (and so on the salary
                              // page), where it names the setting.
                              .Rights = {.Parent = s.Parent,
                                         .Caption = s.Caption,
                                         .Operations = s.Operations,
                                         .Condition = conditionOffText(s.Condition).empty() ? s.Condition
                                                                                          : "SalaryGroup"}});
        if (!s.Ranged) continue;
        // The lists of one division or group exist only in a tree built
        // with the salary section; the orders' and the staff's lists also
        // need their services.
        const std::string condition = std::string(s.Condition) == "SalaryGroup" ? "" : s.Condition;
        m.Sections.push_back({.Code = s.Code * 1000 + 1,
                              .CodeTo = s.Code * 1000 + 999,
                              .Opener = s.Opener,
                              .Open = SalarySectionOpener(s.Code),
                              .OpenerCaption = s.Caption,
                              .Condition = condition,
                              .ConditionOffText = conditionOffText(condition),
                              .KeepWhenOff = !conditionOffText(condition).empty()});
    }
    // The lists of each division and group in the rights tree.
    m.DataSections.push_back({.Name = "Управление персоналом: подразделения и группы начислений",
                              .Order = 90,
                              .Condition = "SalaryGroup",
                              .Build = buildSalaryFamilies});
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
