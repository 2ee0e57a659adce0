// The power-relay controller's window against a pty peer playing a master
// module with two PWR8 modules: the channel grid, switching, the state
// page, the parameters, and the line the next opening uses.

#include "core/data/csDialog.h"
#include "equipment/qxPowerForm.h"
#include "equipment/qxPwr.h"
#include "platform/devices/PowerRelay.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "support/FakeSerialPort.h"
#include "support/PtyPeer.h"

#include <gtest/gtest.h>

namespace pwr = qx::devices::pwr;

namespace {

// Takes over the message handler for the length of a test, records the texts and gives the default
// answers. The destructor puts the old handler back even when an ASSERT leaves the test early,
// which matters because the handler points into this object.
struct PowerBoxes {
    std::vector<std::string> texts;
    MessageHandler saved;
    PowerBoxes() {
        saved = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    ~PowerBoxes() { SetMessageHandler(saved); }
};

// Builds a byte string from numbers one by one, so zero bytes are kept where a plain literal would
// end.
std::string powerBytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

TEST(PowerRelayWindow, AMasterWithTwoModulesIsSwitchedWatchedAndSetUp) {
    const std::string ok = pwr::frame(0, {});
    // Channels count from 0, lowest bit first: 0x20 is bit 5 of the first byte. Two bytes stand
    // for 16 channels.
    const std::string channels = pwr::frame(0, powerBytes({0x20, 0x00}));  // channel 5 on
    std::string badCrc = channels;
    // XOR with a value other than zero is certain to change the byte, whatever the right check
    // value is.
    badCrc.back() = static_cast<char>(badCrc.back() ^ 0x55);
    std::string badStart = channels;
    badStart[0] = 'x';
    const std::string read = pwr::frame(pwr::ReadChannels, {});
    // The four frames that write the parameters, in their order. The end of the test looks for
    // them as one unbroken run in the received bytes.
    const std::string setup = pwr::frame(pwr::BeginSetup, {}) + pwr::frame(pwr::WriteInterface, powerBytes({5, 3})) +
                              pwr::frame(pwr::WriteConfig, powerBytes({2, 50, 1, 2, 3, 4, 0, 0, 0, 0})) +
                              pwr::frame(pwr::EndSetup, {});
    qx::test::PtyPeer peer;
    peer.expect(read).answer(channels);
    // First channel, then a mask counted from it: 0x0B is binary 1011, so offsets 0, 1 and 3 give
    // channels 3, 4 and 6. Below, 8 with 0x07 gives 8, 9 and 10.
    peer.expect(pwr::frame(pwr::ChannelsOn, powerBytes({3, 0x0B}))).answer(ok);
    peer.expect(pwr::frame(pwr::ChannelOff, powerBytes({5}))).answer(ok);
    peer.expect(pwr::frame(pwr::ChannelsOn, powerBytes({8, 0x07}))).answer(ok);
    peer.expect(read).answer(badCrc);
    peer.expect(read).answer(badStart);
    peer.expect(read).answer(channels);
    peer.expect(pwr::frame(pwr::WriteState, powerBytes({0, 1}))).answer(ok);
    // The 1 shows up as the checked load mode, and 0x05 has bits 0 and 2 set, which are the first
    // and third LED.
    peer.expect(pwr::frame(pwr::ReadState, {})).answer(pwr::frame(0, powerBytes({1, 0x05})));
    peer.expect(pwr::frame(pwr::ReadInterface, {})).answer(pwr::frame(0, powerBytes({5, 3})));
    // The second byte is the soft time of 50. The access code follows as digit values, not
    // characters, with zeros filling its eight places.
    peer.expect(pwr::frame(pwr::ReadConfig, {})).answer(pwr::frame(0, powerBytes({2, 50, 1, 2, 3, 4, 0, 0, 0, 0})));
    peer.expect(pwr::frame(pwr::BeginSetup, {})).answer(ok);
    peer.expect(pwr::frame(pwr::WriteInterface, powerBytes({5, 3}))).answer(ok);
    peer.expect(pwr::frame(pwr::WriteConfig, powerBytes({2, 50, 1, 2, 3, 4, 0, 0, 0, 0}))).answer(ok);
    peer.expect(pwr::frame(pwr::EndSetup, {})).answer(ok);
    peer.start();

    PowerBoxes boxes;
    auto* form = qx::ui::app().createForm<TqxPowerForm>();
    form->cbPort->setItems({peer.device()});
    form->cbPort->setItemIndex(0);
    EXPECT_EQ(form->StatusBar1->simpleText(), "Статус: Offline");
    EXPECT_FALSE(form->PagesShown());
    form->btnOpenClick();
    ASSERT_TRUE(form->PagesShown());
    EXPECT_EQ(form->Cells.size(), 16u);  // 2 state bytes: 16 channels, 2 rows
    EXPECT_TRUE(form->Pwr().Channel(5));
    EXPECT_TRUE(form->tmrScanState->enabled());

    // Channels 3, 4 and 6 on in one action.
    form->Pwr().ClearTables();
    for (int k : {3, 4, 6}) form->Pwr().MarkChannel(k, true);
    // The three marks must leave as a single command, since the script above holds one frame for
    // them.
    EXPECT_TRUE(form->Pwr().ApplyChannels());
    // A double click toggles the cell's channel: 5 is on, so it goes off.
    form->Cells[5]->OnDblClick(form->Cells[5]);
    // The popup switches the selected block.
    form->SelectCell(8, false);
    // The second argument extends the selection from the cell chosen before, so channel 9 between
    // the two is taken in as well.
    form->SelectCell(10, true);
    EXPECT_EQ(form->SelectedChannels(), (std::vector<int>{8, 9, 10}));
    form->itemOn->click();
    EXPECT_TRUE(boxes.texts.empty());

    // Answers with a wrong CRC or start byte fail the exchange.
    form->pcMain->setActivePage(form->tsControl);
    // The timer is fired by hand, and each firing uses up the next scripted answer: wrong CRC,
    // wrong start byte, then a good one. The last brings the status back without reopening the
    // port.
    form->tmrScanState->fire();
    EXPECT_EQ(form->StatusBar1->simpleText(), "Статус: OffLine");
    form->tmrScanState->fire();
    EXPECT_EQ(form->StatusBar1->simpleText(), "Статус: OffLine");
    form->tmrScanState->fire();
    EXPECT_EQ(form->StatusBar1->simpleText(), "Статус: OnLine");

    // The state page: a LED clicked is written; the timer reads the state back.
    form->cbLed[0]->setChecked(true);
    form->pcMain->setActivePage(form->tsState);
    // With the state page in front the same timer asks for the state instead of the channels.
    form->tmrScanState->fire();
    EXPECT_TRUE(form->cbLed[0]->checked());
    EXPECT_FALSE(form->cbLed[1]->checked());
    EXPECT_TRUE(form->cbLed[2]->checked());
    EXPECT_TRUE(form->cbStateLoadlMode->checked());

    // Parameters: read, a code of nine characters refused, then written.
    form->btnReadParamClick();
    EXPECT_EQ(form->edCode->text(), "1234");
    EXPECT_EQ(form->cbBaudRate->itemIndex(), 5);
    EXPECT_EQ(form->cbParity2->itemIndex(), 3);
    EXPECT_TRUE(form->cbLocalMode->checked());
    EXPECT_FALSE(form->cbClick->checked());
    EXPECT_EQ(form->edSoftTime->text(), "50");
    form->edCode->setText("123456789");
    form->btnSetParamClick();
    // Refused before anything is sent: the script holds no frame for this attempt.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Ошибка в строке кода доступа!"});
    form->edCode->setText("1234");
    form->btnSetParamClick();
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(peer.finish(5000)) << peer.failure();
    // Writing the parameters ends the connection, because the controller's line may now differ
    // from the open port. The connection boxes take over the new values, indexes 5 and 3, for the
    // next opening.
    EXPECT_FALSE(form->PagesShown());
    EXPECT_FALSE(form->tmrScanState->enabled());
    EXPECT_FALSE(form->Pwr().Opened());
    EXPECT_EQ(form->cbBaud->itemIndex(), 5);
    EXPECT_EQ(form->cbParity->itemIndex(), 3);
    EXPECT_NE(peer.received().find(setup), std::string::npos);

    // The next opening speaks the controller's new line.
    qx::test::FakeSerialPort* line = nullptr;
    // The opener catches a local variable by reference, so the saved one is put back before the
    // test ends.
    auto saved = pwr::setLineOpener([&](const std::string& name) {
        auto l = std::make_unique<qx::test::FakeSerialPort>(name);
        line = l.get();
        return l;
    });
    form->btnOpenClick();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->settings().baudRate, 9600);
    EXPECT_EQ(line->settings().parity, qx::devices::Parity::Even);
    pwr::setLineOpener(saved);
    form->free();
    EXPECT_FALSE(pwr::isOpen());  // the last window closes the port
}

TEST(PowerRelayWindow, WindowsShareOneControllerObject) {
    auto* first = qx::ui::app().createForm<TqxPowerForm>();
    auto* second = qx::ui::app().createForm<TqxPowerForm>();
    EXPECT_EQ(&first->Pwr(), &second->Pwr());
    first->free();
    // Freeing one window leaves the shared controller alive for the other.
    EXPECT_EQ(&second->Pwr(), SharedPwr().get());
    second->free();
}

} // namespace
