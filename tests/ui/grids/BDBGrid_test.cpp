/*
 * Checks a database grid, from its text and width helpers to sorting, stored layouts, the settings
 * window, keys, wheel, dragging and column sizing. The helpers run through tables of cases.
 * ClassicGridTest puts the grid over a real query on a Firebird database shared by the suite,
 * because sorting rewrites and reopens the statement. ClassicGridBehaviour uses twenty records in
 * memory and a fixed width per character, so that the expected pixels can be counted by hand.
 * Forms belong to app() and datasets to the fixture or test, so app() is reset while the data
 * still exists. Modal windows are driven by responders set up before they open.
 */
#include "ui/grids/BDBGrid.h"
#include "ui/base/InfoMemo.h"
#include "core/data/MainConnectionName.h"

#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "support/MainConnectionDatabase.h"
#include "support/TempDir.h"
#include "core/data/FileUtils.h"
#include "ui/grids/GridSetting.h"
#include "goods/GoodsSchema.h"
#include "ui/grids/GridsSchema.h"
#include "ui/grids/SortSql.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qx::ui;
namespace db = qx::db;

// ------------------------------------------------------------------ helpers without a database

TEST(MinimizeText, CutsTheEndAndAddsThreeDots) {
    // Counts characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, but "Молоко" has
    // to measure 60.
    auto width = [](std::string_view t) { return int(DecodeUtf8(t).size()) * 10; };
    // At 59 the whole word, 60 wide, no longer fits. "Моло..." measures 70 and "Мол..." 60, so the
    // cut goes on to "Мо...", which is 50. The dots are part of the measured width, and they are
    // returned even when they alone, at 30, are wider than the limit.
    struct Case {
        const char* text;
        int max;
        const char* shown;
    } cases[] = {
        {"Молоко", 60, "Молоко"},  // fits
        {"Молоко", 59, "Мо..."},   // "Моло..." and "Мол..." are still too wide
        {"Молоко", 40, "М..."},
        {"Молоко", 30, "..."},
        {"Молоко", 10, "..."},      // nothing left to cut
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MinimizeText(c.text, width, c.max), c.shown) << c.text << " " << c.max;
}

TEST(FillWidths, ScalesTheColumnsFromNToTheAvailableWidth) {
    // In each case one pixel per column goes to its grid line first. For 406 that leaves 403 for
    // widths that sum to 200: 50 becomes 100.75, rounded to 101, twice, and the last column gets
    // 403 - 202 = 201. With n = 1 the first 50 is set aside: 301 - 50 = 251 is shared by 150,
    // giving 84 and 167.
    struct Case {
        std::vector<int> widths;
        int n, available, start;
        std::vector<int> result;
    } cases[] = {
        {{50, 50, 100}, 0, 203, 0, {50, 50, 100}},    // already fills: unchanged
        {{50, 50, 100}, 0, 406, 0, {101, 101, 201}},  // doubled, the last takes the rest
        {{10, 10, 10}, 0, 35, 0, {11, 11, 10}},       // the column treated last takes the rest
        {{10, 10, 10}, 0, 35, 1, {10, 11, 11}},       // another start: the first column is treated last
        {{50, 50, 100}, 1, 304, 0, {50, 84, 167}},    // the first column stays
        {{200, 50, 50}, 1, 100, 0, {95, 1, 1}},       // the sized column leaves 1 pixel to the others
    };
    for (const Case& c : cases) {
        std::vector<int> w = FillWidths(c.widths, c.n, c.available, 1, c.start);
        EXPECT_EQ(w, c.result) << c.n << " " << c.available;
        // The sum has to match to the pixel. Rounding every column separately could miss it, which
        // is why one column takes the rest.
        int total = 0;
        for (int x : w) total += x + 1;
        EXPECT_EQ(total, c.available);
    }
}

TEST(ApplyRecordFont, ReadsStylesColourAndBackground) {
    // The font text holds style letters, in either case and any order, then ";" and a colour
    // number. The background is a number of its own, decimal or hexadecimal with "$", so "$FF" is
    // 255.
    struct Case {
        const char* font;
        const char* background;
        bool highlight;
        bool bold, italic;
        Color color, back;
    } cases[] = {
        {"IB;255", "", false, true, true, 255, color::Window},
        {"b", "65280", false, true, false, color::WindowText, 65280},
        {"I;255", "65280", true, false, true, color::WindowText, color::Window},  // highlighted: styles only
        {" ; xyz", "x", false, false, false, color::WindowText, color::Window},   // broken numbers ignored
        {"", "$FF", false, false, false, color::WindowText, 255},
    };
    for (const Case& c : cases) {
        Font f;
        // The caller passes in the normal background; an empty or unreadable value leaves it at
        // that.
        Color back = color::Window;
        ApplyRecordFont(c.font, c.background, f, back, c.highlight);
        EXPECT_EQ(f.bold, c.bold) << c.font;
        EXPECT_EQ(f.italic, c.italic) << c.font;
        EXPECT_EQ(f.color, c.color) << c.font;
        EXPECT_EQ(back, c.back) << c.font;
    }
}

TEST(FontText, WritesAndReadsNameSizeAndStyles) {
    Font f;
    f.name = "Arial";
    f.size = 12;
    f.bold = true;
    f.strikeOut = true;
    // The style letters follow name and size, each with its own ";", and a style that is off
    // writes nothing.
    EXPECT_EQ(FontToText(f), "Arial;12;B;S;");
    Font back = TextToFont(FontToText(f));
    EXPECT_EQ(back.name, "ARIAL");  // read upper-cased
    EXPECT_EQ(back.size, 12);
    EXPECT_TRUE(back.bold && back.strikeOut);
    EXPECT_FALSE(back.italic || back.underline);
    EXPECT_EQ(TextToFont("Tahoma;x;B;").name, "TAHOMA");  // a broken size keeps the name
    EXPECT_EQ(TextToFont("Tahoma;x;B;").size, Font().size);
    // Blank text gives the default font, as for a grid whose font was not stored.
    EXPECT_EQ(TextToFont("  ").name, Font().name);
}

TEST(SortSql, ReplacesOnlyTheStatementsOwnTrailingOrderBy) {
    // The words "order by" count only at the statement's own level: those in a quoted string, in a
    // subquery's parentheses or in a comment are left alone. The doubled quote in 'a''b' does not
    // end the string. The old direction is not kept, so "ID desc" is replaced by an ascending
    // sort, and an empty list just removes the clause.
    struct Case {
        const char* sql;
        const char* list;
        const char* result;
    } cases[] = {
        {"select * from G", "NAME", "select * from G ORDER BY NAME ASC"},
        {"select * from G order by ID desc", "NAME", "select * from G ORDER BY NAME ASC"},
        {"select * from G\norder  by ID\n", "NAME,ID", "select * from G ORDER BY NAME,ID ASC"},
        {"select 'order by x' as T from G where N = 'a''b'", "NAME",
         "select 'order by x' as T from G where N = 'a''b' ORDER BY NAME ASC"},
        {"select * from G where ID in (select ID from H order by ID) order by 1", "NAME",
         "select * from G where ID in (select ID from H order by ID) ORDER BY NAME ASC"},
        {"select * from G -- order by ID\n", "NAME", "select * from G -- order by ID ORDER BY NAME ASC"},
        {"select * from G /* order by ID */ ", "NAME", "select * from G /* order by ID */ ORDER BY NAME ASC"},
        {"select * from G order by ID", "", "select * from G"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceOrderBy(c.sql, c.list), c.result) << c.sql;
    // The clause comes back in one spelling, upper-cased and with the extra spaces gone, so that
    // two clauses can be compared as text.
    EXPECT_EQ(TrailingOrderByText("select * from G\n Order By  NAME , ID  asc"), "ORDER BY NAME,ID ASC");
    // This order by belongs to the subquery, so the statement has none of its own.
    EXPECT_EQ(TrailingOrderByText("select (select 1 from H order by 1) from G"), "");
}

// ------------------------------------------------------------------ grids over Firebird

namespace {

// Runs the grid over a query on the Label table. The tests only read the Label rows; what they
// write goes to the two settings tables, which TearDown empties.
class ClassicGridTest : public ::testing::Test {
protected:
    // The database is created once for the suite, and conn points into it, so conn is valid only
    // while base lives.
    static void SetUpTestSuite() {
        base = new MainConnectionDatabase(
            {"INSERT INTO Label (Id, FullName, Status, RecordFont) VALUES (1, 'Молоко', 3, 'B;255')",
             "INSERT INTO Label (Id, FullName, Status) VALUES (2, 'Хлеб', 1)",
             "INSERT INTO Label (Id, FullName, Status, RecordColor) VALUES (3, 'Масло', 2, 65535)",
             "INSERT INTO Label (Id, FullName, Status) VALUES (4, 'Батон', 2)"},
            {schema::gridsSchema(), schema::goodsSchema()});
        conn = &base->conn;
    }
    static void TearDownTestSuite() { delete base; }
    void SetUp() override {
        app().reset();
        // A global that one of the tests changes; 0 means that no settings profile is in force.
        GridProfileUserId = 0;
        form = app().createForm<Form>("frmGoods");
        grid = form->add<TBDBGrid>("grdGoods");
        grid->setBounds(0, 0, 400, 300);
        q.SetDatabaseName(MainConnectionName);
        // The aliases are the field names the grid's columns use. The parameter and the trailing
        // order by are there to show that sorting replaces the clause and keeps the rest.
        q.SetSqlText("select Id as ID, FullName as NAME, Status as KOL, RecordFont, RecordColor from Label where Status > :MinKol order by ID");
        q.ParamByName("MinKol")->set(0);
        src.setDataSet(&q);
        grid->addColumn("ID", "Код", 40);
        grid->addColumn("NAME", "Наименование", 120);
        grid->addColumn("KOL", "Количество", 60);
        grid->setDataSource(&src);
        q.open();
        // Counting starts after the first open, so "opens" holds only the reopens that the grid
        // causes.
        opens = 0;
        q.afterOpen = [this](db::DataSet&) { ++opens; };
    }
    void TearDown() override {
        // The grid goes first, while its source and query still exist; only then is the source
        // detached and the query closed.
        app().reset();
        src.setDataSet(nullptr);
        q.close();
        // The database outlives the test, so the stored layouts are deleted and committed here; a
        // row left behind would be loaded by a later test.
        conn->StartGlobalTransaction();
        TcsQuery del;
        del.SetDatabaseName(MainConnectionName);
        del.SetSqlText("delete from UsersGridSetting");
        del.ExecSQL();
        del.SetSqlText("delete from UsersGridColumnSetting");
        del.ExecSQL();
        conn->CommitGlobalTransaction();
    }
    // Lists the ids in the query's present order and goes back to the first record, so later steps
    // start from a known row.
    std::vector<int> ids() {
        std::vector<int> out;
        for (q.first(); !q.eof(); q.next()) out.push_back(int(q["ID"].asInteger()));
        q.first();
        return out;
    }
    // Counts rows through a query of its own, which leaves q, its position and the reopen count
    // alone.
    static int rowsOf(const std::string& sql) {
        TcsViewQuery v;
        v.SetDatabaseName(MainConnectionName);
        v.SetSQL(sql);
        v.open();
        int n = 0;
        for (; !v.eof(); v.next()) ++n;
        return n;
    }

    static inline MainConnectionDatabase* base = nullptr;
    static inline TqxSqlConnection* conn = nullptr;
    TcsQuery q;
    db::DataSource src;
    Form* form = nullptr;
    TBDBGrid* grid = nullptr;
    int opens = 0;
};

TEST_F(ClassicGridTest, TitleClickRewritesTheOrderByAndKeepsTheRestOfTheStatement) {
    grid->titleClick(1, shift::None);  // the default style only presses the title
    EXPECT_EQ(opens, 0);
    grid->SetTitleBtn(tbFix);
    grid->titleClick(1, shift::None);
    EXPECT_EQ(grid->TitleBtn(), tbSorted);  // the first press turns the style into sorting
    EXPECT_EQ(q.SqlText(), "select Id as ID, FullName as NAME, Status as KOL, RecordFont, RecordColor from Label where Status > :MinKol "
                           "ORDER BY NAME ASC");
    // By name the order is Батон, Масло, Молоко, Хлеб, which are the ids 4, 3, 1 and 2.
    EXPECT_EQ(ids(), (std::vector<int>{4, 3, 1, 2}));
    EXPECT_EQ(grid->SortFieldName(), "NAME");
    EXPECT_TRUE(grid->GridSettingsChanged);
    EXPECT_EQ(grid->column(1)->sortOrder(), SortOrder::Ascending);
    EXPECT_EQ(opens, 1);
    // The same clause again: nothing is reopened.
    grid->titleClick(1, shift::None);
    EXPECT_EQ(opens, 1);
}

TEST_F(ClassicGridTest, CtrlClicksPickSeveralFieldsThatSortWhenCtrlIsReleased) {
    grid->SetTitleBtn(tbSorted);
    // With Ctrl held the clicks only collect fields, in click order: KOL, then NAME, then ID in
    // and out again. The style goes back to tbFix meanwhile and the query is not touched until the
    // key is released.
    grid->titleClick(2, shift::Ctrl);
    grid->titleClick(1, shift::Ctrl);
    grid->titleClick(0, shift::Ctrl);
    grid->titleClick(0, shift::Ctrl);  // a second click takes it out again
    EXPECT_EQ(grid->TitleBtn(), tbFix);
    EXPECT_EQ(opens, 0);
    KeyCode ctrl = vk::Control;
    grid->keyUp(ctrl, shift::None);
    EXPECT_EQ(grid->SortFieldNameFew(), "KOL,NAME");
    EXPECT_EQ(grid->TitleBtn(), tbSorted);
    // KOL is 1 for id 2, 2 for ids 3 and 4, and 3 for id 1. The tie is settled by name, Батон (4)
    // before Масло (3).
    EXPECT_EQ(ids(), (std::vector<int>{2, 4, 3, 1}));
    EXPECT_TRUE(q.SqlText().ends_with("ORDER BY KOL,NAME ASC"));
    // The sort index is the field's place in the clause, counted from 0, not its column number.
    EXPECT_EQ(grid->column(2)->sortIndex(), 0);
    EXPECT_EQ(grid->column(1)->sortIndex(), 1);
}

TEST_F(ClassicGridTest, SortRulesOfStylesExcludedFieldsReplacementsAndVetoes) {
    // tbDownUp never sorts.
    grid->SetTitleBtn(tbDownUp);
    grid->titleClick(1, shift::None);
    EXPECT_EQ(opens, 0);
    // An excluded field neither sorts nor changes the style.
    grid->SetTitleBtn(tbFix);
    grid->NotSortFieldNames = {"NAME"};
    grid->titleClick(1, shift::None);
    EXPECT_EQ(grid->TitleBtn(), tbFix);
    EXPECT_EQ(opens, 0);
    grid->NotSortFieldNames.clear();
    // A replacement sorts by another expression; the event sees both texts.
    grid->SortFieldReplaces = {"name=upper(FullName)"};
    std::string seenOld, seenNew;
    // The event gets the field, the statement as it is and the one about to be used. Leaving
    // "allow" false drops the new statement; here that happens for KOL only.
    grid->OnSort = [&](db::Field* f, const std::string& oldSql, std::string& parseSql, bool& allow) {
        ASSERT_NE(f, nullptr);
        seenOld = oldSql;
        seenNew = parseSql;
        allow = f->name() != "KOL";
    };
    grid->titleClick(1, shift::None);
    EXPECT_TRUE(seenOld.ends_with("order by ID"));
    EXPECT_TRUE(seenNew.ends_with("ORDER BY UPPER(FULLNAME) ASC"));
    EXPECT_TRUE(q.SqlText().ends_with("ORDER BY UPPER(FULLNAME) ASC"));
    // A veto keeps the statement; the current sort field stays.
    const std::string before = q.SqlText();
    grid->titleClick(2, shift::None);
    EXPECT_EQ(q.SqlText(), before);
    EXPECT_EQ(grid->SortFieldName(), "KOL");  // the selection holds what was asked
    // A name that is not a field never reaches the statement.
    grid->OnSort = nullptr;
    // The text is compared with the query's fields before it is used. This one names none, so the
    // statement stays and the list of sort fields is empty.
    grid->SetSortFieldName("NAME; drop table Label");
    EXPECT_EQ(q.SqlText(), before);
    EXPECT_EQ(grid->SortFieldNameFew(), "");
}

TEST_F(ClassicGridTest, AFailedReopenPutsTheOldStatementBack) {
    // The second index field goes into the new clause too, and a column that does not exist makes
    // the reopen fail. The grid then has to put the old text back, open it again and forget the
    // sort, so that its state matches the rows shown.
    grid->SecondIndexField = "NO_SUCH_COLUMN";
    grid->SetSortFieldName("NAME");
    EXPECT_TRUE(q.active());
    EXPECT_TRUE(q.SqlText().ends_with("order by ID"));
    EXPECT_EQ(grid->SortFieldNameFew(), "");
    EXPECT_EQ(grid->SortFieldName(), "");
}

TEST_F(ClassicGridTest, RecordFontsAndColoursComeFromTheRecordsFields) {
    GridUseRecordFont = true;
    // Rows count from 0 in id order: row 0 is id 1, stored with 'B;255', and row 2 is id 3, stored
    // with the colour 65535.
    CellStyle s = grid->cellStyle(0, 1);  // ID 1: bold, red text
    EXPECT_TRUE(s.font.bold);
    EXPECT_EQ(s.font.color, 255u);
    s = grid->cellStyle(2, 1);  // ID 3: yellow background
    EXPECT_EQ(s.background, 65535u);
    EXPECT_FALSE(s.font.bold);
    // The switch is a global, so it is turned off again both to check the plain style and for the
    // tests that follow.
    GridUseRecordFont = false;
    EXPECT_FALSE(grid->cellStyle(0, 1).font.bold);
}

TEST_F(ClassicGridTest, StoredLayoutIsInsertedThenUpdatedAndLoadedBack) {
    grid->LoadUserSetting(7);  // nothing stored: the form's columns stay
    EXPECT_EQ(grid->columnCount(), 3);
    grid->SetSortFieldName("NAME");
    grid->column(2)->setWidth(90);
    grid->LayoutColumnDefs()->Items(0).Index = 0;
    // The width was set in code and not by a user's sizing, so the test raises the flag itself
    // before saving.
    grid->ColumnLayoutChanged = true;
    Font f;
    f.name = "Tahoma";
    f.size = 11;
    f.bold = true;
    grid->BaseColumnDefs()->Font = f;
    grid->SearchFieldName = "NAME";
    grid->SaveUserSetting(7, 0);
    // Form and grid names are stored upper-cased, while the font text keeps its case. These two
    // names and the user's number are what a later load finds the layout by.
    EXPECT_EQ(rowsOf("select * from UsersGridSetting where IdUser = 7 and FormName = 'FRMGOODS' and GridName = "
                     "'GRDGOODS' and SortFieldName = 'NAME' and GridFont = 'Tahoma;11;B;'"),
              1);
    EXPECT_EQ(rowsOf("select * from UsersGridColumnSetting where IdUser = 7 and ColumnWidth = 90"), 1);
    // A later save updates the row.
    grid->SetSortFieldName("KOL");
    grid->SaveUserSetting(7, 0);
    EXPECT_EQ(rowsOf("select * from UsersGridSetting where IdUser = 7"), 1);
    EXPECT_EQ(rowsOf("select * from UsersGridSetting where IdUser = 7 and SortFieldName = 'KOL'"), 1);
    // A user under a settings profile never writes it.
    grid->SetSortFieldName("ID");
    grid->SaveUserSetting(7, 3);
    EXPECT_EQ(rowsOf("select * from UsersGridSetting where IdUser = 7 and SortFieldName = 'KOL'"), 1);

    // Another grid of the same form and name loads it.
    delete grid;
    grid = form->add<TBDBGrid>("grdGoods");
    grid->addColumn("ID", "Код", 40);
    grid->addColumn("NAME", "Наименование", 120);
    grid->addColumn("KOL", "Количество", 60);
    grid->setDataSource(&src);
    grid->LoadUserSetting(7);
    EXPECT_EQ(grid->font().name, "TAHOMA");
    EXPECT_TRUE(grid->font().bold);
    EXPECT_EQ(grid->SearchFieldName, "NAME");
    EXPECT_EQ(grid->SortFieldName(), "KOL");
    EXPECT_TRUE(q.SqlText().ends_with("ORDER BY KOL ASC"));
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->column(2)->width(), 90);
    EXPECT_EQ(grid->column(1)->title(), "Наименование");
}

TEST_F(ClassicGridTest, LoadDropsVanishedColumnsReadsProfilesAndStoredSortForms) {
    conn->StartGlobalTransaction();
    TcsQuery ins;
    ins.SetDatabaseName(MainConnectionName);
    // User 5 has KOL, a field the query lacks, and NAME, at places 0, 1 and 2. User 6 has only the
    // vanished field, and several sort fields with the direction after the first.
    for (const char* sql : {
             "insert into UsersGridSetting (IdUser, FormName, GridName, GridFont, SortFieldName, SearchFieldName, "
             "nFixedColumn) values (5, 'FRMGOODS', 'GRDGOODS', '', 'NAME;DES', '', 1)",
             "insert into UsersGridColumnSetting values (5, 'FRMGOODS', 'GRDGOODS', 'KOL', 0, 70)",
             "insert into UsersGridColumnSetting values (5, 'FRMGOODS', 'GRDGOODS', 'GONE', 1, 70)",
             "insert into UsersGridColumnSetting values (5, 'FRMGOODS', 'GRDGOODS', 'NAME', 2, 150)",
             "insert into UsersGridSetting (IdUser, FormName, GridName, GridFont, SortFieldName, SearchFieldName, "
             "nFixedColumn) values (6, 'FRMGOODS', 'GRDGOODS', '', 'KOL;ASC,NAME', '', 0)",
             "insert into UsersGridColumnSetting values (6, 'FRMGOODS', 'GRDGOODS', 'GONE', 0, 70)"}) {
        ins.SetSqlText(sql);
        ins.ExecSQL();
    }
    conn->CommitGlobalTransaction();

    // The profile's layout is read for whoever works under it.
    GridProfileUserId = 5;
    // User 99 has nothing stored, so what is loaded must be the layout of profile 5.
    grid->LoadUserSetting(99);
    // GONE is dropped and the gap closes, so NAME, stored at place 2, becomes column 1. ID is on
    // the form but not in the stored layout, so it is not shown.
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->column(0)->fieldName(), "KOL");
    EXPECT_EQ(grid->column(1)->fieldName(), "NAME");
    EXPECT_EQ(grid->column(1)->width(), 150);
    EXPECT_EQ(grid->fixedColumnCount(), 1);
    EXPECT_EQ(grid->SortFieldNameFew(), "NAME");  // ";DES" loads ascending
    EXPECT_TRUE(q.SqlText().ends_with("ORDER BY NAME ASC"));

    // ";ASC" keeps every field; all columns gone keeps the form's own.
    GridProfileUserId = 0;
    delete grid;
    grid = form->add<TBDBGrid>("grdGoods");
    grid->addColumn("ID", "Код", 40);
    grid->addColumn("NAME", "Наименование", 120);
    grid->setDataSource(&src);
    grid->LoadUserSetting(6);
    EXPECT_EQ(grid->columnCount(), 2);
    // This grid has no KOL column, yet KOL stays in the sort: it is enough that the query has the
    // field.
    EXPECT_EQ(grid->SortFieldNameFew(), "KOL,NAME");
    EXPECT_TRUE(q.SqlText().ends_with("ORDER BY KOL,NAME ASC"));

    // Clearing blanks the sort and search fields without asking.
    EXPECT_TRUE(grid->ClearUserSetting(6, false));
    // The row itself stays and its two fields hold a single space, not an empty text.
    EXPECT_EQ(rowsOf("select * from UsersGridSetting where IdUser = 6 and SortFieldName = ' ' and "
                     "SearchFieldName = ' '"),
              1);
}

TEST_F(ClassicGridTest, SettingsWindowAppliesTheTreeOrderChecksAndFont) {
    grid->BuildBaseColumnDefs();
    grid->BuildLayoutColumnDefs();
    // Stands in for the font dialog: it fills in a choice and returns true for a confirmed one.
    // The old runner is kept and put back after the window closes.
    auto previous = setFontDialogRunner([](FontDialogRequest& r) {
        r.font.name = "Liberation Serif";
        r.font.size = 20;
        return true;
    });
    // The action runs when the window opens. The tree starts as ID, NAME, KOL. KOL goes up twice
    // to give KOL, ID, NAME; ID goes down to give KOL, NAME, ID; with ID unchecked, KOL and NAME
    // are left as the grid's columns.
    app().responder().whenShown("frmGridSetting").action([](Form& f) {
        auto& w = static_cast<TfrmGridSetting&>(f);
        TreeView* t = w.csTreeView;
        ASSERT_EQ(t->rootCount(), 3);
        EXPECT_EQ(t->root(0)->text(), "Код (ID)");
        EXPECT_EQ(t->root(0)->checkState(), CheckState::Checked);
        t->setSelected(t->root(2));  // KOL
        w.MoveDown();                // the last stays
        EXPECT_EQ(t->root(2)->text(), "Количество (KOL)");
        w.MoveUp();
        w.MoveUp();  // KOL first
        t->setSelected(t->root(1));  // ID
        w.MoveDown();                // one follows: to the end
        EXPECT_EQ(t->root(2)->text(), "Код (ID)");
        t->root(2)->setCheckState(CheckState::Unchecked);
        w.ChooseFont();
        w.edtnFixedColumn->setValue(1);
        w.BtnOk1->click();
    });
    grid->ShowSettingsDialog();
    setFontDialogRunner(previous);
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->column(0)->fieldName(), "KOL");
    EXPECT_EQ(grid->column(1)->fieldName(), "NAME");
    // The dialog returned 20, but 16 is applied, so the window limits the size, and the grid and
    // its base definitions hold the same value.
    EXPECT_EQ(grid->font().size, 16);
    EXPECT_EQ(grid->BaseColumnDefs()->Font.size, 16);
    EXPECT_EQ(grid->fixedColumnCount(), 1);
    EXPECT_TRUE(grid->GridSettingsChanged && grid->ColumnLayoutChanged);

    // Nothing checked: the columns stay, the layout still counts as changed.
    grid->ColumnLayoutChanged = false;
    // OK with no field checked must not leave a grid without columns.
    app().responder().whenShown("frmGridSetting").action([](Form& f) {
        auto& w = static_cast<TfrmGridSetting&>(f);
        w.CheckAll(false);
        w.BtnOk1->click();
    });
    grid->ShowSettingsDialog();
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_TRUE(grid->ColumnLayoutChanged);
}

TEST_F(ClassicGridTest, RestrictedAppendKeepsDownOnTheLastRecordAndIgnoresInsert) {
    grid->SetcsRestrictAppendRecord(true);
    form->show();
    grid->setFocus();
    // On the last record Down would otherwise go past the end and start a new record. The dataset
    // has to stay in Browse on id 4, the last one in id order.
    q.last();
    form->pressKey(vk::Down);
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    EXPECT_EQ(q["ID"].asInteger(), 4);
    form->pressKey(vk::Insert);
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
}

// Ctrl+Shift+Q shows the statement behind the grid, its parameters, the
// current record's key, the field list and the hot keys of the grid's menu.
TEST_F(ClassicGridTest, CtrlShiftQShowsTheStatementFieldsAndTheMenusHotKeys) {
    PopupMenu* menu = form->make<PopupMenu>("pmGoods");
    // The printing item sits in a submenu, so the listing has to go down into submenus. The
    // submenu's own title has no key and is not listed.
    MenuItem* more = menu->add("Ещё");
    more->add("Печать", makeShortCut(vk::F9, shift::Ctrl));
    menu->add("Удаление", makeShortCut(vk::Delete, 0))->setEnabled(false);
    menu->add("Без клавиши");
    grid->setPopupMenu(menu);
    std::string caption;
    size_t windowLines = 0;
    // "*" matches whatever window opens, so the caption check also tells which one it was.
    app().responder().whenShown("*").action([&](Form& f) {
        caption = f.caption();
        if (auto* w = dynamic_cast<TfrmInfoMemo*>(&f)) windowLines = w->Memo->lines().size();
    }).result(mr::Ok);
    form->show();
    grid->setFocus();
    q.first();
    form->pressKey('Q', shift::Ctrl | shift::Shift);
    EXPECT_EQ(caption.rfind("frmGoods.grdGoods: ", 0), 0u) << caption;
    const std::vector<std::string> shown = grid->DiagnosticLines();
    EXPECT_EQ(windowLines, shown.size());
    // Gives the line's index, or the size of the list when it is not there, so "less than the
    // size" below means that the line was found.
    auto at = [&](const std::string& line) {
        return int(std::find(shown.begin(), shown.end(), line) - shown.begin());
    };
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "Id=1");
    EXPECT_EQ(shown[1].rfind("select Id as ID", 0), 0u);
    EXPECT_LT(at("\t********\tПараметры  ********\t"), int(shown.size()));
    EXPECT_LT(at("MinKol=0"), int(shown.size()));
    EXPECT_LT(at("  " + PadRightStr("NAME", 40, " ") + "Char(200)"), int(shown.size()));
    const int keys = at("Горячие клавиши меню pmGoods");
    ASSERT_LT(keys, int(shown.size()));
    // The heading and two items fill the lines from "keys" to the end. Two of the four menu
    // entries have no key and are left out.
    ASSERT_EQ(int(shown.size()), keys + 3);  // the item without a key is not listed
    EXPECT_EQ(shown[size_t(keys) + 1].find("Печать"), 2u);
    EXPECT_NE(shown[size_t(keys) + 1].find("Ctrl+F9"), std::string::npos);
    EXPECT_NE(shown[size_t(keys) + 2].find("(Запрещен)"), std::string::npos);
}

// ------------------------------------------------------------------ behaviour over a loaded dataset

// Texts measure 10 pixels a character.
class ClassicGridBehaviour : public ::testing::Test {
protected:
    void SetUp() override { build(); }
    // A fresh grid over twenty records.
    void build() {
        // The reset comes first, so that a rebuild frees the old grid before its dataset and
        // source are replaced. Tests call build() again when a case has to start from untouched
        // widths.
        app().reset();
        setGridTextWidthMeasurer([](const Font&, std::string_view t) { return int(DecodeUtf8(t).size()) * 10; });
        ds = std::make_unique<db::ClientDataSet>();
        ds->addFieldDef("NAME", db::FieldType::String, 40);
        ds->addFieldDef("KOL", db::FieldType::Integer);
        ds->addFieldDef("ID", db::FieldType::Integer);
        ds->createDataSet();
        // Record i has the id i and the quantity i * 1000, so ids equal record numbers and the
        // tenth quantity is the first with five digits.
        for (int i = 1; i <= 20; ++i) ds->appendRecord({i == 1 ? "Молоко" : i == 2 ? "Хлеб ржаной" : "Соль", i * 1000, i});
        ds->first();
        src = std::make_unique<db::DataSource>(ds.get());
        form = app().createForm<Form>("frmGoods");
        grid = form->add<TBDBGrid>("grdGoods");
        grid->setBounds(0, 0, 400, 200);
        grid->addColumn("NAME", "Товар", 60);
        grid->addColumn("KOL", "Количество", 50);
        grid->setDataSource(src.get());
    }
    void TearDown() override {
        // The measurer is global, so it is taken out again for the other grid tests.
        setGridTextWidthMeasurer(nullptr);
        app().reset();
    }
    std::unique_ptr<db::ClientDataSet> ds;
    std::unique_ptr<db::DataSource> src;
    Form* form = nullptr;
    TBDBGrid* grid = nullptr;
};

TEST_F(ClassicGridBehaviour, HintsShowCutTitlesAndCells) {
    // The cases run in this order on one grid, and some change it: the third gives column 0 a hint
    // of its own and the last turns cell hints off. A text of 60 in a 60 pixel cell fits, "Хлеб
    // ржаной" at 110 does not. For a right-aligned number equality is already too tight: "10000"
    // measures 50 in a cell of 50 and gets a hint, "4000" at 40 does not.
    struct Case {
        const char* what;
        std::function<std::string()> hint;
        const char* shown;
    } cases[] = {
        {"title that fits", [&] { return grid->titleHint(0); }, ""},
        {"cut title", [&] { return grid->titleHint(1); }, "Количество"},
        {"title with its own hint", [&] { grid->column(0)->setHint("Наименование"); return grid->titleHint(0); }, "Наименование"},
        {"text exactly as wide as its cell", [&] { return grid->cellHint(0, 0); }, ""},
        {"cut text", [&] { return grid->cellHint(1, 0); }, "Хлеб ржаной"},
        {"short text", [&] { return grid->cellHint(2, 0); }, ""},
        {"short number", [&] { return grid->cellHint(3, 1); }, ""},
        {"number as wide as its right-aligned cell", [&] { return grid->cellHint(9, 1); }, "10000"},
        {"hints off", [&] { grid->ShowCellHint = false; return grid->cellHint(1, 0); }, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.hint(), c.shown) << c.what;
}

// The wider of the longest cell text and the caption decides. "Хлеб ржаной" gives 110 + 2 + 6 =
// 118. In the second column the caption's 100 + 6 beats the numbers, which measure 50 at most.
// Without wrapping the whole caption counts: 20 characters give 206. When the result would be
// wider than the grid, the call returns false and the old width stays.
TEST_F(ClassicGridBehaviour, FittingTakesTheWidestTextAndCaptionUnlessTheGridIsTooNarrow) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        int col;
        bool fits;
        int width;
    } cases[] = {
        {"widest text, 110 + 2 + 6", [] {}, 0, true, 118},
        {"one word of a wrapped caption, 100 + 6", [] {}, 1, true, 106},
        {"the whole caption in one line",
         [&] {
             grid->SetMultiCaption(false);
             grid->column(1)->setTitle("Количество на складе");
         },
         1, true, 206},
        {"a grid too narrow keeps the width", [&] { grid->setBounds(0, 0, 50, 200); }, 0, false, 60},
    };
    for (const Case& c : cases) {
        // A fit changes the widths, so each case gets a new grid. The lambdas read the grid member
        // when they are called and so work on the new one.
        build();
        c.setup();
        EXPECT_EQ(grid->FitColumnWidth(c.col, true), c.fits) << c.what;
        EXPECT_EQ(grid->column(c.col)->width(), c.width) << c.what;
    }
    // A double click on a border fits with the design right; Ctrl at the end of a sizing fits every column.
    build();
    grid->columnBorderDoubleClicked(0);
    EXPECT_EQ(grid->column(0)->width(), 118);
    grid->ColumnLayoutChanged = false;
    // Only this column is narrowed, but the sizing that ends with Ctrl also takes the second one
    // from 50 to 106.
    grid->column(0)->setWidth(30);
    grid->columnSizingEnded(shift::Ctrl);
    EXPECT_EQ(grid->column(0)->width(), 118);
    EXPECT_EQ(grid->column(1)->width(), 106);
    EXPECT_TRUE(grid->ColumnLayoutChanged);
}

TEST_F(ClassicGridBehaviour, TheWheelMovesTwoRecordsOneWithShiftAPageWithCtrl) {
    form->setActiveControl(grid);
    // A page is one row less than is visible, so that a row of the old view stays in sight.
    const int page = grid->visibleRowCount() - 1;
    struct Case {
        int delta;  // 120 a notch, up when positive
        ShiftState shift;
        int moved;  // records, towards the end when positive
    } cases[] = {
        {-120, shift::None, 2},      {120, shift::None, -2},          {-240, shift::None, 4},
        {-120, shift::Shift, 1},     {120, shift::Shift, -1},         {-120, shift::Ctrl, page},
        {120, shift::Ctrl, -page},   {-120, shift::Ctrl | shift::Shift, page},
        {120, shift::Ctrl | shift::Shift, -1},  // upwards a page only with Ctrl alone
    };
    for (const Case& c : cases) {
        // Starts near the middle of the twenty records, so that a step in either direction is not
        // cut short by an end.
        ds->setRecNo(11);
        const int before = ds->recNo();
        grid->Control::mouseWheel(c.shift, c.delta, 5, 50);
        EXPECT_EQ(ds->recNo() - before, c.moved) << c.delta << " " << c.shift;
    }
    // An edit is cancelled first; an unfocused grid moves nothing.
    ds->edit();
    (*ds)["NAME"].setAsString("Сахар");
    form->setActiveControl(nullptr);
    const int at = ds->recNo();
    grid->Control::mouseWheel(shift::None, -120, 5, 50);
    EXPECT_FALSE(ds->editing());
    EXPECT_NE((*ds)["NAME"].asString(), "Сахар");
    EXPECT_EQ(ds->recNo(), at);
}

TEST_F(ClassicGridBehaviour, InternalDragStartsOnADataCellAndKeepsTheMarks) {
    // Presses at the centre of the row's first cell and moves 20 pixels both ways with the button
    // held, far enough to start a drag. Nothing releases the button, so the caller cancels the
    // drag before the next press.
    auto pressAndMove = [&](int row, ShiftState shift) {
        Rect r = grid->cellRect(row, 0);
        const int x = r.left + r.width / 2, y = r.top + r.height / 2;
        form->mouseDownAt(x, y, MouseButton::Left, shift);
        form->mouseMoveTo(x + 20, y + 20, shift | shift::LeftButton);
    };
    pressAndMove(2, shift::None);
    EXPECT_FALSE(app().dragging()) << "off by default";
    app().cancelDrag();

    grid->InternalDrag = true;
    pressAndMove(2, shift::None);
    ASSERT_TRUE(app().dragging());
    // The press first makes the pressed row current: row 2 is the record with id 3. The drag
    // carries that key, not the row number.
    EXPECT_EQ((*ds)["ID"].asInteger(), 3);
    EXPECT_EQ(DataGrid::draggedKeys(*app().dragObject()), (std::vector<db::Value>{db::Value(3)}));
    EXPECT_EQ(app().dragObject()->acceptedCursor, cursor::Drag);
    app().cancelDrag();

    // A press on a marked row keeps the marks and the current row; two marks drag as several.
    grid->setMultiSelect(true);
    grid->setKeyMarked(db::Value(4), true);
    grid->setKeyMarked(db::Value(6), true);
    // Row 5 holds id 6, one of the two marked keys. Moving to it, as a plain press does, would
    // lose the current record 3, and clearing the marks would leave nothing to drag together.
    pressAndMove(5, shift::None);
    ASSERT_TRUE(app().dragging());
    EXPECT_EQ((*ds)["ID"].asInteger(), 3);
    EXPECT_EQ(grid->markedCount(), 2);
    EXPECT_EQ(app().dragObject()->acceptedCursor, cursor::MultiDrag);
    app().cancelDrag();
}

TEST_F(ClassicGridBehaviour, FillFieldsFillsTheWidthOnResizeAndAfterAColumnIsSized) {
    // Adds one pixel of grid line per column, as the filling itself does.
    auto filled = [&] {
        int total = 0;
        for (int i = 0; i < grid->columnCount(); ++i) total += grid->column(i)->width() + 1;
        return total;
    };
    // The columns share the client width less the 12 pixels of the record indicator, when that is
    // shown.
    auto available = [&] { return grid->clientRect().width - (grid->showIndicator() ? 12 : 0); };
    grid->addColumn("ID", "Код", 40);
    grid->setBounds(0, 0, 500, 200);
    EXPECT_NE(filled(), available());  // off: the widths stay as they are
    grid->FillFields = true;
    grid->setBounds(0, 0, 400, 200);
    EXPECT_EQ(filled(), available());
    grid->setBounds(0, 0, 640, 200);
    EXPECT_EQ(filled(), available());
    // The user widens the first column: it keeps its width, the others share the rest.
    grid->column(0)->setWidth(300);
    grid->columnSizingEnded(shift::None);
    EXPECT_EQ(grid->column(0)->width(), 300);
    EXPECT_EQ(filled(), available());
}

TEST_F(ClassicGridBehaviour, FrozenColumnsHideTheNextColumnsToTheRightAndShowThemBackInReverse) {
    grid->clearColumns();
    // A column takes 61 pixels with its line. Six of them, 366, fit into the grid's 400, seven,
    // 427, do not, so the focus reaches column 5 before anything has to be hidden.
    for (int i = 0; i < 10; ++i) grid->addColumn(i % 2 ? "KOL" : "NAME", "К" + std::to_string(i), 60);
    grid->SetFixedColumnCount(2);
    grid->setFocusedColumn(2);
    form->show();
    grid->setFocus();
    std::vector<int> hidden, focused;
    for (int i = 0; i < 8; ++i) {
        form->pressKey(vk::Right, shift::None, 0);
        hidden.push_back(grid->HiddenColumnCount());
        focused.push_back(grid->focusedColumn());
    }
    // A column is hidden only when the next one would pass the grid's width.
    EXPECT_EQ(hidden, (std::vector<int>{0, 0, 0, 1, 2, 3, 4, 4}));
    EXPECT_EQ(focused, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 9}));
    auto widths = [&] {
        std::vector<int> w;
        for (int i = 2; i < 6; ++i) w.push_back(grid->column(i)->width());
        return w;
    };
    // A hidden column stays in the grid with width 0, and its old width is remembered for its
    // return.
    EXPECT_EQ(widths(), (std::vector<int>{0, 0, 0, 0}));
    form->pressKey(vk::Left, shift::None, 0);
    EXPECT_EQ(widths(), (std::vector<int>{0, 0, 0, 60}));  // the last hidden comes back first
    for (int i = 0; i < 3; ++i) form->pressKey(vk::Left, shift::None, 0);
    EXPECT_EQ(widths(), (std::vector<int>{60, 60, 60, 60}));
    EXPECT_EQ(grid->HiddenColumnCount(), 0);
    EXPECT_EQ(grid->focusedColumn(), 5);
    // A horizontal scroll is told to the form first, then steps the same way.
    std::vector<int> codes;
    grid->OnHScroll = [&](Component*, int code, int) { codes.push_back(code); };
    // One step each way: both codes are reported, and the focus ends on column 5 again.
    grid->HScroll(1, 0);
    grid->HScroll(0, 0);
    EXPECT_EQ(codes, (std::vector<int>{1, 0}));
    EXPECT_EQ(grid->focusedColumn(), 5);
}

// A window that notes which grid told it that it took the focus.
struct FocusNoticeForm : Form {
    using Form::Form;
    std::vector<int64_t> notices;
    // Notes the sender, whose address comes in lParam, and passes the message on so that the
    // form's usual handling still happens.
    void handleMessage(Message& msg) override {
        if (msg.id == TBDBGrid::WM_GRIDENTER) notices.push_back(msg.lParam);
        Form::handleMessage(msg);
    }
};

TEST_F(ClassicGridBehaviour, EnteringTheGridTellsItsFormAndATitlePressIsReported) {
    auto* f = app().createForm<FocusNoticeForm>("frmNotice");
    auto* edit = f->add<Edit>("edName");
    edit->setBounds(0, 0, 100, 22);
    auto* g = f->add<TBDBGrid>("grdNotice");
    g->setBounds(0, 30, 300, 150);
    g->addColumn("NAME", "Товар", 60);
    g->setDataSource(src.get());
    f->show();
    edit->setFocus();
    g->setFocus();
    EXPECT_EQ(f->notices, (std::vector<int64_t>{int64_t(reinterpret_cast<intptr_t>(g))}));
    // With this off the grid takes the focus silently, so the one notice from before stays the
    // only one.
    g->DoChangeFocus = false;
    edit->setFocus();
    g->setFocus();
    EXPECT_EQ(f->notices.size(), 1u);

    std::vector<std::string> pressed;
    g->OnTitleMouseDown = [&](Component*, MouseButton b, ShiftState, int, int) {
        pressed.push_back(b == MouseButton::Left ? "left" : "other");
    };
    g->TitleMouseDown(0, shift::None);
    g->TitleMouseUp(0);
    g->NotSortFieldNames = {"NAME"};
    g->TitleMouseDown(0, shift::None);  // a field that never sorts is not a button
    EXPECT_EQ(pressed, std::vector<std::string>{"left"});
}

TEST_F(ClassicGridBehaviour, GridColumnsWidthIsTheLeftEdgeOfAColumn) {
    grid->clearColumns();
    for (const char* f : {"NAME", "KOL", "ID"}) grid->addColumn(f, f, 100);
    // The first column starts at 15. A width of 100 and a line of 1 per column put the third at 15
    // + 2 * 101 = 217. An index past the last column gives -1.
    EXPECT_EQ(GridColumnsWidth(grid, 0), 15);
    EXPECT_EQ(GridColumnsWidth(grid, 2), 217);
    EXPECT_EQ(GridColumnsWidth(grid, 3), -1);
}

TEST_F(ClassicGridBehaviour, TheMemoViewerWritesAFileOfItsOwnAndNeverThroughAPlantedLink) {
    qx::test::TempDir dir;
    const std::string before = GridTempDir;
    // The directory is a global setting. It is put back before the assertions that could end the
    // test early.
    GridTempDir = dir.path().string();
    // A link where a name made from the time alone would fall.
    const auto outside = dir.path() / "outside.txt";
    { std::ofstream(outside) << "чужое"; }
    std::filesystem::create_symlink(outside, dir.path() / ("med_" + NowFileStamp()));
    grid->MemoFields = {"NAME=Товар"};
    std::vector<std::string> files;
    grid->OnViewMemo = [&](Component*, const std::string& field, const std::string& file) {
        // The file is read inside the event, where the grid has just written the field's text to
        // it.
        EXPECT_EQ(field, "NAME");
        std::ifstream in(file);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "Молоко");
        EXPECT_FALSE(std::filesystem::is_symlink(file));
        files.push_back(file);
        return true;
    };
    // Two calls in a row can fall on the same time stamp, so the name needs more than the time for
    // the files to differ.
    grid->ViewMemo();
    grid->ViewMemo();
    GridTempDir = before;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0], files[1]);
    std::ifstream in(outside);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "чужое");
}

// The settings window lists the shown columns in the grid's order also when
// one field's name lies inside another's (CODE in BARCODE), so that OK
// without a change leaves the order as it was.
TEST(ClassicGridSettings, TheWindowKeepsTheOrderOfFieldsWhoseNamesContainEachOther) {
    app().reset();
    db::ClientDataSet ds;
    ds.addFieldDef("BARCODE", db::FieldType::String, 20);
    ds.addFieldDef("NAME", db::FieldType::String, 40);
    ds.addFieldDef("CODE", db::FieldType::String, 10);
    ds.createDataSet();
    db::DataSource src(&ds);
    Form* form = app().createForm<Form>("frmGoods");
    auto* grid = form->add<TBDBGrid>("grdGoods");
    grid->setBounds(0, 0, 400, 200);
    grid->addColumn("BARCODE", "Штрих код", 80);
    grid->addColumn("NAME", "Наименование", 120);
    grid->addColumn("CODE", "Код", 50);
    grid->setDataSource(&src);
    auto fields = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < grid->columnCount(); ++i) out.push_back(grid->column(i)->fieldName());
        return out;
    };
    // The code brought to the front.
    app().responder().whenShown("frmGridSetting").action([](Form& f) {
        auto& w = static_cast<TfrmGridSetting&>(f);
        // CODE goes from the third place up twice, which gives CODE, BARCODE, NAME.
        w.csTreeView->setSelected(w.csTreeView->root(2));
        w.MoveUp();
        w.MoveUp();
        w.BtnOk1->click();
    });
    grid->ShowSettingsDialog();
    ASSERT_EQ(fields(), (std::vector<std::string>{"CODE", "BARCODE", "NAME"}));
    std::vector<std::string> listed;
    // The second opening only notes the rows and confirms, so the list shows the order the window
    // worked out by itself.
    app().responder().whenShown("frmGridSetting").action([&](Form& f) {
        auto& w = static_cast<TfrmGridSetting&>(f);
        for (int i = 0; i < w.csTreeView->rootCount(); ++i) listed.push_back(w.csTreeView->root(i)->text());
        w.BtnOk1->click();
    });
    grid->ShowSettingsDialog();
    EXPECT_EQ(listed, (std::vector<std::string>{"Код (CODE)", "Штрих код (BARCODE)", "Наименование (NAME)"}));
    EXPECT_EQ(fields(), (std::vector<std::string>{"CODE", "BARCODE", "NAME"}));
    // The dataset and its source are locals, so the grid that uses them is freed before they go
    // out of scope.
    app().reset();
}

// The sort menu offers every sortable column of a query, the current sort
// ticked, and picking one sorts by it; over a local table only the columns
// whose field leads one of the table's indexes.
TEST(ClassicGridSortMenu, QueryColumnsOrTheIndexedColumnsOfALocalTable) {
    app().reset();
    qx::test::TempDir dir{"quaxel-sortmenu"};
    qx::db::LocalDatabase local(dir.path() / "DBTEMP");
    local.execSql("CREATE TABLE Rows (Id INTEGER PRIMARY KEY, Code VARCHAR(10), Name VARCHAR(40))");
    local.execSql("CREATE INDEX ByNameCode ON Rows (Name, Code)");
    qx::db::LocalTable table(local, "Rows");
    table.open();
    table.appendRecord({1, "02", "Б"});
    table.appendRecord({2, "01", "А"});
    db::DataSource src(&table);
    Form* form = app().createForm<Form>("frmRows");
    auto* grid = form->add<TBDBGrid>("grdRows");
    grid->setBounds(0, 0, 400, 200);
    grid->addColumn("Id", "Номер", 40);
    grid->addColumn("Code", "Код", 60);
    grid->addColumn("Name", "Наименование", 120);
    grid->setDataSource(&src);
    grid->SetTitleBtn(tbSorted);
    std::vector<std::string> offered;
    // The hook sees the menu when it is about to show. It notes the captions, with "+" for a
    // ticked item, and empties the list first, so "offered" holds the latest menu only.
    grid->SortMenu()->showHook = [&](PopupMenu& m, int, int) {
        offered.clear();
        for (MenuItem* it : m.items().items()) offered.push_back(it->caption() + (it->checked() ? "+" : ""));
    };
    grid->ShowSortMenu();
    // The key (the table's primary index) and the name (leading ByNameCode);
    // the code leads no index.
    EXPECT_EQ(offered, (std::vector<std::string>{"Номер", "Наименование"}));
    // Picks the name. The rows were added as "Б" and "А", so reading "А" afterwards shows that the
    // table is sorted and stands on its first record.
    grid->SortMenu()->items().items()[1]->click();
    EXPECT_EQ(table["Name"].asString(), "А");
    grid->ShowSortMenu();
    EXPECT_EQ(offered, (std::vector<std::string>{"Номер", "Наименование+"}));

    db::ClientDataSet data;
    data.addFieldDef("Id", db::FieldType::Integer);
    data.addFieldDef("Code", db::FieldType::String, 10);
    data.addFieldDef("Name", db::FieldType::String, 40);
    data.createDataSet();
    src.setDataSet(&data);
    // This dataset is not a local table, so no index is needed and Code would be offered too; the
    // exclusion is what removes it.
    grid->NotSortFieldNames = {"Code"};
    grid->ShowSortMenu();  // the sort by name stands
    EXPECT_EQ(offered, (std::vector<std::string>{"Номер", "Наименование+"}));
    ASSERT_EQ(grid->SortMenu()->items().count(), 2);
    // Detaches the source before the locals it points to are destroyed, then the grid goes.
    src.setDataSet(nullptr);
    app().reset();
}

}  // namespace
