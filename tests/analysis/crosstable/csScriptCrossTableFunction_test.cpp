/*
 * Stores Pascal scripts in ListScripts, runs them by Id through a TcsScripter and checks the
 * TcsCrossTableFrame they build, the rows it writes and the variables the script leaves behind.
 * The budget script opens a modal dialog, so its checks sit in an action registered with the
 * responder before the run. The events script puts its frame on a form that is already shown, so
 * that frame outlives the run and the test drives it directly. Script classes are looked up in a
 * global unit, which SetUp rebuilds after the registrations are made.
 */
#include "analysis/crosstable/csScriptCrossTableFunction.h"

#include "CrossTableFixture.h"
#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/ui/RecordingCanvas.h"
#include "script/library/csFunctions.h"
#include "script/library/csScripter.h"
#include "ui/base/ScriptComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qx::ui;
using Lines = std::vector<std::string>;

namespace cross_script_test {

// What a menu script of the budget does: a dialog with the cross table of
// budget 11, its articles grouped by their groups, one column per division.
constexpr const char* kBudgetScript = R"(var
  F: TcsFormDialog;
  CT: TcsCrossTableFrame;
  qRows, qCols: TcsQuery;

procedure NewCell(DataSet: TDataSet);
begin
  DataSet.FieldByName('IDBUDGET').AsInteger := 11;
end;

begin
  F := TcsFormDialog.Create(Application);
  F.Caption := 'Бюджет по подразделениям';
  qRows := TcsQuery.Create(F);
  qRows.SQL.Text := 'select a.Id, a.Code, a.Name, g.Name as GroupName from BUD_ARTICLE a ' +
    'join BUD_ARTICLEGROUP g on g.Id = a.IdGroup order by g.Code, a.Code';
  qRows.Open;
  qCols := TcsQuery.Create(F);
  qCols.SQL.Text := 'select Id, Code, Name from BUD_DEVISION order by Code';
  CT := TcsCrossTableFrame.Create(F);
  CT.Parent := F.pnlTop;
  CT.Align := alClient;
  CT.DataSetRows := qRows;
  CT.DataSetColumns := qCols;
  CT.DataSetData := qRows;
  CT.FieldsForTree.Add('GROUPNAME');
  CT.FieldsForTree.Add('NAME');
  CT.FieldNamesForRow.Add('CODE=Код');
  CT.FieldIdForRow := 'ID';
  CT.FieldIdForColumn := 'ID';
  CT.FieldNameForColumn := 'NAME';
  CT.ClientDataSet.DatabaseName := qRows.DatabaseName;
  CT.ClientDataSet.SQL.Text := 'select Id, IdBudget, IdArticle, IdDevision, Summa from BUD_OPER where IdBudget = 11';
  CT.ClientDataSet.OnNewRecord := 'NewCell';
  CT.FieldIdForRowInData := 'IDARTICLE';
  CT.FieldIdForColumnInData := 'IDDEVISION';
  CT.FieldNameForData := 'SUMMA';
  CT.LoadGrid;
  CT.LoadData;
  F.ShowModal;
  F.Free;
end.)";

// Adds a scripter and a host form to the database, message boxes, prepared answers and frame
// pointer inherited from the base fixture.
class CrossScriptTest : public CrossTableFixture {
protected:
    // Order matters: the connection hook and the script classes are registered first, then the
    // global unit is dropped and built again. A unit built before the registrations would not hold
    // the frame's class, and the scripts would fail to compile.
    void SetUp() override {
        CrossTableFixture::SetUp();
        FunctionsHost().MainDatabaseName = [] { return std::string(MainConnectionName); };
        RegisterFunctionLibrary();
        qx::modules::InstallModuleScriptClasses();
        qx::script::resetGlobalUnit();
        qx::script::globalUnit();
        scripter.DatabaseName = MainConnectionName;
        // Leaves the table empty, so the fixed Ids 1 and 7 used by the tests cannot meet rows from
        // the base data.
        exec("DELETE FROM ListScripts");
    }
    // Forms go first, while the script unit their events were bound through still exists; the base
    // fixture, set up first, is torn down last.
    void TearDown() override {
        qx::ui::app().reset();
        FunctionsHost() = {};
        qx::script::resetGlobalUnit();
        CrossTableFixture::TearDown();
    }
    // The name "S" + Id is what Engine() is later asked for, so script 1 is found as "S1". The
    // text goes in as a parameter because the scripts are full of quotes.
    void store(int id, const std::string& text) {
        exec("INSERT INTO ListScripts (Id, Name, Lang, Script, IsMenu, Description) VALUES (:Id, :Name, 0, :Text, 1, :D)",
             {{"Id", qx::db::Value(id)},
              {"Name", qx::db::Value("S" + std::to_string(id))},
              {"Text", qx::db::Value(text)},
              {"D", qx::db::Value("Бюджет по подразделениям")}});
    }
    // Runs a script made from a text with the variable Host (a shown form)
    // known to it; the frame it makes on Host is the test's to drive.
    TcsCrossTableFrame& runOnHost(const std::string& text) {
        host = qx::ui::app().createForm<Form>("frmHost");
        host->setClientSize(700, 400);
        host->show();
        store(1, text);
        // The script uses Host without declaring it, so the variable has to be there before the
        // script runs. The hook is cleared after the run, and later runs get no Host.
        scripter.OnBeforeRun = [this](qx::script::Script& e) { e.setVariable("Host", qx::script::componentRef(host)); };
        std::string error;
        EXPECT_TRUE(scripter.RunScriptByIdEx(1, false, error)) << error;
        scripter.OnBeforeRun = nullptr;
        for (Component* c : host->components())
            if (auto* f = dynamic_cast<TcsCrossTableFrame*>(c)) frame = f;
        EXPECT_NE(frame, nullptr);
        return *frame;
    }

    TcsScripter scripter;
    // Stays null in tests that do not call runOnHost; the application owns the form and frees it
    // on reset.
    Form* host = nullptr;
};

// The budget script's frame on Host, with its events bound to procedures.
const std::string kEventsScript = R"(var
  CT: TcsCrossTableFrame;
  Q, C: TcsQuery;
  Selected: Integer;

procedure CellSelected(Sender: TObject);
begin
  Selected := Selected + 1;
  CT.Modified := False;
end;

procedure PaintCell(Sender: TObject; IdForRow, IdForColumn: Integer; Focused: Boolean; var BackGroundColor, FontColor: Integer);
begin
  if IdForRow = 22 then BackGroundColor := 255;
  FontColor := 0;
end;

procedure NewValue(Sender: TObject; IdForRow, IdForColumn: Integer; var NewText_: String);
begin
  if (IdForRow = 21) and (IdForColumn = 32) then NewText_ := '0';
end;

begin
  Q := TcsQuery.Create(Host);
  Q.SQL.Text := 'select Id, Code, Name from BUD_ARTICLE order by Code';
  Q.Open;
  CT := TcsCrossTableFrame.Create(Host);
  CT.Parent := Host;
  CT.Align := alClient;
  CT.DataSetRows := Q;
  C := TcsQuery.Create(Host);
  C.SQL.Text := 'select Id, Name from BUD_DEVISION order by Code';
  CT.DataSetColumns := C;
  CT.FieldNamesForRow.Add('NAME=Статья');
  CT.FieldIdForRow := 'ID';
  CT.FieldIdForColumn := 'ID';
  CT.FieldNameForColumn := 'NAME';
  CT.ClientDataSet.DatabaseName := Q.DatabaseName;
  CT.ClientDataSet.SQL.Text := 'select Id, IdBudget, IdArticle, IdDevision, Summa from BUD_OPER where IdBudget = 11';
  CT.FieldIdForRowInData := 'IDARTICLE';
  CT.FieldIdForColumnInData := 'IDDEVISION';
  CT.FieldNameForData := 'SUMMA';
  CT.onPaintCell := 'PaintCell';
  CT.onSetNewValue := 'NewValue';
  CT.LoadGrid;
  CT.LoadData;
  CT.onSelectCell := 'CellSelected';
end.)";

} // namespace cross_script_test

using cross_script_test::CrossScriptTest;
using cross_script_test::kBudgetScript;
using cross_script_test::kEventsScript;

TEST_F(CrossScriptTest, AMenuScriptShowsTheBudgetTableWhereTheUserTypesSavesReloadsAndDeletes) {
    store(7, kBudgetScript);
    // The script's menu item: its slot in the rights tree under "Скрипты".
    exec("UPDATE ListScripts SET IdTreeTask = 375001 WHERE Id = 7");
    // Id1 carries the script's Id, 7, while TypeOper 375001 is the code by which the menu finds
    // the section that opens the item.
    exec("INSERT INTO TreeTask (Id, Parent, TypeOper, Name, IsMenuItem, Id1, Id2) "
         "VALUES (375001, 375000, 375001, 'Бюджет по подразделениям', 1, 7, 0)");
    // Sections cover ranges of codes, so the item is matched by Code <= 375001 <= CodeTo and not
    // by equality. The section found names RunScriptById as its opener, and Id1 supplies the Id to
    // run.
    const qx::modules::Section* section = nullptr;
    for (auto [m, s] : qx::modules::ModuleSections())
        if (s->Code <= 375001 && 375001 <= s->CodeTo) section = s;
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->Opener, "RunScriptById");
    const int scriptId = int(value("SELECT Id1 FROM TreeTask WHERE TypeOper = 375001").asInt64());

    // The checks in the action count for nothing if the dialog never opens; this flag, tested
    // after the run, proves that they were reached.
    bool shown = false;
    qx::ui::app().responder().whenShown("TcsFormDialog").action([&](Form& f) {
        shown = true;
        TcsCrossTableFrame* ct = nullptr;
        for (Component* c : f.components())
            if (auto* x = dynamic_cast<TcsCrossTableFrame*>(c)) ct = x;
        // A failed ASSERT leaves just this lambda; the script then goes on to F.Free, and the
        // checks after the run still execute.
        ASSERT_NE(ct, nullptr);
        frame = ct;
        EXPECT_TRUE(ct->VSTFS->visible());
        ct->VSTFS->setFocus();
        TVirtualNode* income = ct->VSTFS->GetFirst();
        ct->VSTFS->ChangeFocus(income, 1);
        f.pressKey(vk::Return);  // the group opens
        f.pressKey(vk::Down);    // Продажи
        // Focus starts in column 1, so three steps right reach column 4, the first division (31).
        // Columns 0 to 3 are the frozen ones, with the row total in column 3.
        for (int i = 0; i < 3; ++i) f.pressKey(vk::Right);
        // 5 -> 8, typed
        f.pressKey('8', shift::None, U'8');
        // The digit starts the cell editor, and the pending messages have to be handled before
        // Return can confirm the value.
        qx::ui::app().processMessages();
        f.pressKey(vk::Return);
        EXPECT_EQ(ct->StatusBar1->panels()[2].text, "Изменено");
        ct->ToolButtonSave->click();
        // stored() gives budget, article, division and sum: article 21 at division 31 went from 5
        // to 8.
        EXPECT_EQ(stored()[0], "11 21 31 8");
        EXPECT_FALSE(ct->Modified());
        // A typed letter is refused; a reload asks about the change: Cancel, No, Yes.
        boxes.clear();
        // F2 opens the editor on the existing value, so no digit is needed to start it. The
        // refused text leaves the cell as it was, and Right then moves on to column 5, division
        // 32.
        f.pressKey(vk::F2);
        f.typeText("x");
        f.pressKey(vk::Return);
        EXPECT_EQ(boxes, Lines{"Введите число"});
        f.pressKey(vk::Right);  // Магазин: 7 -> 70
        f.pressKey('7', shift::None, U'7');
        qx::ui::app().processMessages();
        f.typeText("0");
        f.pressKey(vk::Return);
        // 3 is Cancel: the reload does not happen, and both the mark and the typed 70 stay.
        answer = 3;
        ct->ToolButtonLoadData->click();
        EXPECT_TRUE(ct->Modified());
        EXPECT_EQ(ct->CellText(ct->VSTFS->FocusedNode(), 5), "70.00");
        // 2 is No: the change is dropped and the stored 7 comes back. Focus survives the reload,
        // so the 9 typed next lands in the same cell.
        answer = 2;
        ct->ToolButtonLoadData->click();
        EXPECT_FALSE(ct->Modified());
        EXPECT_EQ(ct->CellText(ct->VSTFS->FocusedNode(), 5), "7.00");
        f.pressKey('9', shift::None, U'9');
        qx::ui::app().processMessages();
        f.pressKey(vk::Return);
        // 1 is Yes: the reload saves first, so 9 reaches the database without a click on the save
        // button.
        answer = 1;
        ct->ToolButtonLoadData->click();
        EXPECT_EQ(stored()[1], "11 21 32 9");
        // A new cell: Зарплата at the store; then 0 takes Продажи's away.
        TVirtualNode* expenses = ct->VSTFS->GetFirst()->NextSibling();
        // LastChild is article 24, which has no row for division 31 yet. Saving therefore inserts
        // one, and the script's NewCell supplies its budget, 11.
        ct->VSTFS->SetExpanded(expenses, true);
        ct->VSTFS->ChangeFocus(expenses->LastChild(), 4);
        f.pressKey('4', shift::None, U'4');
        qx::ui::app().processMessages();
        f.pressKey(vk::Return);
        // The income node was fetched before the reloads and is used again here: LoadData
        // refreshes the values and leaves the nodes made by LoadGrid in place.
        ct->VSTFS->ChangeFocus(income->FirstChild(), 4);
        f.pressKey('0', shift::None, U'0');
        qx::ui::app().processMessages();
        f.pressKey(vk::Return);
        ct->ToolButtonSave->click();
        EXPECT_FALSE(ct->Modified());
    }).result(mr::Ok);
    std::string error;
    ASSERT_TRUE(scripter.RunScriptByIdEx(scriptId, false, error)) << error;
    EXPECT_TRUE(shown);
    // 21/31 is gone because of the typed 0, 21/32 holds the 9 saved by the reload, and 24/31 is
    // the new cell. The row of budget 12 lies outside the script's query and is unchanged.
    EXPECT_EQ(stored(), (Lines{"11 21 32 9", "11 22 32 2", "11 23 31 10", "11 24 31 4", "12 21 31 100"}));
}

TEST_F(CrossScriptTest, ScriptProceduresCheckValuesColourCellsAndTakeTheModifiedMarkBack) {
    TcsCrossTableFrame& f = runOnHost(kEventsScript);
    ASSERT_TRUE(f.VSTFS->visible());
    // This script adds no FieldsForTree, so the articles are the top-level nodes: 21 first, then
    // 22.
    TVirtualNode* sales = f.VSTFS->GetFirst();
    TVirtualNode* services = sales->NextSibling();
    // The script turns 3 for Продажи at the shop into 0: the cell goes.
    f.VSTFSNewText(sales, 5, "3");
    EXPECT_EQ(f.CellText(sales, 5), "");
    // Column 3 is the row total: 5 + 7 at first, and 5 once the value at division 32 is gone.
    EXPECT_EQ(f.CellText(sales, 3), "5");
    f.SaveData();
    // An emptied cell is saved as a deleted row, not as a row with a zero sum.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BUD_OPER WHERE IdArticle = 21 AND IdDevision = 32").asInt64(), 0);

    // Paints the whole tree onto a recording canvas of the same size and takes the fill found at
    // the centre of the cell; color::None means that nothing was filled there.
    auto colourAt = [&](TVirtualNode* n, int column) {
        RecordingCanvas canvas({f.VSTFS->width(), f.VSTFS->height()});
        f.VSTFS->paint(canvas);
        Rect r = f.VSTFS->GetDisplayRect(n, column);
        const auto* fill = canvas.fillAt(r.left + r.width / 2, r.top + r.height / 2);
        return fill ? fill->color : color::None;
    };
    // Services is article 22, for which PaintCell returns 255. In a Delphi colour number the low
    // byte is red, so 255 is pure red.
    EXPECT_EQ(colourAt(services, 4), color::Red);
    // The script's colour applies only while OnSelectCell is assigned: with that handler cleared,
    // the same cell is painted in the tree's own colour. The handler is put back because the next
    // step depends on it.
    NotifyEvent select = f.OnSelectCell;
    f.OnSelectCell = nullptr;
    EXPECT_EQ(colourAt(services, 4), f.VSTFS->color());
    f.OnSelectCell = select;

    // Selecting a cell runs the script, which takes the mark back: no question.
    f.VSTFSNewText(services, 4, "6");
    EXPECT_TRUE(f.Modified());
    // Moving the focus fires CellSelected, which counts the call and sets CT.Modified to False.
    // That also empties the status panel.
    ASSERT_TRUE(f.VSTFS->ChangeFocus(services, 4));
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(f.StatusBar1->panels()[2].text, "");
    // The script's variables can still be read after it has ended. The count is 1 because
    // onSelectCell is bound after LoadGrid and LoadData, so building the table adds nothing to it.
    EXPECT_EQ(scripter.Engine("S1")->variable("Selected").toString(), "1");
    boxes.clear();
    f.LoadData();
    EXPECT_TRUE(boxes.empty());
    // With the mark gone, LoadData asks nothing and drops the unsaved 6; article 22 has no stored
    // value at division 31.
    EXPECT_EQ(f.CellText(services, 4), "");
}

TEST_F(CrossScriptTest, ScriptsReachTheFrameAndItsPartsAndTheModuleTakesItsNamesWithIt) {
    // A replace of length 0 is an insertion: the new declarations go in front of Selected, inside
    // the script's var section.
    std::string text = std::string(kEventsScript)
                           .replace(std::string(kEventsScript).find("  Selected: Integer;"), 0,
                                    "  R1, R2, R3, R6: String;\n  R4, R8: Integer;\n  R5, R7: Boolean;\n");
    // Swaps the closing "end." for more statements and a new "end.", so they run after the table
    // is loaded and the events are bound.
    TcsCrossTableFrame& f = runOnHost(text.replace(
        text.rfind("end."), 4,
        "  R1 := CT.VSTFS.ClassName; R2 := CT.ToolBar.ClassName; R3 := CT.StatusBar.ClassName;\n"
        "  R4 := CT.ClientDataSet.RecordCount; R5 := CT.Modified; CT.Modified := True;\n"
        "  R6 := CT.FieldNamesForRow.Text; R7 := CT.ShowSum; CT.SumCaption := 'Всего';\n"
        "  R8 := CT.VSTFS.FreezeScrollColumnCount; CT.VSTFS.DefaultNodeHeight := 20;\n"
        "end."));
    qx::script::Script* e = scripter.Engine("S1");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->variable("R1").toString(), "TVirtualStringTreeFreezeScroll");
    EXPECT_EQ(e->variable("R2").toString(), "TToolBar");
    EXPECT_EQ(e->variable("R3").toString(), "TStatusBar");
    // Budget 11 starts with four rows: 21/31, 21/32, 22/32 and 23/31.
    EXPECT_EQ(e->variable("R4").toString(), "4");
    // R5 was read before the script set Modified to True, so it is False while the frame itself is
    // now marked.
    EXPECT_FALSE(e->variable("R5").toBool());
    EXPECT_TRUE(f.Modified());
    EXPECT_EQ(f.StatusBar1->panels()[2].text, "Изменено");
    EXPECT_EQ(e->variable("R6").toString(), "NAME=Статья\r\n");
    EXPECT_TRUE(e->variable("R7").toBool());
    EXPECT_EQ(f.SumCaption, "Всего");
    // Four frozen columns, 0 to 3, which is why the divisions start at column 4 in these tests.
    EXPECT_EQ(e->variable("R8").toString(), "4");
    EXPECT_EQ(f.VSTFS->DefaultNodeHeight(), 20);

}

TEST_F(CrossScriptTest, TheModuleTakesItsNamesWithItWhenItIsFreed) {
    EXPECT_NE(qx::script::globalUnit().findClass("TcsCrossTableFrame"), nullptr);
    // Unregistering alone does not touch a unit that is already built; the reset makes the next
    // globalUnit() call build one without the class.
    qx::script::unregisterModuleClass("TcsCrossTableFunction");
    qx::script::resetGlobalUnit();
    EXPECT_EQ(qx::script::globalUnit().findClass("TcsCrossTableFrame"), nullptr);
    {
        // The global unit has no such class at this point, so what the nested unit finds comes
        // from the module made in it, and freeing the module must take both names away again.
        qx::script::Unit unit(&qx::script::globalUnit());
        auto module = MakeCrossTableScriptModule(unit);
        EXPECT_NE(unit.findClass("TcsCrossTableFrame"), nullptr);
        EXPECT_NE(unit.findClass("TVirtualStringTreeFreezeScroll"), nullptr);
        module.reset();
        EXPECT_EQ(unit.findClass("TcsCrossTableFrame"), nullptr);
        EXPECT_EQ(unit.findClass("TVirtualStringTreeFreezeScroll"), nullptr);
    }
    qx::script::Script s;
    s.setText("var C: TcsCrossTableFrame; begin end.");
    EXPECT_FALSE(s.compile());
    // Restores the registration removed above, which lives outside the test object, so that later
    // tests in the process find the class again.
    RegisterCrossTableScriptFunctions();
}
