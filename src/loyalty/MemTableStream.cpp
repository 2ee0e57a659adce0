/*
 * Turns a dataset into one self-contained byte string and rebuilds a table from such a string. The
 * layout is a magic and version, the field count and definitions, the row count, then the rows
 * field by field with a presence byte before each value. Saving writes through the put helpers,
 * and loading pulls the same items in the same order through Reader, which refuses to run past the
 * end. The two type switches must stay in step, since a value carries no type of its own and is
 * decoded by its field's definition.
 */
#include "loyalty/MemTableStream.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"

#include <cstdint>
#include <cstring>
#include <vector>

using qx::db::FieldType;

namespace {

constexpr char kMagic[4] = {'Q', 'X', 'M', 'T'};
constexpr std::uint8_t kVersion = 1;

void put(std::string& out, const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
void putU8(std::string& out, std::uint8_t v) { out.push_back(static_cast<char>(v)); }
// Low byte first whatever the machine's own byte order: 258 becomes 02 01 00 00.
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) putU8(out, static_cast<std::uint8_t>(v >> (8 * i)));
}
void putI64(std::string& out, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) putU8(out, static_cast<std::uint8_t>(u >> (8 * i)));
}
// Stores the bit pattern of the double, so the value comes back exactly, with no rounding through
// text.
void putF64(std::string& out, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    putI64(out, static_cast<std::int64_t>(u));
}
// The length goes first, so names, text and BLOBs may hold zero bytes: "abc" takes 7 bytes, 03 00
// 00 00 and then the three letters.
void putBytes(std::string& out, std::string_view b) {
    putU32(out, static_cast<std::uint32_t>(b.size()));
    put(out, b.data(), b.size());
}

// Reads with every length checked against what is left.
struct Reader {
    std::string_view in;
    std::size_t at = 0;
    // Compares with the remainder rather than adding n to at, which could overflow. The
    // subtraction cannot wrap because at moves only after a successful check.
    void need(std::size_t n) const {
        if (n > in.size() - at) throw EMemTableStream();
    }
    std::uint8_t u8() {
        need(1);
        return static_cast<std::uint8_t>(in[at++]);
    }
    std::uint32_t u32() {
        need(4);
        std::uint32_t v = 0;
        // The cast to an unsigned byte comes before widening: where char is signed, a byte such as
        // 0x80 would otherwise extend its sign over the higher bytes.
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<std::uint8_t>(in[at + i])) << (8 * i);
        at += 4;
        return v;
    }
    std::int64_t i64() {
        need(8);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(static_cast<std::uint8_t>(in[at + i])) << (8 * i);
        at += 8;
        return static_cast<std::int64_t>(v);
    }
    double f64() {
        const std::uint64_t u = static_cast<std::uint64_t>(i64());
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    std::string bytes() {
        const std::uint32_t n = u32();
        need(n);
        std::string s(in.substr(at, n));
        at += n;
        return s;
    }
};

// Relies on String and Blob being the ends of the accepted range of enumerators. A type in that
// range without its own case in the switches travels as text.
bool knownType(std::uint8_t t) { return t >= std::uint8_t(FieldType::String) && t <= std::uint8_t(FieldType::Blob); }

} // namespace

EMemTableStream::EMemTableStream() : std::runtime_error("Данные отчета в неизвестном формате") {}

std::string SaveMemTableStream(qx::db::DataSet& Table) {
    std::string out(kMagic, 4);
    putU8(out, kVersion);
    const int n = Table.fieldCount();
    putU32(out, static_cast<std::uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        const qx::db::Field& f = Table.field(i);
        putBytes(out, f.name());
        putU8(out, static_cast<std::uint8_t>(f.type()));
        putU32(out, static_cast<std::uint32_t>(f.size()));
    }
    const int keep = Table.recNo();
    // Rows are gathered apart because their count precedes them in the stream and is known only
    // after the walk.
    std::string rows;
    std::uint32_t count = 0;
    for (Table.first(); !Table.eof(); Table.next(), ++count) {
        for (int i = 0; i < n; ++i) {
            const qx::db::Field& f = Table.field(i);
            // A Null costs one byte and has no value after it: a Null Integer takes 1 byte, an
            // Integer of 5 takes 9.
            if (f.isNull()) {
                putU8(rows, 0);
                continue;
            }
            putU8(rows, 1);
            switch (f.type()) {
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::LargeInt:
                putI64(rows, f.value().toInt());
                break;
            case FieldType::Float:
                putF64(rows, f.asFloat());
                break;
            case FieldType::Currency:
                putI64(rows, f.asCurrency());
                break;
            case FieldType::Boolean:
                putU8(rows, f.asBoolean() ? 1 : 0);
                break;
            case FieldType::Date:
            case FieldType::Time:
            case FieldType::DateTime:
                putF64(rows, f.asDateTime().Value);
                break;
            case FieldType::Blob:
            case FieldType::Memo:
                putBytes(rows, f.asBlob());
                break;
            default:
                putBytes(rows, f.asString());
            }
        }
    }
    // The walk above moved the cursor. A position of zero or less is not restored.
    if (keep > 0) Table.setRecNo(keep);
    putU32(out, count);
    return out + rows;
}

void LoadMemTableStream(qx::db::ClientDataSet& Table, std::string_view Bytes) {
    Table.close();
    Table.fieldDefs().clear();
    // Five bytes are the magic and the version, so the reader below can start at offset 4.
    if (Bytes.size() > kMemTableMaxBytes || Bytes.size() < 5 || Bytes.substr(0, 4) != std::string_view(kMagic, 4))
        throw EMemTableStream();
    Reader r{Bytes, 4};
    if (r.u8() != kVersion) throw EMemTableStream();
    const std::uint32_t n = r.u32();
    if (n == 0 || n > std::uint32_t(kMemTableMaxFields)) throw EMemTableStream();
    // Types as the stream declares them; the row loop picks its decoding from these, not from the
    // table's fields.
    std::vector<FieldType> types;
    std::vector<qx::db::FieldDef> defs;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::string name = r.bytes();
        const std::uint8_t type = r.u8();
        const std::uint32_t size = r.u32();
        if (name.empty() || name.size() > 256 || !knownType(type) || size > (1u << 20)) throw EMemTableStream();
        types.push_back(FieldType(type));
        Table.addFieldDef(name, FieldType(type), static_cast<int>(size));
    }
    // The count is checked before any row is made. With 3 fields, 10 rows need at least 30 bytes
    // left. The product is taken in 64 bits, as 1,500,000,000 rows of 4 fields would wrap in 32.
    const std::uint32_t rows = r.u32();
    // Every row takes a byte per field at least: a count past the bytes is a lie.
    if (rows > 0 && std::uint64_t(rows) * n > Bytes.size() - r.at) {
        Table.fieldDefs().clear();
        throw EMemTableStream();
    }
    Table.createDataSet();
    try {
        for (std::uint32_t row = 0; row < rows; ++row) {
            Table.append();
            for (std::uint32_t i = 0; i < n; ++i) {
                qx::db::Field& f = Table.field(static_cast<int>(i));
                const std::uint8_t present = r.u8();
                // Nothing is assigned, so the field stays as append() left it.
                if (present == 0) continue;
                if (present != 1) throw EMemTableStream();
                switch (types[i]) {
                case FieldType::SmallInt:
                case FieldType::Integer:
                case FieldType::LargeInt:
                    f.setAsInteger(r.i64());
                    break;
                case FieldType::Float:
                    f.setAsFloat(r.f64());
                    break;
                case FieldType::Currency:
                    f.setAsCurrency(r.i64());
                    break;
                case FieldType::Boolean:
                    f.setAsBoolean(r.u8() != 0);
                    break;
                case FieldType::Date:
                case FieldType::Time:
                case FieldType::DateTime:
                    f.setAsDateTime(TDateTime(r.f64()));
                    break;
                case FieldType::Blob:
                case FieldType::Memo:
                    f.setAsBlob(r.bytes());
                    break;
                default:
                    f.setAsString(r.bytes());
                }
            }
            Table.post();
        }
        // Bytes left after the last row mean the counts and the data disagree, so the stream is
        // refused even though every row was read.
        if (r.at != Bytes.size()) throw EMemTableStream();
    } catch (...) {
        // Closing first keeps a half-filled table from staying open. Whatever failed, the caller
        // sees the same exception type.
        Table.close();
        throw EMemTableStream();
    }
    Table.first();
}
