#pragma once

// The library's global functions for texts, numbers in words, rounding,
// dates and tolerant conversions, and the members of TSortedList. They hand
// scripts the program's own routines, so a script computes what a form of
// the program computes.

#include <string>

namespace qx::script {
class Unit;
}
class TcsFunctions;

void RegisterRoundingFunctions(qx::script::Unit& U, const TcsFunctions& Library);
void RegisterTextFunctions(qx::script::Unit& U, const TcsFunctions& Library);
void RegisterDateFunctions(qx::script::Unit& U, const TcsFunctions& Library);
void RegisterSortedListMembers(qx::script::Unit& U);

// The spreadsheet column of a 1-based number: 1 "A", 26 "Z", 27 "AA",
// 702 "ZZ"; an empty text outside 1..702.
std::string ExcelColumnLetter(int Column);
