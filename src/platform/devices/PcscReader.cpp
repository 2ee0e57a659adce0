#include "platform/devices/CardReader.h"

#ifdef QUAXEL_WITH_PCSC
#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>
#endif

namespace qx::devices {

#ifdef QUAXEL_WITH_PCSC

namespace {

// The PC/SC service of the system (pcscd through pcsc-lite).
class PcscReaderSystem : public CardReaderSystem {
public:
    ~PcscReaderSystem() override { release(); }

    uint32_t establish() override {
        release();
        const LONG rc = SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context_);
        if (rc != SCARD_S_SUCCESS) context_ = 0;
        return uint32_t(rc);
    }
    void release() override {
        disconnect();
        if (context_) SCardReleaseContext(context_);
        context_ = 0;
    }
    bool valid() const override { return context_ && SCardIsValidContext(context_) == SCARD_S_SUCCESS; }

    uint32_t listReaders(std::vector<std::string>& Names) override {
        Names.clear();
        DWORD length = 0;
        LONG rc = SCardListReaders(context_, nullptr, nullptr, &length);
        if (rc == SCARD_E_NO_READERS_AVAILABLE) return SCARD_S_SUCCESS;
        if (rc != SCARD_S_SUCCESS) return uint32_t(rc);
        std::string buffer(length, '\0');
        rc = SCardListReaders(context_, nullptr, buffer.data(), &length);
        if (rc == SCARD_E_NO_READERS_AVAILABLE) return SCARD_S_SUCCESS;
        if (rc != SCARD_S_SUCCESS) return uint32_t(rc);
        for (size_t p = 0; p < buffer.size() && Names.size() < 11;) {
            const size_t end = buffer.find('\0', p);
            const std::string name = buffer.substr(p, end - p);
            if (!name.empty()) Names.push_back(name);
            if (end == std::string::npos) break;
            p = end + 1;
        }
        return SCARD_S_SUCCESS;
    }

    uint32_t waitChange(const std::string& Reader, uint32_t Known, uint32_t& Now) override {
        SCARD_READERSTATE state{};
        state.szReader = Reader.c_str();
        state.dwCurrentState = Known;
        const LONG rc = SCardGetStatusChange(context_, INFINITE, &state, 1);
        Now = uint32_t(state.dwEventState);
        return uint32_t(rc);
    }
    void cancel() override {
        if (context_) SCardCancel(context_);
    }

    uint32_t connect(const std::string& Reader, int& Protocol) override {
        disconnect();
        DWORD active = 0;
        const LONG rc = SCardConnect(context_, Reader.c_str(), SCARD_SHARE_EXCLUSIVE,
                                     SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card_, &active);
        if (rc != SCARD_S_SUCCESS) card_ = 0;
        protocol_ = active;
        Protocol = int(active);
        return uint32_t(rc);
    }
    void disconnect() override {
        if (card_) SCardDisconnect(card_, SCARD_RESET_CARD);
        card_ = 0;
    }
    uint32_t transmit(const Bytes& Frame, Bytes& Answer) override {
        Answer.assign(260, 0);
        DWORD length = DWORD(Answer.size());
        const SCARD_IO_REQUEST* pci = protocol_ == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
        const LONG rc = SCardTransmit(card_, pci, Frame.data(), DWORD(Frame.size()), nullptr, Answer.data(), &length);
        Answer.resize(rc == SCARD_S_SUCCESS ? length : 0);
        return uint32_t(rc);
    }
    Bytes atr() override {
        if (!card_) return {};
        BYTE buffer[MAX_ATR_SIZE];
        DWORD length = sizeof buffer, state = 0, protocol = 0, nameLength = 0;
        if (SCardStatus(card_, nullptr, &nameLength, &state, &protocol, buffer, &length) != SCARD_S_SUCCESS) return {};
        return Bytes(buffer, buffer + length);
    }

private:
    SCARDCONTEXT context_ = 0;
    SCARDHANDLE card_ = 0;
    DWORD protocol_ = 0;
};

} // namespace

std::unique_ptr<CardReaderSystem> makePcscReaderSystem() { return std::make_unique<PcscReaderSystem>(); }

#else

std::unique_ptr<CardReaderSystem> makePcscReaderSystem() { return nullptr; }

#endif

} // namespace qx::devices
