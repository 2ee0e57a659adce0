// Budget information of a document: the frame's rows and total, the
// "Информация для бюджета" form the register opens, key by key, and an
// apply the database refuses.

#include "bookkeeping/forms/BudgetFormFixture.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

using BudgetFormTest = BudgetFormFixture;

TEST_F(BudgetFormTest, ADocumentStartsWithItsSumAndANewRowProposesTheRemainder) {
    auto* f = app().createForm<TfrmBudget>("frmBudget");
    TqxBudgetForm& b = *f->Frame;
    b.SummaDoc = Currency(1000);
    b.DateDoc = date(2024, 3, 10);
    b.OpenDoc(kDoc);
    ASSERT_EQ(b.qRows.recordCount(), 1);
    EXPECT_EQ(sum(b), "1000.00");
    // The latest open period.
    EXPECT_EQ(qx::db::intOf(b.qRows, "IDBUDGET"), 12);
    EXPECT_EQ(b.rowSumma->editors[0].value, "1000.00");
    EXPECT_EQ(b.rowBudget->editors[0].value, "12");
    EXPECT_EQ(b.lblTotal->text(), "1 000.00");
    EXPECT_FALSE(b.TotalDiffers());

    // The first row waits in edit for its fields; posted, a second follows.
    EXPECT_TRUE(b.qRows.editing());
    b.Navigator->Buttons(nbPost1)->click();
    b.Navigator->Buttons(nbInsert1)->click();
    ASSERT_EQ(b.qRows.state(), qx::db::DataSetState::Insert);
    EXPECT_EQ(b.qRows.displayRowCount(), 2);
    EXPECT_EQ(sum(b), "0.00");
    // A kopeck more: the total turns red.
    f->setActiveControl(b.Cards);
    b.Cards->setFocusedRow(b.rowSumma);
    f->pressKey(vk::Delete);
    f->typeText("0.01");
    b.Navigator->Buttons(nbPost1)->click();
    EXPECT_EQ(b.qRows.recordCount(), 2);
    EXPECT_EQ(b.lblTotal->text(), "1 000.01");
    EXPECT_TRUE(b.TotalDiffers());
    EXPECT_EQ(b.lblTotal->font().color, color::Red);
    // Nothing reaches the database before the host applies.
    EXPECT_TRUE(stored().empty());
    b.CancelChanges();
    EXPECT_TRUE(stored().empty());
}

TEST_F(BudgetFormTest, TheRegisterFormAsksForTheMissingFieldsAndWritesOnOk) {
    bool visited = false;
    app().responder().whenShown("frmBudget").action([&](Form& f) {
        visited = true;
        TqxBudgetForm& b = frameOf(f);
        EXPECT_EQ(f.caption(), "Информация для бюджета");
        ASSERT_EQ(b.qRows.recordCount(), 1);
        EXPECT_EQ(sum(b), "1000.00");
        // The period is there; the article is asked for first.
        b.btnOk->click();
        EXPECT_EQ(boxes.back(), "Заполните обязательные поля");
        EXPECT_EQ(f.modalResult(), mr::None);
        EXPECT_EQ(b.Cards->focusedRow(), b.rowArticle);
        f.pressKey(vk::Right);
        f.pressKey(vk::Down);
        f.pressKey(vk::Right);
        f.pressKey(vk::Down);
        f.pressKey(vk::Right);
        b.btnOk->click();
    });
    EXPECT_TRUE(ShowBudgetInfo(kDoc));
    EXPECT_TRUE(visited);
    EXPECT_EQ(stored(), (std::vector<std::string>{"12 21 31 41 1000.00"}));

    // A missing document says so.
    boxes.clear();
    EXPECT_FALSE(ShowBudgetInfo(7299));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Не найден документ"}));
}

TEST_F(BudgetFormTest, ARefusedApplyKeepsTheRowsAndSaysWhy) {
    auto* f = app().createForm<TfrmBudget>("frmBudget");
    TqxBudgetForm& b = *f->Frame;
    b.SummaDoc = Currency(1000);
    b.OpenDoc(kDoc);
    ASSERT_EQ(b.qRows.recordCount(), 1);
    b.qRows["IDARTICLE"].setValue(qx::db::Value(21));
    b.qRows.post();
    // Another workstation took the row's id meanwhile.
    const int id = qx::db::intOf(b.qRows, "ID");
    exec("INSERT INTO BUD_OPER (Id, IdMain, Summa) VALUES (:Id, 7299, 5)", {{"Id", id}});
    boxes.clear();
    EXPECT_FALSE(b.ApplyChanges());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Ошибка при записи информации для бюджета"), std::string::npos);
    ASSERT_TRUE(b.qRows.active());
    EXPECT_EQ(b.qRows.recordCount(), 1);
    EXPECT_TRUE(b.HasChanges());
    EXPECT_EQ(sum(b), "1000.00");
    EXPECT_TRUE(stored().empty());

    exec("DELETE FROM BUD_OPER WHERE Id = :Id", {{"Id", id}});
    EXPECT_TRUE(b.ApplyChanges());
    EXPECT_EQ(stored(), (std::vector<std::string>{"12 21 0 0 1000.00"}));
}

// The budget period of a row cannot be emptied.
TEST_F(BudgetFormTest, TheBudgetPeriodCannotBeLeftEmpty) {
    auto* f = app().createForm<TfrmBudget>("frmBudget");
    TqxBudgetForm& b = *f->Frame;
    b.SummaDoc = Currency(1000);
    b.OpenDoc(kDoc);
    ASSERT_EQ(b.qRows.recordCount(), 1);
    boxes.clear();
    f->setActiveControl(b.Cards);
    b.Cards->setFocusedRow(b.rowBudget);
    f->pressKey(vk::Delete);
    EXPECT_EQ(boxes, std::vector<std::string>{"Необходимо выбрать значение из справочника"});
    EXPECT_EQ(qx::db::intOf(b.qRows, "IDBUDGET"), 12);
    EXPECT_EQ(b.rowBudget->editors[0].value, "12");
    b.CancelChanges();
}

} // namespace
