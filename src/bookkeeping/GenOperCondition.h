#pragma once

// Which documents a run of the entry generator takes: the condition over
// Main and its parameters ("NAME=value" lines, as TcsShopGenOper::GenOper
// binds them) made from a period, the chosen subjects of business and
// objects of accounting, the "only changed documents" choice and the extra
// filter of the command line.
//
//   TGenOperChoice c{.Dat1 = d1, .Dat2 = d2, .Objects = {35, 435}};
//   TGenOperCondition w = GenOperChoiceCondition(c, GenOperObjectsOfSubjects);
//   gen.GenOper(w.Text, &w.Params, nullptr);
//
// The extra filter is never put into the statement as it was typed: it is
// read by a small grammar (a column of Main, a comparison, a number or a
// date "dd.mm.yyyy" in quotes, AND, OR, parentheses) and written anew with
// every value a bound parameter.

#include "core/data/DateTime.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TGenOperCondition {
    std::string Text;
    std::vector<std::string> Params;
};

// "Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 " with DAT1 and DAT2.
TGenOperCondition GenOperPeriodCondition(TDateTime Dat1, TDateTime Dat2);
// Appends " AND (" the ids on Main.IdType1 " OR " the same on Main.IdType2
// ") "; nothing for no id.
void AddGenOperObjects(TGenOperCondition& Condition, const std::vector<int>& Objects);

// What the period dialog holds.
struct TGenOperChoice {
    TDateTime Dat1, Dat2;
    std::vector<int> Subjects;
    std::vector<int> Objects;
    // "Только измененные документы", counted only while UseBuhState is on.
    bool OnlyChanged = false;
};

// The open objects of accounting of the subjects of business.
using TObjectsOfSubjects = std::function<std::vector<int>(const std::vector<int>& Subjects)>;

// The condition of the dialog's run. Subjects without chosen objects stand
// for their open objects; subjects that have none select no document.
TGenOperCondition GenOperChoiceCondition(const TGenOperChoice& Choice, const TObjectsOfSubjects& ObjectsOfSubjects);

// The open objects of accounting (Type_oper, Status >= 0) of the subjects,
// read from the database of the program.
std::vector<int> GenOperObjectsOfSubjects(const std::vector<int>& Subjects);

// What the run is refused with when the extra filter is not of the grammar.
inline constexpr const char* kGenOperBadFilter = "Недопустимое условие /Filter";

// The filter written anew: "(Main.BUHSTATE = :FLT1)" and "FLT1=0".
// nullopt when the text is not of the grammar, names a column that is not
// one of Columns (upper-cased names of Main's columns) or is empty.
std::optional<TGenOperCondition> ParseGenOperFilter(std::string_view Text, const std::vector<std::string>& Columns);

// The columns of Main, upper-cased, from the catalogue of the program's
// database.
std::vector<std::string> GenOperMainColumns();
