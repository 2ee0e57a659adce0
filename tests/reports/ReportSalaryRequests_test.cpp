/*
 * Checks the report requests that count days off, move dates past them, open the salary settings
 * and run the deduction update. The calendar and the deduction names are inserted once for the
 * suite, while the shop, message handler and settings editor are set for each test and put back
 * after it. Most checks go through request(), which calls a function by name; others reach the
 * same functions from a memo, a settings formula, the function library or a report saved to a
 * file. Boxes and editor openings are recorded as text instead of being shown.
 */
#include "reports/ReportSalaryRequests.h"

#include "core/data/CommonSql.h"
#include "core/data/Module.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDataset.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "reports/TcsFunctionLibrary.h"
#include "reports/csParserFormula.h"
#include "reports/csReport.h"
#include "script/library/csScripter.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qx::report;
using qx::ui::app;

namespace {

// The tests share one month, in which the 1st is a Monday, so a day number is enough to name a
// date.
TDateTime june(int Day) { return TDateTime::fromDate(2026, 6, Day); }

// A query object of a template's page as the report's query objects are:
// its dataset is the test's query named by its tagStr.
std::map<std::string, TcsQuery*>& pageQueries() {
    // Objects made by the registry or by Clone know only their tag, so they find the test's
    // queries through this shared map. It does not own them: the test clears it before the queries
    // are destroyed.
    static std::map<std::string, TcsQuery*> queries;
    return queries;
}
// Both bases are needed: as a view it can be placed on a page and saved with it, as a data
// component it can be asked for its dataset.
class PageQuery : public TfrView, public TfrDataComponent {
public:
    // Must equal the name given to ObjectRegistry in the test, which ties the saved object to its
    // factory.
    std::string ClassName() const override { return "TTestPageQuery"; }
    // The copy carries TagStr along, so a clone resolves to the same query.
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<PageQuery>(*this); }
    qx::db::DataSet* ComponentDataSet() const override {
        auto it = pageQueries().find(TagStr);
        // A tag without a query gives null, not an error.
        return it == pageQueries().end() ? nullptr : it->second;
    }
};

class ReportSalaryRequestsTest : public EnterpriseDatabaseFixture {
protected:
    // The base goes first because the inserts need its database. The tests only read the calendar
    // rows, so one set serves them all.
    static void SetUpTestSuite() {
        EnterpriseDatabaseFixture::SetUpTestSuite();
        // June 2026: the weekends are off (kind 1), Friday the 12th is a
        // holiday (kind 2), Saturday the 13th is a holiday too; the 27th is a
        // working Saturday (kind 0) and the 28th a deleted day off.
        int id = 0;
        // Six rows of kind 1. The 13th gets a second row of kind 2 below, which separates counting
        // rows from counting days.
        for (int d : {6, 7, 13, 14, 20, 21}) off(++id, d, 1);
        off(++id, 12, 2);
        off(++id, 13, 2);
        off(++id, 27, 0);
        off(++id, 28, 1, -1);
        for (const auto& [record, name] :
             std::map<int, std::string>{{701, "НДФЛ"}, {702, "Вычет на детей"}, {703, "Алименты"}})
            exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (:Id, 70, :C, :N, 0)",
                 {{"Id", Variant(record)}, {"C", Variant("V" + std::to_string(record))}, {"N", Variant(name)}});
    }
    // A Status of 0 marks a live row; -1 marks a deleted one, which the requests must pass over.
    static void off(int Id, int Day, int Kind, int Status = 0) {
        exec("INSERT INTO OffWorkDays (Id, Dat, TypeOff, Status) VALUES (:Id, :D, :K, :S)",
             {{"Id", Variant(Id)}, {"D", Variant(june(Day))}, {"K", Variant(Kind)}, {"S", Variant(Status)}});
    }
    static void exec(const std::string& Sql, const TSqlParamValues& Params = {}) {
        ExecStatement(MainConnectionName, Sql, Params);
    }
    void SetUp() override {
        app().reset();
        shop.MainDatabase = MainConnection;
        MainShop = &shop;
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        // Replaces the editor window by a recorder that joins table, section, group and filter
        // with "|", so that one string comparison checks an entire opening.
        previousEditor = SetSettingsEditorWindow(
            [this](TcsCommonSetting& Store, const std::string& Section, int IdSettingGroup, const std::string& Filter) {
                shown.push_back(Store.TableName() + "|" + Section + "|" + std::to_string(IdSettingGroup) + "|" + Filter);
            });
        // The salary group is a service shared by the program and is changed by a test, so it is
        // kept here for TearDown.
        previousGroup = TradeCoreServices().SalarySettingGroup;
    }
    // Both handlers capture this fixture and must be gone before it is destroyed; MainShop must
    // likewise not keep pointing at its shop.
    void TearDown() override {
        TradeCoreServices().SalarySettingGroup = previousGroup;
        SetSettingsEditorWindow(previousEditor);
        SetMessageHandler(previousHandler);
        MainShop = nullptr;
        app().reset();
    }
    // Starts from an empty value, so what comes back was set by the function. A test that needs to
    // see a value left untouched has to call CallReportFunction itself.
    static Variant request(const std::string& Name, std::vector<Variant> Args) {
        Variant value;
        EXPECT_TRUE(qx::report::CallReportFunction(Name, Args, value)) << Name;
        return value;
    }

    TShop shop;
    MessageHandler previousHandler;
    SettingsEditorWindow previousEditor;
    std::function<int()> previousGroup;
    std::vector<std::string> boxes, shown;
};

TEST_F(ReportSalaryRequestsTest, DaysOffAreCountedAndDatesMovedPastThem) {
    // The bounds are Variants because the request takes a date, a text or a plain day number
    // alike.
    struct Count {
        Variant from, to;
        const char* types;
        int days;
    };
    // The whole month gives 8: six weekend rows plus the holidays on the 12th and 13th, with the
    // 13th counted twice. The 27th has kind 0 and the 28th is deleted, so neither adds anything.
    // With kind 1 alone the two holiday rows drop out and 6 remain.
    const Count counts[] = {
        {Variant(june(6)), Variant(june(7)), "", 2},                      // both ends
        {Variant("01.06.2026"), Variant("30.06.2026"), "", 8},             // every kind above 0, each row
        {Variant(june(1).Value), Variant(june(30).Value), "2", 2},         // holidays only
        {Variant(june(27)), Variant(june(28)), "", 0},                     // a working day, a deleted day
        {Variant("нет даты"), Variant(june(30)), "1", 6},                  // no start: from the beginning
    };
    for (const Count& c : counts)
        EXPECT_EQ(request("GETOFFWORKDAYCOUNT", {c.from, c.to, Variant(c.types)}), Variant(c.days))
            << c.from.toString() << " " << c.types;

    struct Move {
        int from;
        Variant days;
        const char* types;
        int to;
    };
    // The days are added first, then the date moves on while it falls on a day off of the wanted
    // kinds. From the 5th, 1 day leads to Saturday the 6th, then past the 7th to the 8th. With
    // kind "2" the 11th goes to the 12th, past the 13th, and stops on the 14th, a Sunday, because
    // weekends are kind 1.
    const Move moves[] = {
        {5, Variant(1), "", 8},    // Friday + 1: the weekend pushes it to Monday
        {6, Variant("0"), "", 8},  // a day off itself moves to the next working day
        {13, Variant(0), "", 15},  // a Saturday off for two reasons is one day
        {11, Variant(1), "2", 14}, // holidays only: the 12th and the 13th
    };
    // The answer is compared with the plain number of the date, not with a date value.
    for (const Move& m : moves)
        EXPECT_EQ(request("INCDATEWITHHOLIDAY", {Variant(june(m.from)), m.days, Variant(m.types)}),
                  Variant(june(m.to).Value))
            << m.from << " + " << m.days.toString();
}

// A formula of the settings and a memo of a report reach the same request,
// also with the modules' script functions in the engine as the running
// program has them (the scripts' IncDateWithHoliday takes the days first).
TEST_F(ReportSalaryRequestsTest, AFormulaAndAMemoMoveADateAlike) {
    // Puts the script function of the same name beside the report's. If that one answered, the
    // date would be taken for the number of days and the result would differ.
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    TcsReport manager;
    // One text serves both routes. The date is passed as its whole day number, and Friday the 5th
    // plus 1 day gives Monday the 8th.
    const std::string call = "FormatDateTime('dd.mm.yyyy', INCDATEWITHHOLIDAY(" +
                             std::to_string(static_cast<int>(june(5).Value)) + ", 1, ''))";
    TfrReport report;
    TfrPage& page = report.AddPage();
    auto* band = page.Add<TfrBandView>("Title");
    band->Type = BandType::ReportTitle;
    band->SetBounds(0, 0, 500, 20);
    auto* memo = page.Add<TfrMemoView>("Memo1");
    memo->SetBounds(0, 0, 300, 20);
    // The square brackets make the memo print the value of the expression and not its text.
    memo->SetMemoText("[" + call + "]");
    ASSERT_TRUE(report.PrepareReport());
    // The printed text is read from the prepared pages; the memo of the template keeps its
    // expression.
    std::string printed;
    for (const auto& p : report.Prepared.Pages)
        for (const auto& o : p.objects)
            if (o.name == "Memo1") printed = o.text;
    EXPECT_EQ(printed, "08.06.2026");

    // The settings route evaluates the same call as a list of lines and reports failure through
    // the error text, which has to stay empty.
    TcsParserFormula formula;
    formula.Prepare();
    std::vector<std::string> lines{call};
    std::string error;
    Variant result;
    formula.Evaluate(lines, error, result);
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.toString(), printed);
}

TEST_F(ReportSalaryRequestsTest, TheSalarySettingsOpenOnTheSalaryGroupOnlyWithTheSalaryModule) {
    // The shop is given a pointer to this local store, so it is set back to null before the test
    // ends.
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    shop.csCommonSetting = &settings;
    // Without the salary module nothing opens.
    TradeCoreServices().SalarySettingGroup = nullptr;
    // A missing service and, further down, a group of 0 both mean that no window opens; the
    // request still answers true.
    EXPECT_EQ(request("SALARYSHOWSETTING", {Variant("ЛИЦЕВОЙ СЧЕТ"), Variant("")}), Variant(true));
    EXPECT_EQ(request("SALARYSHOWREPORTSETTING", {Variant("")}), Variant(true));
    TradeCoreServices().SalarySettingGroup = [] { return 0; };
    EXPECT_EQ(request("SALARYSHOWREPORTSETTING", {Variant("")}), Variant(true));
    EXPECT_TRUE(shown.empty());

    // A group other than 0 is what lets the window open, and the number is passed on to it.
    TradeCoreServices().SalarySettingGroup = [] { return 7; };
    EXPECT_EQ(request("SALARYSHOWSETTING", {Variant("ЛИЦЕВОЙ СЧЕТ"), Variant("VarName like 'INOUT%'")}), Variant(true));
    // The report settings: the caller's value stays.
    Variant value(5);
    std::vector<Variant> filter{Variant("VarName = 'ZPSLIP'")};
    // Called directly to show that the 5 passed in survives. Without the module the same request
    // answered true.
    ASSERT_TRUE(qx::report::CallReportFunction("SALARYSHOWREPORTSETTING", filter, value));
    EXPECT_EQ(value, Variant(5));
    // The function library hands its rows of these names on.
    TcsReport manager;
    std::vector<Variant> section{Variant("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ"), Variant("")};
    manager.FunctionLibrary()->DoFunction("SALARYSHOWSETTING", section, value);
    EXPECT_EQ(value, Variant(true));
    shop.csCommonSetting = nullptr;
    // Three openings in the order of the calls. The report settings use another table and a
    // section of their own, where the other request takes its section from the caller. An empty
    // filter leaves nothing after the last bar.
    EXPECT_EQ(shown, (std::vector<std::string>{"COMMONSETTING|ЛИЦЕВОЙ СЧЕТ|7|VarName like 'INOUT%'",
                                               "ReportSetting|НАСТРОЙКИ ОТЧЕТОВ|7|VarName = 'ZPSLIP'",
                                               "COMMONSETTING|ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ|7|"}));
    // The program's store keeps its table.
    EXPECT_EQ(settings.TableName(), "COMMONSETTING");
    EXPECT_TRUE(boxes.empty());
}

// The deduction update of a salary report: two query objects of its pages
// found by name, the later page's one winning, their datasets handed to the
// stored script "Zp_Utils".
TEST_F(ReportSalaryRequestsTest, TheDeductionUpdateGetsTheQueryObjectsOfTheReportsPages) {
    // Declared first and so destroyed last, after the manager and the queries that work while the
    // files exist.
    qx::test::TempDir dir;
    exec("DELETE FROM ListReports");
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (95, 0, 'Вычеты', "
         "'vichet.frf', 0, 0)");
    // The script joins the names of its two datasets, so the printed text shows which query
    // objects were passed and in which order.
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text) MATCHING (Id)",
         {{"Id", Variant(61)},
          {"Name", Variant("Zp_Utils")},
          {"Text", Variant("function UpdateVichet(A, B: TDataSet): String;\n"
                           "begin\n"
                           "  Result := A.FieldByName('Name').AsString + ' / ' + B.FieldByName('Name').AsString;\n"
                           "end;\n"
                           "begin end.")}});
    TcsScripter scripter;
    scripter.DatabaseName = MainConnectionName;
    shop.Scripter = &scripter;
    TcsReport manager;
    manager.DataBaseName = MainConnectionName;
    // The report row names only "vichet.frf"; the manager's path and the ReportPath variable both
    // point to the folder where the template is written.
    manager.SetSysReportPath(dir.path().string());
    manager.TempDir = dir.path().string();
    shop.csReport = &manager;
    ReportVariables().Set("ReportPath", Variant(dir.path().string()));

    // Owns the queries until the end of the test, while the shared map holds plain pointers to
    // them.
    std::vector<std::unique_ptr<TcsQuery>> queries;
    for (int id : {701, 702, 703}) {
        auto q = std::make_unique<TcsQuery>();
        q->SetDatabaseName(MainConnectionName);
        q->SetSqlText("select Name from CommonSpr where Id = " + std::to_string(id));
        // Opened here so that each dataset already stands on its single row when the script reads
        // Name.
        q->open();
        pageQueries()[std::to_string(id)] = q.get();
        queries.push_back(std::move(q));
    }
    // Has to come before the first run, as loading the template needs a factory for the test's
    // class.
    ObjectRegistry::Instance().Register("TTestPageQuery", [] { return std::make_unique<PageQuery>(); });
    // Q1 on both pages, Q2 on the first; the memo asks for the names given.
    auto write = [&](const std::string& Call) {
        TfrReport r;
        for (int i = 0; i < 2; ++i) {
            TfrPage& p = r.AddPage();
            auto* b = p.Add<TfrBandView>("Title" + std::to_string(i));
            b->Type = BandType::ReportTitle;
            b->SetBounds(0, 0, 500, 20);
            auto* q1 = p.Add<PageQuery>("Q1");
            q1->SetBounds(0, 600, 20, 20);
            // The same name with different tags: page one leads to "НДФЛ", page two to "Вычет на
            // детей". The printed name therefore tells which page won.
            q1->TagStr = i == 0 ? "701" : "702";
            if (i == 0) {
                auto* m = p.Add<TfrMemoView>("Memo1");
                m->SetBounds(0, 0, 400, 20);
                // The memo stands on the first page, so finding the second page's Q1 shows that
                // the search is not limited to the page being printed.
                m->SetMemoText("[" + Call + "]");
                auto* q2 = p.Add<PageQuery>("Q2");
                q2->SetBounds(0, 600, 20, 20);
                q2->TagStr = "703";
            }
        }
        r.SaveToFile((dir.path() / "vichet.frf").string());
    };
    auto run = [&] {
        const std::string out = (dir.path() / "vichet.txt").string();
        // Removes the text of the run before, so a report that writes nothing cannot pass on old
        // output.
        std::filesystem::remove(out);
        // On failure the last box is printed, as it is likely to hold the reason.
        EXPECT_TRUE(manager.SaveReportToFile(95, out)) << (boxes.empty() ? "" : boxes.back());
        std::ifstream in(out);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string notFound = "Не найден объект с именем: Q9";
    // The names are given with spaces and in the other case, yet Q1 and Q2 are found. Q1 resolves
    // to 702 from the later page and Q2 to 703.
    write("UPDATEVICHET(' Q1 ', 'q2')");
    EXPECT_NE(run().find("Вычет на детей / Алименты"), std::string::npos);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), notFound), 0);

    // One missing object is enough to keep the script from giving its text, even though Q1 is
    // found. The report itself is still saved, and the box appears exactly once.
    write("UPDATEVICHET('Q1', 'Q9')");
    const std::string missing = run();
    EXPECT_EQ(missing.find("Вычет на детей"), std::string::npos);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), notFound), 1);

    // The registry and the map outlive this test, so the class and the pointers are taken out
    // before the queries are destroyed. The shop lets go of the local manager and scripter for the
    // same reason.
    ObjectRegistry::Instance().Unregister("TTestPageQuery");
    pageQueries().clear();
    shop.csReport = nullptr;
    shop.Scripter = nullptr;
}

} // namespace
