#pragma once

// Printing one queued job of the restaurant print queue (TRstPrintThread's
// job printer): on a fiscal register through the server's own register
// object, or on an ESC/POS receipt or kitchen printer through its driver.
//
// A fiscal receipt is printed from the job's amounts and the document's
// payment rows; the document's register columns and the job's end are
// written together in one transaction once the register has closed the
// receipt. An ESC/POS job that fails is printed whole again in the next
// pass: a kitchen ticket is useful only whole.

#include "core/data/Currency.h"
#include "equipment/RstPrintThread.h"

#include <string>
#include <utility>
#include <vector>

class TcsCash;

struct TRstJobLine {
    int Command = 0;
    std::string Line;
};

struct TRstJob {
    int Id = 0;
    int KindCheck = 0;
    int IdAccount = 0;
    int IdDepartment = 0;
    Currency SummaKKM;
    Currency SummaMoney;
    std::string AdminPass;
    std::vector<TRstJobLine> Lines;
};

// The claimed, unfinished job with its lines in id order; false when there
// is none (finished or taken back meanwhile).
bool ReadRstJob(qx::db::Attachment& Attachment, int JobId, TRstJob& Job);
// The same through the server's statement prepared once.
bool ReadRstJob(TRstPrintThread& Thread, int JobId, TRstJob& Job);

// The register kind of a printer model: 6-10 kind 3, 12-14 kind 6, else 4.
int RstRegisterKind(int IdModel);
// The font of a text line on a register (Previous: the last line's).
int RstRegisterFont(const TRstPrinter& Printer, int Kind, int Command, int Previous);

// A receipt's amount, kind, money and payment list ("type=amount").
struct TRstReceipt {
    Currency Amount;
    int Kind = 1;  // 2: a return
    Currency Money;
    std::vector<std::string> Payments;
};
// From the job's amount, kind and money and the document's payment rows
// (register payment type, sum): a negative amount is a return of its
// absolute value; rows make the amount and the list, cash covers the rest
// of the money handed over; without rows the money (or the amount) is cash.
TRstReceipt RstReceiptPayments(Currency Amount, int Kind, Currency Money,
                               const std::vector<std::pair<int, Currency>>& PayRows);

// The job printer the equipment module installs.
TPrintJobResult PrintRstJob(TRstPrintThread& Thread, TRstPrinter& Printer, int JobId);
// The two paths (tests reach them with a job read already).
TPrintJobResult PrintRstJobEscPos(TRstPrintThread& Thread, TRstPrinter& Printer, const TRstJob& Job);
TPrintJobResult PrintRstJobFiscal(TRstPrintThread& Thread, TRstPrinter& Printer, const TRstJob& Job, TcsCash& Cash);
