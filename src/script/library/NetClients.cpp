/*
 * Runs one blocking network request at a time over libcurl and returns its outcome as a Result.
 * Handle::perform turns a Request into libcurl options, and the callbacks above it share one
 * Exchange that collects the answer, enforces size limits and feeds the log. Time-outs and trusted
 * fingerprints come from provider functions set elsewhere and asked at each request. Log lines and
 * error texts pass through Redacted, using the password forms that SecretForms prepares before the
 * transfer starts.
 */
#include "script/library/NetClients.h"

#include "platform/os/Base64.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace qx::net {

namespace {

// libcurl wants its global setup before the first handle; a static object in the Handle
// constructor runs it once.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

CURL* easy(void* p) { return static_cast<CURL*>(p); }

// Gives the form ParseFingerprints produces, capitals without colons, so the two compare as plain
// strings. Byte 63 becomes "3F".
std::string hexUpper(const unsigned char* data, unsigned size) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned i = 0; i < size; ++i) {
        out += hex[data[i] >> 4];
        out += hex[data[i] & 15];
    }
    return out;
}

// The chain is checked as OpenSSL checks it; only when that fails is the
// server's own certificate looked up among the trusted fingerprints.
int verifyWithPins(X509_STORE_CTX* ctx, void* arg) {
    const int ok = X509_verify_cert(ctx);
    if (ok > 0) return ok;
    const auto* pins = static_cast<const std::vector<std::string>*>(arg);
    X509* leaf = X509_STORE_CTX_get0_cert(ctx);
    // From here on, each way out except a match returns the chain's own failed result, with its
    // error still set.
    if (!pins || pins->empty() || !leaf) return ok;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (X509_digest(leaf, EVP_sha256(), md, &size) != 1) return ok;
    const std::string fp = hexUpper(md, size);
    if (std::find(pins->begin(), pins->end(), fp) == pins->end()) return ok;
    // The context still holds the error of the failed chain check; the handshake would keep it as
    // its result if it were not reset.
    X509_STORE_CTX_set_error(ctx, X509_V_OK);
    return 1;
}

// The callback replaces OpenSSL's verification altogether, which is why verifyWithPins runs the
// normal check itself. userptr is the handle's pins_.
CURLcode sslContext(CURL*, void* sslctx, void* userptr) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslctx), verifyWithPins, userptr);
    return CURLE_OK;
}

// The header lines of one answer (and a mail server's reply lines) together.
constexpr size_t kMaxHeaderBytes = size_t{1} << 20;

// State of a single perform call, handed to the callbacks as their user pointer. It points to
// objects on that call's stack and owns only the secrets.
struct Exchange {
    const Request* req = nullptr;
    Result* res = nullptr;
    // True from an outgoing AUTH command until the server's final answer to it.
    bool inAuth = false;
    std::vector<std::string> secrets;
    // maxBody 0 means no limit.
    size_t maxBody = 0, bodyBytes = 0, headerBytes = 0;
    // A callback can only refuse data, which libcurl reports as a general write error; these flags
    // keep the real reason for the message.
    bool bodyTooLong = false, headersTooLong = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    const size_t n = size * count;
    // Subtracting avoids overflow, as bodyBytes stays within maxBody. With a limit of 100 and 90
    // received, a block of 11 is refused and one of 10 is taken.
    if (x->maxBody && n > x->maxBody - x->bodyBytes) {
        x->bodyTooLong = true;
        return 0;
    }
    x->bodyBytes += n;
    // A sink takes the data instead of Body, which then stays empty. Its false return becomes 0,
    // which makes libcurl stop the transfer.
    if (x->req->Sink) return x->req->Sink(data, n) ? n : 0;
    x->res->Body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    const size_t n = size * count;
    if (n > kMaxHeaderBytes - x->headerBytes) {
        x->headersTooLong = true;
        return 0;
    }
    x->headerBytes += n;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // After redirects, StatusLine and Lines thus describe the last response. FTP and mail replies
    // lack this start and simply add up.
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect or 100 Continue) starts anew.
        x->res->StatusLine = line;
        x->res->Lines.clear();
        return n;
    }
    if (!line.empty()) x->res->Lines.push_back(line);
    return n;
}

// libcurl also calls this while nothing moves, so the caller can cancel a silent wait. The upload
// is reported when its total is known, else the download; a non-zero return ends the request.
int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* x = static_cast<Exchange*>(user);
    const bool up = ultotal > 0;
    return x->req->Progress(up ? ulnow : dlnow, up ? ultotal : dltotal) ? 0 : 1;
}

// Read position in a body that the request owns; at does not pass its size.
struct Upload {
    const std::string* bytes;
    size_t at = 0;
};

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    // Returns 0 once everything is handed out, which libcurl takes as the end of the body.
    const size_t n = std::min(size * count, u->bytes->size() - u->at);
    std::memcpy(buffer, u->bytes->data() + u->at, n);
    u->at += n;
    return n;
}

std::string upperWord(const std::string& s) {
    // Without a blank, find gives npos and the whole line is the word.
    std::string w = s.substr(0, s.find(' '));
    // The cast matters: toupper is undefined for negative char values.
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w;
}

// A protocol line as it goes to the log: what logs the client in is left out.
std::string redactedOut(Exchange& x, const std::string& line) {
    const std::string word = upperWord(line);
    if (word == "AUTH") {
        // Later outgoing lines may be the bare base64 name and password. onDebug clears this at a
        // final reply such as 235, 535, +OK or -ERR, while "334" and "+ " ask for the next step
        // and keep it.
        x.inAuth = true;
        const size_t sp = line.find(' ');
        const size_t sp2 = sp == std::string::npos ? sp : line.find(' ', sp + 1);
        // "AUTH PLAIN abc" becomes "AUTH PLAIN ***"; "AUTH LOGIN" has no third word and stays
        // whole.
        return sp2 == std::string::npos ? line : line.substr(0, sp2) + " ***";
    }
    if (word == "PASS" || word == "APOP") return word + " ***";
    if (x.inAuth) return "***";
    return line;
}

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* x = static_cast<Exchange*>(user);
    if (!x->req->Log) return 0;
    // Bodies and raw TLS data stay out of the log.
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT && type != CURLINFO_TEXT) return 0;
    std::string text(data, size);
    size_t at = 0;
    // One call may bring several lines, such as a whole HTTP request head. They are split so that
    // the checks for a line's first word work and each line gets its own mark.
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? text.size() : nl + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.empty()) continue;
        // A server may echo what it was given, also in base64: the password
        // goes on in none of its forms.
        line = Redacted(std::move(line), x->secrets);
        if (type == CURLINFO_HEADER_OUT) {
            // HTTP authorisation goes in a header.
            std::string lowerLine = line;
            // Header names may come in any case, so the comparison is made in small letters.
            for (char& c : lowerLine) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lowerLine.rfind("authorization:", 0) == 0) line = "Authorization: ***";
            else line = redactedOut(*x, line);
            // "<<" marks what the client sent, ">>" what the server answered and "*" libcurl's own
            // remarks.
            x->req->Log("<< " + line);
        } else if (type == CURLINFO_HEADER_IN) {
            // The server's answer to the login ends it.
            if (x->inAuth && !line.empty() && (line[0] == '2' || line[0] == '4' || line[0] == '5' || line[0] == '+' ||
                                               line[0] == '-'))
                if (line.rfind("334", 0) != 0 && line.rfind("+ ", 0) != 0) x->inAuth = false;
            x->req->Log(">> " + line);
        } else {
            x->req->Log("* " + line);
        }
    }
    return 0;
}

} // namespace

Handle::Handle() {
    static CurlGlobal global;
    // May give null; perform checks for it and reports the failure.
    curl_ = curl_easy_init();
}

Handle::~Handle() {
    if (curl_) curl_easy_cleanup(easy(curl_));
}

// Cleaning up drops the connections libcurl keeps open, which curl_easy_reset would not do. The
// new handle leaves the object ready for further requests.
void Handle::close() {
    if (curl_) curl_easy_cleanup(easy(curl_));
    curl_ = curl_easy_init();
}

// Returns a reference so that the program can assign its own source of the setting. The
// function-local static exists by the first call, whatever the order of initialization.
std::function<int()>& DefaultTimeoutSecondsProvider() {
    static std::function<int()> provider;
    return provider;
}

int DefaultTimeoutSeconds() {
    const int seconds = DefaultTimeoutSecondsProvider() ? DefaultTimeoutSecondsProvider()() : 30;
    // Zero or less falls back to 30, so a setting cannot turn the wait off.
    return seconds > 0 ? seconds : 30;
}

std::function<int()>& DefaultRequestTimeoutSecondsProvider() {
    static std::function<int()> provider;
    return provider;
}

int DefaultRequestTimeoutSeconds() {
    const int seconds = DefaultRequestTimeoutSecondsProvider() ? DefaultRequestTimeoutSecondsProvider()() : 0;
    // The same rule for the whole request, with the default given in minutes: zero or less does
    // not mean endless.
    return seconds > 0 ? seconds : 60 * kDefaultRequestTimeoutMinutes;
}

namespace {

// "10 мин" for whole minutes, else "45 с".
std::string durationText(long seconds) {
    // 120 gives "2 мин", 90 gives "90 с".
    return seconds % 60 == 0 ? std::to_string(seconds / 60) + " мин" : std::to_string(seconds) + " с";
}

} // namespace

// A failed transfer is reported in Code and Error. The request's strings and upload body must stay
// alive and unchanged until the call returns.
Result Handle::perform(const Request& r) {
    Result res;
    CURL* h = easy(curl_);
    if (!h) {
        res.Code = CURLE_FAILED_INIT;
        res.Error = "Интернет-клиент недоступен";
        return res;
    }
    // Clears the options of the previous request but keeps open connections, so a following
    // request can reuse them. It has to precede the settings below.
    curl_easy_reset(h);
    Exchange x;
    x.req = &r;
    x.res = &res;
    if (r.Conn) x.secrets = SecretForms(r.Conn->Username, r.Conn->Password);
    // The caller's limit wins. Otherwise an answer going to a sink is unlimited and one held in
    // memory gets the default limit.
    x.maxBody = r.MaxAnswerBytes ? r.MaxAnswerBytes : r.Sink ? 0 : kDefaultMaxAnswerBytes;
    curl_easy_setopt(h, CURLOPT_URL, r.Url.c_str());
    // Keeps libcurl from using signals for time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Only the protocol of the URL's kind; redirects stay on the web.
    std::string scheme = r.Url.substr(0, r.Url.find("://"));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string allowed = "http,https";
    // Each kind allows its plain and TLS form. An unknown scheme such as file keeps the web pair
    // and is refused by libcurl.
    if (scheme == "http" || scheme == "https") allowed = "http,https";
    else if (scheme == "ftp" || scheme == "ftps") allowed = "ftp,ftps";
    else if (scheme == "pop3" || scheme == "pop3s") allowed = "pop3,pop3s";
    else if (scheme == "smtp" || scheme == "smtps") allowed = "smtp,smtps";
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, allowed.c_str());
    // What began inside TLS stays there: no redirect steps down to plain http.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    // Certificates: the system's, the host name, and the listed fingerprints.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Asked anew for each request, so a changed list takes effect without a restart. The member
    // keeps the list alive behind the pointer given to libcurl.
    pins_ = TrustedFingerprintsProvider() ? TrustedFingerprintsProvider()() : std::vector<std::string>{};
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, sslContext);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &pins_);

    // A peer that never answers holds nobody: connecting and each wait for
    // the next byte end after the connection's time-out or the default one.
    const long defaultMs = 1000L * DefaultTimeoutSeconds();
    // A positive value of the connection wins; zero or less means the default.
    const long connectMs = r.Conn && r.Conn->ConnectTimeoutMs > 0 ? r.Conn->ConnectTimeoutMs : defaultMs;
    const long readMs = r.Conn && r.Conn->ReadTimeoutMs > 0 ? r.Conn->ReadTimeoutMs : defaultMs;
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts this time in whole seconds, so 1500 ms becomes 2. Zero would switch the check
    // off, hence the lower bound of 1.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, (readMs + 999) / 1000));
    // Refuses an answer whose announced length is already too big; onBody counts the ones that
    // announce none.
    if (x.maxBody) curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(x.maxBody));
    // Remembered for the error text: TLS was demanded here and not by the caller.
    bool tlsForLogin = false;
    if (r.Conn) {
        const Connection& c = *r.Conn;
        // Either part alone counts as a login.
        const bool login = !c.Username.empty() || !c.Password.empty();
        if (login) {
            curl_easy_setopt(h, CURLOPT_USERNAME, c.Username.c_str());
            curl_easy_setopt(h, CURLOPT_PASSWORD, c.Password.c_str());
        }
        // A login to a mail server in plain text only when the caller chose
        // so: not choosing asks for STARTTLS. FTP servers of exchange
        // partners seldom speak TLS; there the caller asks for it.
        const bool plainLoginProtocol = scheme == "smtp" || scheme == "pop3" || scheme == "imap";
        // A negative value means not chosen. 2 demands TLS, 3 tries it and goes on without; other
        // values set nothing here. The smtps and pop3s schemes start with TLS, so they need no
        // upgrade.
        int tls = c.UseTLS;
        if (tls < 0) {
            tlsForLogin = login && plainLoginProtocol;
            tls = tlsForLogin ? 2 : 0;
        }
        if (tls == 2) curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        else if (tls == 3) curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    }
    // A peer that sends a byte now and then passes the wait above; the whole
    // request still ends.
    const long wholeSeconds = r.TimeoutSeconds > 0 ? r.TimeoutSeconds : DefaultRequestTimeoutSeconds();
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 1000L * wholeSeconds);

    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &x);
    if (r.Log) {
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, onDebug);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, &x);
        // libcurl calls the debug function only in verbose mode.
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    }
    if (r.Progress) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &x);
        // Progress calls are off by default, so the callback alone would do nothing.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    // libcurl keeps pointers to these lists without copying them, so they are freed after the
    // transfer. Appending to a null list starts one.
    curl_slist* headers = nullptr;
    for (const std::string& line : r.Headers) headers = curl_slist_append(headers, line.c_str());
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_slist* quote = nullptr;
    for (const std::string& line : r.Quote) quote = curl_slist_append(quote, line.c_str());
    if (quote) curl_easy_setopt(h, CURLOPT_QUOTE, quote);
    curl_slist* rcpt = nullptr;
    for (const std::string& a : r.MailRcpt) rcpt = curl_slist_append(rcpt, ("<" + a + ">").c_str());
    // With recipients but no sender the address becomes "<>", the empty return path of SMTP. The
    // local string may end with the block, since libcurl copies it.
    if (!r.MailFrom.empty() || rcpt) {
        const std::string from = "<" + r.MailFrom + ">";
        curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
        curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    }
    // Replaces only the command word; how the body is sent still follows from the options below.
    if (!r.CustomRequest.empty()) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, r.CustomRequest.c_str());
    if (r.NoBody) curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (r.FollowRedirects) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    }
    if (r.FileTime) curl_easy_setopt(h, CURLOPT_FILETIME, 1L);
    if (r.AsciiTransfer) curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 1L);
    // The dash lets libcurl choose the local address the server connects back to.
    if (r.ActiveFtp) curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
    if (r.Append) curl_easy_setopt(h, CURLOPT_APPEND, 1L);
    if (!r.Range.empty()) curl_easy_setopt(h, CURLOPT_RANGE, r.Range.c_str());
    Upload up{r.Upload};
    if (r.Upload) {
        if (r.Post) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            // POSTFIELDS is not copied, so the body must outlive the transfer. The explicit size
            // lets it contain zero bytes.
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, r.Upload->data());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.Upload->size()));
        } else {
            // Other uploads, such as PUT, FTP or mail, are fetched piece by piece through onRead.
            curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(h, CURLOPT_READFUNCTION, onRead);
            curl_easy_setopt(h, CURLOPT_READDATA, &up);
            curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(r.Upload->size()));
        }
    }
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    // Measured around the whole call; libcurl's own clock starts later and
    // ends the request up to a millisecond early (it rounds up).
    const auto started = std::chrono::steady_clock::now();
    const CURLcode rc = curl_easy_perform(h);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    res.Code = rc;
    // Stays 0 when no answer came; these values are read after a failure too.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    res.Status = status;
    // -1 stands for a length the server did not tell.
    curl_off_t length = -1;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) res.ContentLength = length;
    curl_off_t filetime = -1;
    if (r.FileTime && curl_easy_getinfo(h, CURLINFO_FILETIME_T, &filetime) == CURLE_OK) res.FileTime = filetime;
    const char* entry = nullptr;
    // The text belongs to the handle, so it is copied into the result.
    if (curl_easy_getinfo(h, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry) res.EntryPath = entry;
    // libcurl has one code for both time-outs, so the elapsed time tells them apart. With a limit
    // of 30 s, an end after 29.999 s plus the 250 ms margin counts as the whole request running
    // out.
    const bool wholeRequestEnded = elapsed + std::chrono::milliseconds(250) >= std::chrono::seconds(wholeSeconds);
    if (rc != CURLE_OK) {
        res.Error = errorText[0] ? errorText : curl_easy_strerror(rc);
        // The callbacks' flags come first, because the code alone would show only a write error.
        if (x.bodyTooLong || rc == CURLE_FILESIZE_EXCEEDED)
            res.Error = "Ответ сервера длиннее " + std::to_string(x.maxBody) + " байт";
        else if (x.headersTooLong)
            res.Error = "Заголовки ответа сервера длиннее " + std::to_string(kMaxHeaderBytes) + " байт";
        else if (rc == CURLE_OPERATION_TIMEDOUT && wholeRequestEnded)
            res.Error = "Запрос к серверу не завершился за " + durationText(wholeSeconds) +
                        (r.TimeoutSeconds > 0 ? std::string()
                                              : std::string(" (общая настройка ") + RequestTimeoutName + " раздела " +
                                                    RequestTimeoutSection + ", в минутах)");
        else if (rc == CURLE_OPERATION_TIMEDOUT)
            res.Error = "Сервер не ответил за отведённое время (" + res.Error + ")";
        else if (rc == CURLE_USE_SSL_FAILED && tlsForLogin)
            res.Error = "Сервер не предлагает TLS: имя и пароль открытым текстом не передаются (UseTLS = 0 разрешает это)";
        // Comes last, since libcurl's text may quote a server reply or a URL holding the password.
        res.Error = Redacted(std::move(res.Error), x.secrets);
    }
    // Freeing a null list does nothing, so unused ones need no check.
    curl_slist_free_all(headers);
    curl_slist_free_all(quote);
    curl_slist_free_all(rcpt);
    // The options pointed at this call's data; none of it may outlive it.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    return res;
}

std::vector<std::string> ParseFingerprints(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        // A SHA-256 digest has 32 bytes, thus 64 digits; entries of another length are dropped
        // silently.
        if (cur.size() == 64) out.push_back(cur);
        cur.clear();
    };
    for (char c : text) {
        if (c == ';' || c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            flush();
        } else if (c == ':') {
            // Colons between byte pairs are skipped, so "AB:CD" and "abcd" read the same.
            continue;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            cur += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            // 65 characters are already too long, so digits that follow cannot complete an entry;
            // the next separator clears it.
            cur = std::string(65, 'x');  // not a fingerprint: dropped
        }
    }
    // The last entry may have no separator after it.
    flush();
    return out;
}

std::function<std::vector<std::string>()>& TrustedFingerprintsProvider() {
    static std::function<std::vector<std::string>()> provider;
    return provider;
}

std::vector<std::string> SecretForms(std::string_view user, std::string_view password) {
    std::vector<std::string> forms;
    // Without a password there is nothing to hide; the user name alone is not masked.
    if (password.empty()) return forms;
    auto base64 = [](const std::string& bytes) { return qx::os::EncodeBase64(bytes); };
    const std::string pass(password), name(user);
    forms.push_back(pass);
    // Inside a longer base64 token the password may start at any of three
    // places of a group; the characters it alone decides are the same.
    for (size_t k = 0; k < 3; ++k) {
        // The k zero bytes shift the password within base64's three-byte groups.
        const std::string coded = base64(std::string(k, '\0') + pass);
        // Bounds of the characters made of password bits alone, first rounded up and end rounded
        // down. For k = 1 and 4 bytes: first = 13 / 6 = 2, end = 40 / 6 = 6, so characters 2 to 5
        // are kept.
        const size_t first = (8 * k + 5) / 6, end = 8 * (k + pass.size()) / 6;
        // Pieces under 4 characters would also match ordinary text.
        if (end > first && end - first >= 4) forms.push_back(coded.substr(first, end - first));
    }
    // The whole tokens of AUTH PLAIN and LOGIN.
    forms.push_back(base64(pass));
    // AUTH PLAIN joins an optional identity, the name and the password with zero bytes; this form
    // has no identity and the next repeats the name there.
    forms.push_back(base64(std::string(1, '\0') + name + '\0' + pass));
    forms.push_back(base64(name + '\0' + name + '\0' + pass));
    if (std::string escaped = EscapePath(pass); escaped != pass) forms.push_back(escaped);
    // Longer forms first, so that a form inside another goes with it.
    std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    // unique removes only neighbours, so it depends on the sort before it.
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    return forms;
}

std::string Redacted(std::string line, const std::vector<std::string>& forms) {
    for (const std::string& f : forms) {
        if (f.empty()) continue;
        // Moving past the three stars keeps the search out of its own replacement; otherwise a
        // password of "*" would match for ever.
        for (size_t p = 0; (p = line.find(f, p)) != std::string::npos; p += 3) line.replace(p, f.size(), "***");
    }
    return line;
}

// The slash stays, so a whole path can be passed. Each byte is coded on its own: "a b" becomes
// "a%20b" and a two-byte UTF-8 letter becomes two codes.
std::string EscapePath(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // unsigned char keeps both hex indexes within 0 to 15 for bytes above 127.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace qx::net
