#pragma once

// The code memo: the program's own editor of scripts, formulas and SQL
// texts, with syntax highlighting, smart indentation, undo, bookmarks and
// find and replace. Positions are (line, column) pairs counted from 1;
// columns count characters. The caret may stand right of a line's end:
// typing there pads the line with blanks first.
//
// The text is kept as the memo's one stored text (lines joined by "\n"),
// so code that knows it as a plain memo reads and writes it as before. A
// text set from outside (Text, Lines, setText) is taken as a new text: the
// caret goes to 1:1, the selection and the undo stack are cleared.
//
// The find and replace dialogs belong to the editors that embed the memo:
// they override ExecuteSearchDialog and AskReplace. Without them Ctrl+F and
// Ctrl+R find nothing, while F3 and the functions with ShowDialog false work.

#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/SyntaxHighlight.h"

#include <algorithm>
#include <array>
#include <compare>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

struct TextPos {
    int Line = 1, Column = 1;
    friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

// The options of a search, as the find and replace dialogs collect them.
struct TSearchOptions {
    bool MatchCase = false;   // "Учитывать регистр"
    bool WholeWord = false;   // "Целое слово"
    bool FromBegin = false;   // "С начала" (else "С текущей позиции")
};

struct TSearchRequest {
    std::string Find, Replace;
    TSearchOptions Options;
};

// The fixed-pitch face code is shown in when a memo has no font of its own
// ("DejaVu Sans Mono" until the screen names the desktop's fixed-pitch face).
const std::string& CodeFontName();
void SetCodeFontName(std::string Name);

// One character cell of the memo: the width of "W" and the height of "Wg"
// in the memo's font made bold. The screen places characters and reads
// clicks with the same cell, so a click lands on the character drawn there.
struct MemoCellMetrics {
    int Width = 8, Height = 16;
    friend bool operator==(const MemoCellMetrics&, const MemoCellMetrics&) = default;
};

// The character under a point of the memo's client area: the gutter is
// GutterWidth wide, Left and Top columns and lines are scrolled out. The
// result may lie right of a line's end or below the last line (the caller
// clamps it to the text).
TextPos MemoPositionAt(Point At, int LeftColumn, int TopLine, MemoCellMetrics Cell, int GutterWidth);

class TfrSyntaxMemo : public Memo {
public:
    explicit TfrSyntaxMemo(Component* owner = nullptr);
    ~TfrSyntaxMemo() override;
    std::string className() const override { return "TfrSyntaxMemo"; }
    QX_ANCESTRY(TfrSyntaxMemo, Memo)

    // The undo stack keeps at most this many snapshots.
    static constexpr int MaxUndo = 32;

    // The lines with their trailing blanks trimmed.
    std::vector<std::string> Lines() const;
    // A new text: caret to 1:1, no selection, empty undo stack.
    void SetLines(const std::vector<std::string>& Lines);
    std::vector<std::string> Text() const { return Lines(); }
    void SetText(const std::vector<std::string>& Lines) { SetLines(Lines); }
    void setText(std::string_view t) override;

    int LineCount() const { return int(starts_.size()); }
    // One line as it stands (trailing blanks kept).
    std::string Line(int Line) const;

    bool ReadOnly() const { return readOnly(); }
    void SetReadOnly(bool Value) { setReadOnly(Value); }

    TSyntaxType SyntaxType() const { return syntaxType_; }
    void SetSyntaxType(TSyntaxType Value);
    // Per line one attribute code (hl::) per character.
    const std::vector<std::string>& HighlightMap() const { return map_; }
    // Highlights the whole text again.
    void UpdateSyntax();

    bool ShowGutter() const { return showGutter_; }
    void SetShowGutter(bool Value) { showGutter_ = Value; changed(Change::State); }
    bool ShowFooter() const { return showFooter_; }
    void SetShowFooter(bool Value) { showFooter_ = Value; changed(Change::State); }
    int GutterWidth() const { return showGutter_ ? gutterWidth_ : 0; }
    // A gutter with room for line glyphs is wider than the bookmarks need.
    void SetGutterWidth(int Width) { gutterWidth_ = std::max(20, Width); changed(Change::State); }
    int FooterHeight() const { return showFooter_ ? 20 : 0; }

    // How the kinds of token are drawn (the memo's font gives name and size)
    // and the colours of selected characters.
    Font KeywordAttr() const { return attrFont(keywordAttr_); }
    Font StringAttr() const { return attrFont(stringAttr_); }
    Font TextAttr() const { return attrFont(textAttr_); }
    Font CommentAttr() const { return attrFont(commentAttr_); }
    void SetKeywordAttr(const Font& f) { setAttr(keywordAttr_, f); }
    void SetStringAttr(const Font& f) { setAttr(stringAttr_, f); }
    void SetTextAttr(const Font& f) { setAttr(textAttr_, f); }
    void SetCommentAttr(const Font& f) { setAttr(commentAttr_, f); }
    // The font of a highlight code (hl::).
    Font AttrFont(char Code) const;
    Color BlockColor() const { return blockColor_; }
    Color BlockFontColor() const { return blockFontColor_; }
    void SetBlockColor(Color c) { blockColor_ = c; changed(Change::State); }
    void SetBlockFontColor(Color c) { blockFontColor_ = c; changed(Change::State); }

    // Code is written in a fixed-pitch face: without a font of its own the
    // memo shows CodeFontName at 10 points.
    Font displayFont() const override;
    MemoCellMetrics CellMetrics() const;

    // Caret and selection.
    TextPos CaretPos() const { return caret_; }
    void SetCaretPos(int Column, int Line);
    bool HasSelection() const { return selAnchor_ != selEnd_; }
    TextPos SelAnchor() const { return selAnchor_; }
    TextPos SelEnd() const { return selEnd_; }
    // Selects from Anchor to End and puts the caret at End.
    void SetSelection(TextPos Anchor, TextPos End);
    void ClearSelection();
    // The selected text, lines joined by CR LF.
    std::string GetSelText() const;
    // Scroll offsets: lines and columns scrolled out at the top and the left.
    int TopLine() const { return top_; }
    int LeftColumn() const { return left_; }
    // Whole lines and columns that fit (at least 1); the columns leave out
    // the vertical scroll bar while the text is longer than the window.
    int WindowLines() const;
    int WindowColumns() const;
    // The width of the vertical scroll bar (the screen's style measures it).
    int ScrollBarWidth() const { return scrollBarWidth_; }
    void SetScrollBarWidth(int Width) { scrollBarWidth_ = std::max(0, Width); }
    // The scroll bar moved: the first line shown (at most the number of lines).
    void SetTopLine(int Offset);
    // The wheel: one line a notch (120), up for a positive delta.
    void ScrollByWheel(int WheelDelta);
    // The character under a point of the memo.
    TextPos PositionAt(int X, int Y) const;

    // Replaces the selection with Text, or inserts it at the caret; the
    // caret goes after it.
    void InsertText(std::string_view Text);
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool CanUndo() const { return !undo_.empty(); }
    int UndoDepth() const { return int(undo_.size()); }
    void Undo();

    // The message bar; an empty text removes it.
    void SetFoundText(std::string_view Text);
    const std::string& FoundText() const { return message_; }

    // Bookmark 0-9: its line, 0 when not set.
    int Bookmark(int Index) const { return bookmarks_.at(size_t(Index)); }

    // The word at or before the position becomes the selection (a double click).
    void SelectWordAt(TextPos Pos);

    // Find and replace with the last search's text and options (ShowDialog:
    // the dialog asks for them first). True when a match was found.
    bool FindText(bool ShowDialog);
    bool ReplaceText(bool ShowDialog);
    const TSearchRequest& LastSearch() const { return search_; }
    void SetLastSearch(TSearchRequest Request) { search_ = std::move(Request); }

    // Called on every key-down after OnKeyDown while the memo is editable:
    // True inserts Text at the caret.
    std::function<bool(Component* Sender, KeyCode& Key, std::string& Text, ShiftState Shift)> OnKeyDownChangeText;

    // The memo's own menu (Cut, Copy, Paste), shown by a right click when
    // no popup menu is assigned to it.
    PopupMenu* OwnMenu() const { return ownMenu_; }

    // ---- the debugger's editor: execution marks, bracket matching,
    // templates and completion. Each is off until its owner sets it up.

    // Colours of a whole line (text and background); False leaves the line
    // as highlighted.
    std::function<bool(int Line, Color& Text, Color& Back)> OnSpecialLineColors;
    bool SpecialLineColors(int Line, Color& Text, Color& Back) const;
    // The glyph drawn in the gutter beside a line (an index into the
    // screen's glyphs), -1 for none.
    std::function<int(int Line)> OnGutterGlyph;
    int GutterGlyph(int Line) const { return OnGutterGlyph ? OnGutterGlyph(Line) : -1; }
    // Asks the screen to draw the line and its gutter again.
    void RepaintLines() { changed(Change::State); }

    // The bracket at the caret (or else the one before it) and its partner
    // are drawn in BracketColor; brackets in strings and comments don't count.
    bool BracketMatching() const { return bracketMatching_; }
    void SetBracketMatching(bool Value) { bracketMatching_ = Value; changed(Change::State); }
    Color BracketColor() const { return bracketColor_; }
    void SetBracketColor(Color c) { bracketColor_ = c; changed(Change::State); }
    // The two brackets (the caret's first) when matching is on and both exist.
    std::optional<std::pair<TextPos, TextPos>> MatchingBrackets() const;

    // Templates: Ctrl+J replaces the word before the caret by the template
    // of that keyword (letter case ignored). Body lines after the first are
    // indented to the word's column; "|" marks where the caret goes.
    struct TCodeTemplate {
        std::string Keyword;
        std::vector<std::string> Lines;
    };
    void SetTemplates(std::vector<TCodeTemplate> List) { templates_ = std::move(List); }
    const std::vector<TCodeTemplate>& Templates() const { return templates_; }
    // True when a template was put in.
    bool ExecuteTemplate();

    // Completion: Ctrl+Space (and "." when CompletionAfterDot) lists the
    // items whose insert text starts with the word typed before the caret;
    // Up and Down choose, Enter or Tab puts the insert text in place of the
    // word, Esc closes, one of "()[]. " puts the chosen item in before it.
    void SetCompletionList(std::vector<std::string> Items, std::vector<std::string> Inserts);
    const std::vector<std::string>& CompletionItems() const { return completionItems_; }
    const std::vector<std::string>& CompletionInserts() const { return completionInserts_; }
    bool CompletionAfterDot() const { return completionAfterDot_; }
    void SetCompletionAfterDot(bool Value) { completionAfterDot_ = Value; }
    bool CompletionShown() const { return completionShown_; }
    // The indexes of the items that match the typed word, in list order.
    std::vector<int> CompletionMatches() const;
    // The chosen one among the matches.
    int CompletionIndex() const { return completionIndex_; }
    void ShowCompletion();
    void CloseCompletion();
    bool AcceptCompletion();

    // False keeps the caret out of the form's status bar (a window that
    // shows it in a format of its own).
    void SetCaretInStatus(bool Value) { caretInStatus_ = Value; }

    bool wantsKey(KeyCode key, ShiftState shift) const override;
    bool editsWithKey(KeyCode key, ShiftState shift) const override;
    void keyDown(KeyCode& key, ShiftState shift) override;
    void typeChar(char32_t ch) override;
    void insertText(std::string_view text) override;
    bool acceptUserText(std::string_view text) override;
    void backspace() override;
    void deleteForward() override;
    // The plain memo's selection calls (character positions from 0) move
    // this memo's caret and selection; find starts from this memo's caret.
    void setSelection(int start, int length) override;
    void select(int anchor, int caret) override;
    bool find(std::string_view what, bool matchCase = false, bool forward = true) override;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultKeyPress(char32_t& ch) override;
    void defaultDblClick() override;
    void defaultMouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    void defaultMouseMove(ShiftState shift, int x, int y) override;
    void defaultMouseUp(MouseButton button, ShiftState shift, int x, int y) override;
    bool defaultMouseWheel(ShiftState shift, int wheelDelta, int x, int y) override;
    void doEnter() override;
    void doExit() override;
    void change() override;

    // The find (Replace false) or replace dialog, showing Request and
    // filling it in; False unless the person confirmed it.
    virtual bool ExecuteSearchDialog(bool Replace, TSearchRequest& Request);
    // "Заменить": 1 this one, 8 all, anything else none.
    virtual int AskReplace();

private:
    // The characters of a line.
    std::u32string chars(int line) const;
    std::string_view lineView(int line) const;
    int lineLength(int line) const;
    // Replaces [from, to) by text ("\n" between lines); a start right of its
    // line's end pads the line first. Snapshot makes the change an undo
    // step. Returns the position after the inserted text.
    TextPos replaceRange(TextPos from, TextPos to, std::string_view text, bool snapshot);
    void rebuildLines();
    void relex(int first, int lastChanged);
    void newText();
    void moveCaret(TextPos to, bool extend);
    TextPos selFrom() const { return std::min(selAnchor_, selEnd_); }
    TextPos selTo() const { return std::max(selAnchor_, selEnd_); }
    int maxColumn(int line) const;
    // A character position of the text and the line and column it falls on.
    TextPos posOfChar(int pos) const;
    int charOfPos(TextPos pos) const;
    // The selection the plain memo holds becomes this memo's.
    void takePlainSelection();

    void enterKey();
    void smartTab();
    void deleteLine();
    void indentSelection(bool indent);
    void changeCase(bool upper);
    void toggleBookmark(int index);
    TextPos previousWord() const;
    TextPos nextWord() const;
    void pageUp(bool extend);
    void pageDown(bool extend);
    std::optional<TextPos> findFrom(TextPos from) const;
    void notFound();
    // The caret in the first panel of the form's status bar while focused.
    void showCaretInStatus(bool focused);
    Font attrFont(const Font& attr) const;
    void setAttr(Font& attr, const Font& f);

    std::string store_;             // the text, as Control::text()
    std::vector<size_t> starts_;    // byte offset of each line
    std::vector<std::string> map_;  // highlight map
    std::vector<LexState> states_;  // the state each line starts in, and one past the last
    TSyntaxType syntaxType_ = stPascal;
    TextPos caret_, prevCaret_, selAnchor_, selEnd_;
    int top_ = 0, left_ = 0;
    int scrollBarWidth_ = 16;
    bool showGutter_ = true, showFooter_ = false;
    // Undoing puts text back in place of [from, to) and the caret where it was.
    struct Snapshot {
        TextPos caret, from, to;
        std::string text;
    };
    std::deque<Snapshot> undo_;
    std::array<int, 10> bookmarks_{};
    std::string message_;
    TSearchRequest search_;
    Font keywordAttr_, stringAttr_, textAttr_, commentAttr_;
    Color blockColor_ = color::Highlight, blockFontColor_ = color::HighlightText;
    // A left button held down on the text: moves extend the selection from dragAnchor_.
    bool mouseSelecting_ = false;
    TextPos dragAnchor_;
    PopupMenu* ownMenu_ = nullptr;
    // The caret text the status panel shows now, and what it said before.
    std::optional<std::string> statusShown_;
    std::string statusSaved_;
    int gutterWidth_ = 20;
    bool bracketMatching_ = false;
    Color bracketColor_ = color::Red;
    std::vector<TCodeTemplate> templates_;
    std::vector<std::string> completionItems_, completionInserts_;
    bool completionAfterDot_ = false, completionShown_ = false;
    int completionIndex_ = 0;
    TextPos completionStart_;
    bool caretInStatus_ = true;
    // The word that completion filters by, from its start to the caret.
    std::string completionWord() const;
    // The keys of an open completion list; True when one was used.
    bool completionKey(KeyCode key, ShiftState shift);
};

// The class placed on forms.
class TSyntaxMemo : public TfrSyntaxMemo {
public:
    explicit TSyntaxMemo(Component* owner = nullptr) : TfrSyntaxMemo(owner) {}
    std::string className() const override { return "TSyntaxMemo"; }
    QX_ANCESTRY(TSyntaxMemo, TfrSyntaxMemo)
};

} // namespace qx::ui
