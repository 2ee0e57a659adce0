#pragma once

// The Internet clients behind scripts' HTTP, FTP, POP3 and SMTP objects, on
// libcurl. A handle keeps its connection between requests (a POP3 session
// lasts until the handle goes, so deletions take effect on its QUIT).
//
// Every TLS connection checks the server's certificate chain against the
// system's certificates and its host name; a server with a certificate of
// its own is accepted only when the SHA-256 fingerprint of that certificate
// is among the ones the administrator listed. A request that starts on
// https never follows a redirect to plain http.
//
// A server that never answers, or answers without end, does not hold the
// program: connecting and every wait for the next byte have a time-out (30 s
// unless the program's setting or the caller says otherwise), so has the whole
// request (10 minutes unless the setting or the caller says otherwise), and an
// answer kept in memory has a size bound. A login to a mail server goes only inside
// TLS unless the caller chose plain text on purpose (UseTLS 0).
//
//   qx::net::Handle h;
//   qx::net::Request r{.Url = "https://example.com/price.json"};
//   qx::net::Result res = h.perform(r);
//   if (!res.ok()) ... res.Error ...

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::net {

// Where a client connects and how it logs in.
struct Connection {
    std::string Host;
    int Port = 0;  // 0: the protocol's own
    std::string Username;
    std::string Password;
    int ConnectTimeoutMs = 0;  // 0 (or less): the default time-out
    int ReadTimeoutMs = 0;     // no byte for that long ends the transfer; 0 (or less): the default
    // 0 no TLS (plain text chosen on purpose), 1 TLS from the start, 2 STARTTLS
    // required, 3 STARTTLS when offered; -1 not chosen: STARTTLS required
    // when a login goes to a mail server (SMTP, POP3), else as 0.
    int UseTLS = -1;
};

// The time-out of connecting and of waiting for the next byte when the
// connection gives none; the program installs a provider that reads its
// setting. None installed: 30 seconds.
std::function<int()>& DefaultTimeoutSecondsProvider();
int DefaultTimeoutSeconds();

// The time-out of the whole request where the caller sets none
// (Request.TimeoutSeconds 0): a server that sends a byte now and then passes
// the wait for the next byte but still holds nobody longer than this. The
// program installs a provider that reads the common setting named here, in
// minutes; none installed: kDefaultRequestTimeoutMinutes. The error of a
// request it ended names the setting.
inline constexpr const char* RequestTimeoutSection = "ИНТЕРНЕТ";
inline constexpr const char* RequestTimeoutName = "NetRequestTimeOut";
inline constexpr int kDefaultRequestTimeoutMinutes = 10;
std::function<int()>& DefaultRequestTimeoutSecondsProvider();
int DefaultRequestTimeoutSeconds();

// The most bytes of an answer a request keeps in memory, unless it says otherwise.
inline constexpr std::size_t kDefaultMaxAnswerBytes = std::size_t{256} << 20;

// A line of the protocol log; the client's credentials never reach it.
using LogSink = std::function<void(const std::string& line)>;

struct Request {
    std::string Url;
    const Connection* Conn = nullptr;
    std::vector<std::string> Headers;  // HTTP request headers "Name: value"
    std::string CustomRequest;         // HTTP method, FTP list command, POP3 command
    bool NoBody = false;
    std::vector<std::string> Quote;  // FTP commands sent before the transfer
    const std::string* Upload = nullptr;  // bytes sent (HTTP POST body, FTP STOR, SMTP DATA)
    bool Post = false;
    bool Append = false;
    bool AsciiTransfer = false;
    bool ActiveFtp = false;
    bool FollowRedirects = false;
    bool FileTime = false;
    std::string Range;  // "from-to" of an FTP download
    std::string MailFrom;
    std::vector<std::string> MailRcpt;
    long TimeoutSeconds = 0;  // the whole request; 0: DefaultRequestTimeoutSeconds()
    // The most bytes of the answer's body: 0 is kDefaultMaxAnswerBytes for a
    // body kept in Result.Body and no bound for a Sink. A longer answer ends
    // the transfer with an error that says so.
    std::size_t MaxAnswerBytes = 0;
    // Receives the body; false stops the transfer. Empty: the body goes to Result.Body.
    std::function<bool(const char* data, std::size_t size)> Sink;
    LogSink Log;
    // Called as the transfer moves (bytes sent or received so far, and in
    // all when known); false stops it.
    std::function<bool(std::int64_t done, std::int64_t total)> Progress;
};

struct Result {
    int Code = 0;        // 0 done; else libcurl's code
    std::string Error;   // why not, with any password left out (in any encoding)
    long Status = 0;     // HTTP status or the last FTP/POP3/SMTP reply code
    std::string StatusLine;              // "HTTP/1.1 200 OK"
    std::vector<std::string> Lines;      // response headers / server reply lines
    std::string Body;
    std::int64_t ContentLength = -1;
    std::int64_t FileTime = -1;  // seconds since 1970 (MDTM)
    std::string EntryPath;       // the FTP login directory
    bool ok() const { return Code == 0; }
};

class Handle {
public:
    Handle();
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Result perform(const Request& r);
    // Ends the session (POP3 QUIT, FTP QUIT) and forgets the connection.
    void close();

private:
    void* curl_ = nullptr;
    std::vector<std::string> pins_;
};

// SHA-256 fingerprints (64 hex digits, any case, ":" between pairs allowed)
// separated by ";", "," or blanks; invalid entries are left out.
std::vector<std::string> ParseFingerprints(std::string_view text);
// The fingerprints trusted now; the program installs a provider that reads
// its common setting. None installed: no certificate of its own is trusted.
std::function<std::vector<std::string>()>& TrustedFingerprintsProvider();

// A URL path with each segment percent-encoded ("/" kept).
std::string EscapePath(std::string_view path);

// The forms a password may take in a protocol's log: as it is, base64 (as
// AUTH PLAIN and LOGIN send it with the user's name, and at each of the
// three alignments inside a longer token), percent-encoded (in a URL). Each line of a log and every
// error text has all of them replaced by "***".
std::vector<std::string> SecretForms(std::string_view user, std::string_view password);
std::string Redacted(std::string line, const std::vector<std::string>& forms);

}  // namespace qx::net
