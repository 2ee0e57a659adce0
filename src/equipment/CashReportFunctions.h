#pragma once

// The fiscal register's functions of reports and scripts: KKMPRINTREPORT
// (lines of text printed on the register) and the register's numbers
// KKMGETN_KKM, KKMGETN_KL and KKMGETN_POK, and KKMPRINTHEADER (the receipt
// header, the driver's answer as the value), the receipts, the pay form and
// the register's reports. They are report requests
// (core/report/ReportFunctions.h): a memo, a formula, an interpreter script
// and a direct caller reach them by name alike.

#include <string>
#include <vector>

#include "core/data/Variant.h"

class TcsCash;
class TShop_KKM;

class CashReportFunctions {
public:
    CashReportFunctions();
    // The names answered (upper case).
    std::vector<std::string> List;
    void DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value);
};

// The workstation's register when one is used, else none.
TcsCash* WorkstationCash();

// The receipt of a saved document as the report function KKMPRINTCHEKBYDOC
// gives it: its kind of movement with the receipt options of the report
// variables, kind 1 a sale and 2 a return.
bool PrintCheckOfDocument(TShop_KKM& Kkm, int IdDoc, int Kind, bool AskChange);

// Puts the functions into the report request table (once).
void RegisterCashReportFunctions();
