#pragma once

// The buttons: push buttons and check boxes.

#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

class Button : public Control {
public:
    explicit Button(Component* owner = nullptr);
    std::string className() const override { return "TButton"; }
    QX_ANCESTRY(Button, Control)
    bool canHaveFocus() const override { return true; }
    ModalResult modalResult() const { return modalResult_; }
    void setModalResult(ModalResult r) { modalResult_ = r; }
    bool isDefault() const { return default_; }
    void setDefault(bool v) { default_ = v; changed(Change::State); }
    bool isCancel() const { return cancel_; }
    void setCancel(bool v) { cancel_ = v; }
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int i) { imageIndex_ = i; changed(Change::Data); }
    // The glyph by resource name ("CSBBOK"); the presenter draws it when it knows it.
    const std::string& glyph() const { return glyph_; }
    void setGlyph(std::string g) { glyph_ = std::move(g); changed(Change::Data); }
    // The form gets the button's modal result first, then OnClick runs.
    void click() override;
    // A button that answers the moment the mouse goes down on it (a keypad
    // key that must not wait for the release) gets mouseDown() from the
    // presenter in place of the click.
    virtual bool actsOnPress() const { return false; }
    virtual void mouseDown() {}

protected:
    void defaultKeyPress(char32_t& ch) override;

private:
    ModalResult modalResult_ = mr::None;
    bool default_ = false, cancel_ = false;
    int imageIndex_ = -1;
    std::string glyph_;
};

enum class CheckState { Unchecked, Checked, Grayed };

class CheckBox : public Control {
public:
    explicit CheckBox(Component* owner = nullptr);
    std::string className() const override { return "TCheckBox"; }
    QX_ANCESTRY(CheckBox, Control)
    bool canHaveFocus() const override { return true; }
    bool checked() const { return state_ == CheckState::Checked; }
    // A change of state runs OnClick, as a click does.
    void setChecked(bool v) { setState(v ? CheckState::Checked : CheckState::Unchecked); }
    CheckState state() const { return state_; }
    void setState(CheckState s);
    bool allowGrayed() const { return allowGrayed_; }
    void setAllowGrayed(bool v) { allowGrayed_ = v; }
    virtual void toggle();
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    // A click of the mouse toggles (which clicks).
    void mouseClick() override { toggle(); }

protected:
    void defaultKeyPress(char32_t& ch) override;

private:
    CheckState state_ = CheckState::Unchecked;
    bool allowGrayed_ = false, readOnly_ = false;
};

} // namespace qx::ui
