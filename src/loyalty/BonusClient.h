#pragma once

// The workstation's clients of the bonus server. Each client object stands
// for one object of the server ("CardInfo", "SaleEditor", ...) and speaks
// the protocol of loyalty/BonusProtocol.h: one call, one POST. A call never
// raises: it leaves ErrorCode (0 = success), ErrorMessage and
// ErrorNativeMessage, as the callers test after every Open and Apply.
//
//   TCardInfoByBarCode card;
//   card.Open("2000000010010");
//   if (card.ErrorCode() != 0) ShowError(card.ErrorMessage());
//   else name = card.GetField("SURNAME").toString();
//
// Editors gather records (Clear, then Insert, SetField..., Post per record)
// and send them with Apply and a request id: the server keeps its answer
// under that id, so a call repeated after a lost answer applies nothing
// twice. A call that got no answer within the time-out is sent once more
// with the same id before it fails.

#include "loyalty/BonusProtocol.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TcsCommonSetting;

// Where the clients of this workstation send their calls.
struct TBonusServerLink {
    // "https://host[:port]"; plain "http://" only to this machine
    // (127.0.0.1, localhost, [::1]).
    std::string Address{};
    std::string Station{};
    // What the server gave the station at its registration.
    std::string Token{};
    int TimeoutSeconds = 15;
    // Bytes of one answer at most.
    std::size_t MaxAnswerBytes = 64u << 20;
};

// The link the workstation's clients use unless they are given one.
TBonusServerLink& WorkstationBonusLink();
// The address as the setting names it: the simulator's name stands for the
// loopback server the program starts itself (device simulators on), any
// other text is the address.
inline constexpr const char* kBonusSimulatorName = "Симулятор сервера бонусов";
std::string ResolveBonusAddress(const std::string& Setting);
// Reads BONUSSERVERURL, BONUSTIMEOUT and the station's token from section
// КВАКСЕЛ_БОНУС into the workstation's link (the station: the computer name).
void ReadBonusServerLink(TcsCommonSetting& Settings, const std::string& ComputerName);

// Why a web address may not be used: empty when it is https, or plain http
// to this machine (127.0.0.1, localhost, [::1]).
std::string WebAddressRefusal(const std::string& Address);

// The text of a transport failure of the codes of BonusProtocol.h.
std::string BsTransportMessage(int Code, const std::string& Detail);

// One call on a link; never raises.
TBsAnswer CallBonusServer(const TBonusServerLink& Link, std::string_view Object, std::string_view Method,
                          const TBsRequest& Request);

class TQxBsClient {
public:
    explicit TQxBsClient(std::string ObjectName, const TBonusServerLink* Link = nullptr);
    virtual ~TQxBsClient() = default;

    const std::string& ObjectName() const { return object_; }
    int ErrorCode() const { return answer_.ErrorCode; }
    const std::string& ErrorMessage() const { return answer_.ErrorMessage; }
    const std::string& ErrorNativeMessage() const { return answer_.NativeMessage; }

    // Look-ups and result sets: the records of the answer, the first current.
    void Open(std::vector<Variant> Args);
    void Open(const std::string& Key) { Open(std::vector<Variant>{Variant(Key)}); }
    void OpenByTradeCode(const std::string& BarCode, const std::string& TradeCode);
    long long RecordCount() const { return answer_.Count; }
    void First() { cursor_ = 0; }
    bool Eof() const { return cursor_ >= answer_.Records.size(); }
    void Next() {
        if (!Eof()) ++cursor_;
    }
    // The current record's field; Null when absent or past the end.
    Variant GetField(std::string_view Name) const;
    bool HasField(std::string_view Name) const;
    // The bytes of the memory table of the last answer (reports).
    const std::string& MemTable() const { return answer_.MemTable; }

    // Editors.
    void Clear();
    void Insert();
    void SetField(std::string_view Name, Variant Value);
    void Post();
    const std::vector<TBsRecord>& Records() const { return records_; }
    // Sends the posted records under the request id.
    void Apply(const std::string& RequestId);
    void ApplyInsert(const std::string& RequestId);
    void ApplyUpdate(const std::string& RequestId);
    void ChangeCard(int CardId, const std::string& NewCode);
    // Takes back what the request id applied (a registered sale).
    void Cancel(const std::string& RequestId);

    // Any method with arguments (and the posted records).
    void Call(std::string_view Method, std::vector<Variant> Args, const std::string& RequestId = {},
              bool WithRecords = false);

private:
    const TBonusServerLink& link() const;

    std::string object_;
    const TBonusServerLink* link_;
    TBsAnswer answer_;
    std::size_t cursor_ = 0;
    std::vector<TBsRecord> records_;
    TBsRecord pending_;
    bool inserting_ = false;
};

// The objects the callers make, by the names of their server objects.
#define QX_BS_CLIENT(Class, Object)                                                          \
    class Class : public TQxBsClient {                                                       \
    public:                                                                                  \
        explicit Class(const TBonusServerLink* Link = nullptr) : TQxBsClient(Object, Link) {} \
    };
QX_BS_CLIENT(TCardInfoByBarCode, "CardInfoByBarCode")
QX_BS_CLIENT(TCertInfoByBarCode, "CertInfoByBarCode")
QX_BS_CLIENT(TCardInfo, "CardInfo")
QX_BS_CLIENT(TCardInfoByName, "CardInfoByName")
QX_BS_CLIENT(TCardInfoByFilter, "CardInfoByFilter")
QX_BS_CLIENT(TCardEditor, "CardEditor")
QX_BS_CLIENT(TSaleEditor, "SaleEditor")
QX_BS_CLIENT(TSaleInfo, "SaleInfo")
QX_BS_CLIENT(TCertMoveEditor, "CertMoveEditor")
QX_BS_CLIENT(TManualOper, "ManualOper")
QX_BS_CLIENT(TReportMovesInfo, "ReportMovesInfo")
QX_BS_CLIENT(TReportMovesByCardInfo, "ReportMovesByCardInfo")
QX_BS_CLIENT(TBsStation, "Station")
#undef QX_BS_CLIENT

// An object by its ProgID ("QuaxelBsCOMClient.CardInfo"); an unknown one
// raises std::runtime_error with the system's message.
std::unique_ptr<TQxBsClient> CreateBonusClient(std::string_view ProgId, const TBonusServerLink* Link = nullptr);
// The same for the windows that make their objects when they open: a
// failure is EQxBsError "Не найдена клиентская библиотека\nТекст ошибки: "
// and the system's message.
std::unique_ptr<TQxBsClient> CreateBonusClientForWindow(std::string_view ProgId);
