#pragma once

// Grid columns for the user fields of a table kind.

#include <string>
#include <vector>

class TqxDBGrid;

// One column (caption FieldNote, width WidthInReestr or 150, centred title)
// per field of the kind shown in registers that the grid has no column for;
// warns when the kind defines no such field. Number fields add their display
// format to DisplayFormats (FieldName=format).
void MakeUserFieldColumns(const std::string& TableName, int IdTypeSpr, TqxDBGrid& Grid,
                          std::vector<std::string>& DisplayFormats);
