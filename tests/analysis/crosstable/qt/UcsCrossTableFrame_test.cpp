// The cross table on screen (offscreen platform): the frozen columns, the
// grown header of wrapped titles, a digit typed on a cell opening the real
// editor with that digit in it, Enter storing it with the totals following.

#include "analysis/crosstable/UcsCrossTableFrame.h"

#include "analysis/crosstable/CrossTableFixture.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "support/QtTestEnvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include <filesystem>
#include <string>
#include <gtest/gtest.h>

using namespace qx::ui;

namespace cross_screen {

const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("analysis_crosstable_qt_tests"));

void press(QWidget* w, int qtKey, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &up);
}

// The budget set on screen, with ten more divisions (one of a long name),
// so that the data columns scroll beside the frozen ones.
struct CrossScreen : CrossTableFixture {
    std::unique_ptr<qt::QtPresenter> presenter;

    void SetUp() override {
        CrossTableFixture::SetUp();
        presenter = std::make_unique<qt::QtPresenter>();
        for (int i = 0; i < 10; ++i)
            exec("INSERT INTO BUD_DEVISION (Id, Code, Name, Status) VALUES (:Id, :Code, :Name, 0)",
                 {{"Id", qx::db::Value(41 + i)},
                  {"Code", qx::db::Value("E" + std::to_string(i))},
                  {"Name", qx::db::Value(i == 0 ? std::string("Отдел продаж и маркетинга") : "Отдел " + std::to_string(i))}});
        makeFrame();
        form->setCaption("Бюджет по подразделениям");
        form->setClientSize(760, 360);
        frame->LoadGrid();
        frame->LoadData();
        frame->VSTFS->FullExpand();
        frame->VSTFS->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        qx::ui::app().reset();
        presenter.reset();
        CrossTableFixture::TearDown();
    }
    QWidget* tree() { return presenter->widgetOf(*frame->VSTFS); }
    QWidget* face() { return tree()->childAt(5, 60); }
};

} // namespace cross_screen

using cross_screen::CrossScreen;
using cross_screen::press;

TEST_F(CrossScreen, ADigitOnACellOpensTheEditorWithItAndEnterKeepsTheTotals) {
    ASSERT_NE(face(), nullptr);
    // The wrapped title of the long column made the header taller once painted.
    tree()->grab();
    QCoreApplication::processEvents();
    EXPECT_GT(frame->VSTFS->Header().Height(), 17);
    TVirtualNode* first = frame->VSTFS->GetFirst()->FirstChild();
    const int column = frame->LastFixedColumn() + 2;
    Rect r = frame->VSTFS->GetDisplayRect(first, column);
    qx::ui::test::click(face(), QPoint(r.left + r.width / 2, r.top + r.height / 2));
    EXPECT_EQ(frame->VSTFS->FocusedColumn(), column);
    EXPECT_EQ(frame->StatusBar1->panels()[3].text, "21 : 32");
    press(tree(), Qt::Key_7, "7");
    for (int i = 0; i < 3 && !frame->VSTFS->IsEditing(); ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(frame->VSTFS->IsEditing());
    app().processMessages();
    QCoreApplication::processEvents();
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*frame->VSTFS->Editor()));
    ASSERT_NE(le, nullptr);
    EXPECT_TRUE(le->isVisible());
    EXPECT_EQ(le->text(), QString("7"));
    press(le, Qt::Key_0, "0");
    press(le, Qt::Key_Return);
    EXPECT_FALSE(frame->VSTFS->IsEditing());
    EXPECT_EQ(frame->CellText(first, column), "70.00");
    EXPECT_EQ(frame->StatusBar1->panels()[2].text, "Изменено");
    // Продажи had 5 at the store and 7 at the shop: now 5 + 70.
    EXPECT_EQ(frame->CellText(first, frame->LastFixedColumn()), "75");

    // Right across the shown columns scrolls the data columns by whole columns.
    for (int i = 0; i < 8; ++i) press(tree(), Qt::Key_Right);
    EXPECT_GT(frame->VSTFS->FreezeScrollPos(), 0);
    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromStdString(
                              (std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_cross_table.png").string()),
                          "PNG"));
}
