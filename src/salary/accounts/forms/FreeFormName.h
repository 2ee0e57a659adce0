#pragma once

// The name a new window of the accounts' screen takes: its own while no
// open window has it, none otherwise. The lists and accounts open side by
// side (another period's list by F2, a list from its section and from the
// pay periods), and the windows' names must differ among them.
//
//   auto* w = app().createForm<TfrmPersonalAccountList>(FreeFormName("frmPersonalAccountList"));

#include "platform/ui/Application.h"

#include <string>
#include <string_view>

inline std::string FreeFormName(std::string_view Name) {
    return qx::ui::app().findComponent(Name) ? std::string() : std::string(Name);
}
