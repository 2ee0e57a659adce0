#pragma once

// Prepared pages drawn with cairo and pango: memos with their fonts (found
// through fontconfig), frames, fills, alignment and turned text, pictures,
// lines, shapes, check boxes and bar codes. Pages go to PDF, SVG and PNG
// files page by page, at any resolution.
//
//   RenderToPdf(report.Prepared, "sales.pdf");
//   RenderPageToPng(report.Prepared, 0, "page1.png", 150);   // dots per inch

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/report/PreparedReport.h"
#include "core/report/Report.h"

typedef struct _cairo cairo_t;

namespace qx::image {
struct Picture;
}

namespace qx::report {

// Draws one page on a cairo context whose unit is the report's pixel
// (scale the context first for another resolution).
void DrawPage(cairo_t* cr, const TfrPreparedReport& report, int page);

// All pages (or pages first..last, 0-based) into one PDF file; raises ReportError.
void RenderToPdf(const TfrPreparedReport& report, const std::string& fileName, int first = 0, int last = -1);
// One page as a PNG picture at `dpi` dots per inch, on white.
void RenderPageToPng(const TfrPreparedReport& report, int page, const std::string& fileName, double dpi = 96);
// One page as SVG.
void RenderPageToSvg(const TfrPreparedReport& report, int page, const std::string& fileName);
// One page as a picture in memory, `scale` screen pixels to the report's
// pixel (1 is 100 %), on white: what the preview shows and what the JPEG
// and TIFF exports encode.
qx::image::Picture RenderPageToPicture(const TfrPreparedReport& report, int page, double scale);
// One page as a JPEG picture (quality 1 to 100).
void RenderPageToJpeg(const TfrPreparedReport& report, int page, const std::string& fileName, double dpi = 96,
                      int quality = 90);
// Pages first..last as one TIFF file, a picture a page.
void RenderToTiff(const TfrPreparedReport& report, const std::string& fileName, double dpi = 96, int first = 0,
                  int last = -1);

// Writes a whole file beside its place and puts it there only when it is
// complete, every write checked; raises ReportError naming the file.
void WriteWholeFile(const std::string& fileName, std::string_view data);
// A whole file's bytes, none when there is no such file (a template, its
// description).
std::optional<std::string> ReadWholeFile(const std::string& fileName);

// Measures text with pango, as the pages are drawn; installed with
// SetTextMeasurer so that stretched memos break their lines as printed.
std::shared_ptr<TextMeasurer> MakePangoTextMeasurer();

} // namespace qx::report
