/*
 * Keeps a font for each character and a format for each paragraph beside the memo's plain text.
 * The memo's edits report no position: follow() compares the current text with the copy in state_,
 * works out the replaced range and moves the formatting along, so methods that read or change
 * formatting call it first. Operations that replace text and formatting together, setDocument()
 * and undo(), put the new state_ in place before the text and raise restoring_, so that their own
 * change adds no undo step.
 */
#include "platform/ui/RichEdit.h"

#include "platform/os/CodePage.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qx::ui {

namespace {

// One malformed sequence fails the whole string, and loadFrom() then converts all of the data from
// code page 1251. Empty input passes.
bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t len;
        if (!os::decodeUtf8(s, i, cp, len)) return false;
        i += len;
    }
    return true;
}

// The undo history keeps this many steps.
constexpr size_t UndoDepth = 100;

} // namespace

// Even empty text has one paragraph: paras holds one entry more than the text has '\n' marks.
RichEdit::RichEdit(Component* owner) : Memo(owner) {
    state_.paras.resize(1);
    defineProperty("PlainText", [this] { return Variant(plainText_); },
                   [this](const Variant& v) { plainText_ = v.asBoolOr(); });
}

int RichEdit::revision() const {
    follow();
    return revision_;
}

// Const, like follow() which calls it, so the history is mutable. With 100 steps held, the oldest
// is dropped before the new one goes in.
void RichEdit::pushUndo(State s) const {
    if (undo_.size() >= UndoDepth) undo_.erase(undo_.begin());
    undo_.push_back(std::move(s));
}

// The changed range lies between the common prefix and the common suffix: from "abcd" to "abXd", p
// = 2 and s = 1, so old [2, 3) was replaced by new [2, 3). All edits since the last call count as
// one range and one undo step.
void RichEdit::follow() const {
    const std::string& now8 = text();
    if (state_.text == now8) return;
    // Fonts are indexed by character, so the comparison runs on code points, not on UTF-8 bytes.
    std::u32string old = toCodePoints(state_.text), now = toCodePoints(now8);
    if (state_.fonts.size() != old.size()) state_.fonts.resize(old.size(), font());
    size_t p = 0;
    while (p < old.size() && p < now.size() && old[p] == now[p]) ++p;
    // The suffix stops short of the prefix, or a repeated letter would be counted twice: "aa" to
    // "aaa" gives p = 2, s = 0.
    size_t s = 0;
    while (s < old.size() - p && s < now.size() - p && old[old.size() - 1 - s] == now[now.size() - 1 - s]) ++s;
    size_t oe = old.size() - s, ne = now.size() - s;
    // Inserting or deleting a character next to its twin: the change is where
    // the caret says, not at the first difference.
    int caretPos = caret();
    // With "aa" turned into "aaa" and the caret at 1, the inserted range slides from [2, 3) to [0,
    // 1), so it takes the font of the place where it was typed.
    if (oe == p) {
        while (ne > size_t(std::max(caretPos, 0)) && p > 0 && now[p - 1] == now[ne - 1]) --p, --ne, --oe;
    } else if (ne == p) {
        while (p > size_t(std::max(caretPos, 0)) && p > 0 && old[p - 1] == old[oe - 1]) --p, --oe, --ne;
    }
    // The copy must be taken before the erases and inserts below alter state_.
    if (!restoring_) pushUndo(state_);

    // A font chosen at this very position wins, then the left neighbour's. At the start of a
    // paragraph the character to the right decides, so text typed before "b" in "a\nb" looks like
    // "b".
    Font inserted;
    if (typing_ && typingAt_ == int(p)) inserted = *typing_;
    else if (p > 0 && old[p - 1] != U'\n') inserted = state_.fonts[p - 1];
    else if (p < old.size()) inserted = state_.fonts[p];
    else if (p > 0) inserted = state_.fonts[p - 1];
    else inserted = font();

    // The paragraph where the change begins keeps its format. Each removed mark takes the format
    // of the paragraph after it away, and each added mark copies the kept one: Enter in paragraph
    // 1 makes a new 2 like it and moves the old 2 to 3.
    size_t para = size_t(std::count(old.begin(), old.begin() + p, U'\n'));
    size_t removedMarks = size_t(std::count(old.begin() + p, old.begin() + oe, U'\n'));
    size_t addedMarks = size_t(std::count(now.begin() + p, now.begin() + ne, U'\n'));
    if (state_.paras.size() != size_t(std::count(old.begin(), old.end(), U'\n')) + 1)
        state_.paras.resize(size_t(std::count(old.begin(), old.end(), U'\n')) + 1);
    ParaFormat keep = state_.paras[para];
    state_.paras.erase(state_.paras.begin() + para + 1, state_.paras.begin() + para + 1 + removedMarks);
    state_.paras.insert(state_.paras.begin() + para + 1, addedMarks, keep);

    state_.fonts.erase(state_.fonts.begin() + p, state_.fonts.begin() + oe);
    state_.fonts.insert(state_.fonts.begin() + p, ne - p, inserted);
    state_.text = now8;
    typing_.reset();
    ++revision_;
}

// Formatting catches up first, so handlers meet fonts that match the text, and the edit gets an
// undo step of its own.
void RichEdit::change() {
    follow();
    Memo::change();
    if (OnSelectionChange) OnSelectionChange(this);
}

// Builds one run per character and leaves joining equal neighbours to normalize(). The font of a
// '\n' is not carried into the document.
RichDocument RichEdit::document() const {
    follow();
    RichDocument d;
    d.paragraphs.emplace_back();
    std::u32string u = toCodePoints(state_.text);
    for (size_t i = 0; i < u.size(); ++i) {
        if (u[i] == U'\n') {
            d.paragraphs.emplace_back();
            continue;
        }
        std::string ch;
        appendUtf8(ch, u[i]);
        d.paragraphs.back().runs.push_back({ch, state_.fonts[i]});
    }
    for (size_t i = 0; i < d.paragraphs.size() && i < state_.paras.size(); ++i) d.paragraphs[i].format = state_.paras[i];
    d.normalize();
    return d;
}

// Paragraphs "ab" and "c" become "ab\nc" with four fonts and two formats. The mark takes the font
// of the paragraph it opens, or the control's font if that one is empty.
void RichEdit::setDocument(const RichDocument& doc) {
    State s;
    for (size_t i = 0; i < doc.paragraphs.size(); ++i) {
        const RichParagraph& p = doc.paragraphs[i];
        if (i) {
            s.text += '\n';
            s.fonts.push_back(p.runs.empty() ? font() : p.runs.front().font);
        }
        for (const RichRun& r : p.runs) {
            s.text += r.text;
            s.fonts.insert(s.fonts.end(), toCodePoints(r.text).size(), r.font);
        }
        s.paras.push_back(p.format);
    }
    if (s.paras.empty()) s.paras.resize(1);
    restoring_ = true;
    state_ = std::move(s);
    undo_.clear();
    typing_.reset();
    ++revision_;
    setTextKeepingCaret(state_.text, 0);
    restoring_ = false;
    changed(Change::Data);
}

void RichEdit::loadFrom(std::string_view data) {
    if (isRtf(data)) {
        setDocument(readRtf(data, font()));
        return;
    }
    // Text files of the older programs are in code page 1251.
    std::string t = validUtf8(data) ? std::string(data) : os::cp1251ToUtf8(data);
    setDocument(RichDocument::fromPlainText(t, font()));
}

std::string RichEdit::saveTo() const {
    return plainText_ ? text() : writeRtf(document());
}

void RichEdit::loadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    loadFrom(ss.str());
}

void RichEdit::saveToFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot create file " + path);
    std::string data = saveTo();
    out.write(data.data(), std::streamsize(data.size()));
    if (!out) throw std::runtime_error("Cannot write file " + path);
}

// Prefers the same neighbours as follow() does for inserted text, so the font reported at the
// caret is the one typing will get.
Font RichEdit::fontAt(int pos) const {
    follow();
    std::u32string u = toCodePoints(state_.text);
    size_t p = size_t(std::clamp(pos, 0, int(u.size())));
    if (p > 0 && u[p - 1] != U'\n') return state_.fonts[p - 1];
    if (p < u.size()) return state_.fonts[p];
    if (p > 0) return state_.fonts[p - 1];
    return font();
}

Font RichEdit::selAttributes() const {
    follow();
    if (selLength() > 0) return state_.fonts[size_t(selStart())];
    if (typing_ && typingAt_ == selStart()) return *typing_;
    return fontAt(selStart());
}

// For changes that leave the text alone: follow() sees no difference there, so the revision is
// counted here.
void RichEdit::formatChanged() {
    ++revision_;
    setModified(true);
    changed(Change::Data);
    if (OnSelectionChange) OnSelectionChange(this);
}

void RichEdit::changeSelAttributes(const std::function<void(Font&)>& change) {
    if (readOnly()) return;
    follow();
    // Without a selection nothing in the text changes and no undo step is made. Starting from
    // selAttributes() lets bold and then italic at the same caret add up.
    if (selLength() == 0) {
        Font f = selAttributes();
        change(f);
        typing_ = f;
        typingAt_ = selStart();
        if (OnSelectionChange) OnSelectionChange(this);
        return;
    }
    pushUndo(state_);
    for (int i = selStart(); i < selStart() + selLength() && i < int(state_.fonts.size()); ++i)
        change(state_.fonts[size_t(i)]);
    formatChanged();
}

ParaFormat RichEdit::paragraph() const {
    follow();
    std::u32string u = toCodePoints(state_.text);
    size_t at = std::min(size_t(std::max(selStart(), 0)), u.size());
    return state_.paras[size_t(std::count(u.begin(), u.begin() + at, U'\n'))];
}

// A selection that takes in a mark also touches the paragraph after it: in "ab\ncd", start 0 and
// length 3 change both.
void RichEdit::changeParagraph(const std::function<void(ParaFormat&)>& change) {
    if (readOnly()) return;
    follow();
    std::u32string u = toCodePoints(state_.text);
    size_t from = std::min(size_t(std::max(selStart(), 0)), u.size());
    size_t to = std::min(from + size_t(std::max(selLength(), 0)), u.size());
    size_t first = size_t(std::count(u.begin(), u.begin() + from, U'\n'));
    size_t last = first + size_t(std::count(u.begin() + from, u.begin() + to, U'\n'));
    pushUndo(state_);
    for (size_t i = first; i <= last && i < state_.paras.size(); ++i) change(state_.paras[i]);
    formatChanged();
}

bool RichEdit::canUndo() const {
    follow();
    return !undo_.empty();
}

// A text change not yet noticed becomes a step through follow() and is the first to be undone. The
// state being left is not kept, so there is no way forward again.
void RichEdit::undo() {
    follow();
    if (undo_.empty() || readOnly()) return;
    State s = std::move(undo_.back());
    undo_.pop_back();
    int at = std::min(selStart(), int(toCodePoints(s.text).size()));
    restoring_ = true;
    state_ = std::move(s);
    ++revision_;
    setTextKeepingCaret(state_.text, at);
    restoring_ = false;
    formatChanged();
}

// These four keys must stay in step with those handled in defaultKeyDown().
bool RichEdit::editsWithKey(KeyCode key, ShiftState shift) const {
    if (shift::keys(shift) == shift::Ctrl && (key == 'B' || key == 'I' || key == 'U' || key == 'Z')) return true;
    return Memo::editsWithKey(key, shift);
}

// The new value is worked out once, from the start of the selection, so a mixed selection becomes
// uniform: bold followed by plain turns all plain.
void RichEdit::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (shift::keys(shift) == shift::Ctrl) {
        switch (key) {
        case 'B': changeSelAttributes([b = !selAttributes().bold](Font& f) { f.bold = b; }); return;
        case 'I': changeSelAttributes([b = !selAttributes().italic](Font& f) { f.italic = b; }); return;
        case 'U': changeSelAttributes([b = !selAttributes().underline](Font& f) { f.underline = b; }); return;
        case 'Z': undo(); return;
        default: break;
        }
    }
    Memo::defaultKeyDown(key, shift);
}

} // namespace qx::ui
