#include "ui/grids/csDbNavigator.h"

#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/DBToolBar.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

class DbNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 20);
        ds.createDataSet();
        for (int i = 1; i <= 3; ++i) ds.appendRecord({i, "n" + std::to_string(i)});
        ds.first();
        form = app().createForm<Form>("frmNav");
        nav = form->add<TcsDbNavigator>("nav");
        nav->SetDataSource(&src);
    }
    void TearDown() override { app().reset(); }

    // "+" for an enabled button, "-" for a disabled one, in button order (the separator left out).
    std::string states() {
        std::string s;
        for (int i = 0; i < DbNavButtonCount; ++i)
            if (i != dbnSeparate) s += nav->Button(TDbNavigateBtn(i))->enabled() ? '+' : '-';
        return s;
    }

    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    TcsDbNavigator* nav = nullptr;
};

TEST_F(DbNavigatorTest, ButtonsFollowTheDatasetsState) {
    //                 F P N L I C D E P C R F O P V W X
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* states;
    } cases[] = {
        {"first record", [&] { ds.first(); }, "--++++++--+++++++"},
        {"middle", [&] { ds.next(); }, "++++++++--+++++++"},
        {"last record", [&] { ds.last(); }, "++--++++--+++++++"},
        // Post and Cancel are hidden, so disabled; while editing the rest of the data buttons stop.
        {"editing", [&] { ds.edit(); }, "++--------------+"},
        {"read-only", [&] { ds.cancel(); ds.setReadOnly(true); nav->ActiveChanged(); }, "++--------+++++++"},
        {"closed", [&] { ds.close(); }, "----------------+"},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(states(), c.states) << c.what;
    }
}

TEST_F(DbNavigatorTest, VisibleButtonsSizeThePanelAndHintsReplaceOnlyNonEmptyLines) {
    // Filter and print carry a drop-down arrow.
    constexpr int arrows = 2 * qx::ui::ToolBar::kDropDownArrow;
    const int full = nav->width();
    EXPECT_EQ(full, 15 * 26 + 10 + arrows);
    TDbButtonSet set = TcsDbNavigator::DefaultVisibleButtons();
    set.erase(dbnSeparate);
    nav->SetVisibleButtons(set);
    EXPECT_EQ(nav->width(), 15 * 26 + arrows);
    EXPECT_EQ(nav->Button(dbnInsert)->left(), 4 * 26);
    nav->SetHints({"Начало", "", "", "Конец"});
    EXPECT_EQ(nav->Button(dbnFirst)->hint(), "Начало");
    EXPECT_EQ(nav->Button(dbnNext)->hint(), "Следующая запись");
    EXPECT_EQ(nav->Button(dbnLast)->hint(), "Конец");
}

TEST_F(DbNavigatorTest, ButtonsActOnTheDatasetOrRaiseTheFormsEvents) {
    std::vector<std::string> log;
    nav->BeforeAction = [&](Component*, TDbNavigateBtn b) { log.push_back("before " + std::to_string(b)); };
    nav->OnNavClick = [&](Component*, TDbNavigateBtn b) { log.push_back("after " + std::to_string(b)); };
    nav->Button(dbnLast)->click();
    EXPECT_EQ(ds["ID"].asInteger(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"before 3", "after 3"}));
    // Delete asks first; Cancel keeps the record.
    app().responder().answerBox(mr::Cancel);
    nav->Button(dbnDelete)->click();
    EXPECT_EQ(ds.recordCount(), 3);
    app().responder().answerBox(mr::Ok);
    nav->Button(dbnDelete)->click();
    EXPECT_EQ(ds.recordCount(), 2);
    // The form's handler replaces the built-in edit.
    int edits = 0;
    nav->OnBtnEdit = [&](Component*) { ++edits; };
    nav->Button(dbnEdit)->click();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    // Insert without a handler: at the end it appends.
    ds.last();
    ds.next();
    nav->Button(dbnInsert)->click();
    EXPECT_EQ(ds.state(), db::DataSetState::Insert);
    // Disabled buttons do nothing.
    int refreshes = 0;
    nav->OnBtnRefresh = [&](Component*) { ++refreshes; };
    nav->Button(dbnRefresh)->click();
    EXPECT_EQ(refreshes, 0);
}

// "Печать и экспорт": the table command exports the grid of the form that
// shows the navigator's data, the data command the data itself; a form's own
// handler comes first.
TEST_F(DbNavigatorTest, TheExportMenuExportsTheFormsGridOrTheData) {
    auto* other = form->add<TBDBGrid>("grdOther");  // another data source: not exported
    db::ClientDataSet otherData;
    db::DataSource otherSource{&otherData};
    other->setDataSource(&otherSource);
    auto* grid = form->add<TBDBGrid>("grdRows");
    grid->setDataSource(&src);
    form->show();
    Control* exportedGrid = nullptr;
    db::DataSource* exportedData = nullptr;
    auto gridHook = TDBNavigator1::ExportGridHook;
    auto dataHook = TDBNavigator1::ExportDataSourceHook;
    TDBNavigator1::ExportGridHook = [&](Control& g) { exportedGrid = &g; };
    TDBNavigator1::ExportDataSourceHook = [&](db::DataSource& d) { exportedData = &d; };
    auto command = [&](const char* caption) {
        for (MenuItem* it : nav->ExportMenu()->items().items())
            if (it->caption() == caption) return it;
        return static_cast<MenuItem*>(nullptr);
    };
    ASSERT_NE(command("Экспорт таблицы в Excel"), nullptr);
    ASSERT_NE(command("Экспорт данных в Excel"), nullptr);
    command("Экспорт таблицы в Excel")->click();
    EXPECT_EQ(exportedGrid, grid);
    command("Экспорт данных в Excel")->click();
    EXPECT_EQ(exportedData, &src);
    int own = 0;
    nav->OnExportToExcelDbGrid = [&](Component*) { ++own; };
    exportedGrid = nullptr;
    command("Экспорт таблицы в Excel")->click();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(exportedGrid, nullptr);
    TDBNavigator1::ExportGridHook = gridHook;
    TDBNavigator1::ExportDataSourceHook = dataHook;
}

}  // namespace
