#pragma once

// A prepared report: pages of positioned objects, ready to draw, print or
// export. Fonts and frame styles are kept once in tables of the report and
// objects refer to them by index, so a large report stays compact. Saved
// and loaded in the program's own XML format.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportTypes.h"

namespace qx::report {

enum class PreparedKind : std::uint8_t { Memo, Picture, Line, Shape, BarCode, CheckBox, RichText };

struct PreparedStyle {
    Font font;
    Frame frame;
    Color fill = kNoColor;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool vertical = false;
    bool wordWrap = true;
    double gap = 2;
    double lineSpacing = 2;
    // Drawn over the fill (a page-coloured one when the object has none).
    FillPattern pattern;
    friend bool operator==(const PreparedStyle&, const PreparedStyle&) = default;
};

struct PreparedObject {
    PreparedKind kind = PreparedKind::Memo;
    std::uint8_t subKind = 0;  // shape kind, bar code kind
    bool checked = false;      // check boxes
    std::uint32_t style = 0;   // index into the report's styles
    float x = 0, y = 0, w = 0, h = 0;
    std::string name;  // the design object's name (clicks, find)
    std::string text;  // lines joined with "\n"; the code of a bar code
    std::int32_t picture = -1;  // index into the report's pictures
    friend bool operator==(const PreparedObject&, const PreparedObject&) = default;
};

struct PreparedPage {
    double width = 0, height = 0;
    bool landscape = false;
    std::vector<PreparedObject> objects;
    friend bool operator==(const PreparedPage&, const PreparedPage&) = default;
};

// An entry of the outline: a heading of the report, where it begins.
struct OutlineEntry {
    int level = 0;  // 0 the outermost
    std::string text;
    int page = 0;   // 0-based
    float y = 0;
    friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

class TfrPreparedReport {
public:
    std::vector<PreparedPage> Pages;
    // The headings in the order they were printed.
    std::vector<OutlineEntry> Outline;
    std::vector<PreparedStyle> Styles;
    std::vector<std::string> Pictures;

    std::uint32_t StyleIndex(const PreparedStyle& s);
    const PreparedStyle& StyleOf(const PreparedObject& o) const { return Styles.at(o.style); }
    int PageCount() const { return static_cast<int>(Pages.size()); }
    void Clear();
    // Appends the pages of another prepared report `times` times.
    void Append(const TfrPreparedReport& other, int times = 1);
    // The text of a page, its objects' texts top to bottom, left to right, one a line.
    std::string PageText(int page) const;

    std::string SaveToString() const;
    // Raises ReportError naming `sourceName` when the text is not a prepared report of ours.
    void LoadFromString(std::string_view text, std::string_view sourceName = {});
    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);
    friend bool operator==(const TfrPreparedReport&, const TfrPreparedReport&) = default;
};

} // namespace qx::report
