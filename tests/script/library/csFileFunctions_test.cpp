// Messages, dialogs, files, encodings and archives as stored scripts use
// them: each table becomes one script, run by the program's runner on a real
// database; the boxes are the program's own windows answered by keys.

#include "script/library/csFileFunctions.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/db/Params.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "script/library/ExternalPrograms.h"
#include "script/library/ScriptSchema.h"
#include "script/library/csFunctions.h"
#include "script/library/csScripter.h"
#include "support/FirebirdDatabase.h"
#include "support/TempDir.h"
#include "ui/base/MessageBoxForms.h"
#include "ui/base/MsgQuest.h"
#include "ui/base/InfoMemo.h"
#include "core/data/AppHooks.h"
#include "platform/ui/Form.h"
#include "platform/ui/ButtonControls.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace qx::ui;
namespace fs = std::filesystem;

namespace {

// One row of a table test. Values travel joined by "|", so an expected value must not contain that
// character.
struct Case {
    std::string expression;  // a String expression of the script
    std::string expected;
};

// Binary mode keeps line ends as they are on disk, which the comparisons with "\n" and "\r\n" rely
// on. A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes can be read by the next
// line. An existing file is overwritten; the folder must already exist.
void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A zip archive of stored entries, names as given (also hostile ones).
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Zip numbers are stored low byte first: put32 of 0x04034b50 writes the bytes 50 4B 03 04.
    auto put16 = [](std::string& s, unsigned v) { s += char(v & 255), s += char((v >> 8) & 255); };
    auto put32 = [&](std::string& s, unsigned long v) { put16(s, unsigned(v & 0xFFFF)), put16(s, unsigned(v >> 16)); };
    std::string local, central;
    for (const auto& [name, data] : entries) {
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
        // Taken before the local header is appended, because the central entry has to point at
        // that header's start. With "good.txt" holding one byte first, the second entry starts at
        // 30 + 8 + 1 = 39.
        const size_t offset = local.size();
        put32(local, 0x04034b50), put16(local, 10), put16(local, 0), put16(local, 0), put16(local, 0), put16(local, 0x21);
        // Stored data is not compressed, so the packed and the unpacked size are the same number,
        // written twice.
        put32(local, crc), put32(local, data.size()), put32(local, data.size());
        put16(local, unsigned(name.size())), put16(local, 0);
        local += name + data;
        put32(central, 0x02014b50), put16(central, 20), put16(central, 10), put16(central, 0), put16(central, 0);
        put16(central, 0), put16(central, 0x21), put32(central, crc), put32(central, data.size());
        put32(central, data.size()), put16(central, unsigned(name.size())), put16(central, 0), put16(central, 0);
        put16(central, 0), put16(central, 0), put32(central, 0), put32(central, offset);
        central += name;
    }
    std::string end;
    put32(end, 0x06054b50), put16(end, 0), put16(end, 0), put16(end, unsigned(entries.size()));
    // The central directory's offset equals the length of the local part, which holds only because
    // the parts are joined as local, central, end.
    put16(end, unsigned(entries.size())), put32(end, central.size()), put32(end, local.size()), put16(end, 0);
    return local + central + end;
}

// Runs tables of script expressions through the database: check() hands its table to run(), which
// builds one script, stores it in ListScripts, runs it by id and returns the script variable R;
// check() then splits R and compares it piece by piece. Tests that expect a script to fail, or
// that call the C++ functions directly, go round check().
class ScriptFileFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        // The schema has to be there before a script is stored, since run() inserts into
        // ListScripts.
        schema::ensureSchema(db.attachment(), {schema::coreDataSchema(), schema::scriptSchema()});
        conn.Params = db.params();
        conn.Open();
        // MainConnection is a global pointer that is aimed at a member here, so the old value is
        // kept and put back before the member is destroyed.
        previous = MainConnection;
        MainConnection = &conn;
        RegisterFunctionLibrary();
        qx::script::resetGlobalUnit();
        scripter.DatabaseName = MainConnectionName;
        app().reset();
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    // Besides what SetUp changed, this undoes what single tests change: the file dialog runner,
    // the file name clock and TEMPDIR. It also runs after a failed ASSERT, so such a test does not
    // have to clean these up itself.
    void TearDown() override {
        SetMessageHandler(previousHandler);
        qx::ui::setFileDialogRunner({});
        FileNameClock() = [] { return TDateTime::now(); };
        ReportVariables().Remove("TEMPDIR");
        qx::script::resetGlobalUnit();
        MainConnection = previous;
        app().reset();
    }

    // Stores and runs a script that appends each case's value and a "|" to R.
    std::string run(const std::string& declarations, const std::string& prelude, const std::vector<Case>& cases) {
        // The prelude runs after R is cleared and before the first case. Cases are evaluated in
        // table order within one script, so a case sees the effects of the ones above it.
        std::string text = "var R: String;\r\n" + declarations + "\r\nbegin\r\n  R := '';\r\n" + prelude + "\r\n";
        for (const Case& c : cases) text += "  R := R + " + c.expression + " + '|';\r\n";
        text += "end.\r\n";
        // A new id and name for each call lets one test call check() several times without its
        // rows in ListScripts colliding: Files1, Files2 and so on.
        ++id;
        const std::string name = "Files" + std::to_string(id);
        EXPECT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text)",
                                {{"Id", qx::db::Value(id)}, {"Name", qx::db::Value(name)}, {"Text", qx::db::Value(text)}}));
        EXPECT_TRUE(scripter.RunScriptById(id)) << scripter.LastError;
        // The engine is looked up by the upper-case form of the script's name. If none is found,
        // the result is an empty string, not a crash.
        auto* engine = scripter.Engine(UpperCaseRus(name));
        return engine ? engine->variable("R").toString() : std::string();
    }
    void check(const std::vector<Case>& cases, const std::string& declarations = {}, const std::string& prelude = {}) {
        const std::string r = run(declarations, prelude, cases);
        std::vector<std::string> got = SplitText(r, '|');
        // The closing "|" leaves one empty piece at the end: "a|b|" splits into "a", "b" and "",
        // so two cases give three pieces. The ASSERT also keeps the loop below inside the vector,
        // though it leaves only check(), not the calling test.
        ASSERT_EQ(got.size(), cases.size() + 1) << r;
        for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], cases[i].expected) << cases[i].expression;
    }
    // Makes a script string literal of a path. Nothing is escaped, so the path must not contain an
    // apostrophe.
    static std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{MainConnectionName};
    TqxSqlConnection* previous = nullptr;
    TcsScripter scripter;
    int id = 0;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
};

TEST_F(ScriptFileFunctions, FileFunctionsOnAFolder) {
    qx::test::TempDir dir;
    writeFile(dir / "a.txt", "12345");
    writeFile(dir / "b.log", "x");
    writeFile(dir / "c.csv", "y");
    writeFile(dir / "target.txt", "keep");
    fs::create_directory(dir / "sub");
    const std::string d = dir.path().string();  // no trailing separator
    // The order of these rows matters: copy.txt is measured after it was copied, c.csv becomes
    // d.csv before d.csv is deleted, and x/y is made before it is removed. The first row shows
    // that the list follows the order of the masks, with b.log ahead of the .txt files. CreateDir
    // fails for p/q because p does not exist, while ForceDirectories makes both levels of x/y.
    check({
        {"ReadFilesByMask(" + quoted(d) + ", '*.log;*.txt')", "b.log\r\na.txt\r\ntarget.txt\r\n"},
        {"BoolToStr(DeleteFileByMask(" + quoted(d) + ", '*.none'), True)", "True"},
        {"BoolToStr(CopyFile(" + quoted(dir / "a.txt") + ", " + quoted(dir / "target.txt") + ", True), True)", "False"},
        {"BoolToStr(CopyFile(" + quoted(dir / "a.txt") + ", " + quoted(dir / "copy.txt") + ", True), True)", "True"},
        {"IntToStr(GetFileSize(" + quoted(dir / "copy.txt") + "))", "5"},
        {"IntToStr(GetFileSize(" + quoted(dir / "none*") + "))", "0"},
        {"BoolToStr(FileExists(" + quoted(dir / "sub") + "), True)", "False"},
        {"BoolToStr(DirectoryExists(" + quoted(dir / "sub") + "), True)", "True"},
        {"BoolToStr(FileExists(" + quoted(dir / "c.csv") + "), True)", "True"},
        {"BoolToStr(RenameFile(" + quoted(dir / "c.csv") + ", " + quoted(dir / "b.log") + "), True)", "False"},
        {"BoolToStr(RenameFile(" + quoted(dir / "c.csv") + ", " + quoted(dir / "d.csv") + "), True)", "True"},
        {"BoolToStr(WritelnSave(" + quoted(dir / "new.log") + ", 'строка'), True)", "True"},
        {"BoolToStr(WritelnSave('', 'строка'), True)", "False"},
        {"BoolToStr(ForceDirectories(" + quoted(dir / "x" / "y") + "), True)", "True"},
        {"BoolToStr(CreateDir(" + quoted(dir / "p" / "q") + "), True)", "False"},
        {"BoolToStr(RemoveDir(" + quoted(dir / "x" / "y") + "), True)", "True"},
        {"BoolToStr(DeleteFile(" + quoted(dir / "d.csv") + "), True)", "True"},
        {"ExtractFileName('C:\\Shop\\Base.gdb')", "Base.gdb"},
        {"ExtractFileDir('C:\\Shop\\Base.gdb')", "C:\\Shop"},
        {"ExtractFileDir('/a.txt')", "/"},
        {"ChangeFileExt('/data/in.txt', '.csv')", "/data/in.csv"},
    });
    // The copy onto target.txt answered False, and the old content proves that nothing was
    // written.
    EXPECT_EQ(readFile(dir / "target.txt"), "keep");
    EXPECT_EQ(readFile(dir / "new.log"), "строка\n");
    EXPECT_FALSE(fs::exists(dir / "d.csv"));
    // "\" in a script's file name separates folders.
    const std::string windowsName = ReplaceAllText((dir / "a.txt").string(), "/", "\\");
    check({{"BoolToStr(FileExists('" + windowsName + "'), True)", "True"}});
}

TEST_F(ScriptFileFunctions, HexBase64Md5AndFileStamps) {
    // A fixed clock makes the stamps predictable: 5 March 2024, 14:07:09 gives 05032024_140709,
    // and the short form keeps the day and the time, 05140709.
    FileNameClock() = [] { return TDateTime::fromDateTime(2024, 3, 5, 14, 7, 9); };
    // M stands at position 1 while it is read, yet its hex text and its MD5 cover both bytes, and
    // the position is still 1 afterwards. S is filled from '0AFF1': the odd last digit is dropped,
    // which leaves two bytes.
    check(
        {
            {"MD5String('')", "d41d8cd98f00b204e9800998ecf8427e"},
            {"MD5String('abc')", "900150983cd24fb0d6963f7d28e17f72"},
            {"MemoryStreamToHex(M)", "0AFF"},
            {"IntToStr(S.Size)", "2"},
            {"MemoryStreamToHex(S)", "0AFF"},
            {"MimeEncodeString('Man')", "TWFu"},
            {"MimeDecodeString(MimeEncodeString('Привет, мир'))", "Привет, мир"},
            {"MD5Stream(M)", Md5Hex(std::string("\x0A\xFF", 2))},
            {"IntToStr(M.Position)", "1"},
            {"NowFileName", "05032024_140709"},
            {"NowFileNameShort", "05140709"},
            {"IntToStr(TextToShortCut('Ctrl+S'))", std::to_string(qx::ui::textToShortCut("Ctrl+S"))},
            {"IntToStr(TextToShortCut('Bogus'))", "0"},
        },
        "var M, S: TMemoryStream;",
        "  M := TMemoryStream.Create; HexToMemoryStream('0AFF', M); M.Position := 1;\r\n"
        "  S := TMemoryStream.Create; HexToMemoryStream('0AFF1', S);");
    // 57 bytes make one line of 76 characters, 58 bytes a second line.
    EXPECT_EQ(Base64Encode(std::string(57, 'a'), true).find("\r\n"), std::string::npos);
    // Three bytes become four characters, so 57 bytes give 57 / 3 * 4 = 76.
    EXPECT_EQ(Base64Encode(std::string(57, 'a'), true).size(), 76u);
    const std::string two = Base64Encode(std::string(58, 'a'), true);
    EXPECT_EQ(two.find("\r\n"), 76u);
    // The 58th byte alone becomes a padded group of four characters after the line break, 82 in
    // all.
    EXPECT_EQ(two.size(), 76u + 2 + 4);
    EXPECT_EQ(Base64Decode(two), std::string(58, 'a'));
    // A character outside the Base64 alphabet is an error and is not skipped.
    EXPECT_THROW(Base64Decode("TW!u"), std::invalid_argument);
}

TEST_F(ScriptFileFunctions, InvalidHexDigitsAreARunTimeErrorOfTheScript) {
    // Stored by hand because run() expects the script to succeed, and here success would be the
    // failure.
    ++id;
    const std::string text = "var M: TMemoryStream;\r\nbegin\r\n  M := TMemoryStream.Create;\r\n  HexToMemoryStream('0G', M);\r\nend.\r\n";
    ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, 'BadHex', 0, :Text)",
                            {{"Id", qx::db::Value(id)}, {"Text", qx::db::Value(text)}}));
    EXPECT_FALSE(scripter.RunScriptById(id));
}

// The general dialog of a script numbers its buttons by their items, empty
// items included; the box is the program's window answered by keys.
TEST_F(ScriptFileFunctions, AnyDialogButtonTable) {
    // Replaces the recording handler, so the question opens as a real window that the responder
    // can find and press keys in.
    SetMessageHandler(RunMessageBoxForm);
    std::vector<std::string> captions;
    std::string focused;
    // Called while the window is open. The captions are cleared first because the same vector
    // serves all rows, and button numbers that are not on the form are skipped.
    auto look = [&](Form& f) {
        captions.clear();
        for (int i = 1; i <= 5; ++i)
            if (auto* b = dynamic_cast<Button*>(f.findControl("B_" + std::to_string(i)))) captions.push_back(b->caption());
        focused = f.activeControl() ? dynamic_cast<Button*>(f.activeControl())->caption() : "";
    };
    struct Answer {
        const char* buttons;
        std::vector<std::string> captions;
        const char* focused;
        int key;  // 0: the close box
        int result;
    };
    // The item marked "!" has the focus at the start, so Return answers 2; Escape answers 3, the
    // bkCancel item, and the close box -1. In ";A;;B;" the empty item between A and B keeps its
    // number, so A answers 1 and B answers 3.
    const Answer rows[] = {
        {"Да,!Нет,?Отмена(bkCancel)", {"Да", "Нет", "Отмена"}, "Нет", vk::Escape, 3},
        {"Да,!Нет,?Отмена(bkCancel)", {"Да", "Нет", "Отмена"}, "Нет", vk::Return, 2},
        {"Да,!Нет,?Отмена(bkCancel)", {"Да", "Нет", "Отмена"}, "Нет", 0, -1},
        {";A;;B;", {"A", "B"}, "A", vk::Return, 1},
        {";A;;B;", {"A", "B"}, "A", vk::Right, 3},
    };
    for (const Answer& r : rows) {
        // The steps are queued before check() opens the window. Since look comes first, it records
        // the focus as it was before any key moved it.
        auto& step = app().responder().whenShown("TfrmQuest").action(look);
        if (r.key == 0) step.action([](Form& f) { f.close(); });
        else if (r.key == vk::Right) step.key(vk::Right).key(vk::Return);
        else step.key(r.key);
        check({{"IntToStr(AnyDialog('Выбор', 'Что делать?', '" + std::string(r.buttons) + "', ''))",
                std::to_string(r.result)}});
        EXPECT_EQ(captions, r.captions) << r.buttons;
        EXPECT_EQ(focused, r.focused) << r.buttons;
    }
}

TEST_F(ScriptFileFunctions, BoxesAndQuestionsAnswerAsTheirButtons) {
    std::vector<MessageRequest> seen;
    // The one-all-cancel question is recognised by its "Все" button, whose result 8 the script
    // then sees. Other boxes get their default, which for AskQuestion means False.
    SetMessageHandler([&](const MessageRequest& r) {
        seen.push_back(r);
        // "Все" for the one-all-cancel question, the default otherwise.
        for (size_t i = 0; i < r.buttons.size(); ++i)
            if (r.buttons[i].caption == "Все") return r.buttons[i].result;
        return DefaultAnswer(r);
    });
    check({
        {"IntToStr(ShowWarning('Текст'))", "1"},
        {"IntToStr(ShowError('Текст'))", "1"},
        {"BoolToStr(AskQuestion('Вопрос', 'Удалить?'), True)", "False"},
        {"IntToStr(ShowQuestOneAllCancel('Все?'))", "8"},
        {"IntToStr(ShowQuest('Ок?'))", "1"},
    });
    // Five cases, one box each. Stops here on another count, because the lines below index the
    // first two requests.
    ASSERT_EQ(seen.size(), 5u);
    // A warning of a script is the same box as its error.
    EXPECT_EQ(seen[0].icon, seen[1].icon);
    EXPECT_EQ(seen[0].caption, seen[1].caption);
    EXPECT_EQ(seen[0].kind, seen[1].kind);
}

TEST_F(ScriptFileFunctions, CancelledSaveChoiceKeepsTheScriptsFlag) {
    std::vector<qx::ui::FileDialogRequest> asked;
    bool choose = false;
    // Returning false stands for a cancelled dialog and leaves the request as it came. Returning
    // true hands back the names and the state of the check box.
    qx::ui::setFileDialogRunner([&](qx::ui::FileDialogRequest& r) {
        asked.push_back(r);
        if (!choose) return false;
        r.fileName = "/tmp/out.xls";
        r.fileNames = {"/tmp/a.txt", "/tmp/b.txt"};
        r.checked = true;
        return true;
    });
    // The second row reads Open after the first has passed it to GetFileNameSave, so it shows
    // whether the call changed the flag.
    check({{"GetFileNameSave('Сохранить', '/tmp', 'Excel|*.xls', Open)", ""}, {"BoolToStr(Open, True)", "False"}},
          "var Open: Boolean;", "  Open := False;");
    choose = true;
    check({{"GetFileNameSave('Сохранить', '/tmp', 'Excel|*.xls', Open)", "/tmp/out.xls"},
           {"BoolToStr(Open, True)", "True"},
           {"GetFileNames('Файлы', '/tmp', 'Текст|*.txt')", "/tmp/a.txt\r\n/tmp/b.txt\r\n"},
           {"GetFileName('Файл', '/tmp', 'Текст|*.txt|Все|*.*')", "/tmp/out.xls"}},
          "var Open: Boolean;", "  Open := False;");
    // One request comes from the cancelled run and three from the second, in the order of its
    // rows: save, several files, one file.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].checkBoxCaption, "Открыть файл после сохранения");
    // The default extension follows from the filter '*.xls'; the script passes none itself.
    EXPECT_EQ(asked[1].defaultExt, "xls");
    EXPECT_TRUE(asked[2].multiSelect);
    EXPECT_TRUE(asked[3].mustExist);
    EXPECT_EQ(asked[3].filterIndex, 1);
}

TEST_F(ScriptFileFunctions, PackedFileUnpacksAsItWas) {
    if (!FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    qx::test::TempDir dir, temp;
    // UnPackFile writes into the folder FILES below TEMPDIR, so pointing TEMPDIR at a temporary
    // folder keeps the test's files there.
    ReportVariables().Set("TEMPDIR", temp.path().string());
    writeFile(dir / "data file.txt", "содержимое\r\n");
    fs::create_directories(temp / "FILES");
    // Left over on purpose: it has to be gone after unpacking, so that FILES holds only what the
    // archive brought.
    writeFile(temp / "FILES" / "old.txt", "old");
    // The target name has no extension and gets .7z. The space in "data file.txt" checks that the
    // name reaches the archiver as one word. Unpacking answers the names, each followed by ";".
    check({{"ExtractFileName(PackFile(" + quoted(dir / "data file.txt") + ", " + quoted(dir / "arc") + ", ''))", "arc.7z"},
           {"UnPackFile(" + quoted(dir / "arc.7z") + ", '')", "data file.txt;"}});
    EXPECT_EQ(readFile(temp / "FILES" / "data file.txt"), "содержимое\r\n");
    EXPECT_FALSE(fs::exists(temp / "FILES" / "old.txt"));
}

TEST_F(ScriptFileFunctions, ArchiveWithAnEscapingEntryIsRefusedAndWritesNothing) {
    if (!FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    qx::test::TempDir dir, temp;
    ReportVariables().Set("TEMPDIR", temp.path().string());
    fs::create_directories(temp / "FILES");
    writeFile(temp / "FILES" / "old.txt", "old");
    // The harmless entry comes first, so if unpacking had begun before the check, good.txt would
    // be on disk.
    writeFile(dir / "bad.zip", storedZip({{"good.txt", "g"}, {"../x", "evil"}}));
    std::string error;
    EXPECT_EQ(UnPackFile((dir / "bad.zip").string(), "", &error), "");
    EXPECT_NE(error.find("../x"), std::string::npos) << error;
    // Seen from FILES, "../x" would land here, one level up.
    EXPECT_FALSE(fs::exists(temp / "x"));
    EXPECT_FALSE(fs::exists(temp / "FILES" / "good.txt"));
    // Unpacking normally empties FILES; the old file still being there shows that the refusal
    // comes before that.
    EXPECT_TRUE(fs::exists(temp / "FILES" / "old.txt"));
    // A script sees an empty answer and the reason in a box.
    check({{"UnPackFile(" + quoted(dir / "bad.zip") + ", '')", ""}});
    // Filled by the fixture's message handler. back() needs at least one box, so an empty list
    // ends the test here.
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("../x"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp / "x"));
}

TEST_F(ScriptFileFunctions, ListsProgramsMailAndAppending) {
    qx::test::TempDir dir;
    writeFile(dir / "a.txt", "a");
    writeFile(dir / "b.txt", "bb");
    writeFile(dir / "old.txt", "o");
    // Two days old, while the script asks for files since Now - 1, so old.txt is missing from N
    // but present in L.
    fs::last_write_time(dir / "old.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));
    const std::string d = quoted(dir.path());
    // L already holds 'x' and keeps it: the names are added, not put in its place. Both lists are
    // filled in the prelude, before AppendFromFile changes a.txt. FileExecute answers the
    // program's exit code, or -1 when it cannot be started.
    check(
        {
            {"L.Text", "x\r\na.txt\r\nb.txt\r\nold.txt\r\n"},
            {"N.Text", "a.txt\r\nb.txt\r\n"},
            {"BoolToStr(AppendFromFile(" + quoted(dir / "a.txt") + ", " + quoted(dir / "b.txt") + "), True)", "True"},
            {"IntToStr(FileExecute('/bin/sh', '-c \"exit 3\"', " + d + ", esHidden))", "3"},
            {"IntToStr(FileExecute('no-such-program', '', '', esNormal))", "-1"},
            {"BoolToStr(SendFile('', '', ''), True)", "False"},
            {"BoolToStr(SendFile('boss@example.com', " + quoted(dir / "b.txt") + ", 'HIDEERROR'), True)", "False"},
            {"BoolToStr(Pos('script_library_tests', ParamStr(0)) > 0, True)", "True"},
            {"BoolToStr(ParamCount >= 0, True)", "True"},
            {"BoolToStr(Assigned(L), True)", "True"},
        },
        "var L, N: TStringList;",
        "  L := TStringList.Create; L.Add('x');\r\n  N := TStringList.Create;\r\n"
        "  ReadFileNamesToString(" + d + ", '*.txt', L);\r\n"
        "  ReadFileNamesToStringFromDate(" + d + ", '*.txt', Now - 1, N);");
    // The second file is appended to the first: "a" followed by "bb".
    EXPECT_EQ(readFile(dir / "a.txt"), "abb");
    // Failing to send a file or to start a program shows no box in these cases, only the answer.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScriptFileFunctions, InfoMemoShowsTheTextsLinesInAShortWindow) {
    InstallInfoMemoWindow();
    int height = 0, lines = 0;
    std::string caption;
    // The values are copied out before the click, because the click answers the window and the
    // checks below run after it has gone.
    app().responder().whenShown("TfrmInfoMemo").action([&](Form& f) {
        auto& w = dynamic_cast<TfrmInfoMemo&>(f);
        height = w.height();
        lines = w.Memo->lineCount();
        caption = w.caption();
        w.BtnOk1->click();
    });
    check({{"IntToStr(ShowInfoMemo('один'#13#10'два'#10'три', 'Итог'))", "1"}});
    // TearDown does not remove the presenter, so the test does it itself.
    SetInfoMemoPresenter({});
    // The height is 200 at 96 pixels per inch and grows with the screen: 300 at 144.
    EXPECT_EQ(height, 200 * app().screen().pixelsPerInch / 96);
    // #13#10 counts as one line break and a lone #10 as another, which makes three lines.
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(caption, "Итог");
}

// A tar archive of our own making: entries of a kind ('0' file, '1' hard
// link, '2' symbolic link) with their link target.
std::string tarOf(const std::vector<std::tuple<std::string, char, std::string, std::string>>& entries) {
    std::string out;
    for (const auto& [name, kind, target, data] : entries) {
        // A tar header is one block of 512 bytes. Starting from zeros ends the shorter fields with
        // a NUL and leaves unused ones empty.
        std::string h(512, '\0');
        // Overwrites in place, so a value must fit its field: a name may take 100 bytes, where the
        // mode begins.
        auto put = [&](std::size_t at, const std::string& v) { h.replace(at, v.size(), v); };
        // Gives one digit less than the width and leaves the last byte as it was in the header:
        // 0644 in width 8 is "0000644" and then a NUL.
        auto octal = [](std::size_t v, int width) {
            char b[32];
            std::snprintf(b, sizeof b, "%0*zo", width - 1, v);
            return std::string(b);
        };
        put(0, name);
        put(100, octal(kind == '2' ? 0777 : 0644, 8));
        put(108, octal(0, 8));
        put(116, octal(0, 8));
        // Only a regular file is followed by data, so other kinds must declare size 0, or a reader
        // would take the next header for content.
        put(124, octal(kind == '0' ? data.size() : 0, 12));
        put(136, octal(0, 12));
        // The checksum is defined over a header whose own field holds eight spaces, so they go in
        // before the sum, and the other fields must be complete by then.
        put(148, std::string(8, ' '));
        h[156] = kind;
        put(157, target);
        // The literal is split because "\000" would be read as a single octal escape, and the
        // length is given because the text contains a NUL.
        put(257, std::string("ustar\0" "00", 8));
        unsigned sum = 0;
        // Summed as unsigned bytes, so that bytes above 127, as in non-ASCII names, do not count
        // as negative.
        for (unsigned char c : h) sum += c;
        // Six digits replace the first six spaces; the last two stay and end the number.
        put(148, octal(sum, 7));
        out += h;
        // Data is filled up to a whole block: 1 byte gets 511 zeros. The outer remainder makes the
        // filling 0, not 512, when the data already ends on a block.
        if (kind == '0') out += data + std::string((512 - data.size() % 512) % 512, '\0');
    }
    // Two zero blocks mark the end of the archive.
    return out + std::string(1024, '\0');
}

// Bytes as a .gz file holds them.
std::string gzipOf(const std::string& bytes) {
    // compressBound counts on the shorter zlib wrapper; the extra 64 bytes leave room for the gzip
    // header and trailer. With that much space, one deflate call with Z_FINISH completes the
    // stream.
    std::string out(compressBound(static_cast<uLong>(bytes.size())) + 64, '\0');
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer to the bytes really written; the count is read while the stream is still
    // open.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A link inside an archive would let a later entry write anywhere: tar's
// symbolic and hard links refuse the archive as zip's do.
TEST(ExternalPrograms, AnArchiveWithLinksIsRefused) {
    if (!FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    qx::test::TempDir dir;
    // In the first archive "s" points to /etc, so unpacking "s/passwd" would write through the
    // link to /etc/passwd. Each archive begins with an ordinary file, so the link is not the first
    // thing met.
    const std::pair<const char*, std::string> archives[] = {
        {"symlink.tar", tarOf({{"a.txt", '0', "", "a"}, {"s", '2', "/etc", ""}, {"s/passwd", '0', "", "evil"}})},
        {"hardlink.tar", tarOf({{"a.txt", '0', "", "a"}, {"h", '1', "/etc/passwd", ""}})},
    };
    // The counterpart without links: that it is listed shows the headers made by tarOf are
    // readable, so the refusals below are due to the links.
    writeFile(dir / "plain.tar", tarOf({{"a.txt", '0', "", "a"}, {"b.txt", '0', "", "bb"}}));
    std::string error;
    const auto plain = ListArchive((dir / "plain.tar").string(), &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(*plain, (std::vector<std::string>{"a.txt", "b.txt"}));
    for (const auto& [name, bytes] : archives) {
        writeFile(dir / name, bytes);
        // The text is shared by the rounds, and a message left from the one before could satisfy
        // the search.
        error.clear();
        EXPECT_FALSE(ListArchive((dir / name).string(), &error)) << name;
        EXPECT_NE(error.find("содержит ссылки"), std::string::npos) << name << ": " << error;
    }
}

// The entries of an archive are checked by their kind as the archive holds
// it, whatever the format and without an archiver at hand: a link, a device
// or a pipe refuses it, and so does a path that leads out of the folder; a
// compressed tar is an archive like any other.
TEST(ExternalPrograms, ArchiveEntriesAreCheckedByTheirKind) {
    qx::test::TempDir dir;
    // Hides the outer Case inside this test. The expected error is a part of the message and
    // mostly includes the entry's name, so the right entry must be blamed.
    struct Case {
        const char* file;
        std::string bytes;
        const char* error;  // nullptr: listed
    };
    // The link sits inside the compressed layer, so it is found only if the listing looks into the
    // inflated tar.
    const std::string gzipped = gzipOf(tarOf({{"a.txt", '0', "", "a"}, {"link", '2', "../../etc/passwd", ""}}));
    for (const Case& c : {
             Case{"symlink.tar", tarOf({{"s", '2', "/etc", ""}, {"s/passwd", '0', "", "evil"}}), "содержит ссылки: s"},
             Case{"hardlink.tar", tarOf({{"h", '1', "/etc/passwd", ""}}), "содержит ссылки: h"},
             Case{"link.tar.gz", gzipped, "содержит ссылки: link"},
             Case{"fifo.tar", tarOf({{"p", '6', "", ""}}), "содержит особый файл: p"},
             Case{"device.tar", tarOf({{"d", '3', "", ""}}), "содержит особый файл: d"},
             Case{"text.txt", "no archive at all\n", "не читается"},
             Case{"dotdot.tar", tarOf({{"../x", '0', "", "x"}, {"/etc/y", '0', "", "y"}}), nullptr},
         }) {
        SCOPED_TRACE(c.file);
        writeFile(dir / c.file, c.bytes);
        std::string error;
        const auto entries = ListArchive((dir / c.file).string(), &error);
        // Paths leading out of the folder do not stop ListArchive: it returns them unchanged, and
        // EscapingArchivePath is what tells a caller to refuse them.
        if (!c.error) {
            ASSERT_TRUE(entries) << error;
            EXPECT_EQ(*entries, (std::vector<std::string>{"../x", "/etc/y"}));
            for (const std::string& e : *entries) EXPECT_TRUE(EscapingArchivePath(e)) << e;
            continue;
        }
        EXPECT_FALSE(entries);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// A compressed file declares no size: what it inflates to is counted, so a
// few kilobytes that unpack to more than the limit are refused before the
// unpacker fills the disk with them.
TEST(ExternalPrograms, AnArchiveIsHeldToTheBytesItInflatesTo) {
    qx::test::TempDir dir;
    const std::string letters = gzipOf(std::string(3u << 20, 'A'));
    // Makes sure of the premise: 3 MiB of data really sits in a file of less than 10,000 bytes.
    ASSERT_LT(letters.size(), 10'000u);
    writeFile(dir / "letters.gz", letters);
    // Zeros inflate to what reads as an empty tar; an unpacker writes them.
    writeFile(dir / "zeros.gz", gzipOf(std::string(3u << 20, '\0')));
    // Each file of 600,000 bytes is below the limit of 1,048,576, but together they make
    // 1,200,000, so the sum is what counts.
    writeFile(dir / "letters.tar", tarOf({{"a.bin", '0', "", std::string(600'000, 'a')}, {"b.bin", '0', "", std::string(600'000, 'b')}}));
    std::string error;
    for (const char* name : {"letters.gz", "zeros.gz", "letters.tar"}) {
        error.clear();
        EXPECT_FALSE(ListArchive((dir / name).string(), &error, 1u << 20)) << name;
        EXPECT_NE(error.find("распаковывается больше чем в 1048576 байт"), std::string::npos) << name << ": " << error;
    }
    // The same files pass under 4 MiB, which shows that the refusals above came from the limit and
    // not from the form of the files.
    for (const char* name : {"letters.gz", "zeros.gz", "letters.tar"}) {
        const auto entries = ListArchive((dir / name).string(), &error, 4u << 20);
        EXPECT_TRUE(entries) << name << ": " << error;
    }
}

// Unpacking an archive with a link writes nothing; 7-Zip as Debian's 7zip
// package installs it (7zz) packs and unpacks as 7z does.
TEST(ExternalPrograms, UnpackingRefusesALinkAnd7zzPacksAndUnpacks) {
    if (!FindArchiver("7z")) GTEST_SKIP() << "no 7-Zip is installed";
    qx::test::TempDir dir, temp;
    // There is no fixture here, so the variable is set by hand and removed again in the last line.
    ReportVariables().Set("TEMPDIR", temp.path().string());
    fs::create_directories(temp / "FILES");
    writeFile(temp / "FILES" / "old.txt", "old");
    writeFile(dir / "link.tar", tarOf({{"a.txt", '0', "", "a"}, {"s", '2', "/etc", ""}, {"s/passwd", '0', "", "evil"}}));
    std::string error;
    EXPECT_EQ(UnPackFile((dir / "link.tar").string(), "", &error), "");
    EXPECT_NE(error.find("содержит ссылки"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(temp / "FILES" / "old.txt"));
    EXPECT_FALSE(fs::exists(temp / "FILES" / "a.txt"));
    if (const auto sevenZz = FindProgram("7zz")) {
        EXPECT_EQ(FindArchiver("7zz"), sevenZz);
        // Archiver() gives access to the shared command templates, so they are copied first and
        // put back after the round trip. The checks in between are EXPECTs, which do not leave the
        // test before the restoring line.
        const ArchiverCommands saved = Archiver();
        Archiver().Pack = "7zz %PARAMS %ARCNAME %FILENAME";
        Archiver().UnPack = "7zz %PARAMS %ARCNAME";
        writeFile(dir / "data.txt", "содержимое\r\n");
        // The target is given without an extension, and the answer is the full path with .7z
        // added.
        EXPECT_EQ(PackFile((dir / "data.txt").string(), (dir / "arc").string(), ""), (dir / "arc.7z").string());
        EXPECT_EQ(UnPackFile((dir / "arc.7z").string(), "", &error), "data.txt;") << error;
        EXPECT_EQ(readFile(temp / "FILES" / "data.txt"), "содержимое\r\n");
        Archiver() = saved;
    }
    ReportVariables().Remove("TEMPDIR");
}

TEST(ExternalPrograms, CommandWordsAndEscapingPaths) {
    // Several spaces separate words just as one does; quotes keep a space inside a word and are
    // dropped from the result.
    EXPECT_EQ(SplitCommandWords("7z  a \"my arc.7z\" -p"), (std::vector<std::string>{"7z", "a", "my arc.7z", "-p"}));
    // A quoted nothing still counts as a word, so an empty argument is not lost.
    EXPECT_EQ(SplitCommandWords("\"\" x"), (std::vector<std::string>{"", "x"}));
    // "a/../../x" goes one folder down and two up, ending outside. Backslashes separate folders as
    // slashes do, and a leading separator or a drive makes the path absolute.
    for (const char* bad : {"../x", "a/../../x", "/etc/passwd", "\\x", "C:\\x", "a\\..\\x"})
        EXPECT_TRUE(EscapingArchivePath(bad)) << bad;
    // Two dots are a step up only when they are the whole folder name, not when they are part of
    // one, as in "..a".
    for (const char* good : {"a/b.txt", "..a", "a..b/c", "x"}) EXPECT_FALSE(EscapingArchivePath(good)) << good;
}

TEST(ExternalPrograms, RunAndWaitGivesTheExitCodeOrMinusOne) {
    qx::test::TempDir dir;
    // The quoted part reaches the shell as one word, so the exit code 7 comes from the command
    // itself.
    EXPECT_EQ(RunAndWait("/bin/sh", "-c \"exit 7\"", "", 0), 7);
    EXPECT_EQ(RunAndWait("true", "", dir.path().string(), 0), 0);
    EXPECT_EQ(RunAndWait("no-such-program-here", "", "", 0), -1);
    // The program exists here; -1 comes from the working folder, which does not.
    EXPECT_EQ(RunAndWait("/bin/true", "", (dir / "missing").string(), 0), -1);
    // The parameters are words of their own, never a shell's text.
    EXPECT_EQ(RunAndWait("/bin/sh", "-c \"test -f marker\" ; touch marker", dir.path().string(), 0), 1);
    // Had the parameters gone through a shell, "touch marker" would have run as a second command
    // and left this file. As plain words they are only arguments of /bin/sh, whose own test finds
    // no marker and exits with 1.
    EXPECT_FALSE(fs::exists(dir / "marker"));
    EXPECT_FALSE(fs::exists(dir / ";"));
}

} // namespace
