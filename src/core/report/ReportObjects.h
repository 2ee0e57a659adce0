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
#include <unordered_map>
#include <vector>

#include "core/data/Variant.h"
#include "core/report/PreparedReport.h"
#include "core/report/ReportTypes.h"
#include "platform/os/Base64.h"

namespace pugi {
class xml_node;
}

namespace qx::report {

class TfrPage;
class TfrReport;
class TfrView;
class TfrDesigner;

// The program's base64 (platform/os/Base64.h) under the names the report
// engine's callers know: the pictures of templates and prepared reports are
// read leniently, as older files hold them.
inline std::string EncodeBase64(const std::string& bytes) { return qx::os::EncodeBase64(bytes); }
inline std::string DecodeBase64(std::string_view text) { return qx::os::DecodeBase64Lenient(text); }

class TfrObject {
public:
    virtual ~TfrObject() = default;
    virtual std::string ClassName() const = 0;
    std::string Name;

    // Properties by name, case ignored. False when the object has no such property.
    virtual bool GetProperty(std::string_view name, Variant& value) const;
    virtual bool SetProperty(std::string_view name, const Variant& value);
    // Methods by name, case ignored ("SETFOCUS", "ITEMS.ADD"). False when
    // the object has no such method; the result then stays unassigned.
    virtual bool CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result);
};

// The kinds of a property as the designer's object inspector shows it.
// Kind 0 is not listed (scripts only); 256 is added to a kind that is
// offered only while one object is selected.
enum PropertyKind : unsigned {
    frdtNone = 0,
    frdtString = 1,
    frdtInteger = 2,
    frdtBoolean = 8,
    frdtColor = 16,
    frdtEnum = 32,
    frdtHasEditor = 64,
    frdtSize = 128,
    frdtOneObject = 256,
    frdtDate = 512,
    frdtTime = 1024,
};

// A property as the designer lists it: the name, the kind, for a choice
// list its names with their values, and the editor the inspector's button runs.
struct TfrPropertyInfo {
    std::string Name;
    unsigned Kind = frdtNone;
    std::vector<std::pair<std::string, int>> Choices;
    std::function<void(TfrDesigner& designer, TfrView& object)> Editor;
};

// How the inspector shows a font ("Arial, 10, жирный") and a frame
// ("слева, снизу; 1; #000000", "нет").
std::string FontSummary(const Font& font);
std::string FrameSummary(const Frame& frame);

// The restrictions the designer sets on an object, as bits.
enum Restriction : unsigned {
    frrfDontEditMemo = 1,
    frrfDontEditScript = 2,
    frrfDontEditContents = 4,
    frrfDontModify = 8,
    frrfDontSize = 16,
    frrfDontMove = 32,
    frrfDontDelete = 64,
};

class TfrView : public TfrObject {
public:
    std::string ClassName() const override { return "TfrView"; }
    // What the designer names a new object of the class before its number
    // (empty: taken from the class name) and the size it gets (false: the
    // designer's size for its kind).
    virtual std::string NameBase() const { return {}; }
    virtual bool DesignSize(double& width, double& height) const {
        (void)width;
        (void)height;
        return false;
    }
    // The size when the designer places a new one at left, top of page.
    virtual bool DesignSizeOn(const TfrPage& page, double left, double top, double& width, double& height) const {
        (void)page;
        (void)left;
        (void)top;
        return DesignSize(width, height);
    }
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
    // Restriction bits the designer set (frrfDontModify ...).
    unsigned Restrictions = 0;
    // Selected in the designer (not kept in templates).
    bool Selected = false;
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
    // Once every object of a loaded template exists (an object that names
    // another one finds it here).
    virtual void AfterLoad() {}
    // Right before every run of the report, before its designed state is
    // kept for the restore after the run.
    virtual void BeforeRun() {}
    // The properties the designer's inspector lists, the engine's first.
    virtual void DesignProperties(std::vector<TfrPropertyInfo>& list) const;
    // The script class scripts see the object as when its own class is not
    // registered with the script engine.
    virtual std::string ScriptBase() const { return "TfrView"; }
    // The report the object belongs to, or nullptr.
    TfrReport* Report() const;

    // Objects whose printed text is not their expanded memo: MakesOwnText
    // says so once, and OwnText then makes the text each time the object
    // prints, with `expand` giving a line of the memo as the engine expands
    // it (its "[expression]" parts replaced by their values).
    using LineExpander = std::function<std::string(const std::string& line)>;
    virtual bool MakesOwnText() const { return false; }
    virtual std::string OwnText(const LineExpander& expand) {
        (void)expand;
        return {};
    }
    // Changes the look the object prints with (the engine's part is set).
    virtual void AdjustStyle(PreparedStyle& style) const { (void)style; }
};

// An object of a page that is neither printed nor placed on a dialog form:
// it holds data for the report's scripts and expressions.
class TfrNonVisualControl : public TfrView {
public:
    std::string ClassName() const override { return "TfrNonVisualControl"; }
};

// The look a memo takes on the rows where its condition (an expression of
// the report) is true: the font's style and colour and the fill (kNoColor:
// the memo's own). An empty condition highlights nothing.
struct TfrHighlight {
    std::string Condition;
    bool Bold = false, Italic = false, Underline = false;
    Color FontColor = kBlack;
    Color FillColor = kNoColor;
    // The memo's look with the highlight put on it.
    void ApplyTo(Font& font, Color& fill) const;
    friend bool operator==(const TfrHighlight&, const TfrHighlight&) = default;
};

class TfrMemoView : public TfrView {
public:
    std::string ClassName() const override { return "TfrMemoView"; }
    Font FontStyle;
    TfrHighlight Highlight;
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
    void DesignProperties(std::vector<TfrPropertyInfo>& list) const override;
    std::string ScriptBase() const override { return "TfrMemoView"; }
};

// The picture is the designed one, or the value of the memo's expression
// (a picture field: "[Goods.Picture]"), in any format the program reads.
class TfrPictureView : public TfrView {
public:
    std::string ClassName() const override { return "TfrPictureView"; }
    std::string Picture;  // bytes of a picture file (PNG, JPEG, BMP, GIF, ICO, TIFF)
    bool KeepAspect = true;
    bool Centered = true;
    // The bytes printed for the memo's value (empty memo: the designed
    // picture); empty bytes print no picture.
    virtual std::string PrintedPicture(const std::string& memoValue) const;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrPictureView>(*this); }
    void DesignProperties(std::vector<TfrPropertyInfo>& list) const override;
};

class TfrLineView : public TfrView {
public:
    std::string ClassName() const override { return "TfrLineView"; }
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrLineView>(*this); }
    void DesignProperties(std::vector<TfrPropertyInfo>& list) const override;
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle };

class TfrShapeView : public TfrView {
public:
    std::string ClassName() const override { return "TfrShapeView"; }
    ShapeKind Shape = ShapeKind::Rectangle;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrShapeView>(*this); }
    void DesignProperties(std::vector<TfrPropertyInfo>& list) const override;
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
    void DesignProperties(std::vector<TfrPropertyInfo>& list) const override;
};

// Checked when the memo's value is true or a non-zero number.
class TfrCheckBoxView : public TfrView {
public:
    std::string ClassName() const override { return "TfrCheckBoxView"; }
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrCheckBoxView>(*this); }
    void DesignProperties(std::vector<TfrPropertyInfo>& list) const override;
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
    // Data bands: the report dataset walked, or a number, the rows count:
    // the band prints that many times with no dataset behind it.
    std::string DataSetName;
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
    void DesignProperties(std::vector<TfrPropertyInfo>& list) const override;
    std::string ScriptBase() const override { return "TfrBandView"; }
    // The rows count when the dataset name is a number (0 when it names a dataset).
    int RowsCount() const;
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
    // A dialog page that is not visible only runs its script.
    bool Visible = true;
    // The result a dialog page's script gave its form (0 none, 1 OK, 2
    // Cancel); set while the page runs, not kept in templates.
    int ModalResult = 0;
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
    // The object's place in the list (-1 when it is not on the page).
    int IndexOf(const TfrView* v) const;
    // Takes the object out of its place and puts it in at `index`: the
    // objects between the two places keep their order and shift by one.
    void Move(TfrView* v, int index);
    // Puts the objects into this order (the page's own objects, each once).
    void Reorder(const std::vector<TfrView*>& order);

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;

private:
    std::vector<std::unique_ptr<TfrView>> objects_;
    // The first object of each name (upper-cased), built when first asked
    // for. Names are plain fields that anyone may write, so a hit is checked
    // against the object's name and a miss looks at the objects once more.
    mutable std::unordered_map<std::string, TfrView*> byName_;
    mutable bool byNameBuilt_ = false;
    void forgetNames() const;
};

// An object kind offered on the designer's object bar: its class, the name
// of its picture, the hint (a text, or the number of an engine string as
// decimal text) and whether it is a control of dialog pages.
struct TfrAddInObject {
    std::string ClassName;
    std::string Picture;
    std::string Hint;
    bool IsControl = false;
    // What the designer names a new object of the kind before its number
    // and how large it places it; empty and 0: the designer's own choice.
    std::string BaseName{};
    double Width = 0, Height = 0;
    // The hint as the designer shows it (a number becomes its string).
    std::string HintText() const;
};

// Makes objects by class name. The engine's own classes are there from the
// start; the program adds its own (with their ancestor's template reading).
class ObjectRegistry {
public:
    using Factory = std::function<std::unique_ptr<TfrView>()>;
    static ObjectRegistry& Instance();
    // A later registration of a name replaces the factory.
    void Register(const std::string& className, Factory factory);
    void Unregister(const std::string& className);
    std::unique_ptr<TfrView> Create(std::string_view className) const;  // nullptr when unknown
    bool Known(std::string_view className) const;
    std::vector<std::string> ClassNames() const;

    // An object kind of the designer's object bar with its factory. The
    // table grows as needed; a class registered again keeps its first entry
    // (and its first factory). Unregister also takes the entry out.
    void RegisterAddIn(TfrAddInObject entry, Factory factory);
    const std::vector<TfrAddInObject>& AddIns() const { return addIns_; }
    const TfrAddInObject* FindAddIn(std::string_view className) const;

    // The designer's in-place editor of a kind (what a double click on an
    // object opens), so that a new kind brings its editor along.
    using DesignEditorFn = std::function<void(TfrDesigner& designer, TfrView& object)>;
    void RegisterDesignEditor(const std::string& className, DesignEditorFn editor);
    // Empty when the kind registered none.
    const DesignEditorFn& DesignEditor(std::string_view className) const;

private:
    ObjectRegistry();
    std::map<std::string, Factory> factories_;  // by upper-case class name
    std::vector<TfrAddInObject> addIns_;        // in order of registration
    std::map<std::string, DesignEditorFn> designEditors_;  // by upper-case class name
};

// A tool of the report designer: a caption (a text or the number of an
// engine string), a picture name and the routine. A caption registered
// again replaces its entry.
struct TfrTool {
    std::string Caption;
    std::string Picture;
    std::function<void(TfrDesigner& designer)> Run;
    std::string CaptionText() const;
    // A tool with a window of its own announces its changes itself
    // (BeforeChange, AfterChange), each one undo step; any other tool's
    // run is one step.
    bool OwnSteps = false;
};
void frRegisterTool(TfrTool tool);
void frUnRegisterTool(std::string_view caption);
const std::vector<TfrTool>& frTools();

// The engine's strings by number (hints of the object bar, captions of its
// dialogs); empty for an unknown number.
std::string frLoadStr(int id);
// A text that is a number is that string; any other text is itself.
std::string frResourceText(std::string_view text);

} // namespace qx::report
