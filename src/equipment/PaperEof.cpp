#include "equipment/PaperEof.h"

#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"

using namespace qx::ui;

std::string PaperEofHint() {
    return "   Устраните проблему и нажмите кнопку \"Повтор\"\r"
           "   Выход из режима регистрации чеков - кнопка \"Отмена чека\" ";
}

TfrmPaperEof::TfrmPaperEof(Component* owner) : TFormKart(owner) {
    setName("frmPaperEof");
    setCaption("Внимание!");
    setBorderStyle(BorderStyle::Dialog);
    setFormStyle(FormStyle::StayOnTop);
    setPosition(FormPosition::ScreenCenter);
    // Room for the three lines of the message inside the borders.
    setBounds(0, 0, 540, 190);
    Picture = add<Image>("Image1");
    Picture->setBounds(12, 16, 48, 48);
    Msg = add<Label>("Msg");
    Msg->setAutoSize(false);
    Msg->setWordWrap(true);
    Msg->setBounds(72, 16, 440, 90);
    Msg->setText("В ККМ закончилась бумага.\r" + PaperEofHint());
    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->setCaption("Повтор");
    BtnOk1->setModalResult(mr::Ok);
    BtnOk1->setBounds(268, 124, 110, 28);
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена чека");
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setBounds(388, 124, 128, 28);
    OnShow = [this](Component*) { BtnOk1->setFocus(); };
}
