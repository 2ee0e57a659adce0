#include "ui/base/MsgEditFormula.h"

#include "platform/ui/Application.h"
#include "ui/base/csCalcFormula.h"
#include "ui/base/csEditToolBar.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class EditFormulaTest : public ::testing::Test {
protected:
    void SetUp() override { app().reset(); }
    void TearDown() override {
        FormulaVariablesList().clear();
        app().reset();
    }
};

TEST_F(EditFormulaTest, ScriptsAreWrappedInABlockUnlessTheyAreOne) {
    using L = std::vector<std::string>;
    struct Case {
        L in, out;
    };
    const Case cases[] = {
        {{"", "Result := 1;", " "}, {"begin", "Result := 1;", "end"}},
        {{"Begin", "x := 1;", "END;"}, {"Begin", "x := 1;", "END;"}},
        {{"begin", "x := 1;"}, {"begin", "begin", "x := 1;", "end"}},
        {{}, {"begin", "end"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapScriptLines(c.in), c.out);
    int line = -1, col = -1;
    ParseScriptErrorLine("Line 12/7: Неизвестный идентификатор", line, col);
    EXPECT_EQ(line, 12);
    EXPECT_EQ(col, 7);
    ParseScriptErrorLine("Ошибка", line, col);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(col, 1);
}

TEST_F(EditFormulaTest, ACheckedScriptClosesOnlyWhenItCompilesAndShowsWhereItFails) {
    auto editor = makeForm<TfrmEditFormula>(nullptr);
    editor->CheckScript = true;
    editor->SetFormulaText("x := 1;\nx := y +;");
    editor->BtnOk1->click();
    EXPECT_EQ(editor->modalResult(), mr::None);
    EXPECT_EQ(editor->Memo->lines().front(), "begin");
    EXPECT_EQ(editor->MarkedText.rfind("Line 3/", 0), 0u) << editor->MarkedText;
    EXPECT_EQ(editor->Memo->caretY(), 2);

    editor->SetFormulaText("if 1 > 0 then Exit;");
    editor->BtnOk1->click();
    EXPECT_EQ(editor->modalResult(), mr::Ok);

    // Without the check any text is taken.
    auto plain = makeForm<TfrmEditFormula>(nullptr);
    plain->SetFormulaText("a +* b");
    plain->BtnOk1->click();
    EXPECT_EQ(plain->modalResult(), mr::Ok);
}

TEST_F(EditFormulaTest, TheBuilderEditsTheFieldsFormula) {
    auto* form = app().createForm<Form>("frmSetting");
    auto* f = form->add<TcsEditFormula>("edFormula");
    f->setWidth(300);
    EXPECT_EQ(f->height(), 21);
    EXPECT_EQ(f->Edit->width(), 300 - 22 - 1);
    EXPECT_EQ(f->BuilderButton->left(), 300 - 22 - 1);
    f->SetText("LABEL.CENA * 2");
    int before = 0;
    f->OnBeforeEdit = [&](Component* s) {
        EXPECT_EQ(s, f->BuilderButton);
        ++before;
    };
    app().responder().whenShown("frmEditFormula").action([](Form& e) {
        auto& ed = dynamic_cast<TfrmEditFormula&>(e);
        EXPECT_EQ(ed.GetFormulaText(), "LABEL.CENA * 2");
        ed.Memo->setText("LABEL.CENA * 3");
        ed.BtnOk1->click();
    });
    f->BuilderButton->click();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(f->GetText(), "LABEL.CENA * 3");
    app().responder().whenShown("frmEditFormula").action([](Form& e) {
        dynamic_cast<TfrmEditFormula&>(e).Memo->setText("");
    }).result(mr::Cancel);
    f->OpenBuilder();
    EXPECT_EQ(f->GetText(), "LABEL.CENA * 3");
    f->Edit->clickButton(0);
    EXPECT_EQ(f->GetText(), "");
    f->SetEnabled(false);
    EXPECT_FALSE(f->BuilderButton->enabled());
}

TEST_F(EditFormulaTest, TheVariablePickerShowsTheCategoriesOfTheCatalogue) {
    FormulaVariablesList().clear();
    auto picker = makeForm<TfrmVarForm>(nullptr);
    TreeNode* root = picker->Tree1->root(0);
    EXPECT_EQ(root->text(), "Все категории");
    ASSERT_EQ(root->count(), 2);
    EXPECT_EQ(root->child(0)->text(), "Номенклатурный справочник");
    EXPECT_EQ(root->child(1)->text(), "Прайс");
    EXPECT_EQ(picker->FuncLB->items().size(), 5u);
    picker->Tree1->setSelected(root->child(1));
    EXPECT_EQ(picker->FuncLB->items(),
              (std::vector<std::string>{"LABELCENA.CENAPRICE1", "LABELCENA.LASTCENA_P"}));
    EXPECT_EQ(picker->FuncLabel->caption(), "LABELCENA.CENAPRICE1");
    EXPECT_EQ(picker->DescrLabel->caption(), "Первая колонка прайса");
}

TEST_F(EditFormulaTest, TheEditorsToolBarInsertsAChosenVariableAndTheSettingsPanelsFollowsReadOnly) {
    FormulaVariablesList().clear();
    auto editor = makeForm<TfrmEditFormula>(nullptr);
    ASSERT_NE(editor->ToolBar, nullptr);
    EXPECT_EQ(editor->ToolBar->Memo.get(), editor->Memo);
    EXPECT_EQ(editor->popupMenu(), editor->ToolBar->Menu);
    editor->SetFormulaText("RESULT := ");
    editor->Memo->setCaret(static_cast<int>(std::string("RESULT := ").size()), 0);
    app().responder().whenShown("frmVarForm").action([](Form& f) {
        auto& picker = dynamic_cast<TfrmVarForm&>(f);
        picker.Tree1->setSelected(picker.Tree1->root(0)->child(1));
    }).result(mr::Ok);
    editor->ToolBar->btnVar->click();
    EXPECT_EQ(editor->GetFormulaText(), "RESULT := LABELCENA.CENAPRICE1");

    // The settings forms' code panel: read-only, so are the tool bar's
    // editing commands; saving and copying stay.
    auto* form = app().createForm<Form>("frmSetting");
    auto* panel = form->add<TcsPanelMemoFormula>("pnlScript");
    ASSERT_NE(panel->ToolBar, nullptr);
    EXPECT_EQ(panel->Memo->popupMenu(), panel->ToolBar->Menu);
    EXPECT_TRUE(panel->Memo->readOnly());
    EXPECT_FALSE(panel->ToolBar->btnPaste->enabled());
    EXPECT_FALSE(panel->ToolBar->btnVar->enabled());
    EXPECT_TRUE(panel->ToolBar->btnSave->enabled());
    EXPECT_TRUE(panel->ToolBar->btnCopy->enabled());
    panel->SetReadOnly(false);
    EXPECT_FALSE(panel->Memo->readOnly());
    EXPECT_TRUE(panel->ToolBar->btnPaste->enabled());
    EXPECT_TRUE(panel->ToolBar->miVar->enabled());
}

} // namespace
