#include "warehouse/CellRevision.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "goods/ShopSprPanelCode.h"

#include <cmath>

using namespace qx::ui;

std::optional<TCellRevisionRefusal> CellRevisionCheck(int IdSection, int PartSection, int StellageEnd) {
    if (IdSection <= 0) return TCellRevisionRefusal{"pnlSection", "Укажите код секции"};
    if (PartSection <= 0) return TCellRevisionRefusal{"edtPartSection", "Укажите отсек"};
    if (StellageEnd > 0) return std::nullopt;
    return TCellRevisionRefusal{"edtStellageEnd", "Укажите диапазон стеллажей"};
}

TfrmReestrCellRevision::TfrmReestrCellRevision(Component* owner) : TFormKart(owner) {
    setName("frmReestrCellRevision");
    setCaption("Ревизия по отсеку");
    setClientSize(420, 170);
    auto label = [this](const char* name, const char* caption, int top) {
        auto* l = add<Label>(name);
        l->setCaption(caption);
        l->setBounds(8, top + 4, 100, 16);
    };
    label("lblSection", "Секция/ склад", 10);
    pnlSection = add<TShopCommonSprPanelCode>("pnlSection");
    pnlSection->setBounds(110, 10, 300, 24);
    pnlSection->SetFieldName("NAME");
    pnlSection->setHint("   F2 - вызов справочника");
    pnlSection->AfterUserSetCode = [this](Component*) { ApplySectionCode(); };
    pnlSection->PrepareQueries();
    label("lblPartSection", "Отсек", 42);
    edtPartSection = add<TEditNumber>("edtPartSection");
    edtPartSection->setBounds(110, 42, 80, 24);
    label("lblStellage", "Стеллажи", 74);
    edtStellageBegin = add<TEditNumber>("edtStellageBegin");
    edtStellageBegin->setBounds(110, 74, 80, 24);
    edtStellageEnd = add<TEditNumber>("edtStellageEnd");
    edtStellageEnd->setBounds(200, 74, 80, 24);
    for (TEditNumber* e : {edtPartSection, edtStellageBegin, edtStellageEnd}) e->SetDecimalCount(0);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(220, 130, 90, 26);
    // The OK handler decides whether the dialog closes.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(320, 130, 90, 26);
    OkButton = BtnOk1;
    OnShow = [this](Component*) { FormShow(); };
}

int TfrmReestrCellRevision::PartSection() const { return static_cast<int>(std::trunc(edtPartSection->valueOr0())); }
int TfrmReestrCellRevision::StellageBegin() const { return static_cast<int>(std::trunc(edtStellageBegin->valueOr0())); }
int TfrmReestrCellRevision::StellageEnd() const { return static_cast<int>(std::trunc(edtStellageEnd->valueOr0())); }

void TfrmReestrCellRevision::focusSection() {
    if (Control* e = pnlSection->CodeEdit(); e && e->canFocus()) e->setFocus();
}

void TfrmReestrCellRevision::ApplySectionCode() { IdSection = pnlSection->IdValue() > 0 ? pnlSection->IdValue() : 0; }

void TfrmReestrCellRevision::FormShow() {
    setHelpContext(*this, 17);
    // The panel offers the records of the sections' object; the code typed
    // before is looked up again among them.
    pnlSection->SetIdType(IdTypeSection);
    pnlSection->SetCodeText(pnlSection->CodeText());
    if (pnlSection->IdValue() <= 0 && MainShop && IdTypeSection > 0) {
        Opers oper;
        if (MainShop->ReadOpers(IdTypeSection, oper) && !Trim(oper.CodeSprDefault).empty())
            pnlSection->SetCodeText(Trim(oper.CodeSprDefault));
    }
    ApplySectionCode();
    edtPartSection->setValue(0.0);
    edtStellageBegin->setValue(0.0);
    edtStellageEnd->setValue(0.0);
    focusSection();
}

void TfrmReestrCellRevision::BtnOk1Click() {
    ApplySectionCode();
    if (const auto refusal = CellRevisionCheck(IdSection, PartSection(), StellageEnd())) {
        ShowWarning(refusal->Text);
        if (refusal->Control == "pnlSection") focusSection();
        else if (auto* c = dynamic_cast<Control*>(findComponent(refusal->Control))) c->setFocus();
        return;
    }
    setModalResult(mr::Ok);
}
