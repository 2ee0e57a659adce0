#pragma once

// TPCSCConnector: the program's reader component. It lists the readers of a
// reader system, watches the chosen one in a thread of its own and reports
// card insertion and removal in the main thread, connects to the card and
// exchanges command frames with it; on top of that it carries the ACOS
// command set of the login cards. Every instance keeps its own state.

#include "platform/devices/CardReader.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using TBytes = qx::devices::Bytes;

enum class TErrSource { esInit, esConnect, esGetStatus, esTransmit };

// The descriptor of a user file as the program holds it.
struct TUserFileDescriptor {
    int RecordLength = 0;
    int RecordCount = 0;
    bool Read[8] = {};
    bool Write[8] = {};
    uint16_t FileId = 0;
};

// Hexadecimal digits to bytes: other characters are skipped, a last single
// digit becomes a byte of its own value.
TBytes HexToBin(std::string_view Text);
// Two digits per byte, a blank after each with WithBlanks.
std::string BinToHex(const TBytes& Data, bool WithBlanks = false, bool Upper = true);
// An access byte from eight flags (the first flag is 0x80) and back.
uint8_t FlagsToByte(const bool Flags[8]);
void ByteToFlags(uint8_t Byte, bool Flags[8]);

class TPCSCConnector {
public:
    // The reader system is the system's PC/SC service unless one is given.
    explicit TPCSCConnector(std::shared_ptr<qx::devices::CardReaderSystem> System = {});
    ~TPCSCConnector();
    TPCSCConnector(const TPCSCConnector&) = delete;
    TPCSCConnector& operator=(const TPCSCConnector&) = delete;

    std::function<void(TPCSCConnector&)> OnCardInserted, OnCardActive, OnCardRemoved, OnCardInvalid, OnReaderWaiting,
        OnReaderListChange;
    std::function<void(TPCSCConnector&, TErrSource, uint32_t)> OnError;
    // How a notification of the watch thread reaches the main thread; runs
    // it at once when not set.
    std::function<void(std::function<void()>)> PostToMainThread;
    // Instead, keep the notifications until the main thread takes them
    // (ProcessNotifications, from a timer of the window layer).
    bool QueueNotifications = false;
    void ProcessNotifications();

    const std::vector<std::string>& ReaderList() const { return readers_; }
    int NumReaders() const { return int(readers_.size()); }
    int UseReaderNum() const { return useReader_; }
    bool Connected() const { return connected_; }
    bool Opened() const { return watching_; }
    uint32_t ReaderState() const { return current_; }
    int AttrProtocol = 0;
    std::string AttrCardATR, AttrICCType;
    // The GSM directory probe made when a card becomes active: the file
    // selected ("7F20") and its answer, as a file's or a directory's, and
    // the supply voltages a directory names (3 V, 1.8 V).
    std::string GSMCurrentFile;
    TBytes GSMFileInfo, GSMDirInfo;
    bool GSMVoltage30 = false, GSMVoltage18 = false;
    int RecordOffset() const { return recordOffset_; }

    bool Init();
    void SetUseReaderNum(int Index);
    bool Open();
    void Close();
    bool Connect();
    void Disconnect();
    // Command followed by Data out; the answer in Data and the status bytes.
    bool SendCommand(const TBytes& Command, TBytes& Data, uint8_t& SW1, uint8_t& SW2);
    // The notification of a state change (the watch thread posts it).
    void StateChanged(uint32_t ReturnCode, uint32_t NewState);

    // ---- ACOS commands ----
    bool SelectFile(std::string_view IdHex, int& Status);
    bool SelectFileById(int Id, int& Status);
    bool SubmitCode(int CodeRef, const TBytes& Code, int& Tries, int& Status);
    bool SubmitIC(const TBytes& Code, int& Status, int& Tries) { return SubmitCode(7, Code, Tries, Status); }
    bool SubmitPIN(const TBytes& Code, int& Status, int& Tries) { return SubmitCode(6, Code, Tries, Status); }
    bool SubmitAC1(const TBytes& Code, int& Status, int& Tries) { return SubmitCode(1, Code, Tries, Status); }
    bool ChangePIN(const TBytes& NewPin, int& Status);
    void StartSession(int& Status, TBytes& CardRandom);
    bool Authenticate(const TBytes& CardPart, const TBytes& TermPart, int& Status, int& Tries, TBytes& Answer);
    void ReadSecurityRecord(int RecordNo, int& Status, TBytes& Data);
    void ReadPIN(int& Status, TBytes& Pin) { ReadSecurityRecord(1, Status, Pin); }
    bool WriteSecurityRecord(int RecordNo, const TBytes& Data, int& Status);
    bool WriteIC(const TBytes& D, int& S) { return WriteSecurityRecord(0, D, S); }
    bool WritePIN(const TBytes& D, int& S) { return WriteSecurityRecord(1, D, S); }
    bool WriteCardKeyLeft(const TBytes& D, int& S) { return WriteSecurityRecord(2, D, S); }
    bool WriteTermKeyLeft(const TBytes& D, int& S) { return WriteSecurityRecord(3, D, S); }
    bool WriteCardKeyRight(const TBytes& D, int& S) { return WriteSecurityRecord(12, D, S); }
    bool WriteTermKeyRight(const TBytes& D, int& S) { return WriteSecurityRecord(13, D, S); }
    bool ReadFileDescriptor(int FileNo, TUserFileDescriptor& Descriptor, int& Status);
    bool WriteFileDescriptor(int FileNo, const TUserFileDescriptor& Descriptor, int& Status);
    bool AddUserFile(const TUserFileDescriptor& Descriptor, int& Status);
    bool WriteOptions(const bool Flags[16], int& Status);
    bool ReadUserData(TBytes& Data, int RecordLength, int& Status);
    bool WriteUserData(const TBytes& Data, int RecordLength, int& Status);
    bool ReadUserFile(int FileNo, TBytes& Data, int& Status);
    bool WriteUserFile(int FileNo, const TBytes& Data, int& Status);
    static std::string StatusText(int Status);

private:
    int exchange(std::string_view CommandHex, const TBytes& Data, TBytes* Answer = nullptr);
    void error(TErrSource Source, uint32_t Code);
    void watch();
    void stopWatch();
    void cardActive();
    void clearGsm();

    std::shared_ptr<qx::devices::CardReaderSystem> system_;
    std::vector<std::string> readers_;
    std::string reader_;
    int useReader_ = -1;
    bool connected_ = false;
    int recordOffset_ = 0;
    std::atomic<bool> watching_{false};
    // Set by the watcher thread as it ends.
    std::atomic<bool> watchDone_{false};
    std::atomic<uint32_t> current_{0};
    uint32_t last_ = 0;
    std::thread thread_;
    // Notifications posted by a thread that ended still find this instance.
    std::shared_ptr<TPCSCConnector*> self_;
    std::mutex pendingMutex_;
    std::vector<std::pair<uint32_t, uint32_t>> pending_;
};
