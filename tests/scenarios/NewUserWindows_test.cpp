// What a new user meets at the program's windows on the first day, beside
// the work itself: a list whose menu item is clicked again comes to the
// front instead of opening a second time, a list moved and closed opens
// again where it was left, and the common settings' window closes after a
// change without questions nobody asked and without the start's splash.
//
// Every step goes through the windows the main menu opens; the database is
// read only to check what the windows wrote.

#include "scenarios/ScenarioSteps.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "references/AnyTableList.h"
#include "shell/ProgramStart.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

using namespace qx::ui;

namespace {
// Its own names: the scenarios share one program and its unity batches.
namespace new_user_windows {

using namespace qx::test::scenario;

class NewUserWindows : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<CheckingPresenter>();
        presenter->picturePrefix = "newuser_";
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
        presenter.reset();
        unsetenv("XDG_CONFIG_HOME");
    }
    // The open lists of the groups of objects of accounting.
    static std::vector<TfrmAnyTableSprList*> groupLists() {
        std::vector<TfrmAnyTableSprList*> out;
        for (Form* f : app().openForms())
            if (auto* l = dynamic_cast<TfrmAnyTableSprList*>(f); l && l->visible()) out.push_back(l);
        return out;
    }
    qx::test::TempDir dir{"quaxel-new-user-windows"};
    std::unique_ptr<CheckingPresenter> presenter;
    Boxes boxes;
    Watch<TfrmMain> main;
};

TEST_F(NewUserWindows, AListComesToTheFrontOpensWhereItWasLeftAndTheSettingsCloseUnasked) {
    startFirstTime(main, boxes, dir.path() / "дом");
    ASSERT_FALSE(HasFatalFailure());

    // The shop's group typed into its list.
    const std::string item = "Группы объектов материального учета";
    openSection(*main, "Справочники", item);
    ASSERT_EQ(groupLists().size(), 1u) << text(boxes.take());
    TfrmAnyTableSprList* groups = groupLists()[0];
    responder().whenShown("TfrmAnyTableSprKart").action(clickInto("E_NAME")).type("Магазин на Садовой").action(clickOn("BtnOk1"));
    clickShown(groups->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    const int idShop = int(SelectOneValue(MainConnectionName, "SELECT Id FROM Shops WHERE Name = 'Магазин на Садовой'").asInt64());
    ASSERT_GT(idShop, 0);

    // Its menu item again, the main window in front: the same list comes
    // to the front, no second one opens.
    main->setFocus();
    openSection(*main, "Справочники", item);
    ASSERT_EQ(groupLists().size(), 1u);
    EXPECT_EQ(groupLists()[0], groups);
    EXPECT_EQ(app().activeForm(), groups);

    // Moved by the person and closed, the list opens again where it was
    // left, and as large.
    QWidget* window = presenter->widgetOf(*groups);
    ASSERT_TRUE(window);
    window->setGeometry(140, 120, 620, 420);
    QApplication::processEvents();
    const Rect left = groups->bounds();
    EXPECT_EQ(left.width, 620);
    groups->close();
    app().processMessages();
    EXPECT_TRUE(groupLists().empty());
    openSection(*main, "Справочники", item);
    ASSERT_EQ(groupLists().size(), 1u);
    EXPECT_EQ(groupLists()[0]->bounds(), left);
    groupLists()[0]->close();

    // "Основной IdShop" set in the common settings: the group's price list
    // is read for the first time as the window closes. Its columns get
    // their fields without a question about a column nobody added, and the
    // start's splash does not come back.
    responder()
        .whenShown("TfrmModifySettingKart")
        .action(clickInto("ValueEditor"))
        .key(vk::End)
        .key(vk::Back)
        .type(std::to_string(idShop))
        .action(clickOn("BtnOk1"));
    responder().whenShown("TfrmModifySetting").action([](Form& f) {
        auto& editor = static_cast<TfrmModifySetting&>(f);
        downTo(f, *editor.grdSection, "SECTION", "ОСНОВНАЯ_НАСТРОЙКА");
        downTo(f, *editor.grdSetting, "VARNAME", "CodeShop");
        f.pressKey(vk::F4);
        f.pressKey(vk::Escape);
    });
    presenter->pictured.clear();
    openSection(*main, "Настройка", "Общие параметры системы");
    EXPECT_EQ(presenter->pictured.count("frmSplash"), 0u);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(MainShop);
    EXPECT_EQ(MainShop->CodeShop, idShop);
    std::set<std::string> fields;
    for (const TCatalogueField& f : CatalogueFields(ConnectionByName(MainConnectionName), "LABELCENA"))
        fields.insert(f.Name);
    EXPECT_TRUE(fields.count("CENAPRICE1") && fields.count("CENAPRICE2")) << fields.size();
}

} // namespace new_user_windows
} // namespace
