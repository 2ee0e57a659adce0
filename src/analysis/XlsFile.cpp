/*
 * Reads the bytes of an Excel 97-2003 file into a Workbook and writes a Workbook back in that
 * format. Reading takes the "Workbook" stream from the container, gathers the shared tables
 * (strings, fonts, cell formats, sheet places) into Globals, checks that no sheet starts inside
 * another's records, and then walks the sheets' records, which point into those tables by index.
 * One ReadBudget runs through all sheets, so its limits hold for the file as a whole. The record
 * helpers throw BadRecord without a file name, and ReadXlsBytes turns that into a
 * WorkbookFileError with one. Writing fills a TXLSWorkbook in memory, saves it and logs what had
 * to be left out.
 */
#include "analysis/XlsFile.h"

#include "analysis/xls/CompoundFile.h"
#include "analysis/xls/ExcelWriter.h"
#include "core/data/AppHooks.h"
#include "platform/os/Utf16.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qx::analysis {

namespace fs = std::filesystem;

namespace {

// Being noreturn, it may stand as the last statement of a function that has a result, as in the
// catch blocks of ReadXlsBytes.
[[noreturn]] void refuse(const std::string& name, const std::string& why) {
    throw WorkbookFileError("Файл " + name + ": " + why);
}

// Low byte first: the bytes 34 12 give 0x1234. The casts keep bytes from 0x80 up from being
// sign-extended. Nothing is checked here, so a caller has to compare the size before it reads.
unsigned get16(std::string_view s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
std::uint32_t get32(std::string_view s, std::size_t at) { return get16(s, at) | get16(s, at + 2) << 16; }
// Puts the bits together from the highest byte down, so the result does not depend on the byte
// order of the machine; memcpy then takes the same bits over as a double.
double getDouble(std::string_view s, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    double v;
    static_assert(sizeof v == sizeof bits);
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A damaged record: the reason, for the caller to name the file.
struct BadRecord {
    std::string why;
};

struct Record {
    unsigned id = 0;
    // A view into the stream, not a copy: the stream's string must outlive the record.
    // ReadXlsBytes holds it until the last sheet is read.
    std::string_view data;
};

// The records of a stream from a position on.
class Records {
public:
    Records(std::string_view stream, std::size_t at) : s_(stream), at_(at) {}
    // A record is a 2-byte id, a 2-byte length and that many bytes. Fewer than four bytes left
    // count as the end and give false; a header whose data would run past the end throws. Whether
    // an end without an EOF record is an error is left to the caller.
    bool next(Record& r) {
        if (at_ + 4 > s_.size()) return false;
        r.id = get16(s_, at_);
        const unsigned len = get16(s_, at_ + 2);
        if (at_ + 4 + len > s_.size()) throw BadRecord{"запись за концом файла (файл обрезан)"};
        r.data = s_.substr(at_ + 4, len);
        at_ += 4 + len;
        return true;
    }
    // The record that would come next, without taking it.
    bool peek(Record& r) const {
        // The copy is just a view and an offset, so it costs little, and this object's position
        // stays where it was. A cut-off record throws here as it does in next().
        Records copy = *this;
        return copy.next(r);
    }

private:
    std::string_view s_;
    std::size_t at_;
};

// The bytes of a record and its CONTINUE records, read across their seams.
class Pieces {
public:
    void add(std::string_view part) { parts_.push_back(part); }
    std::size_t total() const {
        std::size_t n = 0;
        for (auto p : parts_) n += p.size();
        return n;
    }
    unsigned byte() {
        settle();
        return static_cast<unsigned char>(parts_[part_][off_++]);
    }
    unsigned u16() { return byte() | byte() << 8; }
    std::uint32_t u32() { return u16() | static_cast<std::uint32_t>(u16()) << 16; }
    // Goes part by part, so what is skipped may lie across several records; unlike characters,
    // these bytes have no option byte at a seam. With n = 0 it must not call settle(), which would
    // throw after the last string of the table, where no byte is left.
    void skip(std::size_t n) {
        while (n > 0) {
            settle();
            const std::size_t take = std::min(n, parts_[part_].size() - off_);
            off_ += take;
            n -= take;
        }
    }
    // `count` characters; where they go on in the next record, that record
    // starts with an option byte of its own.
    std::u16string chars(std::size_t count, bool wide) {
        std::u16string out;
        out.reserve(std::min<std::size_t>(count, 65535));
        while (out.size() < count) {
            // The characters reached the end of a record before the count was full. The low bit of
            // the next record's first byte sets the width anew, so a text may begin with one byte
            // a character and go on with two: of 5 characters, 3 narrow ones may end one record
            // and 2 wide ones follow the option byte in the next. A text that ends right at the
            // seam leaves the loop first, so no option byte is taken from the following string.
            if (off_ >= current().size()) {
                nextPart();
                wide = (byte() & 1) != 0;
                continue;
            }
            if (wide) {
                // A wide character has to lie whole within one record; a single byte left over
                // means damage.
                if (off_ + 1 >= current().size()) throw BadRecord{"строка разорвана посреди знака"};
                out.push_back(static_cast<char16_t>(get16(current(), off_)));
                off_ += 2;
            } else {
                // A narrow character is the low byte of a UTF-16 unit whose high byte is zero, so
                // it covers U+0000 to U+00FF and needs no code page.
                out.push_back(static_cast<char16_t>(static_cast<unsigned char>(current()[off_])));
                ++off_;
            }
        }
        return out;
    }

private:
    // Empty when there is no part at all, so that chars() goes to nextPart() and gets its
    // exception instead of an index out of range.
    std::string_view current() const { return part_ < parts_.size() ? parts_[part_] : std::string_view(); }
    void nextPart() {
        if (part_ + 1 >= parts_.size()) throw BadRecord{"строка длиннее своей записи"};
        ++part_;
        off_ = 0;
    }
    // Moves to a part that still has an unread byte, passing over empty records. Whoever reads
    // parts_[part_] directly has to call it first.
    void settle() {
        while (part_ < parts_.size() && off_ >= parts_[part_].size()) nextPart();
        // Reached when no part was ever added; running out of parts already throws in nextPart().
        if (part_ >= parts_.size()) throw BadRecord{"строка длиннее своей записи"};
    }

    std::vector<std::string_view> parts_;
    std::size_t part_ = 0, off_ = 0;
};

// A text with its count (of 1 or 2 bytes), option byte and characters,
// with the rich-text runs and phonetic data after it skipped.
std::string unicodeString(Pieces& p, bool byteCount) {
    // The count is in UTF-16 units, not bytes. The two optional sizes stand before the characters,
    // while the data they measure stands after them, so the order of reading here is the order in
    // the file.
    const std::size_t count = byteCount ? p.byte() : p.u16();
    const unsigned options = p.byte();
    std::size_t runs = 0, ext = 0;
    if (options & 0x08) runs = p.u16();
    if (options & 0x04) ext = p.u32();
    std::string text = qx::os::utf16ToUtf8(p.chars(count, (options & 1) != 0));
    // Each run takes 4 bytes, so 2 runs mean 8 bytes to pass. Strings of the table lie back to
    // back: without these two skips the next one would be read from the middle of this one's
    // formatting.
    p.skip(runs * 4);
    p.skip(ext);
    return text;
}

std::string recordString(std::string_view data, std::size_t at, bool byteCount) {
    // Past the end, substr would throw std::out_of_range instead of BadRecord. A position exactly
    // at the end passes and fails at the first byte read.
    if (at > data.size()) throw BadRecord{"строка длиннее своей записи"};
    Pieces p;
    p.add(data.substr(at));
    return unicodeString(p, byteCount);
}

// These format numbers mean dates and times by themselves, so a file need not hold a FORMAT record
// for them.
bool isBuiltInDateFormat(unsigned id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

// An RK packs a number into 4 bytes. Bit 1 set: the upper 30 bits are a whole number; clear: they
// are the top bits of a double whose other bits are zero. Bit 0 set: the result is divided by 100.
// So 0xC0E7 is 12345 / 100 = 123.45, and 0x3FF00000 is 1.0.
double rkValue(std::uint32_t rk) {
    double v;
    if (rk & 2) {
        // The cast to a signed type comes before the shift so that the sign is kept: 0xFFFFFFFE
        // gives -1.
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 1 ? v / 100 : v;
}

// An error cell is kept as the text a person would see. A code not listed also becomes "#N/A", so
// the cell does not end up empty.
std::string errorText(unsigned code) {
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
    }
}

struct FontRecord {
    std::string name;
    // In points; the file has twentieths of a point.
    double size = 10;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    // An index into the palette, not a color. 0x7FFF stands for the automatic color, which
    // makeLook turns into 0.
    unsigned color = 0x7FFF;
};

// xfFormat, xfBodies and xfFont run in parallel: one XF record adds one entry to each, and a
// cell's XF number indexes all three. formatCode and dateFormat are keyed by the format number
// found in xfFormat, not by the XF number.
struct Globals {
    std::vector<std::string> strings;
    std::vector<unsigned> xfFormat;
    std::vector<std::string> xfBodies;  // the 16 bytes after the font and format indexes
    std::vector<unsigned> xfFont;
    std::vector<FontRecord> fonts;
    std::unordered_map<unsigned, std::string> formatCode;
    std::vector<std::uint32_t> palette;  // from index 8, as 0x00BBGGRR
    std::vector<std::optional<CellLook>> looks;  // by XF, made on first use
    std::unordered_map<unsigned, bool> dateFormat;  // custom formats by index
    bool date1904 = false;
    struct Sheet {
        std::string name;
        // Where the sheet's first record starts in the stream. The number comes from the file and
        // is compared with the stream's size in readSheet.
        std::uint32_t pos;
        bool visible = true;
    };
    std::vector<Sheet> sheets;

    // An XF number beyond the table makes the cell a plain number instead of refusing the file.
    // The built-in numbers are asked first, so a FORMAT record for one of them does not change the
    // answer.
    bool isDate(unsigned xf) const {
        if (xf >= xfFormat.size()) return false;
        const unsigned f = xfFormat[xf];
        if (isBuiltInDateFormat(f)) return true;
        auto it = dateFormat.find(f);
        return it != dateFormat.end() && it->second;
    }
    std::uint32_t color(unsigned index) const {
        // The file's own palette starts at index 8: index 10 is palette[2]. Indexes below 8 or
        // past its end go to the default palette.
        if (index >= 8 && index - 8 < palette.size()) return palette[index - 8];
        return qx::xls::XLSDefaultPaletteColor(static_cast<int>(index));
    }
    // The look of an XF; nullopt for the plain one.
    const std::optional<CellLook>& lookOf(unsigned xf) {
        // Returned by reference for a plain or unknown XF. A plain look is cached too, with its
        // font name empty, so it is worked out once. The references into looks hold because the
        // table gets its full size on first use and xfBodies no longer grows after readGlobals.
        static const std::optional<CellLook> none;
        if (xf >= xfBodies.size()) return none;
        if (looks.size() < xfBodies.size()) looks.resize(xfBodies.size());
        if (!looks[xf]) looks[xf] = makeLook(xf);
        return looks[xf]->FontName.empty() ? none : looks[xf];
    }
    CellLook makeLook(unsigned xf) const {
        CellLook l;
        const std::string& b = xfBodies[xf];
        const unsigned fontIndex = xfFont[xf];
        // The format leaves out font number 4: 0 to 3 count straight on, and 5 means the fifth
        // FONT record, fonts[4].
        const unsigned f = fontIndex >= 4 ? fontIndex - 1 : fontIndex;
        if (f < fonts.size()) {
            const FontRecord& font = fonts[f];
            l.FontName = font.name;
            l.FontSize = font.size;
            l.Bold = font.bold;
            l.Italic = font.italic;
            l.Underline = font.underline;
            l.StrikeOut = font.strikeOut;
            // The two automatic indexes become 0 without a lookup, and 0 is what the test for a
            // plain look below expects.
            l.FontColor = font.color == 0x7FFF || font.color == 64 ? 0 : color(font.color);
        }
        // xfBodies starts at byte 4 of the record, so an offset here is 4 less than in the XF
        // record. The 20-byte check in readGlobals makes offsets 0 to 15 valid.
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(b[at]); };
        const unsigned align = byte(2);
        // One byte holds three settings: bits 0-2 horizontal, bit 3 wrapping, bits 4-6 vertical.
        // 0x2A gives HAlign 2, Wrap on and VAlign 2.
        l.HAlign = static_cast<int>(align & 7);
        l.Wrap = (align & 8) != 0;
        l.VAlign = static_cast<int>((align >> 4) & 7);
        l.Rotation = byte(3);
        const std::uint32_t b1 = get32(b, 6), b2 = get32(b, 10);
        const unsigned fillColor = get16(b, 14) & 0x7F;
        // Left, right, top, bottom, the order applyLook uses for writing. The styles are four
        // 4-bit fields of b1; the 7-bit color indexes follow in b1 for left and right and in b2
        // for top and bottom.
        const int styles[4] = {int(b1 & 0xF), int((b1 >> 4) & 0xF), int((b1 >> 8) & 0xF), int((b1 >> 12) & 0xF)};
        const unsigned colors[4] = {(b1 >> 16) & 0x7F, (b1 >> 23) & 0x7F, b2 & 0x7F, (b2 >> 7) & 0x7F};
        // Where there is no line the color stays 0, so a leftover color index in the file does not
        // get into the look.
        for (int i = 0; i < 4; ++i)
            l.Borders[static_cast<std::size_t>(i)] = {styles[i], styles[i] ? color(colors[i]) : 0};
        l.FillPattern = static_cast<int>((b2 >> 26) & 0x3F);
        if (l.FillPattern) l.FillColor = color(fillColor);
        // A built-in date number gets no code of its own even if the file gives one: number() has
        // already made the value a date, and putCellValue chooses a code for dates that have none.
        if (auto it = formatCode.find(xfFormat[xf]); it != formatCode.end() && !isBuiltInDateFormat(xfFormat[xf]))
            l.NumberFormat = it->second;
        // A look like the plain one is no look of its own (marked by an empty font name).
        CellLook plain;
        // Arial 10 with VAlign 2 (bottom) and nothing else set counts as plain. lookOf then
        // answers with none and styled() stores nothing, so sheets full of ordinary cells do not
        // fill the layout.
        if (l == plain || (l.FontName == "Arial" && l.FontSize == 10 && !l.Bold && !l.Italic && !l.Underline && !l.StrikeOut &&
                           l.FontColor == 0 && l.FillPattern == 0 && l.HAlign == 0 && !l.Wrap && l.VAlign == 2 &&
                           l.Rotation == 0 && l.NumberFormat.empty() && styles[0] == 0 && styles[1] == 0 && styles[2] == 0 &&
                           styles[3] == 0))
            l.FontName.clear();
        return l;
    }
    Variant number(double v, unsigned xf) const {
        // Infinity and NaN leave first: casting them to an integer further down would be
        // undefined.
        if (!std::isfinite(v)) return Variant(v);
        if (isDate(xf)) {
            // In the 1904 system day 0 is 1 January 1904, which is day 1462 in the usual count.
            if (date1904) v += 1462;
            // A whole serial is a date alone, a fraction adds the time: 45000 is a day, 45000.5
            // noon of that day.
            return v == std::floor(v) ? Variant::date(TDateTime(v), DatePart::Date) : Variant(TDateTime(v));
        }
        // The file has doubles for whole numbers too: 3.0 becomes the integer 3, 2.5 stays a
        // double. From 2^53 on a double no longer tells neighboring integers apart, so such values
        // stay as they are.
        if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0) return Variant(static_cast<std::int64_t>(v));
        return Variant(v);
    }
};

// Used for the start of the workbook and again for each sheet that is read, so a sheet of another
// version is refused as well.
void checkBof(std::string_view data) {
    if (data.size() < 4) throw BadRecord{"нет начала книги"};
    const unsigned version = get16(data, 0);
    if (version == 0x0500) throw BadRecord{"книга Excel 5.0/95 не читается; сохраните её в формате Excel 97-2003 или XLSX"};
    if (version != 0x0600) throw BadRecord{"неизвестная версия книги Excel"};
}

// Collects the tables up to the first EOF record and passes over records it does not know.
// References between tables are followed later, by index, so an XF may come before the FORMAT or
// FONT it names.
Globals readGlobals(std::string_view stream) {
    Globals g;
    Records records(stream, 0);
    Record r;
    if (!records.next(r) || r.id != 0x0809) throw BadRecord{"нет начала книги"};
    checkBof(r.data);
    while (records.next(r)) {
        switch (r.id) {
        case 0x000A: return g;  // EOF
        // The records after this one are encrypted, so reading stops here instead of taking noise
        // for data.
        case 0x002F: throw BadRecord{"книга защищена паролем"};
        case 0x0022:
            if (r.data.size() >= 2) g.date1904 = get16(r.data, 0) == 1;
            break;
        case 0x041E: {  // FORMAT
            if (r.data.size() < 2) throw BadRecord{"запись формата обрезана"};
            const std::string code = recordString(r.data, 2, false);
            // The code is judged once per format here, so isDate needs just a lookup for a cell.
            g.dateFormat[get16(r.data, 0)] = IsDateFormatCode(code);
            g.formatCode[get16(r.data, 0)] = code;
            break;
        }
        case 0x00E0:  // XF
            // makeLook reads these bytes without checking, its last read being bytes 14 and 15 of
            // the 16 kept.
            if (r.data.size() < 20) throw BadRecord{"запись формата ячейки обрезана"};
            g.xfFont.push_back(get16(r.data, 0));
            g.xfFormat.push_back(get16(r.data, 2));
            g.xfBodies.emplace_back(r.data.substr(4, 16));
            break;
        case 0x0031: {  // FONT
            if (r.data.size() < 15) throw BadRecord{"запись шрифта обрезана"};
            FontRecord f;
            // 200 in the file is 10 points.
            f.size = get16(r.data, 0) / 20.0;
            const unsigned flags = get16(r.data, 2);
            f.italic = (flags & 2) != 0;
            f.strikeOut = (flags & 8) != 0;
            f.color = get16(r.data, 4);
            // The weight is a number, 400 for normal and 700 for bold; heavier ones count as bold
            // too.
            f.bold = get16(r.data, 6) >= 700;
            f.underline = r.data[10] != 0;
            f.name = recordString(r.data, 14, true);
            g.fonts.push_back(std::move(f));
            break;
        }
        case 0x0092: {  // PALETTE
            if (r.data.size() < 2) throw BadRecord{"запись палитры обрезана"};
            // The count in the record is cut to the colors that are really there: 56 colors need 2
            // + 56 * 4 = 226 bytes.
            const unsigned n = std::min<unsigned>(get16(r.data, 0), static_cast<unsigned>((r.data.size() - 2) / 4));
            g.palette.clear();
            for (unsigned i = 0; i < n; ++i) {
                const std::size_t at = 2 + 4 * i;
                // Red, green, blue and an unused byte: FF 80 00 becomes 0x000080FF.
                g.palette.push_back(static_cast<unsigned char>(r.data[at]) | static_cast<unsigned char>(r.data[at + 1]) << 8 |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(r.data[at + 2])) << 16);
            }
            break;
        }
        case 0x0085: {  // BOUNDSHEET
            if (r.data.size() < 8) throw BadRecord{"запись листа обрезана"};
            if (static_cast<unsigned char>(r.data[5]) != 0) break;  // a chart or a macro sheet
            // The place is in bytes 0-3, and the low two bits of byte 4 tell whether the sheet is
            // hidden. Both ways of hiding a sheet give visible = false.
            g.sheets.push_back({recordString(r.data, 6, true), get32(r.data, 0), (static_cast<unsigned char>(r.data[4]) & 3) == 0});
            break;
        }
        case 0x00FC: {  // SST, with its CONTINUE records
            if (r.data.size() < 8) throw BadRecord{"таблица строк обрезана"};
            Pieces p;
            p.add(r.data.substr(8));
            Record more;
            // All parts are gathered before any string is decoded, because a string may run on
            // into the next record. Peeking first leaves the record after the last CONTINUE for
            // the outer loop.
            while (records.peek(more) && more.id == 0x003C) {
                records.next(more);
                p.add(more.data);
            }
            // Bytes 4-7 count the different strings stored here; bytes 0-3 count their uses in
            // cells and are not needed.
            const std::uint32_t count = get32(r.data, 4);
            // Every string takes three bytes at least.
            if (count > p.total() / 3 + 1) throw BadRecord{"в таблице строк больше строк, чем в файле"};
            // Has to come after the check above: the count is the file's claim and could be as
            // high as 4294967295.
            g.strings.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) g.strings.push_back(unicodeString(p, false));
            break;
        }
        default: break;
        }
    }
    // The stream ended without the EOF record, so tables may be missing and none are handed on.
    throw BadRecord{"книга обрезана: нет конца её общей части"};
}

// Each sheet's records are its own. Entries that name one place again, or a
// place inside the records of another sheet, would read the same cells once
// more each: a small file could ask for any number of copies. One walk over
// the record headers, each sheet's up to the next sheet's start.
void checkSheetPlaces(std::string_view stream, const std::vector<Globals::Sheet>& sheets) {
    // Pointers are sorted, not the sheets, so the workbook keeps its order of sheets.
    std::vector<const Globals::Sheet*> byPlace;
    for (const Globals::Sheet& s : sheets) byPlace.push_back(&s);
    std::stable_sort(byPlace.begin(), byPlace.end(), [](const auto* a, const auto* b) { return a->pos < b->pos; });
    for (std::size_t i = 0; i + 1 < byPlace.size(); ++i) {
        const Globals::Sheet& s = *byPlace[i];
        const Globals::Sheet& next = *byPlace[i + 1];
        if (next.pos == s.pos) throw BadRecord{"листы \"" + s.name + "\" и \"" + next.name + "\" названы на одних записях"};
        std::size_t at = s.pos;
        bool ended = false;
        // Steps from header to header until the sheet's EOF record or the next sheet's start. A
        // place beyond the stream ends the loop at once and is refused later in readSheet.
        while (!ended && at + 4 <= stream.size() && at < next.pos) {
            ended = get16(stream, at) == 0x000A;  // the sheet's end
            at += 4 + get16(stream, at + 2);
        }
        // With the next sheet at 500: a record that runs from 480 to 520 covers its start, and
        // arriving at 500 without an EOF record means this sheet would read on into it. An end at
        // 400 with a gap behind it is accepted.
        if (at > next.pos || (!ended && at == next.pos))
            throw BadRecord{"лист \"" + next.name + "\" начинается внутри записей листа \"" + s.name + "\""};
    }
}

// Needs the finished Globals, and not as const, since lookOf fills its cache on the way. Returns
// at the sheet's EOF record; rows and columns count from 0 in the file and from 1 in the Worksheet
// and its layout.
void readSheet(std::string_view stream, Globals& g, const Globals::Sheet& info, Worksheet& sheet, qx::os::ReadBudget& budget) {
    if (info.pos >= stream.size()) throw BadRecord{"лист \"" + info.name + "\" за концом файла"};
    Records records(stream, info.pos);
    Record r;
    if (!records.next(r) || r.id != 0x0809) throw BadRecord{"нет начала листа \"" + info.name + "\""};
    checkBof(r.data);
    // Called before the fields of a record are read, because get16 and its kin do not check the
    // size themselves.
    auto cell = [&](std::string_view d, std::size_t need) {
        if (d.size() < need) throw BadRecord{"запись ячейки обрезана"};
    };
    SheetLayout& layout = sheet.layout();
    layout.visible = info.visible;
    // Every value and every styled cell is taken from the budget before it
    // is made: a text of the string table, or a look, may be shown by any
    // number of cells, each with its own copy.
    auto styled = [&](unsigned row, unsigned col, unsigned xf) {
        const auto& look = g.lookOf(xf);
        if (!look) return;
        // A cell named by two records is charged once for its look, and the later look stays.
        auto [at, added] = layout.looks.try_emplace({int(row) + 1, int(col) + 1});
        if (added) {
            budget.cells();
            budget.text(look->FontName.size() + look->NumberFormat.size());
        }
        at->second = *look;
    };
    // An empty value is not charged, since setCell stores nothing for it.
    auto take = [&](const Variant& v) {
        if (v.isEmpty()) return;
        budget.cells();
        if (const std::string* t = v.asText()) budget.text(t->size());
    };
    auto put = [&](unsigned row, unsigned col, Variant v) {
        take(v);
        sheet.setCell(int(row) + 1, int(col) + 1, std::move(v));
    };
    while (records.next(r)) {
        const std::string_view d = r.data;
        switch (r.id) {
        case 0x000A: return;
        case 0x00FD: {  // LABELSST
            cell(d, 10);
            const std::uint32_t index = get32(d, 6);
            if (index >= g.strings.size()) throw BadRecord{"ссылка на строку за концом таблицы строк"};
            const std::string& text = g.strings[index];
            if (!text.empty()) {
                // Charged from the table's entry, before Variant(text) makes the copy. Going
                // through put() would copy the text first and ask the budget after.
                budget.cells();
                budget.text(text.size());
            }
            sheet.setCell(int(get16(d, 0)) + 1, int(get16(d, 2)) + 1, Variant(text));
            styled(get16(d, 0), get16(d, 2), get16(d, 4));
            break;
        }
        case 0x0204:    // LABEL
        case 0x00D6: {  // RSTRING
            cell(d, 8);
            put(get16(d, 0), get16(d, 2), Variant(recordString(d, 6, false)));
            styled(get16(d, 0), get16(d, 2), get16(d, 4));
            break;
        }
        case 0x0203:  // NUMBER
            cell(d, 14);
            put(get16(d, 0), get16(d, 2), g.number(getDouble(d, 6), get16(d, 4)));
            styled(get16(d, 0), get16(d, 2), get16(d, 4));
            break;
        case 0x027E:  // RK
            cell(d, 10);
            put(get16(d, 0), get16(d, 2), g.number(rkValue(get32(d, 6)), get16(d, 4)));
            styled(get16(d, 0), get16(d, 2), get16(d, 4));
            break;
        case 0x00BD: {  // MULRK
            cell(d, 6);
            const unsigned row = get16(d, 0), first = get16(d, 2);
            // After the row and the first column come 6 bytes per cell (XF, then RK), and the last
            // column closes the record. The number of cells follows from the size: 24 bytes hold
            // (24 - 6) / 6 = 3 cells, at offsets 4, 10 and 16.
            const std::size_t n = (d.size() - 6) / 6;
            for (std::size_t i = 0; i < n; ++i) {
                put(row, first + static_cast<unsigned>(i),
                    g.number(rkValue(get32(d, 4 + 6 * i + 2)), get16(d, 4 + 6 * i)));
                styled(row, first + static_cast<unsigned>(i), get16(d, 4 + 6 * i));
            }
            break;
        }
        case 0x0201:  // BLANK: a cell with a look and no value
            cell(d, 6);
            styled(get16(d, 0), get16(d, 2), get16(d, 4));
            break;
        case 0x00BE: {  // MULBLANK
            cell(d, 6);
            const unsigned row = get16(d, 0), first = get16(d, 2);
            // As in MULRK, but with the 2-byte XF alone per cell: 12 bytes hold 3 cells.
            const std::size_t n = (d.size() - 6) / 2;
            for (std::size_t i = 0; i < n; ++i) styled(row, first + static_cast<unsigned>(i), get16(d, 4 + 2 * i));
            break;
        }
        case 0x00E5: {  // MERGEDCELLS
            cell(d, 2);
            const std::size_t n = std::min<std::size_t>(get16(d, 0), (d.size() - 2) / 8);
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t at = 2 + 8 * i;
                // The file gives first row, last row, first column, last column; the offsets are
                // taken crosswise to get the top left corner and then the bottom right one.
                layout.merged.push_back({int(get16(d, at)) + 1, int(get16(d, at + 4)) + 1, int(get16(d, at + 2)) + 1,
                                         int(get16(d, at + 6)) + 1});
            }
            break;
        }
        case 0x007D: {  // COLINFO
            cell(d, 10);
            // The format's columns are 0 to 255, yet a record may name one past the end. The cap
            // also keeps the loop to 256 steps at most.
            const unsigned first = get16(d, 0), last = std::min(get16(d, 2), 255u);
            const unsigned options = get16(d, 8);
            for (unsigned c = first; c <= last; ++c) {
                // Widths are in 1/256 of a character: 2560 is 10 characters.
                layout.columnWidths[int(c) + 1] = get16(d, 4) / 256.0;
                if ((options >> 8) & 7) layout.columnLevels[int(c) + 1] = int((options >> 8) & 7);
            }
            break;
        }
        case 0x0208: {  // ROW
            cell(d, 16);
            const unsigned row = get16(d, 0);
            const std::uint32_t options = get32(d, 12);
            // The height is taken when bit 0x40 says it was set by hand; other rows get no entry.
            // It is in twentieths of a point, 300 being 15 points, and the top bit is a flag.
            if (options & 0x40) layout.rowHeights[int(row) + 1] = (get16(d, 6) & 0x7FFF) / 20.0;
            if (options & 7) layout.rowLevels[int(row) + 1] = int(options & 7);
            break;
        }
        case 0x0041:  // PANE (frozen when WINDOW2 says so; the two agree in files of ours and of others)
            cell(d, 10);
            layout.frozenColumns = int(get16(d, 0));
            layout.frozenRows = int(get16(d, 2));
            break;
        case 0x0012:  // PROTECT
            if (d.size() >= 2) layout.isProtected = get16(d, 0) != 0;
            break;
        case 0x001B: {  // HORIZONTALPAGEBREAKS
            cell(d, 2);
            const std::size_t n = std::min<std::size_t>(get16(d, 0), (d.size() - 2) / 6);
            // A pair is (row, column), with 0 for no break that way. The row is kept as the file
            // has it, without adding 1, and the writer hands it on unchanged.
            for (std::size_t i = 0; i < n; ++i) layout.pageBreaks.emplace_back(int(get16(d, 2 + 6 * i)), 0);
            break;
        }
        case 0x0205:  // BOOLERR
            cell(d, 8);
            // Byte 7 tells what byte 6 is: an error code when it is set, else a Boolean.
            if (d[7]) put(get16(d, 0), get16(d, 2), Variant(errorText(static_cast<unsigned char>(d[6]))));
            else put(get16(d, 0), get16(d, 2), Variant(d[6] != 0));
            break;
        case 0x0006: {  // FORMULA: its value as last calculated
            cell(d, 20);
            const unsigned row = get16(d, 0), col = get16(d, 2);
            // Bytes 6-13 hold the result as a double. 0xFFFF in the top two marks another kind,
            // since together they would make a NaN; byte 6 then names the kind, and byte 8 holds
            // the Boolean or error code.
            if (get16(d, 12) != 0xFFFF) {
                put(row, col, g.number(getDouble(d, 6), get16(d, 4)));
                break;
            }
            switch (static_cast<unsigned char>(d[6])) {
            case 0: {
                Record s;
                // A text result stands in a STRING record of its own after the formula. It is
                // taken only if it really comes next; another record stays for the main loop.
                if (records.peek(s) && s.id == 0x0207) {
                    records.next(s);
                    put(row, col, Variant(recordString(s.data, 0, false)));
                }
                break;
            }
            case 1: put(row, col, Variant(d[8] != 0)); break;
            case 2: put(row, col, Variant(errorText(static_cast<unsigned char>(d[8])))); break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }
    throw BadRecord{"лист \"" + info.name + "\" обрезан"};
}

} // namespace

// Whatever derives from std::exception and goes wrong in here reaches the caller as a
// WorkbookFileError that names the file.
std::unique_ptr<Workbook> ReadXlsBytes(std::string_view bytes, const std::string& name, const WorkbookLimits& limits) {
    try {
        qx::os::ReadBudget budget(limits);
        budget.file(bytes.size());
        const qx::xls::CompoundFileReader container(bytes);
        if (!container.HasStream("Workbook")) {
            if (container.HasStream("Book")) refuse(name, "книга Excel 5.0/95 не читается; сохраните её в формате Excel 97-2003 или XLSX");
            refuse(name, "в файле нет книги Excel");
        }
        const std::string stream = container.ReadStream("Workbook");
        Globals g = readGlobals(stream);
        // A negative limit counts as 0; cast directly, it would become a huge number and let any
        // count pass.
        if (g.sheets.size() > static_cast<std::size_t>(std::max(limits.MaxMembers, 0)))
            refuse(name, "листов больше " + std::to_string(limits.MaxMembers));
        checkSheetPlaces(stream, g.sheets);
        auto book = std::make_unique<Workbook>(fs::path(name).filename().string());
        // A new Workbook brings a sheet of its own, which would stand first and clash with a sheet
        // of the same name in the file.
        book->removeAllSheets();
        for (const Globals::Sheet& s : g.sheets) readSheet(stream, g, s, book->addSheet(s.name), budget);
        // A file with nothing but charts or macro sheets yields no sheet, and the book still gets
        // an empty one.
        if (book->sheetCount() == 0) book->addSheet();
        return book;
    } catch (const qx::xls::CompoundFileError& e) {
        refuse(name, e.what());
    } catch (const BadRecord& e) {
        refuse(name, e.why);
    } catch (const WorkbookFileError&) {
        // Must stand before the std::exception handler: WorkbookFileError derives from it, and the
        // file's name would be put into the message twice.
        throw;
    } catch (const std::exception& e) {
        // A limit passed, two sheets of one name and the like: the file is at fault.
        refuse(name, e.what());
    }
}

std::unique_ptr<Workbook> ReadXlsWorkbook(const fs::path& file, const WorkbookLimits& limits) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) refuse(file.string(), "файл не найден или не читается");
    // Compared before the buffer below is allocated, so an oversized file costs no memory.
    if (size > limits.MaxFileBytes) refuse(file.string(), "файл больше " + std::to_string(limits.MaxFileBytes) + " байт");
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) refuse(file.string(), "файл не читается");
    auto book = ReadXlsBytes(bytes, file.string(), limits);
    book->setPath(file);
    return book;
}

namespace {

// Starts from the range's present look and replaces what a CellLook knows. An empty number format
// is left alone, which lets putCellValue see that a date still needs one; so this has to run
// before putCellValue.
void applyLook(qx::xls::TXLSRange& range, const CellLook& look) {
    qx::xls::TXLSLook r = range.Look();
    r.Font.Name = look.FontName;
    r.Font.Size = look.FontSize;
    r.Font.Bold = look.Bold;
    r.Font.Italic = look.Italic;
    r.Font.Underline = look.Underline;
    r.Font.StrikeOut = look.StrikeOut;
    r.Font.Color = look.FontColor;
    r.FillPatternValue = look.FillPattern;
    r.PatternColor = look.FillColor;
    const int sides[4] = {qx::xls::bLeft, qx::xls::bRight, qx::xls::bTop, qx::xls::bBottom};
    for (int i = 0; i < 4; ++i) {
        r.Borders.Items(sides[i]).LineStyle = static_cast<std::uint8_t>(look.Borders[static_cast<std::size_t>(i)].Style);
        r.Borders.Items(sides[i]).Color = look.Borders[static_cast<std::size_t>(i)].Color;
    }
    r.HAlign = static_cast<std::uint8_t>(look.HAlign);
    r.VAlign = static_cast<std::uint8_t>(look.VAlign);
    r.WrapText = look.Wrap;
    r.Rotation = static_cast<std::uint8_t>(look.Rotation);
    if (!look.NumberFormat.empty()) r.NumberFormat = look.NumberFormat;
    range.SetLook(r);
}

void putCellValue(qx::xls::TXLSRange& r, const Variant& value) {
    if (value.asInt() || value.asFloat() || value.asMoney()) {
        // Numbers in the file are doubles, so an integer beyond 2^53 is rounded to the nearest
        // one.
        r.SetValue(value.asInt() ? Variant(static_cast<double>(*value.asInt())) : value);
    } else if (const TDateTime* d = value.asDate()) {
        r.SetNumber(d->Value);
        const bool whole = d->Value == std::floor(d->Value);
        // A date is written as a bare serial, and just its format makes it a date for a reader,
        // this one included. A format of the cell's own is kept; otherwise the kind of value
        // decides: time alone, date alone (also any whole serial), or both.
        if (r.Look().NumberFormat.empty())
            r.ChangeLook([&](qx::xls::TXLSLook& l) {
                l.NumberFormat = value.datePart() == DatePart::Time                 ? "hh:mm:ss"
                                 : value.datePart() == DatePart::Date || whole ? "dd.mm.yyyy"
                                                                                : "dd.mm.yyyy hh:mm:ss";
            });
    } else if (!value.isEmpty()) {
        r.SetText(CellText(value));
    }
}

} // namespace

// Builds the whole workbook in memory before saving, so a cell beyond the format's limits is
// refused before the writer is asked to save.
void WriteXlsWorkbook(const Workbook& book, const fs::path& file) {
    using namespace qx::xls;
    TXLSWorkbook out;
    for (int i = 0; i < book.sheetCount(); ++i) {
        const Worksheet& sheet = book.sheet(i);
        const SheetLayout& layout = sheet.layout();
        TXLSWorksheet* s = out.AddSheet();
        s->SetName(sheet.name());
        auto check = [&](int row, int col) {
            // Rows and columns count from 1 here: with a limit of N rows, row N passes and row N +
            // 1 is refused.
            if (row - 1 >= kXLSMaxRows || col - 1 >= kXLSMaxCols)
                refuse(file.string(), "ячейка " + CellName({row, col}) + " листа \"" + sheet.name() +
                                          "\" вне пределов книги Excel 97-2003");
        };
        // A merged area goes out as one range with the value and look of its top left cell, and
        // put() passes over the cells inside it; values hidden under a merge are not written.
        // NewRange takes columns first, from 0: A1:C2 is (0, 0, 2, 1).
        for (const CellSpan& m : layout.merged) {
            check(m.bottom, m.right);
            TXLSRange* r = s->NewRange(m.left - 1, m.top - 1, m.right - 1, m.bottom - 1);
            applyLook(*r, layout.look(m.top, m.left));
            putCellValue(*r, sheet.cell(m.top, m.left));
        }
        auto put = [&](int row, int col) {
            if (layout.mergedAt(row, col)) return;
            check(row, col);
            TXLSRange* r = s->Range(col - 1, row - 1, col - 1, row - 1);
            applyLook(*r, layout.look(row, col));
            putCellValue(*r, sheet.cell(row, col));
        };
        for (const auto& [at, value] : sheet.cells()) put(at.first, at.second);
        // Cells with a look and no value. Those with a value were written with their look in the
        // loop above, so they are left out here.
        for (const auto& [at, look] : layout.looks)
            if (!sheet.cells().count(at)) put(at.first, at.second);
        for (const auto& [row, points] : layout.rowHeights) {
            check(row, 1);
            // Rounded to whole points: 12.75 becomes 13.
            s->Row(row - 1)->Height = static_cast<int>(std::lround(points));
        }
        for (const auto& [col, chars] : layout.columnWidths) {
            check(1, col);
            s->Col(col - 1)->Width = static_cast<int>(std::lround(chars * 256));
        }
        for (const auto& [row, level] : layout.rowLevels) {
            check(row, 1);
            // The row may exist already, from its cells or its height. One made here for its
            // outline level alone is marked as having no height of its own.
            TXLSRow* r = s->FindRow(row - 1);
            if (!r) {
                r = s->NewRow(row - 1);
                r->CustomHeight = false;
            }
            r->OutlineLevel = std::clamp(level, 0, 7);
        }
        for (const auto& [col, level] : layout.columnLevels) {
            check(1, col);
            s->Col(col - 1)->OutlineLevel = std::clamp(level, 0, 7);
        }
        const SheetPageSetup& ps = layout.pageSetup;
        TXLSPageSetup& page = s->PageSetup;
        // Clamped before the cast, which would otherwise wrap: 256 would turn into 0.
        page.PaperSize = static_cast<std::uint8_t>(std::clamp(ps.PaperSize, 0, 255));
        page.Orientation = ps.Landscape ? 1 : 0;
        page.Zoom = ps.Scale;
        page.FirstPageNumber = ps.StartPageNum;
        page.FitToPagesWide = ps.FitPagesWidth;
        page.FitToPagesTall = ps.FitPagesHeight;
        page.PageOrder = ps.OverThenDown ? 1 : 0;
        page.HeaderMargin = ps.HeaderMargin;
        page.FooterMargin = ps.FooterMargin;
        page.TopMargin = ps.TopMargin;
        page.BottomMargin = ps.BottomMargin;
        page.LeftMargin = ps.LeftMargin;
        page.RightMargin = ps.RightMargin;
        page.BlackAndWhite = ps.BlackAndWhite;
        page.Draft = ps.Draft;
        page.PrintGridLines = ps.PrintGrid;
        page.PrintHeadings = ps.PrintRowColLabels;
        page.CenterHorizontally = ps.CenterHorizontally;
        page.CenterVertically = ps.CenterVertically;
        page.HeaderLeft = ps.HeaderLeft;
        page.HeaderCenter = ps.HeaderCenter;
        page.HeaderRight = ps.HeaderRight;
        page.FooterLeft = ps.FooterLeft;
        page.FooterCenter = ps.FooterCenter;
        page.FooterRight = ps.FooterRight;
        s->FrozenRows = layout.frozenRows;
        s->FrozenCols = layout.frozenColumns;
        s->Visible = layout.visible;
        s->Protected = layout.isProtected;
        s->PasswordHash = XLSPasswordHash(layout.password);
        for (const auto& [row, col] : layout.pageBreaks) {
            // One entry may give a row break, a column break or both; 0 means none.
            if (row > 0) s->RowBreaks.push_back(row);
            if (col > 0) s->ColBreaks.push_back(col);
        }
    }
    TExcelWriter writer;
    try {
        writer.Save(out, file.string());
    } catch (const std::exception& e) {
        refuse(file.string(), e.what());
    }
    // What the format of this writer does not hold is said, not lost unseen.
    std::vector<std::string> dropped;
    // Takes a pointer to a member of SheetLayout, so one lambda can ask containers of different
    // types whether some sheet has entries in them.
    auto any = [&](auto member) {
        for (int i = 0; i < book.sheetCount(); ++i)
            if (!(book.sheet(i).layout().*member).empty()) return true;
        return false;
    };
    if (any(&SheetLayout::comments)) dropped.push_back("примечания");
    if (any(&SheetLayout::validations)) dropped.push_back("проверки данных");
    if (any(&SheetLayout::hyperlinks)) dropped.push_back("гиперссылки");
    if (any(&SheetLayout::images)) dropped.push_back("рисунки");
    if (any(&SheetLayout::formulas)) dropped.push_back("формулы (записаны их значения)");
    // The writer counts shortened texts as it saves, so this is asked after Save.
    if (writer.CutTexts() > 0)
        dropped.push_back(XLSCutTextsNote(writer));
    if (!dropped.empty()) {
        std::string text;
        for (const std::string& d : dropped) text += (text.empty() ? "" : ", ") + d;
        // Logged, not thrown: the file has been saved by now.
        WriteErrorLog("Книга " + file.string() + " сохранена в формате Excel 97-2003 без: " + text);
    }
}

} // namespace qx::analysis
