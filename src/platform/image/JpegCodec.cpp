// JPEG through libjpeg. The library reports errors by a jump out of its
// calls; the jump lands in the small functions below, whose state lives in
// an object on the heap that the caller owns, so nothing is left unfreed
// and no C++ frame is jumped over.

#include "platform/image/ImageCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace qx::image::codec {

namespace {

// Progressive files can ask for thousands of passes over one picture; real
// ones need a few dozen.
constexpr int kMaxScans = 500;

// `pub` must stay the first member: libjpeg knows only its address, and the handlers cast that
// back to the whole object.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg does not expect this handler to return. The text is stored first, since the caller reads
// it after the jump.
void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// The default handler would print to stderr.
void quietMessage(j_common_ptr) {}

// Errors jump back to the caller's setjmp; warnings are not printed.
jpeg_error_mgr* quietErrors(ErrorManager& err) {
    // Fills in every handler, so the two replacements have to come after it.
    jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = quietMessage;
    return &err.pub;
}

// libjpeg calls this as it works, also while it gathers the scans of a progressive file, so a long
// series is stopped midway. It leaves by the same jump as a library error, with its own message.
void scanLimit(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kMaxScans) {
            auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
            std::snprintf(err->message, sizeof err->message, "too many scans");
            std::longjmp(err->jump, 1);
        }
    }
}

// Everything runRead acquires is kept here, so the destructor frees it after a jump as well as
// after success.
struct ReadState {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    // Set only once the library object exists; destroying one that was not created would work on
    // unset state.
    bool created = false;
    Picture pic;
    std::unique_ptr<std::uint8_t[]> row;
    const DecodeLimits* limits = nullptr;
    bool tooLarge = false;
    ~ReadState() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// CMYK as Adobe writes it (inverted) or as the rest do.
void cmykRow(const std::uint8_t* src, std::uint8_t* dst, int width, bool inverted) {
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
        int c = src[0], m = src[1], y = src[2], k = src[3];
        // After this all four values are stored inverted, 255 meaning no ink, so ink and black
        // combine by a product: c = 200 and k = 128 give red 200 * 128 / 255 = 100.
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        dst[0] = std::uint8_t(c * k / 255);
        dst[1] = std::uint8_t(m * k / 255);
        dst[2] = std::uint8_t(y * k / 255);
        dst[3] = 255;
    }
}

// Returns false on a library error, with the text in s.err, or on a size over the limits, with
// tooLarge set. s.limits must be set beforehand.
bool runRead(ReadState& s, std::string_view bytes) {
    // The handlers and the jump target must both be ready before the first library call, since
    // even creating the object can fail.
    s.cinfo.err = quietErrors(s.err);
    if (setjmp(s.err.jump)) return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    // This and the progress hook come after the creation, which clears the structure except for
    // its error handler.
    s.cinfo.mem->max_memory_to_use = long(s.limits->maxWorkMemory);
    s.progress.progress_monitor = scanLimit;
    s.cinfo.progress = &s.progress;
    jpeg_mem_src(&s.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&s.cinfo, TRUE);
    const std::int64_t w = s.cinfo.image_width, h = s.cinfo.image_height;
    // Checked while only the header has been read, before the decompressor and the picture take
    // memory for the pixels.
    if (w <= 0 || h <= 0 || w > s.limits->maxWidth || h > s.limits->maxHeight ||
        std::uint64_t(w) * std::uint64_t(h) > s.limits->maxPixels) {
        s.tooLarge = true;
        return false;
    }
    // libjpeg does not turn these into RGB, so they are asked for as CMYK and converted row by row
    // in cmykRow. Other pictures are written straight into the picture's rows.
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    s.pic.bitCount = s.cinfo.num_components * 8;
    jpeg_start_decompress(&s.cinfo);
    s.pic.width = int(s.cinfo.output_width);
    s.pic.height = int(s.cinfo.output_height);
    s.pic.rgba.resize(std::size_t(s.pic.width) * s.pic.height * 4);
    if (cmyk) s.row.reset(new std::uint8_t[std::size_t(s.pic.width) * 4]);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int y = int(s.cinfo.output_scanline);
        JSAMPROW target = cmyk ? s.row.get() : s.pic.pixel(0, y);
        if (jpeg_read_scanlines(&s.cinfo, &target, 1) != 1) break;
        if (cmyk) cmykRow(s.row.get(), s.pic.pixel(0, y), s.pic.width, s.cinfo.saw_Adobe_marker);
    }
    // A file cut short keeps the rows it had (the rest stays transparent).
    jpeg_abort_decompress(&s.cinfo);
    return true;
}

// libjpeg allocates `buffer` with malloc and leaves it to its user, so destroying the compressor
// does not free it; the destructor does both.
struct WriteState {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    bool created = false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::unique_ptr<std::uint8_t[]> row;
    ~WriteState() {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

bool runWrite(WriteState& s, const Picture& p, int quality) {
    s.cinfo.err = quietErrors(s.err);
    if (setjmp(s.err.jump)) return false;
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    jpeg_mem_dest(&s.cinfo, &s.buffer, &s.size);
    s.cinfo.image_width = JDIMENSION(p.width);
    s.cinfo.image_height = JDIMENSION(p.height);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality and the other
    // choices follow, or they would be overwritten.
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    // Takes an extra pass to fit the Huffman tables to this picture, for a smaller file.
    s.cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&s.cinfo, TRUE);
    s.row.reset(new std::uint8_t[std::size_t(p.width) * 3]);
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        const std::uint8_t* src = p.pixel(0, int(s.cinfo.next_scanline));
        std::uint8_t* d = s.row.get();
        for (int x = 0; x < p.width; ++x, src += 4, d += 3) {
            // No alpha in JPEG: transparent parts are laid over white.
            const int a = src[3];
            // The 127 rounds to nearest. A value of 100 at alpha 128 gives (12800 + 32385 + 127) /
            // 255 = 177.
            for (int c = 0; c < 3; ++c) d[c] = std::uint8_t((src[c] * a + 255 * (255 - a) + 127) / 255);
        }
        JSAMPROW rows[1] = {s.row.get()};
        jpeg_write_scanlines(&s.cinfo, rows, 1);
    }
    // Flushes the last data and sets `buffer` and `size` to their final values; they are not to be
    // used before this.
    jpeg_finish_compress(&s.cinfo);
    return true;
}

} // namespace

Picture decodeJpeg(std::string_view bytes, const DecodeLimits& limits) {
    auto s = std::make_unique<ReadState>();
    s->limits = &limits;
    if (!runRead(*s, bytes)) {
        // The limits' own check goes first, so an oversized picture is reported by it and not as a
        // broken file. Throwing is left to this function, outside the code that libjpeg may jump
        // through.
        if (s->tooLarge) limits.check(s->cinfo.image_width, s->cinfo.image_height);
        throw ImageError(std::string("Broken JPEG: ") + s->err.message);
    }
    return std::move(s->pic);
}

std::string encodeJpeg(const Picture& picture, int quality) {
    auto s = std::make_unique<WriteState>();
    if (!runWrite(*s, picture, quality)) throw ImageError(std::string("Cannot write JPEG: ") + s->err.message);
    // Copied out here because `s` frees the buffer on return.
    return std::string(reinterpret_cast<const char*>(s->buffer), s->size);
}

} // namespace qx::image::codec
