#pragma once

// "Замена фрагментов наименования в настройках": the parameters of a bulk
// rename in the settings of the accounting (the fragment and its
// replacement, where to replace, and as the caller needs: trailing digits of
// codes, an object of accounting, a group of objects, a book of entries, an
// owner). The caller hides what it does not need, shows the window modally
// and performs the replacement with what was entered. The fragments and the
// owner are offered again at the next show (report variables "rnis_Name1",
// "rnis_Name2", "rnis_IdFirm").
//
//   auto* f = app().createForm<TfrmReplaceNameInSetting>();
//   f->edtCode->setVisible(false); f->pnlFirm->setVisible(false); ...
//   if (f->showModal() == mr::Ok) replace(f->edtName1->text(), f->edtName2->text(), ...);

#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"

class TcsPanelCode;

class TfrmReplaceNameInSetting : public TFormKart {
public:
    explicit TfrmReplaceNameInSetting(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmReplaceNameInSetting"; }

    TcsTextEdit *edtName1 = nullptr, *edtName2 = nullptr, *edtCode = nullptr;
    qx::ui::CheckBox *chbInMoves = nullptr, *chbInTypeOper = nullptr, *chbInMenu = nullptr,
                     *chbWriteOnlyInSuccess = nullptr;
    TcsPanelCode *pnlTypeOper = nullptr, *pnlShops = nullptr, *pnlBuhBooks = nullptr, *pnlFirm = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    // The reference kind of the owners (the business object's setting).
    int IdTypeSprOfOwners = 12;

    void FormShow();
    // The checks of OK in their order; closes with OK when all pass.
    void BtnOk1Click();
};
