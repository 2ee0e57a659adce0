#pragma once

// The components of the form model as scripts see them: forms, controls,
// menus, timers and tree nodes, their events, and the classes scripts make
// them by. A reference to a component reads as nil once the component is
// freed; a component a script made without an owner belongs to the script.
//
// The script engine sits below the form model; a program that links the
// forms gets their classes in every script, as the engine's own.

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "core/data/Variant.h"
#include "core/script/Events.h"
#include "core/script/ScriptObjects.h"
#include "platform/ui/Component.h"

namespace qx::ui {
class TreeView;
class TreeNode;
} // namespace qx::ui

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

// The handler types the form model's adapters (a sender only, key down and
// up, a key press) give a ScriptEventHost.
using ScriptNotifyHandler = std::function<void(const Variant& sender)>;
using ScriptKeyHandler = std::function<void(const Variant& sender, int& key, int shift)>;
using ScriptKeyPressHandler = std::function<void(const Variant& sender, std::string& key)>;

class ComponentObject : public ScriptObject {
public:
    ComponentObject(qx::ui::Component* c, bool owned);
    ~ComponentObject() override;
    void* address() const noexcept override;
    std::string className() const override;
    std::string baseClassName() const override;
    bool free() override;
    qx::ui::Component* component() const { return static_cast<qx::ui::Component*>(address()); }

private:
    qx::ui::Component* c_;
    std::weak_ptr<void> alive_;
    std::string class_;
    std::unique_ptr<qx::ui::Component> owned_;
};

// A reference to a component (nil for nullptr); `owned`: the script made it
// without an owner and frees it.
Variant componentRef(qx::ui::Component* c, bool owned = false);
qx::ui::Component* componentOf(const Variant& v);
template <class T>
T* componentAs(const Variant& v) {
    return dynamic_cast<T*>(componentOf(v));
}

// A tree node of the form model as scripts see it (TTreeNode).
Variant treeNodeRef(qx::ui::TreeView* tree, qx::ui::TreeNode* node);

class Unit;
// Registers a form: its class (ancestor "TForm" unless a class of that name
// is registered already), each named component it owns as a member of that
// class, and the form itself as an object under its name.
void addForm(Unit& unit, qx::ui::Component* form);

// Hands `handler` to the object's event: a ScriptEventHost takes it by name.
// False when the object has no such event. The binding's reset clears it again.
bool setHostEvent(const Variant& object, const EventInfo& event, std::any handler,
                  const std::shared_ptr<EventBinding>& binding);

// The form model's adapters: a sender only (TNotifyEvent), key down and up
// (Sender, var Key: Word, Shift: Integer) and a key press (Sender, var Key: Char).
std::shared_ptr<const EventAdapterClass> notifyEventAdapter();
std::shared_ptr<const EventAdapterClass> keyEventAdapter();
std::shared_ptr<const EventAdapterClass> keyPressEventAdapter();

// Puts the form model's classes into every unit that gets the engine's
// standard classes (the base forms' module does it when it registers).
void installScriptFormClasses();
// Lets scripts reach the published properties and methods, and the owned
// components, of any component by name (the form classes do it).
void installComponentReflector();

} // namespace qx::script
