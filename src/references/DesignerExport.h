#pragma once

// Export and import of a definition as SQL text: a file of one INSERT
// statement per line (the definition row, then its fields), in code page
// 1251 with Windows line ends, meant to be read and edited by people.
//
// The import never runs the file. It reads each line as an INSERT or UPDATE
// of one of the definition tables with literal values, and writes the rows
// itself with bound parameters: a definition keeps its id when that is free
// in the target database and takes a new one otherwise (a user-defined table
// is matched by its table name or alias), and its fields follow it. Any other
// line (another table, another statement, a value that is not a literal)
// refuses the whole file and changes nothing.

#include <string>
#include <vector>

class TShop;

// The lines of the export (UTF-8; the first line empty).
std::vector<std::string> ExportDefinitionLines(TShop& Shop, const std::string& Kind, int Id, bool WithClosedFields);
// Writes them to a file in code page 1251; false with the message shown.
bool ExportDefinition(TShop& Shop, const std::string& Kind, int Id, bool WithClosedFields,
                      const std::string& FileName);

struct TDefinitionImport {
    bool Ok = false;
    int Statements = 0;          // statements written
    std::string Error;           // why the file was refused ("Строка N: ...")
    std::vector<int> Definitions; // the ids the definitions took
};
// Imports UTF-8 lines (as ExportDefinitionLines gives them).
TDefinitionImport ImportDefinitionLines(TShop& Shop, const std::vector<std::string>& Lines);
// Reads a file in code page 1251 and imports it.
TDefinitionImport ImportDefinition(TShop& Shop, const std::string& FileName);
