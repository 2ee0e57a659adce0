/*
 * Checks the functions that answer with a value, by name through CallReportFunction and through
 * the places that evaluate expressions. The first tests call names directly and compare results as
 * text, including the words of a running command and a rounding scheme that fails. The
 * OneNameEverywhere fixture then sends the same call through a memo, a formula, a card's
 * interpreter and a separate one, and expects equal texts. It plugs a simulated cash register into
 * the global ProgramEquipment, which TearDown has to put back.
 */
#include "reports/ReportValueFunctions.h"

#include "core/data/Module.h"
#include "core/data/RunningCommand.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "equipment/csCash.h"
#include "equipment/csScaner.h"
#include "reports/csInterpretator.h"
#include "reports/csParserFormula.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "userfields/csControlsFromBase.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using qx::report::CallReportFunction;

namespace {

// args is copied for each call, because CallReportFunction takes its arguments as a vector it may
// change.
struct ValueCase {
    const char* name;
    std::vector<Variant> args;
    Variant expected;  // Null: a Null result
};

// This pair tells the two day numberings apart: for the Sunday DAYOFWEEK gives 1 and RUSDAYOFWEEK
// gives 7, and for the Monday RUSDAYOFWEEK gives 1.
const TDateTime kSunday = TDateTime::fromDate(2024, 3, 3);
const TDateTime kMonday = TDateTime::fromDate(2024, 3, 4);

// Values are compared as text, so a rounded number matches the expected "2.34" whether it comes as
// a number or a string. Null gets a text of its own, or it could pass for an empty string.
std::string shown(const Variant& v) { return v.isNull() ? "<null>" : v.toString(); }

TEST(ReportValueFunctions, TheValueFamilyAnswersInAnyCase) {
    // Padding also cuts: 'abcdef' to 3 keeps 'abc' with PADR and 'def' with PADL. PADC puts the
    // odd character on the right and uses only the first character of the filler: 'ab' to 5 with
    // '-=' needs three, one left and two right, giving '-ab--'. Positions count characters, not
    // bytes, so 'ж' is second in 'ёжик'. CURRROUND rounds in one step: 2.3449 gives 2.34, where
    // going through 2.345 could give 2.35.
    const ValueCase cases[] = {
        {"POS", {Variant("b"), Variant("abc")}, Variant(2)},
        {"pos", {Variant("x"), Variant("abc")}, Variant(0)},
        {"Pos", {Variant("ж"), Variant("ёжик")}, Variant(2)},
        {"PADR", {Variant("abc"), Variant(5), Variant("*")}, Variant("abc**")},
        {"padr", {Variant("abcdef"), Variant(3), Variant("*")}, Variant("abc")},
        {"PadL", {Variant("abcdef"), Variant(3), Variant("*")}, Variant("def")},
        {"PADC", {Variant("ab"), Variant(6), Variant("-")}, Variant("--ab--")},
        {"PADC", {Variant("ab"), Variant(5), Variant("-=")}, Variant("-ab--")},
        {"PADR", {Variant("ab"), Variant(4), Variant("")}, Variant("ab")},
        // A width given as a text that is a number reads as that number.
        {"PADR", {Variant("ab"), Variant("4"), Variant(".")}, Variant("ab..")},
        {"STRTRAN", {Variant("A"), Variant("banana"), Variant("o")}, Variant("bonono")},
        {"PRETTYEVERYWORD", {Variant("иван ПЕТРОВ")}, Variant("Иван Петров")},
        {"ISNUMBERINLIST", {Variant(5), Variant("1,5,9")}, Variant(true)},
        {"ISNUMBERINLIST", {Variant("пять"), Variant("1,5,9")}, Variant(false)},
        {"DAYOFWEEK", {Variant(kSunday)}, Variant(1)},
        {"RUSDAYOFWEEK", {Variant(kSunday)}, Variant(7)},
        {"rusdayofweek", {Variant(kMonday)}, Variant(1)},
        {"RUSDAYOFWEEK", {Variant("04.03.2024")}, Variant(1)},
        {"RUSDAYOFWEEKTEXT", {Variant(7)}, Variant("Воскресенье")},
        {"RUSDAYOFWEEKTEXT", {Variant(0)}, Variant("????????????")},
        {"RUSMONTHTEXT", {Variant(3)}, Variant("Март")},
        {"RUSMONTHTEXT", {Variant(13)}, Variant("????????????")},
        {"ACCESSDATE", {Variant::null()}, Variant::null()},
        {"ACCESSDATE", {Variant(TDateTime::fromDate(2024, 3, 5))}, Variant("#05/03/2024")},
        {"AccessDate", {Variant("05.03.2024")}, Variant("#05/03/2024")},
        {"CURRROUND", {Variant(2.3449)}, Variant("2.34")},
        {"ANYROUND", {Variant(2.3456), Variant(2)}, Variant("2.35")},
        {"ANSITOOEMSTR", {Variant("abc")}, Variant("abc")},
        {"SQLWhereFromCommaString", {Variant(""), Variant("Id")}, Variant("")},
        {"GETAPPLICATIONPARAMCOUNT", {}, Variant(0)},
        {"GETAPPLICATIONPARAM", {Variant(-1)}, Variant("")},
    };
    for (const ValueCase& c : cases) {
        std::vector<Variant> args = c.args;
        Variant value = Variant::null();
        ASSERT_TRUE(CallReportFunction(c.name, args, value)) << c.name;
        EXPECT_EQ(shown(value), shown(c.expected)) << c.name;
    }
    // NOW is today.
    std::vector<Variant> none;
    // Only the date is compared, since the time of day moves on between the two readings.
    EXPECT_EQ(CallReportFunction("NOW", none).asDateTime().datePart(), TDateTime::today());
    // A name of no family is answered by nobody.
    Variant value = Variant::null();
    EXPECT_FALSE(CallReportFunction("NOSUCHFUNCTION", none, value));
    EXPECT_TRUE(value.isNull());
    // A width that is no number reaches the caller.
    std::vector<Variant> bad{Variant("abc"), Variant("широко"), Variant("*")};
    EXPECT_THROW(CallReportFunction("PADR", bad), EConvertError);
}

TEST(ReportValueFunctions, ApplicationParametersAreTheWordsOfTheCommandBeingRun) {
    auto param = [](Variant I) {
        std::vector<Variant> args{I};
        return CallReportFunction("GETAPPLICATIONPARAM", args).toString();
    };
    std::vector<Variant> none;
    // Interactive: the process's own parameters, 0 the program itself.
    EXPECT_EQ(param(Variant(0)), ProcessParameter(0));
    // Keeps the check above from passing on two empty strings.
    EXPECT_FALSE(ProcessParameter(0).empty());
    {
        // While this object lives, its words replace the process's parameters: the count is 3 and
        // the words come back in upper case, Cyrillic and file names included. An index may also
        // be given as text.
        const TRunningCommand running({"report", "12", "отчет.pdf"});
        EXPECT_EQ(CallReportFunction("GETAPPLICATIONPARAMCOUNT", none).toInt(), 3);
        EXPECT_EQ(param(Variant(0)), "REPORT");
        EXPECT_EQ(param(Variant("1")), "12");
        EXPECT_EQ(param(Variant(2)), "ОТЧЕТ.PDF");
        // Outside the words: the process's parameter, never a word.
        EXPECT_EQ(param(Variant(-1)), "");
        // Three words have indexes 0 to 2, so 3 is the first one that falls through to the
        // process.
        EXPECT_EQ(param(Variant(3)), ProcessParameter(3));
        {
            // A nested command hides the outer one completely; when its scope closes, the outer
            // words are back.
            const TRunningCommand inner({"SHOPCALCSUM0"});
            EXPECT_EQ(param(Variant(0)), "SHOPCALCSUM0");
        }
        EXPECT_EQ(param(Variant(0)), "REPORT");
    }
    // With no command running the count is 0, although parameter 0 still gives the program.
    EXPECT_EQ(CallReportFunction("GETAPPLICATIONPARAMCOUNT", none).toInt(), 0);
}

TEST(ReportValueFunctions, SuperRoundShowsAFailingSchemeAndStillGivesTheNumber) {
    std::vector<std::string> boxes;
    // The handler refers to the local boxes, so it is taken off right after the call, before the
    // ASSERT below can leave the test.
    const MessageHandler saved = SetMessageHandler([&boxes](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    std::vector<Variant> args{Variant(12.345), Variant(7)};
    const Variant value = CallReportFunction("SUPERROUND", args);
    SetMessageHandler(saved);
    EXPECT_DOUBLE_EQ(value.toFloat(), 12.345);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind from position 0 tests for a prefix; the reason after the colon is left open.
    EXPECT_EQ(boxes[0].rfind("Ошибка при вычислении суммы: ", 0), 0u) << boxes[0];
}

// A memo, a formula (expression and script), a card script, a register's
// script and a direct caller with values ask one name and get one value.
class OneNameEverywhere : public ::testing::Test {
protected:
    void SetUp() override {
        qx::devices::RegisterFiscalDriverSimulators();
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
        // The global is saved and restored, because equipment dies with the fixture.
        saved = ProgramEquipment;
        ProgramEquipment = &equipment;
        auto cash = std::make_shared<TcsCash>();
        cash->CasherPassword = "1";
        cash->Clock = &clock;
        cash->UserHasRight = [](int) { return false; };
        cash->SetKind(3);
        cash->SetPresent(true);
        cash->SetConnected(true);
        equipment.Cash = cash;
    }
    void TearDown() override {
        ProgramEquipment = saved;
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
        qx::ui::app().reset();
    }
    // The text a memo of a prepared report shows.
    static std::string memo(const std::string& expression) {
        qx::report::TfrReport r;
        qx::report::TfrPage& p = r.AddPage();
        auto* b = p.Add<qx::report::TfrBandView>("Title");
        b->Type = qx::report::BandType::ReportTitle;
        b->SetBounds(0, 0, 500, 20);
        p.Add<qx::report::TfrMemoView>("Value")->SetBounds(0, 0, 300, 20);
        // The square brackets make the memo evaluate the expression; the angle ones mark where its
        // value starts and ends in the page text. From "<ab**>" the cut takes the 4 characters
        // after position 0, and "<>" gives an empty string. If a mark isn't found, the whole page
        // text is returned, so a failed comparison shows it.
        r.FindObject("Value")->Memo = {"<[" + expression + "]>"};
        EXPECT_TRUE(r.PrepareReport());
        const std::string text = r.Prepared.PageText(0);
        const size_t from = text.find('<'), to = text.rfind('>');
        return from == std::string::npos || to == std::string::npos ? text : text.substr(from + 1, to - from - 1);
    }
    // One line is evaluated as an expression; lines from begin to end run as a script whose value
    // is left in RESULT.
    static std::string formula(const std::vector<std::string>& Lines) {
        TcsParserFormula f;
        std::vector<std::string> lines = Lines;
        std::string error;
        Variant result;
        f.Evaluate(lines, error, result);
        EXPECT_EQ(error, "");
        return shown(result);
    }
    // The interpreter is passed in, so the same check serves a card's own and a standalone one.
    // RunScript returns 0 when no line failed.
    static std::string script(TcsInterpretator& i, const std::string& expression) {
        i.Variables.Set("FORM.IDRECORD", Variant(1));
        EXPECT_EQ(i.RunScript({"begin", "  FORM.RESULT := " + expression + ";", "end"}), 0)
            << (i.Errors.empty() ? "" : i.Errors[0]);
        return shown(i.Variables.Get("FORM.RESULT"));
    }

    TcsEquipment equipment;
    TcsEquipment* saved = nullptr;
    qx::test::FakeClock clock;
};

TEST_F(OneNameEverywhere, PadrAndTheRegistersShiftNumberAreTheSameEverywhere) {
    struct Case {
        std::string call;
        std::string name;
        std::vector<Variant> values;
        std::string expected;
    } cases[] = {
        {"PADR('ab', 4, '*')", "PADR", {Variant("ab"), Variant(4), Variant("*")}, "ab**"},
        {"KKMGETN_KL()", "KKMGETN_KL", {}, ""},
    };
    // The shift number comes from the simulated register, so it is asked for rather than written
    // in the table. It must not be empty: a memo shows an unknown name as empty too, and the
    // comparison would then prove nothing.
    cases[1].expected = equipment.Cash->GetSessionNumber();
    ASSERT_FALSE(cases[1].expected.empty());
    for (Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(memo(c.call), c.expected);
        EXPECT_EQ(formula({c.call}), c.expected);
        EXPECT_EQ(formula({"begin", "RESULT := " + c.call + ";", "end"}), c.expected);
        TcsControlsFromBase card;
        EXPECT_EQ(script(card.Interpreter, c.call), c.expected);
        TcsInterpretator reestr;
        EXPECT_EQ(script(reestr, c.call), c.expected);
        // Script functions of these names call the request with values.
        EXPECT_EQ(shown(CallReportFunction(c.name, c.values)), c.expected);
    }
    // A stored script's own PadR gives the same.
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    qx::script::Script stored;
    stored.setText("var R: String; begin R := PadR('ab', 4, '*'); end.");
    ASSERT_TRUE(stored.compile()) << stored.errorMessage();
    stored.execute();
    EXPECT_EQ(stored.variable("R").toString(), "ab**");
}

TEST_F(OneNameEverywhere, AnUnknownNameIsNullInAMemoAndAnErrorLineInAScript) {
    EXPECT_EQ(memo("NOSUCHFUNCTION(1)"), "");
    TcsInterpretator i;
    // The result is 1 for the one line that failed. That line leaves its text in Errors, and the
    // next is still executed.
    EXPECT_EQ(i.RunScript({"begin", "  FORM.X := NOSUCHFUNCTION(1, 'a');", "  FORM.Y := 5;", "end"}), 1);
    EXPECT_EQ(i.Errors, std::vector<std::string>{"Функция <NOSUCHFUNCTION> не определена"});
    // The run went on.
    EXPECT_EQ(i.Variables.Get("FORM.Y").toInt(), 5);
}

} // namespace
