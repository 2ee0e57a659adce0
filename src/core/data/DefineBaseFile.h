#pragma once

// The enterprise configuration files ("<enterprise>.DEF" in the home folder)
// and the parse of their sections into connection parameters.
//
// A configuration file is RC4-enciphered text in code page 1251, keyed by the
// file's own name (with its extension, without its folder). The classic
// files hold at most 1024 bytes; the program reads and writes up to
// kDefineBaseFileMaxSize, so that long paths and several extra connections
// fit. Files written by the program are readable by their owner only.
//
// Paths in a configuration (the database file, the folders of the first
// section) may be relative: they are taken from the folder of the
// configuration files, the program's home folder, never from the current
// folder of the process.

#include "platform/db/Firebird.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


// Largest configuration file the program reads or writes.
inline constexpr std::size_t kDefineBaseFileMaxSize = 64 * 1024;

// ---------------------------------------------------------------------------
// Configuration files

// Reads and deciphers a configuration file into its lines (UTF-8). False with
// an error text when the file is missing, cannot be read or is longer than
// kDefineBaseFileMaxSize. The key is the file name part of `path` as given,
// so pass the name with the case it has on disk.
bool ReadDefineBaseLines(const std::string& path, std::vector<std::string>& lines, std::string& error);

// The classic reader: the lines, or nothing when the file does not exist
// (after the information box "Ошибка открытия файла " + path + ".") or is too
// long (after an error box saying so). A file that exists but cannot be read
// gives an empty list.
std::optional<std::vector<std::string>> ReadDefineBaseFile(const std::string& path);

// Writes the lines as a configuration file: joined with CR LF, converted to
// code page 1251, enciphered with the file's own name, replaced whole and left
// readable and writable by the owner only (0600). Throws std::runtime_error
// when the text is longer than kDefineBaseFileMaxSize or the file cannot be
// written.
void WriteDefineBaseFile(const std::string& path, const std::vector<std::string>& lines);

// ---------------------------------------------------------------------------
// Parsed configuration

// Parameters of one dbExpress-style connection ([DBEXPRESS_PARAMS] and the
// extra "[DBEXPRESS_PARAMS_<NAME>]" sections, or the [DBASE_PARAMS] fallback).
struct DbxConnectionParams {
    std::string connectionName;  // "IB" for the main connection, the upper-cased name of an extra one

    // Keys as written in the file; nothing when the file has no such line.
    std::optional<std::string> driverName;
    std::optional<std::string> getDriverFunc;
    std::optional<std::string> libraryName;
    std::optional<std::string> vendorLib;
    std::optional<std::string> database;
    std::optional<std::string> userName;
    std::optional<std::string> password;
    std::optional<std::string> roleName;
    std::optional<std::string> sqlDialect;

    // Whether queries may use read-only transactions / their own isolation
    // level on this connection: what the file says (TRUE or FALSE), nothing
    // when it says nothing valid, so that the connection keeps its value.
    std::optional<bool> readOnlyTransactionSupported;
    std::optional<bool> customIsolationLevelSupported;
    // Built from [DBASE_PARAMS] because [DBEXPRESS_PARAMS] gave no line.
    bool builtInDriver = false;

    // The driver parameter list in the order the connection receives it.
    std::vector<std::string> paramLines;
    // "Недопустимое значение параметра " + line for each bad TRUE/FALSE value.
    std::vector<std::string> errors;

    // The parameters for the engine: the database as a local path (a Windows
    // form is mapped to this system's; a relative path is taken from
    // `baseFolder` when one is given) or "host:path" left as written, the
    // user (SYSDBA when the file names none), password (may be empty: an
    // embedded database needs none), role and dialect (1 when missing);
    // the program always attaches with the UTF8 character set. Throws
    // std::runtime_error when DATABASE is missing or SQLDIALECT is not 1 or 3.
    qx::db::ConnectParams toConnectParams(std::string_view baseFolder = {}) const;
};

// The alias section (second positional section) of a configuration.
struct BdeAliasParams {
    std::string aliasName;
    std::string driverName;
    bool loginPrompt = false;
    std::vector<std::string> params;  // the third positional section, trimmed lines
    bool valid = false;               // the section held exactly three non-blank lines
};

struct DefineBaseConfig {
    // Lines of the first section: "NAME=value" with the name upper-cased
    // (DBASE, REPORTS, USER_DIR). Values keep their case: they are paths, and
    // paths on this system are case-sensitive.
    std::vector<std::string> common;
    BdeAliasParams bde;
    // Trimmed non-blank lines of [DBEXPRESS_PARAMS] and [DBASE_PARAMS].
    std::vector<std::string> dbxLines;
    std::vector<std::string> dbaseLines;
    // The main connection: from [DBEXPRESS_PARAMS], else from [DBASE_PARAMS].
    DbxConnectionParams main;
    // "[DBEXPRESS_PARAMS_<NAME>]" sections in file order.
    std::vector<DbxConnectionParams> extra;

    // A value of the first section by name (case ignored); "" when absent.
    std::string commonValue(std::string_view name) const;
};

// Splits deciphered configuration text into lines (CR, LF or CR LF).
std::vector<std::string> SplitDefineBaseText(std::string_view text);

// Parses the lines of a configuration file.
DefineBaseConfig ParseDefineBase(const std::vector<std::string>& lines);

// True for a DATABASE value that names a server ("host:path",
// "host/port:path"); false for a file of this computer, also one written in
// the Windows form ("C:\\Shop\\Base.gdb").
bool IsServerDatabase(std::string_view database);

// Why a configuration file gave no sections: written in clear, or not
// deciphered under its name (renamed or damaged); "" when it has sections.
std::string DefineBaseUnreadableCause(const std::string& path, const std::vector<std::string>& lines);

// A path from a configuration as this system's path: the Windows form
// mapped, a relative path joined to `baseFolder`, "." and ".." resolved.
// An empty path stays empty.
std::string ResolveDefinePath(std::string_view baseFolder, std::string_view path);

// Applies "name=value" lines to connection parameters: the recognised keys
// are noted, the two support flags read from TRUE/FALSE, and the parameter
// list built with its fixed tail.
DbxConnectionParams ApplyDbxParams(const std::vector<std::string>& lines, std::string connectionName);

