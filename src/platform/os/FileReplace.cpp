#include "platform/os/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::os {

void replaceFile(const std::filesystem::path& path, std::string_view data)
{
    const auto fail = [&](const char* what) {
        throw std::runtime_error("Cannot write the file " + path.string() + ": " + what + ": " + std::strerror(errno));
    };
    std::string tmp = path.string() + ".XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        fail("create");
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, 0644);
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            fail("write");
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        fail("close");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        fail("rename");
    }
}


} // namespace qx::os
