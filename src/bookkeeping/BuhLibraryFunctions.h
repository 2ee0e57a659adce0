#pragma once

// GETBUHSCHETBYID(IdSchet) of the report function library
// (reports/TcsFunctionLibrary.h): the text of an account of the chart of
// accounts by its id, as the entry generator knows it; empty for an id it
// does not know.
//
//   report.Calc("GETBUHSCHETBYID(12)");   // "41.2"

// Installs the function into the library; once.
void InstallBuhLibraryFunctions();
