/*
 * Writes text cells, shortening overlong text at a character boundary, and turns a writer's error
 * code into an exception.
 */
#include "platform/ui/XlsxText.h"

#include <stdexcept>

namespace qx::ui {

namespace {

// Byte length of the first `chars` characters of UTF-8 text.
size_t prefixBytes(const std::string& text, size_t chars) {
    size_t i = 0;
    for (size_t n = 0; i < text.size() && n < chars; ++n) {
        // Takes the lead byte, then its continuation bytes (10xxxxxx), so the cut never splits a
        // character: one Cyrillic letter gives 2.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

} // namespace

lxw_error writeXlsxText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const std::string& text,
                        lxw_format* format) {
    // A text never has more characters than bytes, so a short one needs no counting.
    if (text.size() <= kXlsxCellMaxChars) return worksheet_write_string(sheet, row, col, text.c_str(), format);
    const std::string cut = text.substr(0, prefixBytes(text, kXlsxCellMaxChars));
    return worksheet_write_string(sheet, row, col, cut.c_str(), format);
}

void checkXlsx(lxw_error error, const std::string& path) {
    if (error == LXW_NO_ERROR) return;
    throw std::runtime_error("Не удалось записать файл '" + path + "': " + lxw_strerror(error));
}

} // namespace qx::ui
