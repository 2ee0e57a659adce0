/*
 * Keeps an INI file in memory as its text lines grouped by section, so that comments and order
 * survive a write. Reload() decodes and splits the file; lookups compare folded names and parse
 * the value out of the stored line on each read. Edits change those lines and finish in changed(),
 * which marks them unsaved and, with writeThrough, has UpdateFile() replace the file at once.
 * CP1251 text is converted on the way in and out. There is no locking here, so threads sharing an
 * object must take turns.
 */
#include "platform/os/IniFile.h"
#include "platform/os/TextCase.h"

#include "platform/os/CodePage.h"
#include "platform/os/FileReplace.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::os {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Blanks around names and values; a carriage return that a line end left
// behind ("X=3\r\r\n") is no part of a value either.
std::string_view trimBlanks(std::string_view s)
{
    // The result is a view into the argument and lives no longer than its text. "\n" is not
    // trimmed, which lets the name checks below still see it.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool isComment(std::string_view trimmed)
{
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// Section name of a header line, or false when the line is no header.
bool parseHeader(std::string_view line, std::string& name)
{
    const std::string_view t = trimBlanks(line);
    if (t.empty() || t.front() != '[')
        return false;
    const auto close = t.find(']');
    if (close == std::string_view::npos)
        return false;
    // "[Main]" has its bracket at 5, so 4 characters from position 1 give "Main". Text after the
    // bracket does not reach the name.
    name = std::string(trimBlanks(t.substr(1, close - 1)));
    return true;
}

// Key and value of an entry line, or false for comments and other text.
bool parseEntry(std::string_view line, std::string_view& key, std::string_view& value)
{
    const std::string_view t = trimBlanks(line);
    if (t.empty() || isComment(t))
        return false;
    // The first "=" divides the line, so "Path=a=b" gives the key "Path" and the value "a=b". A
    // line such as "=5" has no key and counts as plain text.
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trimBlanks(t.substr(0, eq));
    value = trimBlanks(t.substr(eq + 1));
    return !key.empty();
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string checkedSection(std::string_view section)
{
    const std::string_view t = trimBlanks(section);
    if (t.empty() || hasLineBreak(t) || t.find(']') != std::string_view::npos)
        throw std::invalid_argument("INI section name cannot be written: \"" + std::string(section) + "\"");
    return std::string(t);
}

// Refuses keys that would read back as something else: "a=b" written with the value 1 becomes
// "a=b=1", which reads as key "a" with value "b=1".
std::string checkedKey(std::string_view key)
{
    const std::string_view t = trimBlanks(key);
    if (t.empty() || hasLineBreak(t) || t.find('=') != std::string_view::npos || t.front() == ';'
        || t.front() == '#' || t.front() == '[')
        throw std::invalid_argument("INI key cannot be written: \"" + std::string(key) + "\"");
    return std::string(t);
}

std::string readWholeFile(const std::filesystem::path& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    // Tells a file that cannot be opened from an empty one, as both give an empty string.
    ok = static_cast<bool>(in);
    if (!ok)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

IniFile::IniFile(std::filesystem::path path, IniOptions options) : path_(std::move(path)), options_(options)
{
    // Installations copied from Windows carry names in any case
    // ("SETTING.INI"); the file that is there is the one meant.
    if (auto stored = findIgnoringCase(path_))
        path_ = *stored;
    // Must follow the search for the stored spelling, since reading and writing both use path_.
    // With no match the given path stays, and the first write creates that file.
    Reload();
}

void IniFile::Reload()
{
    sections_.clear();
    // Section 0 has no header and must exist before any line is read: the loop below appends to
    // sections_.back() and takes a size above 1 to mean that a header was seen.
    sections_.emplace_back();
    dirty_ = false;
    bom_ = false;
    lineEnd_ = options_.encoding == IniEncoding::Cp1251 ? "\r\n" : "\n";

    bool ok = false;
    std::string data = readWholeFile(path_, ok);
    if (!ok)
        return;
    if (options_.encoding == IniEncoding::Cp1251) {
        data = cp1251ToUtf8(data);
    } else if (data.starts_with(kBom)) {
        // Remembered for serialize(), which puts the mark back. Left in the text, it would keep a
        // header on the first line from being recognised.
        bom_ = true;
        data.erase(0, kBom.size());
    }
    if (data.find("\r\n") != std::string::npos)
        lineEnd_ = "\r\n";
    else if (!data.empty())
        lineEnd_ = "\n";

    std::string_view rest = data;
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        // Without a further "\n" nl is npos and the line takes all that is left, so the last line
        // needs no line end. "a\n" gives one line, not a second empty one.
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);

        std::string name;
        if (parseHeader(line, name)) {
            Section s;
            s.name = name;
            s.foldedName = lowerRus(name);
            s.hasHeader = true;
            // The raw line is kept beside the parsed name, so the header is written back with its
            // own spelling, blanks and trailing text.
            s.header = std::string(line);
            sections_.push_back(std::move(s));
            continue;
        }
        Line l{std::string(line), {}};
        std::string_view key, value;
        // Keys before the first section belong to no section and are never read.
        if (sections_.size() > 1 && parseEntry(line, key, value))
            l.foldedKey = lowerRus(key);
        sections_.back().lines.push_back(std::move(l));
    }
}

IniFile::Section* IniFile::findSection(std::string_view section)
{
    return const_cast<Section*>(std::as_const(*this).findSection(section));
}

const IniFile::Section* IniFile::findSection(std::string_view section) const
{
    // The pointer returned leads into sections_ and is good only until sections are added, removed
    // or reloaded.
    const std::string folded = lowerRus(trimBlanks(section));
    if (folded.empty())
        return nullptr;
    for (const auto& s : sections_)
        if (s.hasHeader && s.foldedName == folded)
            return &s;
    return nullptr;
}

const IniFile::Line* IniFile::findEntry(const Section& s, std::string_view key)
{
    const std::string folded = lowerRus(trimBlanks(key));
    // A blank key must stop here: comments and blank lines have an empty foldedKey and would match
    // it.
    if (folded.empty())
        return nullptr;
    for (const auto& l : s.lines)
        if (l.foldedKey == folded)
            return &l;
    return nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const Section* s = findSection(section);
    const Line* l = s ? findEntry(*s, key) : nullptr;
    if (!l)
        return std::string(defaultValue);
    std::string_view k, value;
    // The result needs no check: a line has a folded key only if it parsed as an entry or was
    // built as "key=value" by WriteString().
    parseEntry(l->text, k, value);
    return std::string(value);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::string text = ReadString(section, key, {});
    std::string_view digits = text;
    // from_chars() accepts a leading "-" but no "+".
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used up: "12" gives 12, while "12abc" stops early and gives the
    // default. A missing key arrives here as empty text and does the same.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return defaultValue;
    return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // All three checks come before the first change, so a throw for a bad name or value leaves the
    // lines as they were.
    const std::string sectionName = checkedSection(section);
    const std::string keyName = checkedKey(key);
    if (hasLineBreak(value))
        throw std::invalid_argument("INI value cannot hold a line break (key \"" + keyName + "\")");

    Section* s = findSection(sectionName);
    if (!s) {
        Section added;
        added.name = sectionName;
        added.foldedName = lowerRus(sectionName);
        added.hasHeader = true;
        added.header = "[" + sectionName + "]";
        sections_.push_back(std::move(added));
        // Taken after push_back(), which may move the sections to new storage.
        s = &sections_.back();
    }
    const std::string folded = lowerRus(keyName);
    auto existing = std::find_if(s->lines.begin(), s->lines.end(), [&](const Line& l) { return l.foldedKey == folded; });
    if (existing != s->lines.end()) {
        std::string_view oldKey, oldValue;
        parseEntry(existing->text, oldKey, oldValue);
        // oldKey is a view into the text being replaced; the new string is complete before it is
        // assigned. Writing "PORT" as 2 over "Port = 1" gives "Port=2".
        existing->text = std::string(oldKey) + "=" + std::string(value);
    } else {
        // After the last key of the section, so that comments and blank
        // lines that close the section stay where they are.
        auto lastEntry = std::find_if(s->lines.rbegin(), s->lines.rend(),
                                      [](const Line& l) { return !l.foldedKey.empty(); });
        // base() is the place just after the entry found: with "a=1", "b=2" and a blank line, the
        // new key goes in at index 2. A section with no keys gives begin(), right under the
        // header.
        s->lines.insert(lastEntry.base(), Line{keyName + "=" + std::string(value), folded});
    }
    changed();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> IniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const auto& s : sections_)
        if (s.hasHeader && findSection(s.name) == &s)
            names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : ReadSectionValues(section))
        keys.push_back(key);
    return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> values;
    const Section* s = findSection(section);
    if (!s)
        return values;
    for (const auto& l : s->lines) {
        // Skips plain text and later repeats of a key, so the list holds the same values that
        // ReadString() gives.
        if (l.foldedKey.empty() || findEntry(*s, l.foldedKey) != &l)
            continue;
        std::string_view key, value;
        parseEntry(l.text, key, value);
        values.emplace_back(key, value);
    }
    return values;
}

bool IniFile::SectionExists(std::string_view section) const { return findSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(section);
    return s && findEntry(*s, key);
}

void IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    Section* s = findSection(section);
    const Line* l = s ? findEntry(*s, key) : nullptr;
    if (!l)
        return;
    // The entry's distance from the start of the vector's storage is its index. If the key repeats
    // further down, that line is now the one found.
    s->lines.erase(s->lines.begin() + (l - s->lines.data()));
    changed();
}

void IniFile::EraseSection(std::string_view section)
{
    const std::string folded = lowerRus(trimBlanks(section));
    // The hasHeader test keeps the lines before the first section, whose folded name is empty,
    // when the name given is blank.
    const auto removed = std::erase_if(sections_, [&](const Section& s) { return s.hasHeader && s.foldedName == folded; });
    if (removed > 0)
        changed();
}

// Call it after the edit is complete, because with writeThrough the lines are written out before
// it returns.
void IniFile::changed()
{
    dirty_ = true;
    if (options_.writeThrough)
        UpdateFile();
}

std::string IniFile::serialize() const
{
    std::string text;
    for (const auto& s : sections_) {
        if (s.hasHeader)
            text += s.header + lineEnd_;
        // Each line gets the one line end chosen in Reload(), the last line included, even if the
        // file had none there.
        for (const auto& l : s.lines)
            text += l.text + lineEnd_;
    }
    if (options_.encoding == IniEncoding::Cp1251)
        return utf8ToCp1251(text);
    return bom_ ? std::string(kBom) + text : text;
}

void IniFile::UpdateFile()
{
    if (!dirty_)
        return;
    replaceFile(path_, serialize());
    // Reached only when the file was replaced. If replaceFile() throws, the edit stays in memory
    // and still counts as unsaved, so a later call tries again.
    dirty_ = false;
}

} // namespace qx::os
