// The tables of named open files, directly and as report formulas use them.

#include "script/library/NamedFiles.h"

#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "platform/os/CodePage.h"
#include "core/report/ReportFunctions.h"
#include "reports/TcsFunctionLibrary.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode returns the bytes as they are on disk, so the checks can tell CR LF from a bare CR.
// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// next line opens the file. Earlier contents are replaced.
void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

TEST(NamedFiles, AssignTwiceInOtherCaseKeepsTheFirstFile) {
    qx::test::TempDir dir;
    TTextFileList t;
    t.Assign("Out", (dir / "first.txt").string());
    t.Assign("OUT", (dir / "second.txt").string());
    EXPECT_EQ(t.Count(), 1);
    t.Rewrite("out");
    t.WriteLn("oUt", "строка");
    t.Write("out", "б");
    t.CloseFile("OUT");
    // WriteLn adds CR LF and Write adds nothing, so the last byte is the lone letter. The six
    // letters of the first line take one byte each.
    EXPECT_EQ(readFile(dir / "first.txt"), "\xF1\xF2\xF0\xEE\xEA\xE0\r\n\xE1");  // code page 1251
    EXPECT_FALSE(fs::exists(dir / "second.txt"));
    EXPECT_EQ(t.Count(), 0);
}

TEST(NamedFiles, TextLinesReadOverEveryLineEnd) {
    qx::test::TempDir dir;
    writeFile(dir / "in.txt", "one\r\ntwo\nthree\rfour");
    TTextFileList t;
    t.Assign("in", (dir / "in.txt").string());
    t.Reset("in");
    EXPECT_EQ(t.Read("in"), "one");
    EXPECT_EQ(t.Read("in"), "");  // Read stays before the line end
    // ReadLn takes what is left of the first line, which is nothing, and steps over its CR LF.
    // Without this call the next ReadLn would return "" instead of "two".
    EXPECT_EQ(t.ReadLn("in"), "");
    EXPECT_EQ(t.ReadLn("in"), "two");
    EXPECT_EQ(t.ReadLn("in"), "three");
    EXPECT_FALSE(t.Eof("in"));
    EXPECT_EQ(t.ReadLn("in"), "four");
    // The last line has no line end: it is still returned whole, and only then does Eof turn true.
    EXPECT_TRUE(t.Eof("in"));
    // Reading a file open for writing is an input-output error; the entry stays.
    t.Rewrite("in");
    EXPECT_THROW(t.ReadLn("in"), EInOutError);
    EXPECT_TRUE(t.Exists("IN"));
}

TEST(NamedFiles, UnknownNamesDoNothing) {
    TTextFileList t;
    TBinaryFileList b;
    // Eof is true for an unknown name, so a loop that reads until Eof stops at once.
    EXPECT_TRUE(t.Eof("never"));
    EXPECT_TRUE(b.Eof("never"));
    EXPECT_EQ(t.ReadLn("never"), "");
    EXPECT_EQ(b.Read("never", 5), "");
    EXPECT_FALSE(b.Seek("never", 0));
    EXPECT_FALSE(b.SeekEof("never"));
    t.WriteLn("never", "x");
    t.CloseAll();
    b.CloseAll();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(b.Count(), 0);
}

TEST(NamedFiles, WriteFromFileCopiesLinesOrSaysTheSourceIsMissing) {
    qx::test::TempDir dir;
    writeFile(dir / "src.txt", "a\nb\r\nc");
    std::vector<std::string> boxes;
    MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    TTextFileList t;
    t.Assign("o", (dir / "out.txt").string());
    t.Rewrite("o");
    t.WriteFromFile("o", (dir / "src.txt").string());
    t.WriteFromFile("o", (dir / "none.txt").string());
    // The handler holds a reference to the local boxes, so the previous one goes back before
    // ASSERT_EQ, which leaves the function when it fails.
    SetMessageHandler(previous);
    // "o" is still open here, so this also needs the written lines to have reached the disk
    // without CloseFile. Each copied line gets CR LF, even "c", which had no end in the source.
    EXPECT_EQ(readFile(dir / "out.txt"), "a\r\nb\r\nc\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "csWriteFromFile: Файл <" + (dir / "none.txt").string() + "> не найден");
}

TEST(NamedFiles, ByteLinesEndAtCarriageReturns) {
    qx::test::TempDir dir;
    TBinaryFileList b;
    b.Assign("f", (dir / "b.dat").string());
    b.Rewrite("f");
    b.WriteLn("f", "первая");
    b.WriteLn("f", "вторая");
    b.Seek("f", 0);
    // ReadLine drops the CR that ends the line, while ReadLn below keeps it in the result.
    EXPECT_EQ(b.ReadLine("f"), "первая");
    EXPECT_EQ(b.ReadLn("f"), "вторая\r");
    EXPECT_TRUE(b.Eof("f"));
    b.CloseFile("f");

    // CR LF ends as a text editor writes them, and bare CR ends.
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    };
    // An LF right after a CR belongs to the same line end; otherwise the first case would give
    // "\ncd" as its second line. Two CRs in a row are two ends, with an empty line between them.
    const Case cases[] = {
        {"ab\r\ncd\r\n", {"ab", "cd"}},
        {"ab\rcd\r", {"ab", "cd"}},
        {"ab\r\rcd", {"ab", "", "cd"}},
    };
    for (const Case& c : cases) {
        writeFile(dir / "c.dat", c.bytes);
        b.Assign("c", (dir / "c.dat").string());
        b.Reset("c");
        std::vector<std::string> got;
        while (!b.Eof("c")) got.push_back(b.ReadLine("c"));
        EXPECT_EQ(got, c.lines) << c.bytes;
        // The entry is closed before the next round rewrites the same path and assigns the same
        // name.
        b.CloseFile("c");
    }
}

TEST(NamedFiles, ByteReadGivesWhatThereIs) {
    qx::test::TempDir dir;
    writeFile(dir / "three", "abc");
    TBinaryFileList b;
    b.Assign("t", (dir / "three").string());
    b.Reset("t");
    EXPECT_EQ(b.Read("t", 5), "abc");
    EXPECT_TRUE(b.Eof("t"));
    EXPECT_TRUE(b.Seek("t", 1));
    // A count of 0 reads everything from the current position: from offset 1 of "abc" that is
    // "bc".
    EXPECT_EQ(b.Read("t", 0), "bc");
    EXPECT_TRUE(b.Seek("t", 0));
    EXPECT_TRUE(b.SeekEof("t"));
    EXPECT_TRUE(b.Eof("t"));
    b.Assign("missing", (dir / "none").string());
    EXPECT_THROW(b.Reset("missing"), EInOutError);
    // The failed Reset leaves its entry in the table, so "t" and "missing" are both counted.
    EXPECT_EQ(b.Count(), 2);
}

// A report formula writes a file through the main window's table and the
// next formula reads its line back.
TEST(NamedFiles, ReportFormulasReadALineThroughAssignFile) {
    qx::test::TempDir dir;
    writeFile(dir / "in.txt", qx::os::utf8ToCp1251("первая строка\r\nвторая\r\n"));
    // The registered functions outlast this test, so they are added only if they are not there
    // yet.
    if (!qx::report::HasReportFunction("ASSIGNFILE")) RegisterNamedFileReportFunctions();
    TcsFunctionLibrary library;
    qx::report::frRegisterFunctionLibrary(&library);
    qx::report::TfrReport report;
    const std::string file = (dir / "in.txt").string();
    report.Calc("ASSIGNFILE('Вход', '" + file + "')");
    // The name is assigned as 'Вход' and used as 'ВХОД' and 'вход', so case must be ignored for
    // Cyrillic letters too.
    report.Calc("RESET('ВХОД')");
    EXPECT_EQ(report.Calc("READLN('вход')").toString(), "первая строка");
    EXPECT_EQ(report.Calc("EOF('вход')").toBool(), false);
    EXPECT_EQ(report.Calc("READLN('вход')").toString(), "вторая");
    EXPECT_EQ(report.Calc("EOF('вход')").toBool(), true);
    EXPECT_EQ(report.Calc("EOF('никогда')").toBool(), true);
    report.Calc("CLOSEALLFILES()");
    EXPECT_EQ(MainTextFiles().Count(), 0);

    report.Calc("BYTEFILEASSIGN('b', '" + (dir / "out.dat").string() + "')");
    report.Calc("BYTEFILEREWRITE('b')");
    report.Calc("BYTEFILEWRITELN('b', 'итог')");
    report.Calc("BYTEFILECLOSEALL()");
    // Four letters of one byte each, then a bare CR where the text table would write CR LF.
    EXPECT_EQ(readFile(dir / "out.dat"), "\xE8\xF2\xEE\xE3\r");
    // The library is a local registered by its address, so it is taken out before it is destroyed.
    qx::report::frUnRegisterFunctionLibrary(&library);
}

// Opening an enterprise (again) closes the files its reports left open.
TEST(NamedFiles, OpeningAnEnterpriseClosesTheFilesLeftOpen) {
    qx::test::TempDir dir;
    MainTextFiles().Assign("Отчет", (dir / "left.txt").string());
    MainTextFiles().Rewrite("Отчет");
    MainBinaryFiles().Assign("b", (dir / "left.dat").string());
    const qx::modules::Module* m = qx::modules::FindModule("script_library");
    ASSERT_NE(m, nullptr);
    qx::modules::StartContext context;
    // Only the steps of the "components" phase run, so the closing of both tables has to happen in
    // that phase.
    for (const auto& step : m->StartSteps)
        if (step.Phase == "components") step.Run(context);
    EXPECT_EQ(MainTextFiles().Count(), 0);
    // This entry was assigned but never opened, and it has to go as well.
    EXPECT_EQ(MainBinaryFiles().Count(), 0);
    EXPECT_FALSE(MainTextFiles().Exists("ОТЧЕТ"));
}

} // namespace
