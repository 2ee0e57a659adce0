#pragma once

// The fiscal register's functions of reports and scripts: KKMPRINTREPORT
// (lines of text printed on the register) and the register's numbers
// KKMGETN_KKM, KKMGETN_KL and KKMGETN_POK, and KKMPRINTHEADER (the receipt
// header, the driver's answer as the value).

#include "core/report/Report.h"

class TcsCash;
class TShop_KKM;

class CashReportFunctions : public qx::report::TfrFunctionLibrary {
public:
    CashReportFunctions();
    void DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) override;
};

// The workstation's register when one is used, else none.
TcsCash* WorkstationCash();

// The receipt of a saved document as the report function KKMPRINTCHEKBYDOC
// gives it: its kind of movement with the receipt options of the report
// variables, kind 1 a sale and 2 a return.
bool PrintCheckOfDocument(TShop_KKM& Kkm, int IdDoc, int Kind, bool AskChange);

// Registers the library with the report engine (once).
void RegisterCashReportFunctions();
