#pragma once

// What the Qt side of the form model shares: texts, colours, fonts and
// alignments of the model as Qt has them, and the guard that keeps the
// model's errors out of Qt's event loop.

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

namespace qx::ui::qt {

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }
inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), int(s.size())); }
inline std::string us(const QString& s) { return s.toUtf8().toStdString(); }

// A model colour (plain or a system colour of the current palette); invalid for Default and None.
QColor toQColor(Color c);
// A plain colour back (0x00BBGGRR).
Color fromQColor(const QColor& c);
QFont toQFont(const Font& f);
Font fromQFont(const QFont& f, Color color = color::WindowText);
Qt::Alignment toQAlign(Alignment a);

// Errors must not cross Qt's event loop: they go to the application's handler.
template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (...) {
        app().handleException(std::current_exception());
    }
}

} // namespace qx::ui::qt
