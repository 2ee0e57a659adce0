// The salary script library as scripts see it: every class with its
// ancestor and its members in their order, every property answering a value
// of its type and the writable ones writing through, lenient conversions of
// written values, the calculation's members on the module's engine whatever
// object is named, and the global functions without the salary section.

#include "salary/payroll/SalaryCalculation.h"
#include "salary/payroll/csSalaryFunctions.h"

#include "core/data/Module.h"
#include "core/data/ReportVariables.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "core/script/ScriptObjects.h"
#include "script/library/csScripter.h"
#include "trade/TradeCoreInstalled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The expected shape of one script class. Both lists are compared as vectors, so the order of the
// names matters as much as the names themselves.
struct Members {
    const char* Class;
    const char* Ancestor;
    std::vector<std::string> Properties;  // "Name" read only, "Name+" writable
    std::vector<std::string> Methods;
};

// The library as its scripts are written against it.
const std::vector<Members>& library() {
    // The classes are matched by position with SalaryScriptClasses(), so a new class must be
    // entered here at the same place as there.
    static const std::vector<Members> l = {
        {"TSalaryCalculation",
         "TObject",
         {"DateBegin+",        "DateEnd+",         "EndSum+",          "Summa+",           "Percent+",
          "DayCount+",         "HourCount+",       "IsIOSumOnlyOne+",  "IdExpScaleSickList+", "IdBuhSchet+",
          "IdBuhAnalit+",      "DateBeginSeason",  "DateEndSeason",    "DateBeginIO",      "DateEndIO",
          "DateBeginSheet",    "DateEndSheet",     "DateOfEmployment", "DateOfDismissal",  "IdConstInOut",
          "IdInOut",           "IdEmployee",       "IdEmpKartBySeason", "IdEmployeeKart",  "IdSeason",
          "IdSheetColumn",     "IdEmployeeKart0",  "IdDivision",       "IdFirm",           "IdWorkerStatus",
          "IdPost",            "IdWTNorm",         "Kart_IdBuhSchet",  "Kart_IdBuhAnalit", "IO_IdBuhSchet",
          "IO_IdBuhAnalit",    "SummaRate",        "TariffRate",       "PercentSickList",  "TNum",
          "PrimOrder",         "IsRestrictPrivilege", "S_IOPrim"},
         {"SetSeasonCalculationCurrent", "SetSeasonCalculationByPrevMonth", "GetSumByIO", "GetSumByIOList",
          "GetSumByIOCode", "GetSumByIOColumn", "GetSumByIOColumnCode", "GetWTNormCode", "GetWTNormHours",
          "GetWTNormDays", "GetWTNormDateFirst", "GetWTNormDateLast", "GetSheetColumnDays", "GetSheetColumnHours",
          "GetSheetColumnDaysByList", "GetSheetColumnHoursByList", "GetSheetColumnDaysByCode",
          "GetSheetColumnHoursByCode", "GetSumGiven", "GetRestOfLimitSumma", "GetSumIn", "GetSumOut", "GetBalance0",
          "GetPercentByExperience", "CalculateSurTaxSum", "CalculateSocialTaxSum", "GetExperience", "GetPAValue"}},
        {"TSalaryPersonalOrder",
         "TComponent",
         {"IsOtherOrder+", "IdRights", "IdDocument+", "Q_Rows", "Q_Header", "DocumentState", "DoShowWarning+",
          "ErrorMessage+", "Note+"},
         {"GetOrderTypeName", "UpdatePrivilegeDateEndByDoc", "UnUpdatePrivilegeDateEndByDoc",
          "CreateEmployeeKartByDoc", "UpdateEmployeeKartByDoc", "UnUpdateEmployeeKartByDoc", "UpdateFIOByDoc",
          "UnUpdateFIOByDoc", "DeleteEmployeeKartByDoc", "GetHeaderValue", "SetHeaderValue", "InteractiveViewDocument",
          "InteractiveEditDocument", "InteractiveNewDocument", "InteractiveCopyDocument", "ChangeStatus0",
          "ChangeStatus1", "ChangeStatus1_2", "ChangeStatus2_1", "DeleteDoc", "GetDocumentInfo",
          "FindNextNumberTNum"}},
        {"TSalaryStaff",
         "TComponent",
         {"IdDocument+", "Q_Rows", "Q_Header", "DocumentState", "DoShowWarning+", "ErrorMessage+", "Note+"},
         {"GetOrderTypeName", "CreateStaffByDoc", "UpdateStaffByDoc", "UnUpdateStaffByDoc", "DeleteStaffByDoc",
          "UpdateStaffCountByDoc", "GetHeaderValue", "SetHeaderValue", "InteractiveViewDocument",
          "InteractiveEditDocument", "InteractiveNewDocument", "InteractiveCopyDocument", "ChangeStatus0",
          "ChangeStatus1", "ChangeStatus1_2", "ChangeStatus2_1", "DeleteDoc", "GetDocumentInfo"}},
        {"TSalarySeasons", "TComponent", {"IdSeason", "DateBegin", "DateEnd", "ErrorMessage+", "Note+"}, {}},
        {"TSalaryPersonalAccount",
         "TComponent",
         {"LetWriteToBuffer+", "DoShowWarning+", "PAState", "ErrorMessage+", "Id+", "IdEmployeeKart+",
          "IdEmpKartBySeason+", "IdSeason+", "IdInOut+", "Note+", "QuerySeason", "QueryInOut"},
         {"Clear", "SetValue", "CheckPAForChange", "NewPA", "NewPABuffer", "EditPA", "SavePA", "SavePABuffer",
          "DeletePA", "GetValue", "FindIdSeason", "GetHourValueList", "SetHourValue", "AutoMakeDayList", "ReadDayList",
          "ClearDayList"}},
        {"TSalaryGenOper", "TObject", {}, {"AddProvodka", "ClearProvodka"}},
    };
    return l;
}

// The members of the classes whose services are built in this program and
// that scripts cannot reach yet: the sums over ranges, the time sheet and
// the norms of the calculation.
const std::set<std::string>& notYet() {
    // An entry would have the form "Class.Member", without the plus sign. While the set is empty,
    // no member is excused from the comparison.
    static const std::set<std::string> s = {};
    return s;
}

// "function GetSumIn: Currency" -> "GetSumIn".
std::string methodName(const std::string& Syntax) {
    // The name starts after the first space, or at the beginning when there is none. In "function
    // GetSumIn: Currency" the space is at 8, so reading starts at 9 and stops at the colon.
    size_t at = Syntax.find(' ');
    at = at == std::string::npos ? 0 : at + 1;
    // The cast in the loop below is needed because isalnum is undefined for negative char values,
    // which bytes outside ASCII can have.
    size_t end = at;
    while (end < Syntax.size() && (std::isalnum(static_cast<unsigned char>(Syntax[end])) || Syntax[end] == '_')) ++end;
    return Syntax.substr(at, end - at);
}

class SalaryScriptLibraryTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The global only borrows the shop, which the fixture still owns.
        MainShop = shop.get();
        // With the setting groups emptied, the salary section exists only in tests that call
        // withGroup().
        for (const char* t : {"CommonSetting", "SettingGroup", "sl_SeasonList", "sl_EmpKartBySeason", "SprConstraints"})
            exec(std::string("DELETE FROM ") + t);
    }
    void TearDown() override {
        // The global is cleared before the base class tears down, so it is never left pointing at
        // a shop that is gone.
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    void withGroup() {
        // The group has to be in the table before load() reads the settings. Its id 7 is the one
        // under which the property test files its settings.
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        load();
    }
    void load() {
        qx::modules::InstallModuleScriptClasses();
        // The global unit is shared by the tests of one process. Resetting it drops names
        // published by an earlier test, on which the last test's search for SalaryCalculation
        // relies.
        qx::script::resetGlobalUnit();
        shop->LoadSettingsAndModules();
        shop->scripter().Scripts.Clear();
        // The module object is made when it is first asked for.
        ASSERT_TRUE(ShopSalary(*shop));
    }
    // R after the statements.
    static Variant run(const std::string& Statements, const std::map<std::string, Variant>& Vars = {}) {
        // Each call builds a new script, so script variables do not last from one run to the next.
        // Whatever does last, such as the engine's fields, is kept on the C++ side.
        qx::script::Script s;
        s.setText("begin\n  " + Statements + "\nend.");
        // R is set before compiling, so the statements can use it without declaring it. It stays
        // an empty Variant if they never assign it.
        s.setVariable("R", Variant());
        for (const auto& [name, v] : Vars) s.setVariable(name, v);
        // An ASSERT cannot be used in a function that returns a value, so a compile error is
        // recorded and the run continues.
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos() << "\n" << Statements;
        s.execute();
        // Every run also checks that no runtime error was left, so a test that expects an empty
        // answer proves that the call did not fail.
        EXPECT_EQ(s.errorMessage(), "") << Statements;
        return s.variable("R");
    }
    // The comparison is by exact kind: an Integer property that answered money or text would fail
    // even if the number were right.
    static bool ofType(const Variant& V, const std::string& Type) {
        using K = Variant::Kind;
        if (Type == "Integer") return V.kind() == K::Int;
        if (Type == "Currency") return V.kind() == K::Money;
        if (Type == "TDate") return V.kind() == K::Date;
        if (Type == "String") return V.kind() == K::Text;
        if (Type == "Boolean") return V.kind() == K::Bool;
        // Any type name not listed above is taken as an object type, for which an integer is
        // accepted as well.
        return V.kind() == K::Object || V.kind() == K::Int;  // objects
    }
};

TEST_F(SalaryScriptLibraryTest, EveryClassHasItsAncestorAndItsMembersInTheirOrder) {
    withGroup();
    const std::vector<TSalaryScriptClass>& classes = SalaryScriptClasses();
    // The loop indexes library() by the position in classes, so different sizes must end the test
    // here.
    ASSERT_EQ(classes.size(), library().size());
    for (size_t i = 0; i < classes.size(); ++i) {
        const TSalaryScriptClass& c = classes[i];
        const Members& m = library()[i];
        SCOPED_TRACE(m.Class);
        EXPECT_EQ(c.Name, m.Class);
        EXPECT_EQ(c.Ancestor, m.Ancestor);
        // Being in the list is not enough: the class must also be registered in the unit where
        // scripts look names up.
        const qx::script::ClassInfo* info = qx::script::globalUnit().findClass(m.Class);
        EXPECT_TRUE(info);
        // A class whose service another part of the program brings is
        // checked once it has members; the others must be whole.
        std::vector<std::string> properties, methods;
        // The plus sign is added in the same notation as the expected list, so a property that
        // gains or loses its writer shows up as a difference.
        for (const TSalaryScriptProperty& p : c.Properties) properties.push_back(p.Name + (p.Write ? "+" : ""));
        for (const TSalaryScriptMethod& x : c.Methods) methods.push_back(methodName(x.Syntax));
        // These two classes may have no members at all and are then skipped. As soon as one has a
        // property or a method, its methods are compared in full.
        const bool brought = std::string(m.Class) == "TSalaryStaff" || std::string(m.Class) == "TSalaryGenOper";
        if (brought && properties.empty() && methods.empty()) continue;
        // The plus sign is removed only for the lookup, so "DateBegin+" is sought as
        // "TSalaryCalculation.DateBegin" but stays in the expected list as written.
        auto expected = [&](const std::vector<std::string>& All) {
            std::vector<std::string> e;
            for (const std::string& n : All) {
                std::string bare = n.back() == '+' ? n.substr(0, n.size() - 1) : n;
                if (!notYet().count(std::string(m.Class) + "." + bare)) e.push_back(n);
            }
            return e;
        };
        // The postings' properties are their own part's.
        if (std::string(m.Class) != "TSalaryGenOper") {
            EXPECT_EQ(properties, expected(m.Properties));
        }
        EXPECT_EQ(methods, expected(m.Methods));
    }
}

TEST_F(SalaryScriptLibraryTest, EveryPropertyAnswersItsTypeAndTheWritableOnesWriteThrough) {
    exec("DELETE FROM sl_PersonalOrderList");
    // The group id is set by hand because the group itself is inserted only in withGroup(). Both
    // settings must be in place by then, since loading reads them, and afterwards the id goes back
    // to 0.
    settings.IdSettingGroup = 7;
    ASSERT_TRUE(settings.AddSetting("КАДРОВЫЕ ПРИКАЗЫ", "UseOrders", nullptr, skChoice, "1", "x"));
    ASSERT_TRUE(settings.AddSetting("ШТАТНОЕ РАСПИСАНИЕ", "UseStaff", nullptr, skChoice, "1", "x"));
    settings.IdSettingGroup = 0;
    withGroup();
    // Gives the name under which a script reaches an object of each class. Five are published by
    // the module, and PA is a variable that the script fills itself.
    const std::map<std::string, std::string> objects = {{"TSalaryCalculation", "SalaryCalculation"},
                                                        {"TSalarySeasons", "SalarySeasons"},
                                                        {"TSalaryPersonalOrder", "SalaryPersonalOrder"},
                                                        {"TSalaryStaff", "SalaryStaffOrder"},
                                                        {"TSalaryGenOper", "SalaryGenOper"},
                                                        {"TSalaryPersonalAccount", "PA"}};
    // For each type, the script expression to assign and the text expected on reading back. The
    // money is written as text with a comma and must return as 12.5.
    const std::map<std::string, std::pair<std::string, std::string>> written = {
        {"Integer", {"7", "7"}}, {"Currency", {"'12,5'", "12.5"}}, {"TDate", {"StrToDate('01.02.2024')", "01.02.2024"}},
        {"String", {"'текст'", "текст"}}, {"Boolean", {"True", "True"}}};
    EXPECT_EQ(ShopSalary(*shop)->PublishedObjects().size(), 5u);
    for (const TSalaryScriptClass& c : SalaryScriptClasses()) {
        const auto object = objects.find(c.Name);
        // A class without an entry in the map has no object to try and is passed over.
        if (object == objects.end()) continue;
        // The account is created inside the script, and since every run is a new script, each one
        // has to create it again.
        const std::string prefix =
            object->second == "PA" ? "PA := TSalaryPersonalAccount.Create(nil);\n  " : std::string();
        for (const TSalaryScriptProperty& p : c.Properties) {
            SCOPED_TRACE(c.Name + "." + p.Name);
            const std::map<std::string, Variant> vars = {{"PA", Variant()}};
            // Reading comes before writing, so the type must be right for an untouched value as
            // well.
            const Variant read = run(prefix + "R := " + object->second + "." + p.Name + ";", vars);
            EXPECT_TRUE(ofType(read, p.Type)) << p.Type << " " << int(read.kind());
            // The account's id is written through its reading: an account
            // that is not there leaves 0.
            if (!p.Write || (c.Name == "TSalaryPersonalAccount" && p.Name == "Id")) continue;
            const auto w = written.find(p.Type);
            // The iterator is dereferenced in the next statement, so a writable property of a type
            // missing from the table has to stop the test.
            ASSERT_NE(w, written.end()) << p.Type;
            // The write and the read share one script because an account created in one run is not
            // available in the next.
            const Variant back = run(prefix + object->second + "." + p.Name + " := " + w->second.first + ";\n  R := " +
                                     object->second + "." + p.Name + ";",
                                     vars);
            // Dates and booleans are formatted here explicitly, so the comparison does not depend
            // on how a Variant turns them into text.
            std::string text = p.Type == "TDate" ? FormatDateTime("dd.mm.yyyy", back.asDateTime())
                               : p.Type == "Boolean" ? (back.toBool() ? "True" : "False")
                               : p.Type == "Currency" ? back.toMoney().toString()
                                                      : back.toString();
            EXPECT_EQ(text, w->second.second);
        }
    }
    // Money and integers written as text: a decimal comma is read, what is
    // no number is 0.
    EXPECT_EQ(run("SalaryCalculation.IdBuhSchet := 'x';\n  R := SalaryCalculation.IdBuhSchet;").toInt(), 0);
    // The earlier loop left 12.5 in Summa, so zero here means that the bad text was written as 0
    // and not ignored.
    EXPECT_EQ(run("SalaryCalculation.Summa := 'abc';\n  R := SalaryCalculation.Summa;").toMoney(), Currency());
    // Money keeps four decimals, and the half in the fifth is rounded up: 0.00005 becomes 0.0001.
    EXPECT_EQ(run("SalaryCalculation.Summa := '0,00005';\n  R := SalaryCalculation.Summa;").toMoney().toString(),
              "0.0001");
}

TEST_F(SalaryScriptLibraryTest, AnyCalculationObjectActsOnTheModulesEngine) {
    withGroup();
    TShopSalary& salary = *ShopSalary(*shop);
    TSalaryCalculation* engine = SalaryCalculationOf(salary);
    ASSERT_TRUE(engine);
    // A second calculation on the same module, separate from the engine, shows where a script's
    // writes really go.
    TSalaryCalculation other(salary);
    // The script gets the address of a local object, so that object has to live until the run is
    // over.
    const Variant named = qx::script::hostObject(&other, "TSalaryCalculation");
    // Although the script names Other, the engine receives 3 and then 3 * 2 = 6, while the object
    // itself keeps its zero. The read of Other.Summa inside the script goes to the engine too.
    run("Other.Summa := 3;\n  Other.EndSum := Other.Summa * 2;", {{"Other", named}});
    EXPECT_EQ(engine->Summa, Currency(3));
    EXPECT_EQ(engine->EndSum, Currency(6));
    EXPECT_EQ(other.Summa, Currency());

    // The range a month back keeps the day where the month has it.
    engine->DateBeginSeason = TDateTime::fromDate(2024, 3, 1);
    engine->DateEndSeason = TDateTime::fromDate(2024, 3, 31);
    // One month back from 01.03–31.03 gives 01.02–29.02: February 2024 has no 31st, so the end
    // falls on its last day.
    run("SalaryCalculation.SetSeasonCalculationByPrevMonth(1);");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", engine->DateBegin), "01.02.2024");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", engine->DateEnd), "29.02.2024");
    // The shift is counted from the season's dates, not from the range set before. Otherwise the
    // end would stay on the 29th and not return to the 31st.
    run("SalaryCalculation.SetSeasonCalculationByPrevMonth(0);");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", engine->DateEnd), "31.03.2024");
}

TEST_F(SalaryScriptLibraryTest, DataCanDeleteSkipsTheExceptedPairsAndLeavesItsReason) {
    withGroup();
    exec("DELETE FROM sl_PersonalAccount");
    TRelationRegistry& relation = shop->Relation();
    // AddConstraint is not told which table holds the reference. It is taken from MainTableName,
    // which therefore has to be set before each call.
    relation.MainTableName = "SL_EMPKARTBYSEASON";
    relation.AddConstraint("IdSeason", 0, nullptr, "Период", "S", 0, "sl_SeasonList");
    relation.MainTableName = "SL_WTNORMCONTENTS";
    relation.AddConstraint("IdSeason", 0, nullptr, "Период", "S", 0, "sl_SeasonList");
    // Season 5 is referred to from two tables, so excepting one of them still leaves a reason to
    // refuse.
    exec("INSERT INTO sl_EmpKartBySeason (Id, IdSeason, IdEmployeeKart) VALUES (1, 5, 1)");
    exec("DELETE FROM sl_WTNormContents");
    exec("INSERT INTO sl_WTNormContents (Id, IdSeason) VALUES (1, 5)");
    struct Case {
        const char* dontCheck;
        bool may;
    };
    // The exceptions are table and field pairs, with a comma inside a pair and a semicolon between
    // pairs. The last case writes the second table in another letter case than the constraint
    // does, so names must match regardless of case.
    for (const Case& c : {Case{"", false}, Case{"SL_EMPKARTBYSEASON,IdSeason", false},
                          Case{"SL_EMPKARTBYSEASON,IdSeason;sl_WTNormContents,IdSeason", true}}) {
        SCOPED_TRACE(c.dontCheck);
        EXPECT_EQ(run(std::string("R := DataCanDelete('sl_SeasonList', 5, 0, '") + c.dontCheck + "');").toBool(), c.may);
        // The reason is present exactly when deletion is refused. The allowed case runs last,
        // after two refusals, so it also shows that an old reason does not remain.
        EXPECT_EQ(ReportVariables().Get("ErrorMessage").toString().empty(), c.may);
    }
}

TEST_F(SalaryScriptLibraryTest, WithoutTheSalarySectionTheFunctionsAnswerEmpty) {
    // load() is called without withGroup(), so the group table is still empty from SetUp() and the
    // module finds no salary section.
    load();
    // A missing section gives an empty text, a zero or False, and never a script error, because
    // run() would report one.
    EXPECT_EQ(run("R := GetSalarySettingValue('IsSeasonByDivision');").toString(), "");
    EXPECT_EQ(run("R := GetSalaryIdSettingGroup;").toInt(), 0);
    EXPECT_FALSE(run("R := MakeConstIOListByKart(1, 2, 0, False);").toBool());
    // The functions stay callable without the section, but the calculation object is not published
    // under its name.
    EXPECT_FALSE(qx::script::globalUnit().findLocal("SalaryCalculation"));
}

} // namespace
