#pragma once

// The time sheets' windows in the accounts' screen hook: the windows module
// of the accounts puts its screen there first; this one wraps it and answers
// for the sheets whose opener is set.
//
//   WorkTimeSheetOpeners().Sheet = [](int IdSeason, bool ReadOnly, const std::string& Prefix, bool ReleaseLock) {
//       return ShowMySheet(IdSeason, ReadOnly, Prefix, ReleaseLock);
//   };
//   InstallWorkTimeSheetWindows();

#include <functional>
#include <string>

// Opens a sheet of a period modelessly; true when shown. ReleaseLock: the
// window releases the period's sheet lock when it closes (it was taken for it).
using TWorkTimeSheetOpener =
    std::function<bool(int IdSeason, bool ReadOnly, const std::string& TablePrefix, bool ReleaseLock)>;

struct TWorkTimeSheetOpeners {
    TWorkTimeSheetOpener Sheet;       // by sheet columns
    TWorkTimeSheetOpener SheetByDay;  // by days
};
TWorkTimeSheetOpeners& WorkTimeSheetOpeners();

// Wraps the installed accounts' screen (once per screen).
void InstallWorkTimeSheetWindows();
