/*
 * Lays out a small modal dialog with one edit box and Ok and Cancel buttons. The constructor
 * places the controls; doShow then gives Ok its modal result and puts the focus in the box.
 */
#include "script/editor/AddWatches.h"

using namespace qx::ui;

TfrmAddWatch::TfrmAddWatch(Component* owner) : TFormKart(owner) {
    setName("frmAddWatch");
    setCaption("Добавление");
    setBounds(0, 0, 360, 100);
    edtwatch = add<Edit>("edtwatch");
    edtwatch->setBounds(8, 12, 344, 21);
    BtnOk = add<TBtnOk>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setBounds(176, 56, 84, 30);
    BtnCancel = add<TBtnCancel>("BtnCancel");
    BtnCancel->setCaption("Отмена");
    BtnCancel->setBounds(268, 56, 84, 30);
}

void TfrmAddWatch::doShow() {
    BtnOk->setModalResult(mr::Ok);
    OkButton = BtnOk;
    TFormKart::doShow();
    setActiveControl(edtwatch);
}
