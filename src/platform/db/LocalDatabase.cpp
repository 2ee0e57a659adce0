/*
 * Keeps local working tables in a folder, one SQLite file per table, and runs SQL over them
 * through a single connection. A statement goes through rewrite, which finds the table names in
 * its text; the files behind them are attached under those names, a pending transaction is begun,
 * and SQLite then compiles the statement under the authorizer's rules. The list of attached
 * tables, ordered by last use, and the transaction state are shared by nearly all methods. That
 * order of attach, begin, compile matters, because a table that is not attached yet is refused
 * once the transaction is active. The connection is opened without SQLite's mutexes, so two
 * threads must not use one object at the same time.
 */
#include "platform/db/LocalDatabase.h"

#include "platform/value/FieldText.h"
#include "platform/db/SqlText.h"
#include "platform/db/TextFold.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::db {

namespace fs = std::filesystem;

namespace {

// Table T lives in T.db and is attached as schema T, so file, schema and table share one spelling.
// The rewriting and the catalogue queries below rely on this.
constexpr const char* kExtension = ".db";
// The connection's own main database: an empty file beside the tables that
// nothing writes to. It has to be a file: only then does SQLite commit a
// transaction over several table files all at once (through a super-journal
// beside it) instead of file by file.
constexpr const char* kMainFile = ".local-main";

// Working tables are the user's own: nobody else reads them.
constexpr mode_t kFileMode = 0600;

// Creates an empty file for SQLite to fill, readable by the owner only; an
// existing file is left alone, and a link at its place is refused.
void createPrivateFile(const fs::path& file) {
    // O_EXCL together with the mode gives the file its narrow rights from the moment it exists.
    // Left to SQLite, the file would be created with the library's default rights.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno == EEXIST) {
        // lstat looks at the entry itself, so a link is seen as a link and falls through to the
        // error, even when it points to a regular file.
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return;
    }
    throw LocalDbError("Не удается создать файл " + file.string() + ": " + std::strerror(errno), SQLITE_CANTOPEN);
}

// symlink_status does not follow links, so a link to a table file is no plain file. A missing file
// or a failed look-up gives false and raises nothing.
bool isPlainFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(file, ec));
}

// The name becomes part of a path, so a dot or a slash must not pass: "../x" is refused. Bytes
// from 0x80 up let UTF-8 letters through. The limit counts bytes, so 64 leaves room for 32
// Cyrillic letters of two bytes each.
bool validTableName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    if (std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '$' || c >= 0x80)) return false;
    return true;
}

// ---- tokens of local SQL ----------------------------------------------------

struct Tok {
    // A number is a Word too, since digits are word characters. It cannot be taken for a table,
    // because table names do not begin with a digit.
    enum Kind { Word, Quoted, String, Other } kind;
    std::string text;  // unquoted for Quoted
    // Offsets into the source text, quotes included, end being one past the last byte. rewrite
    // cuts the token out by them, so they must describe the text as it was given.
    size_t begin, end;
    bool afterColon;
};

// Splits SQL just far enough to tell names from literals, comments and parameters; it checks no
// syntax. ":Id" gives an Other token ":" and a Word "Id" with afterColon set, which keeps a
// parameter named like a table from being taken for that table.
std::vector<Tok> tokenize(std::string_view s) {
    std::vector<Tok> out;
    size_t i = 0, n = s.size();
    auto wordChar = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Looks at the byte directly before the token, so ": Id" with a space between does not
        // mark Id as a parameter.
        bool colon = i > 0 && s[i - 1] == ':';
        if (std::isspace(c)) { ++i; continue; }
        if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            size_t j = s.find('\n', i);
            i = j == std::string_view::npos ? n : j;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t j = s.find("*/", i + 2);
            i = j == std::string_view::npos ? n : j + 2;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : static_cast<char>(c);
            size_t j = i + 1;
            std::string text;
            while (j < n) {
                if (s[j] == close) {
                    // A doubled quote stands for one quote inside the text: 'it''s' yields it's.
                    // Brackets have no such form, so the first "]" ends the name.
                    if (close != ']' && j + 1 < n && s[j + 1] == close) { text += close; j += 2; continue; }
                    break;
                }
                text += s[j++];
            }
            // An unterminated literal runs to the end of the text; the min keeps its end offset at
            // n instead of one past it.
            out.push_back({c == '\'' ? Tok::String : Tok::Quoted, text, i, std::min(j + 1, n), colon});
            i = std::min(j + 1, n);
            continue;
        }
        if (wordChar(c)) {
            size_t j = i;
            while (j < n && wordChar(static_cast<unsigned char>(s[j]))) ++j;
            out.push_back({Tok::Word, std::string(s.substr(i, j - i)), i, j, colon});
            i = j;
            continue;
        }
        out.push_back({Tok::Other, std::string(1, static_cast<char>(c)), i, i + 1, colon});
        ++i;
    }
    return out;
}

// The bounds check is part of the test, so callers may probe positions past the last token. A
// quoted word is no keyword: "TABLE" in quotes stays a name.
bool isKw(const std::vector<Tok>& t, size_t i, const char* kw) {
    return i < t.size() && t[i].kind == Tok::Word && equalsNoCase(t[i].text, kw);
}

// String tokens are left out on purpose of the result: the literal 'Orders' must not be rewritten
// as the table Orders.
bool isName(const std::vector<Tok>& t, size_t i) {
    return i < t.size() && (t[i].kind == Tok::Word || t[i].kind == Tok::Quoted);
}

// ---- values -------------------------------------------------------------------

std::string isoDate(TDateTime dt) {
    // formatDateTime("yyyy-mm-dd") without reading a pattern: a date goes
    // through here for every bound or taken value.
    int y, mo, d, h, mi, s, ms;
    // For 5 March 2024 the digits come from 2024 / 1000 = 2, 20 % 10 = 0, 202 % 10 = 2 and 2024 %
    // 10 = 4, then "03" and "05".
    splitDateTime(dt, y, mo, d, h, mi, s, ms);
    if (y >= 0 && y <= 9999) {
        // The digits put in place: the format's own reading costs more than
        // the rest of a bound date.
        const char text[10] = {char('0' + y / 1000),     char('0' + y / 100 % 10), char('0' + y / 10 % 10),
                               char('0' + y % 10),       '-',                      char('0' + mo / 10),
                               char('0' + mo % 10),      '-',                      char('0' + d / 10),
                               char('0' + d % 10)};
        return std::string(text, sizeof text);
    }
    // Years outside 0 to 9999 do not fit the ten fixed characters, so they take the slower path,
    // where %04d widens as needed.
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
    return std::string(buf, static_cast<size_t>(n));
}
std::string isoTime(TDateTime dt) {
    // Milliseconds are written only when the time has a fraction of a second: 14:30:00 stays
    // "14:30:00", half a second later gives "14:30:00.500".
    return formatDateTime(toDayTicks(dt).ticks % DayTicks::kTicksPerSecond ? "hh:nn:ss.zzz" : "hh:nn:ss", dt);
}
// Midnight is written as the bare date. Texts still sort by time, since "2024-03-05" is a prefix
// of "2024-03-05 00:00:01" and therefore comes before it.
std::string isoStamp(TDateTime dt) {
    if (toDayTicks(dt).ticks == 0) return isoDate(dt);
    return isoDate(dt) + " " + isoTime(dt);
}

// Finds the field type by looking for known words inside the declared type, so the order of the
// tests decides. TIMESTAMP and DATETIME must come before DATE and TIME, and BIGINT and SMALLINT
// before INT, because the longer words contain the shorter ones. size is set for strings only:
// VARCHAR(40) gives String with size 40.
FieldType typeOfDecl(std::string decl, int& size) {
    size = 0;
    std::string u = upperText(decl);
    auto has = [&](const char* w) { return u.find(w) != std::string::npos; };
    int p = 0, s = -1;
    size_t lp = u.find('(');
    if (lp != std::string::npos) {
        // s stays -1 when no scale is written, which keeps "NUMERIC(10)" apart from
        // "NUMERIC(10,0)".
        if (std::sscanf(u.c_str() + lp, "(%d,%d)", &p, &s) < 2) std::sscanf(u.c_str() + lp, "(%d)", &p);
    }
    if (has("TIMESTAMP") || has("DATETIME")) return FieldType::DateTime;
    if (has("DATE")) return FieldType::Date;
    if (has("TIME")) return FieldType::Time;
    if (has("BOOL") || has("LOGICAL")) return FieldType::Boolean;
    if (has("BIGINT") || has("INT64") || has("LARGEINT")) return FieldType::LargeInt;
    if (has("SMALLINT") || has("SHORT")) return FieldType::SmallInt;
    if (has("INT")) return FieldType::Integer;
    if (has("MONEY") || has("CURRENCY")) return FieldType::Currency;
    if (has("NUMERIC") || has("DECIMAL")) {
        // NUMERIC(10,2) becomes Currency, which keeps four decimals; NUMERIC(10,0) becomes
        // LargeInt. NUMERIC(15,6), or a NUMERIC without a scale, becomes Float.
        if (s > 0 && s <= 4) return FieldType::Currency;
        if (s == 0) return FieldType::LargeInt;
        return FieldType::Float;
    }
    if (has("CHAR") || has("STRING")) {
        size = p;
        return FieldType::String;
    }
    if (has("TEXT") || has("CLOB") || has("MEMO")) return FieldType::Memo;
    if (has("BLOB") || has("BINARY") || has("GRAPHIC") || has("BYTES")) return FieldType::Blob;
    if (has("REAL") || has("FLOA") || has("DOUB")) return FieldType::Float;
    return FieldType::Unknown;
}

FieldType typeOfStorage(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_INTEGER: return FieldType::LargeInt;
        case SQLITE_FLOAT: return FieldType::Float;
        case SQLITE_BLOB: return FieldType::Blob;
        default: return FieldType::String;
    }
}

// Reads a column by the storage class of this very row, since SQLite lets the rows of one column
// differ. Conversion to the column's field type is left to the caller.
Value rawValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT: return Value(sqlite3_column_double(st, i));
        case SQLITE_TEXT: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            // The byte count is asked after the text, because fetching the text may convert it and
            // change its length. Taking the length explicitly also keeps zero bytes inside the
            // text.
            return Value(std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))));
        }
        case SQLITE_BLOB: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(st, i));
            int len = sqlite3_column_bytes(st, i);
            // SQLite gives a null pointer for a blob of length zero, and a string cannot be built
            // from null; the literal stands in for it.
            return Value(Blob{std::string(p ? p : "", static_cast<size_t>(len))});
        }
        default: return Value::null();
    }
}

// An expression such as COUNT(*) has no declared type, so the storage class of the current row
// decides: an integer gives LargeInt. Without a row there is nothing to look at and the column is
// taken as String. haveRow must be true only while the statement stands on a row.
FieldDef columnDef(sqlite3_stmt* st, int i, bool haveRow) {
    FieldDef d;
    d.name = sqlite3_column_name(st, i);
    const char* decl = sqlite3_column_decltype(st, i);
    d.type = decl ? typeOfDecl(decl, d.size) : FieldType::Unknown;
    if (d.type == FieldType::Unknown) d.type = haveRow ? typeOfStorage(sqlite3_column_type(st, i)) : FieldType::String;
    return d;
}

} // namespace

bool LocalDbError::isBusy() const {
    // Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and
    // 517 & 0xFF is 5, SQLITE_BUSY.
    int c = code_ & 0xFF;
    return c == SQLITE_BUSY || c == SQLITE_LOCKED;
}

// Owns one compiled statement and finalizes it when it goes. While a statement is in the middle of
// its rows, its tables cannot be detached, so holders drop it as soon as they are done.
struct LocalDatabase::Prepared {
    sqlite3_stmt* stmt = nullptr;
    ~Prepared() {
        if (stmt) sqlite3_finalize(stmt);
    }
};

struct LocalDatabase::Rewritten {
    // For DropTable and DropIndex rewrite leaves sql empty and names the object instead; run
    // carries those out itself.
    enum Kind { Plain, CreateTable, DropTable, DropIndex, Refused } kind = Plain;
    std::string sql;
    // Existing tables whose names occur in the statement, in their on-disk spelling and each once.
    // They must be attached before sql is compiled.
    std::vector<std::string> tables;
    std::string table;      // CreateTable / DropTable / DropIndex
    std::string index;      // DropIndex
    bool ifExists = false;  // DropTable / DropIndex
    // True when CREATE TABLE names a table that has no file yet. It tells run whether a file may
    // be removed after a failure.
    bool createsFile = false;
};

LocalDatabase::TableLock::~TableLock() {
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

LocalDatabase::LocalDatabase(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    // The error is not looked at, because the check that follows decides: a folder that already
    // exists is fine, and one that could not be made is reported there.
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_)) throw LocalDbError("Нет папки локальных таблиц " + folder_.string(), SQLITE_CANTOPEN);
    const fs::path main = folder_ / kMainFile;
    // Made before SQLite opens it, so that the file gets the private mode.
    createPrivateFile(main);
    // NOFOLLOW holds for every table file attached later as well.
    int rc = sqlite3_open_v2(main.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. It holds the message and
        // must still be closed.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw LocalDbError("Не удается открыть локальную базу: " + msg, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another program's lock on a table file is waited out for up to 2000 ms before a statement
    // comes back as busy.
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_set_authorizer(db_, &LocalDatabase::authorize, this);
    // The value -1 changes nothing and returns the current limit, which attach uses to decide when
    // a table has to be let go.
    attachLimit_ = sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1);
}

// What local SQL may do is decided by what a statement compiles to, so no
// spelling gets past it: files other than the tables are never attached, no
// pragma but table_info is run, no function that reads or writes files is
// called, and nothing is written to the main database. The connection's own
// statements are trusted.
int LocalDatabase::authorize(void* self, int action, const char* a1, const char* a2, const char* database,
                             const char*) {
    auto* db = static_cast<LocalDatabase*>(self);
    if (db->trusted_ > 0) return SQLITE_OK;
    const int verdict = judge(action, a1, a2, database);
    // SQLite reports a denial as a plain compile error. This mark lets prepareUnbound tell a
    // forbidden command from a mistake in the SQL.
    if (verdict == SQLITE_DENY) db->refused_ = true;
    return verdict;
}

int LocalDatabase::judge(int action, const char* a1, const char* a2, const char* database) {
    auto is = [](const char* s, const char* w) { return s && sqlite3_stricmp(s, w) == 0; };
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return SQLITE_DENY;
        case SQLITE_PRAGMA:
            return is(a1, "table_info") ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_FUNCTION:
            for (const char* f : {"load_extension", "readfile", "writefile", "edit", "fts3_tokenizer"})
                if (is(a2, f)) return SQLITE_DENY;
            return SQLITE_OK;
        case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_VIEW:
        case SQLITE_DELETE: case SQLITE_DROP_INDEX: case SQLITE_DROP_TABLE: case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW: case SQLITE_INSERT: case SQLITE_UPDATE: case SQLITE_ALTER_TABLE: case SQLITE_REINDEX:
        case SQLITE_ANALYZE: case SQLITE_CREATE_VTABLE: case SQLITE_DROP_VTABLE:
            // An unqualified CREATE VIEW would land in the main database and is refused here.
            // Tables and indexes get their schema from rewrite, so they go to a table's own file.
            return is(database, "main") ? SQLITE_DENY : SQLITE_OK;
        default:
            return SQLITE_OK;
    }
}

LocalDatabase::~LocalDatabase() {
    Trusted own(*this);
    // A pending transaction needs nothing, as BEGIN was not sent yet. sqlite3_close_v2 puts the
    // real closing off while a statement is still open, so a cursor that lives on does not make it
    // fail.
    if (txState_ == Tx::Active) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

// The message is that of the connection's latest failed call, so fail has to come before other
// SQLite calls that could replace it.
void LocalDatabase::fail(const std::string& what, int code) const {
    throw LocalDbError(what + ": " + sqlite3_errmsg(db_), code);
}

// ---- files ------------------------------------------------------------------

fs::path LocalDatabase::tableFile(std::string_view name) const {
    if (!validTableName(name)) throw LocalDbError("Недопустимое имя локальной таблицы '" + std::string(name) + "'", SQLITE_MISUSE);
    return folder_ / (std::string(name) + kExtension);
}

// Lists the tables in sorted order, which also fixes the order in which DROP INDEX searches them.
// Journals ("T.db-journal"), unfinished copies ("T.db.Ab12Cd") and the main file have other
// extensions and are passed over. A folder that cannot be opened gives an empty list.
std::vector<std::string> LocalDatabase::tableNames() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder_, ec)) {
        if (!e.is_regular_file() || e.is_symlink() || e.path().extension() != kExtension) continue;
        std::string stem = e.path().stem().string();
        if (validTableName(stem)) out.push_back(stem);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Gives the spelling the table has on disk, or an empty string. An exact match wins and saves
// listing the folder; only then is case ignored. Callers should go on with the returned name,
// because the attached tables are looked up by exact spelling.
std::string LocalDatabase::findTable(std::string_view name) const {
    if (!validTableName(name)) return {};
    if (isPlainFile(folder_ / (std::string(name) + kExtension))) return std::string(name);
    for (auto& t : tableNames())
        if (equalsNoCase(t, name)) return t;
    return {};
}

bool LocalDatabase::tableExists(std::string_view name) const { return !findTable(name).empty(); }

std::string LocalDatabase::canonicalName(std::string_view name) const {
    std::string t = findTable(name);
    if (t.empty()) throw LocalDbError("Локальная таблица '" + std::string(name) + "' не найдена", SQLITE_NOTFOUND);
    return t;
}

// Takes an flock on the table's file and returns its holder; the lock lasts as long as that
// object. It belongs to the opened descriptor, so two calls in this same program conflict like
// calls of two programs, for instance a shared lock still held when dropTable asks for an
// exclusive one.
std::unique_ptr<LocalDatabase::TableLock> LocalDatabase::lockTable(std::string_view name, bool exclusive) {
    std::string t = canonicalName(name);
    int fd = ::open(tableFile(t).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw LocalDbError("Не удается открыть файл таблицы '" + t + "'", SQLITE_CANTOPEN);
    // LOCK_NB makes a conflict come back at once. It is raised as SQLITE_BUSY, so isLockConflict
    // recognises it and a caller may try again.
    if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        throw LocalDbError(exclusive ? "Таблица '" + t + "' уже открыта, монопольный доступ невозможен"
                                     : "Таблица '" + t + "' открыта монопольно",
                           SQLITE_BUSY);
    }
    return std::make_unique<TableLock>(fd, t);
}

void LocalDatabase::dropTable(std::string_view name) {
    std::string t = canonicalName(name);
    if (inTransaction()) throw LocalDbError("Нельзя удалить таблицу внутри транзакции", SQLITE_MISUSE);
    auto hold = lockTable(t, true);
    ++writes_;
    // Detaching comes before the file is removed: it fails while a cursor still reads the table,
    // and the file is then left alone.
    detach(t);
    fs::path f = tableFile(t);
    std::error_code ec;
    fs::remove(f, ec);
    if (ec) throw LocalDbError("Не удается удалить файл " + f.string() + ": " + ec.message(), SQLITE_IOERR);
    // A journal left behind would be taken by SQLite for the journal of a later table of the same
    // name and could be played into it.
    fs::remove(fs::path(f.string() + "-journal"), ec);
    // A new table created under this name later must not inherit the reduced durability.
    std::erase_if(scratch_, [&](const std::string& s) { return sameName(s, t); });
}

// Copies the file byte for byte and then renames the table inside the copy. An existing
// destination is dropped first, with dropTable's own checks and exclusive lock, so it is already
// gone if the copying fails afterwards.
void LocalDatabase::copyTable(std::string_view from, std::string_view to) {
    std::string src = canonicalName(from);
    if (inTransaction()) throw LocalDbError("Нельзя копировать таблицу внутри транзакции", SQLITE_MISUSE);
    if (!validTableName(to)) tableFile(to);  // raises
    ++writes_;
    std::string dst = findTable(to);
    if (!dst.empty()) dropTable(dst);
    auto hold = lockTable(src, false);
    // The copy must hold a table named like its file.
    detach(src);
    copyPrivately(tableFile(src), tableFile(to));
    if (src != to) {
        std::string t(to);
        attach(t, false);
        Trusted own(*this);
        // After copying A to B, the file B.db is attached as schema B but still holds a table A,
        // so the statement has the form ALTER TABLE B.A RENAME TO B. It goes straight to SQLite,
        // since rewrite refuses renaming.
        std::string sql = "ALTER TABLE " + quoteIdentifier(t) + "." + quoteIdentifier(src) + " RENAME TO " + quoteIdentifier(t);
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string m = err ? err : "";
            sqlite3_free(err);
            throw LocalDbError("Не удается переименовать копию таблицы: " + m, SQLITE_ERROR);
        }
    }
}

// Writes the copy under a new name of its own and renames it into place:
// whatever stood at the destination (a link to somewhere else included) is
// replaced, never written through.
void LocalDatabase::copyPrivately(const fs::path& from, const fs::path& to) {
    auto failed = [&](const std::string& what) {
        return LocalDbError("Не удается скопировать " + from.string() + ": " + what + ": " + std::strerror(errno),
                            SQLITE_IOERR);
    };
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) throw failed("open");
    // The temporary file stands in the destination's folder, because rename replaces a file in one
    // step only within one file system. mkostemp writes the chosen letters into this string.
    std::string tmp = to.string() + ".XXXXXX";
    int out = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        throw failed("create");
    }
    ::fchmod(out, kFileMode);
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A read of 0 bytes is the normal end; a negative result is a failure and must keep
            // the partial copy from being renamed into place.
            ok = n == 0;
            break;
        }
        // write may take fewer bytes than asked. With n = 65536 and 4096 written, the next turn
        // goes on at buf + 4096 with the remaining 61440.
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) ok = false;
            else done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    // The data must be on disk before the rename; otherwise a crash could leave the destination's
    // name on an incomplete file.
    if (ok && ::fsync(out) != 0) ok = false;
    if (::close(out) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), to.c_str()) != 0) {
        // The message is built before unlink, which may overwrite errno.
        LocalDbError e = failed("write");
        ::unlink(tmp.c_str());
        throw e;
    }
}

// ---- attaching ------------------------------------------------------------------

void LocalDatabase::attach(const std::string& name, bool create) {
    auto it = std::find(attached_.begin(), attached_.end(), name);
    if (it != attached_.end()) {
        attached_.splice(attached_.begin(), attached_, it);
        return;
    }
    // Only an active transaction stops here. While it is still pending, its first statement may
    // bring in tables that startTransaction was not given.
    if (txState_ == Tx::Active)
        throw LocalDbError("Таблица '" + name + "' не подключена к начатой транзакции", SQLITE_MISUSE);
    if (!create && !isPlainFile(tableFile(name)))
        throw LocalDbError("Локальная таблица '" + name + "' не найдена", SQLITE_NOTFOUND);
    if (create) createPrivateFile(tableFile(name));
    Trusted own(*this);
    while (static_cast<int>(attached_.size()) >= attachLimit_) {
        // Let go of the table used longest ago (a table with an open cursor cannot go).
        bool freed = false;
        // Goes from the back, the table used longest ago. A DETACH that fails because the table is
        // in use just moves the search on to the next one.
        for (auto r = attached_.rbegin(); r != attached_.rend(); ++r) {
            std::string sql = "DETACH DATABASE " + quoteIdentifier(*r);
            if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
                attachedAs_.erase(*r);
                // A reverse iterator points one element past the one it stands for, so
                // next(r).base() is the forward iterator to *r. The erase makes r unusable, hence
                // the break right after it.
                attached_.erase(std::next(r).base());
                freed = true;
                break;
            }
        }
        if (!freed) throw LocalDbError("Слишком много локальных таблиц в работе одновременно", SQLITE_LIMIT_ATTACHED);
    }
    Params p;
    p.set("File", Value(tableFile(name).string()));
    sqlite3_stmt* st = nullptr;
    std::string sql = "ATTACH DATABASE ? AS " + quoteIdentifier(name);
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail("ATTACH " + name, sqlite3_errcode(db_));
    std::string file = tableFile(name).string();
    // The path is bound and not pasted into the SQL, so quotes in a folder name need no care.
    sqlite3_bind_text(st, 1, file.c_str(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail("Не удается подключить таблицу '" + name + "'", rc);
    attached_.push_front(name);
    // Each attaching gets a new number, which fileVersion hands out beside SQLite's own counter.
    attachedAs_[name] = ++attachings_;
    const bool scratch =
        std::any_of(scratch_.begin(), scratch_.end(), [&](const std::string& s) { return sameName(s, name); });
    if (scratch) {
        applyScratch(name);
        return;
    }
    // A committed write reaches the file before the call returns; the fewer
    // syncs keep appends of document rows fast.
    std::string pragma = "PRAGMA " + quoteIdentifier(name) + ".synchronous = NORMAL";
    sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr);
}

// The name is remembered first, so it may be given before the table exists and holds again after
// each later attach. A table already attached gets the settings at once.
void LocalDatabase::setScratch(std::string_view name) {
    tableFile(name);  // raises for a name that is no table's
    if (std::none_of(scratch_.begin(), scratch_.end(), [&](const std::string& s) { return sameName(s, name); }))
        scratch_.emplace_back(name);
    const auto at =
        std::find_if(attached_.begin(), attached_.end(), [&](const std::string& a) { return sameName(a, name); });
    if (at == attached_.end()) return;  // applied when attached
    // SQLite does not change these settings within a transaction. A pending one is no obstacle,
    // since BEGIN has not been sent.
    if (txState_ == Tx::Active)
        throw LocalDbError("Таблица '" + std::string(name) + "' уже в начатой транзакции", SQLITE_MISUSE);
    applyScratch(*at);
}

void LocalDatabase::applyScratch(const std::string& name) {
    Trusted own(*this);
    // Nobody reads the file after a crash (setScratch), so neither the syncs
    // nor a journal on disk protect anything.
    for (const char* setting : {".synchronous = OFF", ".journal_mode = MEMORY"}) {
        const std::string pragma = "PRAGMA " + quoteIdentifier(name) + setting;
        char* err = nullptr;
        if (sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string m = err ? err : "";
            sqlite3_free(err);
            throw LocalDbError("Таблица '" + name + "': " + m, SQLITE_ERROR);
        }
    }
}

void LocalDatabase::ensureAttached(const std::vector<std::string>& names, bool) {
    // Each attach moves the table to the front, so the ones let go to make
    // room are those used longest ago, never one named here.
    for (auto& n : names) attach(n, false);
}

// A table that is not attached is no error. The lists are changed only after SQLite agreed, so a
// failure leaves them matching the connection.
void LocalDatabase::detach(const std::string& name) {
    auto it = std::find(attached_.begin(), attached_.end(), name);
    if (it == attached_.end()) return;
    Trusted own(*this);
    std::string sql = "DETACH DATABASE " + quoteIdentifier(name);
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("Таблица '" + name + "' занята", sqlite3_extended_errcode(db_));
    attached_.erase(it);
    attachedAs_.erase(name);
}

void LocalDatabase::detachAll() {
    while (!attached_.empty()) detach(attached_.front());
}

// ---- rewriting -----------------------------------------------------------------------

LocalDatabase::Rewritten LocalDatabase::rewrite(std::string_view sql) {
    Rewritten r;
    auto toks = tokenize(sql);
    std::vector<std::string> files = tableNames();
    auto tableOf = [&](const std::string& n) -> std::string {
        for (auto& f : files)
            if (equalsNoCase(f, n)) return f;
        return {};
    };
    auto addTable = [&](const std::string& t) {
        if (!t.empty() && std::find(r.tables.begin(), r.tables.end(), t) == r.tables.end()) r.tables.push_back(t);
    };
    std::string out(sql);
    // Replacements from the back keep earlier offsets valid.
    std::vector<std::pair<const Tok*, std::string>> repl;
    // SQLite folds only ASCII letters in names: a table written in another
    // case of Cyrillic letters is given its own spelling.
    auto respell = [&](const Tok& tok, const std::string& t) {
        // Nothing is replaced when SQLite would match the name by itself, so the user's text stays
        // as it is wherever possible.
        if (t.empty() || t == tok.text || sameName(t, tok.text)) return;
        repl.emplace_back(&tok, quoteIdentifier(t));
    };

    if (isKw(toks, 0, "CREATE") && isKw(toks, 1, "TABLE")) {
        size_t i = 2;
        if (isKw(toks, i, "IF") && isKw(toks, i + 1, "NOT") && isKw(toks, i + 2, "EXISTS")) i += 3;
        if (!isName(toks, i)) throw LocalDbError("Ожидается имя таблицы: " + std::string(sql), SQLITE_ERROR);
        if (!validTableName(toks[i].text))
            throw LocalDbError("Недопустимое имя локальной таблицы '" + toks[i].text + "'", SQLITE_MISUSE);
        std::string t = tableOf(toks[i].text);
        r.kind = Rewritten::CreateTable;
        // CREATE TABLE IF NOT EXISTS over an existing table leaves this false, which keeps its
        // file from being removed if the statement fails.
        r.createsFile = t.empty();
        if (t.empty()) t = toks[i].text;
        r.table = t;
        // "CREATE TABLE T (...)" becomes CREATE TABLE T.T (...): schema T, table T. Without the
        // schema the table would go to the main database, which judge refuses.
        repl.emplace_back(&toks[i], quoteIdentifier(t) + "." + quoteIdentifier(t));
        // Other tables may stand further on, after AS SELECT or REFERENCES for example, and have
        // to be attached too.
        for (size_t k = i + 1; k < toks.size(); ++k)
            if (isName(toks, k) && !toks[k].afterColon) {
                std::string other = tableOf(toks[k].text);
                addTable(other);
                respell(toks[k], other);
            }
    } else if (isKw(toks, 0, "CREATE") && (isKw(toks, 1, "INDEX") || (isKw(toks, 1, "UNIQUE") && isKw(toks, 2, "INDEX")))) {
        size_t i = isKw(toks, 1, "UNIQUE") ? 3 : 2;
        if (isKw(toks, i, "IF") && isKw(toks, i + 1, "NOT") && isKw(toks, i + 2, "EXISTS")) i += 3;
        if (!isName(toks, i) || !isKw(toks, i + 1, "ON") || !isName(toks, i + 2))
            throw LocalDbError("Ожидается CREATE INDEX имя ON таблица: " + std::string(sql), SQLITE_ERROR);
        std::string t = tableOf(toks[i + 2].text);
        if (t.empty()) throw LocalDbError("Локальная таблица '" + toks[i + 2].text + "' не найдена", SQLITE_NOTFOUND);
        // SQLite takes the schema on the index name, not on the table after ON: "CREATE INDEX I ON
        // T (F)" becomes CREATE INDEX T.I ON T (F).
        repl.emplace_back(&toks[i], quoteIdentifier(t) + "." + quoteIdentifier(toks[i].text));
        respell(toks[i + 2], t);
        addTable(t);
    } else if (isKw(toks, 0, "DROP") && isKw(toks, 1, "TABLE")) {
        size_t i = 2;
        if (isKw(toks, i, "IF") && isKw(toks, i + 1, "EXISTS")) { r.ifExists = true; i += 2; }
        if (!isName(toks, i)) throw LocalDbError("Ожидается имя таблицы: " + std::string(sql), SQLITE_ERROR);
        r.kind = Rewritten::DropTable;
        r.table = toks[i].text;
        // Dropping a table means deleting its file, so there is no SQL to hand on. Whether the
        // table exists is checked in run, which knows what ifExists asks for.
        return r;
    } else if (isKw(toks, 0, "DROP") && isKw(toks, 1, "INDEX")) {
        size_t i = 2;
        if (isKw(toks, i, "IF") && isKw(toks, i + 1, "EXISTS")) { r.ifExists = true; i += 2; }
        if (!isName(toks, i)) throw LocalDbError("Ожидается имя индекса: " + std::string(sql), SQLITE_ERROR);
        r.kind = Rewritten::DropIndex;
        // "DROP INDEX T.I" names its table; plain "DROP INDEX I" leaves table empty and run then
        // searches all tables.
        if (i + 2 < toks.size() && toks[i + 1].text == "." && isName(toks, i + 2)) {
            r.table = toks[i].text;
            r.index = toks[i + 2].text;
        } else {
            r.index = toks[i].text;
        }
        return r;
    } else if (isKw(toks, 0, "ALTER") && isKw(toks, 1, "TABLE") &&
               std::any_of(toks.begin(), toks.end(), [](const Tok& t) { return t.kind == Tok::Word && equalsNoCase(t.text, "RENAME"); })) {
        // A rename would change the table inside the file but not the file's name, and the two
        // must agree.
        throw LocalDbError("Переименование локальной таблицы не поддерживается: скопируйте её", SQLITE_MISUSE);
    } else {
        for (size_t k = 0; k < toks.size(); ++k)
            if (isName(toks, k) && !toks[k].afterColon) {
                std::string t = tableOf(toks[k].text);
                addTable(t);
                respell(toks[k], t);
            }
    }
    // This works because the branches above fill repl in the order of the text. In "CREATE TABLE T
    // (N INT)" the name covers bytes 13 to 14, and replacing it shifts only what comes after it.
    for (auto it = repl.rbegin(); it != repl.rend(); ++it)
        out.replace(it->first->begin, it->first->end - it->first->begin, it->second);
    r.sql = std::move(out);
    return r;
}

// BEGIN is put off until the first statement is about to run, so that its tables can still be
// attached. Once the state is Active, further calls do nothing.
void LocalDatabase::beginIfPending() {
    if (txState_ != Tx::Pending) return;
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) fail("BEGIN", sqlite3_extended_errcode(db_));
    txState_ = Tx::Active;
}

// Binds one value in the form the tables keep it: booleans as 1 or 0, dates as ISO text that sorts
// by time, money as a real number. pos counts from 1, and name serves only the error message.
void LocalDatabase::bindValue(sqlite3_stmt* stmt, int pos, const Value& value, const std::string& name) {
    // Only dates and values without a column form of their own change form;
    // the rest are bound as they are, not copied.
    Value stored;
    const Value::Kind kind = value.kind();
    const bool changes = kind == Value::Kind::Date || kind == Value::Kind::Object || kind == Value::Kind::Array ||
                         kind == Value::Kind::Unassigned;
    if (changes) stored = storedValue(value);
    const Value& v = changes ? stored : value;
    int rc;
    if (v.isNull()) rc = sqlite3_bind_null(stmt, pos);
    else if (v.is<bool>()) rc = sqlite3_bind_int(stmt, pos, v.get<bool>() ? 1 : 0);
    else if (v.is<int64_t>()) rc = sqlite3_bind_int64(stmt, pos, v.get<int64_t>());
    else if (v.is<double>()) rc = sqlite3_bind_double(stmt, pos, v.get<double>());
    else if (v.is<Currency>()) rc = sqlite3_bind_double(stmt, pos, static_cast<double>(v.get<Currency>().raw()) / 10000.0);
    else if (v.is<Blob>()) {
        const std::string& b = v.get<Blob>().bytes;
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as the value may be gone before the
        // statement runs. An empty blob still has a non-null pointer here and is stored as an
        // empty blob, not as NULL.
        rc = sqlite3_bind_blob(stmt, pos, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    } else if (!v.isDate()) {
        // The engine takes its own copy: the text is not copied before.
        const std::string& t = v.get<std::string>();
        rc = sqlite3_bind_text(stmt, pos, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    } else {
        const std::string t = v.datePart() == DatePart::Date ? isoDate(v.asDateTime())
                              : v.datePart() == DatePart::Time ? isoTime(v.asDateTime())
                                                               : isoStamp(v.asDateTime());
        rc = sqlite3_bind_text(stmt, pos, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) fail("Параметр :" + name, rc);
}

// Compiles the statement and binds its parameters by name, ignoring case. A name used several
// times in the same spelling has one position in SQLite and is bound once. A parameter without a
// value is an error; values the statement does not use are passed over.
std::unique_ptr<LocalDatabase::Prepared> LocalDatabase::prepare(std::string_view sql, const Params& params) {
    auto p = prepareUnbound(sql, nullptr);
    // SQLite finds ":Name" itself (Cyrillic names included); each is bound by name.
    const int count = sqlite3_bind_parameter_count(p->stmt);
    for (int pos = 1; pos <= count; ++pos) {
        std::string name = parameterName(p->stmt, pos, sql);
        const Param* prm = nullptr;
        for (auto& q : params.items())
            if (equalsNoCase(q.name, name)) { prm = &q; break; }
        if (!prm) throw LocalDbError("Не задан параметр :" + name, SQLITE_RANGE);
        bindValue(p->stmt, pos, prm->value, name);
    }
    return p;
}

std::string LocalDatabase::parameterName(sqlite3_stmt* stmt, int pos, std::string_view sql) {
    // A bare "?" has no name and gives null; "@X" and "$X" do have one but lack the colon, so all
    // three are refused.
    const char* raw = sqlite3_bind_parameter_name(stmt, pos);
    if (!raw || raw[0] != ':')
        throw LocalDbError("В локальном SQL параметры пишутся как :Имя: " + std::string(sql), SQLITE_RANGE);
    return std::string(raw + 1);
}

// The steps all statements but the drops go through. Attaching comes before beginIfPending, which
// would close the door on new tables, and both come before compiling, which needs the schemas in
// place. tables, when given, receives the names that must be attached again before a later run.
std::unique_ptr<LocalDatabase::Prepared> LocalDatabase::prepareUnbound(std::string_view sql, std::vector<std::string>* tables) {
    Rewritten r = rewrite(sql);
    if (r.kind != Rewritten::Plain && r.kind != Rewritten::CreateTable)
        throw LocalDbError("Оператор нельзя выполнить как запрос: " + std::string(sql), SQLITE_MISUSE);
    if (r.kind == Rewritten::CreateTable) attach(r.table, true);
    ensureAttached(r.tables, false);
    beginIfPending();
    auto p = std::make_unique<Prepared>();
    const char* tail = nullptr;
    // Cleared before each compile, so that an earlier refusal does not colour this statement's
    // error.
    refused_ = false;
    int rc = sqlite3_prepare_v2(db_, r.sql.c_str(), static_cast<int>(r.sql.size()), &p->stmt, &tail);
    if (rc != SQLITE_OK && refused_)
        throw LocalDbError("Команда не допускается в локальном SQL: " + std::string(sql), SQLITE_AUTH);
    if (rc != SQLITE_OK) fail("Ошибка в локальном SQL <" + std::string(sql) + ">", rc);
    // SQLite compiles the first statement and points tail at the rest. "DELETE FROM T; " passes; a
    // second statement after the semicolon is refused instead of being silently ignored.
    if (tail && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos)
        throw LocalDbError("Локальный SQL выполняется по одному оператору: " + std::string(sql), SQLITE_MISUSE);
    if (tables) *tables = std::move(r.tables);
    return p;
}

// ---- a statement run many times -------------------------------------------------

LocalDatabase::Repeated::Repeated(LocalDatabase& db, std::string_view sql) : db_(db), sql_(sql) {
    p_ = db_.prepareUnbound(sql_, &tables_);
    const int count = sqlite3_bind_parameter_count(p_->stmt);
    for (int pos = 1; pos <= count; ++pos) names_.push_back(parameterName(p_->stmt, pos, sql_));
}

LocalDatabase::Repeated::~Repeated() = default;

int64_t LocalDatabase::Repeated::run(const std::vector<Value>& values) {
    if (values.size() != names_.size())
        throw LocalDbError("Не заданы параметры локального SQL <" + sql_ + ">", SQLITE_RANGE);
    // The table may have been let go or a transaction begun since the last run.
    db_.ensureAttached(tables_, false);
    db_.beginIfPending();
    ++db_.writes_;
    sqlite3_stmt* st = p_->stmt;
    // SQLite refuses to bind to a statement that is still under way, so the reset comes before the
    // binding.
    sqlite3_reset(st);
    for (size_t i = 0; i < values.size(); ++i) db_.bindValue(st, static_cast<int>(i) + 1, values[i], names_[i]);
    // The result is the growth of the connection's running total, so 120 before and 123 after
    // gives 3. Rows changed by triggers are counted as well.
    const int64_t before = sqlite3_total_changes64(db_.db_);
    int rc;
    // Rows that the statement returns, as with RETURNING, are stepped over; the work is finished
    // only at SQLITE_DONE.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) {
        // Taken before the reset, so that the error raised carries the code of the failed step.
        const int code = sqlite3_extended_errcode(db_.db_);
        sqlite3_reset(st);
        db_.fail("Ошибка выполнения локального SQL <" + sql_ + ">", code);
    }
    // A finished statement is reset at once; left standing it could hold its locks and keep its
    // tables from being detached.
    sqlite3_reset(st);
    return sqlite3_total_changes64(db_.db_) - before;
}

std::unique_ptr<LocalDatabase::Repeated> LocalDatabase::prepareRepeated(std::string_view sql) {
    return std::unique_ptr<Repeated>(new Repeated(*this, sql));
}

int64_t LocalDatabase::run(std::string_view sql, const Params& params) {
    // Counted before the work, so an attempt that fails halfway counts as a possible write too.
    ++writes_;
    Rewritten r = rewrite(sql);
    if (r.kind == Rewritten::DropTable) {
        if (!tableExists(r.table)) {
            if (r.ifExists) return 0;
            throw LocalDbError("Локальная таблица '" + r.table + "' не найдена", SQLITE_NOTFOUND);
        }
        dropTable(r.table);
        return 0;
    }
    if (r.kind == Rewritten::DropIndex) {
        // Without a table name each table is searched in sorted order, and the first one that has
        // the index loses it. Every table looked at gets attached on the way.
        std::vector<std::string> candidates = r.table.empty() ? tableNames() : std::vector<std::string>{canonicalName(r.table)};
        for (auto& t : candidates) {
            attach(t, false);
            Trusted own(*this);
            std::string check = "SELECT 1 FROM " + quoteIdentifier(t) + ".sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE";
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db_, check.c_str(), -1, &st, nullptr);
            sqlite3_bind_text(st, 1, r.index.c_str(), -1, SQLITE_TRANSIENT);
            bool found = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_finalize(st);
            if (!found) continue;
            std::string drop = "DROP INDEX " + quoteIdentifier(t) + "." + quoteIdentifier(r.index);
            // Comes after the attach above, so that in a pending transaction the table joins it
            // and the drop can be rolled back.
            beginIfPending();
            if (sqlite3_exec(db_, drop.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(drop, sqlite3_extended_errcode(db_));
            return 0;
        }
        if (r.ifExists) return 0;
        throw LocalDbError("Индекс '" + r.index + "' не найден", SQLITE_NOTFOUND);
    }
    bool newFile = r.kind == Rewritten::CreateTable && r.createsFile;
    try {
        auto p = prepare(sql, params);
        int64_t before = sqlite3_total_changes64(db_);
        int rc;
        while ((rc = sqlite3_step(p->stmt)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) fail("Ошибка выполнения локального SQL <" + std::string(sql) + ">", sqlite3_extended_errcode(db_));
        return sqlite3_total_changes64(db_) - before;
    } catch (...) {
        if (newFile && txState_ == Tx::None) {
            // A CREATE TABLE that failed leaves no empty file behind.
            try {
                // The compiled statement was already finalized when the try block was left, so it
                // no longer holds the table. The file must be detached before it is removed.
                detach(r.table);
                std::error_code ec;
                fs::remove(tableFile(r.table), ec);
            } catch (...) {
                // The failure of the statement is raised below; a file left behind is only tidying.
            }
        }
        throw;
    }
}

int64_t LocalDatabase::execSql(std::string_view sql, const Params& params) { return run(sql, params); }
int64_t LocalDatabase::execute(const std::string& sql, const Params& params) { return run(sql, params); }

// Gives the first column of the first row, or null when there is no row. The value is converted to
// the column's declared type, so a DATE column, kept as text, is converted as a date. Remaining
// rows are not read.
Value LocalDatabase::selectValue(std::string_view sql, const Params& params) {
    auto p = prepare(sql, params);
    int rc = sqlite3_step(p->stmt);
    if (rc == SQLITE_DONE) return Value::null();
    if (rc != SQLITE_ROW) fail("Ошибка выполнения локального SQL <" + std::string(sql) + ">", sqlite3_extended_errcode(db_));
    FieldDef d = columnDef(p->stmt, 0, true);
    return convertValue(rawValue(p->stmt, 0), d.type, d.name);
}

// ---- transactions ------------------------------------------------------------------

void LocalDatabase::startTransaction(const std::vector<std::string>& tables) {
    if (inTransaction()) throw LocalDbError("Транзакция локальных таблиц уже начата", SQLITE_MISUSE);
    std::vector<std::string> names;
    // All names are resolved first, so a missing table raises before any state has changed. After
    // that the tables are attached, while attaching is still allowed.
    for (auto& t : tables) names.push_back(canonicalName(t));
    ensureAttached(names, false);
    txState_ = Tx::Pending;
}

void LocalDatabase::commit() {
    // When COMMIT fails, for instance because a file is locked, the state stays Active and the
    // caller can commit again or roll back.
    if (txState_ == Tx::Active && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("COMMIT", sqlite3_extended_errcode(db_));
    txState_ = Tx::None;
}

void LocalDatabase::rollback() {
    // Rows seen inside the transaction change back, so a rollback counts as a write as well.
    ++writes_;
    // The result is not looked at: after some errors SQLite has already rolled back by itself, and
    // a second ROLLBACK then fails harmlessly.
    if (txState_ == Tx::Active) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    txState_ = Tx::None;
}

// ---- cursors and applying ---------------------------------------------------------------

namespace {

class LocalCursor : public RowCursor {
public:
    LocalCursor(std::unique_ptr<LocalDatabase::Prepared> p, sqlite3* db) : p_(std::move(p)), db_(db) {
        // The first row is fetched in advance, because columns without a declared type take theirs
        // from it. pending_ marks that this row has not been handed out yet.
        int rc = sqlite3_step(p_->stmt);
        if (rc == SQLITE_ROW) pending_ = true;
        else if (rc != SQLITE_DONE) throw LocalDbError(std::string("Ошибка чтения локальной таблицы: ") + sqlite3_errmsg(db_), rc);
        int n = sqlite3_column_count(p_->stmt);
        for (int i = 0; i < n; ++i) cols_.push_back(columnDef(p_->stmt, i, pending_));
        // Done after the columns are described, which needs the statement. With no rows it is
        // finalized at once, so the table is free to be detached.
        if (!pending_) p_.reset();
    }
    const std::vector<FieldDef>& columns() const override { return cols_; }
    bool fetch(std::vector<Value>& row) override {
        if (!p_) return false;
        // The first call gives the row the constructor stepped to; each later call steps first. At
        // the end the statement is dropped, and further calls return false without touching
        // SQLite.
        if (!pending_) {
            int rc = sqlite3_step(p_->stmt);
            if (rc == SQLITE_DONE) {
                p_.reset();
                return false;
            }
            if (rc != SQLITE_ROW) throw LocalDbError(std::string("Ошибка чтения локальной таблицы: ") + sqlite3_errmsg(db_), rc);
        }
        pending_ = false;
        row.resize(cols_.size());
        for (size_t i = 0; i < cols_.size(); ++i)
            row[i] = convertValue(rawValue(p_->stmt, static_cast<int>(i)), cols_[i].type, cols_[i].name);
        return true;
    }

private:
    std::unique_ptr<LocalDatabase::Prepared> p_;
    sqlite3* db_;
    std::vector<FieldDef> cols_;
    bool pending_ = false;
};

class LocalApplyScope : public ApplyScope {
public:
    // Opens a transaction of its own only when none is under way. Inside an outer one, commit and
    // destruction do nothing, and the outer one's owner decides about the changes.
    explicit LocalApplyScope(LocalDatabase& db) : db_(db), own_(!db.inTransaction()) {
        if (own_) db_.startTransaction();
    }
    ~LocalApplyScope() override {
        // After a successful commit no transaction is left, so this takes back only work that was
        // not committed.
        if (own_ && db_.inTransaction()) db_.rollback();
    }
    int64_t execute(const std::string& sql, const Params& params) override { return db_.execute(sql, params); }
    void commit() override {
        if (own_) db_.commit();
    }

private:
    LocalDatabase& db_;
    bool own_;
};

} // namespace

std::unique_ptr<RowCursor> LocalDatabase::openCursor(const std::string& sql, const Params& params) {
    auto p = prepare(sql, params);
    // A statement such as INSERT ... RETURNING can be opened as a cursor and still writes.
    if (!sqlite3_stmt_readonly(p->stmt)) ++writes_;
    return std::make_unique<LocalCursor>(std::move(p), db_);
}

LocalDatabase::FileVersion LocalDatabase::fileVersion(std::string_view name) {
    const std::string t = canonicalName(name);
    attach(t, false);
    Trusted own(*this);
    // data_version changes when another connection commits to the file; commits of this connection
    // do not move it.
    const std::string sql = "PRAGMA " + quoteIdentifier(t) + ".data_version";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(sql, sqlite3_errcode(db_));
    FileVersion v;
    // SQLite's number can be compared only within one attaching. A table let go and attached again
    // may show the same data value, but the new attachment number makes the versions differ.
    v.attached = attachedAs_[t];
    if (sqlite3_step(st) == SQLITE_ROW) v.data = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

std::unique_ptr<ApplyScope> LocalDatabase::beginApply() { return std::make_unique<LocalApplyScope>(*this); }

std::vector<FieldDef> LocalDatabase::tableFields(std::string_view name) {
    std::string t = canonicalName(name);
    attach(t, false);
    Trusted own(*this);
    std::vector<FieldDef> out;
    std::string sql = "PRAGMA " + quoteIdentifier(t) + ".table_info(" + quoteIdentifier(t) + ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(sql, sqlite3_errcode(db_));
    while (sqlite3_step(st) == SQLITE_ROW) {
        FieldDef d;
        // Columns of table_info used here: 1 is the name, 2 the declared type, 3 the NOT NULL
        // mark.
        d.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const unsigned char* decl = sqlite3_column_text(st, 2);
        d.type = typeOfDecl(decl ? reinterpret_cast<const char*>(decl) : "", d.size);
        // No row is at hand to judge by, so an unrecognised type is taken as String, as columnDef
        // does for an empty result.
        if (d.type == FieldType::Unknown) d.type = FieldType::String;
        d.required = sqlite3_column_int(st, 3) != 0;
        out.push_back(d);
    }
    sqlite3_finalize(st);
    return out;
}

std::string LocalDatabase::primaryKey(std::string_view name) {
    std::string t = canonicalName(name);
    attach(t, false);
    Trusted own(*this);
    std::vector<std::pair<int, std::string>> pk;
    std::string sql = "PRAGMA " + quoteIdentifier(t) + ".table_info(" + quoteIdentifier(t) + ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(sql, sqlite3_errcode(db_));
    while (sqlite3_step(st) == SQLITE_ROW)
        if (int k = sqlite3_column_int(st, 5); k > 0) pk.emplace_back(k, reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    std::sort(pk.begin(), pk.end());
    std::string out;
    for (auto& [k, n] : pk) out += (out.empty() ? "" : ";") + n;
    return out;
}

// One letter per column, in table order, telling how SQLite converts what is stored there;
// readBackOf takes these letters. The order of the tests matters: "FLOATING POINT" contains INT
// and is therefore 'I', while DATE matches nothing and is 'N'.
std::vector<char> LocalDatabase::columnAffinities(std::string_view name) {
    std::string t = canonicalName(name);
    attach(t, false);
    Trusted own(*this);
    std::vector<char> out;
    std::string sql = "PRAGMA " + quoteIdentifier(t) + ".table_info(" + quoteIdentifier(t) + ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(sql, sqlite3_errcode(db_));
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* decl = sqlite3_column_text(st, 2);
        const std::string u = upperText(decl ? reinterpret_cast<const char*>(decl) : "");
        auto has = [&](const char* w) { return u.find(w) != std::string::npos; };
        // The engine's rules, in its order.
        out.push_back(has("INT")                                ? 'I'
                      : has("CHAR") || has("CLOB") || has("TEXT") ? 'T'
                      : u.empty() || has("BLOB")                  ? 'B'
                      : has("REAL") || has("FLOA") || has("DOUB") ? 'R'
                                                                  : 'N');
    }
    sqlite3_finalize(st);
    return out;
}

// Predicts what a value will look like when read back from a column of the given affinity, without
// asking the database. An empty result means the outcome is not certain and the row has to be
// read.
std::optional<Value> LocalDatabase::readBackOf(Value written, char affinity) {
    Value v = storedValue(std::move(written));
    const bool numeric = affinity == 'I' || affinity == 'N' || affinity == 'R';
    switch (v.kind()) {
        case Value::Kind::Null: return Value::null();
        case Value::Kind::Blob: return v;
        case Value::Kind::Bool:
        case Value::Kind::Int: {
            // A number in a text column becomes text in SQLite's own formatting, which is not
            // imitated here.
            if (affinity == 'T') return std::nullopt;
            const int64_t i = v.is<bool>() ? (v.get<bool>() ? 1 : 0) : v.get<int64_t>();
            return affinity == 'R' ? Value(static_cast<double>(i)) : Value(static_cast<long long>(i));
        }
        case Value::Kind::Float:
        case Value::Kind::Money: {
            const double d = v.is<double>() ? v.get<double>() : static_cast<double>(v.get<Currency>().raw()) / 10000.0;
            // NaN is not predicted either, as SQLite stores it as NULL.
            if (affinity == 'T' || std::isnan(d)) return std::nullopt;
            if (affinity == 'B') return Value(d);
            if (affinity == 'R') return d == 0 && std::signbit(d) ? std::nullopt : std::optional<Value>(Value(d));
            // A real the engine keeps as an integer without loss.
            constexpr double kExact = 2251799813685248.0;  // 2^51
            if (d == 0) return Value(0LL);
            // In a column of affinity N or I, 3.0 comes back as the integer 3 while 3.5 stays a
            // real. Whole numbers from 2^51 up stay real as well.
            if (d > -kExact && d < kExact && d == std::trunc(d)) return Value(static_cast<long long>(d));
            return Value(d);
        }
        case Value::Kind::Text: {
            const std::string& t = v.get<std::string>();
            // A text that may read as a number is stored as one.
            if (numeric && !t.empty() && t.find_first_not_of(" \t\n\r\f\v+-.0123456789eE") == std::string::npos)
                return std::nullopt;
            return v;
        }
        case Value::Kind::Date:
            // Uses the same forms as bindValue. "2024-03-05" is not a well-formed number, so it
            // stays text even in a numeric column.
            return Value(v.datePart() == DatePart::Date   ? isoDate(v.asDateTime())
                         : v.datePart() == DatePart::Time ? isoTime(v.asDateTime())
                                                          : isoStamp(v.asDateTime()));
        default: return std::nullopt;
    }
}

int64_t LocalDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

std::vector<IndexDef> LocalDatabase::tableIndexes(std::string_view name) {
    std::string t = canonicalName(name);
    attach(t, false);
    Trusted own(*this);
    std::vector<IndexDef> out;
    std::string pk = primaryKey(t);
    // The key comes from the columns, not from the index list, because an INTEGER PRIMARY KEY has
    // no index of its own. The index that other keys do have is skipped below, so the key appears
    // once.
    if (!pk.empty()) out.push_back({"PRIMARY", pk, true, true});
    std::string sql = "PRAGMA " + quoteIdentifier(t) + ".index_list(" + quoteIdentifier(t) + ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(sql, sqlite3_errcode(db_));
    std::vector<IndexDef> found;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string origin = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        if (origin == "pk") continue;
        found.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "", sqlite3_column_int(st, 2) != 0, false});
    }
    sqlite3_finalize(st);
    for (auto& d : found) {
        std::string q = "PRAGMA " + quoteIdentifier(t) + ".index_xinfo(" + quoteIdentifier(d.name) + ")";
        if (sqlite3_prepare_v2(db_, q.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(q, sqlite3_errcode(db_));
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Column 5 is 0 for the extra columns SQLite adds to find the row, and column 2 is
            // null for an expression. Only named key columns go into fields, as in "A;B DESC".
            if (sqlite3_column_int(st, 5) == 0 || sqlite3_column_type(st, 2) == SQLITE_NULL) continue;  // not a key column
            if (!d.fields.empty()) d.fields += ";";
            d.fields += reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            if (sqlite3_column_int(st, 3)) d.fields += " DESC";
        }
        sqlite3_finalize(st);
        out.push_back(d);
    }
    // SQLite lists the newest index first. With X created before Y, out holds PRIMARY, Y, X, and
    // turning round all but the key gives PRIMARY, X, Y.
    std::reverse(out.begin() + (pk.empty() ? 0 : 1), out.end());  // creation order
    return out;
}

std::vector<std::string> LocalDatabase::tableColumns(const std::string& table) {
    std::vector<std::string> out;
    // An unknown table gives an empty list here, whereas tableFields would raise.
    if (!tableExists(table)) return out;
    for (auto& f : tableFields(table)) out.push_back(f.name);
    return out;
}

std::string LocalDatabase::sqlIdentifier(const std::string& name) const { return quoteIdentifier(name); }

bool LocalDatabase::isLockConflict(const std::exception& e) const {
    // Exceptions of other kinds give a null pointer and count as no conflict. Both a busy SQLite
    // file and a refused lockTable are recognised.
    auto* l = dynamic_cast<const LocalDbError*>(&e);
    return l && l->isBusy();
}

} // namespace qx::db
