#pragma once

// `TfrmSprKart`: the card of one analytic record (a CommonSpr row of one
// kind). Every field on it is a user field of the kind, drawn, filled,
// checked and written by the user-field component; the card adds the three
// edit modes (1 editing, 0 viewing with "Редактировать" and F4, -1 viewing
// only), the new record's id and automatic code, the one transaction around
// the record and its addition tables, the action log and the values it hands
// back to its opener.
//
//   auto* kart = app().createForm<TfrmSprKart>("");
//   kart->IdTypeSpr = kind; kart->RecordId = 0; kart->ReadId = 0;   // a new record
//   kart->BeforeFormShow();
//   if (kart->CanShow && kart->showModal() == mr::Ok) code = kart->WrittenCode;
//
// A card is built once per kind and prepared again for the next record.

#include "core/data/CommonUtilDataSet.h"
#include "ui/base/FormKart.h"
#include "userfields/csControlsFromBase.h"

#include <string>
#include <vector>

namespace qx::ui {
class Button;
class ScrollBox;
} // namespace qx::ui

class TFormLayout;

class TfrmSprKart : public TFormKart {
public:
    explicit TfrmSprKart(qx::ui::Component* owner = nullptr);
    ~TfrmSprKart() override;
    std::string className() const override { return "TfrmSprKart"; }
    // Key releases reach a memo page of the user fields.
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    // ---- set by the opener before BeforeFormShow ---------------------------------------
    std::string HostKind = "COMMONSPR";
    int IdTypeSpr = 0;
    // 0 for a new record.
    int RecordId = 0;
    // The record whose values fill the card: the record itself, a copy's
    // source, 0 for an empty new record.
    int ReadId = 0;
    // Field names whose values the card hands back after writing.
    std::vector<std::string> NamesToReturn;
    // FIELD=value lines written over what the user entered.
    std::vector<std::string> PresetValues;
    // Filter mode: OK only closes the card, nothing is written and no code
    // is generated.
    bool FilterMode = false;

    // ---- kept by the card -----------------------------------------------------------------
    int NewId = 0;
    int AutoCodeLength = 0;
    bool WriteToFileWhenEdit = false;
    std::string RecordName;
    std::string OldDescription;
    bool CanShow = true;
    bool WriteFailed = false;
    std::string WrittenCode;
    std::vector<std::string> ReturnedLines;
    std::vector<TUserFieldDefinition> FieldDefs;

    TcsControlsFromBase* Controls = nullptr;
    qx::ui::ScrollBox* sbFields = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr, *btnEditKart = nullptr;

    int Mode() const { return mode_; }
    // The mode an opener asks for; FormShow settles it (a new record and
    // the filter mode always edit).
    void SetIsEditKart(int Mode);
    void BeforeFormShow();
    void FormShow();
    void DrawForm();
    void ReadData();
    // Checks and writes the record; WriteFailed stays set when nothing was
    // written (a wrong value, a failed statement: all rolled back).
    void WriteData();
    void BtnOkClick();
    void btnEditKartClick();
    void RefreshCaption();
    // The values the card shows, as FIELD=value lines.
    TRecordStrings CollectValues();

private:
    int mode_ = 1;
    // The place of the card, kept per kind (and apart for filters) for the
    // logged-in user.
    TFormLayout* layout_ = nullptr;
    int drawnFor_ = 0;
    std::string drawnStamp_;
};
