// GIF through giflib, record by record: only the first picture of an
// animation is read, and its size is checked before any pixels are.

#include "platform/image/ImageCodecs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace qx::image::codec {

namespace {

// The input and the read position in it. giflib hands it back to readGif through UserData, so it
// must live as long as the open GIF.
struct Source {
    std::string_view bytes;
    std::size_t at = 0;
};

// `at` never passes the end, so the subtraction cannot wrap. At the end of the data fewer bytes
// than asked are returned, and giflib takes that as a read error.
int readGif(GifFileType* gif, GifByteType* out, int length) {
    auto* s = static_cast<Source*>(gif->UserData);
    if (length <= 0) return 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(length), s->bytes.size() - s->at);
    std::memcpy(out, s->bytes.data() + s->at, n);
    s->at += n;
    return int(n);
}

// Closes the GIF on every way out of decodeGif, exceptions included. The error code is dropped, as
// the picture no longer depends on it.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

[[noreturn]] void broken(int code) {
    const char* text = GifErrorString(code);
    throw ImageError(std::string("Broken GIF: ") + (text ? text : "unknown error"));
}

} // namespace

Picture decodeGif(std::string_view bytes, const DecodeLimits& limits) {
    // Declared before `gif`, so it is destroyed after it.
    Source src{bytes, 0};
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, readGif, &err));
    if (!gif) broken(err);
    // -1 matches no colour index, so without a graphics control block nothing is transparent.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) broken(gif->Error);
        if (type == TERMINATE_RECORD_TYPE) throw ImageError("Broken GIF: no picture in the file");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) broken(gif->Error);
            // The first byte of an extension block is its length, and the content follows it.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            // All sub-blocks must be read to the end, where `ext` becomes null; otherwise the next
            // record type would be read from the middle of the extension.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) broken(gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) broken(gif->Error);
        const GifImageDesc& d = gif->Image;
        limits.check(d.Width, d.Height);
        // The logical screen is the picture; a frame outside it is cut. A file
        // whose screen is empty gets the frame's own size.
        std::int64_t screenW = gif->SWidth, screenH = gif->SHeight;
        // A 10x8 frame at (2, 3) then gives a 12x11 picture, with the part left of and above the
        // frame transparent.
        if (screenW <= 0 || screenH <= 0) screenW = d.Left + d.Width, screenH = d.Top + d.Height;
        Picture p = blankPicture(screenW, screenH, limits);
        // A frame's own colour table wins over the file's shared one.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        std::vector<GifPixelType> line(std::size_t(d.Width));
        // Copies the decoded line to its place on the screen and cuts what lies outside.
        // Transparent pixels are skipped, so they keep the blank picture's zero alpha.
        auto paint = [&](int row) {
            const std::int64_t y = std::int64_t(d.Top) + row;
            if (y < 0 || y >= screenH) return;
            for (int x = 0; x < d.Width; ++x) {
                const std::int64_t px = std::int64_t(d.Left) + x;
                if (px < 0 || px >= screenW) continue;
                const int index = line[std::size_t(x)];
                if (index == transparent) continue;
                std::uint8_t* dst = p.pixel(int(px), int(y));
                // An index past the table is painted black; with no table at all the index itself
                // serves as a grey level.
                if (map && index < map->ColorCount) {
                    dst[0] = map->Colors[index].Red;
                    dst[1] = map->Colors[index].Green;
                    dst[2] = map->Colors[index].Blue;
                } else if (!map) {
                    dst[0] = dst[1] = dst[2] = std::uint8_t(index);
                } else {
                    dst[0] = dst[1] = dst[2] = 0;
                }
                dst[3] = 255;
            }
        };
        // giflib unpacks lines strictly in file order, so the callers choose only where each line
        // goes.
        auto readLine = [&](int row) {
            if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) return false;
            paint(row);
            return true;
        };
        bool whole = true;
        if (d.Interlace) {
            // Interlaced lines come in four passes. For height 10 they are rows 0, 8, then 4, then
            // 2, 6, then 1, 3, 5, 7, 9.
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && whole; ++pass)
                for (int row = start[pass]; row < d.Height && whole; row += step[pass]) whole = readLine(row);
        } else {
            for (int row = 0; row < d.Height && whole; ++row) whole = readLine(row);
        }
        // A picture cut short keeps the rows it had, as viewers show it.
        p.bitCount = 8;
        return p;
    }
}

} // namespace qx::image::codec
