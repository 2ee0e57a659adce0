/*
 * Posts calls to the bonus server as JSON and turns transport trouble, bad addresses and
 * unreadable replies into a TBsAnswer with a code. CallBonusServer does the work: it resolves and
 * checks the address, sends, repeats once if no answer came, and decodes. TQxBsClient sits on top
 * of it as a record set: Insert, SetField and Post collect records, the Apply methods send them,
 * and the answer is read field by field at a cursor. Without a link of its own a client uses the
 * process-wide one, which ReadBonusServerLink has to fill before the first call.
 */
#include "loyalty/BonusClient.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/ModifySettingU.h"
#include "loyalty/BonusServerPeer.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/os/TextCase.h"
#include "script/library/NetClients.h"

#include <curl/curl.h>

#include <stdexcept>

namespace {

constexpr std::string_view kSection = "КВАКСЕЛ_БОНУС";

// "http://127.0.0.1:8080/x" -> scheme "http", host "127.0.0.1".
bool splitAddress(std::string_view a, std::string& scheme, std::string& host) {
    const size_t colon = a.find("://");
    if (colon == std::string_view::npos) return false;
    // The scheme comes out in upper case, the form addressRefusal compares with; the host keeps
    // the case it was typed in.
    scheme = qx::os::upperLatin(a.substr(0, colon));
    std::string_view rest = a.substr(colon + 3);
    rest = rest.substr(0, rest.find('/'));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // An IPv6 host has colons of its own, so it is cut at the bracket and not at the port's colon:
    // "[::1]:8080" gives "[::1]", brackets included.
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return false;
        host = std::string(rest.substr(0, close + 1));
    } else {
        host = std::string(rest.substr(0, rest.find(':')));
    }
    return !host.empty();
}

// Plain HTTP reaches this machine only; the rest of the network needs TLS.
std::string addressRefusal(const std::string& address) {
    // The result is the reason for refusing; an empty text means the address is accepted.
    if (address.empty()) return "не задан адрес сервера";
    std::string scheme, host;
    if (!splitAddress(address, scheme, host)) return "неверный адрес сервера \"" + address + "\"";
    if (scheme == "HTTPS") return {};
    const std::string h = qx::os::upperLatin(host);
    if (scheme == "HTTP" && (h == "127.0.0.1" || h == "LOCALHOST" || h == "[::1]")) return {};
    return "адрес сервера должен начинаться с https://";
}

// Failures after which the request may already have reached the server. CallBonusServer repeats
// only these, relying on the request id.
bool noAnswer(int curlCode) {
    return curlCode == CURLE_OPERATION_TIMEDOUT || curlCode == CURLE_GOT_NOTHING || curlCode == CURLE_RECV_ERROR ||
           curlCode == CURLE_SEND_ERROR;
}

// Failures in finding, connecting to or verifying the server, before the request itself goes out;
// they are reported without a second attempt.
bool unreachable(int curlCode) {
    return curlCode == CURLE_COULDNT_CONNECT || curlCode == CURLE_COULDNT_RESOLVE_HOST ||
           curlCode == CURLE_COULDNT_RESOLVE_PROXY || curlCode == CURLE_SSL_CONNECT_ERROR ||
           curlCode == CURLE_PEER_FAILED_VERIFICATION || curlCode == CURLE_SSL_CACERT_BADFILE;
}

TBsAnswer failure(int code, const std::string& detail) {
    TBsAnswer a;
    a.ErrorCode = code;
    a.ErrorMessage = BsTransportMessage(code, detail);
    a.NativeMessage = detail;
    return a;
}

} // namespace

std::string WebAddressRefusal(const std::string& Address) { return addressRefusal(Address); }

// One link for the whole process, handed out by reference: what ReadBonusServerLink changes is
// seen by the next call of each client without a link of its own.
TBonusServerLink& WorkstationBonusLink() {
    static TBonusServerLink link;
    return link;
}

std::string ResolveBonusAddress(const std::string& Setting) {
    if (Setting != kBonusSimulatorName) return Setting;
    // The simulator is there only where device simulators are; otherwise
    // its name is no address.
    if (!qx::devices::DriverRegistry::instance().simulatorsAllowed()) return {};
    return BonusServerSimulator().address();
}

void ReadBonusServerLink(TcsCommonSetting& S, const std::string& ComputerName) {
    TBonusServerLink& link = WorkstationBonusLink();
    S.ReadString(kSection, "BONUSSERVERURL", link.Address, "", "Адрес сервера бонусной системы");
    link.TimeoutSeconds = S.ReadInteger(kSection, "BONUSTIMEOUT", 15, "Время ожидания ответа сервера бонусной системы (сек.)");
    // A zero or negative setting falls back to 15 seconds. CallBonusServer repeats the check,
    // since a link passed by a caller has not come through here.
    if (link.TimeoutSeconds <= 0) link.TimeoutSeconds = 15;
    S.ReadPassword(kSection, "BONUSSTATIONTOKEN", link.Token, "", "Ключ станции на сервере бонусной системы");
    link.Station = ComputerName;
}

// Detail is left out of the texts for a missing and for a bad answer, which is why failure() also
// keeps it in NativeMessage.
std::string BsTransportMessage(int Code, const std::string& Detail) {
    switch (Code) {
    case kBsNoAnswer:
        return "Нет ответа от сервера бонусной системы";
    case kBsBadAnswer:
        return "Неверный ответ сервера бонусной системы";
    case kBsUnreachable:
        return "Сервер бонусной системы недоступен: " + Detail;
    case kBsHttpError:
        return Detail;
    default:
        return Detail;
    }
}

TBsAnswer CallBonusServer(const TBonusServerLink& Link, std::string_view Object, std::string_view Method,
                          const TBsRequest& Request) {
    const std::string address = ResolveBonusAddress(Link.Address);
    // The simulator's name resolves to nothing when simulators are off, and gets its own
    // explanation. An address left empty in the settings is refused by the next check instead.
    if (address.empty() && Link.Address == kBonusSimulatorName)
        return failure(kBsUnreachable, "симулятор сервера бонусов доступен только при включенных симуляторах устройств");
    if (const std::string refusal = addressRefusal(address); !refusal.empty()) return failure(kBsUnreachable, refusal);
    std::string base = address;
    while (!base.empty() && base.back() == '/') base.pop_back();
    const std::string body = EncodeBsRequest(Request);
    qx::net::Request r;
    r.Url = base + "/" + std::string(Object) + "." + std::string(Method);
    r.Post = true;
    // Only a pointer is handed over, so body has to live until the last attempt is done.
    r.Upload = &body;
    r.Headers = {"Content-Type: application/json; charset=utf-8", "Accept: application/json"};
    // The token names the station to the server; nothing here logs it.
    if (!Link.Token.empty()) r.Headers.push_back("X-Station-Token: " + Link.Token);
    r.TimeoutSeconds = Link.TimeoutSeconds > 0 ? Link.TimeoutSeconds : 15;
    std::string received;
    bool tooLong = false;
    // The size is tested before the chunk is added, so received never exceeds the limit: with 90
    // of 100 bytes held, a chunk of 20 is dropped and the transfer stopped.
    r.Sink = [&](const char* data, std::size_t size) {
        if (received.size() + size > Link.MaxAnswerBytes) {
            tooLong = true;
            return false;
        }
        received.append(data, size);
        return true;
    };
    qx::net::Result res;
    // A call that got no answer goes once more under the same request id:
    // the server keeps what it answered, so nothing applies twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Drops what a broken first attempt had received, so that it does not end up in front of
        // the second answer.
        received.clear();
        qx::net::Handle h;
        res = h.perform(r);
        // Any other outcome, good or bad, ends the loop. With a timeout of 15 seconds, two silent
        // attempts take about 30.
        if (res.ok() || !noAnswer(res.Code)) break;
    }
    // Tested before res.ok(), because stopping the transfer makes the call fail too and the real
    // reason would be lost.
    if (tooLong) return failure(kBsBadAnswer, "ответ длиннее " + std::to_string(Link.MaxAnswerBytes) + " байт");
    if (!res.ok()) {
        if (noAnswer(res.Code)) return failure(kBsNoAnswer, res.Error);
        if (unreachable(res.Code)) return failure(kBsUnreachable, res.Error);
        return failure(kBsBadAnswer, res.Error);
    }
    // The body of an HTTP error is not decoded; the status line becomes the message.
    if (res.Status >= 400) return failure(kBsHttpError, res.StatusLine);
    TBsAnswer a;
    std::string why;
    if (!DecodeBsAnswer(received, a, &why)) return failure(kBsBadAnswer, "ответ не в формате протокола: " + why);
    return a;
}

TQxBsClient::TQxBsClient(std::string ObjectName, const TBonusServerLink* Link)
    : object_(std::move(ObjectName)), link_(Link) {}

// Looked up at each use, not at construction, so new settings reach existing clients. A link given
// to the constructor is not owned and must outlive the client.
const TBonusServerLink& TQxBsClient::link() const { return link_ ? *link_ : WorkstationBonusLink(); }

void TQxBsClient::Call(std::string_view Method, std::vector<Variant> Args, const std::string& RequestId,
                       bool WithRecords) {
    TBsRequest req;
    req.Station = link().Station;
    req.RequestId = RequestId;
    req.Args = std::move(Args);
    // Copied, not moved: the records stay after the call, and a second Apply sends them again
    // unless Clear comes between.
    if (WithRecords) req.Records = records_;
    answer_ = CallBonusServer(link(), object_, Method, req);
    // Each call replaces the previous answer, so reading starts again at its first record.
    cursor_ = 0;
}

void TQxBsClient::Open(std::vector<Variant> Args) { Call("Open", std::move(Args)); }

void TQxBsClient::OpenByTradeCode(const std::string& BarCode, const std::string& TradeCode) {
    Call("OpenByTradeCode", {Variant(BarCode), Variant(TradeCode)});
}

// Null past the last record and after an empty answer; HasField tells a missing field from one
// that is null.
Variant TQxBsClient::GetField(std::string_view Name) const {
    if (Eof()) return Variant::null();
    return BsField(answer_.Records[cursor_], Name);
}

bool TQxBsClient::HasField(std::string_view Name) const {
    return !Eof() && BsHasField(answer_.Records[cursor_], Name);
}

// Empties what is to be sent; the last answer and the cursor in it stay readable.
void TQxBsClient::Clear() {
    records_.clear();
    pending_.clear();
    inserting_ = false;
}

// An open record is posted first, so Insert, SetField, Insert, SetField, Apply sends two records
// without any explicit Post.
void TQxBsClient::Insert() {
    if (inserting_) Post();
    pending_.clear();
    inserting_ = true;
}

void TQxBsClient::SetField(std::string_view Name, Variant Value) {
    if (!inserting_) Insert();
    BsSetField(pending_, Name, std::move(Value));
}

// Does nothing without an open record, which lets the Apply methods call it unconditionally. The
// clear after the move gives pending_ a known empty state again.
void TQxBsClient::Post() {
    if (!inserting_) return;
    records_.push_back(std::move(pending_));
    pending_.clear();
    inserting_ = false;
}

// Posts first, or the record still being filled would stay behind.
void TQxBsClient::Apply(const std::string& RequestId) {
    Post();
    Call("Apply", {}, RequestId, true);
}

void TQxBsClient::ApplyInsert(const std::string& RequestId) {
    Post();
    Call("ApplyInsert", {}, RequestId, true);
}

void TQxBsClient::ApplyUpdate(const std::string& RequestId) {
    Post();
    Call("ApplyUpdate", {}, RequestId, true);
}

// The id is made from the change itself: card 5 to code "77" is "R:5:77", so asking for the same
// change again repeats the id.
void TQxBsClient::ChangeCard(int CardId, const std::string& NewCode) {
    Call("ChangeCard", {Variant(CardId), Variant(NewCode)}, "R:" + std::to_string(CardId) + ":" + NewCode);
}

// The argument is the id of the booking to cancel; the cancel's own id is that with "X:" in front,
// the same at each repeat.
void TQxBsClient::Cancel(const std::string& RequestId) { Call("Cancel", {Variant(RequestId)}, "X:" + RequestId); }

std::unique_ptr<TQxBsClient> CreateBonusClient(std::string_view ProgId, const TBonusServerLink* Link) {
    constexpr std::string_view prefix = "QuaxelBsCOMClient.";
    static const char* const known[] = {"CardInfo",         "CardInfoByName",        "CardEditor", "CardInfoByFilter",
                                        "ReportMovesInfo", "ReportMovesByCardInfo", "SaleInfo"};
    if (ProgId.substr(0, prefix.size()) == prefix) {
        const std::string_view name = ProgId.substr(prefix.size());
        // The whole name must match, case included, so "CardInfoByName" is not taken for
        // "CardInfo". The name found becomes the object part of the call's address.
        for (const char* k : known)
            if (name == k) return std::make_unique<TQxBsClient>(std::string(name), Link);
    }
    throw std::runtime_error("Класс не зарегистрирован: " + std::string(ProgId));
}

// Turns any failure to create the client into EQxBsError, so a window has one exception type to
// handle.
std::unique_ptr<TQxBsClient> CreateBonusClientForWindow(std::string_view ProgId) {
    try {
        return CreateBonusClient(ProgId);
    } catch (const std::exception& e) {
        throw EQxBsError(std::string("Не найдена клиентская библиотека\nТекст ошибки: ") + e.what());
    }
}
