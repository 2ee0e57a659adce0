/*
 * Runs a bonus server inside the test process for workstations that book the same manual
 * operation, and compares its books with the journal in the database and with what the runs said.
 * One peer is held at a time: WithBonusServer makes the first, and
 * FreshServerLosingTheFirstAnswers replaces it before each run or round. ManualOperationsSayTrue
 * reads that peer, so one of the two must have been called before it.
 */
#include "LoyaltyRaceData.h"

#include "loyalty/BonusServerPeer.h"

#include <memory>

namespace qx::races::loyalty {

namespace {

// The server of the running round.
std::unique_ptr<TBonusServerPeer>& server() {
    static std::unique_ptr<TBonusServerPeer> peer;
    return peer;
}

// Updates the setting's row or, when there is none, inserts it, so that it can be called again
// each round with a new address.
void setting(RaceEnterprise& E, const char* Name, const std::string& Value) {
    const TSqlParamValues p = {{"N", qx::db::Value(std::string(Name))}, {"V", qx::db::Value(Value)}};
    E.Exec("UPDATE CommonSetting SET VarValue = :V WHERE Section = 'КВАКСЕЛ_БОНУС' AND VarName = :N", p);
    E.Exec("INSERT INTO CommonSetting (Id, Section, VarName, VarValue) SELECT GEN_ID(COMMONSETTING, 1), "
           "'КВАКСЕЛ_БОНУС', :N, :V FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM CommonSetting WHERE "
           "Section = 'КВАКСЕЛ_БОНУС' AND VarName = :N)",
           p);
}

// The database's own id stands first.
constexpr const char* kBooks = "M:%:1:100.0000:0.0000";

} // namespace

// The card and the sum here belong together with kBooks and with the 500 + 100 reckoned in
// ManualOperationsSayTrue; a change to one needs the others.
std::vector<std::string> ManualOperationWords() { return {"BONUSMANUALOPER", "1", "0", "100"}; }

void WithBonusServer(RaceEnterprise& E) {
    server() = std::make_unique<TBonusServerPeer>(true);
    setting(E, "BONUSSERVERURL", server()->address());
    setting(E, "BONUSTIMEOUT", "10");
}

// The restored database names the server of the set-up, which is gone by then, so the address is
// written again after each replacement.
void FreshServerLosingTheFirstAnswers(RaceEnterprise& E, bool Alone) {
    server() = std::make_unique<TBonusServerPeer>(true);
    setting(E, "BONUSSERVERURL", server()->address());
    // The run alone measures how long the writer takes, and the harness requires it to succeed, so
    // it loses no answers.
    if (!Alone) server()->injectFault(TBonusServerPeer::Fault::LoseAnswer, 2, "/ManualOper.Apply");
}

Invariant NoRequestIdTwice() {
    return {"a request id twice in the journal",
            "SELECT REQUESTID, COUNT(*) FROM BONUS_REQUESTS GROUP BY REQUESTID HAVING COUNT(*) > 1"};
}

// GROUP BY puts all NULLs into one group, so without the condition the requests that hold nothing
// would be reported as sharing a key.
Invariant NoKeyHeldTwice() {
    return {"two requests hold one key",
            "SELECT HOLDS, COUNT(*) FROM BONUS_REQUESTS WHERE HOLDS IS NOT NULL GROUP BY HOLDS HAVING COUNT(*) > 1"};
}

// Requests may share their BOOKS as long as no more than one of them is in STATE 1.
Invariant NoOperationBookedTwice() {
    return {"an operation booked twice",
            "SELECT BOOKS, COUNT(*) FROM BONUS_REQUESTS WHERE STATE = 1 GROUP BY BOOKS HAVING COUNT(*) > 1"};
}

std::vector<std::string> ManualOperationsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    TBonusServerPeer& peer = *server();
    const size_t booked = peer.manualOperations().size();
    const Currency balance = BsField(peer.card(1), "BP_SummaBonus").toMoney();
    if (booked > 1) out.push_back("the card was booked " + std::to_string(booked) + " times");
    // One booking must leave 600.00 and none 500.00. Two bookings with 700.00 agree here and are
    // reported by the count above.
    if (balance != Currency(500) + Currency(100) * Currency(static_cast<int>(booked)))
        out.push_back("the card's balance " + balance.toFixed(2) + " is not what was booked");
    bool said = false;
    for (const RunReport& r : Runs) {
        if (r.Killed || !r.Exit) continue;
        // Losing the answer or finding another workstation at work are accepted reasons to fail;
        // any other failure is reported.
        if (r.Succeeded()) said = true;
        else if (!r.Said("Нет ответа от сервера бонусной системы") && !r.Said("другой рабочей станции"))
            out.push_back(r.Writer + " failed without saying why");
    }
    // Without a run that said done, no booking at all is a fair outcome.
    if (said && booked != 1) out.push_back("a run said done, and the server booked " + std::to_string(booked));
    // What the server booked, the journal holds as booked or waiting.
    if (booked == 1 && E.Count(std::string("SELECT COUNT(*) FROM BONUS_REQUESTS WHERE BOOKS LIKE '") + kBooks + "'") != 1)
        out.push_back("the booking is not one request of the journal");
    return out;
}

} // namespace qx::races::loyalty
