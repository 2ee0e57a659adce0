#include "reports/objects/frBDBGrid.h"

#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/value/Keys.h"
#include "reports/objects/frBDEQueryCache.h"
#include "reports/objects/ReportControls.h"
#include "reports/objects/frmColumnSet.h"
#include "core/report/ReportDesign.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "support/BuildPaths.h"
#include "support/MainConnectionDatabase.h"
#include "support/ReportObjectsSuite.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Named: the test programs of this folder compile in batches.
namespace report_data_grid_test {

namespace rp = qx::report;
namespace rc = qx::reports;
namespace vk = qx::ui::vk;
namespace shift = qx::ui::shift;
using qx::ui::app;

template <class T>
T* addGridObject(rp::TfrPage& page, const std::string& className, const std::string& name) {
    auto made = rp::ObjectRegistry::Instance().Create(className);
    auto* typed = dynamic_cast<T*>(made.get());
    EXPECT_NE(typed, nullptr) << className;
    if (!typed) return nullptr;
    made.release();
    page.Add(std::unique_ptr<rp::TfrView>(typed));
    typed->Name = name;
    return typed;
}

Variant get(const rp::TfrView& v, std::string_view name) {
    Variant value;
    EXPECT_TRUE(v.GetProperty(name, value)) << name;
    return value;
}

Variant call(rp::TfrView& v, const std::string& method, std::vector<Variant> args = {}) {
    Variant result;
    EXPECT_TRUE(v.CallMethod(method, args, result)) << method;
    return result;
}

Variant txt(const std::string& s) { return Variant(s); }

class DataGridTest : public ReportObjectsSuite {
protected:
    static void SetUpTestSuite() { OpenWithReportObjects("datagrid.fdb"); }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }

    void SetUp() override {
        app().reset();
        ExecStatement(MainConnectionName, "DELETE FROM Doc");
        for (int id : {1, 2})
            ExecStatement(MainConnectionName,
                          "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:Id, 1, 1, :K, 0)",
                          {{"Id", Variant(id)}, {"K", Variant(id * 10)}});
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }

    static rp::TfrPage& dialogPage(rp::TfrReport& r) {
        rp::TfrPage& d = r.AddPage();
        d.Type = rp::PageType::Dialog;
        d.Visible = false;
        return d;
    }

    // An open cached query over Doc with its modify statement, and a grid
    // on it with the columns Kol, IdDoc (read-only) and Id.
    rc::TfrBDBGrid* gridOnDoc(rp::TfrPage& d, rc::TfrBDEQueryCache*& q) {
        q = addGridObject<rc::TfrBDEQueryCache>(d, "TfrBDEQueryCache", "qCache");
        q->SetSqlText("select Id, IdDoc, Kol from Doc where IdDoc = 1 order by Id");
        call(*q, "OPEN");
        call(*q, "INITMODIFYSQL", {txt("Doc"), txt("id")});
        auto* g = addGridObject<rc::TfrBDBGrid>(d, "TfrBDBGrid", "Grid1");
        g->SetProperty("DataSource", txt("qCache"));
        g->Grid().ClearColumns();
        for (const char* f : {"KOL", "IDDOC", "ID"}) g->Grid().CreateColumn()->SetFieldName(f);
        call(*g, "COLUMNS.READONLY", {Variant(std::int64_t{1}), Variant(true)});
        g->SetProperty("RowSelect", Variant(false));
        return g;
    }

    std::vector<std::int64_t> storedKol() {
        std::vector<std::int64_t> out;
        for (const auto& r : SelectRows(MainConnectionName, "SELECT Kol FROM Doc ORDER BY Id").Rows)
            out.push_back(r[0].toInt());
        return out;
    }

    MessageHandler previous;
    std::vector<std::string> boxes;
};

TEST_F(DataGridTest, RowsSelectedReadsTheMarksInMarkingOrder) {
    struct Row {
        const char* written;
        const char* read;
    };
    for (const Row& row : {Row{",7, 3,,", ",7,3,"}, Row{"7,3", ",7,3,"}, Row{"", ","}, Row{"3,x", ",3,0,"}}) {
        SCOPED_TRACE(row.written);
        rp::TfrReport r;
        auto* g = addGridObject<rc::TfrBDBGrid>(dialogPage(r), "TfrBDBGrid", "Grid1");
        g->SetProperty("FieldId", txt("Id"));
        g->SetProperty("RowSelect", Variant(true));
        g->SetProperty("RowsSelected", txt(row.written));
        EXPECT_EQ(get(*g, "RowsSelected").toString(), row.read);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DataGridTest, MarksWrittenWithRowSelectOffShowOnceItIsOn) {
    rp::TfrReport r;
    auto* g = addGridObject<rc::TfrBDBGrid>(dialogPage(r), "TfrBDBGrid", "Grid1");
    g->SetProperty("FieldId", txt("Id"));
    g->SetProperty("RowSelect", Variant(false));
    g->SetProperty("RowsSelected", txt("7,3"));
    EXPECT_EQ(g->Marker().Grid.get(), nullptr);
    g->SetProperty("RowSelect", Variant(true));
    EXPECT_EQ(g->Marker().Grid.get(), &g->Grid());
    EXPECT_EQ(get(*g, "RowsSelected").toString(), ",7,3,");
    EXPECT_TRUE(get(*g, "RowSelect").toBool());
}

TEST_F(DataGridTest, RowSelectWithoutFieldIdWarnsAndMarksNothing) {
    rp::TfrReport r;
    auto* g = addGridObject<rc::TfrBDBGrid>(dialogPage(r), "TfrBDBGrid", "Grid1");
    g->SetProperty("FieldId", txt(""));
    g->SetProperty("RowSelect", Variant(true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Ошибка при изменении свойства \"RowSelect\" - не определено свойство \"FieldId\"");
    EXPECT_EQ(g->Marker().Grid.get(), nullptr);
    EXPECT_TRUE(get(*g, "ReadOnly").toBool());
    // Every load of such a grid says it again; one with a key field does not.
    rp::TfrReport run;
    run.LoadFromString(r.SaveToString());
    EXPECT_EQ(boxes.size(), 2u);
    g->SetProperty("FieldId", txt("Id"));
    g->SetProperty("RowSelect", Variant(true));
    rp::TfrReport quiet;
    quiet.LoadFromString(r.SaveToString());
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(DataGridTest, KeyAndShiftTellTheLastKeyPressed) {
    struct Row {
        qx::ui::ShiftState held;
        const char* shift;
    };
    rp::TfrReport r;
    auto* g = addGridObject<rc::TfrBDBGrid>(dialogPage(r), "TfrBDBGrid", "Grid1");
    for (const Row& row : {Row{shift::Shift, ",Shift"}, Row{shift::Ctrl | shift::Shift | shift::Alt, "Ctrl,Shift,Alt"},
                           Row{shift::Ctrl, "Ctrl"}, Row{shift::None, ""}}) {
        SCOPED_TRACE(row.shift);
        qx::ui::KeyCode key = vk::F5;
        g->Grid().keyDown(key, row.held);
        EXPECT_EQ(get(*g, "Key").toInt(), vk::F5);
        EXPECT_EQ(get(*g, "Shift").toString(), row.shift);
    }
}

TEST_F(DataGridTest, ReadOnlyColumnsStaySoAcrossSavesAndTabPassesThem) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    rc::TfrBDEQueryCache* q = nullptr;
    rc::TfrBDBGrid* g = gridOnDoc(d, q);
    EXPECT_TRUE(call(*g, "COLUMNS.READONLY", {Variant(std::int64_t{1})}).toBool());
    std::string text = r.SaveToString();
    for (int round = 0; round < 3; ++round) {
        rp::TfrReport next;
        next.LoadFromString(text);
        auto* loaded = dynamic_cast<rc::TfrBDBGrid*>(next.FindObject("Grid1"));
        ASSERT_NE(loaded, nullptr);
        EXPECT_FALSE(call(*loaded, "COLUMNS.READONLY", {Variant(std::int64_t{0})}).toBool());
        EXPECT_TRUE(call(*loaded, "COLUMNS.READONLY", {Variant(std::int64_t{1})}).toBool());
        EXPECT_FALSE(call(*loaded, "COLUMNS.READONLY", {Variant(std::int64_t{2})}).toBool());
        EXPECT_EQ(call(*loaded, "COLUMNS.FIELDNAME", {Variant(std::int64_t{2})}).toString(), "ID");
        text = next.SaveToString();
    }
    // Editing: Tab from Kol lands on Id, Shift+Tab goes back to Kol.
    g->Grid().setFocusedColumn(0);
    qx::ui::KeyCode key = vk::Tab;
    g->Grid().keyDown(key, shift::None);
    EXPECT_EQ(g->Grid().focusedColumn(), 2);
    key = vk::Tab;
    g->Grid().keyDown(key, shift::Shift);
    EXPECT_EQ(g->Grid().focusedColumn(), 0);
}

TEST_F(DataGridTest, AutoPostWritesAnEditedRowOfACachedQueryAtOnce) {
    for (bool autoPost : {true, false}) {
        SCOPED_TRACE(autoPost);
        ExecStatement(MainConnectionName, "UPDATE Doc SET Kol = Id * 10");
        rp::TfrReport r;
        rp::TfrPage& d = dialogPage(r);
        rc::TfrBDEQueryCache* q = nullptr;
        rc::TfrBDBGrid* g = gridOnDoc(d, q);
        g->SetProperty("AutoPost", Variant(autoPost));
        g->Formats = {"#0.00"};
        // The engine writes the report before a run: the grid gets ready.
        r.SaveToString();
        call(*q, "FIRST");
        call(*q, "EDIT");
        call(*q, "FIELDS.SET", {txt("KOL"), Variant(std::int64_t{1234})});
        EXPECT_EQ(q->Data()->fieldByName("KOL").displayText(), "1234.00");
        call(*q, "POST");
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(storedKol(), (std::vector<std::int64_t>{autoPost ? 1234 : 10, 20}));
        EXPECT_EQ(q->PendingChanges(), autoPost ? 0 : 1);
    }
    // A row the database no longer has: the error is shown, the row stays pending.
    rp::TfrReport r;
    rc::TfrBDEQueryCache* q = nullptr;
    rc::TfrBDBGrid* g = gridOnDoc(dialogPage(r), q);
    g->SetProperty("AutoPost", Variant(true));
    r.SaveToString();
    ExecStatement(MainConnectionName, "DELETE FROM Doc WHERE Id = 1");
    call(*q, "FIRST");
    call(*q, "EDIT");
    call(*q, "FIELDS.SET", {txt("KOL"), Variant(std::int64_t{7})});
    call(*q, "POST");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(q->PendingChanges(), 1);
}

TEST_F(DataGridTest, LoadUserSettingRestoresTheUsersMovedColumns) {
    auto titles = [](rc::TfrBDBGrid& g) {
        std::vector<std::string> out;
        for (auto* c : g.Grid().visibleColumns()) out.push_back(c->fieldName());
        return out;
    };
    {
        rp::TfrReport r;
        rp::TfrPage& d = dialogPage(r);
        rc::TfrBDEQueryCache* q = nullptr;
        rc::TfrBDBGrid* g = gridOnDoc(d, q);
        g->Grid().Columns(2)->setIndex(0);
        ASSERT_EQ(titles(*g), (std::vector<std::string>{"ID", "KOL", "IDDOC"}));
        EXPECT_TRUE(call(*g, "SAVEUSERSETTING", {txt("5")}).toBool());
    }
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    rc::TfrBDEQueryCache* q = nullptr;
    rc::TfrBDBGrid* g = gridOnDoc(d, q);
    EXPECT_TRUE(call(*g, "LOADUSERSETTING", {txt("5")}).toBool());
    EXPECT_EQ(titles(*g), (std::vector<std::string>{"ID", "KOL", "IDDOC"}));
    // Another user has the designed layout.
    rp::TfrReport other;
    rc::TfrBDBGrid* h = gridOnDoc(dialogPage(other), q);
    call(*h, "LOADUSERSETTING", {txt("6")});
    EXPECT_EQ(titles(*h), (std::vector<std::string>{"KOL", "IDDOC", "ID"}));
    // Before a run the grid takes the layout of the report's USERID.
    rp::TfrReport run;
    rc::TfrBDBGrid* k = gridOnDoc(dialogPage(run), q);
    run.ScriptVariables.Set("USERID", Variant(std::int64_t{5}));
    run.SaveToString();
    EXPECT_EQ(titles(*k), (std::vector<std::string>{"ID", "KOL", "IDDOC"}));
}

// The designer's Columns editor of a grid.
void editColumns(rp::TfrDesigner& designer, rc::TfrBDBGrid& g) {
    std::vector<rp::TfrPropertyInfo> props;
    g.DesignProperties(props);
    auto editor = std::find_if(props.begin(), props.end(), [](const auto& p) { return p.Name == "Columns"; });
    ASSERT_NE(editor, props.end());
    ASSERT_TRUE(editor->Editor);
    editor->Editor(designer, g);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

std::vector<std::string> fieldsOf(const rc::TfrBDBGrid& g) {
    std::vector<std::string> out;
    for (int i = 0; i < g.Grid().ColumnCount(); ++i) out.push_back(g.Grid().Columns(i)->fieldName());
    return out;
}

TEST_F(DataGridTest, ColumnDialogCancelledChangesNothingAndRefusesAWidthThatIsNoNumber) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    rc::TfrBDEQueryCache* q = nullptr;
    rc::TfrBDBGrid* g = gridOnDoc(d, q);
    g->Grid().Columns(0)->setWidth(80);
    rp::TfrDesigner designer(r);
    designer.Page = &d;
    app().responder()
        .whenShown("frmColumnSet")
        .action([](qx::ui::Form& f) {
            auto& form = static_cast<TfrmColumnSet&>(f);
            EXPECT_EQ(f.caption(), "Свойства столбцов");
            EXPECT_EQ(form.lbColumn->items().size(), 3u);
            EXPECT_EQ(form.edtWidth->text(), "80");
            // Typing a text that is no number, or emptying the field, is
            // refused with the conversion error; leaving shows the kept width.
            for (const char* bad : {"abc", ""})
                EXPECT_THROW(form.edtWidth->setText(bad), EConvertError) << bad;
            form.WidthExit();
            EXPECT_EQ(form.edtWidth->text(), "80");
            EXPECT_EQ(form.Columns()[0]->width(), 80);
            form.CreateClick();
            EXPECT_EQ(form.lbColumn->items().back(), "Столбец 3");
            form.lbColumn->setItemIndex(0);
            form.ShowColumn();
            form.MoveClick(1);
            EXPECT_EQ(form.edtIndex->text(), "1");
            for (int i = 0; i < 4; ++i) {
                form.lbColumn->setItemIndex(0);
                form.ShowColumn();
                form.DeleteClick();
            }
            EXPECT_TRUE(form.lbColumn->items().empty());
            EXPECT_FALSE(form.btnDelete->enabled());
        })
        .action([](qx::ui::Form& f) { f.setModalResult(qx::ui::mr::Cancel); });
    editColumns(designer, *g);
    EXPECT_FALSE(designer.Modified);
    EXPECT_EQ(fieldsOf(*g), (std::vector<std::string>{"KOL", "IDDOC", "ID"}));
    EXPECT_EQ(g->Grid().Columns(0)->width(), 80);
}

TEST_F(DataGridTest, ColumnDialogGivesANumericFieldItsFormatAndTheObjectTakesTheColumns) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    rc::TfrBDEQueryCache* q = nullptr;
    rc::TfrBDBGrid* g = gridOnDoc(d, q);
    static_cast<TcsColumn*>(g->Grid().Columns(2))->SetFieldName("id");
    rp::TfrDesigner designer(r);
    designer.Page = &d;
    app().responder()
        .whenShown("frmColumnSet")
        .action([](qx::ui::Form& f) {
            auto& form = static_cast<TfrmColumnSet&>(f);
            // A field named in lower case is found.
            form.lbColumn->setItemIndex(2);
            form.ShowColumn();
            ASSERT_GE(form.cmbField->itemIndex(), 0);
            EXPECT_EQ(form.cmbField->items()[static_cast<size_t>(form.cmbField->itemIndex())], "ID");
            // A new column on Kol: numeric, so "#0.00" and to the right.
            form.CreateClick();
            form.cmbField->setItemIndex(form.cmbField->indexOf("KOL"));
            form.FieldChanged();
            EXPECT_EQ(form.edtMask->text(), "#0.00");
            EXPECT_EQ(form.cmbAlign->itemIndex(), 1);
            form.edtCaption->setText("Количество");
            form.CaptionChanged();
            EXPECT_EQ(form.lbColumn->items().back(), "Количество");
            form.cmbReadOnly->setItemIndex(0);
            form.ReadOnlyChanged();
            form.MoveClick(-1);
            form.lbColumn->setItemIndex(0);
            form.ShowColumn();
            form.DeleteClick();
        })
        .action([](qx::ui::Form& f) { f.setModalResult(qx::ui::mr::Ok); });
    editColumns(designer, *g);
    EXPECT_TRUE(designer.Modified);
    EXPECT_EQ(fieldsOf(*g), (std::vector<std::string>{"IDDOC", "KOL", "id"}));
    EXPECT_EQ(g->Formats, (std::vector<std::string>{"", "#0.00", ""}));
    EXPECT_TRUE(call(*g, "COLUMNS.READONLY", {Variant(std::int64_t{1})}).toBool());
    EXPECT_EQ(call(*g, "COLUMNS.CAPTION", {Variant(std::int64_t{1})}).toString(), "Количество");
    // Before a run the format goes onto the field.
    r.SaveToString();
    call(*q, "FIRST");
    call(*q, "EDIT");
    call(*q, "FIELDS.SET", {txt("KOL"), Variant(1234.5)});
    EXPECT_EQ(q->Data()->fieldByName("KOL").displayText(), "1234.50");
    // Thousands typed apart by a blank are taken.
    call(*g, "COLUMNS.READONLY", {Variant(std::int64_t{1}), Variant(false)});
    g->Grid().setFocusedColumn(1);
    g->Grid().showEditor();
    ASSERT_NE(g->Grid().editor(), nullptr);
    g->Grid().editor()->setText("1 234,5");
    g->Grid().commitEditor();
    EXPECT_EQ(q->Data()->fieldByName("KOL").asFloat(), 1234.5);
}

TEST_F(DataGridTest, AReportScriptMarksRowsAndReadsTheColumns) {
    rp::TfrReport r;
    rp::TfrPage& d = dialogPage(r);
    rc::TfrBDEQueryCache* q = nullptr;
    gridOnDoc(d, q);
    addGridObject<rc::TfrEditControl>(d, "TfrEditControl", "edtOut");
    d.Script = {"Grid1.FieldId := 'Id';", "Grid1.RowSelect := True;", "Grid1.RowsSelected := '7, 3';",
                "Grid1.Columns.Caption[0] := 'Кол-во';",
                "edtOut.Text := Grid1.RowsSelected + ' ' + Grid1.Columns.Caption[0] + ' ' + "
                "Grid1.Columns.FieldName[2];",
                "if Grid1.Columns.ReadOnly[1] then edtOut.Text := edtOut.Text + ' ro';",
                "Grid1.SaveUserSetting(5);"};
    rp::TfrPage& p = r.AddPage();
    auto* band = p.Add<rp::TfrBandView>("Title");
    band->Type = rp::BandType::ReportTitle;
    band->SetBounds(0, 0, 500, 20);
    p.Add<rp::TfrMemoView>("Line")->SetBounds(0, 0, 480, 20);
    p.FindObject("Line")->SetMemoText("[edtOut.Text]");
    ASSERT_TRUE(r.PrepareReport());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::vector<std::string> lines;
    for (const auto& page : r.Prepared.Pages)
        for (const auto& o : page.objects)
            if (o.name == "Line") lines.push_back(o.text);
    EXPECT_EQ(lines, (std::vector<std::string>{",7,3, Кол-во ID ro"}));
}

TEST_F(DataGridTest, SpaceMarksTheRowAndInsertAddsNoneWhenAppendingIsOff) {
    rp::TfrReport r;
    rc::TfrBDEQueryCache* q = nullptr;
    rc::TfrBDBGrid* g = gridOnDoc(dialogPage(r), q);
    g->SetProperty("FieldId", txt("Id"));
    g->SetProperty("RowSelect", Variant(true));
    call(*q, "FIRST");
    qx::ui::KeyCode key = vk::Space;
    g->Grid().keyDown(key, shift::None);
    call(*q, "NEXT");
    key = vk::Space;
    g->Grid().keyDown(key, shift::None);
    EXPECT_EQ(get(*g, "RowsSelected").toString(), ",1,2,");
    // The object's binding is back after the marker's keys.
    EXPECT_TRUE(static_cast<bool>(g->Grid().OnKeyDown));
    g->SetProperty("RowSelect", Variant(false));
    g->SetProperty("CanAppendRecord", Variant(false));
    EXPECT_FALSE(get(*g, "CanAppendRecord").toBool());
    key = vk::Insert;
    g->Grid().keyDown(key, shift::None);
    EXPECT_FALSE(q->Data()->editing());
    g->SetProperty("CanAppendRecord", Variant(true));
    key = vk::Insert;
    g->Grid().keyDown(key, shift::None);
    EXPECT_TRUE(q->Data()->editing());
}

} // namespace report_data_grid_test
