#include "platform/devices/CardReader.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace qx::devices {

namespace {

constexpr uint16_t kOption = 0xFF01, kPersonal = 0xFF02, kSecurity = 0xFF03, kUserFiles = 0xFF04, kMaster = 0xFF00;
// Records of the security file holding the codes, by code reference.
constexpr int kIssuerRecord = 0, kPinRecord = 1, kAc1Record = 5;
constexpr int kCardKeyLeft = 2, kTermKeyLeft = 3, kCardKeyRight = 12, kTermKeyRight = 13;
constexpr int kMaxTries = 8;

} // namespace

// K1, K2, K1 encrypt-decrypt-encrypt of one block (ECB, no padding).
Bytes des3Block(const Bytes& Key16, const Bytes& Block8, bool Encrypt) {
    if (Key16.size() < 16 || Block8.size() < 8) throw std::invalid_argument("des3Block: a 16-byte key and an 8-byte block");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    unsigned char out[16];
    int len = 0;
    const bool ok = ctx &&
                    EVP_CipherInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, Key16.data(), nullptr, Encrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                    EVP_CipherUpdate(ctx.get(), out, &len, Block8.data(), 8) == 1 && len == 8;
    if (!ok) throw std::runtime_error("des3Block: the cipher failed");
    return Bytes(out, out + 8);
}

EmulatedAcosCard::EmulatedAcosCard(std::string FactoryIssuerCode) {
    files_[kOption] = {1, {Bytes{0x00}}};
    files_[kPersonal] = {4, {Bytes{0x00, 0x00, 0x00, 0x00}}};
    File security{8, std::vector<Bytes>(14, Bytes(8, 0xFF))};
    Bytes ic(FactoryIssuerCode.begin(), FactoryIssuerCode.end());
    ic.resize(8, 0xFF);
    security.records[kIssuerRecord] = ic;
    files_[kSecurity] = security;
    files_[kUserFiles] = {6, {}};
    files_[kMaster] = {0, {}};
}

Bytes EmulatedAcosCard::status(uint16_t sw) const { return Bytes{uint8_t(sw >> 8), uint8_t(sw & 0xFF)}; }

bool EmulatedAcosCard::allowed(uint8_t access) const {
    if ((access & 0x80) && !icOk_) return false;
    if ((access & 0x40) && !pinOk_) return false;
    if ((access & 0x02) && !ac1Ok_) return false;
    return true;
}

EmulatedAcosCard::File* EmulatedAcosCard::selected() {
    auto it = files_.find(selected_);
    return it == files_.end() ? nullptr : &it->second;
}

void EmulatedAcosCard::syncUserFiles() {
    // Every descriptor of FF04 (up to the count in FF02) stands for a file.
    const int count = files_[kPersonal].records[0][2];
    File& m = files_[kUserFiles];
    for (int i = 0; i < count && i < int(m.records.size()); ++i) {
        const Bytes& d = m.records[i];
        const uint16_t id = uint16_t(d[4] << 8 | d[5]);
        if (id == 0 || files_.count(id)) continue;
        files_[id] = {d[0], std::vector<Bytes>(d[1], Bytes(d[0], 0)), d[2], d[3]};
    }
}

Bytes EmulatedAcosCard::securityRecord(int Record) const { return files_.at(kSecurity).records.at(Record); }
int EmulatedAcosCard::userFileCount() const { return files_.at(kPersonal).records[0][2]; }
bool EmulatedAcosCard::hasUserFile(uint16_t Id) const { return files_.count(Id) && Id < 0xFF00; }

Bytes EmulatedAcosCard::process(const Bytes& Frame) {
    log.push_back(Frame);
    if (failAfter >= 0 && int(log.size()) > failAfter) return status(failStatus);
    if (Frame.size() < 5) return status(0x6700);
    const uint8_t cla = Frame[0], ins = Frame[1], p1 = Frame[2], p3 = Frame[4];
    const Bytes data(Frame.begin() + 5, Frame.end());
    if (cla == 0xFF && ins == 0xCA && p1 == 0x00) {
        if (uid.empty()) return status(0x6A81);
        Bytes out = uid;
        out.push_back(0x90);
        out.push_back(0x00);
        return out;
    }
    if (cla == 0xA0 && !gsmDirectory.empty()) {
        if (ins == 0xA4 && data == Bytes{0x7F, 0x20}) {
            gsmPending_ = true;
            return status(uint16_t(0x9F00 | gsmDirectory.size()));
        }
        if (ins == 0xC0 && gsmPending_) {
            gsmPending_ = false;
            Bytes out(gsmDirectory.begin(), gsmDirectory.begin() + std::min<size_t>(p3, gsmDirectory.size()));
            out.push_back(0x90);
            out.push_back(0x00);
            return out;
        }
    }
    if (cla != 0x80) return status(0x6E00);
    switch (ins) {
    case 0xA4: {  // select file
        if (data.size() != 2) return status(0x6700);
        const uint16_t id = uint16_t(data[0] << 8 | data[1]);
        if (!files_.count(id)) return status(0x6A82);
        selected_ = id;
        if (id >= 0xFF00) return status(0x9000);
        // A user file answers 91 and its number.
        int n = 0;
        const File& m = files_[kUserFiles];
        for (size_t i = 0; i < m.records.size(); ++i)
            if (uint16_t(m.records[i][4] << 8 | m.records[i][5]) == id) n = int(i);
        return status(uint16_t(0x9100 | n));
    }
    case 0xB2:    // read record
    case 0xD2: {  // write record
        File* f = selected();
        if (!f || selected_ == kMaster) return status(0x6985);
        const bool write = ins == 0xD2;
        if (selected_ == kSecurity && !icOk_) return status(0x6982);
        if (selected_ >= 0xFF00 && write && !icOk_) return status(0x6982);
        if (selected_ < 0xFF00 && !allowed(write ? f->writeAccess : f->readAccess)) return status(0x6982);
        if (selected_ == kUserFiles && write && p1 >= f->records.size()) f->records.resize(p1 + 1, Bytes(6, 0));
        if (p1 >= f->records.size()) return status(0x6A83);
        if (p3 > f->recordLength) return status(0x6700);
        Bytes& rec = f->records[p1];
        if (write) {
            if (data.size() != p3) return status(0x6700);
            std::copy(data.begin(), data.end(), rec.begin());
            if (selected_ == kUserFiles) syncUserFiles();
            return status(0x9000);
        }
        Bytes out(rec.begin(), rec.begin() + p3);
        Bytes sw = status(0x9000);
        out.insert(out.end(), sw.begin(), sw.end());
        return out;
    }
    case 0x20: {  // submit code
        const int record = p1 == 7 ? kIssuerRecord : p1 == 6 ? kPinRecord : p1 == 1 ? kAc1Record : -1;
        if (record < 0) return status(0x6A86);
        if (data.size() != 8) return status(0x6700);
        int& left = tries_.try_emplace(p1, kMaxTries).first->second;
        if (left <= 0) return status(0x6983);
        bool& flag = p1 == 7 ? icOk_ : p1 == 6 ? pinOk_ : ac1Ok_;
        if (files_[kSecurity].records[record] != data) {
            flag = false;
            --left;
            return status(uint16_t(0x63C0 | left));
        }
        left = kMaxTries;
        flag = true;
        return status(0x9000);
    }
    case 0x24:  // change PIN
        if (!pinOk_) return status(0x6982);
        if (data.size() != 8) return status(0x6700);
        files_[kSecurity].records[kPinRecord] = data;
        return status(0x9000);
    case 0x84: {  // card random
        cardRandom_.assign(8, 0);
        RAND_bytes(cardRandom_.data(), 8);
        if (!nextRandoms.empty()) {
            cardRandom_ = nextRandoms.front();
            nextRandoms.erase(nextRandoms.begin());
        }
        Bytes out = cardRandom_;
        out.push_back(0x90);
        out.push_back(0x00);
        return out;
    }
    case 0x82: {  // mutual authentication
        if (data.size() != 16 || cardRandom_.empty()) return status(0x6985);
        const File& s = files_[kSecurity];
        Bytes cardKey = s.records[kCardKeyLeft], termKey = s.records[kTermKeyLeft];
        cardKey.insert(cardKey.end(), s.records[kCardKeyRight].begin(), s.records[kCardKeyRight].end());
        termKey.insert(termKey.end(), s.records[kTermKeyRight].begin(), s.records[kTermKeyRight].end());
        int& left = tries_.try_emplace(0x82, kMaxTries).first->second;
        if (left <= 0) return status(0x6983);
        if (des3Block(cardKey, cardRandom_, true) != Bytes(data.begin(), data.begin() + 8)) {
            --left;
            authOk_ = false;
            return status(uint16_t(0x63C0 | left));
        }
        left = kMaxTries;
        authOk_ = true;
        pendingAnswer_ = des3Block(termKey, Bytes(data.begin() + 8, data.end()), true);
        cardRandom_.clear();
        return status(0x6108);
    }
    case 0xC0: {  // get response
        if (pendingAnswer_.empty()) return status(0x6985);
        Bytes out = pendingAnswer_;
        pendingAnswer_.clear();
        out.push_back(0x90);
        out.push_back(0x00);
        return out;
    }
    default: return status(0x6D00);
    }
}

// ---------------------------------------------------------------------------

EmulatedReaderSystem::EmulatedReaderSystem(std::string ReaderName) : name_(std::move(ReaderName)) {}

uint32_t EmulatedReaderSystem::establish() {
    std::lock_guard lock(mutex_);
    valid_ = true;
    cancelled_ = false;
    return ReaderOk;
}

void EmulatedReaderSystem::release() {
    cancel();
    std::lock_guard lock(mutex_);
    valid_ = false;
}

uint32_t EmulatedReaderSystem::listReaders(std::vector<std::string>& Names) {
    Names.clear();
    if (!valid_) return ReaderNoService;
    if (attached) Names.push_back(name_);
    return ReaderOk;
}

uint32_t EmulatedReaderSystem::stateLocked() const {
    return (card_ ? StatePresent : StateEmpty) | (counter_ << 16);
}

uint32_t EmulatedReaderSystem::waitChange(const std::string& Reader, uint32_t Known, uint32_t& Now) {
    std::unique_lock lock(mutex_);
    if (Reader != name_ || !attached) return ReaderUnknown;
    cancelled_ = false;
    changed_.wait(lock, [&] { return cancelled_ || stateLocked() != Known; });
    if (cancelled_) {
        cancelled_ = false;
        return ReaderCancelled;
    }
    Now = stateLocked();
    return ReaderOk;
}

void EmulatedReaderSystem::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

uint32_t EmulatedReaderSystem::connect(const std::string& Reader, int& Protocol) {
    std::lock_guard lock(mutex_);
    if (Reader != name_) return ReaderUnknown;
    if (!card_) return ReaderNoSmartcard;
    connected_ = true;
    Protocol = 1;
    return ReaderOk;
}

void EmulatedReaderSystem::disconnect() {
    std::lock_guard lock(mutex_);
    connected_ = false;
}

uint32_t EmulatedReaderSystem::transmit(const Bytes& Frame, Bytes& Answer) {
    std::lock_guard lock(mutex_);
    if (!card_) return ReaderRemovedCard;
    if (!connected_) return ReaderNoSmartcard;
    Answer = card_->process(Frame);
    return ReaderOk;
}

Bytes EmulatedReaderSystem::atr() { return card_ ? Bytes{0x3B, 0xBE, 0x11, 0x00, 0x00, 0x41, 0x01} : Bytes{}; }

void EmulatedReaderSystem::insert(EmulatedAcosCard* Card) {
    std::lock_guard lock(mutex_);
    card_ = Card;
    ++counter_;
    changed_.notify_all();
}

void EmulatedReaderSystem::remove() {
    std::lock_guard lock(mutex_);
    card_ = nullptr;
    connected_ = false;
    ++counter_;
    changed_.notify_all();
}

} // namespace qx::devices
