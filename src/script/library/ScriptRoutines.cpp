/*
 * Converts stream and blob bytes to and from hexadecimal text, builds random GUIDs, and measures
 * or appends files. Streams and fields go through the same pair of hex helpers, so both read and
 * write one text form. No state is kept between calls.
 */
#include "script/library/ScriptRoutines.h"

#include <glob.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "core/data/CommonUtil.h"
#include "core/script/StdClasses.h"
#include "platform/db/Field.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

std::string toHex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned so that 0xAF indexes as 10 and 15 ("AF"); a negative char
    // would index outside the table.
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("'" + std::string(1, c) + "' не является шестнадцатеричной цифрой");
}

std::string fromHex(std::string_view hex) {
    // An odd last character is never looked at: "4A6" gives one byte, 4 * 16 + 10 = 74.
    std::string out(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
    return out;
}

} // namespace

std::string CreateGUIDString() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("Не удалось получить случайные числа для GUID");
    // Only the high half is fixed: 0xAB becomes 0x4B, so the third group starts with "4". Below,
    // 0xFF becomes 0xBF, so the fourth starts with 8, 9, A or B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant
    std::string h = toHex(std::string_view(reinterpret_cast<const char*>(b), sizeof b));
    return "{" + h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20) + "}";
}

std::string MemoryStreamToHex(const qx::script::StreamObject& Stream) { return toHex(Stream.bytes); }

void HexToMemoryStream(std::string_view Hex, qx::script::StreamObject& Stream) {
    // Decoding finishes before the assignment, so a bad digit throws with the old bytes still in
    // place.
    Stream.bytes = fromHex(Hex);
    if (!Stream.fileName.empty()) Stream.writeBack = true;
}

std::string BlobFieldToHex(const qx::db::Field& Field) { return toHex(Field.asBlob()); }

void HexToBlobField(std::string_view Hex, qx::db::Field& Field) { Field.setAsBlob(fromHex(Hex)); }

double VarToFloatDef(const Variant& V, double Default) {
    if (VarIsEmptyOrNull(V)) return Default;
    return V.toFloat();
}

std::uint32_t GetFileSize(std::string_view Name) {
    glob_t g{};
    std::string pattern(Name);
    std::uint32_t size = 0;
    // GLOB_NOSORT leaves the matches unsorted, so with several of them the one measured is not
    // necessarily the first by name.
    if (glob(pattern.c_str(), GLOB_NOSORT, nullptr, &g) == 0 && g.gl_pathc > 0) {
        struct stat st {};
        if (stat(g.gl_pathv[0], &st) == 0) size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size) & 0xFFFFFFFFu);
    }
    globfree(&g);
    return size;
}

bool AppendFromFile(std::string_view Source, std::string_view Dest) {
    // Source is opened first, so a missing one throws before Dest can be created.
    std::ifstream in{std::string(Source), std::ios::binary};
    if (!in) throw std::runtime_error("Не удается открыть файл \"" + std::string(Source) + "\"");
    std::ofstream out{std::string(Dest), std::ios::binary | std::ios::app};
    if (!out) throw std::runtime_error("Не удается открыть файл \"" + std::string(Dest) + "\"");
    out << in.rdbuf();
    return static_cast<bool>(out);
}
