/*
 * Builds an empty dialog frame: a bar with the two buttons at the bottom and pnlTop over the
 * remaining 316 of the 346 pixels of height, where a script puts its own controls.
 */
#include "script/host/csFormDialog.h"

#include "script/host/ScriptDialogForm.h"
#include "ui/base/FormLayout.h"

using namespace qx::ui;

TcsFormDialog::TcsFormDialog(Component* owner) : TcsForm(owner) {
    setName(UniqueFormName(owner, "csFormDialog"));
    setCaption("");
    setClientSize(572, 346);
    setPosition(FormPosition::ScreenCenter);

    pnlBottom = add<Panel>("pnlBottom");
    pnlBottom->setAlign(Align::Bottom);
    pnlBottom->setBounds(0, 316, 572, 30);
    pnlBottom->setBevelOuter(Bevel::None);
    pnlBottom->setCaption("");
    pnlButton = pnlBottom->add<Panel>("pnlButton");
    pnlButton->setAlign(Align::Right);
    pnlButton->setBounds(294, 0, 278, 30);
    pnlButton->setBevelOuter(Bevel::None);
    pnlButton->setCaption("");
    BtnOk = pnlButton->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(94, 2, 88, 26);
    BtnCancel = pnlButton->add<TBtnCancel>("BtnCancel");
    BtnCancel->setBounds(186, 2, 88, 26);
    BtnCancel->setCancel(true);

    pnlTop = add<Panel>("pnlTop");
    pnlTop->setAlign(Align::Client);
    pnlTop->setBounds(0, 0, 572, 316);
    pnlTop->setBevelInner(Bevel::Lowered);
    pnlTop->setCaption("");

    // Made last: the layout takes over the form's creation and destruction.
    FormLayout = make<TFormLayout>("FormLayout");
}

// The hint bar and OkButton are set before the base class runs its own creation step, so that step
// already finds both. OkButton names the button that Ctrl+Enter presses.
void TcsFormDialog::doCreate() {
    SetShowHintBar(true);
    OkButton = BtnOk;
    TcsForm::doCreate();
}
