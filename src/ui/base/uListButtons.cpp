/*
 * Builds one toggle button per list line and shows them a page at a time. SetListButtons stores
 * the lines, and ListChanged then runs Rebuild, which replaces the buttons, and Layout, which
 * places and shows the current page. The two paging buttons move first_ and call Layout again,
 * relying on the offset_ and shown_ left by the previous layout.
 */
#include "ui/base/uListButtons.h"
#include "platform/os/NameValue.h"

#include <charconv>

using namespace qx::ui;

TcsListButton::TcsListButton(Component* owner) : Button(owner) {}

void TcsListButton::SetDown(bool v) {
    if (v == down_) return;
    down_ = v;
    changed(Change::State);
}

TcsListButtons::TcsListButtons(Component* owner) : Panel(owner) {
    setCaption("");
    setBevelOuter(Bevel::None);
    btnUp = add<Button>("btnUp");
    btnUp->setCaption("Вверх");
    btnUp->setGlyph("CSBBUP");
    btnUp->setTabStop(false);
    btnUp->setBounds(0, 0, width(), ButtonHeight);
    btnDown = add<Button>("btnDown");
    btnDown->setCaption("Вниз");
    btnDown->setGlyph("CSBBDOWN");
    btnDown->setTabStop(false);
    btnDown->setBounds(0, std::max(0, height() - ButtonHeight - 1), width(), ButtonHeight);
    btnUp->OnClick = [this](Component* s) { btnUpClick(s); };
    btnDown->OnClick = [this](Component* s) { btnDownClick(s); };
    OnResize = [this](Component* s) { FrameResize(s); };
}

TcsListButtons::~TcsListButtons() {
    // Dropped before the children are freed, so a resize during teardown cannot call back into
    // FrameResize.
    OnResize = nullptr;
    freeComponents();
}

void TcsListButtons::SetListButtons(std::vector<std::string> Lines) {
    list_ = std::move(Lines);
    ListChanged();
}

void TcsListButtons::ListChanged() {
    // A nested call while a rebuild is running returns at once. Both exits below reset the flag,
    // because a flag left set would block later list changes.
    if (changing_) return;
    changing_ = true;
    try {
        Rebuild();
        capacity_ = clientRect().height / ButtonHeight;
        first_ = 0;
        Layout();
    } catch (...) {
        changing_ = false;
        throw;
    }
    changing_ = false;
}

void TcsListButtons::Rebuild() {
    for (TcsListButton* b : buttons_) b->free();
    buttons_.clear();
    for (size_t i = 0; i < list_.size(); ++i) {
        const std::string& line = list_[i];
        std::string caption = qx::os::nameOf(line);
        std::string value = qx::os::valueOf(line);
        int tag = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), tag);
        // The whole value must be a number in int range: "7" gives tag 7, while "7a", an empty
        // value or an overflow gives 0.
        if (ec != std::errc() || p != value.data() + value.size()) tag = 0;
        auto* b = add<TcsListButton>();
        b->setBounds(0, btnUp->top() + int(i + 1) * ButtonHeight + 10, width(), ButtonHeight);
        Font f = b->font();
        f.name = "Arial";
        f.size = 12;
        f.bold = true;
        b->setFont(f);
        b->setTabStop(false);
        b->setCaption(caption);
        b->setTag(tag);
        b->OnClick = [this](Component* s) { ButtonClick(s); };
        buttons_.push_back(b);
    }
}

void TcsListButtons::Layout() {
    btnUp->setVisible(true);
    btnDown->setVisible(true);
    int count = int(buttons_.size());
    shown_ = 0;
    // The test is strict, so a list that exactly fills the height is paged too. A height of 500
    // gives a capacity of 500 / 52 = 9: eight buttons show without paging, nine do not.
    if (count < capacity_) {
        btnUp->setVisible(false);
        btnDown->setVisible(false);
        offset_ = 0;
        for (int i = 0; i < count; ++i) {
            buttons_[i]->setBounds(0, i * ButtonHeight, width(), ButtonHeight);
            buttons_[i]->setVisible(true);
            ++shown_;
        }
        return;
    }
    // Two rows go to the paging buttons. With capacity 9 a page holds 7 buttons: indexes 0 to 6,
    // then 7 to 13.
    offset_ = 2;
    if (first_ > 0) {
        btnUp->setEnabled(true);
        btnDown->setEnabled(capacity_ - 2 < count - first_);
    } else {
        btnUp->setEnabled(false);
        btnDown->setEnabled(true);
    }
    for (int i = 0; i < count; ++i) {
        bool show = i >= first_ && i + 1 <= capacity_ + first_ - offset_;
        if (show) {
            // Below "Вверх", one after another.
            buttons_[i]->setBounds(0, (i - first_ + 1) * ButtonHeight, width(), ButtonHeight);
            ++shown_;
        }
        buttons_[i]->setVisible(show);
    }
    btnDown->setBounds(0, height() - ButtonHeight - 1, width(), ButtonHeight);
    btnUp->setBounds(0, 0, width(), ButtonHeight);
}

void TcsListButtons::btnUpClick(Component*) {
    // One page back is capacity_ less the two paging rows: from 14 with capacity 9, 14 + 2 - 9 =
    // 7. A negative result becomes 0.
    int first = first_ + offset_ - capacity_;
    first_ = first > 0 ? first : 0;
    Layout();
}

void TcsListButtons::btnDownClick(Component*) {
    first_ += shown_;
    Layout();
}

void TcsListButtons::ButtonClick(Component* Sender) {
    auto* pressed = dynamic_cast<TcsListButton*>(Sender);
    if (pressed) {
        // The other buttons are released before this one is set, so OnButtonClick below finds at
        // most one button down. Releasing a button raises the event too.
        bool down = !pressed->Down();
        for (TcsListButton* b : buttons_)
            if (b != pressed) b->SetDown(false);
        pressed->SetDown(down);
    }
    if (OnButtonClick) OnButtonClick(Sender);
}

void TcsListButtons::ReleaseAll() {
    for (TcsListButton* b : buttons_) b->SetDown(false);
}

void TcsListButtons::FrameResize(Component*) { capacity_ = clientRect().height / ButtonHeight; }
