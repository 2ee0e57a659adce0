#pragma once

// The parameters of one calculation model: names, captions, positions,
// kind, length and decimals, the flags of the entry dialog and the formula,
// condition and update texts; moved up and down, copied and deleted.
//
//   ShowModelParamSettings(IdModel);      // "Параметры" of the model list

#include "core/data/csViewQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>

namespace qx::ui {
class Button;
class CheckBox;
class ComboBox;
class DataGrid;
class PopupMenu;
class Edit;
class Memo;
class PageControl;
class Panel;
class TabSheet;
} // namespace qx::ui

class TcsDbNavigator;
class TqxDBGrid;
class TcsPanelMemoFormula;

class TfrmMCPSeting : public TFormKart {
public:
    explicit TfrmMCPSeting(qx::ui::Component* owner = nullptr);
    ~TfrmMCPSeting() override;
    std::string className() const override { return "TfrmMCPSeting"; }

    int IdModel = 0;
    TcsViewQuery qMCParam;
    qx::db::DataSource dsMCParam;
    TqxDBGrid* grd = nullptr;
    TcsDbNavigator* DBNavigator = nullptr;
    // Popup: "Сортировка", "Уменьшить порядковый номер", "Увеличить порядковый номер".
    qx::ui::PopupMenu* SprPopup1 = nullptr;
    qx::ui::Button* btnUp = nullptr;
    qx::ui::Button* btnDown = nullptr;
    qx::ui::PageControl* pgMain = nullptr;
    qx::ui::TabSheet* tsCommon = nullptr;
    qx::ui::TabSheet* tsInterface = nullptr;
    qx::ui::TabSheet* tsFormula = nullptr;
    qx::ui::TabSheet* tsValid = nullptr;
    qx::ui::TabSheet* tsUpdateSQL = nullptr;
    qx::ui::Panel* pnlCommon = nullptr;
    qx::ui::Panel* pnlInterface = nullptr;
    qx::ui::Edit* DBEdit1 = nullptr; // Name
    qx::ui::Edit* DBEdit2 = nullptr; // Description
    qx::ui::Edit* DBEdit5 = nullptr; // NPosition
    qx::ui::ComboBox* cmbKindParam = nullptr;
    qx::ui::Edit* DBEdit3 = nullptr; // NDigit
    qx::ui::Edit* DBEdit4 = nullptr; // NDecimal
    qx::ui::CheckBox* chkEnabled = nullptr;
    qx::ui::CheckBox* chkVisible = nullptr;
    qx::ui::CheckBox* chkDoStore = nullptr;
    TcsPanelMemoFormula* memoFormula = nullptr;
    TcsPanelMemoFormula* memoValid = nullptr;
    qx::ui::Memo* memoSQL = nullptr;
    // "SQL": the visual query builder on the memo of the active page.
    qx::ui::Button* btnSQL = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    // Reads the model's parameters and shows the first.
    void OpenParams(int IdModel, const std::string& ModelName);
    int CurrentId() const;
    bool Editing() const { return editing_; }
    void SetEditMode(bool On);
    void ReNomer();

    void InsertParam();
    void EditParam();
    void BuildSQL();
    void CopyParam();
    // Stores the record being edited; false (still editing, the reason
    // shown) when the name is refused or the store failed.
    bool SaveParam();
    void CancelEdit();
    void DeleteParam();
    void MoveParam(bool Up);
    // Leaving the length or the decimals: the integer part is at most 10.
    void CorrectLength();

private:
    void showCurrent();
    void reopen(int Id);
    void kindChanged();

    bool editing_ = false;
    int editId_ = 0;
};

// Opens a new window of the model's parameters.
TfrmMCPSeting* ShowModelParamSettings(int IdModel);
