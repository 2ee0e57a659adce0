/*
 * Keeps names in ascending order of their upper-case form, each with an optional holder of a value
 * and an integer. Lookups are binary searches on that stored key, so they ignore case, and
 * insertName is the one place where a single new entry finds its position. Setting a value by name
 * updates, inserts or deletes the entry. Text and stream forms carry names with values, comma text
 * carries names alone, and the integers are written by none of them. Indexes shift whenever an
 * entry is inserted or deleted.
 */
#include "core/data/SortedList.h"
#include "platform/os/NameValue.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/data/StrProc.h"

// Entries own their holders through unique_ptr, so a copy needs Assign to clone them; the two
// options are copied here because Assign leaves them alone.
TSortedList::TSortedList(const TSortedList& other) : DeleteEmpty(other.DeleteEmpty), duplicates_(other.duplicates_) {
    Assign(other);
}

TSortedList& TSortedList::operator=(const TSortedList& other) {
    if (this != &other) {
        DeleteEmpty = other.DeleteEmpty;
        duplicates_ = other.duplicates_;
        Assign(other);
    }
    return *this;
}

void TSortedList::checkIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("Индекс списка вне допустимого диапазона (" + std::to_string(Index) + ")");
}

// Index is set even when nothing is found: it is then the place where S would be inserted, up to
// Count() for a name after all others. Among equal names it is the first.
bool TSortedList::Find(std::string_view S, int& Index) const {
    std::string key = UpperCaseAnsi(S);
    auto it = std::lower_bound(items_.begin(), items_.end(), key,
                               [](const Entry& e, const std::string& k) { return e.Key < k; });
    Index = static_cast<int>(it - items_.begin());
    return it != items_.end() && it->Key == key;
}

int TSortedList::IndexOf(std::string_view S) const {
    int index;
    return Find(S, index) ? index : -1;
}

int TSortedList::IndexOfKey(std::string_view Name) const { return IndexOf(Name); }

// Returns the index of the entry that now stands for Name; added stays false when an existing one
// was kept under dupIgnore.
int TSortedList::insertName(std::string_view Name, bool& added) {
    int index;
    added = false;
    if (Find(Name, index)) {
        if (duplicates_ == TDuplicates::dupIgnore) return index;
        // Reached only for a name that is already there, in any case of its letters.
        if (duplicates_ == TDuplicates::dupError) throw EListError("Список строк не допускает дубликатов");
        // Accepted duplicates go after their equals.
        while (index < Count() && items_[static_cast<std::size_t>(index)].Key == UpperCaseAnsi(Name)) ++index;
    }
    // For keys A, B, B, C a further accepted B is found at 1, steps past its equals to 3 and goes
    // in before C. The entry starts without a holder.
    items_.insert(items_.begin() + index, Entry{std::string(Name), UpperCaseAnsi(Name), nullptr});
    added = true;
    return index;
}

// An unassigned value deletes the entry, and so does an empty text when DeleteEmpty is set; the
// integer of the entry goes with it. With duplicates only the first equal entry is touched.
void TSortedList::SetVariant(std::string_view Name, const Variant& Value) {
    const std::string* text = Value.asText();
    bool deletes = Value.isUnassigned() || (DeleteEmpty && text && text->empty());
    int index = IndexOfKey(Name);
    if (deletes) {
        if (index >= 0) Delete(index);
        return;
    }
    if (index < 0) {
        bool added;
        index = insertName(Name, added);
    }
    auto& entry = items_[static_cast<std::size_t>(index)];
    // An existing holder is kept, so a new value does not disturb the integer stored beside it.
    if (!entry.Data) entry.Data = std::make_unique<TSlData>();
    entry.Data->Value = Value;
}

void TSortedList::SetString(std::string_view Name, std::string_view Value) { SetVariant(Name, Variant(Value)); }

std::string TSortedList::GetString(std::string_view Name) const {
    int index = IndexOfKey(Name);
    return index < 0 ? std::string() : StringAt(index);
}

// A name that is missing and a name without a holder both give an unassigned Variant.
Variant TSortedList::GetVariant(std::string_view Name) const {
    int index = IndexOfKey(Name);
    if (index < 0) return {};
    const TSlData* data = DataAt(index);
    return data ? data->Value : Variant();
}

const std::string& TSortedList::NameAt(int Index) const {
    checkIndex(Index);
    return items_[static_cast<std::size_t>(Index)].Name;
}

// Out of range gives an empty text here, where NameAt and DataAt throw.
std::string TSortedList::StringAt(int Index) const {
    if (Index < 0 || Index >= Count()) return {};
    const TSlData* data = DataAt(Index);
    return data ? data->Value.toString() : std::string();
}

std::int32_t TSortedList::GetIntegerAt(int Index) const {
    const TSlData* data = DataAt(Index);
    return data ? data->IntValue : 0;
}

void TSortedList::SetIntegerAt(int Index, std::int32_t Value) {
    checkIndex(Index);
    auto& entry = items_[static_cast<std::size_t>(Index)];
    if (!entry.Data) entry.Data = std::make_unique<TSlData>();
    entry.Data->IntValue = Value;
}

// Null for an entry without a holder. The list owns the object; inserting other entries does not
// move it, but deleting its entry or clearing the list destroys it.
TSlData* TSortedList::DataAt(int Index) {
    checkIndex(Index);
    return items_[static_cast<std::size_t>(Index)].Data.get();
}

const TSlData* TSortedList::DataAt(int Index) const {
    checkIndex(Index);
    return items_[static_cast<std::size_t>(Index)].Data.get();
}

// "Name=Value" goes through SetString, so it replaces the value of an existing name whatever the
// duplicates rule. With DeleteEmpty set, "Name=" removes the entry and the result is -1.
int TSortedList::Add(std::string_view S) {
    if (const qx::os::NameValue nv = qx::os::splitNameValue(S); nv.hasEquals) {
        SetString(nv.name, nv.value);
        return IndexOfKey(nv.name);
    }
    bool added;
    return insertName(S, added);
}

int TSortedList::AddWithInteger(std::string_view Name, std::int32_t Value) {
    int index = IndexOfKey(Name);
    if (index < 0) {
        bool added;
        index = insertName(Name, added);
        items_[static_cast<std::size_t>(index)].Data = std::make_unique<TSlData>();
        // A new entry gets an empty text and not an unassigned value; an existing entry keeps its
        // value and only its integer changes.
        items_[static_cast<std::size_t>(index)].Data->Value = std::string();
    }
    SetIntegerAt(index, Value);
    return index;
}

// Unlike Add, takes each string whole as a name, even with an equals sign in it.
void TSortedList::AddStrings(const std::vector<std::string>& Strings) {
    for (const auto& s : Strings) {
        bool added;
        insertName(s, added);
    }
}

// With keepValues an empty value is stored whatever DeleteEmpty says, and the duplicates rule
// applies to every line; without it each line goes through Add.
void TSortedList::readLines(std::string_view Text, bool keepValues) {
    std::size_t pos = 0;
    while (pos < Text.size()) {
        std::size_t end = Text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = Text.size();
        std::string_view line = Text.substr(pos, end - pos);
        if (keepValues) {
            const qx::os::NameValue nv = qx::os::splitNameValue(line);
            if (!nv.hasEquals) {
                bool added;
                insertName(line, added);
            } else {
                // A saved entry keeps its holder even with an empty value.
                bool added;
                int index = insertName(nv.name, added);
                auto& entry = items_[static_cast<std::size_t>(index)];
                if (!entry.Data) entry.Data = std::make_unique<TSlData>();
                // Under dupIgnore the index may be that of an earlier equal name, so the last
                // value in the text wins.
                entry.Data->Value = std::string(nv.value);
            }
        } else {
            Add(line);
        }
        pos = end;
        // Steps over CR LF as one break, or over a lone CR or LF. A blank line between two breaks
        // becomes an entry with an empty name; a break at the very end adds nothing.
        if (pos < Text.size() && Text[pos] == '\r') ++pos;
        if (pos < Text.size() && Text[pos] == '\n') ++pos;
    }
}

// Adds to what the list already holds; LoadFromStream is the one that clears first.
void TSortedList::SetTextStr(std::string_view Text) { readLines(Text, false); }

void TSortedList::SetText(const char* Text) {
    if (Text) SetTextStr(Text);
}

std::string TSortedList::GetTextStr() const {
    std::string out;
    for (const auto& e : items_) {
        out += e.Name;
        if (e.Data) {
            std::string value = e.Data->Value.toString();
            // An empty value leaves out the equals sign, so this text does not tell an empty value
            // from no holder, as SaveToStream does.
            if (!value.empty()) out += "=" + value;
        }
        out += "\r\n";
    }
    return out;
}

void TSortedList::SaveToStream(std::ostream& Stream) const {
    for (const auto& e : items_) {
        Stream << e.Name;
        // The equals sign is written for each holder, even with an empty value, so that loading
        // restores the holder.
        if (e.Data) Stream << '=' << e.Data->Value.toString();
        Stream << "\r\n";
    }
}

void TSortedList::LoadFromStream(std::istream& Stream) {
    std::string text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
    Clear();
    readLines(text, true);
}

void TSortedList::SaveToFile(const std::filesystem::path& FileName) const {
    // Binary mode keeps the CR LF that SaveToStream writes from being translated on the way.
    std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Не удается создать файл " + FileName.string());
    SaveToStream(out);
    // Closed before the test: buffered data may reach the disk only now, and an error of that last
    // write would otherwise go unnoticed.
    out.close();
    if (!out) throw std::runtime_error("Ошибка записи в файл " + FileName.string());
}

void TSortedList::LoadFromFile(const std::filesystem::path& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    // Thrown before the list is cleared, so a file that cannot be opened leaves the entries as
    // they were.
    if (!in) throw std::runtime_error("Не удается открыть файл " + FileName.string());
    LoadFromStream(in);
}

void TSortedList::Clear() { items_.clear(); }

void TSortedList::Delete(int Index) {
    checkIndex(Index);
    items_.erase(items_.begin() + Index);
}

void TSortedList::SetCapacity(int Value) {
    if (Value > 0) items_.reserve(static_cast<std::size_t>(Value));
}

// A valid index throws too: a name changed in place could break the order that the binary search
// relies on.
void TSortedList::PutName(int Index, std::string_view) {
    checkIndex(Index);
    throw EListError("Операция недопустима для отсортированного списка");
}

std::string TSortedList::CommaText() const {
    std::string out;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) out += ',';
        const std::string& s = items_[i].Name;
        // Quotes are needed for an empty name, blanks and control characters, commas and quotes.
        // The cast keeps bytes above 127 from counting as negative and so as blanks.
        bool quote = s.empty() || std::any_of(s.begin(), s.end(), [](char c) {
                         return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
                     });
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s) {
            // A quote inside is doubled: the names A B and C"D give "A B","C""D".
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

void TSortedList::SetCommaText(std::string_view Text) {
    Clear();
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t i = 0;
    while (i < Text.size() && blank(Text[i])) ++i;
    // Blanks separate items as commas do: a, "b c" d gives the three names a, b c and d. Two
    // commas in a row give an empty name, a comma at the end gives none.
    while (i < Text.size()) {
        std::string item;
        if (Text[i] == '"') {
            ++i;
            // Runs to the closing quote, or to the end of the text when there is none; a doubled
            // quote stands for one quote in the name.
            while (i < Text.size()) {
                if (Text[i] == '"') {
                    if (i + 1 < Text.size() && Text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Text[i++];
            }
        } else {
            while (i < Text.size() && Text[i] != ',' && !blank(Text[i])) item += Text[i++];
        }
        bool added;
        insertName(item, added);
        while (i < Text.size() && blank(Text[i])) ++i;
        if (i < Text.size() && Text[i] == ',') {
            ++i;
            while (i < Text.size() && blank(Text[i])) ++i;
        }
    }
}

void TSortedList::Assign(const TSortedList& Source) {
    if (this == &Source) return;
    // Built aside and moved in at the end, so a failed allocation leaves the list unchanged. The
    // source is in order already, so its keys are copied and nothing is sorted again.
    std::vector<Entry> copy;
    copy.reserve(Source.items_.size());
    for (const auto& e : Source.items_)
        copy.push_back(Entry{e.Name, e.Key, e.Data ? std::make_unique<TSlData>(*e.Data) : nullptr});
    items_ = std::move(copy);
}
