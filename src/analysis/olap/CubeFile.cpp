/*
 * Packs a cube (its description, map, key fields and, when built, its data) into one byte string
 * and reads it back. Writing fills a body buffer, compresses it and puts it behind a plain header
 * of mark, version and unpacked size. Reading checks that header, inflates the body and walks it
 * in the same order. The body holds no field names or offsets, so each write function and its read
 * counterpart must change together, and a changed layout needs a new version number. Sizes and
 * indexes are checked as they are read, and a file that fails is refused whole.
 */
#include "analysis/olap/CubeFile.h"

#include "core/data/qxZip.h"
#include "platform/os/ReadBudget.h"

#include <cstring>
#include <limits>

namespace qx::olap {

namespace {

// The carriage return and line feed are part of the mark, so a copy whose line ends were rewritten
// as text no longer matches and is refused.
constexpr char kMagic[8] = {'Q', 'X', 'C', 'U', 'B', 'E', '\r', '\n'};
// The reader accepts this number alone; raising it makes files written before unreadable unless
// the reader learns both layouts.
constexpr uint32_t kVersion = 1;

// Being noreturn, it can end a branch of a function that returns a value, as the default case of
// readValue does.
[[noreturn]] void refuseFile() { throw CubeError(kCubeFileFormatError); }

// Appends values to a growing string in a fixed byte order, lowest byte first, whatever the
// machine's own order: 0x01020304 goes out as 04 03 02 01. Signed numbers pass through their
// unsigned form of the same width.
class Writer {
public:
    void raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    // The bit pattern is copied rather than the number converted, so a double comes back exactly,
    // a negative zero or NaN included.
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    // The length goes first in eight bytes and no terminator follows, so a text may hold zero
    // bytes and an empty one still takes eight bytes. The minimum sizes given to Reader::count
    // rest on this.
    void str(std::string_view s) {
        u64(s.size());
        out_.append(s);
    }
    void count(size_t n) { u64(n); }
    std::string& bytes() { return out_; }

private:
    std::string out_;
};

// Reads what Writer wrote, checking that enough bytes are left before each read. It keeps a view
// and not a copy, so the buffer must outlive it; the texts it returns are copies of their own.
// pos_ stays within the view, which keeps the subtraction in left() from wrapping.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    size_t left() const { return in_.size() - pos_; }
    void need(uint64_t n) const {
        if (n > left()) refuseFile();
    }
    uint8_t u8() {
        need(1);
        return static_cast<uint8_t>(in_[pos_++]);
    }
    uint32_t u32() {
        need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<uint8_t>(in_[pos_++])) << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64() {
        need(8);
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(static_cast<uint8_t>(in_[pos_++])) << (8 * i);
        return v;
    }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    double f64() {
        const uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::string str() {
        const uint64_t n = u64();
        need(n);
        std::string s(in_.substr(pos_, static_cast<size_t>(n)));
        pos_ += static_cast<size_t>(n);
        return s;
    }
    // A count of items that take at least `each` bytes apiece.
    size_t count(size_t each = 1) {
        // Dividing what is left, rather than multiplying the count, keeps a huge count from
        // overflowing past the test. With 100 bytes left and 24 apiece, 4 items pass and 5 are
        // refused. With 0 apiece there is no test here and the caller has to bound the count.
        const uint64_t n = u64();
        if (each && n > left() / each) refuseFile();
        return static_cast<size_t>(n);
    }
    template <class E>
    E enumOf(int last) {
        // Accepts 0 up to and including last, so last must be the highest enumerator; one added
        // after it would be written but refused on reading until the bound is moved.
        const uint8_t v = u8();
        if (v > last) refuseFile();
        return static_cast<E>(v);
    }
    bool flag() {
        const uint8_t v = u8();
        if (v > 1) refuseFile();
        return v == 1;
    }
    bool done() const { return pos_ == in_.size(); }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

constexpr int kLastFieldType = static_cast<int>(db::FieldType::Blob);

// Writes a tag byte for the kind of value, then its content. The tags 0 to 6 are part of the
// format and must match the cases in readValue. Whatever none of the earlier tests takes is
// written as text.
void writeValue(Writer& w, const db::Value& v) {
    if (v.isEmpty()) return w.u8(0);
    if (const bool* b = v.asBool()) {
        w.u8(1);
        return w.u8(*b ? 1 : 0);
    }
    if (const int64_t* i = v.asInt()) {
        w.u8(2);
        return w.i64(*i);
    }
    if (const double* d = v.asFloat()) {
        w.u8(3);
        return w.f64(*d);
    }
    if (const Currency* c = v.asMoney()) {
        w.u8(4);
        // Money goes out as its raw integer, so no rounding comes in through a double.
        return w.i64(c->raw());
    }
    if (const TDateTime* d = v.asDate()) {
        w.u8(5);
        w.f64(d->Value);
        // The date part is kept beside the number, since the number alone doesn't tell which part
        // of the date and time the value stands for.
        return w.u8(static_cast<uint8_t>(v.datePart()));
    }
    w.u8(6);
    w.str(v.asString());
}

db::Value readValue(Reader& r) {
    switch (r.u8()) {
    case 0:
        return db::Value::null();
    case 1:
        return db::Value(r.flag());
    case 2:
        return db::Value(r.i64());
    case 3:
        return db::Value(r.f64());
    case 4:
        return db::Value(Currency::fromRaw(r.i64()));
    case 5: {
        const double d = r.f64();
        return db::Value::date(TDateTime(d), r.enumOf<DatePart>(static_cast<int>(DatePart::Time)));
    }
    case 6:
        return db::Value(r.str());
    default:
        refuseFile();
    }
}

void writeStrings(Writer& w, const std::vector<std::string>& list) {
    w.count(list.size());
    for (const auto& s : list) w.str(s);
}

std::vector<std::string> readStrings(Reader& r) {
    // Each text takes at least the eight bytes of its length, so the list made here can't have
    // more entries than the bytes left could hold.
    std::vector<std::string> list(r.count(8));
    for (auto& s : list) s = r.str();
    return list;
}

// Used for the entries of the map and for each dimension's own definition. The order of the fields
// is the format, and readEntry repeats it step by step.
void writeEntry(Writer& w, const TDimSum& e) {
    w.str(e.FieldName);
    w.str(e.DisplayName);
    w.u8(static_cast<uint8_t>(e.FieldType));
    w.u8(static_cast<uint8_t>(e.DimSumType));
    w.u8(static_cast<uint8_t>(e.DimGroup));
    w.u8(static_cast<uint8_t>(e.SortType));
    w.u8(static_cast<uint8_t>(e.TotalAppearance));
    w.u8(static_cast<uint8_t>(e.Kind));
    w.str(e.IdField);
    w.str(e.ParentIdField);
    w.str(e.NameField);
    writeStrings(w, e.AttributeFields);
    w.u8(static_cast<uint8_t>(e.TransformMethod));
    w.i32(e.IntervalCount);
    w.u8(e.RangeFlag ? 1 : 0);
    w.count(e.Members.size());
    for (const auto& m : e.Members) {
        w.str(m.FieldName);
        w.str(m.IdField);
        w.str(m.NameField);
    }
    w.i32(e.GroupOrder);
}

void readEntry(Reader& r, TDimSum& e) {
    e.FieldName = r.str();
    e.DisplayName = r.str();
    e.FieldType = r.enumOf<db::FieldType>(kLastFieldType);
    e.DimSumType = r.enumOf<TDimSumType>(static_cast<int>(TDimSumType::dsSummary));
    e.DimGroup = r.enumOf<TDimGroup>(static_cast<int>(TDimGroup::dgNone));
    e.SortType = r.enumOf<TDimSortType>(static_cast<int>(TDimSortType::dsCustom));
    e.TotalAppearance = r.enumOf<TTotalAppearance>(static_cast<int>(TTotalAppearance::taInvisible));
    e.Kind = r.enumOf<DimensionKind>(static_cast<int>(DimensionKind::Composite));
    e.IdField = r.str();
    e.ParentIdField = r.str();
    e.NameField = r.str();
    e.AttributeFields = readStrings(r);
    e.TransformMethod = r.enumOf<TTransformMethod>(static_cast<int>(TTransformMethod::tmEqualRange));
    e.IntervalCount = r.i32();
    e.RangeFlag = r.flag();
    // A member is three texts, so 3 × 8 = 24 bytes is the least it can take.
    e.Members.resize(r.count(24));
    for (auto& m : e.Members) {
        m.FieldName = r.str();
        m.IdField = r.str();
        m.NameField = r.str();
    }
    e.GroupOrder = r.i32();
}

} // namespace

// FactColumn names this class as a friend, which lets it save and restore the column's private
// lists directly instead of appending value by value.
class CubeFileCodec {
public:
    static void writeColumn(Writer& w, const FactColumn& c) {
        w.str(c.def_.name);
        w.u8(static_cast<uint8_t>(c.def_.type));
        w.i32(c.def_.size);
        w.u8(static_cast<uint8_t>(c.store_));
        // One byte per row without a count: the reader takes the number of rows from the cube's
        // FactCount. The null marks and the list for the column's store must therefore hold
        // exactly that many entries.
        w.raw(c.null_.data(), c.null_.size());
        switch (c.store_) {
        case FactColumn::Store::Exact:
            for (int64_t v : c.exact_) w.i64(v);
            break;
        case FactColumn::Store::Real:
            for (double v : c.real_) w.f64(v);
            break;
        case FactColumn::Store::Text:
            writeStrings(w, c.texts_);
            for (int32_t v : c.code_) w.i32(v);
            break;
        }
    }

    static FactColumn readColumn(Reader& r, size_t rows) {
        db::FieldDef def;
        def.name = r.str();
        def.type = r.enumOf<db::FieldType>(kLastFieldType);
        def.size = r.i32();
        FactColumn c(def);
        // The store follows from the field definition when the column is constructed; the byte in
        // the file can only confirm it. A mismatch would have the rows read in the wrong form.
        if (r.enumOf<FactColumn::Store>(static_cast<int>(FactColumn::Store::Text)) != c.store_) refuseFile();
        r.need(rows);
        c.null_.resize(rows);
        for (auto& n : c.null_) {
            n = r.u8();
            if (n > 1) refuseFile();
        }
        switch (c.store_) {
        case FactColumn::Store::Exact:
            r.need(uint64_t(rows) * 8);
            c.exact_.resize(rows);
            for (auto& v : c.exact_) v = r.i64();
            break;
        case FactColumn::Store::Real:
            r.need(uint64_t(rows) * 8);
            c.real_.resize(rows);
            for (auto& v : c.real_) v = r.f64();
            break;
        case FactColumn::Store::Text: {
            c.texts_ = readStrings(r);
            r.need(uint64_t(rows) * 4);
            c.code_.resize(rows);
            for (size_t i = 0; i < rows; ++i) {
                const int32_t v = r.i32();
                // A null row must carry code -1 and any other row a code within the texts: with 3
                // texts, 0 to 2. CodeAt hands codes out unchecked, so a bad one has to be stopped
                // here.
                const bool fits = c.null_[i] ? v == -1 : (v >= 0 && static_cast<size_t>(v) < c.texts_.size());
                if (!fits) refuseFile();
                c.code_[i] = v;
            }
            break;
        }
        }
        return c;
    }
};

std::string WriteCubeFile(const CubeFileContents& contents) {
    Writer w;
    w.str(contents.Description);
    // A missing map is written as no entries, and comes back as an empty map.
    const size_t entries = contents.Map ? static_cast<size_t>(contents.Map->Count()) : 0;
    w.count(entries);
    for (size_t i = 0; i < entries; ++i) writeEntry(w, contents.Map->Items(static_cast<int>(i)));
    writeStrings(w, contents.KeyFields);
    const CubeData* d = contents.Data.get();
    // This flag tells whether a built cube follows; without one the body ends here and Data stays
    // null on reading.
    w.u8(d ? 1 : 0);
    if (d) {
        w.count(d->FactCount);
        w.count(d->Columns.size());
        for (const auto& c : d->Columns) CubeFileCodec::writeColumn(w, c);
        w.count(d->Dimensions.size());
        for (const auto& dim : d->Dimensions) {
            writeEntry(w, dim.Def);
            w.count(dim.Members.size());
            for (const auto& m : dim.Members) {
                w.str(m.Caption);
                w.str(m.Key);
                writeValue(w, m.Value);
                // Depth, and the dimension's Levels, are not written: reading works them out again
                // from the parents.
                w.i32(m.Parent);
                w.i32(m.SourceOrder);
                w.count(m.Attributes.size());
                for (const auto& a : m.Attributes) writeValue(w, a);
                w.f64(m.Low);
                w.f64(m.High);
            }
            // No count is written, so FactMember must have one entry per fact.
            for (int32_t m : dim.FactMember) w.i32(m);
        }
        w.count(d->Summaries.size());
        for (const auto& s : d->Summaries) {
            w.str(s.FieldName);
            w.str(s.DisplayName);
            w.i32(s.Column);
        }
        writeStrings(w, d->KeyFields);
        // One column per key field, again without a count: KeyColumns must be as long as
        // KeyFields, or everything read after it is out of step.
        for (int c : d->KeyColumns) w.i32(c);
    }
    std::vector<uint8_t> packed;
    CompressBuffer(w.bytes().data(), w.bytes().size(), packed, TZCompressionLevel::zcDefault);
    Writer file;
    file.raw(kMagic, sizeof kMagic);
    file.u32(kVersion);
    // The unpacked size stands outside the packed bytes so that the reader can judge it before
    // inflating.
    file.u64(w.bytes().size());
    file.raw(packed.data(), packed.size());
    // bytes() returns a reference to a member, so without the move the whole file would be copied.
    return std::move(file.bytes());
}

namespace {

CubeFileRead readCubeFile(std::string_view bytes, const qx::os::ReadLimits& limits) {
    qx::os::ReadBudget budget(limits);
    budget.file(bytes.size());
    // The 12 bytes after the mark are the version (4) and the unpacked size (8). The length is
    // tested first, so the comparison can't read past a short input.
    if (bytes.size() < sizeof kMagic + 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) refuseFile();
    Reader head(bytes.substr(sizeof kMagic, 12));
    if (head.u32() != kVersion) refuseFile();
    const uint64_t unpackedSize = head.u64();
    const std::string_view packed = bytes.substr(sizeof kMagic + 12);
    // The size the file claims is checked against what its packed bytes can
    // inflate to (deflate packs at most 1032 bytes into one) and against the
    // budget before anything is made for it.
    if (unpackedSize > uint64_t(packed.size()) * 1032 + 64) refuseFile();
    // The test above lets 100 packed bytes claim at most 100 × 1032 + 64 = 103264, and a claim
    // that passes it must still fit the budget.
    budget.unpacked(unpackedSize);
    std::vector<uint8_t> unpacked;
    try {
        DecompressBuffer(packed.data(), packed.size(), unpacked, static_cast<size_t>(unpackedSize),
                         static_cast<size_t>(unpackedSize));
    } catch (const EZLibError&) {
        refuseFile();
    }
    // An inflated body shorter or longer than the header said is refused, not read as far as it
    // goes.
    if (unpacked.size() != unpackedSize) refuseFile();
    Reader r(std::string_view(reinterpret_cast<const char*>(unpacked.data()), unpacked.size()));
    CubeFileRead out;
    out.Description = r.str();
    // A lower bound only: the texts, counts and numbers of an entry with everything empty take
    // more than 40 bytes.
    const size_t entries = r.count(40);
    for (size_t i = 0; i < entries; ++i) readEntry(r, out.Map.Add());
    out.KeyFields = readStrings(r);
    if (r.flag()) {
        auto d = std::make_shared<CubeData>();
        // Facts have no size of their own at this point, so the count is taken unchecked and
        // bounded below, once the columns and dimensions are known.
        d->FactCount = r.count(0);
        const size_t columns = r.count(14);
        // Every column spends at least its null byte on each fact. With 3 columns and 3000 bytes
        // left, more than 1000 facts can't be real and are refused before any list is sized.
        if (columns && d->FactCount > r.left() / columns) refuseFile();
        for (size_t i = 0; i < columns; ++i) d->Columns.push_back(CubeFileCodec::readColumn(r, d->FactCount));
        const size_t dims = r.count(40);
        // Facts of a column or a dimension take bytes of the file apiece;
        // facts of neither take none, so their count is the budget's to bound
        // (the layout gives every fact a place of its own).
        if (columns == 0 && dims == 0) budget.cells(d->FactCount);
        for (size_t i = 0; i < dims; ++i) {
            CubeDimension dim;
            readEntry(r, dim.Def);
            // A member and each of its attributes are values the budget
            // bounds: a null attribute takes a byte of the file and makes a
            // value many times that.
            const size_t memberCount = r.count(44);
            budget.cells(memberCount);
            dim.Members.resize(memberCount);
            for (auto& m : dim.Members) {
                m.Caption = r.str();
                m.Key = r.str();
                m.Value = readValue(r);
                m.Parent = r.i32();
                m.SourceOrder = r.i32();
                const size_t attributes = r.count(1);
                budget.cells(attributes);
                m.Attributes.resize(attributes);
                for (auto& a : m.Attributes) a = readValue(r);
                m.Low = r.f64();
                m.High = r.f64();
            }
            // Signed, so that parents and fact members, which may be negative, compare properly
            // with the count. A parent may stand after its child in the list; only its range is
            // tested here, and loops are left to IndexAncestors.
            const auto members = static_cast<int64_t>(dim.Members.size());
            for (const auto& m : dim.Members)
                if (m.Parent < -1 || m.Parent >= members) refuseFile();
            r.need(uint64_t(d->FactCount) * 4);
            dim.FactMember.resize(d->FactCount);
            for (auto& m : dim.FactMember) {
                m = r.i32();
                // Unlike a parent, a fact can't have -1: each belongs to a member. A dimension
                // without members is therefore refused as soon as the cube has a fact.
                if (m < 0 || m >= members) refuseFile();
            }
            // Has to come after the parents' range check, since it follows them as indexes into
            // Members.
            dim.IndexAncestors();
            d->Dimensions.push_back(std::move(dim));
        }
        const size_t summaries = r.count(20);
        for (size_t i = 0; i < summaries; ++i) {
            CubeSummary s;
            s.FieldName = r.str();
            s.DisplayName = r.str();
            s.Column = r.i32();
            // A summary must point at a real column, so one still holding the default -1 is
            // refused.
            if (s.Column < 0 || static_cast<size_t>(s.Column) >= d->Columns.size()) refuseFile();
            d->Summaries.push_back(std::move(s));
        }
        d->KeyFields = readStrings(r);
        // The number of columns to read comes from the names just read, matching how they were
        // written.
        for (size_t i = 0; i < d->KeyFields.size(); ++i) {
            const int c = r.i32();
            if (c < 0 || static_cast<size_t>(c) >= d->Columns.size()) refuseFile();
            d->KeyColumns.push_back(c);
        }
        out.Data = std::move(d);
    }
    // Bytes left over mean that the body doesn't follow this layout, even if all before it read
    // well.
    if (!r.done()) refuseFile();
    return out;
}

} // namespace

// Sets only the file and unpacked sizes for cube files; the other limits keep the defaults of
// ReadLimits.
qx::os::ReadLimits CubeFileLimits() {
    qx::os::ReadLimits limits;
    limits.MaxFileBytes = static_cast<size_t>(kMaxCubeFileBytes);
    limits.MaxUnpackedBytes = static_cast<size_t>(kMaxCubeDataBytes);
    return limits;
}

// Turns every standard exception of the reading into the one CubeError for a bad file, so callers
// have a single error to handle. The result is built in a local, so a failure hands back nothing
// half read.
CubeFileRead ReadCubeFile(std::string_view bytes, const qx::os::ReadLimits& limits) {
    try {
        return readCubeFile(bytes, limits);
    } catch (const CubeError&) {
        throw;
    } catch (const std::exception&) {
        // A limit passed, or memory the file asked for: the file is refused.
        refuseFile();
    }
}

} // namespace qx::olap
