#pragma once

// Lines "NAME=value": settings lists, rights lists, field maps, formulas.
// A line splits at its first "="; a line without one is a name with no
// value. Names are found with case ignored (Russian and Latin letters,
// upperRus); the first line of a name counts. Blanks are kept as they stand:
// callers that trim names or values do it themselves.
//
//   std::vector<std::string> lines = splitLines("A=1\r\nB=2");
//   valueOfName(lines, "b");          // "2"
//   setNameValue(lines, "C", "3");    // appended: A=1, B=2, C=3

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::os {

struct NameValue {
    std::string_view name;
    std::string_view value;
    bool hasEquals = false;  // false: the whole line is the name
};

// The parts of a line; views into Line.
NameValue splitNameValue(std::string_view line);
std::string nameOf(std::string_view line);
std::string valueOf(std::string_view line);

// The lines of a text: CR LF, LF or CR end a line; a last line without an
// end counts, an empty text has no lines.
std::vector<std::string> splitLines(std::string_view text);
// The lines joined by Separator.
std::string joinLines(const std::vector<std::string>& lines, std::string_view separator = "\r\n");

// How a line's name is matched: by default only lines with "=" count and
// the name is compared as it stands (case ignored).
struct NameMatch {
    bool requireEquals = true;   // false: a bare line "NAME" counts too
    bool trimName = false;       // true: blanks around the line's name are ignored
    bool caseSensitive = false;  // true: names that differ in case are different names
};

// Whether the name of Line is Name.
bool nameMatches(std::string_view line, std::string_view name, NameMatch match = {});

// The index of the first line whose name is Name with case ignored; -1
// when none.
int indexOfName(const std::vector<std::string>& lines, std::string_view name, NameMatch match = {});
// The value of the first line of Name; nothing when no line has it.
std::optional<std::string> findValue(const std::vector<std::string>& lines, std::string_view name,
                                     NameMatch match = {});
// The same, "" when no line has it.
std::string valueOfName(const std::vector<std::string>& lines, std::string_view name, NameMatch match = {});
// Makes the line of Name "Name=Value" (in its place, with this spelling of
// the name), or appends that line when no line has the name.
void setNameValue(std::vector<std::string>& lines, std::string_view name, std::string_view value,
                  NameMatch match = {});
// Gives Line the value, keeping its name as it is written there (blanks and
// case included); a line without "=" gets one.
void setValueOfLine(std::string& line, std::string_view value);

} // namespace qx::os
