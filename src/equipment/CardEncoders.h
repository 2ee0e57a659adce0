#pragma once

// The card devices of hotel locks and contactless readers behind their
// libraries (reached through the driver registry only):
// - TIronLogicDevice: the IronLogic reader ("rf1996.dll"); a card is
//   reported once while it lies on the reader, again after it was taken
//   away and laid anew.
// - TTengoEncoderMonitor: a thread that polls the lock-card encoder
//   ("ROMRead.dll") every 300 ms once started and hands each new card text
//   to the main thread.
// - TRstWaiter: the start-up container that makes them, the encoder's loader
//   ("SnMakeCard.dll"), a scanner object and a second card reader, and keeps
//   them; nothing subscribes to their events and the monitor stays stopped.

#include "platform/devices/AutomationDriver.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TcsScaner;
class TPCSMifareReader;

class TIronLogicDevice {
public:
    // The message number the library posts a card event with.
    static constexpr int kCardMessage = 1033;
    // Loads the library when it is there.
    TIronLogicDevice();
    ~TIronLogicDevice();
    // True when the library is there and its Init answered 0.
    bool LoadDriver();
    bool Loaded() const { return driver_ != nullptr; }
    void SearchDevice();
    // Asks the library to post its events as message kCardMessage.
    void SetModeSelectMsg();
    // The card event: the card's identifier, 16 hexadecimal digits.
    std::function<void(const std::string& CardId)> OnCard;
    // The message's flags arrived: flag 2 is a card event.
    void DeviceMessage(int Flags);
    qx::devices::AutomationDriver* Driver() const { return driver_.get(); }

private:
    std::unique_ptr<qx::devices::AutomationDriver> driver_;
    std::string last_;
};

class TTengoEncoderMonitor {
public:
    // Made stopped; the library is loaded when it is there.
    TTengoEncoderMonitor();
    ~TTengoEncoderMonitor();
    bool Loaded() const { return driver_ != nullptr; }
    int IntervalMs = 300;
    // The value event, in the main thread: the new card's text.
    std::function<void(const std::string& Value)> OnValue;
    void Start();
    // Tells the thread to end and waits for it.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    qx::devices::AutomationDriver* Driver() const { return driver_.get(); }

private:
    void run();
    std::unique_ptr<qx::devices::AutomationDriver> driver_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::string lastText_;
    // Work posted by the thread finds the monitor through this, and nothing once it is gone.
    std::shared_ptr<TTengoEncoderMonitor*> self_;
};

class TRstWaiter {
public:
    TRstWaiter();
    ~TRstWaiter();
    std::unique_ptr<TcsScaner> Scaner;
    std::unique_ptr<TPCSMifareReader> Reader;
    std::unique_ptr<TTengoEncoderMonitor> Monitor;
    std::unique_ptr<TIronLogicDevice> IronLogic;
    // The encoder's loader library, when it is there.
    std::unique_ptr<qx::devices::AutomationDriver> MakeCard;
};

class TShop;
// The program's container: made at start-up, freed with the business object.
void StartRestaurantWaiter(TShop& Shop);
TRstWaiter* RestaurantWaiter(TShop& Shop);
