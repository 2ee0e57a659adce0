#include "platform/ui/qt/QtConvert.h"

#include <QApplication>
#include <QPalette>

namespace qx::ui::qt {

QColor toQColor(Color c) {
    if (c == color::Default || c == color::None) return {};
    if (color::isSystem(c)) {
        QPalette p = QApplication::palette();
        switch (c) {
        case color::Window: return p.color(QPalette::Base);
        case color::WindowText: return p.color(QPalette::Text);
        case color::BtnFace: return p.color(QPalette::Window);
        case color::Highlight: return p.color(QPalette::Highlight);
        case color::HighlightText: return p.color(QPalette::HighlightedText);
        case color::GrayText: return p.color(QPalette::PlaceholderText);
        case color::BtnText: return p.color(QPalette::ButtonText);
        default: return {};
        }
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

Color fromQColor(const QColor& c) { return Color(c.red()) | Color(c.green()) << 8 | Color(c.blue()) << 16; }

QFont toQFont(const Font& f) {
    // The old bitmap face of the dialogs has no Linux counterpart: the
    // model's own face of the same size stands in (Arial and the like are
    // mapped to their metric twins by the font configuration).
    QFont q(qs(f.name == "MS Sans Serif" ? Font().name : f.name), f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    return q;
}

Font fromQFont(const QFont& q, Color color) {
    Font f;
    f.name = us(q.family());
    f.size = q.pointSize() > 0 ? q.pointSize() : f.size;
    f.bold = q.bold();
    f.italic = q.italic();
    f.underline = q.underline();
    f.strikeOut = q.strikeOut();
    f.color = color;
    return f;
}

Qt::Alignment toQAlign(Alignment a) {
    switch (a) {
    case Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Alignment::Center: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace qx::ui::qt
