// The stored scripts' window on screen through the Qt presenter (offscreen
// platform): a script chosen with the mouse, F4, its description retyped key
// by key; the debugger on another workstation saves a new text meanwhile,
// and OK is refused: their text stays and the card stays open with what was
// typed.

#include "script/host/ScriptSettingFixture.h"

#include "platform/db/Firebird.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "script/host/ScriptStore.h"
#include "support/KeyStrokes.h"

#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

class ScriptSettingOnScreen : public ScriptSettingFixture {
protected:
    void SetUp() override {
        ScriptSettingFixture::SetUp();
        presenter = std::make_unique<qt::QtPresenter>();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        ScriptSettingFixture::TearDown();
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(ScriptSettingOnScreen, OkAfterTheDebuggerElsewhereSavedTheScriptIsRefusedAndTheirTextStays) {
    row(2, 0, "Калькулятор", "calc", "var Result: Integer; begin Result := 7; end.");
    TfrmScriptSetting& w = open();
    QCoreApplication::processEvents();
    auto* tree = qobject_cast<QTreeWidget*>(presenter->widgetOf(*w.TreePanel->tv));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    const QRect first = tree->visualItemRect(tree->topLevelItem(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    QCoreApplication::processEvents();
    ASSERT_EQ(w.edtName->text(), "calc");
    strokeOnScreen(*presenter, w, {stroke(Qt::Key_F4, vk::F4)});
    ASSERT_TRUE(w.EditMode);
    QWidget* ok = presenter->widgetOf(*w.BtnOk);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible());
    w.edtDescription->setFocus();
    retypeOnScreen(*presenter, w, QString::fromUtf8("Калькулятор скидок"));
    EXPECT_EQ(w.edtDescription->text(), "Калькулятор скидок");
    // Meanwhile the debugger on another workstation saves a fixed text.
    const std::string fixed = "var Result: Integer; begin Result := 8; end.";
    {
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other);
        qx::db::Statement save(other, "update ListScripts set Script = :Text, BinaryCode = null where Id = 2");
        save.set("Text", fixed);
        save.execute(tx);
        tx.commit();
    }
    w.BtnOk->setFocus();
    strokeOnScreen(*presenter, w, {stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ")});
    QCoreApplication::processEvents();
    EXPECT_EQ(takeBoxes(), kScriptChangedElsewhere);
    EXPECT_TRUE(w.EditMode);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_EQ(w.edtDescription->text(), "Калькулятор скидок");
    EXPECT_EQ(column(2, "Script"), fixed);
    EXPECT_EQ(column(2, "Description"), "Калькулятор");
}

} // namespace
