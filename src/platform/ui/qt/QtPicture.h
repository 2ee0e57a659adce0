#pragma once

// Pictures on screen: the widget of an Image control that shows a decoded
// picture at any zoom, and the system clipboard's pictures.

#include "platform/image/Picture.h"

#include <QImage>
#include <QLabel>

#include <memory>
#include <string>

namespace qx::ui::qt {

QImage toQImage(const qx::image::Picture& picture);
qx::image::Picture fromQImage(const QImage& image);

// Shows encoded bytes or an image-list entry as a QLabel does, and a
// decoded picture stretched to the widget: downscaled once per size with
// the image layer's area-aware bicubic kernel (a label's own scaling
// shimmers), upscaled while painting only the part that is exposed.
class PictureWidget : public QLabel {
public:
    explicit PictureWidget(QWidget* parent) : QLabel(parent) {}
    void setBitmap(std::shared_ptr<const qx::image::Picture> picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const qx::image::Picture> picture_;
    QImage full_;
    QImage scaled_;
};

// Connects the model's clipboard picture with the system clipboard.
void installQtClipboard();
void uninstallQtClipboard();

} // namespace qx::ui::qt
