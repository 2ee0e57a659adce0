#pragma once

// The source formatter of scripts and formulas: re-indents a text of the
// Pascal dialect by its block structure, two blanks a level. What a line
// holds stays as written (comments, strings, spacing inside the line); only
// its leading blanks are made anew and its trailing blanks dropped. Lines
// inside a comment that spans lines are kept whole. Formatting a formatted
// text changes nothing.
//
//   TQXPascalParser& p = ShopPascalParser();
//   p.SourceText = memo.text();
//   p.FormatSource();                 // raises TFormatSourceError
//   memo.setText(p.FormattedText);
//
// The business object holds the program's one formatter; the editors of
// scripts, formulas and report code format through it.

#include <stdexcept>
#include <string>
#include <string_view>

// A text the script lexer cannot read (an unclosed comment or string): it is
// left as it was, and the message names the line ("Текст не отформатирован:
// строка N").
class TFormatSourceError : public std::runtime_error {
public:
    TFormatSourceError(const std::string& Message, int Line) : std::runtime_error(Message), Line(Line) {}
    int Line = 0;
};

// The formatted text; raises TFormatSourceError.
std::string FormatPascalSource(std::string_view Text);

class TQXPascalParser {
public:
    std::string SourceText;
    std::string FormattedText;
    // SourceText formatted into FormattedText. On a text that cannot be read
    // FormattedText is SourceText and TFormatSourceError is raised.
    void FormatSource();
};

// The program's one formatter: the business object's (TShop::PascalParser),
// which points at it from the first use on.
TQXPascalParser& ShopPascalParser();
// Installs it into the format command of the text editors' tool bars.
void InstallEditorFormatter();
