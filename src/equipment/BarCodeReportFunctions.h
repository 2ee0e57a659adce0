#pragma once

// The bar-code functions of reports and scripts: WAITBARCODE (the scanner's
// wait dialog), CHECKBARCODE, GETCONTROLSUMFORBARCODE and
// GETNEXTLOCALBARCODE (the enterprise's bar-code rules), as report requests
// (core/report/ReportFunctions.h).

#include <string>
#include <vector>

#include "core/data/Variant.h"

class BarCodeReportFunctions {
public:
    BarCodeReportFunctions();
    // The names answered (upper case).
    std::vector<std::string> List;
    void DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value);
};

// Puts the functions into the report request table (once).
void RegisterBarCodeReportFunctions();

// The same four functions for scripts (CheckBarCode, GetControlSumForBarCode,
// GetNextLocalBarCode, WaitBarCode): the module class "TBarCodeFunctions".
void RegisterBarCodeScriptFunctions();
