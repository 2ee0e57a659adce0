/*
 * Writes a one-stream compound file in a single forward pass and reads named streams out of
 * existing ones. The writer computes every sector number first, then emits header, data,
 * directory, allocation table and, for large files, the sectors that list the table's own sectors.
 * The reader's constructor loads the tables in dependency order: allocation table, directory, then
 * the mini table and the stream that holds small sectors. ReadStream then follows a chain in one
 * of the two tables, chosen by the stream's size. Damage found on the way raises
 * CompoundFileError.
 */
#include "analysis/xls/CompoundFile.h"

#include "platform/os/TextCase.h"
#include "platform/os/Utf16.h"

#include <algorithm>
#include <cstring>

namespace qx::xls {

namespace {

// These marks lie at the top of the 32-bit range, so chain() takes only kEndOfChain as an end and
// reports the others as pointing past the table.
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kSector = 512;
constexpr std::size_t kPerSector = kSector / 4;
// The header's list starts at byte 76, and (512 - 76) / 4 gives 109 entries.
constexpr std::size_t kHeaderDifat = 109;
constexpr std::size_t kMinStream = 4096;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint16_t get16(std::string_view s, std::size_t at) {
    // The casts to unsigned char matter: where char is signed, a byte such as 0xFF would widen to
    // -1 and overwrite the high byte.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

std::uint32_t get32(std::string_view s, std::size_t at) {
    return static_cast<std::uint32_t>(get16(s, at)) | static_cast<std::uint32_t>(get16(s, at + 2)) << 16;
}

// One directory entry of 128 bytes.
std::string directoryEntry(std::string_view name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                           std::uint32_t size) {
    std::string e(128, '\0');
    const std::u16string n = qx::os::utf8ToUtf16(name);
    // At most 31 units are copied, which leaves room for the terminating zero in the 64-byte name
    // field.
    for (std::size_t i = 0; i < n.size() && i < 31; ++i) put16(e, 2 * i, n[i]);
    // The length is in bytes and counts the terminator: Workbook has 8 units and gives 18. An
    // unused entry keeps 0.
    if (!name.empty()) put16(e, 64, static_cast<std::uint16_t>(2 * (std::min<std::size_t>(n.size(), 31) + 1)));
    e[66] = static_cast<char>(type);
    e[67] = 1;  // black
    // No left or right sibling: the single stream hangs directly under the root as its child.
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

[[noreturn]] void damaged(const std::string& why) { throw CompoundFileError(why); }

} // namespace

// ------------------------------------------------------------------ writer

void WriteCompoundFile(std::string_view name, std::string_view stream,
                       const std::function<void(const char* data, std::size_t size)>& out) {
    // A short stream is padded up to the cutoff, and the directory records the padded length, so
    // readers look for it in ordinary sectors.
    const std::size_t size = std::max(stream.size(), kMinStream);
    // The directory entry stores the size in 32 bits; the margin of one sector keeps the rounding
    // on the next line within that range too.
    if (size > 0xFFFFFFFFu - kSector) throw CompoundFileError("поток длиннее 4 ГБ");
    const std::size_t dataSectors = (size + kSector - 1) / kSector;
    // The allocation table covers the data, the directory sector, itself and
    // the sectors that list its sectors beyond the header's 109.
    std::size_t fatSectors = 1, difatSectors = 0;
    // The table has to cover its own sectors, so its size is found by repetition. With 127 data
    // sectors the first pass totals 129 and needs 2 table sectors; the second totals 130, still
    // needs 2, and stops.
    for (;;) {
        const std::size_t total = dataSectors + 1 + fatSectors + difatSectors;
        const std::size_t needFat = (total + kPerSector - 1) / kPerSector;
        // A listing sector holds 127 numbers and a link to the next one, so the part beyond 109 is
        // divided by 127, rounding up: 110 table sectors need one listing sector.
        const std::size_t needDifat = needFat > kHeaderDifat ? (needFat - kHeaderDifat + kPerSector - 2) / (kPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        // The counts only grow, so the loop cannot swing between two sizes.
        fatSectors = std::max(fatSectors, needFat);
        difatSectors = std::max(difatSectors, needDifat);
    }
    // Sector numbers start after the header: data from 0, then one directory sector, the table,
    // and the listing sectors. The calls to out below must keep this order.
    const auto dirSector = static_cast<std::uint32_t>(dataSectors);
    const auto firstFat = static_cast<std::uint32_t>(dataSectors + 1);
    const auto firstDifat = static_cast<std::uint32_t>(firstFat + fatSectors);

    std::string header(kSector, '\0');
    std::memcpy(header.data(), kSignature, 8);
    put16(header, 24, 0x003E);  // minor version
    put16(header, 26, 0x0003);  // major version 3
    put16(header, 28, 0xFFFE);  // little-endian
    put16(header, 30, 9);       // 512-byte sectors
    put16(header, 32, 6);       // 64-byte mini sectors
    put32(header, 44, static_cast<std::uint32_t>(fatSectors));
    put32(header, 48, dirSector);
    put32(header, 56, static_cast<std::uint32_t>(kMinStream));
    put32(header, 60, kEndOfChain);  // no mini allocation table
    put32(header, 68, difatSectors ? firstDifat : kEndOfChain);
    put32(header, 72, static_cast<std::uint32_t>(difatSectors));
    for (std::size_t i = 0; i < kHeaderDifat; ++i)
        put32(header, 76 + 4 * i, i < fatSectors ? firstFat + static_cast<std::uint32_t>(i) : kFreeSect);
    out(header.data(), header.size());

    out(stream.data(), stream.size());
    // Covers both the rounding to a sector and the 4096 minimum: 5000 bytes take 10 sectors and
    // get 120 zeros.
    const std::size_t padding = dataSectors * kSector - stream.size();
    if (padding) {
        const std::string zeros(padding, '\0');
        out(zeros.data(), zeros.size());
    }

    // Four entries of 128 bytes fill exactly one sector. The root's child is entry 1, the stream,
    // whose data start at sector 0.
    std::string dir;
    dir += directoryEntry("Root Entry", 5, 1, kEndOfChain, 0);
    dir += directoryEntry(name, 2, kNoStream, 0, static_cast<std::uint32_t>(size));
    for (int i = 0; i < 2; ++i) dir += directoryEntry("", 0, kNoStream, 0, 0);
    out(dir.data(), dir.size());

    // Filled with 0xFF, so entries past the last used sector already read as free.
    std::string fat(fatSectors * kSector, '\xFF');
    // Each data sector points to the one after it, and the last ends the chain.
    for (std::size_t i = 0; i < dataSectors; ++i)
        put32(fat, 4 * i, i + 1 < dataSectors ? static_cast<std::uint32_t>(i + 1) : kEndOfChain);
    put32(fat, 4 * dirSector, kEndOfChain);
    for (std::size_t i = 0; i < fatSectors; ++i) put32(fat, 4 * (firstFat + i), kFatSect);
    for (std::size_t i = 0; i < difatSectors; ++i) put32(fat, 4 * (firstDifat + i), kDifSect);
    out(fat.data(), fat.size());

    for (std::size_t d = 0; d < difatSectors; ++d) {
        std::string s(kSector, '\xFF');
        for (std::size_t i = 0; i < kPerSector - 1; ++i) {
            // The first listing sector (d = 0) carries table sectors 109 to 235, the next one
            // starts at 236.
            const std::size_t f = kHeaderDifat + d * (kPerSector - 1) + i;
            if (f < fatSectors) put32(s, 4 * i, firstFat + static_cast<std::uint32_t>(f));
        }
        put32(s, kSector - 4, d + 1 < difatSectors ? firstDifat + static_cast<std::uint32_t>(d + 1) : kEndOfChain);
        out(s.data(), s.size());
    }
}

// ------------------------------------------------------------------ reader

std::uint32_t CompoundFileReader::sectorCount() const {
    // The header takes up one whole sector and a partial sector at the end is not counted. The
    // constructor's length check must come first, or the subtraction could wrap.
    return static_cast<std::uint32_t>((bytes_.size() - sectorSize_) / sectorSize_);
}

std::string_view CompoundFileReader::sector(std::uint32_t n) const {
    if (n >= sectorCount()) damaged("сектор " + std::to_string(n) + " за концом файла");
    // The added 1 skips the header; the check above means a full sector is returned.
    return bytes_.substr(sectorSize_ * (std::size_t(n) + 1), sectorSize_);
}

std::vector<std::uint32_t> CompoundFileReader::chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                                     std::size_t limit, const char* what) const {
    std::vector<std::uint32_t> out;
    std::vector<bool> seen(table.size());
    std::uint32_t s = start;
    // Stops quietly at the limit and may return fewer sectors than that, so callers that need an
    // exact number compare the size themselves.
    while (s != kEndOfChain && out.size() < limit) {
        if (s >= table.size()) damaged(std::string("цепочка ") + what + " ведёт за конец таблицы размещения");
        // A sector met twice means a loop; without this a ring would be followed up to the limit
        // and repeat data.
        if (seen[s]) damaged(std::string("цепочка ") + what + " замкнута в кольцо");
        seen[s] = true;
        out.push_back(s);
        s = table[s];
    }
    return out;
}

CompoundFileReader::CompoundFileReader(std::string_view bytes) : bytes_(bytes) {
    // The length test comes first, since the signature and the fixed header fields below are read
    // without further checks.
    if (bytes.size() < 512 || std::memcmp(bytes.data(), kSignature, 8) != 0) damaged("это не книга Excel 97-2003");
    const std::uint16_t major = get16(bytes, 26);
    const std::uint16_t shift = get16(bytes, 30);
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) damaged("неизвестная версия составного файла");
    sectorSize_ = std::size_t(1) << shift;
    // There must be a sector beyond the header; this also keeps sectorCount from wrapping.
    if (bytes.size() < 2 * sectorSize_) damaged("файл обрезан");
    if (get16(bytes, 32) != 6) damaged("неизвестный размер малого сектора");
    miniCutoff_ = get32(bytes, 56);
    const std::uint32_t fatCount = get32(bytes, 44);
    const std::uint32_t perSector = static_cast<std::uint32_t>(sectorSize_ / 4);
    // Bounds the count by the file's real length before any memory is reserved from it.
    if (fatCount > sectorCount()) damaged("таблица размещения больше файла");

    // The sectors of the allocation table: 109 in the header, the rest in a
    // chain of their own.
    std::vector<std::uint32_t> fatSectors;
    for (std::size_t i = 0; i < kHeaderDifat && fatSectors.size() < fatCount; ++i) fatSectors.push_back(get32(bytes, 76 + 4 * i));
    std::uint32_t difat = get32(bytes, 68);
    std::size_t difatSeen = 0;
    while (fatSectors.size() < fatCount) {
        if (difat == kEndOfChain || difat == kFreeSect) damaged("список секторов таблицы размещения обрезан");
        // The listing chain is not covered by chain(), so a ring shows as more steps than the file
        // has sectors.
        if (++difatSeen > sectorCount()) damaged("список секторов таблицы размещения замкнут в кольцо");
        const std::string_view s = sector(difat);
        // The last entry of a listing sector is the link to the next one and is not a table
        // sector.
        for (std::uint32_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i) fatSectors.push_back(get32(s, 4 * i));
        difat = get32(s, sectorSize_ - 4);
    }
    fat_.reserve(std::size_t(fatCount) * perSector);
    for (std::uint32_t f : fatSectors) {
        const std::string_view s = sector(f);
        for (std::uint32_t i = 0; i < perSector; ++i) fat_.push_back(get32(s, 4 * i));
    }

    // The directory.
    const std::vector<std::uint32_t> dirChain = chain(fat_, get32(bytes, 48), sectorCount(), "каталога");
    std::string dir;
    for (std::uint32_t s : dirChain) dir.append(sector(s));
    for (std::size_t at = 0; at + 128 <= dir.size(); at += 128) {
        Raw r;
        r.type = static_cast<unsigned char>(dir[at + 66]);
        // An unused slot still goes into both vectors, so that entries_[i] and raw_[i] describe
        // the same directory slot.
        if (r.type == 0) {
            entries_.push_back({});
            raw_.push_back(r);
            continue;
        }
        // The stored length is capped at the 64-byte field, so a bad value cannot read into the
        // fields after it.
        const std::size_t nameBytes = std::min<std::size_t>(get16(dir, at + 64), 64);
        std::u16string name;
        for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
            const char16_t c = get16(dir, at + i);
            if (c == 0) break;
            name.push_back(c);
        }
        r.start = get32(dir, at + 116);
        r.size = get32(dir, at + 120);
        // The upper half of the size is used only for version 4; in version 3 it is ignored.
        if (major == 4) r.size |= std::uint64_t(get32(dir, at + 124)) << 32;
        entries_.push_back({qx::os::utf16ToUtf8(name), r.type == 2, static_cast<std::size_t>(r.size)});
        raw_.push_back(r);
    }
    if (raw_.empty() || raw_[0].type != 5) damaged("нет корневого каталога");

    // The small streams live in the root's stream, found by the mini table.
    const std::uint32_t miniFatStart = get32(bytes, 60);
    const std::uint32_t miniFatCount = get32(bytes, 64);
    if (miniFatStart != kEndOfChain && miniFatCount > 0) {
        for (std::uint32_t s : chain(fat_, miniFatStart, miniFatCount, "малой таблицы размещения")) {
            const std::string_view sv = sector(s);
            for (std::uint32_t i = 0; i < perSector; ++i) miniFat_.push_back(get32(sv, 4 * i));
        }
        // The root entry's start and size describe the container of the 64-byte sectors. It is
        // itself an ordinary chain, so fat_ must be complete here.
        if (raw_[0].size > 0) miniStream_ = readChain(raw_[0].start, raw_[0].size);
    }
}

std::string CompoundFileReader::readChain(std::uint32_t start, std::uint64_t size) const {
    const std::size_t need = static_cast<std::size_t>((size + sectorSize_ - 1) / sectorSize_);
    // Tested before the chain is walked and memory reserved, so a claimed size cannot exceed what
    // the file holds.
    if (size > bytes_.size()) damaged("поток длиннее файла");
    const std::vector<std::uint32_t> sectors = chain(fat_, start, need, "потока");
    if (sectors.size() < need) damaged("поток обрезан");
    std::string out;
    out.reserve(static_cast<std::size_t>(size));
    for (std::uint32_t s : sectors) out.append(sector(s));
    // Drops the unused tail of the last sector.
    out.resize(static_cast<std::size_t>(size));
    return out;
}

std::string CompoundFileReader::readMiniChain(std::uint32_t start, std::uint64_t size) const {
    // Mini sectors are 64 bytes: a stream of 100 bytes takes two, and the 128 bytes read are cut
    // back to 100.
    const std::size_t need = static_cast<std::size_t>((size + 63) / 64);
    const std::vector<std::uint32_t> sectors = chain(miniFat_, start, need, "малого потока");
    if (sectors.size() < need) damaged("поток обрезан");
    std::string out;
    for (std::uint32_t s : sectors) {
        // The mini table may name a sector beyond the container's data, so the end of each one is
        // checked before copying.
        if ((std::size_t(s) + 1) * 64 > miniStream_.size()) damaged("малый сектор за концом потока");
        out.append(miniStream_, std::size_t(s) * 64, 64);
    }
    out.resize(static_cast<std::size_t>(size));
    return out;
}

bool CompoundFileReader::HasStream(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const CompoundFileEntry& e) { return e.stream && qx::os::sameTextRus(e.name, name); });
}

std::string CompoundFileReader::ReadStream(std::string_view name) const {
    // The directory is scanned flat, without regard to storages, and the first stream with a
    // matching name wins.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].stream || !qx::os::sameTextRus(entries_[i].name, name)) continue;
        const Raw& r = raw_[i];
        // An empty stream returns before its start sector is looked at.
        if (r.size == 0) return {};
        // The cutoff comes from the file's header, and the start number means a different table on
        // each side of it.
        return r.size < miniCutoff_ ? readMiniChain(r.start, r.size) : readChain(r.start, r.size);
    }
    damaged("нет потока " + std::string(name));
}

} // namespace qx::xls
