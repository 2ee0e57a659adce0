#include "platform/os/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::os {

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
    std::string tmp = target_.string() + ".XXXXXX";
    fd_ = ::mkstemp(tmp.data());
    if (fd_ < 0) fail("create");
    else temp_ = tmp;
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void ReplacingFile::fail(const char* what) {
    if (error_.empty()) error_ = std::string(what) + ": " + std::strerror(errno);
}

bool ReplacingFile::write(const void* data, std::size_t size) {
    if (!error_.empty() || fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write");
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void ReplacingFile::commit() {
    auto raise = [&] { throw std::runtime_error("Cannot write the file " + target_.string() + ": " + error_); };
    if (!error_.empty() || fd_ < 0) raise();
    struct stat st {};
    ::fchmod(fd_, ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    // On the disk before it takes the old file's name: a crash right after
    // the rename must not leave an empty file behind. A writer that opened
    // the file by its name wrote to the same file: its data is synced here.
    if (::fsync(fd_) != 0) fail("sync");
    if (::close(fd_) != 0) fail("close");
    fd_ = -1;
    if (!error_.empty()) raise();
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail("rename");
        raise();
    }
    committed_ = true;
    // The rename itself lives in the folder.
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void replaceFile(const std::filesystem::path& path, std::string_view data) {
    ReplacingFile file(path);
    file.write(data.data(), data.size());
    file.commit();
}

} // namespace qx::os
