/*
 * Turns a prepared report into files of many formats through a registry of filters that callers
 * list, find by name, add to and remove from. A caller goes through Export, which checks the
 * report, clamps the page range and hands it to the filter's own Write. The table-like formats
 * take their content from PageCells, which rebuilds rows and cells from the positions of text
 * objects; the picture formats and PDF go to the page renderer instead. HTML and RTF share one
 * helper that encodes each picture once per export. The registry is two static lists, one owning
 * the filters and one giving their order, and both must change together.
 */
#include "core/report/ReportExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "platform/image/Picture.h"
#include "platform/os/CodePage.h"
#include "platform/os/FileReplace.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/XlsxText.h"
#include "core/report/Report.h"
#include "core/report/ReportRender.h"
#include "core/data/StrProc.h"
#include "platform/os/TextCase.h"
#include "platform/os/XmlText.h"

namespace qx::report {

namespace {

// Holds the lifetime of the filters only; its order means nothing. As a function-local static it
// exists from the first call, so a filter can be registered during static initialisation
// elsewhere.
std::vector<std::unique_ptr<TfrExportFilter>>& owned() {
    static std::vector<std::unique_ptr<TfrExportFilter>> list;
    return list;
}
// The order that lists and name lookups see. The pointers are borrowed from owned(), so an entry
// has to leave here when its owner is erased there.
std::vector<TfrExportFilter*>& ordered() {
    static std::vector<TfrExportFilter*> list;
    return list;
}

// Text filters build the file in memory and write it whole at the end
// (WriteWholeFile): a failed export leaves the old file as it was.

bool isText(const PreparedObject& o) { return o.kind == PreparedKind::Memo || o.kind == PreparedKind::RichText; }

// Whether a cell's text is a number as the report shows one: an optional
// minus, digits without a leading zero, an optional point with digits, at
// most 15 digits in all (what a sheet keeps exactly). Everything else -
// codes with leading zeros ("00123"), hexadecimal, exponents, "inf", "nan" -
// is a text that stays as it is.
bool isPlainNumber(std::string_view text) {
    // The scan moves one index over sign, whole digits and fraction. For "-12.50" it counts 2
    // whole and 2 fraction digits and ends at the text's end, so the answer is true.
    size_t i = text.starts_with('-') ? 1 : 0;
    const size_t intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const size_t intDigits = i - intStart;
    // A lone zero passes, so "0.5" is a number, while "007" is not. A text without digits before
    // the point, such as ".5" or "-", fails here too.
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) return false;
    size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        const size_t fracStart = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        fracDigits = i - fracStart;
        // A point must have digits after it: "12." stays a text.
        if (fracDigits == 0) return false;
    }
    // Stopping short of the end means something else follows, as in "12 kg", "1,5" or "1e5". The
    // sign and the point do not count towards the 15 digits.
    return i == text.size() && intDigits + fracDigits <= 15;
}

// A formula-like text gets an apostrophe and passes through the function again, so the prefixed
// text is still quoted when it needs to be. Plain numbers are exempt, otherwise a negative amount
// like "-5" could become a text.
std::string csvField(const std::string& text, const std::string& sep) {
    // A text a spreadsheet would take for a formula is shown as text there.
    if (qx::ui::looksLikeFormula(text) && !isPlainNumber(text)) return csvField("'" + text, sep);
    // The search is for any single character of the set, so with a separator of several characters
    // one of them is enough to cause quoting. Line breaks count as well, since an unquoted one
    // would end the record.
    if (text.find_first_of(sep + "\"\n\r") == std::string::npos) return text;
    std::string r = "\"";
    // Quotes inside a quoted field are doubled: a;b "c" becomes "a;b ""c""".
    for (char c : text) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

// A line break of the text is a break of the page's line.
std::string htmlEscape(const std::string& s) { return ReplaceAllText(qx::os::XmlEscape(s), "\n", "<br>"); }

// ---- the engine's filters

class PdfFilter : public TfrExportFilter {
public:
    PdfFilter() { Name = "PDF", Description = "Файл Adobe Acrobat (PDF)", FileMask = "*.pdf"; }
    // Here and in the other filters first and last come already clamped by Export, so both are
    // valid page indexes and first is not above last.
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        RenderToPdf(r, f, first, last);
    }
};

// Writes each row of PageCells as one record, the pages following each other without a mark
// between them. Rows may differ in their number of fields, because a cell exists only where the
// page has a text object.
class CsvFilter : public TfrExportFilter {
public:
    CsvFilter() {
        Name = "CSV", Description = "Текст с разделителями (CSV)", FileMask = "*.csv";
        Options = {{"Separator", ";"}, {"CodePage", "1251"}};
    }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        const std::string sep = Option("Separator", ";");
        // A CodePage other than "1251" leaves the output in UTF-8.
        const bool cp1251 = Option("CodePage", "1251") == "1251";
        std::ostringstream out;
        for (int p = first; p <= last; ++p)
            for (const auto& row : PageCells(r, p)) {
                std::string line;
                for (size_t i = 0; i < row.size(); ++i) line += (i ? sep : "") + csvField(row[i], sep);
                line += "\r\n";
                // The line is converted after quoting and joining, so the separator goes through
                // the same conversion as the fields.
                out << (cp1251 ? qx::os::utf8ToCp1251(line) : line);
            }
        WriteWholeFile(f, out.str());
    }
};

// Writes rows as lines with cells parted by two spaces, or by bars when Frames is on. Columns are
// not padded to a common width.
class TextFilter : public TfrExportFilter {
public:
    TextFilter() {
        Name = "TXT", Description = "Текстовый файл", FileMask = "*.txt";
        Options = {{"OEM", "0"}, {"Frames", "0"}, {"PageBreaks", "1"}};
    }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        const bool oem = Option("OEM") == "1";
        // OEM wins over CodePage; with neither set the text stays UTF-8. CodePage is not among the
        // options the constructor lists, but it is honoured when a caller sets it.
        const bool cp1251 = !oem && Option("CodePage") == "1251";
        const bool frames = Option("Frames") == "1";
        const bool breaks = Option("PageBreaks", "1") == "1";
        std::ostringstream out;
        for (int p = first; p <= last; ++p) {
            std::string page;
            for (const auto& row : PageCells(r, p)) {
                std::string line;
                for (size_t i = 0; i < row.size(); ++i) line += (i ? (frames ? " | " : "  ") : "") + row[i];
                page += (frames ? "| " + line + " |" : line) + "\r\n";
            }
            // The form feed goes between pages only, so printing the file does not end with an
            // empty sheet.
            if (breaks && p < last) page += "\f";
            out << (oem ? qx::os::utf8ToCp866(page) : cp1251 ? qx::os::utf8ToCp1251(page) : page);
        }
        WriteWholeFile(f, out.str());
    }
};

} // namespace

// Keeps a reference to the report, which must outlive this object. An empty format turns pictures
// off; JPEG or JPG in any case chooses JPEG, and any other name gives PNG.
TExportPictures::TExportPictures(const TfrPreparedReport& report, const std::string& format, std::string prefix)
    : report_(report), prefix_(std::move(prefix)) {
    const std::string f = qx::os::upperLatin(format);
    on_ = !f.empty();
    jpeg_ = f == "JPEG" || f == "JPG";
}

std::string TExportPictures::Name(int index) {
    // Pictures being off and an index outside the report's list both give an empty name, which
    // callers take as nothing to show.
    if (!on_ || index < 0 || index >= static_cast<int>(report_.Pictures.size())) return {};
    auto it = names_.find(index);
    // Failures are remembered as empty names too, so an unreadable picture used on many pages is
    // decoded only once.
    if (it != names_.end()) return it->second;
    std::string name;
    try {
        const qx::image::Picture pic = qx::image::decodePicture(report_.Pictures[index]);
        // Numbers count the pictures encoded so far, not report indexes: if picture 0 cannot be
        // read, picture 1 becomes number 1. The encoding runs before the entry is added, so a
        // failure there leaves files_ unchanged and the number free.
        name = prefix_ + std::to_string(files_.size() + 1) + (jpeg_ ? ".jpg" : ".png");
        files_.emplace_back(name, qx::image::encodePicture(pic, jpeg_ ? qx::image::ImageFormat::Jpeg
                                                                      : qx::image::ImageFormat::Png));
    } catch (const std::exception&) {
        // A picture the program cannot read is left out, as the page's print leaves it blank.
        name.clear();
    }
    return names_[index] = name;
}

namespace {

// Makes one table for each page from PageCells, followed by that page's pictures. The pictures
// stand after the table, not at their places on the page.
class HtmlFilter : public TfrExportFilter {
public:
    HtmlFilter() { Name = "HTML", Description = "Документ HTML", FileMask = "*.html"; }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        std::ostringstream out;
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n";
        // Pictures, when asked for, are files beside the page ("report.1.png").
        const std::filesystem::path html(f);
        // For "out/report.html" the prefix is "report.", so the images are called "report.1.png"
        // and so on. The links carry the bare name, which works because the files go to the same
        // folder.
        TExportPictures pictures(r, Option("PicturesFormat"), html.stem().string() + ".");
        for (int p = first; p <= last; ++p) {
            out << "<table class=\"page\" border=\"0\">\n";
            for (const auto& row : PageCells(r, p)) {
                out << "<tr>";
                for (const auto& cell : row) out << "<td>" << htmlEscape(cell) << "</td>";
                out << "</tr>\n";
            }
            out << "</table>\n";
            if (pictures.On())
                for (const PreparedObject& o : r.Pages.at(p).objects) {
                    if (o.kind != PreparedKind::Picture) continue;
                    const std::string name = pictures.Name(o.picture);
                    if (!name.empty())
                        out << "<img src=\"" << htmlEscape(name) << "\" width=\"" << std::lround(o.w) << "\" height=\""
                            << std::lround(o.h) << "\">\n";
                }
            if (p < last) out << "<hr style=\"page-break-after: always\">\n";
        }
        out << "</body></html>\n";
        // The images are written before the page that links to them; an exception here leaves the
        // HTML file unwritten. Each image is written once, even when several pages show it.
        for (const auto& [name, bytes] : pictures.Files()) WriteWholeFile((html.parent_path() / name).string(), bytes);
        WriteWholeFile(f, out.str());
    }
};

// Writes each row as a paragraph with cells parted by tabs, and builds the whole document as ASCII
// by escaping other characters.
class RtfFilter : public TfrExportFilter {
public:
    RtfFilter() { Name = "RTF", Description = "Документ RTF", FileMask = "*.rtf"; }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        std::ostringstream out;
        out << "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n";
        // The prefix is empty because the names never reach the document; they only find the bytes
        // in Files().
        TExportPictures pictures(r, Option("PicturesFormat"), "");
        for (int p = first; p <= last; ++p) {
            for (const auto& row : PageCells(r, p)) {
                for (size_t i = 0; i < row.size(); ++i) {
                    if (i) out << "\\tab ";
                    // Letters outside ASCII as Unicode escapes, so any code page reads them.
                    const std::string& s = row[i];
                    for (size_t k = 0; k < s.size();) {
                        unsigned char c = static_cast<unsigned char>(s[k]);
                        unsigned cp = c;
                        int len = 1;
                        if (c >= 0xF0) cp = c & 7, len = 4;
                        else if (c >= 0xE0) cp = c & 15, len = 3;
                        else if (c >= 0xC0) cp = c & 31, len = 2;
                        // The size check keeps a sequence cut off at the end of the text from
                        // reading past it; the loop then ends because k has passed the size.
                        for (int j = 1; j < len && k + j < s.size(); ++j) cp = (cp << 6) | (s[k + j] & 0x3F);
                        k += len;
                        // Backslash and braces are RTF syntax, so unescaped ones would break the
                        // document's structure.
                        if (cp == '\\' || cp == '{' || cp == '}') out << '\\' << static_cast<char>(cp);
                        else if (cp == '\n') out << "\\line ";
                        else if (cp < 128) out << static_cast<char>(cp);
                        else out << "\\u" << static_cast<int>(static_cast<int16_t>(cp)) << "?";
                    }
                }
                out << "\\par\n";
            }
            // Pictures, when asked for, in the document itself, at their printed size.
            if (pictures.On())
                for (const PreparedObject& o : r.Pages.at(p).objects) {
                    if (o.kind != PreparedKind::Picture) continue;
                    const std::string name = pictures.Name(o.picture);
                    if (name.empty()) continue;
                    // The search always succeeds: Name returns a text only for a picture it has
                    // added to Files().
                    const auto file = std::find_if(pictures.Files().begin(), pictures.Files().end(),
                                                   [&](const auto& f) { return f.first == name; });
                    // Goal sizes are in twips, 1440 to the inch, so 15 to a unit treats the
                    // object's size as 96ths of an inch: a width of 100 becomes 1500.
                    out << "{\\pict" << (pictures.MediaType() == "image/png" ? "\\pngblip" : "\\jpegblip")
                        << "\\picwgoal" << std::lround(o.w * 15) << "\\pichgoal" << std::lround(o.h * 15) << "\n";
                    static const char hex[] = "0123456789abcdef";
                    // The unsigned char matters: with a signed one, bytes from 0x80 up would give
                    // negative indexes into hex.
                    for (unsigned char c : file->second) out << hex[c >> 4] << hex[c & 15];
                    out << "}\\par\n";
                }
            if (p < last) out << "\\page\n";
        }
        out << "}\n";
        WriteWholeFile(f, out.str());
    }
};

// Puts all pages on one sheet, one below the other, with cells in the columns PageCells gives
// them. The workbook is built at the path ReplacingFile supplies and takes the target's name only
// at commit.
class XlsxFilter : public TfrExportFilter {
public:
    XlsxFilter() { Name = "XLSX", Description = "Книга Excel (XLSX)", FileMask = "*.xlsx"; }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        qx::os::ReplacingFile file(f);
        // The workbook is not created when the replacing file has already failed; both cases end
        // in the same error.
        lxw_workbook* wb = file.failed() ? nullptr : workbook_new(file.path().c_str());
        if (!wb) throw ReportError("Не удалось создать файл \"" + f + "\"");
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_error failed = LXW_NO_ERROR;
        // Not reset between pages, so the next page's rows continue below the last ones.
        lxw_row_t row = 0;
        for (int p = first; p <= last && failed == LXW_NO_ERROR; ++p)
            for (const auto& cells : PageCells(r, p)) {
                // The first failed cell stops further writing, and its error is kept for the
                // message. The workbook is still closed afterwards, since closing is also what
                // frees it.
                for (size_t c = 0; c < cells.size() && failed == LXW_NO_ERROR; ++c) {
                    const std::string& text = cells[c];
                    // Numbers as numbers, so the sheet can total them; any
                    // other text stays the text it is.
                    double number = 0;
                    if (isPlainNumber(text) &&
                        std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc())
                        failed = worksheet_write_number(ws, row, static_cast<lxw_col_t>(c), number, nullptr);
                    else
                        failed = qx::ui::writeXlsxText(ws, row, static_cast<lxw_col_t>(c), text);
                }
                ++row;
            }
        // A failed cell (a sheet too long, no memory) fails the export
        // rather than leaving a sheet with cells missing.
        const lxw_error closed = workbook_close(wb);
        // The earlier cell error is reported in preference to the closing one. Throwing here skips
        // the commit, so an incomplete workbook does not replace the target.
        if (failed != LXW_NO_ERROR || closed != LXW_NO_ERROR)
            throw ReportError("Не удалось записать файл \"" + f + "\": " + lxw_strerror(failed != LXW_NO_ERROR ? failed : closed));
        try {
            file.commit();
        } catch (const std::exception&) {
            throw ReportError("Не удалось записать файл \"" + f + "\": " + file.error());
        }
    }
};

// Renders every page to its own file, so one export can leave several files while OnAfterExport
// gets only the name that was asked for.
class PictureFilter : public TfrExportFilter {
public:
    PictureFilter() {
        Name = "PNG", Description = "Рисунки страниц (PNG)", FileMask = "*.png";
        Options = {{"Resolution", "96"}};
    }
    // One file a page: the first under the given name, the next ones with
    // the page number before the extension ("report.png", "report_2.png").
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        // A text that is not a number reads as 0, and the lower limit of 10 turns that, or a
        // negative value, into a usable resolution.
        const double dpi = std::max(10.0, std::atof(Option("Resolution", "96").c_str()));
        for (int p = first; p <= last; ++p) {
            const std::string name = PageFileName(f, p, first);
            RenderPageToPng(r, p, name, dpi);
        }
    }
};

// One picture file a page, named as the PNG pages are.
class JpegFilter : public TfrExportFilter {
public:
    JpegFilter() {
        Name = "JPEG", Description = "Рисунки страниц (JPEG)", FileMask = "*.jpg";
        Options = {{"Resolution", "96"}, {"Quality", "90"}};
    }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        const double dpi = std::max(10.0, std::atof(Option("Resolution", "96").c_str()));
        const int quality = std::atoi(Option("Quality", "90").c_str());
        for (int p = first; p <= last; ++p) {
            const std::string name = PageFileName(f, p, first);
            RenderPageToJpeg(r, p, name, dpi, quality);
        }
    }
};

// All pages in one file, as fax and archive programs take them.
class TiffFilter : public TfrExportFilter {
public:
    TiffFilter() {
        Name = "TIFF", Description = "Страницы в файле TIFF", FileMask = "*.tif";
        Options = {{"Resolution", "96"}};
    }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        RenderToTiff(r, f, std::max(10.0, std::atof(Option("Resolution", "96").c_str())), first, last);
    }
};

// Saves the report in its own prepared form; a partial range is first copied into a temporary
// report.
class PreparedFilter : public TfrExportFilter {
public:
    PreparedFilter() { Name = "FRP", Description = "Готовый отчет", FileMask = "*.frp"; }
    void Write(const TfrPreparedReport& r, const std::string& f, int first, int last) override {
        if (first == 0 && last == r.PageCount() - 1) {
            r.SaveToFile(f);
            return;
        }
        TfrPreparedReport part;
        part.Styles = r.Styles;
        // All pictures are copied, even those the chosen pages do not use, because objects refer
        // to them by index and a shorter list would shift the indexes.
        part.Pictures = r.Pictures;
        // The end of the range is exclusive, hence the + 1: first 2 and last 4 copy three pages.
        part.Pages.assign(r.Pages.begin() + first, r.Pages.begin() + last + 1);
        part.SaveToFile(f);
    }
};

// Runs once, so an engine filter that was unregistered does not come back on the next lookup. The
// sequence below is the order in which lists show the filters.
void ensureEngineFilters() {
    static bool done = false;
    if (done) return;
    done = true;
    // Plain pointers are used because elements of an initializer list are const and a unique_ptr
    // could not be moved out of one. Each is handed to its owner as it is registered.
    for (auto* f : std::initializer_list<TfrExportFilter*>{new PdfFilter, new TextFilter, new CsvFilter, new HtmlFilter,
                                                             new RtfFilter, new XlsxFilter, new PictureFilter,
                                                             new PreparedFilter, new JpegFilter, new TiffFilter})
        RegisterExportFilter(std::unique_ptr<TfrExportFilter>(f));
}

} // namespace

bool ExportsAsNumber(std::string_view text) { return isPlainNumber(text); }

// The public entry to every filter. OnAfterExport runs only when Write returns without throwing,
// so a handler can count on a finished export.
void TfrExportFilter::Export(const TfrPreparedReport& report, const std::string& fileName, int first, int last) {
    // Must come before the clamping: with no pages last would be -1, and std::clamp needs its
    // upper bound not below the lower.
    if (report.PageCount() == 0) throw ReportError("Отчет не содержит страниц");
    if (last < 0 || last >= report.PageCount()) last = report.PageCount() - 1;
    // With 5 pages, a call for 7 to 2 exports only page index 2, and the default 0 to -1 becomes 0
    // to 4.
    first = std::clamp(first, 0, last);
    Write(report, fileName, first, last);
    if (OnAfterExport) OnAfterExport(fileName);
}

// The fallback applies only when the option is absent; one set to an empty text comes back empty.
std::string TfrExportFilter::Option(const std::string& name, const std::string& fallback) const {
    auto it = Options.find(name);
    return it == Options.end() ? fallback : it->second;
}

// Returns the live list, not a copy: registering or unregistering a filter while looping over it
// invalidates the loop's iterators.
const std::vector<TfrExportFilter*>& ExportFilters() {
    ensureEngineFilters();
    return ordered();
}

// The first match in order wins, which is how a filter registered in front replaces an engine
// filter of the same name. The registry keeps ownership of the result.
TfrExportFilter* FindExportFilter(const std::string& name) {
    for (TfrExportFilter* f : ExportFilters())
        if (qx::os::upperLatin(f->Name) == qx::os::upperLatin(name)) return f;
    return nullptr;
}

// Does not create the engine filters itself, so a filter added before their first use precedes
// them even without `first`. Names are not checked for duplicates.
void RegisterExportFilter(std::unique_ptr<TfrExportFilter> filter, bool first) {
    auto& o = ordered();
    if (first) o.insert(o.begin(), filter.get());
    else o.push_back(filter.get());
    owned().push_back(std::move(filter));
}

// Removes only the first filter of that name, so one it was hiding becomes visible again. The
// filter is destroyed, and pointers to it obtained earlier must no longer be used.
void UnregisterExportFilter(const std::string& name) {
    auto& o = ordered();
    auto it = std::find_if(o.begin(), o.end(), [&](auto* f) { return qx::os::upperLatin(f->Name) == qx::os::upperLatin(name); });
    if (it == o.end()) return;
    // The pointer is saved before the erase, which invalidates the iterator; it then identifies
    // the owner to destroy.
    TfrExportFilter* f = *it;
    o.erase(it);
    std::erase_if(owned(), [f](const auto& p) { return p.get() == f; });
}

std::string PageFileName(const std::string& file, int page, int first) {
    if (page == first) return file;
    const size_t dot = file.rfind('.');
    const size_t slash = file.find_last_of("/\\");
    // The number counts from the start of the export, not of the report: exporting from page index
    // 4, page index 5 gets "_2".
    const std::string n = "_" + std::to_string(page - first + 1);
    // A dot before the last slash belongs to a folder, so "out.d/report" becomes "out.d/report_2"
    // rather than being split inside the folder name.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + n;
    return file.substr(0, dot) + n + file.substr(dot);
}

// Sorts the text objects by their tops, cuts them into rows, then sorts each row by left edge.
// Both sorts are stable, so objects at equal positions keep the page's order. Empty places yield
// no cell, so the same column index may mean different columns in different rows. A page index out
// of range throws from at().
std::vector<std::vector<std::string>> PageCells(const TfrPreparedReport& report, int page) {
    std::vector<const PreparedObject*> objs;
    for (const auto& o : report.Pages.at(page).objects)
        if (isText(o)) objs.push_back(&o);
    std::stable_sort(objs.begin(), objs.end(), [](auto* a, auto* b) { return a->y < b->y; });
    std::vector<std::vector<const PreparedObject*>> rows;
    double rowTop = -1e9, tolerance = 0;
    for (auto* o : objs) {
        // The distance is measured from the row's first object, not the previous one, so a
        // staircase of slightly shifted objects cannot merge into one endless row.
        if (rows.empty() || o->y - rowTop > tolerance) {
            rows.emplace_back();
            rowTop = o->y;
            // Half the first object's height, kept between 2 and 20. With a top of 100 and a
            // height of 16 the tolerance is 8, so a top of 107 joins the row and 109 starts a new
            // one. The cap keeps a tall memo from swallowing the lines beside it.
            tolerance = std::max(2.0, std::min<double>(o->h, 40) / 2);
        }
        rows.back().push_back(o);
    }
    std::vector<std::vector<std::string>> out;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->x < b->x; });
        std::vector<std::string> cells;
        for (auto* o : row) cells.push_back(o->text);
        out.push_back(std::move(cells));
    }
    return out;
}

} // namespace qx::report
