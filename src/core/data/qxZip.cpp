#include "core/data/qxZip.h"

#include <zlib.h>

#include <algorithm>

namespace {

int zlibLevel(TZCompressionLevel level) {
    switch (level) {
    case TZCompressionLevel::zcNone: return 0;
    case TZCompressionLevel::zcFastest: return 1;
    case TZCompressionLevel::zcDefault: return -1;
    case TZCompressionLevel::zcMax: return 9;
    }
    return 9;
}

std::size_t roundUp256(std::size_t n) { return (n + 255) / 256 * 256; }

std::string zlibMessage(int code) {
    const char* text = zError(code);
    return text && *text ? text : "zlib error " + std::to_string(code);
}

// zlib counts in 32-bit units; feed larger inputs in pieces.
constexpr std::size_t kMaxChunk = 1u << 30;

} // namespace

void CompressBuffer(const void* In, std::size_t InBytes, std::vector<std::uint8_t>& Out, TZCompressionLevel Level) {
    z_stream zs{};
    int rc = deflateInit(&zs, zlibLevel(Level));
    if (rc != Z_OK) throw EZCompressionError(rc, zlibMessage(rc));
    Out.assign(roundUp256(InBytes + InBytes / 10 + 12), 0);
    auto next = static_cast<const Bytef*>(In);
    std::size_t left = InBytes;
    std::size_t written = 0;
    do {
        std::size_t piece = left < kMaxChunk ? left : kMaxChunk;
        zs.next_in = const_cast<Bytef*>(next);
        zs.avail_in = static_cast<uInt>(piece);
        next += piece;
        left -= piece;
        int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            if (written == Out.size()) Out.resize(Out.size() + Out.size() / 2 + 256);
            std::size_t room = Out.size() - written;
            zs.next_out = Out.data() + written;
            zs.avail_out = static_cast<uInt>(room < kMaxChunk ? room : kMaxChunk);
            uInt before = zs.avail_out;
            rc = deflate(&zs, flush);
            written += before - zs.avail_out;
            if (rc < 0 && rc != Z_BUF_ERROR) {
                deflateEnd(&zs);
                Out.clear();
                throw EZCompressionError(rc, zlibMessage(rc));
            }
        } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    } while (left > 0);
    deflateEnd(&zs);
    Out.resize(written);
}

void DecompressBuffer(const void* In, std::size_t InBytes, std::vector<std::uint8_t>& Out, std::size_t MaxBytes,
                      std::size_t Estimate) {
    Out.clear();
    if (InBytes == 0) return;
    z_stream zs{};
    int rc = inflateInit(&zs);
    if (rc != Z_OK) throw EZDecompressionError(rc, zlibMessage(rc));
    // One byte of room past the limit tells a stream that ends exactly at it
    // from one that goes on.
    const std::size_t cap = MaxBytes + 1 > MaxBytes ? MaxBytes + 1 : MaxBytes;
    std::size_t step = std::min(Estimate > 0 ? Estimate : roundUp256(InBytes), cap);
    Out.assign(step, 0);
    auto next = static_cast<const Bytef*>(In);
    std::size_t left = InBytes;
    std::size_t written = 0;
    auto fail = [&](int code) {
        inflateEnd(&zs);
        Out.clear();
        throw EZDecompressionError(code, zlibMessage(code));
    };
    while (true) {
        if (zs.avail_in == 0 && left > 0) {
            std::size_t piece = left < kMaxChunk ? left : kMaxChunk;
            zs.next_in = const_cast<Bytef*>(next);
            zs.avail_in = static_cast<uInt>(piece);
            next += piece;
            left -= piece;
        }
        if (written == Out.size()) Out.resize(std::min(cap, Out.size() + (step > Out.size() ? step : Out.size())));
        std::size_t room = Out.size() - written;
        zs.next_out = Out.data() + written;
        zs.avail_out = static_cast<uInt>(room < kMaxChunk ? room : kMaxChunk);
        uInt before = zs.avail_out;
        uInt inBefore = zs.avail_in;
        rc = inflate(&zs, Z_NO_FLUSH);
        written += before - zs.avail_out;
        if (written > MaxBytes) {
            inflateEnd(&zs);
            Out.clear();
            throw EZDecompressionError(Z_BUF_ERROR, "Распакованные данные длиннее " + std::to_string(MaxBytes) + " байт");
        }
        if (rc == Z_STREAM_END) break;
        if (rc == Z_NEED_DICT) fail(Z_DATA_ERROR);
        if (rc < 0 && rc != Z_BUF_ERROR) fail(rc);
        // No progress with all input given: the stream was cut off.
        bool progressed = zs.avail_out != before || zs.avail_in != inBefore;
        if (!progressed && zs.avail_in == 0 && left == 0) fail(Z_BUF_ERROR);
    }
    inflateEnd(&zs);
    Out.resize(written);
}

std::string CompressString(std::string_view S) {
    std::vector<std::uint8_t> out;
    CompressBuffer(S.data(), S.size(), out, TZCompressionLevel::zcMax);
    return std::string(out.begin(), out.end());
}

std::string DecompressString(std::string_view S, std::size_t MaxBytes) {
    std::vector<std::uint8_t> out;
    DecompressBuffer(S.data(), S.size(), out, MaxBytes);
    return std::string(out.begin(), out.end());
}
