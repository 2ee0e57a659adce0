/*
 * Converts pictures between the model's RGBA bytes and QImage, paints a picture at the widget's
 * size, and links the model's clipboard to the system's. Clipboard pictures cross as DIB bytes and
 * use the same two converters.
 */
#include "platform/ui/qt/QtPicture.h"

#include "platform/image/Resample.h"
#include "platform/ui/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPaintEvent>

#include <cstring>

namespace qx::ui::qt {

QImage toQImage(const qx::image::Picture& p) {
    if (p.empty()) return {};
    QImage img(p.width, p.height, QImage::Format_RGBA8888);
    for (int y = 0; y < p.height; ++y) std::memcpy(img.scanLine(y), p.pixel(0, y), std::size_t(p.width) * 4);
    return img;
}

qx::image::Picture fromQImage(const QImage& image) {
    qx::image::Picture p;
    if (image.isNull()) return p;
    const QImage img = image.convertToFormat(QImage::Format_RGBA8888);
    p.width = img.width();
    p.height = img.height();
    p.rgba.resize(std::size_t(p.width) * p.height * 4);
    // An image already in this format comes back unconverted and may have padded rows, so rows are
    // copied one by one.
    for (int y = 0; y < p.height; ++y) std::memcpy(p.pixel(0, y), img.constScanLine(y), std::size_t(p.width) * 4);
    return p;
}

void PictureWidget::setBitmap(std::shared_ptr<const qx::image::Picture> picture) {
    // Compared by pointer: new pixels inside the same Picture object are not noticed.
    if (picture == picture_) return;
    picture_ = std::move(picture);
    full_ = picture_ ? toQImage(*picture_) : QImage();
    // paintEvent checks only the size of the reduced copy, so one left from the previous picture
    // would be shown again.
    scaled_ = QImage();
    update();
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    if (!picture_ || full_.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QSize size = this->size();
    if (size.isEmpty()) return;
    if (size.width() <= full_.width() && size.height() <= full_.height()) {
        if (scaled_.size() != size) {
            if (size == full_.size()) scaled_ = full_;
            else scaled_ = toQImage(qx::image::resample(*picture_, size.width(), size.height(),
                                                        qx::image::Interpolation::Bicubic));
        }
        // The reduced copy is as large as the widget, so the exposed rectangle serves as both
        // source and target.
        painter.drawImage(event->rect(), scaled_, event->rect());
        return;
    }
    // Enlarged: smooth while pixels are small, plain squares once they are big.
    const bool smooth = size.width() < full_.width() * 4;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setClipRect(event->rect());
    painter.drawImage(QRect(QPoint(0, 0), size), full_);
}

namespace {

// A DIB from the model, decoded by the image layer.
QImage imageFromDib(const std::string& dib) {
    try {
        return toQImage(qx::image::decodeDib(dib));
    } catch (const qx::image::ImageError&) {
        return {};
    }
}

} // namespace

void installQtClipboard() {
    ClipboardBackend b;
    b.setPicture = [](const std::string& dib) {
        const QImage img = imageFromDib(dib);
        // A DIB that cannot be decoded leaves the system clipboard as it was.
        if (!img.isNull()) QGuiApplication::clipboard()->setImage(img);
    };
    b.picture = []() -> std::optional<std::string> {
        const QImage img = QGuiApplication::clipboard()->image();
        if (img.isNull()) return std::nullopt;
        return qx::image::encodeDib(fromQImage(img));
    };
    setClipboardBackend(std::move(b));
}

void uninstallQtClipboard() { setClipboardBackend({}); }

} // namespace qx::ui::qt
