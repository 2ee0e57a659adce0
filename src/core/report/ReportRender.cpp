/*
 * Draws prepared pages with cairo and Pango and delivers them as PDF, PNG, SVG, JPEG or TIFF files
 * or as pixels in memory. Each output goes through DrawPage, which works in page pixels, while the
 * caller chooses the surface and the scale. JPEG and TIFF take their pixels from
 * RenderPageToPicture. A file is written through a ReplacingFile and committed as the last step,
 * after the drawing and writing have been checked; a failure raises ReportError instead. The text
 * measurer uses the same layout code as the drawing, so measured and drawn sizes agree.
 */
#include "core/report/ReportRender.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/report/BarCode.h"
#include "platform/image/Picture.h"
#include "platform/os/FileReplace.h"

#include <tiffio.h>

namespace qx::report {

namespace {

// Takes 0xRRGGBB: 0xFF8000 gives red 1.0, green about 0.5 and blue 0. Fills test for kNoColor
// before they come here.
void setColor(cairo_t* cr, Color c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

// The caller frees the description.
PangoFontDescription* fontOf(const Font& f) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, f.name.c_str());
    // Sizes are points; the context's unit is the 96-dpi pixel.
    pango_font_description_set_absolute_size(d, pointsToPixels(f.size) * PANGO_SCALE);
    pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// Builds the layout that both drawing and measuring use; the caller releases it with
// g_object_unref. The width matters only with word wrap on and a value above 0, otherwise lines
// break just at the line breaks in the text.
PangoLayout* layoutFor(cairo_t* cr, const std::string& text, const PreparedStyle& s, double width) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* d = fontOf(s.font);
    pango_layout_set_font_description(layout, d);
    // The layout keeps a copy of the description, so ours can go at once.
    pango_font_description_free(d);
    if (s.font.underline) {
        PangoAttrList* attrs = pango_attr_list_new();
        // A new attribute covers the whole text, and the list takes ownership of it, so only the
        // list is released.
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    if (s.wordWrap && width > 0) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        // Breaks between words where it can, and inside a word that is wider than the line by
        // itself.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_spacing(layout, static_cast<int>(s.lineSpacing * PANGO_SCALE));
    switch (s.align) {
    case HAlign::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case HAlign::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    case HAlign::Justify: pango_layout_set_justify(layout, TRUE); break;
    default: break;
    }
    return layout;
}

// Lays the text out inside the object less the gap on each side and clips it to the object's full
// rectangle. The clip can only be lifted by the restore at the end, so that must be reached once
// the save is done.
void drawText(cairo_t* cr, const PreparedObject& o, const PreparedStyle& s) {
    if (o.text.empty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, o.x, o.y, o.w, o.h);
    cairo_clip(cr);
    const double gap = s.gap;
    // Vertical text runs along the height, so width and height change places for the layout.
    const double boxW = (s.vertical ? o.h : o.w) - 2 * gap;
    const double boxH = (s.vertical ? o.w : o.h) - 2 * gap;
    PangoLayout* layout = layoutFor(cr, o.text, s, boxW);
    // Pango aligns lines within the layout's width. Text without word wrap got none from
    // layoutFor, so centred, right or justified text needs it set here.
    if (!s.wordWrap && s.align != HAlign::Left) pango_layout_set_width(layout, static_cast<int>(boxW * PANGO_SCALE));
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    // Free space above the text: with boxH 40 and text 16 high, Center gives 12 and Bottom 24.
    // Text higher than the box gives a negative value when centred, 50 in 40 gives -5, and the
    // clip then cuts both ends evenly.
    double dy = 0;
    if (s.valign == VAlign::Center) dy = (boxH - th) / 2;
    else if (s.valign == VAlign::Bottom) dy = boxH - th;
    setColor(cr, s.font.color);
    if (s.vertical) {
        // Turned text reads from bottom to top.
        cairo_translate(cr, o.x + gap + dy, o.y + o.h - gap);
        // After this quarter turn the layout's x runs up the page and its y runs to the right.
        // That is why dy was added to the horizontal shift, and why the start is the lower left
        // corner.
        cairo_rotate(cr, -M_PI / 2);
        cairo_move_to(cr, 0, 0);
    } else {
        cairo_move_to(cr, o.x + gap, o.y + gap + dy);
    }
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
}

// Draws only the sides whose bits are set in the mask. Lines are centred on the object's edge, so
// half their width falls outside it.
void drawFrame(cairo_t* cr, const PreparedObject& o, const PreparedStyle& s) {
    if (!s.frame.sides) return;
    setColor(cr, s.frame.color);
    cairo_set_line_width(cr, s.frame.width);
    // Sides are separate strokes without a join; square caps run half a line width past each end
    // and so fill the corners where two sides meet.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    const double l = o.x, t = o.y, r = o.x + o.w, b = o.y + o.h;
    if (s.frame.sides & FrameLeft) cairo_move_to(cr, l, t), cairo_line_to(cr, l, b);
    if (s.frame.sides & FrameTop) cairo_move_to(cr, l, t), cairo_line_to(cr, r, t);
    if (s.frame.sides & FrameRight) cairo_move_to(cr, r, t), cairo_line_to(cr, r, b);
    if (s.frame.sides & FrameBottom) cairo_move_to(cr, l, b), cairo_line_to(cr, r, b);
    cairo_stroke(cr);
}

// The picture's bytes in whatever format the program reads, as a cairo
// surface; nullptr when they decode to nothing.
cairo_surface_t* pictureSurface(const std::string& bytes) {
    qx::image::Picture pic;
    try {
        pic = qx::image::decodePicture(bytes);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (pic.width <= 0 || pic.height <= 0) return nullptr;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.width, pic.height);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return nullptr;
    }
    // Pixels are written behind cairo's back, so cairo must be told before, with this flush, and
    // after, with mark_dirty; otherwise it may use stale contents.
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < pic.height; ++y) {
        // Rows are found by cairo's stride, not by the width. Each pixel is one 32-bit value in
        // the machine's own byte order, so it is put together with shifts rather than byte by
        // byte.
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        const std::uint8_t* src = pic.pixel(0, y);
        for (int x = 0; x < pic.width; ++x, src += 4) {
            // Cairo keeps colours multiplied by their alpha.
            const unsigned a = src[3];
            // Adding 127 rounds to the nearest value: colour 100 at alpha 130 is 13000 / 255 =
            // 50.98 and gives 51, where plain division would give 50.
            const auto pm = [a](unsigned c) { return (c * a + 127) / 255; };
            row[x] = (std::uint32_t(a) << 24) | (pm(src[0]) << 16) | (pm(src[1]) << 8) | pm(src[2]);
        }
    }
    cairo_surface_mark_dirty(img);
    return img;
}

// Fits the picture into the object with its proportions kept and centres it. A picture index
// outside the list, or bytes that do not decode, draw nothing and raise no error.
void drawPicture(cairo_t* cr, const PreparedObject& o, const TfrPreparedReport& report) {
    if (o.picture < 0 || o.picture >= static_cast<int>(report.Pictures.size())) return;
    cairo_surface_t* img = pictureSurface(report.Pictures[o.picture]);
    if (!img) return;
    const double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
    // The smaller ratio wins, so both sides fit: 200x100 in a 100x100 object gives 0.5, a picture
    // of 100x50 with 25 free above and below. Small pictures are enlarged the same way.
    const double k = std::min<double>(o.w / iw, o.h / ih);
    cairo_save(cr);
    cairo_rectangle(cr, o.x, o.y, o.w, o.h);
    cairo_clip(cr);
    cairo_translate(cr, o.x + (o.w - iw * k) / 2, o.y + (o.h - ih * k) / 2);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(img);
}

// A pattern over the object's background: the points are StartX, StartX +
// StepX ... up to the width less StartX across, the same down. Drawn
// without smoothing, as whole pixels, clipped to the object.
void drawPattern(cairo_t* cr, const PreparedObject& o, const PreparedStyle& s) {
    // Works on a copy, so the report's own style is not changed. The loops below need steps above
    // 0: they would not end otherwise, and diagonalsL divides by the vertical step.
    FillPattern p = s.pattern;
    KeepPatternDrawable(p);
    // Size and position are rounded to whole units so that the pattern's lines fall on pixel edges
    // or centres.
    const long long W = std::llround(o.w), H = std::llround(o.h);
    if (W <= 0 || H <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, std::round(o.x), std::round(o.y));
    cairo_rectangle(cr, 0, 0, double(W), double(H));
    cairo_clip(cr);
    // The pattern replaces what lay behind the object.
    if (s.fill == kNoColor) cairo_set_source_rgb(cr, 1, 1, 1);
    else setColor(cr, s.fill);
    cairo_paint(cr);
    // Set after the background is painted and undone by the restore at the end, so smoothing is
    // off only for the pattern.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    setColor(cr, p.color);
    cairo_set_line_width(cr, p.thick);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // A pen line covers the pixels from its first point up to its last,
    // the last one left out; a line of odd width sits on pixel centres.
    const double half = (p.thick % 2) ? 0.5 : 0.0;
    // Shifts a straight line only across its direction, so its ends stay on whole units; slanted
    // lines shift both ways. It only adds to the path, and the caller strokes.
    const auto line = [&](double x1, double y1, double x2, double y2) {
        if (x1 == x2) cairo_move_to(cr, x1 + half, y1), cairo_line_to(cr, x2 + half, y2);
        else if (y1 == y2) cairo_move_to(cr, x1, y1 + half), cairo_line_to(cr, x2, y2 + half);
        else cairo_move_to(cr, x1 + half, y1 + half), cairo_line_to(cr, x2 + half, y2 + half);
    };
    const long long sx = p.startX, sy = p.startY, dx = p.stepX, dy = p.stepY;
    // Half the size in whole units, so an odd size loses one: 5 gives 2, and the figure is 4 wide.
    const long long c = p.size / 2;
    std::vector<long long> xs, ys;
    // With W = 100, a start of 10 and a step of 20 the points are 10, 30, 50, 70 and 90.
    for (long long x = sx; x <= W - sx; x += dx) xs.push_back(x);
    for (long long y = sy; y <= H - sy; y += dy) ys.push_back(y);
    // Lines rising to the right. The first loop starts them on the left edge, the second continues
    // along the bottom with the same slope. With start 0, steps of 10 and a 30x30 object they run
    // from (0,10), (0,20), (0,30) to the top, then from (10,30) to (40,0) and so on; what passes
    // the right edge is clipped.
    const auto diagonalsR = [&] {
        long long k = 1;
        for (; sy + k * dy <= H - sy; ++k) line(double(sx), double(sy + k * dy), double(sx + k * dx), double(sy));
        // The number of lines the first loop drew. It is also how many steps high the lines of the
        // second loop are; with 0 there is no room for a full step down and nothing more to draw.
        const long long K = k - 1;
        if (K == 0) return;
        const long long yL = sy + K * dy;
        for (long long j = 1; sx + j * dx <= W - sx; ++j) line(double(sx + j * dx), double(yL), double(sx + (K + j) * dx), double(sy));
    };
    // Lines falling to the right: first from the left edge down to yB, then from the top row
    // across. yB is the start plus the whole steps that fit, so with start 0, step 10 and H = 35
    // it is 30, and the left edge gives lines from 20, 10 and 0.
    const auto diagonalsL = [&] {
        const long long yB = ((H - sy) / dy) * dy + sy;
        long long k = 1;
        for (; yB - k * dy >= sy; ++k) line(double(sx), double(yB - k * dy), double(sx + k * dx), double(yB));
        const long long K = k - 1;
        for (long long j = 0; sx + j * dx <= W - sx; ++j) line(double(sx + j * dx), double(sy), double(sx + (K + j) * dx), double(yB));
    };
    switch (p.style) {
    case PatternStyle::Dot:
        // A dot is a line one unit long, as high as the pen is thick. All dots gather in one path
        // and are stroked together.
        for (long long y : ys)
            for (long long x : xs) line(double(x), double(y), double(x + 1), double(y));
        cairo_stroke(cr);
        break;
    case PatternStyle::LineVertical:
    case PatternStyle::LineHorizontal:
    case PatternStyle::LineVH:
        if (p.style != PatternStyle::LineHorizontal)
            for (long long x : xs) line(double(x), double(sy), double(x), double(H - sy));
        if (p.style != PatternStyle::LineVertical)
            for (long long y : ys) line(double(sx), double(y), double(W - sx), double(y));
        cairo_stroke(cr);
        break;
    case PatternStyle::Square:
    case PatternStyle::Frame:
        for (long long y : ys)
            for (long long x : xs) {
                if (p.style == PatternStyle::Square) {
                    cairo_rectangle(cr, double(x - c), double(y - c), double(2 * c), double(2 * c));
                } else {
                    line(double(x - c), double(y - c), double(x + c), double(y - c));
                    line(double(x + c), double(y - c), double(x + c), double(y + c));
                    line(double(x + c), double(y + c), double(x - c), double(y + c));
                    line(double(x - c), double(y + c), double(x - c), double(y - c));
                }
            }
        if (p.style == PatternStyle::Square) cairo_fill(cr);
        else cairo_stroke(cr);
        break;
    case PatternStyle::Ellipse:
        for (long long y : ys)
            for (long long x : xs) {
                // A scale of 0 would put the cairo context into an error state, and nothing after
                // it would be drawn.
                if (c <= 0) continue;
                cairo_save(cr);
                cairo_new_path(cr);
                cairo_translate(cr, double(x), double(y));
                cairo_scale(cr, double(c), double(c));
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                // The circle is built under the scale but stroked after this restore, so the pen
                // keeps an even width.
                cairo_restore(cr);
                // A diagonal cross hatch inside, then the outline.
                cairo_save(cr);
                // Limits the hatch to the circle. The clip belongs to the state saved just before
                // and ends with the second of the two restores below.
                cairo_clip_preserve(cr);
                cairo_save(cr);
                cairo_new_path(cr);
                cairo_set_line_width(cr, 1);
                // Going to 2 * c on each side covers the square around the circle up to its
                // corners. With c = 4 the offsets are -8, -4, 0, 4 and 8, and the outer two only
                // touch a corner.
                for (long long d = -2 * c; d <= 2 * c; d += 4) {
                    cairo_move_to(cr, double(x + d - c), double(y - c));
                    cairo_line_to(cr, double(x + d + c), double(y + c));
                    cairo_move_to(cr, double(x + d + c), double(y - c));
                    cairo_line_to(cr, double(x + d - c), double(y + c));
                }
                cairo_stroke(cr);
                cairo_restore(cr);
                cairo_restore(cr);
                // Save and restore do not cover the path, and the hatch has used up the circle, so
                // it is built again for the outline. By now the pattern's own line width is back
                // and the clip is gone, so the outline shows in full width.
                cairo_new_path(cr);
                cairo_save(cr);
                cairo_translate(cr, double(x), double(y));
                cairo_scale(cr, double(c), double(c));
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                cairo_stroke(cr);
            }
        break;
    case PatternStyle::DiagonalR:
        diagonalsR();
        cairo_stroke(cr);
        break;
    case PatternStyle::DiagonalL:
        diagonalsL();
        cairo_stroke(cr);
        break;
    case PatternStyle::DiagonalRL:
        diagonalsR();
        diagonalsL();
        cairo_stroke(cr);
        break;
    case PatternStyle::None: break;
    }
    cairo_restore(cr);
}

// Builds one path for the shape, then fills and strokes it. The outline is drawn whatever sides
// the frame names, which is why DrawPage leaves fill and frame of shapes to this function. An
// unknown kind is drawn as a rectangle.
void drawShape(cairo_t* cr, const PreparedObject& o, const PreparedStyle& s) {
    cairo_new_path(cr);
    switch (static_cast<ShapeKind>(o.subKind)) {
    case ShapeKind::Ellipse:
        cairo_save(cr);
        cairo_translate(cr, o.x + o.w / 2, o.y + o.h / 2);
        cairo_scale(cr, o.w / 2, o.h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // Restored before the stroke, or the pen would be stretched along with the ellipse.
        cairo_restore(cr);
        break;
    case ShapeKind::Triangle:
        cairo_move_to(cr, o.x + o.w / 2, o.y);
        cairo_line_to(cr, o.x + o.w, o.y + o.h);
        cairo_line_to(cr, o.x, o.y + o.h);
        cairo_close_path(cr);
        break;
    case ShapeKind::RoundRectangle: {
        // The corner radius is a sixth of the shorter side: 10 for a shape of 120x60. cairo_arc
        // joins each arc to the end of the last one with a straight line, and those lines are the
        // sides.
        const double r = std::min<double>(o.w, o.h) / 6;
        cairo_new_sub_path(cr);
        cairo_arc(cr, o.x + o.w - r, o.y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, o.x + o.w - r, o.y + o.h - r, r, 0, M_PI / 2);
        cairo_arc(cr, o.x + r, o.y + o.h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, o.x + r, o.y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        break;
    }
    default: cairo_rectangle(cr, o.x, o.y, o.w, o.h); break;
    }
    if (s.fill != kNoColor) {
        setColor(cr, s.fill);
        // The path has to survive the fill, as the outline below uses it too.
        cairo_fill_preserve(cr);
    }
    setColor(cr, s.frame.color);
    cairo_set_line_width(cr, s.frame.width);
    cairo_stroke(cr);
}

// Draws a QR matrix, or bars with the code as text beneath. Code that the encoders turn into
// nothing leaves the object blank without an error.
void drawBarCode(cairo_t* cr, const PreparedObject& o, const PreparedStyle& s) {
    const BarCodeKind kind = static_cast<BarCodeKind>(o.subKind);
    std::string code = o.text;
    while (!code.empty() && static_cast<unsigned char>(code.back()) <= ' ') code.pop_back();
    if (kind == BarCodeKind::QR) {
        const QrMatrix m = EncodeQr(code);
        if (m.size == 0) return;
        // Cells are square and start at the object's upper left corner: 21 cells in an object of
        // 105x150 are 5 wide, and the rest below stays free.
        const double cell = std::min(o.w, o.h) / m.size;
        setColor(cr, kBlack);
        for (int y = 0; y < m.size; ++y)
            for (int x = 0; x < m.size; ++x)
                if (m.dark(x, y)) cairo_rectangle(cr, o.x + x * cell, o.y + y * cell, cell, cell);
        // All cells are filled as one path.
        cairo_fill(cr);
        return;
    }
    const std::string bars = EncodeBars(kind, code);
    if (bars.empty()) return;
    // The text gets the font's height plus 2, but at most a quarter of the object, so the bars
    // keep at least three quarters.
    const double textH = std::min<double>(o.h / 4, pointsToPixels(s.font.size) + 2);
    const double barH = o.h - textH;
    // Each character of bars is one strip of equal width, dark for '1': 95 characters across 190
    // pixels are 2 pixels each. Adjoining '1's make a wide bar.
    const double module = o.w / bars.size();
    setColor(cr, kBlack);
    for (size_t i = 0; i < bars.size(); ++i)
        if (bars[i] == '1') cairo_rectangle(cr, o.x + i * module, o.y, module, barH);
    cairo_fill(cr);
    PreparedObject label = o;
    // drawText moves text down by the gap, so the label starts that much higher, and text set to
    // the top begins right under the bars.
    label.y = static_cast<float>(o.y + barH - s.gap);
    label.h = static_cast<float>(textH + s.gap);
    PreparedStyle ls = s;
    ls.align = HAlign::Center;
    ls.frame.sides = 0;
    label.text = code;
    drawText(cr, label, ls);
}

// Files are written beside their place and put there only when whole
// (qx::os::ReplacingFile), every write checked: a full disk fails the
// export and leaves the old file as it was.
std::string cannotWrite(const std::string& fileName, std::string_view reason = {}) {
    return "Не удалось записать файл \"" + fileName + "\"" + (reason.empty() ? "" : ": " + std::string(reason));
}

// A file that could not be opened is reported here, before a caller starts to draw into it.
std::unique_ptr<qx::os::ReplacingFile> replacing(const std::string& fileName) {
    auto file = std::make_unique<qx::os::ReplacingFile>(fileName);
    if (file->failed()) throw ReportError(cannotWrite(fileName, file->error()));
    return file;
}

// Raises ReportError in place of whatever the commit throws, with the file's own error text, so
// callers meet one kind of exception.
void commit(qx::os::ReplacingFile& file, const std::string& fileName) {
    try {
        file.commit();
    } catch (const std::exception&) {
        throw ReportError(cannotWrite(fileName, file.error()));
    }
}

// Called by cairo for each piece of output. The closure is a bare pointer, so the ReplacingFile
// must outlive the surface's last write. A failed write leaves the surface in an error state,
// which finishFile looks at.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    return static_cast<qx::os::ReplacingFile*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                             : CAIRO_STATUS_WRITE_ERROR;
}

// The outcome of a surface that wrote to a file: the file's own error first.
void finishFile(cairo_surface_t* surface, qx::os::ReplacingFile& file, const std::string& fileName) {
    // Finishing writes out what cairo still holds, through writeToFile, so the status and the
    // file's error are final only after this call.
    cairo_surface_finish(surface);
    const cairo_status_t st = cairo_surface_status(surface);
    // Destroyed before the checks, because they may throw. The commit comes after both, so a
    // broken file does not take the old one's place.
    cairo_surface_destroy(surface);
    if (file.failed()) throw ReportError(cannotWrite(fileName, file.error()));
    if (st != CAIRO_STATUS_SUCCESS) throw ReportError(cannotWrite(fileName, cairo_status_to_string(st)));
    commit(file, fileName);
}

// cairo's create functions return a surface in an error state rather than null, so the status is
// the thing to test.
cairo_status_t checkStatus(cairo_surface_t* surface, const std::string& fileName) {
    const cairo_status_t st = cairo_surface_status(surface);
    if (st != CAIRO_STATUS_SUCCESS)
        throw ReportError("Не удалось записать файл \"" + fileName + "\": " + cairo_status_to_string(st));
    return st;
}

} // namespace

void WriteWholeFile(const std::string& fileName, std::string_view data) {
    const auto file = replacing(fileName);
    file->write(data.data(), data.size());
    commit(*file, fileName);
}

// Nothing is returned for an empty name, a missing file or a folder; the error_code form keeps
// that test from throwing. An empty file gives an empty string instead.
std::optional<std::string> ReadWholeFile(const std::string& fileName) {
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) return std::nullopt;
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Draws in page pixels, so the caller sets the scale beforehand. Objects are painted in list order
// and later ones cover earlier ones. A page number out of range throws std::out_of_range. No paper
// colour is painted; the image outputs do that themselves.
void DrawPage(cairo_t* cr, const TfrPreparedReport& report, int page) {
    const PreparedPage& p = report.Pages.at(page);
    cairo_save(cr);
    for (const PreparedObject& o : p.objects) {
        const PreparedStyle& s = report.StyleOf(o);
        // The pattern paints its own background, so the plain fill is only for objects without
        // one.
        if (s.pattern.style != PatternStyle::None && o.kind != PreparedKind::Shape) {
            drawPattern(cr, o, s);
        } else if (o.kind != PreparedKind::Shape && s.fill != kNoColor) {
            setColor(cr, s.fill);
            cairo_rectangle(cr, o.x, o.y, o.w, o.h);
            cairo_fill(cr);
        }
        switch (o.kind) {
        case PreparedKind::Memo:
        case PreparedKind::RichText: drawText(cr, o, s); break;
        case PreparedKind::Picture: drawPicture(cr, o, report); break;
        case PreparedKind::Line:
            setColor(cr, s.frame.color);
            cairo_set_line_width(cr, s.frame.width);
            // A line is the diagonal of its rectangle: height 0 makes it horizontal and width 0
            // vertical.
            cairo_move_to(cr, o.x, o.y);
            cairo_line_to(cr, o.x + o.w, o.y + o.h);
            cairo_stroke(cr);
            break;
        case PreparedKind::Shape: drawShape(cr, o, s); break;
        case PreparedKind::BarCode: drawBarCode(cr, o, s); break;
        case PreparedKind::CheckBox: {
            // The box is a square 2 smaller than the shorter side, centred in the object: 20x14
            // gives a side of 12 at 4 from the left and 1 from the top.
            const double side = std::min(o.w, o.h) - 2;
            const double x = o.x + (o.w - side) / 2, y = o.y + (o.h - side) / 2;
            setColor(cr, kBlack);
            cairo_set_line_width(cr, 1);
            cairo_rectangle(cr, x, y, side, side);
            // The cross keeps 2 away from the box and is stroked together with it.
            if (o.checked) {
                cairo_move_to(cr, x + 2, y + 2);
                cairo_line_to(cr, x + side - 2, y + side - 2);
                cairo_move_to(cr, x + side - 2, y + 2);
                cairo_line_to(cr, x + 2, y + side - 2);
            }
            cairo_stroke(cr);
            break;
        }
        }
        // The frame comes last so that the content cannot cover it. Lines and shapes have already
        // used the frame's colour and width for themselves.
        if (o.kind != PreparedKind::Shape && o.kind != PreparedKind::Line) drawFrame(cr, o, s);
    }
    cairo_restore(cr);
}

// Draws pages first to last, both 0-based and included. A last that is negative or too large means
// the final page; first must be a page that exists unless the report is empty, in which case the
// file gets no drawn page.
void RenderToPdf(const TfrPreparedReport& report, const std::string& fileName, int first, int last) {
    if (last < 0 || last >= report.PageCount()) last = report.PageCount() - 1;
    first = std::max(first, 0);
    // At 96 pixels to the inch this is 0.75, so a page 800 wide measures 600 points.
    constexpr double k = 72.0 / kPixelsPerInch;  // PDF measures in points
    const double w0 = report.PageCount() ? report.Pages[first].width : 794, h0 = report.PageCount() ? report.Pages[first].height : 1123;
    const auto file = replacing(fileName);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(writeToFile, file.get(), w0 * k, h0 * k);
    checkStatus(surface, fileName);
    cairo_t* cr = cairo_create(surface);
    for (int i = first; i <= last; ++i) {
        const PreparedPage& p = report.Pages[i];
        // Pages may differ in size. cairo takes the new size only before anything is drawn on the
        // page.
        cairo_pdf_surface_set_size(surface, p.width * k, p.height * k);
        // The scale is set inside save and restore, or it would multiply from page to page.
        cairo_save(cr);
        cairo_scale(cr, k, k);
        DrawPage(cr, report, i);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    // The context goes before the surface is finished, as nothing may be drawn after that.
    cairo_destroy(cr);
    finishFile(surface, *file, fileName);
}

void RenderPageToPng(const TfrPreparedReport& report, int page, const std::string& fileName, double dpi) {
    const PreparedPage& p = report.Pages.at(page);
    const double k = dpi / kPixelsPerInch;
    // Rounded up, so a part of a pixel at the right or bottom edge still gets a whole one.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(p.width * k)),
                                                          static_cast<int>(std::ceil(p.height * k)));
    checkStatus(surface, fileName);
    cairo_t* cr = cairo_create(surface);
    // A new image of this format is black, so the paper is painted white first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, k, k);
    DrawPage(cr, report, page);
    cairo_destroy(cr);
    // Opened only after the page is drawn, so a page that fails to draw leaves the destination
    // alone.
    const auto file = replacing(fileName);
    const cairo_status_t st = cairo_surface_write_to_png_stream(surface, writeToFile, file.get());
    cairo_surface_destroy(surface);
    // The file's own error says more than cairo's general write error, so it is tested first.
    if (file->failed()) throw ReportError(cannotWrite(fileName, file->error()));
    if (st != CAIRO_STATUS_SUCCESS) throw ReportError(cannotWrite(fileName, cairo_status_to_string(st)));
    commit(*file, fileName);
}

void RenderPageToSvg(const TfrPreparedReport& report, int page, const std::string& fileName) {
    const PreparedPage& p = report.Pages.at(page);
    const auto file = replacing(fileName);
    // One SVG unit is one page pixel here, so no scale is set.
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(writeToFile, file.get(), p.width, p.height);
    checkStatus(surface, fileName);
    cairo_t* cr = cairo_create(surface);
    DrawPage(cr, report, page);
    cairo_destroy(cr);
    finishFile(surface, *file, fileName);
}

// Returns the page as opaque RGBA pixels. The scale is held between 0.01 and 20 and each side is
// at least 1 pixel, so even a tiny page gives an image that can be made.
qx::image::Picture RenderPageToPicture(const TfrPreparedReport& report, int page, double scale) {
    const PreparedPage& p = report.Pages.at(page);
    scale = std::clamp(scale, 0.01, 20.0);
    const int w = std::max(1, static_cast<int>(std::ceil(p.width * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(p.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    checkStatus(surface, "");
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    DrawPage(cr, report, page);
    cairo_destroy(cr);
    // Finishes pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    qx::image::Picture out;
    out.width = w;
    out.height = h;
    // Widened before multiplying, as the product of large sides may not fit into int.
    out.rgba.resize(std::size_t(w) * h * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        std::uint8_t* dst = out.pixel(0, y);
        for (int x = 0; x < w; ++x, dst += 4) {
            const std::uint32_t v = row[x];  // 0x00RRGGBB in the machine's order
            // The surface's top byte carries no alpha, so 255 is set rather than read.
            dst[0] = std::uint8_t(v >> 16), dst[1] = std::uint8_t(v >> 8), dst[2] = std::uint8_t(v), dst[3] = 255;
        }
    }
    cairo_surface_destroy(surface);
    out.format = qx::image::ImageFormat::Png;
    out.bitCount = 24;
    return out;
}

// Takes the pixels from RenderPageToPicture, so its limits on the scale hold here too. Encoding
// comes before the file is opened, and a page that fails to encode does not touch it.
void RenderPageToJpeg(const TfrPreparedReport& report, int page, const std::string& fileName, double dpi,
                      int quality) {
    const qx::image::Picture picture = RenderPageToPicture(report, page, dpi / kPixelsPerInch);
    const std::string bytes = qx::image::encodePicture(picture, qx::image::ImageFormat::Jpeg, std::clamp(quality, 1, 100));
    const auto file = replacing(fileName);
    file->write(bytes.data(), bytes.size());
    commit(*file, fileName);
}

namespace {

// libtiff's own messages would go to the terminal; the export says what failed itself.
void quietTiff(const char*, const char*, va_list) {}

} // namespace

// Writes the pages as directories of one TIFF, with first and last limited as in RenderToPdf.
// After the first failure ok stays false, which ends both loops; the file is then closed and the
// error raised.
void RenderToTiff(const TfrPreparedReport& report, const std::string& fileName, double dpi, int first, int last) {
    if (last < 0 || last >= report.PageCount()) last = report.PageCount() - 1;
    first = std::max(first, 0);
    // The handlers belong to the whole process and stay set after the export.
    TIFFSetErrorHandler(quietTiff);
    TIFFSetWarningHandler(quietTiff);
    const auto file = replacing(fileName);
    // libtiff goes back in the file to link its directories, so it opens the replacement's path
    // itself instead of writing through a stream.
    TIFF* tif = TIFFOpen(file->path().c_str(), "w");
    if (!tif) throw ReportError(cannotWrite(fileName));
    bool ok = true;
    for (int i = first; i <= last && ok; ++i) {
        const qx::image::Picture picture = RenderPageToPicture(report, i, dpi / kPixelsPerInch);
        // The tags are set again for each page, because writing a directory starts an empty one.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(picture.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(picture.height));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
        // The default strip size is worked out from the width and sample tags, so it has to come
        // after them.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // The number counts from 0 within the exported range: pages 2 to 4 are stored as 0, 1 and
        // 2 of 3.
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, std::uint16_t(i - first), std::uint16_t(last - first + 1));
        std::vector<std::uint8_t> row(std::size_t(picture.width) * 3);
        for (int y = 0; y < picture.height && ok; ++y) {
            const std::uint8_t* src = picture.pixel(0, y);
            for (int x = 0; x < picture.width; ++x)
                row[std::size_t(x) * 3] = src[x * 4], row[std::size_t(x) * 3 + 1] = src[x * 4 + 1],
                                 row[std::size_t(x) * 3 + 2] = src[x * 4 + 2];
            // Rows go in order from the top, as a compressed strip cannot be filled out of order.
            // The row holds three bytes a pixel, with alpha dropped to match the sample count.
            ok = TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) >= 0;
        }
        // Closes this page's directory; the next turn of the loop begins another.
        ok = ok && TIFFWriteDirectory(tif) != 0;
    }
    ok = ok && TIFFFlush(tif) != 0;
    // Closed on success and failure alike, and before the commit, so that everything libtiff holds
    // is in the file by then.
    TIFFClose(tif);
    if (!ok) throw ReportError(cannotWrite(fileName));
    commit(*file, fileName);
}

namespace {

// Measures text by laying it out exactly as drawText does, without drawing it. It owns two raw
// cairo objects, so a copy would release them twice; it is handed out through a shared_ptr.
class PangoMeasurer : public TextMeasurer {
public:
    PangoMeasurer() {
        // Pango needs a cairo context to lay text out. One pixel is enough, as nothing is painted.
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr_ = cairo_create(surface_);
    }
    ~PangoMeasurer() override {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    // Width in whole page pixels without wrapping; text with line breaks gives the width of its
    // longest line.
    double TextWidth(std::string_view text, const Font& font) const override {
        PreparedStyle s;
        s.font = font;
        s.wordWrap = false;
        PangoLayout* l = layoutFor(cr_, std::string(text), s, 0);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(l, &w, &h);
        g_object_unref(l);
        return w;
    }
    double LineHeight(const Font& font) const override {
        PreparedStyle s;
        s.font = font;
        s.lineSpacing = 0;
        // The capital and the letter with a tail are just sample text; one line's height comes
        // from the font.
        PangoLayout* l = layoutFor(cr_, "Ay", s, 0);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(l, &w, &h);
        g_object_unref(l);
        return h;
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

} // namespace

std::shared_ptr<TextMeasurer> MakePangoTextMeasurer() { return std::make_shared<PangoMeasurer>(); }

} // namespace qx::report
