/*
 * Turns pages first to last of a prepared report into files of ten named formats. MakeExportFilter
 * picks a filter class by name, and its Write either draws the pages (BMP, GIF, SVG) or takes
 * their cell texts from PageCells and lays them out as a sheet, a document, a table or plain text.
 * The cell formats are gathered whole in memory before the target is opened, so an error while
 * gathering comes before any output. ODS and ODT share the helpers for cells, pictures and
 * packing. Write stores nothing in the filter itself.
 */
#include "core/report/ReportExportFormats.h"

#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "core/data/DbfFile.h"
#include "core/data/qxZip.h"
#include "core/report/ReportRender.h"
#include "platform/image/Picture.h"
#include "platform/os/CodePage.h"
#include "platform/os/FileReplace.h"
#include "platform/os/TextCase.h"
#include "platform/os/XmlText.h"

namespace qx::report {

namespace {

// atof gives 0 for text that is no number, so the lower limit of 10 catches that as well as zero
// and negative entries: "abc" renders at 10, "300" at 300, which the picture code turns into a
// scale of 300 / 96 = 3.125.
double formatsDpi(const TfrExportFilter& f) { return std::max(10.0, std::atof(f.Option("Resolution", "96").c_str())); }

// Serves element text and attribute values alike: cell texts, frame names and the language code.
std::string formatsXml(const std::string& s) { return qx::os::XmlEscape(s); }

// The rows of pages first..last, each row's cell texts.
std::vector<std::vector<std::string>> formatsRows(const TfrPreparedReport& r, int first, int last) {
    // The pages run together with no mark between them, so filters that need page borders (ODT and
    // plain text) call PageCells page by page instead. Rows keep their own lengths; last below
    // first gives an empty list.
    std::vector<std::vector<std::string>> rows;
    for (int p = first; p <= last; ++p)
        for (auto& row : PageCells(r, p)) rows.push_back(std::move(row));
    return rows;
}

// The cell count of the longest row: rows of 2, 5 and 3 cells give 5, no rows give 0. The callers
// raise that 0 to 1, as their tables need a column.
size_t formatsWidest(const std::vector<std::vector<std::string>>& rows) {
    size_t n = 0;
    for (const auto& row : rows) n = std::max(n, row.size());
    return n;
}

// ---- pictures

class BmpFilter : public TfrExportFilter {
public:
    BmpFilter() {
        Name = "BMP", Description = "Рисунки страниц (BMP)", FileMask = "*.bmp";
        // The same default stands as the fallback in formatsDpi; keep the two equal.
        Options = {{"Resolution", "96"}};
    }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        // Each page is rendered, encoded and written before the next begins, so one page's pixels
        // are held at a time. If a later page throws, the files of the earlier ones stay.
        for (int p = first; p <= last; ++p) {
            const qx::image::Picture page = RenderPageToPicture(r, p, formatsDpi(*this) / 96.0);
            WriteWholeFile(PageFileName(f, p, first), qx::image::encodePicture(page, qx::image::ImageFormat::Bmp));
        }
    }
};

class GifFilter : public TfrExportFilter {
public:
    GifFilter() {
        Name = "GIF", Description = "Рисунки страниц (GIF)", FileMask = "*.gif";
        Options = {{"Resolution", "96"}};
    }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        // EncodePageGif divides by 96 itself, so it gets the plain resolution here and not the
        // scale that BmpFilter passes to the renderer.
        for (int p = first; p <= last; ++p) WriteWholeFile(PageFileName(f, p, first), EncodePageGif(r, p, formatsDpi(*this)));
    }
};

// Windows metafiles have no place here: the pages go as SVG, a vector
// format every program of today reads, under an .svg name.
class SvgFilter : public TfrExportFilter {
public:
    // Made for both EMF and WMF: the name tells the two apart, while mask and output are the same.
    explicit SvgFilter(const char* name) {
        Name = name, Description = std::string("Векторные рисунки страниц (SVG вместо ") + name + ")", FileMask = "*.svg";
    }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        // A name ending in .emf or .wmf, in capitals or not, gets the ending .svg so that it
        // matches the content: "sales.Wmf" becomes "sales.svg". Other names pass unchanged.
        std::string name = f;
        const std::string upper = [&] {
            std::string u = f;
            // The capitals serve the comparison alone. The cast is needed because toupper is
            // undefined for negative values, which bytes of UTF-8 letters can be where char is
            // signed.
            for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return u;
        }();
        if (upper.ends_with(".EMF") || upper.ends_with(".WMF")) name = f.substr(0, f.size() - 4) + ".svg";
        for (int p = first; p <= last; ++p) RenderPageToSvg(r, p, PageFileName(name, p, first));
    }
};

// ---- spreadsheets and documents

class XmlSpreadsheetFilter : public TfrExportFilter {
public:
    XmlSpreadsheetFilter() { Name = "XML", Description = "Таблица XML (Excel 2003)", FileMask = "*.xml"; }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        std::ostringstream out;
        // The mso-application instruction lets Windows open the .xml file in Excel. Attributes
        // carry the ss prefix because a default namespace covers elements but not attributes.
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
               "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
               "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
               "<Worksheet ss:Name=\"Отчет\">\n<Table>\n";
        for (const auto& row : formatsRows(r, first, last)) {
            out << "<Row>";
            for (const auto& cell : row) {
                // The type decides whether the sheet can calculate with the cell. odfCell asks the
                // same function, so the XML and ODS sheets agree on what is a number.
                const bool number = ExportsAsNumber(cell);
                out << "<Cell><Data ss:Type=\"" << (number ? "Number" : "String") << "\">" << formatsXml(cell)
                    << "</Data></Cell>";
            }
            out << "</Row>\n";
        }
        out << "</Table>\n</Worksheet>\n</Workbook>\n";
        WriteWholeFile(f, out.str());
    }
};

// Goes inside the start tag of the root element of content.xml, styles.xml and meta.xml. A prefix
// used there but not declared here would make the part malformed. The tag is still open after this
// text, so the caller closes it.
constexpr const char* kOdfNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" office:version=\"1.2\"";

// The pictures an OpenDocument export carries when its "PicturesFormat"
// asks for them (PNG or JPEG; empty: none): each picture of the report
// once, under Pictures/, and a frame for each picture object.
class OdfPictures {
public:
    // The report is held by reference and must outlive this object; the filters create it inside
    // Write and drop it there.
    OdfPictures(const TfrPreparedReport& r, const std::string& format) : report_(r), pictures_(r, format, "Pictures/") {}
    // The frames of a page's pictures, at their place on the page when
    // `placed` (a spreadsheet's shapes), else one after another in the text.
    std::string Frames(int page, bool placed) {
        // The empty result tells the callers to leave out the enclosing shapes or paragraph
        // element too.
        if (!pictures_.On()) return {};
        std::string out;
        for (const PreparedObject& o : report_.Pages.at(page).objects) {
            if (o.kind != PreparedKind::Picture) continue;
            const std::string path = pictures_.Name(o.picture);
            // Without a path in the archive the frame's link would lead nowhere, so the picture is
            // skipped.
            if (path.empty()) continue;
            std::ostringstream frame;
            frame << "<draw:frame draw:name=\"" << formatsXml(o.name.empty() ? path : o.name) << "\" "
                  << (placed ? "" : "text:anchor-type=\"as-char\" ");
            // Only a placed frame has coordinates; one anchored as a character takes its position
            // from the text around it. Both carry a size.
            if (placed) frame << "svg:x=\"" << pixelsToMm(o.x) << "mm\" svg:y=\"" << pixelsToMm(o.y) << "mm\" ";
            frame << "svg:width=\"" << pixelsToMm(o.w) << "mm\" svg:height=\"" << pixelsToMm(o.h)
                  << "mm\"><draw:image xlink:href=\"" << path
                  << "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>";
            out += frame.str();
        }
        return out;
    }
    std::vector<TZipMember> Files() const {
        // Builds fresh copies at each call. writeOdf asks twice, for the manifest and for the
        // archive, and can therefore move the second set away.
        std::vector<TZipMember> files;
        for (const auto& [name, bytes] : pictures_.Files()) files.push_back({name, bytes});
        return files;
    }
    std::string MediaType() const { return pictures_.MediaType(); }

private:
    const TfrPreparedReport& report_;
    TExportPictures pictures_;
};

// A cell's text as paragraphs: one a line.
std::string odfParagraphs(const std::string& text) {
    // getline drops the line break, and a break at the very end opens no further line. Two lines
    // with a blank one between them give three paragraphs, while "a" with a trailing break gives
    // one. Empty text still gives an empty paragraph.
    std::string r;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) r += "<text:p>" + formatsXml(line) + "</text:p>";
    return r.empty() ? "<text:p/>" : r;
}

std::string odfCell(const std::string& text) {
    // A number is written twice: office:value is what the program calculates with, the paragraph
    // is what it shows.
    if (ExportsAsNumber(text))
        return "<table:table-cell office:value-type=\"float\" office:value=\"" + text + "\">" + odfParagraphs(text) +
               "</table:table-cell>";
    return "<table:table-cell office:value-type=\"string\">" + odfParagraphs(text) + "</table:table-cell>";
}

// An OpenDocument file: the mimetype stored first, then the parts.
void writeOdf(const std::string& f, const std::string& mime, const std::string& content, const std::string& language,
              const OdfPictures& pictures) {
    // Each picture needs a manifest entry under the same path as its archive member. One media
    // type fits all, as an export uses one picture format.
    std::string pictureEntries;
    for (const TZipMember& m : pictures.Files())
        pictureEntries += " <manifest:file-entry manifest:full-path=\"" + m.Name + "\" manifest:media-type=\"" +
                          pictures.MediaType() + "\"/>\n";
    const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"" + mime + "\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
        " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
        " <manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n" +
        pictureEntries + "</manifest:manifest>\n";
    // A bare root element: the manifest lists styles.xml, so the part has to exist although no
    // style is defined in it.
    const std::string styles = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles ") +
                               kOdfNamespaces + "/>\n";
    const std::string meta = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta ") +
                             kOdfNamespaces + "><office:meta><meta:generator>Кваксел</meta:generator><dc:language>" +
                             formatsXml(language) + "</dc:language></office:meta></office:document-meta>\n";
    // With mimetype first and uncompressed, a program can tell the file type from the first bytes
    // of the archive. Keep it at the head, and give a newly added part its line in the manifest as
    // well.
    std::vector<TZipMember> members = {{"mimetype", mime, true},
                                       {"content.xml", content},
                                       {"styles.xml", styles},
                                       {"meta.xml", meta},
                                       {"META-INF/manifest.xml", manifest}};
    for (TZipMember& m : pictures.Files()) members.push_back(std::move(m));
    WriteWholeFile(f, MakeZipArchive(members));
}

class OdsFilter : public TfrExportFilter {
public:
    OdsFilter() {
        Name = "ODS", Description = "Таблица OpenDocument (ODS)", FileMask = "*.ods";
        // The language goes into meta.xml only; cell texts and the recognition of numbers do not
        // depend on it.
        Options = {{"Language", "en"}};
    }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        std::ostringstream out;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " << kOdfNamespaces
            << "><office:body><office:spreadsheet><table:table table:name=\"Отчет\">";
        OdfPictures pictures(r, Option("PicturesFormat"));
        std::string shapes;
        // OpenDocument wants table:shapes ahead of columns and rows, so the frames of all pages
        // are collected before the first cell is written.
        for (int p = first; p <= last; ++p) shapes += pictures.Frames(p, true);
        if (!shapes.empty()) out << "<table:shapes>" << shapes << "</table:shapes>";
        const auto rows = formatsRows(r, first, last);
        // One element stands for all columns through its repeat count, which may not be 0, hence
        // at least 1 for a report without cells.
        out << "<table:table-column table:number-columns-repeated=\"" << std::max<size_t>(1, formatsWidest(rows))
            << "\"/>";
        for (const auto& row : rows) {
            out << "<table:table-row>";
            for (const auto& cell : row) out << odfCell(cell);
            // A row element needs at least one cell. Rows shorter than the widest are otherwise
            // left short here, unlike in the ODT tables.
            if (row.empty()) out << "<table:table-cell/>";
            out << "</table:table-row>\n";
        }
        out << "</table:table></office:spreadsheet></office:body></office:document-content>\n";
        writeOdf(f, "application/vnd.oasis.opendocument.spreadsheet", out.str(), Option("Language", "en"), pictures);
    }
};

class OdtFilter : public TfrExportFilter {
public:
    OdtFilter() {
        Name = "ODT", Description = "Текст OpenDocument (ODT)", FileMask = "*.odt";
        Options = {{"Language", "en"}};
    }
    // A table a page; each page after the first begins on a new page.
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        std::ostringstream out;
        // The PageBreak style is declared ahead of the body because the paragraphs between pages
        // refer to it by this name.
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " << kOdfNamespaces
            << "><office:automatic-styles><style:style style:name=\"PageBreak\" style:family=\"paragraph\">"
               "<style:paragraph-properties fo:break-before=\"page\"/></style:style></office:automatic-styles>"
               "<office:body><office:text>";
        OdfPictures pictures(r, Option("PicturesFormat"));
        for (int p = first; p <= last; ++p) {
            // The break sits on an empty paragraph before the table, so three pages carry two
            // breaks and the document does not open with a blank page.
            if (p > first) out << "<text:p text:style-name=\"PageBreak\"/>";
            const auto rows = PageCells(r, p);
            // Measured page by page, so one wide page adds no empty columns to the others.
            const size_t columns = std::max<size_t>(1, formatsWidest(rows));
            // Page indexes count from 0, table names from 1: page 0 becomes Страница1.
            out << "<table:table table:name=\"Страница" << (p + 1) << "\"><table:table-column table:number-columns-repeated=\""
                << columns << "\"/>";
            for (const auto& row : rows) {
                out << "<table:table-row>";
                // Fills short rows so that the table is rectangular: with 4 columns, a row of 3
                // cells gets one empty cell.
                for (size_t c = 0; c < columns; ++c)
                    out << (c < row.size() ? odfCell(row[c]) : std::string("<table:table-cell><text:p/></table:table-cell>"));
                out << "</table:table-row>\n";
            }
            out << "</table:table>";
            // Frames anchored as characters must stand inside a paragraph, so they get one of
            // their own after the table.
            if (const std::string frames = pictures.Frames(p, false); !frames.empty()) out << "<text:p>" << frames << "</text:p>";
        }
        out << "</office:text></office:body></office:document-content>\n";
        writeOdf(f, "application/vnd.oasis.opendocument.text", out.str(), Option("Language", "en"), pictures);
    }
};

// A dBASE table: a text field a column (F1, F2 ...), as wide as its
// widest text, a record a row of the report.
class DbfFilter : public TfrExportFilter {
public:
    DbfFilter() {
        Name = "DBF", Description = "Таблица dBASE (DBF)", FileMask = "*.dbf";
        Options = {{"CodePage", "1251"}};
    }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        // Any text other than exactly 866 means 1251.
        const int codePage = Option("CodePage", "1251") == "866" ? 866 : 1251;
        const auto rows = formatsRows(r, first, last);
        // Between 1 and 255 fields; cells past column 255 do not reach the records.
        const size_t columns = std::max<size_t>(1, std::min<size_t>(255, formatsWidest(rows)));
        std::vector<TDbfField> fields(columns);
        // Width 1 is the least a field gets, so a column that stays empty is still a usable field.
        // The loop over the rows widens it.
        for (size_t c = 0; c < columns; ++c) fields[c] = {"F" + std::to_string(c + 1), 'C', 1, 0};
        std::vector<std::vector<Variant>> records;
        for (const auto& row : rows) {
            // Starts with an empty string for each field, so a short row still gives a full
            // record.
            std::vector<Variant> rec(columns, Variant(std::string()));
            for (size_t c = 0; c < columns && c < row.size(); ++c) {
                std::string text = row[c];
                std::replace(text.begin(), text.end(), '\n', ' ');
                // Counts characters as the code page stores them: five Cyrillic letters take 5
                // bytes here against 10 in UTF-8. Code page 866 also uses one byte a character, so
                // the count serves both.
                const int bytes = static_cast<int>(qx::os::utf8ToCp1251(text).size());
                // The lower limit is the width so far, so a field never shrinks: texts of 10, 4
                // and 300 bytes leave it at 10, 10 and 254.
                fields[c].Length = std::clamp(bytes, fields[c].Length, 254);
                rec[c] = Variant(text);
            }
            records.push_back(std::move(rec));
        }
        // The table is written to the path ReplacingFile gives, and commit is reached only if
        // WriteDbfFile did not throw. The check of failed stands outside the try, so its message
        // is not wrapped in the second one.
        qx::os::ReplacingFile file(f);
        if (file.failed()) throw ReportError("Не удалось создать файл \"" + f + "\"");
        try {
            WriteDbfFile(file.path(), fields, records, codePage);
            file.commit();
        } catch (const std::exception& e) {
            throw ReportError("Не удалось записать файл \"" + f + "\": " + e.what());
        }
    }
};

// Plain text: the texts of a row separated by a blank, without frames,
// empty cells and (unless asked for) empty lines; the text for printers
// keeps its empty lines and begins each page with a form feed.
class SimpleTextFilter : public TfrExportFilter {
public:
    // The two formats differ in names and starting options alone. Write looks only at the options,
    // so plain text with PageBreaks set to 1 gets form feeds too.
    explicit SimpleTextFilter(bool forPrinters) {
        if (forPrinters) {
            Name = "PRNTEXT", Description = "Текст для принтера", FileMask = "*.prn";
            Options = {{"CodePage", "1251"}, {"EmptyLines", "1"}, {"PageBreaks", "1"}};
        } else {
            Name = "SIMPLETEXT", Description = "Простой текст", FileMask = "*.txt";
            Options = {{"CodePage", "1251"}, {"EmptyLines", "0"}, {"PageBreaks", "0"}};
        }
    }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        // Only the text "1" turns a switch on; "true" or "yes" leaves it off.
        const bool emptyLines = Option("EmptyLines") == "1";
        const bool breaks = Option("PageBreaks") == "1";
        std::string text;
        for (int p = first; p <= last; ++p) {
            // The form feed goes between pages and not before the first: three pages carry two.
            if (breaks && p > first) text += "\f";
            for (const auto& row : PageCells(r, p)) {
                std::string line;
                // An empty cell drops out together with its blank, so "Итого", an empty cell and
                // "5" give "Итого 5". Columns are therefore not aligned.
                for (const auto& cell : row)
                    if (!cell.empty()) line += (line.empty() ? "" : " ") + cell;
                if (line.empty() && !emptyLines) continue;
                text += line + "\r\n";
            }
        }
        // The text stays UTF-8 while it is built and is converted once, here; a CodePage other
        // than 1251 leaves it in UTF-8.
        WriteWholeFile(f, Option("CodePage", "1251") == "1251" ? qx::os::utf8ToCp1251(text) : text);
    }
};

// UserData is the string handed to EGifOpen, so the encoded file grows in memory. giflib takes a
// count below length as a failed write, hence the full length is returned.
int gifWrite(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(length));
    return length;
}

} // namespace

std::string EncodePageGif(const TfrPreparedReport& report, int page, double dpi) {
    const qx::image::Picture pic = RenderPageToPicture(report, page, dpi / 96.0);
    const size_t count = size_t(pic.width) * size_t(pic.height);
    // The page's own colours when they fit a palette.
    std::map<std::uint32_t, int> index;
    // A colour's position in this list is the number index holds for it, so both must grow
    // together.
    std::vector<GifColorType> colours;
    std::vector<GifPixelType> pixels(count);
    bool exact = true;
    // The first pass keeps the colours as they are and gives up at the 257th different one, since
    // a GIF palette ends at 256. The second pass then overwrites all the pixels.
    for (size_t i = 0; i < count && exact; ++i) {
        const std::uint8_t* px = pic.rgba.data() + i * 4;
        // Alpha is left out of the key, so pixels differing only in alpha share an entry.
        const std::uint32_t key = (std::uint32_t(px[0]) << 16) | (std::uint32_t(px[1]) << 8) | px[2];
        auto it = index.find(key);
        if (it == index.end()) {
            if (colours.size() == 256) {
                exact = false;
                break;
            }
            it = index.emplace(key, int(colours.size())).first;
            colours.push_back({px[0], px[1], px[2]});
        }
        pixels[i] = GifPixelType(it->second);
    }
    if (!exact) {
        // A fixed palette: six levels of each colour and 40 greys.
        colours.clear();
        // The levels are 0, 51, 102, 153, 204 and 255. This nesting puts a colour at r * 36 + g *
        // 6 + b, which the lookup below relies on.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    colours.push_back({GifByteType(r * 51), GifByteType(g * 51), GifByteType(b * 51)});
        // The greys run from 0 to 255 with both ends included and take places 216 to 255, which
        // fills the palette exactly.
        for (int k = 0; k < 40; ++k) {
            const auto v = GifByteType(k * 255 / 39);
            colours.push_back({v, v, v});
        }
        for (size_t i = 0; i < count; ++i) {
            const std::uint8_t* px = pic.rgba.data() + i * 4;
            // Adding 25 rounds to the nearest level: 127 gives 2 (102), 128 gives 3 (153), and 255
            // gives 5, the highest. The colour 128, 0, 255 lands at 3 * 36 + 0 + 5 = 113.
            const int r = (px[0] + 25) / 51, g = (px[1] + 25) / 51, b = (px[2] + 25) / 51;
            int best = r * 36 + g * 6 + b;
            // Channels less than 8 apart count as grey and use the finer ramp, with steps of 6 or
            // 7 instead of 51. Red 128 gives (4992 + 127) / 255 = 20, so place 236 with grey 130.
            if (std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]}) < 8)
                best = 216 + (px[0] * 39 + 127) / 255;
            pixels[i] = GifPixelType(best);
        }
    }
    // giflib takes only palettes whose size is a power of two, here at least 2. Five colours need
    // 3 bits and are filled up with black to 8 entries.
    int bits = 1;
    while ((1 << bits) < int(colours.size())) ++bits;
    colours.resize(size_t(1) << bits, GifColorType{0, 0, 0});
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    if (!gif) throw ReportError("GIF: " + std::string(GifErrorString(error)));
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    // The format fixes the order: screen with palette, image header, then the lines from top to
    // bottom. The first failure clears ok and skips the rest.
    bool ok = map && EGifPutScreenDesc(gif, pic.width, pic.height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, pic.width, pic.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < pic.height; ++y)
        ok = EGifPutLine(gif, pixels.data() + size_t(y) * size_t(pic.width), pic.width) == GIF_OK;
    // giflib made its own copy of the palette with the screen description, so this one is freed on
    // success and failure alike.
    GifFreeMapObject(map);
    // Closing writes the end of the file and releases the handle, so it also runs after a failed
    // step, and the throw has to wait until it is done.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (!ok) throw ReportError("Не удалось записать рисунок GIF");
    return out;
}

const std::vector<std::string>& MadeExportFilterNames() {
    // Must be kept in step with the chain in MakeExportFilter by hand. The list is built at the
    // first call and lives until the program ends, so callers may keep the reference.
    static const std::vector<std::string> names = {"BMP", "GIF", "EMF", "WMF", "XML", "ODS", "ODT", "DBF", "SIMPLETEXT", "PRNTEXT"};
    return names;
}

// Names are compared exactly: "ods" gives nullptr. Each call makes a new filter owned by the
// caller, so options changed on one do not reach another.
std::unique_ptr<TfrExportFilter> MakeExportFilter(const std::string& name) {
    if (name == "BMP") return std::make_unique<BmpFilter>();
    if (name == "GIF") return std::make_unique<GifFilter>();
    if (name == "EMF") return std::make_unique<SvgFilter>("EMF");
    if (name == "WMF") return std::make_unique<SvgFilter>("WMF");
    if (name == "XML") return std::make_unique<XmlSpreadsheetFilter>();
    if (name == "ODS") return std::make_unique<OdsFilter>();
    if (name == "ODT") return std::make_unique<OdtFilter>();
    if (name == "DBF") return std::make_unique<DbfFilter>();
    if (name == "SIMPLETEXT") return std::make_unique<SimpleTextFilter>(false);
    if (name == "PRNTEXT") return std::make_unique<SimpleTextFilter>(true);
    return nullptr;
}

} // namespace qx::report
