#pragma once

// What the report tests share: the output of a tool run on a file of the
// test (pdftotext, pdfinfo), the ledger report of numbered rows under a
// page header that runs over several A4 pages, and objects placed by their
// registered class name.

#include "core/report/Report.h"
#include "core/report/ReportObjects.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace qx::report::test {

// The output of a command given as a fixed text with absolute paths.
inline std::string RunTool(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
    return out;
}

// The text pdftotext reads from one page (from 1) of a PDF file.
inline std::string PdfPageText(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    return RunTool("/usr/bin/pdftotext -f " + n + " -l " + n + " '" + pdf + "' -");
}

// The page count pdfinfo reads from a PDF file (-1 when it cannot).
inline int PdfPageCount(const std::string& pdf) {
    const std::string info = RunTool("/usr/bin/pdfinfo '" + pdf + "'");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// An object of a registered class placed on the page under that name, as
// T; nullptr (nothing placed) when the class is unknown or of another type.
template <class T>
T* AddRegistered(TfrPage& page, std::string_view className, const std::string& name) {
    std::unique_ptr<TfrView> made = ObjectRegistry::Instance().Create(className);
    auto* typed = dynamic_cast<T*>(made.get());
    if (!typed) return nullptr;
    made.release();
    page.Add(std::unique_ptr<TfrView>(typed));
    typed->Name = name;
    return typed;
}

// "Ведомость": the page header "Ведомость, страница [PAGE#]" and one line
// "Строка №[LINE#] ёжик" for each of the rows (the dataset "Rows").
inline void BuildLedger(TfrReport& r, TfrUserDataset& rows, int count = 120) {
    rows.RangeEndCount = count;
    r.Title = "Ведомость";
    r.AddDataset(&rows);
    TfrPage& p = r.AddPage();
    auto* h = p.Add<TfrBandView>("Header");
    h->Type = BandType::PageHeader;
    h->SetBounds(0, 0, p.Width, 30);
    auto* hm = p.Add<TfrMemoView>("PageNo");
    hm->SetBounds(40, 0, 500, 30);
    hm->SetMemoText("Ведомость, страница [PAGE#]");
    auto* d = p.Add<TfrBandView>("Data");
    d->Type = BandType::MasterData;
    d->DataSetName = "Rows";
    d->SetBounds(0, 40, p.Width, 20);
    auto* dm = p.Add<TfrMemoView>("Row");
    dm->SetBounds(40, 40, 500, 20);
    dm->SetMemoText("Строка №[LINE#] ёжик");
}

} // namespace qx::report::test
