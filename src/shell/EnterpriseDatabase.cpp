#include "shell/EnterpriseDatabase.h"

#include "core/data/DefineBaseFile.h"
#include "platform/db/Services.h"
#include "core/data/AppExceptionHandler.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "platform/os/NamedMutex.h"
#include "shell/DatabaseSchema.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHalfMadeSuffix = ".creating";
constexpr const char* kTemplateName = "NewEnterprise.fdb";
constexpr std::string_view kTemplateStampSuffix = ".schema";

// FNV-1a: the same value in every build.
constexpr uint64_t kHashStart = 14695981039346656037ull;
void hashInto(uint64_t& hash, std::string_view text) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
}

// What a template's stamp says: the schema it was made with (every text of
// every unit) and the size it was left at.
std::string templateStamp(const std::vector<schema::Unit>& units, uintmax_t size) {
    uint64_t hash = kHashStart;
    // Each text ends with a separator, so that "ab"+"c" and "a"+"bc" differ.
    auto add = [&hash](std::string_view text) {
        hashInto(hash, text);
        hashInto(hash, "\x1f");
    };
    for (const schema::Unit& u : units) {
        add(u.name);
        for (const schema::Table& t : u.tables) {
            add(t.name);
            add(t.primaryKey);
            for (const schema::Column& c : t.columns)
                for (const std::string* text : {&c.name, &c.type, &c.fill}) add(*text);
        }
        for (const schema::Generator& g : u.generators)
            for (const std::string* text : {&g.name, &g.table}) add(*text);
        for (const schema::Index& i : u.indexes) {
            for (const std::string* text : {&i.name, &i.table, &i.columns}) add(*text);
            add(i.unique ? "u" : "-");
            add(i.descending ? "d" : "-");
        }
        for (const schema::Object& o : u.objects) {
            for (const std::string* text : {&o.kind, &o.name, &o.ddl, &o.when}) add(*text);
            add(o.optional ? "o" : "-");
        }
        for (const schema::Seed& d : u.seeds)
            for (const std::string* text : {&d.description, &d.probe, &d.insert}) add(*text);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%016llx %ju", static_cast<unsigned long long>(hash), size);
    return text;
}

std::string templateStampName(const std::string& templateFile) { return templateFile + std::string(kTemplateStampSuffix); }

// The template was finished by this program's schema and left as it was:
// its stamp says so. A copy of it is then a finished database as it stands.
bool templateIsCurrent(const std::string& templateFile, const std::vector<schema::Unit>& units) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(templateFile, ec);
    if (ec) return false;
    std::ifstream in(templateStampName(templateFile));
    std::string stamp;
    return in && std::getline(in, stamp) && stamp == templateStamp(units, size);
}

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
    uint64_t hash = kHashStart;
    hashInto(hash, fs::absolute(database).lexically_normal().string());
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

// A file of this user's private temporary folder (a backup holds every
// secret of its database), removed when the object goes.
class PrivateTempFile {
public:
    explicit PrivateTempFile(const std::string& pattern) {
        std::string name = qx::os::joinPath(qx::os::privateRuntimeFolder("quaxel-temp"), pattern + "-XXXXXX");
        const int fd = ::mkstemp(name.data());
        if (fd < 0) throw std::runtime_error(name + ": " + std::strerror(errno));
        ::close(fd);
        path_ = name;
    }
    ~PrivateTempFile() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Whether a database answers an attachment: a database that is there is
// never made or restored over.
// The users' attachments to the database besides this one.
int64_t otherAttachments(const qx::db::ConnectParams& params) {
    qx::db::Attachment att = qx::db::Attachment::attach(params);
    qx::db::Transaction tx(att, {.readOnly = true});
    const int64_t others =
        qx::db::selectValue(att, tx,
                            "SELECT COUNT(*) FROM mon$attachments WHERE mon$attachment_id <> CURRENT_CONNECTION "
                            "AND mon$system_flag = 0")
            .asInt64();
    tx.commit();
    att.detach();
    return others;
}

bool databaseAnswers(const qx::db::ConnectParams& params) {
    try {
        qx::db::Attachment att = qx::db::Attachment::attach(params);
        att.detach();
        return true;
    } catch (const qx::db::DbError&) {
        return false;
    }
}

// Drops what a failed restore or creation left on a server. A database that
// would not open (half restored) stays; the caller's error is what counts.
void dropHalfMade(const qx::db::ConnectParams& params) {
    try {
        qx::db::Attachment att = qx::db::Attachment::attach(params);
        att.dropDatabase();
    } catch (const std::exception&) {
        LogSwallowedError("the drop of a half-made database on the server");
    }
}

// The engine's refusal of a restore by a server without the program's
// server-side module, said so that the administrator knows what to do.
std::runtime_error restoreFailure(const qx::db::ConnectParams& server, const std::exception& e) {
    std::string text = std::string("База данных не восстановлена на сервере (") + server.database + "): " + e.what();
    if (std::string(e.what()).find("UDR") != std::string::npos)
        text += "\rНа сервере нет модуля программы quaxel_udr: скопируйте libquaxel_udr.so в папку plugins/udr "
                "сервера и повторите.";
    return std::runtime_error(text);
}

// The program's finished empty database restored on a server: the template
// is copied first (the engine opens only a file it may write), its copy
// backed up and the backup restored there.
void restoreTemplateOnServer(const qx::db::ConnectParams& params, const std::string& templateFile) {
    PrivateTempFile copy("template");
    PrivateTempFile backup("template-backup");
    fs::copy_file(templateFile, copy.path(), fs::copy_options::overwrite_existing);
    qx::db::ConnectParams local;
    local.database = copy.path();
    qx::db::backupDatabase(local, backup.path());
    qx::db::restoreDatabase(params, backup.path());
}

schema::Report createServerEnterpriseDatabase(const qx::db::ConnectParams& params, const std::string& templateFile) {
    if (databaseAnswers(params)) throw std::runtime_error("База данных " + params.database + " уже существует");
    std::error_code ignored;
    if (!templateFile.empty() && fs::is_regular_file(templateFile, ignored)) {
        bool restored = false;
        try {
            restoreTemplateOnServer(params, templateFile);
            restored = true;
        } catch (const std::exception&) {
            // A server that cannot take the copy (one without the program's
            // server-side module refuses its function) gets the database
            // made statement by statement.
            dropHalfMade(params);
        }
        if (restored) {
            try {
                qx::db::Attachment att = qx::db::Attachment::attach(params);
                schema::Report report = schema::ensureSchema(att, allSchemaUnits());
                att.detach();
                return report;
            } catch (...) {
                dropHalfMade(params);
                throw;
            }
        }
    }
    schema::Report report;
    try {
        // The schema is written without waiting for the disk at every
        // commit; the finished database is switched to forced writes.
        qx::db::CreateOptions options;
        options.forcedWrites = false;
        qx::db::Attachment att = qx::db::Attachment::create(params, options);
        report = schema::ensureSchema(att, allSchemaUnits());
        att.detach();
        qx::db::Attachment::setForcedWrites(params, true);
    } catch (...) {
        dropHalfMade(params);
        throw;
    }
    return report;
}

} // namespace

void moveDatabaseToServer(const qx::db::ConnectParams& local, const qx::db::ConnectParams& server) {
    if (!isLocalDatabase(local.database))
        throw std::runtime_error("База данных " + local.database + " уже на сервере");
    if (isLocalDatabase(server.database))
        throw std::runtime_error("Базу данных переносят на сервер: " + server.database + " не база сервера (host:path)");
    const std::string busy = "Файл базы данных " + local.database +
                             " открыт на другом рабочем месте: перенос возможен, когда программа закрыта везде";
    {
        // Another workstation's attachment refuses the move at once; the
        // shutdown below makes it sure (nobody attaches in between).
        const int64_t others = otherAttachments(local);
        if (others > 0) throw std::runtime_error(busy);
    }
    if (databaseAnswers(server)) throw std::runtime_error("База данных " + server.database + " на сервере уже существует");
    try {
        qx::db::shutDownDatabase(local, qx::db::ShutdownMode::Single);
    } catch (const qx::db::DbError&) {
        throw std::runtime_error(busy);
    }
    bool restoring = false;
    try {
        PrivateTempFile backup("move-backup");
        qx::db::backupDatabase(local, backup.path());
        restoring = true;
        try {
            qx::db::restoreDatabase(server, backup.path());
        } catch (const std::exception& e) {
            throw restoreFailure(server, e);
        }
        qx::db::Attachment att = qx::db::Attachment::attach(server);
        att.detach();
        // The old file takes no more work: a configuration that still names
        // it cannot open it and write what the server's copy would miss.
        qx::db::shutDownDatabase(local, qx::db::ShutdownMode::Full);
    } catch (...) {
        try {
            qx::db::bringDatabaseOnline(local);
        } catch (const std::exception&) {
            LogSwallowedError("bringing the database of this computer back online after a failed move");
        }
        if (restoring) dropHalfMade(server);
        throw;
    }
}

bool isLocalDatabase(const std::string& database) { return !IsServerDatabase(database); }

std::string halfMadeDatabaseName(const std::string& database) { return database + std::string(kHalfMadeSuffix); }

void finishDatabaseTemplate(const qx::db::ConnectParams& params) {
    std::error_code ignored;
    fs::remove(templateStampName(params.database), ignored);
    // The check of a copy goes, so the copy must need nothing more: the
    // template keeps forced writes on, as every enterprise has them.
    qx::db::Attachment::setForcedWrites(params, true);
    syncFile(params.database);
    const std::string stamp = templateStamp(allSchemaUnits(), fs::file_size(params.database));
    const std::string stampFile = templateStampName(params.database);
    {
        std::ofstream out(stampFile, std::ios::binary | std::ios::trunc);
        out << stamp << "\n";
        if (!out.flush()) throw std::runtime_error("cannot write " + stampFile);
    }
    syncFile(stampFile);
}

std::string newDatabaseTemplateName() {
    const std::string exe = qx::os::executablePath();
    if (exe.empty()) return {};
    const std::string beside = (fs::path(exe).parent_path() / kTemplateName).string();
    std::error_code ec;
    if (fs::exists(beside, ec)) return beside;
    // An installed program keeps it with its other files.
    if (const std::string installed = qx::os::installedFilesFolder(exe); !installed.empty())
        if (const std::string kept = (fs::path(installed) / kTemplateName).string(); fs::exists(kept, ec)) return kept;
    return beside;
}

schema::Report createEnterpriseDatabase(const qx::db::ConnectParams& params) {
    return createEnterpriseDatabase(params, newDatabaseTemplateName());
}

schema::Report createEnterpriseDatabase(const qx::db::ConnectParams& params, const std::string& templateFile) {
    const std::string& target = params.database;
    if (!isLocalDatabase(target)) return createServerEnterpriseDatabase(params, templateFile);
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
        const bool fromTemplate =
            !templateFile.empty() && madeAsTheTemplate(params) && fs::is_regular_file(templateFile, ignored);
        // A template stamped by its maker with this very schema is a finished
        // database with forced writes on: its copy needs no check.
        bool finished = false;
        // The copy is the enterprise's own file, with the rights the engine
        // gives a database it makes, whatever the template's are (an
        // installed one is readable by everybody).
        auto copyTemplate = [&] {
            fs::copy_file(templateFile, halfMade, fs::copy_options::overwrite_existing);
            fs::permissions(halfMade,
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write,
                            fs::perm_options::replace);
        };
        if (fromTemplate && templateIsCurrent(templateFile, allSchemaUnits())) {
            try {
                copyTemplate();
                copied = finished = true;
            } catch (const std::exception&) {
                fs::remove(halfMade, ignored);
            }
        }
        if (!copied && fromTemplate) {
            try {
                copyTemplate();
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
        if (!finished) qx::db::Attachment::setForcedWrites(temporary, true);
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
        const int64_t others = otherAttachments(params);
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
