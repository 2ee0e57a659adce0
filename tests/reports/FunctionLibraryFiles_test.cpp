/*
 * Evaluates report expressions that work on files, folders, mail and message boxes through the
 * report's Calc, then compares the returned Variant with what happened on disk, at a local SMTP
 * sink or in the recorded boxes. A test of the fixture starts with an empty temporary folder and a
 * message handler that records a box before giving it the default answer, so an empty list of
 * boxes means the person was told nothing. The message handler, mail settings provider,
 * file-dialog runner, memo presenter and file-name clock are hooks shared beyond one test. Whoever
 * replaces one puts another back, because the replacements mostly capture locals or the fixture
 * itself.
 */
#include "reports/FunctionLibraryFiles.h"

#include "core/data/AppHooks.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "core/report/ReportMail.h"
#include "platform/os/Folders.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "reports/TcsFunctionLibrary.h"
#include "reports/csReport.h"
#include "script/library/csFileFunctions.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/SmtpSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using qx::report::TfrReport;
using qx::ui::app;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps zero bytes and line ends as they lie on disk, so a comparison is byte for
// byte. A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream dies at the end of the statement, so the text is flushed and the file
// closed before an expression opens it. An existing file is replaced.
void writeFile(const fs::path& f, const std::string& text) { std::ofstream(f, std::ios::binary) << text; }

// A path as a report writes it, in quotes.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Holds the state one test shares between its expressions: the folder, the report that evaluates
// them, the boxes shown so far and the hooks to restore.
class FunctionLibraryFilesTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        // The handler captures this, so TearDown must take it out before the fixture is destroyed.
        // Recording comes before answering, and the answer is the default one, so no expression
        // waits for a person.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            requests.push_back(r);
            return DefaultAnswer(r);
        });
        // A copy of the current provider, taken because mailTo assigns over it through the same
        // reference.
        previousMail = qx::report::MailSettingsProvider();
    }
    void TearDown() override {
        qx::report::MailSettingsProvider() = previousMail;
        SetMessageHandler(previousHandler);
        // Done here as well as in the tests: a failed ASSERT leaves a test early, and a leftover
        // address would change how SENDFILE treats an empty one in the next test.
        ReportVariables().Remove("MAIL_ADDRESS");
        app().reset();
    }
    Variant calc(const std::string& Expression) { return report.Calc(Expression); }
    // Points the next SENDFILE at the sink. The provider stays installed after the sink's block
    // has ended, so it captures a copy of the port and not the sink.
    void mailTo(const qx::test::SmtpSink& Sink) {
        const int port = Sink.port;
        qx::report::MailSettingsProvider() = [port](qx::report::MailSettings& s) {
            s.Host = "127.0.0.1";
            s.Port = port;
            s.Sender = "shop@example.com";
            return true;
        };
    }

    qx::test::TempDir dir;
    // Members are built in this order and destroyed in reverse, so manager exists before report
    // and outlives it.
    TcsReport manager;
    TfrReport report;
    MessageHandler previousHandler;
    std::function<bool(qx::report::MailSettings&)> previousMail;
    std::vector<std::string> boxes;
    // The whole requests, kept beside the texts for checks on more than the text, such as the
    // number of buttons.
    std::vector<MessageRequest> requests;
};

// Names as templates write them ("\" separators), files and folders made,
// copied and deleted, lines appended.
TEST_F(FunctionLibraryFilesTest, FilesAndFoldersAsTemplatesNameThem) {
    const fs::path d = dir.path();
    for (const char* f : {"a.txt", "b.TXT", "c.log", "d.csv"}) writeFile(d / f, "x");
    writeFile(d / "src.dat", "новое");
    writeFile(d / "dst.dat", "старое");
    struct Case {
        std::string expression;
        Variant result;
    };
    // The cases run in order on one folder and build on each other. CREATEDIR of one/two fails
    // while "one" is missing, FORCEDIRECTORIES makes both levels, and then CREATEDIR of one/three
    // finds its parent. DELETEFILE refuses "one" because it is a folder. FILEEXECUTE gives the
    // program's exit code, 3 for the shell, and -1 when the program cannot be started.
    const std::vector<Case> cases = {
        {"CHANGEFILEEXT('a\\b\\c.txt', '.log')", Variant("a\\b\\c.log")},
        {"EXTRACTFILEDIR('a\\b\\c.txt')", Variant("a\\b")},
        {"EXTRACTFILENAME('a\\b\\c.txt')", Variant("c.txt")},
        {"EXTRACTFILEDIR('C:\\c.txt')", Variant("C:\\")},
        {"DELETEFILESBYMASK(" + quoted(d) + ", '*.txt;*.log')", Variant(true)},
        {"FILEEXISTS(" + quoted(d / "d.csv") + ")", Variant(true)},
        {"FILEEXISTS(" + quoted(d / "a.txt") + ")", Variant(false)},
        {"DIRECTORYEXISTS(" + quoted(d) + ")", Variant(true)},
        {"COPYFILE(" + quoted(d / "d.csv") + ", " + quoted(d / "new.csv") + ", False)", Variant(true)},
        {"CREATEDIR(" + quoted(d / "one" / "two") + ")", Variant(false)},
        {"FORCEDIRECTORIES(" + quoted(d / "one" / "two") + ")", Variant(true)},
        {"CREATEDIR(" + quoted(d / "one" / "three") + ")", Variant(true)},
        {"WRITELNSAVE(" + quoted(d / "missing" / "log.txt") + ", 'строка')", Variant(0)},
        {"WRITELNSAVE(" + quoted(d / "log.txt") + ", 'первая')", Variant(0)},
        {"WRITELNSAVE(" + quoted(d / "log.txt") + ", 'вторая')", Variant(0)},
        {"DELETEFILE(" + quoted(d / "new.csv") + ")", Variant(true)},
        {"DELETEFILE(" + quoted(d / "one") + ")", Variant(false)},
        {"FILEEXECUTE('/no/such/program', '', '')", Variant(-1)},
        {"FILEEXECUTE('/bin/sh', '-c \"exit 3\"', '')", Variant(3)},
    };
    for (const Case& c : cases) EXPECT_EQ(calc(c.expression), c.result) << c.expression;
    // The masks took both kinds, in either case of the name, and nothing else.
    EXPECT_FALSE(fs::exists(d / "b.TXT"));
    EXPECT_FALSE(fs::exists(d / "c.log"));
    EXPECT_TRUE(fs::exists(d / "d.csv"));
    // WRITELNSAVE gave 0 for the missing folder just as for a written line, so its result cannot
    // tell them apart. The disk can: the folder was not made.
    EXPECT_FALSE(fs::exists(d / "missing"));
    // The first call created the file and the second appended, each line ending in a single line
    // feed.
    EXPECT_EQ(readFile(d / "log.txt"), "первая\nвторая\n");

    // A file is copied onto an existing one only when told so.
    EXPECT_EQ(calc("COPYFILE(" + quoted(d / "src.dat") + ", " + quoted(d / "dst.dat") + ", False)"), Variant(false));
    // The refused copy must leave the target's old content, which the False result alone would not
    // prove.
    EXPECT_EQ(readFile(d / "dst.dat"), "старое");
    EXPECT_EQ(calc("COPYFILE(" + quoted(d / "src.dat") + ", " + quoted(d / "dst.dat") + ", True)"), Variant(true));
    EXPECT_EQ(readFile(d / "dst.dat"), "новое");

    // The stamps are of the file-name clock.
    FileNameClock() = [] { return TDateTime::fromDateTime(2024, 3, 5, 14, 7, 9); };
    // 5 March 2024, 14:07:09 gives day, month, year, an underscore and the time. The short form
    // keeps the day and the time: 05 and 140709.
    EXPECT_EQ(calc("NOWFILENAME()"), Variant("05032024_140709"));
    EXPECT_EQ(calc("NOWFILENAMESHORT()"), Variant("05140709"));
    // Puts a running clock back, since the fixed one would otherwise stamp names in later tests.
    FileNameClock() = [] { return TDateTime::now(); };
    // The message after << is evaluated only when the check fails, that is when there is a first
    // box, so front() is not called on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The code-page byte of a dBASE header goes to zero, the rest stays; a file
// packs into its archive, whose name comes back; the folder the person
// chose, empty when cancelled.
TEST_F(FunctionLibraryFilesTest, CodePageByteArchiveAndFolderChoice) {
    const fs::path dbf = dir / "goods.dbf";
    // Filling the header with ones makes a stray zero visible: byte 29 alone may differ between
    // the file before and after.
    std::string header(32, '\x01');
    header[29] = '\x65';
    writeFile(dbf, header);
    EXPECT_EQ(calc("DBFCPZERO(" + quoted(dbf) + ")"), Variant(0));
    std::string expected(32, '\x01');
    expected[29] = '\0';
    EXPECT_EQ(readFile(dbf), expected);

    const fs::path file = dir / "report.txt";
    writeFile(file, "строка");
    // The archive is named without an extension. The expression's result tells the name actually
    // used, and that name is what the next checks look up.
    const Variant archive = calc("PACKFILE(" + quoted(file) + ", " + quoted(dir / "report") + ", '')");
    ASSERT_FALSE(archive.toString().empty());
    EXPECT_TRUE(fs::exists(archive.toString())) << archive.toString();

    std::vector<qx::ui::FileDialogRequest> asked;
    bool choose = false;
    // Stands in for the real dialog: false means the person cancelled, true that r holds the
    // choice. It refers to locals of this test.
    auto previous = qx::ui::setFileDialogRunner([&](qx::ui::FileDialogRequest& r) {
        // The request is copied before a choice is written into it, so asked keeps what the
        // function passed in.
        asked.push_back(r);
        if (!choose) return false;
        r.fileName = "/tmp/out";
        return true;
    });
    EXPECT_EQ(calc("SELECTDIR('Куда', '/tmp')"), Variant(""));
    choose = true;
    EXPECT_EQ(calc("SELECTDIR('Куда', '/tmp')"), Variant("/tmp/out"));
    // Restored before the ASSERT below, which may leave the test: the runner must not outlive the
    // locals it refers to.
    qx::ui::setFileDialogRunner(previous);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Куда");
    EXPECT_EQ(asked[0].kind, qx::ui::FileDialogRequest::Kind::Folder);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The person's choices: cancelled gives an empty text, several files one a line.
TEST_F(FunctionLibraryFilesTest, FileChoicesGiveWhatThePersonChose) {
    std::vector<qx::ui::FileDialogRequest> asked;
    bool choose = false;
    auto previous = qx::ui::setFileDialogRunner([&](qx::ui::FileDialogRequest& r) {
        asked.push_back(r);
        if (!choose) return false;
        r.fileName = "/tmp/a.txt";
        // Both forms of the choice are filled at once. GETFILENAME then gives one path,
        // GETFILENAMES both, each with CR LF after it, the last one too.
        r.fileNames = {"/tmp/a.txt", "/tmp/b.txt"};
        return true;
    });
    EXPECT_EQ(calc("GETFILENAME('Файл', '/tmp', 'Текст|*.txt')"), Variant(""));
    choose = true;
    EXPECT_EQ(calc("GETFILENAMES('Файлы', '/tmp', 'Текст|*.txt')"), Variant("/tmp/a.txt\r\n/tmp/b.txt\r\n"));
    EXPECT_EQ(calc("GETFILENAME('Файл', '/tmp', 'Текст|*.txt')"), Variant("/tmp/a.txt"));
    qx::ui::setFileDialogRunner(previous);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].title, "Файл");
    // Request 1 is the GETFILENAMES call, the second of the three; the cancelled and the single
    // choice stand around it.
    EXPECT_TRUE(asked[1].multiSelect);
}

// SENDFILE: PACKFILE sends the archive, only SHOWDIALOG in capitals shows
// the message, HIDEERROR keeps a failed send quiet, MAIL_ADDRESS stands in
// for an empty address.
TEST_F(FunctionLibraryFilesTest, SendFileFollowsItsFlags) {
    // A Cyrillic name, so the attachment's name cannot travel as plain ASCII and is looked for in
    // Base64 below.
    const fs::path file = dir / "Остатки.txt";
    writeFile(file, "строка\r\n");
    {
        // Each block has a sink of its own, so data and commands hold just the session of that
        // block.
        qx::test::SmtpSink sink;
        mailTo(sink);
        EXPECT_EQ(calc("SENDFILE('boss@example.com', " + quoted(file) + ", 'PACKFILE')"), Variant(true));
        EXPECT_NE(sink.data.find(qx::report::EncodeBase64("Остатки.zip")), std::string::npos);
        // The archive is made beside the source file and is still there after the send.
        EXPECT_TRUE(fs::exists(dir / "Остатки.zip"));
    }
    {
        qx::test::SmtpSink sink;
        mailTo(sink);
        EXPECT_EQ(calc("SENDFILE('boss@example.com', " + quoted(file) + ", 'showdialog')"), Variant(true));
        // In small letters the word is no flag: no form was opened, and the message went straight
        // to the server.
        EXPECT_EQ(app().findForm("frmSendFile"), nullptr);
        EXPECT_NE(sink.commands.find("RCPT TO:<boss@example.com>"), std::string::npos) << sink.commands;
    }
    {
        qx::test::SmtpSink sink;
        mailTo(sink);
        ReportVariables().Set("MAIL_ADDRESS", Variant("office@example.com"));
        EXPECT_EQ(calc("SENDFILE('', " + quoted(file) + ", '')"), Variant(true));
        EXPECT_NE(sink.commands.find("RCPT TO:<office@example.com>"), std::string::npos) << sink.commands;
        // The variable goes at once, so the sends that follow depend on their own address
        // argument.
        ReportVariables().Remove("MAIL_ADDRESS");
    }
    {
        // A server that refuses the recipient: quiet with HIDEERROR, told without.
        qx::test::SmtpSink refusing(true);
        mailTo(refusing);
        EXPECT_EQ(calc("SENDFILE('boss@example.com', " + quoted(file) + ", 'HIDEERROR')"), Variant(false));
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        qx::test::SmtpSink refusingAgain(true);
        mailTo(refusingAgain);
        EXPECT_EQ(calc("SENDFILE('boss@example.com', " + quoted(file) + ", '')"), Variant(false));
        ASSERT_EQ(boxes.size(), 1u);
        // rfind with position 0 tests the beginning of the text only; what follows it may vary
        // with the server's reply.
        EXPECT_EQ(boxes[0].rfind("Неизвестная ошибка при отправке сообщения", 0), 0u) << boxes[0];
    }
    // No server listening at all: a refused connection is a failed send too.
    boxes.clear();
    // Finds a port nobody listens on: a sink takes one, the number is kept, and the sink is gone
    // at the end of the block.
    int closedPort = 0;
    {
        qx::test::SmtpSink gone;
        closedPort = gone.port;
    }
    qx::report::MailSettingsProvider() = [closedPort](qx::report::MailSettings& s) {
        s.Host = "127.0.0.1";
        s.Port = closedPort;
        s.Sender = "shop@example.com";
        s.TimeoutSeconds = 5;
        return true;
    };
    EXPECT_EQ(calc("SENDFILE('boss@example.com', " + quoted(file) + ", 'HIDEERROR')"), Variant(false));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(calc("SENDFILE('boss@example.com', '', '')"), Variant(false));
}

// Without an address anywhere the person addresses the message, the file
// attached: cancelled it says so and gives False, addressed it is sent.
TEST_F(FunctionLibraryFilesTest, SendFileWithoutAnAddressLetsThePersonAddressIt) {
    const fs::path file = dir / "Остатки.txt";
    writeFile(file, "строка\r\n");
    ReportVariables().Remove("MAIL_ADDRESS");
    {
        qx::test::SmtpSink sink;
        mailTo(sink);
        // The answer is queued before calc, because SENDFILE shows the form and waits for its
        // result inside that call.
        app().responder().whenShown("frmSendFile").result(qx::ui::mr::Cancel);
        EXPECT_EQ(calc("SENDFILE('', " + quoted(file) + ", '')"), Variant(false));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Отправка письма отменена пользователем");
    }
    // Drops the notice of the cancelled send, which would fail the check for no boxes after the
    // successful one.
    boxes.clear();
    {
        qx::test::SmtpSink sink;
        mailTo(sink);
        std::string subject;
        app().responder().whenShown("frmSendFile").action([&](qx::ui::Form& f) {
            // The subject is read before anything is typed, so it is what SENDFILE filled in: the
            // file's name without its folder.
            subject = f.find<qx::ui::Edit>("edtSubject")->text();
            f.find<qx::ui::Edit>("edtTo")->setText("clerk@example.com");
        }).result(qx::ui::mr::Ok);
        EXPECT_EQ(calc("SENDFILE('', " + quoted(file) + ", '')"), Variant(true));
        EXPECT_EQ(subject, "Остатки.txt");
        EXPECT_NE(sink.commands.find("RCPT TO:<clerk@example.com>"), std::string::npos) << sink.commands;
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

// UNPACKFILE empties only the FILES folder of the program's temporary
// folder, whatever TEMPDIR says, and leaves TEMPDIR as it was.
TEST_F(FunctionLibraryFilesTest, UnpackingEmptiesOnlyTheProgramsOwnFolder) {
    qx::test::TempDir elsewhere;
    fs::create_directories(elsewhere / "FILES");
    writeFile(elsewhere / "FILES" / "keep.txt", "x");
    ReportVariables().Set("TEMPDIR", Variant(elsewhere.path().string()));
    // The program's own FILES folder, distinct from the FILES folder under TEMPDIR, which holds a
    // file that must survive.
    const fs::path own = fs::path(qx::os::privateRuntimeFolder("quaxel-temp")) / "FILES";
    fs::create_directories(own);
    writeFile(own / "old.txt", "x");
    // none.7z was never created, so there is nothing to unpack and the result is an empty text.
    EXPECT_EQ(calc("UNPACKFILE(" + quoted(dir / "none.7z") + ", '')"), Variant(""));
    EXPECT_TRUE(fs::exists(elsewhere / "FILES" / "keep.txt"));
    EXPECT_EQ(ReportVariables().Get("TEMPDIR"), Variant(elsewhere.path().string()));
    // TearDown removes MAIL_ADDRESS but not TEMPDIR, so the test clears it itself.
    ReportVariables().Remove("TEMPDIR");
}

// The boxes give their results; a name no one answers gives 0.
TEST_F(FunctionLibraryFilesTest, BoxesGiveTheirResults) {
    EXPECT_EQ(calc("SHOWQUEST('Продолжить?')"), Variant(1));
    EXPECT_EQ(calc("SHOWINFO('Готово')"), Variant(1));
    EXPECT_EQ(calc("SHOWERROR('Ошибка')"), Variant(1));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].text, "Продолжить?");
    // The question offers two buttons and its default answer is 1, the same result as that of the
    // two plain notices.
    EXPECT_EQ(requests[0].buttons.size(), 2u);
    std::vector<std::string> memo;
    std::string caption;
    auto previous = SetInfoMemoPresenter([&](const std::vector<std::string>& Lines, const std::string& Caption) {
        memo = Lines;
        caption = Caption;
        // The presenter's return value becomes the result of SHOWINFOMEMO.
        return 1;
    });
    // #13#10 is CR LF in the expression language, so the text reaches the presenter as three lines
    // without line ends.
    EXPECT_EQ(calc("SHOWINFOMEMO('один' + #13#10 + 'два' + #13#10 + 'три', 'Итоги')"), Variant(1));
    SetInfoMemoPresenter(previous);
    EXPECT_EQ(memo, (std::vector<std::string>{"один", "два", "три"}));
    EXPECT_EQ(caption, "Итоги");
    EXPECT_EQ(calc("CREATENEWCONTROL('TfrMemoView', 'Memo9')"), Variant(0));
}

} // namespace
