#pragma once

// The rows of a document whose editing was lost come back from the
// workstation's temporary folder: each working copy keeps its rows there in
// "d_<stamp>_<user>.db" (and its storage places in "dbc_<stamp>_<user>.db"),
// and the file stays after the form closes. Only the user's own rows files
// are offered, and the folder is kept the user's alone.
//
//   auto files = ListUsersDocRowsFiles(shop.TempDir, user.UserId);
//   std::sort(..., [](auto& a, auto& b) { return CompareDocLocalFiles(a, b, 3, 1) < 0; });
//   TDocLocalPreview p = PreviewDocRowsFile(local, files[0].TableName());

#include "core/data/Currency.h"
#include "core/data/DateTime.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {
class LocalDatabase;
}

struct TDocLocalFile {
    std::string Name;      // the file's name, "d_16122026_101500_7.db"
    std::string SizeText;  // as the list shows it, "1,5 КБ"
    std::string Type;
    TDateTime Modified{};
    bool IsFolder = false;
    // The local table the file holds (the name without ".db").
    std::string TableName() const;
};

// A rows file of this user: "d_" at the start, ".db" at the end (letter case
// ignored), the user id as the last part of the stamp, letters, digits and
// "_" only (so the name can stand quoted in a local statement).
bool IsUsersDocRowsFile(std::string_view FileName, int IdUser);
// The user's rows files of Dir, in folder order; the folder is made
// owner-only on the way.
std::vector<TDocLocalFile> ListUsersDocRowsFiles(const std::filesystem::path& Dir, int IdUser);

// "900 байт", "1,5 КБ", "2 МБ", "1,2 ГБ".
std::string DocFileSizeText(int64_t Bytes);
// Reads a size text back by its last two characters: "MB"/"МБ" megabytes,
// "KB"/"КБ" kilobytes, "GB"/"ГБ" gigabytes, "es"/"йт" bytes, anything else
// kilobytes; blanks, group separators and unit letters are dropped, the
// decimal comma read; 0 when no number is left. Truncated to whole bytes.
int64_t DocFileSizeBytes(std::string_view Text);
// The list's order for a sort column (0 name, 1 size, 2 type, 3 date with
// the newest first) and direction (+1 or -1): folders before files whatever
// the direction. Negative, 0 or positive.
int CompareDocLocalFiles(const TDocLocalFile& A, const TDocLocalFile& B, int Column, int Direction);

// The row count and sum of a rows file (zeros when it cannot be read).
struct TDocLocalPreview {
    int64_t Count = 0;
    Currency Summa{};
};
TDocLocalPreview PreviewDocRowsFile(qx::db::LocalDatabase& Local, std::string_view TableName);

// The storage-place table named after a rows table ("dbc_" for "d_", letter
// case ignored); empty for a name that is no rows table's.
std::string DocCellTableOf(std::string_view RowsTable);
