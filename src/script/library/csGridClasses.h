#pragma once

// Constructors and members of the classic data grid, its navigator panel and
// the navigator's popup menu, so that a script can make them on a form and
// bind them to a data source:
//
//   Grid := TBDBGrid.Create(Form1);
//   Grid.Parent := Form1;
//   Grid.DataSource := Src;

#include <any>
#include <memory>

#include "core/data/Variant.h"

namespace qx::script {
class Unit;
class EventBinding;
struct EventInfo;
} // namespace qx::script

void RegisterGridClassMembers(qx::script::Unit& u);

// Gives a typed script handler (csScriptEvents) to an event of a classic
// grid or navigator panel (an empty handler clears it); false when the object
// is neither or has no such event. The binding's reset clears the event.
bool SetGridScriptEvent(const Variant& object, const qx::script::EventInfo& event, const std::any& handler,
                        const std::shared_ptr<qx::script::EventBinding>& binding);
