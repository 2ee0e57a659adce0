#pragma once

// The report requests that act on documents from report formulas, print
// forms and scripts (core/report/ReportFunctions.h), each through the
// document service with its refusals and locks:
//
//   SHOPGETNEXTNDOC                    the next number by the report variables NDocFormula,
//                                      NDocGeneratorFormula, IdMoves, IdType, IdType1, IdType2,
//                                      IdSpr1, IdSpr2 (the counter advances)
//   SHOPCHANGEDOCSTATUS1(IdDoc)        posts a draft: 1, 0 (refused here, told), -1 (the
//   SHOPCHANGEDOCSTATUS0(IdDoc)        service refused, its text shown); ...0 un-posts
//   SHOPRECALCNALOG(IdDoc, Mode)       taxes; Mode 1 or 2 also the header sums: 1 or 0
//   SHOPDELETEDOC(IdDoc)               deletes a draft: True, or False with the reason shown
//   SHOPINSERTDOCACTION(IdDoc, IdAction, TableName)
//                                      one row of the action log ("FastReport")
//   SHOPOPENDOCVIEW(IdDoc)             the document form, for viewing
//   SHOPGETDATEACTUAL(IdType, IdSpr)   the latest date of actuality of the enterprise, the
//                                      object of accounting and the analytic record
//   SHOPCHECKKARTKOLTEK                the check of the card index's current stock, all sections
//   SHOPMAKEDOCOUTBYBATCH(IdDoc)       the batches of an outgoing document again
//
//   std::vector<Variant> args{Variant(12)};
//   const Variant done = qx::report::CallReportFunction("ShopChangeDocStatus1", args);
//
// And, run by the function library of reports (reports/TcsFunctionLibrary.h):
// CHECKUSERRIGHTS and CHECKUSERRIGHTSONFIELDS (TreeTask node, Tasks id) and
// CHECKUSERRIGHTSONREPORTS (report id) for the logged-in user;
// EDITCELLSBYROW, SHOWCELLSBYROW (section, "+"/"-") for the row the report
// variables IDDOC, IDROWDOC, IDLABEL and KOLBYROW name, EDITCELLSBYROWS
// (section, "+"/"-", row ids).

// Puts the requests above into the report request table and the library
// functions into the library; once, at the module's registration.
void RegisterDocReportRequests();
