// Mail, HTTP(S), FTP and POP3 from scripts against small servers on the
// loopback: requests with their headers and bodies, downloads that never
// leave a partial file, certificates checked (and trusted by fingerprint
// from the common setting), SMTP with the password kept out of the log,
// FTP file work, POP3 retrieval into a message whose attachment saves, and
// the messages' MIME form read back.

#include "script/library/csSocketFunctions.h"

#include "core/data/ModifySettingU.h"
#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "core/mail/MimeMessage.h"
#include "script/library/NetClients.h"
#include "script/library/csFunctions.h"

#include "LoopbackServers.h"
#include "StoredScriptFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace qx::script;
namespace fs = std::filesystem;

namespace {

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void putFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// While it lives the clients trust the certificate (as the administrator's
// list of fingerprints would).
struct TrustedForTest {
    explicit TrustedForTest(const loopback::TestCertificate& cert) : previous(qx::net::TrustedFingerprintsProvider()) {
        qx::net::TrustedFingerprintsProvider() = [fp = cert.fingerprint] { return qx::net::ParseFingerprints(fp); };
    }
    ~TrustedForTest() { qx::net::TrustedFingerprintsProvider() = previous; }
    std::function<std::vector<std::string>()> previous;
};

std::string withText(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

class SocketFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFunctionLibrary();
        RegisterSocketFunctions();
        resetGlobalUnit();
        globalUnit();
        dir = fs::temp_directory_path() / ("qx-socket-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        resetGlobalUnit();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The script's variable r, or the text of the error that stopped it.
    std::string run(const std::string& text) {
        Script s;
        s.setText(text);
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        if (!s.compiled()) return "not compiled";
        try {
            s.execute();
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
        return s.variable("r").toString();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(SocketFunctions, TheModuleRegistersItsTypesClassesAndFunctions) {
    Unit& u = globalUnit();
    for (const char* c : {"TIdHTTP", "TIdHTTPS", "TIdFTP", "TIdPOP3", "TIdSMTP", "TIdMessage", "TIdMessageParts", "TIdAttachmentFile",
                          "TIdEMailAddressList", "TWebSMSSender", "TIdWebDAV", "TSsTLSIdIOHandlerSocket"})
        EXPECT_NE(u.findClass(c), nullptr) << c;
    EXPECT_TRUE(u.findClass("TIdHTTPS")->inheritsFrom("TIDHTTP"));
    EXPECT_TRUE(u.findClass("TIdAttachmentFile")->inheritsFrom("TIDMESSAGEPART"));
    int internet = 0;
    for (const auto& f : u.functions())
        if (f->category == "Интернет") ++internet;
    EXPECT_EQ(internet, 3);
    EXPECT_EQ(run("var r: String; begin r := IntToStr(Ord(ftBinary)) + IntToStr(Ord(mptAttachment)) + IntToStr(Ord(atSASL)) + "
                  "IntToStr(Ord(meXX)) + IntToStr(Ord(satSASL)); end."),
              "11232");
}

// The program installs the module with the others when it starts.
TEST_F(SocketFunctions, TheProgramInstallsTheModuleAtStart) {
    const std::vector<std::string> catalogue = qx::modules::ScriptCatalogue();
    EXPECT_NE(std::find(catalogue.begin(), catalogue.end(), "TcsSocketFunctions"), catalogue.end());
    unregisterModuleClass("TcsSocketFunctions");
    qx::modules::InstallModuleScriptClasses();
    resetGlobalUnit();
    EXPECT_EQ(run("var h: TIdHTTP; r: String; begin h := TIdHTTP.Create(nil); h.Host := 'localhost'; r := h.Host; h.Free; end."),
              "localhost");
}

TEST_F(SocketFunctions, HttpGetAndPostSendHeadersAndBodyAndReadTheAnswer) {
    loopback::HttpServer server([](const loopback::HttpRequest& q) {
        if (q.path == "/missing") return loopback::HttpServer::response(404, "нет");
        return loopback::HttpServer::response(200, q.method == "POST" ? "принято: " + q.body : "Привет", "Content-Type: text/plain; charset=utf-8\r\n");
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string script = withText(
        "var h: TIdHTTP; s: TStringStream; r: String; "
        "begin h := TIdHTTP.Create(nil); h.Request.CustomHeaders.Add('X-Shop: 12'); h.Request.UserAgent := 'касса'; "
        "r := h.GET('URL/price') + '|' + IntToStr(h.ResponseCode) + '|'; "
        "h.Request.ContentType := 'application/json'; h.Request.Username := 'shop'; h.Request.Password := 'pw'; "
        "s := TStringStream.Create('{\"a\":1}'); "
        "r := r + h.POST('URL/orders', s) + '|' + h.ResponseText + '|'; "
        "try h.GET('URL/missing'); r := r + 'no error'; except r := r + 'error ' + IntToStr(h.ResponseCode); end; "
        "h.Free; s.Free; end.",
        "URL", url);
    EXPECT_EQ(run(script), "Привет|200|принято: {\"a\":1}|HTTP/1.1 200 OK|error 404");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/price");
    EXPECT_EQ(requests[0].headers.at("x-shop"), "12");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "касса");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "{\"a\":1}");
    EXPECT_EQ(requests[1].headers.at("content-type"), "application/json");
    EXPECT_EQ(requests[1].headers.at("authorization"), "Basic c2hvcDpwdw==");
    EXPECT_EQ(requests[0].headers.count("authorization"), 0u);
}

TEST_F(SocketFunctions, GetFileFromHttpKeepsOnlyWholeNonEmptyDownloads) {
    loopback::HttpServer server([](const loopback::HttpRequest& q) -> std::string {
        if (q.path == "/empty") return loopback::HttpServer::response(200, "");
        // Promises more than it sends, then closes.
        if (q.path == "/dropped") return "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n0123456789";
        if (q.path == "/gone") return loopback::HttpServer::response(404, "not here");
        return loopback::HttpServer::response(200, "курсы;1;2");
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
    struct Row {
        const char* path;
        bool oldFile;
        const char* expect;
    };
    const Row rows[] = {{"/rates", true, "1"}, {"/empty", false, "0"}, {"/dropped", true, "0"}, {"/gone", true, "0"}};
    for (const Row& row : rows) {
        const std::string target = path("rates.csv");
        if (row.oldFile) putFile(target, "старое");
        else fs::remove(target);
        EXPECT_EQ(run("var r: String; begin if GetFileFromHTTP('" + url + row.path + "', '" + target +
                      "') then r := '1' else r := '0'; end."),
                  row.expect)
            << row.path;
        std::size_t files = 0;
        for (const auto& e : fs::directory_iterator(dir)) {
            (void)e;
            ++files;
        }
        if (std::string(row.expect) == "1") {
            EXPECT_EQ(fileBytes(target), "курсы;1;2");
            EXPECT_EQ(files, 1u) << "a temporary file stayed";
        } else {
            EXPECT_FALSE(fs::exists(target)) << row.path;
            EXPECT_EQ(files, 0u) << row.path;
        }
    }
}

TEST_F(SocketFunctions, SendMailSendsLinesAndAttachmentAndLogsNoPassword) {
    // The server offers STARTTLS and repeats the password (in base64) when
    // the login succeeds.
    loopback::TestCertificate cert;
    TrustedForTest trusted(cert);
    loopback::SmtpServer server(&cert, true);
    putFile(path("Остатки.csv"), "код;остаток\r\n1;5\r\n");
    const std::string log = path("smtp.log");
    const std::string script =
        "var l: TStringList; r: String; "
        "begin l := TStringList.Create; l.Add('" + path("Остатки.csv") + "'); "
        "r := SendMail('127.0.0.1', " + std::to_string(server.port()) + ", 'shop', 'Tajna-77', 'Склад <shop@example.com>', "
        "'boss@example.com', 'Остатки на сегодня', 'ООО Ромашка', 'первая строка\\nвторая строка', l, True, '" + log + "'); "
        "l.Free; end.";
    EXPECT_EQ(run(script), "");
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].user, "shop");
    EXPECT_EQ(mails[0].password, "Tajna-77");
    EXPECT_EQ(mails[0].from, "MAIL FROM:<shop@example.com>");
    ASSERT_EQ(mails[0].rcpt.size(), 1u);
    MimeMessage m;
    m.Decode(mails[0].data, false);
    EXPECT_EQ(m.Subject, "Остатки на сегодня");
    EXPECT_EQ(m.Organization, "ООО Ромашка");
    EXPECT_EQ(m.From.Name, "Склад");
    ASSERT_EQ(m.Parts.size(), 2u);
    EXPECT_EQ(m.Parts[0]->Content, "первая строка\r\nвторая строка");
    EXPECT_EQ(m.Parts[1]->FileName, "Остатки.csv");
    EXPECT_EQ(m.Parts[1]->Content, "код;остаток\r\n1;5\r\n");
    const std::string logText = fileBytes(log);
    EXPECT_NE(logText.find("MAIL FROM"), std::string::npos) << logText;
    EXPECT_EQ(logText.find("Tajna-77"), std::string::npos) << logText;
    EXPECT_EQ(logText.find("VGFqbmEtNzc="), std::string::npos) << "the password in base64 stayed in the log";
}

TEST_F(SocketFunctions, TheSmtpClientSendsAMessageAndKeepsBccOutOfItsHeaders) {
    loopback::TestCertificate cert;
    TrustedForTest trusted(cert);
    loopback::SmtpServer server(&cert);
    const std::string script = withText(
        "var s: TIdSMTP; m: TIdMessage; r: String; "
        "begin s := TIdSMTP.Create(nil); s.Host := '127.0.0.1'; s.Port := PORT; s.Username := 'shop'; s.Password := 'secret'; "
        "s.ConnectTimeout := 3000; s.ReadTimeout := 5000; "
        "m := TIdMessage.Create(nil); m.From.Text := 'Склад <shop@example.com>'; m.Recipients.EMailAddresses := 'a@example.com'; "
        "m.BccList.EMailAddresses := 'hidden@example.com'; m.Subject := 'Заказ'; m.Body.Add('Привет'); "
        "s.Connect; s.Send(m); s.Disconnect(False); "
        "m.Recipients.EMailAddresses := 'not an address'; "
        "try s.Send(m); r := 'sent'; except r := 'refused'; end; m.Free; s.Free; end.",
        "PORT", std::to_string(server.port()));
    EXPECT_EQ(run(script), "refused");
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcpt, (std::vector<std::string>{"RCPT TO:<a@example.com>", "RCPT TO:<hidden@example.com>"}));
    EXPECT_EQ(mails[0].data.find("hidden@example.com"), std::string::npos);
    MimeMessage m;
    m.Decode(mails[0].data, false);
    EXPECT_EQ(m.Subject, "Заказ");
    EXPECT_EQ(m.Body, "Привет\r\n");
}

// A server that offers no STARTTLS gets no login: the message stays unsent
// and the password unsaid, unless the script chose plain text (UseTLS 0).
TEST_F(SocketFunctions, ALoginGoesInPlainTextOnlyWhenTheScriptChoosesIt) {
    loopback::SmtpServer server;
    const std::string send = withText(
        "var s: TIdSMTP; m: TIdMessage; r: String; "
        "begin s := TIdSMTP.Create(nil); s.Host := '127.0.0.1'; s.Port := PORT; s.Username := 'shop'; s.Password := 'secret'; "
        "CHOICE m := TIdMessage.Create(nil); m.From.Text := 'shop@example.com'; m.Recipients.EMailAddresses := 'a@example.com'; "
        "m.Subject := 'Заказ'; try s.Connect; s.Send(m); r := 'sent ' + IntToStr(s.UseTLS); except r := ExceptionMessage; end; "
        "m.Free; s.Free; end.",
        "PORT", std::to_string(server.port()));
    EXPECT_EQ(run(withText(send, "CHOICE", "")),
              "Сервер не предлагает TLS: имя и пароль открытым текстом не передаются (UseTLS = 0 разрешает это)");
    EXPECT_EQ(run("var r: String; begin r := SendMail('127.0.0.1', " + std::to_string(server.port()) +
                  ", 'shop', 'secret', 'shop@example.com', 'a@example.com', 'Тема', '', 'текст', nil, False, ''); end."),
              "Сервер не предлагает TLS: имя и пароль открытым текстом не передаются (UseTLS = 0 разрешает это)");
    EXPECT_TRUE(server.mails().empty());
    EXPECT_EQ(run(withText(send, "CHOICE", "s.UseTLS := 0;")), "sent 0");
    ASSERT_EQ(server.mails().size(), 1u);
    EXPECT_FALSE(server.mails()[0].tls);
    EXPECT_EQ(server.mails()[0].password, "secret");
    // POP3 alike.
    loopback::Pop3Server pop3({"Subject: a\r\n\r\nb\r\n"});
    EXPECT_EQ(run("var p: TIdPOP3; r: String; begin p := TIdPOP3.Create(nil); p.Host := '127.0.0.1'; p.Port := " +
                  std::to_string(pop3.port()) + "; p.Username := 'shop'; p.Password := 'secret'; "
                  "try p.Connect; r := IntToStr(p.CheckMessages); except r := ExceptionMessage; end; p.Free; end."),
              "Сервер не предлагает TLS: имя и пароль открытым текстом не передаются (UseTLS = 0 разрешает это)");
}

TEST_F(SocketFunctions, SendMailReturnsTheErrorsAndSendsNothingWithoutItsAttachment) {
    loopback::SmtpServer server;
    const std::string script =
        "var l: TStringList; r: String; "
        "begin l := TStringList.Create; l.Add('" + path("нет.txt") + "'); "
        "r := SendMailWTimeOut('127.0.0.1', " + std::to_string(server.port()) + ", '', '', 'shop@example.com', "
        "'boss@example.com', 'Тема', '', 'текст', l, False, '', 5); l.Free; end.";
    const std::string result = run(script);
    EXPECT_NE(result.find("нет.txt"), std::string::npos) << result;
    EXPECT_TRUE(server.mails().empty());
}

TEST_F(SocketFunctions, FtpPutsListsSizesGetsRenamesAndDeletes) {
    loopback::FtpServer server;
    putFile(path("upload.txt"), "прайс 1\r\n");
    const std::string script = withText(
        "var f: TIdFTP; r: String; "
        "begin f := TIdFTP.Create(nil); f.Host := '127.0.0.1'; f.Port := PORT; f.Username := 'shop'; f.Password := 'secret'; "
        "f.Passive := True; f.Connect; r := f.RetrieveCurrentDir + '|'; "
        "f.MakeDir('prices'); f.ChangeDir('prices'); f.Put('DIR/upload.txt', 'price.txt', False); "
        "f.List('', False); r := r + f.ListResult.Text + '|' + IntToStr(f.Size('price.txt')) + '|' + IntToStr(f.Size('none.txt')) + '|'; "
        "f.Get('price.txt', 'DIR/got.txt', True, False); "
        "if f.VerifyFile('DIR/got.txt', 'price.txt', 0, 0) then r := r + 'same|'; "
        "f.Rename('price.txt', 'old.txt'); f.ChangeDirUp; r := r + f.RetrieveCurrentDir + '|'; "
        "f.Delete('prices/old.txt'); f.Quit; f.Free; end.",
        "PORT", std::to_string(server.port()));
    const std::string result = run(withText(script, "DIR", dir.string()));
    EXPECT_EQ(result, "/home|price.txt\r\n|14|-1|same|/home|");
    EXPECT_EQ(fileBytes(path("got.txt")), "прайс 1\r\n");
    EXPECT_TRUE(server.files().empty()) << "the renamed file was deleted";
}

TEST_F(SocketFunctions, Pop3CountsAndRetrievesAMessageWhoseAttachmentSaves) {
    MimeMessage m;
    m.From = {"Поставщик", "supplier@example.com"};
    m.Recipients = {{"", "shop@example.com"}};
    m.Subject = "Накладная №5";
    m.Body = "Во вложении накладная.";
    m.Parts.push_back(MimePart::attachmentFromBytes("накладная.xml", "<doc n=\"5\"/>\r\n.строка с точкой\r\n"));
    loopback::Pop3Server server({m.Encode(false), "Subject: second\r\n\r\nhello\r\n"});
    const std::string script = withText(withText(
        "var p: TIdPOP3; m: TIdMessage; a: TIdAttachment; i: Integer; r: String; "
        "begin p := TIdPOP3.Create(nil); p.Host := '127.0.0.1'; p.Port := PORT; p.Username := 'shop'; p.Password := 'secret'; "
        "p.UseTLS := 0; p.Connect; m := TIdMessage.Create(nil); r := IntToStr(p.CheckMessages) + '|'; "
        "if p.Retrieve(1, m) then r := r + m.Subject + '|' + m.From.Address + '|' + m.Recipients.EMailAddresses + '|'; "
        "for i := 0 to m.MessageParts.Count - 1 do "
        "  if m.MessageParts.Items[i].PartType = mptAttachment then begin "
        "    a := TIdAttachment(m.MessageParts.Items[i]); r := r + a.FileName + '|'; a.SaveToFile('DIR/saved.xml'); end; "
        "if p.RetrieveHeader(2, m) then r := r + m.Subject + '|'; "
        "if p.Delete(2) then r := r + 'deleted'; p.Disconnect; m.Free; p.Free; end.",
        "PORT", std::to_string(server.port())), "DIR", dir.string());
    EXPECT_EQ(run(script), "2|Накладная №5|supplier@example.com|shop@example.com|накладная.xml|second|deleted");
    EXPECT_EQ(fileBytes(path("saved.xml")), "<doc n=\"5\"/>\r\n.строка с точкой\r\n");
    EXPECT_EQ(server.count(), 1u) << "the deletion takes effect when the session ends";
}

TEST_F(SocketFunctions, AMessageBuiltByAScriptReadsBackFromItsFile) {
    putFile(path("акт.pdf"), std::string("%PDF\0\x01\xff", 7));
    const std::string script = withText(
        "var m, b, c: TIdMessage; a: TIdAttachmentFile; st: TMemoryStream; r: String; "
        "begin m := TIdMessage.Create(nil); m.From.Address := 'shop@example.com'; m.From.Name := 'Магазин \"Ромашка\"'; "
        "m.Recipients.EMailAddresses := 'a@example.com, Бухгалтер <b@example.com>'; m.CCList.Add.Address := 'c@example.com'; "
        "m.Subject := 'Акт сверки за март'; m.Date := EncodeDate(2026, 3, 17) + EncodeTime(10, 30, 0, 0); m.Body.Text := 'Строка 1' + #13#10 + 'Строка 2'; m.AddHeader('X-Shop: 12'); "
        "m.InReplyTo := '<1@x>' + #13#10 + 'Bcc: evil@example.com'; "
        "a := TIdAttachmentFile.Create(m.MessageParts, 'DIR/акт.pdf'); "
        "r := IntToStr(m.MessageParts.AttachmentCount) + '|'; m.SaveToFile('DIR/msg.eml', False); "
        "b := TIdMessage.Create(nil); b.LoadFromFile('DIR/msg.eml', False); "
        "r := r + b.Subject + '|' + b.From.Name + '|' + b.Recipients.Items[1].Name + '|' + b.CCList.EMailAddresses + '|' + "
        "IntToStr(b.MessageParts.Count) + '|' + TIdAttachment(b.MessageParts.Items[1]).FileName + '|' + "
        "FormatDateTime('dd.mm.yyyy hh:nn', b.Date); "
        "st := TMemoryStream.Create; m.SaveToStream(st, False); st.Position := 0; c := TIdMessage.Create(nil); "
        "c.LoadFromStream(st, True); r := r + '|' + c.Subject + ' ' + IntToStr(c.MessageParts.Count); st.Free; c.Free; "
        "TIdAttachment(b.MessageParts.Items[1]).SaveToFile('DIR/back.pdf'); m.Free; b.Free; end.",
        "DIR", dir.string());
    EXPECT_EQ(run(script), "1|Акт сверки за март|Магазин \"Ромашка\"|Бухгалтер|c@example.com|2|акт.pdf|17.03.2026 10:30|Акт сверки за март 0");
    EXPECT_EQ(fileBytes(path("back.pdf")), std::string("%PDF\0\x01\xff", 7));
    const std::string eml = fileBytes(path("msg.eml"));
    EXPECT_NE(eml.find("X-Shop: 12\r\n"), std::string::npos);
    EXPECT_EQ(eml.find("\nBcc:"), std::string::npos) << "a line break in a header value started a header";
    EXPECT_EQ(eml.find("Акт"), std::string::npos) << "non-ASCII header text goes as encoded words";
}

// A message file the reader refuses names its file, and the message stays empty.
TEST_F(SocketFunctions, ARefusedMessageFileIsNamed) {
    std::string nested = "Subject: deep\r\nContent-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
    for (int i = 0; i < 100; ++i)
        nested += "--b" + std::to_string(i) + "\r\nContent-Type: multipart/mixed; boundary=\"b" + std::to_string(i + 1) + "\"\r\n\r\n";
    putFile(path("deep.eml"), nested);
    EXPECT_EQ(run("var m: TIdMessage; r: String; begin m := TIdMessage.Create(nil); m.Subject := 'было'; "
                  "try m.LoadFromFile('" + path("deep.eml") + "', False); except r := ExceptionMessage; end; "
                  "r := r + '|' + m.Subject; m.Free; end."),
              "Файл " + path("deep.eml") + ": Письмо не прочитано: части вложены глубже 32 уровней|");
}

TEST_F(SocketFunctions, TheSmsSenderSaysItIsNotConnected) {
    EXPECT_EQ(run("var s: TWebSMSSender; r: String; begin s := TWebSMSSender.Create; "
                  "if not s.SendSMS('+79990000000', 'код 1234') then r := s.ErrorText; s.Free; end."),
              "Отправка SMS в этой версии не подключена");
}

TEST(MimeEncodings, QuotedPrintableAndEncodedWordsRoundTrip) {
    const std::string texts[] = {"простой текст", "a=b\tc \r\nконец ", std::string(200, 'x'), "=?bad?"};
    for (const std::string& t : texts) {
        EXPECT_EQ(mime::DecodeQuotedPrintable(mime::EncodeQuotedPrintable(t)), t);
        EXPECT_EQ(mime::DecodeHeaderText(mime::EncodeHeaderText(t)), t);
    }
    std::string longText;
    for (int i = 0; i < 300; ++i) longText += "я";
    std::istringstream in(mime::EncodeQuotedPrintable(longText));
    for (std::string line; std::getline(in, line);) EXPECT_LE(line.size(), 77u);
    EXPECT_EQ(mime::DecodeHeaderText("=?windows-1251?B?z/Do4uXy?= =?koi8-r?Q?abc?="), "Приветabc");
    EXPECT_EQ(MimeMessage::ParseDate("Tue, 17 Mar 2026 10:30:00 +0300"), 1773732600);
    EXPECT_EQ(MimeMessage::ParseDate("17 Mar 2026 07:30 +0000"), 1773732600);
    EXPECT_FALSE(MimeMessage::ParseDate("вчера").has_value());
    EXPECT_EQ(mime::HeaderParam("attachment; filename*=utf-8''%D0%B0.txt", "filename"), "а.txt");
}

// ---------------------------------------------------------------- HTTPS

class SocketFunctionsTls : public StoredScriptFixture {
protected:
    void SetUp() override {
        StoredScriptFixture::SetUp();
        RegisterSocketFunctions();
        qx::script::resetGlobalUnit();
        qx::script::globalUnit();
    }
};

TEST_F(SocketFunctionsTls, ASelfSignedServerIsRefusedUntilItsFingerprintIsListed) {
    loopback::TestCertificate cert;
    loopback::HttpServer server([](const loopback::HttpRequest&) { return loopback::HttpServer::response(200, "защищено"); }, &cert);
    const std::string script = "var h: TIdHTTPS; r: String; begin h := TIdHTTPS.Create(nil); "
                               "try r := h.GET('https://127.0.0.1:" + std::to_string(server.port()) + "/'); "
                               "except r := 'refused'; end; h.Free; end.";
    EXPECT_EQ(text(script), "refused");
    // The administrator lists the server's fingerprint in the common setting.
    std::string current;
    shop->csCommonSetting->ReadString(TrustedCertificatesSection, TrustedCertificatesName, current, "", "");
    ASSERT_TRUE(shop->csCommonSetting->WriteValue(TrustedCertificatesSection, TrustedCertificatesName,
                                                  "00:11; " + cert.fingerprint, ""));
    EXPECT_EQ(text(script), "защищено");
    // Another certificate is not trusted for it.
    loopback::TestCertificate other;
    loopback::HttpServer second([](const loopback::HttpRequest&) { return loopback::HttpServer::response(200, "чужой"); }, &other);
    EXPECT_EQ(text(withText(script, std::to_string(server.port()), std::to_string(second.port()))), "refused");
}

// The whole request's bound comes from the common setting in minutes (made
// with its default on first use); a script's GET from a server that sends a
// byte now and then ends with the error that names it.
TEST_F(SocketFunctionsTls, AScriptsRequestEndsAtTheWholeRequestTimeOutOfTheCommonSetting) {
    EXPECT_EQ(NetRequestTimeoutSeconds(), 600);
    ASSERT_TRUE(shop->csCommonSetting->WriteValue(qx::net::RequestTimeoutSection, qx::net::RequestTimeoutName, "3", ""));
    EXPECT_EQ(qx::net::DefaultRequestTimeoutSeconds(), 180);

    const std::function<int()> previous = qx::net::DefaultRequestTimeoutSecondsProvider();
    qx::net::DefaultRequestTimeoutSecondsProvider() = [] { return 1; };
    loopback::TrickleHttp peer;
    EXPECT_EQ(text("var h: TIdHTTP; r: String; begin h := TIdHTTP.Create(nil); "
                   "try r := h.GET('http://127.0.0.1:" + std::to_string(peer.port()) + "/'); "
                   "except r := ExceptionMessage; end; h.Free; end."),
              "Запрос к серверу не завершился за 1 с (общая настройка NetRequestTimeOut раздела ИНТЕРНЕТ, в минутах)");
    qx::net::DefaultRequestTimeoutSecondsProvider() = previous;
}

} // namespace
