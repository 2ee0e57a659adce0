/*
 * Implements a code editor on top of the plain memo. The text is one UTF-8 string, store_, with
 * "\n" breaks; starts_, map_ and states_ hold the byte offset, attribute map and lexer state of
 * its lines and must change in step with it. Edits by key, paste, completion, template and undo
 * end in replaceRange, which updates these, the bookmarks and the base control's copy of the text.
 * Text from outside goes through newText, which rebuilds everything and drops the undo steps.
 * Positions are lines and columns from 1, counted in code points, and a column may lie right of
 * the line's end.
 */
#include "platform/ui/SyntaxMemo.h"

#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlText.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/TreeView.h"

#include <algorithm>

namespace qx::ui {

namespace {

// A caret column has no upper limit of its own: it may stand this far right
// of short lines, and always right after the end of a longer one.
constexpr int kVirtualColumns = 1024;

bool memoIsBlank(char32_t c) { return c == ' '; }

// The number of columns up to the last non-blank one, 0 for a blank line. Just the space counts as
// blank, so a tab at the end is kept as text.
int memoTrimmedLength(const std::u32string& s) {
    int n = int(s.size());
    while (n > 0 && memoIsBlank(s[size_t(n - 1)])) --n;
    return n;
}

// The first non-blank column (from 1); 0 for a blank line.
int memoIndentColumn(const std::u32string& s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (!memoIsBlank(s[i])) return int(i) + 1;
    return 0;
}

bool memoIsWordChar(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Zero is in no set. The word moves below read columns outside a line as 0, so such a column does
// not count as a separator.
bool memoInSet(char32_t c, std::u32string_view set) { return c && set.find(c) != std::u32string_view::npos; }

// What ends a word going left, and what a word move right steps over.
constexpr std::u32string_view kPrevWordStops = U" .,;:=([/-+*";
constexpr std::u32string_view kNextWordStops = U" .,:=([/])-+*";
// What may stand around a whole word that was found.
constexpr std::u32string_view kWordDelimiters = U" .,;:=(){}[]/-+*\"'";
// What ends the word being completed.
constexpr std::u32string_view kCompletionEndChars = U"()[]. ";

// The byte offset of a column (from 1) in a line, and how many blanks are
// missing when the column lies right of the line's end.
size_t memoByteOfColumn(std::string_view line, int column, int& missing) {
    // Steps over whole characters by the length their first byte announces. In "aб" column 3 is
    // byte 3 with nothing missing, and column 6 is also byte 3 with 3 blanks missing. A stray
    // continuation byte counts as one character, and the min keeps a sequence cut short from
    // running past the end.
    size_t pos = 0;
    int col = 1;
    while (col < column && pos < line.size()) {
        unsigned char b = static_cast<unsigned char>(line[pos]);
        size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        pos = std::min(line.size(), pos + len);
        ++col;
    }
    missing = column - col;
    return pos;
}

// "\r\n" and a lone "\r" become "\n".
std::string memoNormalizeBreaks(std::string_view t) {
    if (t.find('\r') == std::string_view::npos) return std::string(t);
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            out += '\n';
            // The "\n" of a pair is skipped, so "a\r\n\rb" becomes "a\n\nb" with two breaks, not
            // three.
            if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

std::u32string memoFolded(std::u32string s) {
    // Folding character by character keeps the length, so a position found in the folded line is
    // also the position in the original one.
    for (char32_t& c : s) c = os::upperCyrillicChar(c);
    return s;
}

} // namespace

TfrSyntaxMemo::TfrSyntaxMemo(Component* owner) : Memo(owner) {
    setBounds(0, 0, 200, 200);
    setWordWrap(false);
    setWantTabs(true);
    setCursor(cursor::IBeam);
    keywordAttr_.bold = true;
    stringAttr_.color = color::Navy;
    commentAttr_.color = color::Navy;
    commentAttr_.italic = true;
    // A tree's node dropped on the text is typed where it falls; a form may
    // put handlers of its own in their place.
    OnDragOver = [](Component*, DragObject& drag, int, int, DragState, bool& accept) {
        // Accepts the drag just when it carries a tree node; the drop handler asks the same
        // question again before it inserts.
        accept = TreeView::draggedNode(drag) != nullptr;
    };
    OnDragDrop = [this](Component*, DragObject& drag, int x, int y) {
        TreeNode* node = TreeView::draggedNode(drag);
        if (!node) return;
        const std::string text = node->text();
        const TextPos at = PositionAt(x, y);
        SetCaretPos(at.Column, at.Line);
        // Without this, InsertText would replace the selection made earlier instead of inserting
        // at the drop point.
        ClearSelection();
        InsertText(text);
        if (canFocus()) setFocus();
    };
    ownMenu_ = make<PopupMenu>("SyntaxMemoMenu");
    ownMenu_->add("Cut", 0, [this](Component*) { CutToClipboard(); });
    ownMenu_->add("Copy", 0, [this](Component*) { CopyToClipboard(); });
    ownMenu_->add("Paste", 0, [this](Component*) { PasteFromClipboard(); });
    // The incoming number is clamped to 0 to 3, the range of TSyntaxType, before the cast, so a
    // property value out of range still gives a valid syntax.
    defineProperty("SyntaxType", [this] { return Variant(int64_t(syntaxType_)); },
                   [this](const Variant& v) { SetSyntaxType(TSyntaxType(std::clamp<int64_t>(v.asIntOr(), 0, 3))); });
    // Gives starts_ its first entry: from here on even an empty text has one line, which lineView
    // and the caret rely on.
    rebuildLines();
}

TfrSyntaxMemo::~TfrSyntaxMemo() = default;

// --- the text ----------------------------------------------------------------

std::string_view TfrSyntaxMemo::lineView(int line) const {
    size_t i = size_t(line - 1);
    size_t from = starts_[i];
    size_t to = i + 1 < starts_.size() ? starts_[i + 1] - 1 : store_.size();
    return std::string_view(store_).substr(from, to - from);
}

std::u32string TfrSyntaxMemo::chars(int line) const { return toCodePoints(lineView(line)); }

int TfrSyntaxMemo::lineLength(int line) const { return int(utf8Length(lineView(line))); }

std::string TfrSyntaxMemo::Line(int line) const {
    // The checked counterpart of lineView: a line out of range gives an empty string, and the
    // result is a copy that outlives later edits.
    if (line < 1 || line > LineCount()) return {};
    return std::string(lineView(line));
}

int TfrSyntaxMemo::maxColumn(int line) const { return std::max(kVirtualColumns, lineLength(line) + 1); }

void TfrSyntaxMemo::rebuildLines() {
    starts_.assign(1, 0);
    // A line starts after each break, so a text that ends in "\n" has an empty last line.
    for (size_t p = store_.find('\n'); p != std::string::npos; p = store_.find('\n', p + 1)) starts_.push_back(p + 1);
    map_.assign(starts_.size(), {});
    // There is one state more than there are lines: states_[i] is where line i (from 0) starts and
    // states_[i + 1] where it ends, so the last line needs a slot after it.
    states_.assign(starts_.size() + 1, LexState::Normal);
    relex(0, LineCount() - 1);
}

void TfrSyntaxMemo::relex(int first, int lastChanged) {
    // Lines after the change are lexed again only while the state they
    // start in differs from the one they were lexed with.
    for (int i = first; i < LineCount(); ++i) {
        LexState end = HighlightLine(chars(i + 1), syntaxType_, states_[size_t(i)], map_[size_t(i)]);
        // Lines up to lastChanged are lexed in any case, because their text is new. Typing "{"
        // into a Pascal line changes its end state to BraceComment, so the following lines are
        // lexed too, until one ends as it did before. Stopping earlier would leave stale colors
        // below the change.
        if (i >= lastChanged && states_[size_t(i) + 1] == end) break;
        states_[size_t(i) + 1] = end;
    }
}

void TfrSyntaxMemo::UpdateSyntax() {
    states_.assign(starts_.size() + 1, LexState::Normal);
    // With the last line given as the last changed one, no line is skipped, which a new syntax
    // needs even where the states happen to agree.
    relex(0, LineCount() - 1);
    changed(Change::State);
}

void TfrSyntaxMemo::SetSyntaxType(TSyntaxType Value) {
    syntaxType_ = Value;
    UpdateSyntax();
}

void TfrSyntaxMemo::newText() {
    store_ = memoNormalizeBreaks(text());
    // Writes the normalized text back to the base control, so that text() equals store_. change()
    // takes a difference between the two as a sign of text from outside.
    if (store_ != text()) Control::setText(store_);
    rebuildLines();
    // The undo steps hold positions in the old text and would cut the new one at the wrong places.
    undo_.clear();
    selAnchor_ = selEnd_ = caret_ = prevCaret_ = {};
    top_ = left_ = 0;
    changed(Change::State);
}

void TfrSyntaxMemo::setText(std::string_view t) {
    std::string s = memoNormalizeBreaks(t);
    // Setting the text that is already there keeps the caret, the scroll position and the undo
    // steps, all of which newText would reset.
    if (s == text() && s == store_) return;
    Control::setText(s);
    newText();
    Edit::change();
}

void TfrSyntaxMemo::change() {
    // Reached only through the plain memo's own paths (setLines and the
    // like): the text came from outside.
    if (text() != store_) newText();
    Edit::change();
}

std::vector<std::string> TfrSyntaxMemo::Lines() const {
    std::vector<std::string> out;
    out.reserve(starts_.size());
    for (int i = 1; i <= LineCount(); ++i) {
        std::string_view l = lineView(i);
        // Trailing blanks are left out of the returned copies; the store itself keeps them.
        size_t n = l.size();
        while (n > 0 && l[n - 1] == ' ') --n;
        out.emplace_back(l.substr(0, n));
    }
    return out;
}

void TfrSyntaxMemo::SetLines(const std::vector<std::string>& lines) {
    std::string s;
    // Breaks stand between the items, not after the last one. An item that holds a break itself
    // becomes several lines. Unlike setText, this path resets caret and undo even when the text is
    // the same.
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    Control::setText(memoNormalizeBreaks(s));
    newText();
    Edit::change();
}

// Replaces the text between two positions and returns the position after the new text. The caller
// must pass existing lines with from not after to, and "\n" as the break in text. The caret and
// the selection are left to the caller, who sets them from the result. With snapshot false no undo
// step is recorded.
TextPos TfrSyntaxMemo::replaceRange(TextPos from, TextPos to, std::string_view text, bool snapshot) {
    const int a = from.Line - 1, b = to.Line - 1;
    int missing = 0, ignored = 0;
    size_t fromByte = starts_[size_t(a)] + memoByteOfColumn(lineView(from.Line), from.Column, missing);
    size_t toByte = starts_[size_t(b)] + memoByteOfColumn(lineView(to.Line), to.Column, ignored);
    // Keeps the length toByte - fromByte, an unsigned value, from wrapping round.
    toByte = std::max(toByte, fromByte);
    const size_t pad = size_t(std::max(0, missing));
    // Where the change really starts: a column right of the line's end is
    // reached by the padding, which belongs to the inserted text.
    const TextPos start{from.Line, from.Column - int(pad)};

    TextPos end;
    const int k = 1 + int(std::count(text.begin(), text.end(), '\n'));  // lines the change now spans
    end.Line = a + k;
    end.Column = k == 1 ? from.Column + int(utf8Length(text))
                        : int(utf8Length(text.substr(text.rfind('\n') + 1))) + 1;
    if (snapshot) {
        // An undo step is the change the other way round: the text as it
        // was goes back in place of what comes now.
        undo_.push_back({caret_, start, end, store_.substr(fromByte, toByte - fromByte)});
        // The oldest step goes first once there are more than MaxUndo.
        if (int(undo_.size()) > MaxUndo) undo_.pop_front();
    }

    // Inserting "z" at column 6 of "ab" pads with 3 blanks and gives "ab   z". The undo step
    // starts at column 3, so undoing it takes the blanks away as well.
    std::string inserted(pad, ' ');
    inserted.append(text);
    store_.replace(fromByte, toByte - fromByte, inserted);

    // Line starts: those inside the change are found again, the later ones shift.
    std::vector<size_t> breaks;
    for (size_t p = inserted.find('\n'); p != std::string::npos; p = inserted.find('\n', p + 1))
        breaks.push_back(fromByte + p + 1);
    // Signed, because a deletion moves the later line starts back.
    const ptrdiff_t delta = ptrdiff_t(inserted.size()) - ptrdiff_t(toByte - fromByte);
    // Lines a + 1 to b lose their starts and the k - 1 breaks of the new text take their place.
    // Entries from a + k on belong to untouched lines and need just the shift, which is why they
    // are moved after the insertion.
    starts_.erase(starts_.begin() + a + 1, starts_.begin() + b + 1);
    starts_.insert(starts_.begin() + a + 1, breaks.begin(), breaks.end());
    for (size_t i = size_t(a + k); i < starts_.size(); ++i) starts_[i] = size_t(ptrdiff_t(starts_[i]) + delta);

    // Bookmarks follow their lines; those of removed lines go to the first.
    const int gained = (k - 1) - (b - a);
    for (int& bm : bookmarks_) {
        if (bm - 1 > b) bm += gained;
        else if (bm - 1 > a && bm - 1 > a + k - 1) bm = a + 1;
    }

    // Calls the base version by name: the override in this class would go through newText and
    // throw away the undo steps and the caret.
    Control::setText(store_);

    // The maps of the block's lines are lexed again; only a change in the
    // number of lines moves the later ones. The state after the block stays
    // what it was, so that lexing stops as soon as the new block ends in it.
    const int was = b - a + 1;
    if (k < was) {
        map_.erase(map_.begin() + a + k, map_.begin() + a + was);
        // Drops the states at which the vanished lines started. The state at the start of the line
        // after the block slides down to index a + k, where relex compares it with the new end
        // state.
        states_.erase(states_.begin() + a + k, states_.begin() + a + was);
    } else if (k > was) {
        map_.insert(map_.begin() + a + was, size_t(k - was), std::string());
        // Inserting right after the first line's state pushes the state that follows the block up
        // to a + k, the same place as in the branch above. The Normal values are placeholders that
        // relex overwrites.
        states_.insert(states_.begin() + a + 1, size_t(k - was), LexState::Normal);
    }
    relex(a, a + k - 1);

    setModified(true);
    Edit::change();
    changed(Change::State);
    return end;
}

// --- caret and selection -----------------------------------------------------

namespace {

std::string& codeFontName() {
    // One name shared by every memo in the process and created on first use. CodeFontName hands
    // out a reference to it, so a later SetCodeFontName shows through that reference.
    static std::string name = "DejaVu Sans Mono";
    return name;
}

} // namespace

const std::string& CodeFontName() { return codeFontName(); }

void SetCodeFontName(std::string Name) {
    // An empty name is ignored and the previous font stays.
    if (!Name.empty()) codeFontName() = std::move(Name);
}

TextPos MemoPositionAt(Point At, int LeftColumn, int TopLine, MemoCellMetrics Cell, int GutterWidth) {
    // The lower limit of 1 keeps the divisions below from dividing by zero.
    const int w = std::max(1, Cell.Width), h = std::max(1, Cell.Height);
    // Left of the text (the gutter) is its first column; above it, its first line.
    const int x = std::max(0, At.x - GutterWidth), y = std::max(0, At.y);
    return {y / h + TopLine + 1, x / w + LeftColumn + 1};
}

Font TfrSyntaxMemo::displayFont() const {
    // A font assigned to the control wins; the shared code font stands in just while none is
    // assigned.
    if (fontAssigned()) return font();
    Font f = font();
    f.name = CodeFontName();
    f.size = 10;
    return f;
}

MemoCellMetrics TfrSyntaxMemo::CellMetrics() const {
    Font f = displayFont();
    // Measured in bold because the constructor makes the keyword font bold, and one cell size has
    // to serve the whole text. The "g" adds the part below the base line to the height.
    f.bold = true;
    return {std::max(1, measureText(f, "W").width), std::max(1, measureText(f, "Wg").height)};
}

Font TfrSyntaxMemo::attrFont(const Font& attr) const {
    Font f = attr;
    const Font base = displayFont();
    // Name and size come from the display font, so that pieces with different attributes share one
    // grid; the attribute adds its style and color.
    f.name = base.name;
    f.size = base.size;
    return f;
}

void TfrSyntaxMemo::setAttr(Font& attr, const Font& f) {
    attr = f;
    UpdateSyntax();
}

Font TfrSyntaxMemo::AttrFont(char Code) const {
    switch (Code) {
    case hl::Keyword: return KeywordAttr();
    case hl::String: return StringAttr();
    case hl::Comment: return CommentAttr();
    default: return TextAttr();
    }
}

int TfrSyntaxMemo::WindowLines() const { return std::max(1, (height() - FooterHeight()) / CellMetrics().Height); }

int TfrSyntaxMemo::WindowColumns() const {
    // The bar takes room from the text just when there are more lines than fit.
    const int bar = LineCount() > WindowLines() ? scrollBarWidth_ : 0;
    return std::max(1, (width() - GutterWidth() - bar) / CellMetrics().Width);
}

TextPos TfrSyntaxMemo::PositionAt(int X, int Y) const {
    return MemoPositionAt({X, Y}, left_, top_, CellMetrics(), GutterWidth());
}

void TfrSyntaxMemo::SetTopLine(int Offset) {
    // The offset counts the lines above the window, so 0 shows the first line at the top.
    // LineCount() itself is allowed and scrolls the whole text out of view.
    Offset = std::clamp(Offset, 0, LineCount());
    if (Offset == top_) return;
    top_ = Offset;
    changed(Change::State);
}

void TfrSyntaxMemo::ScrollByWheel(int WheelDelta) {
    if (WheelDelta == 0) return;
    // A full step is 120. A smaller turn still counts as one step: 40 gives 1, -40 gives -1, and
    // 300 gives 2.
    const int notches = WheelDelta / 120 != 0 ? WheelDelta / 120 : (WheelDelta > 0 ? 1 : -1);
    // The scroll bar stops where the last line fills the window's last row;
    // a text scrolled further by PgDn comes back from there.
    const int last = std::max(top_, std::max(0, LineCount() - WindowLines()));
    // A positive delta scrolls towards the start. With 100 lines and 20 rows the limit is 80; from
    // an offset of 99 the limit is 99, so one step up leads to 98 and does not jump to 80.
    SetTopLine(std::clamp(top_ - notches, 0, last));
}

// Puts the caret at the nearest allowed position and scrolls just as far as needed to show it. The
// selection is not touched, so callers set or collapse it afterwards. The found message goes away
// with any call.
void TfrSyntaxMemo::SetCaretPos(int Column, int Line) {
    if (!message_.empty()) message_.clear();
    const int count = LineCount();
    Line = std::clamp(Line, 1, count);
    Column = std::clamp(Column, 1, maxColumn(Line));
    caret_ = {Line, Column};
    const int lines = WindowLines(), cols = WindowColumns();
    // Needed after lines were removed or after pageDown, both of which can leave the window
    // starting past the last line.
    if (top_ >= count) top_ = count - 1;
    // With 80 columns in view from the left edge, column 90 sets left_ to 10, which shows columns
    // 11 to 90 with the caret in the last one.
    if (Column > left_ + cols) left_ = Column - cols;
    else if (Column <= left_) left_ = Column - 1;
    if (Line > top_ + lines) top_ = Line - lines;
    else if (Line <= top_) top_ = Line - 1;
    if (focused() && caretInStatus_) showCaretInStatus(true);
    // The list belongs to the word that begins at completionStart_. Once the caret is on another
    // line or left of that word, there is nothing left to complete.
    if (completionShown_ && (caret_.Line != completionStart_.Line || caret_.Column < completionStart_.Column))
        completionShown_ = false;
    changed(Change::State);
}

void TfrSyntaxMemo::showCaretInStatus(bool focusedNow) {
    Form* f = form();
    if (!f) return;
    // The form's own status bar, the one nearest the form; a memo on a form
    // without one shows nothing.
    StatusBar* bar = nullptr;
    // Searches level by level, starting with the form's direct children, so a bar nested deeper in
    // a panel loses to one closer to the form.
    std::vector<Control*> level{f};
    while (!bar && !level.empty()) {
        std::vector<Control*> next;
        for (Control* c : level)
            for (Control* child : c->children()) {
                if (auto* b = dynamic_cast<StatusBar*>(child); b && !bar) bar = b;
                next.push_back(child);
            }
        level = std::move(next);
    }
    if (!bar) return;
    // The saved text returns just while the panel still shows what the memo wrote. If something
    // else has changed the panel since, that text stays.
    if (!focusedNow) {
        // What the panel said before the memo took the focus comes back.
        if (statusShown_ && !bar->panels().empty() && bar->panels()[0].text == *statusShown_)
            bar->setPanelText(0, statusSaved_);
        statusShown_.reset();
        return;
    }
    std::string line = std::to_string(caret_.Line) + ":", column = std::to_string(caret_.Column);
    std::string text = std::string(size_t(std::max(0, 5 - int(line.size()))), ' ') + line +
                       std::string(size_t(std::max(0, 4 - int(column.size()))), ' ') + column;
    if (bar->panels().empty()) bar->addPanel("", 100);
    // Saved on the first display only. Later caret moves would otherwise save the memo's own
    // position text and bring that back on exit.
    if (!statusShown_) statusSaved_ = bar->panels()[0].text;
    statusShown_ = text;
    if (bar->panels()[0].text != text) bar->setPanelText(0, text);
}

void TfrSyntaxMemo::SetSelection(TextPos Anchor, TextPos End) {
    SetCaretPos(End.Column, End.Line);
    // Set after SetCaretPos, whose clamped caret becomes the other end. Anchor is stored as given,
    // so the caller must pass a valid position.
    selAnchor_ = Anchor;
    selEnd_ = caret_;
}

void TfrSyntaxMemo::ClearSelection() {
    selAnchor_ = selEnd_ = caret_;
    changed(Change::State);
}

TextPos TfrSyntaxMemo::posOfChar(int pos) const {
    const int count = LineCount();
    for (int line = 1; line < count; ++line) {
        const int length = lineLength(line);
        if (pos <= length) return {line, std::max(0, pos) + 1};
        pos -= length + 1;
    }
    return {count, std::clamp(pos, 0, lineLength(count)) + 1};
}

int TfrSyntaxMemo::charOfPos(TextPos pos) const {
    const int line = std::clamp(pos.Line, 1, LineCount());
    int at = 0;
    for (int l = 1; l < line; ++l) at += lineLength(l) + 1;
    // The inverse of posOfChar, except that a column right of the line's end counts as the end,
    // since there is no character to point at.
    return at + std::clamp(pos.Column - 1, 0, lineLength(line));
}

void TfrSyntaxMemo::takePlainSelection() {
    // anchor() and caret() are the plain memo's own selection in character offsets. It is carried
    // over to lines and columns here, after the base class has applied its limits.
    const TextPos from = posOfChar(anchor()), to = posOfChar(caret());
    if (from == to) {
        SetCaretPos(to.Column, to.Line);
        ClearSelection();
    } else {
        SetSelection(from, to);
    }
}

void TfrSyntaxMemo::setSelection(int start, int length) {
    Memo::setSelection(start, length);
    takePlainSelection();
}

void TfrSyntaxMemo::select(int anchorPos, int caretPos) {
    Memo::select(anchorPos, caretPos);
    takePlainSelection();
}

bool TfrSyntaxMemo::find(std::string_view what, bool matchCase, bool forward) {
    // The plain memo searches from its own selection: it starts where this
    // memo's caret and selection stand now.
    Memo::select(charOfPos(HasSelection() ? selAnchor_ : caret_), charOfPos(caret_));
    return Memo::find(what, matchCase, forward);
}

void TfrSyntaxMemo::moveCaret(TextPos to, bool extend) {
    // A new selection begins where the caret stood before the key, which keyDown stored in
    // prevCaret_. With a selection already there its anchor stays and just the far end moves.
    if (extend && !HasSelection()) selAnchor_ = prevCaret_;
    SetCaretPos(to.Column, to.Line);
    if (extend) selEnd_ = caret_;
    else selAnchor_ = selEnd_ = caret_;
}

std::string TfrSyntaxMemo::GetSelText() const {
    if (!HasSelection()) return {};
    const TextPos a = selFrom(), b = selTo();
    std::string out;
    for (int line = a.Line; line <= b.Line; ++line) {
        std::u32string s = chars(line);
        // Columns right of the line's end hold no characters, so both ends are cut to the line's
        // length.
        size_t from = line == a.Line ? std::min(s.size(), size_t(a.Column - 1)) : 0;
        size_t to = line == b.Line ? std::min(s.size(), size_t(b.Column - 1)) : s.size();
        // Lines are joined with "\r\n" although the store uses "\n"; InsertText turns them back
        // when the text returns.
        if (line > a.Line) out += "\r\n";
        if (to > from) out += detail::fromU32(s.substr(from, to - from));
    }
    return out;
}

void TfrSyntaxMemo::SelectWordAt(TextPos Pos) {
    const int line = std::clamp(Pos.Line, 1, LineCount());
    std::u32string s = chars(line);
    // In "foo bar" a position on the blank goes back to the last "o" and selects "foo". If no word
    // stands at or before the position, i runs to -1 and is set to 0, which gives an empty
    // selection at column 1.
    int i = std::max(0, Pos.Column - 1);
    // Back over what is not a word, not across the line's start, then over the word.
    while (i >= 0 && (i >= int(s.size()) || !memoIsWordChar(s[size_t(i)]))) --i;
    while (i > 0 && memoIsWordChar(s[size_t(i - 1)])) --i;
    i = std::max(i, 0);
    int j = i;
    while (j < int(s.size()) && memoIsWordChar(s[size_t(j)])) ++j;
    SetSelection({line, i + 1}, {line, j + 1});
}

TextPos TfrSyntaxMemo::previousWord() const {
    TextPos p = caret_;
    std::u32string s = chars(p.Line);
    // From column 1 the move goes to the end of the line above, and at the very start of the text
    // it stays put.
    if (p.Column == 1) {
        if (p.Line == 1) return p;
        --p.Line;
        s = chars(p.Line);
        p.Column = int(s.size()) + 1;
    } else {
        --p.Column;
    }
    auto at = [&](int col) -> char32_t { return col >= 1 && col <= int(s.size()) ? s[size_t(col - 1)] : 0; };
    // Stops where a separator is on the left and something else is at the position. From the end
    // of "a = foo", column 8, the walk passes 7 and 6 and stops at 5, the "f".
    while (p.Column > 1 && !(memoInSet(at(p.Column - 1), kPrevWordStops) && !memoInSet(at(p.Column), kPrevWordStops)))
        --p.Column;
    return p;
}

TextPos TfrSyntaxMemo::nextWord() const {
    TextPos p = caret_;
    std::u32string s = chars(p.Line);
    auto at = [&](int col) -> char32_t { return col >= 1 && col <= int(s.size()) ? s[size_t(col - 1)] : 0; };
    for (;;) {
        // Past the end of a line the move goes on with the next one; on the last line it stays
        // where it is, which also ends the loop.
        if (p.Column > int(s.size())) {
            if (p.Line >= LineCount()) return p;
            ++p.Line;
            p.Column = 1;
            s = chars(p.Line);
            // A line that starts a word is where the move ends; an empty one
            // or one that starts with a separator is passed through.
            if (!s.empty() && !memoInSet(s[0], kNextWordStops)) return p;
            continue;
        }
        char32_t c = at(p.Column);
        ++p.Column;
        // In "foo, bar" the comma does not stop the move, as a blank follows it; the blank does,
        // and the caret lands on "b" at column 6. Separators at the line's end lead on to the next
        // line.
        if (memoInSet(c, kNextWordStops) && p.Column <= int(s.size()) && !memoInSet(at(p.Column), kNextWordStops)) return p;
    }
}

void TfrSyntaxMemo::pageUp(bool extend) {
    const int w = WindowLines();
    TextPos to = caret_;
    if (top_ > w) {
        top_ -= w - 1;
        to.Line -= w - 1;
    } else if (top_ == 0) {
        to.Line = 1;
    } else {
        to.Line -= top_;
        top_ = 0;
    }
    moveCaret(to, extend);
}

void TfrSyntaxMemo::pageDown(bool extend) {
    const int w = WindowLines();
    TextPos to = caret_;
    if (LineCount() - top_ > w) {
        top_ += w - 1;
        to.Line += w - 1;
    } else {
        // One past the last offset on purpose: SetCaretPos brings it back to LineCount() - 1,
        // which leaves the last line in the top row.
        top_ = LineCount();
        to.Line = LineCount();
    }
    moveCaret(to, extend);
}

// --- editing -----------------------------------------------------------------

void TfrSyntaxMemo::InsertText(std::string_view Text) {
    if (readOnly()) return;
    const std::string t = memoNormalizeBreaks(Text);
    // A selection is replaced, whatever its direction, because selFrom and selTo give its ends in
    // order. An empty text therefore deletes the selection, which backspace, deleteForward and the
    // cut command use.
    TextPos from = HasSelection() ? selFrom() : caret_, to = HasSelection() ? selTo() : caret_;
    TextPos end = replaceRange(from, to, t, true);
    SetCaretPos(end.Column, end.Line);
    selAnchor_ = selEnd_ = caret_;
}

void TfrSyntaxMemo::typeChar(char32_t ch) {
    // Control characters are dropped here; Enter, Tab and Backspace arrive as keys and have
    // methods of their own.
    if (ch < 32 || ch == 127) return;
    // A character that ends a word takes the chosen item in first.
    if (completionShown_ && memoInSet(ch, kCompletionEndChars)) {
        if (!CompletionMatches().empty()) AcceptCompletion();
        CloseCompletion();
    }
    std::string s;
    appendUtf8(s, ch);
    InsertText(s);
    // The dot is in the text by now, and ShowCompletion stops its walk back at it, so the list
    // opens with an empty word and offers every item.
    if (ch == '.' && completionAfterDot_ && !completionItems_.empty()) ShowCompletion();
}

void TfrSyntaxMemo::insertText(std::string_view text) { InsertText(text); }

bool TfrSyntaxMemo::acceptUserText(std::string_view) {
    // The memo edits in the model only: a widget shows what it holds.
    return false;
}

void TfrSyntaxMemo::backspace() {
    if (readOnly()) return;
    if (HasSelection()) {
        InsertText("");
        return;
    }
    const TextPos c = caret_;
    if (c.Column == 1) {
        if (c.Line == 1) return;
        // Joins the line to the previous one without its trailing blanks.
        int join = memoTrimmedLength(chars(c.Line - 1)) + 1;
        // Joining "ab  " and "cd" starts at column 3 and gives "abcd" with the caret between "b"
        // and "c".
        TextPos end = replaceRange({c.Line - 1, join}, {c.Line, 1}, "", true);
        SetCaretPos(end.Column, end.Line);
        selAnchor_ = selEnd_ = caret_;
        return;
    }
    const std::u32string s = chars(c.Line);
    const int indent = memoIndentColumn(s);
    int target = c.Column - 1;
    // indent is 0 on a blank line, so there the caret unindents from any column, not just from the
    // first non-blank one.
    if (indent == 0 || c.Column == indent) {
        // Unindents to the nearest line above that is less indented than the caret.
        if (c.Line > 1) {
            target = 1;
            for (int l = c.Line - 1; l >= 1; --l) {
                int ind = memoIndentColumn(chars(l));
                if (ind > 0 && ind < c.Column) {
                    target = ind;
                    break;
                }
            }
        }
    } else if (c.Column - 1 > int(s.size())) {
        // Right of the line's end there is nothing to delete.
        SetCaretPos(c.Column - 1, c.Line);
        selAnchor_ = selEnd_ = caret_;
        return;
    }
    if (target > int(s.size())) {
        // Only room right of the line's end lies between: the caret moves.
        SetCaretPos(target, c.Line);
        selAnchor_ = selEnd_ = caret_;
        return;
    }
    // c may still lie right of the line's end here; replaceRange then takes the line's end as the
    // end of the deletion.
    TextPos end = replaceRange({c.Line, target}, c, "", true);
    SetCaretPos(end.Column, end.Line);
    selAnchor_ = selEnd_ = caret_;
}

void TfrSyntaxMemo::deleteForward() {
    if (readOnly()) return;
    if (HasSelection()) {
        InsertText("");
        return;
    }
    const TextPos c = caret_;
    const std::u32string s = chars(c.Line);
    // Blanks between the caret and the line's end do not count as text, so the join takes them
    // away together with the break.
    if (c.Column > memoTrimmedLength(s) && c.Line < LineCount()) {
        // Joins the next line at the caret, padding the line up to it.
        replaceRange(c, {c.Line + 1, 1}, "", true);
    } else if (c.Column <= int(s.size())) {
        replaceRange(c, {c.Line, c.Column + 1}, "", true);
    } else {
        return;
    }
    // What was deleted lay right of the caret, so it returns to the same position.
    SetCaretPos(c.Column, c.Line);
    selAnchor_ = selEnd_ = caret_;
}

void TfrSyntaxMemo::enterKey() {
    if (readOnly()) return;
    const TextPos c = caret_;
    const std::u32string s = chars(c.Line);
    // A caret right of the line's end splits at the end, so no padding is added to the line that
    // is left.
    const int at = std::min(c.Column, int(s.size()) + 1);
    const std::u32string before = s.substr(0, size_t(at - 1));
    // The split itself is not an undo step; the indentation that follows is.
    replaceRange({c.Line, at}, {c.Line, at}, "\n", false);
    // Measured on the part left of the caret. In "    foo" split at the end it is 5, which gives 4
    // blanks on the new line. If that part is blank, the new line gets as many blanks as the caret
    // had columns on its left, and the caret keeps its column.
    const int indent = memoIndentColumn(before);
    const int blanks = indent > 0 ? indent - 1 : c.Column - 1;
    SetCaretPos(1, c.Line + 1);
    selAnchor_ = selEnd_ = caret_;
    if (blanks > 0) InsertText(std::string(size_t(blanks), ' '));
}

void TfrSyntaxMemo::smartTab() {
    if (readOnly()) return;
    const TextPos c = caret_;
    int blanks = 0;
    for (int l = c.Line - 1; l >= 1; --l) {
        const std::u32string s = chars(l);
        // The nearest line above with text at or after the caret's column serves as the model.
        // Skipping shorter ones also guarantees that s[i] below exists.
        if (memoTrimmedLength(s) < c.Column) continue;
        int i = c.Column - 1;
        if (memoIsBlank(s[size_t(i)])) {
            while (i < int(s.size()) && memoIsBlank(s[size_t(i)])) ++i;
        } else {
            while (i < int(s.size()) && !memoIsBlank(s[size_t(i)])) ++i;
            while (i < int(s.size()) && memoIsBlank(s[size_t(i)])) ++i;
        }
        // Below "int  count;" with the caret at column 1, the walk passes "int" and both blanks, i
        // becomes 5, and five blanks bring the caret under "count".
        blanks = i - (c.Column - 1);
        break;
    }
    // With no model line there is nothing to insert, but a selection is still replaced, here by an
    // empty text.
    if (blanks > 0 || HasSelection()) InsertText(std::string(size_t(blanks), ' '));
}

void TfrSyntaxMemo::deleteLine() {
    if (readOnly()) return;
    const TextPos c = caret_;
    // The last line has no break after it to take away, so it is emptied and stays; any other line
    // goes together with its break.
    if (c.Line == LineCount()) {
        replaceRange({c.Line, 1}, {c.Line, lineLength(c.Line) + 1}, "", true);
        SetCaretPos(1, c.Line);
    } else {
        replaceRange({c.Line, 1}, {c.Line + 1, 1}, "", true);
        SetCaretPos(c.Column, c.Line);
    }
    selAnchor_ = selEnd_ = caret_;
}

void TfrSyntaxMemo::indentSelection(bool indent) {
    if (readOnly() || !HasSelection()) return;
    const int first = selFrom().Line;
    int last = selTo().Line;
    // A selection that ends at the start of a line leaves that line alone.
    if (selTo().Column == 1 && last > first) --last;
    // Unindenting removes the same amount from all lines, to keep their layout: at most 2, and no
    // more than the least indented line has. Lines with 4 and 1 leading blanks lose 1 each. Blank
    // lines do not limit it and are not shortened.
    int remove = 2;
    std::vector<std::u32string> lines;
    for (int l = first; l <= last; ++l) {
        lines.push_back(chars(l));
        if (int ind = memoIndentColumn(lines.back()); ind > 0) remove = std::min(remove, ind - 1);
    }
    const int shift = indent ? 2 : -remove;
    // Happens on unindenting when a line already starts at column 1; neither the text nor the undo
    // list is touched.
    if (shift == 0) return;
    std::string block;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) block += '\n';
        std::u32string s = lines[i];
        if (indent) s.insert(0, U"  ");
        else if (memoIndentColumn(s) > 0) s.erase(0, size_t(remove));
        block += detail::fromU32(s);
    }
    TextPos anchor = selAnchor_, end = selEnd_;
    // The block goes back in one replacement, so one undo step restores all its lines.
    replaceRange({first, 1}, {last, int(lines.back().size()) + 1}, block, true);
    // An end at column 1 stays there, so a selection of whole lines still covers the blanks put in
    // at their start.
    auto follow = [&](TextPos p) {
        if (p.Line >= first && p.Line <= last && p.Column > 1) p.Column = std::max(1, p.Column + shift);
        return p;
    };
    SetSelection(follow(anchor), follow(end));
}

void TfrSyntaxMemo::changeCase(bool upper) {
    // Works just while the caret stands at one end of the selection; after other caret moves the
    // selection may be far from the caret.
    if (readOnly() || !HasSelection() || (caret_ != selAnchor_ && caret_ != selEnd_)) return;
    std::string t = memoNormalizeBreaks(GetSelText());
    InsertText(upper ? os::upperRus(t) : os::lowerCyrillic(t));
}

void TfrSyntaxMemo::toggleBookmark(int index) {
    const int line = caret_.Line;
    // A line holds at most one bookmark set this way: if it carries another index already, nothing
    // changes. The same index again clears it, and 0 stands for unset. index must be a valid place
    // in bookmarks_; the digit keys give 0 to 9.
    auto it = std::find(bookmarks_.begin(), bookmarks_.end(), line);
    if (it == bookmarks_.end()) bookmarks_[size_t(index)] = line;
    else if (it - bookmarks_.begin() == index) bookmarks_[size_t(index)] = 0;
    changed(Change::State);
}

void TfrSyntaxMemo::Undo() {
    if (undo_.empty()) return;
    Snapshot s = std::move(undo_.back());
    undo_.pop_back();
    // Recorded without a snapshot, otherwise undoing would add a step of its own and the next call
    // would bring the change back.
    replaceRange(s.from, s.to, s.text, false);
    SetCaretPos(s.caret.Column, s.caret.Line);
    selAnchor_ = selEnd_ = caret_;
}

void TfrSyntaxMemo::CopyToClipboard() {
    if (HasSelection()) app().setClipboardText(GetSelText());
}

void TfrSyntaxMemo::CutToClipboard() {
    if (!HasSelection() || readOnly()) return;
    // Must come before the deletion, which also clears the selection that is being copied.
    CopyToClipboard();
    InsertText("");
}

void TfrSyntaxMemo::PasteFromClipboard() {
    if (readOnly()) return;
    std::string t = app().clipboardText();
    // An empty clipboard must not reach InsertText, where an empty text would delete the
    // selection.
    if (!t.empty()) InsertText(t);
}

void TfrSyntaxMemo::SetFoundText(std::string_view Text) {
    // The message lasts until the next SetCaretPos, so callers set it after they have placed the
    // caret.
    message_ = std::string(Text);
    changed(Change::State);
}

// --- find and replace --------------------------------------------------------

bool TfrSyntaxMemo::ExecuteSearchDialog(bool, TSearchRequest&) { return false; }

// ReplaceText takes 1 as replacing this match and stopping, and 8 as replacing this and all later
// matches without asking again. Any other answer, this 2 among them, stops with the match
// selected.
int TfrSyntaxMemo::AskReplace() { return 2; }

std::optional<TextPos> TfrSyntaxMemo::findFrom(TextPos from) const {
    const bool exact = search_.Options.MatchCase;
    const std::u32string needle = exact ? toCodePoints(search_.Find) : memoFolded(toCodePoints(search_.Find));
    // An empty needle would match at every position, and the loop in ReplaceText would find no
    // end.
    if (needle.empty()) return std::nullopt;
    for (int line = std::max(1, from.Line); line <= LineCount(); ++line) {
        const std::u32string s = exact ? chars(line) : memoFolded(chars(line));
        // Just the first line is searched from the given column, later ones from their start. A
        // column right of the line's end skips the inner loop. Lines are searched one by one, so
        // text that contains a break is not found.
        size_t pos = line == from.Line ? size_t(std::max(0, from.Column - 1)) : 0;
        while (pos <= s.size()) {
            size_t p = s.find(needle, pos);
            if (p == std::u32string::npos) break;
            if (search_.Options.WholeWord) {
                // A match at the line's end has nothing after it, and counts.
                size_t after = p + needle.size();
                bool before = p == 0 || memoInSet(s[p - 1], kWordDelimiters);
                bool behind = after >= s.size() || memoInSet(s[after], kWordDelimiters);
                if (!before || !behind) {
                    // Goes on one character further, not past the whole match, so overlapping ones
                    // are not missed. Searching "concat cat" for the whole word "cat" rejects the
                    // match at index 3, as "n" precedes it, and returns column 8.
                    pos = p + 1;
                    continue;
                }
            }
            return TextPos{line, int(p) + 1};
        }
    }
    return std::nullopt;
}

void TfrSyntaxMemo::notFound() {
    selAnchor_ = selEnd_ = caret_;
    SetFoundText("Строка " + search_.Find + " не найдена");
}

bool TfrSyntaxMemo::FindText(bool ShowDialog) {
    if (ShowDialog) {
        // The dialog works on a copy, so a cancelled one leaves the previous search as it was for
        // the next F3.
        TSearchRequest r = search_;
        if (HasSelection()) r.Find = GetSelText();
        if (!ExecuteSearchDialog(false, r)) {
            changed(Change::State);
            return false;
        }
        search_ = std::move(r);
    } else if (search_.Find.empty()) {
        return false;
    }
    const bool fromBegin = ShowDialog && search_.Options.FromBegin;
    // The caret stands on the first character of the last match, so the search begins one column
    // further to avoid finding it again. FromBegin counts just for a search started from the
    // dialog; a repeated one goes on from the caret.
    auto m = findFrom(fromBegin ? TextPos{1, 1} : TextPos{caret_.Line, caret_.Column + 1});
    if (!m) {
        notFound();
        return false;
    }
    const int n = int(utf8Length(search_.Find));
    SetCaretPos(m->Column, m->Line);
    selAnchor_ = *m;
    // Set directly and not through SetSelection, which would move the caret to the end of the
    // match.
    selEnd_ = {m->Line, m->Column + n};
    return true;
}

bool TfrSyntaxMemo::ReplaceText(bool ShowDialog) {
    if (ShowDialog) {
        TSearchRequest r = search_;
        if (HasSelection()) r.Find = GetSelText();
        if (!ExecuteSearchDialog(true, r)) {
            changed(Change::State);
            return false;
        }
        search_ = std::move(r);
    } else if (search_.Find.empty() || search_.Replace.empty()) {
        return false;
    }
    auto m = findFrom(search_.Options.FromBegin ? TextPos{1, 1} : TextPos{caret_.Line, caret_.Column + 1});
    if (!m) {
        notFound();
        return false;
    }
    const int n = int(utf8Length(search_.Find));
    bool ask = ShowDialog;
    while (m) {
        SetSelection(*m, {m->Line, m->Column + n});
        // SetSelection left the caret at the match's end. It goes back to the start while the
        // selection stays, and InsertText then replaces the selected match.
        SetCaretPos(m->Column, m->Line);
        if (ask) {
            const int answer = AskReplace();
            if (answer != 1 && answer != 8) return true;
            if (answer == 1) {
                InsertText(search_.Replace);
                return true;
            }
            ask = false;
        }
        // InsertText does nothing in a read-only memo, so the caret would stay on this match and
        // the loop would find it again without end.
        if (readOnly()) return true;
        InsertText(search_.Replace);
        // The search goes on after the inserted text, so a replacement that
        // contains what is searched for is not found again.
        m = findFrom(caret_);
    }
    // The loop ends when no match is left, so the message also appears after successful
    // replacements; the result is true all the same.
    notFound();
    return true;
}

// --- keys --------------------------------------------------------------------

bool TfrSyntaxMemo::wantsKey(KeyCode key, ShiftState shift) const {
    // Escape is claimed just while the completion list is open, and Return otherwise only without
    // modifier keys.
    const ShiftState m = shift::keys(shift);
    if (completionShown_ && (key == vk::Escape || key == vk::Return || key == vk::Tab)) return true;
    if (key == vk::Return) return m == 0;
    if (key == vk::Tab) return !(m & shift::Ctrl);
    return key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down;
}

bool TfrSyntaxMemo::editsWithKey(KeyCode, ShiftState shift) const { return !(shift::keys(shift) & shift::Alt); }

void TfrSyntaxMemo::keyDown(KeyCode& key, ShiftState shift) {
    // Must come first: moveCaret uses it as the anchor of a new selection, and the handlers called
    // next may move the caret.
    prevCaret_ = caret_;
    if (OnKeyDown) OnKeyDown(this, key, shift);
    if (key != 0 && OnKeyDownChangeText && !readOnly()) {
        std::string text;
        if (OnKeyDownChangeText(this, key, text, shift)) InsertText(text);
    }
    // Each stage runs just while key is not 0, so a handler that clears it stops the later ones.
    // The completion list comes before the default keys because it takes Up, Down, Return and Tab
    // away from the text.
    if (key != 0 && completionShown_ && completionKey(key, shift)) key = 0;
    if (key != 0 && !NativeInputScope::active()) defaultKeyDown(key, shift);
}

void TfrSyntaxMemo::defaultKeyDown(KeyCode& key, ShiftState shift) {
    const ShiftState m = shift::keys(shift);
    if (m & shift::Alt) return;
    const bool ctrl = m & shift::Ctrl, sh = m & shift::Shift;
    const TextPos c = caret_;
    // Stays true for the keys acted on below. At the end it decides whether key is cleared; a
    // combination left unhandled keeps its value for the caller.
    bool handled = true;
    switch (key) {
    case vk::Left: moveCaret(ctrl ? previousWord() : TextPos{c.Line, std::max(1, c.Column - 1)}, sh); break;
    // The caret may go right past the line's end as far as maxColumn; the blanks for that room are
    // added when something is typed there.
    case vk::Right: moveCaret(ctrl ? nextWord() : TextPos{c.Line, std::min(maxColumn(c.Line), c.Column + 1)}, sh); break;
    case vk::Up:
        if (ctrl) changeCase(true);
        else moveCaret({std::max(1, c.Line - 1), c.Column}, sh);
        break;
    case vk::Down:
        if (ctrl) changeCase(false);
        else moveCaret({std::min(LineCount(), c.Line + 1), c.Column}, sh);
        break;
    case vk::Home: moveCaret(ctrl ? TextPos{1, 1} : TextPos{c.Line, 1}, sh); break;
    case vk::End: {
        const int line = ctrl ? LineCount() : c.Line;
        // End goes behind the last non-blank character, not behind trailing blanks.
        moveCaret({line, memoTrimmedLength(chars(line)) + 1}, sh);
        break;
    }
    case vk::Prior: pageUp(sh); break;
    case vk::Next: pageDown(sh); break;
    case vk::Return:
        if (m != 0) handled = false;
        else enterKey();
        break;
    case vk::Tab:
        if (ctrl) handled = false;
        else smartTab();
        break;
    case vk::Back:
        if (ctrl) handled = false;
        else backspace();
        break;
    case vk::Delete:
        if (sh && !ctrl) CutToClipboard();
        else if (!ctrl) deleteForward();
        else handled = false;
        break;
    case vk::Insert:
        if (ctrl && !sh) CopyToClipboard();
        else if (sh && !ctrl) PasteFromClipboard();
        else handled = false;
        break;
    case vk::F3:
        if (m == 0) FindText(false);
        else handled = false;
        break;
    default:
        handled = false;
        if (ctrl && key >= '0' && key <= '9') {
            handled = true;
            const int index = key - '0';
            // With Shift the digit sets or clears the bookmark at the caret; without it the caret
            // goes to the bookmark's line, if one is set.
            if (sh) {
                toggleBookmark(index);
            } else if (bookmarks_[size_t(index)] > 0) {
                moveCaret({bookmarks_[size_t(index)], 1}, false);
            }
        } else if (ctrl && !sh) {
            handled = true;
            switch (key) {
            case 'Y': deleteLine(); break;
            case 'C': CopyToClipboard(); break;
            case 'V': PasteFromClipboard(); break;
            case 'X': CutToClipboard(); break;
            case 'Z': Undo(); break;
            case 'F': FindText(true); break;
            case 'R': ReplaceText(true); break;
            case 'J':
                if (templates_.empty() || readOnly()) handled = false;
                else ExecuteTemplate();
                break;
            case vk::Space:
                if (completionItems_.empty()) handled = false;
                else ShowCompletion();
                break;
            case 'I': indentSelection(true); break;
            case 'U': indentSelection(false); break;
            default: handled = false;
            }
        }
    }
    if (handled) key = 0;
}

void TfrSyntaxMemo::defaultKeyPress(char32_t& ch) {
    // Enter, Tab and Backspace were handled as keys.
    if (ch >= 32 && ch != 127) {
        if (!readOnly()) typeChar(ch);
        // Cleared in a read-only memo too, so the character counts as handled although nothing is
        // typed.
        ch = 0;
    }
}

void TfrSyntaxMemo::defaultDblClick() { SelectWordAt(caret_); }

void TfrSyntaxMemo::defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) {
    // A right press opens the built-in menu just when no menu has been assigned. With an assigned
    // one the press goes on below and places the caret like a left press, but starts no drag.
    const bool own = button == MouseButton::Right && !popupMenu();
    if (button != MouseButton::Left && !(button == MouseButton::Right && popupMenu()) && !own) return;
    if (Form* f = form(); f && canFocus() && !focused()) f->setActiveControl(this);
    // The press that completes a double click leaves the word selected.
    if (shift & shift::Double) return;
    if (own) {
        // Cut, copy and paste act on the selection as it stands.
        const Point at = clientToScreen({x, y});
        ownMenu_->popup(at.x, at.y);
        return;
    }
    const TextPos at = PositionAt(x, y);
    SetCaretPos(at.Column, at.Line);
    ClearSelection();
    // Taken from the clamped caret, not from the mouse position, so the selection starts at a
    // position that exists in the memo.
    dragAnchor_ = caret_;
    mouseSelecting_ = button == MouseButton::Left;
}

void TfrSyntaxMemo::defaultMouseMove(ShiftState shift, int x, int y) {
    if (!mouseSelecting_) return;
    // The button may have been released without defaultMouseUp being called; the drag then ends
    // with the next move.
    if (!(shift & shift::LeftButton)) {
        mouseSelecting_ = false;
        return;
    }
    const TextPos at = PositionAt(x, y);
    SetCaretPos(at.Column, at.Line);
    selAnchor_ = dragAnchor_;
    selEnd_ = caret_;
}

void TfrSyntaxMemo::defaultMouseUp(MouseButton button, ShiftState, int, int) {
    if (button == MouseButton::Left) mouseSelecting_ = false;
}

bool TfrSyntaxMemo::defaultMouseWheel(ShiftState, int wheelDelta, int, int) {
    ScrollByWheel(wheelDelta);
    return true;
}

void TfrSyntaxMemo::doEnter() {
    Memo::doEnter();
    if (caretInStatus_) showCaretInStatus(true);
}

void TfrSyntaxMemo::doExit() {
    Memo::doExit();
    // Keys no longer reach the memo once the focus is gone, so the list could not be operated or
    // closed from the keyboard.
    completionShown_ = false;
    if (caretInStatus_) showCaretInStatus(false);
}

// ---------------------------------------------------------------- the debugger's editor

bool TfrSyntaxMemo::SpecialLineColors(int Line, Color& Text, Color& Back) const {
    // The handler is asked just about lines that exist; a row below the text gives false and
    // leaves both colors as they were.
    return OnSpecialLineColors && Line >= 1 && Line <= LineCount() && OnSpecialLineColors(Line, Text, Back);
}

namespace {

char32_t memoPartner(char32_t c) {
    switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    default: return 0;
    }
}

bool memoOpens(char32_t c) { return c == '(' || c == '[' || c == '{'; }

} // namespace

std::optional<std::pair<TextPos, TextPos>> TfrSyntaxMemo::MatchingBrackets() const {
    if (!bracketMatching_) return std::nullopt;
    auto codeAt = [&](TextPos p) -> char32_t {
        if (p.Line < 1 || p.Line > LineCount() || p.Column < 1) return 0;
        const std::u32string line = chars(p.Line);
        if (p.Column > int(line.size())) return 0;
        const std::string& map = map_.at(size_t(p.Line - 1));
        // Brackets inside strings and comments are text, not code.
        if (size_t(p.Column - 1) < map.size() && map[size_t(p.Column - 1)] != hl::Text) return 0;
        return line[size_t(p.Column - 1)];
    };
    TextPos at = caret_;
    char32_t c = codeAt(at);
    // The character at the caret is tried first, then the one on its left, so a caret just behind
    // a bracket finds its partner too.
    if (!memoPartner(c)) {
        at = {caret_.Line, caret_.Column - 1};
        c = codeAt(at);
    }
    const char32_t partner = memoPartner(c);
    if (!partner) return std::nullopt;
    const bool forward = memoOpens(c);
    // The scan begins on the bracket itself, which raises depth to 1. In "f(a(b))" from column 2
    // it goes 1, 2 at column 4, 1 at column 6 and 0 at column 7, the partner. Brackets of another
    // kind are ignored, and an unbalanced one gives no result.
    int depth = 0;
    for (int line = at.Line; forward ? line <= LineCount() : line >= 1; line += forward ? 1 : -1) {
        const std::u32string text = chars(line);
        int col = line == at.Line ? at.Column : (forward ? 1 : int(text.size()));
        for (; forward ? col <= int(text.size()) : col >= 1; col += forward ? 1 : -1) {
            const char32_t x = codeAt({line, col});
            if (x == c) ++depth;
            else if (x == partner && --depth == 0) return std::make_pair(at, TextPos{line, col});
        }
    }
    return std::nullopt;
}

bool TfrSyntaxMemo::ExecuteTemplate() {
    if (readOnly()) return false;
    const std::u32string line = chars(caret_.Line);
    // The walk back over the word starts at the line's end at the latest, so that it does not read
    // outside the line when the caret is further right.
    int start = std::min(caret_.Column, int(line.size()) + 1);
    while (start > 1 && memoIsWordChar(line[size_t(start - 2)])) --start;
    if (start >= caret_.Column) return false;
    std::string word;
    for (int col = start; col < caret_.Column && col <= int(line.size()); ++col) appendUtf8(word, line[size_t(col - 1)]);
    const auto found = std::find_if(templates_.begin(), templates_.end(), [&](const TCodeTemplate& t) {
        return qx::os::sameTextRus(t.Keyword, word);
    });
    if (found == templates_.end()) return false;
    // The body, its lines after the first indented to the word's column;
    // the caret mark taken out and remembered.
    const std::string indent(size_t(start - 1), ' ');
    std::string body;
    TextPos mark{0, 0};
    for (size_t i = 0; i < found->Lines.size(); ++i) {
        std::string piece = (i == 0 ? std::string() : indent) + found->Lines[i];
        if (mark.Line == 0) {
            if (const size_t bar = piece.find('|'); bar != std::string::npos) {
                // Counted in characters, as columns are, not in bytes. Later lines include their
                // indentation in piece and count from column 1, the first counts from the word:
                // "for | do" for a word at column 3 puts the caret at column 7.
                const int before = int(toCodePoints(std::string_view(piece).substr(0, bar)).size());
                mark = {caret_.Line + int(i), (i == 0 ? start : 1) + before};
                piece.erase(bar, 1);
            }
        }
        if (i > 0) body += "\n";
        body += piece;
    }
    // With the word selected, InsertText replaces it by the body in a single undo step.
    SetSelection({caret_.Line, start}, caret_);
    InsertText(body);
    if (mark.Line > 0) SetCaretPos(mark.Column, mark.Line);
    return true;
}

void TfrSyntaxMemo::SetCompletionList(std::vector<std::string> Items, std::vector<std::string> Inserts) {
    completionItems_ = std::move(Items);
    completionInserts_ = std::move(Inserts);
    // Keeps both lists the same length, since they are read by the same index. An empty insert
    // text means that the item itself is inserted.
    completionInserts_.resize(completionItems_.size());
    completionShown_ = false;
}

std::string TfrSyntaxMemo::completionWord() const {
    const std::u32string line = chars(caret_.Line);
    std::string word;
    for (int col = completionStart_.Column; col < caret_.Column && col <= int(line.size()); ++col)
        appendUtf8(word, line[size_t(col - 1)]);
    return word;
}

std::vector<int> TfrSyntaxMemo::CompletionMatches() const {
    const std::string word = qx::os::upperRus(completionWord());
    std::vector<int> out;
    for (size_t i = 0; i < completionItems_.size(); ++i) {
        const std::string& insert = completionInserts_[i].empty() ? completionItems_[i] : completionInserts_[i];
        // Compares what would be inserted, not what is listed, and without regard to case. An
        // empty word is a prefix of everything, so it lets all items through. The results are
        // indexes into completionItems_.
        if (qx::os::upperRus(insert).starts_with(word)) out.push_back(int(i));
    }
    return out;
}

void TfrSyntaxMemo::ShowCompletion() {
    if (completionItems_.empty()) return;
    const std::u32string line = chars(caret_.Line);
    // Goes back to the start of the word at the caret, so letters typed before the list was opened
    // already narrow it and are replaced on acceptance.
    int start = std::min(caret_.Column, int(line.size()) + 1);
    while (start > 1 && memoIsWordChar(line[size_t(start - 2)])) --start;
    completionStart_ = {caret_.Line, start};
    completionIndex_ = 0;
    completionShown_ = true;
    changed(Change::State);
}

void TfrSyntaxMemo::CloseCompletion() {
    if (!completionShown_) return;
    completionShown_ = false;
    changed(Change::State);
}

bool TfrSyntaxMemo::AcceptCompletion() {
    const std::vector<int> matches = CompletionMatches();
    if (!completionShown_ || matches.empty()) {
        CloseCompletion();
        return false;
    }
    // The index may be larger than the list by now, as typing narrows the matches without touching
    // it.
    const int item = matches[size_t(std::clamp(completionIndex_, 0, int(matches.size()) - 1))];
    const std::string& insert = completionInserts_[size_t(item)].empty() ? completionItems_[size_t(item)]
                                                                         : completionInserts_[size_t(item)];
    completionShown_ = false;
    // Selects what has been typed of the word, so the item replaces it and is not appended to it.
    SetSelection(completionStart_, caret_);
    InsertText(insert);
    return true;
}

bool TfrSyntaxMemo::completionKey(KeyCode key, ShiftState shift) {
    // Combinations with modifier keys go on to the editor, so Shift+Down still extends the
    // selection while the list is open.
    if (shift::keys(shift) != 0) return false;
    const int count = int(CompletionMatches().size());
    switch (key) {
    case vk::Up: completionIndex_ = std::max(0, completionIndex_ - 1); break;
    // The inner max keeps the upper limit from falling to -1 when nothing matches; clamp needs its
    // limits in order.
    case vk::Down: completionIndex_ = std::clamp(completionIndex_ + 1, 0, std::max(0, count - 1)); break;
    case vk::Prior: completionIndex_ = std::max(0, completionIndex_ - 8); break;
    case vk::Next: completionIndex_ = std::clamp(completionIndex_ + 8, 0, std::max(0, count - 1)); break;
    case vk::Return:
    case vk::Tab: AcceptCompletion(); break;
    case vk::Escape: CloseCompletion(); break;
    // Other keys act on the text as usual, and SetCaretPos closes the list if they take the caret
    // off the word's line or left of its start.
    default: return false;
    }
    changed(Change::State);
    return true;
}

} // namespace qx::ui
