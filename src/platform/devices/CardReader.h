#pragma once

// Smart-card readers as the program sees them: a reader system lists its
// readers, reports a reader's state changes, connects to the card in a
// reader and exchanges command frames (APDUs) with it. The system's PC/SC
// service is one implementation (when the program is built with pcsc-lite);
// EmulatedReaderSystem is a reader of our own holding a software card, for
// tests and for workplaces without a reader.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qx::devices {

using Bytes = std::vector<uint8_t>;

// Two-key Triple DES (encrypt-decrypt-encrypt with K1, K2, K1) of one
// 8-byte block under a 16-byte key: the cipher of the cards' keys.
Bytes des3Block(const Bytes& Key16, const Bytes& Block8, bool Encrypt);

// Reader state bits and return codes with their PC/SC meaning.
constexpr uint32_t StateIgnore = 0x01, StateChanged = 0x02, StateEmpty = 0x10, StatePresent = 0x20,
                   StateMute = 0x200;
constexpr uint32_t ReaderOk = 0, ReaderCancelled = 0x80100002, ReaderNoService = 0x8010001D,
                   ReaderNoSmartcard = 0x8010000C, ReaderUnknown = 0x80100009, ReaderRemovedCard = 0x80100069;

class CardReaderSystem {
public:
    virtual ~CardReaderSystem() = default;
    // A fresh context; ReaderOk or the error code.
    virtual uint32_t establish() = 0;
    virtual void release() = 0;
    virtual bool valid() const = 0;
    virtual uint32_t listReaders(std::vector<std::string>& Names) = 0;
    // Waits until the reader's state differs from Known (or cancel()).
    virtual uint32_t waitChange(const std::string& Reader, uint32_t Known, uint32_t& Now) = 0;
    // Ends a waitChange running in another thread.
    virtual void cancel() = 0;
    // Exclusive connection to the card; Protocol 1 (T=0) or 2 (T=1).
    virtual uint32_t connect(const std::string& Reader, int& Protocol) = 0;
    virtual void disconnect() = 0;
    // One frame out, the answer (data and the two status bytes) back.
    virtual uint32_t transmit(const Bytes& Frame, Bytes& Answer) = 0;
    // The card's answer to reset; empty when none.
    virtual Bytes atr() { return {}; }
};

// The system's PC/SC service; null when the program was built without it.
std::unique_ptr<CardReaderSystem> makePcscReaderSystem();

// ---------------------------------------------------------------------------
// A software ACOS card: internal files FF01..FF04 (option, personalisation,
// security and user-file management), user files created through FF02 and
// FF04, codes with try counters, the card random and mutual authentication.
//
// Authentication: the terminal sends E(CardKey, CardRandom) and its own
// random; the card checks the first and answers E(TermKey, TerminalRandom). Both with two-key
// Triple DES of one block.
class EmulatedAcosCard {
public:
    // A factory-fresh card with its transport issuer code.
    explicit EmulatedAcosCard(std::string FactoryIssuerCode = "KTRMZWQA");
    // The answer to one command frame: data and status bytes.
    Bytes process(const Bytes& Frame);

    // Inspection for tests.
    Bytes securityRecord(int Record) const;
    int userFileCount() const;
    bool hasUserFile(uint16_t Id) const;
    // The commands seen, in order.
    std::vector<Bytes> log;
    // When set, every command after the given number of commands answers
    // this status (a card that fails midway).
    int failAfter = -1;
    // The next card randoms, when a test wants to know them.
    std::vector<Bytes> nextRandoms;
    uint16_t failStatus = 0x6F00;
    // When set, the card also answers as a GSM card: the selection of the
    // directory 7F20 (class A0) with 9F and the length, and the get
    // response (A0 C0) that follows with these bytes.
    Bytes gsmDirectory;
    // The card's serial number as a contactless reader gives it (the
    // reader's "get data" command FF CA 00 00 00); none answers 6A81.
    Bytes uid;

private:
    struct File {
        int recordLength = 0;
        std::vector<Bytes> records;
        uint8_t readAccess = 0, writeAccess = 0;
    };
    Bytes status(uint16_t sw) const;
    bool allowed(uint8_t access) const;
    File* selected();
    void syncUserFiles();
    std::map<uint16_t, File> files_;
    uint16_t selected_ = 0;
    bool icOk_ = false, pinOk_ = false, ac1Ok_ = false, authOk_ = false;
    std::map<int, int> tries_;
    Bytes cardRandom_, pendingAnswer_;
    bool gsmPending_ = false;
};

class EmulatedReaderSystem : public CardReaderSystem {
public:
    explicit EmulatedReaderSystem(std::string ReaderName = "Quaxel Virtual Reader 0");
    uint32_t establish() override;
    void release() override;
    bool valid() const override { return valid_; }
    uint32_t listReaders(std::vector<std::string>& Names) override;
    uint32_t waitChange(const std::string& Reader, uint32_t Known, uint32_t& Now) override;
    void cancel() override;
    uint32_t connect(const std::string& Reader, int& Protocol) override;
    void disconnect() override;
    uint32_t transmit(const Bytes& Frame, Bytes& Answer) override;
    Bytes atr() override;

    // Puts a card into the reader (not owned) or takes it out.
    void insert(EmulatedAcosCard* Card);
    void remove();
    // Without a reader the list is empty.
    bool attached = true;

private:
    uint32_t stateLocked() const;
    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    EmulatedAcosCard* card_ = nullptr;
    bool connected_ = false, valid_ = false, cancelled_ = false;
    uint32_t counter_ = 0;  // counts changes in the high bits of the state
};

} // namespace qx::devices
