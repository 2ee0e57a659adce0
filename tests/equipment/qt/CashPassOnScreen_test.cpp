// The register report's password on screen through the Qt presenter
// (offscreen platform): typed key by key into a field that never shows it.

#include "equipment/ShopKKM.h"

#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

TEST(CashPassOnScreen, ThePasswordIsTypedUnseen) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* f = app().createForm<TfrmCashPass>("frmCashPass");
    f->show();
    f->edtPass->setFocus();
    QWidget* w = presenter->widgetOf(*f->edtPass);
    ASSERT_TRUE(w);
    auto* line = qobject_cast<QLineEdit*>(w);
    // The presenter's widget may be the line edit itself or a wrapper around one, so a child is
    // looked for when the cast gives null.
    if (!line) line = w->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    // Password echo changes only what is drawn. The text itself stays readable, which is why the
    // form's field can still be compared with "30" below.
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    strokeOnScreen(*presenter, *f,
                   {stroke(Qt::Key_3, static_cast<KeyCode>('3'), Qt::NoModifier, "3"),
                    stroke(Qt::Key_0, static_cast<KeyCode>('0'), Qt::NoModifier, "0"),
                    stroke(Qt::Key_Return, vk::Return)});
    EXPECT_EQ(f->edtPass->text(), "30");
    EXPECT_EQ(f->modalResult(), mr::Ok);
    // Nothing in the test asks for the session field, so this checks the window as it opens by
    // default.
    EXPECT_FALSE(f->edtSession->visible());
    app().reset();
    presenter.reset();
}

} // namespace
