#pragma once

// Pictures in memory and the file formats the program reads and writes.
//
// A decoded picture is always 8-bit RGBA, rows from the top, so that
// drawing, resampling and encoding deal with one layout. What the file held
// (its format and bits per pixel) travels along for the status line and
// for encoders that want to keep it.
//
// Pictures come from outside (files, database fields, the clipboard, a
// scanner), so every decoder checks the declared size against limits before
// it allocates anything, and a broken or hostile file ends in ImageError,
// never in a crash.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx::image {

class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ImageFormat { Unknown, Bmp, Jpeg, Png, Gif, Ico, Tiff };

struct Picture {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes: red, green, blue, alpha (255 opaque).
    std::vector<std::uint8_t> rgba;
    // What the source held: its format and bits per pixel (24 for a colour
    // JPEG, 8 for a palette GIF, 32 for a PNG with alpha ...).
    ImageFormat format = ImageFormat::Unknown;
    int bitCount = 32;

    bool empty() const { return width <= 0 || height <= 0; }
    bool hasAlpha() const;
    std::uint8_t* pixel(int x, int y) { return rgba.data() + (std::size_t(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const { return rgba.data() + (std::size_t(y) * width + x) * 4; }

    // A picture of the given size filled with one colour.
    static Picture filled(int width, int height, std::uint32_t rgbaColour);
};

// Refuses pictures that would take more than the program is willing to give
// one picture. The defaults hold an A3 page scanned at 600 dpi.
struct DecodeLimits {
    int maxWidth = 32768;
    int maxHeight = 32768;
    std::uint64_t maxPixels = std::uint64_t(96) << 20;
    // Bytes one decoder may take for its own buffers besides the pixels.
    std::size_t maxWorkMemory = std::size_t(256) << 20;
    // Throws ImageError when width x height is outside the limits.
    void check(std::int64_t width, std::int64_t height) const;
};

// The format by the file's first bytes; Unknown when none matches.
ImageFormat detectFormat(std::string_view bytes);
// By a file name's extension ("photo.JPG", ".tif"), case ignored.
ImageFormat formatByExtension(std::string_view fileName);
// "BMP", "JPG", "PNG", "GIF", "ICO", "TIFF"; "" for Unknown.
std::string_view formatName(ImageFormat format);
// The usual extension with its dot (".jpg", ".tif").
std::string_view formatExtension(ImageFormat format);
bool canRead(ImageFormat format);
bool canWrite(ImageFormat format);

// Any format recognised by its bytes; ImageError when none is, or when the
// bytes are broken or the picture is over the limits.
Picture decodePicture(std::string_view bytes, const DecodeLimits& limits = {});
// The bytes read as this format only.
Picture decodePicture(std::string_view bytes, ImageFormat format, const DecodeLimits& limits = {});
// A device-independent bitmap as the clipboard carries it: the bitmap info
// header and the pixels, without the 14-byte file header of a BMP file.
Picture decodeDib(std::string_view dib, const DecodeLimits& limits = {});

// Bmp, Jpeg (quality 1 to 100) and Png; ImageError for the others. A JPEG
// has no alpha: transparent pixels are laid over white.
std::string encodePicture(const Picture& picture, ImageFormat format, int quality = 90);
// The clipboard form of encodePicture(..., Bmp).
std::string encodeDib(const Picture& picture);

// A whole file's bytes; ImageError when it cannot be read or is larger than
// maxFileBytes (checked before reading).
std::string readFileBytes(const std::filesystem::path& path, std::size_t maxFileBytes = std::size_t(1) << 30);

} // namespace qx::image
