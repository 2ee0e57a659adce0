#pragma once

// TcsFindFile: the folder walk scripts use. FindFirst takes a path whose
// last part may hold the wildcards "*" and "?", and the attributes of the
// entries wanted beside ordinary files (faDirectory, faHidden, faSysFile);
// each found entry is described by Time, Size, Attr and FileName until the
// next call. Results: 0 when an entry was found, else an error code
// (2: nothing matches, 3: no such folder, 18: no more entries).
//
//   TcsFindFile f;
//   for (int r = f.FindFirst("/data/in/*.txt", faAnyFile); r == 0; r = f.FindNext()) use(f.FileName);
//   f.FindClose();

#include "platform/ui/Control.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FindFileAttr {
constexpr int ReadOnly = 1, Hidden = 2, SysFile = 4, VolumeID = 8, Directory = 16, Archive = 32, AnyFile = 63;
}
namespace FindFileError {
constexpr int FileNotFound = 2, PathNotFound = 3, NoMoreFiles = 18;
}

class TcsFindFile : public qx::ui::Control {
public:
    explicit TcsFindFile(qx::ui::Component* owner = nullptr);
    ~TcsFindFile() override;
    std::string className() const override { return "TcsFindFile"; }
    QX_ANCESTRY(TcsFindFile, qx::ui::Control)

    int FindFirst(const std::string& Path, int Attr);
    int FindNext();
    void FindClose();

    // The entry found last (the search record).
    int Time = 0;           // packed date and time, as FileDateToDateTime reads it
    std::int64_t Size = 0;
    int Attr = 0;
    std::string FileName;   // the name alone, without the folder
    int ExcludeAttr = 0;    // the attributes not asked for: such entries are passed over
    int FindHandle = 0;     // non-zero while a search is open

private:
    std::vector<std::string> pending_;  // names still to look at, in order
    std::string folder_;
    bool describe(const std::string& Name);
};

// The packed date of a file time (local time, two-second steps, years from
// 1980) and back; FileDateToDateTime of a value that is no valid packed date
// gives 0.
int DateTimeToFileDate(double DateTime);
double FileDateToDateTime(int FileDate);
