/*
 * Drives grids, navigators, pop-ups and record marks from scripts and checks the resulting
 * components or the text a script built. The first suite has a database with two labels, an open
 * query q and a form; its scripts create components owned by that form, so C++ code can find them
 * after the script is gone. The second suite runs scripts that build their own objects, call
 * members in a fixed sequence and join the answers into one string for comparison.
 */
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
#include "platform/ui/CtrlGrid.h"
#include "platform/ui/DataControls.h"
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
    // Opens one database for the whole suite. The codes run against the ids, so q, ordered by Id,
    // gives B first and A second; the tests use these letters to tell which record is current.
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
    // The application is reset while q is still open, so the form and its data sources are dealt
    // with before the query they refer to is closed. The base class tears down last, as it set up
    // first.
    void TearDown() override {
        app().reset();
        q.close();
        resetGlobalUnit();
        UiTest::TearDown();
    }
    // The script is destroyed on return, but components created with Form1 as owner stay in the
    // form for the caller to inspect. A failed ASSERT leaves this helper, not the calling test.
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
    // The column is found by its content, since the column order is not assumed; -1 means that no
    // cell of the first row shows "B".
    int code = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->cellText(0, c) == "B") code = c;
    ASSERT_GE(code, 0);
    EXPECT_EQ(grid->cellText(1, code), "A");
    ASSERT_NE(nav->DataSource(), nullptr);
    // The script handed G.DataSource on to the navigator, so both must hold the same object, not
    // two sources over one query.
    EXPECT_EQ(nav->DataSource(), grid->dataSource());
    EXPECT_EQ(nav->DataSource()->dataSet(), &q);
    EXPECT_EQ(popup->DBNavigator(), nav);

    // The navigator moves the record the grid shows.
    nav->Button(dbnLast)->click();
    EXPECT_EQ(q.fieldByName("CODE").asString(), "A");
}

TEST_F(ScriptGridTest, AControlGridsRowPanelTakesAnEditThatShowsTheRecordUnderIt) {
    // G is declared as TDBCtrlGrid, and the script casts it to TcsDbCtrlGrid to reach DataSource
    // and RowPanel. The label's parent is the row panel, while its owner stays the form.
    run("var Src: TDataSource; G: TDBCtrlGrid; L: TLabel;\n"
        "begin\n"
        "  Src := TDataSource.Create(Form1);\n"
        "  Src.DataSet := Q;\n"
        "  G := TDBCtrlGrid.Create(Form1);\n"
        "  G.Name := 'cgrScript';\n"
        "  G.Parent := Form1;\n"
        "  TcsDbCtrlGrid(G).DataSource := Src;\n"
        "  L := TLabel.Create(Form1);\n"
        "  L.Name := 'lblCode';\n"
        "  L.Parent := TcsDbCtrlGrid(G).RowPanel;\n"
        "end.");
    auto* grid = form->find<DBCtrlGrid>("cgrScript");
    auto* label = form->find<Label>("lblCode");
    ASSERT_TRUE(grid && label);
    EXPECT_EQ(label->parent(), grid->rowPanel());
    auto* edit = form->make<DBEdit>("edtCode");
    edit->setParent(grid->rowPanel());
    edit->setDataSource(grid->dataSource());
    edit->setDataField("CODE");
    EXPECT_EQ(grid->dataSource()->dataSet(), &q);
    EXPECT_EQ(edit->text(), "B");
    EXPECT_EQ(grid->rowPanel()->top(), grid->clientRect().top);

    // Down in the grid moves the record; the panel and its edit follow.
    form->setActiveControl(grid);
    form->pressKey(vk::Down, shift::None, 0);
    EXPECT_EQ(q.fieldByName("CODE").asString(), "A");
    EXPECT_EQ(edit->text(), "A");
    EXPECT_EQ(grid->activeRow(), 1);
    // There is one real panel, moved to the active row: row 0 puts it at the top of the client
    // area, row 1 one panel height lower.
    EXPECT_EQ(grid->rowPanel()->top(), grid->clientRect().top + grid->panelHeight());

    // A click on the first row goes back to its record.
    grid->mouseDown(MouseButton::Left, shift::None, 5, grid->clientRect().top + 2);
    EXPECT_EQ(q.fieldByName("CODE").asString(), "B");
    EXPECT_EQ(grid->activeRow(), 0);
}

TEST_F(ScriptGridTest, AWrongValueForADataSourceIsAScriptError) {
    Script s;
    s.addObject("Form1", componentRef(form));
    s.addObject("Q", dataSetRef(&q));
    // Q is a data set, not a TDataSource. The text still compiles, so the mismatch shows up when
    // the assignment runs.
    s.setText("var G: TBDBGrid; begin G := TBDBGrid.Create(Form1); G.DataSource := Q; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    EXPECT_ANY_THROW(s.execute());
    // The grid was created before the failing statement, so it is the form's last component, and
    // its data source is still unset.
    auto* grid = dynamic_cast<TBDBGrid*>(form->components().back());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->dataSource(), nullptr);
}

TEST_F(ScriptGridTest, NavigatorEventsRunScriptProceduresUntilTheScriptGoes) {
    auto s = std::make_unique<Script>();
    s->addObject("Form1", componentRef(form));
    s->addObject("Q", dataSetRef(&q));
    // Clicked starts at -1, which is no button's number, so a handler that did not run could not
    // pass for one that did.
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
    // The navigator belongs to the form and outlives the script, so its handlers must be emptied
    // here; otherwise a later click would call into a freed script.
    s.reset();
    EXPECT_FALSE(nav->OnNavClick);
    EXPECT_FALSE(nav->OnBtnRefresh);
}

}  // namespace

// The members of the classic grid, the record marks and the number pop-up,
// called by stored scripts that the runner runs on the enterprise database.
#include "StoredScriptFixture.h"

namespace {

class ScriptGridMembers : public StoredScriptFixture {};

// Builds the result piece by piece. The first ClearUserSetting gives "kept" without a question;
// the second, after LoadUserSetting, follows the user's answer. SelectCell accepts columns 1 and 3
// but refuses 4 and -1. The three columns of the query give "3:0" around Columns.Clear. The form
// and grid names have to match the stored rows, which hold them in upper case.
const char* const gridScript =
    "var F: TForm; S: TDataSource; Q: TcsQuery; G: TBDBGrid; r: String;\n"
    "begin\n"
    "  F := TForm.Create(nil); F.Name := 'frmGoodsList';\n"
    "  Q := TcsQuery.Create(F);\n"
    "  Q.SQL.Text := 'select Id, Code, FullName from Label';\n"
    "  Q.Open;\n"
    "  S := TDataSource.Create(F); S.DataSet := Q;\n"
    "  G := TBDBGrid.Create(F); G.Name := 'grdList'; G.Parent := F; G.DataSource := S;\n"
    "  if G.ClearUserSetting(7, False) then r := 'cleared' else r := 'kept';\n"
    "  G.LoadUserSetting(7);\n"
    "  if G.ClearUserSetting(7, True) then r := r + '/cleared' else r := r + '/kept';\n"
    "  r := r + '/' + IntToStr(G.csRestrictAppendRecord);\n"
    "  if G.SelectCell(1, 0) and G.SelectCell(3, 0) and not G.SelectCell(4, 0) and not G.SelectCell(-1, 0) then r := r + '/cells';\n"
    "  r := r + '/' + IntToStr(G.Columns.Count); G.Columns.Clear; r := r + ':' + IntToStr(G.Columns.Count);\n"
    "  G.NotSortFieldNames.Add('FULLNAME');\n"
    "  r := r + '/' + Trim(G.NotSortFieldNames.Text);\n"
    "  F.Free;\n"
    "end.";

TEST_F(ScriptGridMembers, ClearUserSettingAsksAndBlanksTheSortOfThatUserOnly) {
    // Answer 2 keeps the setting and answer 1 clears it. Clearing leaves the row in place with a
    // single space in both the sort and the search field, so sort7 serves both checks. User 8 has
    // the same row and must keep CODE in both cases.
    const struct {
        int answer;
        const char* result;
        const char* sort7;
    } cases[] = {{2, "kept/kept/0/cells/3:0/FULLNAME", "CODE"}, {1, "kept/cleared/0/cells/3:0/FULLNAME", " "}};  // No, Yes
    for (const auto& c : cases) {
        exec("DELETE FROM UsersGridSetting");
        for (int user : {7, 8})
            exec("INSERT INTO UsersGridSetting (IdUser, FormName, GridName, SortFieldName, SearchFieldName) "
                 "VALUES (:U, 'FRMGOODSLIST', 'GRDLIST', 'CODE', 'CODE')",
                 {{"U", qx::db::Value(user)}});
        answer = c.answer;
        boxes.clear();
        EXPECT_EQ(text(gridScript), c.result);
        EXPECT_EQ(boxes.size(), 1u);  // the question, asked once
        EXPECT_EQ(value("SELECT SortFieldName FROM UsersGridSetting WHERE IdUser = 7").asString(), c.sort7);
        EXPECT_EQ(value("SELECT SearchFieldName FROM UsersGridSetting WHERE IdUser = 7").asString(), c.sort7);
        EXPECT_EQ(value("SELECT SortFieldName FROM UsersGridSetting WHERE IdUser = 8").asString(), "CODE");
    }
}

TEST_F(ScriptGridMembers, ListIdReplacesTheMarksWithoutTheirEvents) {
    // Assigning ListId replaces the whole list in the given order, and Fired stays 0 even when the
    // list is emptied. DoInsert appends, giving "5,9". DoUnInsert(5) does raise the event, once
    // and with the id 5, so the last part reads "1:5/9".
    EXPECT_EQ(text("var M: TcsInsertRecord; r: String; Fired, Last: Integer;\n"
                   "procedure Before(IdRecord: Integer); begin Inc(Fired); Last := IdRecord; end;\n"
                   "begin\n"
                   "  M := TcsInsertRecord.Create(nil);\n"
                   "  M.BeforeUnInsertRecord := 'Before';\n"
                   "  r := '[' + M.ListId + ']';\n"
                   "  M.ListId := '12,40,7';\n"
                   "  r := r + M.ListId + '/' + IntToStr(Fired);\n"
                   "  M.ListId := '';\n"
                   "  r := r + '/[' + M.ListId + ']' + IntToStr(Fired);\n"
                   "  M.DoInsert(5); M.DoInsert(9);\n"
                   "  r := r + '/' + M.ListId;\n"
                   "  M.DoUnInsert(5);\n"
                   "  r := r + '/' + IntToStr(Fired) + ':' + IntToStr(Last) + '/' + M.ListId;\n"
                   "  M.Free;\n"
                   "end."),
              "[]12,40,7/0/[]0/5,9/1:5/9");
}

TEST_F(ScriptGridMembers, SetRecordFontGivesBackTheRecordsColours) {
    const bool was = GridUseRecordFont;
    // A program-wide switch, so its old value is put back at the end. The check is an EXPECT,
    // which lets the test go on to that line after a mismatch.
    GridUseRecordFont = true;
    // 'B;255' turns into font style 1 and colour 255 on the label's font. RecordColor '65280'
    // comes back through the third argument and replaces the 7 put there beforehand.
    EXPECT_EQ(text("var F: TForm; C: TClientDataSet; G: TBDBGrid; L: TLabel; B: Integer; r: String;\n"
                   "begin\n"
                   "  F := TForm.Create(nil);\n"
                   "  G := TBDBGrid.Create(F);\n"
                   "  L := TLabel.Create(F);\n"
                   "  C := TClientDataSet.Create(nil);\n"
                   "  C.FieldDefs.Add('RecordFont', ftString, 20, False);\n"
                   "  C.FieldDefs.Add('RecordColor', ftString, 20, False);\n"
                   "  C.CreateDataSet;\n"
                   "  C.Append; C.FieldByName('RecordFont').AsString := 'B;255';\n"
                   "  C.FieldByName('RecordColor').AsString := '65280'; C.Post;\n"
                   "  B := 7;\n"
                   "  G.SetRecordFont(C, L.Font, B, False);\n"
                   "  r := IntToStr(B) + '/' + IntToStr(L.Font.Color) + '/' + IntToStr(L.Font.Style);\n"
                   "  F.Free;\n"
                   "end."),
              "65280/255/1");
    GridUseRecordFont = was;
}

TEST_F(ScriptGridMembers, TheNumberPopupKeepsItsValueInItsEdit) {
    // The 12 set on the form is read back from the form and from its edit. The last 3 is written
    // to and read from the edit directly.
    EXPECT_EQ(text("var N: TNumberForm; r: String;\n"
                   "begin\n"
                   "  N := TNumberForm.Create(nil);\n"
                   "  N.Value := 12;\n"
                   "  r := FloatToStr(N.Value) + '/' + FloatToStr(N.EditNumber.Value);\n"
                   "  N.EditNumber.Value := 3;\n"
                   "  r := r + '/' + FloatToStr(N.EditNumber.Value);\n"
                   "  N.Free;\n"
                   "end."),
              "12/12/3");
}

} // namespace
