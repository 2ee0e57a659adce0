/*
 * Gives report objects their behaviour outside printing: properties read and written by name, XML
 * saving and loading, and the rows the inspector shows. Each property call tries the object's own
 * names first and hands the rest to its base class, where an unknown name ends as false. Pages own
 * their objects in order and find them through a name index built on demand, while a single
 * registry creates objects from class names. Designer edits run through the row callbacks, which
 * ask an installed editor or a dialog and then write between BeforeChange and AfterChange. Font,
 * colour and frame choices are written back through the same named properties that scripts use.
 */
#include "core/report/ReportObjects.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "core/report/ReportDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

#include "core/data/StrProc.h"
#include "platform/os/Base64.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Dialogs.h"

namespace qx::report {

namespace {


// Folds the first argument alone; the second has to be given in capitals or nothing matches.
bool is(std::string_view name, std::string_view upperName) { return qx::os::upperLatin(name) == upperName; }

// Pairs a band kind with the spelling used in files, scripts and the inspector.
struct BandName {
    BandType type;
    const char* name;
};
// These spellings are stored in saved reports, so changing one makes bands saved under the old
// name load as None.
constexpr BandName kBandNames[] = {
    {BandType::ReportTitle, "ReportTitle"},     {BandType::ReportSummary, "ReportSummary"},
    {BandType::PageHeader, "PageHeader"},       {BandType::PageFooter, "PageFooter"},
    {BandType::ColumnHeader, "ColumnHeader"},   {BandType::ColumnFooter, "ColumnFooter"},
    {BandType::MasterHeader, "MasterHeader"},   {BandType::MasterData, "MasterData"},
    {BandType::MasterFooter, "MasterFooter"},   {BandType::DetailHeader, "DetailHeader"},
    {BandType::DetailData, "DetailData"},       {BandType::DetailFooter, "DetailFooter"},
    {BandType::SubdetailHeader, "SubdetailHeader"}, {BandType::SubdetailData, "SubdetailData"},
    {BandType::SubdetailFooter, "SubdetailFooter"}, {BandType::GroupHeader, "GroupHeader"},
    {BandType::GroupFooter, "GroupFooter"},     {BandType::Child, "Child"},
    {BandType::Overlay, "Overlay"},             {BandType::None, "None"},
};

// The test for no colour has to come before the mask, which keeps the low 24 bits and would turn
// it into an ordinary colour. 0x0000FF is written as #0000FF.
std::string colorText(Color c) {
    if (c == kNoColor) return "none";
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

// An absent attribute arrives as empty text and yields the fallback, while "none" means an
// explicit lack of colour. The # is optional, and text without leading hex digits becomes 0.
Color colorFrom(const char* text, Color fallback) {
    std::string_view s(text);
    if (s.empty()) return fallback;
    if (s == "none") return kNoColor;
    if (s[0] == '#') s.remove_prefix(1);
    return static_cast<Color>(std::strtoul(std::string(s).c_str(), nullptr, 16));
}

// Left and bottom give "lb"; no sides give empty text.
std::string sidesText(unsigned sides) {
    std::string r;
    if (sides & FrameLeft) r += 'l';
    if (sides & FrameTop) r += 't';
    if (sides & FrameRight) r += 'r';
    if (sides & FrameBottom) r += 'b';
    return r;
}

// Letters may come in any order and unknown ones are ignored, so "bl" reads the same as "lb".
unsigned sidesFrom(std::string_view s) {
    unsigned r = 0;
    for (char c : s) {
        if (c == 'l') r |= FrameLeft;
        else if (c == 't') r |= FrameTop;
        else if (c == 'r') r |= FrameRight;
        else if (c == 'b') r |= FrameBottom;
    }
    return r;
}

// No lines write no element, while one empty line writes an empty element. loadLines relies on
// that difference to give back an empty list or a single empty line.
void saveLines(pugi::xml_node& node, const char* name, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    node.append_child(name).text().set(text.c_str());
}

// Splits at each line feed and keeps empty pieces: "a\n\nb" gives three lines, and a trailing line
// feed gives a last empty one.
std::vector<std::string> loadLines(const pugi::xml_node& node, const char* name) {
    pugi::xml_node child = node.child(name);
    if (!child) return {};
    std::vector<std::string> lines;
    std::string_view text = child.text().get();
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        lines.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Left is the default branch here and halignFrom's answer to missing or unknown text, which lets
// the memo's Save leave the attribute out for left-aligned text.
const char* halignText(HAlign a) {
    switch (a) {
    case HAlign::Center: return "center";
    case HAlign::Right: return "right";
    case HAlign::Justify: return "justify";
    default: return "left";
    }
}
HAlign halignFrom(std::string_view s) {
    if (s == "center") return HAlign::Center;
    if (s == "right") return HAlign::Right;
    if (s == "justify") return HAlign::Justify;
    return HAlign::Left;
}
const char* valignText(VAlign a) { return a == VAlign::Center ? "center" : a == VAlign::Bottom ? "bottom" : "top"; }
// Missing or unknown text reads as top, the value the memo's Save omits.
VAlign valignFrom(std::string_view s) {
    return s == "center" ? VAlign::Center : s == "bottom" ? VAlign::Bottom : VAlign::Top;
}

} // namespace

// The view points at a string literal from the table, so it stays valid for the whole run.
std::string_view bandTypeName(BandType t) {
    for (const auto& b : kBandNames)
        if (b.type == t) return b.name;
    return "None";
}

// Letter case is ignored and "None" is accepted as a name. On false the output keeps its old
// value, so a caller has to set its own fallback.
bool bandTypeFromName(std::string_view name, BandType& out) {
    for (const auto& b : kBandNames)
        if (qx::os::upperLatin(b.name) == qx::os::upperLatin(name)) {
            out = b.type;
            return true;
        }
    return false;
}

// ---- TfrObject

bool TfrObject::GetProperty(std::string_view name, Variant& value) const {
    if (is(name, "NAME")) {
        value = Variant(Name);
        return true;
    }
    return false;
}

// End of the chain for writes: false from here tells the caller that no class of the object knows
// the name.
bool TfrObject::SetProperty(std::string_view name, const Variant& value) {
    if (is(name, "NAME")) {
        // The owning page is not told about the new name. TfrPage::FindObject checks for this when
        // it next looks a name up.
        Name = value.toString();
        return true;
    }
    return false;
}

// False means the method was not handled; a class with callable methods overrides this.
bool TfrObject::CallMethod(std::string_view, std::vector<Variant>&, Variant&) { return false; }

// ---- TfrView

std::string TfrView::MemoText() const {
    // Line feeds go between lines and not after the last, so SetMemoText splits the result back
    // into the same lines. No lines and a single empty line both give empty text.
    std::string r;
    for (size_t i = 0; i < Memo.size(); ++i) r += (i ? "\n" : "") + Memo[i];
    return r;
}

// Accepts both line endings: "a\r\nb" and "a\nb" both give a and b. Empty text leaves one empty
// line, not an empty memo, so code asking whether a memo has content must look into its lines.
void TfrView::SetMemoText(std::string_view text) {
    Memo.clear();
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Memo.emplace_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

bool TfrView::GetProperty(std::string_view name, Variant& value) const {
    // The name is folded once for the whole chain, and an unmatched name goes on to the base class
    // as it was given. FRAME and CLASSNAME can be read here but have no branch in SetProperty, so
    // writing them returns false.
    const std::string n = qx::os::upperLatin(name);
    if (n == "LEFT" || n == "X") value = Variant(x);
    else if (n == "TOP" || n == "Y") value = Variant(y);
    else if (n == "WIDTH" || n == "DX") value = Variant(dx);
    else if (n == "HEIGHT" || n == "DY") value = Variant(dy);
    else if (n == "VISIBLE") value = Variant(Visible);
    else if (n == "MEMO" || n == "TEXT") value = Variant(MemoText());
    else if (n == "FILLCOLOR" || n == "COLOR") value = Variant(static_cast<std::int64_t>(FillColor));
    else if (n == "FRAMETYP") value = Variant(static_cast<std::int64_t>(FrameStyle.sides));
    else if (n == "FRAMEWIDTH") value = Variant(FrameStyle.width);
    else if (n == "FRAMECOLOR") value = Variant(static_cast<std::int64_t>(FrameStyle.color));
    else if (n == "FRAME") value = Variant(FrameSummary(FrameStyle));
    else if (n == "STRETCHED") value = Variant(Stretched);
    else if (n == "TAG") value = Variant(static_cast<std::int64_t>(Tag));
    else if (n == "TAGSTR") value = Variant(TagStr);
    else if (n == "STYLE") value = Variant(Style);
    else if (n == "RESTRICTIONS") value = Variant(static_cast<std::int64_t>(Restrictions));
    else if (n == "CLASSNAME") value = Variant(ClassName());
    else return TfrObject::GetProperty(name, value);
    return true;
}

bool TfrView::SetProperty(std::string_view name, const Variant& value) {
    // FRAMETYP is masked to the known sides and RESTRICTIONS to its low seven bits, so stray bits
    // from a script do not reach the object. Load masks restrictions the same way.
    const std::string n = qx::os::upperLatin(name);
    if (n == "LEFT" || n == "X") x = value.toFloat();
    else if (n == "TOP" || n == "Y") y = value.toFloat();
    else if (n == "WIDTH" || n == "DX") dx = value.toFloat();
    else if (n == "HEIGHT" || n == "DY") dy = value.toFloat();
    else if (n == "VISIBLE") Visible = value.toBool();
    else if (n == "MEMO" || n == "TEXT") SetMemoText(value.toString());
    else if (n == "FILLCOLOR" || n == "COLOR") FillColor = static_cast<Color>(value.toInt());
    else if (n == "FRAMETYP") FrameStyle.sides = static_cast<unsigned>(value.toInt()) & FrameAll;
    else if (n == "FRAMEWIDTH") FrameStyle.width = value.toFloat();
    else if (n == "FRAMECOLOR") FrameStyle.color = static_cast<Color>(value.toInt());
    else if (n == "STRETCHED") Stretched = value.toBool();
    else if (n == "TAG") Tag = static_cast<int>(value.toInt());
    else if (n == "TAGSTR") TagStr = value.toString();
    else if (n == "STYLE") Style = value.toString();
    else if (n == "RESTRICTIONS") Restrictions = static_cast<unsigned>(value.toInt()) & 127u;
    else return TfrObject::SetProperty(name, value);
    return true;
}

// Values equal to Load's defaults are left out to keep files short, so a default must be changed
// in both methods together. Neither Name nor the class is written here.
void TfrView::Save(pugi::xml_node& node) const {
    node.append_attribute("x") = x;
    node.append_attribute("y") = y;
    node.append_attribute("width") = dx;
    node.append_attribute("height") = dy;
    if (!Visible) node.append_attribute("visible") = false;
    if (FillColor != kNoColor) node.append_attribute("fill") = colorText(FillColor).c_str();
    // Without sides the width and colour are not saved and come back as 1 and black.
    if (FrameStyle.sides) {
        node.append_attribute("frame") = sidesText(FrameStyle.sides).c_str();
        node.append_attribute("frameWidth") = FrameStyle.width;
        node.append_attribute("frameColor") = colorText(FrameStyle.color).c_str();
    }
    if (Stretched) node.append_attribute("stretched") = true;
    if (Tag) node.append_attribute("tag") = Tag;
    if (!TagStr.empty()) node.append_attribute("tagStr") = TagStr.c_str();
    if (!Style.empty()) node.append_attribute("style") = Style.c_str();
    if (Restrictions) node.append_attribute("restrictions") = Restrictions;
    saveLines(node, "Memo", Memo);
    saveLines(node, "Script", Script);
}

void TfrView::Load(const pugi::xml_node& node) {
    // Measures from a file go through fileMeasure with explicit bounds. Positions and sizes use a
    // range that reaches below zero, while the frame width starts at 0.
    x = fileMeasure(node.attribute("x").as_double(), -kMaxPosition, kMaxPosition);
    y = fileMeasure(node.attribute("y").as_double(), -kMaxPosition, kMaxPosition);
    dx = fileMeasure(node.attribute("width").as_double(), -kMaxPosition, kMaxPosition);
    dy = fileMeasure(node.attribute("height").as_double(), -kMaxPosition, kMaxPosition);
    // Save writes this attribute just for hidden objects, so an absent one has to mean visible.
    Visible = node.attribute("visible").as_bool(true);
    FillColor = colorFrom(node.attribute("fill").as_string(), kNoColor);
    FrameStyle.sides = sidesFrom(node.attribute("frame").as_string());
    FrameStyle.width = fileMeasure(node.attribute("frameWidth").as_double(1), 0, kMaxPosition);
    FrameStyle.color = colorFrom(node.attribute("frameColor").as_string(), kBlack);
    Stretched = node.attribute("stretched").as_bool();
    Tag = node.attribute("tag").as_int();
    TagStr = node.attribute("tagStr").as_string();
    Style = node.attribute("style").as_string();
    Restrictions = node.attribute("restrictions").as_uint() & 127u;
    Memo = loadLines(node, "Memo");
    Script = loadLines(node, "Script");
}

// Subclasses call this first and append their own rows, so the common rows lead the list. Row
// names have to match names GetProperty and SetProperty know, letter case aside.
void TfrView::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    list.push_back({"Name", frdtString | frdtOneObject, {}, {}});
    for (const char* n : {"Left", "Top", "Width", "Height"}) list.push_back({n, frdtSize, {}, {}});
    list.push_back({"Visible", frdtBoolean, {}, {}});
    list.push_back({"Restrictions", frdtInteger, {}, {}});
}

namespace {
// The look every printed kind shares in the inspector: its text or
// expression, fill and frame.
void addLook(std::vector<TfrPropertyInfo>& list, bool withMemo) {
    // Shapes pass false, as they have no text to edit; the other callers get the Memo row.
    if (withMemo) list.push_back({"Memo", frdtString, {}, {}});
    list.push_back(ColorPropertyRow("FillColor"));
    // The Frame row edits sides, width and colour together; the rows after it give the same three
    // values one by one.
    list.push_back(FramePropertyRow());
    list.push_back({"FrameTyp", frdtInteger, {}, {}});
    list.push_back({"FrameWidth", frdtSize, {}, {}});
    list.push_back(ColorPropertyRow("FrameColor"));
    list.push_back({"Stretched", frdtBoolean, {}, {}});
}
} // namespace

void TfrMemoView::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrView::DesignProperties(list);
    addLook(list, true);
    list.push_back(FontPropertyRow());
    list.push_back({"FontName", frdtString, {}, {}});
    list.push_back({"FontSize", frdtInteger, {}, {}});
    list.push_back({"FontBold", frdtBoolean, {}, {}});
    list.push_back({"FontItalic", frdtBoolean, {}, {}});
    list.push_back({"FontUnderline", frdtBoolean, {}, {}});
    list.push_back(ColorPropertyRow("FontColor"));
    // SetProperty casts these numbers to HAlign after clamping them to 0..3, so they have to
    // follow the order of that enum.
    list.push_back({"Alignment", frdtEnum, {{"Left", 0}, {"Center", 1}, {"Right", 2}, {"Justify", 3}}, {}});
    list.push_back({"WordWrap", frdtBoolean, {}, {}});
    list.push_back({"Format", frdtString, {}, {}});
    // The highlight goes to every selected memo, as one change.
    list.push_back({"Highlight", frdtHasEditor, {}, [](TfrDesigner& designer, TfrView& object) {
                         // The cast guards against a row used on another kind of object, and an
                         // editor that is not installed makes the row do nothing.
                         auto* memo = dynamic_cast<TfrMemoView*>(&object);
                         if (!memo || !HighlightEditor()) return;
                         // The editor works on a copy, so cancelling leaves the memo untouched.
                         TfrHighlight h = memo->Highlight;
                         if (!HighlightEditor()(designer.Report, h, "Выделение " + object.Name)) return;
                         std::vector<TfrView*> targets = designer.Selection();
                         // The edited object takes part even when it is not selected itself.
                         if (std::find(targets.begin(), targets.end(), &object) == targets.end()) targets.push_back(&object);
                         designer.BeforeChange();
                         // Selected objects that are not memos, or that carry frrfDontModify, are
                         // passed over. The others receive the whole highlight, condition
                         // included.
                         for (TfrView* v : targets)
                             if (auto* m = dynamic_cast<TfrMemoView*>(v); m && !(m->Restrictions & frrfDontModify)) m->Highlight = h;
                         designer.AfterChange();
                     }});
}
void TfrPictureView::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrView::DesignProperties(list);
    // The Memo row matters for pictures too: PrintedPicture prefers the memo's value once the memo
    // has text.
    addLook(list, true);
}
void TfrLineView::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrView::DesignProperties(list);
    // A line gets the width row alone, without fill, side or colour rows.
    list.push_back({"FrameWidth", frdtSize, {}, {}});
}
void TfrShapeView::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrView::DesignProperties(list);
    addLook(list, false);
}
void TfrBarCodeView::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrView::DesignProperties(list);
    addLook(list, true);
}
void TfrCheckBoxView::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrView::DesignProperties(list);
    addLook(list, true);
}
void TfrBandView::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrView::DesignProperties(list);
    // None is left out because it cannot be chosen by number: SetProperty accepts kinds from 0 up
    // to, but not including, None. That test also needs None to stay the highest value of
    // BandType.
    std::vector<std::pair<std::string, int>> kinds;
    for (const auto& b : kBandNames)
        if (b.type != BandType::None) kinds.emplace_back(b.name, static_cast<int>(b.type));
    list.push_back({"BandType", frdtEnum, std::move(kinds), {}});
    list.push_back({"DataSet", frdtString, {}, {}});
    list.push_back({"RowCount", frdtInteger, {}, {}});
    // The condition is an expression of the report: its editor checks it.
    list.push_back({"GroupCondition", frdtString | frdtHasEditor, {}, [](TfrDesigner& designer, TfrView& object) {
                         auto* band = dynamic_cast<TfrBandView*>(&object);
                         // A copy goes to the editor, so a cancelled or refused dialog leaves the
                         // condition as it was. Unlike the highlight, the result goes to this one
                         // band and not to the selection.
                         std::string text = band ? band->GroupCondition : std::string();
                         if (!band || !ExpressionEditor() ||
                             !ExpressionEditor()(designer.Report, text, false, "Условие группы " + band->Name))
                             return;
                         designer.BeforeChange();
                         band->GroupCondition = text;
                         designer.AfterChange();
                     }});
    list.push_back({"Child", frdtString, {}, {}});
    list.push_back({"Stretched", frdtBoolean, {}, {}});
    list.push_back({"KeepTogether", frdtBoolean, {}, {}});
    list.push_back({"NewPageAfter", frdtBoolean, {}, {}});
    list.push_back({"PrintOnFirstPage", frdtBoolean, {}, {}});
    list.push_back({"PrintOnLastPage", frdtBoolean, {}, {}});
    list.push_back({"OutlineText", frdtString, {}, {}});
}

// An object gets its page in TfrPage::Add; before that there is no report and callers have to
// expect null.
TfrReport* TfrView::Report() const { return Parent ? Parent->Report : nullptr; }

// ---- TfrMemoView

bool TfrMemoView::GetProperty(std::string_view name, Variant& value) const {
    // FONT returns the readable summary and HIGHLIGHT just the condition text. Neither can be
    // written by name; the inspector changes them through their own rows.
    const std::string n = qx::os::upperLatin(name);
    if (n == "FONTNAME") value = Variant(FontStyle.name);
    else if (n == "FONT") value = Variant(FontSummary(FontStyle));
    else if (n == "FONTSIZE") value = Variant(FontStyle.size);
    else if (n == "FONTBOLD") value = Variant(FontStyle.bold);
    else if (n == "FONTITALIC") value = Variant(FontStyle.italic);
    else if (n == "FONTUNDERLINE") value = Variant(FontStyle.underline);
    else if (n == "FONTCOLOR") value = Variant(static_cast<std::int64_t>(FontStyle.color));
    else if (n == "ALIGNMENT") value = Variant(static_cast<std::int64_t>(Alignment));
    else if (n == "WORDWRAP") value = Variant(WordWrap);
    else if (n == "HIDEZEROS") value = Variant(HideZeros);
    else if (n == "FORMAT" || n == "FORMATSTR") value = Variant(Format);
    else if (n == "HIGHLIGHT") value = Variant(Highlight.Condition);
    else return TfrView::GetProperty(name, value);
    return true;
}

bool TfrMemoView::SetProperty(std::string_view name, const Variant& value) {
    // ALIGNMENT is clamped before the cast, so 7 becomes Justify and -1 becomes Left instead of a
    // value outside the enum.
    const std::string n = qx::os::upperLatin(name);
    if (n == "FONTNAME") FontStyle.name = value.toString();
    else if (n == "FONTSIZE") FontStyle.size = value.toFloat();
    else if (n == "FONTBOLD") FontStyle.bold = value.toBool();
    else if (n == "FONTITALIC") FontStyle.italic = value.toBool();
    else if (n == "FONTUNDERLINE") FontStyle.underline = value.toBool();
    else if (n == "FONTCOLOR") FontStyle.color = static_cast<Color>(value.toInt());
    else if (n == "ALIGNMENT") Alignment = static_cast<HAlign>(std::clamp<std::int64_t>(value.toInt(), 0, 3));
    else if (n == "WORDWRAP") WordWrap = value.toBool();
    else if (n == "HIDEZEROS") HideZeros = value.toBool();
    else if (n == "FORMAT" || n == "FORMATSTR") Format = value.toString();
    else return TfrView::SetProperty(name, value);
    return true;
}

// The base part is written first, then what differs from the defaults in Load, such as 2 for line
// spacing and gap. Font name and size are written even when they equal the defaults.
void TfrMemoView::Save(pugi::xml_node& node) const {
    TfrView::Save(node);
    node.append_attribute("font") = FontStyle.name.c_str();
    node.append_attribute("size") = FontStyle.size;
    if (FontStyle.bold) node.append_attribute("bold") = true;
    if (FontStyle.italic) node.append_attribute("italic") = true;
    if (FontStyle.underline) node.append_attribute("underline") = true;
    if (FontStyle.color != kBlack) node.append_attribute("color") = colorText(FontStyle.color).c_str();
    if (Alignment != HAlign::Left) node.append_attribute("align") = halignText(Alignment);
    if (VAlignment != VAlign::Top) node.append_attribute("valign") = valignText(VAlignment);
    if (Vertical) node.append_attribute("vertical") = true;
    if (!WordWrap) node.append_attribute("wordWrap") = false;
    if (HideZeros) node.append_attribute("hideZeros") = true;
    if (!Format.empty()) node.append_attribute("format") = Format.c_str();
    if (LineSpacing != 2) node.append_attribute("lineSpacing") = LineSpacing;
    if (Gap != 2) node.append_attribute("gap") = Gap;
    // A highlight without a condition is not saved, whatever styles it holds.
    if (!Highlight.Condition.empty()) {
        pugi::xml_node h = node.append_child("Highlight");
        h.append_attribute("condition") = Highlight.Condition.c_str();
        if (Highlight.Bold) h.append_attribute("bold") = true;
        if (Highlight.Italic) h.append_attribute("italic") = true;
        if (Highlight.Underline) h.append_attribute("underline") = true;
        h.append_attribute("color") = colorText(Highlight.FontColor).c_str();
        if (Highlight.FillColor != kNoColor) h.append_attribute("fill") = colorText(Highlight.FillColor).c_str();
    }
}

void TfrMemoView::Load(const pugi::xml_node& node) {
    TfrView::Load(node);
    FontStyle.name = node.attribute("font").as_string("Arial");
    FontStyle.size = fileMeasure(node.attribute("size").as_double(10), 0, kMaxFontSize);
    FontStyle.bold = node.attribute("bold").as_bool();
    FontStyle.italic = node.attribute("italic").as_bool();
    FontStyle.underline = node.attribute("underline").as_bool();
    FontStyle.color = colorFrom(node.attribute("color").as_string(), kBlack);
    Alignment = halignFrom(node.attribute("align").as_string());
    VAlignment = valignFrom(node.attribute("valign").as_string());
    Vertical = node.attribute("vertical").as_bool();
    WordWrap = node.attribute("wordWrap").as_bool(true);
    HideZeros = node.attribute("hideZeros").as_bool();
    Format = node.attribute("format").as_string();
    LineSpacing = fileMeasure(node.attribute("lineSpacing").as_double(2), -kMaxPosition, kMaxPosition);
    Gap = fileMeasure(node.attribute("gap").as_double(2), -kMaxPosition, kMaxPosition);
    // Load may run on an object that already has a highlight. Without this reset the old one would
    // survive a node that has none.
    Highlight = {};
    if (pugi::xml_node h = node.child("Highlight")) {
        Highlight.Condition = h.attribute("condition").as_string();
        Highlight.Bold = h.attribute("bold").as_bool();
        Highlight.Italic = h.attribute("italic").as_bool();
        Highlight.Underline = h.attribute("underline").as_bool();
        Highlight.FontColor = colorFrom(h.attribute("color").as_string(), kBlack);
        Highlight.FillColor = colorFrom(h.attribute("fill").as_string(), kNoColor);
    }
}

// Replaces the styles instead of adding to them: a bold font under a highlight with Bold off comes
// out not bold. Font name and size stay, and the fill changes just when the highlight names a
// colour.
void TfrHighlight::ApplyTo(Font& font, Color& fill) const {
    font.bold = Bold;
    font.italic = Italic;
    font.underline = Underline;
    font.color = FontColor;
    if (FillColor != kNoColor) fill = FillColor;
}

// ---- pictures, shapes, bar codes


std::string TfrPictureView::PrintedPicture(const std::string& memoValue) const {
    // One non-empty memo line is enough for the memo's value to win, even if that value is empty;
    // the stored picture is then not used as a substitute.
    for (const std::string& line : Memo)
        if (!line.empty()) return memoValue;
    return Picture;
}

void TfrPictureView::Save(pugi::xml_node& node) const {
    TfrView::Save(node);
    if (!KeepAspect) node.append_attribute("keepAspect") = false;
    if (!Centered) node.append_attribute("centered") = false;
    // The picture is raw bytes, which XML text cannot hold directly, hence Base64.
    if (!Picture.empty()) node.append_child("Picture").text().set(qx::os::EncodeBase64(Picture).c_str());
}

void TfrPictureView::Load(const pugi::xml_node& node) {
    TfrView::Load(node);
    // Both flags are on unless the file says otherwise, matching what Save leaves out.
    KeepAspect = node.attribute("keepAspect").as_bool(true);
    Centered = node.attribute("centered").as_bool(true);
    Picture = qx::os::DecodeBase64Lenient(node.child("Picture").text().get());
}

void TfrShapeView::Save(pugi::xml_node& node) const {
    TfrView::Save(node);
    // Indexed by the enum's number, so the names must keep the order of ShapeKind. A new shape
    // needs an entry here and a branch in Load, or the index runs past the array.
    static const char* names[] = {"rectangle", "roundRectangle", "ellipse", "triangle"};
    node.append_attribute("shape") = names[static_cast<int>(Shape)];
}

void TfrShapeView::Load(const pugi::xml_node& node) {
    TfrView::Load(node);
    std::string_view s = node.attribute("shape").as_string();
    // Missing or unknown names fall back to a rectangle.
    Shape = s == "roundRectangle" ? ShapeKind::RoundRectangle
            : s == "ellipse"      ? ShapeKind::Ellipse
            : s == "triangle"     ? ShapeKind::Triangle
                                  : ShapeKind::Rectangle;
}

void TfrBarCodeView::Save(pugi::xml_node& node) const {
    TfrView::Save(node);
    // Same rule as for shapes: the order has to follow BarCodeKind, and Load needs a matching
    // branch for each name but EAN13, its fallback.
    static const char* names[] = {"EAN13", "EAN8", "Code128", "QR"};
    node.append_attribute("code") = names[static_cast<int>(Kind)];
    if (!ShowText) node.append_attribute("showText") = false;
}

void TfrBarCodeView::Load(const pugi::xml_node& node) {
    TfrView::Load(node);
    std::string_view s = node.attribute("code").as_string();
    Kind = s == "EAN8" ? BarCodeKind::EAN8 : s == "Code128" ? BarCodeKind::Code128 : s == "QR" ? BarCodeKind::QR
                                                                                                 : BarCodeKind::EAN13;
    ShowText = node.attribute("showText").as_bool(true);
}

// ---- TfrBandView

int TfrBandView::RowsCount() const {
    // The dataset field doubles as a fixed row count when it holds nothing but digits: " 12 "
    // gives 12, while "Goods" and "12a" give 0. More than nine digits also give 0, which keeps
    // stoi within an int.
    std::string_view s = DataSetName;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    return std::stoi(std::string(s));
}

bool TfrBandView::GetProperty(std::string_view name, Variant& value) const {
    // ROWCOUNT has no field of its own; it is worked out from the dataset name. BANDTYPE gives the
    // kind's name, not its number.
    const std::string n = qx::os::upperLatin(name);
    if (n == "DATASET") value = Variant(DataSetName);
    else if (n == "ROWCOUNT") value = Variant(static_cast<std::int64_t>(RowsCount()));
    else if (n == "GROUPCONDITION" || n == "CONDITION") value = Variant(GroupCondition);
    else if (n == "CHILD" || n == "CHILDBAND") value = Variant(ChildBand);
    else if (n == "KEEPTOGETHER") value = Variant(KeepTogether);
    else if (n == "NEWPAGEAFTER" || n == "FORCENEWPAGE") value = Variant(NewPageAfter);
    else if (n == "BANDTYPE") value = Variant(std::string(bandTypeName(Type)));
    else if (n == "OUTLINETEXT") value = Variant(OutlineText);
    else if (n == "PRINTONFIRSTPAGE") value = Variant(PrintOnFirstPage);
    else if (n == "PRINTONLASTPAGE") value = Variant(PrintOnLastPage);
    else return TfrView::GetProperty(name, value);
    return true;
}

bool TfrBandView::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = qx::os::upperLatin(name);
    if (n == "DATASET") DataSetName = value.toString();
    else if (n == "ROWCOUNT") {
        // A count takes the dataset's place; 0 gives the band back to no dataset.
        const std::int64_t rows = value.toInt();
        // The upper limit is the largest nine-digit number, the longest RowsCount reads back. A
        // refused value leaves the band unchanged.
        if (rows < 0 || rows > 999999999) return false;
        // Setting 5 stores "5" as the dataset name, and 0 then clears it. With a real name such as
        // "Goods" in place, 0 changes nothing.
        if (rows > 0) DataSetName = std::to_string(rows);
        else if (RowsCount() > 0) DataSetName.clear();
    } else if (n == "GROUPCONDITION" || n == "CONDITION") GroupCondition = value.toString();
    else if (n == "CHILD" || n == "CHILDBAND") ChildBand = value.toString();
    else if (n == "KEEPTOGETHER") KeepTogether = value.toBool();
    else if (n == "NEWPAGEAFTER" || n == "FORCENEWPAGE") NewPageAfter = value.toBool();
    else if (n == "OUTLINETEXT") OutlineText = value.toString();
    else if (n == "PRINTONFIRSTPAGE") PrintOnFirstPage = value.toBool();
    else if (n == "PRINTONLASTPAGE") PrintOnLastPage = value.toBool();
    else if (n == "BANDTYPE") {
        BandType t;
        // The inspector gives the kind's number, scripts its name.
        if (const std::int64_t* k = value.asInt()) {
            // The bound excludes None, though its name is still accepted as text.
            if (*k < 0 || *k >= static_cast<std::int64_t>(BandType::None)) return false;
            t = static_cast<BandType>(*k);
        } else if (!bandTypeFromName(value.toString(), t)) return false;
        // Assigned after both ways of reading have succeeded, so a bad number or name leaves the
        // old kind.
        Type = t;
    } else return TfrView::SetProperty(name, value);
    return true;
}

void TfrBandView::Save(pugi::xml_node& node) const {
    // The kind is stored by name, so renumbering BandType does not disturb saved reports.
    node.append_attribute("band") = std::string(bandTypeName(Type)).c_str();
    TfrView::Save(node);
    if (!DataSetName.empty()) node.append_attribute("dataset") = DataSetName.c_str();
    if (!GroupCondition.empty()) node.append_attribute("condition") = GroupCondition.c_str();
    if (!ChildBand.empty()) node.append_attribute("child") = ChildBand.c_str();
    if (KeepTogether) node.append_attribute("keepTogether") = true;
    if (NewPageAfter) node.append_attribute("newPageAfter") = true;
    if (!PrintOnFirstPage) node.append_attribute("onFirstPage") = false;
    if (!PrintOnLastPage) node.append_attribute("onLastPage") = false;
    if (!OutlineText.empty()) node.append_attribute("outline") = OutlineText.c_str();
}

void TfrBandView::Load(const pugi::xml_node& node) {
    TfrView::Load(node);
    // A failed lookup leaves Type alone, so None is set here; otherwise a reused band would keep
    // its former kind.
    if (!bandTypeFromName(node.attribute("band").as_string(), Type)) Type = BandType::None;
    DataSetName = node.attribute("dataset").as_string();
    GroupCondition = node.attribute("condition").as_string();
    ChildBand = node.attribute("child").as_string();
    KeepTogether = node.attribute("keepTogether").as_bool();
    NewPageAfter = node.attribute("newPageAfter").as_bool();
    // Both page flags default to true because Save writes them just when they are off.
    PrintOnFirstPage = node.attribute("onFirstPage").as_bool(true);
    PrintOnLastPage = node.attribute("onLastPage").as_bool(true);
    OutlineText = node.attribute("outline").as_string();
}

// ---- TfrPage

TfrView* TfrPage::Add(std::unique_ptr<TfrView> v) {
    // The page takes ownership, and the pointer must not be null. The returned pointer survives
    // reordering, since the list moves owners and not objects, and ends with Remove or the page.
    v->Parent = this;
    objects_.push_back(std::move(v));
    // Keeps a finished index current instead of rebuilding it. try_emplace leaves an existing
    // entry alone, so of two equal names the one added first is found.
    if (byNameBuilt_) byName_.try_emplace(qx::os::upperLatin(objects_.back()->Name), objects_.back().get());
    return objects_.back().get();
}

// Const because FindObject, itself const, has to drop a stale index.
void TfrPage::forgetNames() const {
    byName_.clear();
    byNameBuilt_ = false;
}

// Letter case is ignored. Names can change without the page knowing, so the index is a hint that
// gets checked, not the truth: a hit is compared with the object's present name, and a miss is
// followed by a scan of the list.
TfrView* TfrPage::FindObject(std::string_view name) const {
    const std::string n = qx::os::upperLatin(name);
    // Two rounds are enough: the second works on an index just built from the present names, so
    // its hit cannot be stale.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!byNameBuilt_) {
            byName_.reserve(objects_.size());
            for (const auto& o : objects_) byName_.try_emplace(qx::os::upperLatin(o->Name), o.get());
            byNameBuilt_ = true;
        }
        const auto it = byName_.find(n);
        if (it == byName_.end()) break;
        // After Memo1 is renamed to Total, the old key still leads to it. This comparison refuses
        // the hit and has the index rebuilt.
        if (qx::os::upperLatin(it->second->Name) == n) return it->second;
        // Renamed since the index was made.
        forgetNames();
    }
    // An object may have taken the name since the index was made.
    for (const auto& o : objects_)
        if (qx::os::upperLatin(o->Name) == n) {
            // Finding it by scan proves the index outdated, so it is dropped and the next lookup
            // builds a new one.
            forgetNames();
            return o.get();
        }
    return nullptr;
}

void TfrPage::Remove(TfrView* v) {
    // Erasing destroys the object, so the caller's pointer is dead afterwards. The index holds
    // plain pointers and has to go with it.
    std::erase_if(objects_, [v](const auto& o) { return o.get() == v; });
    forgetNames();
}

int TfrPage::IndexOf(const TfrView* v) const {
    // Gives the place in the page's list, or -1 for an object that is not on this page.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].get() == v) return static_cast<int>(i);
    return -1;
}

void TfrPage::Move(TfrView* v, int index) {
    // The order decides which of two equal names is found, so the index cannot outlive a move.
    forgetNames();
    const int from = IndexOf(v);
    if (from < 0 || objects_.empty()) return;
    // The index is the final place, counted after the object is taken out: moving A to 2 in A B C
    // D gives B C A D. Values outside the list go to the nearest end.
    index = std::clamp(index, 0, static_cast<int>(objects_.size()) - 1);
    // The owner is lifted out before its emptied slot is erased; erasing first would destroy the
    // object.
    std::unique_ptr<TfrView> taken = std::move(objects_[static_cast<size_t>(from)]);
    objects_.erase(objects_.begin() + from);
    objects_.insert(objects_.begin() + index, std::move(taken));
}

void TfrPage::Reorder(const std::vector<TfrView*>& order) {
    forgetNames();
    std::vector<std::unique_ptr<TfrView>> sorted;
    for (TfrView* v : order) {
        auto it = std::find_if(objects_.begin(), objects_.end(), [v](const auto& o) { return o.get() == v; });
        // Skips pointers not on this page, and also repeated ones, since an object leaves the old
        // list once it has been placed. For A B C the order C, A gives C A B.
        if (it == objects_.end()) continue;
        sorted.push_back(std::move(*it));
        objects_.erase(it);
    }
    // Objects the order does not name stay, after the others.
    for (auto& o : objects_) sorted.push_back(std::move(o));
    objects_ = std::move(sorted);
}

double TfrPage::ColumnWidth() const {
    // A width of 210 with margins of 10 and 10, two columns and a gap of 5 gives (210 - 20 - 5) /
    // 2 = 92.5. Fewer than one column counts as one, and margins wider than the page give 0
    // instead of a negative width.
    const int n = std::max(1, Columns);
    return std::max(0.0, (Width - MarginLeft - MarginRight - ColumnGap * (n - 1)) / n);
}

bool TfrPage::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = qx::os::upperLatin(name);
    if (n == "WIDTH") value = Variant(Width);
    else if (n == "HEIGHT") value = Variant(Height);
    else if (n == "LANDSCAPE" || n == "ORIENTATION") value = Variant(Landscape);
    else if (n == "CAPTION") value = Variant(Caption);
    else if (n == "VISIBLE") value = Variant(Visible);
    else if (n == "MODALRESULT") value = Variant(static_cast<std::int64_t>(ModalResult));
    else if (n == "COLUMNS") value = Variant(static_cast<std::int64_t>(Columns));
    else if (n == "COLUMNGAP") value = Variant(ColumnGap);
    else return TfrObject::GetProperty(name, value);
    return true;
}

bool TfrPage::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = qx::os::upperLatin(name);
    if (n == "WIDTH") Width = value.toFloat();
    else if (n == "HEIGHT") Height = value.toFloat();
    else if (n == "LANDSCAPE" || n == "ORIENTATION") {
        const bool on = value.toBool();
        // Sides are swapped just when the orientation really changes, so setting it twice does not
        // turn the page back. 210 x 297 becomes 297 x 210; a width or height set afterwards is
        // taken as given.
        if (on != Landscape) std::swap(Width, Height);
        Landscape = on;
    } else if (n == "CAPTION") Caption = value.toString();
    else if (n == "VISIBLE") Visible = value.toBool();
    else if (n == "MODALRESULT") ModalResult = static_cast<int>(value.toInt());
    else if (n == "COLUMNS") Columns = std::max<int>(1, static_cast<int>(value.toInt()));
    else if (n == "COLUMNGAP") ColumnGap = std::max(0.0, value.toFloat());
    else return TfrObject::SetProperty(name, value);
    return true;
}

// ---- registry

ObjectRegistry& ObjectRegistry::Instance() {
    // Built on first use, so code that registers classes during static initialisation finds the
    // built-in ones already in place.
    static ObjectRegistry r;
    return r;
}

ObjectRegistry::ObjectRegistry() {
    // Each name here should equal what the object's ClassName() returns, because ClassNames lists
    // the latter and Create looks up the former.
    Register("TfrMemoView", [] { return std::make_unique<TfrMemoView>(); });
    Register("TfrPictureView", [] { return std::make_unique<TfrPictureView>(); });
    Register("TfrLineView", [] { return std::make_unique<TfrLineView>(); });
    Register("TfrShapeView", [] { return std::make_unique<TfrShapeView>(); });
    Register("TfrBarCodeView", [] { return std::make_unique<TfrBarCodeView>(); });
    Register("TfrCheckBoxView", [] { return std::make_unique<TfrCheckBoxView>(); });
    Register("TfrRichView", [] { return std::make_unique<TfrRichView>(); });
    Register("TfrBandView", [] { return std::make_unique<TfrBandView>(); });
    Register("TfrLabelControl", [] { return std::make_unique<TfrLabelControl>(); });
    Register("TfrEditControl", [] { return std::make_unique<TfrEditControl>(); });
    Register("TfrButtonControl", [] { return std::make_unique<TfrButtonControl>(); });
    Register("TfrCheckBoxControl", [] { return std::make_unique<TfrCheckBoxControl>(); });
    Register("TfrComboBoxControl", [] { return std::make_unique<TfrComboBoxControl>(); });
    Register("TfrMemoControl", [] { return std::make_unique<TfrMemoControl>(); });
    Register("TfrRadioButtonControl", [] { return std::make_unique<TfrRadioButtonControl>(); });
    Register("TfrListBoxControl", [] { return std::make_unique<TfrListBoxControl>(); });
    Register("TfrDateEditControl", [] { return std::make_unique<TfrDateEditControl>(); });
}

void ObjectRegistry::Register(const std::string& className, Factory factory) {
    // Keys are in capitals, so lookups ignore letter case. Registering a known name replaces its
    // factory.
    factories_[qx::os::upperLatin(className)] = std::move(factory);
}

void ObjectRegistry::Unregister(const std::string& className) {
    const std::string key = qx::os::upperLatin(className);
    // Factory, design editor and add-in entry go together, so no callback of the class stays in
    // the registry. Built-in classes can be removed this way too.
    factories_.erase(key);
    designEditors_.erase(key);
    std::erase_if(addIns_, [&key](const TfrAddInObject& a) { return qx::os::upperLatin(a.ClassName) == key; });
}

void ObjectRegistry::RegisterAddIn(TfrAddInObject entry, Factory factory) {
    // For add-ins the first registration wins: a second one with the same class name is ignored
    // together with its factory, unlike a plain Register.
    if (entry.ClassName.empty() || FindAddIn(entry.ClassName)) return;
    Register(entry.ClassName, std::move(factory));
    addIns_.push_back(std::move(entry));
}

const TfrAddInObject* ObjectRegistry::FindAddIn(std::string_view className) const {
    const std::string key = qx::os::upperLatin(className);
    // The pointer leads into the registry's own list, so use it at once and do not keep it past an
    // Unregister of that class.
    for (const auto& a : addIns_)
        if (qx::os::upperLatin(a.ClassName) == key) return &a;
    return nullptr;
}

void ObjectRegistry::RegisterDesignEditor(const std::string& className, DesignEditorFn editor) {
    designEditors_[qx::os::upperLatin(className)] = std::move(editor);
}

const ObjectRegistry::DesignEditorFn& ObjectRegistry::DesignEditor(std::string_view className) const {
    // A shared empty function stands for no editor, which lets the result be a reference. Callers
    // have to test it before calling.
    static const DesignEditorFn none;
    auto it = designEditors_.find(qx::os::upperLatin(className));
    return it == designEditors_.end() ? none : it->second;
}

std::string TfrAddInObject::HintText() const { return frResourceText(Hint); }

// ---- designer tools

namespace {
std::vector<TfrTool>& toolTable() {
    // Created on first call, so tools may be registered from static initialisers in any order.
    static std::vector<TfrTool> tools;
    return tools;
}
} // namespace

void frRegisterTool(TfrTool tool) {
    // The caption identifies a tool. Registering the same one again replaces the entry in place,
    // so it keeps its position in the list.
    for (auto& t : toolTable())
        if (t.Caption == tool.Caption) {
            t = std::move(tool);
            return;
        }
    toolTable().push_back(std::move(tool));
}

void frUnRegisterTool(std::string_view caption) {
    // Captions are compared exactly, letter case included, and an unknown one changes nothing.
    std::erase_if(toolTable(), [caption](const TfrTool& t) { return t.Caption == caption; });
}

const std::vector<TfrTool>& frTools() { return toolTable(); }

std::string TfrTool::CaptionText() const { return frResourceText(Caption); }

// ---- the engine's strings

std::string frLoadStr(int id) {
    static const std::map<int, const char*> strings = {
        {53575, "Вставить выражение"},
        {55000, "ОК"},
        {55001, "Отмена"},
        {55270, "BCD"},
        {55271, "Boolean"},
        {55272, "Currency"},
        {55273, "Date"},
        {55274, "DateTime"},
        {55275, "Integer"},
        {55276, "Float"},
        {55277, "Smallint"},
        {55278, "String"},
        {55279, "Time"},
        {55280, "Word"},
        {55301, "параметры"},
        {55450, "Вставить элемент управления 'Label'"},
        {55451, "Вставить элемент управления 'Edit'"},
        {55452, "Вставить элемент управления 'Memo'"},
        {55453, "Вставить элемент управления 'Button'"},
        {55454, "Вставить элемент управления 'CheckBox'"},
        {55455, "Вставить элемент управления 'RadioButton'"},
        {55456, "Вставить элемент управления 'ListBox'"},
        {55457, "Вставить элемент управления 'ComboBox'"},
        {55458, "Вставить элемент управления 'DateEdit'"},
        {55471, "Вставить компонент 'Таблица'"},
        {55472, "Вставить компонент 'Запрос'"},
        {55473, "Вставить элемент управления 'DBLookupComboBox'"},
        {56110, "Параметры"},
        {56111, "&Тип данных"},
        {56112, "&Имя"},
        {56113, "Зна&чение:"},
        {56115, "&Назначить из master источника"},
        {59101, "Мастер 'Порядок перехода фокуса' может работать только \n в режиме диалоговой формы (ptDialog)."},
        {59102, "Отмена"},
        {59103, "Переместить компонент вверх на одну позицию"},
        {59104, "Переместить компонент вниз на одну позицию"},
        {59105, "&Объекты показаны в порядке перехода фокуса :"},
        {59106, "Порядок перехода фокуса"},
        {59107, "Редактировать порядок перехода фокуса"},
    };
    auto it = strings.find(id);
    // Empty text means there is no such string; frResourceText depends on this to fall back to its
    // input.
    return it == strings.end() ? std::string() : std::string(it->second);
}

std::string frResourceText(std::string_view text) {
    // Text of one to nine digits is taken as a string number, anything else as the text itself.
    // The length limit keeps stoi from overflowing.
    if (text.empty() || text.size() > 9) return std::string(text);
    for (char c : text)
        if (c < '0' || c > '9') return std::string(text);
    const std::string s = frLoadStr(std::stoi(std::string(text)));
    // "55001" gives "Отмена", while a number absent from the table, such as "12", comes back as
    // "12".
    return s.empty() ? std::string(text) : s;
}

// ---- designer

TfrDesigner::TfrDesigner(TfrReport& report) : Report(report) {
    // Design mode lasts as long as the designer. The destructor switches it off whatever it was
    // before, so two designers on one report would disturb each other.
    Report.DesignMode = true;
    // With no pages in the report there is nothing to select, and Selection checks for that case.
    if (Report.PageCount() > 0) Page = &Report.Page(0);
}

TfrDesigner::~TfrDesigner() { Report.DesignMode = false; }

void TfrDesigner::BeforeChange() {
    // Call this before touching any object, so that the handler still sees the old state.
    if (OnBeforeChange) OnBeforeChange();
}

void TfrDesigner::AfterChange() {
    // Set before the handler runs, so the handler already finds the design marked as modified.
    Modified = true;
    if (OnAfterChange) OnAfterChange();
}

std::function<void(TfrDesigner&, TfrView&)>& ObjectScriptEditor() {
    // This and the next three functions are slots the user interface fills by assignment. Until
    // then they are empty, and calling an empty std::function throws, so callers test first.
    static std::function<void(TfrDesigner&, TfrView&)> editor;
    return editor;
}

ExpressionEditorFn& ExpressionEditor() {
    static ExpressionEditorFn editor;
    return editor;
}

FrameEditorFn& FrameEditor() {
    static FrameEditorFn editor;
    return editor;
}

HighlightEditorFn& HighlightEditor() {
    static HighlightEditorFn editor;
    return editor;
}

std::uint32_t ScreenColorOf(Color c) {
    // Has to come first, since the byte swap would make some other colour out of the mark for no
    // colour. Dialogs show it as white.
    if (c == kNoColor) return qx::ui::color::White;
    // Swaps the lowest and third bytes and drops the top one: 0x112233 becomes 0x332211.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// The same swap undoes itself. White stays white on the way back, so accepting the dialog on an
// object without a colour gives it a white one.
Color ReportColorOf(std::uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

namespace {

// Sets what a dialog chose on every selected object that has the property,
// as one change of the designer.
void designApply(TfrDesigner& designer, TfrView& first, const std::vector<std::pair<std::string, Variant>>& values) {
    std::vector<TfrView*> targets = designer.Selection();
    // The object whose row was used is included even when it is not part of the selection.
    if (std::find(targets.begin(), targets.end(), &first) == targets.end()) targets.insert(targets.begin(), &first);
    designer.BeforeChange();
    for (TfrView* v : targets) {
        // Protected objects are skipped one by one; the rest of the selection still changes.
        if (v->Restrictions & frrfDontModify) continue;
        for (const auto& [name, value] : values) {
            Variant had;
            // Reading first tests whether the object has the property, so a font chosen for a
            // mixed selection passes by lines and shapes.
            if (v->GetProperty(name, had)) v->SetProperty(name, value);
        }
    }
    designer.AfterChange();
}

} // namespace

std::string FontSummary(const Font& font) {
    char size[32];
    // %g drops needless zeros: 10 prints as 10 and 8.5 as 8.5. A bold ten-point Arial reads
    // "Arial, 10, жирный", with the colour added when it is not black.
    std::snprintf(size, sizeof size, "%g", font.size);
    std::string text = font.name + ", " + size;
    if (font.bold) text += ", жирный";
    if (font.italic) text += ", курсив";
    if (font.underline) text += ", подчеркнутый";
    if (font.color != kBlack) text += ", " + colorText(font.color);
    return text;
}

std::string FrameSummary(const Frame& frame) {
    // Width and colour say nothing without sides, so they are left out.
    if (!frame.sides) return "нет";
    std::string text;
    for (auto [side, name] : {std::pair{FrameLeft, "слева"}, std::pair{FrameTop, "сверху"}, std::pair{FrameRight, "справа"},
                              std::pair{FrameBottom, "снизу"}})
        if (frame.sides & side) text += (text.empty() ? "" : ", ") + std::string(name);
    // Replaces the list of four names gathered above. Left and top with width 1 would read "слева,
    // сверху; 1; " and then the colour.
    if (frame.sides == FrameAll) text = "все";
    char width[32];
    std::snprintf(width, sizeof width, "%g", frame.width);
    return text + "; " + width + "; " + colorText(frame.color);
}

TfrPropertyInfo ColorPropertyRow(std::string name) {
    // Copied before the name is moved into the row, because the callback needs it later.
    const std::string property = name;
    return {std::move(name), frdtColor | frdtHasEditor, {}, [property](TfrDesigner& designer, TfrView& object) {
                Variant had;
                object.GetProperty(property, had);
                qx::ui::ColorDialogRequest request;
                request.title = property;
                // Report and screen colours differ in byte order, so the value is converted on the
                // way into the dialog and back on the way out.
                request.color = ScreenColorOf(static_cast<Color>(had.toInt()));
                if (!qx::ui::runColorDialog(request)) return;
                designApply(designer, object,
                            {{property, Variant(static_cast<std::int64_t>(ReportColorOf(request.color)))}});
            }};
}

TfrPropertyInfo FontPropertyRow() {
    return {"Font", frdtHasEditor, {}, [](TfrDesigner& designer, TfrView& object) {
                auto read = [&object](const char* name) {
                    Variant v;
                    object.GetProperty(name, v);
                    return v;
                };
                qx::ui::FontDialogRequest request;
                request.title = "Шрифт";
                request.font.name = read("FontName").toString();
                // The dialog takes whole sizes, so 8.5 is offered as 9, and accepting writes 9
                // back.
                request.font.size = static_cast<int>(std::lround(read("FontSize").toFloat()));
                request.font.bold = read("FontBold").toBool();
                request.font.italic = read("FontItalic").toBool();
                request.font.underline = read("FontUnderline").toBool();
                request.font.color = ScreenColorOf(static_cast<Color>(read("FontColor").toInt()));
                if (!qx::ui::runFontDialog(request)) return;
                const qx::ui::Font& f = request.font;
                // All six values are written, changed or not, so the whole selection ends up with
                // the same font.
                designApply(designer, object,
                            {{"FontName", Variant(f.name)},
                             {"FontSize", Variant(static_cast<double>(f.size))},
                             {"FontBold", Variant(f.bold)},
                             {"FontItalic", Variant(f.italic)},
                             {"FontUnderline", Variant(f.underline)},
                             {"FontColor", Variant(static_cast<std::int64_t>(ReportColorOf(f.color)))}});
            }};
}

TfrPropertyInfo FramePropertyRow() {
    return {"Frame", frdtHasEditor, {}, [](TfrDesigner& designer, TfrView& object) {
                // Edited as a copy, then split into the three named properties so that designApply
                // can spread it over the selection.
                Frame frame = object.FrameStyle;
                if (!FrameEditor() || !FrameEditor()(frame, "Рамка " + object.Name)) return;
                designApply(designer, object,
                            {{"FrameTyp", Variant(static_cast<std::int64_t>(frame.sides & FrameAll))},
                             {"FrameWidth", Variant(frame.width)},
                             {"FrameColor", Variant(static_cast<std::int64_t>(frame.color))}});
            }};
}

std::vector<TfrView*> TfrDesigner::Selection() const {
    std::vector<TfrView*> r;
    // Objects come in the page's order, not in the order they were selected.
    if (Page)
        for (const auto& o : Page->Objects())
            if (o->Selected) r.push_back(o.get());
    return r;
}

std::unique_ptr<TfrView> ObjectRegistry::Create(std::string_view className) const {
    auto it = factories_.find(qx::os::upperLatin(className));
    // An unknown class gives null, which the caller has to handle. The object belongs to the
    // caller and has no page yet.
    return it == factories_.end() ? nullptr : it->second();
}

bool ObjectRegistry::Known(std::string_view className) const { return factories_.count(qx::os::upperLatin(className)) > 0; }

std::vector<std::string> ObjectRegistry::ClassNames() const {
    std::vector<std::string> r;
    // The keys are in capitals, so an object is made from each factory just to ask for its proper
    // spelling. Factories must therefore return an object and be harmless to call at any time.
    for (const auto& [k, f] : factories_) r.push_back(f()->ClassName());
    return r;
}

} // namespace qx::report
