#pragma once

// Stores a workbook of the model (XLSWorkbook.h) as an Excel 97-2003 file:
// the BIFF8 record stream "Workbook" in a compound file, with fonts, number
// formats, cell formats and the colour palette of the workbook, a shared
// string table and one worksheet substream per sheet (row blocks with their
// index, merged cells, page setup).
//
// Save checks the workbook against the file format's limits first (65536
// rows, 256 columns, sheet names that fit and are one sheet's each, the
// lengths of names and texts) and writes nothing when something does not
// fit; a cell's text longer than the 32767 characters a cell holds is cut to
// them, and CutTexts says how many were. The file is written under a
// temporary name beside the target and put in its place only when it is
// whole: a failure leaves the old file as it was.

#include "analysis/xls/XLSWorkbook.h"
#include "platform/os/FileReplace.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx::xls {

// The most rows and columns of a sheet in the format.
inline constexpr int kXLSMaxRows = 65536;
inline constexpr int kXLSMaxCols = 256;

// A workbook that cannot be written; the text says why.
class ExcelWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of a system colour (0x80000000 + n) on the desktop: window
// text black, window white and so on; other values as they are.
XLSColor XLSSystemColor(XLSColor color);
// The colour of a palette index of the format's default palette (8 to 63);
// 0 (black) for any other index.
XLSColor XLSDefaultPaletteColor(int index);

class TExcelWriter : public TCustomWriter {
public:
    TExcelWriter();
    ~TExcelWriter() override;

    // Raises ExcelWriteError: "StgCreateDocFile error <errno>" when the file
    // cannot be created, "CreateStream error <errno>" when its bytes cannot
    // be written, the sheet and cell when the workbook does not fit.
    void Save(const TXLSWorkbook& workbook, const std::string& fileName) override;

    // The bytes of the stream "Workbook" (what Save puts into the compound
    // file, before the padding).
    std::string WorkbookStream(const TXLSWorkbook& workbook);

    // After a write: how many cells held a text longer than the 32767
    // characters a cell of the format holds (each was written with its first
    // 32767), and the first of them ("лист "Отчёт", ячейка B2").
    std::size_t CutTexts() const { return cutTexts_; }
    const std::string& FirstCutText() const { return firstCutText_; }

    // Palette index of a colour for the file being written (8 to 63): the
    // slot that holds it, else a slot given to it, else 8 (black) when none
    // is left to give.
    int MapColor(XLSColor color);

protected:
    // Writes bytes of the file; false (errno set) when they could not be
    // written.
    virtual bool WriteBytes(qx::os::ReplacingFile& file, const char* data, std::size_t size);

private:
    // What a range's first cell holds in the file: nothing, a number or
    // the text of this number in the string table.
    struct RangeInfo {
        static constexpr std::uint32_t kBlank = 0xFFFFFFFFu, kNumber = 0xFFFFFFFEu;
        std::uint32_t sst = kBlank;
        bool isText() const { return sst < kNumber; }
    };
    // What a look of a sheet gives in the file: its font and number format
    // (font -1 until the look's first range), its cell format when not
    // merged and when merged (-1 while no range needs it, -2 until worked
    // out).
    struct LookInfo {
        int font = -1;
        int format = 0;
        int xf[2] = {-1, -1};
    };
    // A look and mergedness whose cell format is needed, in the order of
    // their first ranges.
    struct XFNeed {
        std::uint32_t sheet;
        std::uint32_t look;
        bool merged;
    };
    void resetPalette();
    int mapNewColor(XLSColor color);
    void checkSheets(const TXLSWorkbook& book) const;
    void collectRanges();
    void writeGlobals(std::string& s);
    void writeSheet(std::string& s, const TXLSWorksheet& sheet, std::size_t firstInfo);
    void writeFonts(std::string& s);
    void buildXFs(std::string& s);
    void writeSST(std::string& s);
    // The most bytes a range's records take in a row, and the records
    // written there (a value cell on its top row, the blank cells after it).
    static std::size_t maxCellBytes(const TXLSRange& range);
    static char* putCells(char* at, const TXLSRange& range, const RangeInfo& info, unsigned xf, int row);

    const TXLSWorkbook* workbook_ = nullptr;
    std::vector<XLSColor> usedColors_;
    std::vector<XLSColor> palette_;
    std::unordered_map<XLSColor, int> colorIndex_;
    bool paletteChanged_ = false;
    std::vector<RangeInfo> rangeInfo_;
    std::vector<std::vector<LookInfo>> lookInfo_;  // per sheet, by look number
    std::vector<XFNeed> xfOrder_;
    struct FormatEntry {
        int index;
        std::string code;
    };
    std::vector<TXLSFont> fonts_;
    std::vector<std::vector<const TXLSRange*>> merged_;  // per sheet
    std::vector<FormatEntry> formats_;
    // The shared string table with its record headers, and per bucket of
    // eight strings where its first string lies (from the table's start)
    // and where within its record.
    std::string sst_;
    std::vector<std::pair<std::size_t, std::uint16_t>> buckets_;
    std::uint32_t sstCount_ = 0;
    // Per sheet: where its BOF is and where its directory entry keeps it.
    std::vector<std::size_t> sheetBof_, sheetDirectory_;
    std::size_t streamBase_ = 0;
    std::size_t cutTexts_ = 0;
    std::string firstCutText_;
};

// What a write did to texts longer than a cell holds, for the callers'
// notes: "тексты длиннее 32767 знаков обрезаны до 32767 (ячеек: 3, первая:
// лист "Отчёт", ячейка B2)".
std::string XLSCutTextsNote(const TExcelWriter& writer);

} // namespace qx::xls
