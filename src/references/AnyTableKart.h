#pragma once

// `TfrmAnyTableSprKart`: the card of one record of a user-defined table.
// Its content is drawn from the table's field definitions by the user-field
// component; the card reads the record, lets the user view or edit it and
// writes it with its addition tables in one transaction
// (WriteAnyTableRecord). Modes: 1 edit, 0 view with "Редактировать" (F4),
// -1 view only.

#include "ui/base/FormKart.h"
#include "userfields/csControlsFromBase.h"

#include <functional>
#include <string>
#include <vector>

namespace qx::ui {
class Button;
class Control;
class ScrollBox;
} // namespace qx::ui

class TFormLayout;

class TfrmAnyTableSprKart : public TFormKart {
public:
    explicit TfrmAnyTableSprKart(qx::ui::Component* owner = nullptr);
    ~TfrmAnyTableSprKart() override;
    std::string className() const override { return "TfrmAnyTableSprKart"; }
    // Key releases reach a memo page of the user fields.
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    std::string TableName;
    int IdTypeSpr = 0;
    int RecordId = 0;
    int SourceId = 0;
    int IdAfterSaveScript = 0;
    // The opener's preset values of a new record (NAME=value).
    std::vector<std::string> DefaultValues;
    // What the opener reads back after OK (ReturnedValues, NAME=value):
    // the texts the card shows for the fields in ReferenceFields, and for
    // each LookupFields line NAME=FIELD.COLUMN the column of the record
    // chosen in the code panel of FIELD.
    std::vector<std::string> ReferenceFields;
    std::vector<std::string> LookupFields;
    std::vector<std::string> ReturnedValues;
    // The card holds the record lock that its opener took; released on close.
    bool HoldsLock = false;
    // Filter mode: the card only collects the values of a filter (numbers
    // and dates as two bounds); OK closes it and nothing is written.
    bool FilterMode = false;

    // Told where a save stands ("values checked": the checks passed, nothing
    // claimed or written yet), for the tests of what meets it there.
    std::function<void(const char* Step)> StepProbe;

    bool CanShow = true;
    std::string BaseCaption;
    bool IsVirtual = false;
    // From the definition: the column whose value the caption shows, and
    // whether existing records open for editing at once (no viewing step).
    std::string NameFieldName;
    bool DirectEdit = false;
    // A saved record is also appended to the exchange text file.
    bool WriteToFile = false;
    std::vector<TUserFieldDefinition> FieldDefs;

    TcsControlsFromBase* Controls = nullptr;
    qx::ui::ScrollBox* sbFields = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr, *btnEditKart = nullptr;

    int Mode() const { return mode_; }
    void SetIsEditKart(int Mode);
    void BeforeFormShow();
    // Checks and writes; the modal result OK on success. A failure rolls
    // back, is shown, and the card stays open. A card that writes elsewhere
    // (a detail row into its master's local table) writes there instead,
    // whoever presses its OK.
    virtual bool BtnOkClick();
    void btnEditKartClick();
    void ReleaseLock();

private:
    void collectReturnedValues();
    int mode_ = 1;
    // The place of the card, kept per definition for the logged-in user.
    TFormLayout* layout_ = nullptr;
    // The first control drawn: editing starts there.
    qx::ui::Control* firstControl_ = nullptr;
};
