/*
 * Treats text as "NAME=value" lines and finds, reads and changes them in a plain vector of
 * strings. Each lookup goes through indexOfName, which asks nameMatches about one line after
 * another, and that splits the line with splitNameValue; findValue, valueOfName and setNameValue
 * build on the index it returns. No state is kept between calls, so a search costs a walk from the
 * first line each time.
 */
#include "platform/os/NameValue.h"

#include "platform/os/TextCase.h"

namespace qx::os {

NameValue splitNameValue(std::string_view line) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {line, {}, false};
    return {line.substr(0, eq), line.substr(eq + 1), true};
}

std::string nameOf(std::string_view line) { return std::string(splitNameValue(line).name); }

std::string valueOf(std::string_view line) { return std::string(splitNameValue(line).value); }

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // CR LF is stepped over as one end, so "A\r\n\r\nB" gives "A", "" and "B". A text that
        // ends in a line end gets no extra empty line, since start then equals the size and the
        // loop stops.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += separator;
        out += lines[i];
    }
    return out;
}

bool nameMatches(std::string_view line, std::string_view name, NameMatch match) {
    NameValue nv = splitNameValue(line);
    if (!nv.hasEquals && match.requireEquals) return false;
    // Bytes up to 32 (blanks, tabs, control characters) are cut from the line's name but not from
    // the name sought, so a caller passes that one already trimmed.
    if (match.trimName) {
        while (!nv.name.empty() && static_cast<unsigned char>(nv.name.front()) <= 32) nv.name.remove_prefix(1);
        while (!nv.name.empty() && static_cast<unsigned char>(nv.name.back()) <= 32) nv.name.remove_suffix(1);
    }
    if (match.caseSensitive) return nv.name == name;
    // Folding keeps the byte length, so names of different sizes cannot match and are turned away
    // before two strings are built.
    return nv.name.size() == name.size() && upperRus(nv.name) == upperRus(name);
}

int indexOfName(const std::vector<std::string>& lines, std::string_view name, NameMatch match) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (nameMatches(lines[i], name, match)) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> findValue(const std::vector<std::string>& lines, std::string_view name, NameMatch match) {
    const int i = indexOfName(lines, name, match);
    if (i < 0) return std::nullopt;
    return valueOf(lines[static_cast<size_t>(i)]);
}

std::string valueOfName(const std::vector<std::string>& lines, std::string_view name, NameMatch match) {
    return findValue(lines, name, match).value_or(std::string());
}

void setNameValue(std::vector<std::string>& lines, std::string_view name, std::string_view value, NameMatch match) {
    const int i = indexOfName(lines, name, match);
    // Built as a string of its own before the list changes, so name and value may be views into
    // one of the lines.
    std::string line = std::string(name) + "=" + std::string(value);
    if (i < 0)
        lines.push_back(std::move(line));
    else
        lines[static_cast<size_t>(i)] = std::move(line);
}

void setValueOfLine(std::string& line, std::string_view value) {
    line = std::string(splitNameValue(line).name) + "=" + std::string(value);
}

} // namespace qx::os
