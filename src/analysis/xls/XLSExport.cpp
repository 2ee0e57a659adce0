/*
 * Exports the pages of a prepared report to an Excel workbook, with an options dialog and the
 * registration of the filter. Write drives one export: BeginDoc parses the page list and makes the
 * workbook, BeginPage decides whether a page takes part, AddObject hands its memos to the page
 * grid, EndPage has the grid fill the current sheet, and WriteFile saves the result. The steps
 * share the workbook, sheet, grid and row offset, so their order matters. The dialog loads the
 * filter's options when shown and stores them on OK; the switch for blanks in numbers is a static
 * outside the filter.
 */
#include "analysis/xls/XLSExport.h"

#include "analysis/xls/ExcelWriter.h"
#include "core/data/AppHooks.h"
#include "core/report/Report.h"
#include "platform/os/Desktop.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"

#include <charconv>
#include <cmath>

namespace qx::xls {

using namespace qx::ui;
namespace rep = qx::report;

namespace {

// The constructor turns these on. They are the option keys that the dialog and the export steps
// look up, so a name changed here has to change there too.
const char* const kSwitches[] = {"OpenAfterExport", "FontFormat", "ColorFormat", "AlignFormat",
                                 "RowFormat",       "ColFormat",  "BorderFormat", "BreakPage"};

// Reads one number strictly: blanks around it are ignored, but the rest must be digits, with an
// optional minus sign, to the last character. "7x", "+7", an empty item and a number too large for
// int raise the same error, which quotes the item as it was typed.
int pageNumber(const std::string& item) {
    std::string_view t = item;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw std::invalid_argument("'" + item + "' is not a valid integer value");
    return v;
}

// The report's colours are 0xRRGGBB; the workbook's 0x00BBGGRR.
XLSColor workbookColor(rep::Color c) {
    if (c == rep::kNoColor) return kXLSNoFill;
    // Swaps the red and blue bytes and leaves green in place: 0xFF8000 becomes 0x0080FF.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

} // namespace

// Splits the text at commas and appends the pages in the order typed, neither sorted nor freed of
// duplicates, as ExportPageSelected just tests membership. "1,3-5" gives {1, 3, 4, 5}; "4-" with a
// pageCount of 6 gives {4, 5, 6}. An empty item, as in "1,,2" or after a final comma, reaches
// pageNumber and raises.
std::vector<int> ParseExportPages(const std::string& text, int pageCount) {
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // An empty list counts as every page, so clearing the field in the dialog has the same effect
    // as "All".
    if (t.empty() || qx::os::upperLatin(t) == "ALL") return {0};
    std::vector<int> pages;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        if (dash == std::string::npos) {
            pages.push_back(pageNumber(item));
        } else {
            const std::string before = item.substr(0, dash), after = item.substr(dash + 1);
            // A missing first bound ends the parsing, so later items are not even checked. No page
            // has the number -1: "-5" alone selects nothing, and Write then raises its error for
            // an empty selection.
            if (before.find_first_not_of(' ') == std::string::npos) {
                pages.push_back(-1);
                break;
            }
            const int from = pageNumber(before);
            const int to = after.find_first_not_of(' ') == std::string::npos ? pageCount : pageNumber(after);
            // A reversed range such as "5-3" adds nothing, and numbers past the last page simply
            // match no page.
            for (int p = from; p <= to; ++p) pages.push_back(p);
        }
        if (comma >= text.size()) break;
        at = comma + 1;
    }
    return pages;
}

bool ExportPageSelected(const std::vector<int>& pages, int number) {
    if (pages.empty()) return false;
    if (pages.front() == 0) return true;
    return std::find(pages.begin(), pages.end(), number) != pages.end();
}

// The reference is to a function-local static, so a value assigned through it outlasts the dialog
// and the filter and applies to later exports, including those that show no dialog.
bool& XLSRemoveBlanksInNumbers() {
    static bool on = false;
    return on;
}

// ------------------------------------------------------------------ filter

TfrXLSExport::TfrXLSExport() {
    Name = "XLS";
    Description = "Excel file (*.xls)";
    FileMask = "*.xls";
    for (const char* s : kSwitches) SetFlag(s, true);
    SetFlag("ShowDialog", true);
    Options["ExportPages"] = "All";
}

// Returns the stored function by reference so that it can be replaced by assignment. An empty
// function is allowed: WriteFile tests for it and then opens nothing.
std::function<void(const std::string&)>& TfrXLSExport::Opener() {
    static std::function<void(const std::string&)> open = [](const std::string& file) {
        std::string error;
        // What the desktop says about a file it cannot open is no failure of the export.
        if (!qx::os::openWithDesktop(file, error)) (void)error;
    };
    return open;
}

bool TfrXLSExport::ShowOptions() {
    if (!Flag("ShowDialog")) return true;
    auto* form = app().createForm<TfrXLSExportForm>("frXLSExportForm", *this);
    ModalResult result = mr::Cancel;
    try {
        result = form->showModal();
    } catch (...) {
        form->free();
        throw;
    }
    // The options are read from the form's boxes, so this has to come before free().
    if (result == mr::Ok) form->StoreOptions();
    form->free();
    return result == mr::Ok;
}

// sheet_ points into workbook_, so both are dropped together. Clearing the grid also forgets its
// column template, which otherwise carries over from page to page.
void TfrXLSExport::reset() {
    workbook_.reset();
    sheet_ = nullptr;
    grid_.Clear();
    pages_.clear();
    pageNumber_ = 0;
    pageSelected_ = false;
    selectedPages_ = 0;
    rowOffset_ = 0;
}

void TfrXLSExport::BeginDoc(int pageCount) {
    reset();
    // A malformed list raises here, before a workbook exists.
    pages_ = ParseExportPages(ExportPages(), pageCount);
    workbook_ = std::make_unique<TXLSWorkbook>();
    if (!Flag("BreakPage")) {
        sheet_ = workbook_->AddSheet();
        sheet_->SetName("Report");
    }
}

void TfrXLSExport::BeginPage(int number) {
    pageNumber_ = number;
    // Clears the objects of the previous page but keeps the grid's column template, so that pages
    // share their columns.
    grid_.ClearPage();
    pageSelected_ = ExportPageSelected(pages_, number);
    if (!pageSelected_) return;
    ++selectedPages_;
    if (Flag("BreakPage")) {
        sheet_ = workbook_->AddSheet();
        sheet_->SetName("Page " + std::to_string(number));
    }
}

// Translates one memo into a grid cell; other kinds of object are ignored. The position is rounded
// to whole units because the grid groups objects into rows by an equal Top, while the size keeps
// its fraction.
void TfrXLSExport::AddObject(const rep::TfrPreparedReport& report, const rep::PreparedObject& object) {
    if (!pageSelected_ || object.kind != rep::PreparedKind::Memo) return;
    const rep::PreparedStyle& style = report.StyleOf(object);
    TCellVal cell;
    cell.Top = static_cast<int>(std::lround(object.y));
    cell.Left = static_cast<int>(std::lround(object.x));
    cell.Value = CleanText(object.text);
    cell.Height = object.h;
    cell.Width = object.w;
    cell.Font.Name = style.font.name;
    cell.Font.Size = style.font.size;
    cell.Font.Bold = style.font.bold;
    cell.Font.Italic = style.font.italic;
    cell.Font.Underline = style.font.underline;
    cell.Font.Color = workbookColor(style.font.color);
    static constexpr int kHorizontal[] = {0, 2, 1, 3};  // left, centre, right, justify
    static constexpr int kVertical[] = {0, 1, 2};       // top, centre, bottom
    // Packs three things into one number that RenderCell unpacks: bits 0-1 horizontal, bit 2
    // rotated text, bits 3-4 vertical. Centred text at the bottom gives 2 | (2 << 3) = 18. The
    // tables are indexed by the style's enum values, so their order must follow the enums.
    cell.Alignment = kHorizontal[static_cast<int>(style.align)] | (style.vertical ? 4 : 0) |
                     kVertical[static_cast<int>(style.valign)] << 3;
    const unsigned sides = style.frame.sides;
    // One bit for each side: right 1, bottom 2, left 4, top 8; a full frame is 15. RenderCell
    // tests the same bits.
    cell.FrameTyp = (sides & rep::FrameRight ? 1 : 0) | (sides & rep::FrameBottom ? 2 : 0) |
                    (sides & rep::FrameLeft ? 4 : 0) | (sides & rep::FrameTop ? 8 : 0);
    cell.FrameColor = workbookColor(style.frame.color);
    cell.FrameWidth = static_cast<float>(style.frame.width);
    cell.FillColor = workbookColor(style.fill);
    // Excel shows line breaks in a cell only when wrapping is on. CleanText has already removed a
    // final line break, so just breaks inside the text count.
    cell.WordWrap = style.wordWrap || cell.Value->find('\n') != std::string::npos;
    grid_.AddObject(std::move(cell));
}

void TfrXLSExport::EndPage(const rep::PreparedPage& page) {
    if (!pageSelected_ || !sheet_) return;
    // With one sheet for the whole report each page overwrites this, and the last exported page
    // decides the orientation.
    sheet_->PageSetup.Orientation = page.landscape ? 1 : 0;
    // The cells of a page are filled (white where the report has no
    // colour), and the places between them are left out of the sheet: its
    // grid lines would show there only, so a filled page shows none.
    if (Flag("ColorFormat")) sheet_->ShowGridLines = false;
    TXLSRenderOptions options;
    options.FontFormat = Flag("FontFormat");
    options.ColorFormat = Flag("ColorFormat");
    options.AlignFormat = Flag("AlignFormat");
    options.RowFormat = Flag("RowFormat");
    options.ColFormat = Flag("ColFormat");
    options.BorderFormat = Flag("BorderFormat");
    options.RemoveBlanks = XLSRemoveBlanksInNumbers();
    grid_.BuildRanges(*sheet_, rowOffset_, options);
    // Must follow BuildRanges, which can add gap rows to the grid: the next page starts below
    // them. With a sheet per page the offset stays 0.
    if (!Flag("BreakPage")) rowOffset_ = std::max(0, rowOffset_ + grid_.RowCount());
}

void TfrXLSExport::WriteFile(const std::string& fileName) {
    // The old file is replaced only by a whole new one.
    TExcelWriter writer;
    writer.Save(*workbook_, fileName);
    // Shortened texts do not fail the export; the file is already saved and the note goes to the
    // log.
    if (writer.CutTexts() > 0) WriteErrorLog("Файл " + fileName + " сохранён в формате Excel 97-2003: " + XLSCutTextsNote(writer));
    if (Flag("OpenAfterExport") && Opener()) Opener()(fileName);
}

// first and last are indexes from 0, while the page list and the sheet names count from 1, hence p
// + 1 below.
void TfrXLSExport::Write(const rep::TfrPreparedReport& report, const std::string& fileName, int first, int last) {
    // Releases the workbook and the page state however Write ends, by return or by exception, so
    // Workbook() is null afterwards.
    struct Done {
        TfrXLSExport& f;
        ~Done() { f.reset(); }
    } done{*this};
    try {
        BeginDoc(report.PageCount());
    } catch (const std::invalid_argument& e) {
        throw rep::ReportError(e.what());
    }
    for (int p = first; p <= last; ++p) {
        const rep::PreparedPage& page = report.Pages.at(static_cast<std::size_t>(p));
        BeginPage(p + 1);
        if (!pageSelected_) continue;
        for (const rep::PreparedObject& o : page.objects) AddObject(report, o);
        EndPage(page);
    }
    // Raised before WriteFile, so a list such as "9" for a report of five pages leaves an existing
    // file untouched.
    if (selectedPages_ == 0) throw rep::ReportError("Не выбрано ни одной страницы для экспорта");
    WriteFile(fileName);
}

// ------------------------------------------------------------------ dialog

TfrXLSExportForm::TfrXLSExportForm(Component* owner, TfrXLSExport& filter) : Form(owner), filter_(filter) {
    setCaption("Экспорт в Excel.");
    setBorderStyle(BorderStyle::Dialog);
    setBorderIcons(border_icon::SystemMenu);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(283, 211);
    // The parent receives the box, so the bounds of those placed in GroupBox1 count from the
    // group's corner.
    auto check = [&](Component* parent, const char* name, const char* caption, int left, int top, int width) {
        auto* c = static_cast<Control*>(parent)->add<CheckBox>(name);
        c->setCaption(caption);
        c->setBounds(left, top, width, 17);
        return c;
    };
    chkOpen = check(this, "chkOpen", "Открыть Excel", 8, 8, 130);
    chkBreakPage = check(this, "chkBreakPage", "Разбить на страницы", 144, 8, 135);
    chkBreakPage->setChecked(true);
    chkFormat = check(this, "chkFormat", "Форматирование", 8, 30, 130);
    GroupBox1 = add<GroupBox>("GroupBox1");
    GroupBox1->setBounds(8, 50, 267, 72);
    chkFont = check(GroupBox1, "chkFont", "Шрифт", 8, 16, 80);
    chkColor = check(GroupBox1, "chkColor", "Цвет ячейки", 8, 34, 100);
    chkHeight = check(GroupBox1, "chkHeight", "Высота строки", 8, 52, 110);
    chkWidth = check(GroupBox1, "chkWidth", "Ширина колонки", 136, 16, 125);
    chkAlign = check(GroupBox1, "chkAlign", "Центровка", 136, 34, 125);
    chkBorder = check(GroupBox1, "chkBorder", "Обрамление", 136, 52, 125);
    chbRemoveSpaces = check(this, "chbRemoveSpaces", "Убрать пробелы в числах", 8, 130, 200);
    chbRemoveSpaces->setChecked(true);
    Label1 = add<Label>("Label1");
    Label1->setCaption("Страницы");
    Label1->setBounds(8, 156, 60, 13);
    ePage = add<Edit>("ePage");
    ePage->setBounds(72, 152, 203, 21);
    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setModalResult(mr::Ok);
    BtnOk1->setDefault(true);
    BtnOk1->setBounds(112, 180, 75, 25);
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);
    BtnCancel1->setBounds(200, 180, 75, 25);

    chkFormat->OnClick = [this](Component*) { chkFormatClick(); };
    ePage->OnKeyPress = [](Component*, char32_t& key) { ePageKeyPress(key); };
    OnShow = [this](Component*) { FormShow(); };
}

// Replaces the ticks set in the constructor with the filter's current options.
void TfrXLSExportForm::FormShow() {
    chkOpen->setChecked(filter_.Flag("OpenAfterExport"));
    chkAlign->setChecked(filter_.Flag("AlignFormat"));
    chkBorder->setChecked(filter_.Flag("BorderFormat"));
    chkColor->setChecked(filter_.Flag("ColorFormat"));
    chkFont->setChecked(filter_.Flag("FontFormat"));
    chkHeight->setChecked(filter_.Flag("RowFormat"));
    chkBreakPage->setChecked(filter_.Flag("BreakPage"));
    chkWidth->setChecked(filter_.Flag("ColFormat"));
    // "Форматирование" is no option of its own: it is ticked when at least one of the six
    // formatting options is on.
    bool any = false;
    for (CheckBox* c : {chkFont, chkColor, chkHeight, chkWidth, chkAlign, chkBorder}) any = any || c->checked();
    chkFormat->setChecked(any);
    chkFormatClick();
    ePage->setText(filter_.ExportPages());
    // This box does not show the current switch. It is ticked at every showing, so OK turns the
    // removal of blanks on unless the user clears it.
    chbRemoveSpaces->setChecked(true);
}

// Clearing the box also clears the six it governs, so StoreOptions saves them as "0". Ticking it
// again enables them but does not bring back their former ticks.
void TfrXLSExportForm::chkFormatClick() {
    const bool on = chkFormat->checked();
    for (CheckBox* c : {chkFont, chkColor, chkHeight, chkWidth, chkAlign, chkBorder}) {
        c->setEnabled(on);
        if (!on) c->setChecked(false);
    }
}

void TfrXLSExportForm::ePageKeyPress(char32_t& key) {
    if ((key >= U'0' && key <= U'9') || key == U',' || key == U'-' || key == 8) return;
    key = 0;
}

// The values stay in the filter's options, so they are the starting point when the dialog is next
// shown.
void TfrXLSExportForm::StoreOptions() {
    filter_.SetFlag("OpenAfterExport", chkOpen->checked());
    filter_.SetFlag("AlignFormat", chkAlign->checked());
    filter_.SetFlag("BorderFormat", chkBorder->checked());
    filter_.SetFlag("ColorFormat", chkColor->checked());
    filter_.SetFlag("FontFormat", chkFont->checked());
    filter_.SetFlag("RowFormat", chkHeight->checked());
    filter_.SetFlag("BreakPage", chkBreakPage->checked());
    filter_.SetFlag("ColFormat", chkWidth->checked());
    filter_.Options["ExportPages"] = ePage->text();
    XLSRemoveBlanksInNumbers() = chbRemoveSpaces->checked();
}

void RegisterXLSExportFilter() {
    // The type is checked as well as the name, because another filter may already answer to "XLS";
    // that one does not stop the registration.
    if (auto* f = rep::FindExportFilter("XLS"); f && dynamic_cast<TfrXLSExport*>(f)) return;
    rep::RegisterExportFilter(std::make_unique<TfrXLSExport>(), true);
}

} // namespace qx::xls
