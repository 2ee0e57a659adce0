// The counting sheet on screen through the Qt presenter (offscreen
// platform): a search typed key by key into the search edit narrows the
// rows and the caption says what it searches; a count typed into the grid
// while another workstation scans into the row keeps the scans.

#include "warehouse/RevisionLabel.h"

#include "core/data/SelectRows.h"
#include "documents/ReestrNavigator.h"
#include "ui/grids/qxDbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "users/User.h"
#include "warehouse/Revision.h"
#include "warehouse/WarehouseFixture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;

namespace {

class RevisionLabelOnScreen : public WarehouseFixture {
protected:
    void SetUp() override {
        WarehouseFixture::SetUp();
        user.Rights.SetText("3=,306,\r\n306=,1,2,3,5,6,\r\n");
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        WarehouseFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(RevisionLabelOnScreen, ASearchTypedKeyByKeyNarrowsTheRows) {
    revision(1, 10, "15.01.2024", 0, 0);
    row(1, 1, 1, 1, 1);
    row(2, 1, 2, 1, 1);
    row(3, 1, 3, 1, 1);
    TfrmRevisionLabel* sheet = openSheetOfRevision1();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(presenter->widgetOf(*sheet), nullptr);
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 3);
    sheet->edtSearch->setFocus();
    test::strokeOnScreen(*presenter, *sheet, test::typed(QString::fromUtf8("кОф")));
    // Keys typed quickly wait a moment for the keyboard scanner's verdict.
    QTest::qWait(300);
    app().processMessages();
    EXPECT_EQ(sheet->edtSearch->text(), "КОФ");
    ASSERT_EQ(sheet->qRevision_R.recordCount(), 1);
    EXPECT_EQ(sheet->qRevision_R.fieldByName("IDLABEL").asInteger(), 2);
    EXPECT_NE(sheet->caption().find("Контекстный фильтр по Наименованию"), std::string::npos) << sheet->caption();
    // Backspace three times: all rows again.
    test::strokeOnScreen(*presenter, *sheet,
                         {test::stroke(Qt::Key_Backspace, vk::Back), test::stroke(Qt::Key_Backspace, vk::Back),
                          test::stroke(Qt::Key_Backspace, vk::Back)});
    QTest::qWait(300);
    app().processMessages();
    EXPECT_EQ(sheet->edtSearch->text(), "");
    EXPECT_EQ(sheet->qRevision_R.recordCount(), 3);
}

// The counter types 7 over the 2 the sheet shows while a scanner on another
// workstation adds 3 to the row: the row holds 10, the 3 scanned and the 5
// typed on top of what the sheet showed, and the grid shows the 10.
TEST_F(RevisionLabelOnScreen, ACountTypedInTheGridWhileAnotherWorkstationScansKeepsTheScans) {
    revision(1, 10, "15.01.2024", 0, 0);
    row(1, 1, 3, 2, 10);
    TfrmRevisionLabel* sheet = openSheetOfRevision1();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(presenter->widgetOf(*sheet), nullptr);
    sheet->nav->Buttons(nbEdit1)->click();
    ASSERT_TRUE(sheet->CellEditMode);
    ASSERT_TRUE(sheet->qRevision_R.locate("ID", qx::db::Value(1)));
    sheet->grd->setFocus();
    sheet->grd->setFocusedColumn(sheet->grd->ColumnByField("KOLREAL")->index());
    test::strokeOnScreen(*presenter, *sheet, {test::stroke(Qt::Key_F2, vk::F2)});
    scanOnAnotherWorkstation(1, 3);
    // A key typed by hand: the keyboard scanner's verdict comes a moment
    // later, then Enter takes the count.
    test::strokeOnScreen(*presenter, *sheet, test::typed("7"));
    QTest::qWait(300);
    app().processMessages();
    test::strokeOnScreen(*presenter, *sheet, {test::stroke(Qt::Key_Return, vk::Return)});
    app().processMessages();
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT InputKol, KolReal, SummaReal FROM Revision_R WHERE Id = 1");
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_DOUBLE_EQ(r.Rows[0][1].asDouble(), 10);
    EXPECT_DOUBLE_EQ(r.Rows[0][2].asDouble(), 100);
    ASSERT_TRUE(sheet->qRevision_R.locate("ID", qx::db::Value(1)));
    EXPECT_DOUBLE_EQ(sheet->qRevision_R.fieldByName("KOLREAL").asFloat(), 10);
}

} // namespace
