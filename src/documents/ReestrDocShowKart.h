#pragma once

// `TfrmReestrDocShowKart`: the small card in which the user says which
// documents to pick when a document or a list is filled from other
// documents: period, direction, kind of movement, number, object of
// accounting and analytic record, and the two check boxes "Контроль
// \"Красных остатков\"" and "Пересчет цен". Its entries are remembered per
// user. On OK it leaves the condition on Main (bound parameters) for the
// document list window.

#include "core/data/CommonSql.h"
#include "documents/DocSearch.h"
#include "ui/base/FormKart.h"

#include <string>

class TShop;
class TFormLayout;
class TcsDateTimeEdit;
class TShopCommonSprPanelCode;
namespace qx::ui {
class CheckBox;
class ComboBox;
class Edit;
class LookupComboBox;
} // namespace qx::ui

class TfrmReestrDocShowKart : public TFormKart {
public:
    explicit TfrmReestrDocShowKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmReestrDocShowKart"; }

    TShop* Shop = nullptr;
    TcsDateTimeEdit *edtDate1 = nullptr, *edtDate2 = nullptr;
    qx::ui::LookupComboBox *cmbMoves = nullptr, *cmbType_oper = nullptr;
    qx::ui::ComboBox* cmbVidDoc = nullptr;
    qx::ui::Edit* edtNDoc = nullptr;
    TShopCommonSprPanelCode* pnlSpr = nullptr;
    qx::ui::CheckBox *chbRedKol = nullptr, *chbRecalcCena = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    TFormLayout* FormLayout = nullptr;

    // Set by the caller before showing.
    bool ShowRedKol = false, ShowRecalcCena = false;
    // Left by OK.
    bool AllowRedKol = true, RecalcCena = false;
    TSqlCondition Filter;

    // What the entries ask for now.
    TDocSearchInput Input() const;
    void FormShow();
    void cmbVidDocChange();
    void cmbMovesClick();
    void BtnOk1Click();

private:
    void fillMoves();
    std::string lastMoves_;
};
