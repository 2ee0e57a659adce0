#include "core/data/TakenFile.h"

#include "platform/os/Paths.h"

#include <openssl/evp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string digestOf(const std::string& Bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(Bytes.data(), Bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(digest), size);
}

int64_t modifiedNs(const struct stat& S) { return int64_t(S.st_mtim.tv_sec) * 1000000000 + S.st_mtim.tv_nsec; }

// The lock of the file open on Fd, waited for up to WaitMs.
bool lockFile(int Fd, int Operation, int WaitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    for (;;) {
        if (::flock(Fd, Operation | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool readAll(int Fd, std::string& Bytes) {
    Bytes.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(Fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        Bytes.append(buffer, size_t(n));
    }
}

// Opens Path and takes its lock; the lock is on the file the name names
// once it is held (a file renamed or deleted meanwhile is let go and the
// name opened again). -1 with the reason.
int openLocked(const std::string& Path, int Operation, int WaitMs, std::string& Why) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Why = errno == ENOENT ? "файла нет" : "файл не открывается: " + std::string(std::strerror(errno));
            return -1;
        }
        if (!lockFile(fd, Operation, WaitMs)) {
            ::close(fd);
            Why = "файл занят другой программой";
            return -1;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::stat(Path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    Why = "файл все время заменяется другой программой";
    return -1;
}

} // namespace

bool ReadTakenFile(const std::string& Given, std::string& Bytes, TTakenFile& Taken, std::string& Error, int WaitMs) {
    Taken = {};
    Bytes.clear();
    const std::string path = qx::os::toNativePath(Given);
    const int fd = openLocked(path, LOCK_SH, WaitMs, Error);
    if (fd < 0) return false;
    struct stat st {};
    const bool read = readAll(fd, Bytes) && ::fstat(fd, &st) == 0;
    if (!read) Error = "файл не читается: " + std::string(std::strerror(errno));
    ::close(fd);
    if (!read) return false;
    Taken.Path = path;
    Taken.Device = uint64_t(st.st_dev);
    Taken.Inode = uint64_t(st.st_ino);
    Taken.Size = uint64_t(st.st_size);
    Taken.ModifiedNs = modifiedNs(st);
    Taken.Digest = digestOf(Bytes);
    return true;
}

THeldFile::THeldFile(const TTakenFile& Taken, int WaitMs) {
    if (!Taken.Taken()) {
        why_ = "файл не был прочитан";
        return;
    }
    fd_ = openLocked(Taken.Path, LOCK_EX, WaitMs, why_);
    if (fd_ < 0) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || uint64_t(st.st_dev) != Taken.Device || uint64_t(st.st_ino) != Taken.Inode) {
        why_ = "на месте прочитанного файла теперь другой файл";
        return;
    }
    if (uint64_t(st.st_size) != Taken.Size) {
        why_ = "файл изменился после чтения (было байт: " + std::to_string(Taken.Size) + ", стало: " +
               std::to_string(uint64_t(st.st_size)) + ")";
        return;
    }
    // The same size and time may still hide other bytes written within the
    // time's step: what is there now is compared with what was read.
    std::string bytes;
    if (modifiedNs(st) != Taken.ModifiedNs || !readAll(fd_, bytes) || digestOf(bytes) != Taken.Digest)
        why_ = "файл изменился после чтения";
}

THeldFile::~THeldFile() {
    // Closing the only descriptor lets the lock go.
    if (fd_ >= 0) ::close(fd_);
}
