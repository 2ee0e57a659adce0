#pragma once

// The members of the code panels as scripts see them: the chosen record's
// Id, its record query, the two edits and the list button of TcsPanelCode
// (and so of the panels for user tables and analytic references), the id
// list of TcsPanelFewCode.

#include <functional>
#include <string>

namespace qx::script {
class Unit;
}
class TcsPanelCode;

void RegisterPanelCodeMembers(qx::script::Unit& U);

// The members of a panel class that picks records of one kind with an extra
// filter (IdTypeSpr, UserFilterText, InitDataset). The module that has the
// class installs them; the accessors get a panel of that class.
struct KindPanelMembers {
    std::string ClassName;
    std::function<int(TcsPanelCode&)> GetKind;
    std::function<void(TcsPanelCode&, int)> SetKind;
    std::function<std::string(TcsPanelCode&)> GetFilter;
    std::function<void(TcsPanelCode&, const std::string&)> SetFilter;
};
// Puts a module class into the engine's list that adds the members to the
// class (registered by the function library) in every unit.
void RegisterKindPanelMembers(KindPanelMembers Members);
