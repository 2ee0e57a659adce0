#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace qx::os {

// Writes `data` beside `path` and renames it over the file, so readers see
// either the old or the new file whole; the file keeps its permissions (a
// new one gets 0644). Throws std::runtime_error when it cannot.
void replaceFile(const std::filesystem::path& path, std::string_view data);

// A file written beside its target under a temporary name of its own and
// put in the target's place only by commit(): until then, and whenever a
// write failed, the user's old file stays as it was and no half-written one
// appears. The temporary file is removed when the object goes uncommitted.
//
//   ReplacingFile out(target);
//   out.write(bytes, n);                  // or a library writes to out.path()
//   out.commit();                         // throws when anything failed
class ReplacingFile {
public:
    // Creates the temporary file; when it cannot, failed() says so at once.
    explicit ReplacingFile(std::filesystem::path target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    // The temporary file, for writers that open a file by its name.
    const std::filesystem::path& path() const { return temp_; }
    // Appends through the file's own descriptor; false when the write failed
    // (a full disk, a size limit). A failure sticks: commit() reports it.
    bool write(const void* data, std::size_t size);
    bool failed() const { return !error_.empty(); }
    // What failed ("write: No space left on device"), empty while nothing did.
    const std::string& error() const { return error_; }
    // Puts the file on the disk and in the target's place, with the
    // target's permissions (a new file gets 0644). Throws std::runtime_error
    // naming what failed, an earlier write included; the target is then
    // untouched.
    void commit();

private:
    void fail(const char* what);
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool committed_ = false;
    std::string error_;
};

} // namespace qx::os
