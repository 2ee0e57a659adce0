/*
 * Turns a data grid into a text, CSV, HTML, XML or XLSX file, or into printed pages. Text and CSV
 * are streamed straight from the grid's cells through a buffer, while the other formats and
 * printing first take a GridExportTable snapshot and work from it alone. Both paths load all rows
 * before counting them, skip detail rows, and have to agree on what each cell holds. File exports
 * are written to a temporary path and committed at the end, so every writer has to report failure
 * by throwing before the commit is reached.
 */
#include "platform/ui/GridExport.h"

#include "platform/os/Desktop.h"
#include "platform/os/FileReplace.h"
#include "platform/os/Paths.h"
#include "platform/ui/Printing.h"

#include <pugixml.hpp>
#include <xlsxwriter.h>

#include "platform/ui/XlsxText.h"
#include "platform/os/XmlText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>


namespace qx::ui {

namespace {

// Being noreturn, it lets callers use the handle or stream they have just tested without an else
// branch.
[[noreturn]] void cannotWrite(const std::string& path) {
    throw std::runtime_error("Не удалось записать файл '" + path + "'");
}

// The extension without its dot, in lower case: "/tmp/List.CSV" gives "csv". It is empty when
// there is no dot, or when a slash follows the last dot, as in "/data.d/list", where the dot
// belongs to a folder.
std::string lowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::string htmlText(const std::string& text) { return qx::os::XmlEscape(text); }

const char* htmlAlign(Alignment a) {
    switch (a) {
    case Alignment::Right: return "right";
    case Alignment::Center: return "center";
    case Alignment::Left: break;
    }
    return "left";
}

// Decimals of a shown number ("1 234,50" gives 2).
int shownDecimals(const std::string& text) {
    // Only the last separator counts, and counting stops at the first character that is not a
    // digit: "12" gives 0 and "7,5 %" gives 1.
    size_t sep = text.find_last_of(".,");
    if (sep == std::string::npos) return 0;
    int n = 0;
    for (size_t i = sep + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++n;
    return n;
}

// A file written through one buffer: cell texts go in as they come, and
// the buffer goes to the file when it fills.
class BufferedFile {
public:
    explicit BufferedFile(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
        // When this throws, the destructor does not run, so there is no null handle to close.
        if (!file_) cannotWrite(path);
        buffer_.reserve(kSize);
    }
    // Closes the handle on the way out of a failed export. Bytes still in the buffer are dropped
    // here and errors ignored, so a successful export has to call close() itself.
    ~BufferedFile() {
        if (file_) std::fclose(file_);
    }
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    void put(std::string_view text) {
        // Flushing before the append keeps the buffer within kSize, except for a single text
        // longer than that: it is held whole and goes out with the next flush.
        if (buffer_.size() + text.size() > kSize) flush();
        buffer_.append(text);
    }
    void put(char c) {
        if (buffer_.size() + 1 > kSize) flush();
        buffer_.push_back(c);
    }
    void close() {
        // If this flush throws, file_ is still set and the destructor closes the handle.
        flush();
        FILE* f = file_;
        // Cleared before fclose, because the handle may not be closed again even when fclose
        // fails; the destructor then finds nothing to do.
        file_ = nullptr;
        // The C library may hold bytes back until the close, so a full disk can show up only here.
        if (std::fclose(f) != 0) cannotWrite(path_);
    }

private:
    static constexpr size_t kSize = 1 << 16;
    void flush() {
        // A short write counts as a failure. The buffer is cleared only after a complete one.
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) cannotWrite(path_);
        buffer_.clear();
    }
    std::string path_;
    FILE* file_;
    std::string buffer_;
};

// One cell of a text or CSV line: CSV quotes a text holding the separator,
// a quote or a line break, doubling its quotes.
void putCell(BufferedFile& out, std::string_view text, char separator, bool csv, bool isText = true) {
    // Declared outside the block because text becomes a view of it and is read until the end of
    // the function.
    std::string guarded;
    // The guard comes before the quoting, so the added apostrophe lands inside the quotes: with
    // ';' as separator, =A1;B1 becomes "'=A1;B1".
    if (csv && isText && looksLikeFormula(text)) {
        guarded = "'" + std::string(text);
        text = guarded;
    }
    // The array has no terminating zero, hence the explicit length of 4 in the search below.
    const char special[] = {separator, '"', '\r', '\n'};
    // Plain text mode stops here: its cells go out unchanged, with neither quotes nor guard.
    if (!csv || text.find_first_of(std::string_view(special, 4)) == std::string_view::npos) {
        out.put(text);
        return;
    }
    out.put('"');
    for (size_t from = 0;;) {
        size_t quote = text.find('"', from);
        // Copies up to and including the next quote, and the line after the break test writes that
        // quote again: a"b goes out as "a""b". Without a further quote the rest of the text is
        // copied and the loop ends.
        out.put(text.substr(from, quote == std::string_view::npos ? quote : quote + 1 - from));
        if (quote == std::string_view::npos) break;
        out.put('"');
        from = quote + 1;
    }
    out.put('"');
}

// Text and CSV straight from the grid's cells, line by line, with the cells
// gridExportTable would hold.
void writeText(DataGrid& grid, BufferedFile& out, char separator, bool csv) {
    // Has to come before rowCount() is read, since the loop below takes the count once.
    grid.loadAllRows();
    const std::vector<GridColumn*> cols = grid.visibleColumns();
    std::vector<bool> numericColumn;
    for (GridColumn* c : cols) {
        const db::Field* f = c->field();
        // Decided once per column rather than per cell. A column without a field counts as text
        // and is therefore guarded in CSV.
        numericColumn.push_back(f && db::isNumericType(f->type()));
    }
    auto endLine = [&] { out.put("\r\n"); };
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) out.put(separator);
        putCell(out, cols[i]->title(), separator, csv);
    }
    endLine();
    for (int r = 0, n = grid.rowCount(); r < n; ++r) {
        const GridCell::Kind kind = grid.rowKind(r);
        // The rows of a detail level have columns of their own: the master rows are written.
        if (kind == GridCell::Kind::DetailTitle || kind == GridCell::Kind::Detail) continue;
        if (kind == GridCell::Kind::Group) {
            if (!cols.empty()) putCell(out, grid.groupText(r), separator, csv);
            // The caption fills the first cell, and the empty cells after it keep the line as wide
            // as the others: with three columns it is the caption and two separators.
            for (size_t i = 1; i < cols.size(); ++i) out.put(separator);
            endLine();
            continue;
        }
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i) out.put(separator);
            GridColumn* c = cols[i];
            if (kind == GridCell::Kind::Data && c->isCheckBox()) {
                db::Value v = grid.cellValue(r, c->index());
                // A check box is written as the text of its value. A null one leaves the cell
                // empty, but its separator is already out, so the columns stay aligned.
                if (!v.isNull()) putCell(out, db::valueText(v), separator, csv, false);
            } else {
                // A number's text ("-5") stays a number; only texts are guarded.
                putCell(out, grid.cellText(r, c->index()), separator, csv, !numericColumn[i]);
            }
        }
        endLine();
    }
    if (grid.showFooter()) {
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i) out.put(separator);
            // A footer follows the type of its column: in CSV, one starting with "-" is guarded
            // under a text column and left alone under a numeric one.
            putCell(out, grid.footerText(cols[i]->index()), separator, csv, !numericColumn[i]);
        }
        endLine();
    }
}

void writeHtml(const GridExportTable& t, std::ostream& out) {
    out << "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"></head>\n<body>\n"
           "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<thead><tr>";
    for (auto& c : t.columns) out << "<th>" << htmlText(c.title) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (auto& l : t.lines) {
        out << "<tr>";
        if (l.kind == GridCell::Kind::Group) {
            // The caption spans the full width, so a group row has one cell where other rows have
            // one per column.
            out << "<td colspan=\"" << t.columns.size() << "\"><b>" << htmlText(l.texts.empty() ? "" : l.texts[0])
                << "</b></td>";
        } else {
            // Indexing t.columns by a text's position relies on a line never holding more texts
            // than there are columns; gridExportTable sizes them alike.
            for (size_t i = 0; i < l.texts.size(); ++i) {
                out << "<td align=\"" << htmlAlign(t.columns[i].alignment) << "\">";
                if (l.kind == GridCell::Kind::GroupFooter) out << "<i>" << htmlText(l.texts[i]) << "</i>";
                else out << htmlText(l.texts[i]);
                out << "</td>";
            }
        }
        out << "</tr>\n";
    }
    out << "</tbody>\n";
    if (!t.footer.empty()) {
        out << "<tfoot><tr>";
        for (size_t i = 0; i < t.footer.size(); ++i)
            out << "<td align=\"" << htmlAlign(t.columns[i].alignment) << "\"><b>" << htmlText(t.footer[i]) << "</b></td>";
        out << "</tr></tfoot>\n";
    }
    out << "</table>\n</body>\n</html>\n";
}

// Builds the whole document in memory and saves it in one step. Texts are passed in raw because
// pugixml escapes them on saving; running them through htmlText first would escape them twice.
void writeXml(const GridExportTable& t, const std::string& path) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto grid = doc.append_child("Grid");
    auto columns = grid.append_child("Columns");
    for (auto& c : t.columns) {
        auto n = columns.append_child("Column");
        n.append_attribute("FieldName") = c.fieldName.c_str();
        n.append_attribute("Caption") = c.title.c_str();
        n.append_attribute("Width") = c.width;
    }
    auto rows = grid.append_child("Rows");
    for (auto& l : t.lines) {
        auto n = rows.append_child(l.kind == GridCell::Kind::Group         ? "Group"
                                   : l.kind == GridCell::Kind::GroupFooter ? "GroupFooter"
                                                                           : "Row");
        // Data rows carry no Level attribute; only group rows and group footers do.
        if (l.kind != GridCell::Kind::Data) n.append_attribute("Level") = l.level;
        if (l.kind == GridCell::Kind::Group) {
            n.text() = l.texts.empty() ? "" : l.texts[0].c_str();
            // A group row holds just its caption as text, so no Cell nodes are made for its empty
            // columns.
            continue;
        }
        for (size_t i = 0; i < l.texts.size(); ++i) {
            auto cell = n.append_child("Cell");
            cell.append_attribute("FieldName") = t.columns[i].fieldName.c_str();
            cell.text() = l.texts[i].c_str();
        }
    }
    if (!t.footer.empty()) {
        auto footer = grid.append_child("Footer");
        for (size_t i = 0; i < t.footer.size(); ++i) {
            auto cell = footer.append_child("Cell");
            cell.append_attribute("FieldName") = t.columns[i].fieldName.c_str();
            cell.text() = t.footer[i].c_str();
        }
    }
    if (!doc.save_file(path.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) cannotWrite(path);
}

void writeXlsx(const GridExportTable& t, const std::string& path) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book) cannotWrite(path);
    // The first failed call is the one reported; the book is closed (and so
    // freed) either way.
    lxw_error failed = LXW_NO_ERROR;
    auto note = [&](lxw_error e) {
        if (failed == LXW_NO_ERROR) failed = e;
    };
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* italic = workbook_add_format(book);
    format_set_italic(italic);
    // One slot for each of 0 to 6 decimals, filled on first use, so that cells with equal decimals
    // share one format. The formats belong to the workbook and are freed with it.
    std::vector<lxw_format*> decimals(7, nullptr);
    auto numberFormat = [&](int places) {
        // Also keeps the index inside the vector.
        places = std::clamp(places, 0, 6);
        if (!decimals[size_t(places)]) {
            decimals[size_t(places)] = workbook_add_format(book);
            // Two places give "0.00", none gives "0".
            std::string pattern = places ? "0." + std::string(size_t(places), '0') : "0";
            format_set_num_format(decimals[size_t(places)], pattern.c_str());
        }
        return decimals[size_t(places)];
    };
    for (size_t c = 0; c < t.columns.size(); ++c) {
        // Pixels become character widths with a floor of 4: a column of 140 gets 20, and one of 20
        // gets 4 rather than about 2.9.
        note(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(4.0, t.columns[c].width / 7.0), nullptr));
        note(writeXlsxText(sheet, 0, lxw_col_t(c), t.columns[c].title, bold));
    }
    lxw_row_t row = 1;
    for (auto& l : t.lines) {
        // After the first failure no more cells are written, but control still reaches
        // workbook_close.
        for (size_t c = 0; c < l.texts.size() && failed == LXW_NO_ERROR; ++c) {
            const db::Value& v = c < l.values.size() ? l.values[c] : db::Value::null();
            if (!v.isNull()) {
                double x = v.is<Currency>() ? v.get<Currency>().toDouble() : v.asNumber();
                // The number keeps its full value while the decimals come from the shown text:
                // 1234.5 shown as "1 234,50" is stored as 1234.5 with the format "0.00".
                note(worksheet_write_number(sheet, row, lxw_col_t(c), x, numberFormat(shownDecimals(l.texts[c]))));
            } else if (!l.texts[c].empty()) {
                lxw_format* f = l.kind == GridCell::Kind::Group ? bold : l.kind == GridCell::Kind::GroupFooter ? italic : nullptr;
                note(writeXlsxText(sheet, row, lxw_col_t(c), l.texts[c], f));
            }
        }
        ++row;
    }
    for (size_t c = 0; c < t.footer.size(); ++c)
        if (!t.footer[c].empty()) note(writeXlsxText(sheet, row, lxw_col_t(c), t.footer[c], bold));
    // Closing is what writes the file, so its result matters as much as that of the cell calls. An
    // earlier failure takes precedence in the check below.
    const lxw_error closed = workbook_close(book);
    checkXlsx(failed != LXW_NO_ERROR ? failed : closed, path);
}

} // namespace

bool looksLikeFormula(std::string_view text) {
    // Only the first character is looked at, so "-5" matches too; that is why putCell's callers
    // exempt numeric columns.
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

GridExportTable gridExportTable(DataGrid& grid) {
    GridExportTable t;
    grid.loadAllRows();
    std::vector<GridColumn*> cols = grid.visibleColumns();
    for (GridColumn* c : cols) t.columns.push_back({c->fieldName(), c->title(), c->width(), c->alignment()});
    for (int r = 0, n = grid.rowCount(); r < n; ++r) {
        GridExportTable::Line line;
        line.kind = grid.rowKind(r);
        if (line.kind == GridCell::Kind::DetailTitle || line.kind == GridCell::Kind::Detail) continue;
        line.level = grid.groupLevel(r);
        line.texts.resize(cols.size());
        // Every value starts as null, which tells writeXlsx to write the text instead. Only
        // numeric cells of data rows are filled in below.
        line.values.resize(cols.size(), db::Value::null());
        if (line.kind == GridCell::Kind::Group) {
            if (!cols.empty()) line.texts[0] = grid.groupText(r);
        } else {
            for (size_t i = 0; i < cols.size(); ++i) {
                GridColumn* c = cols[i];
                if (line.kind == GridCell::Kind::Data && c->isCheckBox()) {
                    db::Value v = grid.cellValue(r, c->index());
                    line.texts[i] = v.isNull() ? std::string() : db::valueText(v);
                    // Skips the numeric part, so a check box over a numeric field is exported as
                    // text in XLSX as well.
                    continue;
                }
                line.texts[i] = grid.cellText(r, c->index());
                db::Field* f = c->field();
                // A picture combo is left out even over a numeric field: with its value null, the
                // spreadsheet gets the cell's text and not the stored number.
                if (line.kind == GridCell::Kind::Data && f && db::isNumericType(f->type()) && !c->isImageCombo())
                    line.values[i] = grid.cellValue(r, c->index());
            }
        }
        t.lines.push_back(std::move(line));
    }
    if (grid.showFooter()) {
        for (GridColumn* c : cols) t.footer.push_back(grid.footerText(c->index()));
    }
    return t;
}

GridExportFormat exportFormatOf(const std::string& path) {
    std::string ext = lowerExtension(path);
    if (ext == "csv") return GridExportFormat::Csv;
    if (ext == "htm" || ext == "html") return GridExportFormat::Html;
    if (ext == "xml") return GridExportFormat::Xml;
    if (ext == "xlsx") return GridExportFormat::Xlsx;
    // Unknown and missing extensions both end here.
    return GridExportFormat::Text;
}

namespace {

void writeExport(DataGrid& grid, const std::string& path, GridExportFormat format, char separator) {
    if (format == GridExportFormat::Text || format == GridExportFormat::Csv) {
        BufferedFile out(path);
        if (format == GridExportFormat::Csv) out.put("\xEF\xBB\xBF");
        writeText(grid, out, format == GridExportFormat::Csv ? separator : '\t', format == GridExportFormat::Csv);
        // Called explicitly so that a failed last write throws; leaving it to the destructor would
        // let an incomplete file be committed.
        out.close();
        return;
    }
    GridExportTable t = gridExportTable(grid);
    switch (format) {
    case GridExportFormat::Xml: writeXml(t, path); return;
    case GridExportFormat::Xlsx: writeXlsx(t, path); return;
    default: break;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) cannotWrite(path);
    writeHtml(t, out);
    // Closing flushes the stream and sets its fail state on error, so the test after it covers
    // every earlier write too.
    out.close();
    if (!out) cannotWrite(path);
}

} // namespace

void exportGrid(DataGrid& grid, const std::string& path, GridExportFormat format, char separator) {
    // Written beside the target under a name of its own and put in its place
    // only when complete: a failed export leaves the user's old file as it
    // was and no half-written one. The file replaced keeps its modes; a new
    // one is readable by all.
    qx::os::ReplacingFile file(path);
    if (file.failed()) cannotWrite(path);
    writeExport(grid, file.path().string(), format, separator);
    try {
        // Reached only when writeExport returned normally. A failure to replace the target is
        // reported under the name the user chose.
        file.commit();
    } catch (const std::exception&) {
        cannotWrite(path);
    }
}

void printGridTable(PrintJob& job, const GridExportTable& table, const std::string& title, const Font& font) {
    // A pointer, not a reference, because it is taken anew from the job after each page break; the
    // lambdas capture it by reference and so draw on the current page.
    Canvas* c = &job.canvas();
    c->font = font;
    const int pageWidth = c->size().width;
    // Grid pixels are screen pixels; the page has its own resolution.
    const double scale = c->pixelsPerInch() / 96.0;
    double total = 0;
    for (const auto& col : table.columns) total += std::max(1, col.width) * scale;
    // Columns are only ever narrowed: a total of 1600 on a page 1200 wide gives 0.75, while a
    // narrower grid keeps its size.
    const double fit = total > pageWidth ? pageWidth / total : 1.0;
    std::vector<int> left, width;
    double x = 0;
    for (const auto& col : table.columns) {
        const double w = std::max(1, col.width) * scale * fit;
        left.push_back(int(x));
        // The width is the difference of the two truncated edges, so neighbours meet without gaps:
        // with two columns of 10.6 the first covers 0 to 10 and the second starts at 10 and is 11
        // wide, ending at 21.
        width.push_back(std::max(1, int(x + w) - int(x)));
        x += w;
    }
    const int lineHeight = std::max(1, c->textHeight("Ag")) + 2;
    const int gap = std::max(1, lineHeight / 4);
    int y = 0;
    auto row = [&](const std::vector<std::string>& texts, bool header) {
        // The font is set for every row, since the title and the bold column titles change it and
        // a new page may bring another canvas.
        Font f = font;
        f.bold = header;
        c->font = f;
        for (size_t i = 0; i < table.columns.size() && i < texts.size(); ++i) {
            TextFormat fmt;
            fmt.alignment = header ? Alignment::Left : table.columns[i].alignment;
            c->textRect({left[i] + gap, y, width[i] - 2 * gap, lineHeight}, texts[i], fmt);
        }
        y += lineHeight;
        // x has stopped at the right edge of the last column, so the rule is as long as the table.
        // y has already moved on, which puts the rule at the bottom of the title row.
        if (header) c->line(0, y - 1, int(x), y - 1);
    };
    std::vector<std::string> titles;
    for (const auto& col : table.columns) titles.push_back(col.title);
    auto pageTop = [&](bool first) {
        if (first && !title.empty()) {
            Font f = font;
            f.bold = true;
            f.size = font.size + 3;
            c->font = f;
            c->textOut(0, 0, title);
            // Leaves half a line between the title and the column titles. Without a title y stays
            // 0.
            y = c->textHeight(title) + lineHeight / 2;
        }
        row(titles, true);
    };
    pageTop(true);
    auto fits = [&] { return y + lineHeight <= c->size().height; };
    auto printLine = [&](const std::vector<std::string>& texts) {
        // Tested before drawing, so a line is never split between pages. The break happens at most
        // once per line, so even a page too short for a row cannot loop forever.
        if (!fits()) {
            job.newPage();
            c = &job.canvas();
            y = 0;
            pageTop(false);
        }
        row(texts, false);
    };
    for (const GridExportTable::Line& l : table.lines) printLine(l.texts);
    // Takes the same path as the lines, so a footer that no longer fits moves to a new page under
    // repeated column titles.
    if (!table.footer.empty()) printLine(table.footer);
}

bool previewGrid(DataGrid& grid, const std::string& title, std::string& Error) {
    const GridExportTable table = gridExportTable(grid);
    PageSetup setup;
    setup.outputFile = os::joinPath(printFolder(), printFileName(title));
    try {
        std::unique_ptr<PrintJob> job = startPrintJob(title, setup);
        printGridTable(*job, table, title, grid.font());
        // The job has to be finished before the file is handed to the viewer below.
        job->finish();
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
    return os::openWithDesktop(setup.outputFile, Error);
}

bool printGrid(DataGrid& grid, const std::string& title) {
    // The snapshot is taken before printDocument is called, so the callback draws from the table
    // and reads only the font from the grid.
    const GridExportTable table = gridExportTable(grid);
    return printDocument(title, [&](PrintJob& job) { printGridTable(job, table, title, grid.font()); });
}

} // namespace qx::ui
