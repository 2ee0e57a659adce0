/*
 * Drives the report designer window with simulated clicks, keys and drags, then checks the report
 * object, the generated SQL and the texts of the prepared pages. The free helpers turn page
 * points, tree rows and palette classes into input on the form, and the fixture supplies a seeded
 * Firebird database and collects message box texts. A window opened along the way is handled by an
 * action registered with the responder, which has to be in place before the click or key that
 * opens it. Results gathered inside such actions are kept in locals and compared after the opening
 * call returns. Object names such as Memo1 or Query1 come from the order in which a test places
 * its objects, so moving a step changes the names expected later.
 */
#include "reports/ReportDesigner.h"
#include "ui/base/SourceFormatter.h"
#include "reports/ReportVariablesEditor.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "core/report/ReportQueryDataSet.h"
#include "core/report/ReportDesignerModel.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/TreeView.h"
#include "reports/objects/frBDEDataset.h"
#include "reports/objects/frBDEEditors.h"
#include "reports/objects/frBDEQueryCache.h"
#include "reports/objects/frQueryBuilder.h"
#include "script/editor/csSyntaxMemo.h"
#include "support/BuildPaths.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

using namespace qx::ui;
namespace rp = qx::report;

// Named: the test programs of this folder compile in batches.
namespace report_designer_data_test {

// Aims at the centre of the control. The point goes through screen coordinates because the control
// may sit inside nested containers, while clickAt wants a point of the form itself.
void clickControl(Form& f, Control& c) {
    const Point p = f.screenToClient(c.clientToScreen({c.width() / 2, c.height() / 2}));
    f.clickAt(p.x, p.y);
}

// Takes page coordinates, the same units as a view's x and y, so callers can write a band's y plus
// a few units to land inside that band.
void clickPagePoint(TfrmReportDesigner& d, double x, double y) {
    const Point p = d.FormPointOf(x, y);
    d.clickAt(p.x, p.y);
}

// The index of the class in the model's palette is used as the index of its button, so both lists
// must keep one order. An unknown class is recorded as a failure and the helper returns with no
// tool chosen.
void choosePaletteTool(TfrmReportDesigner& d, const std::string& className) {
    const auto items = d.Model().Palette();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].ClassName == className) {
            // The dialog palette is wider than the window: its buttons are pressed, not clicked.
            d.PaletteButtons.at(i)->click();
            return;
        }
    ADD_FAILURE() << className;
}

// The grid takes the focus first because keys go to the form's focused control. Delete is pressed
// before typing since the row may already hold a value, and no Return follows. A missing row makes
// ASSERT leave this helper alone; the calling test carries on.
void typeIntoInspector(TfrmReportDesigner& d, const std::string& row, const std::string& text) {
    d.pgInspector->setFocus();
    PropertyGridRow* r = d.pgInspector->findRow(row);
    ASSERT_NE(r, nullptr) << row;
    d.pgInspector->setFocusedRow(r);
    d.pressKey(vk::Delete);
    d.typeText(text);
}

// The editor button serves the focused row, hence the row is set before the button is checked and
// clicked. If the row opens a window, its responder action must already be registered, because
// callers read the outcome as soon as this returns.
void runInspectorEditor(TfrmReportDesigner& d, const std::string& row) {
    PropertyGridRow* r = d.pgInspector->findRow(row);
    ASSERT_NE(r, nullptr) << row;
    d.pgInspector->setFocusedRow(r);
    ASSERT_TRUE(d.btnEditor->enabled()) << row;
    d.btnEditor->click();
}

// A field of the data tree dragged to a point of the page.
void dragField(TfrmReportDesigner& d, const std::string& field, double x, double y) {
    // The position in this list doubles as the row number on screen. The first level 2 node with
    // the text wins, so a field name present in two datasets means the upper one.
    const auto rows = d.tvData->visibleNodes();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->text() == field && rows[i]->level() == 2) {
            // Converts row number to pixels: with a row height of 18, row 3 gives y = 2 + 3 * 18 +
            // 9 = 65, about the middle of that row counted from the top of the tree.
            const Point from = d.screenToClient(d.tvData->clientToScreen({60, 2 + static_cast<int>(i) * d.tvData->rowHeight() + 9}));
            d.dragMouse(from, d.FormPointOf(x, y));
            return;
        }
    ADD_FAILURE() << "no field " << field;
}

// A band of the kind from the band dialog, placed by a click.
rp::TfrBandView* addBand(TfrmReportDesigner& d, rp::BandType type) {
    // The dialog's list is addressed by position, so it has to show the kinds in the order of
    // DesignBandTypes.
    const auto& kinds = rp::DesignBandTypes();
    const int at = static_cast<int>(std::find(kinds.begin(), kinds.end(), type) - kinds.begin());
    // Registered ahead of the tool choice and the page click, since the band dialog comes up
    // during them.
    app().responder().whenShown("frmBandKind").action([at](Form& f) {
        f.find<ListBox>("lstBands")->setItemIndex(at);
        f.find<Button>("btnOk")->click();
    });
    choosePaletteTool(d, "TfrBandView");
    clickPagePoint(d, 300, 300);
    // The new band is recognised by being the sole selected object. Null comes back if nothing,
    // several objects or something other than a band is selected, and callers that need the band
    // assert on it. They also take its y from the result instead of relying on the 300 clicked
    // above.
    auto sel = d.Model().Selection();
    return sel.size() == 1 ? dynamic_cast<rp::TfrBandView*>(sel.front()) : nullptr;
}

// Matches the whole item text, case included; a missing item fails and leaves the combo as it was.
void chooseItem(ComboBox& c, const std::string& item) {
    const auto& items = c.items();
    const auto at = std::find(items.begin(), items.end(), item);
    ASSERT_NE(at, items.end()) << item;
    c.setItemIndex(static_cast<int>(at - items.begin()));
}

// Gives one entry for each printed copy of the named object, in page order and then object order.
// A memo on a row band therefore yields as many texts as there are rows, and comparing the list
// also checks the print order.
std::vector<std::string> printedTexts(const rp::TfrPreparedReport& prepared, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& page : prepared.Pages)
        for (const auto& o : page.objects)
            if (o.name == name) out.push_back(o.text);
    return out;
}

// The database and the installed module hooks are shared by the whole suite, while the application
// state, the message handler and the box texts are renewed for each test. Expected prints rely on
// the rows inserted below, so changing a row affects several tests.
class DesignerDataTest : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        const std::string made = qx::test::enterpriseDatabaseFile();
        // FAIL returns from this function at once, so nothing is opened or inserted when the
        // template database is absent.
        if (!std::filesystem::is_regular_file(made))
            FAIL() << "the empty enterprise database " << made << " was not made (quaxel_database_template)";
        OpenSuiteDatabase("test.fdb", qx::test::FirebirdDatabase::CopyOf{made});
        for (auto [id, name] : {std::tuple{1, "Напитки"}, {2, "Хлеб"}})
            ExecStatement(MainConnectionName,
                          "INSERT INTO LabelCategory (Id, Name, DefaultNDS, DefaultNP, DefaultNacenka, Status) "
                          "VALUES (:Id, :Name, 0, 0, 0, 0)",
                          {{"Id", Variant(id)}, {"Name", Variant(name)}});
        // Ids and names sort differently on purpose of the checks: by Id the goods run Сок, Вода,
        // Батон, by name within category 1 Вода comes before Сок. The rates add up to 10 + 20 = 30
        // for category 1 and 10 for category 2, and 20 is the one rate above 15.
        for (auto [id, name, category, nds] : {std::tuple{11, "Сок", 1, 10}, {12, "Вода", 1, 20}, {13, "Батон", 2, 10}})
            ExecStatement(MainConnectionName,
                          "INSERT INTO Label (Id, FullName, IdCategory, NDS) VALUES (:Id, :Name, :Category, :NDS)",
                          {{"Id", Variant(id)}, {"Name", Variant(name)}, {"Category", Variant(category)}, {"NDS", Variant(nds)}});
        // The hooks and script classes of the reports module are installed by hand here. The
        // global script unit is reset after that, once the classes are in place.
        const qx::modules::Module* m = qx::modules::FindModule("reports_objects");
        ASSERT_NE(m, nullptr);
        for (const auto& h : m->ServiceHooks) h.Install();
        for (const auto& c : m->ScriptClasses) c.Install();
        for (const auto& h : m->WindowHooks) h.Install();
        qx::script::resetGlobalUnit();
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }

    void SetUp() override {
        app().reset();
        // With a handler in place a message box cannot stop a test waiting for an answer; its text
        // is stored for the checks.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            // Every box gets the same answer, whatever it asks. The first test depends on it: the
            // question about a new master data band is thereby accepted.
            return 1;
        });
    }
    // The handler holds a pointer to this fixture object, so it must be taken out before the
    // object is destroyed at the end of the test.
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }
    // F4 in the designer; the prepared pages of the preview it opens.
    rp::TfrPreparedReport preview(TfrmReportDesigner& d) {
        rp::TfrPreparedReport shown;
        // The prepared report is assigned to the local before the preview is cancelled, so callers
        // can examine it after the form has closed. If no preview appears, the result stays empty
        // and a comparison with expected texts fails.
        app().responder().whenShown("TfrPreviewForm").action([&](Form& p) {
            shown = dynamic_cast<rp::TfrPreviewForm&>(p).Prepared();
            p.setModalResult(mr::Cancel);
        });
        d.pressKey(vk::F4);
        return shown;
    }
    MessageHandler previous;
    // Texts of the message boxes in the order shown. Googletest builds a new fixture object for
    // each test, so the list starts empty; calling back() needs at least one box before it.
    std::vector<std::string> boxes;
};

// Runs the longest path: a query object, its SQL from the builder, a grouped layout and the
// preview. The memos are numbered by creation: Memo1 is the category in the header, Memo2 the
// goods' name, Memo3 the rate, Memo4 the total in the footer.
TEST_F(DesignerDataTest, AGroupedReportIsDrawnFromThreeFieldsOfAQueryMadeInTheBuilder) {
    rp::TfrReport report;
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->show();
    // The query object lives on a dialog page; its statement comes from the builder.
    d->miNewDialog->click();
    choosePaletteTool(*d, "TfrBDEQuery");
    clickPagePoint(*d, 20, 20);
    auto* query = dynamic_cast<qx::reports::TfrBDEQuery*>(report.FindObject("Query1"));
    ASSERT_NE(query, nullptr) << d->Model().Page()->Objects().size() << " " << d->Model().CurrentPage() << " "
                              << (d->Model().Page()->Objects().empty() ? "" : d->Model().Page()->Objects()[0]->Name);
    std::string built;
    std::vector<std::string> fetched;
    // Two windows are nested: the action for the SQL editor registers the one for the builder and
    // then clicks the button that opens it.
    app().responder().whenShown("frDBSQLEditorForm").action([&](Form& f) {
        auto& editor = dynamic_cast<qx::reports::TfrDBSQLEditorForm&>(f);
        app().responder().whenShown("frQueryBuilderForm").action([&](Form& b) {
            auto& qb = dynamic_cast<TfrQueryBuilderForm&>(b);
            // The order matters for the SQL: the first table added stands after "from", the second
            // becomes the joined one.
            for (const char* table : {"LABELCATEGORY", "LABEL"}) {
                const auto& items = qb.lstCatalogue->items();
                const auto at = std::find(items.begin(), items.end(), table);
                ASSERT_NE(at, items.end()) << table;
                qb.lstCatalogue->setItemIndex(static_cast<int>(at - items.begin()));
                clickControl(qb, *qb.btnAddTable);
            }
            // Each tick rebuilds the tree: the node is looked up again.
            for (const char* wanted : {"LABELCATEGORY.NAME", "LABEL.FULLNAME", "LABEL.NDS"})
                for (TreeNode* n : qb.tvTables->allNodes())
                    if (n->parent() && n->parent()->text() + "." + n->text() == wanted) {
                        n->setCheckState(CheckState::Checked);
                        // The loop must stop here, because it walks a list of nodes taken before
                        // the tick and the tick has rebuilt the tree.
                        break;
                    }
            // The "from" choice ends up left of the equals sign, giving LABEL.IDCATEGORY =
            // LABELCATEGORY.ID.
            chooseItem(*qb.cmbJoinFrom, "LABEL.IDCATEGORY");
            chooseItem(*qb.cmbJoinTo, "LABELCATEGORY.ID");
            clickControl(qb, *qb.btnJoin);
            chooseItem(*qb.cmbOrderField, "LABELCATEGORY.NAME");
            clickControl(qb, *qb.btnOrder);
            chooseItem(*qb.cmbOrderField, "LABEL.FULLNAME");
            clickControl(qb, *qb.btnOrder);
            // Read before OK, while the builder form is still open.
            built = qb.memSql->text();
            clickControl(qb, *qb.btnOk);
        });
        clickControl(editor, *editor.btnBuilder);
        // By now the click on the builder button has returned and the builder is closed, so the
        // list shows the fields of the statement just built.
        fetched = editor.lstFields->items();
        clickControl(editor, *editor.btnOk);
    });
    runInspectorEditor(*d, "SQL");
    // Zero pending scripts shows that both windows really appeared. Otherwise the last box text is
    // printed, as it often tells what kept a window from opening.
    EXPECT_EQ(app().responder().pendingScripts(), 0u) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(built,
              "select LABELCATEGORY.NAME, LABEL.FULLNAME, LABEL.NDS\nfrom LABELCATEGORY\n"
              "join LABEL on LABEL.IDCATEGORY = LABELCATEGORY.ID\norder by LABELCATEGORY.NAME, LABEL.FULLNAME");
    EXPECT_EQ(query->SqlText(), built);
    EXPECT_EQ(fetched, (std::vector<std::string>{"NAME", "FULLNAME", "NDS"}));

    // The report page: a group header, the rows, a group footer with the total.
    d->Model().SetCurrentPage(0);
    ASSERT_EQ(d->Model().CurrentPage(), 0);
    rp::TfrBandView* header = addBand(*d, rp::BandType::GroupHeader);
    ASSERT_NE(header, nullptr);
    dragField(*d, "NAME", 20, header->y + 5);
    auto* name = report.FindObject("Memo1");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->MemoText(), "[Query1.\"NAME\"]");
    // Outside every band the field asks for a master data band over its dataset.
    dragField(*d, "FULLNAME", 20, header->y + 100);
    ASSERT_FALSE(boxes.empty());
    auto* rows = dynamic_cast<rp::TfrBandView*>(report.FindObject("MasterData1"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->DataSetName, "Query1");
    dragField(*d, "NDS", 300, rows->y + 5);
    ASSERT_NE(report.FindObject("Memo3"), nullptr);
    // The memo dropped onto the band has the same Parent as the band, not the band itself.
    EXPECT_EQ(report.FindObject("Memo3")->Parent, rows->Parent);
    // The footer comes after the master band, so that SUM in it covers the rows printed for the
    // group.
    rp::TfrBandView* footer = addBand(*d, rp::BandType::GroupFooter);
    ASSERT_NE(footer, nullptr);
    choosePaletteTool(*d, "TfrMemoView");
    clickPagePoint(*d, 300, footer->y + 4);
    typeIntoInspector(*d, "Memo", "[SUM(Query1.NDS)]");

    // The group's condition in the expression editor: an unknown field is
    // refused at its place, the right one taken.
    d->Model().Select(header);
    // Starts at -1 because 0 is the expected caret position; an action that never ran would
    // otherwise pass the check.
    int refusedAt = -1;
    app().responder().whenShown("frmExpressionEditor").action([&](Form& f) {
        auto* memo = f.find<Memo>("memExpression");
        memo->setFocus();
        f.typeText("Query1.NAMEX");
        clickControl(f, *f.find<Button>("btnOk"));
        // A refused OK leaves the window open with the caret at the start of the unknown name.
        // "Query1.NAMEX" begins the text, so the caret is expected at 0.
        refusedAt = memo->caret();
        EXPECT_EQ(f.modalResult(), mr::None);
        memo->selectAll();
        f.typeText("Query1.NAME");
        clickControl(f, *f.find<Button>("btnOk"));
    });
    // Edits the header, because it was selected again above; after the footer memo was placed the
    // inspector no longer stood on the band.
    runInspectorEditor(*d, "GroupCondition");
    EXPECT_EQ(refusedAt, 0);
    EXPECT_NE(boxes.back().find("Query1.NAMEX"), std::string::npos) << boxes.back();
    EXPECT_EQ(header->GroupCondition, "Query1.NAME");

    const rp::TfrPreparedReport shown = preview(*d);
    // The query orders by category and then by goods, so the header prints once per category and
    // Вода comes before Сок. The footer sums restart with each group: 20 + 10 = 30, then 10.
    EXPECT_EQ(printedTexts(shown, "Memo1"), (std::vector<std::string>{"Напитки", "Хлеб"}));
    EXPECT_EQ(printedTexts(shown, "Memo2"), (std::vector<std::string>{"Вода", "Сок", "Батон"}));
    EXPECT_EQ(printedTexts(shown, "Memo3"), (std::vector<std::string>{"20", "10", "10"}));
    EXPECT_EQ(printedTexts(shown, "Memo4"), (std::vector<std::string>{"30", "10"}));
    // The design has changed and this test does not save it, so it is marked as saved before the
    // form is freed.
    d->Model().MarkSaved();
    d->free();
}

// Read either takes a statement and writes it back in the builder's own form, or returns false and
// leaves the model as it was. Both outcomes are checked through Sql().
TEST_F(DesignerDataTest, TheBuilderReadsBackOnlyTheStatementsItWrites) {
    // Uses an inner join, a cross join, two parameter conditions and a descending order together;
    // reading it and writing it out must give the same text.
    const std::string written = "select LABEL.FULLNAME, LABELCATEGORY.NAME\nfrom LABEL\n"
                                "join LABELCATEGORY on LABEL.IDCATEGORY = LABELCATEGORY.ID\ncross join EDLIST\n"
                                "where LABEL.NDS >= :NdsFrom\n  and LABELCATEGORY.NAME STARTING WITH :Start\n"
                                "order by LABEL.FULLNAME desc, LABELCATEGORY.NAME";
    // An empty readsAs means that the statement has to be refused.
    struct Case {
        std::string sql, readsAs;
    };
    // The second case shows the normal form: names go to upper case, clauses to separate lines,
    // while ASC and the closing semicolon disappear. A semicolon followed by another statement, as
    // in the last case, is refused.
    const std::vector<Case> cases{
        {written, written},
        {"SELECT label.* FROM Label ORDER BY label.fullname ASC;", "select LABEL.*\nfrom LABEL\norder by LABEL.FULLNAME"},
        // Not the builder's own: a value in place of a parameter, a name the
        // catalogue has not, a select list mixing stars and fields, a function.
        {"select LABEL.FULLNAME from LABEL where LABEL.NDS = 10", ""},
        {"select LABEL.FULLNAME from NOSUCHTABLE", ""},
        {"select LABEL.NOSUCHFIELD from LABEL", ""},
        {"select LABEL.*, LABEL.NDS from LABEL", ""},
        {"select count(*) from LABEL", ""},
        {"select LABEL.FULLNAME from LABEL; delete from LABEL", ""},
    };
    for (const Case& c : cases) {
        rp::QueryBuilderModel b(ConnectionByName(MainConnectionName));
        // A table is already there before the reading. A refused statement must leave exactly
        // "select EDLIST.*" from it, and an accepted one must replace it, so EDLIST may appear
        // afterwards just where the statement names it.
        ASSERT_TRUE(b.AddTable("EDLIST"));
        EXPECT_EQ(b.Read(c.sql), !c.readsAs.empty()) << c.sql;
        EXPECT_EQ(b.Sql(), c.readsAs.empty() ? "select EDLIST.*\nfrom EDLIST" : c.readsAs) << c.sql;
    }
}

// RunQueryBuilder takes the statement by reference: the builder opens with it already read in, and
// after OK the same string holds the new one.
TEST_F(DesignerDataTest, TheBuilderGoesOnWithItsStatementAndJoinsAFieldDraggedOntoAnother) {
    // The cross join puts both tables in the builder without a join condition, so Joins() is empty
    // until the drag makes one.
    std::string sql = "select LABEL.FULLNAME, LABELCATEGORY.NAME\nfrom LABEL\ncross join LABELCATEGORY";
    std::vector<std::string> ticked;
    app().responder().whenShown("frQueryBuilderForm").action([&](Form& f) {
        auto& qb = dynamic_cast<TfrQueryBuilderForm&>(f);
        // Collected before anything is touched, so the ticks come from the statement alone. Nodes
        // without a parent are tables and are skipped.
        for (TreeNode* n : qb.tvTables->allNodes())
            if (n->parent() && n->checkState() == CheckState::Checked) ticked.push_back(n->parent()->text() + "." + n->text());
        // Finds the screen row of a field below its table, as both tables have an ID, and returns
        // its point in form coordinates. Rows are looked up anew at each call.
        const auto rowOf = [&](const std::string& table, const std::string& field) {
            const auto rows = qb.tvTables->visibleNodes();
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i]->parent() && rows[i]->parent()->text() == table && rows[i]->text() == field)
                    return qb.screenToClient(
                        qb.tvTables->clientToScreen({60, 2 + static_cast<int>(i) * qb.tvTables->rowHeight() + 9}));
            // ADD_FAILURE is used because ASSERT cannot return from a lambda that yields a value;
            // the empty point merely lets the script go on.
            ADD_FAILURE() << table << "." << field;
            return Point{};
        };
        // A tall enough tree that both fields are in sight.
        qb.tvTables->setBounds(qb.tvTables->left(), qb.tvTables->top(), qb.tvTables->width(), 2000);
        // The form has to be taller than the 2000 of the tree, or the lower rows would lie outside
        // it and the drag would miss them.
        qb.setClientSize(qb.width(), 2100);
        // Onto a field of its own table it is no join.
        qb.dragMouse(rowOf("LABEL", "IDCATEGORY"), rowOf("LABEL", "ID"));
        EXPECT_TRUE(qb.Model().Joins().empty());
        // The dragged field becomes the left side of the condition and the one it is dropped on
        // the right side, which turns the cross join into an ordinary join.
        qb.dragMouse(rowOf("LABEL", "IDCATEGORY"), rowOf("LABELCATEGORY", "ID"));
        clickControl(qb, *qb.btnOk);
    });
    ASSERT_TRUE(RunQueryBuilder(sql));
    EXPECT_EQ(ticked, (std::vector<std::string>{"LABEL.FULLNAME", "LABELCATEGORY.NAME"}));
    EXPECT_EQ(sql, "select LABEL.FULLNAME, LABELCATEGORY.NAME\nfrom LABEL\n"
                   "join LABELCATEGORY on LABEL.IDCATEGORY = LABELCATEGORY.ID");
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

// Follows one handler through both outcomes: a script that compiles changes the printed text, a
// script that does not keeps the report from being saved.
TEST_F(DesignerDataTest, AHandlerMadeFromTheInspectorRunsAtPreviewAndAFaultyOneIsNotSaved) {
    rp::TfrReport report;
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    int saves = 0;
    // Counts the calls and returns true, since the counter is raised before the comparison. A
    // count of 0 later means that the save was stopped before this callback.
    d->OnSave = [&](const std::string&) { return ++saves > 0; };
    d->show();
    addBand(*d, rp::BandType::ReportTitle);
    choosePaletteTool(*d, "TfrMemoView");
    clickPagePoint(*d, 40, 44);
    typeIntoInspector(*d, "Memo", "Было");
    // The event of the memo in the inspector makes its handler and shows it.
    runInspectorEditor(*d, "OnBeforePrint");
    ASSERT_TRUE(d->ScriptPageShown());
    EXPECT_EQ(d->cmbScriptObject->items()[static_cast<size_t>(d->cmbScriptObject->itemIndex())], "Memo1");
    EXPECT_EQ(d->cmbScriptEvent->items(), (std::vector<std::string>{"OnBeforePrint"}));
    // caretY counts from zero, so 1 is the empty line between "begin" and "end". The text typed
    // next has no indent of its own, yet the stored line has two spaces, so they come from the
    // editor.
    EXPECT_EQ(d->memScript->caretY(), 1);
    d->typeText("Memo1.Memo := 'Стало';");
    // F4 follows the typing directly, so the preview itself has to take over the text on the
    // script page. The handler then replaces "Было" before the memo is printed.
    EXPECT_EQ(printedTexts(preview(*d), "Memo1"), (std::vector<std::string>{"Стало"}));
    EXPECT_EQ(report.FindObject("Memo1")->Script,
              (std::vector<std::string>{"begin", "  Memo1.Memo := 'Стало';", "end"}));

    // A script that does not compile is neither saved nor previewed: the caret goes to its line.
    d->ShowDesign();
    // Goes to the second line counted from one, the assignment. End and Return open a third line
    // below it, where the faulty statement is typed.
    d->ShowScript("Memo1", 2, 1);
    d->pressKey(vk::End);
    d->pressKey(vk::Return);
    d->typeText("Memo1.Memo := ;");
    // Earlier steps may have shown boxes, so the check is on the difference: exactly one new box.
    const size_t before = boxes.size();
    d->pressKey('S', shift::Ctrl);
    EXPECT_EQ(saves, 0);
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_NE(boxes.back().find("Memo1, строка 3"), std::string::npos) << boxes.back();
    EXPECT_TRUE(d->ScriptPageShown());
    // The message counts lines from one and says 3; the caret counts from zero, so the same line
    // is 2.
    EXPECT_EQ(d->memScript->caretY(), 2);
    d->Model().MarkSaved();
    d->free();
}

// The script page's "Форматировать текст" runs the script through the
// source formatter and keeps what it gives in the object's script.
TEST_F(DesignerDataTest, TheScriptPagesFormatButtonFormatsTheScript) {
    // The stub turns each tab into two spaces, which makes its work easy to recognise in the
    // result. The former formatter is returned here and put back at the end, as the setting
    // outlives the test.
    const SourceFormatter previous = SetSourceFormatter([](const std::string& text) {
        std::string out;
        for (char c : text) out += c == '\t' ? std::string("  ") : std::string(1, c);
        return out;
    });
    rp::TfrReport report;
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->show();
    addBand(*d, rp::BandType::ReportTitle);
    choosePaletteTool(*d, "TfrMemoView");
    clickPagePoint(*d, 40, 44);
    runInspectorEditor(*d, "OnBeforePrint");
    ASSERT_TRUE(d->ScriptPageShown());
    ASSERT_TRUE(d->bntFormatter->visible());
    EXPECT_EQ(d->bntFormatter->hint(), "Форматировать текст");
    // Replaces the whole handler with text indented by a tab, so a change to two spaces can come
    // from the formatter alone.
    d->memScript->setText("begin\n\tMemo1.Memo := 'Стало';\nend");
    d->bntFormatter->click();
    EXPECT_EQ(report.FindObject("Memo1")->Script,
              (std::vector<std::string>{"begin", "  Memo1.Memo := 'Стало';", "end"}));
    // A text the formatter refuses stays as it was.
    SetSourceFormatter([](const std::string&) -> std::string { throw std::runtime_error("не разобрать"); });
    d->memScript->setText("begin\n\tx := ;\nend");
    // The formatter throws here. The exception must not leave click(), and the tab in the text
    // shows that nothing was replaced.
    d->bntFormatter->click();
    EXPECT_EQ(d->memScript->text(), "begin\n\tx := ;\nend");
    SetSourceFormatter(previous);
    d->Model().MarkSaved();
    d->free();
}

// The memo is printed from values the user enters in a dialog page, so the dialog appears after F4
// and before the preview.
TEST_F(DesignerDataTest, ADialogPageWithADateAndALookupIsFilledByKeysBeforeThePreview) {
    rp::TfrReport report;
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->show();
    rp::TfrBandView* title = addBand(*d, rp::BandType::ReportTitle);
    ASSERT_NE(title, nullptr);
    choosePaletteTool(*d, "TfrMemoView");
    clickPagePoint(*d, 40, title->y + 4);
    typeIntoInspector(*d, "Width", "300");
    // Names two controls that do not exist yet. They are placed further down, and their default
    // names must match those written here; the expression is evaluated at the preview.
    typeIntoInspector(*d, "Memo", "[DateEdit1.Date] [DBLookupComboBox1.Text]");
    // The dialog: its data, a date and a lookup over the data.
    d->miNewDialog->click();
    choosePaletteTool(*d, "TfrBDEQuery");
    clickPagePoint(*d, 200, 100);
    // SetProperty works on the selected object, which is the one just placed, so the properties of
    // an object must be set before the next one is put on the page. The SQL is given before Active
    // opens the query.
    d->Model().SetProperty("SQL", Variant(std::string("select Id, Name from LabelCategory order by Id")));
    d->Model().SetProperty("Active", Variant(true));
    choosePaletteTool(*d, "TfrDateEditControl");
    clickPagePoint(*d, 20, 20);
    choosePaletteTool(*d, "TfrDBLookupControl");
    clickPagePoint(*d, 20, 60);
    // Choice rows of the inspector: the chosen names.
    d->Model().SetProperty("ListSource", Variant(std::string("Query1")));
    d->Model().SetProperty("KeyField", Variant(std::string("ID")));
    d->Model().SetProperty("ListField", Variant(std::string("NAME")));
    choosePaletteTool(*d, "TfrButtonControl");
    clickPagePoint(*d, 20, 120);
    d->Model().SetProperty("ModalResult", Variant(std::int64_t{1}));
    ASSERT_NE(report.FindObject("DateEdit1"), nullptr);
    ASSERT_NE(report.FindObject("DBLookupComboBox1"), nullptr);
    // Put from the palette, the lookup has its class's size.
    EXPECT_EQ(report.FindObject("DBLookupComboBox1")->dx, 145);
    EXPECT_EQ(report.FindObject("DBLookupComboBox1")->dy, 21);
    // The steps run in order: the action, then the date, Tab to the lookup, the first letter of a
    // category and Ctrl+Return to close the dialog.
    app().responder()
        .whenShown("frDialogForm")
        .action([](Form& f) {
            // The object keeps its combo; the dialog is only its parent.
            ComboBox* lookup = nullptr;
            for (Control* c : f.children())
                if (c->name() == "DBLookupComboBox1") lookup = dynamic_cast<ComboBox*>(c);
            EXPECT_TRUE(lookup && lookup->items() == (std::vector<std::string>{"Напитки", "Хлеб"}));
            // Selects what the date field already holds, so that the typed date replaces it
            // instead of being added to it.
            if (auto* e = dynamic_cast<Edit*>(f.activeControl())) e->selectAll();
        })
        .type("05.01.2027")
        .key(vk::Tab)
        .type("Х")
        .key(vk::Return, shift::Ctrl);
    const rp::TfrPreparedReport shown = preview(*d);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // Typing "Х" picks "Хлеб", whose Id is 2. The lookup's Text gives the value of KeyField, not
    // the name from ListField, so the memo prints 2.
    EXPECT_EQ(printedTexts(shown, "Memo1"), (std::vector<std::string>{"05.01.2027 2"})) << (boxes.empty() ? "" : boxes.back());
    d->Model().MarkSaved();
    d->free();
}

// The rows of the goods' table under a master data band drawn in the
// designer, the name in Memo1; the report holds its query itself.
rp::TfrBandView* drawGoodsRows(TfrmReportDesigner& d, rp::TfrReport& report) {
    // The report takes ownership of the dataset. Ordering by ID fixes the row order the tests
    // expect: Сок, Вода, Батон.
    report.AddDataset(std::make_unique<rp::TfrQueryDataSet>("Q", "select FULLNAME, NDS from LABEL order by ID"));
    rp::TfrBandView* rows = addBand(d, rp::BandType::MasterData);
    if (!rows) return nullptr;
    // Must come before the memo is placed: the inspector shows the selected object, which at this
    // point is still the new band.
    typeIntoInspector(d, "DataSet", "Q");
    choosePaletteTool(d, "TfrMemoView");
    clickPagePoint(d, 20, rows->y + 2);
    typeIntoInspector(d, "Memo", "[Q.FULLNAME]");
    return rows;
}

// The designer shown on a report; what it saves lands in `saved`.
TfrmReportDesigner* openDesigner(rp::TfrReport& report, std::string& saved) {
    // The form works on the caller's report and the callback keeps a reference to the caller's
    // string, so both must outlive the designer.
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->OnSave = [&saved](const std::string& text) {
        saved = text;
        return true;
    };
    d->show();
    return d;
}

// Enters a wrong condition in the highlight window, another in the expression editor opened from
// it, and then a right one, which is checked in the report, in print and after reloading.
TEST_F(DesignerDataTest, AHighlightWrittenInItsWindowMarksTheRowsWhereItsConditionHolds) {
    rp::TfrReport report;
    std::string saved;
    TfrmReportDesigner* d = openDesigner(report, saved);
    ASSERT_NE(drawGoodsRows(*d, report), nullptr);
    auto* memo = dynamic_cast<rp::TfrMemoView*>(report.FindObject("Memo1"));
    ASSERT_NE(memo, nullptr);
    const ColorDialogRunner previousColor = setColorDialogRunner([](ColorDialogRequest& r) {
        r.color = 0x0000FF;  // the screen's red
        return true;
    });
    int typedRefusedAt = -1, editorRefusedAt = -1;
    std::string typedError;
    app().responder().whenShown("frmHighlight").action([&](Form& f) {
        auto* condition = f.find<Edit>("edCondition");
        condition->setFocus();
        f.typeText("Q.NDS > LIMITX");
        clickControl(f, *f.find<Button>("btnOk"));
        EXPECT_EQ(f.modalResult(), mr::None);
        typedRefusedAt = condition->caret();
        typedError = f.find<Label>("lblError")->caption();
        // The same condition in the expression editor, with the data tree beside it.
        app().responder().whenShown("frmExpressionEditor").action([&](Form& e) {
            auto* text = e.find<Memo>("memExpression");
            // The editor starts with the text of the field even though the window has just refused
            // it.
            EXPECT_EQ(text->text(), "Q.NDS > LIMITX");
            text->setFocus();
            text->selectAll();
            e.typeText("Q.NDSX > 15");
            clickControl(e, *e.find<Button>("btnOk"));
            EXPECT_EQ(e.modalResult(), mr::None);
            editorRefusedAt = text->caret();
            text->selectAll();
            e.typeText("Q.NDS > 15");
            clickControl(e, *e.find<Button>("btnOk"));
        });
        clickControl(f, *f.find<Button>("btnCondition"));
        // The button click returns after the editor has closed, so the accepted expression is
        // already in the field.
        EXPECT_EQ(condition->text(), "Q.NDS > 15");
        clickControl(f, *f.find<CheckBox>("chkBold"));
        clickControl(f, *f.find<Button>("btnFontColor"));
        clickControl(f, *f.find<Button>("btnOk"));
    });
    runInspectorEditor(*d, "Highlight");
    // Put back before the checks, because a failed ASSERT below would leave the test early with
    // the stub still in place.
    setColorDialogRunner(previousColor);
    EXPECT_EQ(app().responder().pendingScripts(), 0u) << (boxes.empty() ? "" : boxes.back());
    // In "Q.NDS > LIMITX" the unknown name starts after eight characters, so the caret is at 8
    // counted from zero, while the message says position 9 counted from one.
    EXPECT_EQ(typedRefusedAt, 8);
    EXPECT_NE(typedError.find("LIMITX"), std::string::npos) << typedError;
    EXPECT_NE(typedError.find("позиция 9"), std::string::npos) << typedError;
    EXPECT_EQ(editorRefusedAt, 0);
    EXPECT_EQ(memo->Highlight.Condition, "Q.NDS > 15");
    EXPECT_TRUE(memo->Highlight.Bold);
    // The dialog's colour has red in the low byte, 0x0000FF, and the report keeps it in the high
    // byte, 0xFF0000. The fill colour was not chosen and stays unset.
    EXPECT_EQ(memo->Highlight.FontColor, 0xFF0000u);
    EXPECT_EQ(memo->Highlight.FillColor, rp::kNoColor);

    // Only the goods of the higher rate come out bold and red.
    const rp::TfrPreparedReport shown = preview(*d);
    std::vector<std::string> marked;
    for (const auto& page : shown.Pages)
        for (const auto& o : page.objects)
            if (o.name == "Memo1") {
                const rp::PreparedStyle& style = shown.StyleOf(o);
                // Bold and red must come together or not at all, on every row. With rates 10, 20
                // and 10 the condition "> 15" holds for Вода alone.
                EXPECT_EQ(style.font.bold, style.font.color == 0xFF0000u) << o.text;
                if (style.font.bold) marked.push_back(o.text);
            }
    EXPECT_EQ(printedTexts(shown, "Memo1"), (std::vector<std::string>{"Сок", "Вода", "Батон"}));
    EXPECT_EQ(marked, (std::vector<std::string>{"Вода"}));

    // The template keeps it.
    ASSERT_TRUE(d->Save());
    rp::TfrReport reopened;
    reopened.LoadFromString(saved);
    auto* again = dynamic_cast<rp::TfrMemoView*>(reopened.FindObject("Memo1"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Highlight, memo->Highlight);
    d->free();
}

// Adds a category and a variable, tries a duplicate name, and then follows the variable through
// the data tree, the print and a reloaded template.
TEST_F(DesignerDataTest, AVariableAddedInItsWindowPrintsItsValueAndIsKeptInTheTemplate) {
    rp::TfrReport report;
    std::string saved;
    TfrmReportDesigner* d = openDesigner(report, saved);
    rp::TfrBandView* rows = drawGoodsRows(*d, report);
    ASSERT_NE(rows, nullptr);
    size_t duplicateBoxes = 0;
    app().responder().whenShown("frmReportVariables").action([&](Form& f) {
        auto& v = dynamic_cast<TfrVariablesForm&>(f);
        clickControl(v, *v.btnAddCategory);
        // The text goes to whatever has the focus, so the add buttons must leave it in the name
        // field for the new entry.
        v.typeText("Налоги");
        clickControl(v, *v.btnAddVariable);
        v.typeText("NdsLimit");
        app().responder().whenShown("frmExpressionEditor").action([&](Form& e) {
            auto* text = e.find<Memo>("memExpression");
            text->setFocus();
            // A category is no value.
            e.typeText("Налоги + 1");
            clickControl(e, *e.find<Button>("btnOk"));
            EXPECT_EQ(e.modalResult(), mr::None);
            EXPECT_NE(boxes.back().find("Налоги"), std::string::npos) << boxes.back();
            text->selectAll();
            e.typeText("10 + 5");
            clickControl(e, *e.find<Button>("btnOk"));
        });
        clickControl(v, *v.btnValue);
        EXPECT_EQ(v.edValue->text(), "10 + 5");
        // A second variable of the same name is refused; renamed, then deleted.
        clickControl(v, *v.btnAddVariable);
        v.typeText("ndslimit");
        // "ndslimit" differs from "NdsLimit" in case alone and is still a duplicate, so OK must
        // show one box and keep the window open.
        const size_t before = boxes.size();
        clickControl(v, *v.btnOk);
        EXPECT_EQ(v.modalResult(), mr::None);
        duplicateBoxes = boxes.size() - before;
        v.edName->selectAll();
        v.typeText("Rate");
        // The tree follows the name field while it is typed in. The renamed entry is then deleted,
        // which is why the dictionary below holds no Rate.
        EXPECT_EQ(v.tvVariables->selected()->text(), "Rate");
        clickControl(v, *v.btnDelete);
        clickControl(v, *v.btnOk);
    });
    d->miVariables->click();
    EXPECT_EQ(app().responder().pendingScripts(), 0u) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(duplicateBoxes, 1u);
    // The dictionary is a flat list: a category is an entry with a leading space and an empty
    // value, and its variables follow it.
    EXPECT_EQ(report.Dictionary,
              (std::vector<std::pair<std::string, std::string>>{{" Налоги", ""}, {"NdsLimit", "10 + 5"}}));
    // The data tree shows it in its category.
    bool inTree = false;
    for (TreeNode* n : d->tvData->allNodes())
        if (n->text() == "NdsLimit" && n->parent() && n->parent()->text() == "Налоги") inTree = true;
    EXPECT_TRUE(inTree);

    choosePaletteTool(*d, "TfrMemoView");
    clickPagePoint(*d, 300, rows->y + 2);
    typeIntoInspector(*d, "Memo", "[NdsLimit]");
    // The expression 10 + 5 is evaluated when printing, and the memo stands on the row band, so 15
    // appears for each of the three goods.
    EXPECT_EQ(printedTexts(preview(*d), "Memo2"), (std::vector<std::string>{"15", "15", "15"}));

    // Saved and opened again, the window lists them as they were.
    ASSERT_TRUE(d->Save());
    d->free();
    rp::TfrReport reopened;
    reopened.LoadFromString(saved);
    auto* again = app().createForm<TfrmReportDesigner>("frmReportDesigner", reopened);
    again->show();
    std::vector<std::string> listed;
    app().responder().whenShown("frmReportVariables").action([&](Form& f) {
        auto& v = dynamic_cast<TfrVariablesForm&>(f);
        // Puts the level before the text, so the nesting is compared as well. The tree shows the
        // category without the leading space it has in the dictionary.
        for (TreeNode* n : v.tvVariables->allNodes()) listed.push_back(std::to_string(n->level()) + " " + n->text());
        clickControl(v, *v.btnCancel);
    });
    again->miVariables->click();
    EXPECT_EQ(listed, (std::vector<std::string>{"0 Налоги", "1 NdsLimit"}));
    // No dataset is added to the reopened report, so these rows also show that the query was saved
    // in the template.
    EXPECT_EQ(printedTexts(preview(*again), "Memo2"), (std::vector<std::string>{"15", "15", "15"}));
    again->free();
}

// The expected names depend on the order of the table: the cached query becomes Query2 because
// Query1 is already taken, whereas alone on a page it would be Query1.
TEST_F(DesignerDataTest, ObjectsPutFromThePaletteTakeTheirClassesNamesAndSizes) {
    rp::TfrReport report;
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->show();
    d->miNewDialog->click();
    const struct {
        const char* kind;
        const char* name;
        // A width of 0 means that the size is not checked for this class.
        double width, height;
    } rows[] = {
        {"TfrBDETable", "Table1", 0, 0},          {"TfrBDEQuery", "Query1", 0, 0},
        {"TfrBDEQueryCache", "Query2", 0, 0},     {"TfrCsPanelCode", "PanelCode1", 185, 25},
        {"TfrCsPanelFewCode", "PanelFewCode1", 185, 25}, {"TfrPanelCode", "PanelCode11", 185, 25},
        {"TfrPanelCode2", "PanelCode21", 185, 25},     {"TcsFrPrModule", "PrModule1", 40, 17},
    };
    double y = 4;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        choosePaletteTool(*d, row.kind);
        clickPagePoint(*d, 8, y);
        // The step of 32 exceeds the greatest height in the table, 25, so the next click falls on
        // free space below the object just placed.
        y += 32;
        const rp::TfrView& placed = *d->Model().Page()->Objects().back();
        EXPECT_EQ(placed.Name, row.name);
        if (row.width == 0) continue;
        EXPECT_EQ(placed.dx, row.width);
        EXPECT_EQ(placed.dy, row.height);
    }
    // A new panel over a table object takes codes of five characters.
    Variant length;
    ASSERT_TRUE(report.FindObject("PanelCode11")->GetProperty("CodeLength", length));
    EXPECT_EQ(length.toInt(), 5);
    d->Model().MarkSaved();
    d->free();
}

// Writes the three update statements of a cached query through the same SQL window as its select,
// and checks that they are stored, saved and undone.
TEST_F(DesignerDataTest, TheCachedQuerysUpdateStatementsAreWrittenInTheSqlWindowWithTheFieldsBeside) {
    rp::TfrReport report;
    auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
    d->show();
    d->miNewDialog->click();
    choosePaletteTool(*d, "TfrBDEQueryCache");
    clickPagePoint(*d, 20, 20);
    auto* cache = dynamic_cast<qx::reports::TfrBDEQueryCache*>(report.FindObject("Query1"));
    ASSERT_NE(cache, nullptr);
    // Gives the query its two fields, ID and NDS, which the window is expected to list beside each
    // update statement.
    d->Model().SetProperty("SQL", Variant(std::string("select ID, NDS from LABEL")));
    struct Case {
        std::string row, typed;
    };
    const std::vector<Case> cases{{"SQLModify", "update LABEL set NDS = :NDS where ID = :OLD_ID"},
                                  {"SQLInsert", "insert into LABEL (ID, NDS) values (:ID, :NDS)"},
                                  {"SQLDelete", "delete from LABEL where ID = :OLD_ID"}};
    for (const Case& c : cases) {
        std::vector<std::string> fields;
        bool builderShown = false;
        // Registered again in every round, as one action serves one showing of the window. It
        // writes to this round's locals, which are read after the window closes.
        app().responder().whenShown("frDBSQLEditorForm").action([&](Form& f) {
            auto& editor = dynamic_cast<qx::reports::TfrDBSQLEditorForm&>(f);
            // The query's own fields stand beside the statement: its parameters are named after them.
            fields = editor.lstFields->items();
            builderShown = editor.btnBuilder->visible();
            editor.memSql->setFocus();
            f.typeText(c.typed);
            clickControl(editor, *editor.btnOk);
        });
        runInspectorEditor(*d, c.row);
        EXPECT_EQ(fields, (std::vector<std::string>{"ID", "NDS"})) << c.row;
        EXPECT_TRUE(builderShown) << c.row;
        Variant stored;
        ASSERT_TRUE(cache->GetProperty(c.row, stored));
        EXPECT_EQ(stored.toString(), c.typed) << c.row;
    }
    EXPECT_EQ(app().responder().pendingScripts(), 0u) << (boxes.empty() ? "" : boxes.back());
    // Kept in the template, and one undo step each.
    rp::TfrReport reopened;
    reopened.LoadFromString(report.SaveToString());
    auto* again = dynamic_cast<qx::reports::TfrBDEQueryCache*>(reopened.FindObject("Query1"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ModifySql(), cases[0].typed);
    EXPECT_EQ(again->InsertSql(), cases[1].typed);
    EXPECT_EQ(again->DeleteSql(), cases[2].typed);
    // The SQLDelete statement was the last change, so a single Undo has to empty it.
    d->Model().Undo();
    EXPECT_EQ(cache->DeleteSql(), "");
    d->Model().MarkSaved();
    d->free();
}

} // namespace report_designer_data_test
