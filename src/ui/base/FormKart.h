#pragma once

// The base of every card, filter and dialog form, and the two standard
// buttons. The form gives all cards one keyboard discipline:
//   - Enter moves to the next field (not in a memo, a grid, a search edit
//     or while a list is open);
//   - Down and Up move between fields of edits, check boxes and closed
//     combo boxes (a closed combo keeps its value), and from a button to the
//     next or previous control;
//   - Ctrl+Enter presses the form's OkButton;
//   - Esc closes an open lookup list without taking the highlighted entry.
// An optional hint bar at the bottom shows the hint of the focused field.
//
// Derived forms assign their confirming button to OkButton (and switch the
// hint bar on) in their creation handler.

#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <string>

class TFormKart : public qx::ui::Form {
public:
    explicit TFormKart(qx::ui::Component* owner = nullptr);
    ~TFormKart() override;

    std::string className() const override { return "TFormKart"; }
    QX_ANCESTRY(TFormKart, qx::ui::Form)

    // The confirming button; Ctrl+Enter clicks it. Empty by default.
    qx::ui::Watch<qx::ui::Button> OkButton;

    // Fired after the active control changed (sender: the new active control).
    qx::ui::NotifyEvent OnActiveControlChange;
    // Fired when Enter is pressed, before the form moves on (sender: the active control).
    qx::ui::NotifyEvent OnBeforeEnterNext;
    // Consulted first for dialog keys (Tab, arrows, Enter, Esc); True means
    // handled, and the form's own dialog-key handling (tab navigation,
    // default and cancel buttons) is skipped; the key still reaches KeyDown
    // and the focused control. The key is passed by value: changes made by
    // the hook are not used.
    std::function<bool(qx::ui::Component* sender, qx::ui::KeyCode key, qx::ui::ShiftState shift)> OnDialogKey;

    bool ShowHintBar() const { return showHintBar_; }
    void SetShowHintBar(bool value);
    // Exists only while ShowHintBar is on; owned by the form.
    qx::ui::StatusBar* HintBar() const { return hintBar_; }
    // The height the hint bar takes at the bottom (0 without it): what a
    // form laying out its buttons from its bottom edge leaves free.
    int HintBarHeight() const;
    // Puts the hint of the focused control into the hint bar.
    void UpdateHintBar();

    // Brings the form to the front; a minimised form is shown normally again.
    void SetFocus();

    // Key and focus handling of the form model, with the rules above.
    bool dialogKey(qx::ui::KeyCode key, qx::ui::ShiftState shift) override;
    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    bool setFocusedControl(qx::ui::Control* c) override;
    void click() override;
    void deactivate() override;

protected:
    void activeChanged() override;
    // Before it shows, a card or dialog narrower than its title needs in the
    // title bar widens to it, as far as the screen lets it: the title is read
    // whole.
    void doShow() override;

private:
    // Whether the active control is an in-place editor of the program's grid.
    bool activeIsGridEditor() const;
    bool enterStaysInControl() const;
    void moveFocus(bool forward);

    qx::ui::StatusBar* hintBar_ = nullptr;
    bool showHintBar_ = false;
    // Set when the dialog-key phase has already moved the focus for the
    // current arrow key, so the key-down rules do not move it again.
    bool FocusMovedByDialogKey = false;
};

// The standard confirming button: modal result OK, caption "Ok", the shared
// two-state glyph CSBBOK. It is not the default button: Enter moves through
// the fields of a card instead of confirming it.
class TBtnOk : public qx::ui::Button {
public:
    explicit TBtnOk(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TBtnOk"; }
    QX_ANCESTRY(TBtnOk, qx::ui::Button)
    // Glyph images side by side in the glyph bitmap (normal and disabled).
    int NumGlyphs = 2;
};

// The standard cancelling button: modal result Cancel, caption "Отмена",
// the shared glyph CSBBCANCEL. Esc does not press it by itself (Cancel is
// not set); forms that want that set it.
class TBtnCancel : public qx::ui::Button {
public:
    explicit TBtnCancel(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TBtnCancel"; }
    QX_ANCESTRY(TBtnCancel, qx::ui::Button)
    int NumGlyphs = 2;
};
