#pragma once

// Opening the card of a kind of user fields in the run-time designer (the
// card layout or its filter layout). The reference setup windows call it;
// the user-field module installs it, and without that module it is empty.

#include <functional>
#include <string_view>

using TCardDesignHook = std::function<void(std::string_view KindWord, int IdTypeSpr, bool FilterLayout)>;
TCardDesignHook& CardDesignHook();
