#pragma once

#include "platform/ui/Variant.h"
#include "platform/os/TextCase.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Puts a class into the ancestry of class names (classAncestry): a class
// that names itself in className() names itself and its base here.
#define QX_ANCESTRY(Class, Base)                                             \
    void collectAncestry(std::vector<std::string>& out) const override {     \
        Base::collectAncestry(out);                                         \
        out.push_back(Class::className());                                  \
    }

namespace qx::ui {

// The root of the form model's errors: a bad property name, a duplicate
// component name, a modal form nobody answered.
class UiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Component, class and property names are Latin identifiers, compared with
// only a-z folded (qx::os::upperLatin).
bool sameName(std::string_view a, std::string_view b);

class Component;
using NotifyEvent = std::function<void(Component* sender)>;

// A component belongs to its owner: freeing the owner frees everything it
// owns, in the reverse order of creation. A component without an owner is
// held by whoever made it (usually a std::unique_ptr).
//
// Components are made with their owner and left to it:
//     auto* edit = form.make<Edit>("edtName");
// or, with a std::unique_ptr when there is no owner.
class Component {
public:
    explicit Component(Component* owner = nullptr);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Makes a component owned by this one and names it (when a name is given).
    template <class T, class... Args>
    T* make(std::string_view name = {}, Args&&... args) {
        auto* c = new T(this, std::forward<Args>(args)...);
        if (!name.empty()) {
            try {
                c->setName(name);
            } catch (...) {
                delete c;
                throw;
            }
        }
        return c;
    }

    // Frees an owned component now (the owner's list forgets it).
    void free();

    Component* owner() const { return owner_; }
    // True once the component is on its way out (a released form waiting for
    // the message loop to free it): its name no longer counts, so a new one of
    // the same name can be made and found meanwhile.
    virtual bool leaving() const { return false; }
    const std::vector<Component*>& components() const { return components_; }
    // Case ignored; only the components this one owns directly.
    Component* findComponent(std::string_view name) const;
    template <class T> T* find(std::string_view name) const {
        return dynamic_cast<T*>(findComponent(name));
    }

    const std::string& name() const { return name_; }
    // Names are unique among the components of one owner (case ignored).
    void setName(std::string_view name);

    // The class name that code compares (upper-cased by the comparer):
    // subclasses of the business layer return their own names.
    virtual std::string className() const { return "TComponent"; }
    bool isClass(std::string_view name) const { return sameName(className(), name); }
    // The class names from the root down to this class ("TComponent",
    // "TControl", "TEdit", "TcsTextEdit"): what scripts test with "is".
    std::vector<std::string> classAncestry() const;
    // Whether this class or one of its ancestors has the name (case ignored).
    bool inheritsFrom(std::string_view className) const;
    // Used by QX_ANCESTRY: each class adds its name after its base's.
    virtual void collectAncestry(std::vector<std::string>& out) const { out.push_back(Component::className()); }

    int64_t tag() const { return tag_; }
    void setTag(int64_t t) { tag_ = t; }

    // Named properties, case ignored, for scripts and card builders: the
    // published properties of each class. Enumerations read and write as
    // their numbers, other components (Parent, PopupMenu) by their names.
    bool hasProperty(std::string_view name) const;
    bool isPropertyWritable(std::string_view name) const;
    Variant property(std::string_view name) const;          // raises UiError when unknown
    void setProperty(std::string_view name, const Variant& value);  // raises when unknown or read-only
    bool trySetProperty(std::string_view name, const Variant& value);
    std::vector<std::string> propertyNames() const;

    // Named methods, case ignored, for scripts ("SetFocus", "Click", "Clear").
    using Method = std::function<Variant(const std::vector<Variant>& args)>;
    bool hasMethod(std::string_view name) const;
    Variant callMethod(std::string_view name, const std::vector<Variant>& args = {});  // raises when unknown

    // A token that expires when the component is freed: hold it with the
    // pointer (see Watch) when the component may go away first.
    std::weak_ptr<void> lifeToken() const { return alive_; }

    bool destroying() const { return destroying_; }

protected:
    using Getter = std::function<Variant()>;
    using Setter = std::function<void(const Variant&)>;
    // Subclasses publish their properties in their constructors; a later
    // definition with the same name replaces the earlier one.
    void defineProperty(std::string_view name, Getter get, Setter set = {});
    void defineMethod(std::string_view name, Method fn);
    // The properties and methods every instance of a base class publishes
    // alike: defined the first time any property or method is asked for,
    // as if before those of the subclasses (whose definitions of the same
    // names win). A window builds hundreds of components and scripts ask
    // hardly any of them. An override calls its base class's first.
    virtual void publishCommonProperties();

    // Frees the owned components now; destructors of classes whose members
    // the owned components use call it first.
    void freeComponents();
    void beginDestroy() { destroying_ = true; }

    // Called on the owner chain when a component it owns is about to be freed.
    virtual void componentRemoved(Component* c);
    // Runs while the component is still whole, just before its owner or
    // free() deletes it: what must let go of the component before any of
    // its destructors runs does it here (a control leaves its widget).
    virtual void prepareDestroy() {}

private:
    struct Property {
        std::string name;
        Getter get;
        Setter set;
    };
    // The latest definition of the name, case ignored; null when none.
    const Property* findProperty(std::string_view name) const;
    void ensureCommonProperties() const;
    Component* owner_ = nullptr;
    std::vector<Component*> components_;
    std::string name_;
    int64_t tag_ = 0;
    // In the order of definition: every control defines dozens while it is
    // built and hardly any is ever asked for, so defining one only appends
    // (and leaves the others where they are: a setter may define more).
    std::deque<Property> properties_;
    std::map<std::string, Method> methods_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    bool destroying_ = false;
    bool commonPublished_ = false;
    bool publishingCommon_ = false;
};

// A pointer that reads as null once its component is freed.
template <class T>
class Watch {
public:
    Watch() = default;
    Watch(T* p) : p_(p), token_(p ? p->lifeToken() : std::weak_ptr<void>()) {}
    T* get() const { return token_.expired() ? nullptr : p_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* p_ = nullptr;
    std::weak_ptr<void> token_;
};

} // namespace qx::ui
