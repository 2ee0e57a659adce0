#pragma once

// The second object layer over the same core: report types 10 and above.
// Its objects carry their own class names (TfrxMemoView, TfrxMasterData ...)
// and measure in millimetres; bands are objects of their own class rather
// than one band class with a type. Templates are the same XML format.
//
//   TfrxReport r;
//   TfrxPage& p = r.AddPage();
//   auto* data = p.AddBand<TfrxMasterData>("MasterData1", 20, 6);   // top, height in mm
//   data->DataSetName = "Q";
//   p.AddMemo("Memo1", 10, 20, 60, 6, "[Q.\"Name\"]");               // left, top, width, height in mm

#include <functional>
#include <string>
#include <string_view>

#include "core/report/Report.h"
#include "platform/os/TextCase.h"

namespace qx::report {

// Objects of the second layer: the first layer's objects under the second
// layer's names, their positions read and written in millimetres by name.
template <class Base>
class TfrxObject : public Base {
public:
    explicit TfrxObject(std::string className) : class_(std::move(className)) {}
    std::string ClassName() const override { return class_; }
    bool GetProperty(std::string_view name, Variant& value) const override {
        const std::string n = qx::os::upperLatin(name);
        if (n == "LEFT" || n == "TOP" || n == "WIDTH" || n == "HEIGHT") {
            Variant px;
            Base::GetProperty(name, px);
            value = Variant(pixelsToMm(px.toFloat()));
            return true;
        }
        return Base::GetProperty(name, value);
    }
    bool SetProperty(std::string_view name, const Variant& value) override {
        const std::string n = qx::os::upperLatin(name);
        if (n == "LEFT" || n == "TOP" || n == "WIDTH" || n == "HEIGHT")
            return Base::SetProperty(name, Variant(mmToPixels(value.toFloat())));
        return Base::SetProperty(name, value);
    }
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrxObject>(*this); }

private:
    std::string class_;
};

using TfrxMemoView = TfrxObject<TfrMemoView>;
using TfrxPictureView = TfrxObject<TfrPictureView>;
using TfrxBandView = TfrxObject<TfrBandView>;

// A band class of the second layer: its type is fixed by its class.
struct TfrxBandClass {
    const char* className;
    BandType type;
};
// TfrxReportTitle, TfrxReportSummary, TfrxPageHeader, TfrxPageFooter,
// TfrxColumnHeader, TfrxColumnFooter, TfrxHeader, TfrxMasterData, TfrxFooter,
// TfrxDetailData, TfrxSubdetailData, TfrxGroupHeader, TfrxGroupFooter,
// TfrxChild, TfrxOverlay.
const std::vector<TfrxBandClass>& TfrxBandClasses();

// Registers the second layer's classes in the object registry (done once by
// the first TfrxReport; the program may call it earlier).
void RegisterTfrxClasses();

class TfrxPage {
public:
    explicit TfrxPage(TfrPage& page) : page_(page) {}
    TfrPage& Core() const { return page_; }
    // Paper and margins in millimetres.
    double PaperWidth() const { return pixelsToMm(page_.Width); }
    double PaperHeight() const { return pixelsToMm(page_.Height); }
    void SetPaperSize(double widthMm, double heightMm);
    void SetMargins(double leftMm, double topMm, double rightMm, double bottomMm);
    // A band of a second-layer class ("TfrxMasterData") at a top and height in mm.
    TfrBandView* AddBand(std::string_view className, std::string name, double topMm, double heightMm);
    TfrMemoView* AddMemo(std::string name, double leftMm, double topMm, double widthMm, double heightMm,
                         std::string_view text);

private:
    TfrPage& page_;
};

class TfrxReport {
public:
    TfrxReport();
    TfrReport& Core() { return report_; }
    TfrxPage AddPage();
    TfrxPage Page(int index) { return TfrxPage(report_.Page(index)); }
    int PageCount() const { return report_.PageCount(); }
    TfrView* FindObject(std::string_view name) const { return report_.FindObject(name); }
    void AddDataset(TfrDataset* dataset) { report_.AddDataset(dataset); }
    bool PrepareReport() { return report_.PrepareReport(); }
    TfrPreparedReport& PreparedPages() { return report_.Prepared; }
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const { report_.SaveToFile(fileName); }

private:
    TfrReport report_;
};

// How a new report of this layer starts: its host form sets the way (page,
// margins, script); unset, a report of one page.
void frxSetNewReportHandler(std::function<void(TfrxReport&)> handler);
void frxNewReport(TfrxReport& report);

} // namespace qx::report
