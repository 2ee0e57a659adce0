#pragma once

// The list of open windows ("Окна"): the captions of the visible windows,
// the main window first; the chosen one is brought to the front.

#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <string>
#include <utility>
#include <vector>

class TfrmOpenWindow : public qx::ui::Form {
public:
    explicit TfrmOpenWindow(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmOpenWindow"; }

    qx::ui::ListBox* lst = nullptr;

    bool dialogKey(qx::ui::KeyCode key, qx::ui::ShiftState shift) override;

protected:
    void doShow() override;
};

// The lines of the list: every visible window with a caption, the main
// window as a blank followed by its caption (so that it sorts first), sorted.
std::vector<std::pair<std::string, qx::ui::Form*>> OpenWindowLines(qx::ui::Form* MainWindow);
