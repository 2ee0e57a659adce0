#include "core/data/TakenFile.h"

#include "core/data/FileUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string textOf(const fs::path& P) {
    std::stringstream s;
    s << std::ifstream(P, std::ios::binary).rdbuf();
    return s.str();
}

// A file is let go only while it is what was read: not once another
// program appended to it, put another file in its place or took it away.
TEST(TakenFile, AFileIsLetGoOnlyWhileItIsWhatWasRead) {
    qx::test::TempDir dir;
    const fs::path p = dir / "a.txt";
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"unchanged", [] {}, ""},
        {"appended", [&] { AppendToLog(p.string(), "MAIN.ID=7_2;"); },
         "файл изменился после чтения (было байт: 13, стало: 26)"},
        {"rewritten in place", [&] { std::ofstream(p, std::ios::binary | std::ios::in) << "MAIN.ID=7_9;\n"; },
         "файл изменился после чтения"},
        {"replaced",
         [&] {
             std::ofstream(dir / "b.txt") << "MAIN.ID=7_1;\n";
             fs::rename(dir / "b.txt", p);
         },
         "на месте прочитанного файла теперь другой файл"},
        {"deleted", [&] { fs::remove(p); }, "файла нет"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(p, std::ios::binary) << "MAIN.ID=7_1;\n";
        TTakenFile taken;
        std::string bytes, error;
        ASSERT_TRUE(ReadTakenFile(p.string(), bytes, taken, error)) << error;
        EXPECT_EQ(bytes, "MAIN.ID=7_1;\n");
        c.change();
        const THeldFile held(taken);
        EXPECT_EQ(held.Why(), c.why);
        EXPECT_EQ(held.Unchanged(), c.why.empty());
    }
}

// A reader waits for the lock another program holds while it writes, and
// gives up, saying so, when the lock is held on and on.
TEST(TakenFile, AFileAnotherProgramHoldsIsNotReadUntilItLetsGo) {
    qx::test::TempDir dir;
    const fs::path p = dir / "a.txt";
    std::ofstream(p, std::ios::binary) << "MAIN.ID=7_1;\n";
    const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    TTakenFile taken;
    std::string bytes, error;
    EXPECT_FALSE(ReadTakenFile(p.string(), bytes, taken, error, 50));
    EXPECT_EQ(error, "файл занят другой программой");
    EXPECT_FALSE(taken.Taken());
    ::close(fd);
    EXPECT_TRUE(ReadTakenFile(p.string(), bytes, taken, error, 50)) << error;
}

// An append that waited for the lock while an import deleted the file it
// had read goes to the file the name names now, not into the one deleted.
TEST(TakenFile, AnAppendThatWaitedWhileTheFileWasDeletedGoesToANewFile) {
    qx::test::TempDir dir;
    const fs::path p = dir / "a.txt";
    std::ofstream(p, std::ios::binary) << "MAIN.ID=7_1;\n";
    TTakenFile taken;
    std::string bytes, error;
    ASSERT_TRUE(ReadTakenFile(p.string(), bytes, taken, error)) << error;
    std::thread append;
    {
        THeldFile held(taken);
        ASSERT_TRUE(held.Unchanged()) << held.Why();
        // Whether the append opens the file before it is deleted (and waits
        // for the lock) or after, its line must stay.
        append = std::thread([&] { EXPECT_TRUE(AppendToLog(p.string(), "MAIN.ID=7_2;")); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fs::remove(p);
    }
    append.join();
    EXPECT_EQ(textOf(p), "MAIN.ID=7_2;\n");
}

} // namespace
