/*
 * Builds small workbooks, writes them and checks the result at two levels. Saved files are dumped
 * by an independent reader, which shows what another program sees; the raw record stream is cut
 * into records to check ids, offsets and counts that such a dump does not show. Further tests
 * cover the limits of the format, the colour palette, failed writes and sheet names. Ranges are
 * addressed column first, while the dump's lines give the row first.
 */
#include "analysis/xls/ExcelWriter.h"

#include "analysis/xls/CompoundFile.h"
#include "support/TempDir.h"
#include "support/XlsRead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace qx::xls;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads two bytes, low byte first. The casts keep bytes from 0x80 up from being sign-extended.
// There is no bounds check, so at + 1 must lie inside the view.
unsigned get16(std::string_view s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

std::uint32_t get32(std::string_view s, std::size_t at) { return get16(s, at) | get16(s, at + 2) << 16; }

// One record of the stream: a two-byte id, a two-byte length, then the data, which excludes those
// four header bytes.
struct Record {
    unsigned id;
    std::size_t at;  // of the header in the stream
    std::string_view data;
};

// Every record of a stream, as the stream holds them.
std::vector<Record> recordsOf(std::string_view stream) {
    std::vector<Record> out;
    // Each step skips the header and the data: a record at 0 with 14 data bytes puts the next at
    // 18. Fewer than four bytes left end the walk.
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const unsigned id = get16(stream, at);
        const unsigned len = get16(stream, at + 2);
        // Short streams are filled up with zeros in the compound file; without this stop the
        // filling would be read as a run of empty records.
        if (id == 0 && len == 0) break;  // the padding
        out.push_back({id, at, stream.substr(at + 4, len)});
        at += 4 + len;
    }
    return out;
}

// Keeps the stream's order, so indexes into the result follow sheets, rows and cells as they were
// written.
std::vector<Record> withId(const std::vector<Record>& records, unsigned id) {
    std::vector<Record> out;
    std::copy_if(records.begin(), records.end(), std::back_inserter(out), [&](const Record& r) { return r.id == id; });
    return out;
}

// With QUAXEL_XLS_SAMPLES set to a folder, a written file goes there with
// the CSV that its first sheet should give (scripts/check-xls.sh compares it
// with what LibreOffice Calc reads).
void keepSample(const fs::path& file, const std::string& name, const std::vector<std::string>& csv) {
    const char* folder = std::getenv("QUAXEL_XLS_SAMPLES");
    // An unset or empty variable turns the function off. The folder has to exist already, as
    // copy_file throws when it cannot write there.
    if (!folder || !*folder) return;
    fs::copy_file(file, fs::path(folder) / (name + ".xls"), fs::copy_options::overwrite_existing);
    std::ofstream out(fs::path(folder) / (name + ".expected.csv"), std::ios::binary);
    for (const std::string& line : csv) out << line << "\n";
}

} // namespace

TEST(ExcelWriter, WorkbookReadsBackInAnotherReader) {
    qx::test::TempDir dir;
    TXLSWorkbook book;
    TXLSWorksheet* sheet = book.AddSheet();
    sheet->SetName("Остатки");
    // The arguments are left, top, right and bottom, counted from 0, so Range(1, 0, 1, 0) is cell
    // B1 and shows up in the dump as row 0, column 1.
    sheet->Range(0, 0, 0, 0)->SetValue(Variant(123.45));
    sheet->Range(1, 0, 1, 0)->SetValue(Variant(42));
    // Four decimal places are held in the raw value, so 105000 is 10.5.
    sheet->Range(2, 0, 2, 0)->SetValue(Variant(Currency::fromRaw(105000)));
    sheet->Range(0, 1, 0, 1)->SetValue(Variant("Привет, мир"));
    TXLSRange* bold = sheet->Range(1, 1, 1, 1);
    bold->SetValue(Variant("жирный"));
    bold->ChangeLook([](TXLSLook& l) { l.Font.Bold = true; });
    TXLSRange* italic = sheet->Range(2, 1, 2, 1);
    italic->SetValue(Variant("курсив"));
    italic->ChangeLook([](TXLSLook& l) { l.Font.Italic = true; });
    TXLSRange* filled = sheet->Range(3, 1, 3, 1);
    filled->SetValue(Variant("заливка"));
    filled->ChangeLook([](TXLSLook& l) {
        l.Pattern = 17;
        // Blue is the high byte here, so 0x80C0FF has red FF, green C0 and blue 80, and is
        // expected back as FFC080.
        l.PatternColor = 0x80C0FF;  // 0x00BBGGRR
    });
    TXLSRange* framed = sheet->Range(4, 1, 4, 1);
    framed->SetValue(Variant("рамка"));
    framed->ChangeLook([](TXLSLook& l) {
        for (int b : {bLeft, bRight, bTop, bBottom}) l.Borders.Items(b).LineStyle = lsThin;
    });
    TXLSRange* money = sheet->Range(5, 1, 5, 1);
    money->SetValue(Variant(1234.5));
    money->ChangeLook([](TXLSLook& l) { l.NumberFormat = "#,##0.00"; });
    // The CR LF pair has to come back as a single line break.
    sheet->Range(0, 2, 0, 2)->SetValue(Variant("строка1\r\nстрока2"));
    // A range of several cells is written merged: A4 to D4, with the text in A4 and the rest
    // blank. The dump's end bounds are exclusive, hence rows 3 to 4 and columns 0 to 4.
    TXLSRange* title = sheet->Range(0, 3, 3, 3);
    title->SetValue(Variant("Заголовок"));
    title->ChangeLook([](TXLSLook& l) {
        l.HAlign = 2;
        l.VAlign = 0;
        l.WrapText = true;
    });
    TXLSRange* turned = sheet->Range(4, 3, 4, 3);
    turned->SetValue(Variant("вверх"));
    turned->ChangeLook([](TXLSLook& l) { l.Rotation = 90; });
    // The height is given in points and stored in twentieths, so 30 reads back as 600. The column
    // width on the next line is stored as it is given.
    sheet->Row(1)->Height = 30;
    sheet->Col(0)->Width = 5000;
    // No name is set, so the sheet must get the default "Sheet2".
    TXLSWorksheet* second = book.AddSheet();
    second->PageSetup.Orientation = 1;
    second->Range(0, 0, 0, 0)->SetValue(Variant(1));

    const fs::path file = dir / "book.xls";
    TExcelWriter().Save(book, file.string());
    // Each line is padded to the sheet's six columns, and texts with a comma or a line break are
    // quoted. The money cell appears as formatted, 1,234.50, not as its stored value.
    keepSample(file, "Остатки", {
        "123.45,42,10.5,,,",
        "\"Привет, мир\",жирный,курсив,заливка,рамка,\"1,234.50\"",
        "\"строка1\nстрока2\",,,,,",
        "Заголовок,,,,вверх,",
    });

    const auto lines = qx::test::XlrdDump(file);
    SCOPED_TRACE(qx::test::Joined(lines));
    EXPECT_TRUE(qx::test::LinesWith(lines, "error|").empty());
    for (const char* expected : {
             "sheet|0|Остатки|4|6",
             "cell|0|0|0|number|123.45",
             "cell|0|0|1|number|42.0",
             "cell|0|0|2|number|10.5",
             "cell|0|1|0|text|Привет, мир",
             "cell|0|2|0|text|строка1\\nстрока2",
             "cell|0|3|0|text|Заголовок",
             "cell|0|3|1|blank|",
             "merged|0|3|4|0|4",
             "rowh|0|1|600",
             "colw|0|0|5000",
             "sheet|1|Sheet2|1|1",
         })
        EXPECT_TRUE(qx::test::HasLine(lines, expected)) << expected;
    // Takes row and column, the reverse of Range. The closing bar keeps column 1 from matching
    // column 10. A cell without a format line gives an empty list, so at() throws and the test
    // fails instead of reading past the end.
    auto fmt = [&](int r, int c) {
        auto found = qx::test::LinesWith(lines, "fmt|0|" + std::to_string(r) + "|" + std::to_string(c) + "|");
        return found.empty() ? std::vector<std::string>{} : qx::test::Fields(found.front());
    };
    // fmt|sheet|r|c|format|weight|italic|name|height|font rgb|pattern|fill rgb|borders|h|v|wrap|rotation
    EXPECT_EQ(fmt(1, 1).at(5), "700");
    EXPECT_EQ(fmt(1, 0).at(5), "400");
    EXPECT_EQ(fmt(1, 2).at(6), "1");
    EXPECT_EQ(fmt(1, 0).at(7), "Arial");
    // Font heights are in twentieths of a point too: 200 is 10 points.
    EXPECT_EQ(fmt(1, 0).at(8), "200");
    EXPECT_EQ(fmt(1, 3).at(10), "1");
    EXPECT_EQ(fmt(1, 3).at(11), "FFC080");
    EXPECT_EQ(fmt(1, 4).at(12), "1,1,1,1");
    EXPECT_EQ(fmt(1, 5).at(4), "#,##0.00");
    EXPECT_EQ(fmt(3, 0).at(13), "2");
    EXPECT_EQ(fmt(3, 0).at(14), "0");
    EXPECT_EQ(fmt(3, 0).at(15), "1");
    EXPECT_EQ(fmt(3, 4).at(16), "90");

    const auto streams = qx::test::OleStreams(file);
    EXPECT_EQ(streams.size(), 1u) << qx::test::Joined(streams);
    EXPECT_EQ(qx::test::Fields(streams.at(0)).at(1), "Workbook");

    // The second sheet is landscape: its SETUP has no portrait flag.
    const std::string stream = CompoundFileReader(readAll(file)).ReadStream("Workbook");
    // One SETUP record per sheet, in sheet order; the flags are the two bytes at offset 10 of its
    // data.
    const auto setups = withId(recordsOf(stream), 0x00A1);
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_EQ(get16(setups[0].data, 10) & 0x0002, 0x0002u);
    EXPECT_EQ(get16(setups[1].data, 10) & 0x0002, 0u);
}

TEST(ExcelWriter, RangesOfOneLookShareACellFormat) {
    TXLSWorkbook book;
    TXLSWorksheet* sheet = book.AddSheet();
    // The loop fills column A of three rows with the default look; the cell added afterwards, B1,
    // is the one with a look of its own.
    for (int r = 0; r < 3; ++r) sheet->Range(0, r, 0, r)->SetValue(Variant(r));
    TXLSRange* other = sheet->Range(1, 0, 1, 0);
    other->SetValue(Variant(5));
    other->ChangeLook([](TXLSLook& l) { l.Font.Bold = true; });
    // The records are views into the stream, which stays while they are read.
    const std::string stream = TExcelWriter().WorkbookStream(book);
    const auto records = recordsOf(stream);
    // 15 style formats, the default cell format, then one per look.
    EXPECT_EQ(withId(records, 0x00E0).size(), 18u);
    // These are the number cells, row by row whatever the order they were added in, so B1 comes
    // second although it was set last. Their data starts with row and column, two bytes each, and
    // the cell format index follows at offset 4.
    const auto numbers = withId(records, 0x0203);
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_EQ(get16(numbers[0].data, 4), 16u);  // row 0, column 0
    EXPECT_EQ(get16(numbers[1].data, 4), 17u);  // row 0, column 1: bold
    EXPECT_EQ(get16(numbers[2].data, 4), 16u);
    EXPECT_EQ(get16(numbers[3].data, 4), 16u);
    // No slot was given away: no PALETTE; the default fonts are in the
    // window-text colour, black, index 8.
    EXPECT_TRUE(withId(records, 0x0092).empty());
    EXPECT_EQ(get16(withId(records, 0x0031).at(0).data, 4), 8u);
}

TEST(ExcelWriter, PaletteGivesSlotsAwayUntilNoneIsLeft) {
    // One writer is used throughout, because the slots given away are remembered in it.
    TExcelWriter writer;
    EXPECT_EQ(writer.MapColor(0x0000FF), 10);      // red has its slot
    EXPECT_EQ(writer.MapColor(0x80000008u), 8);    // window text: black
    EXPECT_EQ(writer.MapColor(0x123456), 24);      // the first slot free to give
    // Asking for the same colour again must return its slot and not use up another.
    EXPECT_EQ(writer.MapColor(0x123456), 24);
    // With 0x123456 these 31 new colours make 32, which exhausts the slots; the next unknown
    // colour then falls back to black, index 8.
    for (int i = 1; i < 32; ++i) EXPECT_GT(writer.MapColor(0x010101 * static_cast<unsigned>(i) + 0x200000), 8);
    EXPECT_EQ(writer.MapColor(0x7F7F01), 8);        // exhausted
}

TEST(ExcelWriter, ALongTextContinuesInTheNextRecord) {
    qx::test::TempDir dir;
    TXLSWorkbook book;
    TXLSWorksheet* sheet = book.AddSheet();
    std::string longText;
    // Mixing a Latin and a Cyrillic letter forces two bytes per character, so the text takes 12000
    // bytes, more than the 8224 a single record can hold.
    for (int i = 0; i < 6000; ++i) longText += i % 2 ? "я" : "z";
    sheet->Range(0, 0, 0, 0)->SetValue(Variant("короткий"));
    sheet->Range(0, 1, 0, 1)->SetValue(Variant(longText));
    for (int r = 2; r < 10; ++r) sheet->Range(0, r, 0, r)->SetValue(Variant("текст " + std::to_string(r)));
    const fs::path file = dir / "long.xls";
    TExcelWriter writer;
    writer.Save(book, file.string());
    // The same writer lays the book out a second time; the string count of ten checked below
    // belongs to this pass alone.
    const std::string stream = writer.WorkbookStream(book);
    const auto records = recordsOf(stream);
    const auto sst = std::find_if(records.begin(), records.end(), [](const Record& r) { return r.id == 0x00FC; });
    ASSERT_NE(sst, records.end());
    // The string table starts with the total number of string cells: the short text, the long one
    // and eight numbered ones.
    EXPECT_EQ(get32(sst->data, 0), 10u);
    ASSERT_EQ((sst + 1)->id, 0x003Cu);
    EXPECT_EQ((sst + 1)->data[0], 1);  // the text goes on uncompressed
    // One flag byte plus whole two-byte characters gives an odd size; an even one would mean a
    // character split between records.
    EXPECT_EQ((sst + 1)->data.size() % 2, 1u);
    // Ten strings: two buckets of eight; the second at the ninth string.
    const auto ext = withId(records, 0x00FF);
    ASSERT_EQ(ext.size(), 1u);
    // Two bytes for the bucket size, then eight bytes per bucket.
    EXPECT_EQ(ext[0].data.size(), 2u + 2 * 8);
    EXPECT_EQ(get16(ext[0].data, 0), 8u);
    // The second bucket starts at 2 + 8 = 10, and its first field is an offset from the start of
    // the stream. The string found there begins with its length, 7 characters.
    const std::uint32_t ninth = get32(ext[0].data, 10);
    EXPECT_EQ(get16(stream, ninth), 7u);  // "текст 8"
    const auto lines = qx::test::XlrdDump(file);
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|1|0|text|" + longText));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|9|0|text|текст 9"));
}

TEST(ExcelWriter, OnlyNumbersWriteNoStringTable) {
    TXLSWorkbook book;
    book.AddSheet()->Range(0, 0, 0, 0)->SetValue(Variant(1.5));
    // The records are views into the stream, which stays while they are read.
    const std::string stream = TExcelWriter().WorkbookStream(book);
    const auto records = recordsOf(stream);
    // With no text in the book, both the string table and its index of buckets must be left out,
    // not written empty.
    EXPECT_TRUE(withId(records, 0x00FC).empty());
    EXPECT_TRUE(withId(records, 0x00FF).empty());
}

TEST(ExcelWriter, RowBlocksAreIndexed) {
    TXLSWorkbook book;
    TXLSWorksheet* full = book.AddSheet();
    // Rows are grouped in blocks of 32, so 33 rows make a full block and one of a single row. Each
    // range is two columns wide, giving one number cell and one blank cell per row.
    for (int r = 0; r < 33; ++r) full->Range(0, r, 1, r)->SetValue(Variant(r));
    book.AddSheet();  // empty
    const std::string stream = TExcelWriter().WorkbookStream(book);
    const auto records = recordsOf(stream);
    const auto index = withId(records, 0x020B);
    ASSERT_EQ(index.size(), 2u);
    // An index has 16 fixed bytes and then four per block. The fixed part holds the first row at
    // offset 4 and the row after the last at offset 8, here 0 and 33.
    ASSERT_EQ(index[0].data.size(), 16u + 8);
    EXPECT_EQ(get32(index[0].data, 4), 0u);
    EXPECT_EQ(get32(index[0].data, 8), 33u);
    // Each block entry is an absolute stream position and must land on the header of a DBCELL
    // record.
    for (int b = 0; b < 2; ++b) EXPECT_EQ(get16(stream, get32(index[0].data, 16 + 4 * b)), 0x00D7u);
    const auto dbcells = withId(records, 0x00D7);
    ASSERT_EQ(dbcells.size(), 2u);
    // A DBCELL holds a four-byte distance back to its first row, then two bytes for each row of
    // the block.
    EXPECT_EQ(dbcells[0].data.size(), 4u + 2 * 32);
    EXPECT_EQ(dbcells[1].data.size(), 4u + 2 * 1);
    // The first DBCELL leads back to its block's first ROW record.
    EXPECT_EQ(get16(stream, dbcells[0].at - get32(dbcells[0].data, 0)), 0x0208u);
    // The empty sheet: an index without blocks, zero dimensions, no rows.
    EXPECT_EQ(index[1].data.size(), 16u);
    const auto dims = withId(records, 0x0200);
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(dims[1].data, std::string(14, '\0'));
    EXPECT_EQ(withId(records, 0x0208).size(), 33u);
    EXPECT_EQ(withId(records, 0x0203).size(), 33u);
    EXPECT_EQ(withId(records, 0x0201).size(), 33u);  // the second cell of each row
}

TEST(ExcelWriter, ManyMergedRangesGoIntoSeveralRecords) {
    qx::test::TempDir dir;
    TXLSWorkbook book;
    TXLSWorksheet* sheet = book.AddSheet();
    // Three cells wide, so each of the 1100 rows makes one merged range.
    for (int r = 0; r < 1100; ++r) sheet->Range(0, r, 2, r)->SetValue(Variant("строка " + std::to_string(r)));
    const fs::path file = dir / "merged.xls";
    TExcelWriter writer;
    writer.Save(book, file.string());
    const std::string stream = writer.WorkbookStream(book);
    const auto merged = withId(recordsOf(stream), 0x00E5);
    ASSERT_EQ(merged.size(), 2u);
    // At eight bytes a range plus a two-byte count, 1026 ranges take 8210 bytes, within the 8224
    // of a record. The remaining 1100 - 1026 = 74 go into the second.
    EXPECT_EQ(get16(merged[0].data, 0), 1026u);
    EXPECT_EQ(get16(merged[1].data, 0), 74u);
    const auto lines = qx::test::XlrdDump(file);
    EXPECT_EQ(qx::test::LinesWith(lines, "merged|0|").size(), 1100u);
    EXPECT_TRUE(qx::test::HasLine(lines, "merged|0|1099|1100|0|3"));
}

namespace {

// Fails every write past the first 10 KB, as a full disk does.
class FailingWriter : public TExcelWriter {
protected:
    bool WriteBytes(qx::os::ReplacingFile& file, const char* data, std::size_t size) override {
        // A write that would cross the limit is refused whole. errno has to be set before
        // returning false, because the error text that Save throws carries its value.
        if (written_ + size > 10240) {
            errno = ENOSPC;
            return false;
        }
        written_ += size;
        return TExcelWriter::WriteBytes(file, data, size);
    }

private:
    // Grows over the writer's whole life and is not reset, so a second Save with the same object
    // would fail earlier.
    std::size_t written_ = 0;
};

} // namespace

TEST(ExcelWriter, AFailedWriteLeavesTheOldFile) {
    qx::test::TempDir dir;
    const fs::path file = dir / "old.xls";
    {
        std::ofstream out(file, std::ios::binary);
        out << "the old file";
    }
    TXLSWorkbook book;
    TXLSWorksheet* sheet = book.AddSheet();
    // A number cell takes 18 bytes with its header, so 2000 of them pass 10240 bytes and the
    // failure comes part of the way through the file.
    for (int r = 0; r < 2000; ++r) sheet->Range(0, r, 0, r)->SetValue(Variant(r));
    try {
        FailingWriter().Save(book, file.string());
        FAIL() << "no error";
    } catch (const ExcelWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "CreateStream error " + std::to_string(ENOSPC));
    }
    EXPECT_EQ(readAll(file), "the old file");
    // The old file must be the sole entry left: a failed save also has to remove what it had
    // written beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    try {
        // Here the file cannot even be created, which is reported with a different message than a
        // failed write.
        TExcelWriter().Save(book, (dir / "no such folder" / "a.xls").string());
        FAIL() << "no error";
    } catch (const ExcelWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "StgCreateDocFile error " + std::to_string(ENOENT));
    }
}

TEST(ExcelWriter, WhatDoesNotFitIsRefusedBeforeWriting) {
    qx::test::TempDir dir;
    struct Case {
        int left, top, right, bottom;
        const char* message;
    };
    // Positions count from 0, so row 65536 is the 65537th and column 256 is IW, one past the last
    // column IV. The second range starts inside the sheet and runs out of it.
    const Case cases[] = {
        {0, 65536, 0, 65536, "Лист \"Sheet1\": ячейка A65537 вне пределов книги Excel 97-2003"},
        {250, 0, 256, 0, "Лист \"Sheet1\": ячейка IW1 вне пределов книги Excel 97-2003"},
    };
    for (const Case& c : cases) {
        TXLSWorkbook book;
        TXLSWorksheet* sheet = book.AddSheet();
        sheet->Range(0, 0, 0, 0)->SetValue(Variant(1));
        sheet->Range(c.left, c.top, c.right, c.bottom)->SetValue(Variant(2));
        const fs::path file = dir / "big.xls";
        try {
            TExcelWriter().Save(book, file.string());
            ADD_FAILURE() << "no error";
        } catch (const ExcelWriteError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The check has to come before the file is created, or a refused book would leave one
        // behind.
        EXPECT_FALSE(fs::exists(file));
    }
    // Names given to Name directly, past what SetName makes.
    for (const char* name : {"a/b", "", "'x"}) {
        // Assigning Name skips the repairs that SetName makes, so the writer has to check names by
        // itself.
        TXLSWorkbook book;
        book.AddSheet()->Name = name;
        EXPECT_THROW(TExcelWriter().WorkbookStream(book), ExcelWriteError) << name;
    }
    TXLSWorkbook twice;
    twice.AddSheet()->Name = "Отчёт";
    // Names differing just in letter case count as the same, and that must hold for Cyrillic too.
    twice.AddSheet()->Name = "ОТЧЁТ";
    EXPECT_THROW(TExcelWriter().WorkbookStream(twice), ExcelWriteError);
}

// A cell holds 32767 characters: a text of 40,000 (or 70,000, once refused
// as a whole) is written with its first 32767, never half of a character of
// two UTF-16 units, and the writer counts the cells it cut.
TEST(ExcelWriter, ATextLongerThanACellHoldsKeepsItsFirst32767Characters) {
    qx::test::TempDir dir;
    TXLSWorkbook book;
    TXLSWorksheet* sheet = book.AddSheet();
    sheet->SetName("Тексты");
    sheet->Range(0, 0, 0, 0)->SetValue(Variant(std::string(40000, 'a')));
    sheet->Range(0, 1, 0, 1)->SetValue(Variant(std::string(70000, 'b')));
    // U+1F600 is two units: one that would end on its first unit goes whole.
    sheet->Range(0, 2, 0, 2)->SetValue(Variant(std::string(32766, 'c') + "\xF0\x9F\x98\x80" + "ddd"));
    // Exactly at the limit, so it is kept whole and not counted: three cells are cut out of four.
    sheet->Range(0, 3, 0, 3)->SetValue(Variant(std::string(32767, 'e')));
    const fs::path file = dir / "long.xls";
    TExcelWriter writer;
    writer.Save(book, file.string());
    EXPECT_EQ(writer.CutTexts(), 3u);
    // The first cut cell is named by its sheet and its address in letters and digits.
    EXPECT_EQ(writer.FirstCutText(), "лист \"Тексты\", ячейка A1");
    EXPECT_EQ(XLSCutTextsNote(writer),
              "тексты длиннее 32767 знаков обрезаны до 32767 (ячеек: 3, первая: лист \"Тексты\", ячейка A1)");
    const auto lines = qx::test::XlrdDump(file);
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|0|0|text|" + std::string(32767, 'a'))) << lines.size();
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|1|0|text|" + std::string(32767, 'b')));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|2|0|text|" + std::string(32766, 'c')));
    EXPECT_TRUE(qx::test::HasLine(lines, "cell|0|3|0|text|" + std::string(32767, 'e')));
}

// Sheet names as the format holds them: forbidden characters and an
// apostrophe at either end become "_", and names that come out alike (two
// long names with the same first 31 characters, letter case aside) are
// numbered, so that the file opens in other readers and in ours.
TEST(ExcelWriter, SheetNamesAreValidAndOneSheetsEach) {
    qx::test::TempDir dir;
    TXLSWorkbook book;
    const std::string longName = "Остатки товаров по складам за январь";
    for (const std::string& name : {longName + " 2024", longName + " 2025", std::string("ОСТАТКИ ТОВАРОВ ПО СКЛАДАМ ЗА ЯН"),
                                    std::string("a/b:c*d?[e]\\f"), std::string("'цитата'")})
        book.AddSheet()->SetName(name);
    std::vector<std::string> names;
    for (int i = 0; i < book.SheetCount(); ++i) names.push_back(book.Sheets(i)->Name);
    // The long names share their first 31 characters, up to "за я". A number must fit within the
    // same 31, so the base is shortened before " (2)" is added. The third name clashes through
    // letter case alone and keeps its capitals.
    EXPECT_EQ(names, (std::vector<std::string>{"Остатки товаров по складам за я", "Остатки товаров по складам (2)",
                                               "ОСТАТКИ ТОВАРОВ ПО СКЛАДАМ (3)", "a_b_c_d__e__f", "_цитата_"}));
    // A sheet named again keeps a name that is its own already.
    book.Sheets(0)->SetName(longName);
    EXPECT_EQ(book.Sheets(0)->Name, "Остатки товаров по складам за я");
    const fs::path file = dir / "names.xls";
    TExcelWriter().Save(book, file.string());
    const auto lines = qx::test::XlrdDump(file);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            // rfind with position 0 tests just the start of the line, and the closing bar rules
            // out a longer name with the same beginning.
            return l.rfind("sheet|" + std::to_string(i) + "|" + names[i] + "|", 0) == 0;
        })) << names[i];
}
