// The picture of a control drawn off screen by its widget.

#include "platform/ui/ControlPicture.h"
#include "platform/ui/qt/QtAdapter.h"
#include "platform/ui/qt/QtPresenter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

namespace qx::ui::qt {

// Sets the function that turns a control into PNG bytes, by way of the widget the presenter holds
// for it; the result is empty when the presenter is not a Qt one or has no widget for the control.
QX_QT_ADAPTERS(QtControlPicture) {
    (void)registry;
    controlPictureProvider() = [](Control& c) -> std::string {
        auto* presenter = dynamic_cast<QtPresenter*>(app().presenter());
        QWidget* w = presenter ? presenter->widgetOf(c) : nullptr;
        if (!w) return {};
        // Queued events run first, so that layout and updates still pending reach the picture.
        QCoreApplication::processEvents();
        const QPixmap picture = w->grab();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes.toStdString();
    };
}

} // namespace qx::ui::qt
