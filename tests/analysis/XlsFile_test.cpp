#include "analysis/XlsFile.h"

#include "analysis/XlsFixtures.h"
#include "analysis/XlsStreams.h"
#include "analysis/xls/CompoundFile.h"
#include "analysis/xls/ExcelWriter.h"
#include "core/data/AppHooks.h"
#include "support/BoundedRun.h"
#include "support/TempDir.h"
#include "support/XlsRead.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qx::analysis;
namespace fs = std::filesystem;

using namespace qx::test::biff;

namespace {

// Globals with a string table of `strings` declared and the given bytes of
// it, one sheet whose first cell points at string 0.
std::string streamWithStrings(std::uint32_t count, const std::string& table) {
    std::string s, sheet;
    record(s, 0x0809, bof(0x0600, 5));
    const std::size_t bound = s.size() + 4;
    std::string bs;
    u32(bs, 0);
    bs += std::string("\0\0\x01\x00", 4);
    bs += "A";
    record(s, 0x0085, bs);
    std::string sst;
    u32(sst, count);
    u32(sst, count);
    record(s, 0x00FC, sst + table);
    record(s, 0x000A, "");
    const auto at = static_cast<std::uint32_t>(s.size());
    for (int i = 0; i < 4; ++i) s[bound + i] = static_cast<char>((at >> (8 * i)) & 0xFF);
    record(s, 0x0809, bof(0x0600, 0x10));
    std::string label;
    u16(label, 0);
    u16(label, 0);
    u16(label, 15);
    u32(label, 0);
    record(s, 0x00FD, label);
    record(s, 0x000A, "");
    return s;
}

} // namespace

TEST(XlsFile, WorkbooksOfOursReadBackWithTheirValues) {
    qx::test::TempDir dir;
    Workbook book("Остатки");
    Worksheet& s = book.sheet(0);
    s.setName("Товары");
    s.setCell(1, 1, Variant("Товар"));
    s.setCell(1, 2, Variant("Цена"));
    s.setCell(2, 1, Variant("'; DROP TABLE Main; --"));
    s.setCell(2, 2, Variant(12.5));
    s.setCell(3, 2, Variant(std::int64_t(42)));
    s.setCell(3, 3, Variant::date(TDateTime(45366.0), DatePart::Date));
    s.setCell(3, 4, Variant(true));
    s.setCell(4, 1, Variant("строка1\nстрока2"));
    book.addSheet("Пусто");
    const fs::path file = dir / "book.xls";
    WriteWorkbook(book, file);

    auto back = ReadWorkbook(file);
    ASSERT_EQ(back->sheetNames(), (std::vector<std::string>{"Товары", "Пусто"}));
    const Worksheet& r = back->sheet(0);
    EXPECT_EQ(r.cell(1, 1).asString(), "Товар");
    EXPECT_EQ(*r.cell(2, 1).asText(), "'; DROP TABLE Main; --");
    EXPECT_DOUBLE_EQ(*r.cell(2, 2).asFloat(), 12.5);
    EXPECT_EQ(*r.cell(3, 2).asInt(), 42);
    ASSERT_TRUE(r.cell(3, 3).isDate());
    EXPECT_DOUBLE_EQ(r.cell(3, 3).asDate()->Value, 45366.0);
    EXPECT_EQ(r.cell(3, 4).asString(), "ИСТИНА");
    EXPECT_EQ(r.cell(4, 1).asString(), "строка1\nстрока2");
    EXPECT_TRUE(back->sheet(1).empty());

    const auto lines = qx::test::XlrdDump(file);
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|2|2|date|45366.0")) << qx::test::Joined(lines);
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|1|1|number|12.5"));
}

// Two sheets whose long names share their first 31 characters, one named
// with characters a sheet name cannot hold, a cell of 40,000 characters:
// the file is written as the format holds it and reads back in our reader,
// and the error log says which texts were cut.
TEST(XlsFile, NamesAndTextsPastTheFormatsLimitsAreWrittenSoTheFileReadsBack) {
    qx::test::TempDir dir;
    Workbook book("Книга");
    book.sheet(0).setName("Остатки товаров по складам за январь 2024");
    book.addSheet("Остатки товаров по складам за январь 2025");
    book.addSheet("Приход/расход: итоги?");
    book.sheet(0).setCell(1, 1, Variant(std::string(40000, 'x')));
    std::vector<std::string> log;
    const ErrorLogWriter previous = SetErrorLogWriter([&](const std::string& line) { log.push_back(line); });
    const fs::path file = dir / "long.xls";
    WriteWorkbook(book, file);
    SetErrorLogWriter(previous);
    const auto back = ReadWorkbook(file);
    EXPECT_EQ(back->sheetNames(), (std::vector<std::string>{"Остатки товаров по складам за я", "Остатки товаров по складам (2)",
                                                            "Приход_расход_ итоги_"}));
    EXPECT_EQ(back->sheet(0).cell(1, 1).asString(), std::string(32767, 'x'));
    EXPECT_EQ(log, (std::vector<std::string>{"Книга " + file.string() + " сохранена в формате Excel 97-2003 без: тексты длиннее "
                                             "32767 знаков обрезаны до 32767 (ячеек: 1, первая: лист \"Остатки товаров по "
                                             "складам за я\", ячейка A1)"}));
}

TEST(XlsFile, AWorkbookSavedByLibreOfficeReads) {
    auto book = ReadXlsBytes(qx::test::CalcXlsFixture(), "calc.xls");
    const Worksheet& s = book->sheet(0);
    EXPECT_EQ(s.cell(1, 1).asString(), "Товар");
    EXPECT_EQ(s.cell(2, 1).asString(), "Молоко");
    EXPECT_DOUBLE_EQ(*s.cell(2, 2).asFloat(), 12.5);
    EXPECT_EQ(*s.cell(3, 2).asInt(), 3);
    ASSERT_TRUE(s.cell(2, 3).isDate());
    EXPECT_DOUBLE_EQ(s.cell(2, 3).asDate()->Value, 45366.0);
    // A formula's value as Calc computed it.
    EXPECT_EQ(*s.cell(2, 4).asInt(), 25);
    EXPECT_EQ(*s.cell(3, 4).asInt(), 6);
}

TEST(XlsFile, DamagedFilesAreRefusedWithTheReason) {
    const std::string good = container(streamWithStrings(1, std::string("\x02\x00\x00" "ab", 5)));
    ASSERT_EQ(ReadXlsBytes(good, "ok.xls")->sheet(0).cell(1, 1).asString(), "ab");
    std::string loop = good;
    // The stream's sectors are 0..7; the table is sector 9: sector 3 leads back to 1.
    const std::size_t fat = 512 + 9 * 512;
    loop[fat + 12] = 1;
    loop[fat + 13] = loop[fat + 14] = loop[fat + 15] = 0;
    std::string past = good;
    past[fat + 12] = '\x40';
    past[fat + 13] = '\x1F';
    past[fat + 14] = past[fat + 15] = 0;
    std::string encrypted;
    record(encrypted, 0x0809, bof(0x0600, 5));
    record(encrypted, 0x002F, std::string(54, '\x01'));
    record(encrypted, 0x000A, "");
    std::string biff5;
    record(biff5, 0x0809, bof(0x0500, 5));
    record(biff5, 0x000A, "");
    std::string cut = streamWithStrings(1, std::string("\x02\x00\x00" "ab", 5));
    cut.resize(cut.size() - 20);
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"truncated", good.substr(0, 1500), "за концом файла"},
        {"a FAT loop", loop, "замкнута в кольцо"},
        {"a sector past the end", past, "за конец таблицы размещения"},
        {"a string longer than its record", container(streamWithStrings(1, std::string("\x09\x00\x00" "ab", 5))),
         "строка длиннее своей записи"},
        {"an SST count beyond the file", container(streamWithStrings(100000, std::string("\x02\x00\x00" "ab", 5))),
         "больше строк, чем в файле"},
        {"an Excel 5.0 stream", container(biff5, "Book"), "Excel 5.0/95"},
        {"an Excel 5.0 record", container(biff5), "Excel 5.0/95"},
        {"an encrypted file", container(encrypted), "защищена паролем"},
        {"a cut sheet", container(cut), "обрезан"},
        {"no compound file", std::string(2000, 'x'), "не книга Excel 97-2003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadXlsBytes(c.bytes, "плохой.xls");
            ADD_FAILURE() << "read";
        } catch (const WorkbookFileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("плохой.xls"), std::string::npos) << what;
            EXPECT_NE(what.find(c.why), std::string::npos) << what;
        }
    }
}

TEST(XlsFile, AStringGoesOnInTheNextRecordWithItsOwnOptionByte) {
    // "abcd" starts compressed in the SST and ends uncompressed in CONTINUE.
    std::string s = streamWithStrings(1, std::string("\x04\x00\x00" "ab", 5));
    const std::size_t eof = s.find(std::string("\x0A\x00\x00\x00", 4));
    std::string cont;
    cont += '\x01';
    u16(cont, 'c');
    u16(cont, 0x0434);  // д
    std::string more;
    record(more, 0x003C, cont);
    s.insert(eof, more);
    // The sheet moved by the inserted record.
    const std::size_t bound = 4 + 16 + 4;
    std::uint32_t at = static_cast<unsigned char>(s[bound]) | static_cast<unsigned char>(s[bound + 1]) << 8;
    at += static_cast<std::uint32_t>(more.size());
    s[bound] = static_cast<char>(at & 0xFF);
    s[bound + 1] = static_cast<char>(at >> 8);
    EXPECT_EQ(ReadXlsBytes(container(s), "a.xls")->sheet(0).cell(1, 1).asString(), "abcд");
}

// Each file is a few hundred kilobytes that ask for gigabytes: one text of
// the string table shown by every cell, one sheet's records named by a
// thousand sheet entries or by an entry inside them, more cells or sheets
// than the limits the caller gave. The reader refuses it, naming the file
// and what it passed, inside a child whose memory is capped, and goes on to
// read the next file.
TEST(XlsFile, HostileFilesAreRefusedWithinTheWorkbookLimits) {
    qx::test::TempDir dir;
    WorkbookLimits fewCells;
    fewCells.MaxCells = 1000;
    WorkbookLimits fewSheets;
    fewSheets.MaxMembers = 10;
    struct Case {
        const char* file;
        std::string bytes;
        WorkbookLimits limits;
        const char* why;
    };
    const Case cases[] = {
        // 60,000 characters in 30,000 cells: 1.8 GB of copies.
        {"shared.xls", workbookOfOneText(std::string(60000, 'x'), 30000, {0}), {}, "тексты ячеек длиннее 268435456 байт"},
        {"same-records.xls", workbookOfOneText("abc", 600, std::vector<int>(1000, 0)), {}, "названы на одних записях"},
        {"inside.xls", workbookOfOneText("abc", 600, {0, 0}, 5), {}, "лист \"S1\" начинается внутри записей листа \"S0\""},
        {"cells.xls", workbookOfOneText("abc", 5000, {0}), fewCells, "ячеек больше 1000"},
        {"sheets.xls", workbookOfOneText("abc", 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), fewSheets, "листов больше 10"},
    };
    const fs::path good = dir / "good.xls";
    { std::ofstream(good, std::ios::binary) << workbookOfOneText("good", 1, {0}); }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir / c.file;
        { std::ofstream(file, std::ios::binary) << c.bytes; }
        EXPECT_LT(fs::file_size(file), 512u << 10);
        const qx::test::BoundedOutcome o = qx::test::RunBounded([&] {
            std::string said;
            try {
                ReadWorkbook(file, c.limits);
                said = "read";
            } catch (const WorkbookFileError& e) {
                said = e.what();
            }
            return said + "|" + ReadWorkbook(good)->sheet(0).cell(1, 1).asString();
        });
        ASSERT_TRUE(o.finished && !o.threw) << o.why();
        EXPECT_EQ(o.text.rfind("Файл " + file.string() + ": ", 0), 0u) << o.text;
        EXPECT_NE(o.text.find(c.why), std::string::npos) << o.text;
        EXPECT_NE(o.text.find("|good"), std::string::npos) << o.text;
    }
}
