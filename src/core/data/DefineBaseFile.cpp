/*
 * Reads, writes and parses enciphered connection settings files. On reading, bytes are deciphered
 * under the file's own name, converted from code page 1251 to UTF-8 and split into lines; writing
 * runs the same steps backwards and swaps the finished file into place. ParseDefineBase turns the
 * lines into a DefineBaseConfig, whose DbxConnectionParams yield the engine's parameters through
 * toConnectParams. Problems surface at different stages: reading reports through a result and a
 * text, writing throws, parsing collects bad flag values, and a missing database or bad dialect
 * throws only when the engine's parameters are requested.
 */
#include "core/data/DefineBaseFile.h"
#include "platform/os/NameValue.h"

#include "core/data/AppHooks.h"
#include "core/data/Rc4.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"

#include <fstream>
#include <algorithm>
#include <filesystem>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {


bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Splits "name=value" into its trimmed parts; false without "=".
bool trimmedNameValue(std::string_view line, std::string& name, std::string& value) {
    // Without "=" both outputs keep what they held, so callers must skip the line or reset them.
    const qx::os::NameValue nv = qx::os::splitNameValue(line);
    if (!nv.hasEquals) return false;
    name = Trim(nv.name);
    value = Trim(nv.value);
    return true;
}

// Must be called before any other library call that may change errno; callers therefore build
// their message before closing or unlinking.
std::string errnoText() { return std::strerror(errno); }

// The RC4 key of a configuration file: its own name (Rc4Buffer takes text
// keys as their code page 1251 bytes).
std::string fileKey(const std::string& path) { return qx::os::fileName(path); }

// RC4 is symmetric, so this one function both enciphers and deciphers. The length does not change,
// which lets the size limit be checked on either form.
std::string cipher(const std::string& key, const std::string& data) {
    std::string out(data.size(), '\0');
    if (!data.empty()) Rc4Buffer(key, data.data(), out.data(), data.size());
    return out;
}

// Left open at the end because the connection's name and "]" follow; it is compared with an
// upper-cased header.
constexpr std::string_view kExtraHeader = "[DBEXPRESS_PARAMS_";

// The cipher of a configuration file keeps nobody out who can read the file;
// a file with a database password that others can read is reported, so the
// administrator can restrict it. The file is still used.
void warnWhenPasswordShows(const std::string& path, const std::vector<std::string>& lines, mode_t mode) {
    // Needs deciphered lines. Stops at the first non-empty password, so one read logs at most one
    // warning, and the text carries the path and rights but not the password. Mode 0100644, for
    // instance, is masked to 0644 and printed as "644".
    for (const auto& line : lines) {
        std::string name, value;
        if (!trimmedNameValue(line, name, value) || value.empty() || UpperCaseRus(name) != "PASSWORD") continue;
        char rights[8];
        std::snprintf(rights, sizeof rights, "%03o", static_cast<unsigned>(mode & 0777));
        WriteErrorLog("Конфигурационный файл " + path + " с паролем базы данных могут читать другие пользователи (права " +
                      rights + "); оставьте доступ только владельцу: chmod 600");
        return;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Configuration files

bool ReadDefineBaseLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    lines.clear();
    error.clear();
    const std::string native = qx::os::toNativePath(path);
    struct stat st {};
    // Only a regular file goes on to open: opening a pipe for reading, for example, could block
    // until a writer appears.
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "Ошибка открытия файла " + path + ".";
        return false;
    }
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "Не удалось прочитать файл " + path + ": " + errnoText();
        return false;
    }
    // Read one byte more than a configuration may hold, so a longer file is
    // recognised without reading it whole.
    std::string data(kDefineBaseFileMaxSize + 1, '\0');
    std::size_t got = 0;
    // read may deliver fewer bytes than asked for, so the loop runs until end of file or a full
    // buffer.
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "Не удалось прочитать файл " + path + ": " + errnoText();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Taken from the open descriptor, so the rights are those of the file actually read, even if
    // the path has been replaced since. When fstat fails no warning is given.
    struct stat opened {};
    const bool othersRead = ::fstat(fd, &opened) == 0 && (opened.st_mode & (S_IRGRP | S_IROTH)) != 0;
    ::close(fd);
    // A file of exactly 65536 bytes passes; only a longer one can fill the extra byte and bring
    // got to 65537.
    if (got > kDefineBaseFileMaxSize) {
        error = "Конфигурационный файл " + path + " длиннее " + std::to_string(kDefineBaseFileMaxSize) +
                " байт и не может быть прочитан.";
        return false;
    }
    data.resize(got);
    // The order matters: the cipher covers the code page 1251 bytes, so they are deciphered first
    // and converted afterwards.
    lines = SplitDefineBaseText(qx::os::cp1251ToUtf8(cipher(fileKey(path), data)));
    if (othersRead) warnWhenPasswordShows(path, lines, opened.st_mode);
    return true;
}

std::string DefineBaseUnreadableCause(const std::string& path, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (!line.empty() && line.front() == '[') return {};  // it deciphered into sections
    // The given lines have already been through the cipher, so the file is read again raw: text
    // stored in clear shows its section or key names only there.
    std::ifstream in(qx::os::toNativePath(path), std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (raw.find("[COMMON]") != std::string::npos || raw.find("DATABASE=") != std::string::npos)
        return "Файл записан открытым текстом, а программа читает только зашифрованные файлы: добавьте "
               "предприятие командой quaxel --add-enterprise.";
    return "Файл не расшифровывается: ключ шифра - имя файла, поэтому переименованный (или поврежденный) файл "
           "не читается. Верните файлу прежнее имя или добавьте предприятие заново командой "
           "quaxel --add-enterprise.";
}

std::optional<std::vector<std::string>> ReadDefineBaseFile(const std::string& path) {
    std::vector<std::string> lines;
    std::string error;
    if (ReadDefineBaseLines(path, lines, error)) return lines;
    // Looks at the path again to sort the failure: no such file and an overlong file give nullopt
    // after a box, anything else that exists, such as a directory or a file without read
    // permission, gives an empty list and the error text is dropped.
    struct stat st {};
    if (::stat(qx::os::toNativePath(path).c_str(), &st) != 0) {
        ShowInfo(error);
        return std::nullopt;
    }
    if (st.st_size > static_cast<off_t>(kDefineBaseFileMaxSize)) {
        ShowError(error);
        return std::nullopt;
    }
    return std::vector<std::string>{};
}

void WriteDefineBaseFile(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The break goes between lines, not after the last. A final empty line is therefore lost
        // on reading back: {"A", ""} is written as "A" CR LF and splits into {"A"}.
        if (i) text += "\r\n";
        text += lines[i];
    }
    // The limit counts bytes in the file, so it is checked after conversion: a Cyrillic letter
    // takes two bytes in UTF-8 but one in code page 1251.
    std::string plain = qx::os::utf8ToCp1251(text);
    if (plain.size() > kDefineBaseFileMaxSize)
        throw std::runtime_error("Конфигурационный файл " + path + " длиннее " +
                                 std::to_string(kDefineBaseFileMaxSize) + " байт.");
    // Keyed by the target's name, not the temporary one, because the reader derives the key from
    // the name the file finally has.
    const std::string data = cipher(fileKey(path), plain);

    // Written beside the target and renamed over it, so a failed write never
    // leaves half a file; mkstemp creates it readable by the owner only.
    const std::string native = qx::os::toNativePath(path);
    std::string tmp = native + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) throw std::runtime_error("Не удалось записать файл " + path + ": " + errnoText());
    // Always throws, so the write loop never adds a negative count to done. The argument is
    // evaluated before the call, which keeps errno from being overwritten by close or unlink.
    auto fail = [&](const std::string& what) {
        std::string msg = "Не удалось записать файл " + path + ": " + what;
        ::close(fd);
        ::unlink(tmp.c_str());
        throw std::runtime_error(msg);
    };
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errnoText());
        }
        done += static_cast<std::size_t>(n);
    }
    // The contents are flushed before the rename, so that after a crash the final name does not
    // point to data that never reached the disk.
    if (::fsync(fd) != 0) fail(errnoText());
    // Handled apart from fail, which would close the same descriptor a second time.
    if (::close(fd) != 0) {
        std::string msg = errnoText();
        ::unlink(tmp.c_str());
        throw std::runtime_error("Не удалось записать файл " + path + ": " + msg);
    }
    // Up to this step the old file is untouched; if the rename fails it stays, and only the
    // temporary file is removed.
    if (::rename(tmp.c_str(), native.c_str()) != 0) {
        std::string msg = errnoText();
        ::unlink(tmp.c_str());
        throw std::runtime_error("Не удалось записать файл " + path + ": " + msg);
    }
}

// ---------------------------------------------------------------------------
// Parsing

std::vector<std::string> SplitDefineBaseText(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF counts as one break; otherwise an empty line would follow each real one. "A",
            // CR LF, CR LF, "B" gives "A", "", "B".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // Keeps a last line that has no break after it; text ending in a break adds no empty line.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// The comparison ignores case because ParseDefineBase stored the names upper-cased. The first
// matching line wins, and lines without "=" are passed over.
std::string DefineBaseConfig::commonValue(std::string_view name) const {
    const std::string wanted = UpperCaseRus(Trim(name));
    for (const auto& line : common) {
        std::string n, v;
        if (trimmedNameValue(line, n, v) && n == wanted) return v;
    }
    return {};
}

// For a repeated key the last line wins. "PASSWORD=" yields a present but empty value, which
// differs from an absent line: only the former puts an entry in paramLines.
DbxConnectionParams ApplyDbxParams(const std::vector<std::string>& lines, std::string connectionName) {
    DbxConnectionParams p;
    p.connectionName = std::move(connectionName);
    for (const auto& raw : lines) {
        std::string line = Trim(raw);
        std::string name, value;
        if (!trimmedNameValue(line, name, value)) continue;
        const std::string key = UpperCaseRus(name);
        if (key == "DATABASE") p.database = value;
        else if (key == "USER_NAME") p.userName = value;
        else if (key == "PASSWORD") p.password = value;
        else if (key == "ROLENAME") p.roleName = value;
        else if (key == "DRIVERNAME") p.driverName = value;
        else if (key == "GETDRIVERFUNC") p.getDriverFunc = value;
        else if (key == "LIBRARYNAME") p.libraryName = value;
        else if (key == "VENDORLIB") p.vendorLib = value;
        else if (key == "SQLDIALECT") p.sqlDialect = value;
        else if (key == "READONLYTRANSACTIONSUPPORTED" || key == "CUSTOMISOLATIONLEVELSUPPORTED") {
            std::optional<bool>& flag = key == "READONLYTRANSACTIONSUPPORTED" ? p.readOnlyTransactionSupported
                                                                              : p.customIsolationLevelSupported;
            // A value that is neither TRUE nor FALSE leaves the flag as it was and only records an
            // error, so parsing goes on.
            const std::string v = UpperCaseRus(value);
            if (v == "TRUE") flag = true;
            else if (v == "FALSE") flag = false;
            else p.errors.push_back("Недопустимое значение параметра " + line);
        }
    }
    // The order of these calls fixes the order of the list, whatever the order in the file; absent
    // keys are left out.
    auto add = [&](const char* key, const std::optional<std::string>& v) {
        if (v) p.paramLines.push_back(std::string(key) + "=" + *v);
    };
    add("DRIVERNAME", p.driverName);
    add("GETDRIVERFUNC", p.getDriverFunc);
    add("LIBRARYNAME", p.libraryName);
    add("VENDORLIB", p.vendorLib);
    add("DATABASE", p.database);
    add("USER_NAME", p.userName);
    add("PASSWORD", p.password);
    add("ROLENAME", p.roleName);
    // The dialect is listed even when the file names none, and is not checked here;
    // toConnectParams rejects a wrong one.
    p.paramLines.push_back("SQLDIALECT=" + p.sqlDialect.value_or("1"));
    for (const char* fixed : {"TRIM CHAR=True", "BlobSize=-1", "CommitRetain=False", "ErrorResourceFile=",
                              "ServerCharSet=win1251", "Interbase TransIsolation=ReadCommited", "WaitOnLocks=False"})
        p.paramLines.emplace_back(fixed);
    return p;
}

namespace {

// The main connection built from [DBASE_PARAMS] (keys compared exactly).
DbxConnectionParams builtInDriverParams(const std::vector<std::string>& lines) {
    DbxConnectionParams p;
    p.connectionName = "IB";
    p.builtInDriver = true;
    p.readOnlyTransactionSupported = true;
    p.customIsolationLevelSupported = true;
    p.driverName = "DevartInterBase";
    p.getDriverFunc = "getSQLDriverInterBase";
    p.libraryName = "dbexpida.dll";
    p.vendorLib = "fbclient.dll";
    // Plain strings, so a missing line becomes an empty value: database, user and password are
    // always present in the result, unlike in ApplyDbxParams. toConnectParams still refuses the
    // empty database.
    std::string server, user, password, role;
    for (const auto& line : lines) {
        std::string name, value;
        if (!trimmedNameValue(line, name, value)) continue;
        // The names keep their case here, so "Server Name=..." is not recognised.
        if (name == "SERVER NAME") server = value;
        else if (name == "USER NAME") user = value;
        else if (name == "PASSWORD") password = value;
        else if (name == "ROLE NAME") role = value;
    }
    p.database = server;
    p.userName = user;
    p.password = password;
    if (!role.empty()) p.roleName = role;
    p.sqlDialect = "1";
    p.paramLines = {"TRIM CHAR=TRUE", "BlobSize=-1", "CommitRetain=False", "Database=" + server,
                    "DriverName=" + *p.driverName, "ErrorResourceFile=", "Password=" + password};
    if (!role.empty()) p.paramLines.push_back("RoleName=" + role);
    for (std::string l : std::initializer_list<std::string>{"ServerCharSet=win1251", "SQLDialect=1", "Interbase TransIsolation=ReadCommited",
                          "User_Name=" + user, "WaitOnLocks=False"})
        p.paramLines.push_back(std::move(l));
    return p;
}

} // namespace

// Goes over the lines twice, by position and then by name. The passes are independent: a
// [DBEXPRESS_PARAMS] that happens to be the third section fills both bde.params and dbxLines.
DefineBaseConfig ParseDefineBase(const std::vector<std::string>& lines) {
    DefineBaseConfig c;

    // Positional sections: the first three sections of the file.
    int section = 0;
    int aliasLines = 0;
    for (const auto& raw : lines) {
        const std::string t = Trim(raw);
        if (startsWith(t, "[")) {
            ++section;
            continue;
        }
        // Drops whatever precedes the first header. Skipping blank lines also guarantees the first
        // character that the alias section switches on.
        if (section == 0 || t.empty()) continue;
        if (section == 1) {
            std::string name, value;
            if (trimmedNameValue(t, name, value)) c.common.push_back(UpperCaseRus(name) + "=" + value);
            else c.common.push_back(UpperCaseRus(t));
        } else if (section == 2) {
            // Counts each non-blank line, recognised or not, since validity depends on there being
            // exactly three.
            ++aliasLines;
            std::string name, value;
            if (!trimmedNameValue(t, name, value)) value.clear();
            // Only the first letter of the line decides: "Alias=Shop" and "A=Shop" both set the
            // alias name to "Shop".
            switch (UpperCaseRus(t)[0]) {
            case 'A': c.bde.aliasName = value; break;
            case 'D': c.bde.driverName = value; break;
            case 'L': c.bde.loginPrompt = value == "1"; break;
            default: break;
            }
        } else if (section == 3) {
            c.bde.params.push_back(t);
        }
    }
    c.bde.valid = aliasLines == 3;

    // Named sections. Each runs up to the next line that starts a section.
    enum class In { None, Dbx, Dbase, Extra } in = In::None;
    // Keeps file order and duplicates: two headers with the same name give two connections.
    std::vector<std::pair<std::string, std::vector<std::string>>> extraSections;
    for (const auto& raw : lines) {
        const std::string t = Trim(raw);
        if (startsWith(t, "[")) {
            const std::string u = UpperCaseRus(t);
            in = In::None;
            // The state was reset just before, so an unknown header ends the previous section and
            // its lines are ignored.
            if (u == "[DBEXPRESS_PARAMS]") in = In::Dbx;
            else if (u == "[DBASE_PARAMS]") in = In::Dbase;
            else if (startsWith(u, kExtraHeader) && u.size() > kExtraHeader.size() + 1 && u.back() == ']') {
                // Cuts the name out between prefix and bracket: "[DBEXPRESS_PARAMS_SALES]" has 24
                // characters, the prefix 18, so 24 - 18 - 1 = 5 leave "SALES". The length test
                // above rejects an empty name.
                extraSections.emplace_back(u.substr(kExtraHeader.size(), u.size() - kExtraHeader.size() - 1),
                                           std::vector<std::string>{});
                in = In::Extra;
            }
            continue;
        }
        if (t.empty()) continue;
        switch (in) {
        case In::Dbx: c.dbxLines.push_back(t); break;
        case In::Dbase: c.dbaseLines.push_back(t); break;
        // back() is valid because this state is entered only right after a section was appended.
        case In::Extra: extraSections.back().second.push_back(t); break;
        case In::None: break;
        }
    }
    for (auto& [name, sectionLines] : extraSections) c.extra.push_back(ApplyDbxParams(sectionLines, name));

    // The choice depends on lines, not on the header: an empty [DBEXPRESS_PARAMS] also falls back
    // to [DBASE_PARAMS].
    c.main = c.dbxLines.empty() ? builtInDriverParams(c.dbaseLines) : ApplyDbxParams(c.dbxLines, "IB");
    return c;
}

bool IsServerDatabase(std::string_view database) {
    // "host:path" (a host name of more than one letter before the colon)
    // reaches a server and keeps the path as the server knows it; anything
    // else is a file of this computer, written perhaps in the Windows form.
    return qx::db::serverDatabase(database).has_value();
}

std::string ResolveDefinePath(std::string_view baseFolder, std::string_view path) {
    const std::string native = qx::os::toNativePath(Trim(path));
    // Without this return an empty path would be joined to the base folder and come out as that
    // folder.
    if (native.empty()) return native;
    std::filesystem::path p(native);
    if (p.is_relative() && !baseFolder.empty()) p = std::filesystem::path(qx::os::toNativePath(baseFolder)) / p;
    // Works on the text alone, so the file need not exist and symbolic links are not followed:
    // "../data/b.fdb" under "/home/shop" becomes "/home/data/b.fdb".
    return p.lexically_normal().string();
}

qx::db::ConnectParams DbxConnectionParams::toConnectParams(std::string_view baseFolder) const {
    if (!database || Trim(*database).empty())
        throw std::runtime_error("В параметрах подключения не указана база данных (DATABASE)");
    qx::db::ConnectParams cp;
    const std::string db = Trim(*database);
    cp.database = IsServerDatabase(db) ? db : ResolveDefinePath(baseFolder, db);
    // A blank user name counts as absent and leaves the default of ConnectParams in force.
    if (userName && !Trim(*userName).empty()) cp.user = Trim(*userName);
    if (password) cp.password = *password;
    if (roleName) cp.role = Trim(*roleName);
    cp.dialect = 1;
    if (sqlDialect) {
        // A present but empty "SQLDIALECT=" throws too; the default of 1 covers only a missing
        // line. For "3", '3' - '0' gives 3.
        const std::string d = Trim(*sqlDialect);
        if (d == "1" || d == "3") cp.dialect = d[0] - '0';
        else throw std::runtime_error("Недопустимое значение параметра SQLDIALECT=" + *sqlDialect);
    }
    // Fixed here; the ServerCharSet entry in paramLines has no influence on it.
    cp.charset = "UTF8";
    return cp;
}

