#pragma once

// The stock functions of reports and scripts: SHOPCHECKKARTBYBATCHKOLTEK
// (the check of the parallel card index, unattended and exclusive; True),
// and for scripts ShopCheckKartByBatchKolTek. Registered with the report
// engine when the module registers; the script functions as the module
// class "TcsStockFunctions".

// Registers the report function library (once).
void RegisterStockReportFunctions();
void RegisterStockScriptFunctions();
// The check as both call it: no questions, exclusive, the business object's
// batch service; false without one.
bool RunBatchStockCheckUnattended();
