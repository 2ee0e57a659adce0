/*
 * Runs in-process servers that tests point Internet clients at. Server owns the listening socket,
 * a thread and, when given a certificate, a TLS context; its loop wraps an accepted connection in
 * a Conn and hands it to the handler of the protocol class around it. Handlers run on the server's
 * thread and keep what they receive under a mutex, while the test reads copies from its own
 * thread. The protocol classes declare their Server last, so it is built after the state its
 * handler uses and joined before that state is destroyed.
 */
#pragma once

// Small servers on 127.0.0.1 for the Internet clients' tests: each listens
// on a free port, serves its connections one after another on a thread of
// its own and stops when destroyed. They speak just enough HTTP, SMTP, FTP
// and POP3 for the clients, and record what they were sent.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

// A connection: plain, or TLS on top of it.
class Conn {
public:
    // Takes ownership of both the descriptor and the TLS session. A descriptor of -1 is accepted:
    // writes then fail, reads run into the 5 s wait, and nothing is closed at the end.
    explicit Conn(int fd, SSL* ssl = nullptr) : fd_(fd), ssl_(ssl) {}
    ~Conn() {
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    // A send may take only part of the bytes, so the loop goes on from where it stopped: if 4096
    // of 10000 are taken, the next call starts at 4096. On a plain connection MSG_NOSIGNAL turns a
    // vanished peer into a false result instead of a SIGPIPE that would end the test program. An
    // empty string succeeds without sending anything.
    bool write(const std::string& s) {
        std::size_t at = 0;
        while (at < s.size()) {
            const long n = ssl_ ? SSL_write(ssl_, s.data() + at, static_cast<int>(s.size() - at))
                                : ::send(fd_, s.data() + at, s.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    // One line without its end; false when the peer is gone or 5 s pass.
    bool readLine(std::string& line) {
        line.clear();
        for (;;) {
            // Input arrives in pieces that need not match lines, so the rest stays in buf_ for the
            // next read. With "NOOP\r\nQU" buffered, this call returns "NOOP" and leaves "QU".
            // Because the CR is dropped only when present, a bare LF ends a line too.
            const std::size_t nl = buf_.find('\n');
            if (nl != std::string::npos) {
                line = buf_.substr(0, nl);
                buf_.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            if (!fill()) return false;
        }
    }
    // On failure out keeps its old value and the bytes received so far stay buffered. Bytes beyond
    // n are kept for the next read.
    bool readBytes(std::size_t n, std::string& out) {
        while (buf_.size() < n)
            if (!fill()) return false;
        out = buf_.substr(0, n);
        buf_.erase(0, n);
        return true;
    }
    // STARTTLS: the connection goes on inside TLS from here.
    bool startTls(SSL_CTX* ctx) {
        ssl_ = SSL_new(ctx);
        SSL_set_fd(ssl_, fd_);
        // Plain text buffered before the handshake must not be read later as if it had come
        // through TLS. If the handshake fails the session is still held in ssl_, and the
        // destructor frees it.
        buf_.clear();
        return SSL_accept(ssl_) > 0;
    }
    // Everything until the peer closes.
    std::string readAll() {
        // A silence of 5 s ends this as well as a close, since fill() reports both the same way.
        while (fill()) {
        }
        // A moved-from string has no promised content, so the clear is what makes the buffer
        // certainly empty.
        std::string out = std::move(buf_);
        buf_.clear();
        return out;
    }

private:
    bool fill() {
        // TLS may already hold decrypted bytes from an earlier record. The socket would then show
        // nothing to read, and polling it would wait 5 s for data that is already here, so the
        // poll is skipped while SSL_pending reports some.
        if (!ssl_ || SSL_pending(ssl_) == 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return false;
        }
        char b[4096];
        const long n = ssl_ ? SSL_read(ssl_, b, sizeof b) : ::recv(fd_, b, sizeof b, 0);
        if (n <= 0) return false;
        buf_.append(b, static_cast<std::size_t>(n));
        return true;
    }
    int fd_;
    SSL* ssl_;
    std::string buf_;
};

// Returns the listening descriptor, which the caller must close, and puts the port in host byte
// order into the parameter.
inline int listenLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, so servers running side by side don't collide;
    // getsockname below reads back which it was.
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Accepts one connection within 5 s; -1 otherwise.
inline int acceptOne(int listener) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return -1;
    return ::accept(listener, nullptr, nullptr);
}

// A self-signed certificate for 127.0.0.1 and localhost, with its SHA-256
// fingerprint in hexadecimal capitals.
struct TestCertificate {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::string fingerprint;
    TestCertificate() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // X.509 counts versions from zero, so 2 means version 3, the one that may carry
        // extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 239);
        // The validity starts an hour ago, which allows for small clock differences, and ends a
        // day from now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // Issuer and subject are the same name, which together with signing by its own key makes
        // the certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // Clients compare the host they connect to with these alternative names; an address has to
        // stand there as IP, not as DNS, to match.
        if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")) {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing comes after the extension is added because the signature covers it. The digest
        // comes after signing, since it is taken over the whole certificate, signature included.
        X509_sign(cert, key, EVP_sha256());
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned size = 0;
        X509_digest(cert, EVP_sha256(), md, &size);
        static const char* hex = "0123456789ABCDEF";
        // Two digits per byte with colons between: bytes 0x0A, 0xF3 give "0A:F3". SHA-256 has 32
        // bytes, so the result is 95 characters long.
        for (unsigned i = 0; i < size; ++i) {
            if (i) fingerprint += ':';
            fingerprint += hex[md[i] >> 4];
            fingerprint += hex[md[i] & 15];
        }
    }
    ~TestCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// Serves connections one at a time with `serve` until destroyed.
class Server {
public:
    using Handler = std::function<void(Conn&)>;
    // The socket listens and port_ is set before the thread starts, so port() is valid as soon as
    // the constructor returns, and a client that connects early waits in the system's queue. With
    // a certificate TLS starts at the first byte of a connection; a switch in mid-connection is
    // left to the handler.
    explicit Server(Handler serve, const TestCertificate* tls = nullptr) : serve_(std::move(serve)) {
        listener_ = listenLoopback(port_);
        if (tls) {
            ctx_ = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate(ctx_, tls->cert);
            SSL_CTX_use_PrivateKey(ctx_, tls->key);
        }
        thread_ = std::thread([this] { loop(); });
    }
    ~Server() {
        stop();
        ::close(listener_);
        if (ctx_) SSL_CTX_free(ctx_);
    }
    // Ends serving (the connection being served is finished first).
    void stop() {
        // The loop looks at the flag between connections, so the join lasts as long as the handler
        // in progress. The joinable test lets the destructor call this again after an explicit
        // stop().
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    int connections() const { return connections_; }

private:
    void loop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The short wait bounds how long an idle server takes to notice stop_: about 50 ms. A
            // blocking accept would leave the join hanging until some client came.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            // Counted before the handshake, so a connection whose TLS fails is included.
            ++connections_;
            SSL* ssl = nullptr;
            if (ctx_) {
                ssl = SSL_new(ctx_);
                SSL_set_fd(ssl, fd);
                if (SSL_accept(ssl) <= 0) {
                    // No Conn owns the session or the descriptor yet, so both are released by hand
                    // here.
                    SSL_free(ssl);
                    ::close(fd);
                    continue;
                }
            }
            Conn c(fd, ssl);
            serve_(c);
        }
    }
    Handler serve_;
    int listener_ = -1;
    int port_ = 0;
    SSL_CTX* ctx_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// ---------------------------------------------------------------- HTTP

struct HttpRequest {
    std::string method, path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// One request per connection; `answer` gives the whole response text.
class HttpServer {
public:
    explicit HttpServer(std::function<std::string(const HttpRequest&)> answer, const TestCertificate* tls = nullptr)
        : answer_(std::move(answer)), server_([this](Conn& c) { serve(c); }, tls) {}
    int port() const { return server_.port(); }
    // Returns a copy made under the lock, because the server's thread may be adding a request at
    // the same moment.
    std::vector<HttpRequest> requests() {
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }
    // The length is counted in bytes of the body. Text in extra lands among the headers, so each
    // header in it must end with CR LF itself; the blank line after it is added here. For example
    // response(404, "no") starts with "HTTP/1.1 404 Error" and carries a Content-Length of 2.
    static std::string response(int code, const std::string& body, const std::string& extra = {}) {
        return "HTTP/1.1 " + std::to_string(code) + (code == 200 ? " OK" : " Error") + "\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" + body;
    }

private:
    void serve(Conn& c) {
        HttpRequest r;
        std::string line;
        if (!c.readLine(line)) return;
        // Only the first two words are kept: "GET /a HTTP/1.1" gives the method "GET" and the path
        // "/a".
        std::istringstream first(line);
        first >> r.method >> r.path;
        while (c.readLine(line) && !line.empty()) {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            // Header names are case-insensitive in HTTP, so one spelling in the map lets the
            // search for "content-length" below, and a test's own lookups, work however the client
            // wrote them. A repeated header keeps its last value.
            for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            r.headers[name] = value;
        }
        // Without this header no body is read and r.body stays empty; waiting for one would cost
        // the 5 s timeout.
        if (auto it = r.headers.find("content-length"); it != r.headers.end()) c.readBytes(std::stoul(it->second), r.body);
        {
            std::lock_guard<std::mutex> l(m_);
            // Recorded before the answer is written, so a test whose client has its response
            // already finds the request in requests().
            requests_.push_back(r);
        }
        c.write(answer_(r));
    }
    std::function<std::string(const HttpRequest&)> answer_;
    std::mutex m_;
    std::vector<HttpRequest> requests_;
    Server server_;
};

// Answers a request with headers at once, then one byte of its body every
// 100 ms: enough for a client's wait for the next byte, never done. It
// closes after 20 s, so a client without a bound for the whole request ends
// with a body instead of hanging its test.
class TrickleHttp {
public:
    TrickleHttp()
        : server_([this](Conn& c) {
              std::string line;
              while (c.readLine(line) && !line.empty()) {
              }
              if (!c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")) return;
              for (int i = 0; i < 200 && !stop_ && c.write("x"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }) {}
    ~TrickleHttp() {
        // The flag has to be set first: stop() waits for the handler, which would otherwise go on
        // sending bytes for up to 20 s.
        stop_ = true;
        server_.stop();
    }
    int port() const { return server_.port(); }

private:
    std::atomic<bool> stop_{false};
    Server server_;
};

// Gathers 6 bits per character and gives out a byte whenever 8 are there. "QUI=" runs 6, 12 (out
// comes 'A', 4 left), 10 (out comes 'B', 2 left); '=' is not in the alphabet and is skipped, and
// the 2 spare bits are dropped.
inline std::string base64Decode(const std::string& s) {
    static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buf = 0;
    int bits = 0;
    for (char ch : s) {
        const std::size_t p = abc.find(ch);
        if (p == std::string::npos) continue;
        // Old bits are never cleared: they move out at the top of the unsigned value, and the mask
        // below takes just the 8 wanted ones.
        buf = (buf << 6) | static_cast<unsigned>(p);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buf >> bits) & 0xFF);
        }
    }
    return out;
}

// ---------------------------------------------------------------- SMTP

// Offers AUTH LOGIN; records the envelope, the login and the message.
// With a certificate it offers STARTTLS too; `echo` makes it repeat the
// password it was given (in base64) in its answer to the login.
class SmtpServer {
public:
    explicit SmtpServer(const TestCertificate* startTls = nullptr, bool echo = false)
        : echo_(echo), server_([this](Conn& c) { serve(c); }) {
        if (startTls) {
            tls_ = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate(tls_, startTls->cert);
            SSL_CTX_use_PrivateKey(tls_, startTls->key);
        }
    }
    ~SmtpServer() {
        // The handler may still be using tls_ for a handshake, and the member server_ is destroyed
        // only after this body, so the thread is ended explicitly before the context is freed.
        server_.stop();
        if (tls_) SSL_CTX_free(tls_);
    }
    int port() const { return server_.port(); }
    struct Mail {
        std::string from, user, password, data;
        std::vector<std::string> rcpt;
        bool tls = false;  // the login and the message came inside TLS
    };
    std::vector<Mail> mails() {
        std::lock_guard<std::mutex> l(m_);
        return mails_;
    }

private:
    void serve(Conn& c) {
        Mail mail;
        c.write("220 localhost ESMTP test\r\n");
        std::string line;
        while (c.readLine(line)) {
            const std::string cmd = line.substr(0, 4);
            if (cmd == "EHLO" || cmd == "HELO") {
                // STARTTLS is offered only while the connection is plain. A client that greets
                // again after the switch sees AUTH LOGIN alone.
                c.write(tls_ && !mail.tls ? "250-localhost\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n" : "250-localhost\r\n250 AUTH LOGIN\r\n");
            } else if (line == "STARTTLS" && tls_ && !mail.tls) {
                c.write("220 go ahead\r\n");
                // After a failed handshake neither side can go back to plain text, so the
                // connection is ended.
                if (!c.startTls(tls_)) return;
                mail.tls = true;
            } else if (line.rfind("AUTH LOGIN", 0) == 0) {
                // The user name may come on the same line, starting at position 11, just past
                // "AUTH LOGIN " with its space; otherwise it is asked for and read from the next
                // line.
                std::string user = line.size() > 11 ? line.substr(11) : "";
                if (user.empty()) {
                    c.write("334 VXNlcm5hbWU6\r\n");
                    if (!c.readLine(user)) return;
                }
                mail.user = base64Decode(user);
                c.write("334 UGFzc3dvcmQ6\r\n");
                std::string pass;
                if (!c.readLine(pass)) return;
                mail.password = base64Decode(pass);
                // With echo_ the password goes back exactly as it was received, still encoded,
                // while mail.password holds the decoded one. Any login is accepted.
                c.write(echo_ ? "235 2.7.0 Welcome " + pass + "\r\n" : "235 2.7.0 Authentication successful\r\n");
            } else if (cmd == "MAIL") {
                // The whole command line is kept, parameters included, and likewise for the
                // recipients.
                mail.from = line;
                c.write("250 OK\r\n");
            } else if (cmd == "RCPT") {
                mail.rcpt.push_back(line);
                c.write("250 OK\r\n");
            } else if (cmd == "DATA") {
                // A line holding a single dot ends the message. The client doubles a dot that
                // begins a line, and the loop takes one off again: "..x" is stored as ".x". Line
                // ends are written back as CR LF.
                c.write("354 go on\r\n");
                while (c.readLine(line) && line != ".") mail.data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
                {
                    std::lock_guard<std::mutex> l(m_);
                    // Stored before the reply goes out, so a client told that the mail is queued
                    // can rely on mails() having it.
                    mails_.push_back(mail);
                }
                c.write("250 OK queued\r\n");
            } else if (cmd == "QUIT") {
                c.write("221 bye\r\n");
                return;
            } else {
                c.write("250 OK\r\n");
            }
        }
    }
    bool echo_;
    SSL_CTX* tls_ = nullptr;
    std::mutex m_;
    std::vector<Mail> mails_;
    Server server_;
};

// ---------------------------------------------------------------- FTP

// Files in memory under absolute paths; the login directory is "/home".
class FtpServer {
public:
    FtpServer() : server_([this](Conn& c) { serve(c); }) { dirs_ = {"/", "/home"}; }
    int port() const { return server_.port(); }
    std::map<std::string, std::string> files() {
        std::lock_guard<std::mutex> l(m_);
        return files_;
    }
    // The path must be in the form resolve() gives, absolute and without a closing slash, because
    // lookups compare it whole. No directory is created along with the file: CWD knows only those
    // in dirs_.
    void putFile(const std::string& path, const std::string& bytes) {
        std::lock_guard<std::mutex> l(m_);
        files_[path] = bytes;
    }
    std::vector<std::string> commands() {
        std::lock_guard<std::mutex> l(m_);
        return commands_;
    }

private:
    // Makes the key used in files_ and dirs_. In "/home" the name "a.txt" becomes "/home/a.txt";
    // in "/" it becomes "/a.txt" without a double slash; "/x/" becomes "/x", while "/" itself
    // stays.
    std::string resolve(const std::string& cwd, const std::string& name) const {
        std::string p = !name.empty() && name[0] == '/' ? name : (cwd == "/" ? "" : cwd) + "/" + name;
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        return p;
    }
    void serve(Conn& c) {
        std::string cwd = "/home", line, renameFrom;
        int dataListener = -1;
        c.write("220 test ftp\r\n");
        // Takes the client's data connection and closes the listener that EPSV opened, so one EPSV
        // serves one transfer. Without a preceding EPSV, or when no client comes within 5 s, it
        // gives -1.
        auto dataConn = [&]() -> int {
            const int fd = dataListener < 0 ? -1 : acceptOne(dataListener);
            if (dataListener >= 0) ::close(dataListener);
            dataListener = -1;
            return fd;
        };
        while (c.readLine(line)) {
            {
                std::lock_guard<std::mutex> l(m_);
                commands_.push_back(line);
            }
            const std::size_t sp = line.find(' ');
            std::string cmd = line.substr(0, sp);
            for (char& ch : cmd) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            const std::string arg = sp == std::string::npos ? "" : line.substr(sp + 1);
            // Held while a command is answered, and released by itself on continue and break.
            // Transfers unlock it first, since waiting for the client's data connection would
            // otherwise block a test calling files() or putFile().
            std::unique_lock<std::mutex> l(m_);
            if (cmd == "USER") c.write("331 password\r\n");
            else if (cmd == "PASS") c.write(arg == "secret" ? "230 ok\r\n" : "530 denied\r\n");
            else if (cmd == "PWD") c.write("257 \"" + cwd + "\"\r\n");
            else if (cmd == "CWD") {
                const std::string to = resolve(cwd, arg);
                if (dirs_.count(to)) {
                    cwd = to;
                    c.write("250 ok\r\n");
                } else {
                    c.write("550 no such directory\r\n");
                }
            } else if (cmd == "TYPE" || cmd == "NOOP") c.write("200 ok\r\n");
            else if (cmd == "REST") c.write("350 ok\r\n");
            else if (cmd == "FEAT") c.write("211-Features:\r\n SIZE\r\n MDTM\r\n REST STREAM\r\n211 End\r\n");
            else if (cmd == "EPSV") {
                int port = 0;
                dataListener = listenLoopback(port);
                // The extended form names only the port between the bars; the client uses the host
                // of the control connection.
                c.write("229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)\r\n");
            } else if (cmd == "SIZE") {
                auto it = files_.find(resolve(cwd, arg));
                c.write(it == files_.end() ? "550 no file\r\n" : "213 " + std::to_string(it->second.size()) + "\r\n");
            } else if (cmd == "MDTM") {
                c.write(files_.count(resolve(cwd, arg)) ? "213 20260315103000\r\n" : "550 no file\r\n");
            } else if (cmd == "RETR") {
                auto it = files_.find(resolve(cwd, arg));
                if (it == files_.end()) {
                    c.write("550 no file\r\n");
                    continue;
                }
                // Copied while locked, so a putFile() during the transfer can't change what is
                // being sent.
                const std::string bytes = it->second;
                l.unlock();
                c.write("150 sending\r\n");
                Conn d(dataConn());
                d.write(bytes);
                c.write("226 done\r\n");
            } else if (cmd == "STOR" || cmd == "APPE") {
                const std::string path = resolve(cwd, arg);
                l.unlock();
                c.write("150 go\r\n");
                std::string bytes;
                {
                    // Reading goes on until the client closes the data connection, which is how
                    // FTP marks the end of a file. The inner block closes this side too before the
                    // store is confirmed.
                    Conn d(dataConn());
                    bytes = d.readAll();
                }
                l.lock();
                // APPE on a file that doesn't exist starts from an empty one, so it acts like
                // STOR; on "ab" with "cd" sent it leaves "abcd".
                files_[path] = cmd == "APPE" ? files_[path] + bytes : bytes;
                c.write("226 stored\r\n");
            } else if (cmd == "LIST" || cmd == "NLST") {
                std::string out;
                for (const auto& [path, bytes] : files_) {
                    const std::size_t slash = path.rfind('/');
                    // Lists only files lying directly in the current directory. For "/home/a.txt"
                    // the last slash is at 5, leaving "/home"; for "/a.txt" it is at 0, where one
                    // character is kept so that the parent reads "/" and not an empty string.
                    if (path.substr(0, slash == 0 ? 1 : slash) != cwd) continue;
                    const std::string name = path.substr(slash + 1);
                    // The argument is sought anywhere in the name, not matched as a pattern: "rep"
                    // finds "report.txt". An empty argument or "*" lists all.
                    if (!arg.empty() && arg != "*" && name.find(arg) == std::string::npos) continue;
                    out += cmd == "LIST" ? "-rw-r--r-- 1 u g " + std::to_string(bytes.size()) + " Mar 15 10:30 " + name + "\r\n"
                                         : name + "\r\n";
                }
                l.unlock();
                c.write("150 list\r\n");
                Conn d(dataConn());
                d.write(out);
                c.write("226 done\r\n");
            } else if (cmd == "DELE") {
                c.write(files_.erase(resolve(cwd, arg)) ? "250 deleted\r\n" : "550 no file\r\n");
            } else if (cmd == "MKD") {
                dirs_.insert(resolve(cwd, arg));
                c.write("257 created\r\n");
            } else if (cmd == "RMD") {
                c.write(dirs_.erase(resolve(cwd, arg)) ? "250 removed\r\n" : "550 no dir\r\n");
            } else if (cmd == "RNFR") {
                // Only the name is remembered here; the file moves when RNTO follows.
                renameFrom = resolve(cwd, arg);
                c.write(files_.count(renameFrom) ? "350 ready\r\n" : "550 no file\r\n");
            } else if (cmd == "RNTO") {
                files_[resolve(cwd, arg)] = files_[renameFrom];
                files_.erase(renameFrom);
                c.write("250 renamed\r\n");
            } else if (cmd == "QUIT") {
                c.write("221 bye\r\n");
                // Leaves the loop instead of returning, so that a listener opened by EPSV and
                // never used for a transfer is closed below.
                break;
            } else {
                c.write("500 unknown\r\n");
            }
        }
        if (dataListener >= 0) ::close(dataListener);
    }
    std::mutex m_;
    std::map<std::string, std::string> files_;
    std::set<std::string> dirs_;
    std::vector<std::string> commands_;
    Server server_;
};

// ---------------------------------------------------------------- POP3

// A mailbox of messages (CR LF lines); deletions take effect on QUIT.
class Pop3Server {
public:
    explicit Pop3Server(std::vector<std::string> messages) : messages_(std::move(messages)), server_([this](Conn& c) { serve(c); }) {}
    int port() const { return server_.port(); }
    std::size_t count() {
        std::lock_guard<std::mutex> l(m_);
        return messages_.size();
    }

private:
    // Gives a message the form it has on the wire: a line that begins with a dot gets another, so
    // ".x" goes out as "..x", and a lone dot closes the reply. Without the doubling a line of one
    // dot would end the message early.
    static std::string stuffed(const std::string& text) {
        std::string out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out += (line.rfind('.', 0) == 0 ? "." : "") + line + "\r\n";
        }
        return out + ".\r\n";
    }
    void serve(Conn& c) {
        // Holds message numbers, counted from 1, for this session alone. Numbers don't shift after
        // a DELE, and a connection that ends without QUIT leaves the mailbox as it was.
        std::set<std::size_t> deleted;
        c.write("+OK test pop3\r\n");
        std::string line;
        bool authed = false;
        while (c.readLine(line)) {
            std::istringstream in(line);
            std::string cmd;
            in >> cmd;
            // Stays 0 when the command has no number, and 0 is never a valid message.
            std::size_t n = 0;
            in >> n;
            std::lock_guard<std::mutex> l(m_);
            // The one test for access to a message: logged in, within range and not marked as
            // deleted. It guards messages_[n - 1] from a number out of range.
            auto valid = [&] { return authed && n >= 1 && n <= messages_.size() && !deleted.count(n); };
            if (cmd == "CAPA") c.write("+OK\r\nUSER\r\nTOP\r\n.\r\n");
            else if (cmd == "USER") c.write("+OK\r\n");
            else if (cmd == "PASS") {
                authed = line.substr(5) == "secret";
                c.write(authed ? "+OK\r\n" : "-ERR denied\r\n");
            } else if (cmd == "NOOP" || cmd == "RSET") c.write(authed ? "+OK\r\n" : "-ERR\r\n");
            else if (cmd == "STAT") {
                // Counts what is left after this session's deletions: with sizes 10, 20 and 30 and
                // message 2 deleted, the reply is "+OK 2 40".
                std::size_t total = 0, count = 0;
                for (std::size_t i = 0; i < messages_.size(); ++i)
                    if (!deleted.count(i + 1)) {
                        ++count;
                        total += messages_[i].size();
                    }
                c.write("+OK " + std::to_string(count) + " " + std::to_string(total) + "\r\n");
            } else if (cmd == "LIST" && n > 0) {
                c.write(valid() ? "+OK " + std::to_string(n) + " " + std::to_string(messages_[n - 1].size()) + "\r\n" : "-ERR no\r\n");
            } else if (cmd == "RETR") {
                c.write(valid() ? "+OK\r\n" + stuffed(messages_[n - 1]) : "-ERR no\r\n");
            } else if (cmd == "TOP") {
                if (!valid()) {
                    c.write("-ERR no\r\n");
                    continue;
                }
                const std::string& m = messages_[n - 1];
                const std::size_t end = m.find("\r\n\r\n");
                // Sends the headers alone, whatever number of body lines was asked for. Adding 2
                // keeps the CR LF of the last header: in "A: 1\r\n\r\ntext" the blank line is
                // found at 4, and the first 6 characters are sent.
                c.write("+OK\r\n" + stuffed(m.substr(0, end == std::string::npos ? m.size() : end + 2)));
            } else if (cmd == "DELE") {
                if (valid()) {
                    deleted.insert(n);
                    c.write("+OK\r\n");
                } else {
                    c.write("-ERR no\r\n");
                }
            } else if (cmd == "QUIT") {
                // Removal works on a fresh list because erasing in place would shift the positions
                // that the numbers in deleted refer to.
                std::vector<std::string> kept;
                for (std::size_t i = 0; i < messages_.size(); ++i)
                    if (!deleted.count(i + 1)) kept.push_back(messages_[i]);
                messages_ = kept;
                c.write("+OK bye\r\n");
                return;
            } else {
                c.write("-ERR unknown\r\n");
            }
        }
    }
    std::mutex m_;
    std::vector<std::string> messages_;
    Server server_;
};

}  // namespace loopback
