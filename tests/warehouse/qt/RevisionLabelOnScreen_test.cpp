// The counting sheet on screen through the Qt presenter (offscreen
// platform): a search typed key by key into the search edit narrows the
// rows and the caption says what it searches.

#include "warehouse/RevisionLabel.h"

#include "goods/AskSection.h"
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
    TAskSectionChoice c;
    c.IdTypeOper = 1;
    c.IdSection = 10;
    TfrmRevision* w = OpenRevisionRegister(*shop, 306, 0, c);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->qRevision.locate("ID", qx::db::Value(1)));
    TfrmRevisionLabel* sheet = OpenRevisionSheet(*w, false);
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

} // namespace
