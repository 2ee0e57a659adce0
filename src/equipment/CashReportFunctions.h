#pragma once

// The fiscal register's functions of reports and scripts: KKMPRINTREPORT
// (lines of text printed on the register) and the register's numbers
// KKMGETN_KKM, KKMGETN_KL and KKMGETN_POK.

#include "platform/report/Report.h"

class TcsCash;

class CashReportFunctions : public qx::report::TfrFunctionLibrary {
public:
    CashReportFunctions();
    void DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) override;
};

// The workstation's register when one is used, else none.
TcsCash* WorkstationCash();

// Registers the library with the report engine (once).
void RegisterCashReportFunctions();
