/*
 * Holds the workbook in memory and moves it between files and memory. ReadWorkbook picks a reader
 * by the file's extension; the readers here build a Workbook, place typed values through
 * Worksheet::setCell and charge the non-empty values they parse to a ReadBudget, so that limits
 * stop an oversized file. WriteWorkbook goes the other way: text and DBF output take the active
 * sheet through sheetRows, while XLSX output walks the cells of the sheets directly. A failed read
 * leaves ReadWorkbook as a WorkbookFileError, and the half-built book is discarded.
 */
#include "analysis/Workbook.h"

#include "analysis/XlsFile.h"
#include "analysis/XlsxLook.h"

#include "core/data/DbfFile.h"
#include "core/data/StrProc.h"
#include "core/data/qxZip.h"
#include "platform/os/CodePage.h"
#include "platform/ui/XlsxText.h"
#include "platform/value/NumberText.h"

#include <pugixml.hpp>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

namespace qx::analysis {

namespace fs = std::filesystem;

namespace {

// The result keeps its dot, so callers compare with ".csv"; a file without an extension gives an
// empty string.
std::string lowerExtension(const fs::path& file) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Does not return, which lets callers go straight on after a check, as readXlsx does when it
// dereferences a number it has just tested.
[[noreturn]] void fileError(const fs::path& file, const std::string& why) {
    throw WorkbookFileError("Файл " + file.string() + ": " + why);
}

// Two sheet names that differ in case alone count as the same; findSheet and, through it, addSheet
// depend on this.
bool sameName(std::string_view a, std::string_view b) { return UpperCaseRus(a) == UpperCaseRus(b); }

} // namespace

// ------------------------------------------------------------------ addresses

std::string ColumnName(int col) {
    if (col < 1 || col > kMaxSheetCols) return {};
    std::string out;
    while (col > 0) {
        // The letters are digits from 1 to 26 with no zero, hence the minus one before both the
        // remainder and the division. Column 28: 27 % 26 is 1, giving B, then 27 / 26 is 1, giving
        // A, so the name is AB.
        const int r = (col - 1) % 26;
        out.insert(out.begin(), static_cast<char>('A' + r));
        col = (col - 1) / 26;
    }
    return out;
}

std::string CellName(const CellRef& cell) { return ColumnName(cell.col) + std::to_string(cell.row); }

std::string RangeName(const CellRange& range) {
    if (range.single()) return CellName(range.first);
    return CellName(range.first) + ":" + CellName(range.last);
}

// Takes spaces around the address, a dollar sign before the letters and before the digits, and
// letters in either case: "$b$7" gives row 7, column 2. A missing part, anything left over or a
// cell off the sheet gives nullopt.
std::optional<CellRef> ParseCell(std::string_view text) {
    std::size_t i = 0;
    auto skipDollar = [&] {
        if (i < text.size() && text[i] == '$') ++i;
    };
    while (i < text.size() && text[i] == ' ') ++i;
    skipDollar();
    int col = 0;
    std::size_t letters = 0;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
        ++i;
        // Stopping at the fourth letter keeps col small (ZZZ is 18278) until the range test at the
        // end.
        if (++letters > 3) return std::nullopt;
    }
    if (letters == 0) return std::nullopt;
    skipDollar();
    std::int64_t row = 0;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        row = row * 10 + (text[i] - '0');
        ++i;
        // Stops a long run of digits before it can overflow row; leading zeros count towards the
        // seven.
        if (++digits > 7) return std::nullopt;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (digits == 0 || i != text.size()) return std::nullopt;
    if (col < 1 || col > kMaxSheetCols || row < 1 || row > kMaxSheetRows) return std::nullopt;
    return CellRef{static_cast<int>(row), col};
}

std::optional<CellRange> ParseRange(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        auto c = ParseCell(text);
        if (!c) return std::nullopt;
        return CellRange{*c, *c};
    }
    auto a = ParseCell(text.substr(0, colon));
    auto b = ParseCell(text.substr(colon + 1));
    if (!a || !b) return std::nullopt;
    // The corners may come in any order: "C9:A2" gives A2 to C9. A form such as "A:C" has been
    // refused by now, because ParseCell needs letters and digits.
    return CellRange{{std::min(a->row, b->row), std::min(a->col, b->col)},
                     {std::max(a->row, b->row), std::max(a->col, b->col)}};
}

// ------------------------------------------------------------------ values

std::string CellText(const Variant& value) {
    // These are the words CellValueOfText turns back into booleans, so flags survive a trip
    // through a text file.
    if (const bool* b = value.asBool()) return *b ? "ИСТИНА" : "ЛОЖЬ";
    if (const double* f = value.asFloat()) return FloatToText(*f);
    if (value.isEmpty()) return {};
    return value.asString();
}

// Tries integer, float, float with a comma, date and boolean word in that order; what fits none
// stays text, with the spaces it came with. Blank text gives an empty value.
Variant CellValueOfText(std::string_view text) {
    const std::string_view t = TrimmedValueText(text);
    if (t.empty()) return Variant();
    // Numbers and dates are recognised when trimming removed nothing, so " 12" stays text. The
    // boolean words further down are matched on the trimmed text.
    if (t.size() == text.size()) {
        if (auto i = TextToInt(t)) return Variant(*i);
        if (auto f = TextToFloat(t)) return Variant(*f);
        // A decimal comma, as a person in this country types a number.
        if (std::count(t.begin(), t.end(), ',') == 1 && t.find('.') == std::string_view::npos) {
            // "1,5" is tried as "1.5". "1,234,567" has two commas and "1,234.5" has a dot, so
            // neither takes this branch.
            std::string dotted(t);
            std::replace(dotted.begin(), dotted.end(), ',', '.');
            if (auto f = TextToFloat(dotted)) return Variant(*f);
        }
        // The dot, the length and the leading digit keep short or wordy texts away from the date
        // parser; "01.02.24" is just long enough. The float test has to come first, since
        // "12345.67" meets these conditions too.
        if (t.find('.') != std::string_view::npos && t.size() >= 8 && std::isdigit(static_cast<unsigned char>(t[0])))
            if (auto d = ParseDateTime(t)) return Variant(*d);
    }
    const std::string upper = UpperCaseRus(t);
    if (upper == "ИСТИНА" || upper == "TRUE") return Variant(true);
    if (upper == "ЛОЖЬ" || upper == "FALSE") return Variant(false);
    return Variant(std::string(text));
}

// ------------------------------------------------------------------ sheets

Variant Worksheet::cell(int row, int col) const {
    auto it = cells_.find({row, col});
    return it == cells_.end() ? Variant() : it->second;
}

// Keeps the invariant that cells_ holds no empty value and no empty text: storing either erases
// the cell. usedRange depends on it, since a stored blank would widen the used area. An address
// off the sheet throws before anything changes.
void Worksheet::setCell(int row, int col, Variant value) {
    if (row < 1 || row > kMaxSheetRows || col < 1 || col > kMaxSheetCols)
        throw std::out_of_range("Ячейка вне листа: " + std::to_string(row) + ", " + std::to_string(col));
    // Flattened to text before the emptiness test, so that an array or object whose text is empty
    // is erased as well.
    if (value.asArray() || value.asObject()) value = Variant(value.toString());
    if (value.isEmpty() || (value.isText() && value.asText()->empty())) {
        cells_.erase({row, col});
        return;
    }
    cells_[{row, col}] = std::move(value);
}

std::optional<CellRange> Worksheet::usedRange() const {
    if (cells_.empty()) return std::nullopt;
    // The map is ordered by row, then column, so its two ends give the first and last rows. The
    // columns start at the opposite extremes and the loop corrects them: cells B2 and A5 give A2
    // to B5.
    CellRange r{{cells_.begin()->first.first, kMaxSheetCols}, {cells_.rbegin()->first.first, 1}};
    for (const auto& [at, v] : cells_) {
        r.first.col = std::min(r.first.col, at.second);
        r.last.col = std::max(r.last.col, at.second);
    }
    return r;
}

// Keeps the active cell inside the selection: one that is left out or lies outside falls back to
// range.first.
void Worksheet::select(const CellRange& range, std::optional<CellRef> active) {
    selection_ = range;
    const CellRef a = active.value_or(range.first);
    const bool inside = a.row >= range.first.row && a.row <= range.last.row && a.col >= range.first.col &&
                        a.col <= range.last.col;
    active_ = inside ? a : range.first;
}

// ------------------------------------------------------------------ workbooks

Workbook::Workbook(std::string name) : name_(std::move(name)) { addSheet(); }

void Workbook::setPath(fs::path path) {
    path_ = std::move(path);
    name_ = path_.filename().string();
}

// Null when no sheet has the name. The workbook owns the sheet; callers must not delete it.
Worksheet* Workbook::findSheet(std::string_view name) const {
    for (const auto& s : sheets_)
        if (sameName(s->name(), name)) return s.get();
    return nullptr;
}

std::vector<std::string> Workbook::sheetNames() const {
    std::vector<std::string> out;
    for (const auto& s : sheets_) out.push_back(s->name());
    return out;
}

// An empty name is replaced by a free numbered one, counting from the sheet count plus one: with
// two sheets "Лист3" is tried first, then "Лист4". A given name that is already there, in whatever
// case, throws. The sheets sit behind unique_ptr, so references returned earlier stay valid when
// the vector grows.
Worksheet& Workbook::addSheet(std::string name) {
    if (name.empty())
        for (int n = sheetCount() + 1; name.empty() || findSheet(name); ++n) name = "Лист" + std::to_string(n);
    if (findSheet(name)) throw std::invalid_argument("Лист " + name + " уже есть в книге");
    sheets_.push_back(std::make_unique<Worksheet>(std::move(name)));
    return *sheets_.back();
}

Worksheet* Workbook::activeSheet() const {
    if (sheets_.empty()) return nullptr;
    // Clamping makes a stored index beyond the last sheet give the last sheet instead of an access
    // outside the vector.
    return sheets_[static_cast<std::size_t>(std::clamp(activeSheet_, 0, sheetCount() - 1))].get();
}

void Workbook::setActiveSheet(int index) {
    // An index outside the book is ignored and the previous one stays, so readXlsx can pass
    // activeTab as the file gives it.
    if (index >= 0 && index < sheetCount()) activeSheet_ = index;
}

// ------------------------------------------------------------------ zip

namespace {

// A sheet's XML is what a workbook needs; pictures and the like stay packed.
bool wantedMember(const std::string& name) {
    auto ends = [&](std::string_view s) { return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0; };
    return ends(".xml") || ends(".rels");
}

} // namespace

std::map<std::string, std::string> ReadZipMembers(const std::string& zip, const std::string& fileName,
                                                  std::size_t maxUnpackedBytes) {
    try {
        // The leading :: is needed, as the bare name would find this namespace's own function. The
        // third argument is at least 512 MiB, while the fourth is the caller's limit as given.
        return ::ReadZipMembers(zip, wantedMember, std::max(maxUnpackedBytes, std::size_t{512} << 20), maxUnpackedBytes);
    } catch (const EZipArchiveError& e) {
        switch (e.Why) {
        case EZipArchiveError::Reason::Encrypted: throw WorkbookFileError("Файл " + fileName + ": книга защищена паролем");
        case EZipArchiveError::Reason::UnknownMethod:
            throw WorkbookFileError("Файл " + fileName + ": неизвестный способ сжатия " + e.what());
        case EZipArchiveError::Reason::TooLarge:
            throw WorkbookFileError("Файл " + fileName + ": части книги распаковываются больше чем в " +
                                    std::to_string(maxUnpackedBytes) + " байт");
        default: throw WorkbookFileError("Файл " + fileName + ": файл повреждён или не является книгой XLSX");
        }
    }
}

// ------------------------------------------------------------------ reading

namespace {

// Compares the size on disk with maxBytes before reading, so an oversized file is refused without
// being loaded. An empty file gives an empty string: copying nothing sets a fail state on s, not
// on in.
std::string readWholeFile(const fs::path& file, std::size_t maxBytes) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) fileError(file, "файл не найден");
    if (const auto size = fs::file_size(file, ec); !ec && size > maxBytes)
        fileError(file, "файл больше " + std::to_string(maxBytes) + " байт");
    std::ifstream in(file, std::ios::binary);
    if (!in) fileError(file, "файл не открывается для чтения");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) fileError(file, "ошибка чтения");
    return s.str();
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The leading bits give the length: 110 means two bytes, 1110 three, 11110 four. Another
        // pattern, such as a continuation byte in first place, gives 0 and fails the test.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // This is where Cyrillic text in code page 1251 usually fails: "Да" is C4 E0 there, C4
        // announces two bytes, and E0 is no continuation byte.
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Text files come in code page 1251 from spreadsheet programs of old and in
// UTF-8 (often with its mark) from newer ones.
std::string textOfFile(std::string bytes) {
    // The mark is cut off, or it would become part of the first field.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    // Tested before the conversion, because 1251 gives a meaning to nearly every byte and cannot
    // be ruled out by looking at them.
    if (validUtf8(bytes)) return bytes;
    return qx::os::cp1251ToUtf8(bytes);
}

// A cell read, against the file's budget: its value and its text. A limit
// passed raises qx::os::ReadLimitError, which ReadWorkbook turns into the
// file's error.
void takeCell(qx::os::ReadBudget& budget, const Variant& value) {
    if (value.isEmpty()) return;
    budget.cells();
    if (const std::string* t = value.asText()) budget.text(t->size());
}

// Fields of delimited lines, handed on row by row; a quoted field may hold
// the delimiter, doubled quotes and line breaks. A quote that is never
// closed would take the rest of the file into one field: the text is
// refused instead (the line of the quote in `openQuoteLine`).
template <class OnRow>
bool splitDelimited(const std::string& text, char delimiter, OnRow onRow, std::size_t& openQuoteLine) {
    std::vector<std::string> row;
    std::string field;
    // `any` tells a row that has begun from the end of the text: "a\n" gives one row, not two,
    // while the last row of "a\nb" is still handed on without a line break.
    bool quoted = false, any = false;
    std::size_t line = 1, quoteLine = 0;
    // Hands on the finished row and leaves both buffers empty. The field is cleared after the move
    // because a moved-from string has no specified content.
    auto endRow = [&] {
        row.push_back(std::move(field));
        field.clear();
        onRow(row);
        row.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (quoted) {
            if (c == '"') {
                // Looks one character ahead: two quotes in a row stand for one quote character, a
                // single one closes the field.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field at the field's start; further on it is an ordinary
        // character, so 5" pipe is read as it stands.
        if (c == '"' && field.empty()) {
            quoted = true;
            quoteLine = line;
            any = true;
        } else if (c == delimiter) {
            row.push_back(std::move(field));
            field.clear();
            any = true;
        } else if (c == '\r' || c == '\n') {
            // CR LF is one break. Skipping the LF here bypasses the count at the top of the loop,
            // hence the extra ++line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                ++line;
            }
            // A blank line is handed on as a row with one empty field, so the rows after it keep
            // their numbers.
            endRow();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (quoted) {
        openQuoteLine = quoteLine;
        return false;
    }
    if (any || !field.empty()) endRow();
    return true;
}

// A sheet named after its file: the characters a sheet name cannot hold
// become "_", and it keeps to 31 characters.
std::string sheetNameOfFile(const fs::path& file) {
    std::string out;
    std::size_t chars = 0;
    for (unsigned char c : file.stem().string()) {
        // Counts the bytes that begin a UTF-8 character and stops before the 32nd, so no character
        // is cut in half.
        if ((c & 0xC0) != 0x80 && ++chars > 31) break;
        out += std::string_view("[]:*?/\\").find(static_cast<char>(c)) != std::string_view::npos ? '_' : static_cast<char>(c);
    }
    return out.empty() ? std::string("Лист1") : out;
}

// Fills the one sheet a new workbook starts with. Rows are placed while the text is still being
// split, so a limit or an unclosed quote can end the read midway; the exception then discards the
// book.
std::unique_ptr<Workbook> readDelimited(const fs::path& file, char delimiter, const WorkbookLimits& limits) {
    const std::string text = textOfFile(readWholeFile(file, limits.MaxFileBytes));
    auto book = std::make_unique<Workbook>();
    book->setPath(file);
    Worksheet& sheet = book->sheet(0);
    sheet.setName(sheetNameOfFile(file));
    qx::os::ReadBudget budget(limits);
    int r = 0;
    std::size_t openQuote = 0;
    const bool closed = splitDelimited(
        text, delimiter,
        [&](const std::vector<std::string>& fields) {
            ++r;
            if (r > kMaxSheetRows) fileError(file, "строк больше, чем вмещает лист (" + std::to_string(kMaxSheetRows) + ")");
            // Columns cut off would be data lost without a word; empty
            // fields past the last one that holds something are no data.
            std::size_t used = fields.size();
            while (used > 0 && fields[used - 1].empty()) --used;
            if (used > static_cast<std::size_t>(kMaxSheetCols))
                fileError(file, "в строке " + std::to_string(r) + " столбцов больше, чем вмещает лист (" +
                                    std::to_string(kMaxSheetCols) + ")");
            for (std::size_t c = 0; c < used; ++c) {
                Variant value = CellValueOfText(fields[c]);
                takeCell(budget, value);
                sheet.setCell(r, static_cast<int>(c) + 1, std::move(value));
            }
        },
        openQuote);
    if (!closed) fileError(file, "кавычка в строке " + std::to_string(openQuote) + " не закрыта");
    return book;
}

// Digits only: a blank date of a dBASE table is eight blanks.
std::optional<int> digitsValue(std::string_view s) {
    // A sign or a blank gives nullopt. readDbf passes two or four digits, well within an int.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// Record by record: a table of any size costs the cells it holds, each
// taken from the budget as it is made.
std::unique_ptr<Workbook> readDbf(const fs::path& file, const WorkbookLimits& limits) {
    auto book = std::make_unique<Workbook>();
    book->setPath(file);
    Worksheet& sheet = book->sheet(0);
    sheet.setName(sheetNameOfFile(file));
    qx::os::ReadBudget budget(limits);
    try {
        TDbfReader reader(file, 866, limits);
        const std::vector<TDbfField>& fields = reader.Header().Fields;
        if (fields.size() > static_cast<std::size_t>(kMaxSheetCols)) fileError(file, "полей больше, чем вмещает лист");
        // The field names take row 1 and the records follow from row 2, the same layout writeDbf
        // expects of a sheet.
        for (std::size_t c = 0; c < fields.size(); ++c) sheet.setCell(1, static_cast<int>(c) + 1, Variant(fields[c].Name));
        int r = 1;
        TDbfRecord rec;
        while (reader.Next(rec)) {
            // Skipped before r is raised, so deleted records leave no blank rows.
            if (rec.Deleted) continue;
            if (++r > kMaxSheetRows) fileError(file, "строк больше, чем вмещает лист (" + std::to_string(kMaxSheetRows) + ")");
            for (std::size_t c = 0; c < fields.size() && c < rec.Values.size(); ++c) {
                const std::string& s = rec.Values[c];
                Variant v;
                switch (fields[c].Type) {
                case 'D':
                    // A date is eight digits, year first: "20240315" splits into 2024, 03 and 15.
                    // Another length, a non-digit or a date that tryFromDate refuses leaves v
                    // empty.
                    if (s.size() != 8) break;
                    if (auto y = digitsValue(s.substr(0, 4)), m = digitsValue(s.substr(4, 2)), d = digitsValue(s.substr(6)); y && m && d)
                        if (auto date = TDateTime::tryFromDate(*y, *m, *d)) v = Variant::date(*date, DatePart::Date);
                    break;
                case 'L':
                    // A flag with none of these letters leaves the cell empty, which keeps
                    // "unknown" apart from false.
                    if (!s.empty() && std::string_view("TtYy").find(s[0]) != std::string_view::npos) v = Variant(true);
                    else if (!s.empty() && std::string_view("FfNn").find(s[0]) != std::string_view::npos) v = Variant(false);
                    break;
                case 'N':
                case 'F':
                    // Integers are tried first so that whole numbers do not become floats; text
                    // that neither parser accepts leaves the cell empty.
                    if (auto i = TextToInt(s)) v = Variant(*i);
                    else if (auto f = TextToFloat(s)) v = Variant(*f);
                    break;
                default: v = Variant(s);
                }
                takeCell(budget, v);
                sheet.setCell(r, static_cast<int>(c) + 1, std::move(v));
            }
        }
    } catch (const WorkbookFileError&) {
        throw;
    } catch (const qx::os::ReadLimitError& e) {
        // Goes through fileError, which puts the file's name in front. This handler must stand
        // before the general one, which passes the message on as it is.
        fileError(file, e.what());
    } catch (const std::exception& e) {
        // The table's own errors name the file.
        throw WorkbookFileError(e.what());
    }
    return book;
}

// Looks for the letters d, m, y, h and s outside literals. Quoted text, bracketed parts and the
// character after a backslash, underscore or asterisk are dropped first: [Red]0.00 would otherwise
// count as a date because of the d in Red.
bool isDateFormatCode(std::string code) {
    std::string plain;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == std::string::npos) break;
            i = close;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string::npos) break;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else {
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (plain.find("general") != std::string::npos) return false;
    return plain.find_first_of("dmyhs") != std::string::npos;
}

// The file format's built-in date and time formats. A styles part normally does not spell them
// out, so their codes cannot be examined.
bool isBuiltInDateFormat(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

std::string xmlText(const pugi::xml_node& n) {
    // A rich text is runs, each with its own text.
    if (auto t = n.child("t")) return t.text().get();
    std::string out;
    for (auto r : n.children("r")) out += r.child("t").text().get();
    return out;
}

// A missing optional part gives an empty document. In pugixml its children are empty nodes, so the
// loops over shared strings and styles simply do not run.
pugi::xml_document parseXml(const std::map<std::string, std::string>& parts, const std::string& name, const fs::path& file,
                            bool required) {
    pugi::xml_document doc;
    auto it = parts.find(name);
    if (it == parts.end()) {
        if (required) fileError(file, "в книге нет части " + name);
        return doc;
    }
    // parse_ws_pcdata_single keeps whitespace that is an element's sole content, so a text of one
    // space is not lost.
    const auto result = doc.load_buffer(it->second.data(), it->second.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) fileError(file, "часть " + name + " повреждена: " + result.description());
    return doc;
}

// The member a relationship's target names, relative to the workbook's folder.
std::string memberOfTarget(std::string target) {
    // Archive members have no leading slash: "/xl/worksheets/sheet1.xml" loses its own,
    // "worksheets/sheet1.xml" gets "xl/" in front, and "../custom/a.xml" becomes "custom/a.xml".
    if (!target.empty() && target[0] == '/') return target.substr(1);
    std::string base = "xl/";
    while (target.compare(0, 3, "../") == 0) {
        target.erase(0, 3);
        base.clear();
    }
    return base + target;
}

// The days of 1.1.0100 and of 31.12.9999: a cell of a date style whose
// number lies outside them stays a number (a spreadsheet shows such a cell
// as "####", and every read of it as a date would fail).
constexpr double kFirstDateSerial = -657434, kLastDateSerial = 2958466;

// A sheet is found in three steps: its entry's relationship id, that id's target in the rels part,
// and the target among the unpacked members. Shared strings and styles are gathered before the
// sheets because cells refer to them by index.
std::unique_ptr<Workbook> readXlsx(const fs::path& file, const WorkbookLimits& limits) {
    const auto parts = ReadZipMembers(readWholeFile(file, limits.MaxFileBytes), file.string(), limits.MaxUnpackedBytes);
    const pugi::xml_document workbook = parseXml(parts, "xl/workbook.xml", file, true);
    const pugi::xml_document rels = parseXml(parts, "xl/_rels/workbook.xml.rels", file, true);
    const pugi::xml_document strings = parseXml(parts, "xl/sharedStrings.xml", file, false);
    const pugi::xml_document styles = parseXml(parts, "xl/styles.xml", file, false);

    std::vector<std::string> shared;
    for (auto si : strings.child("sst").children("si")) shared.push_back(xmlText(si));

    std::set<int> dateFormats;
    for (auto f : styles.child("styleSheet").child("numFmts").children("numFmt"))
        if (isDateFormatCode(f.attribute("formatCode").value())) dateFormats.insert(f.attribute("numFmtId").as_int());
    std::vector<bool> dateStyle;
    for (auto xf : styles.child("styleSheet").child("cellXfs").children("xf")) {
        const int id = xf.attribute("numFmtId").as_int();
        // The position in dateStyle is the style number a cell gives in its s attribute, so an
        // entry is added for each xf, date or not.
        dateStyle.push_back(isBuiltInDateFormat(id) || dateFormats.count(id) > 0);
    }

    std::map<std::string, std::string> targets;
    for (auto r : rels.child("Relationships").children("Relationship"))
        targets[r.attribute("Id").value()] = memberOfTarget(r.attribute("Target").value());

    auto book = std::make_unique<Workbook>();
    book->setPath(file);
    // A new workbook comes with a sheet of its own, which would stand before the file's sheets and
    // might clash with one of their names.
    book->removeAllSheets();
    qx::os::ReadBudget budget(limits);
    // A part is one sheet's: entries that name a part again would read it
    // once more each, and a small file could ask for any number of copies.
    std::set<std::string> partsTaken;
    const pugi::xml_node wb = workbook.child("workbook");
    for (auto s : wb.child("sheets").children("sheet")) {
        std::string rid;
        for (auto a : s.attributes()) {
            const std::string n = a.name();
            // The namespace prefix is the file's choice, so the attribute is known by its ending;
            // "sheetId" has no colon and does not match.
            if (n.size() >= 3 && n.compare(n.size() - 3, 3, ":id") == 0) rid = a.value();
        }
        auto target = targets.find(rid);
        if (target == targets.end()) continue;  // a chart sheet or the like: no cells
        if (!partsTaken.insert(target->second).second)
            fileError(file, "часть " + target->second + " названа листом книги не один раз");
        if (book->sheetCount() >= limits.MaxMembers) fileError(file, "листов больше " + std::to_string(limits.MaxMembers));
        Worksheet& sheet = book->addSheet(s.attribute("name").value());
        const pugi::xml_document doc = parseXml(parts, target->second, file, true);
        const pugi::xml_node ws = doc.child("worksheet");
        int rowNo = 0;
        for (auto row : ws.child("sheetData").children("row")) {
            // Row and cell addresses are optional. Without one, a row follows the previous row and
            // a cell the previous cell: after C5 in the same row comes D5.
            if (auto r = row.attribute("r")) {
                const auto n = TextToInt(r.value());
                if (!n || *n < 1 || *n > kMaxSheetRows) fileError(file, std::string("неверный номер строки ") + r.value());
                rowNo = static_cast<int>(*n);
            } else {
                ++rowNo;
            }
            if (rowNo > kMaxSheetRows) fileError(file, "строк больше, чем вмещает лист (" + std::to_string(kMaxSheetRows) + ")");
            int colNo = 0;
            for (auto c : row.children("c")) {
                CellRef at{rowNo, colNo + 1};
                if (auto r = c.attribute("r")) {
                    auto parsed = ParseCell(r.value());
                    if (!parsed) fileError(file, std::string("неверный адрес ячейки ") + r.value());
                    at = *parsed;
                }
                colNo = at.col;
                if (at.row < 1 || at.row > kMaxSheetRows || at.col > kMaxSheetCols) fileError(file, "ячейка вне листа");
                const std::string type = c.attribute("t").value();
                const std::string v = c.child("v").text().get();
                Variant value;
                if (type == "s") {
                    const auto i = TextToInt(v);
                    // The number indexes shared on the next line, so anything outside 0 to size -
                    // 1 is refused first.
                    if (!i || *i < 0 || *i >= static_cast<std::int64_t>(shared.size())) fileError(file, "неверная ссылка на строку");
                    value = Variant(shared[static_cast<std::size_t>(*i)]);
                } else if (type == "inlineStr") {
                    value = Variant(xmlText(c.child("is")));
                } else if (type == "str" || type == "e") {
                    // A formula's text result and an error such as #DIV/0! are both kept as plain
                    // text.
                    value = Variant(v);
                } else if (type == "b") {
                    value = Variant(v == "1" || v == "true");
                } else if (type == "d") {
                    std::string iso = v;
                    std::replace(iso.begin(), iso.end(), 'T', ' ');
                    if (iso.size() >= 10 && iso[4] == '-' && iso[7] == '-') {
                        // Puts the day first for ParseDateTime: "2024-03-15T10:30:00" becomes
                        // "15.03.2024 10:30:00". A text it does not accept leaves the cell empty.
                        const std::string rus = iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4) + iso.substr(10);
                        if (auto d = ParseDateTime(rus)) value = Variant(*d);
                    }
                } else if (!v.empty()) {
                    const std::size_t style = c.attribute("s").as_uint();
                    auto f = TextToFloat(v);
                    if (!f) fileError(file, "неверное число в ячейке " + CellName(at));
                    // The upper bound is exclusive: 2958465 is 31.12.9999, so 2958465.75, a time
                    // on that day, still passes, while 2958466 stays a number. A missing s
                    // attribute reads as style 0.
                    if (style < dateStyle.size() && dateStyle[style] && *f >= kFirstDateSerial && *f < kLastDateSerial) {
                        const double whole = std::floor(*f);
                        // A whole serial becomes a pure date, one with a fraction a date with its
                        // time; writeXlsx chooses its format by the same difference.
                        value = *f == whole ? Variant::date(TDateTime(*f), DatePart::Date) : Variant(TDateTime(*f));
                    } else if (auto i = TextToInt(v)) {
                        value = Variant(*i);
                    } else {
                        value = Variant(*f);
                    }
                }
                takeCell(budget, value);
                sheet.setCell(at, std::move(value));
            }
        }
        const pugi::xml_node selection = ws.child("sheetViews").child("sheetView").child("selection");
        if (selection) {
            std::string sqref = selection.attribute("sqref").value();
            // sqref may list several ranges split by spaces, and the first is kept. Without a
            // space, find gives npos and the whole text stays.
            sqref = sqref.substr(0, sqref.find(' '));
            auto range = ParseRange(sqref);
            auto active = ParseCell(selection.attribute("activeCell").value());
            // If the range cannot be read, the active cell alone becomes the selection; if neither
            // can, the sheet keeps the selection it was created with.
            if (range) sheet.select(*range, active);
            else if (active) sheet.select({*active, *active});
        }
    }
    if (book->sheetCount() == 0) fileError(file, "в книге нет листов");
    // Has to follow the loop, because setActiveSheet ignores an index the book does not have yet.
    // A missing attribute reads as 0.
    book->setActiveSheet(wb.child("bookViews").child("workbookView").attribute("activeTab").as_int());
    return book;
}

} // namespace

namespace {

// Goes by the extension alone, not by the content. The closing fileError does not return, so no
// value is needed after it.
std::unique_ptr<Workbook> readByExtension(const fs::path& file, const WorkbookLimits& limits) {
    const std::string ext = lowerExtension(file);
    if (ext == ".xls") return ReadXlsWorkbook(file, limits);
    if (ext == ".csv") return readDelimited(file, ',', limits);
    if (ext == ".txt") return readDelimited(file, '\t', limits);
    if (ext == ".dbf") return readDbf(file, limits);
    if (ext == ".xlsx" || ext == ".xlsm") return readXlsx(file, limits);
    fileError(file, "формат " + (ext.empty() ? std::string("без расширения") : ext) + " не поддерживается");
}

} // namespace

// Gives other sources access to isDateFormatCode, which the anonymous namespace keeps local to
// this one.
bool IsDateFormatCode(std::string code) { return isDateFormatCode(std::move(code)); }

// Errors that are already WorkbookFileError pass unchanged, so the file's name is not put in front
// twice; other standard exceptions become one here.
std::unique_ptr<Workbook> ReadWorkbook(const fs::path& file, const WorkbookLimits& limits) {
    try {
        return readByExtension(file, limits);
    } catch (const WorkbookFileError&) {
        throw;
    } catch (const std::exception& e) {
        // Two sheets of one name, a cell beyond the sheet: the file is at fault.
        fileError(file, e.what());
    }
}

// ------------------------------------------------------------------ writing

namespace {

// The rows from the first to the last used one, columns from A on, so that
// a cell keeps its address when the file is read again.
std::vector<std::vector<Variant>> sheetRows(const Worksheet& sheet) {
    std::vector<std::vector<Variant>> rows;
    auto used = sheet.usedRange();
    if (!used) return rows;
    // Rows above the first used one stay as empty vectors, and a row is as wide as its last filled
    // cell, so callers must check its size before indexing. With A1 and C3 filled the sizes are 1,
    // 0 and 3.
    rows.resize(static_cast<std::size_t>(used->last.row));
    for (const auto& [at, v] : sheet.cells()) {
        auto& row = rows[static_cast<std::size_t>(at.first - 1)];
        if (row.size() < static_cast<std::size_t>(at.second)) row.resize(static_cast<std::size_t>(at.second));
        row[static_cast<std::size_t>(at.second - 1)] = v;
    }
    return rows;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    // Binary mode keeps the "\r\n" of writeDelimited as it is. The flush belongs to the test below
    // so that bytes the disk refuses are reported here and not lost when the stream is destroyed.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
        fileError(file, "файл не записывается");
}

void writeDelimited(const Worksheet& sheet, const fs::path& file, char delimiter) {
    std::string text;
    for (const auto& row : sheetRows(sheet)) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c) text += delimiter;
            const std::string s = CellText(row[c]);
            // Quotes a field that holds the delimiter, a quote or a line break, and doubles the
            // quotes inside: 5" pipe becomes "5"" pipe", which splitDelimited turns back.
            if (s.find_first_of(std::string("\"\r\n") + delimiter) != std::string::npos) {
                text += '"';
                for (char ch : s) {
                    if (ch == '"') text += '"';
                    text += ch;
                }
                text += '"';
            } else {
                text += s;
            }
        }
        // An empty row still gets its line break, so the rows after it keep their numbers when the
        // file is read again.
        text += "\r\n";
    }
    writeBytes(file, qx::os::utf8ToCp1251(text));
}

// Counts characters, not bytes, by passing over UTF-8 continuation bytes; a Cyrillic letter takes
// two bytes but counts once.
std::size_t charCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A dBASE field name: Latin letters, digits and "_", upper case, ten at most;
// a heading without them takes the column's letters.
std::string dbfFieldName(const Variant& heading, int col, std::set<std::string>& taken) {
    std::string name;
    for (char c : UpperCaseRus(CellText(heading)))
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') name += c;
    // The name must begin with a letter: the heading "2024" in column 3 becomes "C2024", and an
    // empty one "C". Cyrillic letters were dropped by the filter above, so a heading made of them
    // counts as empty.
    if (name.empty() || !(name[0] >= 'A' && name[0] <= 'Z')) name = ColumnName(col) + name;
    name = name.substr(0, 10);
    // Makes room for the number within the ten characters: if ABCDEFGHIJ is taken, ABCDEFGHI1 is
    // tried, then ABCDEFGHI2.
    for (int n = 1; taken.count(name); ++n) {
        const std::string suffix = std::to_string(n);
        name = name.substr(0, 10 - suffix.size()) + suffix;
    }
    taken.insert(name);
    return name;
}

void writeDbf(const Worksheet& sheet, const fs::path& file) {
    const auto rows = sheetRows(sheet);
    if (rows.empty()) fileError(file, "лист пуст: нет строки с именами полей");
    std::size_t cols = 0;
    for (const auto& r : rows) cols = std::max(cols, r.size());
    if (cols > 255) fileError(file, "полей больше 255");
    std::vector<TDbfField> fields;
    std::set<std::string> taken;
    for (std::size_t c = 0; c < cols; ++c) {
        TDbfField f;
        f.Name = dbfFieldName(c < rows[0].size() ? rows[0][c] : Variant(), static_cast<int>(c) + 1, taken);
        // A column is a date, flag or number field when its filled cells below the heading agree:
        // one contrary cell clears the flag. In a column without values the three flags stay true,
        // and `any` then keeps it from passing as dates.
        bool numbers = true, dates = true, flags = true, any = false;
        std::size_t width = 1, whole = 1, decimals = 0;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const Variant v = c < rows[r].size() ? rows[r][c] : Variant();
            if (v.isEmpty()) continue;
            any = true;
            const bool number = v.asInt() || v.asFloat() || v.asMoney();
            numbers = numbers && number;
            dates = dates && v.isDate();
            flags = flags && v.asBool();
            const std::string s = CellText(v);
            width = std::max(width, charCount(s));
            if (number) {
                // The part before the dot includes the sign. 100 and -2.25 in one column give
                // whole 3 and decimals 2, so the field is 6 characters long, enough for 100.00.
                const std::size_t dot = s.find('.');
                whole = std::max(whole, dot == std::string::npos ? s.size() : dot);
                if (dot != std::string::npos) decimals = std::max(decimals, s.size() - dot - 1);
            }
        }
        if (any && dates) {
            f.Type = 'D';
            f.Length = 8;
        } else if (any && flags) {
            f.Type = 'L';
            f.Length = 1;
        } else if (any && numbers && whole + (decimals ? decimals + 1 : 0) <= 20) {
            // Numbers that would need more than 20 characters fail the condition above and are
            // stored as text.
            f.Type = 'N';
            f.Decimals = static_cast<int>(std::min<std::size_t>(decimals, 15));
            f.Length = static_cast<int>(std::min<std::size_t>(20, whole + (f.Decimals ? f.Decimals + 1 : 0)));
            if (f.Decimals >= f.Length) f.Decimals = f.Length - 1;
        } else {
            f.Type = 'C';
            // 254 is the longest character field. width starts at 1, so a column without values
            // still gets a usable length.
            f.Length = static_cast<int>(std::min<std::size_t>(width, 254));
        }
        fields.push_back(f);
    }
    // Row 1 has become the field names, so the records start with the second row. The check at the
    // top makes sure there is a first one to skip.
    std::vector<std::vector<Variant>> records(rows.begin() + 1, rows.end());
    // A character column may hold numbers, dates or flags that did not agree; they become the same
    // text that width was measured on.
    for (auto& rec : records)
        for (std::size_t c = 0; c < rec.size(); ++c)
            if (fields[c].Type == 'C' && !rec[c].isEmpty()) rec[c] = Variant(CellText(rec[c]));
    try {
        WriteDbfFile(file, fields, records);
    } catch (const std::exception& e) {
        fileError(file, e.what());
    }
}

// Once workbook_new has succeeded, workbook_close has to run: it writes the file and frees the
// library's memory, the formats included. Errors on the way are therefore remembered, the first
// one kept, and thrown after the close.
void writeXlsx(const Workbook& book, const fs::path& file) {
    const std::string path = file.string();
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) fileError(file, "файл не создаётся");
    lxw_error failed = LXW_NO_ERROR;
    auto note = [&](lxw_error e) {
        if (failed == LXW_NO_ERROR) failed = e;
    };
    XlsxLooks looks(wb);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm:ss");
    lxw_format* time = workbook_add_format(wb);
    format_set_num_format(time, "hh:mm:ss");
    std::string badName;
    for (int i = 0; i < book.sheetCount() && failed == LXW_NO_ERROR && badName.empty(); ++i) {
        const Worksheet& s = book.sheet(i);
        lxw_worksheet* ws = workbook_add_worksheet(wb, s.name().c_str());
        // The library returns null for a name it does not accept, for instance one longer than 31
        // characters.
        if (!ws) {
            badName = s.name();
            break;
        }
        for (const auto& [at, v] : s.cells()) {
            const auto row = static_cast<lxw_row_t>(at.first - 1);
            const auto col = static_cast<lxw_col_t>(at.second - 1);
            lxw_error result = LXW_NO_ERROR;
            // When this returns true the cell is done; writing its value as well would replace the
            // formula.
            if (looks.writeFormula(ws, s, at.first, at.second, result)) {
                note(result);
                continue;
            }
            const CellLook& look = s.layout().look(at.first, at.second);
            lxw_format* plain = looks.formatOf(look);
            if (const bool* b = v.asBool()) note(worksheet_write_boolean(ws, row, col, *b ? 1 : 0, plain));
            else if (const std::int64_t* n = v.asInt()) note(worksheet_write_number(ws, row, col, static_cast<double>(*n), plain));
            else if (const double* f = v.asFloat()) note(worksheet_write_number(ws, row, col, *f, plain));
            else if (const Currency* m = v.asMoney()) note(worksheet_write_number(ws, row, col, m->toDouble(), plain));
            else if (const TDateTime* d = v.asDate()) {
                // A pure time shows the clock, a pure date or a value at midnight shows the day,
                // and the rest show both.
                lxw_format* f = v.datePart() == DatePart::Time ? time
                                : (v.datePart() == DatePart::Date || d->timePart() == 0) ? date
                                                                                          : dateTime;
                // A cell takes a single format, so one with a look of its own needs that look and
                // the date pattern joined in one.
                if (plain) f = looks.formatOf(look, f == time ? "hh:mm:ss" : f == date ? "dd.mm.yyyy" : "dd.mm.yyyy hh:mm:ss");
                note(worksheet_write_number(ws, row, col, d->Value, f));
            } else note(qx::ui::writeXlsxText(ws, row, col, CellText(v), plain));
        }
        note(looks.applySheet(ws, s));
        const CellRange& sel = s.selection();
        worksheet_set_selection(ws, static_cast<lxw_row_t>(sel.first.row - 1), static_cast<lxw_col_t>(sel.first.col - 1),
                                     static_cast<lxw_row_t>(sel.last.row - 1), static_cast<lxw_col_t>(sel.last.col - 1));
        if (i == book.activeSheetIndex()) worksheet_activate(ws);
    }
    const lxw_error closed = workbook_close(wb);
    if (!badName.empty()) {
        // The close has written a file that lacks the refused sheet and those after it, so it is
        // removed. A failure to remove it ends up in ec, and the name error is the one thrown.
        std::error_code ec;
        fs::remove(file, ec);
        fileError(file, "недопустимое имя листа \"" + badName + "\"");
    }
    if (failed != LXW_NO_ERROR || closed != LXW_NO_ERROR)
        fileError(file, std::string("файл не записан: ") + lxw_strerror(failed != LXW_NO_ERROR ? failed : closed));
}

} // namespace

// Text and DBF files hold one sheet, so the active one is written and the others are left out. An
// extension not tested for here is written in the XLSX format.
void WriteWorkbook(const Workbook& book, const fs::path& file) {
    const std::string ext = lowerExtension(file);
    const Worksheet* active = book.activeSheet();
    if (ext == ".csv" || ext == ".txt" || ext == ".dbf") {
        if (!active) fileError(file, "в книге нет листов");
        if (ext == ".csv") writeDelimited(*active, file, ',');
        else if (ext == ".txt") writeDelimited(*active, file, '\t');
        else writeDbf(*active, file);
        return;
    }
    if (ext == ".xls") return WriteXlsWorkbook(book, file);
    writeXlsx(book, file);
}

} // namespace qx::analysis
