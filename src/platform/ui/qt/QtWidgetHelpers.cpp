/*
 * Turns the model's pictures, text positions and menus into their Qt counterparts and implements
 * the window of a form. A menu bar is filled by setMenu, which hands each top item with entries to
 * the recursive fillMenu; a chosen entry goes back to the model through a watch on its item. The
 * window passes a close request to the form and reports moves and resizes through onGeometry.
 */
#include "platform/ui/qt/QtWidgetHelpers.h"

#include "platform/ui/qt/QtConvert.h"

#include "platform/ui/Components.h"
#include "platform/value/Keys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWindow>

namespace qx::ui::qt {

// Steps over a surrogate pair as one character of two units: in a letter, a pair and a letter,
// chars 2 gives position 3. A count past the end gives the length, a negative one 0.
int toQtPos(const QString& s, int chars) {
    int i = 0;
    for (int n = 0; i < s.size() && n < chars; ++n) i += s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    return i;
}

// The reverse count: position 3 in that same text gives 2. A position inside a pair counts the
// whole pair, so 2 gives 2 as well.
int fromQtPos(const QString& s, int units) {
    int n = 0;
    for (int i = 0; i < units && i < s.size(); ++n) i += s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    return n;
}

void markNative(QWidget* w) { w->setProperty("qxNative", true); }

// Climbs from the widget through its parents. upTo is itself tested before the walk stops; if it
// is null or not an ancestor, the walk runs to the top.
bool isNative(QWidget* from, QWidget* upTo) {
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (w->property("qxNative").toBool()) return true;
        if (w == upTo) break;
    }
    return false;
}

QIcon iconOf(ImageList* list, int index) {
    if (!list || index < 0 || index >= list->count()) return {};
    QPixmap pm;
    const std::string& d = list->dataAt(index);
    pm.loadFromData(reinterpret_cast<const uchar*>(d.data()), uint(d.size()));
    return QIcon(pm);
}

// A small picture of a text (a button of an edit that has no picture).
QIcon textIcon(const QString& text) {
    QFont f = QApplication::font();
    QFontMetrics fm(f);
    // Two pixels of air on each side, but at least 16 wide: a text 20 wide gives a picture of 24.
    int w = std::max(16, fm.horizontalAdvance(text) + 4), h = 16;
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(f);
    p.setPen(QApplication::palette().color(QPalette::ButtonText));
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    p.end();
    return QIcon(pm);
}

// A registered glyph; a double-width one holds the normal and the disabled picture.
QIcon glyphIcon(const std::string& name) {
    QIcon icon;
    if (const std::string* g = name.empty() ? nullptr : findGlyph(name)) {
        QPixmap pm;
        pm.loadFromData(reinterpret_cast<const uchar*>(g->data()), uint(g->size()));
        int h = pm.height();
        // A 32x16 picture is cut into a left normal and a right disabled half. The test for h
        // keeps out a picture that failed to load, whose 0x0 size would also pass as double width.
        if (h > 0 && pm.width() == 2 * h) {
            icon.addPixmap(pm.copy(0, 0, h, h), QIcon::Normal);
            icon.addPixmap(pm.copy(h, 0, h, h), QIcon::Disabled);
        } else if (!pm.isNull()) {
            icon = QIcon(pm);
        }
    }
    return icon;
}

// Entries are appended, so the caller passes an empty menu.
void fillMenu(QMenu* qm, MenuItem& item) {
    for (MenuItem* i : item.items()) {
        if (!i->visible()) continue;
        if (i->isSeparator()) {
            qm->addSeparator();
            continue;
        }
        Menu* owner = i->menu();
        QIcon icon = iconOf(owner ? owner->images() : nullptr, i->imageIndex());
        // An item with entries of its own becomes a submenu; its click, check mark and shortcut
        // are not connected.
        if (i->count() > 0) {
            QMenu* sub = qm->addMenu(icon, qs(i->caption()));
            sub->setEnabled(i->enabled());
            fillMenu(sub, *i);
            continue;
        }
        QAction* a = qm->addAction(icon, qs(i->caption()));
        a->setEnabled(i->enabled());
        // Qt shows a check mark only on a checkable action, so a checked item is made checkable
        // even without autoCheck.
        a->setCheckable(i->checked() || i->autoCheck());
        a->setChecked(i->checked());
        a->setToolTip(qs(i->hint()));
        if (i->isDefault()) qm->setDefaultAction(a);
        if (i->shortCut()) a->setShortcut(QKeySequence(qs(shortCutToText(i->shortCut()))));
        Watch<MenuItem> w(i);
        QObject::connect(a, &QAction::triggered, [w] {
            guarded([&] { if (MenuItem* m = w.get()) m->click(); });
        });
    }
}

FormWidget::FormWidget(Form* form) : form_(form) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    client = new QWidget(this);
    lay->addWidget(client, 1);
}

void FormWidget::setMenu(MainMenu* menu) {
    if (!menu) {
        // The bar is kept, hidden, and filled again when a menu is next set.
        if (bar) bar->hide();
        return;
    }
    if (!bar) {
        bar = new QMenuBar(this);
        // Given to the layout, the bar takes its height off the top and the client area gets the
        // rest. The cast relies on the layout made in the constructor.
        static_cast<QVBoxLayout*>(layout())->setMenuBar(bar);
    }
    bar->clear();
    bool shown = false;
    for (MenuItem* top : menu->items().items()) {
        if (!top->visible()) continue;
        shown = true;
        // A top item without entries is clickable itself, in place of opening an empty menu.
        if (top->count() == 0) {
            QAction* a = bar->addAction(qs(top->caption()));
            Watch<MenuItem> w(top);
            QObject::connect(a, &QAction::triggered, [w] {
                guarded([&] { if (MenuItem* m = w.get()) m->click(); });
            });
        } else {
            QMenu* m = bar->addMenu(qs(top->caption()));
            m->setEnabled(top->enabled());
            fillMenu(m, *top);
        }
    }
    // A menu whose items are all hidden leaves no empty strip.
    bar->setVisible(shown);
}

// isVisible() is false until the window itself is shown, so the height is 0 before that even if a
// menu is set.
int FormWidget::barHeight() const { return bar && bar->isVisible() ? bar->sizeHint().height() : 0; }

void FormWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The native window exists only once the widget is being shown, and Qt may replace it later;
    // comparing handles installs the filter once for each new one.
    if (QWindow* handle = windowHandle(); handle && handle != watchedHandle_) {
        handle->installEventFilter(this);
        watchedHandle_ = handle;
    }
}

bool FormWidget::eventFilter(QObject* watched, QEvent* e) {
    // Every time the window comes on the screen it is drawn whole once more,
    // after what the window manager did with it meanwhile: a manager that
    // shows a window only once a frame was drawn after its own configure
    // would otherwise keep it black until the next change of a control.
    if (watched == windowHandle() && e->type() == QEvent::Expose && windowHandle()->isExposed())
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
    // The event is passed on, not consumed. The queued update runs from the event loop, after this
    // expose has been dealt with.
    return QWidget::eventFilter(watched, e);
}

void FormWidget::closeEvent(QCloseEvent* e) {
    // Qt must not close the window by itself: the form decides in close(). Ignoring comes first,
    // so it holds whatever that call does.
    e->ignore();
    guarded([&] { if (Form* f = form_.get()) f->close(); });
}

void FormWidget::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // Qt sends this for moves made by code as well, and the callback may be unset.
    if (onGeometry) onGeometry();
}

void FormWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (onGeometry) onGeometry();
}

} // namespace qx::ui::qt
