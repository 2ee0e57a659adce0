/*
 * Adds a background pattern to the memo object and carries its settings between scripts,
 * templates, the designer and the prepared style. Pattern is the one state behind these paths:
 * SetProperty and Load fill it, GetProperty and Save read it, and AdjustStyle passes it on.
 * Whatever is not about the pattern goes to TfrMemoView, which is called first when saving,
 * loading and listing properties.
 */
#include "reports/objects/FillRectView.h"

#include <pugixml.hpp>

#include "platform/os/TextCase.h"

using namespace qx::report;

namespace qx::reports {

// The position of a name is its PatternStyle number. Save indexes this list by the style, Load
// casts the found index back and the designer offers the index as the value, so a name moved here
// would change the meaning of the numbers scripts use.
const std::vector<std::string>& FillStyleNames() {
    static const std::vector<std::string> names = {"fsDot",    "fsLineVertical", "fsLineHorizontal", "fsLineVH",
                                                   "fsSquare", "fsFrame",        "fsEllipse",        "fsDiagonalR",
                                                   "fsDiagonalL", "fsDiagonalRL"};
    return names;
}

TfrFillRectView::TfrFillRectView() {
    Pattern.style = PatternStyle::Dot;
    FrameStyle.sides = FrameAll;
}

bool TfrFillRectView::GetProperty(std::string_view name, Variant& value) const {
    // Names are compared in capitals, so scripts may write InColor or INCOLOR. A name not listed
    // here falls through to the memo's properties.
    const std::string n = qx::os::upperLatin(name);
    const auto number = [&value](std::int64_t v) {
        value = Variant(v);
        return true;
    };
    if (n == "INCOLOR") return number(Pattern.color);
    if (n == "INSIZE") return number(Pattern.size);
    if (n == "INTHICK") return number(Pattern.thick);
    if (n == "STEPX") return number(Pattern.stepX);
    if (n == "STEPY") return number(Pattern.stepY);
    if (n == "STARTX") return number(Pattern.startX);
    if (n == "STARTY") return number(Pattern.startY);
    // STYLE of the engine's views is the name of a style of a library; here it is the pattern.
    if (n == "STYLE") return number(static_cast<int>(Pattern.style));
    return TfrMemoView::GetProperty(name, value);
}

// Sizes, thickness and steps are held to a lower bound of 1, while the start offsets may be
// negative. A style number is checked before the cast: 4 selects fsSquare, and -1 gives
// PatternStyle::None.
bool TfrFillRectView::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = qx::os::upperLatin(name);
    const std::int64_t v = value.toInt();
    if (n == "INCOLOR") Pattern.color = static_cast<Color>(v);
    else if (n == "INSIZE") Pattern.size = PatternMeasure(v, 1);
    else if (n == "INTHICK") Pattern.thick = PatternMeasure(v, 1);
    else if (n == "STEPX") Pattern.stepX = PatternMeasure(v, 1);
    else if (n == "STEPY") Pattern.stepY = PatternMeasure(v, 1);
    else if (n == "STARTX") Pattern.startX = PatternMeasure(v, -1000000);
    else if (n == "STARTY") Pattern.startY = PatternMeasure(v, -1000000);
    else if (n == "STYLE") {
        // A number outside the styles draws no pattern.
        Pattern.style = v >= 0 && v < kPatternStyles ? static_cast<PatternStyle>(v) : PatternStyle::None;
    } else return TfrMemoView::SetProperty(name, value);
    return true;
}

void TfrFillRectView::Save(pugi::xml_node& node) const {
    TfrMemoView::Save(node);
    const int style = static_cast<int>(Pattern.style);
    // The style is written by name, not by number. None is negative and cannot index the list,
    // hence the test before the lookup.
    node.append_attribute("pattern") = style >= 0 ? FillStyleNames()[static_cast<size_t>(style)].c_str() : "";
    node.append_attribute("stepX") = Pattern.stepX;
    node.append_attribute("stepY") = Pattern.stepY;
    node.append_attribute("startX") = Pattern.startX;
    node.append_attribute("startY") = Pattern.startY;
    node.append_attribute("inColor") = Pattern.color;
    node.append_attribute("inSize") = Pattern.size;
    node.append_attribute("inThick") = Pattern.thick;
}

void TfrFillRectView::Load(const pugi::xml_node& node) {
    TfrMemoView::Load(node);
    // Two defaults apply here: a node without the attribute gets dots, as a new object does, while
    // an attribute that matches no known name ends as None.
    Pattern.style = PatternStyle::Dot;
    if (pugi::xml_attribute a = node.attribute("pattern")) {
        Pattern.style = PatternStyle::None;
        const std::string wanted = qx::os::upperLatin(a.as_string());
        for (size_t i = 0; i < FillStyleNames().size(); ++i)
            if (qx::os::upperLatin(FillStyleNames()[i]) == wanted) Pattern.style = static_cast<PatternStyle>(i);
    }
    // A node without these attributes gets steps of 10, a start of 1, size 5, thickness 1 and
    // black.
    Pattern.stepX = node.attribute("stepX").as_int(10);
    Pattern.stepY = node.attribute("stepY").as_int(10);
    Pattern.startX = node.attribute("startX").as_int(1);
    Pattern.startY = node.attribute("startY").as_int(1);
    Pattern.color = node.attribute("inColor").as_uint(kBlack);
    Pattern.size = node.attribute("inSize").as_int(5);
    Pattern.thick = node.attribute("inThick").as_int(1);
    // A step of 0 from a template would never end the drawing.
    KeepPatternDrawable(Pattern);
}

void TfrFillRectView::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrMemoView::DesignProperties(list);
    list.push_back({"InColor", frdtColor, {}, {}});
    for (const char* n : {"InSize", "InThick", "StepX", "StepY", "StartX", "StartY"}) list.push_back({n, frdtInteger, {}, {}});
    TfrPropertyInfo style{"Style", frdtEnum, {}, {}};
    // The index goes out as the value of the choice, so the designer hands SetProperty the number
    // it expects.
    for (size_t i = 0; i < FillStyleNames().size(); ++i) style.Choices.emplace_back(FillStyleNames()[i], static_cast<int>(i));
    list.push_back(std::move(style));
}

// The pattern leaves the object here; the class does no painting of its own.
void TfrFillRectView::AdjustStyle(PreparedStyle& style) const { style.pattern = Pattern; }

} // namespace qx::reports
