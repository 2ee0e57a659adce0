#pragma once

// More export filters of prepared reports, made by name for the report
// hosts that offer them: page pictures as BMP and GIF, pages as SVG (in
// place of Windows metafiles), the XML spreadsheet, OpenDocument
// spreadsheet and text, a dBASE table, plain text without frames and text
// for printers with page breaks.
//
//   RegisterExportFilter(MakeExportFilter("ODS"));
//   FindExportFilter("ODS")->Export(report.Prepared, "report.ods");
//
// Options the filters read (name = value texts):
//   BMP, GIF: Resolution (dots per inch, 96)
//   DBF: CodePage (1251 or 866)
//   SIMPLETEXT, PRNTEXT: CodePage (1251 or 0 for UTF-8), EmptyLines, PageBreaks

#include <memory>
#include <string>
#include <vector>

#include "core/report/ReportExport.h"

namespace qx::report {

// "BMP", "GIF", "EMF", "WMF", "XML", "ODS", "ODT", "DBF", "SIMPLETEXT", "PRNTEXT";
// nullptr for any other name.
std::unique_ptr<TfrExportFilter> MakeExportFilter(const std::string& name);
// The names MakeExportFilter knows, in that order.
const std::vector<std::string>& MadeExportFilterNames();

// A page as a GIF picture: the page's own colours when it has at most 256,
// else the nearest of a fixed palette.
std::string EncodePageGif(const TfrPreparedReport& report, int page, double dpi);

} // namespace qx::report
