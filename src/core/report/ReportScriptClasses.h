#pragma once

// The report engine as scripts see it: the class TfrReport (made with
// TfrReport.Create) with LoadFromFile, SaveToFile, PrepareReport,
// SavePreparedReport, LoadPreparedReport, FindObject, PreparedPageCount and
// PreparedPageText, and the report object classes (TfrView, TfrMemoView,
// TfrBandView, TfrPage) with their properties.
//
//   var R: TfrReport;
//   begin
//     R := TfrReport.Create;
//     R.LoadFromFile('sales.frf');
//     if R.PrepareReport then R.SavePreparedReport('sales.frp');
//     R.Free;
//   end.

#include <memory>

namespace qx::script {
class Unit;
class Module;
}

namespace qx::report {

// Adds the module class "TfrReport" to the script engine's list of module
// classes (every global unit made after it has the classes).
void RegisterReportScriptClasses();
std::unique_ptr<qx::script::Module> MakeReportScriptModule(qx::script::Unit& unit);

} // namespace qx::report
