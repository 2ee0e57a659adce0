#pragma once

// The marks lists show in their cells: of a chosen row, of a set flag and of
// a deleted record. An empty mark takes its default at the first read.

#include <string>

struct TGridSymbols {
    const std::string& GetInsSymbol() {
        if (InsSymbol.empty()) InsSymbol = "✓";
        return InsSymbol;
    }
    const std::string& GetBooleanSymbol() {
        if (BooleanSymbol.empty()) BooleanSymbol = "☑";
        return BooleanSymbol;
    }
    const std::string& GetDeletedSymbol() {
        if (DeletedSymbol.empty()) DeletedSymbol = "✗";
        return DeletedSymbol;
    }
    std::string InsSymbol, BooleanSymbol, DeletedSymbol;
};
