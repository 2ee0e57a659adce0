#pragma once

#include <string>
#include <string_view>

namespace qx::os {

// A named lock shared by the processes of this computer, in place of a
// Windows named mutex: one lock file per name, held with flock(2).
//
// The lock belongs to the object: it is released by unlock(), when the
// object goes away or when the process ends in any way (the system drops
// flock locks with the last descriptor), so a crashed instance never leaves
// it taken. The lock file itself stays; removing it would let a second
// process lock a fresh file while a third still holds the old one.
//
// Names: "Global\" + name is machine-wide and lives in the system temp
// folder, visible to every user; any other name (a "Local\" prefix is
// dropped) lives in the user's runtime folder. Characters other than
// letters, digits and ".-_{}" are written as %XX in the file name, so a name
// never reaches outside its folder.
class NamedMutex {
public:
    // `folder` replaces the folder chosen from the name (tests, special setups).
    explicit NamedMutex(std::string_view name, std::string_view folder = {});
    ~NamedMutex();
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Takes the lock without waiting. False when another holder has it or the
    // lock file cannot be opened; `error` then says which.
    bool tryLock(std::string& error);
    bool tryLock();
    void unlock();
    bool owned() const { return fd_ >= 0; }

    const std::string& lockFilePath() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace qx::os
