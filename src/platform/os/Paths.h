#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qx::os {

// Paths as the business code writes them come in the Windows form ("\"
// separators, drive letters); this is the one place where they become
// paths of this system. The rule is deliberately simple:
//   - every "\" becomes "/";
//   - a leading drive ("C:") is dropped, so "C:\Shop\Base.gdb" becomes
//     "/Shop/Base.gdb" and "C:Base.gdb" becomes "Base.gdb";
//   - runs of separators collapse to one, so a UNC name "\\srv\share\a"
//     becomes "/srv/share/a" (mount such shares there) and a folder with a
//     trailing separator joined with "\Quaxel\" does not double it.
// A path already in this system's form passes through unchanged (apart from
// collapsed separators). File names that contain "\" themselves are not
// supported anywhere in the program.
std::string toNativePath(std::string_view path);

// `folder` and `name` joined with exactly one "/" between them; both go
// through toNativePath first. An empty folder gives the name alone.
std::string joinPath(std::string_view folder, std::string_view name);

// The path with a "/" at its end (unless empty), or without one (unless the
// path is the root "/").
std::string withTrailingSeparator(std::string_view path);
std::string withoutTrailingSeparator(std::string_view path);

// File-name parts of a path (either separator accepted):
//   fileName("/a/b.txt") == "b.txt"      folderOf("/a/b.txt") == "/a/"
//   extension("/a/b.txt") == ".txt"       baseName("/a/b.txt") == "b"
// A leading dot does not start an extension (".profile" has none).
std::string fileName(std::string_view path);
std::string folderOf(std::string_view path);
std::string extension(std::string_view path);
std::string baseName(std::string_view path);

// The path with its extension replaced by `newExtension` (with its dot, as in
// ".DEF"; empty removes the extension). Separators are kept as they are.
std::string changeExtension(std::string_view path, std::string_view newExtension);

// The business code names files without regard to case ("Setting.ini" for a
// file stored as "SETTING.INI"). Returns the path of the entry in the path's
// folder whose name equals the path's file name, the exact spelling first and
// otherwise ignoring case (ASCII and Cyrillic); nothing when there is none.
std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& path);

} // namespace qx::os
