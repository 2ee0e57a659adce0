/*
 * Gives scripts working actions and action managers: it runs their event handlers and registers
 * their constructors, properties and methods with the engine. Executing an action first runs its
 * update handler, then offers it to the manager it is linked to, then runs its own handler.
 * Handlers are script code that may destroy the action while it runs, so execution watches for
 * that between steps. Registration happens only for classes that the registering module made
 * itself.
 */
#include "script/library/csActions.h"

#include "core/script/ClassRegistration.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"

using qx::script::ClassInfo;
using qx::script::componentAs;
using qx::script::componentOf;
using qx::script::componentRef;
using qx::script::raiseError;
using qx::script::toBool;
using qx::script::toText;
using qx::script::Unit;
using namespace qx::script::host;

namespace {

// An empty handler detaches the event and counts as success. The pointer form of any_cast yields
// null for a foreign type instead of throwing, so the field then keeps its former handler and the
// caller gets false.
bool takeHandler(qx::script::ScriptNotifyHandler& field, const std::any& handler) {
    if (!handler.has_value()) {
        field = nullptr;
        return true;
    }
    const auto* h = std::any_cast<qx::script::ScriptNotifyHandler>(&handler);
    if (!h) return false;
    field = *h;
    return true;
}

// Turns a script value into a live object or raises a script error, so the members registered
// below can use the reference without a null check of their own.
template <class T>
T& actionPart(Self v, const char* what) {
    T* c = componentAs<T>(v);
    if (!c) raiseError(std::string("Объект ") + what + " не существует", "EAccessViolation");
    return *c;
}

} // namespace

// Touches no member after the handler returns, which matters because the handler may have
// destroyed this action. The result tells only that a handler was attached.
bool TScriptAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(componentRef(this));
    return true;
}

// True when the manager's handler or the action's own one ran. Both run when both are set: the
// manager's success does not hold back OnExecute.
bool TScriptAction::Execute() {
    qx::ui::Watch<TScriptAction> self(this);
    // Runs before Enabled is read, so the update handler can switch the action on or off for this
    // very call.
    Update();
    // The watch must be tested first: if the handler destroyed the action, reading Enabled would
    // touch freed memory.
    if (!self || !Enabled) return false;
    bool handled = false;
    if (TScriptActionManager* list = ActionList.get()) handled = list->ExecuteAction(*this);
    // The manager's handler may destroy the action too; from here only the local result may be
    // used.
    if (!self) return handled;
    if (OnExecute) {
        OnExecute(componentRef(this));
        handled = true;
    }
    return handled;
}

// Event names are compared exactly, in upper case. False means either an unknown event or a
// handler of another type.
bool TScriptAction::setScriptEvent(const std::string& event, std::any handler) {
    if (event == "ONEXECUTE") return takeHandler(OnExecute, handler);
    if (event == "ONUPDATE") return takeHandler(OnUpdate, handler);
    return false;
}

// The handler receives the action, not the manager, so one handler can serve many actions and tell
// them apart.
bool TScriptActionManager::ExecuteAction(TScriptAction& Action) {
    if (!OnExecute) return false;
    OnExecute(componentRef(&Action));
    return true;
}

bool TScriptActionManager::UpdateAction(TScriptAction& Action) {
    if (!OnUpdate) return false;
    OnUpdate(componentRef(&Action));
    return true;
}

bool TScriptActionManager::setScriptEvent(const std::string& event, std::any handler) {
    if (event == "ONEXECUTE") return takeHandler(OnExecute, handler);
    if (event == "ONUPDATE") return takeHandler(OnUpdate, handler);
    if (event == "ONCHANGE") return takeHandler(OnChange, handler);
    if (event == "ONSTATECHANGE") return takeHandler(OnStateChange, handler);
    return false;
}

void RegisterActionMembers(Unit& U) {
    Reg r{U};
    // Only where the engine has no actions of its own: the classes were
    // then made by the module registering now (they carry its mark).
    ClassInfo* custom = U.findClass("TCustomAction");
    ClassInfo* action = U.findClass("TAction");
    ClassInfo* manager = U.findClass("TCustomActionManager");
    ClassInfo* concrete = U.findClass("TActionManager");
    const void* mine = U.ownerMark();
    // A null mark has to stop here, since it would compare equal to the null owner of a class and
    // let the next check pass.
    if (!custom || !action || !manager || !concrete || !mine) return;
    // All four classes must carry the mark; if one belongs elsewhere, nothing is registered, not
    // even for the others.
    if (custom->owner != mine || action->owner != mine || manager->owner != mine || concrete->owner != mine) return;

    r.ctor(action, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
        qx::ui::Component* owner = componentOf(a.at(0));
        // The second argument is true only for an action created without an owner component.
        return componentRef(new TScriptAction(owner), owner == nullptr);
    });
    r.ctor(concrete, "constructor Create(AOwner: TComponent)", [](const ClassInfo*, auto& a) {
        qx::ui::Component* owner = componentOf(a.at(0));
        return componentRef(new TScriptActionManager(owner), owner == nullptr);
    });
    auto act = [](Self v) -> TScriptAction& { return actionPart<TScriptAction>(v, "TAction"); };
    auto mgr = [](Self v) -> TScriptActionManager& { return actionPart<TScriptActionManager>(v, "TActionManager"); };
    r.method(custom, "function Execute: boolean", [act](Self v, auto&) { return Variant(act(v).Execute()); });
    r.method(custom, "function Update: boolean", [act](Self v, auto&) { return Variant(act(v).Update()); });
    r.prop(custom, "Caption", "String", [act](Self v) { return Variant(act(v).Caption); },
           [act](Self v, const Variant& x) { act(v).Caption = toText(x); });
    r.prop(custom, "Enabled", "Boolean", [act](Self v) { return Variant(act(v).Enabled); },
           [act](Self v, const Variant& x) { act(v).Enabled = toBool(x); });
    r.prop(custom, "Checked", "Boolean", [act](Self v) { return Variant(act(v).Checked); },
           [act](Self v, const Variant& x) { act(v).Checked = toBool(x); });
    r.prop(custom, "ActionList", "TCustomActionList", [act](Self v) { return componentRef(act(v).ActionList.get()); },
           [act](Self v, const Variant& x) {
               auto* m = componentAs<TScriptActionManager>(x);
               // Nil or an empty value unlinks the action from its manager; any other value that
               // is not a manager raises an error and leaves the current link as it was.
               if (!m && !x.isNil() && !x.isEmpty()) raiseError("Объект не является списком действий", "EConvertError");
               act(v).ActionList = m;
           });
    r.method(manager, "function ExecuteAction(Action: TBasicAction): Boolean", [act, mgr](Self v, auto& a) {
        return Variant(mgr(v).ExecuteAction(act(a.at(0))));
    });
    r.method(manager, "function UpdateAction(Action: TBasicAction): Boolean", [act, mgr](Self v, auto& a) {
        return Variant(mgr(v).UpdateAction(act(a.at(0))));
    });
}
