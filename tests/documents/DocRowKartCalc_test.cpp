/*
 * Checks the arithmetic behind the row card: the first and second price, the recalculation after
 * an edit, the stock text and the checks made before a row is accepted. Everything runs on plain
 * structs, with catalogue lookups, rounding and currency conversion passed in as functions, so a
 * test can replace each of them with a small lambda. A recalculation is told which field the user
 * changed, and that sender decides which values are sources and which are derived. The acceptance
 * checks return the number of the refusing check, its message and the control to focus, or 0 when
 * the row passes.
 */
#include "documents/forms/DocRowKartCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

using RowKartFields = std::map<std::string, double>;

// The returned function owns the moved map, so it stays valid after the temporary passed in is
// gone. Names are matched exactly, including case. A column that is absent gives nullopt and not
// 0, which lets the price rules tell a missing column from a price of zero.
RowKartCatalogField rowKartCatalog(RowKartFields f) {
    return [f = std::move(f)](const std::string& name) -> std::optional<double> {
        auto it = f.find(name);
        if (it == f.end()) return std::nullopt;
        return it->second;
    };
}

// Reports currency 0 for whatever column number it is asked about, for the tests in which the
// price column carries no currency.
const auto rowKartNoCurrency = [](int) { return 0; };

// Filled tells that some rule supplied the price, even if that price is 0; warned expects a
// non-empty warning text, whose wording is not compared.
struct RowKartPriceCase {
    const char* name;
    TRowKartPriceRules rules;
    RowKartFields catalog;
    double expected;
    bool filled;
    bool warned;
};

TEST(RowKartPrices, FirstPriceFollowsTheKindOfMovement) {
    TRowKartPriceRules discount;
    discount.UseSkidka = 2;
    discount.TypeCena1 = 3;
    discount.DiscountNPrice = 2;
    discount.DiscountPercent = 10;
    discount.NPrice = 5;
    // Only the column number differs from the discount rules, so the lookup asks for a column 4
    // that the catalogue does not hold. The price is then 0 but still counts as filled, and a
    // warning is given.
    TRowKartPriceRules missingColumn = discount;
    missingColumn.DiscountNPrice = 4;
    TRowKartPriceRules npInCena;
    npInCena.FieldCenaInDoc = "CENA_R";
    npInCena.NPInCena = true;
    npInCena.ChangeCenaIfOutNP = true;
    npInCena.ItemNP = 20;
    // The next two rule sets build on the previous one by copy: showing the tax panel switches off
    // the tax deduction, and the contract price then wins over the price column that is still set.
    TRowKartPriceRules npShown = npInCena;
    npShown.NPShown = true;
    TRowKartPriceRules contract = npShown;
    contract.IsCenaFromContract = true;
    contract.ContractCena = 77;
    TRowKartPriceRules price1;
    price1.FieldCenaInDoc = "CenaPrice2";
    price1.HasPrice1Field = true;
    price1.Price1FieldValue = 55;
    TRowKartPriceRules column;
    column.FieldCenaInDoc = "CenaPrice2";
    TRowKartPriceRules none;
    // Worked values: 100 less 10% is 90; 120 with 20% tax inside is 120 / 1.2 = 100; with the tax
    // panel shown the 120 stays whole. Price1FieldValue 55 goes before the document's own column
    // holding 100.
    const RowKartPriceCase cases[] = {
        {"discount column 2 at 10 %", discount, {{"CenaPrice2", 100}}, 90, true, false},
        {"discount column missing", missingColumn, {{"CenaPrice2", 100}}, 0, true, true},
        {"sales tax taken out of the price", npInCena, {{"CENA_R", 120}}, 100, true, false},
        {"sales tax kept with its panel shown", npShown, {{"CENA_R", 120}}, 120, true, false},
        {"contract price", contract, {{"CENA_R", 120}}, 77, true, false},
        {"PRICE1FIELDNAME value", price1, {{"CenaPrice2", 100}}, 55, true, false},
        {"document's price column", column, {{"CenaPrice2", 100}}, 100, true, false},
        {"no rule keeps the typed price", none, {{"Cena_R", 100}}, 12.5, false, false},
    };
    for (const RowKartPriceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The 12.5 is the price already typed in the card. It comes back unchanged only in the
        // last case, where no rule names a price, even though the catalogue there has a Cena_R.
        const TRowKartFirstPrice p =
            RowKartFirstPrice(c.rules, rowKartCatalog(c.catalog), 12.5, 0, nullptr, nullptr, rowKartNoCurrency);
        EXPECT_DOUBLE_EQ(p.Price, c.expected);
        EXPECT_EQ(p.Filled, c.filled);
        EXPECT_EQ(!p.Warning.empty(), c.warned) << p.Warning;
    }
}

TEST(RowKartPrices, PriceColumnCurrencyAndRoundingSchemes) {
    TRowKartPriceRules r;
    r.FieldCenaInDoc = "CENAPRICE3";
    // The column number 3 is taken from the end of the field name and handed to the currency
    // function, which answers 7. The rounding function passed in is applied to the price: 10.123
    // becomes 10.1.
    const TRowKartFirstPrice p = RowKartFirstPrice(
        r, rowKartCatalog({{"CENAPRICE3", 10.123}}), 0, 0, nullptr, [](double v) { return std::round(v * 10) / 10; },
        [](int n) { return n == 3 ? 7 : 0; });
    EXPECT_EQ(p.IdCurrency, 7);
    EXPECT_DOUBLE_EQ(p.Price, 10.1);
    r.FieldCenaInDoc = "LASTCENA_P";
    // For LASTCENA_P the currency is not looked up by column number: the result is the 4 passed as
    // an argument, although the lookup function would answer 0.
    EXPECT_EQ(RowKartFirstPrice(r, rowKartCatalog({{"LASTCENA_P", 5}}), 0, 4, nullptr, nullptr, rowKartNoCurrency)
                  .IdCurrency,
              4);
}

TEST(RowKartPrices, SecondPriceByType) {
    const RowKartCatalogField cat = rowKartCatalog({{"Cena_R", 125}, {"CenaPrice1", 200}, {"CenaPrice3", 300}});
    struct SecondCase {
        int type;
        double expected;
    };
    // Type 0 takes Cena_R, type 1 the last purchase price and type 2 the row's own RowCenaR. Types
    // 3 and 4 take a numbered column less 10%: column 3 gives 300 * 0.9 = 270, and the partner's
    // column 1 gives 200 * 0.9 = 180.
    for (const SecondCase c : {SecondCase{0, 125}, SecondCase{1, 81}, SecondCase{3, 270}, SecondCase{4, 180},
                               SecondCase{5, 0}, SecondCase{2, 44}}) {
        SCOPED_TRACE(c.type);
        TRowKartSecondRules r;
        r.TypeCena2New = c.type;
        r.LastPurchasePrice = 81;
        r.NPriceCena2 = 3;
        r.KontrNPrice = 1;
        r.ApplyDiscountAllCena = true;
        r.DiscountPercent = 10;
        r.ItemNacenka = 20;
        r.RowCenaR = 44;
        const TRowKartSecondPrice p = RowKartSecondPrice(r, cat, nullptr);
        EXPECT_DOUBLE_EQ(p.Cena_all, c.expected);
        // Type 5 works by markup: it leaves the second price at 0 and is the only type here that
        // returns a markup, from which the price can be worked out later.
        EXPECT_EQ(p.Nacenka.has_value(), c.type == 5);
    }
}

TEST(RowKartRecalc, CorridorPacksSumsAndSalesTax) {
    // The corridor allows a markup from 10 to 30 percent, with 20 as the item's standard markup.
    // The catalogue price is used while it falls inside the corridor; outside it, the standard
    // markup sets the second price.
    TRowKartRules corridor;
    corridor.TypeCena2New = 5;
    corridor.ItemNacenka = 20;
    corridor.ItemNacenka1 = 10;
    corridor.ItemNacenka2 = 30;
    corridor.ItemCenaR = 125;
    corridor.SecondPriceShown = true;
    corridor.MarkupShown = true;
    TRowKartEdits e;
    e.Kol = 2;
    e.Cena = 100;
    TRowKartResult x = RecalcRowKart(e, corridor, RowKartSender::Cena, true);
    // 125 over a first price of 100 is a markup of 25%, inside the corridor, so the catalogue
    // price stands. For 2 units the second sum is 250 and the markup sum 250 - 200 = 50.
    EXPECT_DOUBLE_EQ(x.Edits.Cena_all, 125);
    EXPECT_DOUBLE_EQ(x.Edits.Nacenka, 25);
    EXPECT_DOUBLE_EQ(x.Edits.Summa_all, 250);
    EXPECT_DOUBLE_EQ(x.Edits.Summa_nac, 50);
    e.Cena = 80;
    x = RecalcRowKart(e, corridor, RowKartSender::Cena, true);
    // Over 80 the catalogue price would mean 56.25%, above the limit of 30, so the price becomes
    // 80 * 1.2 = 96.
    EXPECT_DOUBLE_EQ(x.Edits.Cena_all, 96);
    EXPECT_DOUBLE_EQ(x.Edits.Summa, 160);
    // An unchanged edit moves nothing.
    e.Cena_all = 0;
    // The last argument says whether the field really changed. With false the zero put in by hand
    // survives, where a recalculation would have set 96 again.
    EXPECT_DOUBLE_EQ(RecalcRowKart(e, corridor, RowKartSender::Cena, false).Edits.Cena_all, 0);

    TRowKartRules packs;
    packs.LargeKoef = 10;
    packs.AutoMakeLarge = true;
    packs.KolFree = 1e15;
    packs.Ed = "шт";
    TRowKartEdits k;
    k.Kol = 25;
    k.Cena = 2;
    // With AutoMakeLarge the 25 units are split into 2 packs of 10 and 5 loose ones. Text and sum
    // still use the whole quantity: 25 units at 2 give 50.
    x = RecalcRowKart(k, packs, RowKartSender::Kol, true);
    EXPECT_DOUBLE_EQ(x.Edits.KolLarge, 2);
    EXPECT_DOUBLE_EQ(x.Edits.Kol, 5);
    EXPECT_EQ(x.KolText, "25 шт");
    EXPECT_DOUBLE_EQ(x.Edits.Summa, 50);
    packs.Outgoing = true;
    packs.RedKolForbidden = true;
    packs.KolFree = 20;
    // An outgoing row that asks for 25 with 20 free, where going below stock is forbidden, is not
    // split into packs: the typed 25 stays as it is.
    x = RecalcRowKart(k, packs, RowKartSender::Kol, true);
    EXPECT_DOUBLE_EQ(x.Edits.KolLarge, 0);
    EXPECT_DOUBLE_EQ(x.Edits.Kol, 25);

    TRowKartRules tax;
    TRowKartEdits t;
    t.Kol = 1;
    t.Cena = 120;
    t.NP = 20;
    // Tax inside the price is taken out of the sum: 120 * 20 / 120 = 20, and the total stays 120.
    // Tax on top is added: 120 * 0.2 = 24, giving 144.
    tax.NPInCena = true;
    x = RecalcRowKart(t, tax, RowKartSender::NP, true);
    EXPECT_DOUBLE_EQ(x.Edits.SummaNP, 20);
    EXPECT_DOUBLE_EQ(x.Edits.SummaWithNP, 120);
    tax.NPInCena = false;
    x = RecalcRowKart(t, tax, RowKartSender::NP, true);
    EXPECT_DOUBLE_EQ(x.Edits.SummaNP, 24);
    EXPECT_DOUBLE_EQ(x.Edits.SummaWithNP, 144);
    // With no second price set up, a tax edit must leave both the markup and the second price at
    // 0.
    EXPECT_DOUBLE_EQ(x.Edits.Nacenka + x.Edits.Cena_all, 0);
}

TEST(RowKartRecalc, CurrencyLinksFollowTheSender) {
    TRowKartRules r;
    r.CursDoc = 2;
    // Both conversions use the factor 2 so that each direction can be followed by hand: a currency
    // price of 5 is 10 in the base currency, and 4 units make 40 there and 20 in the currency.
    r.ToBaseSum = [](double v) { return v * 2; };
    r.ToCurrencySum = [](double v) { return v / 2; };
    TRowKartEdits e;
    e.Kol = 4;
    e.CurrencyCena = 5;
    TRowKartResult x = RecalcRowKart(e, r, RowKartSender::CurrencyCena, true);
    EXPECT_DOUBLE_EQ(x.Edits.Cena, 10);
    EXPECT_DOUBLE_EQ(x.Edits.Summa, 40);
    EXPECT_DOUBLE_EQ(x.Edits.CurrencySum, 20);
    // The second step goes on from the first result, so the old prices are still in the fields.
    // With Summa as the sender they must give way: 100 / 4 = 25, then 12.5 and 50 in the currency.
    // Had the price been the source, the typed sum would fall back to 40.
    e = x.Edits;
    e.Summa = 100;
    x = RecalcRowKart(e, r, RowKartSender::Summa, true);
    EXPECT_DOUBLE_EQ(x.Edits.Cena, 25);
    EXPECT_DOUBLE_EQ(x.Edits.CurrencyCena, 12.5);
    EXPECT_DOUBLE_EQ(x.Edits.CurrencySum, 50);
}

TEST(RowKartStock, LineAndFreePacks) {
    // The 17 free units in packs of 5 are shown as 3 packs and 2 units. A free quantity of 1e15
    // gives no stock line, and a pack size of 0 gives no pack text.
    const TRowKartStock s = RowKartStockText(30, 4, 9, 17, 5, "уп", "шт");
    EXPECT_EQ(s.Line, "Текущее количество: 30. Резерв: 4. Выписано на др. рабочих станциях: 9. "
                      "Свободно для выписки: 17. ");
    EXPECT_EQ(s.FreePacks, "(уп: 3 / шт: 2)");
    EXPECT_EQ(RowKartStockText(30, 0, 0, 1e15, 5, "уп", "шт").Line, "");
    EXPECT_EQ(RowKartStockText(3, 0, 0, 3, 0, "", "шт").FreePacks, "");
    // The list is searched with its commas around the number, so 7 is not found inside 17.
    EXPECT_TRUE(RowKartCategoryListed(",3,17,", 17));
    EXPECT_FALSE(RowKartCategoryListed(",3,17,", 7));
}

// A row that passes every check: an edited row of 2 raised to 3.
TRowKartCheckInput rowKartPassing() {
    TRowKartCheckInput in;
    // Quantity, old quantity and prices are chosen to agree with each other: raising 2 to 3 needs
    // no right to lower, and the price equals the old one, so the returned-row check on prices has
    // nothing to object to. Each case then breaks one thing.
    in.Q = 3;
    in.RowKol = 2;
    in.OldRowKol = 2;
    in.GoodsChosen = true;
    in.CategoryFilter = "2,5";
    in.MoveName = "Продажа";
    in.Cena = in.OldRowCena = 12.5;
    in.Cena_all = 15;
    in.KolFree = 100;
    in.Ed = "шт";
    return in;
}

// Number is the check that refused, with 0 for a row that passes. Focus names the control the user
// is sent to, or None where no edit could cure the refusal.
TEST(RowKartChecks, EachCheckRefusesWithItsMessageAndFocus) {
    struct CheckCase {
        const char* name;
        std::function<void(TRowKartCheckInput&)> set;
        int number;
        const char* message;
        RowKartFocus focus;
    };
    // Returnable quantities are compared to three decimals: 2.0001 and 2.0004 both count as 2.000
    // and pass, while 2.001 is more than 2.000 and is refused. Check 1 also refuses an unchanged
    // quantity when the right is missing; only a raised one passes.
    const CheckCase cases[] = {
        {"unchanged without the right to lower", [](auto& i) { i.Q = 2; i.CanDeleteRow = false; }, 1,
         "Запрещено уменьшать количество и удалять строки в документе", RowKartFocus::Kol},
        {"raised without the right to lower", [](auto& i) { i.CanDeleteRow = false; }, 0, "", RowKartFocus::None},
        {"no goods", [](auto& i) { i.GoodsChosen = false; }, 2,
         "Код ТМЦ должен быть выбран из справочника\r\r\r(Условие фильтра по категориям:2,5)", RowKartFocus::Goods},
        {"goods twice", [](auto& i) { i.LabelNotUnique = true; }, 3,
         "По виду движения <Продажа> стоит настройка <Товар в документе можно вводить не более одного раза>. ",
         RowKartFocus::None},
        {"no batch", [](auto& i) { i.BatchMissing = true; }, 4, "Код партии должен быть выбран из справочника",
         RowKartFocus::Batch},
        {"blocked", [](auto& i) { i.Blocked = true; }, 5, "Товар заблокирован для выписки в документах",
         RowKartFocus::None},
        {"return without a document", [](auto& i) { i.BackOnlyByDoc = i.NewRow = true; }, 6,
         "Разрешен возврат только с привязкой к документам (режим вызывается по клавише <Ctrl+B>, <Shift+Ins>)",
         RowKartFocus::Cancel},
        {"new row of 0", [](auto& i) { i.NewRow = true; i.Q = 0; }, 7, "Укажите количество", RowKartFocus::Kol},
        {"below the returned", [](auto& i) { i.KolBack = 3; i.Q = 2; }, 8,
         "По данной позиции прошел возврат. Количество не может быть меньше 3", RowKartFocus::Kol},
        {"returnable 2.0004 vs 2.0001", [](auto& i) { i.MaxReturnKol = 2.0004; i.Q = 2.0001; }, 0, "",
         RowKartFocus::None},
        {"returnable 2.0004 vs 2.001", [](auto& i) { i.MaxReturnKol = 2.0004; i.Q = 2.001; }, 9,
         "Количество возвращено не может быть больше 2", RowKartFocus::Kol},
        {"returned row's price", [](auto& i) { i.KolBack = 1; i.Cena = 12.49; }, 10,
         "По данной позиции прошел возврат. Запрещено менять цену", RowKartFocus::Cena},
        {"returned row, 12.50 is 12.500", [](auto& i) { i.KolBack = 1; i.Cena = 12.500; }, 0, "", RowKartFocus::None},
        {"zero first price", [](auto& i) { i.RestrictZeroCena1 = true; i.Cena = 0; }, 11,
         "Установлен запрет на выписку товара с нулевой ценой", RowKartFocus::Cena},
        {"zero second price", [](auto& i) { i.RestrictZeroCena2 = true; i.Cena_all = 0; }, 11,
         "Установлен запрет на выписку товара с нулевой ценой", RowKartFocus::CenaAll},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRowKartCheckInput in = rowKartPassing();
        c.set(in);
        const TRowKartCheck r = RowKartChecks(in);
        EXPECT_EQ(r.Number, c.number);
        EXPECT_EQ(r.Message, c.message);
        EXPECT_EQ(r.Focus, c.focus);
    }
}

TEST(RowKartChecks, RedStockIsRefusedCutOrTolerated) {
    TRowKartCheckInput in = rowKartPassing();
    // Three switches act together: the row takes goods out, the stock is checked, and exceeding it
    // is forbidden. Without the last one the user only gets a notice, as the end of this test
    // shows.
    in.Outgoing = in.RedKolCheck = in.RedKolForbidden = true;
    in.NewRow = true;
    in.OldRowKol = in.RowKol = 0;
    in.Q = 10;
    in.KolFree = 7;
    TRowKartCheck r = RowKartChecks(in);
    EXPECT_EQ(r.Number, 12);
    EXPECT_EQ(r.Message, "Количество (10 шт) не может быть больше свободного для выписки количества (7 шт) ");
    in.ShowMessageInZeroKol = false;
    r = RowKartChecks(in);
    EXPECT_EQ(r.Number, 0);
    // With the message switched off, the row is not refused but cut to what is free, 10 down to 7,
    // and the result carries the new quantity.
    EXPECT_TRUE(r.Cut);
    EXPECT_DOUBLE_EQ(r.Kol, 7);
    EXPECT_DOUBLE_EQ(r.KolLarge, 0);
    in.LargeKoef = 5;
    in.KolLargeShown = true;
    r = RowKartChecks(in);
    // When packs are shown the cut quantity is split again: 7 is 1 pack of 5 and 2 units.
    EXPECT_DOUBLE_EQ(r.KolLarge, 1);
    EXPECT_DOUBLE_EQ(r.Kol, 2);
    // Nothing free and nothing before: refused all the same.
    in.KolFree = -1;
    EXPECT_EQ(RowKartChecks(in).Number, 12);
    // LETREDKOL 0.5: 7.5 passes, 7.6 does not.
    in = rowKartPassing();
    in.Outgoing = in.RedKolCheck = in.RedKolForbidden = true;
    in.KolFree = 7;
    in.LetRedKol = 0.5;
    in.Q = 7.5;
    EXPECT_EQ(RowKartChecks(in).Number, 0);
    in.Q = 7.6;
    EXPECT_EQ(RowKartChecks(in).Number, 12);
    // Setting 4: an edited row keeps or lowers its quantity above the free.
    in.LetRedKol = 0;
    in.OldRowKol = 9;
    in.Q = 8;
    in.KeepOrLowerAllowed = true;
    EXPECT_EQ(RowKartChecks(in).Number, 0);
    // A warning only: tells, writes.
    in = rowKartPassing();
    in.Outgoing = in.RedKolCheck = true;
    in.KolFree = 1;
    r = RowKartChecks(in);
    EXPECT_EQ(r.Number, 0);
    EXPECT_EQ(r.Notice, "Внимание!!! Количество (3 шт) больше текущего остатка (1 шт) ");
}

} // namespace
