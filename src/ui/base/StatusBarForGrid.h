#pragma once

// The key-hint status bar of list forms: the keys of the list with their
// meaning, in ten panels.

#include "platform/ui/Containers.h"

#include <string>

class TStatusBarForGrid : public qx::ui::StatusBar {
public:
    explicit TStatusBarForGrid(qx::ui::Component* owner = nullptr);
    ~TStatusBarForGrid() override;
    std::string className() const override { return "TStatusBarForGrid"; }
    QX_ANCESTRY(TStatusBarForGrid, qx::ui::StatusBar)

    // The navigator tool bar the hints describe; kept only.
    qx::ui::Watch<qx::ui::Control> ControlToolbar;
};
