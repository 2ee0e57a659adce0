#pragma once

// The value functions of the report requests: texts, numbers, dates and the
// words of the command being run, the same for a report memo, a formula, an
// interpreter script and a direct caller with values.
//   POS(Sub, S)                      position of Sub in S from 1, 0 when absent
//   STRTRAN(Find, Source, Replace)   every Find replaced, case ignored
//   PADR / PADL / PADC(S, Width, Pad) padding with the first character of Pad
//   ANSITOOEMSTR(S), OEMTOANSISTR(S), PRETTYEVERYWORD(S)
//   SQLWhereFromCommaString(List, FieldName), GetNameFromCommaString(Ids, Table, NameField)
//   ISNUMBERINLIST(N, List)
//   CURRROUND(X), ANYROUND(X, Digits), SUPERROUND(X, IdScheme)
//   DAYOFWEEK(D) 1 = Sunday, RUSDAYOFWEEK(D) 1 = Monday, RUSDAYOFWEEKTEXT(N), RUSMONTHTEXT(N)
//   ACCESSDATE(D) "#dd/mm/yyyy", Null for Null
//   NOW, GETAPPLICATIONPARAMCOUNT, GETAPPLICATIONPARAM(I)
//
//   std::vector<Variant> args{Variant("abc"), Variant(5), Variant("*")};
//   qx::report::CallReportFunction("padr", args);   // "abc**"
//
// An argument given as "integer", "number" or "date" that is none raises to
// the caller (EConvertError); SUPERROUND shows a failing scheme and still
// gives the number.

#include <string>
#include <vector>

// Puts the functions above into the report request table.
void RegisterReportValueFunctions();

// The process's command-line parameter I (0: the program's own path; empty
// beyond the last or below 0).
std::string ProcessParameter(int I);
