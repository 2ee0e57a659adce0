/*
 * Checks the compound file container in both directions: a stream is wrapped in memory, read back
 * with the program's own reader and with an independent one, and then damaged copies are fed to
 * the reader. The damage is done at byte offsets computed from the sector layout, so a change in
 * how the writer orders sectors moves those offsets as well.
 */
#include "analysis/xls/CompoundFile.h"

#include "support/TempDir.h"
#include "support/XlsRead.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qx::xls;

namespace {

// The writer hands its output over in pieces, which are joined here in the order they arrive.
std::string compoundFile(std::string_view stream) {
    std::string out;
    WriteCompoundFile("Workbook", stream, [&](const char* d, std::size_t n) { out.append(d, n); });
    return out;
}

// Adding i / 512 makes neighbouring sectors differ, so a misplaced one is noticed. Without it they
// would be identical, as 512 * 7 is a multiple of 256.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 512) & 0xFF);
    return s;
}

} // namespace

TEST(CompoundFile, StreamsReadBackInOursAndInAnotherReader) {
    qx::test::TempDir dir;
    // Short (padded to 4096), a few sectors, and past what the header's
    // list of allocation sectors holds.
    for (std::size_t size : {std::size_t(100), std::size_t(100000), std::size_t(8) << 20}) {
        // The 8 MiB stream fills 16384 sectors; at 128 entries per allocation sector that takes
        // over 128 of them, while the header lists 109.
        SCOPED_TRACE(size);
        const std::string stream = pattern(size);
        const std::string file = compoundFile(stream);
        EXPECT_EQ(file.size() % 512, 0u);
        CompoundFileReader reader(file);
        ASSERT_TRUE(reader.HasStream("workbook"));
        std::string back = reader.ReadStream("Workbook");
        if (size < 4096) {
            EXPECT_EQ(back.size(), 4096u);
            EXPECT_EQ(back.substr(size), std::string(4096 - size, '\0'));
            back.resize(size);
        }
        EXPECT_EQ(back, stream);

        const auto path = dir / ("f" + std::to_string(size) + ".xls");
        std::ofstream(path, std::ios::binary) << file;
        const auto lines = qx::test::OleStreams(path);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "stream|Workbook|" + std::to_string(std::max<std::size_t>(size, 4096)));
    }
}

TEST(CompoundFile, DamagedFilesAreRefused) {
    const std::string good = compoundFile(pattern(20000));
    // Overwrites four bytes of a copy, low byte first.
    auto with = [&](std::size_t at, std::uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    // The stream's sectors are 0..39; the directory 40; the table 41.
    const std::size_t fat = 512 + 41 * 512;
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // Sector n starts at 512 + n * 512, and its table entry at fat + 4 * n. Pointing entry 10 back
    // to 3 closes a loop. The last case edits the size in the second 128-byte directory entry:
    // 21000 exceeds the 40 * 512 = 20480 bytes of the chain.
    const Case cases[] = {
        {"no compound file", std::string(600, 'x'), "это не книга Excel 97-2003"},
        {"cut short", good.substr(0, 512 * 10), "сектор 41 за концом файла"},
        {"a loop in the stream's chain", with(fat + 4 * 10, 3), "цепочка потока замкнута в кольцо"},
        {"a sector past the end", with(fat + 4 * 10, 5000), "цепочка потока ведёт за конец таблицы размещения"},
        {"a stream longer than its chain", with(512 + 40 * 512 + 128 + 120, 21000), "поток обрезан"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Either the constructor or the read may throw, so both stand inside the try.
            CompoundFileReader reader(c.bytes);
            reader.ReadStream("Workbook");
            ADD_FAILURE() << "read";
        } catch (const CompoundFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
