#include "platform/ui/RecordingCanvas.h"

#include <algorithm>

namespace qx::ui {

bool RecordingCanvas::keep(Rect& r) const {
    if (!clip_) return true;
    int l = std::max(r.left, clip_->left), t = std::max(r.top, clip_->top);
    int rr = std::min(r.right(), clip_->right()), b = std::min(r.bottom(), clip_->bottom());
    // A line of no width or height still counts when it lies inside.
    if (rr < l || b < t || (rr == l && r.width > 0) || (b == t && r.height > 0)) return false;
    r = {l, t, rr - l, b - t};
    return true;
}

void RecordingCanvas::fillRect(const Rect& r) {
    Rect k = r;
    if (keep(k)) items_.push_back({Op::Fill, k, brushColor, {}, {}});
}

void RecordingCanvas::frameRect(const Rect& r) {
    Rect k = r;
    if (keep(k)) items_.push_back({Op::Frame, k, penColor, {}, {}});
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2) {
    Rect k{x1, y1, x2 - x1, y2 - y1};
    if (clip_ && (x1 < clip_->left || x1 >= clip_->right() || x2 < clip_->left || x2 > clip_->right())) return;
    items_.push_back({Op::Line, k, penColor, {}, {}});
}

void RecordingCanvas::ellipse(const Rect& r) {
    Rect k = r;
    if (keep(k)) items_.push_back({Op::Ellipse, k, brushColor, {}, {}});
}

void RecordingCanvas::textOut(int x, int y, std::string_view text) {
    TextExtent e = measureText(font, text);
    Rect k{x, y, e.width, e.height};
    if (keep(k)) items_.push_back({Op::Text, k, font.color, std::string(text), font});
}

void RecordingCanvas::textRect(const Rect& r, std::string_view text, TextFormat) {
    Rect k = r;
    if (keep(k)) items_.push_back({Op::Text, k, font.color, std::string(text), font});
}

int RecordingCanvas::textWidth(std::string_view text) { return measureText(font, text).width; }

int RecordingCanvas::textHeight(std::string_view text) { return measureText(font, text).height; }

void RecordingCanvas::drawPicture(const Rect& r, std::string_view, bool) {
    Rect k = r;
    if (keep(k)) items_.push_back({Op::Picture, k, color::None, {}, {}});
}

std::vector<std::string> RecordingCanvas::texts() const {
    std::vector<std::string> out;
    for (const Item& i : items_)
        if (i.op == Op::Text) out.push_back(i.text);
    return out;
}

const RecordingCanvas::Item* RecordingCanvas::fillAt(int x, int y) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->op == Op::Fill && it->rect.contains(x, y)) return &*it;
    return nullptr;
}

const RecordingCanvas::Item* RecordingCanvas::textAt(int x, int y) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->op == Op::Text && it->rect.contains(x, y)) return &*it;
    return nullptr;
}

} // namespace qx::ui
