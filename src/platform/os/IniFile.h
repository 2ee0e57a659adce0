#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::os {

// Text encoding of an INI file on disk. The program's own files are UTF-8;
// CP1251 is for files shared with programs that expect single-byte text.
enum class IniEncoding { Utf8, Cp1251 };

struct IniOptions {
    IniEncoding encoding = IniEncoding::Utf8;
    // On: every write goes to the file at once, as the machine settings file
    // expects. Off: changes stay in memory until UpdateFile().
    bool writeThrough = true;
};

// A profile (INI) file: "[Section]" lines followed by "key=value" lines.
//
// - Section and key names are compared without regard to case (Latin and
//   Cyrillic) and with surrounding blanks ignored; the first occurrence of a
//   section or key wins when the file repeats one.
// - Values are read with the blanks around them dropped.
// - Writing keeps everything else of the file as it was: comments (lines
//   starting with ";" or "#"), blank lines, the order of sections and keys,
//   the spelling of existing names, a UTF-8 byte-order mark and the line ends
//   (CRLF or LF; new files get LF, or CRLF when written as CP1251). A new key
//   goes after the last key of its section, a new section at the end.
// - The file is looked up without regard to the case of its name; a file
//   that exists under another spelling is read and written under that one.
// - A missing or unreadable file reads as empty: every key gives its
//   default. A write that cannot reach the disk throws std::runtime_error;
//   the file is replaced whole (written beside it, then renamed), so a failed
//   write never leaves half a file.
// - Integers are decimal with an optional sign; booleans are written as
//   "1"/"0" and read as integers (any number other than 0 is true). A value
//   that is not a number, or is out of range, reads as the default.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path, IniOptions options = {});

    const std::filesystem::path& FileName() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Names that cannot be written back and read again (empty, containing a
    // line break, "]" in a section name, "=" in a key or a key starting with
    // ";", "#" or "[") and values with a line break throw
    // std::invalid_argument.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Section names in file order, each once.
    std::vector<std::string> ReadSections() const;
    // Key names of a section in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Key/value pairs of a section in file order.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Removes the key's line (the first one when the key repeats).
    void DeleteKey(std::string_view section, std::string_view key);
    // Removes every occurrence of the section with its lines.
    void EraseSection(std::string_view section);

    // Writes pending changes to the file (nothing to do when there are none).
    void UpdateFile();
    // Drops unsaved changes and reads the file again.
    void Reload();

private:
    struct Line {
        std::string text;
        std::string foldedKey; // empty for lines that are not entries
    };
    struct Section {
        std::string name;       // as written, trimmed
        std::string foldedName; // empty only for the lines before the first section
        std::vector<Line> lines;
        bool hasHeader = false;
        std::string header;
    };

    Section* findSection(std::string_view section);
    const Section* findSection(std::string_view section) const;
    static const Line* findEntry(const Section& s, std::string_view key);
    void changed();
    std::string serialize() const;

    std::filesystem::path path_;
    IniOptions options_;
    std::vector<Section> sections_; // [0]: lines before the first section
    std::string lineEnd_ = "\n";
    bool bom_ = false;
    bool dirty_ = false;
};

} // namespace qx::os
