// The counting sheet: list making, typed quantities, the row card, clearing,
// a revision closed elsewhere, and the sheet opened from the register.

#include "warehouse/RevisionLabel.h"

#include "WarehouseFixture.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "documents/DocumentsFixture.h"
#include "documents/ReestrNavigator.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/ProgressFormU.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "warehouse/Revision.h"
#include "warehouse/RevisionLabelKart.h"
#include "warehouse/RevisionWrongCena.h"
#include "core/data/ReportVariables.h"
#include "documents/ReestrNavigator.h"
#include "goods/AskSection.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Gives the counting sheet tests one common stock in section 10: 25 of item 1, -5 of item 2, 25 of
// item 3 and next to nothing of item 4. Goods are packed by 12 in category 2, apart from item 3,
// which has pack size 0 and category 1. The expected amounts below are worked out from these
// figures.
class RevisionLabelTest : public WarehouseFixture {
protected:
    void SetUp() override {
        WarehouseFixture::SetUp();
        exec("DELETE FROM Kart");
        exec("UPDATE Label SET LargeKoef = 12, IdCategory = 2");
        exec("UPDATE Label SET LargeKoef = 0, IdCategory = 1 WHERE Id = 3");
        exec("UPDATE CommonSpr SET LabelCategories = NULL");
        // The 0.0000005 of item 4 is not exactly zero, yet the expected lists leave the item out:
        // such a remainder counts as no stock.
        for (auto [label, kol] : {std::pair{1, 25.0}, std::pair{2, -5.0}, std::pair{3, 25.0}, std::pair{4, 0.0000005}})
            exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:L, :L, 10, 0, :K)",
                 {{"L", qx::db::Value(label)}, {"K", qx::db::Value(kol)}});
        user.Rights.SetText("3=,306,\r\n306=,1,2,3,5,6,\r\n");
    }
    // Turns the stored rows of a revision into one string for an exact comparison. A row reads
    // item/commission: packs pieces total, as in "1/0: 2 1 25; ". The sort order is part of that
    // text, and rounding keeps floating-point tails out of it.
    static std::string rows(int IdRev) {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdLabel, IdRevKom, InputKolLarge, InputKol, KolReal FROM Revision_R "
                                        "WHERE IdRev = :R ORDER BY IdRevKom, IdLabel",
                                        {{"R", qx::db::Value(IdRev)}})
                 .Rows) {
            out += r[0].asString() + "/" + r[1].asString() + ":";
            for (size_t i = 2; i < 5; ++i) out += " " + qx::db::Value(RoundToDigits(4, r[i].asDouble())).asString();
            out += "; ";
        }
        return out;
    }
};

// With pack units on, 25 becomes 2 packs and 1 piece, while -5 becomes -1 pack and 7 pieces, since
// -12 + 7 = -5: the list rounds the packs down. Item 3 has a pack size of 0 and stays in pieces
// even then. Each case fills its own revision, as items already listed are skipped.
TEST_F(RevisionLabelTest, TheListTakesTheBookStockInPacksAndPiecesOnceOnly) {
    struct Case {
        const char* name;
        bool onlyNotZero, red, largeUnits;
        int kom;
        const char* rows;
    };
    const Case cases[] = {
        {"packs and pieces, below zero counted", true, true, true, 0,
         "1/0: 2 1 25; 2/0: -1 7 -5; 3/0: 0 25 25; "},
        {"without stock below zero", true, false, true, 0, "1/0: 2 1 25; 3/0: 0 25 25; "},
        {"pieces only", true, false, false, 0, "1/0: 0 25 25; 3/0: 0 25 25; "},
        {"a commission's rows", true, false, false, 5, "1/5: 0 25 25; 3/5: 0 25 25; "},
    };
    int id = 0;
    for (const Case& c : cases) {
        revision(++id, 10, "15.01.2024", 0, 0);
        TRevisionListRequest r;
        r.IdRev = id;
        r.IdRevKom = c.kom;
        r.IdSection = 10;
        r.OnlyNotZero = c.onlyNotZero;
        r.RedLabel = c.red;
        r.LargeUnits = c.largeUnits;
        EXPECT_GT(MakeRevisionList(*shop, r), 0) << c.name;
        EXPECT_EQ(rows(id), c.rows) << c.name;
        // A second run adds nothing.
        EXPECT_EQ(MakeRevisionList(*shop, r), 0) << c.name;
    }
    // Another commission of the same revision gets its own rows.
    TRevisionListRequest r;
    // id still names the revision of the last case, which holds rows of commission 5 only. With
    // stock below zero left out, commission 6 gets items 1 and 3, hence 2.
    r.IdRev = id;
    r.IdRevKom = 6;
    r.IdSection = 10;
    r.RedLabel = false;
    EXPECT_EQ(MakeRevisionList(*shop, r), 2);
    // A closed revision takes no rows.
    exec("UPDATE Revision SET Status = 1 WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
    // Commission 7 has no rows yet, so there would be something to add. The exception therefore
    // comes from the closed status and not from an empty result.
    r.IdRevKom = 7;
    EXPECT_THROW(MakeRevisionList(*shop, r), std::runtime_error);
}

// The revision's groups name category 2, which gives items 1 and 2. With no groups the section's
// category 1 takes over and gives item 3. With UseCategoryBySection off neither restricts the
// list, and the three items with stock come in.
TEST_F(RevisionLabelTest, APartialListOfItsGroupsFallsBackToTheSectionsCategories) {
    exec("UPDATE CommonSpr SET LabelCategories = ',1,' WHERE Id = 10");
    revision(1, 10, "15.01.2024", 0, 1);
    exec("UPDATE Revision SET LabelGrups = ',2,' WHERE Id = 1");
    // Goods are kept by the section's categories.
    shop->UseCategoryBySection = true;
    TfrmRevision* w = openRegister();
    ASSERT_TRUE(w->qRevision.locate("ID", qx::db::Value(1)));
    TfrmRevisionLabel* sheet = OpenRevisionSheet(*w, false);
    ASSERT_TRUE(sheet);
    // "Выборочно" with the revision's groups, then with none.
    answer = 2;
    sheet->btnMakeListClick();
    EXPECT_EQ(rows(1), "1/0: 0 25 25; 2/0: 0 -5 -5; ");
    // Making a list only adds what is missing, so the rows of items 1 and 2 must go first or they
    // would still stand in the next result.
    ClearRevisionRows(*shop, 1, 0);
    sheet->Groups = "";
    sheet->btnMakeListClick();
    EXPECT_EQ(rows(1), "3/0: 0 25 25; ");
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 1);
    // Without that the section's categories restrict nothing.
    sheet->close();
    shop->UseCategoryBySection = false;
    ClearRevisionRows(*shop, 1, 0);
    sheet = OpenRevisionSheet(*w, false);
    ASSERT_TRUE(sheet);
    sheet->Groups = "";
    sheet->btnMakeListClick();
    EXPECT_EQ(rows(1), "1/0: 0 25 25; 2/0: 0 -5 -5; 3/0: 0 25 25; ");
}

// The list is made under a progress window, logged, and shown whole: the
// filter that was on goes off.
TEST_F(RevisionLabelTest, MakingTheListShowsItsProgressLogsItAndShowsTheListWhole) {
    // One row of item 1 is already there, and the filter below narrows the sheet to it. Making the
    // list adds items 2 and 3, so the sheet shows 3 records only if the filter has really been
    // dropped.
    revision(1, 10, "15.01.2024", 0, 0);
    row(1, 1, 1, 2, 10);
    user.WriteAction = true;
    TfrmRevision* w = openRegister();
    ASSERT_TRUE(w->qRevision.locate("ID", qx::db::Value(1)));
    TfrmRevisionLabel* sheet = OpenRevisionSheet(*w, false);
    ASSERT_TRUE(sheet);
    sheet->Filter = TSqlCondition{"L.Id = 1", {}};
    sheet->FilterText = "Чай";
    sheet->QueryOpen();
    ASSERT_EQ(sheet->qRevision_R.recordCount(), 1);
    std::vector<std::string> progress;
    // The progress window is gone by the time btnMakeListClick returns, so it is caught from
    // inside: when the sheet's dataset opens, the caption of a visible progress window is noted. A
    // single entry means the dataset was opened once under it.
    sheet->qRevision_R.afterOpen = [&](qx::db::DataSet&) {
        for (Form* f : app().forms())
            if (auto* p = dynamic_cast<TfrmProgress*>(f); p && p->visible())
                progress.push_back(p->caption());
    };
    const std::string logged = "SELECT COUNT(*) FROM DocAction WHERE IdDoc = 1 AND IdAction = 1 AND "
                               "Prim = 'Автоформирование списка ТМЦ'";
    const int64_t before = count(logged);
    answer = 2;  // "Все товары"
    sheet->btnMakeListClick();
    // The hook refers to the local vector, so it is taken off before it can outlive it.
    sheet->qRevision_R.afterOpen = nullptr;
    EXPECT_EQ(progress, std::vector<std::string>{"Формирование списка ревизии"});
    for (Form* f : app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
    EXPECT_TRUE(sheet->Filter.Empty());
    EXPECT_EQ(sheet->caption().find("Фильтр"), std::string::npos) << sheet->caption();
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 3);
    EXPECT_EQ(count(logged), before + 1);
}

// Counting in the grid: the typed total splits into packs and pieces, the
// sum follows, prices show in money and 0 as nothing, Enter stays in the
// cell, and no row is started there.
TEST_F(RevisionLabelTest, TypingInTheGridSplitsTheCountAndStartsNoRow) {
    // Item 1 is packed by 12 and costs 2.5 in this row, so a typed 25 must be stored as 2 packs, 1
    // piece and a sum of 62.5. The second row has price 0 for the check of the empty price text.
    revision(1, 10, "15.01.2024", 0, 0);
    row(1, 1, 1, 0, 2.5);
    row(2, 1, 3, 0, 0);
    TfrmRevision* w = openRegister();
    ASSERT_TRUE(w->qRevision.locate("ID", qx::db::Value(1)));
    TfrmRevisionLabel* sheet = OpenRevisionSheet(*w, false);
    ASSERT_TRUE(sheet);
    sheet->Service->UseLargeEd = true;
    shop->ShopLabel->UseLargeEd = true;
    shop->ShopLabel->LargeKoefName = "В пачке";
    // The pack unit settings were changed after the sheet had opened, so FormShow is called again
    // to let the grid take up the pack column and its title.
    sheet->FormShow();
    ASSERT_NE(sheet->grd->ColumnByField("LABEL_LARGEKOEF"), nullptr);
    EXPECT_EQ(sheet->grd->ColumnByField("LABEL_LARGEKOEF")->title(), "В пачке");
    ASSERT_TRUE(sheet->qRevision_R.locate("ID", qx::db::Value(1)));
    EXPECT_EQ(sheet->qRevision_R.fieldByName("CENAREAL").displayText(), "2.50");
    // The edit button is a toggle: cell editing goes on here and off at the end. In between
    // itemKol gives up its Enter key, which would otherwise open the row card instead of finishing
    // the cell.
    sheet->nav->Buttons(nbEdit1)->click();
    ASSERT_TRUE(sheet->CellEditMode);
    EXPECT_EQ(sheet->itemKol->shortCut(), 0);
    ASSERT_TRUE(sheet->qRevision_R.locate("ID", qx::db::Value(1)));
    sheet->setActiveControl(sheet->grd);
    sheet->grd->setFocusedColumn(sheet->grd->ColumnByField("KOLREAL")->index());
    sheet->pressKey(vk::F2);
    // Typed by hand: each digit reaches the cell once the scanner's period is over.
    for (const char* digit : {"2", "5"}) {
        sheet->typeText(digit);
        // The tick is given a time 60 ms ahead, so the test need not wait. A barcode scanner types
        // keys too, only faster; without a tick after each digit, 2 and 5 could be taken for the
        // start of a scan.
        sheet->WedgeTick(double(app().nowMs()) + 60);
    }
    sheet->pressKey(vk::Return);
    if (sheet->qRevision_R.editing()) sheet->qRevision_R.post();
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT InputKolLarge, InputKol, KolReal, SummaReal FROM Revision_R WHERE Id = 1");
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_DOUBLE_EQ(r.Rows[0][0].asDouble(), 2);
    EXPECT_DOUBLE_EQ(r.Rows[0][1].asDouble(), 1);
    EXPECT_DOUBLE_EQ(r.Rows[0][2].asDouble(), 25);
    EXPECT_DOUBLE_EQ(r.Rows[0][3].asDouble(), 62.5);
    // A row without a price shows none.
    ASSERT_TRUE(sheet->qRevision_R.locate("ID", qx::db::Value(2)));
    EXPECT_EQ(sheet->qRevision_R.fieldByName("CENAREAL").displayText(), "");
    // Down past the last row starts nothing.
    sheet->qRevision_R.last();
    // The checks that follow cover the dataset and the table, so neither a pending new record nor
    // a stored one could go unnoticed.
    sheet->pressKey(vk::Down);
    EXPECT_FALSE(sheet->qRevision_R.editing());
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R WHERE IdRev = 1"), 2);
    sheet->nav->Buttons(nbEdit1)->click();
    EXPECT_FALSE(sheet->CellEditMode);
    EXPECT_EQ(sheet->itemKol->shortCut(), makeShortCut(vk::Return, shift::None));
}

// The reports of the sheet's list with a hot key sit in its popup; in view
// only the clear command takes nothing.
TEST_F(RevisionLabelTest, TheSheetOffersItsHotKeyReportsAndClearsNothingInViewOnly) {
    revision(1, 10, "15.01.2024", 0, 0);
    row(1, 1, 1, 2, 10);
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, HotKey) VALUES (2401, 24, 'Опись', 'o.frf', 'Ctrl+F6')");
    shop->UseHotKeyOnReports = true;
    user.ReportRights.SetText(",2401,");
    TfrmRevision* w = openRegister();
    ASSERT_TRUE(w->qRevision.locate("ID", qx::db::Value(1)));
    TfrmRevisionLabel* sheet = OpenRevisionSheet(*w, true);
    ASSERT_TRUE(sheet);
    MenuItem* reports = nullptr;
    for (MenuItem* m : sheet->ppp->items().items())
        if (m->caption() == "Дополнительно") reports = m;
    ASSERT_NE(reports, nullptr);
    ASSERT_EQ(reports->items().size(), 1u);
    EXPECT_EQ(reports->items()[0]->caption(), "Опись");
    EXPECT_EQ(reports->items()[0]->shortCut(), makeShortCut(vk::F6, shift::Ctrl));
    // boxes is emptied next and must stay empty: in view only the command stops before it even
    // asks, so the answer prepared here is not used and the row stays.
    answer = 1;
    boxes.clear();
    sheet->itemClearClick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R WHERE IdRev = 1"), 1);
    shop->UseHotKeyOnReports = false;
    exec("DELETE FROM ListReports WHERE Id = 2401");
}

TEST_F(RevisionLabelTest, AGroupWithoutPriceColumnsValuesTheCountAtItsAccountingPrice) {
    // All groups are changed, so the result does not depend on which one the section belongs to.
    // Their old values are kept and written back row by row at the end, because other tests read
    // the same table.
    const TSelectedRows before = SelectRows(MainConnectionName, "SELECT Id, KindCena, FieldCena FROM Shops");
    exec("UPDATE Shops SET KindCena = 0, FieldCena = NULL");
    revision(1, 10, "15.01.2024", 0, 0);
    TfrmRevision* w = openRegister();
    ASSERT_TRUE(w->qRevision.locate("ID", qx::db::Value(1)));
    TfrmRevisionLabel* sheet = OpenRevisionSheet(*w, false);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->PriceField, "CENA_R");
    sheet->close();
    for (const auto& r : before.Rows)
        exec("UPDATE Shops SET KindCena = :K, FieldCena = :F WHERE Id = :Id",
             {{"K", r[1]}, {"F", r[2]}, {"Id", r[0]}});
}

// Checks the arithmetic alone, without a window. Whichever amount is typed, all three come back: a
// total of 25 in packs of 12 gives 2 packs and 1 piece, 3 packs with 1 piece give 37, and 5 pieces
// with 2 packs give 29.
TEST_F(RevisionLabelTest, ATypedQuantityIsSplitIntoPacksAndPieces) {
    struct Case {
        const char* typed;
        // other is the half that was not typed: the pieces when packs are typed, the packs when
        // pieces are. A typed total does not use it.
        double value, other;
        bool large;
        double koef;
        double kolReal, pieces, packs;
    };
    // A typed total is split towards zero: -25 gives -2 packs and -1 piece, both with the total's
    // sign. The list made from stock differs, turning -5 into -1 pack and 7 pieces. With pack
    // units off a total stays wholly in pieces.
    const Case cases[] = {
        {"total", 25, 0, true, 12, 25, 1, 2},
        {"total", -25, 0, true, 12, -25, -1, -2},
        {"total", 25, 0, false, 12, 25, 25, 0},
        {"packs", 3, 1, true, 12, 37, 1, 3},
        {"packs", 3, 1, true, 0, 3, 1, 0},
        {"pieces", 5, 2, true, 12, 29, 5, 2},
        {"pieces", 5, 2, false, 12, 5, 5, 2},
    };
    for (const Case& c : cases) {
        const std::string t = c.typed;
        const TRevisionTypedKol k = t == "total"   ? RevisionKolRealTyped(c.value, c.large, c.koef)
                                    : t == "packs" ? RevisionPacksTyped(c.value, c.other, c.large, c.koef)
                                                   : RevisionPiecesTyped(c.value, c.other, c.large, c.koef);
        EXPECT_DOUBLE_EQ(k.KolReal, c.kolReal) << t << " " << c.value;
        EXPECT_DOUBLE_EQ(k.InputKol, c.pieces) << t << " " << c.value;
        EXPECT_DOUBLE_EQ(k.InputKolLarge, c.packs) << t << " " << c.value;
    }
}

TEST_F(RevisionLabelTest, TheRowCardCountsPiecesPacksNettoAndWeight) {
    // 3 pieces, 2 packs of 12 and a net weight of 500 at 250 a piece add up to 3 + 24 + 2 = 29.
    // With both switches off only the 3 pieces count.
    EXPECT_DOUBLE_EQ(RevisionCardTotal(3, 2, 12, true, 500, 250, true), 29);
    EXPECT_DOUBLE_EQ(RevisionCardTotal(3, 2, 12, false, 500, 250, false), 3);
    // warn starts as true, so the false after the first call proves that the function clears it as
    // well as sets it. The weight less the tare is divided by the density: (10.5 - 0.5) / 1.25 =
    // 8. A density of 0 cannot divide, so the net 10 comes back with a warning.
    bool warn = true;
    EXPECT_DOUBLE_EQ(RevisionWeightPieces(10.5, true, 0.5, 1.25, warn), 8);
    EXPECT_FALSE(warn);
    EXPECT_DOUBLE_EQ(RevisionWeightPieces(10.5, true, 0.5, 0, warn), 10);
    EXPECT_TRUE(warn);
    EXPECT_DOUBLE_EQ(RevisionWeightPieces(10.5, false, 0.5, 1.25, warn), 10.5);
    // In the card the total follows the weight at once.
    TfrmRevisionLabelKart k;
    // The card is built directly, without a modal window. Its shop and panel switch are set
    // between created() and FormShow, which prepares the card from them, and the steps that follow
    // a user's input are called by hand.
    k.created();
    k.Shop = shop.get();
    k.TarePanel = true;
    exec("INSERT INTO REVISION_TARES (Id, Code, Name, Weight, Density) VALUES (1, '1', 'Бочка', 0.5, 1.25)");
    k.FormShow();
    k.chbDoTares->setChecked(true);
    k.TareStep();
    k.SetIdTare(1);
    k.edtCena->SetValue(2);
    k.edtWeight->SetValue(10.5);
    k.WeightStep();
    EXPECT_DOUBLE_EQ(k.Total, 8);
    EXPECT_DOUBLE_EQ(k.edtSumma->GetValue(), 16);
}

// The recipe box of a partial revision says why it is off; OK without a
// goods item sends the user to the reference.
TEST_F(RevisionLabelTest, TheRowCardTellsWhatItCannotDo) {
    const struct {
        bool enabled;
        const char* message;
    } cases[] = {{true, ""}, {false, "Не работает в выборочной ревизии"}};
    for (const auto& c : cases) {
        TfrmRevisionLabelKart k;
        k.created();
        k.Shop = shop.get();
        k.RecipePanel = true;
        k.RecipeEnabled = c.enabled;
        k.FormShow();
        EXPECT_EQ(k.lblCalcMessage->caption(), c.message);
        EXPECT_EQ(k.chbCalc->enabled(), c.enabled);
        boxes.clear();
        EXPECT_FALSE(k.BtnOkClick());
        EXPECT_EQ(boxes, std::vector<std::string>{"Товар необходимо выбрать из справочника"});
    }
}

// A new row's card names the pack unit and size of the item picked, shows
// the weight's labels with the tare box, and ticks the recipe box of an item
// whose recipe is valid on the revision date.
TEST_F(RevisionLabelTest, TheRowCardNamesItsUnitsAndTicksTheRecipeOfAPickedItem) {
    exec("DELETE FROM MF_CALCULATION");
    // The recipe of item 2 begins on 1 January, before the card's date of 15 January, and is
    // therefore valid. Item 1 has no recipe.
    exec("INSERT INTO MF_CALCULATION (Id, IdLabel, DateBegin, Status) VALUES (1, 2, '01.01.2024', 0)");
    exec("UPDATE Label SET EdLarge = 'уп' WHERE Id = 1");
    TfrmRevisionLabelKart k;
    k.created();
    k.Shop = shop.get();
    k.Mode = 1;
    k.LargeUnits = true;
    k.RecipePanel = true;
    k.RecipeEnabled = true;
    k.TarePanel = true;
    k.DateDoc = qx::db::Value(std::string("15.01.2024")).asDateTime();
    k.FormShow();
    struct Case {
        int label;
        bool recipe;
    };
    // The order matters: item 2 ticks the box, and item 1 after it must untick and disable it
    // again. The loop also leaves item 1 picked, which the checks of the pack unit and size below
    // depend on.
    for (Case c : {Case{2, true}, Case{1, false}}) {
        k.pnlLabel->SetIdValue(c.label);
        EXPECT_EQ(k.chbCalc->checked(), c.recipe) << c.label;
        EXPECT_EQ(k.chbCalc->enabled(), c.recipe) << c.label;
    }
    k.GoodsStep();
    EXPECT_TRUE(k.lblEdLarge->visible());
    EXPECT_EQ(k.lblEdLarge->caption(), "уп");
    EXPECT_EQ(k.lblLargeKoef->caption(), "(12)");
    EXPECT_FALSE(k.lblWeight->visible());
    k.chbDoTares->setChecked(true);
    k.TareStep();
    EXPECT_TRUE(k.lblWeight->visible());
    EXPECT_EQ(k.lblWeightEd->caption(), "кг.");
    // A partial revision keeps the box off whatever the item.
    k.RecipeEnabled = false;
    k.pnlLabel->SetIdValue(2);
    EXPECT_FALSE(k.chbCalc->checked());
    exec("DELETE FROM MF_CALCULATION");
}

// The wrong-prices list selects whole rows and previews the reports of its
// list with the revision's section, object, section name and price group.
TEST_F(RevisionLabelTest, TheWrongPricesListPreviewsItsReportsWithTheRevisionsValues) {
    revision(1, 10, "15.01.2024", 0, 0);
    exec("UPDATE Revision SET IdShop = 3 WHERE Id = 1");
    bool rowSelect = false;
    // The script is registered before the call, because ShowRevisionWrongCena runs a modal window
    // and returns only once it closes. Escape closes it without a correction, so the result is
    // false. rowSelect stays false if the window never appears.
    app().responder().whenShown("frmRevisionWrongCena").action([&](Form& f) {
        auto& w = dynamic_cast<TfrmRevisionWrongCena&>(f);
        rowSelect = w.grd->rowSelect();
        // The cursor is moved to the second row before the preview, so the IdLabel of 2 expected
        // below has to come from the current row.
        ASSERT_TRUE(w.Rows.locate("IdLabel", qx::db::Value(2)));
        w.nav->Buttons(nbPreview1)->click();
    }).key(vk::Escape);
    const std::vector<TWrongCena> wrong = {{1, 11, "A1", "Чай", 10, 9, 1}, {2, 12, "A2", "Кофе", 5, 4, 2}};
    EXPECT_FALSE(ShowRevisionWrongCena(*shop, wrong, 1));
    EXPECT_TRUE(rowSelect);
    const std::map<std::string, std::string> expected = {
        {"IdSection", "10"}, {"IdType", "1"}, {"NameSection", "Склад А"}, {"IdShop", "3"}, {"IdLabel", "2"}};
    for (const auto& [name, value] : expected) EXPECT_EQ(ReportVariables().Get(name).asString(), value) << name;
}

TEST_F(RevisionLabelTest, ClearingTakesThePartialRevisionWholeAndOnlyTheCommissionOfAFullOne) {
    for (int rev : {1, 2}) {
        revision(rev, 10, "15.01.2024", 0, rev == 1 ? 1 : 0);
        for (int kom : {5, 6})
            exec("INSERT INTO Revision_R (Id, IdRev, IdRevKom, IdLabel, KolReal) VALUES (:Id, :R, :K, 1, 1)",
                 {{"Id", qx::db::Value(rev * 10 + kom)}, {"R", qx::db::Value(rev)}, {"K", qx::db::Value(kom)}});
    }
    // In the partial revision, commission 0 takes the rows of commissions 5 and 6 together. In the
    // full one only commission 5 goes, which the last two counts confirm: one row of commission 6,
    // and one row in all.
    EXPECT_TRUE(ClearRevisionRows(*shop, 1, 0));
    EXPECT_TRUE(ClearRevisionRows(*shop, 2, 5));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R WHERE IdRev = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R WHERE IdRev = 2 AND IdRevKom = 6"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revision_R WHERE IdRev = 2"), 1);
}

TEST_F(RevisionLabelTest, TheRegisterOpensTheSheetToViewOrToEnterAndTheCardAddsARowAtOnce) {
    revision(1, 10, "15.01.2024", 0, 0);
    row(1, 1, 1, 2, 10);
    TfrmRevision* w = openRegister();
    w->setActiveControl(w->grd);
    w->pressKey(vk::Return);
    // Searches the open forms afresh at each call. The register's edit button must reuse the sheet
    // already open for viewing, so the form found after that click is compared with the first one.
    auto sheetOf = [] {
        TfrmRevisionLabel* s = nullptr;
        for (Form* f : app().forms())
            if (auto* l = dynamic_cast<TfrmRevisionLabel*>(f)) s = l;
        return s;
    };
    TfrmRevisionLabel* sheet = sheetOf();
    ASSERT_TRUE(sheet) << (boxes.empty() ? "" : boxes.back());
    EXPECT_TRUE(sheet->ViewOnly);
    EXPECT_EQ(sheet->caption().rfind("Ревизия (просмотр) Склад А № R1 от 15.01.2024", 0), 0u) << sheet->caption();
    EXPECT_FALSE(sheet->nav->Buttons(nbInsert1)->visible());
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 1);
    w->nav->Buttons(nbEdit1)->click();
    EXPECT_EQ(sheetOf(), sheet);
    EXPECT_FALSE(sheet->ViewOnly);
    app().responder().whenShown("frmRevisionLabelKart").action([](Form& f) {
        auto& k = dynamic_cast<TfrmRevisionLabelKart&>(f);
        EXPECT_EQ(k.caption(), "Ввод новой позиции в ревизионную ведомость");
        k.pnlLabel->SetIdValue(2);
        k.GoodsStep();
        k.edtKol->SetValue(3);
        k.edtCena->SetValue(4);
        k.QuantityStep();
        k.BtnOk1->click();
    });
    sheet->nav->Buttons(nbInsert1)->click();
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT KolReal, SummaReal, NameLabel FROM Revision_R WHERE IdRev = 1 AND IdLabel = 2");
    ASSERT_EQ(r.Rows.size(), 1u) << (boxes.empty() ? "" : boxes.back());
    EXPECT_DOUBLE_EQ(r.Rows[0][0].asDouble(), 3);
    EXPECT_DOUBLE_EQ(r.Rows[0][1].asDouble(), 12);
    EXPECT_EQ(Trim(r.Rows[0][2].asString()), "Кофе");
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 2);
    // Grouped by name, each group row totals the count and the sum.
    ASSERT_NE(sheet->grd->ColumnByField("KOLREAL"), nullptr);
    EXPECT_EQ(sheet->grd->ColumnByField("KOLREAL")->footerFormat(), ",0.###");
    EXPECT_EQ(sheet->grd->ColumnByField("SUMMAREAL")->footerFormat(), ",0.00");
    if (sheet->grd->GridMode()) sheet->grd->SetGridMode(false);
    sheet->grd->ColumnByField("LABEL_FULLNAME")->setGroupIndex(0);
    std::vector<std::string> groups;
    // The sheet holds one row each of two items, so two group rows are expected. Their order
    // depends on the names, hence the totals may stand in either.
    for (int r = 0; r < sheet->grd->rowCount(); ++r)
        if (sheet->grd->rowKind(r) == DataGrid::RowKind::Group) groups.push_back(sheet->grd->drawCell(r, 0).text);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(groups[0].find("(Кол-во = 3; Сумма = 12.00)") != std::string::npos ||
                groups[1].find("(Кол-во = 3; Сумма = 12.00)") != std::string::npos)
        << groups[0] << " | " << groups[1];
}

TEST_F(RevisionLabelTest, ARevisionClosedOnAnotherWorkstationTakesNoMoreRows) {
    revision(1, 10, "15.01.2024", 0, 0);
    row(1, 1, 1, 2, 10);
    TfrmRevision* w = openRegister();
    TfrmRevisionLabel* sheet = OpenRevisionSheet(*w, false);
    ASSERT_TRUE(sheet);
    // The revision is closed over a separate connection after the sheet has opened, so the sheet
    // still takes it for open when the card is confirmed. The write has to look at the stored
    // status again, and the count stays at 2.
    SecondWorkstation other(*conn);
    TcsViewQuery close;
    close.SetSQLConnection(&other.connection);
    close.SetSQL("UPDATE Revision SET Status = 1 WHERE Id = 1");
    close.ExecSQL();
    app().responder().whenShown("frmRevisionLabelKart").action([](Form& f) {
        auto& k = dynamic_cast<TfrmRevisionLabelKart&>(f);
        k.edtKol->SetValue(7);
        k.QuantityStep();
        k.BtnOk1->click();
    });
    boxes.clear();
    sheet->itemKolClick();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Ревизия закрыта на другой рабочей станции");
    EXPECT_TRUE(sheet->ViewOnly);
    EXPECT_DOUBLE_EQ(value("SELECT KolReal FROM Revision_R WHERE Id = 1").asDouble(), 2);
}

// Three scanned on another workstation after the sheet read a row counted
// 2, then 7 typed for it in the row card or in the grid: the typed change
// (5) goes on top of the scans, neither count is lost, and the sum follows.
TEST_F(RevisionLabelTest, ACountTypedWhileAnotherWorkstationScansKeepsTheScans) {
    // Both ways of entry must end alike. The scans raise the stored 2 to 5, and the typed 7 stands
    // for a change of 7 - 2 = 5, so 10 is stored and the sum is 10 * 10 = 100. Storing the typed 7
    // as it is would lose the three scans.
    for (const bool inGrid : {false, true}) {
        exec("DELETE FROM Revision_R");
        exec("DELETE FROM Revision");
        revision(1, 10, "15.01.2024", 0, 0);
        // Item 3 has no pack size, so the whole count stands in InputKol and must equal KolReal.
        row(1, 1, 3, 2, 10);
        TfrmRevision* w = openRegister();
        TfrmRevisionLabel* sheet = OpenRevisionSheet(*w, false);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->qRevision_R.locate("ID", qx::db::Value(1)));
        auto scanThere = [&] { scanOnAnotherWorkstation(1, 3); };
        boxes.clear();
        if (inGrid) {
            sheet->nav->Buttons(nbEdit1)->click();
            ASSERT_TRUE(sheet->CellEditMode);
            ASSERT_TRUE(sheet->qRevision_R.locate("ID", qx::db::Value(1)));
            sheet->setActiveControl(sheet->grd);
            sheet->grd->setFocusedColumn(sheet->grd->ColumnByField("KOLREAL")->index());
            sheet->pressKey(vk::F2);
            // The scans arrive after the cell was opened and before the typing, when the sheet
            // already holds 2 as the count it read. In the other branch they arrive while the card
            // is open.
            scanThere();
            sheet->typeText("7");
            sheet->WedgeTick(double(app().nowMs()) + 60);
            sheet->pressKey(vk::Return);
            if (sheet->qRevision_R.editing()) sheet->qRevision_R.post();
        } else {
            app().responder().whenShown("frmRevisionLabelKart").action([&](Form& f) {
                scanThere();
                auto& k = dynamic_cast<TfrmRevisionLabelKart&>(f);
                k.edtKol->SetValue(7);
                k.QuantityStep();
                k.BtnOk1->click();
            });
            sheet->itemKolClick();
        }
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        const TSelectedRows r =
            SelectRows(MainConnectionName, "SELECT InputKol, KolReal, SummaReal FROM Revision_R WHERE Id = 1");
        ASSERT_EQ(r.Rows.size(), 1u);
        EXPECT_DOUBLE_EQ(r.Rows[0][0].asDouble(), 10) << inGrid;
        EXPECT_DOUBLE_EQ(r.Rows[0][1].asDouble(), 10) << inGrid;
        EXPECT_DOUBLE_EQ(r.Rows[0][2].asDouble(), 100) << inGrid;
        // The sheet shows what is stored.
        ASSERT_TRUE(sheet->qRevision_R.locate("ID", qx::db::Value(1)));
        EXPECT_DOUBLE_EQ(sheet->qRevision_R.fieldByName("KOLREAL").asFloat(), 10) << inGrid;
        sheet->close();
        w->close();
        app().reset();
    }
}

} // namespace
