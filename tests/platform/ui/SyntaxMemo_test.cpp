/*
 * Checks the code memo's editing, caret, undo, bookmarks, search, highlighting and mouse handling
 * by sending keys and mouse events through a form, or by calling the memo directly. Many checks
 * are tables: a loop sets the text and caret, plays the strokes and compares the outcome.
 * Positions are compared as "line:column", both counted from 1, and lists as strings joined by
 * "|". The highlighting tables use memos or lines without a form. The last tests cover work with
 * other controls: scroll bar, tree, status bar and menu.
 */
#include "platform/ui/SyntaxMemo.h"

#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/TreeView.h"

#include "UiTestSupport.h"

#include <functional>
#include <string>
#include <vector>

using namespace qx::ui;
using qx::ui::test::UiTest;

namespace {

// One stroke: a key with its modifiers, or a text typed character by character.
struct Stroke {
    // press() looks at the text first: when it is not empty, key and shift are ignored.
    KeyCode key = 0;
    ShiftState shift = 0;
    std::string text;
};
Stroke K(KeyCode key, ShiftState shift = shift::None) { return {key, shift, {}}; }
Stroke T(std::string text) { return {0, 0, std::move(text)}; }
constexpr ShiftState Ctrl = shift::Ctrl, Shift = shift::Shift, CtrlShift = shift::Ctrl | shift::Shift;

// Line first, then column. SetCaretPos() takes them the other way round, column first, so
// SetCaretPos(1501, 1) is "1:1501" here.
std::string pos(TextPos p) { return std::to_string(p.Line) + ":" + std::to_string(p.Column); }

// The bar stands between lines, so an empty line shows as two bars side by side.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "|" : "") + lines[i];
    return s;
}

// The memo fills the form and has the focus, so strokes sent to the form reach it and clicks at
// form coordinates are also memo coordinates.
struct SyntaxMemoKeys : UiTest {
    Form* form = nullptr;
    TfrSyntaxMemo* memo = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        form = app().createForm<Form>("frmCode");
        form->setBounds(0, 0, 400, 300);
        memo = form->add<TfrSyntaxMemo>("memo");
        memo->setBounds(0, 0, 400, 300);
        form->show();
        memo->setFocus();
    }
    void press(const std::vector<Stroke>& strokes) {
        for (const Stroke& s : strokes) {
            if (!s.text.empty()) form->typeText(s.text);
            else form->pressKey(s.key, s.shift);
        }
    }
};

// (text, caret, keys) -> (text, caret, selected text)
struct EditCase {
    const char* name;
    std::string text;
    // Line, then column. The column may lie right of the line's end, which several cases rely on.
    TextPos caret;
    std::vector<Stroke> keys;
    std::string wantText;
    std::string wantCaret;
    // Left out, it demands that nothing is selected after the keys.
    std::string wantSel = "";
};

TEST_F(SyntaxMemoKeys, EditingKeysFollowTheTable) {
    // Smart tab, traced: above the empty line stands "if a then", whose next words start at
    // columns 4 and 6, so two tabs insert five blanks and end at 2:6. Backspace, traced: from an
    // indentation of 4 it goes to the 2 of the line above, then to the 0 of "begin". Ctrl+U with
    // indentations 4 and 3 takes the smaller, 3, but no more than 2, leaving 2 and 1. Selected
    // text has "\r\n" between lines where text() has "\n".
    const std::vector<EditCase> cases = {
        {"Enter indents as the line above", "  begin", {1, 8}, {K(vk::Return)}, "  begin\n  ", "2:3"},
        {"Enter on a blank part indents to the old caret", "    x", {1, 3}, {K(vk::Return)}, "  \n    x", "2:3"},
        {"Enter keeps the rest of the line", "ab cd", {1, 3}, {K(vk::Return)}, "ab\n cd", "2:1"},
        {"Smart tab goes to the next word above", "if a then\n", {2, 1}, {K(vk::Tab), K(vk::Tab)}, "if a then\n     ",
         "2:6"},
        {"Smart tab without a line above inserts nothing", "x", {1, 1}, {K(vk::Tab)}, "x", "1:1"},
        {"Backspace unindents to the lines above", "begin\n  x := 1;\n    y", {3, 5},
         {K(vk::Back), K(vk::Back)}, "begin\n  x := 1;\ny", "3:1"},
        {"Backspace with no less indented line goes to column 1", "  a\n  b", {2, 3}, {K(vk::Back)}, "  a\nb",
         "2:1"},
        {"Backspace at column 1 joins the trimmed line above", "ab   \ncd", {2, 1}, {K(vk::Back)}, "abcd", "1:3"},
        {"Backspace on the first line takes one blank", "   x", {1, 4}, {K(vk::Back)}, "  x", "1:3"},
        {"Backspace deletes the character before", "abc", {1, 3}, {K(vk::Back)}, "ac", "1:2"},
        {"Backspace right of an empty first line only moves", "", {1, 3}, {K(vk::Back)}, "", "1:2"},
        {"Backspace on a blank line right of its end", "ab\n  x\n", {3, 5}, {K(vk::Back)}, "ab\n  x\n", "3:3"},
        {"Delete right of the end pads and joins", "ab\ncd", {1, 5}, {K(vk::Delete)}, "ab  cd", "1:5"},
        {"Delete deletes the character at the caret", "abc", {1, 2}, {K(vk::Delete)}, "ac", "1:2"},
        {"Typing right of the end pads the line", "ab", {1, 1}, {K(vk::End), K(vk::Right), K(vk::Right), T("x")},
         "ab  x", "1:6"},
        {"Typing replaces the selection", "hello world", {1, 1}, {K(vk::Right, CtrlShift), T("bye ")},
         "bye world", "1:5"},
        {"Ctrl+Y on the only line empties it", "hello", {1, 4}, {K('Y', Ctrl)}, "", "1:1"},
        {"Ctrl+Y deletes a line that is not the last", "a\nb\nc", {2, 1}, {K('Y', Ctrl)}, "a\nc", "2:1"},
        {"Ctrl+Y on the last line empties it", "a\nb", {2, 2}, {K('Y', Ctrl)}, "a\n", "2:1"},
        {"Ctrl+I leaves out a last line selected at column 1", "a\nb\nc", {1, 1},
         {K(vk::Down, Shift), K(vk::Down, Shift), K('I', Ctrl)}, "  a\n  b\nc", "3:1", "  a\r\n  b\r\n"},
        {"Ctrl+U takes the smallest indentation", "    a\n   b\n\nc", {1, 2},
         {K(vk::Down, Shift), K(vk::Down, Shift), K('U', Ctrl)}, "  a\n b\n\nc", "3:1", "  a\r\n b\r\n"},
        {"Ctrl+U takes at most two blanks", "     a\n     b", {1, 1}, {K(vk::End, CtrlShift), K('U', Ctrl)},
         "   a\n   b", "2:5", "   a\r\n   b"},
        {"Ctrl+Up upper-cases the selection, Cyrillic too", "ёлка x", {1, 1},
         {K(vk::End, Shift), K(vk::Up, Ctrl)}, "ЁЛКА X", "1:7"},
        {"Ctrl+Down lower-cases the selection", "ЁЛКА X", {1, 1}, {K(vk::End, Shift), K(vk::Down, Ctrl)},
         "ёлка x", "1:7"},
        {"Case keys need a selection", "abc", {1, 1}, {K(vk::Up, Ctrl)}, "abc", "1:1"},
        {"Ctrl+X and Ctrl+V move text", "one two", {1, 1},
         {K(vk::Right, CtrlShift), K('X', Ctrl), K(vk::End), T(" "), K('V', Ctrl)}, "two one ", "1:9"},
        {"Shift+Delete cuts and Shift+Insert pastes", "ab\ncd", {1, 1},
         {K(vk::Right, Shift), K(vk::Delete, Shift), K(vk::Down), K(vk::Insert, Shift)}, "b\nacd", "2:2"},
        {"Ctrl+Home and Ctrl+End", "a\n  b  ", {1, 1}, {K(vk::End, Ctrl)}, "a\n  b  ", "2:4"},
        {"Shift with arrows selects across lines", "abc\ndef", {1, 2}, {K(vk::Down, Shift), K(vk::Right, Shift)},
         "abc\ndef", "2:3", "bc\r\nde"},
        {"An arrow without Shift drops the selection", "abc", {1, 1}, {K(vk::Right, Shift), K(vk::Right)}, "abc",
         "1:3"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        memo->setText(c.text);
        // The caret is placed after the text, because new text puts it back to 1:1.
        memo->SetCaretPos(c.caret.Column, c.caret.Line);
        press(c.keys);
        EXPECT_EQ(memo->text(), c.wantText);
        EXPECT_EQ(pos(memo->CaretPos()), c.wantCaret);
        EXPECT_EQ(memo->GetSelText(), c.wantSel);
    }
}

TEST_F(SyntaxMemoKeys, WordMovesStopAtSeparators) {
    memo->setText("foo.bar baz\n\n  next");
    std::vector<std::string> stops;
    for (int i = 0; i < 4; ++i) {
        press({K(vk::Right, Ctrl)});
        stops.push_back(pos(memo->CaretPos()));
    }
    EXPECT_EQ(joined(stops), "1:5|1:9|3:3|3:7");
    stops.clear();
    for (int i = 0; i < 4; ++i) {
        press({K(vk::Left, Ctrl)});
        stops.push_back(pos(memo->CaretPos()));
    }
    // Going left is not the mirror image: column 1 of the indented line and the empty line are
    // stops of their own.
    EXPECT_EQ(joined(stops), "3:3|3:1|2:1|1:9");
}

TEST_F(SyntaxMemoKeys, DoubleClickSelectsTheWord) {
    memo->setText("x := (value_1);");
    // Column 10 is inside "value_1", which takes columns 7 to 13. The underscore and the digit
    // belong to the word, and the caret ends right after it.
    memo->SelectWordAt({1, 10});
    EXPECT_EQ(memo->GetSelText(), "value_1");
    EXPECT_EQ(pos(memo->CaretPos()), "1:14");
    // On a separator the word before it is taken.
    memo->SelectWordAt({1, 15});
    // Column 15 is the semicolon. The bracket at column 14 is a separator too and is passed over
    // to reach the word.
    EXPECT_EQ(memo->GetSelText(), "value_1");
}

TEST_F(SyntaxMemoKeys, EnterKeepsALineLongerThanAThousandColumns) {
    memo->setText(std::string(2000, 'x'));
    // The caret before character 1501 splits the 2000 characters into 1500 and 500; neither part
    // may be cut.
    memo->SetCaretPos(1501, 1);
    press({K(vk::Return)});
    ASSERT_EQ(memo->LineCount(), 2);
    EXPECT_EQ(memo->Line(1), std::string(1500, 'x'));
    EXPECT_EQ(memo->Line(2), std::string(500, 'x'));
    press({K(vk::End)});
    EXPECT_EQ(pos(memo->CaretPos()), "2:501");
}

TEST_F(SyntaxMemoKeys, UndoKeepsThirtyTwoSnapshots) {
    std::string typed;
    for (int i = 0; i < 33; ++i) typed += char('a' + i % 26);
    press({T(typed)});
    // A snapshot is taken before a typed character goes in. The 33 characters would need 33, so
    // the oldest, of the empty text, is dropped.
    EXPECT_EQ(memo->UndoDepth(), 32);
    // The first 32 undos lead back to "a"; the last one has nothing left to restore and changes
    // nothing.
    for (int i = 0; i < 33; ++i) press({K('Z', Ctrl)});
    // The snapshot before the first key was dropped.
    EXPECT_EQ(memo->text(), "a");
    EXPECT_EQ(pos(memo->CaretPos()), "1:2");
    EXPECT_FALSE(memo->CanUndo());
}

TEST_F(SyntaxMemoKeys, UndoAfterEnterTakesBackTheIndentation) {
    memo->setText("  x");
    // Enter on an indented line makes two undo steps, the line break and the indentation, so a
    // single Ctrl+Z leaves the new line empty with the caret in column 1.
    press({K(vk::End), K(vk::Return), K('Z', Ctrl)});
    EXPECT_EQ(memo->text(), "  x\n");
    EXPECT_EQ(pos(memo->CaretPos()), "2:1");
}

TEST_F(SyntaxMemoKeys, TextSetFromOutsideStartsAfresh) {
    press({T("abc"), K(vk::Return), T("de")});
    // The caret, an undo step and a selection are all set up first; without them the checks after
    // SetLines() would hold even if it reset nothing.
    memo->SetSelection({1, 1}, {1, 2});
    ASSERT_TRUE(memo->CanUndo());
    memo->SetLines({"first  ", "second"});
    EXPECT_EQ(pos(memo->CaretPos()), "1:1");
    EXPECT_FALSE(memo->CanUndo());
    EXPECT_FALSE(memo->HasSelection());
    // The lines are read without their trailing blanks.
    EXPECT_EQ(joined(memo->Lines()), "first|second");
    // The plain memo's own way of setting lines is a new text as well.
    press({K(vk::Down), T("x")});
    // The call goes through the base type, as from code that knows just a Memo. It has to reset
    // caret and undo like SetLines().
    static_cast<Memo*>(memo)->setLines({"a", "b"});
    EXPECT_EQ(pos(memo->CaretPos()), "1:1");
    EXPECT_FALSE(memo->CanUndo());
    EXPECT_EQ(memo->Line(2), "b");
    // An empty text still counts as one line.
    memo->setText("");
    EXPECT_EQ(memo->LineCount(), 1);
}

TEST_F(SyntaxMemoKeys, BookmarksToggleJumpAndFollowTheirLines) {
    memo->setText("a\nb\nc\nd");
    memo->SetCaretPos(1, 3);
    // Ctrl+Shift+digit sets or clears a bookmark and Ctrl+digit jumps to it. Bookmark() gives its
    // line from 1, or 0 when it is not set.
    press({K('3', CtrlShift)});
    EXPECT_EQ(memo->Bookmark(3), 3);
    press({K('5', CtrlShift)});
    EXPECT_EQ(memo->Bookmark(5), 0) << "the line already has bookmark 3";
    press({K(vk::Home, Ctrl), K(vk::Return)});
    EXPECT_EQ(memo->Bookmark(3), 4);
    press({K('3', Ctrl)});
    EXPECT_EQ(pos(memo->CaretPos()), "4:1");
    press({K('3', CtrlShift)});
    EXPECT_EQ(memo->Bookmark(3), 0);
    press({K(vk::Up), K('3', CtrlShift), K(vk::Down), K('3', CtrlShift)});
    EXPECT_EQ(memo->Bookmark(3), 4) << "setting it on another line leaves the old one";
}

TEST_F(SyntaxMemoKeys, ReadOnlyMemoMovesAndCopiesButDoesNotEdit) {
    memo->setText("abc");
    memo->SetReadOnly(true);
    // The first four strokes would edit and must do nothing, not even move the caret: the
    // selection then starts at column 1 and copies "a".
    press({T("x"), K(vk::Return), K(vk::Delete), K('Y', Ctrl), K(vk::Right, Shift), K('C', Ctrl)});
    EXPECT_EQ(memo->text(), "abc");
    EXPECT_EQ(app().clipboardText(), "a");
    EXPECT_EQ(pos(memo->CaretPos()), "1:2");
}

TEST_F(SyntaxMemoKeys, KeyDownHookInsertsItsText) {
    memo->setText("x :=");
    // The hook returns true to have its text inserted at the caret, and sets the key to 0 to mark
    // it as used up. It takes the key by reference for that.
    memo->OnKeyDownChangeText = [](Component*, KeyCode& key, std::string& text, ShiftState shift) {
        if (key != vk::F2 || shift::keys(shift) != shift::Ctrl) return false;
        text = "'62'";
        key = 0;
        return true;
    };
    press({K(vk::End), K(vk::F2, Ctrl)});
    EXPECT_EQ(memo->text(), "x :='62'");
    memo->SetReadOnly(true);
    // The hook still asks for its text, but a read-only memo does not insert it.
    press({K(vk::F2, Ctrl)});
    EXPECT_EQ(memo->text(), "x :='62'");
}

TEST_F(SyntaxMemoKeys, EnterWithAModifierGoesToTheForm) {
    int formKeys = 0;
    form->setKeyPreview(true);
    form->OnKeyDown = [&](Component*, KeyCode& key, ShiftState) {
        if (key == vk::Return) ++formKeys;
    };
    // Enter with Ctrl makes no new line in the memo, and the form's handler sees the key exactly
    // once.
    memo->setText("a");
    press({K(vk::Return, Ctrl)});
    EXPECT_EQ(memo->text(), "a");
    EXPECT_EQ(formKeys, 1);
}

TEST_F(SyntaxMemoKeys, PagesMoveByTheWindow) {
    std::vector<std::string> lines(100, "x");
    memo->SetLines(lines);
    const int w = memo->WindowLines();
    ASSERT_GT(w, 2);
    press({K(vk::Next)});
    // Page Down moves the caret w - 1 lines, from 1 to w. TopLine() counts from 0, so w - 1 means
    // that line w, until then the last one shown, is now the first.
    EXPECT_EQ(memo->CaretPos().Line, w);
    EXPECT_EQ(memo->TopLine(), w - 1);
    press({K(vk::Prior)});
    EXPECT_EQ(memo->CaretPos().Line, 1);
    EXPECT_EQ(memo->TopLine(), 0);
    press({K(vk::End, Ctrl), K(vk::Next)});
    EXPECT_EQ(memo->CaretPos().Line, 100);
    // Page Down at the end scrolls until the last line is at the top, further than the wheel goes.
    EXPECT_EQ(memo->TopLine(), 99);
}

// --- find ----------------------------------------------------------------------

struct FindCase {
    const char* name;
    std::string text;
    std::string find;
    // Going by the cases, the first flag makes case count and the second asks for whole words. The
    // third is false throughout.
    TSearchOptions options;
    std::string wantCaret;  // empty: not found
};

TEST_F(SyntaxMemoKeys, FindNextFollowsTheMatchingRules) {
    // The search starts after the character at the caret, which is at 1:1. In "x\nab x" the x
    // under the caret is therefore skipped and the one at 2:4 found; the other texts begin with a
    // blank to keep their match out of that place. In " ax x;" the x of "ax" is no whole word, so
    // column 5 is the answer.
    const std::vector<FindCase> cases = {
        {"A whole word before a semicolon", " ax x;", "x", {false, true, false}, "1:5"},
        {"Not a whole word before a letter", " xy", "x", {false, true, false}, ""},
        {"A whole word at the line's end", " a x", "x", {false, true, false}, "1:4"},
        {"A Cyrillic word in other case", " Привет", "ПРИВЕТ", {false, false, false}, "1:2"},
        {"Case counts when asked", " Привет", "ПРИВЕТ", {true, false, false}, ""},
        {"On following lines", "x\nab x", "x", {false, false, false}, "2:4"},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        memo->setText(c.text);
        // Setting the last search directly lets F3 run without a search dialog.
        memo->SetLastSearch({c.find, "", c.options});
        press({K(vk::F3)});
        if (c.wantCaret.empty()) {
            EXPECT_FALSE(memo->HasSelection());
            EXPECT_EQ(memo->FoundText(), "Строка " + c.find + " не найдена");
        } else {
            EXPECT_EQ(pos(memo->CaretPos()), c.wantCaret);
            // Caret and anchor both stand at the start of the match although the match is
            // selected, so the selection's length is checked apart from them. It is compared in
            // characters, since the found text may differ in case.
            EXPECT_EQ(pos(memo->SelAnchor()), c.wantCaret);
            EXPECT_EQ(qx::ui::utf8Length(memo->GetSelText()), qx::ui::utf8Length(c.find));
            EXPECT_EQ(memo->FoundText(), "");
        }
    }
}

TEST_F(SyntaxMemoKeys, FindNextWithoutASearchDoesNothing) {
    memo->setText("abc");
    // With no earlier search there is nothing to report as missing, so the call fails without a
    // message.
    EXPECT_FALSE(memo->FindText(false));
    EXPECT_EQ(memo->FoundText(), "");
    // Without a dialog Ctrl+F finds nothing either.
    press({K('F', Ctrl)});
    EXPECT_FALSE(memo->HasSelection());
}

TEST_F(SyntaxMemoKeys, TheMessageStaysUntilTheCaretMoves) {
    memo->setText("abc");
    memo->SetFoundText("Ошибка");
    // Copying is a key press that leaves the caret alone, so the message has to survive it.
    press({K('C', Ctrl)});
    EXPECT_EQ(memo->FoundText(), "Ошибка");
    press({K(vk::Right)});
    EXPECT_EQ(memo->FoundText(), "");
}

// --- highlighting --------------------------------------------------------------

struct HighlightCase {
    const char* name;
    TSyntaxType type;
    std::string text;
    // One letter for a character of the text: k keyword, s string, c comment, t plain text. Blanks
    // between tokens are t.
    std::string wantMap;  // lines joined by "|"
};

TEST(SyntaxHighlight, EachSyntaxHasItsRules) {
    // These tests have no fixture, so the application state is reset by hand.
    app().reset();
    const std::vector<HighlightCase> cases = {
        {"Pascal keywords in any case, not with a letter more", stPascal, "Begin Begins end;",
         "kkkkkttttttttkkkt"},
        {"A Pascal string with a doubled quote", stPascal, "x := 'it''s';", "tttttssssssst"},
        {"An unclosed brace is a comment to the end in Pascal", stPascal, "a { b\nbegin\nend } end",
         "ttccc|ccccc|ccccctkkk"},
        {"A brace is text in C++", stCpp, "{ b\nint", "ttt|kkk"},
        {"A brace is text in SQL", stSQL, "{ select", "ttkkkkkk"},
        {"Two hyphens comment only in SQL", stSQL, "select -- x", "kkkkkktcccc"},
        {"Two hyphens are text in Pascal", stPascal, "a -- b", "tttttt"},
        {"Slashes comment in Pascal and C++", stCpp, "int // x", "kkktcccc"},
        {"Slashes are text in SQL", stSQL, "a // b", "tttttt"},
        {"Block comments across lines", stPascal, "(* a\n b *) end", "cccc|ccccctkkk"},
        {"C++ strings take double quotes", stCpp, "\"if\" 'if'", "ssssttkkt"},
        {"Cyrillic is text, and string inside quotes", stPascal, "begin Привет 'Привет'",
         "kkkkkttttttttssssssss"},
        {"Nothing is a keyword in plain text", stText, "begin 'x'", "ttttttttt"},
    };
    for (const HighlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        TfrSyntaxMemo memo;
        memo.SetSyntaxType(c.type);
        memo.setText(c.text);
        EXPECT_EQ(joined(memo.HighlightMap()), c.wantMap);
    }
}

TEST(SyntaxHighlight, ADoubledQuoteMakesTwoStrings) {
    std::string map;
    std::vector<SyntaxToken> tokens;
    HighlightLine(U"'it''s'", stPascal, LexState::Normal, map, &tokens);
    ASSERT_EQ(tokens.size(), 2u);
    // A token is start from 0, length and kind. The seven characters split into 'it' with its
    // quotes (4) and 's' with its quotes (3). The map could not show this, as neighbouring strings
    // give one unbroken run of s.
    EXPECT_EQ(tokens[0], (SyntaxToken{0, 4, hl::String}));
    EXPECT_EQ(tokens[1], (SyntaxToken{4, 3, hl::String}));
}

TEST_F(SyntaxMemoKeys, HighlightingFollowsEdits) {
    memo->setText("a\nbegin\nend");
    press({T("{")});
    EXPECT_EQ(joined(memo->HighlightMap()), "cc|ccccc|ccc");
    press({K(vk::Back)});
    EXPECT_EQ(joined(memo->HighlightMap()), "t|kkkkk|kkk");
    memo->SetSyntaxType(stCpp);
    // The words begin and end are keywords in Pascal but not in C++.
    EXPECT_EQ(joined(memo->HighlightMap()), "t|ttttt|ttt");
}

// --- mouse, wheel, drop and status panel ---------------------------------------

// (click point, scroll offsets, cell) -> the character under it.
struct ClickCase {
    const char* name;
    Point at;
    // The scroll offsets: columns hidden at the left and lines hidden at the top, not pixels.
    int left, top;
    MemoCellMetrics cell;
    // Width in pixels of the strip left of the text; 0 for none.
    int gutter;
    std::string want;
};

// The column is (x - gutter) / cell width + left + 1 and the line y / cell height + top + 1, with
// whole-number division. For ScrolledDownAndRight that is (44 - 20) / 8 + 10 + 1 = 14 and 40 / 16
// + 5 + 1 = 8. A point in the gutter counts as column 1.
const ClickCase kClicks[] = {
    {"FirstCharacter", {20, 0}, 0, 0, {8, 16}, 20, "1:1"},
    {"InsideTheFirstCell", {27, 15}, 0, 0, {8, 16}, 20, "1:1"},
    {"NextCellAndLine", {28, 16}, 0, 0, {8, 16}, 20, "2:2"},
    {"ScrolledDownAndRight", {44, 40}, 10, 5, {8, 16}, 20, "8:14"},
    {"GutterIsTheFirstColumn", {3, 50}, 0, 0, {8, 16}, 20, "4:1"},
    {"NoGutter", {17, 0}, 0, 0, {8, 16}, 0, "1:3"},
    {"WideFont", {20 + 3 * 11, 2 * 19}, 2, 1, {11, 19}, 20, "4:6"},
};

class SyntaxMemoClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(SyntaxMemoClicks, PointGivesTheCharacterUnderIt) {
    const ClickCase& c = GetParam();
    EXPECT_EQ(pos(MemoPositionAt(c.at, c.left, c.top, c.cell, c.gutter)), c.want);
}

// The case name becomes part of the test's name, which in GoogleTest takes no blanks; hence names
// in one word, unlike in the other tables.
INSTANTIATE_TEST_SUITE_P(Cells, SyntaxMemoClicks, ::testing::ValuesIn(kClicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyntaxMemoKeys, AClickPlacesTheCaretAndADragSelects) {
    memo->setText("begin\n  x := 'abc';\nend");
    const MemoCellMetrics cell = memo->CellMetrics();
    // The reverse of MemoPositionAt() for an unscrolled memo: a point one pixel inside the cell of
    // the given line and column.
    auto at = [&](int line, int column) {
        return Point{memo->GutterWidth() + (column - 1) * cell.Width + 1, (line - 1) * cell.Height + 1};
    };
    form->clickAt(at(2, 3).x, at(2, 3).y);
    EXPECT_EQ(pos(memo->CaretPos()), "2:3");
    EXPECT_FALSE(memo->HasSelection());
    // A click right of a short line puts the caret there.
    form->clickAt(at(3, 9).x, at(3, 9).y);
    EXPECT_EQ(pos(memo->CaretPos()), "3:9");
    form->dragMouse(at(1, 2), at(2, 7));
    EXPECT_EQ(pos(memo->CaretPos()), "2:7");
    EXPECT_EQ(memo->GetSelText(), "egin\r\n  x :=");
    // The keys go on from there, and a new click drops the selection.
    press({K(vk::Right, Shift)});
    EXPECT_EQ(memo->GetSelText(), "egin\r\n  x := ");
    form->clickAt(at(1, 1).x, at(1, 1).y);
    EXPECT_FALSE(memo->HasSelection());
    // A double click selects the word and the press in it moves nothing.
    form->dblClickAt(at(2, 10).x, at(2, 10).y);
    EXPECT_EQ(memo->GetSelText(), "abc");
}

TEST_F(SyntaxMemoKeys, TheWheelMovesOneLineANotch) {
    memo->SetLines(std::vector<std::string>(100, "x"));
    const int window = memo->WindowLines();
    // A notch is 120 units, negative for down, so -360 below is three lines and 1200 up is held at
    // the first line.
    EXPECT_TRUE(form->wheelAt(50, 50, -120));
    EXPECT_EQ(memo->TopLine(), 1);
    form->wheelAt(50, 50, -360);
    EXPECT_EQ(memo->TopLine(), 4);
    form->wheelAt(50, 50, 120);
    EXPECT_EQ(memo->TopLine(), 3);
    form->wheelAt(50, 50, 1200);
    EXPECT_EQ(memo->TopLine(), 0);
    // Down to where the last line fills the window's last row, no further.
    for (int i = 0; i < 120; ++i) form->wheelAt(50, 50, -120);
    EXPECT_EQ(memo->TopLine(), 100 - window);
    EXPECT_EQ(pos(memo->CaretPos()), "1:1") << "the wheel scrolls, the caret stays";
    // A click then lands on the line shown there.
    form->clickAt(memo->GutterWidth() + 1, 1);
    EXPECT_EQ(memo->CaretPos().Line, 100 - window + 1);
}

TEST_F(SyntaxMemoKeys, TheLastColumnIsNotUnderTheScrollBar) {
    memo->SetScrollBarWidth(20);
    const MemoCellMetrics cell = memo->CellMetrics();
    const int all = (memo->width() - memo->GutterWidth()) / cell.Width;
    memo->SetLines({"short"});
    EXPECT_EQ(memo->WindowColumns(), all) << "no bar for a text that fits";
    std::vector<std::string> lines(100, "x");
    lines[0] = std::string(300, 'a');
    memo->SetLines(lines);
    const int cols = memo->WindowColumns();
    // A hundred lines do not fit, so the bar appears and its 20 pixels are taken off before
    // dividing by the cell width.
    EXPECT_EQ(cols, (memo->width() - memo->GutterWidth() - 20) / cell.Width);
    // End on the long line brings its last character into the columns left of the bar.
    memo->SetCaretPos(301, 1);
    // Column 301, after the last of 300 characters, has to be the last column shown, so 301 - cols
    // columns are hidden at the left.
    EXPECT_EQ(memo->LeftColumn(), 301 - cols);
    EXPECT_LE(memo->GutterWidth() + (301 - memo->LeftColumn()) * cell.Width, memo->width() - 20);
}

TEST_F(SyntaxMemoKeys, ATreeNodeDroppedOnTheTextIsInsertedWhereItFalls) {
    // The memo is made lower to leave room for the tree below it; the drag starts at y = 215,
    // inside the tree.
    memo->setBounds(0, 0, 400, 200);
    memo->setText("x := ;\ny := 1;");
    auto* tree = form->add<TreeView>("tvVars");
    tree->setBounds(0, 210, 200, 80);
    tree->setDragMode(DragMode::Automatic);
    TreeNode* node = tree->add(nullptr, "Сумма");
    tree->setSelected(node);
    const MemoCellMetrics cell = memo->CellMetrics();
    // Five cells right of the gutter is column 6, the place of the semicolon. The five characters
    // of "Сумма" go in before it and the caret ends after them, at column 11.
    const Point drop{memo->GutterWidth() + 5 * cell.Width + 1, 1};
    form->dragMouse({10, 215}, drop);
    EXPECT_EQ(memo->Line(1), "x := Сумма;");
    EXPECT_EQ(pos(memo->CaretPos()), "1:11");
    EXPECT_EQ(memo->Line(2), "y := 1;");
}

// Callers that hold a plain memo (tool bars, error reports, find boxes)
// move the code memo's own caret and selection.
TEST_F(SyntaxMemoKeys, ThePlainMemosCaretCallsMoveTheCodeMemo) {
    struct Case {
        const char* name;
        std::function<void(Memo&)> call;
        std::string wantCaret, wantSel;
    };
    const std::vector<Case> cases{
        {"setCaret", [](Memo& m) { m.setCaret(2, 1); }, "2:3", ""},
        {"setSelection", [](Memo& m) { m.setSelection(5, 6); }, "2:7", "x := 1"},
        {"select backwards", [](Memo& m) { m.select(11, 7); }, "2:3", ":= 1"},
        {"find from the caret", [&](Memo& m) { EXPECT_TRUE(m.find("END")); }, "3:4", "end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo->setText("end;\nx := 1;\nend.");
        // The person moves the caret past the first "end" by keys.
        press({K(vk::Home, Ctrl), K(vk::Down)});
        c.call(*memo);
        EXPECT_EQ(pos(memo->CaretPos()), c.wantCaret);
        EXPECT_EQ(memo->GetSelText(), c.wantSel);
    }
    // Typing goes where the call put the caret.
    memo->setText("x := 1;");
    static_cast<Memo*>(memo)->setCaret(5, 0);
    form->typeText("-");
    EXPECT_EQ(memo->Line(1), "x := -1;");
}

TEST_F(SyntaxMemoKeys, TheCaretShowsInTheFormsStatusBarWhileFocused) {
    auto* bar = form->add<StatusBar>("sb");
    bar->setAlign(Align::Bottom);
    bar->addPanel("F2 - запись", 100);
    auto* other = form->add<Edit>("edt");
    other->setBounds(0, 0, 50, 20);
    memo->setText("abc\ndef");
    // The memo already had the focus when the bar was added. Leaving and entering it again makes
    // it write its position into the first panel.
    other->setFocus();
    memo->setFocus();
    EXPECT_EQ(bar->panels()[0].text, "   1:   1");
    press({K(vk::Down), K(vk::End)});
    EXPECT_EQ(bar->panels()[0].text, "   2:   4");
    // Leaving the memo puts back what the panel said.
    other->setFocus();
    EXPECT_EQ(bar->panels()[0].text, "F2 - запись");
}

TEST_F(SyntaxMemoKeys, ARightClickOpensTheMemosOwnMenu) {
    memo->setText("one two");
    memo->SetSelection({1, 1}, {1, 4});
    std::vector<std::string> shown;
    // The hook runs in place of showing the menu. It notes the captions and then clicks the second
    // item, Copy, so the clipboard shows that the item acts on the selection.
    memo->OwnMenu()->showHook = [&](PopupMenu& m, int, int) {
        for (MenuItem* i : m.items().items()) shown.push_back(i->caption());
        m.items().items()[1]->click();
    };
    form->mouseDownAt(100, 5, MouseButton::Right);
    form->mouseUpAt(100, 5, MouseButton::Right);
    EXPECT_EQ(shown, (std::vector<std::string>{"Cut", "Copy", "Paste"}));
    EXPECT_EQ(app().clipboardText(), "one");
    EXPECT_EQ(memo->GetSelText(), "one") << "the right click keeps the selection";
}

} // namespace
