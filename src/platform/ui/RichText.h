#pragma once

// Formatted text as the rich-text controls keep it: paragraphs with their
// alignment, bullet and indents, each made of runs of one font. Stored texts
// (help pages, notes) are RTF, the interchange form every word processor
// reads; readRtf and writeRtf convert between the two without a screen.

#include "platform/ui/Control.h"

#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

// The layout of one paragraph, indents in points. FirstIndent is where the
// first line starts; LeftIndent is where the following lines start, counted
// from the first line; RightIndent is kept free at the right edge.
struct ParaFormat {
    Alignment alignment = Alignment::Left;
    bool bullet = false;
    int firstIndent = 0, leftIndent = 0, rightIndent = 0;
    friend bool operator==(const ParaFormat&, const ParaFormat&) = default;
};

struct RichRun {
    std::string text;
    Font font;
    friend bool operator==(const RichRun&, const RichRun&) = default;
};

struct RichParagraph {
    ParaFormat format;
    std::vector<RichRun> runs;
    std::string text() const;
    friend bool operator==(const RichParagraph&, const RichParagraph&) = default;
};

struct RichDocument {
    // Never empty once normalised: an empty text is one empty paragraph.
    std::vector<RichParagraph> paragraphs;

    // The paragraphs' texts joined by '\n'.
    std::string plainText() const;
    // Joins neighbouring runs of one font and drops empty runs.
    void normalize();
    // Each line a paragraph in the given font.
    static RichDocument fromPlainText(std::string_view text, const Font& font);
    friend bool operator==(const RichDocument&, const RichDocument&) = default;
};

// Whether the data is RTF (else it is taken as plain text).
bool isRtf(std::string_view data);
// Reads RTF: fonts, sizes, styles, colours, alignment, indents, bullets and
// the text (code page 1251 and Unicode escapes). Parts that carry no text
// (pictures, objects, document information) are skipped. Characters without
// a font of their own take defaultFont.
RichDocument readRtf(std::string_view rtf, const Font& defaultFont = {});
// Writes the document as RTF with a code page 1251 body; characters outside
// the code page go as Unicode escapes. System colours are written as the
// automatic colour.
std::string writeRtf(const RichDocument& doc);
// RTF when the data is RTF, otherwise its lines as plain paragraphs.
RichDocument readRichOrPlain(std::string_view data, const Font& defaultFont = {});

} // namespace qx::ui
