#pragma once

// Fiscal receipts whose outcome might get lost on the way back from the
// register. A receipt is written to the database ("в процессе", with the
// register's receipt number before it, its total and its document or print
// job) before it is registered, and the row goes when the register has
// answered. A row that stays (the close went unanswered and the register
// could not be asked, or the program died) is settled by asking the
// register for its receipt number through the interface every driver has:
// a number moved on means the receipt closed, the same number that it did
// not. Where the register cannot say, the row reads "Состояние чека на ККМ
// неизвестно" and a person decides after checking the tape; nothing is
// registered or refunded a second time by itself.

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "platform/db/Firebird.h"
#include "core/data/Schema.h"

#include <optional>
#include <string>
#include <vector>

class TcsCash;

inline constexpr const char* kReceiptInProgress = "в процессе";
inline constexpr const char* kReceiptStateUnknown = "Состояние чека на ККМ неизвестно";

struct TKkmReceiptState {
    int Id = 0;
    int IdMain = 0;        // the document of a receipt at the desk (or the job's account)
    int IdPrintQueue = 0;  // the print job of a queued receipt
    std::string ComputerName;
    std::string NumberBefore;  // the register's receipt number before it ("" when it could not say)
    Currency Summa;            // the receipt's total
    std::string State;
    TDateTime DateBegin;
    std::string Note;
};

// What the register says became of a receipt.
enum class TReceiptFate { Closed, NotClosed, Unknown };

// The register's receipt number now, asked afresh ("" when it cannot say:
// no link, or a driver that does not tell).
std::string RegisterReceiptNumber(TcsCash& Cash);
// The fate of a receipt by the number before it and the number now.
TReceiptFate ReceiptFate(const std::string& NumberBefore, const std::string& NumberNow);
TReceiptFate ReceiptFateNow(TcsCash& Cash, const std::string& NumberBefore);

// The rows, in transactions of the caller (each change its own commit).
int AddKkmReceiptState(qx::db::Attachment& Att, qx::db::Transaction& Tx, const TKkmReceiptState& Row);
void MarkKkmReceiptUnknown(qx::db::Attachment& Att, qx::db::Transaction& Tx, int Id, const std::string& Note);
void RemoveKkmReceiptState(qx::db::Attachment& Att, qx::db::Transaction& Tx, int Id);
std::optional<TKkmReceiptState> KkmReceiptStateOfDoc(qx::db::Attachment& Att, qx::db::Transaction& Tx, int IdMain);
std::optional<TKkmReceiptState> KkmReceiptStateOfJob(qx::db::Attachment& Att, qx::db::Transaction& Tx, int IdPrintQueue);

namespace schema {
// The table of those rows.
Unit kkmReceiptStateSchema();
} // namespace schema
