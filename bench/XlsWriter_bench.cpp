// 100,000 cells (10,000 rows of 10 columns, half numbers, half texts) saved
// as an Excel 97-2003 file through the workbook model and TExcelWriter,
// against the same cells written straight from two vectors as BOF, SST, ROW
// and NUMBER/LABELSST records into the same compound-file writer (goal: a
// ratio within 1.5). libxlsxwriter's time for the same cells as XLSX is
// printed beside them.

#include "analysis/xls/CompoundFile.h"
#include "analysis/xls/ExcelWriter.h"
#include "platform/os/FileReplace.h"
#include "platform/os/Utf16.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes one set of cells three ways: through the workbook model, as hand-made records, and with
// libxlsxwriter. All three writers walk the two vectors of Cells with running indexes, so they
// depend on the row-by-row order in which its constructor fills them.
constexpr int kRows = 10000;
// Must stay even. Cells stores kCols / 2 texts per row while the writers read kCols - kCols / 2;
// with 11 columns that would be 5 stored and 6 read, running past the end.
constexpr int kCols = 10;

struct Cells {
    std::vector<double> numbers;      // columns 0..4, row by row
    std::vector<std::string> texts;   // columns 5..9, row by row
    Cells() {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols / 2; ++c) {
                // Row 2, column 3 of its half lands at index 2 * 5 + 3 = 13 in both vectors, as
                // 5.5 and "Товар 2/3". No text occurs twice, so a text's index here is also its
                // index in the string table.
                numbers.push_back(r * 1.25 + c);
                texts.push_back("Товар " + std::to_string(r) + "/" + std::to_string(c));
            }
    }
};

// Low byte first: 0x0809 becomes 09 08.
void u16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void u32(std::string& s, std::uint32_t v) {
    u16(s, v & 0xFFFF);
    u16(s, v >> 16);
}

// Through the same replacing file as the writer: the old file stays until
// the new one is whole on the disk.
void writeFile(const std::string& file, const std::string& stream) {
    qx::os::ReplacingFile out(file);
    qx::xls::WriteCompoundFile("Workbook", stream, [&](const char* d, std::size_t n) { out.write(d, n); });
    out.commit();
}

// The records written by hand: no model, no formats, no index.
void raw(const Cells& cells, const std::string& file) {
    std::string s;
    // Enough to avoid regrowing: at most 27 bytes per text in the table, 18 per number cell, 14
    // per text cell and 20 per row come to about 3.15 million bytes.
    s.reserve(4u << 20);
    auto bof = [&](unsigned type) {
        u16(s, 0x0809);
        u16(s, 16);
        u16(s, 0x0600);
        u16(s, type);
        s.append(12, '\0');
    };
    bof(0x0005);
    // Skips the record's 2-byte id and 2-byte length, to where the sheet's offset goes. It is
    // written as 0 first and filled in once the sheet's start is known.
    const std::size_t sheetPos = s.size() + 4;
    u16(s, 0x0085);
    // 4 bytes of offset, 2 zero bytes, the name's length and its flag make 8; the 6 letters of
    // "Sheet1" take 2 bytes each. A different name changes this and the 6 below.
    u16(s, 8 + 2 * 6);
    u32(s, 0);
    s.push_back(0);
    s.push_back(0);
    s.push_back(6);
    s.push_back(1);
    qx::os::appendUtf16le(s, "Sheet1");
    // The string table, split into CONTINUE records at the record limit.
    std::size_t rec = s.size();
    u16(s, 0x00FC);
    u16(s, 0);
    // Total and distinct counts, equal because no text repeats.
    u32(s, static_cast<std::uint32_t>(cells.texts.size()));
    u32(s, static_cast<std::uint32_t>(cells.texts.size()));
    std::string utf16;
    for (const std::string& t : cells.texts) {
        utf16.clear();
        qx::os::appendUtf16le(utf16, t);
        // 8228 is the 4-byte header plus the 8224-byte limit of a body, and 3 is the length and
        // flag before each text. A text that does not fit whole opens a new record: with 8,210
        // bytes used, one of 21 would reach 8,231 and moves on.
        if (s.size() - rec + 3 + utf16.size() > 8228) {
            const std::size_t len = s.size() - rec - 4;
            s[rec + 2] = static_cast<char>(len & 0xFF);
            s[rec + 3] = static_cast<char>(len >> 8);
            rec = s.size();
            u16(s, 0x003C);
            u16(s, 0);
        }
        // Counts 16-bit units, not bytes: "Товар 0/0" is 18 bytes and 9 units.
        u16(s, static_cast<unsigned>(utf16.size() / 2));
        s.push_back(1);
        s += utf16;
    }
    // The loop closes a record only when the next text overflows it, so the last one is closed
    // here.
    const std::size_t len = s.size() - rec - 4;
    s[rec + 2] = static_cast<char>(len & 0xFF);
    s[rec + 3] = static_cast<char>(len >> 8);
    u16(s, 0x000A);
    u16(s, 0);
    // Taken before the sheet's BOF is appended, so that the offset points at that record.
    const std::uint32_t sheetAt = static_cast<std::uint32_t>(s.size());
    std::memcpy(&s[sheetPos], &sheetAt, 4);
    bof(0x0010);
    std::size_t n = 0, t = 0;
    for (int r = 0; r < kRows; ++r) {
        u16(s, 0x0208);
        u16(s, 16);
        u16(s, static_cast<unsigned>(r));
        u16(s, 0);
        u16(s, kCols);
        u16(s, 255);
        s.append(8, '\0');
        for (int c = 0; c < kCols / 2; ++c) {
            u16(s, 0x0203);
            u16(s, 14);
            u16(s, static_cast<unsigned>(r));
            u16(s, static_cast<unsigned>(c));
            u16(s, 15);
            const double v = cells.numbers[n++];
            // Copies the double in the machine's own byte order, which agrees with u16 and u32 on
            // a little-endian machine.
            s.append(reinterpret_cast<const char*>(&v), 8);
        }
        for (int c = kCols / 2; c < kCols; ++c) {
            u16(s, 0x00FD);
            u16(s, 10);
            u16(s, static_cast<unsigned>(r));
            u16(s, static_cast<unsigned>(c));
            u16(s, 15);
            // Refers to the text by its place in the string table, so the cells must follow the
            // order in which the table was written.
            u32(s, static_cast<std::uint32_t>(t++));
        }
    }
    u16(s, 0x000A);
    u16(s, 0);
    writeFile(file, s);
}

void ours(const Cells& cells, const std::string& file) {
    qx::xls::TXLSWorkbook book;
    qx::xls::TXLSWorksheet* sheet = book.AddSheet();
    std::size_t n = 0, t = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols / 2; ++c) sheet->Range(c, r, c, r)->SetNumber(cells.numbers[n++]);
        for (int c = kCols / 2; c < kCols; ++c) sheet->Range(c, r, c, r)->SetText(cells.texts[t++]);
    }
    qx::xls::TExcelWriter().Save(book, file);
}

void xlsx(const Cells& cells, const std::string& file) {
    lxw_workbook* book = workbook_new(file.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    std::size_t n = 0, t = 0;
    for (int r = 0; r < kRows; ++r) {
        // libxlsxwriter takes the row first, unlike Range() above.
        for (int c = 0; c < kCols / 2; ++c) worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cells.numbers[n++], nullptr);
        for (int c = kCols / 2; c < kCols; ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells.texts[t++].c_str(), nullptr);
    }
    // The file is assembled and the workbook freed here, so the close belongs inside the timed
    // call.
    workbook_close(book);
}

void XlsWriterVsRawRecords(benchmark::State& state) {
    static const Cells cells;
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string a = (dir / "qx-xls-bench.xls").string(), b = (dir / "qx-xls-bench-raw.xls").string(),
                      c = (dir / "qx-xls-bench.xlsx").string();
    qx::bench::RunInterleaved(state, {[&] { ours(cells, a); }, [&] { raw(cells, b); }, {}}, 9);
    // Timed apart from the interleaved pair and reported as a counter, so it has no part in the
    // ratio. The median of three keeps one slow run from deciding the figure.
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        xlsx(cells, c);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["xlsxwriter_ms"] = qx::bench::median(times);
    for (const auto& f : {a, b, c}) std::filesystem::remove(f);
}
BENCHMARK(XlsWriterVsRawRecords)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
