/*
 * Turns the pivot grid into a document and writes it to disk. WriteCubeExport first copies the
 * grid into a plain table of cells, then the builder of the chosen format makes the whole text in
 * memory, and the finished text goes to the file in one step. The text builders work from that
 * table and not from the grid, and they share no state. Workbooks are filled cell by cell and left
 * to their own writers. The save dialog stands apart: it yields a file name and whether to open
 * the result.
 */
#include "analysis/cube/CubeExports.h"

#include "analysis/Workbook.h"
#include "analysis/XlsFile.h"
#include "platform/os/FileReplace.h"
#include "platform/value/FieldText.h"
#include "ui/base/csFileDialog.h"
#include "platform/os/XmlText.h"

#include <sstream>

namespace ui = qx::ui;
using Kind = THierCubeGrid::CellKind;

// Visits the grid once, headers included, so the row and column numbers of the table are those of
// the grid. Every row gets ColCount() cells, and the builders below count on rows of equal length.
CubeGridTable CubeGridTableOf(const THierCubeGrid& Grid) {
    CubeGridTable t;
    t.FixedRows = Grid.FixedRows();
    t.FixedCols = Grid.FixedCols();
    for (int r = 0; r < Grid.RowCount(); ++r) {
        std::vector<CubeGridTable::Cell> row;
        for (int c = 0; c < Grid.ColCount(); ++c) {
            const THierCubeGrid::DrawCellArgs a = Grid.CellInfo(r, c);
            // A data cell is a total when its row or its column is one; a header cell answers for
            // itself through IsTotal.
            CubeGridTable::Cell cell{a.Text, a.Kind, a.Kind == Kind::Data ? (a.RowIsTotal || a.ColIsTotal) : a.IsTotal, {}};
            // The layout counts from the first data cell and the grid from its corner, so the
            // headers are taken off: with FixedRows 2, grid row 5 is data row 3. Header cells keep
            // an empty Value.
            if (a.Kind == Kind::Data) cell.Value = Grid.Layout().CellValue(r - t.FixedRows, c - t.FixedCols);
            row.push_back(std::move(cell));
        }
        t.Rows.push_back(std::move(row));
    }
    return t;
}

namespace {

std::string xmlEscape(const std::string& s) { return qx::os::XmlEscape(s); }

std::string htmlTable(const CubeGridTable& t, const std::string& attributes, const std::string& headerColour,
                      const std::string& totalColour) {
    std::string out = "<table " + attributes + ">\n";
    for (const auto& row : t.Rows) {
        out += "<tr>";
        for (const auto& c : row) {
            const bool header = c.Kind != Kind::Data;
            // The header test comes first, so the header of a total column has the header colour;
            // the total colour marks data cells alone.
            std::string style = header ? " bgcolor=\"" + headerColour + "\"" : c.Total ? " bgcolor=\"" + totalColour + "\"" : "";
            if (!header) style += " align=\"right\"";
            // An empty cell gets a no-break space to keep its borders drawn. The entity stays
            // outside xmlEscape, which would turn its ampersand into text.
            out += std::string(header ? "<th" : "<td") + style + ">" + (c.Text.empty() ? "&nbsp;" : xmlEscape(c.Text)) +
                   (header ? "</th>" : "</td>");
        }
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

// A one-pixel GIF picture of one colour.
std::string onePixelGif(unsigned char r, unsigned char g, unsigned char b) {
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, r, g, b, 0, 0, 0,
                                   0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    // The length is passed explicitly because the bytes contain zeros, and the first of them would
    // end a string built from the pointer alone.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

std::string CubeSimpleHtml(const CubeGridTable& Table) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Simple HTML export</title></head>\n"
           "<body bgcolor=\"#FFFFFF\">\n" +
           htmlTable(Table, "border=\"1\" cellspacing=\"0\"", "#E0E0E0", "#F8F4D6") + "</body></html>\n";
}

// The names here are repeated in the links that CubeAdvancedHtml writes; a picture renamed in one
// place must be renamed in the other.
std::vector<std::pair<std::string, std::string>> CubeAdvancedHtmlPictures() {
    return {{"bg.gif", onePixelGif(0, 102, 204)}, {"logo.gif", onePixelGif(255, 255, 255)}, {"shade.gif", onePixelGif(200, 200, 200)}};
}

std::string CubeAdvancedHtml(const CubeGridTable& Table, const std::string& Folder) {
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Куб</title>\n"
                      "<style>body { background: #0066CC url(\"" + Folder + "/bg.gif\"); font-family: sans-serif; }\n"
                      "table { background: #FFFFFF url(\"" + Folder + "/shade.gif\"); }</style></head>\n<body>\n"
                      "<p><img src=\"" + Folder + "/logo.gif\" alt=\"\"></p>\n";
    return out + htmlTable(Table, "border=\"0\" cellpadding=\"5\"", "#D0D8E8", "#F8F4D6") + "</body></html>\n";
}

std::string CubeXmlSpreadsheet(const CubeGridTable& Table) {
    std::string out = "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n<Worksheet ss:Name=\"Cube\"><Table>\n";
    for (const auto& row : Table.Rows) {
        out += "<Row>";
        for (const auto& c : row) {
            // Only a data cell that has a value is typed as a number. Headers and empty data cells
            // go out as strings, since an empty Number would not be a valid one.
            const bool number = c.Kind == Kind::Data && !c.Value.isEmpty();
            // A number is written from the stored value and not from the shown text, so the
            // display format of the grid does not get into the file.
            out += std::string("<Cell><Data ss:Type=\"") + (number ? "Number" : "String") + "\">" +
                   (number ? qx::db::floatText(c.Value.asNumber()) : xmlEscape(c.Text)) + "</Data></Cell>";
        }
        out += "</Row>\n";
    }
    return out + "</Table></Worksheet>\n</Workbook>\n";
}

// Elements are named by column position: a row with the texts "A" and "5" becomes
// <C0>A</C0><C1>5</C1>. Header rows are written as rows like the others, and numbers as their
// shown text.
std::string CubeXmlAnalysis(const CubeGridTable& Table) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\">\n";
    for (size_t r = 0; r < Table.Rows.size(); ++r) {
        out += "<row>";
        for (size_t c = 0; c < Table.Rows[r].size(); ++c)
            out += "<C" + std::to_string(c) + ">" + xmlEscape(Table.Rows[r][c].Text) + "</C" + std::to_string(c) + ">";
        out += "</row>\n";
    }
    return out + "</root>\n";
}

namespace {

std::string rtfText(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            // Backslash and braces are RTF syntax, so in text they need a backslash before them.
            if (c == '\\' || c == '{' || c == '}') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A UTF-8 character as its Unicode number, "?" for readers without Unicode.
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        for (int k = 1; k < len && i + static_cast<size_t>(k) < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += static_cast<size_t>(len);
        // RTF takes the number as a signed 16-bit one, so U+FF08 (65288) is written as -248. A
        // character above U+FFFF does not fit and becomes a question mark.
        const int16_t signedCp = static_cast<int16_t>(cp > 0xFFFF ? 0x3F : cp);
        out += "\\u" + std::to_string(signedCp) + "?";
    }
    return out;
}

} // namespace

std::string CubeRtf(const CubeGridTable& Table) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs18\n";
    for (const auto& row : Table.Rows) {
        out += "\\trowd\\trgaph60";
        int x = 0;
        for (size_t c = 0; c < row.size(); ++c) {
            // \cellx wants the right edge of the cell measured from the row's start, not its
            // width, so the widths add up: one header column and two data columns give 2000, 3500
            // and 5000.
            x += c < static_cast<size_t>(Table.FixedCols) ? 2000 : 1500;
            out += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + std::to_string(x);
        }
        out += "\n";
        // The row needs as many \cell marks as it has \cellx edges above; both loops run over the
        // same row.
        for (const auto& c : row) out += std::string("\\pard\\intbl") + (c.Kind == Kind::Data ? "\\qr " : "\\ql ") + rtfText(c.Text) + "\\cell ";
        out += "\\row\n";
    }
    return out + "}\n";
}

std::string CubeSvg(const CubeGridTable& Table) {
    const int rowH = 20, headW = 140, dataW = 100;
    int width = 0;
    // The width is taken from the first row and holds for all rows, as they are equally long. One
    // header column and three data columns give 140 + 3 * 100 = 440; an empty table gives 0.
    if (!Table.Rows.empty())
        for (size_t c = 0; c < Table.Rows[0].size(); ++c) width += c < static_cast<size_t>(Table.FixedCols) ? headW : dataW;
    const int height = static_cast<int>(Table.Rows.size()) * rowH;
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width
        << "\" height=\"" << height << "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    for (size_t r = 0; r < Table.Rows.size(); ++r) {
        int x = 0;
        for (size_t c = 0; c < Table.Rows[r].size(); ++c) {
            const auto& cell = Table.Rows[r][c];
            const int w = c < static_cast<size_t>(Table.FixedCols) ? headW : dataW;
            const char* fill = cell.Kind != Kind::Data ? "#E8ECF4" : cell.Total ? "#F8F4D6" : "#FFFFFF";
            out << "<rect x=\"" << x << "\" y=\"" << r * rowH << "\" width=\"" << w << "\" height=\"" << rowH << "\" fill=\""
                << fill << "\" stroke=\"#808080\"/>";
            if (!cell.Text.empty()) {
                const bool right = cell.Kind == Kind::Data;
                // Numbers are anchored at their end, 3 pixels inside the right border: a data cell
                // at x = 140 has its text end at 237. The 14 is the baseline within the row of 20.
                out << "<text x=\"" << (right ? x + w - 3 : x + 3) << "\" y=\"" << r * rowH + 14 << "\"" << (right ? " text-anchor=\"end\"" : "")
                    << ">" << xmlEscape(cell.Text) << "</text>";
            }
            x += w;
        }
        out << "\n";
    }
    out << "</svg>\n";
    return out.str();
}

void WriteCubeExport(const THierCubeGrid& Grid, CubeExportKind Kind, const std::filesystem::path& File) {
    const CubeGridTable t = CubeGridTableOf(Grid);
    switch (Kind) {
    case CubeExportKind::Xls:
    case CubeExportKind::Xlsx: {
        qx::analysis::Workbook book;
        book.removeAllSheets();  // the grid's sheet alone, not after an empty first one
        qx::analysis::Worksheet& sheet = book.addSheet("Cube");
        for (size_t r = 0; r < t.Rows.size(); ++r)
            for (size_t c = 0; c < t.Rows[r].size(); ++c) {
                const auto& cell = t.Rows[r][c];
                // The parameter Kind does not get in the way of Kind::Data: a name before "::" is
                // looked up among types and namespaces, so the alias at the top is found. A cell
                // with neither value nor text is not written at all.
                if (cell.Kind == Kind::Data && !cell.Value.isEmpty())
                    sheet.setCell(static_cast<int>(r) + 1, static_cast<int>(c) + 1, Variant(cell.Value.asNumber()));
                else if (!cell.Text.empty())
                    sheet.setCell(static_cast<int>(r) + 1, static_cast<int>(c) + 1, Variant(cell.Text));
            }
        // Both writers replace the file whole; "Прямая запись в файл" is Excel
        // 97-2003 whatever the name's extension.
        if (Kind == CubeExportKind::Xls)
            qx::analysis::WriteXlsWorkbook(book, File);
        else
            qx::analysis::WriteWorkbook(book, File);
        return;
    }
    case CubeExportKind::SimpleHtml:
        return qx::os::replaceFile(File, CubeSimpleHtml(t));
    case CubeExportKind::AdvancedHtml: {
        // The pictures go into a folder of their own beside the page, never over other files.
        const std::string folder = File.stem().string() + "_files";
        const std::filesystem::path dir = File.parent_path() / folder;
        std::filesystem::create_directories(dir);
        // The pictures are written before the page, so a page that has just been written finds its
        // pictures in place. For "report.html" they go into "report_files".
        for (const auto& [name, bytes] : CubeAdvancedHtmlPictures()) qx::os::replaceFile(dir / name, bytes);
        return qx::os::replaceFile(File, CubeAdvancedHtml(t, folder));
    }
    case CubeExportKind::XmlSpreadsheet:
        return qx::os::replaceFile(File, CubeXmlSpreadsheet(t));
    case CubeExportKind::XmlAnalysis:
        return qx::os::replaceFile(File, CubeXmlAnalysis(t));
    case CubeExportKind::Rtf:
        return qx::os::replaceFile(File, CubeRtf(t));
    case CubeExportKind::Svg:
        return qx::os::replaceFile(File, CubeSvg(t));
    }
}

// OpenAfter goes in as the state of the box and comes back as the user left it; on cancel it keeps
// its old value.
std::string SelectCubeExportFile(const std::string& Caption, const std::string& Filter, bool& OpenAfter) {
    TcsSaveDialog d;
    d.Title = Caption;
    d.Filter = Filter;
    d.CheckBoxCaption = "Открыть файл после сохранения";
    d.SetChecked(OpenAfter);
    if (!d.Execute()) return {};
    OpenAfter = d.GetChecked();
    return d.FileName;
}
