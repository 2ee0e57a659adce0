// The report designer on screen through the Qt presenter (offscreen
// platform): the page is drawn as a picture, a click on it selects the memo
// under the pointer, and a text typed key by key into the object inspector
// becomes the memo's text as it does without a screen; a number typed over a
// property's value replaces it.

#include "reports/ReportDesigner.h"

#include "core/report/Report.h"
#include "core/report/ReportDesignerModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;
using namespace qx::report;

namespace {

TEST(ReportDesignerOnScreen, AClickSelectsAMemoAndTextTypedIntoTheInspectorBecomesItsText) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    for (bool onScreen : {false, true}) {
        TfrReport report;
        TfrPage& page = report.AddPage();
        auto* memo = page.Add<TfrMemoView>("Memo1");
        memo->SetBounds(40, 40, 200, 24);
        auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
        d->show();
        QWidget* pageWidget = presenter->widgetOf(*d->imgPage);
        ASSERT_TRUE(pageWidget);
        // The page is a picture of the page on screen.
        EXPECT_TRUE(d->imgPage->bitmap());
        const QPoint at(d->FormPointOf(60, 50).x - d->FormPointOf(0, 0).x, d->FormPointOf(60, 50).y - d->FormPointOf(0, 0).y);
        if (onScreen) {
            test::click(pageWidget, at);
        } else {
            const Point p = d->FormPointOf(60, 50);
            d->clickAt(p.x, p.y);
        }
        ASSERT_EQ(d->Model().Selection().size(), 1u) << onScreen;
        d->pgInspector->setFocus();
        d->pgInspector->setFocusedRow(d->pgInspector->findRow("Memo"));
        const auto keys = test::typed(QString::fromUtf8("Итого 12"));
        if (onScreen) test::strokeOnScreen(*presenter, *d, keys);
        else test::strokeHeadless(*d, keys);
        EXPECT_EQ(memo->MemoText(), "Итого 12") << onScreen;
        // A number typed into a property that holds one replaces it: the
        // value is selected when the row is entered, as in an edit; after
        // the caret is moved the typed digits go on from it.
        d->pgInspector->setFocusedRow(d->pgInspector->findRow("Width"));
        const auto width = test::typed(QStringLiteral("138"));
        if (onScreen) test::strokeOnScreen(*presenter, *d, width);
        else test::strokeHeadless(*d, width);
        EXPECT_EQ(memo->dx, 138) << onScreen;
        const auto more = std::vector{test::stroke(Qt::Key_Right, vk::Right)} + test::typed(QStringLiteral("0"));
        if (onScreen) test::strokeOnScreen(*presenter, *d, more);
        else test::strokeHeadless(*d, more);
        EXPECT_EQ(memo->dx, 1380) << onScreen;
        EXPECT_EQ(d->caption(), "Дизайнер отчетов - Без имени *");
        d->Model().MarkSaved();
        d->close();
        d->free();
        QTest::qWait(10);
    }
    app().reset();
    presenter.reset();
}

} // namespace
