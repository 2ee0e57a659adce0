#pragma once

// A file taken by an import: read whole while the reader holds the file's
// lock (the lock the program's own appends take, AppendToLog and
// AppendBlockToLog, so no append is half in what was read), together with
// what the file was when read: its place on the disk, its size, its time and
// a digest of its bytes. Deleting or moving it afterwards goes through
// THeldFile, which takes the lock again and lets the file go only while it
// is still exactly what was read: lines another program appended after the
// read are never deleted or moved away unread.
//
//   TTakenFile taken;
//   std::string bytes, error;
//   if (!ReadTakenFile(path, bytes, taken, error)) ...   // error says why
//   ... import the bytes ...
//   THeldFile held(taken);
//   if (held.Unchanged()) fs::remove(path); else log(held.Why());

#include <cstdint>
#include <string>

struct TTakenFile {
    std::string Path;
    uint64_t Device = 0, Inode = 0, Size = 0;
    int64_t ModifiedNs = 0;
    std::string Digest;  // SHA-256 of the bytes read
    bool Taken() const { return !Path.empty(); }
};

// How long a taking waits for the lock of another program: an append is a
// moment, a longer hold is another program at work on the file.
inline constexpr int kFileLockWaitMs = 10000;

// Reads Path whole under its lock; false with the reason in Error (missing,
// unreadable, or held by another program for longer than WaitMs).
bool ReadTakenFile(const std::string& Path, std::string& Bytes, TTakenFile& Taken, std::string& Error,
                   int WaitMs = kFileLockWaitMs);

// The file's lock, held from construction to destruction, taken only on
// the file that was read. Unchanged() is false, with the reason in Why(),
// when the file is gone, is another file now, differs from what was read,
// or its lock could not be had.
class THeldFile {
public:
    explicit THeldFile(const TTakenFile& Taken, int WaitMs = kFileLockWaitMs);
    ~THeldFile();
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

    bool Unchanged() const { return why_.empty(); }
    const std::string& Why() const { return why_; }

private:
    int fd_ = -1;
    std::string why_;
};
