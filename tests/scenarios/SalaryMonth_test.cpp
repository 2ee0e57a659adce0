// A month of salary, as the administrator and the accountant go through it
// from an empty home at the program's windows: the salary section's
// references and starter set installed from the designer of additional
// references, the salary settings opened from the salary page of the menu
// and the card index kept through personnel orders.
//
// Every step goes through the windows the main menu opens; the database is
// read only to check what the windows wrote.

#include "scenarios/ScenarioSteps.h"

#include <set>
#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/Form.h"
#include "references/AnyTableDetail.h"
#include "salary/accounts/forms/IODocument.h"
#include "salary/accounts/forms/IODocumentList.h"
#include "salary/accounts/forms/PersonalAccount.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/accounts/forms/PersonalAccountList.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "salary/accounts/timesheet/WorkTimeSheet.h"
#include "salary/accounts/timesheet/WorkTimeSheetByDayForm.h"
#include "bookkeeping/forms/FrmBuhOper.h"
#include "bookkeeping/forms/PlanSetting.h"
#include "references/AnyTableKart.h"
#include "references/CommonSprListForm.h"
#include "references/AnyTableList.h"
#include "references/DesignerWindow.h"
#include "references/ReferenceSetRun.h"
#include "references/ShopAnyTableSprCreate.h"
#include "shell/MainForm.h"
#include "shell/ProgramStart.h"
#include "shell/SectionDispatcher.h"
#include "shell/PageMenu.h"
#include "shell/qt/TextFitWalk.h"
#include "support/TempDir.h"
#include "core/report/Preview.h"
#include "platform/ui/FileDialog.h"
#include "support/ReportPages.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/SettingsEditor.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {
// Its own names: the scenarios share one program and its unity batches.
namespace salary_month {

using namespace qx::test::scenario;

// The month's figures after the bonus: the salary (the rate of 42 000 for
// 20 of the schedule's 21 days), the bonus typed into its document, the
// income tax of 13 % on both, what is left to pay.
constexpr int kSalary = 40000;
// Иванов's working days of March on his time sheet (one less than his
// schedule's 21, as typed into the sheet).
constexpr int kWorkDays = 20;
// Иванов's working days on the sheet kept by days: the schedule's 21 less the
// two days of sick leave.
constexpr int kSheetWorkDays = 19;
constexpr int kBonus = 5000;
constexpr int kAccrued = kSalary + kBonus;
constexpr int kWithheld = kAccrued * 13 / 100;
constexpr int kToPay = kAccrued - kWithheld;
constexpr const char* kBonusCode = "4";
// The accounts the month is posted to: costs, the income tax, the pay.
constexpr const char* kCostAccount = "26";
constexpr const char* kTaxAccount = "68";
constexpr const char* kPayAccount = "70";

// An employee as typed into the list of employees and hired into the
// division as an accountant on salary and the five-day week from the first
// of March.
struct TPerson {
    const char* Surname;
    const char* Name;
    const char* Patronymic;
    const char* Birthday;
    const char* TNum;
    const char* Rate;
    std::string Fio() const { return std::string(Surname) + " " + Name + " " + Patronymic; }
};
const TPerson kIvanov{"Иванов", "Иван", "Иванович", "01.05.1980", "1", "42000"};
const TPerson kPetrov{"Петров", "Петр", "Петрович", "12.09.1985", "2", "36000"};

class SalaryMonth : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<CheckingPresenter>();
        presenter->picturePrefix = "salary_";
        checker = std::make_unique<qx::test::fits::FitChecker>(*presenter);
        presenter->checker = checker.get();
        app().setMode(InteractionMode::Scripted);
        qx::modules::InstallModuleWindowHooks(true);
        InstallAppExceptionHandler();
        boxes.install();
    }
    void TearDown() override {
        // Every window of the route passed the screen checks.
        qx::test::fits::expectEveryWindowPassed(*checker);
        if (TfrmMain* f = main.get()) {
            f->close();
            if ((f = main.get())) f->free();
        }
        app().reset();
        presenter->checker = nullptr;
        presenter.reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    // The first start makes the enterprise.
    void firstStart() {
        responder()
            .whenShown("TUserPasswordDlg")
            .type("ADMIN")
            .key(vk::Return)
            .type("первый-1")
            .key(vk::Return)
            .type("первый-1")
            .key(vk::Return);
        responder().whenShown("frmSetDateActual").key(vk::Return);
        HomeDir = (dir.path() / "дом").string();
        main = app().createForm<TfrmMain>("frmMain");
        main->RunMode = TRunMode::Desktop;
        app().setMainForm(main.get());
        main->show();
        ASSERT_EQ(main->StartResult, TStartResult::Started) << main->FailureText << "\n" << text(boxes.take());
        boxes.take();
    }
    // The salary section's references from the designer's item, every row
    // as the dialog proposes it, Ok: the lines of its closing message.
    std::vector<std::string> installSalary() { return installSalarySection(*main); }
    // The codes of the items of a page of the page menu.
    std::vector<int> pageCodes(const std::string& Page) {
        std::vector<int> codes;
        for (TabSheet* p : main->menuPages->pages()) {
            auto* page = dynamic_cast<TcsTabSheet*>(p);
            if (!page || page->caption() != Page) continue;
            for (ToolButton* section : page->Sections())
                if (PopupMenu* m = section->dropdownMenu())
                    for (MenuItem* item : m->items().items()) codes.push_back(SectionCodeFromName(item->name()));
        }
        return codes;
    }
    bool hasPage(const std::string& Page) {
        for (TabSheet* p : main->menuPages->pages())
            if (p->caption() == Page) return true;
        return false;
    }

    // A record typed into a reference list opened from the references'
    // page: its name, whatever else Fill does on the card, Ok.
    void typeRecord(const std::string& Item, const std::string& Name, std::function<void(Form&)> Fill = {}) {
        responder().whenShown("TfrmAnyTableSprKart").action([Name, Fill](Form& f) {
            auto* n = dynamic_cast<Control*>(findControl(f, "E_NAME"));
            ASSERT_TRUE(n) << dumpForm(f);
            if (findControl(f, "E_CODE")) clickInto("E_CODE")(f);
            clickInto("E_NAME")(f);
            n->setText(Name);
            if (Fill) Fill(f);
            clickOn("BtnOk1")(f);
        });
        ASSERT_TRUE(clickSectionItem(*main, "Справочники", std::nullopt, Item, true)) << pageMenuText(*main);
        auto* list = openForm<TfrmAnyTableSprList>();
        ASSERT_TRUE(list) << text(boxes.take());
        clickShown(list->btnInsert);
        list->close();
        EXPECT_EQ(responder().pendingScripts(), 0u) << Item;
        EXPECT_EQ(text(boxes.take()), "") << Item;
    }

    // A reference field filled from its list: F2 on its code, the row of
    // Value in the list's grid, Enter.
    static void pickF2(Form& f, const std::string& Panel, const std::string& Field, const std::string& Value) {
        auto* p = dynamic_cast<TcsPanelCode*>(findControl(f, Panel));
        ASSERT_TRUE(p) << Panel << "\n" << dumpForm(f);
        responder().whenShown("TcsFormSpr").action([Field, Value](Form& list) {
            downTo(list, dynamic_cast<DataGrid&>(*findControl(list, "grid")), Field, Value);
        }).key(vk::Return);
        ASSERT_TRUE(f.setActiveControl(p->CodeEdit()));
        f.pressKey(vk::F2);
    }
    // A field typed: entered, its text set.
    static void typeInto(Form& f, const std::string& Name, const std::string& Value) {
        Control* c = findControl(f, Name);
        ASSERT_TRUE(c) << Name << "\n" << dumpForm(f);
        clickInto(Name)(f);
        c->setText(Value);
    }

    static std::string setting(const std::string& Section, const std::string& Key) {
        return Trim(SelectOneValue(MainConnectionName,
                                   "SELECT VarValue FROM CommonSetting WHERE Section = :S AND VarName = :K",
                                   {{"S", qx::db::Value(Section)}, {"K", qx::db::Value(Key)}})
                        .asString());
    }

    // The card of a new employee in "Список сотрудников": the code comes
    // when its field is entered, then the name's parts, the birthday, the sex.
    static void typeEmployee(Form& f, const TPerson& P);
    // The card of a hire order: the number proposed when its field is
    // entered, the date, the kind; on the page of the hire one row for the
    // employee. RowsTyped: the rows the page holds before Ok.
    static void typeHireOrder(Form& f, const TPerson& P, int& RowsTyped);
    // One more employee hired as the shared set-up hires Иванов: typed into
    // "Список сотрудников", the hire order typed into "Реестр кадровых
    // приказов" and posted there with Ctrl+Enter; the card index gets the card.
    void hireAnother(const TPerson& P);

    // What the shared set-up leaves: the open period of March, the posted
    // hire order of Иванов, the firm of his division.
    struct TMarch {
        int Season = 0;
        TSelectedRows Hire;
        int Firm = 0;
    };
    // From an empty home to Иванов hired into an open March: the salary
    // section installed and set up, the period opened, the employee typed,
    // his hire order posted into the card index.
    void hireIntoOpenMarch(TMarch& Out);

    // March laid out day by day from the list of days off: the weekends of
    // "Пятидневка" marked, its weekdays made work days.
    void layOutMarchByDays();

    qx::test::TempDir dir{"quaxel-salary-month"};
    std::unique_ptr<CheckingPresenter> presenter;
    std::unique_ptr<qx::test::fits::FitChecker> checker;
    Boxes boxes;
    Watch<TfrmMain> main;
};

bool holds(const std::vector<std::string>& Lines, const std::string& Line) {
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

void SalaryMonth::layOutMarchByDays() {
    // "Редактирование развернутых графиков по дням" (Ctrl+Ins) of the list
    // of days off asks the period and opens the schedules by days.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список выходных и праздничных дней", true))
        << pageMenuText(*main);
    auto* days = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(days) << text(boxes.take());
    responder()
        .whenShown("frmGetPeriod")
        .action([](Form& f) { dynamic_cast<Edit*>(f.activeControl())->setText("01.03.2024"); })
        .key(vk::Return)
        .action([](Form& f) { dynamic_cast<Edit*>(f.activeControl())->setText("31.03.2024"); })
        .key(vk::Return)
        .key(vk::Return);
    days->setActiveControl(days->grd);
    days->pressKey(vk::Insert, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    // The window of the schedules by days, found by its class.
    const auto scheduleWindow = [] {
        Form* found = nullptr;
        for (Form* f : app().openForms())
            if (f->className() == "TfrmWTNormContentsByDay") found = f;
        return found;
    };
    Form* schedule = scheduleWindow();
    ASSERT_TRUE(schedule) << text(boxes.take());
    auto* grid = dynamic_cast<DataGrid*>(findControl(*schedule, "grd"));
    ASSERT_TRUE(grid && grid->popupMenu()) << dumpForm(*schedule);
    EXPECT_EQ(grid->dataSet()->recordCount(), 31);
    // Right to the column of "Пятидневка".
    for (int i = 0; i < 5 && grid->selectedColumn()->title() != "Пятидневка"; ++i) schedule->pressKey(vk::Right);
    ASSERT_EQ(grid->selectedColumn()->title(), "Пятидневка");
    clickPopup(*grid->popupMenu(), "Сформировать выходные дни (сб,вс)");
    clickPopup(*grid->popupMenu(), "Отметить будние дни как рабочие");
    clickOn("BtnOk1")(*schedule);
    EXPECT_FALSE(scheduleWindow());
    EXPECT_EQ(text(boxes.take()), "");
    days->close();
}

void SalaryMonth::typeEmployee(Form& f, const TPerson& P) {
    clickInto("E_CODE")(f);
    for (const auto& [name, value] : {std::pair{"E_SURNAME", P.Surname}, std::pair{"E_NAME", P.Name},
                                      std::pair{"E_PATRONYMIC", P.Patronymic}, std::pair{"D_BIRTHDAY", P.Birthday}}) {
        clickInto(name)(f);
        findControl(f, name)->setText(value);
    }
    auto* sex = dynamic_cast<ComboBox*>(findControl(f, "B_SEX"));
    ASSERT_TRUE(sex) << dumpForm(f);
    pick(f, *sex, "М");
    clickOn("BtnOk1")(f);
}

void SalaryMonth::typeHireOrder(Form& f, const TPerson& P, int& RowsTyped) {
    clickInto("E_NDOC")(f);
    typeInto(f, "D_DATEDOC", "01.03.2024");
    auto* kind = dynamic_cast<ComboBox*>(findControl(f, "B_ORDERTYPE"));
    ASSERT_TRUE(kind) << dumpForm(f);
    pick(f, *kind, "Прием на работу");
    auto* rows = dynamic_cast<TShopAnyTableListingPanel*>(findControl(f, "P_PERSONALORDER1"));
    ASSERT_TRUE(rows) << dumpForm(f);
    responder().whenShown("TfrmAnyTableSprKart").action([&P](Form& row) {
        pickF2(row, "P_IDEMPLOYEE", "FIO", P.Fio());
        typeInto(row, "E_TNUM", P.TNum);
        typeInto(row, "D_ACTIONDATE", "01.03.2024");
        pickF2(row, "P_IDDIVISION", "NAME", "Администрация");
        pickF2(row, "P_IDPOST", "NAME", "Бухгалтер");
        pickF2(row, "P_IDWORKERSTATUS", "NAME", "Основное место работы");
        pickF2(row, "P_IDPAYCATEGORY", "NAME", "Оклад");
        pickF2(row, "P_IDWTNORM", "NAME", "Пятидневка");
        typeInto(row, "N_SUMMARATE", P.Rate);
        clickInto("E_TNUM")(row);
        clickOn("BtnOk1")(row);
    });
    clickShown(rows->Navigator->Buttons(nbInsert1));
    RowsTyped = rows->LocalRowCount();
    clickOn("BtnOk1")(f);
}

void SalaryMonth::hireAnother(const TPerson& P) {
    const qx::db::Value fio(P.Fio());
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список сотрудников", true))
        << pageMenuText(*main);
    auto* employees = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(employees) << text(boxes.take());
    responder().whenShown("TfrmAnyTableSprKart").action([&P](Form& f) { typeEmployee(f, P); });
    clickShown(employees->btnInsert);
    employees->close();
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM sl_EmployeeList WHERE FIO = :F", {{"F", fio}})
                  .asInt64(),
              1);

    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Реестр кадровых приказов", true))
        << pageMenuText(*main);
    auto* register_ = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(register_) << text(boxes.take());
    int rowsTyped = -1;
    responder().whenShown("TfrmAnyTableSprKart").action([&P, &rowsTyped](Form& f) { typeHireOrder(f, P, rowsTyped); });
    clickShown(register_->btnInsert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(rowsTyped, 1);
    const qx::db::Value order = SelectOneValue(MainConnectionName, "SELECT MAX(Id) FROM sl_PersonalOrderList");
    ASSERT_TRUE(register_->qSpr.locate(register_->Model.Def.FieldPrefix + "ID", order));
    clickInto(register_->grd->name())(*register_);
    register_->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM sl_PersonalOrderList WHERE Id = :Id", {{"Id", order}})
                  .asInt64(),
              1);
    register_->close();
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT COUNT(*) FROM sl_EmployeeKart k JOIN sl_EmployeeList e ON e.Id = k.IdEmployee "
                             "WHERE e.FIO = :F AND k.TNum = :T",
                             {{"F", fio}, {"T", qx::db::Value(std::string(P.TNum))}})
                  .asInt64(),
              1);
}

// The steps both salary months share, up to Иванов hired into an open
// March.
void SalaryMonth::hireIntoOpenMarch(TMarch& Out) {
    // 1. The first start makes the enterprise; there is no salary page yet.
    firstStart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(hasPage("Управление персоналом")) << pageMenuText(*main);

    // 2. The salary section's references from the designer's item; the
    // closing message names the starter items.
    const std::vector<std::string> report = installSalary();
    EXPECT_TRUE(holds(report, "Добавлен справочник: Должности")) << text(report);
    for (const char* item : {"Начальные данные: Вид начисления <Оклад>",
                             "Начальные данные: Вид удержания <Налог на доходы физических лиц>",
                             "Начальные данные: Статус сотрудника <Основное место работы>",
                             "Начальные данные: График работы <Пятидневка> (8 часов)",
                             "Начальные данные: раздел печатных форм <Зарплата. Лицевой счет>"})
        EXPECT_TRUE(holds(report, item)) << item << "\n" << text(report);
    for (const std::string& line : report) EXPECT_FALSE(line.starts_with("Ошибка")) << line;
    boxes.take();

    // 3. The register of personnel orders stands on the salary page from the
    // start; while the orders are off it says which setting switches them
    // on. "Общие параметры системы "Управление персоналом"" from the salary
    // page: the card index is kept through personnel orders.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Реестр кадровых приказов", true))
        << pageMenuText(*main);
    EXPECT_FALSE(openForm<TfrmAnyTableSprList>());
    {
        const std::string told = text(boxes.take());
        EXPECT_NE(told.find("Кадровые приказы не ведутся"), std::string::npos) << told;
        EXPECT_NE(told.find("раздел \"КАДРОВЫЕ ПРИКАЗЫ\", параметр \"Ведение картотеки через кадровые приказы\""), std::string::npos) << told;
        // The list of the sections ("quaxel --sections") says the same.
        const std::vector<std::string> sections = SectionsReport();
        const auto line = std::find_if(sections.begin(), sections.end(),
                                       [](const std::string& l) { return l.starts_with("4504\t"); });
        ASSERT_NE(line, sections.end());
        EXPECT_NE(line->find("пункт стоит на месте и говорит: " + told.substr(0, told.size() - 1)), std::string::npos)
            << *line;
    }
    responder()
        .whenShown("TfrmModifySettingKart")
        .action([](Form& f) {
            auto* choice = dynamic_cast<ComboBox*>(findControl(f, "ValueEditor"));
            ASSERT_TRUE(choice) << dumpForm(f);
            pick(f, *choice, "Приказы разрешены к использованию");
        })
        .action(clickOn("BtnOk1"));
    responder().whenShown("TfrmModifySetting").action([](Form& f) {
        auto& editor = static_cast<TfrmModifySetting&>(f);
        downTo(f, *editor.grdSection, "SECTION", "КАДРОВЫЕ ПРИКАЗЫ");
        downTo(f, *editor.grdSetting, "VARNAME", "USEORDERS");
        f.pressKey(vk::F4);
        f.pressKey(vk::Escape);
    });
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt,
                                 "Общие параметры системы \"Управление персоналом\"", true))
        << pageMenuText(*main);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(setting("КАДРОВЫЕ ПРИКАЗЫ", "USEORDERS"), "1");

    // 4. With the orders switched on, the page offers their registers: the
    // register of personnel orders opens with its commands.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Реестр кадровых приказов", true))
        << pageMenuText(*main);
    auto* orders = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(orders) << text(boxes.take());
    EXPECT_EQ(orders->itemEnter->caption(), "Просмотр документа");
    EXPECT_TRUE(orders->itemStatus && orders->itemStatus->visible());
    const bool batchDelete = std::any_of(orders->CommandItems.begin(), orders->CommandItems.end(),
                                         [](MenuItem* i) { return i->caption() == "Пакетное удаление документов"; });
    EXPECT_TRUE(batchDelete);
    EXPECT_EQ(text(boxes.take()), "");
    orders->close();

    // 5. The post and the pay category typed into their lists
    // opened from the references' page; the pay category asks for a salary.
    typeRecord("Справочник. Должности.", "Бухгалтер");
    typeRecord("Справочник. Категории оплаты.", "Оклад", [](Form& f) {
        auto* salaryAsked = dynamic_cast<CheckBox*>(findControl(f, "CHB_ISINPUTSUMMARATE"));
        ASSERT_TRUE(salaryAsked) << dumpForm(f);
        if (!salaryAsked->checked()) tick(f, *salaryAsked);
    });
    for (const auto& [table, name] : {std::pair{"sl_PostList", "Бухгалтер"}, std::pair{"sl_PayCategoryList", "Оклад"}})
        EXPECT_EQ(SelectOneValue(MainConnectionName, std::string("SELECT COUNT(*) FROM ") + table + " WHERE Name = :N",
                                 {{"N", qx::db::Value(std::string(name))}})
                      .asInt64(),
                  1)
            << table;

    // 6. The register of the pay periods from the salary page: March 2024 of
    // every division added in its card, then opened after the dialog's notes.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список периодов расчета зарплаты", true))
        << pageMenuText(*main);
    auto* periods = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(periods) << text(boxes.take());
    responder().whenShown("TfrmAnyTableSprKart").action([](Form& f) {
        auto* begin = dynamic_cast<Control*>(findControl(f, "D_DATEBEGIN"));
        auto* end = dynamic_cast<Control*>(findControl(f, "D_DATEEND"));
        ASSERT_TRUE(begin && end) << dumpForm(f);
        clickInto("D_DATEBEGIN")(f);
        begin->setText("01.03.2024");
        clickInto("D_DATEEND")(f);
        end->setText("31.03.2024");
        clickOn("BtnOk1")(f);
    });
    clickShown(periods->btnInsert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    const int season = int(SelectOneValue(MainConnectionName, "SELECT MAX(Id) FROM sl_SeasonList").asInt64());
    ASSERT_GT(season, 0);
    // The card names the period by its month.
    EXPECT_EQ(Trim(SelectOneValue(MainConnectionName, "SELECT Name FROM sl_SeasonList WHERE Id = :Id",
                                  {{"Id", qx::db::Value(season)}})
                       .asString()),
              "2024.03 (Март 2024)");
    ASSERT_TRUE(periods->qSpr.locate(periods->Model.Def.FieldPrefix + "ID", qx::db::Value(season)));
    // "Графики рабочего времени": the five-day week of March, 21 days and
    // 168 hours.
    responder().whenShown("TfrmAnyTableSprList").action([](Form& f) {
        auto& norms = dynamic_cast<TfrmAnyTableSprList&>(f);
        responder().whenShown("TfrmAnyTableSprKart").action([](Form& k) {
            auto* schedule = dynamic_cast<TcsPanelCode*>(findControl(k, "P_IDWTNORM"));
            ASSERT_TRUE(schedule) << dumpForm(k);
            responder().whenShown("TcsFormSpr").action([](Form& list) {
                downTo(list, dynamic_cast<DataGrid&>(*findControl(list, "grid")), "NAME", "Пятидневка");
            }).key(vk::Return);
            ASSERT_TRUE(k.setActiveControl(schedule->CodeEdit()));
            k.pressKey(vk::F2);
            for (const auto& [name, value] : {std::pair{"N_QDAYS", "21"}, std::pair{"N_QHOURS", "168"},
                                              std::pair{"D_DATEFIRST", "01.03.2024"},
                                              std::pair{"D_DATELAST", "29.03.2024"}}) {
                Control* c = findControl(k, name);
                ASSERT_TRUE(c) << name << "\n" << dumpForm(k);
                ASSERT_TRUE(k.setActiveControl(c));
                c->setText(value);
            }
            // Leaving the last date takes it.
            ASSERT_TRUE(k.setActiveControl(schedule->CodeEdit()));
            clickOn("BtnOk1")(k);
        });
        clickShown(norms.btnInsert);
        norms.close();
    });
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F2, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows norm = SelectRows(MainConnectionName,
                                          "SELECT c.QDays, c.QHours FROM sl_WTNormContents c JOIN sl_WTNormList n ON "
                                          "n.Id = c.IdWTNorm WHERE c.IdSeason = :S AND n.Name = 'Пятидневка'",
                                          {{"S", qx::db::Value(season)}});
    ASSERT_EQ(norm.Rows.size(), 1u);
    EXPECT_EQ(norm.Rows[0][0].toMoney(), Currency(21));
    EXPECT_EQ(norm.Rows[0][1].toMoney(), Currency(168));

    std::vector<std::string> notes;
    responder().whenShown("TfrmCloseSeasonWarning").action([&notes](Form& f) {
        auto* memo = dynamic_cast<Memo*>(findControl(f, "mem"));
        ASSERT_TRUE(memo) << dumpForm(f);
        notes = memo->lines();
    }).key(vk::Return, shift::Ctrl);
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F3, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0], "В процессе открытия периода будут произведены следующие действия:") << text(notes);
    EXPECT_TRUE(holds(boxes.take(), "Период открыт !!!"));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SeasonState FROM sl_SeasonList WHERE Id = :Id",
                             {{"Id", qx::db::Value(season)}})
                  .asInt64(),
              1);

    // 7. The payroll of the open period: its progress window, no error
    // window; with nobody's account in the period yet it says where the
    // accounts come from.
    boxes.take();
    periods->pressKey(vk::F10, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    {
        const std::string told = text(boxes.take());
        EXPECT_EQ(told.rfind("В периоде 2024.03 (Март 2024) нет лицевых счетов: рассчитывать некого.", 0), 0u) << told;
        EXPECT_NE(told.find("\"Добавление отсутствующих карточек сотрудников\""), std::string::npos) << told;
    }
    // Ctrl+F4: the personal accounts of the period, none yet.
    periods->pressKey(vk::F4, shift::Ctrl);
    Form* accountList = nullptr;
    for (Form* f : app().openForms())
        if (f->className() == "TfrmPersonalAccountList") accountList = f;
    ASSERT_TRUE(accountList) << text(boxes.take());
    EXPECT_EQ(accountList->caption(), "Лицевые счета за период 2024.03 (Март 2024)");
    // The card's account fields pick from the chart of accounts the salary
    // set registered: the list opens without a box.
    EXPECT_EQ(text(boxes.take()), "");
    accountList->close();
    periods->close();

    // 8. An employee typed into "Список сотрудников" opened from the salary
    // page: the card's code comes when the field is entered, the full name
    // from its parts.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список сотрудников", true))
        << pageMenuText(*main);
    auto* employees = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(employees) << text(boxes.take());
    responder().whenShown("TfrmAnyTableSprKart").action([](Form& f) {
        // The family status's field and its pick button stand within the card.
        Control* family = findControl(f, "P_IDFAMILYSTATUS");
        ASSERT_TRUE(family) << dumpForm(f);
        EXPECT_LE(family->left() + family->width(), family->parent()->width()) << dumpForm(f);
        typeEmployee(f, kIvanov);
    });
    clickShown(employees->btnInsert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows person = SelectRows(MainConnectionName, "SELECT FIO, Code, Sex FROM sl_EmployeeList");
    ASSERT_EQ(person.Rows.size(), 1u);
    EXPECT_EQ(Trim(person.Rows[0][0].asString()), "Иванов Иван Иванович");
    EXPECT_FALSE(Trim(person.Rows[0][1].asString()).empty());
    EXPECT_EQ(Trim(person.Rows[0][2].asString()), "М");
    EXPECT_EQ(employees->qSpr.recordCount(), 1);

    // 9. Ctrl+E on the employee's row opens the length of service; Ins types
    // a period into the input form, which shows its current experience, and
    // the total counts it.
    std::string total, afterInsert, experienceText;
    // A script error of the input form comes as an info memo.
    std::vector<std::string> memos;
    const InfoMemoPresenter shownBefore = SetInfoMemoPresenter(
        [&memos](const std::vector<std::string>& Lines, const std::string&) { memos.push_back(text(Lines)); });
    responder().whenShown("TfrmExperienceByEmployee").action([&](Form& w) {
        auto* label = dynamic_cast<Label*>(findControl(w, "lblExperience"));
        ASSERT_TRUE(label) << dumpForm(w);
        total = label->caption();
        responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
            for (const auto& [name, value] : {std::pair{"D_DATEBEGIN", "01.01.2020"}, std::pair{"D_DATEEND", "31.12.2023"}}) {
                clickInto(name)(f);
                findControl(f, name)->setText(value);
            }
            clickInto("D_DATEBEGIN")(f);
            if (Control* shown = findControl(f, "E_EXPERIENCEVALUE")) experienceText = shown->text();
            clickOn("BtnOk1")(f);
        });
        w.pressKey(vk::Insert);
        afterInsert = label->caption();
        clickOn("BtnOk")(w);
    });
    clickInto(employees->grd->name())(*employees);
    employees->pressKey('E', shift::Ctrl);
    SetInfoMemoPresenter(shownBefore);
    EXPECT_EQ(memos, std::vector<std::string>{});
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(total, "Стаж: 0 г. 0 мес. 0 дн.");
    // 3 years 11 months 30 days, the 30 days folded into a month.
    EXPECT_EQ(afterInsert, "Стаж: 4 г. 0 мес. 0 дн.");
    EXPECT_EQ(experienceText, "4 года");
    employees->close();

    // 10. The pay category "Оклад" opened for editing from its list: with the
    // standing accruals made from the pay category (the settings' default),
    // its card offers the page of its standing accruals and their list.
    bool standingShown = false;
    responder().whenShown("TfrmAnyTableSprKart").action([&standingShown](Form& f) {
        auto& card = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* pages = card.Controls ? card.Controls->PageControl : nullptr;
        ASSERT_TRUE(pages && pages->pageCount() == 2) << dumpForm(f);
        TabSheet* standing = pages->pages()[1];
        EXPECT_EQ(standing->caption(), "Список постоянных начисления/удержания");
        standingShown = standing->tabVisible();
        ASSERT_TRUE(pages->setActivePage(standing));
        EXPECT_TRUE(dynamic_cast<TcsListIdGrid*>(findControl(f, "G_CONSTIOLIST"))) << dumpForm(f);
        clickOn("BtnCancel1")(f);
    });
    ASSERT_TRUE(clickSectionItem(*main, "Справочники", std::nullopt, "Справочник. Категории оплаты.", true))
        << pageMenuText(*main);
    auto* categories = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(categories) << text(boxes.take());
    clickShown(categories->btnEdit);
    categories->close();
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_TRUE(standingShown);

    // 11. The enterprise's own firm, which the divisions belong to: the
    // analytic reference "Субъекты хозяйствования" with its code and name,
    // named in "Общие параметры системы" as the reference of the business
    // subjects; the salary section's references formed again so that their
    // links follow it; the firm typed into it.
    openSection(*main, "Настройка", "Аналитические справочники");
    auto* kinds = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(kinds) << text(boxes.take());
    clickPopup(*kinds->SprPopup1, "Добавить");
    clickInto("edtName")(*kinds);
    kinds->typeText("Субъекты хозяйствования");
    clickOn("BtnOk1")(*kinds);
    EXPECT_EQ(text(boxes.take()), "");
    downTo(*kinds, *kinds->grdSpr, "NAME", "Субъекты хозяйствования");
    addCodeAndNameFields(*kinds->FieldsPopup);
    EXPECT_EQ(text(boxes.take()), "");
    kinds->close();
    const int owners = int(SelectOneValue(MainConnectionName,
                                          "SELECT Id FROM DefineSpr WHERE Name = 'Субъекты хозяйствования'")
                               .asInt64());
    ASSERT_GT(owners, 0);
    responder()
        .whenShown("TfrmModifySettingKart")
        .action([](Form& f) {
            auto* kind = dynamic_cast<TcsPanelCode*>(findControl(f, "ValueEditor"));
            ASSERT_TRUE(kind) << dumpForm(f);
            responder().whenShown("TcsFormSpr").action([](Form& list) {
                downTo(list, dynamic_cast<DataGrid&>(*findControl(list, "grid")), "NAME", "Субъекты хозяйствования");
            }).key(vk::Return);
            ASSERT_TRUE(f.setActiveControl(kind->CodeEdit()));
            f.pressKey(vk::F2);
        })
        .action(clickOn("BtnOk1"));
    responder().whenShown("TfrmModifySetting").action([](Form& f) {
        auto& editor = static_cast<TfrmModifySetting&>(f);
        downTo(f, *editor.grdSection, "SECTION", "ОСНОВНАЯ_НАСТРОЙКА");
        downTo(f, *editor.grdSetting, "VARNAME", "IDTYPESPROFOWNERS");
        f.pressKey(vk::F4);
        f.pressKey(vk::Escape);
    });
    openSection(*main, "Настройка", "Общие параметры системы");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(setting("ОСНОВНАЯ_НАСТРОЙКА", "IDTYPESPROFOWNERS"), std::to_string(owners));
    const std::vector<std::string> again = installSalary();
    EXPECT_TRUE(holds(again, "Изменен справочник: Структурные подразделения")) << text(again);
    for (const std::string& line : again) EXPECT_FALSE(line.starts_with("Ошибка")) << line;
    // The check of the fields after the run is all the run shows besides.
    const std::vector<std::string> afterRun = boxes.take();
    EXPECT_TRUE(afterRun.empty() || (afterRun.size() == 1 && afterRun[0] == "Тест закончен. Ошибок не найдено"))
        << text(afterRun);
    openSection(*main, "Справочники", "Аналитические справочники");
    auto* analytic = openForm<TfrmCommonSprList>();
    ASSERT_TRUE(analytic) << text(boxes.take());
    downTo(*analytic, *analytic->grdKinds, "NAME", "Субъекты хозяйствования");
    responder()
        .whenShown("TfrmSprKart")
        .action(clickInto("E_CODE"))
        .type("01")
        .action(clickInto("E_NAME"))
        .type("ООО \"Ромашка\"")
        .action(clickOn("BtnOk1"));
    ASSERT_TRUE(analytic->setActiveControl(analytic->grd));
    clickShown(analytic->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    analytic->close();
    const int firm = int(SelectOneValue(MainConnectionName, "SELECT Id FROM CommonSpr WHERE Id_Type = :T",
                                        {{"T", qx::db::Value(owners)}})
                             .asInt64());
    ASSERT_GT(firm, 0);

    // 12. The division "Администрация" of that firm typed into its list: the
    // firm chosen in the card's list of the business subjects.
    typeRecord("Справочник. Структурные подразделения.", "Администрация", [](Form& f) {
        auto* firmPanel = dynamic_cast<TcsPanelCode*>(findControl(f, "P_IDFIRM"));
        ASSERT_TRUE(firmPanel) << dumpForm(f);
        responder().whenShown("TcsFormSpr").action([](Form& list) {
            downTo(list, dynamic_cast<DataGrid&>(*findControl(list, "grid")), "NAME", "ООО \"Ромашка\"");
        }).key(vk::Return);
        ASSERT_TRUE(f.setActiveControl(firmPanel->CodeEdit()));
        f.pressKey(vk::F2);
    });
    const TSelectedRows division = SelectRows(MainConnectionName, "SELECT IdFirm, Code FROM sl_DivisionList WHERE Name = 'Администрация'");
    ASSERT_EQ(division.Rows.size(), 1u);
    EXPECT_EQ(division.Rows[0][0].asInt64(), firm);
    EXPECT_FALSE(Trim(division.Rows[0][1].asString()).empty());

    // 13. A hire order typed into its card from "Реестр кадровых приказов":
    // the number proposed when its field is entered, the date, the kind; on
    // the page of the hire one row for the employee with personnel number 1
    // in the division as an accountant on salary and the five-day week from
    // the first of the month. The register lists it as a draft.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Реестр кадровых приказов", true))
        << pageMenuText(*main);
    auto* register_ = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(register_) << text(boxes.take());
    int rowsTyped = -1;
    responder().whenShown("TfrmAnyTableSprKart").action([&rowsTyped](Form& f) { typeHireOrder(f, kIvanov, rowsTyped); });
    clickShown(register_->btnInsert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(rowsTyped, 1);
    const TSelectedRows hire = SelectRows(MainConnectionName, "SELECT Id, OrderType, Status, DateDoc FROM sl_PersonalOrderList");
    ASSERT_EQ(hire.Rows.size(), 1u);
    EXPECT_EQ(hire.Rows[0][1].asInt64(), 1);
    EXPECT_EQ(hire.Rows[0][2].asInt64(), 0);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", hire.Rows[0][3].asDateTime()), "01.03.2024");
    const TSelectedRows hireRow = SelectRows(
        MainConnectionName,
        "SELECT e.FIO, r.TNum, d.Name, p.Name, w.Name, c.Name, r.SummaRate, r.ActionDate FROM sl_PersonalOrder r "
        "JOIN sl_EmployeeList e ON e.Id = r.IdEmployee JOIN sl_DivisionList d ON d.Id = r.IdDivision "
        "JOIN sl_PostList p ON p.Id = r.IdPost JOIN sl_WorkerStatusList w ON w.Id = r.IdWorkerStatus "
        "JOIN sl_PayCategoryList c ON c.Id = r.IdPayCategory WHERE r.IdDoc = :D",
        {{"D", hire.Rows[0][0]}});
    ASSERT_EQ(hireRow.Rows.size(), 1u);
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) names.push_back(Trim(hireRow.Rows[0][i].asString()));
    EXPECT_EQ(names, (std::vector<std::string>{"Иванов Иван Иванович", "1", "Администрация", "Бухгалтер",
                                               "Основное место работы", "Оклад"}));
    EXPECT_EQ(hireRow.Rows[0][6].toMoney(), Currency(42000));
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", hireRow.Rows[0][7].asDateTime()), "01.03.2024");
    ASSERT_TRUE(register_->qSpr.locate(register_->Model.Def.FieldPrefix + "ID", hire.Rows[0][0]));
    EXPECT_EQ(register_->qSpr.recordCount(), 1);
    const qx::db::Field* shownStatus = register_->qSpr.findField(register_->Model.Def.FieldPrefix + "STATUS");
    ASSERT_TRUE(shownStatus);
    EXPECT_EQ(shownStatus->asInteger(), 0);
    register_->close();

    // 14. The accrual "Оклад" opened for editing from its list: its account
    // fields pick from the chart of accounts, without an error box or a
    // script error.
    {
        std::vector<std::string> memos;
        const InfoMemoPresenter shownBefore = SetInfoMemoPresenter(
            [&memos](const std::vector<std::string>& Lines, const std::string&) { memos.push_back(text(Lines)); });
        std::string accountTable;
        responder().whenShown("TfrmAnyTableSprKart").action([&accountTable](Form& f) {
            auto* account = dynamic_cast<TcsPanelCode*>(findControl(f, "P_IDBUHSCHET"));
            ASSERT_TRUE(account) << dumpForm(f);
            accountTable = account->TableName;
            clickOn("BtnCancel1")(f);
        });
        ASSERT_TRUE(clickSectionItem(*main, "Справочники", std::nullopt, "Справочник начислений/удержаний", true))
            << pageMenuText(*main);
        auto* kinds = openForm<TfrmAnyTableSprList>();
        ASSERT_TRUE(kinds) << text(boxes.take());
        EXPECT_EQ(text(boxes.take()), "");
        ASSERT_TRUE(kinds->qSpr.locate(kinds->Model.Def.FieldPrefix + "NAME", qx::db::Value(std::string("Оклад"))));
        clickShown(kinds->btnEdit);
        kinds->close();
        SetInfoMemoPresenter(shownBefore);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
        EXPECT_EQ(memos, std::vector<std::string>{});
        EXPECT_EQ(UpperCaseRus(accountTable), "BUHPLANSCHET");
    }

    // 15. The pay category's standing accruals and deductions: "Оклад", the
    // income tax and the social contribution, each chosen with Ins into the
    // list on the page of the category's standing accruals.
    responder().whenShown("TfrmAnyTableSprKart").action([](Form& f) {
        auto& card = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* pages = card.Controls ? card.Controls->PageControl : nullptr;
        ASSERT_TRUE(pages && pages->pageCount() == 2) << dumpForm(f);
        ASSERT_TRUE(pages->setActivePage(pages->pages()[1]));
        auto* standing = dynamic_cast<TcsListIdGrid*>(findControl(f, "G_CONSTIOLIST"));
        ASSERT_TRUE(standing) << dumpForm(f);
        // The list marks what the category has; Space marks one more, Enter
        // takes the marked ones.
        for (const char* kind : {"Оклад", "Налог на доходы физических лиц", "Отчисления в фонд социальной защиты"}) {
            responder().whenShown("TcsFormSpr").action([kind](Form& list) {
                downTo(list, dynamic_cast<DataGrid&>(*findControl(list, "grid")), "NAME", kind);
            }).key(vk::Space).key(vk::Return);
            clickInto("G_CONSTIOLIST")(f);
            f.pressKey(vk::Insert);
        }
        clickOn("BtnOk1")(f);
    });
    ASSERT_TRUE(clickSectionItem(*main, "Справочники", std::nullopt, "Справочник. Категории оплаты.", true))
        << pageMenuText(*main);
    categories = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(categories) << text(boxes.take());
    clickShown(categories->btnEdit);
    categories->close();
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    const int64_t salaryKind = SelectOneValue(MainConnectionName, "SELECT Id FROM sl_InOutList WHERE Name = 'Оклад'").asInt64();
    const auto kindId = [](const char* name) {
        return std::to_string(SelectOneValue(MainConnectionName, "SELECT Id FROM sl_InOutList WHERE Name = :N",
                                             {{"N", qx::db::Value(std::string(name))}})
                                  .asInt64());
    };
    EXPECT_EQ(Trim(SelectOneValue(MainConnectionName, "SELECT ConstIOList FROM sl_PayCategoryList WHERE Name = 'Оклад'")
                       .asString()),
              "," + std::to_string(salaryKind) + "," + kindId("Налог на доходы физических лиц") + "," +
                  kindId("Отчисления в фонд социальной защиты") + ",");

    // 16. The hire order posted from its register with Ctrl+Enter ("Изменить
    // статус"): the card index gets Иванов's card with the order's data and
    // the pay category's standing accrual.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Реестр кадровых приказов", true))
        << pageMenuText(*main);
    register_ = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(register_) << text(boxes.take());
    ASSERT_TRUE(register_->qSpr.locate(register_->Model.Def.FieldPrefix + "ID", hire.Rows[0][0]));
    clickInto(register_->grd->name())(*register_);
    register_->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM sl_PersonalOrderList WHERE Id = :Id",
                             {{"Id", hire.Rows[0][0]}})
                  .asInt64(),
              1);
    register_->close();
    const TSelectedRows kart = SelectRows(
        MainConnectionName,
        "SELECT k.Id, k.TNum, d.Name, k.SummaRate FROM sl_EmployeeKart k JOIN sl_DivisionList d ON d.Id = k.IdDivision");
    ASSERT_EQ(kart.Rows.size(), 1u);
    EXPECT_EQ(Trim(kart.Rows[0][1].asString()), "1");
    EXPECT_EQ(Trim(kart.Rows[0][2].asString()), "Администрация");
    EXPECT_EQ(kart.Rows[0][3].toMoney(), Currency(42000));
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT COUNT(*) FROM sl_ConstInOutList WHERE IdEmployeeKart = :K AND IdInOut = :IO",
                             {{"K", kart.Rows[0][0]}, {"IO", qx::db::Value(salaryKind)}})
                  .asInt64(),
              1);
    Out.Season = season;
    Out.Hire = hire;
    Out.Firm = firm;
}

TEST_F(SalaryMonth, TheSalarySectionIsInstalledAndSetUpForAMonth) {
    TMarch march;
    hireIntoOpenMarch(march);
    ASSERT_FALSE(HasFatalFailure());
    const int season = march.Season;
    const TSelectedRows& hire = march.Hire;
    const int firm = march.Firm;
    TfrmAnyTableSprList* periods = nullptr;
    TfrmAnyTableSprList* register_ = nullptr;
    std::vector<std::string> notes;

    // 17. "Картотека сотрудников." from the salary page lists the card, its
    // salary shown as money.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Картотека сотрудников", true))
        << pageMenuText(*main);
    auto* karts = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(karts) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(karts->qSpr.recordCount(), 1);
    // The columns as the grid shows them, by field.
    std::map<std::string, std::string> shown;
    for (int i = 0; i < karts->grd->ColumnCount(); ++i)
        shown[karts->grd->Columns(i)->fieldName()] = karts->grd->cellText(0, i);
    EXPECT_EQ(shown["SLEMPKART_TNUM"], "1");
    EXPECT_EQ(shown["IDEMPLOYEE"], "Иванов Иван Иванович");
    EXPECT_EQ(shown["IDDIVISION"], "Администрация");
    EXPECT_EQ(shown["IDPAYCATEGORY"], "Оклад");
    EXPECT_EQ(shown["SLEMPKART_SUMMARATE"], "42000.00");

    // Ctrl+N on the card opens its tax data, modeless; Ctrl+5 shows the page
    // of the tax, with no row before the card's first payroll.
    clickInto(karts->grd->name())(*karts);
    karts->pressKey('N', shift::Ctrl);
    EXPECT_EQ(text(boxes.take()), "");
    Form* taxData = nullptr;
    for (Form* f : app().openForms())
        if (f->className() == "TfrmTaxData") taxData = f;
    ASSERT_TRUE(taxData) << dumpForm(*karts);
    EXPECT_EQ(taxData->caption(), "1 Иванов Иван Иванович (Администрация)");
    taxData->pressKey('5', shift::Ctrl);
    auto* pages = dynamic_cast<PageControl*>(findControl(*taxData, "pgc"));
    ASSERT_TRUE(pages) << dumpForm(*taxData);
    EXPECT_EQ(pages->activePage()->caption(), "Налог");
    auto* taxGrid = dynamic_cast<TqxDBGrid*>(findControl(*taxData, "grd"));
    ASSERT_TRUE(taxGrid && taxGrid->dataSet());
    EXPECT_TRUE(taxGrid->dataSet()->isEmpty());
    EXPECT_EQ(taxGrid->Columns(1)->title(), "Код налога");
    taxData->close();

    // Shift+L opens the privileges of the card's division: Иванов's row; it
    // closes by "Отмена" without a question when nothing changed.
    std::string privilegeCaption, privilegeRow;
    responder().whenShown("TfrmEmployeePrivilege").action([&](Form& w) {
        privilegeCaption = w.caption();
        if (auto* g = dynamic_cast<TqxDBGrid*>(findControl(w, "grd")); g && g->dataSet() && !g->dataSet()->isEmpty())
            privilegeRow = g->dataSet()->fieldByName("FIO").asString();
        clickOn("BtnCancel1")(w);
    });
    clickInto(karts->grd->name())(*karts);
    karts->pressKey('L', shift::Shift);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(privilegeCaption, "Ввод льгот по сотрудникам. Администрация");
    EXPECT_EQ(privilegeRow, "Иванов Иван Иванович");
    karts->close();

    // The card's standing accruals and deductions, in their list from the
    // references' page: the pay category's three.
    ASSERT_TRUE(clickSectionItem(*main, "Справочники", std::nullopt, "Справочник. Постоянные начисления/ удержания.", true))
        << pageMenuText(*main);
    auto* standing = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(standing) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_EQ(standing->qSpr.recordCount(), 3);
    std::set<std::string> accruals;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < standing->grd->ColumnCount(); ++i)
            if (standing->grd->Columns(i)->fieldName() == "IDINOUT") accruals.insert(standing->grd->cellText(row, i));
    EXPECT_EQ(accruals, (std::set<std::string>{"Оклад", "Налог на доходы физических лиц",
                                               "Отчисления в фонд социальной защиты"}))
        << dumpForm(*standing);
    standing->close();

    // 18. Ctrl+Enter on the posted order sets it back to draft, which takes
    // the card back; posted again, the order makes one card again.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Реестр кадровых приказов", true))
        << pageMenuText(*main);
    register_ = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(register_) << text(boxes.take());
    const auto statusAndCards = [&] {
        return std::pair{SelectOneValue(MainConnectionName, "SELECT Status FROM sl_PersonalOrderList WHERE Id = :Id",
                                        {{"Id", hire.Rows[0][0]}})
                             .asInt64(),
                         SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM sl_EmployeeKart WHERE TNum = '1'").asInt64()};
    };
    for (const auto& [status, cards] : {std::pair{int64_t(0), int64_t(0)}, std::pair{int64_t(1), int64_t(1)}}) {
        ASSERT_TRUE(register_->qSpr.locate(register_->Model.Def.FieldPrefix + "ID", hire.Rows[0][0]));
        clickInto(register_->grd->name())(*register_);
        register_->pressKey(vk::Return, shift::Ctrl);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
        EXPECT_EQ(statusAndCards(), std::pair(status, cards));
    }
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM sl_EmployeeKart").asInt64(), 1);
    register_->close();

    // 19. The period's accounts by Ctrl+F4 of the register of pay periods:
    // "Добавление отсутствующих карточек сотрудников" gives Иванов his
    // account, Ctrl+F10 calculates it: the salary, the income tax of 13 %
    // and the employer's social contribution.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список периодов расчета зарплаты", true))
        << pageMenuText(*main);
    periods = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(periods) << text(boxes.take());
    ASSERT_TRUE(periods->qSpr.locate(periods->Model.Def.FieldPrefix + "ID", qx::db::Value(season)));
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F4, shift::Ctrl);
    TfrmPersonalAccountList* accounts = nullptr;
    for (Form* f : app().openForms())
        if (auto* l = dynamic_cast<TfrmPersonalAccountList*>(f)) accounts = l;
    ASSERT_TRUE(accounts) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    clickPopup(*accounts->ppp, "Добавление отсутствующих карточек сотрудников");
    EXPECT_TRUE(holds(boxes.take(), "Добавлено лицевых счетов: 1"));
    accounts->navBtnRefresh();
    ASSERT_EQ(accounts->qPersonalAccount.recordCount(), 1);
    // Ctrl+F5 of the register: the time sheet of March, "Продолжить" on
    // its divisions and columns; Иванов worked 20 of the schedule's 21 days,
    // typed through the entry card Enter opens on his cell, and "Сохранить".
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F5, shift::Ctrl);
    TfrmWorkTimeSheet* sheet = nullptr;
    for (Form* f : app().openForms())
        if (auto* w = dynamic_cast<TfrmWorkTimeSheet*>(f)) sheet = w;
    ASSERT_TRUE(sheet) << text(boxes.take());
    EXPECT_EQ(sheet->caption(), "Данные табеля за период 2024.03 (Март 2024)");
    clickShown(sheet->BtnOk1);
    ASSERT_TRUE(sheet->SheetShowing()) << text(boxes.take());
    ASSERT_EQ(sheet->SheetQuery.recordCount(), 1);
    EXPECT_EQ(Trim(sheet->SheetQuery.fieldByName("FIO").asString()), "Иванов Иван Иванович");
    int daysColumn = -1;
    for (int c = 0; c < sheet->grd->columnCount(); ++c)
        if (sheet->grd->column(c)->title() == "Рабочие дни") daysColumn = c;
    ASSERT_GE(daysColumn, 0) << dumpForm(*sheet);
    sheet->setActiveControl(sheet->grd);
    sheet->grd->setFocusedColumn(daysColumn);
    EXPECT_EQ(sheet->grd->cellText(sheet->grd->focusedRow(), daysColumn), "21");
    responder().whenShown("frmPersonalAccountKart").action([](Form& f) {
        auto& k = dynamic_cast<TfrmPersonalAccountKart&>(f);
        EXPECT_EQ(k.caption(), "Ввод данных табеля <Рабочие дни>");
        k.setActiveControl(k.edtSheetTime);
        k.edtSheetTime->selectAll();
        k.typeText("20");
        k.pressKey(vk::Tab);
        clickShown(k.BtnOk);
    });
    sheet->pressKey(vk::Return);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(sheet->grd->cellText(sheet->grd->focusedRow(), daysColumn), "20");
    EXPECT_EQ(sheet->BtnOk1->caption(), "Сохранить");
    clickShown(sheet->BtnOk1);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT pa.SheetTime FROM sl_PersonalAccount pa JOIN sl_SheetColumnList c ON c.Id = "
                             "pa.IdSheetColumn WHERE c.Name = 'Рабочие дни'")
                  .toMoney(),
              Currency(20));
    accounts->setActiveControl(accounts->grd);
    accounts->pressKey(vk::F10, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows sums = SelectRows(
        MainConnectionName,
        "SELECT io.Name, pa.EndSum FROM sl_PersonalAccount pa JOIN sl_InOutList io ON io.Id = pa.IdInOut "
        "JOIN sl_EmpKartBySeason s ON s.Id = pa.IdEmpKartBySeason WHERE s.IdSeason = :S ORDER BY io.Name",
        {{"S", qx::db::Value(season)}});
    std::map<std::string, Currency> byKind;
    for (const auto& row : sums.Rows) byKind[Trim(row[0].asString())] = row[1].toMoney();
    EXPECT_EQ(byKind["Оклад"], Currency(40000)) << sums.Rows.size();
    EXPECT_EQ(byKind["Налог на доходы физических лиц"], Currency(5200));
    EXPECT_EQ(byKind["Отчисления в фонд социальной защиты"], Currency(12000));
    // The list's edit button opens the account with its rows on "Н/У"; its
    // "Ok" with no change writes nothing.
    const auto accountState = [] {
        return std::pair{SelectOneValue(MainConnectionName, "SELECT MAX(Status) FROM sl_EmpKartBySeason").asInt64(),
                         SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM sl_PersonalAccount").asInt64()};
    };
    const auto before = accountState();
    std::string accountCaption;
    int accountRows = -1;
    responder().whenShown("frmPersonalAccount").action([&](Form& f) {
        accountCaption = f.caption();
        auto* rows = dynamic_cast<DataGrid*>(findControl(f, "grd1"));
        ASSERT_TRUE(rows && rows->dataSource() && rows->dataSource()->dataSet()) << dumpForm(f);
        accountRows = rows->dataSource()->dataSet()->recordCount();
    }).key(vk::Return, shift::Ctrl);
    auto* edit = dynamic_cast<ToolButton*>(findControl(*accounts, "navBtnEdit"));
    ASSERT_TRUE(edit) << dumpForm(*accounts);
    accounts->setActiveControl(accounts->grd);
    clickShown(edit);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(accountCaption, "Лицевой счет. 1 Иванов Иван Иванович. 2024.03 (Март 2024)");
    EXPECT_EQ(accountRows, 3);
    EXPECT_EQ(accountState(), before);
    accounts->close();
    periods->close();

    // 19a. The books the salary is posted to. The program's references of
    // charts and books formed; the chart "Основной" in its
    // reference list, the book "Основная книга" on it open from the first
    // of the year, the accounts of costs, taxes, contributions and pay
    // typed into "Настройка плана счетов". The firm of the divisions keeps
    // its entries in that book: the business subjects' reference gets the
    // book's field, and the firm's card names the book.
    {
        // The program's own references, the charts and the books among
        // them, written from the designer of additional references.
        openSection(*main, "Настройка", "Настройка дополнительных справочников");
        auto* references = openForm<TfrmDefineSpr>();
        ASSERT_TRUE(references) << text(boxes.take());
        clickPopup(*references->SprPopup1, "Формирование записей по системным справочникам");
        boxes.take();
        references->close();
        openSection(*main, "Справочники", "Справочник. Планы бухгалтерских счетов");
        auto* charts = openForm<TfrmAnyTableSprList>();
        ASSERT_TRUE(charts) << text(boxes.take());
        responder()
            .whenShown("TfrmAnyTableSprKart")
            .action(clickInto("E_NAME"))
            .type("Основной")
            .action(clickOn("BtnOk1"));
        clickShown(charts->btnInsert);
        EXPECT_EQ(text(boxes.take()), "");
        charts->close();
        openSection(*main, "Справочники", "Справочник. Книги бухгалтерских проводок");
        auto* books = openForm<TfrmAnyTableSprList>();
        ASSERT_TRUE(books) << text(boxes.take());
        responder()
            .whenShown("TfrmAnyTableSprKart")
            .action(clickInto("E_NAME"))
            .type("Основная книга")
            .action(clickInto("CodeEdit"))
            .type("Основной")
            .action(clickInto("D_DATEACTUAL"))
            .action([](Form& f) { dynamic_cast<Edit&>(*findControl(f, "D_DATEACTUAL")).setText(""); })
            .type("01.01.2024")
            .action(clickOn("BtnOk1"));
        clickShown(books->btnInsert);
        EXPECT_EQ(text(boxes.take()), "");
        books->close();
        ASSERT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM BuhBooks WHERE Name = 'Основная книга'").asInt64(), 1);
        openSection(*main, "Бухгалтерия", "Настройка плана счетов");
        auto* plan = openForm<TfrmPlanSetting>();
        ASSERT_TRUE(plan) << text(boxes.take());
        for (const auto& [code, name] : {std::pair{"26", "Общехозяйственные расходы"},
                                         std::pair{"68", "Расчеты по налогам и сборам"},
                                         std::pair{"69", "Расчеты по социальному страхованию"},
                                         std::pair{"70", "Расчеты с персоналом по оплате труда"}}) {
            SCOPED_TRACE(code);
            plan->setActiveControl(plan->grd);
            plan->pressKey(vk::Insert);
            ASSERT_EQ(plan->activeControl(), plan->edtSchet);
            plan->typeText(code);
            plan->setActiveControl(plan->edtName);
            plan->typeText(name);
            if (plan->chkIsAnalitic->checked()) tick(*plan, *plan->chkIsAnalitic);
            clickOn("btnOk")(*plan);
            EXPECT_EQ(text(boxes.take()), "");
        }
        plan->close();
        EXPECT_EQ(SelectOneValue(MainConnectionName,
                                 "SELECT COUNT(*) FROM BuhPlanSchet WHERE Schet IN ('26', '68', '69', '70') AND IsOpen = 1")
                      .asInt64(),
                  4);

        openSection(*main, "Настройка", "Аналитические справочники");
        auto* designer = openForm<TfrmDefineSpr>();
        ASSERT_TRUE(designer) << text(boxes.take());
        downTo(*designer, *designer->grdSpr, "NAME", "Субъекты хозяйствования");
        responder()
            .whenShown("frmDefineSprFieldsKart")
            .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cmbFieldName")), "IDBUHBOOK"); })
            .action(clickInto("edtFieldNote"))
            .type("Книга проводок")
            .action([](Form& f) {
                pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cmbFieldType")), "Только из справочника");
                pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cmbTypeSpr")), "Дополнительный справочник");
                pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cmbSpr")), "Справочник. Книги бухгалтерских проводок");
            })
            .action(clickOn("BtnOk1"));
        clickPopup(*designer->FieldsPopup, "Добавить");
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
        designer->close();
        openSection(*main, "Справочники", "Аналитические справочники");
        auto* analytic = openForm<TfrmCommonSprList>();
        ASSERT_TRUE(analytic) << text(boxes.take());
        downTo(*analytic, *analytic->grdKinds, "NAME", "Субъекты хозяйствования");
        responder().whenShown("TfrmSprKart").action([](Form& f) {
            pickF2(f, "P_IDBUHBOOK", "NAME", "Основная книга");
            clickOn("BtnOk1")(f);
        });
        ASSERT_TRUE(analytic->setActiveControl(analytic->grd));
        clickShown(analytic->btnEdit);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
        analytic->close();
        EXPECT_EQ(SelectOneValue(MainConnectionName,
                                 "SELECT b.Name FROM CommonSpr c JOIN BuhBooks b ON b.Id = c.IdBuhBook WHERE c.Id = :F",
                                 {{"F", qx::db::Value(firm)}})
                      .asString(),
                  "Основная книга");
    }

    // 19b. The starter scripts' folder named in the salary settings as the
    // section of the calculation scripts, the salary references formed
    // again so that the kinds' cards offer its scripts. The accrual
    // "Премия" typed into the list of accruals and deductions: its sum
    // entered in documents, its script the starter's one that pays the sum
    // entered.
    responder()
        .whenShown("TfrmModifySettingKart")
        .action([](Form& f) {
            auto* folder = dynamic_cast<TcsPanelCode*>(findControl(f, "ValueEditor"));
            ASSERT_TRUE(folder) << dumpForm(f);
            responder().whenShown("TcsFormSpr").action([](Form& list) {
                downTo(list, dynamic_cast<DataGrid&>(*findControl(list, "grid")), "DESCRIPTION", "Зарплата");
            }).key(vk::Return);
            ASSERT_TRUE(f.setActiveControl(folder->CodeEdit()));
            f.pressKey(vk::F2);
        })
        .action(clickOn("BtnOk1"));
    responder().whenShown("TfrmModifySetting").action([](Form& f) {
        auto& editor = static_cast<TfrmModifySetting&>(f);
        downTo(f, *editor.grdSection, "SECTION", "НАЧИСЛЕНИЯ И УДЕРЖАНИЯ");
        downTo(f, *editor.grdSetting, "VARNAME", "IOIDSCRIPTSECTION");
        f.pressKey(vk::F4);
        f.pressKey(vk::Escape);
    });
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt,
                                 "Общие параметры системы \"Управление персоналом\"", true))
        << pageMenuText(*main);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_NE(setting("НАЧИСЛЕНИЯ И УДЕРЖАНИЯ", "IOIDSCRIPTSECTION"), "0");
    const std::vector<std::string> formed = installSalary();
    EXPECT_TRUE(holds(formed, "Изменен справочник: Справочник начислений/удержаний")) << text(formed);
    boxes.take();
    // The salary's entries go against the pay account: "Основной
    // корреспондирующий счет в проводках" set to 70 in the salary settings;
    // the salary's and the income tax's cards get their accounts 26 and 68
    // on their page of accounts.
    responder()
        .whenShown("TfrmModifySettingKart")
        .action([](Form& f) { pickF2(f, "ValueEditor", "SCHET", kPayAccount); })
        .action(clickOn("BtnOk1"));
    responder().whenShown("TfrmModifySetting").action([](Form& f) {
        auto& editor = static_cast<TfrmModifySetting&>(f);
        downTo(f, *editor.grdSection, "SECTION", "СЧЕТА И ПРОВОДКИ");
        downTo(f, *editor.grdSetting, "VARNAME", "IDCORRBUHSCHET");
        f.pressKey(vk::F4);
        f.pressKey(vk::Escape);
    });
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt,
                                 "Общие параметры системы \"Управление персоналом\"", true))
        << pageMenuText(*main);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(setting("СЧЕТА И ПРОВОДКИ", "IDCORRBUHSCHET"),
              std::to_string(SelectOneValue(MainConnectionName, "SELECT Id FROM BuhPlanSchet WHERE Schet = :S",
                                            {{"S", qx::db::Value(std::string(kPayAccount))}})
                                 .asInt64()));
    // A kind's account, picked on the card's page of accounts.
    const auto pickAccount = [](Form& f, const char* Account) {
        auto& card = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* pages = card.Controls ? card.Controls->PageControl : nullptr;
        ASSERT_TRUE(pages && pages->pageCount() >= 3) << dumpForm(f);
        ASSERT_TRUE(pages->setActivePage(pages->pages()[2]));
        pickF2(f, "P_IDBUHSCHET", "SCHET", Account);
    };
    ASSERT_TRUE(clickSectionItem(*main, "Справочники", std::nullopt, "Справочник начислений/удержаний", true))
        << pageMenuText(*main);
    auto* ioKinds = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(ioKinds) << text(boxes.take());
    for (const auto& [kind, account] : {std::pair{"Оклад", kCostAccount}, std::pair{"Налог на доходы физических лиц", kTaxAccount}}) {
        SCOPED_TRACE(kind);
        responder().whenShown("TfrmAnyTableSprKart").action([&pickAccount, account = account](Form& f) {
            pickAccount(f, account);
            clickOn("BtnOk1")(f);
        });
        ASSERT_TRUE(ioKinds->qSpr.locate(ioKinds->Model.Def.FieldPrefix + "NAME", qx::db::Value(std::string(kind))));
        clickShown(ioKinds->btnEdit);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
        EXPECT_EQ(Trim(SelectOneValue(MainConnectionName,
                                      "SELECT s.Schet FROM sl_InOutList k JOIN BuhPlanSchet s ON s.Id = k.IdBuhSchet "
                                      "WHERE k.Name = :N",
                                      {{"N", qx::db::Value(std::string(kind))}})
                           .asString()),
                  account);
    }
    responder().whenShown("TfrmAnyTableSprKart").action([&pickAccount](Form& f) {
        clickInto("E_CODE")(f);
        findControl(f, "E_CODE")->setText(kBonusCode);
        typeInto(f, "E_NAME", "Премия");
        auto* kind = dynamic_cast<ComboBox*>(findControl(f, "B_TYPE_IO"));
        ASSERT_TRUE(kind) << dumpForm(f);
        pick(f, *kind, "+");
        // The page of the calculation: the script, the entered sum.
        auto& card = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* pages = card.Controls ? card.Controls->PageControl : nullptr;
        ASSERT_TRUE(pages && pages->pageCount() >= 2) << dumpForm(f);
        ASSERT_TRUE(pages->setActivePage(pages->pages()[1]));
        pickF2(f, "P_IDSCRIPT", "NAME", "SALARY_SUMMA");
        auto* entered = dynamic_cast<CheckBox*>(findControl(f, "CHB_ISINPUTSUMMA"));
        ASSERT_TRUE(entered) << dumpForm(f);
        tick(f, *entered);
        typeInto(f, "E_INPUTSUMMANOTE", "Сумма премии");
        clickInto("CHB_ISINPUTSUMMA")(f);
        pickAccount(f, kCostAccount);
        clickOn("BtnOk1")(f);
    });
    clickShown(ioKinds->btnInsert);
    ioKinds->close();
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows bonusKind =
        SelectRows(MainConnectionName, "SELECT Id, Type_IO, IsInputSumma, IsSummary FROM sl_InOutList WHERE Name = 'Премия'");
    ASSERT_EQ(bonusKind.Rows.size(), 1u);
    EXPECT_EQ(Trim(bonusKind.Rows[0][1].asString()), "+");
    EXPECT_EQ(bonusKind.Rows[0][2].asInt64(), 1);

    // "Таблица входимостей начислений": Space on "Премия" in the column of
    // the income tax's base, "Ok".
    responder().whenShown("TfrmIOTableIn").action([](Form& f) {
        auto* grid = dynamic_cast<DataGrid*>(findControl(f, "grdIO"));
        ASSERT_TRUE(grid) << dumpForm(f);
        downTo(f, *grid, "NAME", "Премия");
        int column = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->title() == "Доходы, облагаемые налогом на доходы физических лиц") column = c;
        ASSERT_GE(column, 0);
        grid->setFocusedColumn(column);
        f.pressKey(vk::Space, shift::None, U' ');
        EXPECT_EQ(grid->cellImageIndex(grid->focusedRow(), column), 1);
        clickOn("BtnOk1")(f);
    });
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Таблица входимостей начислений", true))
        << pageMenuText(*main);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM sl_IOTableInContents WHERE IdInOut = :K",
                             {{"K", bonusKind.Rows[0][0]}})
                  .asInt64(),
              1);

    // 19c. Ctrl+F7 on March in the register of the pay periods: its
    // documents. Insert: the document's number, "Начисление", the kind by
    // its code; Insert on its rows: Иванов by his personnel number and the
    // sum in the entry card, Ctrl+Enter; "Ok". Ctrl+F10 on the document
    // calculates its accounts.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список периодов расчета зарплаты", true))
        << pageMenuText(*main);
    periods = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(periods) << text(boxes.take());
    ASSERT_TRUE(periods->qSpr.locate(periods->Model.Def.FieldPrefix + "ID", qx::db::Value(season)));
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F7, shift::Ctrl);
    TfrmIODocumentList* documents = nullptr;
    for (Form* f : app().openForms())
        if (auto* l = dynamic_cast<TfrmIODocumentList*>(f)) documents = l;
    ASSERT_TRUE(documents) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(documents->caption(), "Документы на начисления (удержания) за период 2024.03 (Март 2024)");
    std::string sumCaption;
    int documentRows = -1;
    responder().whenShown("frmIODocument").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmIODocument&>(f);
        d.setActiveControl(d.edtNDoc);
        d.typeText("1");
        pick(d, *d.cmbType_IO, "Начисление");
        d.setActiveControl(d.pnlIO->CodeEdit());
        d.typeText(kBonusCode);
        d.pressKey(vk::Tab);
        for (int c = 0; c < d.grd->columnCount(); ++c)
            if (d.grd->column(c)->fieldName() == "SUMMA") sumCaption = d.grd->column(c)->title();
        responder().whenShown("frmPersonalAccountKart").action([](Form& c) {
            auto& k = dynamic_cast<TfrmPersonalAccountKart&>(c);
            k.setActiveControl(k.pnlTNum->CodeEdit());
            k.typeText("1");
            k.pressKey(vk::Tab);
            k.setActiveControl(k.edtSumma);
            k.edtSumma->selectAll();
            k.typeText(std::to_string(kBonus));
            k.pressKey(vk::Tab);
            k.pressKey(vk::Return, shift::Ctrl);
        }).result(mr::Cancel);
        d.setActiveControl(d.grd);
        d.pressKey(vk::Insert);
        documentRows = d.qDocumentIO.recordCount();
        clickShown(d.BtnOk);
    });
    documents->setActiveControl(documents->grd);
    clickShown(documents->btnInsert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(documentRows, 1);
    EXPECT_EQ(sumCaption, "Сумма премии");
    ASSERT_EQ(documents->qDocumentIO.recordCount(), 1);
    documents->setActiveControl(documents->grd);
    documents->pressKey(vk::F10, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    documents->close();

    // Ctrl+F4: the list's totals take the bonus and the tax on it.
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F4, shift::Ctrl);
    accounts = nullptr;
    for (Form* f : app().openForms())
        if (auto* l = dynamic_cast<TfrmPersonalAccountList*>(f)) accounts = l;
    ASSERT_TRUE(accounts) << text(boxes.take());
    ASSERT_EQ(accounts->qPersonalAccount.recordCount(), 1);
    EXPECT_EQ(accounts->qPersonalAccount.fieldByName("EMPKARTBYSEASON_SUMIN").value().toMoney(), Currency(kAccrued));
    EXPECT_EQ(accounts->qPersonalAccount.fieldByName("EMPKARTBYSEASON_SUMOUT").value().toMoney(), Currency(kWithheld));
    EXPECT_EQ(accounts->qPersonalAccount.fieldByName("EMPKARTBYSEASON_BALANCEEND").value().toMoney(), Currency(kToPay));
    // Ctrl+N on Иванов opens his tax data; its page "Налог" (Ctrl+5) shows
    // the month's withheld tax.
    {
        accounts->setActiveControl(accounts->grd);
        accounts->pressKey('N', shift::Ctrl);
        EXPECT_EQ(text(boxes.take()), "");
        Form* taxData = nullptr;
        for (Form* f : app().openForms())
            if (f->className() == "TfrmTaxData") taxData = f;
        ASSERT_TRUE(taxData) << dumpForm(*accounts);
        EXPECT_EQ(taxData->caption(), "1 Иванов Иван Иванович (Администрация)");
        taxData->pressKey('5', shift::Ctrl);
        auto* pages = dynamic_cast<PageControl*>(findControl(*taxData, "pgc"));
        ASSERT_TRUE(pages) << dumpForm(*taxData);
        EXPECT_EQ(pages->activePage()->caption(), "Налог");
        auto* taxGrid = dynamic_cast<TqxDBGrid*>(findControl(*taxData, "grd"));
        ASSERT_TRUE(taxGrid && taxGrid->dataSet());
        std::vector<std::string> taxSums;
        for (int row = 0; row < taxGrid->dataSet()->recordCount(); ++row)
            for (int c = 0; c < taxGrid->ColumnCount(); ++c)
                if (taxGrid->Columns(c)->fieldName() == "SUMMAINTAX") taxSums.push_back(taxGrid->cellText(row, c));
        EXPECT_EQ(taxSums, std::vector<std::string>{"5 850.00"}) << dumpForm(*taxData);
        taxData->close();
    }
    // 19d. Иванов marked with Space in the accounts list, "Отчеты": the
    // pay sheet of the print-form section of the list, previewed and saved
    // as PDF; it names the employee and the month's sums.
    {
        accounts->setActiveControl(accounts->grd);
        accounts->pressKey(vk::Space, shift::None, U' ');
        const fs::path sheetPdf = dir.path() / "Расчетный листок.pdf";
        clickShown(accounts->btnPreview);
        auto* preview = openForm<qx::report::TfrPreviewForm>();
        ASSERT_TRUE(preview) << text(boxes.take());
        EXPECT_EQ(preview->PageCount(), 1);
        const FileDialogRunner saved = setFileDialogRunner([&sheetPdf](FileDialogRequest& r) {
            r.fileName = sheetPdf.string();
            return true;
        });
        clickShown(preview->btnSave);
        setFileDialogRunner(saved);
        preview->close();
        EXPECT_EQ(text(boxes.take()), "");
        ASSERT_TRUE(fs::exists(sheetPdf)) << sheetPdf;
        const std::string sheet = qx::report::test::PdfPageText(sheetPdf.string(), 1);
        const auto money = [](int Sum) { return std::to_string(Sum) + ".00"; };
        for (const std::string& part : std::vector<std::string>{"Расчетный листок", "Иванов Иван Иванович", "Оклад",
                                                                money(kSalary), "Премия", money(kBonus),
                                                                "Налог на доходы физических лиц", money(kWithheld),
                                                                "Сальдо на конец: " + money(kToPay)})
            EXPECT_NE(sheet.find(part), std::string::npos) << part << "\n" << sheet;
    }
    // 19f. The list's edit button on Иванов: the page "Табель" (Ctrl+F3)
    // shows the working days of his schedule; Ctrl+M on the tax row on
    // "Н/У" explains it: the base, the rate applied to it, the tax to
    // withhold. Its print previews his pay sheet; "Ok" closes it.
    {
        int days = -1;
        std::string accountSheet;
        std::vector<std::string> explained;
        const InfoMemoPresenter shownBefore = SetInfoMemoPresenter(
            [&explained](const std::vector<std::string>& Lines, const std::string&) { explained = Lines; });
        const int64_t taxKind =
            SelectOneValue(MainConnectionName, "SELECT Id FROM sl_InOutList WHERE Name = 'Налог на доходы физических лиц'")
                .asInt64();
        const int64_t dayColumn =
            SelectOneValue(MainConnectionName, "SELECT Id FROM sl_SheetColumnList WHERE Name = 'Рабочие дни'").asInt64();
        responder().whenShown("frmPersonalAccount").action([&](Form& f) {
            auto* rows = dynamic_cast<DataGrid*>(findControl(f, "grd1"));
            ASSERT_TRUE(rows && rows->dataSource() && rows->dataSource()->dataSet()) << dumpForm(f);
            qx::db::DataSet& io = *rows->dataSource()->dataSet();
            f.setActiveControl(rows);
            ASSERT_TRUE(io.locate("IdInOut", qx::db::Value(taxKind)));
            f.pressKey('M', shift::Ctrl);
            f.pressKey(vk::F3, shift::Ctrl);
            auto* sheet = dynamic_cast<DataGrid*>(findControl(f, "grd2"));
            ASSERT_TRUE(sheet && sheet->dataSource() && sheet->dataSource()->dataSet()) << dumpForm(f);
            qx::db::DataSet& time = *sheet->dataSource()->dataSet();
            if (time.locate("IdSheetColumn", qx::db::Value(dayColumn)))
                days = int(time.fieldByName("SheetTime").value().toMoney().toDouble());
            // The navigator's print: the pay sheet of the account.
            auto& account = dynamic_cast<TfrmPersonalAccount&>(f);
            clickShown(account.nav->Buttons(nbPreview1));
            auto* preview = openForm<qx::report::TfrPreviewForm>();
            ASSERT_TRUE(preview) << text(boxes.take());
            accountSheet = preview->Prepared().PageText(0);
            preview->close();
        }).key(vk::Return, shift::Ctrl);
        accounts->setActiveControl(accounts->grd);
        clickShown(dynamic_cast<ToolButton*>(findControl(*accounts, "navBtnEdit")));
        SetInfoMemoPresenter(shownBefore);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
        EXPECT_EQ(days, kWorkDays);
        for (const std::string& part : {std::string("Расчетный листок"), std::string("Иванов Иван Иванович"),
                                        "Сальдо на конец: " + std::to_string(kToPay) + ".00"})
            EXPECT_NE(accountSheet.find(part), std::string::npos) << part << "\n" << accountSheet;
        const std::string rate = std::to_string(kAccrued) + ".00*13% = " + std::to_string(kWithheld) + ".00";
        EXPECT_TRUE(std::any_of(explained.begin(), explained.end(),
                                [&rate](const std::string& Line) { return Line.find(rate) != std::string::npos; }))
            << text(explained);
        ASSERT_FALSE(explained.empty());
        EXPECT_EQ(explained.back(), "Сумма налога к удержанию       " + std::to_string(kWithheld) + ".00");
    }
    accounts->close();

    // 19e. "Генерация проводок" (Ctrl+G) on March: the entries of the
    // month by the kinds' accounts against the pay account, no error in
    // the protocol. Бухгалтерия > "Книга проводок" over March lists them
    // under the number "ЗАРПЛАТА": the salary and the bonus on 26/70, the
    // tax on 70/68.
    boxes.take();
    periods->setActiveControl(periods->grd);
    periods->pressKey('G', shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    const std::vector<std::string> posted = boxes.take();
    const size_t postings = SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM sl_IdBuhOperList WHERE IdSeason = :S",
                                           {{"S", qx::db::Value(season)}})
                                .asInt64();
    EXPECT_GT(postings, 0u);
    EXPECT_EQ(posted, std::vector<std::string>{"Добавлено проводок: " + std::to_string(postings)}) << text(posted);
    openSection(*main, "Бухгалтерия", "Книга проводок");
    auto* entries = openForm<TfrmBuhOper>();
    ASSERT_TRUE(entries) << text(boxes.take());
    EXPECT_EQ(entries->caption(), "Проводки");
    entries->setActiveControl(entries->edtDateBegin);
    entries->edtDateBegin->setText("");
    entries->typeText("01.03.2024");
    entries->setActiveControl(entries->edtDateEnd);
    entries->edtDateEnd->setText("");
    entries->typeText("31.03.2024");
    entries->setActiveControl(entries->grd);
    entries->pressKey(KeyCode('F'), shift::Ctrl);
    std::map<std::string, Currency> booked;
    std::set<std::string> numbers;
    for (entries->qBuhOper.first(); !entries->qBuhOper.eof(); entries->qBuhOper.next()) {
        booked[Trim(entries->qBuhOper.fieldByName("DTSCHETCODE").asString()) + "/" +
               Trim(entries->qBuhOper.fieldByName("KTSCHETCODE").asString()) + " " +
               Trim(entries->qBuhOper.fieldByName("NAME").asString())] +=
            Currency::fromRaw(entries->qBuhOper.fieldByName("SUMMA").value().asScaled4());
        numbers.insert(Trim(entries->qBuhOper.fieldByName("NDOC").asString()));
    }
    const std::string cost = std::string(kCostAccount) + "/" + kPayAccount, tax = std::string(kPayAccount) + "/" + kTaxAccount;
    EXPECT_EQ(booked[cost + " Оклад"], Currency(kSalary)) << entries->qBuhOper.recordCount();
    EXPECT_EQ(booked[cost + " Премия"], Currency(kBonus));
    EXPECT_EQ(booked[tax + " Налог на доходы физических лиц"], Currency(kWithheld));
    EXPECT_EQ(numbers, std::set<std::string>{"ЗАРПЛАТА"});
    entries->close();
    EXPECT_EQ(text(boxes.take()), "");
    periods->close();

    // 20. "Закрыть период" on March in the register of the pay periods: the
    // dialog's archive box clear and its notes, "Период закрыт !!!", the row
    // shows "Закрыт". April 2024 added in its card and opened.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список периодов расчета зарплаты", true))
        << pageMenuText(*main);
    periods = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(periods) << text(boxes.take());
    ASSERT_TRUE(periods->qSpr.locate(periods->Model.Def.FieldPrefix + "ID", qx::db::Value(season)));
    bool archived = true;
    notes.clear();
    responder().whenShown("TfrmCloseSeasonWarning").action([&archived, &notes](Form& f) {
        auto* box = dynamic_cast<CheckBox*>(findControl(f, "chbISINARCHIVE"));
        auto* memo = dynamic_cast<Memo*>(findControl(f, "mem"));
        ASSERT_TRUE(box && memo) << dumpForm(f);
        archived = box->checked();
        notes = memo->lines();
    }).key(vk::Return, shift::Ctrl);
    boxes.take();
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F8, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_FALSE(archived);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0], "В процессе закрытия периода будут произведены следующие действия:") << text(notes);
    EXPECT_TRUE(holds(boxes.take(), "Период закрыт !!!"));
    ASSERT_TRUE(periods->qSpr.locate(periods->Model.Def.FieldPrefix + "ID", qx::db::Value(season)));
    bool shownClosed = false;
    std::string cells;
    for (int c = 0; c < periods->grd->columnCount(); ++c) {
        const std::string cell = periods->grd->cellText(periods->grd->focusedRow(), c);
        shownClosed = shownClosed || cell == "Закрыт";
        cells += cell + "|";
    }
    EXPECT_TRUE(shownClosed) << cells;
    responder().whenShown("TfrmAnyTableSprKart").action([](Form& f) {
        auto* begin = dynamic_cast<Control*>(findControl(f, "D_DATEBEGIN"));
        auto* end = dynamic_cast<Control*>(findControl(f, "D_DATEEND"));
        ASSERT_TRUE(begin && end) << dumpForm(f);
        clickInto("D_DATEBEGIN")(f);
        begin->setText("01.04.2024");
        clickInto("D_DATEEND")(f);
        end->setText("30.04.2024");
        clickOn("BtnOk1")(f);
    });
    clickShown(periods->btnInsert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    const int april = int(SelectOneValue(MainConnectionName, "SELECT MAX(Id) FROM sl_SeasonList").asInt64());
    ASSERT_GT(april, season);
    ASSERT_TRUE(periods->qSpr.locate(periods->Model.Def.FieldPrefix + "ID", qx::db::Value(april)));
    responder().whenShown("TfrmCloseSeasonWarning").key(vk::Return, shift::Ctrl);
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F3, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_TRUE(holds(boxes.take(), "Период открыт !!!"));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SeasonState FROM sl_SeasonList WHERE Id = :Id",
                             {{"Id", qx::db::Value(april)}})
                  .asInt64(),
              1);
    // April's account of Иванов opens with what March left to pay.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Balance0 FROM sl_EmpKartBySeason WHERE IdSeason = :Id",
                             {{"Id", qx::db::Value(april)}})
                  .toMoney(),
              Currency(kToPay));
    // Ctrl+F4 on April: the list shows it as the opening balance.
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F4, shift::Ctrl);
    accounts = nullptr;
    for (Form* f : app().openForms())
        if (auto* l = dynamic_cast<TfrmPersonalAccountList*>(f)) accounts = l;
    ASSERT_TRUE(accounts) << text(boxes.take());
    ASSERT_EQ(accounts->qPersonalAccount.recordCount(), 1);
    EXPECT_EQ(accounts->qPersonalAccount.fieldByName("EMPKARTBYSEASON_BALANCE0").value().toMoney(), Currency(kToPay));
    accounts->close();
    periods->close();

    // 21. "Таблица входимостей начислений" from the salary page: the base
    // of the income tax holds "Оклад"; Esc closes it and writes nothing.
    const auto contents = [] {
        return SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM sl_IOTableInContents").asInt64();
    };
    const int64_t contentRows = contents();
    int ticked = -1;
    std::string matrixCaption;
    responder().whenShown("TfrmIOTableIn").action([&ticked, &matrixCaption](Form& f) {
        matrixCaption = f.caption();
        auto* grid = dynamic_cast<DataGrid*>(findControl(f, "grdIO"));
        ASSERT_TRUE(grid) << dumpForm(f);
        downTo(f, *grid, "NAME", "Оклад");
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->title() == "Доходы, облагаемые налогом на доходы физических лиц")
                ticked = grid->cellImageIndex(grid->focusedRow(), c);
    }).key(vk::Escape);
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Таблица входимостей начислений", true))
        << pageMenuText(*main);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(matrixCaption, "Таблица входимостей Н/У");
    EXPECT_EQ(ticked, 1);
    EXPECT_EQ(contents(), contentRows);
}

// Not the month's path: a bonus given at once to the accounts marked in the
// list of March's accounts, and taken back from them. Петров hired beside
// Иванов; "Премия" typed into the list of accruals with its sum entered;
// both accounts marked with Space; "Пакетный ввод начислений/удержаний"
// asks the kind and the sum in the entry card and where to put it in the
// input form; "Пакетное удаление начислений/удержаний" asks the kind in its
// list and the same form.
TEST_F(SalaryMonth, ABonusGoesIntoTwoMarkedAccountsByAPacketAndIsTakenBack) {
    TMarch march;
    hireIntoOpenMarch(march);
    ASSERT_FALSE(HasFatalFailure());
    hireAnother(kPetrov);
    ASSERT_FALSE(HasFatalFailure());
    // The runs' protocols are kept in the action log.
    tickCommonSetting(*main, "ПРОТОКОЛЫ", "DoWriteTextProtokolToBase");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");

    // "Премия", an accrual whose sum is entered.
    ASSERT_TRUE(clickSectionItem(*main, "Справочники", std::nullopt, "Справочник начислений/удержаний", true))
        << pageMenuText(*main);
    auto* ioKinds = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(ioKinds) << text(boxes.take());
    responder().whenShown("TfrmAnyTableSprKart").action([](Form& f) {
        clickInto("E_CODE")(f);
        findControl(f, "E_CODE")->setText(kBonusCode);
        typeInto(f, "E_NAME", "Премия");
        auto* kind = dynamic_cast<ComboBox*>(findControl(f, "B_TYPE_IO"));
        ASSERT_TRUE(kind) << dumpForm(f);
        pick(f, *kind, "+");
        auto& card = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* pages = card.Controls ? card.Controls->PageControl : nullptr;
        ASSERT_TRUE(pages && pages->pageCount() >= 2) << dumpForm(f);
        ASSERT_TRUE(pages->setActivePage(pages->pages()[1]));
        auto* entered = dynamic_cast<CheckBox*>(findControl(f, "CHB_ISINPUTSUMMA"));
        ASSERT_TRUE(entered) << dumpForm(f);
        tick(f, *entered);
        typeInto(f, "E_INPUTSUMMANOTE", "Сумма премии");
        clickInto("CHB_ISINPUTSUMMA")(f);
        clickOn("BtnOk1")(f);
    });
    clickShown(ioKinds->btnInsert);
    ioKinds->close();
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT IsInputSumma FROM sl_InOutList WHERE Name = 'Премия'").asInt64(), 1);

    // March's accounts (Ctrl+F4 of the register of the pay periods), one for
    // each card; Space on Иванов's row and on Петров's marks them.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список периодов расчета зарплаты", true))
        << pageMenuText(*main);
    auto* periods = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(periods) << text(boxes.take());
    ASSERT_TRUE(periods->qSpr.locate(periods->Model.Def.FieldPrefix + "ID", qx::db::Value(march.Season)));
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F4, shift::Ctrl);
    TfrmPersonalAccountList* accounts = nullptr;
    for (Form* f : app().openForms())
        if (auto* l = dynamic_cast<TfrmPersonalAccountList*>(f)) accounts = l;
    ASSERT_TRUE(accounts) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    clickPopup(*accounts->ppp, "Добавление отсутствующих карточек сотрудников");
    EXPECT_TRUE(holds(boxes.take(), "Добавлено лицевых счетов: 2"));
    accounts->navBtnRefresh();
    ASSERT_EQ(accounts->qPersonalAccount.recordCount(), 2);
    for (const TPerson& p : {kIvanov, kPetrov}) {
        downTo(*accounts, *accounts->grd, "EMPLOYEELIST_FIO", p.Fio());
        accounts->pressKey(vk::Space, shift::None, U' ');
    }
    EXPECT_EQ(accounts->InsertRecord->GetMarkedCount(), 2);

    // What an account shows of the bonus: the base sum of its row "Премия"
    // in the account the list's edit button opens; none without the row.
    ToolButton* edit = dynamic_cast<ToolButton*>(findControl(*accounts, "navBtnEdit"));
    ASSERT_TRUE(edit) << dumpForm(*accounts);
    const auto bonusShown = [&](const TPerson& P) {
        std::string shown = "<нет строки>";
        responder().whenShown("frmPersonalAccount").action([&shown](Form& f) {
            auto* rows = dynamic_cast<DataGrid*>(findControl(f, "grd1"));
            ASSERT_TRUE(rows && rows->dataSource() && rows->dataSource()->dataSet()) << dumpForm(f);
            int name = -1, sum = -1;
            for (int c = 0; c < rows->columnCount(); ++c) {
                if (rows->column(c)->title() == "Наименование начисления") name = c;
                if (rows->column(c)->title() == "Базовая сумма") sum = c;
            }
            ASSERT_TRUE(name >= 0 && sum >= 0) << dumpForm(f);
            for (int row = 0; row < rows->dataSource()->dataSet()->recordCount(); ++row)
                if (Trim(rows->cellText(row, name)) == "Премия") shown = rows->cellText(row, sum);
        }).key(vk::Return, shift::Ctrl);
        downTo(*accounts, *accounts->grd, "EMPLOYEELIST_FIO", P.Fio());
        clickShown(edit);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
        return shown;
    };
    const auto bonusRows = [] {
        return SelectOneValue(MainConnectionName,
                              "SELECT COUNT(*) FROM sl_PersonalAccount pa JOIN sl_InOutList io ON io.Id = pa.IdInOut "
                              "WHERE io.Name = 'Премия'")
            .asInt64();
    };
    // The packets' input form answered: a choice for the standing accruals
    // and one for the accounts, the list's period left as proposed, Ok.
    std::string formCaption;
    const auto answerForm = [&](const char* Standing, const char* Accounts) {
        responder().whenShown("TfrmAnyTableSprKart").action([&, Standing, Accounts](Form& f) {
            formCaption = f.caption();
            for (const auto& [field, item] : {std::pair{"B_ISCONSTIO", Standing}, std::pair{"B_ISPERSONACC", Accounts}}) {
                auto* choice = dynamic_cast<ComboBox*>(findControl(f, field));
                ASSERT_TRUE(choice) << field << "\n" << dumpForm(f);
                pick(f, *choice, item);
            }
            clickOn("BtnOk1")(f);
        });
    };

    // 1. "Пакетный ввод начислений/удержаний": the entry card without an
    // employee, "Премия" chosen in its list and 1 000 typed as its sum, Ok;
    // the input form's "Не добавлять" for the standing accruals and
    // "Добавлять, если Н/У нет в лицевом счете" for March's accounts, Ok.
    // The protocol in the action log sums it up; both accounts show the
    // bonus.
    bool employeeAsked = true;
    responder().whenShown("frmPersonalAccountKart").action([&employeeAsked](Form& f) {
        auto& k = dynamic_cast<TfrmPersonalAccountKart&>(f);
        employeeAsked = k.pnlTNum->visible();
        pickF2(f, "pnlIO", "NAME", "Премия");
        k.setActiveControl(k.edtSumma);
        k.edtSumma->selectAll();
        k.typeText("1000");
        k.pressKey(vk::Tab);
        clickShown(k.BtnOk);
    });
    answerForm("Не добавлять", "Добавлять, если Н/У нет в лицевом счете");
    clickPopup(*accounts->ppp, "Пакетный ввод начислений/удержаний");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_FALSE(employeeAsked);
    EXPECT_EQ(formCaption, "Пакетный ввод Н/У в лицевые счета");
    const auto protocol = [](const char* Note) {
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Protokol FROM BaseAction WHERE Prim = :P",
                                           {{"P", qx::db::Value(std::string(Note))}});
        return r.Rows.empty() ? std::string("<нет записи>") : Trim(r.Rows.back()[0].asString());
    };
    EXPECT_EQ(protocol("Пакетное добавление Н/У в лицевые счетов и постоянные Н/У"),
              "Добавлено в лицевые счета 2 записей");
    EXPECT_EQ(bonusRows(), 2);
    for (const TPerson& p : {kIvanov, kPetrov}) EXPECT_EQ(bonusShown(p), "1 000.00") << p.Fio();
    // Nothing went into the standing accruals.
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT COUNT(*) FROM sl_ConstInOutList c JOIN sl_InOutList io ON io.Id = c.IdInOut "
                             "WHERE io.Name = 'Премия'")
                  .asInt64(),
              0);

    // 2. "Пакетное удаление начислений/удержаний": "Премия" double-clicked
    // in the list of accruals; "Не удалять" for the standing accruals,
    // "Удалять из лицевого счета" for March's accounts. The box sums it up;
    // neither account shows the bonus any more.
    std::string listCaption;
    responder().whenShown("TfrmAnyTableSprList").action([&listCaption](Form& f) {
        auto& kinds = dynamic_cast<TfrmAnyTableSprList&>(f);
        listCaption = kinds.caption();
        downTo(f, *kinds.grd, kinds.Model.Def.FieldPrefix + "NAME", "Премия");
        kinds.grd->dblClick();
    });
    answerForm("Не удалять", "Удалять из лицевого счета");
    clickPopup(*accounts->ppp, "Пакетное удаление начислений/удержаний");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(boxes.take(), std::vector<std::string>{"Удалено из списка лицевых счетов 2 записей"});
    EXPECT_EQ(listCaption, "Удаление начислений/удержаний из лицевых счетов");
    EXPECT_EQ(formCaption, "Пакетное удаление Н/У из лицевых счетов");
    EXPECT_EQ(protocol("Пакетное удаление Н/У из лицевых счетов и постоянных Н/У"),
              "Удалено из списка лицевых счетов 2 записей");
    EXPECT_EQ(bonusRows(), 0);
    for (const TPerson& p : {kIvanov, kPetrov}) EXPECT_EQ(bonusShown(p), "<нет строки>") << p.Fio();
    accounts->close();
    periods->close();
}

// The staff schedule kept through staff orders: with the orders allowed in
// the salary settings, a new staff unit is entered as an order, posted from
// the register of staff orders and found in the staff schedule.
TEST_F(SalaryMonth, AStaffOrderPostedFromItsRegisterPutsTheUnitIntoTheStaffSchedule) {
    firstStart();
    ASSERT_FALSE(HasFatalFailure());
    installSalary();
    boxes.take();
    // A choice of the salary settings, from the salary page.
    auto choose = [this](const char* Section, const char* Key) {
        responder()
            .whenShown("TfrmModifySettingKart")
            .action([](Form& f) {
                auto* choice = dynamic_cast<ComboBox*>(findControl(f, "ValueEditor"));
                ASSERT_TRUE(choice) << dumpForm(f);
                pick(f, *choice, "Приказы разрешены к использованию");
            })
            .action(clickOn("BtnOk1"));
        responder().whenShown("TfrmModifySetting").action([Section, Key](Form& f) {
            auto& editor = static_cast<TfrmModifySetting&>(f);
            downTo(f, *editor.grdSection, "SECTION", Section);
            downTo(f, *editor.grdSetting, "VARNAME", Key);
            f.pressKey(vk::F4);
            f.pressKey(vk::Escape);
        });
        ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt,
                                     "Общие параметры системы \"Управление персоналом\"", true))
            << pageMenuText(*main);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
    };
    choose("КАДРОВЫЕ ПРИКАЗЫ", "USEORDERS");
    choose("ШТАТНОЕ РАСПИСАНИЕ", "USESTAFFORDERS");
    EXPECT_EQ(setting("ШТАТНОЕ РАСПИСАНИЕ", "USESTAFFORDERS"), "1");
    typeRecord("Справочник. Должности.", "Бухгалтер");
    // The division belongs to the enterprise's firm: the reference of the
    // business subjects made, named in the settings, the salary references
    // formed again and the firm typed in, as the month does it.
    openSection(*main, "Настройка", "Аналитические справочники");
    auto* kinds = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(kinds) << text(boxes.take());
    clickPopup(*kinds->SprPopup1, "Добавить");
    clickInto("edtName")(*kinds);
    kinds->typeText("Субъекты хозяйствования");
    clickOn("BtnOk1")(*kinds);
    downTo(*kinds, *kinds->grdSpr, "NAME", "Субъекты хозяйствования");
    addCodeAndNameFields(*kinds->FieldsPopup);
    kinds->close();
    EXPECT_EQ(text(boxes.take()), "");
    responder()
        .whenShown("TfrmModifySettingKart")
        .action([](Form& f) {
            auto* kind = dynamic_cast<TcsPanelCode*>(findControl(f, "ValueEditor"));
            ASSERT_TRUE(kind) << dumpForm(f);
            responder().whenShown("TcsFormSpr").action([](Form& list) {
                downTo(list, dynamic_cast<DataGrid&>(*findControl(list, "grid")), "NAME", "Субъекты хозяйствования");
            }).key(vk::Return);
            ASSERT_TRUE(f.setActiveControl(kind->CodeEdit()));
            f.pressKey(vk::F2);
        })
        .action(clickOn("BtnOk1"));
    responder().whenShown("TfrmModifySetting").action([](Form& f) {
        auto& editor = static_cast<TfrmModifySetting&>(f);
        downTo(f, *editor.grdSection, "SECTION", "ОСНОВНАЯ_НАСТРОЙКА");
        downTo(f, *editor.grdSetting, "VARNAME", "IDTYPESPROFOWNERS");
        f.pressKey(vk::F4);
        f.pressKey(vk::Escape);
    });
    openSection(*main, "Настройка", "Общие параметры системы");
    EXPECT_EQ(text(boxes.take()), "");
    installSalary();
    boxes.take();
    openSection(*main, "Справочники", "Аналитические справочники");
    auto* analytic = openForm<TfrmCommonSprList>();
    ASSERT_TRUE(analytic) << text(boxes.take());
    downTo(*analytic, *analytic->grdKinds, "NAME", "Субъекты хозяйствования");
    responder()
        .whenShown("TfrmSprKart")
        .action(clickInto("E_CODE"))
        .type("01")
        .action(clickInto("E_NAME"))
        .type("ООО \"Ромашка\"")
        .action(clickOn("BtnOk1"));
    ASSERT_TRUE(analytic->setActiveControl(analytic->grd));
    clickShown(analytic->btnInsert);
    analytic->close();
    typeRecord("Справочник. Структурные подразделения.", "Администрация", [](Form& f) {
        pickF2(f, "P_IDFIRM", "NAME", "ООО \"Ромашка\"");
    });

    // The order typed into its card: the number proposed, the date, the
    // kind; on its page one row of two accountants' positions in the division.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt,
                                 "Приказы на ведение штатного расписания", true))
        << pageMenuText(*main);
    auto* register_ = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(register_) << text(boxes.take());
    int rowsTyped = -1;
    responder().whenShown("TfrmAnyTableSprKart").action([&rowsTyped](Form& f) {
        clickInto("E_NDOC")(f);
        typeInto(f, "D_DATEDOC", "01.03.2024");
        auto* kind = dynamic_cast<ComboBox*>(findControl(f, "B_ORDERTYPE"));
        ASSERT_TRUE(kind) << dumpForm(f);
        pick(f, *kind, "Ввод штатной единицы в расписание");
        auto* rows = dynamic_cast<TShopAnyTableListingPanel*>(findControl(f, "P_STAFFORDER1"));
        ASSERT_TRUE(rows) << dumpForm(f);
        responder().whenShown("TfrmAnyTableSprKart").action([](Form& row) {
            pickF2(row, "P_IDDIVISION", "NAME", "Администрация");
            pickF2(row, "P_IDPOST", "NAME", "Бухгалтер");
            typeInto(row, "N_STAFFCOUNT", "2");
            // Leaving the count takes it.
            auto* post = dynamic_cast<TcsPanelCode*>(findControl(row, "P_IDPOST"));
            ASSERT_TRUE(post && row.setActiveControl(post->CodeEdit())) << dumpForm(row);
            clickOn("BtnOk1")(row);
        });
        clickShown(rows->Navigator->Buttons(nbInsert1));
        rowsTyped = rows->LocalRowCount();
        clickOn("BtnOk1")(f);
    });
    clickShown(register_->btnInsert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(rowsTyped, 1);
    const TSelectedRows order = SelectRows(MainConnectionName, "SELECT Id, OrderType, Status FROM sl_StaffOrderList");
    ASSERT_EQ(order.Rows.size(), 1u);
    EXPECT_EQ(order.Rows[0][1].asInt64(), 1);
    EXPECT_EQ(order.Rows[0][2].asInt64(), 0);

    // Ctrl+Enter on it posts it: the starter set's script makes the unit.
    ASSERT_TRUE(register_->qSpr.locate(register_->Model.Def.FieldPrefix + "ID", order.Rows[0][0]));
    register_->setActiveControl(register_->grd);
    register_->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM sl_StaffOrderList").asInt64(), 1);
    register_->close();

    // "Штатное расписание" lists the unit with its positions all vacant.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Штатное расписание", true))
        << pageMenuText(*main);
    auto* staff = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(staff) << text(boxes.take());
    EXPECT_EQ(staff->qSpr.recordCount(), 1);
    const TSelectedRows unit =
        SelectRows(MainConnectionName, "SELECT Name, StaffCount, VacancyCount, Code FROM sl_StaffList");
    ASSERT_EQ(unit.Rows.size(), 1u);
    EXPECT_EQ(Trim(unit.Rows[0][0].asString()), "Администрация Бухгалтер");
    EXPECT_EQ(unit.Rows[0][1].asInt64(), 2);
    EXPECT_EQ(unit.Rows[0][2].asInt64(), 2);
    EXPECT_EQ(Trim(unit.Rows[0][3].asString()).size(), 6u);
    staff->close();
}

// The salary page of the page menu offers the salary sections whose windows
// the program has, and only while the salary section is there.
TEST_F(SalaryMonth, TheSalaryPageHoldsTheBuiltSectionsWhileTheSectionIsThere) {
    firstStart();
    ASSERT_FALSE(HasFatalFailure());
    installSalary();
    boxes.take();
    ASSERT_TRUE(hasPage("Управление персоналом")) << pageMenuText(*main);
    const std::vector<int> shown = pageCodes("Управление персоналом");
    std::vector<int> built;
    for (const auto& [module, section] : qx::modules::ModuleSections()) {
        const int code = section->Code;
        const bool salary = code == 4051 || (code > 4200 && code < 4513);
        if (!salary || section->CodeTo > 0 || !section->Open) continue;
        if (SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM TreeTask WHERE Id = :C", {{"C", qx::db::Value(code)}})
                .asInt64() > 0)
            built.push_back(code);
    }
    std::vector<int> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    std::sort(built.begin(), built.end());
    EXPECT_EQ(sorted, built) << pageMenuText(*main);
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), 4051) != shown.end()) << pageMenuText(*main);

    // Without the salary settings group the page goes.
    ExecStatement(MainConnectionName, "DELETE FROM SettingGroup WHERE Name = :N",
                  {{"N", qx::db::Value(std::string("Управление персоналом"))}});
    main->InitShopComponent(false);
    boxes.take();
    EXPECT_FALSE(hasPage("Управление персоналом")) << pageMenuText(*main);
}

// The schedule of March laid out day by day from the list of days off: the
// weekends marked and the weekdays made work days of "Пятидневка", saved;
// the period's schedule row holds 21 days and 168 hours.
TEST_F(SalaryMonth, MarchIsLaidOutDayByDayAndThePeriodTakesItsTotals) {
    firstStart();
    ASSERT_FALSE(HasFatalFailure());
    installSalary();
    boxes.take();
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список периодов расчета зарплаты", true))
        << pageMenuText(*main);
    auto* periods = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(periods) << text(boxes.take());
    responder().whenShown("TfrmAnyTableSprKart").action([](Form& f) {
        typeInto(f, "D_DATEBEGIN", "01.03.2024");
        typeInto(f, "D_DATEEND", "31.03.2024");
        clickOn("BtnOk1")(f);
    });
    clickShown(periods->btnInsert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    const int season = int(SelectOneValue(MainConnectionName, "SELECT MAX(Id) FROM sl_SeasonList").asInt64());
    ASSERT_GT(season, 0);
    periods->close();
    boxes.take();

    layOutMarchByDays();
    ASSERT_FALSE(HasFatalFailure());

    // "Графики рабочего времени" (Ctrl+F2) of the period: 21 days, 168 hours.
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список периодов расчета зарплаты", true))
        << pageMenuText(*main);
    periods = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(periods) << text(boxes.take());
    ASSERT_TRUE(periods->qSpr.locate(periods->Model.Def.FieldPrefix + "ID", qx::db::Value(season)));
    std::string dayCount, hourCount;
    responder().whenShown("TfrmAnyTableSprList").action([&](Form& f) {
        auto& norms = dynamic_cast<TfrmAnyTableSprList&>(f);
        ASSERT_EQ(norms.qSpr.recordCount(), 1);
        const std::string prefix = norms.Model.Def.FieldPrefix;
        dayCount = norms.qSpr.fieldByName(prefix + "QDAYS").value().asString();
        hourCount = norms.qSpr.fieldByName(prefix + "QHOURS").value().asString();
        norms.close();
    });
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F2, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(dayCount, "21");
    EXPECT_EQ(hourCount, "168");
    periods->close();
}

// The month kept by days: with the time sheet by days switched on from the
// first of March in the salary settings, Shift+F5 of March in the register of
// the pay periods opens the sheet by days; Иванов's row has a column per day
// of the month; the sick leave entered on its card from the sheet, the other
// work days filled from the schedule, the account takes both columns.
TEST_F(SalaryMonth, MarchIsKeptByDaysOnTheTimeSheetByDays) {
    TMarch march;
    hireIntoOpenMarch(march);
    ASSERT_FALSE(HasFatalFailure());
    layOutMarchByDays();
    ASSERT_FALSE(HasFatalFailure());

    // "Вводить табель в разрезе дней" ticked, "Хранить табель в разрезе дней
    // начиная с (дата)" 01.03.2024, in the salary settings.
    const auto setSheetSetting = [&](const char* Name, std::function<void(Form&)> Type) {
        responder().whenShown("TfrmModifySettingKart").action(Type).action(clickOn("BtnOk1"));
        responder().whenShown("TfrmModifySetting").action([Name](Form& f) {
            auto& editor = static_cast<TfrmModifySetting&>(f);
            downTo(f, *editor.grdSection, "SECTION", "ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ");
            downTo(f, *editor.grdSetting, "VARNAME", Name);
            f.pressKey(vk::F4);
            f.pressKey(vk::Escape);
        });
        ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt,
                                     "Общие параметры системы \"Управление персоналом\"", true))
            << pageMenuText(*main);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
    };
    setSheetSetting("ISSHEETBYDAYS", [](Form& f) {
        auto* byDays = dynamic_cast<CheckBox*>(findControl(f, "ValueEditor"));
        ASSERT_TRUE(byDays) << dumpForm(f);
        if (!byDays->checked()) tick(f, *byDays);
    });
    setSheetSetting("DATSAVESHEETBYDAYS", [](Form& f) { typeInto(f, "ValueEditor", "01.03.2024"); });
    EXPECT_EQ(setting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "ISSHEETBYDAYS"), "Да");
    EXPECT_EQ(setting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "DATSAVESHEETBYDAYS"), "01.03.2024");
    // The salary references formed again, the sheet columns' cards offer their
    // quick-entry keys: "Рабочие часы" gets its column title and
    // Ctrl+Shift+F9.
    for (const std::string& line : installSalary()) EXPECT_FALSE(line.starts_with("Ошибка")) << line;
    boxes.take();
    ASSERT_TRUE(clickSectionItem(*main, "Справочники", std::nullopt, "Справочник. Колонки табеля рабочего времени.", true))
        << pageMenuText(*main);
    auto* columns = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(columns) << text(boxes.take());
    ASSERT_TRUE(columns->qSpr.locate(columns->Model.Def.FieldPrefix + "NAME", qx::db::Value(std::string("Рабочие часы"))));
    responder().whenShown("TfrmAnyTableSprKart").action([](Form& f) {
        typeInto(f, "E_SHORTNAME", "Часы");
        typeInto(f, "E_KEYINSHEET", "Ctrl+Shift+F9");
        clickInto("E_NAME")(f);
        clickOn("BtnOk1")(f);
    });
    clickShown(columns->btnEdit);
    columns->close();
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(Trim(SelectOneValue(MainConnectionName, "SELECT KeyInSheet FROM sl_SheetColumnList WHERE Name = 'Рабочие часы'")
                       .asString()),
              "Ctrl+Shift+F9");
    // The days column "Больничные" typed into the list of sheet columns, the
    // accrual "Больничный" into the list of accruals and deductions: its
    // sheet column "Больничные", its letter "Б" in the sheet.
    typeRecord("Справочник. Колонки табеля рабочего времени.", "Больничные",
               [](Form& f) { typeInto(f, "E_SHORTNAME", "Больн"); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(clickSectionItem(*main, "Справочники", std::nullopt, "Справочник начислений/удержаний", true))
        << pageMenuText(*main);
    auto* ioKinds = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(ioKinds) << text(boxes.take());
    responder().whenShown("TfrmAnyTableSprKart").action([](Form& f) {
        clickInto("E_CODE")(f);
        findControl(f, "E_CODE")->setText("5");
        typeInto(f, "E_NAME", "Больничный");
        auto* kind = dynamic_cast<ComboBox*>(findControl(f, "B_TYPE_IO"));
        ASSERT_TRUE(kind) << dumpForm(f);
        pick(f, *kind, "+");
        auto& card = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* pages = card.Controls ? card.Controls->PageControl : nullptr;
        ASSERT_TRUE(pages && pages->pageCount() >= 2) << dumpForm(f);
        ASSERT_TRUE(pages->setActivePage(pages->pages()[1]));
        pickF2(f, "P_IDSHEETCOLUMN", "NAME", "Больничные");
        typeInto(f, "E_LETTERINSHEET", "Б");
        clickInto("E_KEYINSHEET")(f);
        clickOn("BtnOk1")(f);
    });
    clickShown(ioKinds->btnInsert);
    ioKinds->close();
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows sickKind = SelectRows(
        MainConnectionName, "SELECT k.Type_IO, c.Name, k.LetterInSheet, c.TypeOfSheet FROM sl_InOutList k "
                            "JOIN sl_SheetColumnList c ON c.Id = k.IdSheetColumn WHERE k.Name = 'Больничный'");
    ASSERT_EQ(sickKind.Rows.size(), 1u);
    EXPECT_EQ(Trim(sickKind.Rows[0][0].asString()), "+");
    EXPECT_EQ(Trim(sickKind.Rows[0][1].asString()), "Больничные");
    EXPECT_EQ(Trim(sickKind.Rows[0][2].asString()), "Б");
    EXPECT_EQ(sickKind.Rows[0][3].asInt64(), 1);

    // The period's accounts: Ctrl+F4 of the register, "Добавление
    // отсутствующих карточек сотрудников".
    ASSERT_TRUE(clickSectionItem(*main, "Управление персоналом", std::nullopt, "Список периодов расчета зарплаты", true))
        << pageMenuText(*main);
    auto* periods = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(periods) << text(boxes.take());
    ASSERT_TRUE(periods->qSpr.locate(periods->Model.Def.FieldPrefix + "ID", qx::db::Value(march.Season)));
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F4, shift::Ctrl);
    TfrmPersonalAccountList* accounts = nullptr;
    for (Form* f : app().openForms())
        if (auto* l = dynamic_cast<TfrmPersonalAccountList*>(f)) accounts = l;
    ASSERT_TRUE(accounts) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    clickPopup(*accounts->ppp, "Добавление отсутствующих карточек сотрудников");
    EXPECT_TRUE(holds(boxes.take(), "Добавлено лицевых счетов: 1"));
    accounts->navBtnRefresh();
    ASSERT_EQ(accounts->qPersonalAccount.recordCount(), 1);

    // Shift+F5 of March: the sheet by days, "Продолжить" on its divisions;
    // Иванов's row with the 31 days of March.
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F5, shift::Shift);
    TfrmWorkTimeSheetByDay* sheet = nullptr;
    for (Form* f : app().openForms())
        if (auto* w = dynamic_cast<TfrmWorkTimeSheetByDay*>(f)) sheet = w;
    ASSERT_TRUE(sheet) << text(boxes.take());
    EXPECT_EQ(sheet->caption(), "Данные табеля за период 2024.03 (Март 2024)");
    std::vector<std::string> readErrors;
    responder().whenShown("TfrmInfoMemo").action([&readErrors](Form& f) {
        readErrors = static_cast<TfrmInfoMemo&>(f).Memo->lines();
    }).result(mr::Ok);
    clickShown(sheet->BtnOk1);
    ASSERT_TRUE(sheet->SheetShowing()) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(readErrors, std::vector<std::string>{});
    // The memo's answer was not needed.
    responder().clear();
    ASSERT_EQ(sheet->SheetQuery.recordCount(), 1);
    EXPECT_EQ(Trim(sheet->SheetQuery.fieldByName("FIO").asString()), "Иванов Иван Иванович");
    // The opening's 168 hours spread over the work days of the schedule: 8 on
    // each weekday of March, the weekends empty.
    std::vector<std::string> dayTitles;
    std::string cells;
    int workDays = 0;
    for (int c = 0; c < sheet->grd->ColumnCount(); ++c) {
        const std::string field = UpperCaseRus(sheet->grd->Columns(c)->fieldName());
        const std::string cell = sheet->grd->cellText(sheet->grd->focusedRow(), c);
        cells += field + "=" + cell + "|";
        if (field.rfind("D_", 0) != 0) continue;
        dayTitles.push_back(sheet->grd->Columns(c)->title());
        // 01.03.2024 is a Friday.
        const int day = int(dayTitles.size());
        const bool weekend = (day + 4) % 7 == 0 || (day + 4) % 7 == 6;
        EXPECT_EQ(cell, weekend ? "" : "8") << field;
        if (cell == "8") ++workDays;
    }
    ASSERT_EQ(dayTitles.size(), 31u) << cells;
    EXPECT_EQ(dayTitles.front(), "01") << cells;
    EXPECT_EQ(dayTitles.back(), "31") << cells;
    EXPECT_EQ(workDays, 21) << cells;

    // The work-hours key typed on 20 of the work days, the 29th left empty by
    // the navigator's Delete; "Сохранить" writes the sheet and closes it.
    int hoursColumn = -1;
    for (int c = 0; c < sheet->grd->ColumnCount(); ++c) {
        const std::string field = UpperCaseRus(sheet->grd->Columns(c)->fieldName());
        if (field.rfind("D_", 0) != 0) continue;
        const int day = std::stoi(field.substr(8, 2));
        const bool weekend = (day + 4) % 7 == 0 || (day + 4) % 7 == 6;
        if (weekend) continue;
        sheet->setActiveControl(sheet->grd);
        sheet->grd->setFocusedColumn(c);
        if (day == 29) {
            clickShown(sheet->navBtnDeleteButton);
            hoursColumn = c;
        } else {
            sheet->pressKey(vk::F9, shift::Ctrl | shift::Shift);
        }
    }
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_GE(hoursColumn, 0);
    EXPECT_EQ(sheet->grd->cellText(sheet->grd->focusedRow(), hoursColumn), "");
    std::string typed;
    for (int c = 0; c < sheet->grd->ColumnCount(); ++c)
        if (UpperCaseRus(sheet->grd->Columns(c)->fieldName()).rfind("D_", 0) == 0)
            typed += sheet->grd->cellText(sheet->grd->focusedRow(), c) + "|";
    EXPECT_EQ(typed, "8|||8|8|8|8|8|||8|8|8|8|8|||8|8|8|8|8|||8|8|8|8||||");

    // The hours of the 18th and the 19th taken away by the navigator's Delete
    // (a cell of hours takes no card); Enter on the 18th opens the entry card
    // of that day: "Больничный" up to the 19th; the sheet shows its letter on
    // both days.
    const auto focusDay = [&](int Day) {
        for (int c = 0; c < sheet->grd->ColumnCount(); ++c)
            if (UpperCaseRus(sheet->grd->Columns(c)->fieldName()) == "D_202403" + std::to_string(Day))
                sheet->grd->setFocusedColumn(c);
    };
    responder().whenShown("frmPersonalAccountKart").action([](Form& f) {
        pickF2(f, "pnlSheetColumn", "NAME", "Больничные");
        pickF2(f, "pnlIO", "NAME", "Больничный");
        auto& k = dynamic_cast<TfrmPersonalAccountKart&>(f);
        k.setActiveControl(k.edtDate2);
        k.edtDate2->selectAll();
        k.typeText("19.03.2024");
        k.pressKey(vk::Tab);
        clickShown(k.BtnOk);
    });
    sheet->setActiveControl(sheet->grd);
    for (int day : {18, 19}) {
        focusDay(day);
        clickShown(sheet->navBtnDeleteButton);
    }
    focusDay(18);
    sheet->pressKey(vk::Return);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    // Ctrl+8 "Проставить рабочие дни из графика": the other work days, the
    // 29th among them, get their 8 hours; the sick leave stays.
    sheet->pressKey('8', shift::Ctrl);
    EXPECT_EQ(text(boxes.take()), "");
    typed.clear();
    for (int c = 0; c < sheet->grd->ColumnCount(); ++c)
        if (UpperCaseRus(sheet->grd->Columns(c)->fieldName()).rfind("D_", 0) == 0)
            typed += sheet->grd->cellText(sheet->grd->focusedRow(), c) + "|";
    EXPECT_EQ(typed, "8|||8|8|8|8|8|||8|8|8|8|8|||Б|Б|8|8|8|||8|8|8|8|8|||");
    // Иванов's totals: 19 work days, 2 days of sick leave.
    const auto columnId = [](const char* Name) {
        return SelectOneValue(MainConnectionName, "SELECT Id FROM sl_SheetColumnList WHERE Name = :N",
                              {{"N", qx::db::Value(std::string(Name))}})
            .asInt64();
    };
    const int64_t dayColumn = columnId("Рабочие дни"), hourColumn = columnId("Рабочие часы"),
                  sickColumn = columnId("Больничные");
    const auto total = [&](int64_t Column) {
        const std::string field = "S_" + std::to_string(Column);
        for (int c = 0; c < sheet->grd->ColumnCount(); ++c)
            if (UpperCaseRus(sheet->grd->Columns(c)->fieldName()) == field)
                return sheet->grd->cellText(sheet->grd->focusedRow(), c);
        return std::string("<no column>");
    };
    EXPECT_EQ(total(dayColumn), "19 дн.");
    EXPECT_EQ(total(sickColumn), "2 дн.");
    // The navigator's Preview on Иванов's row: the print form of the time
    // sheet that the salary's starter set ships, previewed and saved as PDF;
    // it lists the period's sheet columns as saved, Иванов's among them.
    {
        const fs::path sheetPdf = dir.path() / "Табель рабочего времени.pdf";
        clickShown(sheet->navBtnPreviewButton);
        auto* preview = openForm<qx::report::TfrPreviewForm>();
        ASSERT_TRUE(preview) << text(boxes.take());
        const FileDialogRunner saved = setFileDialogRunner([&sheetPdf](FileDialogRequest& r) {
            r.fileName = sheetPdf.string();
            return true;
        });
        clickShown(preview->btnSave);
        setFileDialogRunner(saved);
        preview->close();
        EXPECT_EQ(text(boxes.take()), "");
        ASSERT_TRUE(fs::exists(sheetPdf)) << sheetPdf;
        const std::string printed = qx::report::test::PdfPageText(sheetPdf.string(), 1);
        for (const char* part : {"Табель рабочего времени", "Март 2024", "Иванов Иван Иванович", "Рабочие часы"})
            EXPECT_NE(printed.find(part), std::string::npos) << part << "\n" << printed;
        EXPECT_TRUE(sheet->SheetShowing());
    }
    EXPECT_EQ(sheet->BtnOk1->caption(), "Сохранить");
    clickShown(sheet->BtnOk1);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_FALSE(sheet->visible());

    // "Расчет заработной платы" (Ctrl+F10) of March; the account opened by
    // the list's edit button: the page "Табель" (Ctrl+F3) holds 19 work days,
    // 152 hours and the 2 days of sick leave, "Оклад" 38 000 for the 19 days.
    // The accrual "Больничный" typed above has no script of its own: the
    // run lists it in its memo of errors and, once that is read, says what
    // it calculated.
    std::string calcErrors;
    responder().whenShown("TfrmInfoMemo").action([&calcErrors](Form& f) {
        calcErrors = text(static_cast<TfrmInfoMemo&>(f).Memo->lines());
    }).result(mr::Ok);
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F10, shift::Ctrl);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_NE(calcErrors.find("Начисление (удержание) 5 Больничный"), std::string::npos) << calcErrors;
    EXPECT_NE(calcErrors.find("не найден скрипт для расчета ЗП"), std::string::npos) << calcErrors;
    EXPECT_EQ(text(boxes.take()),
              text({"Расчет заработной платы за период 2024.03 (Март 2024) выполнен. Рассчитано лицевых счетов: 1"}));
    accounts->navBtnRefresh();
    const int64_t salaryKind = SelectOneValue(MainConnectionName, "SELECT Id FROM sl_InOutList WHERE Name = 'Оклад'").asInt64();
    int days = -1, hours = -1, sickDays = -1;
    std::string salary;
    responder().whenShown("frmPersonalAccount").action([&](Form& f) {
        auto* rows = dynamic_cast<DataGrid*>(findControl(f, "grd1"));
        ASSERT_TRUE(rows && rows->dataSource() && rows->dataSource()->dataSet()) << dumpForm(f);
        qx::db::DataSet& io = *rows->dataSource()->dataSet();
        if (io.locate("IdInOut", qx::db::Value(salaryKind)))
            for (int c = 0; c < rows->columnCount(); ++c)
                if (rows->column(c)->title() == "Начислено") salary = rows->cellText(rows->focusedRow(), c);
        f.pressKey(vk::F3, shift::Ctrl);
        auto* time = dynamic_cast<DataGrid*>(findControl(f, "grd2"));
        ASSERT_TRUE(time && time->dataSource() && time->dataSource()->dataSet()) << dumpForm(f);
        qx::db::DataSet& t = *time->dataSource()->dataSet();
        if (t.locate("IdSheetColumn", qx::db::Value(dayColumn)))
            days = int(t.fieldByName("SheetTime").value().toMoney().toDouble());
        if (t.locate("IdSheetColumn", qx::db::Value(hourColumn)))
            hours = int(t.fieldByName("SheetTime").value().toMoney().toDouble());
        if (t.locate("IdSheetColumn", qx::db::Value(sickColumn)))
            sickDays = int(t.fieldByName("SheetTime").value().toMoney().toDouble());
    }).key(vk::Return, shift::Ctrl);
    accounts->setActiveControl(accounts->grd);
    clickShown(dynamic_cast<ToolButton*>(findControl(*accounts, "navBtnEdit")));
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(days, kSheetWorkDays);
    EXPECT_EQ(hours, kSheetWorkDays * 8);
    EXPECT_EQ(sickDays, 2);
    EXPECT_EQ(salary, "38 000.00");
    accounts->close();

    // The sheet opened again shows the same cells.
    periods->setActiveControl(periods->grd);
    periods->pressKey(vk::F5, shift::Shift);
    sheet = nullptr;
    for (Form* f : app().openForms())
        if (auto* w = dynamic_cast<TfrmWorkTimeSheetByDay*>(f); w && w->visible()) sheet = w;
    ASSERT_TRUE(sheet) << text(boxes.take());
    readErrors.clear();
    responder().whenShown("TfrmInfoMemo").action([&readErrors](Form& f) {
        readErrors = static_cast<TfrmInfoMemo&>(f).Memo->lines();
    }).result(mr::Ok);
    clickShown(sheet->BtnOk1);
    ASSERT_TRUE(sheet->SheetShowing()) << text(boxes.take());
    std::string again;
    for (int c = 0; c < sheet->grd->ColumnCount(); ++c)
        if (UpperCaseRus(sheet->grd->Columns(c)->fieldName()).rfind("D_", 0) == 0)
            again += sheet->grd->cellText(sheet->grd->focusedRow(), c) + "|";
    EXPECT_EQ(again, typed);
    EXPECT_EQ(readErrors, std::vector<std::string>{});
    // The memo's answer was not needed.
    responder().clear();
    // Closed without saving: "Нет" to the close question.
    responder().answerBoxWith("Нет");
    sheet->close();
    EXPECT_EQ(boxes.take(), std::vector<std::string>{"Сохранить изменения в табеле рабочего времени ?"});
    EXPECT_FALSE(sheet->visible());
    periods->close();
}

} // namespace salary_month
} // namespace
