// The goods-selection card: user fields as columns of its goods list, the
// quantity of a goods item per cell, which grid follows its data, and the
// places of the totals bar's edits.

#include "documents/forms/DocLargeKart.h"
#include "documents/DocumentSettings.h"

#include "DocumentsFixture.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "core/data/StrProc.h"
#include "equipment/csBarCode.h"
#include "goods/GoodsUserFieldLists.h"
#include "goods/KartHooks.h"
#include "goods/ShopLabel.h"
#include "documents/forms/FrmDoc.h"
#include "goods/GoodsInfoMoves.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/ui/Docking.h"
#include "trade/core/ShopKart.h"
#include "core/data/AppHooks.h"
#include "ui/grids/SprControl.h"
#include "platform/db/Field.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"
#include "support/TempDir.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/qxDbGrid.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

// Pins how the text of a user-field entry splits at ";": "Артикул;90" gives the caption and 90,
// while a text with no ";" gives an empty caption. The width is taken only when it is positive, so
// 0 and -999 both come back as 0, which the card later turns into its default column width. ";45"
// shows that an empty caption does not cost the entry its width.
TEST(DocLargeKartFieldRules, AUserFieldEntryGivesCaptionAndWidth) {
    const struct {
        const char* Value;
        const char* Caption;
        int Width;
    } cases[] = {
        {"Артикул;90", "Артикул", 90},
        // No ";": no caption and the default width.
        {"Артикул", "", 0},
        {"Сорт;0", "Сорт", 0},
        {"Заметка;-999", "Заметка", 0},
        {";45", "", 45},
    };
    for (const auto& c : cases) {
        // The outputs start at values that no case expects, so a call that leaves one of them
        // untouched fails the comparison instead of passing on a leftover empty text or zero.
        std::string caption = "?";
        int width = -1;
        GoodsUserFieldCaption(c.Value, caption, width);
        EXPECT_EQ(caption, c.Caption) << c.Value;
        EXPECT_EQ(width, c.Width) << c.Value;
    }
}

// Sets up a small goods catalogue once for the suite and a fresh local database for each test,
// then opens the shared goods-selection card over both. Card tests register an action for
// "frmDocLargeKart" first and then call ShowLargeKart, which runs the action and returns once the
// card is closed with Escape. Other tests build the card's statement directly from a query state.
// Because the catalogue is shared, a test that adds rows removes those that could change another
// test's list.
class DocLargeKartFieldsTest : public DocumentsFixture {
protected:
    // The catalogue that the expected lists are traced from. Category 7 holds A1, B2, D4, E5 and
    // F6, which in name order read D4 A1 E5 F6 B2. Section 10 stocks 25 of A1 and 5 of D4, and
    // section 11 stocks 7 of A1 and 3 of F6. E5 and F6 are the analogues of A1 and share one
    // KX_ART with a quote in it. Changing a name, price or stock here changes results in many
    // tests.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, "
            "1, 0, 1)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO LabelCategory (Id, Name, NStartSearch, NLocalSearch) VALUES (7, 'Бытовая химия', 3, 5)",
            "INSERT INTO LabelCategory (Id, Name, NStartSearch, NLocalSearch) VALUES (8, 'Посуда', 1, 2)",
            "ALTER TABLE Label ADD KX_ART VARCHAR(20)",
            "ALTER TABLE Label ADD KX_GRADE INTEGER",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status, IdCategory) VALUES (100, 'A1', 'Мыло', 'МЫЛО', "
            "0, 7)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status, IdCategory) VALUES (101, 'B2', 'Щетка', "
            "'ЩЕТКА', 0, 7)",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status, IdCategory) VALUES (103, 'D4', 'Ведро', "
            "'ВЕДРО', 0, 7)",
            "UPDATE Label SET KX_ART = 'Z-9', KX_GRADE = 1, BarCode = '2512345' WHERE Id = 100",
            "UPDATE Label SET BarCode = '4600001' WHERE Id = 101",
            "UPDATE Label SET KX_ART = 'A-1', KX_GRADE = 0 WHERE Id = 101",
            "UPDATE Label SET KX_ART = 'M-5' WHERE Id = 103",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status, IdCategory, KX_ART) VALUES (104, 'E5', "
            "'Мыло детское', 'МЫЛО ДЕТСКОЕ', 0, 7, 'O''Neil')",
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status, IdCategory, KX_ART) VALUES (105, 'F6', "
            "'Мыльница', 'МЫЛЬНИЦА', 0, 7, 'O''Neil')",
            "INSERT INTO LabelAnalog (Id, IdParentLabel, IdLabel) VALUES (1, 100, 104)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, LastCena_P) VALUES (100, 1, 30, 24)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R, LastCena_P) VALUES (103, 1, 12, 0)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (11, 100, 11, 7)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (12, 105, 11, 3)",
            "INSERT INTO LabelAnalog (Id, IdParentLabel, IdLabel) VALUES (2, 100, 105)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 100, 10, 25)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (3, 103, 10, 5)",
            // The goods fields as the field designer leaves them: an article
            // with its width and a grade of a fixed list without one.
            "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
            "FieldType, ShowInReestr, IsVirtual, Status) "
            "VALUES (9501, 'LABEL', 7, 'KX_ART', 'Артикул', 90, 1, 1, 1, 0, 0)",
            "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
            "FieldType, ListValues, ShowInReestr, IsVirtual, Status) "
            "VALUES (9502, 'LABEL', 7, 'KX_GRADE', 'Сорт', 0, 2, 10, 'Высший' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
            "'Первый', 1, 0, 0)",
            // A field of another category stays out of this list.
            "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, WidthInReestr, Nomer, "
            "FieldType, ShowInReestr, IsVirtual, Status) "
            "VALUES (9503, 'LABEL', 8, 'KX_GRADE', 'Класс посуды', 50, 3, 1, 1, 0, 0)",
        };
        // The statements depend on their order, since the KX_ columns must exist before the
        // updates that fill them. The assertion stops at the first statement that fails and prints
        // it, so later tests are not read as failures of the card.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        // MainShop is global, so the value found here is kept and put back in TearDown; otherwise
        // it would go on pointing at this test's shop.
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        // The database object is created before it is registered, because the registry is handed a
        // plain pointer while ownership stays with the fixture.
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
    }
    // The order matters: pending actions go first, then the shared card that may still use local
    // tables, then the DBTEMP entry, and only then the database behind it. Resetting the database
    // earlier would leave the registry with a pointer to a destroyed object.
    void TearDown() override {
        app().responder().clear();
        FreeSharedLargeKart();
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }
    // The smallest opening that lists the whole test category: an outgoing kind that shows stock,
    // section 10 and category 7. Tests change the returned copy, so one test's options don't reach
    // another. Category 7 also decides the search lengths, 3 characters to start and 5 for local
    // filtering.
    TLargeKartOpening fieldsOpening() {
        TLargeKartOpening o;
        o.DocMove.Id = 4;
        o.DocMove.TypeMove = "-";
        o.DocMove.ShowKoltek = 1;
        o.IdSection = 10;
        o.CategoryList = "7";
        return o;
    }
    // Compares field names without regard to case, so tests may write CENAPRICE whatever the case
    // in the grid. Null means that the column is absent, which some tests expect and others rule
    // out. The cast is unchecked and relies on the grid's columns being TcsColumn objects.
    static TcsColumn* fieldsColumn(TqxDBGrid& Grid, const std::string& Field) {
        for (int i = 0; i < Grid.columnCount(); ++i)
            if (auto* c = static_cast<TcsColumn*>(Grid.column(i)); UpperCaseRus(c->GetFieldName()) == UpperCaseRus(Field))
                return c;
        return nullptr;
    }
    // The codes listed, in order (only those of Only when given).
    static std::string fieldsCodes(TfrmDocLargeKart& Card, const std::set<std::string>& Only = {}) {
        std::string s;
        // Walks the card's own query, not a copy, so the result reflects its current filter and
        // sort. The walk moves the current row, and a test that needs a certain goods item must
        // locate it again afterwards.
        for (Card.qLabel.first(); !Card.qLabel.eof(); Card.qLabel.next())
            if (const std::string code = Trim(Card.qLabel["LABEL_Code"].asString()); Only.empty() || Only.count(code))
                s += (s.empty() ? "" : " ") + code;
        // Leaves the query on its first row rather than past the end, so that fields read right
        // after the call belong to the first code listed.
        Card.qLabel.first();
        return s;
    }

    TShop* previousShop = nullptr;
    // Declared before the database, so it is destroyed after it: the directory outlives the files
    // opened in it even if TearDown did not get to reset the pointer.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(DocLargeKartFieldsTest, GoodsUserFieldsAreColumnsWithTheirTextsAndSortTheList) {
    // Expectations inside an action don't run if the form is not shown. This flag turns such a
    // silent pass into a failure after ShowLargeKart returns.
    bool shown = false;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        shown = true;
        // The search lengths of the document's first category.
        EXPECT_EQ(card.NStartSearch, 3);
        // 5 is the NLocalSearch of category 7. Category 8 has 1 and 2, so taking the lengths from
        // the wrong category would show here.
        EXPECT_EQ(card.NLocalSearch, 5);
        TcsColumn* art = fieldsColumn(*card.grdLAbel, "LABEL_KX_ART");
        TcsColumn* grade = fieldsColumn(*card.grdLAbel, "LABEL_KX_GRADE");
        ASSERT_NE(art, nullptr);
        ASSERT_NE(grade, nullptr);
        EXPECT_EQ(art->title(), "Артикул");
        EXPECT_EQ(art->width(), 90);
        // No width of its own: the default one.
        EXPECT_EQ(grade->title(), "Сорт");
        // The stored width of KX_GRADE is 0, which means that none was given, so the column gets
        // 64 instead of vanishing at zero width.
        EXPECT_EQ(grade->width(), 64);
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        EXPECT_EQ(card.qLabel["LABEL_KX_ART"].displayText(), "Z-9");
        // A field with a fixed list stores a position counted from 0. A1 holds 1, and the list is
        // "Высший", "Первый", so the cell shows the second text rather than the number.
        EXPECT_EQ(card.qLabel["LABEL_KX_GRADE"].displayText(), "Первый");
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(103)));
        // D4 has no grade at all. A null must stay an empty cell and not be read as position 0,
        // which would show "Высший".
        EXPECT_EQ(card.qLabel["LABEL_KX_GRADE"].displayText(), "");
        // Sorted by the user field, through its replacement.
        card.SortBy("LABEL_KX_ART");
        // The articles are A-1 for B2, M-5 for D4 and Z-9 for A1, which gives this order. E5 and
        // F6 are left out of the comparison because they share one article, so their order between
        // themselves is not fixed by the sort.
        EXPECT_EQ(fieldsCodes(card, {"A1", "B2", "D4"}), "B2 D4 A1");
        card.SortBy("LABEL_KX_ART DESC");
        EXPECT_EQ(fieldsCodes(card, {"A1", "B2", "D4"}), "A1 D4 B2");
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_TRUE(shown);
    // Without the rows grid no empty lower panel and no splitter.
    EXPECT_FALSE(SharedLargeKart(10)->pnlLabel->visible());
    EXPECT_FALSE(SharedLargeKart(10)->Splitter1->visible());
    // The main columns only (the card working alone at a cash desk that
    // asks for them): no user columns.
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        EXPECT_EQ(fieldsColumn(*card.grdLAbel, "LABEL_KX_ART"), nullptr);
        card.pressKey(vk::Escape);
    });
    // The card is the same shared object that has just shown the user columns, so this opening
    // also proves that they disappear again and are not merely absent from a new form.
    TfrmDocLargeKart* card = SharedLargeKart(10);
    // Switched on for this one opening and off right after it. The other half of the condition is
    // DocFormVisible being false, set on the line below.
    shop->KPM_SHOWONLYMAINCOL = true;
    o.DocFormVisible = false;
    card->LayoutName.clear();
    card->ShowLargeKart(o);
    shop->KPM_SHOWONLYMAINCOL = false;
}

// The price column is the contract's when goods and prices come from one,
// and the price list's follows it under its own name.
TEST_F(DocLargeKartFieldsTest, TheContractsPriceIsFollowedByThePriceListsOne) {
    // The same price field is opened twice, and only the contract flag differs. Without a
    // contract, CENAPRICE is the price list's own value and a CENA_R column would repeat it. With
    // one, CENAPRICE carries the contract's price, so CENA_R appears beside it for comparison.
    const struct {
        bool contract;
        const char* priceTitle;
        bool listColumn;
    } cases[] = {{false, "Цена", false}, {true, "Цена по договору", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contract);
        std::string priceTitle, listTitle;
        // Declared inside the loop, so a column found in one case cannot be taken for a find in
        // the next.
        bool listColumn = false;
        app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
            // A missing column leaves the title empty, and the comparison after the card closes
            // then fails, so the presence of CENAPRICE needs no check of its own.
            if (TcsColumn* p = fieldsColumn(*card.grdLAbel, "CENAPRICE")) priceTitle = p->title();
            if (TcsColumn* l = fieldsColumn(*card.grdLAbel, "CENA_R")) {
                listColumn = true;
                listTitle = l->title();
            }
            card.pressKey(vk::Escape);
        });
        TLargeKartOpening o = fieldsOpening();
        o.DocMove.CenaInLargeKartField = "CENA_R";
        o.GoodsAndPricesFromContract = c.contract;
        TfrmDocLargeKart* card = SharedLargeKart(10);
        // The shared card was last shown with the other set of columns; its layout name is emptied
        // before it is shown again with this one.
        card->LayoutName.clear();
        card->ShowLargeKart(o);
        EXPECT_EQ(priceTitle, c.priceTitle);
        EXPECT_EQ(listColumn, c.listColumn);
        if (c.listColumn) {
            EXPECT_EQ(listTitle, "Цена по прайсу");
        }
    }
}

// The goods item A1 lies in two cells, so the list holds it twice. The document's row takes 3 from
// cell 2, and that quantity must show beside cell 2 alone. Matching by goods item without the cell
// would give "1:3 2:3 ". The stocks 4 and 6 differ from 3 so that a stock shown by mistake would
// be noticed.
TEST_F(DocLargeKartFieldsTest, InCellModeTheQuantityIsThatOfTheGoodsItemInItsCell) {
    for (const char* sql : {
             "INSERT INTO KartByCell (Id, IdLabel, IdSection, IdPartSection, IdStellage, IdCell, KolTek) "
             "VALUES (1, 100, 10, 1, 1, 1, 4)",
             "INSERT INTO KartByCell (Id, IdLabel, IdSection, IdPartSection, IdStellage, IdCell, KolTek) "
             "VALUES (2, 100, 10, 1, 1, 2, 6)",
         })
        exec(sql);
    // The rows of a move between cells: goods item and the cell it leaves.
    auto table = std::make_unique<qx::db::LocalTable>(*local, "largekart_cells");
    table->database().execSql("CREATE TABLE IF NOT EXISTS largekart_cells (IdRow INTEGER PRIMARY KEY, IdLabel INTEGER, "
                              "IdPartSectionOut INTEGER, IdStellageOut INTEGER, IdCellOut INTEGER, kol DOUBLE, "
                              "Cena DOUBLE)");
    // Read in column order: row 1, goods item 100, part of section 1, rack 1, cell 2, quantity 3,
    // price 0.
    table->database().execSql("INSERT INTO largekart_cells VALUES (1, 100, 1, 1, 2, 3, 0)");
    table->open();
    std::string kols;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        TcsQuery& q = card.qLabel;
        // The cell number is written before the quantity, so the text shows which row got the 3.
        // An empty quantity still leaves its cell and colon, as in "1: ".
        for (q.first(); !q.eof(); q.next())
            kols += std::to_string(q["KartByCell_IdCell"].asInteger()) + ":" + q["kol"].displayText() + " ";
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    o.IsByCell = true;
    // The table names its cells with columns ending in Out, those of a move between cells; the
    // opener is set to that kind of document together with the cell flag and the table.
    o.Opener = TLargeKartOpener::CellMovement;
    o.DocTable = table.get();
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_EQ(kols, "1: 2:3 ");
    // The stock by cell is seen by the whole suite, so it is removed once the card is closed.
    exec("DELETE FROM KartByCell");
}

// The goods query and the document's rows are open at the same time, and the focus decides which
// of the two drives its grid. The test moves the focus from goods to rows and back, checking at
// each stop that exactly one of them has its controls disabled, and then that closing the card
// leaves the rows enabled for the document form.
TEST_F(DocLargeKartFieldsTest, OnlyTheFocusedGridFollowsItsDataAndF10CompletesFromTheRows) {
    shop->UseQuickInterface = true;
    auto table = std::make_unique<qx::db::LocalTable>(*local, "largekart_focus");
    table->database().execSql("CREATE TABLE IF NOT EXISTS largekart_focus (IdRow INTEGER PRIMARY KEY, nRow INTEGER, "
                              "IdLabel INTEGER, Code VARCHAR(20), Name VARCHAR(100), kol DOUBLE, Cena DOUBLE, "
                              "Ins VARCHAR(2))");
    table->database().execSql("INSERT INTO largekart_focus VALUES (1, 1, 100, 'A1', 'Мыло', 3, 10, '')");
    table->database().execSql("INSERT INTO largekart_focus VALUES (2, 2, 103, 'D4', 'Ведро', 1, 30, '')");
    table->open();
    // The cursor starts on row 1 so that finding row 2 after Tab proves a move to the last row and
    // not a position that was there before.
    table->first();
    int completions = 0;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        ASSERT_NE(card.GridDocRow, nullptr);
        // With the rows grid the lower part can be resized.
        EXPECT_TRUE(card.pnlLabel->visible());
        EXPECT_TRUE(card.Splitter1->visible());
        EXPECT_EQ(card.Splitter1->minSize(), 200);
        // The goods grid has the focus: the rows stand still.
        EXPECT_EQ(card.activeControl(), card.grdLAbel);
        EXPECT_TRUE(table->controlsDisabled());
        EXPECT_FALSE(card.qLabel.controlsDisabled());
        // Tab goes to the rows: they follow, on the last row, the goods stop
        // and the price kind is locked.
        card.pressKey(vk::Tab);
        EXPECT_EQ(card.activeControl(), card.GridDocRow);
        EXPECT_FALSE(table->controlsDisabled());
        EXPECT_TRUE(card.qLabel.controlsDisabled());
        EXPECT_EQ((*table)["IdRow"].asInteger(), 2);
        EXPECT_FALSE(card.cmbTypeCena->enabled());
        // F10 in the rows grid completes as in the goods grid.
        card.Totals.TotalCountRow = 2;
        card.pressKey(vk::F10);
        // CompleteDocument counts its calls and returns false, and the card stays open: the action
        // goes on to move the focus afterwards. The second check after closing shows that leaving
        // with Escape completes nothing further.
        EXPECT_EQ(completions, 1);
        // Back to the goods.
        card.setActiveControl(card.grdLAbel);
        EXPECT_TRUE(table->controlsDisabled());
        EXPECT_FALSE(card.qLabel.controlsDisabled());
        EXPECT_TRUE(card.cmbTypeCena->enabled());
        // The rows' texts: quantities without trailing zeros, prices as money.
        table->first();
        // The card puts its own display formats on the fields of the document's table, so 3 shows
        // without decimals and 10 as "10.00". The values stored in the table stay as they were.
        EXPECT_EQ((*table)["kol"].displayText(), "3");
        EXPECT_EQ((*table)["Cena"].displayText(), "10.00");
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    o.DocMove.ShowDocRowInDocLargeKart = true;
    o.DocMove.UseCena1 = true;
    o.DocTable = table.get();
    o.CompleteDocument = [&] {
        ++completions;
        return false;
    };
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_EQ(completions, 1);
    // The document form's grid follows its rows again after the card.
    EXPECT_FALSE(table->controlsDisabled());
    table->first();
    // The same price now reads "10" and no longer "10.00", which shows that the card's display
    // format went away with the card and does not leak into the document form's grid.
    EXPECT_EQ((*table)["Cena"].displayText(), "10");
    shop->UseQuickInterface = false;
}

// Three openings of one card trace a single edit. It starts at 134 and is moved to 400, the second
// opening finds it at 400, a double click puts it back to 134, and the third opening finds 134. So
// both the moved place and the reset survive a closing.
TEST_F(DocLargeKartFieldsTest, TheTotalsBarKeepsWhereTheUserPutItsEditsAndADoubleClickResetsThem) {
    TfrmDocLargeKart* card = SharedLargeKart(10);
    // The layout is kept in the test's own temporary directory, so places saved by another run or
    // by a user of the machine cannot change the first reading of 134.
    card->FormLayout->ProfilePath = temp.path().string();
    auto leftOf = [](TfrmDocLargeKart& Card, const char* Name) {
        auto* e = dynamic_cast<Control*>(Card.findComponent(Name));
        // A missing edit gives -1, which is none of the expected places, so the final comparison
        // fails instead of a null pointer being read.
        return e ? e->left() : -1;
    };
    std::vector<int> lefts;
    // One call is one full opening, from showing the card to Escape. Do runs as a nested function,
    // so an assertion that fails inside it leaves only Do, and the card is still closed
    // afterwards.
    auto show = [&](const std::function<void(TfrmDocLargeKart&)>& Do) {
        app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
            auto& c = dynamic_cast<TfrmDocLargeKart&>(f);
            Do(c);
            c.pressKey(vk::Escape);
        });
        TLargeKartOpening o = fieldsOpening();
        o.DocMove.ItogKol1 = true;
        o.DocMove.ItogKol2 = true;
        card->ShowLargeKart(o);
    };
    show([&](TfrmDocLargeKart& c) {
        lefts.push_back(leftOf(c, "E_ITOG_Kol2"));
        auto* e = dynamic_cast<Control*>(c.findComponent("E_ITOG_Kol2"));
        ASSERT_NE(e, nullptr);
        // Moves the edit as a user's drag would leave it. Only the left side changes in meaning;
        // width and height are passed back as they were.
        e->setBounds(400, 0, e->width(), e->height());
    });
    show([&](TfrmDocLargeKart& c) {
        lefts.push_back(leftOf(c, "E_ITOG_Kol2"));
        c.pnlItogDblClick();
        lefts.push_back(leftOf(c, "E_ITOG_Kol2"));
    });
    show([&](TfrmDocLargeKart& c) {
        lefts.push_back(leftOf(c, "E_ITOG_Kol2"));
        // The bar's texts follow the totals.
        c.Totals.TotalInputKol = 12;
        // The total is set by hand and the refresh called directly, so the text is checked without
        // entering any rows. The four blanks after the number belong to the expected text.
        c.RefreshSumma();
        auto* kol1 = dynamic_cast<Edit*>(c.findComponent("E_ITOG_Kol1"));
        ASSERT_NE(kol1, nullptr);
        EXPECT_EQ(kol1->text(), "штук: 12    ");
    });
    EXPECT_EQ(lefts, (std::vector<int>{134, 400, 134, 134}));
}

// No form is opened: the state is turned into a statement and run, so a failure points at the
// statement builder. The weight code 2512345012345 begins with 2512345, the bar code of A1, and
// the remaining digits are not part of any bar code in the catalogue.
TEST_F(DocLargeKartFieldsTest, AScannedWeightCodeSearchesByItsItemPartAndTheCashDeskF7ByName) {
    TLargeKartQueryState st;
    st.DatabaseName = MainConnectionName;
    st.IdSection = 10;
    st.IdShop = 1;
    st.SortFields = {"Label_BarCode"};
    st.SortReplaces = LargeKartSortReplaces("L.BARCODE", "", false);
    st.SearchActive = true;
    st.SearchString = "2512345012345%";
    // The builder gets the item part of a scanned code through this function. The real bar code
    // class is used, so its rule for cutting a weight code is tested along with the statement.
    st.SearchCode = [](const std::string& Code) {
        TcsBarCode codes;
        return codes.GetSearchCode(Code);
    };
    auto codes = [](const TLargeKartQueryState& S) {
        const TLargeKartStatement t = BuildLargeKartStatement(S);
        std::string out;
        // Codes are taken by position, so the goods code must stay the second column of the
        // statement. Moving it breaks this test though the list itself would still be right.
        for (const auto& row : SelectRows(MainConnectionName, t.Sql, t.Params).Rows)
            out += (out.empty() ? "" : " ") + Trim(row[1].asString());
        return out;
    };
    // Typed as it stands the whole weight code matches nothing.
    EXPECT_EQ(codes(st), "");
    st.UseAutoSelectByBarCode = 1;
    EXPECT_EQ(codes(st), "A1");
    // A fragment search of the cash desk with F7 looks in the names.
    st.UseAutoSelectByBarCode = 0;
    // "ЕДР" occurs inside ВЕДРО and in no bar code. While the sort is by bar code the fragment is
    // looked for there and finds nothing, and the name-only switch alone turns the result into D4.
    st.SearchString = "%ЕДР%";
    EXPECT_EQ(codes(st), "");
    st.NameOnlyFragmentSearch = true;
    EXPECT_EQ(codes(st), "D4");
}

// Five orders are collected in one list: two header clicks in the first opening and F1, F2, F3 in
// the second. The shop's setting is on in both, so the keys staying off at first shows that the
// setting alone is not enough and that a restricted cash desk with its document form hidden is
// needed too.
TEST_F(DocLargeKartFieldsTest, HeaderSortMenuAndQuickKeysRebuildTheStatementWithItsValues) {
    shop->Service<TDocumentSettings>().QuickOrderF1F2F3 = true;
    std::vector<std::string> seen;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        // Not a cash desk: F3 is the sort menu, no quick keys.
        EXPECT_FALSE(card.QuickOrderKeys);
        EXPECT_FALSE(card.itemQuickOrder->visible());
        // A header click sorts through the card's statement, the section
        // still bound.
        const int statements = card.StatementChanges;
        card.grdLAbel->HeaderClick(card.grdLAbel->ColumnByField("LABEL_Code"), false);
        seen.push_back(fieldsCodes(card, {"A1", "B2", "D4"}));
        // One click must rebuild the statement exactly once. A second rebuild would give the same
        // order and go unnoticed in the codes, but would read the goods twice.
        EXPECT_EQ(card.StatementChanges, statements + 1);
        // The query stands on A1, the first code listed, and 25 is its stock in section 10.
        // Section 11 holds 7, so a rebuild that lost or mixed up the section's value would show
        // another number.
        EXPECT_EQ(card.qLabel["Kart_KolTek"].asInteger(), 25);
        card.grdLAbel->HeaderClick(card.grdLAbel->ColumnByField("LABEL_KX_ART"), false);
        seen.push_back(fieldsCodes(card, {"A1", "B2", "D4"}));
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    SharedLargeKart(10)->ShowLargeKart(o);
    // A cash desk with its form hidden: F1, F2, F3 sort by code, bar code, name.
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        EXPECT_TRUE(card.QuickOrderKeys);
        EXPECT_TRUE(card.itemQuickOrder->visible());
        card.pressKey(vk::F1);
        seen.push_back(fieldsCodes(card, {"A1", "B2", "D4"}));
        card.pressKey(vk::F2);
        seen.push_back(fieldsCodes(card, {"A1", "B2", "D4"}));
        card.pressKey(vk::F3);
        seen.push_back(fieldsCodes(card, {"A1", "B2", "D4"}));
        card.pressKey(vk::Escape);
    });
    o.DocMove.UseRestrictKPM = true;
    o.DocFormVisible = false;
    SharedLargeKart(10)->ShowLargeKart(o);
    // F2 and F3 give the same text for different reasons. By bar code D4 comes first because it
    // has none, followed by 2512345 and 4600001. By name the order is Ведро, Мыло, Щетка.
    EXPECT_EQ(seen, (std::vector<std::string>{"A1 B2 D4", "B2 D4 A1", "A1 B2 D4", "D4 A1 B2", "D4 A1 B2"}));
    shop->Service<TDocumentSettings>().QuickOrderF1F2F3 = false;
}

// Follows one search edit through its stages: too short to read, long enough to read from the
// database, longer and filtered among the rows already read, and a fragment turned into a search
// from the start. The counters of statements and openings tell a database read from a local
// filter, which the listed codes alone cannot.
TEST_F(DocLargeKartFieldsTest, TypingSearchesFromTheStartLengthAndAFragmentIsRefusedThere) {
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        auto* s = card.searchEdit();
        EXPECT_EQ(s->LikeStartLength(), 3);
        // Sets the whole text and fires the edit's timer by hand, so the search runs at once and
        // the test does not depend on how long a typing pause lasts.
        auto type = [&](const std::string& Text) {
            s->setText(Text);
            s->TimerTick();
        };
        // Two of three characters: nothing read, the missing one told.
        type("мы");
        EXPECT_EQ(card.qLabel.recordCount(), 0);
        EXPECT_EQ(s->HintText(), "Введите еще 1 символ");
        type("мыл");
        // Мыло, Мыло детское and Мыльница all begin with the three letters, and the order is that
        // of the names.
        EXPECT_EQ(fieldsCodes(card), "A1 E5 F6");
        EXPECT_TRUE(card.SearchActive);
        EXPECT_NE(card.caption().find("Контекстный фильтр по Наименованию: \"МЫЛ%\""), std::string::npos) << card.caption();
        // Typed on within the local length: the rows read are filtered here.
        const int statements = card.StatementChanges, opens = card.LabelQueryOpens;
        type("МЫЛО ");
        // The blank after the word counts as a character. It leaves out "МЫЛО", which has nothing
        // after it, and "МЫЛЬНИЦА", so only Мыло детское remains. With it the text is 5 long,
        // still within the local length.
        EXPECT_EQ(fieldsCodes(card), "E5");
        EXPECT_EQ(card.LabelQueryOpens, opens);
        EXPECT_EQ(card.StatementChanges, statements);
        // A fragment with a start length loses its "*".
        type("*ведр");
        // The edit itself is corrected, not just the search, so the user sees what was really
        // looked for: the text in capitals and without the star. ВЕДР then finds Ведро from its
        // start.
        EXPECT_EQ(s->text(), "ВЕДР");
        EXPECT_EQ(s->HintText(), "");
        EXPECT_EQ(fieldsCodes(card), "D4");
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    SharedLargeKart(10)->ShowLargeKart(o);
}

// Three behaviours of one filter in order: a condition the database rejects is reported and
// removed, a good one is combined with a search while the button is down, and a search with the
// button up replaces it. The expected codes separate these cases through E5, which the filter
// hides and both searches would otherwise find.
TEST_F(DocLargeKartFieldsTest, AFilterThatBreaksTheStatementIsDroppedAndAFilterCanBeSearched) {
    std::vector<std::string> memos;
    // Takes the place of the window that shows an error text, so the test is not stopped by it and
    // can count the captions. The earlier presenter is returned here and must be put back at the
    // end, since this one refers to a local list.
    auto previous = SetInfoMemoPresenter([&](const std::vector<std::string>&, const std::string& Caption) {
        memos.push_back(Caption);
        return 1;
    });
    TSqlCondition next;
    // Answers in place of the filter dialog, and true means that the user accepted. It reads the
    // condition when it is called, so the test only has to change that variable before the next
    // press of the filter button.
    KartHooks().ShowLabelFilterDialog = [&](TKartFilterRequest& r) {
        r.Condition = next;
        r.Caption = "Код";
        return true;
    };
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        next = {"L.NoSuchColumn = :V", {{"V", qx::db::Value(1)}}};
        card.DBNavigator11BtnFilter();
        ASSERT_EQ(memos, std::vector<std::string>{"Ошибка выполнения запроса"});
        EXPECT_FALSE(card.FilterActive);
        // The full list in its usual name order: the failed filter left neither a condition nor an
        // empty grid behind, and the card reopened its query.
        EXPECT_EQ(fieldsCodes(card), "D4 A1 E5 F6 B2");
        // A working filter, then a search inside it.
        next = {"L.Code <> :Code", {{"Code", qx::db::Value(std::string("E5"))}}};
        card.DBNavigator11BtnFilter();
        EXPECT_TRUE(card.FilterActive);
        EXPECT_TRUE(card.btnSearchInFiltr->enabled());
        EXPECT_EQ(fieldsCodes(card), "D4 A1 F6 B2");
        card.btnSearchInFiltr->click();
        card.searchEdit()->setText("мыл");
        card.searchEdit()->TimerTick();
        // "мыл" alone would give A1 E5 F6. E5 is missing because the filter still applies under
        // the search.
        EXPECT_EQ(fieldsCodes(card), "A1 F6");
        EXPECT_NE(card.caption().find(" И Фильтр: Код"), std::string::npos) << card.caption();
        // Without the button the search drops the filter.
        card.btnSearchInFiltr->click();
        card.searchEdit()->setText("мыло");
        card.searchEdit()->TimerTick();
        EXPECT_FALSE(card.FilterActive);
        // E5 is back, which proves that the filter is gone, and F6 is absent because Мыльница does
        // not begin with the four letters typed.
        EXPECT_EQ(fieldsCodes(card), "A1 E5");
        card.DBNavigator11BtnFilterOff();
        EXPECT_EQ(fieldsCodes(card), "D4 A1 E5 F6 B2");
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    SharedLargeKart(10)->ShowLargeKart(o);
    // The hooks are global and the dialog function refers to a variable of this test, so they are
    // emptied before that variable goes out of scope.
    KartHooks() = {};
    SetInfoMemoPresenter(previous);
}

// The analogue and group buttons replace the list while they are down and must bring back what was
// there when released. The test goes through the three things there can be to bring back: a
// search, a filter and the plain list. The item pressed on is not among its own analogues, so A1
// shows E5 and F6.
TEST_F(DocLargeKartFieldsTest, AnaloguesAndTheSameGroupRestoreWhatWasShown) {
    shop->UseLabelAnalog = true;
    KartHooks().ShowLabelFilterDialog = [&](TKartFilterRequest& r) {
        r.Condition = {"L.Code <> :Code", {{"Code", qx::db::Value(std::string("B2"))}}};
        r.Caption = "Без щеток";
        return true;
    };
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        // An item without analogues: told, the button stays up.
        boxes.clear();
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(103)));
        card.btnAnalog->click();
        EXPECT_FALSE(card.btnAnalog->down());
        // The message names the goods item, and D4 has no rows in LabelAnalog. The button goes up
        // by itself, so its state does not claim a list that is not shown.
        EXPECT_EQ(boxes, std::vector<std::string>{"Для Ведро не определены аналоги"});
        // Pressed without a filter, released: the search before comes back.
        card.searchEdit()->setText("мыл");
        card.searchEdit()->TimerTick();
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        card.btnAnalog->click();
        EXPECT_EQ(fieldsCodes(card), "E5 F6");
        EXPECT_NE(card.caption().find("Список аналогов"), std::string::npos);
        card.btnAnalog->click();
        EXPECT_EQ(fieldsCodes(card), "A1 E5 F6");
        // Besides the list, the current goods item is restored: the user is again on the item
        // whose analogues were looked at.
        EXPECT_EQ(card.CurrentIdLabel(), 100);
        // Pressed with a filter, released: the filter comes back.
        card.DBNavigator11BtnFilter();
        EXPECT_EQ(fieldsCodes(card), "D4 A1 E5 F6");
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        card.btnAnalog->click();
        // A1 passes the filter and so do both analogues, so the list is the same as without it.
        // What the filter changes is the state to return to, which the checks after the release
        // look at.
        EXPECT_EQ(fieldsCodes(card), "E5 F6");
        card.btnAnalog->click();
        EXPECT_TRUE(card.FilterActive);
        EXPECT_EQ(fieldsCodes(card), "D4 A1 E5 F6");
        // The same group of a value with a quote in it.
        card.GroupField = "KX_ART";
        // The opening names no group field, so the field and the visible button are set by hand to
        // reach the command.
        card.btnShowGroup->setVisible(true);
        card.DBNavigator11BtnFilterOff();
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(104)));
        card.btnShowGroup->click();
        // E5 and F6 share the article O'Neil. The quote in the value would break a statement that
        // pasted it in as it stands, so the two codes show that the value reaches the query whole.
        EXPECT_EQ(fieldsCodes(card), "E5 F6");
        card.btnShowGroup->click();
        EXPECT_EQ(fieldsCodes(card), "D4 A1 E5 F6 B2");
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    SharedLargeKart(10)->ShowLargeKart(o);
    KartHooks() = {};
    shop->UseLabelAnalog = false;
}

// The supplier's price asks the right the document form asks; the goods
// commands leave while the rows grid has the focus.
TEST_F(DocLargeKartFieldsTest, TheGoodsCommandsFollowTheRightsAndTheGridInUse) {
    auto table = std::make_unique<qx::db::LocalTable>(*local, "largekart_rights");
    table->database().execSql("CREATE TABLE IF NOT EXISTS largekart_rights (IdRow INTEGER PRIMARY KEY, nRow INTEGER, "
                              "IdLabel INTEGER, Code VARCHAR(20), Name VARCHAR(100), kol DOUBLE, Cena DOUBLE, "
                              "Ins VARCHAR(2))");
    table->database().execSql("INSERT INTO largekart_rights VALUES (1, 1, 100, 'A1', 'Мыло', 3, 10, '')");
    table->open();
    TLargeKartOpening o = fieldsOpening();
    o.DocMove.ShowDocRowInDocLargeKart = true;
    o.DocTable = table.get();
    // The two results for the rows grid start as true, the opposite of what is expected, so an
    // action that did not run would fail the checks.
    bool lastCena = false, searchInRows = true, lastCenaInRows = true;
    for (const bool right : {false, true}) {
        user.Rights.SetText(right ? "81=,317,\r\n" : "");
        app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
            // Visible and enabled are joined, because the right is met only when the command can
            // really be used. A command that is shown but disabled counts as refused.
            lastCena = card.itemLastCena_P->visible() && card.itemLastCena_P->enabled();
            EXPECT_TRUE(card.itemSearch->visible());
            card.setActiveControl(card.GridDocRow);
            searchInRows = card.itemSearch->visible();
            lastCenaInRows = card.itemLastCena_P->visible();
            card.pressKey(vk::Escape);
        });
        SharedLargeKart(10)->ShowLargeKart(o);
        // Without the right the command must be out of reach, and with it available. The two
        // checks below hold in both rounds, because in the rows grid the command leaves whatever
        // the rights are.
        EXPECT_EQ(lastCena, right);
        EXPECT_FALSE(searchInRows);
        EXPECT_FALSE(lastCenaInRows);
    }
    // On the rows grid the bar works on the rows and offers deleting and
    // copying a row only; back in the goods grid the goods commands return.
    std::string rowsButtons, goodsButtons;
    bool rowsBound = false, goodsBound = false, searchBack = false;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        // Writes each visible button with "+" when it can be pressed and "-" when it is locked.
        // The order is that of the list in the code, not of the bar, so rearranging the bar does
        // not change the expected text.
        auto buttons = [&card] {
            std::string text;
            for (auto [b, name] : {std::pair{nbInsert1, "Insert"}, {nbCopy1, "Copy"}, {nbDelete1, "Delete"},
                                   {nbEdit1, "Edit"}, {nbRefresh1, "Refresh"}, {nbFilter1, "Filter"}})
                if (NavHas(card.DBNavigator11->VisibleButtons(), b))
                    text += std::string(name) + (card.DBNavigator11->Buttons(b)->Locked() ? "-" : "+") + " ";
            return text;
        };
        card.setActiveControl(card.GridDocRow);
        rowsButtons = buttons();
        // Which data the bar works on matters as much as its buttons. A delete button still bound
        // to the goods while the rows have the focus would act on the wrong table.
        rowsBound = card.DBNavigator11->GetDataSource() == card.GridDocRow->dataSource();
        card.setActiveControl(card.grdLAbel);
        goodsButtons = buttons();
        goodsBound = card.DBNavigator11->GetDataSource() == card.grdLAbel->dataSource();
        searchBack = card.itemSearch->visible();
        card.pressKey(vk::Escape);
    });
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_EQ(rowsButtons, "Copy+ Delete+ ");
    EXPECT_TRUE(rowsBound);
    // The rights left from the last round cover the supplier's price but not the goods' editing,
    // so the changing commands come back locked, while refresh and filter need no right here and
    // are free.
    EXPECT_EQ(goodsButtons, "Insert- Copy- Delete- Edit- Refresh+ Filter+ ");
    EXPECT_TRUE(goodsBound);
    EXPECT_TRUE(searchBack);
}

// Goods marked with Space in the card go with "Удаление отмеченных записей"
// (Ctrl+Del); without the delete right the command is there but disabled.
TEST_F(DocLargeKartFieldsTest, MarkedGoodsAreDeletedFromTheCardUnderTheDeleteRight) {
    // An extra goods item is created for deletion, so the shared catalogue is the same after the
    // test as before it.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status, IdCategory) "
                                                "VALUES (106, 'G7', 'Таз', 'ТАЗ', 0, 7)"));
    TShopLabel goods(MainConnectionName);
    goods.Shop = shop.get();
    goods.Init();
    // The shop is given the address of a local object, so it must be cleared before the test
    // returns; that is done right after the loop.
    shop->ShopLabel = &goods;
    TLargeKartOpening o = fieldsOpening();
    o.GoodsRightsId = 3;
    std::vector<std::pair<bool, bool>> offered;
    std::string left;
    for (const bool right : {false, true}) {
        user.Rights.SetText(right ? "3=,2,3,\r\n" : "");
        app().responder().whenShown("frmDocLargeKart").action([&, right](Form& f) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
            offered.emplace_back(card.itemPacketDel->visible(), card.itemPacketDel->enabled());
            // In the round without the right, visible and enabled are noted and the card is closed
            // at once, so item 106 is still there for the second round to delete.
            if (!right) {
                card.pressKey(vk::Escape);
                return;
            }
            card.setActiveControl(card.grdLAbel);
            ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(106)));
            card.pressKey(vk::Space);
            // The list of marked goods ends in a comma, also for a single item. Code that splits
            // it has to allow for the empty part after the last one.
            EXPECT_EQ(card.csInsertRecord1->GetMarkedList(), "106,");
            // The answer is prepared before the key is pressed, because Ctrl+Del asks for
            // confirmation while the key is still being handled.
            app().responder().answerBoxWith("Да");
            card.pressKey(vk::Delete, shift::Ctrl);
            EXPECT_EQ(card.csInsertRecord1->GetMarkedCount(), 0);
            // A1 is looked for together with G7 so that a result of "A1" means that one item has
            // gone. An empty text would mean that the list itself was lost.
            left = fieldsCodes(card, {"A1", "G7"});
            card.pressKey(vk::Escape);
        });
        SharedLargeKart(10)->ShowLargeKart(o);
    }
    shop->ShopLabel = nullptr;
    EXPECT_EQ(offered, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}}));
    EXPECT_EQ(left, "A1");
    // The grid no longer showing the item could be mere filtering. The count in the database
    // proves that the record was deleted.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Label WHERE Id = 106").asInt64(), 0);
}

// The panels are filled by a timer and not at each move, so scrolling costs no reads. With the
// clock in the test's hands, time passes only in advanceClock, which makes the number of reads
// exact. The second half makes the stock read fail and checks that the price panel goes on.
TEST_F(DocLargeKartFieldsTest, TheTimerReadsEachPanelOnceARowAndAnErrorStopsOnlyItsOwn) {
    app().useManualClock(true);
    // The supplier's price panel needs its right.
    user.Rights.SetText("81=,317,\r\n");
    int reads = 0;
    bool failing = false;
    std::vector<std::string> stockShown, priceShown;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        // The stock service, counted.
        card.KolTekOf = [&](int IdLabel, int IdSection) {
            ++reads;
            // Thrown in place of the stock read once the flag is set, to act as a lost connection;
            // the card must catch it and put its text into the message.
            if (failing) throw std::runtime_error("нет связи");
            return shop->Service<TShopKart>().GetKolTek(IdLabel, IdSection);
        };
        ASSERT_TRUE(card.ShowKolTekScladIn);
        card.itemLastCena_PClick();
        ASSERT_TRUE(card.ShowLastCenaP);
        // Many moves within one tick: one read, for the row reached.
        card.qLabel.first();
        // Twenty moves while the clock stands still. If moving read the stock, the count after the
        // next tick would be far above 1.
        for (int i = 0; i < 10; ++i) {
            card.qLabel.next();
            card.qLabel.prior();
        }
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        app().advanceClock(300);
        EXPECT_EQ(reads, 1);
        stockShown.push_back(card.lblKoltekScladIn->caption());
        // The supplier's price of A1 is 24 and its selling price 30, so the markup is (30 - 24) /
        // 24 = 25%.
        priceShown.push_back(card.lblLastCena_P->caption() + "|" + card.lblNac->caption());
        // The same row: nothing read again.
        app().advanceClock(300);
        EXPECT_EQ(reads, 1);
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(103)));
        app().advanceClock(300);
        // D4 has a supplier's price of 0. A markup cannot be worked out from it, so "?%" is shown
        // instead of a division by zero.
        priceShown.push_back(card.lblLastCena_P->caption() + "|" + card.lblNac->caption());
        // The stock read fails: told once, switched off; the price goes on.
        failing = true;
        boxes.clear();
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(105)));
        app().advanceClock(300);
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(100)));
        app().advanceClock(300);
        // Two rows were visited with the read failing, yet there is one message: the first failure
        // switched the stock panel off, so the second row did not try again. The size is asserted
        // because the next line reads the first message.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("При показе текущего количества на складе <Склад Б> была вызвана ошибка: нет связи"),
                  std::string::npos)
            << boxes[0];
        // Switching off shows in the flag as well, which is what keeps the later ticks from
        // reading the stock.
        EXPECT_FALSE(card.ShowKolTekScladIn);
        priceShown.push_back(card.lblLastCena_P->caption() + "|" + card.lblNac->caption());
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    o.DocMove.ShowKolScladIn = true;
    o.DocMove.IdShop = 1;
    o.DocMove.CenaInLargeKartField = "Cena_R";
    o.IdSectionIn = 11;
    o.SectionInName = "Склад Б";
    SharedLargeKart(10)->ShowLargeKart(o);
    app().useManualClock(false);
    // 7 is the stock of A1 in section 11, the receiving one. The giving section 10 holds 25, so
    // mixing up the two sections would be seen here.
    EXPECT_EQ(stockShown, std::vector<std::string>{"7"});
    EXPECT_EQ(priceShown, (std::vector<std::string>{"24.00 |25%", "0.00 |?%", "24.00 |25%"}));
}

TEST_F(DocLargeKartFieldsTest, TheClockRemoteHelpAndAReportFromTheRows) {
    std::map<std::string, std::string> passed;
    // Takes the report's variables instead of showing a report. The map is copied because the one
    // passed in belongs to the caller.
    KartHooks().PreviewReport = [&](int, const std::map<std::string, std::string>& Vars, qx::db::DataSet*) {
        passed = Vars;
    };
    auto table = std::make_unique<qx::db::LocalTable>(*local, "largekart_report");
    table->database().execSql("CREATE TABLE IF NOT EXISTS largekart_report (IdRow INTEGER PRIMARY KEY, nRow INTEGER, "
                              "IdLabel INTEGER, Code VARCHAR(20), Name VARCHAR(100), kol DOUBLE, Cena DOUBLE, "
                              "Ins VARCHAR(2))");
    table->database().execSql("INSERT INTO largekart_report VALUES (1, 1, 100, 'A1', 'Мыло', 3, 10, '')");
    table->open();
    bool helpShown = true;
    std::string clock;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        // The card asks this function for the time, so the button's caption can be compared with a
        // fixed text. The timer's handler is then called directly and no waiting is needed.
        card.Clock = [] { return TDateTime::fromDateTime(2026, 3, 7, 9, 30, 0); };
        card.TimerShowTimeTimer();
        clock = card.btnTime->caption();
        helpShown = card.btnAssist->visible();
        // From the rows grid with nothing marked: an empty list.
        card.setActiveControl(card.GridDocRow);
        card.PreviewLabelReport(27);
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    o.DocMove.ShowDocRowInDocLargeKart = true;
    o.DocTable = table.get();
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_EQ(clock, "07.03.26 09:30");
    // No program named: no button.
    EXPECT_FALSE(helpShown);
    // The key is asserted first, because reading a missing key with [] would add an empty value,
    // and the comparison with an empty text below would then pass for a variable that was not
    // passed at all.
    ASSERT_TRUE(passed.count("InsertRecordList"));
    EXPECT_EQ(passed["InsertRecordList"], "");
    EXPECT_EQ(passed["IdSection"], "10");
    // A program named by its absolute path: the button shows.
    settings.WriteValue("ДОКУМЕНТ", "RemoteHelpProgram", "/opt/help/assist", "Программа удаленной помощи (полный путь)");
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        helpShown = card.btnAssist->visible();
        card.pressKey(vk::Escape);
    });
    o.DocMove.ShowDocRowInDocLargeKart = false;
    SharedLargeKart(10)->ShowLargeKart(o);
    EXPECT_TRUE(helpShown);
    // The setting is written back as empty, the state in which the button is hidden, so that a
    // later opening does not meet the program's name.
    settings.WriteValue("ДОКУМЕНТ", "RemoteHelpProgram", "", "Программа удаленной помощи (полный путь)");
    KartHooks() = {};
}

// The panels at the side follow the current goods item by a timer, and their buttons are
// remembered between openings. One card is shown twice: the first time one panel is closed by its
// own close box and the other left open, and the second time both buttons must be found in those
// states.
TEST_F(DocLargeKartFieldsTest, SidePanelsFollowTheRowAndTheirButtons) {
    TfrmDocLargeKart* first = SharedLargeKart(10);
    // The state of the buttons is kept with the form's layout, and a directory of the test's own
    // keeps it apart from saved layouts elsewhere.
    first->FormLayout->ProfilePath = temp.path().string();
    int movesOf = -1;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        card.btnDEFICIENCY->click();
        EXPECT_TRUE(card.DockPanelDef->visible());
        card.btnMoves->click();
        ASSERT_TRUE(card.qLabel.locate("LABEL_Id", qx::db::Value(103)));
        // Calls the timer's handler directly, so both panels are brought to the new row at once.
        // Both must then hold 103: one is checked through its goods id, the other through the id
        // in its control.
        card.TimerShowInfoTimer();
        movesOf = card.frmMovesKart->IdLabel;
        EXPECT_EQ(card.pcDefLabel->IdValue(), 103);
        // An empty row keeps what the panels show.
        card.qLabel.close();
        card.TimerShowInfoTimer();
        // A closed query has no current goods item. The panels keep 103 rather than being cleared
        // or asked for an item that does not exist, and the query is opened again before the test
        // goes on.
        EXPECT_EQ(card.frmMovesKart->IdLabel, 103);
        card.OpenLabelQuery();
        // The panel's own close box lets its button up.
        card.DockPanelDef->closePanel();
        // The button and its panel are two views of one state. If the button stayed down after the
        // close box, the next click would only let it up and show nothing.
        EXPECT_FALSE(card.btnDEFICIENCY->down());
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    first->ShowLargeKart(o);
    EXPECT_EQ(movesOf, 103);
    // The buttons as they were at closing.
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        EXPECT_FALSE(card.btnDEFICIENCY->down());
        EXPECT_TRUE(card.btnMoves->down());
        EXPECT_TRUE(card.pnlMoves->visible());
        card.pressKey(vk::Escape);
    });
    first->ShowLargeKart(o);
}

TEST_F(DocLargeKartFieldsTest, PacketInputFromTheFormNarrowsTheGoodsAsTheUserTypes) {
    // This test needs a real document, so it adds a counterparty, an outgoing kind with id 4 and
    // document 70, which goes from object 1, section 10, to that counterparty. The card then gets
    // its section and kind from the document and not from a prepared opening.
    for (const char* sql : {
             "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (3, 'POK', 'Покупатели', 0, 0)",
             "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
             "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, ShowKoltek) "
             "VALUES (4, 'Расход', '-', 0, 1, 7, 1, 1, 1)",
             "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow) "
             "VALUES (70, 70, '01.03.2024', 3, 30, 1, 10, 4, 0, 0, 0)",
         })
        exec(sql);
    // The group number 7 matches the IdRights of the kind added above; the document form checks
    // its rights under that number.
    user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
    std::string before, after;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // Registered from inside the first action, because the card opens while the document form
        // is still on the screen. It has to be in place before the menu command below, which shows
        // the card and returns after it closes.
        app().responder().whenShown("frmDocLargeKart").action([&](Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            before = fieldsCodes(card);
            // Typed into the goods grid key by key; the search runs when the
            // typing pauses.
            for (char32_t ch : std::u32string(U"мыл")) card.pressKey(0, shift::None, ch);
            // Fires the pause timer at once. Up to here the three keys have only gathered text in
            // the search edit, so the list is read once for the whole word.
            card.searchEdit()->SearchTimer()->fire();
            after = fieldsCodes(card);
            card.pressKey(vk::Escape);
        });
        EXPECT_TRUE(f.itemLargeKartClick(false));
        f.EmptyDoc();
    });
    OpenDoc(*shop, 70, false);
    // The shared form is freed before the document and its kind are deleted below, so that it does
    // not keep hold of rows that no longer exist.
    FreeSharedDocForm();
    EXPECT_EQ(before, "D4 A1 E5 F6 B2");
    EXPECT_EQ(after, "A1 E5 F6");
    for (const char* sql : {"DELETE FROM Main WHERE Id = 70", "DELETE FROM Moves WHERE Id = 4"}) exec(sql);
}

// The note is put together from up to three parts: percent, price column and counterparty. Four
// cases are set on one open card and the note is refreshed by hand after each, so leftovers of the
// case before would also show up.
TEST_F(DocLargeKartFieldsTest, TheDiscountNoteTellsThePercentTheColumnAndTheCounterparty) {
    shop->NPrice = 3;
    shop->PriceNames = {"Опт", "Розница", "VIP"};
    shop->PriceRounds = {"2", "2", "2"};
    std::string counterpart = "ООО Ромашка";
    std::vector<std::string> notes;
    app().responder().whenShown("frmDocLargeKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDocLargeKart&>(f);
        const struct {
            double Percent;
            int Column;
            bool WithCounterpart;
        } cases[] = {{5.5, 2, true}, {0, 1, true}, {0, 0, false}, {3, 0, false}};
        for (const auto& c : cases) {
            card.DocMove.PercentDiscount = c.Percent;
            // Columns count from 1, so 2 is "Розница", the second name, and 0 stands for no
            // column.
            card.DocMove.DiscountPriceColumn = c.Column;
            counterpart = c.WithCounterpart ? "ООО Ромашка" : "";
            card.RefreshSkidkaNote();
            notes.push_back(card.lblSkidkaSpr->caption());
        }
        card.pressKey(vk::Escape);
    });
    TLargeKartOpening o = fieldsOpening();
    o.DocMove.UseSkidka = 2;
    // The name is asked for through a function, so the card sees the value of the variable at each
    // refresh and not the one at opening.
    o.CounterpartName = [&] { return counterpart; };
    SharedLargeKart(10)->ShowLargeKart(o);
    // In the second case column 1 is set, but the percent is 0, so neither is mentioned and the
    // counterparty's name stands alone after its blank. With no percent, column or name the note
    // is empty, and a percent alone ends without a separator.
    EXPECT_EQ(notes, (std::vector<std::string>{"% скидки: 5.5.   Колонка прайса:  <Розница> ООО Ромашка", " ООО Ромашка", "",
                                               "% скидки: 3"}));
    shop->NPrice = 0;
    shop->PriceNames.clear();
    shop->PriceRounds.clear();
}

// One query state is changed step by step: a database without the contracts' rows, then with them,
// then with stock cards, then sorted by the contract's price. Each result is written as
// code:price/list price, so that the two prices cannot be confused.
TEST_F(DocLargeKartFieldsTest, AContractsGoodsAreListedWithTheContractsPrices) {
    TLargeKartQueryState st;
    st.DatabaseName = MainConnectionName;
    st.IdSection = 10;
    st.IdShop = 1;
    st.ShowKoltek = 1;
    st.PriceColumn = "CENA_R";
    st.ShowPriceColumn = true;
    st.ContractGoods = st.ContractPrices = true;
    st.IdContract = 5;
    st.SortReplaces = LargeKartSortReplaces("L.BARCODE", "CENA_R", true);
    auto listed = [](const TLargeKartQueryState& S) {
        const TLargeKartStatement t = BuildLargeKartStatement(S);
        const TSelectedRows rows = SelectRows(MainConnectionName, t.Sql, t.Params);
        std::string out;
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            // The price list's column is part of the result only when contract prices are really
            // used, so its presence is checked before it is read. "-" stands for a missing column
            // as well as for an empty value.
            const bool hasOwn = rows.IndexOf("CENA_R") >= 0;
            const qx::db::Value& price = rows.Field(i, "CENAPRICE");
            out += (out.empty() ? "" : " ") + Trim(rows.Field(i, "LABEL_CODE").asString()) + ":" +
                   (price.isNull() ? std::string("0") : qx::db::formatNumber("0.##", price.asNumber())) + "/" +
                   (!hasOwn || rows.Field(i, "CENA_R").isNull() ? std::string("-")
                                                                : qx::db::formatNumber("0.##", rows.Field(i, "CENA_R").asNumber()));
        }
        return std::make_pair(out, t.Warnings);
    };
    // A database without the contracts' rows (an enterprise older than the
    // contracts): the goods as they are, and the user told.
    TGoodsCatalogueCache older{{"CONTRACTSROW", {}}};
    // The cache says that the contracts' table has no fields, and the builder believes it without
    // asking the database. That is how an older database is imitated while the real one stays as
    // it is.
    st.Catalogue = &older;
    const auto without = listed(st);
    ASSERT_EQ(without.second.size(), 1u);
    // With no contract rows to join, all five goods are listed, CENAPRICE falls back to the price
    // list with 12 and 30, and goods without a price show 0.
    EXPECT_EQ(without.first, "D4:12/- A1:30/- E5:0/- F6:0/- B2:0/-");
    // The rows of contract 5 as the contracts keep them.
    exec("DELETE FROM ContractsRow");
    // Two goods belong to contract 5 at prices unlike those of the price list. The third row
    // belongs to contract 6 and must not bring B2 into the list.
    for (const char* sql : {
             "INSERT INTO ContractsRow (Id, IdContract, IdLabel, Cena) VALUES (1, 5, 100, 27)",
             "INSERT INTO ContractsRow (Id, IdContract, IdLabel, Cena) VALUES (2, 5, 103, 11)",
             "INSERT INTO ContractsRow (Id, IdContract, IdLabel, Cena) VALUES (3, 6, 101, 99)",
         })
        exec(sql);
    // A new cache is needed, because the earlier one would go on answering that the contracts'
    // table has no fields.
    TGoodsCatalogueCache fresh;
    st.Catalogue = &fresh;
    const auto with = listed(st);
    EXPECT_TRUE(with.second.empty());
    // D4 costs 11 by the contract and 12 by the list, A1 27 and 30. E5, F6 and B2 are gone, since
    // the contract decides which goods are listed and not just their prices.
    EXPECT_EQ(with.first, "D4:11/12 A1:27/30");
    // Stock cards of the contract's goods.
    st.TypeKart = 1;
    EXPECT_EQ(listed(st).first, "D4:11/12 A1:27/30");
    // Sorted by the contract's price.
    st.TypeKart = 0;
    st.SortFields = {"CenaPrice DESC"};
    // 27 comes before 11, so the order turns round compared with the one by name. CenaPrice is a
    // name made by the statement, and the sort goes through the replacements set in the state.
    EXPECT_EQ(listed(st).first, "A1:27/30 D4:11/12");
    exec("DELETE FROM ContractsRow");
}

} // namespace
