/*
 * Clicks at once on a press and lets a timer started by the same press repeat the click, with
 * pressed_ telling a late tick that the button is already up.
 */
#include "ui/base/DbNavButton.h"

TDbNavButton::TDbNavButton(qx::ui::Component* owner) : ToolButton(owner) {}

TDbNavButton::~TDbNavButton() {
    try {
        if (repeatTimer_) repeatTimer_->setEnabled(false);
    } catch (...) {
        // A destructor cannot raise.
    }
}

void TDbNavButton::MouseDown() {
    pressed_ = true;
    click();
    if (!(NavStyle & nsAllowTimer)) return;
    if (!repeatTimer_) {
        repeatTimer_ = make<qx::ui::Timer>();
        repeatTimer_->OnTimer = [this](qx::ui::Component*) { timerTick(); };
    }
    repeatTimer_->setEnabled(true);
    // The last hold's ticks left the interval at 100 ms, so the longer first delay is set anew.
    repeatTimer_->setInterval(400);
}

void TDbNavButton::timerTick() {
    repeatTimer_->setInterval(100);
    if (!pressed_) return;
    try {
        click();
    } catch (...) {
        // A click that fails ends the repeat before the error goes on; otherwise it would be
        // raised again every 100 ms.
        repeatTimer_->setEnabled(false);
        throw;
    }
}

void TDbNavButton::MouseUp() {
    pressed_ = false;
    try {
        if (repeatTimer_) repeatTimer_->setEnabled(false);
    } catch (...) {
        // A timer that cannot stop stops with the button.
    }
}
