#pragma once

// Requests that book money at the bonus server (a manual operation on a
// card, a payment by certificates) go through here. Each is written to
// BONUS_REQUESTS, with its id and its body, before it is sent, and settled
// by its answer. Its id is what it books and the journal's row number
// ("M:3:5:100.0000:0.0000:17"): unique, and the same however often it is
// sent.
//
// A request whose answer never came (lost twice, or its program ended
// first) stays waiting, holding what it books. The next booking of the same
// thing, on any workstation and after any restart, sends that request again
// as it was, and the server, which keeps its answers by id, answers it with
// its first booking (marked repeated) or books it now: once in either case.
// A booking that keeps its key (a document's payment) holds it also once
// booked, and is taken again only when the caller says so (the cashier
// answered the question of a second payment).
//
//   TBsBooking b{.Object = "ManualOper", .Method = "Apply", .Records = op.Records(),
//                .Books = "M:3:5:100.0000:0.0000", .Key = "M:3:5:100.0000:0.0000"};
//   const TBsBooked r = BookAtBonusServer(b);
//   if (r.Answer.ErrorCode != 0) ShowError(r.Answer.ErrorMessage);

#include "loyalty/BonusClient.h"

#include <string>
#include <vector>

struct TBsBooking {
    std::string Object, Method;
    std::vector<TBsRecord> Records;
    // What the request books, in the words of its id (its beginning).
    std::string Books;
    // What it holds while it waits for its answer, and with KeepsKey while
    // it stands booked: another booking of the same key is this one.
    std::string Key;
    bool KeepsKey = false;
    int IdDoc = 0;
};

struct TBsBooked {
    TBsAnswer Answer;
    std::string RequestId;
    enum class From {
        // Sent for the first time.
        New,
        // The waiting request of an earlier run sent again.
        Waiting,
        // Booked before and kept: nothing was sent.
        Booked,
        // Another booking holds the key (a document paid, or being paid on
        // another workstation) and was not to be taken, or books something
        // else: nothing was sent.
        Held,
        // The booking that holds the key was being taken back and the
        // server's answer to that never came: nothing was sent. Its cancel
        // goes again first (RequestId is that booking's).
        TakingBack,
    } Was = From::New;
    // What the holding booking books (Booked, Held).
    std::string HeldBooks;
};

// Books through the journal of the workstation's database (MainShop). A
// waiting or booked request that holds the key is taken (sent again, or
// reported booked) when it books the same, unless KeepsKey and not
// TakeHeld. The answer has the transport's codes of BonusProtocol.h; a
// journal that cannot be written sends nothing (code kBsUnreachable).
TBsBooked BookAtBonusServer(const TBsBooking& Booking, bool TakeHeld = false, const TBonusServerLink* Link = nullptr);

// The request that holds Key, sent again as it was if it waits for its
// answer, and settled by it (Was Waiting). Was Held, with nothing sent,
// when what holds the key is no waiting request (RequestId and HeldBooks
// name it, if anything holds it).
TBsBooked SendWaiting(const std::string& Key, bool KeepsKey, const TBonusServerLink* Link = nullptr);

// A booking taken back at the server: it holds its key no more.
void BookingGivenBack(const std::string& RequestId);
// A booking about to be taken back, written down before the cancel is sent:
// until its answer comes it holds its key as taken back, not as booked.
void BookingBeingGivenBack(const std::string& RequestId);
// The server refused to take it back: it stands booked.
void BookingStands(const std::string& RequestId);

// The key of this workstation's request that books Books, under a key
// starting with KeyPrefix, and waits for its answer (its program may have
// ended meanwhile); empty when there is none.
std::string WaitingKeyOf(const std::string& Books, const std::string& KeyPrefix);

// What holds the key now: nothing, a request waiting for its answer, or a
// booking that keeps it.
struct TBsHolding {
    enum { None, Waiting, Booked } State = None;
    std::string Books;
};
TBsHolding BookingHolding(const std::string& Key);
