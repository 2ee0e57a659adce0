// What the row card shows for a row: font and width, packs, a shipped row,
// money hidden, decimals and the order Tab follows.

#include "documents/forms/DocRowKartView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The base item for the view tests: a unit sold in boxes of 12, with quantities to three decimals.
// Tests change single fields on their own copy.
TRowKartViewContext rowKartViewItem() {
    TRowKartViewContext c;
    c.IdLabel = 7;
    c.IdCategory = 3;
    c.LargeKoef = 12;
    c.UseEdLarge = true;
    c.KolRound = 3;
    c.Ed = "шт";
    c.EdLarge = "Коробка";
    return c;
}

// Packs need UseLargeEdit here as well as UseEdLarge in the item. The screen width is fixed so
// that the widths expected of the largest font do not depend on the machine.
TRowKartViewSettings rowKartViewSettings() {
    TRowKartViewSettings s;
    s.Move.UseLargeEdit = true;
    s.ScreenWidth = 1280;
    return s;
}

// Gives the place of a control in the tab order, and the size of the list for a control that is
// not in it. The tests use that to state that a control is skipped.
size_t rowKartTabPlace(const TRowKartView& v, const char* name) {
    return static_cast<size_t>(std::find(v.TabOrder.begin(), v.TabOrder.end(), name) - v.TabOrder.begin());
}

TEST(RowKartView, TheKindsFontSizeSetsFaceBoldnessAndWidth) {
    struct Case {
        int kolFontSize;
        int size;
        bool labelsBold, editsBold;
        const char* face;
        int width;
    };
    // Size 0 falls back to 8 in the default face. At 14 labels and edits are both bold, at 24 only
    // the edits. Above 20 the card spans the screen, 1270 wide on a screen of 1280.
    for (const Case c : {Case{0, 8, false, false, "MS Sans Serif", 666}, Case{14, 14, true, true, "Arial", 820},
                         Case{24, 24, false, true, "Arial", 1270}}) {
        SCOPED_TRACE(c.kolFontSize);
        TRowKartViewSettings s = rowKartViewSettings();
        s.Move.KolFontSize = c.kolFontSize;
        const TRowKartView v = RowKartView(rowKartViewItem(), s);
        EXPECT_EQ(v.FontSize, c.size);
        EXPECT_EQ(v.LabelsBold, c.labelsBold);
        EXPECT_EQ(v.EditsBold, c.editsBold);
        EXPECT_EQ(v.FontName, c.face);
        EXPECT_EQ(v.FormWidth, c.width);
        EXPECT_EQ(v.SpansScreen, c.kolFontSize > 20);
        // The free stock is written in at least 14 points, so a small form font does not shrink
        // it, while a larger one enlarges it.
        EXPECT_EQ(v.KolFreeFontSize, std::max(14, c.size));
    }
}

TEST(RowKartView, PacksFollowTheCategoryTheKindAndTheOnlyPacksRule) {
    struct Case {
        const char* name;
        bool useEdLarge, useLargeEdit, onlyLarge;
        bool packs, kolEnabled;
        int largeDecimals;
    };
    // Either the category or the kind of movement can switch packs off. When only whole packs may
    // be sold, the unit edit is disabled and leaves the tab order, and the pack quantity loses its
    // decimals.
    for (const Case c : {Case{"packs", true, true, false, true, true, 3},
                         Case{"category without packs", false, true, false, false, true, 3},
                         Case{"NOUSELARGEED", true, false, false, false, true, 3},
                         Case{"only whole packs", true, true, true, true, false, 0}}) {
        SCOPED_TRACE(c.name);
        TRowKartViewContext ctx = rowKartViewItem();
        ctx.UseEdLarge = c.useEdLarge;
        ctx.OnlyLargeInDoc = c.onlyLarge;
        TRowKartViewSettings s = rowKartViewSettings();
        s.Move.UseLargeEdit = c.useLargeEdit;
        const TRowKartView v = RowKartView(ctx, s);
        EXPECT_EQ(v.PacksShown, c.packs);
        EXPECT_EQ(v.KolEnabled, c.kolEnabled);
        EXPECT_EQ(v.KolLargeDecimals, c.largeDecimals);
        if (c.packs) {
            EXPECT_EQ(v.EdLargeCaption, "Коробка (12 шт)");
        }
        EXPECT_EQ(rowKartTabPlace(v, "edtKol") < v.TabOrder.size(), c.kolEnabled);
    }
    // A piece unit counted in whole units.
    TRowKartViewContext piece = rowKartViewItem();
    // A piece unit overrides the item's rounding of 3: no decimals, and a shorter edit.
    piece.PieceUnit = true;
    const TRowKartView v = RowKartView(piece, rowKartViewSettings());
    EXPECT_EQ(v.KolDecimals, 0);
    EXPECT_EQ(v.KolLength, 8);
}

TEST(RowKartView, AShippedRowIsOnlyLookedAtWithItsWarning) {
    TRowKartViewContext c = rowKartViewItem();
    c.KolInvoiceOut = 5;
    c.RowEd = "шт";
    // Model calculation is switched on so that its being hidden is due to the shipment. Nothing
    // but Cancel can then be reached with Tab or hold the first focus.
    c.ModelCalcMode = 2;
    const TRowKartView v = RowKartView(c, rowKartViewSettings());
    EXPECT_EQ(v.Warning, "По данной позиции прошла отгрузка (5 шт). Любые изменения запрещены");
    EXPECT_FALSE(v.InputEnabled);
    EXPECT_FALSE(v.OkEnabled);
    EXPECT_FALSE(v.ModelCalcShown);
    EXPECT_EQ(v.Focus, RowKartStartFocus::Cancel);
    EXPECT_EQ(v.TabOrder, std::vector<std::string>{"BtnCancel1"});
}

TEST(RowKartView, WithoutTheRightToSeeMoneyNoMoneyControlIsShown) {
    TRowKartViewContext c = rowKartViewItem();
    c.IsNP = true;
    c.CursDoc = 90;
    c.CurrencyCode = "USD";
    TRowKartViewSettings s = rowKartViewSettings();
    s.Move.UseCena2 = true;
    s.Move.EditCena1 = s.Move.EditCena2 = true;
    // Everything that shows money is switched on and seen first. Only ShowSumma changes after
    // that, so the second view proves that this one right hides the controls and also takes them
    // out of the tab order.
    const TRowKartView shown = RowKartView(c, s);
    EXPECT_TRUE(shown.CenaShown && shown.SumShown && shown.CurrencyShown && shown.NPShown && shown.Cena_RShown);
    EXPECT_EQ(shown.CurrencyCenaCaption, "Цена в USD");
    EXPECT_EQ(shown.CurrencySumCaption, "Сумма в USD");
    c.ShowSumma = false;
    const TRowKartView hidden = RowKartView(c, s);
    EXPECT_FALSE(hidden.CenaShown || hidden.SumShown || hidden.CurrencyShown || hidden.NPShown || hidden.Cena_RShown);
    for (const char* money : {"edtCena", "edtSumma", "edtCurrencyCena", "edtCurrencySum", "edtCena_all", "edtNacenka"})
        EXPECT_EQ(rowKartTabPlace(hidden, money), hidden.TabOrder.size()) << money;
}

TEST(RowKartView, PriceRoundingSetsDecimalsAndLengths) {
    TRowKartViewSettings s = rowKartViewSettings();
    s.Move.CenaRound = 4;
    s.Move.CenaRound2 = 3;
    const TRowKartView v = RowKartView(rowKartViewItem(), s);
    // The length grows with the decimals: 4 give 15, 3 give 14 and 2 give 13, so the room left of
    // the decimal point stays the same.
    EXPECT_EQ(v.CenaDecimals, 4);
    EXPECT_EQ(v.CenaLength, 15);
    EXPECT_EQ(v.Cena2Decimals, 3);
    EXPECT_EQ(v.Cena2Length, 14);
    EXPECT_EQ(v.SumDecimals, 2);
    EXPECT_EQ(v.SumLength, 13);
}

TEST(RowKartView, TheSettingsDecideWhetherPriceOrPacksComeFirst) {
    TRowKartViewSettings s = rowKartViewSettings();
    s.Move.EditCena1 = true;
    TRowKartViewContext c = rowKartViewItem();
    c.NewRow = true;
    const TRowKartView plain = RowKartView(c, s);
    // By default packs come first, then units, then the price, and a new row starts at the goods
    // panel.
    EXPECT_LT(rowKartTabPlace(plain, "edtKolLarge"), rowKartTabPlace(plain, "edtKol"));
    EXPECT_LT(rowKartTabPlace(plain, "edtKol"), rowKartTabPlace(plain, "edtCena"));
    EXPECT_EQ(plain.TabOrder.front(), "pnlLabel");
    EXPECT_EQ(plain.Focus, RowKartStartFocus::Goods);
    // The two settings are changed together: one moves the price ahead of the quantities, the
    // other puts units ahead of packs.
    s.CenaIsFirstInDocKart = true;
    s.KolLargeIsFirstInDocKart = false;
    const TRowKartView cenaFirst = RowKartView(c, s);
    EXPECT_TRUE(cenaFirst.CenaFirst);
    EXPECT_LT(rowKartTabPlace(cenaFirst, "edtCena"), rowKartTabPlace(cenaFirst, "edtKol"));
    EXPECT_LT(rowKartTabPlace(cenaFirst, "edtKol"), rowKartTabPlace(cenaFirst, "edtKolLarge"));
    // Rows not to be changed by quantity: neither goods nor quantity take the focus.
    c.KolEditedByRow = false;
    const TRowKartView locked = RowKartView(c, s);
    EXPECT_FALSE(locked.GoodsEnabled);
    EXPECT_EQ(locked.Focus, RowKartStartFocus::AfterGoods);
    EXPECT_EQ(rowKartTabPlace(locked, "edtKol"), locked.TabOrder.size());
}

} // namespace
