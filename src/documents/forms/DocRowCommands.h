#pragma once

// The rules of the document form's row commands that need no window: which
// command a row's state refuses and with what text, the goods categories a
// document allows, and the last-purchase-price line of the rows page.
//
//   TDocRowCommandState s; s.HasGoods = true; s.KolEditedByRow = false;
//   DocRowCommandRefusal(DocRowCommand::Insert, s).Text
//   // "Запрещено менять количество по строкам в документе"

#include <optional>
#include <string>
#include <vector>

enum class DocRowCommand { Insert, Copy, Edit, Delete, DeleteMarked };

struct TDocRowCommandState {
    // The current row has a goods item.
    bool HasGoods = false;
    // Goods or prices come from the contract (packet input only).
    bool FromContract = false;
    bool LetDocChange = true;
    bool KolEditedByRow = true;
    bool SummaEditedByRow = true;
    bool CanDeleteRow = true;
    // Of the current row: shipped against it, returned of it, its unit.
    double KolInvoiceOut = 0, KolBack = 0;
    std::string Ed;
};

struct TDocRowRefusal {
    bool Refused = false;
    // The text to show (empty: refused silently); Info: an information box,
    // else a warning.
    std::string Text;
    bool Info = false;
};

// The first test of the command's order that fails; none: the command goes
// on (for a deletion, to its question).
TDocRowRefusal DocRowCommandRefusal(DocRowCommand Command, const TDocRowCommandState& State);

// The goods categories a document allows, each followed by ",": the
// section's categories (or, without any, the shop's) kept only where the
// counterparty lists them too (when it lists any). Lists are ids separated
// by ";" or "," with blanks ignored; anything not an id is dropped.
std::string AllowedLabelCategories(const std::string& Section, const std::string& Counterparty,
                                   const std::string& Shop);

// The last-purchase-price line of a row: "Цена последнего прихода: 80 руб
// (25%)"; the percent (price - last) / last x 100 to two decimals, "?" when
// the last price is not above 0 or in another currency; Red when the price
// is below the last one.
struct TLastPurchaseLine {
    std::string Text;
    bool Red = false;
};
TLastPurchaseLine LastPurchaseLine(double Cena, double LastCena, const std::string& CurrencyCode,
                                   bool SameCurrency);

// One row as the merge of rows of one goods item sees it.
struct TUnionRow {
    int IdRow = 0, IdLabel = 0, IdLabelByBatch = 0;
    double Kol = 0;
    double Cena = 0, Cena_R = 0, CenaPrice = 0, Skidka = 0, NDS = 0, NP = 0;
    double Summa = 0;
    // An order, return or based-on link; something shipped or returned.
    bool Linked = false, Moved = false;
};

struct TUnionGroup {
    // The row that takes the others, and the rows it takes.
    int IdRow = 0;
    std::vector<int> Merged;
    double Kol = 0, Summa = 0;
};

// Rows of one goods item with the same batch card and prices, not linked and
// with nothing shipped or returned, fold into the first of them in the
// given order. A row folds only when the first row's sum at the new
// quantity is exactly the sums added, so the merge never changes money.
std::vector<TUnionGroup> UnionRowGroups(const std::vector<TUnionRow>& Rows);
