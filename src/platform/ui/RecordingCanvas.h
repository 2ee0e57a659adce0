#pragma once

// A canvas without a surface that keeps what was drawn on it, in order: an
// owner-drawn control's face can be read back without a screen (which cell
// got which colour, where a line went, which text was written).

#include "platform/ui/Canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace qx::ui {

class RecordingCanvas : public Canvas {
public:
    enum class Op { Fill, Frame, Line, Ellipse, Text, Picture };
    struct Item {
        Op op = Op::Fill;
        // The rectangle (a line: from left, top to right(), bottom()).
        Rect rect;
        // The brush for fills, the pen for frames and lines, the font's for texts.
        Color color = color::Black;
        std::string text;
        Font font;
    };

    explicit RecordingCanvas(Size size = {800, 600}, int pixelsPerInch = 96) : size_(size), ppi_(pixelsPerInch) {}

    int pixelsPerInch() const override { return ppi_; }
    Size size() const override { return size_; }
    void fillRect(const Rect& r) override;
    void frameRect(const Rect& r) override;
    void line(int x1, int y1, int x2, int y2) override;
    void ellipse(const Rect& r) override;
    void textOut(int x, int y, std::string_view text) override;
    void textRect(const Rect& r, std::string_view text, TextFormat format = {}) override;
    int textWidth(std::string_view text) override;
    int textHeight(std::string_view text) override;
    void drawPicture(const Rect& r, std::string_view bytes, bool proportional = true) override;
    void setClip(const Rect& r) override { clip_ = r; }
    void clearClip() override { clip_.reset(); }

    const std::vector<Item>& items() const { return items_; }
    void clear() { items_.clear(); }
    // The texts written, in order.
    std::vector<std::string> texts() const;
    // The last fill that covers the point (what shows there), if any.
    const Item* fillAt(int x, int y) const;
    // The text written into a rectangle holding the point, if any.
    const Item* textAt(int x, int y) const;

private:
    // Outside the clip nothing is kept; a rectangle is cut to it.
    bool keep(Rect& r) const;
    Size size_;
    int ppi_;
    std::optional<Rect> clip_;
    std::vector<Item> items_;
};

} // namespace qx::ui
