#pragma once

// The report's object model: a report holds pages; a page holds bands and
// views (memos, pictures, lines, shapes, bar codes, check boxes, rich text)
// in one list, a view belonging to the band whose area holds its top edge.
// Every object reads and writes its properties by name, so templates, report
// scripts and the program's code reach them the same way. Classes are made
// by name through the object registry, where the program adds its own.
//
//   TfrReport r;
//   TfrPage& p = r.AddPage();
//   auto* band = p.Add<TfrBandView>("MasterData1");
//   band->Type = BandType::MasterData; band->DataSetName = "Q"; band->SetBounds(0, 40, 700, 20);
//   auto* memo = p.Add<TfrMemoView>("Memo1");
//   memo->SetBounds(10, 40, 200, 20); memo->Memo = {"[Q.Name]"};

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/Variant.h"
#include "core/report/ReportTypes.h"

namespace pugi {
class xml_node;
}

namespace qx::report {

class TfrPage;
class TfrReport;

// Bytes of pictures in templates and prepared reports.
std::string EncodeBase64(const std::string& bytes);
std::string DecodeBase64(std::string_view text);

class TfrObject {
public:
    virtual ~TfrObject() = default;
    virtual std::string ClassName() const = 0;
    std::string Name;

    // Properties by name, case ignored. False when the object has no such property.
    virtual bool GetProperty(std::string_view name, Variant& value) const;
    virtual bool SetProperty(std::string_view name, const Variant& value);
};

class TfrView : public TfrObject {
public:
    std::string ClassName() const override { return "TfrView"; }
    double x = 0, y = 0, dx = 0, dy = 0;
    bool Visible = true;
    // The view's text lines: literal text with "[expression]" parts.
    std::vector<std::string> Memo;
    // Script lines run before the view (or band) prints.
    std::vector<std::string> Script;
    Color FillColor = kNoColor;
    Frame FrameStyle;
    bool Stretched = false;
    int Tag = 0;
    std::string TagStr;
    // The style of a style library the view takes its look from (ReportStyles.h).
    std::string Style;
    TfrPage* Parent = nullptr;

    void SetBounds(double left, double top, double width, double height) {
        x = left;
        y = top;
        dx = width;
        dy = height;
    }
    std::string MemoText() const;  // lines joined with "\n"
    void SetMemoText(std::string_view text);

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    // Template reading and writing of the class's own attributes.
    virtual void Save(pugi::xml_node& node) const;
    virtual void Load(const pugi::xml_node& node);
    virtual std::unique_ptr<TfrView> Clone() const = 0;
};

class TfrMemoView : public TfrView {
public:
    std::string ClassName() const override { return "TfrMemoView"; }
    Font FontStyle;
    HAlign Alignment = HAlign::Left;
    VAlign VAlignment = VAlign::Top;
    bool Vertical = false;  // text turned 90 degrees
    bool WordWrap = true;
    bool HideZeros = false;
    // Display format for values without " #" of their own ("N0.00", "Ddd.mm.yyyy").
    std::string Format;
    double LineSpacing = 2;
    double Gap = 2;  // inner margin, pixels

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrMemoView>(*this); }
};

class TfrPictureView : public TfrView {
public:
    std::string ClassName() const override { return "TfrPictureView"; }
    std::string Picture;  // bytes of a PNG or JPEG picture
    bool KeepAspect = true;
    bool Centered = true;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrPictureView>(*this); }
};

class TfrLineView : public TfrView {
public:
    std::string ClassName() const override { return "TfrLineView"; }
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrLineView>(*this); }
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle };

class TfrShapeView : public TfrView {
public:
    std::string ClassName() const override { return "TfrShapeView"; }
    ShapeKind Shape = ShapeKind::Rectangle;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrShapeView>(*this); }
};

enum class BarCodeKind { EAN13, EAN8, Code128, QR };

// The code is the memo's value ("[Goods.BarCode]").
class TfrBarCodeView : public TfrView {
public:
    std::string ClassName() const override { return "TfrBarCodeView"; }
    BarCodeKind Kind = BarCodeKind::EAN13;
    bool ShowText = true;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrBarCodeView>(*this); }
};

// Checked when the memo's value is true or a non-zero number.
class TfrCheckBoxView : public TfrView {
public:
    std::string ClassName() const override { return "TfrCheckBoxView"; }
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrCheckBoxView>(*this); }
};

// Rich text: the memo holds the document's text ("[...]" parts are filled as in a memo).
class TfrRichView : public TfrMemoView {
public:
    std::string ClassName() const override { return "TfrRichView"; }
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrRichView>(*this); }
};

class TfrBandView : public TfrView {
public:
    std::string ClassName() const override { return "TfrBandView"; }
    BandType Type = BandType::None;
    std::string DataSetName;     // data bands: the report dataset walked
    std::string GroupCondition;  // group headers: a new group starts when its value changes
    std::string ChildBand;       // name of the child band printed after this one
    bool KeepTogether = false;   // never split across pages
    bool NewPageAfter = false;
    bool PrintOnFirstPage = true;   // page header / footer
    bool PrintOnLastPage = true;
    // Text with "[expression]" parts: each print of the band becomes an
    // entry of the prepared report's outline (empty: none).
    std::string OutlineText;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrBandView>(*this); }
};

enum class PageType { Report, Dialog };

class TfrPage : public TfrObject {
public:
    std::string ClassName() const override { return "TfrPage"; }
    PageType Type = PageType::Report;
    double Width = mmToPixels(210), Height = mmToPixels(297);
    double MarginLeft = mmToPixels(10), MarginTop = mmToPixels(10), MarginRight = mmToPixels(10),
           MarginBottom = mmToPixels(10);
    bool Landscape = false;
    std::string Caption;  // dialog pages
    // A dialog page's script: runs when its form is shown, before the user
    // sees it (its controls' scripts run when they are clicked).
    std::vector<std::string> Script;
    // Columns: the bands below the page and column headers fill the first
    // column down the page, then the next one from the same top.
    int Columns = 1;
    double ColumnGap = 0;
    TfrReport* Report = nullptr;
    // The width of one column.
    double ColumnWidth() const;

    const std::vector<std::unique_ptr<TfrView>>& Objects() const { return objects_; }
    TfrView* Add(std::unique_ptr<TfrView> v);
    template <class T>
    T* Add(std::string name) {
        auto v = std::make_unique<T>();
        v->Name = std::move(name);
        return static_cast<T*>(Add(std::move(v)));
    }
    TfrView* FindObject(std::string_view name) const;
    void Remove(TfrView* v);

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;

private:
    std::vector<std::unique_ptr<TfrView>> objects_;
};

// Makes objects by class name. The engine's own classes are there from the
// start; the program adds its own (with their ancestor's template reading).
class ObjectRegistry {
public:
    using Factory = std::function<std::unique_ptr<TfrView>()>;
    static ObjectRegistry& Instance();
    void Register(const std::string& className, Factory factory);
    void Unregister(const std::string& className);
    std::unique_ptr<TfrView> Create(std::string_view className) const;  // nullptr when unknown
    bool Known(std::string_view className) const;
    std::vector<std::string> ClassNames() const;

private:
    ObjectRegistry();
    std::map<std::string, Factory> factories_;  // by upper-case class name
};

} // namespace qx::report
