#include "core/report/PreviewGrid.h"

#include "core/report/Preview.h"
#include "platform/db/DataSet.h"
#include "platform/ui/GridExport.h"

#include <algorithm>
#include <cstdlib>

namespace qx::report {

namespace {

HAlign alignOf(qx::ui::Alignment a) {
    switch (a) {
    case qx::ui::Alignment::Right: return HAlign::Right;
    case qx::ui::Alignment::Center: return HAlign::Center;
    default: return HAlign::Left;
    }
}

// The rows' texts and numbers, kept beside the report that reads them.
struct GridRows : TfrUserDataset {
    GridRows() : TfrUserDataset("GRID") {}
    qx::ui::GridExportTable table;
};

// Columns of fractional numbers and money get a sum; whole numbers do not.
bool summed(qx::ui::DataGrid& grid, const std::string& fieldName) {
    qx::db::DataSet* ds = grid.dataSource() ? grid.dataSource()->dataSet() : nullptr;
    qx::db::Field* f = ds ? ds->findField(fieldName) : nullptr;
    return f && (f->type() == qx::db::FieldType::Float || f->type() == qx::db::FieldType::Currency);
}

::Variant valueOf(const qx::db::Value& v) {
    if (v.is<Currency>()) return ::Variant(Currency::fromRaw(v.get<Currency>().raw()));
    if (v.isNull()) return ::Variant(0.0);
    return ::Variant(v.asNumber());
}

} // namespace

std::unique_ptr<TfrReport> MakeGridReport(qx::ui::DataGrid& grid, const std::string& title,
                                          const std::string& filterText) {
    auto report = std::make_unique<TfrReport>();
    report->Title = title;
    report->ShowProgress = false;
    auto owned = std::make_unique<GridRows>();
    owned->table = qx::ui::gridExportTable(grid);
    owned->RangeEndCount = static_cast<int>(owned->table.lines.size());
    GridRows* data = static_cast<GridRows*>(report->AddDataset(std::move(owned)));
    const qx::ui::GridExportTable& table = data->table;

    TfrPage& page = report->AddPage();
    // The columns keep their widths; the last one counts twice, as the
    // generated layout always did, so a grid just under a width turns the
    // page already.
    double total = 0;
    for (const auto& c : table.columns) total += std::max(c.width, 10);
    if (!table.columns.empty()) total += std::max(table.columns.back().width, 10) + page.MarginRight;
    const double cm = total / mmToPixels(1) / 10;
    if (cm > 21 && cm <= 29.7) {
        page.Landscape = true;
        std::swap(page.Width, page.Height);
    } else if (cm > 29.7) {
        page.Width = total + page.MarginLeft;
    }
    const int fontSize = std::max(6, grid.font().size);
    Font font;
    font.size = fontSize;
    Font bold = font;
    bold.bold = true;

    auto band = [&](const char* name, BandType type, double top, double height) {
        auto* b = page.Add<TfrBandView>(name);
        b->Type = type;
        b->SetBounds(0, top, page.Width, height);
        b->Stretched = true;
        return b;
    };
    auto memo = [&](const std::string& name, double x, double top, double w, double h, const std::string& text,
                    HAlign align, bool frame, const Font& f) {
        auto* m = page.Add<TfrMemoView>(name);
        m->SetBounds(page.MarginLeft + x, top, w, h);
        m->SetMemoText(text);
        m->Alignment = align;
        m->FontStyle = f;
        m->WordWrap = false;
        if (frame) m->FrameStyle.sides = FrameAll;
        return m;
    };

    band("TitleBand", BandType::ReportTitle, 10, 32);
    auto* t = memo("Title", 0, 10, std::max(total, 100.0), 32, filterText.empty() ? title : title + "\n" + filterText,
                   HAlign::Center, false, bold);
    t->WordWrap = true;
    t->Stretched = true;

    // The column headings: under the title on the first page (the rows'
    // header), at the top of every later page (the page header).
    auto headings = [&](const char* bandName, BandType type, const std::string& prefix, double top) {
        TfrBandView* b = band(bandName, type, top, 20);
        double left = 0;
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const double w = std::max(table.columns[i].width, 10);
            auto* h = memo(prefix + std::to_string(i), left, top, w, 20, table.columns[i].title, HAlign::Center, true,
                           bold);
            h->WordWrap = true;
            h->Stretched = true;
            left += w;
        }
        return b;
    };
    headings("Header", BandType::MasterHeader, "H", 52);
    headings("PageHeader", BandType::PageHeader, "PH", 72)->PrintOnFirstPage = false;
    double x = 0;

    TfrBandView* rows = band("Rows", BandType::MasterData, 92, 20);
    rows->Stretched = false;
    rows->DataSetName = "GRID";
    x = 0;
    const std::vector<qx::ui::GridColumn*> shown = grid.visibleColumns();
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const double w = std::max(table.columns[i].width, 10);
        // Check boxes and pictures of a list stand in the middle of their cells.
        const bool centred = i < shown.size() && (shown[i]->isCheckBox() || shown[i]->isImageCombo());
        // The cell's text is read by name: "[C3]" is the fourth column.
        memo("D" + std::to_string(i), x, 92, w, 20, "[C" + std::to_string(i) + "]",
             centred ? HAlign::Center : alignOf(table.columns[i].alignment), true, font);
        x += w;
    }

    bool anySum = false;
    std::vector<std::string> sums(table.columns.size());
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i < table.footer.size() && !table.footer[i].empty()) sums[i] = table.footer[i];
        else if (summed(grid, table.columns[i].fieldName)) sums[i] = "[SUM(V" + std::to_string(i) + ")]";
        anySum = anySum || !sums[i].empty();
    }
    if (anySum) {
        band("Summary", BandType::ReportSummary, 120, 20);
        x = 0;
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const double w = std::max(table.columns[i].width, 10);
            auto* f = memo("F" + std::to_string(i), x, 120, w, 20, sums[i], HAlign::Right, true, bold);
            f->WordWrap = true;
            f->HideZeros = true;
            x += w;
        }
    }

    report->OnGetValue = [data](const std::string& name, ::Variant& value) {
        if (name.size() < 2) return;
        const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (kind != 'C' && kind != 'V') return;
        char* end = nullptr;
        const long column = std::strtol(name.c_str() + 1, &end, 10);
        if (!end || *end) return;
        const int row = data->RecNo() - 1;
        const auto& lines = data->table.lines;
        if (row < 0 || row >= static_cast<int>(lines.size()) || column < 0) return;
        const auto& line = lines[size_t(row)];
        if (kind == 'C') {
            value = size_t(column) < line.texts.size() ? ::Variant(line.texts[size_t(column)]) : ::Variant("");
            return;
        }
        // Only data rows add to a sum; group rows and group footers do not.
        value = line.kind == qx::ui::GridCell::Kind::Data && size_t(column) < line.values.size()
                    ? valueOf(line.values[size_t(column)])
                    : ::Variant(0.0);
    };
    return report;
}

void PreviewGrid(qx::ui::DataGrid& grid, const std::string& title, const std::string& filterText, bool modal) {
    // The window owns the report (its rows were read already), so page
    // setup can lay the columns out again on other paper.
    ShowReport(MakeGridReport(grid, title, filterText), modal);
}

bool PrintGrid(qx::ui::DataGrid& grid, const std::string& title, const std::string& filterText) {
    std::unique_ptr<TfrReport> report = MakeGridReport(grid, title, filterText);
    if (!report->PrepareReport() || report->Prepared.PageCount() == 0) return false;
    PrintCommand c;
    c.Title = title;
    c.Landscape = report->Prepared.Pages.front().landscape;
    return PrintWithDialog(report->Prepared, c);
}

} // namespace qx::report
