#include "shell/PCSCConnector.h"

#include <chrono>

#include <algorithm>
#include <cstdio>

using namespace qx::devices;

namespace {

std::string hex2(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

TBytes padded8(const TBytes& Code) {
    TBytes c(Code.begin(), Code.begin() + std::min<size_t>(Code.size(), 8));
    c.resize(8, 0xFF);
    return c;
}

} // namespace

TBytes HexToBin(std::string_view Text) {
    std::string digits;
    for (char c : Text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += char(std::toupper(static_cast<unsigned char>(c)));
    TBytes out;
    for (size_t i = 0; i < digits.size(); i += 2) out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::string BinToHex(const TBytes& Data, bool WithBlanks, bool Upper) {
    static const char up[] = "0123456789ABCDEF", low[] = "0123456789abcdef";
    const char* d = Upper ? up : low;
    std::string out;
    for (uint8_t b : Data) {
        out += d[b >> 4];
        out += d[b & 15];
        if (WithBlanks) out += ' ';
    }
    return out;
}

uint8_t FlagsToByte(const bool Flags[8]) {
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i)
        if (Flags[i]) b |= uint8_t(0x80 >> i);
    return b;
}

void ByteToFlags(uint8_t Byte, bool Flags[8]) {
    for (int i = 0; i < 8; ++i) Flags[i] = Byte & (0x80 >> i);
}

// ---------------------------------------------------------------------------

TPCSCConnector::TPCSCConnector(std::shared_ptr<CardReaderSystem> System)
    : system_(System ? std::move(System) : std::shared_ptr<CardReaderSystem>(makePcscReaderSystem())),
      self_(std::make_shared<TPCSCConnector*>(this)) {}

TPCSCConnector::~TPCSCConnector() {
    self_.reset();
    Close();
    if (system_) system_->release();
}

void TPCSCConnector::error(TErrSource Source, uint32_t Code) {
    if (OnError) OnError(*this, Source, Code);
}

bool TPCSCConnector::Init() {
    Close();
    readers_.clear();
    if (!system_) {
        error(TErrSource::esInit, ReaderNoService);
        return false;
    }
    if (const uint32_t rc = system_->establish(); rc != ReaderOk) {
        error(TErrSource::esInit, rc);
        return false;
    }
    if (const uint32_t rc = system_->listReaders(readers_); rc != ReaderOk) {
        error(TErrSource::esInit, rc);
        return false;
    }
    if (readers_.empty()) return false;
    if (OnReaderListChange) OnReaderListChange(*this);
    return true;
}

void TPCSCConnector::SetUseReaderNum(int Index) {
    if (Index == useReader_) return;
    Close();
    if (Index >= 0 && Index < NumReaders()) {
        reader_ = readers_[Index];
        useReader_ = Index;
    } else {
        reader_.clear();
        useReader_ = -1;
    }
}

bool TPCSCConnector::Open() {
    Close();
    if (reader_.empty() || !system_ || !system_->valid()) return false;
    watching_ = true;
    watchDone_ = false;
    current_ = 0;
    last_ = 0;
    thread_ = std::thread([this] {
        watch();
        watchDone_ = true;
    });
    return true;
}

void TPCSCConnector::watch() {
    std::weak_ptr<TPCSCConnector*> self = self_;
    uint32_t known = 0;
    while (watching_) {
        uint32_t now = known;
        const uint32_t rc = system_->waitChange(reader_, known, now);
        if (!watching_ || rc == ReaderCancelled) break;
        known = now;
        current_ = now;
        auto notify = [self, rc, now] {
            if (auto p = self.lock()) (*p)->StateChanged(rc, now);
        };
        if (QueueNotifications) {
            std::lock_guard lock(pendingMutex_);
            pending_.push_back({rc, now});
        } else if (PostToMainThread) {
            PostToMainThread(notify);
        } else {
            notify();
        }
        if (rc != ReaderOk) break;
    }
}

void TPCSCConnector::ProcessNotifications() {
    std::vector<std::pair<uint32_t, uint32_t>> taken;
    {
        std::lock_guard lock(pendingMutex_);
        taken.swap(pending_);
    }
    for (const auto& [rc, state] : taken) StateChanged(rc, state);
}

void TPCSCConnector::stopWatch() {
    if (!thread_.joinable()) return;
    watching_ = false;
    // A cancel only ends a wait that has begun: one that comes while the
    // watcher is between its check and its next wait is lost, so it is
    // repeated until the watcher has ended.
    while (!watchDone_) {
        system_->cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    thread_.join();
}

void TPCSCConnector::Close() {
    stopWatch();
    watching_ = false;
    Disconnect();
}

void TPCSCConnector::StateChanged(uint32_t ReturnCode, uint32_t NewState) {
    if (ReturnCode != ReaderOk) error(TErrSource::esGetStatus, ReturnCode);
    current_ = NewState;
    if (NewState == last_) return;
    const uint32_t before = last_;
    last_ = NewState;
    auto nowSet = [&](uint32_t bit) { return (NewState & bit) && !(before & bit); };
    if (nowSet(StateMute) && OnCardInvalid) OnCardInvalid(*this);
    if (nowSet(StatePresent) && !(NewState & StateMute) && !(NewState & StateIgnore)) {
        if (OnCardInserted) OnCardInserted(*this);
        if (connected_) cardActive();
    }
    if ((before & StatePresent) && !(NewState & StatePresent)) {
        AttrCardATR.clear();
        AttrICCType.clear();
        AttrProtocol = 0;
        clearGsm();
        if (OnCardRemoved) OnCardRemoved(*this);
        Disconnect();
    }
    if (nowSet(StateEmpty) && OnReaderWaiting) OnReaderWaiting(*this);
}

void TPCSCConnector::clearGsm() {
    GSMCurrentFile.clear();
    GSMFileInfo.clear();
    GSMDirInfo.clear();
    GSMVoltage30 = GSMVoltage18 = false;
}

void TPCSCConnector::cardActive() {
    const TBytes atr = system_->atr();
    AttrCardATR = BinToHex(atr);
    AttrICCType = atr.empty() ? "UNKNOWN" : "ISO7816A";
    clearGsm();
    if (AttrProtocol == 0) return;
    // A GSM card answers the selection of its directory 7F20; byte 7 of the
    // answer tells a file (4) from a directory, byte 14 of a directory's
    // holds the voltage bits.
    TBytes answer;
    uint8_t sw1 = 0, sw2 = 0;
    if (SendCommand(HexToBin("A0A40000027F20"), answer, sw1, sw2) && sw1 == 0x90 && sw2 == 0x00) {
        GSMCurrentFile = "7F20";
        if (answer.size() > 6 && answer[6] == 4) {
            GSMFileInfo = answer;
        } else {
            GSMDirInfo = answer;
            GSMVoltage30 = answer.size() > 13 && (answer[13] & 0x10);
            GSMVoltage18 = answer.size() > 13 && (answer[13] & 0x20);
        }
    }
    if (OnCardActive) OnCardActive(*this);
}

bool TPCSCConnector::Connect() {
    Disconnect();
    if (!reader_.empty() && system_) {
        int protocol = 0;
        const uint32_t rc = system_->connect(reader_, protocol);
        if (rc == ReaderOk || rc == ReaderRemovedCard) {
            connected_ = true;
            AttrProtocol = protocol;
            cardActive();
        } else {
            error(TErrSource::esConnect, rc);
        }
    }
    // The record offset of the card: bit 0x10 of FF01's first byte.
    recordOffset_ = 0;
    TBytes answer;
    if (exchange("80A4000002FF01", {}) == 0x9000 && exchange("80B2000001", {}, &answer) == 0x9000 &&
        !answer.empty())
        recordOffset_ = answer[0] & 0x10;
    return connected_;
}

void TPCSCConnector::Disconnect() {
    if (!connected_) return;
    system_->disconnect();
    connected_ = false;
}

bool TPCSCConnector::SendCommand(const TBytes& Command, TBytes& Data, uint8_t& SW1, uint8_t& SW2) {
    TBytes frame = Command;
    frame.insert(frame.end(), Data.begin(), Data.end());
    TBytes answer;
    if (frame.size() <= 260 && system_ && connected_) {
        if (const uint32_t rc = system_->transmit(frame, answer); rc != ReaderOk) {
            error(TErrSource::esTransmit, rc);
            answer.clear();
        }
    }
    if (answer.size() < 2) {
        Data.clear();
        SW1 = SW2 = 0;
        return false;
    }
    SW1 = answer[answer.size() - 2];
    SW2 = answer[answer.size() - 1];
    Data.assign(answer.begin(), answer.end() - 2);
    if (SW1 == 0x9F) {
        // Data waiting on the card: fetch them.
        Data = TBytes{SW2};
        if (!SendCommand(TBytes{0xA0, 0xC0, 0x00, 0x00}, Data, SW1, SW2)) {
            Data.clear();
            SW1 = SW2 = 0;
            return false;
        }
    }
    return true;
}

int TPCSCConnector::exchange(std::string_view CommandHex, const TBytes& Data, TBytes* Answer) {
    TBytes d = Data;
    uint8_t sw1 = 0, sw2 = 0;
    SendCommand(HexToBin(CommandHex), d, sw1, sw2);
    if (Answer) *Answer = d;
    return sw1 * 256 + sw2;
}

bool TPCSCConnector::SelectFile(std::string_view IdHex, int& Status) {
    if (IdHex.size() > 4) return false;
    const std::string id = std::string(4 - IdHex.size(), '0') + std::string(IdHex);
    Status = exchange("80A4000002" + id, {});
    return (Status >> 8) == 0x91;
}

bool TPCSCConnector::SelectFileById(int Id, int& Status) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", Id);
    return SelectFile(b, Status);
}

bool TPCSCConnector::SubmitCode(int CodeRef, const TBytes& Code, int& Tries, int& Status) {
    Status = exchange("8020" + hex2(CodeRef) + "0008", padded8(Code));
    Tries = -1;
    if ((Status >> 8) == 0x63) Tries = Status & 0x0F;
    return Status == 0x9000;
}

bool TPCSCConnector::ChangePIN(const TBytes& NewPin, int& Status) {
    if (NewPin.size() > 8) return false;
    Status = exchange("8024000008", padded8(NewPin));
    return Status == 0x9000;
}

void TPCSCConnector::StartSession(int& Status, TBytes& CardRandom) {
    TBytes answer;
    Status = exchange("8084000008", {}, &answer);
    if (Status == 0x9000) CardRandom = answer;
}

bool TPCSCConnector::Authenticate(const TBytes& CardPart, const TBytes& TermPart, int& Status, int& Tries,
                                  TBytes& Answer) {
    Tries = -1;
    TBytes data = CardPart;
    data.insert(data.end(), TermPart.begin(), TermPart.end());
    Status = exchange("8082000010", data);
    if ((Status >> 8) == 0x63) {
        Tries = Status & 0x0F;
        return false;
    }
    if (Status != 0x6108) return false;
    TBytes answer;
    Status = exchange("80C0000008", {}, &answer);
    if (Status != 0x9000) return false;
    Answer = answer;
    return true;
}

void TPCSCConnector::ReadSecurityRecord(int RecordNo, int& Status, TBytes& Data) {
    exchange("80A4000002FF03", {});
    TBytes answer;
    Status = exchange("80B2" + hex2(RecordNo + recordOffset_) + "0008", {}, &answer);
    if (Status == 0x9000) {
        exchange("80A4000002FF00", {});
        Data = answer;
    }
}

bool TPCSCConnector::WriteSecurityRecord(int RecordNo, const TBytes& Data, int& Status) {
    exchange("80A4000002FF03", {});
    Status = exchange("80D2" + hex2(RecordNo + recordOffset_) + "0008", padded8(Data));
    if (Status != 0x9000) return false;
    exchange("80A4000002FF00", {});
    return true;
}

bool TPCSCConnector::ReadFileDescriptor(int FileNo, TUserFileDescriptor& Descriptor, int& Status) {
    exchange("80A4000002FF04", {});
    TBytes a;
    Status = exchange("80B2" + hex2(FileNo + recordOffset_) + "0006", {}, &a);
    if (Status != 0x9000 || a.size() < 6) return false;
    Descriptor.RecordLength = a[0];
    Descriptor.RecordCount = a[1];
    ByteToFlags(a[2], Descriptor.Read);
    ByteToFlags(a[3], Descriptor.Write);
    Descriptor.FileId = uint16_t(a[4] << 8 | a[5]);
    exchange("80A4000002FF00", {});
    return true;
}

bool TPCSCConnector::WriteFileDescriptor(int FileNo, const TUserFileDescriptor& D, int& Status) {
    exchange("80A4000002FF04", {});
    const TBytes packed{uint8_t(D.RecordLength), uint8_t(D.RecordCount), FlagsToByte(D.Read), FlagsToByte(D.Write),
                        uint8_t(D.FileId >> 8), uint8_t(D.FileId & 0xFF)};
    Status = exchange("80D2" + hex2(FileNo + recordOffset_) + "0006", packed);
    if (Status != 0x9000) return false;
    exchange("80A4000002FF00", {});
    return true;
}

bool TPCSCConnector::AddUserFile(const TUserFileDescriptor& Descriptor, int& Status) {
    exchange("80A4000002FF02", {});
    TBytes rec;
    Status = exchange("80B2" + hex2(recordOffset_) + "0004", {}, &rec);
    if (Status != 0x9000 || rec.size() < 4) return false;
    ++rec[2];
    Status = exchange("80D2" + hex2(recordOffset_) + "0004", rec);
    if (Status != 0x9000) return false;
    return WriteFileDescriptor(rec[2] - 1, Descriptor, Status);
}

bool TPCSCConnector::WriteOptions(const bool Flags[16], int& Status) {
    exchange("80A4000002FF02", {});
    uint8_t b1 = 0, b2 = 0;
    for (int k = 0; k < 8; ++k)
        if (Flags[k]) b1 |= uint8_t(1 << k);
    for (int k = 8; k < 15; ++k)
        if (Flags[k]) b2 |= uint8_t(0x80 >> (k - 8));
    Status = exchange("80D2" + hex2(recordOffset_) + "0002", TBytes{b1, b2});
    if (Status != 0x9000) return false;
    exchange("80A4000002FF00", {});
    return true;
}

bool TPCSCConnector::ReadUserData(TBytes& Data, int RecordLength, int& Status) {
    TBytes head;
    Status = exchange("80B2" + hex2(recordOffset_) + "0002", {}, &head);
    if (Status != 0x9000 || head.size() < 2) return false;
    int left = head[0] | head[1] << 8;
    Data.clear();
    if (left == 0) return true;
    // The first record holds the length and RecordLength - 2 data bytes.
    for (int i = 0; left > 0; ++i) {
        TBytes rec;
        Status = exchange("80B2" + hex2(i + recordOffset_) + "0020", {}, &rec);
        if (Status != 0x9000) return false;
        const size_t skip = i == 0 ? 2 : 0;
        const size_t take = std::min<size_t>(size_t(left), rec.size() > skip ? rec.size() - skip : 0);
        Data.insert(Data.end(), rec.begin() + skip, rec.begin() + skip + take);
        left -= int(i == 0 ? RecordLength - 2 : RecordLength);
    }
    return true;
}

bool TPCSCConnector::WriteUserData(const TBytes& Data, int RecordLength, int& Status) {
    TBytes buffer{uint8_t(Data.size() & 0xFF), uint8_t(Data.size() >> 8)};
    buffer.insert(buffer.end(), Data.begin(), Data.end());
    for (size_t i = 0, p = 0; p < buffer.size(); ++i) {
        const size_t n = std::min<size_t>(buffer.size() - p, size_t(RecordLength));
        Status = exchange("80D2" + hex2(int(i) + recordOffset_) + "00" + hex2(int(n)),
                          TBytes(buffer.begin() + p, buffer.begin() + p + n));
        if (Status != 0x9000) return false;
        p += n;
    }
    return true;
}

bool TPCSCConnector::ReadUserFile(int FileNo, TBytes& Data, int& Status) {
    TUserFileDescriptor d;
    return ReadFileDescriptor(FileNo, d, Status) && SelectFileById(d.FileId, Status) &&
           ReadUserData(Data, d.RecordLength, Status);
}

bool TPCSCConnector::WriteUserFile(int FileNo, const TBytes& Data, int& Status) {
    TUserFileDescriptor d;
    return ReadFileDescriptor(FileNo, d, Status) && SelectFileById(d.FileId, Status) &&
           WriteUserData(Data, d.RecordLength, Status);
}

std::string TPCSCConnector::StatusText(int Status) {
    switch (Status) {
    case 0x6700: return "слишком большая длина (либо ошибка в P3)";
    case 0x6966: return "не установлен OPTION_BIT";
    case 0x6982: return "доступ запрещен. не введен нужный код. либо не тот режим";
    case 0x6985: return "файл не выбран. либо не произведена взаимная аутентификация";
    case 0x6A82: return "файл не найден";
    case 0x6A83: return "запись не найдена, файл слишком короткий";
    case 0x6A86: return "некорректные P1-P2 (ошибка в формате команды)";
    case 0x6F00: return "ошибка ввода/вывода. неверный адрес";
    case 0x9000: return "операция выполнена успешно";
    default: {
        char b[16];
        std::snprintf(b, sizeof b, "%02X", Status);
        return std::string("ошибка: ") + b;
    }
    }
}
