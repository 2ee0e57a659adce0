#pragma once

// Changing a picture's size: thumbnails, zoomed display, fitting a scan.

#include "platform/image/Picture.h"

namespace qx::image {

// Kernels from the blockiest to the smoothest. Downscaling widens every
// kernel to the area one new pixel covers, so small copies of large
// pictures keep their detail instead of shimmering.
enum class Interpolation { Nearest, Bilinear, Biquadratic, Bicubic, Hermite };

// A copy of the picture at width x height (both at least 1), resampled with
// the kernel in premultiplied alpha (transparent pixels do not bleed dark
// edges). Format and bit count are kept. ImageError for an empty picture.
Picture resample(const Picture& picture, int width, int height, Interpolation interpolation = Interpolation::Bicubic);

} // namespace qx::image
