#pragma once

// Receipts of a workstation without a register of its own go through the
// print queue: the receipt printer of its station (another workstation's
// register) prints them. The payment is taken before (outside any
// transaction); then one short transaction writes the payment rows, the
// bank terminal's text and the receipt's job. A failing procedure rolls it
// all back, is shown and gives false, so the caller can give back what the
// payment took.

#include "core/data/Currency.h"

#include <string>
#include <utility>
#include <vector>

// The bank terminal's receipt text in the blocks the queue takes: lines each
// followed by CR; a line holding the character 1 sends the block so far (even
// an empty one) and starts the next with itself (the character dropped); the
// last block goes when it is not blank.
std::vector<std::string> BankTerminalTextBlocks(const std::vector<std::string>& Lines);

struct TQueueReceiptRequest {
    int IdMain = 0;
    int IdUser = 0;
    std::string ComputerName;
    int KindCheck = 1;          // 1 sale, 2 return
    bool BySum = false;         // the receipt of the document's sum (PRINTCHECKBYDOCSUM)
    Currency SummaMoney;        // money handed over
    bool PrintOnlySumma = false;
    int PrintRates = 0;
    std::string Header = " ";   // KKM_CHECK_HEADER_STRING
    std::string Footer = " ";   // KKM_CHECK_FOOTER_STRING
    // The payments to record for the receipt: payment kind (KKM_PAYLIST.Id), sum.
    std::vector<std::pair<int, Currency>> PayRows;
    // The bank terminal's pending receipt text; emptied once queued.
    std::vector<std::string> BankText;
    // The user's action log entry of the document (when the user's actions are logged).
    bool WriteAction = false;
    std::string ActionText = "Чек передан в очередь печати";
};

// Queues the receipt on the main connection; true when it was queued (the
// print server of this workstation, if any, is asked to look at once).
bool QueueReceipt(TQueueReceiptRequest& Request);
