/*
 * Turns a cell's border and font into attributes of an XML node and back again. Saving compares
 * every field with a default-constructed record and writes just those that differ; loading starts
 * from the same defaults and overlays the attributes it finds. The two directions therefore depend
 * on the same field names and on the defaults in the header: changing a default also changes what
 * an already saved node reads as. Weight and line style travel as names, through two tables
 * indexed by the enum value.
 */
#include "analysis/CellFormat.h"

#include <array>
#include <pugixml.hpp>

namespace {

// Position i holds the name of enum value i, so the order must follow TBorderLineStyle: blDot = 4
// is the fifth entry and blNone = 8 the last.
constexpr std::array<std::string_view, 9> kCellLineStyleNames = {
    "blContinuous", "blDash", "blDashDot", "blDashDotDot", "blDot", "blDouble", "blSlantDashDot", "blLine", "blNone"};
// In the order of TBorderWeight as well; index 3, bwThin, doubles as the fallback in
// BorderWeightName.
constexpr std::array<std::string_view, 4> kCellWeightNames = {"bwHairline", "bwMedium", "bwThick", "bwThin"};

std::string cellAttrName(std::string_view prefix, const char* field) { return std::string(prefix) + field; }

// Appends without looking for an attribute of that name, so the node should not yet hold
// attributes under this prefix.
void putCellAttr(pugi::xml_node& node, std::string_view prefix, const char* field, const std::string& value) {
    node.append_attribute(cellAttrName(prefix, field).c_str()) = value.c_str();
}

pugi::xml_attribute cellAttr(const pugi::xml_node& node, std::string_view prefix, const char* field) {
    return node.attribute(cellAttrName(prefix, field).c_str());
}

} // namespace

// A value outside the table, such as a cast from a bad number, gives entry 0, which is also the
// default style of TCellBorder.
std::string_view BorderLineStyleName(TBorderLineStyle style) {
    const auto i = static_cast<size_t>(style);
    return i < kCellLineStyleNames.size() ? kCellLineStyleNames[i] : kCellLineStyleNames[0];
}

std::string_view BorderWeightName(TBorderWeight weight) {
    const auto i = static_cast<size_t>(weight);
    return i < kCellWeightNames.size() ? kCellWeightNames[i] : kCellWeightNames[3];
}

// The match is exact and case-sensitive. An empty or unknown name takes the default from a fresh
// TCellBorder, so it follows the header if that changes.
TBorderLineStyle BorderLineStyleFromName(std::string_view name) {
    for (size_t i = 0; i < kCellLineStyleNames.size(); ++i)
        if (kCellLineStyleNames[i] == name) return static_cast<TBorderLineStyle>(i);
    return TCellBorder{}.LineStyle;
}

TBorderWeight BorderWeightFromName(std::string_view name) {
    for (size_t i = 0; i < kCellWeightNames.size(); ++i)
        if (kCellWeightNames[i] == name) return static_cast<TBorderWeight>(i);
    return TCellBorder{}.Weight;
}

// With prefix "Title." and only Orientation changed to 90, the node gets the single attribute
// Title.Orientation="90"; a format equal to the defaults adds nothing.
void SaveCellFormat(pugi::xml_node& node, std::string_view prefix, const TCellBorder& border, const TxlFont& font) {
    const TCellBorder b0;
    const TxlFont f0;
    if (border.BackColor != b0.BackColor) putCellAttr(node, prefix, "BackColor", std::to_string(border.BackColor));
    if (border.BorderColor != b0.BorderColor)
        putCellAttr(node, prefix, "BorderColor", std::to_string(border.BorderColor));
    if (border.Weight != b0.Weight) putCellAttr(node, prefix, "Weight", std::string(BorderWeightName(border.Weight)));
    if (border.LineStyle != b0.LineStyle)
        putCellAttr(node, prefix, "LineStyle", std::string(BorderLineStyleName(border.LineStyle)));
    if (font.Name != f0.Name) putCellAttr(node, prefix, "FontName", font.Name);
    if (font.Size != f0.Size) putCellAttr(node, prefix, "FontSize", std::to_string(font.Size));
    if (font.Style != f0.Style) putCellAttr(node, prefix, "FontStyle", std::to_string(font.Style));
    if (font.Color != f0.Color) putCellAttr(node, prefix, "FontColor", std::to_string(font.Color));
    if (font.WrapText != f0.WrapText) putCellAttr(node, prefix, "WrapText", font.WrapText ? "1" : "0");
    if (font.Orientation != f0.Orientation) putCellAttr(node, prefix, "Orientation", std::to_string(font.Orientation));
}

void LoadCellFormat(const pugi::xml_node& node, std::string_view prefix, TCellBorder& border, TxlFont& font) {
    // Both records are reset first, so nothing the caller had in them survives where an attribute
    // is missing.
    border = TCellBorder{};
    font = TxlFont{};
    if (auto a = cellAttr(node, prefix, "BackColor")) border.BackColor = a.as_uint(border.BackColor);
    if (auto a = cellAttr(node, prefix, "BorderColor")) border.BorderColor = a.as_uint(border.BorderColor);
    if (auto a = cellAttr(node, prefix, "Weight")) border.Weight = BorderWeightFromName(a.as_string());
    if (auto a = cellAttr(node, prefix, "LineStyle")) border.LineStyle = BorderLineStyleFromName(a.as_string());
    if (auto a = cellAttr(node, prefix, "FontName")) font.Name = a.as_string();
    if (auto a = cellAttr(node, prefix, "FontSize")) font.Size = a.as_int(font.Size);
    // Only the four known style bits are kept: 18 (16 + 2) reads as 2, bold.
    if (auto a = cellAttr(node, prefix, "FontStyle")) font.Style = a.as_uint(font.Style) & 15u;
    if (auto a = cellAttr(node, prefix, "FontColor")) font.Color = a.as_uint(font.Color);
    if (auto a = cellAttr(node, prefix, "WrapText")) font.WrapText = a.as_bool();
    // Text is either level or turned up; another angle read is level.
    if (auto a = cellAttr(node, prefix, "Orientation")) font.Orientation = a.as_int() == 90 ? 90 : 0;
}
