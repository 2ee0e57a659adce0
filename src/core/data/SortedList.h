#pragma once

// TSortedList: the program's small name-value cache. Names are kept sorted and
// compared with case ignored (Latin and Cyrillic, see UpperCaseAnsi); each name
// may carry a value holder with a variant value and an integer.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/Variant.h"

// Index out of range, a duplicate refused, or a change the sorted list does not allow.
class EListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value holder of an entry; it belongs to its entry.
struct TSlData {
    Variant Value;
    std::int32_t IntValue = 0;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TSortedList {
public:
    TSortedList() = default;
    // Copies are deep: every holder is copied, none is shared.
    TSortedList(const TSortedList& other);
    TSortedList& operator=(const TSortedList& other);
    TSortedList(TSortedList&&) noexcept = default;
    TSortedList& operator=(TSortedList&&) noexcept = default;
    ~TSortedList() = default;

    // When on, storing an empty text deletes the name.
    bool DeleteEmpty = true;

    // By name.
    void SetString(std::string_view Name, std::string_view Value);
    // An unassigned value deletes the entry.
    void SetVariant(std::string_view Name, const Variant& Value);
    std::string GetString(std::string_view Name) const;
    Variant GetVariant(std::string_view Name) const;
    int IndexOfKey(std::string_view Name) const;

    // By position. Positions out of range raise EListError, except StringAt,
    // which gives '' for them.
    const std::string& NameAt(int Index) const;
    std::string StringAt(int Index) const;
    // The holder's integer; 0 for an entry without holder.
    std::int32_t GetIntegerAt(int Index) const;
    // Gives the entry a holder when it has none.
    void SetIntegerAt(int Index, std::int32_t Value);
    // The entry's holder, or nullptr.
    TSlData* DataAt(int Index);
    const TSlData* DataAt(int Index) const;

    // Whole list.
    // "name=value" stores value under name (split at the first "="); a text
    // without "=" is added as a name without holder. Returns the position.
    int Add(std::string_view S);
    int AddWithInteger(std::string_view Name, std::int32_t Value);
    void AddStrings(const std::vector<std::string>& Strings);
    void SetTextStr(std::string_view Text);
    void SetText(const char* Text);
    // One line per entry, "name" or "name=value" for a non-empty value, each
    // ended by CR LF.
    std::string GetTextStr() const;

    // Files and streams hold one line per entry: "name=value" for an entry with
    // a holder, "name" for one without. Loading replaces the contents and gives
    // every "name=value" line its value back, so a saved list loads as it was
    // (integers are not saved).
    void SaveToFile(const std::filesystem::path& FileName) const;
    void LoadFromFile(const std::filesystem::path& FileName);
    void SaveToStream(std::ostream& Stream) const;
    void LoadFromStream(std::istream& Stream);

    void Clear();
    void Delete(int Index);
    // Binary search: true with the position of the (first) equal name, else
    // false with the position where the name would go.
    bool Find(std::string_view S, int& Index) const;
    int IndexOf(std::string_view S) const;

    int Count() const { return static_cast<int>(items_.size()); }
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    void SetCapacity(int Value);
    // A sorted list cannot take a name at a chosen place: always raises EListError.
    void PutName(int Index, std::string_view Name);

    // The names as comma-separated text; items with blanks, commas or quotes
    // are quoted. Setting it replaces the contents with names without holders.
    std::string CommaText() const;
    void SetCommaText(std::string_view Text);

    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }

    // Replaces the contents with copies of the other list's entries and holders.
    void Assign(const TSortedList& Source);

private:
    struct Entry {
        std::string Name;
        std::string Key; // the name folded for comparison
        std::unique_ptr<TSlData> Data;
    };

    void checkIndex(int Index) const;
    // Position of a new or (when duplicates are ignored) existing name.
    int insertName(std::string_view Name, bool& added);
    void readLines(std::string_view Text, bool keepValues);

    std::vector<Entry> items_;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
};
