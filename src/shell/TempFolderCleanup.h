#pragma once

// The start-up's clean-up of the temporary folder: copies of temporary files
// that carry their date in the name ("report_15032023.xls") and the private
// folders of earlier logins ("PD_" + user id + "_" + "ddmmnnss") are removed
// once they are older than the number of days the enterprise keeps them.

#include "core/data/DateTime.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// ОСНОВНАЯ_НАСТРОЙКА/COUNT_DAY_TEMP_FILE as it applies: 0 stands for 30 days;
// a negative count switches the clean-up off (the caller skips it).
int TempFileKeepDays(int Setting);

// The date a temporary file's name carries: the eight characters (ddmmyyyy)
// after the first "_" that comes before the first "." of the name. Nothing
// for a name of fewer than 10 characters, without such a "_", with the "."
// fewer than 8 characters after the date's start, or whose date part does not
// read as a date.
std::optional<TDateTime> TempFileNameDate(std::string_view Name);

// The date of a private folder of an earlier login: the name contains "PD_"
// and is longer than 11 characters; after its first three characters and the
// next "_" exactly eight characters remain, the first two the day and the
// next two the month, taken in Year. Nothing for any other name.
std::optional<TDateTime> PrivateFolderNameDate(std::string_view Name, int Year);

// A file (or folder) dated Date is removed when the date is after Earliest and
// more than KeepDays days before Today.
bool IsOutdated(TDateTime Date, TDateTime Today, int KeepDays, TDateTime Earliest);

// Removes outdated temporary files directly in Folder, then outdated private
// folders with their files. Progress receives "Удаление временных файлов: " +
// the count at every fiftieth file (from 0) and "Удаление каталогов" before the
// folders. Files and folders that cannot be removed stay; nothing raises.
void CleanTempFolder(const std::string& Folder, int KeepDays, TDateTime Today,
                     const std::function<void(const std::string&)>& Progress = {});
