#pragma once

// A small bonus server on 127.0.0.1 (a port the system picks) answering
// every object of the protocol (loyalty/BonusProtocol.h) over a store in
// memory: cards, programmes, certificates, sales, certificate moves and
// manual operations, seeded with a few of each. It keeps the answer of every
// request id, so a repeated request applies nothing and gets the first
// booking's answer again (marked "repeated"). Tests start one of
// their own and inject faults; with device simulators on, the program starts
// one as "Симулятор сервера бонусов".
//
//   TBonusServerPeer peer;
//   TBonusServerLink link{.Address = peer.address(), .TimeoutSeconds = 1};
//   peer.injectFault(TBonusServerPeer::Fault::LoseAnswer);   // the next call
//   TSaleEditor sale(&link); ... sale.Apply(id);             // retried, applied once

#include "core/data/Currency.h"
#include "loyalty/BonusProtocol.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TBonusServerPeer {
public:
    // Seed: the store's demo data (two programmes, three cards, three
    // certificates); off: an empty store with the two programmes only.
    explicit TBonusServerPeer(bool Seed = true);
    ~TBonusServerPeer();
    TBonusServerPeer(const TBonusServerPeer&) = delete;
    TBonusServerPeer& operator=(const TBonusServerPeer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

    enum class Fault {
        // The answer comes after DelayMs (past the client's time-out).
        Delay,
        // Bytes that are not the protocol's.
        Garbage,
        // The answer breaks off half-way.
        Cut,
        // The call is applied, then the connection closes without an answer.
        LoseAnswer,
        // "500 Internal Server Error".
        Status500,
    };
    // The next Times calls (of the path "/Object.Method" only, when given)
    // meet the fault.
    void injectFault(Fault F, int Times = 1, std::string OnlyPath = {});
    int DelayMs = 2500;

    // Store. Cards: ID, CODE, BARCODE, SURNAME, FIRSTNAME, LASTNAME,
    // CARDSTATE, BP_ID, BP_SummaBonus (money) and any other field kept as
    // given. The programme fields are joined in on every answer.
    int addCard(TBsRecord Fields);
    TBsRecord card(int Id) const;
    int cardIdByCode(const std::string& Code) const;
    void addProgramme(int Id, const std::string& Name, int Type, Currency Percent, Currency PayPercent,
                      Currency Discount);
    int DefaultProgramme = 1;
    int addCertificate(const std::string& Code, const std::string& BarCode, int State, Currency Rest);
    TBsRecord certificate(int Id) const;
    // A field the server does not keep (an older server): left out of every
    // answer about cards.
    void dropCardField(const std::string& Name);
    // Refusals of one card or certificate in the editors' Apply.
    void refuseCard(int Id) { refusedCards_.insert(Id); }
    void refuseCertificate(int Id) { refusedCerts_.insert(Id); }
    // The bytes the reports answer with.
    void setMemTable(std::string Bytes);
    // Calls without a registered station's token are refused.
    bool RequireToken = false;

    // What it holds and was asked.
    struct Sale {
        std::string RequestId;
        std::string Key;
        int OperType = 0;
        int CardId = -1;
        Currency Accrued;
        std::vector<TBsRecord> Records;
    };
    std::vector<Sale> sales() const;
    std::vector<TBsRecord> certificateMoves() const;
    std::vector<TBsRecord> manualOperations() const;
    // Every call received, in order ("/SaleEditor.Apply").
    std::vector<std::string> paths() const;
    std::vector<TBsRequest> requests(const std::string& Path) const;
    // Calls of the path that were applied (a kept answer does not count).
    int applied(const std::string& Path) const;
    // The stations registered and their tokens.
    std::map<std::string, std::string> stations() const;

private:
    void serve();
    void handle(int fd);
    std::string answer(const std::string& path, const std::string& token, const TBsRequest& request, bool& applied);
    TBsAnswer dispatch(const std::string& path, const TBsRequest& request, bool& applied);
    TBsRecord cardView(const TBsRecord& card) const;
    int addCardLocked(TBsRecord Fields);
    TBsRecord* findCard(std::string_view field, const std::string& value);
    TBsRecord* findCardById(int id);
    TBsRecord* findCert(const std::string& code);

    struct Programme {
        std::string Name;
        int Type = 0;
        Currency Percent, PayPercent, Discount;
    };
    struct Pending {
        Fault fault;
        int times;
        std::string path;
    };

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::thread> workers_;
    mutable std::mutex lock_;
    std::vector<Pending> faults_;
    std::vector<TBsRecord> cards_;
    std::map<int, Programme> programmes_;
    std::vector<TBsRecord> certs_;
    std::vector<Sale> sales_;
    std::vector<TBsRecord> certMoves_;
    // The request id each move came with.
    std::vector<std::string> certMoveIds_;
    std::vector<TBsRecord> manualOps_;
    std::map<std::string, TBsAnswer> kept_;
    std::vector<std::pair<std::string, TBsRequest>> log_;
    std::map<std::string, int> applied_;
    std::set<std::string> droppedFields_;
    std::set<int> refusedCards_, refusedCerts_;
    std::map<std::string, std::string> stations_;
    std::string memTable_;
    int nextCardId_ = 1;
    int nextCertId_ = 1;
};

// The program's own simulator, started on first use.
TBonusServerPeer& BonusServerSimulator();
