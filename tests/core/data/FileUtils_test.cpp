/*
 * Runs the file helpers against real files in temporary folders: name stamps, work by mask, word
 * replacement, log appending and the language byte of a DBF file. The largest group covers the
 * log, where a block of lines must stay whole among several writers and must go to the file that
 * bears the log's name now, not to one opened earlier. Mask and log helpers tell failure by
 * returning false, while replacing a word in a missing file raises an exception.
 */
#include "core/data/FileUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// Replaces the whole content if the file exists. The stream closes on return, so the text is on
// disk before a helper reads it.
void touch(const fs::path& p, const std::string& text = "x") {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A missing file gives an empty string, so a comparison with expected text fails without an
// exception.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(FileStamp, FormatsDayMonthYearAndTime) {
    TDateTime moment = TDateTime::fromDateTime(2024, 3, 5, 14, 7, 9);
    // Day, month and year come before the time. The short form keeps only day and time, so it
    // repeats in another month.
    EXPECT_EQ(FileStamp(moment), "05032024_140709");
    EXPECT_EQ(ShortStamp(moment), "05140709");
    // The clock versions can be checked by length alone: 8 + 1 + 6 characters, and 2 + 6 for the
    // short form.
    EXPECT_EQ(NowFileStamp().size(), 15u);
    EXPECT_EQ(NowShortStamp().size(), 8u);
}

TEST(FileStamp, AProtocolNameTakenAlreadyGetsTheNextNumber) {
    qx::test::TempDir dir;
    const std::string name = (dir.path() / "SumOpl_PC1_05032024_140709.prt").string();
    EXPECT_EQ(UnusedFileName(name), name);
    touch(name);
    // The number goes before the extension and starts at 2. The test creates each file itself
    // before it asks for the next free name.
    EXPECT_EQ(UnusedFileName(name), (dir.path() / "SumOpl_PC1_05032024_140709_2.prt").string());
    touch(dir.path() / "SumOpl_PC1_05032024_140709_2.prt");
    EXPECT_EQ(UnusedFileName(name), (dir.path() / "SumOpl_PC1_05032024_140709_3.prt").string());
}

TEST(GetCommandParams, SplitsProgramFromParameters) {
    struct Case {
        const char* command;
        const char* params;
    };
    // After a quoted program the blanks around the parameters are trimmed and the inner ones kept.
    // Without quotes the command is cut at the first blank and the rest stays as it is, so "run
    // -a" gives " -a". An unclosed quote takes the whole line as the program.
    const Case cases[] = {
        {"\"/opt/my prog/run\" /silent", "/silent"},
        {"  \"/opt/my prog/run\"   -a  -b  ", "-a  -b"},
        {"'/opt/p q/run' x", "x"},
        {"\"/opt/unclosed x", ""},
        {"run -a  -b", "-a  -b"},
        {"run  -a", " -a"},
        {"run", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetCommandParams(c.command), c.params) << c.command;
}

TEST(FileMasks, FindFilesByMaskListsMaskByMaskIgnoringCase) {
    qx::test::TempDir dir;
    for (const char* n : {"b.txt", "A.TXT", "c.csv", "d.doc", "noext"}) touch(dir / n);
    fs::create_directory(dir / "sub.txt");

    Names found;
    FindFilesByMask(dir.path().string(), "*.csv;*.txt", found);
    // The masks are worked through in the order given, so the csv file comes first; within a mask
    // the names are sorted. The folder sub.txt matches but is left out, as only files are listed.
    EXPECT_EQ(found, (Names{"c.csv", "A.TXT", "b.txt"}));

    // With and without a trailing separator, and in the Windows form.
    Names again;
    FindFilesByMask(dir.path().string() + "/", "*.csv;*.txt", again);
    EXPECT_EQ(again, found);

    Names all;
    FindFilesByMask(dir.path().string(), "*.*", all);
    // As on Windows, "*.*" also matches a name without a dot, so "noext" is among the five.
    EXPECT_EQ(all.size(), 5u);

    Names one;
    FindFilesByMask(dir.path().string(), "?.doc", one);
    EXPECT_EQ(one, (Names{"d.doc"}));

    Names folders;
    FindSubfoldersByMask(dir.path().string(), "*.txt", folders);
    EXPECT_EQ(folders, (Names{"sub.txt"}));
}

TEST(FileMasks, FindFilesNewerSkipsOlderFiles) {
    qx::test::TempDir dir;
    touch(dir / "old.txt");
    touch(dir / "new.txt");
    fs::last_write_time(dir / "old.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));
    Names found;
    // TDateTime counts in days, so the limit is one day ago and the file set back by 48 hours
    // falls outside it.
    FindFilesNewer(dir.path().string(), "*.txt", found, TDateTime::now() - 1.0);
    EXPECT_EQ(found, (Names{"new.txt"}));
}

TEST(FileMasks, DeleteMoveAndCopyByMask) {
    qx::test::TempDir dir;
    fs::create_directory(dir / "in");
    fs::create_directory(dir / "out");
    // Each file holds its own name, so the later checks can tell where a copy came from.
    for (const char* n : {"a.dat", "b.dat", "keep.txt"}) touch(dir / "in" / n, n);

    // Finding nothing to delete counts as success.
    EXPECT_TRUE(DeleteFileByMask((dir / "in").string(), "*.none"));

    // The mask is part of the source path here, while DeleteFileByMask takes folder and mask
    // apart.
    EXPECT_TRUE(CopyFilesByMask((dir / "in" / "*.dat").string(), (dir / "out").string()));
    EXPECT_EQ(readAll(dir / "out" / "a.dat"), "a.dat");
    EXPECT_TRUE(fs::exists(dir / "in" / "a.dat"));

    touch(dir / "out" / "b.dat", "changed");
    // Copying by mask overwrites a target that exists, so "changed" gives way to the source text.
    EXPECT_TRUE(CopyFilesByMask((dir / "in" / "b.dat").string(), (dir / "out").string()));
    EXPECT_EQ(readAll(dir / "out" / "b.dat"), "b.dat");

    EXPECT_TRUE(DeleteFileByMask((dir / "out").string(), "*.dat"));
    EXPECT_TRUE(fs::is_empty(dir / "out"));

    // The mask ignores case when moving as well: "*.DAT" takes a.dat and b.dat.
    EXPECT_TRUE(MoveFilesByMask((dir / "in" / "*.DAT").string(), (dir / "out").string()));
    EXPECT_FALSE(fs::exists(dir / "in" / "a.dat"));
    EXPECT_EQ(readAll(dir / "out" / "b.dat"), "b.dat");
    EXPECT_TRUE(fs::exists(dir / "in" / "keep.txt"));

    // A target folder that does not exist: the first file fails, false.
    EXPECT_FALSE(MoveFilesByMask((dir / "in" / "*.txt").string(), (dir / "missing").string()));
    // A failed move must leave the source where it was.
    EXPECT_TRUE(fs::exists(dir / "in" / "keep.txt"));
}

TEST(FileMasks, CopyFileToKeepsExistingTargetWhenAsked) {
    qx::test::TempDir dir;
    touch(dir / "a", "new");
    touch(dir / "b", "old");
    // With true as the third argument an existing target makes the copy fail and stays untouched;
    // with false it is replaced.
    EXPECT_FALSE(CopyFileTo((dir / "a").string(), (dir / "b").string(), true));
    EXPECT_EQ(readAll(dir / "b"), "old");
    EXPECT_TRUE(CopyFileTo((dir / "a").string(), (dir / "b").string(), false));
    EXPECT_EQ(readAll(dir / "b"), "new");
}

TEST(ReplaceWordInFile, RewritesWholeFileOnlyWhenWordOccurs) {
    qx::test::TempDir dir;
    const fs::path f = dir / "t.txt";
    touch(f, "Shop SHOP shop end");
    EXPECT_TRUE(ReplaceWordInFile(f.string(), "Shop", "S"));
    // Once the word is found in its exact case, the replacement ignores case, so all three
    // spellings become "S".
    EXPECT_EQ(readAll(f), "S S S end");
    EXPECT_TRUE(ReplaceWordInFile(f.string(), "end", "the longer end"));
    EXPECT_EQ(readAll(f), "S S S the longer end");
    // The test for presence is exact.
    EXPECT_FALSE(ReplaceWordInFile(f.string(), "END", "x"));
    EXPECT_EQ(readAll(f), "S S S the longer end");
    EXPECT_THROW(ReplaceWordInFile((dir / "none.txt").string(), "a", "b"), std::runtime_error);
}

TEST(AppendToLog, AppendsLinesAndNeverRaises) {
    qx::test::TempDir dir;
    const fs::path log = dir / "a.log";
    EXPECT_TRUE(AppendToLog(log.string(), "one"));
    EXPECT_TRUE(AppendToLog(log.string(), "two"));
    EXPECT_EQ(readAll(log), "one\ntwo\n");
    EXPECT_FALSE(AppendToLog("", "x"));
    // The missing folder is not created; the call just returns false.
    EXPECT_FALSE(AppendToLog((dir / "no" / "such.log").string(), "x"));
}

TEST(AppendToLog, ANewLogIsWritableByItsOwnerOnly) {
    qx::test::TempDir dir;
    const fs::path log = dir / "Err.Prt";
    // With a umask of 0 the mode asked for at creation reaches the disk unchanged, so the 0644
    // below comes from the helper and not from the environment. The umask belongs to the whole
    // process and is put back before the assertions, which may leave the function.
    const mode_t old = ::umask(0);
    const bool written = AppendBlockToLog(log.string(), {"a", "b"});
    ::umask(old);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(AppendToLog, BlocksFromTwoThreadsStayWhole) {
    qx::test::TempDir dir;
    const std::string log = (dir / "err.log").string();
    auto writer = [&](const std::string& tag) {
        for (int i = 0; i < 300; ++i) AppendBlockToLog(log, {tag + "1", tag + "2", tag + "3"});
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    std::istringstream in(readAll(log));
    std::string l1, l2, l3;
    int blocks = 0;
    while (std::getline(in, l1)) {
        // The first letter tells the writer, and three lines in a row must share it; a line
        // slipped in from the other thread breaks the match.
        ASSERT_TRUE(std::getline(in, l2) && std::getline(in, l3));
        ASSERT_EQ(l1.substr(1), "1");
        ASSERT_EQ(l2, l1.substr(0, 1) + "2");
        ASSERT_EQ(l3, l1.substr(0, 1) + "3");
        ++blocks;
    }
    // Two writers with 300 blocks each; the count catches blocks that were lost whole.
    EXPECT_EQ(blocks, 600);
}

TEST(AppendToLog, ABlockAfterTheFileWasMovedAwayGoesToANewFileOfTheName) {
    qx::test::TempDir dir;
    const fs::path log = dir / "MAIN.TXT";
    ASSERT_TRUE(AppendToLog(log.string(), "one"));
    fs::rename(log, dir / "taken.txt");
    // On POSIX a rename does not disturb a file already open, so a writer that held on to it would
    // put "two" into taken.txt.
    ASSERT_TRUE(AppendToLog(log.string(), "two"));
    EXPECT_EQ(readAll(dir / "taken.txt"), "one\n");
    EXPECT_EQ(readAll(log), "two\n");
}

TEST(AppendToLog, ABlockAfterTheFileWasDeletedGoesToANewFileOfTheName) {
    qx::test::TempDir dir;
    const fs::path log = dir / "MAIN.TXT";
    ASSERT_TRUE(AppendToLog(log.string(), "one"));
    fs::remove(log);
    // Writing to a deleted file that is still open succeeds and the text is lost, so the helper
    // has to notice that the name is gone.
    ASSERT_TRUE(AppendToLog(log.string(), "two"));
    EXPECT_EQ(readAll(log), "two\n");
}

TEST(AppendToLog, ABlockGoesToTheFileThatTookTheNameByRenaming) {
    qx::test::TempDir dir;
    const fs::path log = dir / "err.log";
    ASSERT_TRUE(AppendToLog(log.string(), "old"));
    touch(dir / "fresh.log", "fresh\n");
    // The rename replaces the log in one step: the name stays, but it now means another file, and
    // "old" goes with the replaced one.
    fs::rename(dir / "fresh.log", log);
    ASSERT_TRUE(AppendToLog(log.string(), "new"));
    EXPECT_EQ(readAll(log), "fresh\nnew\n");
}

TEST(AppendToLog, AFolderRemovedAndMadeAgainGetsANewLog) {
    qx::test::TempDir dir;
    const fs::path folder = dir / "out";
    fs::create_directories(folder);
    ASSERT_TRUE(AppendToLog((folder / "a.log").string(), "one"));
    fs::remove_all(folder);
    // The failure must not stick: once the folder is back, the next call has to make a new log.
    EXPECT_FALSE(AppendToLog((folder / "a.log").string(), "lost"));
    fs::create_directories(folder);
    ASSERT_TRUE(AppendToLog((folder / "a.log").string(), "two"));
    EXPECT_EQ(readAll(folder / "a.log"), "two\n");
}

TEST(AppendToLog, ALinkPutInPlaceOfTheLogIsRefused) {
    qx::test::TempDir dir;
    const fs::path log = dir / "MAIN.TXT";
    ASSERT_TRUE(AppendToLog(log.string(), "one"));
    // Even a link to the very file the log was moved to: the block would
    // go into a file that is no longer the log.
    fs::rename(log, dir / "taken.txt");
    fs::create_symlink(dir / "taken.txt", log);
    EXPECT_FALSE(AppendToLog(log.string(), "two"));
    EXPECT_EQ(readAll(dir / "taken.txt"), "one\n");
}

TEST(AppendToLog, BlocksFromTwoProcessesStayWhole) {
    qx::test::TempDir dir;
    const std::string log = (dir / "err.log").string();
    // The parent has appended before it forks: the child must not write
    // through the parent's open file, whose lock is the parent's as well.
    ASSERT_TRUE(AppendBlockToLog(log, {"P1", "P2", "P3"}));
    auto writer = [&](const std::string& tag) {
        // The long middle line makes each block over 4000 bytes, so writes done without a common
        // lock are more likely to show as mixed blocks.
        for (int i = 0; i < 300; ++i) AppendBlockToLog(log, {tag + "1", tag + std::string(4000, '2'), tag + "3"});
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends with _exit, so it neither returns into the test runner nor destroys its copy
    // of dir, which would remove the folder under the parent.
    if (child == 0) {
        writer("C");
        ::_exit(0);
    }
    writer("P");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::istringstream in(readAll(log));
    std::string l1, l2, l3;
    int blocks = 0;
    while (std::getline(in, l1)) {
        ASSERT_TRUE(std::getline(in, l2) && std::getline(in, l3));
        const std::string tag = l1.substr(0, 1);
        ASSERT_EQ(l1, tag + "1");
        // The short form is found only in the block written before the fork.
        ASSERT_TRUE(l2 == tag + "2" || l2 == tag + std::string(4000, '2'));
        ASSERT_EQ(l3, tag + "3");
        ++blocks;
    }
    // One block from before the fork plus 300 from each process.
    EXPECT_EQ(blocks, 601);
}

TEST(SafeWorkstationFileName, KeepsOnlySafeCharacters) {
    EXPECT_EQ(SafeWorkstationFileName("SHOP-1_a"), "SHOP-1_a");
    // Every character outside the kept set becomes one underscore: "../../" gives six. The next
    // case counts characters and not UTF-8 bytes, as five Cyrillic letters and a blank also give
    // six.
    EXPECT_EQ(SafeWorkstationFileName("../../etc/x"), "______etc_x");
    EXPECT_EQ(SafeWorkstationFileName("КАССА 2"), "______2");
    EXPECT_EQ(SafeWorkstationFileName(""), "");
}

TEST(DBFCPZero, ClearsLanguageDriverByte) {
    qx::test::TempDir dir;
    // All 40 bytes are alike, so the checks on bytes 28 and 29 show that the neighbour of the
    // cleared byte is untouched.
    touch(dir / "t.dbf", std::string(40, '\x57'));
    DBFCPZero((dir / "t.dbf").string());
    std::string data = readAll(dir / "t.dbf");
    ASSERT_EQ(data.size(), 40u);
    EXPECT_EQ(data[29], '\0');
    EXPECT_EQ(data[28], '\x57');
    touch(dir / "short", "abc");
    // Three bytes do not reach offset 29; the file must stay as it is and not be extended.
    DBFCPZero((dir / "short").string());
    EXPECT_EQ(readAll(dir / "short"), "abc");
}
