#pragma once

// What the presenter and its adapters share: the window of a form, menus,
// pictures of buttons and the caret positions of text widgets.

#include "platform/ui/Menus.h"
#include "platform/ui/Form.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QMenu;
class QMenuBar;

namespace qx::ui {
class ImageList;
}

namespace qx::ui::qt {

// The model counts characters, Qt counts UTF-16 units.
int toQtPos(const QString& s, int chars);
int fromQtPos(const QString& s, int units);

// A widget that acts on the mouse itself (a real button, an edit, a list):
// the model's own mouse behaviour is skipped for it.
void markNative(QWidget* w);
bool isNative(QWidget* from, QWidget* upTo);

QIcon iconOf(ImageList* list, int index);
// A small picture of a text (a button of an edit that has no picture).
QIcon textIcon(const QString& text);
// A registered glyph; a double-width one holds the normal and the disabled picture.
QIcon glyphIcon(const std::string& name);

// The visible items of a menu item as the entries of a Qt menu; choosing
// one clicks the model's item.
void fillMenu(QMenu* qm, MenuItem& item);

// The window of a form: a menu bar (when the form has a main menu) over
// the client area where the controls sit; the close box asks the model.
class FormWidget : public QWidget {
public:
    explicit FormWidget(Form* form);
    void setMenu(MainMenu* menu);
    int barHeight() const;

    Watch<Form> form_;
    QWidget* client = nullptr;
    QMenuBar* bar = nullptr;
    // The person moved or resized the window: the model's form follows.
    std::function<void()> onGeometry;

private:
    QObject* watchedHandle_ = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

} // namespace qx::ui::qt
