#pragma once

// The import plug-in: a separate shared library "QuaxelImport.dll" in the
// program's folder serves the menu section 354. The program binds it, makes
// the plug-in object, hands it the application, the main connection and
// the user's rights mask, and lets it show itself.
//
// The library is loaded only by its absolute path in the program's folder,
// and only when it and the folder are owned by the system or by the user
// running the program and nobody else may write them. The rights mask of
// the current user is handed over before every show. The library is
// unloaded at a change of enterprise and at the program's end.

#include <string>
#include <string_view>

#include "platform/os/Library.h"

class TUser;

extern "C" {
struct QxImportPlugin;
// The plug-in's operations in the order of its operation table.
struct QxImportPluginOps {
    void (*Reserved)(QxImportPlugin*);
    void (*SetApplication)(QxImportPlugin*, void* Application);
    void (*SetConnection)(QxImportPlugin*, void* Connection);
    void (*SetRights)(QxImportPlugin*, int RightsMask);
    void (*Show)(QxImportPlugin*);
    void (*Release)(QxImportPlugin*);
};
struct QxImportPlugin {
    const QxImportPluginOps* ops;
};
}

inline constexpr const char* ImportLibraryName = "QuaxelImport.dll";

// 1 for right 309, 10 for 350, 100 for 359 (kind 3).
int ImportRightsMask(const TUser& User);

// Whether a library file may be loaded (see qx::os::safeLibraryFile).
inline bool SafeLibraryFile(const std::string& Path, std::string& Error) { return qx::os::safeLibraryFile(Path, Error); }

class TImportPluginLoader {
public:
    ~TImportPluginLoader() { Unload(); }
    // The library; the program's folder and ImportLibraryName by default.
    std::string LibraryPath;

    void* LibraryHandle = nullptr;
    QxImportPlugin* ImportPlugin = nullptr;

    // Loads the library when needed and makes the object; null after the
    // message "Не найдена DLL  "QuaxelImport.dll"." or "Ошибка подключения
    // QuaxelImport.dll.".
    QxImportPlugin* LoadImportPlugin(int RightsMask);
    // The section: the object (made when missing) gets the current mask,
    // then shows itself.
    void ShowSection(const TUser& User);
    // Frees the object and unloads the library.
    void Unload();
};

// The program's one loader (unloaded at enterprise change and at exit).
TImportPluginLoader& ImportPluginLoader();
