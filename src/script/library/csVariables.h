#pragma once

// Named value lists shared by forms, scripts and report functions: the
// program-wide script constants (csVariables), the report variables
// (frVariables) and the exchange-file importer's values (ImportValues).
// Names are compared with case ignored.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/Variant.h"

class TcsVariables {
public:
    // Unassigned for a name the list does not hold.
    Variant Get(std::string_view Name) const;
    void Set(std::string_view Name, const Variant& Value);
    bool Has(std::string_view Name) const;
    void Delete(std::string_view Name);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& NameAt(int Index) const { return items_.at(static_cast<std::size_t>(Index)).first; }

private:
    int find(std::string_view Name) const;
    std::vector<std::pair<std::string, Variant>> items_;
};

// The program-wide lists (made on first use, freed at exit).
TcsVariables& csVariables();
TcsVariables& frVariables();
TcsVariables& ImportValues();
