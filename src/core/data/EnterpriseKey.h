#pragma once

// The key of the secret settings of an enterprise (see SettingSecret.h) and
// its life: it is made once, by the first workstation that opens the
// enterprise (a new one, or one from before keys had a life), which stores a
// check of it in the database. Every other workstation gets the key file from
// the administrator; none makes a key of its own, and a key file that does
// not match the enterprise's is not used.

#include <filesystem>
#include <string>
#include <string_view>

// Loads the key of the enterprise open on the named connection from File, or
// makes it when the enterprise has none yet. False, with the key removed and
// a message for the user saying why, when this workstation has no key or
// another one; secrets then stay closed (and none is stored).
bool OpenEnterpriseSettingsKey(std::string_view ConnectionName, const std::filesystem::path& File,
                               std::string& Message);
