#pragma once

// The bonus server's side of the races: the enterprise's workstations talk
// to a loopback bonus server this test program runs (a fresh one every
// round, losing the answers it is told to lose), and book manual bonus
// operations with the program's unattended command. The rules that the
// journal of requests keeps, and what the commands may say against what
// the server booked.

#include "RaceHarness.h"

#include <string>
#include <vector>

namespace qx::races::loyalty {

// The manual operation of the rows: 100.00 of bonus on card 1 (500.00 before).
std::vector<std::string> ManualOperationWords();

// The enterprise with the bonus server's settings.
void WithBonusServer(RaceEnterprise& E);
// A fresh server for the round; the answers of the first two calls of a
// manual operation are lost after it was booked (not in a run alone).
void FreshServerLosingTheFirstAnswers(RaceEnterprise& E, bool Alone);

// A request id is in the journal once.
Invariant NoRequestIdTwice();
// One request at a time holds what it books.
Invariant NoKeyHeldTwice();
// An operation is booked once, however often it was sent.
Invariant NoOperationBookedTwice();

// The server booked the card once at most, and once when a run said done;
// its balance is what it booked; a run that failed said why.
std::vector<std::string> ManualOperationsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);

} // namespace qx::races::loyalty
