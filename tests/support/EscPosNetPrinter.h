#pragma once

// A network receipt printer of ours on the loopback: answers every
// real-time status request at once (paper and all fine, or silent when
// told so) and records the rest. With tryPrinterPort it listens on the
// printers' own port 9100 when that is free, else on a free one.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qx::test {

class EscPosNetPrinter {
public:
    explicit EscPosNetPrinter(bool answers = true, bool tryPrinterPort = false) : answers_(answers) {
        for (int port : {tryPrinterPort ? 9100 : 0, 0}) {
            listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int yes = 1;
            ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<uint16_t>(port));
            if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener_, 8) == 0) {
                socklen_t len = sizeof a;
                ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
                port_ = ntohs(a.sin_port);
                break;
            }
            ::close(listener_);
            listener_ = -1;
        }
        thread_ = std::thread([this] { run(); });
    }
    ~EscPosNetPrinter() {
        stop_ = true;
        thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    EscPosNetPrinter(const EscPosNetPrinter&) = delete;
    EscPosNetPrinter& operator=(const EscPosNetPrinter&) = delete;

    int port() const { return port_; }
    // Answers only this many more status requests, then goes silent (the
    // connection stays open and what comes is still taken).
    void answerOnly(int count) { answersLeft_ = count; }
    // The printer's address as the printers' reference takes it.
    std::string address() const { return port_ == 9100 ? "127.0.0.1" : "127.0.0.1:" + std::to_string(port_); }
    // What came, without the status requests.
    std::string printed() {
        std::lock_guard guard(lock_);
        return printed_;
    }

private:
    void run() {
        std::vector<int> conns;
        while (!stop_ && listener_ >= 0) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (int c : conns) fds.push_back({c, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) conns.push_back(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buf[4096];
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0) continue;
                const std::string in(buf, size_t(n));
                for (size_t at = 0; at < in.size();) {
                    if (in.compare(at, 2, "\x10\x04") == 0 && at + 2 < in.size()) {
                        if (answers_ && answersLeft_.load() != 0) {
                            if (answersLeft_.load() > 0) --answersLeft_;
                            ::send(fds[i].fd, "\x12", 1, MSG_NOSIGNAL);
                        }
                        at += 3;
                        continue;
                    }
                    std::lock_guard guard(lock_);
                    printed_ += in[at++];
                }
            }
        }
        for (int c : conns) ::close(c);
    }
    bool answers_;
    std::atomic<int> answersLeft_{-1};  // -1: no limit
    int listener_ = -1, port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::string printed_;
};

} // namespace qx::test
