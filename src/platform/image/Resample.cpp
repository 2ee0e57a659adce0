/*
 * Resizes in two passes, first along the rows into a float buffer and then down its columns. For
 * each axis, contributions works out once which source pixels feed each new pixel and with what
 * weights, using kernel for the shape and support for its reach. Colours are multiplied by alpha
 * on the way in and divided by it on the way out. Values stay in floating point between the
 * passes, so rounding happens once, at the end.
 */
#include "platform/image/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qx::image {

namespace {

// Weight of a source pixel at distance x, in kernel units; symmetric around 0. The results need
// not sum to 1, since contributions normalises them.
double kernel(Interpolation kind, double x) {
    x = std::fabs(x);
    switch (kind) {
    case Interpolation::Nearest:
        return x < 0.5 ? 1.0 : 0.0;
    case Interpolation::Bilinear:
        return x < 1.0 ? 1.0 - x : 0.0;
    // Its peak is 0.75, with 0.125 at distance 1, so it softens a picture even when the size does
    // not change.
    case Interpolation::Biquadratic:  // quadratic B-spline
        if (x < 0.5) return 0.75 - x * x;
        if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
        return 0.0;
    case Interpolation::Bicubic: {  // Keys' cubic, a = -0.5
        const double a = -0.5;
        if (x < 1.0) return ((a + 2) * x - (a + 3)) * x * x + 1;
        // Negative in this stretch, for example -0.0625 at x = 1.5. This sharpens edges but can
        // push sums outside 0 to 255, which is why resample clamps.
        if (x < 2.0) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
        return 0.0;
    }
    case Interpolation::Hermite:
        return x < 1.0 ? (2 * x - 3) * x * x + 1 : 0.0;
    }
    return 0.0;
}

// The distance at which kernel reaches zero. The two must agree: a smaller value here would cut
// off pixels that still carry weight.
double support(Interpolation kind) {
    switch (kind) {
    case Interpolation::Nearest: return 0.5;
    case Interpolation::Bilinear: return 1.0;
    case Interpolation::Biquadratic: return 1.5;
    case Interpolation::Bicubic: return 2.0;
    case Interpolation::Hermite: return 1.0;
    }
    return 1.0;
}

// The source pixels and weights that make each destination pixel along one axis.
struct Contributions {
    // Destination pixel i uses count[i] source pixels from first[i] on, with weights starting at i
    // * width.
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // `width` per destination pixel
    int width = 0;
};

Contributions contributions(int src, int dst, Interpolation kind) {
    Contributions c;
    const double scale = double(dst) / src;
    // Shrinking widens the kernel. From 4 pixels to 2 with Bilinear, stretch is 2 and radius 2;
    // new pixel 0 has its centre at 1.0 and raw weights 0.75, 0.75, 0.25 and 0, divided by 1.75
    // below.
    const double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
    const double radius = support(kind) * stretch;
    c.width = int(std::ceil(radius)) * 2 + 1;
    c.first.resize(dst);
    c.count.resize(dst);
    c.weights.assign(std::size_t(dst) * c.width, 0.0f);
    for (int i = 0; i < dst; ++i) {
        const double centre = (i + 0.5) / scale;
        int lo = int(std::floor(centre - radius));
        int hi = int(std::ceil(centre + radius));
        lo = std::max(lo, 0);
        hi = std::min(hi, src - 1);
        // Rounding outwards can give one pixel more than a slot holds. The one dropped has its
        // centre beyond the kernel's radius, so no weight is lost.
        if (hi - lo + 1 > c.width) hi = lo + c.width - 1;
        double total = 0;
        float* w = &c.weights[std::size_t(i) * c.width];
        for (int j = lo; j <= hi; ++j) {
            const double v = kernel(kind, (j + 0.5 - centre) / stretch);
            w[j - lo] = float(v);
            total += v;
        }
        // Enlarging 2 pixels to 3 puts the middle centre at 1.0, exactly 0.5 from both neighbours,
        // where the strict comparison in kernel gives 0 twice. Without this case the division
        // below would be 0 / 0; here source pixel 1 is taken.
        if (total == 0) {
            // A nearest kernel between two pixels: take the nearer one.
            const int j = std::clamp(int(centre), 0, src - 1);
            lo = j;
            hi = j;
            w[0] = 1.0f;
            total = 1.0;
        }
        // Weights summing to 1 keep flat areas unchanged, also at the borders, where part of the
        // kernel falls outside the picture.
        for (int j = 0; j <= hi - lo; ++j) w[j] = float(w[j] / total);
        c.first[i] = lo;
        c.count[i] = hi - lo + 1;
    }
    return c;
}

} // namespace

Picture resample(const Picture& p, int width, int height, Interpolation kind) {
    if (p.empty()) throw ImageError("There is no picture to resize");
    width = std::max(1, width);
    height = std::max(1, height);
    Picture out;
    out.width = width;
    out.height = height;
    out.format = p.format;
    out.bitCount = p.bitCount;
    out.rgba.resize(std::size_t(width) * height * 4);

    const Contributions cx = contributions(p.width, width, kind);
    const Contributions cy = contributions(p.height, height, kind);

    // Rows first: width x source height.
    std::vector<float> mid(std::size_t(width) * p.height * 4);
    // Each source row premultiplied on its way in.
    std::vector<float> row(std::size_t(p.width) * 4);
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* in = p.pixel(0, y);
        for (std::size_t i = 0; i < row.size(); i += 4) {
            // Averaging opaque white with transparent red gives 127.5 in each channel and in
            // alpha; dividing by alpha later restores pure white. Without premultiplying, the
            // invisible red would tint the result.
            const float a = in[i + 3] / 255.0f;
            row[i + 0] = in[i + 0] * a;
            row[i + 1] = in[i + 1] * a;
            row[i + 2] = in[i + 2] * a;
            row[i + 3] = in[i + 3];
        }
        float* dst = &mid[std::size_t(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            const float* w = &cx.weights[std::size_t(x) * cx.width];
            float acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < cx.count[x]; ++k) {
                const float* s = &row[std::size_t(cx.first[x] + k) * 4];
                for (int ch = 0; ch < 4; ++ch) acc[ch] += s[ch] * w[k];
            }
            std::copy(acc, acc + 4, dst + std::size_t(x) * 4);
        }
    }
    // Then columns, back to 8 bits and straight alpha.
    for (int y = 0; y < height; ++y) {
        const float* w = &cy.weights[std::size_t(y) * cy.width];
        std::uint8_t* dst = out.pixel(0, y);
        for (int x = 0; x < width; ++x, dst += 4) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < cy.count[y]; ++k) {
                const float* s = &mid[(std::size_t(cy.first[y] + k) * width + x) * 4];
                for (int ch = 0; ch < 4; ++ch) acc[ch] += s[ch] * w[k];
            }
            // Clamped before it serves as divisor, because a kernel with negative weights can take
            // alpha below 0 or above 255.
            const float a = std::clamp(acc[3], 0.0f, 255.0f);
            dst[3] = std::uint8_t(std::lround(a));
            for (int ch = 0; ch < 3; ++ch) {
                // Fully transparent pixels become black, which avoids dividing by zero.
                const float v = a > 0 ? acc[ch] / (a / 255.0f) : 0.0f;
                dst[ch] = std::uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f)));
            }
        }
    }
    return out;
}

} // namespace qx::image
