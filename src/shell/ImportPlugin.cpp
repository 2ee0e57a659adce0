/*
 * Binds a plug-in library at run time and drives its object through a table of function pointers.
 * ShowSection makes the object on first use through LoadImportPlugin, then refreshes its rights
 * and shows it. The loader keeps the library handle and the object between calls, until Unload
 * clears both.
 */
#include "shell/ImportPlugin.h"

#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/Folders.h"
#include "platform/os/Library.h"
#include "platform/os/Paths.h"
#include "users/User.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using InitFn = void (*)();
using CreateFn = QxImportPlugin* (*)();

} // namespace

int ImportRightsMask(const TUser& User) {
    // Each right fills its own decimal digit, so the sum stays unambiguous: rights 309 and 359
    // without 350 give 1 + 0 + 100 = 101.
    return (User.HasRight(3, 309) ? 1 : 0) + (User.HasRight(3, 350) ? 10 : 0) + (User.HasRight(3, 359) ? 100 : 0);
}

QxImportPlugin* TImportPluginLoader::LoadImportPlugin(int RightsMask) {
    if (!LibraryHandle) {
        const std::string path =
            LibraryPath.empty() ? qx::os::joinPath(qx::os::folderOf(qx::os::executablePath()), ImportLibraryName)
                                : LibraryPath;
        std::string why;
        LibraryHandle = qx::os::loadSafeLibrary(path, why);
    }
    if (!LibraryHandle) {
        ShowMessage("Не найдена DLL  \"QuaxelImport.dll\".");
        return nullptr;
    }
    auto init = reinterpret_cast<InitFn>(::dlsym(LibraryHandle, "dxInitializeQuaxelImport"));
    (void)::dlsym(LibraryHandle, "dxFinalizeQuaxelImport");
    auto create = reinterpret_cast<CreateFn>(::dlsym(LibraryHandle, "CreateQuaxelImport"));
    QxImportPlugin* p = nullptr;
    try {
        if (!init || !create) throw std::runtime_error("exports");
        init();
        p = create();
        // Release is not required here, so the places that call it test it first.
        if (!p || !p->ops || !p->ops->SetApplication || !p->ops->SetConnection || !p->ops->SetRights ||
            !p->ops->Show)
            throw std::runtime_error("object");
        p->ops->SetApplication(p, nullptr);
        p->ops->SetConnection(p, MainConnection);
        p->ops->SetRights(p, RightsMask);
    } catch (const std::exception&) {
        // An object made before the failure is released here, because the caller gets only null.
        if (p && p->ops && p->ops->Release) p->ops->Release(p);
        ShowMessage("Ошибка подключения QuaxelImport.dll.");
        return nullptr;
    }
    return p;
}

void TImportPluginLoader::ShowSection(const TUser& User) {
    const int mask = ImportRightsMask(User);
    // After a failed load the pointer stays null, so the next call tries again.
    if (!ImportPlugin) ImportPlugin = LoadImportPlugin(mask);
    if (!ImportPlugin) return;
    // The rights are those of whoever uses the section now.
    ImportPlugin->ops->SetRights(ImportPlugin, mask);
    ImportPlugin->ops->Show(ImportPlugin);
}

void TImportPluginLoader::Unload() {
    // The object goes first, then the finalizer, then the library: both calls run code inside the
    // library, which must still be mapped.
    if (ImportPlugin && ImportPlugin->ops && ImportPlugin->ops->Release) ImportPlugin->ops->Release(ImportPlugin);
    ImportPlugin = nullptr;
    if (LibraryHandle) {
        auto fin = reinterpret_cast<InitFn>(::dlsym(LibraryHandle, "dxFinalizeQuaxelImport"));
        if (fin) fin();
        ::dlclose(LibraryHandle);
    }
    LibraryHandle = nullptr;
}

TImportPluginLoader& ImportPluginLoader() {
    // Built on the first call; its destructor calls Unload at exit, which does nothing if both
    // pointers are already null.
    static TImportPluginLoader loader;
    return loader;
}
