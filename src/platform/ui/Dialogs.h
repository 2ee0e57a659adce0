#pragma once

// The font and colour choice dialogs. The presenter shows them on screen;
// without one (tests, unattended runs) a dialog is cancelled and its title
// written to the run's protocol, unless a test installs a runner that answers.

#include "platform/ui/Control.h"

#include <functional>
#include <string>

namespace qx::ui {

struct FontDialogRequest {
    std::string title;
    Font font;  // in: proposed; out: chosen
    int maxSize = 0;  // the largest size offered, 0 for no limit
};

struct ColorDialogRequest {
    std::string title;
    Color color = color::Black;  // in: proposed; out: chosen (a plain colour)
};

using FontDialogRunner = std::function<bool(FontDialogRequest&)>;
using ColorDialogRunner = std::function<bool(ColorDialogRequest&)>;
// Install the runners (the presenter does at start); each returns the previous one.
FontDialogRunner setFontDialogRunner(FontDialogRunner runner);
ColorDialogRunner setColorDialogRunner(ColorDialogRunner runner);
// True when the person chose; the request then holds the choice.
bool runFontDialog(FontDialogRequest& request);
bool runColorDialog(ColorDialogRequest& request);

// The font dialog as a component on a form: Execute shows it with Font and
// keeps the choice there.
class FontDialog : public Component {
public:
    explicit FontDialog(Component* owner = nullptr);
    std::string className() const override { return "TFontDialog"; }
    QX_ANCESTRY(FontDialog, Component)
    Font font;
    std::string title;
    bool execute();
};

class ColorDialog : public Component {
public:
    explicit ColorDialog(Component* owner = nullptr);
    std::string className() const override { return "TColorDialog"; }
    QX_ANCESTRY(ColorDialog, Component)
    Color color = color::Black;
    std::string title;
    bool execute();
};

} // namespace qx::ui
