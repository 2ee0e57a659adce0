/*
 * Builds the page menu and its designer from table rows and compares what they show and what they
 * store. Tests write pages, pictures, tasks or configurations by SQL, switch settings, then call
 * MakeMenu or EditMenu and read captions, item lists and bands from the controls. The designer
 * tests go the other way too: they edit the controls, call Save and read the stored texts back by
 * a query. The fixture's form, user and settings are shared by the menus of a test, so a changed
 * setting or rights list shows after the next MakeMenu.
 */
#include "shell/PageMenu.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/DeadLockMessage.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "platform/image/Picture.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/HelpContext.h"
#include "shell/MenuDesigner.h"
#include "users/User.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

using namespace qx::ui;
using qx::db::Value;

namespace {

// A square of one colour, encoded as PNG. Tests compare stored bytes with a fresh call of this
// function, so the same size and colour must encode to the same bytes each time.
std::string png(int size, uint32_t rgba) {
    return qx::image::encodePicture(qx::image::Picture::filled(size, size, rgba), qx::image::ImageFormat::Png);
}

// One form with an empty page control, a main menu of two top entries and a page menu wired to
// both. Tests fill the tables first and then call MakeMenu, since SetUp itself builds no pages.
class PageMenuTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        // Unattended is the starting mode. The test that has to answer the gallery's dialog
        // switches to Scripted by itself.
        app().setMode(InteractionMode::Unattended);
        // Tests compare whole lists of pages and exact row counts, so rows left by an earlier test
        // or made with the database must go first.
        for (const char* t : {"UsersSheetSetting", "UsersConfigurations", "PicList", "TreeTask"})
            exec(std::string("DELETE FROM ") + t);
        settings.DatabaseName = MainConnectionName;
        // Both switches start off: items without a right are shown disabled, and no configuration
        // limits the pages. This needs settings.DatabaseName, which is why it is set one line
        // earlier.
        for (const char* key : {"HIDEDISABLEITEM", "SHOWCONFIGURATIONS"}) setting(key, false);
        user.IsLogged = true;
        // The user holds 305, 306, 391 and 2001. Code 307 is left out, so that an item with it can
        // be seen disabled or hidden.
        user.Rights.SetText("3=,305,306,391,\r\n2=,2001,\r\n");
        form = std::make_unique<Form>();
        pctrl = form->add<PageControl>("pctrl");
        session = form->make<MainMenu>("MenuAny");
        session->add("Сеанс")->add("Регистрация");
        session->add("Помощь")->add("О программе");
        menu = form->make<TcsPageMenu>("PageMenu");
        menu->DataBaseName = MainConnectionName;
        menu->pctrl = pctrl;
        menu->Menu = session;
        menu->User = &user;
        menu->Settings = &settings;
        // Records the sender's name, not its code; a test gets the code back with
        // SectionCodeFromName.
        menu->OnItemClick = [this](Component* s) { clicked.push_back(s->name()); };
    }
    // The form goes first, while the user and settings its menus point to are still alive, and
    // before the application is reset. The plain pointers pctrl, session and menu are dead after
    // this.
    void TearDown() override {
        form.reset();
        app().reset();
    }
    // ASSERT_TRUE leaves only this function when the statement fails. The test is marked failed
    // but runs on, so later messages may merely follow from the first one.
    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }
    // The section follows from the key: HIDEDISABLEITEM belongs to ИНТЕРФЕЙС, any other key is
    // written to ПАНЕЛИ_ИНСТРУМЕНТОВ. The switch is stored as the word Да or Нет, not as a number.
    void setting(const char* key, bool on) {
        const char* section = std::string(key) == "HIDEDISABLEITEM" ? "ИНТЕРФЕЙС" : "ПАНЕЛИ_ИНСТРУМЕНТОВ";
        settings.ReadBool(section, key, false, key);
        settings.WriteValue(section, key, on ? "Да" : "Нет", key);
    }
    // Stores the texts exactly as given, without the formatting functions, so a test can also
    // store lines that a save would write differently. Nomer gives the order of the pages and Id
    // their identity. Without a coolBar the column gets an empty text, not NULL.
    static void page(int id, int nomer, const std::string& name, const std::string& sheetMenu,
                     const std::string& coolBar = {}) {
        exec("INSERT INTO UsersSheetSetting (Id, Nomer, Name, SheetMenu, SheetCoolBar) VALUES (:I, :N, :Na, :M, :C)",
             {{"I", Value(id)}, {"N", Value(nomer)}, {"Na", Value(name)}, {"M", Value(sheetMenu)}, {"C", Value(coolBar)}});
    }
    // Puts the same bytes into the enabled, disabled and hot columns of a size. An empty string
    // becomes NULL, which means that the picture has no form in that size.
    static void picture(int id, const std::string& small, const std::string& large) {
        exec("INSERT INTO PicList (Id, PicEnable16, PicDisable16, PicHot16, PicEnable32, PicDisable32, PicHot32) "
             "VALUES (:I, :S, :S, :S, :L, :L, :L)",
             {{"I", Value(id)},
              {"S", small.empty() ? Value::null() : Value(qx::db::Blob{small})},
              {"L", large.empty() ? Value::null() : Value(qx::db::Blob{large})}});
    }
    // Takes hidden pages too. A test about visibility has to ask tabVisible itself.
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (TabSheet* p : pctrl->pages()) out.push_back(p->caption());
        return out;
    }
    static std::vector<std::string> texts(const std::vector<ToolButton*>& buttons) {
        std::vector<std::string> out;
        for (ToolButton* b : buttons) out.push_back(b->caption());
        return out;
    }
    // Writes a section's drop-down menu as short texts: "(x)" marks a disabled item and "[...]"
    // its hot key, as in "Чужое(x)" and "Обороты[Alt+F5]". Separators never get "(x)", whatever
    // their enabled state. The section must have a drop-down menu.
    static std::vector<std::string> items(ToolButton* section) {
        std::vector<std::string> out;
        for (MenuItem* i : section->dropdownMenu()->items().items())
            out.push_back(i->caption() + (i->enabled() || i->isSeparator() ? "" : "(x)") + (i->shortCut() ? "[" + shortCutToText(i->shortCut()) + "]" : ""));
        return out;
    }
    // An index past the last page throws from at(). A page of another class gives a null pointer,
    // which callers do not test for.
    TcsTabSheet* tab(int i) const { return dynamic_cast<TcsTabSheet*>(pctrl->pages().at(i)); }

    TcsCommonSetting settings;
    TUser user;
    std::unique_ptr<Form> form;
    PageControl* pctrl = nullptr;
    MainMenu* session = nullptr;
    TcsPageMenu* menu = nullptr;
    std::vector<std::string> clicked;
};

// AddPicture takes the form stored for the bar's current size and does not scale the other one.
// Row 900 has a 32-pixel form only, so in the small size it gives -1, just as the absent row 77
// does.
TEST_F(PageMenuTest, PicturesComeInTheSizeTheyHave) {
    picture(900, "", png(32, 0xFF0000FF));
    TcsCoolBar bar;
    bar.TableName = "PicList";
    bar.SetSizeImage(csSizeImage::Small);
    EXPECT_EQ(bar.AddPicture(900), -1);
    EXPECT_EQ(bar.AddPicture(77), -1);
    bar.SetSizeImage(csSizeImage::Large);
    const int first = bar.AddPicture(900);
    EXPECT_GE(first, 0);
    // Adding the same picture again makes another image; the earlier index is not handed out
    // twice.
    EXPECT_NE(bar.AddPicture(900), first);
    // A picture loaded through the gallery gets its small form too.
    const int id = InsertPicRow(MainConnectionName, "PicList");
    for (TPicState s : {TPicState::Enable, TPicState::Hot, TPicState::Disable})
        SetPicture(MainConnectionName, "PicList", id, s, png(32, 0xFF00FF00));
    bar.SetSizeImage(csSizeImage::Small);
    EXPECT_GE(bar.AddPicture(id), 0);
    EXPECT_EQ(bar.Images->width(), 16);
    // Bytes that do not decode as a picture are refused by an exception.
    EXPECT_THROW(SetPicture(MainConnectionName, "PicList", id, TPicState::Hot, "no picture"), std::exception);
    // The gallery's OK hands back its current row; cancel gives -1.
    app().setMode(InteractionMode::Scripted);
    // The answer is set before ChoosePicture is called, because the call shows the dialog and
    // returns only when it has a result. Nobody moves in the grid, so the current row is the first
    // one.
    app().responder().whenShown("TfrmSetPic").result(mr::Ok);
    EXPECT_EQ(bar.ChoosePicture(), ReadPicRows(MainConnectionName, "PicList").front().Id);
    app().responder().whenShown("TfrmSetPic").result(mr::Cancel);
    EXPECT_EQ(bar.ChoosePicture(), -1);
}

// Edits go through the grid's own cell editor, and every result is checked in the table, in the
// drawn cell and in the 16-pixel column.
TEST_F(PageMenuTest, TheGalleryEditsPicturesInPlaceInItsGrid) {
    picture(5, png(16, 0xFF0000FF), png(32, 0xFF0000FF));
    const int fresh = InsertPicRow(MainConnectionName, "PicList");
    auto gallery = makeForm<TfrmSetPic>(nullptr);
    gallery->show();
    DataGrid& grid = *gallery->Grid;
    ASSERT_EQ(grid.rowCount(), 2);
    // The stored 32-pixel images are drawn in their cells.
    const int enable = gallery->StateColumn(TPicState::Enable)->index();
    // Moving the data set moves the grid's focused row with it, so the cell drawn is the one of
    // this Id. The state column stays fixed at Enable.
    auto shown = [&](int id) {
        EXPECT_TRUE(gallery->Pics->locate("ID", Value(id)));
        return grid.drawCell(grid.focusedRow(), enable).picture;
    };
    EXPECT_EQ(shown(5), png(32, 0xFF0000FF));
    EXPECT_TRUE(shown(fresh).empty());
    // Reads the table by a query of its own, past the gallery's data set, so a change that was
    // shown but not posted would be noticed. A cleared picture comes back as an empty string.
    auto stored = [](int id, const std::string& column) {
        return SelectOneValue(MainConnectionName, "SELECT " + column + " FROM PicList WHERE Id = :I", {{"I", Value(id)}})
            .asString();
    };
    // The order of the cases counts: row 5 first gets a new Enable picture, and the last case
    // clears that one. Its 16-pixel form is still the first blue square after both.
    struct Case {
        int id;
        TPicState state;
        const char* column;
        std::string bytes;  // written by the cell's editor; empty clears
        std::string stored32;
        bool derived16;  // the 16-pixel form was made from it
    } cases[] = {
        // Saved without a 16-pixel form: derived in the same update.
        {fresh, TPicState::Hot, "PicHot", png(32, 0xFF00FF00), png(32, 0xFF00FF00), true},
        // A 16-pixel form made by hand stays.
        {5, TPicState::Enable, "PicEnable", png(32, 0xFF00FF00), png(32, 0xFF00FF00), false},
        // No picture: refused with a warning, the stored one shows again.
        {5, TPicState::Disable, "PicDisable", "no picture", png(32, 0xFF0000FF), false},
        {5, TPicState::Enable, "PicEnable", "", "", false},
    };
    // The editor belongs to the focused cell, so the row is located and the column focused before
    // it is shown.
    for (const Case& c : cases) {
        ASSERT_TRUE(gallery->Pics->locate("ID", Value(c.id)));
        grid.setFocusedColumn(gallery->StateColumn(c.state)->index());
        grid.showEditor();
        auto* editor = dynamic_cast<DBImage*>(grid.editor());
        ASSERT_NE(editor, nullptr);
        if (c.bytes.empty()) editor->clearField();
        else editor->loadPicture(c.bytes);
        // Posted at once.
        EXPECT_EQ(gallery->Pics->state(), qx::db::DataSetState::Browse) << c.column;
        EXPECT_EQ(stored(c.id, std::string(c.column) + "32"), c.stored32) << c.column;
        EXPECT_EQ(grid.drawCell(grid.focusedRow(), grid.focusedColumn()).picture, c.stored32) << c.column;
        const std::string small = stored(c.id, std::string(c.column) + "16");
        // A derived form is checked by its width only, as its bytes come from scaling. For row 5
        // the bytes must equal the square stored at the start, also after the refused picture and
        // the clearing.
        if (c.derived16) {
            EXPECT_EQ(qx::image::decodePicture(small).width, 16) << c.column;
        } else if (c.id == 5) {
            EXPECT_EQ(small, png(16, 0xFF0000FF)) << c.column;
        }
        // Closes the editor before the next case moves to another row. The change is already
        // posted, so nothing is lost by it.
        grid.cancelEditor();
    }
}

TEST_F(PageMenuTest, PagesSectionsAndButtonsShowInStoredOrderWithRights) {
    picture(7, png(16, 0xFF0000FF), png(32, 0xFF0000FF));
    // Page 12 has the lower Id but the higher Nomer, so sorting by Id would show in the captions.
    // The blanks around its name are cut off in the tab.
    page(12, 2, " Склад ", "Отчёты=Остатки,305;-,0;Обороты::Alt+F5,306;Чужое,307;\r\nДокументы=Приход,2001;\r\n",
         "Панель=C,306,7;B,305,-1;A,2001,7;\r\nПустая\r\n");
    page(15, 1, "Касса", "Касса=Смена,305;\r\n");
    menu->MakeMenu(false);
    // Pages by Nomer; a Сеанс page is added last for want of a stored one.
    EXPECT_EQ(captions(), (std::vector<std::string>{"Касса", "Склад", "Сеанс"}));
    EXPECT_EQ(pctrl->pages().back()->name(), "tsSeance");
    // Sections of this page stand in the reverse order of the main menu, where Сеанс was added
    // before Помощь.
    EXPECT_EQ(texts(tab(2)->Sections()), (std::vector<std::string>{"Помощь", "Сеанс"}));
    TcsTabSheet* store = tab(1);
    EXPECT_EQ(store->name(), "ts_12");
    EXPECT_EQ(texts(store->Sections()), (std::vector<std::string>{"Отчёты", "Документы"}));
    EXPECT_EQ(items(store->Sections()[0]), (std::vector<std::string>{"Остатки", "-", "Обороты[Alt+F5]", "Чужое(x)"}));
    EXPECT_EQ(menu->HotKeys, (std::map<int, std::string>{{306, "Alt+F5"}}));
    // Cool-bar entries stored C, B, A show as A, B, C; an entry line without
    // ";" still makes its (empty) bar in tool-bar mode.
    ASSERT_EQ(store->Bands().size(), 2u);
    EXPECT_EQ(texts(store->Bands()[0]->buttons()), (std::vector<std::string>{"A", "B", "C"}));
    // B is stored with picture -1 and still shows an image, the one at index 0.
    EXPECT_EQ(store->Bands()[0]->buttons()[1]->imageIndex(), 0);
    // A click reaches the main window's handler with the code in the name.
    store->Sections()[0]->dropdownMenu()->items().items()[0]->click();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(SectionCodeFromName(clicked[0]), 305);
    // Rebuilding gives new item numbers, never a clash.
    const std::string before = store->Sections()[0]->dropdownMenu()->items().items()[0]->name();
    // MakeMenu reads the switch while building, so it is written before the rebuild. The name is
    // compared through tab(1) again and not through store, which points to a page of the first
    // build.
    setting("HIDEDISABLEITEM", true);
    menu->MakeMenu(true);
    const std::string after = tab(1)->Sections()[0]->dropdownMenu()->items().items()[0]->name();
    EXPECT_NE(before, after);
    EXPECT_EQ(SectionCodeFromName(after), 305);
    // Hidden without the right, separators kept (theme mode drops only a leading one).
    EXPECT_EQ(items(tab(1)->Sections()[0]), (std::vector<std::string>{"Остатки", "-", "Обороты[Alt+F5]"}));
    // The line "Пустая" made an empty bar in the first build. In this mode it makes none, so one
    // band is left of two.
    EXPECT_EQ(tab(1)->Bands().size(), 1u);
}

// First the user's own page list picks the pages, then configurations do. Pages outside the list
// are not made at all, while pages outside a configuration are made but hidden.
TEST_F(PageMenuTest, PageListsAndConfigurationsChooseThePages) {
    page(12, 1, "Склад", "");
    // Matches Сеанс in spite of its small letter: as long as this page is listed, no built-in one
    // is added.
    page(15, 2, "сеанс", "");
    page(16, 3, "Касса", "");
    // An empty list and a list of bare commas both mean all pages. "-200" fits no stored page and
    // leaves the built-in one alone. ",16,12," picks two pages, which still come in the order of
    // Nomer, and gets the built-in page because 15 is not listed.
    struct Case {
        std::string list;
        std::vector<std::string> pages;
    } cases[] = {{"", {"Склад", "сеанс", "Касса"}}, {",,", {"Склад", "сеанс", "Касса"}},
                 {"-200", {"Сеанс"}}, {",16,12,", {"Склад", "Касса", "Сеанс"}}};
    for (const Case& c : cases) {
        user.UserPageMenu = c.list;
        menu->MakeMenu(false);
        EXPECT_EQ(captions(), c.pages) << c.list;
    }
    // With a list left in place the pages would be cut twice, and the test could not tell which of
    // the two did it.
    user.UserPageMenu = "";
    setting("SHOWCONFIGURATIONS", true);
    exec("INSERT INTO UsersConfigurations (Id, Nomer, Name, Description, Sheets) VALUES (1, 1, 'Склад', 'д', ',12,')");
    exec("INSERT INTO UsersConfigurations (Id, Nomer, Name, Description, Sheets) VALUES (2, 2, 'Касса', 'д', '16,')");
    menu->MakeMenu(false);
    auto shown = [&] {
        std::vector<std::string> out;
        for (TabSheet* p : pctrl->pages())
            if (p->tabVisible()) out.push_back(p->caption());
        return out;
    };
    // The configuration with the lowest Nomer applies first; the Сеанс page always shows.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Склад", "сеанс"}));
    EXPECT_EQ(menu->ActivePageId, 12);
    // A list without its leading "," misses its first page.
    menu->ConfigurationClick(menu->ConfigBar->findControl("tbcb_2"));
    // Page 12 went with the first configuration, so the page that always shows is the only one
    // left.
    EXPECT_EQ(shown(), (std::vector<std::string>{"сеанс"}));
}

// "Отображать страницы в несколько линий" puts the page tabs into several
// rows; off, they stay in one.
TEST_F(PageMenuTest, TheTabsOfThePagesWrapIntoRowsWithTheMultiLineSetting) {
    page(12, 1, "Склад", "");
    for (const bool on : {true, false}) {
        // On comes before off, so the second round also proves that a control already in several
        // rows goes back to one. Both modes of MakeMenu have to follow the setting.
        setting("MULTILINE", on);
        menu->MakeMenu(false);
        EXPECT_EQ(pctrl->multiLine(), on);
        menu->MakeMenu(true);
        EXPECT_EQ(pctrl->multiLine(), on);
    }
}

// ---------------------------------------------------------------------------
// The designer

class MenuDesignerTest : public PageMenuTest {
protected:
    // Every call loads the stored pages again. Tests take a new reference from each call and use
    // the earlier one no further.
    TfrmMainMenu& open() {
        menu->EditMenu();
        return *menu->Designer();
    }
    // The column name is pasted into the statement, as a parameter cannot name a column; pass only
    // fixed names.
    std::string stored(int id, const char* column) {
        return SelectOneValue(MainConnectionName, std::string("SELECT ") + column + " FROM UsersSheetSetting WHERE Id = :I",
                              {{"I", Value(id)}})
            .asString();
    }
};

// One designer session runs through hot keys, captions, moves, names, bands and a page copy before
// a single Save. Each step acts on the state the earlier ones left, so steps cannot be reordered
// without changing the expected texts.
TEST_F(MenuDesignerTest, EditsSaveAndLoadAgain) {
    // The tree names 305 differently from the page, 306 the same, and does not know 999.
    // CheckNames thus has one item to rename, one to keep and one to remove.
    exec("INSERT INTO TreeTask (Id, Parent, Name, IsMenuItem) VALUES (305, 3, 'Остатки товара', 1)");
    exec("INSERT INTO TreeTask (Id, Parent, Name, IsMenuItem) VALUES (306, 3, 'Обороты', 1)");
    page(12, 1, "Склад", "Отчёты=Остатки,305;-,0;Обороты::Alt+F5,306;Старое,999;\r\n",
         "Первая=B,305,-1;A,306,-1;\r\nВторая=C,2001,-1;\r\n");
    TfrmMainMenu& d = open();
    EXPECT_EQ(helpContext(d), 391);
    // No Сеанс page stored: one is added last with a new id.
    ASSERT_EQ(d.pctrl->pageCount(), 2);
    EXPECT_EQ(d.Page(1)->caption(), "Сеанс");
    TcsTabSheet* p = d.Page(0);
    ToolButton* section = p->Sections()[0];
    MenuItem* rest = section->dropdownMenu()->items().items()[0];

    // Hot keys: only with Alt, never a second code's, clearing is fine.
    d.SelectElement(rest);
    // The selected item is 305, which has no key yet. F5 lacks Alt, Alt+F5 belongs to 306, Alt+F6
    // is free, and the empty text takes the key away again.
    struct Case {
        std::string key;
        bool taken;
    } cases[] = {{"F5", false}, {"Alt+F5", false}, {"Alt+F6", true}, {"", true}};
    for (const Case& c : cases) {
        // HotKeyExit is called directly here, without focus ever entering the box, so the text
        // held from the entry is set by hand.
        d.HotKeyOnEnter = d.cmbHotKey->text();
        EXPECT_EQ(d.HotKeyExit(c.key), c.taken) << c.key;
    }
    d.HotKeyOnEnter = d.cmbHotKey->text();
    ASSERT_TRUE(d.HotKeyExit("alt+f7"));
    // The key is kept in its normal spelling, whatever case was typed.
    EXPECT_EQ(d.HotKeyList[305], "Alt+F7");

    // A caption edit is applied; the item moves down past the separator.
    d.edtCaption->setText("Остатки, склад");
    // The comma of this caption does not reach the table: CheckNames later puts the tree's name in
    // its place.
    d.ApplyElement();
    d.MoveItemDown();
    // Names after the rights tree: 999 has no section and goes.
    app().responder().answerBox(mr::Ok);
    d.CheckNames();
    // The second band moves left; a dropped task makes a button on it.
    d.SelectElement(p->Bands()[1]);
    // Вторая now stands first, so Bands()[0] in the next call is this band and no longer Первая.
    d.MoveLeft();
    d.DropTask(p->Bands()[0], "Новая", 2002);
    d.CopyPage();
    d.Save();
    EXPECT_FALSE(d.btnSave->enabled());

    EXPECT_EQ(stored(12, "SheetMenu"), "Отчёты=-,0;Остатки товара::Alt+F7,305;Обороты::Alt+F5,306;\r\n");
    // Buttons are stored from last to first. The dropped task shows ahead of C and is therefore
    // written after it.
    EXPECT_EQ(stored(12, "SheetCoolBar"), "Вторая=C,2001,-1;Новая,2002,-1;\r\nПервая=B,305,-1;A,306,-1;\r\n");
    // The copy's Id is not known in advance, but its Nomer is: Склад has 1, the added Сеанс 2 and
    // the copy 3.
    const int copyId = int(SelectOneValue(MainConnectionName, "SELECT Id FROM UsersSheetSetting WHERE Nomer = 3").asInt64());
    EXPECT_EQ(stored(copyId, "Name"), "Склад (Копия)");
    EXPECT_EQ(stored(copyId, "SheetMenu"), stored(12, "SheetMenu"));
    EXPECT_EQ(stored(copyId, "SheetCoolBar"), stored(12, "SheetCoolBar"));

    // Loading again shows what was saved.
    TfrmMainMenu& again = open();
    EXPECT_EQ(again.pctrl->pageCount(), 3);
    EXPECT_EQ(items(again.Page(0)->Sections()[0]),
              (std::vector<std::string>{"-", "Остатки товара[Alt+F7]", "Обороты[Alt+F5]"}));
    EXPECT_EQ(again.Page(0)->Bands()[0]->caption(), "Вторая");
    EXPECT_EQ(texts(again.Page(0)->Bands()[0]->buttons()), (std::vector<std::string>{"Новая", "C"}));
    // Bands show their texts ahead of the buttons; an edited caption shows
    // there too, and a task dropped on the text lands on its band.
    ToolBar* band = again.Page(0)->Bands()[0];
    ASSERT_NE(BandText(*band), nullptr);
    EXPECT_EQ(BandText(*band)->caption(), "Вторая");
    EXPECT_EQ(IndexInParent(BandText(*band)), 0);
    again.SelectElement(band);
    again.edtCaption->setText("Третья");
    again.ApplyElement();
    EXPECT_EQ(BandText(*band)->caption(), "Третья");
    again.DropTask(BandText(*band), "Ещё", 2003);
    EXPECT_EQ(texts(band->buttons()), (std::vector<std::string>{"Ещё", "Новая", "C"}));
}

TEST_F(MenuDesignerTest, RegistersWithoutARightsGroupAreNamedInTheListOfSections) {
    // Four registers cover the choice: IdRights 0 and NULL both count as no group, 9102 has one
    // and must not be listed, and the name "-" is left out although its group is missing.
    exec("INSERT INTO Type_Oper (Id, Code, Name, ShowInReestr, Status, IdRights, Nomer) "
         "VALUES (9101, 9101, 'Розница без прав', 1, 0, 0, 91)");
    exec("INSERT INTO Type_Oper (Id, Code, Name, ShowInReestr, Status, IdRights, Nomer) "
         "VALUES (9102, 9102, 'Опт с правами', 1, 0, 9102, 92)");
    exec("INSERT INTO Moves (Id, Name, Status, IdRights, Nomer) VALUES (9103, 'Приход без прав', 0, NULL, 93)");
    exec("INSERT INTO Moves (Id, Name, Status, IdRights, Nomer) VALUES (9104, '-', 0, NULL, 94)");
    open();
    TfrmTreeTask* tree = menu->TreeTask();
    ASSERT_NE(tree, nullptr);
    TreeNode* group = nullptr;
    for (TreeNode* n : tree->trv->allNodes())
        if (n->text() == "Реестры без группы прав (их нет в меню)") group = n;
    ASSERT_NE(group, nullptr);
    std::vector<std::string> lines;
    for (int i = 0; i < group->count(); ++i) lines.push_back(group->child(i)->text());
    // Asks whether a line begins with the text: rfind from position 0 can match only there. The
    // rest of the line is left open.
    auto named = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(named("Документы: <Розница без прав> — нет группы прав")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(named("Товары: <Приход без прав> — нет группы прав"));
    EXPECT_FALSE(named("Документы: <Опт с правами>"));
    EXPECT_FALSE(named("Товары: <->"));
    // The way out is named, and the lines are not dragged onto a page.
    EXPECT_NE(lines.front().find("\"Настройка\" > \"Объекты учета\""), std::string::npos);
    EXPECT_EQ(group->data().asIntOr(), 0);
    EXPECT_NE(tree->StatusBar1->simpleText().find("Реестров без группы прав"), std::string::npos);
}

// A designer may save only over the pages it has loaded. Both connections reach the same database,
// so either one sees what the other has committed.
TEST_F(MenuDesignerTest, ASecondDesignerCannotOverwriteUnseen) {
    // A second workstation: its own attachment and its own page menu.
    TqxSqlConnection ws2("WS2");
    ws2.Params = db->params();
    ws2.Open();
    auto* other = form->make<TcsPageMenu>("OtherPageMenu");
    other->DataBaseName = "WS2";
    other->Menu = session;
    other->User = &user;
    other->Settings = &settings;
    auto pages = [] {
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Name FROM UsersSheetSetting ORDER BY Nomer");
        std::vector<std::string> out;
        for (size_t i = 0; i < r.Rows.size(); ++i) out.push_back(r.Field(i, "Name").asString());
        return out;
    };
    // Both designers open on stored pages, and both open on an empty table.
    for (bool empty : {false, true}) {
        // Each round starts from a known table: page 12 alone, then no row at all, where there is
        // no stored page whose change could give the other save away.
        exec("DELETE FROM UsersSheetSetting");
        if (!empty) page(12, 1, "Сеанс", "Сеанс=Выход,391;\r\n");
        // Both designers load before either saves. After theirs.Save() the pages held by mine are
        // out of date.
        TfrmMainMenu& mine = open();
        other->EditMenu();
        TfrmMainMenu& theirs = *other->Designer();
        theirs.AddTabSheet()->setCaption("Чужая");
        theirs.Save();
        const std::vector<std::string> saved = pages();
        mine.AddTabSheet()->setCaption("Новая");
        // The refusal must be complete: the next line compares the whole list, so a save that had
        // written a part would fail there.
        EXPECT_THROW(mine.Save(), std::exception) << empty;
        EXPECT_EQ(pages(), saved) << empty;
        // Loaded again, the designer saves over what it has seen.
        TfrmMainMenu& again = open();
        again.AddTabSheet()->setCaption("Новая");
        again.Save();
        std::vector<std::string> expected = saved;
        expected.push_back("Новая");
        EXPECT_EQ(pages(), expected) << empty;
    }
    // Two saves at once on an empty table: the second is refused while the
    // first one's transaction holds the pages.
    exec("DELETE FROM UsersSheetSetting");
    TfrmMainMenu& mine = open();
    mine.AddTabSheet()->setCaption("Новая");
    // The claim stays in an open transaction of WS2, so mine meets a lock and not a changed table.
    ws2.StartGlobalTransaction();
    ClaimSheets("WS2");
    const int retries = DeadLockRetryCount;
    DeadLockRetryCount = 1;  // the lock conflict comes back at once
    EXPECT_THROW(mine.Save(), std::exception);
    // The retry count is global and would reach later tests. EXPECT_THROW does not leave the test,
    // so this line runs even when no exception came.
    DeadLockRetryCount = retries;
    ws2.RollbackGlobalTransaction();
    EXPECT_TRUE(pages().empty());
    // The same designer may save now without loading again: the rollback left the table as it was
    // when it was opened.
    mine.Save();
    EXPECT_EQ(pages(), (std::vector<std::string>{"Сеанс", "Новая"}));
}

} // namespace
