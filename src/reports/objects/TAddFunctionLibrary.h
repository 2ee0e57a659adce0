#pragma once

// `TAddFunctionLibrary`: the additional report functions of the first
// report layer, 46 names for texts, numbers, dates, SQL literals and report
// variables (ISWORDPRESENT, NPOS, PADLEFT, INCMONTH, CREATESTR, SWAP ...).
// It is registered before the program's own library (TcsFunctionLibrary), so
// its names win over the program's and over the script engine's functions
// of the same name (CHR, DELETE, STRTOINT) in report expressions.
//
//   TAddFunctionLibrary lib;                 // the object module does it at start
//   qx::report::frRegisterFunctionLibrary(&lib);
//   report.Calc("PADLEFT(' 7 ', 3, '0')");   // "007"
//   report.Calc("DATEDIFF(D1, D2, Res)");     // sets the variable Res to "1;1;0"
//
// Texts count characters, not bytes. Each function is listed in the
// designer's function lists with its syntax and a Russian description.

#include <string>
#include <vector>

#include "core/data/Variant.h"
#include "core/report/Report.h"

class TAddFunctionLibrary : public qx::report::TfrFunctionLibrary {
public:
    // Fills List with the 46 names in alphabetical order and registers the descriptions.
    TAddFunctionLibrary();

    // The date format of CREATEDATE; empty: "dd.mm.yyyy", with
    // " hh:nn:ss" when the time is not midnight.
    static std::string FormatDate;

    // The names in the order the function lists show them.
    static const std::vector<std::string>& NamesInListOrder();
    // Registers the descriptions (once; a library made again adds nothing).
    static void RegisterDescriptions();

    using qx::report::TfrFunctionLibrary::DoFunction;
    // Raises EConvertError for STRTOINT, STRTOFLOAT, INCDATE and INCTIME of
    // a text that is no number, and std::runtime_error for SWAP of a
    // variable that does not exist.
    void DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) override;
    bool NameArgument(const std::string& upperName, int index) const override;

    // The day, month and year difference of two dates, "days;months;years"
    // (the order of the dates does not matter).
    static std::string DateDifference(TDateTime a, TDateTime b);
    // A date moved by days, months and years: a day past the end of the
    // new month becomes its last day; the time of day is kept.
    static TDateTime MoveDate(TDateTime date, int days, int months, int years);
};

// The program's one library, and its registration (the object module's start).
TAddFunctionLibrary& TheAddFunctionLibrary();
void RegisterAddFunctionLibrary();
