#include "platform/ui/Canvas.h"

#include "platform/ui/Components.h"

#include <cmath>

namespace qx::ui {

void Canvas::drawImage(int x, int y, const ImageList& images, int index) {
    if (index < 0 || index >= images.count()) return;
    drawPicture({x, y, images.width(), images.height()}, images.dataAt(index), false);
}

int Canvas::mm(double millimetres) const { return int(std::lround(millimetres * pixelsPerInch() / 25.4)); }

} // namespace qx::ui
