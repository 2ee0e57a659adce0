#include "ui/base/VirtualNumKeyboard.h"

#include "platform/ui/Application.h"

using namespace qx::ui;

TNumKeyBoard::TNumKeyBoard(Component* owner) : Panel(owner) {
    setBevelOuter(Bevel::None);
    setBounds(0, 0, 208, 176);
    btn_7 = key("btn_7", "7", 0, 0, vk::Numpad0 + 7);
    btn_8 = key("btn_8", "8", 52, 0, vk::Numpad0 + 8);
    btn_9 = key("btn_9", "9", 104, 0, vk::Numpad0 + 9);
    btn_minus = key("btn_minus", "-", 156, 0, vk::Subtract);
    btn_4 = key("btn_4", "4", 0, 44, vk::Numpad0 + 4);
    btn_5 = key("btn_5", "5", 52, 44, vk::Numpad0 + 5);
    btn_6 = key("btn_6", "6", 104, 44, vk::Numpad0 + 6);
    btn_plus = key("btn_plus", "+", 156, 44, vk::Add, 88);
    btn_1 = key("btn_1", "1", 0, 88, vk::Numpad0 + 1);
    btn_2 = key("btn_2", "2", 52, 88, vk::Numpad0 + 2);
    btn_3 = key("btn_3", "3", 104, 88, vk::Numpad0 + 3);
    btn_0 = key("btn_0", "0", 0, 132, vk::Numpad0);
    btn_00 = key("btn_00", "00", 52, 132, DoubleZeroTag);
    btn_point = key("btn_point", ".", 104, 132, vk::Decimal);
    btn_backspace = key("btn_backspace", "Del", 156, 132, vk::Back);

    // Plus and minus type nothing: they tell the host when pressed.
    for (TNumKeyButton* b : {btn_plus, btn_minus}) {
        b->OnClick = nullptr;
        b->OnMouseDown = [this](Component* sender) {
            if (OnBtnClick) OnBtnClick(sender);
        };
    }
}

TNumKeyButton* TNumKeyBoard::key(const char* name, const char* caption, int left, int top, int64_t tag, int height) {
    // Owned by the keypad, as a frame owns its parts: two keypads on one form
    // keep their buttons apart.
    auto* b = make<TNumKeyButton>(name);
    b->setParent(this);
    b->setCaption(caption);
    b->setBounds(left, top, 52, height);
    Font f = b->font();
    f.name = "Arial";
    f.size = 14;  // 19 pixels
    b->setFont(f);
    b->setTag(tag);
    b->OnClick = [this](Component* sender) { btnClick(sender); };
    return b;
}

void TNumKeyBoard::sendKey(KeyCode k) {
    Form* target = app().activeForm();
    if (!target) target = form();
    if (target) target->pressKey(k);
}

void TNumKeyBoard::btnClick(Component* Sender) {
    if (!Sender) return;
    if (Sender->tag() == DoubleZeroTag) {
        if (OnBtnClick) {
            OnBtnClick(Sender);
            return;
        }
        sendKey(vk::Numpad0);
        sendKey(vk::Numpad0);
        return;
    }
    sendKey(KeyCode(Sender->tag()));
}
