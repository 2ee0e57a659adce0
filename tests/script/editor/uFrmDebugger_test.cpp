// The script debugger window over a real database, driven as the
// administrator drives it: the runner opens it for a DEBUGMODE script (or
// refuses without the right), pages are opened, closed and saved, the
// debugging commands come as keys, and the editor shows the line marks,
// expands templates and completes names from the tree of the script engine.
//
// A script that stops at a line waits in the engine's nested loop; the keys
// a person presses then are posted when the window says the script paused.

#include "script/editor/uFrmDebugger.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "script/editor/csSyntaxMemo.h"
#include "script/editor/DebuggerSearch.h"
#include "script/editor/ScriptEval.h"
#include "script/editor/ScriptTree.h"
#include "script/editor/dlgReplaceText.h"
#include "script/editor/ScriptWatches.h"
#include "script/editor/uFrmDebuggerOptions.h"
#include "platform/ui/FileDialog.h"
#include "support/TempDir.h"
#include "script/library/ScriptSchema.h"
#include "script/library/csScripter.h"
#include "support/FirebirdDatabase.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qx::ui;

// Line 4 is blank, line 5 a comment.
const char* const kWindowScript =
    "var r: Integer;\n"   // 1
    "begin\n"             // 2
    "  r := 1;\n"         // 3
    "\n"                  // 4
    "  // the second\n"   // 5
    "  r := r + 1;\n"     // 6
    "  r := r + 1;\n"     // 7
    "end.";               // 8

// A test stores or designs a script, presses keys on the window and then looks at the window, the
// table, the interpreter and the collected message boxes. Members are destroyed in reverse order,
// so the scripter goes before the shop, user and connection it works with, and the database goes
// last.
class DebuggerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are made before the connection is opened and before a test writes to
        // ListScripts.
        schema::ensureSchema(db.attachment(), {schema::coreDataSchema(), schema::scriptSchema()});
        conn.Params = db.params();
        conn.Open();
        previous = MainConnection;
        MainConnection = &conn;
        app().reset();
        qx::script::resetGlobalUnit();
        // As the program's start on a screen: the window hooks of the modules.
        qx::modules::InstallModuleWindowHooks(true);
        // Message boxes are answered here without a person: the text is recorded, then the test's
        // fixed answer or the box's own default is returned.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return answer > 0 ? answer : DefaultAnswer(r);
        });
        scripter.DatabaseName = MainConnectionName;
        scripter.Shop = &shop;
        shop.User = &user;
        // With an empty rights text the runner refuses to open the debugger, as two tests below
        // check, so the fixture starts with a text that allows it.
        user.Rights.SetText("3=,375,\r\n");
    }
    void TearDown() override {
        // The window goes first, while the message handler, the application and the connection are
        // still in place. The handler captures this fixture and MainConnection points into it, so
        // both are replaced before the members are destroyed.
        scripter.DebuggerForm.reset();
        ScripterWindows() = {};
        app().reset();
        qx::script::resetGlobalUnit();
        SetMessageHandler(previousHandler);
        MainConnection = previous;
    }
    // Writes the row directly, past the window. MATCHING (Id) makes a second call with the same Id
    // overwrite the row, which lets a test play another workstation. Empty Options are stored as
    // NULL. A failed ASSERT leaves this helper but not the calling test.
    void store(int Id, const std::string& Name, const std::string& Text, const std::string& Options = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script, Options) "
                                "VALUES (:Id, :Name, 0, :Text, :Options) MATCHING (Id)",
                                {{"Id", qx::db::Value(Id)},
                                 {"Name", qx::db::Value(Name)},
                                 {"Text", qx::db::Value(Text)},
                                 {"Options", Options.empty() ? qx::db::Value::null() : qx::db::Value(Options)}}));
    }
    // Reads the table and not the editor, so it shows what was really saved.
    std::string stored(int Id) {
        return SelectOneValue(MainConnectionName, "select Script from ListScripts where Id = :Id",
                              {{"Id", qx::db::Value(Id)}})
            .asString();
    }
    // The design command of a stored script: the window with its page.
    TfrmDebugger& design(int Id, const std::string& Name, const std::string& Text) {
        store(Id, Name, Text);
        // ASSERT cannot be used in a function that returns a value, so a refusal is recorded with
        // EXPECT, and a missing window throws, which ends the test before the reference is used. A
        // further call with another name adds a page to the same window and makes it the active
        // one.
        EXPECT_TRUE(scripter.DesignScriptById(Id)) << scripter.LastError;
        TfrmDebugger* w = DebuggerWindow();
        if (!w) throw std::runtime_error("no debugger window");
        return *w;
    }
    static bool enabled(TfrmDebugger& w, const char* Action) {
        // The state of the actions is brought up to date before it is read; otherwise the answer
        // could date from an earlier caret position or script state.
        w.UpdateActions();
        return w.Action(Action)->Item->enabled();
    }
    // Every time the script pauses, the next key goes in.
    void onPause(TfrmDebugger& w, std::deque<std::function<void()>> Keys) {
        // The queue is a member because this function returns before the script runs. For the same
        // reason the lambda below holds the window's handler by value and not by reference.
        keys = std::move(Keys);
        auto inner = w.Debugger().OnYield;
        w.Debugger().OnYield = [this, inner](TcsDebugger& d) {
            // The handler is also called while the script is running, so both conditions are
            // needed to pick out a real pause.
            if (d.Waiting() && d.State() == dsPaused) {
                // The line is recorded even when no key is left. A test should give a key for each
                // pause it expects, and that key has to resume or end the script, or the wait goes
                // on.
                stops.push_back(d.GetCurrentLine());
                if (!keys.empty()) {
                    // Posted, not called, so the key comes after the window has handled the pause,
                    // as it would from a person.
                    app().post(keys.front());
                    keys.pop_front();
                }
            }
            inner(d);
        };
    }

    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{MainConnectionName};
    TqxSqlConnection* previous = nullptr;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
    // 0 takes each box's default. For the question about saving changes the tests use 1 to save
    // and 2 to close without saving.
    int answer = 0;
    TUser user;
    TShop shop;
    TcsScripter scripter;
    std::deque<std::function<void()>> keys;
    // Lines at which the script paused, in order, filled by the handler of onPause.
    std::vector<int> stops;
};

TEST_F(DebuggerWindowTest, ADebugModeScriptOpensTheWindowOnItsTextOnlyForAnEditorOfScripts) {
    store(1, "Stepped", kWindowScript, "DEBUGMODE=TRUE");
    user.Rights.SetText("");
    std::string why;
    // The refusal comes back through the string and not through a message box: boxes is still
    // empty at the end of the test.
    EXPECT_FALSE(scripter.RunScriptByIdEx(1, false, why));
    EXPECT_EQ(DebuggerWindow(), nullptr) << "without the right no window is made";

    user.Rights.SetText("3=,375,\r\n");
    EXPECT_FALSE(scripter.RunScriptById(1)) << "the script is not run, it is opened";
    TfrmDebugger* w = DebuggerWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(w->caption(), "Отладчик скриптов");
    // Pages are named by the script's name in capitals, so "Stepped" appears as "STEPPED". Later
    // tests look up pages and breakpoints by that form.
    EXPECT_EQ(w->PageCaptions(), std::vector<std::string>{"STEPPED"});
    EXPECT_EQ(w->EditorText(), kWindowScript);
    EXPECT_FALSE(w->CurrentEditor()->modified());
    // The menus and the status bar of the window.
    std::vector<std::string> menus;
    for (MenuItem* m : w->MainMenu1->items().items()) menus.push_back(m->caption());
    EXPECT_EQ(menus, (std::vector<std::string>{"Файл", "Редактирование", "Отладка"}));
    EXPECT_EQ(w->Statusbar->panels().size(), 7u);
    EXPECT_EQ(w->Statusbar->panels()[4].text, "Ctrl+J: Автотекст");
    EXPECT_EQ(w->Statusbar->panels()[0].text, "      1:  1 ");
    EXPECT_EQ(w->Statusbar->panels()[2].text, "Вставка");
    EXPECT_TRUE(w->Action("actWatch")->Item->visible()) << "the watches window is installed";
    EXPECT_TRUE(boxes.empty());
}

// Unlike the refused run above, the refused design command shows a message box, with the script's
// name in capitals.
TEST_F(DebuggerWindowTest, TheDesignCommandWithoutTheRightOpensNothingAndSaysWhy) {
    store(3, "Report", kWindowScript);
    user.Rights.SetText("");
    EXPECT_FALSE(scripter.DesignScriptById(3));
    EXPECT_EQ(DebuggerWindow(), nullptr);
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Скрипт \"REPORT\" не открыт в отладчике: нет права на редактирование скриптов"});
}

TEST_F(DebuggerWindowTest, AScriptNameDifferingOnlyInCaseReusesItsPage) {
    TfrmDebugger& w = design(1, "Counting", kWindowScript);
    // Names are compared without regard to case, so "counting" finds the page COUNTING. Its text
    // is replaced and no second page appears.
    w.OpenScript("counting", "begin end.", false, "PascalScript");
    EXPECT_EQ(w.PageCaptions(), std::vector<std::string>{"COUNTING"});
    EXPECT_EQ(w.EditorText(), "begin end.");
    w.OpenScript("Other", "begin end.", false, "PascalScript");
    EXPECT_EQ(w.PageCaptions(), (std::vector<std::string>{"COUNTING", "OTHER"}));
    EXPECT_EQ(w.ActivePageCaption(), "OTHER");
}

TEST_F(DebuggerWindowTest, ClosingOneOfTwoPagesKeepsTheOthersBreakpointsAndTheLastClosesTheWindow) {
    TfrmDebugger& w = design(1, "First", kWindowScript);
    w.CurrentEditor()->SetCaretPos(1, 3);
    w.pressKey(vk::F8, shift::Ctrl);
    EXPECT_EQ(w.Debugger().Breakpoints("FIRST"), std::vector<int>{3});
    design(2, "Second", kWindowScript);
    w.CurrentEditor()->SetCaretPos(1, 6);
    w.pressKey(vk::F8, shift::Ctrl);
    w.CurrentEditor()->setFocus();
    // Makes the second page modified, so that closing it asks about saving. The page FIRST stays
    // unmodified.
    w.typeText("x");
    answer = 2;  // "Сохранить изменения?" - "Отмена"
    w.pressKey(vk::F4, shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Сохранить изменения?"});
    EXPECT_EQ(stored(2), kWindowScript) << "not saved";
    EXPECT_EQ(w.PageCaptions(), std::vector<std::string>{"FIRST"});
    EXPECT_EQ(w.ActivePageCaption(), "FIRST");
    // The debugger's current module follows the page that became active, and closing SECOND
    // removed that module's breakpoints without touching those of FIRST.
    EXPECT_EQ(w.Debugger().CurrentModule(), "FIRST");
    EXPECT_EQ(w.Debugger().Breakpoints("FIRST"), std::vector<int>{3});
    EXPECT_TRUE(w.Debugger().Breakpoints("SECOND").empty());
    EXPECT_EQ(w.GutterGlyph(3), 4) << "not compiled yet: no line has code";

    w.pressKey(vk::F4, shift::Ctrl);
    EXPECT_FALSE(w.visible()) << "the last page closes the window";
    // The window is hidden with its last page still listed.
    EXPECT_EQ(w.PageCaptions(), std::vector<std::string>{"FIRST"});
}

// Glyphs checked here: -1 for a line without code, 0 for a line with code, 3 for a breakpoint on
// code, 4 for a breakpoint where no code is known, and 2 for the breakpoint at which the script
// stands.
TEST_F(DebuggerWindowTest, ABreakpointOnABlankLineIsGreyWithGlyphFourAndNeverStops) {
    TfrmDebugger& w = design(1, "Counting", kWindowScript);
    w.pressKey(vk::F9, shift::Ctrl);
    EXPECT_EQ(w.Statusbar->panels()[6].text, "Компиляция завершена.");
    w.GutterClick(4);
    w.CurrentEditor()->SetCaretPos(1, 6);
    w.pressKey(vk::F8, shift::Ctrl);
    EXPECT_EQ(w.GutterGlyph(4), 4);
    EXPECT_EQ(w.GutterGlyph(6), 3);
    EXPECT_EQ(w.GutterGlyph(3), 0);
    EXPECT_EQ(w.GutterGlyph(5), -1) << "a comment has no code";
    Color text = 0, back = 0;
    ASSERT_TRUE(w.CurrentEditor()->SpecialLineColors(4, text, back));
    EXPECT_EQ(back, color::Gray);
    EXPECT_EQ(text, color::White);
    ASSERT_TRUE(w.CurrentEditor()->SpecialLineColors(6, text, back));
    EXPECT_EQ(back, color::Red);
    EXPECT_FALSE(w.CurrentEditor()->SpecialLineColors(3, text, back));

    // Run stops at line 6 only; there the line is the current one, blue.
    onPause(w, {[&] {
        // The current line takes precedence over the breakpoint: glyph 3 becomes 2 and red becomes
        // blue.
        EXPECT_EQ(w.GutterGlyph(6), 2);
        Color t = 0, b = 0;
        EXPECT_TRUE(w.CurrentEditor()->SpecialLineColors(6, t, b));
        EXPECT_EQ(b, color::Blue);
        EXPECT_EQ(w.ShownExecutionLine(), 6);
        EXPECT_EQ(w.CurrentEditor()->CaretPos().Line, 6);
        EXPECT_EQ(w.Statusbar->panels()[6].text, " Пауза");
        EXPECT_TRUE(enabled(w, "actDebugStop"));
        EXPECT_FALSE(enabled(w, "actCompile")) << "the script waits in the interpreter";
        // Resumes the script from inside the pause, so that the F9 pressed below can return.
        w.pressKey(vk::F9);
    }});
    w.pressKey(vk::F9);
    EXPECT_EQ(stops, std::vector<int>{6});
    EXPECT_EQ(scripter.Interpreter().variable("r").toInt(), 3);
    EXPECT_EQ(w.Debugger().State(), dsStopped);
    // -1 means that no line is shown as current, so the blue mark is gone once the run has ended.
    EXPECT_EQ(w.ShownExecutionLine(), -1);
    EXPECT_TRUE(w.Statusbar->panels()[6].text.starts_with("Выполнено за ")) << w.Statusbar->panels()[6].text;
}

TEST_F(DebuggerWindowTest, RunWithAnUnchangedTextStillSavesEveryModule) {
    TfrmDebugger& w = design(1, "First", kWindowScript);
    design(2, "Second", "begin end.");
    // Puts a marker into both rows. Saving a script clears BinaryCode, so a null there proves the
    // row was written even though its text is the same as before.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "update ListScripts set BinaryCode = 'old code'"));
    // Designing the second script made it the active page. The run takes the active page's script,
    // so FIRST has to be brought back.
    w.ActivatePage("FIRST");
    w.pressKey(vk::F9);
    EXPECT_EQ(stored(1), kWindowScript);
    EXPECT_EQ(stored(2), "begin end.");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "select count(*) from ListScripts where BinaryCode is null").asInt64(), 2)
        << "both rows written";
    EXPECT_EQ(scripter.Interpreter().variable("r").toInt(), 3);
    EXPECT_TRUE(boxes.empty());
}

// Another workstation saves a page's script after this window opened it:
// neither a run's save nor Ctrl+S writes over it; the page opened again
// saves, and so does its next save.
TEST_F(DebuggerWindowTest, AScriptSavedElsewhereAfterItsPageOpenedIsNotWrittenOver) {
    TfrmDebugger& w = design(1, "First", kWindowScript);
    design(2, "Second", "begin end.");
    // Changes the row behind the window's back, after the page took its text.
    store(2, "Second", "begin { elsewhere } end.");
    w.ActivatePage("FIRST");
    // Running saves the open pages first. FIRST is written, SECOND is refused with one box, and
    // the refusal does not stop the run of FIRST.
    w.pressKey(vk::F9);
    EXPECT_EQ(stored(1), kWindowScript);
    EXPECT_EQ(stored(2), "begin { elsewhere } end.");
    EXPECT_EQ(boxes, std::vector<std::string>{kScriptChangedElsewhere});
    EXPECT_EQ(scripter.Interpreter().variable("r").toInt(), 3) << "the run goes on with the page's text";

    w.ActivatePage("SECOND");
    w.CurrentEditor()->setFocus();
    // Makes the page modified. After the refused save it has to stay modified, or the typed text
    // could be lost without a question.
    w.typeText("{x}");
    boxes.clear();
    w.pressKey('S', shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{kScriptChangedElsewhere});
    EXPECT_EQ(stored(2), "begin { elsewhere } end.");
    EXPECT_TRUE(w.CurrentEditor()->modified());

    // Opening the script again replaces the page's text with the row's, so the unsaved "{x}" is
    // gone and the page is based on the row as it is now.
    ASSERT_TRUE(scripter.DesignScriptById(2));
    EXPECT_EQ(w.CurrentEditor()->text(), "begin { elsewhere } end.");
    w.CurrentEditor()->setFocus();
    w.typeText("{y}");
    boxes.clear();
    w.pressKey('S', shift::Ctrl);
    EXPECT_EQ(stored(2), "{y}begin { elsewhere } end.");
    // The second save follows the window's own first save. It must not take that write for one
    // made elsewhere, so what the page compares with has to move on after each successful save.
    w.typeText("{z}");
    w.pressKey('S', shift::Ctrl);
    EXPECT_EQ(stored(2), "{y}{z}begin { elsewhere } end.");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DebuggerWindowTest, APageOpenedFromACardSavesByItsId) {
    store(7, "Card", "begin end.");
    store(8, "CARD2", "begin end.");
    ASSERT_TRUE(scripter.ShowDebugger());
    TcsScript card;
    // The name differs from the one stored in row 7, so a save that looked the row up by name
    // would miss it. The Id carried by the card decides.
    card.Name = "RENAMED";
    card.Text = "begin end.";
    card.Id = 7;
    card.LangName = "PascalScript";
    // Opens the script through the hook the window module installs, with a script object instead
    // of an Id to load from the table.
    ScripterWindows().OpenScript(scripter, card);
    TfrmDebugger* w = DebuggerWindow();
    ASSERT_NE(w, nullptr);
    w->CurrentEditor()->setFocus();
    w->typeText("{x}");
    w->pressKey('S', shift::Ctrl);
    EXPECT_EQ(stored(7), "{x}begin end.") << "the card's row, whatever its name in the table";
    EXPECT_FALSE(w->CurrentEditor()->modified());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DebuggerWindowTest, GotoCursorIsDisabledOnACommentLine) {
    TfrmDebugger& w = design(1, "Counting", kWindowScript);
    w.pressKey(vk::F9, shift::Ctrl);
    w.CurrentEditor()->SetCaretPos(1, 5);
    EXPECT_FALSE(enabled(w, "actDebugGotoCursor"));
    // The key goes through the same action as the menu, so a disabled action means that the script
    // is not started: r is still 0 and the state is stopped.
    w.pressKey(vk::F4);
    EXPECT_EQ(w.Debugger().State(), dsStopped);
    EXPECT_EQ(scripter.Interpreter().variable("r").toInt(), 0) << "F4 on a comment runs nothing";

    w.CurrentEditor()->SetCaretPos(1, 6);
    EXPECT_TRUE(enabled(w, "actDebugGotoCursor"));
    onPause(w, {[&] { w.pressKey(vk::F2, shift::Ctrl); }});
    w.pressKey(vk::F4);
    EXPECT_EQ(stops, std::vector<int>{6});
    EXPECT_EQ(scripter.Interpreter().variable("r").toInt(), 1) << "stopped before line 6";
}

TEST_F(DebuggerWindowTest, ClosingWhilePausedEndsTheScriptAndAsksOnceAboutChanges) {
    TfrmDebugger& w = design(1, "Counting", kWindowScript);
    design(2, "Other", "begin end.");
    w.ActivatePage("COUNTING");
    // Saves on the question about changes. Two pages are modified, yet the question must come once
    // and its answer must hold for both.
    answer = 1;
    onPause(w, {[&] {
        // Both pages changed while the script waits.
        w.CurrentEditor()->setFocus();
        w.typeText("{y}");
        w.Editor("OTHER")->InsertText("{x}");
        // Closes the window while the interpreter is still waiting inside the F8 pressed below.
        // The script has to be ended before that call can return.
        w.close();
    }});
    w.pressKey(vk::F8);
    EXPECT_EQ(stops, std::vector<int>{3});
    EXPECT_EQ(w.Debugger().State(), dsStopped);
    EXPECT_FALSE(w.Debugger().Executing());
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Сохранить изменения?"), 1);
    EXPECT_NE(stored(1).find("\n{y}  r := 1;\n"), std::string::npos) << "typed at the paused line";
    EXPECT_EQ(stored(2), "{x}begin end.");
}

TEST_F(DebuggerWindowTest, ClosingWhileRunningStopsTheScriptAndStaysOpen) {
    // The loop has no end of its own, so F9 returns only if the close stops the script.
    TfrmDebugger& w = design(1, "Loop", "var i: Integer;\nbegin\n  while True do i := i + 1;\nend.");
    int lines = 0;
    auto inner = w.Debugger().OnYield;
    w.Debugger().OnYield = [&](TcsDebugger& d) {
        // The handler is called while the script runs, so the close arrives in the middle of the
        // run. The comparison with exactly 50 asks for it once and not on later calls.
        if (++lines == 50) w.close();
        inner(d);
    };
    w.pressKey(vk::F9);
    EXPECT_EQ(w.Debugger().State(), dsStopped);
    EXPECT_TRUE(w.visible()) << "the close only stopped the script";
    EXPECT_GE(lines, 50);
}

TEST_F(DebuggerWindowTest, TheCompletionListIsTakenOnceAndStaysWhenMoreScriptsOpen) {
    TfrmDebugger& w = design(1, "Counting", kWindowScript);
    // A copy, not a reference, so that the comparison after the second page is opened is with the
    // earlier list.
    const auto items = w.CompletionItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(w.CurrentEditor()->CompletionItems(), items);
    design(2, "Other", "begin end.");
    EXPECT_EQ(w.CompletionItems(), items);
    EXPECT_EQ(w.CurrentEditor()->CompletionItems(), items);

    // Ctrl+Space on "IntToS" offers IntToStr; Enter puts it in.
    w.CurrentEditor()->setFocus();
    w.CurrentEditor()->SetCaretPos(1, 1);
    w.typeText("IntToS");
    w.pressKey(vk::Space, shift::Ctrl);
    ASSERT_TRUE(w.CurrentEditor()->CompletionShown());
    // The matches are indexes into the full list. The text that Enter puts in is looked up in
    // CompletionInserts under the same index.
    const std::vector<int> matches = w.CurrentEditor()->CompletionMatches();
    ASSERT_FALSE(matches.empty());
    EXPECT_EQ(w.CurrentEditor()->CompletionInserts()[size_t(matches[0])], "IntToStr");
    w.pressKey(vk::Return);
    EXPECT_FALSE(w.CurrentEditor()->CompletionShown());
    // The typed "IntToS" is replaced and not added to, and the rest of the line, "begin end.",
    // stays behind the inserted name.
    EXPECT_EQ(w.CurrentEditor()->Line(1), "IntToStrbegin end.");
}

TEST_F(DebuggerWindowTest, TemplatesExpandOnCtrlJWithTheCaretAtTheirMark) {
    TfrmDebugger& w = design(1, "Counting", "begin\n  \nend.");
    w.CurrentEditor()->setFocus();
    // Column 3 of a line with two blanks. The lines of the template take over this indentation,
    // except its empty line, which stays empty.
    w.CurrentEditor()->SetCaretPos(3, 2);
    w.typeText("ifb");
    w.pressKey('J', shift::Ctrl);
    EXPECT_EQ(w.CurrentEditor()->Lines(),
              (std::vector<std::string>{"begin", "  if  then", "  begin", "", "  end;", "end."}));
    EXPECT_EQ(w.CurrentEditor()->CaretPos().Line, 2);
    // The template's first line is "if | then". The bar is removed and marks the caret: two blanks
    // and "if " are five characters, so the caret stands in column 6.
    EXPECT_EQ(w.CurrentEditor()->CaretPos().Column, 6);
    w.typeText("A > 0");
    EXPECT_EQ(w.CurrentEditor()->Line(2), "  if A > 0 then");
}

TEST_F(DebuggerWindowTest, EditorOptionsHoldForEveryPage) {
    TfrmDebugger& w = design(1, "First", kWindowScript);
    design(2, "Second", "begin end.");
    // Prepared before the click, because the dialog is modal: the action fills it in when it is
    // shown, and the result closes it with OK.
    app().responder()
        .whenShown("frmDebuggerOptions")
        .action([](Form& f) {
            auto& d = static_cast<TfrmDebuggerOptions&>(f);
            d.edtSize->setText("14");
            d.chbBrackets->setChecked(false);
        })
        .result(mr::Ok);
    w.Action("actOptions")->Item->click();
    for (const char* page : {"FIRST", "SECOND"}) {
        EXPECT_EQ(w.Editor(page)->font().size, 14) << page;
        EXPECT_FALSE(w.Editor(page)->BracketMatching()) << page;
    }
    // A page opened later takes them too.
    design(3, "Third", "begin end.");
    EXPECT_EQ(w.CurrentEditor()->font().size, 14);
}

TEST_F(DebuggerWindowTest, AFileIsLoadedIntoThePageAndItsLinesWrittenToAnother) {
    TfrmDebugger& w = design(1, "First", kWindowScript);
    qx::test::TempDir dir;
    // The output name has no extension. The file is looked for below as out.txt, so the dialog's
    // default extension has to be added to it.
    const std::filesystem::path in = dir.path() / "in.txt", out = dir.path() / "out";
    // Binary mode writes the carriage returns as they stand on any platform. The last line has no
    // line end.
    std::ofstream(in, std::ios::binary) << "begin\r\n  ShowMessage('из файла');\r\nend.";
    std::vector<std::string> answers{in.string(), (dir.path() / "missing.txt").string(), out.string()};
    std::vector<std::string> filters;
    // Stands in for the system's file dialog. The prepared names are used up in order: the file to
    // load, one that does not exist, and the file to write. Returning true means that the person
    // confirmed.
    auto previousDialog = setFileDialogRunner([&](FileDialogRequest& r) {
        filters.push_back(r.filter + "/" + r.defaultExt);
        r.fileName = answers.front();
        answers.erase(answers.begin());
        return true;
    });
    w.pressKey('O', shift::Ctrl);
    EXPECT_EQ(w.CurrentEditor()->Lines(), (std::vector<std::string>{"begin", "  ShowMessage('из файла');", "end."}));
    EXPECT_TRUE(w.CurrentEditor()->modified());
    w.pressKey('O', shift::Ctrl);
    EXPECT_EQ(w.CurrentEditor()->Line(1), "begin") << "a file that does not exist changes nothing";
    w.Action("actFileSaveAs")->Item->click();
    // The runner holds local variables by reference, so it is replaced before they go out of
    // scope.
    setFileDialogRunner(previousDialog);
    std::ifstream written(dir.path() / "out.txt", std::ios::binary);
    // Each line is written with CR LF, the last one too, so the result is two bytes longer than
    // the file loaded.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
              "begin\r\n  ShowMessage('из файла');\r\nend.\r\n");
    EXPECT_EQ(filters, std::vector<std::string>(3, "TXT|*.txt|Все |*.*/txt"));
    EXPECT_EQ(stored(1), kWindowScript) << "nothing saved into the row";
}

TEST(DebuggerTemplates, TheFileFormatGivesKeywordsAndBodies) {
    // A line without "=" in front starts a template and is its keyword; the lines with "=" that
    // follow are its body, without that sign. A lone "=" gives an empty body line, and the bar for
    // the caret stays in the parsed text.
    const auto list = ParseDebuggerTemplates("ifb\r\n=if | then\r\n=begin\r\n=\r\n=end;\r\nbd\r\n=begin\r\n=end;\r\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Keyword, "ifb");
    EXPECT_EQ(list[0].Lines, (std::vector<std::string>{"if | then", "begin", "", "end;"}));
    EXPECT_EQ(list[1].Lines, (std::vector<std::string>{"begin", "end;"}));
    EXPECT_EQ(DebuggerBuiltInTemplates().size(), 27u);
}

// Words such as "function", "Property" or "event" are cut from the front, a class is reduced to
// its name before the "=", and blanks at both ends are dropped. A plain declaration like "X:
// Integer" is otherwise kept.
TEST(DebuggerTree, ACopiedEntryIsItsDeclaration) {
    struct Case {
        const char* node;
        const char* copied;
    } cases[] = {
        {"function IntToStr(i: Integer): String", "IntToStr(i: Integer): String"},
        {"procedure ShowMessage(Msg: Variant)", "ShowMessage(Msg: Variant)"},
        {"Property Count: Integer", "Count: Integer"},
        {"event OnClick", "OnClick"},
        {"TStringList = class(TStrings)", "TStringList"},
        {"  X: Integer  ", "X: Integer"},
    };
    for (const Case& c : cases) EXPECT_EQ(DebuggerDeclarationText(c.node), c.copied) << c.node;
}

TEST_F(DebuggerWindowTest, TheTreeListsTheEngineAndItsCopyGivesTheDeclaration) {
    // Registered before the window is opened, so that the tree filled from the engine contains it.
    // The category "ctString" appears as the tree node "Строковые" checked below.
    qx::script::globalUnit().addFunction("function ТестоваяФункция(A: Integer): String", {}, "ctString",
                                         "Описание тестовой функции");
    TfrmDebugger& w = design(1, "Counting", kWindowScript);
    std::vector<std::string> roots;
    for (int i = 0; i < w.fsTree->rootCount(); ++i) roots.push_back(w.fsTree->root(i)->text());
    EXPECT_EQ(roots, (std::vector<std::string>{"Classes", "Functions", "Types", "Variables", "Constants"}));
    TreeNode* node = nullptr;
    for (TreeNode* n : w.fsTree->allNodes())
        if (n->text().starts_with("function ТестоваяФункция")) node = n;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent()->text(), "Строковые");
    // Nothing is selected yet, so there is no declaration to copy.
    EXPECT_FALSE(w.btnCopy->enabled());
    w.fsTree->setSelected(node);
    // Selecting the node is followed by a click, as a mouse would do. After that the description
    // is shown and the copy button is enabled.
    w.fsTree->click();
    EXPECT_TRUE(w.btnCopy->enabled());
    EXPECT_NE(w.MemoDescr->text().find("Описание тестовой функции"), std::string::npos);
    w.btnCopy->click();
    EXPECT_EQ(app().clipboardText(), "ТестоваяФункция(A: Integer): String");
    // Hiding the functions leaves them out of the tree.
    w.Action("actShowFunctions")->Button->click();
    for (int i = 0; i < w.fsTree->rootCount(); ++i) EXPECT_NE(w.fsTree->root(i)->text(), "Functions");
}

TEST_F(DebuggerWindowTest, BracketsAtTheCaretAreMatchedOutsideStrings) {
    TfrmDebugger& w = design(1, "Brackets", "begin\n  f(a[1], ')');\nend.");
    TcsSyntaxMemo& ed = *w.CurrentEditor();
    ed.SetCaretPos(4, 2);
    auto m = ed.MatchingBrackets();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->second, (TextPos{2, 14}));
    // Column 7 holds the digit, so the bracket just before the caret, in column 6, is taken
    // instead.
    ed.SetCaretPos(7, 2);
    m = ed.MatchingBrackets();
    ASSERT_TRUE(m.has_value()) << "the bracket before the caret";
    EXPECT_EQ(m->first, (TextPos{2, 6}));
    EXPECT_EQ(m->second, (TextPos{2, 8}));
    // The parenthesis in column 12 belongs to the string, and column 11 holds a quote, so neither
    // the caret's place nor the one before it offers a bracket.
    ed.SetCaretPos(12, 2);
    EXPECT_FALSE(ed.MatchingBrackets().has_value()) << "a bracket in a string";
}

} // namespace

// ---- watches and evaluation, with the script standing at a breakpoint

namespace {

const char* const kWatchedScript =
    "var n: Integer; s: String;\n"  // 1
    "begin\n"                       // 2
    "  n := 1;\n"                   // 3
    "  s := 'abc';\n"               // 4
    "  n := n + 1;\n"               // 5
    "  s := s + 'd';\n"             // 6
    "end.";                         // 7

// A watch typed into the entry dialog and confirmed.
void typeWatch(const std::string& Expression) {
    // This only prepares the answer; the dialog opens later, on Insert. The expression is captured
    // by value because the action runs after this function has returned.
    app().responder().whenShown("frmAddWatch").action([Expression](Form& f) {
        EXPECT_EQ(f.caption(), "Добавление");
        f.typeText(Expression);
        f.pressKey(vk::Return, shift::Ctrl);
    });
}


TEST_F(DebuggerWindowTest, WatchesShowValuesAndUndefinedRowsStay) {
    TfrmDebugger& w = design(1, "Watched", kWatchedScript);
    w.CurrentEditor()->SetCaretPos(1, 5);
    w.pressKey(vk::F8, shift::Ctrl);
    std::vector<std::pair<std::string, std::string>> rows, refreshed;
    onPause(w, {[&] {
        w.pressKey('W', shift::Ctrl | shift::Alt);
        auto* watches = w.find<TfrmScriptWatches>("frmScriptWatches");
        // Inside a lambda a failed ASSERT leaves the lambda and not the test.
        ASSERT_NE(watches, nullptr);
        EXPECT_TRUE(watches->visible());
        EXPECT_EQ(watches->caption(), "Контрольные значения");
        EXPECT_TRUE(watches->Rows().empty());
        watches->pressKey(vk::F11);
        EXPECT_TRUE(watches->Rows().empty()) << "refresh of an empty list does nothing";
        // An unknown name keeps its row with a text in place of a value, and "n" entered twice
        // gives two rows. The order of entry is kept.
        for (const char* e : {"nothing_here", "s", "n", "n"}) {
            typeWatch(e);
            watches->pressKey(vk::Insert);
        }
        rows = watches->Rows();
        w.pressKey(vk::F9);
    }});
    w.pressKey(vk::F9);
    using Rows = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(rows, (Rows{{"nothing_here", "Значение не определено"}, {"s", "abc"}, {"n", "1"}, {"n", "1"}}));
    EXPECT_EQ(scripter.Interpreter().variable("n").toInt(), 2);
}

TEST_F(DebuggerWindowTest, EvaluateQuotesTextsKeepsOneHistoryEntryAndModifyChangesTheRun) {
    TfrmDebugger& w = design(1, "Watched", kWatchedScript);
    w.CurrentEditor()->SetCaretPos(1, 5);
    w.pressKey(vk::F8, shift::Ctrl);
    std::vector<std::string> results, history;
    onPause(w, {[&] {
        w.pressKey(vk::F7, shift::Ctrl);
        auto* eval = w.find<TfrmScriptEval>("frmScriptEval");
        ASSERT_NE(eval, nullptr);
        EXPECT_EQ(eval->caption(), "Значение выражения");
        EXPECT_EQ(eval->activeControl(), eval->cmbExpression);
        // A text comes back in quotes and a number without them. The repeated "n" and the unknown
        // name also test the history checked below.
        for (const char* e : {"s", "n", "n", "no_such_name"}) {
            eval->cmbExpression->setText(e);
            eval->pressKey(vk::Return);
            results.push_back(eval->mResult->text());
        }
        // The newest entry stands first, the second "n" adds no entry, and the expression that
        // failed is kept as well.
        history = eval->cmbExpression->items();
        eval->cmbExpression->setText("n");
        eval->edtModify->setText("5");
        eval->btnModify->click();
        results.push_back(eval->mResult->text());
        eval->pressKey(vk::Escape);
        EXPECT_FALSE(eval->visible());
        w.pressKey(vk::F9);
    }});
    w.pressKey(vk::F9);
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0], "'abc'");
    EXPECT_EQ(results[1], "1");
    EXPECT_EQ(results[2], "1");
    EXPECT_FALSE(results[3].empty()) << "the error's message is shown in the result box";
    EXPECT_EQ(results[4], "5");
    EXPECT_EQ(history, (std::vector<std::string>{"no_such_name", "n", "s"}));
    EXPECT_EQ(scripter.Interpreter().variable("n").toInt(), 6) << "the script went on with 5";
}

// ---- search and replace

const char* const kSearchedScript =
    "var КОЛИЧЕСТВО, x: Integer;\n"   // 1
    "begin\n"                         // 2
    "  КОЛИЧЕСТВО := 1; x := 1;\n"    // 3
    "  x := x + КОЛИЧЕСТВО;\n"        // 4
    "end.";                           // 5

// The defaults describe a plain forward search over the whole text. The tests name the members
// they set, and such initialisers have to follow the order of declaration here.
struct SearchAsked {
    std::string Text;
    bool Regex = false, FromCursor = false, Backwards = false;
    std::string Replace = {};
    std::string Caption = "Найти текст";
};

// The next Ctrl+F or Ctrl+R dialog gets these settings and OK (Enter).
void answerSearch(const SearchAsked& a) {
    // The star lets the same answer serve the search and the replace dialog. The settings are
    // copied, since the action runs when the dialog opens.
    app().responder().whenShown("*").action([a](Form& f) {
        auto* d = dynamic_cast<TTextSearchDialog*>(&f);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(f.activeControl(), d->cbSearchText);
        EXPECT_EQ(f.caption(), a.Caption);
        d->cbSearchText->setText(a.Text);
        d->cbRegularExpression->setChecked(a.Regex);
        d->cbSearchFromCursor->setChecked(a.FromCursor);
        d->rgSearchDirection->setItemIndex(a.Backwards ? 1 : 0);
        // The cast is null for a plain search dialog, which has no replacement text to fill in.
        if (auto* r = dynamic_cast<TTextReplaceDialog*>(&f)) r->cbReplaceText->setText(a.Replace);
        f.pressKey(vk::Return);
    });
}

class DebuggerSearchTest : public DebuggerWindowTest {
protected:
    void SetUp() override {
        DebuggerWindowTest::SetUp();
        // The settings are shared by the whole process, so histories and options left by an
        // earlier test would change the results here.
        DebuggerSearchSettings() = {};
    }
    TfrmDebugger& open() { return design(1, "Searched", kSearchedScript); }
    static std::string status(TfrmDebugger& w) { return w.Statusbar->panels()[6].text; }
};

TEST_F(DebuggerSearchTest, AnEmptyTextClosesTheDialogWithoutSearching) {
    TfrmDebugger& w = open();
    w.CurrentEditor()->SetCaretPos(3, 3);
    app().responder().whenShown("TextSearchDialog").action([](Form& f) {
        EXPECT_EQ(f.caption(), "Найти текст");
        f.pressKey(vk::Return);
    });
    w.pressKey('F', shift::Ctrl);
    // Nothing pending shows that the dialog did open and was answered, so the unchanged caret and
    // selection are not due to a key that had no effect.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_FALSE(w.CurrentEditor()->HasSelection());
    EXPECT_EQ(w.CurrentEditor()->CaretPos(), (TextPos{3, 3}));
    EXPECT_EQ(status(w), "");
    // Still false after an empty text: the search was not made, so it does not count as the first
    // one.
    EXPECT_FALSE(w.SearchFromCaret);
}

TEST_F(DebuggerSearchTest, ElevenSearchesKeepTheTenNewestTexts) {
    TfrmDebugger& w = open();
    // Searches for w0 to w10, eleven texts. The history holds ten, so the oldest, w0, falls out
    // and w10 stands first.
    for (int i = 0; i <= 10; ++i) {
        answerSearch({.Text = "w" + std::to_string(i)});
        w.pressKey('F', shift::Ctrl);
    }
    std::string expected;
    // Entries are joined with CR LF and none follows the last, so the expected text runs from w10
    // down to w1 without a trailing line break.
    for (int i = 10; i >= 1; --i) expected += "w" + std::to_string(i) + (i > 1 ? "\r\n" : "");
    EXPECT_EQ(DebuggerSearchSettings().SearchHistory, expected);
    // A text searched again moves to the top instead of coming twice.
    answerSearch({.Text = "w5"});
    w.pressKey('F', shift::Ctrl);
    EXPECT_TRUE(DebuggerSearchSettings().SearchHistory.starts_with("w5\r\nw10\r\nw9\r\n"));
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 9);
}

TEST_F(DebuggerSearchTest, TheFirstSearchCoversTheWholeTextAndF3GoesOnForwards) {
    TfrmDebugger& w = open();
    TcsSyntaxMemo& e = *w.CurrentEditor();
    // Backwards over the whole text: the last "x" of line 4.
    e.SetCaretPos(1, 4);
    answerSearch({.Text = "x", .Backwards = true});
    w.pressKey('F', shift::Ctrl);
    EXPECT_EQ(e.GetSelText(), "x");
    // The smaller of the two ends is the start of the match whichever direction the selection was
    // made in.
    EXPECT_EQ(std::min(e.SelAnchor(), e.SelEnd()), (TextPos{4, 8}));
    // Backwards from the caret now: line 4's first "x".
    answerSearch({.Text = "x", .FromCursor = true, .Backwards = true});
    w.pressKey('F', shift::Ctrl);
    // The backward search leaves the caret at the start of the match, so the next one from there
    // reaches column 3 and not column 8 again.
    EXPECT_EQ(e.CaretPos(), (TextPos{4, 3}));
    // F3 searches forwards although the last search went backwards.
    w.pressKey(vk::F3);
    EXPECT_EQ(std::min(e.SelAnchor(), e.SelEnd()), (TextPos{4, 8}));
    EXPECT_EQ(e.CaretPos(), (TextPos{4, 9}));
}

TEST_F(DebuggerSearchTest, ReplaceChangesEveryMatchWithoutAsking) {
    TfrmDebugger& w = open();
    // The search text is in small letters and the script has capitals, so the three replacements
    // also show that case is ignored, for Cyrillic letters too.
    answerSearch({.Text = "количество", .Replace = "Кол", .Caption = "Найти и заменить текст"});
    w.pressKey('R', shift::Ctrl);
    EXPECT_EQ(w.EditorText(), "var Кол, x: Integer;\nbegin\n  Кол := 1; x := 1;\n  x := x + Кол;\nend.");
    EXPECT_TRUE(boxes.empty()) << "no question";
    EXPECT_EQ(app().responder().log(), std::vector<std::string>{"TextReplaceDialog"});
    EXPECT_EQ(DebuggerSearchSettings().ReplaceHistory, "Кол");
}

TEST_F(DebuggerSearchTest, ARegularExpressionIgnoresCaseOfCyrillicLetters) {
    TfrmDebugger& w = open();
    // The class \w has to accept Cyrillic letters as well, or the match would not reach the end of
    // the word.
    answerSearch({.Text = "кол\\w+", .Regex = true});
    w.pressKey('F', shift::Ctrl);
    EXPECT_EQ(w.CurrentEditor()->GetSelText(), "КОЛИЧЕСТВО");
    EXPECT_EQ(status(w), "");
}

TEST_F(DebuggerSearchTest, AFailedSearchSaysSoAndLeavesNoSelection) {
    TfrmDebugger& w = open();
    TcsSyntaxMemo& e = *w.CurrentEditor();
    // Leaves a selection with the caret at its end, column 6. The failed search has to remove the
    // selection and keep the caret where it was.
    e.SetSelection({3, 3}, {3, 6});
    answerSearch({.Text = "nowhere", .FromCursor = true});
    w.pressKey('F', shift::Ctrl);
    EXPECT_EQ(status(w), "Текст не найден");
    EXPECT_FALSE(e.HasSelection());
    EXPECT_EQ(e.CaretPos(), (TextPos{3, 6}));
}

// ---- the script tree window

TEST_F(DebuggerWindowTest, TheTreeButtonShowsTheScriptsTreeTwoLevelsOpenWhateverThePanelShows) {
    TfrmDebugger& w = design(1, "Watched", kWatchedScript);
    w.pressKey(vk::F9, shift::Ctrl);
    // Hides the variables in the window's own panel. The separate tree window must list them all
    // the same, so it cannot simply copy what the panel shows.
    w.ShowVariables = false;
    w.FillTree();
    w.UpdateActions();
    ASSERT_TRUE(w.bntTreeScript->visible());
    w.bntTreeScript->click();
    auto* tree = w.find<TfrmScriptTree>("frmScriptTree");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->visible());
    std::vector<std::string> roots;
    TreeNode* variables = nullptr;
    for (int i = 0; i < tree->fsTree->rootCount(); ++i) {
        TreeNode* r = tree->fsTree->root(i);
        roots.push_back(r->text());
        // Checks that the second level is visible at once, without opening a root by hand.
        EXPECT_TRUE(r->expanded()) << r->text();
        if (r->text() == "Variables") variables = r;
    }
    EXPECT_EQ(roots, (std::vector<std::string>{"Classes", "Functions", "Types", "Variables", "Constants"}));
    // Stops the test if the root was not found, because the loop below reads its children through
    // this pointer.
    ASSERT_NE(variables, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < variables->count(); ++i) names.push_back(variables->child(i)->text());
    EXPECT_NE(std::find(names.begin(), names.end(), "Application: TApplication"), names.end())
        << "the variables the panel hides";
    // Shown again, it is the same window.
    w.bntTreeScript->click();
    EXPECT_EQ(w.find<TfrmScriptTree>("frmScriptTree"), tree);
}

} // namespace
