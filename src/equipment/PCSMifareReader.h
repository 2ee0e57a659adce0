#pragma once

// TPCSMifareReader: a contactless (Mifare) card reader on the system's
// smart-card service used as a source of codes. It watches one reader in a
// thread of its own; when a card is laid on it, it reads the card's serial
// number (the reader's "get data" command FF CA 00 00 00) and raises
// OnGetCardSerial in the main thread with the serial as upper-case
// hexadecimal digits, two per byte (empty when the card gave none). Taking
// the card away raises OnEjectCard.
//
//   TPCSMifareReader reader;                  // the system's readers
//   reader.OnGetCardSerial = [](TPCSMifareReader&, const std::string& Code) { ... };
//   if (!reader.Open(0)) reader.OnGetCardSerial = nullptr;
//
// The main thread takes what the watch thread saw from a timer of the
// reader's own (ProcessNotifications).

#include "platform/devices/CardReader.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qx::ui {
class Timer;
}

class TPCSMifareReader {
public:
    using TCardSerialEvent = std::function<void(TPCSMifareReader& Sender, const std::string& Code)>;
    using TEjectCardEvent = std::function<void(TPCSMifareReader& Sender)>;

    // The reader system is the system's smart-card service unless one is
    // given; its context and reader list are prepared here.
    explicit TPCSMifareReader(std::shared_ptr<qx::devices::CardReaderSystem> System = {});
    ~TPCSMifareReader();
    TPCSMifareReader(const TPCSMifareReader&) = delete;
    TPCSMifareReader& operator=(const TPCSMifareReader&) = delete;

    TCardSerialEvent OnGetCardSerial;
    TEjectCardEvent OnEjectCard;

    const std::vector<std::string>& ReaderList() const { return readers_; }
    // Starts watching the reader of that number (0 the first); true when
    // watching started. A number the system does not have gives false.
    bool Open(int ReaderNumber);
    void Close();
    bool Opened() const { return thread_.joinable(); }

    // Raises the events for the cards the watch thread saw, in order (the
    // reader's timer calls it in the main thread).
    void ProcessNotifications();
    // Waits until the watch thread has something for ProcessNotifications;
    // false when nothing came within Limit.
    bool WaitNotification(std::chrono::milliseconds Limit);

private:
    struct Seen {
        bool Inserted = false;
        std::string Serial;
    };
    void watch();
    // The serial of the card in the watched reader: connects (up to ten more
    // tries, 50 ms apart, when the card does not answer at once), sends the
    // "get data" command and gives the answer's data without the two status
    // bytes; empty when there is no answer. Runs in the watch thread.
    std::string ReadSerial();
    void push(Seen What);

    std::shared_ptr<qx::devices::CardReaderSystem> system_;
    std::vector<std::string> readers_;
    std::string reader_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> pending_;
    bool watching_ = false, threadDone_ = true;
    std::unique_ptr<qx::ui::Timer> timer_;
};

// Where the start-up's reader gets its reader system: the system's
// smart-card service (none when the program was built without one). Tests
// put a reader of their own here.
std::function<std::shared_ptr<qx::devices::CardReaderSystem>()>& SmartCardReaderSystemFactory();

class TShop;
// The start-up's card reader: when the workstation uses one
// (USEDSMARTCARDREADER in its equipment settings) and the smart-card
// service is there, the equipment of the business object gets a reader on
// its device number (SMARTCARDDEVICENUMBER) whose cards go to the business
// object like scanned bar codes (OnCardReaderRead). A reader that cannot be
// opened stays without its event; one that cannot be made leaves the
// equipment without a reader. The start continues either way.
void StartSmartCardReader(TShop& Shop);
