// The document functions of scripts: what each hands to the report
// requests (p1, p2, p3) or to the services, their registration, the record
// locks of two workstations, the rates of currencies, the error being
// handled and the entries of one document.

#include "documents/csShopFunctions.h"

#include "DocumentsFixture.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "documents/ShopDocPost.h"
#include "references/csCurrency.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The requests named answered by a recorder for the test's length; the
// handlers they had come back afterwards.
class RecordedRequests {
public:
    // Give each name only once: on a second pass the recorder itself would be taken for the
    // earlier handler and put back at the end. The handlers capture this, so the object must stay
    // where it was built.
    explicit RecordedRequests(std::vector<std::string> Names) : names_(std::move(Names)) {
        for (const std::string& name : names_) {
            // Unregistering hands back the handler that was there, or an empty one if the name was
            // free.
            saved_[name] = qx::report::UnregisterReportFunction(name);
            qx::report::RegisterReportFunction(name, [this, name](std::vector<Variant>& Args, Variant& Value) {
                // The arguments are copied, so they can still be compared after the script that
                // passed them is gone.
                calls.push_back({name, Args});
                // True is an answer the checks can recognise: R starts empty, so a true R must
                // have come from the request.
                Value = Variant(true);
            });
        }
    }
    // The recorder is removed before the earlier handler returns, as it refers to this object. A
    // name that had no handler is left free again.
    ~RecordedRequests() {
        for (const std::string& name : names_) {
            qx::report::UnregisterReportFunction(name);
            if (saved_[name]) qx::report::RegisterReportFunction(name, saved_[name]);
        }
    }
    struct Call {
        std::string name;
        std::vector<Variant> args;
    };
    // In order of arrival across all the names, so the size also shows whether a call made more
    // than one request.
    std::vector<Call> calls;

private:
    std::vector<std::string> names_;
    // Keyed by request name; an empty handler means that nothing was registered before.
    std::map<std::string, qx::report::ReportFunctionHandler> saved_;
};

class CsShopFunctionsTest : public DocumentsFixture {
protected:
    // The script functions work on MainShop, so it is set before any script runs. The global unit
    // is reset after the registration so that scripts find the functions.
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        RegisterShopScriptFunctionsOfDocuments();
        qx::script::resetGlobalUnit();
    }
    // Undoes the set-up: the functions leave the unit and MainShop is cleared before the base
    // tear-down, so it does not outlast the shop it points to.
    void TearDown() override {
        qx::script::unregisterModuleClass("TcsShopFunctions");
        qx::script::resetGlobalUnit();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // Runs the statements with R, D1 and D2 as variables; R comes back.
    Variant run(const std::string& Statements) {
        // Each call builds a new script, so no variable carries over from one run to the next.
        qx::script::Script s;
        s.setText("begin " + Statements + " end.");
        // R starts empty and comes back empty from statements that assign nothing to it.
        s.setVariable("R", Variant());
        s.setVariable("D1", Variant(d1));
        s.setVariable("D2", Variant(d2));
        // EXPECT and not ASSERT, because the function returns a value; the failing statements are
        // printed with the compiler's message.
        EXPECT_TRUE(s.compile()) << Statements << ": " << s.errorMessage();
        s.execute();
        return s.variable("R");
    }
    // Converts with the script engine's own rules. The expected dates pass through the same
    // conversion, so the comparison does not depend on a date format.
    static std::string text(const Variant& V) { return qx::script::toText(V); }
    TDateTime d1 = TDateTime::fromDate(2024, 3, 1), d2 = TDateTime::fromDate(2024, 3, 31);
};

TEST_F(CsShopFunctionsTest, ScriptCallsReachTheReportRequestsWithTheirArguments) {
    RecordedRequests recorded({"SETFLAGINCURRENTOPENDOC", "SHOPOPENDOCVIEW", "RECALCNALOGINCURRENTOPENDOC",
                               "SHOPRECALCNALOG", "REFRESHCURRENTOPENDOC", "UNIONROWINCURRENTOPENDOC",
                               "SETSKIDKANOTEINCURRENTOPENDOC", "CALCDISCOUNTINCURRENTOPENDOC",
                               "CALCDISCOUNTBYSUMMAINCURRENTOPENDOC", "SHOPCALCSUM0", "SHOPCALCSUM0EXCLUSIVE",
                               "SHOPCALCSUM0BYLABEL"});
    const std::string d1Text = text(Variant(d1)), d2Text = text(Variant(d2));
    // Parameters a function does not have arrive as 0: ShopRecalcNalog(15, 2) must give 15, 2, 0.
    // The last argument of ShopCalcSum0 is not handed on but selects the request: False gives
    // SHOPCALCSUM0, True the EXCLUSIVE one.
    const struct {
        const char* statements;
        const char* request;
        std::string p1, p2, p3;
        bool answered;  // R gets the request's answer
    } cases[] = {
        {"SetFlagInCurrentOpenDoc('IsKolEditedByRow', 0);", "SETFLAGINCURRENTOPENDOC", "IsKolEditedByRow", "0", "0", false},
        {"ShopOpenDocView(12);", "SHOPOPENDOCVIEW", "12", "0", "0", false},
        {"R := RecalcNalogInCurrentOpenDoc;", "RECALCNALOGINCURRENTOPENDOC", "0", "0", "0", true},
        {"R := ShopRecalcNalog(15, 2);", "SHOPRECALCNALOG", "15", "2", "0", true},
        {"R := RefreshCurrentOpenDoc;", "REFRESHCURRENTOPENDOC", "0", "0", "0", true},
        {"UnionRowInCurrentOpenDoc;", "UNIONROWINCURRENTOPENDOC", "0", "0", "0", false},
        // The note goes as it is typed: no quotes, no evaluation.
        {"R := SetSkidkaNoteInCurrentOpenDoc('10%');", "SETSKIDKANOTEINCURRENTOPENDOC", "10%", "0", "0", true},
        {"R := SetSkidkaNoteInCurrentOpenDoc('1+1');", "SETSKIDKANOTEINCURRENTOPENDOC", "1+1", "0", "0", true},
        {"R := CalcDiscountInCurrentOpenDoc(7.5);", "CALCDISCOUNTINCURRENTOPENDOC", "7.5", "0", "0", true},
        {"R := CalcDiscountBySummaInCurrentOpenDoc(100);", "CALCDISCOUNTBYSUMMAINCURRENTOPENDOC", "100", "0", "0", true},
        {"ShopCalcSum0(D1, D2, '1,2', False);", "SHOPCALCSUM0", d1Text, d2Text, "1,2", false},
        {"ShopCalcSum0(D1, D2, '', True);", "SHOPCALCSUM0EXCLUSIVE", d1Text, d2Text, "", false},
        // One goods item: the period in Dat1 and Dat2, the item, the sections.
        {"ShopCalcSum0ByLabel(D1, D2, '3', 100, True);", "SHOPCALCSUM0BYLABEL", "100", "3", "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        // The recorder lives through the whole loop, so its list is emptied for each case.
        recorded.calls.clear();
        const Variant r = run(c.statements);
        // Exactly one request per call. ASSERT is needed, since the next line takes the first
        // element.
        ASSERT_EQ(recorded.calls.size(), 1u);
        const auto& call = recorded.calls[0];
        EXPECT_EQ(call.name, c.request);
        ASSERT_EQ(call.args.size(), 3u);
        EXPECT_EQ(text(call.args[0]), c.p1);
        EXPECT_EQ(text(call.args[1]), c.p2);
        EXPECT_EQ(text(call.args[2]), c.p3);
        // Only functions are checked for the answer; the statements marked false assign nothing to
        // R.
        if (c.answered) {
            EXPECT_TRUE(r.toBool());
        }
    }
    // The item and the sections take up p1 and p2 in the last case, so the period has to travel in
    // these two report variables.
    EXPECT_EQ(qx::script::toDate(ReportVariables().Get("Dat1")), d1);
    EXPECT_EQ(qx::script::toDate(ReportVariables().Get("Dat2")), d2);
}

// Safe integers: a text that is no number goes over as 0.
TEST_F(CsShopFunctionsTest, ShopRecalcNalogHandsATextThatIsNoNumberOverAsZero) {
    RecordedRequests recorded({"SHOPRECALCNALOG"});
    // The handler is called directly instead of through a script, so the text 'abc' itself stands
    // in the argument list.
    auto f = qx::script::globalUnit().find("ShopRecalcNalog").function;
    ASSERT_NE(f, nullptr);
    std::vector<Variant> args{Variant("abc"), Variant(2)};
    f->handler(Variant(), nullptr, "SHOPRECALCNALOG", args);
    ASSERT_EQ(recorded.calls.size(), 1u);
    EXPECT_EQ(recorded.calls[0].args[0].toInt(), 0);
    // The good argument beside it must not be affected by the conversion of the first.
    EXPECT_EQ(recorded.calls[0].args[1].toInt(), 2);
}

// A request nobody answers does nothing and gives an empty value.
TEST_F(CsShopFunctionsTest, ARequestNobodyAnswersGivesAnEmptyValue) {
    // The cost price module answers this one where it is linked: not here.
    struct Unanswered {
        // Taking the handler out in a member and putting it back in the destructor restores it
        // even when an ASSERT leaves the test early.
        qx::report::ReportFunctionHandler kept = qx::report::UnregisterReportFunction("SHOPCALCSUM0");
        ~Unanswered() {
            if (kept) qx::report::RegisterReportFunction("SHOPCALCSUM0", kept);
        }
    } unanswered;
    ASSERT_FALSE(qx::report::HasReportFunction("SHOPCALCSUM0"));
    qx::script::Script s;
    s.setText("begin ShopCalcSum0(D1, D2, '', False); end.");
    s.setVariable("D1", Variant(d1));
    s.setVariable("D2", Variant(d2));
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    EXPECT_NO_THROW(s.execute());
    // The missing handler must be passed over quietly: no exception and no message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CsShopFunctionsTest, TheFunctionsAreRegisteredUnderTheirCategories) {
    const char* const names[] = {
        "SetFlagInCurrentOpenDoc", "SetMinDateDocView", "SetDateDefaultFilterDoc", "ShopOpenDocView",
        "csGetLastErrorText", "GenOperByDoc", "RecalcNalogInCurrentOpenDoc", "CloseNoActualInvoice",
        "OpenNoActualInvoice", "ShopRecalcNalog", "RefreshCurrentOpenDoc", "UnionRowInCurrentOpenDoc",
        "SetSkidkaNoteInCurrentOpenDoc", "CalcDiscountInCurrentOpenDoc", "CalcDiscountBySummaInCurrentOpenDoc",
        "GETIDDOCLIST", "CurrencyGetCurs", "CurrencyCalcSum", "CurrencyCalcSumV", "CurrencyRoundSum",
        "CurrencyCalcSumVOnDate", "CurrencyCalcSumOnDate", "LockRecord", "UnLockRecord", "ShopCalcSum0",
        "ShopCalcSum0ByLabel",
    };
    // Guards the list itself. Whoever adds a function has to raise this number and the one after
    // the loop.
    EXPECT_EQ(std::size(names), 26u);
    std::vector<std::string> registered;
    // The unit is walked in its own order, so the collected names keep the order of registration.
    // Names are compared in capitals, but the spelling collected is the registered one.
    for (const auto& f : qx::script::globalUnit().functions())
        for (const char* name : names)
            if (f->sig.upper == UpperCaseRus(name)) {
                registered.push_back(f->sig.name);
                EXPECT_EQ(f->category, std::string(name) == "csGetLastErrorText" ? "Exceptions" : "Работа с документами")
                    << name;
                EXPECT_FALSE(f->description.empty()) << name;
            }
    // A missing function makes the list shorter and one registered twice makes it longer. ASSERT
    // also protects the access by index that follows.
    ASSERT_EQ(registered.size(), 26u);
    // In the function tree csGetLastErrorText is the fifth.
    EXPECT_EQ(registered[4], "csGetLastErrorText");
    // One description is compared word for word; the others only have to be filled.
    const auto lock = qx::script::globalUnit().find("LockRecord").function;
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->description, "Устанавливает системную блокировку записи таблицы.");
}

// The working dates of this run change; the stored settings do not.
TEST_F(CsShopFunctionsTest, DatesOfTheRunChangeOnlyTheWorkingValues) {
    // Taken before the script runs: a date written into an empty DateFiltrDoc would raise this
    // count.
    const double storedFilter = value("SELECT COUNT(*) FROM Setting WHERE DateFiltrDoc IS NOT NULL").asDouble();
    run("SetMinDateDocView(D1); SetDateDefaultFilterDoc(D2);");
    EXPECT_EQ(shop->MinDateDocView, d1);
    EXPECT_EQ(shop->DateFiltrDoc, d2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Setting WHERE DateFiltrDoc IS NOT NULL").asDouble(), storedFilter);
}

// Two workstations: the second is refused the record the first locked and
// is told who holds it; after the release it may lock it.
TEST_F(CsShopFunctionsTest, LockRecordOfTwoWorkstations) {
    // Locks left by other tests would change who is named as the holder, so the table starts
    // empty.
    exec("DELETE FROM EditedRecord");
    user.ComputerName = "KASSA1";
    shop->ComputerName = "KASSA1";
    // A second shop with its own user and computer name plays the other workstation. Pointing
    // MainShop at it decides for whom the next script acts.
    SecondWorkstation second(*conn);
    TUser otherUser;
    otherUser.DataBaseName = "SecondWorkstation";
    otherUser.UserId = 1;
    otherUser.ComputerName = "KASSA2";
    second.shop.User = &otherUser;
    second.shop.ComputerName = "KASSA2";

    EXPECT_TRUE(run("R := LockRecord('MAIN', 15, 0);").toBool());
    EXPECT_TRUE(boxes.empty());
    MainShop = &second.shop;
    // The name is written 'Main' here and 'MAIN' above: both must mean the same lock, otherwise
    // this call would succeed.
    EXPECT_FALSE(run("R := LockRecord('Main', 15, 0);").toBool());
    ASSERT_EQ(boxes.size(), 1u);
    // Only the beginning is compared because the user's name follows; the computer name is
    // searched for separately.
    EXPECT_EQ(boxes[0].rfind("Документ открыт пользователем '", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("на компьютере 'KASSA1'"), std::string::npos) << boxes[0];
    MainShop = shop.get();
    run("UnLockRecord('MAIN', 15);");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord WHERE TableName = 'MAIN' AND IdRecord = 15").asInt64(), 0);
    MainShop = &second.shop;
    // The third argument ends up in IsStatus, which is why this lock passes 1 where the first
    // passed 0.
    EXPECT_TRUE(run("R := LockRecord('MAIN', 15, 1);").toBool());
    EXPECT_EQ(value("SELECT IsStatus FROM EditedRecord WHERE TableName = 'MAIN' AND IdRecord = 15").asInt64(), 1);
    run("UnLockRecord('MAIN', 15);");
    // Must happen before the end of the test, when the second workstation is destroyed.
    MainShop = shop.get();
}

// Dollars at 80 from 1 March and 85 from 15 March: between two rates the
// earlier one holds.
TEST_F(CsShopFunctionsTest, CurrenciesTakeTheRateOfTheDate) {
    // Old rates and currencies go first, as ids 1 and 2 are inserted anew and another rate could
    // win over the two set here.
    exec("DELETE FROM CurrencyCurs");
    exec("DELETE FROM CurrencyList");
    // The main currency has no rate of its own in this test; its rate must come out as 1.
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, ExactSum, ExactCurs) VALUES (1, 'RUB', 'Рубль', 1, 2, 2)");
    exec("INSERT INTO CurrencyList (Id, Code, Name, IsMainCurrency, Formula, FormulaV, ExactSum, ExactCurs) "
         "VALUES (2, 'USD', 'Доллар', 0, 'S*CURS', 'S/CURS', 2, 2)");
    TcsCurrency currencies(MainConnectionName);
    currencies.LoadMainCurrency();
    ASSERT_TRUE(currencies.SetRate(2, TDateTime::fromDate(2024, 3, 1), 80));
    ASSERT_TRUE(currencies.SetRate(2, TDateTime::fromDate(2024, 3, 15), 85));
    shop->csCurrency = &currencies;
    // On 10 March the rate of 15 March has not begun, so 80 holds; on the 15th itself it is
    // already 85. On the 20th 100 dollars give 100 x 85 = 8500, and 1000 roubles give 1000 / 85 =
    // 11.7647, rounded to 11.76.
    const struct {
        const char* statements;
        double result;
    } cases[] = {
        {"R := CurrencyGetCurs(2, EncodeDate(2024, 3, 10));", 80},
        {"R := CurrencyGetCurs(2, EncodeDate(2024, 3, 15));", 85},
        {"R := CurrencyGetCurs(1, EncodeDate(2024, 3, 10));", 1},
        {"R := CurrencyCalcSumOnDate(100, 2, EncodeDate(2024, 3, 20));", 8500},
        {"R := CurrencyCalcSumVOnDate(1000, 2, EncodeDate(2024, 3, 20));", 11.76},
        {"R := CurrencyCalcSum(100, 2.5, 2);", 250},
        {"R := CurrencyCalcSumV(1000, 3, 2);", 333.33},
        {"R := CurrencyRoundSum(12.34567, 2);", 12.35},
    };
    // The comparison allows only a few units in the last place, so a result left unrounded, such
    // as 11.7647, would fail.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(run(c.statements).toFloat(), c.result) << c.statements;
    // The currencies object is local to this test, so the shop must let go of it before it is
    // destroyed.
    shop->csCurrency = nullptr;
}

// Inside an except part the text of the exception handled, as the error box
// shows it; outside one, nothing.
TEST_F(CsShopFunctionsTest, TheLastErrorTextIsTheOneBeingHandled) {
    qx::script::Script s;
    s.setText("begin\n"
              "  Before := csGetLastErrorText;\n"
              "  try\n"
              "    raise Exception.Create('Нет товара');\n"
              "  except\n"
              "    Inside := csGetLastErrorText;\n"
              "  end;\n"
              "  After := csGetLastErrorText;\n"
              "end.");
    // All three start as 'x', so an empty text afterwards proves that the function returned one
    // and was not just skipped.
    for (const char* name : {"Before", "Inside", "After"}) s.setVariable(name, Variant("x"));
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(s.variable("Before").toString(), "");
    // The angle brackets come from the function; the script raised the bare text.
    EXPECT_EQ(s.variable("Inside").toString(), "<Нет товара>");
    EXPECT_EQ(s.variable("After").toString(), "");
}

// The entries of one document: the generator is asked for the documents of
// the condition "Main.Id=" and the id.
TEST_F(CsShopFunctionsTest, GenOperByDocAsksTheGeneratorForThatOneDocument) {
    TDocPostingLinks& links = DocPostingLinks();
    // The link is shared by the whole program, and the replacement below refers to a local list,
    // so the old one must be back before the test ends.
    const auto saved = links.GenEntriesWhere;
    std::vector<std::string> conditions;
    links.GenEntriesWhere = [&](TShop&, const std::string& Condition) {
        conditions.push_back(Condition);
        // Refusing only 16 shows that the generator's own answer reaches R: 15 gives True and 16
        // gives False.
        return Condition != "Main.Id=16";
    };
    EXPECT_TRUE(run("R := GenOperByDoc(15);").toBool());
    EXPECT_FALSE(run("R := GenOperByDoc(16);").toBool());
    EXPECT_EQ(conditions, (std::vector<std::string>{"Main.Id=15", "Main.Id=16"}));
    // With no generator linked the function answers False instead of failing.
    links.GenEntriesWhere = nullptr;
    EXPECT_FALSE(run("R := GenOperByDoc(15);").toBool());
    links.GenEntriesWhere = saved;
}

// An order that is not there: False and the reason in the variable.
TEST_F(CsShopFunctionsTest, OrderFunctionsWriteTheReasonBack) {
    qx::script::Script s;
    // E is set to 'x' before each call, so the text read afterwards must have been written by that
    // call and cannot be left from the one before.
    s.setText("var E: String;\n"
              "begin\n"
              "  E := 'x'; Closed := CloseNoActualInvoice(987654, E); CloseText := E;\n"
              "  E := 'x'; Opened := OpenNoActualInvoice(987654, E); OpenText := E;\n"
              "end.");
    // Both results start as True and the texts as empty, the opposite of what is expected for an
    // order that does not exist.
    for (const char* name : {"Closed", "Opened"}) s.setVariable(name, Variant(true));
    for (const char* name : {"CloseText", "OpenText"}) s.setVariable(name, Variant(""));
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_FALSE(s.variable("Closed").toBool());
    EXPECT_FALSE(s.variable("Opened").toBool());
    // Only that a reason was written is checked, not its wording.
    EXPECT_NE(s.variable("CloseText").toString(), "x");
    EXPECT_FALSE(s.variable("CloseText").toString().empty());
    EXPECT_FALSE(s.variable("OpenText").toString().empty());
}

} // namespace
