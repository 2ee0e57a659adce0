#include "ui/base/csMailToParams.h"

namespace ui = qx::ui;

TfrmMailTo::TfrmMailTo(ui::Component* owner) : Form(owner) {
    setCaption("Параметры экспорта");
    setBounds(0, 0, 360, 320);
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::FormPosition::ScreenCenter);

    csPanel1 = add<TcsPanel>("csPanel1");
    csPanel1->setHeight(72);
    csPanel1->setAlign(ui::Align::Bottom);
    chbPack = csPanel1->add<TcsCheckBox>("chbPack");
    chbPack->setCaption("Упаковать файл архиватором");
    chbPack->setBounds(10, 8, 300, 20);
    BtnOk1 = csPanel1->add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(170, 38, 85, 25);
    BtnCancel1 = csPanel1->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(262, 38, 85, 25);

    csPanel2 = add<TcsPanel>("csPanel2");
    csPanel2->setAlign(ui::Align::Client);
    lblFormats = csPanel2->add<ui::Label>("lblFormats");
    lblFormats->setCaption("Формат файла для отправки:");
    lblFormats->setHeight(20);
    lblFormats->setAlign(ui::Align::Top);
    lbFormats = csPanel2->add<ui::ListBox>("lbFormats");
    lbFormats->setAlign(ui::Align::Client);
    // A double click chooses the format and closes the form.
    lbFormats->OnDblClick = [this](ui::Component*) { setModalResult(ui::mr::Ok); };
}
