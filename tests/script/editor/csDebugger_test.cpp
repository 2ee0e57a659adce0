// The debugger engine driving stored scripts on a real database: the states
// it goes through on Step, Run, Run to cursor, Pause and Stop, its
// breakpoints, compile and run-time errors, and a second stored script
// opened in a page of its own when execution first reaches it.
//
// The commands a person gives while a script waits come as messages: the
// window's stand-in posts the next one each time the script stops, and the
// engine's nested loop runs it.

#include "script/editor/csDebugger.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "script/library/ScriptSchema.h"
#include "script/library/csScripter.h"
#include "support/FirebirdDatabase.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using qx::ui::app;

// The debugger window as the engine sees it: pages of stored scripts, the
// runner's interpreter, the status text.
class FakeDebuggerWindow : public TcsDebuggerWindow {
public:
    // Captions are kept upper-cased, as OpenScript stores them, so a lookup through page() has to
    // pass the name in that form.
    struct Page {
        std::string caption;
        std::string text;
        bool modified = false;
    };
    explicit FakeDebuggerWindow(TcsScripter& Runner) : runner(Runner) {}

    qx::script::Script* Interpreter() override { return &runner.Interpreter(); }
    std::string LanguageName() override { return "PascalScript"; }
    std::vector<std::string> PageCaptions() override {
        std::vector<std::string> r;
        for (const Page& p : pages) r.push_back(p.caption);
        return r;
    }
    std::string PageText(const std::string& Caption) override { return page(Caption).text; }
    void SetPageModified(const std::string& Caption, bool Modified) override { page(Caption).modified = Modified; }
    std::string ActivePageCaption() override { return pages.empty() ? std::string() : pages[active].caption; }
    // The name may come in any case, since it is upper-cased before comparing. A name with no page
    // leaves the active page as it was, and the engine is still told the current caption.
    void ActivatePage(const std::string& Caption) override {
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].caption == UpperCaseRus(Caption)) active = i;
        // Keeps the engine's current module in step with the page on top: breakpoints toggled
        // after this call go to that module. The pointer is null until the fixture's SetUp fills
        // it in.
        if (debugger) debugger->SetCurrentModule(ActivePageCaption());
    }
    std::string EditorText() override { return pages.empty() ? std::string() : pages[active].text; }
    void ShowLine(int Line) override { caretLine = Line; }
    void RepaintEditor() override {}
    // The page has to be in the list before ActivatePage runs, or the search there would not find
    // it and the old page would stay active. The counter lets a test tell a page opened anew from
    // one merely brought up.
    void OpenScript(const std::string& Name, const std::string& Text, bool, const std::string&) override {
        pages.push_back({UpperCaseRus(Name), Text, false});
        ++opened;
        ActivatePage(Name);
    }
    // The text is stored before the hook runs, so a hook can act at an exact moment of the run,
    // between compiling and executing for instance.
    void SetStatus(const std::string& Text) override {
        status = Text;
        if (onStatus) onStatus(Text);
    }
    void BringToFront() override {}
    void Beep() override { ++beeps; }

    // The comparison is exact, and an unknown caption throws instead of adding a page. The
    // returned reference points into the vector, so it must not be kept across OpenScript.
    Page& page(const std::string& Caption) {
        for (Page& p : pages)
            if (p.caption == Caption) return p;
        throw std::runtime_error("no page " + Caption);
    }

    TcsScripter& runner;
    TcsDebugger* debugger = nullptr;
    std::vector<Page> pages;
    // An index into pages, meaningful once there is at least one; the readers above test for an
    // empty list first.
    std::size_t active = 0;
    int caretLine = 0;
    int opened = 0;
    int beeps = 0;
    std::string status;
    std::function<void(const std::string&)> onStatus;
};

class Debugger : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are created before the connection under test opens, because store() writes to
        // ListScripts through it.
        schema::ensureSchema(db.attachment(), {schema::coreDataSchema(), schema::scriptSchema()});
        conn.Params = db.params();
        conn.Open();
        // MainConnection is a global, so its old value is kept for TearDown to put back.
        previous = MainConnection;
        MainConnection = &conn;
        // Message boxes are recorded and given their default answer, so a test can compare their
        // texts without anyone there to close them.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        // Clears the application's state, so that nothing left by an earlier test takes part in
        // this one.
        app().reset();
        scripter.DatabaseName = MainConnectionName;
        window.debugger = &dbg;
        // At every stop: where it stopped, then the next command queued.
        dbg.OnYield = [this](TcsDebugger& d) {
            // Both conditions count: Pause() turns the state to dsPaused at once, while the script
            // is still on its way to the next line, and that must not be recorded as a stop.
            if (d.Waiting() && d.State() == dsPaused) {
                stops.push_back(d.CurrentModule() + ":" + std::to_string(d.GetCurrentLine()));
                if (!commands.empty()) {
                    // One command is posted for each stop, so the first entry answers the first
                    // stop, the second entry the second stop. Posting them together would run
                    // later commands before the script had reached their stop.
                    app().post(commands.front());
                    commands.pop_front();
                }
                // Leaves without processing messages: the command just posted is for the engine's
                // waiting loop to run.
                return;
            }
            // Reached while the script is running. The hook comes before the messages, so a test
            // can call Pause() from here as a person would in mid-run.
            if (onLine) onLine(d);
            app().processMessages();
        };
        // Notes the state being entered; a command that leaves the state as it is adds no entry.
        dbg.OnStateChanging = [this](TcsDebugger&, TcsDebuggerState, TcsDebuggerState New) {
            states.push_back(TcsDebugger::StateText(New));
        };
    }
    // The handler holds a pointer to this fixture and MainConnection points to its member, so both
    // are put back before the fixture is destroyed.
    void TearDown() override {
        app().reset();
        SetMessageHandler(previousHandler);
        MainConnection = previous;
    }
    // Storing under an Id already present replaces that row. A failed assertion here ends this
    // helper but not the test that called it.
    void store(int Id, const std::string& Name, const std::string& Text) {
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text) "
                                "MATCHING (Id)",
                                {{"Id", qx::db::Value(Id)}, {"Name", qx::db::Value(Name)}, {"Text", qx::db::Value(Text)}}));
    }
    // Stores the script and opens it in the window, as the runner's
    // "design" does.
    void open(int Id, const std::string& Name, const std::string& Text) {
        store(Id, Name, Text);
        ASSERT_TRUE(scripter.LoadScriptById(Id, true));
        const TcsScript* s = scripter.Scripts.FindById(Id);
        window.OpenScript(s->Name, s->Text, s->ExtendedCharset, s->LangName);
    }
    static void exec(const std::string& Sql) { ASSERT_TRUE(CommonQuery(MainConnectionName, Sql)) << Sql; }
    // Reads a script variable by name, both at a stop and after the run, when the interpreter
    // still holds the final values.
    int variable(const std::string& Name) { return scripter.Interpreter().variable(Name).toInt(); }

    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{MainConnectionName};
    TqxSqlConnection* previous = nullptr;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
    // The order of these three matters: members are built in the order declared, the window takes
    // the scripter, and the engine takes both.
    TcsScripter scripter;
    FakeDebuggerWindow window{scripter};
    TcsDebugger dbg{window, scripter};
    // Taken from the front, one at each stop. When it is empty at a stop, nothing is posted.
    std::deque<std::function<void()>> commands;
    std::vector<std::string> stops;
    std::vector<std::string> states;
    std::function<void(TcsDebugger&)> onLine;
};

// Line 4 holds only a comment.
const char* const kCounting =
    "var r: Integer;\n"   // 1
    "begin\n"             // 2
    "  r := 1;\n"         // 3
    "  // the second\n"   // 4
    "  r := r + 1;\n"     // 5
    "  r := r + 1;\n"     // 6
    "end.";               // 7

TEST_F(Debugger, StepFromStoppedStopsOnTheFirstLineAndStepMovesOneLine) {
    open(1, "Counting", kCounting);
    // Three stops are expected, so there are three commands: two steps, then a run to the end.
    commands = {[this] {
                    EXPECT_TRUE(dbg.CanStep());
                    EXPECT_FALSE(dbg.IsRunning());
                    // The flags add up: 1 is the current line, 2 a breakpoint, 4 a line with code.
                    EXPECT_EQ(dbg.GetLineFlags(3), 1 | 4) << "the current line, with code";
                    // A stop comes before its line is executed, so r := 1 has not happened yet.
                    EXPECT_EQ(variable("r"), 0);
                    dbg.Step();
                },
                [this] {
                    EXPECT_EQ(variable("r"), 1);
                    dbg.Step();
                },
                [this] { dbg.Run(); }};
    dbg.Step();
    EXPECT_EQ(stops, (std::vector<std::string>{"COUNTING:3", "COUNTING:5", "COUNTING:6"}));
    EXPECT_EQ(dbg.State(), dsStopped);
    EXPECT_EQ(dbg.GetCurrentLine(), -1);
    EXPECT_EQ(variable("r"), 3);
    // Three stops give a single pause entry: a step taken from a pause does not report a change of
    // state, and the running state comes back with the final Run.
    EXPECT_EQ(states, (std::vector<std::string>{" Выполнение", " Пауза", " Выполнение", " "}));
    EXPECT_TRUE(window.status.starts_with("Выполнено за ")) << window.status;
    EXPECT_TRUE(boxes.empty());
}

// What stops a run, from the stopped state: the table's breakpoints (or run
// to cursor), then Run again at every stop.
TEST_F(Debugger, RunStopsAtBreakpointsAndTheCursorLineButNeverOnAComment) {
    struct Case {
        std::vector<int> breakpoints;
        int cursor;  // run to cursor; 0: Run
        std::vector<std::string> stops;
    } cases[] = {
        {{6}, 0, {"COUNTING:6"}},
        {{5, 6}, 0, {"COUNTING:5", "COUNTING:6"}},
        {{4}, 0, {}},
        {{}, 5, {"COUNTING:5"}},
        {{6}, 5, {"COUNTING:5", "COUNTING:6"}},
        {{}, 4, {}},
    };
    open(1, "Counting", kCounting);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.breakpoints) + " cursor " + std::to_string(c.cursor));
        // The same engine serves each case, so breakpoints of the case before are removed; after
        // that each toggle below sets one.
        dbg.ClearAllBreakpoints();
        for (int line : c.breakpoints) dbg.ToggleBreakpoint(line);
        stops.clear();
        // Two commands cover the case with the most stops. Those not used are dropped when the
        // next case assigns the queue anew.
        commands = {[this] {
                        EXPECT_EQ(dbg.RunToCursorLine(), -1) << "a pause forgets the cursor line";
                        dbg.Run();
                    },
                    [this] { dbg.Run(); }};
        if (c.cursor) dbg.RunToCursor(c.cursor);
        else dbg.Run();
        // With a breakpoint on 6 and the cursor on 5, the run first stops at 5, which clears the
        // cursor line, and the following Run goes on to the breakpoint at 6.
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(dbg.State(), dsStopped);
        EXPECT_EQ(variable("r"), 3);
        EXPECT_EQ(dbg.Breakpoints("Counting"), c.breakpoints) << "a breakpoint on a comment stays in the list";
    }
    dbg.ToggleBreakpoint(4);
    EXPECT_EQ(dbg.GetLineFlags(4), 2) << "a breakpoint without code";
    EXPECT_EQ(dbg.GetLineFlags(6), 4);
    EXPECT_EQ(dbg.GetLineFlags(0), 0);
    EXPECT_FALSE(dbg.CanRunToCursor(4));
    EXPECT_TRUE(dbg.CanRunToCursor(5));
}

TEST_F(Debugger, PauseWhileRunningStopsAtTheNextLine) {
    open(1, "Loop",
         "var i, r: Integer;\n"    // 1
         "begin\n"                 // 2
         "  r := 0;\n"             // 3
         "  for i := 1 to 50 do\n" // 4
         "    r := r + i;\n"       // 5
         "end.");                  // 6
    int lines = 0;
    onLine = [&](TcsDebugger& d) {
        // Equality makes the pause happen once; with >= the Run given at the stop would be paused
        // again on the following line.
        if (++lines == 10) {
            EXPECT_TRUE(d.IsRunning());
            d.Pause();
            // The state changes within the call, but the stop itself is recorded when the script
            // reaches its next line.
            EXPECT_EQ(d.State(), dsPaused);
        }
    };
    int atPause = 0;
    // The locals may be captured by reference because the command runs inside the dbg.Run() below,
    // while they are still alive.
    commands = {[&] {
        atPause = variable("r");
        dbg.Run();
    }};
    dbg.Run();
    ASSERT_EQ(stops, (std::vector<std::string>{"LOOP:5"}));
    EXPECT_GT(atPause, 0);
    // The full sum is 50 * 51 / 2 = 1275, so a smaller value that is above zero shows that part of
    // the loop was still to come.
    EXPECT_LT(atPause, 1275) << "stopped inside the loop";
    EXPECT_EQ(variable("r"), 1275);
    EXPECT_EQ(dbg.State(), dsStopped);
}

TEST_F(Debugger, StopWhilePausedEndsTheRunThroughItsFinallyPart) {
    open(1, "Guarded",
         "var r: Integer;\n"  // 1
         "begin\n"            // 2
         "  try\n"            // 3
         "    r := 1;\n"      // 4
         "    r := 2;\n"      // 5
         "  finally\n"        // 6
         "    r := r + 10;\n" // 7
         "  end;\n"           // 8
         "end.");             // 9
    dbg.ToggleBreakpoint(5);
    // This breakpoint lies in the finally part, which is executed after Stop; it is there to show
    // that a run being stopped no longer halts at breakpoints.
    dbg.ToggleBreakpoint(7);
    commands = {[this] {
        EXPECT_TRUE(dbg.CanStop());
        dbg.Stop();
        // The wait is over as soon as Stop() returns, although the finally part has yet to run.
        EXPECT_FALSE(dbg.Waiting());
    }};
    dbg.Run();
    EXPECT_EQ(stops, (std::vector<std::string>{"GUARDED:5"})) << "the finally part does not stop again";
    EXPECT_EQ(variable("r"), 11) << "r := 2 never ran, the finally part did";
    EXPECT_EQ(dbg.State(), dsStopped);
    EXPECT_EQ(dbg.GetCurrentLine(), -1);
    // The breakpoint outlives the run, and the current-line flag is gone.
    EXPECT_EQ(dbg.GetLineFlags(5), 2 | 4);
}

TEST_F(Debugger, AScriptWaitingWithNoCommandLeftIsStoppedHeadless) {
    open(1, "Counting", kCounting);
    dbg.Step();  // stops at line 3; nobody is there to go on
    EXPECT_EQ(stops, (std::vector<std::string>{"COUNTING:3"}));
    EXPECT_EQ(dbg.State(), dsStopped);
    EXPECT_EQ(variable("r"), 0);
}

TEST_F(Debugger, BreakpointsToggleInOrderAndClearAllOnlyWhenThereAreAny) {
    open(1, "Counting", kCounting);
    std::vector<int> events;
    dbg.OnBreakpointChange = [&](TcsDebugger&, int Line) { events.push_back(Line); };
    dbg.ClearAllBreakpoints();
    EXPECT_TRUE(events.empty()) << "nothing to clear, no event";
    // Set out of order, yet listed in ascending order. 0 and -2 are no lines: they enter neither
    // the list nor the events.
    for (int line : {6, 3, 5, 0, -2}) dbg.ToggleBreakpoint(line);
    EXPECT_EQ(dbg.Breakpoints("COUNTING"), (std::vector<int>{3, 5, 6}));
    dbg.ToggleBreakpoint(4);
    dbg.ToggleBreakpoint(4);
    // Asked here in lower case and above in upper case: the module name is matched without regard
    // to case.
    EXPECT_EQ(dbg.Breakpoints("counting"), (std::vector<int>{3, 5, 6})) << "twice leaves the list as it was";
    EXPECT_TRUE(dbg.HasBreakpoints());
    EXPECT_TRUE(dbg.IsBreakpoint(5));
    EXPECT_FALSE(dbg.IsBreakpoint(4));
    dbg.ClearAllBreakpoints();
    EXPECT_FALSE(dbg.HasBreakpoints());
    EXPECT_EQ(events, (std::vector<int>{6, 3, 5, 4, 4, -1}));
}

TEST_F(Debugger, ACompileErrorMarksItsLineAndNamesItsUnit) {
    open(1, "Broken",
         "var r: Integer;\n"
         "begin\n"
         "  r := ;\n"
         "end.");
    EXPECT_FALSE(dbg.Compile());
    EXPECT_EQ(dbg.GetCurrentLine(), 3);
    EXPECT_EQ(window.caretLine, 3);
    EXPECT_TRUE(dbg.CompileErrorShown());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], window.status);
    EXPECT_EQ(window.beeps, 1);
    EXPECT_EQ(dbg.State(), dsStopped);

    // In a used unit the status starts with the unit's name.
    store(2, "Faulty", "procedure P;\nbegin\n  x := 1;\nend;\nbegin end.");
    // The text is changed in the page without setting modified, and the compile works on the
    // page's new text all the same.
    window.page("BROKEN").text = "uses Faulty;\nbegin\n  P;\nend.";
    // Emptied so that the count of one below belongs to this compile alone.
    boxes.clear();
    EXPECT_FALSE(dbg.Compile());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(window.status.starts_with("Faulty: ")) << window.status;
    EXPECT_EQ(window.status, boxes[0]);

    // A compile started by Run leaves no line marked: the state changed.
    window.page("BROKEN").text = "begin\n  r := ;\nend.";
    boxes.clear();
    dbg.Run();
    EXPECT_EQ(dbg.GetCurrentLine(), -1);
    EXPECT_EQ(dbg.State(), dsStopped);
    EXPECT_TRUE(stops.empty());
}

TEST_F(Debugger, CompileSavesEveryOpenPage) {
    open(1, "Counting", kCounting);
    window.page("COUNTING").text = std::string(kCounting) + "\n// edited";
    window.page("COUNTING").modified = true;
    // The page is written to its table row as part of the compile, which also clears its modified
    // mark.
    EXPECT_TRUE(dbg.Compile());
    EXPECT_EQ(window.status, "Компиляция завершена.");
    EXPECT_FALSE(window.page("COUNTING").modified);
    // Read back from the database, not from the scripter's list, to prove that the edited text
    // reached the table.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Script FROM ListScripts WHERE Id = 1").asString(),
              std::string(kCounting) + "\n// edited");
}

TEST_F(Debugger, ARunTimeErrorStopsAndMarksItsLine) {
    open(1, "Failing",
         "var r: Integer;\n"
         "begin\n"
         "  r := 1;\n"
         "  raise Exception.Create('нельзя');\n"
         "  r := 2;\n"
         "end.");
    // The script's exception passes out of Run() to the caller, and by then the engine has already
    // gone back to the stopped state.
    EXPECT_THROW(dbg.Run(), qx::script::RuntimeError);
    EXPECT_EQ(dbg.State(), dsStopped);
    EXPECT_EQ(window.status, "Exception в программе");
    // Unlike a compile error met by Run, a run-time error keeps its line marked after the stop.
    EXPECT_EQ(dbg.GetCurrentLine(), 4);
    EXPECT_EQ(variable("r"), 1);
    EXPECT_FALSE(dbg.Executing());
}

// The main script calls a procedure of another stored script: the first run
// opens it in a second page when execution reaches it; a breakpoint set
// there stops the next run, in that page.
TEST_F(Debugger, AUsedScriptOpensInASecondPageAndItsBreakpointStopsTheNextRun) {
    // Stored but not opened, so the window starts with the main script's page alone.
    store(2, "Helper",
          "procedure Bump(var x: Integer);\n" // 1
          "begin\n"                           // 2
          "  x := x + 10;\n"                  // 3
          "  x := x + 100;\n"                 // 4
          "end;\n"                            // 5
          "begin\n"                           // 6
          "end.");                            // 7
    open(1, "Main",
         "uses Helper;\n"      // 1
         "var r: Integer;\n"   // 2
         "begin\n"             // 3
         "  r := 1;\n"         // 4
         "  Bump(r);\n"        // 5
         "  r := r + 1000;\n"  // 6
         "end.");              // 7
    dbg.Run();
    // 1 from the main script, then 11 and 111 inside Bump, which works on r itself through its var
    // parameter, and 1111 after the return.
    EXPECT_EQ(variable("r"), 1111);
    ASSERT_EQ(window.pages.size(), 2u);
    EXPECT_EQ(window.pages[1].caption, "HELPER");
    // One opening by open() and one by the engine during the run.
    EXPECT_EQ(window.opened, 2);
    EXPECT_TRUE(stops.empty());

    // Activating the page also switches the engine's current module, so the next two calls refer
    // to the unit's lines.
    window.ActivatePage("HELPER");
    EXPECT_TRUE(dbg.IsExecutableLine(4)) << "asked of the unit, not of the main script";
    dbg.ToggleBreakpoint(4);
    // The main page is put back on top, so that finding HELPER active at the stop proves that the
    // engine switched to it.
    window.ActivatePage("MAIN");
    commands = {[this] {
        EXPECT_EQ(window.ActivePageCaption(), "HELPER") << "its page is brought up";
        EXPECT_EQ(window.caretLine, 4);
        EXPECT_EQ(variable("r"), 11);
        dbg.Step();
    },
                [this] { dbg.Run(); }};
    dbg.Run();
    EXPECT_EQ(stops, (std::vector<std::string>{"HELPER:4", "MAIN:6"})) << "a step goes on into the caller";
    EXPECT_EQ(window.ActivePageCaption(), "MAIN");
    EXPECT_EQ(window.opened, 2) << "not opened again";
    EXPECT_EQ(variable("r"), 1111);
}

TEST_F(Debugger, AUsedModuleThatIsNotStoredIsReportedAndTheRunGoesOn) {
    store(2, "Gone", "procedure Hello;\nvar k: Integer;\nbegin\n  k := 1;\nend;\nbegin\nend.");
    open(1, "Main", "uses Gone;\nvar r: Integer;\nbegin\n  Hello;\n  r := 5;\nend.");
    // Compiled with the unit, which is deleted before the run reaches it.
    window.onStatus = [this](const std::string& Text) {
        // This status is set once the compile has succeeded and before the script executes, the
        // one moment when the unit is compiled but can still be taken away.
        if (Text != "Компиляция завершена. Выполнение ...") return;
        exec("DELETE FROM ListScripts WHERE Id = 2");
        // Removed from the loaded scripts as well as from the table, so that the engine finds its
        // text in neither place.
        scripter.Scripts.Remove("GONE");
    };
    dbg.Run();
    // The compiled unit can still be executed; what is lost is its text for a page, so Hello runs
    // and the main script goes on to r := 5.
    EXPECT_EQ(variable("r"), 5);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Модуль \"Gone\" не найден"}));
    EXPECT_EQ(window.pages.size(), 1u);
}

} // namespace
