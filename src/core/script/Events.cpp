/*
 * Ties a script procedure to an event of a host object and runs it when the event is raised.
 * assignEvent turns the assigned value into a procedure, wraps it in a binding, adds that to the
 * script and then hands it to the event's adapter. After that, call runs the procedure through the
 * script until reset cuts the link.
 */
#include "core/script/Events.h"

#include "core/script/Engine.h"
#include "core/script/Ops.h"
#include "core/script/Script.h"

namespace qx::script {

EventBinding::EventBinding(Script* script, const rt::Function* routine, Variant object, std::string eventName)
    : script_(script), routine_(routine), object_(std::move(object)), event_(std::move(eventName)) {}

const std::string& EventBinding::routineName() const {
    static const std::string none;
    return routine_ ? routine_->name : none;
}

bool EventBinding::call(std::vector<Variant>& args) {
    // Nothing runs once the script is gone, and a procedure already running
    // is not started again by a nested raise of its event.
    if (!script_ || running_) return false;
    running_ = true;
    struct Done {
        bool& r;
        ~Done() { r = false; }
    } done{running_};
    // Keep this binding alive while its procedure runs (it may unbind itself).
    Script* script = script_;
    script->callRoutine(routine_, args);
    return true;
}

void EventBinding::reset() {
    if (!script_) return;
    script_ = nullptr;
    routine_ = nullptr;
    if (onReset) {
        // The callback is moved to a local first, so it runs at most once and stays intact even if
        // it assigns onReset itself.
        auto r = std::move(onReset);
        onReset = nullptr;
        r();
    }
}

namespace rt {

void assignEvent(Exec& x, const Variant& object, const EventInfo& event, const Variant& value,
                 const Function* routine) {
    if (!event.adapter) raiseError("Событие " + event.name + " не поддерживается");
    // An integer other than 0 does not count as empty: assigning 5 without a routine raises the
    // "not a procedure name" error below.
    bool none = value.isUnassigned() || value.isNull() || value.isNil() ||
                (value.kind() == Variant::Kind::Int && *value.asInt() == 0) ||
                (value.kind() == Variant::Kind::Text && value.asText()->empty());
    // A procedure passed directly wins over an empty value.
    if (none && !routine) {
        event.adapter->bind(object, event, nullptr);
        return;
    }
    if (!routine) {
        if (value.kind() != Variant::Kind::Text) raiseError("Событию " + event.name + " присваивается не имя процедуры");
        routine = x.script->findRoutine(*value.asText());
        if (!routine) raiseError("Процедура " + *value.asText() + " не найдена в скрипте");
    }
    if (routine->isFunction) raiseError(routine->name + " не является процедурой");
    auto binding = std::make_shared<EventBinding>(x.script, routine, object, event.name);
    x.script->addBinding(binding);
    event.adapter->bind(object, event, binding);
}

} // namespace rt

} // namespace qx::script
