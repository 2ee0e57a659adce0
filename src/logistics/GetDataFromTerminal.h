#pragma once

// Reading the lines a data-collection terminal of the workstation
// collected (bar code and quantity, in one format also a price).
//
//   std::vector<std::string> lines;
//   if (GetDataFromTerminal(lines) > 0) ... lines ...

#include <string>
#include <vector>

// Fills Lines with the terminal's lines and returns the number of items of
// the first line (";"-separated, or ","-separated when that line has commas
// and no semicolon); 0 when nothing was read; below 0 when no terminal is
// described or none answered (told).
int GetDataFromTerminal(std::vector<std::string>& Lines);

// Makes it the documents' way of reading terminal lines.
void InstallTerminalLinesReader();

// The script functions of the terminal: GetDataFromTerminal(Barcodes) and
// PutDataIntoTerminal(AFileName) on the workstation's first terminal.
void RegisterTerminalScriptFunctions();
