// The AMC-100's wait dialog through the Qt presenter: the register is asked
// by the dialog's timer while it runs in the user interface's loop, and Esc
// pressed on its button stops the wait; the dialog is saved as a picture.

#include "equipment/AmcRegister.h"

#include "core/data/csDialog.h"
#include "platform/devices/AmcLibrarySimulators.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/qt/QtPresenter.h"

#include <QTimer>

#include <filesystem>
#include <gtest/gtest.h>

#include "support/KeyStrokes.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

TWaitForm* amcOpenWaitForm() {
    for (Form* f : app().openForms())
        if (auto* w = dynamic_cast<TWaitForm*>(f)) return w;
    return nullptr;
}

TEST(AmcWaitOnScreen, EscapeOnTheCancelButtonStopsTheWait) {
    auto state = std::make_shared<qx::devices::AmcLibraryState>();
    state->PrintOnPoll = 0;  // the cashier never presses the key
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    qx::devices::RegisterAmcLibrarySimulators(state, nullptr);
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    ASSERT_TRUE(AmcLoadLibrary(1));
    AmcConnect(1);
    std::vector<std::string> boxes;
    const MessageHandler saved = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    bool seen = false;
    int polls = 0;
    QTimer::singleShot(400, [&] {
        TWaitForm* w = amcOpenWaitForm();
        if (!w) return;
        seen = true;
        polls = state->Polls;
        const QPixmap shot = presenter->grab(*w);
        EXPECT_FALSE(shot.isNull());
        shot.save(QString::fromStdString((std::filesystem::path(QX_SCREENSHOT_DIR) / "amc_wait.png").string()), "PNG");
        w->CancelButton->setFocus();
        strokeOnScreen(*presenter, *w, {stroke(Qt::Key_Escape, vk::Escape)});
    });
    EXPECT_EQ(AmcPrintCashSale({AmcLine("Магазин")}, {AmcRow({"Хлеб", "", ""}, 30, 1, 1)}, {}, 50), 0);
    SetMessageHandler(saved);
    EXPECT_TRUE(seen);
    EXPECT_GT(polls, 0);  // the timer asked the register while the dialog was open
    EXPECT_GE(std::count(state->Calls.begin(), state->Calls.end(), "StopWaiting"), 1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Вывод чека был отменен."});
    AmcUnloadLibrary();
    qx::devices::RegisterAmcLibrarySimulators();
    presenter.reset();
    app().reset();
}

} // namespace
