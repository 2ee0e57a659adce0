#pragma once

// The revision by compartment: a document of the register's kind made from
// the cell stock of one compartment of a warehouse section, between two
// racks. The register asks the section, the compartment and the racks in
// the dialog TfrmReestrCellRevision ("Ревизия по отсеку").

#include "ui/base/FormKart.h"

#include <optional>
#include <string>

class TEditNumber;
class TShopCommonSprPanelCode;
namespace qx::ui {
class Button;
} // namespace qx::ui

// The checks of the dialog's OK, in their order: the control to focus and
// the warning, or nullopt when the dialog may close. The first rack is not
// checked.
struct TCellRevisionRefusal {
    std::string Control;
    std::string Text;
};
std::optional<TCellRevisionRefusal> CellRevisionCheck(int IdSection, int PartSection, int StellageEnd);

class TfrmReestrCellRevision : public TFormKart {
public:
    explicit TfrmReestrCellRevision(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmReestrCellRevision"; }

    // The object of accounting whose analytic records are the sections.
    int IdTypeSection = 0;

    // The section: a record of the object's reference, typed by its code
    // or chosen from the reference with F2.
    TShopCommonSprPanelCode* pnlSection = nullptr;
    TEditNumber* edtPartSection = nullptr;
    TEditNumber* edtStellageBegin = nullptr;
    TEditNumber* edtStellageEnd = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    // The section the panel holds; 0 when none.
    int IdSection = 0;
    int PartSection() const;
    int StellageBegin() const;
    int StellageEnd() const;

    void FormShow();
    void BtnOk1Click();
    // Takes the section the panel holds.
    void ApplySectionCode();

private:
    void focusSection();
};
