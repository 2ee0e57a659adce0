#pragma once

// Key strokes that a test gives both to a form without a screen and to its
// window on screen, to show that typing ends the same way on both paths.
// Header only: the shared test library does not link Qt.

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QString>
#include <QtTest/QTest>

#include <vector>

namespace qx::ui::test {

struct KeyStroke {
    Qt::Key qtKey = Qt::Key_unknown;
    KeyCode key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;  // what the stroke types; empty for keys that type nothing
};

// A left click at a point of a widget, as the mouse gives it.
inline void click(QWidget* w, QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, m);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, m);
    QCoreApplication::sendEvent(w, &release);
}

inline ShiftState shiftOf(Qt::KeyboardModifiers m) {
    ShiftState s = shift::None;
    if (m & Qt::ShiftModifier) s |= shift::Shift;
    if (m & Qt::ControlModifier) s |= shift::Ctrl;
    if (m & Qt::AltModifier) s |= shift::Alt;
    return s;
}

// Each character its own stroke: digits and Latin letters with their keys,
// other characters (Cyrillic, punctuation) as the layout types them.
inline std::vector<KeyStroke> typed(const QString& chars) {
    std::vector<KeyStroke> out;
    for (QChar c : chars) {
        KeyStroke k;
        k.text = QString(c);
        ushort u = c.unicode();
        if (u >= '0' && u <= '9') {
            k.qtKey = Qt::Key(Qt::Key_0 + (u - '0'));
            k.key = KeyCode(u);
        } else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
            k.qtKey = Qt::Key(Qt::Key_A + (QChar(u).toUpper().unicode() - 'A'));
            k.key = KeyCode(QChar(u).toUpper().unicode());
            if (u <= 'Z') k.modifiers = Qt::ShiftModifier;
        }
        out.push_back(k);
    }
    return out;
}

inline KeyStroke stroke(Qt::Key qtKey, KeyCode key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                        QString text = {}) {
    return {qtKey, key, modifiers, std::move(text)};
}

inline std::vector<KeyStroke> operator+(std::vector<KeyStroke> a, const std::vector<KeyStroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline std::vector<KeyStroke> operator+(std::vector<KeyStroke> a, const KeyStroke& b) {
    a.push_back(b);
    return a;
}

// Without a screen: the form's own key entry.
inline void strokeHeadless(Form& form, const std::vector<KeyStroke>& keys) {
    for (const KeyStroke& k : keys) {
        char32_t ch = k.text.isEmpty() ? 0 : char32_t(k.text.toUcs4().value(0));
        if (k.key == vk::Back) ch = 8;
        if (k.key == vk::Return) ch = 13;
        // Delete's DEL is a key, not a character, also without a screen.
        if (k.key == vk::Delete) ch = 0;
        form.pressKey(k.key, shiftOf(k.modifiers), ch);
    }
}

// On screen: real key events to the widget of the focused control, press
// and release, as the keyboard gives them.
inline void strokeOnScreen(qt::QtPresenter& presenter, Form& form, const std::vector<KeyStroke>& keys) {
    for (const KeyStroke& k : keys) {
        Control* focused = form.activeControl();
        QWidget* w = presenter.widgetOf(focused ? *focused : static_cast<Control&>(form));
        QString text = k.text;
        if (k.key == vk::Back) text = QString(QChar(8));
        if (k.key == vk::Return) text = QStringLiteral("\r");
        QTest::sendKeyEvent(QTest::Press, w, k.qtKey, text, k.modifiers);
        QTest::sendKeyEvent(QTest::Release, w, k.qtKey, text, k.modifiers);
    }
}

// The whole text of the focused edit replaced by what is typed: Home,
// Shift+End to select it, then the characters.
inline void retypeOnScreen(qt::QtPresenter& presenter, Form& form, const QString& chars) {
    strokeOnScreen(presenter, form,
                   std::vector<KeyStroke>{stroke(Qt::Key_Home, vk::Home), stroke(Qt::Key_End, vk::End, Qt::ShiftModifier)} +
                       typed(chars));
}

// The visible form of that name or class, for a step posted into its modal loop.
template <class F = Form>
F* shownForm(const char* name) {
    for (Form* f : app().forms())
        if ((f->name() == name || f->className() == name) && f->visible()) return dynamic_cast<F*>(f);
    return nullptr;
}

// A modal window a failed step left open would wait for ever: every open
// one is cancelled.
inline void cancelOpenForms() {
    for (Form* f : app().forms())
        if (f->visible() && f->modalResult() == mr::None) f->setModalResult(mr::Cancel);
}

} // namespace qx::ui::test
