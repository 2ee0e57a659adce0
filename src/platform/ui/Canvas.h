#pragma once

// Drawing: the face of an owner-drawn control on screen, a printed page, a
// PDF page. The presenter gives the canvas (Qt's painter); code draws with
// the classic pen, brush and font.

#include "platform/ui/Control.h"

#include <string>
#include <string_view>

namespace qx::ui {

class ImageList;

struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// How textRect places its text.
struct TextFormat {
    Alignment alignment = Alignment::Left;
    bool verticalCenter = false;
    bool wordWrap = false;
    // A line cut at the rectangle's right edge ends in "..." (one line only).
    bool endEllipsis = false;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    Font font;
    Color penColor = color::Black;
    int penWidth = 1;
    Color brushColor = color::White;

    // Pixels per inch of the surface: 96 on screen, the resolution of a printer.
    virtual int pixelsPerInch() const = 0;
    // The drawable area in pixels.
    virtual Size size() const = 0;

    // With the brush.
    virtual void fillRect(const Rect& r) = 0;
    // With the pen.
    virtual void frameRect(const Rect& r) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    virtual void ellipse(const Rect& r) = 0;
    // Text in the font, its top-left at (x, y), no background.
    virtual void textOut(int x, int y, std::string_view text) = 0;
    // Text inside the rectangle, clipped to it.
    virtual void textRect(const Rect& r, std::string_view text, TextFormat format = {}) = 0;
    virtual int textWidth(std::string_view text) = 0;
    virtual int textHeight(std::string_view text) = 0;
    // The room textRect takes for the text in a rectangle of this width:
    // with wordWrap the lines are broken at blanks to fit the width.
    virtual Size textRectSize(int width, std::string_view text, TextFormat format = {});
    // Drawing stays inside the rectangle until clearClip; a second clip
    // replaces the first. Surfaces that cannot clip draw everything.
    virtual void setClip(const Rect& r) { (void)r; }
    virtual void clearClip() {}
    // An encoded picture (PNG, JPEG, BMP, GIF) scaled into the rectangle;
    // proportional keeps its shape, centred in the rectangle.
    virtual void drawPicture(const Rect& r, std::string_view bytes, bool proportional = true) = 0;

    // The picture of an image list at its own size.
    void drawImage(int x, int y, const ImageList& images, int index);
    // Millimetres in the canvas's pixels (page layout).
    int mm(double millimetres) const;
};

} // namespace qx::ui
