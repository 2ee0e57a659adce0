/*
 * Gives scripts a set of classes over spreadsheet workbooks: files, sheets, cells, ranges,
 * comments, validations, page setup and exports of grids or data sources. An XLSFunctions module
 * registers them with a Unit when it is built and takes them out when it is destroyed. A script
 * mainly holds Handles, which share one XlsData and carry places counted from 0; a call resolves
 * its handle, then changes the Worksheet or its layout, whose cells count from 1. Work stays in
 * memory until a save method writes a file. GetXLSFileProtectionMethod stands apart and reads a
 * file's records itself.
 */
#include "script/library/csXLSFunctions.h"

#include "analysis/Workbook.h"
#include "analysis/xls/CompoundFile.h"
#include "analysis/xls/ExcelWriter.h"
#include "core/script/Events.h"
#include "core/script/HostObjects.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/ScriptObjects.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/os/TextCase.h"
#include "platform/ui/DataGrid.h"
#include "ui/base/ScriptComponents.h"
#include "platform/os/XmlText.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using qx::analysis::CellLook;
using qx::analysis::CellSpan;
using qx::analysis::Workbook;
using qx::analysis::Worksheet;
using qx::script::ClassInfo;
using qx::script::raiseError;
using qx::script::toFloat;
using qx::script::toInt;
using qx::script::toText;
using qx::script::Unit;

namespace {

using Args = std::vector<Variant>;

// ------------------------------------------------------------------ data

// The built-in number formats by index, as the file format numbers them.
const std::vector<std::pair<int, std::string>>& builtInFormats() {
    // A position in this list is not the format number: the first 23 entries run from 0 to 22,
    // then the numbers jump, so position 23 holds format 37. FormatStringIndex and Formats go by
    // position, FormatByIfmt by number. XlsData copies the list, so formats added by a script stay
    // with its own file.
    static const std::vector<std::pair<int, std::string>> f = {
        {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"},
        {5, "#,##0\"р.\";\\-#,##0\"р.\""}, {6, "#,##0\"р.\";[Red]\\-#,##0\"р.\""},
        {7, "#,##0.00\"р.\";\\-#,##0.00\"р.\""}, {8, "#,##0.00\"р.\";[Red]\\-#,##0.00\"р.\""},
        {9, "0%"}, {10, "0.00%"}, {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?\?/?\?"}, {14, "dd.mm.yyyy"},
        {15, "d-mmm-yy"}, {16, "d-mmm"}, {17, "mmm-yy"}, {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"},
        {21, "h:mm:ss"}, {22, "dd.mm.yyyy h:mm"}, {37, "#,##0;-#,##0"}, {38, "#,##0;[Red]-#,##0"},
        {39, "#,##0.00;-#,##0.00"}, {40, "#,##0.00;[Red]-#,##0.00"},
        {41, "_-* #,##0_р_._-;\\-* #,##0_р_._-;_-* \"-\"_р_._-;_-@_-"},
        {42, "_-* #,##0\"р.\"_-;\\-* #,##0\"р.\"_-;_-* \"-\"\"р.\"_-;_-@_-"},
        {43, "_-* #,##0.00_р_._-;\\-* #,##0.00_р_._-;_-* \"-\"??_р_._-;_-@_-"},
        {44, "_-* #,##0.00\"р.\"_-;\\-* #,##0.00\"р.\"_-;_-* \"-\"??\"р.\"_-;_-@_-"},
        {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mm:ss.0"}, {48, "##0.0E+0"}, {49, "@"},
    };
    return f;
}

// The palette's 56 colours (index 1 to 56) as 0x00BBGGRR.
std::uint32_t paletteColor(int index) { return index >= 1 && index <= 56 ? qx::xls::XLSDefaultPaletteColor(index + 7) : 0; }

// Looks for exactly this colour, not the nearest one, so a colour outside the palette reads back
// as 57. If two entries share a colour, the lower index is the answer.
int paletteIndex(std::uint32_t color) {
    for (int i = 1; i <= 56; ++i)
        if (paletteColor(i) == color) return i;
    return 57;  // automatic
}

// The rectangles count from 1, unlike the rows and columns of a Handle, and run top, left, bottom,
// right. The sheet's list in XlsData and the script's handles of a range point at the same object,
// so a rectangle added through one handle is seen by the others.
struct RangeData {
    std::vector<CellSpan> rects;
    std::string name;
};

// A workbook file of a script with its list of number formats.
struct XlsData {
    Workbook book{"Книга1"};
    std::vector<std::pair<int, std::string>> formats = builtInFormats();
    bool isProtected = false;
    // The ranges scripts made, per sheet, in the order they were made.
    std::map<int, std::vector<std::shared_ptr<RangeData>>> ranges;
    // The script procedure of the file's onProgress.
    std::shared_ptr<qx::script::EventBinding> progress;
    // Calls the script's progress procedure with one argument, and does nothing when there is none
    // or its binding is no longer alive. SaveAs and OpenFile send 0 before the work and 100 after
    // it; when the work fails the 100 is not sent.
    void tell(double done) {
        if (progress && progress->alive()) {
            std::vector<Variant> args{Variant(done)};
            progress->call(args);
        }
    }
    // The first sheet gets a fixed name, so a script that creates a file can write to Sheets[0]
    // without adding a sheet. TXLSFile.Clear assigns a fresh XlsData and ends up here too.
    XlsData() { book.sheet(0).setName("Sheet1"); }
};

// What a script holds of a workbook: the file's data and, as the class
// says, a sheet, a cell, a row, a column or a range of it.
struct Handle {
    // The workbook lives as long as one handle to it does, so a script may drop the TXLSFile and
    // go on using a cell. Copying a Handle copies this pointer, not the workbook.
    std::shared_ptr<XlsData> data;
    // -1 marks a part the handle does not use. The sheet is held by number, so the handle means
    // whichever sheet has that number at the time of the call; sheetOf checks it on each use.
    int sheet = -1;
    // Code that goes from here to the Worksheet adds 1: a script's cell (0, 0) is row 1, column 1
    // of the sheet. Validation and picture handles use row for their place in the sheet's list.
    int row = -1, col = -1;  // from 0
    // A range's rectangles and name, shared by every handle of the range.
    std::shared_ptr<RangeData> range;
    // Makes the shared RangeData on first use. Copies of the handle taken before that do not see
    // the new object, so newRange calls this before it hands a copy to the script.
    std::vector<CellSpan>& Rects() {
        if (!range) range = std::make_shared<RangeData>();
        return range->rects;
    }
    std::string& Name() {
        if (!range) range = std::make_shared<RangeData>();
        return range->name;
    }
};

// A script's own rectangle, counted from 0 with both ends included. Changing one does not change
// the range or sheet it was read from. The field order, rows first and then columns, matters
// because the code fills it by position, and it differs from that of CellSpan.
struct RectValue {
    int RowFrom = 0, RowTo = 0, ColumnFrom = 0, ColumnTo = 0;
};
// A copy of one entry of the format list, as CoordValue is of a page break; writes to it do not
// reach the workbook.
struct NumberFormatValue {
    int ifmt = 0;
    std::string FormatString;
};
struct CoordValue {
    int Row = 0, Column = 0;
};

// An export component of a script: the export file it writes into, what it
// exports (a grid or a data source) and the script procedures of its events.
struct ExportComponent {
    // Holds the TXLSExportFile object the script assigned; the Handle is taken out of it only when
    // an export starts.
    Variant file;
    Variant source;
    std::map<std::string, std::shared_ptr<qx::script::EventBinding>> events;  // by upper-cased name
    // Gives null for an event that was not bound or whose binding is no longer alive, so callers
    // need one test. The name must be in upper case, as the binder stores it under event.upper.
    std::shared_ptr<qx::script::EventBinding> event(const std::string& upper) const {
        auto it = events.find(upper);
        return it == events.end() || !it->second || !it->second->alive() ? nullptr : it->second;
    }
};

Handle at(std::shared_ptr<XlsData> data, int sheet = -1, int row = -1, int col = -1) {
    Handle h;
    h.data = std::move(data);
    h.sheet = sheet;
    h.row = row;
    h.col = col;
    return h;
}

// Turns a script value back into its Handle. A value that holds none raises a script error here,
// so the bodies registered with prop, method and indexed can rely on a valid reference.
Handle& handle(const Variant& v) {
    auto* h = qx::script::objectAs<Handle>(v);
    if (!h) raiseError("Объект не существует", "EAccessViolation");
    return *h;
}

// Wraps a copy of the handle as a new script object of the named class. Reading Sheets[0] twice
// gives two objects, but both act on the same sheet.
Variant make(const Handle& base, const char* cls) {
    return qx::script::ownedObject(std::make_unique<Handle>(base), cls);
}

// Checks the number on each call, because sheets may have been deleted since the handle was made;
// one past the end raises the list error.
Worksheet& sheetOf(const Handle& h) {
    if (h.sheet < 0 || h.sheet >= h.data->book.sheetCount()) raiseError("List index out of bounds (" + std::to_string(h.sheet) + ")", "EListError");
    return h.data->book.sheet(h.sheet);
}

int intArg(const Args& a, std::size_t i) { return static_cast<int>(toInt(a.at(i))); }

// The cells of a handle: its rectangles, or its one cell.
std::vector<CellSpan> spansOf(const Handle& h) {
    // Rectangles come before the row and column. A range without rectangles yields an empty list,
    // so operations on it touch no cell. A cell becomes a span of one cell counted from 1: the
    // script's cell (2, 0) gives top and bottom 3, left and right 1.
    if (h.range && !h.range->rects.empty()) return h.range->rects;
    if (h.row >= 0 && h.col >= 0) return {{h.row + 1, h.col + 1, h.row + 1, h.col + 1}};
    return {};
}

// Calls f with sheet coordinates from 1. Rectangles are taken one after another, so a cell lying
// in two of them is visited twice; f must be an action that may repeat.
template <class F>
void eachCell(const Handle& h, F&& f) {
    for (const CellSpan& s : spansOf(h))
        for (int r = s.top; r <= s.bottom; ++r)
            for (int c = s.left; c <= s.right; ++c) f(r, c);
}

// The one path by which cells and ranges change looks. A handle that covers no cell still has its
// sheet checked, so a bad sheet number raises even then.
void changeLook(Handle& h, const std::function<void(CellLook&)>& change) {
    Worksheet& ws = sheetOf(h);
    eachCell(h, [&](int r, int c) { change(ws.layout().lookToChange(r, c)); });
}

const CellLook& lookOf(const Handle& h) { return sheetOf(h).layout().look(h.row + 1, h.col + 1); }

// Border index: left, right, top, bottom, all.
template <class F>
void eachSide(int index, F&& f) {
    // Index 4 stands for the four sides and calls f for 0 to 3. Any other number outside 0 to 3
    // calls nothing, so such an index from a script leaves the look unchanged.
    if (index == 4)
        for (int s = 0; s < 4; ++s) f(s);
    else if (index >= 0 && index < 4)
        f(index);
}

// ------------------------------------------------------------------ sheet operations

using Cells = std::map<std::pair<int, int>, Variant>;
using Looks = std::map<std::pair<int, int>, CellLook>;

// Rebuilds a sheet's cells and looks through a move of their coordinates
// (nullopt drops the cell).
void remap(Worksheet& ws, const std::function<std::optional<std::pair<int, int>>(int, int)>& to) {
    // Both maps are copied before the sheet is cleared, because to() may send a cell onto the
    // place of one not yet moved, which writing in place would overwrite. If two cells are sent to
    // one place, the later in map order stays. Values and looks are what this function carries
    // over.
    Cells cells = ws.cells();
    Looks looks = ws.layout().looks;
    ws.clear();
    ws.layout().looks.clear();
    for (auto& [at, v] : cells)
        if (auto t = to(at.first, at.second)) ws.setCell(t->first, t->second, v);
    for (auto& [at, l] : looks)
        if (auto t = to(at.first, at.second)) ws.layout().looks[*t] = l;
}

// Rebuilds the sheet without the values and looks inside the rectangle, whose bounds count from 1
// and are inclusive. The work grows with the number of stored cells, not with the size of the
// rectangle, so clearing up to kMaxSheetCols is no dearer than clearing one cell.
void clearRect(Worksheet& ws, int top, int bottom, int left, int right) {
    remap(ws, [&](int r, int c) -> std::optional<std::pair<int, int>> {
        if (r >= top && r <= bottom && c >= left && c <= right) return std::nullopt;
        return std::pair{r, c};
    });
}

// Copies (or moves) a rectangle of cells so that its top left lands at
// (destTop, destLeft).
void copyRect(Worksheet& ws, int top, int bottom, int left, int right, int destTop, int destLeft, bool move) {
    // The copies are taken before anything is cleared, so source and target may overlap. Moving
    // rows 1 and 2 to row 2 gives dr = 1: rows 1 and 2 are cleared, then 2 and 3, and the old
    // contents are written from the copies to 2 and 3.
    Cells cells = ws.cells();
    Looks looks = ws.layout().looks;
    if (move) clearRect(ws, top, bottom, left, right);
    const int dr = destTop - top, dc = destLeft - left;
    // The target is emptied first, so a blank source cell leaves a blank target cell and not the
    // old contents.
    clearRect(ws, top + dr, bottom + dr, left + dc, right + dc);
    for (auto& [at, v] : cells)
        if (at.first >= top && at.first <= bottom && at.second >= left && at.second <= right)
            ws.setCell(at.first + dr, at.second + dc, v);
    for (auto& [at, l] : looks)
        if (at.first >= top && at.first <= bottom && at.second >= left && at.second <= right)
            ws.layout().looks[{at.first + dr, at.second + dc}] = l;
}

// The width in characters a column needs for the texts of its rows.
double fittedWidth(const Worksheet& ws, int col, int top, int bottom) {
    // Finds the longest line of text in the column; a top of 0 or less means no row limits. Bytes
    // of the form 10xxxxxx continue a UTF-8 character and are skipped, so a two-byte Cyrillic
    // letter counts once. A text of "four", a line break and "x" gives 4, and so a width of 5.
    std::size_t longest = 0;
    for (const auto& [at, v] : ws.cells())
        if (at.second == col && (top <= 0 || (at.first >= top && at.first <= bottom))) {
            const std::string t = qx::analysis::CellText(v);
            std::size_t line = 0, n = 0;
            for (std::size_t i = 0; i < t.size(); ++i) {
                if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;
                if (t[i] == '\n') {
                    line = std::max(line, n);
                    n = 0;
                } else {
                    ++n;
                }
            }
            // The last line has no break after it, so its count n is still open and joins the
            // comparison here.
            longest = std::max({longest, line, n});
        }
    return longest ? static_cast<double>(longest) + 1 : 8.43;
}

// Starts at A1 even when the used area begins further in, so columns keep their places. Each row
// ends with CR and LF; an unused sheet gives an empty text.
std::string delimitedText(const Worksheet& ws, char delimiter) {
    auto used = ws.usedRange();
    std::string out;
    if (!used) return out;
    for (int r = 1; r <= used->last.row; ++r) {
        for (int c = 1; c <= used->last.col; ++c) {
            if (c > 1) out += delimiter;
            std::string t = qx::analysis::CellText(ws.cell(r, c));
            // Only the comma form is quoted: a text with a comma, quote or line feed is wrapped in
            // quotes and its own quotes are doubled, so a,"b" becomes "a,""b""". With tabs the
            // text goes out as it is.
            if (delimiter == ',' && t.find_first_of(",\"\n") != std::string::npos) {
                std::string q = "\"";
                for (char ch : t) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                t = q + "\"";
            }
            out += t;
        }
        out += "\r\n";
    }
    return out;
}

// The sheet name and the cell texts are escaped, so that angle brackets in them do not become
// markup. Like delimitedText it starts at A1; a sheet without used cells yields an empty table.
// Looks, widths and merged areas are not written.
std::string htmlText(const Worksheet& ws) {
    auto esc = [](const std::string& t) { return qx::os::XmlEscape(t); };
    std::string out = "<html><head><meta charset=\"utf-8\"><title>" + esc(ws.name()) + "</title></head><body><table border=\"1\">\n";
    if (auto used = ws.usedRange())
        for (int r = 1; r <= used->last.row; ++r) {
            out += "<tr>";
            for (int c = 1; c <= used->last.col; ++c) out += "<td>" + esc(qx::analysis::CellText(ws.cell(r, c))) + "</td>";
            out += "</tr>\n";
        }
    return out + "</table></body></html>\n";
}

// Binary mode keeps the CR LF pairs as they are; text mode on Windows would add another CR before
// each LF. An existing file is replaced, and a failed open or write raises a script error naming
// the file.
void writeText(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())))
        raiseError("Не удалось записать файл " + file, "EFCreateError");
}

// ------------------------------------------------------------------ registration

class XLSFunctions : public qx::script::Module {
public:
    // The owner mark goes on before the first registration and comes off after the last, so that
    // the unit can tell this module's entries from others; the destructor removes them by that
    // mark. Types come before the functions and classes whose declarations name them.
    explicit XLSFunctions(Unit& u) : unit_(u) {
        u.setOwnerMark(this);
        registerTypes();
        registerConstants();
        u.addFunction("function GetXLSFileProtectionMethod(const AFileName: String): Integer",
                      [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
                          return Variant(std::int64_t{GetXLSFileProtectionMethod(toText(a.at(0)))});
                      },
                      "TXLSFile",
                      // clang-format off
                      "Возвращает способ которым защищен файл XLS (xfFileEncryptionNONE,xfFileEncryptionBIFF8Standard,xfFileEncryptionUnsupported)");
        // clang-format on
        for (const auto& [name, sizeValue] : std::initializer_list<std::pair<const char*, int>>{
                 {"xlAutomatic", 65535}, {"xlDefaultColumnWidthPx", 64}, {"xlDefaultRowHeightPx", 17},
                 {"xlColWidthMult", 256}, {"xlRowHeightMult", 20}, {"xlWidthToPixMult_SmallFonts", 7},
                 {"xlWidthToPixMult_LargeFonts", 9}})
            u.addConst(name, "Word", Variant(std::int64_t{sizeValue}));
        // The number of entries in builtInFormats: 23 for the formats 0 to 22 and 13 for 37 to 49.
        // Adding a built-in format means changing this as well.
        u.addConst("xlBuiltinFormatsCount", "Integer", Variant(std::int64_t{36}));
        registerClasses();
        u.setOwnerMark(nullptr);
    }
    // The unit must outlive the module. Without this call it would keep handlers that refer to a
    // module already gone.
    ~XLSFunctions() override { unit_.removeByOwner(this); }

private:
    // The order of names matters, as the code below works with their positions: borders 0 to 3 are
    // single sides and 4 is all of them, validation types 3 and 4 are the two list kinds, text
    // type 0 is the comma form, and totals 2 to 6 select a footer's function. A name put in the
    // middle would shift those after it.
    void registerTypes() {
        Unit& u = unit_;
        u.addSet("TXLSExportOptions", "eoptVisibleOnly");
        u.addEnum("TXLSTotalCalcType", "tcNone, tcUserDef, tcAverage, tcCount, tcMin, tcMax, tcSum");
        u.addEnum("TXLSCellHAlignment", "xlHAlignGeneral, xlHAlignLeft, xlHAlignCenter, xlHAlignRight, xlHAlignFill, "
                                        "xlHAlignJustify, xlHAlignCenterAcrossSelection");
        u.addType("TXLSColorIndex", "Integer");
        u.addType("TXLSCellRotation", "Integer");
        u.addEnum("TTXTFileType", "txtCSV, txtTab");
        u.addEnum("TXLSCellValidationType", "cvtNone, cvtIsInteger, cvtIsNumber, cvtInList, cvtInExplicitList, "
                                            "cvtIsDate, cvtIsTime, cvtTextLength, cvtCustomFormula");
        u.addEnum("TXLSCellValidationErrorStyle", "cveStop, cveWarning, cveInfo");
        u.addEnum("TXLSCellValidationOperation",
                  "cvoNone, cvoBetween, cvoNotBetween, cvoEqual, cvoNotEqual, cvoGT, cvoLT, cvoGTE, cvoLTE");
        u.addEnum("TXLSCellVAlignment", "xlVAlignTop, xlVAlignCenter, xlVAlignBottom, xlVAlignJustify");
        u.addEnum("TXLSCellBorderIndex", "xlBorderLeft, xlBorderRight, xlBorderTop, xlBorderBottom, xlBorderAll");
        u.addEnum("TXLSCellHyperlinkType", "hltAuto, hltURL, hltFile, hltUNC, hltCurrentWorkbook");
        u.addEnum("TXLSBorderStyle", "xlbsNone, xlbsThin, xlbsMedium, xlbsDashed, xlbsDotted, xlbsThick, xlbsDouble, "
                                     "xlbsHair, xlbsMediumDashed, xlbsDashDot, xlbsMediumDashDot, xlbsDashDotDot, "
                                     "xlbsMediumDashDotDot, xlbsSlantedDashDot");
        u.addEnum("TXLSPattern", "xlPatternNone, xlPatternSolid, xlPatternGray50, xlPatternGray75, xlPatternGray25, "
                                 "xlPatternHorizontal, xlPatternVertical, xlPatternDown, xlPatternUp, "
                                 "xlPatternCrissCross, xlPatternChecker, xlPatternLightHorizontal, "
                                 "xlPatternLightVertical, xlPatternLightDown, xlPatternLightUp, xlPatternGrid, "
                                 "xlPatternSemiGray75, xlPatternGray16, xlPatternGray8");
        u.addEnum("TXLSFontUnderlineStyle", "xlFontUnderlineNone, xlFontUnderlineSingle, xlFontUnderlineDouble, "
                                            "xlFontUnderlineSingleAcc, xlFontUnderlineDoubleAcc");
        u.addEnum("TXLSFontSSStyle", "xlFontSSNone, xlFontSSSuper, xlFontSSSub");
        u.addEnum("TXLSPageOrientation", "xlLandscape, xlPortrait");
        u.addEnum("TXLSPrintOrder", "xlDownOver, xlOverDown");
        u.addEnum("TXLSPaperSize",
                  "xlPaperDefault, xlPaperLetter, xlPaperLetterSmall, xlPaperTabloid, xlPaperLedger, xlPaperLegal, "
                  "xlPaperStatement, xlPaperExecutive, xlPaperA3, xlPaperA4, xlPaperA4Small, xlPaperA5, xlPaperB4, "
                  "xlPaperB5, xlPaperFolio, xlPaperQuarto, xlPaper10x14, xlPaper11x17, xlPaperNote, "
                  "xlPaperEnvelope9, xlPaperEnvelope10, xlPaperEnvelope11, xlPaperEnvelope12, xlPaperEnvelope14, "
                  "xlPaperCsheet, xlPaperDsheet, xlPaperEsheet, xlPaperEnvelopeDL, xlPaperEnvelopeC3, "
                  "xlPaperEnvelopeC4");
    }

    void registerConstants() {
        Unit& u = unit_;
        // Scripts of the program may know these already (from the forms).
        for (const auto& [name, v] : std::initializer_list<std::pair<const char*, int>>{
                 {"bsThin", 1}, {"bsMedium", 2}, {"bsThick", 5}, {"bsDouble", 6}})
            if (!u.find(name)) u.addConst(name, "Integer", Variant(std::int64_t{v}));
        for (const auto& [name, v] : std::initializer_list<std::pair<const char*, int>>{
                 {"xlRotationNone", 0}, {"xlRotation45Up", 45}, {"xlRotationVerticalUp", 90},
                 {"xlRotation45Down", 135}, {"xlRotationVerticalDown", 180},
                 {"xlRotationTextVerticalCharHorizontal", 255}})
            u.addConst(name, "Word", Variant(std::int64_t{v}));
        // paletteIndex answers 57 for a colour outside the palette, so a script can compare that
        // result with xlColorAuto.
        u.addConst("xlColorAuto", "Word", Variant(std::int64_t{57}));
        u.addConst("xlColorNone", "Word", Variant(std::int64_t{58}));
        // The place in this list is the colour index less one, so the names must stay in palette
        // order and number 56, as many as the loop below reads. A slash separates two spellings of
        // one colour.
        const char* colors[] = {
            "xlColorBlack", "xlColorWhite", "xlColorRed", "xlColorLightGreen", "xlColorBlue", "xlColorYellow",
            "xlColorVioletRed", "xlColorTurquois", "xlColorDarkRed", "xlColorGreen", "xlColorDarkBlue",
            "xlColorBrownGreen", "xlColorViolet", "xlColorBlueGreen", "xlColorGray25/xlColorGrey25",
            "xlColorGray50/xlColorGrey50", "xlColorBlueViolet", "xlColorCherry2", "xlColorIvory",
            "xlColorLightTurquois", "xlColorDarkViolet", "xlColorCoral", "xlColorCornFlower", "xlColorPastelSky",
            "xlColorDarkBlue2", "xlColorVioletRed2", "xlColorYellow2", "xlColorTurquos2", "xlColorViolet2",
            "xlColorDarkRed2", "xlColorBlueGreen2", "xlColorBlue2", "xlColorSky", "xlColorPaleTurquois",
            "xlColorPaleGreen", "xlColorLightYellow", "xlColorPaleSky", "xlColorRose", "xlColorLilac",
            "xlColorLightBrown", "xlColorDarkSky", "xlColorDarkTurquois", "xlColorGrass", "xlColorGold",
            "xlColorLightOrange", "xlColorOrange", "xlColorDarkBlueGray2/xlColorDarkBlueGrey2",
            "xlColorGray40/xlColorGrey40", "xlColorDarkBlueGray/xlColorDarkBlueGrey", "xlColorEmerald",
            "xlColorDarkGreen", "xlColorOlive", "xlColorBrown", "xlColorCherry", "xlColorIndigo",
            "xlColorGray80/xlColorGrey80"};
        for (int i = 0; i < 56; ++i) {
            std::string names = colors[i];
            // Registers each spelling by itself: "xlColorGray25/xlColorGrey25" at i = 14 becomes
            // two constants, both 15. A name without a slash goes through once, taken whole.
            for (std::size_t at = 0;;) {
                const std::size_t slash = names.find('/', at);
                u.addConst(names.substr(at, slash == std::string::npos ? std::string::npos : slash - at), "Word",
                           Variant(std::int64_t{i + 1}));
                if (slash == std::string::npos) break;
                at = slash + 1;
            }
        }
        // These three are the results of GetXLSFileProtectionMethod, so the numbers have to change
        // in both places together.
        u.addConst("xfFileEncryptionNONE", "Integer", Variant(std::int64_t{0}));
        u.addConst("xfFileEncryptionBIFF8Standard", "Integer", Variant(std::int64_t{10}));
        u.addConst("xfFileEncryptionUnsupported", "Integer", Variant(std::int64_t{-1}));
    }

    // ---- members

    using Get = std::function<Variant(Handle&)>;
    using Set = std::function<void(Handle&, const Variant&)>;
    using Call = std::function<Variant(Handle&, Args&)>;

    // Adapts a getter and a setter that work on a Handle to the unit's handler types. An empty one
    // leaves its handler empty, which makes the property write-only or read-only. A null class is
    // skipped, so callers need not check for one.
    void prop(ClassInfo* c, const char* name, const char* type, Get get, Set set = {}) {
        if (!c) return;
        qx::script::GetHandler g;
        if (get) g = [get](const Variant& self, const ClassInfo*, const std::string&) { return get(handle(self)); };
        qx::script::SetHandler s;
        if (set) s = [set](const Variant& self, const ClassInfo*, const std::string&, const Variant& v) { set(handle(self), v); };
        unit_.addProperty(c, name, type, g, s);
    }
    void method(ClassInfo* c, const char* declaration, Call call) {
        if (!c) return;
        unit_.addMethod(c, declaration, [call](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
            return call(handle(self), a);
        });
    }
    // One handler serves reading and writing: a member name ending in .SET means a write. The
    // arguments then hold the indexes first and the new value after them, so BorderStyle[2] := 1
    // arrives as 2, 1. Without a set function a write that gets here does nothing.
    void indexed(ClassInfo* c, const char* name, const char* indexTypes, const char* type, Call get, bool isDefault = false,
                 std::function<void(Handle&, Args&)> set = {}) {
        if (!c) return;
        qx::script::CallHandler h = [get, set](const Variant& self, const ClassInfo*, const std::string& member, Args& a) {
            if (member.size() > 4 && member.ends_with(".SET")) {
                if (set) set(handle(self), a);
                return Variant();
            }
            return get(handle(self), a);
        };
        if (isDefault) unit_.addDefaultProperty(c, name, indexTypes, type, h, !set);
        else unit_.addIndexProperty(c, name, indexTypes, type, h, !set);
    }

    // The look properties a cell reads and writes, a range and a column write.
    void lookProperties(ClassInfo* c, bool readable) {
        // For a class that is not readable the getter becomes an empty one, and prop registers a
        // write-only property. A range may cover cells with different looks, so it has no single
        // value to return.
        auto look = [readable](Get g) { return readable ? g : Get{}; };
        // The member pointer picks the CellLook field, so one lambda serves a whole group of
        // properties. The inner lambdas capture it by value because the unit keeps them after this
        // function has returned.
        auto flag = [&](const char* name, bool CellLook::*field) {
            prop(c, name, "Boolean", look([field](Handle& h) { return Variant(lookOf(h).*field); }),
                 [field](Handle& h, const Variant& v) { changeLook(h, [&](CellLook& l) { l.*field = qx::script::toBool(v); }); });
        };
        auto integer = [&](const char* name, const char* type, int CellLook::*field) {
            prop(c, name, type, look([field](Handle& h) { return Variant(std::int64_t{lookOf(h).*field}); }),
                 [field](Handle& h, const Variant& v) { changeLook(h, [&](CellLook& l) { l.*field = static_cast<int>(toInt(v)); }); });
        };
        // Keeps the low 24 bits, the 0x00BBGGRR layout of the palette: full red is 0x0000FF, and
        // what a script puts in the top byte is dropped.
        auto rgb = [&](const char* name, std::uint32_t CellLook::*field) {
            prop(c, name, "Integer", look([field](Handle& h) { return Variant(std::int64_t{lookOf(h).*field}); }),
                 [field](Handle& h, const Variant& v) {
                     changeLook(h, [&](CellLook& l) { l.*field = static_cast<std::uint32_t>(toInt(v)) & 0xFFFFFF; });
                 });
        };
        // The look stores a colour and not an index: writing takes the colour from the palette,
        // reading searches for it again. An index whose colour also stands earlier in the palette
        // reads back as the lower one.
        auto colorIndex = [&](const char* name, std::uint32_t CellLook::*field) {
            prop(c, name, "TXLSColorIndex", look([field](Handle& h) { return Variant(std::int64_t{paletteIndex(lookOf(h).*field)}); }),
                 [field](Handle& h, const Variant& v) {
                     changeLook(h, [&](CellLook& l) { l.*field = paletteColor(static_cast<int>(toInt(v))); });
                 });
        };
        flag("FontBold", &CellLook::Bold);
        flag("FontItalic", &CellLook::Italic);
        flag("FontUnderLine", &CellLook::Underline);
        flag("FontStrikeOut", &CellLook::StrikeOut);
        flag("Wrap", &CellLook::Wrap);
        integer("FillPattern", "TXLSPattern", &CellLook::FillPattern);
        integer("HAlign", "TXLSCellHAlignment", &CellLook::HAlign);
        integer("VAlign", "TXLSCellVAlignment", &CellLook::VAlign);
        integer("Rotation", "TXLSCellRotation", &CellLook::Rotation);
        rgb("FontColorRGB", &CellLook::FontColor);
        rgb("FillPatternFGColorRGB", &CellLook::FillColor);
        // Foreground and background share the look's one FillColor, here and in the index forms,
        // so the one written last holds for both.
        rgb("FillPatternBGColorRGB", &CellLook::FillColor);
        colorIndex("FontColorIndex", &CellLook::FontColor);
        colorIndex("FillPatternFGColorIndex", &CellLook::FillColor);
        colorIndex("FillPatternBGColorIndex", &CellLook::FillColor);
        prop(c, "FontName", "String", look([](Handle& h) { return Variant(lookOf(h).FontName); }),
             [](Handle& h, const Variant& v) { changeLook(h, [&](CellLook& l) { l.FontName = toText(v); }); });
        // The size is kept with its fraction but read as a whole number: 10.5 written reads back
        // as 11.
        prop(c, "FontHeight", "Integer", look([](Handle& h) { return Variant(std::int64_t(std::lround(lookOf(h).FontSize))); }),
             [](Handle& h, const Variant& v) { changeLook(h, [&](CellLook& l) { l.FontSize = toFloat(v); }); });
        // The index is a place in the file's format list, not the format's number. An empty code
        // in the look stands for General, so format 0 is matched by its number; a code that is not
        // in the list reads as 0.
        prop(c, "FormatStringIndex", "Integer",
             look([](Handle& h) {
                 const std::string& code = lookOf(h).NumberFormat;
                 const auto& f = h.data->formats;
                 for (std::size_t i = 0; i < f.size(); ++i)
                     if (f[i].second == code || (code.empty() && f[i].first == 0)) return Variant(std::int64_t(i));
                 return Variant(std::int64_t{0});
             }),
             [](Handle& h, const Variant& v) {
                 const auto& f = h.data->formats;
                 // A negative index becomes a very large unsigned number, so the one comparison
                 // below catches both ends. Format 0 is stored as an empty code, the form the
                 // getter looks for.
                 const auto i = static_cast<std::size_t>(toInt(v));
                 if (i >= f.size()) raiseError("List index out of bounds (" + std::to_string(i) + ")", "EListError");
                 const std::string code = f[i].first == 0 ? std::string() : f[i].second;
                 changeLook(h, [&](CellLook& l) { l.NumberFormat = code; });
             });
    }

    void borderProperties(ClassInfo* c, bool readable) {
        // A side above 3 reads as side 3 and a negative one as side 0, as the look has an entry
        // for each side and none for all of them together. A range answers with an unassigned
        // value instead.
        Call get = [](Handle& h, Args& a) {
            const int side = std::min(intArg(a, 0), 3);
            return Variant(std::int64_t{lookOf(h).Borders[static_cast<std::size_t>(std::max(side, 0))].Style});
        };
        indexed(c, "BorderStyle", "TXLSCellBorderIndex", "TXLSBorderStyle", readable ? get : Call([](Handle&, Args&) { return Variant(); }), false,
                [](Handle& h, Args& a) {
                    const int style = intArg(a, 1);
                    // a can be captured by reference because changeLook runs the lambda before it
                    // returns. eachSide works per cell, so index 4 sets four sides on each cell of
                    // a range, inner ones too; BordersOutline frames only the outside.
                    changeLook(h, [&](CellLook& l) { eachSide(intArg(a, 0), [&](int s) { l.Borders[static_cast<std::size_t>(s)].Style = style; }); });
                });
        // Colour and style are separate fields here: setting one leaves the other as it was.
        indexed(c, "BorderColorRGB", "TXLSCellBorderIndex", "Integer",
                [](Handle& h, Args& a) {
                    return Variant(std::int64_t{lookOf(h).Borders[static_cast<std::size_t>(std::clamp(intArg(a, 0), 0, 3))].Color});
                },
                false, [](Handle& h, Args& a) {
                    const auto color = static_cast<std::uint32_t>(toInt(a.at(1))) & 0xFFFFFF;
                    changeLook(h, [&](CellLook& l) { eachSide(intArg(a, 0), [&](int s) { l.Borders[static_cast<std::size_t>(s)].Color = color; }); });
                });
        indexed(c, "BorderColorIndex", "TXLSCellBorderIndex", "TXLSColorIndex",
                [](Handle& h, Args& a) {
                    return Variant(std::int64_t{paletteIndex(lookOf(h).Borders[static_cast<std::size_t>(std::clamp(intArg(a, 0), 0, 3))].Color)});
                },
                false, [](Handle& h, Args& a) {
                    const auto color = paletteColor(intArg(a, 1));
                    changeLook(h, [&](CellLook& l) { eachSide(intArg(a, 0), [&](int s) { l.Borders[static_cast<std::size_t>(s)].Color = color; }); });
                });
    }

    void registerClasses() {
        Unit& u = unit_;
        // Classes are added first and members after, since members name classes of other groups: a
        // file returns a workbook, a workbook its sheets. Classes whose pointer is not kept here
        // are fetched again with findClass.
        auto cls = [&](const char* name, const char* parent) { return u.addClass(name, parent); };
        cls("TXLSCellValidation", "TObject");
        cls("TXLSCellValidations", "TObject");
        ClassInfo* coord = cls("TXLSCellCoord", "TObject");
        cls("TXLSCellCoords", "TObject");
        ClassInfo* file = cls("TXLSFile", "TObject");
        cls("TXLSExportFile", "TComponent");
        cls("TXLSExportCustomComponent", "TComponent");
        cls("TXLSExportDBGrid", "TXLSExportCustomComponent");
        cls("TXLSExportDataSource", "TXLSExportCustomComponent");
        cls("TXLSExportStringGrid", "TXLSExportCustomComponent");
        ClassInfo* numberFormat = cls("TXLSNumberFormat", "TObject");
        ClassInfo* formats = cls("TXLSFormatStrings", "TObject");
        ClassInfo* cell = cls("TXLSCell", "TObject");
        ClassInfo* cells = cls("TXLSCells", "TObject");
        ClassInfo* row = cls("TXLSRow", "TObject");
        ClassInfo* rows = cls("TXLSRows", "TObject");
        ClassInfo* column = cls("TXLSColumn", "TObject");
        ClassInfo* columns = cls("TXLSColumns", "TObject");
        cls("TXLSCellComment", "TObject");
        cls("TXLSCellComments", "TObject");
        ClassInfo* rect = cls("TXLSRangeRect", "TObject");
        ClassInfo* rects = cls("TXLSRangeRects", "TObject");
        // Derives from TXLSRangeRects, so AddRect, SetRect and Rect, which are registered on the
        // parent, work on a range as well.
        ClassInfo* range = cls("TXLSRange", "TXLSRangeRects");
        ClassInfo* ranges = cls("TXLSRanges", "TObject");
        ClassInfo* sheet = cls("TXLSSheet", "TObject");
        ClassInfo* sheets = cls("TXLSSheets", "TObject");
        ClassInfo* book = cls("TXLSWorkBook", "TObject");
        cls("TXLSPageSetup", "TObject");
        cls("TXLSImage", "TObject");
        cls("TXLSImages", "TObject");

        registerValueClasses(coord, numberFormat, rect);
        registerFile(file);
        registerBook(book, sheets, formats);
        registerSheet(sheet);
        registerCells(cells, cell);
        registerRowsColumns(rows, row, columns, column);
        registerRanges(ranges, range, rects);
        registerCoords(u.findClass("TXLSCellCoords"));
        registerPageSetup(u.findClass("TXLSPageSetup"));
        registerNotes(u.findClass("TXLSCellComments"), u.findClass("TXLSCellComment"), u.findClass("TXLSCellValidations"),
                      u.findClass("TXLSCellValidation"), u.findClass("TXLSImages"), u.findClass("TXLSImage"), cell);
        registerExports(u.findClass("TXLSExportFile"), u.findClass("TXLSExportDBGrid"), u.findClass("TXLSExportDataSource"),
                        file);
    }

    // Objects of these three classes are plain values and not handles, so prop cannot serve them.
    // On an object of another kind a getter gives an unassigned value and a setter does nothing,
    // whereas handle() raises.
    void registerValueClasses(ClassInfo* coord, ClassInfo* numberFormat, ClassInfo* rect) {
        Unit& u = unit_;
        auto field = [&](ClassInfo* c, const char* name, const char* type, auto get, auto set) {
            if (!c) return;
            u.addProperty(c, name, type, [get](const Variant& self, const ClassInfo*, const std::string&) { return get(self); },
                          [set](const Variant& self, const ClassInfo*, const std::string&, const Variant& v) { set(self, v); });
        };
        auto rectField = [&](const char* name, int RectValue::*f) {
            field(rect, name, std::string_view(name).starts_with("Row") ? "Word" : "Byte",
                  [f](const Variant& s) {
                      auto* r = qx::script::objectAs<RectValue>(s);
                      return r ? Variant(std::int64_t{r->*f}) : Variant();
                  },
                  [f](const Variant& s, const Variant& v) {
                      if (auto* r = qx::script::objectAs<RectValue>(s)) r->*f = static_cast<int>(toInt(v));
                  });
        };
        rectField("RowFrom", &RectValue::RowFrom);
        rectField("RowTo", &RectValue::RowTo);
        rectField("ColumnFrom", &RectValue::ColumnFrom);
        rectField("ColumnTo", &RectValue::ColumnTo);
        // Scripts create rectangles themselves because GetUsedRect and
        // FindMergedRectContainingCellCoord fill in an object passed to them. Coordinates and
        // number formats are handed out ready-made and get no constructor here.
        if (rect)
            u.addConstructor(rect, "constructor Create", [](const Variant&, const ClassInfo*, const std::string&, Args&) {
                return qx::script::ownedObject(std::make_unique<RectValue>(), "TXLSRangeRect");
            });
        field(numberFormat, "ifmt", "Word",
              [](const Variant& s) {
                  auto* f = qx::script::objectAs<NumberFormatValue>(s);
                  return f ? Variant(std::int64_t{f->ifmt}) : Variant();
              },
              [](const Variant& s, const Variant& v) {
                  if (auto* f = qx::script::objectAs<NumberFormatValue>(s)) f->ifmt = static_cast<int>(toInt(v));
              });
        field(numberFormat, "FormatString", "String",
              [](const Variant& s) {
                  auto* f = qx::script::objectAs<NumberFormatValue>(s);
                  return f ? Variant(f->FormatString) : Variant();
              },
              [](const Variant& s, const Variant& v) {
                  if (auto* f = qx::script::objectAs<NumberFormatValue>(s)) f->FormatString = toText(v);
              });
        field(coord, "Row", "Word",
              [](const Variant& s) {
                  auto* c = qx::script::objectAs<CoordValue>(s);
                  return c ? Variant(std::int64_t{c->Row}) : Variant();
              },
              [](const Variant& s, const Variant& v) {
                  if (auto* c = qx::script::objectAs<CoordValue>(s)) c->Row = static_cast<int>(toInt(v));
              });
        field(coord, "Column", "Word",
              [](const Variant& s) {
                  auto* c = qx::script::objectAs<CoordValue>(s);
                  return c ? Variant(std::int64_t{c->Column}) : Variant();
              },
              [](const Variant& s, const Variant& v) {
                  if (auto* c = qx::script::objectAs<CoordValue>(s)) c->Column = static_cast<int>(toInt(v));
              });
    }

    void registerFile(ClassInfo* file) {
        if (!file) return;
        unit_.addConstructor(file, "constructor Create", [](const Variant&, const ClassInfo*, const std::string&, Args&) {
            Handle h;
            // This constructor and that of TXLSExportFile are where a new shared XlsData is made;
            // handles to sheets, cells and other parts copy the pointer.
            h.data = std::make_shared<XlsData>();
            return make(h, "TXLSFile");
        });
        method(file, "procedure SaveAs(const AFileName: String)", [](Handle& h, Args& a) {
            try {
                h.data->tell(0);
                qx::analysis::WriteWorkbook(h.data->book, toText(a.at(0)));
                h.data->tell(100);
            } catch (const qx::analysis::WorkbookFileError& e) {
                raiseError(e.what(), "EFCreateError");
            }
            return Variant();
        });
        // Shared by both methods that take a password: each raises at once, before any file is
        // touched.
        auto noPassword = [](Handle&, Args&) -> Variant { raiseError("Файлы XLS с паролем не поддерживаются", "Exception"); };
        method(file, "procedure SaveAsProtected(const AFileName: String; const APassword: String)", noPassword);
        method(file, "procedure OpenProtectedFile(const AFileName: String; const APassword: String)", noPassword);
        method(file, "procedure OpenFile(const AFileName: String)", [](Handle& h, Args& a) {
            try {
                h.data->tell(0);
                auto read = qx::analysis::ReadWorkbook(toText(a.at(0)));
                // Moves the new book into the existing XlsData, so workbook and sheet handles a
                // script already holds see the file just opened. If reading fails, the exception
                // comes before this line and the old book is still in place.
                h.data->book = std::move(*read);
                h.data->tell(100);
            } catch (const qx::analysis::WorkbookFileError& e) {
                raiseError(e.what(), "EFOpenError");
            }
            return Variant();
        });
        // Assigns over the shared object, so existing handles stay attached. Besides the sheets
        // this returns formats, ranges, protection flag and progress procedure to their initial
        // state.
        method(file, "procedure Clear", [](Handle& h, Args&) {
            *h.data = XlsData();
            return Variant();
        });
        prop(file, "Workbook", "TXLSWorkbook", [](Handle& h) { return make(at(h.data), "TXLSWorkBook"); });
    }

    void registerBook(ClassInfo* book, ClassInfo* sheets, ClassInfo* formats) {
        prop(book, "Sheets", "TXLSSheets", [](Handle& h) { return make(at(h.data), "TXLSSheets"); });
        prop(book, "FormatStrings", "TXLSFormatStrings", [](Handle& h) { return make(at(h.data), "TXLSFormatStrings"); });
        prop(book, "isProtected", "Boolean", [](Handle& h) { return Variant(h.data->isProtected); });
        // Gives nil rather than an error when no sheet matches, so a script has to test the
        // result. The first match in sheet order wins.
        method(book, "function SheetByName(const ASheetName: string): TXLSSheet", [](Handle& h, Args& a) {
            const std::string name = toText(a.at(0));
            for (int i = 0; i < h.data->book.sheetCount(); ++i)
                if (qx::os::sameTextRus(h.data->book.sheet(i).name(), name)) return make(at(h.data, i), "TXLSSheet");
            return Variant::nil();
        });
        // Leaves the workbook without sheets, unlike Clear on TXLSFile, which brings back Sheet1;
        // a script has to add a sheet before it can write again.
        method(book, "procedure Clear", [](Handle& h, Args&) {
            h.data->book.removeAllSheets();
            return Variant();
        });
        method(book, "procedure Protect(const APassword: String)", [](Handle& h, Args&) {
            h.data->isProtected = true;
            return Variant();
        });
        method(book, "function Unprotect(const APassword: String): Boolean", [](Handle& h, Args&) {
            h.data->isProtected = false;
            return Variant(true);
        });
        method(book, "procedure UnProtectWithoutPassword", [](Handle& h, Args&) {
            h.data->isProtected = false;
            return Variant();
        });

        prop(sheets, "Count", "Integer", [](Handle& h) { return Variant(std::int64_t{h.data->book.sheetCount()}); });
        // The number is checked here, when the handle is made, and again by sheetOf on use, as the
        // sheets may change in between.
        indexed(sheets, "Item", "Integer", "TXLSSheet", [](Handle& h, Args& a) {
            const int i = intArg(a, 0);
            if (i < 0 || i >= h.data->book.sheetCount()) raiseError("List index out of bounds (" + std::to_string(i) + ")", "EListError");
            return make(at(h.data, i), "TXLSSheet");
        }, true);
        method(sheets, "procedure Add(const ASheetName: string)", [](Handle& h, Args& a) {
            try {
                h.data->book.addSheet(toText(a.at(0)));
            } catch (const std::invalid_argument& e) {
                raiseError(e.what(), "Exception");
            }
            return Variant();
        });
        method(sheets, "procedure Clear", [](Handle& h, Args&) {
            h.data->book.removeAllSheets();
            return Variant();
        });
        method(sheets, "procedure Copy(const ASourceInd: Integer; const ADestInd: Integer; const ANewSheetName: String)",
               [](Handle& h, Args& a) {
                   Workbook& b = h.data->book;
                   const int from = intArg(a, 0);
                   if (from < 0 || from >= b.sheetCount()) raiseError("List index out of bounds (" + std::to_string(from) + ")", "EListError");
                   // A copy and not a reference, so that the source stays readable whatever
                   // addSheet does to the workbook's storage.
                   const Worksheet source = b.sheet(from);
                   // Sheets go at the end: the workbook keeps them in the order they came.
                   Worksheet& copy = b.addSheet(toText(a.at(2)));
                   for (const auto& [at, v] : source.cells()) copy.setCell(at.first, at.second, v);
                   copy.layout() = source.layout();
                   return Variant();
               });
        // Rebuilds the workbook without one sheet: the others are copied, the list is emptied, and
        // they are added again in order with cells and layout. Later sheets move down by one: of
        // three sheets, deleting 0 makes the old sheet 1 the new sheet 0.
        auto removeSheet = [](Workbook& b, int index) {
            std::vector<Worksheet> keep;
            for (int i = 0; i < b.sheetCount(); ++i)
                if (i != index) keep.push_back(b.sheet(i));
            b.removeAllSheets();
            for (const Worksheet& w : keep) {
                Worksheet& n = b.addSheet(w.name());
                for (const auto& [at, v] : w.cells()) n.setCell(at.first, at.second, v);
                n.layout() = w.layout();
            }
        };
        method(sheets, "procedure Delete(const Ind: Integer)", [removeSheet](Handle& h, Args& a) {
            const int i = intArg(a, 0);
            if (i < 0 || i >= h.data->book.sheetCount()) raiseError("List index out of bounds (" + std::to_string(i) + ")", "EListError");
            removeSheet(h.data->book, i);
            return Variant();
        });
        method(sheets, "procedure DeleteByName(const ASheetName: String)", [removeSheet](Handle& h, Args& a) {
            const std::string name = toText(a.at(0));
            // The loop has to stop at the first match, because the sheets have been renumbered by
            // then. A name that is not found is passed over without an error, whereas Delete
            // raises for a bad index.
            for (int i = 0; i < h.data->book.sheetCount(); ++i)
                if (qx::os::sameTextRus(h.data->book.sheet(i).name(), name)) {
                    removeSheet(h.data->book, i);
                    break;
                }
            return Variant();
        });

        prop(formats, "FormatsCount", "Integer", [](Handle& h) { return Variant(std::int64_t(h.data->formats.size())); });
        // Takes the position in the list and hands out a copy of the entry. The cast turns a
        // negative index into a large one, so one comparison covers both ends.
        indexed(formats, "Formats", "Integer", "TXLSNumberFormat", [](Handle& h, Args& a) {
            const auto i = static_cast<std::size_t>(intArg(a, 0));
            if (i >= h.data->formats.size()) raiseError("List index out of bounds (" + std::to_string(i) + ")", "EListError");
            auto copy = std::make_unique<NumberFormatValue>();
            copy->ifmt = h.data->formats[i].first;
            copy->FormatString = h.data->formats[i].second;
            return qx::script::ownedObject(std::move(copy), "TXLSNumberFormat");
        }, true);
        // Searches by the format's number and not its position: 37 gives the code that Formats
        // holds at position 23. An unknown number gives an empty text; of two entries with one
        // number the first counts.
        indexed(formats, "FormatByIfmt", "Word", "String", [](Handle& h, Args& a) {
            const int ifmt = intArg(a, 0);
            for (const auto& [i, code] : h.data->formats)
                if (i == ifmt) return Variant(code);
            return Variant(std::string());
        });
        // Does nothing when the code is already listed, whatever its number. A negative ifmt asks
        // for the next free number, at least 164: built-in numbers end at 49, so the first added
        // format gets 164 and the next one 165. Another number is taken as it is.
        auto addFormat = [](XlsData& d, const std::string& code, int ifmt) {
            for (const auto& f : d.formats)
                if (f.second == code) return;
            if (ifmt < 0) {
                ifmt = 164;
                for (const auto& f : d.formats) ifmt = std::max(ifmt, f.first + 1);
            }
            d.formats.emplace_back(ifmt, code);
        };
        method(formats, "procedure AddFormat(const AFmt: String)", [addFormat](Handle& h, Args& a) {
            addFormat(*h.data, toText(a.at(0)), -1);
            return Variant();
        });
        method(formats, "procedure AddFormatAndIfmt(const AFmt: String; const AIfmt: Word)", [addFormat](Handle& h, Args& a) {
            addFormat(*h.data, toText(a.at(0)), intArg(a, 1));
            return Variant();
        });
    }

    void registerSheet(ClassInfo* sheet) {
        // Each of these properties returns a handle to the same sheet under another class, so
        // nothing of the sheet is copied. The class name is kept as a pointer and must be a string
        // literal, since the handler outlives this function.
        auto part = [&](const char* name, const char* cls) {
            prop(sheet, name, cls, [cls](Handle& h) { return make(at(h.data, h.sheet), cls); });
        };
        part("Cells", "TXLSCells");
        part("Rows", "TXLSRows");
        part("Columns", "TXLSColumns");
        part("Ranges", "TXLSRanges");
        prop(sheet, "Index", "Integer", [](Handle& h) { return Variant(std::int64_t{h.sheet}); });
        prop(sheet, "Name", "String", [](Handle& h) { return Variant(sheetOf(h).name()); },
             [](Handle& h, const Variant& v) { sheetOf(h).setName(toText(v)); });
        prop(sheet, "Visible", "Boolean", [](Handle& h) { return Variant(sheetOf(h).layout().visible); },
             [](Handle& h, const Variant& v) { sheetOf(h).layout().visible = qx::script::toBool(v); });
        prop(sheet, "isProtected", "Boolean", [](Handle& h) { return Variant(sheetOf(h).layout().isProtected); });
        method(sheet, "procedure Protect(const APassword: String)", [](Handle& h, Args& a) {
            sheetOf(h).layout().isProtected = true;
            sheetOf(h).layout().password = toText(a.at(0));
            return Variant();
        });
        // The password is compared only while the sheet is protected; an unprotected sheet answers
        // True to any password. After a mismatch the sheet keeps both its protection and its
        // password.
        method(sheet, "function Unprotect(const APassword: String): Boolean", [](Handle& h, Args& a) {
            auto& l = sheetOf(h).layout();
            if (l.isProtected && l.password != toText(a.at(0))) return Variant(false);
            l.isProtected = false;
            l.password.clear();
            return Variant(true);
        });
        method(sheet, "procedure UnProtectWithoutPassword", [](Handle& h, Args&) {
            sheetOf(h).layout().isProtected = false;
            sheetOf(h).layout().password.clear();
            return Variant();
        });
        // Changes the outline level of each row or column in the inclusive range. The script
        // counts from 0 and the maps from 1, so GroupRows(2, 4) lifts sheet rows 3 to 5. Levels
        // stay within 0 to 7, so grouping an eighth time or ungrouping an ungrouped row changes
        // nothing.
        auto group = [&](const char* declaration, bool rowsGroup, int by) {
            method(sheet, declaration, [rowsGroup, by](Handle& h, Args& a) {
                auto& levels = rowsGroup ? sheetOf(h).layout().rowLevels : sheetOf(h).layout().columnLevels;
                for (int i = intArg(a, 0); i <= intArg(a, 1); ++i) {
                    // Reading levels[i + 1] creates a zero entry when there is none; level 0 is
                    // erased again, so no zero levels are left in the map.
                    const int level = std::clamp(levels[i + 1] + by, 0, 7);
                    if (level == 0) levels.erase(i + 1);
                    else levels[i + 1] = level;
                }
                return Variant();
            });
        };
        group("procedure GroupRows(const ARowFrom, ARowTo: Word)", true, 1);
        group("procedure UnGroupRows(const ARowFrom, ARowTo: Word)", true, -1);
        group("procedure GroupColumns(const AColumnFrom, AColumnTo: Byte)", false, 1);
        group("procedure UnGroupColumns(const AColumnFrom, AColumnTo: Byte)", false, -1);
        part("CellComments", "TXLSCellComments");
        part("PageSetup", "TXLSPageSetup");
        part("CellValidations", "TXLSCellValidations");
        part("Images", "TXLSImages");
        prop(sheet, "PageBreaks", "TXLSCellCoords", [](Handle& h) { return make(at(h.data, h.sheet), "TXLSCellCoords"); });
        // The two numbers are stored as counts, without the shift by 1 that cells get: 1 and 0
        // hold the first row and no column.
        method(sheet, "procedure Freeze(const ARow: Word; AColumn: Byte)", [](Handle& h, Args& a) {
            sheetOf(h).layout().frozenRows = intArg(a, 0);
            sheetOf(h).layout().frozenColumns = intArg(a, 1);
            return Variant();
        });
        method(sheet, "procedure UnFreeze", [](Handle& h, Args&) {
            sheetOf(h).layout().frozenRows = sheetOf(h).layout().frozenColumns = 0;
            return Variant();
        });
        // The script must pass a rectangle it has created; its fields are set in place. An unused
        // sheet or another kind of object gives False and leaves the fields alone. A used area of
        // A1:C5 comes back as rows 0 to 4 and columns 0 to 2.
        method(sheet, "function GetUsedRect(var ARect: TXLSRangeRect): Boolean", [](Handle& h, Args& a) {
            auto used = sheetOf(h).usedRange();
            auto* r = qx::script::objectAs<RectValue>(a.at(0));
            if (!used || !r) return Variant(false);
            // The rectangle goes into the object the script passed.
            r->RowFrom = used->first.row - 1;
            r->RowTo = used->last.row - 1;
            r->ColumnFrom = used->first.col - 1;
            r->ColumnTo = used->last.col - 1;
            return Variant(true);
        });
        method(sheet, "function FindMergedRectContainingCellCoord(const ARow: Word; const AColumn: Byte; var ARect: TXLSRangeRect): Boolean;",
               [](Handle& h, Args& a) {
                   // The result is filled by position, rows first: the merged area B2:C4 becomes
                   // RowFrom 1, RowTo 3, ColumnFrom 1, ColumnTo 2. A cell outside a merged area
                   // gives False.
                   const CellSpan* m = sheetOf(h).layout().mergedAt(intArg(a, 0) + 1, intArg(a, 1) + 1);
                   auto* r = qx::script::objectAs<RectValue>(a.at(2));
                   if (!m || !r) return Variant(false);
                   *r = {m->top - 1, m->bottom - 1, m->left - 1, m->right - 1};
                   return Variant(true);
               });
        // Type 0, txtCSV, gives commas; any other value gives tabs. The text is built before the
        // file is opened, so a bad sheet number raises without touching an existing file.
        method(sheet, "procedure SaveAsTXT(const AFileName: String; const AFileType: TTXTFileType)", [](Handle& h, Args& a) {
            writeText(toText(a.at(0)), delimitedText(sheetOf(h), intArg(a, 1) == 0 ? ',' : '\t'));
            return Variant();
        });
        method(sheet, "procedure SaveAsHTML(const AFileName: String)", [](Handle& h, Args& a) {
            writeText(toText(a.at(0)), htmlText(sheetOf(h)));
            return Variant();
        });
    }

    void registerCells(ClassInfo* cells, ClassInfo* cell) {
        indexed(cells, "Cell", "Integer, Integer", "TXLSCell", [](Handle& h, Args& a) {
            Handle c = at(h.data, h.sheet, intArg(a, 0), intArg(a, 1));
            if (c.row < 0 || c.col < 0) raiseError("Ячейка вне листа", "ERangeError");
            return make(c, "TXLSCell");
        }, true);
        indexed(cells, "CellByA1Ref", "String", "TXLSCell", [](Handle& h, Args& a) {
            // ParseCell counts from 1: "B3" comes back as row 3, column 2 and is stored as 2 and
            // 1, the same place as Cell[2, 1].
            auto ref = qx::analysis::ParseCell(toText(a.at(0)));
            if (!ref) raiseError("Неверная ссылка на ячейку: " + toText(a.at(0)), "EConvertError");
            return make(at(h.data, h.sheet, ref->row - 1, ref->col - 1), "TXLSCell");
        });
        method(cells, "procedure ClearCellsRange(ATopRow, ABottomRow, ALeftColumn, ARightColumn: Word)", [](Handle& h, Args& a) {
            clearRect(sheetOf(h), intArg(a, 0) + 1, intArg(a, 1) + 1, intArg(a, 2) + 1, intArg(a, 3) + 1);
            return Variant();
        });
        for (const auto& [declaration, move] : {std::pair{"procedure MoveCellsRange(ATopRow, ABottomRow, ALeftColumn, ARightColumn: Word; ADestTopRow, ADestLeftColumn: Word)", true},
                                                std::pair{"procedure CopyCellsRange(ATopRow, ABottomRow, ALeftColumn, ARightColumn: Word; ADestTopRow, ADestLeftColumn: Word)", false}})
            method(cells, declaration, [move = move](Handle& h, Args& a) {
                copyRect(sheetOf(h), intArg(a, 0) + 1, intArg(a, 1) + 1, intArg(a, 2) + 1, intArg(a, 3) + 1, intArg(a, 4) + 1,
                         intArg(a, 5) + 1, move);
                return Variant();
            });

        prop(cell, "Row", "Integer", [](Handle& h) { return Variant(std::int64_t{h.row}); });
        prop(cell, "Col", "Integer", [](Handle& h) { return Variant(std::int64_t{h.col}); });
        prop(cell, "Value", "Variant", [](Handle& h) { return sheetOf(h).cell(h.row + 1, h.col + 1); },
             [](Handle& h, const Variant& v) { sheetOf(h).setCell(h.row + 1, h.col + 1, v); });
        prop(cell, "ValueAsString", "Variant",
             [](Handle& h) { return Variant(qx::analysis::CellText(sheetOf(h).cell(h.row + 1, h.col + 1))); });
        // Reads True for a cell anywhere inside a merged area. Writing first removes the areas
        // that hold the cell, so False undoes the whole merge and not just this cell's part; True
        // then leaves an area of this one cell.
        prop(cell, "Merged", "Boolean", [](Handle& h) { return Variant(sheetOf(h).layout().mergedAt(h.row + 1, h.col + 1) != nullptr); },
             [](Handle& h, const Variant& v) {
                 auto& m = sheetOf(h).layout().merged;
                 const int r = h.row + 1, c = h.col + 1;
                 std::erase_if(m, [&](const CellSpan& s) { return s.holds(r, c); });
                 if (qx::script::toBool(v)) m.push_back({r, c, r, c});
             });
        // The formula is stored without its equals sign and read back with it: "=A1+B1" is kept as
        // "A1+B1". Both spellings can be written. An empty text, or an equals sign alone, removes
        // the formula. The cell's value is a separate entry and is not computed here.
        prop(cell, "Formula", "String",
             [](Handle& h) {
                 const auto& f = sheetOf(h).layout().formulas;
                 auto it = f.find({h.row + 1, h.col + 1});
                 return Variant(it == f.end() ? std::string() : "=" + it->second);
             },
             [](Handle& h, const Variant& v) {
                 std::string text = toText(v);
                 if (!text.empty() && text.front() == '=') text.erase(0, 1);
                 auto& f = sheetOf(h).layout().formulas;
                 if (text.empty()) f.erase({h.row + 1, h.col + 1});
                 else f[{h.row + 1, h.col + 1}] = text;
             });
        method(cell, "procedure Clear", [](Handle& h, Args&) {
            clearRect(sheetOf(h), h.row + 1, h.row + 1, h.col + 1, h.col + 1);
            return Variant();
        });
        lookProperties(cell, true);
        borderProperties(cell, true);
    }

    void registerRowsColumns(ClassInfo* rows, ClassInfo* row, ClassInfo* columns, ClassInfo* column) {
        // A row handle has no column and a column handle no row; the unused one is -1, and spansOf
        // finds no cells for such a handle.
        indexed(rows, "Row", "Word", "TXLSRow", [](Handle& h, Args& a) { return make(at(h.data, h.sheet, intArg(a, 0)), "TXLSRow"); }, true);
        indexed(columns, "Column", "Word", "TXLSColumn", [](Handle& h, Args& a) {
            Handle c = at(h.data, h.sheet, -1, intArg(a, 0));
            return make(c, "TXLSColumn");
        }, true);
        // Moves the rows from the given one on, counted from 1. With a negative by, that many rows
        // starting at from are dropped and the rest close the gap: DeleteRows(1, 2) gives from 2
        // and by -2, so rows 2 and 3 go and row 4 becomes 2.
        auto shiftRows = [](Worksheet& ws, int from, int by) {
            remap(ws, [&](int r, int c) -> std::optional<std::pair<int, int>> {
                if (r < from) return std::pair{r, c};
                if (by < 0 && r < from - by) return std::nullopt;
                return std::pair{r + by, c};
            });
        };
        auto shiftColumns = [](Worksheet& ws, int from, int by) {
            remap(ws, [&](int r, int c) -> std::optional<std::pair<int, int>> {
                if (c < from) return std::pair{r, c};
                if (by < 0 && c < from - by) return std::nullopt;
                return std::pair{r, c + by};
            });
        };
        // The script's row counts from 0 and the new rows go after it, hence the 2: one for the
        // change of base and one for "after". InsertRows(2, 3) starts at sheet row 4, which moves
        // to 7.
        method(rows, "procedure InsertRows(ARowAfter: Word; RowCountToInsert: Word)", [shiftRows](Handle& h, Args& a) {
            shiftRows(sheetOf(h), intArg(a, 0) + 2, intArg(a, 1));
            return Variant();
        });
        method(rows, "procedure DeleteRows(ATopRow, ABottomRow: Word)", [shiftRows](Handle& h, Args& a) {
            shiftRows(sheetOf(h), intArg(a, 0) + 1, -(intArg(a, 1) - intArg(a, 0) + 1));
            return Variant();
        });
        method(rows, "procedure ClearRows(ATopRow, ABottomRow: Word)", [](Handle& h, Args& a) {
            clearRect(sheetOf(h), intArg(a, 0) + 1, intArg(a, 1) + 1, 1, qx::analysis::kMaxSheetCols);
            return Variant();
        });
        for (const auto& [declaration, move] : {std::pair{"procedure CopyRows(ATopRow, ABottomRow: Word; ADestTopRow: Word)", false},
                                                std::pair{"procedure MoveRows(ATopRow, ABottomRow: Word; ADestTopRow: Word)", true}})
            method(rows, declaration, [move = move](Handle& h, Args& a) {
                // Whole rows are a rectangle from column 1 to the last possible one, copied to
                // column 1, so that columns do not shift.
                copyRect(sheetOf(h), intArg(a, 0) + 1, intArg(a, 1) + 1, 1, qx::analysis::kMaxSheetCols, intArg(a, 2) + 1, 1, move);
                return Variant();
            });
        method(columns, "procedure InsertColumns(AColumnAfter: Word; ColumnCountToInsert: Word)", [shiftColumns](Handle& h, Args& a) {
            shiftColumns(sheetOf(h), intArg(a, 0) + 2, intArg(a, 1));
            return Variant();
        });
        method(columns, "procedure DeleteColumns(ALeftColumn, ARightColumn: Word)", [shiftColumns](Handle& h, Args& a) {
            shiftColumns(sheetOf(h), intArg(a, 0) + 1, -(intArg(a, 1) - intArg(a, 0) + 1));
            return Variant();
        });
        method(columns, "procedure ClearColumns(ALeftColumn, ARightColumn: Word)", [](Handle& h, Args& a) {
            clearRect(sheetOf(h), 1, qx::analysis::kMaxSheetRows, intArg(a, 0) + 1, intArg(a, 1) + 1);
            return Variant();
        });
        for (const auto& [declaration, move] : {std::pair{"procedure CopyColumns(ALeftColumn, ARightColumn: Word; ADestLeftColumn: Word)", false},
                                                std::pair{"procedure MoveColumns(ALeftColumn, ARightColumn: Word; ADestLeftColumn: Word)", true}})
            method(columns, declaration, [move = move](Handle& h, Args& a) {
                copyRect(sheetOf(h), 1, qx::analysis::kMaxSheetRows, intArg(a, 0) + 1, intArg(a, 1) + 1, 1, intArg(a, 2) + 1, move);
                return Variant();
            });
        method(columns, "procedure AutoFit(const ALeftColumn, ARightColumn: Word; const ATopRow, ABottomRow: Integer; const AMaxWidthPx: Word)",
               [](Handle& h, Args& a) {
                   Worksheet& ws = sheetOf(h);
                   int left = intArg(a, 0), right = intArg(a, 1);
                   const int top = intArg(a, 2), bottom = intArg(a, 3);
                   const int maxPx = intArg(a, 4);
                   // Four zeros are the sign for the columns of the used area; a script that wants
                   // column A alone has to give row bounds. On an unused sheet nothing is fitted.
                   if (left == 0 && right == 0 && top == 0 && bottom == 0) {
                       // Every column of the sheet.
                       auto used = ws.usedRange();
                       if (!used) return Variant();
                       left = used->first.col - 1;
                       right = used->last.col - 1;
                   }
                   // True when the script gives rows to measure: only these are then looked at,
                   // and the pixel limit applies. Otherwise fittedWidth gets 0 for both bounds and
                   // takes the whole column.
                   const bool full = !(top == 0 && bottom == 0);
                   for (int c = left; c <= right; ++c) {
                       double w = fittedWidth(ws, c + 1, full ? top + 1 : 0, full ? bottom + 1 : 0);
                       // A limit of 70 pixels allows 10 characters, at 7 pixels each, the factor
                       // that WidthPx uses too.
                       if (full && maxPx > 0) w = std::min(w, maxPx / 7.0);
                       ws.layout().columnWidths[c + 1] = w;
                   }
                   return Variant();
               });

        // A row without an entry of its own reads as 12.75. The lookup uses find and not the index
        // operator, so reading does not create an entry.
        prop(row, "Height", "Double", [](Handle& h) {
            const auto& rh = sheetOf(h).layout().rowHeights;
            auto it = rh.find(h.row + 1);
            return Variant(it == rh.end() ? 12.75 : it->second);
        }, [](Handle& h, const Variant& v) { sheetOf(h).layout().rowHeights[h.row + 1] = toFloat(v); });
        // Takes 4 pixels for 3 points: the default 12.75 reads as 17, and writing 20 stores 15.
        prop(row, "HeightPx", "Integer", [](Handle& h) {
            const auto& rh = sheetOf(h).layout().rowHeights;
            auto it = rh.find(h.row + 1);
            return Variant(std::int64_t(std::lround((it == rh.end() ? 12.75 : it->second) * 4 / 3)));
        }, [](Handle& h, const Variant& v) { sheetOf(h).layout().rowHeights[h.row + 1] = toFloat(v) * 0.75; });
        method(row, "procedure Clear", [](Handle& h, Args&) {
            clearRect(sheetOf(h), h.row + 1, h.row + 1, 1, qx::analysis::kMaxSheetCols);
            return Variant();
        });
        // Nothing is measured here: the row's own height is removed, after which Height reads as
        // the default again.
        method(row, "procedure AutoFit", [](Handle& h, Args&) {
            sheetOf(h).layout().rowHeights.erase(h.row + 1);
            return Variant();
        });
        prop(column, "Width", "Double", [](Handle& h) {
            const auto& cw = sheetOf(h).layout().columnWidths;
            auto it = cw.find(h.col + 1);
            return Variant(it == cw.end() ? 8.43 : it->second);
        }, [](Handle& h, const Variant& v) { sheetOf(h).layout().columnWidths[h.col + 1] = toFloat(v); });
        // Takes 7 pixels for a character: writing 70 stores 10, and the default 8.43 reads as 59.
        prop(column, "WidthPx", "Integer", [](Handle& h) {
            const auto& cw = sheetOf(h).layout().columnWidths;
            auto it = cw.find(h.col + 1);
            return Variant(std::int64_t(std::lround((it == cw.end() ? 8.43 : it->second) * 7)));
        }, [](Handle& h, const Variant& v) { sheetOf(h).layout().columnWidths[h.col + 1] = toFloat(v) / 7; });
        // True as soon as one merged area of the sheet crosses this column, in whatever rows.
        prop(column, "Merged", "Boolean", [](Handle& h) {
            for (const CellSpan& s : sheetOf(h).layout().merged)
                if (h.col + 1 >= s.left && h.col + 1 <= s.right) return Variant(true);
            return Variant(false);
        });
        method(column, "procedure Clear", [](Handle& h, Args&) {
            clearRect(sheetOf(h), 1, qx::analysis::kMaxSheetRows, h.col + 1, h.col + 1);
            return Variant();
        });
    }

    void registerRanges(ClassInfo* ranges, ClassInfo* range, ClassInfo* rects) {
        // Rects() must come before the push: it creates r.range, and pushing first would put a
        // null pointer into the list that RangeByName follows. List and handle then share one
        // RangeData, so the range can still be found after the script drops its variable.
        auto newRange = [](Handle& h, std::vector<CellSpan> spans) {
            Handle r = at(h.data, h.sheet);
            r.Rects() = std::move(spans);
            h.data->ranges[h.sheet].push_back(r.range);
            return make(r, "TXLSRange");
        };
        method(ranges, "function Add: TXLSRange", [newRange](Handle& h, Args&) { return newRange(h, {}); });
        method(ranges, "function AddFromA1Ref(ARangeA1Ref: String): TXLSRange", [newRange](Handle& h, Args& a) {
            std::vector<CellSpan> spans;
            const std::string text = toText(a.at(0));
            // Splits at commas or semicolons: "A1:B2;D4:D5" gives two rectangles, rows 1 to 2 by
            // columns 1 to 2, and rows 4 to 5 in column 4. The pieces are parsed before the range
            // is made, so a bad one raises and adds no range to the sheet.
            for (std::size_t at = 0;;) {
                const std::size_t sep = text.find_first_of(",;", at);
                const std::string piece = text.substr(at, sep == std::string::npos ? std::string::npos : sep - at);
                auto r = qx::analysis::ParseRange(piece);
                if (!r) raiseError("Неверная ссылка на диапазон: " + text, "EConvertError");
                spans.push_back({r->first.row, r->first.col, r->last.row, r->last.col});
                if (sep == std::string::npos) break;
                at = sep + 1;
            }
            return newRange(h, std::move(spans));
        });
        prop(ranges, "RangesCount", "Integer", [](Handle& h) { return Variant(std::int64_t(h.data->ranges[h.sheet].size())); });
        prop(ranges, "Sheet", "TXLSSheet", [](Handle& h) { return make(at(h.data, h.sheet), "TXLSSheet"); });
        auto rangeHandle = [](Handle& h, const std::shared_ptr<RangeData>& d) {
            Handle r = at(h.data, h.sheet);
            r.range = d;
            return make(r, "TXLSRange");
        };
        indexed(ranges, "Range", "Integer", "TXLSRange", [rangeHandle](Handle& h, Args& a) {
            auto& list = h.data->ranges[h.sheet];
            const int i = intArg(a, 0);
            if (i < 0 || i >= static_cast<int>(list.size())) raiseError("List index out of bounds (" + std::to_string(i) + ")", "EListError");
            return rangeHandle(h, list[static_cast<std::size_t>(i)]);
        }, true);
        indexed(ranges, "RangeByName", "String", "TXLSRange", [rangeHandle](Handle& h, Args& a) {
            const std::string name = toText(a.at(0));
            // The first match is returned, and nil if there is none. Ranges that were not named
            // take part with an empty name.
            for (const auto& d : h.data->ranges[h.sheet])
                if (qx::os::sameTextRus(d->name, name)) return rangeHandle(h, d);
            return Variant::nil();
        });
        prop(range, "Sheet", "TXLSSheet", [](Handle& h) { return make(at(h.data, h.sheet), "TXLSSheet"); });
        // The arguments come as two rows and two columns, but CellSpan wants top, left, bottom,
        // right, hence the order 0, 2, 1, 3. AddRect(0, 1, 2, 4) adds C1:E2.
        method(rects, "procedure AddRect(const ARowFrom, ARowTo: Word; AColumnFrom, AColumnTo: Byte)", [](Handle& h, Args& a) {
            h.Rects().push_back({intArg(a, 0) + 1, intArg(a, 2) + 1, intArg(a, 1) + 1, intArg(a, 3) + 1});
            return Variant();
        });
        // Replaces a rectangle with the same reordering as AddRect, one argument further on
        // because the index comes first. An index equal to the count raises; it does not append.
        method(rects, "procedure SetRect(const Ind: Integer;const ARowFrom, ARowTo: Word; AColumnFrom, AColumnTo: Byte)",
               [](Handle& h, Args& a) {
                   const auto i = static_cast<std::size_t>(intArg(a, 0));
                   if (i >= h.Rects().size()) raiseError("List index out of bounds (" + std::to_string(i) + ")", "EListError");
                   h.Rects()[i] = {intArg(a, 1) + 1, intArg(a, 3) + 1, intArg(a, 2) + 1, intArg(a, 4) + 1};
                   return Variant();
               });
        // Returns a copy counted from 0. To change the range a script calls SetRect, since writing
        // to the copy has no effect on it.
        indexed(rects, "Rect", "Integer", "TXLSRangeRect", [](Handle& h, Args& a) {
            const auto i = static_cast<std::size_t>(intArg(a, 0));
            if (i >= h.Rects().size()) raiseError("List index out of bounds (" + std::to_string(i) + ")", "EListError");
            const CellSpan& s = h.Rects()[i];
            return qx::script::ownedObject(std::make_unique<RectValue>(RectValue{s.top - 1, s.bottom - 1, s.left - 1, s.right - 1}),
                                           "TXLSRangeRect");
        }, true);
        method(range, "procedure MergeCells", [](Handle& h, Args&) {
            auto& m = sheetOf(h).layout().merged;
            // Merged areas that share a cell with the new rectangle are removed first, so none
            // overlap it: merging B2:C3 removes an earlier A1:B2. This holds within one range too,
            // where a later rectangle replaces an earlier one it overlaps.
            for (const CellSpan& s : h.Rects()) {
                std::erase_if(m, [&](const CellSpan& o) {
                    return o.left <= s.right && s.left <= o.right && o.top <= s.bottom && s.top <= o.bottom;
                });
                m.push_back(s);
            }
            return Variant();
        });
        // True only when each rectangle is itself a merged area with the same bounds; lying inside
        // a larger one does not count. A range without rectangles is tested first, as the loop
        // would pass over nothing and end in True.
        prop(range, "Merged", "Boolean", [](Handle& h) {
            if (h.Rects().empty()) return Variant(false);
            for (const CellSpan& s : h.Rects())
                if (std::find(sheetOf(h).layout().merged.begin(), sheetOf(h).layout().merged.end(), s) ==
                    sheetOf(h).layout().merged.end())
                    return Variant(false);
            return Variant(true);
        });
        // A cell counts as filled by its value, not by its look. A range without rectangles visits
        // no cell and is empty.
        prop(range, "Empty", "Boolean", [](Handle& h) {
            bool empty = true;
            eachCell(h, [&](int r, int c) {
                if (!sheetOf(h).cell(r, c).isEmpty()) empty = false;
            });
            return Variant(empty);
        });
        prop(range, "Name", "String", [](Handle& h) { return Variant(h.Name()); }, [](Handle& h, const Variant& v) { h.Name() = toText(v); });
        prop(range, "Value", "Variant", {}, [](Handle& h, const Variant& v) {
            eachCell(h, [&](int r, int c) { sheetOf(h).setCell(r, c, v); });
        });
        lookProperties(range, false);
        borderProperties(range, false);
        // Sets a border only where a cell lies on the chosen edge of its rectangle: 0 to 3 are
        // left, right, top and bottom, 4 is all of them. In A1:B2 with edge 4, A1 gets left and
        // top, B2 right and bottom. Rectangles are framed one by one, not as a whole.
        auto outline = [](Handle& h, int colorIndex, int style, int edge) {
            Worksheet& ws = sheetOf(h);
            const std::uint32_t color = paletteColor(colorIndex);
            for (const CellSpan& s : h.Rects())
                for (int r = s.top; r <= s.bottom; ++r)
                    for (int c = s.left; c <= s.right; ++c) {
                        CellLook& l = ws.layout().lookToChange(r, c);
                        auto set = [&](int side) { l.Borders[static_cast<std::size_t>(side)] = {style, color}; };
                        if (c == s.left && (edge == 0 || edge == 4)) set(0);
                        if (c == s.right && (edge == 1 || edge == 4)) set(1);
                        if (r == s.top && (edge == 2 || edge == 4)) set(2);
                        if (r == s.bottom && (edge == 3 || edge == 4)) set(3);
                    }
        };
        method(range, "procedure BordersOutline(AColorIndex: TXLSColorIndex; AStyle: TXLSBorderStyle)", [outline](Handle& h, Args& a) {
            outline(h, intArg(a, 0), intArg(a, 1), 4);
            return Variant();
        });
        method(range, "procedure BordersEdge(AColorIndex: TXLSColorIndex;  AStyle: TXLSBorderStyle;Edge: TXLSCellBorderIndex)",
               [outline](Handle& h, Args& a) {
                   outline(h, intArg(a, 0), intArg(a, 1), intArg(a, 2));
                   return Variant();
               });
    }

    // Comments, validations, pictures and links of cells (kept by .xlsx).
    void registerNotes(ClassInfo* comments, ClassInfo* comment, ClassInfo* validations, ClassInfo* validation,
                       ClassInfo* images, ClassInfo* image, ClassInfo* cell) {
        using qx::analysis::CellComment;
        using qx::analysis::CellValidation;
        using qx::analysis::SheetImage;
        // The index operator makes an empty comment at the cell when there is none, so a script
        // can set Text without adding a comment first. Reading a text or size goes through here
        // and creates the entry too.
        auto commentAt = [](Handle& h) -> CellComment& { return sheetOf(h).layout().comments[{h.row + 1, h.col + 1}]; };
        indexed(comments, "Comment", "Integer, Integer", "TXLSCellComment", [](Handle& h, Args& a) {
            return make(at(h.data, h.sheet, intArg(a, 0), intArg(a, 1)), "TXLSCellComment");
        }, true);
        // Steps through the sheet's comments to the given position and returns a handle to that
        // cell. The handle keeps the cell and not the position, so it stays on its cell when other
        // comments come or go.
        indexed(comments, "Item", "Integer", "TXLSCellComment", [](Handle& h, Args& a) {
            const auto& all = sheetOf(h).layout().comments;
            auto it = all.begin();
            const int i = intArg(a, 0);
            if (i < 0 || i >= static_cast<int>(all.size())) raiseError("List index out of bounds (" + std::to_string(i) + ")", "EListError");
            std::advance(it, i);
            return make(at(h.data, h.sheet, it->first.first - 1, it->first.second - 1), "TXLSCellComment");
        });
        auto text = [&](const char* name, std::string CellComment::*f) {
            prop(comment, name, "String", [commentAt, f](Handle& h) { return Variant(commentAt(h).*f); },
                 [commentAt, f](Handle& h, const Variant& v) { commentAt(h).*f = toText(v); });
        };
        text("Text", &CellComment::Text);
        text("Author", &CellComment::Author);
        prop(comment, "RichFormat", "String", [](Handle&) { return Variant(std::string()); }, [](Handle&, const Variant&) {});
        auto size = [&](const char* name, int CellComment::*f) {
            prop(comment, name, "Integer", [commentAt, f](Handle& h) { return Variant(std::int64_t{commentAt(h).*f}); },
                 [commentAt, f](Handle& h, const Variant& v) { commentAt(h).*f = static_cast<int>(toInt(v)); });
        };
        size("WidthPx", &CellComment::WidthPx);
        size("HeightPx", &CellComment::HeightPx);
        prop(comment, "Row", "Integer", [](Handle& h) { return Variant(std::int64_t{h.row}); });
        prop(comment, "Column", "Integer", [](Handle& h) { return Variant(std::int64_t{h.col}); });
        // Overwrites the four fields of the comment. With addAuthor the name goes on a line of its
        // own above the text: author "Desk" and text "check" give "Desk:" and below it "check". An
        // empty author adds no heading.
        auto assign = [commentAt](Handle& h, const std::string& t, const std::string& author, bool addAuthor, int w, int hh) {
            CellComment& c = commentAt(h);
            c.Author = author;
            c.Text = addAuthor && !author.empty() ? author + ":\n" + t : t;
            c.WidthPx = w;
            c.HeightPx = hh;
        };
        // Passes 0 for both sizes, which replaces a size set earlier. ARichFormat is not used,
        // here or in AssignWithSize.
        method(comment, "procedure Assign(const AText: String; const AAuthor: String;  const ARichFormat: String; const AddAuthorToText: Boolean)",
               [assign](Handle& h, Args& a) {
                   assign(h, toText(a.at(0)), toText(a.at(1)), qx::script::toBool(a.at(3)), 0, 0);
                   return Variant();
               });
        method(comment, "procedure AssignWithSize(const AText: String; const AAuthor: String;  const ARichFormat: String;  const AWidthPx: Integer; const AHeightPx: Integer;const AddAuthorToText: Boolean)",
               [assign](Handle& h, Args& a) {
                   assign(h, toText(a.at(0)), toText(a.at(1)), qx::script::toBool(a.at(5)), intArg(a, 3), intArg(a, 4));
                   return Variant();
               });
        method(comment, "procedure Clear", [](Handle& h, Args&) {
            sheetOf(h).layout().comments.erase({h.row + 1, h.col + 1});
            return Variant();
        });

        // Validations: a validation handle is its sheet and its place (in `row`).
        auto validationOf = [](Handle& h) -> CellValidation& {
            // The place is checked on each access and not when the handle is made: Item with a bad
            // number gives an object, and the error comes at its first property. imageOf below
            // works the same way.
            auto& all = sheetOf(h).layout().validations;
            if (h.row < 0 || h.row >= static_cast<int>(all.size())) raiseError("List index out of bounds (" + std::to_string(h.row) + ")", "EListError");
            return all[static_cast<std::size_t>(h.row)];
        };
        prop(validations, "Count", "Integer", [](Handle& h) { return Variant(std::int64_t(sheetOf(h).layout().validations.size())); });
        indexed(validations, "Item", "Integer", "TXLSCellValidation", [](Handle& h, Args& a) {
            return make(at(h.data, h.sheet, intArg(a, 0)), "TXLSCellValidation");
        });
        // Reads four arguments from the given one on, two rows and then two columns counted from
        // 0, and reorders them to top, left, bottom, right from 1.
        auto area = [](Args& a, std::size_t from) {
            return CellSpan{intArg(a, from) + 1, intArg(a, from + 2) + 1, intArg(a, from + 1) + 1, intArg(a, from + 3) + 1};
        };
        method(validations, "procedure AddValidation(ValidationType: TXLSCellValidationType; Operation: TXLSCellValidationOperation;Expression1: String;Expression2: String; AllowBlank: Boolean;ShowInputMessage: Boolean; ShowErrorMessage: Boolean; ErrorStyle: TXLSCellValidationErrorStyle; InputTitle: String;InputMessage: String;ErrorTitle: String; ErrorMessage: String;AreaRowFrom, AreaRowTo: Word; AreaColumnFrom, AreaColumnTo: Byte)",
               [area](Handle& h, Args& a) {
                   CellValidation v;
                   v.Type = intArg(a, 0);
                   // The list kinds are refused because they need what this method has no
                   // arguments for: the drop-down switch and, for explicit lists, the items.
                   if (v.Type == 3) raiseError("Use AddListValidation method for list validations.", "Exception");
                   if (v.Type == 4) raiseError("Use AddExplicitListValidation method for list validations.", "Exception");
                   v.Operation = intArg(a, 1);
                   v.Expression1 = toText(a.at(2));
                   v.Expression2 = toText(a.at(3));
                   v.AllowBlank = qx::script::toBool(a.at(4));
                   v.ShowInputMessage = qx::script::toBool(a.at(5));
                   v.ShowErrorMessage = qx::script::toBool(a.at(6));
                   v.ErrorStyle = intArg(a, 7);
                   v.InputTitle = toText(a.at(8));
                   v.InputMessage = toText(a.at(9));
                   v.ErrorTitle = toText(a.at(10));
                   v.ErrorMessage = toText(a.at(11));
                   v.Areas.push_back(area(a, 12));
                   // Comes after the arguments have been converted, so one that cannot be
                   // converted leaves the sheet's list as it was.
                   sheetOf(h).layout().validations.push_back(std::move(v));
                   return Variant();
               });
        // Serves both list forms, whose arguments differ only at the start: an explicit list
        // begins with values and separator, the other with one formula. at marks the first common
        // argument, 2 or 1, and the rest are read relative to it, so the area starts at 11 or 10.
        auto listValidation = [area](Handle& h, Args& a, bool explicitList) {
            CellValidation v;
            v.Type = explicitList ? 4 : 3;
            std::size_t at = 0;
            if (explicitList) {
                const std::string values = toText(a.at(0)), separator = toText(a.at(1));
                for (std::size_t from = 0;;) {
                    // An empty separator counts as not found, so the whole text is one item;
                    // searching for it would match at the same place each time and the loop would
                    // not end. Otherwise "a;b;" split at ";" gives "a", "b" and an empty item.
                    const std::size_t sep = separator.empty() ? std::string::npos : values.find(separator, from);
                    v.Items.push_back(values.substr(from, sep == std::string::npos ? std::string::npos : sep - from));
                    if (sep == std::string::npos) break;
                    from = sep + separator.size();
                }
                at = 2;
            } else {
                v.Expression1 = toText(a.at(0));
                at = 1;
            }
            v.AllowBlank = qx::script::toBool(a.at(at));
            v.InCellDropdown = qx::script::toBool(a.at(at + 1));
            v.ShowInputMessage = qx::script::toBool(a.at(at + 2));
            v.ShowErrorMessage = qx::script::toBool(a.at(at + 3));
            v.ErrorStyle = intArg(a, at + 4);
            v.InputTitle = toText(a.at(at + 5));
            v.InputMessage = toText(a.at(at + 6));
            v.ErrorTitle = toText(a.at(at + 7));
            v.ErrorMessage = toText(a.at(at + 8));
            v.Areas.push_back(area(a, at + 9));
            sheetOf(h).layout().validations.push_back(std::move(v));
            return Variant();
        };
        method(validations, "procedure AddListValidation(ListAreaFormula: String; AllowBlank: Boolean; InCellDropdown: Boolean;ShowInputMessage: Boolean; ShowErrorMessage: Boolean; ErrorStyle: TXLSCellValidationErrorStyle;InputTitle: String;  InputMessage: String; ErrorTitle: String; ErrorMessage: String;AreaRowFrom, AreaRowTo: Word; AreaColumnFrom, AreaColumnTo: Byte)",
               [listValidation](Handle& h, Args& a) { return listValidation(h, a, false); });
        method(validations, "procedure AddExplicitListValidation(ListValues: String;ListSeparator: String;AllowBlank: Boolean;InCellDropdown: Boolean;ShowInputMessage: Boolean;ShowErrorMessage: Boolean;ErrorStyle: TXLSCellValidationErrorStyle;InputTitle: String;  InputMessage: String; ErrorTitle: String;   ErrorMessage: String;AreaRowFrom, AreaRowTo: Word;AreaColumnFrom, AreaColumnTo: Byte)",
               [listValidation](Handle& h, Args& a) { return listValidation(h, a, true); });
        // In these helpers the member pointer selects the field and validationOf finds the entry
        // anew on each call, so no reference into the list is kept between calls.
        auto vText = [&](const char* name, std::string CellValidation::*f) {
            prop(validation, name, "String", [validationOf, f](Handle& h) { return Variant(validationOf(h).*f); },
                 [validationOf, f](Handle& h, const Variant& v) { validationOf(h).*f = toText(v); });
        };
        vText("InputTitle", &CellValidation::InputTitle);
        vText("InputMessage", &CellValidation::InputMessage);
        vText("ErrorTitle", &CellValidation::ErrorTitle);
        vText("ErrorMessage", &CellValidation::ErrorMessage);
        vText("Expression1", &CellValidation::Expression1);
        vText("Expression2", &CellValidation::Expression2);
        auto vInt = [&](const char* name, const char* type, int CellValidation::*f) {
            prop(validation, name, type, [validationOf, f](Handle& h) { return Variant(std::int64_t{validationOf(h).*f}); },
                 [validationOf, f](Handle& h, const Variant& v) { validationOf(h).*f = static_cast<int>(toInt(v)); });
        };
        vInt("ValidationType", "TXLSCellValidationType", &CellValidation::Type);
        vInt("ValidationOperation", "TXLSCellValidationOperation", &CellValidation::Operation);
        vInt("ErrorStyle", "TXLSCellValidationErrorStyle", &CellValidation::ErrorStyle);
        auto vFlag = [&](const char* name, bool CellValidation::*f) {
            prop(validation, name, "Boolean", [validationOf, f](Handle& h) { return Variant(validationOf(h).*f); },
                 [validationOf, f](Handle& h, const Variant& v) { validationOf(h).*f = qx::script::toBool(v); });
        };
        vFlag("AllowBlank", &CellValidation::AllowBlank);
        vFlag("InCellDropdown", &CellValidation::InCellDropdown);
        vFlag("ShowInputMessage", &CellValidation::ShowInputMessage);
        vFlag("ShowErrorMessage", &CellValidation::ShowErrorMessage);

        // Pictures: a picture handle is its sheet and its place (in `row`).
        auto imageOf = [](Handle& h) -> SheetImage& {
            auto& all = sheetOf(h).layout().images;
            if (h.row < 0 || h.row >= static_cast<int>(all.size())) raiseError("List index out of bounds (" + std::to_string(h.row) + ")", "EListError");
            return all[static_cast<std::size_t>(h.row)];
        };
        prop(images, "Count", "Integer", [](Handle& h) { return Variant(std::int64_t(sheetOf(h).layout().images.size())); });
        indexed(images, "Item", "Integer", "TXLSImage", [](Handle& h, Args& a) { return make(at(h.data, h.sheet, intArg(a, 0)), "TXLSImage"); },
                true);
        method(images, "procedure Add(AFileName: String; ALeftColumn, ATopRow: Integer)", [](Handle& h, Args& a) {
            // Keeps the file name and the place only; the picture file is not opened here, so a
            // wrong name gives no error at this point. Column comes before row, and both are
            // stored as given.
            sheetOf(h).layout().images.push_back({toText(a.at(0)), intArg(a, 1), intArg(a, 2)});
            return Variant();
        });
        method(images, "procedure AddStretch(AFileName: String; ALeftColumn, ATopRow, ARightColumn, ABottomRow: Integer)",
               [](Handle& h, Args& a) {
                   sheetOf(h).layout().images.push_back({toText(a.at(0)), intArg(a, 1), intArg(a, 2), intArg(a, 3), intArg(a, 4)});
                   return Variant();
               });
        prop(image, "FileName", "String", [imageOf](Handle& h) { return Variant(imageOf(h).FileName); });
        prop(image, "LeftColumn", "Integer", [imageOf](Handle& h) { return Variant(std::int64_t{imageOf(h).LeftColumn}); });
        prop(image, "TopRow", "Integer", [imageOf](Handle& h) { return Variant(std::int64_t{imageOf(h).TopRow}); });
        prop(image, "RightColumn", "Integer", [imageOf](Handle& h) { return Variant(std::int64_t{imageOf(h).RightColumn}); });
        prop(image, "BottomRow", "Integer", [imageOf](Handle& h) { return Variant(std::int64_t{imageOf(h).BottomRow}); });

        // An empty text removes the link, and a cell without a link reads as an empty text.
        prop(cell, "Hyperlink", "String",
             [](Handle& h) {
                 const auto& links = sheetOf(h).layout().hyperlinks;
                 auto it = links.find({h.row + 1, h.col + 1});
                 return Variant(it == links.end() ? std::string() : it->second);
             },
             [](Handle& h, const Variant& v) {
                 auto& links = sheetOf(h).layout().hyperlinks;
                 const std::string url = toText(v);
                 if (url.empty()) links.erase({h.row + 1, h.col + 1});
                 else links[{h.row + 1, h.col + 1}] = url;
             });
        // Can be written but not read, and the value has no effect: the link is kept as its text
        // alone.
        prop(cell, "HyperlinkType", "TXLSCellHyperlinkType", {}, [](Handle&, const Variant&) {});
    }

    // How a sheet prints.
    void registerPageSetup(ClassInfo* page) {
        if (!page) return;
        using qx::analysis::SheetPageSetup;
        // Gives a handle to the page setup the sheet already has, not a separate one, so changes
        // made through it show in the sheet's PageSetup as well. The argument must hold a Handle,
        // or handle() raises.
        unit_.addConstructor(page, "constructor Create(ASheet: TXLSSheet)", [](const Variant&, const ClassInfo*, const std::string&, Args& a) {
            Handle& sheet = handle(a.at(0));
            return make(at(sheet.data, sheet.sheet), "TXLSPageSetup");
        });
        auto setup = [](Handle& h) -> SheetPageSetup& { return sheetOf(h).layout().pageSetup; };
        auto flag = [&](const char* name, bool SheetPageSetup::*f) {
            prop(page, name, "Boolean", [setup, f](Handle& h) { return Variant(setup(h).*f); },
                 [setup, f](Handle& h, const Variant& v) { setup(h).*f = qx::script::toBool(v); });
        };
        auto integer = [&](const char* name, const char* type, int SheetPageSetup::*f) {
            prop(page, name, type, [setup, f](Handle& h) { return Variant(std::int64_t{setup(h).*f}); },
                 [setup, f](Handle& h, const Variant& v) { setup(h).*f = static_cast<int>(toInt(v)); });
        };
        auto number = [&](const char* name, double SheetPageSetup::*f) {
            prop(page, name, "Double", [setup, f](Handle& h) { return Variant(setup(h).*f); },
                 [setup, f](Handle& h, const Variant& v) { setup(h).*f = toFloat(v); });
        };
        auto text = [&](const char* name, std::string SheetPageSetup::*f) {
            prop(page, name, "String", [setup, f](Handle& h) { return Variant(setup(h).*f); },
                 [setup, f](Handle& h, const Variant& v) { setup(h).*f = toText(v); });
        };
        integer("PaperSize", "TXLSPaperSize", &SheetPageSetup::PaperSize);
        integer("Scale", "Word", &SheetPageSetup::Scale);
        integer("StartPageNum", "Word", &SheetPageSetup::StartPageNum);
        integer("FitPagesWidth", "Word", &SheetPageSetup::FitPagesWidth);
        integer("FitPagesHeight", "Word", &SheetPageSetup::FitPagesHeight);
        // These four set the same fields as PrintTitleRows and PrintTitleColumns below.
        integer("PrintRowsOnEachPageFrom", "Integer", &SheetPageSetup::TitleRowFrom);
        integer("PrintRowsOnEachPageTo", "Integer", &SheetPageSetup::TitleRowTo);
        integer("PrintColumnsOnEachPageFrom", "Integer", &SheetPageSetup::TitleColumnFrom);
        integer("PrintColumnsOnEachPageTo", "Integer", &SheetPageSetup::TitleColumnTo);
        // Orientation: xlLandscape 0, xlPortrait 1; the print order: xlDownOver 0, xlOverDown 1.
        prop(page, "Orientation", "TXLSPageOrientation", [setup](Handle& h) { return Variant(std::int64_t{setup(h).Landscape ? 0 : 1}); },
             [setup](Handle& h, const Variant& v) { setup(h).Landscape = toInt(v) == 0; });
        prop(page, "PrintPagesOrder", "TXLSPrintOrder", [setup](Handle& h) { return Variant(std::int64_t{setup(h).OverThenDown ? 1 : 0}); },
             [setup](Handle& h, const Variant& v) { setup(h).OverThenDown = toInt(v) == 1; });
        // Worked out and not stored: True while both fit-to-pages numbers are 0. Writing it does
        // nothing; a script switches by setting FitPagesWidth or FitPagesHeight.
        prop(page, "Zoom", "Boolean", [setup](Handle& h) { return Variant(setup(h).FitPagesWidth == 0 && setup(h).FitPagesHeight == 0); },
             [](Handle&, const Variant&) {});
        for (const char* name : {"RowGroupAtTop", "ColumnGroupAtLeft"})
            prop(page, name, "Boolean", [](Handle&) { return Variant(false); }, [](Handle&, const Variant&) {});
        number("HeaderMargin", &SheetPageSetup::HeaderMargin);
        number("FooterMargin", &SheetPageSetup::FooterMargin);
        number("TopMargin", &SheetPageSetup::TopMargin);
        number("BottomMargin", &SheetPageSetup::BottomMargin);
        number("LeftMargin", &SheetPageSetup::LeftMargin);
        number("RightMargin", &SheetPageSetup::RightMargin);
        flag("BlackAndWhite", &SheetPageSetup::BlackAndWhite);
        flag("Draft", &SheetPageSetup::Draft);
        flag("PrintGrid", &SheetPageSetup::PrintGrid);
        flag("PrintRowColLabels", &SheetPageSetup::PrintRowColLabels);
        flag("CenterHorizontally", &SheetPageSetup::CenterHorizontally);
        flag("CenterVertically", &SheetPageSetup::CenterVertically);
        text("HeaderText", &SheetPageSetup::HeaderCenter);
        text("HeaderTextLeft", &SheetPageSetup::HeaderLeft);
        text("HeaderTextRight", &SheetPageSetup::HeaderRight);
        text("FooterText", &SheetPageSetup::FooterCenter);
        text("FooterTextLeft", &SheetPageSetup::FooterLeft);
        text("FooterTextRight", &SheetPageSetup::FooterRight);
        method(page, "procedure PrintTitleRows(const RowFrom, RowTo: Integer)", [setup](Handle& h, Args& a) {
            setup(h).TitleRowFrom = intArg(a, 0);
            setup(h).TitleRowTo = intArg(a, 1);
            return Variant();
        });
        method(page, "procedure PrintTitleColumns(const ColumnFrom, ColumnTo: Integer)", [setup](Handle& h, Args& a) {
            setup(h).TitleColumnFrom = intArg(a, 0);
            setup(h).TitleColumnTo = intArg(a, 1);
            return Variant();
        });
    }

    // The page breaks of a sheet: Row and Column of each (0 for none).
    void registerCoords(ClassInfo* coords) {
        // Returns a reference into the layout, so Add and Remove change the sheet itself. The
        // numbers are stored as the script gives them, without the shift by 1 that cells get.
        auto breaks = [](Handle& h) -> std::vector<std::pair<int, int>>& { return sheetOf(h).layout().pageBreaks; };
        method(coords, "procedure Add(Row: Word; Column: Byte)", [breaks](Handle& h, Args& a) {
            breaks(h).emplace_back(intArg(a, 0), intArg(a, 1));
            return Variant();
        });
        // Later breaks move down by one place, so a script that removes several should go from the
        // last to the first.
        method(coords, "procedure Remove(Ind: Integer)", [breaks](Handle& h, Args& a) {
            auto& b = breaks(h);
            const auto i = static_cast<std::size_t>(intArg(a, 0));
            if (i >= b.size()) raiseError("List index out of bounds (" + std::to_string(i) + ")", "EListError");
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
            return Variant();
        });
        prop(coords, "ItemsCount", "Integer", [breaks](Handle& h) { return Variant(std::int64_t(breaks(h).size())); },
             [](Handle&, const Variant&) {});
        indexed(coords, "Item", "Integer", "TXLSCellCoord", [breaks](Handle& h, Args& a) {
            auto& b = breaks(h);
            const auto i = static_cast<std::size_t>(intArg(a, 0));
            if (i >= b.size()) raiseError("List index out of bounds (" + std::to_string(i) + ")", "EListError");
            return qx::script::ownedObject(std::make_unique<CoordValue>(CoordValue{b[i].first, b[i].second}), "TXLSCellCoord");
        });
    }

    // ---- the export components

    void registerExports(ClassInfo* exportFile, ClassInfo* grid, ClassInfo* source, ClassInfo* file) {
        Unit& u = unit_;
        if (exportFile) {
            u.addConstructor(exportFile, "constructor Create(AOwner: TComponent)", [](const Variant&, const ClassInfo*, const std::string&, Args&) {
                // Uses the same Handle as TXLSFile, so Workbook and the objects below it behave
                // alike for both. The owner argument is not used.
                return make(at(std::make_shared<XlsData>()), "TXLSExportFile");
            });
            method(exportFile, "procedure SaveToFile(const AFileName: String)", [](Handle& h, Args& a) {
                try {
                    qx::analysis::WriteWorkbook(h.data->book, toText(a.at(0)));
                } catch (const qx::analysis::WorkbookFileError& e) {
                    raiseError(e.what(), "EFCreateError");
                }
                return Variant();
            });
            prop(exportFile, "Workbook", "TXLSWorkbook", [](Handle& h) { return make(at(h.data), "TXLSWorkBook"); });
        }
        // One adapter serves the events of both export classes. It files each binding in the
        // component under the event's upper-cased name, where exportInto asks for it. Binding
        // again replaces the earlier procedure.
        auto binder = std::make_shared<qx::script::FunctionEventAdapter>(
            "TXLSExportEvent", [](const Variant& object, const qx::script::EventInfo& event, std::shared_ptr<qx::script::EventBinding> b) {
                if (auto* c = qx::script::objectAs<ExportComponent>(object)) c->events[event.upper] = std::move(b);
            });
        // Registers what the two export components have in common; they differ in the source
        // property and in the name of the data cell event. grid is copied into run and decides how
        // exportInto collects its columns.
        auto common = [&](ClassInfo* c, const char* className, const char* sourceProperty, const char* sourceType, bool grid) {
            if (!c) return;
            u.addConstructor(c, "constructor Create(AOwner: TComponent)", [className](const Variant&, const ClassInfo*, const std::string&, Args&) {
                return qx::script::ownedObject(std::make_unique<ExportComponent>(), className, "TComponent");
            });
            auto comp = [](const Variant& self) -> ExportComponent& {
                auto* e = qx::script::objectAs<ExportComponent>(self);
                if (!e) raiseError("Объект не существует", "EAccessViolation");
                return *e;
            };
            u.addProperty(c, "XLSExportFile", "TXLSExportFile",
                          [comp](const Variant& self, const ClassInfo*, const std::string&) { return comp(self).file; },
                          [comp](const Variant& self, const ClassInfo*, const std::string&, const Variant& v) { comp(self).file = v; });
            u.addProperty(c, sourceProperty, sourceType,
                          [comp](const Variant& self, const ClassInfo*, const std::string&) { return comp(self).source; },
                          [comp](const Variant& self, const ClassInfo*, const std::string&, const Variant& v) { comp(self).source = v; });
            // Reads as 1, the set with its single member eoptVisibleOnly, and ignores writes:
            // exportInto takes visible columns and fields in any case.
            u.addProperty(c, "Options", "TXLSExportOptions",
                          [](const Variant&, const ClassInfo*, const std::string&) { return Variant(std::int64_t{1}); },
                          [](const Variant&, const ClassInfo*, const std::string&, const Variant&) {});
            // Finds the target sheet and exports into it. A sheet asked for by name is added when
            // missing; new sheets go at the end, so its index is the count less one. A sheet asked
            // for by index has to exist. The export file is read from the component on each call,
            // so a script can change it between exports.
            auto run = [comp, grid](const Variant& self, int sheetIndex, const std::string* sheetName, int row, int col) {
                ExportComponent& e = comp(self);
                Handle* f = qx::script::objectAs<Handle>(e.file);
                if (!f) raiseError("Не задан XLSExportFile", "Exception");
                Workbook& b = f->data->book;
                if (sheetName) {
                    sheetIndex = -1;
                    for (int i = 0; i < b.sheetCount(); ++i)
                        if (qx::os::sameTextRus(b.sheet(i).name(), *sheetName)) sheetIndex = i;
                    if (sheetIndex < 0) {
                        b.addSheet(*sheetName);
                        sheetIndex = b.sheetCount() - 1;
                    }
                }
                if (sheetIndex < 0 || sheetIndex >= b.sheetCount()) raiseError("List index out of bounds (" + std::to_string(sheetIndex) + ")", "EListError");
                exportInto(e, *f, sheetIndex, row, col, grid);
                return Variant();
            };
            u.addMethod(c, "procedure ExportData(ASheetIndex: Integer; ARow, AColumn: Integer)",
                        [run](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                            return run(self, intArg(a, 0), nullptr, intArg(a, 1), intArg(a, 2));
                        });
            u.addMethod(c, "procedure ExportDataSheetName(ASheetName: String; ARow, AColumn: Integer)",
                        [run](const Variant& self, const ClassInfo*, const std::string&, Args& a) {
                            const std::string name = toText(a.at(0));
                            return run(self, -1, &name, intArg(a, 1), intArg(a, 2));
                        });
            u.addEvent(c, grid ? "OnSaveColumn" : "OnSaveField", binder);
            u.addEvent(c, "OnSaveTitle", binder);
            u.addEvent(c, "OnSaveFooter", binder);
        };
        common(grid, "TXLSExportDBGrid", "DBGrid", "TComponent", true);
        common(source, "TXLSExportDataSource", "DataSource", "TDataSource", false);
        // The procedure is stored in the shared XlsData and not in the handle, so each handle of
        // the file finds it.
        if (file) u.addEvent(file, "onProgress", std::make_shared<qx::script::FunctionEventAdapter>(
            "TXLSProgressEvent", [](const Variant& object, const qx::script::EventInfo&, std::shared_ptr<qx::script::EventBinding> b) {
                if (auto* h = qx::script::objectAs<Handle>(object)) h->data->progress = std::move(b);
            }));
    }

    // One export of a grid's visible columns or a data source's visible
    // fields: titles, data rows, and with a footer procedure the row after.
    static void exportInto(ExportComponent& e, Handle& file, int sheetIndex, int row, int col, bool grid) {
        // Rows and columns count from 0 here. Calls to the Worksheet add 1 while cellObject takes
        // the numbers as they are; mixing the two shifts the output by one cell.
        Worksheet& ws = file.data->book.sheet(sheetIndex);
        auto cellObject = [&](int r, int c) { return make(at(file.data, sheetIndex, r, c), "TXLSCell"); };
        // What the loops need of a column, gathered first so that grids and data sources are
        // written by the same code. The pointers refer to objects of the grid or data set and do
        // not own them.
        struct Column {
            std::string title;
            Variant object;  // the grid column or the field
            qx::db::Field* field = nullptr;
            qx::ui::GridColumn* gridColumn = nullptr;
            int index = 0;
            int width = 64;
        };
        std::vector<Column> columns;
        qx::db::DataSet* ds = nullptr;
        qx::ui::DataGrid* dataGrid = nullptr;
        if (grid) {
            dataGrid = qx::script::componentAs<qx::ui::DataGrid>(e.source);
            if (!dataGrid) raiseError("Не задан DBGrid", "Exception");
            // A grid without a data set is not an error: ds stays null, the data rows are left out
            // and the titles are still written. A data source component without one raises below.
            ds = dataGrid->dataSource() ? dataGrid->dataSource()->dataSet() : nullptr;
            for (qx::ui::GridColumn* c : dataGrid->visibleColumns())
                columns.push_back({c->title(), qx::script::componentRef(c), c->field(), c, c->index(), c->width()});
        } else {
            qx::db::DataSource* src = qx::script::dataSourceOf(e.source);
            ds = src ? src->dataSet() : nullptr;
            if (!ds) raiseError("Не задан DataSource", "Exception");
            // The width is the field's size, at least 8, times 7 pixels: size 20 gives 140, size 3
            // gives 56. The title loop divides by 7 again to get characters.
            for (int i = 0; i < ds->fieldCount(); ++i)
                if (ds->field(i).visible())
                    columns.push_back({ds->field(i).displayLabel(), qx::script::fieldRef(&ds->field(i)), &ds->field(i), nullptr, i,
                                       std::max<int>(8, ds->field(i).size()) * 7});
        }
        // The cell is written before the procedure is called, so OnSaveTitle finds it filled and
        // can change its text or look. Its first argument is the column's index in the grid or,
        // for a data source, the sheet column from 0.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int c = col + static_cast<int>(i);
            ws.setCell(row + 1, c + 1, Variant(columns[i].title));
            CellLook& look = ws.layout().lookToChange(row + 1, c + 1);
            look.Bold = true;
            ws.layout().columnWidths[c + 1] = columns[i].width / 7.0;
            if (auto b = e.event("ONSAVETITLE")) {
                std::vector<Variant> args{Variant(std::int64_t{grid ? columns[i].index : c}), cellObject(row, c)};
                b->call(args);
            }
        }
        // The row below the titles. It advances with each record and after the loop stands just
        // past the data, where the footer goes.
        int r = row + 1;
        if (ds) {
            // Puts the data set back on its record on each way out of the block, an exception
            // included. An empty set has no record to return to, and the bookmark may have become
            // invalid meanwhile, so both are tested.
            struct Place {
                qx::db::DataSet& d;
                qx::db::Bookmark mark;
                bool had;
                explicit Place(qx::db::DataSet& s) : d(s), mark(s.bookmark()), had(!s.isEmpty()) {}
                ~Place() {
                    if (had && d.bookmarkValid(mark)) d.gotoBookmark(mark);
                }
            } place(*ds);
            const char* dataEvent = grid ? "ONSAVECOLUMN" : "ONSAVEFIELD";
            for (ds->first(); !ds->eof(); ds->next(), ++r)
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    const int c = col + static_cast<int>(i);
                    // A null field writes nothing, so the cell keeps what it had; the procedure is
                    // called all the same. Numbers and dates go in as values, so that the footer's
                    // functions can use the numbers; other types go in as the text the field
                    // displays.
                    if (qx::db::Field* f = columns[i].field; f && !f->isNull()) {
                        const qx::db::Value v = f->value();
                        if (qx::db::isNumericType(f->type()) || qx::db::isDateType(f->type())) ws.setCell(r + 1, c + 1, v);
                        else ws.setCell(r + 1, c + 1, Variant(f->displayText()));
                    }
                    if (auto b = e.event(dataEvent)) {
                        std::vector<Variant> args{columns[i].object, cellObject(r, c)};
                        b->call(args);
                    }
                }
        }
        // Without a footer procedure the export ends with the data; totals are written only when
        // the procedure asks for them.
        auto footer = e.event("ONSAVEFOOTER");
        if (!footer) return;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int c = col + static_cast<int>(i);
            // The data rows of this column, counted from 1. With row 0 and three records, the
            // titles are in row 1, the data in 2 to 4 and r is 4, so the footer goes to row 5. max
            // keeps the last row from falling above the first when there are no records.
            std::string range = qx::analysis::RangeName({{row + 2, c + 1}, {std::max(row + 2, r), c + 1}});
            std::vector<Variant> args{Variant(std::int64_t{grid ? columns[i].index : c}), cellObject(r, c), Variant(std::int64_t{0}),
                                      Variant(range)};
            // The script may change the last two arguments: the kind of total starts as 0 and the
            // range as the text above, and both are read back after the call. A false result skips
            // this column.
            if (!footer->call(args)) continue;
            const int kind = static_cast<int>(toInt(args[2]));
            range = toText(args[3]);
            // Indexed by the position in TXLSTotalCalcType. 0 and 1 have no function: 0 clears the
            // cell and its formula, 1 leaves what the procedure wrote itself. An empty range or a
            // number above 6 writes nothing either.
            static const char* kNames[] = {"", "", "AVERAGE", "COUNT", "MIN", "MAX", "SUM"};
            if (kind == 0) {
                ws.setCell(r + 1, c + 1, Variant());
                ws.layout().formulas.erase({r + 1, c + 1});
            } else if (kind >= 2 && kind <= 6 && !range.empty()) {
                // The result is stored beside the formula, so the cell has a value without
                // anything having to calculate the formula.
                ws.layout().formulas[{r + 1, c + 1}] = std::string(kNames[kind]) + "(" + range + ")";
                ws.setCell(r + 1, c + 1, aggregate(ws, range, kind));
            }
        }
    }

    // The value of a footer's function over a range of the sheet.
    static Variant aggregate(const Worksheet& ws, const std::string& range, int kind) {
        // Takes integers, floats and money and skips everything else, so COUNT gives the number of
        // such cells. The values 2, "x" and 5 give a sum of 7, a count of 2 and an average of 3.5.
        // A range that cannot be parsed gives an unassigned value.
        auto span = qx::analysis::ParseRange(range);
        if (!span) return Variant();
        double sum = 0, lo = 0, hi = 0;
        std::int64_t count = 0;
        for (int r = span->first.row; r <= span->last.row; ++r)
            for (int c = span->first.col; c <= span->last.col; ++c) {
                const Variant v = ws.cell(r, c);
                double x;
                if (const std::int64_t* i = v.asInt()) x = static_cast<double>(*i);
                else if (const double* f = v.asFloat()) x = *f;
                else if (const Currency* m = v.asMoney()) x = m->toDouble();
                else continue;
                // The first number sets both bounds; comparing with the initial 0 would give a
                // wrong minimum for positive numbers and a wrong maximum for negative ones.
                lo = count ? std::min(lo, x) : x;
                hi = count ? std::max(hi, x) : x;
                sum += x;
                ++count;
            }
        switch (kind) {
        // Tested to avoid a division by zero; without numbers the average is 0, like the sum and
        // the bounds.
        case 2: return count ? Variant(sum / static_cast<double>(count)) : Variant(0.0);
        case 3: return Variant(count);
        case 4: return Variant(lo);
        case 5: return Variant(hi);
        default: return Variant(sum);
        }
    }

    Unit& unit_;
};

} // namespace

// Walks the records of the Workbook stream until one settles the question. Each has a head of 4
// bytes, the number and the length of its body, 16 bits each with the low byte first, so the next
// one starts 4 + len further on. Gives 0 for no password, 10 for the one method recognised, and -1
// otherwise, as for a file that cannot be opened or that the container reader rejects.
int GetXLSFileProtectionMethod(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return -1;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    try {
        // A named local declared before the reader, so the bytes stay alive as long as the reader
        // does.
        const std::string file = bytes.str();
        const qx::xls::CompoundFileReader container(file);
        const std::string s = container.ReadStream("Workbook");
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise spread its
        // sign over the high bits of the result.
        auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8); };
        for (std::size_t at = 0; at + 4 <= s.size();) {
            const unsigned id = u16(at), len = u16(at + 2);
            // This record marks an encrypted file, so the walk ends here either way. The length
            // and the three numbers pick out the single form answered with 10.
            if (id == 0x002F) {
                // XOR obfuscation (type 0) and the CryptoAPI kinds are no
                // protection this program handles.
                if (len >= 6 && u16(at + 4) == 1 && u16(at + 6) == 1 && u16(at + 8) == 1) return 10;
                return -1;
            }
            if (id == 0x000A) return 0;  // the end of the globals: no password
            at += 4 + len;
        }
        // Running out of records without meeting an encryption record counts as no password.
        return 0;
    } catch (const qx::xls::CompoundFileError&) {
        return -1;
    }
}

void RegisterXLSScriptFunctions() {
    // Stores a factory and builds nothing yet: the module is made when the factory is called with
    // a unit, and its constructor then fills that unit.
    qx::script::registerModuleClass("TcsXLSFunctions", [](Unit& u) { return std::make_unique<XLSFunctions>(u); });
}
