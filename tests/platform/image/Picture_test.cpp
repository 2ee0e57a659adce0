/*
 * Feeds image files made in memory through decodePicture and compares the resulting RGBA pixels
 * with pictures built by hand. The inputs come from the library's own encoders, from giflib and
 * libtiff, and from bitmap and icon files packed byte by byte, so the decoders are also checked
 * against data that the encoders here did not write. Most fixtures share one 4 x 3 sample. Further
 * tests cover size limits, cut and altered files, clipboard bitmaps, and the choice of a format by
 * name. Bad input has to end in ImageError.
 */
#include "platform/image/Picture.h"

#include "platform/image/ImageCodecs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include <gif_lib.h>
#include <tiffio.h>

using namespace qx::image;
using codec::put16;
using codec::put32;

namespace {

// A 4 x 3 picture with four distinct colours and, when asked, one
// half-transparent and one fully transparent pixel.
Picture sample(bool alpha) {
    // Colours are given as 0xRRGGBBAA, so this is opaque red. The loop turns row 1 green and row 2
    // blue, and one pixel at the end of row 0 gets three different channel values, which would
    // show swapped channels.
    Picture p = Picture::filled(4, 3, 0xFF0000FF);
    for (int x = 0; x < 4; ++x) {
        std::uint8_t* px = p.pixel(x, 1);
        px[0] = 0, px[1] = 0xFF, px[2] = 0;
        // Green is already 0 from the fill, so only red and blue change.
        p.pixel(x, 2)[0] = 0, p.pixel(x, 2)[2] = 0xFF;
    }
    p.pixel(3, 0)[0] = 0x12, p.pixel(3, 0)[1] = 0x34, p.pixel(3, 0)[2] = 0x56;
    if (alpha) {
        // The pixel keeps its red although it is fully transparent. An exact comparison therefore
        // also checks that a format preserves colour under zero alpha.
        p.pixel(0, 0)[3] = 0;
        p.pixel(1, 0)[3] = 0x80;
    }
    return p;
}

// 32 x 32 in four flat quadrants, which JPEG's 16-pixel blocks keep apart.
Picture quadrants() {
    Picture p = Picture::filled(32, 32, 0xFF0000FF);
    const std::uint32_t colours[4] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Integer division picks the quadrant: (20, 5) gives 0 * 2 + 1, green, and (5, 20)
            // gives 1 * 2 + 0, blue.
            const std::uint32_t c = colours[(y / 16) * 2 + x / 16];
            // Taking the channels out by shifts gives R, G, B, A in memory whatever the byte order
            // of the machine.
            const std::uint8_t px[4] = {std::uint8_t(c >> 24), std::uint8_t(c >> 16), std::uint8_t(c >> 8), 255};
            std::memcpy(p.pixel(x, y), px, 4);
        }
    return p;
}

// The size checks come first because b is indexed by the byte count of a. A failed ASSERT leaves
// just this function, so the calling test goes on with its next step.
void expectSamePixels(const Picture& a, const Picture& b, int tolerance = 0) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        ASSERT_NEAR(int(a.rgba[i]), int(b.rgba[i]), tolerance) << "byte " << i;
}

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A GIF written by giflib itself: 4 x 3, palette of 4, index 3 transparent.
std::string makeGif(bool interlaced) {
    qx::test::TempDir dir;
    const auto path = dir / "t.gif";
    int err = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    // giflib copies the colours into the map, and the file keeps a copy of its own, so this map
    // has to be freed separately after the close.
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, 4, 3, 2, 0, map);
    GraphicsControlBlock gcb{0, false, 0, 3};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    // A graphics control extension applies to the image that follows it, so it must be written
    // before the image descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, 0, 0, 4, 3, interlaced, nullptr);
    GifPixelType rows[3][4] = {{3, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}};
    // Interlaced files take their rows in pass order: 0, then 2, then 1.
    const int order[3] = {0, interlaced ? 2 : 1, interlaced ? 1 : 2};
    for (int r : order) EGifPutLine(gif, rows[r], 4);
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    // Read after the close, when the file is complete, and while the temporary directory is still
    // in scope.
    return fileBytes(path);
}

std::string makeTiff(int compression) {
    qx::test::TempDir dir;
    const auto path = dir / "t.tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 3);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    // All three rows go into a single strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3);
    const Picture p = sample(false);
    for (int y = 0; y < 3; ++y) {
        std::uint8_t row[12];
        // The file has three samples per pixel, so alpha is left out: pixel x goes to bytes 3x to
        // 3x + 2 of the 12-byte row.
        for (int x = 0; x < 4; ++x) std::memcpy(row + x * 3, p.pixel(x, y), 3);
        TIFFWriteScanline(t, row, std::uint32_t(y), 0);
    }
    TIFFClose(t);
    // libtiff may hold back the strip and the directory until the close, so the file can't be read
    // earlier.
    return fileBytes(path);
}

// An icon file with one picture (a DIB with its mask, or a PNG).
std::string makeIco(const std::string& data, int size) {
    std::string out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(char(size));
    out.push_back(char(size));
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, std::uint32_t(data.size()));
    // The data starts right after the header and the single entry, at byte 22.
    put32(out, 6 + 16);
    return out + data;
}

// The 4 x 3 sample as an icon DIB: 24-bit colours, the mask hides the first pixel.
std::string icoDib() {
    std::string dib = encodeDib(sample(false));
    // Height counts colour rows and mask rows.
    const std::uint32_t h = 6;
    // Byte 8 of the DIB header is the height field, after the header size and the width. Three
    // colour rows and three mask rows make 6.
    std::memcpy(&dib[8], &h, 4);
    // A mask row has one bit per pixel, padded to 4 bytes. The highest bit is the leftmost pixel,
    // so 0x80 hides x = 0.
    const std::string maskRowTop("\x80\0\0\0", 4), maskRow(4, '\0');
    dib += maskRow + maskRow + maskRowTop;  // bottom-up: the top row last
    return dib;
}

// A bitmap file of hand-made parts: the header with the given fields, a
// palette and the pixel rows exactly as given.
std::string makeBmp(int width, int height, int bitCount, std::uint32_t compression, const std::string& palette,
                    const std::string& pixels, const std::string& masks = {}) {
    // The parts are a 40-byte info header, then the channel masks if there are any, then the
    // palette, then the pixels. Nothing is checked or padded, so the caller has to supply rows
    // that are already filled up to 4 bytes.
    std::string info;
    put32(info, 40);
    put32(info, std::uint32_t(width));
    // A negative height keeps its two's complement bits in the cast, and that marks a bitmap
    // stored from the top down.
    put32(info, std::uint32_t(height));
    put16(info, 1);
    put16(info, std::uint16_t(bitCount));
    put32(info, compression);
    put32(info, std::uint32_t(pixels.size()));
    put32(info, 0);
    put32(info, 0);
    put32(info, std::uint32_t(palette.size() / 4));
    put32(info, 0);
    info += masks + palette;
    std::string out = "BM";
    put32(out, std::uint32_t(14 + info.size() + pixels.size()));
    put32(out, 0);
    // The pixel offset counts everything before the rows: with a four-colour palette it is 14 + 40
    // + 16 = 70.
    put32(out, std::uint32_t(14 + info.size()));
    return out + info + pixels;
}

// Palette entries are stored as blue, green, red and a zero byte: 0xFF0000 becomes 00 00 FF 00.
// The top byte of the argument has to be 0.
std::string bgr0(std::uint32_t rgb) {
    return std::string{char(rgb & 0xFF), char((rgb >> 8) & 0xFF), char(rgb >> 16), 0};
}

} // namespace

TEST(Picture, EachFormatReadsAFixtureMadeHere) {
    const Picture opaque = sample(false);
    const Picture clear = sample(true);
    struct Case {
        const char* name;
        std::string bytes;
        ImageFormat format;
        Picture expected;
        int tolerance;
        int bitCount;
    };
    // The GIF differs from the sample in its top row. The first pixel has palette entry 3, black
    // and transparent, so it becomes four zero bytes, and the last pixel is plain red because the
    // palette has no entry for 0x123456.
    Picture gifExpected = sample(false);
    gifExpected.pixel(0, 0)[3] = 0;  // index 3 is transparent
    std::memset(gifExpected.pixel(0, 0), 0, 3);
    for (int x = 1; x < 4; ++x) std::memcpy(gifExpected.pixel(x, 0), "\xFF\0\0\xFF", 4);
    Picture icoExpected = sample(false);
    // The mask takes away just the alpha; the colour under the hidden pixel stays red.
    icoExpected.pixel(0, 0)[3] = 0;
    const Case cases[] = {
        {"png with alpha", encodePicture(clear, ImageFormat::Png), ImageFormat::Png, clear, 0, 32},
        {"png opaque", encodePicture(opaque, ImageFormat::Png), ImageFormat::Png, opaque, 0, 24},
        {"bmp 24-bit", encodePicture(opaque, ImageFormat::Bmp), ImageFormat::Bmp, opaque, 0, 24},
        {"bmp 32-bit alpha", encodePicture(clear, ImageFormat::Bmp), ImageFormat::Bmp, clear, 0, 32},
        {"jpeg", encodePicture(quadrants(), ImageFormat::Jpeg, 100), ImageFormat::Jpeg, quadrants(), 12, 24},
        {"gif", makeGif(false), ImageFormat::Gif, gifExpected, 0, 8},
        {"gif interlaced", makeGif(true), ImageFormat::Gif, gifExpected, 0, 8},
        {"tiff raw", makeTiff(COMPRESSION_NONE), ImageFormat::Tiff, opaque, 0, 24},
        {"tiff lzw", makeTiff(COMPRESSION_LZW), ImageFormat::Tiff, opaque, 0, 24},
        {"ico dib", makeIco(icoDib(), 4), ImageFormat::Ico, icoExpected, 0, 24},
        {"ico png", makeIco(encodePicture(clear, ImageFormat::Png), 4), ImageFormat::Ico, clear, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectFormat(c.bytes), c.format);
        const Picture p = decodePicture(c.bytes);
        EXPECT_EQ(p.format, c.format);
        EXPECT_EQ(p.bitCount, c.bitCount);
        if (c.format != ImageFormat::Jpeg) {
            expectSamePixels(p, c.expected, c.tolerance);
            continue;
        }
        // Lossy: the colours hold away from the edges where blocks meet.
        ASSERT_EQ(p.width, c.expected.width);
        // The points 4 and 8 lie in the first half of each axis, 24 and 28 in the second, so all
        // four quadrants are sampled, each at least 4 pixels from its borders.
        for (int y : {4, 8, 24, 28})
            for (int x : {4, 8, 24, 28})
                for (int ch = 0; ch < 4; ++ch)
                    EXPECT_NEAR(p.pixel(x, y)[ch], c.expected.pixel(x, y)[ch], c.tolerance) << x << "," << y;
    }
}

TEST(Picture, HandMadeBitmapsOfEveryLayout) {
    // Index 0 is black, 1 white, 2 red and 3 green. With 4 bits the high half of a byte comes
    // first, so 0x23 0x10 reads as 2, 3, 1: red, green, white.
    const std::string pal = bgr0(0x000000) + bgr0(0xFFFFFF) + bgr0(0xFF0000) + bgr0(0x00FF00);
    struct Case {
        const char* name;
        std::string bytes;
        // Expected rows from the top, as RGB hex per pixel.
        std::vector<std::vector<std::uint32_t>> rows;
        // False for the rle8 case: its first run fills two of three pixels and then ends the line.
        // The third pixel is never written, so its colour is 0 and its alpha is not compared.
        bool opaque = true;
    };
    // In the 1-bit case 0x40 is 0100 0000 and gives the bottom row black, white, black, while 0xA0
    // is 1010 0000 and gives the top row. In rle4 the pair 04 23 means four pixels alternating
    // between index 2 and 3. The 16-bit values are little-endian: 00 7C is 0x7C00, the red bits of
    // 5-5-5, and 1F 00 is 0x001F, which the given masks make blue.
    const Case cases[] = {
        // 1 bit: rows are bottom-up and padded to 4 bytes.
        {"1-bit", makeBmp(3, 2, 1, 0, bgr0(0x000000) + bgr0(0xFFFFFF), std::string("\x40\0\0\0\xA0\0\0\0", 8)),
         {{0xFFFFFF, 0x000000, 0xFFFFFF}, {0x000000, 0xFFFFFF, 0x000000}}},
        {"4-bit", makeBmp(3, 1, 4, 0, pal, std::string("\x23\x10\0\0", 4)), {{0xFF0000, 0x00FF00, 0xFFFFFF}}},
        {"8-bit top-down", makeBmp(2, -2, 8, 0, pal, std::string("\x02\x03\0\0\x01\x00\0\0", 8)),
         {{0xFF0000, 0x00FF00}, {0xFFFFFF, 0x000000}}},
        // Runs: 2 x index 2, end of line; absolute 3 pixels (padded); end.
        {"rle8", makeBmp(3, 2, 8, 1, pal, std::string("\x02\x02\x00\x00\x00\x03\x01\x02\x03\x00\x00\x01", 12)),
         {{0xFFFFFF, 0xFF0000, 0x00FF00}, {0xFF0000, 0xFF0000, 0}}, false},
        {"rle4", makeBmp(4, 1, 4, 2, pal, std::string("\x04\x23\x00\x01", 4)),
         {{0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00}}},
        {"16-bit 5-5-5", makeBmp(2, 1, 16, 0, "", std::string("\x00\x7C\xE0\x03", 4)), {{0xFF0000, 0x00FF00}}},
        {"16-bit 5-6-5 fields",
         makeBmp(2, 1, 16, 3, "", std::string("\x1F\x00\xE0\x07", 4),
                 std::string("\x00\xF8\0\0\xE0\x07\0\0\x1F\0\0\0", 12)),
         {{0x0000FF, 0x00FF00}}},
        // A 32-bit bitmap whose fourth bytes are all 0 is opaque.
        {"32-bit unused alpha", makeBmp(1, 1, 32, 0, "", std::string("\x10\x20\x30\x00", 4)), {{0x302010}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = decodePicture(c.bytes);
        // Both sizes are asserted before the loops index the expected rows. The top-down case is
        // declared with height -2 and has to come out as 2.
        ASSERT_EQ(p.height, int(c.rows.size()));
        ASSERT_EQ(p.width, int(c.rows[0].size()));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t* px = p.pixel(x, y);
                const std::uint32_t rgb = std::uint32_t(px[0]) << 16 | px[1] << 8 | px[2];
                EXPECT_EQ(rgb, c.rows[y][x]) << x << "," << y;
                if (c.opaque) {
                    EXPECT_EQ(px[3], 255);
                }
            }
    }
}

TEST(Picture, ClipboardBitmapRoundTrip) {
    const Picture p = sample(true);
    // A clipboard bitmap has no file header, so it goes through decodeDib directly. The sample
    // with alpha is used to show that the fourth channel survives.
    const Picture back = decodeDib(encodeDib(p));
    expectSamePixels(back, p);
    EXPECT_EQ(back.format, ImageFormat::Bmp);
}

TEST(Picture, OversizedDeclarationsAreRefusedBeforeDecoding) {
    // Headers that claim 60000 x 60000 pixels in a few bytes.
    std::string png = encodePicture(sample(false), ImageFormat::Png);
    // 60000 is 0xEA60. PNG stores it high byte first, with the width at byte 16, after the 8-byte
    // signature and the length and type of the first chunk, and the height right behind it.
    const unsigned char big[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
    std::memcpy(&png[16], big, 8);
    std::string bmp = encodePicture(sample(false), ImageFormat::Bmp);
    put32(bmp, 0);
    const std::uint32_t side = 60000;
    // In a BMP the width is at byte 18, which is 14 for the file header plus 4 for the size field,
    // and the height at 22.
    std::memcpy(&bmp[18], &side, 4);
    std::memcpy(&bmp[22], &side, 4);
    std::string gif = makeGif(false);
    // The GIF screen size sits in bytes 6 to 9, low byte first. The image inside still says 4 x 3,
    // so the declared screen alone has to cause the refusal.
    gif[6] = gif[8] = char(0x60), gif[7] = gif[9] = char(0xEA);
    for (const std::string& bytes : {png, bmp, gif}) {
        try {
            decodePicture(bytes);
            // Records the failure without leaving the loop, so the remaining formats are still
            // tried.
            ADD_FAILURE() << "decoded " << int(detectFormat(bytes));
        } catch (const ImageError&) {
        }
    }
    DecodeLimits small;
    // One less than the sample's width of 4, which shows that limits from the caller also hold for
    // the JPEG and TIFF paths.
    small.maxWidth = 3;
    EXPECT_THROW(decodePicture(encodePicture(sample(false), ImageFormat::Jpeg), small), ImageError);
    EXPECT_THROW(decodePicture(makeTiff(COMPRESSION_NONE), small), ImageError);
}

TEST(Picture, CutOrDamagedFilesGiveErrorsNotCrashes) {
    const Picture p = sample(true);
    const std::string files[] = {
        encodePicture(p, ImageFormat::Png), encodePicture(p, ImageFormat::Bmp),
        encodePicture(p, ImageFormat::Jpeg), makeGif(true), makeTiff(COMPRESSION_LZW),
        makeIco(icoDib(), 4),
    };
    int decoded = 0, refused = 0;
    for (const std::string& f : files) {
        // Tries about 40 evenly spaced places per file: 200 bytes give steps of 5. Files under 80
        // bytes are tried at every byte.
        for (std::size_t cut = 0; cut < f.size(); cut += std::max<std::size_t>(1, f.size() / 40)) {
            for (int damage = 0; damage < 2; ++damage) {
                // The first pass cuts the file at this place. The second keeps the full length and
                // changes the one byte there; XOR with a nonzero value is sure to alter it.
                std::string bytes = f.substr(0, damage ? f.size() : cut);
                if (damage && cut < bytes.size()) bytes[cut] = char(bytes[cut] ^ 0x5A);
                try {
                    const Picture q = decodePicture(bytes);
                    // Altered data may still decode, for instance when just a colour changed. Then
                    // the buffer has to fit the reported size. An exception other than ImageError
                    // is not caught and fails the test.
                    EXPECT_EQ(q.rgba.size(), std::size_t(q.width) * q.height * 4);
                    ++decoded;
                } catch (const ImageError&) {
                    ++refused;
                }
            }
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_THROW(decodePicture("not a picture"), ImageError);
    EXPECT_THROW(decodePicture(""), ImageError);
}

TEST(Picture, FormatsByNameAndExtension) {
    // The extension is matched without regard to case, and a bare ".ico" counts as an extension
    // too.
    EXPECT_EQ(formatByExtension("/a/Photo.JPEG"), ImageFormat::Jpeg);
    EXPECT_EQ(formatByExtension("scan.tif"), ImageFormat::Tiff);
    EXPECT_EQ(formatByExtension(".ico"), ImageFormat::Ico);
    EXPECT_EQ(formatByExtension("noextension"), ImageFormat::Unknown);
    EXPECT_EQ(formatName(ImageFormat::Jpeg), "JPG");
    EXPECT_TRUE(canWrite(ImageFormat::Png));
    EXPECT_FALSE(canWrite(ImageFormat::Gif));
    // GIF can be read but not written, and asking for it throws instead of returning empty bytes.
    EXPECT_THROW(encodePicture(sample(false), ImageFormat::Gif), ImageError);
}

TEST(Picture, JpegLaysTransparencyOverWhite) {
    // Transparent black: if alpha were simply dropped, the result would be black. Over white it
    // has to be near 255, with a little room for JPEG loss.
    Picture p = Picture::filled(8, 8, 0x00000000);
    const Picture back = decodePicture(encodePicture(p, ImageFormat::Jpeg, 95));
    EXPECT_GE(back.pixel(4, 4)[0], 250);
    EXPECT_EQ(back.pixel(4, 4)[3], 255);
}
