// The contactless card reader: the serial read from a card in a software
// reader, the events raised in the main thread, and the reader the
// start-up makes from the workstation's equipment row (real Firebird).

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/Schema.h"
#include "equipment/EquipmentSchema.h"
#include "users/UserSchema.h"
#include "equipment/PCSMifareReader.h"
#include "equipment/csScaner.h"
#include "platform/devices/CardReader.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/MainConnectionDatabase.h"
#include "trade/core/Shop.h"
#include "ui/base/IBarCodeEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace qx::devices;
using namespace std::chrono_literals;

namespace {

// Long enough for any machine; the waits end as soon as the thread reports.
constexpr auto kLimit = 10s;

// Runs the card reader against an emulated reader system, first on its own and then as the
// equipment module's start steps build it. Card changes are noticed in the background, so each
// test inserts or removes a card, waits with WaitNotification, and then calls ProcessNotifications
// or advances the application's manual clock; the events run only at that last step. A card is
// handed to the system by pointer and has to stay alive while the reader may still ask it. The
// start-up tests also swap the process-wide reader factory and put it back afterwards.
EmulatedAcosCard cardWithUid(Bytes Uid) {
    EmulatedAcosCard card;
    card.uid = std::move(Uid);
    return card;
}

TEST(PCSMifareReader, TheSerialIsTheAnswerOfGetDataInUpperCaseHex) {
    struct Case {
        const char* what;
        Bytes uid;
        int failAfter;
        std::string serial;
    } cases[] = {
        {"seven-byte serial", {0x04, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0x0f}, -1, "04A1B2C3D4E50F"},
        {"four-byte serial", {0xde, 0xad, 0xbe, 0xef}, -1, "DEADBEEF"},
        {"the reader cannot tell it", {}, -1, ""},
        {"the card fails the command", {0x01, 0x02}, 0, ""},
    };
    for (const Case& c : cases) {
        auto system = std::make_shared<EmulatedReaderSystem>();
        EmulatedAcosCard card = cardWithUid(c.uid);
        // With -1 the card keeps answering; with 0 its very first command fails, so the serial is
        // empty although the card has one.
        card.failAfter = c.failAfter;
        TPCSMifareReader reader(system);
        ASSERT_EQ(reader.ReaderList().size(), 1u);
        std::vector<std::string> serials;
        reader.OnGetCardSerial = [&](TPCSMifareReader&, const std::string& Code) { serials.push_back(Code); };
        // Opened before the card is inserted, so the reader sees the card arrive.
        ASSERT_TRUE(reader.Open(0));
        system->insert(&card);
        ASSERT_TRUE(reader.WaitNotification(kLimit)) << c.what;
        // Runs the waiting events here, in the test's own thread, which is why serials needs no
        // lock.
        reader.ProcessNotifications();
        // The event comes also when the card gave no serial.
        EXPECT_EQ(serials, std::vector<std::string>{c.serial}) << c.what;
        // The one command sent is the reader's "get data" of the card identifier.
        EXPECT_EQ(card.log, std::vector<Bytes>{(Bytes{0xFF, 0xCA, 0x00, 0x00, 0x00})}) << c.what;
        reader.Close();
    }
}

TEST(PCSMifareReader, AReaderNumberTheSystemDoesNotHaveDoesNotOpen) {
    auto system = std::make_shared<EmulatedReaderSystem>();
    TPCSMifareReader reader(system);
    // The emulated system has one reader, number 0, so 1 is just past the end and -1 is before it;
    // both give false and leave the reader closed.
    EXPECT_FALSE(reader.Open(1));
    EXPECT_FALSE(reader.Open(-1));
    EXPECT_FALSE(reader.Opened());
    system->attached = false;
    // A new object is made after the reader is detached; its list is empty and even number 0 does
    // not open.
    TPCSMifareReader none(system);
    EXPECT_TRUE(none.ReaderList().empty());
    EXPECT_FALSE(none.Open(0));
}

TEST(PCSMifareReader, ACardLaidOnTheReaderRaisesItsSerialThenItsRemoval) {
    qx::ui::app().reset();
    auto system = std::make_shared<EmulatedReaderSystem>();
    TPCSMifareReader reader(system);
    std::vector<std::string> seen;
    // The handler also gets the reader that raised the event, and it must be this very object.
    reader.OnGetCardSerial = [&](TPCSMifareReader& Sender, const std::string& Code) {
        EXPECT_EQ(&Sender, &reader);
        seen.push_back("card " + Code);
    };
    reader.OnEjectCard = [&](TPCSMifareReader&) { seen.push_back("removed"); };
    ASSERT_TRUE(reader.Open(0));

    EmulatedAcosCard card = cardWithUid({0x04, 0x11, 0x22, 0x33});
    system->insert(&card);
    ASSERT_TRUE(reader.WaitNotification(kLimit));
    // Nothing is raised outside the main thread's processing.
    EXPECT_TRUE(seen.empty());
    reader.ProcessNotifications();
    EXPECT_EQ(seen, std::vector<std::string>{"card 04112233"});

    system->remove();
    ASSERT_TRUE(reader.WaitNotification(kLimit));
    reader.ProcessNotifications();
    // The whole history is compared, so the removal must come once, after the serial, and the
    // serial must not be raised again.
    EXPECT_EQ(seen, (std::vector<std::string>{"card 04112233", "removed"}));

    // Closed, the reader neither watches nor raises anything.
    reader.Close();
    system->insert(&card);
    // There is no wait before this call, since a closed reader has nothing to report; the history
    // must stay at two entries.
    reader.ProcessNotifications();
    EXPECT_EQ(seen.size(), 2u);
    qx::ui::app().reset();
}

// ---- the start-up ------------------------------------------------------------------

class CardCodeReceiver : public qx::ui::Form, public IBarCodeEvent {
public:
    using Form::Form;
    void BarCodeEvent(std::string& BarCode) override { received.push_back(BarCode); }
    std::vector<std::string> received;
};

// Holds one database for the whole suite, while the application, its clock and the reader factory
// are set up anew for each test. The equipment rows therefore stay from test to test.
class CardReaderStartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { base = new MainConnectionDatabase({}, {schema::coreDataSchema(), schema::userSchema(), schema::equipmentSchema()}); }
    static void TearDownTestSuite() { delete base; }
    void SetUp() override {
        qx::ui::app().reset();
        // Timers fire only when a test advances the clock, so the moment a card is handed over is
        // fixed by the test.
        qx::ui::app().useManualClock(true);
        savedFactory = SmartCardReaderSystemFactory();
        // The factory is a variable returned by reference. The lambda reads the system member when
        // it is called, and TearDown puts the old factory back before this fixture is gone.
        SmartCardReaderSystemFactory() = [this] { return system; };
        InstallShopEquipment();
    }
    void TearDown() override {
        SmartCardReaderSystemFactory() = savedFactory;
        qx::ui::app().useManualClock(false);
        qx::ui::app().reset();
    }
    // A business object as the start-up makes it for a workstation whose
    // equipment row holds these options, with the equipment module's
    // component steps run.
    std::unique_ptr<TShop> start(const std::string& Computer, const std::string& Options) {
        // The row has to exist before InitEquipment looks for it by computer name. Each call adds
        // a row, so every call uses a new name. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(CommonQuery(MainConnectionName,
                                "INSERT INTO EQUIPMENT (COMPUTERNAME, IsScaner, DISPLAYPARAMS) VALUES (:C, 0, :D)",
                                {{"C", qx::db::Value(Computer)}, {"D", qx::db::Value(Options)}}));
        auto shop = std::make_unique<TShop>();
        shop->SetDatabaseName(MainConnectionName);
        shop->ComputerName = Computer;
        shop->InitEquipment();
        // The component steps work on the global shop, so it is set for their run only and cleared
        // afterwards; the caller owns the returned shop.
        MainShop = shop.get();
        const qx::modules::Module* m = qx::modules::FindModule("equipment");
        EXPECT_NE(m, nullptr);
        qx::modules::StartContext context;
        // If the module is not found, the expectation above has already failed the test, and the
        // check keeps the loop from using a null pointer.
        if (m)
            for (const auto& step : m->StartSteps)
                if (step.Phase == "components") step.Run(context);
        MainShop = nullptr;
        return shop;
    }
    std::shared_ptr<EmulatedReaderSystem> system = std::make_shared<EmulatedReaderSystem>();
    std::function<std::shared_ptr<CardReaderSystem>()> savedFactory;
    static inline MainConnectionDatabase* base = nullptr;
};

TEST_F(CardReaderStartTest, ACardOnTheWorkstationsReaderArrivesInTheActiveWindowLikeAScan) {
    // The code goes to the active window, so the receiver is shown before the card is laid down.
    auto* form = qx::ui::app().createForm<CardCodeReceiver>("frmReceiver");
    form->show();
    std::unique_ptr<TShop> shop = start("KASSA-CARD", "USEDSMARTCARDREADER=TRUE\r\nSMARTCARDDEVICENUMBER=0");
    ASSERT_NE(shop->Devices, nullptr);
    ASSERT_NE(shop->Devices->SmartCardReader, nullptr);
    TPCSMifareReader& reader = *shop->Devices->SmartCardReader;
    EXPECT_TRUE(reader.Opened());

    EmulatedAcosCard card = cardWithUid({0x04, 0x5a, 0x6b, 0x7c});
    system->insert(&card);
    ASSERT_TRUE(reader.WaitNotification(kLimit));
    // The reader's timer hands the card over in the main loop.
    qx::ui::app().advanceClock(100);
    EXPECT_EQ(form->received, std::vector<std::string>{"045A6B7C"});

    // A card that gives no serial is no scan.
    system->remove();
    // The removal is waited for and processed on its own, so the next wait is for the blank card
    // and not for this event.
    ASSERT_TRUE(reader.WaitNotification(kLimit));
    qx::ui::app().advanceClock(100);
    EmulatedAcosCard blank;
    system->insert(&blank);
    ASSERT_TRUE(reader.WaitNotification(kLimit));
    qx::ui::app().advanceClock(100);
    // The reader raises its event for an empty serial too, as the first test shows, so the empty
    // code has to be dropped between that event and the window.
    EXPECT_EQ(form->received.size(), 1u);
    // The cards were declared after the shop and would be destroyed before it; resetting the shop
    // here ends the reader while both still exist.
    shop.reset();
    form->close();
}

TEST_F(CardReaderStartTest, TheReaderIsMadeOnlyWhenTheWorkstationUsesOne) {
    struct Case {
        const char* computer;
        const char* options;
        bool service;  // the smart-card service is there
        bool reader;   // the equipment holds a reader
        bool opened;   // and watches with its event set
    } cases[] = {
        {"PC-NO-READER", "USESMALLMONITOR=TRUE", true, false, false},
        {"PC-READER-OFF", "USEDSMARTCARDREADER=FALSE", true, false, false},
        {"PC-NO-SERVICE", "USEDSMARTCARDREADER=TRUE", false, false, false},
        {"PC-WRONG-NUMBER", "USEDSMARTCARDREADER=TRUE\r\nSMARTCARDDEVICENUMBER=3", true, true, false},
        {"PC-READER", "USEDSMARTCARDREADER=TRUE\r\nSMARTCARDDEVICENUMBER=0", true, true, true},
    };
    for (const Case& c : cases) {
        // A null service stands for a workstation without the smart-card service: the options ask
        // for a reader, but none is made.
        if (!c.service) SmartCardReaderSystemFactory() = [] { return std::shared_ptr<CardReaderSystem>(); };
        else SmartCardReaderSystemFactory() = [this] { return system; };
        std::unique_ptr<TShop> shop = start(c.computer, c.options);
        ASSERT_NE(shop->Devices, nullptr) << c.computer;
        TPCSMifareReader* reader = shop->Devices->SmartCardReader.get();
        EXPECT_EQ(reader != nullptr, c.reader) << c.computer;
        if (reader) {
            // Number 3 does not exist in a system with one reader, so that case keeps a reader
            // object that is neither opened nor given a handler.
            EXPECT_EQ(reader->Opened(), c.opened) << c.computer;
            EXPECT_EQ(bool(reader->OnGetCardSerial), c.opened) << c.computer;
        }
    }
}

} // namespace
