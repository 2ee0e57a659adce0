/*
 * Checks the report function library: which names it runs itself, which it passes to the
 * registered report requests, and what reports, formulas and the function picker get from it. A
 * call goes from a report or formula to the library by name, and from there to a fixed function, a
 * function installed by a module, or a request handler. Handlers, installed functions,
 * descriptions and formula variables are global, so helper objects take the modules' entries out
 * and put them back on destruction. The later tests create a manager first, and then call
 * functions through an ordinary report.
 */
#include "reports/TcsFunctionLibrary.h"

#include "core/data/Module.h"
#include "core/data/ReportFunctionDescriptions.h"
#include "core/report/Report.h"
#include "core/report/ReportFunctions.h"
#include "platform/ui/Application.h"
#include "reports/csParserFormula.h"
#include "reports/csReport.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/csCalcFormula.h"
#include "ui/base/csEditToolBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

using namespace qx::report;

namespace {

// The name list in its order.
const std::vector<std::string> kNames = {
    "ACCESSDATE", "ANSITOOEMSTR", "ANYROUND", "APPEND", "ASSIGNFILE", "BYTEFILEASSIGN", "BYTEFILECLOSE",
    "BYTEFILECLOSEALL", "BYTEFILEEOF", "BYTEFILEREAD", "BYTEFILEREADLN", "BYTEFILERESET", "BYTEFILEREWRITE",
    "BYTEFILESEEK", "BYTEFILESEEKEOF", "BYTEFILESEEKEOLN", "BYTEFILEWRITE", "BYTEFILEWRITELN",
    "CALLFUNCTIONFROMSCRIPT", "CHANGEFILEEXT", "CHECKBARCODE", "CLOSEALLFILES", "CLOSEFILE", "COMMONQUERY",
    "COPYFILE", "CREATEDIR", "CREATEINDEXFORTABLE", "CREATENEW", "CREATENEWCONTROL", "CREATETABLEFROM",
    "CREATETABLQUERY", "CURRENCYCALCSUM", "CURRENCYCALCSUMONDATE", "CURRENCYCALCSUMV", "CURRENCYCALCSUMVONDATE",
    "CURRENCYGETCURS", "CURRENCYROUNDSUM", "CURRROUND", "DATEWORD", "DAYOFWEEK", "DBFCPZERO", "DELETEFILE",
    "DELETEFILESBYMASK", "DIRECTORYEXISTS", "EDITCELLSBYROW", "EDITCELLSBYROWS", "EDITSCRIPTBYID", "EOF",
    "EXECQUERY", "EXTRACTFILENAME", "EXTRACTFILEDIR", "FILEEXECUTE", "FILEEXISTS", "FLUSH", "FORCEDIRECTORIES",
    "GETAPPLICATIONPARAM", "GETAPPLICATIONPARAMCOUNT", "GETBUHSCHETBYID", "GETCONTROLSUMFORBARCODE", "GETFILENAME",
    "GETFILENAMES", "GETIDDOCLIST", "GETIDVALUE", "GETNAMEFROMCOMMASTRING", "GETNEXTLOCALBARCODE", "GETQUERYPARAM",
    "GETQUERYSQL", "GETSALARYREPORTSETTINGVALUE", "GETSALARYSETTINGVALUE", "GETSEARCHSTRING", "CHECKUSERRIGHTS",
    "CHECKUSERRIGHTSONFIELDS", "CHECKUSERRIGHTSONREPORTS", "IMPORTDOCFROMTXT", "INTEGERWORD", "INTTOSTR",
    "KKMCLEARPAYDATA", "KKMGETN_KKM", "KKMGETN_KL", "KKMGETN_POK", "KKMPRINTCHEK", "KKMPRINTCHEKBYDOC",
    "KKMPRINTCHEKBYDOCSUM", "KKMPRINTHEADER", "KKMPRINTREPORT", "KKMPRINTREPORT_HOUR", "KKMPRINTREPORT_SECTION",
    "KKMPRINTREPORT_QUANTITY", "KKMPRINTREPORT_X", "KKMPRINTREPORT_Z", "KKMSHOWPAYFORM", "KKMSHOWPAYFORMCURRENTDOC",
    "LOADDATAFROMTERMINAL", "LOADDATAINTOTERMINAL", "MD5FILE", "MD5STRING", "NOW", "NOWFILENAME", "NOWFILENAMESHORT",
    "OEMTOANSISTR", "PACKFILE", "PADC", "PADL", "PADR", "PRINTQUEUESTART", "READ", "READLN",
    "RECALCNALOGINCURRENTOPENDOC", "REFRESHCURRENTOPENDOC", "REPAIRLABELFULLNAME", "RESET", "REWRITE",
    "RUNPROCESSBYIDRIGHTS", "RUNSCRIPT", "RUNSCRIPTINDEBUG", "RUSDAYOFWEEK", "RUSDAYOFWEEKTEXT", "RUSMONTHTEXT",
    "QUERYREFRESH", "SALARYSHOWREPORTSETTING", "SALARYSHOWSETTING", "SEEK", "SELECTDIR", "SENDFILE", "SENDPLU",
    "SETBASICCENA", "SETQUERYPARAM", "SETQUERYSQL", "SHOPCALCSUM0", "SHOPCALCSUM0EXCLUSIVE", "SHOPCALCSUM0BYLABEL",
    "SHOPCHANGEDOCSTATUS0", "SHOPCHANGEDOCSTATUS1", "SHOPCHECKKARTBYBATCHKOLTEK", "SHOPCHECKKARTKOLTEK",
    "SHOPDELETEDOC", "SHOPGETDATEACTUAL", "SHOPGETNEXTNDOC", "SHOPINSERTDOCACTION", "SHOPMAKEDOCOUTBYBATCH",
    "SHOPOPENDOCVIEW", "SHOPRECALCNALOG", "SHOPSETCENA", "SHOPWRITECENA", "SHOWCELLSBYROW", "SHOWERROR", "SHOWINFO",
    "SHOWINFOMEMO", "SHOWQUEST", "SQLEXECUTE", "SQLSELECT", "SQLWHEREFROMCOMMASTRING", "STRLEFT", "STRRIGHT",
    "STRTOINT", "STRTRAN", "SUMWORD", "SUPERROUND", "UNPACKFILE", "VARISNULL", "WAITBARCODE", "WRITE",
    "WRITEFROMFILE", "WRITELN", "WRITELNSAVE"
};

// Handed on to the report requests under their own names.
const std::set<std::string> kHandedOn = {
    "APPEND", "ASSIGNFILE", "BYTEFILEASSIGN", "BYTEFILECLOSE", "BYTEFILECLOSEALL", "BYTEFILEEOF", "BYTEFILEREAD",
    "BYTEFILEREADLN", "BYTEFILERESET", "BYTEFILEREWRITE", "BYTEFILESEEK", "BYTEFILESEEKEOF", "BYTEFILESEEKEOLN",
    "BYTEFILEWRITE", "BYTEFILEWRITELN", "CALLFUNCTIONFROMSCRIPT", "CLOSEALLFILES", "CLOSEFILE", "CREATENEW",
    "CREATENEWCONTROL", "DAYOFWEEK", "EDITSCRIPTBYID", "EOF", "FLUSH", "GETAPPLICATIONPARAM",
    "GETAPPLICATIONPARAMCOUNT", "GETCONTROLSUMFORBARCODE", "GETIDVALUE", "GETNEXTLOCALBARCODE",
    "GETSALARYREPORTSETTINGVALUE", "GETSALARYSETTINGVALUE", "KKMCLEARPAYDATA", "KKMGETN_KKM", "KKMGETN_KL",
    "KKMGETN_POK", "KKMPRINTHEADER", "KKMSHOWPAYFORM", "KKMSHOWPAYFORMCURRENTDOC", "PRINTQUEUESTART", "READ",
    "READLN", "RECALCNALOGINCURRENTOPENDOC", "REFRESHCURRENTOPENDOC", "REPAIRLABELFULLNAME", "RESET", "REWRITE",
    "RUNPROCESSBYIDRIGHTS", "RUNSCRIPT", "RUNSCRIPTINDEBUG", "RUSDAYOFWEEK", "RUSDAYOFWEEKTEXT", "RUSMONTHTEXT",
    "SALARYSHOWREPORTSETTING", "SALARYSHOWSETTING", "SEEK", "SETBASICCENA", "SHOPCALCSUM0", "SHOPCALCSUM0EXCLUSIVE",
    "SHOPCALCSUM0BYLABEL", "SHOPCHANGEDOCSTATUS0", "SHOPCHANGEDOCSTATUS1", "SHOPCHECKKARTBYBATCHKOLTEK",
    "SHOPCHECKKARTKOLTEK", "SHOPDELETEDOC", "SHOPGETDATEACTUAL", "SHOPGETNEXTNDOC", "SHOPINSERTDOCACTION",
    "SHOPMAKEDOCOUTBYBATCH", "SHOPOPENDOCVIEW", "SHOPRECALCNALOG", "SHOPSETCENA", "SHOPWRITECENA", "SUPERROUND",
    "WAITBARCODE", "WRITE", "WRITEFROMFILE", "WRITELN", "CHECKBARCODE", "IMPORTDOCFROMTXT", "KKMPRINTREPORT_HOUR",
    "KKMPRINTREPORT_SECTION", "KKMPRINTREPORT_QUANTITY", "KKMPRINTREPORT_X", "KKMPRINTREPORT_Z",
    "LOADDATAFROMTERMINAL", "LOADDATAINTOTERMINAL", "KKMPRINTCHEKBYDOC", "KKMPRINTCHEK", "KKMPRINTCHEKBYDOCSUM"
};

// Callable names that must have no entry among the descriptions. CREATETABLQUERY is here because
// its description stands under another spelling, CREATETABLEQUERY, which in turn cannot be called.
const std::set<std::string> kUndescribed = {"CURRENCYCALCSUMONDATE", "CURRENCYCALCSUMV", "CURRENCYCALCSUMVONDATE",
                                            "CURRENCYGETCURS",       "CURRENCYROUNDSUM", "KKMSHOWPAYFORMCURRENTDOC",
                                            "MD5FILE",               "MD5STRING",        "PRINTQUEUESTART",
                                            "CREATETABLQUERY"};

// Calls through the report, as a script would. The marker text separates "nobody answered" from a
// real answer of Null, 0 or false. Args is taken by value because CallFunction gets a modifiable
// vector, so the caller's own arguments stay as they were.
Variant call(TfrReport& Report, const std::string& Name, std::vector<Variant> Args) {
    Variant value;
    if (!Report.CallFunction(Name, Args, value)) return Variant("<nobody>");
    return value;
}

// Every name of the list answered by a recorder in the report requests,
// the modules' own requests put aside meanwhile.
class RecordingRequests {
public:
    // One request as it arrived; the arguments are a copy, unaffected by what happens to the
    // caller's vector later.
    struct Call {
        std::string name;
        std::vector<Variant> args;
    };
    // Grows with every recorded call, so a test clears it before the call it wants to look at.
    std::vector<Call> calls;

    // Recorders are set for all names, not just the handed-on ones, so that a function meant to
    // run in the library is caught if it reaches the requests. The old handler has to be taken out
    // first to be kept. The lambdas hold this, so the object must stay where it is until its
    // destructor has removed them.
    RecordingRequests() {
        for (const std::string& name : kNames) {
            if (ReportFunctionHandler old = UnregisterReportFunction(name)) putAside_[name] = std::move(old);
            RegisterReportFunction(name, [this, name](std::vector<Variant>& Args, Variant& Value) {
                calls.push_back({name, Args});
                Value = Variant("от запроса");
            });
        }
    }
    // The recorders go first and the kept handlers return afterwards; in the other order the first
    // loop would remove the restored handlers too. Names that had no handler before end up without
    // one again.
    ~RecordingRequests() {
        for (const std::string& name : kNames) UnregisterReportFunction(name);
        for (auto& [name, handler] : putAside_) RegisterReportFunction(name, std::move(handler));
    }

private:
    // Holds just the names that had a handler; for the rest the unregister call gave an empty
    // function.
    std::map<std::string, ReportFunctionHandler> putAside_;
};

// The functions the modules installed into the library, put aside while a
// test looks at the dispatch alone.
class FamiliesPutAside {
public:
    // Own functions are fixed and handed-on names belong to the requests, so both are skipped. For
    // the other names the unregister call returns the installed function, or an empty one when no
    // module has installed it, and then nothing is kept.
    FamiliesPutAside() {
        for (const std::string& name : kNames)
            if (TcsFunctionLibrary::WayOf(name) != TcsFunctionLibrary::Way::Own &&
                TcsFunctionLibrary::WayOf(name) != TcsFunctionLibrary::Way::HandedOn)
                if (TcsFunctionLibrary::Function f = TcsFunctionLibrary::UnregisterLibraryFunction(name))
                    putAside_[name] = std::move(f);
    }
    // A second registration of a name throws, so whatever a test left under a kept name is removed
    // before the old function returns. A name that had no function before is not touched here: a
    // test that installs one must take it out itself, as the FILEEXISTS test does.
    ~FamiliesPutAside() {
        for (auto& [name, f] : putAside_) {
            TcsFunctionLibrary::UnregisterLibraryFunction(name);
            TcsFunctionLibrary::RegisterLibraryFunction(name, std::move(f));
        }
    }

private:
    // Owns the functions while they are out of the library.
    std::map<std::string, TcsFunctionLibrary::Function> putAside_;
};

// Gives every test a fresh application object and leaves no formula variables behind, as both are
// shared by the whole process.
class TcsFunctionLibraryTest : public EnterpriseDatabaseFixture {
protected:
    // Clears forms and responders that an earlier test in the same process may have left.
    void SetUp() override { qx::ui::app().reset(); }
    void TearDown() override {
        FormulaVariablesList().clear();
        qx::ui::app().reset();
    }
};

// Walks the list by number and sorts each name into one of two groups: those that reach the
// requests exactly once with unchanged arguments, and those that never reach them. The groups must
// add up to the list: 89 + 76 = 165.
TEST_F(TcsFunctionLibraryTest, TheNamesRunHereOrAreHandedOnWithTheirArguments) {
    // The files, dialogs and data of the families would touch the disk and
    // the database with these arguments; the dispatch is what counts here.
    FamiliesPutAside families;
    // Made without a manager, so its ReportManager is null; the KKMPRINTREPORT check below depends
    // on that.
    TcsFunctionLibrary lib;
    ASSERT_EQ(lib.List, kNames);
    ASSERT_EQ(kHandedOn.size(), 89u);  // and KKMPRINTREPORT after its report object
    {
        // Lives in its own block, so the real handlers are back before the checks on unregistered
        // names begin.
        RecordingRequests requests;
        int handedOn = 0, here = 0;
        for (int number = 0; number < int(kNames.size()); ++number) {
            const std::string& name = kNames[size_t(number)];
            // A text, a number and a Null, so that a lost, reordered or converted argument shows
            // up. The vector is built anew for each name because the function called may change
            // it.
            std::vector<Variant> args{Variant("1"), Variant(2), Variant::null()};
            Variant value = Variant::null();
            requests.calls.clear();
            try {
                // Called by position, so this also proves that the numbers follow the order of the
                // list: number 0 must act as ACCESSDATE.
                lib.DoFunction(number, args, value);
            } catch (const std::exception&) {
                // A function of this library that cannot use these arguments.
            }
            if (kHandedOn.contains(name)) {
                ++handedOn;
                EXPECT_EQ(TcsFunctionLibrary::WayOf(name), TcsFunctionLibrary::Way::HandedOn) << name;
                ASSERT_EQ(requests.calls.size(), 1u) << name;
                EXPECT_EQ(requests.calls[0].name, name);
                EXPECT_EQ(requests.calls[0].args, (std::vector<Variant>{Variant("1"), Variant(2), Variant::null()}))
                    << name;
                // The recorder's answer has to come back to the caller, not just the call go out.
                EXPECT_EQ(value, Variant("от запроса")) << name;
            } else {
                ++here;
                EXPECT_NE(TcsFunctionLibrary::WayOf(name), TcsFunctionLibrary::Way::HandedOn) << name;
                EXPECT_TRUE(requests.calls.empty()) << name;
            }
        }
        EXPECT_EQ(handedOn, 89);
        // KKMPRINTREPORT is counted here, since it is missing from the handed-on set.
        EXPECT_EQ(here, 76);
        // Without its report object KKMPRINTREPORT hands nothing on and gives 0.
        std::vector<Variant> args{Variant("SL1")};
        Variant value;
        requests.calls.clear();
        lib.DoFunction("KKMPRINTREPORT", args, value);
        EXPECT_TRUE(requests.calls.empty());
        EXPECT_EQ(value, Variant(0));
    }
    // A handed-on name that no module has registered, a procedure whose
    // family is not installed and a number outside the list give 0, never Null.
    // (The month's name is a request of the reports: taken out for the check.)
    const qx::report::ReportFunctionHandler month = qx::report::UnregisterReportFunction("RUSMONTHTEXT");
    // The first three are handed-on names without a handler at this point; WRITELNSAVE is the
    // procedure whose function was put aside. The value starts as Null so that the 0 must have
    // been written by the library.
    for (const char* name : {"SEEK", "CREATENEWCONTROL", "RUSMONTHTEXT", "WRITELNSAVE"}) {
        ASSERT_FALSE(HasReportFunction(name));
        std::vector<Variant> args{Variant("x")};
        Variant value = Variant::null();
        lib.DoFunction(name, args, value);
        EXPECT_EQ(value, Variant(0)) << name;
    }
    if (month) qx::report::RegisterReportFunction("RUSMONTHTEXT", month);
    std::vector<Variant> none;
    Variant value = Variant::null();
    // The list has 165 names numbered 0 to 164, so 165 is the first number past its end.
    lib.DoFunction(165, none, value);
    EXPECT_EQ(value, Variant(0));
}

TEST_F(TcsFunctionLibraryTest, AFamilyInstallsWhatRunsHereAndOnlyThat) {
    // Frees FILEEXISTS first: had a module installed it already, the registration below would
    // throw as a duplicate.
    FamiliesPutAside families;
    TcsFunctionLibrary lib;
    // The function gets the calling library itself, and through it the report manager. It answers
    // true only if that manager is null and exactly one argument came through.
    TcsFunctionLibrary::RegisterLibraryFunction("FILEEXISTS", [](TcsFunctionLibrary& Library, std::vector<Variant>& Args,
                                                                 Variant& Value) {
        Value = Variant(Library.ReportManager == nullptr && Args.size() == 1);
    });
    std::vector<Variant> args{Variant("/tmp")};
    Variant value;
    lib.DoFunction("FILEEXISTS", args, value);
    EXPECT_EQ(value, Variant(true));
    EXPECT_THROW(TcsFunctionLibrary::RegisterLibraryFunction("FILEEXISTS", [](auto&, auto&, auto&) {}),
                 std::logic_error);
    // Removes the test's own function; the return value tells that there was one to remove.
    EXPECT_TRUE(TcsFunctionLibrary::UnregisterLibraryFunction("FILEEXISTS"));
    // Handed-on names are the modules' requests; the own functions are fixed.
    for (const char* name : {"RUNSCRIPT", "PADL", "CREATETABLEQUERY"})
        EXPECT_THROW(TcsFunctionLibrary::RegisterLibraryFunction(name, [](auto&, auto&, auto&) {}), std::logic_error)
            << name;
}

TEST_F(TcsFunctionLibraryTest, TheDescriptionsStandInTheirCategoriesOnce) {
    // Two libraries at once, because the description list is shared and making the second must not
    // enter everything again.
    TcsFunctionLibrary first, second;
    std::set<std::string> described;
    // The set holds the spelling used in the descriptions. That is the capital form from the list
    // except for GETNAMEFROMCOMMASTRING, which is described in mixed case.
    for (const std::string& name : kNames)
        if (!kUndescribed.contains(name)) described.insert(name == "GETNAMEFROMCOMMASTRING" ? "GetNameFromCommaString" : name);
    described.insert("CREATETABLEQUERY");
    described.insert("GETIDTYPEBYIDSECTION");
    // 165 names less the 10 undescribed ones leave 155, and the two added above make 157. The
    // category counts below add up to the same 157, so a new described function changes both
    // places.
    ASSERT_EQ(described.size(), 157u);
    std::map<std::string, int> categories;
    std::map<std::string, int> times;
    // Other code may add descriptions to this list too, so entries outside the set are passed
    // over.
    for (const TfrFunctionDescription& d : frFunctionDescriptions())
        if (described.contains(d.Name)) {
            ++categories[d.Category];
            ++times[d.Name];
        }
    EXPECT_EQ(categories, (std::map<std::string, int>{{"Работа с данными", 24},
                                                      {"Преобразование", 11},
                                                      {"Работа с файлами", 48},
                                                      {"Работа с FastScript", 4},
                                                      {"Штрихкод", 4},
                                                      {"Создание объектов", 2},
                                                      {"Работа с документами", 22},
                                                      {"Дата и время", 5},
                                                      {"Генерация проводок", 1},
                                                      {"Управление персоналом", 4},
                                                      {"ККМ", 15},
                                                      {"Оборудование", 3},
                                                      {"Строковые", 6},
                                                      {"Работа с прайсами", 4},
                                                      {"Диалоги", 4}}));
    // Two libraries, one description each.
    for (const auto& [name, n] : times) EXPECT_EQ(n, 1) << name;
    for (const std::string& name : kUndescribed) EXPECT_FALSE(times.contains(name)) << name;
    // GETIDTYPEBYIDSECTION is described, and the requests answer it.
    EXPECT_FALSE(first.Answers("GETIDTYPEBYIDSECTION"));
    // Lookup ignores case: the name is found in small letters although the list has capitals.
    EXPECT_TRUE(first.Answers("getnamefromcommastring"));
    const auto padl = std::find_if(frFunctionDescriptions().begin(), frFunctionDescriptions().end(),
                                   [](const TfrFunctionDescription& d) { return d.Name == "PADL"; });
    ASSERT_NE(padl, frFunctionDescriptions().end());
    EXPECT_EQ(padl->Category, "Строковые");
    // The syntax is put together from the name and its parameters; the picker inserts this same
    // text into a formula.
    EXPECT_EQ(padl->Syntax(), "PADL(<Строка>,<Число>,<Символ>)");
    EXPECT_EQ(padl->Text(), "Дополняет строку указанными символами.");
}

TEST_F(TcsFunctionLibraryTest, TextsNumbersAndDatesRunHere) {
    // Not named again below; making it is what brings the library's functions within reach of the
    // report.
    TcsReport manager;
    TfrReport report;
    qx::test::TempDir dir;
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is hashed. Binary mode keeps the line end as one byte on any platform, which the
        // expected MD5 of these four bytes relies on.
        std::ofstream(dir / "a.txt", std::ios::binary) << "abc\n";
    }
    const Variant march5(TDateTime::fromDate(2024, 3, 5));
    // One call by name and the value it must give.
    struct Case {
        std::string name;
        std::vector<Variant> args;
        Variant result;
    };
    // Widths count characters, not bytes: "ёж" padded to 4 gets two more letters. Text that is too
    // long is cut, PADL keeping the end ("345") and PADR the start ("123"). PADC uses just the
    // first fill character, and an odd remainder goes right: width 5 less 2 leaves 3, one before
    // and two after. An empty fill adds nothing. The literal "\x9F" "a" is split because an
    // undivided one would take the a as a further hex digit.
    const Case cases[] = {
        {"PADL", {Variant("12345"), Variant(3), Variant("")}, Variant("345")},
        {"PADR", {Variant("12345"), Variant(3), Variant("")}, Variant("123")},
        {"PADC", {Variant("ab"), Variant(6), Variant("")}, Variant("ab")},
        {"PADC", {Variant("ab"), Variant(6), Variant("-=")}, Variant("--ab--")},
        {"PADC", {Variant("ab"), Variant(5), Variant("-")}, Variant("-ab--")},
        {"PADR", {Variant("ab"), Variant("4"), Variant("*")}, Variant("ab**")},
        {"PADL", {Variant("ёж"), Variant(4), Variant("я")}, Variant("яяёж")},
        {"STRTRAN", {Variant("ab"), Variant("ABab"), Variant("x")}, Variant("xx")},
        {"STRLEFT", {Variant("абв"), Variant(2)}, Variant("аб")},
        {"strleft", {Variant("абв"), Variant(2)}, Variant("аб")},
        {"STRRIGHT", {Variant("абв"), Variant(2)}, Variant("бв")},
        {"VARISNULL", {Variant("")}, Variant(false)},
        {"VARISNULL", {Variant::null()}, Variant(true)},
        {"DATEWORD", {march5}, Variant("05 марта 2024  г.")},
        {"DATEWORD", {Variant("31.12.2025")}, Variant("31 декабря 2025  г.")},
        {"SUMWORD", {Variant(1234.50)}, Variant("Одна тысяча двести тридцать четыре рубля 50 копеек")},
        {"INTEGERWORD", {Variant(21)}, Variant("двадцать один")},
        {"INTTOSTR", {Variant(-42)}, Variant("-42")},
        {"STRTOINT", {Variant("12a")}, Variant(0)},
        {"STRTOINT", {Variant(" 12 ")}, Variant(12)},
        {"ANYROUND", {Variant(2.3456), Variant(2)}, Variant(2.35)},
        {"CURRROUND", {Variant("2.3456")}, Variant(Currency::fromRaw(23500))},
        {"ANSITOOEMSTR", {Variant("Яa")}, Variant(std::string("\x9F" "a"))},
        {"OEMTOANSISTR", {Variant(std::string("\x9F" "a"))}, Variant("Яa")},
        {"MD5STRING", {Variant("")}, Variant("d41d8cd98f00b204e9800998ecf8427e")},
        // The bytes of code page 1251, as the text was stored before.
        {"MD5STRING", {Variant("Привет")}, Variant("43a3f987a7af93811b7682e43ed0752a")},
        {"MD5FILE", {Variant((dir / "a.txt").string())}, Variant("0bee89b07a248e27c83fc3d5951213c1")},
    };
    // A name nobody answers gives the marker text from call() and fails the comparison. Currency
    // compares by its raw value in ten-thousandths, so 2.3456 rounded to 2.35 is 23500.
    for (const Case& c : cases) EXPECT_EQ(call(report, c.name, c.args), c.result) << c.name;

    // The clock cannot be fixed, so the answer must lie between a reading taken before the call
    // and one taken after it.
    const TDateTime before = TDateTime::now();
    const Variant now = call(report, "NOW", {});
    ASSERT_TRUE(now.isDate());
    EXPECT_GE(*now.asDate(), before);
    EXPECT_LE(*now.asDate(), TDateTime::now());
    // Failures reach the engine.
    std::vector<Variant> args{Variant((dir / "missing.txt").string())};
    Variant value;
    // A missing file, and below it a directory, must raise an error that passes through
    // CallFunction; an empty hash would look like a result.
    EXPECT_THROW(report.CallFunction("MD5FILE", args, value), std::runtime_error);
    args = {dir.path().string()};
    EXPECT_THROW(report.CallFunction("MD5FILE", args, value), std::runtime_error);
    args = {Variant("abc"), Variant("x")};
    // A bad count throws here, whereas STRTOINT turns unreadable text into 0.
    EXPECT_THROW(report.CallFunction("STRLEFT", args, value), EConvertError);
}

TEST_F(TcsFunctionLibraryTest, TheManagerMadeAtStartRegistersTheLibraryAfterTheLibrariesBeforeIt) {
    // The additional library, registered before the manager's own, answers
    // the names both have.
    struct Additional : TfrFunctionLibrary {
        Additional() { List = {"STRTOINT"}; }
        void DoFunction(const std::string&, std::vector<Variant>& args, Variant& value) override {
            value = Variant("первая: " + args.at(0).toString());
        }
    } additional;
    // Must come before the start steps, since libraries are asked in the order of registration.
    // The list receives the address of a local object, so it is unregistered again before the test
    // ends.
    frRegisterFunctionLibrary(&additional);
    const qx::modules::Module* m = qx::modules::FindModule("reports");
    ASSERT_NE(m, nullptr);
    TShop shop;
    // Set just while the start steps run, because they work on the global shop, and cleared right
    // after them.
    MainShop = &shop;
    qx::modules::StartContext context;
    // Runs only the steps of the "components" phase, the ones expected to make the report manager.
    for (const auto& step : m->StartSteps)
        if (step.Phase == "components") step.Run(context);
    MainShop = nullptr;
    ASSERT_NE(shop.csReport, nullptr);
    ASSERT_NE(shop.csReport->FunctionLibrary(), nullptr);
    // The link back from library to manager, which is null in a library made on its own.
    EXPECT_EQ(shop.csReport->FunctionLibrary()->ReportManager, shop.csReport);
    TfrReport report;
    EXPECT_EQ(call(report, "STRTOINT", {Variant("12a")}), Variant("первая: 12a"));
    frUnRegisterFunctionLibrary(&additional);
    // With the additional library gone the same call falls through to the manager's library, where
    // "12a" is not a number and gives 0.
    EXPECT_EQ(call(report, "STRTOINT", {Variant("12a")}), Variant(0));
    // The designer's spelling is not a callable name.
    EXPECT_EQ(call(report, "CREATETABLEQUERY", {Variant("DB"), Variant("t.db"), Variant("x")}), Variant("<nobody>"));
    // The callable spelling runs: no local database of that name, no table.
    EXPECT_EQ(call(report, "CREATETABLQUERY", {Variant("DB"), Variant("t.db"), Variant("x")}), Variant(false));
}

TEST_F(TcsFunctionLibraryTest, AFormulaAndAMemoCallingPadrGetTheSameText) {
    TcsReport manager;
    TfrReport report;
    TfrPage& page = report.AddPage();
    auto* band = page.Add<TfrBandView>("Title");
    band->Type = BandType::ReportTitle;
    band->SetBounds(0, 0, 500, 20);
    auto* memo = page.Add<TfrMemoView>("Memo1");
    memo->SetBounds(0, 0, 300, 20);
    // Two bracketed expressions with a plain "|" between them. PADR fills the two letters up to 5
    // with three stars, and STRTRAN replaces "AB" and "ab" alike, so "ёж***|xx" is printed.
    memo->SetMemoText("[PADR('ёж', 5, '*')]|[STRTRAN('ab', 'ABab', 'x')]");
    ASSERT_TRUE(report.PrepareReport());
    std::string printed;
    // The text is taken from the prepared pages, where the expressions have been replaced by their
    // values.
    for (const auto& p : report.Prepared.Pages)
        for (const auto& o : p.objects)
            if (o.name == "Memo1") printed = o.text;
    EXPECT_EQ(printed, "ёж***|xx");

    TcsParserFormula formula;
    formula.Prepare();
    // The same two calls joined into one expression, so that the formula's single result can be
    // compared with the whole memo.
    std::vector<std::string> lines{"PADR('ёж', 5, '*') + '|' + STRTRAN('ab', 'ABab', 'x')"};
    std::string error;
    Variant result;
    formula.Evaluate(lines, error, result);
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.toString(), printed);
}

TEST_F(TcsFunctionLibraryTest, TheFormulaEditorsPickerListsTheFunctionsByCategory) {
    TcsReport manager;
    auto* editor = qx::ui::app().createForm<TfrmEditFormula>("frmEditFormula");
    editor->SetFormulaText("RESULT := ");
    // Puts the caret at column 10 of the first line, behind the text, which is where the picked
    // function must appear.
    editor->Memo->setCaret(static_cast<int>(std::string("RESULT := ").size()), 0);
    std::vector<std::string> categories, strings;
    std::string description;
    // Has to be set up before the button is clicked: the click shows the picker, the action works
    // on it while it is open, and the Ok result then closes it as a user would.
    qx::ui::app().responder().whenShown("frmVarForm").action([&](qx::ui::Form& f) {
        auto& picker = dynamic_cast<TfrmVarForm&>(f);
        qx::ui::TreeNode* root = picker.Tree1->root(0);
        for (int i = 0; i < root->count(); ++i) categories.push_back(root->child(i)->text());
        // Selecting the category node fills the function list, so the list is read after this
        // loop.
        for (int i = 0; i < root->count(); ++i)
            if (root->child(i)->text() == "Строковые") picker.Tree1->setSelected(root->child(i));
        strings = picker.FuncLB->items();
        // Index 1 is PADL, the second name of the alphabetical list. The click handler is called
        // directly, and the description label is read once it has run.
        picker.FuncLB->setItemIndex(1);
        picker.FuncLBClick(picker.FuncLB);
        description = picker.DescrLabel->caption();
    }).result(qx::ui::mr::Ok);
    editor->ToolBar->btnVar->click();
    // Checked one by one, not as a whole list, because the tree also has categories that do not
    // come from this library's descriptions, such as "Прайс".
    for (const char* category : {"Номенклатурный справочник", "Прайс", "Работа с данными", "Преобразование", "ККМ",
                                 "Диалоги", "Строковые", "Дата и время"})
        EXPECT_NE(std::find(categories.begin(), categories.end(), category), categories.end()) << category;
    EXPECT_EQ(strings, (std::vector<std::string>{"PADC", "PADL", "PADR", "STRLEFT", "STRRIGHT", "STRTRAN"}));
    EXPECT_EQ(description, "Дополняет строку указанными символами.");
    // The text before the caret is kept and the syntax of PADL follows it, placeholders included.
    EXPECT_EQ(editor->GetFormulaText(), "RESULT := PADL(<Строка>,<Число>,<Символ>)");
}

} // namespace
