#include "platform/ui/qt/QtAdapter.h"

#include "platform/ui/qt/QtPresenter.h"
#include "platform/os/TextCase.h"

#include <QWidget>

namespace qx::ui::qt {

// Written by the build: calls the registering function of every unit of this
// library that has one (QX_QT_ADAPTERS).
void registerPresenterAdapters(AdapterRegistry& registry);

bool ControlAdapter::sync(Control&, QWidget*, Change, QtPresenter&) const { return true; }

bool ControlAdapter::placeChild(Control&, QWidget*, Control&, QtPresenter&) const { return false; }

void ControlAdapter::setGeometry(Control& control, QWidget* widget) const {
    const Rect& r = control.bounds();
    widget->setGeometry(r.left, r.top, r.width, r.height);
}

void AdapterRegistry::add(std::string_view className, std::unique_ptr<ControlAdapter> adapter,
                          std::function<bool(const Control&)> accepts) {
    std::string key = qx::os::upperLatin(className);
    for (Entry& e : entries_)
        if (e.name == key) {
            e.adapter = std::move(adapter);
            e.accepts = std::move(accepts);
            return;
        }
    entries_.push_back({std::move(key), std::move(adapter), std::move(accepts)});
}

const ControlAdapter* AdapterRegistry::findByName(std::string_view className) const {
    std::string key = qx::os::upperLatin(className);
    for (const Entry& e : entries_)
        if (e.name == key) return e.adapter.get();
    return nullptr;
}

const ControlAdapter& AdapterRegistry::find(const Control& control) const {
    std::vector<std::string> chain = control.classAncestry();
    // A name alone is not proof: a class of another family may carry a
    // name of ours, so the entry also checks the control's type.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        std::string key = qx::os::upperLatin(*it);
        for (const Entry& e : entries_)
            if (e.name == key && e.accepts(control)) return *e.adapter;
    }
    return *findByName("TControl");
}

namespace {

// Any control without an adapter of its own: an empty widget that still
// takes the mouse, the keys and the common properties.
class PlainControlAdapter : public ControlAdapter {
public:
    QWidget* create(Control&, QWidget* parent, QtPresenter&) const override { return new QWidget(parent); }
};

} // namespace

QX_QT_ADAPTERS(QtAdapter) {
    registry.add<Control>("TControl", std::make_unique<PlainControlAdapter>());
}

AdapterRegistry& adapters() {
    static AdapterRegistry registry;
    static const bool filled = (registerPresenterAdapters(registry), true);
    (void)filled;
    return registry;
}

} // namespace qx::ui::qt
