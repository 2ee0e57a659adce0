#pragma once

// TfrmDocFields: the additional information of one document, the user
// fields that the administrator defined for a register of additional
// information (DefineSprFields rows of "MAIN" with that register's id). The
// fields are drawn by the user-field component; their values live in the
// header row (Main) or in the addition tables of the fields kept apart, and
// OK writes them all in one transaction while the document is locked for
// editing.
//
//   TfrmDocFields f;
//   f.IdDoc = 12; f.IdReestrFields = 3;
//   if (f.Prepare() && f.showModal() == qx::ui::mr::Ok) ...

#include "ui/base/FormKart.h"
#include "userfields/csControlsFromBase.h"

#include <string>
#include <vector>

class TShop;
namespace qx::ui {
class Button;
class ScrollBox;
} // namespace qx::ui

class TfrmDocFields : public TFormKart {
public:
    explicit TfrmDocFields(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmDocFields"; }
    // Key releases reach a memo page of the user fields.
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    // 0: no document (the card tried out from the reference designer).
    int IdDoc = 0;
    int IdReestrFields = 0;
    // 3: the record is a move between storage places (MoveByCell), else a
    // document header (Main).
    int Mode = 0;
    // Laid out as a filter form (from/to pairs).
    bool FilterForm = false;
    std::vector<TUserFieldDefinition> FieldDefs;
    TcsControlsFromBase* Controls = nullptr;
    qx::ui::ScrollBox* sbFields = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // Draws the register's fields and reads the document's values; false
    // (told) when the register has no fields or the document is gone.
    bool Prepare();
    // Checks the fields and writes them; the modal result OK on success. A
    // failure is shown, nothing is written and the form stays open.
    bool BtnOkClick();
};

// The additional information of a document in its form, under the
// document's edit lock (a document locked elsewhere is refused by the lock
// service's message); true when it was written.
bool EditDocFields(TShop& Shop, int IdDoc, int IdReestrFields);
