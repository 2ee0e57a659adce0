/*
 * Splits script and expression text into tokens and converts between characters and their numeric
 * codes. For each token Lexer::next starts a Scanner at the saved offset, line and column, and
 * stores the new position afterwards. The Scanner skips blanks and comments, then chooses the kind
 * of token by its first character. Text it cannot read raises CompileError with a position.
 */
#include "core/script/Lexer.h"

#include <cmath>

#include "core/data/StrProc.h"
#include "platform/os/CodePage.h"
#include "platform/os/Utf8.h"
#include "platform/os/TextCase.h"

namespace qx::script {

std::string foldName(std::string_view name) {
    std::string r;
    foldNameInto(name, r);
    return r;
}

// Codes 128 to 255 are read as cp1251 and higher ones as Unicode code points, so 192 and 1040 both
// give the Cyrillic letter "А". A negative code is treated as 0, and one above 0x10FFFF gives
// U+FFFD.
std::string charOfCode(std::int64_t code) {
    if (code < 0) code = 0;
    if (code < 128) return std::string(1, static_cast<char>(code));
    if (code < 256) return qx::os::cp1251ToUtf8(std::string(1, static_cast<char>(code)));
    std::string r;
    qx::os::appendUtf8(r, static_cast<char32_t>(code > 0x10FFFF ? 0xFFFD : code));
    return r;
}

// Looks at the first character only and prefers its cp1251 code: the Cyrillic "А" gives 192, not
// 1040. Empty text gives 0, and a byte that does not decode as UTF-8 is returned as it is.
std::int64_t codeOfChar(std::string_view s) {
    if (s.empty()) return 0;
    unsigned char b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) return b;
    char32_t cp = 0;
    std::size_t len = 1;
    if (!qx::os::decodeUtf8(s, 0, cp, len)) return b;
    std::string one = qx::os::utf8ToCp1251(s.substr(0, len));
    // A "?" here means cp1251 has no such character, because a real question mark is ASCII and has
    // returned above. The code point is used then.
    if (one.size() == 1 && one[0] != '?') return static_cast<unsigned char>(one[0]);
    return cp;
}

namespace {

// Sets len to the bytes the character takes, also when it is no letter; malformed UTF-8 counts as
// one byte. Digits are refused, so callers accept them separately inside a name. text[i] is read
// unchecked: i must be within the text.
bool isLetterStart(std::string_view text, std::size_t i, std::size_t& len) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    len = 1;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return true;
    if (c < 0x80) return false;
    char32_t cp = 0;
    if (!qx::os::decodeUtf8(text, i, cp, len)) {
        len = 1;
        return false;
    }
    // Cyrillic letters (the whole block) are letters of identifiers.
    return cp >= 0x0400 && cp <= 0x04FF;
}

class Scanner {
public:
    Scanner(std::string_view text, int unit, bool bracketed, std::size_t i, int line, int col)
        : i_(i), line_(line), col_(col), s_(text), unit_(unit), bracketed_(bracketed) {}

    // The token is overwritten field by field: its strings keep their
    // buffers from token to token.
    void scan(Token& t) {
        // Blanks go first so that the position taken below is that of the token itself.
        skipBlanks();
        // Not every kind fills these: an Int token leaves both strings empty, and a symbol sets
        // only the text. Without clearing, the last token's strings would show through.
        t.text.clear();
        t.upper.clear();
        t.intValue = 0;
        t.floatValue = 0;
        t.pos = here();
        if (i_ >= s_.size()) {
            t.kind = Tok::End;
            return;
        }
        read(t);
    }

    std::size_t i_ = 0;
    int line_ = 1;
    int col_ = 1;

private:
    Pos here() const { return Pos{line_, col_, unit_}; }

    [[noreturn]] void fail(const std::string& msg, Pos p) { throw CompileError(msg, p); }

    // n counts bytes while the column counts characters: a two-byte Cyrillic letter moves i_ by 2
    // and col_ by 1. Stops at the end of the text.
    void advance(std::size_t n = 1) {
        for (std::size_t k = 0; k < n && i_ < s_.size(); ++k) {
            unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '\n') {
                ++line_;
                col_ = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++col_;  // a continuation byte is part of the character before it
            }
            ++i_;
        }
    }
    // Gives '\0' past the end, so looking ahead needs no bounds check. A zero byte in the text
    // looks the same, which is why loops that run to a closing mark also compare i_ with the size.
    char peek(std::size_t k = 0) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }
    // Moves over ASCII bytes that are not line breaks: one column each.
    void skipPlain(std::size_t n) {
        // There is no check against the end here; callers pass only bytes they have already looked
        // at.
        i_ += n;
        col_ += static_cast<int>(n);
    }
    static bool asciiWordChar(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    }

    void skipBlanks() {
        for (;;) {
            char c = peek();
            if (c == ' ' || c == '\t') {
                skipPlain(1);
            } else if (c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '/' && peek(1) == '/') {
                while (i_ < s_.size() && peek() != '\n') advance();
            } else if (c == '{' && !bracketedBrace()) {
                // Remembers the opening brace, so an unclosed comment is reported where it starts.
                // Comments do not nest: the first closing brace ends this one.
                Pos p = here();
                advance();
                while (i_ < s_.size() && peek() != '}') advance();
                if (i_ >= s_.size()) fail("Незакрытый комментарий", p);
                advance();
            } else if (c == '(' && peek(1) == '*') {
                Pos p = here();
                // Both opening characters are skipped before the search, so "(*)" is not taken as
                // a closed comment.
                advance(2);
                while (i_ < s_.size() && !(peek() == '*' && peek(1) == ')')) advance();
                if (i_ >= s_.size()) fail("Незакрытый комментарий", p);
                advance(2);
            } else {
                return;
            }
        }
    }
    bool bracketedBrace() const { return false; }

    void read(Token& t) {
        char c = peek();
        std::size_t len = 1;
        if (isLetterStart(s_, i_, len)) {
            std::size_t start = i_;
            // Latin letters, digits and "_" a byte each; Cyrillic letters by their characters.
            std::size_t e = i_;
            while (e < s_.size() && asciiWordChar(s_[e])) ++e;
            skipPlain(e - i_);
            // Takes over where the ASCII run stops and accepts Latin letters and digits too, so a
            // mixed name such as "Сумма2x" stays one token.
            for (;;) {
                if (i_ >= s_.size()) break;
                char d = peek();
                if (d >= '0' && d <= '9') {
                    advance();
                    continue;
                }
                if (!isLetterStart(s_, i_, len)) break;
                advance(len);
            }
            t.kind = Tok::Ident;
            t.text.assign(s_.substr(start, i_ - start));
            foldNameInto(t.text, t.upper);
            return;
        }
        if (c >= '0' && c <= '9') return readNumber(t);
        if (c == '$') {
            advance();
            std::uint64_t v = 0;
            int digits = 0;
            for (;;) {
                char d = peek();
                int x = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
                if (x < 0) break;
                v = (v << 4) | static_cast<unsigned>(x);
                ++digits;
                advance();
            }
            // Sixteen digits fill all 64 bits, and leading zeros count among them. $FF gives 15 *
            // 16 + 15 = 255, while sixteen F digits give -1 after the cast to signed.
            if (digits == 0 || digits > 16) fail("Неверное шестнадцатеричное число", t.pos);
            t.kind = Tok::Int;
            t.intValue = static_cast<std::int64_t>(v);
            return;
        }
        if (c == '\'' || c == '#') return readString(t);
        if (c == '"') {
            // Double-quoted text is taken as a string too (other syntaxes and
            // hand-written formulas use it).
            advance();
            // There is no escape for the quote here: "a""b" reads as two strings, a and b.
            std::string v;
            while (i_ < s_.size() && peek() != '"' && peek() != '\n') {
                v += peek();
                advance();
            }
            if (peek() != '"') fail("Незакрытая строка", t.pos);
            advance();
            t.kind = Tok::String;
            t.text = std::move(v);
            return;
        }
        // Without bracketed names "[" falls through to the one-character symbols. With them,
        // everything up to the first "]" is the name, blanks and line breaks included.
        if (c == '[' && bracketed_) {
            advance();
            std::string v;
            while (i_ < s_.size() && peek() != ']') {
                v += peek();
                advance();
            }
            if (peek() != ']') fail("Ожидается ']'", t.pos);
            advance();
            t.kind = Tok::Bracketed;
            t.text = std::move(v);
            foldNameInto(t.text, t.upper);
            return;
        }
        static const char* two[] = {":=", "<=", ">=", "<>", ".."};
        // Pairs are tried before single characters, otherwise ":=" would come out as ":" and "=".
        for (const char* s : two)
            if (c == s[0] && peek(1) == s[1]) {
                t.kind = Tok::Symbol;
                t.text.assign(s, 2);
                advance(2);
                return;
            }
        static const std::string_view one = "+-*/=<>()[],;:.^@";
        if (one.find(c) != std::string_view::npos) {
            t.kind = Tok::Symbol;
            t.text.assign(1, c);
            advance();
            return;
        }
        std::size_t n = 1;
        char32_t cp = 0;
        // Finds the length of a multibyte character so that the message shows it whole, not just
        // its first byte.
        if (static_cast<unsigned char>(c) >= 0x80) qx::os::decodeUtf8(s_, i_, cp, n);
        fail("Недопустимый символ '" + std::string(s_.substr(i_, n)) + "'", t.pos);
    }

    void readNumber(Token& t) {
        std::size_t start = i_;
        while (peek() >= '0' && peek() <= '9') skipPlain(1);
        bool isFloat = false;
        // A digit must follow the point, so "1..5" gives 1, ".." and 5 instead of a broken
        // fraction.
        if (peek() == '.' && peek(1) >= '0' && peek(1) <= '9') {
            isFloat = true;
            advance();
            while (peek() >= '0' && peek() <= '9') advance();
        }
        // The exponent also needs a digit: "2e" is the number 2 followed by the name e.
        if ((peek() == 'e' || peek() == 'E') &&
            ((peek(1) >= '0' && peek(1) <= '9') ||
             ((peek(1) == '+' || peek(1) == '-') && peek(2) >= '0' && peek(2) <= '9'))) {
            isFloat = true;
            advance(2);
            while (peek() >= '0' && peek() <= '9') advance();
        }
        const std::string_view digits = s_.substr(start, i_ - start);
        if (!isFloat) {
            std::int64_t v = 0;
            bool overflow = false;
            for (char d : digits) {
                // Tested before multiplying, so v itself never overflows. With v =
                // 922337203685477580 a next digit 7 still fits, as it gives INT64_MAX exactly; 8
                // does not.
                if (v > (INT64_MAX - (d - '0')) / 10) {
                    overflow = true;
                    break;
                }
                v = v * 10 + (d - '0');
            }
            if (!overflow) {
                t.kind = Tok::Int;
                t.intValue = v;
                return;
            }
        }
        // Integers too large for 64 bits end up here as well and become Float. The copy is needed
        // because strtod expects a terminating zero, which a string_view does not promise.
        std::string text(digits);
        t.kind = Tok::Float;
        t.floatValue = std::strtod(text.c_str(), nullptr);
        t.text = std::move(text);
    }

    // Joins quoted pieces and character codes that touch into one token: 'a'#13#10'b' is a single
    // string of four characters. A blank between pieces ends the string.
    void readString(Token& t) {
        std::string v;
        for (;;) {
            if (peek() == '\'') {
                Pos p = here();
                advance();
                for (;;) {
                    if (i_ >= s_.size() || peek() == '\n') fail("Незакрытая строка", p);
                    if (peek() == '\'') {
                        // A doubled quote stands for one quote in the text: 'It''s' gives It's.
                        if (peek(1) == '\'') {
                            v += '\'';
                            advance(2);
                            continue;
                        }
                        advance();
                        break;
                    }
                    v += peek();
                    advance();
                }
            } else if (peek() == '#') {
                Pos p = here();
                advance();
                std::int64_t code = 0;
                int digits = 0;
                if (peek() == '$') {
                    advance();
                    for (;;) {
                        char d = peek();
                        int x = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
                        if (x < 0) break;
                        // Stops growing past the Unicode range, so a long run of digits cannot
                        // overflow: #99999999 stays at 9999999, which charOfCode turns into
                        // U+FFFD. The remaining digits are still consumed.
                        if (code < 0x110000) code = code * 16 + x;
                        ++digits;
                        advance();
                    }
                } else {
                    while (peek() >= '0' && peek() <= '9') {
                        if (code < 0x110000) code = code * 10 + (peek() - '0');
                        ++digits;
                        advance();
                    }
                }
                if (digits == 0) fail("Ожидается код символа", p);
                v += charOfCode(code);
            } else {
                break;
            }
        }
        t.kind = Tok::String;
        t.text = std::move(v);
    }

    std::string_view s_;
    int unit_;
    bool bracketed_;
};

} // namespace

// One byte outside ASCII sends the whole name through UpperCaseRus. Plain Latin names are raised
// in place in out, which reuses its buffer.
void foldNameInto(std::string_view name, std::string& out) {
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) {
            out = UpperCaseRus(name);
            return;
        }
    out.assign(name);
    qx::os::upperLatinInPlace(out);
}

void Lexer::next(Token& t) {
    Scanner sc(text_, unit_, bracketed_, i_, line_, col_);
    sc.scan(t);
    // Reached only when the scan succeeds: after a CompileError the Lexer still stands where it
    // was before the failed token.
    i_ = sc.i_;
    line_ = sc.line_;
    col_ = sc.col_;
}

} // namespace qx::script
