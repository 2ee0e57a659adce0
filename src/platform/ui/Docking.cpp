/*
 * Gives the dock panels their looks, keeps the caption strip out of the client area, and closes a
 * panel by hiding it first, so OnClose already finds it hidden.
 */
#include "platform/ui/Docking.h"

#include <algorithm>

namespace qx::ui {

DockSite::DockSite(Component* owner) : Panel(owner) {
    setBevelOuter(Bevel::None);
    setWidth(260);
}

DockPanel::DockPanel(Component* owner) : Panel(owner) { setBevelOuter(Bevel::Lowered); }

Rect DockPanel::clientRect() const {
    Rect r = Panel::clientRect();
    // 12 high: bar 12, height 0.
    const int bar = std::min(kCaptionHeight, r.height);
    r.top += bar;
    r.height -= bar;
    return r;
}

void DockPanel::closePanel() {
    setVisible(false);
    if (OnClose) OnClose(this);
}

void DockPanel::setFloatSite(FloatDockSite* Site) { floatSite_ = Site; }

} // namespace qx::ui
