/*
 * Supplies the canvas operations that need no particular surface, building them on the virtual
 * drawing and measuring calls, so the results follow the current font and resolution.
 */
#include "platform/ui/Canvas.h"

#include "platform/ui/Components.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qx::ui {

void Canvas::drawImage(int x, int y, const ImageList& images, int index) {
    // An index outside the list, such as the -1 a button starts with, draws nothing.
    if (index < 0 || index >= images.count()) return;
    drawPicture({x, y, images.width(), images.height()}, images.dataAt(index), false);
}

Size Canvas::textRectSize(int width, std::string_view text, TextFormat format) {
    // Greedy breaking at blanks, the lines of the text kept ("\n").
    Size out;
    auto addLine = [&](std::string_view line) {
        // The width is that of the widest line, not the width asked for.
        out.width = std::max(out.width, textWidth(line));
        // An empty line takes the height of "W", so blank lines keep their room.
        out.height += textHeight(line.empty() ? std::string_view("W") : line);
    };
    size_t start = 0;
    // The <= lets an empty text, or the end after a last break, count as a line: "a\n" measures
    // two lines.
    while (start <= text.size()) {
        size_t nl = text.find_first_of("\r\n", start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!format.wordWrap || textWidth(para) <= width) {
            addLine(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(' ', i);
                std::string_view word = para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
                std::string tryLine = line.empty() ? std::string(word) : line + " " + std::string(word);
                // If each character is 10 wide and the width is 50, "aa bb cc" gives "aa bb" (50)
                // and then "cc". A word wider than the limit stays whole on its own line.
                if (!line.empty() && textWidth(tryLine) > width) {
                    addLine(line);
                    line = std::string(word);
                } else {
                    line = std::move(tryLine);
                }
                if (sp == std::string_view::npos) break;
                i = sp + 1;
            }
            addLine(line);
        }
        if (nl == std::string_view::npos) break;
        // "\r\n" is one break.
        start = nl + 1;
        if (text[nl] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return out;
}

// Rounded to the nearest pixel: 10 mm at 96 per inch is 37.8, giving 38.
int Canvas::mm(double millimetres) const { return int(std::lround(millimetres * pixelsPerInch() / 25.4)); }

} // namespace qx::ui
