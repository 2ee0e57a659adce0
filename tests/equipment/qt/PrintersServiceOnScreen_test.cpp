// The network printer window on screen: the new address typed key by key
// and sent with the keyboard.

#include "equipment/NetPrinter.h"

#include "core/data/csDialog.h"
#include "platform/devices/qxCitizenPrinter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include "support/KeyStrokes.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

TEST(PrintersServiceOnScreen, ANewAddressIsTypedInConfirmedAndSent) {
    Application::instance().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    qx::test::LoopbackPeer peer;
    const auto address = ParseNetPrinterAddress("10.0.0.5");
    // The three commands are expected as one run of bytes, so their order counts: service mode,
    // the new address, then the address command with a null pointer.
    peer.expect(NetPrinterServiceModeCommand(kNetPrinterDefaultServiceCode) + NetPrinterSetAddressCommand(&address) +
                NetPrinterSetAddressCommand(nullptr));
    peer.start();
    std::vector<std::string> boxes;
    const MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        // Every box is answered with 1. For the question about changing the address, that answer
        // lets the sending go ahead.
        return 1;
    });
    qx::devices::TqxCitizenPrinter printer;
    // ConnectNet takes only an address, so the peer's port has to be set before it is called.
    printer.NetPort = peer.port();
    printer.ConnectNet("127.0.0.1");
    auto w = makeForm<TfNetPrinter>(printer, kNetPrinterDefaultServiceCode);
    // Replaces the window's waiting with nothing, so the test does not sit through its pauses.
    w->Pause = [](int) {};
    w->show();
    w->textNewIp->setFocus();
    w->textNewIp->setText("");
    // Tab leaves the address field and Return is pressed on the control that gets the focus next,
    // so no mouse is needed.
    strokeOnScreen(*presenter, *w, typed("10.0.0.5") + stroke(Qt::Key_Tab, vk::Tab) + stroke(Qt::Key_Return, vk::Return));
    EXPECT_EQ(w->textNewIp->text(), "10.0.0.5");
    EXPECT_TRUE(peer.finish());
    // A hard stop, because boxes[0] and boxes[1] are read next and would be out of range in a
    // shorter list.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Сменить сетевой адрес принтера 127.0.0.1 на 10.0.0.5?");
    EXPECT_EQ(boxes[1], "Принтер не отвечает по адресу 10.0.0.5");
    SetMessageHandler(previous);
    // The window was built on printer, a local object, and is destroyed here while that object
    // still exists.
    w.reset();
    Application::instance().reset();
    presenter.reset();
}

} // namespace
