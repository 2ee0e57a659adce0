// The business object's scripts (rounding schemes, the interpreter's
// variables) through the script library and the reports' interpreter.

#include "trade/TradeCoreInstalled.h"
#include "core/data/ReportVariables.h"
#include "reports/csInterpretator.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ShopScriptsTest : public TradeCoreFixture {};

TEST_F(ShopScriptsTest, RoundingSchemesAreUserScripts) {
    exec("DELETE FROM RoundScheme");
    // The script gets the amount as s and hands back the rounded one in Result, so 12.7 becomes
    // 13.
    exec("INSERT INTO RoundScheme (Id, Name, Scheme) VALUES (1, 'До рубля', :S)",
         {{"S", "begin\r\n  Result := Round(s);\r\nend;\r\n"}});
    // Blanks and line breaks alone count as an empty scheme: rounding succeeds and leaves 5.55 as
    // it was.
    exec("INSERT INTO RoundScheme (Id, Name, Scheme) VALUES (2, 'Пусто', :S)", {{"S", " \r\n\t\r\n"}});
    exec("INSERT INTO RoundScheme (Id, Name, Scheme) VALUES (3, 'Ошибка', :S)", {{"S", "begin Result := ; end;"}});
    std::string error;
    double v = 12.7;
    EXPECT_TRUE(shop->RoundByScheme(v, 1, error)) << error << (boxes.empty() ? "" : boxes[0]);
    EXPECT_DOUBLE_EQ(v, 13);
    // The text of a scheme is read and compiled once.
    exec("UPDATE RoundScheme SET Scheme = 'begin Result := 0; end;' WHERE Id = 1");
    // The table's new text would give 0, so getting 2 from 2.2 shows that the scheme compiled
    // earlier was used again.
    v = 2.2;
    EXPECT_TRUE(shop->RoundByScheme(v, 1, error));
    EXPECT_DOUBLE_EQ(v, 2);
    EXPECT_EQ(shop->scripter().CompileCount, 1);

    v = 5.55;
    EXPECT_TRUE(shop->RoundByScheme(v, 2, error));
    EXPECT_DOUBLE_EQ(v, 5.55);
    EXPECT_TRUE(shop->RoundSchemeScript.empty());
    EXPECT_TRUE(boxes.empty());
    // A scheme that does not compile returns false, keeps the value, fills error and shows one
    // box.
    EXPECT_FALSE(shop->RoundByScheme(v, 3, error));
    EXPECT_DOUBLE_EQ(v, 5.55);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ShopScriptsTest, InterpreterVariablesFallBackOnReportVariables) {
    shop->interpretator().Variables.Set("DOC.SUMMA", Variant(5));
    ReportVariables().Set("DATEDOC", Variant(std::string("01.02.2024")));
    // The starting text tells a miss from a hit: a name that is not found leaves v untouched.
    Variant v(std::string("as it was"));
    shop->GetInterpreterVariable("doc.summa", v);
    EXPECT_EQ(v.toInt(), 5);
    // The FR. prefix, in either letter case, leads to the report variables. Without it DATEDOC is
    // not looked up there, and v keeps its text.
    shop->GetInterpreterVariable("fr.DateDoc", v);
    EXPECT_EQ(v.toString(), "01.02.2024");
    v = Variant(std::string("as it was"));
    shop->GetInterpreterVariable("DATEDOC", v);
    EXPECT_EQ(v.toString(), "as it was");
    // A script of the program's interpreter reads report variables and sets them.
    TcsInterpretator& i = shop->interpretator();
    i.Variables.Set("Result", Variant());
    // Zero means the run succeeded. FR. names are read from and written to the report variables,
    // while DOC.SUMMA and RESULT belong to the interpreter: 5 * 2 = 10.
    EXPECT_EQ(i.RunScript({"begin", "  FR.COPY := FR.DATEDOC + '!';", "  RESULT := DOC.SUMMA * 2;", "end"}), 0)
        << (i.Errors.empty() ? "" : i.Errors[0]);
    EXPECT_EQ(ReportVariables().Get("COPY").toString(), "01.02.2024!");
    EXPECT_EQ(i.Variables.Get("RESULT").toInt(), 10);
}

TEST_F(ShopScriptsTest, ANameAScriptAssignsWithoutDeclaringItIsAVariableOfTheInterpreter) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* variable;  // what the run leaves in Variables
        const char* value;
        const char* absent;    // a name the script declared itself
    };
    // In the first case the text 12 becomes a number above 0, so the branch assigns the dotted
    // name IdBuhForm.Id. In the second, 2 * 3 = 6 reaches Total while the declared N stays with
    // the script. In the third, Twice(4) gives 8 and leaves no RESULT behind.
    const Case cases[] = {
        {"an undeclared name assigned, then read",
         {"begin", "  IdBF_ := Str(12);", "  IdBF := StrToFloatDef(IdBF_, 0);", "  if (IdBF > 0) then begin",
          "    IdBuhForm.Id := IdBF;", "  end;", "end"},
         "IdBuhForm.Id", "12", ""},
        {"a declared variable stays the script's",
         {"var N: Integer;", "begin", "  N := 2;", "  Total := N * 3;", "end"}, "Total", "6", "N"},
        {"a function's Result is the function's",
         {"function Twice(X: Integer): Integer;", "begin", "  Result := X * 2;", "end;", "begin",
          "  Got := Twice(4);", "end"},
         "Got", "8", "RESULT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new interpreter for each case, since variables left by one script could satisfy or
        // spoil the checks of the next.
        TcsInterpretator i;
        EXPECT_EQ(i.RunScript(c.lines), 0) << (i.Errors.empty() ? "" : i.Errors[0]);
        EXPECT_EQ(i.Variables.Get(c.variable).toString(), c.value);
        // An empty name means the case has nothing to look for here.
        if (*c.absent) {
            EXPECT_FALSE(i.Variables.Exists(c.absent));
        }
    }
}

} // namespace
