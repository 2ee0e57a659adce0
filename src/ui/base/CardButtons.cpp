#include "ui/base/CardButtons.h"

#include "platform/ui/Containers.h"

using namespace qx::ui;

TCardButtons AddCardButtons(Form& Card, bool WithEdit) {
    TCardButtons b;
    auto* bottom = Card.add<Panel>("pnlButtons");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, 380, 560, 40);
    bottom->setCaption("");
    if (WithEdit) {
        b.Edit = bottom->add<Button>("btnEditKart");
        b.Edit->setCaption("Редактировать");
        b.Edit->setBounds(10, 8, 120, 25);
    }
    b.Ok = bottom->add<Button>("BtnOk1");
    b.Ok->setCaption("Ok");
    b.Ok->setBounds(360, 8, 90, 25);
    b.Cancel = bottom->add<Button>("BtnCancel1");
    b.Cancel->setCaption("Отмена");
    b.Cancel->setBounds(460, 8, 90, 25);
    b.Cancel->setModalResult(mr::Cancel);
    b.Cancel->setCancel(true);
    return b;
}
