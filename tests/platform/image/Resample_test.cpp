/*
 * Checks the resampler by properties that have to hold for its results instead of by stored
 * images. Flat colour stays flat under the listed kernels, shrinking averages, transparent pixels
 * lend no colour, and nearest copies exactly. An empty source is refused with ImageError.
 */
#include "platform/image/Resample.h"

#include <gtest/gtest.h>

using namespace qx::image;

TEST(Resample, EveryKernelKeepsAFlatColourFlat) {
    const Picture p = Picture::filled(400, 300, 0x336699FF);
    for (Interpolation k : {Interpolation::Nearest, Interpolation::Bilinear, Interpolation::Biquadratic,
                            Interpolation::Bicubic, Interpolation::Hermite}) {
        // One size shrinks to exactly a quarter, the other enlarges by uneven factors, so the
        // kernel weights fall differently from pixel to pixel.
        for (auto [w, h] : {std::pair{100, 75}, std::pair{913, 677}}) {
            const Picture r = resample(p, w, h, k);
            ASSERT_EQ(r.width, w);
            ASSERT_EQ(r.height, h);
            for (std::size_t i = 0; i < r.rgba.size(); i += 4) {
                ASSERT_NEAR(r.rgba[i], 0x33, 1);
                ASSERT_NEAR(r.rgba[i + 1], 0x66, 1);
                ASSERT_NEAR(r.rgba[i + 2], 0x99, 1);
                ASSERT_EQ(r.rgba[i + 3], 255);
            }
        }
    }
}

TEST(Resample, DownscalingAveragesFineDetail) {
    // One-pixel black and white stripes become grey, not stripes or moiré.
    Picture p = Picture::filled(400, 4, 0xFFFFFFFF);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 400; x += 2) std::fill_n(p.pixel(x, y), 3, 0);
    const Picture r = resample(p, 100, 1, Interpolation::Bicubic);
    // Each output pixel stands for four source columns, two black and two white, so the mean is
    // 127.5. Two pixels at either end are left out, where the kernel reaches past the picture.
    for (int x = 2; x < 98; ++x) EXPECT_NEAR(r.pixel(x, 0)[0], 128, 8) << x;
}

TEST(Resample, TransparentPixelsDoNotDarkenEdges) {
    // Red next to fully transparent black: the blend stays red, only fainter.
    Picture p = Picture::filled(2, 1, 0xFF0000FF);
    std::fill_n(p.pixel(1, 0), 4, 0);
    const Picture r = resample(p, 5, 1, Interpolation::Bilinear);
    for (int x = 0; x < 5; ++x) {
        // A pixel with zero alpha has no visible colour, so its red is not checked.
        if (r.pixel(x, 0)[3] > 0) {
            EXPECT_EQ(r.pixel(x, 0)[0], 255) << x;
        }
    }
}

TEST(Resample, NearestDoublesPixelsExactly) {
    Picture p = Picture::filled(2, 1, 0x000000FF);
    std::fill_n(p.pixel(1, 0), 3, 255);
    const Picture r = resample(p, 4, 2, Interpolation::Nearest);
    const int expected[4] = {0, 0, 255, 255};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(r.pixel(x, y)[0], expected[x]);
    EXPECT_THROW(resample(Picture{}, 1, 1), ImageError);
}
