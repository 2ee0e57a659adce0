/*
 * Sends files by mail through libcurl and tells the user how it went. SendFileByMail is the outer
 * call: it runs sendFile, which packs if asked, reads the file, composes the message, lets the
 * person edit it and fetches the mailbox settings, then shows a failure as a warning. MailReport
 * is the shorter way for a prepared report: export to a temporary folder, attach, send. Both end
 * in SendMail, which checks the addresses, builds the text with BuildMailText and throws
 * ReportError on failure.
 */
#include "core/report/ReportMail.h"

#include "core/data/qxZip.h"
#include "core/mail/MimeMessage.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportExport.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"

namespace qx::report {

namespace {

// The reading position in the message while curl fetches it. The text is not owned and must
// outlive the transfer.
struct Upload {
    const std::string* text;
    size_t at = 0;
};

// Hands curl the next piece, at most one buffer full. With 40000 bytes and a buffer of 16384 the
// calls return 16384, 16384, 7232 and then 0, which tells curl that the message is complete.
size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, u->text->size() - u->at);
    std::memcpy(buffer, u->text->data() + u->at, n);
    u->at += n;
    return n;
}

std::string rfc2822Date() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // The time is taken in UTC, which is what makes the fixed +0000 in the format right.
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

} // namespace

bool ValidMailAddress(const std::string& a) {
    // Exactly one @ with something on both sides. This also guarantees that domain below is not
    // empty, which front and back require.
    const size_t at = a.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= a.size() || a.find('@', at + 1) != std::string::npos)
        return false;
    // The address is later put between angle brackets in the SMTP commands, so line breaks,
    // blanks, brackets and list separators must not occur in it. Bytes from 128 up pass, since c
    // is unsigned.
    for (unsigned char c : a)
        if (c <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' || c == ')' || c == '\\' ||
            c == 127)
            return false;
    const std::string domain = a.substr(at + 1);
    // Refuses empty parts of the domain, as in "a..b". A domain without a dot, such as a host in
    // the local network, is accepted.
    if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string::npos) return false;
    return true;
}

// The date comes in as a parameter, so this function does not read the clock; SendMail supplies
// the current time.
std::string BuildMailText(const MailSettings& s, const MailMessage& m, const std::string& date) {
    MimeMessage mail;
    mail.Boundary = "quaxel-part-boundary-7d1f";
    mail.Date = date;
    mail.From = {"", s.Sender};
    for (const std::string& to : m.To) mail.Recipients.push_back({"", to});
    mail.Subject = m.Subject;
    mail.Body = m.Body;
    for (const auto& [name, bytes] : m.Attachments) mail.Parts.push_back(MimePart::attachmentFromBytes(name, bytes));
    return mail.Encode(false);
}

void SendMail(const MailSettings& s, const MailMessage& m) {
    // All checks and the building of the text come before the curl handle is made, so a throw up
    // to there leaves no handle to release.
    if (s.Host.empty()) throw ReportError("Не задан сервер почты");
    if (!ValidMailAddress(s.Sender)) throw ReportError("Неверный адрес отправителя: \"" + s.Sender + "\"");
    if (m.To.empty()) throw ReportError("Не задан адрес получателя");
    for (const auto& a : m.To)
        if (!ValidMailAddress(a)) throw ReportError("Неверный адрес получателя: \"" + a + "\"");
    const std::string text = BuildMailText(s, m, rfc2822Date());

    CURL* curl = curl_easy_init();
    if (!curl) throw ReportError("Почта недоступна");
    // On port 465 encryption starts with the connection, hence smtps. On other ports, such as 587,
    // the talk starts plain and switches over; CURLUSESSL_ALL makes the sending fail if the server
    // does not offer that.
    const bool implicitTls = s.Tls && s.Port == 465;
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + s.Host + ":" + std::to_string(s.Port);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The host name is pasted into the address, so the transfer is held to the mail protocols.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (s.Tls && !implicitTls) curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // An empty login means sending without signing in; the password is then not passed on either.
    if (!s.Login.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, s.Login.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, s.Password.c_str());
    }
    const std::string from = "<" + s.Sender + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    // curl copies text options such as the sender but only keeps a pointer to this list. It must
    // stay alive until the transfer ends and is freed by hand afterwards.
    curl_slist* rcpt = nullptr;
    for (const auto& a : m.To) rcpt = curl_slist_append(rcpt, ("<" + a + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    // curl keeps the address of up, as it does of errorText below, so both have to live until
    // curl_easy_perform returns.
    Upload up{&text};
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // The whole sending ends in its time: none given is the default one, not none.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, s.TimeoutSeconds > 0 ? s.TimeoutSeconds : MailSettings{}.TimeoutSeconds);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode rc = curl_easy_perform(curl);
    // List and handle are released before the result is looked at, so the throw below leaks
    // nothing. errorText is our own buffer and stays readable.
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        // curl does not fill the buffer for every error; the general text for the code steps in
        // then.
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
    // The clock value in the name gives each sending its own folder, so the attachment can keep
    // its proper file name.
    const auto dir = std::filesystem::temp_directory_path(ec) /
                     ("quaxel-mail-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir, ec);
    // Only the last part of fileName counts: "/out/sales.pdf" is exported and attached as
    // "sales.pdf".
    const auto file = dir / std::filesystem::path(fileName).filename();
    // Set up before the export, so the folder goes away when Export or SendMail throws too. The
    // input stream is declared later and is therefore closed before the removal.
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
    // message was passed by value, so the attachment is not added to the caller's own message.
    message.Attachments.emplace_back(file.filename().string(), bytes.str());
    SendMail(settings, message);
}

// The place where the program puts its function for filling in the mailbox settings. It starts
// empty, and sendFile reports NoMailbox as long as it is.
std::function<bool(MailSettings&)>& MailSettingsProvider() {
    static std::function<bool(MailSettings&)> provider;
    return provider;
}

// Sent gives an empty text. Failed has no case of its own and takes the general sentence, to which
// SendFileByMail adds the reason.
std::string SendFileResultText(SendFileResult result, const std::string& file) {
    switch (result) {
    case SendFileResult::Sent: return {};
    case SendFileResult::Cancelled: return "Отправка письма отменена пользователем";
    case SendFileResult::NoMailbox: return "Определите почтовый ящик, используемый по умолчанию";
    case SendFileResult::NoMemory: return "Недостаточно памяти, для выполнения задания";
    case SendFileResult::FileMissing: return "Файл " + file + " не найден";
    case SendFileResult::FileUnreadable: return "Ошибка при открытии файла вложения : " + file;
    case SendFileResult::PackFailed: return "Ошибка при записи во временный файл";
    case SendFileResult::BadRecipient: return "Ошибка в описании получателя";
    default: return "Неизвестная ошибка при отправке сообщения";
    }
}

namespace {

// The message as the person leaves it; false when cancelled.
bool editMessage(MailMessage& m) {
    using namespace qx::ui;
    // Builds the window in code, filled from m. Once the window closes, subject and text are
    // written back even when it was cancelled; the caller drops the message in that case.
    auto* f = app().createForm<Form>("frmSendFile");
    f->setCaption("Отправить файл по почте");
    f->setClientSize(460, 250);
    auto line = [&](const char* name, const char* caption, int top, const std::string& value) {
        auto* l = f->add<Label>(std::string("lbl") + name);
        l->setCaption(caption);
        l->setBounds(8, top + 4, 70, 16);
        auto* e = f->add<Edit>(std::string("edt") + name);
        e->setBounds(80, top, 370, 22);
        e->setText(value);
        return e;
    };
    std::string to;
    for (const auto& a : m.To) to += (to.empty() ? "" : "; ") + a;
    Edit* edTo = line("To", "Кому:", 8, to);
    Edit* edSubject = line("Subject", "Тема:", 36, m.Subject);
    auto* text = f->add<Memo>("mmText");
    text->setBounds(80, 64, 370, 140);
    text->setText(m.Body);
    auto* ok = f->add<Button>("btnOk");
    ok->setCaption("Отправить");
    ok->setBounds(290, 216, 75, 25);
    ok->setModalResult(mr::Ok);
    ok->setDefault(true);
    auto* cancel = f->add<Button>("btnCancel");
    cancel->setCaption("Отмена");
    cancel->setBounds(375, 216, 75, 25);
    cancel->setModalResult(mr::Cancel);
    cancel->setCancel(true);
    bool send = false;
    try {
        send = f->showModal() == mr::Ok;
    } catch (...) {
        f->free();
        throw;
    }
    // The fields belong to the window, so their texts are copied out before it is freed.
    const std::string address = edTo->text();
    m.Subject = edSubject->text();
    m.Body = text->text();
    // Freed now: the next message of the same run builds its window anew.
    f->free();
    if (!send) return false;
    // The list is built anew from the field, so recipients the person removed are gone. Commas
    // count as semicolons and empty parts are dropped: "a, b;;" gives a and b.
    m.To.clear();
    std::string list = address;
    std::replace(list.begin(), list.end(), ',', ';');
    std::stringstream in(list);
    for (std::string a; std::getline(in, a, ';');)
        if (!Trim(a).empty()) m.To.push_back(Trim(a));
    return true;
}

SendFileResult sendFile(const std::string& Address, const std::string& FileName, const std::string& Flags,
                        std::string& file, std::string& reason) {
    namespace fs = std::filesystem;
    const std::string flags = UpperCaseRus(Flags);
    // Set before the first possible return and changed to the archive once that exists, so the
    // caller's message names the file concerned.
    file = FileName;
    std::error_code ec;
    if (flags.find("PACK") != std::string::npos) {
        // The archive lies beside the file, under its name without the extension.
        const std::string archive = (fs::path(FileName).parent_path() / fs::path(FileName).stem()).string() + ".zip";
        // Tested before packing so that a missing file is reported as missing and not as a failure
        // to pack. "/out/sales.pdf" is packed to "/out/sales.zip", which stays there after
        // sending.
        if (!fs::exists(FileName, ec)) return SendFileResult::FileMissing;
        if (!PackFileToZip(FileName, archive)) return SendFileResult::PackFailed;
        file = archive;
    }
    if (!fs::exists(file, ec)) return SendFileResult::FileMissing;
    std::ifstream in(file, std::ios::binary);
    if (!in) return SendFileResult::FileUnreadable;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return SendFileResult::FileUnreadable;

    TReportVariables& vars = ReportVariables();
    // A missing variable and one that is null both count as empty, so the fallbacks below treat
    // them alike.
    auto var = [&](const char* name) {
        if (!vars.Exists(name)) return std::string();
        const ::Variant v = vars.Get(name);
        return v.isNull() ? std::string() : Trim(v.asString());
    };
    const std::string name = fs::path(file).filename().string();
    MailMessage m;
    std::string to = Trim(Address);
    // The address in the call goes before the report variable.
    if (to.empty()) to = var("MAIL_ADDRESS");
    // Several recipients are separated by ";" or ",".
    std::replace(to.begin(), to.end(), ',', ';');
    std::stringstream list(to);
    for (std::string a; std::getline(list, a, ';');)
        if (!Trim(a).empty()) m.To.push_back(Trim(a));
    // Subject and body fall back to the bare file name, so neither is empty when the message is
    // composed.
    m.Subject = var("MAIL_SUBJECT").empty() ? name : var("MAIL_SUBJECT");
    m.Body = var("MAIL_TEXT").empty() ? name : var("MAIL_TEXT");
    m.Attachments.emplace_back(name, bytes.str());
    // Without a recipient the person addresses the message.
    if ((Flags.find("SHOWDIALOG") != std::string::npos || m.To.empty()) && !editMessage(m))
        return SendFileResult::Cancelled;
    // Asked again because the person may have cleared the field in the window. Recipients are
    // checked before the settings, so a wrong address is reported even without a mailbox.
    if (m.To.empty()) return SendFileResult::BadRecipient;
    for (const auto& a : m.To)
        if (!ValidMailAddress(a)) return SendFileResult::BadRecipient;
    MailSettings settings;
    // The order matters: calling an empty std::function would throw, and Host has a meaning only
    // after the provider has agreed.
    if (!MailSettingsProvider() || !MailSettingsProvider()(settings) || Trim(settings.Host).empty())
        return SendFileResult::NoMailbox;
    try {
        SendMail(settings, m);
    } catch (const std::exception& e) {
        reason = e.what();
        return SendFileResult::Failed;
    }
    return SendFileResult::Sent;
}

} // namespace

// Makes an archive with one member, stored under the file name without its folders. An existing
// archive of that name is overwritten. False means the file could not be opened, packed or
// written.
bool PackFileToZip(const std::string& FileName, const std::string& ArchiveName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return false;
    std::ostringstream read;
    read << in.rdbuf();
    std::string archive;
    try {
        archive = MakeZipArchive({{std::filesystem::path(FileName).filename().string(), read.str()}});
    } catch (const std::exception&) {
        return false;
    }
    std::ofstream out(ArchiveName, std::ios::binary | std::ios::trunc);
    out << archive;
    return bool(out);
}

bool SendFileByMail(const std::string& Address, const std::string& FileName, const std::string& Flags) {
    // A blank file name ends here without a warning.
    if (Trim(FileName).empty()) return false;
    std::string file, reason;
    SendFileResult result;
    try {
        result = sendFile(Address, Trim(FileName), Flags, file, reason);
    } catch (const std::bad_alloc&) {
        // A file too large to be read and packed for the message.
        result = SendFileResult::NoMemory;
    } catch (const std::exception& e) {
        result = SendFileResult::Failed;
        reason = e.what();
    }
    // HIDEERROR silences the warning but not the result, which stays false. A cancelled message
    // counts as not sent and is announced too.
    if (result != SendFileResult::Sent && UpperCaseRus(Flags).find("HIDEERROR") == std::string::npos) {
        std::string text = SendFileResultText(result, file);
        if (!reason.empty()) text += "\n" + reason;
        ShowWarning(text);
    }
    return result == SendFileResult::Sent;
}

} // namespace qx::report
