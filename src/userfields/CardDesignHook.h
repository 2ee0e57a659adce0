#pragma once

// Opening the card of a kind of user fields in the run-time designer (the
// card layout or its filter layout). The reference setup windows call it;
// the user-field module installs it, and without that module it is empty.

#include <functional>
#include <string_view>

using TCardDesignHook = std::function<void(std::string_view KindWord, int IdTypeSpr, bool FilterLayout)>;
TCardDesignHook& CardDesignHook();

// The pick list behind a code panel of a reference field (Kind 1 analytic
// reference, 3 user-defined table, of definition IdTypeSpr): the references
// module installs it; without it the panel keeps its own list.
class TcsPanelCode;
using TUserFieldPickListHook = std::function<void(TcsPanelCode& Panel, int Kind, int IdTypeSpr)>;
inline TUserFieldPickListHook& UserFieldPickListHook() {
    static TUserFieldPickListHook hook;
    return hook;
}
