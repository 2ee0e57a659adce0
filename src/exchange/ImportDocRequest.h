#pragma once

// The report request IMPORTDOCFROMTXT (P1 a file name or a mask, P2 1 to show
// the importer's boxes and protocol window): imports the exchange text file,
// or every file of the mask in name order, each in its own transaction. It
// needs the right on the import section (393); without a logged-in user
// nothing is imported (a command-line run is logged in as its service
// account). The answer is true only when every file was imported.
//
//   std::vector<Variant> args{Variant("/var/in/*.txt"), Variant(0), Variant(0)};
//   qx::report::CallReportFunction("IMPORTDOCFROMTXT", args);

#include <vector>

#include "core/data/Variant.h"

void ImportDocFromTxtRequest(std::vector<::Variant>& Args, ::Variant& Value);

// The report request IMPORTROW (P1 one line of an exchange file, P2 1 to show
// the importer's boxes and protocol window): the line is written as the only
// line of a new file in the temporary folder ("<stamp>.TXT", left there) and
// that file imported. The same right as IMPORTDOCFROMTXT; without it nothing
// happens. The answer is always true.
void ImportRowRequest(std::vector<::Variant>& Args, ::Variant& Value);
