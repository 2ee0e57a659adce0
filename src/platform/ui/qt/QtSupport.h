#pragma once

// Small conversions between the form model and Qt shared by the presenter's
// files.

#include "platform/ui/Application.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <exception>
#include <string>

namespace qx::ui::qt {

// Errors must not cross Qt's event loop: they go to the application's handler.
template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (...) {
        app().handleException(std::current_exception());
    }
}

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }
inline std::string us(const QString& s) { return s.toUtf8().toStdString(); }

inline QColor toQColor(Color c) {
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
        default: return {};
        }
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline QFont toQFont(const Font& f) {
    QFont q(qs(f.name), f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    return q;
}

inline Qt::Alignment toQAlign(Alignment a) {
    switch (a) {
    case Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Alignment::Center: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace qx::ui::qt
