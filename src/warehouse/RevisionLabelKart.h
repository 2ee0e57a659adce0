#pragma once

// `TfrmRevisionLabelKart`: one row of a revision: the goods item, the
// counted pieces, packs or netto quantity, or a gross weight less a tare,
// the price, the storage place, the recipe box. It writes nothing itself:
// the counting sheet reads its values on OK.

#include "platform/value/DateTime.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

class TShop;
class TEditNumber;
class TShopLabelPanelCode;
namespace qx::ui {
class Button;
class CheckBox;
class ComboBox;
class Label;
} // namespace qx::ui

// The counted total of the card: pieces, plus packs times the pack size when
// the packs are shown, plus the netto quantity over the item's netto when
// that is shown.
double RevisionCardTotal(double Pieces, double Packs, double LargeKoef, bool PacksShown, double NettoKol, double Netto,
                         bool NettoShown);

// The pieces a gross weight gives: without a tare the weight; with one the
// contents' volume (weight less the empty tare, over the density); a tare
// without a density gives the net weight and says so (Warn).
double RevisionWeightPieces(double Gross, bool HasTare, double TareWeight, double Density, bool& Warn);

// The id of the goods item's calculation valid on the date: 0 when it has
// none, -1 when it cannot be read.
int RevisionCalculationId(TShop& Shop, int IdLabel, TDateTime Date);

class TfrmRevisionLabelKart : public TFormKart {
public:
    explicit TfrmRevisionLabelKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmRevisionLabelKart"; }

    TShop* Shop = nullptr;
    // 1 a new row, 2 the current row.
    int Mode = 1;
    bool LargeUnits = false;
    bool NettoUnits = false;
    bool ByCell = false;
    bool RecipePanel = false;
    bool RecipeEnabled = false;
    bool TarePanel = false;
    bool DontModifyCena = false;
    std::string PriceField;
    int IdShop = 0;
    int IdSection = 0;
    int MoneyDecimals = 2;
    // The revision's date: the recipe of a new item is the one valid then.
    TDateTime DateDoc;

    TShopLabelPanelCode* pnlLabel = nullptr;
    TEditNumber* edtKol = nullptr;
    TEditNumber* edtKolLarge = nullptr;
    TEditNumber* edtKolNetto = nullptr;
    TEditNumber* edtCena = nullptr;
    TEditNumber* edtSumma = nullptr;
    TEditNumber* edtPartSection = nullptr;
    TEditNumber* edtStellage = nullptr;
    TEditNumber* edtCell = nullptr;
    qx::ui::CheckBox* chbCalc = nullptr;
    qx::ui::Label* lblCalcMessage = nullptr;
    qx::ui::CheckBox* chbDoTares = nullptr;
    qx::ui::ComboBox* cbTare = nullptr;
    TEditNumber* edtWeight = nullptr;
    qx::ui::Label* lblEd = nullptr;
    // The pack unit and the pack size next to the packs.
    qx::ui::Label* lblEdLarge = nullptr;
    qx::ui::Label* lblLargeKoef = nullptr;
    qx::ui::Label* lblWeight = nullptr;
    qx::ui::Label* lblWeightEd = nullptr;
    qx::ui::Label* lblTotal = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    // The item's units as the goods step read them.
    double LargeKoef = 0;
    double Netto = 0;
    double Total = 0;
    std::vector<int> TareIds;

    int IdLabel() const;
    int IdTare() const;
    void SetIdTare(int Id);
    void FormShow();
    void GoodsStep();
    void QuantityStep();
    void TareStep();
    void WeightStep();
    // A goods item picked in a new row: its recipe box follows whether it
    // has a recipe valid on the revision date.
    void RecipeStep();
    // OK: a goods item must be chosen; the total and sum are worked out
    // again from what the card shows.
    bool BtnOkClick();
};
