#include "shell/EnterpriseDatabase.h"

#include "core/data/DefineBaseFile.h"
#include "platform/db/Services.h"
#include "platform/os/Folders.h"
#include "platform/os/NamedMutex.h"
#include "shell/DatabaseSchema.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHalfMadeSuffix = ".creating";
constexpr const char* kTemplateName = "NewEnterprise.fdb";

// The template is made with the default connection (its creator owns it):
// a database asked for under another user, role or dialect is made anew.
bool madeAsTheTemplate(const qx::db::ConnectParams& params) {
    const qx::db::ConnectParams defaults;
    return params.user == defaults.user && params.role == defaults.role && params.dialect == defaults.dialect;
}

// The lock held while a database file is made, named after the file's full
// path: two processes never make the same file at once, and a half-made file
// is removed only while nobody is making it.
qx::os::NamedMutex creationLock(const std::string& database) {
    const std::string path = fs::absolute(database).lexically_normal().string();
    uint64_t hash = 14695981039346656037ull;  // FNV-1a: the same name in every build
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "create-%016llx", static_cast<unsigned long long>(hash));
    return qx::os::NamedMutex(name);
}

// Waits until a file's (or a folder's) contents are on the disk.
void syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0) throw std::runtime_error(path + ": " + std::strerror(error));
}

} // namespace

bool isLocalDatabase(const std::string& database) { return !IsServerDatabase(database); }

std::string halfMadeDatabaseName(const std::string& database) { return database + std::string(kHalfMadeSuffix); }

std::string newDatabaseTemplateName() {
    const std::string exe = qx::os::executablePath();
    if (exe.empty()) return {};
    return (fs::path(exe).parent_path() / kTemplateName).string();
}

schema::Report createEnterpriseDatabase(const qx::db::ConnectParams& params) {
    return createEnterpriseDatabase(params, newDatabaseTemplateName());
}

schema::Report createEnterpriseDatabase(const qx::db::ConnectParams& params, const std::string& templateFile) {
    const std::string& target = params.database;
    if (!isLocalDatabase(target))
        throw std::runtime_error("Новая база данных создаётся только как файл этого компьютера: " + target);
    qx::os::NamedMutex lock = creationLock(target);
    std::string error;
    if (!lock.tryLock(error))
        throw std::runtime_error("Файл базы данных " + target + " сейчас создаётся другой программой");
    if (fs::exists(target)) throw std::runtime_error("Файл базы данных " + target + " уже существует");

    const fs::path folder = fs::path(target).parent_path();
    if (!folder.empty()) fs::create_directories(folder);
    const std::string halfMade = halfMadeDatabaseName(target);
    std::error_code ignored;
    fs::remove(halfMade, ignored);

    qx::db::ConnectParams temporary = params;
    temporary.database = halfMade;
    schema::Report report;
    try {
        // A copy of the finished empty database, when there is one made by
        // the same creator, is checked against the schema (one read of the
        // catalogue; what it lacks is added as an upgrade adds it). A file
        // the engine cannot take leaves the making to the engine.
        bool copied = false;
        if (!templateFile.empty() && madeAsTheTemplate(params) && fs::is_regular_file(templateFile, ignored)) {
            try {
                fs::copy_file(templateFile, halfMade, fs::copy_options::overwrite_existing);
                qx::db::Attachment att = qx::db::Attachment::attach(temporary);
                report = schema::ensureSchema(att, allSchemaUnits());
                att.detach();
                copied = true;
            } catch (const std::exception&) {
                fs::remove(halfMade, ignored);
            }
        }
        if (!copied) {
            // The schema is written without waiting for the disk at every
            // commit (a crash meanwhile leaves only the half-made file,
            // which is thrown away).
            qx::db::CreateOptions options;
            options.forcedWrites = false;
            qx::db::Attachment att = qx::db::Attachment::create(temporary, options);
            report = schema::ensureSchema(att, allSchemaUnits());
            att.detach();
        }
        // The finished file is switched to forced writes and synced before
        // it takes its name.
        qx::db::Attachment::setForcedWrites(temporary, true);
        syncFile(halfMade);
        fs::rename(halfMade, target);
        syncFile(folder.empty() ? std::string(".") : folder.string());
    } catch (...) {
        fs::remove(halfMade, ignored);
        throw;
    }
    return report;
}

void removeHalfMadeDatabases(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().string();
        if (!name.ends_with(kHalfMadeSuffix) || !it->is_regular_file(ec)) continue;
        const std::string target = name.substr(0, name.size() - kHalfMadeSuffix.size());
        qx::os::NamedMutex lock = creationLock(target);
        if (!lock.tryLock()) continue;
        std::error_code ignored;
        fs::remove(name, ignored);
    }
}

std::string upgradeMarkerName(const std::string& database) { return database + ".upgrading"; }

TUpgradeMarker::TUpgradeMarker(std::string database)
    : marker_(isLocalDatabase(database) ? upgradeMarkerName(database) : std::string()) {}

void TUpgradeMarker::Finish(bool succeeded) {
    if (marker_.empty() || !succeeded) return;
    std::error_code ignored;
    fs::remove(marker_, ignored);
    armed_ = false;
}

void TUpgradeMarker::Arm(std::string& error) {
    if (marker_.empty() || armed_) return;
    const int fd = ::open(marker_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = marker_ + ": " + std::strerror(errno);
        return;
    }
    // The mark must be on the disk before the first change is.
    ::fsync(fd);
    ::close(fd);
    armed_ = true;
}

bool rebuildAfterInterruptedUpgrade(const qx::db::ConnectParams& params, std::string& message) {
    const std::string& target = params.database;
    if (!isLocalDatabase(target)) return false;
    const std::string marker = upgradeMarkerName(target);
    std::error_code ec;
    if (!fs::exists(marker, ec)) return false;

    qx::os::NamedMutex lock = creationLock(target);
    if (!lock.tryLock()) {
        message = "the database is being rebuilt by another process";
        return false;
    }
    {
        // Renaming a file that another process has open would leave that
        // process working on the old one.
        qx::db::Attachment att = qx::db::Attachment::attach(params);
        qx::db::Transaction tx(att, {.readOnly = true});
        const int64_t others =
            qx::db::selectValue(att, tx,
                                "SELECT COUNT(*) FROM mon$attachments WHERE mon$attachment_id <> CURRENT_CONNECTION "
                                "AND mon$system_flag = 0")
                .asInt64();
        tx.commit();
        att.detach();
        if (others > 0) {
            message = "the database is not rebuilt: other processes are attached to it";
            return false;
        }
    }
    const std::string backup = target + ".rebuild.fbk";
    const std::string rebuilt = target + ".rebuilt";
    std::error_code ignored;
    fs::remove(backup, ignored);
    fs::remove(rebuilt, ignored);
    try {
        qx::db::backupDatabase(params, backup);
        qx::db::ConnectParams restored = params;
        restored.database = rebuilt;
        qx::db::restoreDatabase(restored, backup);
        fs::rename(rebuilt, target);
    } catch (...) {
        fs::remove(backup, ignored);
        fs::remove(rebuilt, ignored);
        throw;
    }
    fs::remove(backup, ignored);
    fs::remove(marker, ignored);
    message = "the database was rebuilt after an upgrade that did not finish";
    return true;
}
