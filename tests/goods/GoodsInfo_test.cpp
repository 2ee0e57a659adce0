/*
 * Tests the information panels that accompany a goods list: where they float or dock, the picture,
 * the restaurant services, the products an item goes into and the card of its movements. The
 * placement and picture tests need no database. The others insert their rows once per suite and
 * then, mostly, put a frame on a fresh host form, call its Show method with an id and read the
 * rows back from the frame's own query. As the rows are shared by a suite, a row added for one
 * test can change the balances or lists another expects. The application object, the hooks and
 * MainShop are global, so tests set them back.
 */
#include "goods/GoodsInfo.h"
#include "goods/GoodsInfoMoves.h"
#include "goods/KartHooks.h"

#include "GoodsFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ButtonControls.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Docking.h"
#include "references/AnyTableList.h"
#include "support/TempDir.h"
#include "ui/base/FormLayout.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// On a 1920 by 1080 screen a window too far right is pushed back to touch the right edge, 1920 -
// 300 = 1620, while one that lies too low goes to the top, not to the bottom edge. Negative
// coordinates become 0. A zero width or height gives no place at all, and a place that already
// fits comes back unchanged.
TEST(GoodsInfoTest, StoredFloatingPlacesAreBroughtOntoTheScreen) {
    const struct {
        TFloatPlace stored;
        std::optional<TFloatPlace> place;
    } cases[] = {
        {{5000, 100, 300, 200}, TFloatPlace{1620, 100, 300, 200}},
        {{100, 4000, 300, 200}, TFloatPlace{100, 0, 300, 200}},
        {{-50, -10, 300, 200}, TFloatPlace{0, 0, 300, 200}},
        {{100, 100, 0, 200}, std::nullopt},
        {{100, 100, 300, 0}, std::nullopt},
        {{10, 20, 300, 200}, TFloatPlace{10, 20, 300, 200}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatPlaceOnScreen(c.stored, 1920, 1080), c.place) << c.stored.Left << "," << c.stored.Top;
    }
}

// A round trip: the places are saved, deliberately spoiled, then restored from the profile in the
// temporary directory. The spoiling matters, since without it the checks would pass even if
// restoring did nothing.
TEST(GoodsInfoTest, DockPlacesGoBackWhereTheyWere) {
    qx::ui::app().reset();
    qx::test::TempDir dir;
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmHost");
    auto* layout = form->make<TFormLayout>("FormLayout");
    layout->ProfilePath = dir.path().string();
    auto* left = form->add<qx::ui::DockSite>("DockSiteLeft");
    auto* right = form->add<qx::ui::DockSite>("DockSiteRight");
    auto* panel = right->add<qx::ui::DockPanel>("pnlMoves");
    auto* site = form->make<qx::ui::FloatDockSite>("pnlMovesFloat");
    panel->setParent(left);
    panel->setBounds(1, 2, 300, 200);
    // Lies beyond the right edge, so restoring must also fit the place to the screen: with a width
    // of 400 the left side ends up at the screen width less 400, and not at the 5000 that was
    // saved.
    site->FloatLeft = 5000;
    site->FloatTop = 10;
    site->FloatWidth = 400;
    site->FloatHeight = 300;
    SaveDockPanelLayout(*layout, *panel);
    SaveFloatDockSiteLayout(*layout, *site);
    panel->setParent(right);
    site->FloatLeft = site->FloatTop = site->FloatWidth = site->FloatHeight = 0;
    RestoreDockPanelLayout(*form, *layout, *panel);
    RestoreFloatDockSiteLayout(*layout, *site);
    EXPECT_EQ(panel->parent(), left);
    EXPECT_EQ(panel->width(), 300);
    EXPECT_EQ(site->FloatLeft, qx::ui::app().screen().width - 400);
    EXPECT_EQ(site->FloatWidth, 400);
    // Shown: its dock site comes too.
    left->setVisible(false);
    ShowInfoDockPanel(*panel, true);
    EXPECT_TRUE(left->visible());
    qx::ui::app().reset();
}

TEST(GoodsInfoTest, APictureNameNeverLeadsOutOfTheFolder) {
    qx::ui::app().reset();
    qx::test::TempDir dir;
    fs::create_directories(dir / "images");
    // A real file just outside the picture folder. If "../x" were followed it would find this
    // picture, so the empty results below come from the name being refused and not from a file
    // that is missing.
    std::ofstream(dir / "x.jpg") << "outside";
    std::ofstream(dir / "images" / "100.jpg") << "inside";
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmHost");
    auto* image = form->add<TfrmImage>("frmImage");
    image->SetImageDir((dir / "images").string());
    // Covers a plain step up, the bare parent, a path that goes down before climbing out, an
    // absolute path and the backslash form. Each must leave both the path and the picture empty,
    // and the load counter checked after the loop must still be 0.
    for (const char* name : {"../x", "..", "a/../../x", "/etc/passwd", "..\\x"}) {
        image->ShowImage(name);
        EXPECT_TRUE(image->FullPath().empty()) << name;
        EXPECT_TRUE(image->img->pictureData().empty()) << name;
    }
    EXPECT_EQ(image->Loads(), 0);
    image->ShowImage("100");
    EXPECT_EQ(image->FullPath(), (dir / "images" / "100.jpg").string());
    EXPECT_EQ(image->Loads(), 1);
    image->ShowImage("100");  // the same item twice looks once
    EXPECT_EQ(image->Loads(), 1);
    image->ShowImage("200");  // a missing file: no picture, the path shown
    EXPECT_EQ(image->dxStatusBar1->panels().at(0).text, (dir / "images" / "200.jpg").string());
    EXPECT_TRUE(image->img->pictureData().empty());
    qx::ui::app().reset();
}

// Shared rows for the services and inclusions tests. The calculation rows form a chain: item 11
// takes 0.5 of item 10, and item 12 takes 0.2 of item 11. Service 17 is in neither price row's
// list, and service 30 has Status -1, which keeps it out of the panel altogether.
class GoodsInfoDbTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        // This static function hides the base's one of the same name, so the base must be called
        // explicitly, and before the inserts that use the connection.
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO RESTAURANT_SERVICES (Id, Name, Status) VALUES (3, 'Доставка', 0)",
                 "INSERT INTO RESTAURANT_SERVICES (Id, Name, Status) VALUES (7, 'Зал', 0)",
                 "INSERT INTO RESTAURANT_SERVICES (Id, Name, Status) VALUES (12, 'Терраса', 0)",
                 "INSERT INTO RESTAURANT_SERVICES (Id, Name, Status) VALUES (17, 'Бар', 0)",
                 "INSERT INTO RESTAURANT_SERVICES (Id, Name, Status) VALUES (30, 'Закрытая', -1)",
                 "INSERT INTO RESTAURANT_PRICE (Id, SERVICES) VALUES (1, '3,7,12')",
                 "INSERT INTO RESTAURANT_PRICE (Id, SERVICES) VALUES (2, '7')",
                 "INSERT INTO Label (Id, Code, FullName, Ed) VALUES (10, '10', 'Мука', 'кг')",
                 "INSERT INTO Label (Id, Code, FullName, Ed) VALUES (11, '11', 'Тесто', 'кг')",
                 "INSERT INTO Label (Id, Code, FullName, Ed) VALUES (12, '12', 'Пирог', 'шт')",
                 "INSERT INTO LabelCalculation (Id, IdLabelParent, IdLabel, Kol) VALUES (1, 11, 10, 0.5)",
                 "INSERT INTO LabelCalculation (Id, IdLabelParent, IdLabel, Kol) VALUES (2, 12, 11, 0.2)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        qx::ui::app().reset();
        form = qx::ui::app().createForm<qx::ui::Form>("frmHost");
    }
    void TearDown() override {
        // The application is reset before the base tears down, because frames on the host form may
        // still hold raw pointers to the fixture's objects, such as the user given to the
        // inclusions frame.
        qx::ui::app().reset();
        GoodsFixture::TearDown();
    }
    qx::ui::Form* form = nullptr;
};

TEST_F(GoodsInfoDbTest, ServicesAreTickedForTheFirstMiddleAndLastIdOfTheList) {
    auto* services = form->add<TfrmServices>("frmServices");
    services->ShowServices(1);
    // Keyed by name, so the check doesn't depend on the order in which the query returns the
    // services. Price row 1 lists '3,7,12': the ids at both ends have a comma on one side only,
    // and the middle one has commas on both, so each position in the list is tried.
    std::map<std::string, int> ins;
    for (services->q.first(); !services->q.eof(); services->q.next())
        ins[services->q.fieldByName("NAME").asString()] = services->q.fieldByName("INS").asInteger();
    EXPECT_EQ(ins, (std::map<std::string, int>{{"Бар", 0}, {"Доставка", 1}, {"Зал", 1}, {"Терраса", 1}}));
    // Asking again for the same price row must reuse the loaded rows, so the counter stays at 1;
    // only another id, as in the next call, makes a second query.
    services->ShowServices(1);
    EXPECT_EQ(services->Queries(), 1);
    services->ShowServices(2);
    EXPECT_EQ(services->Queries(), 2);
}

TEST_F(GoodsInfoDbTest, TheRestaurantPriceListShowsTheServicesOfItsCurrentRow) {
    qx::test::TempDir dir;
    user.ProfilePath = dir.path().string();
    user.Rights.SetText("36508=,1,2,3,4,\r\n365=,36508,\r\n");
    MainShop = shop.get();
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldName, Status, IdTreeTask) "
                            "VALUES (80, 'Цены ресторана', 'RESTAURANT_PRICE', 'SERVICES', 0, 8)"));
    // The hooks are global. They are emptied before the panel is installed, so that the list works
    // with just what this call sets, and emptied again at the end of the test.
    AnyTableServicesHooks() = {};
    InstallAnyTableServicesPanel();
    // Collects the names whose INS is 1, in query order. A null frame or one of another type gives
    // an empty list, so a panel that was not created shows up as a failed comparison and not as a
    // crash.
    auto ticked = [](qx::ui::Control* frame) {
        auto* services = dynamic_cast<TfrmServices*>(frame);
        std::vector<std::string> names;
        if (!services) return names;
        for (services->q.first(); !services->q.eof(); services->q.next())
            if (services->q.fieldByName("INS").asInteger() == 1) names.push_back(services->q.fieldByName("NAME").asString());
        return names;
    };
    TfrmAnyTableSprList* list = ShowAnyTableSprList(80);
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->btnShowServices->visible());
    EXPECT_FALSE(list->btnShowServices->down());
    EXPECT_FALSE(list->pnlServices->visible());
    ASSERT_TRUE(list->qSpr.locate("RESTAURANT_PRICE_ID", qx::db::Value(1)));
    list->btnShowServices->click();
    EXPECT_TRUE(list->pnlServices->visible());
    EXPECT_TRUE(list->DockSiteRight->visible());
    EXPECT_EQ(ticked(list->frmServicesKart), (std::vector<std::string>{"Доставка", "Зал", "Терраса"}));
    // The timer follows the current row.
    ASSERT_TRUE(list->qSpr.locate("RESTAURANT_PRICE_ID", qx::db::Value(2)));
    // The handler is called directly, so the test doesn't wait for a real timer. Price row 2 lists
    // only '7', which leaves a single ticked service.
    list->TimerShowInfoTimer();
    EXPECT_EQ(ticked(list->frmServicesKart), (std::vector<std::string>{"Зал"}));
    // Closing the panel releases the button; the pressed state is kept for the next opening.
    list->pnlServices->closePanel();
    EXPECT_FALSE(list->btnShowServices->down());
    list->btnShowServices->click();
    list->close();
    list = ShowAnyTableSprList(80);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->btnShowServices->down());
    EXPECT_TRUE(list->pnlServices->visible());
    list->close();
    AnyTableServicesHooks() = {};
    MainShop = nullptr;
}

// Starts from an ingredient and climbs to the products that contain it. Item 10 goes into 11
// directly, so 11 is a root with -1 as its parent and level 1; item 12 contains 11 and hangs under
// it. QUANTITYIN is multiplied along the way: 12 holds 0.2 of 11, which holds 0.5 of 10, giving
// 0.1 of item 10. That product is compared with a tolerance because it is computed in floating
// point.
TEST_F(GoodsInfoDbTest, InclusionsFormATreeUpwardsAndTheSameItemIsNotAskedTwice) {
    auto* includes = form->add<TfrmIncludes>("frmIncludes");
    includes->User = &user;
    includes->ShowIncludes(10);
    std::vector<std::tuple<int, int, int, double>> tree;
    TcsQuery& q = includes->q;
    for (q.first(); !q.eof(); q.next())
        tree.emplace_back(q.fieldByName("IDLABEL").asInteger(), q.fieldByName("IDLABELIN").asInteger(),
                          q.fieldByName("NLEVEL").asInteger(), q.fieldByName("QUANTITYIN").asFloat());
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0], std::make_tuple(11, -1, 1, 0.5));
    EXPECT_EQ(std::get<0>(tree[1]), 12);
    EXPECT_EQ(std::get<1>(tree[1]), 11);
    EXPECT_NEAR(std::get<3>(tree[1]), 0.1, 1e-9);
    // The list reads as the tree: a deeper level is set in under its item.
    q.first();
    EXPECT_EQ(q.fieldByName("FULLNAME").displayText(), "Тесто");
    q.next();
    EXPECT_EQ(q.fieldByName("FULLNAME").displayText(), "    Пирог");
    includes->ShowIncludes(10);
    EXPECT_EQ(includes->Queries(), 1);
    // The product's quantity stands out; the dates share the title of the period.
    EXPECT_TRUE(includes->dbTree->columnByField("QUANTITYIN")->font().bold);
    EXPECT_FALSE(includes->dbTree->columnByField("QUANTITY")->font().bold);
    EXPECT_EQ(includes->dbTree->columnByField("DATEBEGIN")->bandCaption(), "Период действия");
    EXPECT_EQ(includes->dbTree->columnByField("DATEEND")->bandCaption(), "Период действия");
    // Without the right to edit goods cards the edit item stays hidden.
    q.first();
    includes->PopupIncludesPopup();
    EXPECT_TRUE(includes->miLabelKart->visible());
    EXPECT_FALSE(includes->miLabelKartEdit->visible());
    EXPECT_FALSE(includes->miPriceKart->visible());
}

// One item, 5, moving between two sections that keep rows (20 and 21) and suppliers that do not
// (22). IdType1 is the side that receives and IdType2 the side that issues: document 3 brings 5
// into section 20, document 4 takes 3 out of it. Drafts have Status 0 and orders have IsInvoice 1;
// their quantities of 100, 7 and 9 are large enough to spoil a balance visibly if they were
// counted.
class MovesKartTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO Type_oper (Id, Name, Has_Row, Status, Type_Spr) VALUES (20, 'Склад 1', 1, 0, 200)",
                 "INSERT INTO Type_oper (Id, Name, Has_Row, Status, Type_Spr) VALUES (21, 'Склад 2', 1, 0, 200)",
                 "INSERT INTO Type_oper (Id, Name, Has_Row, Status, Type_Spr) VALUES (22, 'Поставщики', 0, 0, 300)",
                 "INSERT INTO Label (Id, Code, FullName) VALUES (5, '5', 'Сахар')",
                 // Before the period: a receipt of 10; a draft and an order that never count.
                 "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, Status, IsInvoice) "
                 "VALUES (1, '1', '01.01.2024', 20, 22, 1, 0)",
                 "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, Status, IsInvoice) "
                 "VALUES (2, '2', '02.01.2024', 20, 22, 0, 0)",
                 // In the period: a receipt, a sale, a transfer 20 -> 21, an order, a draft.
                 "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, Status, IsInvoice) "
                 "VALUES (3, '3', '10.02.2024', 20, 22, 1, 0)",
                 "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, Status, IsInvoice) "
                 "VALUES (4, '4', '11.02.2024', 22, 20, 1, 0)",
                 "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, Status, IsInvoice) "
                 "VALUES (5, '5', '12.02.2024', 21, 20, 1, 0)",
                 "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, Status, IsInvoice) "
                 "VALUES (6, '6', '13.02.2024', 20, 22, 1, 1)",
                 "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, Status, IsInvoice) "
                 "VALUES (7, '7', '14.02.2024', 20, 22, 0, 0)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (1, 1, 5, 10)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (2, 2, 5, 100)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (3, 3, 5, 5)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (4, 4, 5, 3)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (5, 5, 5, 2)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (6, 6, 5, 7)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (7, 7, 5, 9)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        qx::ui::app().reset();
        form = qx::ui::app().createForm<qx::ui::Form>("frmHost");
        moves = form->add<TfrmMovesKart>("frmMovesKart");
        moves->Shop = shop.get();
        // The frame takes its period from these shop constants, so they have to be set before
        // ShowMoves. February leaves document 1 before the period, as the opening balance of 10. A
        // test may overwrite them for another period.
        shop->SetConst("frmMovesKart.edtDate1.Date", Variant(TDateTime::fromDate(2024, 2, 1)));
        shop->SetConst("frmMovesKart.edtDate2.Date", Variant(TDateTime::fromDate(2024, 2, 28)));
    }
    void TearDown() override {
        qx::ui::app().reset();
        GoodsFixture::TearDown();
    }
    // Document, in, out, balance of each row shown.
    std::vector<std::tuple<int, double, double, double>> shown() {
        std::vector<std::tuple<int, double, double, double>> out;
        auto& d = moves->qMoves;
        for (d.first(); !d.eof(); d.next())
            out.emplace_back(d.fieldByName("IDDOC").asInteger(), d.fieldByName("KOLIN").asFloat(),
                             d.fieldByName("KOLOUT").asFloat(), d.fieldByName("KOLSALDO").asFloat());
        return out;
    }
    qx::ui::Form* form = nullptr;
    TfrmMovesKart* moves = nullptr;
};

TEST_F(MovesKartTest, RowsCarryInOutAndTheBalanceFromTheOpeningBalance) {
    moves->ShowMoves(5);
    // Saldo is the closing balance: 10 at the start, + 5 received, - 3 issued, and the transfer of
    // 2 adds and subtracts the same amount, which makes 12.
    EXPECT_DOUBLE_EQ(moves->Saldo, 12);
    using R = std::tuple<int, double, double, double>;
    // Between two sections that both keep rows a transfer shows on both sides.
    EXPECT_EQ(shown(), (std::vector<R>{{3, 5, 0, 15}, {4, 0, 3, 12}, {5, 2, 2, 12}}));
    // The footer sums the receipts and the issues.
    TqxDBGrid& g = *moves->grdMoves;
    EXPECT_DOUBLE_EQ(g.footerValue(g.columnByField("KOLIN")->index()).asDouble(), 7);
    EXPECT_DOUBLE_EQ(g.footerValue(g.columnByField("KOLOUT")->index()).asDouble(), 5);
    // One section chosen: the transfer leaves it.
    moves->SetTypeOperIds("20");
    moves->btnRefreshClick();
    // Seen from section 20 alone, the transfer to 21 is only an issue, so its row loses the
    // receipt of 2 and the balance ends at 15 - 3 - 2 = 10. The filter checked next carries the
    // Type_Spr of the chosen section, not its id.
    EXPECT_EQ(shown(), (std::vector<R>{{3, 5, 0, 15}, {4, 0, 3, 12}, {5, 0, 2, 10}}));
    EXPECT_EQ(moves->SprKindFilter(), "Id_type in (200)");
    // Receipts only.
    moves->SetShowOnlyInput(true);
    // With section 20 still chosen, documents 4 and 5 have nothing received and drop out. The
    // remaining row keeps its balance of 15.
    EXPECT_EQ(shown(), (std::vector<R>{{3, 5, 0, 15}}));
    moves->SetShowOnlyInput(false);
    moves->SetTypeOperIds("");
}

TEST_F(MovesKartTest, AClickOnTheNumberOpensTheDocumentWhileLinksAreOn) {
    std::vector<int> opened;
    // The hook captures a local vector by reference, so it must be cleared before this test
    // returns; the last line does that.
    KartHooks().ViewDocument = [&](int IdDoc) { opened.push_back(IdDoc); };
    moves->ShowMoves(5);
    moves->qMoves.first();
    auto* grid = moves->grdMoves;
    qx::ui::GridColumn* number = grid->columnByField("NDOC");
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->font().underline);
    // The click handler goes by the focused column, so the same call opens nothing from the
    // quantity column and opens document 3, the first row of the period, once the number is
    // focused.
    grid->setFocusedColumn(grid->columnByField("KOLIN")->index());
    grid->OnCellClick(grid);
    EXPECT_TRUE(opened.empty());
    grid->setFocusedColumn(number->index());
    grid->OnCellClick(grid);
    EXPECT_EQ(opened, (std::vector<int>{3}));
    // The pointer is the hand over a number and nowhere else.
    form->setClientSize(900, 500);
    moves->setBounds(0, 0, 900, 500);
    grid->setBounds(0, 0, 900, 400);
    int numberX = -1, otherX = -1, rowY = -1;
    // Searches downwards for the first height that hits a cell, which skips the headings whatever
    // their height, and goes 2 pixels further to be clear of the border.
    for (int y = 0; y < grid->height() && rowY < 0; ++y)
        if (grid->hitAt(grid->columnLeft(number->index()) + 2, y).part == qx::ui::GridHit::Part::Cell) rowY = y + 2;
    ASSERT_GE(rowY, 0);
    numberX = grid->columnLeft(number->index()) + 2;
    otherX = grid->columnLeft(grid->columnByField("KOLIN")->index()) + 2;
    grid->mouseMove(qx::ui::shift::None, numberX, rowY);
    EXPECT_EQ(grid->cursor(), qx::ui::cursor::HandPoint);
    grid->mouseMove(qx::ui::shift::None, otherX, rowY);
    EXPECT_EQ(grid->cursor(), qx::ui::cursor::Default);
    // Puts the pointer back over the number, so that switching the links off has to reset the hand
    // cursor by itself, before the mouse moves again.
    grid->mouseMove(qx::ui::shift::None, numberX, rowY);
    // Links off: plain text, the plain pointer, no document.
    moves->SetDocLinksDisabled(true);
    EXPECT_EQ(grid->cursor(), qx::ui::cursor::Default);
    grid->mouseMove(qx::ui::shift::None, numberX, rowY);
    EXPECT_EQ(grid->cursor(), qx::ui::cursor::Default);
    EXPECT_FALSE(number->font().underline);
    grid->OnCellClick(grid);
    moves->ShowDocument();
    // Still the one document from the earlier click: with links off, neither a click on the
    // focused number nor a direct ShowDocument reaches the hook.
    EXPECT_EQ(opened.size(), 1u);
    KartHooks() = {};
}

// March has no documents, so a single made-up row stands in for the movements. It carries the
// balance brought forward from January and February, 10 + 5 - 3 = 12, with a blank receipt instead
// of a zero. As it is not a receipt, showing receipts only removes it too and leaves the list
// empty.
TEST_F(MovesKartTest, APeriodWithoutMovementsShowsTheBalanceOnce) {
    shop->SetConst("frmMovesKart.edtDate1.Date", Variant(TDateTime::fromDate(2024, 3, 1)));
    shop->SetConst("frmMovesKart.edtDate2.Date", Variant(TDateTime::fromDate(2024, 3, 31)));
    moves->ShowMoves(5);
    auto& d = moves->qMoves;
    ASSERT_EQ(d.recordCount(), 1);
    d.first();
    EXPECT_EQ(d.fieldByName("NAMETYPE1").asString(), "Остаток на 01.03.24");
    EXPECT_DOUBLE_EQ(d.fieldByName("KOLSALDO").asFloat(), 12);
    EXPECT_EQ(d.fieldByName("KOLIN").displayText(), "");
    moves->SetShowOnlyInput(true);
    EXPECT_EQ(d.recordCount(), 0);
}

} // namespace
