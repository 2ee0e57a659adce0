#include "script/editor/dlgReplaceText.h"

using namespace qx::ui;

TTextReplaceDialog::TTextReplaceDialog(Component* owner) : TTextSearchDialog(owner) {
    setName("TextReplaceDialog");
    setCaption("Найти и заменить текст");
    Label2 = add<Label>("Label2");
    Label2->setCaption("Заменить на:");
    Label2->setBounds(8, 40, 80, 16);
    cbReplaceText = add<ComboBox>("cbReplaceText");
    cbReplaceText->setStyle(ComboBox::Style::DropDown);
    cbReplaceText->setBounds(96, 36, 236, 21);
}

bool TTextReplaceDialog::closeQuery() {
    if (modalResult() == mr::Ok) MoveToTop(*cbReplaceText);
    return TTextSearchDialog::closeQuery();
}
