// Windows bitmaps (BMP files and clipboard DIBs) and icons. Read by hand:
// the layout is small, and every offset and count in it comes from the file,
// so each one is checked against the bytes that are really there.

#include "platform/image/ImageCodecs.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qx::image::codec {

namespace {

// Values of the header's compression field. decodeDibAt refuses any other value, and only the last
// two make the colour masks count.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

[[noreturn]] void broken(const char* what) { throw ImageError(std::string("Broken bitmap: ") + what); }

// One colour channel given by a bit mask, scaled to 8 bits.
struct Channel {
    // `shift` is the position of the mask's lowest set bit and `bits` the length of the run of
    // ones from there: 0x07E0 gives shift 5 and bits 6.
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        // A zero mask means the channel is absent. Without this return the search for the lowest
        // set bit would find none and shift past 31.
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    // Scales with rounding so that the channel's full value becomes 255. With mask 0x07E0 and v =
    // 0x0400, x is 32 and max is 63, so the result is (32 * 255 + 31) / 63 = 130. The product is
    // taken in 64 bits because a wide mask would overflow 32.
    std::uint8_t get(std::uint32_t v) const {
        if (!mask) return 0;
        const std::uint32_t x = (v & mask) >> shift;
        const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        return std::uint8_t((std::uint64_t(x) * 255 + max / 2) / max);
    }
};

// The header in one form, whichever layout the file used. `height` is kept positive and the row
// order goes to `topDown`; sizes are 64-bit so that later products of them do not overflow an int.
struct DibHeader {
    std::uint32_t size = 0;
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    bool hasMasks = false;
    // Offset of the palette from the header's start, its entry size and count.
    std::size_t paletteAt = 0;
    int paletteEntry = 4;
    std::size_t paletteCount = 0;
};

// The first field, the header's own size, chooses the layout. le32 and le16 give 0 past the end,
// so an input under four bytes ends up as "unknown header". Only the layout is settled here;
// whether compression and bit count fit together is left to decodeDibAt.
DibHeader readHeader(std::string_view dib) {
    DibHeader h;
    h.size = le32(dib, 0);
    // The old 12-byte header has unsigned 16-bit sizes, no compression field and palette entries
    // of three bytes instead of four.
    if (h.size == 12) {
        if (dib.size() < 12) broken("short header");
        h.width = le16(dib, 4);
        h.height = le16(dib, 6);
        h.bitCount = le16(dib, 10);
        h.paletteEntry = 3;
    } else if (h.size >= 40 && h.size <= 1024) {
        if (dib.size() < h.size) broken("short header");
        h.width = std::int32_t(le32(dib, 4));
        const std::int32_t height = std::int32_t(le32(dib, 8));
        h.topDown = height < 0;
        // Widened before the sign is turned, because -2147483648 has no positive counterpart in 32
        // bits.
        h.height = height < 0 ? -std::int64_t(height) : height;
        h.bitCount = le16(dib, 14);
        h.compression = le32(dib, 16);
        h.colorsUsed = le32(dib, 32);
        h.hasMasks = h.compression == kBitFields || h.compression == kAlphaBitFields;
        // These masks are read whatever the compression is, but readRows uses them only when
        // hasMasks is set. The palette then starts after the whole header, as paletteAt is still
        // 0.
        if (h.size >= 52) {
            // Masks inside a V2 or later header.
            for (int i = 0; i < 3; ++i) h.masks[i] = le32(dib, 40 + 4 * i);
            if (h.size >= 56) h.masks[3] = le32(dib, 52);
        } else if (h.hasMasks) {
            // Masks right after a plain 40-byte header, before the palette.
            const int count = h.compression == kAlphaBitFields ? 4 : 3;
            if (dib.size() < 40 + 4 * std::size_t(count)) broken("short masks");
            for (int i = 0; i < count; ++i) h.masks[i] = le32(dib, 40 + 4 * i);
            h.paletteAt = 40 + 4 * std::size_t(count);
        }
    } else {
        broken("unknown header");
    }
    // Still 0 unless masks followed a 40-byte header, where the palette starts 12 or 16 bytes
    // later.
    if (!h.paletteAt) h.paletteAt = h.size;
    if (h.bitCount <= 8) {
        if (h.bitCount != 1 && h.bitCount != 2 && h.bitCount != 4 && h.bitCount != 8) broken("bit count");
        // A count of 0, or one not below the full size, means a full palette: at 8 bits,
        // colorsUsed 16 gives 16 entries, while 0 or 5000 gives 256. So paletteCount cannot pass
        // 256.
        const std::size_t full = std::size_t(1) << h.bitCount;
        h.paletteCount = h.colorsUsed && h.colorsUsed < full ? h.colorsUsed : full;
    } else if (h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) {
        broken("bit count");
    } else if (h.colorsUsed && h.colorsUsed <= 256) {
        // A palette that true-colour bitmaps may carry for display; skipped.
        h.paletteCount = h.colorsUsed;
    }
    return h;
}

// Rows are padded to a multiple of four bytes. Three pixels at 24 bits are 72 bits, so (72 + 31) /
// 32 = 3 words, or 12 bytes for 9 bytes of colour.
std::size_t rowBytes(std::int64_t width, int bitCount) {
    return std::size_t((width * bitCount + 31) / 32) * 4;
}

// Colours in the picture's own order, red, green, blue, alpha, so that a pixel is one 4-byte copy.
struct Palette {
    std::array<std::uint8_t, 256 * 4> rgba{};
    std::size_t count = 0;
    // Pixel data may name an index beyond a short palette; it comes out as opaque black instead of
    // reading outside the entries in use.
    const std::uint8_t* at(std::size_t i) const {
        static const std::uint8_t black[4] = {0, 0, 0, 255};
        return i < count ? &rgba[i * 4] : black;
    }
};

Palette readPalette(std::string_view dib, const DibHeader& h) {
    Palette p;
    // Deeper pixels hold their colour themselves, so the palette stays empty and nothing looks it
    // up.
    if (h.bitCount > 8) return p;
    const std::size_t need = h.paletteAt + h.paletteCount * h.paletteEntry;
    // Must come before the loop, which indexes `dib` without further checks.
    if (need > dib.size()) broken("short palette");
    p.count = std::min<std::size_t>(h.paletteCount, 256);
    for (std::size_t i = 0; i < p.count; ++i) {
        const std::size_t at = h.paletteAt + i * h.paletteEntry;
        // The file stores blue, green, red. A fourth byte, where there is one, is not alpha and is
        // passed over.
        p.rgba[i * 4 + 0] = std::uint8_t(dib[at + 2]);
        p.rgba[i * 4 + 1] = std::uint8_t(dib[at + 1]);
        p.rgba[i * 4 + 2] = std::uint8_t(dib[at + 0]);
        p.rgba[i * 4 + 3] = 255;
    }
    return p;
}

// Uncompressed rows, palette or true colour or bit fields.
void readRows(std::string_view bits, const DibHeader& h, const Palette& pal, std::int64_t rows, Picture& p) {
    const std::size_t stride = rowBytes(h.width, h.bitCount);
    // This one check covers every read from `src` below, since no row reads beyond its stride.
    // decodeDibAt also relies on it when it cuts off the icon mask after these rows.
    if (stride * std::size_t(rows) > bits.size()) broken("short pixel data");
    Channel r(0x00FF0000), g(0x0000FF00), b(0x000000FF), a(0);
    // Without masks, 16-bit pixels are 5-5-5 and the top bit is unused. The masks set above are
    // the 32-bit layout.
    if (h.bitCount == 16 && !h.hasMasks) r = Channel(0x7C00), g = Channel(0x03E0), b = Channel(0x001F);
    if (h.hasMasks) {
        r = Channel(h.masks[0]);
        g = Channel(h.masks[1]);
        b = Channel(h.masks[2]);
        a = Channel(h.masks[3]);
    } else if (h.bitCount == 32) {
        // The top byte is taken as alpha on trial; the end of the function decides whether it
        // really was.
        a = Channel(0xFF000000);
    }
    bool anyAlpha = false;
    for (std::int64_t fileRow = 0; fileRow < rows; ++fileRow) {
        // Files normally start with the bottom row: of 4 rows, file row 0 lands on y = 3. Top-down
        // files keep their order.
        const std::int64_t y = h.topDown ? fileRow : rows - 1 - fileRow;
        const auto* src = reinterpret_cast<const std::uint8_t*>(bits.data()) + stride * std::size_t(fileRow);
        std::uint8_t* dst = p.pixel(0, int(y));
        for (std::int64_t x = 0; x < h.width; ++x, dst += 4) {
            switch (h.bitCount) {
            case 1: case 2: case 4: case 8: {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 reads byte 1 with
                // shift 4, and x = 3 reads the same byte with shift 0.
                const int perByte = 8 / h.bitCount;
                const std::uint8_t byte = src[x / perByte];
                const int shift = 8 - h.bitCount * (int(x % perByte) + 1);
                std::memcpy(dst, pal.at((byte >> shift) & ((1 << h.bitCount) - 1)), 4);
                break;
            }
            case 24:
                dst[0] = src[x * 3 + 2];
                dst[1] = src[x * 3 + 1];
                dst[2] = src[x * 3 + 0];
                dst[3] = 255;
                break;
            case 16: case 32: {
                std::uint32_t v = 0;
                if (h.bitCount == 16) v = std::uint32_t(src[x * 2]) | std::uint32_t(src[x * 2 + 1]) << 8;
                else v = std::uint32_t(src[x * 4]) | std::uint32_t(src[x * 4 + 1]) << 8 |
                         std::uint32_t(src[x * 4 + 2]) << 16 | std::uint32_t(src[x * 4 + 3]) << 24;
                dst[0] = r.get(v);
                dst[1] = g.get(v);
                dst[2] = b.get(v);
                dst[3] = a.mask ? a.get(v) : 255;
                // One pixel with alpha above 0 is enough to believe the channel for the whole
                // picture.
                if (a.mask && dst[3]) anyAlpha = true;
                break;
            }
            default: broken("bit count");
            }
        }
    }
    // Most 32-bit bitmaps leave the fourth byte 0: then it is no alpha.
    if (a.mask && !anyAlpha)
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
}

// Run-length encoded 8- and 4-bit bitmaps (always bottom-up). Pixels that
// the runs skip stay transparent.
void readRle(std::string_view bits, const DibHeader& h, const Palette& pal, Picture& p) {
    const bool four = h.compression == kRle4;
    std::size_t i = 0;
    std::int64_t x = 0, y = 0;  // y counts rows from the bottom
    // Draws one pixel and moves right. Positions outside the picture are passed over without
    // drawing, so a jump or a long run cannot write outside it, while x still advances.
    auto put = [&](std::size_t index) {
        if (x < h.width && y < h.height) std::memcpy(p.pixel(int(x), int(h.height - 1 - y)), pal.at(index), 4);
        ++x;
    };
    auto byte = [&]() -> std::uint8_t {
        if (i >= bits.size()) broken("short run data");
        return std::uint8_t(bits[i++]);
    };
    // Data that ends without the end-of-bitmap mark keeps what it drew.
    while (y < h.height && i + 2 <= bits.size()) {
        const std::uint8_t count = byte();
        const std::uint8_t value = byte();
        if (count) {
            // A run repeats one byte and stops at the right edge; it does not wrap to the next
            // row. In 4-bit data the two halves alternate, high half first: count 5 with value
            // 0x12 draws 1, 2, 1, 2, 1.
            for (int k = 0; k < count && x < h.width; ++k)
                put(four ? (k % 2 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        // A count of 0 is an escape and the second byte says which: 0 ends the row, 1 ends the
        // bitmap, 2 moves right and up by the next two bytes, and 3 or more starts a literal run
        // of that length.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (i + 2 > bits.size()) break;
            x += byte();
            y += byte();
        } else {
            // An absolute run of `value` pixels, padded to a whole word.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (i + bytes > bits.size()) broken("short run data");
            for (int k = 0; k < value; ++k) {
                const std::uint8_t b = std::uint8_t(bits[i + (four ? k / 2 : k)]);
                put(four ? (k % 2 ? b & 0x0F : b >> 4) : b);
            }
            // The padding is skipped too, or the next pair would be read one byte off. Five 4-bit
            // pixels take 3 bytes, so i moves by 4.
            i += bytes + (bytes & 1);
        }
    }
}

// The 1-bit transparency mask of an icon, after its colour rows.
void applyIcoMask(std::string_view mask, std::int64_t width, std::int64_t height, Picture& p) {
    // The mask has one bit per pixel, padded like any other row, and is stored bottom row first. A
    // set bit makes the pixel transparent and leaves its colour alone.
    const std::size_t stride = rowBytes(width, 1);
    if (stride * std::size_t(height) > mask.size()) return;  // icons without a mask stay opaque
    for (std::int64_t row = 0; row < height; ++row) {
        const auto* src = reinterpret_cast<const std::uint8_t*>(mask.data()) + stride * std::size_t(row);
        const int y = int(height - 1 - row);
        for (std::int64_t x = 0; x < width; ++x)
            if ((src[x / 8] >> (7 - x % 8)) & 1) p.pixel(int(x), y)[3] = 0;
    }
}

} // namespace

// Declared ahead because decodeDibBody calls it. `pixelsAt` counts from the start of the info
// header; npos means that the pixels directly follow the header, masks and palette.
Picture decodeDibAt(std::string_view dib, const DecodeLimits& limits, bool icoMask, std::size_t pixelsAt);

Picture decodeDibBody(std::string_view dib, const DecodeLimits& limits, bool icoMask) {
    return decodeDibAt(dib, limits, icoMask, std::string_view::npos);
}

// Refuses headers that do not fit together before blankPicture makes the picture, then reads the
// palette, finds the pixels and hands them to readRle or readRows.
Picture decodeDibAt(std::string_view dib, const DecodeLimits& limits, bool icoMask, std::size_t pixelsAt) {
    DibHeader h = readHeader(dib);
    std::int64_t height = h.height;
    if (icoMask) {
        // The stored height covers colour rows and mask rows: a 32 by 32 icon says 64. From here
        // on the halved `height` is the picture's, while h.height keeps the stored one until it is
        // replaced.
        height /= 2;
        h.topDown = false;
    }
    if (h.compression != kRgb && h.compression != kRle8 && h.compression != kRle4 && h.compression != kBitFields &&
        h.compression != kAlphaBitFields)
        broken("unsupported compression");
    if ((h.compression == kRle8 && h.bitCount != 8) || (h.compression == kRle4 && h.bitCount != 4) ||
        (h.hasMasks && h.bitCount != 16 && h.bitCount != 32))
        broken("compression does not fit the bit count");
    if ((h.compression == kRle8 || h.compression == kRle4) && h.topDown) broken("top-down run data");
    Picture p = blankPicture(h.width, height, limits);
    const Palette pal = readPalette(dib, h);
    if (pixelsAt == std::string_view::npos) pixelsAt = h.paletteAt + h.paletteCount * h.paletteEntry;
    if (pixelsAt > dib.size()) broken("pixel data outside the file");
    const std::string_view bits = dib.substr(pixelsAt);
    if (h.compression == kRle8 || h.compression == kRle4) {
        // readRle takes its bounds and its bottom-up flip from h.height, so this must match the
        // picture made above.
        h.height = height;
        readRle(bits, h, pal, p);
    } else {
        DibHeader rows = h;
        rows.height = height;
        readRows(bits, rows, pal, height, p);
        if (icoMask) {
            // The mask starts where the colour rows end. readRows has already found that many
            // bytes in `bits`, so the substr below cannot throw.
            const std::size_t maskAt = rowBytes(h.width, h.bitCount) * std::size_t(height);
            // 32-bit icons carry their own alpha; the others use the mask.
            if (h.bitCount != 32 || !p.hasAlpha()) applyIcoMask(bits.substr(maskAt), h.width, height, p);
        }
    }
    p.bitCount = h.bitCount;
    return p;
}

Picture decodeBmp(std::string_view bytes, const DecodeLimits& limits) {
    // 14 bytes of file header and at least the 12 of the smallest info header.
    if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') broken("no bitmap file header");
    const std::uint32_t pixelsAt = le32(bytes, 10);
    if (pixelsAt < 14 || pixelsAt > bytes.size()) broken("pixel data outside the file");
    // The file counts the pixel offset from its own start, but decodeDibAt from the info header.
    // An offset of 54 becomes 40, right behind a plain header without a palette.
    return decodeDibAt(bytes.substr(14), limits, false, pixelsAt - 14);
}

// The directory is a 6-byte head and 16 bytes per picture. One entry is chosen from it, and only
// that picture is decoded.
Picture decodeIco(std::string_view bytes, const DecodeLimits& limits) {
    const std::size_t count = le16(bytes, 4);
    if (le16(bytes, 0) != 0 || count == 0 || 6 + count * 16 > bytes.size()) throw ImageError("Broken icon file");
    // The largest picture of the icon, the deepest colour among equals.
    std::size_t best = 0;
    std::int64_t bestArea = -1;
    int bestBits = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + i * 16;
        // The sizes are single bytes, so 256 is stored as 0.
        const int w = std::uint8_t(bytes[e]) ? std::uint8_t(bytes[e]) : 256;
        const int h = std::uint8_t(bytes[e + 1]) ? std::uint8_t(bytes[e + 1]) : 256;
        const int bits = le16(bytes, e + 6);
        // Entries of 32x32 at 8 bits, 32x32 at 32 bits and 16x16 at 32 bits yield the second. On a
        // full tie the earlier one stays.
        if (std::int64_t(w) * h > bestArea || (std::int64_t(w) * h == bestArea && bits > bestBits)) {
            best = e;
            bestArea = std::int64_t(w) * h;
            bestBits = bits;
        }
    }
    const std::uint32_t size = le32(bytes, best + 8);
    const std::uint32_t at = le32(bytes, best + 12);
    // Written as a subtraction after `at` is checked, so that a huge offset plus size cannot wrap
    // around and pass.
    if (at > bytes.size() || size > bytes.size() - at) throw ImageError("Broken icon file");
    const std::string_view data = bytes.substr(at, size);
    // An icon entry may hold a whole PNG file; otherwise it is a bitmap without its file header,
    // with the mask after the colours.
    Picture p = detectFormat(data) == ImageFormat::Png ? decodePng(data, limits) : decodeDibBody(data, limits, true);
    p.format = ImageFormat::Ico;
    return p;
}

// Writes a plain 40-byte header and uncompressed rows, without a palette. Leaving out the 14-byte
// file header gives the form the clipboard uses.
std::string encodeBmp(const Picture& p, bool withFileHeader) {
    const bool alpha = p.hasAlpha();
    // The fourth byte is spent only when there is transparency to keep.
    const int bitCount = alpha ? 32 : 24;
    const std::size_t stride = rowBytes(p.width, bitCount);
    const std::size_t imageSize = stride * std::size_t(p.height);
    std::string out;
    out.reserve(14 + 40 + imageSize);
    if (withFileHeader) {
        out += "BM";
        put32(out, std::uint32_t(14 + 40 + imageSize));
        put32(out, 0);
        put32(out, 14 + 40);
    }
    put32(out, 40);
    put32(out, std::uint32_t(p.width));
    put32(out, std::uint32_t(p.height));  // bottom-up
    put16(out, 1);
    put16(out, std::uint16_t(bitCount));
    put32(out, kRgb);
    put32(out, std::uint32_t(imageSize));
    put32(out, 3780);  // 96 dpi in pixels per metre
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    // One buffer serves all rows. Its padding bytes are not touched in the loop, so they stay 0:
    // at width 3 and 24 bits, bytes 9 to 11 of each row.
    std::string row(stride, '\0');
    for (int y = p.height - 1; y >= 0; --y) {
        const std::uint8_t* src = p.pixel(0, y);
        for (int x = 0; x < p.width; ++x, src += 4) {
            char* d = &row[std::size_t(x) * (bitCount / 8)];
            d[0] = char(src[2]);
            d[1] = char(src[1]);
            d[2] = char(src[0]);
            if (alpha) d[3] = char(src[3]);
        }
        out += row;
    }
    return out;
}

} // namespace qx::image::codec
