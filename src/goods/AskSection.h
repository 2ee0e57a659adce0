#pragma once

// The section dialog: an object of accounting that keeps goods by section
// and one of its warehouse sections, asked before a register of a section
// (revisions, commissions, the card index) opens. One dialog serves the
// whole program and keeps its last choice, so that the next question starts
// from it.
//
//   if (!AskSection(shop, 0)) return;             // 0: any object
//   const TAskSectionChoice& c = AskSectionChoice();
//   open(c.IdTypeOper, c.IdSection, c.NameSection);

#include "platform/ui/Form.h"

#include <string>

class TShop;
class TAskSectionPanel;
namespace qx::ui {
class Button;
}

// What the dialog's last OK chose.
struct TAskSectionChoice {
    int IdTypeOper = 0;
    std::string NameTypeOper;
    int IdShop = 0;
    int IdShopCena = 0;
    int IdSection = 0;
    std::string CodeSection;
    std::string NameSection;
    // The goods categories of the section (",1,5," ids), empty for all.
    std::string LabelCategories;
};

class TfrmAskSection : public qx::ui::Form {
public:
    explicit TfrmAskSection(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmAskSection"; }

    TAskSectionPanel* pnlSection = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

    // Binds the dialog to the database once; the objects are listed then.
    void SetDatabaseName(const std::string& Name);
    // Fixes the object (above 0) or lets the user choose any.
    void SetFixedTypeOper(int IdTypeOper);
    void FormShow();
    // Closes with OK when an object and a section are chosen; else says what
    // is missing and focuses its picker.
    void btnOkClick();
    // The choice as the dialog now holds it.
    TAskSectionChoice Choice() const;

private:
    std::string databaseName_;
};

// Shows the dialog; true when the user pressed OK with a section chosen.
bool AskSection(TShop& Shop, int IdTypeOper);
// The dialog's last confirmed choice.
const TAskSectionChoice& AskSectionChoice();
// The program's one dialog (nullptr before the first question).
TfrmAskSection* AskSectionDialog();
