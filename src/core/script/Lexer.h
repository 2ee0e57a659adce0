#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/script/ScriptError.h"

namespace qx::script {

enum class Tok {
    End,
    Ident,     // text: as written; upper: folded
    Int,       // intValue
    Float,     // floatValue
    String,    // text: the characters (UTF-8)
    Bracketed, // expression mode: [any text] as one name
    Symbol,    // text: ":=", "+", "..", "(" ...
};

struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::string upper;
    std::int64_t intValue = 0;
    double floatValue = 0;
    Pos pos;

    // Symbols are one or two characters long; the parser asks for them at
    // every token, so the test looks at the characters themselves.
    bool is(std::string_view symbol) const {
        if (kind != Tok::Symbol || text.size() != symbol.size() || symbol.empty() || text[0] != symbol[0]) return false;
        return symbol.size() == 1 || (symbol.size() == 2 ? text[1] == symbol[1] : text == symbol);
    }
    // An identifier whose folded form is `word` (keywords are identifiers to the lexer).
    bool isWord(std::string_view word) const {
        return kind == Tok::Ident && upper.size() == word.size() && !word.empty() && upper[0] == word[0] &&
               upper == word;
    }
};

// Reads the text of a script token by token, as the parser asks for them:
// identifiers (Latin and Cyrillic letters, digits, "_"), numbers (decimal,
// $hex, floats with exponent), strings ('it''s' joined with #13#10 or #$0D
// codes), symbols; comments //, { } and (* *) and directives {$...} are
// skipped. Columns count characters. With `bracketedNames` a "[" starts a
// name that runs to the next "]". Nothing is kept of the tokens read: a
// large script is never held as a list of tokens.
class Lexer {
public:
    Lexer(std::string_view text, int unit, bool bracketedNames = false)
        : text_(text), unit_(unit), bracketed_(bracketedNames) {}

    // The next token into `t` (its strings keep their buffers); at the end
    // of the text Tok::End, again on every call. Raises CompileError.
    void next(Token& t);

private:
    std::string_view text_;
    int unit_;
    bool bracketed_;
    std::size_t i_ = 0;
    int line_ = 1;
    int col_ = 1;
};

// The identifier folding of the language: Latin and Cyrillic letters in capitals.
std::string foldName(std::string_view name);
void foldNameInto(std::string_view name, std::string& out);

// Chr and Ord of the single-byte world: codes 128-255 are the Cyrillic code page.
std::string charOfCode(std::int64_t code);
std::int64_t codeOfChar(std::string_view character);

} // namespace qx::script
