/*
 * Runs a small HTTP server on the loopback address that plays the bonus server, with cards,
 * certificates, sales and stations held in memory. One thread accepts connections and hands each
 * to a worker, which reads the request, applies a fault if one is set, decodes the body and routes
 * it by path. Bookings are remembered by request id, so a client that lost an answer can send
 * again without booking twice. The maps and lists are shared by the workers and the public
 * methods, and one non-recursive mutex guards them: code already inside a request must not call
 * the public methods that lock.
 */
#include "loyalty/BonusServerPeer.h"

#include "core/data/StrProc.h"
#include "platform/db/TextFold.h"
#include "platform/os/TextCase.h"
#include "platform/value/DateTime.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

// 16u << 20 is 16,777,216 bytes. The same bound holds for the receive buffer, the declared body
// length and the decoder's input.
constexpr std::size_t kMaxRequestBytes = 16u << 20;

// send may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL makes a closed peer show up as a failed call instead of a SIGPIPE, which would by
// default end the process.
bool sendAll(int fd, std::string_view s) {
    std::size_t at = 0;
    while (at < s.size()) {
        const ssize_t n = ::send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until the peer has sent Need bytes in all (or gives up after 5 s).
bool readMore(int fd, std::string& buf) {
    // Each call makes one wait and one recv of up to 8192 bytes, so callers loop until they have
    // what they need. The 5 s run anew for each call. A timeout, a closed connection, an error and
    // a buffer grown past the limit all give false.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
    char chunk[8192];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buf.append(chunk, static_cast<std::size_t>(n));
    return buf.size() <= kMaxRequestBytes;
}

// Content-Length counts the bytes of the body, not its characters, which matters for the Russian
// texts in the answers. The connection is announced as closed because each one carries a single
// request.
std::string httpResponse(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string upper(std::string_view s) { return UpperCaseRus(s); }

// "*" and "%" stand for any run of characters; an empty pattern takes all.
bool matches(const Variant& value, const Variant& pattern) {
    // The pattern is trimmed but the value is not. Both sides are upper-cased before matching, so
    // "ива*" becomes "ИВА%" and finds "Иванов".
    std::string p = pattern.isEmpty() ? std::string() : Trim(pattern.toString());
    if (p.empty()) return true;
    std::replace(p.begin(), p.end(), '*', '%');
    return qx::db::likeMatch(upper(value.isEmpty() ? std::string() : value.toString()), upper(p));
}

// The native text falls back to the message. It is copied from a.ErrorMessage because the
// parameter has already been moved from at that point.
TBsAnswer error(int code, std::string message, std::string native = {}) {
    TBsAnswer a;
    a.ErrorCode = code;
    a.ErrorMessage = std::move(message);
    a.NativeMessage = native.empty() ? a.ErrorMessage : std::move(native);
    return a;
}

// An argument the client left out reads as null, which the helpers below turn into 0 or an empty
// string, so handlers need no check of the count.
Variant arg(const TBsRequest& r, std::size_t i) { return i < r.Args.size() ? r.Args[i] : Variant::null(); }

// Empty and unreadable values both give 0, so a malformed id ends as an ordinary failed look-up
// and not as an exception out of the handler.
int intOf(const Variant& v) {
    if (v.isEmpty()) return 0;
    try {
        return static_cast<int>(v.toInt());
    } catch (const std::exception&) {
        return 0;
    }
}

// Like intOf, but for sums: a missing or unreadable amount becomes a default Currency, so balances
// can be added up on records that lack the field.
Currency moneyOf(const Variant& v) {
    if (v.isEmpty()) return {};
    try {
        return v.toMoney();
    } catch (const std::exception&) {
        return {};
    }
}

std::string textOf(const Variant& v) { return v.isEmpty() ? std::string() : v.toString(); }

Variant now() { return Variant::date(TDateTime::now(), DatePart::DateTime); }

} // namespace

TBonusServerPeer::TBonusServerPeer(bool Seed) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("bonus server: no socket");
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port. getsockname below reads back which one it was, so
    // several servers can run side by side.
    a.sin_port = 0;
    // The destructor does not run for an object whose constructor throws, so the socket has to be
    // closed here before the exception leaves.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0) {
        ::close(listener_);
        throw std::runtime_error("bonus server: cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Both programmes exist even without seeding: type 0 earns 5 percent on a sale, while type 1
    // carries a discount of 10 and accrues nothing in SaleEditor.Apply.
    addProgramme(1, "Бонусная программа", 0, Currency(5), Currency(30), Currency());
    addProgramme(2, "Дисконтная программа 10%", 1, Currency(), Currency(), Currency(10));
    if (Seed) {
        auto card = [&](const char* code, const char* bar, const char* sur, const char* first, const char* last,
                        int programme, Currency bonus, const char* phone) {
            addCard({{"CODE", Variant(std::string(code))},
                     {"BARCODE", Variant(std::string(bar))},
                     {"SURNAME", Variant(std::string(sur))},
                     {"FIRSTNAME", Variant(std::string(first))},
                     {"LASTNAME", Variant(std::string(last))},
                     {"CARDSTATE", Variant(1)},
                     {"BP_ID", Variant(programme)},
                     {"BP_SummaBonus", Variant(bonus)},
                     {"PHONE", Variant(std::string(phone))}});
        };
        card("1001", "2000000010010", "Иванов", "Иван", "Иванович", 1, Currency(500), "89001234567");
        card("1002", "2000000010027", "Петрова", "Мария", "Сергеевна", 1, Currency(120), "+79007654321");
        card("1003", "2000000010034", "Сидоров", "Петр", "", 2, Currency(), "9001112233");
        // The third argument is the certificate's state: the first one, in state 1, can still be
        // sold, while the other two, in state 2, can already pay.
        addCertificate("С-0001", "4600000000017", 1, Currency(1000));
        addCertificate("С-0002", "4600000000024", 2, Currency(500));
        addCertificate("С-0003", "4600000000031", 2, Currency(300));
    }
    // The thread starts last, after the port is known and the seed data is in place, so no request
    // can meet a half-built object.
    thread_ = std::thread([this] { serve(); });
}

// The order matters: the accepting thread is joined first, so nothing can be added to workers_
// while that list is walked. The listening socket is closed only when no thread polls it any more.
TBonusServerPeer::~TBonusServerPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    if (listener_ >= 0) ::close(listener_);
}

void TBonusServerPeer::serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The short 50 ms wait bounds how long a stop goes unnoticed, since nothing else wakes
        // this loop.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        // The lock covers only the adding of the worker. A worker that reaches the shared state
        // early waits until the lock is released.
        std::lock_guard<std::mutex> g(lock_);
        // The worker owns fd and closes it after handle on each path, so handle may simply return
        // and must not close it itself.
        workers_.emplace_back([this, fd] {
            // A request the server cannot take ends in an answer that says
            // so, never past the thread (which would end the program).
            try {
                handle(fd);
            } catch (const std::exception& e) {
                sendAll(fd, httpResponse("500 Internal Server Error", EncodeBsAnswer(error(500, std::string("Ошибка сервера: ") + e.what()))));
            } catch (...) {
                sendAll(fd, httpResponse("500 Internal Server Error", EncodeBsAnswer(error(500, "Ошибка сервера"))));
            }
            ::close(fd);
        });
    }
}

void TBonusServerPeer::handle(int fd) {
    std::string buf;
    std::size_t headerEnd;
    // The header ends at the first blank line. A peer that stalls or hangs up before that gets no
    // answer, just a closed connection.
    while ((headerEnd = buf.find("\r\n\r\n")) == std::string::npos)
        if (!readMore(fd, buf)) return;
    const std::string head = buf.substr(0, headerEnd);
    // A read can run past the header, so the bytes after the blank line are already the start of
    // the body.
    std::string body = buf.substr(headerEnd + 4);
    std::size_t length = 0;
    std::string token;
    std::string path;
    {
        const std::vector<std::string> lines = SplitText(head, '\n');
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (i == 0) {
                // The path lies between the first and the last space: "POST /Station.Ping
                // HTTP/1.1" gives "/Station.Ping". With fewer than two spaces it stays empty and
                // ends as an unknown call.
                const std::size_t a = line.find(' '), b = line.rfind(' ');
                if (a != std::string::npos && b > a) path = line.substr(a + 1, b - a - 1);
                continue;
            }
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            // Header names are compared in upper case because HTTP ignores their case.
            const std::string name = qx::os::upperLatin(line.substr(0, colon));
            const std::string value = Trim(line.substr(colon + 1));
            if (name == "CONTENT-LENGTH") length = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
            if (name == "X-STATION-TOKEN") token = value;
        }
    }
    // Checked before reading, so a too large declared length is dropped without an answer and
    // without waiting for the data.
    if (length > kMaxRequestBytes) return;
    while (body.size() < length)
        if (!readMore(fd, body)) return;
    // Cuts off bytes sent beyond the declared length. Without a Content-Length header the length
    // is 0 and the body is empty.
    body.resize(length);

    std::optional<Fault> fault;
    int delay = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        // The first entry whose path is empty or equal to this one is used, and only that one. It
        // is erased when its count runs out: Times = 2 hits two requests. The break must follow,
        // as erasing makes the iterator invalid.
        for (auto it = faults_.begin(); it != faults_.end(); ++it)
            if (it->path.empty() || it->path == path) {
                fault = it->fault;
                if (--it->times <= 0) faults_.erase(it);
                break;
            }
        // Copied under the lock, because the wait below runs without it so that other requests can
        // go on.
        delay = DelayMs;
    }
    // This fault and the next one return before decoding, so the request is neither logged nor
    // applied and a repeat is booked as the first.
    if (fault == Fault::Garbage) {
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 20\r\nConnection: close\r\n\r\n<html>garbage</html>");
        return;
    }
    if (fault == Fault::Status500) {
        sendAll(fd, httpResponse("500 Internal Server Error", "{}"));
        return;
    }
    // The wait goes in steps of 20 ms to notice a stop. Otherwise the destructor, which joins this
    // worker, would hang for the whole delay. The request is then processed as usual.
    if (fault == Fault::Delay)
        for (int waited = 0; waited < delay && !stop_; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TBsRequest request;
    std::string text;
    bool applied = false;
    // Requests are small: a receipt's rows, a card, a few moves.
    qx::analysis::WorkbookLimits limits = BsReadLimits();
    limits.MaxFileBytes = kMaxRequestBytes;
    limits.MaxCells = 200'000;
    // A body that cannot be decoded never reaches the log or the handlers. The refusal still
    // travels with HTTP status 200: errors of the bonus service are told by the code inside the
    // answer.
    if (std::string why; !DecodeBsRequest(body, request, &why, limits)) {
        text = EncodeBsAnswer(error(400, "Неверный запрос", "Неверный запрос: " + why));
    } else {
        text = answer(path, token, request, applied);
    }
    // By now the booking has been made and kept, and only the answer is withheld. A client that
    // repeats the same request id gets the stored answer.
    if (fault == Fault::LoseAnswer) return;
    if (fault == Fault::Cut) {
        const std::string full = httpResponse("200 OK", text);
        // Drops half of the body and one byte more, while Content-Length still promises all of it.
        // A body of 100 bytes arrives as 49, so the client can tell that it was cut, though the
        // booking stands.
        sendAll(fd, full.substr(0, full.size() - text.size() / 2 - 1));
        return;
    }
    sendAll(fd, httpResponse("200 OK", text));
}

// Holds the lock for the whole request, so the checks and the changes inside dispatch act as one
// step towards other workers.
std::string TBonusServerPeer::answer(const std::string& path, const std::string& token, const TBsRequest& request,
                                     bool& applied) {
    std::lock_guard<std::mutex> g(lock_);
    // Logged before the checks for token and repeat, so refused and repeated requests count too.
    // One booking sent three times gives three entries here but only one in applied_.
    log_.emplace_back(path, request);
    // Registration is let through because a station has no token before it. An empty token never
    // matches.
    if (RequireToken && path != "/Station.Register") {
        bool known = false;
        for (const auto& [station, t] : stations_)
            if (!token.empty() && t == token) known = true;
        if (!known) return EncodeBsAnswer(error(401, "Станция не зарегистрирована на сервере бонусной системы"));
    }
    // A request id seen before gets the answer of its first booking, marked
    // as given again; nothing is applied twice.
    if (!request.RequestId.empty()) {
        const auto kept = kept_.find(request.RequestId);
        if (kept != kept_.end()) {
            TBsAnswer again = kept->second;
            again.Repeated = true;
            return EncodeBsAnswer(again);
        }
    }
    const TBsAnswer a = dispatch(path, request, applied);
    if (applied) ++applied_[path];
    // Only booked answers are kept. A refused request may therefore be sent again with the same
    // id, and it is judged afresh.
    if (!request.RequestId.empty() && applied) kept_[request.RequestId] = a;
    return EncodeBsAnswer(a);
}

// The comparison is exact, and an empty value finds nothing, so a blank code cannot hit a card
// that has none. The pointer leads into cards_ and holds only until a card is added. The caller
// must hold the lock.
TBsRecord* TBonusServerPeer::findCard(std::string_view field, const std::string& value) {
    for (TBsRecord& c : cards_)
        if (!value.empty() && textOf(BsField(c, field)) == value) return &c;
    return nullptr;
}

TBsRecord* TBonusServerPeer::findCardById(int id) {
    for (TBsRecord& c : cards_)
        if (intOf(BsField(c, "ID")) == id) return &c;
    return nullptr;
}

// One text is tried as barcode and as code on each certificate in turn, and the first hit wins.
TBsRecord* TBonusServerPeer::findCert(const std::string& code) {
    for (TBsRecord& c : certs_)
        if (!code.empty() && (textOf(BsField(c, "BARCODE")) == code || textOf(BsField(c, "CODE")) == code)) return &c;
    return nullptr;
}

// Builds the record the client sees. Dropped names are filtered out of the stored fields only: the
// programme's data, the full name and the balance are set afterwards and appear even if dropped.
// The card itself stays unchanged, so a changed programme shows at once on all its cards.
TBsRecord TBonusServerPeer::cardView(const TBsRecord& card) const {
    TBsRecord out;
    for (const auto& [name, value] : card)
        if (!droppedFields_.count(upper(name))) out.emplace_back(name, value);
    const int bp = intOf(BsField(card, "BP_ID"));
    const auto p = programmes_.find(bp);
    if (p != programmes_.end()) {
        BsSetField(out, "BP_NAME", Variant(p->second.Name));
        BsSetField(out, "BP_TYPE", Variant(p->second.Type));
        BsSetField(out, "BP_PERCENT", Variant(p->second.Percent.toDouble()));
        BsSetField(out, "BP_PAYPERCENT", Variant(p->second.PayPercent.toDouble()));
        BsSetField(out, "DISCOUNT", Variant(p->second.Discount.toDouble()));
    } else {
        // A card whose programme does not exist is shown with none, instead of with an id that
        // leads nowhere.
        BsSetField(out, "BP_ID", Variant::null());
    }
    // The holder's full name as the server keeps it.
    std::string name;
    for (const char* part : {"SURNAME", "FIRSTNAME", "LASTNAME"}) {
        const std::string t = Trim(textOf(BsField(card, part)));
        // A space goes in only between parts that are there: "Сидоров", "Петр" and an empty third
        // part give "Сидоров Петр".
        if (!t.empty()) name += (name.empty() ? "" : " ") + t;
    }
    BsSetField(out, "NAME", Variant(name));
    const Variant bonus = BsField(card, "BP_SummaBonus");
    BsSetField(out, "BP_SummaBonus", Variant(moneyOf(bonus)));
    return out;
}

// Expects the lock to be held and applied to be false on entry. A handler sets applied when it has
// booked something, and that alone decides whether the answer is kept and counted. The pointers to
// cards and certificates used here lead into the vectors.
TBsAnswer TBonusServerPeer::dispatch(const std::string& path, const TBsRequest& r, bool& applied) {
    TBsAnswer a;
    auto one = [&](TBsRecord rec) {
        a.Records.push_back(std::move(rec));
        a.Count = 1;
        return a;
    };
    if (path == "/Station.Register") {
        unsigned char raw[16];
        RAND_bytes(raw, sizeof raw);
        std::string token;
        char hex[3];
        // Each byte becomes two hex digits, 10 giving "0a", so the token has 32 characters. The
        // third place in hex is for the terminating zero.
        for (unsigned char c : raw) {
            std::snprintf(hex, sizeof hex, "%02x", c);
            token += hex;
        }
        const std::string station = textOf(arg(r, 0)).empty() ? r.Station : textOf(arg(r, 0));
        // A station that registers again gets a new token in place of the old one, which no longer
        // passes the check in answer.
        stations_[station] = token;
        applied = true;
        return one({{"TOKEN", Variant(token)}, {"STATION", Variant(station)}});
    }
    if (path == "/Station.Ping")
        return one({{"NAME", Variant(std::string("Симулятор сервера бонусов"))}, {"VERSION", Variant(std::string("1.0"))}});
    if (path == "/CardInfoByBarCode.Open" || path == "/CardInfoByBarCode.OpenByTradeCode") {
        const std::string code = textOf(arg(r, 0));
        // All barcodes are tried before any code, so a card whose barcode fits wins over another
        // card whose code is the same text.
        TBsRecord* c = findCard("BARCODE", code);
        if (!c) c = findCard("CODE", code);
        if (!c) return error(1, "Карта не найдена");
        return one(cardView(*c));
    }
    if (path == "/CardInfo.OpenById") {
        TBsRecord* c = findCardById(intOf(arg(r, 0)));
        if (!c) return error(1, "Карта не найдена");
        return one(cardView(*c));
    }
    if (path == "/CardInfo.Open") {
        const std::string code = textOf(arg(r, 0));
        TBsRecord* c = findCard("CODE", code);
        if (!c) return error(1, "Карта с кодом " + code + " не найдена");
        return one(cardView(*c));
    }
    if (path == "/CardInfoByName.Open" || path == "/CardInfoByFilter.Open") {
        const bool byName = path == "/CardInfoByName.Open";
        // A search without hits is no error, unlike the single look-ups above: it gives no records
        // and a count of 0. Absent arguments take all.
        for (const TBsRecord& c : cards_) {
            bool ok = byName ? matches(BsField(c, "SURNAME"), arg(r, 0)) && matches(BsField(c, "FIRSTNAME"), arg(r, 1)) &&
                                   matches(BsField(c, "LASTNAME"), arg(r, 2))
                             : matches(BsField(c, "CODE"), arg(r, 0)) && matches(BsField(c, "SURNAME"), arg(r, 1)) &&
                                   matches(BsField(c, "FIRSTNAME"), arg(r, 2)) &&
                                   matches(BsField(c, "LASTNAME"), arg(r, 3));
            if (ok) a.Records.push_back(cardView(c));
        }
        a.Count = static_cast<long long>(a.Records.size());
        return a;
    }
    if (path == "/CardEditor.ApplyInsert" || path == "/CardEditor.ApplyUpdate") {
        if (r.Records.empty()) return error(2, "Нет данных карты");
        const TBsRecord& in = r.Records.front();
        const bool insert = path == "/CardEditor.ApplyInsert";
        const int id = intOf(BsField(in, "ID"));
        TBsRecord* target = insert ? nullptr : findCardById(id);
        if (!insert && !target) return error(1, "Карта не найдена");
        const std::string code = textOf(BsField(in, "CODE")), bar = textOf(BsField(in, "BARCODE"));
        for (const TBsRecord& c : cards_) {
            // The card being updated is skipped so that it may keep its own code and barcode. On
            // insert target is null and each card is compared. Empty codes and barcodes are not
            // checked for duplicates.
            if (&c == target) continue;
            if (!code.empty() && textOf(BsField(c, "CODE")) == code)
                return error(335544665, "violation of PRIMARY or UNIQUE KEY constraint \"UNQ1_BONUS_CARDS\" on table \"BONUS_CARDS\"");
            if (!bar.empty() && textOf(BsField(c, "BARCODE")) == bar)
                return error(335544665, "violation of PRIMARY or UNIQUE KEY constraint \"UNQ2_BONUS_CARDS\" on table \"BONUS_CARDS\"");
        }
        TBsRecord fields;
        // The client's ID is left out, so an edit can't renumber a card, and an insert gets its
        // number from addCardLocked.
        for (const auto& [name, value] : in)
            if (!droppedFields_.count(upper(name)) && upper(name) != "ID") fields.emplace_back(name, value);
        if (insert) {
            // Set after the client's fields are copied, so a new card starts in the default
            // programme with no bonus whatever was sent.
            BsSetField(fields, "BP_ID", Variant(DefaultProgramme));
            BsSetField(fields, "BP_SummaBonus", Variant(Currency()));
            const int newId = addCardLocked(fields);
            // The card is looked up after the insert because adding to cards_ may move its
            // elements. addCard can't be used here, since it would lock the mutex a second time.
            target = findCardById(newId);
            BsSetField(*target, "DATECREATION", now());
        } else {
            // Only the fields sent are overwritten; the others keep their values.
            for (auto& [name, value] : fields) BsSetField(*target, name, value);
        }
        BsSetField(*target, "CARDSTATE", Variant(1));
        BsSetField(*target, "DATEEDIT", now());
        applied = true;
        return one(cardView(*target));
    }
    if (path == "/CardEditor.ChangeCard") {
        const int id = intOf(arg(r, 0));
        const std::string code = textOf(arg(r, 1));
        TBsRecord* c = findCardById(id);
        if (!c) return error(1, "Карта не найдена");
        // The card itself is not excepted, so a change to the code it already has is refused as a
        // duplicate.
        if (findCard("CODE", code))
            return error(335544665, "violation of PRIMARY or UNIQUE KEY constraint \"UNQ1_BONUS_CARDS\" on table \"BONUS_CARDS\"");
        BsSetField(*c, "CODE", Variant(code));
        BsSetField(*c, "DATEEDIT", now());
        applied = true;
        return one(cardView(*c));
    }
    if (path == "/SaleEditor.Apply") {
        applied = true;
        if (r.Records.empty()) return a;
        // The first record serves twice: its TITLE_ fields describe the whole sale, and it is also
        // the first of the rows.
        const TBsRecord& title = r.Records.front();
        Sale s;
        s.RequestId = r.RequestId;
        s.Key = textOf(BsField(title, "TITLE_INFOSTR"));
        s.OperType = intOf(BsField(title, "TITLE_OPERTYPE"));
        s.CardId = intOf(BsField(title, "TITLE_CARD_Id"));
        s.Records = r.Records;
        // The same document and operation under another request id would book it twice, so it is
        // refused. A repeat with the same id has already been answered from kept_. applied is
        // taken back to false so that the refusal is not kept.
        for (const Sale& other : sales_)
            if (other.Key == s.Key && other.OperType == s.OperType && other.RequestId != s.RequestId) {
                applied = false;
                return error(kBsConflict, "Продажа по документу уже зарегистрирована");
            }
        TBsRecord* c = findCardById(s.CardId);
        if (!c) {
            applied = false;
            return error(1, "Карта не найдена");
        }
        Currency balance = moneyOf(BsField(*c, "BP_SummaBonus"));
        if (s.OperType == 1) {
            // For a return, the two title sums are netted into one change of the balance: 30 in
            // and 45 used give -15. Cancel takes back this same figure.
            s.Accrued = moneyOf(BsField(title, "TITLE_SUMMABONUSIN")) - moneyOf(BsField(title, "TITLE_SUMMAUSEDBONUS"));
            balance += s.Accrued;
        } else {
            const auto p = programmes_.find(intOf(BsField(*c, "BP_ID")));
            const Currency base =
                moneyOf(BsField(title, "TITLE_SUMMAWDISCOUNT")) - moneyOf(BsField(title, "TITLE_SUMMABONUSNO"));
            // With 1000 after discount, 200 of it earning no bonus, and 5 percent, 800 * 5 / 100
            // accrues 40.00. If 100 of bonus was spent, a balance of 500 becomes 500 + 40 - 100 =
            // 440.
            if (p != programmes_.end() && p->second.Type == 0)
                s.Accrued = (base * p->second.Percent / Currency(100)).rounded(2, RoundingRule::HalfAwayFromZero);
            balance += s.Accrued - moneyOf(BsField(title, "TITLE_SUMMAUSEDBONUS"));
        }
        BsSetField(*c, "BP_SummaBonus", Variant(balance));
        BsSetField(*c, "SUMPURCHASES",
                   Variant(moneyOf(BsField(*c, "SUMPURCHASES")) + moneyOf(BsField(title, "TITLE_SUMMAWDISCOUNT"))));
        sales_.push_back(s);
        return one({{"ACCRUED", Variant(s.Accrued)}, {"BALANCE", Variant(balance)}});
    }
    if (path == "/SaleEditor.Cancel") {
        const std::string id = textOf(arg(r, 0));
        // An unknown id is no error: the answer is the same as for a sale taken back, so a cancel
        // can be repeated.
        applied = true;
        for (auto it = sales_.begin(); it != sales_.end(); ++it) {
            if (it->RequestId != id) continue;
            if (TBsRecord* c = findCardById(it->CardId)) {
                const TBsRecord& title = it->Records.front();
                Currency balance = moneyOf(BsField(*c, "BP_SummaBonus"));
                if (it->OperType == 1) balance -= it->Accrued;
                else balance -= it->Accrued - moneyOf(BsField(title, "TITLE_SUMMAUSEDBONUS"));
                BsSetField(*c, "BP_SummaBonus", Variant(balance));
            }
            sales_.erase(it);
            // Forgets the stored answer too. Otherwise a new booking with this id would get the
            // old answer back and change nothing.
            kept_.erase(id);
            break;
        }
        return a;
    }
    if (path == "/SaleInfo.Open") {
        const std::string key = textOf(arg(r, 0));
        for (const Sale& s : sales_) {
            // Only sales are read back, not returns. Each row gives one record that repeats the
            // title fields, so the client can take the title from any of them.
            if (s.Key != key || s.OperType != 0) continue;
            const TBsRecord& title = s.Records.front();
            const TBsRecord* c = findCardById(s.CardId);
            for (const TBsRecord& row : s.Records) {
                TBsRecord out;
                for (const auto& [name, value] : title)
                    if (upper(name).rfind("TITLE_", 0) == 0) out.emplace_back(name, value);
                // What the sale accrued, which a return writes off in part.
                BsSetField(out, "TITLE_SUMMABONUSIN", Variant(s.Accrued));
                BsSetField(out, "TITLE_CARD_ID", c ? Variant(s.CardId) : Variant::null());
                BsSetField(out, "TITLE_CARD_CODE", c ? BsField(*c, "CODE") : Variant::null());
                for (const auto& [name, value] : row)
                    if (upper(name).rfind("ROW_", 0) == 0) out.emplace_back(name, value);
                a.Records.push_back(std::move(out));
            }
        }
        a.Count = static_cast<long long>(a.Records.size());
        return a;
    }
    if (path == "/CertInfoByBarCode.Open") {
        TBsRecord* c = findCert(textOf(arg(r, 0)));
        if (!c) return error(1, "Сертификат не найден");
        return one(*c);
    }
    if (path == "/CertMoveEditor.Apply") {
        // Every move or none: the rests are checked first, and a certificate
        // pays a document once (a payment of no document, "<base>_0", is
        // its own).
        std::map<int, Currency> rests;
        for (const TBsRecord& m : r.Records) {
            const int id = intOf(BsField(m, "CERT_ID"));
            const std::string doc = textOf(BsField(m, "INFOSTR"));
            const std::size_t cut = doc.find('_');
            // Applies to payments of a numbered document: "12_7" has 7 after the underscore and is
            // checked, while "12_0" may be paid several times. Moves of the same request are not
            // counted as a conflict.
            if (intOf(BsField(m, "OPERTYPE")) == 3 && cut != std::string::npos && intOf(Variant(doc.substr(cut + 1))) > 0)
                for (std::size_t k = 0; k < certMoves_.size(); ++k)
                    if (certMoveIds_[k] != r.RequestId && intOf(BsField(certMoves_[k], "OPERTYPE")) == 3 &&
                        intOf(BsField(certMoves_[k], "CERT_ID")) == id && textOf(BsField(certMoves_[k], "INFOSTR")) == doc)
                        return error(kBsConflict, "Оплата сертификатом по документу уже зарегистрирована");
            TBsRecord* c = nullptr;
            for (TBsRecord& x : certs_)
                if (intOf(BsField(x, "ID")) == id) c = &x;
            if (!c || refusedCerts_.count(id)) return error(3, "Сертификат № " + std::to_string(id) + " не принят сервером");
            // Keeps a running rest per certificate within the request. Two payments of 600 from a
            // rest of 1000 leave 400 after the first, so the second is refused and with it the
            // whole request.
            if (!rests.count(id)) rests[id] = moneyOf(BsField(*c, "SumRest"));
            const int state = intOf(BsField(*c, "CERTSTATE"));
            const Currency sum = moneyOf(BsField(m, "SUMMA"));
            // Type 2 sells a certificate, which needs state 1. Other moves take money from it,
            // which needs state 2 or 3. The stored state is read here and changed only in the
            // second pass.
            if (intOf(BsField(m, "OPERTYPE")) == 2) {
                if (state != 1) return error(4, "Сертификат " + textOf(BsField(*c, "CODE")) + " не может быть продан");
            } else {
                if (state != 2 && state != 3) return error(4, "Сертификат " + textOf(BsField(*c, "CODE")) + " не активен");
                if (sum > rests[id]) return error(5, "Недостаточно средств на сертификате " + textOf(BsField(*c, "CODE")));
                rests[id] -= sum;
            }
        }
        // Nothing can be refused from here on, so the changes can be written one by one.
        for (const TBsRecord& m : r.Records) {
            const int id = intOf(BsField(m, "CERT_ID"));
            for (TBsRecord& c : certs_) {
                if (intOf(BsField(c, "ID")) != id) continue;
                const Currency sum = moneyOf(BsField(m, "SUMMA"));
                if (intOf(BsField(m, "OPERTYPE")) == 2) {
                    BsSetField(c, "CERTSTATE", Variant(2));
                    BsSetField(c, "SumRest", Variant(sum));
                    BsSetField(c, "DateActivation", now());
                } else {
                    const Currency rest = moneyOf(BsField(c, "SumRest")) - sum;
                    BsSetField(c, "SumRest", Variant(rest));
                    // State 4 marks a certificate used up and 3 one partly spent. Paying 500 from
                    // a rest of 500 gives 4, and paying 200 gives 3 with 300 left.
                    BsSetField(c, "CERTSTATE", Variant(rest.isZero() ? 4 : 3));
                }
            }
            certMoves_.push_back(m);
            // certMoveIds_ runs parallel to certMoves_: entry k names the request of move k. Both
            // must be added to and erased from together.
            certMoveIds_.push_back(r.RequestId);
        }
        applied = true;
        return a;
    }
    if (path == "/CertMoveEditor.Cancel") {
        // The payments of a request taken back: each certificate gets its
        // sum again, and the request may be made anew.
        const std::string id = textOf(arg(r, 0));
        applied = true;
        // Goes backwards, so an erase shifts only entries already visited. Sales of certificates
        // are passed over: only payments are taken back.
        for (std::size_t k = certMoves_.size(); k-- > 0;) {
            if (certMoveIds_[k] != id || intOf(BsField(certMoves_[k], "OPERTYPE")) != 3) continue;
            const int cert = intOf(BsField(certMoves_[k], "CERT_ID"));
            const Currency sum = moneyOf(BsField(certMoves_[k], "SUMMA"));
            certMoves_.erase(certMoves_.begin() + static_cast<std::ptrdiff_t>(k));
            certMoveIds_.erase(certMoveIds_.begin() + static_cast<std::ptrdiff_t>(k));
            bool spentElse = false;
            // Searched after the erase, so only other payments count. If one request paid twice
            // with a certificate, the first step leaves state 3 and the second sets it back to 2.
            for (const TBsRecord& m : certMoves_)
                if (intOf(BsField(m, "CERT_ID")) == cert && intOf(BsField(m, "OPERTYPE")) == 3) spentElse = true;
            for (TBsRecord& c : certs_)
                if (intOf(BsField(c, "ID")) == cert) {
                    BsSetField(c, "SumRest", Variant(moneyOf(BsField(c, "SumRest")) + sum));
                    BsSetField(c, "CERTSTATE", Variant(spentElse ? 3 : 2));
                }
        }
        kept_.erase(id);
        return a;
    }
    if (path == "/ManualOper.Apply") {
        // All cards are checked before any is changed, so one refused card leaves the whole batch
        // unbooked. The second pass can then use the pointer without a null check.
        for (const TBsRecord& m : r.Records) {
            const int id = intOf(BsField(m, "CARD_Id"));
            TBsRecord* c = findCardById(id);
            if (!c || refusedCards_.count(id)) return error(6, "Операция по карте не принята");
        }
        for (const TBsRecord& m : r.Records) {
            TBsRecord* c = findCardById(intOf(BsField(m, "CARD_Id")));
            BsSetField(*c, "BP_SummaBonus",
                       Variant(moneyOf(BsField(*c, "BP_SummaBonus")) + moneyOf(BsField(m, "SUMMABONUS"))));
            BsSetField(*c, "SUMPURCHASES",
                       Variant(moneyOf(BsField(*c, "SUMPURCHASES")) + moneyOf(BsField(m, "SUMMAPURCHASES"))));
            manualOps_.push_back(m);
        }
        applied = true;
        return a;
    }
    if (path == "/ReportMovesInfo.Open" || path == "/ReportMovesByCardInfo.Open") {
        // The bytes given to setMemTable are returned as they are; the arguments of the report are
        // not looked at.
        a.MemTable = memTable_;
        return a;
    }
    return error(404, "Неизвестный вызов " + path);
}

// Faults queue up in the order they were added. An empty OnlyPath hits requests of any path.
void TBonusServerPeer::injectFault(Fault F, int Times, std::string OnlyPath) {
    std::lock_guard<std::mutex> g(lock_);
    faults_.push_back({F, Times, std::move(OnlyPath)});
}

int TBonusServerPeer::addCard(TBsRecord Fields) {
    std::lock_guard<std::mutex> g(lock_);
    return addCardLocked(std::move(Fields));
}

// The caller must hold the lock. The ID is always set here, over any that was passed in, while
// state and programme get a default only where the field is absent.
int TBonusServerPeer::addCardLocked(TBsRecord Fields) {
    const int id = nextCardId_++;
    BsSetField(Fields, "ID", Variant(id));
    if (!BsHasField(Fields, "CARDSTATE")) BsSetField(Fields, "CARDSTATE", Variant(1));
    if (!BsHasField(Fields, "BP_ID")) BsSetField(Fields, "BP_ID", Variant(DefaultProgramme));
    cards_.push_back(std::move(Fields));
    return id;
}

// Gives the same view a client would get, dropped fields included, and an empty record for an
// unknown id.
TBsRecord TBonusServerPeer::card(int Id) const {
    std::lock_guard<std::mutex> g(lock_);
    for (const TBsRecord& c : cards_)
        if (intOf(BsField(c, "ID")) == Id) return cardView(c);
    return {};
}

int TBonusServerPeer::cardIdByCode(const std::string& Code) const {
    std::lock_guard<std::mutex> g(lock_);
    for (const TBsRecord& c : cards_)
        if (textOf(BsField(c, "CODE")) == Code) return intOf(BsField(c, "ID"));
    return 0;
}

void TBonusServerPeer::addProgramme(int Id, const std::string& Name, int Type, Currency Percent, Currency PayPercent,
                                    Currency Discount) {
    std::lock_guard<std::mutex> g(lock_);
    programmes_[Id] = {Name, Type, Percent, PayPercent, Discount};
}

int TBonusServerPeer::addCertificate(const std::string& Code, const std::string& BarCode, int State, Currency Rest) {
    std::lock_guard<std::mutex> g(lock_);
    const int id = nextCertId_++;
    certs_.push_back({{"ID", Variant(id)},
                      {"CODE", Variant(Code)},
                      {"BARCODE", Variant(BarCode)},
                      {"CERTSTATE", Variant(State)},
                      {"SumRest", Variant(Rest)},
                      {"TRADE_NAME", Variant(std::string("Центральный магазин"))},
                      {"DateActivation", State >= 2 ? now() : Variant::null()}});
    return id;
}

TBsRecord TBonusServerPeer::certificate(int Id) const {
    std::lock_guard<std::mutex> g(lock_);
    for (const TBsRecord& c : certs_)
        if (intOf(BsField(c, "ID")) == Id) return c;
    return {};
}

void TBonusServerPeer::dropCardField(const std::string& Name) {
    std::lock_guard<std::mutex> g(lock_);
    // Stored in upper case because the users of this set compare upper-cased names. Values already
    // on the cards stay; they are only hidden from answers, and later edits of the field are
    // ignored.
    droppedFields_.insert(upper(Name));
}

void TBonusServerPeer::setMemTable(std::string Bytes) {
    std::lock_guard<std::mutex> g(lock_);
    memTable_ = std::move(Bytes);
}

// Returns a copy made under the lock, so the caller can go through it while workers book further
// sales. The other lists are handed out in the same way.
std::vector<TBonusServerPeer::Sale> TBonusServerPeer::sales() const {
    std::lock_guard<std::mutex> g(lock_);
    return sales_;
}

std::vector<TBsRecord> TBonusServerPeer::certificateMoves() const {
    std::lock_guard<std::mutex> g(lock_);
    return certMoves_;
}

std::vector<TBsRecord> TBonusServerPeer::manualOperations() const {
    std::lock_guard<std::mutex> g(lock_);
    return manualOps_;
}

std::vector<std::string> TBonusServerPeer::paths() const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<std::string> out;
    for (const auto& [p, r] : log_) out.push_back(p);
    return out;
}

std::vector<TBsRequest> TBonusServerPeer::requests(const std::string& Path) const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<TBsRequest> out;
    for (const auto& [p, r] : log_)
        if (p == Path) out.push_back(r);
    return out;
}

// Counts bookings, not requests: repeats answered from kept_ and refusals are left out. A path
// without any gives 0.
int TBonusServerPeer::applied(const std::string& Path) const {
    std::lock_guard<std::mutex> g(lock_);
    const auto it = applied_.find(Path);
    return it == applied_.end() ? 0 : it->second;
}

std::map<std::string, std::string> TBonusServerPeer::stations() const {
    std::lock_guard<std::mutex> g(lock_);
    return stations_;
}

TBonusServerPeer& BonusServerSimulator() {
    // Built with seed data on the first call, which the language makes safe between threads, and
    // shared by the whole process. Its threads are joined when the program ends normally.
    static TBonusServerPeer simulator(true);
    return simulator;
}
