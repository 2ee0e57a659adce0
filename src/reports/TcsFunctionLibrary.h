#pragma once

// `TcsFunctionLibrary`: the program's library of report functions, 165 names
// that report memos, report scripts, formulas and interpreter scripts call
// (PADL, SUMWORD, FILEEXISTS, SQLSELECT, KKMPRINTCHEK ...). A function is
// found by its position in List and either runs here or is handed on, under
// its own name and with its arguments as the engine gave them, to the report
// requests that the modules register (core/report/ReportFunctions.h). Every
// call starts with the value 0: a procedure, and a handed-on name that no
// module has registered, give 0, never Null.
//
//   TcsFunctionLibrary lib;                  // the report manager makes it
//   qx::report::frRegisterFunctionLibrary(&lib);
//   report.Calc("PADL('12345', 3, '')");    // "345"
//
// The text, number and date functions run here. The other families that run
// here (files, data and queries, documents and currencies, dialogs) are
// installed by their units with RegisterLibraryFunction; until then such a
// call gives 0.
//
// The library publishes 157 descriptions ("syntax/description") in fifteen
// categories for the function lists (core/data/ReportFunctionDescriptions.h).
// Ten callable names have none; GETIDTYPEBYIDSECTION is described here and
// answered by the report requests.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/Variant.h"
#include "core/report/Report.h"

class TcsReport;

class TcsFunctionLibrary : public qx::report::TfrFunctionLibrary {
public:
    // A function that one of the library's families provides: the arguments
    // as the engine gave them (up to three, values), the result into Value.
    using Function = std::function<void(TcsFunctionLibrary& Library, std::vector<Variant>& Args, Variant& Value)>;

    // How a name of the list is carried out.
    enum class Way {
        Own,           // runs here: texts, numbers and dates
        Family,        // runs here once its family's unit has installed it
        HandedOn,      // handed on to the report requests under its own name
        ReportObject,  // KKMPRINTREPORT: the lines of a report object, then handed on
    };

    // Fills List with the 165 names in their order and registers the descriptions.
    TcsFunctionLibrary();

    // The report manager that registered the library (not owned); the family
    // functions that need it (the report rights) read it.
    TcsReport* ReportManager = nullptr;

    // The 157 descriptions of the function lists, each registered once.
    static void RegisterDescriptions();

    using qx::report::TfrFunctionLibrary::DoFunction;
    // The engine's call by name: runs the function at the name's position.
    void DoFunction(const std::string& name, std::vector<Variant>& args, Variant& value) override;
    // Runs function Number of List; Value is 0 first, and a number outside
    // the list leaves it so. Nothing is caught: a failing conversion or an
    // unreadable file raises to the engine.
    void DoFunction(int Number, std::vector<Variant>& Args, Variant& Value);

    static Way WayOf(std::string_view Name);

    // An argument as the functions take it: one that was not written reads
    // as an empty text.
    static const Variant& Arg(const std::vector<Variant>& Args, size_t I);
    static std::string TextArg(const std::vector<Variant>& Args, size_t I) { return Arg(Args, I).toString(); }

    // Installs a function of a family that runs here (a name of way Family,
    // or KKMPRINTREPORT's lookup of its report object). A name that is not
    // one of those, or one installed already, is a programming error of the
    // modules (std::logic_error).
    static void RegisterLibraryFunction(std::string_view Name, Function F);
    // Takes an installed function back and gives it (empty when there was none).
    static Function UnregisterLibraryFunction(std::string_view Name);
};
