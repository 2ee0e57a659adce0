#include "script/editor/csFR_Srch.h"

#include <vector>

using namespace qx::ui;

void AddToHistory(ComboBox& Box, const std::string& Text) {
    if (Text.empty() || Box.indexOf(Text) >= 0) return;
    std::vector<std::string> items = Box.items();
    items.insert(items.begin(), Text);
    Box.setItems(std::move(items));
}

TfrmSearchText::TfrmSearchText(Component* owner) : TFormKart(owner) {
    setName("frmSearchText");
    setCaption("Поиск текста");
    setBounds(0, 0, 330, 190);

    Label1 = add<Label>("Label1");
    Label1->setCaption("Найти:");
    Label1->setBounds(8, 12, 80, 16);
    cmbFind = add<ComboBox>("cmbFind");
    cmbFind->setBounds(96, 8, 224, 21);

    GroupBox1 = add<GroupBox>("GroupBox1");
    GroupBox1->setCaption("Параметры");
    GroupBox1->setBounds(8, 64, 152, 72);
    chbCase = GroupBox1->add<CheckBox>("chbCase");
    chbCase->setCaption("Учитывать регистр");
    chbCase->setBounds(8, 20, 136, 17);
    chbWord = GroupBox1->add<CheckBox>("chbWord");
    chbWord->setCaption("Целое слово");
    chbWord->setBounds(8, 44, 136, 17);

    rgOrigin = add<RadioGroup>("rgOrigin");
    rgOrigin->setCaption("Искать");
    rgOrigin->setBounds(168, 64, 152, 72);
    rgOrigin->setItems({"С начала", "С текущей позиции"});
    rgOrigin->setItemIndex(1);

    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(144, 148, 84, 30);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(236, 148, 84, 30);
}

void TfrmSearchText::doShow() {
    // OK confirms with Ctrl+Enter too; the boxes take any text and keep a list.
    BtnOk1->setModalResult(mr::Ok);
    OkButton = BtnOk1;
    cmbFind->setStyle(ComboBox::Style::DropDown);
    TFormKart::doShow();
    setActiveControl(cmbFind);
}

void TfrmSearchText::SetSearchText(std::string_view Text) {
    try {
        const std::string t(Text);
        AddToHistory(*cmbFind, t);
        const int i = cmbFind->indexOf(t);
        if (i >= 0) cmbFind->setItemIndex(i);
    } catch (...) {
        // A list that cannot take the text leaves the box as it was.
    }
}

void TfrmSearchText::Collect(TSearchRequest& Request) {
    Request.Find = cmbFind->text();
    AddToHistory(*cmbFind, Request.Find);
    Request.Options.MatchCase = chbCase->checked();
    Request.Options.WholeWord = chbWord->checked();
    Request.Options.FromBegin = FromBegin();
}
