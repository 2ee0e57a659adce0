#pragma once

// Several values chosen from a fixed list of texts (list-type user fields):
// a read-only edit with the chosen texts, a clear button, an open button and
// F2. The selection is kept as 1-based numbers, each followed by ",".
//
//   auto* p = card->add<TcsPanelFewCodeFromList>("pnlColours");
//   p->Items = {"Красный", "Зеленый", "Синий"};
//   p->FillListRows();
//   p->SetSelectedNumbers(",1,3,");        // shows "Красный, Синий"
//   field.setAsString(p->GetSelectedNumbers());

#include "ui/base/csMaskEdit.h"

#include <functional>
#include <string>
#include <vector>

// The multi-pick list window: shows the items (numbers from 1) with the
// numbers of Selected marked and on OK returns the marked numbers. The grids
// subsystem installs its list window; without one nothing is chosen.
using FewCodeListChooser = std::function<bool(const std::string& Caption, const std::vector<std::string>& Items,
                                              std::vector<int>& Selected)>;
FewCodeListChooser SetFewCodeListChooser(FewCodeListChooser Chooser);

class TcsPanelFewCodeFromList : public TcsCustomPanel {
public:
    explicit TcsPanelFewCodeFromList(qx::ui::Component* owner = nullptr);
    ~TcsPanelFewCodeFromList() override;
    std::string className() const override { return "TcsPanelFewCodeFromList"; }

    qx::ui::ButtonEdit* Edit = nullptr;
    std::vector<std::string> Items;
    std::string DatabaseName, TableName;
    qx::ui::NotifyEvent OnChange, OnBeforeChoose;

    // Clears the selection; the rows of the choice are the items.
    void FillListRows();
    void SetSelectedNumbers(const std::string& List);
    std::string GetSelectedNumbers();
    void SetSelectedIndexes(const std::string& List);
    std::string GetSelectedIndexes() const;

    virtual void ChooseDialog();
    virtual void ButtonClick(int Index);
    virtual void BeforeShowList() {}
    void EditKeyDown(qx::ui::Component* Sender, qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void Layout();

protected:
    qx::ui::Component* ownerForChildren() override { return this; }

private:
    std::vector<int> numbers() const;
    std::string selected_;
};
