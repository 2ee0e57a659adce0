#pragma once

// The exchange import's side of the races: documents of another base (77)
// in an exchange file the set-up leaves in the enterprise's home, each a
// receipt of its own warehouse section and supplier (so that two imports
// posting at once meet at the documents' origins, not at a shared balance),
// and a stored script that appends documents to a file one line at a time,
// as an exporter outside the program does; an accounting entry of that base
// before each document of the file. The rules the imported records keep.

#include "RaceHarness.h"

#include <string>
#include <vector>

namespace qx::races::exchange {

// The stored script that appends the documents to the export file.
inline constexpr int kExportDocuments = 911;
// The documents of the file, and those the script appends.
inline constexpr int kDocuments = 40;

// The files the commands name ("{home}" is the enterprise's home).
inline constexpr const char* kImportFile = "{home}/exchange/docs.txt";
inline constexpr const char* kExportFile = "{home}/exchange/export.txt";

// The shop's basics, the sections and suppliers of the documents, the
// exchange file and the exporter's script.
void Documents(RaceEnterprise& E);

// Before a round: no export file yet.
void NoExportFile(RaceEnterprise& E, bool);

// No origin of another base stands twice in Main, Label or BuhOper.
Invariant NoOriginTwice();
// Every imported document has the rows its header announced.
Invariant ImportedDocumentsAreWhole();
// Every document and accounting entry of the exchange file is there.
Invariant EveryDocumentOfTheFileIsThere();

// A run that failed said why; when every import said done, every document
// of the file is posted.
std::vector<std::string> ImportsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);
// A run that failed said why; every document the exporter wrote is in Main
// or still in its file: none was deleted unread.
std::vector<std::string> NothingTheExporterWroteIsLost(RaceEnterprise& E, const std::vector<RunReport>& Runs);

} // namespace qx::races::exchange
