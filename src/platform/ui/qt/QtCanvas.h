#pragma once

#include "platform/ui/Canvas.h"

class QPainter;

namespace qx::ui::qt {

// The model's canvas over a Qt painter: a widget's face, a printer's page,
// a PDF page. The painter stays the caller's.
class QtCanvas : public Canvas {
public:
    QtCanvas(QPainter& painter, Size size, int pixelsPerInch = 96);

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
    Size textRectSize(int width, std::string_view text, TextFormat format = {}) override;
    void setClip(const Rect& r) override;
    void clearClip() override;
    void drawPicture(const Rect& r, std::string_view bytes, bool proportional = true) override;

private:
    void usePen();
    void useFont();
    QPainter& p_;
    Size size_;
    int ppi_;
};

} // namespace qx::ui::qt
