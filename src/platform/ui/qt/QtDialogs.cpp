/*
 * Runs Qt's modal font and colour dialogs on a request that is both input and result: it seeds the
 * dialog and is overwritten on acceptance, so cancelling leaves it as it was.
 */
#include "platform/ui/qt/QtDialogs.h"

#include "platform/ui/qt/QtConvert.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>

namespace qx::ui::qt {

bool showQtFontDialog(FontDialogRequest& r) {
    QFontDialog dlg(toQFont(r.font), QApplication::activeWindow());
    if (!r.title.empty()) dlg.setWindowTitle(qs(r.title));
    if (dlg.exec() != QDialog::Accepted) return false;
    // A QFont carries no colour, so the request's own is passed through.
    r.font = fromQFont(dlg.selectedFont(), r.font.color);
    // Zero or less means no limit; with maxSize 72, a chosen 96 becomes 72.
    if (r.maxSize > 0 && r.font.size > r.maxSize) r.font.size = r.maxSize;
    return true;
}

bool showQtColorDialog(ColorDialogRequest& r) {
    QColor start = toQColor(r.color);
    // Default and None convert to an invalid colour, for which black stands in.
    QColorDialog dlg(start.isValid() ? start : QColor(Qt::black), QApplication::activeWindow());
    if (!r.title.empty()) dlg.setWindowTitle(qs(r.title));
    if (dlg.exec() != QDialog::Accepted) return false;
    r.color = fromQColor(dlg.selectedColor());
    return true;
}

void installDialogs() {
    setFontDialogRunner(&showQtFontDialog);
    setColorDialogRunner(&showQtColorDialog);
}

void uninstallDialogs() {
    setFontDialogRunner({});
    setColorDialogRunner({});
}

} // namespace qx::ui::qt
