#include "core/data/qxZip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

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

// The most one byte of a deflate stream inflates to.
constexpr std::size_t kMaxInflateRatio = 1032;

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
    // The expected size comes from outside as often as not: a few bytes may
    // claim gigabytes. Deflate packs at most 1032 bytes into one, so room
    // is never made for more than the input can inflate to.
    const std::size_t possible = InBytes > (SIZE_MAX - 1024) / kMaxInflateRatio ? SIZE_MAX : InBytes * kMaxInflateRatio + 1024;
    std::size_t step = std::min({Estimate > 0 ? Estimate : roundUp256(InBytes), cap, possible});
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

std::map<std::string, std::string> ReadZipMembers(std::string_view zip,
                                                  const std::function<bool(const std::string& name)>& wanted,
                                                  std::size_t MaxMemberBytes, std::size_t MaxTotalBytes) {
    using Reason = EZipArchiveError::Reason;
    auto damaged = [](const char* what) -> void { throw EZipArchiveError(Reason::Damaged, what); };
    auto has = [&](std::size_t at, std::size_t n) { return at <= zip.size() && n <= zip.size() - at; };
    auto u16 = [&](std::size_t at) -> std::uint32_t {
        if (!has(at, 2)) damaged("zip: unexpected end of file");
        return std::uint32_t(std::uint8_t(zip[at])) | std::uint32_t(std::uint8_t(zip[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t { return u16(at) | u16(at + 2) << 16; };

    const std::string_view endMark("PK\x05\x06", 4);
    if (zip.size() < 22) damaged("zip: no end of central directory");
    std::size_t end = std::string::npos;
    const std::size_t lowest = zip.size() > 22 + 65535 ? zip.size() - 22 - 65535 : 0;
    for (std::size_t at = zip.size() - 22 + 1; at-- > lowest;)
        if (zip.compare(at, 4, endMark) == 0) {
            end = at;
            break;
        }
    if (end == std::string::npos) damaged("zip: no end of central directory");
    const std::size_t entries = u16(end + 10);
    // The sizes the wanted members declare are added up first: nothing is
    // inflated from a file that asks for more than the caller gives.
    struct Member {
        std::string name;
        std::uint32_t method, crc;
        std::size_t data, packed, size;
    };
    std::vector<Member> members;
    std::size_t total = 0;
    std::size_t at = u32(end + 16);
    for (std::size_t i = 0; i < entries; ++i) {
        if (!has(at, 46) || zip.compare(at, 4, std::string_view("PK\x01\x02", 4)) != 0) damaged("zip: damaged central directory");
        const std::uint32_t flags = u16(at + 8), method = u16(at + 10), crc = u32(at + 16);
        const std::size_t packed = u32(at + 20), size = u32(at + 24);
        const std::size_t nameLen = u16(at + 28), extraLen = u16(at + 30), commentLen = u16(at + 32);
        const std::size_t local = u32(at + 42);
        if (!has(at + 46, nameLen)) damaged("zip: damaged central directory");
        std::string name(zip.substr(at + 46, nameLen));
        at += 46 + nameLen + extraLen + commentLen;
        if (wanted && !wanted(name)) continue;
        if (flags & 1) throw EZipArchiveError(Reason::Encrypted, "zip: " + name + " is encrypted");
        if (!has(local, 30) || zip.compare(local, 4, std::string_view("PK\x03\x04", 4)) != 0) damaged("zip: damaged member");
        const std::size_t data = local + 30 + u16(local + 26) + u16(local + 28);
        if (!has(data, packed) || size > MaxMemberBytes) damaged("zip: damaged member");
        if (method != 0 && method != 8) throw EZipArchiveError(Reason::UnknownMethod, std::to_string(method));
        if (size > MaxTotalBytes - total)
            throw EZipArchiveError(Reason::TooLarge, "zip: members inflate to more than " + std::to_string(MaxTotalBytes) + " bytes");
        total += size;
        members.push_back({std::move(name), method, crc, data, packed, size});
    }
    std::map<std::string, std::string> out;
    for (Member& m : members) {
        const std::uint32_t method = m.method, crc = m.crc;
        const std::size_t data = m.data, packed = m.packed, size = m.size;
        std::string bytes;
        if (method == 0) {
            if (packed != size) damaged("zip: damaged member");
            bytes = std::string(zip.substr(data, packed));
        } else if (method == 8) {
            bytes.assign(size, '\0');
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) damaged("zip: inflate failed");
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
            z.avail_in = static_cast<uInt>(packed);
            z.next_out = reinterpret_cast<Bytef*>(bytes.data());
            z.avail_out = static_cast<uInt>(bytes.size());
            const int rc = inflate(&z, Z_FINISH);
            const uLong produced = z.total_out;
            inflateEnd(&z);
            if (rc != Z_STREAM_END || produced != size) damaged("zip: damaged member");
        }
        if (crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())) != crc)
            damaged("zip: CRC mismatch");
        out[std::move(m.name)] = std::move(bytes);
    }
    return out;
}

namespace {

void zipPut16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void zipPut32(std::string& out, unsigned long v) {
    zipPut16(out, static_cast<unsigned>(v & 0xFFFF));
    zipPut16(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

// A raw deflate stream, as the zip format holds it.
std::string zipDeflate(const std::string& data) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EZCompressionError(Z_STREAM_ERROR, "deflateInit2");
    std::string packed(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    const int rc = deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw EZCompressionError(rc, "deflate");
    return packed;
}

} // namespace

std::string MakeZipArchive(const std::vector<TZipMember>& Members) {
    const unsigned utf8Names = 0x0800;
    const unsigned dosTime = 0, dosDate = 0x21;  // 1.1.1980
    std::string body, central;
    for (const TZipMember& m : Members) {
        const std::string packed = m.Stored ? m.Data : zipDeflate(m.Data);
        const unsigned method = m.Stored ? 0 : 8;
        const unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(m.Data.data()), uInt(m.Data.size()));
        const unsigned long offset = body.size();
        zipPut32(body, 0x04034b50);
        zipPut16(body, 20), zipPut16(body, utf8Names), zipPut16(body, method), zipPut16(body, dosTime),
            zipPut16(body, dosDate);
        zipPut32(body, crc), zipPut32(body, packed.size()), zipPut32(body, m.Data.size());
        zipPut16(body, unsigned(m.Name.size())), zipPut16(body, 0);
        body += m.Name;
        body += packed;
        zipPut32(central, 0x02014b50);
        zipPut16(central, 20), zipPut16(central, 20), zipPut16(central, utf8Names), zipPut16(central, method);
        zipPut16(central, dosTime), zipPut16(central, dosDate);
        zipPut32(central, crc), zipPut32(central, packed.size()), zipPut32(central, m.Data.size());
        zipPut16(central, unsigned(m.Name.size())), zipPut16(central, 0), zipPut16(central, 0), zipPut16(central, 0),
            zipPut16(central, 0);
        zipPut32(central, 0), zipPut32(central, offset);
        central += m.Name;
    }
    std::string end;
    zipPut32(end, 0x06054b50);
    zipPut16(end, 0), zipPut16(end, 0), zipPut16(end, unsigned(Members.size())), zipPut16(end, unsigned(Members.size()));
    zipPut32(end, central.size()), zipPut32(end, body.size()), zipPut16(end, 0);
    return body + central + end;
}
