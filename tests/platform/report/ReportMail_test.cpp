/*
 * Sends prepared reports by mail to a small SMTP server inside the test process and examines what
 * arrived. The server runs on its own thread, serves a single connection and keeps the commands
 * and the message for the test to search. The cases go from a direct call with an attachment,
 * through refused addresses, to the mail command of the preview window. That last case works
 * through settings and variables shared by the process, which it clears at the end.
 */
#include "platform/report/ReportMail.h"

#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"
#include "core/data/ReportVariables.h"
#include "platform/os/Folders.h"
#include "platform/report/Preview.h"
#include "platform/ui/Application.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace qx::report;

namespace {

// A mail sink on the loopback address: answers one session of SMTP and
// keeps what it was sent. `refuseRecipient` answers RCPT with 550.
class SmtpSink {
public:
    // Port 0 lets the system pick a free port, which getsockname then reads back for the client.
    // The socket is listening before the thread starts, so a client may connect as soon as the
    // constructor returns, even if accept has not been reached.
    explicit SmtpSink(bool refuseRecipient = false) : refuse_(refuseRecipient) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 1);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SmtpSink() {
        // Wakes a thread still waiting in accept when no client ever came. Without it the join
        // below could wait forever.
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
        // A client that falls silent for ten seconds makes read fail, which ends the session and
        // lets the destructor finish.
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
            // One read may bring half a line or several lines, so complete ones are taken from the
            // buffer until none is left, and the rest waits for more bytes.
            while (true) {
                if (inData) {
                    const size_t end = buf.find("\r\n.\r\n");
                    if (end == std::string::npos) break;
                    // The message ends at a line holding a single dot. Adding 2 keeps the line
                    // break before the dot, and erasing 5 removes the whole end mark. Text is kept
                    // as sent, with doubled leading dots left in.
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
                // Has to come before the command checks, because this line carries credentials and
                // not a command. The exact "AUTH PLAIN" is tested ahead of the "AUTH" prefix,
                // which takes the form with credentials on the same line.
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

// Fills in a prepared page by hand, so the mail tests need no template, dataset or PrepareReport
// run.
TfrPreparedReport onePage() {
    TfrPreparedReport r;
    r.StyleIndex(PreparedStyle{});
    PreparedPage p;
    p.width = 794;
    p.height = 1123;
    PreparedObject o;
    o.x = 40, o.y = 40, o.w = 400, o.h = 20;
    o.text = "Остатки на складе";
    p.objects.push_back(o);
    r.Pages.push_back(p);
    return r;
}

} // namespace

TEST(ReportMail, ExportedReportArrivesWholeAtTheServer) {
    SmtpSink sink;
    MailSettings s;
    s.Host = "127.0.0.1";
    s.Port = sink.port;
    s.Sender = "shop@example.com";
    s.Login = "shop";
    s.Password = "Секрет-123";
    MailMessage m;
    m.To = {"boss@example.com"};
    m.Subject = "Остатки";
    m.Body = "Отчет во вложении";
    const TfrPreparedReport report = onePage();
    // FRP is used because its content can be compared with SaveToString() directly.
    MailReport(report, *FindExportFilter("FRP"), "Остатки.frp", s, m);
    EXPECT_NE(sink.commands.find("MAIL FROM:<shop@example.com>"), std::string::npos) << sink.commands;
    EXPECT_NE(sink.commands.find("RCPT TO:<boss@example.com>"), std::string::npos);
    // The attachment is the prepared report, byte for byte.
    const size_t start = sink.data.find("filename=");
    ASSERT_NE(start, std::string::npos) << sink.data;
    // The blank line after the file name ends the headers of this part, and 4 skips its two line
    // breaks. The base64 text runs from there to the next boundary.
    const size_t body = sink.data.find("\r\n\r\n", start) + 4;
    const size_t end = sink.data.find("--quaxel-part-boundary", body);
    std::string b64;
    // Base64 is broken into lines for mail, so the breaks are dropped before decoding.
    for (size_t i = body; i < end; ++i)
        if (sink.data[i] != '\r' && sink.data[i] != '\n') b64 += sink.data[i];
    EXPECT_EQ(DecodeBase64(b64), report.SaveToString());
    // Header text outside ASCII travels as an encoded word: character set, B for base64, then the
    // data.
    EXPECT_NE(sink.data.find("Subject: =?UTF-8?B?" + EncodeBase64("Остатки") + "?="), std::string::npos);
}

TEST(ReportMail, RefusedOrUnparsableAddressesAreErrorsWithoutThePassword) {
    MailSettings s;
    s.Host = "127.0.0.1";
    s.Sender = "shop@example.com";
    s.Password = "Секрет-123";
    // The entry with a line break matters most: sent as it stands, it would end the RCPT command
    // and begin a second one. No server is started for this loop.
    for (const char* bad : {"boss", "a b@example.com", "boss@example.com\r\nRCPT TO:<x@y.z>", "@example.com",
                            "boss@@example.com", "boss@example..com"}) {
        EXPECT_FALSE(ValidMailAddress(bad)) << bad;
        MailMessage m;
        m.To = {bad};
        EXPECT_THROW(SendMail(s, m), ReportError) << bad;
    }
    EXPECT_TRUE(ValidMailAddress("boss.office@mail.example.com"));

    // Answers RCPT with 550, so the session gets past connecting and fails at the recipient.
    SmtpSink refusing(true);
    s.Port = refusing.port;
    s.Login = "shop";
    MailMessage m;
    m.To = {"nobody@example.com"};
    try {
        SendMail(s, m);
        FAIL() << "sent";
    } catch (const ReportError& e) {
        // The error should name the server, which helps the user, but must not repeat the
        // password.
        EXPECT_EQ(std::string(e.what()).find("Секрет-123"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
    }
    // After the refusal the client must not go on to DATA.
    EXPECT_TRUE(refusing.data.empty());
}

// The preview's mail command under the report variables: the format chosen
// by MAIL_EXPORTTO without a dialog, the file named after the title with its
// dots as blanks, sent to MAIL_ADDRESS and removed afterwards.
TEST(ReportMail, PreviewMailsTheExportNamedByTheVariables) {
    qx::ui::app().reset();
    SmtpSink sink;
    // The provider is shared by all previews and captures the local sink by reference, so it is
    // emptied again before the test ends.
    TfrPreviewForm::MailSettingsProvider() = [&](MailSettings& s) {
        s.Host = "127.0.0.1";
        s.Port = sink.port;
        s.Sender = "shop@example.com";
        return true;
    };
    TReportVariables& vars = ReportVariables();
    // These variables are global too, and are removed below so that later previews do not inherit
    // them.
    vars.Set("MAIL_SHOWEXPORTDIALOG", Variant("NO"));
    vars.Set("MAIL_EXPORTTO", Variant("csv"));
    vars.Set("MAIL_ADDRESS", Variant("boss@example.com"));
    vars.Set("MAIL_SUBJECT", Variant("Остатки"));
    TfrPreviewForm* form = ShowPreparedReport(onePage(), "Остатки на 01.12.2026");
    form->pressKey('M', qx::ui::shift::Ctrl);
    EXPECT_NE(sink.commands.find("RCPT TO:<boss@example.com>"), std::string::npos) << sink.commands;
    const std::string name = "Остатки на 01 12 2026.csv";
    // The name holds Cyrillic letters and is encoded as a whole, so it is searched for in its
    // base64 form. On failure only the first 2000 bytes are printed.
    EXPECT_NE(sink.data.find(EncodeBase64(name)), std::string::npos) << sink.data.substr(0, 2000);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(qx::os::tempFolder()) / name));
    for (const char* v : {"MAIL_SHOWEXPORTDIALOG", "MAIL_EXPORTTO", "MAIL_ADDRESS", "MAIL_SUBJECT"}) vars.Remove(v);
    TfrPreviewForm::MailSettingsProvider() = {};
    qx::ui::app().reset();
}
