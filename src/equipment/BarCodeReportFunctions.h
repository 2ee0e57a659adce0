#pragma once

// The bar-code functions of reports and scripts: WAITBARCODE (the scanner's
// wait dialog), CHECKBARCODE, GETCONTROLSUMFORBARCODE and
// GETNEXTLOCALBARCODE (the enterprise's bar-code rules).

#include "core/report/Report.h"

class BarCodeReportFunctions : public qx::report::TfrFunctionLibrary {
public:
    BarCodeReportFunctions();
    void DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) override;
};

// Registers the library with the report engine (once).
void RegisterBarCodeReportFunctions();

// The same four functions for scripts (CheckBarCode, GetControlSumForBarCode,
// GetNextLocalBarCode, WaitBarCode): the module class "TBarCodeFunctions".
void RegisterBarCodeScriptFunctions();
