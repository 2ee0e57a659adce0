#pragma once

// Reading the lines a data-collection terminal of the workstation
// collected (bar code and quantity, in one format also a price): every
// caller goes through the terminal dialog.
//
//   std::vector<std::string> lines;
//   if (GetDataFromTerminal(lines) > 0) ... lines ...

#include <string>
#include <vector>

// Runs the terminal dialog "Работа с терминалом" and, when it is confirmed,
// fills Lines with its lines (blank ones left out). Answers -1 when it was
// cancelled, 0 when confirmed without lines, else the number of fields of
// the first line (";"-separated, or ","-separated when that line has commas
// and no semicolon).
int GetDataFromTerminal(std::vector<std::string>& Lines);

// Writing into the terminal this way is not offered: says so and answers -1.
int LoadDataInToTerminal(std::vector<std::string>& Lines);

// The report functions LOADDATAFROMTERMINAL (the lines joined with line
// breaks) and LOADDATAINTOTERMINAL.
void RegisterTerminalReportFunctions();

// Makes it the documents' way of reading terminal lines.
void InstallTerminalLinesReader();

// The script functions of the terminal: GetDataFromTerminal(Barcodes) and
// PutDataIntoTerminal(AFileName) on the workstation's first terminal.
void RegisterTerminalScriptFunctions();
