#pragma once

// The report requests that start other work from a report or a script:
//   CREATENEW(ClassName, ObjectName)   an object of a registered report object
//                                      class (class name in any case), put
//                                      into the current report's run-time
//                                      objects under ObjectName; True
//   RUNSCRIPT(Name)                    runs the stored script; whether it ran
//   RUNSCRIPTINDEBUG(Name)             True, runs nothing
//   CALLFUNCTIONFROMSCRIPT(Script, Function, Param)
//                                      the function's result; a function that
//                                      gives nothing is said in a box
//   EDITSCRIPTBYID(Id)                 the script in the debugger
//   SHOPRETREETASK                     rebuilds the rights tree; True
//   CHECKFIELDSSETTING                 adds the missing columns of the
//                                      references' user fields; True
//
//   std::vector<Variant> args{Variant("tfrmemoview"), Variant("Total")};
//   qx::report::CallReportFunction("CREATENEW", args);

namespace qx::report {
class TfrReport;
}

// The report that report functions work on: the one calling now, else the
// report manager's engine report. Without a manager, none; with Make the
// manager's report is made when it has none yet.
qx::report::TfrReport* CurrentEngineReport(bool Make);

// Puts the requests above into the report request table.
void RegisterReportRunRequests();
