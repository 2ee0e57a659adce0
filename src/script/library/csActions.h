#pragma once

// Actions for scripts: a script makes TAction objects, gives them OnExecute
// and OnUpdate procedures and runs them itself or through an action manager
// (TActionManager), whose own OnExecute and OnUpdate hear every action it is
// asked to run or update.
//
//   Act := TAction.Create(Form1); Act.OnExecute := 'DoSave';
//   if not Act.Execute then ShowMessage('Нечего выполнять');

#include <string>

#include "platform/ui/Component.h"
#include "ui/base/ScriptComponents.h"

namespace qx::script {
class Unit;
}

class TScriptActionManager;

class TScriptAction : public qx::ui::Component, public qx::script::ScriptEventHost {
public:
    explicit TScriptAction(qx::ui::Component* owner = nullptr) : qx::ui::Component(owner) {}
    std::string className() const override { return "TAction"; }

    std::string Caption;
    bool Enabled = true;
    bool Checked = false;
    qx::ui::Watch<TScriptActionManager> ActionList;
    qx::script::ScriptNotifyHandler OnExecute, OnUpdate;

    // Updates the action first; a disabled action does nothing (false). The
    // manager hears it, then the action's own OnExecute runs; true when one
    // of them had a procedure.
    bool Execute();
    // OnUpdate; true when there is one.
    bool Update();

    bool setScriptEvent(const std::string& event, std::any handler) override;
};

class TScriptActionManager : public qx::ui::Component, public qx::script::ScriptEventHost {
public:
    explicit TScriptActionManager(qx::ui::Component* owner = nullptr) : qx::ui::Component(owner) {}
    std::string className() const override { return "TActionManager"; }

    qx::script::ScriptNotifyHandler OnExecute, OnUpdate, OnChange, OnStateChange;

    // The manager's OnExecute (or OnUpdate) with the action as sender; true
    // when there is one.
    bool ExecuteAction(TScriptAction& Action);
    bool UpdateAction(TScriptAction& Action);

    bool setScriptEvent(const std::string& event, std::any handler) override;
};

// Constructors and members of the action classes (registered by name when
// the engine has none of its own).
void RegisterActionMembers(qx::script::Unit& U);
