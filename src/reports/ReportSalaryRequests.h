#pragma once

// The report requests of salary reports (pay slips, statements, time sheets,
// tax-deduction forms) that the reports answer themselves, over the trade
// core's days off and the salary module's settings group:
//
//   GETOFFWORKDAYCOUNT(DateFrom, DateTo, Types)  the days off of the period,
//                                                both ends included (Types: a
//                                                list of kinds, empty: all)
//   INCDATEWITHHOLIDAY(Date, Days, Types)        Date + Days past the days off,
//                                                as a date number
//   SALARYSHOWSETTING(Section, Filter)           the settings editor on a
//                                                section of the salary group
//   SALARYSHOWREPORTSETTING(Filter)              the editor of the salary
//                                                group's report settings
//                                                ("НАСТРОЙКИ ОТЧЕТОВ" of
//                                                ReportSetting)
//   UPDATEVICHET(Object1, Object2)               the datasets of two query
//                                                objects of the report's pages
//                                                handed to the function
//                                                UpdateVichet of the stored
//                                                script "Zp_Utils"
//
// Without the salary module (no salary settings group) the two editors open
// nothing and answer True. A filter is the template's SQL condition, as the
// settings editor takes it; the group is the module's.
//
//   std::vector<Variant> args{Variant(TDateTime::fromDate(2024, 3, 1)), Variant(1), Variant("")};
//   const Variant next = qx::report::CallReportFunction("INCDATEWITHHOLIDAY", args);
//
// The salary module registers the requests that need its services itself
// (GETSALARYSETTINGVALUE, GETWORKDAY, SETTIMEINSHEET ...).

// Puts the requests above into the report request table.
void RegisterReportSalaryRequests();
