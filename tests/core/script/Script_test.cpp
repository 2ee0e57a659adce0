/*
 * Runs small Pascal programs through compile and execute and compares the lines they print, or the
 * errors and positions they give, with what is expected. Printer ties a Script to a
 * host-registered Print, and most tests go through its run method or drive its script directly
 * when they need the error. Several tests have no fixed answers: they write one computation in two
 * ways, one meant for a fast path and one for the general path, and require the same outcome,
 * errors included. The later tests work from the host's side, with hooks, stopping, time limits,
 * saved compiled forms and host functions.
 */
#include "core/script/Script.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "core/data/CommonUtil.h"
#include "core/script/Ops.h"
#include "core/script/ScriptObjects.h"
#include "core/script/StdLibrary.h"

using namespace qx::script;

namespace {

// A script with a host-registered Print that collects what the script writes.
struct Printer {
    Script script;
    std::vector<std::string> lines;
    // The handler captures this and writes into lines, so a Printer must stay at one address while
    // its script can run. The tests keep it as a local variable for that reason.
    Printer() {
        script.addFunction("procedure Print(S: Variant)", [this](const Variant&, const ClassInfo*, const std::string&,
                                                                 std::vector<Variant>& a) {
            // Values are collected as text, so expectations compare what toString writes: a
            // Boolean appears as "True" and a float without a fraction as "3".
            lines.push_back(a[0].toString());
            return Variant();
        });
    }
    // Clears the earlier lines, so one Printer can run many programs. A compile error is recorded
    // as a test failure and gives an empty list, so a test that expects no output still fails on
    // it. A RuntimeError is not caught here and passes on to the caller.
    std::vector<std::string> run(const std::string& text) {
        lines.clear();
        script.setText(text);
        if (!script.compile()) {
            ADD_FAILURE() << "compile: " << script.errorMessage() << " at " << script.errorPos() << "\n" << text;
            return {};
        }
        script.execute();
        return lines;
    }
};

// One program with the lines it must print. The feature text is what a failing row is recognised
// by, in the parameter printer as well as in the assertion messages.
struct Row {
    const char* feature;
    const char* program;
    std::vector<std::string> output;
};

// Some rows fix a rule by their numbers. -7 div 2 gives -3, so div cuts toward zero, while storing
// 2.6 in an Integer gives 3. In the loop row the odd values 1 + 3 + 5 + 7 + 9 make 25, Break
// leaves i at 11 and repeat takes it down to 4. A set is a bit mask: s = 1 + 4 = 5 holds 4 but not
// 2. Null + 1 stays Null, and ordering Null against 1 is False both for < and for >=.
const Row kPrograms[] = {
    {"integer arithmetic and precedence", "begin Print(2 + 3 * 4); Print((2 + 3) * 4); Print(7 div 2); Print(7 mod 3); Print(-7 div 2); end.",
     {"14", "20", "3", "1", "-3"}},
    {"real division and floats", "begin Print(7 / 2); Print(1.5 * 2); Print(10 / 4 * 2); end.", {"3.5", "3", "5"}},
    {"strings, concatenation, quotes and char codes", "begin Print('It''s ' + 'ok'); Print('a'#66'c'); Print(#$41); end.",
     {"It's ok", "aBc", "A"}},
    {"comparisons of mixed values", "begin Print(1 < 2); Print('a' < 'b'); Print(2 = 2.0); Print('10' = 10); Print(1 <> 1); end.",
     {"True", "True", "True", "True", "False"}},
    {"boolean and bitwise operators", "begin Print(True and not False); Print(5 and 3); Print(5 or 2); Print(5 xor 1); Print(1 shl 4); Print(256 shr 4); end.",
     {"True", "1", "7", "4", "16", "16"}},
    {"variables and typed assignment", "var i: Integer; s: String; d: Double; b: Boolean; begin i := 2.6; s := 15; d := 3; b := 1; Print(i); Print(s + '!'); Print(d / 2); Print(b); end.",
     {"3", "15!", "1.5", "True"}},
    {"constants", "const N = 10; S = 'x' + 'y'; begin Print(N * 2); Print(S); end.", {"20", "xy"}},
    {"if then else", "var x: Integer; begin x := 5; if x > 3 then Print('big') else Print('small'); if x > 7 then Print('no') else if x = 5 then Print('five'); end.",
     {"big", "five"}},
    {"case with ranges, lists and else", "var i: Integer; begin for i := 1 to 5 do case i of 1: Print('one'); 2, 3: Print('few'); 4..9: Print('many') else Print('?') end; end.",
     {"one", "few", "few", "many", "many"}},
    {"case on strings", "var s: String; begin s := 'b'; case s of 'a': Print(1); 'b': Print(2); end; end.", {"2"}},
    {"for to and downto", "var i: Integer; s: String; begin for i := 1 to 3 do s := s + IntToStr(i); for i := 3 downto 1 do s := s + IntToStr(i); Print(s); end.",
     {"123321"}},
    {"while, repeat, break and continue", "var i, n: Integer; begin i := 0; n := 0; while True do begin Inc(i); if i > 10 then Break; if i mod 2 = 0 then Continue; n := n + i; end; Print(n); repeat Dec(i) until i < 5; Print(i); end.",
     {"25", "4"}},
    {"procedures with value, var, const and out parameters", "procedure P(a: Integer; var b: Integer; const c: String; out d: String); begin a := a + 1; b := b + a; d := c + '!'; end; var x, y: Integer; s: String; begin x := 1; y := 10; P(x, y, 'hi', s); Print(x); Print(y); Print(s); end.",
     {"1", "12", "hi!"}},
    {"functions: Result and the function name", "function Sq(x: Integer): Integer; begin Result := x * x; end; function Cube(x: Integer): Integer; begin Cube := x * Sq(x); end; begin Print(Sq(4)); Print(Cube(3)); end.",
     {"16", "27"}},
    {"default parameter values", "function F(a: Integer; b: Integer = 10; c: String = 'z'): String; begin Result := IntToStr(a + b) + c; end; begin Print(F(1)); Print(F(1, 2)); Print(F(1, 2, 'q')); end.",
     {"11z", "3z", "3q"}},
    {"open array parameters", "function Sum(const A: array of Variant): Integer; var i: Integer; begin Result := 0; for i := 0 to High(A) do Result := Result + A[i]; end; begin Print(Sum([1, 2, 3, 4])); Print(Sum([])); end.",
     {"10", "0"}},
    {"recursion, forward declarations and calls of routines declared later",
     "function Later(x: Integer): Integer; forward; function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1); end; function A: Integer; begin Result := B * 2; end; function B: Integer; begin Result := Later(1) div 50; end; function Later(x: Integer): Integer; begin Result := x * 100; end; begin Print(Fact(10)); Print(A); end.",
     {"3628800", "4"}},
    {"nested routines reach the outer locals", "function Outer(x: Integer): Integer; var k: Integer; procedure Add(n: Integer); begin k := k + n * x; end; begin k := 0; Add(1); Add(2); Result := k; end; begin Print(Outer(10)); end.",
     {"30"}},
    {"exit with and without a value", "function F(x: Integer): String; begin if x < 0 then Exit('neg'); Result := 'pos'; end; procedure P; begin Print('a'); Exit; Print('b'); end; begin Print(F(-1)); Print(F(1)); P; end.",
     {"neg", "pos", "a"}},
    {"static arrays", "var a: array[1..3] of Integer; m: array[0..1, 0..1] of String; i: Integer; begin for i := 1 to 3 do a[i] := i * i; Print(a[1] + a[2] + a[3]); m[1, 0] := 'x'; m[0][1] := 'y'; Print(m[1][0] + m[0, 1]); Print(Low(a)); Print(High(a)); end.",
     {"14", "xy", "1", "3"}},
    {"dynamic arrays", "var a: array of String; i: Integer; begin SetLength(a, 3); for i := 0 to 2 do a[i] := Chr(65 + i); SetLength(a, 4); a[3] := 'D'; Print(Length(a)); Print(a[0] + a[3]); end.",
     {"4", "AD"}},
    {"variant arrays of several dimensions", "var v: Variant; begin v := VarArrayCreate([0, 2, 1, 3], varVariant); v[2, 3] := 'z'; Print(VarArrayHighBound(v, 1)); Print(VarArrayLowBound(v, 2)); Print(v[2, 3]); Print(VarArrayDimCount(v)); end.",
     {"2", "1", "z", "2"}},
    {"redim preserving and VarArrayOf", "var v: Variant; begin v := VarArrayOf([1, 'two', 3.5]); VarArrayRedim(v, 4); v[4] := 5; Print(v[1]); Print(v[2]); Print(VarArrayHighBound(v, 1)); Print(v[4]); end.",
     {"two", "3.5", "4", "5"}},
    {"sets as integers and in", "const A = 1; B = 2; C = 4; var s: Integer; begin s := A + C; Print(C in s); Print(B in s); Print(3 in [1, 2, 3]); Print(7 in [1..5]); Print('b' in ['a', 'b']); s := [A, B]; Print(s); end.",
     {"True", "False", "True", "False", "True", "3"}},
    {"try except with ExceptionMessage and on E", "begin try raise Exception.Create('bad'); except Print(ExceptionMessage); end; try StrToInt('x'); except on E: EConvertError do Print(E.ClassName); end; end.",
     {"bad", "EConvertError"}},
    {"a raised exception is of the class it was made by", "begin try raise EAbort.Create('no'); except on E: EConvertError do Print('conv'); on E: EAbort do Print(E.ClassName + ' ' + E.Message); end; end.",
     {"EAbort no"}},
    {"try finally runs on exit paths", "procedure P; begin try Print('body'); Exit; finally Print('finally'); end; end; begin P; Print('after'); end.",
     {"body", "finally", "after"}},
    {"raise re-raises inside except", "begin try try raise Exception.Create('inner'); except Print('caught'); raise; end; except Print('outer ' + ExceptionMessage); end; end.",
     {"caught", "outer inner"}},
    {"with on a script-made object", "var e: Exception; begin e := Exception.Create('m'); with e do Print(Message); e.Free; end.", {"m"}},
    {"Cyrillic identifiers, case folding and comments", "var Сумма: Integer; { block } (* old *) begin // line\n сумма := 5; СУММА := СуММа + 1; Print(Сумма); end.",
     {"6"}},
    {"text counts characters, Chr and Ord use the Cyrillic code page", "var s: String; begin s := 'Привет'; Print(Length(s)); Print(Copy(s, 2, 3)); Print(Pos('вет', s)); Print(Chr(200)); Print(Ord('я')); Delete(s, 1, 3); Print(s); Insert('Мир', s, 4); Print(s); Print(s[1]); end.",
     {"6", "рив", "4", "И", "255", "вет", "ветМир", "в"}},
    {"Copy, Pos and Length on variables, constants and other values",
     "var s, e: String; v: Variant; i: Integer; begin s := 'Привет, мир'; i := 0; v := 12345; Print(Copy(s, 9, 3)); Print(Copy(s, i, 2)); Print(Copy(s, 11, 5)); Print(Copy(s, 12, 1) + '|'); Print(Copy(s, 2, -1) + '|'); Print(Pos('мир', s)); Print(Pos(e, s)); Print(Pos('x', s)); Print(Length(s)); Print(Copy(v, 2, 2)); Print(Pos(3, v)); Print(Length(v)); Print(Length(e)); end.",
     {"мир", "Пр", "р", "|", "|", "9", "0", "0", "11", "23", "3", "5", "0"}},
    {"string helpers", "begin Print(UpperCase('абвgh')); Print(Trim('  x  ') + '|'); Print(IntToStr(-5) + FloatToStr(0.1 + 0.2)); Print(Format('%d-%s-%.2f-%5s|', [7, 'x', 3.14159, 'ab'])); Print(StringOfChar('*', 3)); end.",
     {"АБВGH", "x|", "-50.3", "7-x-3.14-   ab|", "***"}},
    {"money stays exact", "var c: Currency; i: Integer; begin c := 0; for i := 1 to 10 do c := c + 0.1; Print(c); Print(c * 3); Print(c = 1); end.",
     {"1", "3", "True"}},
    {"dates", "var d: TDateTime; y, m, dd: Word; begin d := EncodeDate(2024, 2, 28) + 1; DecodeDate(d, y, m, dd); Print(dd); Print(FormatDateTime('dd.mm.yyyy', d)); Print(DateToStr(IncMonth(d, 1))); end.",
     {"29", "29.02.2024", "29.03.2024"}},
    {"null and unassigned", "var v: Variant; begin Print(VarIsEmpty(v)); v := Null; Print(VarIsNull(v)); Print(v = Null); Print(v + 1 = Null); Print(v < 1); Print(v >= 1); Print(v <> 1); end.",
     {"True", "True", "True", "True", "False", "False", "True"}},
    {"typecasts", "begin Print(Integer('A')); Print(String(5) + '!'); Print(Boolean(0)); end.", {"65", "5!", "False"}},
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stand in the namespace
// of Row. Without it a failing parameter would be shown as raw bytes instead of the feature name.
void PrintTo(const Row& r, std::ostream* os) { *os << r.feature; }

class Programs : public ::testing::TestWithParam<Row> {};

// Each row gets a fresh Printer, so variables or state of one program cannot leak into the next.
TEST_P(Programs, WriteTheExpectedLines) {
    Printer p;
    EXPECT_EQ(p.run(GetParam().program), GetParam().output) << GetParam().feature;
}

// Makes one test per row, so a failing program does not keep the later ones from running. A new
// language feature needs just a new row in kPrograms.
INSTANTIATE_TEST_SUITE_P(Language, Programs, ::testing::ValuesIn(kPrograms));

// The expected position is text of the form "line:column", both counted from 1. The message is
// matched by a part of it, so its other wording may change without breaking the test.
struct ErrorRow {
    const char* program;
    const char* pos;
    const char* messagePart;
};

TEST(Compile, ErrorsGiveMessageAndPosition) {
    const ErrorRow rows[] = {
        {"begin\n  x := 1;\nend.", "2:3", "x"},
        {"var i: Integer;\nbegin\n  i := 1\n  i := 2;\nend.", "4:3", "';'"},
        {"begin\n  Foo(1);\nend.", "2:3", "Foo"},
        {"var s: TNoSuchType;\nbegin end.", "1:8", "TNoSuchType"},
        {"procedure P(var a: Integer); begin end;\nbegin\n  P(1 + 2);\nend.", "3:5", "a"},
        {"begin\n  Break;\nend.", "2:3", "break"},
        {"begin\n  s := 'open\nend.", "2:8", "строка"},
        // The text is read as it is parsed: the first fault is the one reported.
        {"begin\n  Print(1 +);\n  s := 'open\nend.", "2:12", "выражение"},
        {"const C = 1;\nbegin\n  C := 2;\nend.", "3:3", "C"},
        // A fault of the syntax comes before one of the meaning, wherever they stand.
        {"begin\n  x := 1;\n  y := ;\nend.", "3:8", "выражение"},
        {"var s: TNoSuchType;\nbegin\n  s := (1;\nend.", "3:10", "')'"},
        {"begin\n  x := 1;\n", "3:1", "'end'"},
        {"begin\n  x := 1;\nend. y", "3:6", "конец текста"},
        // Columns count characters after names of Latin and Cyrillic letters, digits and tabs.
        {"var a1_b, Счёт2: Integer;\nbegin\n\ta1_b := 12345 + Счёт2x;\nend.", "3:18", "Счёт2x"},
        {"var Ключ9z: Integer;\nbegin\n  Ключ9z := 1.5e3; Нет := 2;\nend.", "3:20", "Нет"},
    };
    for (const ErrorRow& r : rows) {
        Script s;
        s.setText(r.program);
        // A faulty text makes compile return false rather than throw. The message and position are
        // then read from the script.
        EXPECT_FALSE(s.compile()) << r.program;
        EXPECT_EQ(s.errorPos(), r.pos) << r.program << "\n" << s.errorMessage();
        EXPECT_NE(s.errorMessage().find(r.messagePart), std::string::npos) << s.errorMessage();
    }
}

// Builds head, count copies of piece, then tail. The count must not be negative, since it is
// multiplied with a size for the reserve. For example "begin Print(1", " + 1", 2 and "); end."
// give "begin Print(1 + 1 + 1); end.".
std::string repeated(const std::string& head, const std::string& piece, int count, const std::string& tail) {
    std::string s = head;
    s.reserve(head.size() + piece.size() * count + tail.size());
    for (int i = 0; i < count; ++i) s += piece;
    return s + tail;
}

TEST(Compile, LongOperatorChainsCompileAndRunWithoutRecursion) {
    Printer p;
    // Constants fold while compiling; variables give a chain evaluated at run time.
    EXPECT_EQ(p.run(repeated("begin Print(1", " + 1", 22000, "); end.")), std::vector<std::string>{"22001"});
    // With x = 2 each piece adds 2 * 2 - 2 = 2, so the sum is 2 + 30000 * 2 = 60002. A parser or
    // evaluator that descended one native call per operator would need a stack tens of thousands
    // of frames deep here.
    EXPECT_EQ(p.run(repeated("var x: Integer; begin x := 2; Print(x", " + x * 2 - x", 30000, "); end.")),
              std::vector<std::string>{"60002"});
    EXPECT_EQ(p.run(repeated("var b: Boolean; begin b := True; Print(b", " and b", 5000, " or False); end.")),
              std::vector<std::string>{"True"});
    // One character to start with and 40 appended give 41. The chain stands inside an argument, so
    // it is evaluated for Length and not stored in a variable.
    EXPECT_EQ(p.run(repeated("var s: String; begin s := 'a'; Print(Length(s", " + s", 40, ")); end.")),
              std::vector<std::string>{"41"});
}

TEST(Compile, DeepNestingIsACompileErrorNotACrash) {
    // Each text nests another construct: brackets, unary minus, blocks, member access, calls and
    // if statements. The first, third and fifth open far more levels than their tails close, so
    // the nesting limit must be met before the parser can complain about a missing bracket or end.
    const std::string programs[] = {
        repeated("begin Print(", "(", 100000, "1); end."),
        repeated("begin Print(", "-", 100000, "1); end."),
        repeated("begin ", "begin ", 100000, "end."),
        repeated("var e: Exception; begin Print(e", ".Message", 50000, "); end."),
        repeated("begin Print(", "Abs(", 50000, "1); end."),
        repeated("begin ", "if True then ", 100000, "Print(1); end."),
    };
    for (const std::string& text : programs) {
        Printer p;
        p.script.setText(text);
        // The texts run up to more than a million characters, so a failure shows just the first
        // 40.
        EXPECT_FALSE(p.script.compile()) << text.substr(0, 40);
        EXPECT_NE(p.script.errorMessage().find("вложенность"), std::string::npos)
            << text.substr(0, 40) << ": " << p.script.errorMessage();
    }
}

// A chain of else if must not count as nesting, unlike the if inside then of the test above. The
// line breaks put branch k on text line k + 1, which the line check below relies on.
TEST(Compile, LongElseIfChainsAreFlat) {
    std::string text = "var i, n: Integer; begin n := 0; for i := 0 to 399 do begin if i = 0 then n := n + 1";
    // Branch k adds k + 1, so each branch leaves its own amount in n and a wrongly chosen one
    // changes the total. The values 300 to 399 match no branch and fall to the else part. Together
    // that is 45150 + 100000 = 145150.
    for (int k = 1; k < 300; ++k) text += "\n else if i = " + std::to_string(k) + " then n := n + " + std::to_string(k + 1);
    text += "\n else n := n + 1000; end; Print(n); end.";
    Printer p;
    // 1 + 2 + ... + 300 from the branches, 100 times 1000 from the else part.
    EXPECT_EQ(p.run(text), std::vector<std::string>{std::to_string(300 * 301 / 2 + 100 * 1000)});
    EXPECT_TRUE(p.script.isExecutableLine(150));
    // With i = 5 none of the 100001 conditions holds, so the run has to walk the whole chain
    // before it reaches the else part.
    EXPECT_EQ(p.run(repeated("var i: Integer; begin i := 5; if i = 0 then Print(0)", " else if i = 1 then Print(1)", 100000,
                             " else Print('last'); end.")),
              std::vector<std::string>{"last"});
}

TEST(Compile, OtherSyntaxesAreRefusedWithAClearMessage) {
    Script s;
    // The name is accepted here and refused later by compile, whose message must repeat it.
    s.setSyntaxName("C++Script");
    s.setText("{ int a = 1; }");
    EXPECT_FALSE(s.compile());
    EXPECT_NE(s.errorMessage().find("C++Script"), std::string::npos);
    EXPECT_NE(s.errorMessage().find("не поддерживается"), std::string::npos);
}

TEST(Compile, UsesAsksForUnitsAndNamesTheFaultyUnit) {
    Printer p;
    // The handler fills text and returns true for a unit it knows. Returning false means there is
    // no such unit, which turns into a compile error that names it.
    p.script.onGetUnit = [](Script&, const std::string& name, std::string& text) {
        if (name == "Lib") text = "var Counter: Integer;\nfunction Twice(x: Integer): Integer; begin Result := x * 2; end;\nbegin Counter := 5; end.";
        else if (name == "Broken") text = "procedure X;\nbegin\n  y := 1;\nend;\nbegin end.";
        else return false;
        return true;
    };
    // Counter is 5 only if the unit's own begin block ran before the main block of the script that
    // uses it. Twice then gives 10.
    EXPECT_EQ(p.run("uses Lib; begin Print(Twice(Counter)); end."), std::vector<std::string>{"10"});
    EXPECT_TRUE(p.script.isExecutableLine(3, "Lib"));

    p.script.setText("uses Broken; begin end.");
    EXPECT_FALSE(p.script.compile());
    // The undeclared y stands in the unit, so the position 3:3 counts in the unit's text and
    // errorUnit tells which text that is.
    EXPECT_EQ(p.script.errorUnit(), "Broken");
    EXPECT_EQ(p.script.errorPos(), "3:3");

    // The unit still has its fault of meaning, yet the main text's syntax fault is the one
    // reported. Its semicolon at column 26 stands where an argument was needed. An empty errorUnit
    // stands for the main text.
    p.script.setText("uses Broken; begin Print(; end.");
    EXPECT_FALSE(p.script.compile());
    EXPECT_EQ(p.script.errorUnit(), "");
    EXPECT_EQ(p.script.errorPos(), "1:26");

    p.script.setText("uses Missing; begin end.");
    EXPECT_FALSE(p.script.compile());
    EXPECT_NE(p.script.errorMessage().find("Missing"), std::string::npos);
}

// The call chain starts with the innermost routine and gives for each one the place reached in it:
// the division for Inner, the call of Inner for Outer. The main block adds no entry, hence two.
TEST(Run, ErrorsCarryPositionUnitAndCallChain) {
    Printer p;
    p.script.setText("procedure Inner;\nbegin\n  Print(1 div 0);\nend;\nprocedure Outer;\nbegin\n  Inner;\nend;\nbegin\n  Outer;\nend.");
    ASSERT_TRUE(p.script.compile());
    try {
        p.script.execute();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.pos.line, 3);
        EXPECT_EQ(e.className, "EDivByZero");
        // Fatal on purpose: the next two lines index into the chain and would read past its end if
        // it were shorter.
        ASSERT_EQ(e.callChain.size(), 2u);
        EXPECT_EQ(e.callChain[0], "Inner (3:3)");
        EXPECT_EQ(e.callChain[1], "Outer (7:3)");
    }
    // The position also stays readable on the script after the exception has been caught.
    EXPECT_EQ(p.script.errorPos(), "3:3");
}

TEST(Run, FaultsBecomeScriptErrorsNotCrashes) {
    // Each program must compile and fail only when run, even a[5] with its constant index outside
    // 0..2 and the division by a literal zero. The first recurses without end, so it also needs a
    // depth limit that acts before the native stack runs out.
    const char* programs[] = {
        "function F(n: Integer): Integer; begin Result := F(n + 1); end; begin F(1); end.",
        "var a: array[0..2] of Integer; begin a[5] := 1; end.",
        "var e: Exception; begin Print(e.Message); end.",
        "var s: String; begin s := 'abc'; Print(s[10]); end.",
        "var x: Double; begin x := 1 / 0; end.",
        "begin Print(StrToInt('12a')); end.",
    };
    for (const char* text : programs) {
        Printer p;
        p.script.setText(text);
        ASSERT_TRUE(p.script.compile()) << text << p.script.errorMessage();
        EXPECT_THROW(p.script.execute(), RuntimeError) << text;
    }
}

// A set's range may end at either end of the integers without running past it.
TEST(Run, SetRangesReachTheEndsOfTheIntegers) {
    // The first range has three elements, so the high bound is 2 and s[2] is the greatest integer.
    // A loop that steps its counter once more after the last element would overflow there. The
    // least integer is written as -9223372036854775807 - 1 because its positive counterpart does
    // not fit a signed 64-bit number.
    Printer p;
    EXPECT_EQ(p.run("var s: Variant; begin s := [9223372036854775805..9223372036854775807]; Print(VarArrayHighBound(s, 1)); "
                    "Print(s[2]); s := [-9223372036854775807 - 1..-9223372036854775807 - 1]; Print(s[0]); end."),
              (std::vector<std::string>{"2", "9223372036854775807", "-9223372036854775808"}));
}

TEST(Run, RoundOfAFloatTiesToEvenWhateverTheRoundingMethod) {
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. In the last call
    // 1237.5 / 5 = 247.5 becomes 248, and times 5 that is 1240. Both settings of RoundMethod must
    // give the same lines.
    for (std::int16_t method : {0, 1}) {
        RoundMethod = method;
        Printer p;
        EXPECT_EQ(p.run("begin Print(Round(2.5)); Print(Round(3.5)); Print(Round(-2.5)); Print(Round(2.6)); "
                        "Print(Round(1237.5 / 5) * 5); end."),
                  (std::vector<std::string>{"2", "4", "-2", "3", "1240"}))
            << "ROUND_METHOD " << method;
    }
    // RoundMethod outlives this test, so it is put back to 0 for the tests that run afterwards in
    // the same process.
    RoundMethod = 0;
}

TEST(Run, FloatsAreWrittenInTheGeneralFormat) {
    // 15 significant digits; plain digits from 1E-5 up to below 1E15.
    const std::pair<const char*, const char*> rows[] = {
        {"0.000025", "0.000025"},         {"0.00001", "0.00001"},
        {"0.000012345", "0.000012345"},   {"0.0000099", "9.9E-6"},
        {"-0.000025", "-0.000025"},       {"1.5E-7", "1.5E-7"},
        {"0.1 + 0.2", "0.3"},             {"123456789012345", "123456789012345"},
        {"999999999999999.0", "999999999999999"}, {"1E15", "1E15"},
        {"-1.5E20", "-1.5E20"},           {"1234567890123456789.0", "1.23456789012346E18"},
        {"9999999999999999.0", "1E16"},   {"2.5", "2.5"},
        {"1 / 3", "0.333333333333333"},   {"100.0", "100"},
    };
    Printer p;
    for (const auto& [value, text] : rows) {
        std::string expr = value;
        // The value is written in three ways: by FloatToStr, by assignment to a String and by
        // Format with %g. They must agree, so one expected text serves for the three lines.
        auto out = p.run("var x: Double; s: String; begin x := " + expr + "; s := x; Print(FloatToStr(x)); Print(s); Print(Format('%g', [x])); end.");
        EXPECT_EQ(out, (std::vector<std::string>{text, text, text})) << value;
    }
}

// The inner handler changes the message of the object it names and then raises again without an
// operand. The outer handler must see the change, so raise has to pass on that same object and not
// a copy of the first error.
TEST(Run, BareRaiseInAHandlerRaisesTheObjectTheHandlerNames) {
    Printer p;
    auto out = p.run(
        "begin\n"
        "  try\n"
        "    try\n"
        "      raise Exception.Create('first');\n"
        "    except\n"
        "      on E: Exception do begin E.Message := 'changed: ' + E.Message; raise; end;\n"
        "    end;\n"
        "  except\n"
        "    on E: Exception do Print(E.Message);\n"
        "  end;\n"
        "end.");
    EXPECT_EQ(out, std::vector<std::string>{"changed: first"});
    p.script.setText("begin\n  try\n    raise Exception.Create('x');\n  except\n    on E: Exception do begin E.Message := 'y'; raise; end;\n  end;\nend.");
    ASSERT_TRUE(p.script.compile());
    try {
        p.script.execute();
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_STREQ(e.what(), "y");
        EXPECT_EQ(e.pos.line, 3);  // where it was raised first
    }
}

TEST(Run, OverflowingDatesAndIntegersAreScriptErrors) {
    // A float of 1e300 is far outside the range of a 64-bit integer, and so is the absolute value
    // of the least integer by one. The last two ranges would need 2^64 - 1 and 2^63 + 1 elements,
    // counts that a signed 64-bit number cannot hold. The faults must be found at run time as
    // script errors, before an array of such a size is asked for.
    const char* programs[] = {
        "begin Print(DayOfWeek(1e300)); end.",
        "begin Print(DayOfWeek(-1e300)); end.",
        "var d: TDateTime; begin d := 1e300; end.",
        "var i: Integer; begin i := -9223372036854775807 - 1; Print(Abs(i)); end.",
        "var s: Variant; begin s := [-9223372036854775807..9223372036854775807]; end.",
        "var s: Variant; begin s := [-9223372036854775807 - 1..0]; end.",
    };
    for (const char* text : programs) {
        Printer p;
        p.script.setText(text);
        ASSERT_TRUE(p.script.compile()) << text << p.script.errorMessage();
        EXPECT_THROW(p.script.execute(), RuntimeError) << text;
    }
}

TEST(Run, AppendingToAVariableKeepsTheOperatorsMeaning) {
    // Appending in place must not show in the pieces still to be evaluated. Length(s) has to see
    // 'ab' and give 2, which makes 'abc2', and s + s then doubles that text. In the last row t
    // adds up 0 + 1 + 2 + 3 = 6. The long text makes 5000 appends of 1024 characters, 5120000 in
    // all.
    const Row rows[] = {
        {"texts in order, the variable read after the pieces", "var s: String; begin s := 'ab'; s := s + 'c' + IntToStr(Length(s)); s := s + s; Print(s); end.", {"abc2abc2"}},
        {"numbers add", "var v: Variant; begin v := 10; v := v + 5; v := v + '1'; Print(v); end.", {"16"}},
        {"an empty variant takes the text", "var v: Variant; begin v := v + 'x'; Print(v); end.", {"x"}},
        {"a long text by pieces", "var s, p: String; i: Integer; begin p := StringOfChar('x', 1024); for i := 1 to 5000 do s := s + p; Print(Length(s)); end.", {"5120000"}},
        {"array elements and floats", "var a: array of Double; i: Integer; t: Double; begin SetLength(a, 4); for i := 0 to 3 do a[i] := i / 2; t := 0; for i := 0 to 3 do t := t + a[i] * 2; Print(t); Print(a[3]); end.", {"6", "1.5"}},
    };
    for (const Row& r : rows) {
        Printer p;
        EXPECT_EQ(p.run(r.program), r.output) << r.feature;
    }
}

// x := x + e (and -, *) takes a path of its own for a variable read in place;
// it must give what the same operator gives through another variable,
// overflows, conversions and errors included.
TEST(Run, AccumulatingIntoAVariableGivesWhatTheOperatorGives) {
    // One starting value and one step for a variable of the given type. The texts are pasted into
    // the programs as they are, so they must be valid script source, quotes included.
    struct Case {
        const char* type;
        const char* start;
        const char* op;
    };
    // The cases cover plain results, steps that leave the integer range, float operands for an
    // Integer, texts with numbers, and Null. No results are listed, because the check is that two
    // spellings agree.
    const Case cases[] = {
        {"Integer", "40", "+ 2"},
        {"Integer", "40", "- 50"},
        {"Integer", "-7", "* 6"},
        {"Integer", "9223372036854775807", "+ 1"},
        {"Integer", "10", "* 2.5"},
        {"Double", "1.5", "+ 2"},
        {"Double", "1", "* 3"},
        {"Variant", "9223372036854775807", "+ 1"},
        {"Variant", "-9223372036854775807", "- 2"},
        {"Variant", "4611686018427387904", "* 2"},
        {"Variant", "7", "- 0.25"},
        {"Variant", "'ab'", "+ 1"},
        {"Variant", "'ab'", "* 2"},
        {"Variant", "Null", "+ 1"},
        {"String", "'ab'", "+ 'c'"},
    };
    // Turns whatever a program does into one string: a compile error, a runtime error or the first
    // printed line. Two programs that both fail therefore match only if they fail at the same
    // stage with the same message.
    auto outcome = [](const std::string& text) {
        Printer p;
        p.script.setText(text);
        if (!p.script.compile()) return "compile: " + p.script.errorMessage();
        try {
            p.script.execute();
        } catch (const RuntimeError& e) {
            return "error: " + std::string(e.what());
        }
        return p.lines.empty() ? std::string() : p.lines.front();
    };
    for (const Case& c : cases) {
        // The first form reads and writes x in one statement. The second copies x into t first,
        // which keeps it off the accumulating path. For Integer 40 and "+ 2" both must print 42.
        const std::string decl = std::string("var x, t: ") + c.type + "; begin x := " + c.start + "; ";
        const std::string same = decl + "x := x " + c.op + "; Print(x); end.";
        const std::string other = decl + "t := x; x := t " + c.op + "; Print(x); end.";
        // Three rounds let a result feed the next step, so a change of the value's kind after an
        // overflow is carried on. With 40 and "+ 2" the loops end at 46.
        const std::string loop = std::string("var i: Integer; x: ") + c.type + "; begin x := " + c.start +
                                 "; for i := 1 to 3 do x := x " + c.op + "; Print(x); end.";
        const std::string loopOther = std::string("var i: Integer; x, t: ") + c.type + "; begin x := " + c.start +
                                      "; for i := 1 to 3 do begin t := x; x := t " + c.op + "; end; Print(x); end.";
        // The same loop on variables of a routine.
        const std::string local = std::string("procedure P; var i: Integer; x: ") + c.type + "; begin x := " + c.start +
                                  "; for i := 1 to 3 do x := x " + c.op + "; Print(x); end; begin P; end.";
        EXPECT_EQ(outcome(same), outcome(other)) << c.type << " " << c.start << " " << c.op;
        EXPECT_EQ(outcome(loop), outcome(loopOther)) << c.type << " " << c.start << " " << c.op << " (loop)";
        // The routine form is compared with the loop over main-block variables, so locals and
        // globals must give the same as well.
        EXPECT_EQ(outcome(local), outcome(loopOther)) << c.type << " " << c.start << " " << c.op << " (routine)";
    }
    // An element of an array as the operand: read in place, or an error out of range.
    for (const char* element : {"40", "2.5", "'ab'", "Null", "9223372036854775807"})
        for (const char* type : {"Integer", "Double", "Variant"})
            for (const char* at : {"1", "5"}) {
                // With element 40 at index 1 and a numeric s, s goes 2, 42, 1680. Index 5 lies
                // beyond the length of 3, so there both forms must end in the same error. The
                // second form reads the element into the Variant t first, which leaves the
                // operator two plain variables.
                const std::string decl = std::string("var a: array of Variant; s: ") + type + "; t: Variant; begin SetLength(a, 3); a[1] := " +
                                         element + "; s := 2; ";
                const std::string same = decl + "s := s + a[" + at + "]; s := s * a[" + at + "]; Print(s); end.";
                const std::string other = decl + "t := a[" + at + "]; s := s + t; s := s * t; Print(s); end.";
                EXPECT_EQ(outcome(same), outcome(other)) << element << " " << type << " [" << at << "]";
            }
    // The operand an operator on two variables or a variable and a constant
    // (s := s + i * 0.5): the same as through a temporary.
    for (const char* type : {"Double", "Variant"})
        for (const char* start : {"1.5", "7"})
            for (const char* k : {"3", "2.5", "9223372036854775807", "Null", "'ab'"})
                for (const char* rhs : {"k * 0.5", "k + k", "k - 2.25", "k * k", "2 * k"}) {
                    // With x = 1.5, k = 3 and "k * 0.5" the operand is 1.5, and x goes 3, 1.5,
                    // 2.25. The temporary t has the type of x and is computed anew before each
                    // step, as the inline form does. The brackets keep the operand whole after the
                    // minus and the multiplication.
                    const std::string decl = std::string("var x, t: ") + type + "; k: Variant; begin x := " + start +
                                             "; k := " + k + "; ";
                    const std::string same = decl + "x := x + (" + rhs + "); x := x - (" + rhs + "); x := x * (" + rhs +
                                             "); Print(x); end.";
                    const std::string other = decl + "t := " + rhs + "; x := x + t; t := " + rhs + "; x := x - t; t := " +
                                              rhs + "; x := x * t; Print(x); end.";
                    EXPECT_EQ(outcome(same), outcome(other)) << type << " " << start << " k = " << k << ": " << rhs;
                }
    Printer p;
    EXPECT_EQ(p.run("var i, s: Integer; begin s := 0; for i := 1 to 100 do s := s + i; Print(s); end."),
              std::vector<std::string>{"5050"});
    // Both k and the parameter n are stepped in place, so a value parameter must behave like a
    // local here. The loop multiplies 10 down to 2, which is 10!.
    EXPECT_EQ(p.run("function F(n: Integer): Integer; var k: Integer; begin k := 1; while n > 1 do begin k := k * n; "
                    "n := n - 1; end; Result := k; end; begin Print(F(10)); end."),
              std::vector<std::string>{"3628800"});
}

// The integer steps of the fast paths (a binary node over variables, a chain,
// an accumulation, an argument) overflow into floats exactly as the operator
// functions do.
TEST(Run, IntegerStepsOfTheFastPathsGiveWhatTheOperatorsGive) {
    // The pairs lie close to the limits on purpose. -9223372036854775807 plus -1 still fits as the
    // least integer, while minus 2 does not. 3037000500 squared is just above the greatest
    // integer, so it tests a product that overflows narrowly.
    const char* values[] = {"9223372036854775807", "-9223372036854775807", "-1", "2", "3037000500"};
    // Pairs the operator as the script writes it with the function that computes the expected
    // value in C++.
    struct Op {
        const char* text;
        Variant (*fn)(const Variant&, const Variant&);
    };
    const Op ops[] = {{"+", opAdd}, {"-", opSub}, {"*", opMul}};
    for (const char* a : values)
        for (const char* b : values)
            for (const Op& op : ops) {
                const Variant pa(static_cast<std::int64_t>(std::stoll(a))), pb(static_cast<std::int64_t>(std::stoll(b)));
                // The function's result is the reference, so the test follows opAdd, opSub and
                // opMul if they change and checks just that the compiled script agrees with them.
                const Variant step = op.fn(pa, pb);
                // The four texts match the four Print calls in order: the stored result, the same
                // expression as an argument, the chain with 1 added, and the accumulation into z.
                // The third differs because the chain goes on from the step, which may already be
                // a float.
                const std::vector<std::string> expected = {step.toString(), step.toString(), opAdd(step, Variant(std::int64_t{1})).toString(),
                                                           step.toString()};
                const std::string o = op.text;
                Printer p;
                EXPECT_EQ(p.run(std::string("var p, q: Integer; x, y, z: Variant; begin p := ") + a + "; q := " + b + "; x := p " + o +
                                " q; Print(x); Print(p " + o + " q); y := p " + o + " q + 1; Print(y); z := p; z := z " + o +
                                " q; Print(z); end."),
                          expected)
                    << a << " " << o << " " << b;
            }
}

// Arithmetic over calls takes the calls' numbers without variants: it must
// give what the operator gives over the same values held in variables,
// errors included, and evaluate left before right.
TEST(Run, ArithmeticOverCallsGivesWhatTheOperatorGives) {
    // Each value serves as the left and the right operand, so the zero also gives divisions by
    // zero, and 'ab' and Null go through each operator.
    const char* values[] = {"40", "2.5", "'ab'", "Null", "9223372036854775807", "0"};
    const char* ops[] = {"+", "-", "*", "/"};
    const char* types[] = {"Integer", "Double", "Variant", "String"};
    auto outcome = [](const std::string& text) {
        Printer p;
        p.script.setText(text);
        if (!p.script.compile()) return "compile: " + p.script.errorMessage();
        try {
            p.script.execute();
        } catch (const RuntimeError& e) {
            return "error: " + std::string(e.what());
        }
        return p.lines.empty() ? std::string() : p.lines.front();
    };
    for (const char* a : values)
        for (const char* b : values)
            for (const char* op : ops)
                for (const char* type : types) {
                    // The functions return Variant, so the kind of the result is known only when
                    // they have run. Both programs declare the same two, and just the way their
                    // results reach the operator differs.
                    const std::string fns = std::string("function A: Variant; begin Result := ") + a +
                                            "; end;\nfunction B: Variant; begin Result := " + b + "; end;\n";
                    // The call form gives the operator the results directly, while the other
                    // stores them in p and q first. The type of x varies too, because the last
                    // conversion into the variable must also agree.
                    const std::string calls = fns + "var x: " + type + "; begin x := A " + op + " B; Print(x); end.";
                    const std::string vars = fns + "var x: " + type + "; p, q: Variant; begin p := A; q := B; x := p " + op +
                                             " q; Print(x); end.";
                    EXPECT_EQ(outcome(calls), outcome(vars)) << a << " " << op << " " << b << " into " << type;
                }
    // A call alone stored into a variable of each type.
    for (const char* a : values)
        for (const char* type : types) {
            const std::string fn = std::string("function A: Variant; begin Result := ") + a + "; end;\n";
            const std::string call = fn + "var x: " + type + "; begin x := A; Print(x); end.";
            const std::string var = fn + "var x: " + type + "; p: Variant; begin p := A; x := p; Print(x); end.";
            EXPECT_EQ(outcome(call), outcome(var)) << a << " into " << type;
        }
    Printer p;
    // Each call of F raises n by one, so the order shows in the result. Left first gives 1 - 2 *
    // 10 = -19; right first would give 2 - 1 * 10 = -8.
    EXPECT_EQ(p.run("var n: Integer;\nfunction F: Integer; begin n := n + 1; Result := n; end;\n"
                    "var r: Integer; begin n := 0; r := F - F * 10; Print(r); end."),
              std::vector<std::string>{"-19"});
}

// A routine whose parameters all take values is called the short way (numbers
// into the parameters and out of the result without variants); a by-reference
// parameter sends the same call the general way. Both must give the same for
// every parameter and result type, Null, texts, overflow and errors included.
TEST(Run, CallsOfValueParametersGiveWhatTheGeneralCallGives) {
    // The expressions refer to variables set in the main program below: v is one less than the
    // greatest integer, w is the text '7' and n is the least integer. So v + 1 still fits, v + 2
    // and n - 1 leave the range, and w - 1 has to convert a text.
    const char* args[] = {"40",    "2.5",   "-0.5",  "'ab'",  "'7'",   "Null",  "9223372036854775807",
                          "v",     "v + 1", "v + 2", "v - 1", "v * 2", "v / 4", "w - 1",
                          "w + 1", "n - 1"};
    const char* types[] = {"Integer", "Double", "Variant", "String", "Currency", "Boolean"};
    auto outcome = [](const std::string& text) {
        Printer p;
        p.script.setText(text);
        if (!p.script.compile()) return "compile: " + p.script.errorMessage();
        try {
            p.script.execute();
        } catch (const RuntimeError& e) {
            // The length of the call chain is part of the outcome, so an error raised while
            // converting an argument is told apart from one raised inside F, even with the same
            // message.
            return "error: " + std::string(e.what()) + " " + std::to_string(e.callChain.size());
        }
        return p.lines.empty() ? std::string() : p.lines.front();
    };
    for (const char* a : args)
        for (const char* t : types)
            for (const char* r : types) {
                const std::string head = std::string("function F(p: ") + t;
                const std::string body = std::string("): ") + r + "; begin Result := p; end;\n";
                const std::string main = std::string("var v, w, n: Variant; x: Variant; d: Integer; begin v := "
                                                     "9223372036854775806; w := '7'; n := -9223372036854775807 - 1; ");
                const std::string plain = head + body + main + "x := F(" + a + "); Print(x); Print(F(" + a + ")); end.";
                // The extra parameter q is not used by the body. It is there to make the call take
                // the general way, with d as the variable it needs. The rest of the two programs
                // is the same.
                const std::string general =
                    head + "; var q: Integer" + body + main + "x := F(" + a + ", d); Print(x); Print(F(" + a + ", d)); end.";
                EXPECT_EQ(outcome(plain), outcome(general)) << "F(" << a << ": " << t << "): " << r;
            }
    // An argument stepped from a parameter of the calling routine, past the
    // integers too.
    for (const char* k : {"1", "2", "9223372036854775806", "'7'", "2.5"}) {
        // G hands F an argument built from its own parameter, once with the constant 2 and once
        // with d, which is also 2. For k = 9223372036854775806 the sum leaves the integer range,
        // and both must give the same text there.
        const std::string fns = "function F(p: Variant): Variant; begin Result := p; end;\n"
                                "function G(k: Variant; d: Integer): Variant; begin Result := F(k + ";
        const std::string tail = std::string("); end;\nbegin Print(G(") + k + ", 2)); end.";
        EXPECT_EQ(outcome(fns + "2" + tail), outcome(fns + "d" + tail)) << k;
    }
    // Recursion, errors inside, finally blocks and the depth limit.
    Printer p;
    EXPECT_EQ(p.run("function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + "
                    "Fib(n - 2); end; begin Print(Fib(20)); end."),
              std::vector<std::string>{"6765"});
    // H halves x twice on the way down, 3, 1.5, 0.75, and passes the Double back through three
    // results.
    EXPECT_EQ(p.run("function H(x: Double; n: Integer): Double; begin if n = 0 then Result := x else Result := H(x / 2, n - 1); "
                    "end; begin Print(H(3, 2)); end."),
              std::vector<std::string>{"0.75"});
    // D(0) divides by zero, and the error leaves through the finally block of each active call.
    // They print 0, 1, 2, innermost first, before the handler in the main block names the class.
    EXPECT_EQ(p.run("function D(n: Integer): Integer; begin try if n = 0 then Result := 1 div n else Result := D(n - 1); "
                    "finally Print(n); end; end;\nbegin try D(2); except on E: Exception do Print(E.ClassName); end; "
                    "end."),
              (std::vector<std::string>{"0", "1", "2", "EDivByZero"}));
    // The addition after the call keeps each level alive, so the recursion has to end in the depth
    // error, recognised here by a word of its message.
    const std::string deep = outcome("function R(n: Integer): Integer; begin Result := R(n + 1) + 1; end; begin R(1); end.");
    EXPECT_NE(deep.find("рекурсия"), std::string::npos) << deep;
}

// a[i] := number stores the number in place; it must leave the element as
// the general store (here through a call, which is never taken that way) does.
TEST(Run, NumbersStoredIntoArrayElementsGiveWhatTheGeneralStoreGives) {
    // The values include some that overflow, a numeric text and i, the loop-free variable that is
    // set to 2. Those with v start from 9223372036854775806, so v + 1 is the greatest integer and
    // v * 2 leaves the range.
    const char* values[] = {"40", "2.5", "-0.5", "9223372036854775807", "v + 1", "v * 2", "v / 4", "'7'", "i"};
    const char* types[] = {"Integer", "Double", "Variant", "String", "Currency", "Boolean"};
    // %T is replaced by the element type. The last form has length 1, so its element a[2] does not
    // exist and both stores must give the same error.
    const char* arrays[] = {"array of %T; begin SetLength(a, 3); ", "array[1..3] of %T; begin ",
                            "array of %T; begin SetLength(a, 1); "};
    auto outcome = [](const std::string& text) {
        Printer p;
        p.script.setText(text);
        if (!p.script.compile()) return "compile: " + p.script.errorMessage();
        try {
            p.script.execute();
        } catch (const RuntimeError& e) {
            // The class name is added so that two errors with the same text but another class do
            // not pass as equal.
            return "error: " + std::string(e.what()) + " " + e.className;
        }
        std::string out;
        // The programs print two lines, the element and its VarType, so the whole output is joined
        // instead of taking the first line.
        for (const std::string& l : p.lines) out += l + "|";
        return out;
    };
    for (const char* value : values)
        for (const char* t : types)
            for (const char* arr : arrays) {
                std::string decl = arr;
                decl.replace(decl.find("%T"), 2, t);
                const std::string head = "function Id(p: Variant): Variant; begin Result := p; end;\n"
                                         "var v: Variant; i: Integer; a: " + decl +
                                         "v := 9223372036854775806; i := 2; a[2] := ";
                // The VarType shows what the text hides: 40 held as an integer and 40 held as a
                // float print alike, but the kind left in the element must match too.
                const std::string tail = "; Print(a[2]); Print(VarType(a[2])); end.";
                EXPECT_EQ(outcome(head + value + tail), outcome(head + "Id(" + value + ")" + tail))
                    << decl << " := " << value;
            }
}

// Characters of long texts are counted a vector at a time while the text is
// plain ASCII: a letter of two or three bytes at any place, before, inside and
// after a vector's width, must give what counting one by one gives.
TEST(Run, LengthCopyAndPosCountCharactersAtEveryPlace) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Counting the
    // others counts characters, so "я" with its two bytes counts once.
    auto naiveCount = [](std::string_view s) {
        std::int64_t n = 0;
        for (unsigned char c : s)
            if ((c & 0xC0) != 0x80) ++n;
        return n;
    };
    // Steps over whole characters and stops at the end of the text, so a count greater than the
    // length gives s.size() and not an index behind it.
    auto naiveStart = [](std::string_view s, std::int64_t chars) {  // byte where character chars+1 starts
        std::size_t i = 0;
        for (; i < s.size() && chars > 0; --chars) {
            ++i;
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        }
        return i;
    };
    for (const char* letter : {"я", "€"}) {
        // The sizes lie on and next to 16, 32, 64 and 128, where a block-wise count changes from
        // whole blocks to a remainder. Up to 40 the letter is tried at each place; above that,
        // steps of 7 keep the number of runs down while still shifting it against the blocks.
        for (std::size_t size : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200, 300}) {
            for (std::size_t at = 0; at <= size; at += (size > 40 ? 7 : 1)) {
                std::string s(size, 'a');
                // One 'a' is replaced by the letter, so the number of characters stays the same
                // while the bytes grow by one or two. Size 0 has no place for a letter, and a
                // search for it must then give 0.
                if (size > 0) s.replace(std::min(at, size - 1), 1, letter);
                s += "needle";
                const std::string what = std::to_string(size) + "/" + std::to_string(at);
                // Fatal checks, because one wrong count would otherwise repeat through the
                // remaining places and bury the first failure.
                ASSERT_EQ(charCount(s), naiveCount(s)) << what;
                // Words after the letter, the letter itself, false starts at every byte, one that is missing.
                for (const std::string& sub : {std::string("needle"), std::string(letter), std::string(letter) + "a",
                                               std::string("aneedle"), std::string("ne"), std::string("x")}) {
                    const std::size_t p = s.find(sub);
                    // A byte offset from find is turned into a character position counted from 1,
                    // with 0 for not found. For size 16 with "я", needle starts at byte 17, has 16
                    // characters before it and is expected at 17.
                    const std::int64_t want = p == std::string::npos ? 0 : naiveCount(s.substr(0, p)) + 1;
                    ASSERT_EQ(charPos(sub, s), want) << what << " " << sub;
                }
                for (std::int64_t from : {1, 2, 16, 33, 64, 65, 129, 250}) {
                    // The expected slice is cut by bytes: b is where character number from starts
                    // and e is where up to 40 characters more end. A start behind the text, such
                    // as 250 in the short ones, gives an empty slice.
                    const std::size_t b = naiveStart(s, from - 1);
                    const std::size_t e = naiveStart(std::string_view(s).substr(b), 40) + b;
                    ASSERT_EQ(charSlice(s, from, 40), std::string_view(s).substr(std::min(b, s.size()), e - std::min(b, s.size())))
                        << what << " from " << from;
                }
            }
        }
    }
}

TEST(Run, TryFinallyAndRaiseRunInOrder) {
    Printer p;
    // The raise skips the Print after it, the finally block of Work runs while the error is on its
    // way, and the handler prints after that. The second part leaves normally, so the inner
    // finally block prints b before the outer one prints c.
    auto out = p.run(
        "procedure Work; begin try Print('work'); raise Exception.Create('boom'); Print('never'); finally Print('cleanup'); end; end;\n"
        "begin try Work; except Print('handled ' + ExceptionMessage); end; try try Print('a'); finally Print('b'); end; finally Print('c'); end; end.");
    EXPECT_EQ(out, (std::vector<std::string>{"work", "cleanup", "handled boom", "a", "b", "c"}));
}

// VarType of each kind of value a host may pass in; a blob (a field's bytes)
// is an array of bytes, not an empty value.
TEST(Run, VarTypeTellsEachKindOfHostValue) {
    // Variant() and Variant::null() must stay apart, with 0 and 1. The codes are compared as text
    // because Print hands them over that way.
    const struct {
        Variant value;
        const char* varType;
    } cases[] = {
        {Variant(), "0"},           {Variant::null(), "1"},     {Variant(std::int64_t{7}), "3"},
        {Variant(1.5), "5"},        {Variant(true), "11"},      {Variant(std::string("x")), "256"},
        {Variant::blob("\x01\x02"), "8209"},
    };
    for (const auto& c : cases) {
        Printer p;
        p.script.setVariable("Input", c.value);
        p.script.setText("begin Print(VarType(Input)); end.");
        ASSERT_TRUE(p.script.compile()) << p.script.errorMessage();
        p.script.execute();
        EXPECT_EQ(p.lines, (std::vector<std::string>{c.varType})) << c.value.toString();
    }
}

TEST(Run, HostVariablesAreSetBeforeAndReadAfter) {
    Printer p;
    // Set before compile, so the program can use Input without declaring it.
    p.script.setVariable("Input", 20);
    p.script.setText("var Result: Variant; begin Result := Input * 2 + 2; Input := 0; end.");
    ASSERT_TRUE(p.script.compile()) << p.script.errorMessage();
    p.script.execute();
    EXPECT_EQ(p.script.variable("Result").toString(), "42");
    // The host sees the script's assignment to its own variable, and the lookup ignores case.
    EXPECT_EQ(p.script.variable("input").toString(), "0");
    // Clear keeps host variables; the compiled program goes.
    p.script.clear();
    EXPECT_FALSE(p.script.compiled());
    EXPECT_TRUE(p.script.hasVariable("Input"));
}

TEST(Run, CallFunctionRunsOneRoutineWithoutTheMainBlock) {
    Printer p;
    p.script.setText("function Add(a, b: Integer): Integer; begin Result := a + b; end;\n"
                     "procedure Swap(var a, b: Variant); var t: Variant; begin t := a; a := b; b := t; end;\n"
                     "begin Print('main'); end.");
    ASSERT_TRUE(p.script.compile());
    // The name is found regardless of case. The main block must not run, which the empty lines
    // further down confirm.
    EXPECT_EQ(p.script.callFunction("add", {2, 3}).toString(), "5");
    std::vector<Variant> args{Variant("x"), Variant("y")};
    // Here args is passed as a variable so that the values of the var parameters can come back in
    // it. After the call the two texts have changed places.
    p.script.callFunction("Swap", args, true);
    EXPECT_EQ(args[0].toString(), "y");
    EXPECT_EQ(args[1].toString(), "x");
    EXPECT_TRUE(p.lines.empty());
    // A name that is not in the program is reported as a RuntimeError, like a fault inside a
    // routine.
    EXPECT_THROW(p.script.callFunction("Nope"), RuntimeError);
}

TEST(Run, TerminateFromTheLineHookEndsAnEndlessLoop) {
    Printer p;
    int lines = 0;
    // The hook runs inside execute, on the same thread. The text has one line, yet the count
    // reaches 100, so the hook is called again as the loop goes round.
    p.script.onRunLine = [&](Script& s, const std::string& unit, const std::string& pos) {
        EXPECT_EQ(unit, "");
        EXPECT_FALSE(pos.empty());
        if (++lines == 100) s.terminate();
    };
    p.script.setText("var i: Integer; begin while True do Inc(i); end.");
    ASSERT_TRUE(p.script.compile());
    p.script.execute();
    EXPECT_TRUE(p.script.terminated());
    // Exactly 100: after terminate no further hook call may follow. execute returns normally, and
    // the script no longer counts as running.
    EXPECT_EQ(lines, 100);
    EXPECT_FALSE(p.script.running());
}

TEST(Run, StopFromAnotherThreadEndsTheRunAndRunsFinallyButNotExcept) {
    Printer p;
    // Atomic because the script's thread sets it while the watchdog reads it.
    std::atomic<bool> started{false};
    p.script.addFunction("procedure Started", [&](const Variant&, const ClassInfo*, const std::string&, std::vector<Variant>&) {
        started = true;
        return Variant();
    });
    // The stop falls into the endless loop. The except part must not treat it as an error, the
    // finally part must run to its end, including its 3000 rounds, and the line after the try must
    // not run.
    p.script.setText(
        "var i: Integer;\n"
        "begin\n"
        "  try\n"
        "    try\n"
        "      Started;\n"
        "      while True do Inc(i);\n"
        "    except\n"
        "      Print('caught');\n"
        "    end;\n"
        "  finally\n"
        "    for i := 1 to 3000 do ;\n"
        "    Print('cleanup');\n"
        "  end;\n"
        "  Print('after');\n"
        "end.");
    ASSERT_TRUE(p.script.compile());
    // Waits until the script itself reports that it has started, so the stop cannot come before
    // the run. The short sleep then gives it time to enter the loop.
    std::thread watchdog([&] {
        while (!started) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        p.script.stop();
    });
    p.script.execute();
    // The thread refers to p and started, so it must be joined before they go out of scope, and a
    // joinable std::thread may not be destroyed.
    watchdog.join();
    EXPECT_TRUE(p.script.terminated());
    // A stop on request and a run out of time both end as terminated; this flag tells them apart.
    EXPECT_FALSE(p.script.timedOut());
    EXPECT_EQ(p.lines, std::vector<std::string>{"cleanup"});
    // The next run starts afresh.
    p.lines.clear();
    // Setting a new text and compiling it on the same Script must clear the stop, otherwise this
    // run would end before it prints.
    p.script.setText("begin Print('again'); end.");
    ASSERT_TRUE(p.script.compile());
    p.script.execute();
    EXPECT_FALSE(p.script.terminated());
    EXPECT_EQ(p.lines, std::vector<std::string>{"again"});
}

TEST(Run, ATimeLimitStopsLoopsAndCalls) {
    // The programs spend their time in different places: while, repeat and for loops, repeated
    // calls, and recursion 50 levels deep. The limit has to be noticed in each of them. The for
    // loop is finite, but with two billion rounds it is far too long for 50 ms.
    const char* programs[] = {
        "var i: Integer; begin while True do Inc(i); end.",
        "var i: Integer; begin repeat i := i + 1; until False; end.",
        "var i, j: Integer; begin for i := 1 to 2000000000 do j := j + i; end.",
        "function F(x: Integer): Integer; begin Result := x + 1; end; var i: Integer; begin while True do i := F(i); end.",
        "procedure P(n: Integer); begin if n > 0 then P(n - 1); end; begin while True do P(50); end.",
    };
    for (const char* text : programs) {
        Printer p;
        p.script.setTimeLimit(std::chrono::milliseconds(50));
        p.script.setText(text);
        ASSERT_TRUE(p.script.compile()) << text;
        auto start = std::chrono::steady_clock::now();
        p.script.execute();
        // The bound is much wider than the limit, so a slow or busy machine does not fail the
        // test, while a loop that missed the limit would.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << text;
        EXPECT_TRUE(p.script.terminated()) << text;
        EXPECT_TRUE(p.script.timedOut()) << text;
    }
}

TEST(Run, TerminateIsNotCaughtByExcept) {
    Printer p;
    p.script.onRunLine = [&](Script& s, const std::string&, const std::string& pos) {
        if (pos.rfind("3:", 0) == 0) s.terminate();
    };
    auto out = p.run("begin\n  try\n    Print('in');\n  except\n    Print('caught');\n  end;\n  Print('after');\nend.");
    EXPECT_TRUE(out.empty());
}

TEST(Debug, EvaluateAndRunStatementsInThePausedFrame) {
    Printer p;
    std::string seen;
    p.script.onRunLine = [&](Script& s, const std::string&, const std::string& pos) {
        if (pos.rfind("3:", 0) == 0 && seen.empty()) {
            // The expression is evaluated in the frame of P, where the local x is 4, together with
            // the global g = 2, so it gives 42.
            seen = s.evaluate("x * 10 + g").toString();
            // The assignment changes the live parameter before Print(x) runs, which is why the
            // script prints 7 and not 4.
            s.runStatements("x := 7");
        }
    };
    auto out = p.run("var g: Integer;\nprocedure P(x: Integer);\nbegin Print(x);\nend;\nbegin g := 2; P(4); end.");
    EXPECT_EQ(seen, "42");
    EXPECT_EQ(out, std::vector<std::string>{"7"});
    EXPECT_TRUE(p.script.isExecutableLine(3));
    EXPECT_FALSE(p.script.isExecutableLine(2));
    EXPECT_FALSE(p.script.isExecutableLine(0));
    EXPECT_FALSE(p.script.isExecutableLine(99));
}

TEST(CompiledForm, SavedFormLoadsAndRunsAndAChangedTextRecompiles) {
    Printer p;
    p.script.onGetUnit = [](Script&, const std::string&, std::string& text) {
        text = "function Ten: Integer; begin Result := 10; end; begin end.";
        return true;
    };
    const std::string text = "uses U; begin Print(Ten + 1); end.";
    p.script.setText(text);
    ASSERT_TRUE(p.script.compile());
    std::stringstream code;
    p.script.saveCompiled(code);

    Printer q;  // no unit handler: the saved form carries the unit
    std::stringstream in(code.str());
    // The text is passed along so that the saved form can be checked against it. Print is not part
    // of that form; q has its own from the Printer constructor.
    ASSERT_TRUE(q.script.loadCompiled(in, text));
    q.script.execute();
    EXPECT_EQ(q.lines, std::vector<std::string>{"11"});

    std::stringstream again(code.str());
    // Another text than the one compiled makes the load return false, which tells the caller to
    // compile anew. Bytes that are no saved form are refused in the same way, without an
    // exception.
    EXPECT_FALSE(q.script.loadCompiled(again, "begin Print(1); end."));
    std::stringstream garbage("not a compiled form");
    EXPECT_FALSE(q.script.loadCompiled(garbage));
}

TEST(Scripts, SeveralInterpretersAndAScriptThatRunsAnother) {
    Script inner;
    inner.setText("var N: Integer; begin N := N * 3; end.");
    ASSERT_TRUE(inner.compile());
    Printer outer;
    outer.script.addFunction("function RunInner(X: Integer): Integer",
                             [&](const Variant&, const ClassInfo*, const std::string&, std::vector<Variant>& a) {
                                 // The value set here must survive the start of the inner run,
                                 // although the inner script declares N itself. The inner script
                                 // is compiled once and run twice: 2 * 3 + 5 * 3 = 21.
                                 inner.setVariable("N", a[0]);
                                 inner.execute();
                                 return inner.variable("N");
                             });
    EXPECT_EQ(outer.run("begin Print(RunInner(2) + RunInner(5)); end."), std::vector<std::string>{"21"});
}

TEST(Host, VarArgumentsOfHostFunctionsAreWrittenBack) {
    Printer p;
    p.script.addFunction("procedure Pair(var A, B: Integer; C: Integer = 1)",
                         [](const Variant&, const ClassInfo*, const std::string& name, std::vector<Variant>& a) {
                             // The handler gets the name in capitals, whatever the declaration or
                             // the call used. The argument left out is filled with its default, so
                             // there are three.
                             EXPECT_EQ(name, "PAIR");
                             EXPECT_EQ(a.size(), 3u);
                             a[0] = Variant(std::int64_t{7});
                             // A var argument keeps the caller's value: s is a Variant holding
                             // 'k', and it arrives as text although B is declared Integer. What
                             // stands in a[0] and a[1] on return goes back to x and s.
                             a[1] = Variant(toText(a[1]) + "!");
                             return Variant();
                         });
    auto out = p.run("var x: Integer; s: Variant; begin s := 'k'; Pair(x, s); Print(x); Print(s); end.");
    EXPECT_EQ(out, (std::vector<std::string>{"7", "k!"}));
}

TEST(Host, HandlerExceptionsEndTheScriptWithThePosition) {
    Printer p;
    // The return type is spelled out because the body just throws; without it the lambda would be
    // deduced to return void.
    p.script.addFunction("procedure Fail", [](const Variant&, const ClassInfo*, const std::string&, std::vector<Variant>&) -> Variant {
        throw std::runtime_error("handler failed");
    });
    p.script.setText("begin\n  Print(1);\n  Fail;\nend.");
    ASSERT_TRUE(p.script.compile());
    try {
        p.script.execute();
        FAIL();
    } catch (const RuntimeError& e) {
        // The handler's std::runtime_error comes out as a RuntimeError with the text unchanged and
        // the line of the call added.
        EXPECT_STREQ(e.what(), "handler failed");
        EXPECT_EQ(e.pos.line, 3);
    }
}

} // namespace
