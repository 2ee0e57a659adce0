#pragma once

// Script procedures bound to events of the program's objects. A script
// assigns a procedure (by name, or 0 to unbind) to a registered event
// property; the event's adapter class sets the host object's event to call
// the binding, which runs the procedure with the event's arguments and takes
// the var values back.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/Variant.h"
#include "core/script/Registry.h"

namespace qx::script {

class Script;
namespace rt {
struct Function;
struct Exec;
} // namespace rt

class EventBinding {
public:
    EventBinding(Script* script, const rt::Function* routine, Variant object, std::string eventName);

    // Runs the procedure with `args` (var parameters written back into it).
    // False when it did not run: the script was cleared or freed, or the
    // procedure is running already (a nested raise of the same event).
    bool call(std::vector<Variant>& args);

    const std::string& routineName() const;
    const Variant& object() const { return object_; }
    const std::string& eventName() const { return event_; }
    bool alive() const { return script_ != nullptr; }

    // The adapter class sets what resets the host's event when the script goes.
    std::function<void()> onReset;
    // Called by the script when it is cleared or freed.
    void reset();

private:
    Script* script_;
    const rt::Function* routine_;
    Variant object_;
    std::string event_;
    bool running_ = false;
};

class EventAdapterClass {
public:
    explicit EventAdapterClass(std::string name) : name_(std::move(name)) {}
    virtual ~EventAdapterClass() = default;
    const std::string& name() const { return name_; }
    // Sets the object's event to run `binding`, or clears it when `binding` is null.
    virtual void bind(const Variant& object, const EventInfo& event, std::shared_ptr<EventBinding> binding) const = 0;

private:
    std::string name_;
};

// An adapter class made of one function (most adapters are a few lines).
class FunctionEventAdapter : public EventAdapterClass {
public:
    using Binder = std::function<void(const Variant& object, const EventInfo& event, std::shared_ptr<EventBinding>)>;
    FunctionEventAdapter(std::string name, Binder binder) : EventAdapterClass(std::move(name)), binder_(std::move(binder)) {}
    void bind(const Variant& object, const EventInfo& event, std::shared_ptr<EventBinding> binding) const override {
        binder_(object, event, std::move(binding));
    }

private:
    Binder binder_;
};

namespace rt {
// A script assigns `value` to an event property: a procedure name (or the
// procedure itself), or 0 / nil / '' to unbind.
void assignEvent(Exec& x, const Variant& object, const EventInfo& event, const Variant& value,
                 const Function* routine);
} // namespace rt

} // namespace qx::script
