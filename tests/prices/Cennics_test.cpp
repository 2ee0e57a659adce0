// Price tags: the goods query of the tag window (bound ids and search), the
// tag list on its local table, the print expansion, the options dialog and
// the window reached from its menu item.

#include "prices/Cennics.h"

#include "core/data/csBDEQuery.h"
#include "core/data/SelectRows.h"
#include "goods/GoodsFixture.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/os/IniFile.h"
#include "core/report/Preview.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "reports/PreviewListReport.h"
#include "reports/csReport.h"
#include "shell/EnterpriseSetup.h"
#include "shell/SectionDispatcher.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportPrint.h"
#include "platform/ui/Printing.h"
#include "support/ReportPages.h"
#include <filesystem>
#include "support/TempDir.h"
#include "support/RepaintRecorder.h"
#include "goods/LabelKart.h"
#include "ui/grids/DBToolBar.h"
#include "platform/ui/EditControls.h"
#include "ui/base/Prompts.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/qxDbGrid.h"

#include <functional>
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/SprControl.h"
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

Currency tagMoney(double v) { return Currency::fromDouble(v); }

// The goods are inserted into the main database once for the whole suite, while each test gets a
// fresh local database for the tag tables. Tests that add goods of their own therefore delete them
// at the end.
class CennicsTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // The goods are chosen to tell search rules apart. 701 and 702 differ by a hyphen, 703 has
        // a quote and a percent sign in both code and name, and 704 starts like 703 but without
        // the percent sign. 701 alone has stock and a supplier row and stands in both documents;
        // 704 has no price.
        for (const char* sql : {
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (701, 'K1', 'Кваксел', 'КВАКСЕЛ', '4600001', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (702, 'K2', 'Ква-ксел', 'КВА-КСЕЛ', '4600002', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (703, 'P''%', 'Скидка 5% O''Нил', 'СКИДКА 5% O''НИЛ', '4600003', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (704, 'K4', 'Скидка 50 дней', 'СКИДКА 50 ДНЕЙ', '4600004', 0)",
                 "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (6, 'Розница', 1) MATCHING (Id)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (701, 6, 11)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (702, 6, 12)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (703, 6, 13)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (7101, 701, 71, 0, 5)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (7102, 702, 71, 0, 0)",
                 "INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (701, 91)",
                 "INSERT INTO Main (Id, DateDoc, Status) VALUES (7201, '01.03.2025', 0)",
                 "INSERT INTO Main (Id, DateDoc, Status) VALUES (7202, '01.03.2025', 0)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (72011, 7201, 701, 5)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (72012, 7201, 702, 5)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (72021, 7202, 701, 7)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        // The base fixture has to run first, because the shop that MainShop points to comes from
        // it.
        GoodsFixture::SetUp();
        MainShop = shop.get();
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        // The registry gets a plain pointer and the fixture keeps ownership, so the name must be
        // unregistered before the database is destroyed.
        RegisterLocalDatabase("DBTEMP", local.get());
    }
    void TearDown() override {
        // Windows are closed first, while the shop and both databases they work on still exist.
        for (qx::ui::Form* f : qx::ui::app().forms())
            if (f->visible()) f->close();
        qx::ui::app().reset();
        // The hook is global and may hold a lambda that captured locals of a finished test by
        // reference, so it must not outlive the test.
        qx::report::ListReportPreview() = nullptr;
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    // Ids come back in the order of the rows, so a caller can check sorting as well as content.
    std::vector<int> ids(const TSqlCondition& q) {
        std::vector<int> out;
        const TSelectedRows rows = SelectRows(MainConnectionName, q.Text, q.Params);
        for (size_t i = 0; i < rows.Rows.size(); ++i) out.push_back(qx::db::intOf(rows.Field(i, "LABEL_ID")));
        return out;
    }
    // Writes the list as id, count and price in row order, with a space after each tag: two tags
    // of 701 at 11 give "701x2@11 ". An empty list gives an empty string.
    std::string tags(TCennicList& l) {
        std::string out;
        for (const TCennicRow& r : l.Rows())
            out += std::to_string(r.Id) + "x" + std::to_string(r.Kol) + "@" + r.Price.toString() + " ";
        return out;
    }
    // Declared before the database, so it is destroyed after it and the folder outlives the files
    // opened in it.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(CennicsTest, TheGoodsQueryBindsIdsAndTypedText) {
    // One search or sort, run against the real database, so a statement that is malformed fails
    // here as well as one that finds the wrong goods.
    struct Case {
        const char* name;
        bool kart;
        std::string orderBy, searchField, text;
        // Adds a filter of the caller's with its own bound parameter, supplier 91, which 701 alone
        // has.
        bool labelInFilter;
        std::vector<int> expected;
    };
    // Text is typed in lower case although FullName_IND holds capitals. The star may stand for
    // nothing, so "ква*ксел" finds both КВАКСЕЛ and КВА-КСЕЛ. The typed percent sign works as a
    // wildcard too: "скидка 5%" also finds "Скидка 50 дней". The card index cases see just 701 and
    // 702, the goods that have cards in section 71, so the quoted text finds nothing there but
    // must still run.
    const Case cases[] = {
        {"directory by name", false, "", "L.FULLNAME_IND", "ква*ксел", false, {702, 701}},
        {"directory sorted by price (join)", false, "LabelCena.Cena_R DESC", "L.FULLNAME_IND", "ква", false, {702, 701}},
        {"directory by code", false, "", "L.CODE", "P'%", false, {703}},
        {"directory by Upper(name)", false, "", "L.FULLNAME", "скидка 5% o", false, {703}},
        {"a trailing like symbol is the prefix match", false, "", "L.FULLNAME", "скидка 5%", false, {703, 704}},
        {"directory with a supplier filter", false, "", "L.FULLNAME_IND", "", true, {701}},
        {"card index, a quote in the text", true, "", "L.FULLNAME_IND", "o'н", false, {}},
        {"card index by name", true, "L.Code", "L.FULLNAME_IND", "ква", false, {701, 702}},
        {"card index with a supplier filter", true, "LabelCena.Cena_R", "L.CODE", "K1", true, {701}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCennicQueryOptions o;
        o.IsKart = c.kart;
        o.IdShop = 6;
        o.IdSection = 71;
        o.PriceField = "CENA_R";
        o.OrderBy = c.orderBy;
        // An empty text means no search at all, which leaves the supplier filter to work alone.
        o.Search = !c.text.empty();
        o.SearchField = c.searchField;
        o.SearchText = c.text;
        if (c.labelInFilter) {
            o.FilterOn = true;
            o.Filter = {" LABELIN.IDSPR = :Spr", {{"Spr", qx::db::Value(91)}}};
        }
        const TSqlCondition q = CennicGoodsQuery(o);
        // Typed text never reaches the statement's text.
        if (!c.text.empty()) {
            EXPECT_EQ(q.Text.find(c.text), std::string::npos) << q.Text;
        }
        // The price table is joined exactly when the sort names it. Without the join such a sort
        // would refer to an unknown table, and with other sorts the join must stay out.
        EXPECT_EQ(q.Text.find("LEFT OUTER JOIN LabelCena") != std::string::npos,
                  c.orderBy.find("LabelCena") != std::string::npos)
            << q.Text;
        std::vector<int> got = ids(q);
        // Without a sort the database may return rows in any order, so both lists are sorted alike
        // before comparing. With a sort the sequence itself is checked: by price descending, 702
        // at 12 comes before 701 at 11.
        if (c.orderBy.empty()) std::sort(got.begin(), got.end(), std::greater<int>());
        std::vector<int> expected = c.expected;
        if (c.orderBy.empty()) std::sort(expected.begin(), expected.end(), std::greater<int>());
        EXPECT_EQ(got, expected);
    }
    // Only goods in stock, and the price of the group.
    TCennicQueryOptions o;
    o.IsKart = true;
    o.IdShop = 6;
    o.IdSection = 71;
    // Of the two cards in section 71, 701 has 5 in stock and 702 has 0, so one row is left, with
    // the price 11 of shop 6.
    o.OnlyOstatki = true;
    o.PriceField = "CENA_R";
    const TSelectedRows rows = SelectRows(MainConnectionName, CennicGoodsQuery(o).Text, CennicGoodsQuery(o).Params);
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(rows.Field(0, "CENAPRICE").asDouble(), 11);
    // Choice 2 names no price column and gives an empty name; choice 4 is the second of the
    // numbered columns, which begin at 3.
    EXPECT_EQ(CennicPriceField(2), "");
    EXPECT_EQ(CennicPriceField(4), "CenaPrice2");
}

TEST_F(CennicsTest, TheTagListKeepsOneRowPerItemAndExpandsForPrinting) {
    TCennicList l(*local);
    // The list keeps its rows in local tables, so these must exist before the first tag is set.
    // One table holds the marks, the other the rows made for printing.
    l.CreateTables();
    EXPECT_TRUE(local->tableExists("cennic") && local->tableExists("CennicPrint"));
    const TCennicGoods a{701, "K1", "Кваксел", tagMoney(11)}, b{702, "K2", "Ква-ксел", tagMoney(12)};
    // A fractional count is cut and not rounded: 2.9 gives 2 tags.
    l.SetKol(a, 2.9);
    EXPECT_EQ(tags(l), "701x2@11 ");
    // Space on a marked item keeps its number and takes the new price and name.
    l.Mark({701, "K1", "Кваксел новый", tagMoney(15)});
    EXPECT_EQ(tags(l), "701x2@15 ");
    EXPECT_EQ(l.Rows()[0].FullName, "Кваксел новый");
    // Count 0 takes the row out of the list and does not keep it with no tags.
    l.SetKol(a, 0);
    EXPECT_EQ(tags(l), "");
    // Inverting twice over the same list: the first marks back with one tag
    // each; a mark outside the list goes.
    l.SetKol(a, 3);
    l.Mark({999, "X", "Вне списка", tagMoney(1)});
    // The list holds 701 with 3 tags and 999. Inverting over 701 and 702 drops 701, adds 702 with
    // one tag and drops 999, which is not among the goods passed. The second call brings 701 back
    // with 1 tag, as its former 3 is not remembered.
    l.Invert({a, b});
    EXPECT_EQ(tags(l), "702x1@12 ");
    l.Invert({a, b});
    EXPECT_EQ(tags(l), "701x1@11 ");
    // Kol 3: print rows 1, 2 and 3 of the item.
    l.SetRowKol(701, 3);
    EXPECT_EQ(l.PreparePrint(6), 3);
    // Row ids run from 1 without gaps, and each row carries the shop passed to PreparePrint.
    EXPECT_EQ(local->selectValue("SELECT GROUP_CONCAT(id || ':' || idLabel || ':' || IdShop, ' ') FROM CennicPrint").asString(),
              "1:701:6 2:701:6 3:701:6");
    l.Clear();
    // An empty list must still wipe what the previous preparation left, otherwise its three rows
    // would be printed again.
    EXPECT_EQ(l.PreparePrint(6), 0);
    EXPECT_EQ(local->selectValue("SELECT COUNT(*) FROM CennicPrint").asInt64(), 0);
}

TEST_F(CennicsTest, OptionsAreKeptAndTheWindowMarksAndPrintsFromTheMenu) {
    using namespace qx::ui;
    // The home folder of this run holds Setting.ini.
    const char* home = std::getenv("QUAXEL_HOME");
    const std::string previousHome = home ? home : "";
    ::setenv("QUAXEL_HOME", dir.path().string().c_str(), 1);
    // Puts the variable back in a destructor, so that it also happens when a failed ASSERT leaves
    // the test early. The environment belongs to the whole process and would otherwise point later
    // tests at a deleted folder. An unset variable is remembered as an empty string and is unset
    // again.
    struct HomeBack {
        std::string value;
        ~HomeBack() {
            if (value.empty()) ::unsetenv("QUAXEL_HOME");
            else ::setenv("QUAXEL_HOME", value.c_str(), 1);
        }
    } homeBack{previousHome};
    const std::string ini = (dir.path() / "Setting.ini").string();
    setting("ПЕЧАТЬ_ЦЕННИКОВ", "CenaInCennicPrint", skChoice, "0");
    // A cancelled group choice leaves the options saved and no window.
    {
        auto d = makeForm<TfrmCennicKart>(nullptr);
        d->IniFileName = ini;
        d->ReadOptions();
        // With nothing stored yet the dialog starts in card index mode, item 1, and shows the
        // panel that belongs to it. Item 0 is the directory mode.
        EXPECT_EQ(d->rgMode->itemIndex(), 1);
        EXPECT_TRUE(d->pnlShowKart->visible());
        d->rgMode->setItemIndex(0);
        d->chbOnlyOstatki->setChecked(true);
        shop->AskShop = true;
        // With AskShop on, the OK button asks for the price group, and this rule answers whatever
        // window appears with Cancel.
        app().responder().whenShown("*").result(mr::Cancel);
        d->BtnOk1Click();
        // The file is read through a separate reader, so the values must have reached the disk and
        // not just the controls.
        qx::os::IniFile stored(ini);
        EXPECT_TRUE(stored.ReadBool("CENNIC_PRINT", "SHOW_LABEL", false));
        EXPECT_TRUE(stored.ReadBool("CENNIC_PRINT", "ONLY_OSTATKI", false));
        EXPECT_FALSE(CennicsWindow().visible());
        // A second dialog has to rebuild the state from the file alone, including hiding the card
        // index panel for the stored directory mode.
        auto again = makeForm<TfrmCennicKart>(nullptr);
        again->IniFileName = ini;
        again->ReadOptions();
        EXPECT_EQ(again->rgMode->itemIndex(), 0);
        EXPECT_TRUE(again->chbOnlyOstatki->checked());
        EXPECT_FALSE(again->pnlShowKart->visible());
    }

    // The menu item in directory mode: two goods marked, previewed.
    shop->AskShop = false;
    // With AskShop off the group is taken from CodeShop without a question, which is why the
    // window is expected to have IdShop 6.
    shop->CodeShop = 6;
    // Drops the rule that cancels any window; it would otherwise cancel the options dialog below
    // as well.
    app().responder().clear();
    // The dialog is driven from inside this action, so the rule must be in place before the menu
    // command runs.
    app().responder().whenShown("frmCennicKart").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmCennicKart&>(f);
        d.rgMode->setItemIndex(0);
        d.BtnOk1Click();
    });
    TSectionLookups look;
    const TSectionTarget t = ResolveSection(305, "Печать ценников, прайс-листов", "", TSectionModules{}, look);
    EXPECT_EQ(t.Opener, "itemCennicClick");
    // Openers are found by name, so they have to be registered before the resolved request is run.
    RegisterModuleSectionOpeners();
    ASSERT_TRUE(RunSectionOpener(t.Request));
    TfrmCennics& w = CennicsWindow();
    ASSERT_TRUE(w.visible());
    EXPECT_FALSE(w.IsKart);
    EXPECT_EQ(w.IdShop, 6);
    // Marking works on the goods row under the cursor, so the cursor is placed first.
    ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(701)));
    w.N2Click();
    ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(703)));
    // AskKol waits for its count window, so the answer of 2 tags is prepared before the call.
    app().responder().whenShown("PopupForm").action([](Form& f) {
        f.find<TEditNumber>("Edit")->SetValue(2);
        f.setModalResult(mr::Ok);
    });
    w.AskKol();
    // Two documents sharing an item add it once.
    w.AddDocuments({7201, 7202});
    EXPECT_EQ(tags(w.List()), "702x1@12 701x1@11 703x2@13 ");
    int previewed = 0;
    std::string shopVar;
    // Stands in for the real preview and notes which report was asked for and with which group.
    // Returning true reports success to the window.
    qx::report::ListReportPreview() = [&](int Id, const std::map<std::string, std::string>& Vars, qx::db::DataSet*) {
        previewed = Id;
        shopVar = Vars.at("IdShop");
        return true;
    };
    w.nbPreview->click();
    // 22 is the section of ListReports that holds the tag forms, not the id of a form.
    EXPECT_EQ(previewed, 22);
    EXPECT_EQ(shopVar, "6");
    // One print row per tag: 1 + 1 + 2 = 4. The two rows of 703 carry its price 13 each, together
    // 26.
    EXPECT_EQ(local->selectValue("SELECT COUNT(*) FROM CennicPrint").asInt64(), 4);
    EXPECT_EQ(local->selectValue("SELECT SUM(Cena_R) FROM CennicPrint WHERE idLabel = 703").asDouble(), 26);

    // The search typed last comes back with the next opening when so set.
    shop->RememberLastSearchLabel = true;
    w.edtIncrementalSearch->setText("ква");
    w.close();
    // The edit is emptied while the window is closed, so the text seen after the next opening must
    // come from what was remembered and not from what was left in the control.
    w.edtIncrementalSearch->setText("");
    w.show();
    EXPECT_EQ(w.edtIncrementalSearch->text(), "ква");
    EXPECT_NE(w.caption().find("Контекстный фильтр по Наименованию"), std::string::npos) << w.caption();
    // The list keeps its tags between openings.
    EXPECT_EQ(tags(w.List()), "702x1@12 701x1@11 703x2@13 ");
    shop->RememberLastSearchLabel = false;
}

// The card index of a section in the tag window: the labels follow the
// cursor at the timer's beat, the search goes by the column the goods are
// sorted by, the search and the goods filter put each other off, a scan
// sorts by bar code, the goods navigator follows the user's rights and the
// long commands say what they do.
// The goods list's titles stand centred; the tag list finds a fragment of a
// name wherever it stands (Shift+F7 in its popup), as the goods list does.
TEST_F(CennicsTest, TheTagListFindsAFragmentOfANameAndTheTitlesAreCentred) {
    using namespace qx::ui;
    setting("ПЕЧАТЬ_ЦЕННИКОВ", "CenaInCennicPrint", skChoice, "0");
    TfrmCennics& w = CennicsWindow();
    // The window is opened here without the options dialog, so the mode and the price group have
    // to be set by hand before it is shown.
    w.IsKart = false;
    w.IdShop = 6;
    w.show();
    for (int i = 0; i < w.grdLabel->columnCount(); ++i)
        EXPECT_EQ(w.grdLabel->column(i)->titleAlignment(), Alignment::Center) << w.grdLabel->column(i)->fieldName();
    w.N1Click();
    for (int id : {701, 704}) {
        ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(id)));
        w.N2Click();
    }
    // Exactly the two marks just made may be in the list; a leftover tag would make the search
    // below prove less.
    ASSERT_EQ(w.tblCennic->recordCount(), 2);
    // The cursor starts on the first row so that the search has to move it. "дней" stands at the
    // end of the name of 704, where a match by beginning would miss it.
    w.tblCennic->first();
    w.setActiveControl(w.grdCennic);
    MenuItem* fragment = nullptr;
    // The popup item is looked up by its caption; the pointer stays null if no item has it, and
    // the test stops there.
    for (MenuItem* m : w.SprPopup1->items().items())
        if (m->caption() == "Поиск по фрагменту") fragment = m;
    ASSERT_TRUE(fragment);
    fragment->click();
    ASSERT_TRUE(w.edtContextSearchCennc->visible());
    // The edit must have the focus, because the text and the Return that follow go to the active
    // control.
    EXPECT_EQ(w.activeControl(), w.edtContextSearchCennc);
    w.typeText("дней");
    w.pressKey(vk::Return);
    EXPECT_EQ(qx::db::intOf(*w.tblCennic, "ID"), 704);
    w.N1Click();
    w.close();
}

TEST_F(CennicsTest, TheTagWindowFollowsTheCursorTheSortAndTheRights) {
    using namespace qx::ui;
    for (const std::string sql :
         {"INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Ed, Status) VALUES (711, 'Ц1', 'Ценник а', "
          "'ЦЕННИК А', '4700001', 'шт', 0)",
          "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Ed, Status) VALUES (712, 'Ц2', 'Ценник б', "
          "'ЦЕННИК Б', '4700002', 'шт', 0)",
          "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Ed, Status) VALUES (713, 'Ц3', 'Ценник в', "
          "'ЦЕННИК В', '4700003', 'шт', 0)"})
        exec(sql);
    // Prices and stock grow with i, so each row shows its own labels: 711 has 1.50 and 2, 712 has
    // 3.00 and 4, 713 has 4.50 and 6.
    for (int i = 1; i <= 3; ++i) {
        exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (:Id, 6, :C)",
             {{"Id", qx::db::Value(710 + i)}, {"C", qx::db::Value(i * 1.5)}});
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:K, :Id, 71, 0, :Q)",
             {{"K", qx::db::Value(7110 + i)}, {"Id", qx::db::Value(710 + i)}, {"Q", qx::db::Value(i * 2)}});
    }
    setting("ПЕЧАТЬ_ЦЕННИКОВ", "CenaInCennicPrint", skChoice, "0");
    // The rights are in place before the window is shown, since the state of its navigator is
    // checked right after that.
    user.Rights.SetText("304=,1,\r\n");
    // With a manual clock the timer fires only when the test advances it, so what the labels show
    // before a beat can be checked without waiting.
    app().useManualClock(true);
    TfrmCennics& w = CennicsWindow();
    w.IsKart = true;
    w.IdShop = 6;
    w.IdSection = 71;
    w.KartCaption = "Склад";
    w.show();
    // Rights 1 only: the card opens, nothing is added, copied or deleted.
    EXPECT_FALSE(w.navLabel->Buttons(nbEdit1)->Locked());
    EXPECT_TRUE(w.navLabel->Buttons(nbInsert1)->Locked());
    EXPECT_TRUE(w.navLabel->Buttons(nbDelete1)->Locked());
    // The copy button is hidden, whereas insert and delete are checked as locked.
    EXPECT_FALSE(w.navLabel->Buttons(nbCopy1)->visible());

    // The goods are filtered as soon as the text changes; no beat of the clock is needed for the
    // caption or the rows.
    w.edtIncrementalSearch->setText("ценник");
    EXPECT_EQ(w.caption(), "Печать ценников. Картотека <Склад> Контекстный фильтр по Наименованию");
    ASSERT_EQ(w.qLabel.recordCount(), 3);
    w.setActiveControl(w.grdLabel);
    app().advanceClock(200);
    EXPECT_EQ(w.lblKolTek->caption(), "2 шт");
    EXPECT_EQ(w.lblCena->caption(), "1.50");
    // The labels move with the cursor at the next beat of the timer.
    w.pressKey(vk::Down);
    w.pressKey(vk::Down);
    EXPECT_EQ(w.lblCena->caption(), "1.50");
    app().advanceClock(200);
    EXPECT_EQ(w.lblKolTek->caption(), "6 шт");
    EXPECT_EQ(w.lblCena->caption(), "4.50");
    w.pressKey(vk::Up);
    app().advanceClock(200);
    EXPECT_EQ(w.lblCena->caption(), "3.00");

    // Sorted by the code, the search goes by the code.
    int code = -1, name = -1;
    // The columns are found by field name, so the test does not depend on their order in the grid.
    for (int i = 0; i < w.grdLabel->columnCount(); ++i) {
        if (w.grdLabel->column(i)->fieldName() == "LABEL_CODE") code = i;
        if (w.grdLabel->column(i)->fieldName() == "LABEL_FULLNAME") name = i;
    }
    ASSERT_GE(code, 0);
    // A click on the title sorts by that column and also changes what the typed search compares
    // with; "Ц2" could not match the beginning of any name here.
    w.grdLabel->titleClick(code, shift::None);
    w.edtIncrementalSearch->setText("Ц2");
    EXPECT_EQ(w.caption(), "Печать ценников. Картотека <Склад> Контекстный фильтр по полю Код");
    ASSERT_EQ(w.qLabel.recordCount(), 1);
    EXPECT_EQ(qx::db::intOf(w.qLabel, "LABEL_ID"), 712);

    // The goods filter turns the search off, a typed search the filter.
    app().responder().whenShown("frmLabelKartFilter").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        card.edtCode->setText("Ц3");
        card.BtnOkClick();
    });
    w.navLabel->Buttons(nbFilter1)->click();
    // The caption must name the filter and drop the search text, which shows that the two
    // conditions are not combined.
    EXPECT_NE(w.caption().find("Фильтр: "), std::string::npos) << w.caption();
    EXPECT_EQ(w.caption().find("Контекстный"), std::string::npos) << w.caption();
    ASSERT_EQ(w.qLabel.recordCount(), 1);
    EXPECT_EQ(qx::db::intOf(w.qLabel, "LABEL_ID"), 713);
    // If the filter by "Ц3" were still on, a search for "Ц1" would find nothing; finding 711
    // proves that it was put off.
    w.edtIncrementalSearch->setText("Ц1");
    EXPECT_EQ(w.caption(), "Печать ценников. Картотека <Склад> Контекстный фильтр по полю Код");
    EXPECT_EQ(qx::db::intOf(w.qLabel, "LABEL_ID"), 711);
    // Switching the filter off also ends the typed search, so the caption goes back to its bare
    // beginning.
    w.navLabel->Buttons(nbFilterOff1)->click();
    EXPECT_EQ(w.caption(), "Печать ценников. Картотека <Склад> ");

    // A scan sorts by bar code and finds the item; sorted by name again,
    // the typed search is a name's again.
    w.OnBarCode("4700003");
    EXPECT_EQ(w.grdLabel->GetSortFieldName(), "LABEL_BARCODE");
    ASSERT_EQ(w.qLabel.recordCount(), 1);
    EXPECT_EQ(qx::db::intOf(w.qLabel, "LABEL_ID"), 713);
    // Sorting by name again must also undo the bar code search, or the typed name would be
    // compared with bar codes.
    w.grdLabel->titleClick(name, shift::None);
    w.edtIncrementalSearch->setText("ценник б");
    EXPECT_EQ(w.caption(), "Печать ценников. Картотека <Склад> Контекстный фильтр по Наименованию");
    EXPECT_EQ(qx::db::intOf(w.qLabel, "LABEL_ID"), 712);

    // The long commands over the tag list say what they do.
    w.N2Click();
    {
        // Notes what is drawn while it exists, since such messages may be gone from the screen by
        // the time the command returns.
        qx::test::RepaintRecorder seen;
        qx::report::ListReportPreview() = [](int, const std::map<std::string, std::string>&, qx::db::DataSet*) {
            return true;
        };
        w.nbPreview->click();
        // Ctrl+Delete goes to the focused control, so the tag list is made active before the keys
        // are sent.
        w.setActiveControl(w.grdCennic);
        w.pressKey(vk::Delete, shift::Ctrl);
        EXPECT_TRUE(seen.Saw("Подготовка ценников к печати"));
        EXPECT_TRUE(seen.Saw("Очистка данных"));
    }
    EXPECT_TRUE(w.List().Rows().empty());
    w.close();
    // Cards and prices refer to the goods by id, so they are removed before the goods themselves.
    exec("DELETE FROM Kart WHERE IdLabel BETWEEN 711 AND 713");
    exec("DELETE FROM LabelCena WHERE IdLabel BETWEEN 711 AND 713");
    exec("DELETE FROM Label WHERE Id BETWEEN 711 AND 713");
}

// "Поиск по фрагменту" (Shift+F7) finds a part of the name anywhere in it;
// the tag list sorts from its popup; the status bar hints the keys of the
// grid entered, the search hint in a search edit.
TEST_F(CennicsTest, TheFragmentSearchTheTagListsSortAndTheHints) {
    using namespace qx::ui;
    for (const std::string sql :
         {"INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status) VALUES (721, 'Ф1', 'Сок яблочный', "
          "'СОК ЯБЛОЧНЫЙ', 'шт', 0)",
          "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status) VALUES (722, 'Ф2', 'Сок грушевый', "
          "'СОК ГРУШЕВЫЙ', 'шт', 0)"})
        exec(sql);
    TfrmCennics& w = CennicsWindow();
    w.IsKart = false;
    w.IdShop = 6;
    w.show();
    w.setActiveControl(w.grdLabel);
    // The panel texts are joined into one string, so a hint is found whichever panel holds it.
    std::string hints;
    for (const StatusPanel& p : w.StatusBar->panels()) hints += p.text + "|";
    EXPECT_NE(hints.find("Выделить"), std::string::npos) << hints;
    w.pressKey(vk::F7, shift::Shift);
    ASSERT_TRUE(w.edtContextSearch->visible());
    // Entering the search edit replaces the key hints of the grid with one panel that explains the
    // star.
    ASSERT_EQ(w.StatusBar->panels().size(), 1u);
    EXPECT_EQ(w.StatusBar->panels()[0].text,
              "При поиске по частям слова можно использовать символ: <*>. Н-р: <Ква*ксел>");
    w.typeText("ГРУШ");
    w.pressKey(vk::Return);
    EXPECT_FALSE(w.edtContextSearch->visible());
    // The fragment is carried over to the ordinary search with a star in front. That lets "ГРУШ"
    // match in the middle of "СОК ГРУШЕВЫЙ", where a match by beginning would fail.
    EXPECT_EQ(w.edtIncrementalSearch->text(), "*ГРУШ");
    ASSERT_EQ(w.qLabel.recordCount(), 1);
    EXPECT_EQ(qx::db::intOf(w.qLabel, "LABEL_ID"), 722);
    // After Return the edit is hidden and the focus goes back to the grid the search was started
    // from.
    EXPECT_EQ(w.activeControl(), w.grdLabel);
    EXPECT_EQ(w.itemOrder2->caption(), "Сортировка");
    EXPECT_EQ(w.itemOrder2->shortCut(), makeShortCut(vk::F3, shift::None));
    w.setActiveControl(w.grdCennic);
    // The string is used again, so the hints of the goods grid must be cleared before those of the
    // tag list are gathered.
    hints.clear();
    for (const StatusPanel& p : w.StatusBar->panels()) hints += p.text + "|";
    EXPECT_NE(hints.find("Сортировка"), std::string::npos) << hints;
    w.close();
    exec("DELETE FROM Label WHERE Id IN (721, 722)");
}

// With the users' grid layouts, the goods grid keeps one layout for the
// directory and another for the card index.
TEST_F(CennicsTest, TheGoodsGridKeepsALayoutPerMode) {
    using namespace qx::ui;
    setting("ИНТЕРФЕЙС", "UseGridSetting", skBool, "1");
    // The user whose layouts are kept is a global value, so it is saved here and put back at the
    // end.
    const int saved = GridUserId;
    GridUserId = user.UserId;
    TfrmCennics& w = CennicsWindow();
    w.IdShop = 6;
    w.IdSection = 71;
    // One opening of the window. A zero in set leaves the width alone, and a zero in expect skips
    // the check.
    struct Step {
        bool kart;
        int set, expect;
    };
    // The first two openings set 211 for the directory and 177 for the card index; the last two
    // only read. With one shared layout the third opening would show 177 instead of 211.
    for (Step st : {Step{false, 211, 0}, Step{true, 177, 0}, Step{false, 0, 211}, Step{true, 0, 177}}) {
        w.IsKart = st.kart;
        w.show();
        GridColumn* name = w.grdLabel->ColumnByField("LABEL_FULLNAME");
        ASSERT_NE(name, nullptr);
        if (st.expect) {
            EXPECT_EQ(name->width(), st.expect) << st.kart;
        }
        // The width is changed after the window is shown and before it is closed, and is looked
        // for when the same mode is opened again.
        if (st.set) name->setWidth(st.set);
        w.close();
    }
    GridUserId = saved;
    // Turns the kept layouts off again, so that the setting does not stay on in the database after
    // this test.
    setting("ИНТЕРФЕЙС", "UseGridSetting", skBool, "0");
}

// A goods list that cannot be opened with the grid's sort is opened once
// more without it.
TEST_F(CennicsTest, AGoodsListThatFailsToOpenIsOpenedAgainPlainly) {
    using namespace qx::ui;
    setting("ПЕЧАТЬ_ЦЕННИКОВ", "CenaInCennicPrint", skChoice, "0");
    TfrmCennics& w = CennicsWindow();
    w.IsKart = false;
    w.IdShop = 6;
    // A sort kept from elsewhere on a column the goods do not have.
    w.grdLabel->SortFieldList = {"L.NoSuchColumn"};
    // Confirms that the kept sort really breaks the query. Without this the successful opening
    // below would not prove that a second attempt was made.
    EXPECT_ANY_THROW(w.InitQuery());
    w.show();
    EXPECT_TRUE(w.qLabel.active());
    // The sort that failed must be gone from the grid, otherwise the next refresh would run into
    // it again.
    EXPECT_TRUE(w.grdLabel->SortFieldList.empty());
    EXPECT_GT(w.qLabel.recordCount(), 0);
    w.close();
}

TEST_F(CennicsTest, ANewEnterprisePreviewsAndPrintsItsTagsWithTheShippedForm) {
    using namespace qx::ui;
    // The section of the tags and its form come with the database; the
    // form's file comes with the program's report folder.
    const TSelectedRows shipped = SelectRows(MainConnectionName,
                                             "SELECT Id, FileName FROM ListReports WHERE Parent = 22 AND Status >= 0");
    ASSERT_EQ(shipped.Rows.size(), 1u);
    // The id of the form is read from the database and not fixed here, because the rights below
    // have to name the same one.
    const int tagsForm = int(shipped.Rows[0][0].asInt64());
    EXPECT_EQ(Trim(shipped.Rows[0][1].asString()), "Ценники.frf");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Name FROM ListReports WHERE Id = 22").asString(),
              "Печать ценников и прейскурантов");
    const std::string adminRights =
        SelectOneValue(MainConnectionName, "SELECT UserReportRight FROM Users WHERE UserCode = 'ADMIN'").asString();
    // The commas on both sides keep the match exact: form 5 would otherwise be found inside 15.
    EXPECT_NE(adminRights.find("," + std::to_string(tagsForm) + ","), std::string::npos) << adminRights;
    ASSERT_FALSE(StandardReportsFolder().empty());

    const char* home = std::getenv("QUAXEL_HOME");
    const std::string previousHome = home ? home : "";
    ::setenv("QUAXEL_HOME", dir.path().string().c_str(), 1);
    // Same restoring of the home folder as in the options test; the stored options of this test go
    // to the temporary folder.
    struct HomeBack {
        std::string value;
        ~HomeBack() {
            if (value.empty()) ::unsetenv("QUAXEL_HOME");
            else ::setenv("QUAXEL_HOME", value.c_str(), 1);
        }
    } homeBack{previousHome};
    TcsReport manager;
    manager.DataBaseName = MainConnectionName;
    manager.SetSysReportPath(StandardReportsFolder());
    // The folder is given twice, once to the report manager and once as a report variable.
    ReportVariables().Set("ReportPath", ::Variant(StandardReportsFolder()));
    shop->csReport = &manager;
    // The test user gets the report rights of the shipped administrator, so the form is reached
    // with the rights a new database really has.
    user.ReportRights.SetText(adminRights);
    // Unlike the other tests, this one uses the real preview, so the shipped form is actually
    // loaded and filled.
    qx::report::ListReportPreview() = PreviewListReport;
    // The shop keeps a plain pointer to the manager on this test's stack. This object is declared
    // after the manager and so destroyed before it, which clears the pointer while the manager
    // still exists.
    struct Back {
        TShop& shop;
        ~Back() { shop.csReport = nullptr; }
    } back{*shop};

    shop->CodeShop = 6;
    shop->AskShop = false;
    app().responder().clear();
    app().responder().whenShown("frmCennicKart").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmCennicKart&>(f);
        d.rgMode->setItemIndex(0);
        d.BtnOk1Click();
    });
    TSectionLookups look;
    RegisterModuleSectionOpeners();
    ASSERT_TRUE(RunSectionOpener(ResolveSection(305, "Печать ценников, прайс-листов", "", TSectionModules{}, look).Request));
    TfrmCennics& w = CennicsWindow();
    ASSERT_TRUE(w.visible());
    w.List().Clear();
    ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(701)));
    w.N2Click();
    ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(703)));
    app().responder().whenShown("PopupForm").action([](Form& f) {
        f.find<TEditNumber>("Edit")->SetValue(2);
        f.setModalResult(mr::Ok);
    });
    w.AskKol();

    // Просмотр: one tag per copy, with name, code and price.
    std::vector<std::string> boxes;
    // Gathers the text of each message box and still gives the default answer. A box during
    // preview or printing would mean that something went wrong, so the list has to stay empty.
    const auto previousHandler = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    // Puts the previous handler back on any way out of the test. It is declared after the list of
    // texts, so the handler that refers to that list is removed before the list is destroyed.
    struct HandlerBack {
        decltype(SetMessageHandler(nullptr)) previous;
        ~HandlerBack() { SetMessageHandler(previous); }
    } handlerBack{previousHandler};
    w.nbPreview->click();
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    qx::report::TfrPreviewForm* preview = nullptr;
    for (Form* f : app().forms())
        if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f); p && p->visible()) preview = p;
    ASSERT_NE(preview, nullptr);
    const std::string page = preview->Prepared().PageText(0);
    // Counts the places where the text occurs; the search goes on one position after each hit
    // until nothing more is found.
    auto count = [&](const std::string& part) {
        int n = 0;
        for (size_t at = page.find(part); at != std::string::npos; at = page.find(part, at + 1)) ++n;
        return n;
    };
    // 703 was given 2 tags and 701 one, so the name and price of 703 stand on the page twice and
    // the code of 701 once.
    EXPECT_EQ(count("Скидка 5% O'Нил"), 2) << page;
    EXPECT_EQ(count("Кваксел"), 1) << page;
    EXPECT_EQ(count("13.00 руб."), 2) << page;
    EXPECT_EQ(count("Код: K1"), 1) << page;
    // Closed here, because the check after printing fails on any visible preview.
    preview->close();

    // Печать: the tags go to the printer through the print dialog, not the
    // list on the screen and not a preview.
    qx::test::TempDir printed;
    // Printing goes into a temporary folder through a backend that offers one printer, "Office",
    // so no real printer is needed and the result can be counted as files.
    auto previousBackend = qx::report::SetPrintBackend(qx::report::MakeFolderBackend(printed.path().string(), {"Office"}));
    int dialogs = 0;
    // Answers the print dialog by choosing that printer and accepting. The counter shows that the
    // dialog came up exactly once.
    auto previousRunner = qx::ui::setPrintDialogRunner([&](qx::ui::PrintDialogRequest& r) {
        ++dialogs;
        r.setup.printerName = "Office";
        return true;
    });
    w.nbPrint->click();
    // Both hooks are put back right after the click, before the checks, so that a failed ASSERT
    // cannot leave them in place.
    qx::ui::setPrintDialogRunner(previousRunner);
    qx::report::SetPrintBackend(previousBackend);
    EXPECT_EQ(dialogs, 1);
    for (Form* f : app().forms())
        EXPECT_FALSE(dynamic_cast<qx::report::TfrPreviewForm*>(f) && f->visible()) << "a preview instead of printing";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(printed.path())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // The text of the page is checked where the tool is installed; elsewhere the single file has
    // to do.
    if (std::filesystem::exists("/usr/bin/pdftotext")) {
        const std::string text = qx::report::test::PdfPageText(files[0].string(), 1);
        EXPECT_NE(text.find("Кваксел"), std::string::npos) << text;
    }
    // 1 tag of 701 and 2 of 703 make 3 rows. Printing prepares the table afresh, otherwise the
    // rows of the earlier preview would bring it to 6.
    EXPECT_EQ(local->selectValue("SELECT COUNT(*) FROM CennicPrint").asInt64(), 3);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

    // Closed and opened again from the menu, the window marks and previews
    // as the first time: as it was, after the workstation's local tables
    // moved to another folder (a new login's private folder, the old one
    // removed), and after its table was lost.
    auto moveLocalTables = [&] {
        auto moved = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP2");
        // The new database is registered before the old one is destroyed, so the name never points
        // to a dead object. Handing over the ownership afterwards does not move the database
        // itself, and the registered pointer stays good.
        RegisterLocalDatabase("DBTEMP", moved.get());
        local.reset();
        std::filesystem::remove_all(dir.path() / "DBTEMP");
        local = std::move(moved);
    };
    // The database stays where it is and just the table of the marks disappears.
    auto loseTheTable = [&] { local->dropTable("cennic"); };
    // The steps build on each other: an ordinary reopening first, then the move to another folder,
    // and last the loss of the table in that new folder.
    for (const std::function<void()>& between : std::vector<std::function<void()>>{[] {}, moveLocalTables, loseTheTable}) {
        w.close();
        between();
        app().responder().whenShown("frmCennicKart").action([&](Form& f) {
            auto& d = dynamic_cast<TfrmCennicKart&>(f);
            d.rgMode->setItemIndex(0);
            d.BtnOk1Click();
        });
        ASSERT_TRUE(RunSectionOpener(ResolveSection(305, "Печать ценников, прайс-листов", "", TSectionModules{}, look).Request));
        // It is the same window object as before, so anything it kept from the earlier opening has
        // to cope with tables that have moved or are gone.
        ASSERT_EQ(&CennicsWindow(), &w);
        ASSERT_TRUE(w.visible());
        ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(701)));
        w.N2Click();
        w.nbPreview->click();
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
        bool previewed = false;
        for (Form* f : app().forms())
            if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f); p && p->visible()) {
                EXPECT_NE(p->Prepared().PageText(0).find("Кваксел"), std::string::npos) << p->Prepared().PageText(0);
                previewed = true;
                // Closed within the pass, so that the next one cannot take this preview for its
                // own.
                p->close();
            }
        EXPECT_TRUE(previewed);
    }
    w.close();
}

} // namespace
