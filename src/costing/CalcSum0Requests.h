#pragma once

// The cost price asked for by report formulas and scripts:
//   SHOPCALCSUM0(DateFrom, DateTo, Groups)           the period over the groups
//                                                    ("3;1"), as the menu's run
//   SHOPCALCSUM0EXCLUSIVE(DateFrom, DateTo, Groups)  the same, a whole group
//                                                    being one transaction
//   SHOPCALCSUM0BYLABEL(IdLabel, Groups)             one goods item over the
//                                                    period of the report
//                                                    variables Dat1 and Dat2, in
//                                                    the groups given or else in
//                                                    the calculation order; its
//                                                    protocol "CS_<stamp>.PRT"
//                                                    stored as action 308
// The first two leave the value as it was; the last gives True.
//
//   ReportVariables().Set("Dat1", Variant::date(from, DatePart::Date));
//   std::vector<Variant> args{Variant(512), Variant("0")};
//   qx::report::CallReportFunction("SHOPCALCSUM0BYLABEL", args);

void RegisterCalcSum0Requests();
