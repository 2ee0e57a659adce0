#include "equipment/PCSMifareReader.h"

#include "core/data/StrProc.h"
#include "equipment/csScaner.h"
#include "platform/ui/Components.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"

#include <exception>

using namespace qx::devices;

namespace {

std::string upperHex(const Bytes& Data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(Data.size() * 2);
    for (uint8_t b : Data) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool connected(uint32_t Code) { return Code == ReaderOk; }

} // namespace

TPCSMifareReader::TPCSMifareReader(std::shared_ptr<CardReaderSystem> System)
    : system_(System ? std::move(System) : std::shared_ptr<CardReaderSystem>(makePcscReaderSystem())) {
    if (system_ && system_->establish() == ReaderOk && system_->listReaders(readers_) != ReaderOk) readers_.clear();
}

TPCSMifareReader::~TPCSMifareReader() {
    Close();
    if (system_) system_->release();
}

bool TPCSMifareReader::Open(int ReaderNumber) {
    Close();
    if (!system_ || !system_->valid() || ReaderNumber < 0 || ReaderNumber >= int(readers_.size())) return false;
    reader_ = readers_[size_t(ReaderNumber)];
    {
        std::lock_guard lock(mutex_);
        watching_ = true;
        threadDone_ = false;
    }
    thread_ = std::thread([this] { watch(); });
    timer_ = std::make_unique<qx::ui::Timer>();
    timer_->setInterval(100);
    timer_->OnTimer = [this](qx::ui::Component*) { ProcessNotifications(); };
    return true;
}

void TPCSMifareReader::Close() {
    timer_.reset();
    if (!thread_.joinable()) return;
    std::unique_lock lock(mutex_);
    watching_ = false;
    // A cancel that comes before the thread waits again is not seen by the
    // service: cancel until the thread is gone.
    while (!threadDone_) {
        lock.unlock();
        system_->cancel();
        lock.lock();
        changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return threadDone_; });
    }
    lock.unlock();
    thread_.join();
    system_->disconnect();
}

void TPCSMifareReader::watch() {
    uint32_t known = 0;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (!watching_) break;
        }
        uint32_t now = known;
        const uint32_t rc = system_->waitChange(reader_, known, now);
        {
            std::lock_guard lock(mutex_);
            if (!watching_) break;
        }
        // The reader or the service went away: nothing more to watch.
        if (rc != ReaderOk) break;
        const bool was = known & StatePresent, is = now & StatePresent;
        known = now;
        if (is && !was && !(now & (StateMute | StateIgnore))) {
            push({true, ReadSerial()});
        } else if (was && !is) {
            push({false, {}});
        }
    }
    std::lock_guard lock(mutex_);
    threadDone_ = true;
    changed_.notify_all();
}

std::string TPCSMifareReader::ReadSerial() {
    if (!system_ || reader_.empty()) return {};
    int protocol = 0;
    bool ok = connected(system_->connect(reader_, protocol));
    for (int i = 0; i < 10 && !ok; ++i) {
        system_->disconnect();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ok = connected(system_->connect(reader_, protocol));
    }
    if (!ok) return {};
    Bytes answer;
    std::string serial;
    if (system_->transmit(Bytes{0xFF, 0xCA, 0x00, 0x00, 0x00}, answer) == ReaderOk && answer.size() >= 2)
        serial = upperHex(Bytes(answer.begin(), answer.end() - 2));
    system_->disconnect();
    return serial;
}

void TPCSMifareReader::push(Seen What) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(What));
    changed_.notify_all();
}

bool TPCSMifareReader::WaitNotification(std::chrono::milliseconds Limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, Limit, [this] { return !pending_.empty(); });
}

void TPCSMifareReader::ProcessNotifications() {
    std::vector<Seen> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(pending_);
    }
    for (const Seen& s : taken) {
        if (s.Inserted) {
            if (OnGetCardSerial) OnGetCardSerial(*this, s.Serial);
        } else if (OnEjectCard) {
            OnEjectCard(*this);
        }
    }
}

// ---------------------------------------------------------------------------

std::function<std::shared_ptr<CardReaderSystem>()>& SmartCardReaderSystemFactory() {
    static std::function<std::shared_ptr<CardReaderSystem>()> factory = [] {
        return std::shared_ptr<CardReaderSystem>(makePcscReaderSystem());
    };
    return factory;
}

void StartSmartCardReader(TShop& Shop) {
    TcsEquipment* devices = Shop.Devices;
    if (!devices || !devices->UseSmartCardReader) return;
    devices->SmartCardReader.reset();
    try {
        std::shared_ptr<CardReaderSystem> system = SmartCardReaderSystemFactory() ? SmartCardReaderSystemFactory()()
                                                                                   : nullptr;
        // Without the smart-card service there is no reader.
        if (!system) return;
        auto reader = std::make_unique<TPCSMifareReader>(std::move(system));
        // A card that gave no serial is no code: it is not delivered as an
        // empty scan into the active window.
        reader->OnGetCardSerial = [&Shop](TPCSMifareReader&, const std::string& Code) {
            if (!Trim(Code).empty()) OnCardReaderRead(Shop, Code);
        };
        try {
            if (!reader->Open(devices->SmartCardDeviceNumber)) reader->OnGetCardSerial = nullptr;
        } catch (const std::exception& e) {
            reader->OnGetCardSerial = nullptr;
            Shop.WriteErrorLog(std::string("Ошибка при подключении считывателя карт: ") + e.what());
        }
        devices->SmartCardReader = std::move(reader);
    } catch (const std::exception& e) {
        devices->SmartCardReader.reset();
        Shop.WriteErrorLog(std::string("Ошибка при создании считывателя карт: ") + e.what());
    }
}
