/*
 * Drives card readers and a lock-card encoder through libraries from the driver registry; a
 * library that can't be created leaves a null driver. Cards become events in two ways:
 * TIronLogicDevice reads the card when a message's flags arrive, while TTengoEncoderMonitor polls
 * on its own thread and posts new text to the main thread. Both remember the last value and report
 * only a change to a non-empty one. TRstWaiter makes these devices in separate steps and is kept
 * among the shop's services.
 */
#include "equipment/CardEncoders.h"

#include "core/data/AppExceptionHandler.h"
#include "equipment/PCSMifareReader.h"
#include "equipment/csScaner.h"
#include "platform/devices/CardEncoderSimulators.h"
#include "platform/ui/Application.h"
#include "trade/core/Shop.h"

#include <chrono>
#include <cstdio>

namespace {

std::unique_ptr<qx::devices::AutomationDriver> loadLibrary(const char* Name) {
    try {
        return qx::devices::DriverRegistry::instance().create(Name);
    } catch (const std::exception&) {
        // A library that is not there leaves its device out, without a word.
        return nullptr;
    }
}

// Gives two upper-case digits for each byte, so the bytes 0A FF become "0AFF". Without the
// unsigned cast, a negative char would widen to eight digits and be cut to "FF" by the buffer.
std::string hexBytes(std::string_view Bytes) {
    std::string out;
    char two[3];
    for (char c : Bytes) {
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(c));
        out += two;
    }
    return out;
}

} // namespace

// TIronLogicDevice

TIronLogicDevice::TIronLogicDevice() { LoadDriver(); }

TIronLogicDevice::~TIronLogicDevice() = default;

bool TIronLogicDevice::LoadDriver() {
    driver_ = loadLibrary(qx::devices::kIronLogicLibrary);
    if (!driver_) return false;
    try {
        std::vector<Variant> none;
        if (driver_->call("Init", none).toInt() == 0) return true;
    } catch (const std::exception&) {
        LogSwallowedError("initialising the IronLogic reader's library");
    }
    // Reached when Init answered other than 0 or threw; dropping the driver makes Loaded() false.
    driver_.reset();
    return false;
}

void TIronLogicDevice::SearchDevice() {
    std::vector<Variant> none;
    if (driver_) driver_->call("SearchDevice", none);
}

void TIronLogicDevice::SetModeSelectMsg() {
    std::vector<Variant> args{Variant(0), Variant(kCardMessage), Variant(100)};
    if (driver_) driver_->call("SetModeSelectMsg", args);
}

// Without a handler it returns before last_ changes, so a card lying on the reader can still be
// reported once OnCard is set. Flags without 2 leave id empty, which clears last_ and lets the
// same card be reported again.
void TIronLogicDevice::DeviceMessage(int Flags) {
    if (!OnCard || !driver_) return;
    std::string id;
    if (Flags & 2) {
        // The argument is a 16-byte buffer for the record, read back from args[0] after the call.
        std::vector<Variant> args{Variant(std::string(16, '\0'))};
        driver_->call("ReadCard", args);
        const std::string record = args[0].toString();
        // The identifier is taken only from a full record whose first byte has its lowest bit set:
        // bytes 8 to 15 give the 16 digits. Otherwise id stays empty, as with no card.
        if (record.size() >= 16 && (static_cast<unsigned char>(record[0]) & 1)) id = hexBytes(record.substr(8, 8));
    }
    if (id == last_) return;
    last_ = id;
    if (!id.empty()) OnCard(id);
}

// TTengoEncoderMonitor

TTengoEncoderMonitor::TTengoEncoderMonitor()
    : driver_(loadLibrary(qx::devices::kRomReadLibrary)), self_(std::make_shared<TTengoEncoderMonitor*>(this)) {}

TTengoEncoderMonitor::~TTengoEncoderMonitor() {
    *self_ = nullptr;
    // The thread is joined before driver_ is released, because run() calls the driver.
    Stop();
    driver_.reset();
}

void TTengoEncoderMonitor::Start() {
    // The thread stays joinable until Stop joins it, so a second Start doesn't make another one.
    if (thread_.joinable() || !driver_) return;
    stop_ = false;
    thread_ = std::thread([this] { run(); });
}

void TTengoEncoderMonitor::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void TTengoEncoderMonitor::run() {
    std::weak_ptr<TTengoEncoderMonitor*> self = self_;
    while (!stop_) {
        std::string text;
        try {
            std::vector<Variant> args{Variant(std::string(51, '\0'))};
            driver_->call("M1_ReadRom", args);
            text = args[0].toString();
            // Keeps the text up to the first zero byte; when there is none, find gives npos and
            // the whole buffer is taken.
            text = text.substr(0, text.find('\0'));
        } catch (const std::exception&) {
            // A failed poll is tried again after the interval.
            text = lastText_;
        }
        // Empty text is remembered but not reported, so a card taken away for at least one poll
        // and laid again counts as new. Only this thread touches lastText_, so it has no lock.
        if (text != lastText_) {
            lastText_ = text;
            if (!text.empty())
                qx::ui::app().postFromThread([self, text] {
                    if (auto s = self.lock(); s && *s && (*s)->OnValue) (*s)->OnValue(text);
                });
        }
        // Sleeps in steps of 10 ms so that Stop, which joins the thread, needn't wait out the
        // whole interval.
        for (int waited = 0; waited < IntervalMs && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// TRstWaiter

TRstWaiter::TRstWaiter() {
    // Each step on its own: a failure drops only that step's object.
    try {
        Scaner = std::make_unique<TcsScaner>();
        if (auto system = SmartCardReaderSystemFactory() ? SmartCardReaderSystemFactory()() : nullptr)
            Reader = std::make_unique<TPCSMifareReader>(system);
    } catch (const std::exception&) {
        LogSwallowedError("making the start-up's scanner and card reader");
    }
    try {
        Monitor = std::make_unique<TTengoEncoderMonitor>();
        // A monitor without its library is dropped, so a non-null Monitor here has a driver.
        if (!Monitor->Loaded()) Monitor.reset();
    } catch (const std::exception&) {
        Monitor.reset();
        LogSwallowedError("making the card encoder's monitor");
    }
    try {
        IronLogic = std::make_unique<TIronLogicDevice>();
        if (!IronLogic->Loaded()) {
            IronLogic.reset();
        } else {
            IronLogic->SearchDevice();
            IronLogic->SetModeSelectMsg();
        }
    } catch (const std::exception&) {
        IronLogic.reset();
        LogSwallowedError("making the IronLogic reader");
    }
    try {
        MakeCard = loadLibrary(qx::devices::kSnMakeCardLibrary);
        std::vector<Variant> none;
        if (MakeCard) MakeCard->call("TP_Configration", none);
    } catch (const std::exception&) {
        LogSwallowedError("setting the card encoder's loader up");
    }
}

// An exception leaving a destructor would end the program, so it is logged here. If closing the
// reader throws, the monitor and the IronLogic device are still freed as members afterwards.
TRstWaiter::~TRstWaiter() {
    try {
        if (Reader) Reader->Close();
        Monitor.reset();
        IronLogic.reset();
    } catch (...) {
        LogSwallowedError("freeing the start-up's card devices");
    }
}

void StartRestaurantWaiter(TShop& Shop) { Shop.Service<TRstWaiter>(); }

TRstWaiter* RestaurantWaiter(TShop& Shop) { return Shop.Services.Find<TRstWaiter>(); }
