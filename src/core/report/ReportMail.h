#pragma once

// Mail of exported reports through libcurl's SMTP client, composed as the
// scripts' mail is (core/mail): host, port, sender, TLS and login come from
// the settings. Only addresses that parse
// are used; a send that fails is an error with the server's reason. The
// password goes only to the server, never into a message or a log.
//
//   MailSettings s{.Host = "mail.example.com", .Port = 587, .Sender = "shop@example.com", .Tls = true,
//                  .Login = "shop", .Password = secret};
//   MailReport(report.Prepared, *FindExportFilter("PDF"), "Остатки.pdf", s,
//              {.To = {"boss@example.com"}, .Subject = "Остатки"});

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/report/PreparedReport.h"

namespace qx::report {

class TfrExportFilter;

struct MailSettings {
    std::string Host;
    int Port = 25;
    std::string Sender;
    bool Tls = false;  // STARTTLS, or TLS from the start on port 465
    std::string Login;
    std::string Password;
    long TimeoutSeconds = 60;
};

struct MailMessage {
    std::vector<std::string> To;
    std::string Subject;
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Attachments;  // file name, bytes
};

// A plain address "name@domain" (no display name, no spaces or line breaks).
bool ValidMailAddress(const std::string& address);
// The message as sent (headers and MIME parts), for the given date text.
std::string BuildMailText(const MailSettings& settings, const MailMessage& message, const std::string& date);
// Raises ReportError: an address that does not parse, a refused or failed send.
void SendMail(const MailSettings& settings, const MailMessage& message);
// Exports the report with the filter into a file of that name and mails it as the attachment.
void MailReport(const TfrPreparedReport& report, TfrExportFilter& filter, const std::string& fileName,
                const MailSettings& settings, MailMessage message);

// The server settings every mail of the program uses; the program installs
// a provider that reads its settings. False (or none installed): mail is
// not set up.
std::function<bool(MailSettings&)>& MailSettingsProvider();

// A file sent by mail as the report function SENDFILE and the batch
// commands send it. Flags (case ignored) may hold PACK (the file goes as a
// zip archive beside it), HIDEERROR (no message) and SHOWDIALOG (only in
// capitals: the person sees the message and may change it before it goes).
// The recipient is Address, else the report variable MAIL_ADDRESS; with
// neither the message window opens for the person to address it. Subject
// and text come from MAIL_SUBJECT and MAIL_TEXT, else the file's name.
// False when nothing was sent; why is shown in a warning unless HIDEERROR.
//
//   SendFileByMail("boss@example.com", "/tmp/0312.TXT", "SHOWDIALOG");
bool SendFileByMail(const std::string& Address, const std::string& FileName, const std::string& Flags);
// The texts shown for the results of a send (0: nothing to show).
enum class SendFileResult { Sent = 0, Cancelled = 1, NoMailbox = 3, NoMemory = 5, FileMissing = 11, FileUnreadable = 12,
                            PackFailed = 13, BadRecipient = 25, Failed = 100 };
std::string SendFileResultText(SendFileResult result, const std::string& file);
// Packs one file into a zip archive (deflated) of that name; false when it
// could not be read or written.
bool PackFileToZip(const std::string& FileName, const std::string& ArchiveName);

} // namespace qx::report
