/*
 * Sends mail through the program's own code to an SmtpSink listening on a local port and compares
 * what the sink recorded: the SMTP dialogue in commands, the message in data. The path is entered
 * at three levels: MailReport and SendMail with settings passed in, the preview's key command, and
 * SendFileByMail. The last two ask a settings provider for the server, so the tests point that
 * provider at the port of the current sink. Providers, report variables, the message handler and
 * the application object are shared by the whole program, so a test that changes them puts them
 * back before it ends.
 */
#include "core/report/ReportMail.h"

#include "core/report/Report.h"
#include "core/report/ReportExport.h"
#include "core/data/ReportVariables.h"
#include "platform/os/Folders.h"
#include "core/report/Preview.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "support/SmtpSink.h"
#include "support/ReportPages.h"
#include "support/TempDir.h"
#include "core/data/csDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace qx::report;
using qx::test::SmtpSink;

namespace {

TfrPreparedReport onePage() {
    TfrPreparedReport r;
    // Enters a style before any object is made, because the object below keeps its default style
    // index and needs an entry to refer to.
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
    // The filter is dereferenced without a check, so FRP has to be among the registered export
    // filters.
    MailReport(report, *FindExportFilter("FRP"), "Остатки.frp", s, m);
    EXPECT_NE(sink.commands.find("MAIL FROM:<shop@example.com>"), std::string::npos) << sink.commands;
    EXPECT_NE(sink.commands.find("RCPT TO:<boss@example.com>"), std::string::npos);
    // The attachment is the prepared report, byte for byte.
    const size_t start = sink.data.find("filename=");
    // Has to stop the test, since the searches below count from this position.
    ASSERT_NE(start, std::string::npos) << sink.data;
    // The part's headers end at the first blank line; 4 is the length of the two line ends that
    // form it.
    const size_t body = sink.data.find("\r\n\r\n", start) + 4;
    const size_t end = sink.data.find("--quaxel-part-boundary", body);
    // Base64 in a mail body is broken into lines, so the line ends are dropped before decoding.
    std::string b64;
    for (size_t i = body; i < end; ++i)
        if (sink.data[i] != '\r' && sink.data[i] != '\n') b64 += sink.data[i];
    EXPECT_EQ(DecodeBase64(b64), report.SaveToString());
    // A subject with letters outside ASCII travels as one encoded word: the character set, B for
    // base64, then the encoded text.
    EXPECT_NE(sink.data.find("Subject: =?UTF-8?B?" + EncodeBase64("Остатки") + "?="), std::string::npos);
}

TEST(ReportMail, RefusedOrUnparsableAddressesAreErrorsWithoutThePassword) {
    MailSettings s;
    s.Host = "127.0.0.1";
    s.Sender = "shop@example.com";
    s.Password = "Секрет-123";
    // Each entry breaks one rule: no @ sign, a blank inside, a line end that would smuggle in a
    // second RCPT command, nothing before the @, two @ signs, an empty label between two dots.
    for (const char* bad : {"boss", "a b@example.com", "boss@example.com\r\nRCPT TO:<x@y.z>", "@example.com",
                            "boss@@example.com", "boss@example..com"}) {
        // Asked separately from SendMail, because SendMail throws the same ReportError for other
        // failures too, such as the refusing server below.
        EXPECT_FALSE(ValidMailAddress(bad)) << bad;
        MailMessage m;
        m.To = {bad};
        EXPECT_THROW(SendMail(s, m), ReportError) << bad;
    }
    EXPECT_TRUE(ValidMailAddress("boss.office@mail.example.com"));

    // This sink turns the recipient down. The address itself is well formed, so the error has to
    // come out of the dialogue with the server.
    SmtpSink refusing(true);
    s.Port = refusing.port;
    s.Login = "shop";
    MailMessage m;
    m.To = {"nobody@example.com"};
    try {
        SendMail(s, m);
        // FAIL returns from the test without throwing, so the handler below is not entered by it.
        FAIL() << "sent";
    } catch (const ReportError& e) {
        // The error text reaches a person, so it must name the server but never the password that
        // was in the settings.
        EXPECT_EQ(std::string(e.what()).find("Секрет-123"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
    }
    // The refusal comes at the envelope, so no message text may have been sent.
    EXPECT_TRUE(refusing.data.empty());
}

// The preview's mail command under the report variables: the format chosen
// by MAIL_EXPORTTO without a dialog, the file named after the title with its
// dots as blanks, sent to MAIL_ADDRESS and removed afterwards.
TEST(ReportMail, PreviewMailsTheExportNamedByTheVariables) {
    qx::ui::app().reset();
    SmtpSink sink;
    // The lambda refers to the local sink, so it has to be replaced before that sink goes out of
    // scope.
    TfrPreviewForm::MailSettingsProvider() = [&](MailSettings& s) {
        s.Host = "127.0.0.1";
        s.Port = sink.port;
        s.Sender = "shop@example.com";
        return true;
    };
    TReportVariables& vars = ReportVariables();
    vars.Set("MAIL_SHOWEXPORTDIALOG", Variant("NO"));
    vars.Set("MAIL_EXPORTTO", Variant("csv"));
    vars.Set("MAIL_ADDRESS", Variant("boss@example.com"));
    vars.Set("MAIL_SUBJECT", Variant("Остатки"));
    TfrPreviewForm* form = ShowPreparedReport(onePage(), "Остатки на 01.12.2026");
    // The sink is read right after the key press, so the command has to finish the sending before
    // pressKey returns.
    form->pressKey('M', qx::ui::shift::Ctrl);
    EXPECT_NE(sink.commands.find("RCPT TO:<boss@example.com>"), std::string::npos) << sink.commands;
    const std::string name = "Остатки на 01 12 2026.csv";
    // The name has Cyrillic letters, so the header carries it in base64, and the search is for the
    // encoded form of the whole name.
    EXPECT_NE(sink.data.find(EncodeBase64(name)), std::string::npos) << sink.data.substr(0, 2000);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(qx::os::tempFolder()) / name));

    // With the export dialog the file is packed unless its box is cleared.
    for (bool pack : {true, false}) {
        // A new sink for each pass, so that the first pass's message cannot satisfy the second
        // pass's search.
        SmtpSink again;
        TfrPreviewForm::MailSettingsProvider() = [&](MailSettings& s) {
            s.Host = "127.0.0.1";
            s.Port = again.port;
            s.Sender = "shop@example.com";
            return true;
        };
        vars.Set("MAIL_SHOWEXPORTDIALOG", Variant(""));
        // The answer is prepared before the key press, because the form opens and closes inside
        // pressKey.
        qx::ui::app().responder().whenShown("frmMailTo").action([pack](qx::ui::Form& f) {
            f.find<qx::ui::CheckBox>("chbPack")->setChecked(pack);
        }).result(qx::ui::mr::Ok);
        form->pressKey('M', qx::ui::shift::Ctrl);
        // A script still pending would mean that frmMailTo was never shown.
        EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u);
        // MAIL_EXPORTTO still holds csv here, yet the unpacked file is a PDF: with the dialog
        // shown, that variable does not decide the format.
        const std::string sent = std::string("Остатки на 01 12 2026") + (pack ? ".zip" : ".pdf");
        EXPECT_NE(again.data.find(EncodeBase64(sent)), std::string::npos) << pack;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(qx::os::tempFolder()) / sent));
    }
    for (const char* v : {"MAIL_SHOWEXPORTDIALOG", "MAIL_EXPORTTO", "MAIL_ADDRESS", "MAIL_SUBJECT"}) vars.Remove(v);
    // The last provider refers to a sink that no longer exists, so it must not outlive this test.
    TfrPreviewForm::MailSettingsProvider() = {};
    qx::ui::app().reset();
}

namespace {
// The bytes of the first attachment of a message as the sink kept it.
std::pair<std::string, std::string> firstAttachment(const std::string& data) {
    // Returns the file name as it stands in the header, still encoded, and the decoded bytes.
    // Without an attachment both strings are empty.
    const size_t start = data.find("filename=\"");
    if (start == std::string::npos) return {};
    const size_t nameEnd = data.find('"', start + 10);
    const size_t body = data.find("\r\n\r\n", start) + 4;
    const size_t end = data.find("--quaxel-part-boundary", body);
    std::string b64;
    for (size_t i = body; i < end; ++i)
        if (data[i] != '\r' && data[i] != '\n') b64 += data[i];
    // 10 is the length of the searched text with its opening quote. With the match at 100 and the
    // closing quote at 114, the name is the 4 characters from 110.
    return {data.substr(start + 10, nameEnd - start - 10), DecodeBase64(b64)};
}
} // namespace

// SENDFILE's flags and recipients: PACK sends a zip beside the file, only
// SHOWDIALOG in capitals shows the message, HIDEERROR keeps a failure quiet,
// MAIL_ADDRESS stands in for an empty address and with neither the person
// addresses the message.
TEST(ReportMail, SendFileByMailFollowsItsFlagsAndRecipients) {
    qx::ui::app().reset();
    qx::test::TempDir dir;
    const std::string file = (dir / "Остатки.txt").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(file, std::ios::binary) << "строка 1\r\nстрока 2\r\n";
    std::vector<std::string> boxes;
    // Records the text and then passes the request to DefaultAnswer, so that a message box gets an
    // answer without a person.
    auto previousBoxes = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    auto previousMail = MailSettingsProvider();
    TReportVariables& vars = ReportVariables();
    auto& responder = qx::ui::app().responder();
    // The recipient and attachment are read only for rows that are sent; boxes is the number of
    // messages shown to the person.
    struct Case {
        const char* address;
        const char* flags;
        const char* mailAddress;
        const char* typedAddress;  // null: no dialog expected; "": the dialog is cancelled
        bool sent;
        const char* recipient;
        const char* attachment;
        size_t boxes;
    };
    for (const Case& c : {
             // The rows with typed text show that the typed address wins over a given one, and
             // that the dialog also opens without a flag when no address is known. The two
             // cancelled rows differ only in HIDEERROR, which takes the count of messages from 1
             // to 0. The last row fails on its address before any dialog.
             Case{"boss@example.com", "PACKFILE", "", nullptr, true, "boss@example.com", "Остатки.zip", 0},
             Case{"boss@example.com", "showdialog", "", nullptr, true, "boss@example.com", "Остатки.txt", 0},
             Case{"boss@example.com", "SHOWDIALOG", "", "chief@example.com", true, "chief@example.com", "Остатки.txt", 0},
             Case{"", "", "office@example.com", nullptr, true, "office@example.com", "Остатки.txt", 0},
             Case{"", "", "", "clerk@example.com", true, "clerk@example.com", "Остатки.txt", 0},
             Case{"boss@example.com", "SHOWDIALOG,HIDEERROR", "", "", false, nullptr, nullptr, 0},
             Case{"boss@example.com", "SHOWDIALOG", "", "", false, nullptr, nullptr, 1},
             Case{"not an address", "", "", nullptr, false, nullptr, nullptr, 1},
         }) {
        SCOPED_TRACE(std::string(c.address) + " / " + c.flags);
        qx::test::SmtpSink sink;
        MailSettingsProvider() = [&](MailSettings& s) {
            s.Host = "127.0.0.1";
            s.Port = sink.port;
            s.Sender = "shop@example.com";
            return true;
        };
        vars.Set("MAIL_ADDRESS", Variant(std::string(c.mailAddress)));
        boxes.clear();
        // Drops a script that a failed row may have left, so that it is not counted against this
        // one.
        responder.clear();
        if (c.typedAddress) {
            const std::string typed = c.typedAddress;
            responder.whenShown("frmSendFile")
                .action([typed](qx::ui::Form& f) {
                    // In the cancelled rows the form is left untouched and closed with Cancel.
                    if (typed.empty()) return;
                    dynamic_cast<qx::ui::Edit*>(f.findComponent("edtTo"))->setText(typed);
                })
                .result(typed.empty() ? qx::ui::mr::Cancel : qx::ui::mr::Ok);
        }
        EXPECT_EQ(SendFileByMail(c.address, file, c.flags), c.sent);
        EXPECT_EQ(responder.pendingScripts(), 0u);
        EXPECT_EQ(boxes.size(), c.boxes) << (boxes.empty() ? std::string() : boxes.front());
        if (!c.sent) {
            // A cancelled or refused mail must not have put any message text on the wire.
            EXPECT_TRUE(sink.data.empty());
            continue;
        }
        EXPECT_NE(sink.commands.find(std::string("RCPT TO:<") + c.recipient + ">"), std::string::npos) << sink.commands;
        const auto [name, bytes] = firstAttachment(sink.data);
        EXPECT_EQ(name, "=?UTF-8?B?" + EncodeBase64(c.attachment) + "?=");
        if (std::string(c.attachment).ends_with(".zip")) {
            // The archive holds the file whole.
            const std::string zip = (dir / "back.zip").string();
            std::ofstream(zip, std::ios::binary) << bytes;
            // Prints the first entry's content followed by its name, so one comparison checks both
            // the bytes and the name inside the archive.
            EXPECT_EQ(qx::report::test::RunTool("/usr/bin/python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                                                "sys.stdout.buffer.write(z.read(z.namelist()[0]) + "
                                                "z.namelist()[0].encode())\" " + zip),
                      "строка 1\r\nстрока 2\r\nОстатки.txt");
        } else {
            EXPECT_EQ(bytes, "строка 1\r\nстрока 2\r\n");
        }
    }
    // No mail server set: told as no mailbox.
    MailSettingsProvider() = [](MailSettings&) { return false; };
    boxes.clear();
    EXPECT_FALSE(SendFileByMail("boss@example.com", file, ""));
    // Compares the whole list, so exactly one message with this text must have been shown.
    EXPECT_EQ(boxes, std::vector<std::string>{"Определите почтовый ящик, используемый по умолчанию"});
    EXPECT_FALSE(SendFileByMail("boss@example.com", "", ""));
    vars.Remove("MAIL_ADDRESS");
    MailSettingsProvider() = previousMail;
    // The handler installed above refers to the local list of boxes, so it is taken out before the
    // test returns.
    SetMessageHandler(previousBoxes);
    qx::ui::app().reset();
}
