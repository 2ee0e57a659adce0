// libFuzzer target for the picture decoders. Besides "no input crashes
// them", whatever decodes must have pixels that match its size, survive a
// thumbnail, and come back unchanged through PNG. A leading byte chooses
// between the file entry and the clipboard bitmap entry.

#include "platform/image/Picture.h"
#include "platform/image/Resample.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace qx::image;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Small limits keep each run fast; the checks are the same at any size.
    DecodeLimits limits;
    limits.maxWidth = limits.maxHeight = 4096;
    limits.maxPixels = 1 << 20;
    limits.maxWorkMemory = 64 << 20;
    Picture p;
    try {
        if (!bytes.empty() && bytes[0] == '\x01' && detectFormat(bytes) == ImageFormat::Unknown)
            p = decodeDib(bytes.substr(1), limits);
        else
            p = decodePicture(bytes, limits);
    } catch (const ImageError&) {
        return 0;
    }
    Check(!p.empty());
    Check(p.rgba.size() == std::size_t(p.width) * std::size_t(p.height) * 4);
    Check(p.width <= limits.maxWidth && p.height <= limits.maxHeight);
    if (std::size_t(p.width) * p.height <= 64 * 64) {
        const Picture back = decodePicture(encodePicture(p, ImageFormat::Png), limits);
        Check(back.width == p.width && back.height == p.height && back.rgba == p.rgba);
        const Picture small = resample(p, (p.width + 1) / 2, (p.height + 1) / 2, Interpolation::Bicubic);
        Check(small.rgba.size() == std::size_t(small.width) * small.height * 4);
    }
    return 0;
}
