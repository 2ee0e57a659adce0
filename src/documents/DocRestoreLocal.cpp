/*
 * Finds the rows files a user's lost editing left in a folder and prepares them for a restore
 * list. ListUsersDocRowsFiles takes the entries IsUsersDocRowsFile accepts and fills a
 * TDocLocalFile for each, with the size already turned into display text. CompareDocLocalFiles
 * reads that text back through DocFileSizeBytes, so the two size functions must agree on units.
 * The table name of a chosen file serves PreviewDocRowsFile for the totals and DocCellTableOf for
 * the storage-place table.
 */
#include "documents/DocRestoreLocal.h"

#include "core/data/StrProc.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The gate for names that are joined into SQL text, where a table name cannot be a bound
// parameter. An empty name passes it.
bool restoreNameChars(std::string_view S) {
    return std::all_of(S.begin(), S.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::string restoreLower(std::string_view S) {
    std::string r(S);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

TDateTime restoreFileTime(const fs::path& P) {
    struct stat st {};
    if (::stat(P.c_str(), &st) != 0) return TDateTime{};
    const std::time_t t = st.st_mtime;
    std::tm tm{};
    localtime_r(&t, &tm);
    return TDateTime::fromDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

} // namespace

std::string TDocLocalFile::TableName() const {
    return Name.size() > 3 ? Name.substr(0, Name.size() - 3) : Name;
}

bool IsUsersDocRowsFile(std::string_view FileName, int IdUser) {
    const std::string n = restoreLower(FileName);
    if (n.size() < 6 || n.compare(0, 2, "d_") != 0 || n.compare(n.size() - 3, 3, ".db") != 0) return false;
    const std::string table = n.substr(0, n.size() - 3);
    if (!restoreNameChars(table)) return false;
    const std::string user = "_" + std::to_string(IdUser);
    // The 2 covers "d_", and the strict comparison demands a stamp between it and the user: for
    // user 7, "d_1_7" passes (5 > 4) and "d__7" does not. The underscore in the suffix keeps the
    // files of user 17 away from user 7.
    return table.size() > user.size() + 2 && table.compare(table.size() - user.size(), user.size(), user) == 0;
}

std::vector<TDocLocalFile> ListUsersDocRowsFiles(const fs::path& Dir, int IdUser) {
    std::vector<TDocLocalFile> files;
    std::error_code ec;
    // is_directory follows links, so a link to a folder needs its own test.
    if (!fs::is_directory(Dir, ec) || fs::is_symlink(Dir, ec)) return files;
    // Rows files hold prices and quantities of unsaved documents: nobody
    // else gets into the folder.
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(Dir, ec)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file(ec) || e.is_symlink(ec) || !IsUsersDocRowsFile(name, IdUser)) continue;
        TDocLocalFile f;
        f.Name = name;
        const auto size = e.file_size(ec);
        // A file whose size cannot be read is shown with 0 bytes and stays in the list.
        f.SizeText = DocFileSizeText(ec ? 0 : int64_t(size));
        f.Type = "Файл \"DB\"";
        f.Modified = restoreFileTime(e.path());
        files.push_back(std::move(f));
    }
    return files;
}

std::string DocFileSizeText(int64_t Bytes) {
    auto unit = [&](double n, const char* u) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", n);
        std::string s = buf;
        std::replace(s.begin(), s.end(), '.', ',');
        // 2048 gives "2.0", then "2,0", and ends as "2 КБ"; 1536 stays "1,5 КБ".
        if (s.size() > 2 && s.compare(s.size() - 2, 2, ",0") == 0) s.resize(s.size() - 2);
        return s + " " + u;
    };
    if (Bytes < 1024) return std::to_string(Bytes) + " байт";
    if (Bytes < 1048576) return unit(double(Bytes) / 1024, "КБ");
    if (Bytes < 1073741824) return unit(double(Bytes) / 1048576, "МБ");
    return unit(double(Bytes) / 1073741824, "ГБ");
}

int64_t DocFileSizeBytes(std::string_view Text) {
    // Decoded to characters first: a Cyrillic letter takes two bytes in UTF-8, so the last two
    // bytes would be one letter, not the unit.
    const std::u32string t = DecodeUtf8(Trim(std::string(Text)));
    const std::u32string last = t.size() >= 2 ? t.substr(t.size() - 2) : t;
    double factor = 1024;
    if (last == U"MB" || last == U"МБ") factor = 1048576;
    else if (last == U"KB" || last == U"КБ") factor = 1024;
    else if (last == U"GB" || last == U"ГБ") factor = 1073741824;
    else if (last == U"es" || last == U"йт") factor = 1;
    std::string number;
    for (char32_t c : t) {
        if (c >= U'0' && c <= U'9') number += char(c);
        else if ((c == U',' || c == U'.') && number.find('.') == std::string::npos) number += '.';
    }
    if (number.empty() || number == ".") return 0;
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    // The shown text has one decimal, so a size comes back rounded: 1600 bytes appear as "1,6 КБ"
    // and are read as 1638.
    return int64_t(v * factor);
}

int CompareDocLocalFiles(const TDocLocalFile& A, const TDocLocalFile& B, int Column, int Direction) {
    if (A.IsFolder != B.IsFolder) return A.IsFolder ? -1 : 1;
    int r = 0;
    auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    switch (Column) {
    case 0: r = sign(A.Name, B.Name); break;
    // Sizes compare as displayed: two files that both show "1,6 КБ" are equal here whatever their
    // exact bytes.
    case 1: r = sign(DocFileSizeBytes(A.SizeText), DocFileSizeBytes(B.SizeText)); break;
    case 2: r = sign(A.Type, B.Type); break;
    case 3: r = sign(B.Modified.Value, A.Modified.Value); break;
    default: break;
    }
    return r * (Direction < 0 ? -1 : 1);
}

TDocLocalPreview PreviewDocRowsFile(qx::db::LocalDatabase& Local, std::string_view TableName) {
    TDocLocalPreview p;
    if (!restoreNameChars(TableName) || !Local.tableExists(TableName)) return p;
    try {
        const std::string from = " FROM \"" + std::string(TableName) + "\"";
        const qx::db::Value n = Local.selectValue("SELECT COUNT(*)" + from);
        const qx::db::Value s = Local.selectValue("SELECT SUM(summa)" + from);
        p.Count = n.isNull() ? 0 : n.asInt64();
        // SUM over a table without rows is NULL, which becomes a zero sum.
        p.Summa = s.isNull() ? Currency{} : Currency::fromDouble(s.asNumber());
    } catch (const std::exception&) {
        // A file of another layout shows no count and sum.
        p = {};
    }
    return p;
}

std::string DocCellTableOf(std::string_view RowsTable) {
    // "d_1_7" gives "dbc_1_7"; at least one character must follow the prefix.
    if (RowsTable.size() < 3 || restoreLower(RowsTable.substr(0, 2)) != "d_") return {};
    return "dbc_" + std::string(RowsTable.substr(2));
}
