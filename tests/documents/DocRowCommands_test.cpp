/*
 * Checks the rules that decide whether a row command of a document may run, which goods categories
 * are allowed, how the last purchase price is worded and which rows of one item may be folded
 * together. The tests pass plain state structs to free functions and compare the returned values,
 * so no form or database takes part. Order matters in the refusal tests: several cases break more
 * than one rule at once, and the expected text shows which rule is asked first.
 */
#include "documents/forms/DocRowCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// An empty Text with Refused set is a silent refusal: the command does not run and there is no
// message to show. Info marks the refusals that explain a situation, such as goods already shipped
// or returned, as opposed to a missing right.
TEST(DocRowCommandRules, TheFirstFailingTestRefusesInTheCommandsOrder) {
    using C = DocRowCommand;
    struct RefusalCase {
        const char* name;
        C command;
        std::function<void(TDocRowCommandState&)> set;
        bool refused;
        const char* text;
        bool info;
    };
    const char* kol = "Запрещено менять количество по строкам в документе";
    const char* summa = "Запрещено менять cумму по строкам в документе";
    // Cases that break two rules pin the order. For Insert the contract comes before the quantity
    // rule, the register flag before the quantity rule, and quantities before sums. Copy asks for
    // goods before the contract. Delete asks the right, then the register, then shipped, then
    // returned goods.
    const RefusalCase cases[] = {
        {"insert allowed", C::Insert, [](auto&) {}, false, "", false},
        {"insert from contract", C::Insert, [](auto& s) { s.FromContract = true; s.KolEditedByRow = false; }, true,
         "Товар по договору вводится только в режиме пакетного ввода", true},
        {"insert, register down", C::Insert, [](auto& s) { s.LetDocChange = false; s.KolEditedByRow = false; }, true,
         "", false},
        {"insert without quantities even with sums off", C::Insert,
         [](auto& s) { s.KolEditedByRow = false; s.SummaEditedByRow = false; }, true, kol, false},
        {"insert without sums", C::Insert, [](auto& s) { s.SummaEditedByRow = false; }, true, summa, false},
        {"copy of a row without goods", C::Copy, [](auto& s) { s.HasGoods = false; s.FromContract = true; }, true, "",
         false},
        {"copy as insert", C::Copy, [](auto& s) { s.KolEditedByRow = false; }, true, kol, false},
        {"edit without goods", C::Edit, [](auto& s) { s.HasGoods = false; }, true, "", false},
        {"edit allowed without quantities", C::Edit, [](auto& s) { s.KolEditedByRow = false; }, false, "", false},
        {"delete asks the right first", C::Delete,
         [](auto& s) { s.CanDeleteRow = false; s.KolEditedByRow = false; s.LetDocChange = false; }, true,
         "Запрещено удалять строки в документе", false},
        {"delete, register down", C::Delete, [](auto& s) { s.LetDocChange = false; s.KolBack = 1; }, true, "", false},
        {"delete shipped", C::Delete, [](auto& s) { s.KolInvoiceOut = 2; s.KolBack = 1; }, true,
         "По данной позиции прошла отгрузка (2 шт). Любые изменения запрещены", true},
        {"delete returned", C::Delete, [](auto& s) { s.KolBack = 1.5; }, true,
         "По данной позиции оформлен возврат (1.5 шт). Любые изменения запрещены", true},
        {"delete marked ignores the current row", C::DeleteMarked,
         [](auto& s) { s.HasGoods = false; s.KolBack = 1; }, false, "", false},
        {"delete marked without sums", C::DeleteMarked, [](auto& s) { s.SummaEditedByRow = false; }, true, summa,
         false},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDocRowCommandState s;
        // Each case starts from a fresh state with goods chosen, and its lambda then breaks only
        // what it names. The unit is needed because the shipped and returned texts print it after
        // the quantity.
        s.HasGoods = true;
        s.Ed = "шт";
        c.set(s);
        const TDocRowRefusal r = DocRowCommandRefusal(c.command, s);
        EXPECT_EQ(r.Refused, c.refused);
        EXPECT_EQ(r.Text, c.text);
        EXPECT_EQ(r.Info, c.info);
    }
}

TEST(DocRowCommandRules, CategoriesAndTheLastPurchasePrice) {
    // The first two lists are intersected: 1, 2, 5 against 2, 5, 7 leaves 2 and 5. The third list
    // counts only when the first is empty, and an entry that is not a number is dropped. A
    // non-empty result ends in a comma.
    EXPECT_EQ(AllowedLabelCategories("1;2; 5", "2,5,7", ""), "2,5,");
    EXPECT_EQ(AllowedLabelCategories("", "", "4;x;9"), "4,9,");
    EXPECT_EQ(AllowedLabelCategories("3", "", "4"), "3,");
    EXPECT_EQ(AllowedLabelCategories("", "", ""), "");
    // The percentage is the markup of the new price over the last purchase: (100 - 80) / 80 = 25%,
    // and (100 - 120) / 120 = -16.67%, which turns the line red. A purchase price of 0 gives a
    // question mark instead of a division.
    TLastPurchaseLine l = LastPurchaseLine(100, 80, "руб", true);
    EXPECT_EQ(l.Text, "Цена последнего прихода: 80.00 руб (25%)");
    EXPECT_FALSE(l.Red);
    l = LastPurchaseLine(100, 120, "руб", true);
    EXPECT_EQ(l.Text, "Цена последнего прихода: 120.00 руб (-16.67%)");
    EXPECT_TRUE(l.Red);
    EXPECT_EQ(LastPurchaseLine(100, 0, "руб", true).Text, "Цена последнего прихода: 0.00 руб (?%)");
    EXPECT_EQ(LastPurchaseLine(100, 80, "USD", false).Text, "Цена последнего прихода: 80.00 USD (?%)");
}

TEST(DocRowCommandRules, RowsOfOneItemFoldOnlyWithTheSamePricesAndNothingMoved) {
    auto row = [](int id, int label, double kol, double cena) {
        TUnionRow r;
        r.IdRow = id;
        r.IdLabel = label;
        r.Kol = kol;
        r.Cena = cena;
        r.Summa = kol * cena;
        return r;
    };
    // Only rows 1 and 2 can fold: 2 + 3 = 5 at price 10. Row 3 has another price and row 4 another
    // item, while rows 5 to 7 match on both and are kept apart by one flag or discount each.
    std::vector<TUnionRow> rows = {row(1, 100, 2, 10), row(2, 100, 3, 10), row(3, 100, 1, 12), row(4, 101, 1, 5),
                                   row(5, 100, 4, 10), row(6, 100, 1, 10), row(7, 100, 1, 10)};
    rows[4].Moved = true;   // shipped against
    rows[5].Linked = true;  // from an order
    rows[6].Skidka = 5;     // another discount
    std::vector<TUnionGroup> g = UnionRowGroups(rows);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].IdRow, 1);
    EXPECT_EQ(g[0].Merged, std::vector<int>{2});
    EXPECT_DOUBLE_EQ(g[0].Kol, 5);
    // A fold that would round the sum differently is left alone.
    std::vector<TUnionRow> thirds = {row(1, 100, 1, 0.335), row(2, 100, 1, 0.335)};
    // Each row's 0.335 is stored as 0.34, together 0.68, while a folded row of 2 would come to
    // 0.67.
    thirds[0].Summa = thirds[1].Summa = 0.34;
    EXPECT_TRUE(UnionRowGroups(thirds).empty());
}

} // namespace
