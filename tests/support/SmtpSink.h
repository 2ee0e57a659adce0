/*
 * The constructor opens a listening socket and starts a thread, which serves the first client to
 * connect and then ends. That thread cuts the incoming bytes into command lines or a message body,
 * switching to the body after DATA and back at the end mark. It fills data and commands without a
 * lock, so they are for reading once the client's session is over.
 */
#pragma once

// A mail sink on the loopback address for tests of the program's mail:
// answers one session of SMTP and keeps what it was sent.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace qx::test {

// A mail sink on the loopback address: answers one session of SMTP and
// keeps what it was sent. `refuseRecipient` answers RCPT with 550.
class SmtpSink {
public:
    explicit SmtpSink(bool refuseRecipient = false) : refuse_(refuseRecipient) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname can report only after bind.
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 1);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SmtpSink() {
        // Wakes a thread still blocked in accept when no client came; otherwise the join below
        // would wait forever.
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    int port = 0;
    std::string data;      // the message after DATA
    std::string commands;  // every command line

private:
    void serve() {
        const int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        // A client silent for ten seconds makes read fail, which ends the session and lets the
        // destructor's join return.
        timeval tv{10, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        auto say = [&](const std::string& s) { (void)!write(c, s.data(), s.size()); };
        say("220 sink ESMTP\r\n");
        std::string buf;
        bool inData = false;
        bool awaitingAuth = false;
        char chunk[4096];
        while (true) {
            const ssize_t n = read(c, chunk, sizeof chunk);
            if (n <= 0) break;
            buf.append(chunk, static_cast<size_t>(n));
            // One read may bring several lines or part of one: complete ones are handled here, the
            // rest stays in buf.
            while (true) {
                if (inData) {
                    const size_t end = buf.find("\r\n.\r\n");
                    if (end == std::string::npos) break;
                    // Keeps the line break before the lone dot: for "Hi\r\n.\r\n" end is 2, data
                    // gets "Hi\r\n" and all 7 bytes leave buf.
                    data = buf.substr(0, end + 2);
                    buf.erase(0, end + 5);
                    inData = false;
                    say("250 queued\r\n");
                    continue;
                }
                const size_t nl = buf.find("\r\n");
                if (nl == std::string::npos) break;
                const std::string line = buf.substr(0, nl);
                buf.erase(0, nl + 2);
                commands += line + "\n";
                // Tested first, because the line after a bare AUTH PLAIN holds credentials,
                // whatever it looks like.
                if (awaitingAuth) {
                    awaitingAuth = false;
                    say("235 ok\r\n");
                } else if (line == "AUTH PLAIN") {
                    awaitingAuth = true;
                    say("334 \r\n");
                } else if (line.rfind("EHLO", 0) == 0) say("250-sink\r\n250 AUTH PLAIN\r\n");
                else if (line.rfind("AUTH", 0) == 0) say("235 ok\r\n");
                else if (line.rfind("RCPT", 0) == 0) say(refuse_ ? "550 no such user\r\n" : "250 ok\r\n");
                else if (line == "DATA") {
                    say("354 go on\r\n");
                    inData = true;
                } else if (line == "QUIT") {
                    say("221 bye\r\n");
                    close(c);
                    return;
                } else say("250 ok\r\n");
            }
        }
        close(c);
    }
    int fd_ = -1;
    bool refuse_;
    std::thread thread_;
};

} // namespace qx::test
