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

#include <any>

namespace qx::ui {
class Component;
}

namespace qx::script {

// A host object whose events are not plain fields of the form model (a grid
// of the program, a navigator) takes the typed handler an adapter makes and
// keeps it as its event; an empty `handler` clears the event.
class ScriptEventHost {
public:
    virtual ~ScriptEventHost() = default;
    // `event` in capitals; false when the object has no such event.
    virtual bool setScriptEvent(const std::string& event, std::any handler) = 0;
};

// Hands `handler` to the object's event: a ScriptEventHost takes it by name.
// False when the object has no such event. The binding's reset clears it again.
bool setHostEvent(const Variant& object, const EventInfo& event, std::any handler,
                  const std::shared_ptr<EventBinding>& binding);

// The engine's own adapters: a sender only (TNotifyEvent), key down and up
// (Sender, var Key: Word, Shift: Integer) and a key press (Sender, var Key: Char).
std::shared_ptr<const EventAdapterClass> notifyEventAdapter();
std::shared_ptr<const EventAdapterClass> keyEventAdapter();
std::shared_ptr<const EventAdapterClass> keyPressEventAdapter();

// The handler types the engine's adapters give a ScriptEventHost.
using ScriptNotifyHandler = std::function<void(const Variant& sender)>;
using ScriptKeyHandler = std::function<void(const Variant& sender, int& key, int shift)>;
using ScriptKeyPressHandler = std::function<void(const Variant& sender, std::string& key)>;

} // namespace qx::script
