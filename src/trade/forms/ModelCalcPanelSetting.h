#pragma once

// The calculation-model bindings of the corresponding objects of a settings
// row (column ModelsCalc of Type_oper and Moves, option MODELSCALC of an
// additional register), and the panel that edits them beside the grid of
// allowed corresponding objects.
//
// Stored text: each binding "id=model,mode" closed by ";" ("." is read as
// ";" too); no binding at all is stored as a single blank.
//
//   TModelCalcBindings b(row["ModelsCalc"].asString());
//   b.Store(12, 3, 1);                    // "12=3,1;"
//   b.Read(40);                           // {IdModel 0, Mode -1}: none
//   row["ModelsCalc"].setAsString(b.Text());

#include "platform/ui/ListControls.h"
#include "platform/ui/StdControls.h"
#include "ui/base/csMaskEdit.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TcsListIdGrid;
class TcsQuery;

struct TModelCalcBinding {
    int IdModel = 0;
    // Index of the button mode; -1 when none is chosen.
    int Mode = -1;
};

class TModelCalcBindings {
public:
    TModelCalcBindings() = default;
    explicit TModelCalcBindings(std::string_view Stored) { Load(Stored); }

    // Takes a stored text: every "." and ";" and line break ends a line.
    void Load(std::string_view Stored);
    // The stored text: every line with a value followed by ";", or " ".
    std::string Text() const;
    // Lines "id=value" in the order the ids were first met.
    const std::vector<std::string>& Lines() const { return lines_; }

    bool Has(int Id) const;
    // Appends the line "id=" when the id has none.
    void Ensure(int Id);
    // The binding of an id: no comma, or a comma first, reads as model 0
    // and mode -1; text that is no number reads 0.
    TModelCalcBinding Read(int Id) const;
    // A model other than 0 binds the id (with Mode, which may be -1); 0
    // removes the id's line.
    void Store(int Id, int IdModel, int Mode);

private:
    int find(int Id) const;
    std::vector<std::string> lines_;
};

// The panel: the grid of allowed corresponding objects (Type_oper), the
// model box over ModelCalc and the button-mode box. Moving through the grid
// stores the binding of the row left and shows that of the row entered.
class TModelCalcPanelSetting : public TcsPanel {
public:
    explicit TModelCalcPanelSetting(qx::ui::Component* owner = nullptr);
    ~TModelCalcPanelSetting() override;
    std::string className() const override { return "TModelCalcPanelSetting"; }

    TcsListIdGrid* CorrOperGrid = nullptr;
    qx::ui::Label* lblModel = nullptr;
    qx::ui::LookupComboBox* cmbModelCalc = nullptr;
    qx::ui::ComboBox* cmbButtonMode = nullptr;
    TModelCalcBindings Bindings;

    // Reads the models again ("SELECT * FROM ModelCalc ORDER BY Name").
    void OpenModelList();
    // Loads a stored binding text and the list of allowed objects.
    void Load(std::string_view ModelsCalc, std::string_view CorrOper);
    void ShowBinding();
    void StoreBinding();
    // Stores the current row's binding first, then gives the text to store.
    std::string GetModelsCalcText();
    // The boxes take changes only while the host's row is edited.
    void SetEditing(bool Editing);

protected:
    qx::ui::Component* ownerForChildren() override { return this; }

private:
    int currentId() const;
    void hookGrid();
    std::unique_ptr<TcsQuery> modelList_;
};
