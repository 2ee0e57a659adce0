#pragma once

// `TfrmRevKomSet` ("Настройка ревизионных комиссий"): the commissions of one
// warehouse section, their names edited in place. A commission that counted
// rows of a revision is kept; deleting one also deletes its old category
// settings (RevKomSet), in the same transaction.

#include "documents/SprEditWindow.h"

class TShop;
namespace qx::ui {
class Edit;
}

class TfrmRevKomSet : public TfrmSprEditForm {
public:
    explicit TfrmRevKomSet(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmRevKomSet"; }

    // The section whose commissions are shown (set before showing).
    int IdSection = 0;
    // The search by the start of a name, case ignored.
    qx::ui::Edit* edtSearch = nullptr;

    void RevKomFormShow();
    void DeleteCommission();
    void Refresh();
    void SearchChange();

private:
    std::string designCaption_;
};

// Shows the commissions of the section modally.
void ShowRevKomSet(TShop& Shop, int IdSection);
