#pragma once

// The report variables: one program-wide list of named values that reports,
// print forms, formulas and scripts read, and that the shell and the business
// objects fill ("UserId", "UserName", "IdShop", "IdSclad2", ...). Names are
// compared with case ignored. A variable that was never set reads as an
// unassigned value (empty text, 0).

#include "core/data/Variant.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TReportVariables {
public:
    // Replaces the value of the variable or adds it.
    void Set(std::string_view Name, const Variant& Value);
    // The value; unassigned when the variable does not exist.
    Variant Get(std::string_view Name) const;
    bool Exists(std::string_view Name) const;
    void Remove(std::string_view Name);
    void Clear();
    std::vector<std::string> Names() const;
    bool Empty() const { return items_.empty(); }
    // Each variable in the order of Names(): its name as first set and its
    // value, which Visit may change.
    template <class F>
    void ForEach(F&& Visit) {
        for (Item& i : items_) Visit(std::as_const(i.name), i.value);
    }
    template <class F>
    void ForEach(F&& Visit) const {
        for (const Item& i : items_) Visit(i.name, i.value);
    }

private:
    struct Item {
        std::string name;  // as first set
        std::string key;   // upper-cased
        Variant value;
    };
    const Item* find(std::string_view Name) const;
    std::vector<Item> items_;
};

// The program's list.
TReportVariables& ReportVariables();

// The program's one list of named values that reports see by their bare
// names (the report engine's global variables) and that holds the business
// object's constants: a value a form or a script stores as a constant is a
// variable of that name to the reports it starts.
TReportVariables& GlobalVariables();

// The report a command names: its id, or "REPORTFILENAME=" and the file
// name of a report of the report list (found as a bound parameter; upper-
// cased on both sides when UpperSearch). 0 when none.
int ResolveReportArg(std::string_view Text, bool UpperSearch = true);
