/*
 * Runs the report data objects (query, table and lookup combo) against two real databases: a
 * Firebird one opened once for the suite with three Label rows, and a local one built anew for
 * each test with three ROWS rows. Several tests build a report in memory, pass it through
 * SaveToString and LoadFromString into a second report, and then check the loaded objects or
 * prepare that report and compare the printed text. Modal forms are driven by steps queued on
 * app().responder() before the call that opens them. Message boxes go to a handler that stores
 * their text in boxes, so a test can demand a message or the lack of one.
 */
#include "reports/objects/frBDEDataset.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/Module.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "core/script/Registry.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/Params.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/value/Keys.h"
#include "reports/objects/ReportControls.h"
#include "reports/objects/frBDEEditors.h"
#include "script/editor/csSyntaxMemo.h"
#include "reports/objects/frDBLookupControl.h"
#include "script/editor/csSyntaxMemo.h"
#include "support/BuildPaths.h"
#include "support/MainConnectionDatabase.h"
#include "support/TempDir.h"
#include "ui/base/EditCtrl.h"

#include "support/ReportPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rp = qx::report;
using qx::ui::app;

// Named: the test programs of this folder compile in batches.
namespace report_data_objects_test {

namespace rc = qx::reports;

// The ASSERT_ macros need a void function, so a null is reported with the class name through
// EXPECT_NE and is still returned to the caller.
template <class T>
T* addObject(rp::TfrPage& page, const std::string& className, const std::string& name) {
    T* typed = rp::test::AddRegistered<T>(page, className, name);
    EXPECT_NE(typed, nullptr) << className;
    return typed;
}

// The page that carries the controls and data objects. Tests that type into it wait for it as
// frDialogForm; the script and data source tests hide it with Visible = false before they prepare
// the report.
rp::TfrPage& dialogPage(rp::TfrReport& r) {
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    d.Caption = "Параметры";
    d.Width = 300;
    d.Height = 160;
    return d;
}

// A page whose master band walks `dataset` printing `text` on each row.
rp::TfrPage& listPage(rp::TfrReport& r, const std::string& dataset, const std::string& text) {
    rp::TfrPage& p = r.AddPage();
    auto* band = p.Add<rp::TfrBandView>("Rows");
    band->Type = rp::BandType::MasterData;
    band->DataSetName = dataset;
    band->SetBounds(0, 20, 500, 20);
    // The memo has the band's own top and height, 20 and 20, so it lies within the band and prints
    // with each of its rows.
    p.Add<rp::TfrMemoView>("Line")->SetBounds(0, 20, 480, 20);
    p.FindObject("Line")->SetMemoText(text);
    return p;
}

// Gathers the texts in page order and then in object order, so a comparison checks the sequence of
// the rows as well as their values. A name that printed nothing gives an empty vector.
std::vector<std::string> printed(const rp::TfrReport& r, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& page : r.Prepared.Pages)
        for (const auto& o : page.objects)
            if (o.name == name) out.push_back(o.text);
    return out;
}

// GetProperty tells through its bool whether it knows the name. A miss marks the test as failed
// but does not stop it, and the default Variant is returned.
Variant prop(const rp::TfrView& v, std::string_view name) {
    Variant value;
    EXPECT_TRUE(v.GetProperty(name, value)) << name;
    return value;
}

Variant text(const std::string& s) { return Variant(s); }

// The Label rows are shared by the whole suite, so a test must leave them as they were inserted.
// ROWS belongs to one test alone and may be changed freely, as the script and index tests do.
class DataObjectsTest : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        const std::string made = qx::test::enterpriseDatabaseFile();
        // Checked first so that a missing database is reported with its path instead of as an
        // error on opening. FAIL returns at once, so nothing below it runs.
        if (!std::filesystem::is_regular_file(made))
            FAIL() << "the empty enterprise database " << made << " was not made (quaxel_database_template)";
        OpenSuiteDatabase("test.fdb", qx::test::FirebirdDatabase::CopyOf{made});
        // Code A1 is given to ids 1 and 3. A filter by A1 must therefore return two rows that are
        // not neighbours by Id and pass over Кефир between them.
        for (auto [id, code, name] : {std::tuple{1, "A1", "Молоко"}, {2, "B2", "Кефир"}, {3, "A1", "Масло"}})
            ExecStatement(MainConnectionName, "INSERT INTO Label (Id, Code, FullName) VALUES (:Id, :Code, :Name)",
                          {{"Id", Variant(id)}, {"Code", Variant(code)}, {"Name", Variant(name)}});
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        // Service hooks, script classes and window hooks are installed by hand from the module's
        // own lists, and the global script unit is reset last, once the script classes are in
        // place.
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        for (const auto& h : m->WindowHooks) h.Install();
        qx::script::resetGlobalUnit();
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }

    void SetUp() override {
        app().reset();
        local = std::make_unique<qx::db::LocalDatabase>(dir.path());
        RegisterLocalDatabase("DBREP", local.get());
        local->execSql("CREATE TABLE ROWS (ID INTEGER PRIMARY KEY, IDLABEL INTEGER, QTY INTEGER)");
        // Label 1 has two rows (10 and 11), label 2 has one (20) and label 3 has none, so a master
        // and detail link can be checked with two, one and zero detail rows.
        for (auto [id, label, qty] : {std::tuple{1, 1, 10}, {2, 1, 11}, {3, 2, 20}}) {
            qx::db::Params values;
            values.set("I", Variant(id));
            values.set("L", Variant(label));
            values.set("Q", Variant(qty));
            local->execSql("INSERT INTO ROWS (ID, IDLABEL, QTY) VALUES (:I, :L, :Q)", values);
        }
        // The handler answers 1 at once, so a message cannot hold up a test.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    // The message handler captures this fixture and the registry was given a bare pointer to
    // local. Both are withdrawn here, while the members still exist.
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
        RegisterLocalDatabase("DBREP", nullptr);
    }

    // A query object over the goods items, the rows by Id.
    static rc::TfrBDEQuery* goodsQuery(rp::TfrPage& page, const std::string& name = "qGoods") {
        // No DatabaseName is set, and the query still reads Label from the main connection. The
        // order by Id fixes the sequence Молоко, Кефир, Масло that the tests compare with.
        auto* q = addObject<rc::TfrBDEQuery>(page, "TfrBDEQuery", name);
        q->SetSqlText("select Id, Code, FullName from Label order by Id");
        return q;
    }
    // DBREP is the name under which SetUp registers the local database, so the table works on the
    // rows inserted there.
    static rc::TfrBDETable* rowsTable(rp::TfrPage& page, const std::string& name = "tRows") {
        auto* t = addObject<rc::TfrBDETable>(page, "TfrBDETable", name);
        t->SetProperty("DatabaseName", text("DBREP"));
        t->SetProperty("TableName", text("ROWS"));
        return t;
    }

    // Declared before local on purpose to be kept so: members are destroyed in reverse order, and
    // the database object must go before the directory that holds its files.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
    MessageHandler previous;
    // Message texts in the order they came. Each test has its own fixture object, so the list
    // starts empty.
    std::vector<std::string> boxes;
};

// Follows one value from the dialog to the print: the typed A1 becomes edtCode.Text, the bound
// expression hands it to :Code, and the master band prints two of the three goods.
TEST_F(DataObjectsTest, QueryBoundToTheDialogsEditPreparesTheRowsOfThatCode) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* code = addObject<rc::TfrEditControl>(d, "TfrEditControl", "edtCode");
    code->SetBounds(10, 10, 100, 21);
    auto* ok = addObject<rc::TfrButtonControl>(d, "TfrButtonControl", "btnOk");
    ok->SetProperty("ModalResult", Variant(std::int64_t{1}));
    ok->SetBounds(200, 120, 80, 25);
    auto* q = addObject<rc::TfrBDEQuery>(d, "TfrBDEQuery", "qGoods");
    q->SetSqlText("select Id, FullName from Label where Code = :Code order by Id");
    // The parameter list comes from the statement's text, so index 0 exists as soon as the text is
    // set, and the three calls below depend on it.
    ASSERT_EQ(q->ParamCount(), 1);
    q->SetParamType(0, rc::ParamType::String);
    q->SetParamBound(0, true);
    q->SetParamExpr(0, "[edtCode.Text]");
    listPage(r, "qGoods", "[qGoods.FullName]");
    // Through the template, as the report list runs it.
    rp::TfrReport run;
    run.LoadFromString(r.SaveToString());

    // Queued before PrepareReport because that call shows the dialog and returns only after it is
    // closed. No step sets the focus, so the test relies on edtCode being the control that
    // receives the keys.
    app().responder().whenShown("frDialogForm").type("A1").key(qx::ui::vk::Return, qx::ui::shift::Ctrl);
    ASSERT_TRUE(run.PrepareReport());
    // Zero steps left proves that the dialog did appear and took its input; without this a dialog
    // that was never shown could go unnoticed.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(printed(run, "Line"), (std::vector<std::string>{"Молоко", "Масло"}));
    // The run leaves the object as it was designed: closed.
    EXPECT_FALSE(prop(*run.FindObject("qGoods"), "Active").toBool());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DataObjectsTest, DetailTableFollowsItsMasterQueryWhereverItStandsOnThePage) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    // The detail stands before its master: links wait for the whole template.
    auto* t = rowsTable(d);
    // The detail's field stands on the left and the master's on the right: IDLABEL of ROWS must
    // equal ID of the query.
    t->SetProperty("MasterFields", text("IDLABEL=ID"));
    goodsQuery(d);
    t->SetProperty("MasterSource", text("qGoods"));
    ASSERT_EQ(prop(*t, "MasterSource").toString(), "qGoods");
    rp::TfrPage& p = r.AddPage();
    auto* master = p.Add<rp::TfrBandView>("Goods");
    master->Type = rp::BandType::MasterData;
    master->DataSetName = "qGoods";
    master->SetBounds(0, 20, 500, 20);
    auto* detail = p.Add<rp::TfrBandView>("Rows");
    detail->Type = rp::BandType::DetailData;
    // The band names the table with a leading underscore, while the memo below writes tRows
    // without it. Both must lead to the same object.
    detail->DataSetName = "_tRows";
    detail->SetBounds(0, 50, 500, 20);
    p.Add<rp::TfrMemoView>("Name")->SetBounds(0, 20, 300, 20);
    p.FindObject("Name")->SetMemoText("[qGoods.FullName]");
    p.Add<rp::TfrMemoView>("Qty")->SetBounds(20, 50, 300, 20);
    p.FindObject("Qty")->SetMemoText("[tRows.QTY]");

    rp::TfrReport run;
    run.LoadFromString(r.SaveToString());
    auto* table = dynamic_cast<rc::TfrBDETable*>(run.FindObject("tRows"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->MasterSource(), "qGoods");
    ASSERT_TRUE(run.PrepareReport());
    EXPECT_EQ(printed(run, "Name"), (std::vector<std::string>{"Молоко", "Кефир", "Масло"}));
    // Goods 1 gives 10 and 11, goods 2 gives 20 and goods 3 has no rows, so three quantities print
    // under three names.
    EXPECT_EQ(printed(run, "Qty"), (std::vector<std::string>{"10", "11", "20"}));
    // A script moves the master; the detail shows that record's rows alone.
    auto* q = run.FindObject("qGoods");
    std::vector<Variant> none;
    Variant result;
    ASSERT_TRUE(q->CallMethod("OPEN", none, result));
    table->SetActive(true);
    // The master stands on goods 1, which has 2 rows. The first NEXT leads to goods 2 with 1 row
    // and the second to goods 3 with none, and the table is not reopened in between.
    EXPECT_EQ(prop(*table, "RecordCount").toInt(), 2);
    ASSERT_TRUE(q->CallMethod("NEXT", none, result));
    EXPECT_EQ(prop(*table, "RecordCount").toInt(), 1);
    ASSERT_TRUE(q->CallMethod("NEXT", none, result));
    EXPECT_TRUE(prop(*table, "IsEmpty").toBool());
}

TEST_F(DataObjectsTest, ATableKeepsItsSettingsThroughSaveAndLoad) {
    // Created before any table names it, so that IndexName refers to an existing index when the
    // tables are opened.
    local->execSql("CREATE INDEX BYQTY ON ROWS (QTY)");
    // Each case checks two rules. A filter made only of blanks keeps its text but does not switch
    // filtering on, and the table type is read back in capitals, with Access coming back as
    // DEFAULT.
    const struct {
        const char* filter;
        const char* tableType;
        bool filtered;
        const char* typeRead;
    } rows[] = {
        {"QTY > 10", "paradox", true, "PARADOX"},
        {"   ", "DBase", false, "DBASE"},
        {"", "Access", false, "DEFAULT"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tableType);
        rp::TfrReport r;
        rp::TfrPage& d = dialogPage(r);
        goodsQuery(d);
        auto* t = rowsTable(d);
        t->SetProperty("IndexName", text("BYQTY"));
        t->SetProperty("MasterFields", text("IDLABEL=ID"));
        t->SetProperty("MasterSource", text("qGoods"));
        t->SetProperty("Filter", text(row.filter));
        t->SetProperty("TableType", text(row.tableType));
        t->Fields = {{"QTY", qx::db::FieldType::Integer, 0, rc::DataObjectField::Kind::Data, {}, {}, {}, {}}};
        // Saved while open, so the Active check on the loaded table shows that loading opens it
        // again.
        t->SetActive(true);
        rp::TfrReport back;
        back.LoadFromString(r.SaveToString());
        auto* loaded = dynamic_cast<rc::TfrBDETable*>(back.FindObject("tRows"));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(prop(*loaded, "DatabaseName").toString(), "DBREP");
        EXPECT_EQ(prop(*loaded, "TableName").toString(), "ROWS");
        EXPECT_EQ(prop(*loaded, "IndexName").toString(), "BYQTY");
        EXPECT_EQ(prop(*loaded, "MasterFields").toString(), "IDLABEL=ID");
        EXPECT_EQ(prop(*loaded, "MasterSource").toString(), "qGoods");
        EXPECT_EQ(prop(*loaded, "Filter").toString(), row.filter);
        EXPECT_EQ(prop(*loaded, "TableType").toString(), row.typeRead);
        ASSERT_EQ(loaded->Fields.size(), 1u);
        EXPECT_EQ(loaded->Fields[0].Name, "QTY");
        EXPECT_TRUE(prop(*loaded, "Active").toBool());
        ASSERT_NE(loaded->Data(), nullptr);
        EXPECT_EQ(loaded->Data()->filtered(), row.filtered);
    }
    // The inspector offers the databases, the tables, their indexes and the other datasets.
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    goodsQuery(d);
    auto* t = rowsTable(d);
    std::vector<rp::TfrPropertyInfo> props;
    t->DesignProperties(props);
    // Takes the first half of each choice pair of the named property. A name that is not among the
    // properties gives an empty list, which the checks below would catch.
    const auto choices = [&props](const std::string& name) {
        std::vector<std::string> out;
        for (const auto& p : props)
            if (p.Name == name)
                for (const auto& c : p.Choices) out.push_back(c.first);
        return out;
    };
    const auto has = [](const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    EXPECT_TRUE(has(choices("DatabaseName"), std::string(MainConnectionName)));
    EXPECT_TRUE(has(choices("DatabaseName"), "DBREP"));
    EXPECT_TRUE(has(choices("TableName"), "ROWS"));
    EXPECT_TRUE(has(choices("IndexName"), "BYQTY"));
    // Compared as a whole list rather than searched: tRows must not be offered as its own master.
    EXPECT_EQ(choices("MasterSource"), std::vector<std::string>{"qGoods"});
}

TEST_F(DataObjectsTest, CalculatedAndLookupFieldsSurviveSaveAndLoad) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* t = rowsTable(d);
    // The last four strings matter only to a lookup field: the row's own key, the dataset to
    // search, the key there and the field to return. GOODS takes IDLABEL, finds it as ID in qGoods
    // and gives FULLNAME.
    t->Fields = {{"QTY", qx::db::FieldType::Integer, 0, rc::DataObjectField::Kind::Data, {}, {}, {}, {}},
                 {"NOTE", qx::db::FieldType::String, 20, rc::DataObjectField::Kind::Calculated, {}, {}, {}, {}},
                 {"GOODS", qx::db::FieldType::String, 200, rc::DataObjectField::Kind::Lookup, "IDLABEL", "qGoods", "ID",
                  "FULLNAME"}};
    t->SetActive(true);
    goodsQuery(d)->SetActive(true);
    rp::TfrReport back;
    back.LoadFromString(r.SaveToString());
    auto* loaded = dynamic_cast<rc::TfrBDETable*>(back.FindObject("tRows"));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->Fields.size(), 3u);
    EXPECT_EQ(loaded->Fields[1].Name, "NOTE");
    EXPECT_EQ(loaded->Fields[1].FieldKind, rc::DataObjectField::Kind::Calculated);
    EXPECT_EQ(loaded->Fields[2].FieldKind, rc::DataObjectField::Kind::Lookup);
    EXPECT_EQ(loaded->Fields[2].LookupDataSet, "qGoods");
    EXPECT_EQ(loaded->Fields[2].LookupResultField, "FULLNAME");
    // Both were open when saved; the lookup dataset stood after the table.
    ASSERT_TRUE(loaded->Active());
    // The field must exist in the open dataset with its kind, not just in the stored description
    // checked above.
    ASSERT_NE(loaded->Data()->findField("NOTE"), nullptr);
    EXPECT_EQ(loaded->Data()->findField("NOTE")->kind(), qx::db::FieldKind::Calculated);
    std::vector<Variant> args{text("GOODS")};
    Variant value;
    ASSERT_TRUE(loaded->CallMethod("FIELDS.GET", args, value));
    // The table stands on its first row, where IDLABEL is 1, so the lookup returns the name of the
    // goods with Id 1.
    EXPECT_EQ(value.toString(), "Молоко");
}

TEST_F(DataObjectsTest, ReportScriptReadsAndWritesFieldsByName) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    d.Visible = false;
    rowsTable(d);
    goodsQuery(d);
    // Edit has to come before the assignment and Post after it, or the value would not be stored.
    // The script runs although the page is hidden, and before the next page prints, so the memo
    // sees 77 and not the inserted 10.
    d.Script = {"qGoods.Open;", "tRows.Open;", "tRows.Edit;", "tRows.Fields['QTY'] := 77;", "tRows.Post;"};
    rp::TfrPage& p = r.AddPage();
    auto* title = p.Add<rp::TfrBandView>("Title");
    title->Type = rp::BandType::ReportTitle;
    title->SetBounds(0, 0, 500, 20);
    auto* memo = p.Add<rp::TfrMemoView>("GoodsLine");
    memo->SetBounds(0, 0, 300, 20);
    // Neither dataset is moved, so both fields come from the first record. QTY is an integer and
    // needs IntToStr before it can be joined to the name.
    memo->Script = {"GoodsLine.Memo := qGoods.Fields['FULLNAME'] + ' ' + IntToStr(tRows.Fields['QTY']);"};
    ASSERT_TRUE(r.PrepareReport());
    EXPECT_EQ(printed(r, "GoodsLine"), (std::vector<std::string>{"Молоко 77"}));
    // Read from the database itself, past the table object, to show that Post stored the value.
    EXPECT_EQ(local->selectValue("select QTY from ROWS where ID = 1").toInt(), 77);
    // A field the query lacks is said in a box, with the statement.
    rc::TfrBDEQuery& q = *dynamic_cast<rc::TfrBDEQuery*>(r.FindObject("qGoods"));
    // Opened again here because a run leaves the object closed, as it was designed.
    q.SetActive(true);
    std::vector<Variant> args{text("PRICE")};
    Variant value;
    // A missing field does not make the call fail: CallMethod still returns true, the value stays
    // unassigned and one message is shown.
    ASSERT_TRUE(q.CallMethod("FIELDS.GET", args, value));
    EXPECT_TRUE(value.isUnassigned());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Поле <qGoods.PRICE> не найдено.\rЗапрос: \rselect Id, Code, FullName from Label order by Id");
}

TEST_F(DataObjectsTest, BoundParametersTakeNeutralValuesInTheDesigner) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* q = addObject<rc::TfrBDEQuery>(d, "TfrBDEQuery", "qParams");
    q->SetSqlText("select Id from Label where DateSeb > :D or DateSeb = :DT or Code = :S or Id = :I or Id = :T");
    struct Case {
        const char* name;
        rc::ParamType type;
        const char* expected;
    };
    const std::vector<Case> cases = {{"D", rc::ParamType::Date, "01.01.2000"},
                                     {"DT", rc::ParamType::DateTime, "01.01.2000"},
                                     {"S", rc::ParamType::String, "0"},
                                     {"I", rc::ParamType::Integer, "0"}};
    for (int i = 0; i < 4; ++i) {
        q->SetParamType(i, cases[static_cast<size_t>(i)].type);
        q->SetParamBound(i, true);
        // No control has this name, so the expected values can come only from the parameter's type
        // and not from the expression.
        q->SetParamExpr(i, "[NoSuchControl.Text]");
    }
    // Left to the master: not assigned here.
    ASSERT_FALSE(q->IsParamBound(4));
    // No report is being prepared at this point, so opening the query gives the bound parameters
    // the neutral value of their type: 01.01.2000 for the two date types and 0 for String and
    // Integer.
    q->SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qx::db::Param* p = q->Query().paramByName(c.name);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->value.toString(), c.expected);
    }
    // No parameter above has the Time type, so its neutral value is asked for directly.
    EXPECT_EQ(rc::NeutralParamValue(rc::ParamType::Time).toString(), "00:00:00");
    // Unbinding drops the expression.
    q->SetParamBound(0, false);
    EXPECT_EQ(q->GetParamExpr(0), "");
}

TEST_F(DataObjectsTest, AddIndexWithoutAPrimaryIndexIsRefused) {
    // Unlike ROWS, this table has no primary key, which is the state in which a secondary index
    // must be refused.
    local->execSql("CREATE TABLE PLAIN (CODE VARCHAR(10), QTY INTEGER)");
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* plain = addObject<rc::TfrBDETable>(d, "TfrBDETable", "tPlain");
    plain->SetProperty("DatabaseName", text("DBREP"));
    plain->SetProperty("TableName", text("PLAIN"));
    // The engine passes the arguments as expressions.
    std::vector<Variant> args{text("'ByQty'"), text("'QTY'"), text("''")};
    Variant result;
    // The returned bool says that the method was accepted; whether the index was made is in
    // result. Here the first is true and the second false.
    ASSERT_TRUE(plain->CallMethod("ADDINDEX", args, result));
    EXPECT_FALSE(result.toBool());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Первым, должен быть создан первичный ключ (Option=[ixPrimary])"}));
    // A refused index must not become the table's current one.
    EXPECT_EQ(plain->IndexName(), "");
    // The primary index first, then a second one on the same table.
    for (const auto& [index, fields, options] :
         {std::tuple{"'ByCode'", "'CODE'", "'[IXPRIMARY]'"}, {"'ByQty'", "'QTY'", "''"}}) {
        // The order of the two passes matters: ByQty, refused above, succeeds now because ByCode
        // has just become the primary index. Options are taken in brackets here and without them
        // further below.
        std::vector<Variant> a{text(index), text(fields), text(options)};
        ASSERT_TRUE(plain->CallMethod("ADDINDEX", a, result));
        EXPECT_TRUE(result.toBool()) << index;
    }
    // A successful call makes the new index the current one, so the last of the two remains.
    EXPECT_EQ(plain->IndexName(), "ByQty");
    // Still the one message from the refusal: successful calls show none.
    EXPECT_EQ(boxes.size(), 1u);
    // A table with its primary key takes the index and sorts by it.
    auto* rows = rowsTable(d);
    std::vector<Variant> byQty{text("'ByQty'"), text("'QTY'"), text("'IXDESCENDING'")};
    ASSERT_TRUE(rows->CallMethod("ADDINDEX", byQty, result));
    EXPECT_TRUE(result.toBool());
    EXPECT_EQ(prop(*rows, "IndexName").toString(), "ByQty");
    const std::vector<std::string> indexes = rows->IndexNames();
    EXPECT_NE(std::find(indexes.begin(), indexes.end(), "ByQty"), indexes.end());
    rows->SetActive(true);
    // FIELDS.GET takes the bare field name, unlike ADDINDEX, whose arguments are quoted
    // expressions.
    std::vector<Variant> qty{text("QTY")};
    ASSERT_TRUE(rows->CallMethod("FIELDS.GET", qty, result));
    // Descending by QTY puts 20 before 11 and 10, so the first row alone proves that the index
    // sorts the table.
    EXPECT_EQ(result.toInt(), 20);
}

TEST_F(DataObjectsTest, DataSourceNamingAMemoLeavesTheLinkEmptyAndTheReportRuns) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    d.Visible = false;
    auto* q = goodsQuery(d);
    // Line is the memo that listPage adds afterwards, so the name belongs to an object of the
    // report, but not to a dataset.
    q->SetProperty("DataSource", text("Line"));
    listPage(r, "qGoods", "[qGoods.FullName]");
    std::string saved = r.SaveToString();
    // The name stays in the template though it finds no dataset.
    ASSERT_NE(saved.find("dataSource=\"Line\""), std::string::npos) << saved;
    // A stored parameter the text does not have is passed over.
    const std::string marker = "<SQL>";
    // The query's statement has no parameters, so the stored Gone matches nothing and ParamCount
    // must stay 0 after loading.
    saved.insert(saved.find(marker), "<Params><Param name=\"Gone\" type=\"Integer\" bound=\"true\" expression=\"1\"/></Params>");
    rp::TfrReport run;
    run.LoadFromString(saved);
    auto* loaded = dynamic_cast<rc::TfrBDEQuery*>(run.FindObject("qGoods"));
    ASSERT_TRUE(loaded);
    // DataSourceName gives the resolved link, which is empty here although the saved text does
    // hold the name.
    EXPECT_EQ(loaded->DataSourceName(), "");
    EXPECT_EQ(loaded->ParamCount(), 0);
    ASSERT_TRUE(run.PrepareReport());
    // The unresolved link does not narrow the query: all three goods are printed.
    EXPECT_EQ(printed(run, "Line").size(), 3u);
}

TEST_F(DataObjectsTest, LookupComboPlacedBeforeItsDatasetBindsAndGivesTheChosenKey) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* combo = addObject<rc::TfrDBLookupControl>(d, "TfrDBLookupControl", "cbGoods");
    combo->SetBounds(10, 10, 145, 21);
    auto* ok = addObject<rc::TfrButtonControl>(d, "TfrButtonControl", "btnOk");
    ok->SetProperty("ModalResult", Variant(std::int64_t{1}));
    ok->SetBounds(200, 120, 80, 25);
    goodsQuery(d)->SetActive(true);
    combo->SetProperty("ListSource", text("qGoods"));
    combo->SetProperty("KeyField", text("ID"));
    combo->SetProperty("ListField", text("FULLNAME"));
    // Borrows the list page for a single line: with no dataset and the band turned into a report
    // title below, the memo prints once.
    listPage(r, "", "Выбран [cbGoods.Text]");
    r.FindObject("Rows")->SetProperty("DataSet", text(""));
    static_cast<rp::TfrBandView*>(r.FindObject("Rows"))->Type = rp::BandType::ReportTitle;

    rp::TfrReport run;
    run.LoadFromString(r.SaveToString());
    auto* loaded = dynamic_cast<rc::TfrDBLookupControl*>(run.FindObject("cbGoods"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->ListSource(), "qGoods");
    // Checked before the run: qGoods was saved open, so the combo has its items right after
    // loading, in the query's Id order.
    EXPECT_EQ(loaded->combo().items(), (std::vector<std::string>{"Молоко", "Кефир", "Масло"}));
    // Typing a letter chooses the item that starts with it.
    app().responder()
        .whenShown("frDialogForm")
        .action([&](qx::ui::Form& f) { EXPECT_EQ(f.activeControl(), &loaded->combo()); })
        .type("К")
        .key(qx::ui::vk::Return, qx::ui::shift::Ctrl);
    ASSERT_TRUE(run.PrepareReport());
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // The letter К picks Кефир, whose ID is 2. In an expression the combo's Text gives the key and
    // not the name shown in the list.
    EXPECT_EQ(printed(run, "Line"), (std::vector<std::string>{"Выбран 2"}));

    // A list source that names no dataset offers no fields and shows nothing.
    combo->SetProperty("ListSource", text("Line"));
    // This combo is the one in the designed report r, not the loaded copy, and Line is a memo
    // there.
    EXPECT_EQ(combo->ListSource(), "");
    EXPECT_TRUE(combo->ListFieldNames().empty());
    EXPECT_TRUE(combo->combo().items().empty());
}

TEST_F(DataObjectsTest, ParameterEditorBindsAnExpressionAndCancelPutsEverythingBack) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* q = addObject<rc::TfrBDEQuery>(d, "TfrBDEQuery", "qGoods");
    q->SetSqlText("select Id from Label where Code = :Code and Id > :MinId");
    rp::TfrDesigner designer(r);
    designer.Page = &d;
    std::vector<rp::TfrPropertyInfo> props;
    q->DesignProperties(props);
    // The Params property carries its editor as a callback, which the test calls directly. The
    // iterator points into props, so the vector must stay unchanged until the second call below.
    auto editor = std::find_if(props.begin(), props.end(), [](const auto& p) { return p.Name == "Params"; });
    ASSERT_NE(editor, props.end());
    ASSERT_TRUE(editor->Editor);
    app().responder()
        .whenShown("frBDEParamsForm")
        .action([](qx::ui::Form& f) {
            auto& form = static_cast<rc::TfrBDEParamsForm&>(f);
            EXPECT_EQ(f.caption(), "qGoods параметры");
            EXPECT_EQ(form.lstParams->items(), (std::vector<std::string>{"Code", "MinId"}));
            form.cmbType->setItemIndex(8);  // String
            // The test calls the form's handlers itself after each setItemIndex, so that the form
            // acts on the new choice before the next step.
            form.TypeChosen();
            // Item 0 is the choice that binds the parameter to an expression, and it is what makes
            // edtValue available.
            form.rgValue->setItemIndex(0);
            form.ValueKindChosen();
            EXPECT_TRUE(form.edtValue->enabled());
            form.edtValue->setText("[edtCode.Text]");
            form.StoreValue();
        })
        .action([](qx::ui::Form& f) { f.setModalResult(qx::ui::mr::Ok); });
    // The call is modal and returns once the second queued step has set the modal result, so the
    // checks below see the query after OK.
    editor->Editor(designer, *q);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_TRUE(designer.Modified);
    EXPECT_TRUE(q->IsParamBound(0));
    EXPECT_EQ(q->GetParamExpr(0), "[edtCode.Text]");
    EXPECT_EQ(q->GetParamType(0), rc::ParamType::String);
    // MinId was listed in the form but not touched, so OK must leave it unbound.
    EXPECT_FALSE(q->IsParamBound(1));

    app().responder()
        .whenShown("frBDEParamsForm")
        .action([](qx::ui::Form& f) {
            auto& form = static_cast<rc::TfrBDEParamsForm&>(f);
            EXPECT_EQ(form.edtValue->text(), "[edtCode.Text]");
            // Moves the choice away from the expression so that Cancel has a change to undo.
            form.rgValue->setItemIndex(1);
            form.ValueKindChosen();
        })
        .action([](qx::ui::Form& f) { f.setModalResult(qx::ui::mr::Cancel); });
    editor->Editor(designer, *q);
    EXPECT_TRUE(q->IsParamBound(0));
    EXPECT_EQ(q->GetParamExpr(0), "[edtCode.Text]");
}

TEST_F(DataObjectsTest, SqlEditorChecksTheStatementAndReplacesTheText) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    auto* q = goodsQuery(d);
    std::string error;
    // The statement is passed in separately, and the query object supplies the connection. Code
    // has no value at this point, and the statement still passes.
    EXPECT_TRUE(rc::CheckQuerySql(*q, "select Id from Label where Code = :Code", error)) << error;
    EXPECT_FALSE(rc::CheckQuerySql(*q, "select NoSuchColumn from Label", error));
    EXPECT_FALSE(error.empty());
    auto* localQuery = addObject<rc::TfrBDEQuery>(d, "TfrBDEQuery", "qRows");
    // Directs the check to the local database, where ROWS was created, so the same function is
    // tried on both kinds of connection.
    localQuery->SetProperty("DatabaseName", text("DBREP"));
    EXPECT_TRUE(rc::CheckQuerySql(*localQuery, "select QTY from ROWS where ID = :Id", error)) << error;
    EXPECT_FALSE(rc::CheckQuerySql(*localQuery, "select QTY from NOSUCHTABLE", error));

    rp::TfrDesigner designer(r);
    designer.Page = &d;
    app().responder()
        .whenShown("frDBSQLEditorForm")
        .action([](qx::ui::Form& f) {
            auto& form = static_cast<rc::TfrDBSQLEditorForm&>(f);
            // The editor opens with the query's own text, which also shows that the checks above
            // did not replace it.
            EXPECT_EQ(form.Sql(), "select Id, Code, FullName from Label order by Id");
            EXPECT_EQ(form.memSql->SyntaxType(), qx::ui::stSQL);
            form.memSql->setText("select Id, FullName from Label where Code = :Code");
            // The check runs on the edited text while the form is still open, and its verdict
            // arrives in boxes.
            form.btnCheck->click();
        })
        .action([](qx::ui::Form& f) { f.setModalResult(qx::ui::mr::Ok); });
    rc::EditQuerySql(designer, *q);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // Exactly one message, the one from the check button; closing with OK adds none.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Запрос составлен правильно"}));
    EXPECT_EQ(q->SqlText(), "select Id, FullName from Label where Code = :Code");
    // The old statement had no parameters and the new one has Code, so replacing the text must
    // rebuild the list too.
    EXPECT_EQ(q->ParamCount(), 1);
    EXPECT_TRUE(designer.Modified);
}

} // namespace report_data_objects_test
