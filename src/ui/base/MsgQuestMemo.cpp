#include "ui/base/MsgQuestMemo.h"

#include "ui/base/MsgInfo.h"
#include "ui/base/MsgQuest.h"

#include "platform/ui/Application.h"

#include <cmath>
#include <memory>

using namespace qx::ui;

TfrmQuestMemo::TfrmQuestMemo(Component* owner) : TFormKart(owner) {
    SetUpBoxFrame(*this, 442, 301);

    Panel2 = add<Panel>("Panel2");
    Panel2->setHeight(53);
    Panel2->setAlign(Align::Bottom);
    Panel1 = add<Panel>("Panel1");
    Panel1->setBevelInner(Bevel::Lowered);
    Panel1->setAlign(Align::Client);
    Panel4 = AddBoxImageColumn(*Panel1, "Panel4", Image2);
    Panel3 = Panel1->add<Panel>("Panel3");
    Panel3->setBevelOuter(Bevel::None);
    Panel3->setBorderWidth(8);
    Panel3->setAlign(Align::Client);
    Memo = Panel3->add<qx::ui::Memo>("Memo");
    Memo->setReadOnly(true);
    Memo->setWordWrap(false);
    Memo->setAlign(Align::Client);

    BtnOk = Panel2->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(76, 10, 90, 32);
    btn3 = Panel2->add<TBtnOk>("btn3");
    btn3->setCaption("Все");
    btn3->setModalResult(mr::All);
    btn3->setBounds(176, 10, 90, 32);
    BtnCancel = Panel2->add<TBtnCancel>("BtnCancel");
    BtnCancel->setCancel(true);
    BtnCancel->setBounds(276, 10, 90, 32);
}

void TfrmQuestMemo::doShow() {
    if (Control* c = FocusOnShow.get(); c && c->canFocus()) setActiveControl(c);
    TFormKart::doShow();
}

namespace {

int halfOf(int v) { return int(std::lround(v / 2.0)); }

void fillMemo(TfrmQuestMemo& f, const MessageRequest& r) {
    f.setCaption(r.caption);
    if (!r.lines.empty()) f.Memo->setLines(r.lines);
    else f.Memo->setText(BoxLabelText(r.text));
    f.Memo->setCaret(0, 0);
}

} // namespace

int RunQuestMemoBox(const MessageRequest& r) {
    auto form = makeForm<TfrmQuestMemo>(nullptr);
    TfrmQuestMemo& f = *form;
    fillMemo(f, r);
    const bool oneAll = r.buttons.size() >= 3;
    std::vector<Button*> buttons = oneAll ? std::vector<Button*>{f.BtnOk, f.btn3, f.BtnCancel}
                                          : std::vector<Button*>{f.BtnOk, f.BtnCancel};
    for (size_t i = 0; i < buttons.size() && i < r.buttons.size(); ++i) {
        buttons[i]->setCaption(r.buttons[i].caption);
        buttons[i]->setModalResult(r.buttons[i].result);
    }
    f.btn3->setVisible(oneAll);
    if (oneAll) {
        CentreOneAllCancel(f.width(), *f.BtnOk, *f.btn3, *f.BtnCancel);
    } else {
        f.BtnCancel->setLeft(ScaleByDpi(8) + halfOf(f.width()));
        f.BtnOk->setLeft(halfOf(f.width()) - ScaleByDpi(8) - f.BtnOk->width());
    }
    if (r.defaultButton >= 0 && r.defaultButton < int(buttons.size())) f.FocusOnShow = buttons[r.defaultButton];
    const ModalResult result = f.showModal();
    return result == mr::None ? 2 : result;
}

int RunAnyDialogMemo(const MessageRequest& r) {
    auto form = makeForm<TfrmQuestMemo>(nullptr);
    TfrmQuestMemo& f = *form;
    auto collector = std::make_unique<TC_ButtonClick>();
    fillMemo(f, r);
    f.BtnOk->setVisible(false);
    f.btn3->setVisible(false);
    f.BtnCancel->setVisible(false);
    f.BtnCancel->setCancel(false);

    const int n = int(r.buttons.size());
    std::vector<Button*> buttons;
    for (int i = 0; i < n; ++i) {
        const DialogButton& spec = r.buttons[i];
        Button* b = AddDialogButton(*f.Panel2, spec, i == r.cancelButton, *collector);
        b->setBounds(ScaleByDpi(i * 110 + 8), ScaleByDpi(6), ScaleByDpi(90), 32);
        buttons.push_back(b);
    }
    if (f.width() < n * 110 + 16) f.setWidth(ScaleByDpi(n * 110 + 16));
    const int row = ScaleByDpi(n * 98 - 8);
    int left = halfOf(f.width() - row) - 2;
    for (Button* b : buttons) {
        b->setLeft(left);
        left = b->right() + ScaleByDpi(8);
    }
    if (r.defaultButton >= 0 && r.defaultButton < n) f.FocusOnShow = buttons[r.defaultButton];
    f.showModal();
    return collector->Result;
}
