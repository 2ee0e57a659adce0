/*
 * Draws the model's canvas calls with a Qt painter. The drawing methods first load the pen, brush
 * or font they need from the canvas's public fields, so a change to a field takes effect at the
 * next call. Measuring builds its own font metrics for the painter's device and leaves the painter
 * as it was. Clipping set here stays on the painter until it is replaced or cleared.
 */
#include "platform/ui/qt/QtCanvas.h"

#include "platform/ui/qt/QtConvert.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace qx::ui::qt {

namespace {

QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

// A colour that has no valid Qt counterpart gives the caller's fallback.
QColor colorOr(Color c, QColor fallback) {
    QColor q = toQColor(c);
    return q.isValid() ? q : fallback;
}

} // namespace

QtCanvas::QtCanvas(QPainter& painter, Size size, int pixelsPerInch) : p_(painter), size_(size), ppi_(pixelsPerInch) {}

// Also clears the brush, so outlines stay unfilled; a method that fills must set its brush after
// this call. A negative width becomes 0, which Qt draws as a one-pixel line.
void QtCanvas::usePen() {
    QPen pen(colorOr(penColor, Qt::black));
    pen.setWidth(std::max(0, penWidth));
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
}

void QtCanvas::useFont() {
    // Points are points on any surface: the painter's device resolves them.
    p_.setFont(toQFont(font));
    p_.setPen(colorOr(font.color, Qt::black));
}

void QtCanvas::fillRect(const Rect& r) { p_.fillRect(toQRect(r), colorOr(brushColor, Qt::white)); }

void QtCanvas::frameRect(const Rect& r) {
    usePen();
    // Qt's outline reaches one pixel past the given width and height. With a one-pixel pen, a
    // width of 10 is passed as 9 and covers exactly 10 columns.
    p_.drawRect(QRect(r.left, r.top, std::max(0, r.width - 1), std::max(0, r.height - 1)));
}

void QtCanvas::line(int x1, int y1, int x2, int y2) {
    usePen();
    p_.drawLine(x1, y1, x2, y2);
}

void QtCanvas::ellipse(const Rect& r) {
    usePen();
    p_.setBrush(colorOr(brushColor, Qt::white));
    p_.drawEllipse(toQRect(r));
}

void QtCanvas::textOut(int x, int y, std::string_view text) {
    useFont();
    QFontMetrics fm(p_.font(), p_.device());
    // Qt places text by its baseline, while y is the top of the line: with y 10 and an ascent of
    // 12 the baseline is at 22.
    p_.drawText(QPoint(x, y + fm.ascent()), qs(text));
}

void QtCanvas::textRect(const Rect& r, std::string_view text, TextFormat format) {
    useFont();
    int flags = 0;
    switch (format.alignment) {
    case Alignment::Right: flags |= Qt::AlignRight; break;
    case Alignment::Center: flags |= Qt::AlignHCenter; break;
    default: flags |= Qt::AlignLeft; break;
    }
    flags |= format.verticalCenter ? Qt::AlignVCenter : Qt::AlignTop;
    if (format.wordWrap) flags |= Qt::TextWordWrap;
    QString t = qs(text);
    // Only unwrapped text is shortened, since wrapped text goes on in further lines.
    if (format.endEllipsis && !format.wordWrap)
        t = QFontMetrics(p_.font(), p_.device()).elidedText(t, Qt::ElideRight, std::max(0, r.width));
    p_.save();
    // Within the canvas's own clip, when it has one.
    p_.setClipRect(toQRect(r), Qt::IntersectClip);
    p_.drawText(toQRect(r), flags, t);
    p_.restore();
}

int QtCanvas::textWidth(std::string_view text) {
    QFontMetrics fm(toQFont(font), p_.device());
    return fm.horizontalAdvance(qs(text));
}

int QtCanvas::textHeight(std::string_view text) {
    QFontMetrics fm(toQFont(font), p_.device());
    // The large box leaves room for the text unwrapped; line breaks in it still add to the height.
    return fm.boundingRect(QRect(0, 0, 100000, 100000), 0, qs(text)).height();
}

Size QtCanvas::textRectSize(int width, std::string_view text, TextFormat format) {
    QFontMetrics fm(toQFont(font), p_.device());
    int flags = format.wordWrap ? Qt::TextWordWrap : 0;
    // A width of zero or less is measured as 1.
    QRect b = fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), flags, qs(text));
    return {b.width(), b.height()};
}

void QtCanvas::setClip(const Rect& r) { p_.setClipRect(toQRect(r)); }

void QtCanvas::clearClip() { p_.setClipping(false); }

void QtCanvas::drawPicture(const Rect& r, std::string_view bytes, bool proportional) {
    QPixmap pm;
    // Bytes that do not load as a picture draw nothing.
    if (!pm.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), uint(bytes.size())) || pm.isNull()) return;
    QRect target = toQRect(r);
    if (proportional) {
        // The picture is fitted and centred: 200 by 100 in a 100 by 100 rectangle becomes 100 by
        // 50, 25 below the top. Otherwise it is stretched over the whole rectangle.
        QSize s = pm.size().scaled(target.size(), Qt::KeepAspectRatio);
        target = QRect(r.left + (r.width - s.width()) / 2, r.top + (r.height - s.height()) / 2, s.width(), s.height());
    }
    p_.drawPixmap(target, pm);
}

} // namespace qx::ui::qt
