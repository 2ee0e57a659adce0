#pragma once

// The in-memory workbook that the Excel 97-2003 writer stores: sheets of
// ranges, where a range is a rectangle of cells with one value and one look
// (a range of more than one cell becomes merged cells), beside row heights,
// column widths and the sheet's page setup. Ranges of one sheet never
// overlap: a new range removes every range it touches.
//
// A sheet keeps each distinct look (font, borders, alignment, fill, number
// format) once; its ranges refer to their look by number, so that a sheet of
// many cells in few looks stays small and the writer works out each look's
// cell format once.
//
// Coordinates count from 0; Right and Bottom are inclusive. Texts are the
// program's UTF-8. Colours are 0x00BBGGRR; a value with the top bit set
// (0x80000000 + n) is the system colour n of the desktop.

#include "platform/value/Variant.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx::xls {

using XLSColor = std::uint32_t;

class TXLSWorkbook;
class TXLSWorksheet;

struct TXLSFont {
    std::string Name = "Arial";
    double Size = 10;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    XLSColor Color = 0;
    std::uint8_t Charset = 1;  // the default character set
    std::uint8_t Pitch = 0;    // pitch and family; 0 the default
    friend bool operator==(const TXLSFont&, const TXLSFont&) = default;
};

// Line styles in the numbering of the file format.
enum TXLSLineStyle : std::uint8_t {
    lsNone = 0, lsThin, lsMedium, lsDashed, lsDotted, lsThick, lsDouble, lsHair, lsMediumDashed,
    lsDashDot, lsMediumDashDot, lsDashDotDot, lsMediumDashDotDot, lsSlantedDashDot
};

struct TXLSBorder {
    XLSColor Color = 0;
    std::uint8_t LineStyle = lsNone;
    std::uint8_t Weight = 0;  // kept for the callers; the file has no field for it
    friend bool operator==(const TXLSBorder&, const TXLSBorder&) = default;
};

// The six borders of a range by number.
enum TXLSBorderIndex { bDiagonalDown = 0, bDiagonalUp = 1, bBottom = 2, bLeft = 3, bRight = 4, bTop = 5 };

class TXLSBorders {
public:
    TXLSBorder& Items(int index) { return items_.at(static_cast<std::size_t>(index)); }
    const TXLSBorder& Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }

    friend bool operator==(const TXLSBorders&, const TXLSBorders&) = default;

private:
    std::array<TXLSBorder, 6> items_{};
};

// The low six bits of a fill pattern number's entry are the file's fill
// pattern: 0 no fill, 17 solid.
std::int32_t XLSPatternValue(int pattern);

// How the cells of a range look.
struct TXLSLook {
    TXLSBorders Borders;
    TXLSFont Font;
    std::uint8_t HAlign = 0;  // general, left, centre, right, fill, justify, centre across selection
    std::uint8_t VAlign = 2;  // top, centre, bottom, justify
    bool WrapText = false;
    std::uint8_t Rotation = 0;  // degrees
    std::string NumberFormat;   // empty: General
    std::uint8_t Pattern = 0;  // 0 no fill, 17 solid
    XLSColor PatternColor = 0;
    // The file's own fill pattern (0 none, 1 solid, 2 50% grey ... 18),
    // when set, in place of Pattern's entry of the pattern table.
    int FillPatternValue = -1;
    friend bool operator==(const TXLSLook&, const TXLSLook&) = default;
};

struct TXLSLookHash {
    std::size_t operator()(const TXLSLook& look) const noexcept;
};

class TXLSRange {
public:
    explicit TXLSRange(TXLSWorksheet* sheet) : Sheet(sheet) {}

    TXLSWorksheet* Sheet;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    // The value set last, made again from what the range keeps: a number in
    // place, a text in its sheet's store of texts.
    Variant Value() const;
    Variant::Kind ValueKind() const { return static_cast<Variant::Kind>(kind_); }
    // The text of a text value, else empty; valid until the next value is
    // set in the sheet.
    std::string_view Text() const;
    // The number of an integer, float or money value, else 0.
    double Number() const;

    // The range's look (the sheet's default look until one is set).
    const TXLSLook& Look() const;
    // Gives the range this look: the sheet's entry for an equal look, else
    // a new entry.
    void SetLook(const TXLSLook& look);
    // Changes the range's look by a function of a copy of it.
    template <class Change>
    void ChangeLook(Change&& change) {
        TXLSLook look = Look();
        change(look);
        SetLook(look);
    }
    // The number of the range's look in its sheet (0: the default look).
    std::uint32_t LookIndex() const { return look_; }
    // Gives the range the sheet's look of this number (as InternLook gave
    // it), for a writer that keeps the numbers of the looks it uses.
    void SetLookIndex(std::uint32_t index);

    // A text keeps its lines apart by single line feeds (CR LF becomes LF);
    // other values are kept as they are.
    void SetValue(const Variant& value);
    void SetValue(Variant&& value);
    // A text or a float as the value, as SetValue gives it, with no value
    // made for it first.
    void SetText(std::string_view text);
    void SetNumber(double number);
    // True unless the value is a number: an integer of 32 bits, a float or
    // money. Texts, dates, Booleans, wider integers and nothing are text.
    bool IsText() const;
    bool IsMerged() const { return Right > Left || Bottom > Top; }
    // The range's place in its sheet's list; the list's own order once
    // the list has been read by position (RangeCount, Ranges).
    std::size_t ListPosition() const { return slot_; }

private:
    friend class TXLSWorksheet;
    void storeText(std::string_view text);
    // An integer, a float, money's ticks, a date, a Boolean, where a text
    // starts in the sheet's store of texts or the place in the sheet's list
    // of values of other kinds, by the value's kind.
    std::uint64_t bits_ = 0;
    std::uint32_t textLength_ = 0;
    std::uint32_t look_ = 0;  // the sheet's look number
    std::uint32_t slot_ = 0;  // the place in the sheet's list of ranges
    std::uint8_t kind_ = static_cast<std::uint8_t>(Variant::Kind::Unassigned);
    DatePart part_ = DatePart::DateTime;
};

struct TXLSRow {
    int Index = 0;
    int Height = 255;  // points
    // False for a row that is there for its outline level only: it keeps
    // the sheet's default height.
    bool CustomHeight = true;
    int OutlineLevel = 0;  // 0 to 7
};

struct TXLSCol {
    int Index = 0;
    int Width = 2048;  // 1/256 of a character: 8 characters
    int OutlineLevel = 0;
};

struct TXLSPageSetup {
    bool BlackAndWhite = false;
    std::string FooterCenter, HeaderCenter;
    bool CenterHorizontally = false, CenterVertically = false;
    bool Draft = false;
    int FirstPageNumber = 1;
    int FitToPagesTall = 1, FitToPagesWide = 1;
    std::string FooterLeft, HeaderLeft;
    std::uint8_t PageOrder = 0;    // 1 across, then down
    std::uint8_t Orientation = 0;  // 0 portrait, else landscape
    std::uint8_t PaperSize = 9;    // A4
    bool PrintGridLines = false, PrintHeadings = false, PrintNotes = false;
    std::string FooterRight, HeaderRight;
    double LeftMargin = 2.0, RightMargin = 2.0;  // inches
    double TopMargin = 2.5, BottomMargin = 2.5;
    double FooterMargin = 0, HeaderMargin = 0;
    int Zoom = 100;
    int Copies = 0;
};

class TXLSWorksheet {
public:
    explicit TXLSWorksheet(TXLSWorkbook* workbook);
    TXLSWorksheet(const TXLSWorksheet&) = delete;
    TXLSWorksheet& operator=(const TXLSWorksheet&) = delete;
    ~TXLSWorksheet();

    TXLSWorkbook* Workbook;
    std::string Name;
    TXLSPageSetup PageSetup;
    // The used bounds, -1 while unset: widened by every new range, row
    // object (rows) and column object (columns), never narrowed.
    int FirstCol = -1, FirstRow = -1, LastCol = -1, LastRow = -1;
    // Rows and columns frozen at the top and on the left (0: none).
    int FrozenRows = 0, FrozenCols = 0;
    bool Visible = true;
    // The grid lines shown on the screen (printing them is the page setup's).
    bool ShowGridLines = true;
    // Protected sheets keep their cells from being changed; the password's
    // 16-bit hash goes with it (0: none).
    bool Protected = false;
    std::uint16_t PasswordHash = 0;
    // Page breaks before these rows and columns.
    std::vector<int> RowBreaks, ColBreaks;

    // The first 31 characters, trimmed, as a sheet name may hold them
    // (XLSSheetName); a name another sheet of the workbook has (letter case
    // aside) gets " (2)", " (3)" ... within the 31. An empty name leaves the
    // name as it was.
    void SetName(std::string_view text);
    // The position in the workbook; -1 without one.
    int Index() const;

    // FindRange, else NewRange.
    TXLSRange* Range(int left, int top, int right, int bottom);
    // The range with exactly this rectangle; nullptr when none.
    TXLSRange* FindRange(int left, int top, int right, int bottom) const;
    // Removes every range sharing a cell with the rectangle, then appends a
    // new range with the defaults.
    TXLSRange* NewRange(int left, int top, int right, int bottom);
    int RangeCount() const;
    TXLSRange* Ranges(int index) const;
    // Every range in creation order.
    const std::vector<TXLSRange*>& RangeList() const {
        compact();
        return ranges_;
    }
    // The ranges that cover a row, by left column.
    const std::vector<TXLSRange*>& RangesInRow(int row) const;

    TXLSRow* Row(int index);
    TXLSRow* FindRow(int index) const;
    TXLSRow* NewRow(int index);
    int RowCount() const { return static_cast<int>(rows_.size()); }
    TXLSRow* Rows(int index) const { return rows_.at(static_cast<std::size_t>(index)).get(); }

    TXLSCol* Col(int index);
    TXLSCol* FindCol(int index) const;
    TXLSCol* NewCol(int index);
    int ColCount() const { return static_cast<int>(cols_.size()); }
    TXLSCol* Cols(int index) const { return cols_.at(static_cast<std::size_t>(index)).get(); }

    // The distinct looks of the sheet's ranges by number; 0 is the default
    // look. A look stays once made, used or not.
    std::uint32_t LookCount() const { return static_cast<std::uint32_t>(looks_.size()); }
    const TXLSLook& Looks(std::uint32_t index) const { return *looks_.at(index); }
    // The number of the entry equal to the look, made when there is none.
    std::uint32_t InternLook(const TXLSLook& look);
    // The bytes of the texts the sheet's values have been given (UTF-8),
    // at least those of the ranges' texts.
    std::size_t TextBytes() const { return texts_.size(); }

private:
    void widenRows(int top, int bottom);
    void widenCols(int left, int right);
    void compact() const;
    const std::vector<TXLSRange*>* rowList(int row) const;
    std::vector<TXLSRange*>& rowSlot(int row);

    // The ranges live in a pool (a removed one stays there, dead, until the
    // sheet goes); the list holds them in creation order, a removed range
    // leaving an empty place until the list is read by position.
    // Chunks of a fixed capacity, so that a range never moves.
    std::vector<std::vector<TXLSRange>> pool_;
    mutable std::vector<TXLSRange*> ranges_;
    mutable std::size_t removed_ = 0;
    // Per row, the ranges covering it ordered by left column: finding the
    // ranges a new one touches and writing a row take no walk of the sheet.
    // The rows of the format (0 to 65535) by number, grown as ranges come;
    // rows outside it (refused when the sheet is written) by a map.
    std::vector<std::vector<TXLSRange*>> rowRanges_;
    std::unordered_map<int, std::vector<TXLSRange*>> otherRowRanges_;
    std::vector<std::unique_ptr<TXLSRow>> rows_;
    std::unordered_map<int, TXLSRow*> rowByIndex_;
    std::vector<std::unique_ptr<TXLSCol>> cols_;
    std::unordered_map<int, TXLSCol*> colByIndex_;
    std::unordered_map<TXLSLook, std::uint32_t, TXLSLookHash> lookIndex_;
    std::vector<const TXLSLook*> looks_;  // the keys of lookIndex_ by number
    // The texts of the ranges' values one after another (a value set again
    // leaves its old text here), and the values of kinds other than numbers,
    // dates and texts.
    friend class TXLSRange;
    std::string texts_;
    std::vector<Variant> otherValues_;
};

class TXLSWorkbook {
public:
    TXLSWorkbook() = default;
    TXLSWorkbook(const TXLSWorkbook&) = delete;
    TXLSWorkbook& operator=(const TXLSWorkbook&) = delete;

    // The author the file names; at most 66 characters.
    std::string Title = "RUrariz";

    // The first 66 characters, trimmed.
    void SetTitle(std::string_view text);
    void Clear() { sheets_.clear(); }
    // A sheet with the first free name "Sheet"n, appended.
    TXLSWorksheet* AddSheet();
    int SheetCount() const { return static_cast<int>(sheets_.size()); }
    TXLSWorksheet* Sheets(int index) const { return sheets_.at(static_cast<std::size_t>(index)).get(); }

private:
    friend class TXLSWorksheet;
    std::vector<std::unique_ptr<TXLSWorksheet>> sheets_;
};

// The one operation of a workbook writer.
class TCustomWriter {
public:
    virtual ~TCustomWriter() = default;
    virtual void Save(const TXLSWorkbook& workbook, const std::string& fileName) {
        (void)workbook;
        (void)fileName;
    }
};

// The format's 16-bit hash of a sheet or workbook password (it hides the
// password from a casual look only; it is no encryption).
std::uint16_t XLSPasswordHash(std::string_view password);

// The first `count` characters of a UTF-8 text, with characters of code 32
// or less trimmed from both ends.
std::string XLSLimitText(std::string_view text, std::size_t count);

// The most characters of a sheet name, and of a cell's text.
inline constexpr std::size_t kXLSMaxSheetNameLength = 31;
inline constexpr std::size_t kXLSMaxCellTextLength = 32767;

// A sheet name of a text: its first 31 characters trimmed, "[", "]", ":",
// "*", "?", "/", "\" and an apostrophe at either end as "_".
std::string XLSSheetName(std::string_view text);

} // namespace qx::xls
