#pragma once

// The name a debugger and the process's task list show for the calling
// thread. The system keeps at most 15 bytes of it; a longer name is cut.
// A name the system will not take leaves the thread as it was.

#include <string>
#include <string_view>

namespace qx::os {

void NameCurrentThread(std::string_view Name);
// The calling thread's name as the system holds it (empty when unknown).
std::string CurrentThreadName();

} // namespace qx::os
