/*
 * Returns the program version as text and as three numbers, both taken from macros.
 */
#include "platform/os/Version.h"

#include "quaxel_version.h"

namespace qx::os {

std::string programVersion() { return QUAXEL_VERSION; }

VersionNumbers programVersionNumbers()
{
    return {QUAXEL_VERSION_MAJOR, QUAXEL_VERSION_MINOR, QUAXEL_VERSION_PATCH};
}

} // namespace qx::os
