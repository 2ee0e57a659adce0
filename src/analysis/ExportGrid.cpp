/*
 * Writes grids and datasets to files and tells the person how it went. The interactive exports ask
 * for a name through SelectFileToSave, write the file and hand the name to reportResult, which
 * opens it or shows a message. The format comes from the extension for ExportGridToFile and
 * ExportGridToNamedFile and is fixed for the HTML and dataset exports. Excel 97-2003 books are
 * built here cell by cell in memory and saved as the last step; the other formats go to
 * exportGrid. The opener and the check box state are shared by the whole program through functions
 * that return references to statics.
 */
#include "analysis/ExportGrid.h"

#include "analysis/xls/ExcelWriter.h"
#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "platform/db/Field.h"
#include "platform/os/Desktop.h"
#include "platform/os/TextCase.h"
#include "platform/os/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridExport.h"
#include "ui/base/csFileDialog.h"
#include "ui/grids/BDBGrid.h"

#include <cmath>
#include <filesystem>
#include <system_error>

using namespace qx::ui;
namespace db = qx::db;
namespace xls = qx::xls;

namespace {

// The extension of a filter's pattern number `index` (from 1): "*.xls" gives ".xls".
std::string patternExtension(const std::string& filter, int index) {
    // A filter alternates captions and patterns, so after the split at the bars pattern n stands
    // at 2n - 1: in "A|*.xls|B|*.xlsx" index 2 gives parts[3], "*.xlsx".
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t bar = filter.find('|', at);
        parts.push_back(filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    const std::size_t pattern = static_cast<std::size_t>(2 * index - 1);
    // An index below 1 or past the last pattern gives an empty extension, which callers treat as
    // having none to add.
    if (index < 1 || pattern >= parts.size()) return {};
    std::string p = parts[pattern];
    // Of several patterns such as "*.htm;*.html" the first one counts.
    if (const std::size_t semi = p.find(';'); semi != std::string::npos) p.resize(semi);
    const std::size_t dot = p.rfind('.');
    // A wildcard after the dot, as in "*.*", names no extension that could be added to a file.
    if (dot == std::string::npos || p.find_first_of("*?", dot) != std::string::npos) return {};
    return p.substr(dot);
}

// Judges by whether the file exists, not by a result of the writer. The error_code overload keeps
// a failing lookup from throwing; it then counts as a missing file.
void reportResult(const std::string& name, bool open) {
    std::error_code ec;
    if (!std::filesystem::exists(name, ec)) {
        ShowMessage("Ошибка создания файла: \"" + name + "\"");
        return;
    }
    if (open) {
        // The opener can be replaced by an empty function, and calling that would throw, hence the
        // test.
        if (ExportedFileOpener()) ExportedFileOpener()(name);
        return;
    }
    ShowMessage("Cоздан файл: \"" + name + "\"");
}

xls::XLSColor workbookColor(Color c) { return xls::XLSSystemColor(c); }

void applyFont(xls::TXLSFont& to, const Font& f) {
    to.Name = f.name;
    to.Size = f.size;
    to.Bold = f.bold;
    to.Italic = f.italic;
    to.Underline = f.underline;
    to.StrikeOut = f.strikeOut;
    const xls::XLSColor c = workbookColor(f.color);
    // Black (0) is not copied, so the look keeps the colour its font was created with.
    if (c != 0) to.Color = c;
}

std::uint8_t horizontal(Alignment a) {
    switch (a) {
    case Alignment::Right: return 3;
    case Alignment::Center: return 2;
    default: return 1;
    }
}

// A number shown with k decimals keeps them in the sheet.
std::string numberFormatOf(const std::string& shown) {
    // The decimals are counted after the last dot or comma of the shown text, stopping at the
    // first non-digit: "1 234,50" gives "0.00", "12,5 %" gives "0.0" and "15" gives "0".
    const std::size_t dot = shown.find_last_of(".,");
    if (dot == std::string::npos) return "0";
    std::size_t k = 0;
    while (dot + 1 + k < shown.size() && std::isdigit(static_cast<unsigned char>(shown[dot + 1 + k]))) ++k;
    return k ? "0." + std::string(k, '0') : "0";
}

// A field's value into a cell: numbers as numbers, dates as dates; texts as
// the text shown. A null leaves the cell empty. Numbers and dates give the
// number format of the cell's look (empty: none). `shown()` gives the text
// shown, asked for only where it counts (a date's does not).
template <class Shown>
std::string putValue(xls::TXLSRange& r, const db::Value& v, db::FieldType type, Shown&& shown) {
    if (v.isNull() || v.isEmpty()) return {};
    // A date-typed field whose value yields no date is not lost: it falls through to the later
    // branches and ends as text if it is not numeric either.
    if (db::isDateType(type) && v.asDate()) {
        const double serial = v.asDate()->Value;
        r.SetNumber(serial);
        // Time is tested first, since its format does not depend on the serial. For the other date
        // types a whole serial has no time part: 45000.0 is shown as a date only, 45000.5 with
        // hours and minutes.
        return type == db::FieldType::Time ? "hh:mm:ss"
               : type == db::FieldType::Date || serial == std::floor(serial) ? "dd.mm.yyyy"
                                                                            : "dd.mm.yyyy hh:mm";
    }
    if (db::isNumericType(type) && (v.asInt() || v.asFloat() || v.asMoney())) {
        // An integer is preferred, then money, then float. The condition above guarantees that one
        // of them is there, so the last dereference is reached only with a float present.
        const double number = v.asInt() ? static_cast<double>(*v.asInt()) : v.asMoney() ? v.asMoney()->toDouble() : *v.asFloat();
        r.SetNumber(number);
        return numberFormatOf(shown());
    }
    // An empty text leaves the cell without a value, and no number format is returned for texts.
    if (const std::string text = shown(); !text.empty()) r.SetText(text);
    return {};
}

// A column's cells look alike but for their number format: the look is
// made once and the sheet's number of it kept for each number format its
// cells take, in the order the cells come (the numbers are InternLook's).
struct ColumnLook {
    xls::TXLSLook look;
    std::vector<std::pair<std::string, std::uint32_t>> byFormat;
    // Returns the sheet's index for the look with this number format, interning it on first use.
    // The rest of `look` must be final before the first call, as indexes already stored are not
    // renewed. They belong to the sheet passed in, so one ColumnLook serves one sheet.
    std::uint32_t of(xls::TXLSWorksheet& sheet, const std::string& format) {
        for (const auto& [f, index] : byFormat)
            if (f == format) return index;
        look.NumberFormat = format;
        const std::uint32_t index = sheet.InternLook(look);
        byFormat.emplace_back(format, index);
        return index;
    }
};

// Pixels of a column into the sheet's 1/256 of a character (about seven
// pixels a character).
int columnWidthUnits(int pixels) { return std::clamp(pixels * 256 / 7, 256, 255 * 256); }

void saveBook(const xls::TXLSWorkbook& book, const std::string& fileName) {
    xls::TExcelWriter().Save(book, fileName);
}

} // namespace

// Assigning through the returned reference replaces the opener for every later export in the run.
// The default one only logs a failure to open; the person sees no message.
std::function<void(const std::string& FileName)>& ExportedFileOpener() {
    static std::function<void(const std::string&)> open = [](const std::string& file) {
        std::string error;
        if (!qx::os::openWithDesktop(file, error)) WriteErrorLog("Экспорт таблицы: " + error);
    };
    return open;
}

bool& SelectFileToSaveChecked() {
    static bool checked = false;
    return checked;
}

bool SelectFileToSave(const std::string& Caption, const std::string& Folder, const std::string& Filter,
                      std::string& FileName, bool& OpenAfterSave) {
    TcsSaveDialog d;
    d.InitialDir = Folder;
    d.Title = Caption;
    d.CheckBoxCaption = "Открыть файл после сохранения";
    d.SetChecked(SelectFileToSaveChecked());
    d.Filter = Filter;
    d.FilterIndex = 1;
    const std::string first = patternExtension(Filter, 1);
    // The dialog takes the default extension without its dot: ".xls" becomes "xls".
    d.DefaultExt = first.empty() ? std::string() : first.substr(1);
    // Leaves before the remembered box or an output argument is touched, which is what keeps a
    // cancel free of effects.
    if (!d.Execute() || d.FileName.empty()) return false;
    SelectFileToSaveChecked() = d.GetChecked();
    OpenAfterSave = d.GetChecked();
    FileName = d.FileName;
    // A name typed without an extension takes the one of the type chosen.
    if (std::filesystem::path(FileName).extension().empty()) FileName += patternExtension(Filter, d.FilterIndex);
    return true;
}

GridFileFormat GridFileFormatOf(const std::string& FileName) {
    // Upper-casing first makes the case of the extension irrelevant: "list.Xlsx" and "list.XLSX"
    // both give Xlsx. A name without an extension ends at the Xls default.
    const std::string ext = qx::os::upperLatin(std::filesystem::path(FileName).extension().string());
    if (ext == ".TXT") return GridFileFormat::Txt;
    if (ext == ".HTML") return GridFileFormat::Html;
    if (ext == ".XML") return GridFileFormat::Xml;
    if (ext == ".XLSX") return GridFileFormat::Xlsx;
    if (ext == ".CSV") return GridFileFormat::Csv;
    return GridFileFormat::Xls;
}

void WriteGridXls(DataGrid& Grid, const std::string& FileName) {
    xls::TXLSWorkbook book;
    xls::TXLSWorksheet* sheet = book.AddSheet();
    // The rows are loaded before rowCount() is read for the loop below.
    Grid.loadAllRows();
    const std::vector<GridColumn*> cols = Grid.visibleColumns();
    // The program's own grid type gets title wrapping, fills and column fonts; other grids get
    // plain cells, apart from the title font and the alignments.
    const bool classic = dynamic_cast<TBDBGrid*>(&Grid) != nullptr;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        GridColumn* c = cols[i];
        const int col = static_cast<int>(i);
        xls::TXLSRange* r = sheet->NewRange(col, 0, col, 0);
        r->SetText(c->title());
        xls::TXLSLook look;
        look.HAlign = horizontal(c->titleAlignment());
        const Font titleFont = c->titleFont();
        applyFont(look.Font, titleFont);
        if (classic) {
            look.VAlign = 0;
            look.WrapText = true;
            // The titles are drawn on the button face; a title font in the
            // window or button-face colour itself says they carry no fill.
            if (titleFont.color != color::Window && titleFont.color != color::BtnFace) {
                look.Pattern = 17;
                look.PatternColor = workbookColor(color::BtnFace);
            }
        }
        r->SetLook(look);
        // A width of 70 pixels gives 70 * 256 / 7 = 2560, ten characters; the result is held
        // between 1 and 255 characters.
        sheet->Col(col)->Width = columnWidthUnits(c->width());
    }
    // A title height of 20 gives 15, and a height of zero still gives 1.
    if (classic) sheet->Row(0)->Height = std::max(1, static_cast<int>(std::lround(Grid.titleHeight() * 0.75)));

    // One look per visible column, filled completely here because ColumnLook::of caches what it
    // interns once the rows are written.
    std::vector<ColumnLook> looks(cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i) {
        GridColumn* c = cols[i];
        xls::TXLSLook& look = looks[i].look;
        look.HAlign = horizontal(c->alignment());
        if (classic) {
            applyFont(look.Font, c->font());
            if (c->color() != color::Default && c->color() != color::Window) {
                look.Pattern = 17;
                look.PatternColor = workbookColor(c->color());
            }
        }
    }
    // `row` counts sheet rows and `g` grid rows. Row 0 holds the titles, and skipped detail rows
    // do not advance `row`, so the two drift apart.
    int row = 1;
    for (int g = 0, n = Grid.rowCount(); g < n; ++g) {
        const GridCell::Kind kind = Grid.rowKind(g);
        if (kind == GridCell::Kind::DetailTitle || kind == GridCell::Kind::Detail) continue;
        // Checked before a cell of the row is created. Throwing here abandons the export before
        // saveBook is reached.
        if (row >= xls::kXLSMaxRows) throw std::runtime_error("в листе Excel 97-2003 не больше 65536 строк");
        if (kind == GridCell::Kind::Group) {
            // A group's text goes into the first column only, without a look. With no visible
            // columns there is no cell to put it in, but the row is still counted.
            if (!cols.empty()) sheet->NewRange(0, row, 0, row)->SetText(Grid.groupText(g));
            ++row;
            continue;
        }
        for (std::size_t i = 0; i < cols.size(); ++i) {
            GridColumn* c = cols[i];
            xls::TXLSRange* r = sheet->NewRange(static_cast<int>(i), row, static_cast<int>(i), row);
            // Values are asked for by the column's own index in the grid, not by `i`, which is its
            // place among the visible columns; the two differ once a column is hidden.
            const db::Value v = Grid.cellValue(g, c->index());
            db::Field* f = c->field();
            std::string format;
            // Check boxes, image combos and columns without a field have no typed value to write
            // and go in as text. A check box gives the text of its value, or nothing for null; the
            // others give what the grid shows.
            if (c->isCheckBox() || c->isImageCombo() || !f) {
                const std::string shown = c->isCheckBox() ? (v.isNull() ? std::string() : db::valueText(v)) : Grid.cellText(g, c->index());
                if (!shown.empty()) r->SetText(shown);
            } else {
                format = putValue(*r, v, f->type(), [&] { return Grid.cellText(g, c->index()); });
            }
            // Set for empty cells too, so that a column's fill and font run through its whole
            // height.
            r->SetLookIndex(looks[i].of(*sheet, format));
        }
        ++row;
    }
    saveBook(book, FileName);
}

void WriteDataSetXls(db::DataSet& DataSet, const std::string& FileName) {
    // The pointers are collected once; each field then gives the value of whichever record the
    // dataset stands on.
    std::vector<db::Field*> fields;
    for (int i = 0; i < DataSet.fieldCount(); ++i)
        if (DataSet.field(i).visible()) fields.push_back(&DataSet.field(i));
    xls::TXLSWorkbook book;
    xls::TXLSWorksheet* sheet = book.AddSheet();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const db::Field& f = *fields[i];
        const int col = static_cast<int>(i);
        xls::TXLSRange* r = sheet->NewRange(col, 0, col, 0);
        r->SetText(f.displayLabel());
        r->ChangeLook([&](xls::TXLSLook& l) {
            l.Font.Bold = true;
            l.HAlign = db::isNumericType(f.type()) ? 3 : 1;
        });
        // A text field takes its declared size held between 4 and 60 characters, other types 12. A
        // longer label wins: size 100 with an 8-character label gives 60 * 256 = 15360.
        const int chars = f.type() == db::FieldType::String ? std::clamp(f.size(), 4, 60) : 12;
        // The label is measured in UTF-16 units rather than bytes, as a Cyrillic letter takes two
        // bytes in UTF-8 and would double the width.
        sheet->Col(col)->Width = std::max(chars, static_cast<int>(qx::os::utf16Length(f.displayLabel()))) * 256;
    }
    // The person's record is found again afterwards, also after a failure.
    struct Place {
        db::DataSet& ds;
        db::Bookmark mark;
        bool had;
        // The bookmark is taken before the first move, and the controls are disabled so that they
        // do not follow the walk through the records.
        Place(db::DataSet& d) : ds(d), mark(d.bookmark()), had(!d.isEmpty()) { ds.disableControls(); }
        ~Place() {
            // This may run while an exception is already on its way, and one leaving a destructor
            // would end the program, so a failed return is only logged. Enabling the controls
            // stands after the catch so that it happens either way.
            try {
                if (had && ds.bookmarkValid(mark)) ds.gotoBookmark(mark);
            } catch (const std::exception& e) {
                WriteErrorLog(std::string("Экспорт данных: ") + e.what());
            }
            ds.enableControls();
        }
    } place(DataSet);
    int row = 1;
    for (DataSet.first(); !DataSet.eof(); DataSet.next(), ++row) {
        if (row >= xls::kXLSMaxRows) throw std::runtime_error("в листе Excel 97-2003 не больше 65536 строк");
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const db::Field& f = *fields[i];
            // A null gets no cell at all here, so it carries no look, unlike in WriteGridXls.
            if (f.isNull()) continue;
            xls::TXLSRange* r = sheet->NewRange(static_cast<int>(i), row, static_cast<int>(i), row);
            xls::TXLSLook look;
            look.HAlign = db::isNumericType(f.type()) ? 3 : 1;
            look.NumberFormat = putValue(*r, f.value(), f.type(), [&] { return f.displayText(); });
            r->SetLook(look);
        }
    }
    // `place` is still alive here, so the record is restored after the save, whether it succeeds
    // or throws.
    saveBook(book, FileName);
}

void WriteGridFile(DataGrid& Grid, const std::string& FileName, GridFileFormat Format) {
    switch (Format) {
    case GridFileFormat::Xls: WriteGridXls(Grid, FileName); return;
    case GridFileFormat::Xlsx: exportGrid(Grid, FileName, GridExportFormat::Xlsx); return;
    case GridFileFormat::Xml: exportGrid(Grid, FileName, GridExportFormat::Xml); return;
    case GridFileFormat::Html: exportGrid(Grid, FileName, GridExportFormat::Html); return;
    case GridFileFormat::Txt: exportGrid(Grid, FileName, GridExportFormat::Text); return;
    case GridFileFormat::Csv: exportGrid(Grid, FileName, GridExportFormat::Csv); return;
    }
}

bool ExportGridToNamedFile(DataGrid& Grid, const std::string& FileName) {
    // The export replaces the old file only when the new one is whole: a
    // failure leaves it as it was.
    try {
        // Only the writing is guarded: its failure is logged, shown to the person and turned into
        // false. An exception from the opener below would reach the caller.
        WriteGridFile(Grid, FileName, GridFileFormatOf(FileName));
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("Экспорт таблицы: ") + e.what());
        ShowError("Ошибка создания файла: \"" + FileName + "\"");
        return false;
    }
    if (ExportedFileOpener()) ExportedFileOpener()(FileName);
    return true;
}

void ExportGridToFile(DataGrid& Grid, bool Expand) {
    std::string name;
    bool open = true;
    if (!SelectFileToSave("Укажите имя файла", "", kGridExportFilter, name, open)) return;
    // Expanding waits until a name is chosen, so a cancelled dialog leaves the grid's groups as
    // they were. Exceptions from the writing are not caught here, unlike in ExportGridToNamedFile.
    if (Expand) Grid.expandAll();
    WriteGridFile(Grid, name, GridFileFormatOf(name));
    reportResult(name, open);
}

void ExportGridToHTMLFile(DataGrid& Grid, bool Expand) {
    std::string name;
    bool open = true;
    if (!SelectFileToSave("Укажите имя файла", "", "HTML файл (*.html)|*.html", name, open)) return;
    {
        // Tied to the enclosing block so that the cursor is back to default before reportResult
        // shows a message, and also when the export throws.
        struct HourGlass {
            HourGlass() { app().setScreenCursor(cursor::HourGlass); }
            ~HourGlass() { app().setScreenCursor(cursor::Default); }
        } busy;
        if (Expand) Grid.expandAll();
        // HTML is written whatever extension the person typed.
        exportGrid(Grid, name, GridExportFormat::Html);
    }
    reportResult(name, open);
}

void ExportDataSourceToXLS(db::DataSource& Source) {
    db::DataSet* ds = Source.dataSet();
    // Without a dataset nothing happens, and the dialog is not shown.
    if (!ds) return;
    std::string name;
    bool open = true;
    if (!SelectFileToSave("Укажите имя файла", "", kDataSourceExportFilter, name, open)) return;
    WriteDataSetXls(*ds, name);
    reportResult(name, open);
}
