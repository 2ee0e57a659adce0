#pragma once

// The report requests of statements, ids, script constants, settings and
// date questions, which report formulas, report scripts and stored scripts
// ask for by name (core/report/ReportFunctions.h):
//
//   COMMONQUERY(Db, SQL), EXECQUERY(Db, SQL)   the statement on the main
//                                              connection ("RADerovi") or a
//                                              named one; False on any error
//   GETIDVALUE(Table)                          a new id from the table's generator
//   GETIDTYPEBYIDSECTION(IdSpr)                the object of accounting of an
//                                              analytic record's type
//   COUNTDAYLABELIN(IdLabel, Period, StartKol) the days a goods item was in stock
//   SETCONST(Name, Value), GETCONST(Name), CLEARCONST(Name), ISEXISTCONST(Name)
//   GETSETTINGVALUE(VarName)                   a common setting's value as text
//   SHOWSETTING(Section, Filter, IdGroup)      the settings editor on a section
//   GETPERIOD(Caption, Date1, Date2)           the period question; OK writes
//                                              the report variables Dat1, Dat2
//   GETDATE(Caption, Label, Date)              the date question; OK writes Dat
//
// The arguments come as values. Statements that a template writes run as it
// wrote them (the report folder is the administrator's); nothing a user types
// in these questions becomes SQL text.
//
//   std::vector<Variant> args{Variant(12), Variant("01.01.2024-31.01.2024"), Variant(5)};
//   const Variant days = qx::report::CallReportFunction("COUNTDAYLABELIN", args);

#include "core/data/DateTime.h"

class TcsCommonSetting;
class TShop;

// Puts the requests above into the report request table.
void RegisterReportDataRequests();

// The business object the requests act on; raises when there is none.
TShop& ReportShop();

// The settings store the settings requests edit: the business object's, else
// the program's; raises when neither is loaded.
TcsCommonSetting& ReportSettingsStore();

// The number of days of DateFrom..DateTo on which the goods item IdLabel was
// in stock at the stock object (the first object of accounting that keeps
// rows), StartKol being its stock at the start. Posted documents that are
// no orders count, walked in date order; a move between two records of one
// object changes nothing. The statement and the stock object are read on
// first use and kept while the main connection stays the same.
int CountDayLabelIn(int IdLabel, TDateTime DateFrom, TDateTime DateTo, double StartKol);
