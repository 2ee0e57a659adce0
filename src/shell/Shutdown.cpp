/*
 * Serves the end of the program: it logs the steps of the close, frees windows kept between uses,
 * deletes a user's private folder and can ask the system to power off. Subsystems register windows
 * by name with SetCachedForm, and DestroyAllForms later frees the cubes, the fixed slots and then
 * the other names. The registry, the order of extra names and the power-off question are
 * function-local statics that live for the whole run. Folder removal goes through
 * MayRemovePrivateDir, which compares normalised paths before anything is deleted.
 */
#include "shell/Shutdown.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/FileUtils.h"
#include "core/data/csDialog.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Shutdown log

void TDestroyLog::Write(std::string_view Text) const {
    // Switched off or without a file name the log does nothing, so callers need not check.
    if (!On || FileName.empty()) return;
    AppendToLog(FileName, FormatDateTime("dd.mm.yyyy hh:nn:ss:zzz", TDateTime::now()) + " " + std::string(Text));
}

void TDestroyLog::Reset() const {
    if (!On || FileName.empty()) return;
    // The overload with an error code does not throw when the file is missing or cannot be
    // deleted, so the close goes on.
    std::error_code ignored;
    fs::remove(FileName, ignored);
}

// ---------------------------------------------------------------------------
// Cached windows

namespace {

std::map<std::string, TCachedForm>& cachedForms() {
    static std::map<std::string, TCachedForm> forms;
    return forms;
}

// Names outside the fixed slots, in the order they were registered; the map sorts by name and
// cannot tell that order.
std::vector<std::string>& extraOrder() {
    static std::vector<std::string> order;
    return order;
}

bool isSlot(std::string_view global) {
    for (const TCachedFormSlot& s : CachedFormSlots())
        if (global == s.Global) return true;
    return false;
}

void releaseGuarded(const std::string& global, const TDestroyLog& log, const std::vector<const char*>& before,
                    const char* after) {
    const auto it = cachedForms().find(global);
    if (it == cachedForms().end()) return;
    const TCachedForm form = it->second;  // a release may change the registry
    try {
        // A window that is not there gets no log lines; an entry without Present is treated the
        // same way.
        if (!form.Present || !form.Present()) return;
        for (const char* line : before) log.Write(line);
        if (form.Release) form.Release();
        if (after) log.Write(after);
    } catch (...) {
        LogErrorToFile(global, "FreeAndNil", "", false);
    }
}

} // namespace

const std::vector<TCachedFormSlot>& CachedFormSlots() {
    static const std::vector<TCachedFormSlot> slots = {
        {"frmDocRowKart", {"FreeAndNil(frmDocRowKart);"}},
        {"frmDocPrice", {"FreeAndNil(frmDocPrice)"}},
        {"frmAnyTableSprKart", {}},
        {"frmAnyTableSprFiltr", {}},
        {"frmSprKart", {}},
        {"frmLabelKart", {}, "FreeAndNil(frmLabelKart)"},
        {"frmDocLargeKart", {}},
        {"frmDoc", {"FreeAndNil(frmDoc)"}},
        {"frmAskSection", {}},
        {"frmPrice", {}},
        {"frmChangeCena", {}},
        {"frmChangeCena_R", {}},
        {"frmPriceEdit", {}},
        {"frmKart", {}},
        {"frmStoreHouseOrder", {}},
        {"frmCennics", {}},
        {"frmCennicKart", {}},
        {"frmReestrSearch", {}},
        {"ImportPlugin", {"DestroyQuaxelImport"}},
        // The print queue's release stops its thread (signal, then a join
        // with a time limit) before the window and its ports go.
        {"frmPrintQueue",
         {"frmPrintQueue.isDisabled := True", "frmPrintQueue.PrintThread.Terminate",
          "frmPrintQueue.PrintThread.OnThreadTerminate(frmPrintQueue.PrintThread)", "FreeAndNil(frmPrintQueue)"}},
    };
    return slots;
}

TCachedForm SetCachedForm(std::string_view Global, TCachedForm Form) {
    const std::string key(Global);
    TCachedForm previous;
    // Copied out before the entry is replaced or erased, so the caller can put it back later.
    if (auto it = cachedForms().find(key); it != cachedForms().end()) previous = it->second;
    auto& order = extraOrder();
    if (!Form.Present && !Form.Release) {
        cachedForms().erase(key);
        std::erase(order, key);
    } else {
        cachedForms()[key] = std::move(Form);
        // Registering a name again keeps its place in the order; taking it back and registering it
        // anew puts it at the end.
        if (!isSlot(key) && std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
    }
    return previous;
}

void DestroyAllForms(const TDestroyLog& Log) {
    // The cubes are collected first, because freeing one can change the application's form list
    // during the loop. Watches are kept in place of plain pointers, since one release may take
    // another cube with it.
    std::vector<qx::ui::Watch<qx::ui::Form>> cubes;
    for (qx::ui::Form* f : qx::ui::app().forms())
        if (f->isClass("TfrmCube")) cubes.emplace_back(f);
    for (auto& cube : cubes) {
        try {
            if (qx::ui::Form* f = cube.get(); f && !f->destroying()) {
                Log.Write("TfrmCube(sl.Objects[ii]).Free;");
                f->free();
            }
        } catch (...) {
            LogErrorToFile("TfrmCube", "FreeAndNil", "", false);
        }
    }
    for (const TCachedFormSlot& slot : CachedFormSlots()) releaseGuarded(slot.Global, Log, slot.LogBefore, slot.LogAfter);
    // A copy, because a release may call SetCachedForm and change the list during the loop.
    const std::vector<std::string> extra = extraOrder();
    for (const std::string& global : extra) releaseGuarded(global, Log, {}, nullptr);
}

// ---------------------------------------------------------------------------
// Private folder

namespace {

fs::path normalFolder(std::string_view path) {
    std::error_code ec;
    // Links in the part of the path that exists are resolved and the rest is normalised as text;
    // if that fails, the whole path is normalised by its text alone.
    fs::path p = fs::weakly_canonical(fs::path(qx::os::toNativePath(path)), ec);
    if (ec) p = fs::path(qx::os::toNativePath(path)).lexically_normal();
    // No trailing separator, so that comparisons go by whole components.
    if (p.has_filename() == false && p.has_parent_path()) p = p.parent_path();
    return p;
}

// Whether `inner` lies inside `outer` (a proper part of it).
bool isInside(const fs::path& inner, const fs::path& outer) {
    // Walks both paths by component. /tmp/PD_7 in /tmp leaves PD_7 over and is inside; /tmp in
    // /tmp leaves nothing over and is not; /tmpx differs from /tmp at the first name, although its
    // text begins the same way.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;
        if (i == inner.end() || *i != *o) return false;
    }
    for (; i != inner.end(); ++i)
        if (!i->empty()) return true;
    return false;
}

} // namespace

// User 7 with /tmp on 5 March at 14:30:09 gets /tmp/PD_7_05033009/.
std::string PrivateDirName(std::string_view TempDir, int UserId, TDateTime Now) {
    return qx::os::withTrailingSeparator(qx::os::withTrailingSeparator(TempDir) + "PD_" + std::to_string(UserId) + "_" +
                                         FormatDateTime("ddmmnnss", Now));
}

bool MayRemovePrivateDir(std::string_view PrivateDir, std::string_view TempDir, std::string_view ProgramFile) {
    // With either path empty there is nothing to compare, and the answer is no.
    if (PrivateDir.empty() || TempDir.empty()) return false;
    const fs::path priv = normalFolder(PrivateDir);
    const fs::path temp = normalFolder(TempDir);
    if (!isInside(priv, temp)) return false;
    // The program may be the path itself or lie at any depth in it; an empty name skips the test.
    if (!ProgramFile.empty()) {
        const fs::path program = normalFolder(ProgramFile);
        if (program == priv || isInside(program, priv)) return false;
    }
    return true;
}

bool RemovePrivateDir(std::string_view PrivateDir, std::string_view TempDir, std::string_view ProgramFile) {
    if (!MayRemovePrivateDir(PrivateDir, TempDir, ProgramFile)) return false;
    const fs::path priv = normalFolder(PrivateDir);
    std::error_code ec;
    // A link in its place is removed as a link, never followed.
    fs::remove_all(priv, ec);
    // A folder that was not there to begin with counts as gone, since remove_all reports no error
    // for it.
    return !ec && !fs::exists(fs::symlink_status(priv, ec));
}

// ---------------------------------------------------------------------------
// Power-off

namespace {
PowerOffQuestion& powerOffQuestion() {
    static PowerOffQuestion question;
    return question;
}
} // namespace

PowerOffQuestion SetPowerOffAfterExitQuestion(PowerOffQuestion Question) {
    // The caller gets the previous question and can install it again later.
    PowerOffQuestion previous = std::move(powerOffQuestion());
    powerOffQuestion() = std::move(Question);
    return previous;
}

bool PowerOffAfterExitAsked() {
    try {
        // No question installed, or one that throws, means no power-off.
        return powerOffQuestion() && powerOffQuestion()();
    } catch (...) {
        return false;
    }
}

void ShutdownWindows() {
    std::string error;
    if (!qx::os::requestPowerOff(error)) ShowError("Выключение компьютера не выполнено: " + error);
}
