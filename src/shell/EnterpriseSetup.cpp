/*
 * Sets up enterprises in a home folder: each has a definition file there whose text lines name its
 * database, and that file is what the other functions look up, read and edit. Making or moving a
 * database is left to createEnterpriseDatabase and moveDatabaseToServer; the definition is written
 * only after they return, so a failure there leaves the configuration as it was. A database path
 * has two forms: the stored one, relative when the file lies under home, and the full one used to
 * connect. Names are checked before a path is built from them.
 */
#include "shell/EnterpriseSetup.h"
#include "platform/os/NameValue.h"

#include "core/data/DefineBaseFile.h"
#include "core/data/StrProc.h"
#include "platform/os/Folders.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "shell/EnterpriseDatabase.h"
#include "shell/MachineSettings.h"
#include "core/data/AppExceptionHandler.h"
#include "platform/db/Services.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string defineFileOf(const std::string& home, const std::string& name) {
    return qx::os::joinPath(home, name + ".DEF");
}

// The existing configuration of `name` (in the case it has on disk).
std::optional<std::string> existingDefineFile(const std::string& home, const std::string& name) {
    // The search ignores case and returns the path as found on disk, so a later write edits that
    // file instead of adding a second one that differs only in case.
    auto found = qx::os::findIgnoringCase(defineFileOf(home, name));
    if (!found) return std::nullopt;
    return found->string();
}

// The opening bracket alone decides, after trimming, so an indented header also ends the section
// before it.
bool isSectionLine(const std::string& line) { return Trim(line).starts_with("["); }

// Sets `key`=`value` in the section `section` (header compared without case);
// the first line of that key is replaced, else the line is added at the end
// of the section. A missing section is added at the end.
void setValue(std::vector<std::string>& lines, std::string_view section, const std::string& key,
              const std::string& value) {
    // Both sides are upper-cased and the line is trimmed, so "  [DbExpress_Params]" matches
    // DBEXPRESS_PARAMS. Of several equal headers only the first section is edited.
    const std::string header = UpperCaseRus("[" + std::string(section) + "]");
    auto found = std::find_if(lines.begin(), lines.end(),
                              [&](const std::string& line) { return UpperCaseRus(Trim(line)) == header; });
    if (found == lines.end()) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(key + "=" + value);
        return;
    }
    // The section's body is the half-open range begin to end, without the header; it is empty when
    // another header follows at once or the file ends there.
    const size_t begin = static_cast<size_t>(found - lines.begin()) + 1;
    size_t end = begin;
    while (end < lines.size() && !isSectionLine(lines[end])) ++end;
    const std::vector<std::string> sectionLines(lines.begin() + std::ptrdiff_t(begin), lines.begin() + std::ptrdiff_t(end));
    if (const int i = qx::os::indexOfName(sectionLines, key, {.trimName = true}); i >= 0) {
        lines[begin + size_t(i)] = key + "=" + value;
        return;
    }
    // After the last non-blank line of the section.
    size_t at = end;
    while (at > begin && Trim(lines[at - 1]).empty()) --at;
    // Blank lines before the next header stay below the new entry: with begin 5, a blank at 6 and
    // the next header at 7, at goes from 7 to 6. In an empty section it stops at begin, right
    // under the header.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + value);
}

void createFolders(const std::string& home) {
    // Folders that already exist are no error, so this can run again on a home in use; a folder
    // that cannot be made raises.
    for (const char* folder : {"Errors", "temp", "LOGS", "REPORTS", "USERS"})
        fs::create_directories(qx::os::joinPath(home, folder));
    CopyStandardReports(qx::os::joinPath(home, "REPORTS"));
}

} // namespace

std::string StandardReportsFolder() {
    const std::string exe = qx::os::executablePath();
    if (!exe.empty()) {
        // Installed: <prefix>/bin/quaxel beside <prefix>/share/quaxel/reports.
        const fs::path installed = fs::path(exe).parent_path().parent_path() / "share" / "quaxel" / "reports";
        std::error_code ec;
        if (fs::is_directory(installed, ec)) return installed.string();
    }
#ifdef QX_BUILD_TREE_REPORTS
    // Run from the build tree: the sources' folder.
    std::error_code ec;
    if (fs::is_directory(QX_BUILD_TREE_REPORTS, ec)) return QX_BUILD_TREE_REPORTS;
#endif
    // An empty result tells CopyStandardReports that there is nothing to copy.
    return {};
}

int CopyStandardReports(const std::string& reportFolder, const std::string& from) {
    const std::string source = from.empty() ? StandardReportsFolder() : from;
    if (source.empty() || reportFolder.empty()) return 0;
    std::error_code ec;
    fs::create_directories(reportFolder, ec);
    int copied = 0;
    // A source folder that cannot be opened gives an empty iteration and a result of 0. Only files
    // directly in the folder are taken; subfolders are passed over.
    for (const fs::directory_entry& e : fs::directory_iterator(source, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const fs::path target = fs::path(reportFolder) / e.path().filename();
        // A form the enterprise has (perhaps changed) stays as it is.
        if (fs::exists(target, ec)) continue;
        // A file that fails to copy is left out of the count and the loop goes on; skip_existing
        // covers a target that appears after the check above.
        if (fs::copy_file(e.path(), target, fs::copy_options::skip_existing, ec)) ++copied;
    }
    return copied;
}

void CheckEnterpriseName(const std::string& name) {
    // This must come first: it also rejects the empty string, on which front() below would be
    // undefined.
    if (Trim(name).empty()) throw std::invalid_argument("Не указано имя предприятия");
    if (name != Trim(name)) throw std::invalid_argument("Имя предприятия не может начинаться или кончаться пробелом");
    // The limit counts bytes, not letters: in UTF-8 a Cyrillic letter takes two, so 50 of them
    // just fit.
    if (name.size() > 100) throw std::invalid_argument("Имя предприятия длиннее 100 байт");
    if (name.front() == '.') throw std::invalid_argument("Имя предприятия не может начинаться с точки");
    // The byte is read as unsigned because non-ASCII bytes would be negative in a signed char and
    // fall under the c < 32 test.
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == 127)
            throw std::invalid_argument("Имя предприятия не может содержать знаки / и \\ и управляющие символы");
}

std::string DatabaseForDefine(const std::string& home, const std::string& database) {
    const std::string db = Trim(database);
    if (IsServerDatabase(db)) return db;
    // The comparison works on path text alone, so the file need not exist and symbolic links are
    // not followed. A path still relative here is completed from the process's current folder, not
    // from home.
    const fs::path file = fs::absolute(qx::os::toNativePath(db)).lexically_normal();
    const fs::path base = fs::absolute(qx::os::toNativePath(home)).lexically_normal();
    const fs::path relative = file.lexically_relative(base);
    // With home /h/q, /h/q/data/a.fdb is stored as data/a.fdb, while /srv/a.fdb gives
    // ../../srv/a.fdb and so keeps its full path.
    if (!relative.empty() && *relative.begin() != "..") return relative.string();
    return file.string();
}

std::vector<std::string> EnterpriseDefineLines(const std::string& name, const TEnterpriseDatabase& db) {
    std::vector<std::string> lines = {
        "[COMMON]",
        "DBASE=.",
        "REPORTS=REPORTS",
        "USER_DIR=USERS",
        "[ALIAS]",
        "ALIAS=" + name,
        "DRIVER=INTRBASE",
        "LOGIN=0",
        "[ALIAS_PARAMS]",
        "[DBEXPRESS_PARAMS]",
        "DATABASE=" + db.database,
        "USER_NAME=" + db.userName,
    };
    // No password and an empty one differ: the first writes no line, the second writes
    // "PASSWORD=".
    if (db.password) lines.push_back("PASSWORD=" + *db.password);
    lines.push_back("SQLDIALECT=1");
    // Queries of the main connection read in the long read-only transaction
    // and fetch their rows in packets.
    lines.push_back("ReadOnlyTransactionSupported=TRUE");
    lines.push_back("CustomIsolationLevelSupported=TRUE");
    return lines;
}

std::string WriteEnterpriseDefinition(const std::string& home, const std::string& name, const TEnterpriseDatabase& db) {
    CheckEnterpriseName(name);
    // An existing definition is edited in place so that its other settings survive; only a new one
    // gets the standard lines.
    if (auto existing = existingDefineFile(home, name)) {
        std::vector<std::string> lines;
        std::string error;
        // Raising here keeps a definition that could not be read from being overwritten.
        if (!ReadDefineBaseLines(*existing, lines, error)) throw std::runtime_error(error);
        setValue(lines, "DBEXPRESS_PARAMS", "DATABASE", db.database);
        setValue(lines, "DBEXPRESS_PARAMS", "USER_NAME", db.userName);
        // Without a password given, a PASSWORD line already in the file stays.
        if (db.password) setValue(lines, "DBEXPRESS_PARAMS", "PASSWORD", *db.password);
        WriteDefineBaseFile(*existing, lines);
        return *existing;
    }
    const std::string path = defineFileOf(home, name);
    WriteDefineBaseFile(path, EnterpriseDefineLines(name, db));
    return path;
}

TNewEnterprise CreateDemoEnterprise(const std::string& home) {
    createFolders(home);
    TNewEnterprise out;
    out.name = kDemoEnterpriseName;
    const std::string file = std::string(kDemoEnterpriseName) + ".fdb";
    out.database = qx::os::joinPath(home, file);
    // A complete demo database stays: the start that made it was ended
    // before it wrote the configuration.
    if (!fs::exists(out.database)) {
        qx::db::ConnectParams params;
        params.database = out.database;
        out.schema = createEnterpriseDatabase(params);
        out.databaseCreated = true;
    }
    // The bare file name is written, not the full path, so the definition does not depend on where
    // home lies.
    out.defineFile = WriteEnterpriseDefinition(home, out.name, {file});
    // Comes last, so the remembered name refers to a definition already written.
    qx::os::IniFile setting(MachineSettingsPath(home));
    setting.WriteString("LAST_BASE", "NAME", out.name);
    setting.WriteBool("LAST_BASE", "ASK_ALWAYS", false);
    return out;
}

TNewEnterprise CreateEnterprise(const std::string& home, const std::string& name, std::string database,
                                const std::optional<TServerLogin>& login) {
    CheckEnterpriseName(name);
    // Without this check WriteEnterpriseDefinition would quietly point the existing enterprise at
    // the new database. Names that differ only in case count as the same.
    if (existingDefineFile(home, name)) throw std::runtime_error("Предприятие " + name + " уже есть");
    if (Trim(database).empty()) database = qx::os::joinPath(home, name + ".fdb");
    const std::string stored = DatabaseForDefine(home, database);
    const bool server = IsServerDatabase(stored);
    if (server && (!login || Trim(login->userName).empty()))
        throw std::runtime_error("База данных на сервере создаётся под его пользователем: укажите --user и пароль "
                                 "(--password-stdin)");
    if (!server && login)
        throw std::runtime_error("Файл этого компьютера открывается без пользователя сервера: --user не нужен");
    // The checks above come before the first change on disk, so a refused request leaves no
    // folders behind.
    createFolders(home);
    TNewEnterprise out;
    out.name = name;
    // The engine gets the full path of a local file, while the definition keeps the stored form.
    out.database = server ? stored : ResolveDefinePath(home, stored);
    qx::db::ConnectParams params;
    params.database = out.database;
    TEnterpriseDatabase define{stored};
    // For a local file the user stays at its default, which createEnterpriseDatabase requires
    // before it will start from the template.
    if (server) {
        params.user = define.userName = Trim(login->userName);
        params.password = login->password;
        define.password = login->password;
    }
    out.schema = createEnterpriseDatabase(params);
    out.databaseCreated = true;
    out.defineFile = WriteEnterpriseDefinition(home, name, define);
    return out;
}

qx::db::ConnectParams EnterpriseConnectParams(const std::string& home, const std::string& name) {
    CheckEnterpriseName(name);
    const auto file = existingDefineFile(home, name);
    if (!file) throw std::runtime_error("Предприятие " + name + " не найдено (нет файла " + defineFileOf(home, name) + ")");
    std::vector<std::string> lines;
    std::string error;
    if (!ReadDefineBaseLines(*file, lines, error)) throw std::runtime_error(error);
    return ParseDefineBase(lines).main.toConnectParams(home);
}

TMovedEnterprise MoveEnterprise(const std::string& home, const std::string& name, const std::string& database,
                                const TServerLogin& login) {
    const qx::db::ConnectParams local = EnterpriseConnectParams(home, name);
    const std::string stored = DatabaseForDefine(home, database);
    if (!IsServerDatabase(stored))
        throw std::runtime_error("Укажите базу данных на сервере: host:path или host/port:path (" + stored + ")");
    if (Trim(login.userName).empty())
        throw std::runtime_error("База данных на сервере открывается под его пользователем: укажите --user и пароль "
                                 "(--password-stdin)");
    // Starting from the local parameters carries over everything but the database and the login,
    // such as the dialect.
    qx::db::ConnectParams server = local;
    server.database = stored;
    server.user = Trim(login.userName);
    server.password = login.password;
    // When this returns, the local file is fully shut down, so a failure from here on has to bring
    // it back online.
    moveDatabaseToServer(local, server);
    TMovedEnterprise out{{}, local.database, stored};
    try {
        out.defineFile = WriteEnterpriseDefinition(home, name, {stored, server.user, login.password});
    } catch (...) {
        // The configuration still names the file: it works on as before.
        try {
            qx::db::bringDatabaseOnline(local);
        } catch (const std::exception&) {
            // Logged and not raised, so that the caller gets the error that stopped the definition
            // from being written.
            LogSwallowedError("bringing the moved database back online");
        }
        throw;
    }
    return out;
}

// Unlike CreateEnterprise, a name already in use is accepted, and its definition is changed to
// name this database.
std::string AddEnterprise(const std::string& home, const std::string& name, const TEnterpriseDatabase& db) {
    CheckEnterpriseName(name);
    TEnterpriseDatabase stored = db;
    stored.database = DatabaseForDefine(home, db.database);
    // Only a local file is checked for existence, under the path its stored form resolves to; a
    // server database is recorded without being contacted.
    if (!IsServerDatabase(stored.database) && !fs::exists(ResolveDefinePath(home, stored.database)))
        throw std::runtime_error("Не найден файл базы данных " + ResolveDefinePath(home, stored.database) +
                                 " (новое предприятие с новой базой создаёт --create-enterprise)");
    createFolders(home);
    return WriteEnterpriseDefinition(home, name, stored);
}
