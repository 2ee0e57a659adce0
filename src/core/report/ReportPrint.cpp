/*
 * Turns a prepared report and its print settings into one temporary PDF or text file and hands
 * that file to a print backend. PrintReport settles the printer and the page list first, so a
 * wrong name or range raises ReportError before a file exists; then it copies the chosen pages,
 * renders them and submits the result. The backend comes from one shared slot, which
 * SetPrintBackend replaces and CurrentPrintBackend fills when needed. The slot has no lock, so
 * callers must not change it while another thread prints.
 */
#include "core/report/ReportPrint.h"

#include "platform/ui/Application.h"
#include "platform/ui/Printing.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "platform/os/Folders.h"
#include "platform/os/Paths.h"

#include "core/report/Report.h"
#include "core/report/ReportExport.h"
#include "core/report/ReportRender.h"

namespace qx::report {

// One pass over the text with the cursor i, which both lambdas move. Pages come out in the order
// typed: "3,1" gives 2, 0, and "1-3,2" gives 0, 1, 2 because seen drops the repeat. On failure
// pages may still hold the parts read before the error.
bool ParsePageRange(const std::string& text, int pageCount, std::vector<int>& pages, std::string& error) {
    pages.clear();
    std::set<int> seen;
    size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && text[i] == ' ') ++i;
    };
    // Needs at least one digit. Reading stops once the value reaches 1000000, which keeps it
    // within int; digits left over then fail the separator check, so "12345678" is an error.
    auto number = [&](int& out) {
        skip();
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        long v = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && v < 1000000) v = v * 10 + (text[i++] - '0');
        out = static_cast<int>(v);
        return true;
    };
    skip();
    // Text of spaces alone counts as empty.
    if (i >= text.size()) {
        for (int p = 0; p < pageCount; ++p) pages.push_back(p);
        return true;
    }
    while (i < text.size()) {
        int from = 0, to = 0;
        if (!number(from)) {
            error = "Неверно указаны страницы: \"" + text + "\"";
            return false;
        }
        to = from;
        skip();
        if (i < text.size() && text[i] == '-') {
            ++i;
            skip();
            if (i >= text.size() || text[i] == ',') to = pageCount;  // "3-": to the end
            else if (!number(to)) {
                error = "Неверно указаны страницы: \"" + text + "\"";
                return false;
            }
        }
        if (from < 1 || to < from) {
            error = "Неверно указаны страницы: \"" + text + "\"";
            return false;
        }
        // The end is cut to the page count: with 6 pages "5-9" gives 4 and 5, while "8" adds
        // nothing and is no error.
        for (int p = from; p <= std::min(to, pageCount); ++p)
            if (seen.insert(p).second) pages.push_back(p - 1);
        skip();
        if (i < text.size()) {
            if (text[i] != ',' && text[i] != ';') {
                error = "Неверно указаны страницы: \"" + text + "\"";
                return false;
            }
            // A comma that ends the text is accepted, because the loop stops as soon as the cursor
            // has passed it.
            ++i;
        }
    }
    return true;
}

// CurrentPage wins over PageRange, which is then not even parsed; the odd or even filter applies
// to both. A current page past the end gives an empty list, which PrintReport turns into an error.
std::vector<int> SelectPages(const PrintSettings& s, int pageCount) {
    std::vector<int> pages;
    if (s.CurrentPage >= 0) {
        if (s.CurrentPage < pageCount) pages.push_back(s.CurrentPage);
    } else {
        std::string error;
        if (!ParsePageRange(s.PageRange, pageCount, pages, error)) throw ReportError(error);
    }
    // Parity goes by the 1-based page number: of indexes 0 to 4, Odd keeps 0, 2 and 4, that is
    // pages 1, 3 and 5. A page goes when its oddness differs from the one wanted.
    if (s.Pages != PageSet::All)
        std::erase_if(pages, [&](int p) { return ((p + 1) % 2 == 1) != (s.Pages == PageSet::Odd); });
    return pages;
}

namespace {

// Asks CUPS anew on each call, so a printer added while the program runs is found.
class CupsBackend : public PrintBackend {
public:
    std::vector<std::string> Printers() override {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.push_back(dests[i].name);
        cupsFreeDests(n, dests);
        return names;
    }
    std::string DefaultPrinter() override {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::string name;
        // Without a name cupsGetDest picks the default destination and returns a pointer into
        // dests, so the name has to be copied before the array is freed. With no default the
        // result stays empty.
        if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests)) name = d->name;
        cupsFreeDests(n, dests);
        return name;
    }
    bool Submit(const std::string& printer, const std::string& file, const std::string& title,
                const std::vector<std::pair<std::string, std::string>>& options, std::string& error) override {
        cups_option_t* opts = nullptr;
        int count = 0;
        // cupsAddOption may move the array and returns its new length, so count and opts are both
        // carried from call to call.
        for (const auto& [k, v] : options) count = cupsAddOption(k.c_str(), v.c_str(), count, &opts);
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), file.c_str(), title.c_str(), count, opts);
        cupsFreeOptions(count, opts);
        // CUPS returns the job number, and 0 means that no job was made.
        if (job == 0) {
            error = cupsLastErrorString() ? cupsLastErrorString() : "ошибка печати";
            return false;
        }
        return true;
    }
};

// Stands in for a printer by copying the job file. Submit ignores the printer name and reads only
// "copies" from the options; the first name given serves as the default printer.
class FolderBackend : public PrintBackend {
public:
    FolderBackend(std::string folder, std::vector<std::string> printers)
        : folder_(std::move(folder)), printers_(std::move(printers)) {}
    std::vector<std::string> Printers() override { return printers_; }
    std::string DefaultPrinter() override { return printers_.empty() ? std::string() : printers_.front(); }
    bool Submit(const std::string&, const std::string& file, const std::string& title,
                const std::vector<std::pair<std::string, std::string>>& options, std::string& error) override {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        // Copies become files of their own, as the printer would give sheets.
        int copies = 1;
        for (const auto& [k, v] : options)
            if (k == "copies") copies = std::max(1, std::atoi(v.c_str()));
        // Separators, colons and control characters would break the file name: "A/B: 1" becomes
        // "A_B_ 1". Bytes of 128 and above pass unchanged, so UTF-8 titles stay readable.
        std::string safe;
        for (char c : title) safe += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) ? '_' : c;
        const std::string ext = std::filesystem::path(file).extension().string();
        for (int i = 0; i < copies; ++i) {
            // The number goes up until the name is free, so earlier jobs are kept even though a
            // new object counts from 1 again.
            std::filesystem::path target;
            do target = std::filesystem::path(folder_) / (safe + "_" + std::to_string(++counter_) + ext);
            while (std::filesystem::exists(target));
            std::filesystem::copy_file(file, target, ec);
            // A folder that could not be created is also noticed here, since the copy into it
            // fails.
            if (ec) {
                error = "Не удалось записать файл \"" + target.string() + "\": " + ec.message();
                return false;
            }
        }
        return true;
    }

private:
    std::string folder_;
    std::vector<std::string> printers_;
    int counter_ = 0;
};

// Unattended runs: nobody is at a printer, so every job becomes files in
// the print folder; the workstation's printers (and "PDF") are the names
// that exist, so a run that names its printer still finds it.
class UnattendedBackend : public PrintBackend {
public:
    std::vector<std::string> Printers() override {
        std::vector<std::string> names{"PDF"};
        // A CUPS queue that is itself called "PDF" is skipped so that the name is listed once.
        for (const std::string& p : cups_.Printers())
            if (p != "PDF") names.push_back(p);
        return names;
    }
    std::string DefaultPrinter() override { return "PDF"; }
    bool Submit(const std::string& printer, const std::string& file, const std::string& title,
                const std::vector<std::pair<std::string, std::string>>& options, std::string& error) override {
        // Made for each job, so the print folder is asked for every time.
        FolderBackend folder(qx::ui::printFolder(), {});
        return folder.Submit(printer, file, title, options, error);
    }

private:
    CupsBackend cups_;
};

// The static is made on first use, so the slot works whatever the order in which globals are
// initialised.
std::shared_ptr<PrintBackend>& backendSlot() {
    static std::shared_ptr<PrintBackend> b;
    return b;
}

// Removes the file on every way out of PrintReport, exceptions included. The error_code form keeps
// the destructor from throwing.
struct TempFile {
    std::string path;
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

} // namespace

std::unique_ptr<PrintBackend> MakeCupsBackend() { return std::make_unique<CupsBackend>(); }

std::unique_ptr<PrintBackend> MakeFolderBackend(std::string folder, std::vector<std::string> printers) {
    return std::make_unique<FolderBackend>(std::move(folder), std::move(printers));
}

// A null backend empties the slot, and the next CurrentPrintBackend then chooses by mode again.
std::shared_ptr<PrintBackend> SetPrintBackend(std::shared_ptr<PrintBackend> backend) {
    auto old = backendSlot();
    backendSlot() = std::move(backend);
    return old;
}

// A backend that was set wins over the mode. The unattended one is not put into the slot, so the
// mode is asked again on each call, while the CUPS one stays once made. The reference is good only
// while the slot or another owner keeps the backend.
PrintBackend& CurrentPrintBackend() {
    if (!backendSlot()) {
        if (qx::ui::app().mode() == qx::ui::InteractionMode::Unattended) {
            static UnattendedBackend unattended;
            return unattended;
        }
        backendSlot() = MakeCupsBackend();
    }
    return *backendSlot();
}

void PrintReport(const TfrPreparedReport& report, const PrintSettings& s) {
    PrintBackend& backend = CurrentPrintBackend();
    std::string printer = s.Printer.empty() ? backend.DefaultPrinter() : s.Printer;
    if (printer.empty()) throw ReportError("Принтер по умолчанию не установлен");
    const auto printers = backend.Printers();
    if (std::find(printers.begin(), printers.end(), printer) == printers.end())
        throw ReportError("Принтер \"" + printer + "\" не найден");
    const std::vector<int> pages = SelectPages(s, report.PageCount());
    if (pages.empty()) throw ReportError("Нет страниц для печати");

    // The picture list is copied whole because objects refer to pictures by index; a list trimmed
    // to the chosen pages would shift those indexes.
    TfrPreparedReport selected;
    selected.Styles = report.Styles;
    selected.Pictures = report.Pictures;
    for (int p : pages) selected.Pages.push_back(report.Pages[p]);
    if (s.Landscape)
        for (auto& p : selected.Pages)
            if (p.width < p.height) p.landscape = true;

    // A name nobody can guess or plant a link under: made by mkstemp in a
    // folder only this user may enter.
    std::string folder;
    try {
        folder = qx::os::privateRuntimeFolder("quaxel-print");
    } catch (const std::exception& e) {
        throw ReportError(std::string("Не удалось создать временный файл печати: ") + e.what());
    }
    const std::string suffix = s.AsText ? ".txt" : ".pdf";
    std::string name = qx::os::joinPath(folder, "print-XXXXXX" + suffix);
    // mkstemps writes the chosen letters over the X's in name itself, and the suffix length tells
    // it where they end. Only the name is needed afterwards, as the renderers open the file
    // themselves.
    const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0) throw ReportError("Не удалось создать временный файл печати в папке \"" + folder + "\"");
    ::close(fd);
    TempFile tmp{name};
    if (s.AsText) FindExportFilter("TXT")->Export(selected, tmp.path);
    else RenderToPdf(selected, tmp.path);

    // A copy count of 0 or less is sent as 1.
    std::vector<std::pair<std::string, std::string>> options = {
        {"copies", std::to_string(std::max(1, s.Copies))},
        {"collate", s.Collate ? "true" : "false"},
    };
    if (!s.Paper.empty()) options.emplace_back("media", s.Paper);
    if (s.Landscape) options.emplace_back("landscape", "true");
    if (s.AsText) options.emplace_back("raw", "true");
    std::string error;
    // Submit must be done with the file when it returns, because tmp removes it at the end of this
    // function.
    if (!backend.Submit(printer, tmp.path, s.Title, options, error))
        throw ReportError("Печать на принтер \"" + printer + "\" не выполнена: " + error);
}

} // namespace qx::report
