#include "ui/base/MsgPicture.h"

using namespace qx::ui;

TfrmShowPic::TfrmShowPic(Component* owner) : Form(owner) {
    setCaption("Изображение");
    setPosition(FormPosition::ScreenCenter);
    setKeyPreview(true);
    setClientSize(640, 480);
    Panel1 = add<Panel>("Panel1");
    Panel1->setAlign(Align::Bottom);
    Panel1->setHeight(41);
    Panel1->setBevelOuter(Bevel::None);
    BtnOk1 = Panel1->add<TBtnOk>("BtnOk1");
    BtnCancel1 = Panel1->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(640 - 8 - 90, 8, 90, 25);
    BtnOk1->setBounds(640 - 8 - 90 - 6 - 90, 8, 90, 25);
    Panel1->OnResize = [this](Component*) { Panel1Resize(); };
}

bool TfrmShowPic::dialogKey(KeyCode Key, ShiftState Shift) {
    // Arrows scroll the picture instead of moving between the buttons.
    if (Key == vk::Left || Key == vk::Right || Key == vk::Up || Key == vk::Down) return false;
    return Form::dialogKey(Key, Shift);
}

void TfrmShowPic::Panel1Resize() {
    // OK and Cancel stay at the right edge.
    BtnCancel1->setLeft(Panel1->width() - 8 - BtnCancel1->width());
    BtnOk1->setLeft(BtnCancel1->left() - 6 - BtnOk1->width());
}

TcsFrameImageViewer* TfrmShowPic::Viewer() const {
    for (Control* c : children())
        if (auto* v = dynamic_cast<TcsFrameImageViewer*>(c)) return v;
    return nullptr;
}

void TfrmShowPic::keyDown(KeyCode& Key, ShiftState Shift) {
    Form::keyDown(Key, Shift);
    if (Key) FormKeyDown(Key, Shift);
}

void TfrmShowPic::keyUp(KeyCode& Key, ShiftState Shift) {
    Form::keyUp(Key, Shift);
    if (Key) FormKeyUp(Key, Shift);
}

void TfrmShowPic::keyPress(char32_t& Key) {
    Form::keyPress(Key);
    if (Key) FormKeyPress(Key);
}

void TfrmShowPic::doShow() {
    Form::doShow();
    FormShow();
}

void TfrmShowPic::FormKeyDown(KeyCode& Key, ShiftState Shift) {
    if (TcsFrameImageViewer* v = Viewer()) v->ViewerKeyDown(Key, Shift);
}

void TfrmShowPic::FormKeyUp(KeyCode& Key, ShiftState Shift) {
    if (TcsFrameImageViewer* v = Viewer()) v->ViewerKeyUp(Key, Shift);
}

void TfrmShowPic::FormKeyPress(char32_t& Key) {
    if (TcsFrameImageViewer* v = Viewer()) v->ViewerKeyPress(Key);
}

void TfrmShowPic::Exit1Click() { close(); }

void TfrmShowPic::FormShow() { ShownCaption = caption(); }

int ShowPictureModal(TcsFrameImageViewer& Viewer, const std::string& Caption) {
    Control* home = Viewer.parent();
    const Rect bounds = Viewer.bounds();
    const Align align = Viewer.align();
    auto form = makeForm<TfrmShowPic>();
    form->setCaption(Caption);
    Viewer.setParent(form.get());
    Viewer.setAlign(Align::Client);
    Watch<TcsFrameImageViewer> viewer(&Viewer);
    const int result = form->showModal();
    if (viewer) {
        Viewer.setParent(home);
        Viewer.setAlign(align);
        if (align == Align::None) Viewer.setBounds(bounds);
        Viewer.ApplyZoom();
    }
    return result;
}
