#pragma once

// `TfrmKartByBatchEdit`: the batch values of one document row (the
// attributes of its batch card) held in NAME=value lists, on the fields of
// the row's batch list drawn by the user-field component. The document form
// opens it (EditBatchValues); the incoming split runs its show logic on the
// unshown window to complete a row's values (CalcBatchCardValues).
//
//   TfrmKartByBatchEdit& w = ...;
//   w.IdBatchList = 3; w.CardValues = {"SERTNUM=A1"}; w.HeaderValues = {"DATEDOC=05.03.2024"};
//   w.RowValues = {"DOC.KOL=10"};
//   w.FormShow();                       // also without showing
//   std::vector<std::string> values = w.Values();

#include "ui/base/FormKart.h"
#include "userfields/csControlsFromBase.h"

#include <string>
#include <vector>

namespace qx::ui {
class Button;
class ScrollBox;
} // namespace qx::ui

class TfrmKartByBatchEdit : public TFormKart {
public:
    explicit TfrmKartByBatchEdit(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmKartByBatchEdit"; }
    // Key releases reach a memo page of the user fields.
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    int IdBatchList = 0;
    int DrawnBatchList = 0;
    // Upper-case field name = value; read into the fields.
    std::vector<std::string> CardValues;
    // The document header: NAME=value ("DATEDOC=...").
    std::vector<std::string> HeaderValues;
    // The document row: "DOC." + field = value.
    std::vector<std::string> RowValues;
    std::vector<TUserFieldDefinition> FieldDefs;
    qx::ui::ScrollBox* sbFields = nullptr;
    TcsControlsFromBase* Controls = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // Draws the fields of the batch list when it changed; runs the
    // activation script in any case.
    void ReDrawBatchList();
    // Header defaults ("[MAIN.x]"), row defaults ("[DOC.x]") and the
    // formula variables of the row, then the values into the fields, the
    // activation script and the formulas. Runs on a window that is not shown.
    void FormShow();
    // Checks the fields; the write script; true when the window may close.
    bool BtnOkClick();
    // The fields' values as NAME=value lines.
    std::vector<std::string> Values();
    // The errors of the last script run (empty when none).
    const std::vector<std::string>& ScriptErrors() const;
};
