#include "core/data/FileUtils.h"

#include "core/data/StrProc.h"
#include "platform/os/Desktop.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Appends come in runs (every record of a list saved in turn, each its own
// line), and opening and closing the file costs more than the write: the
// descriptor of the file appended to last is kept for the next append, and
// closed once none has come for a while. Only on a disk of this computer:
// on a shared folder closing is what hands the bytes and a write error
// over, and a file another computer's importer deleted keeps its name,
// refused to other appends, while a descriptor of it is open. A removable
// medium is let go at once as well, so that it can be taken out.
constexpr auto kKeepOpen = std::chrono::milliseconds(100);

bool keptOnThisFileSystem(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0xF2F52010: // f2fs
    case 0x01021994: // tmpfs
    case 0x794C7630: // overlay (a container's root)
        return true;
    default: return false;
    }
}

struct AppendState {
    // One lock for all log writes of this process: flock() does not order
    // the threads of one process that hold separate descriptors of the same
    // file. It guards the kept descriptor as well.
    std::mutex mutex;
    std::condition_variable opened;
    std::string path; // as it was opened by
    int fd = -1;
    // The file the descriptor holds: it keeps its number while open.
    dev_t device = 0;
    ino_t inode = 0;
    // The device last asked for its kind of file system: asking a shared
    // folder's may take a call to its server.
    dev_t askedDevice = 0;
    bool askedLocal = false;
    bool asked = false;
    std::chrono::steady_clock::time_point lastAppend;
    bool closerRunning = false;

    // Closing the only descriptor of the file lets its lock go.
    bool close() noexcept {
        const bool closed = fd < 0 || ::close(fd) == 0;
        fd = -1;
        path.clear();
        return closed;
    }
};

// The state the child of a fork starts again: set before the handler that
// does it is registered, so that the handler never waits for the state's
// first making in a child forked meanwhile.
AppendState* forkedState = nullptr;

AppendState& appendState() {
    // Never destroyed: a line logged while the program ends still finds it,
    // and so does the thread that closes the kept file.
    static AppendState* const state = [] {
        forkedState = new AppendState;
        // A forked child has a copy of the descriptor, of the same open file
        // and so of the same lock: it opens its own. Nor does it have the
        // other threads, one of which may have held the mutex: it starts
        // with a state of its own. The copy is left open, not closed: its
        // number may be one another thread of the parent was just letting
        // go and a third one took; it goes with the child's exec.
        ::pthread_atfork(nullptr, nullptr, [] { new (forkedState) AppendState; });
        return forkedState;
    }();
    return *state;
}

void closeWhenIdle() {
    AppendState& s = appendState();
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.opened.wait(lock, [&] { return s.fd >= 0; });
        const auto due = s.lastAppend + kKeepOpen;
        if (std::chrono::steady_clock::now() < due) s.opened.wait_until(lock, due);
        else s.close();
    }
}

// Whether the descriptor may stay open after its append; starts the thread
// that closes it the first time.
bool mayKeep(AppendState& s) {
    if (s.closerRunning) return true;
    try {
        std::thread(closeWhenIdle).detach();
        s.closerRunning = true;
    } catch (const std::system_error&) {
        // Without the thread nothing would close it: the file is closed
        // after each append.
    }
    return s.closerRunning;
}

bool appendText(std::string_view fileName, const std::string& text) noexcept {
    try {
        if (fileName.empty()) return false;
        const std::string path = qx::os::toNativePath(fileName);
        AppendState& s = appendState();
        std::lock_guard lock(s.mutex);
        if (s.fd >= 0 && s.path != path) s.close();
        bool held = false;
        struct stat named {};
        for (int attempt = 0; attempt < 20 && !held; ++attempt) {
            if (s.fd < 0) {
                // Others may read a log, never write into it.
                // A link planted in its place is refused, not followed.
                s.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
                if (s.fd < 0) return false;
                struct stat opened {};
                if (::fstat(s.fd, &opened) != 0) {
                    s.close();
                    return false;
                }
                s.device = opened.st_dev;
                s.inode = opened.st_ino;
                s.path = path;
                s.lastAppend = std::chrono::steady_clock::now();
                s.opened.notify_one();
            }
            // Other programs (another workstation's copy on a shared folder)
            // append to the same log; the file lock keeps their blocks whole.
            while (::flock(s.fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            // An import that took the file may have deleted or moved it while
            // this waited for the lock, or while the descriptor was kept: the
            // block goes to the file the name names now, never into one that
            // is gone. The name itself is looked at, not a link put in its
            // place (one to the moved file would pass): a link makes the
            // open again, which refuses it. A name that names the held file
            // is a link it has, so a deleted one fails here as well; nor can
            // its number go to another file while it is held open.
            held = ::lstat(path.c_str(), &named) == 0 && named.st_dev == s.device && named.st_ino == s.inode;
            if (!held) s.close();
        }
        if (!held) return false;
        if (!s.asked || s.askedDevice != s.device) {
            s.askedLocal = keptOnThisFileSystem(s.fd);
            s.askedDevice = s.device;
            s.asked = true;
        }
        const bool ok = writeAll(s.fd, text);
        if (ok && s.askedLocal && mayKeep(s) && ::flock(s.fd, LOCK_UN) == 0) {
            s.lastAppend = std::chrono::steady_clock::now();
            return true;
        }
        // Not kept, or a write failed: closing reports what a shared
        // folder's write held back.
        return s.close() && ok;
    } catch (...) {
        return false;
    }
}

std::string folderPath(std::string_view dir) { return qx::os::withTrailingSeparator(qx::os::toNativePath(dir)); }

std::vector<std::string> splitMasks(std::string_view masks) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= masks.size()) {
        auto end = masks.find(';', start);
        if (end == std::string_view::npos) end = masks.size();
        std::string m(masks.substr(start, end - start));
        // Blanks around a mask are a typing habit, not part of a name.
        auto b = m.find_first_not_of(' ');
        auto e = m.find_last_not_of(' ');
        if (b != std::string::npos) out.push_back(m.substr(b, e - b + 1));
        start = end + 1;
    }
    return out;
}

bool matchFolded(std::u32string_view name, std::u32string_view mask) {
    // Iterative wildcard match with one back-track point for the last "*".
    std::size_t n = 0, m = 0, starM = std::u32string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == U'*') {
            starM = m++;
            starN = n;
        } else if (starM != std::u32string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == U'*') ++m;
    return m == mask.size();
}

enum class EntryKind { Files, Folders };

TDateTime toLocalDateTime(std::time_t t) {
    std::tm tm {};
    localtime_r(&t, &tm);
    return TDateTime::fromDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                   std::min(tm.tm_sec, 59));
}

void findByMask(std::string_view dir, std::string_view masks, std::vector<std::string>& list, EntryKind kind,
                const TDateTime* notBefore) {
    const std::string folder = folderPath(dir);
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        bool isDir = it->is_directory(ec2);
        bool isFile = !isDir && it->is_regular_file(ec2);
        if ((kind == EntryKind::Folders && !isDir) || (kind == EntryKind::Files && !isFile)) continue;
        if (notBefore) {
            struct stat st {};
            if (::stat(it->path().c_str(), &st) != 0 || toLocalDateTime(st.st_mtime) < *notBefore) continue;
        }
        names.push_back(it->path().filename().string());
    }
    if (kind == EntryKind::Folders) {
        names.push_back(".");
        names.push_back("..");
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareTextAnsi(a, b) < 0; });
    for (const auto& mask : splitMasks(masks)) {
        std::string m = mask == "*.*" ? std::string("*") : mask;
        const std::u32string foldedMask = DecodeUtf8(UpperCaseAnsi(m));
        for (const auto& name : names)
            if (matchFolded(DecodeUtf8(UpperCaseAnsi(name)), foldedMask)) list.push_back(name);
    }
}

// Splits "folder/mask" into its folder and its mask.
void splitSource(std::string_view source, std::string& folder, std::string& mask) {
    const std::string native = qx::os::toNativePath(source);
    folder = qx::os::folderOf(native);
    mask = qx::os::fileName(native);
    if (folder.empty()) folder = "./";
}

bool copyOne(const std::string& from, const std::string& to, bool failIfExists) {
    std::error_code ec;
    auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(from, to, options, ec) && !ec;
}

} // namespace

bool AppendToLog(std::string_view FileName, std::string_view Line) {
    std::string text(Line);
    text += '\n';
    return appendText(FileName, text);
}

bool AppendBlockToLog(std::string_view FileName, const std::vector<std::string>& Lines) {
    std::string text;
    for (const auto& line : Lines) {
        text += line;
        text += '\n';
    }
    return appendText(FileName, text);
}

std::string FileStamp(TDateTime moment) {
    std::string s = FormatDateTime("dd/mm/yyyy hh:nn:ss", moment);
    std::string out;
    for (char c : s) {
        if (c == '/' || c == '.' || c == '-' || c == ':') continue;
        out += c == ' ' ? '_' : c;
    }
    return out;
}

std::string ShortStamp(TDateTime moment) { return FormatDateTime("ddhhnnss", moment); }
std::string NowFileStamp() { return FileStamp(TDateTime::now()); }
std::string NowShortStamp() { return ShortStamp(TDateTime::now()); }

std::string UnusedFileName(std::string_view Path) {
    namespace fs = std::filesystem;
    const fs::path path{std::string(Path)};
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::string(Path);
    const std::string stem = path.stem().string(), extension = path.extension().string();
    for (int n = 2;; ++n) {
        fs::path next = path;
        next.replace_filename(stem + "_" + std::to_string(n) + extension);
        if (!fs::exists(next, ec)) return next.string();
    }
}

bool MatchesFileMask(std::string_view Name, std::string_view Mask) {
    std::string m = Mask == "*.*" ? std::string("*") : std::string(Mask);
    return matchFolded(DecodeUtf8(UpperCaseAnsi(Name)), DecodeUtf8(UpperCaseAnsi(m)));
}

void FindFilesByMask(std::string_view Dir, std::string_view Masks, std::vector<std::string>& List) {
    findByMask(Dir, Masks, List, EntryKind::Files, nullptr);
}

void FindFilesNewer(std::string_view Dir, std::string_view Masks, std::vector<std::string>& List, TDateTime Date) {
    findByMask(Dir, Masks, List, EntryKind::Files, &Date);
}

void FindSubfoldersByMask(std::string_view Dir, std::string_view Masks, std::vector<std::string>& List) {
    findByMask(Dir, Masks, List, EntryKind::Folders, nullptr);
}

bool DeleteFileByMask(std::string_view Directory, std::string_view Mask) {
    std::vector<std::string> files;
    FindFilesByMask(Directory, Mask, files);
    const std::string folder = folderPath(Directory);
    for (const auto& name : files) {
        std::error_code ec;
        if (!fs::remove(folder + name, ec) || ec) return false;
    }
    return true;
}

bool MoveFilesByMask(std::string_view Source, std::string_view Target) {
    std::string folder, mask;
    splitSource(Source, folder, mask);
    const std::string target = folderPath(Target);
    std::vector<std::string> files;
    FindFilesByMask(folder, mask, files);
    for (const auto& name : files) {
        std::error_code ec;
        fs::rename(folder + name, target + name, ec);
        if (ec == std::errc::cross_device_link) {
            // Another file system: copy, then remove the original.
            if (!copyOne(folder + name, target + name, false)) return false;
            ec.clear();
            fs::remove(folder + name, ec);
        }
        if (ec) return false;
    }
    return true;
}

bool CopyFilesByMask(std::string_view Source, std::string_view Target) {
    std::string folder, mask;
    splitSource(Source, folder, mask);
    const std::string target = folderPath(Target);
    std::vector<std::string> files;
    FindFilesByMask(folder, mask, files);
    for (const auto& name : files)
        if (!CopyFileTo(folder + name, target + name, false)) return false;
    return true;
}

bool CopyFileTo(std::string_view Source, std::string_view Dest, bool FailIfExists) {
    try {
        return copyOne(qx::os::toNativePath(Source), qx::os::toNativePath(Dest), FailIfExists);
    } catch (...) {
        return false;
    }
}

void DBFCPZero(std::string_view FileName) {
    const std::string path = qx::os::toNativePath(FileName);
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // A dBASE header is 32 bytes; writing into anything shorter would only
    // lengthen a file that is not a table.
    if (::fstat(fd, &st) == 0 && st.st_size >= 32) {
        const char zero = 0;
        (void)!::pwrite(fd, &zero, 1, 29);
    }
    ::close(fd);
}

bool ReplaceWordInFile(std::string_view FileName, std::string_view Source, std::string_view Desti) {
    const std::string path = qx::os::toNativePath(FileName);
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("Не удалось открыть файл " + std::string(FileName));
        std::ostringstream ss;
        ss << in.rdbuf();
        if (in.bad()) throw std::runtime_error("Ошибка чтения файла " + std::string(FileName));
        text = ss.str();
    }
    if (Source.empty() || text.find(Source) == std::string::npos) return false;
    const std::string replaced = ReplaceSubStr(Source, text, Desti);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Не удалось записать файл " + std::string(FileName));
    out << replaced;
    out.flush();
    if (!out) throw std::runtime_error("Ошибка записи файла " + std::string(FileName));
    return true;
}

std::string GetCommandParams(std::string_view CommandLine) {
    std::size_t b = 0, e = CommandLine.size();
    while (b < e && static_cast<unsigned char>(CommandLine[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(CommandLine[e - 1]) <= ' ') --e;
    std::string_view t = CommandLine.substr(b, e - b);
    if (t.empty()) return {};
    if (t[0] == '"' || t[0] == '\'') {
        auto close = t.find(t[0], 1);
        if (close == std::string_view::npos) return {};
        std::string_view rest = t.substr(close + 1);
        std::size_t rb = 0;
        while (rb < rest.size() && static_cast<unsigned char>(rest[rb]) <= ' ') ++rb;
        return std::string(rest.substr(rb));  // its end is already trimmed with t
    }
    auto blank = t.find(' ');
    if (blank == std::string_view::npos) return {};
    return std::string(t.substr(blank + 1));
}

std::string SafeWorkstationFileName(std::string_view Name) {
    std::string out;
    for (unsigned char c : Name) {
        bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        // A UTF-8 character gives one "_", not one per byte.
        if ((c & 0xC0) == 0x80) continue;
        out += safe ? static_cast<char>(c) : '_';
    }
    return out;
}

bool RunFileFromExeDir(std::string_view FileName, std::string& Error) {
    const std::string exe = qx::os::executablePath();
    if (exe.empty()) {
        Error = "Не удалось определить папку программы";
        return false;
    }
    return qx::os::openWithDesktop(qx::os::joinPath(qx::os::folderOf(exe), FileName), Error);
}
