/*
 * Turns a lock name into a file path once, in the constructor, and then takes or drops an
 * exclusive flock on that file. The descriptor is the whole state: fd_ is 0 or more while the lock
 * is held and -1 otherwise. tryLock stores it only after flock succeeded, and unlock, the
 * destructor and move assignment give it up by closing it.
 */
#include "platform/os/NamedMutex.h"
#include "platform/os/TextCase.h"

#include "platform/os/Folders.h"
#include "platform/os/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qx::os {
namespace {

constexpr std::string_view kGlobalPrefix = "Global\\";
constexpr std::string_view kLocalPrefix = "Local\\";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && lowerRus(text.substr(0, prefix.size())) == lowerRus(prefix);
}

// Turns each byte into itself or %XX, so "Shop 1" becomes "Shop%201". "%" is encoded too, which
// keeps two different names from meeting in one file name. Letter case is kept, so names that
// differ in case can be different locks.
std::string encodeName(std::string_view name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        // A dot counts as plain only after the first character: ".." becomes "%2E.".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '_' || c == '{' || c == '}' || (c == '.' && !out.empty());
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

} // namespace

NamedMutex::NamedMutex(std::string_view name, std::string_view folder)
{
    bool global = false;
    if (startsWithIgnoringCase(name, kGlobalPrefix)) {
        global = true;
        name.remove_prefix(kGlobalPrefix.size());
    } else if (startsWithIgnoringCase(name, kLocalPrefix)) {
        name.remove_prefix(kLocalPrefix.size());
    }
    const std::string base = folder.empty() ? (global ? tempFolder() : runtimeFolder()) : std::string(folder);
    path_ = joinPath(base, "quaxel-" + encodeName(name) + ".lock");
}

NamedMutex::~NamedMutex() { unlock(); }

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
NamedMutex::NamedMutex(NamedMutex&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1))
{
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept
{
    if (this != &other) {
        // The lock held so far is dropped first; overwriting fd_ would leave its descriptor open
        // and the old file locked.
        unlock();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool NamedMutex::tryLock()
{
    std::string ignored;
    return tryLock(ignored);
}

bool NamedMutex::tryLock(std::string& error)
{
    error.clear();
    // Taking a lock already held succeeds without counting, so one unlock releases it however
    // often tryLock was called.
    if (fd_ >= 0)
        return true;
    // Machine-wide lock files are shared by all users; whoever created one
    // leaves it readable to the others, and a read-only descriptor is enough
    // for flock.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = "Cannot open the lock file " + path_ + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // The umask may have cut the mode given to open: with 077 the file is created as 0600, and
    // other users could not open it even for reading. The owner puts the read bits back.
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 0044) != 0044)
        fchmod(fd, 0644);
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved because close may change errno before the message is made.
        const int saved = errno;
        ::close(fd);
        error = saved == EWOULDBLOCK ? "The lock " + path_ + " is held by another process"
                                     : "Cannot lock " + path_ + ": " + std::strerror(saved);
        return false;
    }
    fd_ = fd;
    return true;
}

void NamedMutex::unlock()
{
    if (fd_ < 0)
        return;
    ::close(fd_); // closing the only descriptor releases the flock
    fd_ = -1;
}

} // namespace qx::os
