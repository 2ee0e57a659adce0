#pragma once

// Business analysis of assets: the balances of the analytic records of the
// objects of accounting that BA_TYPEOPERS assigns to each section of
// BA_ENTITIES, from the posted documents up to a date (side 1 of a document
// adds its sum, side 2 subtracts it, as posting keeps the current balance
// of an analytic record). Two stored procedures compute them:
//   BA_ANALYSIS(Dat): IDENTITY, DTSALDO (the positive balances), KTSALDO
//     (the negative ones, as a positive amount) of every section;
//   BA_ANALYSIS_DETAILS(Dat, Entity, Depth, Mode): IDSPR, IDTYPEOPER,
//     DTSALDO, KTSALDO, NPERIOD, DAT of one section: mode 4 at the date,
//     mode 1 at the ends of the last Depth weeks, mode 2 at the ends of the
//     last Depth months (NPERIOD 1 the oldest period, DAT its day).

#include <string>

// Whether the business-analysis tables exist (the reference installer of
// the system tables makes them).
bool BusinessAnalysisTablesExist();
// Creates the two procedures when they are missing; raises on failure.
void EnsureBusinessAnalysisProcedures();

// The list of sections at :Dat.
std::string BAAnalysisSql();
// The details of :IdEntity at :dat2 for :Depthlevel periods in a mode.
std::string BAAnalysisDetailsSql(int Mode);

inline constexpr const char* kBATablesMissing = "Справочники бизнес-аналитики не сформированы";
