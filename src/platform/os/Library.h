#pragma once

#include <string>

namespace qx::os {

// Whether a library file may be loaded: an absolute path to a regular file
// that it and its folder are owned by root or by us and are writable by
// nobody else. The reason in Error otherwise.
bool safeLibraryFile(const std::string& path, std::string& error);

// Loads a library that safeLibraryFile allows (its handle), else nullptr
// with the reason in error.
void* loadSafeLibrary(const std::string& path, std::string& error);

} // namespace qx::os
