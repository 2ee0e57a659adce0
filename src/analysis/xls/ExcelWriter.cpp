/*
 * Turns a workbook model into the record stream of an Excel 97-2003 book and saves it inside a
 * compound file. WorkbookStream checks the sheets, then collectRanges walks the ranges once to
 * number fonts, number formats and texts. writeGlobals writes those tables and settles cell
 * formats and colours, and writeSheet refers to them by number. The passes share per-save members
 * such as rangeInfo_ and lookInfo_, indexed in the same sheet and range order, so their sequence
 * is fixed. Positions unknown when a record is written are left as zeros and patched later.
 */
#include "analysis/xls/ExcelWriter.h"

#include "analysis/xls/CompoundFile.h"
#include "platform/os/TextCase.h"
#include "platform/os/Utf16.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <tuple>
#include <unordered_map>

namespace qx::xls {

namespace {

// ------------------------------------------------------------------ bytes

inline void u8(std::string& s, unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); }
inline void u16(std::string& s, unsigned v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    s.append(b, 2);
}
inline void u32(std::string& s, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    s.append(b, 4);
}
inline void f64(std::string& s, double v) {
    char b[8];
    std::memcpy(b, &v, 8);  // the machines we build for are little-endian
    s.append(b, 8);
}
inline void set16(std::string& s, std::size_t at, unsigned v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void set32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr std::size_t kMaxData = 8224;  // bytes of data in one record
constexpr unsigned kContinue = 0x003C;

// A record with its data; data past 8224 bytes follow in CONTINUE records.
void record(std::string& s, unsigned id, std::string_view data) {
    std::size_t at = 0;
    // The body runs at least once, so a record without data, such as EOF, still gets its header
    // with length 0.
    do {
        const std::size_t n = std::min(kMaxData, data.size() - at);
        // Only the first piece carries the record's own number: 10000 bytes become 8224 under id
        // and 1776 under CONTINUE.
        u16(s, at == 0 ? id : kContinue);
        u16(s, static_cast<unsigned>(n));
        s.append(data.substr(at, n));
        at += n;
    } while (at < data.size());
}

void record16(std::string& s, unsigned id, unsigned value) {
    u16(s, id);
    u16(s, 2);
    u16(s, value);
}

// A text with a 1- or 2-byte count, the option byte 1 and its UTF-16 units.
void unicodeText(std::string& s, std::string_view text, bool byteCount) {
    // The count is in UTF-16 units, not UTF-8 bytes. With a 1-byte count anything over 255 would
    // be cut off, which is why sheet names and the fonts taken from looks are checked earlier.
    const std::size_t n = qx::os::utf16Length(text);
    if (byteCount) u8(s, static_cast<unsigned>(n));
    else u16(s, static_cast<unsigned>(n));
    u8(s, 1);
    qx::os::appendUtf16le(s, text);
}

// The default palette of the format, indexes 8 to 63, as 0xRRGGBB.
constexpr std::uint32_t kDefaultPaletteRgb[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Swaps red and blue and keeps green, as 0x99B4D1 becomes 0xD1B499. XLSColor holds red in the low
// byte.
constexpr XLSColor bgr(std::uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

// The colours whose slots are never given to another colour.
constexpr XLSColor kStandardColors[16] = {0xFFFFFF, 0x000000, 0xC0C0C0, 0x808080, 0x0000FF, 0x000080,
                                          0x00FFFF, 0x008080, 0x00FF00, 0x008000, 0xFFFF00, 0x808000,
                                          0xFF0000, 0x800000, 0xFF00FF, 0x800080};

// A number format with a fixed index. These go into the file ahead of the book's own formats,
// which count from 50.
struct BuiltInFormat {
    int index;
    const char* code;
};
constexpr BuiltInFormat kBuiltInFormats[8] = {
    {5, "#,##0\"р.\";\\-#,##0\"р.\""},
    {6, "#,##0\"р.\";[Red]\\-#,##0\"р.\""},
    {7, "#,##0.00\"р.\";\\-#,##0.00\"р.\""},
    {8, "#,##0.00\"р.\";[Red]\\-#,##0.00\"р.\""},
    {42, "_-* #,##0\"р.\"_-;\\-* #,##0\"р.\"_-;_-* \"-\"\"р.\"_-;_-@_-"},
    {41, "_-* #,##0_р_._-;\\-* #,##0_р_._-;_-* \"-\"_р_._-;_-@_-"},
    {44, "_-* #,##0.00\"р.\"_-;\\-* #,##0.00\"р.\"_-;_-* \"-\"??\"р.\"_-;_-@_-"},
    {43, "_-* #,##0.00_р_._-;\\-* #,##0.00_р_._-;_-* \"-\"??_р_._-;_-@_-"},
};

std::string columnLetters(int col) {
    std::string out;
    // Letters have no zero digit, hence the 1 taken off at each step: column 26 starts as 27,
    // gives A, then 1 gives A again, so AA. Column 255 gives IV.
    for (int c = col + 1; c > 0; c = (c - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (c - 1) % 26));
    return out;
}

std::string cellName(int col, int row) {
    // A negative column has no letters, so the message falls back to row and column numbers:
    // column -1, row 4 reads R5C0.
    if (col < 0 || row < 0) return "R" + std::to_string(row + 1) + "C" + std::to_string(col + 1);
    return columnLetters(col) + std::to_string(row + 1);
}

[[noreturn]] void refuse(const TXLSWorksheet& sheet, const std::string& what) {
    throw ExcelWriteError("Лист \"" + sheet.Name + "\": " + what);
}

[[noreturn]] void outside(const TXLSWorksheet& sheet, int col, int row) {
    refuse(sheet, "ячейка " + cellName(col, row) + " вне пределов книги Excel 97-2003");
}

// The text a range shows, for the ranges that are not numbers.
std::string rangeText(const TXLSRange& range) {
    switch (range.ValueKind()) {
    case Variant::Kind::Text: return std::string(range.Text());
    case Variant::Kind::Unassigned:
    case Variant::Kind::Null: return {};
    default: return range.Value().asString();
    }
}

// A header or footer: its left, centre and right parts behind their codes.
std::string headerText(const std::string& left, const std::string& centre, const std::string& right) {
    std::string t;
    // An empty part leaves out its code as well, so three empty parts give an empty text and no
    // record is written for it.
    if (!left.empty()) t += "&L" + left;
    if (!centre.empty()) t += "&C" + centre;
    if (!right.empty()) t += "&R" + right;
    return t;
}


} // namespace

XLSColor XLSSystemColor(XLSColor color) {
    // The top bit marks a system colour number; other values are already plain colours and pass
    // through.
    if ((color & 0x80000000u) == 0) return color;
    // The desktop's classic colours by system colour number, as 0xRRGGBB.
    static constexpr std::uint32_t kSystem[31] = {
        0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
        0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
        0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x0078D7,
        0xF0F0F0};
    const std::uint32_t n = color & 0x00FFFFFFu;
    // A system number outside the table becomes black.
    return n < 31 ? bgr(kSystem[n]) : 0;
}

XLSColor XLSDefaultPaletteColor(int index) {
    // Palette indexes start at 8, so index 8 is the first table entry; anything outside 8 to 63
    // gives 0.
    return index >= 8 && index < 64 ? bgr(kDefaultPaletteRgb[index - 8]) : 0;
}

TExcelWriter::TExcelWriter() { resetPalette(); }

void TExcelWriter::resetPalette() {
    // Each save starts again from the default palette, so colours of an earlier workbook hold no
    // slots in the next one.
    usedColors_.clear();
    colorIndex_.clear();
    palette_.assign(std::begin(kDefaultPaletteRgb), std::end(kDefaultPaletteRgb));
    // The table is written as 0xRRGGBB and turned here into the byte order that XLSColor and the
    // PALETTE record use.
    for (XLSColor& c : palette_) c = bgr(c);
    paletteChanged_ = false;
}
TExcelWriter::~TExcelWriter() = default;

bool TExcelWriter::WriteBytes(qx::os::ReplacingFile& file, const char* data, std::size_t size) {
    return file.write(data, size);
}

int TExcelWriter::MapColor(XLSColor asked) {
    // A colour keeps the slot it got for the whole file (slots of used
    // colours are never given away again), so its index is remembered.
    if (auto known = colorIndex_.find(asked); known != colorIndex_.end()) return known->second;
    // Remembered under the colour as asked, before system colours are resolved. A system colour
    // and an equal plain one are stored separately but reach the same slot.
    const int index = mapNewColor(XLSSystemColor(asked));
    colorIndex_.emplace(asked, index);
    return index;
}

int TExcelWriter::mapNewColor(XLSColor color) {
    // Marked as used before the search, so that a default slot which already holds this colour is
    // not given to another one later.
    if (std::find(usedColors_.begin(), usedColors_.end(), color) == usedColors_.end()) usedColors_.push_back(color);
    // An exact match wins, at its lowest slot, since the default palette holds some colours twice.
    for (std::size_t i = 0; i < palette_.size(); ++i)
        if (palette_[i] == color) return 8 + static_cast<int>(i);
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const XLSColor held = palette_[i];
        // A slot may be overwritten only if it holds neither a standard colour nor one this
        // workbook has used; otherwise indexes already handed out would change their colour.
        if (std::find(std::begin(kStandardColors), std::end(kStandardColors), held) != std::end(kStandardColors)) continue;
        if (std::find(usedColors_.begin(), usedColors_.end(), held) != usedColors_.end()) continue;
        palette_[i] = color;
        // Tells writeGlobals that the default palette no longer holds and a PALETTE record is
        // needed.
        paletteChanged_ = true;
        return 8 + static_cast<int>(i);
    }
    // No slot left: the colour falls back to index 8, which stays black because black is among the
    // standard colours.
    return 8;
}

// ------------------------------------------------------------------ limits

void TExcelWriter::checkSheets(const TXLSWorkbook& book) const {
    for (int i = 0; i < book.SheetCount(); ++i) {
        const TXLSWorksheet& sheet = *book.Sheets(i);
        // SetName makes names that fit; one given to Name directly may not.
        if (qx::os::utf16Length(sheet.Name) > kXLSMaxSheetNameLength) refuse(sheet, "имя листа длиннее 31 знака");
        // A name that XLSSheetName would alter is refused instead of being changed silently.
        if (sheet.Name.empty() || XLSSheetName(sheet.Name) != sheet.Name) refuse(sheet, "недопустимое имя листа");
        // Compared with the sheets before it, ignoring letter case.
        for (int k = 0; k < i; ++k)
            if (qx::os::sameTextRus(book.Sheets(k)->Name, sheet.Name)) refuse(sheet, "имя листа повторяется");
        // Row and column objects can lie outside the ranges, so they are checked here; the ranges
        // themselves are checked in collectRanges.
        for (int k = 0; k < sheet.RowCount(); ++k) {
            const int row = sheet.Rows(k)->Index;
            if (row < 0 || row >= kXLSMaxRows) outside(sheet, 0, row);
        }
        for (int k = 0; k < sheet.ColCount(); ++k) {
            const int col = sheet.Cols(k)->Index;
            if (col < 0 || col >= kXLSMaxCols) outside(sheet, col, 0);
        }
        const TXLSPageSetup& p = sheet.PageSetup;
        // The part codes count towards the limit: with left, centre and right all set, 249 units
        // remain for the text.
        if (qx::os::utf16Length(headerText(p.HeaderLeft, p.HeaderCenter, p.HeaderRight)) > 255 ||
            qx::os::utf16Length(headerText(p.FooterLeft, p.FooterCenter, p.FooterRight)) > 255)
            refuse(sheet, "колонтитул длиннее 255 знаков");
    }
}

// ------------------------------------------------------------------ globals

// One walk over the ranges of every sheet: their bounds checked, their fonts
// and number formats found or added, their texts put into the string table.
void TExcelWriter::collectRanges() {
    fonts_.assign(4, TXLSFont{});
    for (TXLSFont& f : fonts_) f.Color = 0x80000008u;  // the window-text colour
    formats_.clear();
    // Keyed by the code in upper case, so codes that differ only in letter case share one number,
    // and a code equal to a built-in one reuses its index.
    std::unordered_map<std::string, int> formatByUpper;
    for (const BuiltInFormat& b : kBuiltInFormats) {
        formats_.push_back({b.index, b.code});
        formatByUpper.emplace(qx::os::upperRus(b.code), b.index);
    }
    // Above the highest built-in index, 44, so the numbers given out below cannot collide with
    // those.
    int nextFormat = 50;

    // The string table: its SST and CONTINUE headers made here, its place in
    // the stream known only when it is written (bucket positions are kept
    // from its start).
    constexpr std::size_t kLimit = 8228;  // one record with its header
    sst_.clear();
    buckets_.clear();
    sstCount_ = 0;
    // Room for the texts as UTF-16 (no more units than UTF-8 bytes) with
    // their headers, so that the table is not moved as it grows.
    std::size_t room = 16;
    for (int i = 0; i < workbook_->SheetCount(); ++i) {
        const TXLSWorksheet& sheet = *workbook_->Sheets(i);
        room += 2 * sheet.TextBytes() + 3 * static_cast<std::size_t>(sheet.RangeCount());
    }
    // Adds 5 bytes per expected CONTINUE: its 4-byte header and the option byte.
    sst_.reserve(room + 5 * (room / 8224 + 1));
    std::size_t recStart = 0;
    u16(sst_, 0x00FC);
    // The length and both counts are placeholders, set at the end of the walk. recLen counts the
    // 4-byte header too, so it starts at 12.
    u16(sst_, 0);
    u32(sst_, 0);
    u32(sst_, 0);
    std::size_t recLen = 12;
    // Closes the open record by writing its length and starts a CONTINUE. The option byte is
    // repeated only when a text is split in the middle of its characters, not when the new record
    // begins with a whole text.
    auto startContinue = [&](bool option) {
        set16(sst_, recStart + 2, static_cast<unsigned>(recLen - 4));
        recStart = sst_.size();
        u16(sst_, kContinue);
        u16(sst_, 0);
        recLen = 4;
        if (option) {
            u8(sst_, 1);
            recLen = 5;
        }
    };
    std::string utf16, shown;

    std::size_t info = 0;
    for (int i = 0; i < workbook_->SheetCount(); ++i) {
        const TXLSWorksheet& sheet = *workbook_->Sheets(i);
        std::vector<LookInfo>& looks = lookInfo_[static_cast<std::size_t>(i)];
        looks.assign(sheet.LookCount(), LookInfo{});
        for (const TXLSRange* range : sheet.RangeList()) {
            const TXLSRange& r = *range;
            // Filled in sheet order and, within a sheet, in RangeList order. writeSheet finds the
            // entry again from the sheet's first index and the range's ListPosition, so both must
            // follow the same order.
            RangeInfo& ri = rangeInfo_[info++];
            if (r.Left < 0 || r.Top < 0) outside(sheet, r.Left, r.Top);
            if (r.IsMerged()) merged_[static_cast<std::size_t>(i)].push_back(&r);
            if (r.Right >= kXLSMaxCols || r.Bottom >= kXLSMaxRows) outside(sheet, r.Right, r.Bottom);

            // A look's font and number format are found or added when the
            // first range of the look comes.
            LookInfo& li = looks[r.LookIndex()];
            // Merged and plain ranges of one look need different cell formats, because the merge
            // flag is part of the format.
            int& xf = li.xf[r.IsMerged() ? 1 : 0];
            // -1 means not met yet and -2 means queued, so each look is queued at most once per
            // kind; buildXFs puts the real index here.
            if (xf == -1) {
                xf = -2;  // its cell format is worked out in this order once the fonts are written
                xfOrder_.push_back({static_cast<std::uint32_t>(i), r.LookIndex(), r.IsMerged()});
            }
            // A negative font marks a look not yet worked out; later ranges of the same look skip
            // the search.
            if (li.font < 0) {
                const TXLSLook& look = r.Look();
                auto it = std::find(fonts_.begin(), fonts_.end(), look.Font);
                if (it == fonts_.end()) {
                    if (qx::os::utf16Length(look.Font.Name) > 255)
                        refuse(sheet, "имя шрифта ячейки " + cellName(r.Left, r.Top) + " длиннее 255 знаков");
                    it = fonts_.insert(fonts_.end(), look.Font);
                }
                // The format has no font index 4, so the font at position 4, the first after the
                // four defaults, becomes 5. A look equal to the defaults matches position 0 and
                // gets index 1, which holds the same font.
                li.font = static_cast<int>(it - fonts_.begin()) + 1;
                if (!look.NumberFormat.empty()) {
                    // For a known code emplace returns the existing entry and nextFormat stays as
                    // it is; the number moves on only when the code is added.
                    auto [at, added] = formatByUpper.emplace(qx::os::upperRus(look.NumberFormat), nextFormat);
                    if (added) {
                        if (qx::os::utf16Length(look.NumberFormat) > 255)
                            refuse(sheet, "формат ячейки " + cellName(r.Left, r.Top) + " длиннее 255 знаков");
                        formats_.push_back({nextFormat++, look.NumberFormat});
                    }
                    li.format = at->second;
                }
            }

            if (!r.IsText()) {
                // A number is written into its cell record directly and takes no place in the
                // string table.
                ri.sst = RangeInfo::kNumber;
                continue;
            }
            std::string_view text = r.Text();
            if (r.ValueKind() != Variant::Kind::Text) {
                // Kept in a string outside the loop, because text is only a view and must not
                // outlive what it points to.
                shown = rangeText(r);
                text = shown;
            }
            // An empty text gets no entry in the table, and putCells then writes the cell as a
            // blank.
            if (text.empty()) continue;
            ri.sst = sstCount_;
            // The 3-byte header of a text must not be split, and at least one unit should follow
            // it, so a record with 4 bytes or fewer left is closed first.
            if (kLimit - recLen <= 4) startContinue(false);
            // The start of every eighth text is noted for the index record written by writeSST.
            // This comes after the record change above, so that the position is where the text
            // really begins.
            if (sstCount_ % 8 == 0)
                buckets_.push_back({sst_.size(), static_cast<std::uint16_t>(sst_.size() - recStart)});
            const std::size_t countAt = sst_.size();
            // The count is filled in below, once the text's length after a possible cut is known.
            u16(sst_, 0);
            u8(sst_, 1);
            recLen += 3;
            // The text goes straight into the table; one that does not fit
            // the rest of the record is taken out again and split.
            const std::size_t textAt = sst_.size();
            qx::os::appendUtf16le(sst_, text);
            std::size_t bytes = sst_.size() - textAt;
            // A cell holds 32767 characters: a longer text keeps its first
            // ones (never half a surrogate pair), and the callers say so.
            if (bytes / 2 > kXLSMaxCellTextLength) {
                bytes = kXLSMaxCellTextLength * 2;
                const unsigned last = static_cast<unsigned char>(sst_[textAt + bytes - 2]) |
                                      static_cast<unsigned>(static_cast<unsigned char>(sst_[textAt + bytes - 1])) << 8;
                // The last kept unit is the first half of a pair whose second half was cut away,
                // so it goes too.
                if (last >= 0xD800 && last <= 0xDBFF) bytes -= 2;
                sst_.resize(textAt + bytes);
                // All cut texts are counted, but only the place of the first is kept for the note
                // to the user.
                if (cutTexts_++ == 0) firstCutText_ = "лист \"" + sheet.Name + "\", ячейка " + cellName(r.Left, r.Top);
            }
            // The count covers the whole text, even when its units continue in further records.
            set16(sst_, countAt, static_cast<unsigned>(bytes / 2));
            if (bytes <= kLimit - recLen) {
                recLen += bytes;
                ++sstCount_;
                continue;
            }
            utf16.assign(sst_, textAt, bytes);
            sst_.resize(textAt);
            for (std::size_t at = 0;;) {
                // Rounded down to an even number so that no UTF-16 unit is split. With recLen at
                // 8203 there are 25 bytes left and 24 are taken; a text of 200 bytes then leaves
                // 176 for the next record.
                const std::size_t take = std::min(utf16.size() - at, kLimit - recLen) & ~std::size_t(1);
                sst_.append(utf16, at, take);
                recLen += take;
                at += take;
                if (at >= utf16.size()) break;
                // Text left over means the record is full but for one byte at most, so the rest
                // goes on in a new CONTINUE with its option byte.
                if (kLimit - recLen <= 4) startContinue(true);
            }
            ++sstCount_;
        }
    }
    // startContinue sets a record's length only when another follows, so the last one is closed
    // here.
    set16(sst_, recStart + 2, static_cast<unsigned>(recLen - 4));
    // Equal texts are not merged: each text range has its own entry, so the total and the number
    // of distinct entries are the same.
    set32(sst_, 4, sstCount_);
    set32(sst_, 8, sstCount_);
}

void TExcelWriter::writeFonts(std::string& s) {
    for (const TXLSFont& f : fonts_) {
        // Fonts ask for their colours before the cell formats do, so they have first claim on the
        // free palette slots.
        const int color = MapColor(f.Color);
        std::string d;
        // The size is stored in twentieths of a point: 10.5 becomes 210.
        u16(d, static_cast<unsigned>(std::lround(f.Size * 20)));
        u16(d, (f.Italic ? 0x0002 : 0) | (f.StrikeOut ? 0x0008 : 0));
        u16(d, static_cast<unsigned>(color));
        u16(d, f.Bold ? 700 : 400);
        u16(d, 0);
        u8(d, f.Underline ? 1 : 0);
        u8(d, f.Pitch);
        u8(d, f.Charset);
        u8(d, 0);
        // A font name has a 1-byte count, a number format below a 2-byte one.
        unicodeText(d, f.Name, true);
        record(s, 0x0031, d);
    }
    for (const FormatEntry& f : formats_) {
        std::string d;
        u16(d, static_cast<unsigned>(f.index));
        unicodeText(d, f.code, false);
        record(s, 0x041E, d);
    }
}

void TExcelWriter::writeSST(std::string& s) {
    if (sstCount_ == 0) return;
    // Bucket positions were counted from the table's start; only here is the table's own place in
    // the stream known.
    const std::size_t base = s.size() - streamBase_;
    s += sst_;
    std::string ext;
    // Texts per bucket; it must agree with the step of eight in collectRanges.
    u16(ext, 8);
    for (const auto& [at, offset] : buckets_) {
        u32(ext, static_cast<std::uint32_t>(base + at));
        u16(ext, offset);
        u16(ext, 0);
    }
    record(s, 0x00FF, ext);
}

void TExcelWriter::buildXFs(std::string& s) {
    // The fifteen style formats.
    for (int i = 0; i < 15; ++i) {
        // These take the XF indexes 0 to 14, which is why the cell formats below are numbered from
        // 15.
        u16(s, 0x00E0);
        u16(s, 20);
        u16(s, i == 0 ? 0 : i <= 2 ? 1 : i <= 4 ? 2 : 0);
        u16(s, 0);
        u16(s, 0xFFF5);
        u8(s, 0x20);
        u8(s, 0);
        u8(s, 0);
        u8(s, i == 0 ? 0x00 : 0xF4);
        u32(s, 0);
        u32(s, 0);
        u16(s, 0x20C0);
    }

    auto colorOf = [&](const TXLSBorder& b) -> std::uint32_t {
        // A border without a line does not call MapColor, so its colour takes up no palette slot.
        // The mask fits the index into its 7-bit field.
        return b.LineStyle == 0 ? 0u : static_cast<std::uint32_t>(MapColor(b.Color)) & 0x7F;
    };
    using Body = std::array<char, 20>;
    struct BodyHash {
        std::size_t operator()(const Body& b) const noexcept {
            return std::hash<std::string_view>()(std::string_view(b.data(), b.size()));
        }
    };
    // The finished 20-byte formats in writing order; the map finds an equal one, so looks that end
    // in the same bytes share an index.
    std::vector<Body> bodies;
    std::unordered_map<Body, int, BodyHash> byBody;
    auto put = [](Body& b, std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The default cell format, XF 15.
    Body body{};
    put(body, 4, 0x0001, 2);
    body[6] = 0x20;
    put(body, 18, 0x20C0, 2);
    // Entered like the others, so bodies[0] is XF 15 and an index is always 15 plus the position
    // in bodies.
    byBody.emplace(body, 15);
    bodies.push_back(body);

    // A range's cell format follows from its look and whether it is merged:
    // worked out for the first range of each, in the order of the ranges.
    for (const XFNeed& need : xfOrder_) {
        const TXLSWorksheet& sheet = *workbook_->Sheets(static_cast<int>(need.sheet));
        LookInfo& li = lookInfo_[need.sheet][need.look];
        int& xf = li.xf[need.merged ? 1 : 0];
        const TXLSLook& look = sheet.Looks(need.look);
        // The buffer is reused between looks. The writes from here to offset 18 set all twenty
        // bytes, so nothing remains of the look before.
        put(body, 0, static_cast<unsigned>(li.font), 2);
        put(body, 2, static_cast<unsigned>(li.format), 2);
        put(body, 4, 0x0001, 2);
        // Horizontal alignment in bits 0 to 2, wrapping in bit 3, vertical alignment from bit 4:
        // values 2, wrapped and 1 give 2 + 8 + 16 = 26.
        body[6] = static_cast<char>((look.HAlign & 0x07) | (look.WrapText ? 0x08 : 0) | ((look.VAlign & 0x07) << 4));
        body[7] = static_cast<char>(look.Rotation);
        body[8] = static_cast<char>(need.merged ? 0x20 : 0);
        body[9] = 0x7C;
        const TXLSBorder& left = look.Borders.Items(bLeft);
        const TXLSBorder& right = look.Borders.Items(bRight);
        const TXLSBorder& top = look.Borders.Items(bTop);
        const TXLSBorder& bottom = look.Borders.Items(bBottom);
        const TXLSBorder& down = look.Borders.Items(bDiagonalDown);
        const TXLSBorder& up = look.Borders.Items(bDiagonalUp);
        // Four line styles of 4 bits each fill the low half; the left colour follows from bit 16,
        // the right one from bit 23, and the top two bits switch the diagonals on.
        std::uint32_t b1 = (left.LineStyle & 0x0Fu) | (right.LineStyle & 0x0Fu) << 4 | (top.LineStyle & 0x0Fu) << 8 |
                           (bottom.LineStyle & 0x0Fu) << 12;
        b1 |= colorOf(left) << 16;
        b1 |= colorOf(right) << 23;
        if (down.LineStyle) b1 |= 1u << 30;
        if (up.LineStyle) b1 |= 1u << 31;
        std::uint32_t b2 = colorOf(top) | colorOf(bottom) << 7;
        // There is room for one diagonal style and colour, so when both diagonals are drawn the
        // upward one decides for both.
        const TXLSBorder* diagonal = up.LineStyle ? &up : down.LineStyle ? &down : nullptr;
        if (diagonal) b2 |= colorOf(*diagonal) << 14 | (diagonal->LineStyle & 0x0Fu) << 21;
        // A pattern number that is not negative is taken as it is; otherwise the number is derived
        // from Pattern.
        const std::int32_t fill = look.FillPatternValue >= 0 ? look.FillPatternValue : XLSPatternValue(look.Pattern);
        b2 |= (static_cast<std::uint32_t>(fill) & 0x3F) << 26;
        put(body, 10, b1, 4);
        put(body, 14, b2, 4);
        put(body, 18, (static_cast<unsigned>(MapColor(look.PatternColor)) & 0x7F) | 0x2000, 2);
        // The size is taken before the new body is added, so it gives the next free index: 16 for
        // the first one.
        auto [it, added] = byBody.emplace(body, static_cast<int>(15 + bodies.size()));
        if (added) bodies.push_back(body);
        // Replaces the -2 left by collectRanges; writeSheet reads the index from here.
        xf = it->second;
    }
    // Written in numbering order right after the style formats; any other order would attach cells
    // to the wrong formats.
    for (const Body& b : bodies) {
        u16(s, 0x00E0);
        u16(s, 20);
        s.append(b.data(), b.size());
    }
}

void TExcelWriter::writeGlobals(std::string& s) {
    // BOF of the workbook globals.
    u16(s, 0x0809);
    u16(s, 16);
    u16(s, 0x0600);
    u16(s, 0x0005);
    u16(s, 3515);
    u16(s, 1996);
    u32(s, 0);
    u32(s, 0x0600);
    record16(s, 0x00E1, 1252);  // INTERFACEHDR
    record16(s, 0x00C1, 0);     // MMS
    record(s, 0x00E2, {});      // INTERFACEEND
    {
        // WRITEACCESS: the author as a text with its count, padded with blanks.
        std::string d;
        const std::u16string title = qx::os::utf8ToUtf16(workbook_->Title);
        const std::size_t n = std::min<std::size_t>(title.size(), 54);
        u16(d, static_cast<unsigned>(n));
        u8(d, 1);
        for (std::size_t i = 0; i < n; ++i) u16(d, title[i]);
        // The count and option byte take 3 bytes and the text at most 108, so this only pads and
        // never cuts.
        d.resize(112, ' ');
        record(s, 0x005C, d);
    }
    record16(s, 0x0042, 1252);  // CODEPAGE
    record16(s, 0x0161, 0);     // DSF
    record(s, 0x01C0, {});      // EXCEL9FILE
    {
        std::string d;
        for (int i = 0; i < workbook_->SheetCount(); ++i) u16(d, static_cast<unsigned>(i));
        record(s, 0x013D, d);  // TABID
    }
    record16(s, 0x009C, 14);  // FNGROUPCOUNT
    record16(s, 0x0019, 0);   // WINDOWPROTECT
    record16(s, 0x0012, 0);   // PROTECT
    record16(s, 0x0013, 0);   // PASSWORD
    record16(s, 0x01AF, 0);   // PROT4REV
    record16(s, 0x01BC, 0);   // PROT4REVPASS
    u16(s, 0x003D);           // WINDOW1
    u16(s, 18);
    u16(s, 360);
    u16(s, 30);
    u16(s, 7454);
    u16(s, 6240);
    u16(s, 0x0038);
    u16(s, 0);
    u16(s, 0);
    u16(s, 1);
    u16(s, 600);
    record16(s, 0x0040, 0);  // BACKUP
    record16(s, 0x008D, 0);  // HIDEOBJ
    record16(s, 0x0022, 0);  // DATEMODE: 1900
    record16(s, 0x000E, 1);  // PRECISION
    record16(s, 0x01B7, 0);  // REFRESHALL
    record16(s, 0x00DA, 0);  // BOOKBOOL

    // The fonts and cell formats map the colours they need, so both have to be written before the
    // palette test below.
    writeFonts(s);
    buildXFs(s);

    // Without a replaced slot the default palette still holds and the record is left out.
    if (paletteChanged_) {
        u16(s, 0x0092);
        // 2 bytes for the count and 56 colours of 4 bytes.
        u16(s, 226);
        u16(s, 56);
        for (XLSColor c : palette_) u32(s, c & 0x00FFFFFFu);
    }
    // The built-in styles: XF index with bit 15, style number, level.
    static constexpr unsigned kStyles[6][2] = {{16, 4}, {17, 7}, {0, 0}, {18, 5}, {19, 3}, {20, 6}};
    for (const auto& st : kStyles) {
        u16(s, 0x0293);
        u16(s, 4);
        u16(s, 0x8000 | st[0]);
        u8(s, st[1]);
        u8(s, 0xFF);
    }
    record16(s, 0x0160, 0);  // USESELFS

    for (int i = 0; i < workbook_->SheetCount(); ++i) {
        const TXLSWorksheet& sheet = *workbook_->Sheets(i);
        // The sheet's position field comes directly after the 4-byte record header; WorkbookStream
        // puts the real value there.
        sheetDirectory_[static_cast<std::size_t>(i)] = s.size() + 4;
        std::string d;
        // Placeholder for the position of the sheet's BOF, not known until the sheet is written.
        u32(d, 0);
        u8(d, sheet.Visible ? 0 : 1);
        u8(d, 0);
        unicodeText(d, sheet.Name, true);
        record(s, 0x0085, d);
    }
    u16(s, 0x008C);  // COUNTRY
    u16(s, 4);
    u16(s, 7);
    u16(s, 7);

    // The bucket positions depend on the bytes written so far, so nothing may be inserted before
    // the table afterwards.
    writeSST(s);
    record(s, 0x000A, {});  // EOF
}

// ------------------------------------------------------------------ sheets

namespace {

// Writes little-endian fields into room made beforehand.
struct Put {
    // The next byte to write. Nothing checks the room, and the pointer goes stale when the string
    // it points into grows.
    char* p;
    void u16(unsigned v) {
        p[0] = static_cast<char>(v & 0xFF);
        p[1] = static_cast<char>((v >> 8) & 0xFF);
        p += 2;
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f64(double v) {
        std::memcpy(p, &v, 8);
        p += 8;
    }
};

// Where a range's blank cells start in a row: after its value cell, which
// is on its top row.
int firstBlank(const TXLSRange& range, bool hasValue, int row) {
    // For a range over columns 1 to 3 with a value, blanks start at column 2 on the top row and at
    // column 1 on the rows below.
    return row == range.Top && hasValue ? range.Left + 1 : range.Left;
}

} // namespace

std::size_t TExcelWriter::maxCellBytes(const TXLSRange& range) {
    // A NUMBER and a MULBLANK of the columns after it.
    return 18 + 10 + 2 * static_cast<std::size_t>(range.Right - range.Left + 1);
}

char* TExcelWriter::putCells(char* at, const TXLSRange& range, const RangeInfo& info, unsigned xf, int row) {
    Put out{at};
    // The value belongs to the top left cell only; the further rows of the range get blanks.
    if (row == range.Top) {
        if (info.sst == RangeInfo::kNumber) {
            out.u16(0x0203);  // NUMBER
            out.u16(14);
            out.u16(static_cast<unsigned>(row));
            out.u16(static_cast<unsigned>(range.Left));
            out.u16(xf);
            out.f64(range.Number());
        } else if (info.isText()) {
            out.u16(0x00FD);  // LABELSST
            out.u16(10);
            out.u16(static_cast<unsigned>(row));
            out.u16(static_cast<unsigned>(range.Left));
            out.u16(xf);
            out.u32(info.sst);
        }
        // An empty text is a blank cell, written with the others below.
    }
    const int c = firstBlank(range, info.sst != RangeInfo::kBlank, row);
    // Two or more blanks share one MULBLANK and a single one becomes a BLANK. When the value fills
    // a one-column range, c is past Right and neither is written.
    if (c < range.Right) {
        out.u16(0x00BE);  // MULBLANK
        // Row, first and last column take 6 bytes, and each cell 2 more for its format.
        out.u16(static_cast<unsigned>(6 + 2 * (range.Right - c + 1)));
        out.u16(static_cast<unsigned>(row));
        out.u16(static_cast<unsigned>(c));
        for (int k = c; k <= range.Right; ++k) out.u16(xf);
        out.u16(static_cast<unsigned>(range.Right));
    } else if (c == range.Right) {
        out.u16(0x0201);  // BLANK
        out.u16(6);
        out.u16(static_cast<unsigned>(row));
        out.u16(static_cast<unsigned>(c));
        out.u16(xf);
    }
    // The end of what was written, where the next range of the row goes on.
    return out.p;
}

void TExcelWriter::writeSheet(std::string& s, const TXLSWorksheet& sheet, std::size_t firstInfo) {
    const TXLSPageSetup& page = sheet.PageSetup;
    // The format indexes in here are set by buildXFs, so the globals have to be written before any
    // sheet.
    const std::vector<LookInfo>& looks = lookInfo_[static_cast<std::size_t>(sheet.Index())];
    u16(s, 0x0809);  // BOF of a worksheet
    u16(s, 16);
    u16(s, 0x0600);
    u16(s, 0x0010);
    u16(s, 3515);
    u16(s, 1996);
    u32(s, 0);
    u32(s, 0);

    const bool hasRows = sheet.FirstRow >= 0 && sheet.LastRow >= 0;
    // Rows are grouped by 32, rounding up: 33 rows make two blocks.
    const int blocks = hasRows ? (sheet.LastRow - sheet.FirstRow + 1 + 31) / 32 : 0;
    // Kept so that each block's DBCELL position can be patched in; those fields start 20 bytes on,
    // after the 4-byte header and 16 fixed bytes.
    const std::size_t indexAt = s.size();
    u16(s, 0x020B);  // INDEX, its DBCELL positions filled in below
    u16(s, static_cast<unsigned>(16 + 4 * blocks));
    u32(s, 0);
    u32(s, hasRows ? static_cast<std::uint32_t>(sheet.FirstRow) : 0);
    // One past the last row, as in DIMENSIONS below.
    u32(s, hasRows ? static_cast<std::uint32_t>(sheet.LastRow + 1) : 0);
    u32(s, 0);
    for (int b = 0; b < blocks; ++b) u32(s, 0);

    record16(s, 0x000D, 1);    // CALCMODE
    record16(s, 0x000C, 100);  // CALCCOUNT
    record16(s, 0x000F, 1);    // REFMODE
    record16(s, 0x0011, 0);    // ITERATION
    u16(s, 0x0010);            // DELTA
    u16(s, 8);
    f64(s, 0.001);
    record16(s, 0x005F, 1);                              // SAVERECALC
    record16(s, 0x002A, page.PrintHeadings ? 1 : 0);     // PRINTHEADERS
    record16(s, 0x002B, page.PrintGridLines ? 1 : 0);    // PRINTGRIDLINES
    record16(s, 0x0082, 1);                              // GRIDSET
    int rowLevels = 0, colLevels = 0;
    for (int k = 0; k < sheet.RowCount(); ++k) rowLevels = std::max(rowLevels, sheet.Rows(k)->OutlineLevel);
    for (int k = 0; k < sheet.ColCount(); ++k) colLevels = std::max(colLevels, sheet.Cols(k)->OutlineLevel);
    // Room grows with the deepest level: 17 for one level, 29 for two, and nothing without an
    // outline. The level fields hold the depth plus one.
    auto gutter = [](int levels) { return levels ? 17 + 12 * (levels - 1) : 0; };
    u16(s, 0x0080);  // GUTS: the outline's room and levels
    u16(s, 8);
    u16(s, static_cast<unsigned>(gutter(rowLevels)));
    u16(s, static_cast<unsigned>(gutter(colLevels)));
    u16(s, static_cast<unsigned>(rowLevels ? rowLevels + 1 : 0));
    u16(s, static_cast<unsigned>(colLevels ? colLevels + 1 : 0));
    u16(s, 0x0225);  // DEFAULTROWHEIGHT
    u16(s, 4);
    u16(s, 0);
    u16(s, 255);
    record16(s, 0x0081, 0x04C1);  // WSBOOL
    for (const auto& [id, breaks, isRow] : {std::tuple{0x001Bu, &sheet.RowBreaks, true}, std::tuple{0x001Au, &sheet.ColBreaks, false}}) {
        if (breaks->empty()) continue;
        std::string d;
        u16(d, static_cast<unsigned>(breaks->size()));
        for (int at : *breaks) {
            u16(d, static_cast<unsigned>(at));
            u16(d, 0);
            // A row break extends over columns 0 to 255, a column break over rows 0 to 65535.
            u16(d, isRow ? 255 : 65535);
        }
        record(s, id, d);  // HORIZONTALPAGEBREAKS, VERTICALPAGEBREAKS
    }

    const std::string header = headerText(page.HeaderLeft, page.HeaderCenter, page.HeaderRight);
    const std::string footer = headerText(page.FooterLeft, page.FooterCenter, page.FooterRight);
    for (auto [id, text] : {std::pair{0x0014u, &header}, std::pair{0x0015u, &footer}}) {
        // Neither record is written for an empty header or footer.
        if (text->empty()) continue;
        std::string d;
        unicodeText(d, *text, false);
        record(s, id, d);
    }
    record16(s, 0x0083, page.CenterHorizontally ? 1 : 0);  // HCENTER
    record16(s, 0x0084, page.CenterVertically ? 1 : 0);    // VCENTER
    for (auto [id, inches] : {std::pair{0x0026u, page.LeftMargin}, std::pair{0x0027u, page.RightMargin},
                              std::pair{0x0028u, page.TopMargin}, std::pair{0x0029u, page.BottomMargin}}) {
        u16(s, id);
        u16(s, 8);
        f64(s, inches);
    }
    u16(s, 0x00A1);  // SETUP
    u16(s, 34);
    u16(s, page.PaperSize);
    u16(s, static_cast<unsigned>(page.Zoom));
    u16(s, static_cast<unsigned>(page.FirstPageNumber));
    u16(s, static_cast<unsigned>(page.FitToPagesWide));
    u16(s, static_cast<unsigned>(page.FitToPagesTall));
    // The portrait flag is set when Orientation is 0, and the last flag makes the given first page
    // number count when it is not 1.
    u16(s, (page.PageOrder == 1 ? 0x0001 : 0) | (page.Orientation == 0 ? 0x0002 : 0) | (page.BlackAndWhite ? 0x0008 : 0) |
               (page.Draft ? 0x0010 : 0) | (page.PrintNotes ? 0x0020 : 0) | (page.FirstPageNumber != 1 ? 0x0080 : 0));
    u16(s, 0);
    u16(s, 0);
    f64(s, page.HeaderMargin);
    f64(s, page.FooterMargin);
    u16(s, static_cast<unsigned>(page.Copies));
    if (sheet.Protected) {
        record16(s, 0x0012, 1);  // PROTECT
        record16(s, 0x0013, sheet.PasswordHash);  // PASSWORD
    }
    record16(s, 0x0055, 8);  // DEFCOLWIDTH
    for (int k = 0; k < sheet.ColCount(); ++k) {
        const TXLSCol& col = *sheet.Cols(k);
        u16(s, 0x007D);  // COLINFO
        u16(s, 12);
        // First and last column of the record are the same, so each column object gets its own
        // record.
        u16(s, static_cast<unsigned>(col.Index));
        u16(s, static_cast<unsigned>(col.Index));
        u16(s, static_cast<unsigned>(col.Width));
        u16(s, 0);
        // The outline level has 3 bits, from bit 8: level 2 gives 0x0200.
        u16(s, static_cast<unsigned>((col.OutlineLevel & 7) << 8));
        u16(s, 0);
    }
    u16(s, 0x0200);  // DIMENSIONS
    u16(s, 14);
    if (sheet.FirstRow >= 0 && sheet.LastRow >= 0 && sheet.FirstCol >= 0 && sheet.LastCol >= 0) {
        u32(s, static_cast<std::uint32_t>(sheet.FirstRow));
        u32(s, static_cast<std::uint32_t>(sheet.LastRow + 1));
        u16(s, static_cast<unsigned>(sheet.FirstCol));
        u16(s, static_cast<unsigned>(sheet.LastCol + 1));
        u16(s, 0);
    } else {
        // A sheet with no extent gets the same 14 bytes, all zero.
        s.append(14, '\0');
    }

    if (hasRows) {
        // A block's ROW records come first, their room made when the block
        // starts; its cells follow them as each row is written.
        std::vector<std::size_t> firstCell;  // per row of the block, from the first cell
        std::size_t blockStart = 0, cellsAt = 0;
        int block = 0;
        // Rows without ranges inside the span are walked too, since every row needs its ROW record
        // and its place in the block.
        for (int r = sheet.FirstRow; r <= sheet.LastRow; ++r) {
            const auto& ranges = sheet.RangesInRow(r);
            const int inBlock = (r - sheet.FirstRow) % 32;
            if (inBlock == 0) {
                blockStart = s.size();
                // 20 bytes for each ROW record, header included. The last block may be shorter: 40
                // rows reserve 640 bytes and then 160.
                s.resize(s.size() + 20 * static_cast<std::size_t>(std::min(32, sheet.LastRow - r + 1)));
                cellsAt = s.size();
            }
            const TXLSRow* rowObject = sheet.FindRow(r);
            // Taken anew for each row, because the string may have moved while the cells of the
            // row before were added. It must be used up before the resize below.
            Put put{s.data() + blockStart + 20 * static_cast<std::size_t>(inBlock)};  // ROW
            put.u16(0x0208);
            put.u16(16);
            put.u16(static_cast<unsigned>(r));
            // The first and last column come from the ends of the list, which therefore has to run
            // from left to right.
            put.u16(ranges.empty() ? 0 : static_cast<unsigned>(ranges.front()->Left));
            put.u16(ranges.empty() ? 0 : static_cast<unsigned>(ranges.back()->Right + 1));
            const bool custom = rowObject && rowObject->CustomHeight;
            // A custom height is stored in twentieths: 15 becomes 300.
            put.u16(custom ? static_cast<unsigned>(rowObject->Height * 20) : 255);
            put.u16(0);
            put.u16(0);
            put.u32((custom ? 0x00000040u : 0u) | (rowObject ? static_cast<std::uint32_t>(rowObject->OutlineLevel & 7) : 0u));
            // Where this row's cells will start, counted from the end of the block's ROW records;
            // an empty row gets the same offset as the row after it.
            firstCell.push_back(s.size() - cellsAt);
            // Room for the most a range's records take, given back after.
            std::size_t room = 0;
            for (const TXLSRange* range : ranges) room += maxCellBytes(*range);
            const std::size_t at = s.size();
            s.resize(at + room);
            // Taken after the resize, which may move the string; putCells then writes through it
            // without checks.
            char* p = s.data() + at;
            // The range's value comes from its entry in rangeInfo_ and its format from its look,
            // with separate formats for merged and plain ranges.
            for (const TXLSRange* range : ranges)
                p = putCells(p, *range, rangeInfo_[firstInfo + range->ListPosition()],
                             static_cast<unsigned>(looks[range->LookIndex()].xf[range->IsMerged() ? 1 : 0]), r);
            s.resize(static_cast<std::size_t>(p - s.data()));
            // A block closes after 32 rows or at the last row, whichever comes first.
            if (inBlock == 31 || r == sheet.LastRow) {
                const std::size_t dbcell = s.size();
                // Fills this block's slot in INDEX with the position counted from the start of the
                // stream.
                set32(s, indexAt + 20 + 4 * static_cast<std::size_t>(block),
                      static_cast<std::uint32_t>(dbcell - streamBase_));
                u16(s, 0x00D7);  // DBCELL
                // One 2-byte offset per row. With two rows, the first holding one 18-byte number,
                // cellsAt is 40 past blockStart, so the offsets are 40 - 20 = 20 and then 18.
                u16(s, static_cast<unsigned>(4 + 2 * firstCell.size()));
                u32(s, static_cast<std::uint32_t>(dbcell - blockStart));
                // From the end of the first ROW to the first cell, then from
                // each row's first cell to the next one's.
                for (std::size_t i = 0; i < firstCell.size(); ++i)
                    u16(s, static_cast<unsigned>(i == 0 ? cellsAt + firstCell[0] - (blockStart + 20)
                                                        : firstCell[i] - firstCell[i - 1]));
                // The offsets are per block, and a leftover one would shift all those of the next
                // block.
                firstCell.clear();
                ++block;
            }
        }
    }

    const bool frozen = sheet.FrozenRows > 0 || sheet.FrozenCols > 0;
    u16(s, 0x023E);  // WINDOW2
    u16(s, 18);
    // The grid line bit is cleared when the sheet hides its grid, and the freezing bits are added
    // only when rows or columns are frozen.
    u16(s, ((sheet.Index() == 0 ? 0x06B6 : 0x04B6) & (sheet.ShowGridLines ? 0xFFFF : ~0x0002u)) | (frozen ? 0x0108 : 0));
    u16(s, 0);
    u16(s, 0);
    u16(s, 64);
    u16(s, 0);
    u16(s, 0);
    u16(s, 0);
    u32(s, 0);
    // The pane the cursor is in: 3 top left, 2 bottom left, 1 top right, 0 bottom right.
    unsigned pane = 3;
    if (frozen) {
        // The cursor goes to the part that scrolls: bottom right when both are frozen, bottom left
        // for rows only, top right for columns only.
        pane = sheet.FrozenRows > 0 && sheet.FrozenCols > 0 ? 0 : sheet.FrozenRows > 0 ? 2 : 1;
        u16(s, 0x0041);  // PANE
        u16(s, 10);
        u16(s, static_cast<unsigned>(sheet.FrozenCols));
        u16(s, static_cast<unsigned>(sheet.FrozenRows));
        // The frozen area starts at row and column 0, so the counts are also the first row and
        // column shown in the scrolling part.
        u16(s, static_cast<unsigned>(sheet.FrozenRows));
        u16(s, static_cast<unsigned>(sheet.FrozenCols));
        u16(s, pane);
    }
    u16(s, 0x001D);  // SELECTION
    u16(s, 15);
    // Must name the same pane as the PANE record, or the top left one when nothing is frozen.
    u8(s, pane);
    u16(s, 0);
    u16(s, 0);
    u16(s, 0);
    u16(s, 1);
    u16(s, 0);
    u16(s, 0);
    u8(s, 0);
    u8(s, 0);

    // The merged ranges, at most 1026 to a record.
    const std::vector<const TXLSRange*>& merged = merged_[static_cast<std::size_t>(sheet.Index())];
    // A full record has 2 + 8 * 1026 = 8210 bytes and so stays within the 8224 of one record. 2000
    // merged ranges give records of 1026 and 974.
    for (std::size_t at = 0; at < merged.size(); at += 1026) {
        const std::size_t n = std::min<std::size_t>(1026, merged.size() - at);
        u16(s, 0x00E5);
        u16(s, static_cast<unsigned>(2 + 8 * n));
        u16(s, static_cast<unsigned>(n));
        for (std::size_t i = at; i < at + n; ++i) {
            u16(s, static_cast<unsigned>(merged[i]->Top));
            u16(s, static_cast<unsigned>(merged[i]->Bottom));
            u16(s, static_cast<unsigned>(merged[i]->Left));
            u16(s, static_cast<unsigned>(merged[i]->Right));
        }
    }
    record(s, 0x000A, {});  // EOF
}

// ------------------------------------------------------------------ saving

std::string TExcelWriter::WorkbookStream(const TXLSWorkbook& workbook) {
    // Comes first, so a refused book leaves the results of the previous save untouched.
    checkSheets(workbook);
    // These two are not cleared at the end, since callers read them after the save.
    cutTexts_ = 0;
    firstCutText_.clear();
    workbook_ = &workbook;
    resetPalette();
    std::size_t ranges = 0;
    std::size_t cells = 0;
    for (int i = 0; i < workbook.SheetCount(); ++i) {
        ranges += static_cast<std::size_t>(workbook.Sheets(i)->RangeCount());
        const TXLSWorksheet& sh = *workbook.Sheets(i);
        // The estimate for the ROW records, 20 bytes each.
        if (sh.FirstRow >= 0) cells += static_cast<std::size_t>(sh.LastRow - sh.FirstRow + 1) * 20;
    }
    // One entry for each range of the book; collectRanges and writeSheet index into it without a
    // check.
    rangeInfo_.assign(ranges, RangeInfo{});
    sheetBof_.assign(static_cast<std::size_t>(workbook.SheetCount()), 0);
    sheetDirectory_.assign(static_cast<std::size_t>(workbook.SheetCount()), 0);

    merged_.assign(static_cast<std::size_t>(workbook.SheetCount()), {});
    xfOrder_.clear();
    lookInfo_.assign(static_cast<std::size_t>(workbook.SheetCount()), {});
    // Needs the per-sheet vectors above at full size, and must precede the globals, which write
    // the tables it gathers.
    collectRanges();
    std::string s;
    // An estimate to save copying; the string still grows when it is too low.
    s.reserve(4096 + sst_.size() + ranges * 30 + cells);
    streamBase_ = s.size();
    writeGlobals(s);
    std::size_t firstInfo = 0;
    for (int i = 0; i < workbook.SheetCount(); ++i) {
        sheetBof_[static_cast<std::size_t>(i)] = s.size();
        writeSheet(s, *workbook.Sheets(i), firstInfo);
        // Moves past this sheet's ranges, so the next sheet reads its own part of rangeInfo_.
        firstInfo += static_cast<std::size_t>(workbook.Sheets(i)->RangeCount());
    }
    // All sheets are in place now, so their positions go into the fields the globals left at zero.
    for (std::size_t i = 0; i < sheetBof_.size(); ++i)
        set32(s, sheetDirectory_[i], static_cast<std::uint32_t>(sheetBof_[i] - streamBase_));

    // Drops what belonged to this workbook. An exception skips this part, but the next call sets
    // these members anew before it uses them.
    usedColors_.clear();
    rangeInfo_.clear();
    lookInfo_.clear();
    xfOrder_.clear();
    merged_.clear();
    sst_.clear();
    sheetBof_.clear();
    sheetDirectory_.clear();
    workbook_ = nullptr;
    return s;
}

void TExcelWriter::Save(const TXLSWorkbook& workbook, const std::string& fileName) {
    // The whole stream is built before the file is opened, so a workbook that breaks a limit fails
    // before the file is touched.
    const std::string stream = WorkbookStream(workbook);
    qx::os::ReplacingFile file(fileName);
    if (file.failed()) throw ExcelWriteError("StgCreateDocFile error " + std::to_string(errno));
    WriteCompoundFile("Workbook", stream, [&](const char* data, std::size_t size) {
        if (!WriteBytes(file, data, size)) {
            // Saved at once, because building the message could change errno.
            const int code = errno;
            throw ExcelWriteError("CreateStream error " + std::to_string(code));
        }
    });
    try {
        file.commit();
    } catch (const std::runtime_error& e) {
        // A failed commit is passed on as ExcelWriteError, the same type as the write errors
        // above.
        throw ExcelWriteError(e.what());
    }
}

std::string XLSCutTextsNote(const TExcelWriter& writer) {
    // Meaningful after a save that cut something; otherwise the count reads 0 and the place is
    // empty.
    return "тексты длиннее " + std::to_string(kXLSMaxCellTextLength) + " знаков обрезаны до " +
           std::to_string(kXLSMaxCellTextLength) + " (ячеек: " + std::to_string(writer.CutTexts()) + ", первая: " +
           writer.FirstCutText() + ")";
}

} // namespace qx::xls
