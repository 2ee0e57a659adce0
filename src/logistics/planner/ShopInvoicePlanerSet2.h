#pragma once

// `TfrmShopInvoicePlanerSet2` "Планирование заказов поставщику": the setup
// dialog of supplier-order planning, the twin of the shipment dialog. The
// customers are always chosen (no orders, no document date); the kind of
// the supplier order and the kind of the customer orders, the supplier and
// its object of accounting; on the page "Дополнительно" the sections whose
// stock the table shows and the supplier's catalogue file with the fields
// compared, shown and updated from it.
//
// Its page "Дополнительно" is also kept in the user's profile, section
// "ShopInvoicePlaner".

#include "logistics/planner/PlannerCatalogue.h"
#include "logistics/planner/ShopInvoicePlanerSet.h"

class TShopCommonSprPanelCode;
class TcsPanelFewCode;
namespace qx::ui {
class PageControl;
class TabSheet;
} // namespace qx::ui

// Installs the dialog of supplier-order planning into the planner's hooks.
void InstallInvoicePlanerSupplySetup();

// A memo's lines as the profile keeps them: each trimmed non-empty line
// followed by ";".
std::string PlannerProfileLines(const std::vector<std::string>& Lines);
// The lines of a profile value: split at ";", empty entries dropped.
std::vector<std::string> PlannerProfileLinesOf(std::string_view Text);

class TfrmShopInvoicePlanerSet2 : public TfrmShopInvoicePlanerSet {
public:
    explicit TfrmShopInvoicePlanerSet2(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmShopInvoicePlanerSet2"; }

    qx::ui::PageControl* pgc = nullptr;
    qx::ui::TabSheet *tsSettings = nullptr, *tsExtra = nullptr;
    qx::ui::LookupComboBox *cmbMovesOut = nullptr, *cmbTypeOperSprIn = nullptr;
    TShopCommonSprPanelCode* pnlSprIn = nullptr;
    TcsPanelFewCode* pnlSections = nullptr;
    qx::ui::CheckBox* chbOnlyDbf = nullptr;
    qx::ui::Edit *edtDbfFile = nullptr, *edtCenaFromDBF = nullptr;
    qx::ui::Button* btnDbfFile = nullptr;
    qx::ui::Memo *memFieldsToCompare = nullptr, *memFieldsToShow = nullptr, *memFieldsToUpdate = nullptr;

    void FormShow() override;
    void AskSectionPanel1Exit() override;
    void MakeTypeKontragentQuery() override;
    // The supplier's object of accounting chosen: the picker offers its records.
    void cmbTypeOperSprInChange();
    void chbOnlyDbfClick();
    // "Выбрать файл" (or F2 in the file name).
    void btnDbfFileClick();
    void BtnOk1Click() override;
    void FillSettings(TPlannerSettings& Settings) const override;
    // The catalogue as the page "Дополнительно" gives it.
    TPlannerCatalogueSettings CatalogueSettings() const;
    // Why the catalogue cannot be used (its file, the bad line), or empty.
    std::string CheckCatalogue() const;

protected:
    void openMoves(int IdTypeSection) override;
};
