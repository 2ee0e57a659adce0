#pragma once

// `TfrmShopInvoicePlanerSet` "Работа с заказами": the setup dialog of
// shipment planning. The supplying section, the kind of movement and the
// status of the shipment documents, their date and note, the goods
// restriction (the whole range, the goods of chosen documents or a goods
// filter), the period of orders, and whose orders are analysed: customers
// chosen in the customer selection, or order documents chosen in the
// document list (their customers are taken at OK).
//
//   TfrmShopInvoicePlanerSet d(nullptr);
//   d.Planer = &planer;
//   if (d.showModal() == mr::Ok) d.FillSettings(settings);
//
// The choices are kept between runs as the user's layout values of the
// dialog. Only ids are kept: a stored list that is not made of ids is
// dropped when read, and the goods filter is not kept (a restored "По
// фильтру" asks for it again at OK).

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "platform/value/DateTime.h"
#include "logistics/planner/ShopInvoicePlanerSelectCustomer.h"
#include "ui/base/FormKart.h"

#include <string>
#include <string_view>
#include <vector>

class TAskSectionPanel;
class TcsDateTimeEdit;
class TFormLayout;
class TShopInvoicePlaner;
struct TPlannerSettings;
namespace qx::ui {
class Button;
class Control;
class CheckBox;
class ComboBox;
class Edit;
class Label;
class LookupComboBox;
class Memo;
class RadioGroup;
} // namespace qx::ui

// The stored customer list ("12=3,15=3": customer = object of accounting):
// the pairs of positive integers, anything else dropped.
std::vector<TChosenCustomer> ParsePlannerCustomerPairs(std::string_view Text);
// The list as it is stored.
std::string PlannerCustomerPairsText(const std::vector<TChosenCustomer>& Customers);
// The names of the customers, read from CommonSpr.
void ReadPlannerCustomerNames(std::vector<TChosenCustomer>& Customers);
// The condition and its values for the objects of accounting that may be
// counterparties of the kinds' CorrOper lists: "Id = 0" or any listed id.
TSqlCondition PlannerCounterpartyTypes(const std::vector<std::string>& CorrOperLists);

// Installs the setup dialogs into the planner's hooks.
void InstallInvoicePlanerSetup();

class TfrmShopInvoicePlanerSet : public TFormKart {
public:
    explicit TfrmShopInvoicePlanerSet(qx::ui::Component* owner = nullptr);
    ~TfrmShopInvoicePlanerSet() override;
    std::string className() const override { return "TfrmShopInvoicePlanerSet"; }

    TShopInvoicePlaner* Planer = nullptr;

    TAskSectionPanel* AskSectionPanel1 = nullptr;
    qx::ui::ComboBox *cmbDocStatus = nullptr, *cmbAllLabel = nullptr;
    qx::ui::LookupComboBox* cmbMoves = nullptr;
    TcsDateTimeEdit *dtpDateDoc = nullptr, *dtp1 = nullptr, *dtp2 = nullptr;
    qx::ui::Button *btnSelectDocs = nullptr, *btnKontragents = nullptr, *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::Label *lblSelectdoc = nullptr, *lblPeriodFrom = nullptr, *lblPeriodTo = nullptr;
    qx::ui::Edit* edtPrim = nullptr;
    // "Выбирать контрагентов" (item 0, rdb1) or "Выбирать заказы" (item 1, rdb2).
    qx::ui::RadioGroup* rdbChoice = nullptr;
    qx::ui::Memo* memoKontragents = nullptr;
    qx::ui::CheckBox* chbLookStatus0 = nullptr;
    TFormLayout* Layout = nullptr;
    // The objects of accounting the customers may belong to.
    TcsQuery qTypeKontragent;
    TfrmShopInvoicePlanerSelectCustomer* frmSelectCustomer = nullptr;

    // ---- the dialog's choice -------------------------------------------------------------
    std::vector<TChosenCustomer> Kontragents;
    std::vector<int> InvoiceIds;
    // The goods restriction: the documents (1) or the goods filter (2).
    std::vector<int> DocIds;
    TSqlCondition GoodsFilter;

    virtual void FormShow();
    // The section changed: the counterparties and the kinds follow it.
    virtual void AskSectionPanel1Exit();
    virtual void MakeTypeKontragentQuery();
    void cmbAllLabelChange();
    void btnSelectDocsClick();
    void btnKontragentsClick();
    void rdb1Click();
    void rdb2Click();
    bool ChooseOrders() const;
    virtual void BtnOk1Click();
    // What OK chose, for the planner.
    virtual void FillSettings(TPlannerSettings& Settings) const;

protected:
    static int keyOf(const qx::ui::LookupComboBox& C);
    // The rows (Id, Name) of Sql in the box, the chosen one kept, else the
    // first chosen.
    static void fillLookup(qx::ui::LookupComboBox& Box, const std::string& Sql, const TSqlParamValues& Params);
    // The positive ids of a stored list; anything else is dropped.
    static std::vector<int> idsOf(std::string_view Text);
    static std::string joined(const std::vector<int>& Ids);
    static TDateTime dateOf(const TcsDateTimeEdit& E);
    static qx::ui::Label* caption(qx::ui::Control* Parent, const char* Name, const char* Text, int Left, int Top,
                                  int Width);
    // The kinds of movement of the documents to make, for the section's
    // object of accounting.
    virtual void openMoves(int IdTypeSection);
    // The counterparties' objects of accounting of the kinds read by Sql.
    void makeTypeKontragentQuery(const std::string& KindsSql);
    // The choices of the first page written as layout values.
    void writeLayoutValues();
    // Restores the choices of the first page (without the radio buttons).
    void readLayoutValues();
    // The customers of the chosen orders, and whether the list is usable.
    void showKontragents();
    int movesType_ = -1;
    TSqlCondition typeKontragent_;
};
