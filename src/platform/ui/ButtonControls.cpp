/*
 * Implements a push button and a check box whose named properties are closures over their own
 * fields, so a write by name goes through the same setter as a call from code wherever one is
 * used. Input ends in one place for each: a button's blank key goes to click(), while a check
 * box's key and mouse go to toggle(), which picks the next state and leaves storing it and
 * clicking to setState().
 */
#include "platform/ui/ButtonControls.h"

#include "platform/ui/Application.h"
#include "platform/ui/Components.h"
#include "platform/ui/ControlText.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace qx::ui {

// --- Button ------------------------------------------------------------------

Button::Button(Component* owner) : Control(owner) {
    setBounds(0, 0, 75, 25);
    defineProperty("ModalResult", [this] { return Variant(modalResult_); },
                   [this](const Variant& v) { modalResult_ = ModalResult(v.asIntOr()); });
    defineProperty("Default", [this] { return Variant(default_); },
                   [this](const Variant& v) { setDefault(v.asBoolOr()); });
    defineProperty("Cancel", [this] { return Variant(cancel_); },
                   [this](const Variant& v) { setCancel(v.asBoolOr()); });
    defineProperty("Glyph", [this] { return Variant(glyph_); }, [this](const Variant& v) { setGlyph(v.asString()); });
    defineProperty("ImageIndex", [this] { return Variant(imageIndex_); },
                   [this](const Variant& v) { setImageIndex(int(v.asIntOr())); });
}

void Button::click() {
    // With mr::None the form's result is left untouched. Setting it before the handler runs lets
    // the handler overwrite it.
    if (Form* f = form(); f && modalResult_ != mr::None) f->setModalResult(modalResult_);
    Control::click();
}

void Button::defaultKeyPress(char32_t& ch) {
    if (ch == ' ') click();
}

// --- CheckBox ----------------------------------------------------------------

CheckBox::CheckBox(Component* owner) : Control(owner) {
    setBounds(0, 0, 97, 17);
    defineProperty("Checked", [this] { return Variant(checked()); },
                   [this](const Variant& v) { setChecked(v.asBoolOr()); });
    defineProperty("State", [this] { return Variant(int(state_)); },
                   [this](const Variant& v) { setState(CheckState(v.asIntOr())); });
    defineProperty("AllowGrayed", [this] { return Variant(allowGrayed_); },
                   [this](const Variant& v) { setAllowGrayed(v.asBoolOr()); });
    defineProperty("ReadOnly", [this] { return Variant(readOnly_); }, [this](const Variant& v) { setReadOnly(v.asBoolOr()); });
}

void CheckBox::setState(CheckState s) {
    // Setting the present state again does nothing, so a second setChecked(true) does not click.
    if (s == state_) return;
    state_ = s;
    changed(Change::State);
    // Clicked last, so a handler that asks checked() reads the new state.
    click();
}

void CheckBox::toggle() {
    // Only toggling honours readOnly_; setState() and the State property still change a read-only
    // box.
    if (readOnly_) return;
    switch (state_) {
    case CheckState::Unchecked: setState(CheckState::Checked); break;
    // With allowGrayed_ the cycle is Unchecked, Checked, Grayed, Unchecked; without it Grayed is
    // skipped here, though code can still set it.
    case CheckState::Checked: setState(allowGrayed_ ? CheckState::Grayed : CheckState::Unchecked); break;
    case CheckState::Grayed: setState(CheckState::Unchecked); break;
    }
}

void CheckBox::defaultKeyPress(char32_t& ch) {
    if (ch == ' ') toggle();
}

} // namespace qx::ui
