// TIFF through libtiff's RGBA interface, which covers the compressions and
// photometric kinds scanners and fax programs write. The file is read from
// memory; libtiff's messages are kept for the error text, never printed.

#include "platform/image/ImageCodecs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <tiffio.h>

namespace qx::image::codec {

namespace {

struct TiffSource {
    std::string_view bytes;
    toff_t at = 0;
    char message[256] = {};
};

tmsize_t readProc(thandle_t h, void* out, tmsize_t size) {
    auto* s = static_cast<TiffSource*>(h);
    if (size <= 0 || s->at >= s->bytes.size()) return 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(size), s->bytes.size() - std::size_t(s->at));
    std::memcpy(out, s->bytes.data() + s->at, n);
    s->at += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekProc(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<TiffSource*>(h);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return toff_t(-1);
    const toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? toff_t(s->bytes.size()) : 0;
    // Offsets wrap as unsigned numbers; a place past the end only reads nothing.
    s->at = base + offset;
    return s->at;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<TiffSource*>(h)->bytes.size(); }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* s = static_cast<TiffSource*>(user);
    if (!s->message[0]) {
        char text[200];
        std::vsnprintf(text, sizeof text, fmt, ap);
        std::snprintf(s->message, sizeof s->message, "%s%s%s", module ? module : "", module ? ": " : "", text);
    }
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

} // namespace

Picture decodeTiff(std::string_view bytes, const DecodeLimits& limits) {
    // Codecs inside libtiff still report through the process-wide handlers.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    TiffSource src{bytes};
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(limits.maxWorkMemory));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, &src);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("memory", "rm", &src, readProc, writeProc, seekProc,
                                                            closeProc, sizeProc, mapProc, unmapProc,
                                                            options.get()));
    auto fail = [&](const char* what) {
        throw ImageError(std::string("Broken TIFF: ") + (src.message[0] ? src.message : what));
    };
    if (!tif) fail("cannot open");
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 1, samples = 1;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    Picture p = blankPicture(w, h, limits);
    char reason[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), reason)) throw ImageError(std::string("Unsupported TIFF: ") + reason);
    // The raster is 32-bit words of R, G, B, A from the low byte up.
    static_assert(sizeof(std::uint32_t) == 4);
    std::unique_ptr<std::uint32_t[]> raster(new std::uint32_t[std::size_t(w) * h]);
    if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.get(), ORIENTATION_TOPLEFT, 0)) fail("cannot read");
    for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i) {
        const std::uint32_t v = raster[i];
        p.rgba[i * 4 + 0] = std::uint8_t(TIFFGetR(v));
        p.rgba[i * 4 + 1] = std::uint8_t(TIFFGetG(v));
        p.rgba[i * 4 + 2] = std::uint8_t(TIFFGetB(v));
        p.rgba[i * 4 + 3] = std::uint8_t(TIFFGetA(v));
    }
    p.bitCount = bits * samples;
    return p;
}

} // namespace qx::image::codec
