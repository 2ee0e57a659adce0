#include "core/data/DbfFile.h"

#include "core/data/StrProc.h"
#include "platform/os/CodePage.h"

#include <chrono>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

void dbfPutLE(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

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
    if (const std::int64_t* i = v.asInt(); i && decimals == 0) return std::to_string(*i);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v.toFloat());
    return buf;
}

std::string dbfCellText(const TDbfField& f, const Variant& v, int codePage) {
    if (v.isNull() || v.isUnassigned()) return std::string(static_cast<std::size_t>(f.Length), ' ');
    switch (f.Type) {
    case 'N': return dbfPadLeft(dbfNumberText(v, f.Decimals), f.Length);
    case 'D': {
        const TDateTime* d = v.asDate();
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
    int recordSize = 1;
    for (const TDbfField& f : Fields) {
        const bool ok = (f.Type == 'C' && f.Length >= 1 && f.Length <= 254) || (f.Type == 'N' && f.Length >= 1 && f.Length <= 20 && f.Decimals >= 0 && f.Decimals < f.Length) ||
                        (f.Type == 'D' && f.Length == 8) || (f.Type == 'L' && f.Length == 1);
        if (!ok || f.Name.empty()) throw std::invalid_argument("dBASE: недопустимое поле " + f.Name);
        recordSize += f.Length;
    }
    std::string out;
    const auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    out.push_back(0x03);
    out.push_back(static_cast<char>(static_cast<int>(today.year()) - 1900));
    out.push_back(static_cast<char>(static_cast<unsigned>(today.month())));
    out.push_back(static_cast<char>(static_cast<unsigned>(today.day())));
    dbfPutLE(out, static_cast<std::uint32_t>(Rows.size()), 4);
    dbfPutLE(out, static_cast<std::uint32_t>(32 + 32 * Fields.size() + 1), 2);
    dbfPutLE(out, static_cast<std::uint32_t>(recordSize), 2);
    out.append(20, '\0');  // byte 29, the language driver: 0 for code page 866
    if (CodePage == 1251) out[29] = static_cast<char>(0x57);
    for (const TDbfField& f : Fields) {
        std::string name = f.Name.substr(0, 10);
        name.resize(11, '\0');
        out += name;
        out.push_back(f.Type);
        out.append(4, '\0');
        out.push_back(static_cast<char>(f.Length));
        out.push_back(static_cast<char>(f.Type == 'N' ? f.Decimals : 0));
        out.append(14, '\0');
    }
    out.push_back(0x0D);
    for (const auto& row : Rows) {
        out.push_back(' ');
        for (std::size_t i = 0; i < Fields.size(); ++i)
            out += dbfCellText(Fields[i], i < row.size() ? row[i] : Variant(), CodePage);
    }
    out.push_back(0x1A);
    std::ofstream f(File, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(out.data(), static_cast<std::streamsize>(out.size())) || !(f.flush()))
        throw std::runtime_error("Не удалось записать файл " + File.string());
}

// ------------------------------------------------------------------ reading

int TDbfTable::FieldIndex(std::string_view Name) const {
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
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return v;
}

std::string dbfText(std::string_view bytes, int codePage) {
    return codePage == 1251 ? qx::os::cp1251ToUtf8(bytes) : qx::os::cp866ToUtf8(bytes);
}

} // namespace

TDbfTable ReadDbfFile(const std::filesystem::path& File, int DefaultCodePage, bool Records) {
    const std::string name = File.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(File, ec)) throw std::runtime_error("Файл не найден: " + name);
    std::ifstream f(File, std::ios::binary);
    if (!f) throw std::runtime_error("Не удалось открыть файл " + name);
    std::string in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto notDbf = [&] { return std::runtime_error("Файл " + name + " не является таблицей dBASE"); };
    if (in.size() < 33) throw notDbf();
    // dBASE III and IV, with or without memo files (FoxBASE+ writes 0x03 too).
    const unsigned char version = static_cast<unsigned char>(in[0]) & 0x07;
    if (version != 3 && version != 4) throw notDbf();
    TDbfTable t;
    t.CodePage = DbfCodePageOfLanguage(static_cast<unsigned char>(in[29]), DefaultCodePage);
    const std::uint32_t count = dbfGetLE(in, 4, 4);
    const std::size_t headerSize = dbfGetLE(in, 8, 2);
    const std::size_t recordSize = dbfGetLE(in, 10, 2);
    if (headerSize < 33 || headerSize > in.size() || recordSize < 1) throw notDbf();
    std::vector<std::size_t> offsets;
    std::size_t offset = 1;
    for (std::size_t at = 32; at + 32 <= headerSize && in[at] != '\x0D'; at += 32) {
        TDbfField field;
        const std::size_t end = in.find('\0', at);
        field.Name = Trim(dbfText(std::string_view(in).substr(at, std::min<std::size_t>(end == std::string::npos ? 11 : end - at, 11)),
                                  t.CodePage));
        field.Type = static_cast<char>(std::toupper(static_cast<unsigned char>(in[at + 11])));
        field.Length = static_cast<unsigned char>(in[at + 16]);
        field.Decimals = static_cast<unsigned char>(in[at + 17]);
        offsets.push_back(offset);
        offset += static_cast<std::size_t>(field.Length);
        t.Fields.push_back(std::move(field));
    }
    if (t.Fields.empty() || offset > recordSize) throw notDbf();
    if (!Records) return t;
    t.Records.reserve(std::min<std::size_t>(count, (in.size() - headerSize) / recordSize));
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::size_t at = headerSize + static_cast<std::size_t>(r) * recordSize;
        if (at + recordSize > in.size() || in[at] == '\x1A') break;
        TDbfRecord rec;
        rec.Deleted = in[at] == '*';
        rec.Values.reserve(t.Fields.size());
        for (std::size_t i = 0; i < t.Fields.size(); ++i) {
            const std::string_view raw = std::string_view(in).substr(at + offsets[i], static_cast<std::size_t>(t.Fields[i].Length));
            const char type = t.Fields[i].Type;
            if (type == 'C' || type == 'M')
                rec.Values.push_back(TrimRight(dbfText(raw, t.CodePage)));
            else
                rec.Values.push_back(Trim(std::string(raw)));
        }
        t.Records.push_back(std::move(rec));
    }
    return t;
}
