/*
 * Checks the add-in function library through report expressions, report scripts, printed memos and
 * direct calls. The module's service hooks make the functions known once for the suite, and most
 * tests then evaluate an expression with Calc and compare the result as text. Functions that write
 * into a variable are given its name, so their tests set the variable first and read it back
 * afterwards. Report variables, engine variables, the list of libraries and FormatDate are shared
 * beyond one report, and the tests that change them put them back.
 */
#include "reports/objects/TAddFunctionLibrary.h"

#include "core/data/Module.h"
#include "core/data/ReportFunctionDescriptions.h"
#include "core/data/ReportVariables.h"
#include "core/report/Report.h"
#include "core/script/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace rp = qx::report;

// Named: the test programs of this folder compile in batches.
namespace add_function_library_test {

class AddFunctionLibraryTest : public ::testing::Test {
protected:
    // The hooks run before the global script unit is reset and before a test makes its first
    // report. The library installed here stays registered for the whole suite, which the test of
    // name precedence relies on.
    static void SetUpTestSuite() {
        // As the program starts: the object module's hooks come before any report manager.
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        qx::script::resetGlobalUnit();
    }
    // FormatDate is static, so a format set by one test would otherwise change the CREATEDATE
    // results of those that run after it.
    void TearDown() override { TAddFunctionLibrary::FormatDate.clear(); }

    // A title band holding the memo "Memo1".
    static rp::TfrMemoView& titleMemo(rp::TfrReport& r) {
        // The memo lies inside the band, 20 high in a band of 40, and belongs to the page. The
        // returned reference is valid only as long as the report is.
        rp::TfrPage& page = r.AddPage();
        auto* band = page.Add<rp::TfrBandView>("Title");
        band->Type = rp::BandType::ReportTitle;
        band->SetBounds(0, 0, 500, 40);
        auto* memo = page.Add<rp::TfrMemoView>("Memo1");
        memo->SetBounds(0, 0, 300, 20);
        return *memo;
    }
    // What "Memo1" printed.
    static std::string printedMemo(rp::TfrReport& r) {
        // A failed run is recorded but does not end the helper. The loop then reads the first
        // prepared page only, and if several objects there are called "Memo1" the last one gives
        // the text.
        EXPECT_TRUE(r.PrepareReport());
        std::string text;
        for (const auto& o : r.Prepared.Pages.at(0).objects)
            if (o.name == "Memo1") text = o.text;
        return text;
    }
    // What a memo shows for "[expression]".
    static std::string shown(rp::TfrReport& r, const std::string& expression) {
        return r.Calc(expression).toString();
    }
};

// One table covers ordinary calls and the edges: positions past the end, counts of zero, words
// that are not there, leap years and text that is not a number. Each row is an independent
// expression, so a row can be added or removed without touching the others.
TEST_F(AddFunctionLibraryTest, EveryFunctionGivesWhatTheReportWriterExpects) {
    struct Case {
        // Written as in a memo but without the square brackets. Texts stand in single quotes, and
        // a quote inside a text is doubled.
        const char* expression;
        // The result after conversion to text, so logical values read "True" or "False", and an
        // empty text means that nothing was found or copied.
        const char* result;
    };
    // Positions count characters from 1, not bytes: the second 'ж' of 'ёжик ёжик' is at 7. Matches
    // may overlap, so the second 'aa' of 'aaaa' starts at 2. Runs of separators count as one,
    // which makes ';;а;б;;в;' three words. COMPARESTR gives the place of the first difference, 3
    // for 'abc' and 'ab', and 0 for equal texts. PADCENTER puts the odd character on the right:
    // five stars around 'ab' are split into two and three.
    const Case cases[] = {
        // words
        {"ISWORDPRESENT('два', 'один, два;три', ' ,;')", "True"},
        {"ISWORDPRESENT('Два', 'один, два;три', ' ,;')", "False"},
        {"WORDPOSITION(2, '  ab  cd', ' ')", "7"},
        {"WORDPOSITION(3, 'ab cd', ' ')", "0"},
        {"EXTRACTWORD(3, 'а;;б;в', ';')", "в"},
        {"EXTRACTWORD(4, 'а;б', ';')", ""},
        {"WORDCOUNT(';;а;б;;в;', ';')", "3"},
        // positions and pieces
        {"NPOS('aa', 'aaaa', 2)", "2"},
        {"NPOS('aa', 'aaaa', 4)", "0"},
        {"NPOS('a', 'abc', 0)", "0"},
        {"NPOS('ж', 'ёжик ёжик', 2)", "7"},
        {"REPLACESTR('abcabc', 'b', 'bb')", "abbcabbc"},
        {"REPLACESTR('ABab', 'ab', 'x')", "ABx"},
        {"TRIMRIGHT('  a  ')", "  a"},
        {"TRIMLEFT('  a  ')", "a  "},
        {"DELETE('привет', 2, 3)", "пет"},
        {"DELETE('abc', 5, 1)", "abc"},
        {"INSERT('XY', 'abc', 2)", "aXYbc"},
        {"INSERT('XY', 'abc', 10)", "abcXY"},
        {"DATETOSTR('05.03.2024 10:20')", "05.03.2024"},
        {"TIMETOSTR('05.03.2024 10:20')", "10:20:00"},
        {"REPLICATE('ab', 3)", "ababab"},
        {"REPLICATE('-', 0)", ""},
        {"PADLEFT(' 7 ', 3, '0')", "007"},
        {"PADLEFT('12345', 3, '0')", "12345"},
        {"PADRIGHT('ёж', 4, '*')", "ёж**"},
        {"PADCENTER('ab', 7, '*')", "**ab***"},
        {"ENDPOS('abcabc', 'bc')", "5"},
        {"ENDPOS('ab', 'abc')", "0"},
        {"LEFTCOPY('abc', 5)", "abc"},
        {"LEFTCOPY('ёжик', 2)", "ёж"},
        {"RIGHTCOPY('abc', 5)", ""},
        {"RIGHTCOPY('ёжик', 2)", "ик"},
        {"COMPARESTR('abc', 'ab')", "3"},
        {"COMPARESTR('abc', 'abc')", "0"},
        {"COMPARESTR('abc', 'axc')", "2"},
        {"CHR(200)", "И"},
        {"CHR(65)", "A"},
        // numbers
        {"VALIDINT('12')", "True"},
        {"VALIDINT('12a')", "False"},
        {"VALIDFLOAT('1.5')", "True"},
        {"VALIDFLOAT('x')", "False"},
        {"STRTOFLOATDEF('2.5', 1)", "2.5"},
        {"STRTOFLOATDEF('', 1.5)", "1.5"},
        {"STRTOINTDEF('x', 7)", "7"},
        {"STRTOINTDEF('42', 7)", "42"},
        {"STRTOINT('42')", "42"},
        {"STRTOFLOAT('0.25')", "0.25"},
        {"ISRANGENUM(1, 10, 10)", "True"},
        {"ISRANGENUM(1, 10, 11)", "False"},
        // dates
        {"INCDATE('31.01.2024', '1;1;1')", "01.03.2025"},
        {"INCTIME('01.06.2024 23:00', '2;0;0;0')", "02.06.2024 01:00:00"},
        {"DAYSPERMONTH(2024, 2)", "29"},
        {"DAYSPERMONTH(2023, 2)", "28"},
        {"FIRSTDAYOFNEXTMONTH('15.12.2024')", "01.01.2025"},
        {"FIRSTDAYOFPREVMONTH('15.01.2024')", "01.12.2023"},
        {"LASTDAYOFPREVMONTH('10.03.2024')", "29.02.2024"},
        {"INCDAY('31.12.2024', 1)", "01.01.2025"},
        {"INCYEAR('29.02.2024', 1)", "28.02.2025"},
        {"ISRANGEDATE('01.01.2024', '31.01.2024', '31.01.2024')", "True"},
        {"ISRANGEDATE('01.01.2024', '31.01.2024', '01.02.2024')", "False"},
        {"STRTODATEDEF('нет', '01.01.2000')", "01.01.2000"},
        {"STRTODATEDEF('02.03.2024', '01.01.2000')", "02.03.2024"},
        {"VALIDDATE('31.02.2024')", "False"},
        {"VALIDDATE('29.02.2024')", "True"},
        {"INCMONTH('31.01.2023', 1)", "28.02.2023"},
        {"INCMONTH('31.03.2024', -1)", "29.02.2024"},
        {"INCMONTH('15.01.2024', -13)", "15.12.2022"},
        {"ISLEAPYEAR(1900)", "False"},
        {"ISLEAPYEAR(2000)", "True"},
        {"ISLEAPYEAR(2024)", "True"},
        // SQL literals
        {"CREATEDATE('05.03.2024')", "'05.03.2024'"},
        {"CREATEDATE('нет')", "null"},
        {"CREATESTR('O''Brien')", "'O''Brien'"},
        {"CREATESTR('   ')", "null"},
        {"CREATESTR(' a ')", "' a '"},
        {"CREATENUM('12,5')", "12.5"},
        {"CREATENUM('')", "null"},
        {"CREATENUM('abc')", "null"},
        {"CREATENUM('1; drop table Main')", "null"},
    };
    // A single report serves all rows. Month arithmetic keeps to the length of the target month:
    // one month after 31.01.2023 is 28.02.2023, and one year after 29.02.2024 is 28.02.2025.
    rp::TfrReport r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // For the SQL rows the quotes are part of the result. 'O''Brien' reaches the function as
        // O'Brien and comes out with the quote doubled again. Blank text, an invalid date or
        // anything that is not a number becomes the bare word null, and a decimal comma turns into
        // a point.
        EXPECT_EQ(shown(r, c.expression), c.result);
    }
}

TEST_F(AddFunctionLibraryTest, ConversionsThatCannotBeDoneFailTheExpression) {
    rp::TfrReport r;
    // None of these has a default to fall back on, unlike the functions ending in DEF. '1;2' has
    // two parts where INCDATE is given three elsewhere, and the 'x' among INCTIME's four parts is
    // not a number.
    for (const char* e : {"STRTOINT('12a')", "STRTOFLOAT('x')", "INCDATE('01.01.2024', '1;2')",
                          "INCTIME('10:00', '1;x;0;0')"}) {
        SCOPED_TRACE(e);
        EXPECT_THROW(r.Calc(e), rp::ReportError);
    }
}

TEST_F(AddFunctionLibraryTest, CreateDateUsesTheLibrarysDateFormat) {
    rp::TfrReport r;
    // With no format set, the time is written only when there is one: 10:30 appears with its
    // seconds here, while the table above expects the bare date for a value without time.
    EXPECT_EQ(shown(r, "CREATEDATE('05.03.2024 10:30')"), "'05.03.2024 10:30:00'");
    TAddFunctionLibrary::FormatDate = "yyyy/mm/dd";
    // The slash in a format stands for the date separator, which is a dot here, so yyyy/mm/dd
    // prints 2024.03.05.
    EXPECT_EQ(shown(r, "CREATEDATE('05.03.2024')"), "'2024.03.05'");
}

TEST_F(AddFunctionLibraryTest, DateDiffWritesTheDifferenceIntoTheNamedVariable) {
    // The result reads days, months, years. From 31.01 to 01.03 the days give 1 - 31, a borrowed
    // month of 31 days makes that 1, and the months are 3 - 1 - 1 = 1.
    EXPECT_EQ(TAddFunctionLibrary::DateDifference(TDateTime::fromDate(2024, 1, 31), TDateTime::fromDate(2024, 3, 1)),
              "1;1;0");
    // The same two dates the other way round must give the same text: the difference carries no
    // sign.
    EXPECT_EQ(TAddFunctionLibrary::DateDifference(TDateTime::fromDate(2024, 3, 1), TDateTime::fromDate(2024, 1, 31)),
              "1;1;0");
    // The days are 10 - 20 + 31 = 21. The borrowed month leaves -1 months, which becomes 11 by
    // taking a year, so 4 years become 3.
    EXPECT_EQ(TAddFunctionLibrary::DateDifference(TDateTime::fromDate(2020, 5, 20), TDateTime::fromDate(2024, 5, 10)),
              "21;11;3");
    rp::TfrReport r;
    // The variable exists before the call, since DATEDIFF writes into a variable it finds by name.
    // The function's own result is an empty text, as the next line checks.
    r.ScriptVariables.Set("Res", Variant(std::string()));
    EXPECT_EQ(shown(r, "DATEDIFF('31.01.2024', '01.03.2024', Res)"), "");
    EXPECT_EQ(shown(r, "Res"), "1;1;0");
    // A program variable by its FR. name, and a memo that reads it.
    ReportVariables().Set("PERIOD", Variant(std::string()));
    r.Calc("DATEDIFF('01.01.2024', '03.02.2025', FR.PERIOD)");
    EXPECT_EQ(ReportVariables().Get("PERIOD").toString(), "2;1;1");
    // Report variables belong to the program and not to this report, so the name is removed before
    // other tests can see it.
    ReportVariables().Remove("PERIOD");
    // In a printed memo.
    rp::TfrReport printedReport;
    // The first bracket prints nothing but fills the variable, and the second prints it. This
    // works only because the brackets of a memo are worked out from left to right.
    titleMemo(printedReport).SetMemoText("[DATEDIFF('10.01.2024', '25.01.2024', Разница)][Разница]");
    printedReport.ScriptVariables.Set("Разница", Variant(std::string()));
    EXPECT_EQ(printedMemo(printedReport), "15;0;0");
}

TEST_F(AddFunctionLibraryTest, SwapExchangesTheValuesOfTwoVariables) {
    rp::TfrReport r;
    // One value is a number and the other a text, so the test also shows that the types change
    // places along with the values.
    r.ScriptVariables.Set("A", Variant(1));
    r.ScriptVariables.Set("B", Variant("два"));
    r.Calc("SWAP(A, B)");
    EXPECT_EQ(r.ScriptVariables.Get("A"), Variant("два"));
    EXPECT_EQ(r.ScriptVariables.Get("B"), Variant(1));
    // A report variable of the program and a global one of the engine.
    ReportVariables().Set("X", Variant(10));
    rp::frVariables().Set("Y", Variant(20));
    // The two names live in different stores, FR.X among the program's report variables and Y
    // among the engine's. Each value has to land in the store of the other name.
    r.Calc("SWAP(FR.X, Y)");
    EXPECT_EQ(ReportVariables().Get("X"), Variant(20));
    EXPECT_EQ(rp::frVariables().Get("Y"), Variant(10));
    ReportVariables().Remove("X");
    rp::frVariables().Remove("Y");
    // Both names must exist. An unknown one fails the expression with a ReportError instead of
    // creating a variable.
    EXPECT_THROW(r.Calc("SWAP(A, Nowhere)"), rp::ReportError);
}

TEST_F(AddFunctionLibraryTest, ReportScriptsCallTheLibrarysFunctions) {
    rp::TfrReport r;
    // Fewer arguments than the most a function takes; the engine's own Copy beside them.
    titleMemo(r).Script = {"Memo1.Memo := RIGHTCOPY('abcdef', 2) + PADLEFT('7', 3, '0') + Copy('xyz', 1, 1);"};
    EXPECT_EQ(printedMemo(r), "ef007x");
}

TEST_F(AddFunctionLibraryTest, TheLibraryListsItsFunctionsWithSyntaxAndDescription) {
    TAddFunctionLibrary lib;
    // The number of functions is fixed here, so adding or removing one means changing this line
    // and the one that counts distinct names. List is sorted, while NamesInListOrder keeps its own
    // order from ISWORDPRESENT to SWAP.
    ASSERT_EQ(lib.List.size(), 46u);
    EXPECT_TRUE(std::is_sorted(lib.List.begin(), lib.List.end()));
    EXPECT_EQ(std::set<std::string>(lib.List.begin(), lib.List.end()).size(), 46u);
    const auto& order = TAddFunctionLibrary::NamesInListOrder();
    EXPECT_EQ(order.front(), "ISWORDPRESENT");
    EXPECT_EQ(order.back(), "SWAP");
    std::set<std::string> categories;
    for (const std::string& name : order) {
        const auto& all = frFunctionDescriptions();
        auto it = std::find_if(all.begin(), all.end(), [&](const auto& d) { return d.Name == name; });
        ASSERT_NE(it, all.end()) << name;
        // Compares the name together with the opening bracket, so a syntax line that belongs to a
        // longer name with the same beginning does not pass.
        EXPECT_EQ(it->Syntax().substr(0, name.size() + 1), name + "(") << name;
        EXPECT_FALSE(it->Text().empty()) << name;
        categories.insert(it->Category);
    }
    EXPECT_EQ(categories, (std::set<std::string>{"Строковые", "Арифметические", "Дата и время", "Прочие", "SQL"}));
    const auto& all = frFunctionDescriptions();
    auto npos = std::find_if(all.begin(), all.end(), [](const auto& d) { return d.Name == "NPOS"; });
    ASSERT_NE(npos, all.end());
    // One text holds both parts: the syntax stands before the slash and the explanation after it.
    EXPECT_EQ(npos->Description,
              "NPOS(<Подстрока>,<Строка>,<Число>)/Ищет позицию N-го <Число> вхождения подстроки <Подстрока> в строке "
              "<Строка> и возвращает результат.");
}

TEST_F(AddFunctionLibraryTest, ItsNamesComeBeforeTheLibrariesRegisteredAfterItAndTheEngineFunctions) {
    // The program's library, registered later by the report manager, has
    // a STRTOINT of its own.
    struct Later : rp::TfrFunctionLibrary {
        Later() { List = {"STRTOINT", "LATERONLY"}; }
        void DoFunction(const std::string&, std::vector<Variant>&, Variant& value) override { value = Variant("later"); }
    } later;
    rp::frRegisterFunctionLibrary(&later);
    rp::TfrReport r;
    // Both libraries know STRTOINT, and the one registered first answers, so the result is 12 and
    // not "later". The leading space is accepted.
    EXPECT_EQ(shown(r, "STRTOINT(' 12')"), "12");
    EXPECT_EQ(shown(r, "LATERONLY(1)"), "later");
    // The engine's own CompareStr would give a difference of letters.
    EXPECT_EQ(shown(r, "CompareStr('abc', 'abd')"), "3");
    // The registry was given the address of a local object, so it has to be taken out before the
    // test returns.
    rp::frUnRegisterFunctionLibrary(&later);
}

// This test does not use the fixture and registers a library of its own, because which arguments
// are names depends on the libraries known at that moment.
TEST(AddFunctionNameArguments, BareNamesInNameArgumentsBecomeTexts) {
    TAddFunctionLibrary lib;
    rp::frRegisterFunctionLibrary(&lib);
    // Only the third argument of DATEDIFF is a name, so D1 and D2 stay bare. The comma inside
    // INCDAY must not be counted as one of DATEDIFF's own.
    EXPECT_EQ(rp::frQuoteNameArguments("DATEDIFF(D1, INCDAY(D2, 1), Res)"), "DATEDIFF(D1, INCDAY(D2, 1), 'Res')");
    // The function name matches in any case, square brackets around a variable give way to quotes,
    // and the spaces around the arguments are kept.
    EXPECT_EQ(rp::frQuoteNameArguments("swap( [Моя переменная] , FR.X )"), "swap( 'Моя переменная' , 'FR.X' )");
    // Texts, expressions and other functions stay as they are.
    EXPECT_EQ(rp::frQuoteNameArguments("SWAP('A', B + 1) + ' SWAP(C, D)'"), "SWAP('A', B + 1) + ' SWAP(C, D)'");
    // A call behind a dot belongs to another object, and in the next line SWAP is only the end of
    // a longer name. Neither may be changed.
    EXPECT_EQ(rp::frQuoteNameArguments("Q.SWAP(A, B)"), "Q.SWAP(A, B)");
    EXPECT_EQ(rp::frQuoteNameArguments("MYSWAP(A, B)"), "MYSWAP(A, B)");
    rp::frUnRegisterFunctionLibrary(&lib);
}

} // namespace add_function_library_test
