/*
 * Recognises pictures by their first bytes or by extension and passes them to the codec for their
 * format. decodePicture without a format asks detectFormat first, then hands over to the overload
 * that picks the codec and stamps the format on the result. Encoding goes the other way, with the
 * picture checked before a codec sees it. DecodeLimits travels along with each decode, and
 * blankPicture applies it before allocating; the scanner code starts its pages there. No state is
 * kept between calls, and problems such as an unknown format or an excessive size are thrown as
 * ImageError.
 */
#include "platform/image/Picture.h"

#include "platform/image/ImageCodecs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <system_error>

namespace qx::image {

namespace {

// The length test comes first, so memcmp does not read past a short or empty input.
bool startsWith(std::string_view bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// Searches only after the last slash or backslash, so the dot in "scans.old/page" is not taken for
// an extension. "page.1.JPG" gives "jpg"; a name without a dot gives an empty string.
std::string lowerExtension(std::string_view fileName) {
    const auto slash = fileName.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative; the unsigned cast prevents that.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

bool Picture::hasAlpha() const {
    // Index 3 is the first pixel's alpha. An opaque picture costs a full pass, and an empty one
    // counts as having no alpha.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return true;
    return false;
}

Picture Picture::filled(int width, int height, std::uint32_t colour) {
    Picture p;
    p.width = std::max(0, width);
    p.height = std::max(0, height);
    p.rgba.resize(std::size_t(p.width) * p.height * 4);
    // Red sits in the top byte: 0xFF000080 becomes 255, 0, 0, 128. Shifting gives this order
    // whatever the machine's byte order.
    const std::uint8_t c[4] = {std::uint8_t(colour >> 24), std::uint8_t(colour >> 16), std::uint8_t(colour >> 8),
                               std::uint8_t(colour)};
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) std::memcpy(&p.rgba[i], c, 4);
    return p;
}

void DecodeLimits::check(std::int64_t width, std::int64_t height) const {
    if (width <= 0 || height <= 0)
        throw ImageError("The picture has no size");
    // The sides are tested first, so the product is formed only from values that fit an int and
    // cannot overflow 64 bits. With the defaults 32768 x 3072 is just accepted, while 32768 x
    // 32768 passes both side tests and fails on its pixel count.
    if (width > maxWidth || height > maxHeight || std::uint64_t(width) * std::uint64_t(height) > maxPixels)
        throw ImageError("The picture is too large: " + std::to_string(width) + " x " + std::to_string(height));
}

ImageFormat detectFormat(std::string_view b) {
    if (startsWith(b, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
    if (startsWith(b, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
    if (startsWith(b, "GIF87a") || startsWith(b, "GIF89a")) return ImageFormat::Gif;
    if (startsWith(b, "BM") && b.size() >= 26) return ImageFormat::Bmp;
    // These signatures contain a zero byte, so their length is given. A view built from the plain
    // literal would end at the zero, and "MM" alone would match.
    if (startsWith(b, std::string_view("II*\0", 4)) || startsWith(b, std::string_view("MM\0*", 4)))
        return ImageFormat::Tiff;
    // Icons and cursors: reserved 0, type 1 or 2, at least one entry.
    if (b.size() >= 22 && codec::le16(b, 0) == 0 && (codec::le16(b, 2) == 1 || codec::le16(b, 2) == 2) &&
        codec::le16(b, 4) > 0)
        return ImageFormat::Ico;
    return ImageFormat::Unknown;
}

ImageFormat formatByExtension(std::string_view fileName) {
    const std::string ext = lowerExtension(fileName);
    if (ext == "bmp" || ext == "dib" || ext == "rle") return ImageFormat::Bmp;
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return ImageFormat::Jpeg;
    if (ext == "png") return ImageFormat::Png;
    if (ext == "gif") return ImageFormat::Gif;
    if (ext == "ico" || ext == "cur") return ImageFormat::Ico;
    if (ext == "tif" || ext == "tiff") return ImageFormat::Tiff;
    return ImageFormat::Unknown;
}

std::string_view formatName(ImageFormat f) {
    switch (f) {
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Jpeg: return "JPG";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Ico: return "ICO";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Unknown: break;
    }
    return "";
}

std::string_view formatExtension(ImageFormat f) {
    switch (f) {
    case ImageFormat::Bmp: return ".bmp";
    case ImageFormat::Jpeg: return ".jpg";
    case ImageFormat::Png: return ".png";
    case ImageFormat::Gif: return ".gif";
    case ImageFormat::Ico: return ".ico";
    case ImageFormat::Tiff: return ".tif";
    case ImageFormat::Unknown: break;
    }
    return "";
}

bool canRead(ImageFormat f) { return f != ImageFormat::Unknown; }

bool canWrite(ImageFormat f) {
    return f == ImageFormat::Bmp || f == ImageFormat::Jpeg || f == ImageFormat::Png;
}

Picture decodePicture(std::string_view bytes, const DecodeLimits& limits) {
    const ImageFormat f = detectFormat(bytes);
    if (f == ImageFormat::Unknown) throw ImageError("Unknown picture format");
    return decodePicture(bytes, f, limits);
}

Picture decodePicture(std::string_view bytes, ImageFormat format, const DecodeLimits& limits) {
    Picture p;
    switch (format) {
    case ImageFormat::Bmp: p = codec::decodeBmp(bytes, limits); break;
    case ImageFormat::Jpeg: p = codec::decodeJpeg(bytes, limits); break;
    case ImageFormat::Png: p = codec::decodePng(bytes, limits); break;
    case ImageFormat::Gif: p = codec::decodeGif(bytes, limits); break;
    case ImageFormat::Ico: p = codec::decodeIco(bytes, limits); break;
    case ImageFormat::Tiff: p = codec::decodeTiff(bytes, limits); break;
    case ImageFormat::Unknown: throw ImageError("Unknown picture format");
    }
    // Set here for every codec, so the result names the requested format whatever the decoder left
    // in the field.
    p.format = format;
    return p;
}

Picture decodeDib(std::string_view dib, const DecodeLimits& limits) {
    Picture p = codec::decodeDibBody(dib, limits, false);
    p.format = ImageFormat::Bmp;
    return p;
}

std::string encodePicture(const Picture& picture, ImageFormat format, int quality) {
    if (picture.empty()) throw ImageError("There is no picture to write");
    // The PNG encoder derives its row pointers from width and height, so a shorter buffer would be
    // read past its end. The cast makes the product size_t before it can overflow int.
    if (picture.rgba.size() != std::size_t(picture.width) * picture.height * 4)
        throw ImageError("The picture's pixels do not match its size");
    switch (format) {
    case ImageFormat::Bmp: return codec::encodeBmp(picture, true);
    case ImageFormat::Jpeg: return codec::encodeJpeg(picture, std::clamp(quality, 1, 100));
    case ImageFormat::Png: return codec::encodePng(picture);
    // GIF, ICO, TIFF and Unknown end up here, the same formats that canWrite refuses.
    default: break;
    }
    throw ImageError("Pictures cannot be written as " +
                     std::string(format == ImageFormat::Unknown ? "this format" : formatName(format)));
}

std::string encodeDib(const Picture& picture) {
    if (picture.empty()) throw ImageError("There is no picture to write");
    return codec::encodeBmp(picture, false);
}

std::string readFileBytes(const std::filesystem::path& path, std::size_t maxFileBytes) {
    std::error_code ec;
    // This overload reports failure through ec instead of throwing filesystem_error, so callers
    // get an ImageError.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw ImageError("Cannot read the file " + path.string() + ": " + ec.message());
    if (size > maxFileBytes) throw ImageError("The file is too large: " + path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImageError("Cannot open the file " + path.string());
    std::string bytes(size, '\0');
    in.read(bytes.data(), std::streamsize(size));
    // If the file shrank after its size was taken, the string is cut to what arrived, and zero
    // padding does not pass for file data.
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

namespace codec {

Picture blankPicture(std::int64_t width, std::int64_t height, const DecodeLimits& limits) {
    // Must run before the casts: narrowing to int and the allocation below rely on sides within
    // the limits. The zeroed pixels are transparent black, so a caller that wants an opaque
    // picture sets alpha itself.
    limits.check(width, height);
    Picture p;
    p.width = int(width);
    p.height = int(height);
    p.rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    return p;
}

} // namespace codec

} // namespace qx::image
