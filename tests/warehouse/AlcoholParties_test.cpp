// The alcohol batches of a document or a revision.

#include "warehouse/AlcoholParties.h"
#include "warehouse/ShopScannerAccept.h"

#include "WarehouseFixture.h"
#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "documents/ReestrCommands.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menus.h"
#include "ui/grids/qxDbGrid.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace qx::ui;

namespace {

TDateTime day(int y, int m, int d) { return TDateTime::fromDate(y, m, d); }

TEST(AlcoholCodes, ACodeIsValidOnlyWithinItsPeriodAndTheOnlyValidCodeIsProposed) {
    // The two periods meet without a gap: 200 ends on 31.12.2019 and 201 starts the next day. Both
    // end dates belong to their period, so 200 is still valid on 31.12.2019 itself. An empty date
    // falls in no period, and an unknown code such as 999 is never valid.
    const std::vector<TAlcoholPeriod> classifier = {{"200", day(2010, 1, 1), day(2019, 12, 31)},
                                                    {"201", day(2020, 1, 1), day(2030, 12, 31)}};
    struct Case {
        const char* code;
        TDateTime date;
        bool valid;
    };
    for (Case c : {Case{"200", day(2020, 3, 15), false}, Case{"200", day(2019, 12, 31), true},
                   Case{"201", day(2020, 3, 15), true}, Case{"201", TDateTime(), false}, Case{"999", day(2020, 3, 15), false}})
        EXPECT_EQ(AlcoholCodeValidOnDate(classifier, c.code, c.date), c.valid) << c.code;
    // With the flag set the message gets a second line about Esc, parted from the first by a bare
    // \r.
    EXPECT_EQ(AlcoholCodeRefusal("200", true),
              "На введенную дату код \"200\" не найден в классификаторе\rНажмите Esc что бы оказаться от изменений");
    const std::vector<TAlcoholLabelCode> codes = {{1, {"200", day(2010, 1, 1), day(2019, 12, 31)}},
                                                  {1, {"201", day(2020, 1, 1), day(2030, 12, 31)}},
                                                  {2, {"300", day(2010, 1, 1), day(2030, 12, 31)}}};
    // The goods item is matched first, then the date: item 1 has two codes but just 201 covers
    // March 2020, item 2 has its own 300, and item 3 has no codes, which gives an empty list.
    EXPECT_EQ(AlcoholCodesForBottling(codes, 1, day(2020, 3, 15)), std::vector<std::string>{"201"});
    EXPECT_EQ(AlcoholCodesForBottling(codes, 2, day(2020, 3, 15)), std::vector<std::string>{"300"});
    EXPECT_TRUE(AlcoholCodesForBottling(codes, 3, day(2020, 3, 15)).empty());
}

TEST(AlcoholCodes, TheQuantityIsColouredByItsBatches) {
    // The arguments are the row's quantity, the sum of its batches and whether it has batches. 10
    // against 9 gives 1, 10 against 12 gives 2, equality gives 0. A row without batches counts as
    // not covered and gives 1 as well.
    EXPECT_EQ(AlcoholQuantityColor(10, 9, true), 1);
    EXPECT_EQ(AlcoholQuantityColor(10, 12, true), 2);
    EXPECT_EQ(AlcoholQuantityColor(10, 10, true), 0);
    EXPECT_EQ(AlcoholQuantityColor(10, 0, false), 1);
}

// Sets up revision 1 with three counted rows, two of them alcohol, and opens the batches window
// over it. The tests call the window's methods directly and compare its data sets with the tables.
class AlcoholPartiesTest : public WarehouseFixture {
protected:
    static void SetUpTestSuite() {
        WarehouseFixture::SetUpTestSuite();
    }
    void SetUp() override {
        WarehouseFixture::SetUp();
        static bool made = false;
        // The definitions and their tables outlast a test, while SetUp runs before every test and
        // is also called by hand below. The flag is set after the inserts, so a failed attempt is
        // tried again by the next test.
        if (!made) {
            for (const char* t : {"ALCOHOLVENDORS", "ALCOHOLCLASSIFIER", "ALCOHOLLABELCODES", "ALCOHOLPARTIES"})
                ASSERT_TRUE(QuaxelSystemSprInsert(*shop, t)) << t;
            // The tables of the definitions.
            shop->CheckFieldsSetting(true, false);
            made = true;
        }
        exec("DELETE FROM ALCOHOLPARTIES");
        exec("DELETE FROM ALCOHOLCLASSIFIER");
        exec("INSERT INTO ALCOHOLCLASSIFIER (Id, CODE, NAME, DATEBEGIN, DATEEND) VALUES (1, '201', 'Вино', "
             "'01.01.2020', '31.12.2030')");
        // Item 3 is left unmarked, so the window shows two of the revision's three rows.
        exec("UPDATE Label SET ISALCOHOL = 1 WHERE Id IN (1, 2)");
        revision(1, 10, "15.01.2024", 0, 0);
        // The arguments are row, revision, goods item, counted quantity and price: row 1 is 7
        // pieces at 10.
        row(1, 1, 1, 7, 10);
        row(2, 1, 2, 4, 20);
        row(3, 1, 3, 1, 1);
    }
    TfrmAlcoholParties* open(int Kind, int Id) {
        auto* w = app().createForm<TfrmAlcoholParties>("frmAlcoholParties");
        // Shop, Kind and IdDoc have to be set before LoadData, which fills the rows for them. Kind
        // 1 means a revision; batches of a document are stored with TypeDoc 0.
        w->Shop = shop.get();
        w->Kind = Kind;
        w->IdDoc = Id;
        w->LoadData();
        return w;
    }
    // Adds a batch to the given row. AddParty works on the current row, so the row is located
    // first and RowScroll brings its batches into Parties. A Kol of 0 leaves the quantity unset,
    // which makes an empty batch.
    static void party(TfrmAlcoholParties& w, int IdRow, double Kol) {
        ASSERT_TRUE(w.Rows.locate("IDROW", qx::db::Value(IdRow)));
        w.RowScroll();
        w.AddParty();
        ASSERT_TRUE(w.SetBottlingDate(day(2021, 5, 1)));
        if (Kol != 0) {
            ASSERT_TRUE(w.SetQuantity(Kol));
        }
    }
};

TEST_F(AlcoholPartiesTest, StoringDropsEmptyBatchesAndClosingWithoutSavingKeepsTheTables) {
    TfrmAlcoholParties* w = open(1, 1);
    EXPECT_EQ(w->Rows.recordCount(), 2);  // item 3 is no alcohol
    party(*w, 1, 2);
    // The only code valid on the bottling date is proposed.
    EXPECT_EQ(w->Parties.fieldByName("CODEALCOHOL").asString(), "");
    party(*w, 1, 0);
    // Two batches were entered for row 1, of 2 and of nothing; the second is dropped, so one
    // record is stored. With false the revision's counts are not touched.
    ASSERT_TRUE(w->SaveParties(false));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALCOHOLPARTIES"), 1);
    party(*w, 2, 3);
    answer = 2;  // "Нет"
    bool canClose = false;
    // Row 2's batch has not been stored yet, so closing has to ask. After "Нет" the table still
    // holds the one record from the earlier save.
    w->OnCloseQuery(w, canClose);
    EXPECT_EQ(boxes.back(), "Сохранить изменения?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALCOHOLPARTIES"), 1);
}

TEST_F(AlcoholPartiesTest, TheBatchesWriteBackIntoTheRevisionsCounts) {
    // Both answers to the question about alcohol rows without batches are tried: 2 keeps the
    // count, 1 sets it to 0.
    for (int zeroAnswer : {2, 1}) {
        // The first pass changes the revision's counts, so the starting rows are put back by hand
        // before the next one.
        SetUp();
        TfrmAlcoholParties* w = open(1, 1);
        party(*w, 1, 2);
        party(*w, 1, 3);
        answer = zeroAnswer;
        ASSERT_TRUE(w->SaveParties(true)) << (boxes.empty() ? "" : boxes.back());
        // The batches 2 + 3 replace the counted 7, and the sum follows at the price of 10: 5 * 10
        // = 50.
        EXPECT_DOUBLE_EQ(value("SELECT KolReal FROM Revision_R WHERE Id = 1").asDouble(), 5);
        EXPECT_DOUBLE_EQ(value("SELECT SummaReal FROM Revision_R WHERE Id = 1").asDouble(), 50);
        // The alcohol row without batches: 0 with "Да", kept with "Нет".
        EXPECT_DOUBLE_EQ(value("SELECT KolReal FROM Revision_R WHERE Id = 2").asDouble(), zeroAnswer == 1 ? 0 : 4);
        // Row 3 is no alcohol, so its count stays at 1 whichever answer is given.
        EXPECT_DOUBLE_EQ(value("SELECT KolReal FROM Revision_R WHERE Id = 3").asDouble(), 1);
        // Drops the window of this pass before SetUp changes the tables again.
        app().reset();
    }
    // A closed revision keeps its counts.
    SetUp();
    exec("UPDATE Revision SET Status = 1 WHERE Id = 1");
    TfrmAlcoholParties* w = open(1, 1);
    EXPECT_FALSE(w->btnWriteBack->enabled());
    party(*w, 1, 2);
    answer = 2;
    // The closed state is enforced in SaveParties too, not just by the disabled button: a direct
    // call fails and the count stays 7.
    EXPECT_FALSE(w->SaveParties(true));
    EXPECT_DOUBLE_EQ(value("SELECT KolReal FROM Revision_R WHERE Id = 1").asDouble(), 7);
}

TEST_F(AlcoholPartiesTest, ACodeNotInTheClassifierOnTheBottlingDateIsRefused) {
    exec("INSERT INTO ALCOHOLCLASSIFIER (Id, CODE, NAME, DATEBEGIN, DATEEND) VALUES (2, '200', 'Водка', "
         "'01.01.2010', '31.12.2019')");
    // The proposal is taken from the codes listed for the goods item, so this row is what makes
    // 201 appear once the date is set.
    exec("INSERT INTO ALCOHOLLABELCODES (Id, IDLABEL, CODEALCOHOL, DATEBEGIN, DATEEND) VALUES (1, 1, '201', "
         "'01.01.2020', '31.12.2030')");
    TfrmAlcoholParties* w = open(1, 1);
    ASSERT_TRUE(w->Rows.locate("IDROW", qx::db::Value(1)));
    w->RowScroll();
    w->AddParty();
    // Without a bottling date a code is tested against the empty date.
    EXPECT_FALSE(w->SetCode("201"));
    // The date has to come first: it gives the code something to be tested against, and it fills
    // in the item's single valid code.
    ASSERT_TRUE(w->SetBottlingDate(day(2020, 3, 15)));
    EXPECT_EQ(w->Parties.fieldByName("CODEALCOHOL").asString(), "201");
    // Code 200 is in the classifier, but its period ended on 31.12.2019, before the bottling date
    // of 15.03.2020.
    EXPECT_FALSE(w->SetCode("200"));
    EXPECT_EQ(boxes.back(), AlcoholCodeRefusal("200", false));
    // A zero quantity is refused on entry.
    EXPECT_FALSE(w->SetQuantity(0));
}

TEST_F(AlcoholPartiesTest, AFailedStoreKeepsTheWindowOpenWithItsBatches) {
    TfrmAlcoholParties* w = open(1, 1);
    party(*w, 1, 2);
    party(*w, 2, 3);
    exec("CREATE EXCEPTION AlcoholStoreFails 'refused'");
    // Just row 2's batch is refused by the database, so the store can fail with row 1's batch
    // already inserted.
    exec("CREATE TRIGGER AlcoholStoreFails FOR ALCOHOLPARTIES BEFORE INSERT AS BEGIN "
         "IF (NEW.IDROW = 2) THEN EXCEPTION AlcoholStoreFails; END");
    w->BtnOkClick();
    // The trigger goes before the exception, which cannot be dropped while a trigger uses it.
    exec("DROP TRIGGER AlcoholStoreFails");
    exec("DROP EXCEPTION AlcoholStoreFails");
    // The count is 0 and not 1: the batches are stored together or not at all.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALCOHOLPARTIES"), 0);
    // OK closes the window through its modal result, so None is what keeps it open with the
    // changes still pending.
    EXPECT_EQ(w->modalResult(), mr::None);
    EXPECT_TRUE(w->HasChanges());
    // Nothing is typed again: the same two batches are stored from memory once the trigger is
    // gone.
    w->BtnOkClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALCOHOLPARTIES"), 2);
    EXPECT_EQ(w->modalResult(), mr::Ok);
}

// The producers column shows the producer's name; its "..." takes the
// producer picked from their list.
TEST_F(AlcoholPartiesTest, TheProducersButtonTakesThePickedProducer) {
    exec("DELETE FROM ALCOHOLVENDORS");
    exec("INSERT INTO ALCOHOLVENDORS (ID, NAME) VALUES (7, 'Винодел')");
    TfrmAlcoholParties* w = open(1, 1);
    party(*w, 1, 2);
    auto* column = w->grdParties->ColumnByField("IDVENDOR");
    ASSERT_TRUE(column);
    EXPECT_EQ(column->editorKind(), EditorKind::ButtonEdit);
    // The hook takes the place of the picking window. A press that returns 0 comes first, and the
    // button must still take producer 7 on the next one.
    for (const int picked : {0, 7}) {
        w->ChooseVendor = [picked] { return picked; };
        column->OnEditButtonClick(*column);
    }
    // The field keeps the producer's id, and the name is looked up for display.
    EXPECT_EQ(w->Parties.fieldByName("IDVENDOR").asInteger(), 7);
    EXPECT_EQ(w->Parties.fieldByName("IDVENDOR").displayText(), "Винодел");
    // Ctrl+Tab: the next goods row (by name: row 2 "Кофе" then row 1
    // "Чай"), whose batches are shown.
    w->Rows.first();
    w->RowScroll();
    EXPECT_EQ(w->Parties.recordCount(), 0);
    KeyCode key = vk::Tab;
    // RowScroll is not called after this key, so the key handler itself has to bring in the
    // batches of the new row.
    w->OnKeyDown(w, key, shift::Ctrl);
    EXPECT_EQ(w->Rows.fieldByName("IDROW").asInteger(), 1);
    EXPECT_EQ(w->Parties.recordCount(), 1);
    ASSERT_TRUE(w->SaveParties(false));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALCOHOLPARTIES WHERE IDVENDOR = 7"), 1);
}

// "Экспорт в HTML" replaces a file of the name asked with the rows and the
// batches of each under it; with the open-after-saving box cleared the file
// is not opened and "Cоздан файл" is said.
TEST_F(AlcoholPartiesTest, TheRowsAreExportedWithTheirBatchesToTheHtmlFileAskedFor) {
    TfrmAlcoholParties* w = open(1, 1);
    party(*w, 1, 3);
    // The angle brackets would break the page if written as they are; the export has to turn them
    // into &lt; and &gt;.
    w->SetGtd("10130010/ГТД<1>");
    qx::test::TempDir dir;
    const std::string file = (dir.path() / "alcohol.html").string();
    std::ofstream(file) << "old contents";
    std::string filter, box;
    // Plays the save dialog: notes what the window asked for, then names the file and clears the
    // check box. Returning true stands for a confirmed dialog.
    const FileDialogRunner previous = setFileDialogRunner([&](FileDialogRequest& r) {
        filter = r.filter;
        box = r.checkBoxCaption;
        r.fileName = file;
        r.checked = false;
        return true;
    });
    boxes.clear();
    EXPECT_TRUE(w->ExportHtml());
    setFileDialogRunner(previous);
    EXPECT_EQ(filter, "HTML файл (*.html)|*.html");
    EXPECT_EQ(box, "Открыть файл после сохранения");
    // The cleared box is kept in the window's own setting, not merely used for this export.
    EXPECT_FALSE(w->OpenAfterSave);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Cоздан файл: \"" + file + "\""}));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    EXPECT_EQ(html.find("old contents"), std::string::npos);
    // Rows by name: "Кофе" (no batches) before "Чай" and its batch.
    const size_t coffee = html.find("Кофе"), tea = html.find("Чай"), batch = html.find("10130010/ГТД&lt;1&gt;");
    // A missing text gives npos, the largest size_t, so the order checks below mean something only
    // after these three have passed.
    ASSERT_NE(coffee, std::string::npos);
    ASSERT_NE(tea, std::string::npos);
    ASSERT_NE(batch, std::string::npos);
    EXPECT_LT(coffee, tea);
    EXPECT_LT(tea, batch);
    EXPECT_NE(html.find("<caption>Состав</caption>"), std::string::npos);
    EXPECT_NE(html.find("Дата розлива"), std::string::npos);
    EXPECT_EQ(html.find("Кол. обработано"), std::string::npos);
}

// The quantity coloured against the batches as they change; the code
// column's list holds the codes allowed on the bottling date; the pop-up
// menu adds, deletes and moves to the next goods item.
TEST_F(AlcoholPartiesTest, ColoursCodeListAndThePopupMenuFollowTheBatches) {
    // SetUp does not clear this table, and another test inserts the same Id 1.
    exec("DELETE FROM ALCOHOLLABELCODES");
    exec("INSERT INTO ALCOHOLLABELCODES (Id, IDLABEL, CODEALCOHOL, DATEBEGIN, DATEEND) VALUES (1, 1, '201', "
         "'01.01.2020', '31.12.2030')");
    TfrmAlcoholParties* w = open(1, 1);
    ASSERT_TRUE(w->Rows.locate("IDROW", qx::db::Value(1)));  // "Чай", 7 counted
    w->RowScroll();
    // The column is found by its field and the row by its quantity of 7, so the test does not
    // depend on the grid's layout.
    int kolColumn = -1;
    for (int i = 0; i < w->grdRows->columnCount(); ++i)
        if (w->grdRows->column(i)->fieldName() == "KOL") kolColumn = i;
    ASSERT_GE(kolColumn, 0);
    int teaRow = -1;
    for (int r = 0; r < w->grdRows->rowCount(); ++r)
        if (w->grdRows->cellText(r, kolColumn) != "" && w->grdRows->cellValue(r, kolColumn).asNumber() == 7) teaRow = r;
    ASSERT_GE(teaRow, 0);
    // Asks the grid's own painter for the cell's background. The value 7 is fixed, so a change of
    // colour can come from the batches alone.
    auto colour = [&] {
        CellStyle style;
        bool done = false;
        w->grdRows->OnOutCellPainter(teaRow, w->grdRows->column(kolColumn), "KOL", qx::db::Value(7), style, done);
        return style.background;
    };
    EXPECT_EQ(colour(), kScanSkyBlue);  // no batches
    w->ppp->popup(0, 0);
    ASSERT_TRUE(w->itemAdd->enabled());
    w->itemAdd->click();
    ASSERT_EQ(w->Parties.recordCount(), 1);
    ASSERT_TRUE(w->SetBottlingDate(day(2021, 5, 1)));
    // Setting the date does two things: it narrows the code list to what is valid that day, and it
    // proposes the code when one is left.
    EXPECT_EQ(w->colCode->pickList(), (std::vector<std::string>{"201"}));
    EXPECT_EQ(w->Parties.fieldByName("CODEALCOHOL").asString(), "201");
    ASSERT_TRUE(w->SetQuantity(9));
    EXPECT_EQ(colour(), color::Red);  // 7 below 9
    ASSERT_TRUE(w->SetQuantity(7));
    EXPECT_EQ(colour(), color::Window);  // equal
    ASSERT_TRUE(w->SetQuantity(5));
    EXPECT_EQ(colour(), kScanSkyBlue);  // 7 above 5
    // Without its only batch the row is back in the colour it had at the start, the same as for
    // batches that fall short of the count.
    w->itemDelete->click();
    EXPECT_EQ(w->Parties.recordCount(), 0);
    EXPECT_EQ(colour(), kScanSkyBlue);
    w->Rows.first();  // "Кофе"; "Чай" comes next by name
    EXPECT_EQ(w->Rows.fieldByName("IDROW").asInteger(), 2);
    w->itemNextGoods->click();
    EXPECT_EQ(w->Rows.fieldByName("IDROW").asInteger(), 1);
    // Discards the pending deletion, so the window ends without changes.
    w->Parties.cancelUpdates();
}

TEST_F(AlcoholPartiesTest, TheDocumentRegistersCommandOpensTheWindowAndOkStoresABatch) {
    // The document's IdSpr1 of 10 is what the window must show as its section.
    exec("INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, TypeMove, Status, Summa, CountRow) "
         "VALUES (50, '10.01.2024', 1, 10, 0, 0, '+', 0, 0, 1)");
    // The row's Id 500 differs from the document's Id 50, so the last check can tell which of them
    // went into IdRow.
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (500, 50, 1, 6, 10, 60)");
    // The register's "Алкоголь", as the warehouse module declares it.
    const qx::modules::ReestrCommand* command = nullptr;
    // Taking the command from the registered list by name also proves that it is registered.
    for (const qx::modules::ReestrCommand* c : qx::modules::ModuleReestrCommands())
        if (c->Name == "btnInputAlcohol") command = c;
    ASSERT_NE(command, nullptr);
    // The action must be in place before Run, because Run shows the window and the steps are
    // carried out while it is open.
    app().responder().whenShown("frmAlcoholParties").action([](Form& f) {
        auto& w = dynamic_cast<TfrmAlcoholParties&>(f);
        EXPECT_EQ(w.Rows.recordCount(), 1);
        EXPECT_EQ(w.IdSection, 10);
        // Writing counts back belongs to revisions, so the button is hidden for a document.
        EXPECT_FALSE(w.btnWriteBack->visible());
        w.AddParty();
        w.SetBottlingDate(day(2021, 1, 1));
        w.SetQuantity(6);
        w.BtnOk1->click();
    });
    const Moves kind;
    qx::modules::ReestrCommandContext context{.Shop = *shop, .Kind = kind, .IdDoc = 50};
    command->Run(context);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ALCOHOLPARTIES WHERE IdDoc = 50 AND TypeDoc = 0 AND IdRow = 500"), 1);
}


// The batches of each row open under it in the rows grid, whichever row is
// current; a batch focused there is the one the batches' grid edits.
TEST_F(AlcoholPartiesTest, TheBatchesOpenUnderTheirRowsInTheRowsGrid) {
    // Row 2 ends up with a stored batch of 4 and an unsaved one of 1, and row 1 with a stored
    // batch of 2. The grid has to show stored and unsaved batches alike.
    TfrmAlcoholParties* w = open(1, 1);
    party(*w, 2, 4);
    party(*w, 1, 2);
    ASSERT_TRUE(w->SaveParties(false));
    party(*w, 2, 1);  // not stored yet
    DataGrid* g = w->grdRows;
    w->show();
    g->setFocus();
    w->Rows.first();  // "Кофе" (row 2) comes first by name
    ASSERT_EQ(g->focusedRow(), 0);
    w->typeText("+");
    ASSERT_EQ(g->rowCount(), 5);
    EXPECT_EQ(g->rowKind(1), GridCell::Kind::DetailTitle);
    EXPECT_EQ(g->detailCaption(), "Состав");
    std::vector<std::string> titles;
    for (int c = 0; c < int(g->detailColumns().size()); ++c) titles.push_back(g->detailText(1, c));
    EXPECT_EQ(titles, (std::vector<std::string>{"Дата розлива", "Производитель", "Код классиф.", "ГТД", "Количество"}));
    EXPECT_EQ(g->detailText(2, 0), "01.05.2021");
    EXPECT_EQ(g->detailText(2, 4), "4");
    EXPECT_EQ(g->detailText(3, 4), "1");
    // "Чай" opened too: the level of "Кофе" stays while the batches follow "Чай".
    w->pressKey(vk::Down);
    w->pressKey(vk::Down);
    w->pressKey(vk::Down);
    EXPECT_EQ(w->Rows.fieldByName("IDROW").asInteger(), 1);
    w->pressKey(vk::Right, shift::Ctrl);
    EXPECT_EQ(w->Parties.recordCount(), 1);
    ASSERT_EQ(g->rowCount(), 7);
    EXPECT_EQ(g->detailText(3, 4), "1");
    EXPECT_EQ(g->detailText(6, 4), "2");
    // A batch of "Кофе" focused moves the rows and the batches to it; Enter
    // hands it to the batches' grid.
    g->setFocusedRow(3);
    EXPECT_EQ(w->Rows.fieldByName("IDROW").asInteger(), 2);
    // The quantity 1 tells the second batch from the first, so the exact record is found and not
    // just its row.
    EXPECT_EQ(w->Parties.fieldByName("KOL").asFloat(), 1);
    w->pressKey(vk::Return);
    EXPECT_EQ(w->activeControl(), w->grdParties);
    // A batch changed there shows in the level at once.
    ASSERT_TRUE(w->SetQuantity(5));
    EXPECT_EQ(g->detailText(3, 4), "5");
    w->Parties.cancelUpdates();
}

// The fragment filter keeps the rows whose name holds the text in any case,
// its button clears it; the quantities are summed in the footers.
TEST_F(AlcoholPartiesTest, TheFragmentFilterAndItsButtonAndTheQuantitiesSums) {
    TfrmAlcoholParties* w = open(1, 1);
    ASSERT_EQ(w->Rows.recordCount(), 2);
    // The text is in the opposite case to "Чай", which checks that Cyrillic letters are compared
    // without regard to case.
    w->edtFilter->setText("чА");
    EXPECT_EQ(w->Rows.recordCount(), 1);
    EXPECT_EQ(w->Rows.fieldByName("IDROW").asInteger(), 1);
    // The button must both empty the box and lift the filter, so the two alcohol rows are back.
    w->edtFilter->clickButton(0);
    EXPECT_EQ(w->edtFilter->text(), "");
    EXPECT_EQ(w->Rows.recordCount(), 2);
    ASSERT_NE(w->grdRows->ColumnByField("KOL"), nullptr);
    EXPECT_EQ(w->grdRows->ColumnByField("KOL")->footerKind(), FooterKind::Sum);
    EXPECT_EQ(w->grdRows->ColumnByField("KOL")->footerFormat(), ",0");
    GridColumn* kol = w->grdParties->ColumnByField("KOL");
    ASSERT_NE(kol, nullptr);
    EXPECT_EQ(kol->footerKind(), FooterKind::Sum);
    EXPECT_EQ(kol->footerFormat(), ",0");
    EXPECT_TRUE(kol->font().bold);
    w->close();
}

} // namespace
