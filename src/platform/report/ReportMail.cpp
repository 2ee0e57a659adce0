/*
 * Builds a MIME message and sends it over SMTP with libcurl. MailReport exports a report into a
 * temporary directory, reads the file back as an attachment and passes the message to SendMail,
 * which checks the settings and addresses, renders the whole text in memory and lets libcurl pull
 * it through a read callback. Bad settings and failed sends come out as ReportError. BuildMailText
 * checks nothing itself and relies on its caller for valid addresses.
 */
#include "platform/report/ReportMail.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"

namespace qx::report {

namespace {

std::string base64Lines(const std::string& bytes) {
    const std::string b = EncodeBase64(bytes);
    std::string out;
    // Lines hold 76 characters: 60 bytes encode to 80 characters, giving one full line and one of
    // 4; empty input gives no line.
    for (size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
    return out;
}

std::string encodedWord(const std::string& text) {
    // A single byte below 32 or from 128 up encodes the whole text. Line breaks count too, so a
    // subject holding CR LF cannot start a header of its own.
    for (unsigned char c : text)
        if (c >= 128 || c < 32) return "=?UTF-8?B?" + EncodeBase64(text) + "?=";
    return text;
}

struct Upload {
    const std::string* text;
    size_t at = 0;
};

size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    // The count never runs past the end; once everything is sent it is 0, which tells libcurl that
    // the upload is complete.
    const size_t n = std::min(size * count, u->text->size() - u->at);
    std::memcpy(buffer, u->text->data() + u->at, n);
    u->at += n;
    return n;
}

std::string rfc2822Date() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

} // namespace

bool ValidMailAddress(const std::string& a) {
    const size_t at = a.find('@');
    // Exactly one @, with something on both sides; this also makes the domain below non-empty, as
    // front() and back() need.
    if (at == std::string::npos || at == 0 || at + 1 >= a.size() || a.find('@', at + 1) != std::string::npos)
        return false;
    for (unsigned char c : a)
        if (c <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' || c == ')' || c == '\\' ||
            c == 127)
            return false;
    const std::string domain = a.substr(at + 1);
    if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string::npos) return false;
    return true;
}

std::string BuildMailText(const MailSettings& s, const MailMessage& m, const std::string& date) {
    // A fixed boundary is enough, since every part is base64, whose alphabet has no hyphen.
    const std::string boundary = "quaxel-part-boundary-7d1f";
    std::string to;
    for (size_t i = 0; i < m.To.size(); ++i) to += (i ? ", " : "") + m.To[i];
    std::string text = "Date: " + date + "\r\nFrom: " + s.Sender + "\r\nTo: " + to +
                       "\r\nSubject: " + encodedWord(m.Subject) + "\r\nMIME-Version: 1.0\r\n";
    text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    text += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    text += base64Lines(m.Body);
    for (const auto& [name, bytes] : m.Attachments) {
        text += "--" + boundary + "\r\nContent-Type: application/octet-stream; name=\"" + encodedWord(name) +
                "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" +
                encodedWord(name) + "\"\r\n\r\n";
        text += base64Lines(bytes);
    }
    text += "--" + boundary + "--\r\n";
    return text;
}

void SendMail(const MailSettings& s, const MailMessage& m) {
    if (s.Host.empty()) throw ReportError("Не задан сервер почты");
    if (!ValidMailAddress(s.Sender)) throw ReportError("Неверный адрес отправителя: \"" + s.Sender + "\"");
    if (m.To.empty()) throw ReportError("Не задан адрес получателя");
    for (const auto& a : m.To)
        if (!ValidMailAddress(a)) throw ReportError("Неверный адрес получателя: \"" + a + "\"");
    const std::string text = BuildMailText(s, m, rfc2822Date());

    CURL* curl = curl_easy_init();
    if (!curl) throw ReportError("Почта недоступна");
    // Port 465 speaks TLS from the first byte. With TLS on another port, such as 587, the
    // connection begins plain and CURLUSESSL_ALL makes the send fail if it cannot be upgraded.
    const bool implicitTls = s.Tls && s.Port == 465;
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + s.Host + ":" + std::to_string(s.Port);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (s.Tls && !implicitTls) curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!s.Login.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, s.Login.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, s.Password.c_str());
    }
    const std::string from = "<" + s.Sender + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_slist* rcpt = nullptr;
    // libcurl keeps this list by pointer, so it is freed only after the transfer.
    for (const auto& a : m.To) rcpt = curl_slist_append(rcpt, ("<" + a + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    Upload up{&text};
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, s.TimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // libcurl writes into this local buffer, which stays readable after the handle is gone; if it
    // is still empty, the text for the code is used.
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        std::string reason = errorText[0] ? errorText : curl_easy_strerror(rc);
        // The server may echo what it was given; the password never goes on.
        if (!s.Password.empty())
            for (size_t p; (p = reason.find(s.Password)) != std::string::npos;) reason.replace(p, s.Password.size(), "***");
        throw ReportError("Письмо не отправлено (" + s.Host + "): " + reason);
    }
}

void MailReport(const TfrPreparedReport& report, TfrExportFilter& filter, const std::string& fileName,
                const MailSettings& settings, MailMessage message) {
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec) /
                     ("quaxel-mail-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir, ec);
    // Only the last path component is kept, so "out/a.pdf" is written as a.pdf inside the
    // temporary directory and mailed under that name.
    const auto file = dir / std::filesystem::path(fileName).filename();
    // Declared before the input stream, so on every exit, a throw included, the stream closes
    // first and then the directory goes.
    struct Cleanup {
        std::filesystem::path d;
        ~Cleanup() {
            std::error_code e;
            std::filesystem::remove_all(d, e);
        }
    } cleanup{dir};
    filter.Export(report, file.string());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    message.Attachments.emplace_back(file.filename().string(), bytes.str());
    SendMail(settings, message);
}

} // namespace qx::report
