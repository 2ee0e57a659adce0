/*
 * Writes dBASE tables from rows of Variant values and reads them back as text. The writer checks
 * the fields, builds the whole file in one string and opens the target only at the end, so a bad
 * field leaves an existing file untouched. The reader's constructor checks the header and works
 * out where each field starts in a record; Next then fills one record per call and charges the
 * read budget for it. ReadDbfFile drives that reader to gather the records into one table.
 */
#include "core/data/DbfFile.h"

#include "core/data/StrProc.h"
#include "platform/os/CodePage.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Puts the low byte first whatever the machine's own order: 300 in two bytes gives 0x2C, 0x01.
void dbfPutLE(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The width counts bytes. The text arrives already converted to a one-byte code page, so the cut
// cannot split a character.
std::string dbfPadRight(std::string s, int width) {
    if (static_cast<int>(s.size()) > width) s.resize(static_cast<std::size_t>(width));
    s.append(static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string dbfPadLeft(const std::string& s, int width) {
    // A number too wide for its field is written as stars, as dBASE does,
    // rather than cut to a different number.
    if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string dbfNumberText(const Variant& v, int decimals) {
    if (const Currency* m = v.asMoney(); m && decimals <= 4) return m->toFixed(decimals);
    // Above 2^53 a double no longer holds every whole number, so integers are printed directly:
    // 9007199254740993 would otherwise come out as 9007199254740992.
    if (const std::int64_t* i = v.asInt(); i && decimals == 0) return std::to_string(*i);
    // A very large value is cut at 63 characters, which is still wider than the 20 a number field
    // may have, so dbfPadLeft turns it into stars.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v.toFloat());
    return buf;
}

// Must return exactly f.Length bytes in every branch: records have no separators, so one short or
// long cell would shift all that follows it.
std::string dbfCellText(const TDbfField& f, const Variant& v, int codePage) {
    if (v.isNull() || v.isUnassigned()) return std::string(static_cast<std::size_t>(f.Length), ' ');
    switch (f.Type) {
    case 'N': return dbfPadLeft(dbfNumberText(v, f.Decimals), f.Length);
    case 'D': {
        const TDateTime* d = v.asDate();
        // A value that is no date, or a date whose value is 0, is written as blanks.
        if (!d || d->Value == 0) return std::string(8, ' ');
        return FormatDateTime("yyyymmdd", *d);
    }
    case 'L': return v.toBool() ? "T" : "F";
    default:
        return dbfPadRight(codePage == 1251 ? qx::os::utf8ToCp1251(v.toString()) : qx::os::utf8ToCp866(v.toString()),
                           f.Length);
    }
}

} // namespace

void WriteDbfFile(const std::filesystem::path& File, const std::vector<TDbfField>& Fields,
                  const std::vector<std::vector<Variant>>& Rows, int CodePage) {
    if (Fields.empty() || Fields.size() > 255) throw std::invalid_argument("dBASE: число полей " + std::to_string(Fields.size()));
    // Starts at 1 for the deletion mark before the fields. At most 255 fields of 254 bytes give
    // 64771, so the size fits the two bytes it has in the header.
    int recordSize = 1;
    for (const TDbfField& f : Fields) {
        const bool ok = (f.Type == 'C' && f.Length >= 1 && f.Length <= 254) || (f.Type == 'N' && f.Length >= 1 && f.Length <= 20 && f.Decimals >= 0 && f.Decimals < f.Length) ||
                        (f.Type == 'D' && f.Length == 8) || (f.Type == 'L' && f.Length == 1);
        if (!ok || f.Name.empty()) throw std::invalid_argument("dBASE: недопустимое поле " + f.Name);
        recordSize += f.Length;
    }
    std::string out;
    // The system clock is floored to days without a time zone, so the date in the header is that
    // of UTC.
    const auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    out.push_back(0x03);
    // The year is stored as an offset from 1900 in one byte: 2024 gives 124.
    out.push_back(static_cast<char>(static_cast<int>(today.year()) - 1900));
    out.push_back(static_cast<char>(static_cast<unsigned>(today.month())));
    out.push_back(static_cast<char>(static_cast<unsigned>(today.day())));
    dbfPutLE(out, static_cast<std::uint32_t>(Rows.size()), 4);
    // The header is 32 bytes, 32 more per field and the closing 0x0D: three fields give 129, which
    // is where the first record starts.
    dbfPutLE(out, static_cast<std::uint32_t>(32 + 32 * Fields.size() + 1), 2);
    dbfPutLE(out, static_cast<std::uint32_t>(recordSize), 2);
    out.append(20, '\0');  // byte 29, the language driver: 0 for code page 866
    // Twelve bytes come before the 20 zeros, so byte 29 already exists and is replaced in place.
    if (CodePage == 1251) out[29] = static_cast<char>(0x57);
    for (const TDbfField& f : Fields) {
        // At most 10 bytes of the name are kept and 11 are written, so at least one zero always
        // ends it.
        std::string name = f.Name.substr(0, 10);
        name.resize(11, '\0');
        out += name;
        out.push_back(f.Type);
        out.append(4, '\0');
        out.push_back(static_cast<char>(f.Length));
        out.push_back(static_cast<char>(f.Type == 'N' ? f.Decimals : 0));
        // Fills the description up to its fixed 32 bytes: 11 + 1 + 4 + 1 + 1 + 14.
        out.append(14, '\0');
    }
    out.push_back(0x0D);
    for (const auto& row : Rows) {
        // A blank marks a record that is not deleted; Next reads "*" here as deleted.
        out.push_back(' ');
        // A row shorter than the field list is filled up with blank cells, and values past the
        // last field are ignored.
        for (std::size_t i = 0; i < Fields.size(); ++i)
            out += dbfCellText(Fields[i], i < row.size() ? row[i] : Variant(), CodePage);
    }
    out.push_back(0x1A);
    std::ofstream f(File, std::ios::binary | std::ios::trunc);
    // The explicit flush brings out a failed write, such as on a full disk, while it can still be
    // raised; the stream's destructor would swallow it.
    if (!f || !f.write(out.data(), static_cast<std::streamsize>(out.size())) || !(f.flush()))
        throw std::runtime_error("Не удалось записать файл " + File.string());
}

// ------------------------------------------------------------------ reading

int TDbfTable::FieldIndex(std::string_view Name) const {
    // When two fields have the same name, the first one is found.
    const std::string wanted = UpperCaseRus(Trim(Name));
    for (std::size_t i = 0; i < Fields.size(); ++i)
        if (UpperCaseRus(Fields[i].Name) == wanted) return static_cast<int>(i);
    return -1;
}

int DbfCodePageOfLanguage(unsigned char Language, int Default) {
    switch (Language) {
    case 0x26:
    case 0x65: return 866;
    case 0x57:
    case 0xC9: return 1251;
    default: return Default;
    }
}

namespace {

std::uint32_t dbfGetLE(const std::string& in, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    // Goes from the highest byte down. The cast to unsigned char keeps bytes above 0x7F from being
    // widened as negative numbers.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return v;
}

std::string dbfText(std::string_view bytes, int codePage) {
    return codePage == 1251 ? qx::os::cp1251ToUtf8(bytes) : qx::os::cp866ToUtf8(bytes);
}

} // namespace

TDbfReader::TDbfReader(const std::filesystem::path& File, int DefaultCodePage, const qx::os::ReadLimits& Limits)
    : name_(File.string()), budget_(Limits) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(File, ec)) throw std::runtime_error("Файл не найден: " + name_);
    const std::uintmax_t fileSize = std::filesystem::file_size(File, ec);
    if (ec) throw std::runtime_error("Не удалось открыть файл " + name_);
    try {
        budget_.file(fileSize);
    } catch (const qx::os::ReadLimitError& e) {
        throw std::runtime_error("Файл " + name_ + ": " + e.what());
    }
    in_.open(File, std::ios::binary);
    if (!in_) throw std::runtime_error("Не удалось открыть файл " + name_);
    const auto notDbf = [&](const std::string& why = {}) {
        return std::runtime_error("Файл " + name_ + " не является таблицей dBASE" + (why.empty() ? "" : ": " + why));
    };
    std::string head(32, '\0');
    // 33 bytes are the least a table can have: the fixed header and the 0x0D that ends the field
    // list.
    if (fileSize < 33 || !in_.read(head.data(), 32)) throw notDbf();
    // dBASE III and IV, with or without memo files (FoxBASE+ writes 0x03 too).
    const unsigned char version = static_cast<unsigned char>(head[0]) & 0x07;
    // The masked-off high bits let 0x83 and 0x8B pass as 3 too.
    if (version != 3 && version != 4) throw notDbf();
    header_.CodePage = DbfCodePageOfLanguage(static_cast<unsigned char>(head[29]), DefaultCodePage);
    const std::uint32_t count = dbfGetLE(head, 4, 4);
    const std::size_t headerSize = dbfGetLE(head, 8, 2);
    recordSize_ = dbfGetLE(head, 10, 2);
    // These bounds guard the steps below: a header under 33 bytes would make the size of the field
    // block wrap around, and a record size of 0 would divide by zero in the count.
    if (headerSize < 33 || headerSize > fileSize || recordSize_ < 1) throw notDbf();
    std::string fields(headerSize - 32, '\0');
    if (!in_.read(fields.data(), static_cast<std::streamsize>(fields.size()))) throw notDbf();
    // Byte 0 of a record is its deletion mark, so the first field starts at 1.
    std::size_t offset = 1;
    // Stops at the 0x0D mark, or when fewer than 32 bytes are left for a description.
    for (std::size_t at = 0; at + 32 <= fields.size() && fields[at] != '\x0D'; at += 32) {
        TDbfField field;
        const std::size_t end = fields.find('\0', at);
        // The name ends at its first zero byte but never runs past its 11 bytes, even when the
        // next zero lies further on.
        field.Name = Trim(dbfText(std::string_view(fields).substr(at, std::min<std::size_t>(end == std::string::npos ? 11 : end - at, 11)),
                                  header_.CodePage));
        field.Type = static_cast<char>(std::toupper(static_cast<unsigned char>(fields[at + 11])));
        field.Length = static_cast<unsigned char>(fields[at + 16]);
        field.Decimals = static_cast<unsigned char>(fields[at + 17]);
        // Each value takes bytes of its record: a field of none would make a
        // value of every record out of nothing.
        if (field.Length == 0) throw notDbf("поле " + field.Name + " нулевой длины");
        offsets_.push_back(offset);
        offset += static_cast<std::size_t>(field.Length);
        header_.Fields.push_back(std::move(field));
    }
    // The offset is now one past the last field: fields of 10 and 5 bytes need a record of at
    // least 16. A longer record is accepted.
    if (header_.Fields.empty() || offset > recordSize_) throw notDbf();
    // With a file of 1000 bytes, a header of 129 and records of 50, a header count of 20 is held
    // to 17.
    count_ = std::min<std::size_t>(count, static_cast<std::size_t>((fileSize - headerSize) / recordSize_));
    in_.seekg(static_cast<std::streamoff>(headerSize));
    record_.resize(recordSize_);
}

bool TDbfReader::Next(TDbfRecord& Record) {
    if (read_ >= count_) return false;
    if (!in_.read(record_.data(), static_cast<std::streamsize>(recordSize_))) {
        if (in_.bad()) throw std::runtime_error("Ошибка чтения файла " + name_);
        count_ = read_;  // shorter than it was when opened: what is there is read
        return false;
    }
    // The end mark in place of a record ends the table even if the header promised more. Lowering
    // the count makes later calls return false at once.
    if (record_[0] == '\x1A') {
        count_ = read_;
        return false;
    }
    ++read_;
    const auto limit = [&](auto take) {
        try {
            take();
        } catch (const qx::os::ReadLimitError& e) {
            throw std::runtime_error("Файл " + name_ + ": " + e.what());
        }
    };
    // Charged before the values are made, so a table past the limit stops here.
    limit([&] { budget_.cells(header_.Fields.size()); });
    Record.Deleted = record_[0] == '*';
    // The caller may pass the same record again and again, even after moving its values out.
    Record.Values.clear();
    Record.Values.reserve(header_.Fields.size());
    for (std::size_t i = 0; i < header_.Fields.size(); ++i) {
        const std::string_view raw =
            std::string_view(record_).substr(offsets_[i], static_cast<std::size_t>(header_.Fields[i].Length));
        const char type = header_.Fields[i].Type;
        if (type == 'C' || type == 'M')
            Record.Values.push_back(TrimRight(dbfText(raw, header_.CodePage)));
        else
            Record.Values.push_back(Trim(std::string(raw)));
    }
    // The texts of one record are at most twice its bytes: what a record
    // costs is known before the next is read.
    std::size_t bytes = 0;
    for (const std::string& v : Record.Values) bytes += v.size();
    limit([&] { budget_.text(bytes); });
    return true;
}

TDbfTable ReadDbfFile(const std::filesystem::path& File, int DefaultCodePage, bool Records, const qx::os::ReadLimits& Limits) {
    try {
        TDbfReader reader(File, DefaultCodePage, Limits);
        TDbfTable t = reader.Header();
        if (!Records) return t;
        // The header's count is held to what the file's bytes can hold; the
        // reserve is held to what the budget lets be read as well: a file of
        // tiny records would otherwise ask for many times its size at once.
        t.Records.reserve(std::min(reader.RecordCount(), Limits.MaxCells / std::max<std::size_t>(t.Fields.size(), 1)));
        // Each record is moved into the table and the variable refilled by Next, so the texts are
        // not copied.
        TDbfRecord rec;
        while (reader.Next(rec)) t.Records.push_back(std::move(rec));
        return t;
    } catch (const std::runtime_error&) {
        // The reader's own errors already name the file and pass unchanged.
        throw;
    } catch (const std::exception& e) {
        // Memory the table asked for, or the like: the file's own error.
        throw std::runtime_error("Файл " + File.string() + ": " + e.what());
    }
}
