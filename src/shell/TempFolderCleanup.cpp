/*
 * Clears old files and private login folders out of the temporary folder, judging age by the date
 * in the name and not by the file system's times. CleanTempFolder lists the names, has one of the
 * two parsers turn each into a date, and removes what IsOutdated accepts. A name that yields no
 * date is left alone. File system errors are taken as error codes, so one locked file does not
 * stop the rest.
 */
#include "shell/TempFolderCleanup.h"

#include "core/data/StrProc.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Two or four decimal digits as a number; nothing when any is no digit.
std::optional<int> digits(std::u32string_view s) {
    int v = 0;
    for (char32_t c : s) {
        if (c < U'0' || c > U'9') return std::nullopt;
        // "15" gives 1, then 1 * 10 + 5 = 15. Callers pass at most four characters, so the value
        // stays within 9999.
        v = v * 10 + static_cast<int>(c - U'0');
    }
    return v;
}

// The names are gathered before anything is deleted, so no directory is being read while its
// entries disappear. A folder that cannot be opened gives an empty list.
std::vector<std::string> entries(const std::string& folder, bool folders) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        // A link to a folder is never entered: its files are somebody else's.
        if (folders && it->is_symlink(kind)) continue;
        const bool isFolder = it->is_directory(kind);
        if (kind || isFolder != folders) continue;
        if (!folders && !it->is_regular_file(kind)) continue;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A negative setting passes through unchanged and must not reach CleanTempFolder: with -1, even a
// file dated today counts as outdated, since 0 > -1.
int TempFileKeepDays(int Setting) { return Setting == 0 ? 30 : Setting; }

std::optional<TDateTime> TempFileNameDate(std::string_view Name) {
    // Decoded first so that the positions below count characters; a Cyrillic letter takes two
    // bytes in UTF-8.
    const std::u32string name = DecodeUtf8(Name);
    if (name.size() < 10) return std::nullopt;
    const size_t dot = name.find(U'.');
    const size_t bar = name.find(U'_');
    if (dot == std::u32string::npos || bar == std::u32string::npos || bar > dot) return std::nullopt;
    const size_t start = bar + 1;
    if (dot < start || dot - start < 8) return std::nullopt;
    // In "report_15032023.xls" the bar is at 6, start is 7 and the dot is at 15, which leaves
    // exactly 8 characters: day 15, month 3, year 2023.
    const auto day = digits(std::u32string_view(name).substr(start, 2));
    const auto month = digits(std::u32string_view(name).substr(start + 2, 2));
    const auto year = digits(std::u32string_view(name).substr(start + 4, 4));
    if (!day || !month || !year) return std::nullopt;
    return TDateTime::tryFromDate(*year, *month, *day);
}

std::optional<TDateTime> PrivateFolderNameDate(std::string_view Name, int Year) {
    const std::u32string name = DecodeUtf8(Name);
    if (name.find(U"PD_") == std::u32string::npos || name.size() <= 11) return std::nullopt;
    const std::u32string rest = name.substr(3);
    const size_t bar = rest.find(U'_');
    if (bar == std::u32string::npos) return std::nullopt;
    const std::u32string stamp = rest.substr(bar + 1);
    // "PD_7_15031245" leaves "15031245", so day 15 and month 3. A user id with its own "_" leaves
    // a longer stamp and gives no date.
    if (stamp.size() != 8) return std::nullopt;
    const auto day = digits(std::u32string_view(stamp).substr(0, 2));
    const auto month = digits(std::u32string_view(stamp).substr(2, 2));
    if (!day || !month) return std::nullopt;
    return TDateTime::tryFromDate(Year, *month, *day);
}

bool IsOutdated(TDateTime Date, TDateTime Today, int KeepDays, TDateTime Earliest) {
    // The comparison is strict and ignores the time of day: with 30 days, a file of 1 March stays
    // on 31 March and goes on 1 April.
    return Date > Earliest && Today.datePart() - Date.datePart() > KeepDays;
}

void CleanTempFolder(const std::string& Folder, int KeepDays, TDateTime Today,
                     const std::function<void(const std::string&)>& Progress) {
    if (Folder.empty()) return;
    const TDateTime earliestFile = TDateTime::fromDate(1901, 1, 1);
    const TDateTime earliestFolder = TDateTime::fromDate(2001, 1, 1);
    int count = 0;
    for (const std::string& name : entries(Folder, false)) {
        // Counts the files looked at, not those removed.
        if (count % 50 == 0 && Progress) Progress("Удаление временных файлов: " + std::to_string(count));
        ++count;
        const auto date = TempFileNameDate(name);
        if (!date || !IsOutdated(*date, Today, KeepDays, earliestFile)) continue;
        std::error_code ignored;
        fs::remove(fs::path(Folder) / name, ignored);
    }
    if (Progress) Progress("Удаление каталогов");
    for (const std::string& name : entries(Folder, true)) {
        const auto date = PrivateFolderNameDate(name, Today.year());
        if (!date || !IsOutdated(*date, Today, KeepDays, earliestFolder)) continue;
        const fs::path folder = fs::path(Folder) / name;
        std::error_code ignored;
        for (const std::string& file : entries(folder.string(), false)) fs::remove(folder / file, ignored);
        // Removes only an empty folder, so one that still holds a subfolder or a locked file
        // stays.
        fs::remove(folder, ignored);
    }
}
