/*
 * Exercises TcsParserFormula, which turns the lines of a formula or of a begin/end script into a
 * value or an error text. Names are supplied through the variables of its Interpretator, the
 * OnGetValue and OnFunction callbacks of the owner, and ReportVariables(), which the tests share.
 * The usual order is Prepare, then the variables and callbacks, then CalcExpression or Evaluate,
 * both of which answer through their error and result arguments. The last tests reach the same
 * evaluator from outside, through the start steps of the reports module and through
 * ShopFormulaEvaluator.
 */
#include "reports/csParserFormula.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDBQuery.h"
#include "core/data/Module.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopFormulaEvaluator.h"
#include "core/report/Report.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One parser evaluates the same formulas for many documents: each time
// with the names it has then, also when a function of the owner evaluates
// another formula on it in the middle.
// A counter name made of a text and a number, as the stored number formulas write it.
TEST(csParserFormula, StrGivesANumberAsText) {
    TcsParserFormula f;
    f.Prepare();
    // The variable is set in capitals while the formula writes IdTypeOper, so the lookup must not
    // depend on case. Str(5) has to give "5" with no padding for the joined name to be NDOC_Cell5.
    f.Interpretator->Variables.Set("IDTYPEOPER", Variant(5));
    std::string error;
    Variant result;
    f.CalcExpression("'NDOC_Cell' + Str(IdTypeOper)", error, result);
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.toString(), "NDOC_Cell5");
    f.Interpretator->Variables.Remove("IDTYPEOPER");
}

TEST(csParserFormula, AFormulaEvaluatedAgainTakesTheNamesOfItsOwnCall) {
    TcsParserFormula f;
    f.Prepare();
    // The function calls CalcExpression on the same parser while the outer formula is still being
    // worked out. The inner call must not disturb the outer one's names or its half-finished
    // value.
    f.OnFunction = [&](const std::string& name, std::vector<Variant>&, Variant& value) {
        // Returning false tells the parser that this owner does not answer the name.
        if (name != "INNER") return false;
        std::string error;
        f.CalcExpression("A * 100", error, value);
        return true;
    };
    // With a = 5 the first formula gives 6. In the second INNER() gives 500 and the outer A, read
    // after it, adds 5: 505, which is 5 * 101. A value kept from the round before would show up
    // here as a wrong sum.
    for (int a : {1, 5, 7}) {
        f.Interpretator->Variables.Set("A", Variant(a));
        std::string error;
        Variant result;
        f.CalcExpression("A + 1", error, result);
        EXPECT_EQ(error, "");
        EXPECT_EQ(result.toString(), std::to_string(a + 1));
        f.CalcExpression("INNER() + A", error, result);
        EXPECT_EQ(error, "");
        EXPECT_EQ(result.toString(), std::to_string(a * 101));
    }
    // With the variable gone the same formula must fail, although the parser has just calculated
    // it three times with a value.
    f.Interpretator->Variables.Remove("A");
    std::string error;
    Variant result;
    f.CalcExpression("A + 1", error, result);
    EXPECT_NE(error, "");
}

TEST(csParserFormula, ExpressionsAndScriptsGiveTheirValueOrAnErrorText) {
    struct Case {
        std::vector<std::string> lines;
        std::string result;  // text of the value; "<null>" for Null
        std::string error;   // the start of the error text
    };
    // A is 2, SUMMA is 4 and KURS is 5 in each case. Lines of an expression are joined, so "SUMMA
    // * KURS" and "+ 1" give 4 * 5 + 1 = 21; the script gives 2 * 10 = 20.
    const Case cases[] = {
        {{}, "<null>", "Формула не задана"},
        {{"", ""}, "<null>", "Формула не задана"},
        {{"", "", "A+1"}, "3", ""},
        {{"SUMMA * KURS", "+ 1"}, "21", ""},
        {{"begin", "RESULT := A * 10;", "end"}, "20", ""},
        // BEGIN after blanks is no script.
        {{"  BEGIN"}, "<null>", "При расчете формулы   BEGIN возникла ошибка: "},
        {{"A +"}, "<null>", "При расчете формулы A + возникла ошибка: "},
        {{"NOSUCHFUNCTION(1)"}, "<null>", "При расчете формулы NOSUCHFUNCTION(1) возникла ошибка: "},
        // A script without RESULT, not required: no error, no value.
        {{"begin", "A := 1;", "end"}, "<null>", ""},
        {{"begin", "RESULT := NOSUCHNAME;", "end"}, "<null>", "Ошибки при выполнении скрипта: "},
        {{"begin", "RESULT := ;", "end"}, "<null>", "Ошибки при выполнении скрипта: "},
        {{"FR.DATE1"}, "15.12.2026", ""},
        {{"OWNER"}, "от владельца", ""},
    };
    ReportVariables().Set("DATE1", Variant(std::string("15.12.2026")));
    for (const Case& c : cases) {
        TcsParserFormula f;
        f.Prepare();
        f.Interpretator->Variables.Set("A", Variant(2));
        f.Interpretator->Variables.Set("SUMMA", Variant(4));
        f.Interpretator->Variables.Set("KURS", Variant(5));
        // For other names the value is left as it came, which leaves them unanswered; that is how
        // NOSUCHNAME still ends in an error.
        f.OnGetValue = [](const std::string& name, Variant& value) {
            if (name == "OWNER") value = Variant(std::string("от владельца"));
        };
        std::vector<std::string> lines = c.lines;
        // error and result start with leftovers, so the cases also show that Evaluate overwrites
        // both: "old" must become empty on success, and 1 must become Null where no value comes
        // out.
        std::string error = "old";
        Variant result(1);
        f.Evaluate(lines, error, result);
        const std::string got = result.isNull() ? "<null>" : result.toString();
        EXPECT_EQ(got, c.result) << (c.lines.empty() ? "" : c.lines.back());
        // Just the beginning is compared, because the reason that follows it comes from the
        // parser.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        // An empty expected beginning would match whatever text there is, so success needs the
        // full comparison.
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        }
    }
    // The caller's list loses its leading empty lines.
    TcsParserFormula f;
    // Evaluate takes the list by reference and changes it. A caller that needs its lines unchanged
    // has to pass a copy, as the loop above does.
    std::vector<std::string> lines{"", "", "1+1"};
    std::string error;
    Variant result;
    f.Evaluate(lines, error, result);
    EXPECT_EQ(lines, std::vector<std::string>{"1+1"});
    // A required RESULT that the script does not set.
    f.ResultRequired = true;
    // X exists before the run with 0, so the 7 read at the end can only come from the script's
    // assignment.
    f.Interpretator->Variables.Set("X", Variant(0));
    lines = {"begin", "X := 7;", "end"};
    f.Evaluate(lines, error, result);
    // The message carries the whole script, each line followed by a line break, and result is
    // reset to Null even though the script itself ran without an error.
    EXPECT_EQ(error, "В формуле begin\nX := 7;\nend\n не определена обязательная переменная RESULT");
    EXPECT_TRUE(result.isNull());
    // What a script assigned stays for the caller to read.
    EXPECT_EQ(f.Interpretator->Variables.Get("X").toString(), "7");
}

TEST(csParserFormula, ACallersFunctionSeesWhatTheScriptAssignedSoFar) {
    TcsInterpretator i;
    // IsVariableName tells the interpreter which names belong to the owner. SUMMA and RESULT are
    // given no value here; the script assigns them itself.
    i.IsVariableName = [](const std::string& Name) { return Name == "SUMMA" || Name == "RESULT"; };
    // The function is registered by a declaration text and a callback. The callback reads the
    // interpreter's own variables, so it sees SUMMA at the moment of the call: 20, before the next
    // line makes it 30.
    i.Functions.push_back({"function PEEK: Variant", [&](std::vector<Variant>&) { return i.Variables.Get("SUMMA"); }});
    EXPECT_EQ(i.RunScript({"begin", "SUMMA := 20;", "RESULT := PEEK;", "SUMMA := 30;", "end"}), 0);
    EXPECT_EQ(i.Variables.Get("RESULT").toString(), "20");
    EXPECT_EQ(i.Variables.Get("SUMMA").toString(), "30");
}

TEST(csParserFormula, AZeroVariableCountsAndOnlyTheCapitalPrefixReadsAReportVariable) {
    ReportVariables().Set("DATE1", Variant(std::string("15.12.2026")));
    struct Case {
        std::vector<std::string> lines;
        std::string result;
    };
    const Case cases[] = {
        {{"X + 1"}, "1"},
        {{"begin", "RESULT := X + 2;", "end"}, "2"},
        {{"FR.DATE1"}, "15.12.2026"},
        {{"fr.date1"}, "от владельца fr.date1"},
        {{"begin", "RESULT := FR.DATE1;", "end"}, "15.12.2026"},
    };
    for (const Case& c : cases) {
        TcsParserFormula f;
        f.Prepare();
        f.Interpretator->Variables.Set("X", Variant(0));
        // This owner answers whatever name it is asked for. If the parser took a variable of value
        // 0 for a missing one, X + 1 would come out with the owner's text instead of 1; the answer
        // for fr.date1 likewise proves that this name was passed to the owner.
        f.OnGetValue = [](const std::string& name, Variant& value) {
            value = Variant("от владельца " + name);
        };
        std::vector<std::string> lines = c.lines;
        std::string error;
        Variant result;
        f.Evaluate(lines, error, result);
        EXPECT_EQ(error, "") << c.lines.front();
        EXPECT_EQ(result.toString(), c.result) << c.lines.front();
    }
}

// A formula reaches the report functions as a memo does, in an expression
// and in a script, and the owner's function resolver comes first.
TEST(csParserFormula, FormulasCallTheReportFunctionsAndTheOwnersResolver) {
    // The same expression runs once bare and once as an assignment to RESULT, and both ways must
    // give the same text.
    for (const bool script : {false, true}) {
        TcsParserFormula f;
        f.OnFunction = [](const std::string& Name, std::vector<Variant>& Args, Variant& Value) {
            if (Name != "TWICE") return false;
            // The product is returned as text, so the plus in the expression joins instead of
            // adding.
            Value = Variant(std::to_string(Args.at(0).toInt() * 2));
            return true;
        };
        // STRTRAN turns banana into bonono, PADL to 4 keeps its right end, nono, and TWICE(21)
        // appends 42.
        const std::string expression = "PADL(STRTRAN('a', 'banana', 'o'), 4, '') + TWICE(21)";
        std::vector<std::string> lines =
            script ? std::vector<std::string>{"begin", "RESULT := " + expression + ";", "end"}
                   : std::vector<std::string>{expression};
        std::string error;
        Variant result;
        f.Evaluate(lines, error, result);
        EXPECT_EQ(error, "") << script;
        EXPECT_EQ(result.toString(), "nono42") << script;
    }
}

// A function of the owner that raises: the expression says so with the
// formula, the script lists it among its run's errors; no value, and
// nothing reaches the caller.
TEST(csParserFormula, AnOwnersFunctionThatRaisesGivesTheErrorTextAndNoValue) {
    struct Case {
        std::vector<std::string> lines;
        std::string start;
    };
    const Case cases[] = {
        {{"BOOM(1) + 1"}, "При расчете формулы BOOM(1) + 1 возникла ошибка: "},
        {{"begin", "RESULT := BOOM(1);", "end"}, "Ошибки при выполнении скрипта: "},
    };
    for (const Case& c : cases) {
        TcsParserFormula f;
        f.OnFunction = [](const std::string& Name, std::vector<Variant>&, Variant&) -> bool {
            if (Name == "BOOM") throw std::runtime_error("сбой владельца");
            return false;
        };
        std::vector<std::string> lines = c.lines;
        std::string error;
        // The result starts as 5, so a Null at the end shows that it was cleared and not merely
        // left alone.
        Variant result(5);
        EXPECT_NO_THROW(f.Evaluate(lines, error, result));
        // rfind with position 0 looks at the start of the text alone, which makes it a test for a
        // beginning.
        EXPECT_EQ(error.rfind(c.start, 0), 0u) << error;
        EXPECT_NE(error.find("сбой владельца"), std::string::npos) << error;
        EXPECT_TRUE(result.isNull()) << c.lines.front();
    }
}

TEST(csParserFormula, CollectsTheNamesAFormulaUses) {
    struct Case {
        std::vector<std::string> lines;
        bool bracketed;
        std::vector<std::string> names;
    };
    // Names come out in capitals, once each and in the order of their first use; function names
    // and numbers are left out. With bracketed set, what stands between the brackets is one name,
    // blanks included, so the two spellings of one name count once.
    const Case cases[] = {
        {{"MAX(SUMMA*KURS, NDS) + DOC.SKIDKA"}, false, {"SUMMA", "KURS", "NDS", "DOC.SKIDKA"}},
        {{"2*X1"}, false, {"X1"}},
        {{"[Сумма без НДС] * 2 + [сумма без ндс]"}, true, {"СУММА БЕЗ НДС"}},
        {{"a + b", "A"}, false, {"A", "B"}},
    };
    for (const Case& c : cases) {
        TcsParserFormula f;
        f.ExtractVariables(c.lines, c.bracketed);
        EXPECT_EQ(f.VariableNames, c.names) << c.lines.front();
    }
}

class csParserFormulaData : public EnterpriseDatabaseFixture {};

TEST_F(csParserFormulaData, NamesTakeTheirValuesFromTheFieldsOfARow) {
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM ListReports"));
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO ListReports (Id, Parent, Name, FileName, Status) VALUES (900, 5, 'Остатки', "
                            "'ostatki.frf', 0)"));
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    // Name is selected as Name_, and the variable D.NAME is still filled from it below: "D." goes
    // before the field's name and the "_" at its end is taken off.
    q.SetSqlText("SELECT Id, Parent, Name AS Name_ FROM ListReports WHERE Id = 900");
    q.open();
    TcsParserFormula f;
    std::vector<std::string> lines{"D.ID + D.PARENT + D.A.B + D.MISSING + [D.NAME]", "// D.NAME"};
    f.ExtractVariables(lines, false);
    EXPECT_EQ(f.VariableNames, (std::vector<std::string>{"D.ID", "D.PARENT", "D.A.B", "D.MISSING", "D.NAME"}));
    // Names that found a field leave VariableNames, so what remains is the list the caller still
    // has to supply by other means.
    f.SetVariablesFromDataSet(q, "D.", "_");
    // D.A.B holds a point after the prefix; the row has no MISSING.
    EXPECT_EQ(f.VariableNames, (std::vector<std::string>{"D.A.B", "D.MISSING"}));
    EXPECT_EQ(f.Interpretator->Variables.Get("D.ID").toString(), "900");
    EXPECT_EQ(f.Interpretator->Variables.Get("D.NAME").toString(), "Остатки");
    lines = {"D.ID + D.PARENT"};
    std::string error;
    Variant result;
    f.Evaluate(lines, error, result);
    EXPECT_EQ(error, "");
    // 900 + 5 = 905: the fields keep their numeric type, for as texts they would have joined into
    // 9005.
    EXPECT_EQ(result.toString(), "905");
}

} // namespace

namespace {

// The module gives the business object its evaluator when the components start.
TEST(csParserFormula, TheBusinessObjectGetsItsEvaluatorAtStart) {
    const qx::modules::Module* m = qx::modules::FindModule("reports");
    ASSERT_NE(m, nullptr);
    TShop shop;
    // MainShop points at a local object, so it is set just for the start steps and cleared again
    // before shop goes out of scope.
    MainShop = &shop;
    qx::modules::StartContext context;
    // Steps of other phases are passed over; the test is about what the "components" phase
    // creates.
    for (const auto& step : m->StartSteps)
        if (step.Phase == "components") step.Run(context);
    MainShop = nullptr;
    ASSERT_NE(shop.ParserFormula, nullptr);
    // The report manager comes with it.
    EXPECT_NE(shop.csReport, nullptr);
    std::vector<std::string> lines{"2 * 21"};
    std::string error;
    Variant result;
    shop.ParserFormula->Evaluate(lines, error, result);
    EXPECT_EQ(result.toString(), "42");
}

// Document numbers and goods names are computed below the reports: they
// reach the business object's evaluator through the trade core's hook.
TEST(csParserFormula, ServicesBelowTheReportsUseTheBusinessObjectsEvaluator) {
    const auto& eval = ShopFormulaEvaluator();
    // The hook is a callable that stays empty until something fills it, so it is tested before
    // being called.
    ASSERT_TRUE(eval);
    ReportVariables().Set("PREFIX", Variant(std::string("Н-")));
    // The lookup says by its return value whether it knows the name. MAIN.IDDOC is given as a
    // number and MAIN.NUMDOC as text, so the first can be doubled to 24 and the second joined to
    // the prefix as Н-12.
    const TFormulaValueLookup lookup = [](const std::string& name, Variant& v) {
        if (name == "MAIN.IDDOC") v = Variant(std::int64_t{12});
        else if (name == "MAIN.NUMDOC") v = Variant(std::string("12"));
        else return false;
        return true;
    };
    struct Case {
        std::string formula;
        bool resultRequired;
        bool ok;
        std::string result;
    };
    // The formula is one string here, and a script's lines are parted by line breaks. The third
    // case fails because RESULT is required and not set; the fourth fails on the unknown name
    // although no RESULT is required.
    for (const Case& c : {Case{"FR.PREFIX + MAIN.NUMDOC", true, true, "Н-12"},
                          Case{"begin\nRESULT := MAIN.IDDOC * 2;\nend", true, true, "24"},
                          Case{"begin\nA := 1;\nend", true, false, ""},
                          Case{"MAIN.NOSUCH + 1", false, false, ""}}) {
        std::string error;
        Variant result;
        EXPECT_EQ(eval(c.formula, lookup, c.resultRequired, error, result), c.ok) << c.formula << ": " << error;
        // The return value and the error text must agree: success leaves the text empty, failure
        // fills it.
        EXPECT_EQ(error.empty(), c.ok) << c.formula;
        if (c.ok) {
            EXPECT_EQ(result.toString(), c.result) << c.formula;
        }
    }
}

} // namespace
