#include "documents/ReestrNavigator.h"

#include "platform/report/ReportPrint.h"
#include "platform/ui/GridExport.h"

#include <algorithm>

using qx::report::BandType;
using qx::report::TfrBandView;
using qx::report::TfrMemoView;

TShopNavigator::TShopNavigator(qx::ui::Component* owner) : TDBNavigator1(owner) {
    OnBtnPrint = [this](qx::ui::Component*) { DefaultPrint(); };
}

void TShopNavigator::DefaultPrint() {
    auto* grid = dynamic_cast<qx::ui::DataGrid*>(Grid);
    if (!grid) return;
    std::unique_ptr<qx::report::TfrReport> report = MakeGridReport(*grid, "", "");
    if (PrintReportHook) {
        PrintReportHook(*report);
        return;
    }
    if (!report->PrepareReport()) return;
    qx::report::PrintSettings settings;
    settings.Landscape = report->Page(0).Landscape;
    qx::report::PrintReport(report->Prepared, settings);
}

namespace {

qx::report::HAlign alignOf(qx::ui::Alignment a) {
    switch (a) {
    case qx::ui::Alignment::Right: return qx::report::HAlign::Right;
    case qx::ui::Alignment::Center: return qx::report::HAlign::Center;
    default: return qx::report::HAlign::Left;
    }
}

// The rows' texts, kept beside the report that reads them.
struct GridRows : qx::report::TfrUserDataset {
    GridRows() : TfrUserDataset("GRID") {}
    qx::ui::GridExportTable table;
};

} // namespace

std::unique_ptr<qx::report::TfrReport> MakeGridReport(qx::ui::DataGrid& Grid, const std::string& Title,
                                                      const std::string& Text2) {
    auto report = std::make_unique<qx::report::TfrReport>();
    auto rows = std::make_unique<GridRows>();
    rows->table = qx::ui::gridExportTable(Grid);
    const qx::ui::GridExportTable& table = rows->table;
    rows->RangeEndCount = static_cast<int>(table.lines.size());
    GridRows* data = static_cast<GridRows*>(report->AddDataset(std::move(rows)));

    qx::report::TfrPage& page = report->AddPage();
    int total = 0;
    for (const auto& c : table.columns) total += std::max(c.width, 10);
    const double usable = page.Width - page.MarginLeft - page.MarginRight;
    if (total > usable) {
        page.Landscape = true;
        std::swap(page.Width, page.Height);
    }
    const double width = page.Width - page.MarginLeft - page.MarginRight;
    const double scale = total > width ? width / total : 1.0;
    double y = 0;
    auto band = [&](const char* name, BandType type, double height) {
        auto* b = page.Add<TfrBandView>(name);
        b->Type = type;
        b->SetBounds(0, y, page.Width, height);
        return b;
    };
    auto memo = [&](const std::string& name, double x, double w, double h, const std::string& text,
                    qx::report::HAlign align, bool frame) {
        auto* m = page.Add<TfrMemoView>(name);
        m->SetBounds(page.MarginLeft + x, y, w, h);
        m->SetMemoText(text);
        m->Alignment = align;
        m->WordWrap = false;
        if (frame) m->FrameStyle.sides = qx::report::FrameAll;
        return m;
    };
    if (!Title.empty() || !Text2.empty()) {
        band("Title", BandType::ReportTitle, 40);
        memo("TitleText", 0, width, 20, Title, qx::report::HAlign::Center, false);
        y += 20;
        memo("TitleText2", 0, width, 20, Text2, qx::report::HAlign::Left, false);
        y += 20;
    }
    band("Header", BandType::PageHeader, 20);
    double x = 0;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const double w = std::max(table.columns[i].width, 10) * scale;
        memo("H" + std::to_string(i), x, w, 20, table.columns[i].title, qx::report::HAlign::Center, true);
        x += w;
    }
    y += 20;
    TfrBandView* rowsBand = band("Rows", BandType::MasterData, 18);
    rowsBand->DataSetName = "GRID";
    x = 0;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const double w = std::max(table.columns[i].width, 10) * scale;
        // The cell's text is read by name: "[C3]" is the fourth column.
        memo("D" + std::to_string(i), x, w, 18, "[C" + std::to_string(i) + "]", alignOf(table.columns[i].alignment),
             true);
        x += w;
    }
    y += 18;
    if (!table.footer.empty()) {
        band("Footer", BandType::ReportSummary, 18);
        x = 0;
        for (size_t i = 0; i < table.columns.size() && i < table.footer.size(); ++i) {
            const double w = std::max(table.columns[i].width, 10) * scale;
            memo("F" + std::to_string(i), x, w, 18, table.footer[i], alignOf(table.columns[i].alignment), true);
            x += w;
        }
    }
    report->OnGetValue = [data](const std::string& name, Variant& value) {
        if (name.size() < 2 || (name[0] != 'C' && name[0] != 'c')) return;
        const int column = std::atoi(name.c_str() + 1);
        const int row = data->RecNo() - 1;
        const auto& lines = data->table.lines;
        if (row < 0 || row >= static_cast<int>(lines.size())) return;
        const auto& texts = lines[size_t(row)].texts;
        value = column >= 0 && column < static_cast<int>(texts.size()) ? Variant(texts[size_t(column)]) : Variant("");
    };
    return report;
}
