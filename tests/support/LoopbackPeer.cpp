/*
 * Plays a scripted TCP peer on a background thread: the test queues steps through chained calls,
 * starts the thread, talks to the port and asks finish whether the script held. All steps are
 * queued before start, because run walks the list without a lock. Received bytes and the failure
 * flag are shared under the mutex, while the stop and done flags are atomics. The thread polls in
 * slices of 20 ms, so it notices a stop soon.
 */
#include "support/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace qx::test {

namespace {

int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace

// The socket listens from here on, so a client may connect before start; its connection waits in
// the backlog until run accepts it.
LoopbackPeer::LoopbackPeer() { listener_ = listenOnLoopback(port_); }

LoopbackPeer::~LoopbackPeer() {
    // The flag is set before the join, since nothing else ends the run of a silent peer, and the
    // listener is closed last, since run polls it.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

int LoopbackPeer::unusedPort() {
    int port = 0;
    const int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}

LoopbackPeer& LoopbackPeer::expect(std::string bytes) {
    steps_.push_back({Step::Expect, std::move(bytes)});
    return *this;
}
LoopbackPeer& LoopbackPeer::answer(std::string bytes) {
    steps_.push_back({Step::Answer, std::move(bytes)});
    return *this;
}
LoopbackPeer& LoopbackPeer::closeConnection() {
    steps_.push_back({Step::Close, {}});
    return *this;
}

void LoopbackPeer::start() {
    thread_ = std::thread([this] { run(); });
}

bool LoopbackPeer::finish(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard guard(lock_);
    return done_ && !failed_;
}

std::string LoopbackPeer::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

void LoopbackPeer::run() {
    int conn = -1;
    while (!stop_ && conn < 0) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) conn = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    size_t consumed = 0;
    for (const Step& step : steps_) {
        if (stop_ || conn < 0) break;
        if (step.kind == Step::Answer) {
            ::send(conn, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
        } else if (step.kind == Step::Close) {
            ::close(conn);
            conn = -1;
        } else {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            bool found = false;
            while (!stop_ && !found && std::chrono::steady_clock::now() < until) {
                {
                    std::lock_guard guard(lock_);
                    // The search starts behind the previous match, so equal expectations need
                    // separate bytes: with ABAB received, two expects of AB match at 0 and 2 and
                    // leave consumed at 4.
                    const size_t at = received_.find(step.bytes, consumed);
                    if (at != std::string::npos) {
                        consumed = at + step.bytes.size();
                        found = true;
                        break;
                    }
                }
                pollfd p{conn, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                char buffer[4096];
                const ssize_t r = ::recv(conn, buffer, sizeof buffer, 0);
                // End of stream or an error ends the wait before the 20 seconds are up, and the
                // step counts as failed.
                if (r <= 0) break;
                std::lock_guard guard(lock_);
                received_.append(buffer, static_cast<size_t>(r));
            }
            if (!found) {
                std::lock_guard guard(lock_);
                failed_ = true;
                break;
            }
        }
    }
    // A silent peer keeps the connection open until the test ends.
    while (!stop_ && conn >= 0 && steps_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (conn >= 0) ::close(conn);
    // Set last, when failed_ has its final value and the connection is closed, so finish reads a
    // settled result.
    done_ = true;
}

} // namespace qx::test
