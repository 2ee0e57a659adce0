// Texts, rounding, dates and the sorted list as stored scripts compute them:
// each table becomes one script, run by the program's runner on a real
// database, and every case's value is compared on its own.

#include "script/library/csTextFunctions.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/db/Params.h"
#include "script/library/ScriptSchema.h"
#include "script/library/csFunctions.h"
#include "script/library/csScripter.h"
#include "support/FirebirdDatabase.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

namespace {

// One row of a table. The expression is pasted into the script as source text, so quotes inside it
// follow the script language, while `expected` is compared as plain text.
struct Case {
    // Ends up between `R + ` and ` + '|'`, so a bare comparison would take the wrong operands;
    // that is why comparisons are wrapped in BoolToStr. Neither the expression's value nor
    // `expected` may contain "|", the separator that check splits on.
    std::string expression;  // a String expression of the script
    std::string expected;
};

// GoogleTest builds a new fixture for each test, so the database, the id counter and the recorded
// boxes start afresh. RoundMethod, MainConnection, the message handler and the global script unit
// live outside the fixture and have to be put back by TearDown.
class ScriptFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are made through the database's own attachment before `conn` opens with the
        // same parameters, so the connection finds the schema in place.
        schema::ensureSchema(db.attachment(), {schema::coreDataSchema(), schema::scriptSchema()});
        conn.Params = db.params();
        conn.Open();
        // The old pointer is kept because MainConnection is about to point at a member of this
        // fixture, which is gone once the test ends.
        previous = MainConnection;
        MainConnection = &conn;
        RegisterFunctionLibrary();
        qx::script::resetGlobalUnit();
        // The runner gets the same connection name that run() passes to CommonQuery, so scripts
        // are stored and loaded under one name.
        scripter.DatabaseName = MainConnectionName;
        // Records the text of each message and answers at once with DefaultAnswer, so a script
        // that shows a box can go on and the test can check what was said. The lambda holds
        // `this`, so it must be replaced before the fixture is destroyed.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        // Tests set this global to 1 and leave it so; without the reset, a later test that does
        // not set it would round by the wrong method.
        RoundMethod = 0;
        SetMessageHandler(previousHandler);
        qx::script::resetGlobalUnit();
        MainConnection = previous;
    }

    // Stores and runs a script that appends each case's value and a "|" to
    // R, after the statements of `prelude`.
    std::string run(const std::string& name, const std::string& declarations, const std::string& prelude,
                    const std::vector<Case>& cases) {
        // `declarations` needs its own `var`, and `prelude` must end with a semicolon because the
        // case statements follow it directly. R is cleared before the prelude runs. A case becomes
        // a line such as `R := R + PadL('7', 3, '0') + '|';`.
        std::string text = "var R: String;\r\n" + declarations + "\r\nbegin\r\n  R := '';\r\n" + prelude + "\r\n";
        // Cases run in table order within one script, so a case that changes a variable or a mode
        // affects those after it. Some tables rely on this, and their rows can't be reordered
        // freely.
        for (const Case& c : cases) text += "  R := R + " + c.expression + " + '|';\r\n";
        text += "end.\r\n";
        // A test may store several scripts in the same database, so each gets the next Id,
        // starting from 1.
        ++id;
        // Text goes in as a bound parameter, so the many quotes in the script need no escaping for
        // SQL.
        EXPECT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text)",
                                {{"Id", qx::db::Value(id)}, {"Name", qx::db::Value(name)}, {"Text", qx::db::Value(text)}}));
        // EXPECT is used because ASSERT can't return from a function that gives back a value.
        // After a failed run the code goes on, and the script's error is printed here.
        EXPECT_TRUE(scripter.RunScriptById(id)) << scripter.LastError;
        // The engine is looked up by the upper-cased script name. If there is none, an empty text
        // is returned instead of reading through a null pointer.
        return scripter.Engine(UpperCaseRus(name)) ? scripter.Engine(UpperCaseRus(name))->variable("R").toString() : std::string();
    }
    void check(const std::string& name, const std::vector<Case>& cases, const std::string& declarations = {},
               const std::string& prelude = {}) {
        const std::string r = run(name, declarations, prelude, cases);
        // Every value is followed by "|", so seven cases give eight pieces, the last one empty.
        // The count is asserted first, since a wrong one would shift the values or let the loop
        // read past the end. The assertion leaves check(), not the test that called it.
        std::vector<std::string> got = SplitText(r, '|');
        ASSERT_EQ(got.size(), cases.size() + 1) << r;
        for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], cases[i].expected) << cases[i].expression;
    }

    // Members are destroyed in reverse order, so the scripter goes first, then the connection, and
    // the database last.
    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{MainConnectionName};
    TqxSqlConnection* previous = nullptr;
    TcsScripter scripter;
    int id = 0;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
};

TEST_F(ScriptFunctions, RoundingFollowsTheMethodOfThePrograms) {
    RoundMethod = 0;
    // The two functions count digits in opposite directions: AnyRound(0.125, 2) keeps two
    // decimals, while RoundTo takes a power of ten, so -2 means hundredths and 2 means hundreds,
    // as in 1250 giving 1200.
    check("Bank", {
                      {"FloatToStr(AnyRound(2.5, 0))", "2"},
                      {"FloatToStr(AnyRound(3.5, 0))", "3"},
                      {"FloatToStr(AnyRound(0.125, 2))", "0.12"},
                      {"FloatToStr(AnyRound(0.135, 2))", "0.14"},
                      {"FloatToStr(RoundTo(1234.5678, -2))", "1234.57"},
                      {"FloatToStr(RoundTo(1250, 2))", "1200"},
                      {"CurrToStr(CurrRound(0))", "0"},
                  });
    RoundMethod = 1;
    // With method 1 a half goes away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. The
    // negative rows tell this apart from rounding halves upwards, which would give -2.
    check("Accounting",
          {
              {"FloatToStr(AnyRound(2.5, 0))", "3"},
              {"FloatToStr(AnyRound(3.5, 0))", "4"},
              {"FloatToStr(AnyRound(-2.5, 0))", "-3"},
              {"FloatToStr(AnyRound(-3.5, 0))", "-4"},
              {"FloatToStr(AnyRound(0.125, 2))", "0.13"},
              {"FloatToStr(AnyRound(-0.125, 2))", "-0.13"},
              {"FloatToStr(AnyRound(2.345, 2))", "2.35"},
              {"FloatToStr(AnyRound(0, 2))", "0"},
              {"CurrToStr(CurrRound(C))", "1.01"},
          },
          "var C: Currency;", "  C := 1.005;");
}

// A call of numbers alone and a call with a text, or with a float where an
// integer is declared, round the same; out of range is refused either way.
TEST_F(ScriptFunctions, RoundingGivesTheSameWhateverTheArgumentsAre) {
    RoundMethod = 0;
    // The mixed row computes 0.125 * 10 + 3 = 4.25 and rounds it to 2 - 1 = 1 decimal, giving 4.2.
    // S gathers one word per refused call, once with 38 as a number and once as a text. X is set
    // again after the attempts so that the rows using it don't depend on their outcome.
    check("Arguments", {
                           {"FloatToStr(AnyRound(X, N))", "0.12"},
                           {"FloatToStr(AnyRound('0.125', 2))", "0.12"},
                           {"FloatToStr(AnyRound(0.125, 2.0))", "0.12"},
                           {"FloatToStr(AnyRound(X, '2'))", "0.12"},
                           {"FloatToStr(AnyRound(X * 10 + I, N - 1))", "4.2"},
                           {"FloatToStr(RoundTo(1250, 2.0))", "1200"},
                           {"FloatToStr(RoundTo('1234.5678', -N))", "1234.57"},
                           {"S", "ошибка ошибка"},
                       },
          "var X: Extended; N, I: Integer; S: String;",
          "  X := 0.125; N := 2; I := 3;\r\n"
          "  try X := RoundTo(1, 38); S := 'нет'; except S := 'ошибка'; end;\r\n"
          "  try X := RoundTo(1, '38'); S := S + ' нет'; except S := S + ' ошибка'; end;\r\n"
          "  X := 0.125;");
}

// SetRoundMode holds for the rest of its run only: the next run rounds to
// nearest again.
TEST_F(ScriptFunctions, SetRoundModeHoldsForItsRunOnly) {
    RoundMethod = 1;
    // SetRoundMode returns the mode it replaces: M gets 0 from before the script, and the second
    // row gets 3, the rmTruncate set in the prelude. That row also switches to rmDown for all
    // later rows, which the last one shows: -2.1 gives -3, where truncation would give -2.
    check("Truncating", {
                            {"IntToStr(M)", "0"},
                            {"IntToStr(SetRoundMode(rmDown))", "3"},
                            {"FloatToStr(AnyRound(2.7, 0))", "2"},
                            {"IntToStr(Round(2.7))", "2"},
                            {"BoolToStr(RoundTo(1234.5678, -2) = 1234.56, True)", "True"},
                            {"CurrToStr(CurrRound(1.239))", "1.23"},
                            {"FloatToStr(AnyRound(-2.1, 0))", "-3"},
                        },
          "var M: Integer;", "  M := SetRoundMode(rmTruncate);");
    // The mode belongs to the floating-point environment of the running thread, so it is checked
    // from C++ first, and then through a second script.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    check("Nearest", {{"FloatToStr(AnyRound(2.7, 0))", "3"}, {"IntToStr(Round(2.7))", "3"}});
}

TEST_F(ScriptFunctions, TextsAsTheProgramMakesThem) {
    // Empty words are skipped: in ';a;;b;' the second word is b, at position 5 counted from 1. At
    // counts occurrences, and PosAt finds the n-th or gives 0. PadL cuts a long text to its last
    // characters. Excel letters have no zero digit: 52 is 1 * 26 + 26, so AZ, and 702 is 26 * 26 +
    // 26, so ZZ. IsNumberInList doesn't match 7 with '07'. 'Я' is the bytes D0 AF in UTF-8, which
    // read as 'РЇ' in Windows-1251.
    check("Texts", {
                       {"IntToStr(WordCount(';a;;b;', ';'))", "2"},
                       {"ExtractWord(2, ';a;;b;', ';')", "b"},
                       {"IntToStr(WordPosition(2, ';a;;b;', ';'))", "5"},
                       {"ExtractWord(3, ';a;;b;', ';')", ""},
                       {"IntToStr(At('a', 'banana'))", "3"},
                       {"IntToStr(PosAt('a', 'banana', 2))", "4"},
                       {"IntToStr(PosAt('a', 'banana', 4))", "0"},
                       {"BoolToStr(IsDigit('-12,5'), True)", "True"},
                       {"BoolToStr(IsDigit('1.2.3'), True)", "False"},
                       {"BoolToStr(IsDigit('.5'), True)", "False"},
                       {"BoolToStr(IsAlpha('.5'), True)", "True"},
                       {"PadL('7', 3, '0')", "007"},
                       {"PadL('12345', 3, '0')", "345"},
                       {"PadR('7', 3, '*')", "7**"},
                       {"StrPhone('1234567')", "123-45-67"},
                       {"StrPhoneCode('(495)1234567')", "495"},
                       {"StrPhoneNumber('(495)1234567')", "1234567"},
                       {"IntToStr(SizeOf('abc'))", "4"},
                       {"IntToStr(SizeOf(Now))", "16"},
                       {"IntToStr(SizeOf(1))", "4"},
                       {"GetExcelLetter(1)", "A"},
                       {"GetExcelLetter(52)", "AZ"},
                       {"GetExcelLetter(53)", "BA"},
                       {"GetExcelLetter(702)", "ZZ"},
                       {"StrToXML('a&b<\"c\">')", "a&amp;b&#60;&#34;c&#34;&#62;"},
                       {"XMLToStr('&#60;x&#62;&amp;&quot;')", "<x>&amp;\""},
                       {"XMLToStr('a&#60')", "a&#60"},
                       {"Upper('ёлка')", "ЁЛКА"},
                       {"Pretty('иВАН')", "Иван"},
                       {"IntegerWord(0)", "Ноль"},
                       {"StrTran('ab', 'xABxab', '-')", "x-x-"},
                       {"SubStr('abcdef', 2, 3)", "bcd"},
                       {"BoolToStr(IsNumberInList(7, '1,7,9'), True)", "True"},
                       {"BoolToStr(IsNumberInList(7, '07'), True)", "False"},
                       {"AnsiToUtf8('Я')", "РЇ"},
                       {"Utf8ToAnsi('РЇ')", "Я"},
                       {"Dtos(EncodeDate(2024, 3, 1))", "20240301"},
                       {"FormatDateTime('dd.mm.yyyy', StoD('2024x'))", "30.12.1899"},
                   });
}

TEST_F(ScriptFunctions, DatesAndTolerantConversions) {
    // DateDiff gives days;months;years, whatever the order of its arguments: from 31.01 one month
    // leads to 29.02, and one more day to 01.03, hence 1;1;0. IsRangeDate tests its third argument
    // and compares the time too, so 23:59 on the end date is outside. Weeks follow ISO 8601:
    // 01.01.2021 is still in week 53, and Monday 30.12.2024 is already in week 1. Adding months or
    // years stops at the last day of a shorter month.
    check("Dates",
          {
              {"DateDiff(D1, D2)", "1;1;0"},
              {"DateDiff(D2, D1)", "1;1;0"},
              {"DateDiff(D1, D1)", "0;0;0"},
              {"DateDiff(EncodeDate(2023, 12, 31), EncodeDate(2024, 12, 30))", "30;11;0"},
              {"FormatDateTime('dd.mm.yyyy hh:nn', IncTime(D1, '25;0;0;0'))", "01.02.2024 01:00"},
              {"FormatDateTime('dd.mm.yyyy hh:nn:ss', IncTime(D1, '0;90;30;0'))", "31.01.2024 01:30:30"},
              {"BoolToStr(IsRangeDate(D1, D2, D2), True)", "True"},
              {"BoolToStr(IsRangeDate(D1, D2, D2 + EncodeTime(23, 59, 0, 0)), True)", "False"},
              {"IntToStr(WeekOf(EncodeDate(2021, 1, 1)))", "53"},
              {"IntToStr(WeekOf(EncodeDate(2024, 12, 30)))", "1"},
              {"IntToStr(WeekOf(EncodeDate(2024, 3, 1)))", "9"},
              {"IntToStr(DayOf(D1)) + '.' + IntToStr(MonthOf(D1)) + '.' + IntToStr(YearOf(D1))", "31.1.2024"},
              {"DateToStr(LastDayOfMonth(EncodeDate(2024, 2, 10)))", "29.02.2024"},
              {"DateToStr(FirstDayOfNextMonth(D1))", "01.02.2024"},
              {"DateToStr(FirstDayOfPrevMonth(D1))", "01.12.2023"},
              {"DateToStr(LastDayOfPrevMonth(D1))", "31.12.2023"},
              {"DateToStr(IncMonth(D1, 1))", "29.02.2024"},
              {"DateToStr(IncYear(EncodeDate(2024, 2, 29), 1))", "28.02.2025"},
              {"DateToStr(IncDay(D1, 1))", "01.02.2024"},
              {"DateToStr(IncDate(D1, 1, 1, 1))", "01.03.2025"},
              {"DateToStr(StrToDateDef('xx', D2))", "01.03.2024"},
              {"DateToStr(StrToDateDef('5.6.2024', D2))", "05.06.2024"},
              {"IntToStr(StrToIntDef('x1', 7))", "7"},
              {"IntToStr(VarToIntDef('abc', 7))", "7"},
              {"IntToStr(VarToIntDef(Null, 5))", "5"},
              {"IntToStr(VarToIntDef('12', 0))", "12"},
              {"FloatToStr(VarToFloatDef('abc', 1.5))", "1.5"},
              {"VarToStrDef(Null, 'нет')", "нет"},
              {"GetLongMonthName(1) + GetShortDayName(1)", "ЯнварьВс"},
              {"GetLongMonthName(13)", ""},
          },
          "var D1, D2: TDateTime;", "  D1 := EncodeDate(2024, 1, 31); D2 := EncodeDate(2024, 3, 1);");
}

TEST_F(ScriptFunctions, SortedListOfNamesAndValues) {
    check("Sorted",
          {
              {"L.Values['A']", "1"},
              {"IntToStr(L.Count)", "4"},
              {"L.CommaText", "A,B,C,D"},
              {"L.Strings[0] + L.Names[2]", "AC"},
              {"BoolToStr(Found, True) + IntToStr(I)", "True1"},
              {"BoolToStr(L.Find('BB', I), True) + IntToStr(I)", "False2"},
              {"IntToStr(L.IndexOf('c')) + IntToStr(L.IndexOfName('Z'))", "2-1"},
              {"VarToStr(L.AsVariant['B']) + VarToStr(L.SaVariant['B'])", "22"},
              {"L.Values['C']", ""},
              {"IntToStr(Copy.Count)", "3"},
              {"IntToStr(L.IndexOfObject(Copy)) + IntToStr(L.IndexOfObject(L))", "3-1"},
          },
          "var L, Copy: TSortedList; I: Integer; Found: Boolean;",
          "  L := TSortedList.Create; L.Add('B=2'); L.Add('A=1'); L.Add('C');\r\n"
          "  Found := L.Find('b', I);\r\n"
          "  Copy := TSortedList.Create; Copy.Assign(L); L.AddObject('D', Copy);");
}

} // namespace

namespace {

// Controls found by class and name through the children of children, points
// between a control and the screen, values written to a stream in binary.
TEST_F(ScriptFunctions, ControlsPointsAndStreams) {
    // The screen offset of E from F is the sum of the nested positions: 10 + 5 and 20 + 5. Taking
    // a difference keeps the form's own position out of the result. The stream holds 4 + 2 + 8 + 1
    // + 6 = 21 bytes: CHAR without a length writes one character, Char(6) cuts the text to six,
    // and Word adds nothing. ValueToXML leaves an existing &amp; as it is instead of escaping it
    // twice.
    check("Controls",
          {
              {"BoolToStr(csGetControl(F, 'tedit', 'EDIT1') = E, True)", "True"},
              {"BoolToStr(csGetControl(F, 'TPanel', 'Edit1') = nil, True)", "True"},
              {"IntToStr(X) + ',' + IntToStr(Y)", "0,0"},
              {"IntToStr(X2 - X1) + ',' + IntToStr(Y2 - Y1)", "15,25"},
              {"IntToStr(X3) + ',' + IntToStr(Y3)", "5,5"},
              {"IntToStr(M.Size)", "21"},
              {"ValueToXML(12) + ValueToXML(True) + ValueToXML('a&quot;<&amp;') + ValueToXML(EncodeDate(2024, 3, 1))",
               "121a&#34;&#60;&amp;01.03.2024"},
          },
          "var F: TForm; P: TPanel; E: TEdit; M: TMemoryStream; X, Y, X1, Y1, X2, Y2, X3, Y3: Integer;",
          "  F := TForm.Create(nil);\r\n"
          "  P := TPanel.Create(F); P.Parent := F; P.Left := 10; P.Top := 20;\r\n"
          "  E := TEdit.Create(F); E.Parent := P; E.Name := 'Edit1'; E.Left := 5; E.Top := 5;\r\n"
          "  X := 7; Y := 7; GetCursorPosXY(X, Y);\r\n"
          "  X1 := 0; Y1 := 0; F.ClientToScreenXY(X1, Y1);\r\n"
          "  X2 := 0; Y2 := 0; E.ClientToScreenXY(X2, Y2);\r\n"
          "  X3 := X2; Y3 := Y2; P.ScreenToClientXY(X3, Y3);\r\n"
          "  M := TMemoryStream.Create;\r\n"
          "  WriteValueToStream(M, 'Integer', 7); WriteValueToStream(M, 'smallint', 1);\r\n"
          "  WriteValueToStream(M, 'Double', 1.5); WriteValueToStream(M, 'CHAR', 'Яz');\r\n"
          "  WriteValueToStream(M, 'Char(6)', 'abcdefgh'); WriteValueToStream(M, 'Word', 1);");
    // The whole list is compared, so this also shows that the known type names, in any letter case
    // used above, raised no message.
    EXPECT_EQ(boxes, std::vector<std::string>{"Тип даных Word не определен"});
}

} // namespace

namespace {

// The script editor's function tree shows each function under its category
// with its description.
TEST(ScriptFunctionTree, CategoriesAndDescriptions) {
    // This test has no fixture and needs no database, so it registers the library and resets the
    // global unit itself, in the same order as SetUp.
    RegisterFunctionLibrary();
    qx::script::resetGlobalUnit();
    // Empty strings are expected values too: PadL has a category but no description, and
    // GetCursorPosXY a description but no category.
    const struct {
        const char* name;
        const char* category;
        const char* description;
    } rows[] = {
        {"AnyRound", "Округление", "Округление до определенного разряда"},
        {"SetRoundMode", "Округление", "Определяет правила округления"},
        {"StrPhoneCode", "ctString", "Выделение кода города"},
        {"PadL", "ctString", ""},
        {"GetBuildInfo", "Работа с файлами", "Возвращает версию файла"},
        {"IncMonth", "ctDate", "Увеличивает дату Date на заданное количество Delta месяцев"},
        {"StrToIntDef", "ctConv", "Конвертирует строку в целое. В случае ошибки конвертации возвращает значение по умолчанию"},
        {"GetCursorPosXY", "", "Возвращает координаты курсора мыши"},
    };
    for (const auto& r : rows) {
        const qx::script::Symbol s = qx::script::globalUnit().find(r.name);
        // Stops at a name that isn't found as a function, before the pointer is used below.
        ASSERT_TRUE(s.function) << r.name;
        EXPECT_EQ(s.function->category, r.category) << r.name;
        EXPECT_EQ(s.function->description, r.description) << r.name;
    }
    qx::script::resetGlobalUnit();
}

} // namespace
