#pragma once

// Export filters of prepared reports: each has a name, a description, a file
// mask, options (name = value texts) and an event after the export. The
// registry keeps them in order of registration; a filter the program
// registers before the engine's own (the spreadsheet filter of the
// program) comes first in lists and wins a name they share.
//
//   TfrExportFilter* csv = FindExportFilter("CSV");
//   csv->Options["Separator"] = ";";
//   csv->Export(report.Prepared, "report.csv");

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/PreparedReport.h"

namespace qx::report {

class TfrExportFilter {
public:
    virtual ~TfrExportFilter() = default;
    std::string Name;         // "PDF", "CSV" ...
    std::string Description;  // shown in lists
    std::string FileMask;     // "*.pdf"
    std::map<std::string, std::string> Options;
    std::function<void(const std::string& fileName)> OnAfterExport;
    // The filter's own options before the file is asked (a dialog); false
    // when the person declined, and nothing is exported.
    virtual bool ShowOptions() { return true; }
    // Pages first..last (0-based; last -1 for the end). Raises ReportError.
    void Export(const TfrPreparedReport& report, const std::string& fileName, int first = 0, int last = -1);
    std::string Option(const std::string& name, const std::string& fallback = {}) const;

protected:
    virtual void Write(const TfrPreparedReport& report, const std::string& fileName, int first, int last) = 0;
};

// The filters in order (the engine's own are made on first use).
const std::vector<TfrExportFilter*>& ExportFilters();
// By name, case ignored; nullptr when none.
TfrExportFilter* FindExportFilter(const std::string& name);
// Registers a filter; `first` puts it before every filter there is.
void RegisterExportFilter(std::unique_ptr<TfrExportFilter> filter, bool first = false);
void UnregisterExportFilter(const std::string& name);

// The texts of a page laid out as rows and cells: objects whose tops are
// within half a line are one row; cells go left to right.
// The file of one page of a picture export: the first page under the given
// name, the next ones with the page number before the extension
// ("report.png", "report_2.png").
std::string PageFileName(const std::string& file, int page, int first);
std::vector<std::vector<std::string>> PageCells(const TfrPreparedReport& report, int page);

// The report's pictures as an export writes them: in the format its
// "PicturesFormat" names (PNG, or JPEG; empty: none), each picture once,
// named by a prefix and a number ("report.1.png").
class TExportPictures {
public:
    TExportPictures(const TfrPreparedReport& report, const std::string& format, std::string prefix);
    bool On() const { return on_; }
    // The name of picture `index` of the report, made the first time; empty
    // for none or one the program cannot read.
    std::string Name(int index);
    // The pictures named so far: name and bytes.
    const std::vector<std::pair<std::string, std::string>>& Files() const { return files_; }
    std::string MediaType() const { return jpeg_ ? "image/jpeg" : "image/png"; }

private:
    const TfrPreparedReport& report_;
    std::string prefix_;
    bool on_ = false, jpeg_ = false;
    std::map<int, std::string> names_;
    std::vector<std::pair<std::string, std::string>> files_;
};

// Whether a cell's text goes to a spreadsheet as a number: digits as the
// report shows a number, without leading zeros, at most 15 of them.
bool ExportsAsNumber(std::string_view text);

} // namespace qx::report
