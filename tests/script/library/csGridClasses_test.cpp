#include "script/library/csGridClasses.h"
#include "core/data/MainConnectionName.h"

#include <gtest/gtest.h>

#include "core/data/csDBQuery.h"
#include "core/script/HostObjects.h"
#include "core/script/Script.h"
#include "goods/GoodsSchema.h"
#include "platform/db/Firebird.h"
#include "ui/base/ScriptComponents.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "script/library/csFunctions.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/GridsDatabase.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csDbNavigator.h"

using namespace qx::ui;
using namespace qx::script;
namespace db = qx::db;

namespace {

class ScriptGridTest : public GridsDatabaseTest<ScriptGridTest> {
protected:
    static void SetUpTestSuite() {
        open("scriptgrid.fdb", [](db::Attachment& att) {
            schema::ensureSchema(att, {schema::goodsSchema()});
            db::executeSql(att, "insert into Label (Id, Code, FullName) values (1, 'B', 'Молоко')");
            db::executeSql(att, "insert into Label (Id, Code, FullName) values (2, 'A', 'Хлеб')");
        });
    }
    void SetUp() override {
        UiTest::SetUp();
        RegisterFunctionLibrary();
        resetGlobalUnit();
        globalUnit();
        form = app().createForm<Form>("frmScript");
        q.SetDatabaseName(MainConnectionName);
        q.SetSqlText("select Code, FullName as Name from Label order by Id");
        q.open();
    }
    void TearDown() override {
        app().reset();
        q.close();
        resetGlobalUnit();
        UiTest::TearDown();
    }
    void run(const std::string& text) {
        Script s;
        s.addObject("Form1", componentRef(form));
        s.addObject("Q", dataSetRef(&q));
        s.setText(text);
        ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        s.execute();
    }
    TcsQuery q;
    Form* form = nullptr;
};


TEST_F(ScriptGridTest, AScriptMakesAGridAndANavigatorThatShowTheQuery) {
    run("var Src: TDataSource; G: TBDBGrid; N: TcsDbNavigator; P: TcsPopup;\n"
        "begin\n"
        "  Src := TDataSource.Create(Form1);\n"
        "  Src.DataSet := Q;\n"
        "  G := TBDBGrid.Create(Form1);\n"
        "  G.Name := 'grdScript';\n"
        "  G.Parent := Form1;\n"
        "  G.DataSource := Src;\n"
        "  N := TcsDbNavigator.Create(Form1);\n"
        "  N.Name := 'navScript';\n"
        "  N.Parent := Form1;\n"
        "  N.DataSource := G.DataSource;\n"
        "  P := TcsPopup.Create(Form1);\n"
        "  P.Name := 'popScript';\n"
        "  P.DBNavigator := N;\n"
        "end.");
    auto* grid = form->find<TBDBGrid>("grdScript");
    auto* nav = form->find<TcsDbNavigator>("navScript");
    auto* popup = form->find<TcsPopup>("popScript");
    ASSERT_TRUE(grid && nav && popup);
    EXPECT_EQ(grid->parent(), form);
    ASSERT_EQ(grid->rowCount(), 2);
    int code = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->cellText(0, c) == "B") code = c;
    ASSERT_GE(code, 0);
    EXPECT_EQ(grid->cellText(1, code), "A");
    ASSERT_NE(nav->DataSource(), nullptr);
    EXPECT_EQ(nav->DataSource(), grid->dataSource());
    EXPECT_EQ(nav->DataSource()->dataSet(), &q);
    EXPECT_EQ(popup->DBNavigator(), nav);

    // The navigator moves the record the grid shows.
    nav->Button(dbnLast)->click();
    EXPECT_EQ(q.fieldByName("CODE").asString(), "A");
}

TEST_F(ScriptGridTest, AWrongValueForADataSourceIsAScriptError) {
    Script s;
    s.addObject("Form1", componentRef(form));
    s.addObject("Q", dataSetRef(&q));
    s.setText("var G: TBDBGrid; begin G := TBDBGrid.Create(Form1); G.DataSource := Q; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    EXPECT_ANY_THROW(s.execute());
    auto* grid = dynamic_cast<TBDBGrid*>(form->components().back());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->dataSource(), nullptr);
}

TEST_F(ScriptGridTest, NavigatorEventsRunScriptProceduresUntilTheScriptGoes) {
    auto s = std::make_unique<Script>();
    s->addObject("Form1", componentRef(form));
    s->addObject("Q", dataSetRef(&q));
    s->setText("var Clicked, Refreshed: Integer; N: TcsDbNavigator; Src: TDataSource;\n"
               "procedure NavClick(Sender: TObject; Button: Integer); begin Clicked := Button; end;\n"
               "procedure NavRefresh(Sender: TObject); begin Inc(Refreshed); end;\n"
               "begin\n"
               "  Clicked := -1;\n"
               "  Src := TDataSource.Create(Form1); Src.DataSet := Q;\n"
               "  N := TcsDbNavigator.Create(Form1); N.Name := 'navScript'; N.Parent := Form1; N.DataSource := Src;\n"
               "  N.OnClick := 'NavClick'; N.OnBtnRefresh := 'NavRefresh';\n"
               "end.");
    ASSERT_TRUE(s->compile()) << s->errorMessage() << " " << s->errorPos();
    s->execute();
    auto* nav = form->find<TcsDbNavigator>("navScript");
    ASSERT_NE(nav, nullptr);
    nav->Button(dbnRefresh)->click();
    EXPECT_EQ(s->variable("Refreshed").toString(), "1");
    nav->Button(dbnLast)->click();
    EXPECT_EQ(s->variable("Clicked").toString(), std::to_string(int(dbnLast)));
    s.reset();
    EXPECT_FALSE(nav->OnNavClick);
    EXPECT_FALSE(nav->OnBtnRefresh);
}

}  // namespace
