#include "core/data/DbfFile.h"

#include "platform/os/CodePage.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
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

std::string dbfCellText(const TDbfField& f, const Variant& v) {
    if (v.isNull() || v.isUnassigned()) return std::string(static_cast<std::size_t>(f.Length), ' ');
    switch (f.Type) {
    case 'N': return dbfPadLeft(dbfNumberText(v, f.Decimals), f.Length);
    case 'D': {
        const TDateTime* d = v.asDate();
        if (!d || d->Value == 0) return std::string(8, ' ');
        return FormatDateTime("yyyymmdd", *d);
    }
    case 'L': return v.toBool() ? "T" : "F";
    default: return dbfPadRight(qx::os::utf8ToCp866(v.toString()), f.Length);
    }
}

} // namespace

void WriteDbfFile(const std::filesystem::path& File, const std::vector<TDbfField>& Fields,
                  const std::vector<std::vector<Variant>>& Rows) {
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
    out.append(20, '\0');  // byte 29, the language driver, stays 0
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
            out += dbfCellText(Fields[i], i < row.size() ? row[i] : Variant());
    }
    out.push_back(0x1A);
    std::ofstream f(File, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(out.data(), static_cast<std::streamsize>(out.size())) || !(f.flush()))
        throw std::runtime_error("Не удалось записать файл " + File.string());
}
