/*
 * Builds reports whose measures are given in millimetres on top of a core that works in pixels. A
 * table pairs band class names with band types, and registration turns it, with the plain object
 * classes, into factories in the shared ObjectRegistry. Pages then create their bands and memos by
 * class name through that registry, convert the measures and hand the objects to the core page.
 * The report wrapper registers the classes when constructed and keeps its type at 10 or above
 * after a load.
 */
#include "core/report/frxClass.h"

namespace qx::report {

// Detail and subdetail headers and footers have no class name here, so those band types can't be
// created through this table.
const std::vector<TfrxBandClass>& TfrxBandClasses() {
    static const std::vector<TfrxBandClass> list = {
        {"TfrxReportTitle", BandType::ReportTitle},   {"TfrxReportSummary", BandType::ReportSummary},
        {"TfrxPageHeader", BandType::PageHeader},     {"TfrxPageFooter", BandType::PageFooter},
        {"TfrxColumnHeader", BandType::ColumnHeader}, {"TfrxColumnFooter", BandType::ColumnFooter},
        {"TfrxHeader", BandType::MasterHeader},       {"TfrxMasterData", BandType::MasterData},
        {"TfrxFooter", BandType::MasterFooter},       {"TfrxDetailData", BandType::DetailData},
        {"TfrxSubdetailData", BandType::SubdetailData}, {"TfrxGroupHeader", BandType::GroupHeader},
        {"TfrxGroupFooter", BandType::GroupFooter},   {"TfrxChild", BandType::Child},
        {"TfrxOverlay", BandType::Overlay},
    };
    return list;
}

void RegisterTfrxClasses() {
    auto& r = ObjectRegistry::Instance();
    // One name stands for the whole set: it is registered first, so later calls return here.
    if (r.Known("TfrxMemoView")) return;
    r.Register("TfrxMemoView", [] { return std::make_unique<TfrxObject<TfrMemoView>>("TfrxMemoView"); });
    r.Register("TfrxRichView", [] { return std::make_unique<TfrxObject<TfrRichView>>("TfrxRichView"); });
    r.Register("TfrxPictureView", [] { return std::make_unique<TfrxObject<TfrPictureView>>("TfrxPictureView"); });
    r.Register("TfrxLineView", [] { return std::make_unique<TfrxObject<TfrLineView>>("TfrxLineView"); });
    r.Register("TfrxShapeView", [] { return std::make_unique<TfrxObject<TfrShapeView>>("TfrxShapeView"); });
    r.Register("TfrxBarCodeView", [] { return std::make_unique<TfrxObject<TfrBarCodeView>>("TfrxBarCodeView"); });
    r.Register("TfrxCheckBoxView", [] { return std::make_unique<TfrxObject<TfrCheckBoxView>>("TfrxCheckBoxView"); });
    for (const TfrxBandClass& b : TfrxBandClasses()) {
        const std::string name = b.className;
        const BandType type = b.type;
        // Band classes share one C++ type, so the factory captures its own name and type and
        // stamps them on each new band.
        r.Register(name, [name, type] {
            auto v = std::make_unique<TfrxObject<TfrBandView>>(name);
            v->Type = type;
            return v;
        });
    }
}

void TfrxPage::SetPaperSize(double widthMm, double heightMm) {
    page_.Width = mmToPixels(widthMm);
    page_.Height = mmToPixels(heightMm);
}

void TfrxPage::SetMargins(double leftMm, double topMm, double rightMm, double bottomMm) {
    page_.MarginLeft = mmToPixels(leftMm);
    page_.MarginTop = mmToPixels(topMm);
    page_.MarginRight = mmToPixels(rightMm);
    page_.MarginBottom = mmToPixels(bottomMm);
}

TfrBandView* TfrxPage::AddBand(std::string_view className, std::string name, double topMm, double heightMm) {
    RegisterTfrxClasses();
    std::unique_ptr<TfrView> v = ObjectRegistry::Instance().Create(className);
    auto* band = dynamic_cast<TfrBandView*>(v.get());
    // A null result fails the cast too. On the throw, v still owns the object and frees it.
    if (!band) throw ReportError("Класс \"" + std::string(className) + "\" не является полосой отчета");
    band->Name = std::move(name);
    // The width is copied from the page now, so a later SetPaperSize leaves this band as it was.
    // Bounds are pixels: a top of 20 mm is stored as about 75.6.
    band->SetBounds(0, mmToPixels(topMm), page_.Width, mmToPixels(heightMm));
    page_.Add(std::move(v));
    return band;
}

TfrMemoView* TfrxPage::AddMemo(std::string name, double leftMm, double topMm, double widthMm, double heightMm,
                               std::string_view text) {
    RegisterTfrxClasses();
    auto v = ObjectRegistry::Instance().Create("TfrxMemoView");
    auto* memo = static_cast<TfrMemoView*>(v.get());
    memo->Name = std::move(name);
    memo->SetBounds(mmToPixels(leftMm), mmToPixels(topMm), mmToPixels(widthMm), mmToPixels(heightMm));
    memo->SetMemoText(text);
    page_.Add(std::move(v));
    return memo;
}

TfrxReport::TfrxReport() {
    RegisterTfrxClasses();
    report_.ReportType = 10;
}

namespace {
// A function-local static is built on first use, so a handler can be set even during static
// initialization.
std::function<void(TfrxReport&)>& newReportHandler() {
    static std::function<void(TfrxReport&)> handler;
    return handler;
}
} // namespace

void frxSetNewReportHandler(std::function<void(TfrxReport&)> handler) { newReportHandler() = std::move(handler); }

void frxNewReport(TfrxReport& report) {
    if (newReportHandler()) {
        // The handler gets the report uncleared; emptying it and adding pages is left to the
        // handler.
        newReportHandler()(report);
        return;
    }
    report.Core().Clear();
    report.AddPage();
}

TfrxPage TfrxReport::AddPage() { return TfrxPage(report_.AddPage()); }

void TfrxReport::LoadFromFile(const std::string& fileName) {
    RegisterTfrxClasses();
    report_.LoadFromFile(fileName);
    // Lower types are raised and higher ones kept: 2 becomes 10, 11 stays 11.
    if (report_.ReportType < 10) report_.ReportType = 10;
}

} // namespace qx::report
