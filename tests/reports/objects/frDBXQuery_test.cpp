/*
 * Runs the report query objects against the Doc table of a database opened once for the suite. A
 * test registers objects on a report page, sets them up through properties, and then calls their
 * methods by name or builds the report; several first save the report to a string and work on a
 * copy loaded from it. Results are read back through the object, the data set beneath it, or a
 * separate select on the main connection. The expected Kol values rest on the two rows that SetUp
 * writes, so a change there shifts the numbers in the tests.
 */
#include "reports/objects/frDBXQuery.h"

#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxQuery.h"
#include "core/data/qxSqlConnection.h"
#include "core/report/Report.h"
#include "core/script/Registry.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Params.h"
#include "platform/ui/Application.h"
#include "support/BuildPaths.h"
#include "support/MainConnectionDatabase.h"
#include "support/ReportObjectsSuite.h"

#include "support/ReportPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Named: the test programs of this folder compile in batches.
namespace report_dbx_query_test {

namespace rp = qx::report;
namespace rc = qx::reports;
using qx::ui::app;

// When CallMethod returns false the failure is recorded with the method's name and the caller goes
// on with an empty Variant. args is a copy, so nothing the method might write into it reaches the
// caller.
Variant call(rp::TfrView& v, const std::string& method, std::vector<Variant> args = {}) {
    Variant result;
    EXPECT_TRUE(v.CallMethod(method, args, result)) << method;
    return result;
}

// Builds the std::string first, so the choice of Variant constructor does not depend on how a bare
// char pointer would convert.
Variant text(const char* s) { return Variant(std::string(s)); }

class DbxQueryTest : public ReportObjectsSuite {
protected:
    // The database is shared by the tests of the suite, which is why SetUp rewrites Doc each time
    // instead of trusting what the previous test left.
    static void SetUpTestSuite() { OpenWithReportObjects("dbxquery.fdb"); }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }

    void SetUp() override {
        app().reset();
        ExecStatement(MainConnectionName, "DELETE FROM Doc");
        // Kol is ten times Id, which gives the rows (1, 10) and (2, 20), both with IdDoc 1.
        for (int id : {1, 2})
            ExecStatement(MainConnectionName, "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:Id, 1, 1, :K, 0)",
                          {{"Id", Variant(id)}, {"K", Variant(id * 10)}});
        // The handler captures this, so TearDown has to put the previous one back before the
        // fixture is destroyed. It answers 1 to whatever is asked and keeps the text for the test.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }

    // Reads the table with its own select, not through the object under test, so changes that are
    // still only cached do not show. Ordering by Id puts the Kol of row 1 at index 0.
    static std::vector<std::int64_t> storedKol() {
        std::vector<std::int64_t> out;
        for (const auto& r : SelectRows(MainConnectionName, "SELECT Kol FROM Doc ORDER BY Id").Rows) out.push_back(r[0].toInt());
        return out;
    }

    MessageHandler previous;
    std::vector<std::string> boxes;
};

TEST_F(DbxQueryTest, TemplateKeepsFilterReadWriteFlagAndPacketSizeAndRenamingMovesItsHelpers) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    auto* q = rp::test::AddRegistered<rc::TfrDBXQuery>(d, "TfrDBXQuery", "Query1");
    ASSERT_TRUE(q);
    q->SetSqlText("select Id, Kol from Doc order by Id");
    q->SetProperty("FILTER", text("KOL > 10"));
    q->SetProperty("IsRWTransaction", Variant(true));
    q->SetProperty("PacketRecords", Variant(std::int64_t{7}));
    // Set last, when the statement and the filter are already in place; the open state is then
    // saved with the template.
    q->SetProperty("Active", Variant(true));

    rp::TfrReport back;
    back.LoadFromString(r.SaveToString());
    auto* loaded = dynamic_cast<rc::TfrDBXQuery*>(back.FindObject("Query1"));
    ASSERT_TRUE(loaded);
    Variant v;
    // The property was set as FILTER and the flag below as IsRWTransaction but read as
    // ISRWTRANSACTION, so lookup must ignore case.
    ASSERT_TRUE(loaded->GetProperty("FILTER", v));
    EXPECT_EQ(v.toString(), "KOL > 10");
    ASSERT_TRUE(loaded->GetProperty("ISRWTRANSACTION", v));
    EXPECT_TRUE(v.toBool());
    ASSERT_TRUE(loaded->GetProperty("PacketRecords", v));
    EXPECT_EQ(v.toInt(), 7);
    // The program's query itself carries them, and the stored open state
    // opened it with the filter on.
    auto* query = dynamic_cast<TqxQuery*>(&loaded->Query());
    ASSERT_TRUE(query);
    EXPECT_TRUE(query->IsRWTransaction);
    EXPECT_EQ(query->packetRecords(), 7);
    ASSERT_TRUE(loaded->Active());
    std::vector<std::int64_t> seen;
    // The script methods move the cursor while eof is read from the data set itself, so the loop
    // ends only if both share one cursor. Of Kol 10 and 20 only 20 passes the filter KOL > 10.
    for (call(*loaded, "FIRST"); !query->eof(); call(*loaded, "NEXT")) seen.push_back(call(*loaded, "FIELDS.GET", {text("KOL")}).toInt());
    EXPECT_EQ(seen, (std::vector<std::int64_t>{20}));

    // Two names derive from the object's: S plus the name for the data source and _ plus the name
    // for the report data set. Renaming must move both, and the old _Query1 must stop resolving.
    EXPECT_EQ(rc::DataSourceNameOf(*loaded), "SQuery1");
    loaded->SetProperty("Name", text("Orders"));
    EXPECT_EQ(rc::DataSourceNameOf(*loaded), "SOrders");
    EXPECT_EQ(loaded->ReportDataSet()->Name, "_Orders");
    EXPECT_EQ(rc::FindDataObject(&back, "_Orders"), loaded);
    EXPECT_EQ(rc::FindDataObject(&back, "_Query1"), nullptr);
    EXPECT_EQ(rc::FindDataObject(&back, "SOrders"), loaded);
    // A master named by its data source's name.
    auto* detail = rp::test::AddRegistered<rc::TfrBDEQuery>(back.Page(0), "TfrBDEQuery", "qDetail");
    ASSERT_TRUE(detail);
    detail->SetDataSourceName("SOrders");
    EXPECT_EQ(detail->Query().masterSource(), &loaded->Source());
}

TEST_F(DbxQueryTest, DatabaseNameBindsTheMainOrTheNamedConnection) {
    // Declared before the report, so it is destroyed after the query that may still be bound to
    // it.
    TqxSqlConnection branch("Branch");
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    auto* q = rp::test::AddRegistered<rc::TfrDBXQuery>(d, "TfrDBXQuery", "Query1");
    ASSERT_TRUE(q);
    struct Case {
        const char* name;
        TqxSqlConnection* bound;
    };
    // Branch comes first, so the two later cases prove a switch back to the main connection and
    // not merely an untouched default.
    for (const Case& c : {Case{"Branch", &branch}, Case{"", MainConnection}, Case{"raderovi", MainConnection}}) {
        SCOPED_TRACE(c.name);
        q->SetProperty("DatabaseName", text(c.name));
        auto* query = dynamic_cast<TqxQuery*>(&q->Query());
        ASSERT_TRUE(query);
        EXPECT_EQ(query->GetConnection(), c.bound);
    }
    q->SetProperty("DatabaseName", text(""));

    // The designer's choice list names the living connections: the main one
    // once (whatever its case) and the branch beside it.
    std::vector<rp::TfrPropertyInfo> props;
    q->DesignProperties(props);
    auto db = std::find_if(props.begin(), props.end(), [](const auto& p) { return p.Name == "DatabaseName"; });
    // Stops here when the property is missing, because db is dereferenced next.
    ASSERT_NE(db, props.end());
    std::vector<std::string> names;
    for (const auto& c : db->Choices) names.push_back(c.first);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Branch"), 1);
    // Compared without regard to case: a second entry that differs from the main connection's name
    // only in case would make the count 2.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return CompareTextAnsi(n, MainConnectionName) == 0; }), 1);
}

TEST_F(DbxQueryTest, ValueParametersTakeNeutralValuesInDesignAndAFailingOneStopsTheBuildNamingTheObject) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    d.Visible = false;
    auto* q = rp::test::AddRegistered<rc::TfrDBXQuery>(d, "TfrDBXQuery", "qDocs");
    ASSERT_TRUE(q);
    q->SetSqlText("select Id, Kol from Doc where Id = :Id or Id = :Id2 order by Id");
    q->SetParamType(0, rc::ParamType::Date);
    q->SetParamBound(0, true);
    // The expression names a control that does not exist. AssignParams outside a build must
    // therefore fill in the neutral value without evaluating it.
    q->SetParamExpr(0, "[NoSuchControl.Text]");
    // Left to the master: no value here.
    q->SetParamType(1, rc::ParamType::Integer);
    q->SetParamBound(1, false);
    q->AssignParams();
    const qx::db::Param* p = q->Query().paramByName("Id");
    ASSERT_TRUE(p);
    // Only the day and month are pinned; the year of the neutral date is left open.
    EXPECT_EQ(rc::NeutralParamValue(rc::ParamType::Date).toString().substr(0, 5), "01.01");
    EXPECT_EQ(p->value.toString(), rc::NeutralParamValue(rc::ParamType::Date).toString());
    EXPECT_TRUE(q->Query().paramByName("Id2")->value.isEmpty());

    // While the report is built the expression is evaluated; it fails.
    q->SetParamType(0, rc::ParamType::Integer);
    rp::TfrPage& list = r.AddPage();
    auto* band = list.Add<rp::TfrBandView>("Rows");
    band->Type = rp::BandType::MasterData;
    // The band names the query's data set in its underscore form, so building the report has to
    // use the query and its parameters.
    band->DataSetName = "_qDocs";
    band->SetBounds(0, 20, 500, 20);
    rp::TfrReport run;
    run.LoadFromString(r.SaveToString());
    try {
        run.PrepareReport();
        // Without this line a build that raises nothing would let the test pass.
        ADD_FAILURE() << "the report was built";
    } catch (const std::exception& e) {
        // rfind with position 0 can match only at the start, so this is a prefix check: the
        // message must begin with the object's name, and the rest is free.
        EXPECT_EQ(std::string(e.what()).rfind("qDocs: ", 0), 0u) << e.what();
    }
}

TEST_F(DbxQueryTest, MasterParameterTakesTheRowOfTheMasterNamedByItsDataSource) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    auto* master = rp::test::AddRegistered<rc::TfrDBXQuery>(d, "TfrDBXQuery", "Query1");
    auto* detail = rp::test::AddRegistered<rc::TfrDBXQuery>(d, "TfrDBXQuery", "Query2");
    ASSERT_TRUE(master && detail);
    master->SetSqlText("select Id from Doc order by Id");
    detail->SetSqlText("select Kol from Doc where Id = :Id");
    detail->SetParamType(0, rc::ParamType::Integer);
    // An unbound parameter gets its value from the master's field of the same name, here Id.
    detail->SetParamBound(0, false);
    detail->SetProperty("DataSource", text("SQuery1"));
    rp::TfrReport back;
    back.LoadFromString(r.SaveToString());
    auto* m = dynamic_cast<rc::TfrDBXQuery*>(back.FindObject("Query1"));
    auto* q = dynamic_cast<rc::TfrDBXQuery*>(back.FindObject("Query2"));
    ASSERT_TRUE(m && q);
    // The master is opened first so that it has a current row when the detail asks for Id.
    call(*m, "OPEN");
    call(*q, "OPEN");
    EXPECT_EQ(call(*q, "FIELDS.GET", {text("KOL")}).toInt(), 10);
    // The detail is not reopened here. Moving the master from Id 1 to Id 2 must alone change the
    // detail's Kol from 10 to 20.
    call(*m, "NEXT");
    EXPECT_EQ(call(*q, "FIELDS.GET", {text("KOL")}).toInt(), 20);
}

TEST_F(DbxQueryTest, TemplateWhoseQueryCannotOpenStillLoads) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    auto* q = rp::test::AddRegistered<rc::TfrDBXQuery>(d, "TfrDBXQuery", "Query1");
    ASSERT_TRUE(q);
    q->SetSqlText("select Id from Doc");
    q->SetProperty("Active", Variant(true));
    std::string stored = r.SaveToString();
    // The statement names a column the database does not have (any more).
    const std::string from = "select Id from Doc", to = "select NoSuchColumn from Doc";
    // Relies on the template holding the statement verbatim; if it did not, find would give npos
    // and replace would throw std::out_of_range.
    stored.replace(stored.find(from), from.size(), to);
    rp::TfrReport back;
    ASSERT_NO_THROW(back.LoadFromString(stored));
    auto* loaded = dynamic_cast<rc::TfrDBXQuery*>(back.FindObject("Query1"));
    ASSERT_TRUE(loaded);
    // The stored open state is given up, but the statement is kept as loaded, so it can still be
    // corrected.
    EXPECT_FALSE(loaded->Active());
    EXPECT_EQ(loaded->SqlText(), to);
}

TEST_F(DbxQueryTest, DesignerOffersTheTwoObjectsWithTheirHints) {
    const auto* cache = rp::ObjectRegistry::Instance().FindAddIn("TfrDBXQueryCache");
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->HintText(), "Вставить компонент DBXQueryUpdate");
    EXPECT_EQ(cache->Picture, "FR_DBXQUERYCONTROL");
    ASSERT_TRUE(rp::ObjectRegistry::Instance().FindAddIn("TfrDBXQuery"));
    EXPECT_TRUE(rp::ObjectRegistry::Instance().Known("TfrxDBXcsQuery"));
}

TEST_F(DbxQueryTest, CacheAppendsZerosAndAppliesTwoRowsTogetherOrNeither) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    auto* q = rp::test::AddRegistered<rc::TfrDBXQueryCache>(d, "TfrDBXQueryCache", "qCache");
    ASSERT_TRUE(q);
    q->SetSqlText("select Id, IdDoc, Kol from Doc where IdDoc = 1 order by Id");
    call(*q, "OPEN");
    call(*q, "APPEND");
    EXPECT_EQ(call(*q, "FIELDS.GET", {text("KOL")}).toInt(), 0);
    // A zero alone could also be an empty value read as a number; this check tells the two apart.
    EXPECT_FALSE(call(*q, "FIELDS.GET", {text("KOL")}).isEmpty());
    // Drops the appended row so that it is not among the changes applied below.
    call(*q, "CANCEL");

    call(*q, "INITMODIFYSQL", {text("Doc"), text("ID")});
    // Each selected field is set, the key included, while the WHERE clause looks for the key's old
    // value, so a row whose key was edited is still found.
    EXPECT_EQ(q->ModifySql(), "UPDATE Doc SET \nID= :ID\n,\nIDDOC= :IDDOC\n,\nKOL= :KOL\nWHERE ID= :Old_ID");
    for (int k : {1, 2}) {
        call(*q, k == 1 ? "FIRST" : "NEXT");
        call(*q, "EDIT");
        // Gives Kol 100 to row 1 and 200 to row 2; POST leaves them in the cache until
        // APPLYUPDATES.
        call(*q, "FIELDS.SET", {text("KOL"), Variant(std::int64_t{k * 100})});
        call(*q, "POST");
    }
    // The second row is gone meanwhile: the first is not written alone.
    ExecStatement(MainConnectionName, "DELETE FROM Doc WHERE Id = 2");
    EXPECT_ANY_THROW(call(*q, "APPLYUPDATES"));
    // Row 1 still holds 10 and not 100, so its update was undone when the one for row 2 failed.
    EXPECT_EQ(storedKol(), (std::vector<std::int64_t>{10}));
    ExecStatement(MainConnectionName, "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (2, 1, 1, 20, 0)");
    // Nothing is edited again after the row is restored: the failed attempt must have kept both
    // pending changes.
    call(*q, "APPLYUPDATES");
    call(*q, "COMMITUPDATES");
    EXPECT_EQ(storedKol(), (std::vector<std::int64_t>{100, 200}));
}

TEST_F(DbxQueryTest, SecondLayerQueryReadsOnTheMainConnectionAndRunsExecSqlFromTheScriptBesideTheFirstLayers) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    d.Visible = false;
    auto* q = rp::test::AddRegistered<rc::TfrxDBXcsQuery>(d, "TfrxDBXcsQuery", "frxQuery");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->DatabaseName(), MainConnectionName);
    q->SetSqlText("select Kol from Doc where Id = 2");
    call(*q, "OPEN");
    EXPECT_EQ(call(*q, "FIELDS.GET", {text("KOL")}).toInt(), 20);
    // Closed before the select is replaced by a statement that returns no rows.
    call(*q, "CLOSE");

    q->SetSqlText("update Doc set Kol = 77 where Id = 1");
    ASSERT_TRUE(rp::test::AddRegistered<rc::TfrDBXQuery>(d, "TfrDBXQuery", "Query1"));
    // The first layer's query settings are the script's too.
    d.Script = {"Query1.IsRWTransaction := True;", "Query1.PacketRecords := 3;",
                "if Query1.IsRWTransaction and (Query1.PacketRecords = 3) then frxQuery.ExecSQL;"};
    rp::TfrReport run;
    run.LoadFromString(r.SaveToString());
    ASSERT_TRUE(run.PrepareReport());
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // 77 appears only if both settings read back as the script wrote them and ExecSQL then ran;
    // row 2 stays at 20.
    EXPECT_EQ(storedKol(), (std::vector<std::int64_t>{77, 20}));
}

} // namespace report_dbx_query_test
