#include "script/library/csFindFile.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/value/DateTime.h"

namespace fs = std::filesystem;

namespace {

int nextHandle() {
    static std::atomic<int> n{0};
    return ++n;
}

} // namespace

TcsFindFile::TcsFindFile(qx::ui::Component* owner) : qx::ui::Control(owner) { setVisible(false); }

TcsFindFile::~TcsFindFile() = default;

int TcsFindFile::FindFirst(const std::string& Path, int AAttr) {
    FindClose();
    // Folders, hidden and system entries come only when asked for; the
    // volume label has no meaning here.
    ExcludeAttr = ~AAttr & (FindFileAttr::Hidden | FindFileAttr::SysFile | FindFileAttr::VolumeID | FindFileAttr::Directory);
    std::string path = Path;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string::size_type slash = path.rfind('/');
    std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    folder_ = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
    if (pattern.empty() || pattern == "*.*") pattern = "*";
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return FindFileError::PathNotFound;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Hidden entries match as any other; their attribute decides.
        if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    pending_.assign(names.rbegin(), names.rend());
    FindHandle = nextHandle();
    int r = FindNext();
    if (r != 0) {
        FindClose();
        return FindFileError::FileNotFound;
    }
    return 0;
}

int TcsFindFile::FindNext() {
    if (!FindHandle) return FindFileError::NoMoreFiles;
    while (!pending_.empty()) {
        std::string name = std::move(pending_.back());
        pending_.pop_back();
        if (describe(name)) return 0;
    }
    return FindFileError::NoMoreFiles;
}

void TcsFindFile::FindClose() {
    pending_.clear();
    FindHandle = 0;
}

bool TcsFindFile::describe(const std::string& Name) {
    struct stat st {};
    std::string full = folder_ == "/" ? "/" + Name : folder_ + "/" + Name;
    if (::stat(full.c_str(), &st) != 0) return false;
    int a = 0;
    if (S_ISDIR(st.st_mode)) a |= FindFileAttr::Directory;
    if (!(st.st_mode & S_IWUSR)) a |= FindFileAttr::ReadOnly;
    if (!Name.empty() && Name[0] == '.') a |= FindFileAttr::Hidden;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) a |= FindFileAttr::SysFile;
    if (a & ExcludeAttr) return false;
    Attr = a;
    FileName = Name;
    Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
    std::tm tm {};
    time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    Time = tm.tm_year + 1900 < 1980 ? 0
                                     : ((tm.tm_year + 1900 - 1980) << 25) | ((tm.tm_mon + 1) << 21) | (tm.tm_mday << 16) |
                                           (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
    return true;
}

int DateTimeToFileDate(double DateTime) {
    TDateTime d(DateTime);
    int year = d.year();
    if (year < 1980 || year > 2107) return 0;
    std::int64_t ms = static_cast<std::int64_t>(d.timePart() * 86400000.0 + 0.5);
    int secs = static_cast<int>(ms / 1000);
    return ((year - 1980) << 25) | (d.month() << 21) | (d.day() << 16) | ((secs / 3600) << 11) | (((secs / 60) % 60) << 5) |
           ((secs % 60) / 2);
}

double FileDateToDateTime(int FileDate) {
    unsigned v = static_cast<unsigned>(FileDate);
    auto d = TDateTime::tryFromDateTime(static_cast<int>(v >> 25) + 1980, static_cast<int>((v >> 21) & 15), static_cast<int>((v >> 16) & 31),
                                        static_cast<int>((v >> 11) & 31), static_cast<int>((v >> 5) & 63), static_cast<int>(v & 31) * 2);
    return d ? d->Value : 0.0;
}
