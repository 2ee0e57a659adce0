/*
 * Exercises the report designer without a window: presses, moves and keys go straight to the model
 * in page coordinates, and the results are read from the report's objects. Most tests start from
 * the same small settings report, built by hand through the model, whose fixed coordinates the
 * later clicks rely on. The template text serves as the full state, so undo, redo and a refused
 * load are checked by comparing it. A database is set up once for the suite and supplies the rows
 * for the test that prepares the designed report beside one written in code.
 */
#include "core/report/ReportDesignerModel.h"

#include "core/data/MainConnectionName.h"
#include "core/data/Schema.h"
#include "core/data/csDBQuery.h"
#include "core/report/Report.h"
#include "support/MainConnectionDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace qx::report;
namespace vk = qx::ui::vk;
namespace shift = qx::ui::shift;

namespace {

class DesignerModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Twelve settings are inserted in two sections: odd numbers go to 'СКЛАД', even ones to
        // 'ЦЕНЫ'. The type is MOD(I * 7, 11) + 1, so row 1 gets 8 and row 2 gets 14 mod 11 + 1 =
        // 4, which keeps neighbouring rows apart.
        base = new MainConnectionDatabase(
            {"INSERT INTO SettingGroup (Id, Name) VALUES (1, 'Склад')",
             "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 12) DO BEGIN "
             "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, IdSettingGroup) VALUES (:I, "
             "CASE MOD(:I, 2) WHEN 0 THEN 'ЦЕНЫ' ELSE 'СКЛАД' END, 'VAR' || :I, MOD(:I * 7, 11) + 1, "
             "'Значение ' || :I, 1); I = I + 1; END END"},
            {schema::coreDataSchema()});
    }
    static void TearDownTestSuite() { delete base; }
    static inline MainConnectionDatabase* base = nullptr;

    static void click(ReportDesignerModel& m, double x, double y, qx::ui::ShiftState s = shift::None) {
        m.MouseDown(x, y, s);
        m.MouseUp(x, y);
    }
    // The stop halfway makes the model handle several moves in one drag; the result must depend on
    // the distance from the press, not on the number of moves.
    static void drag(ReportDesignerModel& m, double x0, double y0, double x1, double y1) {
        m.MouseDown(x0, y0, shift::None);
        m.MouseMove((x0 + x1) / 2, (y0 + y1) / 2);
        m.MouseMove(x1, y1);
        m.MouseUp(x1, y1);
    }
    static void keys(ReportDesignerModel& m, qx::ui::KeyCode key, int times, qx::ui::ShiftState s = shift::None) {
        for (int i = 0; i < times; ++i) m.KeyDown(key, s);
    }
    // The kind is set before the click that creates the band. The click's height does not decide
    // where it lands: bands stack from y 40 with a gap of 20, so a title 40 high is followed by a
    // band at 40 + 40 + 20 = 100.
    static void placeBand(ReportDesignerModel& m, BandType type) {
        m.NextBandType = type;
        m.ChooseTool("TfrBandView");
        click(m, 300, 900);
    }
    // Relies on the click leaving the new object as the selection, both for the text and for the
    // returned pointer. Placing and setting the text are separate undo steps. An undo reloads the
    // report, so the pointer must not be kept across one.
    static TfrMemoView* placeMemo(ReportDesignerModel& m, double x, double y, const std::string& text) {
        m.ChooseTool("TfrMemoView");
        click(m, x, y);
        m.SetProperty("Memo", Variant(text));
        return dynamic_cast<TfrMemoView*>(m.Selection().at(0));
    }

    // The settings list, built as a user builds it: bands from the palette,
    // memos clicked onto them, one moved by keys and one sized by keys.
    static void buildByHand(ReportDesignerModel& m) {
        m.NewReport();
        placeBand(m, BandType::ReportTitle);                 // y 40, height 40
        placeMemo(m, 40, 44, "Список настроек");
        m.SetProperty("Width", Variant(300.0));
        placeBand(m, BandType::GroupHeader);                 // y 100
        m.SetProperty("GroupCondition", Variant("Q.Section"));
        placeMemo(m, 40, 100, "Раздел: [Q.Section]");
        placeBand(m, BandType::MasterData);                  // y 140
        m.SetProperty("DataSet", Variant("Q"));
        placeMemo(m, 40, 140, "[Q.VarName]");
        placeMemo(m, 200, 140, "[Q.VarType]");
        // An arrow moves by a grid step of 4, Shift makes it size instead, and Ctrl makes it a
        // single unit. The new memo is 96 wide, hence 96 + 4 * 4 - 2 = 110.
        keys(m, vk::Right, 15);                              // 60 to the right: x 260
        keys(m, vk::Right, 4, shift::Shift);                 // 16 wider: 112
        keys(m, vk::Left, 2, shift::Shift | shift::Ctrl);    // 2 narrower: 110
    }

    // The same report written in code.
    static void buildInCode(TfrReport& r) {
        // Names, bounds and order repeat what buildByHand arrives at, including the default memo
        // size of 96 by 20. A change in one of the two builders needs the same change in the
        // other.
        TfrPage& p = r.AddPage();
        auto band = [&](const char* name, BandType t, double y, double h) {
            auto* b = p.Add<TfrBandView>(name);
            b->Type = t;
            // A band spans the page between its margins, so its width is taken from the page and
            // not written as a number.
            b->SetBounds(0, y, p.Width - p.MarginLeft - p.MarginRight, h);
            return b;
        };
        auto memo = [&](const char* name, double x, double y, double w, const char* text) {
            auto* m = p.Add<TfrMemoView>(name);
            m->SetBounds(x, y, w, 20);
            m->SetMemoText(text);
        };
        band("ReportTitle1", BandType::ReportTitle, 40, 40);
        memo("Memo1", 40, 44, 300, "Список настроек");
        band("GroupHeader1", BandType::GroupHeader, 100, 20)->GroupCondition = "Q.Section";
        memo("Memo2", 40, 100, 96, "Раздел: [Q.Section]");
        band("MasterData1", BandType::MasterData, 140, 20)->DataSetName = "Q";
        memo("Memo3", 40, 140, 96, "[Q.VarName]");
        memo("Memo4", 260, 140, 110, "[Q.VarType]");
    }

    static void prepareOver(TfrReport& r, TcsQuery& q, TfrDBDataSet& data) {
        q.SetDatabaseName(MainConnectionName);
        // Sorting by section keeps the rows of a group together; the group header starts anew
        // whenever Q.Section changes. The dataset's name "Q" is what the template's expressions
        // refer to.
        q.SetSqlText("SELECT Section, VarName, VarType FROM CommonSetting ORDER BY Section, Id");
        r.AddDataset(&data);
        ASSERT_TRUE(r.PrepareReport());
    }
};

TEST_F(DesignerModel, AReportBuiltByPaletteMouseAndKeysPreparesAsTheSameReportWrittenInCode) {
    qx::test::TempDir dir;
    const std::string file = (dir.path() / "settings.frf").string();
    {
        // The inner scope ends the designer and its report before the file is read, so the
        // reopened report rests on the saved text alone.
        TfrReport designed;
        ReportDesignerModel m(designed);
        buildByHand(m);
        EXPECT_TRUE(m.Modified());
        designed.SaveToFile(file);
        m.MarkSaved();
        EXPECT_FALSE(m.Modified());
    }
    TfrReport reopened;
    reopened.LoadFromFile(file);
    TcsQuery q1;
    TfrDBDataSet d1("Q", &q1);
    prepareOver(reopened, q1, d1);

    TfrReport handWritten;
    buildInCode(handWritten);
    TcsQuery q2;
    TfrDBDataSet d2("Q", &q2);
    prepareOver(handWritten, q2, d2);

    // Two empty results would compare equal, so there must be pages before the comparison means
    // anything.
    ASSERT_GT(reopened.Prepared.PageCount(), 0);
    EXPECT_EQ(reopened.Prepared, handWritten.Prepared);
    EXPECT_NE(reopened.Prepared.PageText(0).find("Раздел: СКЛАД"), std::string::npos);
}

TEST_F(DesignerModel, UndoOfTwentyMixedStepsRestoresTheFileByteForByte) {
    TfrReport r;
    ReportDesignerModel m(r);
    buildByHand(m);
    const std::string before = m.Text();
    // A fresh designer over the saved text: its undo starts here.
    TfrReport r2;
    r2.LoadFromString(before);
    ReportDesignerModel d(r2);
    // The text must survive loading and saving unchanged; otherwise the comparison after the undos
    // would fail for a reason unrelated to undo.
    ASSERT_EQ(d.Text(), before);
    int steps = 0;
    // Each action must change the template text, because one that changes nothing might leave no
    // undo step and the count of 20 would no longer match.
    auto step = [&](const std::function<void()>& what) {
        const std::string was = d.Text();
        what();
        ASSERT_NE(d.Text(), was) << "step " << steps + 1 << " changed nothing";
        ++steps;
    };
    // Selecting is not an undo step of its own, so the click and the move count as one. The same
    // goes for SelectAll before aligning and Copy before pasting.
    step([&] { click(d, 50, 150); keys(d, vk::Down, 1); });                   // 1 select, move
    step([&] { d.KeyDown(vk::Right, shift::Shift); });                         // 2 size
    step([&] { d.SetProperty("FontBold", Variant(true)); });                   // 3
    step([&] { d.SetProperty("Alignment", Variant(2)); });                     // 4
    step([&] { drag(d, 270, 150, 310, 158); });                                // 5 mouse move
    step([&] { d.SelectAll(); d.AlignSelection(GroupAlign::Lefts); });         // 6
    step([&] { d.Copy(); d.Paste(); });                                        // 7
    step([&] { d.KeyDown(vk::Delete, shift::None); });                         // 8
    step([&] { placeBand(d, BandType::ReportSummary); });                      // 9
    step([&] { placeMemo(d, 40, 200, "Итого"); });                             // 10 place + text is two
    // The helper's second change, the memo's text, is counted here.
    ++steps;
    step([&] { d.SendToBack(); });                                             // 12
    step([&] { d.AddPage(); });                                                // 13
    // The new page goes to the front, so deleting page 0 in step 16 removes it and leaves the
    // original page, on which the later clicks find the title band and its memo.
    step([&] { d.MovePage(1, 0); });                                           // 14
    step([&] {                                                                 // 15
        PageSettings s = d.CurrentPageSettings();
        s.Landscape = true;
        d.ApplyPageSettings(s);
    });
    step([&] { d.DeletePage(0); });                                            // 16
    step([&] { click(d, 300, 42); d.SetProperty("Visible", Variant(false)); }); // 17
    // The title band runs from 40 to 80, so the press at 80 takes its lower edge.
    step([&] { drag(d, 300, 80, 300, 96); });                                  // 18 band edge
    step([&] { click(d, 50, 50); d.Cut(); });                                  // 19
    step([&] { d.NewReport(); });                                              // 20
    ASSERT_EQ(steps, 20);
    const std::string after = d.Text();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(d.CanUndo()) << i;
        d.Undo();
    }
    // Undo must be used up after exactly as many calls as there were steps; an extra step hidden
    // in one of the actions would show here.
    EXPECT_FALSE(d.CanUndo());
    EXPECT_EQ(d.Text(), before);
    for (int i = 0; i < 20; ++i) d.Redo();
    EXPECT_EQ(d.Text(), after);
    EXPECT_FALSE(d.CanRedo());
}

TEST_F(DesignerModel, ATemplateCutMidFileIsRefusedAndTheOldOneKept) {
    TfrReport r;
    ReportDesignerModel m(r);
    buildByHand(m);
    const std::string kept = m.Text();
    const std::string cut = kept.substr(0, kept.size() / 2);
    try {
        // The file name passed along is for the message: the error must say which file was
        // refused.
        m.Load(cut, "settings.frf");
        FAIL() << "a cut template was taken";
    } catch (const ReportError& e) {
        EXPECT_NE(std::string(e.what()).find("settings.frf"), std::string::npos) << e.what();
    }
    EXPECT_EQ(m.Text(), kept);
    // Three bands and four memos. Together with the equal text this shows that the refused load
    // left no part of itself in the report.
    EXPECT_EQ(r.Page(0).Objects().size(), 7u);
    // A whole template is taken, as one step.
    TfrReport other;
    other.AddPage().Add<TfrMemoView>("Only");
    m.Load(other.SaveToString(), "other.frf");
    EXPECT_NE(r.FindObject("Only"), nullptr);
    m.Undo();
    EXPECT_EQ(m.Text(), kept);
}

TEST_F(DesignerModel, SelectionByClickShiftClickRubberBandAndCtrlA) {
    TfrReport r;
    ReportDesignerModel m(r);
    buildByHand(m);
    // Memo3 covers x 40 to 136 and y 140 to 160, and Memo4 begins at x 260, so these points hit
    // the memos and not the band beneath.
    click(m, 50, 150);  // Memo3
    ASSERT_EQ(m.Selection().size(), 1u);
    EXPECT_EQ(m.Selection()[0]->Name, "Memo3");
    click(m, 270, 150, shift::Shift);  // Memo4 too
    EXPECT_EQ(m.Selection().size(), 2u);
    click(m, 270, 150, shift::Shift);  // and off again
    EXPECT_EQ(m.Selection().size(), 1u);
    // A rubber band from empty paper over two memos.
    click(m, 600, 300);
    EXPECT_TRUE(m.Selection().empty());
    // The press at y 30 lies above the title band, so it starts a rubber band and moves nothing.
    // The frame runs to 120, 120: Memo1 and Memo2 are taken although they reach beyond it, Memo3
    // starts lower at 140, and the bands it crosses are left out.
    m.MouseDown(20, 30, shift::None);
    m.MouseMove(120, 120);
    // The frame is read before the button is released, while the drag is still going on.
    EXPECT_GT(m.RubberBand().w, 0);
    m.MouseUp(120, 120);
    std::vector<std::string> names;
    for (TfrView* v : m.Selection()) names.push_back(v->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Memo1", "Memo2"}));
    m.KeyDown('A', shift::Ctrl);
    EXPECT_EQ(m.Selection().size(), 4u);  // the memos, not the bands
}

TEST_F(DesignerModel, ObjectsSnapToTheGridAndMoveByKeysAndMouse) {
    TfrReport r;
    ReportDesignerModel m(r);
    m.GridStep = 8;
    m.ChooseTool("TfrMemoView");
    // A new object snaps to the nearest grid point: 45 / 8 is about 5.6, so x becomes 6 * 8 = 48,
    // and 53 gives 7 * 8 = 56.
    click(m, 45, 53);
    TfrView* v = m.Selection().at(0);
    EXPECT_EQ(v->x, 48);
    EXPECT_EQ(v->y, 56);
    m.KeyDown(vk::Right, shift::None);
    EXPECT_EQ(v->x, 56);
    m.KeyDown(vk::Right, shift::Ctrl);
    EXPECT_EQ(v->x, 57);
    m.KeyDown(vk::Down, shift::Shift);
    EXPECT_EQ(v->dy, 28);
    // What snaps is the distance, not the place: 23 becomes 24, and 57 + 24 = 81, which stays off
    // the grid.
    drag(m, 60, 60, 83, 60);  // 23 to the right snaps to 24
    EXPECT_EQ(v->x, 81);
    // The lower right corner sizes.
    drag(m, v->x + v->dx, v->y + v->dy, v->x + v->dx + 16, v->y + v->dy);
    EXPECT_EQ(v->dx, 112);
    // Without the grid the raw distance counts: 81 + 3 = 84 and 56 + 1 = 57.
    m.SnapToGrid = false;
    drag(m, 90, 60, 93, 61);
    EXPECT_EQ(v->x, 84);
    EXPECT_EQ(v->y, 57);
}

TEST_F(DesignerModel, ABandIsSizedByItsLowerEdgeAndTheBandsBelowFollow) {
    TfrReport r;
    ReportDesignerModel m(r);
    buildByHand(m);
    auto* title = r.FindObject("ReportTitle1");
    auto* master = r.FindObject("MasterData1");
    auto* memo4 = r.FindObject("Memo4");
    ASSERT_EQ(title->dy, 40);
    // The edge goes from 80 to 100, so the title grows by 20 and all that stands below moves down
    // by the same 20: the master band and its memo from 140 to 160. Without this the bands would
    // overlap.
    drag(m, 300, 80, 300, 100);
    EXPECT_EQ(title->dy, 60);
    EXPECT_EQ(master->y, 160);
    EXPECT_EQ(memo4->y, 160);
    // Dragging a band takes its objects along.
    click(m, 600, 165);
    // At x 600 no memo covers the band, so the click takes the band itself. Two steps of 4 then
    // move it and its memo from 160 to 168.
    ASSERT_EQ(m.Selection().at(0), master);
    keys(m, vk::Down, 2);
    EXPECT_EQ(master->y, 168);
    EXPECT_EQ(memo4->y, 168);
}

TEST_F(DesignerModel, GroupAlignmentSpacingAndZOrder) {
    TfrReport r;
    ReportDesignerModel m(r);
    m.SnapToGrid = false;
    // The memos start at heights 5, 25 and 100 and are all 20 wide. Being of equal size, they
    // cover each other fully once aligned, which the clicks on the pile below need.
    for (double x : {10.0, 50.0, 200.0}) m.AddObject("TfrMemoView", x, x / 2, 20, 10);
    m.SelectAll();
    m.AlignSelection(GroupAlign::Tops);
    for (TfrView* v : m.Selection()) EXPECT_EQ(v->y, 5);
    // The outer two stay and the middle one goes halfway: (10 + 200) / 2 = 105.
    m.AlignSelection(GroupAlign::SpaceAcross);
    std::vector<double> xs;
    for (TfrView* v : m.Selection()) xs.push_back(v->x);
    EXPECT_EQ(xs, (std::vector<double>{10, 105, 200}));
    // The right edges are at 30, 125 and 220 and all end at 30, so the first memo sets the line,
    // not the one farthest right.
    m.AlignSelection(GroupAlign::Rights);
    for (TfrView* v : m.Selection()) EXPECT_EQ(v->x, 10);
    // An empty spot is clicked first to drop the selection of all three, so the next click picks a
    // single memo.
    click(m, 500, 500);
    click(m, 15, 8);  // the topmost of the pile: the last one
    EXPECT_EQ(m.Selection().at(0)->Name, "Memo3");
    // The page's object list is the drawing order: index 0 lies at the bottom and the last object
    // on top. With Memo3 sent down, the same click reaches Memo2.
    m.SendToBack();
    EXPECT_EQ(r.Page(0).IndexOf(r.FindObject("Memo3")), 0);
    click(m, 15, 8);
    EXPECT_EQ(m.Selection().at(0)->Name, "Memo2");
    m.BringToFront();
    EXPECT_EQ(r.Page(0).Objects().back()->Name, "Memo2");
}

TEST_F(DesignerModel, ObjectsArePastedIntoAnotherReportUnderFreeNames) {
    TfrReport a, b;
    ReportDesignerModel ma(a), mb(b);
    buildByHand(ma);
    mb.AddObject("TfrMemoView", 0, 0);  // takes "Memo1" in b
    click(ma, 50, 150);
    click(ma, 270, 150, shift::Shift);
    ma.KeyDown('C', shift::Ctrl);
    // The clipboard test is static, since the clipboard is shared by the designers; that is how
    // objects pass from one report to another.
    ASSERT_TRUE(ReportDesignerModel::ClipboardHasObjects());
    mb.KeyDown('V', shift::Ctrl);
    ASSERT_NE(b.FindObject("Memo3"), nullptr);
    ASSERT_NE(b.FindObject("Memo4"), nullptr);
    EXPECT_EQ(b.FindObject("Memo4")->MemoText(), "[Q.VarType]");
    // The names just pasted are now taken, so the two copies get others: 1 + 2 + 2 = 5 objects.
    mb.KeyDown('V', shift::Ctrl);  // again: new names
    EXPECT_EQ(b.Page(0).Objects().size(), 5u);
    EXPECT_NE(b.FindObject("Memo5"), nullptr);
    // Cut takes them out of the first report.
    ma.KeyDown('X', shift::Ctrl);
    EXPECT_EQ(a.FindObject("Memo3"), nullptr);
    EXPECT_EQ(a.FindObject("Memo4"), nullptr);
}

TEST_F(DesignerModel, PagesAreAddedMovedSetUpAndTheLastOneStays) {
    TfrReport r;
    ReportDesignerModel m(r);
    r.Page(0).Name = "First";
    TfrPage& dialog = m.AddPage(PageType::Dialog);
    dialog.Name = "Ask";
    // A page just added becomes the current one, and the palette follows the current page's type.
    EXPECT_EQ(m.CurrentPage(), 1);
    // A dialog page offers controls, a report page bands and printed kinds.
    auto palette = m.Palette();
    EXPECT_EQ(palette.front().ClassName, "TfrLabelControl");
    m.MovePage(1, 0);
    EXPECT_EQ(r.Page(0).Name, "Ask");
    EXPECT_EQ(r.Page(1).Name, "First");
    // The move has put the report page at index 1, so it is chosen by its new place before its
    // settings are read.
    m.SetCurrentPage(1);
    EXPECT_EQ(m.Palette().front().ClassName, "TfrBandView");
    PageSettings s = m.CurrentPageSettings();
    const double w = s.Width, h = s.Height;
    s.Landscape = true;
    s.MarginLeft = 20;
    s.Columns = 2;
    m.ApplyPageSettings(s);
    // Turning to landscape swaps the sides: the new width is the old height. The caller changes
    // the flag alone and leaves Width and Height as they were.
    EXPECT_EQ(r.Page(1).Width, h);
    EXPECT_EQ(r.Page(1).Height, w);
    EXPECT_EQ(r.Page(1).MarginLeft, 20);
    EXPECT_EQ(r.Page(1).Columns, 2);
    EXPECT_TRUE(m.DeletePage(0));
    // A report keeps at least one page, so deleting the last one is refused with false and changes
    // nothing.
    EXPECT_FALSE(m.DeletePage(0));
    EXPECT_EQ(r.PageCount(), 1);
}

TEST_F(DesignerModel, TheInspectorListsWhatTheSelectionSharesAndTitleShowsChanges) {
    TfrReport r;
    // Set before the model is made; the title takes the last part of the path. NewReport inside
    // buildByHand keeps the name, and the asterisk marks unsaved changes.
    r.FileName = "/srv/reports/Накладная.frf";
    ReportDesignerModel m(r);
    EXPECT_EQ(m.Title(), "Дизайнер отчетов - Накладная.frf");
    buildByHand(m);
    EXPECT_EQ(m.Title(), "Дизайнер отчетов - Накладная.frf *");
    click(m, 50, 150);
    auto props = m.Properties();
    // The list is captured by reference, so after props is filled again the same helper answers
    // for the new selection.
    auto has = [&](const char* name) {
        return std::any_of(props.begin(), props.end(), [&](const TfrPropertyInfo& p) { return p.Name == name; });
    };
    EXPECT_TRUE(has("Name"));
    EXPECT_TRUE(has("FontSize"));
    EXPECT_EQ(m.PropertyText("Memo"), "[Q.VarName]");
    EXPECT_EQ(m.PropertyText("Left"), "40");
    click(m, 600, 145, shift::Shift);  // the band too
    props = m.Properties();
    EXPECT_FALSE(has("Name"));      // one object only
    EXPECT_FALSE(has("FontSize"));  // bands have none
    EXPECT_TRUE(has("Top"));
    EXPECT_EQ(m.PropertyText("Top"), "140");
    // An empty text stands for differing values, while a shared one, as Top above, is shown as it
    // is.
    EXPECT_EQ(m.PropertyText("Left"), "");  // they differ
    // A band's kind is chosen by number.
    click(m, 600, 145);
    EXPECT_TRUE(m.SetProperty("BandType", Variant(static_cast<int>(BandType::DetailData))));
    EXPECT_EQ(m.PropertyText("BandType"), "DetailData");
}

TEST_F(DesignerModel, ToolsAndEditorsAreOneUndoStep) {
    TfrReport r;
    ReportDesignerModel m(r);
    TfrTool tool{"Два мемо", "", [](TfrDesigner& d) {
                     d.Page->Add<TfrMemoView>("A");
                     d.Page->Add<TfrMemoView>("B");
                 }};
    // All that the tool does is one undo step, so a single undo takes away both memos.
    m.RunTool(tool);
    EXPECT_EQ(r.Page(0).Objects().size(), 2u);
    m.Undo();
    EXPECT_EQ(r.Page(0).Objects().size(), 0u);
    // An editor that announces its change through the designer.
    m.Designer().BeforeChange();
    r.Page(0).Add<TfrMemoView>("C");
    m.Designer().AfterChange();
    EXPECT_TRUE(m.CanUndo());
    m.Undo();
    EXPECT_EQ(r.FindObject("C"), nullptr);
    // A kind's own in-place editor runs on a double click.
    ObjectRegistry::Instance().RegisterDesignEditor("TfrShapeView", [](TfrDesigner&, TfrView& v) { v.TagStr = "edited"; });
    TfrView* shape = m.AddObject("TfrShapeView", 10, 10);
    EXPECT_TRUE(m.EditObject(*shape));
    EXPECT_EQ(shape->TagStr, "edited");
    // The registry is a single instance for the whole process, so the editor is removed with an
    // empty function to keep it from running in other tests.
    ObjectRegistry::Instance().RegisterDesignEditor("TfrShapeView", {});
}

// How often a text is printed on a page.
int designerCountOf(const std::string& text, const std::string& what) {
    // Counts occurrences that do not overlap, going on after each hit by the length of the text
    // sought. That text must not be empty, or the search would never move forward.
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST_F(DesignerModel, ABandWithARowsCountPrintsThatManyTimesWithoutADataset) {
    TfrReport r;
    ReportDesignerModel m(r);
    m.NewReport();
    placeBand(m, BandType::MasterData);
    auto* band = dynamic_cast<TfrBandView*>(m.Selection().at(0));
    ASSERT_NE(band, nullptr);
    // The count typed into the inspector takes the dataset's place.
    EXPECT_TRUE(m.SetProperty("RowCount", Variant(std::int64_t{3})));
    EXPECT_EQ(band->DataSetName, "3");
    EXPECT_EQ(m.PropertyText("RowCount"), "3");
    placeMemo(m, 40, band->y, "Строка [Line#]");
    {
        // The report is run on a copy, so preparing it leaves the designed one as it is.
        auto run = m.PreviewCopy();
        ASSERT_TRUE(run->PrepareReport());
        const std::string text = run->Prepared.PageText(0);
        EXPECT_EQ(designerCountOf(text, "Строка "), 3) << text;
        EXPECT_NE(text.find("Строка 3"), std::string::npos) << text;
    }
    // Kept through the template and shown on the band.
    TfrReport reopened;
    reopened.LoadFromString(m.Text());
    auto* again = dynamic_cast<TfrBandView*>(reopened.FindObject(band->Name));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->RowsCount(), 3);
    EXPECT_NE(m.DesignView().PageText(0).find("[строк: 3]"), std::string::npos);
    // A count of 0 gives the band back to one print; a dataset name is no count.
    m.Select(band);
    // Placing the memo has moved the selection to it, so the band is selected again before its
    // properties are set.
    EXPECT_TRUE(m.SetProperty("RowCount", Variant(std::int64_t{0})));
    EXPECT_EQ(band->DataSetName, "");
    EXPECT_FALSE(m.SetProperty("RowCount", Variant(std::int64_t{-2})));
    // A name that is not a number reads as a count of 0, while "2" typed into the same property
    // works as a count and prints two rows.
    m.SetProperty("DataSet", Variant("Q"));
    EXPECT_EQ(band->RowsCount(), 0);
    EXPECT_EQ(m.PropertyText("RowCount"), "0");
    EXPECT_TRUE(m.SetProperty("DataSet", Variant("2")));
    auto run = m.PreviewCopy();
    ASSERT_TRUE(run->PrepareReport());
    EXPECT_EQ(designerCountOf(run->Prepared.PageText(0), "Строка "), 2);
}

TEST_F(DesignerModel, AnObjectIsSizedFromEveryCornerAndEveryEdge) {
    TfrReport r;
    ReportDesignerModel m(r);
    m.NewReport();
    placeBand(m, BandType::ReportTitle);  // y 40, height 40
    TfrMemoView* memo = placeMemo(m, 40, 44, "Итого");
    memo->SetBounds(40, 44, 100, 20);
    // The drag is given as a distance and the outcome as absolute bounds, each time from a memo at
    // 40, 44 of 100 by 20.
    struct Case {
        const char* what;
        double x0, y0, dx, dy;     // where the drag starts and how far it goes
        double x, y, w, h;         // the memo after it
    };
    // The side opposite the handle stays put: pulling the upper left corner by -8, -4 gives 32, 40
    // with 108 by 24, so the lower right corner remains at 140, 64. A handle in the middle of an
    // edge ignores movement along that edge. In the last row the left edge stops at the right one,
    // at x 140 with a width of 0.
    const Case cases[] = {
        {"upper left corner", 40, 44, -8, -4, 32, 40, 108, 24},
        {"upper edge middle", 90, 44, 12, -4, 40, 40, 100, 24},
        {"upper right corner", 140, 44, 8, 4, 40, 48, 108, 16},
        {"right edge middle", 140, 54, 20, 8, 40, 44, 120, 20},
        {"lower right corner", 140, 64, 8, 8, 40, 44, 108, 28},
        {"lower edge middle", 90, 64, 12, -8, 40, 44, 100, 12},
        {"lower left corner", 40, 64, 8, 4, 48, 44, 92, 24},
        {"left edge middle", 40, 54, -12, 8, 28, 44, 112, 20},
        {"left edge past the right one", 40, 54, 200, 0, 140, 44, 0, 20},
    };
    for (const Case& c : cases) {
        // Undo reloads the report: the memo is looked up again.
        memo = dynamic_cast<TfrMemoView*>(r.FindObject("Memo1"));
        ASSERT_NE(memo, nullptr);
        // The bounds are reset directly, outside the model's steps, and before the text is taken,
        // so the undo below has to return to just this state.
        memo->SetBounds(40, 44, 100, 20);
        m.Select(memo);
        const std::string before = m.Text();
        drag(m, c.x0, c.y0, c.x0 + c.dx, c.y0 + c.dy);
        EXPECT_EQ(memo->x, c.x) << c.what;
        EXPECT_EQ(memo->y, c.y) << c.what;
        EXPECT_EQ(memo->dx, c.w) << c.what;
        EXPECT_EQ(memo->dy, c.h) << c.what;
        // Each drag is one step.
        m.Undo();
        EXPECT_EQ(m.Text(), before) << c.what;
    }
    // Inside the object, away from the handles, a drag moves it.
    memo = dynamic_cast<TfrMemoView*>(r.FindObject("Memo1"));
    memo->SetBounds(40, 44, 100, 20);
    m.Select(memo);
    drag(m, 60, 48, 68, 48);
    EXPECT_EQ(memo->x, 48);
    EXPECT_EQ(memo->dx, 100);
    // After the move the memo runs from 48 to 148, so its upper handle sits at 98. A point on the
    // same edge but away from the handles, at 68, gives 0 and would start a move.
    EXPECT_EQ(ReportDesignerModel::HandleAt(*memo, 48 + 50, 44), unsigned(ReportDesignerModel::SizeTop));
    EXPECT_EQ(ReportDesignerModel::HandleAt(*memo, 48 + 20, 44), 0u);
    // The design view shows the eight handles of one object.
    const auto view = m.DesignView();
    // Handles are drawn as shapes of 5 by 5, so they are recognised by kind and size.
    int handles = 0;
    for (const auto& o : view.Pages[0].objects)
        if (o.kind == PreparedKind::Shape && o.w == 5 && o.h == 5) ++handles;
    EXPECT_EQ(handles, 8);
}

TEST_F(DesignerModel, TheRulersMarkMillimetresAndCentimetresAtEveryZoom) {
    TfrReport r;
    ReportDesignerModel m(r);
    m.NewReport();  // A4 upright: 210 x 297 mm
    auto count = [](const TfrPreparedReport& v, PreparedKind kind) {
        int n = 0;
        for (const auto& o : v.Pages.at(0).objects) n += o.kind == kind;
        return n;
    };
    const auto across = m.RulerView(true, 1);
    ASSERT_EQ(across.PageCount(), 1);
    EXPECT_NEAR(across.Pages[0].width, m.Page()->Width, 0.01);
    EXPECT_EQ(across.Pages[0].height, ReportDesignerModel::RulerSize);
    // The ends, 0 and 210, carry no mark, which leaves 209. By the same rule marks 5 mm apart run
    // from 5 to 205, which is 41.
    EXPECT_EQ(count(across, PreparedKind::Line), 209);  // 1 .. 209 mm
    EXPECT_EQ(count(across, PreparedKind::Memo), 20);   // 1 .. 20 cm
    const std::string text = across.PageText(0);
    EXPECT_NE(text.find("20"), std::string::npos) << text;
    // At half size millimetres are too close: only every 5 mm.
    EXPECT_EQ(count(m.RulerView(true, 0.5), PreparedKind::Line), 41);
    // The zoom stretches the ruler along its length, while its thickness stays RulerSize. A height
    // of 297 mm has room for the numbers 1 to 29.
    const auto down = m.RulerView(false, 2);
    EXPECT_NEAR(down.Pages[0].height, m.Page()->Height * 2, 0.01);
    EXPECT_EQ(down.Pages[0].width, ReportDesignerModel::RulerSize);
    EXPECT_EQ(count(down, PreparedKind::Memo), 29);
    // The margins are shaded at both ends.
    int shaded = 0;
    // The colour is not in the object but in the style it points to, so each shape's fill is
    // looked up in the ruler's own style list.
    for (const auto& o : across.Pages[0].objects)
        if (o.kind == PreparedKind::Shape && across.Styles.at(o.style).fill == 0xD8D8D8) ++shaded;
    EXPECT_EQ(shaded, 2);
}

} // namespace
