// The Internet clients against peers on the loopback that misbehave: one
// that takes the connection and never answers, one that sends without end,
// an https server that redirects to plain http, and a mail server that
// repeats the password it was given. The clients give up, stop, refuse and
// keep the password out of the log.

#include "script/library/NetClients.h"

#include "LoopbackServers.h"
#include "support/BoundedRun.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// While it lives the default time-out is one second and the certificate is trusted.
struct ShortDefaults {
    explicit ShortDefaults(const loopback::TestCertificate* cert = nullptr)
        : timeout(qx::net::DefaultTimeoutSecondsProvider()), trusted(qx::net::TrustedFingerprintsProvider()) {
        qx::net::DefaultTimeoutSecondsProvider() = [] { return 1; };
        if (cert) qx::net::TrustedFingerprintsProvider() = [fp = cert->fingerprint] { return qx::net::ParseFingerprints(fp); };
    }
    ~ShortDefaults() {
        qx::net::DefaultTimeoutSecondsProvider() = timeout;
        qx::net::TrustedFingerprintsProvider() = trusted;
    }
    std::function<int()> timeout;
    std::function<std::vector<std::string>()> trusted;
};

// Answers every request with a body that never ends, as fast as it can send.
class EndlessHttp {
public:
    EndlessHttp()
        : server_([this](loopback::Conn& c) {
              std::string line;
              while (c.readLine(line) && !line.empty()) {
              }
              if (!c.write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n")) return;
              const std::string chunk(64 * 1024, 'x');
              while (!stop_ && c.write(chunk)) sent_ += chunk.size();
          }) {}
    ~EndlessHttp() {
        stop_ = true;
        server_.stop();
    }
    int port() const { return server_.port(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    loopback::Server server_;
};

TEST(NetClients, APeerThatNeverAnswersEndsInTheDefaultTimeOut) {
    ShortDefaults defaults;
    qx::test::LoopbackPeer silent;
    silent.start();
    qx::net::Handle h;
    qx::net::Request r;
    r.Url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/price.json";
    const qx::net::Result res = h.perform(r);
    EXPECT_FALSE(res.ok());
    EXPECT_EQ(res.Error.rfind("Сервер не ответил за отведённое время", 0), 0u) << res.Error;
}

// A byte every 100 ms passes the one-second wait for the next byte; the
// whole request still ends, at the caller's bound or else at the default
// one, whose setting the error names.
TEST(NetClients, APeerThatTricklesEndsInTheWholeRequestTimeOut) {
    ShortDefaults defaults;
    const std::function<int()> previous = qx::net::DefaultRequestTimeoutSecondsProvider();
    qx::net::DefaultRequestTimeoutSecondsProvider() = [] { return 2; };
    struct Case {
        long callerSeconds;
        std::string error;
    };
    for (const Case& c : {Case{2, "Запрос к серверу не завершился за 2 с"},
                          Case{0, "Запрос к серверу не завершился за 2 с (общая настройка NetRequestTimeOut раздела ИНТЕРНЕТ, "
                                  "в минутах)"}}) {
        loopback::TrickleHttp peer;
        qx::net::Handle h;
        qx::net::Request r;
        r.Url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/price.json";
        r.TimeoutSeconds = c.callerSeconds;
        const qx::net::Result res = h.perform(r);
        EXPECT_EQ(res.Error, c.error);
        EXPECT_GT(res.Body.size(), 5u) << "the bytes came more often than the wait for the next one";
    }
    qx::net::DefaultRequestTimeoutSecondsProvider() = previous;
}

// A body kept in memory stops at its bound (the default one, in a child
// whose memory is capped below what the stream would take), a file's at
// the bound its caller gives.
TEST(NetClients, AnAnswerWithoutEndStopsAtItsSizeBound) {
    EndlessHttp server;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    qx::test::BoundedLimits cap;
    cap.MemoryBytes = std::size_t{1536} << 20;
    const qx::test::BoundedOutcome o = qx::test::RunBounded(
        [&] {
            qx::net::Handle h;
            qx::net::Request r;
            r.Url = url;
            const qx::net::Result res = h.perform(r);
            return res.Error + " " + std::to_string(res.Body.size() <= qx::net::kDefaultMaxAnswerBytes);
        },
        cap);
    ASSERT_TRUE(o.finished && !o.threw) << o.why();
    EXPECT_EQ(o.text, "Ответ сервера длиннее " + std::to_string(qx::net::kDefaultMaxAnswerBytes) + " байт 1");

    qx::net::Handle h;
    qx::net::Request r;
    r.Url = url;
    std::size_t written = 0;
    r.Sink = [&](const char*, std::size_t n) {
        written += n;
        return true;
    };
    r.MaxAnswerBytes = 1u << 20;
    const qx::net::Result res = h.perform(r);
    EXPECT_EQ(res.Error, "Ответ сервера длиннее 1048576 байт");
    EXPECT_LE(written, 1u << 20);
}

TEST(NetClients, AnHttpsRequestDoesNotFollowARedirectToPlainHttp) {
    loopback::TestCertificate cert;
    ShortDefaults defaults(&cert);
    loopback::HttpServer plain([](const loopback::HttpRequest&) { return loopback::HttpServer::response(200, "открыто"); });
    const std::string target = "http://127.0.0.1:" + std::to_string(plain.port()) + "/";
    loopback::HttpServer secure(
        [&](const loopback::HttpRequest& q) {
            if (q.path == "/next") return loopback::HttpServer::response(200, "защищено");
            return loopback::HttpServer::response(302, "", "Location: " + (q.path == "/down" ? target : std::string("/next")) + "\r\n");
        },
        &cert);
    qx::net::Handle h;
    qx::net::Request r;
    r.FollowRedirects = true;
    r.Url = "https://127.0.0.1:" + std::to_string(secure.port()) + "/up";
    const qx::net::Result kept = h.perform(r);
    EXPECT_TRUE(kept.ok()) << kept.Error;
    EXPECT_EQ(kept.Body, "защищено");
    r.Url = "https://127.0.0.1:" + std::to_string(secure.port()) + "/down";
    const qx::net::Result down = h.perform(r);
    EXPECT_FALSE(down.ok());
    EXPECT_TRUE(plain.requests().empty()) << "the request went to plain http";
}

// The server repeats the password it was given (in base64) in its answer:
// the log shows it in none of its forms.
TEST(NetClients, TheLogShowsThePasswordInNoEncoding) {
    loopback::TestCertificate cert;
    ShortDefaults defaults(&cert);
    loopback::SmtpServer server(&cert, true);
    qx::net::Connection c;
    c.Host = "127.0.0.1";
    c.Username = "shop";
    c.Password = "Tajna-77!пароль";
    const std::string message = "Subject: a\r\n\r\nb\r\n";
    qx::net::Handle h;
    qx::net::Request r;
    r.Url = "smtp://127.0.0.1:" + std::to_string(server.port());
    r.Conn = &c;
    r.MailFrom = "shop@example.com";
    r.MailRcpt = {"a@example.com"};
    r.Upload = &message;
    std::vector<std::string> log;
    r.Log = [&](const std::string& line) { log.push_back(line); };
    const qx::net::Result res = h.perform(r);
    ASSERT_TRUE(res.ok()) << res.Error;
    ASSERT_EQ(server.mails().size(), 1u);
    EXPECT_TRUE(server.mails()[0].tls);
    std::string all;
    for (const std::string& l : log) all += l + "\n";
    EXPECT_NE(all.find("235 2.7.0 Welcome ***"), std::string::npos) << all;
    for (const std::string& form : qx::net::SecretForms(c.Username, c.Password))
        EXPECT_EQ(all.find(form), std::string::npos) << form << "\n" << all;
    // The password in base64 inside longer tokens, at each of the three
    // places of a group it may start ("", "a", "ab", "abc" before it and
    // "tail" after; the tokens of AUTH PLAIN).
    const char* tokens[] = {"VGFqbmEtNzch0L/QsNGA0L7Qu9GMdGFpbA==", "YVRham5hLTc3IdC/0LDRgNC+0LvRjHRhaWw=",
                            "YWJUYWpuYS03NyHQv9Cw0YDQvtC70Yx0YWls", "YWJjVGFqbmEtNzch0L/QsNGA0L7Qu9GMdGFpbA==",
                            "AHNob3AAVGFqbmEtNzch0L/QsNGA0L7Qu9GMdGFpbA==", "c2hvcABzaG9wAFRham5hLTc3IdC/0LDRgNC+0LvRjHRhaWw="};
    for (const char* token : tokens) {
        ASSERT_NE(loopback::base64Decode(token).find("Tajna-77"), std::string::npos) << token;
        const std::string shown = qx::net::Redacted(token, qx::net::SecretForms(c.Username, c.Password));
        EXPECT_NE(shown.find("***"), std::string::npos) << token;
        EXPECT_EQ(loopback::base64Decode(shown).find("Tajna-77"), std::string::npos) << shown;
    }
}

} // namespace
