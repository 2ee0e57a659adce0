#pragma once

// The stock functions of reports and scripts: SHOPCHECKKARTBYBATCHKOLTEK
// (the check of the parallel card index, unattended and exclusive; True),
// EDITCELLSBYROW and SHOWCELLSBYROW (section, direction; the row from the
// report variables IDLABEL, IDDOC, KOLBYROW, IDROWDOC), EDITCELLSBYROWS
// (section, direction, row list) and SHOPMAKEDOCOUTBYCELL (document, 1 to
// rebuild its place reservations); for scripts ShopCheckKartByBatchKolTek
// and ShopMakeDocOutByCell. The report functions are report requests
// (core/report/ReportFunctions.h), registered when the module registers; the
// script functions are the module class "TcsStockFunctions".

// Puts the report functions into the report request table (once).
void RegisterStockReportFunctions();
void RegisterStockScriptFunctions();
// The check as both call it: no questions, exclusive, the business object's
// batch service; false without one.
bool RunBatchStockCheckUnattended();
// Spreads a saved outgoing draft over storage places; false (shown) when refused.
bool MakeDocOutByCell(int IdDoc, bool RebuildTempCells);
