#pragma once

// File names that report objects' scripts give (LoadFromFile, SaveToFile):
// written the Windows way or ours, and relative to the report's own folder.

#include <string>
#include <string_view>

namespace qx::report {
class TfrView;
}

// The file a report object's script means by `name`: "\" is a separator, and
// a relative name lies in the folder of the object's report file (the
// current folder when the report has no file).
std::string ReportObjectFile(const qx::report::TfrView& object, std::string_view name);

// A text file's lines as the program's UTF-8 text: a file in UTF-8 (with or
// without its byte-order mark) as it is, any other in code page 1251.
std::string TextFileAsUtf8(std::string bytes);
