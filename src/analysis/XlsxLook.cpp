/*
 * Carries the looks and layout of a workbook's sheets over to libxlsxwriter. Cell looks become
 * library formats through formatOf, which keeps them in formats_ so that equal looks share one
 * format of book_. writeFormula handles a single formula cell and tells its caller whether there
 * was one; applySheet then adds what surrounds the values: styled blanks, merges, sizes, links,
 * validations and page setup. Cell values have to be written before applySheet, since merges and
 * links write over cells. Positions of cells are 1-based in the workbook and 0-based in the
 * library, hence the many "- 1".
 */
#include "analysis/XlsxLook.h"

#include "platform/ui/XlsxText.h"

#include <sstream>
#include <vector>

namespace qx::analysis {

namespace {

// The workbook's 0x00BBGGRR as the library's 0xRRGGBB (black has a value
// of its own there: 0 means no colour).
lxw_color_t libraryColor(std::uint32_t c) {
    // Red and blue change places and green stays: 0x000080FF (red FF, green 80, blue 00) becomes
    // 0xFF8000.
    const lxw_color_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

// Two looks with the same key get the same format, so every field that formatOf reads has to go in
// here; one left out would give a cell the look of whichever cell came first. The \x01 marks keep
// neighbouring texts and numbers from running together.
std::string keyOf(const CellLook& l, const std::string& dateCode) {
    std::ostringstream k;
    k << l.FontName << '\x01' << l.FontSize << l.Bold << l.Italic << l.Underline << l.StrikeOut << '\x01' << l.FontColor << '\x01'
      << l.FillPattern << '\x01' << l.FillColor << '\x01';
    // The comma and semicolon keep style 1 with colour 23 apart from style 12 with colour 3.
    for (const CellBorderLine& b : l.Borders) k << b.Style << ',' << b.Color << ';';
    k << l.HAlign << l.VAlign << l.Wrap << '\x01' << l.Rotation << '\x01' << l.NumberFormat << '\x01' << dateCode << l.Locked;
    return k.str();
}

} // namespace

// Returns nullptr for a default look without a date code, else the cached or a new format. The
// workbook owns the formats and frees them when it is closed, so the pointers in formats_ must not
// be used after that.
lxw_format* XlsxLooks::formatOf(const CellLook& look, const std::string& dateCode) {
    // The yardstick for "default": a setting equal to this one is mostly not sent, which leaves
    // the library's own default in force.
    static const CellLook plain;
    if (look == plain && dateCode.empty()) return nullptr;
    const std::string key = keyOf(look, dateCode);
    if (auto it = formats_.find(key); it != formats_.end()) return it->second;
    lxw_format* f = workbook_add_format(book_);
    if (look.FontName != plain.FontName) format_set_font_name(f, look.FontName.c_str());
    if (look.FontSize != plain.FontSize) format_set_font_size(f, look.FontSize);
    if (look.Bold) format_set_bold(f);
    if (look.Italic) format_set_italic(f);
    if (look.Underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (look.StrikeOut) format_set_font_strikeout(f);
    if (look.FontColor != 0) format_set_font_color(f, libraryColor(look.FontColor));
    if (look.FillPattern > 0) {
        format_set_pattern(f, static_cast<uint8_t>(look.FillPattern));
        // The library writes the lone background colour of a solid fill (1) as the fill itself; in
        // the other patterns the colour goes to the foreground, which draws the pattern.
        if (look.FillPattern == 1) format_set_bg_color(f, libraryColor(look.FillColor));
        else format_set_fg_color(f, libraryColor(look.FillColor));
    }
    const CellBorderLine& left = look.Borders[cbLeft];
    const CellBorderLine& right = look.Borders[cbRight];
    const CellBorderLine& top = look.Borders[cbTop];
    const CellBorderLine& bottom = look.Borders[cbBottom];
    // The comma operator puts both calls under the one if, so a side without a line style gets no
    // colour either.
    if (left.Style) format_set_left(f, static_cast<uint8_t>(left.Style)), format_set_left_color(f, libraryColor(left.Color));
    if (right.Style) format_set_right(f, static_cast<uint8_t>(right.Style)), format_set_right_color(f, libraryColor(right.Color));
    if (top.Style) format_set_top(f, static_cast<uint8_t>(top.Style)), format_set_top_color(f, libraryColor(top.Color));
    if (bottom.Style) format_set_bottom(f, static_cast<uint8_t>(bottom.Style)), format_set_bottom_color(f, libraryColor(bottom.Color));
    // 1 to 6 are the library's own numbers, from left to centre across. The upper bound matters
    // because its vertical alignments follow in the same enumeration and would be set instead.
    if (look.HAlign > 0 && look.HAlign <= 6) format_set_align(f, static_cast<uint8_t>(look.HAlign));
    static constexpr uint8_t kVertical[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER, LXW_ALIGN_VERTICAL_BOTTOM,
                                            LXW_ALIGN_VERTICAL_JUSTIFY};
    // The range test guards the table index: 0 is top, 1 centre, 2 bottom, 3 justify.
    if (look.VAlign != plain.VAlign && look.VAlign >= 0 && look.VAlign < 4) format_set_align(f, kVertical[look.VAlign]);
    if (look.Wrap) format_set_text_wrap(f);
    // Angles above 90 stand for turns the other way, which the library takes as negative: 120
    // becomes 90 - 120 = -30, while 45 stays 45.
    if (look.Rotation) format_set_rotation(f, static_cast<int16_t>(look.Rotation > 90 ? 90 - look.Rotation : look.Rotation));
    // The look's own number format wins; the date code only fills in where there is none.
    const std::string& code = look.NumberFormat.empty() ? dateCode : look.NumberFormat;
    if (!code.empty()) format_set_num_format(f, code.c_str());
    if (!look.Locked) format_set_unlocked(f);
    formats_.emplace(key, f);
    return f;
}

// False means the cell has no formula: nothing was written, result is untouched, and the value is
// left to the caller. On true, result holds the library's answer and the cell is done.
bool XlsxLooks::writeFormula(lxw_worksheet* sheet, const Worksheet& source, int row, int col, lxw_error& result) {
    const auto& formulas = source.layout().formulas;
    auto it = formulas.find({row, col});
    if (it == formulas.end()) return false;
    const Variant v = source.cell(row, col);
    // The number stored beside the formula, shown by programs that do not recalculate. A value
    // that is none of the three kinds below leaves it 0.
    double value = 0;
    if (const std::int64_t* i = v.asInt()) value = static_cast<double>(*i);
    else if (const double* f = v.asFloat()) value = *f;
    else if (const Currency* m = v.asMoney()) value = m->toDouble();
    result = worksheet_write_formula_num(sheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(col - 1),
                                         ("=" + it->second).c_str(), formatOf(source.layout().look(row, col)), value);
    return true;
}

// Goes on after a failure and returns the first error noted, so one refused item does not stop the
// rest of the layout.
lxw_error XlsxLooks::applySheet(lxw_worksheet* sheet, const Worksheet& source) {
    const SheetLayout& l = source.layout();
    lxw_error failed = LXW_NO_ERROR;
    auto note = [&](lxw_error e) {
        if (failed == LXW_NO_ERROR) failed = e;
    };
    // A cell with a value or formula is passed over, because a blank written there would replace
    // it.
    for (const auto& [at, look] : l.looks)
        if (!source.cells().count(at) && !l.formulas.count(at))
            note(worksheet_write_blank(sheet, static_cast<lxw_row_t>(at.first - 1), static_cast<lxw_col_t>(at.second - 1),
                                       formatOf(look)));
    for (const CellSpan& m : l.merged) {
        // The library refuses to merge a single cell, and that would become the error returned for
        // the sheet.
        if (m.top == m.bottom && m.left == m.right) continue;
        const Variant v = source.cell(m.top, m.left);
        lxw_format* f = formatOf(l.look(m.top, m.left));
        // This call stores a text in the first cell and formatted blanks in the others, so the
        // real value must be written after it, with the same format; that way a number remains a
        // number.
        note(worksheet_merge_range(sheet, static_cast<lxw_row_t>(m.top - 1), static_cast<lxw_col_t>(m.left - 1),
                                   static_cast<lxw_row_t>(m.bottom - 1), static_cast<lxw_col_t>(m.right - 1), "", f));
        // The merged range's value stands in its first cell.
        const auto r = static_cast<lxw_row_t>(m.top - 1);
        const auto c = static_cast<lxw_col_t>(m.left - 1);
        if (const std::int64_t* i = v.asInt()) note(worksheet_write_number(sheet, r, c, static_cast<double>(*i), f));
        else if (const double* d = v.asFloat()) note(worksheet_write_number(sheet, r, c, *d, f));
        else if (const Currency* money = v.asMoney()) note(worksheet_write_number(sheet, r, c, money->toDouble(), f));
        else if (!v.isEmpty()) note(qx::ui::writeXlsxText(sheet, r, c, CellText(v), f));
    }
    // Height and level are gathered first because each library call for a row sets both, and a
    // second call would undo the first. Row 5 with height 30 and level 2 ends as one entry {30,
    // 2}.
    std::map<int, std::pair<double, int>> rows;  // height (LXW_DEF_ROW_HEIGHT for none), level
    for (const auto& [r, h] : l.rowHeights) rows[r] = {h, 0};
    for (const auto& [r, level] : l.rowLevels) {
        // try_emplace keeps a height already entered; only a row known by its level alone gets the
        // default height.
        auto& e = rows.try_emplace(r, std::pair{LXW_DEF_ROW_HEIGHT, 0}).first->second;
        e.second = level;
    }
    for (const auto& [r, e] : rows) {
        lxw_row_col_options o{};
        // Outline levels run from 0 to 7. Clamping before the cast turns 9 into 7, and -1 into 0
        // instead of 255.
        o.level = static_cast<uint8_t>(std::clamp(e.second, 0, 7));
        note(worksheet_set_row_opt(sheet, static_cast<lxw_row_t>(r - 1), e.first, nullptr, &o));
    }
    // Columns are gathered as the rows were, so that width and level go out in one call.
    std::map<int, std::pair<double, int>> cols;
    for (const auto& [c, w] : l.columnWidths) cols[c] = {w, 0};
    for (const auto& [c, level] : l.columnLevels) {
        auto& e = cols.try_emplace(c, std::pair{LXW_DEF_COL_WIDTH, 0}).first->second;
        e.second = level;
    }
    for (const auto& [c, e] : cols) {
        lxw_row_col_options o{};
        o.level = static_cast<uint8_t>(std::clamp(e.second, 0, 7));
        note(worksheet_set_column_opt(sheet, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1), e.first, nullptr, &o));
    }
    // The counts go in without "- 1": with two frozen rows the first scrolling row has the 0-based
    // index 2.
    if (l.frozenRows > 0 || l.frozenColumns > 0)
        worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(l.frozenRows), static_cast<lxw_col_t>(l.frozenColumns));
    std::vector<lxw_row_t> rowBreaks;
    std::vector<lxw_col_t> colBreaks;
    // One entry can hold a row break, a column break or both; 0 means none in that direction. Row
    // 20 puts the break between the 20th and 21st rows.
    for (const auto& [r, c] : l.pageBreaks) {
        if (r > 0) rowBreaks.push_back(static_cast<lxw_row_t>(r));
        if (c > 0) colBreaks.push_back(static_cast<lxw_col_t>(c));
    }
    if (!rowBreaks.empty()) {
        // The library reads the array up to a 0, so the end mark is required and the r > 0 test
        // above keeps a 0 from cutting the list short.
        rowBreaks.push_back(0);
        note(worksheet_set_h_pagebreaks(sheet, rowBreaks.data()));
    }
    if (!colBreaks.empty()) {
        colBreaks.push_back(0);
        note(worksheet_set_v_pagebreaks(sheet, colBreaks.data()));
    }
    for (const auto& [at, c] : l.comments) {
        // Members left at zero keep the library's defaults, here the author and the size of the
        // box.
        lxw_comment_options o{};
        if (!c.Author.empty()) o.author = const_cast<char*>(c.Author.c_str());
        if (c.WidthPx > 0) o.width = static_cast<uint16_t>(c.WidthPx);
        if (c.HeightPx > 0) o.height = static_cast<uint16_t>(c.HeightPx);
        note(worksheet_write_comment_opt(sheet, static_cast<lxw_row_t>(at.first - 1), static_cast<lxw_col_t>(at.second - 1),
                                         c.Text.c_str(), &o));
    }
    // Writing a link also writes the cell's text, so the shown text is passed again; for an empty
    // cell nullptr lets the library show the address itself.
    for (const auto& [at, url] : l.hyperlinks) {
        const std::string shown = CellText(source.cell(at.first, at.second));
        note(worksheet_write_url_opt(sheet, static_cast<lxw_row_t>(at.first - 1), static_cast<lxw_col_t>(at.second - 1),
                                     url.c_str(), formatOf(l.look(at.first, at.second)), shown.empty() ? nullptr : shown.c_str(),
                                     nullptr));
    }
    for (const CellValidation& v : l.validations) {
        // Indexed by v.Type, so the order is fixed. The formula variants are used because the
        // bounds arrive as text; 3 is a list given by a formula, 4 a list of items.
        static constexpr uint8_t kTypes[] = {LXW_VALIDATION_TYPE_ANY, LXW_VALIDATION_TYPE_INTEGER_FORMULA,
                                             LXW_VALIDATION_TYPE_DECIMAL_FORMULA, LXW_VALIDATION_TYPE_LIST_FORMULA,
                                             LXW_VALIDATION_TYPE_LIST, LXW_VALIDATION_TYPE_DATE_FORMULA,
                                             LXW_VALIDATION_TYPE_TIME_FORMULA, LXW_VALIDATION_TYPE_LENGTH_FORMULA,
                                             LXW_VALIDATION_TYPE_CUSTOM_FORMULA};
        // Indexed by v.Operation, from 0 for no comparison to 8 for less than or equal.
        static constexpr uint8_t kCriteria[] = {LXW_VALIDATION_CRITERIA_NONE, LXW_VALIDATION_CRITERIA_BETWEEN,
                                                LXW_VALIDATION_CRITERIA_NOT_BETWEEN, LXW_VALIDATION_CRITERIA_EQUAL_TO,
                                                LXW_VALIDATION_CRITERIA_NOT_EQUAL_TO, LXW_VALIDATION_CRITERIA_GREATER_THAN,
                                                LXW_VALIDATION_CRITERIA_LESS_THAN,
                                                LXW_VALIDATION_CRITERIA_GREATER_THAN_OR_EQUAL_TO,
                                                LXW_VALIDATION_CRITERIA_LESS_THAN_OR_EQUAL_TO};
        // Type 0 restricts nothing and needs no rule; the upper bound keeps the index within
        // kTypes.
        if (v.Type <= 0 || v.Type > 8) continue;
        lxw_data_validation d{};
        d.validate = kTypes[v.Type];
        d.criteria = v.Operation >= 0 && v.Operation <= 8 ? kCriteria[v.Operation] : static_cast<uint8_t>(LXW_VALIDATION_CRITERIA_NONE);
        // The library's structure takes pointers to writable characters, hence the copies. They
        // and items must live until the calls for the areas below are done.
        std::string one = v.Expression1, two = v.Expression2;
        std::string inputTitle = v.InputTitle, inputMessage = v.InputMessage, errorTitle = v.ErrorTitle, errorMessage = v.ErrorMessage;
        std::vector<const char*> items;
        for (const std::string& i : v.Items) items.push_back(i.c_str());
        // A null pointer ends the list for the library.
        items.push_back(nullptr);
        if (v.Type == 4) {
            d.value_list = const_cast<char**>(items.data());
        } else if (v.Type == 3 || v.Type == 8 || d.criteria == LXW_VALIDATION_CRITERIA_NONE) {
            d.value_formula = one.data();
            // A type that needs a comparison but has none is taken as "equal to": Type 1,
            // Operation 0 and "5" allow only the whole number 5.
            if (d.criteria == LXW_VALIDATION_CRITERIA_NONE && v.Type != 3 && v.Type != 8) d.criteria = LXW_VALIDATION_CRITERIA_EQUAL_TO;
        } else if (d.criteria == LXW_VALIDATION_CRITERIA_BETWEEN || d.criteria == LXW_VALIDATION_CRITERIA_NOT_BETWEEN) {
            // Only these two comparisons use both expressions: Type 1, Operation 1 with "1" and
            // "10" allows whole numbers from 1 to 10.
            d.minimum_formula = one.data();
            d.maximum_formula = two.data();
        } else {
            d.value_formula = one.data();
        }
        // Off has to be said outright, since a zero in these switches means the library's default,
        // which is on.
        d.ignore_blank = v.AllowBlank ? LXW_VALIDATION_ON : LXW_VALIDATION_OFF;
        d.dropdown = v.InCellDropdown ? LXW_VALIDATION_ON : LXW_VALIDATION_OFF;
        d.show_input = v.ShowInputMessage ? LXW_VALIDATION_ON : LXW_VALIDATION_OFF;
        d.show_error = v.ShowErrorMessage ? LXW_VALIDATION_ON : LXW_VALIDATION_OFF;
        d.error_type = static_cast<uint8_t>(v.ErrorStyle == 1 ? LXW_VALIDATION_ERROR_TYPE_WARNING
                                            : v.ErrorStyle == 2 ? LXW_VALIDATION_ERROR_TYPE_INFORMATION
                                                                : LXW_VALIDATION_ERROR_TYPE_STOP);
        if (!inputTitle.empty()) d.input_title = inputTitle.data();
        if (!inputMessage.empty()) d.input_message = inputMessage.data();
        if (!errorTitle.empty()) d.error_title = errorTitle.data();
        if (!errorMessage.empty()) d.error_message = errorMessage.data();
        // One rule may cover several areas; each gets its own call with the same settings.
        for (const CellSpan& a : v.Areas)
            note(worksheet_data_validation_range(sheet, static_cast<lxw_row_t>(a.top - 1), static_cast<lxw_col_t>(a.left - 1),
                                                 static_cast<lxw_row_t>(a.bottom - 1), static_cast<lxw_col_t>(a.right - 1), &d));
    }
    // Image positions are passed unchanged and so are 0-based, unlike those of cells. The library
    // reads the picture again when the workbook is closed, so the file must still be there then.
    for (const SheetImage& i : l.images)
        note(worksheet_insert_image(sheet, static_cast<lxw_row_t>(i.TopRow), static_cast<lxw_col_t>(i.LeftColumn), i.FileName.c_str()));
    const SheetPageSetup& ps = l.pageSetup;
    const SheetPageSetup plainPage;
    if (ps.Landscape) worksheet_set_landscape(sheet);
    if (ps.PaperSize != plainPage.PaperSize) worksheet_set_paper(sheet, static_cast<uint8_t>(ps.PaperSize));
    // Sent without a test, so the workbook's margins replace the library's even when nobody
    // changed them.
    worksheet_set_margins(sheet, ps.LeftMargin, ps.RightMargin, ps.TopMargin, ps.BottomMargin);
    // &L, &C and &R open the left, centre and right parts; "A" on the left and "B" on the right
    // give "&LA&RB".
    auto headerText = [](const std::string& left, const std::string& centre, const std::string& right) {
        std::string t;
        if (!left.empty()) t += "&L" + left;
        if (!centre.empty()) t += "&C" + centre;
        if (!right.empty()) t += "&R" + right;
        return t;
    };
    const std::string header = headerText(ps.HeaderLeft, ps.HeaderCenter, ps.HeaderRight);
    const std::string footer = headerText(ps.FooterLeft, ps.FooterCenter, ps.FooterRight);
    if (!header.empty()) note(worksheet_set_header(sheet, header.c_str()));
    if (!footer.empty()) note(worksheet_set_footer(sheet, footer.c_str()));
    if (ps.PrintGrid) worksheet_gridlines(sheet, LXW_SHOW_PRINT_GRIDLINES);
    if (ps.CenterHorizontally) worksheet_center_horizontally(sheet);
    if (ps.CenterVertically) worksheet_center_vertically(sheet);
    if (ps.PrintRowColLabels) worksheet_print_row_col_headers(sheet);
    if (ps.OverThenDown) worksheet_print_across(sheet);
    // Fitting to pages takes precedence over a scale. A 0 in one direction leaves it open: width 1
    // and height 0 mean one page across and as many down as needed.
    if (ps.FitPagesWidth > 0 || ps.FitPagesHeight > 0)
        worksheet_fit_to_pages(sheet, static_cast<uint16_t>(ps.FitPagesWidth), static_cast<uint16_t>(ps.FitPagesHeight));
    else if (ps.Scale != 100 && ps.Scale >= 10 && ps.Scale <= 400)
        worksheet_set_print_scale(sheet, static_cast<uint16_t>(ps.Scale));
    if (ps.StartPageNum != 1 && ps.StartPageNum > 0) worksheet_set_start_page(sheet, static_cast<uint16_t>(ps.StartPageNum));
    // Title rows and columns are 0-based here, so 0 is a valid first row and a negative number
    // means none.
    if (ps.TitleRowFrom >= 0 && ps.TitleRowTo >= ps.TitleRowFrom)
        note(worksheet_repeat_rows(sheet, static_cast<lxw_row_t>(ps.TitleRowFrom), static_cast<lxw_row_t>(ps.TitleRowTo)));
    if (ps.TitleColumnFrom >= 0 && ps.TitleColumnTo >= ps.TitleColumnFrom)
        note(worksheet_repeat_columns(sheet, static_cast<lxw_col_t>(ps.TitleColumnFrom), static_cast<lxw_col_t>(ps.TitleColumnTo)));
    // Protection is what gives the Locked setting of formatOf its effect; an empty password
    // protects the sheet without one.
    if (l.isProtected) worksheet_protect(sheet, l.password.empty() ? nullptr : l.password.c_str(), nullptr);
    if (!l.visible) worksheet_hide(sheet);
    return failed;
}

} // namespace qx::analysis
