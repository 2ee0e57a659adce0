// PNG through libpng, with the same shape as the JPEG codec: the library's
// error jump lands in a function without C++ locals, and the state it leaves
// is freed by its owner.

#include "platform/image/ImageCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace qx::image::codec {

namespace {

// The text of the error that ended a read or a write.
struct ErrorText {
    // Holds 199 characters and the terminator; longer texts are cut. A fixed array lets onError
    // store the text without allocating just before it jumps.
    char message[200] = {};
};

// Holds what must survive an error jump. decodePng owns it outside runRead, so a longjmp skips no
// destructors, and the libpng structs and buffers are released with it. bytes is a view of the
// caller's data, which must stay valid during the read.
struct PngReadState : ErrorText {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string_view bytes;
    std::size_t at = 0;
    Picture pic;
    std::vector<png_bytep> rows;
    // Lets decodePng report an excessive pixel count as a size error instead of a broken file.
    bool tooLarge = false;
    png_uint_32 width = 0, height = 0;
    ~PngReadState() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Reading and writing share this handler because both register their state as ErrorText*, the type
// the cast must name. libpng does not allow an error handler to return, hence the jump to the
// setjmp in runRead or runWrite.
void onError(png_structp png, png_const_charp text) {
    auto* s = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", text ? text : "");
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

void readData(png_structp png, png_bytep out, png_size_t length) {
    auto* s = static_cast<PngReadState*>(png_get_io_ptr(png));
    // at stays within the size, so the subtraction cannot wrap, whereas at + length could. With 10
    // bytes and at = 8, a request for 4 is refused because 2 remain.
    if (length > s->bytes.size() - s->at) png_error(png, "unexpected end of file");
    std::memcpy(out, s->bytes.data() + s->at, length);
    s->at += length;
}

bool runRead(PngReadState& s, const DecodeLimits& limits) {
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, static_cast<ErrorText*>(&s), onError, onWarning);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return false;
    // An error in the calls below comes back to this point with a nonzero value, so it has to
    // precede them.
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_user_limits(s.png, png_uint_32(limits.maxWidth), png_uint_32(limits.maxHeight));
    png_set_chunk_cache_max(s.png, 1000);
    png_set_chunk_malloc_max(s.png, limits.maxWorkMemory);
    png_set_read_fn(s.png, &s, readData);
    png_read_info(s.png, s.info);
    s.width = png_get_image_width(s.png, s.info);
    s.height = png_get_image_height(s.png, s.info);
    // libpng has enforced the two sides by now, but not their product against maxPixels. This runs
    // before the pixel buffer is allocated.
    if (std::uint64_t(s.width) * s.height > limits.maxPixels) {
        s.tooLarge = true;
        return false;
    }
    const int depth = png_get_bit_depth(s.png, s.info);
    const int type = png_get_color_type(s.png, s.info);
    // Taken before the transforms change the layout: 8-bit RGBA gives 32, 16-bit RGB gives 48, a
    // 4-bit palette gives 4.
    s.pic.bitCount = type == PNG_COLOR_TYPE_PALETTE ? depth : depth * png_get_channels(s.png, s.info);
    // Turns palettes into RGB, small gray depths into 8 bits and tRNS transparency into an alpha
    // channel; the following calls bring the rest to 8-bit RGBA.
    png_set_expand(s.png);
    png_set_strip_16(s.png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
    // Opaque alpha is added only where neither an alpha channel nor tRNS already supplies the
    // fourth byte.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(s.png, s.info, PNG_INFO_tRNS))
        png_set_add_alpha(s.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    // Row pointers are width * 4 bytes apart, so a longer row would overwrite its neighbour and
    // the last would run past the buffer.
    if (png_get_rowbytes(s.png, s.info) != std::size_t(s.width) * 4) png_error(s.png, "unexpected row layout");
    s.pic.width = int(s.width);
    s.pic.height = int(s.height);
    s.pic.rgba.resize(std::size_t(s.width) * s.height * 4);
    s.rows.resize(s.height);
    // The pointers lead into rgba, which must not be resized from here on.
    for (png_uint_32 y = 0; y < s.height; ++y) s.rows[y] = s.pic.pixel(0, int(y));
    png_read_image(s.png, s.rows.data());
    // What follows the pixels (text, time) is not needed, and a damaged
    // tail does not spoil a picture that is whole.
    return true;
}

// rows points into the caller's picture or, for an opaque one, into the packed copy in rgb. As
// with reading, the state lives outside the function that the error jump lands in.
struct PngWriteState : ErrorText {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string out;
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> rgb;
    ~PngWriteState() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* s = static_cast<PngWriteState*>(png_get_io_ptr(png));
    try {
        s->out.append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        png_error(png, "out of memory");  // no exception may cross the library
    }
}

// Output goes to memory, so nothing needs flushing. Passing null instead would select libpng's
// default, which treats the io pointer as a FILE.
void flushData(png_structp) {}

bool runWrite(PngWriteState& s, const Picture& p) {
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, static_cast<ErrorText*>(&s), onError, onWarning);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return false;
    if (setjmp(png_jmpbuf(s.png))) return false;
    const bool alpha = p.hasAlpha();
    png_set_write_fn(s.png, &s, writeData, flushData);
    png_set_IHDR(s.png, s.info, png_uint_32(p.width), png_uint_32(p.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    s.rows.resize(std::size_t(p.height));
    if (alpha) {
        // libpng's signature wants non-const rows, but writing does not change them.
        for (int y = 0; y < p.height; ++y) s.rows[y] = const_cast<png_bytep>(p.pixel(0, y));
    } else {
        s.rgb.resize(std::size_t(p.width) * p.height * 3);
        // Drops each alpha byte: a 2 x 1 picture shrinks from 8 bytes to 6. The loop runs to
        // rgba.size(), so it relies on the exact buffer size that encodePicture checks.
        for (std::size_t i = 0, j = 0; i < p.rgba.size(); i += 4, j += 3) std::memcpy(&s.rgb[j], &p.rgba[i], 3);
        for (int y = 0; y < p.height; ++y) s.rows[y] = &s.rgb[std::size_t(y) * p.width * 3];
    }
    png_write_image(s.png, s.rows.data());
    png_write_end(s.png, nullptr);
    return true;
}

} // namespace

Picture decodePng(std::string_view bytes, const DecodeLimits& limits) {
    auto s = std::make_unique<PngReadState>();
    s->bytes = bytes;
    if (!runRead(*s, limits)) {
        // runRead set the flag by the same comparison, so this check throws and the broken-file
        // message is not used.
        if (s->tooLarge) limits.check(s->width, s->height);
        throw ImageError(std::string("Broken PNG: ") + s->message);
    }
    // A member is not moved implicitly on return; without std::move the pixels would be copied.
    return std::move(s->pic);
}

std::string encodePng(const Picture& picture) {
    auto s = std::make_unique<PngWriteState>();
    if (!runWrite(*s, picture)) throw ImageError(std::string("Cannot write PNG: ") + s->message);
    return std::move(s->out);
}

} // namespace qx::image::codec
