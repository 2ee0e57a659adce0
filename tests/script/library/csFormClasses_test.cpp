// Scripts that walk the screen's forms and a form's controls, show the
// program's dialog form, keep layouts, drive the data grid's columns, the
// progress window and the folder walk, on the headless form model.

#include "script/library/csFormClasses.h"

#include <gtest/gtest.h>

#include <variant>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/script/HostObjects.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Params.h"
#include "platform/image/Picture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "script/library/csFindFile.h"
#include "script/library/csFunctions.h"
#include "trade/core/TradeCoreFixture.h"
#include "ui/base/FormLayout.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/ScriptComponents.h"
#include "ui/base/csDialogForm.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::script;
namespace fs = std::filesystem;

namespace {

// Each test starts and ends with an application that holds no forms, a reset global unit and a
// folder of its own. A test puts its objects into the list, runs a script text and compares the
// one string that the script leaves in its variable r.
class FormClasses : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFunctionLibrary();
        resetGlobalUnit();
        qx::ui::app().reset();
        // The process id in the name keeps two test runs on one machine out of each other's
        // folder. An id can come round again, so whatever an earlier run left under that name is
        // removed before the folder is created.
        dir = fs::temp_directory_path() / ("qx_formclasses_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The reset comes while the fixture's members still exist. A derived fixture may have a
        // grid on a form that points at its data source, and members are destroyed after TearDown.
        qx::ui::app().reset();
        resetGlobalUnit();
        fs::remove_all(dir);
    }
    // Compiles and executes the text and hands back the script's global r as a string, so every
    // script passed here has to declare r. The Script is local: no variable or handler carries
    // over from one call to the next within a test.
    std::string run(const std::string& text) {
        Script s;
        // The objects are added before compiling, because the text refers to them by these names.
        for (auto& [name, obj] : objects) s.addObject(name, obj);
        s.setText(text);
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        // EXPECT_TRUE records a failure but does not leave the function, so this return keeps a
        // script that did not compile from being executed. The caller then gets an empty string,
        // and its own comparison normally fails too.
        if (!s.compiled()) return {};
        s.execute();
        return s.variable("r").toString();
    }
    void write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the bytes as given, which matters to the tests that compare sizes. The
        // stream is a temporary, closed at the end of the statement, so the file is complete
        // before anything reads it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    fs::path dir;
    // Names and values that run() offers to each script. Entries stay for the whole test, so a
    // second run() in the same test sees the same objects.
    std::vector<std::pair<std::string, Variant>> objects;
};

TEST_F(FormClasses, ADialogFormShownModallyEndsWithTheResultItsOnShowSets) {
    // The responder's action for any form shown does nothing, so the 1 that ShowModal returns
    // comes from the script's own OnShow procedure. F is a global of the script because both
    // handlers need to reach it.
    qx::ui::app().responder().whenShown("*").action([](qx::ui::Form&) {});
    EXPECT_EQ(run("var F: TcsForm; r: String; Active: Boolean;\n"
                  "procedure Shown(Sender: TObject); begin F.ModalResult := 1; end;\n"
                  "procedure Activated(Sender: TObject); begin Active := Screen.ActiveForm = F; end;\n"
                  "begin F := TcsForm.Create(nil); F.OnShow := 'Shown'; F.OnActivate := 'Activated'; r := IntToStr(F.ShowModal);\n"
                  "  if Active then r := r + ' active'; F.Free; end."),
              "1 active");
    // The scripted answer has been used up: the form really went through the responder.
    EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u);
}

// A string index is converted to a number: 'x' cannot be and counts as 0, giving frmFirst, while
// '1' becomes 1 and gives frmSecond. Forms are numbered in the order they were created.
TEST_F(FormClasses, FormsByAnIndexThatIsNoNumberIsTheFirstForm) {
    qx::ui::app().createForm<qx::ui::Form>("frmFirst");
    qx::ui::app().createForm<qx::ui::Form>("frmSecond");
    EXPECT_EQ(run("var r: String; begin r := Screen.Forms['x'].Name + ' ' + Screen.Forms[1].Name + ' ' + "
                  "Screen.CustomForms['1'].Name + ' ' + IntToStr(Screen.CustomFormCount); end."),
              "frmFirst frmSecond frmSecond 2");
}

// ControlCount covers the form's direct children, so the loop names the tool bar and the panel but
// not the two buttons, which are reached through the bar. F.tbMain shows that a component's name
// works as a member of its form, and FindComponent gives nil for an unknown name.
TEST_F(FormClasses, ControlsComponentsAndToolButtonsAreWalkedByIndex) {
    auto* f = qx::ui::app().createForm<qx::ui::Form>("frmWalk");
    auto* bar = f->add<qx::ui::ToolBar>("tbMain");
    bar->addButton("btnOne", "Один");
    bar->addButton("btnTwo", "Два");
    f->add<qx::ui::Panel>("pnlBottom");
    objects.emplace_back("F", componentRef(f));
    EXPECT_EQ(run("var r: String; i: Integer; begin\n"
                  "  for i := 0 to F.ControlCount - 1 do r := r + F.Controls[i].Name + ',';\n"
                  "  r := r + IntToStr(F.tbMain.ButtonCount) + ':' + F.tbMain.Buttons[1].Name + ':' + F.FindComponent('pnlBottom').Name;\n"
                  "  if F.FindComponent('nobody') = nil then r := r + ':nil';\n"
                  "end."),
              "tbMain,pnlBottom,2:btnTwo:pnlBottom:nil");
}

// A limit takes effect as soon as it is set: MinHeight 50 lifts the height from 20 to 50, and
// MaxWidth 80 cuts the width from 100 to 80. MinWidth was never set and reads as 0.
TEST_F(FormClasses, ConstraintsKeepTheLimitsSetAndHoldTheSizeWithinThem) {
    auto* f = qx::ui::app().createForm<qx::ui::Form>("frmSized");
    auto* p = f->add<qx::ui::Panel>("pnl");
    p->setBounds(0, 0, 100, 20);
    objects.emplace_back("P", componentRef(p));
    EXPECT_EQ(run("var r: String; begin P.Constraints.MinHeight := 50; P.Constraints.MaxWidth := 80;\n"
                  "  r := IntToStr(P.Constraints.MinHeight) + ' ' + IntToStr(P.Constraints.MaxWidth) + ' ' + IntToStr(P.Constraints.MinWidth); end."),
              "50 80 0");
    EXPECT_EQ(p->height(), 50);
    EXPECT_EQ(p->width(), 80);
}

TEST_F(FormClasses, LayoutWithoutAUserIsKeptInTheFileOfUserNought) {
    auto* f = qx::ui::app().createForm<qx::ui::Form>("frmLayout");
    objects.emplace_back("F", componentRef(f));
    std::string name = run("var r: String; L: TFormLayout; begin L := TFormLayout.Create(F); r := L.ProfileName; end.");
    EXPECT_TRUE(name.ends_with("/User_0.prf")) << name;
    // The path is built with forward slashes throughout.
    EXPECT_EQ(name.find('\\'), std::string::npos);
}

TEST_F(FormClasses, AMovedSplitterSavedAndLoadedGetsItsBoundsBackAndAdditionInfoIsKept) {
    auto* f = qx::ui::app().createForm<qx::ui::Form>("frmSplit");
    auto* layout = new TFormLayout(f);
    // Pointing the profile at the test's folder keeps the file away from real settings and lets
    // TearDown remove it.
    layout->ProfilePath = dir.string();
    auto* split = f->add<qx::ui::Panel>("pnlSplit");
    split->setBounds(10, 20, 30, 40);
    objects.emplace_back("L", componentRef(layout));
    objects.emplace_back("S", componentRef(split));
    // The splitter is moved to 1, 2, 3, 4 between saving and loading, so the 10, 20, 30, 40
    // checked below must have come from the saved layout. FormName is set first, before anything
    // is saved or loaded.
    EXPECT_EQ(run("var r: String; begin L.FormName := 'frmSplitKey'; L.SaveSplitterLayout(S); S.SetBounds(1, 2, 3, 4);\n"
                  "  L.LoadSplitterLayout(S); L.SaveAdditionInfo('edtFind', 'молоко'); r := L.FormName + ' ' + L.LoadAdditionInfo('edtFind'); end."),
              "frmSplitKey молоко");
    EXPECT_EQ(split->bounds().left, 10);
    EXPECT_EQ(split->bounds().top, 20);
    EXPECT_EQ(split->bounds().width, 30);
    EXPECT_EQ(split->bounds().height, 40);
    EXPECT_TRUE(fs::exists(dir / "User_0.prf"));
}

TEST_F(FormClasses, FindFileWalksAFolderWithNamesSizesAndAttributes) {
    write("a.txt", "abc");
    write("b.txt", "hello");
    fs::create_directory(dir / "sub");
    objects.emplace_back("Dir", Variant(dir.string()));
    // FindFirst and FindNext return 0 while there is an entry and something else when there is
    // none. The walk gives names in order, without the '.' and '..' entries, and a folder shows
    // size 0 and attribute 16. The second search starts on the same object without a FindClose in
    // between, and its attribute mask of 0 still finds ordinary files.
    EXPECT_EQ(run("var r: String; F: TcsFindFile; n: Integer; begin F := TcsFindFile.Create(nil);\n"
                  "  n := F.FindFirst(Dir + '/*', faAnyFile);\n"
                  "  while n = 0 do begin r := r + F.FileName + ':' + IntToStr(F.Size) + ':' + IntToStr(F.Attr and faDirectory) + ';';\n"
                  "    n := F.FindNext; end;\n"
                  "  if n <> 0 then r := r + 'end';\n"
                  "  if F.FindFirst(Dir + '/*.txt', 0) = 0 then r := r + ' ' + F.FileName;\n"
                  "  if F.FindNext = 0 then r := r + ' ' + F.FileName;\n"
                  "  if F.FindNext <> 0 then r := r + ' done';\n"
                  "  F.FindClose; if F.FindFirst(Dir + '/*.dbf', faAnyFile) <> 0 then r := r + ' none'; F.Free; end."),
              "a.txt:3:0;b.txt:5:0;sub:0:16;end a.txt b.txt done none");
}

TEST_F(FormClasses, FindFileTimeIsThePackedDateOfTheFile) {
    write("t.txt", "x");
    TcsFindFile f;
    ASSERT_EQ(f.FindFirst((dir / "*.txt").string(), FindFileAttr::AnyFile), 0);
    const double stamped = FileDateToDateTime(f.Time);
    // Dates are counted in days, so 5.0 / 86400 is five seconds. The packed form stores seconds in
    // steps of two, so the time read back can differ a little from the clock.
    EXPECT_NEAR(stamped, TDateTime::now().Value, 5.0 / 86400);
    // Once packed, a time survives the round trip exactly, since what rounding there is has
    // already happened.
    EXPECT_EQ(DateTimeToFileDate(stamped), f.Time);
    // A packed value of 0 gives the zero date instead of failing.
    EXPECT_EQ(FileDateToDateTime(0), 0.0);
    objects.emplace_back("T", Variant(std::int64_t{f.Time}));
    EXPECT_EQ(run("var r: String; begin r := IntToStr(Trunc(FileDateToDateTime(T))); end."),
              std::to_string(static_cast<int>(TDateTime::today().Value)));
}

// The status bar does not exist until ShowStatusBar is set, so the script first sees nil and then
// an object. The last check reads the same switch from the C++ side under the name ShowHintBar.
TEST_F(FormClasses, TheDialogFormsHintBarDefaultButtonAndFocusedControlAreReached) {
    auto* f = qx::ui::app().createForm<TcsForm>("frmDialog");
    auto* edit = f->add<qx::ui::Edit>("edtName");
    auto* ok = f->add<qx::ui::Button>("btnOk");
    ok->setDefault(true);
    // The form is shown before its active control is set; the script then finds both through
    // Screen, not through F.
    f->show();
    f->setActiveControl(edit);
    objects.emplace_back("F", componentRef(f));
    EXPECT_EQ(run("var r: String; begin if F.StatusBar = nil then r := 'no bar';\n"
                  "  F.ShowStatusBar := True; if (F.StatusBar <> nil) and F.ShowStatusBar then r := r + ', bar';\n"
                  "  r := r + ', ' + F.DefaultButton.Name + ', ' + Screen.ActiveControl.Name + ', ' + Screen.ActiveCustomForm.Name; end."),
              "no bar, bar, btnOk, edtName, frmDialog");
    EXPECT_TRUE(f->ShowHintBar());
}

// Of two shown forms the one shown last is active, so the script sees frmSecond until BringToFront
// makes frmFirst the active form.
TEST_F(FormClasses, BringToFrontMakesAShownFormTheActiveOne) {
    auto* first = qx::ui::app().createForm<qx::ui::Form>("frmFirst");
    auto* second = qx::ui::app().createForm<qx::ui::Form>("frmSecond");
    first->show();
    second->show();
    objects.emplace_back("F", componentRef(first));
    EXPECT_EQ(run("var r: String; begin r := Screen.ActiveForm.Name; F.BringToFront; r := r + ' ' + Screen.ActiveForm.Name; end."),
              "frmSecond frmFirst");
}

TEST_F(FormClasses, AParameterValueIsReadAndWrittenAsAVariant) {
    qx::db::Params params;
    // The parameter begins as an integer and the script then writes a string to it, so the type of
    // the first value does not bind later ones.
    params.set("Id", qx::db::Value(std::int64_t{5}));
    objects.emplace_back("P", paramsRef(&params));
    EXPECT_EQ(run("var r: String; begin r := VarToStr(P.ParamByName('Id').ParamValue); P.ParamByName('Id').ParamValue := 'семь';\n"
                  "  r := r + ' ' + P.ParamByName('Id').AsString; end."),
              "5 семь");
}

TEST_F(FormClasses, AFormsLayoutIsSavedAndLoadedAgain) {
    auto* f = qx::ui::app().createForm<qx::ui::Form>("frmPlace");
    // These bounds are overwritten by the script after SaveLayout, so getting 40 50 300 200 again
    // proves that LoadLayout restored both position and size.
    f->setBounds(40, 50, 300, 200);
    auto* layout = new TFormLayout(f);
    layout->ProfilePath = dir.string();
    objects.emplace_back("L", componentRef(layout));
    objects.emplace_back("F", componentRef(f));
    EXPECT_EQ(run("var r: String; begin L.FormName := 'frmPlace'; L.SaveLayout; F.SetBounds(0, 0, 100, 100); L.LoadLayout;\n"
                  "  r := IntToStr(F.Left) + ' ' + IntToStr(F.Top) + ' ' + IntToStr(F.Width) + ' ' + IntToStr(F.Height); end."),
              "40 50 300 200");
}

TEST_F(FormClasses, AnOpenDialogListsTheChosenFiles) {
    // Stands in for the user: it fills in one file name and returns true, as if the dialog had
    // been confirmed. Files is empty before Execute and afterwards lists that single name,
    // although the runner sets no list itself.
    auto previous = qx::ui::setFileDialogRunner([](qx::ui::FileDialogRequest& r) {
        r.fileName = "/data/one.txt";
        return true;
    });
    EXPECT_EQ(run("var r: String; D: TOpenDialog; begin D := TOpenDialog.Create(nil); r := IntToStr(D.Files.Count);\n"
                  "  if D.Execute then r := r + ' ' + IntToStr(D.Files.Count) + ' ' + D.Files[0]; D.Free; end."),
              "0 1 /data/one.txt");
    // The runner is shared by the whole process, so the former one is put back for later tests.
    qx::ui::setFileDialogRunner(previous);
}

TEST_F(FormClasses, ActionsRunTheirProcedureAndTheManagerHearsThem) {
    // Execute returns False with no handler. With a manager, its OnExecute is heard before the
    // action's own procedure runs. ExecuteAction called on the manager runs the manager's handler
    // alone, hence 'heard;mgr;' without another 'run'. UpdateAction returns False because M has no
    // OnUpdate. Finally n is still 0, so Upd disables the action; Execute asks for the update
    // first, then returns False and runs nothing.
    EXPECT_EQ(run("var r: String; A: TAction; M: TActionManager; n: Integer;\n"
                  "procedure Run(Sender: TObject); begin r := r + 'run:' + A.Caption + ';'; end;\n"
                  "procedure Heard(Sender: TObject); begin if Sender = A then r := r + 'heard;'; end;\n"
                  "procedure Upd(Sender: TObject); begin A.Enabled := n > 0; end;\n"
                  "begin A := TAction.Create(nil); A.Caption := 'Сохранить';\n"
                  "  if not A.Execute then r := 'none;';\n"
                  "  A.OnExecute := 'Run'; if A.Execute then r := r + 'true;';\n"
                  "  M := TActionManager.Create(nil); M.OnExecute := 'Heard'; A.ActionList := M; A.Execute;\n"
                  "  if M.ExecuteAction(A) then r := r + 'mgr;';\n"
                  "  if not M.UpdateAction(A) then r := r + 'noupd;';\n"
                  "  A.OnUpdate := 'Upd'; if not A.Execute then r := r + 'disabled';\n"
                  "  A.Free; M.Free; end."),
              "none;run:Сохранить;true;heard;run:Сохранить;heard;mgr;noupd;disabled");
}

TEST_F(FormClasses, AListViewGivesItsChosenItemAndTellsTheChange) {
    auto* f = qx::ui::app().createForm<qx::ui::Form>("frmList");
    objects.emplace_back("F", componentRef(f));
    // Adding items selects none. Setting ItemIndex to 1 raises one '+' event, with nothing to
    // deselect before it, and moves the focus too. Selecting item 0 then reports the item losing
    // the selection before the one gaining it: '-Хлеб;' and then '+Молоко;'.
    EXPECT_EQ(run("var r: String; L: TListView;\n"
                  "procedure Sel(Sender: TObject; Item: TListItem; Selected: Boolean);\n"
                  "begin if Selected then r := r + '+' + Item.Caption + ';' else r := r + '-' + Item.Caption + ';'; end;\n"
                  "begin L := TListView.Create(F); L.Parent := F; L.OnSelectItem := 'Sel';\n"
                  "  L.Items.Add.Caption := 'Молоко'; L.Items.Add.Caption := 'Хлеб';\n"
                  "  if L.Selected = nil then r := 'none;';\n"
                  "  L.ItemIndex := 1; r := r + L.Selected.Caption + ';' + L.ItemFocused.Caption + ';';\n"
                  "  L.Items[0].Selected := True; r := r + IntToStr(L.ItemIndex) + ';' + IntToStr(L.Items.Count); end."),
              "none;+Хлеб;Хлеб;Хлеб;-Хлеб;+Молоко;0;2");
}

// Adds a form with a grid and a data set of one row. The grid is not joined to the data here; a
// test that needs rows sets the data source itself.
class GridColumns : public FormClasses {
protected:
    void SetUp() override {
        // Has to come first: it resets the application, which would take away a form created
        // earlier.
        FormClasses::SetUp();
        ds.addFieldDef("ID", qx::db::FieldType::Integer);
        ds.addFieldDef("NAME", qx::db::FieldType::String, 30);
        ds.addFieldDef("DONE", qx::db::FieldType::Integer);
        ds.createDataSet();
        ds.append();
        ds["ID"].setAsInteger(1);
        ds["NAME"].setAsString("Молоко");
        ds["DONE"].setAsInteger(0);
        ds.post();
        ds.first();
        form = qx::ui::app().createForm<qx::ui::Form>("frmGrid");
        grid = form->add<TqxDBGrid>("grd");
        grid->setBounds(0, 0, 400, 200);
        objects.emplace_back("G", componentRef(grid));
    }
    qx::db::ClientDataSet ds;
    // Declared after ds, whose address it takes, so it is also destroyed before ds.
    qx::db::DataSource src{&ds};
    // Neither pointer is deleted here; both objects live until the application is reset in
    // TearDown, so they must not be used after that.
    qx::ui::Form* form = nullptr;
    TqxDBGrid* grid = nullptr;
};

TEST_F(GridColumns, ColumnsMadeByAScriptAreFoundByIndexFieldAndPosition) {
    // An index past the end, such as 7 of 3 columns, and a field no column has both give nil, so a
    // script can test for a column without an error. Positions count from 0, so ColumnByPos(0) is
    // the ID column.
    EXPECT_EQ(run("var r: String; C: TcsColumn; begin G.ClearColumns;\n"
                  "  C := G.CreateColumn; C.FieldName := 'ID'; C := G.CreateColumn; C.FieldName := 'NAME';\n"
                  "  C := G.CreateColumn; C.FieldName := 'DONE'; C.isCheckBox := True;\n"
                  "  G.FixedColumn := 1; G.GridOwnerName := 'frmOwner';\n"
                  "  r := G.Columns[1].FieldName + ' ' + G.ColumnByField('DONE').FieldName + ' ' + G.ColumnByPos(0).FieldName + ' ' +\n"
                  "    IntToStr(G.ColumnCount) + ' ' + IntToStr(G.FixedColumn) + ' ' + G.GridOwnerName;\n"
                  "  if G.Columns[7] = nil then r := r + ' nil';\n"
                  "  if G.ColumnByField('NOPE') = nil then r := r + ' none';\n"
                  "  if G.ColumnByField('DONE').isCheckBox then r := r + ' box'; end."),
              "NAME DONE ID 3 1 frmOwner nil none box");
    // The declaration as the script tree shows it.
    const auto byPos = globalUnit().findClass("TqxDBGrid")->findMember("COLUMNBYPOS");
    // An ASSERT, because std::get on the next line throws if the member turns out to be something
    // other than a method. The lookup uses the name in capitals, while the signature keeps its
    // mixed case.
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<MethodInfo>>(byPos));
    EXPECT_EQ(std::get<std::shared_ptr<MethodInfo>>(byPos)->sig.text, "function ColumnByPos(index: integer): TcsColumn");
    EXPECT_EQ(grid->FixedColumn(), 1);
    // The cast is unchecked and relies on the script's CreateColumn having made a TcsColumn.
    EXPECT_TRUE(static_cast<TcsColumn*>(grid->ColumnByField("DONE"))->GetIsCheckBox());
}

TEST_F(GridColumns, AReadonlyColumnRefusesInPlaceEditing) {
    grid->ClearColumns();
    grid->CreateColumn()->SetFieldName("NAME");
    // Data source, writable grid and focused cell are all in place before the script runs, so the
    // column's Readonly flag is what decides whether the editor opens.
    grid->setDataSource(&src);
    grid->SetReadOnly(false);
    grid->setFocusedRow(0);
    grid->setFocusedColumn(0);
    EXPECT_EQ(run("var r: String; begin G.Columns[0].Readonly := True; if G.Columns[0].Readonly then r := 'ro'; end."), "ro");
    grid->showEditor();
    EXPECT_FALSE(grid->editorMode());
    EXPECT_EQ(run("var r: String; begin G.Columns[0].Readonly := False; if not G.Columns[0].Readonly then r := 'rw'; end."), "rw");
    // The same call that was refused above now succeeds with just the flag changed, which shows
    // that the earlier refusal came from the column.
    grid->showEditor();
    EXPECT_TRUE(grid->editorMode());
    grid->cancelEditor();
}

TEST_F(GridColumns, AlignmentIsWrittenAndReadAndTheCheckBoxPictureReadsBack) {
    // taCenter has the value 2 in scripts and becomes Alignment::Center on the C++ side.
    // SetImageComboBox(8) does two things at once: it turns the column into an image combo box and
    // sets its ImageIndex to 8.
    EXPECT_EQ(run("var r: String; C: TcsColumn; begin G.ClearColumns; C := G.CreateColumn; C.FieldName := 'DONE';\n"
                  "  C.Alignment := taCenter; C.isCheckBox := True; C.CheckBoxImageIndex := 3;\n"
                  "  r := IntToStr(C.Alignment) + ' ' + IntToStr(C.CheckBoxImageIndex);\n"
                  "  C := G.CreateColumn; C.FieldName := 'ID'; C.SetImageComboBox(8);\n"
                  "  r := r + ' ' + BoolToStr(C.isImageComboBox, True) + ' ' + IntToStr(C.ImageIndex); end."),
              "2 3 True 8");
    EXPECT_EQ(grid->Columns(0)->alignment(), qx::ui::Alignment::Center);
}

TEST_F(FormClasses, TheProgressWindowIsShownRefreshedAndHidden) {
    // The window counts among the screen's forms just while it is shown: 1 after ShowProgress, 0
    // after HideProgress. Hiding does not destroy it, so Position still reads 5 until Free.
    EXPECT_EQ(run("var r: String; P: TProgressForm; begin P := TProgressForm.Create(nil); P.Caption := 'Загрузка';\n"
                  "  P.MaxValue := 10; P.ShowProgress; P.Position := 5; P.RefreshAll; r := IntToStr(Screen.FormCount);\n"
                  "  P.HideProgress; r := r + ' ' + IntToStr(Screen.FormCount) + ' ' + IntToStr(P.Position); P.Free; end."),
              "1 0 5");
}

TEST_F(FormClasses, TheDateEditTakesADateAndGivesNullWhenEmpty) {
    auto* f = qx::ui::app().createForm<qx::ui::Form>("frmDate");
    objects.emplace_back("F", componentRef(f));
    // An empty edit gives Null, not the zero date, so a script must test with VarIsNull before
    // using TextDate as a date.
    EXPECT_EQ(run("var r: String; E: TEditDate; begin E := TEditDate.Create(F); E.Parent := F;\n"
                  "  if VarIsNull(E.TextDate) then r := 'null ';\n"
                  "  E.TextDate := EncodeDate(2024, 5, 6); r := r + FormatDateTime('dd.mm.yyyy', E.TextDate); end."),
              "null 06.05.2024");
}

TEST_F(FormClasses, AJpegPictureGivesItsSizeAtTheChosenScaleAndPicturesShareTheirGraphic) {
    qx::image::Picture p = qx::image::Picture::filled(40, 20, 0xff0000ff);
    write("p.jpg", qx::image::encodePicture(p, qx::image::ImageFormat::Jpeg));
    objects.emplace_back("Name", Variant((dir / "p.jpg").string()));
    EXPECT_EQ(run("var r: String; J: TJPEGImage; P: TPicture; S: TMemoryStream; begin J := TJPEGImage.Create;\n"
                  "  if J.Empty then r := 'empty ';\n"
                  "  J.LoadFromFile(Name); r := r + IntToStr(J.Width) + 'x' + IntToStr(J.Height);\n"
                  "  J.Scale := jsHalf; J.Grayscale := True; r := r + ' ' + IntToStr(J.Width) + 'x' + IntToStr(J.Height);\n"
                  "  if J.Grayscale then r := r + ' gray';\n"
                  "  P := TPicture.Create; P.LoadFromFile(Name); S := TMemoryStream.Create; P.Graphic.SaveToStream(S);\n"
                  "  if P.Bitmap <> nil then r := r + ' ' + IntToStr(S.Size);\n"
                  "  S.Free; P.Free; J.Free; end."),
              "empty 40x20 20x10 gray " + std::to_string(fs::file_size(dir / "p.jpg")));
}

} // namespace

namespace {

// The grid's per-user layout stored from a script and read back by the same
// window opened again.
class GridUserSettings : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        RegisterFunctionLibrary();
        resetGlobalUnit();
        qx::ui::app().reset();
        // Settings left in the database by an earlier test could otherwise be loaded here, so both
        // tables are emptied before each test.
        exec("DELETE FROM UsersGridSetting");
        exec("DELETE FROM UsersGridColumnSetting");
        ds.addFieldDef("CODE", qx::db::FieldType::String, 20);
        ds.addFieldDef("NAME", qx::db::FieldType::String, 40);
        ds.createDataSet();
    }
    void TearDown() override {
        // Forms go before the base fixture is taken down, and while ds and src, which their grids
        // point at, still exist.
        qx::ui::app().reset();
        resetGlobalUnit();
        TradeCoreFixture::TearDown();
    }
    // Builds the form and grid under the same names each time, so a second call stands for the
    // same window opened again.
    TqxDBGrid* window() {
        auto* f = qx::ui::app().createForm<qx::ui::Form>("frmList");
        auto* g = f->add<TqxDBGrid>("grdMain");
        g->setDataSource(&src);
        return g;
    }
    void run(TqxDBGrid* grid, const std::string& text) {
        Script s;
        s.addObject("G", componentRef(grid));
        s.setText(text);
        // ASSERT_TRUE needs a function returning void, so this helper gives no result. On failure
        // it leaves the helper alone; the test that called it goes on.
        ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        s.execute();
    }
    qx::db::ClientDataSet ds;
    qx::db::DataSource src{&ds};
};

TEST_F(GridUserSettings, ALayoutSavedByAScriptIsLoadedByTheWindowOpenedAgain) {
    // Both runs build the same two columns from this text, so the second window starts with CODE
    // visible and a stored layout has columns to apply to.
    const std::string columns = "G.InitSetting; G.ClearColumns; G.CreateColumn.FieldName := 'CODE'; G.CreateColumn.FieldName := 'NAME';\n";
    run(window(), "begin " + columns + " G.ColumnByField('CODE').Visible := False; G.SaveUserSetting(5, 0); end.");
    // Dropping the first window leaves the stored settings as the way CODE can be hidden in the
    // second. Both scripts use user 5.
    qx::ui::app().reset();
    TqxDBGrid* again = window();
    run(again, "begin " + columns + " G.LoadUserSetting(5); end.");
    // The next line dereferences this column, so a missing one has to stop the test here.
    ASSERT_NE(again->ColumnByField("CODE"), nullptr);
    EXPECT_FALSE(again->ColumnByField("CODE")->visible());
    // NAME was saved visible and must stay so: loading applies to each column its own state.
    EXPECT_TRUE(again->ColumnByField("NAME")->visible());
}

} // namespace
