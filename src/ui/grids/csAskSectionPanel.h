#pragma once

// `TAskSectionPanel` asks for an object of accounting and one of its
// warehouse sections (a record of the object's analytic reference) and
// answers with the section's id, code and name, the object's id, its
// reference type and the group of objects it belongs to.
//
//   auto* p = form->add<TAskSectionPanel>("pnlSection");
//   p->SetDatabaseName("RADerovi");     // loads the objects
//   p->SetTypeSection(12);              // selects the object with Type_spr 12
//   p->SetCodeSection("01");
//   int idSection = p->IdSection();

#include "platform/ui/StdControls.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csPanelCode.h"

#include <string>
#include <vector>

class TAskSectionPanel : public TcsPanel {
public:
    explicit TAskSectionPanel(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TAskSectionPanel"; }

    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const std::string& Value);
    int TypeSection() const;
    void SetTypeSection(int Value);
    int IdSection() const;
    int IdShop() const;
    int IdTypeOper() const;
    std::string CodeSection() const;
    void SetCodeSection(const std::string& Value);
    std::string NameSection() const;
    void SetFocus();

    qx::ui::Label* Label1 = nullptr;
    qx::ui::Label* Label2 = nullptr;
    TqxCombobox* cbObjects = nullptr;
    TcsPanelCode* SectionPanel = nullptr;

    // Leaving the objects box: the picker is bound to the chosen object and
    // an empty code takes the object's default section code.
    void ObjectsExit();
    // Binds the picker to the chosen object (or to none).
    void BindSectionPanel();
    // Selects an object of accounting by its id (none when it is not listed)
    // and binds the picker to it.
    void SetIdTypeOper(int Id);
    // Leaves only that object in the list (a window limited to one object).
    void KeepOnlyObject(int Id);
    // Leaves only the listed objects, in the list's order of names; an
    // empty list leaves every object.
    void KeepOnlyObjects(const std::vector<int>& Ids);
    // The ids of the listed objects, in the list's order.
    const std::vector<int>& ObjectIds() const { return ids_; }

protected:
    // The two rows follow the panel's size: the pickers end at its right
    // edge, the second row stands inside its height.
    void resized() override;

private:
    void layoutRows();
    int selected() const;
    std::string databaseName_;
    std::vector<int> typeSpr_, ids_;
    std::vector<std::string> codeSprDefault_;
};
