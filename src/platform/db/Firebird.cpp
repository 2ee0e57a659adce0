#include "platform/db/Firebird.h"

#include "platform/value/FieldText.h"
#include "platform/db/Services.h"

#include "platform/db/SqlText.h"
#include "platform/os/Folders.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <langinfo.h>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Firebird;

namespace qx::db {

namespace {

// Days from 17.11.1858 (the engine's day 0) to 30.12.1899 (ours).
constexpr int32_t kEngineDayShift = 15018;

// The embedded engine keeps its lock files in one folder per computer,
// created by whoever starts first and closed to everybody else. Unless
// FIREBIRD_LOCK names one, each user gets a private folder of its own; the
// engine reads the variable when it first starts, so this runs before any
// other call into the client library.
void useUsersOwnLockFolder() {
    if (const char* set = std::getenv("FIREBIRD_LOCK"); set && *set) return;
    try {
        ::setenv("FIREBIRD_LOCK", qx::os::privateRuntimeFolder("firebird").c_str(), 0);
    } catch (const std::exception&) {
        // Without a private folder the engine's own default applies.
    }
}

// Whether a file or folder of the engine's root may be trusted: the engine
// loads modules and reads its configuration from there, so it must belong
// to this user or to the system and be writable by nobody else.
bool ownedSafely(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The engine's root: unless FIREBIRD names one, the program's own, a folder
// "firebird" beside the executable, in the installed program's own files
// (<prefix>/lib/quaxel/firebird for <prefix>/bin/quaxel) or up to three
// folders above the executable (in a build the programs and the test
// programs sit a few folders below it). It is the installed engine with our
// configuration and the folder of our server-side module. The engine reads
// the variable when it first starts. A root that others could change is
// refused rather than used.
void useProgramsOwnRoot() {
    if (const char* set = std::getenv("FIREBIRD"); set && *set) return;
    namespace fs = std::filesystem;
    const std::string exe = qx::os::executablePath();
    if (exe.empty()) return;
    std::vector<fs::path> roots;
    fs::path folder = fs::path(exe).parent_path();
    roots.push_back(folder / "firebird");
    if (const std::string installed = qx::os::installedFilesFolder(exe); !installed.empty())
        roots.push_back(fs::path(installed) / "firebird");
    for (int up = 1; up <= 3 && folder != folder.parent_path(); ++up) {
        folder = folder.parent_path();
        roots.push_back(folder / "firebird");
    }
    std::error_code ec;
    for (const fs::path& root : roots) {
        if (!fs::exists(root / "plugins.conf", ec)) continue;
        for (const fs::path& part : {root, root / "plugins.conf", root / "firebird.conf", root / "udr"}) {
            if (fs::exists(part, ec) && !ownedSafely(part))
                throw std::runtime_error("Папка ядра базы данных " + root.string() +
                                         " может быть изменена другими пользователями (" + part.string() +
                                         "): ядро из нее не запускается");
        }
        ::setenv("FIREBIRD", root.c_str(), 0);
        return;
    }
}

bool utf8CharacterLocale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The engine converts file names through the C library's character-type
// locale, and a process starts in the "C" locale, in which no Cyrillic
// letter converts. The program's text is UTF-8 throughout, so that locale
// becomes UTF-8: the user's own when it is, else C.UTF-8.
void useUtf8FileNames() {
    if (utf8CharacterLocale()) return;
    if (std::setlocale(LC_CTYPE, "") && utf8CharacterLocale()) return;
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

// ---- the engine's search for ICU
//
// At its first attachment the engine, and again its module of character
// sets, looks for the ICU libraries by guessing their names: version 5.2
// first, then every version from 4.19 down to 4.0, 5.19 down to 5.0 and on
// up to the installed one, each in three spellings ("libicuuc.so.4",
// "libicuuc.so.4_19", "libicuuc.so.419") and each asked of the loader twice:
// some 930 dlopen calls, each searching the loader's folders in vain (3,800
// failed opens, a tenth of a start). Whether the loader would find such a
// name is known beforehand from its folders and its cache, read once: a name
// of an ICU library that none of them holds is answered "not found" here
// without a search, which is the loader's own answer; every other name goes
// to the loader as it came. This holds while no loaded object has a search
// path of its own (the loader would search that too, for its calls); with
// one, every name goes to the loader.
struct IcuLibraries {
    bool known = false;             // the loader's folders and cache were read
    std::set<std::string> present;  // names of ICU libraries in them
};

std::atomic<std::size_t> icuNamesAnswered{0};

bool isIcuLibraryName(const char* file) {
    return file && std::strncmp(file, "libicu", 6) == 0 && !std::strchr(file, '/') && std::strstr(file, ".so");
}

// The ICU libraries' names in a folder, and in the subfolders the loader
// looks into first (the CPU levels of glibc-hwcaps, the older tls and
// platform folders), up to three levels down.
void icuNamesIn(const std::string& folder, int depth, std::set<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> subfolders;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name.rfind("libicu", 0) == 0) names.emplace(name);
        else if (depth > 0 && (e->d_type == DT_DIR || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) &&
                 (name == "glibc-hwcaps" || name == "tls" || name.rfind("x86", 0) == 0 || name == "haswell" ||
                  name == "xeon_phi" || name == "avx512_1" || folder.ends_with("/glibc-hwcaps") ||
                  folder.ends_with("/tls")))
            subfolders.emplace_back(folder + "/" + std::string(name));
    }
    ::closedir(dir);
    for (const std::string& sub : subfolders) icuNamesIn(sub, depth - 1, names);
}

// The ICU names of the loader's cache (/etc/ld.so.cache, the format of
// "glibc-ld.so.cache1.1": a header, 24-byte entries with the offsets of
// their name and path, the strings). False when it cannot be read as such.
bool icuNamesInCache(std::set<std::string>& names) {
    const int fd = ::open("/etc/ld.so.cache", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0 && st.st_size > 0;
    void* map = sized ? ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED) return false;
    const auto* bytes = static_cast<const char*>(map);
    const size_t size = static_cast<size_t>(st.st_size);
    constexpr std::string_view kMagic = "glibc-ld.so.cache1.1";
    constexpr size_t kHeader = 48, kEntry = 24;
    bool ok = size >= kHeader && std::string_view(bytes, kMagic.size()) == kMagic;
    if (ok) {
        uint32_t count = 0;
        std::memcpy(&count, bytes + 20, sizeof count);
        ok = count <= (size - kHeader) / kEntry;
        for (uint32_t i = 0; ok && i < count; ++i) {
            uint32_t key = 0;
            std::memcpy(&key, bytes + kHeader + i * kEntry + 4, sizeof key);
            const void* end = key < size ? std::memchr(bytes + key, '\0', size - key) : nullptr;
            ok = end != nullptr;
            if (ok && std::strncmp(bytes + key, "libicu", 6) == 0) names.emplace(bytes + key);
        }
    }
    ::munmap(map, size);
    return ok;
}

// What the loaded objects add to the loader's answer: the names they were
// loaded by (a name asked for again is found among them) and whether one
// of them searches folders of its own (or no default one). Read again only
// when objects were loaded or unloaded since.
struct LoadedObjects {
    unsigned long long adds = 0, subs = 0;
    bool read = false;
    bool first = true;  // the walk is at its first object
    bool searchPathOfTheirOwn = false;
    std::set<std::string> names;
};

int readLoadedObject(dl_phdr_info* info, size_t, void* data) {
    auto& o = *static_cast<LoadedObjects*>(data);
    if (o.first) {
        if (o.read && info->dlpi_adds == o.adds && info->dlpi_subs == o.subs) return 1;  // as it was
        o = LoadedObjects{};
        o.first = false;
        o.adds = info->dlpi_adds;
        o.subs = info->dlpi_subs;
    }
    if (const char* name = info->dlpi_name; name && *name) {
        const char* slash = std::strrchr(name, '/');
        o.names.emplace(slash ? slash + 1 : name);
    }
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
        for (const auto* d = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
             d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_RPATH || d->d_tag == DT_RUNPATH ||
                (d->d_tag == DT_FLAGS_1 && (d->d_un.d_val & DF_1_NODEFLIB)))
                o.searchPathOfTheirOwn = true;
    }
    return 0;
}

const IcuLibraries& icuLibraries() {
    static const IcuLibraries libraries = [] {
        IcuLibraries l;
        // The folders the loader searches for a name without a slash, as it
        // took them when the program started (LD_LIBRARY_PATH, the system's).
        void* self = ::dlopen(nullptr, RTLD_LAZY);
        Dl_serinfo size{};
        if (!self || ::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0 || size.dls_size < sizeof(Dl_serinfo)) return l;
        std::vector<::max_align_t> room(size.dls_size / sizeof(::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(room.data());
        *info = size;
        if (::dlinfo(self, RTLD_DI_SERINFO, info) != 0) return l;
        for (unsigned i = 0; i < info->dls_cnt; ++i) icuNamesIn(info->dls_serpath[i].dls_name, 3, l.present);
        l.known = icuNamesInCache(l.present);
        return l;
    }();
    return libraries;
}

// Whether the loader, asked for `file`, would search in vain: an ICU
// library's name that none of its folders or cache entries holds and no
// loaded object was loaded by, while no loaded object searches folders of
// its own.
bool icuLibraryAbsent(const char* file) {
    if (!isIcuLibraryName(file)) return false;
    const IcuLibraries& l = icuLibraries();
    if (!l.known || l.present.count(file)) return false;
    static std::mutex lock;
    static LoadedObjects loaded;
    std::lock_guard guard(lock);
    // The first object tells whether any was loaded or unloaded since: then all are read.
    loaded.first = true;
    if (::dl_iterate_phdr(readLoadedObject, &loaded) == 0) loaded.read = true;
    loaded.first = true;
    if (loaded.searchPathOfTheirOwn || loaded.names.count(file)) return false;
    ++icuNamesAnswered;
    return true;
}

using DlopenFn = void* (*)(const char*, int);

DlopenFn loaderDlopen() {
    static const DlopenFn real = reinterpret_cast<DlopenFn>(::dlsym(RTLD_NEXT, "dlopen"));
    return real;
}

std::atomic<bool> engineStarted{false};
std::atomic<bool> attachmentLost{false};
std::atomic<bool> serviceRanHere{false};

IMaster* master() {
    static IMaster* m = [] {
        useUtf8FileNames();
        useUsersOwnLockFolder();
        useProgramsOwnRoot();
        engineStarted = true;
        return fb_get_master_interface();
    }();
    return m;
}

// A status object per call site; its errors become a DbError.
class Status {
public:
    Status() : status_(master()->getStatus()), wrapper_(status_) {}
    ~Status() { status_->dispose(); }
    CheckStatusWrapper* operator&() { return &wrapper_; }
    CheckStatusWrapper* get() { return &wrapper_; }

    bool failed() const { return (wrapper_.getState() & IStatus::STATE_ERRORS) != 0; }

    void check(const char* what = nullptr) {
        if (failed()) raise(what);
    }

    [[noreturn]] void raise(const char* what = nullptr) {
        char buf[2048];
        master()->getUtilInterface()->formatStatus(buf, sizeof buf, &wrapper_);
        std::string text = buf;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        if (what && text.empty()) text = what;

        std::vector<intptr_t> codes;
        const intptr_t* v = wrapper_.getErrors();
        ISC_STATUS_ARRAY legacy{};
        int k = 0;
        for (const intptr_t* p = v; *p != isc_arg_end;) {
            const intptr_t kind = *p++;
            const intptr_t arg = *p++;
            if (k < ISC_STATUS_LENGTH - 3) {
                legacy[k++] = kind;
                legacy[k++] = arg;
            }
            if (kind == isc_arg_gds) codes.push_back(arg);
            else if (kind == isc_arg_cstring) {
                p++;  // a counted string takes one more cell
            }
        }
        legacy[k] = isc_arg_end;
        const int sqlCode = static_cast<int>(isc_sqlcode(legacy));
        wrapper_.init();
        DbError error(text, std::move(codes), sqlCode);
        if (error.isLostConnection()) attachmentLost = true;
        throw error;
    }

private:
    IStatus* status_;
    CheckStatusWrapper wrapper_;
};

IXpbBuilder* makeDpb(Status& st, const ConnectParams& p) {
    IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    if (!p.user.empty()) dpb->insertString(&st, isc_dpb_user_name, p.user.c_str());
    if (!p.password.empty()) dpb->insertString(&st, isc_dpb_password, p.password.c_str());
    if (!p.role.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, p.role.c_str());
    // File names (and every other text of the block) are UTF-8, so a
    // database in a folder with Cyrillic letters is found.
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    dpb->insertString(&st, isc_dpb_lc_ctype, p.charset.c_str());
    dpb->insertInt(&st, isc_dpb_sql_dialect, p.dialect);
    st.check();
    return dpb;
}

ColumnType columnType(unsigned type, int subType, int scale) {
    switch (type & ~1u) {
        case SQL_SHORT: return scale < 0 ? ColumnType::Numeric : ColumnType::SmallInt;
        case SQL_LONG: return scale < 0 ? ColumnType::Numeric : ColumnType::Integer;
        case SQL_INT64: return scale < 0 ? ColumnType::Numeric : ColumnType::BigInt;
        case SQL_FLOAT: return ColumnType::Float;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return scale < 0 ? ColumnType::Numeric : ColumnType::Double;
        case SQL_TYPE_DATE: return ColumnType::Date;
        case SQL_TYPE_TIME: return ColumnType::Time;
        case SQL_TIMESTAMP: return ColumnType::TimeStamp;
        case SQL_TEXT: return ColumnType::Char;
        case SQL_VARYING: return ColumnType::VarChar;
        case SQL_BLOB: return subType == 1 ? ColumnType::TextBlob : ColumnType::Blob;
        case SQL_BOOLEAN: return ColumnType::Boolean;
        case SQL_NULL: return ColumnType::Null;
        default: return ColumnType::Unknown;
    }
}

unsigned bytesPerChar(unsigned charSet) {
    switch (charSet) {
        case 0: case 1: case 2: return 1;  // NONE, OCTETS, ASCII
        case 3: return 3;                  // UNICODE_FSS
        case 4: return 4;                  // UTF8
        default: return 1;
    }
}

// Where and how one column stands in a fetched message: read from the
// message's description once per statement, not once per value.
struct ColumnSlot {
    unsigned offset = 0, nullOffset = 0, type = 0, length = 0, charSet = 0;
    int scale = 0, subType = 0;
};

std::vector<ColumnSlot> columnSlots(Status& st, IMessageMetadata* meta) {
    std::vector<ColumnSlot> slots;
    const unsigned n = meta->getCount(&st);
    st.check();
    for (unsigned i = 0; i < n; ++i) {
        ColumnSlot c;
        c.nullOffset = meta->getNullOffset(&st, i);
        c.offset = meta->getOffset(&st, i);
        c.type = meta->getType(&st, i) & ~1u;
        c.scale = meta->getScale(&st, i);
        c.length = meta->getLength(&st, i);
        c.charSet = meta->getCharSet(&st, i);
        c.subType = meta->getSubType(&st, i);
        st.check();
        slots.push_back(c);
    }
    return slots;
}

// The columns as the program sees them; their types come from the slots
// already read from the same description.
std::vector<ColumnInfo> describe(Status& st, IMessageMetadata* meta, const std::vector<ColumnSlot>& slots) {
    std::vector<ColumnInfo> cols;
    for (unsigned i = 0; i < slots.size(); ++i) {
        const ColumnSlot& slot = slots[i];
        ColumnInfo c;
        c.name = meta->getAlias(&st, i);
        c.field = meta->getField(&st, i);
        c.relation = meta->getRelation(&st, i);
        c.nullable = meta->isNullable(&st, i);
        st.check();
        c.type = columnType(slot.type, slot.subType, slot.scale);
        c.scale = -slot.scale;
        c.size = (slot.type == SQL_TEXT || slot.type == SQL_VARYING) ? slot.length / bytesPerChar(slot.charSet) : slot.length;
        if (c.name.empty()) c.name = c.field;
        cols.push_back(std::move(c));
    }
    return cols;
}

std::string readBlob(Status& st, IAttachment* att, ITransaction* tra, const ISC_QUAD& id) {
    ISC_QUAD bid = id;
    IBlob* blob = att->openBlob(&st, tra, &bid, 0, nullptr);
    st.check();
    std::string out;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof buf, buf, &got);
        if (st.failed()) {
            blob->release();
            st.raise();
        }
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) out.append(buf, got);
        else break;
    }
    blob->close(&st);
    st.check();
    return out;
}

ISC_QUAD writeBlob(Status& st, IAttachment* att, ITransaction* tra, std::string_view data) {
    ISC_QUAD id{};
    IBlob* blob = att->createBlob(&st, tra, &id, 0, nullptr);
    st.check();
    size_t pos = 0;
    while (pos < data.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(data.size() - pos, 32768));
        blob->putSegment(&st, chunk, data.data() + pos);
        if (st.failed()) {
            Status st2;
            blob->cancel(&st2);
            if (st2.failed()) blob->release();
            st.raise();
        }
        pos += chunk;
    }
    blob->close(&st);
    st.check();
    return id;
}

int64_t pow10i(int n) {
    int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Reads one column of a fetched message.
Value readColumn(Status& st, const ColumnSlot& slot, const unsigned char* buf, IAttachment* att, ITransaction* tra) {
    if (*reinterpret_cast<const short*>(buf + slot.nullOffset)) return Value::null();
    const unsigned off = slot.offset;
    const unsigned type = slot.type;
    const int scale = slot.scale;
    const unsigned len = slot.length;
    const unsigned cs = slot.charSet;
    const int sub = slot.subType;
    const unsigned char* p = buf + off;
    auto intValue = [&](int64_t v) -> Value {
        if (scale < 0) return Value(moneyOfScaled(v, -scale));
        return Value(v);
    };
    switch (type) {
        case SQL_SHORT: { int16_t v; std::memcpy(&v, p, 2); return intValue(v); }
        case SQL_LONG: { int32_t v; std::memcpy(&v, p, 4); return intValue(v); }
        case SQL_INT64: { int64_t v; std::memcpy(&v, p, 8); return intValue(v); }
        case SQL_FLOAT: { float v; std::memcpy(&v, p, 4); return Value(static_cast<double>(v)); }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, p, 8);
            // Dialect 1 keeps NUMERIC(15,2) and the like as a double: give back
            // the exact decimal that was stored.
            if (scale < 0) return Value(moneyOfScaled(std::llround(v * static_cast<double>(pow10i(-scale))), -scale));
            return Value(v);
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, sizeof d);
            return Value::date(TDateTime(static_cast<int32_t>(d) - kEngineDayShift), DatePart::Date);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, sizeof t);
            return Value::date(fromDayTicks(0, t), DatePart::Time);
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            return Value(fromDayTicks(static_cast<int32_t>(ts.timestamp_date) - kEngineDayShift, ts.timestamp_time));
        }
        case SQL_TEXT: {
            std::string s(reinterpret_cast<const char*>(p), len);
            if (cs != 1) {
                const size_t e = s.find_last_not_of(' ');
                s.erase(e == std::string::npos ? 0 : e + 1);
            }
            return Value(std::move(s));
        }
        case SQL_VARYING: {
            uint16_t n;
            std::memcpy(&n, p, 2);
            return Value(std::string(reinterpret_cast<const char*>(p + 2), n));
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            std::string data = readBlob(st, att, tra, id);
            if (sub == 1) return Value(std::move(data));
            return Value(Blob{std::move(data)});
        }
        case SQL_BOOLEAN: return Value(*p != 0);
        case SQL_NULL: return Value::null();
        default: throw DbError("unsupported column type " + std::to_string(type));
    }
}

// Where a parameter's value goes in the input message.
struct ParamSlot {
    unsigned type = SQL_VARYING;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
};

} // namespace

namespace {
std::atomic<uint64_t> schemaGenerationCounter{0};
void bumpSchemaGeneration() { schemaGenerationCounter.fetch_add(1, std::memory_order_relaxed); }
} // namespace

uint64_t Attachment::schemaGeneration() { return schemaGenerationCounter.load(std::memory_order_relaxed); }

// A table's two counts: its last change of any kind, and its last one that
// may have altered or removed rows that were there.
struct TableRowsCounts {
    std::atomic<uint64_t> changed{0}, rewritten{0};
};

namespace {

// The changes of rows, counted per table: each change takes the next number
// of one sequence, kept by the table it names (or by all tables at once).
std::atomic<uint64_t> rowsSequence{0};
std::atomic<uint64_t> anyRowsAt{0};
std::mutex rowsMutex;

std::map<std::string, std::unique_ptr<TableRowsCounts>, std::less<>>& rowsAt() {
    static std::map<std::string, std::unique_ptr<TableRowsCounts>, std::less<>> all;
    return all;
}

// The counters of one table, made on first use; nullptr stands for every table.
TableRowsCounts* rowsCounter(const std::string& Table) {
    if (Table.empty()) return nullptr;
    const std::lock_guard<std::mutex> lock(rowsMutex);
    auto& c = rowsAt()[Table];
    if (!c) c = std::make_unique<TableRowsCounts>();
    return c.get();
}

// Added: the change only added rows (an INSERT), the others are as they were.
void rowsChanged(TableRowsCounts* Table, bool Added = false) {
    const uint64_t at = rowsSequence.fetch_add(1, std::memory_order_relaxed) + 1;
    if (!Table) {
        anyRowsAt.store(at, std::memory_order_relaxed);
        return;
    }
    Table->changed.store(at, std::memory_order_relaxed);
    if (!Added) Table->rewritten.store(at, std::memory_order_relaxed);
}

// The words of a statement's text, upper-cased, split at spaces and
// parentheses; a quoted name keeps its letters (without its quotes).
std::vector<std::string> firstWords(std::string_view Sql, size_t Count) {
    std::vector<std::string> out;
    size_t i = 0;
    while (out.size() < Count && i < Sql.size()) {
        const unsigned char c = static_cast<unsigned char>(Sql[i]);
        if (std::isspace(c) || c == '(' || c == ')') {
            ++i;
            continue;
        }
        std::string w;
        if (c == '"') {
            const size_t end = Sql.find('"', i + 1);
            if (end == std::string_view::npos) break;
            w = "\"" + std::string(Sql.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            while (i < Sql.size() && !std::isspace(static_cast<unsigned char>(Sql[i])) && Sql[i] != '(' && Sql[i] != ')')
                w += static_cast<char>(std::toupper(static_cast<unsigned char>(Sql[i++])));
        }
        out.push_back(std::move(w));
    }
    return out;
}

enum class RowsChange { None, Added, Table, Any };

// What a statement may change, by its leading words: the table it names
// (Table set; Added when it only adds rows to it), nothing, or anything.
RowsChange changedRows(std::string_view Sql, std::string& Table) {
    Table.clear();
    const std::vector<std::string> w = firstWords(Sql, 5);
    if (w.empty()) return RowsChange::None;
    auto name = [&](size_t At) {
        if (At >= w.size() || w[At].empty()) return RowsChange::Any;
        // A quoted name is the catalogue's as it stands; a plain one is upper-cased.
        Table = w[At][0] == '"' ? w[At].substr(1) : w[At];
        return Table.empty() ? RowsChange::Any : RowsChange::Table;
    };
    if (w[0] == "SELECT" || w[0] == "WITH") return RowsChange::None;
    // Objects that hold no rows and change none: generators, indexes, exceptions.
    if ((w[0] == "CREATE" || w[0] == "ALTER" || w[0] == "SET" || w[0] == "RECREATE") && w.size() > 1 &&
        (w[1] == "GENERATOR" || w[1] == "SEQUENCE" || w[1] == "INDEX" || w[1] == "EXCEPTION" ||
         (w[1] == "UNIQUE" && w.size() > 2 && w[2] == "INDEX") ||
         ((w[1] == "ASC" || w[1] == "ASCENDING" || w[1] == "DESC" || w[1] == "DESCENDING") && w.size() > 2 &&
          w[2] == "INDEX")))
        return RowsChange::None;
    if (w[0] == "SAVEPOINT" || w[0] == "RELEASE" || w[0] == "COMMIT" || w[0] == "SET") return RowsChange::None;
    if (w[0] == "INSERT" && w.size() > 1 && w[1] == "INTO") {
        const RowsChange r = name(2);
        return r == RowsChange::Table ? RowsChange::Added : r;
    }
    if (w[0] == "DELETE" && w.size() > 1 && w[1] == "FROM") return name(2);
    if (w[0] == "MERGE" && w.size() > 1 && w[1] == "INTO") return name(2);
    if (w[0] == "UPDATE" && w.size() > 3 && w[1] == "OR" && w[2] == "INSERT" && w[3] == "INTO") return name(4);
    if (w[0] == "UPDATE" && w.size() > 1 && w[1] != "OR") return name(1);
    return RowsChange::Any;
}

} // namespace

RowsCount::RowsCount(std::string_view Table) : counter_(rowsCounter(std::string(Table))) {}

uint64_t Attachment::rowsGeneration(const RowsCount& Table) {
    const uint64_t any = anyRowsAt.load(std::memory_order_relaxed);
    return Table.counter_ ? std::max(any, Table.counter_->changed.load(std::memory_order_relaxed)) : any;
}

uint64_t Attachment::rewritesGeneration(const RowsCount& Table) {
    const uint64_t any = anyRowsAt.load(std::memory_order_relaxed);
    return Table.counter_ ? std::max(any, Table.counter_->rewritten.load(std::memory_order_relaxed)) : any;
}

uint64_t Attachment::rowsGeneration(std::string_view Table) {
    uint64_t at = anyRowsAt.load(std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(rowsMutex);
    const auto it = rowsAt().find(Table);
    if (it != rowsAt().end()) at = std::max(at, it->second->changed.load(std::memory_order_relaxed));
    return at;
}

std::size_t IcuNamesAnsweredUnsearched() noexcept { return icuNamesAnswered.load(); }

bool AttachmentWasLost() noexcept { return attachmentLost; }

bool ServiceRanInThisProcess() noexcept { return serviceRanHere; }

void ShutdownEngine() noexcept {
    if (!engineStarted) return;
    // Ten seconds for the attachments still open to finish; none should be.
    fb_shutdown(10000, fb_shutrsn_app_stopped);
}

// ---------------------------------------------------------------- Attachment

struct Attachment::Impl {
    ConnectParams params;
    IAttachment* att = nullptr;
    IProvider* provider = nullptr;

    ~Impl() { close(); }

    void close() {
        if (att) {
            Status st;
            att->detach(&st);
            if (st.failed()) att->release();
            att = nullptr;
        }
        if (provider) {
            provider->release();
            provider = nullptr;
        }
    }
};

Attachment::Attachment(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Attachment::Attachment(Attachment&&) noexcept = default;
Attachment& Attachment::operator=(Attachment&&) noexcept = default;
Attachment::~Attachment() = default;

Attachment Attachment::attach(const ConnectParams& params) {
    auto impl = std::make_unique<Impl>();
    impl->params = params;
    impl->provider = master()->getDispatcher();
    Status st;
    IXpbBuilder* dpb = makeDpb(st, params);
    impl->att = impl->provider->attachDatabase(&st, params.database.c_str(),
                                               dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    st.check();
    return Attachment(std::move(impl));
}

Attachment Attachment::create(const ConnectParams& params, const CreateOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->params = params;
    impl->provider = master()->getDispatcher();
    Status st;
    IXpbBuilder* dpb = makeDpb(st, params);
    dpb->insertInt(&st, isc_dpb_page_size, options.pageSize);
    dpb->insertString(&st, isc_dpb_set_db_charset, options.defaultCharset.c_str());
    dpb->insertInt(&st, isc_dpb_set_db_sql_dialect, params.dialect);
    if (!options.forcedWrites) dpb->insertInt(&st, isc_dpb_force_write, 0);
    st.check();
    impl->att = impl->provider->createDatabase(&st, params.database.c_str(),
                                               dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    st.check();
    return Attachment(std::move(impl));
}

void Attachment::setForcedWrites(const ConnectParams& params, bool on) {
    auto impl = std::make_unique<Impl>();
    impl->params = params;
    impl->provider = master()->getDispatcher();
    Status st;
    IXpbBuilder* dpb = makeDpb(st, params);
    dpb->insertInt(&st, isc_dpb_force_write, on ? 1 : 0);
    if (st.failed()) {
        dpb->dispose();
        st.raise();
    }
    impl->att = impl->provider->attachDatabase(&st, params.database.c_str(), dpb->getBufferLength(&st),
                                               dpb->getBuffer(&st));
    dpb->dispose();
    st.check();
    // The switch is made by the attachment itself; closing it is all.
    Attachment(std::move(impl)).detach();
}

bool Attachment::isAttached() const { return impl_ && impl_->att; }

void Attachment::detach() {
    if (impl_) impl_->close();
}

void Attachment::dropDatabase() {
    if (!isAttached()) throw DbError("not attached");
    Status st;
    impl_->att->dropDatabase(&st);
    st.check();
    impl_->att = nullptr;
}

const ConnectParams& Attachment::params() const { return impl_->params; }

IAttachment* Attachment::handle() const {
    if (!isAttached()) throw DbError("the database is not connected");
    return impl_->att;
}

std::string Attachment::serverVersion() {
    Transaction tx(*this, {.readOnly = true});
    Value v = selectValue(*this, tx, "SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') FROM rdb$database");
    return v.asString();
}

int Attachment::databaseDialect() {
    // Asked of the attachment itself, not of the monitoring tables: their
    // snapshot holds the database's path in 255 characters and fails for a
    // database in a folder of a longer name.
    const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char buffer[32] = {};
    Status st;
    handle()->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
    st.check();
    if (buffer[0] != isc_info_db_sql_dialect) throw DbError("the database did not say its SQL dialect");
    const unsigned length = buffer[1] | (buffer[2] << 8);
    if (length == 0 || length > 4) throw DbError("the database did not say its SQL dialect");
    int value = 0;
    for (unsigned i = 0; i < length; ++i) value |= buffer[3 + i] << (8 * i);
    return value;
}

void Attachment::executeImmediate(Transaction& tx, std::string_view sql) {
    Status st;
    const std::string text(sql);
    // Taking or releasing a savepoint changes no schema (an importer takes
    // one per statement, and the catalogue it keeps must survive them);
    // going back to one undoes a schema change only when the transaction
    // made one, which has already counted.
    // A plain read or change of rows changes no schema either (a statement
    // prepared before it keeps its columns).
    const std::vector<std::string> w = firstWords(sql, 2);
    const bool two = w.size() == 2;
    const bool rowsOnly = !w.empty() && (w[0] == "SELECT" || w[0] == "INSERT" || w[0] == "UPDATE" ||
                                         w[0] == "DELETE" || w[0] == "MERGE");
    if (two && w[0] == "ROLLBACK" && w[1] == "TO") {
        if (tx.changedSchema_) tx.changedSchema();
    } else if (!rowsOnly && !(two && w[0] == "SAVEPOINT") && !(two && w[0] == "RELEASE" && w[1] == "SAVEPOINT")) {
        tx.changedSchema();
    }
    std::string table;
    const RowsChange rows = changedRows(sql, table);
    if (rows != RowsChange::None) {
        rowsChanged(rows == RowsChange::Table || rows == RowsChange::Added ? rowsCounter(table) : nullptr,
                    rows == RowsChange::Added);
        tx.changedRows_ = true;
    }
    handle()->execute(&st, tx.handle(), 0, text.c_str(), static_cast<unsigned>(dialect()),
                      nullptr, nullptr, nullptr, nullptr);
    st.check();
}

// --------------------------------------------------------------- Transaction

Transaction::Transaction(Attachment& attachment, const TransactionOptions& options)
    : attachment_(&attachment), options_(options) {
    restart();
}

Transaction::Transaction(Transaction&& o) noexcept
    : attachment_(o.attachment_), options_(o.options_), tra_(o.tra_), changedSchema_(o.changedSchema_),
      changedRows_(o.changedRows_) {
    o.tra_ = nullptr;
    o.changedSchema_ = false;
    o.changedRows_ = false;
}

Transaction::~Transaction() {
    if (tra_) {
        Status st;
        tra_->rollback(&st);
        if (st.failed()) tra_->release();
        tra_ = nullptr;
        rolledBack();
    }
    ended();
}

void Transaction::rolledBack() {
    if (!changedRows_) return;
    changedRows_ = false;
    rowsChanged(nullptr);
}

void Transaction::changedSchema() {
    changedSchema_ = true;
    bumpSchemaGeneration();
}

void Transaction::ended() {
    if (!changedSchema_) return;
    changedSchema_ = false;
    bumpSchemaGeneration();
}

bool Transaction::isActive() const { return tra_ != nullptr; }

void Transaction::restart() {
    if (tra_) throw DbError("the transaction is already active");
    Status st;
    IXpbBuilder* tpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    tpb->insertTag(&st, options_.readOnly ? isc_tpb_read : isc_tpb_write);
    if (options_.isolation == TransactionOptions::Isolation::ReadCommitted) {
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, options_.recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
    } else {
        tpb->insertTag(&st, isc_tpb_concurrency);
    }
    if (options_.wait) {
        tpb->insertTag(&st, isc_tpb_wait);
        if (options_.lockTimeoutSeconds > 0) tpb->insertInt(&st, isc_tpb_lock_timeout, options_.lockTimeoutSeconds);
    } else {
        tpb->insertTag(&st, isc_tpb_nowait);
    }
    st.check();
    tra_ = attachment_->handle()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    st.check();
}

void Transaction::commit() {
    if (!tra_) throw DbError("the transaction is not active");
    Status st;
    tra_->commit(&st);
    ended();
    if (st.failed()) {
        // The transaction stays ours to roll back; the failure reaches the caller.
        ITransaction* t = tra_;
        tra_ = nullptr;
        Status st2;
        t->rollback(&st2);
        if (st2.failed()) t->release();
        rolledBack();
        st.raise();
    }
    tra_ = nullptr;
    changedRows_ = false;
}

void Transaction::commitRetaining() {
    if (!tra_) throw DbError("the transaction is not active");
    Status st;
    tra_->commitRetaining(&st);
    // What it changed is seen by others from now on; it goes on, and what
    // it changes next counts afresh.
    ended();
    st.check();
}

void Transaction::rollback() {
    if (!tra_) return;
    Status st;
    ITransaction* t = tra_;
    tra_ = nullptr;
    t->rollback(&st);
    rolledBack();
    ended();
    if (st.failed()) {
        t->release();
        st.raise();
    }
}

// ----------------------------------------------------------------- Statement

namespace {

// How one parameter travels in the input message. Each travels in the type
// of its value and the engine converts it to the parameter's type, so a text
// can feed a date and an integer a numeric; a null keeps the engine's own
// description and sets only its null flag.
enum class Carrier : uint8_t {
    Server, Boolean, Long, Int64, Double, Money, Varying, TextBlob, Utf8TextBlob, Blob, Time, TimeStamp
};

// The input message of a prepared statement, kept from one execution to the
// next while its parameters travel the same way: building its description is
// a round of engine calls per parameter, as dear as the execution of a short
// statement itself.
struct InputLayout {
    IMessageMetadata* meta = nullptr;
    std::vector<Carrier> carriers;
    // Bytes a VARCHAR parameter can carry (0 for the others).
    std::vector<unsigned> capacities;
    std::vector<unsigned> offsets, nullOffsets;
    std::vector<unsigned char> buffer;

    InputLayout() = default;
    InputLayout(const InputLayout&) = delete;
    InputLayout& operator=(const InputLayout&) = delete;
    ~InputLayout() { clear(); }
    void clear() {
        if (meta) meta->release();
        meta = nullptr;
        carriers.clear();
        capacities.clear();
        offsets.clear();
        nullOffsets.clear();
        buffer.clear();
    }
};

} // namespace

struct Statement::Impl {
    ParsedSql parsed;
    std::vector<std::string> uniqueNames;
    // For each parameter place of the text, its unique name's index.
    std::vector<size_t> places;
    std::vector<Value> values;  // per unique name
    std::vector<bool> assigned;
    IStatement* stmt = nullptr;
    IMessageMetadata* inMeta = nullptr;   // as the server describes the parameters
    IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned> serverTypes;    // of the parameters, nullable bit cleared
    std::vector<ColumnSlot> outSlots;
    InputLayout input;
    std::vector<ColumnInfo> columns;
    unsigned statementType = 0;
    // Running it may change a schema (DDL, a procedure, a block that runs
    // more than its own DML): the prepared statements of the program are
    // then prepared anew.
    bool changesSchema = false;
    // What running it may change (rowsGeneration), and the table it names.
    RowsChange rows = RowsChange::None;
    TableRowsCounts* rowsOf = nullptr;

    ~Impl() { reset(); }
    void reset() {
        input.clear();
        serverTypes.clear();
        outSlots.clear();
        if (inMeta) inMeta->release();
        if (outMeta) outMeta->release();
        if (stmt) {
            Status st;
            stmt->free(&st);
            if (st.failed()) stmt->release();
        }
        inMeta = outMeta = nullptr;
        stmt = nullptr;
    }

    int indexOf(std::string_view name) const {
        for (size_t i = 0; i < uniqueNames.size(); ++i)
            if (sameName(uniqueNames[i], name)) return static_cast<int>(i);
        return -1;
    }
};

Statement::Statement(Attachment& attachment, std::string_view sql)
    : attachment_(&attachment), sql_(sql), impl_(std::make_unique<Impl>()) {
    impl_->parsed = parseNamedParams(sql);
    for (const auto& n : impl_->parsed.names)
        if (impl_->indexOf(n) < 0) impl_->uniqueNames.push_back(n);
    for (const auto& n : impl_->parsed.names) impl_->places.push_back(static_cast<size_t>(impl_->indexOf(n)));
    impl_->values.resize(impl_->uniqueNames.size());
    impl_->assigned.assign(impl_->uniqueNames.size(), false);
}

Statement::Statement(Statement&&) noexcept = default;
Statement::~Statement() = default;

std::vector<std::string> Statement::paramNames() const { return impl_->uniqueNames; }

bool Statement::hasParam(std::string_view name) const { return impl_->indexOf(name) >= 0; }

size_t Statement::paramCount() const { return impl_->uniqueNames.size(); }

const std::string& Statement::paramName(size_t index) const { return impl_->uniqueNames.at(index); }

void Statement::setAt(size_t index, Value value) {
    impl_->values.at(index) = storedValue(std::move(value));
    impl_->assigned[index] = true;
}

void Statement::set(std::string_view name, Value value) {
    const int i = impl_->indexOf(name);
    if (i < 0) throw std::out_of_range("the statement has no parameter " + std::string(name));
    impl_->values[static_cast<size_t>(i)] = storedValue(std::move(value));
    impl_->assigned[static_cast<size_t>(i)] = true;
}

const Value& Statement::param(std::string_view name) const {
    const int i = impl_->indexOf(name);
    if (i < 0) throw std::out_of_range("the statement has no parameter " + std::string(name));
    return impl_->values[static_cast<size_t>(i)];
}

void Statement::clearParams() {
    for (auto& v : impl_->values) v = Value::null();
    impl_->assigned.assign(impl_->assigned.size(), false);
}

void Statement::prepare(Transaction& tx) {
    if (impl_->stmt) return;
    Status st;
    impl_->stmt = attachment_->handle()->prepare(&st, tx.handle(), 0, impl_->parsed.text.c_str(),
                                                 static_cast<unsigned>(attachment_->dialect()),
                                                 IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    impl_->inMeta = impl_->stmt->getInputMetadata(&st);
    st.check();
    const unsigned inCount = impl_->inMeta->getCount(&st);
    st.check();
    for (unsigned i = 0; i < inCount; ++i) {
        impl_->serverTypes.push_back(impl_->inMeta->getType(&st, i) & ~1u);
        st.check();
    }
    impl_->outMeta = impl_->stmt->getOutputMetadata(&st);
    st.check();
    impl_->statementType = impl_->stmt->getType(&st);
    st.check();
    impl_->changesSchema = impl_->statementType == isc_info_sql_stmt_ddl ||
                           (impl_->statementType == isc_info_sql_stmt_exec_procedure && !isPlainDmlBlock(sql_));
    std::string table;
    switch (impl_->statementType) {
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_savepoint:
    case isc_info_sql_stmt_ddl:
        impl_->rows = changedRows(impl_->parsed.text, table);
        break;
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
        // A block that returns rows may change any.
        impl_->rows = firstWords(impl_->parsed.text, 1) == std::vector<std::string>{"EXECUTE"} ? RowsChange::Any
                                                                                           : RowsChange::None;
        break;
    case isc_info_sql_stmt_set_generator:
    case isc_info_sql_stmt_start_trans:
    case isc_info_sql_stmt_commit:
        impl_->rows = RowsChange::None;
        break;
    default:
        impl_->rows = RowsChange::Any;
    }
    impl_->rowsOf =
        impl_->rows == RowsChange::Table || impl_->rows == RowsChange::Added ? rowsCounter(table) : nullptr;
    impl_->outSlots = columnSlots(st, impl_->outMeta);
    impl_->columns = describe(st, impl_->outMeta, impl_->outSlots);
}

const std::vector<ColumnInfo>& Statement::columns(Transaction& tx) {
    prepare(tx);
    return impl_->columns;
}

namespace {

// The longest VARCHAR a message holds (its length is a 16-bit count).
constexpr size_t kMaxVaryingBytes = 32765;

Carrier carrierOf(const Value& v, unsigned serverType) {
    if (v.isEmpty()) return Carrier::Server;
    if (v.is<bool>()) return serverType == SQL_BOOLEAN ? Carrier::Boolean : Carrier::Long;
    if (v.is<int64_t>()) return Carrier::Int64;
    if (v.is<double>()) return Carrier::Double;
    if (v.is<Currency>()) return Carrier::Money;
    if (v.is<std::string>()) {
        // A text longer than a VARCHAR of the message can carry travels as
        // a text blob: the engine then stores it whole or refuses it with
        // its truncation error, and never sees a cut length.
        if (serverType == SQL_BLOB) return Carrier::TextBlob;
        return v.get<std::string>().size() > kMaxVaryingBytes ? Carrier::Utf8TextBlob : Carrier::Varying;
    }
    if (v.is<Blob>()) return Carrier::Blob;
    return v.datePart() == DatePart::Time ? Carrier::Time : Carrier::TimeStamp;
}

unsigned varyingBytes(const Value& v) { return static_cast<unsigned>(std::max<size_t>(1, v.get<std::string>().size())); }

// The kept layout serves when every parameter travels as it did and each
// text fits the VARCHAR it had. A null travels in whatever the message has
// in its place (only its flag is set): a parameter that is null in some
// rows and not in others does not describe the message again and again.
bool layoutFits(const InputLayout& layout, const std::vector<Carrier>& carriers,
                const std::vector<const Value*>& values) {
    if (!layout.meta || layout.carriers.size() != carriers.size()) return false;
    for (size_t i = 0; i < carriers.size(); ++i) {
        if (values[i]->isEmpty()) continue;
        if (layout.carriers[i] != carriers[i]) return false;
        if (carriers[i] == Carrier::Varying && varyingBytes(*values[i]) > layout.capacities[i]) return false;
    }
    return true;
}

// Describes the message anew from the engine's description. A VARCHAR keeps
// the larger of its old and its new size, so that texts of changing length
// do not describe the message again and again; a null keeps the place its
// parameter had.
void describeInput(Status& st, IMessageMetadata* serverMeta, const std::vector<Carrier>& given,
                   const std::vector<const Value*>& values, InputLayout& layout) {
    const unsigned n = static_cast<unsigned>(given.size());
    std::vector<Carrier> carriers = given;
    std::vector<unsigned> capacities(n, 0);
    const bool same = layout.carriers.size() == n;
    for (unsigned i = 0; i < n; ++i) {
        if (values[i]->isEmpty() && same) {
            carriers[i] = layout.carriers[i];
            capacities[i] = layout.capacities[i];
            continue;
        }
        if (carriers[i] != Carrier::Varying) continue;
        capacities[i] = varyingBytes(*values[i]);
        if (same && layout.carriers[i] == Carrier::Varying) capacities[i] = std::max(capacities[i], layout.capacities[i]);
    }
    layout.clear();
    IMetadataBuilder* b = serverMeta->getBuilder(&st);
    st.check();
    for (unsigned i = 0; i < n; ++i) {
        switch (carriers[i]) {
            case Carrier::Server:
            case Carrier::Boolean: break;
            case Carrier::Long: b->setType(&st, i, SQL_LONG + 1); b->setScale(&st, i, 0); b->setLength(&st, i, 4); break;
            case Carrier::Int64: b->setType(&st, i, SQL_INT64 + 1); b->setScale(&st, i, 0); b->setLength(&st, i, 8); break;
            case Carrier::Double: b->setType(&st, i, SQL_DOUBLE + 1); b->setScale(&st, i, 0); b->setLength(&st, i, 8); break;
            case Carrier::Money: b->setType(&st, i, SQL_INT64 + 1); b->setScale(&st, i, -4); b->setLength(&st, i, 8); break;
            case Carrier::TextBlob:
                b->setType(&st, i, SQL_BLOB + 1); b->setSubType(&st, i, 1); b->setLength(&st, i, sizeof(ISC_QUAD));
                break;
            case Carrier::Utf8TextBlob:
                b->setType(&st, i, SQL_BLOB + 1); b->setSubType(&st, i, 1); b->setLength(&st, i, sizeof(ISC_QUAD));
                b->setCharSet(&st, i, 4);
                break;
            case Carrier::Varying:
                b->setType(&st, i, SQL_VARYING + 1); b->setLength(&st, i, capacities[i]); b->setCharSet(&st, i, 4);
                b->setScale(&st, i, 0);
                break;
            case Carrier::Blob:
                b->setType(&st, i, SQL_BLOB + 1); b->setSubType(&st, i, 0); b->setLength(&st, i, sizeof(ISC_QUAD));
                break;
            case Carrier::Time: b->setType(&st, i, SQL_TYPE_TIME + 1); b->setLength(&st, i, sizeof(ISC_TIME)); break;
            case Carrier::TimeStamp:
                b->setType(&st, i, SQL_TIMESTAMP + 1); b->setLength(&st, i, sizeof(ISC_TIMESTAMP));
                break;
        }
        if (st.failed()) {
            b->release();
            st.raise();
        }
    }
    IMessageMetadata* meta = b->getMetadata(&st);
    b->release();
    st.check();
    layout.meta = meta;
    layout.carriers = carriers;
    layout.capacities = std::move(capacities);
    layout.buffer.assign(meta->getMessageLength(&st), 0);
    st.check();
    for (unsigned i = 0; i < n; ++i) {
        layout.offsets.push_back(meta->getOffset(&st, i));
        layout.nullOffsets.push_back(meta->getNullOffset(&st, i));
        st.check();
    }
}

// Fills the input message with the values at hand, describing it anew only
// when the kept description does not fit them.
void buildInput(Status& st, IAttachment* att, ITransaction* tra, IMessageMetadata* serverMeta,
                const std::vector<unsigned>& serverTypes, const std::vector<const Value*>& values, InputLayout& layout) {
    const unsigned n = static_cast<unsigned>(values.size());
    std::vector<Carrier> carriers(n);
    for (unsigned i = 0; i < n; ++i) carriers[i] = carrierOf(*values[i], i < serverTypes.size() ? serverTypes[i] : 0);
    if (!layoutFits(layout, carriers, values)) describeInput(st, serverMeta, carriers, values, layout);
    unsigned char* buf = layout.buffer.data();
    for (unsigned i = 0; i < n; ++i) {
        const Value& v = *values[i];
        short* nullFlag = reinterpret_cast<short*>(buf + layout.nullOffsets[i]);
        if (v.isEmpty()) { *nullFlag = -1; continue; }
        *nullFlag = 0;
        unsigned char* p = buf + layout.offsets[i];
        switch (carriers[i]) {
            case Carrier::Server: break;
            case Carrier::Boolean: *p = v.get<bool>() ? 1 : 0; break;
            case Carrier::Long: { int32_t x = v.get<bool>() ? 1 : 0; std::memcpy(p, &x, 4); break; }
            case Carrier::Int64: { int64_t x = v.get<int64_t>(); std::memcpy(p, &x, 8); break; }
            case Carrier::Double: { double x = v.get<double>(); std::memcpy(p, &x, 8); break; }
            case Carrier::Money: { int64_t x = v.get<Currency>().raw(); std::memcpy(p, &x, 8); break; }
            case Carrier::TextBlob:
            case Carrier::Utf8TextBlob:
            case Carrier::Blob: {
                const std::string& s = v.is<Blob>() ? v.get<Blob>().bytes : v.get<std::string>();
                ISC_QUAD id = writeBlob(st, att, tra, s);
                std::memcpy(p, &id, sizeof id);
                break;
            }
            case Carrier::Varying: {
                const std::string& s = v.get<std::string>();
                uint16_t len = static_cast<uint16_t>(s.size());
                std::memcpy(p, &len, 2);
                std::memcpy(p + 2, s.data(), s.size());
                break;
            }
            case Carrier::Time: { ISC_TIME t = toDayTicks(v.get<VariantDate>().value).ticks; std::memcpy(p, &t, sizeof t); break; }
            case Carrier::TimeStamp: {
                const DayTicks dt = toDayTicks(v.get<VariantDate>().value);
                ISC_TIMESTAMP ts;
                ts.timestamp_date = dt.days + kEngineDayShift;
                ts.timestamp_time = dt.ticks;
                std::memcpy(p, &ts, sizeof ts);
                break;
            }
        }
    }
}

} // namespace

struct Cursor::Impl {
    IResultSet* rs = nullptr;
    IMessageMetadata* meta = nullptr;
    std::vector<ColumnSlot> slots;
    std::vector<unsigned char> buffer;
    std::vector<ColumnInfo> columns;
    IAttachment* att = nullptr;
    ITransaction* tra = nullptr;

    ~Impl() { close(); }
    void close() {
        if (rs) {
            Status st;
            rs->close(&st);
            if (st.failed()) rs->release();
            rs = nullptr;
        }
        if (meta) {
            meta->release();
            meta = nullptr;
        }
    }
};

void Statement::bindInput(Transaction& tx) {
    prepare(tx);
    if (impl_->rows != RowsChange::None) {
        rowsChanged(impl_->rowsOf, impl_->rows == RowsChange::Added);
        tx.changedRows_ = true;
    }
    Status st;
    std::vector<const Value*> values;
    values.reserve(impl_->places.size());
    for (size_t k : impl_->places) values.push_back(&impl_->values[k]);
    buildInput(st, attachment_->handle(), tx.handle(), impl_->inMeta, impl_->serverTypes, values, impl_->input);
    st.check();
}

int64_t Statement::execute(Transaction& tx) {
    bindInput(tx);
    Status st;

    output_.clear();
    const bool hasOutput = impl_->outMeta->getCount(&st) > 0;
    st.check();
    if (impl_->statementType == isc_info_sql_stmt_select) {
        // A SELECT run for its effect: fetch nothing, count nothing.
        Cursor c = open(tx);
        return -1;
    }
    if (impl_->changesSchema) tx.changedSchema();
    runWithOutput(tx, hasOutput);
    // A savepoint touches no row: the engine is not asked to count them (a
    // call of its own, and a run may take two savepoints per statement).
    if (impl_->statementType == isc_info_sql_stmt_savepoint) return 0;
    const ISC_UINT64 affected = impl_->stmt->getAffectedRecords(&st);
    st.check();
    return static_cast<int64_t>(affected);
}

void Statement::runWithOutput(Transaction& tx, bool hasOutput) {
    Status st;
    std::vector<unsigned char> outBuf;
    if (hasOutput) {
        outBuf.assign(impl_->outMeta->getMessageLength(&st), 0);
        st.check();
    }
    impl_->stmt->execute(&st, tx.handle(), impl_->input.meta, impl_->input.buffer.data(), hasOutput ? impl_->outMeta : nullptr,
                         hasOutput ? outBuf.data() : nullptr);
    st.check();
    if (hasOutput) {
        const unsigned n = impl_->outMeta->getCount(&st);
        for (unsigned i = 0; i < n && i < impl_->outSlots.size(); ++i)
            output_.push_back(readColumn(st, impl_->outSlots[i], outBuf.data(), attachment_->handle(), tx.handle()));
    }
}

bool Statement::selectSingleton(Transaction& tx) {
    prepare(tx);
    if (impl_->statementType != isc_info_sql_stmt_select)
        throw std::logic_error("selectSingleton runs a SELECT, not: " + sql_.substr(0, 60));
    bindInput(tx);
    output_.clear();
    // One call of the engine where a cursor takes four (open, the row, the
    // end, close).
    try {
        runWithOutput(tx, true);
    } catch (const DbError& e) {
        // No row: the engine's "no more rows" code.
        if (e.sqlCode() == 100 || e.hasCode(isc_stream_eof)) return false;
        throw;
    }
    return !output_.empty();
}

Cursor Statement::open(Transaction& tx) {
    bindInput(tx);
    Status st;

    auto c = std::make_unique<Cursor::Impl>();
    c->att = attachment_->handle();
    c->tra = tx.handle();
    c->columns = impl_->columns;
    c->slots = impl_->outSlots;
    c->meta = impl_->outMeta;
    c->meta->addRef();
    c->buffer.assign(c->meta->getMessageLength(&st), 0);
    st.check();
    c->rs = impl_->stmt->openCursor(&st, tx.handle(), impl_->input.meta, impl_->input.buffer.data(), c->meta, 0);
    st.check();
    return Cursor(std::move(c));
}

// -------------------------------------------------------------------- Cursor

Cursor::Cursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

bool Cursor::next() {
    if (!impl_ || !impl_->rs) return false;
    Status st;
    const int rc = impl_->rs->fetchNext(&st, impl_->buffer.data());
    st.check();
    if (rc != IStatus::RESULT_OK) {
        impl_->close();
        row_.clear();
        return false;
    }
    const size_t n = impl_->slots.size();
    row_.resize(n);
    for (size_t i = 0; i < n; ++i) row_[i] = readColumn(st, impl_->slots[i], impl_->buffer.data(), impl_->att, impl_->tra);
    return true;
}

const std::vector<ColumnInfo>& Cursor::columns() const { return impl_->columns; }

int Cursor::indexOf(std::string_view name) const {
    for (size_t i = 0; i < impl_->columns.size(); ++i)
        if (sameName(impl_->columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

void Cursor::close() {
    if (impl_) impl_->close();
}

// ------------------------------------------------------------------- helpers

std::optional<ServerDatabase> serverDatabase(std::string_view database) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!database.empty() && blank(database.front())) database.remove_prefix(1);
    while (!database.empty() && blank(database.back())) database.remove_suffix(1);
    const size_t colon = database.find(':');
    if (colon == std::string_view::npos || colon <= 1 || database.front() == '/') return std::nullopt;
    const size_t backslash = database.find('\\');
    if (backslash != std::string_view::npos && backslash < colon) return std::nullopt;
    return ServerDatabase{std::string(database.substr(0, colon)), std::string(database.substr(colon + 1))};
}

int64_t executeSql(Attachment& att, std::string_view sql,
                   std::initializer_list<std::pair<std::string_view, Value>> params) {
    Transaction tx(att);
    Statement s(att, sql);
    for (const auto& [name, value] : params) s.set(name, value);
    const int64_t n = s.execute(tx);
    tx.commit();
    return n;
}

Value selectValue(Attachment& att, Transaction& tx, std::string_view sql,
                  std::initializer_list<std::pair<std::string_view, Value>> params) {
    Statement s(att, sql);
    for (const auto& [name, value] : params) s.set(name, value);
    Cursor c = s.open(tx);
    if (!c.next() || c.row().empty()) return Value::null();
    return c.row()[0];
}

} // namespace qx::db

// ---------------------------------------------------------------- services

namespace qx::db {

namespace {

// The database as the service names it: the path on the server for a
// server's database, else the file.
std::string serviceDatabaseName(const ConnectParams& params) {
    if (auto server = serverDatabase(params.database)) return server->path;
    return params.database;
}

uint32_t littleEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint32_t(p[i]) << (8 * i);
    return value;
}

// Feeds a service that reads its standard input (a restore from "stdin")
// from a file of this computer, and reads its output lines (dropped) until
// it says nothing more and asks for nothing more. Its failure comes back as
// the status of a query.
void exchangeWithService(IService* service, std::FILE* input) {
    const unsigned char wanted[] = {isc_info_svc_stdin, isc_info_svc_line};
    std::vector<unsigned char> answer(16 * 1024);
    // A piece of the input: the tag, two bytes of length and the bytes.
    constexpr uint32_t kPiece = 32 * 1024;
    std::vector<unsigned char> send(kPiece + 3);
    uint32_t asked = 0;
    for (;;) {
        unsigned sendLength = 0;
        if (asked > 0 && input) {
            const size_t n = std::fread(send.data() + 3, 1, std::min(asked, kPiece), input);
            if (std::ferror(input)) throw DbError("the backup file cannot be read");
            send[0] = isc_info_svc_line;
            send[1] = static_cast<unsigned char>(n & 0xff);
            send[2] = static_cast<unsigned char>(n >> 8);
            sendLength = static_cast<unsigned>(n + 3);
        }
        Status st;
        service->query(&st, sendLength, sendLength ? send.data() : nullptr, sizeof wanted, wanted,
                       static_cast<unsigned>(answer.size()), answer.data());
        st.check();
        asked = 0;
        bool more = false;
        for (size_t at = 0; at < answer.size();) {
            const unsigned char tag = answer[at++];
            if (tag == isc_info_end) break;
            if (tag == isc_info_svc_stdin) {
                if (at + 4 > answer.size()) break;
                asked = littleEndian(&answer[at], 4);
                at += 4;
                if (asked > 0) more = true;
            } else if (tag == isc_info_svc_line) {
                if (at + 2 > answer.size()) break;
                const uint32_t length = littleEndian(&answer[at], 2);
                at += 2 + length;
                if (length > 0) more = true;
            } else if (tag == isc_info_data_not_ready || tag == isc_info_svc_timeout || tag == isc_info_truncated) {
                more = true;
            } else {
                break;
            }
        }
        if (!more) return;
    }
}

// Runs one service action to its end; the service's output lines are read
// (and dropped) until it says nothing more, and its failure comes back as the
// status of that reading. A service that reads its standard input gets it
// from `input`.
void runService(const ConnectParams& params, const std::function<void(Status&, IXpbBuilder*)>& fill,
                std::FILE* input = nullptr) {
    IProvider* provider = master()->getDispatcher();
    Status st;
    IXpbBuilder* attachSpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    st.check();
    if (!params.user.empty()) attachSpb->insertString(&st, isc_spb_user_name, params.user.c_str());
    if (!params.password.empty()) attachSpb->insertString(&st, isc_spb_password, params.password.c_str());
    attachSpb->insertTag(&st, isc_spb_utf8_filename);
    st.check();
    // The server of a "host:path" database runs the service; a file path
    // runs it in this process.
    std::string manager = "service_mgr";
    if (auto server = serverDatabase(params.database)) manager = server->server + ":service_mgr";
    else serviceRanHere = true;
    IService* service = provider->attachServiceManager(&st, manager.c_str(), attachSpb->getBufferLength(&st),
                                                       attachSpb->getBuffer(&st));
    attachSpb->dispose();
    if (st.failed()) {
        provider->release();
        st.raise();
    }
    auto finish = [&] {
        Status closing;
        service->detach(&closing);
        if (closing.failed()) service->release();
        provider->release();
    };
    try {
        IXpbBuilder* startSpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
        st.check();
        fill(st, startSpb);
        st.check();
        service->start(&st, startSpb->getBufferLength(&st), startSpb->getBuffer(&st));
        startSpb->dispose();
        st.check();
        exchangeWithService(service, input);
        // Its output may end a moment before the service itself does (a
        // backup still closing its file): it is asked until it says it no
        // longer runs, so that the file is whole when this returns.
        std::vector<unsigned char> buffer(64);
        const unsigned char running[] = {isc_info_svc_running};
        for (int asked = 0; asked < 3000; ++asked) {
            service->query(&st, 0, nullptr, sizeof running, running, static_cast<unsigned>(buffer.size()),
                           buffer.data());
            st.check();
            if (buffer[0] != isc_info_svc_running) break;
            if (littleEndian(&buffer[1], 4) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace

void backupDatabase(const ConnectParams& params, const std::string& backupFile) {
    runService(params, [&](Status& st, IXpbBuilder* spb) {
        spb->insertTag(&st, isc_action_svc_backup);
        spb->insertString(&st, isc_spb_dbname, serviceDatabaseName(params).c_str());
        spb->insertString(&st, isc_spb_bkp_file, backupFile.c_str());
        // Old record versions are not collected on the way: the backup only
        // reads.
        spb->insertInt(&st, isc_spb_options, isc_spb_bkp_no_garbage_collect);
        spb->insertTag(&st, isc_spb_verbose);
    });
}

void restoreDatabase(const ConnectParams& params, const std::string& backupFile) {
    const bool sent = serverDatabase(params.database).has_value();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> input(nullptr, &std::fclose);
    if (sent) {
        input.reset(std::fopen(backupFile.c_str(), "rbe"));
        if (!input) throw DbError("the backup file " + backupFile + " cannot be opened: " + std::strerror(errno));
    }
    runService(
        params,
        [&](Status& st, IXpbBuilder* spb) {
            spb->insertTag(&st, isc_action_svc_restore);
            spb->insertString(&st, isc_spb_bkp_file, sent ? "stdin" : backupFile.c_str());
            spb->insertString(&st, isc_spb_dbname, serviceDatabaseName(params).c_str());
            spb->insertInt(&st, isc_spb_options, isc_spb_res_create);
            spb->insertTag(&st, isc_spb_verbose);
        },
        input.get());
}

void shutDownDatabase(const ConnectParams& params, ShutdownMode mode) {
    runService(params, [&](Status& st, IXpbBuilder* spb) {
        spb->insertTag(&st, isc_action_svc_properties);
        spb->insertString(&st, isc_spb_dbname, serviceDatabaseName(params).c_str());
        const unsigned char m[] = {static_cast<unsigned char>(mode == ShutdownMode::Single ? isc_spb_prp_sm_single
                                                                                           : isc_spb_prp_sm_full)};
        spb->insertBytes(&st, isc_spb_prp_shutdown_mode, m, sizeof m);
        // Waits for no attachment to leave: with any other one there the
        // shutdown fails at once and changes nothing.
        spb->insertInt(&st, isc_spb_prp_attachments_shutdown, 0);
    });
}

void bringDatabaseOnline(const ConnectParams& params) {
    runService(params, [&](Status& st, IXpbBuilder* spb) {
        spb->insertTag(&st, isc_action_svc_properties);
        spb->insertString(&st, isc_spb_dbname, serviceDatabaseName(params).c_str());
        const unsigned char m[] = {static_cast<unsigned char>(isc_spb_prp_sm_normal)};
        spb->insertBytes(&st, isc_spb_prp_online_mode, m, sizeof m);
    });
}

void addServerLogin(const ConnectParams& params, const std::string& login, const std::string& password) {
    runService(params, [&](Status& st, IXpbBuilder* spb) {
        spb->insertTag(&st, isc_action_svc_add_user);
        spb->insertString(&st, isc_spb_sec_username, login.c_str());
        spb->insertString(&st, isc_spb_sec_password, password.c_str());
    });
}

} // namespace qx::db

// The loader's dlopen for the whole program, but for the names of ICU
// libraries it would search for in vain (icuLibraryAbsent). The call goes on
// to the loader as the function's last jump (built optimised in every build
// for that), so that the loader sees the caller's own call: the caller's
// search path and namespace are its own.
extern "C" __attribute__((visibility("default"), optimize("O2"))) void* dlopen(const char* file, int mode) {
    if (qx::db::icuLibraryAbsent(file)) return nullptr;
    return qx::db::loaderDlopen()(file, mode);
}
