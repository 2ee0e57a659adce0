#pragma once

// `TfrmPriceEdit`: the card in which the prices of one goods item in one
// group of objects of accounting are set. A group that prices by the price
// list's columns shows one line per column (its name, the markup against
// the last purchase price, the price and the stored price in parentheses);
// a group kept at the accounting price shows the single line "Цена учетная".
// Leaving a price shows its markup and recomputes the later columns whose
// formulas use it; leaving a markup gives the price. OK writes the changed
// prices through the goods service.
//
//   auto card = makeForm<TfrmPriceEdit>(nullptr);
//   card->Shop = &shop; card->IdLabel = 12; card->IdShop = 1;
//   if (card->showModal() == mr::Ok) ...   // the prices are written

#include "platform/value/Currency.h"
#include "prices/DocPriceCalc.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <map>
#include <string_view>
#include <string>
#include <vector>

class TShop;

class TfrmPriceEdit : public TFormKart {
public:
    explicit TfrmPriceEdit(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmPriceEdit"; }

    // What the caller gives before showing.
    TShop* Shop = nullptr;
    int IdLabel = 0;
    int IdShop = 0;

    qx::ui::Label* lblLastCena = nullptr;
    qx::ui::CheckBox *chbNacenka = nullptr, *chbCena = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // The accounting price (0) or the price-list columns (1..N).
    bool AccountingMode() const { return accounting_; }
    // The edits of a line; null when the card has no such line.
    TEditNumber* PriceEdit(int N) const;
    TEditNumber* MarkupEdit(int N) const;

    void FormShow();
    // Leaving the price of column N: its markup, then the later columns.
    void OnExitCena(int N);
    // Leaving the markup of column N: the price it gives.
    void OnExitNacenka(int N);
    // Writes the changed prices; the card closes with OK.
    void BtnOkClick();
    // Called with the name of a step of OK ("prices compared": the stored
    // prices read and held, nothing written yet); empty in the program, the
    // tests use it to meet OK half-way.
    std::function<void(std::string_view Step)> StepProbe;

private:
    void buildLines();
    // A key typed into an edit whose value OK would not take: refused with
    // the reason.
    void refuseTyped(TEditNumber* e, int N, bool Markup, char32_t& ch);
    // The accounting price's markup over the last purchase price.
    Currency markupOf(Currency Value) const;
    // The price columns' prices and markups into their edits.
    void showColumns();
    // "Наценка": the markups editable or read-only (at every showing too);
    // "Цена": the prices, when clicked.
    void applyChecks();
    void applyPriceCheck();
    TShop& shop() const;

    int builtFor_ = -1;
    bool accounting_ = false;
    int columns_ = 0;
    // Last purchase price and its currency.
    Currency lastPrice_;
    int lastCurrency_ = 0;
    // The accounting price as last left.
    std::map<int, Currency> values_;
    // The price columns' arithmetic, the same as the price-change document's
    // row editor: markups, prices from markups, later columns following
    // their formulas.
    TDocPriceCalc calc_;
    // The stored prices the card showed: OK writes a column only while the
    // stored price is still this one.
    std::map<int, Currency> shown_;
    // What the card showed (a pending price of a price-change document where
    // there is one): OK writes the columns changed from it.
    std::map<int, Currency> displayed_;
    std::vector<qx::ui::Control*> lines_;
};

// The price list's "Изменить цену" (Enter): the card for the item and
// group; true when it closed with OK (and so wrote what changed).
bool EditItemPrices(TShop& Shop, int IdShop, int IdLabel, const std::string& Caption);
