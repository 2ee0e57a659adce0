#pragma once

// The please-wait window of long operations: a borderless window in the
// middle of the screen with one line of text, shown without being modal and
// repainted at once, so the text is visible while the caller keeps working.

#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"

#include <memory>
#include <string>

class TWaitMessage : public qx::ui::Component {
public:
    explicit TWaitMessage(qx::ui::Component* owner = nullptr);
    ~TWaitMessage() override;
    std::string className() const override { return "TWaitMessage"; }
    QX_ANCESTRY(TWaitMessage, qx::ui::Component)

    // Shows the window when hidden, puts the text on it and repaints at once.
    void ShowMessage(std::string_view Text);
    void HideMessage();

    qx::ui::Form* Window() const { return window_; }
    qx::ui::Panel* TextPanel() const { return panel_; }
    const std::string& Text() const { return text_; }

private:
    qx::ui::Form* window_ = nullptr;  // owned by this component
    qx::ui::Panel* panel_ = nullptr;  // owned by the window
    std::string text_;
};

// Creates a wait window, shows the text and returns it; the caller hides it
// (or just lets it go: freeing it closes the window).
std::unique_ptr<TWaitMessage> ShowWaitMessage(std::string_view Text);

// The program's one shared wait window, for the windows that take a while to
// build (the document and payment forms): made on first use, kept to the end.
TWaitMessage& GlobalWaitMessage();
// Shows the shared wait window with "Инициализация формы"; the form being
// built hides it (GlobalWaitMessage().HideMessage()) once it is shown.
void ShowFormInitWait();
