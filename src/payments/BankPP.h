#pragma once

// Bank payment orders (table PlatBank): their display texts, their numbers
// and the change of their status, which turns a paid order into a posted
// payment document and takes that document away again on the way back to a
// draft.
//
//   std::vector<std::string> errors;
//   ChangeBankPPStatus(shop, {12, 13}, 1, errors);

#include "platform/value/DateTime.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TShop;

// "Черновик", "Оплачен"; empty for a null status.
std::string BankPPStatusText(std::optional<int> Status);
// "Создан", "Подписан", "Выгружен", "Проведен", "Не определено"; empty for null.
std::string BankPPStateText(std::optional<int> IdState);

// The counter of the numbers of one year: "NDOC_PLATBANK_" + year, with
// "_" + the business entity when the numbering runs per entity (IdSpr > 0).
std::string BankPPCounterName(int Year, int IdSpr);
// A counter value as an order number: at least six digits, never cut.
std::string BankPPNumber(long long Value);
// The next number from the year's counter (created when missing).
std::string BankPPNextNumber(TShop& Shop, TDateTime DateDoc, int IdSpr);

// The payment text of the document made from an order: the three purpose
// lines joined by a space; the first 100 characters are the document's
// note, the next 100 its system note.
struct TBankPPPrim {
    std::string Prim;
    std::string SystemPrim;
};
TBankPPPrim SplitBankPPPrim(const std::string& Prim1, const std::string& Prim2, const std::string& Prim3);

// The texts of the change, in the messages and the dialogs.
std::string BankPPTargetText(int Target);

// Changes the orders Ids to Target (1 paid, 0 draft), one transaction per
// order under a lock of its row: to paid, the payment document is written
// and posted and the order marked paid with its IdMain; to draft, the linked
// document is un-posted and deleted and the order becomes a draft again. An
// order that cannot be changed keeps what it had; its reason goes to Errors
// behind the order's number and date. Returns the ids that changed.
// OnNextOrder runs as each order is taken up (the caller's progress).
std::vector<int> ChangeBankPPStatus(TShop& Shop, const std::vector<int>& Ids, int Target,
                                    std::vector<std::string>& Errors,
                                    const std::function<void()>& OnNextOrder = {});

// ---- purpose lines --------------------------------------------------------------------

// A bracketed formula of a purpose line: numbers, the word S (the sum of the
// order), + - * / and parentheses. Nothing else is evaluated, so a typed
// text can never reach a function of the report engine.
std::optional<double> EvalBankPPFormula(const std::string& Formula, const std::string& SumText);
// The line with each bracketed formula replaced by its value ("0.00"), at
// most 11 of them; empty when a formula cannot be evaluated (the line is
// then kept as it was typed).
std::optional<std::string> ApplyBankPPFormulas(const std::string& Line, const std::string& SumText);
// The VAT sentences of the buttons: Rate 0 "Без НДС", 10 and 18 with the
// tax contained in Sum.
std::string BankPPVatText(int Rate, double Sum);
// Appends Phrase to the purpose line Focused (0-2; -1 none) of Lines, each
// line no wider than its Widths; a full first line hands the phrase to the
// second. Returns the line that got the focus (or -1).
int AddBankPPPrimText(std::string (&Lines)[3], const int (&Widths)[3], int Focused, const std::string& Phrase);
