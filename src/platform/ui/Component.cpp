/*
 * Keeps the ownership tree of components and their tables of named properties and methods.
 * Constructors link a component into its owner and append definitions; the common definitions are
 * added at the first lookup. Property access goes through findProperty(), where the latest
 * definition wins, while methods sit in a map keyed by upper-cased name. Destruction runs down the
 * tree first, then tells the owners above and leaves the owner's list.
 */
#include "platform/ui/Component.h"
#include "platform/os/TextCase.h"

#include <algorithm>

namespace qx::ui {


bool sameName(std::string_view a, std::string_view b) { return qx::os::sameTextLatin(a, b); }

Component::Component(Component* owner) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
}

void Component::publishCommonProperties() {
    defineProperty("Name", [this] { return Variant(name_); },
                   [this](const Variant& v) { setName(v.asString()); });
    defineProperty("Tag", [this] { return Variant(tag_); },
                   [this](const Variant& v) { tag_ = v.asIntOr(); });
    // No setter is given, which makes the property read-only: setProperty() raises and
    // trySetProperty() returns false.
    defineProperty("ClassName", [this] { return Variant(className()); });
}

void Component::ensureCommonProperties() const {
    if (commonPublished_) return;
    auto* self = const_cast<Component*>(this);
    // Set before publishing, so a lookup made while publishing does not start it again.
    self->commonPublished_ = true;
    // The common definitions go before the ones made so far.
    std::deque<Property> own = std::move(self->properties_);
    self->properties_.clear();
    self->publishingCommon_ = true;
    try {
        self->publishCommonProperties();
    } catch (...) {
        // Left as it was: its own definitions, the common ones asked for again next time.
        self->publishingCommon_ = false;
        self->commonPublished_ = false;
        self->properties_ = std::move(own);
        throw;
    }
    self->publishingCommon_ = false;
    // Appended after the common ones, because the search runs from the back. For a button the
    // order becomes Name, Tag and ClassName, later its ModalResult and Default. This moves the
    // entries, so pointers into the table are taken only after this function has run.
    for (Property& p : own) self->properties_.push_back(std::move(p));
}

// By now the subclass destructors have run, so virtual calls on this object reach only Component's
// versions. The life token is a member and expires after this body, so a Watch still gives the
// pointer during the calls below.
Component::~Component() {
    destroying_ = true;
    freeComponents();
    if (owner_) {
        // Every owner up to the root is told, not just the direct one, and the component is still
        // in its owner's list at that moment.
        for (Component* o = owner_; o; o = o->owner_) o->componentRemoved(this);
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Component::free() {
    // Must come before delete: once destruction has begun, a subclass's override could no longer
    // be reached.
    prepareDestroy();
    delete this;
}

void Component::freeComponents() {
    // The youngest first, each leaving the list itself.
    while (!components_.empty()) {
        // The list is read afresh each round because the destructor erases the component from it;
        // that erasure is also what ends the loop.
        Component* c = components_.back();
        c->prepareDestroy();
        delete c;
    }
}

void Component::componentRemoved(Component*) {}

Component* Component::findComponent(std::string_view name) const {
    // Unnamed components can be many, so an empty name matches none of them.
    if (name.empty()) return nullptr;
    for (Component* c : components_)
        if (sameName(c->name_, name) && !c->leaving()) return c;
    return nullptr;
}

void Component::setName(std::string_view name) {
    // A change of letter case alone, such as "edtname" to "edtName", takes the new spelling
    // without searching the owner.
    if (sameName(name, name_) && name.size() == name_.size()) {
        name_ = std::string(name);
        return;
    }
    if (owner_ && !name.empty()) {
        // A leaving component is not found here, so its name can be taken again. A clash throws
        // before name_ changes, keeping the old name.
        Component* other = owner_->findComponent(name);
        if (other && other != this)
            throw UiError("A component named \"" + std::string(name) + "\" already exists");
    }
    name_ = std::string(name);
}

void Component::defineProperty(std::string_view name, Getter get, Setter set) {
    properties_.push_back(Property{std::string(name), std::move(get), std::move(set)});
}

const Component::Property* Component::findProperty(std::string_view name) const {
    ensureCommonProperties();
    // Backwards, so a redefinition hides the earlier entry, which stays in the table.
    for (auto it = properties_.rbegin(); it != properties_.rend(); ++it)
        if (it->name.size() == name.size() && sameName(it->name, name)) return &*it;
    return nullptr;
}

std::vector<std::string> Component::classAncestry() const {
    std::vector<std::string> chain;
    collectAncestry(chain);
    // A class that names itself without joining the ancestry still ends it.
    if (chain.empty() || chain.back() != className()) chain.push_back(className());
    return chain;
}

bool Component::inheritsFrom(std::string_view name) const {
    for (const std::string& c : classAncestry())
        if (sameName(c, name)) return true;
    return false;
}

bool Component::isPropertyWritable(std::string_view name) const {
    const Property* p = findProperty(name);
    return p && p->set != nullptr;
}

bool Component::hasProperty(std::string_view name) const { return findProperty(name) != nullptr; }

Variant Component::property(std::string_view name) const {
    const Property* p = findProperty(name);
    if (!p) throw UiError("Unknown property " + std::string(name) + " of " + name_);
    return p->get();
}

bool Component::trySetProperty(std::string_view name, const Variant& value) {
    const Property* p = findProperty(name);
    // Unknown and read-only names both give false, but an exception from the setter still reaches
    // the caller.
    if (!p || !p->set) return false;
    p->set(value);
    return true;
}

void Component::setProperty(std::string_view name, const Variant& value) {
    const Property* p = findProperty(name);
    if (!p) throw UiError("Unknown property " + std::string(name) + " of " + name_);
    if (!p->set) throw UiError("Property " + std::string(name) + " of " + name_ + " is read-only");
    p->set(value);
}

void Component::defineMethod(std::string_view name, Method fn) {
    // A common method never replaces a subclass's own of the same name.
    if (publishingCommon_) methods_.emplace(qx::os::upperLatin(name), std::move(fn));
    else methods_[qx::os::upperLatin(name)] = std::move(fn);
}

bool Component::hasMethod(std::string_view name) const {
    ensureCommonProperties();
    return methods_.count(qx::os::upperLatin(name)) != 0;
}

Variant Component::callMethod(std::string_view name, const std::vector<Variant>& args) {
    ensureCommonProperties();
    auto it = methods_.find(qx::os::upperLatin(name));
    if (it == methods_.end()) throw UiError("Unknown method " + std::string(name) + " of " + name_);
    return it->second(args);
}

std::vector<std::string> Component::propertyNames() const {
    // Sorted by the upper-cased name, each name once, as its latest
    // definition spells it.
    ensureCommonProperties();
    std::map<std::string, std::string_view> byKey;
    // The table is walked in definition order, so the last spelling stays. The views point into
    // properties_, which must not change until the names are copied below.
    for (const Property& p : properties_) byKey[qx::os::upperLatin(p.name)] = p.name;
    std::vector<std::string> names;
    for (const auto& [key, name] : byKey) names.emplace_back(name);
    return names;
}

} // namespace qx::ui
