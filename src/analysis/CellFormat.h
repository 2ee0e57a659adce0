#pragma once

// The format of a spreadsheet cell that the grouped Excel export of reports
// writes: the cell's border record (background and border colours, line
// weight and style) and its font with word wrap and the text's turn. Both
// are kept in report templates as attributes of the object's node, one
// prefix per cell format ("Title.", "Group1." ...), so a template names
// only what differs from the defaults.
//
//   TCellBorder b; TxlFont f;
//   b.LineStyle = TBorderLineStyle::blDash; f.Orientation = 90;
//   SaveCellFormat(node, "Title.", b, f);  LoadCellFormat(node, "Title.", b, f);

#include <cstdint>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

// Colours are 0x00BBGGRR; this value means no colour at all.
inline constexpr std::uint32_t kCellNoColor = 0x1FFFFFFF;

enum class TBorderWeight { bwHairline = 0, bwMedium = 1, bwThick = 2, bwThin = 3 };

enum class TBorderLineStyle {
    blContinuous = 0,
    blDash = 1,
    blDashDot = 2,
    blDashDotDot = 3,
    blDot = 4,
    blDouble = 5,
    blSlantDashDot = 6,
    blLine = 7,
    blNone = 8
};

struct TCellBorder {
    std::uint32_t BackColor = kCellNoColor;
    std::uint32_t BorderColor = 0;  // black
    TBorderWeight Weight = TBorderWeight::bwThin;
    TBorderLineStyle LineStyle = TBorderLineStyle::blContinuous;
    friend bool operator==(const TCellBorder&, const TCellBorder&) = default;
};

// Style bits as the report engine keeps them: 1 italic, 2 bold, 4
// underline, 8 strike-out.
struct TxlFont {
    std::string Name = "Arial";
    int Size = 10;
    unsigned Style = 0;
    std::uint32_t Color = 0;
    bool WrapText = false;
    int Orientation = 0;  // degrees: 0 or 90
    friend bool operator==(const TxlFont&, const TxlFont&) = default;
};

// The names the style and weight go by in templates ("blDashDot",
// "bwThin"); an unknown name reads as the default.
std::string_view BorderLineStyleName(TBorderLineStyle style);
std::string_view BorderWeightName(TBorderWeight weight);
TBorderLineStyle BorderLineStyleFromName(std::string_view name);
TBorderWeight BorderWeightFromName(std::string_view name);

// Writes the values that differ from a new record's, each attribute named
// by the prefix and the field ("Title.LineStyle"); texts of any length.
void SaveCellFormat(pugi::xml_node& node, std::string_view prefix, const TCellBorder& border, const TxlFont& font);
// Reads them back; an attribute that is missing leaves the default.
void LoadCellFormat(const pugi::xml_node& node, std::string_view prefix, TCellBorder& border, TxlFont& font);
