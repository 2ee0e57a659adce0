#include "script/library/csFunctions.h"

#include <gtest/gtest.h>

#include <any>
#include <map>

#include "core/data/StrProc.h"

#include "core/script/Ops.h"
#include "core/script/Script.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "script/library/csEventAdapters.h"
#include "ui/base/ScriptComponents.h"

using namespace qx::script;

namespace {

// The global unit made again with the function library in it.
class FunctionLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // The callbacks have to be in place before globalUnit() builds the unit, because the
        // database name is read then. Resetting first drops a unit made with older callbacks.
        FunctionsHost().MainDatabaseName = [this] { return databaseName; };
        FunctionsHost().SetConst = [this](std::string_view n, const Variant& v) { constants[UpperCaseRus(n)] = v; };
        FunctionsHost().GetConst = [this](std::string_view n) { return constants[UpperCaseRus(n)]; };
        RegisterFunctionLibrary();
        resetGlobalUnit();
        globalUnit();
    }
    void TearDown() override {
        // The callbacks hold a pointer to this fixture, so they are emptied before it is
        // destroyed, and the unit goes with them.
        FunctionsHost() = {};
        resetGlobalUnit();
    }
    // Returns the named variable after execution, or an empty Variant when the text does not
    // compile. EXPECT is used because ASSERT cannot appear in a function that returns a value. The
    // script dies on return, taking its event bindings along.
    Variant run(const std::string& text, const char* var = "r") {
        Script s;
        s.setText(text);
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        if (!s.compiled()) return Variant();
        s.execute();
        return s.variable(var);
    }
    std::string databaseName = "C:\\Base\\SHOP.FDB";
    std::map<std::string, Variant> constants;
};

TEST_F(FunctionLibrary, ConstantsHaveTheirValues) {
    const std::pair<const char*, const char*> rows[] = {
        {"dbnInsert", "32"}, {"dbnFirst", "1"}, {"dbnExit", "131072"}, {"ixUnique", "2"}, {"ixNonMaintained", "32"},
        {"jsObject", "6"}, {"xeUnknown", "13"}, {"tbSorted", "6"}, {"dsOpening", "12"}, {"rmTruncate", "3"},
        {"faAnyFile", "63"}, {"faDirectory", "16"}, {"SW_HIDE", "0"}, {"SW_SHOWMAXIMIZED", "3"}, {"SW_SHOWMINNOACTIVE", "7"},
        {"SW_SHOWDEFAULT", "10"}, {"SW_SHOWNORMAL", "1"}, {"TempDatabaseName", "DBTEMP"},
        {"IsScriptRunFromQuaxel", "True"}, {"IsScriptRunFromHotel", "False"}, {"xfCompact", "1"},
    };
    // Each constant gets a script of its own; the name in the message tells which row failed.
    for (auto [name, value] : rows)
        EXPECT_EQ(run(std::string("var r: Variant; begin r := ") + name + "; end.").toString(), value) << name;
}

TEST_F(FunctionLibrary, MainDatabaseNameIsFrozenWhenTheModuleIsMade) {
    // The change comes after SetUp has built the unit, so the script still sees the earlier name.
    databaseName = "OTHER.FDB";
    EXPECT_EQ(run("var r: String; begin r := MainDatabaseName; end.").toString(), "C:\\Base\\SHOP.FDB");
}

TEST_F(FunctionLibrary, TBDBGridFindsTheMembersOfItsRegisteredAncestor) {
    ClassInfo* grid = globalUnit().findClass("TBDBGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(std::holds_alternative<std::monostate>(grid->findMember("ONSORT")));
    EXPECT_FALSE(std::holds_alternative<std::monostate>(grid->findMember("ONKEYDOWN")));
    EXPECT_TRUE(grid->inheritsFrom("TDBGRID"));
    // Classes of parts still to come are there by name, so that scripts compile.
    run("var r: Variant; e: TcsExcel; q: TcsQuery; c: TcxGridDBBandedColumn; begin r := 1; end.");
}

// Stand-ins for the classes of the program whose events the adapters serve:
// they raise the event through the typed handler the adapter gives them.
class TestGrid : public qx::ui::Control, public ScriptEventHost {
public:
    using Control::Control;
    std::string className() const override { return "TBDBGrid"; }
    // Answers false for an event it does not serve. An empty any unbinds; a filled one has to hold
    // exactly SortHandler, or any_cast throws. The comparison is exact, so the name must arrive in
    // upper case although scripts write OnSort.
    bool setScriptEvent(const std::string& event, std::any h) override {
        if (event != "ONSORT") return false;
        onSort = h.has_value() ? std::any_cast<csScriptEvents::SortHandler>(h) : nullptr;
        return true;
    }
    // A click on a column title: the grid sorts unless the handler forbids it.
    void clickTitle() {
        std::string parse = "select * from T order by NAME";
        bool allow = true;
        // The grid passes itself as Field, so a script reads 'TBDBGrid' as its ClassName. parse
        // and allow go by reference; without a handler they keep their values and the grid sorts
        // by NAME.
        if (onSort) onSort(componentRef(this), "select * from T", parse, allow);
        sortedBy = allow ? parse : "";
    }
    csScriptEvents::SortHandler onSort;
    std::string sortedBy;
};

class TestNavigator : public qx::ui::Control, public ScriptEventHost {
public:
    using Control::Control;
    std::string className() const override { return "TcsDbNavigator"; }
    bool setScriptEvent(const std::string& event, std::any h) override {
        if (event != "ONCLICK") return false;
        onClick = h.has_value() ? std::any_cast<csScriptEvents::NavigatorClickHandler>(h) : nullptr;
        return true;
    }
    csScriptEvents::NavigatorClickHandler onClick;
};

class TestEditProperties : public qx::ui::Component, public ScriptEventHost {
public:
    using Component::Component;
    std::string className() const override { return "TcxCustomEditProperties"; }
    bool setScriptEvent(const std::string& event, std::any h) override {
        if (event != "ONVALIDATE") return false;
        onValidate = h.has_value() ? std::any_cast<csScriptEvents::ValidateHandler>(h) : nullptr;
        return true;
    }
    csScriptEvents::ValidateHandler onValidate;
};

TEST_F(FunctionLibrary, ASortProcedureThatForbidsTheSortMakesTheGridSkipIt) {
    TestGrid grid;
    Script s;
    s.addObject("Grid", componentRef(&grid));
    // Field is the grid, so the comparison gives False and the sort is forbidden; sortedBy ends
    // empty even though ParseSQL was rewritten too.
    s.setText("procedure GridSort(Field: TObject; OldSQL: String; var ParseSQL: String; var AllowSort: Boolean);\n"
              "begin AllowSort := Field.ClassName <> 'TBDBGrid'; ParseSQL := OldSQL + ' order by 1'; end;\n"
              "begin Grid.OnSort := 'GridSort'; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage() << s.errorPos();
    s.execute();
    grid.clickTitle();
    EXPECT_EQ(grid.sortedBy, "");
    // The same Script takes a new text and still knows Grid. The procedure is bound with @ instead
    // of its quoted name, and it leaves AllowSort alone, so the grid's initial true stands.
    s.setText("procedure GridSort(Field: TObject; OldSQL: String; var ParseSQL: String; var AllowSort: Boolean);\n"
              "begin ParseSQL := OldSQL + ' order by 2'; end;\n"
              "begin Grid.OnSort := @GridSort; end.");
    ASSERT_TRUE(s.compile());
    s.execute();
    grid.clickTitle();
    EXPECT_EQ(grid.sortedBy, "select * from T order by 2");
}

TEST_F(FunctionLibrary, TheNavigatorInsertButtonPassesFive) {
    TestNavigator nav;
    Script s;
    s.addObject("Nav", componentRef(&nav));
    s.setText("var Pressed: Integer; procedure NavClick(Sender: TObject; Button: Integer); begin Pressed := Button; end;\n"
              "begin Nav.OnClick := 'NavClick'; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    ASSERT_TRUE(nav.onClick);
    nav.onClick(componentRef(&nav), 5);
    EXPECT_EQ(s.variable("Pressed").toString(), "5");
}

// A wheel turned over a control reaches the script's turn, then its turn up
// or down unless that was used up, with the keys held as the mask and the
// place on the screen; what the program had set keeps what the script
// leaves, and comes back when the script lets go.
TEST_F(FunctionLibrary, AWheelTurnReachesTheScriptWithItsKeysAndPlace) {
    qx::ui::Form form;
    // The script gets screen coordinates: 100 + 10 + 5 = 115 across and 200 + 20 + 5 = 225 down.
    form.setBounds(100, 200, 300, 300);
    auto* panel = form.add<qx::ui::Panel>("Panel");
    panel->setBounds(10, 20, 100, 100);
    int programTurns = 0;
    panel->OnMouseWheel = [&](qx::ui::Component*, qx::ui::ShiftState, int, int, int, bool&) { ++programTurns; };
    Script s;
    s.addObject("Panel", componentRef(panel));
    s.setText("var Log: String;\n"
              "procedure Turn(Sender: TObject; Shift: Integer; WheelDelta: Integer; X: Integer; Y: Integer; var Handled: Boolean);\n"
              "begin Log := Log + 'turn ' + IntToStr(Shift) + ' ' + IntToStr(WheelDelta) + ' ' + IntToStr(X) + ':' + IntToStr(Y) + ';';\n"
              "  Handled := (Shift and 4) <> 0; end;\n"
              "procedure Up(Sender: TObject; Shift: Integer; X: Integer; Y: Integer; var Handled: Boolean);\n"
              "begin Log := Log + 'up;'; Handled := True; end;\n"
              "procedure Down(Sender: TObject; Shift: Integer; X: Integer; Y: Integer; var Handled: Boolean);\n"
              "begin Log := Log + 'down;'; end;\n"
              "begin Panel.OnMouseWheel := 'Turn'; Panel.OnMouseWheelUp := 'Up'; Panel.OnMouseWheelDown := 'Down'; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    s.execute();
    // programTurns is the running total, not a count for one turn. Ctrl arrives as 4, so Turn uses
    // the event up. Shift with the left button arrives as 9, and 9 and 4 is 0, so Up runs next and
    // uses it up. With no keys and a negative delta, Down runs and leaves Handled false, so the
    // program's handler is called as well.
    const struct {
        qx::ui::ShiftState shift;
        int delta;
        bool handled;
        const char* log;
        int programTurns;
    } turns[] = {
        {qx::ui::shift::Ctrl, 120, true, "turn 4 120 115:225;", 0},
        {qx::ui::shift::Shift | qx::ui::shift::LeftButton, 120, true, "turn 9 120 115:225;up;", 0},
        {qx::ui::shift::None, -120, false, "turn 0 -120 115:225;down;", 1},
    };
    for (const auto& t : turns) {
        s.runStatements("Log := ''");
        EXPECT_EQ(panel->mouseWheel(t.shift, t.delta, 5, 5), t.handled) << t.log;
        EXPECT_EQ(s.variable("Log").toString(), t.log);
        EXPECT_EQ(programTurns, t.programTurns) << t.log;
    }
    // Assigning 0 unbinds. Turn would have used up the Ctrl turn that follows, so a total of 2
    // shows that the program's handler is back.
    s.runStatements("Panel.OnMouseWheel := 0; Panel.OnMouseWheelUp := 0; Panel.OnMouseWheelDown := 0");
    s.runStatements("Log := ''");
    panel->mouseWheel(qx::ui::shift::Ctrl, 120, 5, 5);
    EXPECT_EQ(s.variable("Log").toString(), "");
    EXPECT_EQ(programTurns, 2);
    // A script that goes lets go as well.
    s.runStatements("Panel.OnMouseWheel := 'Turn'");
    // Turn is bound again here and would use up this Ctrl turn; the total of 3 shows that clear()
    // unbound it.
    s.clear();
    panel->mouseWheel(qx::ui::shift::Ctrl, 120, 5, 5);
    EXPECT_EQ(programTurns, 3);
}

TEST_F(FunctionLibrary, TheValidateAdapterTakesBackItsThreeValues) {
    TestEditProperties props;
    Script s;
    s.addObject("Props", componentRef(&props));
    s.setText("procedure Check(Sender: TObject; var DisplayValue: Variant; var ErrorText: String; var Error: Boolean);\n"
              "begin if DisplayValue > 10 then begin DisplayValue := 10; ErrorText := 'Не больше 10'; Error := True; end; end;\n"
              "begin Props.OnValidate := 'Check'; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    // 15 is above the script's limit of 10, so the procedure changes all three var parameters, and
    // the changes must come back through the references.
    Variant display(15);
    std::string text;
    bool error = false;
    props.onValidate(componentRef(&props), display, text, error);
    EXPECT_EQ(display.toString(), "10");
    EXPECT_EQ(text, "Не больше 10");
    EXPECT_TRUE(error);
}

TEST_F(FunctionLibrary, BindingNeedsAProcedureAndZeroUnbinds) {
    qx::ui::Button button;
    Script s;
    s.addObject("Btn", componentRef(&button));
    s.setText("var n: Integer; function F: Integer; begin Result := 1; end;\n"
              "procedure Click(Sender: TObject); begin Inc(n); end;\n"
              "begin Btn.OnClick := 'Click'; end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    button.OnClick(&button);
    button.OnClick(&button);
    EXPECT_EQ(s.variable("n").toString(), "2");
    s.runStatements("Btn.OnClick := 0");
    EXPECT_FALSE(button.OnClick);
    // Both fail when the assignment runs, not when the event is raised: F is a function, and
    // Nobody does not exist.
    EXPECT_THROW(s.runStatements("Btn.OnClick := 'F'"), RuntimeError);
    EXPECT_THROW(s.runStatements("Btn.OnClick := 'Nobody'"), RuntimeError);
}

TEST_F(FunctionLibrary, AnEventRaisedWhileItsProcedureRunsDoesNotReachTheScriptAgain) {
    qx::ui::Button button;
    Script s;
    s.addObject("Btn", componentRef(&button));
    // Raises the event from inside its own handler. The inner call must return without entering
    // Click, or the two would call each other without end.
    s.addFunction("procedure ClickAgain", [&](const Variant&, const ClassInfo*, const std::string&, std::vector<Variant>&) {
        button.OnClick(&button);
        return Variant();
    });
    s.setText("var n: Integer; procedure Click(Sender: TObject); begin Inc(n); ClickAgain; end;\n"
              "begin Btn.OnClick := 'Click'; end.");
    ASSERT_TRUE(s.compile());
    s.execute();
    button.OnClick(&button);
    EXPECT_EQ(s.variable("n").toString(), "1");
}

TEST_F(FunctionLibrary, AnEventFiredAfterTheScriptWasClearedDoesNothing) {
    qx::ui::Button button;
    TestGrid grid;
    // Held by pointer so that the script can be freed while the button and the grid, declared
    // before it, are still alive.
    auto s = std::make_unique<Script>();
    s->addObject("Btn", componentRef(&button));
    s->addObject("Grid", componentRef(&grid));
    s->setText("var n: Integer; procedure Click(Sender: TObject); begin Inc(n); end;\n"
               "procedure Sort(Field: TObject; OldSQL: String; var ParseSQL: String; var AllowSort: Boolean); begin AllowSort := False; end;\n"
               "begin Btn.OnClick := 'Click'; Grid.OnSort := 'Sort'; end.");
    ASSERT_TRUE(s->compile());
    s->execute();
    s->clear();
    EXPECT_FALSE(button.OnClick);
    EXPECT_FALSE(grid.onSort);
    grid.clickTitle();
    EXPECT_EQ(grid.sortedBy, "select * from T order by NAME");
    // Freed with bindings still set: the same.
    ASSERT_TRUE(s->compile());
    s->execute();
    s.reset();
    EXPECT_FALSE(button.OnClick);
}

TEST_F(FunctionLibrary, VariableListsAreSharedWithTheProgram) {
    ReportVariables().Set("IdDoc", Variant(17));
    // csVariables goes through the SetConst hook into the fixture's map, the other two into
    // program-wide lists. Total comes from the program's own IdDoc, 17 + 1 = 18. The checks read
    // the names in another letter case than the script wrote.
    run("var r: Variant; begin csVariables['StopChangeStatus'] := True; ImportValues['X'] := 5; frVariables['Total'] := frVariables['IdDoc'] + 1; r := 1; end.");
    EXPECT_EQ(constants["STOPCHANGESTATUS"].toString(), "True");
    EXPECT_EQ(ImportValues().Get("x").toString(), "5");
    EXPECT_EQ(ReportVariables().Get("TOTAL").toString(), "18");
    ReportVariables().Clear();
}

} // namespace
