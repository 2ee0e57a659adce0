// The pages of a card: shown as any page control, with the tab bar hidden
// when the card hides its tabs.

#include "platform/ui/CardPageControl.h"
#include "platform/ui/qt/QtAdapter.h"

#include <QTabBar>
#include <QTabWidget>

namespace qx::ui::qt {

namespace {

class CardPageControlAdapter : public ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, QtPresenter& presenter) const override {
        QWidget* w = base().create(c, parent, presenter);
        showTabs(c, w);
        return w;
    }
    bool sync(Control& c, QWidget* w, Change what, QtPresenter& presenter) const override {
        const bool goOn = base().sync(c, w, what, presenter);
        showTabs(c, w);
        return goOn;
    }
    QWidget* childArea(QWidget* widget) const override { return base().childArea(widget); }
    bool placeChild(Control& c, QWidget* w, Control& child, QtPresenter& presenter) const override {
        return base().placeChild(c, w, child, presenter);
    }
    void setGeometry(Control& c, QWidget* w) const override { base().setGeometry(c, w); }
    bool syncsOnBounds() const override { return base().syncsOnBounds(); }
    void forget(QWidget* w) const override { base().forget(w); }

private:
    // The adapter of every page control, looked up when first needed (the
    // units register their adapters in no fixed order).
    static const ControlAdapter& base() {
        static const ControlAdapter* adapter = adapters().findByName("TPageControl");
        return *adapter;
    }
    static void showTabs(Control& c, QWidget* w) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            tabs->tabBar()->setVisible(static_cast<CardPageControl&>(c).tabsVisible());
    }
};

} // namespace

QX_QT_ADAPTERS(QtCardPageAdapter) {
    registry.add<CardPageControl>("TCardPageControl", std::make_unique<CardPageControlAdapter>());
}

} // namespace qx::ui::qt
