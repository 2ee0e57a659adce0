#pragma once

// The calculation card: one calculation of a dish (RESTAURANT_CALCS with its
// ingredients in RESTAURANT_CALCITEMS) or of a finished or semi-finished
// product (MF_CALCULATION with MF_LABELCALCULATION), viewed or edited in a
// modal window. It is what the "where is this item included" panel of the
// goods opens.
//
//   ShowCalculationCard(IdCalc, 2, 1, 0, 1);   // view a product calculation

#include "core/data/csViewQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>

namespace qx::ui {
class DataGrid;
class DateTimeEdit;
class Label;
class Memo;
} // namespace qx::ui

// The tables of a calculation kind: 1 product (MF_CALCULATION), 0 dish
// (RESTAURANT_CALCS).
struct TCalcTables {
    const char* Header;
    const char* Items;
    const char* ItemsHeaderId;  // the ingredient row's header column
    const char* ItemsIdLabel;   // the ingredient's goods item
    const char* ItemsBrutto;    // the gross weight
};
TCalcTables CalcTablesOfKind(int Kind);

// "<costed item> c dd.mm.yyyy" (the letter is a Latin c), the name a
// calculation is stored under.
std::string CalculationName(const std::string& ItemName, double DateBegin);

class TfrmRestaurantCalcs : public TFormKart {
public:
    explicit TfrmRestaurantCalcs(qx::ui::Component* owner = nullptr);
    ~TfrmRestaurantCalcs() override;
    std::string className() const override { return "TfrmRestaurantCalcs"; }

    // Reads calculation Id of Kind; false (told) when the calculation
    // tables are not installed or the calculation is not found.
    bool InitCard(int Id, int Kind);
    // 1 view: nothing can be changed; 2 edit: the date and the preparation
    // method can; any other value changes nothing.
    void SetMode(int Mode);
    int Mode() const { return mode_; }
    // (Re)reads the header and the ingredient rows.
    void LoadCalc();
    // Writes the date, the preparation method and the name in one
    // transaction; false (told) when it failed.
    bool SaveCalc();

    qx::ui::Label* lblItem = nullptr;
    qx::ui::DateTimeEdit* edtDateBegin = nullptr;
    qx::ui::Label* lblTotals = nullptr;
    qx::ui::Memo* memDescription = nullptr;
    qx::ui::DataGrid* grdItems = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    TcsViewQuery qItems;
    qx::db::DataSource dsItems;

    int IdCalc() const { return id_; }
    const std::string& ItemName() const { return itemName_; }

private:
    int id_ = 0;
    int kind_ = 1;
    int mode_ = 1;
    std::string itemName_;
};

// Shows the calculation card of calculation Id (Mode 1 view, 2 edit; Kind
// 1 a product calculation, 0 a dish calculation), modally. The id of the
// calculation when it was saved with OK, else 0. Context and the fourth
// argument are kept for the callers' sake and not used.
int ShowCalculationCard(int Id, int Context, int Mode, int Reserved, int Kind);
