#pragma once

// The tables of the restaurant print queue: printer models, printers of the
// stations, queued jobs with their lines and the printers' state log. They
// are reference tables a database gets when the user installs the receipt
// printers' reference set (not with every database): the print server of a
// database without them serves nothing.

#include "core/data/Schema.h"

#include <string>

class TShop;

namespace schema {
Unit printQueueSchema();
// The procedures that queue receipts, bank-terminal texts, cash operations
// and reports (after printQueueSchema: they use its generators).
Unit printQueueProceduresSchema();
}

// Creates what is missing of the queue tables, their generators and the
// standard printer models 1 to 15 in the shop's database. Raises on a
// failure.
void CreatePrintQueueSpr(TShop& Shop);
// The same on an attachment (tests, tools).
void CreatePrintQueueTables(qx::db::Attachment& Attachment);
// Whether the database holds the queue tables (the job lines' table).
bool HasPrintQueueTables(qx::db::Attachment& Attachment);
// The question asked before a printer is deleted: its jobs not yet printed
// stay in the queue without a printer (the print server's window lists
// them), so the user is told how many. Empty when none waits.
std::string PrinterDeletionQuestion(TShop& Shop, int IdPrinter);
