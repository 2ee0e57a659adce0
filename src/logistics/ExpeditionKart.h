#pragma once

// `TfrmExpeditionKart` "Формирование документов на отдел экспедиции": the
// expedition section (an object of accounting of the expedition settings
// and one of its sections), the kind of the transfers to the expedition
// (limited to the register's object of accounting), the kind of the
// shipments to the customers (limited to the chosen section's object) and
// the date of the documents.
//
//   auto* d = app().createForm<TfrmExpeditionKart>("frmExpeditionKart");
//   d->Expedition = &expedition;
//   d->IdTypeSection = 1;
//   if (d->showModal() == mr::Ok) ... d->IdMoves(), d->IdMoves2(), d->DateDoc()

#include "core/data/DateTime.h"
#include "ui/base/FormKart.h"

class TAskSectionPanel;
class TcsDateTimeEdit;
class TShopExpedition;
namespace qx::ui {
class Button;
class LookupComboBox;
} // namespace qx::ui

class TfrmExpeditionKart : public TFormKart {
public:
    explicit TfrmExpeditionKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmExpeditionKart"; }

    TShopExpedition* Expedition = nullptr;
    // The register's object of accounting: the transfers' kinds are its.
    int IdTypeSection = 0;

    TAskSectionPanel* AskSectionPanel1 = nullptr;
    qx::ui::LookupComboBox* cmbIdMoves = nullptr;
    qx::ui::LookupComboBox* cmbIdMoves2 = nullptr;
    TcsDateTimeEdit* dtpDateDoc = nullptr;
    qx::ui::Button* BtnOk = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    void FormShow();
    // Leaving the section: the shipment kinds follow its object of accounting.
    void AskSectionPanel1Exit();
    void BtnOkClick();

    int IdMoves() const;
    int IdMoves2() const;
    TDateTime DateDoc() const;

private:
    // The object of accounting the shipment kinds were read for; -1 none.
    int moves2Type_ = -1;
};
