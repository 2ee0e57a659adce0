/*
 * Builds the borderless window once in the constructor; after that it is only shown, given a text
 * and hidden. ShowWaitMessage hands out a new window that goes when the caller frees it.
 * ShowFormInitWait uses the single one behind GlobalWaitMessage, so a later text replaces the
 * earlier one there.
 */
#include "ui/base/WaitMessage.h"

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"

using namespace qx::ui;

TWaitMessage::TWaitMessage(Component* owner) : Component(owner) {
    window_ = make<Form>();
    window_->setBorderIcons(0);
    window_->setBorderStyle(BorderStyle::None);
    const ScreenInfo& screen = app().screen();
    // On a 1920 x 1080 screen this gives left 960 - 170 = 790 and top 540 - 31 = 509.
    window_->setBounds(screen.width / 2 - 341 / 2, screen.height / 2 - 63 / 2, 341, 63);
    if (MessageFontSize > 0) {
        Font f = window_->font();
        f.size = MessageFontSize;
        window_->setFont(f);
    }
    panel_ = window_->add<Panel>("TextPanel");
    panel_->setBounds(0, 0, 341, 63);
    panel_->setAlign(Align::Client);
    panel_->setAlignment(Alignment::Center);
    panel_->setTabOrder(0);
    // Has to follow the size change above, as the panel takes the window's font as it is now.
    panel_->setFont(window_->font());
    window_->created();
}

TWaitMessage::~TWaitMessage() {
    try {
        if (window_ && window_->visible()) window_->hide();
    } catch (...) {
        // A destructor cannot raise; the window goes with the application.
    }
}

void TWaitMessage::ShowMessage(std::string_view Text) {
    if (!window_->visible()) window_->show();
    text_ = std::string(Text);
    panel_->setCaption(text_);
    panel_->repaint();
}

void TWaitMessage::HideMessage() { window_->hide(); }

std::unique_ptr<TWaitMessage> ShowWaitMessage(std::string_view Text) {
    auto wait = std::make_unique<TWaitMessage>();
    wait->ShowMessage(Text);
    wait->Window()->repaint();
    return wait;
}

TWaitMessage& GlobalWaitMessage() {
    static TWaitMessage* wait = new TWaitMessage();  // lives as long as the program
    return *wait;
}

void ShowFormInitWait() {
    TWaitMessage& wait = GlobalWaitMessage();
    wait.ShowMessage("Инициализация формы");
    wait.Window()->repaint();
}
