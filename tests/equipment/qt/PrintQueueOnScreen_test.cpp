// The print queue window on screen: F10 hides it, F11 restarts the server.

#include "equipment/PrintQueue.h"

#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"

#include <gtest/gtest.h>

#include "support/KeyStrokes.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

TEST(PrintQueueOnScreen, F10HidesTheWindowAndF11KeepsItOpen) {
    Application::instance().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* w = Application::instance().createForm<TfrmPrintQueue>();
    // Set before show(), so that the window gets a null attachment whenever it asks for one and
    // the test needs no database.
    w->OperatorDb = [] { return static_cast<qx::db::Attachment*>(nullptr); };
    w->show();
    // F11 goes first because F10 hides the window that the keys are sent to.
    strokeOnScreen(*presenter, *w, {stroke(Qt::Key_F11, vk::F11)});
    EXPECT_TRUE(w->visible());
    strokeOnScreen(*presenter, *w, {stroke(Qt::Key_F10, vk::F10)});
    EXPECT_FALSE(w->visible());
    // F10 only hides the window: the object is still there for the visible() check and is freed
    // here.
    w->free();
    Application::instance().reset();
    presenter.reset();
}

} // namespace
