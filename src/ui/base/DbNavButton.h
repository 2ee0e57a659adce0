#pragma once

// A navigator tool button that repeats its click while it is held down:
// once at once, again after 400 ms, then every 100 ms until released.

#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"

#include <string>

enum TNavStyleItem : unsigned { nsAllowTimer = 1 };
using TNavStyle = unsigned;

class TDbNavButton : public qx::ui::ToolButton {
public:
    explicit TDbNavButton(qx::ui::Component* owner = nullptr);
    ~TDbNavButton() override;
    std::string className() const override { return "TDbNavButton"; }
    QX_ANCESTRY(TDbNavButton, qx::ui::ToolButton)

    // nsAllowTimer allows the repeat.
    TNavStyle NavStyle = 0;

    // The mouse presses and releases the button.
    void MouseDown();
    void MouseUp();
    bool Pressed() const { return pressed_; }

    bool actsWhileHeld() const override { return (NavStyle & nsAllowTimer) != 0; }
    void heldDown() override { MouseDown(); }
    void heldUp() override { MouseUp(); }

private:
    void timerTick();
    qx::ui::Timer* repeatTimer_ = nullptr;
    bool pressed_ = false;
};
