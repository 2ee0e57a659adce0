/*
 * Converts rich documents to and from RTF and builds them from plain text. Reading is one pass
 * over the bytes: braces push and pop a group state, whose destination decides whether text goes
 * to the document, the font table, the colour table or nowhere, and control words change the state
 * or the paragraph format. Font and colour numbers are looked up when they are met, so the tables
 * have to come before the text that uses them. Writing goes the other way round: the body is built
 * first, collecting fonts and colours as it meets them, and the header with the tables is put in
 * front of it.
 */
#include "platform/ui/RichText.h"

#include "platform/os/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace qx::ui {

std::string RichParagraph::text() const {
    std::string s;
    for (const RichRun& r : runs) s += r.text;
    return s;
}

std::string RichDocument::plainText() const {
    std::string s;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i) s += '\n';
        s += paragraphs[i].text();
    }
    return s;
}

// Afterwards there is at least one paragraph, no run is empty and no two neighbouring runs share a
// font. Both the reader and the writer rely on this step to tidy what they hold.
void RichDocument::normalize() {
    if (paragraphs.empty()) paragraphs.emplace_back();
    for (RichParagraph& p : paragraphs) {
        std::vector<RichRun> runs;
        for (RichRun& r : p.runs) {
            if (r.text.empty()) continue;
            if (!runs.empty() && runs.back().font == r.font) runs.back().text += r.text;
            else runs.push_back(std::move(r));
        }
        p.runs = std::move(runs);
    }
}

// A final line break yields an empty last paragraph: "a\r\nb\n" becomes "a", "b" and "". Empty
// text gives one empty paragraph.
RichDocument RichDocument::fromPlainText(std::string_view text, const Font& font) {
    RichDocument d;
    size_t start = 0;
    for (;;) {
        size_t e = text.find('\n', start);
        std::string line(text.substr(start, e == std::string_view::npos ? std::string_view::npos : e - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        RichParagraph p;
        if (!line.empty()) p.runs.push_back({line, font});
        d.paragraphs.push_back(std::move(p));
        if (e == std::string_view::npos) break;
        start = e + 1;
    }
    d.normalize();
    return d;
}

// The index stays within the data, so substr() returns a shorter view at the end instead of
// throwing, and short input is simply not RTF.
bool isRtf(std::string_view data) {
    size_t i = 0;
    // A byte order mark or blank lines before the group are tolerated.
    if (data.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t')) ++i;
    return data.substr(i, 5) == "{\\rtf";
}

// Plain data is taken as it stands; unlike RichEdit::loadFrom(), no code page is tried here.
RichDocument readRichOrPlain(std::string_view data, const Font& defaultFont) {
    return isRtf(data) ? readRtf(data, defaultFont) : RichDocument::fromPlainText(data, defaultFont);
}

namespace {

// --- reading ---------------------------------------------------------------

enum class Dest { Text, FontTable, ColorTable, Skip, ListNumber };

// What a closing brace restores. Paragraph format is not part of it, so alignment or a bullet set
// inside a group outlasts the group. A fontIndex of -1 means that no \f was seen and the
// document's default font applies.
struct GroupState {
    Font font;
    int fontIndex = -1;
    int skipAfterUnicode = 1;
    Dest dest = Dest::Text;
};

// Latin-1 byte values equal the first 256 code points, so 0xE9 becomes U+00E9 without a table.
std::string latin1ToUtf8(unsigned char b) {
    std::string s;
    appendUtf8(s, char32_t(b));
    return s;
}

// Good for one read(), which moves the document out. The source is held as a view and must outlive
// the reader.
class RtfReader {
public:
    // The bottom state and the first paragraph exist from the start, so state() and
    // paragraphs.back() are valid before any brace is read.
    RtfReader(std::string_view src, const Font& defaultFont) : src_(src), default_(defaultFont) {
        GroupState g;
        g.font = defaultFont;
        stack_.push_back(g);
        doc_.paragraphs.emplace_back();
    }

    RichDocument read() {
        while (pos_ < src_.size()) {
            char c = src_[pos_++];
            if (c == '{') {
                // \* concerns the control word after it in the same group; one left over must not
                // reach into a new group.
                pendingIgnorable_ = false;
                // Every group copies its parent's state: groups nested past
                // any editor's are read in the deepest one's, so that a run
                // of braces costs no memory of its own.
                if (stack_.size() >= kMaxGroupDepth) ++deeper_;
                else stack_.push_back(stack_.back());
            } else if (c == '}') {
                // Uncounted groups close first, which keeps the braces paired: 514 opening braces
                // fill the stack to 512 and leave deeper_ at 3, so three closing ones lower the
                // count and the fourth pops.
                if (deeper_ > 0) --deeper_;
                else endGroup();
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Line breaks of the file are not text.
            } else {
                byteChar(static_cast<unsigned char>(c));
            }
        }
        flushName();
        // The mark that ends the last paragraph leaves an empty one behind.
        if (endedWithPar_ && doc_.paragraphs.size() > 1 && doc_.paragraphs.back().runs.empty())
            doc_.paragraphs.pop_back();
        doc_.normalize();
        return std::move(doc_);
    }

private:
    GroupState& state() { return stack_.back(); }

    // A surplus closing brace is ignored, since the bottom state has to stay. A font name still
    // pending when its group ends is stored even without its ';'.
    void endGroup() {
        if (stack_.size() <= 1) return;
        Dest was = state().dest;
        if (was == Dest::FontTable) flushName();
        stack_.pop_back();
        if (was == Dest::FontTable && state().dest != Dest::FontTable) {
            // The default font may have been named before the table was read.
            if (fonts_.count(defaultFontIndex_))
                for (GroupState& g : stack_)
                    if (g.fontIndex < 0) g.font.name = fonts_[defaultFontIndex_].name;
        }
    }

    // Called just after the backslash. In "\fs24 Hi" the word is "fs", the parameter 24, the blank
    // is swallowed as the delimiter and "Hi" is text.
    void controlWord() {
        if (pos_ >= src_.size()) return;
        char c = src_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            switch (c) {
            case '\\': case '{': case '}': byteChar(static_cast<unsigned char>(c)); break;
            case '\'': {
                // Two hex digits make one byte, so \'e0 is 224. An escape cut off by the end of
                // the data adds nothing.
                if (pos_ + 2 <= src_.size()) {
                    int v = int(std::strtol(std::string(src_.substr(pos_, 2)).c_str(), nullptr, 16));
                    pos_ += 2;
                    byteChar(static_cast<unsigned char>(v), true);
                }
                break;
            }
            case '*': pendingIgnorable_ = true; break;
            case '~': text(U'\u00A0'); break;
            case '_': text(U'-'); break;
            case '\r': case '\n': paragraph(); break;
            case '\t': text(U'\t'); break;
            default: break;  // optional hyphen and the like
            }
            return;
        }
        size_t start = pos_;
        while (pos_ < src_.size() && std::isalpha(static_cast<unsigned char>(src_[pos_]))) ++pos_;
        std::string word(src_.substr(start, pos_ - start));
        bool hasParam = false;
        long param = 0;
        if (pos_ < src_.size() && (src_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(src_[pos_])))) {
            size_t ns = pos_;
            if (src_[pos_] == '-') ++pos_;
            while (pos_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_]))) ++pos_;
            param = std::strtol(std::string(src_.substr(ns, pos_ - ns)).c_str(), nullptr, 10);
            // Parameters are 16- or 32-bit numbers; anything larger is damage,
            // held to a range in which sums of indents cannot overflow.
            param = std::clamp(param, -100000000L, 100000000L);
            hasParam = true;
        }
        // One blank belongs to the control word; a second one is text.
        if (pos_ < src_.size() && src_[pos_] == ' ') ++pos_;
        apply(word, hasParam, param);
    }

    // The order of the tests matters: destinations come first, then the words that matter inside a
    // special group, and character and paragraph formatting last. Font sizes come in half points,
    // so \fs24 gives 12. The reference g stays valid because nothing called from here pushes onto
    // the stack.
    void apply(const std::string& w, bool hasParam, long n) {
        GroupState& g = state();
        bool ignorable = pendingIgnorable_;
        pendingIgnorable_ = false;
        // Destinations: where the group's text goes.
        static const std::set<std::string> skipped{
            "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
            "footerf", "stylesheet", "pntext", "listtable", "listoverridetable", "fldinst", "footnote", "xe",
            "tc", "txe", "rxe", "bkmkstart", "bkmkend", "themedata", "colorschememapping", "latentstyles",
            "datastore", "xmlnstbl", "rsidtbl", "generator", "listtext", "revtbl", "filetbl", "nonshppict"};
        if (w == "fonttbl") { g.dest = Dest::FontTable; return; }
        if (w == "colortbl") { g.dest = Dest::ColorTable; colorPart_ = {}; return; }
        if (w == "pn") { g.dest = Dest::ListNumber; return; }
        // A group marked \* whose word is not one of the three above is dropped whole. Inside a
        // list number group the mark is ignored, so the words there are still looked at.
        if (skipped.count(w) || (ignorable && g.dest != Dest::ListNumber)) { g.dest = Dest::Skip; return; }
        // Paragraph format lives outside the stack, so without this return a \qc in a page header
        // would centre the body text.
        if (g.dest == Dest::Skip) return;
        // The bullet is set on para_ and so survives the end of this group; the other words in it
        // have no effect.
        if (g.dest == Dest::ListNumber) {
            if (w == "pnlvlblt") para_.bullet = true;
            return;
        }
        if (g.dest == Dest::FontTable) {
            // A number opens the next entry, so the name gathered for the previous one has to be
            // stored before fontNo_ moves on. The charset starts at 0 until \fcharset says
            // otherwise.
            if (w == "f") { flushName(); fontNo_ = int(n); fonts_[fontNo_].charset = 0; }
            else if (w == "fcharset") fonts_[fontNo_].charset = int(n);
            return;
        }
        if (g.dest == Dest::ColorTable) {
            // A component is one byte: a larger one must not spill into the next.
            const int part = int(std::clamp(n, 0L, 255L));
            if (w == "red") colorPart_.r = part, colorPart_.any = true;
            else if (w == "green") colorPart_.g = part, colorPart_.any = true;
            else if (w == "blue") colorPart_.b = part, colorPart_.any = true;
            return;
        }
        if (w == "ansicpg") codePage_ = int(n);
        else if (w == "deff") defaultFontIndex_ = int(n);
        else if (w == "uc") g.skipAfterUnicode = int(std::max(0L, n));
        else if (w == "u") {
            // A signed 16-bit unit: any other number is taken modulo 2^16, so the
            // text never gets a code point past the Unicode range.
            unicodeChar(char32_t(static_cast<unsigned long>(n) & 0xFFFFu));
            skip_ = g.skipAfterUnicode;
        } else if (w == "par") paragraph();
        else if (w == "line") text(U'\u2028');
        else if (w == "tab") text(U'\t');
        else if (w == "emdash") text(U'\u2014');
        else if (w == "endash") text(U'\u2013');
        else if (w == "bullet") text(U'\u2022');
        else if (w == "lquote") text(U'\u2018');
        else if (w == "rquote") text(U'\u2019');
        else if (w == "ldblquote") text(U'\u201C');
        else if (w == "rdblquote") text(U'\u201D');
        else if (w == "pard") para_ = {}, fi_ = li_ = 0;
        else if (w == "plain") { g.font = plainFont(); g.fontIndex = -1; }
        else if (w == "f") {
            // The index is kept even when the table has no such font, because it also chooses the
            // charset; the name then stays as it was.
            g.fontIndex = int(n);
            auto it = fonts_.find(int(n));
            if (it != fonts_.end() && !it->second.name.empty()) g.font.name = it->second.name;
        } else if (w == "fs") g.font.size = hasParam ? int(std::lround(n / 2.0)) : default_.size;
        else if (w == "b") g.font.bold = !hasParam || n != 0;
        else if (w == "i") g.font.italic = !hasParam || n != 0;
        else if (w == "ul") g.font.underline = !hasParam || n != 0;
        else if (w == "ulnone") g.font.underline = false;
        else if (w == "strike") g.font.strikeOut = !hasParam || n != 0;
        else if (w == "cf") g.font.color = n > 0 && size_t(n) < colors_.size() ? colors_[n] : default_.color;
        else if (w == "ql" || w == "qj") para_.alignment = Alignment::Left;
        else if (w == "qc") para_.alignment = Alignment::Center;
        else if (w == "qr") para_.alignment = Alignment::Right;
        else if (w == "fi") fi_ = n, setIndents();
        else if (w == "li") li_ = n, setIndents();
        else if (w == "ri") para_.rightIndent = int(std::lround(n / 20.0));
        else if (w == "ls") para_.bullet = true;
    }

    // With \fi-360\li720 the first line starts at 18 and the others 18 further in. Both raw values
    // are kept, so the two words may come in either order.
    void setIndents() {
        // Twips: the first line at li + fi, the others at li.
        para_.firstIndent = int(std::lround((li_ + fi_) / 20.0));
        para_.leftIndent = int(std::lround(-fi_ / 20.0));
    }

    // The font \plain returns to: the caller's default, under the name of the document's default
    // font if the table has one.
    Font plainFont() const {
        Font f = default_;
        auto it = fonts_.find(defaultFontIndex_);
        if (it != fonts_.end() && !it->second.name.empty()) f.name = it->second.name;
        return f;
    }

    // Gives -1 for a font missing from the table, which byteChar() treats like charsets 0 and 1.
    int fontCharset(int index) const {
        auto it = fonts_.find(index < 0 ? defaultFontIndex_ : index);
        return it == fonts_.end() ? -1 : it->second.charset;
    }

    // A byte of text: code page 1251 unless the font is a Western or symbol one
    // in a document whose code page is not 1251.
    void byteChar(unsigned char b, bool escaped = false) {
        if (state().dest == Dest::ColorTable) {
            // A ';' closes an entry. One without components, usually the first, stands for the
            // default colour but still takes a number, so that \cf1 finds the second. Red is the
            // low byte: 255, 128, 0 gives 0x0080FF.
            if (b == ';') {
                colors_.push_back(colorPart_.any ? Color(colorPart_.r | (colorPart_.g << 8) | (colorPart_.b << 16))
                                                 : default_.color);
                colorPart_ = {};
            }
            return;
        }
        // Plain, escaped and hex bytes count towards the fallback; other control words and braces
        // do not.
        if (skip_ > 0) {
            --skip_;
            return;
        }
        (void)escaped;
        std::string utf;
        if (b < 0x80) {
            utf = std::string(1, char(b));
        } else {
            // The same byte reads differently by font: 0xCF is U+041F in code page 1251 and U+00CF
            // in Latin-1. Font names are judged by the charset of the entry being read, text by
            // the current font.
            int cs = state().dest == Dest::FontTable ? fonts_[fontNo_].charset : fontCharset(state().fontIndex);
            bool cyrillic = cs == 204 || ((cs <= 1) && codePage_ == 1251);
            if (cyrillic) appendUtf8(utf, os::cp1251Char(b));
            else utf = latin1ToUtf8(b);
        }
        if (state().dest == Dest::FontTable) {
            if (utf == ";") flushName();
            else if (name_.size() < kMaxFontName) name_ += utf;
            return;
        }
        if (state().dest != Dest::Text) return;
        addText(utf);
    }

    void unicodeChar(char32_t c) {
        if (state().dest == Dest::FontTable) {
            if (name_.size() < kMaxFontName) appendUtf8(name_, c);
            return;
        }
        if (state().dest != Dest::Text) return;
        // A surrogate pair arrives as two escapes.
        if (c >= 0xD800 && c < 0xDC00) {
            highSurrogate_ = c;
            return;
        }
        if (c >= 0xDC00 && c < 0xE000 && highSurrogate_) {
            c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00);
            highSurrogate_ = 0;
        }
        std::string s;
        appendUtf8(s, c);
        addText(s);
    }

    // For characters named by control words. They do not use up skip_, and outside body text they
    // are dropped.
    void text(char32_t c) {
        if (state().dest != Dest::Text || c == 0) return;
        if (c == U'\u2028') {
            // A line break inside a paragraph is kept as a paragraph break: the
            // controls know lines only.
            paragraph();
            return;
        }
        std::string s;
        appendUtf8(s, c);
        addText(s);
    }

    // The format is set again with each piece of text, so a \qc that follows \par still applies to
    // the new paragraph. Joining equal fonts here keeps a text read byte by byte from becoming one
    // run per byte.
    void addText(const std::string& s) {
        endedWithPar_ = false;
        RichParagraph& p = doc_.paragraphs.back();
        p.format = para_;
        if (!p.runs.empty() && p.runs.back().font == state().font) p.runs.back().text += s;
        else p.runs.push_back({s, state().font});
    }

    // The ending paragraph is stamped too, because an empty one never passed through addText().
    // The new one inherits the format, which holds until \pard.
    void paragraph() {
        if (state().dest != Dest::Text) return;
        doc_.paragraphs.back().format = para_;
        doc_.paragraphs.emplace_back();
        doc_.paragraphs.back().format = para_;
        endedWithPar_ = true;
    }

    // The first name stored for a number stays; blanks around it are cut. Before any \f in the
    // table there is no entry to name, and the text is discarded.
    void flushName() {
        if (fontNo_ >= 0 && !name_.empty()) {
            std::string n = name_;
            while (!n.empty() && n.back() == ' ') n.pop_back();
            while (!n.empty() && n.front() == ' ') n.erase(n.begin());
            if (fonts_[fontNo_].name.empty()) fonts_[fontNo_].name = n;
        }
        name_.clear();
    }

    struct FontEntry {
        std::string name;
        int charset = 0;
    };
    struct ColorPart {
        int r = 0, g = 0, b = 0;
        // Tells an entry that spells out black from an empty one; both have zero components.
        bool any = false;
    };

    // A font's name is at most 31 characters; a longer one in the table
    // is cut rather than copied whole into every group and run.
    static constexpr size_t kMaxFontName = 128;
    static constexpr size_t kMaxGroupDepth = 512;

    std::string_view src_;
    size_t pos_ = 0;
    Font default_;
    std::vector<GroupState> stack_;
    // Groups opened past kMaxGroupDepth and not closed yet.
    size_t deeper_ = 0;
    RichDocument doc_;
    ParaFormat para_;
    // As read, in twips; setIndents() derives both indents from the pair.
    long fi_ = 0, li_ = 0;
    std::map<int, FontEntry> fonts_;
    int fontNo_ = -1;
    std::string name_;
    std::vector<Color> colors_;
    ColorPart colorPart_;
    // Holds when the document names no code page.
    int codePage_ = 1251;
    int defaultFontIndex_ = 0;
    int skip_ = 0;
    char32_t highSurrogate_ = 0;
    bool pendingIgnorable_ = false;
    // True while nothing has been written since the last paragraph mark, so read() can tell a
    // leftover paragraph from a real one.
    bool endedWithPar_ = false;
};

// --- writing ---------------------------------------------------------------

void writeEscaped(std::string& out, std::string_view utf8) {
    // The blank after \tab is its delimiter, which a reader swallows; without it, a letter coming
    // next would become part of the word.
    for (char32_t c : toCodePoints(utf8)) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == U'\u00A0') {
            out += "\\~";
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // A character with a byte of the document's code page goes as that
            // byte; the rest as UTF-16 units with '?' for readers without Unicode.
            if (const int b = os::cp1251Byte(c); b >= 0x80) {
                static constexpr char digits[] = "0123456789abcdef";
                const char hex[] = {'\\', '\'', digits[b >> 4], digits[b & 0xF]};
                out.append(hex, sizeof hex);
            } else {
                auto unit = [&](unsigned u) { out += "\\u" + std::to_string(int16_t(u)) + "?"; };
                if (c >= 0x10000) {
                    char32_t v = c - 0x10000;
                    unit(0xD800 + unsigned(v >> 10));
                    unit(0xDC00 + unsigned(v & 0x3FF));
                } else {
                    unit(unsigned(c));
                }
            }
        }
    }
}

} // namespace

RichDocument readRtf(std::string_view rtf, const Font& defaultFont) {
    return RtfReader(rtf, defaultFont).read();
}

std::string writeRtf(const RichDocument& input) {
    // The copy leaves the caller's document untouched, and normalizing it guarantees a paragraph
    // to write even for an empty document.
    RichDocument doc = input;
    doc.normalize();
    std::vector<std::string> fonts;
    std::vector<Color> colors;
    // The position returned is the number written as \f, so the font table below must list the
    // names in this same order.
    auto fontIndex = [&](const std::string& name) {
        auto it = std::find(fonts.begin(), fonts.end(), name);
        if (it != fonts.end()) return int(it - fonts.begin());
        fonts.push_back(name);
        return int(fonts.size() - 1);
    };
    // 0 means that no \cf is written. Real colours count from 1, because entry 0 of the table is
    // the empty one.
    auto colorIndex = [&](Color c) {
        // System and default colours follow the reader's own text colour.
        if (color::isSystem(c) || c == color::Default || c == color::None) return 0;
        auto it = std::find(colors.begin(), colors.end(), c);
        if (it != colors.end()) return int(it - colors.begin()) + 1;
        colors.push_back(c);
        return int(colors.size());
    };
    std::string body;
    for (size_t pi = 0; pi < doc.paragraphs.size(); ++pi) {
        const RichParagraph& p = doc.paragraphs[pi];
        const ParaFormat& f = p.format;
        // Each paragraph starts from a clean format, so only what differs from the defaults has to
        // follow and nothing carries over from the one before.
        body += "\\pard";
        // The bullet groups first: a blank after a group would be text.
        if (f.bullet) body += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
        body += f.alignment == Alignment::Center ? "\\qc" : f.alignment == Alignment::Right ? "\\qr" : "\\ql";
        // The inverse of setIndents(): indents of 18 and 18 give \li720 and \fi-360, in twips.
        int li = (f.firstIndent + f.leftIndent) * 20, fi = -f.leftIndent * 20;
        if (fi) body += "\\fi" + std::to_string(fi);
        if (li) body += "\\li" + std::to_string(li);
        if (f.rightIndent) body += "\\ri" + std::to_string(f.rightIndent * 20);
        body += ' ';
        for (const RichRun& r : p.runs) {
            const Font& ft = r.font;
            // \plain clears the previous run's attributes, so only those that are on need writing.
            // Sizes are doubled into half points: 12 becomes \fs24.
            body += "\\plain\\f" + std::to_string(fontIndex(ft.name)) + "\\fs" + std::to_string(ft.size * 2);
            if (ft.bold) body += "\\b";
            if (ft.italic) body += "\\i";
            if (ft.underline) body += "\\ul";
            if (ft.strikeOut) body += "\\strike";
            if (int ci = colorIndex(ft.color)) body += "\\cf" + std::to_string(ci);
            body += ' ';
            writeEscaped(body, r.text);
        }
        // Every paragraph ends with its mark, the last one included.
        body += "\\par\n";
    }
    // A document without text names no font, yet \deff0 refers to entry 0.
    if (fonts.empty()) fonts.push_back(Font{}.name);
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        // The charset precedes the name, because byteChar() needs it to read the name's own \'hh
        // bytes as code page 1251.
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset204 ";
        writeEscaped(out, fonts[i]);
        out += ";}";
    }
    out += "}\n";
    if (!colors.empty()) {
        // The lone ';' is the empty entry 0, which shifts the collected colours to the numbers
        // given by colorIndex().
        out += "{\\colortbl ;";
        for (Color c : colors)
            out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
                   std::to_string((c >> 16) & 0xFF) + ";";
        out += "}\n";
    }
    // The body comes after the tables, since the reader resolves \f and \cf as it meets them.
    out += "\\uc1\n" + body + "}\n";
    return out;
}

} // namespace qx::ui
