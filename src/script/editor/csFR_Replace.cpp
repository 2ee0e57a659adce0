#include "script/editor/csFR_Replace.h"

using namespace qx::ui;

TfrmReplaceText::TfrmReplaceText(Component* owner) : TfrmSearchText(owner) {
    setName("frmReplaceText");
    Label2 = add<Label>("Label2");
    Label2->setCaption("Заменить на:");
    Label2->setBounds(8, 40, 80, 16);
    cmbReplace = add<ComboBox>("cmbReplace");
    cmbReplace->setBounds(96, 36, 224, 21);
}

void TfrmReplaceText::doShow() {
    cmbReplace->setStyle(ComboBox::Style::DropDown);
    TfrmSearchText::doShow();
}

void TfrmReplaceText::Collect(TSearchRequest& Request) {
    TfrmSearchText::Collect(Request);
    Request.Replace = cmbReplace->text();
    AddToHistory(*cmbReplace, Request.Replace);
}
