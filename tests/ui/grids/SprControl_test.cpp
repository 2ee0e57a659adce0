/*
 * Covers incremental and context search from the text helpers up to whole windows, plus the
 * shortcut list of the status bar. Keys typed into a grid are passed to the search edit, which
 * collects them as text and, after a pause, moves the dataset to a matching row. With queries
 * attached, the edit instead switches a data source between the full list and a parameterised
 * search query, and an empty text switches it back. The in-memory tests run on a manual clock so
 * that the pause can be stepped through exactly, while the query tests call the search directly
 * against a Firebird database filled once for the suite.
 */
#include "ui/grids/SprControl.h"
#include "core/data/MainConnectionName.h"

#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "goods/GoodsSchema.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/UiTestSupport.h"
#include "ui/base/WaitMessage.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/GridsSchema.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csStatusBar.h"

#include "GridsDatabase.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The word form follows Russian plural rules, where the last digit decides except in the teens: 1
// and 21 take "символ", 2 and 23 take "символа", while 5, 11 and 25 take "символов". Zero and
// negative counts mean nothing is lacking and give an empty text.
TEST(SearchText, MoreCharsTextAndSearchCharacters) {
    struct Case {
        int n;
        const char* text;
    } cases[] = {{0, ""},  {-2, ""}, {1, "Введите еще 1 символ"}, {2, "Введите еще 2 символа"}, {4, "Введите еще 4 символа"},
                 {5, "Введите еще 5 символов"}, {11, "Введите еще 11 символов"}, {20, "Введите еще 20 символов"},
                 {21, "Введите еще 21 символ"}, {23, "Введите еще 23 символа"}, {25, "Введите еще 25 символов"}};
    for (const Case& c : cases) EXPECT_EQ(TqxIncrementalSearch::MoreCharsText(c.n), c.text) << c.n;
    for (const char* yes : {"a", "Z", "Ж", "ё", "Ё", "7", "*", "%", "'", "\\", "(", " "}) EXPECT_TRUE(IsSearchChar(yes)) << yes;
    // The last entry is refused for its length: both letters are searchable, but the function
    // accepts a single character.
    for (const char* no : {"@", ";", "\"", "€", "ab"}) EXPECT_FALSE(IsSearchChar(no)) << no;
}

TEST(SearchText, PatternsAreBoundAndLiteral) {
    // Only the star is a wildcard and becomes a percent sign. A typed percent, underscore or
    // backslash gets a backslash in front, so that the database compares it literally.
    EXPECT_EQ(LikePatternOf("50%_a*b\\"), "50\\%\\_a%b\\\\");
    // The escape clause has to directly follow the parameter, ahead of any order by. SQL that
    // already names an escape character is left as it is, and so are a quoted ':Search' and a
    // longer parameter name such as :SearchX, since neither is the search parameter.
    EXPECT_EQ(WithSearchEscape("select * from L where Upper(Name) like :Search order by Name"),
              "select * from L where Upper(Name) like :Search ESCAPE '\\' order by Name");
    EXPECT_EQ(WithSearchEscape("select * from L where Name like :SEARCH escape '!'"),
              "select * from L where Name like :SEARCH escape '!'");
    EXPECT_EQ(WithSearchEscape("select ':Search' from L where X like :SearchX"), "select ':Search' from L where X like :SearchX");
    // The field is what stands left of the like, without its Upper call, in capitals and with the
    // table alias kept. SQL without a like gives an empty name.
    EXPECT_EQ(SearchFieldOfSql("select * from Label l where Upper(l.Name) like :Search"), "L.NAME");
    EXPECT_EQ(SearchFieldOfSql("select * from Label where NAME LIKE :Search"), "NAME");
    EXPECT_EQ(SearchFieldOfSql("select * from Label"), "");
    // The local matcher takes the typed form, star and all, and compares the whole value. Percent
    // is an ordinary character here, and "ABCD" fails "A*C" because the pattern has to reach the
    // end of the text.
    EXPECT_TRUE(LikeMatches("МОЛОКО 3,2%", "МОЛ*"));
    EXPECT_TRUE(LikeMatches("МОЛОКО 3,2%", "*3,2%"));
    EXPECT_FALSE(LikeMatches("МОЛОКО 32", "*3,2%"));
    EXPECT_FALSE(LikeMatches("МОЛОКО", "КЕФ*"));
    EXPECT_TRUE(LikeMatches("ABC", "A*C"));
    EXPECT_FALSE(LikeMatches("ABCD", "A*C"));
}

struct SearchTest : test::UiTest {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    TqxDBGrid* grid = nullptr;
    TqxIncrementalSearch* edit = nullptr;
    int searches = 0;

    void SetUp() override {
        UiTest::SetUp();
        // With the manual clock the search timer advances only through advanceClock, so the tests
        // do not depend on how fast they run.
        app().useManualClock(true);
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 30);
        ds.createDataSet();
        int id = 0;
        for (const char* n : {"АНАНАС", "БАНАН", "БАТОН", "КЕФИР", "МОЛОКО"}) {
            ds.append();
            ds["ID"].setAsInteger(++id);
            ds["NAME"].setAsString(n);
            ds.post();
        }
        // Sorted by NAME, so which row is first or next follows the alphabet: АНАНАС, БАНАН,
        // БАТОН, КЕФИР, МОЛОКО.
        ds.setIndexFieldNames("NAME");
        ds.first();
        form = app().createForm<Form>("frmA");
        grid = form->add<TqxDBGrid>("grd");
        grid->InitSetting();
        grid->setDataSource(&src);
        edit = form->add<TqxIncrementalSearch>("edSearch");
        edit->SetCurrentControl(grid);
        edit->TableForSearch = &ds;
        edit->AfterSearch = [this](Component*) { ++searches; };
    }
    void TearDown() override {
        app().useManualClock(false);
        app().reset();
        UiTest::TearDown();
    }
    // Goes through the grid and not the edit, so each key also covers the link made by
    // SetCurrentControl.
    void typeInGrid(char32_t c) {
        grid->keyPress(c);
    }
};

TEST_F(SearchTest, ThreeFastKeysGiveOneSearch) {
    // Keys fall at 0, 100 and 200 ms and each restarts the pause. At 300 ms only 100 ms have
    // passed since the last key, so nothing has run; by 550 ms exactly one search has. The letters
    // arrive in lower case and are stored in capitals.
    for (char32_t c : {U'б', U'а', U'т'}) {
        typeInGrid(c);
        app().advanceClock(100);
    }
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(edit->text(), "БАТ");
    app().advanceClock(250);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(ds["NAME"].asString(), "БАТОН");
    // A further second without typing must not repeat the search.
    app().advanceClock(1000);
    EXPECT_EQ(searches, 1);

    // Shortening the text moves nothing.
    char32_t back = 8;
    // Backspace leaves "БА", for which БАНАН would be the first match in NAME order, so staying on
    // БАТОН shows that no search moved the cursor.
    grid->keyPress(back);
    app().advanceClock(400);
    EXPECT_EQ(ds["NAME"].asString(), "БАТОН");

    // The search's own moves leave it typing; a move the person makes ends it.
    typeInGrid(U'н');
    app().advanceClock(400);
    EXPECT_EQ(ds["NAME"].asString(), "БАНАН");
    EXPECT_TRUE(edit->TypingMode());
    EXPECT_TRUE(edit->TableScrollHooked());
    ds.next();
    EXPECT_FALSE(edit->TypingMode());
    EXPECT_FALSE(edit->TableScrollHooked());
}

TEST_F(SearchTest, SpaceGoesToTheSearchOnlyWhileTyping) {
    char32_t space = U' ';
    // Nothing has been typed yet, so the space stays out of the search text; after a letter the
    // same key is appended to it.
    typeInGrid(space);
    EXPECT_EQ(edit->text(), "");
    typeInGrid(U'б');
    typeInGrid(space);
    EXPECT_EQ(edit->text(), "Б ");
}

TEST_F(SearchTest, TheLikeFilterWaitsForEnoughCharacters) {
    edit->SetLikeStartLength(3);
    edit->SetLikeMinLength(1);
    edit->LikeFieldName = "NAME";
    EXPECT_EQ(grid->SearchStartLength, 3);
    // Two characters where three are required: the filter is not ready, the hint counts the one
    // still lacking, and the dataset is emptied instead of showing unfiltered rows.
    edit->setText("БА");
    EXPECT_FALSE(edit->CancelLikeFilter());
    EXPECT_EQ(edit->HintText(), "Введите еще 1 символ");
    EXPECT_TRUE(ds.emptied());
    // Rows again (the form requeries); four characters filter them locally.
    ds.setEmptied(false);
    for (const char* n : {"БАНАН", "БАТОН", "БАНАНЫ"}) {
        ds.append();
        ds["NAME"].setAsString(n);
        ds.post();
    }
    edit->setText("БАНА");
    EXPECT_TRUE(edit->CancelLikeFilter());
    EXPECT_TRUE(edit->ApplyLikeFilter());
    // БАНАН and БАНАНЫ match, БАТОН does not. Had the rows from SetUp come back too, БАНАН would
    // count twice and give 3.
    EXPECT_EQ(ds.recordCount(), 2);
    // A leading star asks for a search by fragment, which this edit does not offer, so the star is
    // removed and the hint says so.
    edit->setText("*БАН");
    edit->StripFragmentSymbols();
    EXPECT_EQ(edit->text(), "БАН");
    EXPECT_EQ(edit->HintText(), "Это не поиск по фрагменту !!!");
}

TEST_F(SearchTest, TheContextSearchAddsItsMenuItemsAndFindsTheNextRow) {
    PopupMenu* menu = form->make<PopupMenu>("pmGrid");
    menu->add("Открыть", makeShortCut(vk::Return, 0));
    grid->setPopupMenu(menu);
    auto* ctx = form->add<TqxContextSearch>("edContext");
    ctx->SetCurrentControl(grid);
    // Two items are added around the form's own: a hidden one in front with F7 and a visible one
    // behind with Shift+F7.
    ASSERT_EQ(menu->items().count(), 3);
    EXPECT_EQ(menu->items().items()[0]->shortCut(), makeShortCut(vk::F7, 0));
    EXPECT_FALSE(menu->items().items()[0]->visible());
    EXPECT_EQ(menu->items().items()[2]->caption(), "Поиск по фрагменту");
    EXPECT_EQ(menu->items().items()[2]->shortCut(), makeShortCut(vk::F7, shift::Shift));

    ctx->TableForSearch = &ds;
    ctx->FieldName = "NAME";
    ds.first();
    ctx->setText("АН");
    // The scan starts after the current row: АНАНАС also contains "АН", yet the cursor lands on
    // БАНАН.
    ctx->DoSearch();
    EXPECT_EQ(ds["NAME"].asString(), "БАНАН");
    ASSERT_NE(ctx->WaitWindow(), nullptr);  // shown while the table was scanned
    EXPECT_FALSE(ctx->WaitWindow()->Window()->visible());
    std::vector<std::string> boxes;
    // Takes the place of the real message box, which would wait for an answer, and records the
    // text. The previous handler is put back straight after the search.
    auto previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    // No later row contains "АН". The search does not wrap round to АНАНАС but reports its end and
    // leaves the cursor where it was.
    ctx->DoSearch();
    SetMessageHandler(previous);
    EXPECT_EQ(ds["NAME"].asString(), "БАНАН");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Поиск окончен"}));
}

// The older edits over a plain grid: the timer runs from the start, an
// emptying Backspace names the grid, and the context search looks for its
// menu items at the top level only.
TEST_F(SearchTest, TheOlderEditsWorkOverAPlainGrid) {
    auto* plain = form->add<DataGrid>("grdOld");
    plain->setDataSource(&src);
    auto* old = form->add<TIncrementalSearch>("edOld");
    old->SetCurrentControl(plain);
    old->TableForSearch = &ds;
    EXPECT_EQ(old->CurrentControl(), plain);
    EXPECT_TRUE(old->SearchTimer()->enabled());
    Component* sender = nullptr;
    old->AfterChange = [&](Component* s) { sender = s; };
    for (char32_t c : {U'к', U'е'}) plain->keyPress(c);
    app().advanceClock(400);
    EXPECT_EQ(ds["NAME"].asString(), "КЕФИР");
    // Two Backspaces undo the two letters typed, so the second one empties the text.
    for (char32_t c : {char32_t(8), char32_t(8)}) plain->keyPress(c);
    EXPECT_EQ(old->text(), "");
    EXPECT_EQ(sender, plain);

    PopupMenu* menu = form->make<PopupMenu>("pmOld");
    // The same caption is put one level down on purpose: it does not count as present, so the
    // search still adds both of its items around "Ещё".
    menu->add("Ещё")->add("Поиск по фрагменту", makeShortCut(vk::F7, 0));
    plain->setPopupMenu(menu);
    auto* ctx = form->add<TContextSearch>("edOldContext");
    ctx->SetCurrentControl(plain);
    std::vector<std::string> top;
    for (MenuItem* it : menu->items().items()) top.push_back(it->caption());
    EXPECT_EQ(top, (std::vector<std::string>{"Поиск по фрагменту", "Ещё", "Поиск по фрагменту"}));
}

TEST(StatusBar, ShortcutsInTheirOrder) {
    PopupMenu menu;
    menu.add("Меню", makeShortCut(vk::F12, 0));
    menu.add("Редактирование", makeShortCut(vk::F4, 0));
    menu.add("Добавление", makeShortCut(vk::Insert, 0));
    menu.add("-");
    menu.add("Без клавиши");
    menu.add("Удаление", makeShortCut(vk::Delete, 0));
    menu.add("Копировать", makeShortCut('C', shift::Ctrl));
    menu.add("Скрытый", makeShortCut(vk::F5, 0))->setVisible(false);
    menu.add("Обновить данные", makeShortCut(vk::F11, 0));
    menu.add("Выход", makeShortCut(vk::Escape, 0));
    menu.add("Выбор", makeShortCut(vk::Return, 0));
    // The lines follow the status bar's own key order, not that of the menu. The separator, the
    // item without a key, the Ctrl combination and the hidden F5 item are left out.
    EXPECT_EQ(TcsStatusBar::ShortcutLines(menu),
              (std::vector<std::string>{"Enter: Выбор", "Del: Удаление", "Ins: Добавление", "F4: Редактирование",
                                        "F11: Обновить данные", "F12: Меню", "Esc: Выход"}));
    TcsStatusBar bar;
    bar.SourcePopupMenu = &menu;
    bar.ShowShortcuts();
    // Seven shortcuts plus an empty panel at the end. A menu without shortcuts gives no panels at
    // all, not even the empty one.
    ASSERT_EQ(bar.panels().size(), 8u);
    EXPECT_EQ(bar.panels().back().text, "");
    PopupMenu empty;
    bar.SourcePopupMenu = &empty;
    bar.ShowShortcuts();
    EXPECT_TRUE(bar.panels().empty());
}

// ---- a search query on Firebird ---------------------------------------------------------------------

class QuerySearchTest : public GridsDatabaseTest<QuerySearchTest> {
protected:
    static void SetUpTestSuite() {
        open("search.fdb", [](db::Attachment& att) {
            schema::ensureSchema(att, {schema::goodsSchema()});
            int id = 0;
            // Each name has a near twin that a misread percent, underscore or quote could confuse
            // it with. The names are bound as parameters, so the quotes in them need no doubling.
            for (const char* n : {"Молоко 3,2%", "Молоко 32", "Сок_яблочный", "Сок яблочный", "Чай 'Восток'", "Чай Восток"})
                db::executeSql(att, "insert into Label (Id, FullName) values (:Id, :Name)", {{"Id", ++id}, {"Name", n}});
        });
    }
};

TEST_F(QuerySearchTest, TypedQuotesPercentAndUnderscoreFindLiterally) {
    TcsQuery list, search;
    list.SetDatabaseName(MainConnectionName);
    list.SetSqlText("select Id, FullName from Label order by Id");
    search.SetDatabaseName(MainConnectionName);
    search.SetSqlText("select Id, FullName from Label where Upper(FullName) like :Search order by Id");
    db::DataSource source(&list);
    list.open();
    Form* form = app().createForm<Form>("frmA");
    auto* edit = form->add<TqxIncrementalSearch>("edSearch");
    edit->Query = &list;
    edit->QuerySearch = &search;
    edit->QueryDataSource = &source;
    // Reads through the data source, so it lists whichever query the edit has attached at that
    // moment.
    auto names = [&] {
        std::vector<std::string> out;
        for (source.dataSet()->first(); !source.dataSet()->eof(); source.dataSet()->next())
            out.push_back(source.dataSet()->fieldByName("FULLNAME").asString());
        return out;
    };
    struct Case {
        const char* typed;
        std::vector<std::string> found;
    } cases[] = {
        {"МОЛОКО 3,2%", {"Молоко 3,2%"}},
        {"СОК_", {"Сок_яблочный"}},
        {"ЧАЙ 'В", {"Чай 'Восток'"}},
        {"СОК*ЯБЛ", {"Сок_яблочный", "Сок яблочный"}},
    };
    for (const Case& c : cases) {
        // Taken as a wildcard, the underscore in "СОК_" would also match the space in "Сок
        // яблочный". The star is the one wildcard, so "СОК*ЯБЛ" finds both rows, in Id order.
        edit->setText(c.typed);
        edit->SearchInQuery();
        EXPECT_EQ(source.dataSet(), &search);
        EXPECT_EQ(names(), c.found) << c.typed;
    }
    edit->setText("");
    edit->SearchInQuery();
    EXPECT_EQ(source.dataSet(), &list);
}

// A pick list whose search switched it to the search query offers "Снять
// фильтр"; pressing it shows the whole list again with the search emptied,
// and the owner hears of it.
TEST_F(QuerySearchTest, FilterOffInTheListWindowGivesTheWholeListBack) {
    TcsQuery list, search;
    list.SetDatabaseName(MainConnectionName);
    list.SetSqlText("select Id, FullName from Label order by Id");
    search.SetDatabaseName(MainConnectionName);
    search.SetSqlText("select Id, FullName from Label where Upper(FullName) like :Search order by Id");
    TFormSprList window(nullptr);
    window.SetNameField("FULLNAME");
    window.SetDataSet(&list);
    window.Search->QuerySearch = &search;
    int changes = 0;
    window.Search->AfterChange = [&](Component*) { ++changes; };
    list.open();
    window.Search->setText("СОК");
    window.Search->TimerTick();  // the pause after typing runs the search
    ASSERT_EQ(window.DataSource.dataSet(), &search);
    // Typing has already raised the event; the counter is reset so that the final 1 belongs to the
    // filter-off click alone.
    changes = 0;
    bool offered = false;
    int rows = 0;
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        TNavButton1* off = window.Navigator->Buttons(nbFilterOff1);
        offered = off->visible();
        window.Navigator->BtnClick(nbFilterOff1);
        // Counted while the window is still open: all six labels are back before it closes.
        rows = window.DataSource.dataSet()->recordCount();
    }).result(mr::Cancel);
    window.Execute();
    EXPECT_TRUE(offered);
    EXPECT_EQ(window.DataSource.dataSet(), &list);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(window.Search->text(), "");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(window.Navigator->Buttons(nbFilterOff1)->visible());
}

} // namespace
