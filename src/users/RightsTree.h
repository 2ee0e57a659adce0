#pragma once

// The rebuild of the rights tree (table TreeTask): the whole table is thrown
// away and written again from the nodes the modules declare (their sections'
// places in the tree and their groups, qx::modules::ModuleRightsNodes) and
// from the families of sections the modules' data define
// (qx::modules::ModuleDataSections), in one transaction.

#include "platform/value/DateTime.h"

#include <functional>
#include <string>
#include <string_view>

class TShop;
class TUser;
class TqxSqlConnection;

namespace users {

// What the rebuild works on: the enterprise's main connection and what the
// business object lends it.
struct RightsTreeHost {
    // Handed to the modules' families.
    TShop& Shop;
    TqxSqlConnection& Connection;
    // The account logged in: its rights are loaded again when it is the
    // administrator's and they change.
    TUser* User = nullptr;
    // Writes a node row (false: not written, e.g. its code is there already)
    // and an operation row under a node (true also for one that is left
    // out on purpose); a row not written fails the rebuild.
    std::function<bool(int Code, int Parent, std::string_view Name, int Id1, int Id2, bool MenuItem)> AddNode{};
    std::function<bool(int Code, int TaskId)> AddOperation{};
    // The claim of the rebuild (one workstation at a time): false with the
    // holder's computer and start when another one runs it.
    std::function<bool(std::string& Holder, TDateTime& Begin)> Claim{};
    std::function<void()> Release{};
};

// Rebuilds the tree inside one transaction of the connection. Shows its
// errors; throws when the tree was not rebuilt (the old one stays; an empty
// what() when the error was shown already).
void RebuildRightsTree(RightsTreeHost& Host);

// The rights lines of an account that may do everything the tree holds
// (every node with every operation under it), as the rights editor stores
// them with the whole tree ticked.
std::string WholeTreeRights(TqxSqlConnection& Connection);

// What the program does with the tree at its start, once the common
// settings are read: a database without a tree (a new one), one whose
// schema this start changed, or one whose tree lacks a node a module
// declares (a module added since) gets its tree rebuilt (by Rebuild, false
// when it failed). In a new database the administrator's account, the only
// one there is, gets every right of the tree (nobody could grant one
// otherwise); later the administrator's account (ADMIN) gets the rights of
// the modules' nodes new to the tree. Returns what it did, for the start
// protocol (empty: nothing).
std::string RightsTreeAtStart(RightsTreeHost& Host, bool SchemaChanged, const std::function<bool()>& Rebuild);

// The please-wait window the rebuild shows its steps in: the windows
// install a maker of it (given the first text, it returns the function that
// shows the next ones; the window closes when that function is dropped).
// Without one the rebuild shows nothing. Returns the previous maker.
using RightsTreeWaitWindow = std::function<std::function<void(const std::string&)>(const std::string& Text)>;
RightsTreeWaitWindow SetRightsTreeWaitWindow(RightsTreeWaitWindow Maker);

} // namespace users
