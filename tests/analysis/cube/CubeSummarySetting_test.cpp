/*
 * Tests the summary settings dialog, a tree with totals at the top, their functions below and the
 * ways to show a value below those. The first test uses the form alone and covers how marks spread
 * through the tree, how formats are stored and how the settings survive being written and read.
 * The second opens the dialog from a loaded cube, adds a calculated total through nested dialogs
 * and follows its formula into the grid. Scripts for the nested dialogs are registered just before
 * the calls that open them.
 */
#include "analysis/cube/CubeSummarySetting.h"
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/olap/CubeSchema.h"
#include "CubeWindowFixture.h"
#include "platform/ui/Containers.h"

#include <gtest/gtest.h>

using namespace qx::olap;
namespace ui = qx::ui;

namespace {

// Level 0 counts totals, level 1 functions and level 2 values. With markedOnly set, a node counts
// when its own box is checked, whatever its parent's state.
int countNodes(const ui::TreeView& tv, int level, bool markedOnly) {
    int n = 0;
    for (ui::TreeNode* node : tv.allNodes())
        if (node->level() == level && (!markedOnly || node->checkState() == ui::CheckState::Checked)) ++n;
    return n;
}

// Gives just the field, its caption and the node type. The dialog must build the full tree of
// functions and values from these alone.
const char* const kThreeTotals =
    "<?xml version=\"1.0\"?><csCubeDimentionMap><TotalItems><TotalItem FieldName=\"SUMMA\" FieldDisplayName=\"Сумма\" "
    "TypeNode=\"3\"/><TotalItem FieldName=\"KOL\" FieldDisplayName=\"Количество\" TypeNode=\"3\"/><TotalItem "
    "FieldName=\"ID\" FieldDisplayName=\"Код\" TypeNode=\"3\"/></TotalItems></csCubeDimentionMap>";

} // namespace

TEST(CubeSummarySettingRules, TheTreeOfThreeTotalsItsMarksFormatsAndTheFileRoundTrip) {
    ui::app().reset();
    std::unique_ptr<TfrmCubeSummarySetting, ui::FreeForm> f(new TfrmCubeSummarySetting(nullptr));
    f->created();
    EXPECT_EQ(f->caption(), "Настройки итогов");
    f->LoadFromMap(kThreeTotals);
    ui::TreeView& tv = *f->tv;
    EXPECT_EQ(countNodes(tv, 0, false), 3);
    EXPECT_EQ(countNodes(tv, 1, false), 3 * 11);
    // Three totals with 11 functions of 14 values each make 462 nodes.
    EXPECT_EQ(countNodes(tv, 2, false), 3 * 11 * 14);
    EXPECT_EQ(countNodes(tv, 1, true), 3) << "only the sum";
    EXPECT_EQ(countNodes(tv, 2, true), 3 * 11) << "only the value, under every function";
    EXPECT_EQ(tv.root(0)->child(1)->text(), "Количество");
    // The two spaces after the percent sign belong to the caption.
    EXPECT_EQ(tv.root(0)->child(0)->child(9)->text(), "%  от предыдущей колонки");
    EXPECT_EQ(tv.root(0)->imageIndex(), f->ImageBase);
    EXPECT_EQ(tv.root(0)->child(0)->child(3)->imageIndex(), f->ImageBase + 5);

    // Unmarking every value of a function unmarks it, and its total with it.
    ui::TreeNode* sum = tv.root(0)->child(0);
    // The first value was the one marked value of the sum, and the sum the one marked function of
    // its total, so clearing this box clears both levels above.
    sum->child(0)->setCheckState(ui::CheckState::Unchecked);
    EXPECT_EQ(sum->checkState(), ui::CheckState::Unchecked);
    EXPECT_EQ(tv.root(0)->checkState(), ui::CheckState::Unchecked);
    // Marking a function none of whose values is marked marks its first value.
    ui::TreeNode* average = tv.root(0)->child(2);
    // Marks spread both ways: down to the first value, since a marked function needs one, and up
    // to the total that was cleared above.
    average->setCheckState(ui::CheckState::Checked);
    EXPECT_EQ(average->child(0)->checkState(), ui::CheckState::Checked);
    EXPECT_EQ(tv.root(0)->checkState(), ui::CheckState::Checked);

    // A percentage chosen first time brings its mask into the list.
    const size_t masks = f->cmbFormat->items().size();
    EXPECT_EQ(masks, 13u);
    // Selecting the node is enough to extend the list from 13 masks to 14 and to show the new one;
    // the value need not be marked yet.
    tv.setSelected(average->child(3));
    EXPECT_EQ(f->cmbFormat->items().size(), masks + 1);
    EXPECT_EQ(f->cmbFormat->text(), "0.0%");
    EXPECT_TRUE(f->FormatPanel->visible());
    f->cmbFormat->setItemIndex(f->cmbFormat->indexOf("#,##0.00"));
    f->cmbFormat->setText("#,##0.00");
    // The handler is called directly after the text is set, and the example label is refreshed by
    // it.
    f->cmbFormatChange();
    EXPECT_EQ(f->lbExample->text(), SummaryFormatExample("#,##0.00"));
    EXPECT_NE(f->lbExample->text().find(".12"), std::string::npos);
    // Comparing lengths avoids naming the separator: two of them turn the 12 characters of
    // 123456789.12 into 14.
    EXPECT_GT(f->lbExample->text().size(), std::string("123456789.12").size()) << "with thousands separators";
    average->child(3)->setCheckState(ui::CheckState::Checked);
    tv.setSelected(tv.root(1));  // leaving the value stores its format
    EXPECT_EQ(f->Item(average->child(3))->FormatString, "#,##0.00");

    // Every mark is written, also those the rules changed on nodes never chosen.
    const std::string text = f->GetSummaryXML();
    const SummarySchema s = ReadSummarySchema(text);
    ASSERT_EQ(s.Items.size(), 3u);
    // The sum was unmarked as a consequence of clearing its value, not by a click of its own, and
    // that state must be in the text as well.
    EXPECT_FALSE(s.Items[0].Functions[0].IsVisible);
    EXPECT_TRUE(s.Items[0].Functions[2].SubFunctions[3].IsVisible);
    EXPECT_EQ(s.Items[0].Functions[2].SubFunctions[3].FormatString, "#,##0.00");
    std::unique_ptr<TfrmCubeSummarySetting, ui::FreeForm> g(new TfrmCubeSummarySetting(nullptr));
    g->created();
    // Here a text of the wrong kind is reported by returning false, and the same form can load a
    // proper one afterwards.
    EXPECT_FALSE(g->LoadSummaryFile(WriteDimensionSchema({}))) << "another root";
    EXPECT_TRUE(g->LoadSummaryFile(text));
    // The second form was never given a dimension map, so the summary text must carry all that is
    // needed to rebuild the tree and write it again unchanged.
    EXPECT_EQ(g->GetSummaryXML(), text);
    EXPECT_EQ(countNodes(*g->tv, 2, false), 3 * 11 * 14);
    ui::app().reset();
}

class CubeSummarySettingTest : public CubeWindowTest {};

TEST_F(CubeSummarySettingTest, AddedCalculatedTotalsTheirFormulaAndOkReachTheGrid) {
    // Declared before the cube, so it is destroyed after it; the cube works on a plain pointer to
    // these rows.
    auto rows = query(kRows);
    auto cube = TcsCube::Create();
    cube->SetDataSet(rows.get());
    // The total's caption differs from its field name on purpose of the checks below: the tree and
    // the formulas use the caption, not SUMMA.
    ASSERT_TRUE(cube->LoadMapFromXML(
        "<?xml version=\"1.0\"?><csCubeDimentionMap><RowItems><RowItem FieldName=\"CLIENT\" TotalAppearance=\"1\"/>"
        "</RowItems><TotalItems><TotalItem FieldName=\"SUMMA\" FieldDisplayName=\"Продажи\" TypeNode=\"3\"/>"
        "</TotalItems></csCubeDimentionMap>"));
    // Loaded before the dialog opens, so that there is a built grid for the new total to reach.
    ASSERT_TRUE(cube->LoadCubeFromDatabase());
    auto& responder = ui::app().responder();
    responder.whenShown("frmCubeSummarySetting").action([&](ui::Form& form) {
        auto& f = static_cast<TfrmCubeSummarySetting&>(form);
        ASSERT_EQ(f.tv->rootCount(), 1);
        EXPECT_EQ(f.tv->root(0)->text(), "Продажи");
        // The prompt: its text unchanged or empty adds nothing.
        ui::app().responder().whenShown("frmGetNewName").result(ui::mr::Ok);
        f.AddCalculatedSummary();
        ui::app().responder().whenShown("frmGetNewName").action([](ui::Form& p) {
            EXPECT_EQ(p.caption(), "Введите текст");
        }).result(ui::mr::Cancel);
        f.AddCalculatedSummary();
        // Covers both calls above: confirming the prompt without typing and cancelling it leave
        // the one field total.
        EXPECT_EQ(f.tv->rootCount(), 1);
        ui::app().responder().whenShown("frmGetNewName").type("Средняя").key(ui::vk::Return);
        f.AddCalculatedSummary();
        ASSERT_EQ(f.tv->rootCount(), 2);
        ui::TreeNode* calc = f.tv->root(1);
        EXPECT_EQ(calc->count(), 1) << "one function";
        EXPECT_EQ(calc->child(0)->count(), 14);
        // A new calculated total starts with the formula 0 until one is entered.
        EXPECT_EQ(f.Item(calc)->Formula, "0");
        // A field total cannot be removed.
        f.tv->setSelected(f.tv->root(0));
        // With a field total selected the command does nothing, so both totals are still there.
        f.RemoveSummary();
        EXPECT_EQ(f.tv->rootCount(), 2);
        f.tv->setSelected(calc);
        EXPECT_TRUE(f.btnRemoveSummary->enabled());
        EXPECT_TRUE(f.FormulaPanel->visible());
        // The formula editor: a double click inserts the reference at the caret.
        ui::app().responder().whenShown("frmCubeFormulaEditor").action([](ui::Form& e) {
            auto& ed = static_cast<TfrmCubeFormulaEditor&>(e);
            EXPECT_EQ(ed.caption(), "Редактор формул");
            ASSERT_EQ(ed.tv->rootCount(), 1) << "calculated totals are not offered";
            // Removes the initial 0, which would otherwise remain in the finished formula.
            ed.mmFormula->setText("");
            ed.tv->setSelected(ed.tv->root(0)->child(0));
            ed.tvDblClick();
            ed.mmFormula->insertText(" / ");
            // The next reference lands behind the slash, because inserting text leaves the caret
            // after it.
            ed.tv->setSelected(ed.tv->root(0)->child(1));
            ed.tvDblClick();
        }).result(ui::mr::Ok);
        f.EditFormula();
        // A reference is the caption of the total and the caption of the function, each in quotes
        // and joined by a dot.
        EXPECT_EQ(f.edFormula->text(), "\"Продажи\".\"Сумма\" / \"Продажи\".\"Количество\"");
        // The script closes the dialog through its own OK handler, so no result is given to the
        // responder for this form.
        f.OkClick();
    });
    ASSERT_TRUE(cube->EditSummarySetting());
    // A script left over would mean that a dialog never opened. Five were registered: the settings
    // form, three name prompts and the formula editor.
    EXPECT_EQ(responder.pendingScripts(), 0u);
    const SummarySchema s = ReadSummarySchema(cube->SummaryMap);
    ASSERT_EQ(s.Items.size(), 2u);
    EXPECT_EQ(s.Items[1].Formula, "\"Продажи\".\"Сумма\" / \"Продажи\".\"Количество\"");
    const CubeLayout& l = cube->Grid()->Layout();
    // One slot for the sum of the field total and one for the calculated total.
    ASSERT_EQ(l.SlotCount(), 2);
    const int last = l.DataRowCount() - 1;
    // The expected average is worked out without the formula, from the sum in slot 0 and the
    // number of facts behind it: a sum of 90 over 3 facts must show as 30. The tolerance allows
    // for rounding in the division.
    EXPECT_NEAR(l.CellValue(last, 1).asNumber(),
                l.AggregateValue(last, 0).asNumber() / static_cast<double>(l.CellFacts(last, 0).size()), 1e-9);
}
