// "Анализ активов" opened from its menu item: the balances of two sections
// at a date, their total, and a section's detail tab with its weekly and
// monthly pages.

#include "bookkeeping/forms/BAAssetsFixture.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

using BAAssetsTest = BAAssetsFixture;

TEST_F(BAAssetsTest, TwoSectionsAddUpAndADateBeforeTheDocumentsGivesNothing) {
    TfrmBAAssets& w = open();
    EXPECT_EQ(w.caption(), "Анализ активов");
    calculate(w, "31.03.2024");
    EXPECT_EQ(values(w.rowName), (std::vector<std::string>{"Поставщики", "Касса"}));
    EXPECT_EQ(values(w.rowDt), (std::vector<std::string>{"100", "50"}));
    EXPECT_EQ(values(w.rowKt), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(values(w.rowSaldo), (std::vector<std::string>{"100", "50"}));
    EXPECT_EQ(w.Total(), Currency(150));
    EXPECT_EQ(w.edtTotal->text(), "150");
    // Today's balance is the current balance the posting keeps.
    calculate(w, "20.03.2024");
    EXPECT_EQ(w.Total(), Currency(180));
    calculate(w, "31.12.2023");
    EXPECT_EQ(w.Total(), Currency());
    EXPECT_EQ(w.edtTotal->text(), "0");
}

TEST_F(BAAssetsTest, DetailsOpenOneTabPerSectionWithTwelveWeeks) {
    TfrmBAAssets& w = open();
    calculate(w, "31.03.2024");
    w.setActiveControl(w.grdEntities);
    w.grdEntities->setFocusedRow(w.rowDetail, 1);
    EXPECT_EQ(w.rowDetail->editors[1].value, "Подробнее....");
    w.pressKey(vk::Return);
    w.pressKey(vk::Return);
    ASSERT_EQ(w.pgcDetail->pageCount(), 1);
    TabSheet* tab = w.pgcDetail->activePage();
    EXPECT_EQ(tab->name(), "laydetail2");
    EXPECT_EQ(tab->caption(), "Касса");
    TfrmPivots* frame = nullptr;
    for (Control* c : tab->children())
        if (auto* p = dynamic_cast<TfrmPivots*>(c)) frame = p;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->name(), "framedetail2");
    ASSERT_TRUE(frame->qAnalit.active());
    EXPECT_EQ(frame->qAnalit.recordCount(), 1);
    EXPECT_FALSE(frame->qWeeks.active());

    frame->pgc->setActivePage(frame->pgWeeks);
    ASSERT_TRUE(frame->qWeeks.active());
    int weeks = 0;
    for (int r = 0; r < frame->grdWeeks->rowCount(); ++r)
        if (frame->grdWeeks->rowKind(r) == DataGrid::RowKind::Group && frame->grdWeeks->groupLevel(r) == 0) ++weeks;
    EXPECT_EQ(weeks, 12);
    frame->pgc->setActivePage(frame->pgMonths);
    ASSERT_TRUE(frame->qMonths.active());
    // The cash desk has documents from January on.
    EXPECT_EQ(frame->qMonths.recordCount(), 3);

    // Another section: a second tab.
    w.grdEntities->setFocusedRow(w.rowDetail, 0);
    w.pressKey(vk::Return);
    EXPECT_EQ(w.pgcDetail->pageCount(), 2);
    EXPECT_EQ(w.pgcDetail->activePage()->name(), "laydetail1");
}

} // namespace
