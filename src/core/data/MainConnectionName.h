#pragma once

// The component name of the main connection, which queries, panels and
// lists name in their DatabaseName.
inline constexpr const char* MainConnectionName = "RADerovi";
