#pragma once

// Excel 97-2003 files made by a test, record by record: the BIFF8 records of
// a workbook stream, and the compound file around it.

#include "analysis/xls/CompoundFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx::test::biff {

inline void u16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
inline void u32(std::string& s, std::uint32_t v) {
    u16(s, v & 0xFFFF);
    u16(s, v >> 16);
}
inline void record(std::string& s, unsigned id, const std::string& data) {
    u16(s, id);
    u16(s, static_cast<unsigned>(data.size()));
    s += data;
}
inline std::string bof(unsigned version, unsigned type) {
    std::string d;
    u16(d, version);
    u16(d, type);
    d.append(12, '\0');
    return d;
}
inline std::string container(const std::string& stream, const char* name = "Workbook") {
    std::string out;
    qx::xls::WriteCompoundFile(name, stream, [&](const char* d, std::size_t n) { out.append(d, n); });
    return out;
}

// A workbook whose string table holds one text, shown by `cells` cells of
// each sheet (a row of LABELSST records), with one sheet entry per item of
// `entries`: item i names sheet entries[i] (0, 1, ...), so entries that
// repeat a number point at the same records. `into`, when not negative,
// moves entry 1 to the record of that cell of sheet 0.
inline std::string workbookOfOneText(const std::string& text, int cells, const std::vector<int>& entries, int into = -1) {
    std::string s;
    record(s, 0x0809, bof(0x0600, 5));
    std::vector<std::size_t> placeOfEntry;
    int sheets = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string bs;
        u32(bs, 0);
        bs += std::string("\0\0", 2);
        const std::string name = "S" + std::to_string(i);
        bs += static_cast<char>(name.size());
        bs += '\0';
        bs += name;
        placeOfEntry.push_back(s.size() + 4);
        record(s, 0x0085, bs);
        sheets = std::max(sheets, entries[i] + 1);
    }
    // The text in 8-bit characters, in pieces of CONTINUE records each with
    // its own option byte.
    std::string sst;
    u32(sst, 1);
    u32(sst, 1);
    u16(sst, static_cast<unsigned>(text.size()));
    sst += '\0';
    std::size_t at = std::min<std::size_t>(text.size(), 8224 - sst.size());
    sst += text.substr(0, at);
    record(s, 0x00FC, sst);
    while (at < text.size()) {
        const std::size_t take = std::min<std::size_t>(text.size() - at, 8223);
        record(s, 0x003C, std::string(1, '\0') + text.substr(at, take));
        at += take;
    }
    record(s, 0x000A, "");
    std::vector<std::uint32_t> sheetAt;
    for (int k = 0; k < sheets; ++k) {
        sheetAt.push_back(static_cast<std::uint32_t>(s.size()));
        record(s, 0x0809, bof(0x0600, 0x10));
        for (int c = 0; c < cells; ++c) {
            std::string label;
            u16(label, static_cast<unsigned>(c / 256));
            u16(label, static_cast<unsigned>(c % 256));
            u16(label, 15);
            u32(label, 0);
            record(s, 0x00FD, label);
        }
        record(s, 0x000A, "");
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint32_t place = sheetAt[static_cast<std::size_t>(entries[i])];
        if (i == 1 && into >= 0) place = sheetAt[0] + 20 + 14 * static_cast<std::uint32_t>(into);
        for (int b = 0; b < 4; ++b) s[placeOfEntry[i] + static_cast<std::size_t>(b)] = static_cast<char>((place >> (8 * b)) & 0xFF);
    }
    return container(s);
}

} // namespace qx::test::biff
