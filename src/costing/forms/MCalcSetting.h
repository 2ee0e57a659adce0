#pragma once

// The administrator's list of calculation models: each model's name,
// description, update statement and the script of its auto-calculated
// fields, added, changed, copied and deleted from the navigator. The
// window is modeless; each menu command opens a new one.
//
//   ShowModelCalcSettings();      // Настройка > "Модели калькуляции"

#include "core/data/csViewQuery.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

namespace qx::ui {
class Button;
class DataGrid;
class Edit;
class Memo;
class PopupMenu;
class PageControl;
class TabSheet;
} // namespace qx::ui

class TcsDbNavigator;
class TqxDBGrid;
class TcsPanelMemoFormula;

class TfrmMCSetting : public TFormKart {
public:
    explicit TfrmMCSetting(qx::ui::Component* owner = nullptr);
    ~TfrmMCSetting() override;
    std::string className() const override { return "TfrmMCSetting"; }

    TcsViewQuery qModelCalc;
    qx::db::DataSource dsModelCalc;
    TqxDBGrid* grd = nullptr;
    TcsDbNavigator* DBNavigator = nullptr;
    qx::ui::PageControl* pgMain = nullptr;
    qx::ui::TabSheet* pgCommon = nullptr;
    qx::ui::TabSheet* tsUpdateSQL = nullptr;
    qx::ui::TabSheet* tsAutoCalc = nullptr;
    qx::ui::Edit* DBEdit1 = nullptr;
    qx::ui::Edit* DBEdit2 = nullptr;
    qx::ui::Memo* memoSQL = nullptr;
    // "SQL": the visual query builder on the update statement.
    qx::ui::Button* btnSQL = nullptr;
    qx::ui::Button* btnEditSQL = nullptr;
    TcsPanelMemoFormula* memoScript = nullptr;
    qx::ui::PopupMenu* SprPopup1 = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    std::vector<std::string> VariableList;
    std::vector<std::string> ReportVariableLines;
    int LastModelId = -1;

    // Reads the models and shows the first.
    void OpenModels();
    // The model under the cursor (0 on an empty list).
    int CurrentId() const;
    bool Editing() const { return editing_; }
    // The variable lines of the model for the formula editors.
    void FillVariableList(int IdModel);

    // The parameter editor of the model ("Параметры", double click).
    void OpenParams(int IdModel);

    // The navigator's and the buttons' commands.
    void InsertModel();
    void EditModel();
    // Stores the record being edited; false (window still editing) when the
    // script does not compile or the store failed.
    bool SaveModel();
    // Edits the model with its update statement in front.
    void EditSQLText();
    void BuildSQL();
    void CancelEdit();
    void DeleteModel();
    void CopyModel();

private:
    void setEditing(bool On);
    void showCurrent();
    void reopen(int Id);

    bool editing_ = false;
    int editId_ = 0;
};

// Opens a new list window of the calculation models.
TfrmMCSetting* ShowModelCalcSettings();
