#pragma once

// String and buffer compression with zlib. Grid layouts are stored compactly
// with it and label-printer graphics are packed with it. The members of zip
// files (XLSX workbooks, DOCX documents) are read here too, through libzip.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A zlib failure; the message is zlib's own text for its error code.
class EZLibError : public std::runtime_error {
public:
    EZLibError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
    int Code;
};

class EZCompressionError : public EZLibError {
public:
    using EZLibError::EZLibError;
};

class EZDecompressionError : public EZLibError {
public:
    using EZLibError::EZLibError;
};

// zlib levels 0, 1, -1 (zlib's default) and 9.
enum class TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };

// Compresses InBytes bytes into Out (a zlib stream with header), replacing its contents.
void CompressBuffer(const void* In, std::size_t InBytes, std::vector<std::uint8_t>& Out,
                    TZCompressionLevel Level = TZCompressionLevel::zcMax);
// Inflates a zlib stream into Out. A few kilobytes can inflate to gigabytes,
// so the caller says how much it is ready to take: data that would inflate
// to more than MaxBytes raises EZDecompressionError (code Z_BUF_ERROR)
// without growing Out past it. Estimate, when not 0, is the expected size;
// no more room is made at once than InBytes can inflate to.
// Damaged or cut-off data raises EZDecompressionError; empty input gives empty output.
void DecompressBuffer(const void* In, std::size_t InBytes, std::vector<std::uint8_t>& Out, std::size_t MaxBytes,
                      std::size_t Estimate = 0);

// S compressed at the best level; the result holds the compressed bytes.
std::string CompressString(std::string_view S);
// The inflated text, at most MaxBytes long (see DecompressBuffer).
std::string DecompressString(std::string_view S, std::size_t MaxBytes);

// A zip file that cannot be read: what went wrong, for the caller's message.
class EZipArchiveError : public std::runtime_error {
public:
    enum class Reason { Damaged, Encrypted, UnknownMethod, TooLarge };
    EZipArchiveError(Reason reason, const std::string& message) : std::runtime_error(message), Why(reason) {}
    Reason Why;
};

// The members of a zip file by name (read through libzip: stored, deflated
// and bzip2 members, zip64 archives), those the filter wants (all without
// one). Every member read is checked against its CRC and the size its entry
// declares. A member that says it inflates to more than MaxMemberBytes is
// taken for a damaged or hostile file; members that together would inflate
// to more than MaxTotalBytes (several entries may point at the same packed
// bytes) raise Reason::TooLarge before any of them is inflated. Raises
// EZipArchiveError.
std::map<std::string, std::string> ReadZipMembers(std::string_view zip,
                                                  const std::function<bool(const std::string& name)>& wanted = {},
                                                  std::size_t MaxMemberBytes = 512u * 1024u * 1024u,
                                                  std::size_t MaxTotalBytes = 1024u * 1024u * 1024u);

// A member of a zip file to write: its name, its bytes and whether it is
// stored as it is (OpenDocument's "mimetype" must be) or deflated.
struct TZipMember {
    std::string Name;
    std::string Data;
    bool Stored = false;
};

// The bytes of a zip file holding the members in this order (names in
// UTF-8). Raises EZCompressionError when zlib fails.
std::string MakeZipArchive(const std::vector<TZipMember>& Members);
