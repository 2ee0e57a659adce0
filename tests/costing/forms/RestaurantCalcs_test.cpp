/*
 * Drives the calculation card through its user interface against a real test database: each test
 * fills the tables, opens the card, acts on it in a script and then checks the rows left behind.
 * The script has to be queued with whenShown before the card is opened, because it runs while the
 * opening call is still in progress; the checks after that call therefore see what the card stored
 * when it closed. Most openings go through the card index and its panel of uses, and those for a
 * new calculation call ShowRestaurantCalcKart directly. Message box texts collect in the shared
 * boxes list, which tests compare whole or clear before the step they watch. Packet input adds a
 * second, nested script that edits the list's local table by SQL.
 */
#include "costing/forms/RestaurantCalcs.h"

#include "core/data/Module.h"
#include "goods/GoodsInfo.h"
#include "goods/Kart.h"
#include "goods/KartHooks.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "references/AnyTableDetail.h"
#include "references/AnyTablePacket.h"
#include "references/ShopAnyTableSprInfo.h"
#include "references/csRelation.h"
#include "support/PopupClick.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/csDbNavigator.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using qx::db::Value;
using namespace qx::ui;

constexpr int kShop = 1;
// The SQL texts below repeat these ids as plain numbers (10 for flour, 11 for eggs, 13 for sugar,
// 30 for the pie), so a change here has to be made there too. SetUp stores no dough and no cream;
// the test that needs them adds them itself.
constexpr int kFlour = 10, kEgg = 11, kSalt = 12, kSugar = 13, kDough = 14, kCream = 15, kPie = 30;
// The kitchen: its kind of section, the section and the rights code of its card index.
constexpr int kKitchen = 920, kKitchenKind = 9200, kKitchenSection = 9201, kKitchenRights = 30101;

// Stores a small kitchen with four ingredients and a pie, the section whose card index lists them,
// and the rights to open and edit calculations. The helpers then play the user: openFromPanel
// reaches the card from an ingredient, typeInto edits a cell by keyboard, and at moves the card's
// data set to an ingredient.
class RestaurantCalcsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        // The windows' hooks first: the boxes are the fixture's.
        qx::modules::InstallModuleWindowHooks(true);
        TradeCoreFixture::SetUp();
        app().reset();
        // The goods object needs its shop before Init, and the shop gets its pointer back only
        // after Init. The shop holds a plain pointer here while the fixture owns the object, which
        // is why TearDown clears that pointer first.
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = shop.get();
        goods->Init();
        shop->ShopLabel = goods.get();
        MainShop = shop.get();
        // Calculation rows are emptied before their headers, and prices and card index rows before
        // the goods they name. MF_PROCESSES is not in the list, so a test that counts the kinds of
        // processing has to empty it itself.
        for (const char* t : {"MF_LABELCALCULATION", "MF_CALCULATION", "RESTAURANT_CALCITEMS", "RESTAURANT_CALCS",
                              "RESTAURANT_PRICE", "MF_PROCESSINGLOSS", "LabelCena", "Kart", "Label", "EdList",
                              "DocAction", "SprConstraints"})
            exec(std::string("DELETE FROM ") + t);
        // The unit decides how a quantity is priced. Goods in kg have their quantity in grams and
        // their price per kilogram, so 250 g of flour at 120 cost 30; goods in pieces are simply
        // multiplied, so 2 eggs at 10 cost 20.
        exec("INSERT INTO EdList (Id, Name, IsWeight) VALUES (1, 'кг', 1)");
        exec("INSERT INTO EdList (Id, Name, IsWeight) VALUES (2, 'шт', 0)");
        label(kFlour, "Мука", "кг", 120);
        label(kEgg, "Яйцо", "шт", 10);
        label(kSalt, "Соль", "кг", 15);
        label(kSugar, "Сахар", "кг", 80);
        // The pie starts with a last price of 0, so a later value of 55.5 can only come from the
        // card writing its cost back.
        label(kPie, "Пирог", "кг", 0);
        // A warehouse section whose card index lists the goods, and the
        // calculation tables as user-defined tables this user may edit.
        exec("UPDATE OR INSERT INTO Type_oper (Id, Name, Has_Row, IdShop, IdShopCena, Status, Type_Spr) "
             "VALUES (:Id, 'Кухня', 1, :S, :S, 0, :T) MATCHING (Id)",
             {{"Id", Value(kKitchen)}, {"S", Value(kShop)}, {"T", Value(kKitchenKind)}});
        exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (:Id, :T, '01', 'Кухня', 0) "
             "MATCHING (Id)",
             {{"Id", Value(kKitchenSection)}, {"T", Value(kKitchenKind)}});
        // Each item gets a card index row in the kitchen's section, with ids from 9001 to 9005.
        // openFromPanel looks up its ingredient among these rows, so an item without one cannot
        // serve as the way into the card.
        int kart = 0;
        for (int item : {kFlour, kEgg, kSalt, kSugar, kPie})
            exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (:Id, :L, :S, 0)",
                 {{"Id", Value(9000 + ++kart)}, {"L", Value(item)}, {"S", Value(kKitchenSection)}});
        // Both counters are raised before use, so the tables get definitions 9101 and 9102 and
        // tasks 36701 and 36702. The rights text below names the two task ids literally; the order
        // of the tables and the start values must stay in step with it.
        int define = 9100, task = 36700;
        for (const char* table : {"MF_CALCULATION", "RESTAURANT_CALCS"}) {
            exec("UPDATE OR INSERT INTO DefineSprInAnyTable (Id, Name, TableName, AliasName) VALUES (:Id, :T, :T, :T) "
                 "MATCHING (Id)",
                 {{"Id", Value(++define)}, {"T", Value(std::string(table))}});
            exec("UPDATE OR INSERT INTO TreeTask (Id, Name, Id1) VALUES (:Id, :T, :D) MATCHING (Id)",
                 {{"Id", Value(++task)}, {"T", Value(std::string(table))}, {"D", Value(define)}});
        }
        // The first entry holds kKitchenRights, which openFromPanel passes when it opens the card
        // index. The other two are the task ids made by the loop above, one for each calculation
        // table.
        user.Rights.SetText("3=,30101,\r\n36701=,1,\r\n36702=,1,");
        // The shop's price list in use already: the columns it asked for on
        // its first use were added.
        shop->PriceSetting(kShop);
        // Drops whatever the setup itself may have raised, so that a test can compare the list of
        // boxes from its first entry.
        boxes.clear();
    }
    // Takes things down in the reverse order of their dependence: the windows first, since they
    // work on the shop and the goods, then the shop's pointer to the goods, then the goods, and
    // the base fixture with the shop at the end. Freeing the goods earlier would leave the shop
    // with a dangling pointer.
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        shop->ShopLabel = nullptr;
        goods.reset();
        TradeCoreFixture::TearDown();
    }

    // Stores one goods item with its code equal to its id, and its last price in the fixture's
    // shop. The price sits in a table of its own, LabelCena, which is where the tests later look
    // for prices written back.
    static void label(int Id, const std::string& Name, const std::string& Ed, double LastPrice) {
        exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, IdCategory, Status) VALUES (:Id, :Id, :N, :N, :E, 0, 0)",
             {{"Id", Value(Id)}, {"N", Value(Name)}, {"E", Value(Ed)}});
        exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P) VALUES (:Id, :S, :P)",
             {{"Id", Value(Id)}, {"S", Value(kShop)}, {"P", Value(LastPrice)}});
    }
    // The pie: 250 g of flour, 2 eggs, 100 g of salt and 50 g of sugar.
    void pie() {
        // The rows below were given their ids by hand.
        gen.SetGenerator("MF_LABELCALCULATION", 100);
        // The header gets id 1, the number that tests pass to openFromPanel and look for in
        // DocAction.
        exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin, OutCome) VALUES (1, :L, '01.01.2020', 1)",
             {{"L", Value(kPie)}});
        // The order fixes the row ids: flour is row 1, eggs 2, salt 3 and sugar 4, and tests name
        // rows by these numbers. The quantities add up to 402, the sum used to show that a
        // calculation is unchanged. At the prices of SetUp the cost is 30 + 20 + 1.5 + 4 = 55.5.
        const int items[][2] = {{kFlour, 250}, {kEgg, 2}, {kSalt, 100}, {kSugar, 50}};
        int id = 0;
        // Gross, cleaned and net weight start equal because both loss percentages are 0. Any
        // difference between them later comes from the card's own calculation.
        for (const auto& [item, brutto] : items)
            exec("INSERT INTO MF_LABELCALCULATION (Id, IdCalculation, IdLabelProduct, Weight, ClearWeight, Netto, "
                 "PercentLosses, PercentCooking) VALUES (:Id, 1, :L, :B, :B, :B, 0, 0)",
                 {{"Id", Value(++id)}, {"L", Value(item)}, {"B", Value(brutto)}});
    }
    // Returns the first value of the query as an int, so tests use it to read a single id or
    // process number as well as a COUNT.
    static int count(const std::string& Sql) { return int(value(Sql).asInt64()); }
    static double number(const std::string& Sql) { return value(Sql).asDouble(); }
    static double lastPrice(int IdLabel) {
        return number("SELECT LastCena_P FROM LabelCena WHERE IdLabel = " + std::to_string(IdLabel));
    }
    static TfrmRestaurantCalcs& card(Form& f) { return static_cast<TfrmRestaurantCalcs&>(f); }
    // Besides answering whether the ingredient is there, this moves the data set to its row. The
    // field reads that follow a call depend on that move; after a false result they would not be
    // reading the ingredient asked for.
    static bool at(TfrmRestaurantCalcs& Card, int IdLabel) { return Card.Model.dsCalc.locate("IDLABEL", Value(IdLabel)); }
    // Gives -1 when no column shows the field. The comparison is exact, so the field name has to
    // be written in the same case as in the grid.
    static int column(DataGrid& Grid, const char* Field) {
        for (int i = 0; i < Grid.columnCount(); ++i)
            if (Grid.column(i)->fieldName() == Field) return i;
        return -1;
    }
    // Types Text into column Field of the ingredient's row of the grid, key
    // by key, and finishes with Enter.
    static void typeInto(Form& F, int IdLabel, const char* Field, const std::string& Text) {
        TfrmRestaurantCalcs& c = card(F);
        // The row clicked in the grid, as a user moves to it.
        qx::db::ClientDataSet& rows = c.Model.dsCalc;
        int row = -1;
        // Reads the stored rows by index, which leaves the current record alone until the grid
        // moves it. With two rows of the same ingredient the last one wins, as the loop does not
        // stop at the first.
        for (int i = 0; i < rows.storedRecordCount(); ++i)
            if (rows.storedValue(i, rows.fieldIndex("IDLABEL")).asIntOr(0) == IdLabel) row = i;
        ASSERT_GE(row, 0);
        c.grdCalc->setFocus();
        c.grdCalc->setFocusedRow(row);
        // The stored index is used as the grid row, which holds only while the grid shows the rows
        // in stored order. This check stops the typing if the grid landed on another ingredient.
        // ASSERT leaves just this helper, so the calling script goes on after a failure.
        ASSERT_EQ(rows["IDLABEL"].asInteger(), IdLabel);
        c.grdCalc->setFocusedColumn(column(*c.grdCalc, Field));
        F.typeText(Text);
        F.pressKey(vk::Return);
        // What the window posted for later runs before the next keys, as between a user's keys.
        app().processMessages();
    }
    // The card as a user opens it: the kitchen's card index, down to the
    // first ingredient of the calculation, the panel "Где используется"
    // switched on, the calculation's row there and its popup item.
    void openFromPanel(int IdCalc, bool Dish, bool Edit) {
        // Dish picks between the two families of tables and, further down, the key field and the
        // menu texts. The card index lists goods and not calculations, so the way in is the
        // calculation's first ingredient by row id: for the pie that is flour. A calculation
        // without rows cannot be opened this way.
        const int ingredient = int(value(Dish ? "SELECT FIRST 1 IdLabel FROM RESTAURANT_CALCITEMS WHERE IdCalc = :Id ORDER BY Id"
                                              : "SELECT FIRST 1 IdLabelProduct FROM MF_LABELCALCULATION "
                                                "WHERE IdCalculation = :Id ORDER BY Id",
                                         {{"Id", Value(IdCalc)}})
                                       .asInt64());
        ASSERT_GT(ingredient, 0);
        TfrmKart* k = ShowKartFormForSection(*shop, kKitchen, kKitchenRights, kKitchenSection);
        ASSERT_TRUE(k);
        k->FormLayout->ProfilePath = layouts.path().string();
        ASSERT_TRUE(k->btnIncludes->visible());
        ASSERT_TRUE(k->Kart.Query().locate("KART_IDLABEL", Value(ingredient)));
        // The button is a toggle: clicking it while it is already down would close the panel, so
        // it is clicked only when up.
        if (!k->btnIncludes->down()) k->btnIncludes->click();
        ASSERT_TRUE(k->pnlIncludes->visible());
        TfrmIncludes& includes = *k->frmIncludesKart;
        ASSERT_TRUE(includes.q.locate(Dish ? "IDRSTCALC" : "IDMFCALC", Value(IdCalc)));
        k->setActiveControl(includes.dbTree);
        const std::string item = Dish ? (Edit ? "Редактирование Калькуляции Блюда" : "Калькуляция Блюда")
                                      : (Edit ? "Редактирование Калькуляции на  ГП/ПФ" : "Калькуляция на ГП/ПФ");
        // The click opens the card, and the script queued by the test runs before the click
        // returns. That is why the index can be closed right after it, and why a script still
        // pending at the end means that the card did not appear.
        EXPECT_TRUE(qx::ui::test::clickPopupItem(*includes.popIncludes,
                                                 [&](const MenuItem& m) { return m.caption() == item; }))
            << item;
        k->close();
        EXPECT_EQ(app().responder().pendingScripts(), 0u) << "the card was not shown";
    }

    // The fixture is the owner; the shop sees this object only through the raw pointer set in
    // SetUp and cleared in TearDown.
    std::unique_ptr<TShopLabel> goods;
    qx::test::TempDir layouts;
};

TEST_F(RestaurantCalcsTest, EditingAProductCalculationDerivesTheRowAndSavesIt) {
    pie();
    // SetUp leaves this table alone, and the test expects exactly two kinds of processing in the
    // grid's list.
    exec("DELETE FROM MF_PROCESSES");
    exec("INSERT INTO MF_PROCESSES (Id, Name) VALUES (1, 'Жарка')");
    exec("INSERT INTO MF_PROCESSES (Id, Name) VALUES (2, 'варка')");
    // The loss is stored for process 2 with item 0 and not for flour. The card is nevertheless
    // expected to apply its 10 and 20 percent to the flour row, so an entry with item 0 serves an
    // ingredient that has none of its own.
    exec("INSERT INTO MF_PROCESSINGLOSS (Id, IdProcess, IdLabel, PercentLosses, PercentCooking) VALUES (1, 2, 0, 10, 20)");
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        EXPECT_EQ(f.caption(), "Калькуляция ГП и ПФ. Редактирование");
        EXPECT_TRUE(c.navCalc->Button(dbnDelete)->enabled());
        EXPECT_EQ(c.ItemName(), "Пирог");
        EXPECT_EQ(c.rgPortion->itemIndex(), 1);
        EXPECT_EQ(c.lblOutComeUnit->caption(), "кг./л.");
        EXPECT_FALSE(c.pnlLabel->enabled());
        // The kinds of processing by name whatever its case.
        GridColumn* kind = c.grdCalc->columnByField("IDPROCESS");
        // The names differ in case on purpose: a plain comparison of character codes would put the
        // capital Ж before the small в and turn the two round.
        ASSERT_EQ(kind->imageItems().size(), 2u);
        EXPECT_EQ(kind->imageItems()[0].description, "варка");
        EXPECT_EQ(kind->imageItems()[1].description, "Жарка");
        // Flour boiled: cold loss 10 %, cooking loss 20 %; then 200 g gross.
        ASSERT_TRUE(at(c, kFlour));
        // The text "2" is the id of the process, not its place in the list. The losses are taken
        // one after the other: 250 g less 10 percent is 225, and that less 20 percent is 180.
        // Adding them to 30 percent would give 175.
        ASSERT_TRUE(c.grdCalc->setCellText(kind->index(), "2"));
        EXPECT_DOUBLE_EQ(c.Model.dsCalc["PERCENTLOSSES"].asFloat(), 10);
        EXPECT_DOUBLE_EQ(c.Model.dsCalc["NETTO"].asFloat(), 180);
        typeInto(f, kFlour, "BRUTTO", "200");
        ASSERT_TRUE(at(c, kFlour));
        // The new gross weight runs through the same two steps: 200 less 10 percent is 180
        // cleaned, and 180 less 20 percent is 144 net. ISEDIT then becomes 1, which marks a stored
        // row as changed and due for writing at the save.
        EXPECT_DOUBLE_EQ(c.Model.dsCalc["CLEARWEIGHT"].asFloat(), 180);
        EXPECT_DOUBLE_EQ(c.Model.dsCalc["NETTO"].asFloat(), 144);
        EXPECT_EQ(c.Model.dsCalc["ISEDIT"].asInteger(), 1);
        c.BtnOk1->click();
    });
    openFromPanel(1, false, true);
    EXPECT_DOUBLE_EQ(number("SELECT Weight FROM MF_LABELCALCULATION WHERE IdLabelProduct = 10"), 200);
    EXPECT_DOUBLE_EQ(number("SELECT ClearWeight FROM MF_LABELCALCULATION WHERE IdLabelProduct = 10"), 180);
    EXPECT_DOUBLE_EQ(number("SELECT Netto FROM MF_LABELCALCULATION WHERE IdLabelProduct = 10"), 144);
    // pie() stored no name for the header. The save makes one from the item's name and the start
    // date.
    EXPECT_EQ(value("SELECT Name FROM MF_CALCULATION WHERE Id = 1").asString(), "Пирог c 01.01.2020");
    EXPECT_EQ(count("SELECT IdProcess FROM MF_LABELCALCULATION WHERE IdLabelProduct = 10"), 2);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(RestaurantCalcsTest, TheCardIndexShowsTheCalculationsAnIngredientGoesInto) {
    // Without a calculation in the database the card index has no panel for them.
    {
        TfrmKart* k = ShowKartFormForSection(*shop, kKitchen, kKitchenRights, kKitchenSection);
        ASSERT_TRUE(k);
        k->FormLayout->ProfilePath = layouts.path().string();
        EXPECT_FALSE(k->btnIncludes->visible());
        k->close();
    }
    pie();
    // A later calculation of the pie, and a dish of flour.
    exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin) VALUES (2, :L, '01.03.2020')", {{"L", Value(kPie)}});
    // A dish hangs on a menu price and not on a goods item: calculation 7 belongs to price 5, and
    // its one row takes 150 g of flour. The ids differ so that the checks below can tell which of
    // them a field carries.
    exec("INSERT INTO RESTAURANT_PRICE (Id, Price, DefaultQuantity, EdVolume) VALUES (5, 100, 1, 'шт')");
    exec("INSERT INTO RESTAURANT_CALCS (Id, IdPrice, DateBegin, Name) VALUES (7, 5, '01.01.2020', 'Блины c 01.01.2020')");
    exec("INSERT INTO RESTAURANT_CALCITEMS (Id, IdCalc, IdLabel, Koef) VALUES (1, 7, 10, 150)");
    TfrmKart* k = ShowKartFormForSection(*shop, kKitchen, kKitchenRights, kKitchenSection);
    ASSERT_TRUE(k);
    k->FormLayout->ProfilePath = layouts.path().string();
    ASSERT_TRUE(k->btnIncludes->visible());
    ASSERT_TRUE(k->Kart.Query().locate("KART_IDLABEL", Value(kFlour)));
    k->btnIncludes->click();
    TfrmIncludes& includes = *k->frmIncludesKart;
    TcsQuery& q = includes.q;
    struct Row {
        int IdLabel, IdMfCalc, IdRstCalc, IdPrice;
        std::string Name, Include;
        double Quantity;
        bool Ends;
    };
    std::vector<Row> rows;
    // Copies the rows out first, because the checks need both at once and the query has only one
    // current record. The dates are reduced to whether an end is present.
    for (q.first(); !q.eof(); q.next())
        rows.push_back({int(q.fieldByName("IDLABEL").asInteger()), int(q.fieldByName("IDMFCALC").asInteger()),
                        int(q.fieldByName("IDRSTCALC").asInteger()), int(q.fieldByName("IDPRICE").asInteger()),
                        Trim(q.fieldByName("FULLNAME").asString()), Trim(q.fieldByName("INCLUDENAME").asString()),
                        q.fieldByName("QUANTITY").asFloat(), !q.fieldByName("DATEEND").isNull()});
    // Two rows, although three calculations exist: the pie's calculation of March has no
    // ingredients and so does not use flour. It still counts as the successor that gives the
    // January one its end date.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].IdLabel, kPie);
    EXPECT_EQ(rows[0].IdMfCalc, 1);
    EXPECT_EQ(rows[0].Name, "Пирог");
    EXPECT_EQ(rows[0].Include, "Калькуляция ГП/ПФ");
    EXPECT_DOUBLE_EQ(rows[0].Quantity, 250);
    EXPECT_TRUE(rows[0].Ends);  // the calculation of March follows it
    // A dish has no goods id, so the row carries the calculation's id negated, here -7. The sign
    // keeps it apart from real goods ids in the same column.
    EXPECT_EQ(rows[1].IdLabel, -7);
    EXPECT_EQ(rows[1].IdRstCalc, 7);
    EXPECT_EQ(rows[1].IdPrice, 5);
    EXPECT_EQ(rows[1].Name, "Блины c 01.01.2020");
    EXPECT_EQ(rows[1].Include, "Калькуляция блюда");
    EXPECT_FALSE(rows[1].Ends);
    // The dish's row offers its calculation and no goods card.
    ASSERT_TRUE(q.locate("IDRSTCALC", Value(7)));
    includes.popIncludes->popup(10, 10);
    EXPECT_FALSE(includes.miLabelKart->visible());
    EXPECT_FALSE(includes.miLabelCalc->visible());
    EXPECT_TRUE(includes.miPriceCalc->visible());
    EXPECT_TRUE(includes.miPriceCalcEdit->visible());
    ASSERT_TRUE(q.locate("IDMFCALC", Value(1)));
    includes.popIncludes->popup(10, 10);
    EXPECT_TRUE(includes.miLabelCalc->visible());
    EXPECT_TRUE(includes.miLabelCalcEdit->visible());
    EXPECT_FALSE(includes.miPriceCalc->visible());
    k->close();
}

TEST_F(RestaurantCalcsTest, ViewModeLocksTheNavigatorAndTheEdits) {
    pie();
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        EXPECT_EQ(f.caption(), "Калькуляция ГП и ПФ. Просмотр");
        for (TDbNavigateBtn b : {dbnInsert, dbnDelete, dbnEdit}) EXPECT_FALSE(c.navCalc->Button(b)->enabled()) << b;
        EXPECT_TRUE(c.navCalc->Button(dbnPrint)->enabled());
        EXPECT_TRUE(c.navCalc->Button(dbnDelete)->visible());
        // Moving to another record makes the navigator refresh its buttons. The second round of
        // checks shows that this does not bring the locked ones back to life.
        c.Model.dsCalc.last();
        for (TDbNavigateBtn b : {dbnInsert, dbnDelete, dbnEdit}) EXPECT_FALSE(c.navCalc->Button(b)->enabled()) << b;
        EXPECT_TRUE(c.grdCalc->readOnly());
        EXPECT_FALSE(c.BtnOk1->enabled());
        EXPECT_FALSE(c.btnSaveAndCalc->enabled());
        EXPECT_FALSE(c.pnlNutrients->enabled());
        EXPECT_FALSE(c.btnSaveNutrients->enabled());
        EXPECT_FALSE(c.btnWritePrice->enabled());
        EXPECT_FALSE(c.btnCopy->enabled());
        EXPECT_FALSE(c.itemPacketInput->enabled());
        // Calls the deletion directly, past the disabled button, to show that the method itself
        // also refuses in view mode.
        c.DeleteIngredient();
        EXPECT_TRUE(c.DeletedItems().empty());
        // The rows ordered by their gross weight through "Сортировка".
        c.itemSort->click();
        MenuItem* brutto = c.pmSort->items().find("Брутто гр./мл./шт.");
        ASSERT_TRUE(brutto);
        brutto->click();
        c.Model.dsCalc.first();
        // By gross quantity the eggs come first, since 2 is less than 50, 100 and 250. The numbers
        // are compared as they stand, pieces against grams.
        EXPECT_EQ(c.Model.dsCalc["IDLABEL"].asInteger(), kEgg);
    }).result(mr::Cancel);
    openFromPanel(1, false, false);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_LABELCALCULATION"), 4);
}

TEST_F(RestaurantCalcsTest, ASaveWritesChangedRowsDeletesRemovedOnesAndWritesBackChangedPrices) {
    pie();
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        // The egg row is not touched: what another workstation wrote to it stays.
        exec("UPDATE MF_LABELCALCULATION SET Prim = 'извне' WHERE Id = 2");
        // Flour: a price that differs only in the fourth decimal; salt: a new price.
        typeInto(f, kFlour, "PRICE", "120,0004");
        // The typed text uses a decimal comma, and the full value with its fourth decimal stays in
        // the row. The rounding shows only at the save, where a difference of 0.0004 is not
        // treated as a new price.
        EXPECT_DOUBLE_EQ(c.Model.dsCalc["PRICE"].asFloat(), 120.0004);
        typeInto(f, kSalt, "PRICE", "16");
        EXPECT_DOUBLE_EQ(c.Model.dsCalc["PRICE"].asFloat(), 16);
        // Sugar goes.
        ASSERT_TRUE(at(c, kSugar));
        c.DeleteIngredient();
        // The list holds ids of calculation rows, not of goods: 4 is the sugar's row, while the
        // item itself is 13. The row stays in the database until the save.
        EXPECT_EQ(c.DeletedItems(), (std::vector<int>{4}));
        // A row put in by packet input, never stored; another calculation's
        // row has the same id.
        exec("INSERT INTO MF_LABELCALCULATION (Id, IdCalculation, IdLabelProduct, Weight) VALUES (900, 2, 11, 1)");
        qx::db::ClientDataSet& rows = c.Model.dsCalc;
        // Builds the row by hand in the state packet input leaves it in. ISEDIT 2 stands for a row
        // that is not stored yet, against 1 for a changed one and 0 for one that matches the
        // database. Its id is only provisional, so the save must not take it as the key of an
        // existing row.
        rows.append();
        rows["ID"].setValue(Value(900));
        rows["IDLABEL"].setValue(Value(kSugar));
        rows["BRUTTO"].setValue(Value(30.0));
        rows["ISEDIT"].setValue(Value(2));
        rows.post();
        c.BtnOk1->click();
    });
    openFromPanel(1, false, true);
    EXPECT_EQ(value("SELECT Prim FROM MF_LABELCALCULATION WHERE Id = 2").asString(), "извне");
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_LABELCALCULATION WHERE Id = 4"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_LABELCALCULATION WHERE Id = 900 AND IdCalculation = 2 AND Weight = 1"), 1);
    // Looked up by calculation and item, because the new row cannot keep the id 900, which belongs
    // to calculation 2. The check before this one shows that the other calculation's row was not
    // overwritten.
    EXPECT_DOUBLE_EQ(number("SELECT Weight FROM MF_LABELCALCULATION WHERE IdCalculation = 1 AND IdLabelProduct = 13"), 30);
    EXPECT_DOUBLE_EQ(lastPrice(kFlour), 120);
    EXPECT_DOUBLE_EQ(lastPrice(kSalt), 16);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE TableName = 'MF_CALCULATION' AND IdDoc = 1 AND IdAction = 1"), 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Удалить текущую запись ?"}));
}

TEST_F(RestaurantCalcsTest, RowsRecalculatedAreRewrittenAtTheSaveAndTheirUnchangedPricesAreNotWrittenBack) {
    pie();
    // A price written back would meet this.
    exec("CREATE TRIGGER TEST_NO_PRICE_WRITTEN FOR LabelCena BEFORE UPDATE AS BEGIN "
         "EXCEPTION MF_CYCLIC_CALCULATION 'price written'; END");
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        // What another workstation wrote to the eggs' row since the card read it.
        exec("UPDATE MF_LABELCALCULATION SET Prim = 'извне' WHERE Id = 2");
        // Recalculating marks rows as changed even where the user typed nothing, so the eggs' row
        // gets ISEDIT 1 and is written whole at the save. The card's copy has no remark, and so
        // the one written meanwhile by the other workstation is replaced.
        c.btnCalcTotal->click();
        ASSERT_TRUE(at(c, kEgg));
        EXPECT_EQ(c.Model.dsCalc["ISEDIT"].asInteger(), 1);
        EXPECT_EQ(c.edSebest->text(), "55.50");
        c.BtnOk1->click();
    });
    openFromPanel(1, false, true);
    // The trigger is part of the schema, and SetUp only deletes rows. Left in place, it would make
    // later price updates in the same database fail.
    exec("DROP TRIGGER TEST_NO_PRICE_WRITTEN");
    EXPECT_EQ(Trim(value("SELECT COALESCE(Prim, '') FROM MF_LABELCALCULATION WHERE Id = 2").asString()), "");
    EXPECT_DOUBLE_EQ(number("SELECT PriceSeb FROM MF_CALCULATION WHERE Id = 1"), 55.5);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(RestaurantCalcsTest, ANewCalculationIsKeptOnlyWithOk) {
    // One way of closing the card per entry, with whether the new calculation should outlive it.
    // Each way has to lead to the same clean-up except Ok.
    struct Case {
        const char* How;
        std::function<void(Form&)> Close;
        bool Kept;
    } cases[] = {
        {"Отмена", [](Form& f) { card(f).BtnCancel1->click(); }, false},
        {"Esc", [](Form& f) { f.pressKey(vk::Escape); }, false},
        {"title bar", [](Form& f) { f.close(); }, false},
        {"Ok", [](Form& f) { card(f).BtnOk1->click(); }, true},
    };
    for (const Case& k : cases) {
        // Counted anew on each round and compared after the card closes, so the outcome of one
        // case does not affect the next.
        const int before = count("SELECT COUNT(*) FROM MF_CALCULATION");
        int made = 0;
        app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
            TfrmRestaurantCalcs& c = card(f);
            made = c.IdCalc();
            EXPECT_TRUE(c.HeaderCreated());
            // The header is in the database as soon as the card is shown, which gives the new
            // calculation its id. Closing without Ok therefore has to delete a stored record and
            // not merely forget an unsaved one.
            EXPECT_EQ(count("SELECT COUNT(*) FROM MF_CALCULATION WHERE Id = " + std::to_string(made)), 1);
            EXPECT_TRUE(c.pnlLabel->enabled()) << k.How;
            c.pnlLabel->SetIdValue(kPie);
            k.Close(f);
        });
        // Id 0 asks for a new calculation. The call returns the id of the kept one, or 0 if the
        // card was left in any way but Ok.
        const int id = ShowRestaurantCalcKart(0, kShop, 2, true, true);
        EXPECT_GT(made, 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM MF_CALCULATION"), before + (k.Kept ? 1 : 0)) << k.How;
        EXPECT_EQ(id, k.Kept ? made : 0) << k.How;
        if (k.Kept) {
            EXPECT_EQ(value("SELECT DateBegin FROM MF_CALCULATION WHERE IdLabel = 30 AND Id = " + std::to_string(made))
                          .asDateTime()
                          .datePart()
                          .Value,
                      TDateTime::now().datePart().Value);
        }
    }
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(RestaurantCalcsTest, SaveAndRecalcThenCancelKeepsTheHeaderAndTheRows) {
    int made = 0;
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        made = c.IdCalc();
        c.pnlLabel->SetIdValue(kPie);
        qx::db::ClientDataSet& rows = c.Model.dsCalc;
        rows.append();
        rows["ID"].setValue(Value(900));
        rows["IDLABEL"].setValue(Value(kFlour));
        rows["BRUTTO"].setValue(Value(500.0));
        rows["ISEDIT"].setValue(Value(2));
        rows.post();
        // Saving on the way turns the new header into an ordinary one: HeaderCreated goes false,
        // and the cancel that follows no longer removes it. The row's ISEDIT falls from 2 to 0,
        // and the cost is 500 g at 120 per kilogram, which is 60.
        c.btnSaveAndCalc->click();
        EXPECT_FALSE(c.HeaderCreated());
        ASSERT_TRUE(at(c, kFlour));
        EXPECT_EQ(c.Model.dsCalc["ISEDIT"].asInteger(), 0);
        EXPECT_EQ(c.edSebest->text(), "60.00");
    }).result(mr::Cancel);
    // The result is 0 because the card ended with a cancel, even though the calculation exists.
    // The return value tells how the card was closed, not whether something was stored.
    EXPECT_EQ(ShowRestaurantCalcKart(0, kShop, 2, true, true), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_CALCULATION WHERE Id = " + std::to_string(made)), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_LABELCALCULATION WHERE IdCalculation = " + std::to_string(made)), 1);
}

TEST_F(RestaurantCalcsTest, AFailedSaveKeepsTheStoredCalculationAndTheCardWithItsEdits) {
    pie();
    // The third row written is refused by the database.
    exec("CREATE TRIGGER TEST_CALC_ROW_REFUSED FOR MF_LABELCALCULATION BEFORE UPDATE AS BEGIN "
         "IF (NEW.IdLabelProduct = 11) THEN EXCEPTION MF_CYCLIC_CALCULATION 'refused'; END");
    app().responder()
        .whenShown("frmRestaurantCalcs")
        .action([&](Form& f) {
            TfrmRestaurantCalcs& c = card(f);
            for (int item : {kFlour, kEgg, kSalt}) typeInto(f, item, "BRUTTO", "7");
            ASSERT_TRUE(at(c, kSugar));
            c.DeleteIngredient();
            c.BtnOk1->click();
        })
        .action([&](Form& f) {
            TfrmRestaurantCalcs& c = card(f);
            // The second action runs on the same open card after the refused Ok. A modal result of
            // None is what keeps it open, so the user can correct the rows and try again.
            EXPECT_EQ(f.modalResult(), mr::None);
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0], "Удалить текущую запись ?");
            EXPECT_NE(boxes[1].find("refused"), std::string::npos) << boxes[1];
            for (int item : {kFlour, kEgg, kSalt}) {
                ASSERT_TRUE(at(c, item));
                EXPECT_DOUBLE_EQ(c.Model.dsCalc["BRUTTO"].asFloat(), 7);
                // The flags and the list of deleted rows must survive the failure. If they were
                // reset before the transaction succeeded, a second Ok would find nothing to write
                // and lose the edits without a word.
                EXPECT_EQ(c.Model.dsCalc["ISEDIT"].asInteger(), 1);
            }
            EXPECT_EQ(c.DeletedItems(), (std::vector<int>{4}));
        })
        .result(mr::Cancel);
    openFromPanel(1, false, true);
    exec("DROP TRIGGER TEST_CALC_ROW_REFUSED");
    // 402 is the original 250 + 2 + 100 + 50. With even one of the typed sevens stored, or the
    // sugar deleted, the sum would differ, so it shows that the save is undone as a whole.
    EXPECT_DOUBLE_EQ(number("SELECT SUM(Weight) FROM MF_LABELCALCULATION WHERE IdCalculation = 1"), 402);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_LABELCALCULATION"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), 0);
}

TEST_F(RestaurantCalcsTest, AnIngredientStillReferredToIsNotRemoved) {
    pie();
    TcsRelation relation;
    relation.DataBaseName = MainConnectionName;
    relation.Prepare();
    // Registers MF_PROCESSINGLOSS.IDLABEL as a reference to rows of MF_LABELCALCULATION. The loss
    // row inserted next has 3 in that field, which under this rule points at the salt's
    // calculation row, whose id is 3, and not at the salt item 12.
    relation.InsertConstraint("MF_PROCESSINGLOSS", "IDLABEL", nullptr, "Товар", "S", 0, "", "MF_LABELCALCULATION", 0, "");
    exec("INSERT INTO MF_PROCESSINGLOSS (Id, IdProcess, IdLabel) VALUES (1, 1, 3)");
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        ASSERT_TRUE(at(c, kSalt));
        c.DeleteIngredient();
        EXPECT_TRUE(c.DeletedItems().empty());
        EXPECT_TRUE(at(c, kSalt));
        // One box only: the card names the table that still refers to the row, and both the row
        // and the empty deletion list stay as they were.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("MF_PROCESSINGLOSS"), std::string::npos) << boxes[0];
    }).result(mr::Cancel);
    openFromPanel(1, false, true);
    exec("DELETE FROM MF_PROCESSINGLOSS");
}

TEST_F(RestaurantCalcsTest, ADishOfOnePieceTotalsTheOutputFromItsRows) {
    exec("INSERT INTO RESTAURANT_PRICE (Id, Price, DefaultQuantity, EdVolume) VALUES (5, 100, 1, 'шт')");
    exec("INSERT INTO RESTAURANT_CALCS (Id, IdPrice, DateBegin) VALUES (7, 5, '01.01.2020')");
    exec("INSERT INTO RESTAURANT_CALCITEMS (Id, IdCalc, IdLabel, Koef, ClearWeight, Netto) VALUES (1, 7, 10, 250, 250, 200)");
    exec("INSERT INTO RESTAURANT_CALCITEMS (Id, IdCalc, IdLabel, Koef, ClearWeight, Netto) VALUES (2, 7, 11, 2, 2, 2)");
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        EXPECT_EQ(f.caption(), "Калькуляция блюда. Просмотр");
        EXPECT_EQ(c.rgPortion->itemIndex(), 0);
        EXPECT_EQ(c.rgPortion->items()[0], "Для этого блюда калькуляция вводится на 1 шт., цена в меню за шт.");
        EXPECT_EQ(c.lblPortion->caption(), "1 шт");
        // The output adds the net amounts as plain numbers, 200 g and 2 pieces making 202. The
        // cost goes by the gross amounts instead: 250 g at 120 is 30, plus 2 eggs at 10, makes 50.
        // The menu price of 100 leaves a margin of 50.
        EXPECT_DOUBLE_EQ(c.edOutputByRows->valueOr0(), 202);
        EXPECT_EQ(c.edSebest->text(), "50.00");
        EXPECT_EQ(c.edMarginSum->text(), "50.00");
        EXPECT_FALSE(c.edOutCome->visible());
    }).result(mr::Cancel);
    openFromPanel(7, true, false);
}

TEST_F(RestaurantCalcsTest, TheWriteBacksStoreTheMenuPriceTheCostAndTheNutrients) {
    pie();
    // Only flour carries nutrients. The values count per 100 g, so 250 g give 10 * 2.5 = 25 of
    // protein and 1 * 2.5 = 2.5 of fat, which are then stored on the pie.
    exec("UPDATE Label SET Proteins = 10, Fats = 1 WHERE Id = 10");
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        // 250 g of flour at 120, 2 eggs at 10, 100 g salt at 15, 50 g sugar at 80.
        EXPECT_EQ(c.edSebest->text(), "55.50");
        c.WriteBackPrice();
        c.CalcNutrients();
        const int proteins = 6;  // TRestaurantCalcModel::NutrientNames
        EXPECT_DOUBLE_EQ(c.edNutrients[proteins]->valueOr0(), 25);
        // The card is cancelled after this, yet the price and the nutrients are expected in the
        // database. These write-backs store at once and do not wait for Ok.
        c.SaveNutrientsToItem();
    }).result(mr::Cancel);
    openFromPanel(1, false, true);
    EXPECT_DOUBLE_EQ(lastPrice(kPie), 55.5);
    EXPECT_DOUBLE_EQ(number("SELECT Proteins FROM Label WHERE Id = 30"), 25);
    EXPECT_DOUBLE_EQ(number("SELECT Fats FROM Label WHERE Id = 30"), 2.5);
}

TEST_F(RestaurantCalcsTest, ACopyIsOfTheStoredCalculationAndOpensItsItemToChange) {
    pie();
    // The existing header got its id 1 by hand, so the generator is moved past it. It also lets
    // the test recognise the copy by an id above 100.
    gen.SetGenerator("MF_CALCULATION", 100);
    int copy = 0;
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        EXPECT_FALSE(c.pnlLabel->enabled());
        // This edit is never saved. The copy is made from the database and the card then shows the
        // copy, so the row reads 250 again and not 999.
        typeInto(f, kFlour, "BRUTTO", "999");
        c.btnCopy->click();
        copy = c.IdCalc();
        EXPECT_GT(copy, 100);
        EXPECT_TRUE(c.pnlLabel->enabled());
        EXPECT_TRUE(c.cbKindMenu->enabled());
        ASSERT_TRUE(at(c, kFlour));
        EXPECT_DOUBLE_EQ(c.Model.dsCalc["BRUTTO"].asFloat(), 250);
    }).result(mr::Cancel);
    openFromPanel(1, false, true);
    // Still there after the cancel: the copy is stored when it is made, with all four rows. The
    // 402 also shows that the typed 999 did not get into it.
    EXPECT_DOUBLE_EQ(number("SELECT SUM(Weight) FROM MF_LABELCALCULATION WHERE IdCalculation = " + std::to_string(copy)), 402);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_CALCULATION WHERE IdLabel = 30"), 2);
}

TEST_F(RestaurantCalcsTest, ACopyThatFailsIsShownAndLeavesTheCardOnItsCalculation) {
    pie();
    gen.SetGenerator("MF_CALCULATION", 100);
    exec("CREATE TRIGGER TEST_COPY_REFUSED FOR MF_LABELCALCULATION BEFORE INSERT AS BEGIN "
         "IF (NEW.IdLabelProduct = 11) THEN EXCEPTION MF_CYCLIC_CALCULATION 'refused'; END");
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        boxes.clear();
        c.btnCopy->click();
        ASSERT_EQ(boxes.size(), 1u);
        // rfind with start 0 can match only at the beginning, so this tests that the message
        // starts with the given text. What the database reported follows after it.
        EXPECT_EQ(boxes[0].rfind("Ошибка при копировании калькуляции: ", 0), 0u) << boxes[0];
        EXPECT_EQ(c.IdCalc(), 1);
        EXPECT_EQ(c.Model.dsCalc.recordCount(), 4);
        EXPECT_FALSE(c.pnlLabel->enabled());
    }).result(mr::Cancel);
    openFromPanel(1, false, true);
    exec("DROP TRIGGER TEST_COPY_REFUSED");
    // The copy's header is inserted before its rows, so a refused row must take the header with
    // it. Otherwise a second calculation without ingredients would stay behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_CALCULATION"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_LABELCALCULATION"), 4);
}

// The ingredient table of products (or of dishes) as a user-defined table
// with packet input by the ingredient, the way a reference set describes it.
int defineItems(bool Product) {
    // Works in two stages: WriteTable stores the table's definition and returns its id, and each
    // field is then written with that id as its owner. The alias matters beyond this function, as
    // the local list's columns are named with it, for example MFLC_WEIGHT or RSTCALCITES_KOEF. The
    // packet input field names the panel, as in P_IDLABELPRODUCT.
    TShopAnyTableSprInfo info;
    info.Clear();
    info.Name = Product ? "Калькуляции ГП и ПФ. Состав" : "Калькуляции блюд. Состав";
    info.SetTableName(Product ? "MF_LABELCALCULATION" : "RESTAURANT_CALCITEMS");
    info.SetAliasName(Product ? "MFLC" : "RSTCALCITES");
    info.UsePacketInput = 1;
    info.PIFieldName = Product ? "IDLABELPRODUCT" : "IDLABEL";
    const int id = info.WriteTable();
    struct Field {
        const char* Name;
        int Type;
        const char* Length;
        const char* Spr;
    } fields[] = {
        {Product ? "IDCALCULATION" : "IDCALC", 3, "9", ""}, {Product ? "IDLABELPRODUCT" : "IDLABEL", 2, "", "4,0"},
        {Product ? "WEIGHT" : "KOEF", 3, "15.3", ""},       {"CLEARWEIGHT", 3, "15.3", ""},
        {"NETTO", 3, "15.3", ""},                           {"PERCENTLOSSES", 3, "15.3", ""},
        {"PERCENTCOOKING", 3, "15.3", ""},                  {"IDPROCESS", 3, "9", ""},
        {"PRIM", 0, "100", ""},                             {"WEIGHTNETTOSTR", 0, "10", ""},
        {"ISNOTMANUFACT", 9, "", ""},
    };
    int n = 0;
    for (const Field& f : fields) {
        // The same object serves for the table and for each field, so it is cleared each time;
        // otherwise values of the previous record would be carried into the next.
        info.Clear();
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id);
        info.Nomer = ++n;
        info.SetFieldName(f.Name);
        info.FieldType = f.Type;
        info.FieldLength = f.Length;
        info.FieldSpr = f.Spr;
        info.FieldNote = f.Name;
        info.ShowInPI = 1;
        info.ShowInReestr = 1;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns int. Callers check that the id is above 0.
        EXPECT_TRUE(info.WriteField()) << f.Name;
    }
    return id;
}

TEST_F(RestaurantCalcsTest, PacketInputHandsTheRowsToTheListAndTakesThemBack) {
    pie();
    qx::test::TempDir dir;
    // Lives on this test's stack and is registered by address. It has to be unregistered before
    // the test ends, as happens after the card closes, or the registry would point at a destroyed
    // object.
    qx::db::LocalDatabase local(dir.path() / "DBTEMP");
    RegisterLocalDatabase("DBTEMP", &local);
    const int define = defineItems(true);
    ASSERT_GT(define, 0);
    // The sugar is made of the pie: it cannot go into the pie.
    exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin) VALUES (2, :L, '01.01.2020')", {{"L", Value(kSugar)}});
    exec("INSERT INTO MF_LABELCALCULATION (Id, IdCalculation, IdLabelProduct, Weight) VALUES (50, 2, :L, 10)",
         {{"L", Value(kPie)}});
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        ASSERT_TRUE(c.HasPacketInput());
        EXPECT_TRUE(c.itemPacketInput->visible());
        // A price typed on the salt row before; the user clicks the first row.
        typeInto(f, kSalt, "PRICE", "17");
        // Leaving the salt row posts the typed price, so the list opens with no edit pending. The
        // price has to come through the packet input untouched, as the list carries no price of
        // its own.
        c.grdCalc->setFocusedRow(0);
        EXPECT_FALSE(c.Model.dsCalc.editing());
        // Queued from inside the card's script and before the click that opens the list. The panel
        // exists only while the list is open, so the pointer is fetched here and not kept.
        app().responder().whenShown("TcsFormSpr").action([&](Form&) {
            TShopAnyTableListingPanel* panel = c.PacketPanel();
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->name(), "P_IDLABELPRODUCT");
            TcsQuery& list = *panel->PIForm->ListQuery();
            list.open();
            // The list offers the flour but not the pie, which cannot be its own ingredient.
            // Longer cycles are not filtered here: they are checked when the rows come back.
            EXPECT_TRUE(list.locate("Id", Value(kFlour)));
            EXPECT_FALSE(list.locate("Id", Value(kPie)));
            // In the list: the eggs' row goes, the flour's weight changes and a
            // new row of eggs comes; the sugar row, made of the pie, is refused.
            const std::string t = panel->LocalTableName;
            EXPECT_EQ(local.selectValue("SELECT COUNT(*) FROM " + t).asInt64(), 4);
            // Edits the local table as the list's own grid would: a missing row means a deletion,
            // IsEdit 1 a change and IsEdit 2 a new row. The card compares this table with its rows
            // once the list is confirmed.
            local.execSql("DELETE FROM " + t + " WHERE Id = 2");
            local.execSql("UPDATE " + t + " SET MFLC_WEIGHT = 300, IsEdit = 1 WHERE Id = 1");
            local.execSql("INSERT INTO " + t + " (Id, Status, IsEdit, MFLC_IDLABELPRODUCT, MFLC_WEIGHT) "
                          "VALUES (700, 0, 2, 11, 3)");
        }).result(mr::Ok);
        boxes.clear();
        EXPECT_TRUE(c.navCalc->Button(dbnInsert)->enabled());
        c.navCalc->Button(dbnInsert)->click();
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
        EXPECT_EQ(boxes, (std::vector<std::string>{"Нельзя добавить в калькуляцию из за циклической ссылки:\r\rСахар"}));
        EXPECT_FALSE(c.PacketPanel());
        qx::db::ClientDataSet& rows = c.Model.dsCalc;
        // Row 2 went and row 700 came, which makes four again. The sugar is reported as a cycle,
        // but its row was already in the calculation and stays; it is not in the list of deletions
        // either.
        EXPECT_EQ(rows.recordCount(), 4);
        EXPECT_FALSE(at(c, kEgg) && rows["ID"].asInteger() == 2);
        ASSERT_TRUE(rows.locate("ID", Value(700)));
        // The new row is numbered after the highest number so far, and the place freed by the
        // deleted eggs is not used again. Its cost is 3 eggs at 10, and the flour's is
        // recalculated to 300 g at 120, which is 36.
        EXPECT_EQ(rows["ITEMNO"].asInteger(), 5);
        EXPECT_DOUBLE_EQ(rows["SEBEST"].asFloat(), 30);
        EXPECT_EQ(Trim(rows["FULLNAME"].asString()), "Яйцо");
        ASSERT_TRUE(rows.locate("ID", Value(1)));
        EXPECT_DOUBLE_EQ(rows["BRUTTO"].asFloat(), 300);
        EXPECT_DOUBLE_EQ(rows["SEBEST"].asFloat(), 36);
        ASSERT_TRUE(at(c, kSalt));
        EXPECT_DOUBLE_EQ(rows["PRICE"].asFloat(), 17);
        EXPECT_EQ(c.DeletedItems(), (std::vector<int>{2}));
        c.BtnOk1->click();
    });
    openFromPanel(1, false, true);
    RegisterLocalDatabase("DBTEMP", nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_LABELCALCULATION WHERE IdCalculation = 1 AND IdLabelProduct = 11"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_LABELCALCULATION WHERE Id = 2"), 0);
    EXPECT_DOUBLE_EQ(number("SELECT Weight FROM MF_LABELCALCULATION WHERE Id = 1"), 300);
    EXPECT_DOUBLE_EQ(lastPrice(kSalt), 17);
    EXPECT_EQ(boxes.size(), 1u);  // the refusal above, nothing at the save
}

TEST_F(RestaurantCalcsTest, PacketInputByCtrlInsRefusesWhatHoldsTheProductTwoLevelsDownAndPricesChangedIngredients) {
    pie();
    label(kDough, "Тесто", "кг", 50);
    // Neither item holds the pie directly as far as the dough is concerned: the dough holds cream
    // and the cream holds the pie. Refusing the dough therefore needs a search through the levels
    // and not just a look at its own rows.
    label(kCream, "Крем", "кг", 200);
    // The dough is made of the cream, and the cream of the pie.
    exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin) VALUES (2, :L, '01.01.2020')", {{"L", Value(kDough)}});
    exec("INSERT INTO MF_LABELCALCULATION (Id, IdCalculation, IdLabelProduct, Weight) VALUES (50, 2, :L, 10)",
         {{"L", Value(kCream)}});
    exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin) VALUES (3, :L, '01.01.2020')", {{"L", Value(kCream)}});
    exec("INSERT INTO MF_LABELCALCULATION (Id, IdCalculation, IdLabelProduct, Weight) VALUES (51, 3, :L, 10)",
         {{"L", Value(kPie)}});
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path() / "DBTEMP");
    RegisterLocalDatabase("DBTEMP", &local);
    ASSERT_GT(defineItems(true), 0);
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        // Prices typed before: the eggs' row then takes another ingredient,
        // the salt's stays as it is.
        typeInto(f, kEgg, "PRICE", "12");
        typeInto(f, kSalt, "PRICE", "17");
        app().responder().whenShown("TcsFormSpr").action([&](Form&) {
            TShopAnyTableListingPanel* panel = c.PacketPanel();
            ASSERT_TRUE(panel);
            const std::string t = panel->LocalTableName;
            std::map<std::string, std::string> indexes;
            // Collected by name so the two expected indexes can be checked whatever their order.
            // An index that does not exist would show up as an empty string.
            for (const qx::db::IndexDef& ix : local.tableIndexes(t)) indexes[ix.name] = ix.fields;
            EXPECT_EQ(UpperCaseRus(indexes["PI_ID"]), "ID");
            EXPECT_EQ(indexes["MFLC_IDLABELPRODUCT"], "MFLC_IDLABELPRODUCT");
            // The card's rows as the list holds them.
            EXPECT_EQ(Trim(local.selectValue("SELECT MFLC_IDLABELPRODUCT_N FROM " + t + " WHERE Id = 2").asString()), "Яйцо");
            // The list starts as a copy of the card's rows: quantities, the calculation's id and
            // the name of the ingredient in the companion column ending in _N. Status is 0
            // throughout, which the sum checks in one go.
            EXPECT_DOUBLE_EQ(local.selectValue("SELECT MFLC_WEIGHT FROM " + t + " WHERE Id = 1").asDouble(), 250);
            EXPECT_EQ(local.selectValue("SELECT MFLC_IDCALCULATION FROM " + t + " WHERE Id = 1").asInt64(), 1);
            EXPECT_EQ(local.selectValue("SELECT SUM(Status) FROM " + t).asInt64(), 0);
            // The eggs' row takes sugar; the dough and more eggs come new.
            local.execSql("UPDATE " + t + " SET MFLC_IDLABELPRODUCT = 13, MFLC_IDLABELPRODUCT_N = 'Сахар', "
                          "MFLC_WEIGHT = 50, IsEdit = 1 WHERE Id = 2");
            local.execSql("INSERT INTO " + t + " (Id, Status, IsEdit, MFLC_IDLABELPRODUCT, MFLC_IDLABELPRODUCT_N, MFLC_WEIGHT) "
                          "VALUES (700, 0, 2, 14, 'Тесто', 100)");
            local.execSql("INSERT INTO " + t + " (Id, Status, IsEdit, MFLC_IDLABELPRODUCT, MFLC_IDLABELPRODUCT_N, MFLC_WEIGHT) "
                          "VALUES (701, 0, 2, 11, 'Яйцо', 1)");
        }).result(mr::Ok);
        boxes.clear();
        c.grdCalc->setFocus();
        f.pressKey(vk::Insert, shift::Ctrl);
        EXPECT_EQ(app().responder().pendingScripts(), 0u) << "the list was not shown";
        EXPECT_EQ(boxes, (std::vector<std::string>{"Нельзя добавить в калькуляцию из за циклической ссылки:\r\rТесто"}));
        qx::db::ClientDataSet& rows = c.Model.dsCalc;
        // Four rows before, none deleted, two added and the dough refused, so five. Sugar now
        // occurs twice, in rows 2 and 4, which is allowed; that is why the checks below locate
        // rows by id and not by ingredient.
        EXPECT_EQ(rows.recordCount(), 5);
        EXPECT_FALSE(at(c, kDough));
        // The costs follow from quantity and price: 50 g of sugar at 80 is 4, 100 g of salt at 17
        // is 1.7, one egg at 10 is 10. Row 2 keeps its number 4 although its ingredient changed,
        // and the new eggs get 5.
        struct Expect {
            int Id, ItemNo, IdLabel;
            const char* Name;
            double Price, Sebest;
        } expect[] = {
            {2, 4, kSugar, "Сахар", 80, 4},  // another ingredient: its price, not the one typed
            {3, 3, kSalt, "Соль", 17, 1.7},  // the typed price stays
            {701, 5, kEgg, "Яйцо", 10, 10},  // new: numbered after the last
        };
        for (const Expect& e : expect) {
            ASSERT_TRUE(rows.locate("ID", Value(e.Id))) << e.Id;
            EXPECT_EQ(rows["ITEMNO"].asInteger(), e.ItemNo) << e.Id;
            EXPECT_EQ(rows["IDLABEL"].asInteger(), e.IdLabel) << e.Id;
            EXPECT_EQ(Trim(rows["FULLNAME"].asString()), e.Name) << e.Id;
            EXPECT_DOUBLE_EQ(rows["PRICE"].asFloat(), e.Price) << e.Id;
            EXPECT_DOUBLE_EQ(rows["SEBEST"].asFloat(), e.Sebest) << e.Id;
        }
        c.BtnOk1->click();
    });
    openFromPanel(1, false, true);
    RegisterLocalDatabase("DBTEMP", nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_LABELCALCULATION WHERE IdCalculation = 1"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MF_LABELCALCULATION WHERE IdCalculation = 1 AND IdLabelProduct = 14"), 0);
    EXPECT_EQ(count("SELECT IdLabelProduct FROM MF_LABELCALCULATION WHERE Id = 2"), kSugar);
    // Only the price the user typed on an unchanged row goes back.
    EXPECT_DOUBLE_EQ(lastPrice(kSalt), 17);
    // The 12 typed for the eggs was on row 2, which became sugar. It must reach neither item: the
    // eggs keep 10 and the sugar keeps 80.
    EXPECT_DOUBLE_EQ(lastPrice(kEgg), 10);
    EXPECT_DOUBLE_EQ(lastPrice(kSugar), 80);
}

TEST_F(RestaurantCalcsTest, PacketInputOfADishFromTheNavigatorsEditButton) {
    exec("INSERT INTO RESTAURANT_PRICE (Id, Price, DefaultQuantity, EdVolume) VALUES (5, 100, 1, 'шт')");
    exec("INSERT INTO RESTAURANT_CALCS (Id, IdPrice, DateBegin) VALUES (7, 5, '01.01.2020')");
    exec("INSERT INTO RESTAURANT_CALCITEMS (Id, IdCalc, IdLabel, Koef, ClearWeight, Netto) VALUES (1, 7, 10, 250, 250, 200)");
    exec("INSERT INTO RESTAURANT_CALCITEMS (Id, IdCalc, IdLabel, Koef, ClearWeight, Netto) VALUES (2, 7, 11, 2, 2, 2)");
    // The rows above were given their ids by hand.
    gen.SetGenerator("RESTAURANT_CALCITEMS", 100);
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path() / "DBTEMP");
    RegisterLocalDatabase("DBTEMP", &local);
    ASSERT_GT(defineItems(false), 0);
    app().responder().whenShown("frmRestaurantCalcs").action([&](Form& f) {
        TfrmRestaurantCalcs& c = card(f);
        ASSERT_TRUE(c.HasPacketInput());
        app().responder().whenShown("TcsFormSpr").action([&](Form&) {
            TShopAnyTableListingPanel* panel = c.PacketPanel();
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->name(), "P_IDLABEL");
            // A dish is no goods item: every goods item is offered.
            TcsQuery& list = *panel->PIForm->ListQuery();
            list.open();
            // The check for cycles concerns products only. The pie can be put into a dish, whereas
            // in the pie's own calculation it is left out of the list.
            EXPECT_TRUE(list.locate("Id", Value(kPie)));
            const std::string t = panel->LocalTableName;
            EXPECT_DOUBLE_EQ(local.selectValue("SELECT RSTCALCITES_KOEF FROM " + t + " WHERE Id = 1").asDouble(), 250);
            EXPECT_EQ(local.selectValue("SELECT RSTCALCITES_IDCALC FROM " + t + " WHERE Id = 1").asInt64(), 7);
            local.execSql("DELETE FROM " + t + " WHERE Id = 2");
            local.execSql("INSERT INTO " + t + " (Id, Status, IsEdit, RSTCALCITES_IDLABEL, RSTCALCITES_IDLABEL_N, "
                          "RSTCALCITES_KOEF, RSTCALCITES_NETTO, RSTCALCITES_PRIM) VALUES (700, 0, 2, 12, 'Соль', 100, 90, 'щепоть')");
        }).result(mr::Ok);
        boxes.clear();
        c.navCalc->Button(dbnEdit)->click();
        EXPECT_EQ(app().responder().pendingScripts(), 0u) << "the list was not shown";
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        qx::db::ClientDataSet& rows = c.Model.dsCalc;
        // The eggs' row went and the salt came. The new row gets number 3, after the highest one
        // read from the database, so the numbers now have a gap.
        EXPECT_EQ(rows.recordCount(), 2);
        ASSERT_TRUE(rows.locate("ID", Value(700)));
        EXPECT_EQ(rows["ITEMNO"].asInteger(), 3);
        EXPECT_DOUBLE_EQ(rows["SEBEST"].asFloat(), 1.5);  // 100 g at 15 per kg
        EXPECT_EQ(c.edSebest->text(), "50.00");  // the totals wait for "Пересчитать итоги"
        c.btnCalcTotal->click();
        // Flour at 30 plus the new salt at 1.5. The 20 for the eggs leaves the total only with the
        // recalculation, and this is the figure that the save stores as PriceSeb.
        EXPECT_EQ(c.edSebest->text(), "31.50");
        c.BtnOk1->click();
    });
    openFromPanel(7, true, true);
    RegisterLocalDatabase("DBTEMP", nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_CALCITEMS WHERE IdCalc = 7"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RESTAURANT_CALCITEMS WHERE Id = 2"), 0);
    // Found by dish and ingredient, since 700 was only the list's provisional id. The quantity and
    // the remark show that the values typed in the list went through the card into the stored row.
    EXPECT_DOUBLE_EQ(number("SELECT Koef FROM RESTAURANT_CALCITEMS WHERE IdCalc = 7 AND IdLabel = 12"), 100);
    EXPECT_EQ(Trim(value("SELECT Prim FROM RESTAURANT_CALCITEMS WHERE IdCalc = 7 AND IdLabel = 12").asString()), "щепоть");
    EXPECT_DOUBLE_EQ(number("SELECT PriceSeb FROM RESTAURANT_CALCS WHERE Id = 7"), 31.5);
}

} // namespace
