// A month of salary, as the administrator and the accountant go through it
// from an empty home at the program's windows: the salary section's
// references and starter set installed from the designer of additional
// references, the salary settings opened from the salary page of the menu
// and the card index kept through personnel orders.
//
// Every step goes through the windows the main menu opens; the database is
// read only to check what the windows wrote.

#include "scenarios/ScenarioSteps.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableList.h"
#include "references/DesignerWindow.h"
#include "references/ReferenceSetRun.h"
#include "references/ShopAnyTableSprCreate.h"
#include "shell/MainForm.h"
#include "shell/ProgramStart.h"
#include "shell/qt/TextFitWalk.h"
#include "support/TempDir.h"
#include "ui/base/InfoMemo.h"
#include "ui/grids/SettingsEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {
// Its own names: the scenarios share one program and its unity batches.
namespace salary_month {

using namespace qx::test::scenario;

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
        if (TfrmMain* f = main.get()) {
            f->close();
            if ((f = main.get())) f->free();
        }
        app().reset();
        presenter->checker = nullptr;
        presenter.reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    static std::string setting(const std::string& Section, const std::string& Key) {
        return Trim(SelectOneValue(MainConnectionName,
                                   "SELECT VarValue FROM CommonSetting WHERE Section = :S AND VarName = :K",
                                   {{"S", qx::db::Value(Section)}, {"K", qx::db::Value(Key)}})
                        .asString());
    }

    qx::test::TempDir dir{"quaxel-salary-month"};
    std::unique_ptr<CheckingPresenter> presenter;
    std::unique_ptr<qx::test::fits::FitChecker> checker;
    Boxes boxes;
    Watch<TfrmMain> main;
};

bool holds(const std::vector<std::string>& Lines, const std::string& Line) {
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

TEST_F(SalaryMonth, TheSalarySectionIsInstalledAndSetUpForAMonth) {
    // 1. The first start makes the enterprise.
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
    EXPECT_EQ(pageMenuText(*main).find("[Управление персоналом]"), std::string::npos) << pageMenuText(*main);

    // 2. The salary section's references from the designer's item, every
    // row as the dialog proposes it, Ok; the closing message names the
    // starter items.
    std::vector<std::string> report;
    responder().whenShown("frmShopAnyTableSprCreate").key(vk::Return, shift::Ctrl);
    responder().whenShown("TfrmInfoMemo").action([&report](Form& f) {
        report = static_cast<TfrmInfoMemo&>(f).Memo->lines();
    }).result(mr::Ok);
    openSection(*main, "Настройка", "Настройка дополнительных справочников");
    auto* designer = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(designer) << text(boxes.take());
    clickPopup(*designer->SprPopup1, "Формирование записей по справочникам (Управление персоналом)");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_TRUE(holds(report, "Добавлен справочник: Должности")) << text(report);
    for (const char* item : {"Начальные данные: Вид начисления <Оклад>",
                             "Начальные данные: Вид удержания <Налог на доходы физических лиц>",
                             "Начальные данные: Статус сотрудника <Основное место работы>",
                             "Начальные данные: График работы <Пятидневка> (8 часов)",
                             "Начальные данные: раздел печатных форм <Зарплата. Лицевой счет>"})
        EXPECT_TRUE(holds(report, item)) << item << "\n" << text(report);
    for (const std::string& line : report) EXPECT_FALSE(line.starts_with("Ошибка")) << line;
    designer->close();
    boxes.take();

    // 3. "Общие параметры системы "Управление персоналом"" from the salary
    // page: the card index is kept through personnel orders.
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
}

} // namespace salary_month
} // namespace
