/*
 * Drives a cached query object the way report scripts do, by upper-case method names, and then
 * reads the tables directly to see what was really written. Every test starts from two rows
 * holding 10 and 20 in two places: Doc on the main connection and ROWS in a local database
 * registered as DBCACHE. Posted edits stay in the query's cache until APPLYUPDATES sends them, and
 * COMMITUPDATES follows a successful apply. Building a modify statement needs an open query, so
 * the helpers open first and then call INITMODIFYSQL. Message boxes are caught by a handler that
 * stores their texts for the tests to compare.
 */
#include "reports/objects/frBDEQueryCache.h"

#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "core/script/Registry.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/Params.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "support/BuildPaths.h"
#include "support/MainConnectionDatabase.h"
#include "support/ReportObjectsSuite.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Named: the test programs of this folder compile in batches.
namespace report_query_cache_test {

namespace rp = qx::report;
namespace rc = qx::reports;
using qx::ui::app;

// Creates the object by its registered class name, as template loading would need it, instead of
// constructing it directly. The registry's pointer is released only after the cast succeeded, so
// on a wrong type it still frees the object. Afterwards the page owns the object, and the returned
// pointer must not outlive the report.
rc::TfrBDEQueryCache* addCache(rp::TfrPage& page, const std::string& name) {
    auto made = rp::ObjectRegistry::Instance().Create("TfrBDEQueryCache");
    auto* typed = dynamic_cast<rc::TfrBDEQueryCache*>(made.get());
    EXPECT_NE(typed, nullptr);
    if (!typed) return nullptr;
    made.release();
    page.Add(std::unique_ptr<rp::TfrView>(typed));
    typed->Name = name;
    return typed;
}

// An unknown method shows up as a failed expectation naming it. Exceptions are let through, which
// is what lets a test wrap this helper in EXPECT_ANY_THROW.
Variant call(rp::TfrView& v, const std::string& method, std::vector<Variant> args = {}) {
    Variant result;
    EXPECT_TRUE(v.CallMethod(method, args, result)) << method;
    return result;
}

Variant field(rp::TfrView& v, const std::string& name) { return call(v, "FIELDS.GET", {Variant(name)}); }
// FIELDS.SET takes the field name first and the value second. The query has to be in edit or
// insert state, so callers put EDIT before it and POST after it.
void setField(rp::TfrView& v, const std::string& name, const Variant& value) {
    call(v, "FIELDS.SET", {Variant(name), value});
}

class QueryCacheTest : public ReportObjectsSuite {
protected:
    // The enterprise database is opened once for the whole suite, so its rows outlive a single
    // test and SetUp has to put them back.
    static void SetUpTestSuite() { OpenWithReportObjects("cache.fdb"); }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }

    void SetUp() override {
        app().reset();
        // Rows changed by the previous test are removed first; otherwise Ids 1 and 2 would be
        // inserted on top of the old ones.
        ExecStatement(MainConnectionName, "DELETE FROM Doc");
        // Kol is Id * 10, giving 10 and 20, the same quantities as in the local ROWS below. One
        // expected vector therefore serves both databases.
        for (int id : {1, 2})
            ExecStatement(MainConnectionName, "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:Id, 1, 1, :K, 0)",
                          {{"Id", Variant(id)}, {"K", Variant(id * 10)}});
        // gtest builds a new fixture for each test, and with it a new directory object, so the
        // table can be created without looking for an old one.
        local = std::make_unique<qx::db::LocalDatabase>(dir.path());
        RegisterLocalDatabase("DBCACHE", local.get());
        local->execSql("CREATE TABLE ROWS (ID INTEGER PRIMARY KEY, KOL INTEGER)");
        local->execSql("INSERT INTO ROWS (ID, KOL) VALUES (1, 10)");
        local->execSql("INSERT INTO ROWS (ID, KOL) VALUES (2, 20)");
        // Answers each message with 1 and keeps its text in boxes. The lambda holds this, so
        // TearDown must put the previous handler back before the fixture is destroyed.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
        // The registration holds a plain pointer to the database owned by local. It is cleared
        // here, before the unique_ptr member frees the database.
        RegisterLocalDatabase("DBCACHE", nullptr);
    }

    // The rows' quantities as the database holds them, by Id.
    std::vector<std::int64_t> storedKol(bool onLocal) {
        // Reads past the query object under test, so edits that are only cached do not appear
        // here. Ordering by Id puts row 1 at index 0, and a deleted row simply makes the vector
        // shorter.
        std::vector<std::int64_t> out;
        if (onLocal) {
            auto rows = local->openCursor("select KOL from ROWS order by ID", {});
            std::vector<qx::db::Value> row;
            while (rows->fetch(row)) out.push_back(row.at(0).toInt());
        } else {
            const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT Kol FROM Doc ORDER BY Id");
            for (const auto& r : rows.Rows) out.push_back(r[0].toInt());
        }
        return out;
    }

    // An open cached query over the two rows: Doc on the enterprise
    // database, ROWS on the local one, its modify statement built.
    rc::TfrBDEQueryCache* openCache(rp::TfrPage& page, bool onLocal) {
        // OPEN has to come before INITMODIFYSQL, because the statement is built from the columns
        // of the open data set. The key is the bare word id, so the table name is taken as it
        // stands and needs no inner quotes. The page owns the returned query.
        auto* q = addCache(page, "qCache");
        if (onLocal) {
            q->SetProperty("DatabaseName", Variant(std::string("DBCACHE")));
            q->SetSqlText("select ID, KOL from ROWS order by ID");
        } else {
            q->SetSqlText("select Id, IdDoc, Kol from Doc where IdDoc = 1 order by Id");
        }
        call(*q, "OPEN");
        call(*q, "INITMODIFYSQL", {Variant(std::string(onLocal ? "ROWS" : "Doc")), Variant(std::string("id"))});
        return q;
    }

    // Kol of both rows changed and posted into the cache.
    void editBoth(rc::TfrBDEQueryCache& q) {
        // Each row is posted before the cursor moves on, which leaves two separate changes in the
        // cache. The new values 11 and 22 differ from the stored 10 and 20, so a partial write can
        // be seen row by row. The cursor ends on the second row.
        call(q, "FIRST");
        call(q, "EDIT");
        setField(q, "KOL", Variant(std::int64_t{11}));
        call(q, "POST");
        call(q, "NEXT");
        call(q, "EDIT");
        setField(q, "KOL", Variant(std::int64_t{22}));
        call(q, "POST");
    }

    qx::test::TempDir dir;
    // Declared after dir and so destroyed before it: the database is closed while its directory
    // object still exists.
    std::unique_ptr<qx::db::LocalDatabase> local;
    MessageHandler previous;
    std::vector<std::string> boxes;
};

// Runs the whole sequence as script text instead of single calls: open, build the statement, edit
// two rows, apply, commit. Quantities 10 and 20 become 5 and 6.
TEST_F(QueryCacheTest, ReportScriptEditsTwoRowsAndApplyWritesBoth) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    // The page stays hidden, so no user input has to be scripted, yet its script still runs during
    // PrepareReport.
    d.Visible = false;
    addCache(d, "qCache")->SetSqlText("select Id, IdDoc, Kol from Doc where IdDoc = 1 order by Id");
    // No First is needed: after Open the cursor stands on the first row, which is why 5 lands in
    // Id 1 and 6, after Next, in Id 2.
    d.Script = {"qCache.Open;",
                "qCache.InitModifySQL('Doc', 'Id');",
                "qCache.Edit; qCache.Fields['KOL'] := 5; qCache.Post;",
                "qCache.Next;",
                "qCache.Edit; qCache.Fields['KOL'] := 6; qCache.Post;",
                "qCache.ApplyUpdates;",
                "qCache.CommitUpdates;"};
    // The report is run from its saved text, so the query's SQL and the page script must both
    // survive the template.
    rp::TfrReport run;
    run.LoadFromString(r.SaveToString());
    ASSERT_TRUE(run.PrepareReport());
    // The streamed boxes.front() is evaluated only if the expectation fails, that is, when there
    // is a first element to show.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(storedKol(false), (std::vector<std::int64_t>{5, 6}));
}

// An apply is one unit: if one change cannot be written, the others are taken back and the cache
// keeps them for another try. Both passes share one SetUp, which works because the first changes
// only Doc and the second only ROWS.
TEST_F(QueryCacheTest, ApplyWritesEveryChangeOrNoneAndKeepsThemPending) {
    for (bool onLocal : {false, true}) {
        SCOPED_TRACE(onLocal ? "local table" : "enterprise database");
        rp::TfrReport r;
        rp::TfrPage& d = r.AddPage();
        auto* q = openCache(d, onLocal);
        editBoth(*q);
        EXPECT_EQ(q->PendingChanges(), 2);
        // Not written before the apply.
        EXPECT_EQ(storedKol(onLocal), (std::vector<std::int64_t>{10, 20}));
        // Another workstation removes the second row meanwhile: the first
        // change must not be written alone.
        if (onLocal) local->execSql("DELETE FROM ROWS WHERE ID = 2");
        else ExecStatement(MainConnectionName, "DELETE FROM Doc WHERE Id = 2");
        // The update for Id 2 now finds no row, and the apply must throw instead of passing over
        // it.
        EXPECT_ANY_THROW(call(*q, "APPLYUPDATES"));
        // Only the first row is left to look at. It still reads 10, not 11, so the update that
        // could have succeeded was undone with the failing one.
        EXPECT_EQ(storedKol(onLocal).front(), 10);
        // Both edits are still pending, so the same query can apply again without the user typing
        // anything twice.
        EXPECT_EQ(q->PendingChanges(), 2);
        // With the row back both changes go in one apply.
        if (onLocal) local->execSql("INSERT INTO ROWS (ID, KOL) VALUES (2, 20)");
        else ExecStatement(MainConnectionName, "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (2, 1, 1, 20, 0)");
        call(*q, "APPLYUPDATES");
        call(*q, "COMMITUPDATES");
        EXPECT_EQ(q->PendingChanges(), 0);
        EXPECT_EQ(storedKol(onLocal), (std::vector<std::int64_t>{11, 22}));
    }
}

// After a cancel the old values are back in the query, and a later apply has nothing to send, so
// the table keeps 10 and 20.
TEST_F(QueryCacheTest, CancelUpdatesDropsTheCachedChanges) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    auto* q = openCache(d, false);
    editBoth(*q);
    call(*q, "CANCELUPDATES");
    EXPECT_EQ(q->PendingChanges(), 0);
    // editBoth left the cursor on the second row, so the query is moved back before the first
    // row's 10 is read.
    call(*q, "FIRST");
    EXPECT_EQ(field(*q, "KOL").toInt(), 10);
    call(*q, "APPLYUPDATES");
    EXPECT_EQ(storedKol(false), (std::vector<std::int64_t>{10, 20}));
}

// Both ways of adding a row must give a numeric field the value 0, not an empty one. isEmpty is
// checked separately because toInt alone might not tell the two apart.
TEST_F(QueryCacheTest, AppendAndInsertLeaveNumericFieldsZero) {
    for (const char* method : {"APPEND", "INSERT"}) {
        SCOPED_TRACE(method);
        rp::TfrReport r;
        rp::TfrPage& d = r.AddPage();
        auto* q = openCache(d, false);
        call(*q, method);
        const Variant kol = field(*q, "KOL");
        EXPECT_FALSE(kol.isEmpty());
        EXPECT_EQ(kol.toInt(), 0);
        call(*q, "CANCEL");
    }
}

// The key decides how both arguments are read. A bare id, in any letter case, makes the method
// take key and table literally; any other key has both evaluated as expressions. So 'Do' + 'c'
// with 'I' + 'd' yields Doc and Id, while the same table text beside a bare Id stays unevaluated
// and is no usable name.
TEST_F(QueryCacheTest, InitModifySqlTakesABareIdLiterallyAndEvaluatesAnyOtherKey) {
    struct Case {
        // Table and key are the texts the method receives, inner quotes included. A script writing
        // 'Doc' passes the plain word Doc, as in the first case.
        const char* table;
        const char* key;
        bool built;  // false: the table stays an expression text, no plain name
    };
    const std::vector<Case> cases = {
        {"Doc", "id", true},
        {"Doc", "ID", true},
        {"'Doc'", "'Id'", true},
        {"'Do' + 'c'", "'I' + 'd'", true},
        {"'Do' + 'c'", "Id", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + ", " + c.key);
        rp::TfrReport r;
        rp::TfrPage& d = r.AddPage();
        auto* q = addCache(d, "qCache");
        q->SetSqlText("select Id, Kol from Doc order by Id");
        call(*q, "OPEN");
        std::vector<Variant> args{Variant(std::string(c.table)), Variant(std::string(c.key))};
        Variant result;
        if (!c.built) {
            // The failed build has to leave the modify statement empty, not half written.
            EXPECT_ANY_THROW(q->CallMethod("INITMODIFYSQL", args, result));
            EXPECT_EQ(q->ModifySql(), "");
            continue;
        }
        ASSERT_TRUE(q->CallMethod("INITMODIFYSQL", args, result));
        // The four ways of naming table and key must give one identical text, line breaks
        // included. Both selected columns appear in upper case in the SET list, the key among
        // them, and the row is found by the separate parameter Old_ID.
        EXPECT_EQ(q->ModifySql(), "UPDATE Doc SET \nID= :ID\n,\nKOL= :KOL\nWHERE ID= :Old_ID");
    }
    // A closed query builds nothing and says why.
    rp::TfrReport r;
    auto* closed = addCache(r.AddPage(), "qClosed");
    closed->SetSqlText("select Id from Doc");
    // On a closed query the call does not throw: it leaves the statement empty and shows a
    // message. As boxes collects over the whole test, the single text expected below also proves
    // that the cases above raised none.
    call(*closed, "INITINSERTSQL", {Variant(std::string("'Doc'"))});
    EXPECT_EQ(closed->InsertSql(), "");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Набор данных должен быть открыт (Active := True)"}));
}

// First saves and reloads a query with its three update statements, then runs EXECSQL on the
// loaded copy with a parameter whose value was set directly.
TEST_F(QueryCacheTest, StatementsSurviveTheTemplateAndExecSqlKeepsTheScriptsValues) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    auto* q = openCache(d, true);
    // The table name is quoted here because INITINSERTSQL has no key argument and evaluates its
    // text: 'ROWS' becomes ROWS.
    call(*q, "INITINSERTSQL", {Variant(std::string("'ROWS'"))});
    q->SetDeleteSql("DELETE FROM ROWS\nWHERE ID= :Old_ID");
    rp::TfrReport back;
    back.LoadFromString(r.SaveToString());
    auto* loaded = dynamic_cast<rc::TfrBDEQueryCache*>(back.FindObject("qCache"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->ModifySql(), q->ModifySql());
    EXPECT_EQ(loaded->InsertSql(), "INSERT INTO ROWS\n(ID\n,KOL\n) VALUES \n(:ID\n,:KOL\n) ");
    EXPECT_EQ(loaded->DeleteSql(), "DELETE FROM ROWS\nWHERE ID= :Old_ID");
    Variant count;
    ASSERT_TRUE(loaded->GetProperty("SQL.Count", count));
    EXPECT_EQ(count.toInt(), 1);

    // A bound parameter's expression is not evaluated by EXECSQL: the value
    // the script gave is used.
    loaded->SetSqlText("update ROWS set KOL = :K where ID = 1");
    loaded->SetParamType(0, rc::ParamType::Integer);
    loaded->SetParamBound(0, true);
    // The report has no object of this name, so the expression could not supply a value. The 99
    // put into the parameters next is the only source for the result.
    loaded->SetParamExpr(0, "NoSuchControl.Text");
    loaded->Query().params().set("K", Variant(std::int64_t{99}));
    call(*loaded, "EXECSQL");
    EXPECT_EQ(local->selectValue("select KOL from ROWS where ID = 1").toInt(), 99);
}

// Changes both parameters in the dialog, then cancels; the query and the designer's Modified flag
// must look as if the dialog had not been opened.
TEST_F(QueryCacheTest, ParameterDialogCancelledLeavesTypesAndBindingsAsTheyWere) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    auto* q = addCache(d, "qCache");
    q->SetSqlText("select Id from Doc where IdDoc = :IdDoc and Kol > :MinKol or IdDoc = :IdDoc");
    // The text has three placeholders but two names, as IdDoc occurs twice: index 0 is IdDoc and
    // index 1 is MinKol.
    ASSERT_EQ(q->ParamCount(), 2);
    q->SetParamType(0, rc::ParamType::Integer);
    q->SetParamBound(0, true);
    q->SetParamExpr(0, "[edtDoc.Text]");
    rp::TfrDesigner designer(r);
    designer.Page = &d;
    std::vector<rp::TfrPropertyInfo> props;
    q->DesignProperties(props);
    auto editor = std::find_if(props.begin(), props.end(), [](const auto& p) { return p.Name == "Params"; });
    ASSERT_NE(editor, props.end());
    ASSERT_TRUE(editor->Editor);
    // The answers are queued before the editor is called, because the form is shown and closed
    // within that call. Zero pending scripts afterwards proves the form did appear.
    app().responder()
        .whenShown("frBDEParamsCacheForm")
        .action([](qx::ui::Form& f) {
            auto& form = static_cast<rc::TfrBDEParamsCacheForm&>(f);
            EXPECT_EQ(f.caption(), "qCache параметры");
            EXPECT_EQ(form.lblName->caption(), "&Имя");
            EXPECT_EQ(form.lblName->focusControl(), form.lstParams);
            // A name used twice is listed once.
            EXPECT_EQ(form.lstParams->items(), (std::vector<std::string>{"IdDoc", "MinKol"}));
            EXPECT_EQ(form.edtValue->text(), "[edtDoc.Text]");
            // The handlers are called by hand after each change of a list or radio index, so the
            // test does not depend on the controls raising those events themselves.
            form.cmbType->setItemIndex(8);  // String
            form.TypeChosen();
            form.rgValue->setItemIndex(1);  // from the master
            form.ValueKindChosen();
            EXPECT_FALSE(form.edtValue->enabled());
            // ShowParam loads the newly selected parameter into the edit controls; the values for
            // MinKol are entered only after it.
            form.lstParams->setItemIndex(1);
            form.ShowParam();
            form.rgValue->setItemIndex(0);
            form.ValueKindChosen();
            form.edtValue->setText("5");
            form.StoreValue();
        })
        .action([](qx::ui::Form& f) { f.setModalResult(qx::ui::mr::Cancel); });
    editor->Editor(designer, *q);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_FALSE(designer.Modified);
    // In the dialog the first parameter became a String taken from the master and the second got
    // the value 5. Cancel drops all of it: the first is again a bound Integer with its expression,
    // the second unbound and of unknown type.
    EXPECT_EQ(q->GetParamType(0), rc::ParamType::Integer);
    EXPECT_TRUE(q->IsParamBound(0));
    EXPECT_EQ(q->GetParamExpr(0), "[edtDoc.Text]");
    EXPECT_FALSE(q->IsParamBound(1));
    EXPECT_EQ(q->GetParamType(1), rc::ParamType::Unknown);
}

} // namespace report_query_cache_test
