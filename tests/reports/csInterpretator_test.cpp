#include "reports/csInterpretator.h"

#include "core/data/ReportVariables.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "platform/ui/Application.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

using namespace qx::report;

namespace {

// The interpreter with a report manager whose report holds Memo1 on its
// first page.
class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        qx::ui::app().reset();
        shop.csReport = &manager;
        MainShop = &shop;
        TfrReport& report = manager.EngineReport();
        if (report.PageCount() == 0) report.AddPage();
        memo = report.Page(0).Add<TfrMemoView>("Memo1");
        memo->SetBounds(0, 0, 100, 20);
    }
    void TearDown() override {
        MainShop = nullptr;
        qx::ui::app().reset();
    }
    TShop shop;
    TcsReport manager;
    TfrMemoView* memo = nullptr;
};

TEST_F(InterpreterTest, SetArrayHandsTheArraysNameTheIndexAndTheValue) {
    TcsInterpretator i;
    std::vector<std::string> handed;
    i.OnSetArray = [&handed](const std::string& Name, std::vector<Variant>& Args, Variant& Value) {
        handed.push_back(Name);
        for (const Variant& a : Args) handed.push_back(a.toString());
        Value = Variant(true);
    };
    EXPECT_EQ(i.RunScript({"begin", "  SETARRAY(A, 1+1, 5*2);", "end"}), 0) << (i.Errors.empty() ? "" : i.Errors[0]);
    EXPECT_EQ(handed, (std::vector<std::string>{"SETARRAY", "A", "2", "10"}));
    // An index that is no number is 0.
    handed.clear();
    EXPECT_EQ(i.RunScript({"begin", "  SETARRAY(Combo1.Items, 'x', 'y');", "end"}), 0);
    EXPECT_EQ(handed, (std::vector<std::string>{"SETARRAY", "Combo1.Items", "0", "y"}));

    // Nobody answers: one error line, the run goes on.
    TcsInterpretator bare;
    EXPECT_EQ(bare.RunScript({"begin", "  SETARRAY(A, 1+1, 5*2);", "  FORM.DONE := 1;", "end"}), 1);
    EXPECT_EQ(bare.Errors, std::vector<std::string>{"Функция <SETARRAY(A,2)> не определена"});
    EXPECT_EQ(bare.Variables.Get("FORM.DONE").toInt(), 1);
    // A handler that fails says why.
    i.OnSetArray = [](const std::string&, std::vector<Variant>&, Variant&) {
        throw std::runtime_error("нет такого списка");
    };
    EXPECT_EQ(i.RunScript({"begin", "  SETARRAY(B, 3, 1);", "end"}), 1);
    EXPECT_EQ(i.Errors, std::vector<std::string>{"Функция <SETARRAY(B,3)>. Ошибка: нет такого списка"});
}

TEST_F(InterpreterTest, FunctionsGoThroughTheReportChainThenOnFunction) {
    TcsInterpretator i;
    // The request table is every interpreter's resolver at first.
    ASSERT_TRUE(i.OnFunction);
    EXPECT_EQ(i.RunScript({"begin", "  FORM.X := padr('ab', 4, '*') + PADL('abcdef', 3, '');", "end"}), 0)
        << (i.Errors.empty() ? "" : i.Errors[0]);
    EXPECT_EQ(i.Variables.Get("FORM.X").toString(), "ab**def");
    // A name nobody knows: an error line and Null; a dotted one: no line.
    EXPECT_EQ(i.RunScript({"begin", "  FORM.Y := NOSUCH(1);", "  Memo9.Refresh(2);", "end"}), 1);
    EXPECT_EQ(i.Errors, std::vector<std::string>{"Функция <NOSUCH> не определена"});
    EXPECT_TRUE(i.Variables.Get("FORM.Y").isEmpty());
    // The owner's resolver answers what the chain leaves, with values.
    std::vector<std::string> seen;
    i.OnFunction = [&seen](const std::string& Name, std::vector<Variant>& Args, Variant& Value) {
        seen.push_back(Name + "/" + std::to_string(Args.size()));
        if (Name != "MINE") return false;
        Value = Variant(Args.at(0).toInt() + Args.at(1).toInt());
        return true;
    };
    EXPECT_EQ(i.RunScript({"begin", "  FORM.Z := MINE(2 * 3, 1);", "  FORM.W := PADR('a', 2, '-');", "end"}), 0);
    EXPECT_EQ(i.Variables.Get("FORM.Z").toInt(), 7);
    EXPECT_EQ(i.Variables.Get("FORM.W").toString(), "a-");
    EXPECT_EQ(seen, std::vector<std::string>{"MINE/2"});
    // A request the table answers is done once, even when it gives nothing.
    int calls = 0;
    qx::report::RegisterReportFunction("QXTESTCOUNTONCE", [&calls](std::vector<Variant>&, Variant&) { ++calls; });
    TcsInterpretator counting;
    EXPECT_EQ(counting.RunScript({"begin", "  QXTESTCOUNTONCE;", "  QXTESTCOUNTONCE();", "end"}), 0)
        << (counting.Errors.empty() ? "" : counting.Errors[0]);
    qx::report::UnregisterReportFunction("QXTESTCOUNTONCE");
    EXPECT_EQ(calls, 2);
    // A request that fails is an error line of the run, which goes on.
    qx::report::RegisterReportFunction("QXTESTFAILS", [](std::vector<Variant>&, Variant&) {
        throw std::runtime_error("нет связи");
    });
    EXPECT_EQ(counting.RunScript({"begin", "  FORM.V := QxTestFails(1);", "  FORM.U := 2;", "end"}), 1);
    qx::report::UnregisterReportFunction("QXTESTFAILS");
    EXPECT_EQ(counting.Errors, std::vector<std::string>{"Функция <QxTestFails>. Ошибка: нет связи"});
    EXPECT_EQ(counting.Variables.Get("FORM.U").toInt(), 2);
}

TEST_F(InterpreterTest, AnObjectOfTheCurrentReportTakesTheAssignmentToItsProperty) {
    TcsInterpretator i;
    ASSERT_TRUE(memo->Visible);
    EXPECT_EQ(i.RunScript({"begin", "  Memo1.Visible := false;", "  PAGE1.Caption := 'Лист';", "end"}), 0)
        << (i.Errors.empty() ? "" : i.Errors[0]);
    EXPECT_FALSE(memo->Visible);
    EXPECT_EQ(manager.EngineReport().Page(0).Caption, "Лист");
    EXPECT_FALSE(i.Variables.Exists("Memo1.Visible"));
    // Read back in the script, and a name of no object stays a variable.
    EXPECT_EQ(i.RunScript({"begin", "  FORM.WAS := Memo1.Visible;", "  Memo1.Visible := true;",
                           "  Other.Visible := 5;", "end"}),
              0);
    EXPECT_FALSE(i.Variables.Get("FORM.WAS").toBool());
    EXPECT_TRUE(memo->Visible);
    EXPECT_EQ(i.Variables.Get("Other.Visible").toInt(), 5);
}

TEST_F(InterpreterTest, ObjectsMadeInARunAreGoneAtTheNext) {
    TcsInterpretator i;
    EXPECT_EQ(i.RunScript({"begin", "  FORM.MADE := CREATENEW('TfrMemoView', 'Tmp');", "end"}), 0)
        << (i.Errors.empty() ? "" : i.Errors[0]);
    EXPECT_TRUE(i.Variables.Get("FORM.MADE").toBool());
    // Freed at the end of the run that made it.
    EXPECT_TRUE(manager.EngineReport().RunTimeObjects().empty());
    // One put there from outside is freed when the next run starts.
    std::vector<Variant> args{Variant("TfrMemoView"), Variant("Outside")};
    qx::report::CallReportFunction("CREATENEW", args);
    ASSERT_NE(manager.EngineReport().FindObject("Outside"), nullptr);
    i.RunScript({"begin", "  FORM.SEEN := 1;", "end"});
    EXPECT_EQ(manager.EngineReport().FindObject("Outside"), nullptr);
}

// A variable the script makes itself is not defined only where the run reads
// it without a value; a branch the run passes by reads nothing.
TEST_F(InterpreterTest, AVariableOfTheScriptIsNotDefinedOnlyWhereTheRunReadsItEmpty) {
    const struct {
        const char* given;
        std::vector<std::string> errors;
    } cases[] = {
        {"0", {}},
        {"1", {}},
        {"2", {"Переменная \"ss\" не определена"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        TcsInterpretator i;
        i.Variables.Set("FORM.GIVEN", Variant(std::stoi(c.given)));
        i.RunScript({"begin",
                     "  d1 := FORM.GIVEN;",
                     "  if d1 = 1 then begin",
                     "    ss := 'один';",
                     "    FORM.SHOWN := ss;",
                     "  end;",
                     "  if d1 = 2 then FORM.SHOWN := ss;",
                     "end"});
        EXPECT_EQ(i.Errors, c.errors);
        if (std::string(c.given) == "1") {
            EXPECT_EQ(i.Variables.Get("FORM.SHOWN").toString(), "один");
        }
    }
}

// An empty script runs nothing and leaves no errors of an earlier run;
// reading an undefined name is one error and the run goes on, NULL is no
// name; FR. in any case also sets the report variable; an object's method
// called with a dot is never an undefined function.
TEST_F(InterpreterTest, NamesReportVariablesAndMethodsOfARun) {
    TcsInterpretator i;
    // A name the owner answers, with no value to give.
    i.IsVariableName = [](const std::string& Name) { return Name == "NOSUCH"; };
    EXPECT_EQ(i.RunScript({"begin", "  X := NOSUCH;", "  FORM.DONE := 1;", "end"}), 1);
    EXPECT_EQ(i.Errors, std::vector<std::string>{"Переменная \"NOSUCH\" не определена"});
    EXPECT_EQ(i.Variables.Get("FORM.DONE").toInt(), 1);
    EXPECT_EQ(i.RunScript({}), 0);
    EXPECT_TRUE(i.Errors.empty());
    EXPECT_EQ(i.RunScript({"begin", "  X := NULL;", "end"}), 0) << (i.Errors.empty() ? "" : i.Errors[0]);

    for (const char* prefix : {"FR.", "fr."}) {
        ReportVariables().Set("TOTAL", Variant(0));
        EXPECT_EQ(i.RunScript({"begin", std::string("  ") + prefix + "TOTAL := 12;", "end"}), 0)
            << prefix << (i.Errors.empty() ? "" : i.Errors[0]);
        EXPECT_EQ(i.Variables.Get(std::string(prefix) + "TOTAL").toString(), "12") << prefix;
        EXPECT_EQ(ReportVariables().Get("TOTAL").toString(), "12") << prefix;
    }

    EXPECT_EQ(i.RunScript({"begin", "  Memo1.NoSuchMethod(1);", "end"}), 0) << (i.Errors.empty() ? "" : i.Errors[0]);
}

} // namespace
