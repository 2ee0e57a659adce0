#pragma once

// Choosers of the price a document row takes: the accounting price
// ("CENA_R", kind 0), the price of the last receipt ("LASTCENA_P", kind 1)
// or a column of the current price list ("CENAPRICE" + n, kind n + 2).
//
//   TcsComboBoxCenaList* cb = form->add<TcsComboBoxCenaList>("cbCena");
//   cb->ShowPrices = 1;
//   cb->AllowedKinds = ",CENA_R,CENAPRICE2,";   // empty: no restriction
//   cb->FillItems();
//   cb->SetCenaKind(doc.CenaKind);  ...  doc.CenaKind = cb->GetCenaKind();

#include "ui/base/csMaskEdit.h"

#include <functional>
#include <string>
#include <vector>

// The names of the price columns of the current price list; with IdShop
// above 0 that group's price list is made current first. The business
// object installs it; without one there are no price columns.
using PriceColumnNamesSource = std::function<std::vector<std::string>(int IdShop)>;
PriceColumnNamesSource SetPriceColumnNamesSource(PriceColumnNamesSource Source);
std::vector<std::string> PriceColumnNames(int IdShop);

// The kind number of a price code: CENA_R 0, LASTCENA_P 1, CENAPRICE<n>
// n + 2 (a number that does not read gives 2), anything else 2.
int CenaKindOfCode(const std::string& Code);
// The code of a kind number: "" for none (below 0 and 2).
std::string CodeOfCenaKind(int Kind);

class TcsComboBoxCenaList : public TqxCombobox {
public:
    explicit TcsComboBoxCenaList(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsComboBoxCenaList"; }

    // Item i has code Codes[i].
    std::vector<std::string> Codes;
    int ShowPrices = 0;
    bool ShowLastCena = false;
    // A comma list with commas at both ends; empty means every kind.
    std::string AllowedKinds;
    // The group whose price list names the columns; 0 keeps the current list.
    int IdShop = 0;

    // Appends the kinds to the items and codes.
    void FillItems();
    int GetCenaKind() const;
    void SetCenaKind(int Kind);
    // Empty when the index is outside the list.
    std::string GetItemCode(int Index) const;

private:
    void addKind(const std::string& Caption, const std::string& Code);
};

// The toolbar combo of price kinds: a code list beside the items, and
// browsing of the items with Up/Down and the mouse wheel while the list is
// closed, taken over by Enter or Tab.
class TdxBarComboCenaList : public qx::ui::ComboBox {
public:
    explicit TdxBarComboCenaList(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TdxBarComboCenaList"; }

    std::vector<std::string> Codes;
    // The item browsed to; -1 when none.
    int BrowsedIndex() const { return browsed_; }

    // Keys of the combo before its own handling; true when the key was
    // used up. Only when the combo is not read-only.
    bool KeyMessage(qx::ui::KeyCode Key, qx::ui::ShiftState Shift);
    // The wheel: towards the user (Delta < 0) one forward, away one back.
    void WheelMessage(int Delta);
    // Shows the browsed item's text, or the chosen item's.
    void UpdateText();

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    // Where the open list stands (the wheel scrolls it instead of browsing).
    int ListTopIndex = 0;

private:
    int browsed_ = -1;
};
