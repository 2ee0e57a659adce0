#pragma once

// Dockable panels beside the main list of a window. A dock site is a panel
// at one side of its form that holds dock panels; a dock panel is a captioned
// panel with a close box that the person may close (OnClose follows) and that
// may float beside the form, where its floating site keeps its place.
//
//   auto* right = form->add<DockSite>("DockSiteRight");
//   right->setAlign(Align::Right);
//   auto* panel = right->add<DockPanel>("pnlMoves");
//   panel->setCaption("Движение по карточке ТМЦ");
//   panel->OnClose = [&](Component*) { btnMoves->setDown(false); };

#include "platform/ui/Containers.h"

namespace qx::ui {

class DockSite : public Panel {
public:
    explicit DockSite(Component* owner = nullptr);
    std::string className() const override { return "TdxDockSite"; }
    QX_ANCESTRY(DockSite, Panel)
};

class FloatDockSite;

class DockPanel : public Panel {
public:
    explicit DockPanel(Component* owner = nullptr);
    std::string className() const override { return "TdxDockPanel"; }
    QX_ANCESTRY(DockPanel, Panel)

    // Below the caption bar.
    Rect clientRect() const override;
    static constexpr int kCaptionHeight = 20;

    // The person closed the panel: it is hidden, then OnClose runs.
    void closePanel();
    NotifyEvent OnClose;

    // Where the panel goes when it floats (none: it stays docked).
    FloatDockSite* floatSite() const { return floatSite_.get(); }
    void setFloatSite(FloatDockSite* Site);
    bool floating() const { return floating_; }
    void setFloating(bool v) { floating_ = v; changed(Change::State); }

private:
    Watch<FloatDockSite> floatSite_;
    bool floating_ = false;
};

// The place of a floating panel on the screen.
class FloatDockSite : public Component {
public:
    explicit FloatDockSite(Component* owner = nullptr) : Component(owner) {}
    std::string className() const override { return "TdxFloatDockSite"; }
    QX_ANCESTRY(FloatDockSite, Component)

    int FloatLeft = 0, FloatTop = 0, FloatWidth = 0, FloatHeight = 0;
};

} // namespace qx::ui
