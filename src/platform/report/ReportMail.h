#pragma once

// Mail of exported reports through libcurl's SMTP client: host, port,
// sender, TLS and login come from the settings. Only addresses that parse
// are used; a send that fails is an error with the server's reason. The
// password goes only to the server, never into a message or a log.
//
//   MailSettings s{.Host = "mail.example.com", .Port = 587, .Sender = "shop@example.com", .Tls = true,
//                  .Login = "shop", .Password = secret};
//   MailReport(report.Prepared, *FindExportFilter("PDF"), "Остатки.pdf", s,
//              {.To = {"boss@example.com"}, .Subject = "Остатки"});

#include <string>
#include <utility>
#include <vector>

#include "platform/report/PreparedReport.h"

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

} // namespace qx::report
