/*
 * Packs and unpacks zlib streams in memory, and reads and writes whole zip files held in strings.
 * The two buffer functions do the zlib work in a loop over a growing vector, and the string
 * functions are thin wrappers over them. Reading a zip goes through libzip in two passes: the
 * directory is checked against the caller's limits, then the chosen members are inflated one by
 * one. Writing a zip uses no libzip: the records are put together byte by byte around raw deflate
 * data. No state is kept between calls, and failures are thrown as the exception types of the
 * header.
 */
#include "core/data/qxZip.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

int zlibLevel(TZCompressionLevel level) {
    switch (level) {
    case TZCompressionLevel::zcNone: return 0;
    case TZCompressionLevel::zcFastest: return 1;
    case TZCompressionLevel::zcDefault: return -1;
    case TZCompressionLevel::zcMax: return 9;
    }
    // Reached only by a value that is none of the enumerators; it gets the best level.
    return 9;
}

// Rounds up to a multiple of 256: 0 stays 0, 256 stays 256, 257 becomes 512.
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

// Feeds the input piece by piece and lets deflate write straight into Out, which is cut to the
// bytes really written at the end. On a zlib failure Out is left empty.
void CompressBuffer(const void* In, std::size_t InBytes, std::vector<std::uint8_t>& Out, TZCompressionLevel Level) {
    z_stream zs{};
    int rc = deflateInit(&zs, zlibLevel(Level));
    if (rc != Z_OK) throw EZCompressionError(rc, zlibMessage(rc));
    // A first guess with room for data that does not shrink: 1000 bytes give 1000 + 100 + 12 =
    // 1112, rounded up to 1280. If it is too small, the loop below grows it.
    Out.assign(roundUp256(InBytes + InBytes / 10 + 12), 0);
    auto next = static_cast<const Bytef*>(In);
    std::size_t left = InBytes;
    std::size_t written = 0;
    // The body runs at least once, so empty input still gets its Z_FINISH call and yields a
    // complete, though empty, zlib stream.
    do {
        std::size_t piece = left < kMaxChunk ? left : kMaxChunk;
        zs.next_in = const_cast<Bytef*>(next);
        zs.avail_in = static_cast<uInt>(piece);
        next += piece;
        left -= piece;
        // Only the last piece may finish the stream; finishing earlier would end it before the
        // remaining pieces were fed.
        int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // Repeats while deflate fills all the room it was given, since more output may be waiting,
        // and on the last piece until the end of the stream is written.
        do {
            if (written == Out.size()) Out.resize(Out.size() + Out.size() / 2 + 256);
            std::size_t room = Out.size() - written;
            zs.next_out = Out.data() + written;
            zs.avail_out = static_cast<uInt>(room < kMaxChunk ? room : kMaxChunk);
            uInt before = zs.avail_out;
            rc = deflate(&zs, flush);
            written += before - zs.avail_out;
            // Z_BUF_ERROR only says that this call could make no progress, as when the previous
            // one filled the room exactly and left nothing pending. It does not spoil the stream.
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
    // The smallest of three bounds. With 10 bytes of input, an Estimate of a gigabyte and a large
    // MaxBytes, possible is 10 * 1032 + 1024 = 11344, and that is what gets allocated.
    std::size_t step = std::min({Estimate > 0 ? Estimate : roundUp256(InBytes), cap, possible});
    Out.assign(step, 0);
    auto next = static_cast<const Bytef*>(In);
    std::size_t left = InBytes;
    std::size_t written = 0;
    // z_stream has no destructor, so inflate's state must be released by hand before the exception
    // leaves.
    auto fail = [&](int code) {
        inflateEnd(&zs);
        Out.clear();
        throw EZDecompressionError(code, zlibMessage(code));
    };
    while (true) {
        // New input is handed over only when the last piece is used up; setting next_in earlier
        // would skip bytes inflate has not read yet.
        if (zs.avail_in == 0 && left > 0) {
            std::size_t piece = left < kMaxChunk ? left : kMaxChunk;
            zs.next_in = const_cast<Bytef*>(next);
            zs.avail_in = static_cast<uInt>(piece);
            next += piece;
            left -= piece;
        }
        // Out is never shorter than step, so this doubles it, but not beyond cap: 1024, 2048, 4096
        // and so on.
        if (written == Out.size()) Out.resize(std::min(cap, Out.size() + (step > Out.size() ? step : Out.size())));
        std::size_t room = Out.size() - written;
        zs.next_out = Out.data() + written;
        zs.avail_out = static_cast<uInt>(room < kMaxChunk ? room : kMaxChunk);
        uInt before = zs.avail_out;
        uInt inBefore = zs.avail_in;
        rc = inflate(&zs, Z_NO_FLUSH);
        written += before - zs.avail_out;
        // Can be true only because cap leaves that one extra byte; a stream of exactly MaxBytes
        // passes.
        if (written > MaxBytes) {
            inflateEnd(&zs);
            Out.clear();
            throw EZDecompressionError(Z_BUF_ERROR, "Распакованные данные длиннее " + std::to_string(MaxBytes) + " байт");
        }
        // Input that follows the end of the stream is ignored.
        if (rc == Z_STREAM_END) break;
        // Z_NEED_DICT is a positive code, so the test for negative codes below would let it
        // through.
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

namespace {

// Discarding closes the archive without writing anything back.
struct ZipArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The member's bytes as they inflate, at most Declared of them: a member
// that inflates to more or fewer bytes than its entry says, or whose CRC
// does not agree (libzip checks it at the member's end), is damaged. The
// bytes grow as they come, so a member that lies about its size costs only
// what it really inflates to.
std::string readMember(zip_t* archive, zip_uint64_t index, std::uint64_t Declared) {
    using Reason = EZipArchiveError::Reason;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) throw EZipArchiveError(Reason::Damaged, std::string("zip: ") + zip_strerror(archive));
    std::string bytes;
    // The declared size is only a claim, so at most 16 MiB (1 << 24) is reserved on the strength
    // of it.
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(Declared, std::uint64_t{1} << 24)));
    char buffer[1 << 16];
    while (true) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) throw EZipArchiveError(Reason::Damaged, std::string("zip: ") + zip_file_strerror(file.get()));
        if (n == 0) break;
        // bytes never exceeds Declared, so the subtraction cannot wrap. With Declared 100000, a
        // first read of 65536 leaves 34464 for the rest.
        if (static_cast<std::uint64_t>(n) > Declared - bytes.size()) throw EZipArchiveError(Reason::Damaged, "zip: damaged member");
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (bytes.size() != Declared) throw EZipArchiveError(Reason::Damaged, "zip: damaged member");
    return bytes;
}

} // namespace

std::map<std::string, std::string> ReadZipMembers(std::string_view zip,
                                                  const std::function<bool(const std::string& name)>& wanted,
                                                  std::size_t MaxMemberBytes, std::size_t MaxTotalBytes) {
    using Reason = EZipArchiveError::Reason;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads the caller's bytes in place, so they
    // must outlive the archive, which is local to this call.
    zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw EZipArchiveError(Reason::Damaged, "zip: no memory");
    }
    // The archive owns the source once it is open.
    std::unique_ptr<zip_t, ZipArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        // A failed open leaves the source with the caller, so it is freed here.
        zip_source_free(source);
        // Copied first, because the text belongs to the error object that is finished next.
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw EZipArchiveError(Reason::Damaged, "zip: " + why);
    }
    zip_error_fini(&error);

    // The sizes the wanted members declare are added up first: nothing is
    // inflated from a file that asks for more than the caller gives.
    struct Member {
        std::string name;
        zip_uint64_t index;
        std::uint64_t size;
    };
    std::vector<Member> members;
    std::uint64_t total = 0;
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // ZIP_FL_ENC_RAW gives names as the bytes stored in the file, without conversion; the
        // filter and the result's keys see them so.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw EZipArchiveError(Reason::Damaged, "zip: damaged central directory");
        std::string name = st.name;
        // Comes before the checks below, so an encrypted or oversized member that nobody wants
        // does not fail the read.
        if (wanted && !wanted(name)) continue;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw EZipArchiveError(Reason::Encrypted, "zip: " + name + " is encrypted");
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_METHOD) || st.size > MaxMemberBytes)
            throw EZipArchiveError(Reason::Damaged, "zip: damaged member");
        if (!zip_compression_method_supported(st.comp_method, 0))
            throw EZipArchiveError(Reason::UnknownMethod, std::to_string(st.comp_method));
        // total stays within MaxTotalBytes, so the subtraction cannot wrap, while adding first
        // could. With a limit of 1024 MiB and 700 taken, a member of 400 is refused because only
        // 324 remain.
        if (st.size > MaxTotalBytes - total)
            throw EZipArchiveError(Reason::TooLarge, "zip: members inflate to more than " + std::to_string(MaxTotalBytes) + " bytes");
        total += st.size;
        members.push_back({std::move(name), static_cast<zip_uint64_t>(i), st.size});
    }
    std::map<std::string, std::string> out;
    // Of entries with the same name the later one's bytes remain, though each counted toward the
    // total.
    for (Member& m : members) out[std::move(m.name)] = readMember(archive.get(), m.index, m.size);
    return out;
}

namespace {

// Low byte first, as zip stores numbers: 0x0800 becomes 00 08.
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
    // Negative window bits leave out zlib's header and checksum; the zip records carry a CRC of
    // their own.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EZCompressionError(Z_STREAM_ERROR, "deflateInit2");
    // deflateBound is the upper limit for the packed size, so a single Z_FINISH call is enough.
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

// Each member adds a local header, name and data to body, and a matching directory record to
// central. Both must state the same sizes, CRC and method.
std::string MakeZipArchive(const std::vector<TZipMember>& Members) {
    const unsigned utf8Names = 0x0800;
    // The date packs years since 1980, month and day: 0 * 512 + 1 * 32 + 1 = 0x21. Being fixed, it
    // keeps the clock out of the result.
    const unsigned dosTime = 0, dosDate = 0x21;  // 1.1.1980
    std::string body, central;
    for (const TZipMember& m : Members) {
        const std::string packed = m.Stored ? m.Data : zipDeflate(m.Data);
        const unsigned method = m.Stored ? 0 : 8;
        // Taken over the unpacked bytes, also for a deflated member.
        const unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(m.Data.data()), uInt(m.Data.size()));
        // Must be read before the header is appended: the directory record points at the header's
        // first byte.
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
    // The directory starts right after the members, so its offset is body.size(); this holds only
    // with the joining order of the return below.
    zipPut32(end, central.size()), zipPut32(end, body.size()), zipPut16(end, 0);
    return body + central + end;
}
