/*
 * Arranges the text objects of a report page into rows and columns and writes them to a worksheet
 * as formatted ranges. AddObject collects the objects into rows by their top; BuildRanges then
 * runs the passes that sort, pad and align those rows, and RenderCell turns each placed cell into
 * a look and a number or text. The passes edit the same grid in place and rely on the ones before
 * them. A cell without a Value marks a place where no object stands, which is different from an
 * object whose text is empty. The column template outlives a page, so later pages line up with
 * earlier ones.
 */
#include "analysis/xls/XLSPageGrid.h"

#include "platform/os/TextCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qx::xls {

namespace {

// Strips bytes up to 32, so tabs and line breaks go as well as blanks. The cast matters: the bytes
// of Cyrillic letters in UTF-8 would be negative where char is signed and would count as blanks.
// The result points into the caller's text.
std::string_view trimmed(std::string_view t) {
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= 32) t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) t.remove_suffix(1);
    return t;
}

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

double centre(const TCellVal& c) { return c.Left + 0.5 * c.Width; }

} // namespace

// Line breaks inside the text survive as a single '\n', which the export uses to turn on wrapping:
// "Total\r\nsum\r\n" becomes "Total\nsum".
std::string CleanText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\x01' && c != '\r') out.push_back(c);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return std::string(trimmed(out));
}

// Decides whether a text may be stored as a number without changing what it says; in doubt it
// stays text. "-12,5" and ".5" pass; "5.", ",5" and "1.2.3" do not. "1 234,50" passes only with
// removeBlanks, for an ordinary or a no-break space. RenderCell relies on this check when it
// converts the text.
bool IsNumberText(std::string_view text, bool removeBlanks) {
    std::string_view t = trimmed(text);
    if (t.empty()) return false;
    if (t.back() == ',' || t.back() == '.') return false;
    if (t.front() == '-' || t.front() == '+') {
        t.remove_prefix(1);
        if (t.empty()) return false;
    }
    if (t.front() == ',') return false;
    int separators = 0, digits = 0, intDigits = 0, fracDigits = 0;
    char separator = 0;
    bool leadingZero = false;
    for (std::size_t i = 0; i < t.size();) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            if (separators == 0) {
                if (intDigits == 0 && c == '0') leadingZero = true;
                ++intDigits;
            } else {
                ++fracDigits;
            }
            ++digits;
            ++i;
        } else if (c == ',' || c == '.') {
            if (++separators > 1) return false;
            separator = c;
            ++i;
        } else if (removeBlanks && c == ' ') {
            ++i;
        } else if (removeBlanks && t.substr(i, 2) == kNoBreakSpace) {
            i += 2;
        } else {
            return false;
        }
    }
    // A double keeps 15 significant decimal digits, so a longer string of digits, such as an
    // account number, stays text.
    if (digits == 0 || digits > 15) return false;
    // "0123": a code, not a number (the zero would be lost).
    if (leadingZero && intDigits > 1) return false;
    // "1,234": a thousands separator of another country, not a decimal point.
    if (separator == ',' && fracDigits == 3 && intDigits > 0) return false;
    return true;
}

TCellVal XLSBlankCell() {
    TCellVal c;
    c.FrameWidth = 3.0f;
    c.FillColor = 0xFFFFFF;
    return c;
}

// ------------------------------------------------------------------ objects

void TXLSPageGrid::ClearPage() {
    // template_ is left alone on purpose: the next page is aligned to the columns found so far.
    // Clear drops it too.
    grid_.clear();
    rowOfTop_.clear();
}

void TXLSPageGrid::Clear() {
    ClearPage();
    template_.clear();
}

void TXLSPageGrid::AddObject(TCellVal cell) {
    // While objects arrive a row holds the objects of one top, ordered by
    // their left: the row of the top is found at once, and a duplicate (same
    // place, same text) can only stand among its cells of that left.
    auto [place, added] = rowOfTop_.try_emplace(cell.Top, grid_.size());
    // The map holds indexes into grid_, which stay right while rows are only appended.
    if (added) {
        grid_.push_back({std::move(cell)});
        return;
    }
    TCellRow& row = grid_[place->second];
    // Finds the place behind the cells of the same left, so cells that share a left keep their
    // order of arrival.
    const auto after = std::upper_bound(row.begin(), row.end(), cell.Left, [](int left, const TCellVal& c) { return left < c.Left; });
    // Walks back over the cells with this left. Only the text is compared, so the first of two
    // duplicates stays even if their size or font differs. Different texts at one place are both
    // kept, side by side.
    for (auto it = after; it != row.begin() && (it - 1)->Left == cell.Left;)
        if ((--it)->Value == cell.Value) return;
    row.insert(after, std::move(cell));
}

// ------------------------------------------------------------------ passes

void TXLSPageGrid::FitFrames() {
    // Handles frames drawn as an empty object with others inside it. Only the first empty cell of
    // a row is tried: one 200 wide followed by cells of 120 and 80 qualifies, as 200 <= 200. Runs
    // before EqualizeRows, whose padding cells would look like empty ones here.
    for (TCellRow& row : grid_) {
        auto empty = std::find_if(row.begin(), row.end(), [](const TCellVal& c) { return !c.Value || c.Value->empty(); });
        if (empty == row.end()) continue;
        const std::size_t s = static_cast<std::size_t>(empty - row.begin());
        double sum = 0;
        for (std::size_t k = s + 1; k < row.size(); ++k) sum += row[k].Width;
        // The cells after the empty one fit into it: they were drawn in its frame.
        if (sum > 0 && sum <= row[s].Width) SlideIntoFrame(row, s);
    }
}

void TXLSPageGrid::SlideIntoFrame(TCellRow& row, std::size_t s) {
    // Taken before the loop, because the first swap replaces row[s].
    const XLSColor fill = row[s].FillColor;
    for (std::size_t k = s + 1; k < row.size(); ++k) {
        const std::size_t p = k - 1;
        // The frame moves right one place at a time while its right edge reaches at least that of
        // the next cell, and what is left of it shrinks. With a frame at 0, 200 wide, and cells at
        // 0 (120 wide) and 120 (80 wide), the remainder is first at 120, 80 wide, then at 200 with
        // width 0.
        if (std::lround(row[p].Left + row[p].Width) >= std::lround(row[k].Left + row[k].Width) || !row[k].Value) {
            TCellVal t = row[p];
            t.Left = row[k].Left + static_cast<int>(std::lround(row[k].Width));
            t.Width = row[p].Width - row[k].Width;
            t.FrameTyp = row[k].FrameTyp;
            t.WordWrap = row[k].WordWrap;
            row[p] = std::move(row[k]);
            // The bitwise AND lets the frame's colour show through a white cell (0xFFFFFF & fill
            // is fill) and leaves the cell's colour as it is in a white frame.
            row[p].FillColor &= fill;
            row[k] = std::move(t);
        }
    }
}

void TXLSPageGrid::SortRows() {
    // Rows by their top; each row has a top of its own, and the rows are
    // made equally long right after.
    auto top = [](const TCellRow& r) { return r.empty() ? std::numeric_limits<int>::min() : r.front().Top; };
    std::stable_sort(grid_.begin(), grid_.end(), [&](const TCellRow& a, const TCellRow& b) { return top(a) < top(b); });
    // Sorting makes the stored indexes stale, so they are dropped.
    rowOfTop_.clear();
}

// Pads the shorter rows with cells that have no Value. The later passes move cells into these free
// places and expect rows of one length.
void TXLSPageGrid::EqualizeRows() {
    std::size_t n = 0;
    for (const TCellRow& row : grid_) n = std::max(n, row.size());
    for (TCellRow& row : grid_) row.resize(n);
}

// The template is the longest row in which every place holds an object. It is replaced only by a
// longer one, so among equals the first stays, and one from an earlier page survives a narrower
// page.
void TXLSPageGrid::PickColumnTemplate() {
    for (const TCellRow& row : grid_) {
        const bool full = std::all_of(row.begin(), row.end(), [](const TCellVal& c) { return c.Value.has_value(); });
        if (full && row.size() > template_.size()) template_ = row;
    }
}

// Moves cells right from place a, up to `times` places, but only into blank cells, so no object is
// overwritten; a full row stays as it is. With a = 0 and times = 2, [X, -, -] becomes [-, X, -]
// and then [-, -, X]. The test k < row.size() stops the loop for an empty row, where size() - 1
// wraps around.
void TXLSPageGrid::ShiftCellsRight(TCellRow& row, std::size_t a, std::size_t times) {
    for (std::size_t t = 1; t <= times; ++t)
        for (std::size_t k = row.size() - 1; k >= a + t && k < row.size(); --k)
            if (!row[k].Value) {
                row[k] = std::move(row[k - 1]);
                row[k - 1] = XLSBlankCell();
            }
}

void TXLSPageGrid::AlignToColumns() {
    for (TCellRow& row : grid_) {
        std::size_t a = 0;
        while (a < row.size() && a < template_.size()) {
            std::size_t j = 0;
            double c = centre(template_[a]);
            // Counts the template columns whose centre lies left of the cell's left edge; the cell
            // belongs that many places further on. With columns 100 wide from 0, the centres are
            // 50, 150 and 250, so a cell at 200 in the first place moves two places.
            while (row[a].Left > c) {
                ++j;
                if (a + j >= row.size() || a + j >= template_.size()) break;
                c = centre(template_[a + j]);
            }
            ShiftCellsRight(row, a, j);
            a += j + 1;
        }
    }
}

// Keeps the empty space between two rows as a row of its own. The first cell with a Value stands
// for its row: with top 10 and height 20 it ends at 30, and a next row at 45 gives a gap row of
// height 15. Needs the rows sorted by top.
void TXLSPageGrid::InsertGapRows() {
    auto firstAssigned = [](const TCellRow& row, std::size_t limit) -> std::optional<std::size_t> {
        for (std::size_t k = 0; k < row.size() && k < limit; ++k)
            if (row[k].Value) return k;
        return std::nullopt;
    };
    for (std::size_t i = 0; i + 1 < grid_.size(); ++i) {
        const auto b = firstAssigned(grid_[i], grid_[i].size());
        const auto a = firstAssigned(grid_[i + 1], grid_[i].size());
        if (!a || !b) continue;
        const double c = grid_[i + 1][*a].Top;
        const double d = grid_[i][*b].Top + grid_[i][*b].Height;
        if (c > d) {
            TCellRow gap(grid_[i].size(), XLSBlankCell());
            if (!gap.empty()) {
                // One cell is enough to carry the height, since BuildRanges takes the greatest
                // height in the row.
                gap.front().Height = c - d;
                gap.front().Top = static_cast<int>(std::lround(d));
            }
            grid_.insert(grid_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(gap));
            // The gap row holds no value and is passed over.
            ++i;
        }
    }
}

void TXLSPageGrid::FillBlankCells() {
    for (TCellRow& row : grid_)
        for (TCellVal& c : row)
            if (!c.Value) {
                c.Font = TXLSFont{};
                c.Alignment = 0;
                c.FillColor = 0xFFFFFF;
                c.WordWrap = false;
            }
}

// ------------------------------------------------------------------ ranges

void RenderCell(const TCellVal& cell, TXLSRange& range, const TXLSRenderOptions& options) {
    // Edits a copy of the look, which takes effect only through SetLook; both the number and the
    // text branch call it before they set the content. A switched-off option leaves that part of
    // the range's look as it was.
    TXLSLook look = range.Look();
    if (options.FontFormat) {
        look.Font.Name = cell.Font.Name;
        look.Font.Size = cell.Font.Size;
        look.Font.Bold = cell.Font.Bold;
        look.Font.Italic = cell.Font.Italic;
        look.Font.Underline = cell.Font.Underline;
        look.Font.StrikeOut = cell.Font.StrikeOut;
        look.Font.Color = cell.Font.Color;
    }
    if (options.AlignFormat) {
        static constexpr std::uint8_t kHorizontal[4] = {1, 3, 2, 5};
        // Unpacks the number built in TfrXLSExport::AddObject: 18 gives index 2, so HAlign 2, and
        // vertical value 2. A vertical value of 3 has no meaning there and leaves VAlign
        // unchanged.
        look.HAlign = kHorizontal[cell.Alignment & 3];
        const int v = (cell.Alignment >> 3) & 3;
        if (v < 3) look.VAlign = static_cast<std::uint8_t>(v);
        if (cell.Alignment & 4) look.Rotation = 90;
    }
    if (options.BorderFormat) {
        auto frame = [&](int bit, int border) {
            if (!(cell.FrameTyp & bit)) return;
            TXLSBorder& b = look.Borders.Items(border);
            // Frame lines come out thin whatever the cell's FrameWidth.
            b.LineStyle = lsThin;
            b.Color = cell.FrameColor;
            b.Weight = 0;
        };
        frame(1, bRight);
        frame(2, bBottom);
        frame(4, bLeft);
        frame(8, bTop);
    }
    if (options.ColorFormat) {
        look.Pattern = 17;
        look.PatternColor = cell.FillColor;
    }
    const std::string text = cell.Value.value_or(std::string());
    if (IsNumberText(text, options.RemoveBlanks)) {
        // The program writes numbers with "."; a decimal comma becomes one.
        std::string number;
        // Drops what the conversion cannot read: blanks, no-break spaces (two bytes, hence the
        // extra ++i) and a plus sign, which from_chars rejects. "+1 234,5" becomes "1234.5".
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == ',') number.push_back('.');
            else if (c == ' ') continue;
            else if (std::string_view(text).substr(i, 2) == "\xC2\xA0") ++i;
            else if (c != '+') number.push_back(c);
        }
        const std::string_view t = trimmed(number);
        look.NumberFormat = t.find('.') != std::string_view::npos ? "# ##0.00#" : "0";
        range.SetLook(look);
        double value = 0;
        std::string digits(t);
        if (digits.size() > 1 && digits[0] == '-' && digits[1] == '.') digits.insert(1, "0");
        else if (!digits.empty() && digits[0] == '.') digits.insert(0, "0");
        // from_chars ignores the locale, so the decimal point is read the same way on every
        // machine.
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        range.SetNumber(value);
        return;
    }
    // "@" is Excel's text format: content such as "0123" stays as it is instead of being read as a
    // number.
    look.NumberFormat = "@";
    look.WrapText = cell.WordWrap;
    range.SetLook(look);
    if (text.empty()) {
        range.SetText(" ");
        return;
    }
    if (qx::os::upperRus(text).find("<NEWREPORT") != std::string::npos) {
        // Batch commands for another program keep their first line; the
        // empty lines and tag lines after it go.
        std::string kept;
        std::size_t at = 0;
        // A last line without a line break is still handled; the loop ends when `at` passes the
        // end of the text. "<newreport>\n\n<b>\nRUN" is stored as "<newreport>\r\nRUN\r\n".
        for (int line = 0; at <= text.size(); ++line) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string_view piece = std::string_view(text).substr(at, end - at);
            const std::string_view tr = trimmed(piece);
            const bool tag = tr.empty() || (tr.front() == '<' && tr.back() == '>');
            if (line == 0 || !tag) {
                kept += piece;
                kept += "\r\n";
            }
            at = end + 1;
        }
        range.SetText(kept);
        return;
    }
    range.SetText(text);
}

// The order of the passes matters: frames are resolved before padding cells exist, rows are padded
// before a template is chosen, cells are aligned to that template, and gaps are measured between
// sorted neighbours. An empty page leaves the sheet untouched.
void TXLSPageGrid::BuildRanges(TXLSWorksheet& sheet, int rowOffset, const TXLSRenderOptions& options) {
    if (grid_.empty()) return;
    FitFrames();
    SortRows();
    EqualizeRows();
    PickColumnTemplate();
    AlignToColumns();
    InsertGapRows();
    FillBlankCells();
    PickColumnTemplate();

    if (options.RowFormat)
        for (std::size_t q = 0; q < grid_.size(); ++q) {
            double h = 0;
            for (const TCellVal& c : grid_[q]) h = std::max(h, c.Height);
            // Scales the tallest cell of the row: 20 gives 16, and 600 would give 480 but is held
            // to 400.
            h = std::min(h * 0.8, 400.0);
            sheet.Row(rowOffset + static_cast<int>(q))->Height = static_cast<int>(std::lround(h));
        }
    if (options.ColFormat)
        for (std::size_t r = 0; r < template_.size(); ++r) {
            // The limit is applied before the multiplication by 256: a template width of 100 gives
            // about 14.86, stored as 3804. On a sheet shared by several pages these widths apply
            // to the rows of earlier pages too.
            const double w = std::min(template_[r].Width * 0.535 * 5 / 18, 255.0);
            sheet.Col(static_cast<int>(r))->Width = static_cast<int>(std::lround(w * 256));
        }
    // The cells the page holds; a blank cell of the grid (a place no object
    // of the page stands on) is left out of the sheet.
    for (std::size_t q = 0; q < grid_.size(); ++q) {
        const int row = rowOffset + static_cast<int>(q);
        for (std::size_t r = 0; r < grid_[q].size(); ++r) {
            if (!grid_[q][r].Value) continue;
            // Range takes the column before the row, for both corners.
            TXLSRange* range = sheet.Range(static_cast<int>(r), row, static_cast<int>(r), row);
            range->SetText(" ");
            RenderCell(grid_[q][r], *range, options);
        }
    }
    // A cell wider than its column spreads over the blank cells to its right
    // until its width is covered.
    auto templateWidth = [&](std::size_t r) { return r < template_.size() ? template_[r].Width : 0.0; };
    for (std::size_t q = 0; q < grid_.size(); ++q) {
        const TCellRow& cells = grid_[q];
        const int row = rowOffset + static_cast<int>(q);
        for (std::size_t r = 0; r < cells.size();) {
            std::size_t s = 1;
            double w = templateWidth(r);
            // Stops at the next object even if the width is not yet covered. A cell 250 wide over
            // columns of 100 takes two blank neighbours (100, 200, 300), and at each step it is
            // rendered again into the wider range.
            while (cells[r].Width > w && r + s < cells.size() && !cells[r + s].Value) {
                w += templateWidth(r + s);
                TXLSRange* range = sheet.Range(static_cast<int>(r), row, static_cast<int>(r + s), row);
                range->SetText(" ");
                RenderCell(cells[r], *range, options);
                ++s;
            }
            // Skips the blank cells just covered, so they do not start a range of their own.
            r += s;
        }
    }
}

} // namespace qx::xls
