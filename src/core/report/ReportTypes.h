#pragma once

// Plain types of the report engine: measures, fonts, frames, alignment and
// the kinds of bands. Positions are pixels at kPixelsPerInch; the second
// object layer shows them in millimetres.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::report {

inline constexpr double kPixelsPerInch = 96.0;
inline constexpr double kPixelsPerMm = kPixelsPerInch / 25.4;

inline double mmToPixels(double mm) { return mm * kPixelsPerMm; }
inline double pixelsToMm(double px) { return px / kPixelsPerMm; }

// Colours as 0xRRGGBB; kNoColor is "transparent" (no fill).
using Color = std::uint32_t;
inline constexpr Color kNoColor = 0xFFFFFFFFu;
inline constexpr Color kBlack = 0x000000u;

struct Font {
    std::string name = "Arial";
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Color color = kBlack;
    friend bool operator==(const Font&, const Font&) = default;
};

// Frame sides as bits.
enum FrameSide : unsigned { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct Frame {
    unsigned sides = 0;
    double width = 1;
    Color color = kBlack;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// A regular pattern drawn over an object's background in a colour of its
// own: at points StepX apart across and StepY apart down, StartX and StartY
// in from the edges, a dot, a line, a square (Size wide), a square's
// outline, an ellipse or a diagonal, lines Thick wide.
enum class PatternStyle : std::int8_t {
    None = -1,
    Dot,
    LineVertical,
    LineHorizontal,
    LineVH,
    Square,
    Frame,
    Ellipse,
    DiagonalR,
    DiagonalL,
    DiagonalRL,
};
inline constexpr int kPatternStyles = 10;

struct FillPattern {
    PatternStyle style = PatternStyle::None;
    int stepX = 10, stepY = 10;
    int startX = 1, startY = 1;
    Color color = kBlack;
    int size = 5;
    int thick = 1;
    friend bool operator==(const FillPattern&, const FillPattern&) = default;
};

// Pattern measures as a template, a prepared report or a script gives them:
// steps, size and thickness below 1 become 1 (a step of 0 would never end the
// drawing), and every measure stays where whole-pixel drawing can take it.
inline int PatternMeasure(long long v, long long lo) { return static_cast<int>(std::clamp<long long>(v, lo, 1000000)); }
inline void KeepPatternDrawable(FillPattern& p) {
    p.stepX = PatternMeasure(p.stepX, 1);
    p.stepY = PatternMeasure(p.stepY, 1);
    p.startX = PatternMeasure(p.startX, -1000000);
    p.startY = PatternMeasure(p.startY, -1000000);
    p.size = PatternMeasure(p.size, 1);
    p.thick = PatternMeasure(p.thick, 1);
}

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

// The band set. Headers and footers of the data bands come in three levels
// (master, detail, subdetail); group bands carry a condition; a child band
// prints right after the band that names it.
enum class BandType {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    ColumnFooter,
    MasterHeader,
    MasterData,
    MasterFooter,
    DetailHeader,
    DetailData,
    DetailFooter,
    SubdetailHeader,
    SubdetailData,
    SubdetailFooter,
    GroupHeader,
    GroupFooter,
    Child,
    Overlay,
    None,
};

std::string_view bandTypeName(BandType t);
// False when the text names no band type.
bool bandTypeFromName(std::string_view name, BandType& out);

// Measures read from a file are kept where drawing can take them: a page or
// an object of 1e308 or infinity would overflow the whole-pixel arithmetic
// of rendering. Not a number counts as 0.
inline constexpr double kMaxPageSize = 30000;    // pixels, about 8 m
inline constexpr double kMaxPosition = 1000000;  // pixels, objects and margins
inline constexpr double kMaxFontSize = 1000;     // points
inline double fileMeasure(double v, double lo, double hi) { return std::isnan(v) ? std::clamp(0.0, lo, hi) : std::clamp(v, lo, hi); }

// Points to pixels (fonts).
inline double pointsToPixels(double pt) { return pt * kPixelsPerInch / 72.0; }

} // namespace qx::report
