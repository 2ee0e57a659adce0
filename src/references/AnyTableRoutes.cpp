/*
 * Keeps the routes that modules register for user-defined tables and answers lookups by table
 * name. Setters and getters meet in one map per route type, keyed by the normalised name, and a
 * lookup without an entry gives null.
 */
#include "references/AnyTableRoutes.h"

#include "core/data/StrProc.h"

#include <map>

namespace {

// The map is chosen by the route's C++ type alone, so two kinds of route with the same function
// signature would share one map.
template <class Route>
std::map<std::string, Route>& routes() {
    static std::map<std::string, Route> table;
    return table;
}

std::string keyOf(std::string_view TableName) { return UpperCaseRus(Trim(TableName)); }

template <class Route>
void setRoute(std::string_view TableName, Route Value, bool Empty) {
    // A blank name is ignored, so no route is stored under an empty key.
    const std::string key = keyOf(TableName);
    if (key.empty()) return;
    if (Empty) routes<Route>().erase(key);
    else routes<Route>()[key] = std::move(Value);
}

// The pointer leads into the map: other tables' registrations leave it valid, removing this route
// does not.
template <class Route>
const Route* findRoute(std::string_view TableName) {
    const auto& table = routes<Route>();
    const auto it = table.find(keyOf(TableName));
    return it == table.end() ? nullptr : &it->second;
}

} // namespace

void SetAnyTableCardRoute(std::string_view TableName, TAnyTableCardRoute Route) {
    // Emptiness is read before the move, after which the function's state is unspecified.
    const bool empty = !Route;
    setRoute(TableName, std::move(Route), empty);
}

void SetAnyTableDeleteRoute(std::string_view TableName, TAnyTableDeleteRoute Route) {
    const bool empty = !Route;
    setRoute(TableName, std::move(Route), empty);
}

void SetAnyTableDetailWindow(std::string_view TableName, TAnyTableDetailWindow Window) {
    // Open alone decides; EnableRight without it removes the entry.
    const bool empty = !Window.Open;
    setRoute(TableName, std::move(Window), empty);
}

void SetAnyTableDeleteQuestion(std::string_view TableName, TAnyTableDeleteQuestion Question) {
    const bool empty = !Question;
    setRoute(TableName, std::move(Question), empty);
}

void SetAnyTableWriteGuard(std::string_view TableName, TAnyTableWriteGuard Guard) {
    const bool empty = !Guard;
    setRoute(TableName, std::move(Guard), empty);
}

const TAnyTableCardRoute* AnyTableCardRoute(std::string_view TableName) { return findRoute<TAnyTableCardRoute>(TableName); }

const TAnyTableDeleteRoute* AnyTableDeleteRoute(std::string_view TableName) {
    return findRoute<TAnyTableDeleteRoute>(TableName);
}

const TAnyTableDetailWindow* AnyTableDetailWindow(std::string_view TableName) {
    return findRoute<TAnyTableDetailWindow>(TableName);
}

const TAnyTableDeleteQuestion* AnyTableDeleteQuestion(std::string_view TableName) {
    return findRoute<TAnyTableDeleteQuestion>(TableName);
}

const TAnyTableWriteGuard* AnyTableWriteGuard(std::string_view TableName) { return findRoute<TAnyTableWriteGuard>(TableName); }
