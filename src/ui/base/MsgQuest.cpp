#include "ui/base/MsgQuest.h"

#include "ui/base/MsgInfo.h"
#include "ui/base/csCommonBitmap.h"

#include "platform/ui/Application.h"

#include <cmath>
#include <memory>
#include <string>

using namespace qx::ui;

TfrmQuest::TfrmQuest(Component* owner) : TFormKart(owner) {
    SetUpBoxFrame(*this, 348, 144);

    pnlTop = add<Panel>("pnlTop");
    pnlTop->setBevelOuter(Bevel::None);
    pnlTop->setBounds(0, 0, 348, 96);
    pnlImg = AddBoxImageColumn(*pnlTop, "pnlImg", Image2);
    pnlMsg = pnlTop->add<Panel>("pnlMsg");
    pnlMsg->setBevelOuter(Bevel::None);
    pnlMsg->setAlign(Align::Client);
    msg = pnlMsg->add<Label>("msg");
    msg->setWordWrap(true);
    msg->setBounds(6, 6, 10, 16);

    BtnOk = add<TBtnOk>("BtnOk");
    BtnOk->setBounds(66, 102, 90, 32);
    btn3 = add<TBtnOk>("btn3");
    btn3->setCaption("Все");
    btn3->setModalResult(mr::All);
    btn3->setBounds(129, 102, 90, 32);
    BtnCancel = add<TBtnCancel>("BtnCancel");
    BtnCancel->setBounds(192, 102, 90, 32);
}

void TfrmQuest::doShow() {
    FormShow();
    TFormKart::doShow();
}

void TfrmQuest::FormShow() {
    ApplyMessageFontSize(*this, msg);
    btn3->setGlyph("CSBBALL");
    if (Control* c = FocusOnShow.get(); c && c->canFocus()) setActiveControl(c);
}

void TC_ButtonClick::ButtonClick(Component* Sender) {
    const std::string& name = Sender->name();
    try {
        Result = std::stoi(name.substr(2));
    } catch (...) {
        Result = -1;
    }
    if (auto* c = dynamic_cast<Control*>(Sender))
        if (Form* f = c->form()) f->close();
}

void SetUpBoxFrame(TFormKart& Form, int ClientWidth, int ClientHeight) {
    Form.setCaption("Внимание!");
    Form.setBorderStyle(BorderStyle::Dialog);
    Form.setPosition(FormPosition::ScreenCenter);
    Form.setClientSize(ClientWidth, ClientHeight);
}

Panel* AddBoxImageColumn(Control& Parent, std::string_view PanelName, Image*& Picture) {
    auto* panel = Parent.add<Panel>(PanelName);
    panel->setBevelOuter(Bevel::None);
    panel->setWidth(55);
    panel->setAlign(Align::Left);
    Picture = panel->add<Image>("Image2");
    Picture->setBounds(5, 8, 45, 45);
    Picture->setCenter(true);
    Picture->setPictureData(BoxIconPicture(BoxIcon::Question));
    return panel;
}

void CentreOneAllCancel(int FormWidth, Button& Ok, Button& All, Button& Cancel) {
    const int middle = int(std::lround((FormWidth - All.width()) / 2.0)) - ScaleByDpi(2);
    All.setLeft(middle);
    Ok.setLeft(middle - ScaleByDpi(8) - Ok.width());
    Cancel.setLeft(middle + All.width() + ScaleByDpi(8));
}

Button* AddDialogButton(Control& Parent, const DialogButton& Spec, bool Cancel, TC_ButtonClick& Collector) {
    auto* b = Parent.add<Button>("B_" + std::to_string(Spec.result));
    b->setCaption(Spec.caption);
    b->setCancel(Cancel);
    b->OnClick = [c = &Collector](Component* sender) { c->ButtonClick(sender); };
    return b;
}

namespace {

void setMessage(TfrmQuest& f, const MessageRequest& r) {
    f.msg->setWordWrap(false);
    f.msg->setCaption(BoxLabelText(r.text));
    ApplyMessageFontSize(f, f.msg);
    f.msg->setBounds(6, 6, f.msg->textWidth(), f.msg->textHeight());
}

int half(int v) { return int(std::lround(v / 2.0)); }

// A general dialog shows the picture of its kind; a plain dialog asks.
BoxIcon dialogIcon(const MessageRequest& r) {
    switch (r.kind) {
    case MessageKind::Info: return BoxIcon::Information;
    case MessageKind::Error: return BoxIcon::Error;
    case MessageKind::Warning: return BoxIcon::Warning;
    default: return BoxIcon::Question;
    }
}

} // namespace

int RunQuestBox(const MessageRequest& r) {
    auto form = makeForm<TfrmQuest>(nullptr);
    TfrmQuest& f = *form;
    f.setCaption(r.caption);
    setMessage(f, r);
    const int labelWidth = f.msg->width();
    const bool oneAll = r.buttons.size() >= 3;
    std::vector<Button*> buttons = oneAll ? std::vector<Button*>{f.BtnOk, f.btn3, f.BtnCancel}
                                          : std::vector<Button*>{f.BtnOk, f.BtnCancel};
    for (size_t i = 0; i < buttons.size() && i < r.buttons.size(); ++i) {
        buttons[i]->setCaption(r.buttons[i].caption);
        buttons[i]->setModalResult(r.buttons[i].result);
        buttons[i]->setCancel(int(i) == r.cancelButton);
    }
    if (r.defaultButton >= 0 && r.defaultButton < int(buttons.size())) f.FocusOnShow = buttons[r.defaultButton];
    f.btn3->setVisible(oneAll);
    if (labelWidth > 100) f.setWidth(ScaleByDpi(labelWidth + 84));
    if (oneAll) {
        CentreOneAllCancel(f.width(), *f.BtnOk, *f.btn3, *f.BtnCancel);
        if (r.stayOnTop) f.setFormStyle(FormStyle::StayOnTop);
    } else {
        if (f.width() < 250) f.setWidth(250);
        if (f.msg->height() > 70) f.setHeight(ScaleByDpi(f.msg->height() + 62));
        const int m = half(f.width());
        f.BtnCancel->setLeft(m + 8);
        f.BtnOk->setLeft(m - ScaleByDpi(8) - f.BtnOk->width());
    }
    for (Button* b : buttons) b->setTop(f.height() - b->height() - 10);
    f.pnlTop->setBounds(0, 0, f.width(), f.height() - 48);
    const ModalResult result = f.showModal();
    return result == mr::None ? 2 : result;
}

int RunAnyDialog(const MessageRequest& r) {
    auto form = makeForm<TfrmQuest>(nullptr);
    TfrmQuest& f = *form;
    auto collector = std::make_unique<TC_ButtonClick>();
    f.setCaption(r.caption);
    setMessage(f, r);
    f.msg->setTransparent(true);
    f.Image2->setPictureData(BoxIconPicture(dialogIcon(r)));
    f.BtnOk->setVisible(false);
    f.btn3->setVisible(false);
    f.BtnCancel->setVisible(false);

    const int n = int(r.buttons.size());
    std::vector<Button*> buttons;
    for (int i = 0; i < n; ++i) {
        const DialogButton& spec = r.buttons[i];
        Button* b = AddDialogButton(f, spec, i == r.cancelButton, *collector);
        b->setBounds(ScaleByDpi(i * 105 + 8), 0, ScaleByDpi(90), ScaleByDpi(32));
        b->setGlyph(spec.glyph);
        buttons.push_back(b);
    }
    const int labelWidth = f.msg->width();
    if (labelWidth + 84 > n * 105 + 16) f.setWidth(ScaleByDpi(labelWidth + 84));
    else f.setWidth(ScaleByDpi(n * 105 + 30));
    if (f.msg->height() > 70) f.setHeight(f.height() + ScaleByDpi(f.msg->height() - 62));
    f.pnlTop->setBounds(0, 0, f.width(), f.height() - 48);

    // The buttons as one centred row.
    const int row = ScaleByDpi(n * 105 - 15);
    int left = half(f.width() - row) - 2;
    for (Button* b : buttons) {
        b->setBounds(left, f.height() - b->height() - 8, b->width(), b->height());
        left = b->right() + ScaleByDpi(15);
    }
    if (r.defaultButton >= 0 && r.defaultButton < n) f.FocusOnShow = buttons[r.defaultButton];
    f.showModal();
    return collector->Result;
}

int RunAnyDialog2(const MessageRequest& r) {
    auto form = makeForm<TFormKart>(nullptr);
    TFormKart& f = *form;
    auto collector = std::make_unique<TC_ButtonClick>();
    f.setBorderStyle(BorderStyle::Dialog);
    f.setCaption(r.caption);
    const int n = int(r.buttons.size());
    f.setClientSize(ScaleByDpi(n * 105 + 20), ScaleByDpi(160));
    const ScreenInfo& screen = app().screen();
    f.setBounds(half(screen.width - f.width()), half(screen.height - f.height()), f.width(), f.height());

    auto* panel = f.add<Panel>("Panel1");
    panel->setAlign(Align::Top);
    panel->setHeight(ScaleByDpi(90));
    panel->setBevelInner(Bevel::Lowered);
    panel->setBevelOuter(Bevel::Raised);
    auto* label = panel->add<Label>("Label1");
    label->setWordWrap(true);
    label->setAutoSize(false);
    label->setCaption(BoxLabelText(r.text));
    label->setBounds(ScaleByDpi(10), ScaleByDpi(10), f.width() - ScaleByDpi(25), f.height() - ScaleByDpi(100));

    Button* focus = nullptr;
    for (int i = 0; i < n; ++i) {
        const DialogButton& spec = r.buttons[i];
        Button* b = AddDialogButton(f, spec, i == r.cancelButton, *collector);
        b->setBounds(ScaleByDpi(i * 105 + 20), ScaleByDpi(100), ScaleByDpi(90), 25);
        b->setGlyph(spec.glyph);
        if (i == r.defaultButton) focus = b;
    }
    Watch<Control> focusOnShow(focus);
    f.OnShow = [&f, focusOnShow](Component*) {
        if (Control* c = focusOnShow.get(); c && c->canFocus()) f.setActiveControl(c);
    };
    f.showModal();
    return collector->Result;
}
