/*
 * Exercises the database grid from the outside: clicks, key presses, wheel steps and title drops
 * go in, and the tests read back cell styles, column order, window text or the rewritten SQL. The
 * first tests call the free functions that rewrite an ORDER BY clause and build sort replacements.
 * Later ones run on one of two fixtures, an in-memory record list or a query on a Firebird table,
 * and both build a form holding one grid. The grid reaches its data through a data source, so the
 * dataset must outlive the time the grid is bound to it. Several tests change process-wide state
 * such as message handlers, look settings and the right to see record data, and they put it back
 * before they end.
 */
#include "ui/grids/qxDbGrid.h"
#include "core/data/MainConnectionName.h"

#include "core/data/AppHooks.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "goods/GoodsSchema.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/UiTestSupport.h"
#include "support/FirebirdDatabase.h"
#include "support/TempDir.h"
#include "ui/grids/GridSetting.h"
#include "ui/base/LoadLocalUserProfile.h"
#include "ui/grids/GridsSchema.h"

#include "GridsDatabase.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The rewriter has to tell the statement's own ORDER BY from the same words in a string literal, a
// quoted name, a bracketed subquery or a comment. What follows the clause, such as "rows 10" or
// "for update", stays behind the new one. A statement already ordered by the requested field comes
// back unchanged, so "order by CODE ASC" with CODE keeps even its lower-case keywords. After a
// "--" comment the clause must start behind the line break, or it would become part of the
// comment.
TEST(OrderByRewrite, ReplacesOnlyTheOuterOrderAndKeepsTheText) {
    struct Case {
        const char* sql;
        const char* order;
        const char* expected;
    } cases[] = {
        {"select * from Label l order by l.Name", "L.CODE", "select * from Label l ORDER BY L.CODE"},
        {"select * from Label order by CODE ASC", "CODE", "select * from Label order by CODE ASC"},
        {"select * from Label", "NAME,CODE", "select * from Label ORDER BY NAME,CODE"},
        {"select 'x order by y' as T, \"order by\" from Label where Name = 'a''b'", "NAME",
         "select 'x order by y' as T, \"order by\" from Label where Name = 'a''b' ORDER BY NAME"},
        {"select (select first 1 g.Name from Grp g order by g.Id) as G from Label rows 10", "CODE",
         "select (select first 1 g.Name from Grp g order by g.Id) as G from Label ORDER BY CODE rows 10"},
        {"select * from Label /* order by Id */ order by Id desc rows 5", "NAME",
         "select * from Label /* order by Id */ ORDER BY NAME rows 5"},
        {"select * from Label -- order by Id\n", "NAME", "select * from Label -- order by Id\nORDER BY NAME"},
        {"select * from Label order by Id for update", "NAME", "select * from Label ORDER BY NAME for update"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceOuterOrderBy(c.sql, c.order), c.expected) << c.sql;
    // The list comes back without its keywords and without the row limit that follows it.
    EXPECT_EQ(OuterOrderByList("select * from A order by X, Y rows 3"), "X, Y");
}

TEST(SortReplaces, ExpandAndLookupJoins) {
    TqxDBGrid grid;
    EXPECT_EQ(grid.ExpandSortFields("NAME,CODE"), "NAME,CODE");
    // A replacement is written as field=expression and applies to whole names in the list: NAME
    // turns into S_1.NAME while CODE, which has no entry, passes through.
    grid.SortFieldReplaces = {"NAME=S_1.NAME"};
    EXPECT_EQ(grid.ExpandSortFields("NAME,CODE"), "S_1.NAME,CODE");

    std::vector<std::string> aliases, replaces;
    // The lookup text reads as key field = table, table key, shown field. UNITS gets the numbered
    // alias UNITS_1, so sorting by IdUnit becomes sorting by the looked-up UNITS_1.Name, and the
    // alias list records which table the alias stands for.
    BuildLookupSortReplaces({"IdUnit=UNITS,Id,Name,"}, aliases, "M", nullptr, "", replaces);
    EXPECT_EQ(replaces, (std::vector<std::string>{"IdUnit=UNITS_1.Name"}));
    EXPECT_EQ(aliases, (std::vector<std::string>{"UNITS_1=UNITS"}));
    // UnitCode goes through the lookup on IdUnit and so ends at UNITS_1.Code. Nope is the key of
    // no lookup, so Other must produce no replacement.
    std::vector<std::string> select = {"UnitCode=IdUnit.Code", "Other=Nope.X"};
    // The alias list from the first call is passed in again, and UNITS keeps its alias UNITS_1
    // instead of getting a second one. The suffix "_S" goes on the replaced names, not on the
    // expressions.
    BuildLookupSortReplaces({"IdUnit=UNITS,Id,Name,"}, aliases, "M", &select, "_S", replaces);
    EXPECT_EQ(NameValue(replaces, "IdUnit_S"), "UNITS_1.Name");
    EXPECT_EQ(NameValue(replaces, "UnitCode_S"), "UNITS_1.Code");
    EXPECT_EQ(NameValue(replaces, "Other_S"), "");
}

// A grid over an in-memory list with the service fields.
struct GridTest : test::UiTest {
    // Declared before the data source that points at it, so that it is destroyed after it.
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    TqxDBGrid* grid = nullptr;

    // The columns InitSetting leaves are cleared so that the tests start from a known set: the
    // NAME column made here plus what AddServiceColumns adds. The data source is attached last,
    // when the columns are in place.
    void SetUp() override {
        UiTest::SetUp();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 30);
        ds.addFieldDef("RECORDCOLOR", db::FieldType::String, 20);
        ds.addFieldDef("RECORDFONT", db::FieldType::String, 40);
        ds.createDataSet();
        form = app().createForm<Form>("frmA");
        grid = form->add<TqxDBGrid>("grd");
        grid->InitSetting();
        grid->ClearColumns();
        TcsColumn* c = grid->CreateColumn();
        c->SetFieldName("NAME");
        c->setTitle("Название");
        grid->AddServiceColumns();
        grid->setDataSource(&src);
    }
    // The application is reset here, while the dataset and data source still exist; as fixture
    // members they go only after TearDown has returned.
    void TearDown() override {
        app().reset();
        UiTest::TearDown();
    }
    // Passing nullptr for the colour or font leaves that field unset, which is a different case
    // from a text such as "0" or blanks.
    void row(int id, const char* name, const char* color, const char* font) {
        ds.append();
        ds["ID"].setAsInteger(id);
        ds["NAME"].setAsString(name);
        if (color) ds["RECORDCOLOR"].setAsString(color);
        if (font) ds["RECORDFONT"].setAsString(font);
        ds.post();
    }
};

TEST_F(GridTest, InitSettingMakesTheListGridWithItsServiceColumns) {
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_EQ(grid->emptyText(), "Нет данных для отображения");
    EXPECT_TRUE(grid->rowSelect());
    EXPECT_TRUE(grid->cellHints());
    // The four are NAME and the service columns for the key, the colour and the font. There is no
    // insert-mark column here, which the grid reports as index -1.
    ASSERT_EQ(grid->ColumnCount(), 4);
    EXPECT_EQ(grid->KeyColumnIndex(), grid->ColumnByField("ID")->index());
    EXPECT_FALSE(grid->ColumnByField("RECORDCOLOR")->visible());
    EXPECT_EQ(grid->InsColumnIndex(), -1);
    EXPECT_NE(grid->ColorColumnIndex(), -1);
    EXPECT_NE(grid->FontColumnIndex(), -1);
    EXPECT_EQ(GridStatusImages()->count(), 9);
    // Pictures are addressed by position, so a picture added or removed before this one would
    // shift its index.
    EXPECT_EQ(GridStatusImages()->nameAt(8), "QX_PRINTED");
}

// A check-box column with a glyph shows the ticked picture for 1 and the
// next picture for anything else; without one the box is drawn.
TEST_F(GridTest, ACheckBoxColumnDrawsItsGlyphPictures) {
    row(1, "Молоко", nullptr, nullptr);
    row(0, "Хлеб", nullptr, nullptr);
    TcsColumn* c = grid->CreateColumn();
    c->SetFieldName("ID");
    c->SetCheckBoxImageIndex(3);  // not a check box yet: nothing
    EXPECT_EQ(c->CheckBoxImageIndex(), -1);
    c->SetIsCheckBox(true);
    const int col = c->index();
    EXPECT_TRUE(grid->drawCell(0, col).checkBox.has_value());
    c->SetCheckBoxImageIndex(3);
    // The column shows the ID field, so the ids given to the rows act as the tick values: row 0
    // holds 1 and gets picture 3, row 1 holds 0 and gets 3 + 1 = 4. With a picture in use the cell
    // must not report a drawn box as well.
    for (auto [r, picture] : {std::pair{0, 3}, std::pair{1, 4}}) {
        GridCell cell = grid->drawCell(r, col);
        EXPECT_EQ(cell.imageIndex, picture) << r;
        EXPECT_FALSE(cell.checkBox.has_value());
    }
    // The settings corner shows its picture while the layout may be changed.
    EXPECT_EQ(grid->indicatorTitleImageIndex(), 5);
    grid->SetRuntimePropEditor(false);
    EXPECT_EQ(grid->indicatorTitleImageIndex(), -1);
}

// The font field holds style letters, then a semicolon and a colour number: "B;255" gives bold
// text in colour 255. The parts are read separately, so "I; x" still gives italic although its
// colour cannot be read. A colour field of blanks leaves the background as it was, while "65280"
// sets it.
TEST_F(GridTest, RowStylesFollowTheServiceFields) {
    row(1, "a", nullptr, nullptr);
    row(2, "b", "0", nullptr);
    row(3, "c", "  ", "B;255");
    row(4, "d", "65280", "ib");
    row(5, "e", nullptr, "I; x");
    grid->Highlight = true;
    struct Case {
        int row;
        std::optional<Color> background;
        bool bold, italic;
        std::optional<Color> text;
    } cases[] = {
        {0, std::nullopt, false, false, std::nullopt},
        {1, std::nullopt, false, false, std::nullopt},  // colour 0: no change (but the style is taken)
        {2, std::nullopt, true, false, Color(255)},
        {3, Color(65280), false, false, std::nullopt},  // lower-case letters change no style
        {4, std::nullopt, false, true, std::nullopt},   // a colour that does not read is left out
    };
    // No row may be focused here, because a selected row would not show the colours under test;
    // the loop also skips a cell reported as selected.
    grid->setFocusedRow(-1);
    // The qualified call goes past the grid's own override to the base class, giving the style
    // without any service field. Cases with no expected colour are compared with it.
    CellStyle plain = grid->DataGrid::cellStyle(0, 0);
    for (const Case& c : cases) {
        CellStyle s = grid->cellStyle(c.row, 0);
        if (s.selected) continue;
        EXPECT_EQ(s.background, c.background.value_or(plain.background)) << c.row;
        EXPECT_EQ(s.font.bold, c.bold) << c.row;
        EXPECT_EQ(s.font.italic, c.italic) << c.row;
        EXPECT_EQ(s.font.color, c.text.value_or(plain.font.color)) << c.row;
    }
    // An empty result means the row asks for no style of its own. Row 1 with colour "0" does
    // return one, although it looks the same as a plain row.
    EXPECT_FALSE(grid->GetContentStyle(0, 0).has_value());
    EXPECT_TRUE(grid->GetContentStyle(1, 0).has_value());
    EXPECT_TRUE(grid->GetContentStyle(3, 0).has_value());

    // Alternate rows: odd ones only.
    grid->Highlight = false;
    grid->HighlightAlternationRows = true;
    EXPECT_FALSE(grid->GetContentStyle(0, 0).has_value());
    // Rows count from zero, so the second row is the first shaded one. Highlight is off by now, so
    // the colour "0" stored in that row plays no part.
    EXPECT_EQ(grid->GetContentStyle(1, 0)->background, Color(0xF3F3F3));
    EXPECT_FALSE(grid->GetContentStyle(2, 0).has_value());

    // A background colour stops all colouring until it is the default again.
    grid->SetBackgroundColor(color::Green);
    EXPECT_FALSE(grid->GetContentStyle(1, 0).has_value());
    grid->SetBackgroundColor(color::Default);
    EXPECT_TRUE(grid->GetContentStyle(1, 0).has_value());
}

TEST_F(GridTest, ModesFollowTheirRestrictions) {
    struct Case {
        TPossibleGridMode possible;
        bool start, ask, expected;
    } cases[] = {
        {pmAnyMode, true, false, false},         {pmAnyMode, false, true, true},
        {pmOnlyGridMode, true, false, true},     {pmOnlyDefaultMode, false, true, false},
        {pmDenyMode, true, false, false},
    };
    for (const Case& c : cases) {
        // The restriction of the previous case has to be lifted first. After pmOnlyGridMode, for
        // example, the request for default mode as the next starting state would be refused.
        grid->SetPossibleGridMode(pmAnyMode);
        grid->SetGridMode(c.start);
        grid->SetPossibleGridMode(c.possible);
        // Under a restriction a request for the other mode is ignored without an error: with
        // pmOnlyGridMode a grid asked to leave grid mode stays in it.
        grid->SetGridMode(c.ask);
        EXPECT_EQ(grid->GridMode(), c.expected) << int(c.possible);
    }
    // Setting the restriction switches a grid in the other mode.
    grid->SetPossibleGridMode(pmAnyMode);
    grid->SetGridMode(false);
    grid->SetPossibleGridMode(pmOnlyGridMode);
    EXPECT_TRUE(grid->GridMode());

    row(1, "a", nullptr, nullptr);
    grid->ColumnByField("NAME")->setSortOrder(SortOrder::Ascending);
    // The same enumeration limits searching, but here it is compared with the mode the grid is in.
    // With pmOnlyGridMode a search starts in grid mode and is refused in default mode.
    struct SearchCase {
        TPossibleGridMode search;
        bool gridMode, expected;
    } searches[] = {
        {pmAnyMode, true, true},          {pmDenyMode, true, false},        {pmOnlyGridMode, false, false},
        {pmOnlyGridMode, true, true},     {pmOnlyDefaultMode, true, false}, {pmOnlyDefaultMode, false, true},
    };
    grid->SetPossibleGridMode(pmAnyMode);
    for (const SearchCase& c : searches) {
        // Search is ended before the mode changes, so that a search left from the previous case
        // cannot pass for a new one. The sort order is set again because incremental search needs
        // a sorted column.
        grid->SetIncSearch(false);
        grid->SetGridMode(c.gridMode);
        grid->ColumnByField("NAME")->setSortOrder(SortOrder::Ascending);
        grid->PossibleSearchMode = c.search;
        grid->SetIncSearch(true);
        EXPECT_EQ(grid->searching(), c.expected) << int(c.search) << c.gridMode;
    }
}

// A wheel step moves the focus three records: in default mode over the
// view's rows, held to the first and the last; in grid mode the dataset.
TEST_F(GridTest, AWheelStepMovesThreeRecords) {
    for (int i = 1; i <= 10; ++i) row(i, ("r" + std::to_string(i)).c_str(), nullptr, nullptr);
    grid->SetGridMode(false);
    // Positive steps go up and negative ones down, with rows counted from zero. From row 2 a step
    // up would reach -1 and is held at 0; from row 7 a step down would reach 10 and is held at 9,
    // the last of ten.
    const struct {
        int from, steps, to;
    } cases[] = {{2, 1, 0}, {5, 1, 2}, {5, -1, 8}, {7, -1, 9}};
    for (const auto& c : cases) {
        grid->setFocusedRow(c.from);
        EXPECT_TRUE(grid->mouseWheel(c.steps, shift::None));
        EXPECT_EQ(grid->focusedRow(), c.to) << c.from << " " << c.steps;
    }
    grid->SetGridMode(true);
    // In grid mode the position is read from the dataset: three records on from ID 1 is ID 4, and
    // a step back returns to 1.
    ds.first();
    EXPECT_TRUE(grid->mouseWheel(-1, shift::None));
    EXPECT_EQ(ds["ID"].asInteger(), 4);
    EXPECT_TRUE(grid->mouseWheel(1, shift::None));
    EXPECT_EQ(ds["ID"].asInteger(), 1);
}

TEST_F(GridTest, CtrlFWithoutASortedColumnOnlyExplains) {
    row(1, "a", nullptr, nullptr);
    std::vector<std::string> boxes;
    // The handler stands in for the message box and answers 1. It holds a reference to the local
    // list, so the previous handler must be back before this test returns.
    auto previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.caption + ": " + r.text);
        return 1;
    });
    KeyCode key = 'F';
    grid->keyDown(key, shift::Ctrl);
    SetMessageHandler(previous);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Поиск невозможен: Отсортируйте таблицу по какому-нибудь полю"}));
    EXPECT_FALSE(grid->searching());
}

TEST_F(GridTest, FloatPanelsGetUniqueNames) {
    EXPECT_EQ(grid->UniquePanelName("frmA_grd_DropBox_"), "frmA_grd_DropBox_1");
    // The name search looks at the form's components of any kind, so a plain label is enough to
    // take number 1. Asking for a name does not reserve it; the number is taken once a component
    // carries it.
    form->make<Label>("frmA_grd_DropBox_1");
    EXPECT_EQ(grid->UniquePanelName("frmA_grd_DropBox_"), "frmA_grd_DropBox_2");
    grid->CreateFloatPanel();
    grid->CreateFloatPanel();
    EXPECT_EQ(grid->FloatPanels.back()->name(), "frmA_grd_DropBox_3");
    grid->PopupSettingsMenu(0, 0);
    // The caption counts the panels that exist, here two, and not the highest number used in their
    // names, which is 3.
    EXPECT_EQ(grid->SettingsMenu()->items().items()[2]->caption(), "Создать плавающую панель (всего: 2)");
    grid->FreeFloatPanels();
    EXPECT_TRUE(grid->FloatPanels.empty());
    // Freeing must also take the panels out of the form, not just empty the grid's list.
    EXPECT_EQ(form->findComponent("frmA_grd_DropBox_2"), nullptr);
}

// A title let go over the grid's floating panel becomes its item: moved
// out of the grid, or copied with Shift or Ctrl; anywhere else nothing.
TEST_F(GridTest, ATitleDroppedOnAFloatingPanelBecomesItsItem) {
    form->setBounds(0, 0, 400, 300);
    form->show();
    TqxDropBox* box = grid->CreateFloatPanel();
    // The panel lies outside the form and covers x from 600 to 850 and y from 400 to 600. The
    // point 900,900 therefore misses it, and the three points at x = 700 hit it.
    box->setBounds(600, 400, 250, 200);
    box->show();
    const int name = grid->ColumnByField("NAME")->index();
    struct Case {
        int x, y;
        ShiftState shift;
        int items;
        bool stillShown;
    };
    // The item counts add up over the cases. The plain move comes last because it hides the NAME
    // column in the grid, while the copies before it expect the column to stay shown.
    for (const Case& c : {Case{900, 900, shift::None, 0, true}, Case{700, 450, shift::Shift, 1, true},
                          Case{700, 500, shift::Ctrl, 2, true}, Case{700, 550, shift::None, 3, false}}) {
        SCOPED_TRACE(c.y);
        grid->titleDropped(name, c.x, c.y, c.shift);
        EXPECT_EQ(box->ItemCount(), c.items);
        EXPECT_EQ(grid->ColumnByField("NAME")->visible(), c.stillShown);
        EXPECT_EQ(grid->PressedColumn, nullptr);
    }
    EXPECT_EQ(box->GetItemFieldName(2), "NAME");
}

TEST_F(GridTest, TheStyleAndSkinChosenInTheSettingsWindowShowAtOnce) {
    // The look settings are global, so copies are taken here and written back at the end;
    // otherwise later tests would run with the style or skin chosen here.
    const TRootLookAndFeel savedRoot = RootLookAndFeel;
    const std::string savedSkin = CurrentSkinName;
    const TcsSkinController savedController = SkinController();
    TfrmGridSetting dlg(nullptr);
    const std::pair<int, const char*> styles[] = {{1, "flat"}, {3, "ultraflat"}, {0, "native"}, {4, "office"}};
    for (auto [index, style] : styles) {
        // Selecting as a user would must take effect by itself: no OK button is pressed before the
        // application's look is checked.
        dlg.cxcbStyle->selectByUser(index);
        EXPECT_EQ(app().lookAndFeel().style, style) << index;
    }
    // A skin in use, switched off in the window: gone from the screen at once.
    CurrentSkinName = "Blue";
    SkinController().UseSkins = true;
    SkinController().UserSkin = {{"Window", "#0000FF"}};
    ApplyLookAndFeel();
    // The skin must be seen in use first, or the empty name expected below would hold even if
    // switching it off did nothing.
    ASSERT_EQ(app().lookAndFeel().skinName, "Blue");
    dlg.cmbSkin->setItems({"Отключено", "Blue"});
    dlg.cmbSkin->selectByUser(0);
    EXPECT_EQ(app().lookAndFeel().skinName, "");
    EXPECT_TRUE(app().lookAndFeel().skin.empty());
    EXPECT_TRUE(dlg.pnlStyle->visible());
    RootLookAndFeel = savedRoot;
    CurrentSkinName = savedSkin;
    SkinController() = savedController;
    // Restoring the variables is not the last step; this call carries them over to the
    // application's look.
    ApplyLookAndFeel();
}

TEST_F(GridTest, TheColumnDialogAppliesVisibilityOrderAndFrozenBand) {
    grid->ClearColumns();
    for (const char* f : {"ID", "NAME", "INS", "RECORDFONT"}) {
        TcsColumn* c = grid->CreateColumn();
        c->SetFieldName(f);
        c->setTitle(std::string("T_") + f);
    }
    TfrmGridSetting dlg(nullptr);
    dlg.LoadFrom(*grid);
    ASSERT_EQ(dlg.csTreeView->rootCount(), 4);
    EXPECT_EQ(dlg.csTreeView->root(1)->text(), "T_NAME (NAME)");
    // NAME to the top, RECORDFONT hidden, INS ticked, two frozen columns.
    dlg.csTreeView->setSelected(dlg.csTreeView->root(1));
    // Moving NAME up gives NAME, ID, INS, RECORDFONT. The fourth node is not touched by the move,
    // so root(3) is still RECORDFONT when it is unticked next.
    dlg.MoveSelected(-1);
    dlg.csTreeView->root(3)->setCheckState(CheckState::Unchecked);
    dlg.edtnFixedColumn->setValue(2);
    dlg.cbHighlightAlternate->setChecked(true);
    dlg.ApplyTo(*grid);
    std::vector<std::string> order;
    for (int i = 0; i < grid->ColumnCount(); ++i) order.push_back(grid->Columns(i)->fieldName());
    EXPECT_EQ(order, (std::vector<std::string>{"NAME", "ID", "INS", "RECORDFONT"}));
    EXPECT_FALSE(grid->ColumnByField("INS")->visible());  // the insert mark stays hidden
    EXPECT_FALSE(grid->ColumnByField("RECORDFONT")->visible());
    // Band 0 is the frozen one. A fixed count of 2 puts the first two columns of the new order
    // there, NAME and ID.
    EXPECT_EQ(grid->ColumnByField("NAME")->band(), 0);
    EXPECT_EQ(grid->ColumnByField("ID")->band(), 0);
    EXPECT_EQ(grid->FixedColumn(), 2);
    EXPECT_TRUE(grid->HighlightAlternationRows);
    EXPECT_EQ(grid->InsColumnIndex(), 2);

    dlg.LoadFrom(*grid);
    // A negative count is taken as 0, which also returns NAME to the scrolling band 1.
    dlg.edtnFixedColumn->setValue(-3);
    dlg.ApplyTo(*grid);
    EXPECT_EQ(grid->FixedColumn(), 0);
    EXPECT_EQ(grid->ColumnByField("NAME")->band(), 1);

    // Through the settings menu: OK applies and stores the look profile.
    qx::test::TempDir home;
    // The profile is written below the configuration directory, so it is pointed at a temporary
    // one before the window opens; the user's own settings stay untouched.
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    // The answer is registered beforehand because the settings window is opened inside
    // UserSettingsClick. When it shows, the action sets one fixed column and the window closes
    // with OK.
    app().responder().whenShown("TfrmGridSetting").action([](Form& f) {
        static_cast<TfrmGridSetting&>(f).edtnFixedColumn->setValue(1);
    }).result(mr::Ok);
    grid->UserSettingsClick();
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(grid->FixedColumn(), 1);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "Quaxel" / "Setting.ini"));
}

TEST_F(GridTest, TheDataWindowNeedsTheRightAndHidesSecrets) {
    ds.addFieldDef("USERPASS", db::FieldType::String, 20);
    // The dataset is built again so that the added field becomes part of its records. The helper
    // row() does not fill that field, hence the separate edit after it.
    ds.close();
    ds.createDataSet();
    row(7, "a", nullptr, nullptr);
    ds.edit();
    ds["USERPASS"].setAsString("hunter2");
    ds.post();
    std::vector<std::string> shown;
    auto previous = SetInfoMemoPresenter([&](const std::vector<std::string>& lines, const std::string&) { shown = lines; });
    // Without the right the key combination must show nothing. With it, F2 opens the window here,
    // and the next test opens it with Q, so both keys lead to the same place.
    CanShowGridDataInfo = false;
    KeyCode key = 'Q';
    grid->keyDown(key, shift::Ctrl | shift::Shift);
    EXPECT_TRUE(shown.empty());
    CanShowGridDataInfo = true;
    key = vk::F2;
    grid->keyDown(key, shift::Ctrl | shift::Shift);
    CanShowGridDataInfo = false;
    SetInfoMemoPresenter(previous);
    ASSERT_FALSE(shown.empty());
    std::string all;
    for (const std::string& l : shown) all += l + "\n";
    EXPECT_NE(all.find("Поля"), std::string::npos);
    // The field may be listed, but its stored value must not appear in any line.
    EXPECT_EQ(all.find("hunter2"), std::string::npos);
    EXPECT_NE(all.find("********"), std::string::npos);
}

// A grid over a query of the local work tables: the window shows the
// statement under its heading, the parameters, the record's Id on top and
// the fields; the form's popup menu is listed with its shortcuts.
TEST_F(GridTest, TheDataWindowOfALocalQueryShowsItsStatementAndParameters) {
    qx::test::TempDir dir;
    // The directory is declared first and the query last, so on leaving the test the query goes
    // before the database, and the database before the directory that holds its files.
    qx::db::LocalDatabase local(dir.path() / "DBTEMP");
    local.execSql("CREATE TABLE D_ROWS (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))");
    local.execSql("INSERT INTO D_ROWS VALUES (5, 'five')");
    TcsBDEQuery q;
    q.SetDatabase(&local);
    q.SetSqlText("select ID, NAME from D_ROWS\r\nwhere ID >= :FROMID");
    // Setting the statement text is enough to create its parameters; the query need not be open.
    ASSERT_NE(q.ParamByName("FROMID"), nullptr);
    q.ParamByName("FROMID")->set(db::Value(int64_t(1)));
    db::DataSource local_src{&q};
    grid->setDataSource(&local_src);
    auto* menu = form->make<PopupMenu>("pmRows");
    menu->add("Удалить", makeShortCut(vk::Delete, shift::Ctrl))->setEnabled(false);
    grid->setPopupMenu(menu);
    // Opens the window through the keyboard and returns its lines. The right and the presenter are
    // switched on for this one call and put back at once, so it can be used both before and after
    // the query is opened.
    auto lines = [&] {
        std::vector<std::string> shown;
        auto previous = SetInfoMemoPresenter([&](const std::vector<std::string>& l, const std::string&) { shown = l; });
        CanShowGridDataInfo = true;
        KeyCode key = 'Q';
        grid->keyDown(key, shift::Ctrl | shift::Shift);
        CanShowGridDataInfo = false;
        SetInfoMemoPresenter(previous);
        return shown;
    };
    // Closed: the statement and its parameter, no Id.
    std::vector<std::string> shown = lines();
    ASSERT_GE(shown.size(), 6u);
    // (The memo window shows a tab as two blanks.)
    EXPECT_EQ(shown[0], "  ********  BDE  ******** ");
    EXPECT_EQ(shown[1], "select ID, NAME from D_ROWS");
    EXPECT_EQ(shown[2], "where ID >= :FROMID");
    EXPECT_EQ(shown[4], "  ********  Параметры  ********  ");
    EXPECT_EQ(shown[5], "FROMID = 1");
    q.open();
    shown = lines();
    ASSERT_FALSE(shown.empty());
    // The Id line now comes first and pushes the rest down, so the remaining checks search the
    // joined text instead of fixed positions.
    EXPECT_EQ(shown[0], "Id = 5");
    std::string all;
    for (const std::string& l : shown) all += l + "\n";
    EXPECT_NE(all.find("Поля  ********"), std::string::npos);
    EXPECT_NE(all.find("Горячие клавиши меню pmRows"), std::string::npos);
    EXPECT_NE(all.find("(Запрещен)"), std::string::npos);
    // The local data source ends with this function while the grid lives on until TearDown, so the
    // grid is bound to the fixture's source again.
    grid->setDataSource(&src);
}

// ---- sorting through the statement, on Firebird ---------------------------------------------

class GridSortTest : public GridsDatabaseTest<GridSortTest> {
protected:
    // Runs once for the whole suite, so the tests share these records. The name order gives the
    // codes B, A, C and the code order gives A, B, C, which lets a test tell from the rows which
    // sort is in force.
    static void SetUpTestSuite() {
        open("grids.fdb", [](db::Attachment& att) {
            schema::ensureSchema(att, {schema::goodsSchema()});
            db::executeSql(att, "insert into Label (Id, Code, FullName) values (1, 'B', 'Молоко')");
            db::executeSql(att, "insert into Label (Id, Code, FullName) values (2, 'A', 'Хлеб')");
            db::executeSql(att, "insert into Label (Id, Code, FullName) values (3, 'C', 'Яблоко')");
        });
    }
    void SetUp() override {
        UiTest::SetUp();
        form = app().createForm<Form>("frmA");
        grid = form->add<TqxDBGrid>("grd");
        grid->InitSetting();
        grid->ClearColumns();
        for (const char* f : {"CODE", "FULLNAME"}) grid->CreateColumn()->SetFieldName(f);
        q.SetDatabaseName(MainConnectionName);
        // The lower-case "order by" is useful: the grid writes its own clause in capitals, so an
        // untouched statement can be told from a rewritten one.
        q.SetSqlText("select * from Label l order by l.FullName");
        grid->setDataSource(&src);
        q.open();
    }
    void TearDown() override {
        app().reset();
        q.close();
        UiTest::TearDown();
    }
    // Reads the codes from the grid's cells and not from the query, so it also shows the order
    // when the grid sorts by itself and the statement stays the same.
    std::vector<std::string> codes() {
        std::vector<std::string> out;
        for (int r = 0; r < grid->rowCount(); ++r) out.push_back(grid->cellText(r, grid->ColumnByField("CODE")->index()));
        return out;
    }

    TcsQuery q;
    db::DataSource src{&q};
    Form* form = nullptr;
    TqxDBGrid* grid = nullptr;
};

TEST_F(GridSortTest, AHeaderClickRewritesTheOrderWithItsReplacement) {
    grid->SortFieldReplaces = {"CODE=l.Code"};
    grid->titleClick(grid->ColumnByField("CODE")->index(), 0);
    // The replacement l.Code is put into the statement in capitals, in place of the former order
    // by name.
    EXPECT_EQ(q.SqlText(), "select * from Label l ORDER BY L.CODE");
    EXPECT_EQ(codes(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(grid->ColumnByField("CODE")->sortOrder(), SortOrder::Ascending);

    // Shift adds the column.
    grid->titleClick(grid->ColumnByField("FULLNAME")->index(), shift::Shift);
    EXPECT_EQ(grid->SortFieldNameFew(), "CODE, FULLNAME");
    EXPECT_EQ(q.SqlText(), "select * from Label l ORDER BY L.CODE,FULLNAME");
    // With several sort columns this returns the first one, while SortFieldNameFew lists them all
    // by field name, without replacements.
    EXPECT_EQ(grid->GetSortFieldName(), "CODE");
}

TEST_F(GridSortTest, AVetoOrAFailingStatementKeepsTheOldOrder) {
    // The handler refuses through its last argument, and then neither the statement nor the
    // column's sort mark may change.
    grid->OnSort = [](db::Field*, const std::string&, std::string&, bool& allow) { allow = false; };
    grid->titleClick(grid->ColumnByField("CODE")->index(), 0);
    EXPECT_EQ(q.SqlText(), "select * from Label l order by l.FullName");
    EXPECT_EQ(grid->ColumnByField("CODE")->sortOrder(), SortOrder::None);

    // A replacement the server refuses: the old text is back and open.
    grid->OnSort = nullptr;
    // This passes the grid's own checks and fails only when the server gets the statement. The
    // grid must then restore the text, reopen the query and drop the sort mark, or the user would
    // be left with an empty list.
    grid->SortFieldReplaces = {"CODE=L.NOSUCHCOLUMN"};
    grid->titleClick(grid->ColumnByField("CODE")->index(), 0);
    EXPECT_EQ(q.SqlText(), "select * from Label l order by l.FullName");
    EXPECT_TRUE(q.active());
    EXPECT_TRUE(grid->SortFieldList.empty());
    EXPECT_EQ(grid->ColumnByField("CODE")->sortOrder(), SortOrder::None);

    // A sort name that is no field of the dataset never reaches the statement.
    grid->SortFieldReplaces.clear();
    grid->SetSortFieldName("FullName desc; drop");
    EXPECT_EQ(q.SqlText(), "select * from Label l order by l.FullName");

    // In default mode the grid sorts its rows itself.
    grid->SetGridMode(false);
    grid->titleClick(grid->ColumnByField("CODE")->index(), 0);
    EXPECT_EQ(q.SqlText(), "select * from Label l order by l.FullName");
    EXPECT_EQ(codes(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(GridSortTest, TheSortMenuListsShownColumnsAndSortsByTheChosenOne) {
    grid->ColumnByField("CODE")->setTitle("Код");
    grid->ColumnByField("FULLNAME")->setTitle("Наименование");
    // The excluded field leaves CODE as the single menu item, although both columns are visible
    // and titled.
    grid->NoSortFields = {"FULLNAME"};
    int shown = 0;
    grid->SortMenu()->showHook = [&](PopupMenu&, int, int) { ++shown; };
    grid->ShowSortMenu();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(grid->SortMenu()->items().count(), 1);
    grid->SortMenu()->items().items()[0]->click();
    EXPECT_EQ(q.SqlText(), "select * from Label l ORDER BY CODE");
    EXPECT_EQ(codes(), (std::vector<std::string>{"A", "B", "C"}));
    // The menu is opened again because the tick for the current sort column is checked on a fresh
    // showing.
    grid->ShowSortMenu();
    EXPECT_TRUE(grid->SortMenu()->items().items()[0]->checked());
}

TEST_F(GridSortTest, AnEditInTheGridIsAppliedThroughTheQuery) {
    q.AutoApplyUpdatesOnPost = true;
    grid->SetReadOnly(false);
    grid->setEditing(true);
    // The query is still ordered by name, so the first row is the record with Id 1, the one read
    // back at the end.
    grid->setFocusedRow(0);  // Молоко
    ASSERT_TRUE(grid->setCellText(grid->ColumnByField("CODE")->index(), "Z"));
    KeyCode down = vk::Down;
    // Moving to the next row posts the edited record, and with AutoApplyUpdatesOnPost the post
    // writes it to the table.
    grid->keyDown(down, 0);
    // A separate read-only transaction asks the database itself, so the value cannot come from the
    // grid's own copy of the record.
    db::Transaction tx(conn->Attachment(), {.readOnly = true});
    EXPECT_EQ(db::selectValue(conn->Attachment(), tx, "select Code from Label where Id = 1").asString(), "Z");
}



// Popups placed at a column's title or under the focused row find them on
// the screen: the form's place, the grid's place, the title and the rows.
TEST_F(GridTest, ColumnAndFocusedRowScreenPositions) {
    EXPECT_EQ(grid->FocusedRowScreenY(), 0);  // no rows
    row(1, "a", nullptr, nullptr);
    row(2, "b", nullptr, nullptr);
    form->setBounds(100, 50, 400, 300);
    grid->setBounds(10, 20, 300, 200);
    GridColumn* name = grid->ColumnByField("NAME");
    const Point origin = grid->clientToScreen(Point{0, 0});
    EXPECT_EQ(grid->ColumnScreenX(name), origin.x + grid->columnLeft(name->index()));
    EXPECT_EQ(grid->ColumnScreenX(nullptr), 0);
    grid->setFocusedRow(1);
    // Row 1 begins one row height below the top of the data area; the expected position lies 6
    // above that edge.
    EXPECT_EQ(grid->FocusedRowScreenY(), origin.y + grid->dataArea().top + grid->rowHeight() - 6);
}

// A column narrower than its title is widened until the title shows whole
// (its widest word when titles wrap), with a fifth more room for the
// window's font; wider and zero-width columns stay.
TEST_F(GridTest, ColumnsNarrowerThanTheirTitlesAreWidenedToThem) {
    const Font titleFont = grid->column(0)->titleFont();
    // The expected width is the measured text plus a fifth, plus 6: a text measured at 100 needs
    // 120 + 6 = 126. Multiplying before dividing keeps the fifth from being lost in whole numbers.
    const int title = measureGridTextWidth(titleFont, "Количество на складе") * 6 / 5 + 6;
    const int word = measureGridTextWidth(titleFont, "Количество") * 6 / 5 + 6;
    struct Case {
        const char* what;
        int width;
        bool wrap;
        int expected;
    } cases[] = {
        {"narrow column", 30, false, title},
        {"column wider than its title", title + 40, false, title + 40},
        {"wrapped title takes its widest word", 30, true, word},
        {"a column kept out of sight", 0, false, 0},
    };
    for (const Case& c : cases) {
        GridColumn* col = grid->addColumn("NAME", "Количество на складе", c.width);
        grid->setTitleWordWrap(c.wrap);
        grid->WidenColumnsToTitles();
        EXPECT_EQ(col->width(), c.expected) << c.what;
        // The column is removed so that the next case starts without it.
        col->free();
    }
}

}  // namespace
