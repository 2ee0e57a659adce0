#include "ui/base/FormKart.h"

#include "platform/ui/Application.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csCommonBitmap.h"
#include "core/data/AppExceptionHandler.h"

#include <array>
#include <string_view>

using namespace qx::ui;

namespace {

// Controls in which Enter does its own work (a new line, a grid action, a
// search) and must not move the focus. Compared by exact class name.
constexpr std::array<std::string_view, 12> kEnterKeepingClasses = {
    "TCSSYNTAXMEMO", "TCXGRIDSITE", "TINCREMENTALSEARCH", "TQXINCREMENTALSEARCH", "TCONTEXTSEARCH",
    "TQXCONTEXTSEARCH", "TDBGRID", "TQXDBGRID", "TBDBGRID",
    // String trees open groups and edit cells with Enter; their cell editor takes it.
    "TVIRTUALSTRINGTREE", "TVIRTUALSTRINGTREEFREEZESCROLL", "TVTEDIT"};

// Memos move between lines and spin edits step their value with the
// arrows; the key goes on to them, so moving the focus as well would act
// twice. A string tree's cell editor hands the arrows to its tree.
bool usesArrowsItself(const Control* c) {
    return dynamic_cast<const Memo*>(c) || dynamic_cast<const SpinEdit*>(c) || (c && c->isClass("TVTEdit"));
}

bool isListOpen(const Control* c) {
    auto* combo = dynamic_cast<const ComboBox*>(c);
    return combo && combo->droppedDown();
}

} // namespace

TFormKart::TFormKart(Component* owner) : Form(owner) {
    setKeyPreview(true);
    setShowHint(true);
    defineProperty("ShowHintBar", [this] { return qx::ui::Variant(showHintBar_); },
                   [this](const qx::ui::Variant& v) { SetShowHintBar(v.asBoolOr()); });
}

TFormKart::~TFormKart() {
    try {
        OkButton = nullptr;
        hintBar_ = nullptr;
    } catch (...) {
        // A destructor cannot raise.
    }
}

void TFormKart::SetShowHintBar(bool value) {
    if (value) {
        if (!hintBar_) {
            hintBar_ = make<StatusBar>("stbHintBar");
            hintBar_->setVisible(false);
        }
        if (!showHintBar_) setHeight(height() + hintBar_->height());
        hintBar_->setParent(this);
        hintBar_->setTop(height() - hintBar_->height());
        hintBar_->setAlign(Align::Bottom);
        hintBar_->setVisible(true);
    } else if (hintBar_) {
        if (showHintBar_) setHeight(height() - hintBar_->height());
        StatusBar* bar = hintBar_;
        hintBar_ = nullptr;
        bar->free();
    }
    showHintBar_ = value;
}

int TFormKart::HintBarHeight() const { return hintBar_ && showHintBar_ ? hintBar_->height() : 0; }

void TFormKart::UpdateHintBar() {
    try {
        Control* active = activeControl();
        if (!showHintBar_ || !hintBar_ || !active) return;
        std::vector<StatusPanel> panels = hintBar_->panels();
        if (panels.size() != 1) {
            panels.clear();
            panels.emplace_back();
        }
        bool dirty = hintBar_->panels().size() != 1;
        if (panels[0].width != width()) {
            panels[0].width = width();
            dirty = true;
        }
        if (panels[0].text != active->hint()) {
            panels[0].text = active->hint();
            dirty = true;
        }
        if (dirty) hintBar_->setPanels(std::move(panels));
    } catch (...) {
        // The hint bar only shows hints: it keeps the old one.
    }
}

void TFormKart::SetFocus() {
    if (visible()) app().setActiveForm(this);
    if (windowState() == WindowState::Minimized) setWindowState(WindowState::Normal);
}

bool TFormKart::activeIsGridEditor() const {
    Control* c = activeControl();
    if (!c || !c->parent() || !c->parent()->parent()) return false;
    Control* ggp = c->parent()->parent()->parent();
    return ggp && ggp->isClass("TQXDBGRID");
}

bool TFormKart::enterStaysInControl() const {
    Control* c = activeControl();
    if (!c || dynamic_cast<Memo*>(c)) return true;
    for (std::string_view name : kEnterKeepingClasses)
        if (c->isClass(name)) return true;
    return activeIsGridEditor() || isListOpen(c);
}

void TFormKart::moveFocus(bool forward) { selectNext(activeControl(), forward, true); }

bool TFormKart::dialogKey(KeyCode key, ShiftState shift) {
    FocusMovedByDialogKey = false;
    try {
        if (OnDialogKey) {
            // A hook that handled the key skips the form's own dialog-key
            // handling, but the key still goes on to KeyDown and to the
            // focused control: only that handling may use a key up.
            if (OnDialogKey(this, key, shift)) return false;
            return Form::dialogKey(key, shift);
        }
        if ((key == vk::Down || key == vk::Up) && shift::keys(shift) == shift::None &&
            dynamic_cast<Button*>(activeControl())) {
            FocusMovedByDialogKey = true;
            moveFocus(key == vk::Down);
            // The key goes on to the button and to the form's key-down rules,
            // which see that the focus has already moved.
            return false;
        }
        return Form::dialogKey(key, shift);
    } catch (...) {
        return false;
    }
}

void TFormKart::keyDown(KeyCode& key, ShiftState shift) {
    ShiftState m = shift::keys(shift);
    try {
        Control* active = activeControl();
        if (key == vk::Return && m == shift::None) {
            if (OnBeforeEnterNext) OnBeforeEnterNext(active);
            if (!enterStaysInControl()) moveFocus(true);
        } else if ((key == vk::Down || key == vk::Up) && m == shift::None && !FocusMovedByDialogKey) {
            bool forward = key == vk::Down;
            if (activeIsGridEditor()) {
            } else if (auto* combo = dynamic_cast<ComboBox*>(active)) {
                // A closed list: leave the field and keep the chosen item.
                if (!combo->droppedDown()) {
                    moveFocus(forward);
                    key = 0;
                }
            } else if ((dynamic_cast<Edit*>(active) && !usesArrowsItself(active)) ||
                       dynamic_cast<CheckBox*>(active)) {
                moveFocus(forward);
            }
        } else if (key == vk::Escape && m == shift::None) {
            if (active && active->isClass("TDBLOOKUPCOMBOBOX"))
                if (auto* combo = dynamic_cast<ComboBox*>(active); combo && combo->droppedDown())
                    combo->closeUp(false);
        } else if (key == vk::Tab && m == shift::Ctrl) {
            if (active && active->isClass("TCSSYNTAXMEMO")) moveFocus(true);
        } else if (key == vk::Return && m == shift::Ctrl) {
            Button* ok = OkButton.get();
            if (ok && ok->enabled() && ok->visible() && ok->canFocus()) {
                // Leaving the field first lets its exit handling post what was typed.
                try {
                    ok->setFocus();
                } catch (...) {
                    LogSwallowedError("the focus of the OK button of a card");
                }
            }
            ok = OkButton.get();
            if (ok && ok->enabled() && ok->visible()) {
                if (modalResult() == mr::None) ok->click();
                key = 0;
            }
        }
    } catch (...) {
        LogSwallowedError("the Enter key of a card");
    }
    FocusMovedByDialogKey = false;
    Form::keyDown(key, shift);
}

bool TFormKart::setFocusedControl(Control* c) {
    // A hidden form only remembers the control; it gets the focus on show.
    if (!visible()) return true;
    bool result = false;
    try {
        result = Form::setFocusedControl(c);
    } catch (...) {
        result = false;
    }
    UpdateHintBar();
    return result;
}

void TFormKart::activeChanged() {
    try {
        Form::activeChanged();
        if (!visible()) return;
        UpdateHintBar();
        try {
            if (OnActiveControlChange) OnActiveControlChange(activeControl());
        } catch (...) {
            LogSwallowedError("the change of the active control of a card");
        }
        repaint();
    } catch (...) {
        LogSwallowedError("the activation of a card");
    }
}

void TFormKart::click() {
    Form::click();
    UpdateHintBar();
    try {
        if (OnActiveControlChange) OnActiveControlChange(activeControl());
    } catch (...) {
        LogSwallowedError("the change of the active control of a card");
    }
}

void TFormKart::deactivate() {
    for (Component* c : components()) {
        try {
            if (auto* combo = dynamic_cast<ComboBox*>(c); combo && combo->isClass("TDBLOOKUPCOMBOBOX") &&
                                                         combo->droppedDown())
                combo->closeUp(false);
        } catch (...) {
            LogSwallowedError("the close-up of a lookup list");
        }
    }
    Form::deactivate();
}

TBtnOk::TBtnOk(Component* owner) : Button(owner) {
    // The shared glyphs are made with the first button that shows one.
    LoadCommonBitmaps();
    setModalResult(mr::Ok);
    setCaption("Ok");
    setGlyph("CSBBOK");
    setDefault(false);
}

TBtnCancel::TBtnCancel(Component* owner) : Button(owner) {
    LoadCommonBitmaps();
    setModalResult(mr::Cancel);
    setCaption("Отмена");
    setGlyph("CSBBCANCEL");
}

void TFormKart::doShow() {
    Form::doShow();
    if (borderStyle() == qx::ui::BorderStyle::None || caption().empty()) return;
    const int need = std::min(TitleBarWidth(*this, caption()), qx::ui::app().screen().width - ScaleToScreen(16));
    if (need > width()) setWidth(need);
}
