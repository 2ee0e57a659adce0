#pragma once

// TfrmDocRowKart: the row card of a goods document, the modal dialog in
// which one row of the document form's working copy is changed. It shows
// the row's goods item (which stays), and takes the quantity and the row's
// remark: a standard remark of kind 12 picked from the remark list
// ("Справочник примечаний", kept in place under the dictionary rights) or
// any text typed in (the remark panel is shown with the setting
// ДОКУМЕНТ/UseDocRowPrim).
//
// The opener puts the current row of its rows table into edit state and
// hands the table through datLocalDoc; OK writes the card's values into the
// row and closes with OK, the opener then posts it (its before-post
// computes the sums); anything else leaves the row to be cancelled.
//
//   TfrmDocRowKart& card = SharedDocRowKart();
//   rows.edit();
//   card.datLocalDoc.setDataSet(&rows);
//   if (card.showModal() == qx::ui::mr::Ok) rows.post(); else rows.cancel();

#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>

class TEditNumber;
class TShopSprPrimPanelCode;
namespace qx::ui {
class Button;
class Label;
class Panel;
} // namespace qx::ui

class TfrmDocRowKart : public TFormKart {
public:
    explicit TfrmDocRowKart(qx::ui::Component* owner = nullptr);
    ~TfrmDocRowKart() override;
    std::string className() const override { return "TfrmDocRowKart"; }

    // The rows table, standing on the row being changed.
    qx::db::DataSource datLocalDoc;
    // Quantity decimals (3 unless the opener says otherwise).
    int KolDecimals = 3;

    // Shows the row: goods item, quantity, remark; the remark panel only
    // with UseDocRowPrim.
    void FormShow();
    // Checks the quantity (not below what was returned of the row), writes
    // it and the remark into the row and closes with OK; false, told and the
    // card left open, when the quantity is refused.
    bool BtnOk1Click();
    // Adds the weight on the workstation's scale to the quantity (0, with
    // the scale's box, when there is none or it fails).
    void AddScaleWeight();

    qx::ui::Panel* Panel4 = nullptr;
    qx::ui::Label* Label4 = nullptr;
    qx::ui::Label* lblLabel = nullptr;
    qx::ui::Panel* pnlKol = nullptr;
    qx::ui::Label* lblInputKol = nullptr;
    TEditNumber* edtKol = nullptr;
    qx::ui::Label* lblEd = nullptr;
    qx::ui::Panel* pnlInputPrim = nullptr;
    qx::ui::Label* Label12 = nullptr;
    TShopSprPrimPanelCode* pnlPrim = nullptr;
    qx::ui::Panel* Panel3 = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
};

// The program's one row card, made on first use and freed with the other
// kept windows.
TfrmDocRowKart& SharedDocRowKart();
