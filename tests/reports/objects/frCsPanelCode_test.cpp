/*
 * Checks the report objects that let a user pick a record by its code: over a table of the main
 * database, over a table object in the same report, and with several codes at once. Tests set
 * properties by name, save and reload the report, and then read back the Id the panel finds for a
 * code. Where a script or dialog is involved, a title page prints the resulting properties, and
 * the printed text is what gets compared. Goods come from Label, filled once for the suite; units
 * come from a local database made anew for each test and registered as DBPANEL.
 */
#include "reports/objects/frCsPanelCode.h"

#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/script/Registry.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/Params.h"
#include "platform/ui/Application.h"
#include "platform/value/Keys.h"
#include "reports/objects/ReportControls.h"
#include "reports/objects/frBDEDataset.h"
#include "support/BuildPaths.h"
#include "support/MainConnectionDatabase.h"
#include "support/TempDir.h"
#include "ui/grids/PanelCode.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"

#include "support/ReportPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Named: the test programs of this folder compile in batches.
namespace report_code_panels_test {

namespace rp = qx::report;
namespace rc = qx::reports;
using qx::ui::app;

// T must be the class registered under className. The page owns the object; a null result is
// reported with the class name and handed on to the caller.
template <class T>
T* addPanelObject(rp::TfrPage& page, const std::string& className, const std::string& name) {
    T* typed = rp::test::AddRegistered<T>(page, className, name);
    EXPECT_NE(typed, nullptr) << className;
    return typed;
}

// A property the object does not know fails the expectation. One that is known but unset passes
// and returns its empty value, a difference some tests rely on.
Variant get(const rp::TfrView& v, std::string_view name) {
    Variant value;
    EXPECT_TRUE(v.GetProperty(name, value)) << name;
    return value;
}

Variant txt(const std::string& s) { return Variant(s); }

// The table-name property of the code panel, with its Cyrillic letter.
const std::string kTableNameCyr = "Tabl\xD0\xB5Name";

// Gives one entry per printed copy of the object, in page order. A comparison with a one-element
// vector therefore also proves that it was printed once.
std::vector<std::string> printedLines(const rp::TfrReport& r, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& page : r.Prepared.Pages)
        for (const auto& o : page.objects)
            if (o.name == name) out.push_back(o.text);
    return out;
}

// A report page whose title prints `text`.
void titlePage(rp::TfrReport& r, const std::string& text) {
    // Expressions in square brackets are evaluated when the title is printed, after the dialog
    // page and its scripts. That makes this page the window through which tests see what scripts
    // left behind.
    rp::TfrPage& p = r.AddPage();
    auto* band = p.Add<rp::TfrBandView>("Title");
    band->Type = rp::BandType::ReportTitle;
    band->SetBounds(0, 0, 500, 20);
    p.Add<rp::TfrMemoView>("Line")->SetBounds(0, 0, 480, 20);
    p.FindObject("Line")->SetMemoText(text);
}

class CodePanelsTest : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        // Checked before the database is opened, so a missing file ends the set-up with a message
        // that names it.
        const std::string made = qx::test::enterpriseDatabaseFile();
        if (!std::filesystem::is_regular_file(made))
            FAIL() << "the empty enterprise database " << made << " was not made (quaxel_database_template)";
        OpenSuiteDatabase("panels.fdb", qx::test::FirebirdDatabase::CopyOf{made});
        // These four goods are what the tests look up: B2 is Id 2, C3 is Id 3, D7 is Id 7. The gap
        // before 7 keeps an Id from being mistaken for a row's position. The rows are inserted
        // once, so a test that changed Label would affect those after it.
        for (auto [id, code, name] :
             {std::tuple{1, "A1", "Молоко"}, {2, "B2", "Кефир"}, {3, "C3", "Масло"}, {7, "D7", "Сыр"}})
            ExecStatement(MainConnectionName, "INSERT INTO Label (Id, Code, FullName) VALUES (:Id, :Code, :Name)",
                          {{"Id", Variant(id)}, {"Code", Variant(code)}, {"Name", Variant(name)}});
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        // Window hooks are installed as well, since these tests show dialogs and read the panels'
        // controls.
        for (const auto& h : m->WindowHooks) h.Install();
        qx::script::resetGlobalUnit();
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }

    void SetUp() override {
        app().reset();
        local = std::make_unique<qx::db::LocalDatabase>(dir.path());
        RegisterLocalDatabase("DBPANEL", local.get());
        local->execSql("CREATE TABLE UNITS (ID INTEGER PRIMARY KEY, CODE VARCHAR(10), NAME VARCHAR(40))");
        local->execSql("INSERT INTO UNITS (ID, CODE, NAME) VALUES (1, 'K1', 'штука')");
        local->execSql("INSERT INTO UNITS (ID, CODE, NAME) VALUES (2, 'K2', 'килограмм')");
        // Message texts are collected and answered with 1. The handler refers to this fixture, so
        // TearDown has to restore the previous one.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
        // Clears the registered pointer while the database it refers to still exists; the member
        // is freed only after TearDown.
        RegisterLocalDatabase("DBPANEL", nullptr);
    }

    // A code panel over the goods items.
    static rc::TfrCsPanelCode* goodsPanel(rp::TfrPage& page, const std::string& name = "PanelCode1") {
        // Sets the code and name fields but no table. Tests bind the table themselves, and until
        // then the panel's Id reads 0.
        auto* p = addPanelObject<rc::TfrCsPanelCode>(page, "TfrCsPanelCode", name);
        p->SetProperty("FieldCode", txt("Code"));
        p->SetProperty("FieldName", txt("FullName"));
        return p;
    }

    qx::test::TempDir dir;
    // Destroyed before dir, which is declared above it, so the database goes before its directory
    // object.
    std::unique_ptr<qx::db::LocalDatabase> local;
    MessageHandler previous;
    std::vector<std::string> boxes;
};

// Sets the panel's properties, then compares the original and the reloaded panel with one list. A
// last part reads the same text as an object of an older version.
TEST_F(CodePanelsTest, CodePanelFieldsSurviveTheTemplateAndTheCodeIsLookedUpAgain) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    auto* p = goodsPanel(d);
    // The size and the empty script frame are what a new panel has before anything is set.
    EXPECT_EQ(p->dx, 185);
    EXPECT_EQ(p->dy, 25);
    EXPECT_EQ(p->EnterScript, (std::vector<std::string>{"begin", "", "end"}));
    p->SetProperty("CodeLength", Variant(std::int64_t{4}));
    p->SetProperty("DefaultOrder", txt("Code"));
    p->SetProperty("FieldId", txt("Id"));
    p->SetProperty("FilterText", txt("Id < 100"));
    p->SetProperty(kTableNameCyr, txt("Label"));
    p->SetProperty("CodeText", txt("B2"));
    p->SetProperty("Caption", txt("Товар"));
    p->SetProperty("isSimpleCode", Variant(true));
    p->EnterScript = {"begin", "  edtOut.Text := 'вход';", "end"};
    p->ExitScript = {"begin", "  edtOut.Text := 'выход';", "end"};
    // Setting CodeText looked the code up: B2 in Label is Id 2. The table, the fields and the
    // filter were set before it, so the search already had them.
    ASSERT_EQ(get(*p, "Id").toInt(), 2);
    const std::string saved = r.SaveToString();

    rp::TfrReport back;
    back.LoadFromString(saved);
    auto* loaded = dynamic_cast<rc::TfrCsPanelCode*>(back.FindObject("PanelCode1"));
    ASSERT_TRUE(loaded);
    // Not every value comes back as it was typed. The code and name fields are turned to upper
    // case, while FieldId and DefaultOrder keep their spelling. DataBaseName was not set at all
    // and reads as the main connection.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CodeLength", "4"},        {"CodeText", "B2"},          {"DataBaseName", MainConnectionName},
        {"DefaultOrder", "Code"},   {"FieldCode", "CODE"},       {"FieldId", "Id"},
        {"FieldName", "FULLNAME"},  {"FilterText", "Id < 100"},  {kTableNameCyr, "Label"},
        {"Id", "2"},                {"Caption", "Товар"}};
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(get(*loaded, name).toString(), value) << name;
        EXPECT_EQ(get(*p, name).toString(), value) << name;
    }
    EXPECT_TRUE(get(*loaded, "isSimpleCode").toBool());
    EXPECT_EQ(loaded->EnterScript, p->EnterScript);
    EXPECT_EQ(loaded->ExitScript, p->ExitScript);
    // The name is not among the properties set above. Finding it in the loaded panel shows that
    // the record was looked up again.
    EXPECT_EQ(loaded->Panel().EditNameText(), "Кефир");

    // An object written before the caption and the simple-code flag existed.
    std::string old = saved;
    const std::string version = "version=\"2\"";
    ASSERT_NE(old.find(version), std::string::npos);
    // Only the version number changes; the caption and the flag are still in the text. At version
    // 0 they must come back as empty and false, while the code is still read and found, giving Id
    // 2.
    old.replace(old.find(version), version.size(), "version=\"0\"");
    rp::TfrReport older;
    older.LoadFromString(old);
    EXPECT_EQ(get(*older.FindObject("PanelCode1"), "Caption").toString(), "");
    EXPECT_FALSE(get(*older.FindObject("PanelCode1"), "isSimpleCode").toBool());
    EXPECT_EQ(get(*older.FindObject("PanelCode1"), "Id").toInt(), 2);
}

// The property's real name contains a Cyrillic letter that looks like the Latin one. A script
// using it binds the table; one using the plain Latin spelling is accepted but has no effect.
TEST_F(CodePanelsTest, ScriptsBindTheTableUnderItsCyrillicNameOnly) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    d.Visible = false;
    goodsPanel(d, "pcCyr");
    goodsPanel(d, "pcLat");
    // Without a table the Id reads 0 and writing it does nothing.
    EXPECT_EQ(get(*r.FindObject("pcCyr"), "Id").toInt(), 0);
    r.FindObject("pcCyr")->SetProperty("Id", Variant(std::int64_t{2}));
    EXPECT_EQ(get(*r.FindObject("pcCyr"), "Id").toInt(), 0);
    // The name with the Latin "e" sets no table: the panel finds no record.
    d.Script = {"pcCyr." + kTableNameCyr + " := 'Label';", "pcCyr.CodeText := 'C3';",
                "pcLat.TableName := 'Label';", "pcLat.Id := 7;"};
    titlePage(r, "[pcCyr.Id] [pcLat.Id]");
    ASSERT_TRUE(r.PrepareReport());
    // pcCyr found C3, so its Id is 3. pcLat has no table, and the 7 written to its Id was ignored,
    // leaving 0.
    EXPECT_EQ(printedLines(r, "Line"), (std::vector<std::string>{"3 0"}));
    EXPECT_TRUE(boxes.empty());
    // The Latin spelling fails from code just as it does from a script. Reading it succeeds but
    // gives an empty text.
    r.FindObject("pcLat")->SetProperty("TableName", txt("Label"));
    EXPECT_EQ(get(*r.FindObject("pcLat"), kTableNameCyr).toString(), "");
    EXPECT_EQ(get(*r.FindObject("pcLat"), "TableName").toString(), "");
}

// The exit script adds the Id and a semicolon to edtOut on every run, so the printed text counts
// the runs. Starting from a dash, -2;2; means two runs, both with the record already found: one
// when the code was chosen, one when the panel was left.
TEST_F(CodePanelsTest, ChoosingACodeByHandRunsTheExitScriptAtOnceAndOnLeaving) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    d.Width = 300;
    d.Height = 160;
    auto* p = goodsPanel(d);
    p->SetProperty(kTableNameCyr, txt("Label"));
    p->SetBounds(10, 10, 185, 25);
    p->ExitScript = {"begin", "  edtOut.Text := edtOut.Text + IntToStr(PanelCode1.Id) + ';';", "end"};
    auto* out = addPanelObject<rc::TfrEditControl>(d, "TfrEditControl", "edtOut");
    out->SetBounds(10, 50, 150, 21);
    out->SetProperty("Text", txt("-"));
    auto* ok = addPanelObject<rc::TfrButtonControl>(d, "TfrButtonControl", "btnOk");
    ok->SetProperty("ModalResult", Variant(std::int64_t{1}));
    ok->SetBounds(200, 120, 80, 25);
    titlePage(r, "[edtOut.Text]");
    rp::TfrReport run;
    run.LoadFromString(r.SaveToString());
    // Taken from the loaded report, because the dialog shows that report's controls and not those
    // of the panel built above.
    auto* panel = dynamic_cast<rc::TfrCsPanelCode*>(run.FindObject("PanelCode1"));
    ASSERT_TRUE(panel);
    // The input is queued before PrepareReport, which shows the dialog and returns only once it is
    // closed. The first action expects the focus in the code field, as the typed B2 goes wherever
    // the focus is.
    app().responder()
        .whenShown("frDialogForm")
        .action([&](qx::ui::Form& f) { EXPECT_EQ(f.activeControl(), panel->Panel().CodeEdit()); })
        .type("B2")
        .key(qx::ui::vk::Tab)
        .key(qx::ui::vk::Return, qx::ui::shift::Ctrl);
    ASSERT_TRUE(run.PrepareReport());
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(printedLines(run, "Line"), (std::vector<std::string>{"-2;2;"}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// This panel holds a list of Ids instead of one. Unlike the single-code panel, it takes its table
// under the Latin spelling TableName.
TEST_F(CodePanelsTest, SeveralCodesPanelReadsTheChosenIdsAsACommaList) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    auto* p = addPanelObject<rc::TfrCsPanelFewCode>(d, "TfrCsPanelFewCode", "PanelFewCode1");
    p->SetProperty("TableName", txt("Label"));
    p->SetProperty("FieldCode", txt("Code"));
    p->SetProperty("FieldName", txt("FullName"));
    p->SetProperty("ListId", txt("3,7"));
    // The list is stored with a comma at both ends, so every Id, the first and last included,
    // stands between two commas.
    EXPECT_EQ(get(*p, "ListId").toString(), ",3,7,");
    // The mark field changes, the key field stays.
    p->SetProperty("FieldIns", txt("IdMark"));
    EXPECT_EQ(get(*p, "FieldIns").toString(), "IdMark");
    // FieldId was not set here: Id is its default, and changing the mark field must not move it.
    EXPECT_EQ(get(*p, "FieldId").toString(), "Id");
    // The choice is not kept in the template.
    rp::TfrReport back;
    back.LoadFromString(r.SaveToString());
    const rp::TfrView* loaded = back.FindObject("PanelFewCode1");
    ASSERT_TRUE(loaded);
    // The chosen Ids belong to one run, so the loaded panel starts with an empty list, while the
    // table and the mark field are kept.
    EXPECT_EQ(get(*loaded, "ListId").toString(), "");
    EXPECT_EQ(get(*loaded, "TableName").toString(), "Label");
    EXPECT_EQ(get(*loaded, "FieldIns").toString(), "IdMark");
}

// The panel reads its records through a table object on the same page, found by name. Id tells
// three cases apart: 0 for no code, -1 for a code that is not in the table, and otherwise the
// record's own Id.
TEST_F(CodePanelsTest, PanelOverATableObjectGivesZeroForABlankCodeAndMinusOneForAnUnknownOne) {
    rp::TfrReport r;
    rp::TfrPage& d = r.AddPage();
    d.Type = rp::PageType::Dialog;
    // The panel stands before its table: the link waits for the whole template.
    auto* p = addPanelObject<rc::TfrPanelCode>(d, "TfrPanelCode", "PanelCode1");
    EXPECT_EQ(get(*p, "CodeLength").toInt(), 5);
    auto* t = addPanelObject<rc::TfrBDETable>(d, "TfrBDETable", "tUnits");
    t->SetProperty("DatabaseName", txt("DBPANEL"));
    t->SetProperty("TableName", txt("UNITS"));
    p->SetProperty("Table", txt("tUnits"));
    p->SetProperty("FieldCode", txt("CODE"));
    p->SetProperty("FieldName", txt("NAME"));
    EXPECT_EQ(get(*p, "Table").toString(), "tUnits");
    rp::TfrReport back;
    back.LoadFromString(r.SaveToString());
    auto* loaded = dynamic_cast<rc::TfrPanelCode*>(back.FindObject("PanelCode1"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(get(*loaded, "Table").toString(), "tUnits");
    struct Case {
        const char* code;
        int id;
    };
    // K1 comes last on purpose for the check below: the name field must then show its unit, with
    // nothing left from the unknown ZZ before it.
    for (const Case& c : std::vector<Case>{{"", 0}, {"K2", 2}, {"ZZ", -1}, {"K1", 1}}) {
        SCOPED_TRACE(c.code);
        loaded->SetProperty("CodeText", txt(c.code));
        EXPECT_EQ(get(*loaded, "Id").toInt(), c.id);
    }
    EXPECT_EQ(loaded->Panel().NameEdit()->text(), "штука");
    // A name that finds no table object leaves the panel without a table.
    loaded->SetProperty("Table", txt("PanelCode1"));
    EXPECT_EQ(get(*loaded, "Table").toString(), "");
    EXPECT_EQ(get(*loaded, "Id").toInt(), 0);

    // The grouped panel keeps its group in the template.
    auto* p2 = addPanelObject<rc::TfrPanelCode2>(d, "TfrPanelCode2", "PanelCode2");
    p2->SetProperty("FieldCode1", txt("CODE"));
    p2->SetProperty("Code1", txt("K1"));
    rp::TfrReport again;
    again.LoadFromString(r.SaveToString());
    EXPECT_EQ(get(*again.FindObject("PanelCode2"), "Code1").toString(), "K1");
    EXPECT_EQ(get(*again.FindObject("PanelCode2"), "FieldCode1").toString(), "CODE");

    // The inspector lists the grouped panel's rows in their order, and a
    // reference panel offers every registered local database.
    std::vector<rp::TfrPropertyInfo> props;
    p2->DesignProperties(props);
    std::vector<std::string> names;
    for (const auto& info : props) names.push_back(info.Name);
    // DesignProperties appends to the list, and the panel's own rows are its last eleven; whatever
    // comes before them is not compared. A row added to this panel means changing both the number
    // and the expected names.
    const std::vector<std::string> own(names.end() - 11, names.end());
    EXPECT_EQ(own, (std::vector<std::string>{"Table", "FieldId", "FieldName", "FieldCode", "CodeLength", "Caption",
                                             "FieldCode1", "Code1", "CodeText", "Id", "OnEnter"}));
    // Cleared because the next call appends too, and the grouped panel's rows would otherwise be
    // searched as well.
    props.clear();
    addPanelObject<rc::TfrCsPanelCode>(d, "TfrCsPanelCode", "pcRef")->DesignProperties(props);
    std::vector<std::string> databases;
    for (const auto& info : props)
        if (info.Name == "DataBaseName")
            for (const auto& c : info.Choices) databases.push_back(c.first);
    // DBPANEL was registered by SetUp and this panel does not mention it, so the choices must come
    // from the registered databases.
    EXPECT_NE(std::find(databases.begin(), databases.end(), "DBPANEL"), databases.end());
}

} // namespace report_code_panels_test
