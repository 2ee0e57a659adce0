/*
 * Loads a shared library after checking the path, then the file, then the folder that holds it.
 * The first check that does not pass ends the work and puts its message in error; on success error
 * is left as it was.
 */
#include "platform/os/Library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace qx::os {

namespace {

bool safeEntry(const std::string& path, bool folder, std::string& error) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        error = "нет файла " + path;
        return false;
    }
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        error = "не тот вид файла: " + path;
        return false;
    }
    // Root or the effective user must own the entry.
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
        error = "чужой владелец: " + path;
        return false;
    }
    // Mode 0755 passes; 0775 is refused for its group write bit.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        error = "запись разрешена другим: " + path;
        return false;
    }
    return true;
}

} // namespace

bool safeLibraryFile(const std::string& path, std::string& error) {
    const std::filesystem::path p(path);
    if (!p.is_absolute()) {
        error = "путь не полный: " + path;
        return false;
    }
    return safeEntry(path, false, error) && safeEntry(p.parent_path().string(), true, error);
}

void* loadSafeLibrary(const std::string& path, std::string& error) {
    if (!safeLibraryFile(path, error)) return nullptr;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read once into a variable, since dlerror() clears the message it returns.
        const char* why = ::dlerror();
        error = why ? why : "не удалось загрузить " + path;
    }
    return handle;
}

} // namespace qx::os
