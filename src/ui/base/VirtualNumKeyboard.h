#pragma once

// The on-screen numeric keypad of the touch-screen forms. Its buttons never
// take the focus: a press types its key into whatever control has it.
//
//     7  8  9  -
//     4  5  6  +
//     1  2  3  +
//     0 00  . Del

#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"

#include <string>

// A keypad button: never takes the focus, so the edit keeps it.
class TNumKeyButton : public qx::ui::Button {
public:
    explicit TNumKeyButton(qx::ui::Component* owner = nullptr) : Button(owner) { setTabStop(false); }
    std::string className() const override { return "TcxButton"; }
    bool canHaveFocus() const override { return false; }

    // Set for a key that acts when pressed: OnMouseDown runs then, and the
    // release clicks nothing.
    qx::ui::NotifyEvent OnMouseDown;
    bool actsOnPress() const override { return static_cast<bool>(OnMouseDown); }
    void mouseDown() override {
        if (OnMouseDown) OnMouseDown(this);
    }
};

class TNumKeyBoard : public qx::ui::Panel {
public:
    explicit TNumKeyBoard(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TNumKeyBoard"; }

    // Marker in the tag of the "00" button.
    static constexpr int64_t DoubleZeroTag = 1;

    TNumKeyButton *btn_7, *btn_8, *btn_9, *btn_minus;
    TNumKeyButton *btn_4, *btn_5, *btn_6, *btn_plus;
    TNumKeyButton *btn_1, *btn_2, *btn_3;
    TNumKeyButton *btn_0, *btn_00, *btn_point, *btn_backspace;

    // Raised with the pressed button for "+" and "-" the moment they are
    // pressed (the host decides what they mean, and a held key must not wait
    // for its release) and, when assigned, for "00" instead of typing two zeros.
    qx::ui::NotifyEvent OnBtnClick;

    // The click of the digit, point, "00" and "Del" buttons.
    void btnClick(qx::ui::Component* Sender);

private:
    TNumKeyButton* key(const char* name, const char* caption, int left, int top, int64_t tag, int height = 44);
    // One key stroke (down, the character, up) into the focused control.
    void sendKey(qx::ui::KeyCode key);
};
