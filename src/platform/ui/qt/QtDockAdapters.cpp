/*
 * Builds the widgets of dock sites and dock panels. A panel's caption bar, title and close button
 * are made in create as named children, and sync finds them again by those names, so the adapter
 * stores nothing itself. The caption flows from the model to the title, while a click on the close
 * button goes the other way, to the panel's closePanel.
 */
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"

#include "platform/ui/Docking.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

// Dock sites and dock panels: a panel shows its caption in a bar with a close
// box over the controls it holds.

namespace qx::ui::qt {

namespace {

class DockSiteAdapter : public ControlAdapter {
public:
    QWidget* create(Control&, QWidget* parent, QtPresenter&) const override {
        auto* q = new QFrame(parent);
        q->setAutoFillBackground(true);
        return q;
    }
};

class DockPanelAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter&) const override {
        auto* q = new QFrame(parent);
        q->setAutoFillBackground(true);
        q->setFrameShape(QFrame::StyledPanel);
        auto* bar = new QFrame(q);
        bar->setObjectName("dockCaption");
        bar->setFrameShape(QFrame::NoFrame);
        bar->setAutoFillBackground(true);
        bar->setBackgroundRole(QPalette::Mid);
        auto* lay = new QHBoxLayout(bar);
        lay->setContentsMargins(4, 0, 2, 0);
        auto* title = new QLabel(bar);
        title->setObjectName("dockTitle");
        lay->addWidget(title, 1);
        auto* close = new QToolButton(bar);
        close->setObjectName("dockClose");
        close->setText(QStringLiteral("×"));
        close->setAutoRaise(true);
        lay->addWidget(close);
        // The handler asks the Watch for the panel at the time of the click and does nothing when
        // it gives null.
        Watch<DockPanel> panel(static_cast<DockPanel*>(&c));
        QObject::connect(close, &QToolButton::clicked, [panel] {
            guarded([&] {
                if (DockPanel* p = panel.get()) p->closePanel();
            });
        });
        return q;
    }
    // The caption bar is in no layout of the panel's frame, so its width has to be set again when
    // the bounds change.
    bool syncsOnBounds() const override { return true; }
    bool sync(Control& c, QWidget* w, Change, QtPresenter&) const override {
        if (auto* bar = w->findChild<QFrame*>("dockCaption")) {
            bar->setGeometry(0, 0, w->width(), DockPanel::kCaptionHeight);
            // Qt stacks later siblings over earlier ones, so the bar is raised above widgets added
            // to the frame after it.
            bar->raise();
        }
        if (auto* title = w->findChild<QLabel*>("dockTitle")) title->setText(qs(c.caption()));
        return true;
    }
};

} // namespace

QX_QT_ADAPTERS(QtDockAdapters) {
    registry.add<DockSite>("TdxDockSite", std::make_unique<DockSiteAdapter>());
    registry.add<DockPanel>("TdxDockPanel", std::make_unique<DockPanelAdapter>());
}

} // namespace qx::ui::qt
