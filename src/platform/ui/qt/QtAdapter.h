#pragma once

#include "platform/ui/Control.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class QWidget;

namespace qx::ui::qt {

class QtPresenter;

// How the presenter shows one class of controls: it makes the Qt widget,
// mirrors the model into it and connects the widget's signals back to the
// model. The presenter asks the adapter registered for the nearest class of
// the control's ancestry (classAncestry), so a control class without an
// adapter of its own is shown as its nearest registered base.
//
// Adapters hold no state of their own: one object serves every control of
// its class; what a widget needs is captured in the widget's connections.
class ControlAdapter {
public:
    virtual ~ControlAdapter() = default;

    // Makes the widget (inside parent, which is null for a window or a tab
    // page) and connects what the person does with it to the model.
    virtual QWidget* create(Control& control, QWidget* parent, QtPresenter& presenter) const = 0;
    // Mirrors the model into the widget. Answers whether the presenter goes on
    // with what every widget gets (hint, enabled, font, colours, geometry,
    // visibility).
    virtual bool sync(Control& control, QWidget* widget, Change what, QtPresenter& presenter) const;

    // Where the widgets of the control's children go.
    virtual QWidget* childArea(QWidget* widget) const { return widget; }
    // Puts the widget of a child in place itself (a tab page); answers false
    // to leave it to the presenter. child's widget is null when not made yet.
    virtual bool placeChild(Control& control, QWidget* widget, Control& child, QtPresenter& presenter) const;
    // Places the widget where the model has the control.
    virtual void setGeometry(Control& control, QWidget* widget) const;
    // A change of bounds needs the whole sync, not only the geometry.
    virtual bool syncsOnBounds() const { return false; }
    // A top-level window: it takes no colour of the control, keeps its focus
    // policy and shows and hides with its form, not with visible.
    virtual bool isWindow() const { return false; }
    // Shows and hides itself (a tab page goes with its tab).
    virtual bool followsVisible() const { return true; }
    // Keeps the cursor it was made with when the model has the default one.
    virtual bool keepsOwnCursor() const { return false; }
    // Shows text in the profile's memo font: synced again when the look changes.
    virtual bool followsLookAndFeel() const { return false; }
    // Drawn under its siblings whatever their order, as the class library's
    // graphic controls lie under the windowed ones (a bevel).
    virtual bool liesUnder() const { return false; }
    // The control is going before its widget: the widget must stop reading it.
    virtual void forget(QWidget*) const {}
};

// The adapters by class name. The presenter's own adapters are there from
// the start; a new control class adds its adapter in its own unit (see
// QX_QT_ADAPTERS) or, where it is made (a test), with add().
class AdapterRegistry {
public:
    // Registers the adapter of the model class T under its class name (as
    // className() and classAncestry() give it). A second adapter for the
    // same name replaces the first.
    template <class T>
    void add(std::string_view className, std::unique_ptr<ControlAdapter> adapter) {
        add(className, std::move(adapter), [](const Control& c) {
            if constexpr (std::is_base_of_v<T, Control>)
                return true;  // every control is one
            else
                return dynamic_cast<const T*>(&c) != nullptr;
        });
    }
    void add(std::string_view className, std::unique_ptr<ControlAdapter> adapter,
             std::function<bool(const Control&)> accepts);

    // The adapter of the nearest class of the control's ancestry that has
    // one (Control's own adapter shows any control as a plain widget).
    const ControlAdapter& find(const Control& control) const;
    // The adapter registered under exactly this name, if any.
    const ControlAdapter* findByName(std::string_view className) const;

private:
    struct Entry {
        std::string name;  // upper-cased
        std::unique_ptr<ControlAdapter> adapter;
        std::function<bool(const Control&)> accepts;
    };
    std::vector<Entry> entries_;
};

// The one registry, with the presenter's own adapters in it.
AdapterRegistry& adapters();

} // namespace qx::ui::qt

// Defines the function of a unit of the presenter's library that registers
// its adapters. The build finds every unit that uses it and calls them all
// when the registry is first used (a static registering object in a library
// would be dropped by the linker, as nothing refers to it). It stands at the
// start of a line inside namespace qx::ui::qt:
//
//     QX_QT_ADAPTERS(QtButtonAdapters) {
//         registry.add<Button>("TButton", std::make_unique<ButtonAdapter>());
//     }
#define QX_QT_ADAPTERS(Unit) void quaxelQtAdapters_##Unit(::qx::ui::qt::AdapterRegistry& registry)
