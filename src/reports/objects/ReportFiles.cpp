/*
 * Turns the file names and file bytes that report scripts work with into native paths and UTF-8
 * text. Both functions depend only on their arguments and open no file themselves.
 */
#include "reports/objects/ReportFiles.h"

#include "core/report/Report.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"

std::string ReportObjectFile(const qx::report::TfrView& object, std::string_view name) {
    std::string path = qx::os::toNativePath(name);
    // An empty name returns here, before the join, so it cannot come back as the report's folder.
    if (path.empty() || path.front() == '/') return path;
    const qx::report::TfrReport* report = object.Report();
    if (!report || report->FileName.empty()) return path;
    return qx::os::joinPath(qx::os::folderOf(report->FileName), path);
}

std::string TextFileAsUtf8(std::string bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return bytes.substr(3);
    // Text that goes to the single-byte code page and back unchanged was UTF-8.
    if (qx::os::cp1251ToUtf8(qx::os::utf8ToCp1251(bytes)) == bytes) return bytes;
    return qx::os::cp1251ToUtf8(bytes);
}
