#pragma once

// The compound file of office documents (version 3: 512-byte sectors, one
// allocation table, a directory of named streams). The writer lays out one
// stream at the root; the reader finds the streams of a file that any
// program wrote, with every table, chain and size checked against the file.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx::xls {

// Bytes that are no compound file, or a damaged one; the text says why.
class CompoundFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes a compound file that holds one stream `name` at its root, piece by
// piece through `out` (which may throw to stop). The stream should be at
// least 4096 bytes long, so that it lies in ordinary sectors; a shorter one
// is padded with zeros to that length.
void WriteCompoundFile(std::string_view name, std::string_view stream,
                       const std::function<void(const char* data, std::size_t size)>& out);

struct CompoundFileEntry {
    std::string name;  // UTF-8
    bool stream = false;  // else a storage (or the root)
    std::size_t size = 0;
};

class CompoundFileReader {
public:
    // Checks the header, the allocation tables and the directory; the bytes
    // must outlive the reader. Raises CompoundFileError.
    explicit CompoundFileReader(std::string_view bytes);

    const std::vector<CompoundFileEntry>& Entries() const { return entries_; }
    // Whether a stream of that name (letter case ignored) is in the file.
    bool HasStream(std::string_view name) const;
    // The stream's bytes; raises CompoundFileError when there is none or its
    // chain is damaged.
    std::string ReadStream(std::string_view name) const;

private:
    struct Raw {
        std::uint32_t start = 0;
        std::uint64_t size = 0;
        int type = 0;
    };
    std::uint32_t sectorCount() const;
    std::string_view sector(std::uint32_t n) const;
    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                     std::size_t limit, const char* what) const;
    std::string readChain(std::uint32_t start, std::uint64_t size) const;
    std::string readMiniChain(std::uint32_t start, std::uint64_t size) const;

    std::string_view bytes_;
    std::size_t sectorSize_ = 512;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::string miniStream_;
    std::vector<CompoundFileEntry> entries_;
    std::vector<Raw> raw_;
};

} // namespace qx::xls
