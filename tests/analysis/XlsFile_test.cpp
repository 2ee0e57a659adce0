#include "analysis/XlsFile.h"

#include "analysis/XlsFixtures.h"
#include "analysis/xls/CompoundFile.h"
#include "analysis/xls/ExcelWriter.h"
#include "support/TempDir.h"
#include "support/XlsRead.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qx::analysis;
namespace fs = std::filesystem;

namespace {

void u16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void u32(std::string& s, std::uint32_t v) {
    u16(s, v & 0xFFFF);
    u16(s, v >> 16);
}
void record(std::string& s, unsigned id, const std::string& data) {
    u16(s, id);
    u16(s, static_cast<unsigned>(data.size()));
    s += data;
}
std::string bof(unsigned version, unsigned type) {
    std::string d;
    u16(d, version);
    u16(d, type);
    d.append(12, '\0');
    return d;
}
std::string container(const std::string& stream, const char* name = "Workbook") {
    std::string out;
    qx::xls::WriteCompoundFile(name, stream, [&](const char* d, std::size_t n) { out.append(d, n); });
    return out;
}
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
