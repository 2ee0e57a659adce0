#pragma once

// TfrmLabelCalculationRowKart: one component of a production bill of
// materials: the goods item (offered from the components' categories), the
// warehouse section it is written off from (picked within an object of
// accounting of goods; empty: the production document's), and the quantity
// in pieces and, for goods kept in packs, packs. It edits the current row of
// the bill of materials' local table and posts it on OK.

#include "ui/base/FormKart.h"

#include <string>
#include <vector>

class TShop;
class TEditNumber;
class TShopLabelPanelCode;
class TShopCommonSprPanelCode;
namespace qx::db {
class DataSet;
}
namespace qx::ui {
class Button;
class ComboBox;
class Label;
} // namespace qx::ui

// The quantity the card stores: pieces plus packs of LargeKoef pieces.
double LabelCalculationTotal(double Pieces, double Packs, double LargeKoef);
// The decimals of the quantity fields: none for piece goods of a category
// that rounds quantities, else the category's decimals.
int LabelCalculationDecimals(int KolRound, bool PieceUnit);

class TfrmLabelCalculationRowKart : public TFormKart {
public:
    explicit TfrmLabelCalculationRowKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmLabelCalculationRowKart"; }

    TShop* Shop = nullptr;
    // The row edited (in edit or insert state) and the categories of goods
    // offered as components (comma list; empty: all).
    qx::db::DataSet* LocalDoc = nullptr;
    std::string Categories;

    TShopLabelPanelCode* pnlLabel = nullptr;
    qx::ui::ComboBox* cmbTypeSection = nullptr;
    TShopCommonSprPanelCode* pnlSection = nullptr;
    TEditNumber* edtKol = nullptr;
    TEditNumber* edtKolLarge = nullptr;
    qx::ui::Label* lblEd = nullptr;
    qx::ui::Label* lblEdLarge = nullptr;
    qx::ui::Label* lblKol = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    double LargeKoef = 0;
    double TotalKol = 0;
    // The objects of accounting of goods offered (ids in the combo's order)
    // and their reference kinds.
    std::vector<int> TypeSectionIds, TypeSectionKinds;

    void FormShow();
    // The goods item was chosen: its units, packs and decimals.
    void GoodsChosen();
    void RecalcTotal();
    // The object of accounting changed: the section picker follows its kind.
    void TypeSectionChanged();
    // OK: the checks, then the row written and posted; false when refused.
    bool BtnOkClick();

private:
    std::string ed_;
};
