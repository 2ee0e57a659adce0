/*
 * Scans pages through SANE and turns them into opaque RGBA pictures. The library is started by the
 * first Scanner and shut down with the last, counted under one mutex that also serialises listing
 * and scanning. A scan opens the device, applies the options, then reads frame after frame into a
 * byte buffer and converts each into the same picture. Errors from the library become ScanError,
 * while a page over the size limits is refused through DecodeLimits.
 */
#include "platform/image/Scanner.h"

#include "platform/image/ImageCodecs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <sane/sane.h>

namespace qx::image {

namespace {

// Guards saneUsers and the SANE calls of every Scanner in the process. It is not recursive, so a
// method holding it must not call another that locks it.
std::mutex saneMutex;
int saneUsers = 0;

[[noreturn]] void fail(const std::string& what, SANE_Status status) {
    throw ScanError(what + ": " + sane_strstatus(status));
}

// Closes the device on every way out of scan, including exceptions.
struct DeviceCloser {
    void operator()(void* handle) const { sane_close(static_cast<SANE_Handle>(handle)); }
};
using Device = std::unique_ptr<void, DeviceCloser>;

const SANE_Option_Descriptor* findOption(SANE_Handle h, const std::string& name, SANE_Int& index) {
    // Starts at 1 because SANE reserves option 0 for the number of options. A null descriptor
    // marks the end of the list, and index is then left untouched.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d) return nullptr;
        if (d->name && name == d->name) {
            index = i;
            return d;
        }
    }
}

void setOption(SANE_Handle h, const std::string& name, const std::string& value) {
    SANE_Int index = 0;
    // Looked up anew for each option, since setting one may activate or change others.
    const SANE_Option_Descriptor* d = findOption(h, name, index);
    if (!d) throw ScanError("The scanner has no option \"" + name + "\"");
    if (!SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
        throw ScanError("The scanner's option \"" + name + "\" cannot be set now");
    SANE_Status st = SANE_STATUS_GOOD;
    SANE_Int info = 0;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        // The comparison is exact: "yes", "1" and "true" switch the option on, other text switches
        // it off.
        SANE_Bool v = (value == "yes" || value == "1" || value == "true") ? SANE_TRUE : SANE_FALSE;
        st = sane_control_option(h, index, SANE_ACTION_SET_VALUE, &v, &info);
        break;
    }
    case SANE_TYPE_INT: case SANE_TYPE_FIXED: {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // The whole text must be a number: "300" passes, while "300dpi" and an empty value are
        // refused.
        if (end == value.c_str() || *end) throw ScanError("Not a number for \"" + name + "\": " + value);
        // Options that are lists of numbers (geometry) take the value for each.
        const std::size_t count = std::max<std::size_t>(1, std::size_t(d->size) / sizeof(SANE_Word));
        // An integer option drops the fraction, so "2.9" becomes 2. SANE_FIX scales by 65536, so
        // "1.5" becomes 98304.
        std::vector<SANE_Word> words(count, d->type == SANE_TYPE_INT ? SANE_Word(number) : SANE_FIX(number));
        st = sane_control_option(h, index, SANE_ACTION_SET_VALUE, words.data(), &info);
        break;
    }
    case SANE_TYPE_STRING: {
        std::string buffer(value);
        // d->size is the option's full buffer size, and the backend may write the accepted value
        // back into it, so the buffer is never shorter. A longer value still gets its terminating
        // zero.
        buffer.resize(std::max<std::size_t>(std::size_t(d->size), value.size() + 1), '\0');
        st = sane_control_option(h, index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
        break;
    }
    default:
        throw ScanError("The scanner's option \"" + name + "\" takes no value");
    }
    if (st != SANE_STATUS_GOOD) fail("The scanner refused \"" + name + "\" = \"" + value + "\"", st);
}

// The samples of one line at the frame's depth as 8-bit values.
std::uint8_t sample(const std::uint8_t* line, int depth, std::size_t i, bool gray) {
    if (depth == 1) {
        // The leftmost pixel is the highest bit: i = 10 reads bit 5 of byte 1.
        const bool set = (line[i / 8] >> (7 - i % 8)) & 1;
        // A 1-bit gray line has 1 for black; colour channels have 1 for full.
        return gray ? (set ? 0 : 255) : (set ? 255 : 0);
    }
    if (depth == 16) {
        std::uint16_t v;
        // SANE sends 16-bit samples in the machine's byte order, so they are read as a native
        // integer; memcpy avoids an alignment requirement. Keeping the high byte turns 0x1234 into
        // 0x12.
        std::memcpy(&v, line + i * 2, 2);
        return std::uint8_t(v >> 8);
    }
    return line[i];
}

} // namespace

// Vendor and model are joined by a space only when both are present. The device name stands in
// when both are empty.
std::string ScanSource::title() const {
    std::string t = vendor;
    if (!model.empty()) t += (t.empty() ? "" : " ") + model;
    return t.empty() ? name : t;
}

Scanner::Scanner() {
    std::lock_guard lock(saneMutex);
    if (saneUsers == 0) {
        SANE_Int version = 0;
        const SANE_Status st = sane_init(&version, nullptr);
        // Throws before the count goes up, so a failed start leaves it at 0 and the next Scanner
        // tries again.
        if (st != SANE_STATUS_GOOD) fail("The scanner library did not start", st);
    }
    ++saneUsers;
}

Scanner::~Scanner() {
    std::lock_guard lock(saneMutex);
    if (--saneUsers == 0) sane_exit();
}

std::vector<ScanSource> Scanner::sources() const {
    std::lock_guard lock(saneMutex);
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones. The null-terminated list belongs
    // to the library and is not freed here.
    const SANE_Status st = sane_get_devices(&list, SANE_FALSE);
    if (st != SANE_STATUS_GOOD) fail("The scanners could not be listed", st);
    std::vector<ScanSource> out;
    for (std::size_t i = 0; list && list[i]; ++i) {
        const SANE_Device* d = list[i];
        out.push_back({d->name ? d->name : "", d->vendor ? d->vendor : "", d->model ? d->model : "",
                       d->type ? d->type : ""});
    }
    return out;
}

Picture Scanner::scan(const std::string& source, const Options& options, const DecodeLimits& limits) const {
    // The argument wins over selected_, and the first listed scanner is the last resort.
    std::string name = source.empty() ? selected_ : source;
    if (name.empty()) {
        // Has to happen before the lock below, because sources() takes the same mutex and would
        // deadlock.
        const auto all = sources();
        if (all.empty()) throw ScanError("No scanner was found");
        name = all.front().name;
    }
    std::lock_guard lock(saneMutex);
    SANE_Handle raw = nullptr;
    SANE_Status st = sane_open(name.c_str(), &raw);
    if (st != SANE_STATUS_GOOD) fail("The scanner \"" + name + "\" could not be opened", st);
    // Declared after the lock and so destroyed before it: the device is closed while the mutex is
    // still held.
    Device device(raw);
    for (const auto& [key, value] : options) setOption(raw, key, value);

    Picture p;
    std::vector<std::uint8_t> data;
    bool last = false;
    // A scanner may send a page as one frame or as separate red, green and blue ones. Each pass
    // reads one frame, and last_frame ends the loop.
    while (!last) {
        st = sane_start(raw);
        if (st != SANE_STATUS_GOOD) fail("The scan did not start", st);
        SANE_Parameters par{};
        st = sane_get_parameters(raw, &par);
        if (st != SANE_STATUS_GOOD) fail("The scanner gave no picture size", st);
        last = par.last_frame;
        // Both sizes are divisors further down, so zero or negative values have to stop here.
        if (par.bytes_per_line <= 0 || par.pixels_per_line <= 0 || (par.depth != 1 && par.depth != 8 && par.depth != 16))
            throw ScanError("The scanner sends a picture this program cannot read");
        // Lines may be unknown (-1) until the page ends: read to the end,
        // within the limits.
        const std::size_t bpl = std::size_t(par.bytes_per_line);
        // At 4960 pixels per line the default limits allow 100663296 / 4960 = 20295 lines; for
        // narrow pages maxHeight is the tighter bound.
        const std::size_t maxLines = std::size_t(std::min<std::uint64_t>(
            std::uint64_t(limits.maxHeight), limits.maxPixels / std::uint64_t(par.pixels_per_line)));
        // An unknown line count is passed as 1, which tests the width now and leaves the height to
        // the read loop.
        limits.check(par.pixels_per_line, par.lines > 0 ? par.lines : 1);
        data.clear();
        std::vector<SANE_Byte> chunk(64 * 1024);
        for (;;) {
            SANE_Int got = 0;
            st = sane_read(raw, chunk.data(), SANE_Int(chunk.size()), &got);
            if (st == SANE_STATUS_EOF) break;
            if (st != SANE_STATUS_GOOD) {
                sane_cancel(raw);
                fail("The scan failed", st);
            }
            data.insert(data.end(), chunk.begin(), chunk.begin() + got);
            if (data.size() / bpl > maxLines) {
                sane_cancel(raw);
                // More than maxLines means the height or the pixel count is over its limit, so
                // this call throws and ends the loop.
                limits.check(par.pixels_per_line, std::int64_t(data.size() / bpl));
            }
        }
        // Integer division drops an incomplete last line: 1000 bytes at 300 per line make 3 lines.
        const std::int64_t lines = std::int64_t(data.size() / bpl);
        // Only the first frame creates the picture; later ones fill in their channel. A frame
        // without a full line is refused by blankPicture.
        if (p.empty()) {
            p = codec::blankPicture(par.pixels_per_line, lines, limits);
            // blankPicture leaves alpha at 0 and the conversion below writes only colours, so the
            // page is made opaque here.
            for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
        }
        // A later frame may differ in size from the first, so copying stops at the smaller of the
        // two.
        const int w = std::min(p.width, par.pixels_per_line);
        const int h = int(std::min<std::int64_t>(p.height, lines));
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* line = data.data() + std::size_t(y) * bpl;
            std::uint8_t* dst = p.pixel(0, y);
            for (int x = 0; x < w; ++x, dst += 4) {
                switch (par.format) {
                case SANE_FRAME_GRAY: dst[0] = dst[1] = dst[2] = sample(line, par.depth, std::size_t(x), true); break;
                case SANE_FRAME_RGB:
                    for (int c = 0; c < 3; ++c) dst[c] = sample(line, par.depth, std::size_t(x) * 3 + c, false);
                    break;
                case SANE_FRAME_RED: dst[0] = sample(line, par.depth, std::size_t(x), false); break;
                case SANE_FRAME_GREEN: dst[1] = sample(line, par.depth, std::size_t(x), false); break;
                case SANE_FRAME_BLUE: dst[2] = sample(line, par.depth, std::size_t(x), false); break;
                default: throw ScanError("The scanner sends a picture this program cannot read");
                }
            }
        }
        // Records the scanned depth, so 16-bit gray is noted as 16 although its pixels now hold 8
        // bits per channel.
        p.bitCount = par.format == SANE_FRAME_GRAY ? par.depth : 24;
    }
    // SANE expects a cancel after the last frame too, to end the scan before the device is closed.
    sane_cancel(raw);
    p.format = ImageFormat::Bmp;
    return p;
}

} // namespace qx::image
