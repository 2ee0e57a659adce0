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
    setBounds(0, 0, 460, 170);
    Picture = add<Image>("Image1");
    Picture->setBounds(12, 16, 48, 48);
    Msg = add<Label>("Msg");
    Msg->setBounds(72, 16, 376, 80);
    Msg->setText("В ККМ закончилась бумага.\r" + PaperEofHint());
    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->setCaption("Повтор");
    BtnOk1->setModalResult(mr::Ok);
    BtnOk1->setBounds(200, 120, 110, 28);
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена чека");
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setBounds(320, 120, 128, 28);
    OnShow = [this](Component*) { BtnOk1->setFocus(); };
}
