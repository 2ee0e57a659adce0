// The service window a script shows, on screen through the Qt presenter
// (offscreen platform): the large bar buttons carry their captions, and a
// mouse click on "Выход" closes the window.

#include "script/host/ScriptDialogFormFixture.h"

#include "platform/ui/qt/QtPresenter.h"
#include "script/host/csFormServiceDialog.h"

#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qx::ui;

namespace {

class ScriptDialogFormsOnScreen : public ScriptDialogFormFixture {
protected:
    void SetUp() override {
        ScriptDialogFormFixture::SetUp();
        presenter = std::make_unique<qt::QtPresenter>();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        ScriptDialogFormFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(ScriptDialogFormsOnScreen, AClickOnExitClosesTheServiceWindowAScriptShowed) {
    EXPECT_EQ(run("var F: TcsFormServiceDialog; r: String;\n"
                  "begin F := TcsFormServiceDialog.Create(Application); F.Show; r := F.Name; end."),
              "csFormServiceDialog");
    QCoreApplication::processEvents();
    auto* f = dynamic_cast<TcsFormServiceDialog*>(app().findForm("csFormServiceDialog"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->visible());
    auto* check = qobject_cast<QToolButton*>(presenter->widgetOf(*f->btn[2]));
    auto* exit = qobject_cast<QToolButton*>(presenter->widgetOf(*f->btn[4]));
    ASSERT_TRUE(check && exit);
    EXPECT_EQ(check->text(), QString::fromUtf8("Проверить"));
    EXPECT_EQ(exit->toolTip(), QString::fromUtf8("Выход"));
    // A button a script gave nothing to does nothing.
    QTest::mouseClick(check, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->visible());
    QTest::mouseClick(exit, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->visible());
}

} // namespace
