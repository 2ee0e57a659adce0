/*
 * Handles paths as plain text, taking both "/" and "\" as separators, and touches the disk only in
 * findIgnoringCase. The functions that cut a path into parts rest on two positions, nameStart and
 * extensionDot, so they agree on where the name and the extension begin. toNativePath rewrites
 * separators, and joinPath depends on its result having no doubled ones.
 */
#include "platform/os/Paths.h"
#include "platform/os/TextCase.h"

#include <system_error>

namespace qx::os {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Position just after the last separator (0 when there is none).
size_t nameStart(std::string_view path)
{
    const size_t pos = path.find_last_of("/\\");
    return pos == std::string_view::npos ? 0 : pos + 1;
}

// Position of the extension's dot inside the file name, or npos.
size_t extensionDot(std::string_view path)
{
    const size_t start = nameStart(path);
    const size_t dot = path.rfind('.');
    // A dot in a folder name or at the start of the file name does not count: in "/a.b/c" the name
    // starts at 5 and the dot is at 2, so there is no extension.
    if (dot == std::string_view::npos || dot <= start)
        return std::string_view::npos;
    return dot;
}

} // namespace

std::string toNativePath(std::string_view path)
{
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':')
        path.remove_prefix(2);
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (isSeparator(c)) {
            // A separator is written only when the result does not end in one already, so
            // "C:\Shop\\a" becomes "/Shop/a".
            if (result.empty() || result.back() != '/')
                result += '/';
        } else {
            result += c;
        }
    }
    return result;
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string native = toNativePath(folder);
    std::string tail = toNativePath(name);
    // With no folder the name keeps its leading "/", if it has one.
    if (native.empty())
        return tail;
    if (native.back() != '/')
        native += '/';
    // Erasing one character is enough, as toNativePath has collapsed any run: "C:\Data" and
    // "\Quaxel\x" give "/Data/Quaxel/x".
    if (!tail.empty() && tail.front() == '/')
        tail.erase(0, 1);
    return native + tail;
}

std::string withTrailingSeparator(std::string_view path)
{
    std::string result(path);
    if (!result.empty() && !isSeparator(result.back()))
        result += '/';
    return result;
}

std::string withoutTrailingSeparator(std::string_view path)
{
    std::string result(path);
    // Stops at one character, so "/a//" becomes "/a" while "/" stays.
    while (result.size() > 1 && isSeparator(result.back()))
        result.pop_back();
    return result;
}

std::string fileName(std::string_view path) { return std::string(path.substr(nameStart(path))); }

std::string folderOf(std::string_view path) { return std::string(path.substr(0, nameStart(path))); }

std::string extension(std::string_view path)
{
    const size_t dot = extensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string baseName(std::string_view path)
{
    const size_t start = nameStart(path);
    const size_t dot = extensionDot(path);
    // For "/a/b.txt" start is 3 and dot is 4, so one character, "b", is taken.
    return std::string(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
}

std::string changeExtension(std::string_view path, std::string_view newExtension)
{
    const size_t dot = extensionDot(path);
    // Without an extension dot is npos and substr takes the whole path, so the new extension is
    // simply added: "a" with ".DEF" gives "a.DEF".
    std::string result(path.substr(0, dot));
    result += newExtension;
    return result;
}

std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return path;
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string wanted = lowerRus(path.filename().string());
    // A folder that cannot be read sets ec and ends the search with nothing found. Entries come in
    // no fixed order, so when several differ only in case, any of them may be returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Built from the path's own parent, not from folder, so a bare file name comes back
        // without "./" before it.
        if (lowerRus(it->path().filename().string()) == wanted)
            return path.parent_path() / it->path().filename();
    }
    return std::nullopt;
}

} // namespace qx::os
