// The IronLogic reader, the lock-card encoder's monitor and the start-up
// container, through the simulators of their libraries.

#include "equipment/CardEncoders.h"

#include "equipment/csScaner.h"
#include "platform/devices/CardEncoderSimulators.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using qx::devices::CardLibrarySimulator;

namespace {

// The permission to hand out simulators sits in a singleton registry that outlives the test, so
// TearDown withdraws it again and later tests don't inherit it.
class CardEncodersTest : public ::testing::Test {
protected:
    void SetUp() override {
        qx::devices::RegisterCardEncoderSimulators();
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    }
    void TearDown() override { qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false); }
};

TEST_F(CardEncodersTest, AnIronLogicCardIsReportedOnceWhileItLies) {
    TIronLogicDevice device;
    ASSERT_TRUE(device.Loaded());
    // Casting to a reference throws std::bad_cast if the registry supplied another driver, so the
    // test stops here.
    auto& sim = dynamic_cast<CardLibrarySimulator&>(*device.Driver());
    std::vector<std::string> cards;
    device.OnCard = [&](const std::string& id) { cards.push_back(id); };
    // The card number is eight raw bytes, hence the explicit length. Each byte comes out as two
    // upper-case hex digits in order: 0x01 gives "01" and 0xEF gives "EF".
    sim.CardId = std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8);
    device.DeviceMessage(2);
    device.DeviceMessage(2);  // still there
    EXPECT_EQ(cards, std::vector<std::string>{"0123456789ABCDEF"});
    sim.CardId.clear();
    device.DeviceMessage(2);  // taken away
    sim.CardId = std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8);
    device.DeviceMessage(2);
    EXPECT_EQ(cards.size(), 2u);
    // The card is still set in the simulator here. Message 1 makes the device forget it all the
    // same, so the next message 2 reports it a third time.
    device.DeviceMessage(1);  // no card event: nothing read, counts as no card
    device.DeviceMessage(2);
    EXPECT_EQ(cards.size(), 3u);
}

TEST_F(CardEncodersTest, TheEncoderMonitorHandsEachNewCardToTheMainThread) {
    TTengoEncoderMonitor monitor;
    ASSERT_TRUE(monitor.Loaded());
    EXPECT_FALSE(monitor.Running());  // made stopped
    monitor.IntervalMs = 20;
    auto& sim = dynamic_cast<CardLibrarySimulator&>(*monitor.Driver());
    std::vector<std::string> values;
    monitor.OnValue = [&](const std::string& v) { values.push_back(v); };
    sim.SetRomText("KEY-0042");
    monitor.Start();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // OnValue is delivered while the main thread pumps messages, so waiting without
    // processMessages would leave the list empty. The five-second limit ends the loop if no card
    // arrives.
    while (values.empty() && std::chrono::steady_clock::now() < until) {
        qx::ui::app().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // At an interval of 20 ms this pause leaves room for about five further polls.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // more polls of the same card
    qx::ui::app().processMessages();
    monitor.Stop();
    // Pumped once more after the stop, so a repeated report still in the queue would show up in
    // the list.
    qx::ui::app().processMessages();
    EXPECT_EQ(values, std::vector<std::string>{"KEY-0042"});
    // At least two library calls show that polling took place, so the single value isn't the
    // result of a single look.
    EXPECT_GE(sim.Calls().size(), 2u);
}

TEST_F(CardEncodersTest, TheStartUpContainerMakesWhatIsThereAndLeavesItInert) {
    {
        TRstWaiter waiter;
        ASSERT_TRUE(waiter.IronLogic && waiter.Monitor && waiter.MakeCard);
        EXPECT_TRUE(waiter.Scaner != nullptr);
        EXPECT_FALSE(waiter.Monitor->Running());
        EXPECT_FALSE(waiter.IronLogic->OnCard);
        // The list is compared in order: starting the container initialises the reader, finds the
        // device and selects the message mode, and makes no further call.
        EXPECT_EQ(dynamic_cast<CardLibrarySimulator&>(*waiter.IronLogic->Driver()).Calls(),
                  (std::vector<std::string>{"Init", "SearchDevice", "SetModeSelectMsg"}));
        EXPECT_EQ(dynamic_cast<CardLibrarySimulator&>(*waiter.MakeCard).Calls(),
                  std::vector<std::string>{"TP_Configration"});
    }
    // Without the libraries their devices are left out and nothing of them is called.
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    // The counter covers all simulators made so far, so only its difference is meaningful.
    const int before = CardLibrarySimulator::CallsEver();
    TRstWaiter bare;
    EXPECT_FALSE(bare.IronLogic);
    EXPECT_FALSE(bare.Monitor);
    EXPECT_FALSE(bare.MakeCard);
    EXPECT_EQ(CardLibrarySimulator::CallsEver(), before);
}

} // namespace
