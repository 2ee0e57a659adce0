/*
 * Connects to a device over TCP and exchanges bytes with it, limiting each wait for the socket by
 * a time-out. All calls share fd_, where -1 means not connected: connect() fills it, and writing
 * or reading without it raises DeviceError. The socket is non-blocking, so a call tries first and
 * waits through clock_ only when it cannot go on. A socket error closes the connection and a new
 * connect() is needed, while a time-out leaves it open.
 */
#include "platform/devices/TcpClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qx::devices {

void TcpClient::connect(const std::string& host, int port, int timeoutMs) {
    // Drops any earlier connection first, so the fd_ test at the end speaks only of this attempt.
    close();
    peer_ = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0) throw DeviceError("Нет связи с " + peer_ + ": адрес не найден", ::gai_strerror(rc));
    std::string why = "нет адресов";
    // One limit for all addresses, counted after the name lookup: of 3000 ms, a first address
    // refused after 1000 leaves 2000 for the next.
    const int64_t deadline = clock_.nowMs() + timeoutMs;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        int error = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                const int64_t left = deadline - clock_.nowMs();
                if (left > 0 && clock_.waitReady(fd, POLLOUT, left)) {
                    // Writable means only that the attempt has ended; SO_ERROR tells whether it
                    // succeeded.
                    socklen_t len = sizeof error;
                    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
                } else {
                    error = ETIMEDOUT;
                }
            }
        }
        if (error == 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fd_ = fd;
            break;
        }
        why = std::strerror(error);
        ::close(fd);
        // A refused address leads on to the next one, a time-out ends the search.
        if (error == ETIMEDOUT) break;
    }
    ::freeaddrinfo(found);
    if (fd_ < 0) throw DeviceError("Нет связи с " + peer_, why);
}

void TcpClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TcpClient::writeAll(std::string_view bytes, int timeoutMs) {
    if (fd_ < 0) throw DeviceError("Нет связи с " + peer_, "соединение закрыто");
    int64_t deadline = clock_.nowMs() + timeoutMs;
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t w = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (w > 0) {
            bytes.remove_prefix(static_cast<size_t>(w));
            deadline = clock_.nowMs() + timeoutMs;  // the time-out is for a peer that takes nothing
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN) {
            // Saved because close() may change errno.
            const int e = errno;
            close();
            throw DeviceError("Связь с " + peer_ + " прервана", std::strerror(e));
        }
        const int64_t left = deadline - clock_.nowMs();
        if (left <= 0 || !clock_.waitReady(fd_, POLLOUT, left))
            throw DeviceError("Устройство " + peer_ + " не принимает данные");
    }
}

// Returns with the first bytes that come, up to max, so a longer answer needs repeated calls. For
// a max above 0, an empty result means the peer has closed its side; silence until the deadline
// raises DeviceError instead.
std::string TcpClient::read(size_t max, int timeoutMs) {
    if (fd_ < 0) throw DeviceError("Нет связи с " + peer_, "соединение закрыто");
    std::string out(max, '\0');
    const int64_t deadline = clock_.nowMs() + timeoutMs;
    for (;;) {
        const ssize_t r = ::recv(fd_, out.data(), max, 0);
        if (r >= 0) {
            out.resize(static_cast<size_t>(r));
            return out;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            const int e = errno;
            close();
            throw DeviceError("Связь с " + peer_ + " прервана", std::strerror(e));
        }
        const int64_t left = deadline - clock_.nowMs();
        if (left <= 0 || !clock_.waitReady(fd_, POLLIN, left))
            throw DeviceError("Устройство " + peer_ + " не ответило");
    }
}

} // namespace qx::devices
