// The report designer's data tree and script page on screen through the Qt
// presenter (offscreen platform): the tree is shown beside the page, the
// script page takes its place with the code memo, and text typed there key by
// key on screen becomes the object's script as it does without a screen.

#include "reports/ReportDesigner.h"

#include "core/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;
using namespace qx::report;

namespace {

TEST(DesignerPanelsOnScreen, TheDataTreeIsShownAndTheScriptPageTakesTypedText) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    for (bool onScreen : {false, true}) {
        TfrReport report;
        TfrPage& page = report.AddPage();
        page.Add<TfrMemoView>("Memo1")->SetBounds(40, 40, 200, 24);
        auto* d = app().createForm<TfrmReportDesigner>("frmReportDesigner", report);
        d->show();
        QWidget* tree = presenter->widgetOf(*d->tvData);
        ASSERT_TRUE(tree);
        EXPECT_TRUE(tree->isVisible());
        EXPECT_GT(d->tvData->rootCount(), 0);
        d->ShowScript("Memo1");
        ASSERT_TRUE(d->ScriptPageShown());
        QWidget* code = presenter->widgetOf(*d->memScript);
        ASSERT_TRUE(code);
        EXPECT_TRUE(code->isVisible());
        d->memScript->setFocus();
        const auto keys = test::typed(QString::fromUtf8("Итог"));
        if (onScreen) test::strokeOnScreen(*presenter, *d, keys);
        else test::strokeHeadless(*d, keys);
        EXPECT_NE(d->memScript->text().find("Итог"), std::string::npos) << onScreen;
        d->ShowDesign();
        EXPECT_FALSE(d->ScriptPageShown());
        EXPECT_TRUE(tree->isVisible()) << onScreen;
        d->Model().MarkSaved();
        d->close();
        d->free();
        QTest::qWait(10);
    }
    app().reset();
    presenter.reset();
}

} // namespace
