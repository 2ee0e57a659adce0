/*
 * Finds and replaces text in the debugger's memo, one line at a time, with the settings of one
 * program-wide record. The dialog function fills that record and runs searchWithSettings; Find
 * Next runs the same function with the record as it stands. searchWithSettings turns the record
 * into options, calls SearchMemo and reports a failure in the window's status. SearchMemo asks
 * Pattern for the matches of each line in the range, keeps those on the right side of the start,
 * then selects one or replaces them all. Matching works on UTF-8 bytes, the memo's positions on
 * lines and columns from 1.
 */
#include "script/editor/DebuggerSearch.h"

#include "platform/os/Pattern.h"
#include "platform/os/Utf8.h"
#include "platform/ui/Application.h"
#include "platform/ui/SyntaxMemo.h"
#include "script/editor/dlgReplaceText.h"
#include "script/editor/uFrmDebugger.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace qx::ui;

TDebuggerSearchSettings& DebuggerSearchSettings() {
    static TDebuggerSearchSettings settings;
    return settings;
}

namespace {

struct Match {
    TextPos From, To;
};

// Letters (of any alphabet), digits and the underscore make up a word.
bool isWordChar(char32_t c) {
    // The 0 that charBefore and charAt return at the ends of a line is no word character, so a
    // line's ends count as word borders.
    return c == U'_' || (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           c >= 0xC0;
}

// Turns a byte offset into a column by counting characters: a byte of the form 10xxxxxx continues
// a character and adds nothing. In "Да=1" the offset 4 gives column 3.
int columnOf(std::string_view line, size_t byte) {
    int n = 1;
    for (size_t i = 0; i < byte && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++n;
    return n;
}

char32_t charBefore(std::string_view line, size_t byte) {
    if (byte == 0) return 0;
    // Steps back over continuation bytes to the first byte of the character that ends just before
    // the offset.
    size_t i = byte - 1;
    while (i > 0 && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) --i;
    char32_t cp = 0;
    size_t len = 0;
    return qx::os::decodeUtf8(line, i, cp, len) ? cp : 0;
}

char32_t charAt(std::string_view line, size_t byte) {
    char32_t cp = 0;
    size_t len = 0;
    return byte < line.size() && qx::os::decodeUtf8(line, byte, cp, len) ? cp : 0;
}

class Pattern {
public:
    // UTF mode folds the case of every alphabet; a literal text takes no
    // other option, a regular expression's \w and \b know letters beyond
    // Latin through the Unicode properties.
    Pattern(const std::string& Find, const TMemoSearchOptions& o)
        : pattern_(Find, {.IgnoreCase = !o.MatchCase, .Literal = !o.RegularExpression,
                          .UnicodeClasses = o.RegularExpression}) {}
    // The matches of one line, left to right (an empty match is skipped).
    // A line the expression cannot be searched within its bound has none.
    std::vector<Match> matches(int LineNo, std::string_view line, bool wholeWord) const {
        std::vector<Match> out;
        size_t at = 0;
        // The offset may equal the line's length, so that an expression can still match the empty
        // end; the step for empty matches then moves past it and ends the loop.
        while (at <= line.size()) {
            std::optional<std::pair<size_t, size_t>> m;
            try {
                m = pattern_.Find(line, at);
            } catch (const qx::os::PatternError&) {
                // Matches found earlier in the line are kept; only the rest of the line is given
                // up.
                break;
            }
            if (!m) break;
            const auto [from, to] = *m;
            if (to == from) {
                // An empty match would be found again at the same offset for ever, so the search
                // moves on by one whole character. After an empty match at 0 in "Да" it continues
                // at 2, not in the middle of a letter.
                at = to + 1;
                while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) ++at;
                continue;
            }
            // A whole word has no word character on either side: "cat" is taken in "(cat)" but not
            // in "cat_1".
            if (!wholeWord || (!isWordChar(charBefore(line, from)) && !isWordChar(charAt(line, to))))
                out.push_back({{LineNo, columnOf(line, from)}, {LineNo, columnOf(line, to)}});
            at = to;
        }
        return out;
    }

private:
    qx::os::Pattern pattern_;
};

TextPos endOfText(const TfrSyntaxMemo& Memo) {
    const int last = Memo.LineCount();
    const std::string line = Memo.Line(last);
    return {last, columnOf(line, line.size())};
}

} // namespace

int SearchMemo(TfrSyntaxMemo& Memo, const std::string& Find, const std::string& Replace,
               const TMemoSearchOptions& Options) {
    if (Find.empty()) return 0;
    const Pattern pattern(Find, Options);
    const TextPos selFrom = std::min(Memo.SelAnchor(), Memo.SelEnd()), selTo = std::max(Memo.SelAnchor(), Memo.SelEnd());
    // SelectedOnly without a selection falls back to the whole text.
    const bool inSelection = Options.SelectedOnly && Memo.HasSelection();
    const TextPos rangeFrom = inSelection ? selFrom : TextPos{1, 1};
    const TextPos rangeTo = inSelection ? selTo : endOfText(Memo);
    // Forwards from the end of the selection, backwards from its start.
    const TextPos caretFrom = Memo.HasSelection() ? selFrom : Memo.CaretPos();
    const TextPos caretTo = Memo.HasSelection() ? selTo : Memo.CaretPos();
    // With EntireScope the search starts at the edge of the range it moves away from; otherwise at
    // the caret, or at the edge of the selection that lies ahead.
    TextPos start = Options.EntireScope ? (Options.Backwards ? rangeTo : rangeFrom)
                                        : (Options.Backwards ? caretFrom : caretTo);
    start = std::clamp(start, rangeFrom, rangeTo);

    std::vector<Match> found;
    for (int line = rangeFrom.Line; line <= rangeTo.Line; ++line)
        for (const Match& m : pattern.matches(line, Memo.Line(line), Options.WholeWord)) {
            // Whole lines are matched, so a match that crosses the edge of the selection has to be
            // dropped here. The next test leaves out what lies behind the start, which also keeps
            // a match already selected from being found again.
            if (m.From < rangeFrom || m.To > rangeTo) continue;
            if (Options.Backwards ? m.To <= start : m.From >= start) found.push_back(m);
        }
    if (found.empty()) return 0;
    // The list is in text order, so the match nearest to the start is the last one backwards and
    // the first one forwards.
    if (!Options.Replace) {
        const Match& m = Options.Backwards ? found.back() : found.front();
        if (Options.Backwards) Memo.SetSelection(m.To, m.From);
        else Memo.SetSelection(m.From, m.To);
        return 1;
    }
    // A read-only memo stays unchanged, but the count is still returned, so the caller does not
    // report that nothing was found.
    if (Memo.ReadOnly()) return int(found.size());
    // From the last match back, so the places of the earlier ones stay.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        Memo.SetSelection(it->From, it->To);
        // The replacement goes in as it stands, for a regular expression too.
        Memo.InsertText(Replace);
    }
    return int(found.size());
}

namespace {

void searchWithSettings(TfrmDebugger& Window, bool Replace, bool Backwards) {
    Window.SetStatus("");
    TfrSyntaxMemo* memo = Window.CurrentEditor();
    if (!memo) return;
    const TDebuggerSearchSettings& s = DebuggerSearchSettings();
    TMemoSearchOptions o;
    o.Replace = Replace;
    o.Backwards = Backwards;
    o.MatchCase = s.CaseSensitive;
    // Taken from the window's flag, not from FromCaret in the settings: the dialog function copies
    // the setting there for its own search and then turns the flag on for the next ones.
    o.EntireScope = !Window.SearchFromCaret;
    o.SelectedOnly = s.SelectionOnly;
    o.WholeWord = s.WholeWords;
    o.RegularExpression = s.RegularExpression;
    int found = 0;
    try {
        found = SearchMemo(*memo, s.SearchText, s.ReplaceText, o);
    } catch (const std::runtime_error& e) {
        // A regular expression that does not compile: why, in the message panel.
        Window.SetStatus(e.what());
        return;
    }
    if (found) return;
    if (Presenter* p = app().presenter()) p->bell();
    Window.SetStatus("Текст не найден");
    // A failed search leaves a bare caret: at the end of the old selection forwards, at its start
    // backwards.
    const TextPos from = std::min(memo->SelAnchor(), memo->SelEnd()), to = std::max(memo->SelAnchor(), memo->SelEnd());
    const TextPos at = Backwards ? from : to;
    memo->SetSelection(at, at);
}

} // namespace

void DebuggerFindDialog(TfrmDebugger& Window, bool Replace) {
    Window.SetStatus("");
    std::unique_ptr<TTextSearchDialog> dialog;
    if (Replace) {
        dialog = std::make_unique<TTextReplaceDialog>(&Window);
        dialog->setCaption("Найти и заменить текст");
    } else {
        dialog = std::make_unique<TTextSearchDialog>(&Window);
        dialog->setCaption("Найти текст");
    }
    dialog->created();
    TDebuggerSearchSettings& s = DebuggerSearchSettings();
    // Null for the plain find dialog; further down this pointer also decides whether the search
    // replaces.
    auto* replace = dynamic_cast<TTextReplaceDialog*>(dialog.get());
    dialog->SetSearchBackwards(s.Backwards);
    dialog->SetSearchCaseSensitive(s.CaseSensitive);
    dialog->SetSearchFromCursor(s.FromCaret);
    dialog->SetSearchInSelectionOnly(s.SelectionOnly);
    dialog->SetSearchText(s.SearchText);
    dialog->SetSearchTextHistory(s.SearchHistory);
    if (replace) {
        replace->SetReplaceText(s.ReplaceText);
        replace->SetReplaceTextHistory(s.ReplaceHistory);
    }
    dialog->SetSearchWholeWords(s.WholeWords);
    // Nothing has been written to the settings yet, so a cancelled dialog leaves them as they
    // were.
    if (dialog->showModal() != mr::Ok) return;

    s.Backwards = dialog->SearchBackwards();
    s.CaseSensitive = dialog->SearchCaseSensitive();
    s.FromCaret = dialog->SearchFromCursor();
    s.SelectionOnly = dialog->SearchInSelectionOnly();
    s.WholeWords = dialog->SearchWholeWords();
    s.RegularExpression = dialog->SearchRegularExpression();
    s.SearchText = dialog->SearchText();
    s.SearchHistory = dialog->SearchTextHistory();
    if (replace) {
        s.ReplaceText = replace->ReplaceText();
        s.ReplaceHistory = replace->ReplaceTextHistory();
    }
    Window.SearchFromCaret = s.FromCaret;
    // With an empty search text the settings are stored but no search starts.
    if (!s.SearchText.empty()) {
        searchWithSettings(Window, replace != nullptr, s.Backwards);
        // Find Next goes on from where this search stopped.
        Window.SearchFromCaret = true;
    }
}

void DebuggerFindNext(TfrmDebugger& Window) {
    if (DebuggerSearchSettings().SearchText.empty()) return;
    searchWithSettings(Window, false, false);
}
