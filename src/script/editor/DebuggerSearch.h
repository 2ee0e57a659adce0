#pragma once

// Search and replace in the script debugger's editors: the search settings
// the program keeps between searches, the dialogs that ask for them
// (Ctrl+F, Ctrl+R), Find Next (F3) and the search over the memo's lines
// (plain or regular expression, in UTF mode, letter case folded for
// Cyrillic too when case does not matter).

#include <string>

class TfrmDebugger;
namespace qx::ui {
class TfrSyntaxMemo;
}

// One set for the whole program; all off or empty at start.
struct TDebuggerSearchSettings {
    bool Backwards = false, CaseSensitive = false, FromCaret = false, SelectionOnly = false, WholeWords = false,
         RegularExpression = false;
    std::string SearchText, SearchHistory, ReplaceText, ReplaceHistory;
};
TDebuggerSearchSettings& DebuggerSearchSettings();

// What one search of a memo does.
struct TMemoSearchOptions {
    bool Replace = false, Backwards = false, MatchCase = false, EntireScope = true, SelectedOnly = false,
         WholeWord = false, RegularExpression = false;
};

// Searches the memo from the caret (or the whole text with EntireScope) in
// the range (the selection with SelectedOnly); the match found becomes the
// selection. With Replace every match in the range is replaced. Returns the
// number of matches (0: nothing found). Raises std::runtime_error for a
// regular expression that does not compile.
int SearchMemo(qx::ui::TfrSyntaxMemo& Memo, const std::string& Find, const std::string& Replace,
               const TMemoSearchOptions& Options);

// Ctrl+F and Ctrl+R of the debugger window.
void DebuggerFindDialog(TfrmDebugger& Window, bool Replace);
// F3: forwards from the caret, without replacing.
void DebuggerFindNext(TfrmDebugger& Window);
