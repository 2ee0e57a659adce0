/*
 * Draws the program's toolbar, button and message box pictures in code and encodes them as PNG
 * with zlib. The table in glyphs() pairs each name with a painter that works on a Canvas, and its
 * order decides the order of the image lists. LoadCommonBitmaps runs the painters, fills the lists
 * in the Store, writes the resulting indexes into the CommonImageIndex variables and registers the
 * single bitmaps as glyphs. The public list pointers only borrow from the Store, so they hold
 * between LoadCommonBitmaps and FreeCommonBitmaps and are null outside that time.
 */
#include "ui/base/csCommonBitmap.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// These four do not own their lists; the Store does. They must not be deleted by their users.
qx::ui::ImageList* CommonImages = nullptr;
qx::ui::ImageList* CommonImagesDisabled = nullptr;
qx::ui::ImageList* CommonImagesHot = nullptr;
qx::ui::ImageList* SmallImages = nullptr;

namespace {

// --- PNG --------------------------------------------------------------------

void put32(std::string& out, uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

// The length counts the data alone, while the checksum covers the type and the data. That is why
// both are joined in body first. The type must have exactly four characters.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// --- a small canvas ------------------------------------------------------------

struct Rgba {
    unsigned char r = 0, g = 0, b = 0, a = 255;
};

constexpr Rgba kBlack{30, 30, 30}, kGrey{110, 110, 110}, kWhite{255, 255, 255}, kBlue{40, 90, 190},
    kGreen{30, 140, 50}, kRed{200, 40, 40}, kYellow{230, 180, 40}, kPaper{250, 250, 240}, kDarkBlue{20, 50, 120};

// A picture of four bytes per pixel, row after row from the top, that starts fully transparent.
// All drawing ends in dot, which clips at the edges, so a painter may run over the border without
// harm. Later shapes cover earlier ones, which makes the order of calls part of each picture.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h * 4, 0) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Replaces the pixel, alpha included, and does not blend. Drawing with alpha 0 therefore
    // erases what was there, which the lifebuoy below uses for its hole.
    void dot(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        unsigned char* p = &px_[(size_t(y) * w_ + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    void fill(int x, int y, int w, int h, Rgba c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) dot(i, j, c);
    }
    // The border lies inside the given box: its last column is x + w - 1 and its last row y + h -
    // 1.
    void frame(int x, int y, int w, int h, Rgba c) {
        fill(x, y, w, 1, c);
        fill(x, y + h - 1, w, 1, c);
        fill(x, y, 1, h, c);
        fill(x + w - 1, y, 1, h, c);
    }
    void box(int x, int y, int w, int h, Rgba inside, Rgba border) {
        fill(x, y, w, h, inside);
        frame(x, y, w, h, border);
    }
    void line(int x0, int y0, int x1, int y1, Rgba c, int thick = 1) {
        // One step per pixel along the longer axis leaves no gaps: from (4, 14) to (14, 4) there
        // are 10 steps and 11 stamps.
        int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int s = 0; s <= steps; ++s) {
            // A line whose ends coincide has no steps; t is then 0, which avoids dividing by zero
            // and draws a single stamp.
            double t = steps ? double(s) / steps : 0;
            int x = int(std::lround(x0 + (x1 - x0) * t)), y = int(std::lround(y0 + (y1 - y0) * t));
            // The stamp is a square around the point. With thick 3 it covers x - 1 to x + 1; with
            // thick 2 it covers x - 1 and x, so even widths lean to the left and up.
            fill(x - thick / 2, y - thick / 2, thick, thick, c);
        }
    }
    // A filled triangle pointing left, right, up or down inside the box.
    void triangle(int x, int y, int w, int h, char dir, Rgba c) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // Each pixel is judged at its centre, scaled to 0..1 in both directions, so one
                // test fits boxes of any size. In a 14 x 8 box with 'd' the top row has v = 0.0625
                // and a limit of 0.469; the outermost centres lie 0.464 from the middle, so the
                // whole row is filled.
                double u = (i + 0.5) / w, v = (j + 0.5) / h;
                bool in = false;
                switch (dir) {
                case 'r': in = std::abs(v - 0.5) <= u / 2; break;
                case 'l': in = std::abs(v - 0.5) <= (1 - u) / 2; break;
                case 'd': in = std::abs(u - 0.5) <= (1 - v) / 2; break;
                case 'u': in = std::abs(u - 0.5) <= v / 2; break;
                }
                if (in) dot(x + i, y + j, c);
            }
    }
    void circle(int cx, int cy, double r, Rgba c, bool filled) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                double d = std::hypot(x - cx, y - cy);
                // The outline takes the pixels within 0.7 of the radius on both sides, a ring
                // about 1.4 wide: radius 4.5 covers distances from 3.8 to 5.2.
                if (filled ? d <= r : std::abs(d - r) <= 0.7) dot(x, y, c);
            }
    }
    // Copies another canvas in at (x, y).
    void paste(const Canvas& other, int x, int y) {
        for (int j = 0; j < other.h_; ++j)
            for (int i = 0; i < other.w_; ++i) {
                const unsigned char* p = &other.px_[(size_t(j) * other.w_ + i) * 4];
                // Fully transparent pixels are skipped, so what lies beneath them stays.
                if (p[3]) dot(x + i, y + j, {p[0], p[1], p[2], p[3]});
            }
    }
    // The same picture greyed out (disabled) or brightened (hot).
    Canvas greyed() const {
        Canvas c = *this;
        for (size_t i = 0; i < c.px_.size(); i += 4) {
            // Weights the channels by how bright they look to the eye, then squeezes the result
            // into the upper half, 128 to 255, for a pale picture. The red {200, 40, 40} gives 88
            // and ends as 172. Alpha is not touched, so the shape stays the same.
            int grey = (px_[i] * 30 + px_[i + 1] * 59 + px_[i + 2] * 11) / 100;
            unsigned char v = static_cast<unsigned char>(128 + grey / 2);
            c.px_[i] = c.px_[i + 1] = c.px_[i + 2] = v;
        }
        return c;
    }
    Canvas brightened() const {
        Canvas c = *this;
        // The sum is made in int and capped before the cast, so 250 becomes 255 and does not wrap
        // around to a dark value. Alpha, the fourth byte, is left out of the loop.
        for (size_t i = 0; i < c.px_.size(); i += 4)
            for (int k = 0; k < 3; ++k) c.px_[i + k] = static_cast<unsigned char>(std::min(255, px_[i + k] + 40));
        return c;
    }
    std::string png() const { return EncodePng(w_, h_, px_); }

private:
    int w_, h_;
    std::vector<unsigned char> px_;
};


// --- the pictures of the message boxes -----------------------------------------

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
double segmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Distance from (x, y) to the arc of the circle (cx, cy, r) from angle
// `from` to `to` (degrees, clockwise on screen: 0 right, 90 down).
double arcDistance(double x, double y, double cx, double cy, double r, double from, double to) {
    constexpr double pi = 3.14159265358979323846;
    // atan2 gives -180 to 180, so the angle is lifted by full turns until it is not below `from`.
    // For the arc 180 to 450 an angle of 0 becomes 360 and lies on the arc; 135 becomes 495, lies
    // past the end, and the nearer end point counts.
    double a = std::atan2(y - cy, x - cx) * 180 / pi;
    while (a < from) a += 360;
    if (a <= to) return std::abs(std::hypot(x - cx, y - cy) - r);
    auto end = [&](double deg) {
        return std::hypot(x - (cx + r * std::cos(deg * pi / 180)), y - (cy + r * std::sin(deg * pi / 180)));
    };
    return std::min(end(from), end(to));
}

// The colour of one point of a box picture: the plate (a disc, a triangle
// for the warning) with a darker rim and the sign on it; transparent outside.
std::optional<Rgba> boxIconPoint(BoxIcon kind, double x, double y) {
    const bool warning = kind == BoxIcon::Warning;
    const Rgba plate = warning ? Rgba{245, 195, 40} : kind == BoxIcon::Error ? Rgba{205, 40, 40} : Rgba{40, 100, 200};
    const Rgba rim = warning ? Rgba{150, 110, 10} : kind == BoxIcon::Error ? Rgba{130, 20, 20} : Rgba{20, 55, 130};
    const Rgba sign = warning ? kBlack : kWhite;
    // The plate: inside, and how far from its edge.
    double edge = 0;
    if (warning) {
        // Corners (16, 2), (30.5, 29), (1.5, 29): the distance to the nearest side, negative outside.
        const double left = segmentDistance(x, y, 16, 2, 1.5, 29), right = segmentDistance(x, y, 16, 2, 30.5, 29),
                     bottom = 29 - y;
        // The triangle widens evenly from no width at y = 2 to 14.5 on each side of x = 16 at y =
        // 29. This test is needed because the distances to the sides are positive on the outside
        // too.
        const bool inside = y <= 29 && std::abs(x - 16) <= (y - 2) * 14.5 / 27;
        edge = inside ? std::min({left, right, bottom}) : -1;
    } else {
        // The disc has radius 15 around (16, 16). The point (16, 1.5) is 14.5 from the centre, so
        // edge is 0.5 and it falls in the rim; (16, 0.5) gives -0.5 and is transparent.
        edge = 15 - std::hypot(x - 16, y - 16);
    }
    if (edge < 0) return std::nullopt;
    // Starts far away, so a kind without a case below would show a plate with no sign.
    double mark = 1e9;
    switch (kind) {
    case BoxIcon::Information:
        // Subtracting half the thickness from the distance to a point or a segment gives a round
        // dot or a stroke with round ends; the minimum joins the two shapes.
        mark = std::min(std::hypot(x - 16, y - 9) - 2.4, segmentDistance(x, y, 16, 14, 16, 24) - 2.1);
        break;
    case BoxIcon::Warning:
        mark = std::min(segmentDistance(x, y, 16, 11, 16, 20) - 2, std::hypot(x - 16, y - 25) - 2);
        break;
    case BoxIcon::Error:
        mark = std::min(segmentDistance(x, y, 10, 10, 22, 22), segmentDistance(x, y, 22, 10, 10, 22)) - 2.3;
        break;
    case BoxIcon::Question:
        // The hook runs from the left over the top and the right to the bottom of its circle, (16,
        // 17), exactly where the short stem begins.
        mark = std::min({arcDistance(x, y, 16, 12, 5, 180, 450) - 2, segmentDistance(x, y, 16, 17, 16, 20) - 2,
                         std::hypot(x - 16, y - 25) - 2});
        break;
    }
    if (mark <= 0) return sign;
    return edge < 1.2 ? rim : plate;
}

} // namespace

std::string BoxIconPicture(BoxIcon kind) {
    // Each pixel is the average of 4 x 4 points, so the round edges are smooth.
    constexpr int size = 32, samples = 4;
    // Starts as all zeros, so the pixels skipped below stay transparent.
    std::vector<unsigned char> px(size_t(size) * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < samples; ++j)
                for (int i = 0; i < samples; ++i)
                    if (auto c = boxIconPoint(kind, x + (i + 0.5) / samples, y + (j + 0.5) / samples)) {
                        r += c->r;
                        g += c->g;
                        b += c->b;
                        a += 255;
                    }
            // No point hit the plate. Leaving here also keeps the division by hits away from zero.
            if (a == 0) continue;
            const int hits = a / 255;
            unsigned char* p = &px[(size_t(y) * size + x) * 4];
            // The colour is averaged over the points that hit, the alpha over all 16. With 8 hits
            // the colour keeps its full strength and alpha is 2040 / 16 = 127, so the edge fades
            // without a dark fringe.
            p[0] = static_cast<unsigned char>(r / hits);
            p[1] = static_cast<unsigned char>(g / hits);
            p[2] = static_cast<unsigned char>(b / hits);
            p[3] = static_cast<unsigned char>(a / (samples * samples));
        }
    return EncodePng(size, size, px);
}

// Draws one of four 32 x 32 printer pictures. Kind 1 is grey with a red stroke across it, kind 2
// has a long printed sheet coming out, kind 3 shows a crossed sheet alone, and 0 is the plain
// printer. Any other number gives an empty string, so callers have to expect one.
std::string PrinterNotePicture(int Kind) {
    if (Kind < 0 || Kind > 3) return {};
    Canvas c(32, 32);
    const bool off = Kind == 1;
    const Rgba body = off ? kGrey : kDarkBlue;
    if (Kind == 3) {
        // A sheet crossed out: the paper has run out.
        c.box(8, 2, 16, 26, kPaper, kGrey);
        for (int y = 7; y < 24; y += 4) c.fill(11, y, 10, 1, kGrey);
        c.line(5, 5, 27, 27, kRed, 3);
        c.line(27, 5, 5, 27, kRed, 3);
        return c.png();
    }
    // The paper in the feed, the body, and the sheet that comes out.
    c.box(9, 3, 14, 9, kPaper, kGrey);
    // The body is painted after the feed paper and before the outgoing sheet, so it covers the
    // lower edge of the first and is covered by the second.
    c.box(3, 11, 26, 12, body, kBlack);
    c.fill(23, 14, 3, 2, off ? kBlack : kGreen);
    // The long sheet spans rows 20 to 30 and takes three text lines, at 23, 26 and 29; the short
    // one ends at row 24.
    c.box(9, 20, 14, Kind == 2 ? 11 : 5, kPaper, kGrey);
    if (Kind == 2)
        for (int y = 23; y < 30; y += 3) c.fill(11, y, 10, 1, kGrey);
    if (off) c.line(4, 28, 28, 4, kRed, 3);
    return c.png();
}

namespace {

void page(Canvas& c) {
    c.box(3, 1, 11, 15, kPaper, kGrey);
}
// The white disc goes first, the black ring over its edge and the handle last. The zoom glyphs
// then draw their signs on the white inside.
void lens(Canvas& c) {
    c.circle(7, 7, 4.5, kWhite, true);
    c.circle(7, 7, 4.5, kBlack, false);
    c.line(10, 10, 15, 15, kBlack, 2);
}
// The body is painted over the lower part of the tab, so the two read as one shape.
void folder(Canvas& c, bool open) {
    c.box(1, 4, 7, 3, kYellow, kGrey);
    c.box(1, 6, 15, 10, kYellow, kGrey);
    if (open) c.line(4, 9, 16, 9, kGrey);
}

using Draw = std::function<void(Canvas&)>;

// The glyphs of the common lists, in the order of their indexes.
const std::vector<std::pair<std::string, Draw>>& glyphs() {
    static const std::vector<std::pair<std::string, Draw>> list = {
        {"DBT_FIRST", [](Canvas& c) { c.fill(3, 4, 2, 10, kBlue); c.triangle(6, 4, 8, 10, 'l', kBlue); }},
        {"DBT_PRIOR", [](Canvas& c) { c.triangle(5, 4, 8, 10, 'l', kBlue); }},
        {"DBT_NEXT", [](Canvas& c) { c.triangle(5, 4, 8, 10, 'r', kBlue); }},
        {"DBT_LAST", [](Canvas& c) { c.triangle(4, 4, 8, 10, 'r', kBlue); c.fill(13, 4, 2, 10, kBlue); }},
        {"DBT_INSERT", [](Canvas& c) { c.fill(8, 3, 3, 12, kGreen); c.fill(3, 8, 12, 3, kGreen); }},
        {"DBT_COPY", [](Canvas& c) { c.box(2, 2, 9, 11, kPaper, kGrey); c.box(7, 6, 9, 11, kPaper, kBlue); }},
        {"DBT_DELETE", [](Canvas& c) { c.fill(3, 8, 12, 3, kRed); }},
        {"DBT_EDIT", [](Canvas& c) { c.line(4, 14, 14, 4, kYellow, 3); c.line(3, 15, 4, 14, kBlack, 2); }},
        {"DBT_POST", [](Canvas& c) { c.line(3, 9, 7, 13, kGreen, 3); c.line(7, 13, 15, 4, kGreen, 3); }},
        {"DBT_CANCEL", [](Canvas& c) { c.line(4, 4, 14, 14, kRed, 3); c.line(14, 4, 4, 14, kRed, 3); }},
        {"DBT_REFRESH", [](Canvas& c) { c.circle(9, 9, 5.5, kGreen, false); c.circle(9, 9, 4.8, kGreen, false);
                                        c.triangle(11, 1, 6, 6, 'r', kGreen); }},
        {"DBT_FILTER", [](Canvas& c) { c.triangle(2, 2, 14, 8, 'd', kBlue); c.fill(8, 9, 3, 7, kBlue); }},
        {"DBT_FILTEROFF", [](Canvas& c) { c.triangle(2, 2, 14, 8, 'd', kGrey); c.fill(8, 9, 3, 7, kGrey);
                                          c.line(3, 15, 15, 3, kRed, 2); }},
        {"DBT_PRINT", [](Canvas& c) { c.box(5, 2, 8, 6, kPaper, kGrey); c.box(2, 7, 14, 7, kGrey, kBlack);
                                      c.box(5, 12, 8, 5, kPaper, kGrey); }},
        {"DBT_PREVIEW", [](Canvas& c) { page(c); c.circle(9, 9, 3.5, kBlue, false); c.line(11, 11, 15, 15, kBlue, 2); }},
        {"DBT_FULLWINDOW", [](Canvas& c) { c.frame(2, 2, 14, 14, kBlue); c.fill(2, 2, 14, 3, kBlue); }},
        {"DBT_EXIT", [](Canvas& c) { c.box(3, 2, 8, 14, kYellow, kBlack); c.triangle(10, 5, 7, 8, 'r', kRed); }},
        {"DBT_DESIGN", [](Canvas& c) { c.line(2, 15, 15, 2, kBlue, 2); c.line(2, 15, 15, 15, kBlue, 2);
                                       c.line(15, 2, 15, 15, kBlue, 2); }},
        {"DBT_OPENFOLDER", [](Canvas& c) { folder(c, true); }},
        {"DBT_CLOSEDFOLDER", [](Canvas& c) { folder(c, false); }},
        {"DBT_EXPORTTOEXCELDATASOURCE", [](Canvas& c) { c.box(2, 2, 14, 14, kWhite, kGreen);
                                                       // Grid lines at 6, 10 and 14 in both directions.
                                                       for (int i = 6; i < 16; i += 4) { c.fill(2, i, 14, 1, kGreen); c.fill(i, 2, 1, 14, kGreen); } }},
        {"DBT_EXPORTTOEXCELDBGRID", [](Canvas& c) { c.box(2, 2, 14, 14, kWhite, kGreen); c.fill(2, 2, 14, 4, kGreen);
                                                   for (int i = 6; i < 16; i += 4) c.fill(i, 2, 1, 14, kGreen); }},
        {"DBT_NEXTPAGE", [](Canvas& c) { page(c); c.triangle(7, 5, 5, 8, 'r', kBlue); }},
        {"DBT_PRIORPAGE", [](Canvas& c) { page(c); c.triangle(6, 5, 5, 8, 'l', kBlue); }},
        {"DBT_SAVE", [](Canvas& c) { c.box(2, 2, 14, 14, kDarkBlue, kBlack); c.fill(5, 3, 8, 5, kWhite);
                                     c.fill(5, 11, 8, 5, kGrey); }},
        {"DBT_OPEN", [](Canvas& c) { folder(c, true); c.triangle(10, 0, 7, 6, 'u', kGreen); }},
        {"DBT_PASTE", [](Canvas& c) { c.box(2, 3, 11, 13, kYellow, kGrey); c.fill(5, 2, 5, 3, kGrey);
                                      c.box(8, 7, 8, 10, kPaper, kBlue); }},
        {"DBT_CUT", [](Canvas& c) { c.line(5, 2, 11, 11, kGrey, 2); c.line(13, 2, 7, 11, kGrey, 2);
                                    c.circle(5, 13, 2.5, kBlack, false); c.circle(13, 13, 2.5, kBlack, false); }},
        {"DBT_FUNCTION", [](Canvas& c) { c.line(12, 2, 8, 2, kBlue, 2); c.line(8, 2, 7, 16, kBlue, 2);
                                         c.line(4, 8, 12, 8, kBlue, 2); }},
        {"DBT_VARIABLES", [](Canvas& c) { c.line(4, 6, 13, 15, kBlue, 2); c.line(13, 6, 4, 15, kBlue, 2);
                                          c.fill(3, 2, 12, 2, kGrey); }},
        {"DBT_FIND", [](Canvas& c) { lens(c); }},
        {"DBT_REPLACE", [](Canvas& c) { c.fill(2, 5, 10, 2, kBlue); c.triangle(11, 2, 5, 8, 'r', kBlue);
                                        c.fill(6, 12, 10, 2, kRed); c.triangle(2, 9, 5, 8, 'l', kRed); }},
        {"PP_FORMATTER", [](Canvas& c) { for (int y = 3; y < 16; y += 3) c.fill(2 + (y % 2) * 3, y, 12 - (y % 2) * 3, 2, kBlack); }},
        {"DBT_CLEAR", [](Canvas& c) { c.line(4, 12, 11, 5, kRed, 5); c.line(3, 15, 15, 15, kGrey); }},
        {"DBT_WORDWRAP", [](Canvas& c) { c.fill(2, 3, 14, 2, kBlack); c.fill(2, 8, 10, 2, kBlack);
                                         c.line(15, 5, 15, 13, kBlue, 2); c.triangle(8, 10, 6, 6, 'l', kBlue); }},
        {"Scan", [](Canvas& c) { for (int x = 2; x < 16; x += 2) c.fill(x, 3, (x % 4) ? 1 : 2, 12, kBlack);
                                 // Painted last, so the red line runs over the bars.
                                 c.fill(1, 8, 16, 1, kRed); }},
        {"DBT_ZOOM_IN", [](Canvas& c) { lens(c); c.fill(5, 6, 5, 2, kBlack); c.fill(6, 5, 2, 5, kBlack); }},
        {"DBT_ZOOM_OUT", [](Canvas& c) { lens(c); c.fill(5, 6, 5, 2, kBlack); }},
        {"DBT_ZOOM_NONE", [](Canvas& c) { lens(c); c.fill(6, 5, 2, 5, kBlue); }},
        {"DBT_ZOOM", [](Canvas& c) { lens(c); c.circle(7, 7, 2, kBlue, true); }},
        {"DBT_RUN", [](Canvas& c) { c.triangle(4, 2, 11, 14, 'r', kGreen); }},
        {"DBT_COMPILE", [](Canvas& c) { c.circle(9, 9, 6, kGrey, true); c.circle(9, 9, 2.5, kWhite, true);
                                        // Four 2 x 2 teeth around the wheel: i = 0 to 3 gives (1,
                                        // 8), (8, 1), (15, 8) and (8, 15).
                                        for (int i = 0; i < 4; ++i) c.fill(i % 2 ? 8 : (i ? 15 : 1), i % 2 ? (i == 1 ? 1 : 15) : 8, 2, 2, kGrey); }},
        {"DBT_TREEEXPAND", [](Canvas& c) { c.box(3, 3, 12, 12, kWhite, kGrey); c.fill(5, 8, 8, 2, kBlack);
                                           c.fill(8, 5, 2, 8, kBlack); }},
        {"DBT_TREECOLLAPSE", [](Canvas& c) { c.box(3, 3, 12, 12, kWhite, kGrey); c.fill(5, 8, 8, 2, kBlack); }},
        {"DBT_CURSOR", [](Canvas& c) { c.triangle(4, 2, 9, 11, 'd', kBlack); c.line(8, 10, 11, 16, kBlack, 2); }},
        {"DBT_SELECTREGION", [](Canvas& c) { for (int i = 2; i < 16; i += 3) { c.fill(i, 2, 2, 1, kBlack); c.fill(i, 15, 2, 1, kBlack);
                                                                               // Dashes two pixels long, one every three pixels, on
                                                                               // all four sides.
                                                                               c.fill(2, i, 1, 2, kBlack); c.fill(15, i, 1, 2, kBlack); } }},
        {"DBT_TEXT", [](Canvas& c) { c.fill(3, 2, 12, 3, kBlack); c.fill(8, 2, 3, 14, kBlack); }},
        {"SIZEBYIMAGE", [](Canvas& c) { c.box(4, 4, 10, 10, kYellow, kGrey); c.line(1, 1, 4, 4, kBlue, 2);
                                        c.line(16, 16, 13, 13, kBlue, 2); }},
        {"DBT_SMARTCARD", [](Canvas& c) { c.box(1, 4, 16, 11, kBlue, kDarkBlue); c.box(3, 7, 5, 4, kYellow, kGrey); }},
    };
    return list;
}

// Owner of everything LoadCommonBitmaps makes. A filled `common` marks the whole set as loaded.
// The map holds PNG bytes by name, and std::less<> lets it be searched with a string_view without
// making a string.
struct Store {
    std::unique_ptr<qx::ui::ImageList> common, disabled, hot, small;
    std::map<std::string, std::string, std::less<>> bitmaps;
};

Store& store() {
    static Store s;
    return s;
}

// A two-state button glyph: the picture and its greyed copy side by side.
std::string buttonGlyph(const Draw& draw) {
    Canvas one(16, 16);
    draw(one);
    Canvas both(32, 16);
    both.paste(one, 0, 0);
    both.paste(one.greyed(), 16, 0);
    return both.png();
}

// A single picture without a greyed half; the 10 x 10 triangle leaves a margin of 3 pixels on each
// side.
std::string arrow(char dir) {
    Canvas c(16, 16);
    c.triangle(3, 3, 10, 10, dir, kBlack);
    return c.png();
}

// Toolbar pictures that are also wanted one by one: LoadCommonBitmaps keeps their 18 x 18 PNG in
// the bitmaps too, so CommonBitmap finds them. The names have to match those in glyphs() exactly.
const std::vector<std::string> kSingleCopies = {
    "DBT_COPY", "DBT_DELETE", "DBT_EDIT", "DBT_PRINT", "DBT_PREVIEW", "DBT_DESIGN", "DBT_SAVE",
    "DBT_OPEN", "DBT_PASTE", "DBT_CUT", "DBT_FUNCTION", "DBT_VARIABLES", "DBT_FIND", "DBT_REPLACE",
    "PP_FORMATTER", "DBT_CLEAR", "DBT_WORDWRAP", "DBT_TREEEXPAND", "DBT_SMARTCARD"};

// Ties a picture name to the address of its index variable, so that loading, freeing and ByName
// all work on the same variable. An unknown name gives null, which each caller checks.
int* indexVariable(std::string_view name) {
    using namespace CommonImageIndex;
    static const std::map<std::string, int*, std::less<>> vars = {
        {"DBT_FIRST", &DBT_FIRST}, {"DBT_PRIOR", &DBT_PRIOR}, {"DBT_NEXT", &DBT_NEXT}, {"DBT_LAST", &DBT_LAST},
        {"DBT_INSERT", &DBT_INSERT}, {"DBT_COPY", &DBT_COPY}, {"DBT_DELETE", &DBT_DELETE}, {"DBT_EDIT", &DBT_EDIT},
        {"DBT_POST", &DBT_POST}, {"DBT_CANCEL", &DBT_CANCEL}, {"DBT_REFRESH", &DBT_REFRESH},
        {"DBT_FILTER", &DBT_FILTER}, {"DBT_FILTEROFF", &DBT_FILTEROFF}, {"DBT_PRINT", &DBT_PRINT},
        {"DBT_PREVIEW", &DBT_PREVIEW}, {"DBT_FULLWINDOW", &DBT_FULLWINDOW}, {"DBT_EXIT", &DBT_EXIT},
        {"DBT_DESIGN", &DBT_DESIGN}, {"DBT_OPENFOLDER", &DBT_OPENFOLDER}, {"DBT_CLOSEDFOLDER", &DBT_CLOSEDFOLDER},
        {"DBT_EXPORTTOEXCELDATASOURCE", &DBT_EXPORTTOEXCELDATASOURCE},
        {"DBT_EXPORTTOEXCELDBGRID", &DBT_EXPORTTOEXCELDBGRID}, {"DBT_NEXTPAGE", &DBT_NEXTPAGE},
        {"DBT_PRIORPAGE", &DBT_PRIORPAGE}, {"DBT_SAVE", &DBT_SAVE}, {"DBT_OPEN", &DBT_OPEN},
        {"DBT_PASTE", &DBT_PASTE}, {"DBT_CUT", &DBT_CUT}, {"DBT_FUNCTION", &DBT_FUNCTION},
        {"DBT_VARIABLES", &DBT_VARIABLES}, {"DBT_FIND", &DBT_FIND}, {"DBT_REPLACE", &DBT_REPLACE},
        {"PP_FORMATTER", &PP_FORMATTER}, {"DBT_CLEAR", &DBT_CLEAR}, {"DBT_WORDWRAP", &DBT_WORDWRAP},
        {"Scan", &Scan}, {"DBT_ZOOM_IN", &DBT_ZOOM_IN}, {"DBT_ZOOM_OUT", &DBT_ZOOM_OUT},
        {"DBT_ZOOM_NONE", &DBT_ZOOM_NONE}, {"DBT_ZOOM", &DBT_ZOOM}, {"DBT_RUN", &DBT_RUN},
        {"DBT_COMPILE", &DBT_COMPILE}, {"DBT_TREEEXPAND", &DBT_TREEEXPAND},
        {"DBT_TREECOLLAPSE", &DBT_TREECOLLAPSE}, {"DBT_CURSOR", &DBT_CURSOR},
        {"DBT_SELECTREGION", &DBT_SELECTREGION}, {"DBT_TEXT", &DBT_TEXT}, {"SIZEBYIMAGE", &SIZEBYIMAGE},
        {"DBT_SMARTCARD", &DBT_SMARTCARD}};
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second;
}

} // namespace

// Expects width * height * 4 bytes in rgba, rows from the top. The result is a complete PNG in
// memory: signature, header, one compressed data chunk and the end mark.
std::string EncodePng(int width, int height, const std::vector<unsigned char>& rgba) {
    std::string raw;
    // Each row takes one byte more than its pixels, for the filter type PNG wants in front of it.
    // An 18 x 18 picture gives 18 * 73 = 1314 bytes, for which the loop below stops at 11 window
    // bits (2048).
    raw.reserve(size_t(height) * (width * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        raw.append(reinterpret_cast<const char*>(&rgba[size_t(y) * width * 4]), size_t(width) * 4);
    }
    // The pictures are a few hundred bytes, a few hundred of them made at
    // the start: a window as small as the picture keeps zlib from setting up
    // (and clearing) its full-sized tables for each.
    int windowBits = 9;
    while (windowBits < 15 && (size_t(1) << windowBits) < raw.size()) ++windowBits;
    z_stream z{};
    std::string packed;
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 4, Z_DEFAULT_STRATEGY) == Z_OK) {
        // Room for the worst case lets a single deflate call with Z_FINISH complete the stream.
        packed.resize(deflateBound(&z, uLong(raw.size())));
        z.next_in = reinterpret_cast<Bytef*>(raw.data());
        z.avail_in = uInt(raw.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = uInt(packed.size());
        const int rc = deflate(&z, Z_FINISH);
        // Anything but a finished stream is thrown away as a whole; the empty string then leads to
        // the second attempt below.
        packed.resize(rc == Z_STREAM_END ? z.total_out : 0);
        deflateEnd(&z);
    }
    // Falls back to zlib's one-call interface with its default window. packedSize goes in as the
    // room available and comes back as the size used, hence the second resize.
    if (packed.empty()) {
        uLongf packedSize = compressBound(uLong(raw.size()));
        packed.assign(packedSize, '\0');
        compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), Z_BEST_COMPRESSION);
        packed.resize(packedSize);
    }

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header += char(8);  // bits per channel
    header += char(6);  // RGBA
    // Compression method, filter method and no interlacing, all zero. They complete the 13 bytes
    // of the header.
    header += std::string(3, '\0');
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

// The names in the order of glyphs(), collected once and then shared by reference.
const std::vector<std::string>& CommonImageNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& g : glyphs()) n.push_back(g.first);
        return n;
    }();
    return names;
}

// Gives -1 for a name that has no variable, and also for every known name after FreeCommonBitmaps,
// which resets the variables to that value.
int CommonImageIndex::ByName(std::string_view resource) {
    int* v = indexVariable(resource);
    return v ? *v : -1;
}

void LoadCommonBitmaps() {
    Store& s = store();
    // A second call does nothing. FreeCommonBitmaps empties `common`, so loading again after it
    // works.
    if (s.common) return;
    s.small = std::make_unique<qx::ui::ImageList>(nullptr, 16, 14);
    s.common = std::make_unique<qx::ui::ImageList>(nullptr, 18, 18);
    s.disabled = std::make_unique<qx::ui::ImageList>(nullptr, 18, 18);
    s.hot = std::make_unique<qx::ui::ImageList>(nullptr, 18, 18);
    for (const auto& [name, draw] : glyphs()) {
        Canvas c(18, 18);
        draw(c);
        int index = s.common->add(name, c.png());
        if (int* v = indexVariable(name)) *v = index;
        if (std::find(kSingleCopies.begin(), kSingleCopies.end(), name) != kSingleCopies.end())
            s.bitmaps[name] = c.png();
        // The smart card comes as an enabled picture only.
        if (name == "DBT_SMARTCARD") continue;
        // The smart card is the last glyph, so leaving it out here does not shift the others, and
        // one index fits all three lists. A glyph placed after it would break that.
        s.disabled->add(name, c.greyed().png());
        s.hot->add(name, c.brightened().png());
    }
    s.bitmaps["PP_LEFT"] = arrow('l');
    s.bitmaps["PP_RIGHT"] = arrow('r');
    s.bitmaps["PP_UP"] = arrow('u');
    s.bitmaps["PP_DOWN"] = arrow('d');
    s.bitmaps["CSBBOK"] = buttonGlyph([](Canvas& c) { c.line(2, 8, 6, 12, kGreen, 3); c.line(6, 12, 13, 3, kGreen, 3); });
    s.bitmaps["CSBBCANCEL"] = buttonGlyph([](Canvas& c) { c.line(3, 3, 12, 12, kRed, 3); c.line(12, 3, 3, 12, kRed, 3); });
    s.bitmaps["CSBBALL"] = buttonGlyph([](Canvas& c) {
        c.line(1, 7, 4, 10, kGreen, 2); c.line(4, 10, 9, 3, kGreen, 2);
        c.line(6, 9, 9, 12, kGreen, 2); c.line(9, 12, 14, 5, kGreen, 2);
    });
    // The remote-help button of the information box: a lifebuoy.
    s.bitmaps["CSBBASSIST"] = buttonGlyph([](Canvas& c) {
        c.circle(8, 8, 7, kRed, true);
        // Transparent paint overwrites the red and so cuts the hole in the ring.
        c.circle(8, 8, 3, Rgba{0, 0, 0, 0}, true);
        // Three lines side by side make each white band 3 pixels wide: at the top, the bottom, the
        // left and the right of the ring.
        for (int k = -1; k <= 1; ++k) {
            c.line(8 + k, 1, 8 + k, 4, kWhite, 1);
            c.line(8 + k, 12, 8 + k, 15, kWhite, 1);
            c.line(1, 8 + k, 4, 8 + k, kWhite, 1);
            c.line(12, 8 + k, 15, 8 + k, kWhite, 1);
        }
    });
    s.bitmaps["CSBBCLOSE"] = buttonGlyph([](Canvas& c) { c.box(3, 1, 8, 14, kYellow, kBlack); c.fill(8, 8, 2, 2, kBlack); });
    // The OK and Cancel panels name their glyphs so.
    s.bitmaps["Ok"] = s.bitmaps["CSBBOK"];
    // Both names hold the same bytes as the CSBB entries, so those have to be made before.
    s.bitmaps["Cancel"] = s.bitmaps["CSBBCANCEL"];
    s.bitmaps["CSBBUP"] = buttonGlyph([](Canvas& c) { c.triangle(2, 3, 12, 10, 'u', kBlue); });
    s.bitmaps["CSBBDOWN"] = buttonGlyph([](Canvas& c) { c.triangle(2, 3, 12, 10, 'd', kBlue); });
    // The code panels: the list button, the several-codes list button and the clear buttons.
    s.bitmaps["CS_PANELCODE"] = buttonGlyph([](Canvas& c) {
        // Three rows, at y = 3, 7 and 11, each with a blue bullet and a black line.
        for (int y = 3; y < 14; y += 4) {
            c.fill(2, y, 2, 2, kBlue);
            c.fill(6, y, 8, 2, kBlack);
        }
    });
    s.bitmaps["CS_PANELFEWCODE"] = buttonGlyph([](Canvas& c) {
        for (int y = 3; y < 14; y += 4) {
            // A tiny green tick in place of the bullet: one step down, then up to the right.
            c.line(1, y + 1, 2, y + 2, kGreen, 1);
            c.line(2, y + 2, 4, y, kGreen, 1);
            c.fill(6, y, 8, 2, kBlack);
        }
    });
    s.bitmaps["CS_PANELCODECLEAR"] = buttonGlyph([](Canvas& c) { c.line(4, 4, 11, 11, kRed, 2); c.line(11, 4, 4, 11, kRed, 2); });
    s.bitmaps["ClearFilter"] = buttonGlyph([](Canvas& c) {
        c.triangle(1, 1, 10, 6, 'd', kBlue);
        c.fill(5, 7, 2, 6, kBlue);
        c.line(9, 9, 14, 14, kRed, 2);
        c.line(14, 9, 9, 14, kRed, 2);
    });

    // Drawn at 16 x 14, the size the small list was created with, unlike the 18 x 18 toolbar
    // pictures.
    Canvas folderPic(16, 14);
    folderPic.box(1, 2, 6, 3, kYellow, kGrey);
    folderPic.box(1, 4, 14, 9, kYellow, kGrey);
    SmallImages = s.small.get();
    SmallImages->add("BMP_openfolder", folderPic.png());
    Canvas doc(16, 14);
    doc.box(3, 0, 10, 14, kPaper, kGrey);
    doc.line(5, 11, 12, 4, kBlue, 2);
    SmallImages->add("BMP_editdoc", doc.png());

    CommonImages = s.common.get();
    CommonImagesDisabled = s.disabled.get();
    CommonImagesHot = s.hot.get();
    // Comes last because it registers what the map holds at this moment; a bitmap put in later
    // would not be registered.
    for (const auto& [name, bytes] : s.bitmaps) qx::ui::registerGlyph(name, bytes);
}

void FreeCommonBitmaps() {
    Store& s = store();
    // The public pointers are cleared before the lists go, so none of them is left pointing at a
    // freed list.
    CommonImages = CommonImagesDisabled = CommonImagesHot = SmallImages = nullptr;
    s.common.reset();
    s.disabled.reset();
    s.hot.reset();
    s.small.reset();
    s.bitmaps.clear();
    for (const auto& name : CommonImageNames())
        if (int* v = indexVariable(name)) *v = -1;
}

// A missing name gives a reference to one shared empty string, so the caller can test for empty. A
// found reference points into the Store and must not be kept past FreeCommonBitmaps.
const std::string& CommonBitmap(std::string_view name) {
    static const std::string none;
    auto& b = store().bitmaps;
    auto it = b.find(name);
    return it == b.end() ? none : it->second;
}
