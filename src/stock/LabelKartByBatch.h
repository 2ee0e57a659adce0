#pragma once

// `TfrmLabelKartByBatch`: the card of one batch (a LabelByBatch record): the
// goods item it belongs to, in a goods code panel at the top, and the fields
// of the batch field list of that item's category, drawn by the user-field
// component. The batch card commands of TShopKartByBatch open it for a new
// card, a copy or an edit.
//
//   auto* card = app().createForm<TfrmLabelKartByBatch>("frmLabelKartByBatch");
//   card->IdBatchList = list; card->ReadId = 0; card->WriteId = newId;
//   card->IdLabel = item; card->LabelEnabled = true; card->InsertMode = true;
//   if (card->showModal() == mr::Ok) use(card->IdLabel);

#include "ui/base/FormKart.h"
#include "userfields/csControlsFromBase.h"

#include <string>
#include <vector>

class TShopLabelPanelCode;
namespace qx::ui {
class Button;
class Panel;
class ScrollBox;
} // namespace qx::ui

class TfrmLabelKartByBatch : public TFormKart {
public:
    explicit TfrmLabelKartByBatch(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmLabelKartByBatch"; }
    // Key releases reach a memo page of the user fields.
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    // ---- set by the opener before it shows the card --------------------------------------
    int IdBatchList = 0;
    // The record whose values fill the fields (a copy's source; the card
    // itself when editing; 0 for an empty new card).
    int ReadId = 0;
    // The record OK stores (a new id for a new card and a copy).
    int WriteId = 0;
    // The goods item: given for a new card, read from the card otherwise,
    // handed back after OK.
    int IdLabel = 0;
    // The goods panel can be changed (a new card only).
    bool LabelEnabled = false;
    // Comma list of goods categories the goods panel offers (may be empty).
    std::string Categories;
    // A new record (new card or copy) rather than an edited one.
    bool InsertMode = false;

    // ---- kept by the card -----------------------------------------------------------------
    int DrawnBatchList = -1;
    bool WriteToFile = false;
    std::vector<TUserFieldDefinition> FieldDefs;
    TShopLabelPanelCode* PanelLabel = nullptr;
    qx::ui::Panel* pnlTop = nullptr;
    qx::ui::ScrollBox* sbFields = nullptr;
    TcsControlsFromBase* Controls = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    void FormShow();
    // Draws the fields of the chosen goods item's batch list when it is
    // another than the one on the card.
    void PanelLabelExit();
    // Checks the fields and stores the card; closes with OK when it is stored.
    void BtnOkClick();
    // Values the batch list's formulas and scripts ask by name:
    // "FORM.LABEL.<field>" is that field of the goods item chosen in the
    // goods panel (a warning "Поле <Label.<field>> не найдено" when it has
    // none). Other names are left alone (Value unchanged).
    void GetInterpretatorValue(const std::string& Name, ::Variant& Value);

private:
    void drawFields(int BatchList);
};
