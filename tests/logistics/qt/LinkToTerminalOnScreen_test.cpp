// The terminal dialog on screen through the Qt presenter (offscreen
// platform): "Загрузить" and OK pressed with Space read the exchange
// terminal's lines into the caller's list.

#include "logistics/LinkToTerminalForm.h"

#include "logistics/GetDataFromTerminal.h"
#include "platform/devices/DataTerminal.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "ui/base/FormKart.h"
#include "support/KeyStrokes.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Loads lines from a simulated data terminal through the dialog's own buttons and compares them
// with the list the caller gets back. The simulator is put in place for the whole program in
// SetUp, and the terminal it replaced is put back in TearDown. The key strokes are posted before
// the blocking call, so they run while the dialog is open.
class LinkToTerminalOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        presenter = std::make_unique<qt::QtPresenter>();
        app().reset();
        previous = qx::devices::SetDataTerminal(terminal);
    }
    void TearDown() override {
        qx::devices::SetDataTerminal(previous);
        app().reset();
        presenter.reset();
    }
    // A Space stroke goes to the focused control, so the button takes the focus first.
    void press(Form& f, Button* b) {
        b->setFocus();
        strokeOnScreen(*presenter, f, {stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ")});
    }
    std::unique_ptr<qt::QtPresenter> presenter;
    std::shared_ptr<qx::devices::DataTerminalSimulator> terminal = std::make_shared<qx::devices::DataTerminalSimulator>();
    std::shared_ptr<qx::devices::DataTerminal> previous;
};

TEST_F(LinkToTerminalOnScreen, TheLinesLoadedWithTheButtonsKeysAreTheAnswer) {
    terminal->SetLines({"4600000000011;2", "4600000000028;5"});
    bool onScreen = false;
    // The load must come before OK, as the answer is made of the lines loaded by then. The closing
    // cancelOpenForms keeps the test from hanging if OK did not end the dialog.
    app().post([&] {
        auto* d = shownForm<TfrmLink>("frmLink");
        if (!d) return cancelOpenForms();
        onScreen = presenter->widgetOf(*d) != nullptr;
        press(*d, d->btnLoadData);
        press(*d, d->BtnOk);
        cancelOpenForms();
    });
    std::vector<std::string> lines;
    // The result is the number of lines, 2 here, and the lines come back unparsed with their
    // quantities.
    EXPECT_EQ(GetDataFromTerminal(lines), 2);
    EXPECT_TRUE(onScreen);
    EXPECT_EQ(lines, (std::vector<std::string>{"4600000000011;2", "4600000000028;5"}));
}

} // namespace
