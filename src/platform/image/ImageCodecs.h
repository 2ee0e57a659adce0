#pragma once

// The decoders and encoders behind Picture.h, one file per format.

#include "platform/image/Picture.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::image::codec {

Picture decodeBmp(std::string_view bytes, const DecodeLimits& limits);
// The bitmap info header and what follows it. With icoMask the height counts
// the picture and its transparency mask, as icon files store them.
Picture decodeDibBody(std::string_view dib, const DecodeLimits& limits, bool icoMask);
Picture decodeJpeg(std::string_view bytes, const DecodeLimits& limits);
Picture decodePng(std::string_view bytes, const DecodeLimits& limits);
Picture decodeGif(std::string_view bytes, const DecodeLimits& limits);
Picture decodeTiff(std::string_view bytes, const DecodeLimits& limits);
Picture decodeIco(std::string_view bytes, const DecodeLimits& limits);

std::string encodeBmp(const Picture& picture, bool withFileHeader);
std::string encodeJpeg(const Picture& picture, int quality);
std::string encodePng(const Picture& picture);

// Little-endian fields of the Windows formats, read without running past the end.
inline std::uint16_t le16(std::string_view b, std::size_t at) {
    if (at + 2 > b.size()) return 0;
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
inline std::uint32_t le32(std::string_view b, std::size_t at) {
    if (at + 4 > b.size()) return 0;
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
inline void put16(std::string& out, std::uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
inline void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A picture of the checked size, fully transparent.
Picture blankPicture(std::int64_t width, std::int64_t height, const DecodeLimits& limits);

} // namespace qx::image::codec
