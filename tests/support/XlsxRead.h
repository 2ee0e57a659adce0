/*
 * Lets a test compare an exported file with expected text, working in memory. The bytes from
 * readFile go to unzip, which maps member names to unpacked content; xlsxCells takes the same
 * bytes, not a path, and picks the sheet's parts from that map by name. Nothing is kept between
 * calls.
 */
#pragma once

// Reading back what an export wrote: a whole file, the members of a zip
// file (an XLSX) through its central directory, and the cells of an XLSX's
// first sheet.

#include <pugixml.hpp>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qx::test {

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::map<std::string, std::string> unzip(const std::string& zip) {
    // Zip numbers are little-endian: the bytes 34 12 (hex) give 0x1234. The uint8_t cast keeps a
    // signed char from spreading its sign into the upper bits.
    auto u16 = [&](size_t at) { return unsigned(uint8_t(zip[at])) | unsigned(uint8_t(zip[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::map<std::string, std::string> out;
    size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) return out;
    size_t entries = u16(end + 10), at = u32(end + 16);
    for (size_t i = 0; i < entries; ++i) {
        if (zip.compare(at, 4, std::string("PK\x01\x02", 4)) != 0) break;
        unsigned method = u16(at + 10);
        size_t packed = u32(at + 20), size = u32(at + 24);
        size_t nameLen = u16(at + 28), extraLen = u16(at + 30), commentLen = u16(at + 32);
        size_t local = u32(at + 42);
        std::string name = zip.substr(at + 46, nameLen);
        // The local header has its own name and extra lengths, which may differ from the central
        // directory's, so they are read again: a header at 100 with a name of 8 and an extra field
        // of 4 puts the data at 142.
        size_t data = local + 30 + u16(local + 26) + u16(local + 28);
        std::string bytes = zip.substr(data, packed);
        if (method == 8) {
            std::string plain(size, '\0');
            z_stream z{};
            // Zip members hold raw deflate data; the negative window bits tell zlib to expect no
            // header or checksum.
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(bytes.data());
            z.avail_in = uInt(bytes.size());
            z.next_out = reinterpret_cast<Bytef*>(plain.data());
            z.avail_out = uInt(plain.size());
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
            bytes = std::move(plain);
        }
        out[name] = std::move(bytes);
        at += 46 + nameLen + extraLen + commentLen;
    }
    return out;
}

// The cells of the first sheet by reference ("A1"): texts, and numbers as
// the sheet stores them (followed by "#" with MarkNumbers).
inline std::map<std::string, std::string> xlsxCells(const std::string& file, bool MarkNumbers = false) {
    auto parts = unzip(file);
    std::vector<std::string> shared;
    pugi::xml_document strings;
    // A workbook without shared strings gives an empty text here, which fails to load and leaves
    // the list empty. Cells refer to the entries by position, so the order must stay.
    if (strings.load_string(parts["xl/sharedStrings.xml"].c_str()))
        for (auto si : strings.child("sst").children("si")) shared.push_back(si.child("t").text().get());
    pugi::xml_document sheet;
    sheet.load_string(parts["xl/worksheets/sheet1.xml"].c_str());
    std::map<std::string, std::string> cells;
    for (auto row : sheet.child("worksheet").child("sheetData").children("row"))
        for (auto c : row.children("c")) {
            std::string v = c.child("v").text().get();
            const std::string type = c.attribute("t").value();
            const bool text = type == "s" || type == "inlineStr" || type == "str";
            if (type == "s") v = shared.at(std::stoul(v));
            else if (type == "inlineStr") v = c.child("is").child("t").text().get();
            cells[c.attribute("r").value()] = v + (MarkNumbers && !text ? "#" : "");
        }
    return cells;
}

} // namespace qx::test
